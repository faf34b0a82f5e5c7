// The geometry bakers' costs: interleaving 100,000 vertices of four streams
// (texture coordinates, colour, normal, position) beside copying the same
// bytes in the same run, and of all five streams at the palette weights'
// limit of 8,192 vertices; quantising 1,000,000 positions for target 4
// (target under 20 ms); flattening 1,000 shapes under 100 transforms, the
// bake alone and both passes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "qeb/xctr/XFieldDescriptor.h"
#include "qeb/xctr/XMFImpl.h"
#include "qeb/xmath/XColor.h"
#include "qeb/xmath/XCoord.h"
#include "qeb/xs/XFlattenAction.h"
#include "qeb/xs/XGeometry.h"
#include "qeb/xs/XMatrix.h"
#include "qeb/xs/XNode.h"
#include "qeb/xs/XShader.h"
#include "qeb/xs/XSkin.h"
#include "qeb/xs/XTextureStage.h"
#include "qeb/xs/XVertexDataSet.h"
#include "qeb/xsaux/XGeoquantAction.h"
#include "qeb/xsaux/XInterleaveGeometryAction.h"
#include "tests/support/ContentToolsStart.h"

namespace {

template <class T>
T* NewBakingAction() {
  StartContentToolsOnce();
  IXUnknown* p = T::c_class.CreateInstance();
  p->AddRef();
  return static_cast<T*>(static_cast<IXAction*>(p));
}

template <class T>
void Fill(QebArray** pp, uint32_t n, const T& value) {
  auto* p = reinterpret_cast<T*>(XMFImpl::Resize(pp, n, sizeof(T), XMFImpl::kDiscard));
  for (uint32_t i = 0; i < n; ++i) p[i] = value;
}

// A textured shape over a triangle set of n vertices with every stream; the
// palette weights (two a vertex) only with bWeights.
XShape* NewStreamsShape(uint32_t n, bool bWeights) {
  StartContentToolsOnce();
  auto* pShape = XSNewContainer<XShape>();
  auto* pShader = XSNewContainer<XSimpleShader>();
  auto* pStage = XSNewContainer<XTextureStage>();
  XMFImpl::AppendInterface(pShader, QEB_FIELD_OFFSET(XSimpleShader, m_TextureStages),
                           static_cast<IXSerializable*>(static_cast<XContainer*>(pStage)));
  pStage->Release();
  pShape->m_pShader = pShader;
  auto* pSet = XSNewContainer<XTriangleSet>();
  auto* pCoords = XSNewContainer<XCoord3fSet>();
  Fill(&pCoords->m_Coord, n, XCoord3f{1.0f, 2.0f, 3.0f});
  pSet->m_pCoordSet = pCoords;
  auto* pNormals = XSNewContainer<XNormal3fSet>();
  Fill(&pNormals->m_Normal, n, XCoord3f{0.0f, 0.0f, 1.0f});
  pSet->m_pNormalSet = pNormals;
  auto* pColours = XSNewContainer<XColor4ubSet>();
  Fill(&pColours->m_Color, n, XColor4ub{1, 2, 3, 4});
  pSet->m_pColorSet = pColours;
  auto* pTexCoords = XSNewContainer<XTexCoord2fSet>();
  Fill(&pTexCoords->m_TexCoord, n, XCoord2f{0.5f, 0.5f});
  pSet->m_pTexCoordSet = pTexCoords;
  if (bWeights) {
    auto* pWeights = XSNewContainer<XPaletteWeightSet>();
    pWeights->m_WeightCount = 2;
    Fill(&pWeights->m_Weight, 2 * n, 0.5f);
    Fill(&pWeights->m_Indices, 2 * n, static_cast<uint8_t>(3));
    pSet->m_pWeightSet = pWeights;
  }
  pShape->m_pGeometry = pSet;
  return pShape;
}

void Interleave(benchmark::State& state, bool bWeights) {
  const auto n = static_cast<uint32_t>(state.range(0));
  XShape* pShape = NewStreamsShape(n, bWeights);
  XContainer* pSource = pShape->m_pGeometry;
  pSource->AddRef();
  XInterleaveGeometryAction* pAction = NewBakingAction<XInterleaveGeometryAction>();
  pAction->SetTarget(9);
  pAction->SetInterleaveNormals(1);
  for (auto _ : state) {
    pAction->Apply(pShape);
    state.PauseTiming();
    if (!pShape->m_pGeometry->GetClass()->IsKindOf(&XInterleavedGeoSet::c_class)) state.SkipWithError("not interleaved");
    pSource->AddRef();
    pShape->m_pGeometry->Release();
    pShape->m_pGeometry = pSource;  // the float source again
    state.ResumeTiming();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * n);
  pAction->Release();
  pSource->Release();
  pShape->Release();
}

void BM_XInterleaveFourStreams(benchmark::State& state) { Interleave(state, false); }
BENCHMARK(BM_XInterleaveFourStreams)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_XInterleaveFiveStreams(benchmark::State& state) { Interleave(state, true); }
BENCHMARK(BM_XInterleaveFiveStreams)->Arg(8192)->Unit(benchmark::kMillisecond);

// The same bytes as the four-stream record (8 + 4 + 12 + 12 a vertex),
// copied stream by stream into one buffer.
void BM_XInterleaveCopySameBytes(benchmark::State& state) {
  const auto n = static_cast<size_t>(state.range(0));
  std::vector<uint8_t> tex(n * 8, 1), colour(n * 4, 2), normal(n * 12, 3), position(n * 12, 4), out(n * 36);
  for (auto _ : state) {
    uint8_t* p = out.data();
    for (const std::vector<uint8_t>* pStream : {&tex, &colour, &normal, &position}) {
      std::memcpy(p, pStream->data(), pStream->size());
      p += pStream->size();
    }
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(n));
}
BENCHMARK(BM_XInterleaveCopySameBytes)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_XGeoquantPositionsTarget4(benchmark::State& state) {
  const auto n = static_cast<uint32_t>(state.range(0));
  StartContentToolsOnce();
  auto* pShape = XSNewContainer<XShape>();
  auto* pSet = XSNewContainer<XTriangleSet>();
  pShape->m_pGeometry = pSet;
  auto* pCoords = XSNewContainer<XCoord3fSet>();
  auto* pPoints = reinterpret_cast<XCoord3f*>(XMFImpl::Resize(&pCoords->m_Coord, n, sizeof(XCoord3f), XMFImpl::kDiscard));
  for (uint32_t i = 0; i < n; ++i)
    pPoints[i] = XCoord3f{static_cast<float>(i % 1000) * 0.01f, -3.5f, static_cast<float>(i % 7)};
  XGeoquantAction* pAction = NewBakingAction<XGeoquantAction>();
  pAction->SetTarget(4);
  for (auto _ : state) {
    state.PauseTiming();
    pCoords->AddRef();
    if (pSet->m_pCoordSet != nullptr) pSet->m_pCoordSet->Release();
    pSet->m_pCoordSet = pCoords;  // the float positions again
    state.ResumeTiming();
    pAction->Apply(pShape);
  }
  if (!pSet->m_pCoordSet->GetClass()->IsKindOf(&XCoord3sSet_1uScale::c_class)) state.SkipWithError("not quantised");
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * n);
  pAction->Release();
  pCoords->Release();
  pShape->Release();
}
BENCHMARK(BM_XGeoquantPositionsTarget4)->Arg(1000000)->Unit(benchmark::kMillisecond);

// 100 groups, each moved by a transform core over 10 shapes of 24
// vertices; a new root holds them for each run (the root is flattened in
// place, the groups below it are copied).
void Flatten(benchmark::State& state, uint32_t uFlags) {
  StartContentToolsOnce();
  std::vector<XGroup*> groups;
  for (uint32_t g = 0; g < 100; ++g) {
    auto* pGroup = XSNewContainer<XGroup>();
    auto* pMove = XSNewContainer<XTransform>();
    pMove->SetTranslate(XVector3f{static_cast<float>(g), 1.0f, 0.0f});
    pMove->SetChanged();
    pGroup->m_pCore = pMove;
    for (uint32_t s = 0; s < 10; ++s) {
      auto* pInner = XSNewContainer<XGroup>();
      XShape* pShape = NewStreamsShape(24, false);
      XMFImpl::AppendInterface(pInner, QEB_FIELD_OFFSET(XInteriorNode, m_Children),
                               static_cast<IXSerializable*>(static_cast<XContainer*>(pShape)));
      pShape->Release();
      XMFImpl::AppendInterface(pGroup, QEB_FIELD_OFFSET(XInteriorNode, m_Children),
                               static_cast<IXSerializable*>(static_cast<XContainer*>(pInner)));
      pInner->Release();
    }
    groups.push_back(pGroup);
  }
  XFlattenAction* pAction = NewBakingAction<XFlattenAction>();
  pAction->SetFlattenFlags(uFlags);
  for (auto _ : state) {
    state.PauseTiming();
    auto* pRoot = XSNewContainer<XGroup>();
    for (XGroup* pGroup : groups)
      XMFImpl::AppendInterface(pRoot, QEB_FIELD_OFFSET(XInteriorNode, m_Children),
                               static_cast<IXSerializable*>(static_cast<XContainer*>(pGroup)));
    state.ResumeTiming();
    pAction->Apply(pRoot);
    state.PauseTiming();
    pRoot->Release();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 1000);
  pAction->Release();
  for (XGroup* pGroup : groups) pGroup->Release();
}

void BM_XFlattenBake1000Shapes(benchmark::State& state) { Flatten(state, XFlattenAction::kFlatten_BakeTransforms); }
BENCHMARK(BM_XFlattenBake1000Shapes)->Unit(benchmark::kMillisecond);

void BM_XFlattenBoth1000Shapes(benchmark::State& state) {
  Flatten(state, XFlattenAction::kFlatten_Hierarchy | XFlattenAction::kFlatten_BakeTransforms);
}
BENCHMARK(BM_XFlattenBoth1000Shapes)->Unit(benchmark::kMillisecond);

}  // namespace
