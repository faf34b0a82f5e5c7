/*
 * Remembers which weapons human teams craft during a level and counts their kills of computer
 * creatures with those weapons. A level reset forgets both, and the count is compared with the
 * target when the level completes.
 */
#include "game/progression/KillZarnsWithCraftedWeaponCriterion.h"

#include <algorithm>

#include "game/matchspec/MatchSpec.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/qebscript/DatumAccess.h"

void KillZarnsWithCraftedWeaponCriterion::ReadParams(const XString& strSection, const XString& strOwner,
                                                     const QebScript::Datum* pDatum) {
  QebScript::ToNumber(pDatum, "Count", m_uTarget);
  ReadSavedState(strSection, strOwner);
}

void KillZarnsWithCraftedWeaponCriterion::OnEvent(uint32_t uEvent, CriterionValues values) {
  if (IsLevelReset(uEvent)) {
    m_uKills = 0;
    std::fill(std::begin(m_abCrafted), std::end(m_abCrafted), false);
    return;
  }
  switch (uEvent) {
    case kCE_WeaponCrafted: {
      uint32_t uWeapon = 0, uTeam = 0;
      // The order matters: NumTeams() is evaluated only after MatchSpec::IsAlive() has held.
      if (ReadIndexAt(values, 0, kMaxEquip, uWeapon) && MatchSpec::IsAlive() &&
          ReadIndexAt(values, 1, NumTeams(), uTeam) && !TeamIsAI(uTeam))
        m_abCrafted[uWeapon] = true;
      return;
    }
    case kCE_ZarnKilled: {
      uint32_t uTeam = 0, uActing = 0, uWeapon = 0;
      if (!ReadEventTeams(values, 1, uTeam, uActing) || !ReadIndexAt(values, 5, kMaxEquip, uWeapon)) return;
      // Events are judged as they arrive, so a kill made before the weapon was crafted is not
      // added later.
      if (!TeamIsAI(uActing) && TeamIsAI(uTeam) && m_abCrafted[uWeapon]) ++m_uKills;
      return;
    }
    case kCE_LevelCompleted:
      // A target of 0 does not complete.
      if (m_uTarget != 0 && m_uKills >= m_uTarget) CompleteNow();
      return;
    default:
      return;
  }
}
