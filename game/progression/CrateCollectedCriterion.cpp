/*
 * Counts the crates that the gamer's team collects and judges the sum only when the level is
 * completed. OnEvent adds to m_uCollected, sets it back to zero when a level starts, ends, fails
 * or restarts, and calls CompleteNow if the goal is met at completion. ReadParams sets the goal
 * and the crate kind that OnEvent compares with. GetProgress hands out pointers to the live
 * members, so its results must not outlive this object.
 */
#include "game/progression/CrateCollectedCriterion.h"

#include <cctype>
#include <cstring>
#include <string>

#include "game/tasktree/TaskMan.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/qebscript/DatumAccess.h"

void CrateCollectedCriterion::ReadParams(const XString& strSection, const XString& strOwner,
                                         const QebScript::Datum* pDatum) {
  QebScript::ToNumber(pDatum, "?Time", m_fTime);
  if (!(m_fTime >= 0.0f)) m_fTime = -1.0f;  // NaN too
  QebScript::ToNumber(pDatum, "Count", m_uCount);
  XString strType;
  if (QebScript::ToString(pDatum, "?Type", strType) >= 0 && strType.c_str() != nullptr) {
    std::string strLower(strType.c_str());
    for (char& c : strLower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const char* const kNames[] = {"weapon", "utility", "health", "cog", "vehicle"};
    // The kind is the name's index plus one, so "health" at index 2 gives 3. An unknown name
    // leaves kAnyCrate in place.
    for (uint32_t u = 0; u < 5; ++u)
      if (strLower == kNames[u]) m_uCrateKind = u + 1;
  }
  ReadSavedState(strSection, strOwner);
}

void CrateCollectedCriterion::Update(float) {
  if (!m_bWindowRunning) return;
  const TaskMan* pTasks = TaskMan::GetInstance();
  const float fNow = pTasks != nullptr ? pTasks->GetLogicalTime() : 0.0f;
  if (fNow < m_fDeadline) return;
  if (!IsComplete(false)) m_uCollected = 0;
  m_bWindowRunning = false;
}

void CrateCollectedCriterion::OnEvent(uint32_t uEvent, CriterionValues values) {
  switch (uEvent) {
    case kCE_CrateCollected: {
      const uint32_t* pTeam = CriterionUint32At(values, 1);
      if (pTeam == nullptr || !IsGamersTeam(*pTeam)) return;
      const uint32_t* pKind = CriterionUint32At(values, 0);
      if (m_uCrateKind == kAnyCrate || (pKind != nullptr && *pKind == m_uCrateKind)) ++m_uCollected;
      return;
    }
    case kCE_LevelStarted:
    case kCE_LevelEnded:
    case kCE_LevelFailed:
    case kCE_LevelRestarted:
      m_uCollected = 0;
      return;
    case kCE_LevelCompleted:
      if (m_uCollected >= m_uCount) {
        // Cut back to the goal, so seven crates of five show as 5 of 5.
        m_uCollected = m_uCount;
        CompleteNow();
      }
      return;
    default:
      return;
  }
}

void CrateCollectedCriterion::GetProgress(CriterionValue& rCurrent, CriterionValue& rMaximum) const {
  rCurrent = {CriterionValue::kCVT_uint32, &m_uCollected};
  rMaximum = {CriterionValue::kCVT_uint32, &m_uCount};
}
