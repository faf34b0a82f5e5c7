// Distinct computer creatures poisoned by human teams reach "?Count" (at
// most 48) in a completed level; without a count, every creature of the
// computer's teams.
#pragma once

#include "game/progression/Criterion.h"

class PoisonEnemiesCriterion : public Criterion {
 public:
  PoisonEnemiesCriterion(const QebPlatform::Gamer& gamer, uint32_t uIndex, int32_t iMissionFilter)
      : Criterion(gamer, uIndex, iMissionFilter) { ClearPoisoned(); }

  void ReadParams(const XString& strSection, const XString& strOwner, const QebScript::Datum* pDatum) override;
  void OnEvent(uint32_t uEvent, CriterionValues values) override;
  uint32_t GetEventMask() const override {
    return kLevelEndEvents | EventBit(kCE_LevelCompleted) | EventBit(kCE_ZarnPoisoned);
  }
  CriterionType GetType() const override { return kCT_PoisonEnemies; }
  uint32_t GetMaxScalarValues() const override { return 7; }
  static constexpr uint32_t kFree = 0xFFFFFFFFu;
  uint32_t GetTarget() const { return m_uTarget; }

 protected:
  void ClearPoisoned();

 private:
  uint32_t m_auPoisoned[kMaxZarns];
  uint32_t m_uTarget = kMaxZarns;
  bool m_bTargetFromAI = true;
};
