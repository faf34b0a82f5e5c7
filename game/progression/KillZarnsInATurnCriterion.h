// "?Count" enemy creatures killed by the gamer's own team in one turn:
// completed at the kill with "?Instant", else when the level is completed.
#pragma once

#include "game/progression/Criterion.h"

class KillZarnsInATurnCriterion : public Criterion {
 public:
  KillZarnsInATurnCriterion(const QebPlatform::Gamer& gamer, uint32_t uIndex, int32_t iMissionFilter)
      : Criterion(gamer, uIndex, iMissionFilter) {}

  void ReadParams(const XString& strSection, const XString& strOwner, const QebScript::Datum* pDatum) override;
  void OnEvent(uint32_t uEvent, CriterionValues values) override;
  uint32_t GetEventMask() const override {
    return kLevelEndEvents | EventBit(kCE_LevelCompleted) | EventBit(kCE_ZarnKilled) | EventBit(kCE_TurnStarted);
  }
  CriterionType GetType() const override { return kCT_KillZarnsInATurn; }
  uint32_t GetMaxScalarValues() const override { return 7; }

 private:
  uint32_t m_uTarget = 0xFFFFFFFFu;
  uint32_t m_uTurnKills = 0;
  bool m_bReached = false;
  bool m_bInstant = false;
};
