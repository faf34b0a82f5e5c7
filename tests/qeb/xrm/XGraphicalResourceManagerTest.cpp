/*
 * Drives the resource manager through its public calls and checks the return codes, the values it
 * hands out and the assertions it raises. The first tests use a bare manager fed with string
 * tables or file names; the later ones go through a GrmTestScope, which adds a cull sort and a
 * scene script and is started before instances are made. A released instance waits in a pending
 * list until a flush returns it to its pool, so tests flush before they expect an empty section or
 * pool. Where an expected failure also asserts, a QebAssertCapture in scope collects the
 * assertions for counting.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xbase/XLog.h"
#include "qeb/stream/XFile.h"
#include "qeb/xctr/XMFImpl.h"
#include "qeb/xrm/XGraphicalResourceManager.h"
#include "qeb/xrm/XNullInstance.h"
#include "qeb/xs/XCustomShader.h"
#include "qeb/xs/XNode.h"
#include "qeb/xs/XSActionMethods.h"
#include "XrmBundleTestSupport.h"
#include "XrmTestKind.h"

namespace {

// The tests only compare the addresses of these two. Their different results keep them from being
// identical functions, which a linker may fold into one address.
HRESULT FillA(IXUnknown*) { return 0; }
HRESULT FillB(IXUnknown*) { return 1; }

// The print sink gets no context argument, so the list it fills is reached through this global. It
// borrows a local vector of one test, which must clear it before the vector dies.
std::vector<std::string>* g_pPrinted = nullptr;
void CapturePrint(uint32_t, const char* pszText) {
  if (g_pPrinted) g_pPrinted->emplace_back(pszText);
}

// The positions in these lists are the indexes the tests use: callback 1 is CreateWSLayerBG,
// callback 2 is NinjaRopeCreate, and custom data 0 is "42". Inserting an entry in front of another
// shifts those numbers.
XBundleStringTableData MakeTables() {
  XBundleStringTableData tables;
  tables.bundleNames = {"WorldSystem", "In-Game"};
  tables.sceneNames = {"Main"};
  tables.callbackFunctions = {"CreateRootNode", "CreateWSLayerBG", "NinjaRopeCreate"};
  tables.customData = {"42", "Blue", "0"};
  return tables;
}

// The empty name leaves the start value 5381. In the last case a signed char would be -23, and its
// sign bits would also flip the upper 24 bits of the hash.
TEST(XGraphicalResourceManagerTest, RecordNamesHashAsThirtyThreeXor) {
  // 5381 * 33 ^ 'a' = 177604 ^ 97.
  EXPECT_EQ(XGraphicalResourceManager::HashRecordName(""), 5381u);
  EXPECT_EQ(XGraphicalResourceManager::HashRecordName("a"), (5381u * 33u) ^ 97u);
  // Each byte multiplies first and is xored in after: "a" gives 177573 ^ 97 = 177604, and "ab"
  // goes on to 177604 * 33 = 5860932, which xored with 98 is 5860902.
  EXPECT_EQ(XGraphicalResourceManager::HashRecordName("ab"), (((5381u * 33u) ^ 97u) * 33u) ^ 98u);
  // Bytes count unsigned.
  EXPECT_EQ(XGraphicalResourceManager::HashRecordName("\xE9"), (5381u * 33u) ^ 0xE9u);
}

// A callback fills a slot that the string table has already named; registering never adds a name.
// The table therefore has to be set first, and setting it again empties the slots.
TEST(XGraphicalResourceManagerTest, CallbacksRegisterOnlyUnderNamesOfTheTableAndOnce) {
  QebPtr<XGraphicalResourceManager> pGrm = new XGraphicalResourceManager;
  QebAssertCapture asserts;

  // Without a name table nothing can be registered.
  EXPECT_EQ(pGrm->RegisterCallback("CreateRootNode", &FillA), E_FAIL);
  // One refused registration raises exactly one assertion, which the count after the case loop
  // relies on.
  EXPECT_EQ(asserts.Count(), 1u);

  ASSERT_EQ(pGrm->SetBundleStrings(MakeTables()), 0);
  EXPECT_EQ(pGrm->GetCallbackCount(), 3u);
  EXPECT_EQ(pGrm->GetSceneNameCount(), 1u);
  // Starts as a real function, so a call that left the pointer untouched could not pass for an
  // empty slot.
  XResourceCallback pfn = &FillB;
  ASSERT_EQ(pGrm->GetCallback(1, &pfn), 0);
  EXPECT_EQ(pfn, nullptr);  // not registered yet

  // The cases run in order against one manager: the third is refused only because the first has
  // filled the slot of CreateWSLayerBG.
  struct Case {
    const char* pszName;
    XResourceCallback pfn;
    HRESULT hExpected;
  } const kCases[] = {
      {"CreateWSLayerBG", &FillA, 0},       {"NinjaRopeCreate", &FillB, 0},
      {"CreateWSLayerBG", &FillB, E_FAIL},   // already holds a function
      {"CreateBloomBlurH", &FillA, E_FAIL},  // not in the table
      {"createrootnode", &FillA, E_FAIL},    // names are matched exactly
  };
  asserts.Clear();
  // Three of the five cases are expected to fail, so three assertions must have been raised by the
  // end of the loop.
  uint32_t uFailures = 0;
  for (const Case& c : kCases) {
    EXPECT_EQ(pGrm->RegisterCallback(c.pszName, c.pfn), c.hExpected) << c.pszName;
    uFailures += FAILED(c.hExpected) ? 1u : 0u;
  }
  EXPECT_EQ(asserts.Count(), uFailures);

  // Slots follow the table and not the order of registration: CreateWSLayerBG was registered first
  // and still sits at 1, while slot 0, CreateRootNode, stays empty.
  ASSERT_EQ(pGrm->GetCallback(1, &pfn), 0);
  EXPECT_EQ(pfn, &FillA);  // the first registration stays
  ASSERT_EQ(pGrm->GetCallback(2, &pfn), 0);
  EXPECT_EQ(pfn, &FillB);
  ASSERT_EQ(pGrm->GetCallback(0, &pfn), 0);
  EXPECT_EQ(pfn, nullptr);
  EXPECT_EQ(pGrm->GetCallback(3, &pfn), E_FAIL);  // past the end
  EXPECT_EQ(pGrm->FindCallbackIndex("NinjaRopeCreate"), 2);
  EXPECT_EQ(pGrm->FindCallbackIndex("Nothing"), -1);

  // A new table starts with every callback unregistered.
  ASSERT_EQ(pGrm->SetBundleStrings(MakeTables()), 0);
  ASSERT_EQ(pGrm->GetCallback(1, &pfn), 0);
  EXPECT_EQ(pfn, nullptr);
}

// One output word carries either a number or a pointer to text, and the return code is 0 for both,
// so the caller must know which to expect. "Blue" and "0" both come back as text, because a
// numeric value of 0 counts as no number.
TEST(XGraphicalResourceManagerTest, CustomDataIsTheNumberOrTheText) {
  QebPtr<XGraphicalResourceManager> pGrm = new XGraphicalResourceManager;
  ASSERT_EQ(pGrm->SetBundleStrings(MakeTables()), 0);
  uintptr_t uValue = 0;
  ASSERT_EQ(pGrm->GetCustomData(0, &uValue), 0);
  EXPECT_EQ(uValue, 42u);
  ASSERT_EQ(pGrm->GetCustomData(1, &uValue), 0);
  EXPECT_STREQ(reinterpret_cast<const char*>(uValue), "Blue");
  ASSERT_EQ(pGrm->GetCustomData(2, &uValue), 0);
  EXPECT_STREQ(reinterpret_cast<const char*>(uValue), "0");  // a value of 0 gives the text
  QebAssertCapture asserts;
  EXPECT_EQ(pGrm->GetCustomData(3, &uValue), E_FAIL);
  // The call before left a text pointer in uValue. A failing call overwrites it with 0, so no
  // stale pointer is left behind.
  EXPECT_EQ(uValue, 0u);
}

// The record is made even when the file cannot be read, and it is what refuses the second load. To
// try a file again, its record has to be unloaded first, which works for a failed load too.
TEST(XGraphicalResourceManagerTest, AMissingBundleKeepsItsRecordSoASecondLoadIsRefusedWithoutTryingTheFile) {
  QebPtr<XGraphicalResourceManager> pGrm = new XGraphicalResourceManager;
  QebAssertCapture asserts;
  std::vector<std::string> printed;
  g_pPrinted = &printed;
  // The sink is shared by the whole process, so the previous one is kept and put back at the end.
  const QebDebugPrintfSink pfnPrevious = QebSetDebugPrintfSink(&CapturePrint);

  EXPECT_EQ(pGrm->LoadBundleFile("nowhere:/Missing.bdl"), E_FAIL);
  EXPECT_TRUE(pGrm->FindBundleRecord("nowhere:/Missing.bdl"));
  // Looks through all printed lines, so other output around the message is allowed, but the
  // message itself must match in full, newline included.
  bool bReported = false;
  for (const std::string& s : printed)
    bReported |= s == "ERROR! Failed to load bundle nowhere:/Missing.bdl\n";
  EXPECT_TRUE(bReported);

  printed.clear();
  EXPECT_EQ(pGrm->LoadBundleFile("nowhere:/Missing.bdl"), E_FAIL);
  EXPECT_TRUE(printed.empty());  // refused by its record, the file is not tried again
  EXPECT_EQ(pGrm->GetBundleRecordCount(), 1u);

  // The second argument names the record: the calls below find and unload it as "Other", not by
  // its path.
  EXPECT_EQ(pGrm->LoadBundleFromFile("nowhere:/Other.bdl", "Other"), E_FAIL);
  EXPECT_EQ(pGrm->GetBundleRecordCount(), 2u);
  EXPECT_EQ(pGrm->UnloadBundleByName("Other"), 0);
  EXPECT_FALSE(pGrm->FindBundleRecord("Other"));
  asserts.Clear();
  EXPECT_EQ(pGrm->UnloadBundleByName("Other"), E_FAIL);  // not loaded
  EXPECT_EQ(asserts.Count(), 1u);

  EXPECT_EQ(pGrm->ReleaseResources(), 0);
  EXPECT_EQ(pGrm->GetBundleRecordCount(), 0u);

  // A shader library or a name table that cannot be read answers the failure.
  EXPECT_TRUE(FAILED(pGrm->LoadShaderLibrary("nowhere:/ShaderProgLibrary.qeb")));
  EXPECT_TRUE(FAILED(pGrm->LoadBundleStrings("nowhere:/BundleStrings.qeb")));
  EXPECT_FALSE(pGrm->HasBundleStrings());

  // Both are undone while the printed list still exists: first the sink, then the pointer it
  // writes through.
  QebSetDebugPrintfSink(pfnPrevious);
  g_pPrinted = nullptr;
}

// Set-up makes 161 bins: 0 to 159 sort in mode 3, the last one, 160, in mode 4. Geometry classes 0
// and 1 go to the bins of the same number.
TEST(XGraphicalResourceManagerTest, InitialiseSetsUpTheCullSortBinsOnce) {
  xrmtest::GrmTestScope scope;
  QebAssertCapture asserts;
  // The refused call leaves the manager uninitialised, so the valid call below still does the full
  // set-up.
  EXPECT_EQ(scope.pGrm->Initialise(nullptr, nullptr), E_INVALIDARG);
  EXPECT_TRUE(asserts.HasExpression("pCullSort != 0"));
  EXPECT_FALSE(scope.pGrm->IsInitialised());
  const uint8_t options[2] = {1, 0};
  EXPECT_EQ(scope.pGrm->Initialise(&scope.cullSort, options), 0);
  ASSERT_EQ(scope.cullSort.GetBinCount(), 161u);
  for (uint32_t i = 0; i < 160; ++i) ASSERT_EQ(scope.cullSort.GetBinSortMode(i), 3u) << i;
  EXPECT_EQ(scope.cullSort.GetBinSortMode(160), 4u);
  EXPECT_EQ(scope.cullSort.GetGeomClassBin(0), 0u);
  EXPECT_EQ(scope.cullSort.GetGeomClassBin(1), 1u);
  // Serves as a marker: a second Initialise that set the bins up again would put mode 3 back into
  // bin 5.
  scope.cullSort.SetBinSortMode(5, 1);
  EXPECT_EQ(scope.pGrm->Initialise(&scope.cullSort, nullptr), 0);  // the same action: nothing redone
  EXPECT_EQ(scope.cullSort.GetBinSortMode(5), 1u);
  // The per-frame reset keeps the set-up.
  scope.cullSort.Reset();
  ASSERT_EQ(scope.cullSort.GetBinCount(), 161u);
  EXPECT_EQ(scope.cullSort.GetBinSortMode(5), 1u);
  EXPECT_EQ(scope.cullSort.GetBinSortMode(160), 4u);
  EXPECT_EQ(scope.cullSort.GetGeomClassBin(1), 1u);
  for (uint32_t i = 0; i < 161; ++i) ASSERT_EQ(scope.cullSort.GetBinItemCount(i), 0u) << i;
}

// Shutdown reports leftover instances by assertion but still succeeds and leaves the manager
// uninitialised. The holder keeps its instance and can release it afterwards.
TEST(XGraphicalResourceManagerTest, ShutdownReportsInstancesStillInUse) {
  xrmtest::GrmTestScope scope;
  scope.Start();
  // The 9 is the section id. The instance is counted in that section as well as in its kind's
  // pool, so one leftover raises both assertions below.
  scope.AddDescriptor("Blob", 9);
  xrmtest::TestInstance* p = scope.Create("Blob");
  ASSERT_NE(p, nullptr);
  QebAssertCapture asserts;
  EXPECT_EQ(scope.pGrm->Shutdown(), 0);
  EXPECT_TRUE(asserts.HasExpression("XNullDescriptor::GetNumAllocatedInstances() == 0"));
  EXPECT_TRUE(asserts.HasExpression("c_uSectionInstanceCount[ sectionID ] == 0"));
  EXPECT_FALSE(scope.pGrm->IsInitialised());
  // Release alone only queues the instance. After the flush both counts are zero, so the second
  // start and shutdown can run without an assertion.
  p->Release();
  scope.pGrm->FlushPendingFrees();
  asserts.Clear();
  scope.Start();
  EXPECT_EQ(scope.pGrm->Shutdown(), 0);
  EXPECT_EQ(asserts.Count(), 0u);
}

// Releasing all instances gives every instance let go since the last
// flush back to its pool at once; instances still held stay with their
// holders.
TEST(XGraphicalResourceManagerTest, ReleasingAllInstancesReturnsTheLetGoOnesToTheirPoolAtOnce) {
  xrmtest::GrmTestScope scope;
  scope.Start();
  scope.AddDescriptor("Blob", 9);
  xrmtest::TestInstance* pKept = scope.Create("Blob");
  xrmtest::TestInstance* pLetGo = scope.Create("Blob");
  xrmtest::TestInstance* pAlsoLetGo = scope.Create("Blob");
  ASSERT_TRUE(pKept && pLetGo && pAlsoLetGo);
  // Five free and three held make a pool of eight. After the release of all instances only pKept
  // is out, which gives the 7 below.
  EXPECT_EQ(scope.pGrm->GetNumFreeInstances(kRDT_Null), 5u);
  pLetGo->Release();
  pAlsoLetGo->Release();
  // A pending instance belongs neither to a holder nor to the pool: 5 free, 2 pending and 1 held
  // make up the eight.
  EXPECT_EQ(scope.pGrm->GetNumPendingFrees(), 2u);
  EXPECT_EQ(scope.pGrm->GetNumFreeInstances(kRDT_Null), 5u) << "waiting for their pool";
  EXPECT_EQ(scope.pGrm->ReleaseAllInstances(), 0);
  EXPECT_EQ(scope.pGrm->GetNumPendingFrees(), 0u);
  EXPECT_EQ(scope.pGrm->GetNumFreeInstances(kRDT_Null), 7u);
  EXPECT_TRUE(pKept->IsUsed());
  EXPECT_EQ(scope.pGrm->ReleaseAllInstances(), 0);  // nothing waiting: nothing changes
  EXPECT_EQ(scope.pGrm->GetNumFreeInstances(kRDT_Null), 7u);
  pKept->Release();
}

// Both names start with "Gib_", so the token decides which descriptor is used.
TEST(XGraphicalResourceManagerTest, NamesAreFoundByPrefixAndToken) {
  xrmtest::GrmTestScope scope;
  scope.Start();
  scope.AddDescriptor("Gib_Wood_A");
  scope.AddDescriptor("Gib_Stone_A");
  XResourceInstance* p = nullptr;
  EXPECT_EQ(scope.pGrm->CreateInstanceByPrefix("Gib_", "Stone", p, nullptr, false), 0);
  ASSERT_NE(p, nullptr);
  EXPECT_STREQ(p->GetDescriptor()->GetResourceId(), "Gib_Stone_A");
  EXPECT_EQ(scope.pGrm->CreateInstanceByPrefix("Gib_", "Glass", p, nullptr, false), E_FAIL);
  // Relies on the failed call above leaving p alone: it still points to the Gib_Stone_A instance.
  p->Release();
  // A second descriptor of a taken name is refused and the first stays.
  QebPtr<xrmtest::TestDescriptor> pDup = new xrmtest::TestDescriptor;
  // Descriptor names match without regard to case, and space, dot and underscore count as the
  // same: "GIB WOOD A", "gib.wood.a" and "Gib_Wood_A" are one name.
  pDup->SetResourceId("GIB WOOD A");
  EXPECT_EQ(scope.pGrm->RegisterDescriptor(pDup), E_FAIL);
  EXPECT_NE(scope.pGrm->FindDescriptor("gib.wood.a"), pDup.Get());
  EXPECT_EQ(scope.pGrm->UnregisterDescriptor(scope.pGrm->FindDescriptor("Gib_Wood_A")), 0);
  // A name that is not found gives 1, which FAILED() does not treat as a failure, so callers have
  // to compare the value.
  EXPECT_EQ(scope.pGrm->LookUpResource("Gib_Wood_A"), 1);
}

TEST(XGraphicalResourceManagerTest, SectionResourcesHashByElfAndProbeOnCollisions) {
  // Each step shifts the hash left by four bits and adds the byte, so "ab" is 97 * 16 + 98 = 1650.
  EXPECT_EQ(XGraphicalResourceManager::HashResourceName("ab"), 97u * 16u + 98u);
  // As a signed char the byte is -23, or 0xFFFFFFE9. The top four bits are folded in as 0xF0,
  // giving 0xFFFFFF19, and are then cleared.
  EXPECT_EQ(XGraphicalResourceManager::HashResourceName("\xE9"), 0x0FFFFF19u);  // a signed byte
  xrmtest::GrmTestScope scope;
  // Two names whose hashes meet in one slot.
  std::string first = "Res0", second;
  const uint32_t uSlot = XGraphicalResourceManager::HashResourceName(first.c_str()) % 1920;
  // "Res0" hashes to 363616, which modulo the 1920 slots is 736. Counting up, the first name that
  // meets it is "Res630": 93088096 modulo 1920 is 736 as well.
  for (int i = 1; second.empty(); ++i) {
    const std::string name = "Res" + std::to_string(i);
    if (XGraphicalResourceManager::HashResourceName(name.c_str()) % 1920 == uSlot) second = name;
  }
  QebPtr<xrmtest::TestDescriptor> pA = new xrmtest::TestDescriptor;
  QebPtr<xrmtest::TestDescriptor> pB = new xrmtest::TestDescriptor;
  pA->SetResourceId(first.c_str());
  pB->SetResourceId(second.c_str());
  // The order decides the slots: pA takes the shared slot and pB, added second, has to probe on to
  // the next one.
  ASSERT_EQ(scope.pGrm->AddSectionResource(pA), 0);
  ASSERT_EQ(scope.pGrm->AddSectionResource(pB), 0);
  uint32_t uIndex = 0;
  ASSERT_EQ(scope.pGrm->FindSectionResource(second.c_str(), &uIndex), 0);
  EXPECT_EQ(uIndex, (uSlot + 1) % 1920);
  // Passes the same pointer as the lookup above, with the string unchanged in between. The hit
  // count of 1 shows that the first lookup was no hit.
  const char* pszName = second.c_str();
  EXPECT_EQ(scope.pGrm->FindSectionResource(pszName, &uIndex), 0);  // the same text: from the cache
  EXPECT_EQ(scope.pGrm->GetResourceCacheHits(), 1u);
  // Unlike descriptor names, the names in the section table must match in case.
  EXPECT_EQ(scope.pGrm->FindSectionResource("res0", &uIndex), E_FAIL);  // case-sensitive
  EXPECT_EQ(scope.pGrm->GetNumResources(), 2u);
  // GetNextResource moves the position on by itself and passes over empty slots, so a walk from 0
  // meets just the two entries.
  uint32_t uPos = 0;
  XBaseResourceDescriptor* pNext = nullptr;
  int iSeen = 0;
  while (scope.pGrm->GetNextResource(&uPos, &pNext)) ++iSeen;
  EXPECT_EQ(iSeen, 2);
  scope.Start();
  EXPECT_EQ(scope.pGrm->GetResourceIndex(first.c_str()), E_NOTIMPL);
  QebAssertCapture asserts;
  // Clearing a table while the manager is initialised raises the assertion but is not stopped by
  // it: the call succeeds and the table ends up empty.
  EXPECT_EQ(scope.pGrm->ClearResourceTable(), 0);
  EXPECT_TRUE(asserts.HasExpression("!m_bInitialised"));
  EXPECT_EQ(scope.pGrm->GetNumResources(), 0u);
}

TEST(XGraphicalResourceManagerTest, SectionsCountTheirInstancesAndRefuseIdsPastTheLast) {
  xrmtest::GrmTestScope scope;
  scope.Start();
  scope.AddDescriptor("Blob", 42);
  bool bEmpty = false;
  EXPECT_EQ(scope.pGrm->IsSectionEmpty(42, &bEmpty), 0);
  EXPECT_TRUE(bEmpty);
  xrmtest::TestInstance* p = scope.Create("Blob");
  EXPECT_EQ(scope.pGrm->IsSectionEmpty(42, &bEmpty), 0);
  EXPECT_FALSE(bEmpty);
  // Starts as true so that the answer is seen to be written. Instances and loading are separate:
  // the section holds an instance here without being loaded.
  bool bLoaded = true;
  EXPECT_EQ(scope.pGrm->IsSectionLoaded(42, &bLoaded), 0);
  EXPECT_FALSE(bLoaded);
  EXPECT_EQ(scope.pGrm->UnloadSection(42), 0);  // not loaded: nothing to do
  EXPECT_EQ(scope.pGrm->SetSectionAutoUnload(42, true), 0);
  QebAssertCapture asserts;
  // Section 42 was accepted above and 200 is refused, so the limit lies between them. Each refused
  // call adds one assertion.
  EXPECT_EQ(scope.pGrm->IsSectionEmpty(200, &bEmpty), E_INVALIDARG);
  EXPECT_EQ(scope.pGrm->SetSectionFlag(250, 1), E_INVALIDARG);
  EXPECT_EQ(asserts.Count(), 2u);
  EXPECT_TRUE(asserts.HasExpression("sectionID < kMaxSections"));
  p->Release();
  scope.pGrm->FlushPendingFrees();
  EXPECT_EQ(scope.pGrm->IsSectionEmpty(42, &bEmpty), 0);
  EXPECT_TRUE(bEmpty);
}

// Initialise makes the scene-wide fog, switched on; layer groups are found
// by layer name in the current script.
TEST(XGraphicalResourceManagerTest, TheFogStartsOnAndLayerGroupsAreFoundByName) {
  xrmtest::GrmTestScope scope;
  EXPECT_EQ(scope.pGrm->GetFog(), nullptr);
  scope.Start();
  ASSERT_NE(scope.pGrm->GetFog(), nullptr);
  EXPECT_EQ(scope.pGrm->GetFog()->m_Enable, 1);
  EXPECT_EQ(scope.pGrm->GetLayerGroup("L3"), scope.pScript->GetLayer(3)->GetGroup());
  EXPECT_EQ(scope.pGrm->GetLayerGroup("Nowhere"), nullptr);
  EXPECT_EQ(scope.pGrm->GetLayerGroup(nullptr), nullptr);
}

// A new scene script takes over what stood in the old script's layers, by
// layer name, with each layer's attachment; the manager holds its script.
TEST(XGraphicalResourceManagerTest, ANewSceneScriptTakesOverTheLayersOfTheSameName) {
  xrmtest::GrmTestScope scope;
  scope.Start();
  XGroup* pOldGroup = scope.pScript->GetLayer(2)->GetGroup();
  auto* pNode = XSNewContainer<XGroup>();
  // The list takes a reference of its own. The one from XSNewContainer stays with the test until
  // the release at the end.
  XMFImpl::AppendInterface(pOldGroup, QEB_FIELD_OFFSET(XInteriorNode, m_Children), static_cast<IXSerializable*>(pNode));
  scope.pScript->GetLayer(2)->SetAttachment(pNode);

  auto* pNew = new SceneScript(1280, 720);
  pNew->AddRef();
  // "L2" stands at index 1 here but at index 2 in the old script, so matching by name can be told
  // from matching by position. "Other" has no counterpart and must stay empty.
  for (const char* pszName : {"Other", "L2"}) {
    auto* pLayer = new SceneLayer;
    pLayer->SetName(pszName);
    pNew->AddLayer(pLayer);
  }
  pNew->RenumberLayers();
  const uint32_t uOldRefs = scope.pScript->GetRefCount();
  EXPECT_EQ(scope.pGrm->SetSceneScript(pNew), 0);
  EXPECT_EQ(scope.pScript->GetRefCount(), uOldRefs - 1);
  // One reference is the test's, from the AddRef above, the other the manager's.
  EXPECT_EQ(pNew->GetRefCount(), 2u);
  XGroup* pNewGroup = pNew->GetLayer(1)->GetGroup();
  ASSERT_EQ(XSListCount(pNewGroup->m_Children), 1u);
  EXPECT_EQ(XSListEntry(pNewGroup->m_Children, 0), pNode);
  EXPECT_EQ(pNew->GetLayer(1)->GetAttachment(), static_cast<IXUnknown*>(static_cast<IXSerializable*>(pNode)));
  EXPECT_EQ(XSListCount(pNew->GetLayer(0)->GetGroup()->m_Children), 0u);
  EXPECT_EQ(scope.pGrm->GetLayerGroup("L2"), pNewGroup);

  scope.pGrm->SetSceneScript(scope.pScript);  // back, so that the scope ends as it began
  scope.pScript->GetLayer(2)->SetAttachment(nullptr);
  pNew->Release();
  pNode->Release();
}

// A section's bundle file (the pattern formatted with its id) fills the
// section resources of the same names; a file that cannot be read leaves
// the section unloaded, so it can be loaded later.
TEST(XGraphicalResourceManagerTest, SectionsLoadFromTheirFileAndReleaseOnlyResourcesWithoutInstances) {
  xrmbundletest::StartClasses();
  xrmtest::GrmTestScope scope;
  scope.Start();
  // Must be what the pattern below gives for id 7: "%03d" pads it to 007.
  const char* const kFile = "XGrmSectionTest_007.qeb";
  bool bLoaded = false;
  {
    // A pattern that asks the formatter for more than the id is refused.
    QebAssertCapture asserts;
    // The pattern is accepted here and refused only when a section is loaded. With "%s" the
    // formatter would take the id for a pointer to text.
    ASSERT_EQ(scope.pGrm->SetBundleLocation(nullptr, "XGrmSectionTest_%s.qeb", false), 0);
    EXPECT_EQ(scope.pGrm->LoadSection(7), E_INVALIDARG);
    EXPECT_EQ(asserts.Count(), 1u);
    EXPECT_EQ(scope.pGrm->IsSectionLoaded(7, &bLoaded), 0);
    EXPECT_FALSE(bLoaded);
  }
  ASSERT_EQ(scope.pGrm->SetBundleLocation(nullptr, "XGrmSectionTest_%03d.qeb", false), 0);
  // The table's resources of section 7: still empty.
  for (const char* pszName : {"Sky", "Moon"}) {
    QebPtr<XNullDescriptor> p;
    p.Attach(xrmbundletest::NewNull(pszName));
    p->GetSectionId() = 7;
    ASSERT_EQ(scope.pGrm->AddSectionResource(p), 0);
  }
  {
    QebPtr<XNullDescriptor> pSky, pMoon, pStranger;
    pSky.Attach(xrmbundletest::NewNull("Sky"));
    pMoon.Attach(xrmbundletest::NewNull("Moon"));
    pStranger.Attach(xrmbundletest::NewNull("Stranger"));  // not in the table
    for (XNullDescriptor* p : {pSky.Get(), pMoon.Get(), pStranger.Get()}) p->GetSectionId() = 7;
    // The stranger stands between the other two, so Moon being loaded later shows that reading
    // goes on past an entry without a resource.
    const auto bytes = xrmbundletest::WriteGraphSet({{GUID_GraphicalResource, pSky.Get()},
                                                     {GUID_GraphicalResource, pStranger.Get()},
                                                     {GUID_GraphicalResource, pMoon.Get()}});
    XFile file;
    ASSERT_EQ(file.Open(kFile, kOpen_Write), 0);
    ASSERT_EQ(file.Write(bytes.data(), static_cast<uint32_t>(bytes.size()), nullptr), 0);
    file.Close();
  }
  uint32_t uSky = 0;
  ASSERT_EQ(scope.pGrm->FindSectionResource("Sky", &uSky), 0);
  XBaseResourceDescriptor* pBefore = nullptr;
  // A walk that begins at the slot of "Sky" returns that entry first. The position is copied
  // because the call advances it.
  uint32_t uPos = uSky;
  ASSERT_TRUE(scope.pGrm->GetNextResource(&uPos, &pBefore));

  // E_FAIL does not mean that nothing happened: the section counts as loaded afterwards and its
  // matching resources are filled.
  EXPECT_EQ(scope.pGrm->LoadSection(7), E_FAIL);  // the stranger has no resource to fill
  EXPECT_EQ(scope.pGrm->IsSectionLoaded(7, &bLoaded), 0);
  EXPECT_TRUE(bLoaded);
  XBaseResourceDescriptor* pAfter = nullptr;
  uPos = uSky;
  ASSERT_TRUE(scope.pGrm->GetNextResource(&uPos, &pAfter));
  // Loading puts another object into the slot, so a pointer fetched before the load, such as
  // pBefore, no longer names the entry.
  EXPECT_NE(pAfter, pBefore);  // the loaded descriptor took the entry
  EXPECT_TRUE(pAfter->IsLoaded());
  EXPECT_STREQ(pAfter->GetResourceId(), "Sky");
  {
    QebAssertCapture asserts;
    EXPECT_EQ(scope.pGrm->LoadSection(7), E_FAIL);  // loaded already
    EXPECT_EQ(scope.pGrm->QueueSectionLoad(7), E_FAIL);
    EXPECT_EQ(asserts.Count(), 2u);
  }
  // Queueing only notes the id, so it succeeds for section 9 although this test writes no file for
  // it.
  EXPECT_EQ(scope.pGrm->QueueSectionLoad(9), 0);
  EXPECT_EQ(scope.pGrm->GetQueuedSectionLoads(), std::vector<uint32_t>{9});
  EXPECT_LT(scope.pGrm->LoadSection(8), 0);  // no file
  EXPECT_EQ(scope.pGrm->IsSectionLoaded(8, &bLoaded), 0);
  EXPECT_FALSE(bLoaded);

  // A resource with an instance keeps its data when the section's data goes.
  ASSERT_EQ(XNullDescriptor::SetMaxInstances(2), 0);
  EXPECT_EQ(XNullDescriptor::GetInstanceListSize(), 2u);
  XResourceInstance* pInstance = nullptr;
  ASSERT_EQ(pAfter->CreateInstance(pInstance, "L0", false), 0);
  EXPECT_EQ(XNullDescriptor::GetNumAllocatedInstances(), 1u);
  uint32_t uMoon = 0;
  ASSERT_EQ(scope.pGrm->FindSectionResource("Moon", &uMoon), 0);
  XBaseResourceDescriptor* pMoon = nullptr;
  uPos = uMoon;
  ASSERT_TRUE(scope.pGrm->GetNextResource(&uPos, &pMoon));
  ASSERT_TRUE(pMoon->IsLoaded());
  // Sky has a live instance and keeps its data, Moon has none and loses it. The section still
  // counts as loaded, which is why it can be unloaded below.
  EXPECT_EQ(scope.pGrm->ReleaseSectionData(7), 0);
  EXPECT_TRUE(pAfter->IsLoaded());
  EXPECT_FALSE(pMoon->IsLoaded());
  EXPECT_EQ(scope.pGrm->IsSectionLoaded(7, &bLoaded), 0);
  EXPECT_TRUE(bLoaded);

  pInstance->Release();
  scope.pGrm->FlushPendingFrees();
  EXPECT_EQ(XNullDescriptor::GetNumAllocatedInstances(), 0u);
  EXPECT_EQ(scope.pGrm->UnloadSection(7), 0);
  EXPECT_FALSE(pAfter->IsLoaded());
  // The limit belongs to the descriptor class and not to this manager, so it is put back for later
  // tests, once the instance is in its pool again.
  EXPECT_EQ(XNullDescriptor::SetMaxInstances(0), 0);
  std::remove(kFile);
}

}  // namespace
