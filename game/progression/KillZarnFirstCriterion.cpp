/*
 * Records the victim of the first human kill of a computer creature, then compares it with the
 * target at level completion. Resets clear the victim and the kill number.
 */
#include "game/progression/KillZarnFirstCriterion.h"

#include "game/matchspec/MatchSpec.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/qebscript/DatumAccess.h"

void KillZarnFirstCriterion::ReadParams(const XString& strSection, const XString& strOwner,
                                        const QebScript::Datum* pDatum) {
  QebScript::ToNumber(pDatum, "?ZarnToKillID", m_uTarget);
  ReadSavedState(strSection, strOwner);
}

void KillZarnFirstCriterion::OnEvent(uint32_t uEvent, CriterionValues values) {
  if (IsLevelReset(uEvent)) {
    m_uFirstVictim = 0xFFFFFFFFu;
    m_iKills = 0;
    return;
  }
  if (uEvent == kCE_LevelCompleted) {
    // A level without a kill has no first victim, whatever the target says.
    if (m_uFirstVictim != 0xFFFFFFFFu && m_uFirstVictim == m_uTarget) CompleteNow();
    return;
  }
  if (uEvent != kCE_ZarnKilled) return;
  uint32_t uZarn = 0, uTeam = 0, uActing = 0;
  if (!ReadIndexAt(values, 0, kMaxZarns, uZarn) || !ReadEventTeams(values, 1, uTeam, uActing)) return;
  if (TeamIsAI(uActing) || !TeamIsAI(uTeam)) return;
  // Later kills leave the victim alone: creature 5 and then creature 2 keeps 5.
  if (m_iKills == 0) m_uFirstVictim = uZarn;
  // Stops at the maximum, as signed overflow is undefined behaviour.
  if (m_iKills < INT32_MAX) ++m_iKills;
}
