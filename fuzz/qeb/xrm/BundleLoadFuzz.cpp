// Bundle bytes from outside loaded into an initialised graphical resource
// manager: the first byte chooses whether they are read as the bundle
// string tables or as a bundle (a graph set of descriptors). A bundle that
// loads has every registered name instanced (meshes play their clips) and
// is then unloaded; the manager must end with no names registered.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/QebClassManager.h"
#include "qeb/xrm/XGraphicalResourceManager.h"
#include "qeb/xrm/XMeshInstance.h"
#include "qeb/xrm/XrmUnit.h"
#include "qeb/xs/XSUnit.h"
#include "qeb/xsanim/XSAnimUnit.h"
#include "qeb/xs/XCullSortAction.h"

namespace {

XGraphicalResourceManager* BundleLoadFuzzManager() {
  // Kept for the whole run (one reference held, never released).
  static XCullSortAction* s_pCullSort = [] {
    auto* p = new XCullSortAction();
    p->AddRef();
    return p;
  }();
  static XGraphicalResourceManager* s_pGrm = [] {
    QebSetAssertHook([](const char*, const char*, int32_t, const char*) {});
    XS_RegisterClasses();
    XSAnim_RegisterClasses();
    QebResourceRegisterClasses();
    QebClassManager::Start();
    XGraphicalResourceManager* p = QebGetGraphicalResourceManager();
    p->Initialise(s_pCullSort, nullptr);
    return p;
  }();
  return s_pGrm;
}

// A mesh from outside plays each of its first clips for a few steps, so
// that its curves (or flip-book frames) are evaluated and written into the
// instance's graph.
void PlayEveryClip(XMeshInstance* pMesh) {
  if (!pMesh->IsAnimationReady()) return;
  const uint32_t uClips = pMesh->GetAnimationCount();
  for (uint32_t c = 0; c < uClips && c < 4; ++c) {
    int32_t iHandle = -1;
    (void)pMesh->ScheduleAnimation(c, &iHandle, 1.0f, 0.0f, 0.25f, (c & 1) != 0, false);
    for (int i = 0; i < 3; ++i) (void)pMesh->Update(0.4f);
    (void)pMesh->PlayAnimation(c, 0.5f, 0.5f);
    (void)pMesh->ApplyAnimation();
  }
  (void)pMesh->StopAnimation(-1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  if (uSize < 1 || uSize > (1u << 20)) return 0;
  XGraphicalResourceManager* pGrm = BundleLoadFuzzManager();
  const uint8_t* pBytes = pData + 1;
  const auto uLength = static_cast<uint32_t>(uSize - 1);
  if (pData[0] & 1) {
    (void)pGrm->LoadBundleStrings("fuzz:/BundleStrings.qeb", pBytes, uLength);
    return 0;
  }
  if (SUCCEEDED(pGrm->LoadBundleFile("fuzz:/Bundle.bdl", pBytes, uLength))) {
    const uint32_t uCount = pGrm->GetBundleResourceCount("fuzz:/Bundle.bdl");
    for (uint32_t i = 0; i < uCount; ++i) {
      XString strName;
      pGrm->GetBundleResourceName(strName, "fuzz:/Bundle.bdl", i);
      XResourceInstance* pInstance = nullptr;
      (void)pGrm->CreateInstance(strName.c_str(), pInstance, nullptr, false);
      if (pInstance && pInstance->GetResourceType() == kRDT_Mesh)
        PlayEveryClip(static_cast<XMeshInstance*>(pInstance));
      if (pInstance) pInstance->Release();
    }
    pGrm->FlushPendingFrees();
  }
  // A failed load keeps its (empty) record: unloading it is always possible.
  if (FAILED(pGrm->UnloadBundleByName("fuzz:/Bundle.bdl"))) std::abort();
  if (pGrm->GetNumRegisteredNames() != 0) std::abort();
  return 0;
}
