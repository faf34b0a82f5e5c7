// The buildings' logic update with 48 creatures (six teams of eight) on a
// world with seven buildings: the per-tick walk of the playing creature, and
// the forced walk of every creature that a turn's start runs.
#include <benchmark/benchmark.h>

#include "common/worldsystem/WS_Baker.h"
#include "common/worldsystem/WS_System.h"
#include "game/app/GameOptions.h"
#include "game/creatures/Zarn.h"
#include "game/creatures/ZarnMan.h"
#include "game/match/BaseTurnStats.h"
#include "game/matchspec/MatchSpec.h"
#include "game/matchspec/MatchSpecDebug.h"
#include "game/world/BuildingMan.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebPtr.h"
#include "tests/game/world/PhysicsWorldTestSupport.h"
#include "tests/support/MatchSpecSetup.h"

namespace {

// Both benchmarks share this world and differ only in the call that the timed loop makes: bForced
// times EnableVisibility, otherwise LogicUpdate is timed. All set-up and teardown stays outside
// the loop.
void BuildingManBenchRun(benchmark::State& state, bool bForced) {
  physics_world_test::PhysicsWorld physics;
  QebAssertCapture asserts;
  GameOptions::Create();
  GameOptions::SetFloat("BuildingLeftTimeoutSecs", 3.0f);
  matchspec_test::OpenRepairedForEdit();
  MatchSpec::SetNumTeams(6);
  MatchSpec::SetNumAlliances(6);
  for (uint32_t t = 0; t < 6; ++t) {
    MatchSpec::SetTeamZarnCount(t, 8);
    for (uint32_t u = 0; u < 8; ++u) MatchSpec::SetZarnHealth(t, u, 100);
    // Each alliance holds just the team of its own index, so the six teams are all opponents.
    MatchSpec::SetNumAllianceTeams(t, 1);
    MatchSpec::SetAllianceTeam(t, 0, t);
  }
  MatchSpecDebug::EndHack();
  MatchSpec::LockMatch();
  WS_System::GetInstance()->Initialise(WS_System::WS_MODE_BOTH, "", false);
  // The baker's states belong to the WS_System singleton, so they are cleared before use and again
  // before Shutdown.
  WS_BakingStates& states = WS_System::GetInstance()->GetBaker()->GetStates();
  states.Clear();
  {
    QebPtr<BaseTurnStats> pStats = new BaseTurnStats;
    pStats->SetCurrentTeamIndex(0);
    QebPtr<ZarnMan> pZarns = new ZarnMan;
    pZarns->Initialize();
    // Each creature stands in one of seven buildings or outside.
    for (int32_t i = 0; i < pZarns->GetNumZarns(); ++i) {
      // The 48 creatures stand 80 apart, from x -2000 to 1760. Creature 9 is at x -1280 with key
      // 1, so it marks columns 2814 to 2818 of row 2048. The five-cell strips never overlap, and
      // key 0 stands for outside.
      const float x = -2000.0f + 80.0f * static_cast<float>(i);
      const uint32_t uKey = static_cast<uint32_t>(i) % 8;
      for (int32_t d = -2; d <= 2; ++d)
        states.SetCell(static_cast<uint32_t>(static_cast<int32_t>(x) + 4096 + d), 2048, false, false, uKey);
      pZarns->GetZarnEntity(i)->SetPositionXY(x, 0.0f);
    }
    pZarns->BeginZarnTurn(5);
    QebPtr<BuildingMan> pBuildings = new BuildingMan;
    pBuildings->Initialize();
    // One forced walk runs before timing, so both variants start from a world already walked once.
    pBuildings->EnableVisibility();
    for (auto _ : state) {
      if (bForced)
        pBuildings->EnableVisibility();
      else
        benchmark::DoNotOptimize(pBuildings->LogicUpdate(0.0f));
    }
    // The buildings go before the creatures, and pStats goes last at the end of the scope, all
    // while WS_System is still up.
    pBuildings = nullptr;
    pZarns = nullptr;
  }
  states.Clear();
  WS_System::GetInstance()->Shutdown();
  MatchSpec::Kill();
  GameOptions::Release();
}

void BM_BuildingManLogicUpdate48(benchmark::State& state) { BuildingManBenchRun(state, false); }
void BM_BuildingManTurnStartWalk48(benchmark::State& state) { BuildingManBenchRun(state, true); }
BENCHMARK(BM_BuildingManLogicUpdate48);
BENCHMARK(BM_BuildingManTurnStartWalk48);

}  // namespace
