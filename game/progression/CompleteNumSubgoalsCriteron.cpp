/*
 * Completes a criterion when enough campaign sub-goals are reached. An ended level only triggers
 * the check: its mission must be a campaign one, but the total is then taken over the whole
 * mission list from MilestoneMan, so no count is stored here between events.
 */
#include "game/progression/CompleteNumSubgoalsCriteron.h"

#include "game/progression/MilestoneMan.h"
#include "game/saves/ResourceGroupControllers.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/qebscript/DatumAccess.h"

void CompleteNumSubgoalsCriteron::ReadParams(const XString& strSection, const XString& strOwner,
                                             const QebScript::Datum* pDatum) {
  QebScript::ToNumber(pDatum, "?Count", m_uCount);
  ReadSavedState(strSection, strOwner);
}

void CompleteNumSubgoalsCriteron::OnEvent(uint32_t uEvent, CriterionValues values) {
  if (uEvent != kCE_LevelEnded) return;
  // Without the missions nothing can be counted: the event is dropped.
  RGCampaign* pMissions = FetchMissions();
  const uint32_t* pMission = CriterionUint32At(values, 0);
  if (pMissions == nullptr || pMission == nullptr) return;
  const CampaignStruct* pLevel = FindMission(pMissions, *pMission);
  MilestoneMan* pMilestones = MilestoneMan::GetInstance();
  if (pLevel == nullptr || pLevel->eMissionType != kMissionType_Campaign || pMilestones == nullptr) return;
  uint32_t uCompleted = 0;
  for (const auto& entry : pMissions->m_List) {
    if (entry.record.eMissionType != kMissionType_Campaign) continue;
    for (const XString* pGoal : {&entry.record.SubGoal1, &entry.record.SubGoal2, &entry.record.SubGoal3}) {
      // A name without a milestone gives a negative index, tested before the cast to unsigned;
      // that goal simply adds nothing.
      const int32_t iMilestone = pMilestones->FindMilestone(pGoal->c_str());
      if (iMilestone >= 0 && pMilestones->IsMilestoneComplete(static_cast<uint32_t>(iMilestone))) ++uCompleted;
    }
  }
  // Each mission adds 0 to 3, so two missions with 3 and 1 goals done give 4, which meets a count
  // of 4 or less.
  if (uCompleted >= m_uCount) CompleteNow();
}
