// The creature tracker's per-tick cost for a full round of 48 creatures and
// one nearest-enemy search (targets: 20 us per tick, 2 us per search).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "game/app/GameOptions.h"
#include "game/creatures/Zarn.h"
#include "game/creatures/ZarnTracker.h"
#include "qeb/xbase/QebPtr.h"
#include "tests/game/creatures/ZarnWorldTestSupport.h"

namespace {

// 48 creatures of six teams in a row on a floor, listed by the tracker.
struct ZarnTrackerBenchWorld {
  ZarnTrackerBenchWorld() {
    GameOptions::Create();
    pWorld = std::make_unique<physics_world_test::PhysicsWorld>();
    for (int32_t i = 0; i < 8; ++i) zarn_world_test::AddFloor(*pWorld, 126.0f + 252.0f * static_cast<float>(i), 100.0f);
    pTracker = new ZarnTracker;
    pTracker->Initialize();
    for (int32_t i = 0; i < 48; ++i) {
      zarns.push_back(zarn_world_test::MakeStandingZarn<Zarn>(i, i % 6, i / 6, 20.0f + 40.0f * static_cast<float>(i),
                                                              1 << TaskType_Crate));
      pTracker->AddZarn(zarns.back().Get());
    }
  }
  ~ZarnTrackerBenchWorld() {
    for (auto& p : zarns) p->OnRemoved();
    zarns.clear();
    pTracker = nullptr;
  }
  std::unique_ptr<physics_world_test::PhysicsWorld> pWorld;
  std::vector<QebPtr<Zarn>> zarns;
  QebPtr<ZarnTracker> pTracker;
};

void BM_TrackerUpdateFor48Creatures(benchmark::State& state) {
  ZarnTrackerBenchWorld w;
  float fNudge = 0.0f;
  for (auto _ : state) {
    // Half the creatures move a little each tick, so both flag values occur.
    for (size_t i = 0; i < w.zarns.size(); i += 2) {
      const CollisionVec2 p = w.zarns[i]->GetPosition();
      w.zarns[i]->SetPositionXY(p.x + (fNudge > 0.5f ? -0.5f : 0.5f), p.y);
    }
    fNudge = 1.0f - fNudge;
    benchmark::DoNotOptimize(w.pTracker->LogicUpdate(0.0f));
  }
}
BENCHMARK(BM_TrackerUpdateFor48Creatures)->Unit(benchmark::kMicrosecond);

void BM_FindNearestEnemyAmong48(benchmark::State& state) {
  ZarnTrackerBenchWorld w;
  uint32_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(w.pTracker->FindNearestEnemy(i));
    i = (i + 7) % 48;
  }
}
BENCHMARK(BM_FindNearestEnemyAmong48)->Unit(benchmark::kNanosecond);

}  // namespace
