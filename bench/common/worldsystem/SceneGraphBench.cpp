// Targets: UpdateAll of 1,500 dirty nodes <= 1 ms; reading a 1,500-node
// "scenegraph" object: measured.
#include <benchmark/benchmark.h>
#include <json/json.h>

#include "bench/support/BenchSceneGraph.h"
#include "common/worldsystem/WS_SceneGraph.h"

namespace {

void FillGraph(WS_SceneGraph& graph) { benchsupport::FillLevelGraph(graph); }

void BM_UpdateAllDirty(benchmark::State& state) {
  WS_SceneGraph graph;
  FillGraph(graph);
  const uint32_t uDirty = WS_SGFLAG_TRANSFORM;
  for (auto _ : state) {
    // Every node's transform is out of date each pass.
    graph.UpdateAll(&uDirty, true, XMatrix4f::c_Identity, 0.0f);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_UpdateAllDirty)->Unit(benchmark::kMicrosecond);

void BM_ReadSceneGraph(benchmark::State& state) {
  WS_SceneGraph source;
  FillGraph(source);
  Json::Value root;
  source.SerialiserOut(root);
  WS_SceneGraph graph;
  for (auto _ : state) {
    benchmark::DoNotOptimize(graph.SerialiserIn(root));
  }
}
BENCHMARK(BM_ReadSceneGraph)->Unit(benchmark::kMicrosecond);

}  // namespace
