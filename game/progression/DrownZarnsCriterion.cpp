/*
 * Counts computer creatures drowned while a human team acts, and compares the count with the
 * wanted number when the level completes.
 */
#include "game/progression/DrownZarnsCriterion.h"

#include "qeb/qebscript/Datum.h"
#include "qeb/qebscript/DatumAccess.h"

void DrownZarnsCriterion::ReadParams(const XString& strSection, const XString& strOwner,
                                     const QebScript::Datum* pDatum) {
  QebScript::ToNumber(pDatum, "?Count", m_uCount);
  ReadSavedState(strSection, strOwner);
}

void DrownZarnsCriterion::OnEvent(uint32_t uEvent, CriterionValues values) {
  if (IsLevelReset(uEvent)) {
    // Drownings do not carry over: with 3 wanted, two before a restart leave all 3 still to be
    // done.
    m_uDrowned = 0;
    return;
  }
  if (uEvent == kCE_LevelCompleted) {
    if (m_uDrowned >= m_uCount) CompleteNow();
    return;
  }
  if (uEvent != kCE_ZarnDrowned) return;
  uint32_t uTeam = 0;
  uint32_t uActing = 0;
  // The drowned creature's team must be a computer's, the acting one human.
  if (!ReadEventTeams(values, 1, uTeam, uActing) || !TeamIsAI(uTeam) || TeamIsAI(uActing)) return;
  ++m_uDrowned;
}
