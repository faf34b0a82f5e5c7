/*
 * Collects the distinct AI creatures poisoned by non-AI teams during a level and completes if the
 * list is full when the level is completed. The target is both the number needed and the part of
 * the list in use. It comes from the parameters or, failing that, from the AI creatures present at
 * level start.
 */
#include "game/progression/PoisonEnemiesCriterion.h"

#include <algorithm>

#include "game/matchspec/MatchSpec.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/qebscript/DatumAccess.h"
#include "qeb/xbase/QebAssert.h"

void PoisonEnemiesCriterion::ClearPoisoned() { std::fill(std::begin(m_auPoisoned), std::end(m_auPoisoned), kFree); }

void PoisonEnemiesCriterion::ReadParams(const XString& strSection, const XString& strOwner,
                                        const QebScript::Datum* pDatum) {
  int32_t iCount = -1;
  QebScript::ToNumber(pDatum, "?Count", iCount);
  if (iCount >= 1) {
    // The poisoned list has one position per creature of a match.
    if (static_cast<uint32_t>(iCount) > kMaxZarns)
      QebAssertFailed("PoisonEnemiesCriterion", __LINE__, "iCount <= 48 && \"Count is more than a match's creatures!\"");
    // The target bounds the loops over the poisoned list, so it must not exceed kMaxZarns.
    m_uTarget = std::min(static_cast<uint32_t>(iCount), kMaxZarns);
    m_bTargetFromAI = false;
  } else {
    // A missing count, or one below 1, gets this provisional target until a level starts.
    m_uTarget = kMaxZarns;
    m_bTargetFromAI = true;
  }
  ReadSavedState(strSection, strOwner);
}

void PoisonEnemiesCriterion::OnEvent(uint32_t uEvent, CriterionValues values) {
  if (IsLevelReset(uEvent)) {
    ClearPoisoned();
    if (uEvent == kCE_LevelStarted && m_bTargetFromAI && MatchSpec::IsAlive()) {
      uint32_t uTotal = 0;
      // AI teams of 4 and 6 creatures give a target of 10.
      for (uint32_t t = 0; t < MatchSpec::GetNumTeams(); ++t)
        if (MatchSpec::IsAITeam(t)) uTotal += MatchSpec::GetTeamZarnCount(t);
      m_uTarget = std::min(uTotal, kMaxZarns);
    }
    return;
  }
  if (uEvent == kCE_ZarnPoisoned) {
    uint32_t uZarn = 0, uTeam = 0, uActing = 0;
    if (!ReadIndexAt(values, 0, kMaxZarns, uZarn) || !ReadEventTeams(values, 1, uTeam, uActing)) return;
    if (!TeamIsAI(uTeam) || TeamIsAI(uActing)) return;
    // Positions fill from the front, so the first free one ends the search. Poisoning creatures 5,
    // 9 and 5 again fills two positions.
    for (uint32_t u = 0; u < m_uTarget; ++u) {
      if (m_auPoisoned[u] == uZarn) return;
      if (m_auPoisoned[u] == kFree) {
        m_auPoisoned[u] = uZarn;
        return;
      }
    }
  } else if (uEvent == kCE_LevelCompleted) {
    uint32_t uFilled = 0;
    for (uint32_t u = 0; u < m_uTarget; ++u) uFilled += m_auPoisoned[u] != kFree ? 1u : 0u;
    if (uFilled == m_uTarget) CompleteNow();
  }
}
