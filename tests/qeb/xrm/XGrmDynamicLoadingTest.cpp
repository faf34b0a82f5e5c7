// Dynamic loading: the bundler project document, a project's bundles loaded
// entry by entry from their processed files below LiveLoad, and the bundle
// of a changed file replaced while instances of its meshes are live.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "XrmBundleTestSupport.h"
#include "XrmTestKind.h"
#include "qeb/stream/XMultiStorage.h"
#include "qeb/stream/XXmlObjectOut.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebStorageAccess.h"
#include "qeb/xbase/XLog.h"
#include "qeb/xctr/XMFImpl.h"
#include "qeb/xrm/XGraphicalResourceManager.h"
#include "qeb/xrm/XMeshDescriptor.h"
#include "qeb/xrm/XMeshInstance.h"
#include "qeb/xs/XExportAttribute.h"
#include "qeb/xs/XGraphSet.h"
#include "qeb/xs/XSClassIds.h"
#include "qeb/xs/XSearchAction.h"
#include "qeb/xs/XNode.h"
#include "qeb/xs/XSActionMethods.h"
#include "qeb/xsanim/XAnimClipLibrary.h"

namespace {

namespace fs = std::filesystem;
using namespace xrmbundletest;

// The live file of the Zarn node: the bundle name as folder, then the resource name and the stem
// of the output path joined by an underscore. "Zarn" with output "Out/Zarn.qeb" gives
// Zarn_Zarn.qeb.
constexpr const char* kZarnLive = "bundles:\\LiveLoad\\In-Game\\Zarn_Zarn.qeb";

// Makes an object through its class record and returns it with one reference that the caller owns.
// That reference has to go to a QebPtr by Attach or to a parent by LiveAdd.
template <class T>
T* LiveNew() {
  IXUnknown* p = T::c_class.CreateInstance();
  p->AddRef();
  return static_cast<T*>(XContainerFromUnknown(p));
}

// Uses up the caller's reference: the child list holds its own, so after the Release the parent
// keeps the child alive. A pointer still owned by a QebPtr must not be passed, or its reference
// would be dropped twice.
void LiveAdd(XInteriorNode* pParent, XContainer* pChild) {
  XMFImpl::AppendInterface(pParent, QEB_FIELD_OFFSET(XInteriorNode, m_Children), static_cast<IXSerializable*>(pChild));
  pChild->Release();
}

// iBundle is a position in the bundle names SetUp loads, where 2 is In-Game. The name is used for
// the resource and for the output file, which is why live files are called Name_Name.qeb.
XBundleMeshResource* LiveMeshNode(const char* pszName, int32_t iBundle) {
  auto* p = LiveNew<XBundleMeshResource>();
  p->m_ResourceName = pszName;
  p->m_BundleIndex = iBundle;
  p->m_OutputGraphSetPath = std::string("Out/").append(pszName).append(".qeb").c_str();
  // One byte for each SKU, in the order in which NewProject lists them. Both are written right
  // after the resize, so nothing depends on old content.
  uint8_t* pFlags = XMFImpl::Resize(&p->m_ActiveFlag, 2, 1, XMFImpl::kDiscard);
  pFlags[0] = 0;
  pFlags[1] = 1;  // active for the second SKU, "FullGamePC"
  return p;
}

// The bytes of a bundle of one mesh: a root group named after the mesh with
// the given child groups, and one clip "Go" of the given length.
std::vector<uint8_t> LiveMeshBundle(const char* pszName, std::initializer_list<const char*> children,
                                    float fClip = 1.0f, const char* pszSource = nullptr, uint64_t uCreated = 0) {
  // Attach takes over the reference that XSNewContainer returns; the child groups below hand
  // theirs to the root through LiveAdd.
  QebPtr<XGroup> pRoot;
  pRoot.Attach(XSNewContainer<XGroup>());
  pRoot->m_Name = pszName;
  for (const char* pszChild : children) {
    XGroup* pChild = XSNewContainer<XGroup>();
    pChild->m_Name = pszChild;
    LiveAdd(pRoot, pChild);
  }
  QebPtr<XGraphSet> pSet = new XGraphSet();
  // The graph's name doubles as the name of its source file. The LiveLoad test passes a path below
  // the art folder here; other callers leave it as the mesh name.
  pSet->AddGraph(&GUID_MeshRootNode, static_cast<IXSerializable*>(static_cast<XContainer*>(pRoot.Get())),
                 pszSource ? pszSource : pszName);
  QebPtr<XAnimClipLibrary> pClips = new XAnimClipLibrary();
  pClips->SetName(pszName);
  pClips->SetClipCount(1);
  pClips->GetClipInfo(0)->name = "Go";
  pClips->GetClipInfo(0)->fLength = fClip;
  pClips->Optimise();
  pSet->AddGraph(&GUID_MeshClipLibrary, static_cast<IXAnimClipLibrary*>(pClips.Get()), "Clips");
  QebPtr<XMeshDescriptor> pMesh = new XMeshDescriptor();
  pMesh->SetResourceId(pszName);
  pMesh->SetGraphSet(pSet);
  pMesh->CopyFrom(pMesh);
  // The default of 0 stands for no creation time, and with it a source file is never taken as
  // newer.
  pMesh->SetCreationTime(uCreated);
  return WriteGraphSet({{GUID_GraphicalResource, static_cast<IXBaseResourceDescriptor*>(pMesh.Get())}});
}

// The old content is cut off first, so a shorter replacement leaves no tail, and an empty vector
// gives an empty file. The stream is a temporary that closes at the end of the statement, so the
// file is complete when the function returns.
void WriteFile(const fs::path& path, const std::vector<uint8_t>& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Points to the fixture's m_DebugLines between SetUp and TearDown. Outside that time it is null
// and the sink drops its text.
std::vector<std::string>* g_pLiveDebugLines = nullptr;
void LiveDebugSink(uint32_t, const char* pszText) {
  if (g_pLiveDebugLines) g_pLiveDebugLines->emplace_back(pszText);
}

// Keeps the last replacement reported and the number of reports, so a test can tell one call from
// several.
struct LiveReplaced {
  std::string strRecord;
  uint32_t uMoved = 0;
  int iCalls = 0;
};
// The context must be the LiveReplaced given to SetBundleReplacedHook, since the cast cannot check
// it. The record name is copied into a string, so it can be read after the hook has returned.
void LiveReplacedHook(const char* pszRecord, uint32_t uMoved, void* pContext) {
  auto* p = static_cast<LiveReplaced*>(pContext);
  p->strRecord = pszRecord;
  p->uMoved = uMoved;
  ++p->iCalls;
}

// A manager with the bundle names WorldSystem, Forest and In-Game, a
// scratch project folder whose "Root/Bundles" the alias "bundles" names, and
// a project of two In-Game meshes (Zarn, Hat), a null entry (no file) and
// the settings: SKUs "Console" and "FullGamePC", the root and the targets.
class XGrmDynamicLoadingTest : public ::testing::Test {
 protected:
  // The steps build on each other: the mesh pool before the manager starts, the bundle names
  // before a project refers to them by index, and the aliases before any test writes or reads
  // through them.
  void SetUp() override {
    StartClasses();
    XGraphicalResourceManager::RegisterKindPool(kRDT_Mesh, &XMeshDescriptor::GetPool());
    // Six mesh instances are the most a test can hold at a time; the largest use here is four.
    m_Scope.pGrm->SetMaxInstances(kRDT_Mesh, 6);
    m_Scope.Start();
    pGrm = m_Scope.pGrm;
    QebPtr<XBundleStringTables> pTables;
    pTables.Attach(NewStringTables({}, {}));
    // The tables come with one bundle name already, so Forest becomes index 1 and In-Game index 2,
    // the number the mesh nodes carry.
    pTables->Append(&XBundleStringTables::m_BundleNames, "Forest");
    pTables->Append(&XBundleStringTables::m_BundleNames, "In-Game");
    const auto bytes = WriteGraphSet({{GUID_BundleStringTables, static_cast<IXSerializable*>(pTables.Get())}});
    ASSERT_EQ(pGrm->LoadBundleStrings("mem", bytes.data(), static_cast<uint32_t>(bytes.size())), 0);

    // The folder is named after the running test, so tests do not share files. What an aborted run
    // left behind is removed before the folders are made.
    m_Folder = fs::absolute(fs::path("xgrm_live_") += ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(m_Folder);
    fs::create_directories(m_Folder / "Root" / "Bundles");
    // The program's storage: the host's files with the alias on disk.
    m_pFiles = QebGetDefaultFileSystem();
    // Keeps the host's file system alive while another one is the default, so that TearDown can
    // put it back.
    m_pFiles->AddRef();
    QebPtr<XMultiStorage> pRoot = XMultiStorage::Create();
    pRoot->AddStorage(m_pFiles);
    pRoot->SetWriteStorage(m_pFiles);
    // Processed bundles are reached through "bundles", project documents through "scratch" and
    // mesh sources through "art". The Art folder itself appears only when a test writes into it.
    pRoot->AddAlias("bundles", (m_Folder / "Root" / "Bundles").string().append("/").c_str(), nullptr);
    pRoot->AddAlias("scratch", m_Folder.string().append("/").c_str(), nullptr);
    pRoot->AddAlias("art", (m_Folder / "Art").string().append("/").c_str(), nullptr);
    QebSetDefaultFileSystem(pRoot);
    m_PreviousSink = QebSetDebugPrintfSink(&LiveDebugSink);
    g_pLiveDebugLines = &m_DebugLines;
  }
  // Runs in an order of dependence: the resources go while the sink and the storage are still in
  // place, then both are put back, and the scratch folder is deleted last.
  void TearDown() override {
    // Done after every test, although a single one sets the hooks, so they cannot stay behind when
    // that test fails.
    XMeshDescriptor::SetGlobalMutexForTest(nullptr, nullptr);
    pGrm->ReleaseResources();
    QebSetDebugPrintfSink(m_PreviousSink);
    g_pLiveDebugLines = nullptr;
    QebSetDefaultFileSystem(m_pFiles);
    m_pFiles->Release();
    std::error_code ec;
    // The overload with an error code does not throw, so a folder that cannot be deleted does not
    // fail the test.
    fs::remove_all(m_Folder, ec);
  }

  // The project document; pfnEdit may change it before it is written.
  XBundleNode* NewProject() {
    // The settings must stay child 0 and the group child 1, because SettingsOf and the stray node
    // test reach them by position. The document is returned with one reference for the caller to
    // attach, and may be edited until WriteProject is called.
    auto* pDoc = LiveNew<XBundleNode>();
    auto* pSettings = LiveNew<XBundlerProjectSettings>();
    XBundleStringTables::AppendText(pSettings->m_SKUNames, "Console");
    XBundleStringTables::AppendText(pSettings->m_SKUNames, "FullGamePC");
    pSettings->m_ProjectRootPath = (m_Folder / "Root").string().append("/").c_str();
    // The target paths run parallel to the SKU names: SKU 1, FullGamePC, has "Bundles", so its
    // bundle root is Root/Bundles, the folder that SetUp creates.
    XBundleStringTables::AppendText(pSettings->m_BundlesTargetPaths, "ConsoleBundles");
    XBundleStringTables::AppendText(pSettings->m_BundlesTargetPaths, "Bundles");
    LiveAdd(pDoc, pSettings);
    auto* pGroup = LiveNew<XBundleNode>();
    pGroup->m_ResourceName = "InGame";
    LiveAdd(pGroup, LiveMeshNode("Zarn", 2));
    LiveAdd(pGroup, LiveMeshNode("Hat", 2));
    // Belongs to the In-Game bundle like the two meshes but has no file, so loading that bundle
    // gives two records for three entries.
    auto* pNull = LiveNew<XBundleNullResource>();
    pNull->m_ResourceName = "Marker";
    pNull->m_BundleIndex = 2;
    LiveAdd(pGroup, pNull);
    LiveAdd(pDoc, pGroup);
    return pDoc;
  }
  XBundlerProjectSettings* SettingsOf(XBundleNode* pDoc) {
    return static_cast<XBundlerProjectSettings*>(XSListEntry(pDoc->m_Children, 0));
  }
  // Takes any container as the root, which lets a test write a document with the wrong one. The
  // caller keeps its reference and can edit the document and write it again under another name.
  std::string WriteProject(XContainer* pDoc, const char* pszFile = "Project.xbd") {
    const std::string strPath = std::string("scratch:/") + pszFile;
    QebPtr<IXStream> pStream;
    XFile file;
    EXPECT_EQ(file.Open(strPath.c_str(), kOpen_Write), 0);
    QebPtr<XXmlObjectOut> pWriter = XXmlObjectOut::Create();
    pWriter->SetStream(file.GetStream());
    EXPECT_EQ(pWriter->WriteObject(static_cast<IXSerializable*>(pDoc), "QebBundlerDoc"), 0);
    // The writer lets go of the stream before the file that owns it is closed.
    pWriter->SetStream(nullptr);
    file.Close();
    return strPath;
  }
  // Loads the default project; its two mesh files are written first.
  void StartProject() {
    // The live files exist before the project path is set. The watcher comes with that path, so
    // these first writes are not changes it has to report.
    WriteFile(LiveFile("Zarn"), LiveMeshBundle("Zarn", {"Head"}));
    WriteFile(LiveFile("Hat"), LiveMeshBundle("Hat", {}));
    QebPtr<XBundleNode> pDoc;
    pDoc.Attach(NewProject());
    m_strProject = WriteProject(pDoc);
    // The manager reads the written file, so pDoc can go at the end of this helper. A failing
    // ASSERT here leaves only the helper, and the test that called it goes on.
    ASSERT_EQ(pGrm->SetBundlerProjectPath(m_strProject.c_str()), 0);
    ASSERT_TRUE(pGrm->IsDynamicLoading());
  }
  // The same file as the live path but in the host's form: for "Zarn" it ends in
  // LiveLoad/In-Game/Zarn_Zarn.qeb.
  fs::path LiveFile(const char* pszName) const {
    return m_Folder / "Root" / "Bundles" / "LiveLoad" / "In-Game" / (std::string(pszName) + "_" + pszName + ".qeb");
  }
  // The caller owns the instance and has to release it. The cast holds only for names whose
  // descriptor is a mesh, and the return code is dropped, so a test that doubts the result checks
  // the pointer.
  XMeshInstance* Create(const char* pszName) {
    XResourceInstance* p = nullptr;
    pGrm->CreateInstance(pszName, p, "L0", false);
    return static_cast<XMeshInstance*>(p);
  }
  bool HasNode(XMeshInstance* p, const char* pszName) { return p->FindNode(pszName) != nullptr; }

  xrmtest::GrmTestScope m_Scope;
  // Borrowed from m_Scope and set in SetUp; it is valid as long as the scope is.
  XGraphicalResourceManager* pGrm = nullptr;
  fs::path m_Folder;
  std::string m_strProject;
  std::vector<std::string> m_DebugLines;
  QebDebugPrintfSink m_PreviousSink = nullptr;
  IXStorage* m_pFiles = nullptr;
};

TEST_F(XGrmDynamicLoadingTest, AProjectChoosesItsSkuRootAndWatcherAndNamesBundles) {
  // No file: normal mode.
  EXPECT_EQ(pGrm->SetBundlerProjectPath("scratch:/Missing.xbd"), 0);
  // A missing project still gives 0, so only IsDynamicLoading tells whether the path was taken.
  EXPECT_FALSE(pGrm->IsDynamicLoading());
  EXPECT_TRUE(pGrm->GetBundlerProjectPath().IsEmpty());

  ::testing::internal::CaptureStdout();
  StartProject();
  const std::string strSaid = ::testing::internal::GetCapturedStdout();
  // No SKU was chosen by the test, yet the active one is the second, FullGamePC, and not the first
  // in the list.
  EXPECT_EQ(pGrm->GetActiveSku(), 1);
  // The root keeps its case (a lower-cased one names no folder here).
  const std::string strRoot = (m_Folder / "Root" / "Bundles").string();
  EXPECT_EQ(std::string(pGrm->GetBundleRootPath().c_str()), strRoot);
  EXPECT_TRUE(pGrm->HasWatcher());
  EXPECT_NE(strSaid.find("dynamic loading from the bundler project " + m_strProject), std::string::npos) << strSaid;
  EXPECT_NE(strSaid.find("watching " + strRoot), std::string::npos) << strSaid;

  {
    QebAssertCapture asserts;  // an unknown SKU is no programming error
    // The result is true when the name is refused and false when it is taken. A refused name
    // leaves the active SKU as it was.
    EXPECT_TRUE(pGrm->SetActiveSku("Nope"));
  }
  EXPECT_EQ(pGrm->GetActiveSku(), 1);
  EXPECT_FALSE(pGrm->SetActiveSku("Console"));
  EXPECT_EQ(pGrm->GetActiveSku(), 0);

  // The alias or folder and the extension are cut off before the name is compared, with its case:
  // "Bundles\\Forest.qeb" becomes Forest, index 1, while "forest" matches nothing and gives -1.
  struct Case {
    const char* pszName;
    int32_t iIndex;
  };
  for (const Case& c : {Case{"Bundles\\Forest.qeb", 1}, Case{"bootBundles:/In-Game.bdl", 2}, Case{"Forest", 1},
                        Case{"Bundles\\forest.qeb", -1}, Case{"Bundles\\Desert.qeb", -1}})
    EXPECT_EQ(pGrm->FindBundleIndex(c.pszName), c.iIndex) << c.pszName;
}

TEST_F(XGrmDynamicLoadingTest, LivePathsStayBelowLiveLoad) {
  StartProject();
  QebPtr<XBundleMeshResource> pNode;
  pNode.Attach(LiveMeshNode("Zarn", 2));
  EXPECT_EQ(std::string(pGrm->GetLivePath(pNode).c_str()), "bundles:\\LiveLoad\\In-Game\\Zarn_Zarn.qeb");
  // Shows that the alias and the backslashes lead to the very file that LiveFile names and the
  // other tests write.
  EXPECT_EQ(pGrm->HostFormOf(pGrm->GetLivePath(pNode).c_str()), LiveFile("Zarn").string());

  ::testing::internal::CaptureStdout();
  // Names that hold a separator, a colon or a step to the parent folder would change the folder of
  // the file, so they give an empty path.
  for (const char* pszName : {"..", "a/b", "a\\b", "c:x", "../../etc"}) {
    pNode->m_ResourceName = pszName;
    EXPECT_TRUE(pGrm->GetLivePath(pNode).IsEmpty()) << pszName;
  }
  // The good name is put back so that the output path alone is the reason for the next refusal.
  pNode->m_ResourceName = "Zarn";
  pNode->m_OutputGraphSetPath = "Out/..";
  EXPECT_TRUE(pGrm->GetLivePath(pNode).IsEmpty());
  EXPECT_NE(::testing::internal::GetCapturedStdout().find("would leave the LiveLoad folder: refused"),
            std::string::npos);
}

TEST_F(XGrmDynamicLoadingTest, BadProjectsAreReportedAndLeaveNormalMode) {
  struct Case {
    const char* pszWhat;
    std::string strText;
    const char* pszSays;
  };
  QebPtr<XBundleNode> pDoc;
  pDoc.Attach(NewProject());
  // Writes the good document and reads it back as text, because the first case needs half of it.
  const std::string strGood = [&] {
    WriteProject(pDoc, "Good.xbd");
    std::ifstream file(m_Folder / "Good.xbd");
    return std::string(std::istreambuf_iterator<char>(file), {});
  }();
  // Settings standing alone are valid XML and a known class, so this case gets past the parser and
  // fails on the kind of the root.
  QebPtr<XBundlerProjectSettings> pSettingsOnly;
  pSettingsOnly.Attach(LiveNew<XBundlerProjectSettings>());
  const std::string strWrongRoot = [&] {
    WriteProject(pSettingsOnly.Get(), "Wrong.xbd");
    std::ifstream file(m_Folder / "Wrong.xbd");
    return std::string(std::istreambuf_iterator<char>(file), {});
  }();
  QebPtr<XBundleNode> pBare;
  pBare.Attach(LiveNew<XBundleNode>());
  const std::string strBare = [&] {
    WriteProject(pBare, "Bare.xbd");
    std::ifstream file(m_Folder / "Bare.xbd");
    return std::string(std::istreambuf_iterator<char>(file), {});
  }();
  // Each text gets one step further than a plain parse error. The cycle, id-0 to id-2 and back to
  // id-0, also has settings, so their absence cannot be what is reported.
  const std::vector<Case> cases = {
      {"malformed", strGood.substr(0, strGood.size() / 2), "does not parse"},
      {"not xml", "QebBundlerDoc", "does not parse"},
      {"wrong root", strWrongRoot, "holds no bundle node as its root"},
      {"no settings", strBare, "has no project settings"},
      {"a cycle",
       "<?xml version='1.0' ?>\n<qebArchive><qebObjects>\n"
       "<XBundleNode id='id-0'><Children href='id-1'/><Children href='id-2'/></XBundleNode>\n"
       "<XBundlerProjectSettings id='id-1'><ProjectRootPath>/x/</ProjectRootPath></XBundlerProjectSettings>\n"
       "<XBundleNode id='id-2'><Children href='id-0'/></XBundleNode>\n"
       "</qebObjects></qebArchive>\n",
       "holds a node below itself"},
  };
  for (const Case& c : cases) {
    std::ofstream(m_Folder / "Bad.xbd", std::ios::binary | std::ios::trunc) << c.strText;
    const std::string strBad = "scratch:/Bad.xbd";
    ::testing::internal::CaptureStdout();
    {
      QebAssertCapture asserts;
      // A bad project gives 0 like a missing one; the reason stands only in the printed text. The
      // expected text starts with the path, so each case has to fail for its own reason.
      EXPECT_EQ(pGrm->SetBundlerProjectPath(strBad.c_str()), 0) << c.pszWhat;
    }
    const std::string strSaid = ::testing::internal::GetCapturedStdout();
    EXPECT_FALSE(pGrm->IsDynamicLoading()) << c.pszWhat;
    EXPECT_NE(strSaid.find(strBad + " " + c.pszSays), std::string::npos) << c.pszWhat << ": " << strSaid;
    EXPECT_NE(strSaid.find("bundles load in normal mode"), std::string::npos) << c.pszWhat;
  }

  // A node whose bundle index names no bundle is reported and left out.
  XBundleNode* pGroup = static_cast<XBundleNode*>(XSListEntry(pDoc->m_Children, 1));
  // Three bundle names make 0 to 2 the valid indexes. The stray node stays in pDoc, so the
  // documents written further down contain it too and still load.
  LiveAdd(pGroup, LiveMeshNode("Stray", 9));
  const std::string strStray = WriteProject(pDoc, "Stray.xbd");
  ::testing::internal::CaptureStdout();
  pGrm->SetBundlerProjectPath(strStray.c_str());
  const std::string strSaid = ::testing::internal::GetCapturedStdout();
  EXPECT_TRUE(pGrm->IsDynamicLoading());
  EXPECT_NE(strSaid.find("node 'Stray' has bundle index 9 outside the 3 bundle names: skipped"), std::string::npos)
      << strSaid;

  // An environment value above 1024 characters is refused; a shorter one is
  // the root.
  SettingsOf(pDoc)->m_ProjectEnvironmentVariable = "XGRM_LIVE_TEST_ROOT";
  const std::string strEnv = WriteProject(pDoc, "Env.xbd");
  ::setenv("XGRM_LIVE_TEST_ROOT", std::string(1025, 'a').c_str(), 1);
  ::testing::internal::CaptureStdout();
  // The document still has a usable root path here, but a named environment variable goes before
  // it: a refused value ends in normal mode and not in that root.
  pGrm->SetBundlerProjectPath(strEnv.c_str());
  EXPECT_NE(::testing::internal::GetCapturedStdout().find("longer than 1024 characters: refused"), std::string::npos);
  EXPECT_FALSE(pGrm->IsDynamicLoading());
  ::setenv("XGRM_LIVE_TEST_ROOT", (m_Folder / "Root").string().c_str(), 1);
  pGrm->SetBundlerProjectPath(strEnv.c_str());
  EXPECT_TRUE(pGrm->IsDynamicLoading());
  // The variable's value has no slash at its end, unlike the root path in NewProject, and one
  // separator is still put before "Bundles".
  EXPECT_EQ(std::string(pGrm->GetBundleRootPath().c_str()), (m_Folder / "Root").string() + "/Bundles");
  ::unsetenv("XGRM_LIVE_TEST_ROOT");

  // A root that cannot be watched leaves dynamic loading without a watcher.
  SettingsOf(pDoc)->m_ProjectEnvironmentVariable = "";
  // With the variable's name emptied the root path counts again, and it now points to a folder
  // that is never created.
  SettingsOf(pDoc)->m_ProjectRootPath = (m_Folder / "Nowhere/").string().c_str();
  const std::string strNowhere = WriteProject(pDoc, "Nowhere.xbd");
  ::testing::internal::CaptureStdout();
  pGrm->SetBundlerProjectPath(strNowhere.c_str());
  EXPECT_NE(::testing::internal::GetCapturedStdout().find("cannot be watched"), std::string::npos);
  EXPECT_TRUE(pGrm->IsDynamicLoading());
  EXPECT_FALSE(pGrm->HasWatcher());
}

TEST_F(XGrmDynamicLoadingTest, AProjectBundleLoadsOneRecordPerEntryFile) {
  StartProject();
  // Only the name In-Game is used: no such .bdl file is written, and the entries come from their
  // own files below LiveLoad. Each record is named after the bundle and the entry, as in
  // "In-Game:Zarn".
  ASSERT_EQ(pGrm->LoadBundle("bootBundles:/In-Game.bdl"), 0);
  EXPECT_EQ(pGrm->GetBundleRecordCount(), 2u);  // the null entry has no file
  EXPECT_TRUE(pGrm->FindBundleRecord("In-Game:Zarn"));
  EXPECT_TRUE(pGrm->FindBundleRecord("In-Game:Hat"));
  EXPECT_NE(pGrm->FindDescriptor("Zarn"), nullptr);
  // Outside the project: 1, nothing unloaded.
  EXPECT_EQ(pGrm->UnloadBundle("bootBundles:/Other.bdl"), 1);
  EXPECT_EQ(pGrm->GetBundleRecordCount(), 2u);
  EXPECT_EQ(pGrm->UnloadBundle("bootBundles:/In-Game.bdl"), 0);
  EXPECT_EQ(pGrm->GetBundleRecordCount(), 0u);
  EXPECT_EQ(pGrm->FindDescriptor("Zarn"), nullptr);
}

TEST_F(XGrmDynamicLoadingTest, ABundleLoadedBeforeTheProjectHandsItsEntriesToRecordsOfTheirOwn) {
  // Loaded whole, as the start-up bundles are: one record of the file.
  const std::vector<uint8_t> zarn = LiveMeshBundle("Zarn", {"Head"});
  // In normal mode the whole bundle is one record named by the full path, and the mesh belongs to
  // that record.
  ASSERT_EQ(pGrm->LoadBundleFile("WSBundles:/In-Game.bdl", zarn.data(), static_cast<uint32_t>(zarn.size())), 0);
  XBaseResourceDescriptor* pZarn = pGrm->FindDescriptor("Zarn");
  ASSERT_NE(pZarn, nullptr);
  EXPECT_EQ(pGrm->AdoptLoadedBundles(), 0u);  // normal mode: nothing
  StartProject();
  // The result counts the entries handed over. Zarn moves from the file's record to
  // "In-Game:Zarn", which leaves the old record with 0 resources.
  EXPECT_EQ(pGrm->AdoptLoadedBundles(), 1u);  // Hat is not in the file
  EXPECT_EQ(pGrm->GetBundleResourceCount("In-Game:Zarn"), 1u);
  EXPECT_EQ(pGrm->GetBundleResourceCount("WSBundles:/In-Game.bdl"), 0u);
  // The descriptor is the same object as before and only its record has changed, so pointers to it
  // stay valid.
  EXPECT_EQ(pGrm->FindDescriptor("Zarn"), pZarn);
  EXPECT_EQ(pGrm->AdoptLoadedBundles(), 0u);  // once

  XMeshInstance* p = Create("Zarn");
  WriteFile(LiveFile("Zarn"), LiveMeshBundle("Zarn", {"LiveLoadProbe"}));
  // A changed path leads to a record of one entry. The replacement can reach the instance because
  // Zarn now has such a record.
  pGrm->PushChangedPathForTest(LiveFile("Zarn").string().c_str());
  pGrm->UpdateSingleThreaded(0.0f);
  EXPECT_TRUE(HasNode(p, "LiveLoadProbe"));
  p->Release();
  pGrm->FlushPendingFrees();
}

TEST_F(XGrmDynamicLoadingTest, AChangedFileMovesEveryLiveInstanceOntoTheNewGraph) {
  StartProject();
  ASSERT_EQ(pGrm->LoadBundle("bootBundles:/In-Game.bdl"), 0);
  LiveReplaced replaced;
  pGrm->SetBundleReplacedHook(&LiveReplacedHook, &replaced);
  XMeshInstance* pA = Create("Zarn");
  XMeshInstance* pB = Create("Zarn");
  // An instance of another mesh from the same bundle, to show that only the instances of the
  // changed entry are moved.
  XMeshInstance* pHat = Create("Hat");
  ASSERT_TRUE(pA && pB && pHat);
  pA->SetPosition(XVector3f{5.0f, 6.0f, 0.0f}, false);
  XGroup* pRootA = pA->GetRootGroup();
  ASSERT_TRUE(HasNode(pA, "Head"));

  WriteFile(LiveFile("Zarn"), LiveMeshBundle("Zarn", {"Head", "LiveLoadProbe"}, 1.0f));
  // The watcher's path in another case names the same file.
  std::string strReported = LiveFile("Zarn").string();
  // The 9 is the length of "Zarn_Zarn". Where file names are case-sensitive this path opens
  // nothing, so the new data has to be read by the entry's own path.
  strReported.replace(strReported.find("Zarn_Zarn"), 9, "ZARN_zarn");
  // Does the watcher's part by hand. The replacement takes place in the update pass that follows.
  pGrm->PushChangedPathForTest(strReported.c_str());
  pGrm->UpdateSingleThreaded(0.0f);

  EXPECT_EQ(replaced.iCalls, 1);
  EXPECT_EQ(replaced.strRecord, "In-Game:Zarn");
  // Two instances of Zarn are live, pA and pB; the one of Hat is not counted.
  EXPECT_EQ(replaced.uMoved, 2u);
  EXPECT_TRUE(HasNode(pA, "LiveLoadProbe"));
  EXPECT_TRUE(HasNode(pB, "LiveLoadProbe"));
  EXPECT_TRUE(HasNode(pA, "Head"));
  EXPECT_FALSE(HasNode(pHat, "LiveLoadProbe"));  // another mesh's instance stays
  // Same root group, same place, same layer.
  EXPECT_EQ(pA->GetRootGroup(), pRootA);
  XVector3f position = pA->GetPosition();
  EXPECT_EQ(position.x, 5.0f);
  EXPECT_TRUE(pA->IsAnimationReady());
  // The clip library is replaced and not added to, so there is still one clip and not two.
  EXPECT_EQ(pA->GetAnimationCount(), 1u);
  EXPECT_FALSE(pGrm->IsReplacing());
  bool bSaid = false;
  for (const std::string& s : m_DebugLines) bSaid |= s == "replacing Bundle with a new one In-Game:Zarn\n";
  EXPECT_TRUE(bSaid);
  // New instances are made from the new graph.
  XMeshInstance* pC = Create("Zarn");
  EXPECT_TRUE(HasNode(pC, "LiveLoadProbe"));
  for (XMeshInstance* p : {pA, pB, pC, pHat}) p->Release();
  pGrm->FlushPendingFrees();
}

TEST_F(XGrmDynamicLoadingTest, AReloadWithNoLiveInstanceStillTakesTheNewGraph) {
  StartProject();
  ASSERT_EQ(pGrm->LoadBundle("bootBundles:/In-Game.bdl"), 0);
  WriteFile(LiveFile("Zarn"), LiveMeshBundle("Zarn", {"LiveLoadProbe"}));
  // Calls the replacement directly by record name and live path, without a changed path or an
  // update pass.
  ASSERT_EQ(pGrm->ReplaceBundle("In-Game:Zarn", kZarnLive), 0);
  XMeshInstance* p = Create("Zarn");
  EXPECT_TRUE(HasNode(p, "LiveLoadProbe"));
  p->Release();
  pGrm->FlushPendingFrees();
}

TEST_F(XGrmDynamicLoadingTest, AnInstanceWhoseMutexWaitFailsKeepsItsGraph) {
  StartProject();
  ASSERT_EQ(pGrm->LoadBundle("bootBundles:/In-Game.bdl"), 0);
  XMeshInstance* p = Create("Zarn");
  // Only a wait of 2000 fails, so waits with another timeout go on as usual. The second function
  // is the matching unlock and has nothing to undo.
  XMeshDescriptor::SetGlobalMutexForTest([](int32_t iTimeout) -> HRESULT { return iTimeout == 2000 ? E_FAIL : 0; },
                                         [] {});
  WriteFile(LiveFile("Zarn"), LiveMeshBundle("Zarn", {"LiveLoadProbe"}));
  // The result is 0 although the instance was not moved. The debug line checked below is what
  // tells of the failed wait.
  EXPECT_EQ(pGrm->ReplaceBundle("In-Game:Zarn", kZarnLive), 0);
  EXPECT_FALSE(HasNode(p, "LiveLoadProbe"));
  EXPECT_TRUE(HasNode(p, "Head"));
  bool bSaid = false;
  for (const std::string& s : m_DebugLines) bSaid |= s == "file changed callback made BUT fail to get mutex ! Zarn\n";
  EXPECT_TRUE(bSaid);
  p->Release();
  pGrm->FlushPendingFrees();
}

TEST_F(XGrmDynamicLoadingTest, ABrokenReplacementKeepsTheOldDataAndClearsTheFlag) {
  StartProject();
  ASSERT_EQ(pGrm->LoadBundle("bootBundles:/In-Game.bdl"), 0);
  XMeshInstance* p = Create("Zarn");
  // Carries the probe, so data taken from it by a partly applied replacement would show in the
  // instance.
  const std::vector<uint8_t> good = LiveMeshBundle("Zarn", {"LiveLoadProbe"});
  // Has the name of the mesh but another kind, so a match by name alone would put a wrong
  // descriptor in its place.
  QebPtr<XNullDescriptor> pNull;
  pNull.Attach(NewNull("Zarn"));
  QebPtr<XGroup> pLoose;
  pLoose.Attach(XSNewContainer<XGroup>());
  struct Case {
    const char* pszWhat;
    std::vector<uint8_t> bytes;
    HRESULT hr;
  };
  // Only a root that is no graph set gives a failure code. The first three cases return 0 and
  // replace nothing, so a caller must not read 0 as proof of a replacement.
  const std::vector<Case> cases = {
      {"truncated", std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(good.size() / 2)), 0},
      {"empty", {}, 0},
      {"another kind", WriteGraphSet({{GUID_GraphicalResource, static_cast<IXBaseResourceDescriptor*>(pNull.Get())}}),
       0},
      {"no graph set", WriteRoot(static_cast<IXSerializable*>(static_cast<XContainer*>(pLoose.Get()))), E_FAIL},
  };
  // All cases work on the same live instance, so harm done by one of them would still be visible
  // in those that follow.
  for (const Case& c : cases) {
    WriteFile(LiveFile("Zarn"), c.bytes);
    QebAssertCapture asserts;
    EXPECT_EQ(pGrm->ReplaceBundle("In-Game:Zarn", kZarnLive), c.hr) << c.pszWhat;
    EXPECT_FALSE(pGrm->IsReplacing()) << c.pszWhat;
    EXPECT_TRUE(HasNode(p, "Head")) << c.pszWhat;
    EXPECT_FALSE(HasNode(p, "LiveLoadProbe")) << c.pszWhat;
  }
  // An unknown record, and normal mode, change nothing.
  WriteFile(LiveFile("Zarn"), good);
  EXPECT_EQ(pGrm->ReplaceBundle("In-Game:Nobody", kZarnLive), 0);
  // Naming a missing project returns the manager to normal mode. The file on disk is a good one by
  // now, so it is the mode that makes the direct call and the pushed path do nothing.
  pGrm->SetBundlerProjectPath("scratch:/Missing.xbd");
  EXPECT_EQ(pGrm->ReplaceBundle("In-Game:Zarn", kZarnLive), 0);
  pGrm->PushChangedPathForTest(LiveFile("Zarn").string().c_str());
  pGrm->UpdateSingleThreaded(0.0f);
  EXPECT_FALSE(HasNode(p, "LiveLoadProbe"));
  p->Release();
  pGrm->FlushPendingFrees();
}

TEST_F(XGrmDynamicLoadingTest, LiveLoadTakesANewerSourceGraphAndLeavesAnOlderOne) {
  const uint8_t options[2] = {1, 0};
  // The fixture has started the manager already, and a second Initialise would do nothing. It is
  // shut down first so that the options take effect.
  pGrm->Shutdown();
  ASSERT_EQ(pGrm->Initialise(&m_Scope.cullSort, options), 0);
  ASSERT_TRUE(pGrm->IsLiveLoad());
  // The source: the mesh's root with the probe, and the exporter's record.
  QebPtr<XGroup> pSourceRoot;
  pSourceRoot.Attach(XSNewContainer<XGroup>());
  pSourceRoot->m_Name = "Zarn";
  XGroup* pProbe = XSNewContainer<XGroup>();
  pProbe->m_Name = "LiveLoadProbe";
  LiveAdd(pSourceRoot, pProbe);
  QebPtr<XQebInfoNode> pInfo;
  pInfo.Attach(XSNewContainer<XQebInfoNode>());
  WriteFile(m_Folder / "Art" / "Models" / "Zarn.mesh",
            WriteGraphSet({{GUID_MeshRootNode, static_cast<IXSerializable*>(static_cast<XContainer*>(pSourceRoot.Get()))},
                           {CLSID_XQebInfoNode, static_cast<IXSerializable*>(static_cast<XContainer*>(pInfo.Get()))}}));
  XFile file;
  XFileInfo info;
  ASSERT_EQ(file.GetFileInfo("art:/Models/Zarn.mesh", &info), 0);
  // The time comes as two 32-bit halves. The high one is widened before the shift, since shifting
  // a 32-bit value by 32 is undefined.
  const uint64_t uFile = (uint64_t{info.uLastWriteHigh} << 32) | info.uLastWriteLow;
  // The first case uses uFile - 1 as creation time, and that must not come out as 0, which stands
  // for none.
  ASSERT_GT(uFile, 1u);

  struct Case {
    const char* pszWhat;
    const char* pszSource;
    uint64_t uCreated;
    bool bProbe;
  };
  // The times lie one unit on either side of the source's own: created at uFile - 1 the source is
  // newer and is taken, at uFile + 1 it is older and is left. The last case has creation time 1,
  // so by age it would be taken, and only its path keeps it out.
  for (const Case& c : {Case{"newer source", "Models/Zarn.mesh", uFile - 1, true},
                        Case{"older source", "Models/Zarn.mesh", uFile + 1, false},
                        Case{"no creation time", "Models/Zarn.mesh", 0, false},
                        Case{"a name leaving the art folder", "../Art/Models/Zarn.mesh", 1, false}}) {
    const auto bytes = LiveMeshBundle("Zarn", {"Head"}, 1.0f, c.pszSource, c.uCreated);
    ASSERT_EQ(pGrm->LoadBundleFile("Live.bdl", bytes.data(), static_cast<uint32_t>(bytes.size())), 0) << c.pszWhat;
    auto* pMesh = static_cast<XMeshDescriptor*>(pGrm->FindDescriptor("Zarn"));
    ASSERT_NE(pMesh, nullptr);
    EXPECT_EQ(XSearchAction::FindNamed(pMesh->GetGraphRootNode(), "LiveLoadProbe") != nullptr, c.bProbe)
        << c.pszWhat;
    if (c.bProbe) {  // the exporter's record is dropped
      EXPECT_EQ(pMesh->GetGraphSet()->GetGraphCountOfType(&CLSID_XQebInfoNode), 0u);
    }
    // Frees the record, because a second load under the name "Live.bdl" would otherwise be
    // refused.
    pGrm->UnloadBundleByName("Live.bdl");
  }
}

// No path is pushed by hand here: the watcher itself has to notice the rewritten file and pass it
// on to Update.
TEST_F(XGrmDynamicLoadingTest, TheWatcherFindsARewrittenFileWithinTheUpdatePasses) {
  StartProject();
  ASSERT_EQ(pGrm->LoadBundle("bootBundles:/In-Game.bdl"), 0);
  ASSERT_TRUE(pGrm->HasWatcher());
  XMeshInstance* p = Create("Zarn");
  // Leaves a gap after loading, so that the rewrite comes clearly after the watch began.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  WriteFile(LiveFile("Zarn"), LiveMeshBundle("Zarn", {"LiveLoadProbe"}));
  const auto start = std::chrono::steady_clock::now();
  // Ends as soon as the probe appears and gives up after 20 seconds, so a watcher that stays
  // silent fails the check below and does not hang the test.
  while (!HasNode(p, "LiveLoadProbe") && std::chrono::steady_clock::now() - start < std::chrono::seconds(20)) {
    pGrm->Update(0.0f);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_TRUE(HasNode(p, "LiveLoadProbe"));
  p->Release();
  pGrm->FlushPendingFrees();
}

}  // namespace
