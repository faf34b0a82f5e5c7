// Targets: 10,000 HUD updates of a six-team match under the shipped HUD
// scene (every panel), with the match's managers standing in for a running
// match (the wind indicator's description among the UI's resources, as
// in the game): < 50 us per update and no allocation after the first
// updates, a change of the wind's level included; a
// timer update whose text is unchanged sets no text. (A shown text that
// changes, the turn clock once a second, is copied by its text item.)
// The weapons panel: the refill of its 35 cells after a change, with each
// cell's icon asked again (< 200 us), and one crafting-slot refresh
// (<= 10 us).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "common/ui/cRM_Resource.h"
#include "common/ui/cRM_System.h"
#include "common/ui/cVI2_2DScene.h"
#include "common/ui/cVI2_2DSystem.h"
#include "game/app/GameOptions.h"
#include "game/app/GameState.h"
#include "game/audio/CommentaryMan.h"
#include "game/creatures/ZarnMan.h"
#include "game/frontend/NUI_Cache.h"
#include "game/match/BaseRoundEnder.h"
#include "game/match/BaseRoundStats.h"
#include "game/match/BaseTurnEnder.h"
#include "game/match/BaseTurnStats.h"
#include "game/matchspec/MatchSpec.h"
#include "game/matchspec/MatchSpecDebug.h"
#include "game/teams/TeamLogic.h"
#include "common/ui/cNDS_Query.h"
#include "common/ui/cVI2_2DP.h"
#include "game/uicallbacks/UICB_Scene_MainGame.h"
#include "game/uicallbacks/nds_in_game_equip.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebPtr.h"
#include "bench/support/BenchAllocationCount.h"
#include "tests/support/MatchSpecSetup.h"
#include "tests/game/uicallbacks/HudSceneFile.h"

namespace {

// A running six-team match under the shipped HUD, entered.
struct HudBenchMatch {
  HudBenchMatch() {
    QebScript::Datum::InitSystem();
    GameOptions::Create();
    NUI_Cache::Create();
    cVI2_2DSystem::GetInstance();
    matchspec_test::OpenRepairedForEdit();
    MatchSpec::SetNumTeams(6);
    MatchSpec::SetNumAlliances(6);
    for (uint32_t t = 0; t < 6; ++t) {
      MatchSpec::SetTeamZarnCount(t, 2);
      MatchSpec::SetNumAllianceTeams(t, 1);
      MatchSpec::SetAllianceTeam(t, 0, t);
      for (uint32_t u = 0; u < 2; ++u) MatchSpec::SetZarnHealth(t, u, 50 + 10 * t);
    }
    MatchSpecDebug::EndHack();
    MatchSpec::LockMatch();
    pTurn = new BaseTurnStats;
    pRound = new BaseRoundStats;
    pRoundEnder = new BaseRoundEnder;
    pTurnEnder = new BaseTurnEnder;
    pZarns = new ZarnMan;
    pZarns->Initialize();
    pTeams = new TeamLogic;
    pTeams->Initialize();
    pComments = new CommentaryMan;
    for (int32_t t = 0; t < 6; ++t) pRound->SetTeamHealth(t, 100 + 20 * t);
    pScene = std::make_unique<cVI2_2DScene>();
    std::string strErrors;
    uicbtest::LoadShippedHud(*pScene, strErrors);
    // The wind indicator's description, as the game's resources hold it.
    cRM_System* pResources = cRM_System::GetInstance();
    pResources->DestroyAllResources();
    pResources->Reset();
    pResources->Initialise(nullptr, 2, false);
    if (cRM_Resource* pWind = pResources->CreateResource(cRM_System::kTypeScene, -1))
      pWind->SetFileName("HU_WindIndicator_01.xDesc");
    UICB_Scene_MainGame::ResetData();
    UICBInterface_ALL_SCENE::UICallback_MainGame(pScene->GetRoot(), 1);
    NUI_Cache::GetInstance()->m_bTurnStarted = true;
    pTurn->SetPlayerInControl(true);
    pTurn->SetTurnTime(30.0f);
  }
  ~HudBenchMatch() {
    UICBInterface_ALL_SCENE::UICallback_MainGame(pScene->GetRoot(), 3);
    pScene.reset();
    cRM_System::GetInstance()->DestroyAllResources();
    pComments = nullptr;
    pTeams = nullptr;
    pZarns = nullptr;
    pTurnEnder = nullptr;
    pRoundEnder = nullptr;
    pRound = nullptr;
    pTurn = nullptr;
    MatchSpec::Kill();
    cVI2_2DSystem::DestroyInstance();
    NUI_Cache::Destroy();
    GameOptions::Release();
    QebScript::Datum::ShutdownSystem();
  }
  void Update() { UICBInterface_ALL_SCENE::UICallback_MainGame(pScene->GetRoot(), 2); }

  QebAssertCapture asserts;
  QebPtr<BaseTurnStats> pTurn;
  QebPtr<BaseRoundStats> pRound;
  QebPtr<BaseRoundEnder> pRoundEnder;
  QebPtr<BaseTurnEnder> pTurnEnder;
  QebPtr<ZarnMan> pZarns;
  QebPtr<TeamLogic> pTeams;
  QebPtr<CommentaryMan> pComments;
  std::unique_ptr<cVI2_2DScene> pScene;
};

void BM_HudUpdates(benchmark::State& state) {
  HudBenchMatch match;
  // The first updates settle the turn's start and its panels.
  for (int i = 0; i < 10; ++i) match.Update();
  uint64_t uAllocations = 0;
  for (auto _ : state) {
    const uint64_t uBefore = BenchAllocationCount();
    for (int i = 0; i < 10000; ++i) {
      // The clock runs down as in a turn; the wind shifts now and then.
      match.pTurn->SetTurnTime(30.0f - static_cast<float>(i % 1800) / 60.0f);
      if (i % 600 == 0) match.pTurn->SetWind(static_cast<float>(i % 7) / 10.0f - 0.3f);
      match.Update();
    }
    uAllocations += BenchAllocationCount() - uBefore;
  }
  // items_per_second: updates per second.
  state.SetItemsProcessed(state.iterations() * 10000);
  state.counters["allocations"] = static_cast<double>(uAllocations);
}
BENCHMARK(BM_HudUpdates)->Unit(benchmark::kMillisecond);

void BM_TimerUpdateUnchanged(benchmark::State& state) {
  HudBenchMatch match;
  for (int i = 0; i < 10; ++i) match.Update();
  match.pTurn->SetTurnTime(20.0f);
  UICB_Scene_MainGame::UpdateTimers();
  const uint32_t uBefore = gUICB_MainGame_DATA.m_uTimerTextsSet;
  const uint64_t uAllocationsBefore = BenchAllocationCount();
  for (auto _ : state) UICB_Scene_MainGame::UpdateTimers();
  state.counters["texts_set"] = static_cast<double>(gUICB_MainGame_DATA.m_uTimerTextsSet - uBefore);
  state.counters["allocations"] = static_cast<double>(BenchAllocationCount() - uAllocationsBefore);
}
BENCHMARK(BM_TimerUpdateUnchanged);

void BM_PanelCellsRefill(benchmark::State& state) {
  HudBenchMatch match;
  for (int i = 0; i < 10; ++i) match.Update();
  for (auto _ : state) {
    UICB_Scene_MainGame::RefreshPanelEquipment();
    for (cVI2_2DP* pCell : gUICB_MainGame_DATA.m_pWeaponElements) {
      if (pCell == nullptr) continue;
      cNDS_Query query;
      query.m_ContextID = pCell->GetUserData();
      benchmark::DoNotOptimize(NDSInterface_in_game_equip::NDSPRIMER_PanelCellIcon(&query));
    }
  }
}
BENCHMARK(BM_PanelCellsRefill)->Unit(benchmark::kMicrosecond);

void BM_CraftingSlotsRefresh(benchmark::State& state) {
  HudBenchMatch match;
  for (int i = 0; i < 10; ++i) match.Update();
  for (auto _ : state) UICB_Scene_MainGame::UpdateCraftingSlots();
}
BENCHMARK(BM_CraftingSlotsRefresh);

}  // namespace
