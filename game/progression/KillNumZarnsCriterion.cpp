#include "game/progression/KillNumZarnsCriterion.h"

#include "game/input/UserMan.h"
#include "game/matchspec/MatchSpec.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/qebscript/DatumAccess.h"

void KillNumZarnsCriterion::ReadParams(const XString& strSection, const XString& strOwner,
                                       const QebScript::Datum* pDatum) {
  QebScript::ToNumber(pDatum, "?NumKills", m_uTarget);
  if (const QebScript::Datum* pSaved = ReadSavedState(strSection, strOwner))
    QebScript::ToNumber(pSaved, "+NumKills", m_uKills);
}

void KillNumZarnsCriterion::OnEvent(uint32_t uEvent, CriterionValues values) {
  if (uEvent != kCE_ZarnKilled || !MatchSpec::IsAlive() || UserMan::GetInstance() == nullptr) return;
  uint32_t uTeam = 0, uActing = 0;
  if (!ReadEventTeams(values, 1, uTeam, uActing)) return;
  if (uTeam == uActing || !IsEnemyKill(uTeam, uActing)) return;
  if (!IsGamerCodesTeam(uActing)) return;
  ++m_uKills;
  m_bChanged = true;
  if (m_uKills >= m_uTarget) CompleteNow();
}

void KillNumZarnsCriterion::BuildState(QebScript::Datum* pNode) const { AddStateNumber(pNode, "NumKills", m_uKills); }
