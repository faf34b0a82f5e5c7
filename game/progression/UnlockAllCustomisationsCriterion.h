// Unlocked rewards (of every category) reach the number of rewards outside
// the categories "XP" and "Ranked". It answers the type of
// CompleteNumSubgoals, so its saved state is named after that kind.
#pragma once

#include "game/progression/Criterion.h"

class UnlockAllCustomisationsCriterion : public Criterion {
 public:
  UnlockAllCustomisationsCriterion(const QebPlatform::Gamer& gamer, uint32_t uIndex, int32_t iMissionFilter)
      : Criterion(gamer, uIndex, iMissionFilter) {}

  void ReadParams(const XString& strSection, const XString& strOwner, const QebScript::Datum* pDatum) override;
  void OnEvent(uint32_t uEvent, CriterionValues values) override;
  uint32_t GetEventMask() const override { return EventBit(kCE_RewardUnlocked); }
  CriterionType GetType() const override { return kCT_CompleteNumSubgoals; }
  uint32_t GetMaxScalarValues() const override { return 1; }
  uint32_t GetTarget() const { return m_uTarget; }

 private:
  uint32_t m_uTarget = 0;
};
