/*
 * Counts runs of one mission towards a target, and completion is derived from comparing the two.
 * ReadParams sets the target and the starting count, OnEvent adds one for each matching run, and
 * RefreshProgress can fill a count that is still zero from the save. WriteState then stores the
 * count under the criterion's name.
 */
#include "game/progression/MissionCompleteCriterion.h"

#include "game/saves/SaveGameHelper.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/qebscript/DatumAccess.h"

void MissionCompleteCriterion::ReadParams(const XString& strSection, const XString& strOwner,
                                          const QebScript::Datum* pDatum) {
  QebScript::ToNumber(pDatum, "?MissionID", m_uMission);
  QebScript::ToNumber(pDatum, "?Count", m_uTarget);
  m_bNeedSuccess = ReadFlagKey(pDatum, "?NeedSuccess", true);
  m_bNeedRestart = ReadFlagKey(pDatum, "?NeedRestart", false);
  m_bNeedCompletion = ReadFlagKey(pDatum, "?NeedCompletion", false);
  // The node keeps the count only: completion follows from it.
  if (const QebScript::Datum* pSaved = FindSavedState(strSection, strOwner))
    QebScript::ToNumber(pSaved, "+Count", m_uCount);
  // Mission 0 would wrap round at the subtraction below, and 0xFFFFFFFF means no mission, so
  // neither is looked up. Mission 3 asks the save for level index 2.
  if (m_uCount == 0 && m_uMission != 0 && m_uMission != 0xFFFFFFFFu) {
    uint32_t uCompleted = 0;
    if (SaveGameHelper::GetLevelCompleted(m_Gamer.GetCode(), m_uMission - 1, uCompleted) >= 0) m_uCount = uCompleted;
  }
  if (m_uCount >= m_uTarget) ReachTarget();
}

void MissionCompleteCriterion::ReachTarget() {
  SetComplete(true);
  // Caps the count at the target: a saved 7 against a target of 5 becomes 5.
  m_uCount = m_uTarget;
}

void MissionCompleteCriterion::OnEvent(uint32_t uEvent, CriterionValues values) {
  if (IsComplete(false)) return;
  const bool bCounts = (uEvent == kCE_LevelCompleted && m_bNeedSuccess) ||
                       (uEvent == kCE_LevelRestarted && m_bNeedRestart) ||
                       (uEvent == kCE_LevelFailed && m_bNeedCompletion);
  if (!bCounts || m_uMission == 0xFFFFFFFFu) return;
  const CriterionValue& mission = CriterionValueAt(values, 0);
  // The type is tested first, because the value is read through a uint32 pointer.
  if (mission.m_eType != CriterionValue::kCVT_uint32 || *mission.GetUint32() != m_uMission) return;
  ++m_uCount;
  m_bNewlyCompleted = true;
  m_bChanged = true;
  if (m_uCount >= m_uTarget) ReachTarget();
}

bool MissionCompleteCriterion::IsComplete(bool bNewlyOnly) const {
  // OnEvent sets the newly completed flag at every counted run, so the flag means something only
  // together with a reached target.
  return m_uCount >= m_uTarget && (!bNewlyOnly || m_bNewlyCompleted);
}

void MissionCompleteCriterion::GetProgress(CriterionValue& rCurrent, CriterionValue& rMaximum) const {
  // Both values point into this object, so they follow later changes and must not outlive it.
  rCurrent = {CriterionValue::kCVT_uint32, &m_uCount};
  rMaximum = {CriterionValue::kCVT_uint32, &m_uTarget};
}

void MissionCompleteCriterion::RefreshProgress() {
  // Only a zero count is filled; runs already counted are never overwritten.
  if (m_uCount != 0 || m_uMission == 0 || m_uMission == 0xFFFFFFFFu) return;
  uint32_t uCompleted = 0;
  if (SaveGameHelper::GetLevelCompleted(m_Gamer.GetCode(), m_uMission - 1, uCompleted) < 0) return;
  m_uCount = uCompleted;
  m_bChanged = true;
}

void MissionCompleteCriterion::WriteState() {
  const XString strName = GetName();
  QebPtr<QebScript::Datum> pNode = new QebScript::Datum;
  pNode->SetName(strName.c_str());
  AddStateNumber(pNode.Get(), "Count", m_uCount);
  StoreState(pNode.Get());
}
