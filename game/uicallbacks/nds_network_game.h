// nds_network_game: the primers of the found games of a search (their list
// in the sort mode of the UI cache, their columns, the sort headers and the
// join) and of the match search's settings (the player-count and skill
// radios of the quick-match request, and the search's start).
#pragma once

#include <cstdint>
#include <vector>

#include "game/netplay/NetSetup.h"
#include "game/uicallbacks/NDS_MasterRegister.h"
#include "qeb/xbase/XString.h"

class cNDS_Query;
class cVI2_CBRegistry;

namespace NDSInterface_network_game {

// The id type of a found game; its index is the game's position + 1.
inline constexpr uint16_t GAME_NETWORK_GAME = 13025;

// The bytes of the quick-match request that the radios edit.
inline constexpr uint32_t kRequestPlayers2 = 0, kRequestPlayers4 = 1, kRequestPlayers6 = 2;
inline constexpr uint32_t kRequestSchemeBeginner = 4, kRequestSchemeIntermediate = 8, kRequestSchemePro = 9;

// The sort keys of one found game: its taken slots, and its scheme and map
// names upper-cased.
struct FoundGameKey {
  int32_t iTaken = 0;
  XString strScheme;
  XString strMap;
  static FoundGameKey Of(const NetSetup& net, uint32_t uGame);
};
// Modes 1 to 3 ascending by taken slots, scheme, map; 4 to 6 descending by
// the same; any other mode orders nothing (false for every pair).
bool FoundGameSortLess(const FoundGameKey& a, const FoundGameKey& b, uint32_t uMode);
// The found games' positions in the mode's order; equal keys keep their
// found order.
std::vector<uint32_t> OrderFoundGames(const NetSetup& net, uint32_t uMode);

inline constexpr uint16_t kFieldFoundGameList = 0xE0;
int NDSPRIMER_FoundGameList(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldFoundGameSlots = 0xE1;
int NDSPRIMER_FoundGameSlots(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldFoundGameHostName = 0xE2;
int NDSPRIMER_FoundGameHostName(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldFoundGameSchemeName = 0xE3;
int NDSPRIMER_FoundGameSchemeName(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldFoundGameMapName = 0xE4;
int NDSPRIMER_FoundGameMapName(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldFoundGameEmpty = 0xE5;
int NDSPRIMER_FoundGameEmpty(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldFoundGameJoin = 0xE6;
int NDSPRIMER_FoundGameJoin(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldFoundGameSortBySlots = 0x187;
int NDSPRIMER_FoundGameSortBySlots(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldFoundGameSortByMap = 0x188;
int NDSPRIMER_FoundGameSortByMap(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldFoundGameSortByScheme = 0x189;
int NDSPRIMER_FoundGameSortByScheme(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldFoundGameSortClear = 0x18A;
int NDSPRIMER_FoundGameSortClear(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldMatchFilterBeginner = 0x1F0;
int NDSPRIMER_MatchFilterBeginner(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldMatchFilterIntermediate = 0x1F1;
int NDSPRIMER_MatchFilterIntermediate(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldMatchFilterPro = 0x1F2;
int NDSPRIMER_MatchFilterPro(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldMatchSearchEcho01F3 = 0x1F3;
int NDSPRIMER_MatchSearchEcho01F3(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldMatchSearchEcho01F4 = 0x1F4;
int NDSPRIMER_MatchSearchEcho01F4(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldMatchSearchEcho01F5 = 0x1F5;
int NDSPRIMER_MatchSearchEcho01F5(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldMatchSearchEcho01F6 = 0x1F6;
int NDSPRIMER_MatchSearchEcho01F6(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldMatchSearchStart = 0x1F7;
int NDSPRIMER_MatchSearchStart(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldMatchFilterPlayers2 = 0x1FD;
int NDSPRIMER_MatchFilterPlayers2(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldMatchSearchEcho01FE = 0x1FE;
int NDSPRIMER_MatchSearchEcho01FE(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldMatchFilterPlayers4 = 0x1FF;
int NDSPRIMER_MatchFilterPlayers4(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldMatchSearchEcho0200 = 0x200;
int NDSPRIMER_MatchSearchEcho0200(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldMatchFilterPlayers6 = 0x201;
int NDSPRIMER_MatchFilterPlayers6(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldNetworkGameStub020C = 0x20C;
int NDSPRIMER_NetworkGameStub020C(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldNetworkGameStub020D = 0x20D;
int NDSPRIMER_NetworkGameStub020D(cNDS_Query* pQuery);

// The file's primers with their field indices, in registration order.
extern const NDS_PrimerRow kPrimers[26];
// Registers them in that order; always true.
bool __RegisterInterface(cVI2_CBRegistry& reg);

}  // namespace NDSInterface_network_game
