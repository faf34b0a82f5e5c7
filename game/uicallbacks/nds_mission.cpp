#include "game/uicallbacks/nds_mission.h"

#include "common/ui/cNDS_Query.h"
#include "common/ui/cVI2_CBRegistry.h"

namespace NDSInterface_mission {

int NDSPRIMER_MissionTitle(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_MissionIndex(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_MissionThumbnail(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_CampaignMissionList(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_MissionStub0030(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_MissionZeroCount(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_MissionStub0032(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_MissionBriefing(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_TrainingMedalTime(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_MissionLeaderboardBestTime(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_MissionGoldTime(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_MissionSilverTime(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_MissionBronzeTime(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_MissionStub0039(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_MissionGoalText(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_MissionSubGoal1Text(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_MissionStub008D(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_TrainingMissionList(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_ChallengeMissionList(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_MissionSubGoal2Text(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_MissionSubGoal3Text(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_MissionStub00BC(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_MissionSilverTime2(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_BronzeMedalPassText(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_TrainingMedalIcon(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_MissionLeaderboardRank(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_CampaignCompletedIcon(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_MissionBlankIcon(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_CurrentMission(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_MissionHat(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_BonusMissionList(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

const NDS_PrimerRow kPrimers[31] = {
    {&NDSPRIMER_MissionTitle, kFieldMissionTitle},
    {&NDSPRIMER_MissionIndex, kFieldMissionIndex},
    {&NDSPRIMER_MissionThumbnail, kFieldMissionThumbnail},
    {&NDSPRIMER_CampaignMissionList, kFieldCampaignMissionList},
    {&NDSPRIMER_MissionStub0030, kFieldMissionStub0030},
    {&NDSPRIMER_MissionZeroCount, kFieldMissionZeroCount},
    {&NDSPRIMER_MissionStub0032, kFieldMissionStub0032},
    {&NDSPRIMER_MissionBriefing, kFieldMissionBriefing},
    {&NDSPRIMER_TrainingMedalTime, kFieldTrainingMedalTime},
    {&NDSPRIMER_MissionLeaderboardBestTime, kFieldMissionLeaderboardBestTime},
    {&NDSPRIMER_MissionGoldTime, kFieldMissionGoldTime},
    {&NDSPRIMER_MissionSilverTime, kFieldMissionSilverTime},
    {&NDSPRIMER_MissionBronzeTime, kFieldMissionBronzeTime},
    {&NDSPRIMER_MissionStub0039, kFieldMissionStub0039},
    {&NDSPRIMER_MissionGoalText, kFieldMissionGoalText},
    {&NDSPRIMER_MissionSubGoal1Text, kFieldMissionSubGoal1Text},
    {&NDSPRIMER_MissionStub008D, kFieldMissionStub008D},
    {&NDSPRIMER_TrainingMissionList, kFieldTrainingMissionList},
    {&NDSPRIMER_ChallengeMissionList, kFieldChallengeMissionList},
    {&NDSPRIMER_MissionSubGoal2Text, kFieldMissionSubGoal2Text},
    {&NDSPRIMER_MissionSubGoal3Text, kFieldMissionSubGoal3Text},
    {&NDSPRIMER_MissionStub00BC, kFieldMissionStub00BC},
    {&NDSPRIMER_MissionSilverTime2, kFieldMissionSilverTime2},
    {&NDSPRIMER_BronzeMedalPassText, kFieldBronzeMedalPassText},
    {&NDSPRIMER_TrainingMedalIcon, kFieldTrainingMedalIcon},
    {&NDSPRIMER_MissionLeaderboardRank, kFieldMissionLeaderboardRank},
    {&NDSPRIMER_CampaignCompletedIcon, kFieldCampaignCompletedIcon},
    {&NDSPRIMER_MissionBlankIcon, kFieldMissionBlankIcon},
    {&NDSPRIMER_CurrentMission, kFieldCurrentMission},
    {&NDSPRIMER_MissionHat, kFieldMissionHat},
    {&NDSPRIMER_BonusMissionList, kFieldBonusMissionList},
};

bool __RegisterInterface(cVI2_CBRegistry& reg) {
  NDS_RegisterPrimers(reg, kPrimers);
  return true;
}

}  // namespace NDSInterface_mission
