// Drown "?Count" computer creatures in the human teams' turns within one
// completed level.
#pragma once

#include "game/progression/Criterion.h"

// Pairs a running count with a goal: OnEvent raises or clears the count, while ReadParams supplies
// the goal.
class DrownZarnsCriterion : public Criterion {
 public:
  DrownZarnsCriterion(const QebPlatform::Gamer& gamer, uint32_t uIndex, int32_t iMissionFilter)
      : Criterion(gamer, uIndex, iMissionFilter) {}

  void ReadParams(const XString& strSection, const XString& strOwner, const QebScript::Datum* pDatum) override;
  void OnEvent(uint32_t uEvent, CriterionValues values) override;
  uint32_t GetEventMask() const override {
    return kLevelEndEvents | EventBit(kCE_LevelCompleted) | EventBit(kCE_ZarnDrowned);
  }
  CriterionType GetType() const override { return kCT_DrownZarns; }
  uint32_t GetMaxScalarValues() const override { return 7; }

 private:
  uint32_t m_uDrowned = 0;
  // Starts at the largest value so that an unset goal is not met by a count of 0.
  uint32_t m_uCount = 0xFFFFFFFFu;
};
