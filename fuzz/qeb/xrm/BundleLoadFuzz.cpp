// Bundle bytes from outside loaded into an initialised graphical resource
// manager: the first byte chooses whether they are read as the bundle
// string tables or as a bundle (a graph set of descriptors). A bundle that
// loads has every registered name instanced (meshes play their clips) and
// is then unloaded; the manager must end with no names registered. With
// bit 1 of the first byte set, the bundle is also replaced while its
// instances live (dynamic loading), by its own bytes cut at the part the
// first byte's upper six bits say (63 of 63: whole).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "qeb/xrm/XGraphicalResourceManager.h"
#include "qeb/xrm/XMeshInstance.h"
#include "fuzz/qeb/xrm/XrmFuzzSupport.h"

namespace {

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

// Dynamic loading for the replacement: a project of settings alone (no
// watcher), loaded once.
void StartDynamicLoading(XGraphicalResourceManager* pGrm) {
  static bool s_bStarted = false;
  if (s_bStarted) return;
  s_bStarted = true;
  pGrm->SetWatcherWanted(false);
  const std::vector<uint8_t> project = xrmfuzz::SettingsOnlyProject("/nonexistent-fuzz-root/");
  pGrm->LoadBundlerProjectFromMemory(project.data(), static_cast<uint32_t>(project.size()), "fuzz:/Project.xbd");
  if (!pGrm->IsDynamicLoading()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  if (uSize < 1 || uSize > (1u << 20)) return 0;
  XGraphicalResourceManager* pGrm = xrmfuzz::Manager();
  const uint8_t* pBytes = pData + 1;
  const auto uLength = static_cast<uint32_t>(uSize - 1);
  if (pData[0] & 1) {
    (void)pGrm->LoadBundleStrings("fuzz:/BundleStrings.qeb", pBytes, uLength);
    return 0;
  }
  const bool bReplace = (pData[0] & 2) != 0;
  if (bReplace) StartDynamicLoading(pGrm);
  if (SUCCEEDED(pGrm->LoadBundleFile("fuzz:/Bundle.bdl", pBytes, uLength))) {
    const uint32_t uCount = pGrm->GetBundleResourceCount("fuzz:/Bundle.bdl");
    std::vector<XResourceInstance*> instances;
    for (uint32_t i = 0; i < uCount; ++i) {
      XString strName;
      pGrm->GetBundleResourceName(strName, "fuzz:/Bundle.bdl", i);
      XResourceInstance* pInstance = nullptr;
      (void)pGrm->CreateInstance(strName.c_str(), pInstance, nullptr, false);
      if (pInstance && pInstance->GetResourceType() == kRDT_Mesh)
        PlayEveryClip(static_cast<XMeshInstance*>(pInstance));
      if (pInstance) instances.push_back(pInstance);
    }
    if (bReplace && pGrm->IsDynamicLoading() && uLength > 0) {
      const uint32_t uPart = pData[0] >> 2;  // 0..63 of 63
      const uint32_t uCut = static_cast<uint32_t>(uint64_t{uLength} * uPart / 63u);
      (void)pGrm->ReplaceBundle("fuzz:/Bundle.bdl", nullptr, pBytes, uCut);
      if (pGrm->IsReplacing()) std::abort();
      for (XResourceInstance* pInstance : instances)
        if (pInstance->GetResourceType() == kRDT_Mesh) PlayEveryClip(static_cast<XMeshInstance*>(pInstance));
    }
    for (XResourceInstance* pInstance : instances) pInstance->Release();
    pGrm->FlushPendingFrees();
  }
  // A failed load keeps its (empty) record: unloading it is always possible.
  if (FAILED(pGrm->UnloadBundleByName("fuzz:/Bundle.bdl"))) std::abort();
  if (pGrm->GetNumRegisteredNames() != 0) std::abort();
  return 0;
}
