// The content tools' costs: welding 100,000 vertices spread along x
// (target under 200 ms) and all at one x (the worst case: one bucket holds
// every vertex, so each weld scans all the distinct vertices before it),
// and the multi-index action on 20,000 vertices beside de-indexing the same
// set in the same run.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "qeb/xbase/QebClassManager.h"
#include "qeb/xctr/XFieldDescriptor.h"
#include "qeb/xctr/XMFImpl.h"
#include "qeb/xmath/XCoord.h"
#include "qeb/xs/XGeometry.h"
#include "qeb/xs/XMultiIndexSetAction.h"
#include "qeb/xs/XNode.h"
#include "qeb/xs/XSUnit.h"
#include "qeb/xs/XVertexDataSet.h"
#include "qeb/xsaux/XDeindexAction.h"
#include "qeb/xsaux/XMeshBuilder.h"
#include "qeb/xsaux/XSAuxUnit.h"
#include "tests/support/ContentToolsStart.h"

namespace {

void StartTools() { StartContentToolsOnce(); }

XMeshBuilder* NewBuilder() {
  StartTools();
  auto* p = static_cast<XMeshBuilder*>(static_cast<IXMeshBuilder*>(XMeshBuilder::c_class.CreateInstance()));
  p->AddRef();
  return p;
}

// Triangles of distinct vertices: along x, or (bOneX) all at x = 0 with the
// spread moved into y. Each third triangle shares its corners with the one
// before, so that welding also finds matches.
void BuildTriangles(benchmark::State& state, bool bOneX) {
  const auto uVertices = static_cast<uint32_t>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    XMeshBuilder* pBuilder = NewBuilder();
    pBuilder->SetOutputMode(1);
    pBuilder->ClearOutputOption(1);
    for (uint32_t t = 0; t < uVertices / 3; ++t) {
      const float f = static_cast<float>(t % 3 == 2 ? t - 1 : t);
      pBuilder->BeginPolygon();
      for (int k = 0; k < 3; ++k) {
        const float a = f * 4.0f + static_cast<float>(k);
        pBuilder->AddVertex(bOneX ? 0.0f : a, bOneX ? a : static_cast<float>(k), 0.0f);
      }
      pBuilder->EndPolygon();
    }
    state.ResumeTiming();
    benchmark::DoNotOptimize(pBuilder->BuildGeometry());
    state.PauseTiming();
    pBuilder->Release();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * uVertices);
}

void BM_XMeshBuilderWeldSpreadInX(benchmark::State& state) { BuildTriangles(state, false); }
BENCHMARK(BM_XMeshBuilderWeldSpreadInX)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_XMeshBuilderWeldAllAtOneX(benchmark::State& state) { BuildTriangles(state, true); }
BENCHMARK(BM_XMeshBuilderWeldAllAtOneX)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

// An indexed set of n vertices where every position appears twice, with
// 3n indices.
XIndexedTriangleSet* NewIndexedSet(uint32_t n) {
  auto* pSet = XSNewContainer<XIndexedTriangleSet>();
  auto* pCoords = XSNewContainer<XCoord3fSet>();
  auto* pPoints = reinterpret_cast<XCoord3f*>(XMFImpl::Resize(&pCoords->m_Coord, n, sizeof(XCoord3f), XMFImpl::kDiscard));
  for (uint32_t i = 0; i < n; ++i) pPoints[i] = XCoord3f{static_cast<float>(i / 2), 1.0f, 2.0f};
  pSet->m_pCoordSet = pCoords;
  auto* pIndex = XSNewContainer<XIndexSet>();
  auto* pValues = reinterpret_cast<uint16_t*>(XMFImpl::Resize(&pIndex->m_Index, 3 * n, 2, XMFImpl::kDiscard));
  for (uint32_t i = 0; i < 3 * n; ++i) pValues[i] = static_cast<uint16_t>((i * 7u) % n);
  pSet->m_pIndexSet = pIndex;
  pSet->m_PrimitiveCount = n;
  return pSet;
}

template <class Action>
void RunOnSet(benchmark::State& state, bool bInShape) {
  StartTools();
  const auto n = static_cast<uint32_t>(state.range(0));
  auto* pAction = static_cast<Action*>(static_cast<IXAction*>(Action::c_class.CreateInstance()));
  pAction->AddRef();
  for (auto _ : state) {
    state.PauseTiming();
    XIndexedTriangleSet* pSet = NewIndexedSet(n);
    XShape* pShape = XSNewContainer<XShape>();
    pShape->m_pGeometry = pSet;
    state.ResumeTiming();
    pAction->Apply(bInShape ? static_cast<XContainer*>(pShape) : static_cast<XContainer*>(pSet));
    state.PauseTiming();
    pShape->Release();
    state.ResumeTiming();
  }
  pAction->Release();
}

void BM_XMultiIndexSetAction(benchmark::State& state) { RunOnSet<XMultiIndexSetAction>(state, false); }
BENCHMARK(BM_XMultiIndexSetAction)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_XDeindexActionSameSet(benchmark::State& state) { RunOnSet<XDeindexAction>(state, true); }
BENCHMARK(BM_XDeindexActionSameSet)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace
