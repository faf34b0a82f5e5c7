// Computer creatures killed by human teams with weapons that a human team
// crafted in this level reach "Count" (not 0) in a completed level.
#pragma once

#include "game/progression/Criterion.h"

class KillZarnsWithCraftedWeaponCriterion : public Criterion {
 public:
  KillZarnsWithCraftedWeaponCriterion(const QebPlatform::Gamer& gamer, uint32_t uIndex, int32_t iMissionFilter)
      : Criterion(gamer, uIndex, iMissionFilter) {}

  void ReadParams(const XString& strSection, const XString& strOwner, const QebScript::Datum* pDatum) override;
  void OnEvent(uint32_t uEvent, CriterionValues values) override;
  uint32_t GetEventMask() const override {
    return kLevelEndEvents | EventBit(kCE_LevelCompleted) | EventBit(kCE_ZarnKilled) | EventBit(kCE_WeaponCrafted);
  }
  CriterionType GetType() const override { return kCT_KillZarnsWithCraftedWeapon; }
  uint32_t GetMaxScalarValues() const override { return 7; }

 private:
  bool m_abCrafted[kMaxEquip] = {};
  uint32_t m_uTarget = 0;
  uint32_t m_uKills = 0;
};
