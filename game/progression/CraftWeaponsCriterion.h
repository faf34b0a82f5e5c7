// Craft (or, with "?Type" "Dismantle", dismantle) "?Count" weapons, or
// weapons of one name ("?Weapon"), with the gamer's team. The count lives
// for a level, or with "?AnyLevel" 1 for good (saved as "Count"); with
// "?FireOnGettingTarget" 1 the target completes it at once, else at the
// level's completion.
#pragma once

#include "game/progression/Criterion.h"
#include "qeb/xbase/XString.h"

class CraftWeaponsCriterion : public Criterion {
 public:
  enum Mode : uint32_t { kMode_Craft = 0, kMode_Dismantle = 1 };

  CraftWeaponsCriterion(const QebPlatform::Gamer& gamer, uint32_t uIndex, int32_t iMissionFilter)
      : Criterion(gamer, uIndex, iMissionFilter) {}

  void ReadParams(const XString& strSection, const XString& strOwner, const QebScript::Datum* pDatum) override;
  void OnEvent(uint32_t uEvent, CriterionValues values) override;
  uint32_t GetEventMask() const override {
    return kLevelEndEvents | EventBit(kCE_LevelCompleted) | EventBit(kCE_WeaponCrafted) |
           EventBit(kCE_WeaponDismantled);
  }
  CriterionType GetType() const override { return kCT_CraftWeapons; }
  uint32_t GetMaxScalarValues() const override { return 7; }
  void GetProgress(CriterionValue& rCurrent, CriterionValue& rMaximum) const override;

  uint32_t GetMode() const { return m_uMode; }

 protected:
  void BuildState(QebScript::Datum* pNode) const override;

 private:
  bool CountsWeapon(CriterionValues values) const;

  uint32_t m_uCrafted = 0;
  uint32_t m_uCount = 0xFFFFFFFFu;
  uint32_t m_uMode = kMode_Craft;
  int32_t m_iTeam = -1;
  XString m_strWeapon;
  bool m_bAnyLevel = false;
  bool m_bFireOnGettingTarget = false;
};
