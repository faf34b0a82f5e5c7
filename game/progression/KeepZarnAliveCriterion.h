// Creature "?ZarnID" is not killed between the level's start and its
// completion.
#pragma once

#include "game/progression/Criterion.h"

// The whole state is one id and one flag, so the health of the creature and the number of kills
// play no part.
class KeepZarnAliveCriterion : public Criterion {
 public:
  KeepZarnAliveCriterion(const QebPlatform::Gamer& gamer, uint32_t uIndex, int32_t iMissionFilter)
      : Criterion(gamer, uIndex, iMissionFilter) {}

  void ReadParams(const XString& strSection, const XString& strOwner, const QebScript::Datum* pDatum) override;
  void OnEvent(uint32_t uEvent, CriterionValues values) override;
  uint32_t GetEventMask() const override { return EventBit(kCE_LevelCompleted) | EventBit(kCE_ZarnKilled); }
  CriterionType GetType() const override { return kCT_KeepZarnAlive; }
  uint32_t GetMaxScalarValues() const override { return 7; }

 private:
  uint32_t m_uZarn = 0xFFFFFFFFu;
  // Starts false, so a completion counts only after something has set it.
  bool m_bAlive = false;
};
