/*
 * Answers the UI's polls on whether a data-bound item should re-read its fields. Most monitors ask
 * one game singleton and answer 0 while that singleton does not exist, so they can be polled
 * before the game's systems are up. Some only report a state and repeat the same answer while it
 * lasts. Others use up the change they report, so the order of their tests decides what is left
 * for the next poll. The pad monitor also keeps its own table of input sources between calls. The
 * table at the end ties each function to its ids for registration.
 */
#include "game/uicallbacks/UICallbacks_ALL_MONITOR.h"

#include <cstdint>
#include <cstdio>

#include "common/eventsystem/ES_EntityManager.h"
#include "common/ui/cVI2_2DScene.h"
#include "game/frontend/NUI_Cache.h"
#include "game/input/InputSource.h"
#include "game/input/InputSystem.h"
#include "game/input/UserMan.h"
#include "game/match/BaseTurnStats.h"
#include "game/netplay/NetChat.h"
#include "game/netplay/NetRank.h"
#include "game/netplay/NetSetup.h"
#include "game/netplay/NewsMan.h"
#include "game/saves/ProfileMan.h"
#include "game/teams/TeamLogic.h"
#include "game/uicallbacks/NDS_PanelEquip.h"
#include "game/uicallbacks/UICB_RegisterRows.h"
#include "game/uicallbacks/UICB_SceneSupport.h"
#include "game/world/RandomLandscapeGenerator.h"

namespace UICBInterface_ALL_MONITOR {

// Its data never changes.
int UICallback_NeverChanged04(const XID&, cVI2_2DP*) { return 0; }

// Refreshes on every call: the item's data has no change flag to watch.
int UICallback_Monitor06(const XID&, cVI2_2DP*) { return cVI2_CBRegistry::VI2CB_UNIMPLEMENTED; }

// Reports a state, not a change: it answers 1 on every poll while the player is in control and the
// control value is 0, and nothing is acknowledged.
int UICallback_PlayerControlMonitor(const XID&, cVI2_2DP*) {
  const BaseTurnStats* pStats = BaseTurnStats::GetInstance();
  return pStats && pStats->IsPlayerInControl() && pStats->GetControlValue() == 0 ? 1 : 0;
}

// A valid context asks about one lobby slot; an invalid one asks about the ready state instead.
int UICallback_LobbySlotMonitor(const XID& ndsContext, cVI2_2DP*) {
  NetSetup* pNetSetup = NetSetup::GetInstance();
  if (!pNetSetup) return 0;
  if (ndsContext.IsValid()) {
    // Context indices start at 1, so an index equal to kMaxSlots is still allowed and becomes the
    // last slot. Index 3, for example, asks about slot 2.
    if (ndsContext.GetIndex() > NetSetup::kMaxSlots) return 0;
    return pNetSetup->AckSlotChanged(ndsContext.GetIndex() - 1u) ? 1 : 0;
  }
  return pNetSetup->AckReadyChanged() ? 1 : 0;
}

int UICallback_LobbyOptionsMonitor(const XID&, cVI2_2DP*) {
  NetSetup* pNetSetup = NetSetup::GetInstance();
  return pNetSetup && pNetSetup->HaveLobbyOptionsChanged(false) ? 1 : 0;
}

int UICallback_LobbyListMonitor(const XID&, cVI2_2DP*) {
  NetSetup* pNetSetup = NetSetup::GetInstance();
  return pNetSetup && pNetSetup->TakeLobbyListChanged() ? 1 : 0;
}

int UICallback_LobbyDataMonitor(const XID&, cVI2_2DP*) {
  NetSetup* pNetSetup = NetSetup::GetInstance();
  return pNetSetup && pNetSetup->TakeLobbyDataChanged() ? 1 : 0;
}

int UICallback_NewsMonitor(const XID&, cVI2_2DP*) {
  NewsMan* pNews = NewsMan::GetInstance();
  return pNews && pNews->AckNewsChanged() ? 1 : 0;
}

// Tests three sources in turn and stops at the first that has changed. The item's own "new" mark
// is therefore left alone while a turn-stats change is being reported, and is picked up by a later
// poll.
int UICallback_EquipmentMonitor(const XID& ndsContext, cVI2_2DP*) {
  TeamLogic* pTeams = TeamLogic::GetInstance();
  if (!pTeams || ndsContext.GetType() != ES_Types::GAME_EQUIP || ndsContext.GetIndex() == 0) return 0;
  BaseTurnStats* pStats = BaseTurnStats::GetInstance();
  if (pStats && pStats->AckChange1()) return 1;
  if (pStats && pStats->AckChange2()) return 1;
  uint32_t uTeam = 0;
  if (!NDS_PanelEquip::PanelTeam(uTeam)) return 0;
  // The context counts equipment from 1, TeamLogic from 0: context index 5 asks about equipment 4.
  const int32_t iEquip = ndsContext.GetIndex() - 1;
  if (!pTeams->IsEquipNew(uTeam, iEquip)) return 0;
  // Clearing the mark makes this a single report; otherwise every later poll would refresh the
  // item again.
  pTeams->ClearEquipNew(uTeam, iEquip);
  return 1;
}

// Keeps answering 1 while the pending generation is 0 or 1, and stops once it reaches 2.
int UICallback_LandscapeGeneratorMonitor(const XID&, cVI2_2DP*) {
  const RandomLandscapeGenerator* pGenerator = RandomLandscapeGenerator::GetInstance();
  return pGenerator && pGenerator->GetPendingGeneration() < 2 ? 1 : 0;
}

int UICallback_MatchListMonitorA(const XID&, cVI2_2DP*) {
  NetSetup* pNetSetup = NetSetup::GetInstance();
  return pNetSetup && pNetSetup->AckMatchListChanged() ? 1 : 0;
}

// Asks for the same NetSetup acknowledgement as monitor A; the two have no separate change state
// here.
int UICallback_MatchListMonitorB(const XID& ndsContext, cVI2_2DP* pCaller) {
  return UICallback_MatchListMonitorA(ndsContext, pCaller);
}

int UICallback_TurnStatsMonitor(const XID&, cVI2_2DP*) {
  BaseTurnStats* pStats = BaseTurnStats::GetInstance();
  return pStats && pStats->AckChange1() ? 1 : 0;
}

int UICallback_LobbyPlayersMonitor(const XID&, cVI2_2DP*) {
  NetSetup* pNetSetup = NetSetup::GetInstance();
  return pNetSetup && pNetSetup->AckLobbyPlayersChanged() ? 1 : 0;
}

int UICallback_SceneHighlightMonitor(const XID&, cVI2_2DP* pCaller) {
  const cVI2_2DScene* pScene = UICB_SceneSupport::SceneOf(pCaller);
  return pScene && pScene->HasHighlightChanged() ? 1 : 0;
}

int UICallback_RankMonitor(const XID&, cVI2_2DP*) {
  NetRank* pRank = NetRank::GetInstance();
  // IsReady is tested first, so no rank change is acknowledged before the ranks are ready to be
  // shown.
  return pRank && pRank->IsReady() && pRank->AckRankChanged() ? 1 : 0;
}

int UICallback_ProfileMonitor(const XID&, cVI2_2DP*) {
  ProfileMan* pProfiles = ProfileMan::GetInstance();
  PlayerProfile* pProfile = pProfiles ? pProfiles->GetCurrentProfile() : nullptr;
  return pProfile && pProfile->TakeChanged() ? 1 : 0;
}

int UICallback_NuiCacheMonitor(const XID&, cVI2_2DP*) {
  NUI_Cache* pCache = NUI_Cache::GetInstance();
  // Only the exact value 1 counts as a request; it is set back to 0 so that one request gives one
  // refresh.
  if (!pCache || pCache->m_bRefresh != 1) return 0;
  pCache->m_bRefresh = 0;
  return 1;
}

int UICallback_LobbySlotOrLayoutMonitor(const XID& ndsContext, cVI2_2DP* pCaller) {
  // Returning here skips the slot test, so a slot change is not acknowledged by this call and
  // stays for a later one.
  if (UserMan::IsControlSchemeChanged()) return 1;
  return UICallback_LobbySlotMonitor(ndsContext, pCaller);
}

int UICallback_ChatMonitor(const XID&, cVI2_2DP*) {
  NetChat* pChat = NetChat::GetInstance();
  if (!pChat || !pChat->IsNewMessage()) return 0;
  pChat->AcknowledgeNewMessage();
  return 1;
}

namespace {
// The pads' sources, looked up by name once per change of the input
// registry rather than on every refresh.
struct PadSources {
  // Start value that differs from the registry's revision, so that the first refresh does the
  // lookups.
  static constexpr uint32_t kNoRevision = 0xFFFFFFFFu;
  uint32_t uRevision = kNoRevision;
  // Borrowed pointers, kept until the revision changes. They stay valid only if the registry also
  // changes its revision when a source goes away.
  InputSource* apSource[NUI_Cache::kNumPadStates] = {};
  uint32_t uLookups = 0;
};
PadSources s_PadSources;

void RefreshPadSources() {
  const uint32_t uRevision = InputSystem::GetSourceRevision();
  if (s_PadSources.uRevision == uRevision) return;
  for (uint32_t uPad = 0; uPad < NUI_Cache::kNumPadStates; ++uPad) {
    char szName[16];
    std::snprintf(szName, sizeof(szName), "GamePad%u", uPad);
    s_PadSources.apSource[uPad] = InputSystem::FindSource(szName);
  }
  // Stores the revision read before the lookups. Had the registry changed during the loop, the
  // next call would see a difference and look the names up again.
  s_PadSources.uRevision = uRevision;
  ++s_PadSources.uLookups;
}
}  // namespace

// Compares each pad's source with the state kept in NUI_Cache and stops at the first difference.
// If pads 2 and 5 both connect, one poll reports pad 2, the next reports pad 5 and the third
// answers 0.
int UICallback_PadConnectionMonitor(const XID&, cVI2_2DP*) {
  NUI_Cache* pCache = NUI_Cache::GetInstance();
  if (!pCache) return 0;
  RefreshPadSources();
  for (uint32_t uPad = 0; uPad < NUI_Cache::kNumPadStates; ++uPad) {
    const InputSource* pSource = s_PadSources.apSource[uPad];
    // A pad without a source keeps its last cached state and reports no change.
    if (!pSource) continue;
    const bool bConnected = pSource->GetState() == InputSource::kState_Connected;
    const bool bChanged = bConnected != pCache->m_bPadConnected[uPad];
    // The new state is written before the return; otherwise the same change would be reported on
    // every poll.
    pCache->m_bPadConnected[uPad] = bConnected;
    if (bChanged) return 1;
  }
  return 0;
}

uint32_t PadSourceLookups() { return s_PadSources.uLookups; }

namespace {
// The third value counts up from 0x2AFA0001 without gaps, while the second does not follow the row
// order: 0x2AFE008A comes after 0x2AFE00BC. Keep the rows in the order of the third value.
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
// A row added or removed without changing kCount in the header stops the build.
static_assert(sizeof(kRows) / sizeof(kRows[0]) == kCount);
}  // namespace

bool __RegisterInterface(cVI2_CBRegistry& reg) { return UICB_RegisterRows(reg, kRows); }

}  // namespace UICBInterface_ALL_MONITOR
