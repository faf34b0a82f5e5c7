/*
 * Turns the block's weapon names into a set of equipment indices, then watches shots by human
 * teams for a member of that set. One such shot raises a flag that blocks completion until a level
 * reset clears it.
 */
#include "game/progression/DontUseWeaponCriterion.h"

#include "qeb/qebscript/Datum.h"

void DontUseWeaponCriterion::ReadParams(const XString& strSection, const XString& strOwner,
                                        const QebScript::Datum* pDatum) {
  XString aNames[kMaxListedNames];
  const uint32_t uNames = ReadNameList(pDatum, "weapon", true, aNames);
  m_Weapons.assign(aNames, aNames + uNames);
  // Built once here, so that each shot costs an index test and no name comparison.
  m_Listed = ListedEquip(aNames, uNames);
  ReadSavedState(strSection, strOwner);
}

void DontUseWeaponCriterion::OnEvent(uint32_t uEvent, CriterionValues values) {
  if (IsLevelReset(uEvent)) {
    m_bUsed = false;
    return;
  }
  if (uEvent == kCE_LevelCompleted) {
    if (!m_bUsed) CompleteNow();
    return;
  }
  if (uEvent != kCE_WeaponFired) return;
  const uint32_t* pTeam = CriterionUint32At(values, 2);
  const uint32_t* pWeapon = CriterionUint32At(values, 1);
  if (pTeam == nullptr || pWeapon == nullptr || !IsHumanTeam(*pTeam) || !CheckIndex(*pWeapon, kMaxEquip)) return;
  if (m_Listed.test(*pWeapon)) m_bUsed = true;
}
