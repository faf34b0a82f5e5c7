/*
 * Remembers the weapon of the latest human kill of a computer creature and, when a level is
 * completed, compares it with the id looked up from the configured name. A level reset forgets the
 * weapon.
 */
#include "game/progression/KillLastZarnWithWeapon.h"

#include "game/equipment/EquipEnum.h"
#include "game/matchspec/MatchSpec.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/qebscript/DatumAccess.h"

void KillLastZarnWithWeapon::ReadParams(const XString& strSection, const XString& strOwner,
                                        const QebScript::Datum* pDatum) {
  QebScript::ToString(pDatum, "?Weapon", m_strWeapon);
  ReadSavedState(strSection, strOwner);
}

void KillLastZarnWithWeapon::OnEvent(uint32_t uEvent, CriterionValues values) {
  if (IsLevelReset(uEvent)) {
    m_uLastWeapon = kNothing;
    return;
  }
  if (uEvent == kCE_LevelCompleted) {
    const char* pszWeapon = m_strWeapon.c_str();
    // A null name is looked up as an empty string, so FindEquipID never receives a null pointer.
    if (static_cast<uint32_t>(EquipEnum::FindEquipID(pszWeapon != nullptr ? pszWeapon : "")) == m_uLastWeapon)
      CompleteNow();
    return;
  }
  if (uEvent != kCE_ZarnKilled) return;
  uint32_t uTeam = 0, uActing = 0, uWeapon = 0;
  if (!ReadEventTeams(values, 1, uTeam, uActing) || !ReadIndexAt(values, 5, kMaxEquip, uWeapon)) return;
  // Each such kill overwrites the one before: weapon 4 and then weapon 9 leaves 9.
  if (!TeamIsAI(uActing) && TeamIsAI(uTeam)) m_uLastWeapon = uWeapon;
}
