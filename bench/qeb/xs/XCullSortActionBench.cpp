// The cull-and-sort action on the frames it is built for:
// - 10,000 shapes under 2,000 transforms in the render manager's 161 bins:
//   the walk that files them, the sort and the display list written
//   (target: under 1 ms, and no allocation once the pools have grown);
// - 1,000 particle shapes of 50 shaders grouped by key at the end of the
//   walk (target: under 0.3 ms);
// - 5,000 shapes in the distance bands of detail switches, in a bin sorted
//   by depth, against the same graph without bands (Arg 1 and Arg 0).
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench/support/BenchAllocationCount.h"
#include "qeb/xctr/QebArray.h"
#include "qeb/xctr/XFieldDescriptor.h"
#include "qeb/xctr/XMFImpl.h"
#include "qeb/xs/XCamera.h"
#include "qeb/xs/XCullSortAction.h"
#include "qeb/xs/XExportAttribute.h"
#include "qeb/xs/XMatrix.h"
#include "qeb/xs/XNode.h"
#include "qeb/xs/XPsShaderInstance.h"
#include "qeb/xs/XPsShape.h"
#include "qeb/xs/XSelector.h"
#include "tests/support/DrawActionStart.h"

namespace {

void Add(XInteriorNode* pParent, XContainer* pChild) {
  XMFImpl::AppendInterface(pParent, QEB_FIELD_OFFSET(XInteriorNode, m_Children),
                           static_cast<IXSerializable*>(pChild));
  pChild->Release();  // the parent keeps it
}

// A group moved by a pseudo-random offset (one reference for the caller).
XGroup* MovedGroup(uint32_t& rSeed) {
  XGroup* pMoved = XSNewContainer<XGroup>();
  XMatrix* pMatrix = XSNewContainer<XMatrix>();
  rSeed = rSeed * 1664525u + 1013904223u;
  pMatrix->m_Matrix.m41 = static_cast<float>(rSeed % 1000u);
  pMatrix->m_Matrix.m43 = -static_cast<float>((rSeed >> 10) % 500u);
  pMoved->m_pCore = pMatrix;
  return pMoved;
}

XShape* BoundedShape(bool bTransparent) {
  XShape* pShape = XSNewContainer<XShape>();
  pShape->m_Bounds.Radius = 1.0f;
  if (bTransparent) pShape->m_Flags = 2;
  return pShape;
}

// The action set up as the render manager sets it up.
XCullSortAction* RenderManagerAction() {
  auto* pAction =
      static_cast<XCullSortAction*>(static_cast<IXAction*>(XCullSortAction::c_class.CreateInstance()));
  pAction->AddRef();
  pAction->SetBinCount(161);
  pAction->SetGeomClassBin(0, 0);
  pAction->SetGeomClassBin(1, 1);
  for (uint32_t i = 0; i < 160; ++i) pAction->SetBinSortMode(i, XCullSortAction::kSortNone);
  pAction->SetBinSortMode(160, XCullSortAction::kSortOff);
  return pAction;
}

// One frame: reset, the walk, the bins of the layer given their camera and
// flagged, the display list; answers its entries.
uint32_t CullFrame(XCullSortAction* pAction, XContainer* pRoot, IXCamera* pCamera, uint32_t uBinA, uint32_t uBinB) {
  pAction->Reset();
  pAction->Apply(pRoot);
  pAction->ClearSceneFlags();
  pAction->SetBinsCamera(uBinA, uBinB, pCamera);
  pAction->SetSceneFlags(uBinA, uBinB, 1);
  XDisplayList* pList = pAction->SortBins();
  benchmark::DoNotOptimize(pList);
  return pList && pList->m_Children ? pList->m_Children->GetElementCount() : 0;
}

void BM_CullSortAndFillTenThousandShapesUnderTwoThousandTransforms(benchmark::State& state) {
  StartDrawActionOnce();
  XInteriorNode* pRoot = XSNewContainer<XInteriorNode>();
  uint32_t uSeed = 12345;
  for (int t = 0; t < 2000; ++t) {
    XGroup* pMoved = MovedGroup(uSeed);
    for (int s = 0; s < 5; ++s) Add(pMoved, BoundedShape(s == 0));  // a fifth transparent
    Add(pRoot, pMoved);
  }
  XCullSortAction* pAction = RenderManagerAction();
  auto* pCamera = new XCamera();
  pCamera->AddRef();
  pCamera->SetPosition(XVector3f{500.0f, 0.0f, 50.0f});
  // The pools and bins grow on the first frames; the timed ones reuse them.
  for (int i = 0; i < 3; ++i) CullFrame(pAction, pRoot, pCamera, 0, 1);
  uint32_t uEntries = 0;
  const uint64_t uBefore = BenchAllocationCount();
  uint64_t uFrames = 0;
  for (auto _ : state) {
    uEntries = CullFrame(pAction, pRoot, pCamera, 0, 1);
    ++uFrames;
  }
  state.counters["entries"] = static_cast<double>(uEntries);
  state.counters["allocations_per_frame"] =
      static_cast<double>(BenchAllocationCount() - uBefore) / static_cast<double>(uFrames ? uFrames : 1);
  pAction->SetBinsCamera(0, 1, nullptr);
  pCamera->Release();
  pAction->Release();
  pRoot->Release();
}
BENCHMARK(BM_CullSortAndFillTenThousandShapesUnderTwoThousandTransforms)->Unit(benchmark::kMillisecond);

// An effect that is always active.
class BenchEffect : public XPfxEffectBase {
 public:
  BenchEffect() {
    InitMultiFields(&XPfxEffectBase::c_class);
    SetContainerId(static_cast<uint16_t>(XPfxEffectBase::c_class.GetDispatchIndex()));
  }
  uint32_t IsActive() override { return 1; }
};

void BM_GroupAThousandParticleShapesOfFiftyShaders(benchmark::State& state) {
  StartDrawActionOnce();
  auto* pEffect = new BenchEffect;
  pEffect->AddRef();
  std::vector<XPsShaderInstance*> shaders;
  for (int i = 0; i < 50; ++i) shaders.push_back(XSNewContainer<XPsShaderInstance>());
  uint32_t uSeed = 99;
  for (uint32_t i = 0; i < XCullSortAction::kMaxParticleShapes; ++i) {
    auto* pParticle = XSNewContainer<XPsShape>();
    uSeed = uSeed * 1664525u + 1013904223u;
    XPsShaderInstance* pShader = shaders[(uSeed >> 8) % shaders.size()];
    pShader->AddRef();
    pParticle->m_pShader = pShader;
    Add(pEffect, pParticle);
  }
  XCullSortAction* pAction = RenderManagerAction();
  for (auto _ : state) {
    pAction->Reset();
    pAction->Apply(pEffect);
    benchmark::DoNotOptimize(pAction->GetBinItemCount(0));
  }
  state.counters["filed"] = static_cast<double>(pAction->GetBinItemCount(0));
  pAction->Release();
  for (XPsShaderInstance* p : shaders) p->Release();
  pEffect->Release();
}
BENCHMARK(BM_GroupAThousandParticleShapesOfFiftyShaders)->Unit(benchmark::kMicrosecond);

// 5,000 shapes in 1,000 groups of five; with bands each group is a detail
// switch whose five children get the bands up to 100, 200, ... 500.
void BM_FiveThousandShapesInADepthSortedBin(benchmark::State& state) {
  StartDrawActionOnce();
  const bool bBands = state.range(0) != 0;
  XInteriorNode* pRoot = XSNewContainer<XInteriorNode>();
  uint32_t uSeed = 777;
  for (int g = 0; g < 1000; ++g) {
    XGroup* pMoved = MovedGroup(uSeed);
    XGroup* pDetail = XSNewContainer<XGroup>();
    if (bBands) {
      auto* pSwitch = XSNewContainer<XDetailSwitch>();
      uint8_t* pRange = XMFImpl::Resize(&pSwitch->m_Range, 5, sizeof(float), XMFImpl::kDiscard);
      for (int i = 0; i < 5; ++i) {
        const float f = 100.0f * static_cast<float>(i + 1);
        std::memcpy(pRange + sizeof(float) * static_cast<size_t>(i), &f, sizeof(float));
      }
      pDetail->m_pCore = pSwitch;
    }
    for (int s = 0; s < 5; ++s) Add(pDetail, BoundedShape(false));
    Add(pMoved, pDetail);
    Add(pRoot, pMoved);
  }
  XCullSortAction* pAction = RenderManagerAction();
  pAction->SetBinSortMode(0, XCullSortAction::kSortBackToFront);
  auto* pCamera = new XCamera();
  pCamera->AddRef();
  pCamera->SetPosition(XVector3f{500.0f, 0.0f, 50.0f});
  uint32_t uEntries = 0;
  for (auto _ : state) uEntries = CullFrame(pAction, pRoot, pCamera, 0, 1);
  state.counters["entries"] = static_cast<double>(uEntries);
  pAction->SetBinsCamera(0, 1, nullptr);
  pCamera->Release();
  pAction->Release();
  pRoot->Release();
}
BENCHMARK(BM_FiveThousandShapesInADepthSortedBin)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
