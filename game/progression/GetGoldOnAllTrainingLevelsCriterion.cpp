/*
 * Decides on each completed level whether the gamer holds gold on the recorded training levels.
 * OnEvent walks the save's "TrainingInfo" entries, compares each with its mission record and
 * leaves at the first one that falls short. Only then does it look at the mission just played,
 * which chooses between CompleteNow and a plain SetComplete.
 */
#include "game/progression/GetGoldOnAllTrainingLevelsCriterion.h"

#include <cstdio>

#include "game/saves/ResourceGroupControllers.h"
#include "game/saves/SaveGame.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/qebscript/DatumAccess.h"

namespace {

// A mission's gold time in seconds: the record's number taken unsigned.
float GoldTime(const CampaignStruct& mission) {
  return static_cast<float>(static_cast<uint32_t>(mission.MedalTimes.Gold));
}

}  // namespace

void GetGoldOnAllTrainingLevelsCriterion::ReadParams(const XString& strSection, const XString& strOwner,
                                                     const QebScript::Datum*) {
  ReadSavedState(strSection, strOwner);
}

void GetGoldOnAllTrainingLevelsCriterion::OnEvent(uint32_t uEvent, CriterionValues values) {
  if (uEvent != kCE_LevelCompleted) return;
  const QebScript::Datum* pTraining = SaveGame::GetUserDatum(m_Gamer.GetCode(), "TrainingInfo");
  if (pTraining == nullptr) return;
  RGCampaign* pMissions = FetchMissions();
  const uint32_t* pMission = CriterionUint32At(values, 0);
  const CriterionValue& time = CriterionValueAt(values, 5);
  // An unset time becomes null instead of being read, and the end of the method then takes the
  // SetComplete branch.
  const float* pTime = time.m_eType == CriterionValue::kCVT_Unset ? nullptr : time.GetFloat();
  if (pMissions == nullptr || pMission == nullptr) return;
  for (uint32_t f = 0; f < pTraining->GetChildCount(); ++f) {
    char szName[32];
    // Names count from 1: three children give Training1 to Training3. A number missing from the
    // save is skipped, not failed.
    std::snprintf(szName, sizeof(szName), "Training%u", f + 1);
    const QebScript::Datum* pLevel = pTraining->FindChild(szName);
    if (pLevel == nullptr) continue;
    uint32_t uCompleted = 0;
    // Only a "Completed" that was read and is 0 stops the check; an entry without a readable value
    // goes on to the time test.
    if (QebScript::ToNumber(pLevel, "Completed", uCompleted) >= 0 && uCompleted == 0) return;
    float fMedalTime = 0.0f;
    // A recorded level with no mission record of its own has no gold time
    // to miss.
    const CampaignStruct* pRecord = FindMission(pMissions, f + 1);
    if (pRecord != nullptr && QebScript::ToNumber(pLevel, "MedalTime", fMedalTime) >= 0 &&
        fMedalTime > GoldTime(*pRecord))
      return;
  }
  const CampaignStruct* pLevel = FindMission(pMissions, *pMission);
  if (pLevel == nullptr || pLevel->eMissionType != kMissionType_Training) return;
  // New only when this run was within the gold time too.
  if (pTime != nullptr && *pTime <= GoldTime(*pLevel))
    CompleteNow();
  else
    SetComplete(true);
}
