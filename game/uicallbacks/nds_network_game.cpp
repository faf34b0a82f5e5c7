/*
 * Answers interface queries about the list of found network games and about the quick-match
 * search. List rows are context ids holding a game's position + 1, which the per-row primers turn
 * back into a position to read that game's texts from NetSetup. The header primers change a sort
 * mode kept in NUI_Cache, and the next list query orders its rows by it. The filter radios write
 * bytes of the request held by NetSetup, which the search start then copies and submits. State
 * changes only when the query is a user action, and a null query gets 0 from every primer.
 */
#include "game/uicallbacks/nds_network_game.h"

#include <algorithm>
#include <cstring>

#include "common/ui/cNDS_Query.h"
#include "common/ui/cNDS_Store.h"
#include "common/ui/cVI2_CBRegistry.h"
#include "common/ui/cVUZ_Filter.h"
#include "game/app/GuiTextLib.h"
#include "game/frontend/NUI_Cache.h"
#include "game/netplay/Platform.h"
#include "game/world/ThemeMan.h"
#include "qeb/qebplatform/QebPlatformGamer.h"
#include "qeb/qebplatform/QebPlatformGamerImpl.h"
#include "qeb/qebplatform/QebPlatformPortal.h"
#include "qeb/xbase/StandardWrappers.h"

namespace NDSInterface_network_game {

namespace {

// The instance is fetched anew on each call and may be null, so callers test it before use.
NetSetup* Net() { return NetSetup::GetInstance(); }

// The context names a found game: its position + 1 in the found-game list.
bool IsFoundGame(const cNDS_Query* pQuery, const NetSetup* pNet) {
  // The null test has to come first because the last test calls through pNet. With 3 found games,
  // indices 1 to 3 pass while 0 and 4 are refused.
  return pNet != nullptr && pQuery->m_ContextID.GetType() == GAME_NETWORK_GAME && pQuery->m_ContextID.GetIndex() >= 1 &&
         pQuery->m_ContextID.GetIndex() <= pNet->GetNumFoundGames();
}

// Call this only after IsFoundGame has accepted the query: index 1 gives position 0, but index 0
// would wrap to 4294967295.
uint32_t GameOf(const cNDS_Query* pQuery) { return pQuery->m_ContextID.GetIndex() - 1u; }

// The text is a single space, not an empty string, and the literal flag is set along with it.
void ShowBlank(cNDS_Query* pQuery) {
  pQuery->m_DisplayText = " ";
  pQuery->m_bDisplayTextLiteral = true;
}

// A header flips between the ascending and descending mode of its key;
// from any other mode it starts ascending.
int ToggleSort(cNDS_Query* pQuery, uint32_t uAscending, uint32_t uDescending) {
  if (pQuery == nullptr) return 0;
  NUI_Cache* pCache = NUI_Cache::GetInstance();
  // With the pair 1 and 4, successive presses take the mode from 0 to 1, then 4, then 1 again, and
  // a press in mode 3 gives 1. Without a cache the press is dropped but still answered with 1.
  if (NDS_IsUserAction(pQuery) && pCache != nullptr)
    pCache->m_LobbyListSortMode = pCache->m_LobbyListSortMode == uAscending ? uDescending : uAscending;
  return 1;
}

// The filter byte of a radio and the two others of its group.
int FilterRadio(cNDS_Query* pQuery, uint32_t uOwn, uint32_t uOtherA, uint32_t uOtherB) {
  if (pQuery == nullptr) return 0;
  NetSetup* pNet = Net();
  if (pNet == nullptr) return 0;
  pQuery->m_ResultID = pQuery->m_ContextID;
  uint8_t* pRequest = pNet->EditQuickMatchRequest();
  // A press writes all three bytes, which keeps one choice per group; pressing the chosen radio
  // again leaves it on. A plain query only reports the radio's own byte.
  if (NDS_IsUserAction(pQuery)) {
    pRequest[uOwn] = 1;
    pRequest[uOtherA] = 0;
    pRequest[uOtherB] = 0;
    pQuery->m_Value = 1;
  } else {
    pQuery->m_Value = pRequest[uOwn];
  }
  return 1;
}

// The set-up is only tested for presence. Value and display text are left as the caller had them.
int Echo(cNDS_Query* pQuery) {
  if (pQuery == nullptr || Net() == nullptr) return 0;
  pQuery->m_ResultID = pQuery->m_ContextID;
  return 1;
}

// One valid gamer with the ban is enough to give true. Invalid entries are skipped before their
// bans are asked for, and with no valid gamer the answer is false.
bool AnyGamerBannedFromUserContent() {
  for (const QebPlatform::Gamer& gamer : Platform::GetPortal().GetGamers())
    if (gamer.IsValid() && gamer.HasBan(QebPlatform::kBanType_NoUGC)) return true;
  return false;
}

}  // namespace

// Takes a position counted from 0. Upper-casing both names makes their order ignore case, and
// reading text 4 as a number puts 9 before 10, where a text comparison would put "10" first.
FoundGameKey FoundGameKey::Of(const NetSetup& net, uint32_t uGame) {
  FoundGameKey key;
  key.iTaken = QebAtoi(net.GetFoundGameText(uGame, 4).c_str());
  key.strScheme = net.GetFoundGameText(uGame, 2);
  key.strScheme.MakeUpper();
  key.strMap = net.GetFoundGameText(uGame, 3);
  key.strMap.MakeUpper();
  return key;
}

// Modes 1 to 3 ascend by taken count, scheme and map, and each key's descending mode is 3 higher.
// The comparisons are strict, so equal keys give false both ways, as std::stable_sort requires. An
// unlisted mode treats all games as equal and so keeps their order.
bool FoundGameSortLess(const FoundGameKey& a, const FoundGameKey& b, uint32_t uMode) {
  switch (uMode) {
    case 1: return a.iTaken < b.iTaken;
    case 2: return a.strScheme.Compare(b.strScheme.c_str()) < 0;
    case 3: return a.strMap.Compare(b.strMap.c_str()) < 0;
    case 4: return a.iTaken > b.iTaken;
    case 5: return a.strScheme.Compare(b.strScheme.c_str()) > 0;
    case 6: return a.strMap.Compare(b.strMap.c_str()) > 0;
    default: return false;
  }
}

// Returns positions, not games. Taken counts 4, 2, 4 give 1, 0, 2 in mode 1 and 0, 2, 1 in mode 4,
// since the stable sort keeps ties in found order.
std::vector<uint32_t> OrderFoundGames(const NetSetup& net, uint32_t uMode) {
  const uint32_t uCount = net.GetNumFoundGames();
  std::vector<uint32_t> order(uCount);
  for (uint32_t i = 0; i < uCount; ++i) order[i] = i;
  if (uMode == 0) return order;
  // Each game's keys are read and upper-cased once, not per comparison.
  std::vector<FoundGameKey> keys;
  keys.reserve(uCount);
  for (uint32_t i = 0; i < uCount; ++i) keys.push_back(FoundGameKey::Of(net, i));
  // Only the positions move. The keys stay in found order, because the comparison looks them up by
  // position.
  std::stable_sort(order.begin(), order.end(),
                   [&](uint32_t a, uint32_t b) { return FoundGameSortLess(keys[a], keys[b], uMode); });
  return order;
}

int NDSPRIMER_FoundGameList(cNDS_Query* pQuery) {
  if (pQuery == nullptr || pQuery->m_pStore == nullptr || !pQuery->m_pStore->CreateIDStore()) return 0;
  cVUZ_Filter* pList = pQuery->m_pStore->GetIDList();
  const NetSetup* pNet = Net();
  // Without the set-up there is nothing found.
  if (pList == nullptr || pNet == nullptr) return 0;
  const uint32_t uCount = pNet->GetNumFoundGames();
  pList->Allocate(static_cast<int32_t>(uCount) + 1);
  const NUI_Cache* pCache = NUI_Cache::GetInstance();
  // Each id carries the game's place in the found list, not its sorted row: the order 1, 0, 2 adds
  // ids 2, 1, 3. That lets the row primers find the right game whatever the sort. Without a cache
  // the found order is used.
  for (const uint32_t uGame : OrderFoundGames(*pNet, pCache != nullptr ? pCache->m_LobbyListSortMode : 0))
    if (!pList->Add(XID(GAME_NETWORK_GAME, static_cast<uint16_t>(uGame + 1)))) break;
  // Counts what the list really holds, which is fewer than the games found if an Add was refused.
  return pList->GetCount();
}

int NDSPRIMER_FoundGameSlots(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  pQuery->m_ResultID = pQuery->m_ContextID;
  const NetSetup* pNet = Net();
  if (IsFoundGame(pQuery, pNet)) {
    // The text is kept in a local so that the display text and the number come from the same
    // string.
    const XString strSlots = pNet->GetFoundGameText(GameOf(pQuery), 0);
    pQuery->m_DisplayText = strSlots.c_str();
    pQuery->m_bDisplayTextLiteral = true;
    pQuery->m_Value = QebAtoi(strSlots.c_str());
  } else {
    pQuery->m_Value = 0;
    ShowBlank(pQuery);
  }
  return 1;
}

int NDSPRIMER_FoundGameHostName(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  pQuery->m_ResultID = pQuery->m_ContextID;
  pQuery->m_Value = 0;
  const NetSetup* pNet = Net();
  if (IsFoundGame(pQuery, pNet)) {
    pQuery->m_DisplayText = pNet->GetFoundGameText(GameOf(pQuery), 1).c_str();
    pQuery->m_bDisplayTextLiteral = true;
  } else {
    ShowBlank(pQuery);
  }
  return 1;
}

int NDSPRIMER_FoundGameSchemeName(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  pQuery->m_ResultID = pQuery->m_ContextID;
  pQuery->m_Value = 0;
  // Cleared before the branches, so the banned and blank cases cannot leave an earlier scheme name
  // in the token.
  pQuery->m_TitleToken = "";
  const NetSetup* pNet = Net();
  if (IsFoundGame(pQuery, pNet)) {
    const XString strName = pNet->GetFoundGameText(GameOf(pQuery), 2);
    // A gamer kept from user-made content sees no scheme's own name.
    if (AnyGamerBannedFromUserContent()) {
      pQuery->m_DisplayText = GuiTextLib::GetText("Gui.Custom").c_str();
    } else {
      pQuery->m_DisplayText = strName.c_str();
      pQuery->m_TitleToken = strName.c_str();
    }
    pQuery->m_bDisplayTextLiteral = true;
  } else {
    ShowBlank(pQuery);
  }
  return 1;
}

int NDSPRIMER_FoundGameMapName(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  pQuery->m_ResultID = pQuery->m_ContextID;
  pQuery->m_Value = 0;
  const NetSetup* pNet = Net();
  if (IsFoundGame(pQuery, pNet)) {
    // Shows the theme's title for text 3, whereas sorting by map compares text 3 itself.
    const XString strTitle = ThemeMan::GetThemeTitle(pNet->GetFoundGameText(GameOf(pQuery), 3).c_str());
    pQuery->m_TitleToken = strTitle.c_str();
    pQuery->m_DisplayText = strTitle.c_str();
    pQuery->m_bDisplayTextLiteral = true;
  } else {
    ShowBlank(pQuery);
  }
  return 1;
}

// Accepts the query without writing to it.
int NDSPRIMER_FoundGameEmpty(cNDS_Query* pQuery) { return pQuery != nullptr ? 1 : 0; }

int NDSPRIMER_FoundGameJoin(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  pQuery->m_ResultID = pQuery->m_ContextID;
  pQuery->m_Value = 0;
  if (!NDS_IsUserAction(pQuery)) return 1;
  NetSetup* pNet = Net();
  if (pNet == nullptr) return 0;
  // A stale row, a busy set-up or a running session makes the press do nothing, yet it still
  // counts as handled. Only a missing set-up answers 0.
  if (!IsFoundGame(pQuery, pNet) || pNet->IsBusy() || NetSetup::IsSessionActive()) return 1;
  pNet->JoinFoundGame(static_cast<int32_t>(GameOf(pQuery)));
  // Once a join has been requested, the next list starts again in found order.
  if (NUI_Cache* pCache = NUI_Cache::GetInstance()) pCache->m_LobbyListSortMode = 0;
  return 1;
}

int NDSPRIMER_FoundGameSortBySlots(cNDS_Query* pQuery) { return ToggleSort(pQuery, 1, 4); }
int NDSPRIMER_FoundGameSortByMap(cNDS_Query* pQuery) { return ToggleSort(pQuery, 3, 6); }
int NDSPRIMER_FoundGameSortByScheme(cNDS_Query* pQuery) { return ToggleSort(pQuery, 2, 5); }

int NDSPRIMER_FoundGameSortClear(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  NUI_Cache* pCache = NUI_Cache::GetInstance();
  if (NDS_IsUserAction(pQuery) && pCache != nullptr) pCache->m_LobbyListSortMode = 0;
  return 1;
}

// The radio's own byte goes first; the other two may come in either order, as both are cleared.
int NDSPRIMER_MatchFilterBeginner(cNDS_Query* pQuery) {
  return FilterRadio(pQuery, kRequestSchemeBeginner, kRequestSchemeIntermediate, kRequestSchemePro);
}
int NDSPRIMER_MatchFilterIntermediate(cNDS_Query* pQuery) {
  return FilterRadio(pQuery, kRequestSchemeIntermediate, kRequestSchemeBeginner, kRequestSchemePro);
}
int NDSPRIMER_MatchFilterPro(cNDS_Query* pQuery) {
  return FilterRadio(pQuery, kRequestSchemePro, kRequestSchemeBeginner, kRequestSchemeIntermediate);
}

int NDSPRIMER_MatchSearchEcho01F3(cNDS_Query* pQuery) { return Echo(pQuery); }
int NDSPRIMER_MatchSearchEcho01F4(cNDS_Query* pQuery) { return Echo(pQuery); }
int NDSPRIMER_MatchSearchEcho01F5(cNDS_Query* pQuery) { return Echo(pQuery); }
int NDSPRIMER_MatchSearchEcho01F6(cNDS_Query* pQuery) { return Echo(pQuery); }

int NDSPRIMER_MatchSearchStart(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  NetSetup* pNet = Net();
  if (pNet == nullptr) return 0;
  pQuery->m_ResultID = pQuery->m_ContextID;
  if (NDS_IsUserAction(pQuery)) {
    // The request is copied to a local buffer, so SetQuickMatchAttributes does not receive a
    // pointer into the set-up's own bytes. The array must keep the full request size, because
    // sizeof decides how much is copied.
    uint8_t request[NetSetup::kQuickMatchRequestSize];
    std::memcpy(request, pNet->GetQuickMatchRequest(), sizeof(request));
    pNet->SetQuickMatchAttributes(request);
    pNet->SetNetGameType(2);
  }
  return 1;
}

// The player counts form a second group with its own bytes, so choosing one leaves the scheme
// filter alone.
int NDSPRIMER_MatchFilterPlayers2(cNDS_Query* pQuery) {
  return FilterRadio(pQuery, kRequestPlayers2, kRequestPlayers4, kRequestPlayers6);
}
int NDSPRIMER_MatchSearchEcho01FE(cNDS_Query* pQuery) { return Echo(pQuery); }
int NDSPRIMER_MatchFilterPlayers4(cNDS_Query* pQuery) {
  return FilterRadio(pQuery, kRequestPlayers4, kRequestPlayers2, kRequestPlayers6);
}
int NDSPRIMER_MatchSearchEcho0200(cNDS_Query* pQuery) { return Echo(pQuery); }
int NDSPRIMER_MatchFilterPlayers6(cNDS_Query* pQuery) {
  return FilterRadio(pQuery, kRequestPlayers6, kRequestPlayers2, kRequestPlayers4);
}

// Answers 0 even for a valid query and leaves it untouched, unlike the echoes, which answer 1 when
// the set-up exists.
int NDSPRIMER_NetworkGameStub020C(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_NetworkGameStub020D(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

// A row ties a function to its field number, and nothing checks that the two belong together, so a
// swapped constant would compile and answer the wrong field.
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
