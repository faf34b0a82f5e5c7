// Complete a level without a human team's turn damaging a driven vehicle
// (static guns and destruction do not count).
#pragma once

#include "game/progression/Criterion.h"

class DontDamageVehicleCriterion : public Criterion {
 public:
  DontDamageVehicleCriterion(const QebPlatform::Gamer& gamer, uint32_t uIndex, int32_t iMissionFilter)
      : Criterion(gamer, uIndex, iMissionFilter) {}

  void ReadParams(const XString& strSection, const XString& strOwner, const QebScript::Datum* pDatum) override;
  void OnEvent(uint32_t uEvent, CriterionValues values) override;
  uint32_t GetEventMask() const override {
    return kLevelEndEvents | EventBit(kCE_LevelCompleted) | EventBit(kCE_VehicleDamaged);
  }
  CriterionType GetType() const override { return kCT_DontDamageVehicles; }
  uint32_t GetMaxScalarValues() const override { return 7; }

  uint32_t GetDamage() const { return m_uDamage; }

 private:
  uint32_t m_uDamage = 0;
};
