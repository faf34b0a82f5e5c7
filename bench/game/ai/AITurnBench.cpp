// The computer player's turns: the thinking tick of a fixed-seed match of
// two computer teams (p50 and p99 over the ticks that think, with the shot
// tests on four job workers and inline), and the whole headless match in
// simulated seconds per wall second.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include "common/worldsystem/WS_System.h"
#include "game/ai/AIMan.h"
#include "game/ai/AINodeMan.h"
#include "game/ai/AIPayloadMan.h"
#include "game/ai/AIProcessor.h"
#include "game/ai/AIShotSimData.h"
#include "game/ai/AISimulationManager.h"
#include "game/ai/AISimulationState.h"
#include "game/app/GameJobPool.h"
#include "game/app/GameOptions.h"
#include "game/creatures/Zarn.h"
#include "game/creatures/ZarnMan.h"
#include "game/equipment/BasePayload.h"
#include "game/equipment/EquipEnum.h"
#include "game/equipment/PayloadEnum.h"
#include "game/equipment/PayloadMan.h"
#include "game/input/UserMan.h"
#include "game/world/CollisionMasks.h"
#include "game/world/LandscapeCollisionMask.h"
#include "qeb/xbase/QebAssert.h"
#include "tests/game/equipment/EquipTestSupport.h"
#include "tests/game/gadgets/GadgetClassList.h"
#include "tests/game/gadgets/MatchLandSupport.h"
#include "tests/game/match/MatchFlowHarness.h"

namespace {

using namespace matchflow_test;

// Height of the slab's top with y upwards. Legacy positions have the opposite sign, so a creature
// placed at -kTop - 20, that is -520, starts 20 above the top and drops onto it.
constexpr float kTop = 500.0f;

// Does nothing with a reported assert, so each benchmark installs it before its match starts.
void IgnoreAsserts(const char*, const char*, int32_t, const char*) {}

// A slab 20 high from x -3000 to 3000, its top at kTop; the masks the
// creatures need.
QebPtr<CollisionMasks> BuildLand() {
  return gadgettest::BuildMatchLand(
      [](WS_CollisionManager& collision) { collision.FillGirder(0.0f, kTop - 20.0f, 3000.0f, 20.0f, 0.0f); });
}

// Called before the harness is built. bThreaded reaches only the shot tests' option; a benchmark
// that wants other values sets them after this call, since it would overwrite them.
void SetOptions(bool bThreaded) {
  GameOptions::Create();
  GameOptions::SetFloat("WorldGravity", 0.25f);
  GameOptions::SetFloat("ZarnWalkStep", 8.0f);
  GameOptions::SetFloat("ZarnWalkSpeed", 1.0f);
  GameOptions::SetFloat("ZarnAirDrag", 1.0f);
  GameOptions::SetFloat("ZarnPrawnVelY", 10.0f);
  GameOptions::SetUint("AIMaxSimulations.Traversal", 1);
  GameOptions::SetUint("AIMaxSimulations.Shot", 4);
  GameOptions::SetUint("AIMaxSimulations.Legacy", 1);
  GameOptions::SetBool("AIThreadedSimEnabled.Shot", bThreaded);
  GameOptions::SetFloat("AIEquipSwapDelay", 0.5f);
  GameOptions::SetFloat("AIHotSeatTimeOut", 2.0f);
}

// The gadget classes, the source tree's scripts and the gadget channels,
// once per process.
void PrepareOnce() {
  // Every benchmark on the slab comes through here, in whatever order or filter they run, so the
  // first one does the work and the later ones return at once.
  static bool s_bPrepared = false;
  if (s_bPrepared) return;
  s_bPrepared = true;
  gadgettest::RegisterGadgetClasses();
  equiptest::MountScripts();
  gadgettest::AddGadgetChannels();
}

// One match of two computer teams (CPU levels 0 and 4) with bazookas and
// grenades on the slab; answers its ticks and appends the thinking ticks'
// times.
uint32_t PlayMatch(bool bThreaded, std::vector<double>& times) {
  PrepareOnce();
  GameJobPool::InstallTickHook(true);
  // The inline run drops to one worker, in step with the option that SetOptions(false) turns off.
  GameJobPool::SetWorkerCount(bThreaded ? 4 : 1);
  SetOptions(bThreaded);
  SpecOptions o;
  o.aiTeams = {true, true};
  o.aiCharacters = {"Dadedize", "Zizodar"};
  o.uZarnsPerTeam = 2;
  o.uTurnTimeSecs = 15;
  o.uHotSeatTimeSecs = 5;
  o.uRoundTimeMins = 1;
  o.equip = {EquipEnum::kEquip_Bazooka, EquipEnum::kEquip_Grenade};
  BuildMatchSpec(o);
  uint32_t uTicks = 0;
  {
    // The block ends the harness before the land state is cleared below. The masks are declared
    // after the harness, so they are released before it.
    FlowHarness harness;
    // The vector belongs to the caller and is never cleared here, so the times of successive
    // matches pile up in it.
    harness.SetAIUpdateTimes(&times);
    for (uint32_t t = 0; t < 2; ++t) {
      UserMan::GetInstance()->SetPeep(t, true, Sibling());
      UserMan::GetInstance()->SetTeamPeep(t, t);
    }
    QebPtr<CollisionMasks> pMasks = BuildLand();
    bool bPlaced = false;
    // Waits until the creature manager exists and holds all four creatures (two teams of two),
    // then places them once at x 200, 700, 1200 and 1700. The flag is set before the loop, so
    // later calls leave the creatures where the match has moved them.
    auto place = [&](uint32_t) {
      ZarnMan* pZarns = ZarnMan::GetInstance();
      if (bPlaced || pZarns == nullptr || pZarns->GetNumZarns() != 4) return;
      bPlaced = true;
      for (int32_t i = 0; i < 4; ++i)
        if (Zarn* p = pZarns->GetZarnEntity(i)) {
          p->SetLegacyPositionXY(200.0f + 500.0f * static_cast<float>(i), -kTop - 20.0f);
          p->SetVelocityXY(0.0f, 0.0f);
          p->Wake();
        }
    };
    // 10,800 ticks, which is three minutes at 60 ticks per simulated second.
    uTicks = RunMatch(harness, 60 * 60 * 3, false, place).uTicks;
  }
  // Puts the process-wide state back for the next benchmark. BM_SimulationStepBazookaCandidates
  // sets neither the hook nor the worker count itself, so it runs with what is left here.
  LandscapeCollisionMask::SetLandState({});
  GameJobPool::InstallTickHook(false);
  GameJobPool::SetWorkerCount(1);
  return uTicks;
}

// A whole node search (2 s of moves) from the first computer creature of a
// match on the slab, with four search simulations on four job workers; the
// creatures walk fast enough to settle within a search walk, jump and flip.
void BM_FullNodeSearchOnTheSlab(benchmark::State& state) {
  QebSetAssertHook(&IgnoreAsserts);
  PrepareOnce();
  GameJobPool::InstallTickHook(true);
  GameJobPool::SetWorkerCount(4);
  SetOptions(true);
  // These must follow SetOptions, which sets one traversal simulation and a walk speed of 1.0.
  GameOptions::SetUint("AIMaxSimulations.Traversal", 4);
  GameOptions::SetBool("AIThreadedSimEnabled.Traversal", true);
  GameOptions::SetFloat("ZarnWalkSpeed", 1.6f);
  GameOptions::SetFloat("ZarnJumpForward.x", 2.0f);
  GameOptions::SetFloat("ZarnJumpForward.y", 3.5f);
  GameOptions::SetFloat("ZarnJumpBackflip.x", -0.8f);
  GameOptions::SetFloat("ZarnJumpBackflip.y", 5.0f);
  SpecOptions o;
  o.aiTeams = {true, true};
  o.uZarnsPerTeam = 1;
  o.uTurnTimeSecs = 30;
  o.uHotSeatTimeSecs = 5;
  o.equip = {EquipEnum::kEquip_Bazooka};
  BuildMatchSpec(o);
  uint32_t uNodes = 0;
  for (auto _ : state) {
    // Filled in by the callback. It stays 0 if no computer creature comes to rest on its turn, and
    // the iteration then reports no time.
    double fSeconds = 0.0;
    FlowHarness harness;
    for (uint32_t t = 0; t < 2; ++t) {
      UserMan::GetInstance()->SetPeep(t, true, Sibling());
      UserMan::GetInstance()->SetTeamPeep(t, t);
    }
    QebPtr<CollisionMasks> pMasks = BuildLand();
    bool bPlaced = false, bSearched = false;
    // Once a computer creature is on turn, ten whole searches from it.
    auto onTick = [&](uint32_t) {
      ZarnMan* pZarns = ZarnMan::GetInstance();
      // Placing takes a call of its own. The search waits for a later one, when the creature on
      // turn has landed and is at rest.
      if (!bPlaced && pZarns != nullptr && pZarns->GetNumZarns() == 2) {
        bPlaced = true;
        for (int32_t i = 0; i < 2; ++i)
          if (Zarn* p = pZarns->GetZarnEntity(i)) {
            p->SetLegacyPositionXY(200.0f + 600.0f * static_cast<float>(i), -kTop - 20.0f);
            p->SetVelocityXY(0.0f, 0.0f);
            p->Wake();
          }
        return;
      }
      AIMan* pAI = AIMan::GetInstance();
      Zarn* pMe = pZarns != nullptr ? pZarns->GetCurrentZarnEntity(-1) : nullptr;
      if (bSearched || !bPlaced || pAI == nullptr || pMe == nullptr || !pMe->IsAtRest()) return;
      bSearched = true;
      AIProcessor& proc = pAI->GetProcessor();
      // The match's own thinking is aborted first, because the loop below drives the same
      // simulation manager and node manager by hand.
      proc.Abort();
      AISimulationManager* pSims = proc.GetSimulationManager();
      AINodeMan& nodes = *proc.GetNodeMan();
      const auto t0 = std::chrono::steady_clock::now();
      for (int k = 0; k < 10; ++k) {
        pSims->SetSimMode(AISimMode::kTraversal);
        const CollisionVec2 at = pMe->GetUnitPosition();
        pSims->BeginMainUpdate();
        // The last argument is the two seconds of moves. A search that is already over when it
        // starts skips the update loop.
        bool bDone = nodes.StartSearch(at.x, at.y, -1, -1, 0.0f, 2.0f);
        pSims->EndMainUpdate();
        // The bound of 20,000 updates keeps a search that never reports its end from hanging the
        // benchmark.
        for (uint32_t u = 0; u < 20000 && !bDone; ++u) {
          pSims->BeginMainUpdate();
          bDone = nodes.UpdateSearch(-1.0f);
          pSims->EndMainUpdate();
          // No match tick passes inside this callback, so the loop runs the pool itself, after
          // EndMainUpdate and before the next update begins.
          GameJobPool::RunAll();
        }
        pSims->EndSimMode(false);
      }
      // The mean of the ten searches. The node count below is that of the last one alone.
      fSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / 10.0;
      uNodes = nodes.GetNumNodes();
    };
    RunMatch(harness, 60 * 20, false, onTick);
    // Manual timing leaves out building the harness, the land and the ticks played before the
    // search.
    state.SetIterationTime(fSeconds);
  }
  LandscapeCollisionMask::SetLandState({});
  GameJobPool::InstallTickHook(false);
  GameJobPool::SetWorkerCount(1);
  state.counters["nodes"] = static_cast<double>(uNodes);
}
BENCHMARK(BM_FullNodeSearchOnTheSlab)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

// A shot simulation's step as the shot tests take it: 1,000 bazooka
// candidates at spread angles and powers from the computer creature of a
// match on the slab, each starting from the live creature's state copied
// into its phantom (CopyState) and its shell dropped from the simulation's
// pool, then stepped (physics, then the payload pump) until the shell's
// phase is over. The time is per step.
void BM_SimulationStepBazookaCandidates(benchmark::State& state) {
  QebSetAssertHook(&IgnoreAsserts);
  PrepareOnce();
  SetOptions(false);
  SpecOptions o;
  o.aiTeams = {true, true};
  o.uZarnsPerTeam = 1;
  o.uTurnTimeSecs = 30;
  o.uHotSeatTimeSecs = 5;
  o.equip = {EquipEnum::kEquip_Bazooka};
  BuildMatchSpec(o);
  uint64_t uSteps = 0;
  for (auto _ : state) {
    double fSeconds = 0.0;
    FlowHarness harness;
    for (uint32_t t = 0; t < 2; ++t) {
      UserMan::GetInstance()->SetPeep(t, true, Sibling());
      UserMan::GetInstance()->SetTeamPeep(t, t);
    }
    QebPtr<CollisionMasks> pMasks = BuildLand();
    bool bPlaced = false, bDone = false;
    auto onTick = [&](uint32_t) {
      ZarnMan* pZarns = ZarnMan::GetInstance();
      if (!bPlaced && pZarns != nullptr && pZarns->GetNumZarns() == 2) {
        bPlaced = true;
        for (int32_t i = 0; i < 2; ++i)
          if (Zarn* p = pZarns->GetZarnEntity(i)) {
            p->SetLegacyPositionXY(200.0f + 600.0f * static_cast<float>(i), -kTop - 20.0f);
            p->SetVelocityXY(0.0f, 0.0f);
            p->Wake();
          }
        return;
      }
      AIMan* pAI = AIMan::GetInstance();
      Zarn* pMe = pZarns != nullptr ? pZarns->GetCurrentZarnEntity(-1) : nullptr;
      if (bDone || !bPlaced || pAI == nullptr || pMe == nullptr || !pMe->IsAtRest()) return;
      bDone = true;
      AIProcessor& proc = pAI->GetProcessor();
      proc.Abort();
      AISimulationManager* pSims = proc.GetSimulationManager();
      // Ends whatever mode the match left, so that shot mode starts afresh.
      pSims->EndSimMode(false);
      pSims->SetSimMode(AISimMode::kShot);
      // Simulation 0 is used throughout: its payloads, its phantom, its entities and the SimID in
      // the shot data must all name the same one.
      AIPayloadMan* pPayloads = pSims->GetSimPayloadMan(0);
      Zarn* pPhantom = pSims->GetCurrentZarn(0);
      const CollisionVec2 at = pMe->GetLegacyPosition();
      const auto t0 = std::chrono::steady_clock::now();
      for (int k = 0; k < 1000; ++k) {
        pSims->BeginMainUpdate();
        // The previous candidate moved the phantom and may have left entities behind, so both are
        // reset before the next shell drops.
        AISimulationState::CopyState(pPhantom, pMe);
        pSims->ClearDynamicEntities(0);
        // k % 40 picks the angle and the whole-number k / 40 the power, so 1,000 candidates cover
        // 40 angles (0.2 to 1.37 radians) at 25 powers (6 to 15.6). For k = 85 the angle is 0.2 +
        // 1.2 * 5 / 40 = 0.35 and the power 6 + 10 * 2 / 25 = 6.8.
        const float fAngle = 0.2f + 1.2f * static_cast<float>(k % 40) / 40.0f;
        const float fPower = 6.0f + 10.0f * static_cast<float>(k / 40) / 25.0f;
        // Position, then velocity. Legacy y grows downwards, so the shell starts 30 above the
        // creature and a negative y velocity sends it up.
        const float afPosVel[4] = {at.x + 20.0f, at.y - 30.0f, fPower * std::cos(fAngle), -fPower * std::sin(fAngle)};
        PayloadDrop drop(PayloadEnum::kPayload_Bazooka, afPosVel, 0);
        drop.m_SpawnTime = 0.0f;
        drop.m_Facing = 1;
        pPayloads->DropSimPayload(drop);
        AIShotSimData d;
        d.Reset();
        d.m_SimID = 0;
        bool bOver = false;
        while (!bOver) {
          pSims->SimulatePhysics(0);
          // The clock moves on before the pump, which therefore sees the time at the end of the
          // step just simulated.
          d.m_ElapsedTime += 1.0f / 60.0f;
          bOver = pPayloads->PumpSimulation(d);
          ++uSteps;
        }
        pPayloads->ResetPayloads(false);
        pSims->EndMainUpdate();
      }
      // Covers all 1,000 candidates with their copying and dropping; it is not divided here as the
      // node search's time is.
      fSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
      pSims->EndSimMode(false);
    };
    RunMatch(harness, 60 * 20, false, onTick);
    state.SetIterationTime(fSeconds);
  }
  state.counters["steps"] = static_cast<double>(uSteps) / static_cast<double>(state.iterations());
  // An inverted rate is time divided by count, in seconds: 0.5 s over 100,000 steps gives
  // 0.000005, or 5 microseconds. Steps and time both add up over the iterations, so the quotient
  // holds.
  state.counters["us_per_step"] = benchmark::Counter(static_cast<double>(uSteps), benchmark::Counter::kIsRate |
                                                                                     benchmark::Counter::kInvert);
  LandscapeCollisionMask::SetLandState({});
}
BENCHMARK(BM_SimulationStepBazookaCandidates)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

// Takes a copy, so sorting leaves the caller's order alone. p runs from 0 to 1 and the rank is
// rounded down without interpolation: with 200 times, 0.99 * 199 = 197.01 picks index 197. An
// empty list answers 0.
double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0.0;
  std::sort(v.begin(), v.end());
  const size_t i = static_cast<size_t>(p * static_cast<double>(v.size() - 1));
  return v[i];
}

void BM_AIThinkingTick(benchmark::State& state) {
  QebSetAssertHook(&IgnoreAsserts);
  const bool bThreaded = state.range(0) != 0;
  std::vector<double> times;
  uint64_t uTicks = 0;
  // The times of all iterations are pooled, so the percentiles cover every match, while
  // think_ticks is the mean per match.
  for (auto _ : state) uTicks += PlayMatch(bThreaded, times);
  state.counters["think_p50_ms"] = Percentile(times, 0.50) * 1000.0;
  state.counters["think_p99_ms"] = Percentile(times, 0.99) * 1000.0;
  state.counters["think_ticks"] = static_cast<double>(times.size()) / static_cast<double>(state.iterations());
  state.counters["sim_seconds_per_second"] =
      benchmark::Counter(static_cast<double>(uTicks) / 60.0, benchmark::Counter::kIsRate);
}
// Argument 1 runs the shot tests on four workers, 0 inline.
BENCHMARK(BM_AIThinkingTick)
    ->ArgName("workers4")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace
