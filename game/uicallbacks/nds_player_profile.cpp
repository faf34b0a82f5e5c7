#include "game/uicallbacks/nds_player_profile.h"

#include "common/ui/cNDS_Query.h"
#include "common/ui/cVI2_CBRegistry.h"

namespace NDSInterface_player_profile {

int NDSPRIMER_ProfileLevel(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_ProfileLevelProgress(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_ProfileTrainingCompletion(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_ProfileCampaignCompletion(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_ProfileChallengeCompletion(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_ProfileHighestRank(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_ProfileStub014D(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_ProfileRankedGames(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_ProfileRankedWinRate(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_ProfileRankedKillRatio(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_ProfileUnrankedGames(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_ProfileUnrankedWinRate(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_ProfileUnrankedKillRatio(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_ProfileTopCraftedWeaponList(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_ProfileWeaponIcon(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_ProfileAvatar(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_ProfileVehicle1Uses(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_ProfileVehicle1Time(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_ProfileExperience(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_ProfileStub01EA(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

const NDS_PrimerRow kPrimers[20] = {
    {&NDSPRIMER_ProfileLevel, kFieldProfileLevel},
    {&NDSPRIMER_ProfileLevelProgress, kFieldProfileLevelProgress},
    {&NDSPRIMER_ProfileTrainingCompletion, kFieldProfileTrainingCompletion},
    {&NDSPRIMER_ProfileCampaignCompletion, kFieldProfileCampaignCompletion},
    {&NDSPRIMER_ProfileChallengeCompletion, kFieldProfileChallengeCompletion},
    {&NDSPRIMER_ProfileHighestRank, kFieldProfileHighestRank},
    {&NDSPRIMER_ProfileStub014D, kFieldProfileStub014D},
    {&NDSPRIMER_ProfileRankedGames, kFieldProfileRankedGames},
    {&NDSPRIMER_ProfileRankedWinRate, kFieldProfileRankedWinRate},
    {&NDSPRIMER_ProfileRankedKillRatio, kFieldProfileRankedKillRatio},
    {&NDSPRIMER_ProfileUnrankedGames, kFieldProfileUnrankedGames},
    {&NDSPRIMER_ProfileUnrankedWinRate, kFieldProfileUnrankedWinRate},
    {&NDSPRIMER_ProfileUnrankedKillRatio, kFieldProfileUnrankedKillRatio},
    {&NDSPRIMER_ProfileTopCraftedWeaponList, kFieldProfileTopCraftedWeaponList},
    {&NDSPRIMER_ProfileWeaponIcon, kFieldProfileWeaponIcon},
    {&NDSPRIMER_ProfileAvatar, kFieldProfileAvatar},
    {&NDSPRIMER_ProfileVehicle1Uses, kFieldProfileVehicle1Uses},
    {&NDSPRIMER_ProfileVehicle1Time, kFieldProfileVehicle1Time},
    {&NDSPRIMER_ProfileExperience, kFieldProfileExperience},
    {&NDSPRIMER_ProfileStub01EA, kFieldProfileStub01EA},
};

bool __RegisterInterface(cVI2_CBRegistry& reg) {
  NDS_RegisterPrimers(reg, kPrimers);
  return true;
}

}  // namespace NDSInterface_player_profile
