// Creature "?ZarnToKillID" falls, by anyone's hand, in the turn that ends
// the completed level.
#pragma once

#include "game/progression/Criterion.h"

// The test is by turn, not by kill order, so other creatures may fall after the target in the same
// turn.
class KillZarnLastCriterion : public Criterion {
 public:
  KillZarnLastCriterion(const QebPlatform::Gamer& gamer, uint32_t uIndex, int32_t iMissionFilter)
      : Criterion(gamer, uIndex, iMissionFilter) {}

  void ReadParams(const XString& strSection, const XString& strOwner, const QebScript::Datum* pDatum) override;
  void OnEvent(uint32_t uEvent, CriterionValues values) override;
  uint32_t GetEventMask() const override {
    return kLevelEndEvents | EventBit(kCE_LevelCompleted) | EventBit(kCE_ZarnKilled);
  }
  CriterionType GetType() const override { return kCT_KillZarnLast; }
  uint32_t GetMaxScalarValues() const override { return 5; }

 private:
  uint32_t m_uTarget = 0xFFFFFFFFu;
  bool m_bKilled = false;
  // The largest value stands for no known turn, and a reset restores it along with the flag.
  uint32_t m_uKillTurn = 0xFFFFFFFFu;
};
