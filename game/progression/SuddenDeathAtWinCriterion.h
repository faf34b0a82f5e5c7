// A level completed with sudden death, or without it when
// "?ShouldBeSuddenDeath" is false or missing.
#pragma once

#include "game/progression/Criterion.h"

class SuddenDeathAtWinCriterion : public Criterion {
 public:
  SuddenDeathAtWinCriterion(const QebPlatform::Gamer& gamer, uint32_t uIndex, int32_t iMissionFilter)
      : Criterion(gamer, uIndex, iMissionFilter) {}

  void ReadParams(const XString& strSection, const XString& strOwner, const QebScript::Datum* pDatum) override;
  void OnEvent(uint32_t uEvent, CriterionValues values) override;
  uint32_t GetEventMask() const override {
    return kLevelEndEvents | EventBit(kCE_LevelCompleted) | EventBit(kCE_SuddenDeathStarted);
  }
  CriterionType GetType() const override { return kCT_SuddenDeathAtWin; }
  uint32_t GetMaxScalarValues() const override { return 7; }

 private:
  // No data gives it a value without the key: a win without sudden death.
  bool m_bExpected = false;
  bool m_bHappened = false;
};
