// Targets: one update of 100 probes x 100 triggers x 20 messages <= 1 ms; a
// typical update (10 probes, 30 triggers) <= 20 us; IsPixelSolid with 100
// collidable engine objects <= 15 ns. Also measured: the worst update with
// cones (a laser strike's probe) whose every message is tested whole.
#include <benchmark/benchmark.h>

#include "common/worldsystem/WS_RSGNodeQEBObject.h"
#include "common/worldsystem/WS_RunTimeSceneGraph.h"
#include "common/worldsystem/WS_System.h"

namespace {

float RunTimeSceneGraphBenchTime() { return 0.0f; }

// A runtime graph of the given triggers, each with the given "Always"
// messages of 40 x 40, spread 100 units apart (collidable engine objects
// when bCollidable).
WS_RunTimeSceneGraph* RunTimeSceneGraphBenchBuild(uint32_t uTriggers, uint32_t uMessages, bool bCollidable,
                                                  int32_t iEntityType = 4, uint32_t uMessageType = 0) {
  WS_System* pWorld = WS_System::GetInstance();
  pWorld->Initialise(WS_System::WS_MODE_RUNTIME, "", false);
  pWorld->SetAbsoluteTimeProvider(&RunTimeSceneGraphBenchTime);
  static WS_SceneGraph level;
  level.Initialise();
  for (uint32_t i = 0; i < uTriggers; ++i) {
    const uint16_t uType = bCollidable ? WS_TYPE_NODE_QEB_OBJECT : WS_TYPE_NODE_TRIGGER;
    auto* pNode = static_cast<WS_RSGNodeTrigger*>(level.CreateNode(uType, XID(), XID(), true, true));
    pNode->SetPosition2D(static_cast<float>(i) * 100.0f - 4000.0f, 0.0f);
    if (bCollidable) static_cast<WS_RSGNodeQEBObject*>(pNode)->SetCollidable(true);
    for (uint32_t m = 0; m < uMessages; ++m) {
      RT_Message message;
      message.SetName("m");
      message.m_BoundingBox = {-20.0f, 20.0f, 20.0f, -20.0f};
      message.m_eEntityType = iEntityType;  // 4: creatures' probes (type 1) never pass the filter
      message.m_MessageType = uMessageType;
      pNode->AddRTMessage(message);
    }
  }
  const uint32_t uFlags = 0;
  level.UpdateAll(&uFlags, true, XMatrix4f::c_Identity, 0.0f);
  WS_RunTimeSceneGraph* pGraph = pWorld->GetRunTimeSceneGraph();
  pGraph->BuildFromSceneGraph(&level);
  return pGraph;
}

void RunTimeSceneGraphBenchUpdate(benchmark::State& state, uint32_t uProbes, uint32_t uTriggers, uint32_t uMessages) {
  WS_RunTimeSceneGraph* pGraph = RunTimeSceneGraphBenchBuild(uTriggers, uMessages, false);
  const uint32_t uMask = 0;
  for (auto _ : state) {
    // Every probe touches every trigger's area; the entity filter keeps the
    // messages from firing, so each check scans all messages.
    for (uint32_t p = 0; p < uProbes; ++p)
      pGraph->AddRectProbe(1, static_cast<float>(p % uTriggers) * 100.0f - 4000.0f, 0.0f, 20000.0f, 50.0f);
    benchmark::DoNotOptimize(pGraph->Update(&uMask, XMatrix4f::c_Identity, 0.0f));
  }
  WS_System::DestroyInstance();
}

void BM_RunTimeSceneGraphWorstUpdate(benchmark::State& state) { RunTimeSceneGraphBenchUpdate(state, 100, 100, 20); }
BENCHMARK(BM_RunTimeSceneGraphWorstUpdate)->Unit(benchmark::kMicrosecond);

void BM_RunTimeSceneGraphTypicalUpdate(benchmark::State& state) { RunTimeSceneGraphBenchUpdate(state, 10, 30, 2); }
BENCHMARK(BM_RunTimeSceneGraphTypicalUpdate)->Unit(benchmark::kMicrosecond);

// Cones from above every trigger, as the laser strike posts them (apex in
// landscape rows); the messages accept them but only fire on leaving, so
// every probe tests every message's area in full.
void BM_RunTimeSceneGraphWorstUpdateWithCones(benchmark::State& state) {
  WS_RunTimeSceneGraph* pGraph = RunTimeSceneGraphBenchBuild(100, 20, false, 0, RT_Message::kOnLeave);
  const uint32_t uMask = 0;
  for (auto _ : state) {
    for (uint32_t p = 0; p < 100; ++p)
      pGraph->AddConeProbe(2, static_cast<float>(p) * 100.0f - 4000.0f, -1500.0f, 0.0f, -1.0f, 0.0333f);
    benchmark::DoNotOptimize(pGraph->Update(&uMask, XMatrix4f::c_Identity, 0.0f));
  }
  WS_System::DestroyInstance();
}
BENCHMARK(BM_RunTimeSceneGraphWorstUpdateWithCones)->Unit(benchmark::kMicrosecond);

void BM_IsPixelSolidWith100Collidables(benchmark::State& state) {
  RunTimeSceneGraphBenchBuild(100, 1, true);
  const WS_CollisionManager& collision = WS_System::GetInstance()->GetCollisionManager();
  // Points along the objects' row, inside and between them.
  int32_t x = -4096;
  uint32_t uSum = 0;
  for (auto _ : state) {
    uSum += collision.IsPixelSolid(x, (x & 63) - 32);
    x = x < 4095 ? x + 13 : -4096;
  }
  benchmark::DoNotOptimize(uSum);
  WS_System::DestroyInstance();
}
BENCHMARK(BM_IsPixelSolidWith100Collidables);

}  // namespace
