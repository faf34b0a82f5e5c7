/*
 * Counts the enemies that the gamer's own human team kills within a turn and sets m_bReached once
 * the target is met. A new turn clears the count but not the flag, so a good early turn still pays
 * when the level completes.
 */
#include "game/progression/KillZarnsInATurnCriterion.h"

#include "game/matchspec/MatchSpec.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/qebscript/DatumAccess.h"

void KillZarnsInATurnCriterion::ReadParams(const XString& strSection, const XString& strOwner,
                                           const QebScript::Datum* pDatum) {
  QebScript::ToNumber(pDatum, "?Count", m_uTarget);
  m_bInstant = ReadFlagKey(pDatum, "?Instant", false);
  ReadSavedState(strSection, strOwner);
}

void KillZarnsInATurnCriterion::OnEvent(uint32_t uEvent, CriterionValues values) {
  if (IsLevelReset(uEvent)) {
    m_uTurnKills = 0;
    m_bReached = false;
    return;
  }
  switch (uEvent) {
    case kCE_TurnStarted:
      m_uTurnKills = 0;
      return;
    case kCE_LevelCompleted:
      if (m_bReached) CompleteNow();
      return;
    case kCE_ZarnKilled: {
      uint32_t uTeam = 0, uActing = 0;
      if (ReadEventTeams(values, 1, uTeam, uActing) && !TeamIsAI(uActing) && IsEnemyKill(uTeam, uActing) &&
          IsGamersTeam(uActing))
        ++m_uTurnKills;
      // With a target of 3, three kills in one turn reach it; two kills in each of two turns do
      // not.
      if (m_uTurnKills >= m_uTarget) {
        m_bReached = true;
        if (m_bInstant) CompleteNow();
      }
      return;
    }
    default:
      return;
  }
}
