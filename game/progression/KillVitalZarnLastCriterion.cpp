/*
 * Compares the human side's enemy kills with the number of computer creatures counted at level
 * start, and also requires the vital one among them.
 */
#include "game/progression/KillVitalZarnLastCriterion.h"

#include "game/matchspec/MatchSpec.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/qebscript/DatumAccess.h"

void KillVitalZarnLastCriterion::ReadParams(const XString& strSection, const XString& strOwner,
                                            const QebScript::Datum* pDatum) {
  QebScript::ToNumber(pDatum, "ZarnID", m_uVitalZarn);
  ReadSavedState(strSection, strOwner);
}

void KillVitalZarnLastCriterion::OnEvent(uint32_t uEvent, CriterionValues values) {
  if (IsLevelReset(uEvent)) {
    // Only a level start takes a new count; the other resets keep the old total.
    if (uEvent == kCE_LevelStarted) m_uAITotal = CountAIZarns();
    m_bVitalKilled = false;
    m_uKills = 0;
    return;
  }
  if (uEvent == kCE_LevelCompleted) {
    // Without the zero test, a total of 0 would let the vital kill alone complete the level.
    if (m_bVitalKilled && m_uAITotal != 0 && m_uKills >= m_uAITotal) CompleteNow();
    return;
  }
  if (uEvent != kCE_ZarnKilled) return;
  uint32_t uTeam = 0, uActing = 0;
  if (!ReadEventTeams(values, 1, uTeam, uActing)) return;
  if (TeamIsAI(uActing) || !IsEnemyKill(uTeam, uActing)) return;
  ++m_uKills;
  const uint32_t* pZarn = CriterionUint32At(values, 0);
  if (pZarn != nullptr && *pZarn == m_uVitalZarn) m_bVitalKilled = true;
}
