// nds_network_game: the primers of the found games of a search and the match
// search's settings. None is served yet: each answers 0, so that its item
// keeps its loaded values.
#pragma once

#include <cstdint>

#include "game/uicallbacks/NDS_MasterRegister.h"

class cNDS_Query;
class cVI2_CBRegistry;

namespace NDSInterface_network_game {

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
