// The 2-D scene: the logic update and the render pass of a large scene,
// name look-ups and the load of a scene file.
#include <benchmark/benchmark.h>

#include <json/json.h>

#include <cstdio>
#include <string>

#include "common/ui/cVI2_2DAni.h"
#include "common/ui/cVI2_2DEventSys.h"
#include "common/ui/cVI2_2DP.h"
#include "common/ui/cVI2_2DScene.h"
#include "common/ui/cVI2_2DSystem.h"
#include "tests/support/PrimitiveRecords.h"

namespace UISceneBench {

// A tree of items: groups of ten under the root, each group's items under
// its first, spread over the 21 layers; every sixtieth item runs an event.
void Fill(cVI2_2DScene& scene, uint32_t uItems, uint32_t uRunning) {
  scene.Initialise(0);
  uint32_t uStarted = 0;
  for (uint32_t i = 2; i < uItems + 2; ++i) {
    const uint32_t uParent = (i % 10 == 2) ? 0 : XID(VI2UI_TYPE_POLY, static_cast<uint16_t>(i - (i - 2) % 10)).ToU32();
    cVI2_2DP* pItem = scene.CreateItem(VI2UI_TYPE_POLY, XID(VI2UI_TYPE_POLY, static_cast<uint16_t>(i)).ToU32(), uParent);
    char szName[32];
    std::snprintf(szName, sizeof(szName), "Item%u", i);
    pItem->SetName(szName);
    pItem->SetRect(static_cast<float>(i % 40) * 10.0f, static_cast<float>(i % 30) * 10.0f, 32.0f, 16.0f);
    pItem->SetLayer(static_cast<int32_t>(i % 21), false);
    if (uStarted < uRunning && i % 60 == 0) {
      cVI2_2DEvent* pEvent = pItem->GetOrCreateEventSystem()->GetOrCreateEvent(2);
      // A long timeline, so that the event keeps running.
      pEvent->CreateCommand(VI2UI_TYPE_ANI_BLOCKPLATFORM)->SetWindow(0.0f, 1.0e6f);
      pEvent->SetActive(true);
      ++uStarted;
    }
  }
}

void BM_SceneUpdate3000Items50Events(benchmark::State& state) {
  cVI2_2DSystem::GetInstance();
  cVI2_2DScene scene;
  Fill(scene, 3000, 50);
  double dTime = 0.0;
  uint32_t uTick = 0;
  for (auto _ : state) {
    dTime += 1.0 / 60.0;
    // One item in a hundred moves each tick, as an animated menu does.
    for (uint32_t i = 2 + uTick % 100; i < 3002; i += 100)
      scene.GetItem(i)->SetAngle(static_cast<float>(uTick % 360));
    ++uTick;
    scene.Update(dTime, 1.0f / 60.0f);
  }
}
BENCHMARK(BM_SceneUpdate3000Items50Events)->Unit(benchmark::kMicrosecond);

void BM_SceneRender3000Items(benchmark::State& state) {
  cVI2_2DSystem* p2D = cVI2_2DSystem::GetInstance();
  p2D->Initialise({}, {}, false, nullptr, nullptr);
  // The items' records go to the render manager's primitive layers, emptied
  // before each render as a frame empties them.
  test_support::InstalledRenderManager rm;
  XPrimitiveSystem& primitives = rm.Primitives();
  cVI2_2DScene scene;
  Fill(scene, 3000, 0);
  scene.Update(0.0, 1.0f / 60.0f);
  for (auto _ : state) {
    primitives.ResetLayers();
    scene.Render();
  }
  size_t uRecords = 0;
  for (int32_t i = 0; i < XPRIM_MAX_LAYERS; ++i) uRecords += rm.Records(i).size();
  state.counters["primitives"] = static_cast<double>(uRecords);
}
BENCHMARK(BM_SceneRender3000Items)->Unit(benchmark::kMicrosecond);

void BM_FindItemByName5000(benchmark::State& state) {
  cVI2_2DSystem::GetInstance();
  cVI2_2DScene scene;
  Fill(scene, 5000, 0);
  uint32_t i = 0;
  char szName[32];
  for (auto _ : state) {
    // Names spread over the whole table, the last ones included.
    std::snprintf(szName, sizeof(szName), "Item%u", 2 + (i++ * 977) % 5000);
    benchmark::DoNotOptimize(scene.FindItemByName(szName));
  }
}
BENCHMARK(BM_FindItemByName5000)->Unit(benchmark::kMicrosecond);

void BM_LoadSceneFile1000Items(benchmark::State& state) {
  cVI2_2DSystem* p2D = cVI2_2DSystem::GetInstance();
  cVI2_2DScene source;
  Fill(source, 1000, 0);
  Json::Value document;
  source.SaveJSON(document["scene"]);
  document["system"]["version"] = 1.0;
  const std::string strText = Json::StyledWriter().write(document);
  cVI2_2DScene scene;
  for (auto _ : state)
    benchmark::DoNotOptimize(
        p2D->LoadSceneFromText(strText.data(), static_cast<uint32_t>(strText.size()), "bench.scn", &scene));
  state.counters["bytes"] = static_cast<double>(strText.size());
}
BENCHMARK(BM_LoadSceneFile1000Items)->Unit(benchmark::kMillisecond);

}  // namespace UISceneBench
