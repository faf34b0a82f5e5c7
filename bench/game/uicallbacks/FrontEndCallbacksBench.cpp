// Targets: one logic tick's activators and monitors of a front-end scene
// with 200 menus under activators and 30 items under monitors, the game's
// services standing in (lobby set-up, turn and round statistics, UI cache,
// news, rank, chat, profiles, teams): < 30 us and no allocation; the
// voice activator (54) and the other's-turn activator (64) under an active
// session: no allocation per call.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

// The allocation counter lives in the HUD bench of this program.
#define BENCH_ALLOCATION_COUNT_READ_ONLY
#include "bench/support/BenchAllocationCount.h"
#include "common/ui/cNDS_System.h"
#include "common/ui/cVI2_2DMenu.h"
#include "common/ui/cVI2_2DP.h"
#include "common/ui/cVI2_2DScene.h"
#include "common/ui/cVI2_2DSystem.h"
#include "game/app/GameOptions.h"
#include "game/frontend/NUI_Cache.h"
#include "game/match/BaseRoundStats.h"
#include "game/match/BaseTurnStats.h"
#include "game/matchspec/MatchSpec.h"
#include "game/matchspec/MatchSpecDebug.h"
#include "game/netplay/NetChat.h"
#include "game/netplay/NetRank.h"
#include "game/netplay/NetSetup.h"
#include "game/netplay/NewsMan.h"
#include "game/netplay/Platform.h"
#include "game/saves/ProfileMan.h"
#include "game/teams/TeamLogic.h"
#include "game/uicallbacks/UICB_MasterRegister.h"
#include "game/uicallbacks/UICallbacks_ALL_ACTIVATOR.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebPtr.h"
#include "tests/support/MatchSpecSetup.h"

namespace {

// The typed ids of the activators (1 to 103) and monitors (1 to 21) that
// the scenes' items name.
constexpr uint16_t kActivatorType = 0x2AFD;
constexpr uint16_t kMonitorType = 0x2AFA;
// The benchmark wraps its item index at these counts, so ids start again at 1 once they run out.
constexpr uint16_t kActivatorCount = 103;
constexpr uint16_t kMonitorCount = 21;

// Brings up the services that the callbacks read, for as long as one benchmark runs. It has to be
// built before any scene, and the caller must look at bReady before relying on the callback
// database.
struct FrontEndBenchServices {
  FrontEndBenchServices() {
    QebScript::Datum::InitSystem();
    GameOptions::Create();
    NUI_Cache::Create();
    // The team count is set between opening the spec for edit and locking it.
    matchspec_test::OpenRepairedForEdit();
    MatchSpec::SetNumTeams(2);
    MatchSpecDebug::EndHack();
    MatchSpec::LockMatch();
    pNetSetup = NetSetup::Create();
    pNews = new NewsMan;
    pRank = new NetRank;
    pChat = new NetChat;
    pProfiles = new ProfileMan;
    pTurn = new BaseTurnStats;
    pRound = new BaseRoundStats;
    pTeams = new TeamLogic;
    pNetSetup->SetNumOccupiedSlots(4);
    pTurn->SetCurrentTeamIndex(1);
    // Any instance left from before is dropped first, so the callback database is initialised on a
    // new one.
    cVI2_2DSystem::DestroyInstance();
    cVI2_2DSystem* p2D = cVI2_2DSystem::GetInstance();
    cVI2_CBSystem& db = p2D->GetCallbackSystem();
    db.Initialise({});
    // Without the variable the path is taken from the working directory.
    const char* pszSource = std::getenv("QEB_SOURCE_DIR");
    std::ifstream in(std::string(pszSource ? pszSource : ".") + "/data/UIData/system/callbacks.jsn",
                     std::ios::binary);
    const std::string strText((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file that could not be opened leaves the text empty, and the && then skips the load, so a
    // missing file and a failed parse both end with bReady false.
    bReady = !strText.empty() &&
             db.LoadFromText(strText.data(), static_cast<uint32_t>(strText.size()), "callbacks.jsn");
    // The callbacks are registered into the registry of the loaded database, hence only after a
    // successful load.
    if (bReady) UICB_ALL_MasterRegister(db.GetRegistry());
  }
  // Takes everything down in the exact reverse of the constructor's order, so that no service
  // loses one it was built on top of. The pointers are cleared by hand because members would
  // otherwise be released only after this body, when the script system is already shut down.
  ~FrontEndBenchServices() {
    cVI2_2DSystem::DestroyInstance();
    pTeams = nullptr;
    pRound = nullptr;
    pTurn = nullptr;
    pProfiles = nullptr;
    pChat = nullptr;
    pRank = nullptr;
    pNews = nullptr;
    NetSetup::Destroy();
    MatchSpec::Kill();
    NUI_Cache::Destroy();
    GameOptions::Release();
    QebScript::Datum::ShutdownSystem();
  }
  // Declared first, so it exists before the constructor's body runs and is destroyed after all the
  // other members; set-up and teardown are both covered.
  QebAssertCapture asserts;
  bool bReady = false;
  // A plain pointer, since the object is made by NetSetup::Create and ended by NetSetup::Destroy,
  // not by a reference held here.
  NetSetup* pNetSetup = nullptr;
  QebPtr<NewsMan> pNews;
  QebPtr<NetRank> pRank;
  QebPtr<NetChat> pChat;
  QebPtr<ProfileMan> pProfiles;
  QebPtr<BaseTurnStats> pTurn;
  QebPtr<BaseRoundStats> pRound;
  QebPtr<TeamLogic> pTeams;
};

void BM_FrontEndActivatorsAndMonitorsTick(benchmark::State& state) {
  FrontEndBenchServices services;
  if (!services.bReady) {
    state.SkipWithError("no callback database (QEB_SOURCE_DIR)");
    return;
  }
  auto pScene = std::make_unique<cVI2_2DScene>();
  pScene->Initialise(0);
  // Ids run on across both kinds of item: the menus get 2 to 201, the monitored items 202 to 231.
  uint16_t uNext = 2;
  for (uint32_t i = 0; i < 200; ++i) {
    auto* pMenu = static_cast<cVI2_2DMenu*>(
        pScene->CreateItem(VI2UI_TYPE_MENU, XID(VI2UI_TYPE_MENU, uNext++).ToU32(), 0));
    // There is no activator 67.
    uint16_t uActivator = static_cast<uint16_t>(1 + i % kActivatorCount);
    // Reached at i = 66 and again at i = 169, where 1 + i % 103 is 67.
    if (uActivator == 67) uActivator = 68;
    pMenu->m_ActivatorID = XID(kActivatorType, uActivator).ToU32();
    // Odd menus start active and even ones inactive, so both states are present when the menus are
    // registered.
    pMenu->m_ActivatorState = (i & 1) != 0;
    pMenu->SetNDSGlobalContext(XID(13017, static_cast<uint16_t>(1 + i % 6)).ToU32());
    pScene->RegisterActivatorMenu(pMenu);
  }
  std::vector<cVI2_2DP*> monitored;
  for (uint32_t i = 0; i < 30; ++i) {
    cVI2_2DP* pItem = pScene->CreateItem(VI2UI_TYPE_POLY, XID(VI2UI_TYPE_POLY, uNext++).ToU32(), 0);
    // Thirty items share 21 monitors: the item at i = 20 has monitor 21, the one at i = 21 has
    // monitor 1 again.
    pItem->GetNDSID().m_MonitorID = XID(kMonitorType, static_cast<uint16_t>(1 + i % kMonitorCount));
    pItem->SetNDSGlobalContext(XID(13010, static_cast<uint16_t>(1 + i)).ToU32());
    monitored.push_back(pItem);
  }
  // A menu is counted under one state or the other, so only the sum of both counts must come to
  // 200.
  if (pScene->GetActivatorMenuCount(false) + pScene->GetActivatorMenuCount(true) != 200) {
    state.SkipWithError("the menus' activators are not all registered");
    return;
  }
  // The first tick settles the menus' states and the pads' look-up.
  pScene->EvaluateAllActivators();
  for (cVI2_2DP* pItem : monitored) pItem->GetNDSID().CheckMonitor(pItem);
  // Read after the warm-up tick, so that allocations made once on first use do not count against
  // the ticks.
  const uint64_t uBefore = BenchAllocationCount();
  for (auto _ : state) {
    // The changes are marked anew in each pass, before the activators and monitors run, and the
    // services' own updates come last. Without the marks the passes would measure a scene in which
    // nothing happens.
    services.pNetSetup->MarkSlotChanged(2);
    services.pTurn->MarkChange1();
    pScene->EvaluateAllActivators();
    for (cVI2_2DP* pItem : monitored) benchmark::DoNotOptimize(pItem->GetNDSID().CheckMonitor(pItem));
    services.pNetSetup->LogicalUpdate(0.0f);
    services.pTurn->LogicUpdate(0.0f);
  }
  // Divided as doubles, so that rare allocations still show: 5 in 1,000 ticks give 0.005, where
  // whole numbers would give 0. The services' updates are inside the counted stretch as well.
  state.counters["allocations_per_tick"] =
      static_cast<double>(BenchAllocationCount() - uBefore) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_FrontEndActivatorsAndMonitorsTick)->Unit(benchmark::kMicrosecond);

// Calls the two activators directly on a single menu, without registering it with the scene, so
// the figure holds the callbacks alone and not the scene's walk.
void BM_VoiceAndOthersTurnActivatorsInASession(benchmark::State& state) {
  FrontEndBenchServices services;
  // The session is platform-wide state and not part of the services, so it has to be replaced by
  // an empty one at the end.
  Platform::SetConfab(QebPlatform::Confab::Open(QebPlatform::kResult_Running));
  auto pScene = std::make_unique<cVI2_2DScene>();
  pScene->Initialise(0);
  cVI2_2DP* pMenu = pScene->CreateItem(VI2UI_TYPE_MENU, XID(VI2UI_TYPE_MENU, 2).ToU32(), 0);
  // The first calls size the kept rival list.
  for (uint16_t uRival = 1; uRival <= 6; ++uRival) {
    // The menu's context tells the callback which rival is meant; all six are asked for once
    // before the count begins.
    pMenu->SetNDSGlobalContext(XID(13041, uRival).ToU32());
    UICBInterface_ALL_ACTIVATOR::UICallback_IsVoiceActive(XID(), pMenu);
  }
  const uint64_t uBefore = BenchAllocationCount();
  uint16_t uRival = 1;
  for (auto _ : state) {
    pMenu->SetNDSGlobalContext(XID(13041, uRival).ToU32());
    benchmark::DoNotOptimize(UICBInterface_ALL_ACTIVATOR::UICallback_IsVoiceActive(XID(), pMenu));
    benchmark::DoNotOptimize(UICBInterface_ALL_ACTIVATOR::UICallback_IsOthersTurn(XID(), pMenu));
    // Steps through 1 to 6 and round again: 5 % 6 + 1 is 6, and 6 % 6 + 1 is 1.
    uRival = static_cast<uint16_t>(uRival % 6 + 1);
  }
  state.counters["allocations_per_call_pair"] =
      static_cast<double>(BenchAllocationCount() - uBefore) / static_cast<double>(state.iterations());
  Platform::SetConfab(QebPlatform::Confab());
}
BENCHMARK(BM_VoiceAndOthersTurnActivatorsInASession)->Unit(benchmark::kNanosecond);

}  // namespace
