// The match camera: a logic tick with 50 live activities, a tick driven by
// the player's input with a shake running, the world to camera conversion
// and the border clamp.
#include <benchmark/benchmark.h>

#include <vector>

#include "game/app/GameOptions.h"
#include "game/input/InputSystem.h"
#include "game/input/LogicalGuiInput.h"
#include "game/match/ActivityMan.h"
#include "game/render/CameraMan.h"
#include "game/render/CoordinateTransformation.h"
#include "game/tasktree/Trackable.h"
#include "qeb/xbase/QebPtr.h"

namespace {

// Times four camera operations, each against a freshly built world of one activity manager and one
// camera with fixed borders and goal. The two tick benchmarks advance their own clock by a
// sixtieth of a second per iteration and pass the running total, not the step, to the updates. The
// other two call a single conversion or clamp on a changing point. Setup stays outside the timed
// loops.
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
  // Members are destroyed in reverse order, so the camera's pointer is let go before the activity
  // manager's.
  QebPtr<ActivityMan> pActivities;
  QebPtr<CameraMan> pCamera;
};

// Target: at most 20 us.
void BM_CameraManLogicUpdate50Activities(benchmark::State& state) {
  CameraManBenchWorld world;
  std::vector<CameraManBenchThing> things(50);
  for (size_t i = 0; i < things.size(); ++i) {
    // Spreads the things from x = -2000 to 1920 (i = 49), with y cycling through 0 to 300 and
    // interest through 3 to 11, so the activities differ in place and weight.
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

// Target: at most 5 us. Input processing with the stick held and the
// mouse dragging, the zoom held in, a running move and a shake.
void BM_CameraManInputMoveAndShakeTick(benchmark::State& state) {
  // The library may call this function several times while it settles the iteration count, so a
  // channel is added only when the lookup finds none.
  for (const char* psz : CameraMan::kInputNames)
    if (InputSystem::FindChannel(psz) < 0) InputSystem::AddChannel(psz);
  CameraManBenchWorld world;
  auto Send = [&world](int32_t iKind, const char* pszInput, float fValue) {
    LogicalGuiInput::Event e;
    e.m_Kind = iKind;
    e.m_Channel = pszInput != nullptr ? InputSystem::FindChannel(pszInput) : -1;
    e.m_Value = fValue;
    world.pCamera->HandleInputEvent(e);
  };
  float fTime = 0.0f;
  uint32_t uTick = 0;
  for (auto _ : state) {
    fTime += 1.0f / 60.0f;
    Send(-1, nullptr, 0.0f);
    // The stick changes sign every 64 ticks. The zoom inputs below swap every 32, so exactly one
    // of them is held at a time.
    Send(13, "CameraAxisX", (uTick & 64) != 0 ? 0.7f : -0.7f);
    Send(13, "PointerDeltaX", 12.0f);
    Send(14, "CameraZoomIn", (uTick & 32) != 0 ? 1.0f : 0.0f);
    Send(14, "CameraZoomOut", (uTick & 32) != 0 ? 0.0f : 1.0f);
    // Restarts the shake on ticks 0, 32, 64 and so on, about every 0.53 s of simulated time.
    if ((uTick & 31) == 0) world.pCamera->StartShake(10.0f, 5.0f, 10.0f, 10.0f, 0.4f, 0.1f);
    benchmark::DoNotOptimize(world.pCamera->LogicUpdate(fTime));
    ++uTick;
  }
}
BENCHMARK(BM_CameraManInputMoveAndShakeTick);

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
    // Rebuilt each iteration because the clamp works on the array in place.
    float afPoint[3] = {fX, 2900.0f, 1500.0f};
    world.pCamera->ClampToBorders(afPoint);
    benchmark::DoNotOptimize(afPoint);
    // Sweeps x from -6000 to 6001 and wraps, crossing both borders at -5000 and 5000.
    fX = fX > 6000.0f ? -6000.0f : fX + 1.0f;
  }
}
BENCHMARK(BM_CameraManClampToBorders);

}  // namespace
