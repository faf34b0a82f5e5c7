#include "game/uicallbacks/nds_leaderboards.h"

#include "common/ui/cNDS_Query.h"
#include "common/ui/cVI2_CBRegistry.h"

namespace NDSInterface_leaderboards {

int NDSPRIMER_LeaderboardList(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_LeaderboardName(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_LeaderboardFilterList(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_LeaderboardFilterName(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_LeaderboardsStub0136(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_LeaderboardsStub01BB(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

const NDS_PrimerRow kPrimers[6] = {
    {&NDSPRIMER_LeaderboardList, kFieldLeaderboardList},
    {&NDSPRIMER_LeaderboardName, kFieldLeaderboardName},
    {&NDSPRIMER_LeaderboardFilterList, kFieldLeaderboardFilterList},
    {&NDSPRIMER_LeaderboardFilterName, kFieldLeaderboardFilterName},
    {&NDSPRIMER_LeaderboardsStub0136, kFieldLeaderboardsStub0136},
    {&NDSPRIMER_LeaderboardsStub01BB, kFieldLeaderboardsStub01BB},
};

bool __RegisterInterface(cVI2_CBRegistry& reg) {
  NDS_RegisterPrimers(reg, kPrimers);
  return true;
}

}  // namespace NDSInterface_leaderboards
