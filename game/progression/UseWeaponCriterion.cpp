/*
 * Notes a human team's shot with a listed weapon until the next level reset and completes if the
 * level is completed meanwhile.
 */
#include "game/progression/UseWeaponCriterion.h"

#include "qeb/qebscript/Datum.h"

void UseWeaponCriterion::ReadParams(const XString& strSection, const XString& strOwner, const QebScript::Datum* pDatum) {
  m_uNumNames = ReadNameList(pDatum, "weapon", true, m_astrWeapons);
  m_Listed = ListedEquip(m_astrWeapons, m_uNumNames);
  ReadSavedState(strSection, strOwner);
}

void UseWeaponCriterion::OnEvent(uint32_t uEvent, CriterionValues values) {
  if (IsLevelReset(uEvent)) {
    m_bUsed = false;
  } else if (uEvent == kCE_WeaponFired) {
    uint32_t uWeapon = 0;
    const uint32_t* pTeam = CriterionUint32At(values, 2);
    // Value [1] is the weapon and [2] the team; the id must be read successfully before the set is
    // tested with it.
    if (pTeam != nullptr && IsHumanTeam(*pTeam) && ReadIndexAt(values, 1, kMaxEquip, uWeapon) &&
        m_Listed.test(uWeapon))
      m_bUsed = true;
  } else if (uEvent == kCE_LevelCompleted && m_bUsed) {
    CompleteNow();
  }
}
