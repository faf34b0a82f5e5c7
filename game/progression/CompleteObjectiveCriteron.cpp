/*
 * Counts completed objectives that appear in a configured list. ReadParams resolves the listed
 * names to progress ids and restores the saved count, OnEvent compares incoming ids with that
 * list, and BuildState writes the count back for the next load.
 */
#include "game/progression/CompleteObjectiveCriteron.h"

#include <algorithm>

#include "game/progression/ProgressTracking.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/qebscript/DatumAccess.h"
#include "qeb/xbase/QebAssert.h"

void CompleteObjectiveCriteron::ReadParams(const XString& strSection, const XString& strOwner,
                                           const QebScript::Datum* pDatum) {
  QebScript::ToNumber(pDatum, "?Count", m_uCount);
  // Cleared first so that reading the parameters again replaces the list instead of appending to
  // it.
  m_auObjectives.clear();
  const QebScript::Datum* pObjectives = pDatum != nullptr ? pDatum->FindChild("Objectives") : nullptr;
  if (pObjectives == nullptr) {
    QebAssertFailed("CompleteObjectiveCriteron", __LINE__,
                    "pObjectives != nullptr && \"You must supply an 'Objectives' parameter\"");
  } else {
    // Names beyond kMaxListedNames are reported and ignored; the ones before the limit still
    // count.
    const uint32_t uListed = std::min(pObjectives->GetChildCount(), kMaxListedNames);
    if (pObjectives->GetChildCount() > kMaxListedNames)
      QebAssertFailed("CompleteObjectiveCriteron", __LINE__, "uCount < kMaxListedNames && \"Too many listed names!\"");
    for (uint32_t u = 0; u < uListed; ++u) {
      const char* pszName = pObjectives->GetChild(u)->GetValueText();
      m_auObjectives.push_back(ProgressTracking::GetCriteriaIndex(XString(pszName != nullptr ? pszName : "")));
    }
  }
  if (const QebScript::Datum* pSaved = ReadSavedState(strSection, strOwner))
    QebScript::ToNumber(pSaved, "+Count", m_uCompleted);
}

void CompleteObjectiveCriteron::OnEvent(uint32_t uEvent, CriterionValues values) {
  if (uEvent != kCE_ObjectiveCompleted) return;
  const uint32_t* pId = CriterionUint32At(values, 0);
  const bool bMatched =
      pId != nullptr && std::find(m_auObjectives.begin(), m_auObjectives.end(), *pId) != m_auObjectives.end();
  if (bMatched) {
    // Each matching event adds one, and ids already seen are not remembered. With a count of 3 and
    // 2 restored from the save, one more match completes the criterion.
    ++m_uCompleted;
    m_bChanged = true;
  }
  // Tested on every objective; only the one that counted makes it new.
  if (m_uCompleted < m_uCount) return;
  // An unlisted objective can get here when the count was already reached, for example through the
  // restored value; it then only sets the flag.
  if (bMatched)
    CompleteNow();
  else
    SetComplete(true);
}

// The key must stay the one ReadParams looks up as "+Count", or the saved progress is not found.
void CompleteObjectiveCriteron::BuildState(QebScript::Datum* pNode) const {
  AddStateNumber(pNode, "Count", m_uCompleted);
}
