/*
 * Counts the kills that human teams make on enemies with vehicle weapons, and completes if the
 * target is met when the level completes. ReadParams sets the target and OnEvent does the rest,
 * starting again from zero at a level reset.
 */
#include "game/progression/KillZarnWithVehicleCriterion.h"

#include "game/equipment/EquipEnum.h"
#include "game/matchspec/MatchSpec.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/qebscript/DatumAccess.h"

void KillZarnWithVehicleCriterion::ReadParams(const XString& strSection, const XString& strOwner,
                                              const QebScript::Datum* pDatum) {
  QebScript::ToNumber(pDatum, "?Count", m_uTarget);
  // Kept apart from the target, because a level start overwrites the 0 that asks for a counted
  // target.
  m_bTargetFromAI = m_uTarget == 0;
  ReadSavedState(strSection, strOwner);
}

void KillZarnWithVehicleCriterion::OnEvent(uint32_t uEvent, CriterionValues values) {
  if (IsLevelReset(uEvent)) {
    if (uEvent == kCE_LevelStarted && m_bTargetFromAI) m_uTarget = CountAIZarns();
    m_uKills = 0;
    return;
  }
  if (uEvent == kCE_LevelCompleted) {
    // A level without computer creatures counts a target of 0, which must not complete.
    if (m_uTarget != 0 && m_uKills >= m_uTarget) CompleteNow();
    return;
  }
  if (uEvent != kCE_ZarnKilled) return;
  uint32_t uTeam = 0, uActing = 0, uWeapon = 0;
  if (!ReadEventTeams(values, 1, uTeam, uActing) || !ReadIndexAt(values, 5, kMaxEquip, uWeapon)) return;
  if (TeamIsAI(uActing) || !IsEnemyKill(uTeam, uActing)) return;
  if (EquipIsVehicleWeapon(static_cast<int32_t>(uWeapon))) ++m_uKills;
}
