// The vital creature "ZarnID" fell and the human side's enemy kills reached
// the creatures the computer's teams field, in a completed level; the order
// of the kills is not tested.
#pragma once

#include "game/progression/Criterion.h"

class KillVitalZarnLastCriterion : public Criterion {
 public:
  KillVitalZarnLastCriterion(const QebPlatform::Gamer& gamer, uint32_t uIndex, int32_t iMissionFilter)
      : Criterion(gamer, uIndex, iMissionFilter) {}

  void ReadParams(const XString& strSection, const XString& strOwner, const QebScript::Datum* pDatum) override;
  void OnEvent(uint32_t uEvent, CriterionValues values) override;
  uint32_t GetEventMask() const override {
    return kLevelEndEvents | EventBit(kCE_LevelCompleted) | EventBit(kCE_ZarnKilled);
  }
  CriterionType GetType() const override { return kCT_KillVitalZarnLast; }
  uint32_t GetMaxScalarValues() const override { return 7; }

 private:
  bool m_bVitalKilled = false;
  uint32_t m_uVitalZarn = 0xFFFFFFFFu;
  uint32_t m_uKills = 0;
  uint32_t m_uAITotal = 0;
};
