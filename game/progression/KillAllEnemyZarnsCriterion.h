// A level completed with no creature left standing in the computer's teams
// (the level's value [3], which the round logic fills for a won level).
#pragma once

#include "game/progression/Criterion.h"

class KillAllEnemyZarnsCriterion : public Criterion {
 public:
  KillAllEnemyZarnsCriterion(const QebPlatform::Gamer& gamer, uint32_t uIndex, int32_t iMissionFilter)
      : Criterion(gamer, uIndex, iMissionFilter) {}

  void ReadParams(const XString& strSection, const XString& strOwner, const QebScript::Datum* pDatum) override;
  void OnEvent(uint32_t uEvent, CriterionValues values) override;
  uint32_t GetEventMask() const override { return EventBit(kCE_LevelCompleted); }
  CriterionType GetType() const override { return kCT_KillAllEnemyZarns; }
  uint32_t GetMaxScalarValues() const override { return 7; }
};
