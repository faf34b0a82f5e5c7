// The first computer creature that a human team kills in a level is
// "?ZarnToKillID"; tested when the level is completed.
#pragma once

#include "game/progression/Criterion.h"

class KillZarnFirstCriterion : public Criterion {
 public:
  KillZarnFirstCriterion(const QebPlatform::Gamer& gamer, uint32_t uIndex, int32_t iMissionFilter)
      : Criterion(gamer, uIndex, iMissionFilter) {}

  void ReadParams(const XString& strSection, const XString& strOwner, const QebScript::Datum* pDatum) override;
  void OnEvent(uint32_t uEvent, CriterionValues values) override;
  uint32_t GetEventMask() const override {
    return kLevelEndEvents | EventBit(kCE_LevelCompleted) | EventBit(kCE_ZarnKilled);
  }
  CriterionType GetType() const override { return kCT_KillZarnFirst; }
  uint32_t GetMaxScalarValues() const override { return 5; }

 private:
  uint32_t m_uTarget = 0xFFFFFFFFu;
  uint32_t m_uFirstVictim = 0xFFFFFFFFu;
  // -1 until the first level starts: a kill before it records no victim.
  int32_t m_iKills = -1;
};
