// Destroy every vehicle of the match, or every one of a kind ("?Vehicle"),
// with the human teams within one level: the count the level starts with is
// the match's whole vehicle count, whatever the kind asked for.
#pragma once

#include "game/progression/Criterion.h"

class DestroyAllVehiclesCriterion : public Criterion {
 public:
  // "?Vehicle" names a vehicle kind by its id; any other text means any.
  static constexpr uint32_t kAnyVehicle = 10;

  DestroyAllVehiclesCriterion(const QebPlatform::Gamer& gamer, uint32_t uIndex, int32_t iMissionFilter)
      : Criterion(gamer, uIndex, iMissionFilter) {}

  void ReadParams(const XString& strSection, const XString& strOwner, const QebScript::Datum* pDatum) override;
  void OnEvent(uint32_t uEvent, CriterionValues values) override;
  uint32_t GetEventMask() const override {
    return kLevelEndEvents | EventBit(kCE_LevelCompleted) | EventBit(kCE_VehicleDestroyed);
  }
  CriterionType GetType() const override { return kCT_DestroyAllVehicles; }
  uint32_t GetMaxScalarValues() const override { return 7; }
  void GetProgress(CriterionValue& rCurrent, CriterionValue& rMaximum) const override;

  uint32_t GetVehicleType() const { return m_uVehicleType; }

 private:
  uint32_t m_uVehicleCount = 0xFFFFFFFFu;
  uint32_t m_uDestroyed = 0;
  uint32_t m_uVehicleType = kAnyVehicle;
};
