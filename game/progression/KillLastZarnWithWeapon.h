// The last computer creature that a human team killed in a completed level
// fell to "?Weapon".
#pragma once

#include "game/progression/Criterion.h"

// Only the latest matching kill is kept, with no history or count, so earlier kills with the right
// weapon do not help.
class KillLastZarnWithWeapon : public Criterion {
 public:
  KillLastZarnWithWeapon(const QebPlatform::Gamer& gamer, uint32_t uIndex, int32_t iMissionFilter)
      : Criterion(gamer, uIndex, iMissionFilter) {}

  void ReadParams(const XString& strSection, const XString& strOwner, const QebScript::Datum* pDatum) override;
  void OnEvent(uint32_t uEvent, CriterionValues values) override;
  uint32_t GetEventMask() const override {
    return kLevelEndEvents | EventBit(kCE_LevelCompleted) | EventBit(kCE_ZarnKilled);
  }
  CriterionType GetType() const override { return kCT_KillLastZarnWithWeapon; }
  uint32_t GetMaxScalarValues() const override { return 7; }
  // Stands for no kill recorded yet; it is both the starting value and what a level reset
  // restores.
  static constexpr uint32_t kNothing = 35;

 private:
  XString m_strWeapon;
  uint32_t m_uLastWeapon = kNothing;
};
