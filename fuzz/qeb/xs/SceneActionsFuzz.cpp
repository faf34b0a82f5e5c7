// Scene graphs from arbitrary object files (bundles and level files carry
// them) walked by the scene actions: search by name, path and class, bound,
// detail centres, gather into a scene (with its transforms), clone,
// conservative clone, verify, compare against a clone, and cull and sort
// into bins with a camera and flagged bins, written into a display list. A
// graph may hold cycles and objects in unexpected places (detail ranges
// longer than their children, selected children past the list, levels of
// detail that are no number, huge bone lists); every walk must end. Last
// the geometry bakers run on copies of it: flatten (by the input's size,
// either pass or both), the quantiser at every target and the interleaver
// (vertex arrays of disagreeing lengths among them).
#include <cstddef>
#include <cstdint>

#include "fuzz/qeb/xs/SceneObjectFuzzSupport.h"
#include "qeb/stream/XMemoryStream.h"
#include "qeb/xs/XBoundAction.h"
#include "qeb/xs/XCloneAction.h"
#include "qeb/xs/XCamera.h"
#include "qeb/xs/XCompareGraphsAction.h"
#include "qeb/xs/XCullSortAction.h"
#include "qeb/xs/XGatherSceneAction.h"
#include "qeb/xs/XNode.h"
#include "qeb/xs/XScene.h"
#include "qeb/xs/XSearchAction.h"
#include "qeb/xs/XUpdateAction.h"
#include "qeb/xs/XVerifyAction.h"
#include "qeb/xs/XFlattenAction.h"
#include "qeb/xsaux/XGeoquantAction.h"
#include "qeb/xsaux/XInterleaveGeometryAction.h"
#include "tests/support/ContentToolsStart.h"

namespace {

template <class T>
T* SceneActionsFuzzNew() {
  IXUnknown* p = T::c_class.CreateInstance();
  p->AddRef();
  return static_cast<T*>(static_cast<IXAction*>(p));
}

uint32_t SceneActionsFuzzCopyEveryOther(XContainer* p, void*) {
  return (reinterpret_cast<uintptr_t>(p) >> 4) & 1u;
}

// A whole copy of the graph (one reference), or null.
XContainer* SceneActionsFuzzCopy(XContainer* pGraph) {
  XCloneAction* pClone = SceneActionsFuzzNew<XCloneAction>();
  pClone->SetCloneMode(2);
  XContainer* pCopy = nullptr;
  if (pClone->Apply(pGraph) >= 0 && pClone->GetResult() != nullptr) {
    pCopy = pClone->GetResult();
    pCopy->AddRef();
  }
  pClone->Release();
  return pCopy;
}

// The bakers, each on a copy of its own so that each sees the graph as read.
void SceneActionsFuzzBake(XContainer* pGraph, size_t uSize) {
  if (XContainer* pCopy = SceneActionsFuzzCopy(pGraph)) {
    XFlattenAction* pFlatten = SceneActionsFuzzNew<XFlattenAction>();
    pFlatten->SetFlattenFlags(static_cast<uint32_t>(uSize % 4));
    pFlatten->Apply(pCopy);
    pFlatten->Release();
    pCopy->Release();
  }
  for (const int32_t iTarget : {3, 4, 5, 9, 10}) {
    XContainer* pCopy = SceneActionsFuzzCopy(pGraph);
    if (pCopy == nullptr) break;
    XGeoquantAction* pQuantise = SceneActionsFuzzNew<XGeoquantAction>();
    pQuantise->SetTarget(iTarget);
    pQuantise->Apply(pCopy);
    pQuantise->Release();
    pCopy->Release();
  }
  if (XContainer* pCopy = SceneActionsFuzzCopy(pGraph)) {
    XInterleaveGeometryAction* pInterleave = SceneActionsFuzzNew<XInterleaveGeometryAction>();
    pInterleave->SetTarget(9);
    pInterleave->SetInterleaveNormals(static_cast<uint8_t>(uSize & 1));
    pInterleave->SetStripped(static_cast<uint8_t>((uSize >> 1) & 1));
    if ((uSize & 4) != 0) pInterleave->SetConstantColor();
    pInterleave->Apply(pCopy);
    pInterleave->Release();
    // The interleaved copy bounded.
    XBoundAction* pBound = SceneActionsFuzzNew<XBoundAction>();
    pBound->Apply(pCopy);
    pBound->Release();
    pCopy->Release();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  StartContentToolsOnce();
  IXSerializable* pRoot = SceneFuzzReadObject(pData, uSize);
  if (pRoot == nullptr) return 0;
  if (!pRoot->GetClass()->IsKindOf(&XContainer::c_class)) {
    pRoot->Release();
    return 0;
  }
  XContainer* pGraph = XContainerFromUnknown(pRoot);

  XSearchAction* pSearch = SceneActionsFuzzNew<XSearchAction>();
  pSearch->SetSearchName("Root|Arm|HandR");
  pSearch->Apply(pGraph);
  pSearch->SetSearchName("shape");
  pSearch->Apply(pGraph);
  pSearch->SetSearchClass(&XShape::c_class);
  pSearch->Apply(pGraph);
  pSearch->Release();

  XBoundAction* pBound = SceneActionsFuzzNew<XBoundAction>();
  pBound->SetUpdateFlags(uSize & 0xB);
  pBound->SetDescendStatic(static_cast<uint8_t>(uSize & 1));
  pBound->Apply(pGraph);
  pBound->Release();

  XUpdateDetailCentersAction* pCentres = SceneActionsFuzzNew<XUpdateDetailCentersAction>();
  pCentres->Apply(pGraph);
  pCentres->Release();

  // Gathered into a scene whose transforms are then asked for.
  IXUnknown* pSceneUnknown = XScene::c_class.CreateInstance();
  pSceneUnknown->AddRef();
  auto* pScene = static_cast<XScene*>(static_cast<IXScene*>(pSceneUnknown));
  XGatherSceneAction* pGather = SceneActionsFuzzNew<XGatherSceneAction>();
  pGather->SetScene(pScene);
  pGather->Apply(pGraph);
  pGather->Release();
  for (uint32_t i = 0; i < pScene->GetLightCount(); ++i) {
    XContainer* pNode = nullptr;
    const void* pFrom = nullptr;
    const XMatrix43f* pWorld = nullptr;
    if (pScene->GetLight(i, &pNode, &pFrom) >= 0) pScene->GetLightTransform(pNode, pFrom, &pWorld);
  }
  pScene->Release();

  XCloneAction* pClone = SceneActionsFuzzNew<XCloneAction>();
  pClone->SetCloneMode(static_cast<int32_t>(uSize % 3));
  XContainer* pCopy = nullptr;
  if (pClone->Apply(pGraph) >= 0 && pClone->GetResult() != nullptr) {
    pCopy = pClone->GetResult();
    pCopy->AddRef();
  }
  pClone->Release();

  XConservativeCloneAction* pConservative = SceneActionsFuzzNew<XConservativeCloneAction>();
  pConservative->SetCloneCallback(&SceneActionsFuzzCopyEveryOther, nullptr);
  pConservative->Apply(pGraph);
  pConservative->Release();

  QebPtr<IXMemoryMappedStream> pReport;
  pReport.Attach(QebCreateMemoryStream(nullptr, 0));
  XVerifyAction* pVerify = SceneActionsFuzzNew<XVerifyAction>();
  pVerify->SetOutput(pReport);
  pVerify->Apply(pGraph);
  pVerify->SetOutput(nullptr);
  pVerify->Release();

  if (pCopy != nullptr) {
    XCompareGraphsAction* pCompare = SceneActionsFuzzNew<XCompareGraphsAction>();
    pCompare->SetOtherRoot(pCopy);
    pCompare->SetCompareMode(static_cast<int32_t>(uSize & 1));
    pCompare->Apply(pGraph);
    pCompare->SetOtherRoot(nullptr);
    pCompare->Release();
    pCopy->Release();
  }
  // Culled as a frame does it: the render manager's bins, each pair with a
  // camera, every bin flagged, the display list written.
  XCullSortAction* pCull = SceneActionsFuzzNew<XCullSortAction>();
  pCull->SetBinCount(161);
  pCull->SetGeomClassBin(0, 0);
  pCull->SetGeomClassBin(1, 1);
  for (uint32_t i = 0; i < 160; ++i) pCull->SetBinSortMode(i, static_cast<uint32_t>((uSize + i) % 4));
  pCull->SetBinSortMode(160, XCullSortAction::kSortOff);
  QebPtr<XCamera> pCamera = new XCamera;
  pCamera->SetPosition(XVector3f{0.0f, 0.0f, 100.0f});
  for (uint32_t i = 0; i < 160; i += 2) pCull->SetBinsCamera(i, i + 1, pCamera.Get());
  pCull->SetCullZeroScale((uSize & 2) != 0);
  for (uint32_t uPass = 0; uPass < 2; ++uPass) {
    pCull->Reset();
    pCull->SetFrameStamp(uPass);
    pCull->Apply(pGraph);
    pCull->ClearSceneFlags();
    for (uint32_t i = 0; i < 160; i += 2) pCull->SetSceneFlags(i, i + 1, 1);
    pCull->SortBins();
  }
  pCull->Release();
  SceneActionsFuzzBake(pGraph, uSize);
  pRoot->Release();
  return 0;
}
