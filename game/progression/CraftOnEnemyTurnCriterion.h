// Start crafting (or, with "?Type" "Dismantle", dismantling) "?Count" times
// in an enemy's turn: a human alliance's team starting it while a team of
// another alliance plays. Without "?Count" it never completes.
#pragma once

#include "game/progression/Criterion.h"

class CraftOnEnemyTurnCriterion : public Criterion {
 public:
  CraftOnEnemyTurnCriterion(const QebPlatform::Gamer& gamer, uint32_t uIndex, int32_t iMissionFilter)
      : Criterion(gamer, uIndex, iMissionFilter) {}

  void ReadParams(const XString& strSection, const XString& strOwner, const QebScript::Datum* pDatum) override;
  void OnEvent(uint32_t uEvent, CriterionValues values) override;
  uint32_t GetEventMask() const override {
    return kLevelEndEvents | EventBit(kCE_LevelCompleted) | EventBit(kCE_CraftingStarted) |
           EventBit(kCE_DismantlingStarted);
  }
  CriterionType GetType() const override { return kCT_CraftOnEnemyTurn; }
  uint32_t GetMaxScalarValues() const override { return 7; }
  void GetProgress(CriterionValue& rCurrent, CriterionValue& rMaximum) const override;

 private:
  uint32_t m_uCrafted = 0;
  uint32_t m_uCount = 0;
  uint32_t m_uMode = 0;
};
