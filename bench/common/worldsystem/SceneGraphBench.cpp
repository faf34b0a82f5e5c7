// Targets: UpdateAll of 1,500 dirty nodes <= 1 ms; reading a 1,500-node
// "scenegraph" object: measured.
#include <benchmark/benchmark.h>
#include <json/json.h>

#include "common/worldsystem/WS_SceneGraph.h"

namespace {

// A level-like graph: 1,499 nodes (the table's limit), each of the first
// 100 a root with a chain of children below.
void FillGraph(WS_SceneGraph& graph) {
  graph.Initialise();
  WS_SGNodeBase* pParent = nullptr;
  for (uint32_t i = 1; i < WS_SceneGraph::kMaxNodes; ++i) {
    const XID parentID = (pParent && i % 15 != 0) ? pParent->GetID() : XID();
    WS_SGNodeBase* pNode = graph.CreateNode(WS_TYPE_NODE_GROUP, XID(), parentID, true, true);
    pNode->SetPosition2D(static_cast<float>(i % 97) * 3.5f, static_cast<float>(i % 13) * -2.25f);
    pNode->SetAngle(static_cast<float>(i % 7) * 5.0f);
    pParent = pNode;
  }
}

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
