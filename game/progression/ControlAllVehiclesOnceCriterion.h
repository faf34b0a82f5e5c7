// Enter every vehicle of the match at least once with the human teams
// within one level.
#pragma once

#include <bitset>

#include "game/progression/Criterion.h"

class ControlAllVehiclesOnceCriterion : public Criterion {
 public:
  // The vehicle manager's limit: vehicle numbers are below it.

  ControlAllVehiclesOnceCriterion(const QebPlatform::Gamer& gamer, uint32_t uIndex, int32_t iMissionFilter)
      : Criterion(gamer, uIndex, iMissionFilter) {}

  void ReadParams(const XString& strSection, const XString& strOwner, const QebScript::Datum* pDatum) override;
  void OnEvent(uint32_t uEvent, CriterionValues values) override;
  uint32_t GetEventMask() const override {
    return kLevelEndEvents | EventBit(kCE_LevelCompleted) | EventBit(kCE_VehicleEntered);
  }
  CriterionType GetType() const override { return kCT_ControlAllVehiclesOnce; }
  uint32_t GetMaxScalarValues() const override { return 7; }
  void GetProgress(CriterionValue& rCurrent, CriterionValue& rMaximum) const override;

 private:
  uint32_t m_uVehicleCount = 0xFFFFFFFFu;
  uint32_t m_uEntered = 0;
  std::bitset<kMaxVehicles> m_Entered;
};
