// Complete a level without any human team's creature losing health.
#pragma once

#include "game/progression/Criterion.h"

// Holds a single running sum, which OnEvent adds to, clears on a level reset and tests on
// completion. Since the test is for exactly zero, one lost point is enough to fail the level.
class DontLoseHealthCriterion : public Criterion {
 public:
  DontLoseHealthCriterion(const QebPlatform::Gamer& gamer, uint32_t uIndex, int32_t iMissionFilter)
      : Criterion(gamer, uIndex, iMissionFilter) {}

  void ReadParams(const XString& strSection, const XString& strOwner, const QebScript::Datum* pDatum) override;
  void OnEvent(uint32_t uEvent, CriterionValues values) override;
  uint32_t GetEventMask() const override {
    return kLevelEndEvents | EventBit(kCE_LevelCompleted) | EventBit(kCE_ZarnKilled) | EventBit(kCE_ZarnDamaged) |
           EventBit(kCE_ZarnPoisoned);
  }
  CriterionType GetType() const override { return kCT_DontLoseHealth; }
  uint32_t GetMaxScalarValues() const override { return 7; }

  uint32_t GetHealthLost() const { return m_uHealthLost; }

 private:
  // Covers all human teams together, not one team or creature, and belongs to the current level
  // attempt.
  uint32_t m_uHealthLost = 0;
};
