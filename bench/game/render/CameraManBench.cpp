// The match camera: a logic tick with 50 live activities, the world to
// camera conversion and the border clamp.
#include <benchmark/benchmark.h>

#include <vector>

#include "game/app/GameOptions.h"
#include "game/match/ActivityMan.h"
#include "game/render/CameraMan.h"
#include "game/render/CoordinateTransformation.h"
#include "game/tasktree/Trackable.h"
#include "qeb/xbase/QebPtr.h"

namespace {

class CameraManBenchThing : public Trackable {
 public:
  void Peek(uint32_t, TrackableQuery& query, uint32_t) override { query.SetVector2(m_X, m_Y); }
  float m_X = 0.0f, m_Y = 0.0f;
};

struct CameraManBenchWorld {
  CameraManBenchWorld() {
    GameOptions::Create();
    pActivities = new ActivityMan;
    pActivities->Initialize();
    pCamera = new CameraMan;
    const float afMin[2] = {-5000.0f, -3000.0f}, afMax[2] = {5000.0f, 3000.0f};
    pCamera->SetBorders(afMin, afMax);
    const float afStart[3] = {0.0f, 0.0f, 1500.0f};
    pCamera->SetGoal(afStart);
  }
  QebPtr<ActivityMan> pActivities;
  QebPtr<CameraMan> pCamera;
};

// Target: at most 20 us.
void BM_CameraManLogicUpdate50Activities(benchmark::State& state) {
  CameraManBenchWorld world;
  std::vector<CameraManBenchThing> things(50);
  for (size_t i = 0; i < things.size(); ++i) {
    things[i].m_X = -2000.0f + 80.0f * static_cast<float>(i);
    things[i].m_Y = static_cast<float>(i % 7) * 50.0f;
    const int32_t h = world.pActivities->AddActivity(ActivityOwner{things[i].GetHandle(), 0});
    world.pActivities->SetInterest(h, 3 + static_cast<int32_t>(i % 9));
  }
  float fTime = 0.0f;
  for (auto _ : state) {
    fTime += 1.0f / 60.0f;
    world.pActivities->LogicUpdate(fTime);
    benchmark::DoNotOptimize(world.pCamera->LogicUpdate(fTime));
  }
}
BENCHMARK(BM_CameraManLogicUpdate50Activities);

// Target: at most 100 ns.
void BM_CameraManWorldToNormalised(benchmark::State& state) {
  CameraManBenchWorld world;
  const CameraView view = world.pCamera->GetLogicalView();
  float afWorld[2] = {120.0f, -40.0f}, afOut[2];
  for (auto _ : state) {
    benchmark::DoNotOptimize(CCoordinateTransformation::WorldToNormalised(view, afWorld, afOut));
    afWorld[0] += 0.5f;
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_CameraManWorldToNormalised);

// Target: at most 200 ns.
void BM_CameraManClampToBorders(benchmark::State& state) {
  CameraManBenchWorld world;
  float fX = -6000.0f;
  for (auto _ : state) {
    float afPoint[3] = {fX, 2900.0f, 1500.0f};
    world.pCamera->ClampToBorders(afPoint);
    benchmark::DoNotOptimize(afPoint);
    fX = fX > 6000.0f ? -6000.0f : fX + 1.0f;
  }
}
BENCHMARK(BM_CameraManClampToBorders);

}  // namespace
