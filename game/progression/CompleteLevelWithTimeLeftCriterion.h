// Complete a level with at least "?Seconds" on the clock the level's result
// carries (its time value, [5]); without "?Seconds" no time is enough.
#pragma once

#include <limits>

#include "game/progression/Criterion.h"

class CompleteLevelWithTimeLeftCriterion : public Criterion {
 public:
  CompleteLevelWithTimeLeftCriterion(const QebPlatform::Gamer& gamer, uint32_t uIndex, int32_t iMissionFilter)
      : Criterion(gamer, uIndex, iMissionFilter) {}

  void ReadParams(const XString& strSection, const XString& strOwner, const QebScript::Datum* pDatum) override;
  void OnEvent(uint32_t uEvent, CriterionValues values) override;
  uint32_t GetEventMask() const override { return EventBit(kCE_LevelCompleted); }
  CriterionType GetType() const override { return kCT_CompleteLevelWithTimeLeft; }
  uint32_t GetMaxScalarValues() const override { return 7; }

 private:
  float m_fSeconds = std::numeric_limits<float>::max();
};
