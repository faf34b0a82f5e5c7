// The OpenGL draw action on the recording driver: 2,000 landscape tile
// draws (target under 1 ms of CPU) and a frame of 10,000 shapes through the
// action (target under 4 ms).
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "XGLFakeDriver.h"
#include "qeb/xctr/XFieldDescriptor.h"
#include "qeb/xctr/XMFImpl.h"
#include "qeb/xs/XNode.h"
#include "qeb/xs/XPsShape.h"
#include "qeb/xs/XSpriteSet.h"
#include "qeb/xsogl/XGLContext.h"
#include "qeb/xsogl/XGLWindows.h"
#include "qeb/xsogl/XOglDrawAction.h"
#include "tests/support/DrawActionStart.h"

namespace {

template <class T>
T* New() {
  IXUnknown* p = T::c_class.CreateInstance();
  p->AddRef();
  return static_cast<T*>(XContainerFromUnknown(p));
}

// The recording driver counting calls, a context current on it, and a draw
// action ready for a traversal.
struct XOglDrawBenchSetup {
  XOglDrawBenchSetup() {
    StartDrawActionOnce();
    d.InstallAndInitialise();
    context.Create(1, &host, nullptr);
    d.bRecord = false;
    a = static_cast<XOglDrawAction*>(static_cast<IXAction*>(XOglDrawAction::c_class.CreateInstance()));
    a->AddRef();
  }
  ~XOglDrawBenchSetup() {
    a->Release();
    XGLWindows::GetInstance()->SetContext(nullptr);
    d.bRecord = true;
  }
  XGLFakeDriver& d = XGLFakeDriver::Get();
  XGLTestHost host;
  XGLContext context;
  XOglDrawAction* a = nullptr;
};

void BM_XOglLandscapeTwoThousandTiles(benchmark::State& state) {
  XOglDrawBenchSetup setup;
  XLandscapeGeomSet* pLand = New<XLandscapeGeomSet>();
  constexpr uint32_t kTiles = 2000;
  pLand->m_Vertices.assign(kTiles * 4 * 5, 0.0f);
  pLand->m_Indices = {0, 1, 2, 0, 2, 3};
  for (uint32_t t = 0; t < kTiles; ++t) {
    pLand->m_Tiles.push_back(t);
    pLand->m_TileTextures.push_back(100 + t % 7);
    pLand->m_BackTileTextures.push_back(t % 2 ? 200 : 0);
  }
  setup.a->Start(nullptr);
  setup.a->RefreshMethodCache();
  for (auto _ : state) setup.a->Dispatch(pLand);
  state.SetItemsProcessed(state.iterations() * kTiles);
  pLand->Release();
}
BENCHMARK(BM_XOglLandscapeTwoThousandTiles)->Unit(benchmark::kMicrosecond);

void BM_XOglTenThousandShapes(benchmark::State& state) {
  XOglDrawBenchSetup setup;
  XPsVertexDataSet* pData = New<XPsVertexDataSet>();
  pData->m_Format = 0x1406;  // float
  pData->m_Dimensions = 3;
  std::memset(XMFImpl::Resize(&pData->m_Data, 48, 1, XMFImpl::kDiscard), 0, 48);
  XPsGeoSet* pSet = New<XPsGeoSet>();
  XMFImpl::AppendInterface(pSet, QEB_FIELD_OFFSET(XPsGeoSet, m_VertexData),
                           static_cast<IXSerializable*>(pData));
  pSet->m_Type = kPsGeoType_Quads;
  pSet->m_PrimitiveCount = 1;
  XInteriorNode* pRoot = New<XInteriorNode>();
  constexpr uint32_t kShapes = 10000;
  for (uint32_t i = 0; i < kShapes; ++i) {
    XPsShape* pShape = New<XPsShape>();
    pSet->AddRef();
    pShape->m_pGeometry = pSet;
    XMFImpl::AppendInterface(pRoot, QEB_FIELD_OFFSET(XInteriorNode, m_Children),
                             static_cast<IXSerializable*>(pShape));
    pShape->Release();
  }
  for (auto _ : state) benchmark::DoNotOptimize(setup.a->Apply(pRoot));
  state.SetItemsProcessed(state.iterations() * kShapes);
  state.counters["triangles"] = setup.a->GetTriangleCount();
  pRoot->Release();
  pSet->Release();
  pData->Release();
}
BENCHMARK(BM_XOglTenThousandShapes)->Unit(benchmark::kMillisecond);

}  // namespace
