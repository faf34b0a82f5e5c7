#include "game/progression/FinishLevelWithAllBuildingsCriterion.h"

#include "qeb/qebscript/Datum.h"

void FinishLevelWithAllBuildingsCriterion::ReadParams(const XString& strSection, const XString& strOwner,
                                                      const QebScript::Datum*) {
  ReadSavedState(strSection, strOwner);
}

void FinishLevelWithAllBuildingsCriterion::OnEvent(uint32_t uEvent, CriterionValues values) {
  if (uEvent != kCE_LevelCompleted) return;
  // A value of another type is reported by the read and ignored.
  const bool* pAllHeld = CriterionValueAt(values, 4).GetBool();
  if (pAllHeld != nullptr && *pAllHeld) CompleteNow();
}
