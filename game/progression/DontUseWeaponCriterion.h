// Complete a level without a human team firing any weapon of the block's
// "weapon" children (names compared exactly).
#pragma once

#include "game/progression/Criterion.h"
#include <vector>

// Keeps the listed weapons in two forms, names for callers and indices for the test in OnEvent.
// ReadParams fills both from the same list, and they have to stay in step.
class DontUseWeaponCriterion : public Criterion {
 public:
  DontUseWeaponCriterion(const QebPlatform::Gamer& gamer, uint32_t uIndex, int32_t iMissionFilter)
      : Criterion(gamer, uIndex, iMissionFilter) {}

  void ReadParams(const XString& strSection, const XString& strOwner, const QebScript::Datum* pDatum) override;
  void OnEvent(uint32_t uEvent, CriterionValues values) override;
  uint32_t GetEventMask() const override {
    return kLevelEndEvents | EventBit(kCE_LevelCompleted) | EventBit(kCE_WeaponFired);
  }
  CriterionType GetType() const override { return kCT_DontUseWeapon; }
  uint32_t GetMaxScalarValues() const override { return 7; }

  bool IsUsed() const { return m_bUsed; }
  const std::vector<XString>& GetWeapons() const { return m_Weapons; }

 private:
  std::vector<XString> m_Weapons;
  // Tested with the weapon index of a shot, which OnEvent first checks against kMaxEquip.
  EquipSet m_Listed;
  // Concerns the current attempt only: a level reset lowers it, so a restart gives a fresh chance.
  bool m_bUsed = false;
};
