/*
 * Remembers the player's team at level start and raises a flag when one of its creatures dies. A
 * completed level with the flag still down completes the criterion. Every level reset lowers the
 * flag again.
 */
#include "game/progression/NoFriendlyZarnsDieCriterion.h"

#include "game/matchspec/MatchSpec.h"
#include "qeb/qebscript/Datum.h"

void NoFriendlyZarnsDieCriterion::ReadParams(const XString& strSection, const XString& strOwner,
                                             const QebScript::Datum* /*pDatum*/) {
  ReadSavedState(strSection, strOwner);
}

void NoFriendlyZarnsDieCriterion::OnEvent(uint32_t uEvent, CriterionValues values) {
  if (IsLevelReset(uEvent)) {
    // The team is looked up at a start only; other resets keep the one already found.
    if (uEvent == kCE_LevelStarted) m_uPlayerTeam = FindFirstHumanTeam();
    m_bFriendlyDied = false;
    return;
  }
  if (IsComplete(false)) return;
  if (uEvent == kCE_ZarnKilled) {
    const CriterionValue& team = CriterionValueAt(values, 1);
    if (team.m_eType == CriterionValue::kCVT_uint32 && *team.GetUint32() == m_uPlayerTeam) m_bFriendlyDied = true;
  } else if (uEvent == kCE_LevelCompleted && !m_bFriendlyDied) {
    CompleteNow();
  }
}
