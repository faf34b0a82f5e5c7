// The cull-and-sort action on a frame of 10,000 shapes, each under its own
// matrix, in 100 groups: the walk that files them into their bins, the
// back-to-front sort against a camera and the draw list written from them.
#include <benchmark/benchmark.h>

#include <vector>

#include "qeb/xctr/QebArray.h"
#include "qeb/xctr/XFieldDescriptor.h"
#include "qeb/xctr/XMFImpl.h"
#include "qeb/xs/XCamera.h"
#include "qeb/xs/XMatrix.h"
#include "qeb/xs/XNode.h"
#include "qeb/xs/XSelector.h"
#include "qeb/xs/XCullSortAction.h"
#include "tests/support/DrawActionStart.h"

namespace {

void Add(XInteriorNode* pParent, XContainer* pChild) {
  XMFImpl::AppendInterface(pParent, QEB_FIELD_OFFSET(XInteriorNode, m_Children),
                           static_cast<IXSerializable*>(pChild));
  pChild->Release();  // the parent keeps it
}

void BM_CullAndSortTenThousandShapes(benchmark::State& state) {
  StartDrawActionOnce();
  XInteriorNode* pRoot = XSNewContainer<XInteriorNode>();
  uint32_t uSeed = 12345;
  for (int g = 0; g < 100; ++g) {
    XGroup* pGroup = XSNewContainer<XGroup>();
    for (int s = 0; s < 100; ++s) {
      XGroup* pMoved = XSNewContainer<XGroup>();
      XMatrix* pMatrix = XSNewContainer<XMatrix>();
      uSeed = uSeed * 1664525u + 1013904223u;
      pMatrix->m_Matrix.m41 = static_cast<float>(uSeed % 1000u);
      pMatrix->m_Matrix.m43 = -static_cast<float>((uSeed >> 10) % 500u);
      pMoved->m_pCore = pMatrix;
      XShape* pShape = XSNewContainer<XShape>();
      pShape->m_Bounds.Radius = 1.0f;
      if (s % 4 == 0) pShape->m_Flags = 2;  // a quarter transparent
      Add(pMoved, pShape);
      Add(pGroup, pMoved);
    }
    Add(pRoot, pGroup);
  }
  auto* pAction =
      static_cast<XCullSortAction*>(static_cast<IXAction*>(XCullSortAction::c_class.CreateInstance()));
  pAction->AddRef();
  pAction->SetBinCount(4);
  pAction->SetBinSortMode(2, XCullSortAction::kSortByKey);
  pAction->SetBinSortMode(3, XCullSortAction::kSortBackToFront);
  pAction->SetGeomClassBin(0, 2);
  pAction->SetGeomClassBin(1, 3);
  auto* pCamera = new XCamera();
  pCamera->AddRef();
  pCamera->SetPosition(XVector3f{500.0f, 0.0f, 50.0f});
  size_t uEntries = 0;
  for (auto _ : state) {
    pAction->Reset();
    pAction->Apply(pRoot);
    pAction->ClearSceneFlags();
    pAction->SetBinsCamera(2, 3, pCamera);
    pAction->SetSceneFlags(2, 3, true);
    XDisplayList* pList = pAction->SortBins();
    uEntries = pList->m_Children ? pList->m_Children->GetElementCount() : 0;
    benchmark::DoNotOptimize(pList);
  }
  state.counters["entries"] = static_cast<double>(uEntries);
  pAction->SetBinsCamera(2, 3, nullptr);
  pCamera->Release();
  pAction->Release();
  pRoot->Release();
}
BENCHMARK(BM_CullAndSortTenThousandShapes)->Unit(benchmark::kMillisecond);

}  // namespace
