// Bundles and single resource files reach the manager as engine object
// files: the string tables give the callback and custom-data tables, a
// bundle's descriptors are loaded and registered in file order and completed
// after the last one, and resources are use-counted.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "qeb/stream/XFile.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/XLog.h"
#include "qeb/xrm/XGraphicalResourceManager.h"
#include "XrmBundleTestSupport.h"

namespace {

using namespace xrmbundletest;

// What the init callbacks saw: the descriptor's name and how many names were
// registered when it ran.
std::vector<std::pair<std::string, uint32_t>>* g_pXBundleLoadingInits = nullptr;

HRESULT XBundleLoadingInit(IXUnknown* pTarget) {
  auto* pDescriptor = static_cast<XCustomDescriptor*>(static_cast<IXBaseResourceDescriptor*>(pTarget));
  if (g_pXBundleLoadingInits)
    g_pXBundleLoadingInits->emplace_back(pDescriptor->GetId(),
                                        XGraphicalResourceManager::c_pTheInstance->GetNumRegisteredNames());
  return 0;
}

HRESULT XBundleLoadingOther(IXUnknown*) { return 7; }

// A manager that is the process's instance for the test's length (custom
// descriptors resolve their indices through it).
class XBundleLoadingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StartClasses();
    m_pGrm = QebGetGraphicalResourceManager();
    m_pGrm->ReleaseResources();
    QebPtr<XBundleStringTables> pTables;
    pTables.Attach(NewStringTables({"InitFx", "OtherFx"}, {"42", "Blue"}));
    m_StringBytes = WriteGraphSet({{GUID_BundleStringTables, static_cast<IXSerializable*>(pTables.Get())}});
    ASSERT_FALSE(m_StringBytes.empty());
  }
  void TearDown() override { m_pGrm->ReleaseResources(); }

  XGraphicalResourceManager* m_pGrm = nullptr;
  std::vector<uint8_t> m_StringBytes;
};

TEST_F(XBundleLoadingTest, StringTablesBuildTheCallbackAndCustomDataTables) {
  ASSERT_EQ(m_pGrm->LoadBundleStrings("mem", m_StringBytes.data(), static_cast<uint32_t>(m_StringBytes.size())), 0);
  ASSERT_NE(m_pGrm->GetBundleStrings(), nullptr);
  EXPECT_EQ(XBundleStringTables::Entry(m_pGrm->GetBundleStrings()->m_BundleNames, 0), XString("WorldSystem"));
  EXPECT_EQ(m_pGrm->GetCallbackCount(), 2u);
  EXPECT_EQ(m_pGrm->GetSceneNameCount(), 1u);
  EXPECT_EQ(m_pGrm->RegisterCallback("OtherFx", &XBundleLoadingOther), 0);
  {
    QebAssertCapture asserts;
    EXPECT_EQ(m_pGrm->RegisterCallback("OtherFx", &XBundleLoadingOther), E_FAIL);  // once only
    EXPECT_EQ(m_pGrm->RegisterCallback("Unknown", &XBundleLoadingOther), E_FAIL);
  }
  XResourceCallback pfn = nullptr;
  EXPECT_EQ(m_pGrm->GetCallback(1, &pfn), 0);
  EXPECT_EQ(pfn, &XBundleLoadingOther);
  uintptr_t uValue = 0;
  EXPECT_EQ(m_pGrm->GetCustomData(0, &uValue), 0);
  EXPECT_EQ(uValue, 42u);
  EXPECT_EQ(m_pGrm->GetCustomData(1, &uValue), 0);
  EXPECT_STREQ(reinterpret_cast<const char*>(uValue), "Blue");

  // A file whose graph set holds no string tables leaves the tables alone.
  QebPtr<XNullDescriptor> pNull;
  pNull.Attach(NewNull("Null.A"));
  const auto bytes = WriteGraphSet({{GUID_GraphicalResource, pNull.Get()}});
  QebAssertCapture asserts;
  EXPECT_EQ(m_pGrm->LoadBundleStrings("mem", bytes.data(), static_cast<uint32_t>(bytes.size())), E_FAIL);
  EXPECT_EQ(m_pGrm->GetCallbackCount(), 2u);
  EXPECT_EQ(asserts.Count(), 1u);
}

// The progress callback hears (0, 0) around the file's read, then (0, n),
// (i, n) after each item, a skipped one too, and (n, n) at the end; object
// files read from a path tell it (0, 0) through the default hook.
TEST_F(XBundleLoadingTest, LoadingReportsItsProgressItemByItem) {
  QebPtr<XNullDescriptor> pA;
  pA.Attach(NewNull("Null.A"));
  QebPtr<XNullDescriptor> pWrongType;
  pWrongType.Attach(NewNull("Null.WrongType"));
  QebPtr<XNullDescriptor> pB;
  pB.Attach(NewNull("Null.B"));
  const auto bytes = WriteGraphSet({{GUID_GraphicalResource, pA.Get()},
                                    {GUID_BundleStringTables, pWrongType.Get()},
                                    {GUID_GraphicalResource, pB.Get()}});
  std::vector<std::pair<uint32_t, uint32_t>> calls;
  const XLoadingProgressHook pfnRecord = [](void* pContext, uint32_t uDone, uint32_t uTotal) {
    static_cast<std::vector<std::pair<uint32_t, uint32_t>>*>(pContext)->emplace_back(uDone, uTotal);
  };
  const XLoadingProgressHook pfnPrevious = m_pGrm->SetProgressCallback(pfnRecord, &calls);
  {
    QebAssertCapture asserts;
    ASSERT_EQ(m_pGrm->LoadBundleFile("Progress.bdl", bytes.data(), static_cast<uint32_t>(bytes.size())), 0);
  }
  const std::vector<std::pair<uint32_t, uint32_t>> expected = {{0, 0}, {0, 0}, {0, 3}, {0, 3},
                                                               {1, 3}, {2, 3}, {3, 3}};
  EXPECT_EQ(calls, expected);

  calls.clear();
  XGraphicalResourceManager::GetDefaultProgressCallback()();
  EXPECT_EQ(m_pGrm->ReportLoadStart(), 0);
  EXPECT_EQ(calls, (std::vector<std::pair<uint32_t, uint32_t>>{{0, 0}, {0, 0}}));
  EXPECT_EQ(m_pGrm->SetProgressCallback(pfnPrevious, nullptr), pfnRecord);
  EXPECT_EQ(m_pGrm->UnloadBundle("Progress.bdl"), 0);
}

TEST_F(XBundleLoadingTest, ABundleLoadsEachItemThenCompletesThemAllAndSkipsForeignItems) {
  ASSERT_EQ(m_pGrm->LoadBundleStrings("mem", m_StringBytes.data(), static_cast<uint32_t>(m_StringBytes.size())), 0);
  ASSERT_EQ(m_pGrm->RegisterCallback("InitFx", &XBundleLoadingInit), 0);
  QebPtr<XCustomDescriptor> pFx;
  pFx.Attach(NewCustom("Fx.Smoke", 0, -1, -1, 0));
  QebPtr<XNullDescriptor> pNull;
  pNull.Attach(NewNull("Null.Anchor"));
  QebPtr<XBundleStringTables> pForeign;
  pForeign.Attach(NewStringTables({}, {}));
  QebPtr<XNullDescriptor> pWrongType;
  pWrongType.Attach(NewNull("Null.WrongType"));
  const auto bytes = WriteGraphSet({{GUID_GraphicalResource, pFx.Get()},
                                    {GUID_GraphicalResource, static_cast<IXSerializable*>(pForeign.Get())},
                                    {GUID_BundleStringTables, pWrongType.Get()},
                                    {GUID_GraphicalResource, pNull.Get()}});

  std::vector<std::pair<std::string, uint32_t>> inits;
  g_pXBundleLoadingInits = &inits;
  QebAssertCapture asserts;
  ASSERT_EQ(m_pGrm->LoadBundleFile("Fx.bdl", bytes.data(), static_cast<uint32_t>(bytes.size())), 0);
  g_pXBundleLoadingInits = nullptr;
  EXPECT_EQ(asserts.Count(), 2u);  // the item of another class and the item of another type

  ASSERT_EQ(inits.size(), 1u);
  EXPECT_EQ(inits[0].first, "Fx.Smoke");
  EXPECT_EQ(inits[0].second, 2u);  // both descriptors were registered before the first PostLoad
  ASSERT_EQ(m_pGrm->GetBundleResourceCount("Fx.bdl"), 2u);
  XString strName;
  m_pGrm->GetBundleResourceName(strName, "Fx.bdl", 1);
  EXPECT_EQ(strName, XString("Null.Anchor"));
  EXPECT_EQ(m_pGrm->GetNumBundleResourcesOfType(kRDT_Custom), 1u);
  XBaseResourceDescriptor* pFound = nullptr;
  ASSERT_TRUE(m_pGrm->GetBundleResourceOfType(kRDT_Null, 0, &pFound));
  EXPECT_STREQ(pFound->GetId(), "Null.Anchor");
  EXPECT_TRUE(pFound->IsLoaded());
  EXPECT_FALSE(m_pGrm->GetBundleResourceOfType(kRDT_Null, 1, &pFound));

  // The loaded custom descriptor resolved its indices.
  XBaseResourceDescriptor* pLoadedFx = nullptr;
  ASSERT_TRUE(m_pGrm->GetBundleResourceOfType(kRDT_Custom, 0, &pLoadedFx));
  auto* pCustom = static_cast<XCustomDescriptor*>(pLoadedFx);
  EXPECT_EQ(pCustom->GetInitCallback(), &XBundleLoadingInit);
  EXPECT_EQ(pCustom->GetCustomData(), 42u);

  // Unknown bundles and indices past the end are reported; the text stays empty.
  asserts.Clear();
  XString strNone;
  m_pGrm->GetBundleResourceName(strNone, "Fx.bdl", 2);
  m_pGrm->GetBundleResourceName(strNone, "Other.bdl", 0);
  EXPECT_EQ(m_pGrm->GetBundleResourceCount("Other.bdl"), 0u);
  EXPECT_TRUE(strNone.IsEmpty());
  EXPECT_EQ(asserts.Count(), 3u);

  EXPECT_EQ(m_pGrm->UnloadBundle("Fx.bdl"), 0);
  EXPECT_EQ(m_pGrm->GetNumRegisteredNames(), 0u);
  EXPECT_FALSE(pLoadedFx == nullptr);
}

TEST_F(XBundleLoadingTest, UnloadingABundleLeavesADuplicateNameWithTheBundleThatOwnsIt) {
  QebPtr<XNullDescriptor> pFirst;
  pFirst.Attach(NewNull("Null.Shared"));
  const auto first = WriteGraphSet({{GUID_GraphicalResource, pFirst.Get()}});
  ASSERT_EQ(m_pGrm->LoadBundleFile("A.bdl", first.data(), static_cast<uint32_t>(first.size())), 0);
  ASSERT_EQ(m_pGrm->LoadBundleFile("B.bdl", first.data(), static_cast<uint32_t>(first.size())), 0);
  EXPECT_EQ(m_pGrm->GetNumRegisteredNames(), 1u);
  XBaseResourceDescriptor* pOfA = nullptr;
  ASSERT_TRUE(m_pGrm->GetBundleResourceOfType(kRDT_Null, 1, &pOfA));  // newest first: B, then A

  EXPECT_EQ(m_pGrm->UnloadBundleByName("B.bdl"), 0);
  EXPECT_EQ(m_pGrm->GetNumRegisteredNames(), 1u);  // A's descriptor keeps the name
  EXPECT_TRUE(pOfA->IsLoaded());
  EXPECT_EQ(m_pGrm->UnloadBundleByName("A.bdl"), 0);
  EXPECT_EQ(m_pGrm->GetNumRegisteredNames(), 0u);
}

TEST_F(XBundleLoadingTest, RecordsAreFoundByNameNotByHashAlone) {
  // "0c" and "1B" share the 33-xor hash: they are still two records.
  ASSERT_EQ(XGraphicalResourceManager::HashRecordName("0c"), XGraphicalResourceManager::HashRecordName("1B"));
  const auto bytes = WriteGraphSet({});
  ASSERT_EQ(m_pGrm->LoadBundleFile("0c", bytes.data(), static_cast<uint32_t>(bytes.size())), 0);
  EXPECT_TRUE(m_pGrm->FindBundleRecord("0c"));
  EXPECT_FALSE(m_pGrm->FindBundleRecord("1B"));
  ASSERT_EQ(m_pGrm->LoadBundleFile("1B", bytes.data(), static_cast<uint32_t>(bytes.size())), 0);
  EXPECT_EQ(m_pGrm->GetBundleRecordCount(), 2u);
  EXPECT_EQ(m_pGrm->UnloadBundleByName("1B"), 0);
  EXPECT_TRUE(m_pGrm->FindBundleRecord("0c"));
}

TEST_F(XBundleLoadingTest, ResourcesAreUseCounted) {
  QebPtr<XNullDescriptor> pNull;
  pNull.Attach(NewNull("Null.Single"));
  const auto bytes = WriteRoot(pNull.Get());
  {
    std::FILE* pFile = std::fopen("XBundleLoadingTest.Single.xDesc", "wb");
    ASSERT_NE(pFile, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), pFile);
    std::fclose(pFile);
  }
  ASSERT_EQ(m_pGrm->LoadResource("", "XBundleLoadingTest.Single"), 0);
  ASSERT_EQ(m_pGrm->LoadResource("", "XBundleLoadingTest.Single"), 0);
  EXPECT_EQ(m_pGrm->GetResourceUseCount("XBundleLoadingTest.Single"), 2u);
  EXPECT_EQ(m_pGrm->GetNumRegisteredNames(), 1u);
  EXPECT_EQ(m_pGrm->UnloadResource("XBundleLoadingTest.Single"), 0);
  EXPECT_EQ(m_pGrm->GetNumRegisteredNames(), 1u);  // still held once
  EXPECT_EQ(m_pGrm->UnloadResource("XBundleLoadingTest.Single"), 0);
  EXPECT_EQ(m_pGrm->GetNumRegisteredNames(), 0u);
  EXPECT_FALSE(m_pGrm->FindResourceRecord("XBundleLoadingTest.Single"));
  EXPECT_EQ(m_pGrm->UnloadResource("XBundleLoadingTest.Single"), 0);  // none: nothing to do
  std::remove("XBundleLoadingTest.Single.xDesc");

  // A missing file keeps its record, so a second load counts it.
  QebAssertCapture asserts;
  EXPECT_EQ(m_pGrm->LoadResource("nowhere:/", "Missing"), E_FAIL);
  EXPECT_EQ(m_pGrm->LoadResource("nowhere:/", "Missing"), 0);
  EXPECT_EQ(m_pGrm->GetResourceUseCount("Missing"), 2u);
}

TEST_F(XBundleLoadingTest, BundleFolderAndLocationTakeTheirDefaults) {
  QebAssertCapture asserts;
  EXPECT_EQ(m_pGrm->SetBundleFolder(nullptr), E_FAIL);
  EXPECT_EQ(asserts.Count(), 1u);
  const struct {
    const char* pszIn;
    const char* pszOut;
  } kCases[] = {{"Data", "Data/"}, {"Data/", "Data/"}, {"Data\\", "Data\\"}};
  for (const auto& c : kCases) {
    EXPECT_EQ(m_pGrm->SetBundleFolder(c.pszIn), 0);
    EXPECT_EQ(m_pGrm->GetBundleFolder(), XString(c.pszOut)) << c.pszIn;
  }
  EXPECT_EQ(m_pGrm->SetBundleLocation(nullptr, nullptr, false), 0);
  EXPECT_EQ(m_pGrm->GetBundleLocationFolder(), XString("Bundles/"));
  EXPECT_EQ(m_pGrm->GetBundlePattern(), XString("Bundl%03d.qeb"));
}

}  // namespace
