// The game's monitors: a non-zero answer makes a data-bound item re-read its fields at once.
// Generated from the UI editor's callback list: a callback that the game does not
// serve yet answers VI2CB_UNIMPLEMENTED (777777) and is reported at start-up.
// The registration order and the (typed id, global id) pairs are those of
// "/system/callbacks.jsn".
#pragma once

#include "common/ui/cVI2_CBRegistry.h"

namespace UICBInterface_ALL_MONITOR {

int UICallback_PlayerControlMonitor(const XID& ndsContext, cVI2_2DP* pCaller);
int UICallback_LobbySlotMonitor(const XID& ndsContext, cVI2_2DP* pCaller);
int UICallback_LobbyOptionsMonitor(const XID& ndsContext, cVI2_2DP* pCaller);
int UICallback_NeverChanged04(const XID& ndsContext, cVI2_2DP* pCaller);
int UICallback_LobbyListMonitor(const XID& ndsContext, cVI2_2DP* pCaller);
int UICallback_Monitor06(const XID& ndsContext, cVI2_2DP* pCaller);
int UICallback_LobbyDataMonitor(const XID& ndsContext, cVI2_2DP* pCaller);
int UICallback_NewsMonitor(const XID& ndsContext, cVI2_2DP* pCaller);
int UICallback_EquipmentMonitor(const XID& ndsContext, cVI2_2DP* pCaller);
int UICallback_LandscapeGeneratorMonitor(const XID& ndsContext, cVI2_2DP* pCaller);
int UICallback_MatchListMonitorA(const XID& ndsContext, cVI2_2DP* pCaller);
int UICallback_MatchListMonitorB(const XID& ndsContext, cVI2_2DP* pCaller);
int UICallback_TurnStatsMonitor(const XID& ndsContext, cVI2_2DP* pCaller);
int UICallback_LobbyPlayersMonitor(const XID& ndsContext, cVI2_2DP* pCaller);
int UICallback_SceneHighlightMonitor(const XID& ndsContext, cVI2_2DP* pCaller);
int UICallback_RankMonitor(const XID& ndsContext, cVI2_2DP* pCaller);
int UICallback_ProfileMonitor(const XID& ndsContext, cVI2_2DP* pCaller);
int UICallback_NuiCacheMonitor(const XID& ndsContext, cVI2_2DP* pCaller);
int UICallback_LobbySlotOrLayoutMonitor(const XID& ndsContext, cVI2_2DP* pCaller);
int UICallback_ChatMonitor(const XID& ndsContext, cVI2_2DP* pCaller);
int UICallback_PadConnectionMonitor(const XID& ndsContext, cVI2_2DP* pCaller);

// How many times the pad monitor looked its ten pads' sources up by name
// (once per change of the input registry).
uint32_t PadSourceLookups();

// Registers every callback of this file in order; always true (the
// registrations' own results are reported by the registry).
bool __RegisterInterface(cVI2_CBRegistry& reg);
// How many callbacks this file registers.
inline constexpr int32_t kCount = 21;

}  // namespace UICBInterface_ALL_MONITOR
