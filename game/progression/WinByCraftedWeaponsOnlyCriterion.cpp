/*
 * Holds a flag that a level reset raises and a human team's first shot with an uncrafted weapon
 * lowers, and completes if it is still up at the level's end.
 */
#include "game/progression/WinByCraftedWeaponsOnlyCriterion.h"

#include "game/equipment/EquipEnum.h"
#include "qeb/qebscript/Datum.h"

void WinByCraftedWeaponsOnlyCriterion::ReadParams(const XString& strSection, const XString& strOwner,
                                                  const QebScript::Datum* /*pDatum*/) {
  ReadSavedState(strSection, strOwner);
}

void WinByCraftedWeaponsOnlyCriterion::OnEvent(uint32_t uEvent, CriterionValues values) {
  if (IsLevelReset(uEvent)) {
    // A level without any shot therefore counts too, but only once a reset has been seen, since
    // the flag starts false.
    m_bOnlyCrafted = true;
  } else if (uEvent == kCE_WeaponFired) {
    uint32_t uWeapon = 0;
    const uint32_t* pTeam = CriterionUint32At(values, 2);
    if (pTeam != nullptr && IsHumanTeam(*pTeam) && ReadIndexAt(values, 1, kMaxEquip, uWeapon) &&
        !EquipEnum::IsCraftedVariant(static_cast<int32_t>(uWeapon)))
      m_bOnlyCrafted = false;
  } else if (uEvent == kCE_LevelCompleted && m_bOnlyCrafted) {
    CompleteNow();
  }
}
