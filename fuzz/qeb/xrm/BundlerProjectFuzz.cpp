// Bundler project documents from outside (XML object streams) read by an
// initialised graphical resource manager with the boot bundle names: a
// project that loads has its bundles' live paths made, a changed file
// looked up and a project bundle loaded and unloaded (no file is there),
// and then normal mode again. No watcher is started on the folders a
// document names.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "qeb/stream/XBinaryObjectOut.h"
#include "qeb/stream/XMemoryStream.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/QebClassManager.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xrm/XBundleNode.h"
#include "qeb/xrm/XGraphicalResourceManager.h"
#include "qeb/xrm/XrmUnit.h"
#include "qeb/xs/XCullSortAction.h"
#include "qeb/xs/XGraphSet.h"
#include "qeb/xs/XSUnit.h"
#include "qeb/xsanim/XSAnimUnit.h"

namespace {

XGraphicalResourceManager* BundlerProjectFuzzManager() {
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
    p->SetWatcherWanted(false);
    // The boot bundle names, loaded as the game loads its string tables.
    IXUnknown* pObject = XBundleStringTables::c_class.CreateInstance();
    QebPtr<XBundleStringTables> pTables = static_cast<XBundleStringTables*>(XContainerFromUnknown(pObject));
    for (const char* psz : {"WorldSystem", "In-Game", "Startup", "Core", "Font", "SuperBundle", "China"})
      pTables->Append(&XBundleStringTables::m_BundleNames, psz);
    QebPtr<XGraphSet> pSet = new XGraphSet();
    pSet->AddGraph(&GUID_BundleStringTables, static_cast<IXSerializable*>(pTables.Get()), "BundleStrings");
    QebPtr<IXMemoryMappedStream> pStream;
    pStream.Attach(QebCreateMemoryStream(nullptr, 0));
    QebPtr<XBinaryObjectOut> pWriter = XBinaryObjectOut::Create();
    pWriter->SetStream(pStream);
    pWriter->WriteObject(pSet.Get(), "root");
    pWriter->SetStream(nullptr);
    XStreamStats stats;
    pStream->Stat(&stats);
    XStreamBuffer buffer;
    pStream->GetBuffer(&buffer);
    if (FAILED(p->LoadBundleStrings("fuzz:/BundleStrings.qeb", buffer.pData, stats.uSize))) std::abort();
    return p;
  }();
  return s_pGrm;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  if (uSize > (1u << 20)) return 0;
  XGraphicalResourceManager* pGrm = BundlerProjectFuzzManager();
  QebPtr<IXMemoryMappedStream> pStream;
  pStream.Attach(QebCreateMemoryStream(pData, static_cast<uint32_t>(uSize)));
  pGrm->SetBundlerProjectPath(nullptr);
  (void)pGrm->LoadBundlerProjectFromStream(pStream, "fuzz:/Project.xbd");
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
