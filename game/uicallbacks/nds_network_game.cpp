#include "game/uicallbacks/nds_network_game.h"

#include "common/ui/cNDS_Query.h"
#include "common/ui/cVI2_CBRegistry.h"

namespace NDSInterface_network_game {

int NDSPRIMER_FoundGameList(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_FoundGameSlots(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_FoundGameHostName(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_FoundGameSchemeName(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_FoundGameMapName(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_FoundGameEmpty(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_FoundGameJoin(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_FoundGameSortBySlots(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_FoundGameSortByMap(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_FoundGameSortByScheme(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_FoundGameSortClear(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_MatchFilterBeginner(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_MatchFilterIntermediate(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_MatchFilterPro(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_MatchSearchEcho01F3(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_MatchSearchEcho01F4(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_MatchSearchEcho01F5(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_MatchSearchEcho01F6(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_MatchSearchStart(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_MatchFilterPlayers2(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_MatchSearchEcho01FE(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_MatchFilterPlayers4(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_MatchSearchEcho0200(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_MatchFilterPlayers6(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_NetworkGameStub020C(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_NetworkGameStub020D(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

const NDS_PrimerRow kPrimers[26] = {
    {&NDSPRIMER_FoundGameList, kFieldFoundGameList},
    {&NDSPRIMER_FoundGameSlots, kFieldFoundGameSlots},
    {&NDSPRIMER_FoundGameHostName, kFieldFoundGameHostName},
    {&NDSPRIMER_FoundGameSchemeName, kFieldFoundGameSchemeName},
    {&NDSPRIMER_FoundGameMapName, kFieldFoundGameMapName},
    {&NDSPRIMER_FoundGameEmpty, kFieldFoundGameEmpty},
    {&NDSPRIMER_FoundGameJoin, kFieldFoundGameJoin},
    {&NDSPRIMER_FoundGameSortBySlots, kFieldFoundGameSortBySlots},
    {&NDSPRIMER_FoundGameSortByMap, kFieldFoundGameSortByMap},
    {&NDSPRIMER_FoundGameSortByScheme, kFieldFoundGameSortByScheme},
    {&NDSPRIMER_FoundGameSortClear, kFieldFoundGameSortClear},
    {&NDSPRIMER_MatchFilterBeginner, kFieldMatchFilterBeginner},
    {&NDSPRIMER_MatchFilterIntermediate, kFieldMatchFilterIntermediate},
    {&NDSPRIMER_MatchFilterPro, kFieldMatchFilterPro},
    {&NDSPRIMER_MatchSearchEcho01F3, kFieldMatchSearchEcho01F3},
    {&NDSPRIMER_MatchSearchEcho01F4, kFieldMatchSearchEcho01F4},
    {&NDSPRIMER_MatchSearchEcho01F5, kFieldMatchSearchEcho01F5},
    {&NDSPRIMER_MatchSearchEcho01F6, kFieldMatchSearchEcho01F6},
    {&NDSPRIMER_MatchSearchStart, kFieldMatchSearchStart},
    {&NDSPRIMER_MatchFilterPlayers2, kFieldMatchFilterPlayers2},
    {&NDSPRIMER_MatchSearchEcho01FE, kFieldMatchSearchEcho01FE},
    {&NDSPRIMER_MatchFilterPlayers4, kFieldMatchFilterPlayers4},
    {&NDSPRIMER_MatchSearchEcho0200, kFieldMatchSearchEcho0200},
    {&NDSPRIMER_MatchFilterPlayers6, kFieldMatchFilterPlayers6},
    {&NDSPRIMER_NetworkGameStub020C, kFieldNetworkGameStub020C},
    {&NDSPRIMER_NetworkGameStub020D, kFieldNetworkGameStub020D},
};

bool __RegisterInterface(cVI2_CBRegistry& reg) {
  NDS_RegisterPrimers(reg, kPrimers);
  return true;
}

}  // namespace NDSInterface_network_game
