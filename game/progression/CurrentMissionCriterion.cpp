/*
 * Keeps one flag for whether the wanted mission has been entered, and stores it in a script node.
 * Level events compare the mission in value 0 with the wanted one. Once the flag is true, OnEvent
 * returns before it can change it.
 */
#include "game/progression/CurrentMissionCriterion.h"

#include "qeb/qebscript/Datum.h"
#include "qeb/qebscript/DatumAccess.h"

void CurrentMissionCriterion::ReadParams(const XString& strSection, const XString& strOwner,
                                         const QebScript::Datum* pDatum) {
  QebScript::ToNumber(pDatum, "?MissionID", m_uMissionID);
  QebScript::ToBool(pDatum, "?CorrectMission", m_bCorrectMission);
  // Comes after the block's own values, so that a saved flag wins over "?CorrectMission".
  if (const QebScript::Datum* pSaved = FindSavedState(strSection, strOwner))
    QebScript::ToBool(pSaved, "+CorrectMission", m_bCorrectMission);
}

void CurrentMissionCriterion::WriteState() {
  QebPtr<QebScript::Datum> pNode = new QebScript::Datum;
  pNode->SetName(GetName().c_str());
  AddStateBool(pNode.Get(), "CorrectMission", m_bCorrectMission);
  StoreState(pNode.Get());
}

void CurrentMissionCriterion::OnEvent(uint32_t uEvent, CriterionValues values) {
  if (IsComplete(false) || (uEvent != kCE_LevelStarted && uEvent != kCE_LevelRestarted)) return;
  const uint32_t* pMission = CriterionUint32At(values, 0);
  if (pMission == nullptr) return;
  m_uLastMission = *pMission;
  // With 5 wanted, a start of 3 gives false and a start of 5 gives true; a later 3 no longer gets
  // here.
  const bool bCorrect = *pMission == m_uMissionID;
  // An unchanged flag also clears a pending change mark.
  m_bChanged = bCorrect != m_bCorrectMission;
  m_bCorrectMission = bCorrect;
}

void CurrentMissionCriterion::GetProgress(CriterionValue& rCurrent, CriterionValue& rMaximum) const {
  rCurrent = {CriterionValue::kCVT_bool, &m_bCorrectMission};
  rMaximum = {CriterionValue::kCVT_bool, &m_bTrue};
}
