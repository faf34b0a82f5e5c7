// No creature of the player's team (the first team of the first human
// alliance) dies in a completed level; the alliance's other teams do not
// count. Its progress is a flag against a false maximum.
#pragma once

#include "game/progression/Criterion.h"

class NoFriendlyZarnsDieCriterion : public Criterion {
 public:
  NoFriendlyZarnsDieCriterion(const QebPlatform::Gamer& gamer, uint32_t uIndex, int32_t iMissionFilter)
      : Criterion(gamer, uIndex, iMissionFilter) { m_bProgressMax = false; }

  void ReadParams(const XString& strSection, const XString& strOwner, const QebScript::Datum* pDatum) override;
  void OnEvent(uint32_t uEvent, CriterionValues values) override;
  uint32_t GetEventMask() const override {
    return kLevelEndEvents | EventBit(kCE_LevelCompleted) | EventBit(kCE_ZarnKilled);
  }
  CriterionType GetType() const override { return kCT_NoFriendlyZarnsDie; }
  uint32_t GetMaxScalarValues() const override { return 7; }

 private:
  uint32_t m_uPlayerTeam = 0xFFFFFFFFu;
  bool m_bFriendlyDied = false;
};
