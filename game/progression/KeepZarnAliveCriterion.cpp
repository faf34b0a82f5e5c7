/*
 * Tracks one creature with a flag that its death clears and a completed level tests.
 */
#include "game/progression/KeepZarnAliveCriterion.h"

#include "qeb/qebscript/Datum.h"
#include "qeb/qebscript/DatumAccess.h"

void KeepZarnAliveCriterion::ReadParams(const XString& strSection, const XString& strOwner,
                                        const QebScript::Datum* pDatum) {
  QebScript::ToNumber(pDatum, "?ZarnID", m_uZarn);
  ReadSavedState(strSection, strOwner);
}

void KeepZarnAliveCriterion::OnEvent(uint32_t uEvent, CriterionValues values) {
  switch (uEvent) {
    case kCE_LevelStarted:
      m_bAlive = true;
      return;
    case kCE_ZarnKilled: {
      const uint32_t* pZarn = CriterionUint32At(values, 0);
      // Neither the killer nor the team is looked at, so a death by any hand clears the flag.
      // Other creatures' deaths leave it as it was.
      if (pZarn != nullptr && *pZarn == m_uZarn) m_bAlive = false;
      return;
    }
    case kCE_LevelCompleted:
      if (m_bAlive) CompleteNow();
      return;
    default:
      return;
  }
}
