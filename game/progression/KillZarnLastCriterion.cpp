/*
 * Stores the turn in which the target fell and compares it with the turn value that comes with the
 * level's completion. Equal turns mean that the kill happened in the final turn: a kill in turn 7
 * passes if the level reports 7, not 8.
 */
#include "game/progression/KillZarnLastCriterion.h"

#include "qeb/qebscript/Datum.h"
#include "qeb/qebscript/DatumAccess.h"

void KillZarnLastCriterion::ReadParams(const XString& strSection, const XString& strOwner,
                                       const QebScript::Datum* pDatum) {
  QebScript::ToNumber(pDatum, "?ZarnToKillID", m_uTarget);
  ReadSavedState(strSection, strOwner);
}

void KillZarnLastCriterion::OnEvent(uint32_t uEvent, CriterionValues values) {
  if (IsLevelReset(uEvent)) {
    m_bKilled = false;
    m_uKillTurn = 0xFFFFFFFFu;
    return;
  }
  if (uEvent == kCE_LevelCompleted) {
    const CriterionValue& turns = CriterionValueAt(values, 2);
    // A value of another type counts as turn 0 and is not dereferenced.
    const uint32_t uTurns = turns.m_eType == CriterionValue::kCVT_uint32 ? *turns.GetUint32() : 0u;
    if (m_bKilled && uTurns == m_uKillTurn) CompleteNow();
    return;
  }
  if (uEvent != kCE_ZarnKilled) return;
  // Anyone's kill counts; the type is tested before the value is read.
  const CriterionValue& zarn = CriterionValueAt(values, 0);
  if (zarn.m_eType != CriterionValue::kCVT_uint32 || *zarn.GetUint32() != m_uTarget) return;
  m_bKilled = true;
  if (const uint32_t* pTurn = CriterionUint32At(values, 4)) m_uKillTurn = *pTurn;
}
