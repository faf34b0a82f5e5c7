// The creatures' per-tick costs: 48 creature job steps (with their physics
// steps) on dense land, on 1 and on 4 of the job pool's workers (target:
// 0.2 ms on 4), saving and restoring 48 creature snapshots, the checksums of 48 creature blocks, and one logical input
// event into the current creature (target: 200 ns).
#include <benchmark/benchmark.h>

#include <ctime>
#include <memory>
#include <vector>

#include "game/app/GameJobPool.h"
#include "game/app/GameOptions.h"
#include "game/creatures/Zarn.h"
#include "game/input/InputSystem.h"
#include "game/input/LogicalGuiInput.h"
#include "game/tasktree/LogicalData.h"
#include "qeb/xapp/TaskManager.h"
#include "qeb/xbase/QebPtr.h"
#include "tests/game/gadgets/MatchLandSupport.h"
#include "tests/game/world/PhysicsWorldTestSupport.h"

namespace {

// 48 creatures standing in a row on dense land, each walking. The land is
// the world system's land state, read through the program's own land-state
// hook, as a baked world gives it: a slab 200 high with a step of 3 every
// 64 units, so that the walks climb and step down. The engine's task
// manager is there so that the creatures' per-tick random draws are made
// inside a logical update, as in the program (outside one each draw is
// reported).
struct ZarnBenchWorld {
  ZarnBenchWorld() {
    if (TaskManager::c_pInstance == nullptr) pEngine = new TaskManager;
    gadgettest::StartMatchRun();
    pWorld = std::make_unique<physics_world_test::PhysicsWorld>();
    pWorld->AddLandEntity();
    pMasks = gadgettest::BuildMatchLand([](WS_CollisionManager& land) {
      land.FillGirder(1000.0f, -200.0f, 1100.0f, 100.0f, 0.0f);
      for (int32_t i = 0; i < 32; ++i) land.FillGirder(32.0f + 64.0f * static_cast<float>(i), -98.5f, 16.0f, 1.5f, 0.0f);
    });
    for (int32_t i = 0; i < 48; ++i) {
      QebPtr<Zarn> p = new Zarn;
      p->Initialize();
      const float x = 20.0f + 40.0f * static_cast<float>(i);
      p->SetUp(i, i % 6, i / 6, x, 0.0f);
      p->SetMaxHealth(100);
      p->SetHealth(100);
      // Stood on the land (legacy y grows downwards), its own collision
      // types kept.
      float y = 0.0f;
      while (!p->IsBlockedAt(x, y + 1.0f) && y < 200.0f) y += 1.0f;
      p->SetLegacyPositionXY(x, y);
      p->SetCollisionActive(true);
      zarns.push_back(p);
    }
  }
  ~ZarnBenchWorld() {
    for (auto& p : zarns) p->OnRemoved();
    zarns.clear();
    pWorld.reset();
    gadgettest::EndMatchRun();
  }
  QebPtr<TaskManager> pEngine;
  std::unique_ptr<physics_world_test::PhysicsWorld> pWorld;
  QebPtr<CollisionMasks> pMasks;
  std::vector<QebPtr<Zarn>> zarns;
};

void BM_48CreatureJobSteps(benchmark::State& state) {
  ZarnBenchWorld w;
  GameJobPool::InstallTickHook(true);
  GameJobPool::SetWorkerCount(static_cast<uint32_t>(state.range(0)));
  // The least share of light jobs a pool thread is woken for: the
  // program's kJobsPerPoolThread (game/app/GameApp.cpp) is where a share of
  // these steps on a thread of its own costs no more than running it inline.
  GameJobPool::SetMinCostPerWorker(static_cast<uint32_t>(state.range(1)));
  w.pWorld->Man().SetThreadedCollision(true);
  int32_t iTick = 0;
  // The processor time of every thread of the process, beside the wall
  // time: on a loaded machine the wall time of a step on several workers
  // says more about the other processes than about the step, while the
  // processor time per step against one worker's shows what running in
  // parallel costs (wake-ups, cache lines moving between cores).
  const std::clock_t cpuStart = std::clock();
  for (auto _ : state) {
    const TaskManager::LogicalUpdateScope tick;
    const bool bRight = (iTick / 120) % 2 == 0;
    for (auto& p : w.zarns) {
      p->SetWalkSpeedFactor(1.0f);
      p->SetMoveRequest(bRight ? 3 : 2, true);
      p->LogicUpdate(static_cast<float>(iTick) / 60.0f);
    }
    w.pWorld->Man().LogicUpdate(0.0f);
    GameJobPool::RunAll();
    ++iTick;
  }
  const double fCpuSeconds = static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
  state.counters["cpu_all_threads"] = benchmark::Counter(fCpuSeconds, benchmark::Counter::kAvgIterations);
  state.counters["threads"] = GameJobPool::GetLastRunThreads();
  GameJobPool::SetWorkerCount(1);
  GameJobPool::SetMinCostPerWorker(1);
  GameJobPool::InstallTickHook(false);
}
BENCHMARK(BM_48CreatureJobSteps)
    ->ArgNames({"workers", "min_jobs"})
    ->Args({1, 1})
    ->ArgsProduct({{4, 15}, {1, 8, 12, 16, 24, 48}})
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

void BM_SaveAndRestore48CreatureSnapshots(benchmark::State& state) {
  ZarnBenchWorld w;
  std::vector<uint8_t> buf(w.zarns.size() * w.zarns[0]->GetDataSize());
  for (auto _ : state) {
    uint8_t* pOut = buf.data();
    for (auto& p : w.zarns) pOut += p->SaveData(pOut);
    const uint8_t* pIn = buf.data();
    for (auto& p : w.zarns) pIn += p->RestoreData(pIn);
    benchmark::DoNotOptimize(buf.data());
  }
}
BENCHMARK(BM_SaveAndRestore48CreatureSnapshots)->Unit(benchmark::kMicrosecond);

void BM_Checksum48CreatureBlocks(benchmark::State& state) {
  ZarnBenchWorld w;
  for (auto _ : state) {
    uint32_t uSum = 0;
    for (auto& p : w.zarns) uSum = uSum * 31u + p->GetDataChecksum();
    benchmark::DoNotOptimize(uSum);
  }
}
BENCHMARK(BM_Checksum48CreatureBlocks)->Unit(benchmark::kMicrosecond);

void BM_OneInputEventIntoTheCreature(benchmark::State& state) {
  ZarnBenchWorld w;
  for (const char* psz : {"ZarnLeft", "ZarnRight"})
    if (InputSystem::FindChannel(psz) < 0) InputSystem::AddChannel(psz);
  LogicalGuiInput::Event e;
  e.m_Channel = InputSystem::FindChannel("ZarnRight");
  int32_t i = 0;
  for (auto _ : state) {
    // Presses and releases in turn, as a stick moves.
    e.m_Kind = (i & 1) != 0 ? 15 : 14;
    e.m_Value = (i & 1) != 0 ? 0.0f : 1.0f;
    w.zarns[0]->HandleInputMessage(e);
    ++i;
  }
  benchmark::DoNotOptimize(w.zarns[0]->GetInput(Zarn::kInput_Right));
}
BENCHMARK(BM_OneInputEventIntoTheCreature)->Unit(benchmark::kNanosecond);

}  // namespace
