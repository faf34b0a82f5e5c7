#include "game/progression/CompleteLevelWithTimeLeftCriterion.h"

#include "qeb/qebscript/Datum.h"
#include "qeb/qebscript/DatumAccess.h"

void CompleteLevelWithTimeLeftCriterion::ReadParams(const XString& strSection, const XString& strOwner,
                                                    const QebScript::Datum* pDatum) {
  QebScript::ToNumber(pDatum, "?Seconds", m_fSeconds);
  ReadSavedState(strSection, strOwner);
}

void CompleteLevelWithTimeLeftCriterion::OnEvent(uint32_t uEvent, CriterionValues values) {
  if (uEvent != kCE_LevelCompleted) return;
  // Another type than a float is reported by the typed read and skipped; a
  // time that is no number is never enough.
  const float* pTime = CriterionValueAt(values, 5).GetFloat();
  if (pTime != nullptr && *pTime >= m_fSeconds) CompleteNow();
}
