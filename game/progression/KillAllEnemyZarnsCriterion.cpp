#include "game/progression/KillAllEnemyZarnsCriterion.h"

#include "qeb/qebscript/Datum.h"

void KillAllEnemyZarnsCriterion::ReadParams(const XString& strSection, const XString& strOwner,
                                            const QebScript::Datum* /*pDatum*/) {
  ReadSavedState(strSection, strOwner);
}

void KillAllEnemyZarnsCriterion::OnEvent(uint32_t uEvent, CriterionValues values) {
  if (uEvent != kCE_LevelCompleted || IsComplete(false)) return;
  // The type is tested first: a level whose value is of another type is ignored.
  const CriterionValue& standing = CriterionValueAt(values, 3);
  if (standing.m_eType == CriterionValue::kCVT_uint32 && *standing.GetUint32() == 0) CompleteNow();
}
