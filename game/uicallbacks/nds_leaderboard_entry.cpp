#include "game/uicallbacks/nds_leaderboard_entry.h"

#include "common/ui/cNDS_Query.h"
#include "common/ui/cVI2_CBRegistry.h"

namespace NDSInterface_leaderboard_entry {

int NDSPRIMER_LeaderboardEntryName(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_LeaderboardEntryRank(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_LeaderboardEntryTime(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_LeaderboardEntryScore(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_LeaderboardEntryList(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

const NDS_PrimerRow kPrimers[5] = {
    {&NDSPRIMER_LeaderboardEntryName, kFieldLeaderboardEntryName},
    {&NDSPRIMER_LeaderboardEntryRank, kFieldLeaderboardEntryRank},
    {&NDSPRIMER_LeaderboardEntryTime, kFieldLeaderboardEntryTime},
    {&NDSPRIMER_LeaderboardEntryScore, kFieldLeaderboardEntryScore},
    {&NDSPRIMER_LeaderboardEntryList, kFieldLeaderboardEntryList},
};

bool __RegisterInterface(cVI2_CBRegistry& reg) {
  NDS_RegisterPrimers(reg, kPrimers);
  return true;
}

}  // namespace NDSInterface_leaderboard_entry
