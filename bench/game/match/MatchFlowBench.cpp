// The game's main benchmark: a headless match of two teams driven through
// TaskMan's logic ticks (simulated seconds per wall second), the task tree
// walk of a running round with 5000 further objects in the tree, and the
// logic tick in which the placer puts 48 creatures onto an island.
#include <benchmark/benchmark.h>

#include <chrono>

#include "game/creatures/BaseZarnPlacerLogic.h"
#include "game/creatures/ZarnMan.h"
#include "game/match/BaseFlowLogic.h"
#include "game/match/BaseRoundEnder.h"
#include "game/match/BaseRoundLogic.h"
#include "game/tasktree/BaseEntity.h"
#include "game/tasktree/TaskMan.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/QebPtr.h"
#include "tests/game/gadgets/MatchLandSupport.h"
#include "tests/game/match/MatchFlowHarness.h"

namespace {

using namespace matchflow_test;

void IgnoreAsserts(const char*, const char*, int32_t, const char*) {}

// Two teams of four, 20-second turns with a 3-second hot seat, no water rise.
SpecOptions BenchOptions(uint8_t uRoundMins) {
  SpecOptions o;
  o.uZarnsPerTeam = 4;
  o.uTurnTimeSecs = 20;
  o.uHotSeatTimeSecs = 3;
  o.uRoundTimeMins = uRoundMins;
  return o;
}

// One whole match: round built, turns until the round clock runs out, the
// match wound up. Counts simulated seconds.
void BM_HeadlessMatchTwoTeams(benchmark::State& state) {
  QebSetAssertHook(&IgnoreAsserts);
  uint64_t uTicks = 0;
  for (auto _ : state) {
    BuildMatchSpec(BenchOptions(2));
    FlowHarness harness;
    uTicks += RunMatch(harness, 60 * 60 * 10, false).uTicks;
  }
  state.counters["sim_seconds_per_second"] =
      benchmark::Counter(static_cast<double>(uTicks) / 60.0, benchmark::Counter::kIsRate);
  state.counters["ticks_per_match"] = static_cast<double>(uTicks) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_HeadlessMatchTwoTeams)->Unit(benchmark::kMillisecond);

// Six teams of eight placed automatically (the landscape's search) on an
// island 1200 wide: the one logic tick of the static placement, timed alone.
void BM_AutomaticPlacementOf48Creatures(benchmark::State& state) {
  QebSetAssertHook(&IgnoreAsserts);
  for (auto _ : state) {
    gadgettest::StartMatchRun();
    QebPtr<CollisionMasks> pMasks = gadgettest::BuildMatchLand(
        [](WS_CollisionManager& collision) { collision.FillGirder(0.0f, 200.0f, 600.0f, 100.0f, 0.0f); });
    SpecOptions o;
    o.uTeams = 6;
    o.uZarnsPerTeam = 8;
    o.uPlacementMode = BaseZarnPlacerLogic::kMode_Automatic;
    BuildMatchSpec(o);
    FlowHarness harness;
    QebPtr<BaseRoundEnder> pEnder;
    QebPtr<BaseRoundLogic> pRound;
    AddLocalRound(harness, o.uTeams, pEnder, pRound);
    for (int i = 0; i < 40; ++i) {
      const BaseZarnPlacerLogic* pPlacer = BaseZarnPlacerLogic::GetInstance();
      if (pPlacer != nullptr && pPlacer->GetData().m_MainState == BaseZarnPlacerLogic::kMain_StaticRequested) break;
      harness.Tick();
    }
    const auto start = std::chrono::steady_clock::now();
    harness.Tick();
    const auto end = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    const BaseZarnPlacerLogic* pPlacer = BaseZarnPlacerLogic::GetInstance();
    state.counters["left_to_place"] = pPlacer != nullptr ? static_cast<double>(pPlacer->GetNumZarnsToPlace()) : -1.0;
    state.counters["failed_searches"] = pPlacer != nullptr ? static_cast<double>(pPlacer->GetFailedSearches()) : -1.0;
    state.counters["creatures"] = ZarnMan::GetInstance() != nullptr ? ZarnMan::GetInstance()->GetNumZarns() : 0;
    harness.GetTaskMan()->LockTaskTree(false);
    TaskMan::RemoveAllChildren(harness.GetRoot());
    pRound = nullptr;
    pEnder = nullptr;
    pMasks = nullptr;
    gadgettest::ClearMatchLand();
    gadgettest::EndMatchRun();
  }
}
BENCHMARK(BM_AutomaticPlacementOf48Creatures)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

// One logic tick of a round in play with 5000 further entities in the tree.
void BM_RoundTreeWalk5000(benchmark::State& state) {
  QebSetAssertHook(&IgnoreAsserts);
  BuildMatchSpec(BenchOptions(60));
  FlowHarness harness;
  for (int i = 0; i < 5000; ++i) {
    QebPtr<BaseEntity> p = new BaseEntity;
    harness.GetRoot()->AddChild(p.Get());
  }
  QebPtr<BaseRoundEnder> pEnder;
  QebPtr<BaseRoundLogic> pRound;
  AddLocalRound(harness, 2, pEnder, pRound);
  for (int i = 0; i < 20 && !pRound->IsSignalled(BaseFlowLogic::kSignal_Init); ++i) harness.Tick();
  pRound->Open();
  harness.Tick(60);
  for (auto _ : state) harness.Tick();
  state.counters["objects_walked"] = harness.GetTaskMan()->GetLogicalUpdatesThisTick();
}
BENCHMARK(BM_RoundTreeWalk5000)->Unit(benchmark::kMicrosecond);

}  // namespace
