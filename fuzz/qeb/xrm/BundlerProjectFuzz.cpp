// Bundler project documents from outside (XML object streams) read by an
// initialised graphical resource manager with the boot bundle names: a
// project that loads has its bundles' live paths made, a changed file
// looked up and a project bundle loaded and unloaded (no file is there),
// and then normal mode again. No watcher is started on the folders a
// document names.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fuzz/qeb/xrm/XrmFuzzSupport.h"
#include "tests/qeb/xrm/XrmBundleTestSupport.h"

namespace {

XGraphicalResourceManager* BundlerProjectFuzzManager() {
  static XGraphicalResourceManager* s_pGrm = [] {
    XGraphicalResourceManager* p = xrmfuzz::Manager();
    p->SetWatcherWanted(false);
    // The boot bundle names, loaded as the game loads its string tables.
    QebPtr<XBundleStringTables> pTables = xrmfuzz::New<XBundleStringTables>();
    for (const char* psz : {"WorldSystem", "In-Game", "Startup", "Core", "Font", "SuperBundle", "China"})
      pTables->Append(&XBundleStringTables::m_BundleNames, psz);
    const std::vector<uint8_t> bytes =
        xrmbundletest::WriteGraphSet({{GUID_BundleStringTables, static_cast<IXSerializable*>(pTables.Get())}});
    if (FAILED(p->LoadBundleStrings("fuzz:/BundleStrings.qeb", bytes.data(), static_cast<uint32_t>(bytes.size()))))
      std::abort();
    return p;
  }();
  return s_pGrm;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  if (uSize > (1u << 20)) return 0;
  XGraphicalResourceManager* pGrm = BundlerProjectFuzzManager();
  pGrm->SetBundlerProjectPath(nullptr);
  (void)pGrm->LoadBundlerProjectFromMemory(pData, static_cast<uint32_t>(uSize), "fuzz:/Project.xbd");
  if (pGrm->IsDynamicLoading()) {
    if (pGrm->GetBundleRootPath().IsEmpty()) std::abort();  // dynamic loading needs its root
    (void)pGrm->OnFileChanged("bundles:/LiveLoad/In-Game/Zarn_Zarn.qeb");
    (void)pGrm->LoadBundle("bootBundles:/In-Game.bdl");
    (void)pGrm->UnloadBundle("bootBundles:/In-Game.bdl");
    (void)pGrm->SetActiveSku("FullGamePC");
  }
  pGrm->SetBundlerProjectPath(nullptr);
  if (pGrm->IsDynamicLoading() || pGrm->GetNumRegisteredNames() != 0) std::abort();
  return 0;
}
