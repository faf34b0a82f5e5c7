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
  const uint32_t* pTeam = CriterionUint32At(values, 1);
  const uint32_t* pActing = CriterionUint32At(values, 2);
  if (pTeam == nullptr || pActing == nullptr) return;
  const uint32_t uTeams = MatchSpec::GetNumTeams();
  if (!CheckIndex(*pTeam, uTeams) || !CheckIndex(*pActing, uTeams)) return;
  if (*pTeam == *pActing || MatchSpec::GetTeamAlliance(*pTeam) == MatchSpec::GetTeamAlliance(*pActing)) return;
  const QebPlatform::Gamer killer = UserMan::GetTeamSibling(*pActing).GetGamer();
  if (!killer.IsValid() || killer.GetCode() != m_Gamer.GetCode()) return;
  ++m_uKills;
  m_bChanged = true;
  if (m_uKills >= m_uTarget) CompleteNow();
}

void KillNumZarnsCriterion::BuildState(QebScript::Datum* pNode) const { AddStateNumber(pNode, "NumKills", m_uKills); }
