// Scene actions: one Apply's dispatch per node over a wide graph (target at
// most 20 ns a node), the bound action over one million float positions
// (at most 20 ms), a conservative clone of a 50-node mesh graph that copies
// its transform cores and the paths to them (at most 20 us), and the render
// state manager applying one attribute of every kind through a recording
// action (at most 1 us).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "qeb/xbase/ComponentRegistry.h"
#include "qeb/xbase/QebClassManager.h"
#include "qeb/xctr/QebArray.h"
#include "qeb/xctr/XActionClass.h"
#include "qeb/xctr/XContainerClass.h"
#include "qeb/xctr/XFieldDescriptor.h"
#include "qeb/xctr/XMFImpl.h"
#include "qeb/xs/XAttribute.h"
#include "qeb/xs/XBoundAction.h"
#include "qeb/xs/XCloneAction.h"
#include "qeb/xs/XGatherSceneAction.h"
#include "qeb/xs/XGeometry.h"
#include "qeb/xs/XMatrix.h"
#include "qeb/xs/XNode.h"
#include "qeb/xs/XSClassIds.h"
#include "qeb/xs/XScene.h"
#include "qeb/xs/XShader.h"
#include "qeb/xs/XStateManager.h"
#include "qeb/xs/XVertexDataSet.h"
#include "tests/support/SceneLibraryStart.h"

namespace {

template <class T>
T* XSceneActionsBenchNew() {
  StartSceneLibraryOnce();
  IXUnknown* p = T::c_class.CreateInstance();
  p->AddRef();
  return static_cast<T*>(XContainerFromUnknown(p));
}

template <class T>
T* XSceneActionsBenchAction() {
  StartSceneLibraryOnce();
  IXUnknown* p = T::c_class.CreateInstance();
  p->AddRef();
  return static_cast<T*>(static_cast<IXAction*>(p));
}

void XSceneActionsBenchAdd(XInteriorNode* pParent, XContainer* pChild) {
  XMFImpl::AppendInterface(pParent, QEB_FIELD_OFFSET(XInteriorNode, m_Children),
                           static_cast<IXSerializable*>(pChild));
  pChild->Release();
}

// 100 groups of 100 shapes under one root: 10,101 nodes, each one dispatch
// of the gather action (groups by the standard method, shapes by its own).
void BM_ApplyDispatchPerNode(benchmark::State& state) {
  auto* pRoot = XSceneActionsBenchNew<XGroup>();
  uint32_t uNodes = 1;
  for (int g = 0; g < 100; ++g) {
    auto* pGroup = XSceneActionsBenchNew<XGroup>();
    for (int s = 0; s < 100; ++s) XSceneActionsBenchAdd(pGroup, XSceneActionsBenchNew<XShape>());
    XSceneActionsBenchAdd(pRoot, pGroup);
    uNodes += 101;
  }
  IXUnknown* pSceneUnknown = XScene::c_class.CreateInstance();
  pSceneUnknown->AddRef();
  auto* pScene = static_cast<XScene*>(static_cast<IXScene*>(pSceneUnknown));
  auto* pGather = XSceneActionsBenchAction<XGatherSceneAction>();
  pGather->SetScene(pScene);
  for (auto _ : state) benchmark::DoNotOptimize(pGather->Apply(pRoot));
  state.counters["per_node"] =
      benchmark::Counter(uNodes, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  pGather->Release();
  pScene->Release();
  pRoot->Release();
}
BENCHMARK(BM_ApplyDispatchPerNode);

// A shape over a triangle set of one million positions on a helix.
void BM_BoundOneMillionFloatPositions(benchmark::State& state) {
  constexpr uint32_t kCount = 1000000;
  auto* pCoords = XSceneActionsBenchNew<XCoord3fSet>();
  auto* pPoints = reinterpret_cast<XCoord3f*>(
      XMFImpl::Resize(&pCoords->m_Coord, kCount, sizeof(XCoord3f), XMFImpl::kDiscard));
  for (uint32_t i = 0; i < kCount; ++i)
    pPoints[i] = XCoord3f{static_cast<float>(i % 1000) - 500.0f, static_cast<float>(i / 1000) * 0.5f,
                          static_cast<float>((i * 7919u) % 2000u) * 0.25f};
  auto* pSet = XSceneActionsBenchNew<XTriangleSet>();
  pSet->m_pCoordSet = pCoords;
  auto* pShape = XSceneActionsBenchNew<XShape>();
  pShape->m_pGeometry = pSet;
  auto* pBound = XSceneActionsBenchAction<XBoundAction>();
  for (auto _ : state) {
    benchmark::DoNotOptimize(pBound->Apply(pShape));
    benchmark::DoNotOptimize(pShape->m_Bounds.Radius);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kCount);
  pBound->Release();
  pShape->Release();
}
BENCHMARK(BM_BoundOneMillionFloatPositions)->Unit(benchmark::kMillisecond);

// A mesh-like graph of 50 objects: a root group, six groups each placed by
// a matrix core and holding two shapes, every shape with its own triangle
// set and positions, one shader shared by all shapes. The callback asks for
// the cores, so the clone copies them and the groups and root above them and
// shares the rest.
uint32_t XSceneActionsBenchCopyCores(XContainer* pObject, void*) {
  return pObject->GetClass()->IsKindOf(&XMatrix::c_class) ? 1u : 0u;
}

void BM_ConservativeCloneOfAFiftyNodeMesh(benchmark::State& state) {
  auto* pRoot = XSceneActionsBenchNew<XGroup>();
  auto* pShader = XSceneActionsBenchNew<XSimpleShader>();
  uint32_t uObjects = 2;
  for (int g = 0; g < 6; ++g) {
    auto* pGroup = XSceneActionsBenchNew<XGroup>();
    auto* pCore = XSceneActionsBenchNew<XMatrix>();
    XMatrix43f m;
    m.SetTranslation(static_cast<float>(g), 0.0f, 0.0f);
    pCore->SetMatrix(m);
    pGroup->m_pCore = pCore;
    for (int s = 0; s < 2; ++s) {
      auto* pCoords = XSceneActionsBenchNew<XCoord3fSet>();
      auto* pSet = XSceneActionsBenchNew<XTriangleSet>();
      pSet->m_pCoordSet = pCoords;
      auto* pShape = XSceneActionsBenchNew<XShape>();
      pShape->m_pGeometry = pSet;
      pShader->AddRef();
      pShape->m_pShader = pShader;
      XSceneActionsBenchAdd(pGroup, pShape);
      uObjects += 3;
    }
    XSceneActionsBenchAdd(pRoot, pGroup);
    uObjects += 2;
  }
  pShader->Release();
  auto* pClone = XSceneActionsBenchAction<XConservativeCloneAction>();
  pClone->SetCloneCallback(&XSceneActionsBenchCopyCores, nullptr);
  for (auto _ : state) {
    benchmark::DoNotOptimize(pClone->Apply(pRoot));
    if (pClone->GetResult() == pRoot) state.SkipWithError("nothing was copied");
  }
  state.counters["objects"] = uObjects;
  pClone->Release();
  pRoot->Release();
}
BENCHMARK(BM_ConservativeCloneOfAFiftyNodeMesh)->Unit(benchmark::kMicrosecond);

// A draw action stand-in whose attribute method only counts.
const GUID CLSID_XSceneActionsBenchRecorder = {
    0x3C91E5A2, 0x7F04, 0x4B18, {0xA6, 0x2D, 0x90, 0x1B, 0x5E, 0x77, 0xC4, 0x33}};

class XSceneActionsBenchRecorder : public XAction {
 public:
  static XActionClass c_class;
  QebClass* GetClass() override { return &c_class; }
  uint64_t uApplied = 0;
};

const QebClassInfo s_XSceneActionsBenchRecorderInfo = {"XSceneActionsBenchRecorder",
                                                       0,
                                                       sizeof(XSceneActionsBenchRecorder),
                                                       &CLSID_XSceneActionsBenchRecorder,
                                                       nullptr,
                                                       0,
                                                       0,
                                                       0,
                                                       nullptr,
                                                       nullptr};
XActionClass XSceneActionsBenchRecorder::c_class(&s_XSceneActionsBenchRecorderInfo, &XAction::c_class,
                                                 &XActionCreate<XSceneActionsBenchRecorder>, kCategoryAction,
                                                 &XActionClass::RegisterActionClass);

HRESULT XSceneActionsBenchRecord(XActionBase* a, XContainer*) {
  ++static_cast<XSceneActionsBenchRecorder*>(XAction::FromBase(a))->uApplied;
  return S_OK;
}

const XActionMethodBinding s_XSceneActionsBenchRecorderList[] = {
    {&CLSID_XAttribute, &XSceneActionsBenchRecord, 1, 0}, {nullptr, nullptr, 0, 0}};
ComponentRegistryNode s_XSceneActionsBenchRecorderNode = {nullptr,
                                                          XActionClass::kMethodTable,
                                                          nullptr,
                                                          &CLSID_XSceneActionsBenchRecorder,
                                                          "BenchRecorder_Methods",
                                                          nullptr,
                                                          s_XSceneActionsBenchRecorderList,
                                                          0};

void BM_ApplyAttributesOfEveryKind(benchmark::State& state) {
  static const bool s_bRegistered = [] {
    // Every class initialised, as the program does at start-up: the
    // attribute kinds get their ids and defaults.
    StartSceneLibraryOnce();
    QebClassManager::InitialiseAllClasses();
    ComponentRegistry::Register(&s_XSceneActionsBenchRecorderNode);
    ComponentRegistry::Distribute();
    XActionClass::OnContainerClassesChanged();
    return true;
  }();
  (void)s_bRegistered;
  auto* pRecorder = XSceneActionsBenchAction<XSceneActionsBenchRecorder>();
  XStateManager manager;
  manager.Initialise(pRecorder);
  // One attribute of every kind: a copy of each default.
  std::vector<XAttribute*> attributes;
  for (XAttribute* pDefault : XStateManagerSingleton::GetInstance()->GetDefaults()) {
    if (pDefault == nullptr) continue;
    IXUnknown* p = pDefault->GetClass()->CreateInstance();
    p->AddRef();
    attributes.push_back(static_cast<XAttribute*>(XContainerFromUnknown(p)));
  }
  for (auto _ : state)
    benchmark::DoNotOptimize(
        manager.ApplyAttributes(attributes.data(), static_cast<uint32_t>(attributes.size())));
  state.counters["kinds"] = static_cast<double>(attributes.size());
  state.counters["applied_per_call"] = static_cast<double>(pRecorder->uApplied) /
                                       static_cast<double>(std::max<int64_t>(state.iterations(), 1));
  if (pRecorder->uApplied == 0) state.SkipWithError("no attribute reached the action");
  for (XAttribute* p : attributes) p->Release();
  pRecorder->Release();
}
BENCHMARK(BM_ApplyAttributesOfEveryKind);

}  // namespace
