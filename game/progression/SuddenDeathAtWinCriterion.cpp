/*
 * Keeps a flag for sudden death having started since the last level reset, and completes the
 * criterion when the level is completed with that flag equal to the expected one.
 */
#include "game/progression/SuddenDeathAtWinCriterion.h"

#include "qeb/qebscript/Datum.h"
#include "qeb/qebscript/DatumAccess.h"

void SuddenDeathAtWinCriterion::ReadParams(const XString& strSection, const XString& strOwner,
                                           const QebScript::Datum* pDatum) {
  bool bExpected = false;
  // A negative result leaves the expectation as it was.
  if (QebScript::ToBool(pDatum, "?ShouldBeSuddenDeath", bExpected) >= 0) m_bExpected = bExpected;
  ReadSavedState(strSection, strOwner);
}

void SuddenDeathAtWinCriterion::OnEvent(uint32_t uEvent, CriterionValues /*values*/) {
  if (IsLevelReset(uEvent))
    m_bHappened = false;
  else if (uEvent == kCE_SuddenDeathStarted)
    m_bHappened = true;
  else if (uEvent == kCE_LevelCompleted && m_bHappened == m_bExpected)
    CompleteNow();
}
