#include "game/uicallbacks/nds_matchmaking.h"

#include "common/ui/cNDS_Query.h"
#include "common/ui/cVI2_CBRegistry.h"

namespace NDSInterface_matchmaking {

int NDSPRIMER_MatchmakingPlayerList(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_MatchmakingPlayerName(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_MatchmakingPlayerAvatar(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_MatchmakingTime(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_MatchmakingScheme(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_MatchmakingPlayerCount(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_QuickMatchTwoPlayers(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_QuickMatchFourPlayers(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_QuickMatchSixPlayers(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_MatchmakingPlayerTeam(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

const NDS_PrimerRow kPrimers[10] = {
    {&NDSPRIMER_MatchmakingPlayerList, kFieldMatchmakingPlayerList},
    {&NDSPRIMER_MatchmakingPlayerName, kFieldMatchmakingPlayerName},
    {&NDSPRIMER_MatchmakingPlayerAvatar, kFieldMatchmakingPlayerAvatar},
    {&NDSPRIMER_MatchmakingTime, kFieldMatchmakingTime},
    {&NDSPRIMER_MatchmakingScheme, kFieldMatchmakingScheme},
    {&NDSPRIMER_MatchmakingPlayerCount, kFieldMatchmakingPlayerCount},
    {&NDSPRIMER_QuickMatchTwoPlayers, kFieldQuickMatchTwoPlayers},
    {&NDSPRIMER_QuickMatchFourPlayers, kFieldQuickMatchFourPlayers},
    {&NDSPRIMER_QuickMatchSixPlayers, kFieldQuickMatchSixPlayers},
    {&NDSPRIMER_MatchmakingPlayerTeam, kFieldMatchmakingPlayerTeam},
};

bool __RegisterInterface(cVI2_CBRegistry& reg) {
  NDS_RegisterPrimers(reg, kPrimers);
  return true;
}

}  // namespace NDSInterface_matchmaking
