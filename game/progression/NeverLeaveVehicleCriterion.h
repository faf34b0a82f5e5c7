// In a completed level a human team entered a vehicle and none left one.
#pragma once

#include "game/progression/Criterion.h"

// Keeps two counters per level attempt, which OnEvent raises and compares at completion.
class NeverLeaveVehicleCriterion : public Criterion {
 public:
  NeverLeaveVehicleCriterion(const QebPlatform::Gamer& gamer, uint32_t uIndex, int32_t iMissionFilter)
      : Criterion(gamer, uIndex, iMissionFilter) {}

  void ReadParams(const XString& strSection, const XString& strOwner, const QebScript::Datum* pDatum) override;
  void OnEvent(uint32_t uEvent, CriterionValues values) override;
  uint32_t GetEventMask() const override {
    // An event handled in OnEvent has to be in this mask too, the level events that clear the
    // counters included.
    return kLevelEndEvents | EventBit(kCE_LevelCompleted) | EventBit(kCE_VehicleEntered) | EventBit(kCE_VehicleExited);
  }
  CriterionType GetType() const override { return kCT_NeverLeaveVehicle; }
  uint32_t GetMaxScalarValues() const override { return 7; }

 private:
  // Must be above zero at completion, so a level played without vehicles does not qualify.
  uint32_t m_uEntries = 0;
  // A single exit spoils the attempt until the next level reset, even if the vehicle is entered
  // again.
  uint32_t m_uExits = 0;
};
