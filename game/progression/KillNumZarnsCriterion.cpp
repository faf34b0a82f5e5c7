#include "game/progression/KillNumZarnsCriterion.h"

#include "qeb/qebscript/Datum.h"
#include "qeb/qebscript/DatumAccess.h"

void KillNumZarnsCriterion::ReadParams(const XString& strSection, const XString& strOwner,
                                       const QebScript::Datum* pDatum) {
  QebScript::ToNumber(pDatum, "?NumKills", m_uTarget);
  if (const QebScript::Datum* pSaved = ReadSavedState(strSection, strOwner))
    QebScript::ToNumber(pSaved, "+NumKills", m_uKills);
}

void KillNumZarnsCriterion::OnEvent(uint32_t uEvent, CriterionValues values) {
  if (uEvent != kCE_ZarnKilled) return;
  // The teams come from the level's team table: none without a match, and
  // no team of the gamer without the users.
  uint32_t uTeam = 0, uActing = 0;
  if (!ReadEventTeams(values, 1, uTeam, uActing)) return;
  if (uTeam == uActing || !IsEnemyKill(uTeam, uActing)) return;
  if (!IsGamerCodesTeam(uActing)) return;
  ++m_uKills;
  m_bChanged = true;
  if (m_uKills >= m_uTarget) CompleteNow();
}

void KillNumZarnsCriterion::BuildState(QebScript::Datum* pNode) const { AddStateNumber(pNode, "NumKills", m_uKills); }
