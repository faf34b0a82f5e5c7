// Dynamic loading: one changed-file report looked up against a project of
// 2,000 entries (target at most 100 us), and an empty update pass without
// and with an idle watcher on the bundle folder (the watcher may add at
// most 2 us).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "qeb/stream/XMultiStorage.h"
#include "qeb/xbase/QebStorageAccess.h"
#include "qeb/xctr/XFieldDescriptor.h"
#include "qeb/xctr/XMFImpl.h"
#include "qeb/xrm/XBundleNode.h"
#include "qeb/xrm/XGraphicalResourceManager.h"
#include "tests/qeb/xrm/XrmBundleTestSupport.h"
#include "tests/qeb/xrm/XrmTestKind.h"

namespace {

namespace fs = std::filesystem;

template <class T>
QebPtr<T> BenchNew() {
  return QebPtr<T>(static_cast<T*>(XContainerFromUnknown(T::c_class.CreateInstance())));
}

void BenchAdd(XInteriorNode* pParent, XContainer* pChild) {
  XMFImpl::AppendInterface(pParent, QEB_FIELD_OFFSET(XInteriorNode, m_Children), static_cast<IXSerializable*>(pChild));
}

// A manager with the bundle name "In-Game", the alias "bundles" on a scratch
// folder, and a project of uEntries meshes of In-Game rooted there.
struct LiveBench {
  explicit LiveBench(uint32_t uEntries, bool bWatcher) {
    using namespace xrmbundletest;
    scope.Start();
    pGrm = scope.pGrm;
    QebPtr<XBundleStringTables> pTables;
    pTables.Attach(NewStringTables({}, {}));
    pTables->Append(&XBundleStringTables::m_BundleNames, "In-Game");
    const auto bytes = WriteGraphSet({{GUID_BundleStringTables, static_cast<IXSerializable*>(pTables.Get())}});
    pGrm->LoadBundleStrings("mem", bytes.data(), static_cast<uint32_t>(bytes.size()));
    folder = fs::absolute("xgrm_live_bench");
    fs::create_directories(folder / "LiveLoad" / "In-Game");
    pFiles = QebGetDefaultFileSystem();
    pFiles->AddRef();
    QebPtr<XMultiStorage> pRoot = XMultiStorage::Create();
    pRoot->AddStorage(pFiles);
    pRoot->AddAlias("bundles", (folder.string() + "/").c_str(), nullptr);
    QebSetDefaultFileSystem(pRoot);
    if (uEntries == 0) return;

    QebPtr<XBundleNode> pDoc = BenchNew<XBundleNode>();
    QebPtr<XBundlerProjectSettings> pSettings = BenchNew<XBundlerProjectSettings>();
    XBundleStringTables::AppendText(pSettings->m_SKUNames, "FullGamePC");
    pSettings->m_ProjectRootPath = (folder.string() + "/").c_str();
    BenchAdd(pDoc, pSettings);
    for (uint32_t i = 0; i < uEntries; ++i) {
      QebPtr<XBundleMeshResource> pMesh = BenchNew<XBundleMeshResource>();
      char szName[32];
      std::snprintf(szName, sizeof szName, "Mesh_%04u", i);
      pMesh->m_ResourceName = szName;
      pMesh->m_OutputGraphSetPath = szName;
      pMesh->m_BundleIndex = 1;
      XMFImpl::Resize(&pMesh->m_ActiveFlag, 1, 1, XMFImpl::kDiscard)[0] = 1;
      BenchAdd(pDoc, pMesh);
    }
    pGrm->SetWatcherWanted(bWatcher);
    const std::vector<uint8_t> project = pDoc->WriteAsProject();
    pGrm->LoadBundlerProjectFromMemory(project.data(), static_cast<uint32_t>(project.size()), "bench:/Project.xbd");
  }
  ~LiveBench() {
    pGrm->SetBundlerProjectPath(nullptr);
    pGrm->ReleaseResources();
    QebSetDefaultFileSystem(pFiles);
    pFiles->Release();
    std::error_code ec;
    fs::remove_all(folder, ec);
  }
  xrmtest::GrmTestScope scope;
  XGraphicalResourceManager* pGrm = nullptr;
  fs::path folder;
  IXStorage* pFiles = nullptr;
};

void BM_ChangedPathLookup(benchmark::State& state) {
  LiveBench bench(2000, false);
  // A project file that changed, in the watcher's host form and case.
  const std::string strPath = (bench.folder / "LiveLoad" / "IN-GAME" / "Mesh_1234_Mesh_1234.qeb").string();
  bench.pGrm->OnFileChanged(strPath.c_str());  // the first report builds the index
  for (auto _ : state) benchmark::DoNotOptimize(bench.pGrm->OnFileChanged(strPath.c_str()));
  state.counters["entries"] = 2000;
}
BENCHMARK(BM_ChangedPathLookup)->Unit(benchmark::kMicrosecond);

// Arg 0: normal mode; arg 1: a project whose watcher watches an idle folder.
void BM_EmptyUpdatePassWatcher(benchmark::State& state) {
  LiveBench bench(state.range(0) ? 1 : 0, state.range(0) != 0);
  if (state.range(0) && !bench.pGrm->HasWatcher()) state.SkipWithError("no watcher");
  for (auto _ : state) bench.pGrm->Update(0.0f);
}
BENCHMARK(BM_EmptyUpdatePassWatcher)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
