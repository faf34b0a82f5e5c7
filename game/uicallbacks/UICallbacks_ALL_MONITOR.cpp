#include "game/uicallbacks/UICallbacks_ALL_MONITOR.h"

#include <cstdint>

#include "game/uicallbacks/UICB_RegisterRows.h"

namespace UICBInterface_ALL_MONITOR {

// A callback the game does not serve yet.
#define UICB_STUB(Name) \
  int Name(const XID&, cVI2_2DP*) { return cVI2_CBRegistry::VI2CB_UNIMPLEMENTED; }

UICB_STUB(UICallback_PlayerControlMonitor)
UICB_STUB(UICallback_LobbySlotMonitor)
UICB_STUB(UICallback_LobbyOptionsMonitor)
UICB_STUB(UICallback_LobbyListMonitor)
UICB_STUB(UICallback_Monitor06)
UICB_STUB(UICallback_LobbyDataMonitor)
UICB_STUB(UICallback_NewsMonitor)
UICB_STUB(UICallback_EquipmentMonitor)
UICB_STUB(UICallback_LandscapeGeneratorMonitor)
UICB_STUB(UICallback_MatchListMonitorA)
UICB_STUB(UICallback_MatchListMonitorB)
UICB_STUB(UICallback_TurnStatsMonitor)
UICB_STUB(UICallback_LobbyPlayersMonitor)
UICB_STUB(UICallback_SceneHighlightMonitor)
UICB_STUB(UICallback_RankMonitor)
UICB_STUB(UICallback_ProfileMonitor)
UICB_STUB(UICallback_NuiCacheMonitor)
UICB_STUB(UICallback_LobbySlotOrLayoutMonitor)
UICB_STUB(UICallback_ChatMonitor)
UICB_STUB(UICallback_PadConnectionMonitor)
#undef UICB_STUB

// Its data never changes.
int UICallback_NeverChanged04(const XID&, cVI2_2DP*) { return 0; }

namespace {
const UICB_RegisterRow<cVI2_CBMonitorFn> kRows[] = {
    {&UICallback_PlayerControlMonitor, 0x2AFE0022u, 0x2AFA0001u},
    {&UICallback_LobbySlotMonitor, 0x2AFE0035u, 0x2AFA0002u},
    {&UICallback_LobbyOptionsMonitor, 0x2AFE0036u, 0x2AFA0003u},
    {&UICallback_NeverChanged04, 0x2AFE003Eu, 0x2AFA0004u},
    {&UICallback_LobbyListMonitor, 0x2AFE0042u, 0x2AFA0005u},
    {&UICallback_Monitor06, 0x2AFE0047u, 0x2AFA0006u},
    {&UICallback_LobbyDataMonitor, 0x2AFE0053u, 0x2AFA0007u},
    {&UICallback_NewsMonitor, 0x2AFE007Du, 0x2AFA0008u},
    {&UICallback_EquipmentMonitor, 0x2AFE0080u, 0x2AFA0009u},
    {&UICallback_LandscapeGeneratorMonitor, 0x2AFE0094u, 0x2AFA000Au},
    {&UICallback_MatchListMonitorA, 0x2AFE00A6u, 0x2AFA000Bu},
    {&UICallback_MatchListMonitorB, 0x2AFE00A7u, 0x2AFA000Cu},
    {&UICallback_TurnStatsMonitor, 0x2AFE00A8u, 0x2AFA000Du},
    {&UICallback_LobbyPlayersMonitor, 0x2AFE00ACu, 0x2AFA000Eu},
    {&UICallback_SceneHighlightMonitor, 0x2AFE00B7u, 0x2AFA000Fu},
    {&UICallback_RankMonitor, 0x2AFE00BCu, 0x2AFA0010u},
    {&UICallback_ProfileMonitor, 0x2AFE008Au, 0x2AFA0011u},
    {&UICallback_NuiCacheMonitor, 0x2AFE00C4u, 0x2AFA0012u},
    {&UICallback_LobbySlotOrLayoutMonitor, 0x2AFE00C6u, 0x2AFA0013u},
    {&UICallback_ChatMonitor, 0x2AFE00C0u, 0x2AFA0014u},
    {&UICallback_PadConnectionMonitor, 0x2AFE00CEu, 0x2AFA0015u},
};
static_assert(sizeof(kRows) / sizeof(kRows[0]) == kCount);
}  // namespace

bool __RegisterInterface(cVI2_CBRegistry& reg) { return UICB_RegisterRows(reg, kRows); }

}  // namespace UICBInterface_ALL_MONITOR
