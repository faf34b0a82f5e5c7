// Target: refilling the local lobby's six rows with all their fields (per
// row the player list entry, team name, team size, colour and AI level with
// their lists and the saved teams; then the five quick options with their
// lists, the scheme name and the round number), <= 100 us.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "common/ui/cNDS_Query.h"
#include "common/ui/cNDS_Store.h"
#include "common/ui/cRM_System.h"
#include "common/ui/cVI2_2DP.h"
#include "common/ui/cVI2_2DScene.h"
#include "common/ui/cVI2_2DSystem.h"
#include "game/app/GameOptions.h"
#include "game/frontend/NUI_Cache.h"
#include "game/input/UserMan.h"
#include "game/input/UserTeamMan.h"
#include "game/netplay/NetSetup.h"
#include "game/uicallbacks/nds_offline_lobby.h"
#include "qeb/qebscript/Datum.h"

namespace {

namespace lobby = NDSInterface_offline_lobby;

// Each call builds a new query on the stack, so nothing one primer writes into its query reaches
// the next. The single-value primers are asked with a null store and the list primers with the
// shared one; what comes back is the primer's own return value, not the texts it set.
int Ask(int (*pfn)(cNDS_Query*), XID context, cVI2_2DP* pItem, cNDS_Store* pStore) {
  cNDS_Query query;
  query.m_ContextID = context;
  query.m_pItem = pItem;
  query.m_pStore = pStore;
  return pfn(&query);
}

// The whole lobby is built once, outside the timing: resources, saved teams, option lists, six
// players and the item tree. The loop then asks the primers directly, without the toolkit's own
// refresh of the items.
void BM_LocalLobbyRefillSixRows(benchmark::State& state) {
  QebScript::Datum::InitSystem();
  GameOptions::Create();
  NUI_Cache::Create();
  cVI2_2DSystem::GetInstance();
  cRM_System* pResources = cRM_System::GetInstance();
  // The resource system is a shared instance, so what an earlier benchmark left in it is dropped
  // before it is initialised again.
  pResources->DestroyAllResources();
  pResources->Reset();
  pResources->Initialise(nullptr, 2, false);
  for (uint16_t u : {141, 307, 308, 309, 310, 311, 312}) pResources->CreateResource(cRM_System::kTypeTexture, u);
  // Cleared first for the same reason, so that the saved-team list holds the eight teams added
  // here and no others from before.
  UserTeamMan::GetInstance()->Clear();
  for (const char* pszName : {"A", "B", "C", "D", "E", "F", "G", "H"}) {
    UserTeam team(0);
    team.SetTeamName(pszName);
    UserTeamMan::GetInstance()->AddTeam(team);
  }
  NetSetup* pNet = NetSetup::Create();
  // List 1 is made current, and each SetOption call below writes to list 1, so the primers find
  // the options in the list that is in use.
  pNet->SetCurrentOptionList(1);
  // Gives n entries with the same text and the values 0 to n - 1, so entries(6) holds the values 0
  // to 5 and the 2 passed with it below lies within them.
  const auto entries = [](uint32_t n) {
    std::vector<NetSetup::OptionEntry> out;
    for (uint32_t i = 0; i < n; ++i) out.push_back({XString("entry"), i});
    return out;
  };
  for (uint32_t uId : {10u, 11u, 12u, 16u, 18u}) pNet->SetOption(1, uId, entries(6), 2);
  pNet->SetOption(1, NetSetup::kOption_Scheme, {{"Default", 0}}, 0);
  pNet->SetOption(1, 47, {{"false", 0}, {"true", 1}}, 0);
  // One computer player for each of the six rows built below.
  for (uint32_t i = 0; i < 6; ++i) pNet->AddLocalCpuPlayer();
  // Six rows: the row item (the player), a middle item, the field's item
  // and one below it (the AI level's three levels).
  auto pScene = std::make_unique<cVI2_2DScene>();
  pScene->Initialise(0);
  // What the loop needs of each row: the id its primers get as context, and the two items they are
  // asked from.
  struct Row {
    XID player;
    cVI2_2DP* pField;
    cVI2_2DP* pDeep;
  } rows[6];
  uint16_t uNext = 2;
  for (uint16_t i = 0; i < 6; ++i) {
    // A null parent becomes parent id 0. Each call takes the next index, so six rows of four items
    // use 2 to 25.
    const auto make = [&](cVI2_2DP* pParent) {
      return pScene->CreateItem(VI2UI_TYPE_POLY, XID(VI2UI_TYPE_POLY, uNext++).ToU32(),
                                pParent ? pParent->GetID().ToU32() : 0u);
    };
    cVI2_2DP* pOuter = make(nullptr);
    // Contexts count from 1, not from the array's 0: rows[0] names player 1 and rows[5] player 6.
    rows[i].player = XID(lobby::kContextOfflineLobbyUser, static_cast<uint16_t>(i + 1));
    // The per-row list primers are asked with an empty context, so the player's id is put on the
    // row item, two levels above the field's item, where it can be reached through the parents.
    pOuter->SetUserData(rows[i].player);
    rows[i].pField = make(make(pOuter));
    rows[i].pDeep = make(rows[i].pField);
  }
  cNDS_Store store;
  int64_t iAnswers = 0;
  // One iteration makes 61 asks: the player list, eight for each of the six rows (48), seven
  // single values and five option lists.
  for (auto _ : state) {
    // The same store goes to every list ask of every iteration, so the cost of making a store
    // stays outside the timing.
    iAnswers += Ask(&lobby::NDSPRIMER_OfflineLobbyUserList, XID(), nullptr, &store);
    for (const Row& row : rows) {
      iAnswers += Ask(&lobby::NDSPRIMER_OfflinePlayerTeamName, row.player, row.pField, nullptr);
      iAnswers += Ask(&lobby::NDSPRIMER_OfflinePlayerTeamSize, row.player, row.pField, nullptr);
      iAnswers += Ask(&lobby::NDSPRIMER_OfflinePlayerColour, row.player, row.pField, nullptr);
      iAnswers += Ask(&lobby::NDSPRIMER_OfflinePlayerAILevel, row.player, row.pDeep, nullptr);
      iAnswers += Ask(&lobby::NDSPRIMER_OfflinePlayerTeamSizeList, XID(), row.pField, &store);
      iAnswers += Ask(&lobby::NDSPRIMER_OfflinePlayerColourList, XID(), row.pField, &store);
      iAnswers += Ask(&lobby::NDSPRIMER_OfflineAILevelList, XID(), row.pField, &store);
      iAnswers += Ask(&lobby::NDSPRIMER_OfflineSavedTeamList, XID(), row.pField, &store);
    }
    // The address of each primer has the same type, which lets one loop ask them in turn; these
    // seven have no row, hence no context and no item.
    for (auto pfn : {&lobby::NDSPRIMER_OfflineTurnTime, &lobby::NDSPRIMER_OfflineRoundTime,
                     &lobby::NDSPRIMER_OfflineNumRounds, &lobby::NDSPRIMER_OfflineZarnHealth,
                     &lobby::NDSPRIMER_OfflineTeleportIn, &lobby::NDSPRIMER_OfflineSchemeName,
                     &lobby::NDSPRIMER_OfflineRoundNumberText})
      iAnswers += Ask(pfn, XID(), nullptr, nullptr);
    for (auto pfn : {&lobby::NDSPRIMER_OfflineTurnTimeList, &lobby::NDSPRIMER_OfflineRoundTimeList,
                     &lobby::NDSPRIMER_OfflineNumRoundsList, &lobby::NDSPRIMER_OfflineZarnHealthList,
                     &lobby::NDSPRIMER_OfflineTeleportInList})
      iAnswers += Ask(pfn, XID(), nullptr, &store);
  }
  // The sum uses every return value, so the compiler cannot drop the asks as having no effect.
  benchmark::DoNotOptimize(iAnswers);
  // The scene goes before the 2D system it belongs to, and the shared managers are emptied so that
  // the next benchmark does not start with these teams and resources.
  pScene.reset();
  NetSetup::Destroy();
  UserTeamMan::GetInstance()->Clear();
  pResources->DestroyAllResources();
  cVI2_2DSystem::DestroyInstance();
  NUI_Cache::Destroy();
  GameOptions::Release();
}
BENCHMARK(BM_LocalLobbyRefillSixRows)->Unit(benchmark::kMicrosecond);

}  // namespace
