// The OpenGL draw action on the recording driver: 2,000 landscape tile
// draws (target under 1 ms of CPU), a frame of 10,000 shapes through the
// action (target under 4 ms) and a particle set of 10,000 particles built
// again by the particle batch (target at most 0.5 ms).
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "XGLFakeDriver.h"
#include "qeb/xctr/XFieldDescriptor.h"
#include "qeb/xctr/XMFImpl.h"
#include "qeb/xmath/XColor.h"
#include "qeb/xmath/XCoord.h"
#include "qeb/xrm/XSpriteArrays.h"
#include "qeb/xs/XNode.h"
#include "qeb/xs/XPsProg.h"
#include "qeb/xs/XPsShaderInstance.h"
#include "qeb/xs/XPsShape.h"
#include "qeb/xs/XSpriteSet.h"
#include "qeb/xsogl/XGLContext.h"
#include "qeb/xsogl/XGLWindows.h"
#include "qeb/xsogl/XOglDrawAction.h"
#include "tests/support/DrawActionStart.h"

namespace {

// Returns a new container with one reference that the caller must release or hand on to a field.
// The cast goes through XContainerFromUnknown, so T must derive from XContainer.
template <class T>
T* New() {
  IXUnknown* p = T::c_class.CreateInstance();
  p->AddRef();
  return static_cast<T*>(XContainerFromUnknown(p));
}

// The recording driver counting calls, a context current on it, and a draw
// action ready for a traversal.
struct XOglDrawBenchSetup {
  // The driver is installed and a context made current before the action is created. Recording is
  // then switched off, so that storing each call does not weigh on the timings.
  XOglDrawBenchSetup() {
    StartDrawActionOnce();
    d.InstallAndInitialise();
    context.Create(1, &host, nullptr);
    d.bRecord = false;
    a = static_cast<XOglDrawAction*>(static_cast<IXAction*>(XOglDrawAction::c_class.CreateInstance()));
    a->AddRef();
  }
  // The action goes first, while its context is still current. The context is then detached before
  // the members are destroyed, and recording is restored because the driver is one shared object
  // that outlives this set-up.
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
  // Four vertices of five floats for each tile, 40,000 zeros in all; the draws are what is
  // measured, so the positions do not matter.
  pLand->m_Vertices.assign(kTiles * 4 * 5, 0.0f);
  pLand->m_Indices = {0, 1, 2, 0, 2, 3};
  for (uint32_t t = 0; t < kTiles; ++t) {
    pLand->m_Tiles.push_back(t);
    // Textures run from 100 to 106 and start again, so neighbouring tiles never share one and each
    // tile needs a texture change. The back texture alternates between 0 and 200 in the same way.
    pLand->m_TileTextures.push_back(100 + t % 7);
    pLand->m_BackTileTextures.push_back(t % 2 ? 200 : 0);
  }
  // Dispatch is called directly here rather than through Apply, so the traversal is started and
  // the method cache filled by hand first.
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
  // Four vertices of three 4-byte floats make 48 bytes, enough for the single quad.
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
    // All 10,000 shapes share one geometry set, and each shape's field owns a reference to it,
    // hence one AddRef for each shape. The creator's own reference is released after the loop.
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

void BM_XOglTenThousandParticlesRebuilt(benchmark::State& state) {
  XOglDrawBenchSetup setup;
  setup.a->Start(nullptr);
  setup.a->RefreshMethodCache();
  // A bound program that takes the particle batch's three inputs.
  XPsShaderInstance* pShader = New<XPsShaderInstance>();
  pShader->m_Prototype = New<XPsShaderPrototype>();
  pShader->m_Prototype->m_ApiHandle = 7;
  // The driver's table gives the three attribute names fixed locations, so no real program has to
  // be compiled or linked.
  setup.d.attribLocations = {{"INvertPosition", 0}, {"INvertTexCoord1", 1}, {"INvertColour", 2}};
  // The pointer is stored without an AddRef, so it must be cleared before pShader is released
  // below; the action outlives the shader.
  setup.a->m_pCurrentShaderInstance = pShader;
  // Every array a smoke emitter gives: sizes, colours, alphas, frames of a
  // sheet of four columns and turns.
  constexpr uint32_t kParticles = 10000;
  XPsParticleSet* pSet = New<XPsParticleSet>();
  pSet->m_PageFrameWidth = 4;
  // Four columns of width 0.25 span the sheet, and the height of 0.25 gives four rows, which
  // matches the frame numbers 0 to 15 below.
  pSet->m_FrameWidth = pSet->m_FrameHeight = 0.25f;
  pSet->m_StretchMul = 1.0f;
  XArrayView<XCoord4f> positions = XArrayResize<XCoord4f>(pSet->m_PositionSize, kParticles);
  XArrayView<XColor4f> colours = XArrayResize<XColor4f>(pSet->m_Color, kParticles);
  XArrayView<float> alphas = XArrayResize<float>(pSet->m_Alpha, kParticles);
  XArrayView<float> frames = XArrayResize<float>(pSet->m_Frame, kParticles);
  XArrayView<float> rotations = XArrayResize<float>(pSet->m_Rotation, kParticles);
  for (uint32_t i = 0; i < kParticles; ++i) {
    // Lays the particles on a grid of 100 by 100, each of size 3: particle 250 is at x 50, y 2.
    positions[i] = XCoord4f{static_cast<float>(i % 100), static_cast<float>(i / 100), 0.0f, 3.0f};
    colours[i] = XColor4f{0.5f, 0.5f, 0.5f, 1.0f};
    alphas[i] = 0.5f;
    frames[i] = static_cast<float>(i % 16);
    rotations[i] = 0.001f * static_cast<float>(i);
  }
  for (auto _ : state) {
    // The mark comes before every Dispatch, so that each pass measures a rebuild and not the
    // drawing of vertices kept from the pass before.
    pSet->SetChanged();  // as its emitter marks it every frame
    setup.a->Dispatch(pSet);
  }
  state.SetItemsProcessed(state.iterations() * kParticles);
  setup.a->m_pCurrentShaderInstance = nullptr;
  pSet->Release();
  pShader->Release();
}
BENCHMARK(BM_XOglTenThousandParticlesRebuilt)->Unit(benchmark::kMicrosecond);

}  // namespace
