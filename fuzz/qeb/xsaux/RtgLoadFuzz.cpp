// RTG text from bytes: loaded with the scene library and the tools started,
// its graph counted, then baked as the bundle tool bakes it (flattened,
// quantised, interleaved); an RTGException is the expected answer to bad
// text.
#include <cstdint>
#include <cstdlib>

#include "qeb/stream/XMemoryStream.h"
#include "qeb/xbase/QebClassManager.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xctr/XContainer.h"
#include "qeb/xs/XGraphSet.h"
#include "qeb/xs/XSUnit.h"
#include "qeb/xs/XFlattenAction.h"
#include "qeb/xsaux/XCountAction.h"
#include "qeb/xsaux/XGeoquantAction.h"
#include "qeb/xsaux/XInterleaveGeometryAction.h"
#include "qeb/xsaux/XRtgLoader.h"
#include "qeb/xsaux/XSAuxUnit.h"
#include "tests/support/ContentToolsStart.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (256u << 10)) return 0;
  StartContentToolsOnce();
  QebPtr<IXMemoryMappedStream> pStream;
  pStream.Attach(QebCreateMemoryStream(data, static_cast<uint32_t>(size)));
  QebPtr<XRtgLoader> pLoader = static_cast<XRtgLoader*>(static_cast<IXRtgLoader*>(XRtgLoader::c_class.CreateInstance()));
  IXGraphSet* pGraphs = nullptr;
  try {
    pLoader->Load(pStream, nullptr, &pGraphs);
  } catch (const XRtgLoader::RTGException&) {
    return 0;
  }
  // A load that succeeded stores a graph set with its geometry.
  if (pGraphs == nullptr) std::abort();
  IXUnknown* pRoot = nullptr;
  if (FAILED(pGraphs->GetGraphOfType(&GUID_RtgGeometry, 0, &pRoot)) || pRoot == nullptr) std::abort();
  auto* pCount = static_cast<XCountAction*>(static_cast<IXAction*>(XCountAction::c_class.CreateInstance()));
  pCount->AddRef();
  XContainer* pGraph = XContainerFromUnknown(pRoot);
  pCount->Apply(pGraph);
  pCount->Release();
  auto* pFlatten = static_cast<XFlattenAction*>(static_cast<IXAction*>(XFlattenAction::c_class.CreateInstance()));
  pFlatten->AddRef();
  pFlatten->SetFlattenFlags(XFlattenAction::kFlatten_Hierarchy | XFlattenAction::kFlatten_BakeTransforms);
  pFlatten->Apply(pGraph);
  pFlatten->Release();
  auto* pQuantise = static_cast<XGeoquantAction*>(static_cast<IXAction*>(XGeoquantAction::c_class.CreateInstance()));
  pQuantise->AddRef();
  pQuantise->SetTarget(static_cast<int32_t>(size % 2 == 0 ? 4 : 9));
  pQuantise->Apply(pGraph);
  pQuantise->Release();
  auto* pInterleave = static_cast<XInterleaveGeometryAction*>(
      static_cast<IXAction*>(XInterleaveGeometryAction::c_class.CreateInstance()));
  pInterleave->AddRef();
  pInterleave->SetTarget(9);
  pInterleave->Apply(pGraph);
  pInterleave->Release();
  pRoot->Release();
  pGraphs->Release();
  return 0;
}
