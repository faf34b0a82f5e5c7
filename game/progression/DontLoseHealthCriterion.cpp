/*
 * Sums the health that human teams' creatures lose to kills, damage and poison, and completes if
 * the sum is zero when the level completes; a level reset starts the sum again.
 */
#include "game/progression/DontLoseHealthCriterion.h"

#include "qeb/qebscript/Datum.h"

void DontLoseHealthCriterion::ReadParams(const XString& strSection, const XString& strOwner, const QebScript::Datum*) {
  ReadSavedState(strSection, strOwner);
}

void DontLoseHealthCriterion::OnEvent(uint32_t uEvent, CriterionValues values) {
  if (IsLevelReset(uEvent)) {
    m_uHealthLost = 0;
    return;
  }
  if (uEvent == kCE_LevelCompleted) {
    if (m_uHealthLost == 0) CompleteNow();
    return;
  }
  if (uEvent != kCE_ZarnKilled && uEvent != kCE_ZarnDamaged && uEvent != kCE_ZarnPoisoned) return;
  const uint32_t* pTeam = CriterionUint32At(values, 1);
  const uint32_t* pLost = CriterionUint32At(values, 3);
  // Both values are needed: an event lacking its team or its amount is ignored, not counted as a
  // loss.
  if (pTeam == nullptr || pLost == nullptr || !IsHumanTeam(*pTeam)) return;
  // Saturated, so that losses never add up to none.
  m_uHealthLost = AddSaturated(m_uHealthLost, *pLost);
}
