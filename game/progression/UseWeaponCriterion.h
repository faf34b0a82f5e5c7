// A human team fired one of the listed weapons ("weapon" children, any
// letter case of the key; exact names) during a completed level.
#pragma once

#include "game/progression/Criterion.h"

class UseWeaponCriterion : public Criterion {
 public:
  UseWeaponCriterion(const QebPlatform::Gamer& gamer, uint32_t uIndex, int32_t iMissionFilter)
      : Criterion(gamer, uIndex, iMissionFilter) {}

  void ReadParams(const XString& strSection, const XString& strOwner, const QebScript::Datum* pDatum) override;
  void OnEvent(uint32_t uEvent, CriterionValues values) override;
  uint32_t GetEventMask() const override {
    return kLevelEndEvents | EventBit(kCE_LevelCompleted) | EventBit(kCE_WeaponFired);
  }
  CriterionType GetType() const override { return kCT_UseWeapon; }
  uint32_t GetMaxScalarValues() const override { return 7; }

 private:
  XString m_astrWeapons[kMaxListedNames];
  EquipSet m_Listed;  // the ids of the listed names
  uint32_t m_uNumNames = 0;
  bool m_bUsed = false;
};
