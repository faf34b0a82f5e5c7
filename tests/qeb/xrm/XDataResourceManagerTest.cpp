// The data resource manager's table: sizes, look-up through the hash table
// and its cache, creation and update rules, hooks and sections.
#include "qeb/xrm/XDataResourceManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "XDataResourceTestSupport.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xrm/XBundleNode.h"
#include "qeb/xs/XStringTable.h"

using drmtest::HookLog;
using drmtest::Make;
using drmtest::Name;

namespace {

// Names (made of "k" and a number) whose start index in a table of uSize
// slots is uStart.
std::vector<std::string> NamesAt(uint32_t uStart, uint32_t uSize, uint32_t uCount) {
  // Tries k0, k1, k2 and so on, keeping the names whose hash leaves uStart. The loop ends once
  // uCount names are found, so uStart must be below uSize or it would run on without a match. For
  // start 4 of 11: "k4" hashes to 0x6B * 16 + 0x34 = 1764, and 1764 % 11 = 4, so "k4" is the first
  // name kept.
  std::vector<std::string> out;
  for (uint32_t i = 0; out.size() < uCount; ++i) {
    std::string s = "k" + std::to_string(i);
    if (XDataResourceManager::HashName(s.c_str()) % uSize == uStart) out.push_back(s);
  }
  return out;
}

}  // namespace

TEST(XDataResourceManagerTest, SizesComeFromTheSettingsOrTheirDefaults) {
  struct Case {
    const char* pszInstances;
    const char* pszHooks;
    uint32_t uInstances;
    uint32_t uHooks;
  };
  // A null setting selects the default, 3000 slots or 256 hooks. "100000" is cut to 0xFFFE, which
  // keeps every slot index below 0xFFFF, the value the look-up for a free slot uses for "none";
  // "0" is raised to 1.
  for (const Case& c : {Case{nullptr, nullptr, 3000, 256}, Case{"6050", "128", 6050, 128}, Case{"17", "3", 17, 3},
                        // Slot indices are 16 bits: a table never outgrows them, nor shrinks to nothing.
                        Case{"100000", nullptr, 0xFFFE, 256}, Case{"0", nullptr, 1, 256}}) {
    SCOPED_TRACE(c.uInstances);
    // The sizes are read while the manager is constructed: Make puts the previous configuration
    // back before it calls Initialise.
    QebPtr<XDataResourceManager> p = Make(c.pszInstances, c.pszHooks);
    EXPECT_EQ(p->GetMaxInstances(), c.uInstances);
    EXPECT_EQ(p->GetFreeSlotCount(), c.uInstances);
    EXPECT_EQ(p->GetMaxHooks(), c.uHooks);
    EXPECT_EQ(p->GetResourceCount(), 0u);
  }
  // The first hook handed out is the top of the free stack.
  QebPtr<XDataResourceManager> p = Make();
  Name speed("Speed");
  // The resource has to exist before a hook can be added, as AddUpdateHook fails on an unknown
  // name.
  ASSERT_EQ(p->SetIntResource(speed.Ref(), 1, 0, 0), 0);
  UpdateHookInfo* pHook = nullptr;
  ASSERT_EQ(p->AddUpdateHook(speed.Ref(), &HookLog::Record, 0, &pHook), 0);
  // With 256 hooks in the pool the top of the stack is index 255, and taking it leaves 255 free.
  EXPECT_EQ(p->GetHookIndex(pHook), 255u);
  XDataResourceDescriptor* pResource = nullptr;
  ASSERT_EQ(p->GetResource(speed.Ref(), &pResource), 0);
  EXPECT_EQ(pResource->GetHookList(), pHook);
  EXPECT_EQ(p->GetFreeHookCount(), 255u);
  // GetResource handed out a reference, so it is given back here. The hook has its own count, and
  // its release is what returns it to the pool.
  pResource->Release();
  pHook->Release();
  EXPECT_EQ(p->GetFreeHookCount(), 256u);
}

TEST(XDataResourceManagerTest, InitialiseShutdownAndUpdateFollowTheState) {
  QebPtr<XDataResourceManager> p = Make();
  EXPECT_TRUE(p->IsInitialised());
  // Make has already initialised the manager, so a second call fails and leaves the state as it
  // was.
  EXPECT_EQ(p->Initialise(), E_FAIL);  // already
  EXPECT_EQ(p->Update(), E_NOTIMPL);
  Name a("A");
  ASSERT_EQ(p->SetIntResource(a.Ref(), 3, 0, 0), 0);
  EXPECT_EQ(p->GetResourceCount(), 1u);
  // Shutdown empties the table and sets the count back to 0, unlike RemoveResource, which leaves
  // the count alone.
  EXPECT_EQ(p->Shutdown(), 0);
  EXPECT_FALSE(p->IsInitialised());
  // The same call tells the two states apart: E_NOTIMPL while initialised, E_FAIL after Shutdown.
  EXPECT_EQ(p->Update(), E_FAIL);
  EXPECT_EQ(p->GetResourceCount(), 0u);
  int32_t i = 0;
  EXPECT_EQ(p->GetInt(a.Ref(), &i), E_FAIL);
  // The table may be filled between Shutdown and Initialise again.
  EXPECT_EQ(p->SetIntResource(a.Ref(), 4, 0, 0), 0);
  EXPECT_EQ(p->Initialise(), 0);
  // Initialise must keep what was stored while the manager was shut down, so the 4 set above is
  // still there.
  EXPECT_EQ(p->GetInt(a.Ref(), &i), 0);
  EXPECT_EQ(i, 4);
}

TEST(XDataResourceManagerTest, TheHashTakesCharactersAsSignedBytes) {
  EXPECT_EQ(XDataResourceManager::HashName(""), 0u);
  EXPECT_EQ(XDataResourceManager::HashName("A"), 0x41u);
  // Each character shifts the hash left by four bits and is then added: 0x410 + 0x42 = 0x452.
  EXPECT_EQ(XDataResourceManager::HashName("AB"), 0x41u * 16 + 0x42u);
  // 0xFF is -1: (0 << 4) + (-1) wraps to 0xFFFFFFFF, then the top nibble folds in.
  const uint32_t h = 0xFFFFFFFFu;
  const uint32_t g = h & 0xF0000000u;
  // Here g is 0xF0000000 and g >> 24 is 0xF0, so the result is 0x0FFFFF0F. Reading the character
  // as unsigned would give 0xFF instead, and names with high characters would start at other
  // slots.
  EXPECT_EQ(XDataResourceManager::HashName("\xFF"), h ^ (g >> 24) ^ g);
  // A long name keeps folding: the result never has its top nibble set.
  EXPECT_EQ(XDataResourceManager::HashName("abcdefghijklmnopqrstuvwxyz") & 0xF0000000u, 0u);
}

TEST(XDataResourceManagerTest, DeletedSlotsKeepProbeChainsAndAreNeverReused) {
  QebPtr<XDataResourceManager> p = Make("11");
  // Four names with the same start index in a tiny table force one probe chain, so the place of
  // each name depends on the order of creation.
  const std::vector<std::string> names = NamesAt(4, 11, 4);
  Name n0(names[0]), n1(names[1]), n2(names[2]), n3(names[3]);
  ASSERT_EQ(p->SetIntResource(n0.Ref(), 0, 0, 0), 0);
  ASSERT_EQ(p->SetIntResource(n1.Ref(), 1, 0, 0), 0);
  ASSERT_EQ(p->SetIntResource(n2.Ref(), 2, 0, 0), 0);
  // The slot gets a deleted mark instead of becoming empty. An empty slot would end the probe
  // early, and n2, stored after n1 in the chain, could no longer be found.
  ASSERT_EQ(p->RemoveResource(n1.Ref()), 0);  // slot 5 is marked
  int32_t i = -1;
  EXPECT_EQ(p->GetInt(n2.Ref(), &i), 0);  // found past the mark
  EXPECT_EQ(i, 2);
  EXPECT_EQ(p->GetInt(n1.Ref(), &i), E_FAIL);
  // A new name of the same start lands beyond the chain, not in slot 5.
  ASSERT_EQ(p->SetIntResource(n3.Ref(), 3, 0, 0), 0);
  std::vector<std::string> order;
  // The cursor walks the table in slot order, so the collected names show where each one was
  // placed. Had n3 taken over slot 5, the order would be names[0], names[3], names[2].
  uint32_t uCursor = 0;
  XDataResourceDescriptor* pResource = nullptr;
  while (p->GetNextResource(uCursor, &pResource)) order.push_back(pResource->GetName());
  if (pResource != nullptr) pResource->Release();
  EXPECT_EQ(order, (std::vector<std::string>{names[0], names[2], names[3]}));
  // Even after a removal emptied the cache, every name is found.
  for (const Name* pName : {&n0, &n2, &n3}) EXPECT_EQ(p->GetInt(pName->Ref(), &i), 0) << pName->text;
  EXPECT_EQ(p->GetResourceCount(), 4u);  // creations: the removal gives no slot back
}

TEST(XDataResourceManagerTest, AFullTableRefusesWithoutWriting) {
  // Three slots are filled by three names, so every further creation has to fail, whichever setter
  // is used.
  QebPtr<XDataResourceManager> p = Make("3");
  Name a("a"), b("b"), c("c"), d("d"), e("e");
  for (const Name* pName : {&a, &b, &c}) ASSERT_EQ(p->SetFloatResource(pName->Ref(), 1.0f, 0, 0), 0);
  {
    // The capture collects the asserts raised in this block, so expected refusals can be checked
    // by their expression. It ends with the block, before the second capture starts its own count.
    QebAssertCapture asserts;
    EXPECT_EQ(p->SetFloatResource(d.Ref(), 2.0f, 0, 0), E_FAIL);
    EXPECT_EQ(p->SetContainerResource(d.Ref(), nullptr, 0, 0), E_FAIL);
    EXPECT_EQ(p->SetStringResource(d.Ref(), "x", 0, 0), E_FAIL);
    EXPECT_TRUE(asserts.HasExpression("resIndex != 0xffff"));
    // Renaming needs a slot for the new name while the old one is still in place, so it fails in a
    // full table even though the number of resources would not change.
    EXPECT_EQ(p->RenameResource(a.Ref(), d.Ref()), E_FAIL);
  }
  EXPECT_EQ(p->GetResourceCount(), 3u);
  float f = 0;
  EXPECT_EQ(p->GetFloat(a.Ref(), &f), 0);  // the rename left it
  // An adder stops at the table's end: the rows past it are not tried.
  const XDrmIntRow rows[] = {{"a", 0, 0, 5}, {"d", 0, 0, 6}, {"e", 0, 0, 7}};
  QebAssertCapture asserts;
  EXPECT_EQ(p->AddIntResources(rows, 3), E_FAIL);
  // Row "a" is refused because the name holds a float, but the loop goes on. Row "d" finds no slot
  // and ends the loop, so "e" adds no third assert.
  EXPECT_EQ(asserts.Count(), 2u);  // the kind of "a" and the full table, once
  // Removing every resource leaves only deleted marks: a look-up still ends.
  for (const Name* pName : {&a, &b, &c}) ASSERT_EQ(p->RemoveResource(pName->Ref()), 0);
  // No slot is empty any more, so the probe cannot rely on meeting one and has to stop after going
  // round the table.
  EXPECT_EQ(p->GetFloat(e.Ref(), &f), E_FAIL);
  // Deleted slots are not handed out again, so a table that has used up its slots refuses new
  // names even when no resource is left in it.
  EXPECT_EQ(p->SetFloatResource(e.Ref(), 1.0f, 0, 0), E_FAIL);
  EXPECT_EQ(p->GetResourceCount(), 3u);
}

TEST(XDataResourceManagerTest, TypesCountsRemovalAndRenaming) {
  QebPtr<XDataResourceManager> p = Make();
  Name a("A"), b("B"), missing("Missing"), c("C");
  uint32_t uKind = 0;
  EXPECT_EQ(p->GetResourceTypeByName(missing.Ref(), &uKind), E_FAIL);
  // The out value is written on failure too: it goes from 0 to 8. Callers have to test the result
  // before they use the kind.
  EXPECT_EQ(uKind, 8u);
  ASSERT_EQ(p->SetVectorResource(a.Ref(), 1, 2, 3, 0, 0), 0);
  ASSERT_EQ(p->SetStringResource(b.Ref(), "b", 0, 0), 0);
  EXPECT_EQ(p->GetResourceTypeByName(a.Ref(), &uKind), 0);
  EXPECT_EQ(uKind, static_cast<uint32_t>(kDRT_Vector));
  EXPECT_EQ(p->GetResourceCount(), 2u);
  // A client's reference keeps the resource in place.
  XDataResourceDescriptor* pHeld = nullptr;
  ASSERT_EQ(p->GetResource(a.Ref(), &pHeld), 0);
  // Both calls would take the resource away from its name, so they are refused while someone other
  // than the table holds a reference. The same rename succeeds once pHeld is released.
  EXPECT_EQ(p->RemoveResource(a.Ref()), E_FAIL);
  EXPECT_EQ(p->RenameResource(a.Ref(), c.Ref()), E_FAIL);
  pHeld->Release();
  pHeld = nullptr;
  EXPECT_EQ(p->RenameResource(a.Ref(), b.Ref()), E_FAIL);  // the new name exists
  // The value moves with the resource: the old name stops answering and the new one returns the
  // same vector. A rename is not counted as a creation, so the count is still 2 below.
  EXPECT_EQ(p->RenameResource(a.Ref(), c.Ref()), 0);
  XVector3f v;
  EXPECT_EQ(p->GetVector(a.Ref(), &v), E_FAIL);
  EXPECT_EQ(p->GetVector(c.Ref(), &v), 0);
  EXPECT_EQ(v.z, 3.0f);
  EXPECT_EQ(p->RemoveResource(c.Ref()), 0);
  EXPECT_EQ(p->RemoveResource(c.Ref()), E_FAIL);
  // The count counts creations, not what is left.
  EXPECT_EQ(p->GetResourceCount(), 2u);
  EXPECT_EQ(p->GetResource(missing.Ref(), &pHeld), E_FAIL);
  EXPECT_EQ(pHeld, nullptr);
}

TEST(XDataResourceManagerTest, GettersAnswerOnlyTheirOwnKind) {
  QebPtr<XDataResourceManager> p = Make();
  Name i("I"), u("U"), f("F"), s("S"), col("Col");
  ASSERT_EQ(p->SetIntResource(i.Ref(), -5, 0, 0), 0);
  ASSERT_EQ(p->SetUintResource(u.Ref(), 7u, 0, 0), 0);
  ASSERT_EQ(p->SetFloatResource(f.Ref(), 2.5f, 0, 0), 0);
  ASSERT_EQ(p->SetStringResource(s.Ref(), "text", 0, 0), 0);
  ASSERT_EQ(p->SetColorResource(col.Ref(), XColor4ub{1, 2, 3, 4}, 0, 0), 0);
  int32_t iv = 0;
  uint32_t uv = 0;
  float fv = 0;
  const char* psz = nullptr;
  XColor4ub cv;
  EXPECT_EQ(p->GetInt(i.Ref(), &iv), 0);
  EXPECT_EQ(iv, -5);
  EXPECT_EQ(p->GetUint(u.Ref(), &uv), 0);
  EXPECT_EQ(uv, 7u);
  EXPECT_EQ(p->GetFloat(f.Ref(), &fv), 0);
  EXPECT_EQ(fv, 2.5f);
  EXPECT_EQ(p->GetString(s.Ref(), &psz), 0);
  EXPECT_STREQ(psz, "text");
  EXPECT_EQ(p->GetColor(col.Ref(), &cv), 0);
  EXPECT_EQ(cv, (XColor4ub{1, 2, 3, 4}));
  // The kind has to match exactly. Signed and unsigned integers are not converted into each other,
  // and an integer is not read as a float.
  EXPECT_EQ(p->GetInt(u.Ref(), &iv), E_FAIL);
  EXPECT_EQ(p->GetFloat(i.Ref(), &fv), E_FAIL);
  EXPECT_EQ(p->GetString(col.Ref(), &psz), E_FAIL);
  // A copy of the name at another address finds the same resource.
  Name other("I");
  // The cache keys on the address of the text, so this second buffer cannot hit the entry made for
  // the first. The look-up has to go through the hash table and compare characters.
  EXPECT_EQ(p->GetInt(other.Ref(), &iv), 0);
  EXPECT_EQ(iv, -5);
}

TEST(XDataResourceManagerTest, FloatHooksRunOncePerChangeInOrder) {
  QebPtr<XDataResourceManager> p = Make();
  Name speed("Speed");
  ASSERT_EQ(p->SetFloatResource(speed.Ref(), 1.0f, 0, 0), 0);
  UpdateHookInfo* pHooks[3] = {};
  // The user values 10, 11 and 12 identify the hooks in the log, and their order there is the
  // order of the calls.
  for (uintptr_t k = 0; k < 3; ++k) ASSERT_EQ(p->AddUpdateHook(speed.Ref(), &HookLog::Record, k + 10, &pHooks[k]), 0);
  pHooks[1]->SetEnabled(false);
  // The log is static and shared by the tests in the program, so it is cleared before each stretch
  // whose calls are compared.
  HookLog::Calls().clear();
  // Setting the value already stored returns 1, which is neither the 0 of a change nor a failure
  // code, and runs no hook.
  EXPECT_EQ(p->SetFloatResource(speed.Ref(), 1.0f, 0, kDRF_Update), 1);
  EXPECT_TRUE(HookLog::Calls().empty());
  EXPECT_EQ(p->SetFloatResource(speed.Ref(), 2.0f, 0, kDRF_Update), 0);
  // Hooks run in the order they were added. The disabled one, 11, is passed over but stays in the
  // list.
  EXPECT_EQ(HookLog::Calls(), (std::vector<uintptr_t>{10, 12}));
  // A hook released goes back to the pool and leaves the list; removing it
  // again from the resource fails.
  const uint32_t uFree = p->GetFreeHookCount();
  UpdateHookInfo* pMiddle = pHooks[1];
  EXPECT_EQ(pMiddle->Release(), 0u);
  EXPECT_EQ(p->GetFreeHookCount(), uFree + 1);
  // Going back to the pool resets the hook. It was disabled above, and without the reset its next
  // user would receive a hook that does not run.
  EXPECT_TRUE(pMiddle->IsEnabled());
  EXPECT_EQ(pMiddle->m_uResourceIndex, UpdateHookInfo::kNoResource);
  XDataResourceDescriptor* pResource = nullptr;
  ASSERT_EQ(p->GetResource(speed.Ref(), &pResource), 0);
  {
    QebAssertCapture asserts;
    EXPECT_EQ(pResource->RemoveHook(pMiddle), E_FAIL);
    EXPECT_TRUE(asserts.HasExpression("false"));
  }
  HookLog::Calls().clear();
  EXPECT_EQ(p->SetFloatResource(speed.Ref(), 3.0f, 0, kDRF_Update), 0);
  EXPECT_EQ(HookLog::Calls(), (std::vector<uintptr_t>{10, 12}));
  pHooks[0]->Release();
  pHooks[2]->Release();
  // Releasing a hook also unlinks it from its resource, so the list is empty after the last
  // release.
  EXPECT_EQ(pResource->GetHookList(), nullptr);
  pResource->Release();
  // Hooks on a missing name and from an empty pool fail.
  Name missing("Missing");
  UpdateHookInfo* pNone = nullptr;
  EXPECT_EQ(p->AddUpdateHook(missing.Ref(), &HookLog::Record, 0, &pNone), E_FAIL);
  QebPtr<XDataResourceManager> pSmall = Make(nullptr, "1");
  // The same name can be used in two managers, since each has its own table and its own hook pool.
  ASSERT_EQ(pSmall->SetFloatResource(speed.Ref(), 1.0f, 0, 0), 0);
  UpdateHookInfo* pOnly = nullptr;
  ASSERT_EQ(pSmall->AddUpdateHook(speed.Ref(), &HookLog::Record, 0, &pOnly), 0);
  EXPECT_EQ(pSmall->AddUpdateHook(speed.Ref(), &HookLog::Record, 0, &pNone), E_FAIL);
  pOnly->Release();
}

TEST(XDataResourceManagerTest, UpdatesNeedTheFlagAndTheSection) {
  struct Case {
    uint32_t uFlags;
    uint8_t uSection;
    HRESULT hr;
    uint8_t uSectionAfter;
    bool bAssert;
  };
  // The resource starts in section 1. Bit 0x01 allows the update, 0x04 accepts another section but
  // keeps the stored one, and 0x08 accepts it and moves the resource there. Without 0x04 or 0x08
  // the sections have to match.
  const Case kCases[] = {
      {0x00, 1, E_FAIL, 1, true},  // no update flag
      {0x01, 1, 0, 1, false},
      {0x01, 2, E_FAIL, 1, true},  // another section
      {0x05, 2, 0, 1, false},      // kept
      {0x09, 2, 0, 2, false},      // moved
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.uFlags * 16 + c.uSection);
    // Every row gets a new manager, since a row may change the value and the section that the next
    // one starts from.
    QebPtr<XDataResourceManager> p = Make();
    Name n("N");
    ASSERT_EQ(p->SetIntResource(n.Ref(), 1, 1, 0), 0);
    QebAssertCapture asserts;
    EXPECT_EQ(p->SetIntResource(n.Ref(), 2, c.uSection, c.uFlags), c.hr);
    EXPECT_EQ(asserts.HasExpression("false"), c.bAssert);
    XDataResourceDescriptor* pResource = nullptr;
    ASSERT_EQ(p->GetResource(n.Ref(), &pResource), 0);
    EXPECT_EQ(pResource->GetSection(), c.uSectionAfter);
    int32_t i = 0;
    p->GetInt(n.Ref(), &i);
    // A refused update leaves the old value 1 in place; an accepted one stores 2.
    EXPECT_EQ(i, c.hr == 0 ? 2 : 1);
    pResource->Release();
  }
  // Another kind under the name is refused.
  QebPtr<XDataResourceManager> p = Make();
  Name n("N");
  ASSERT_EQ(p->SetIntResource(n.Ref(), 1, 0, 0), 0);
  QebAssertCapture asserts;
  EXPECT_EQ(p->SetFloatResource(n.Ref(), 1.0f, 0, kDRF_Update), E_FAIL);
  // The kind is checked before the value: a null container would clear a container resource, but
  // here it is refused because the name holds an integer.
  EXPECT_EQ(p->SetContainerResource(n.Ref(), nullptr, 0, kDRF_Update), E_FAIL);
  EXPECT_EQ(asserts.Count(), 2u);
}

TEST(XDataResourceManagerTest, NewResourcesStoreTheirKindsFlags) {
  QebPtr<XDataResourceManager> p = Make();
  struct Case {
    const char* pszName;
    uint32_t uStored;
  };
  Name s("S"), f("F"), c("C"), i("I"), v("V");
  ASSERT_EQ(p->SetStringResource(s.Ref(), "x", 0, 0x0F), 0);
  ASSERT_EQ(p->SetFloatResource(f.Ref(), 1.0f, 0, 0x0F), 0);
  ASSERT_EQ(p->SetContainerResource(c.Ref(), nullptr, 0, 0x0F), 0);
  ASSERT_EQ(p->SetIntResource(i.Ref(), 1, 0, 0xF1), 0);
  ASSERT_EQ(p->SetVectorResource(v.Ref(), 0, 0, 0, 0, 0x0F), 0);
  // What is kept depends on the kind. From 0x0F a string keeps 0x02, a float or vector drops the
  // update bit and keeps 0x0E, and a container keeps all four bits. The integer turns 0xF1 into
  // 0xF0.
  for (const Case& k : {Case{"S", 0x02}, Case{"F", 0x0E}, Case{"C", 0x0F}, Case{"I", 0xF0}, Case{"V", 0x0E}}) {
    Name n(k.pszName);
    XDataResourceDescriptor* pResource = nullptr;
    ASSERT_EQ(p->GetResource(n.Ref(), &pResource), 0);
    EXPECT_EQ(pResource->GetFlags(), k.uStored) << k.pszName;
    // The flags can be read from the descriptor and from its details, and the two have to agree.
    EXPECT_EQ(pResource->GetDetails()->m_Flags, k.uStored) << k.pszName;
    pResource->Release();
  }
}

TEST(XDataResourceManagerTest, ContainerValuesAreCopiedSharedOrCleared) {
  QebPtr<XDataResourceManager> p = Make();
  Name box("Box");
  // A new resource copies an unowned container and frees it.
  auto* pGiven = drmtest::New<XBundleProcessInfo>();
  pGiven->m_RenderFlags = 9;
  // The count is taken with pGiven already alive. The copy adds one and freeing pGiven takes one
  // away, so the total is unchanged, and pGiven must not be used after the call.
  const uint32_t uLive = XBundleProcessInfo::c_class.GetInstanceCount();
  ASSERT_EQ(p->SetContainerResource(box.Ref(), pGiven, 0, kDRF_Update), 0);
  EXPECT_EQ(XBundleProcessInfo::c_class.GetInstanceCount(), uLive);  // one copy made, the given one freed
  XContainer* pStored = nullptr;
  ASSERT_EQ(p->GetContainer(box.Ref(), &pStored), 0);
  ASSERT_NE(pStored, nullptr);
  EXPECT_EQ(static_cast<XBundleProcessInfo*>(pStored)->m_RenderFlags, 9u);

  UpdateHookInfo* pHook = nullptr;
  ASSERT_EQ(p->AddUpdateHook(box.Ref(), &HookLog::Record, 1, &pHook), 0);
  HookLog::Calls().clear();
  // A copy into the stored container of the same class: the fields arrive,
  // the hooks run once.
  QebPtr<XBundleProcessInfo> pOther = drmtest::New<XBundleProcessInfo>();
  pOther->m_RenderFlags = 11;
  pOther->m_DxtLevel = 3;
  EXPECT_EQ(p->SetContainerResource(box.Ref(), pOther.Get(), 0, kDRF_Update), 0);
  EXPECT_EQ(HookLog::Calls().size(), 1u);
  XContainer* pAfter = nullptr;
  p->GetContainer(box.Ref(), &pAfter);
  // The stored object stays the same and only its fields change, so pointers fetched earlier see
  // the new values.
  EXPECT_EQ(pAfter, pStored);
  EXPECT_EQ(static_cast<XBundleProcessInfo*>(pAfter)->m_DxtLevel, 3u);
  // Another class is refused.
  QebPtr<XBundleNode> pNode = drmtest::New<XBundleNode>();
  {
    QebAssertCapture asserts;
    EXPECT_EQ(p->SetContainerResource(box.Ref(), pNode.Get(), 0, kDRF_Update), E_FAIL);
    // Sharing does not get round the class check: the new container must have the class of the one
    // already stored.
    EXPECT_EQ(p->SetContainerResource(box.Ref(), pNode.Get(), 0, kDRF_Update | kDRF_Share), E_FAIL);
    EXPECT_EQ(asserts.Count(), 2u);
  }
  // Without the update flag or in another section: refused quietly.
  {
    QebAssertCapture asserts;
    EXPECT_EQ(p->SetContainerResource(box.Ref(), pOther.Get(), 0, 0), E_FAIL);
    EXPECT_EQ(p->SetContainerResource(box.Ref(), pOther.Get(), 3, kDRF_Update), E_FAIL);
    EXPECT_EQ(asserts.Count(), 0u);
  }
  // 0x10 stores the given container itself, without a hook.
  HookLog::Calls().clear();
  EXPECT_EQ(p->SetContainerResource(box.Ref(), pOther.Get(), 0, kDRF_Update | kDRF_Share), 0);
  p->GetContainer(box.Ref(), &pAfter);
  // From here on the resource and pOther are one object, not two with equal fields.
  EXPECT_EQ(pAfter, pOther.Get());
  // A null value clears it, without a hook.
  EXPECT_EQ(p->SetContainerResource(box.Ref(), nullptr, 0, kDRF_Update), 0);
  p->GetContainer(box.Ref(), &pAfter);
  EXPECT_EQ(pAfter, nullptr);
  EXPECT_TRUE(HookLog::Calls().empty());
  // Into an empty value: a copy of the given one is stored and the hooks run.
  EXPECT_EQ(p->SetContainerResource(box.Ref(), pOther.Get(), 0, kDRF_Update), 0);
  p->GetContainer(box.Ref(), &pAfter);
  ASSERT_NE(pAfter, nullptr);
  // The value was empty, so there was nothing to copy into. A new object is made, and pOther
  // remains separate from it.
  EXPECT_NE(pAfter, pOther.Get());
  EXPECT_EQ(static_cast<XBundleProcessInfo*>(pAfter)->m_RenderFlags, 11u);
  // The log was last cleared before the share, so this one call comes from the last update;
  // sharing and clearing added none.
  EXPECT_EQ(HookLog::Calls().size(), 1u);
  pHook->Release();
}

TEST(XDataResourceManagerTest, BatchAddersCallTheirSetterPerRow) {
  QebPtr<XDataResourceManager> p = Make();
  const XDrmColorRow colours[] = {{"c1", 0x102, 0, {1, 2, 3, 4}}};
  const XDrmStringRow strings[] = {{"s1", 0, 0, "one"}, {"s2", 0, 0, "two"}};
  const XDrmVectorRow vectors[] = {{"v1", 0, 0, 1, 2, 3}};
  const XDrmUintRow uints[] = {{"u1", 0, 0, 9u}};
  const XDrmFloatRow floats[] = {{"f1", 0, 0, 0.5f}};
  const XDrmStringTableRow tables[] = {{"t1", 0, 0}};
  // A container row names a class, and the adder creates the instance itself. A null class makes a
  // container resource with an empty value.
  const XDrmContainerRow ctrs[] = {{"k1", 0, 0, &CLSID_XBundleProcessInfo}, {"k2", 0, 0, nullptr}};
  EXPECT_EQ(p->AddColorResources(colours, 1), 0);
  EXPECT_EQ(p->AddStringResources(strings, 2), 0);
  EXPECT_EQ(p->AddVectorResources(vectors, 1), 0);
  EXPECT_EQ(p->AddUintResources(uints, 1), 0);
  EXPECT_EQ(p->AddFloatResources(floats, 1), 0);
  EXPECT_EQ(p->AddStringTableResources(tables, 1), 0);
  EXPECT_EQ(p->AddContainerResources(ctrs, 2), 0);
  // One resource per row: 1 + 2 + 1 + 1 + 1 + 1 + 2 = 9.
  EXPECT_EQ(p->GetResourceCount(), 9u);
  Name c1("c1"), s2("s2"), k1("k1"), t1("t1");
  XDataResourceDescriptor* pResource = nullptr;
  ASSERT_EQ(p->GetResource(c1.Ref(), &pResource), 0);
  EXPECT_EQ(pResource->GetSection(), 2u);  // the low byte of the word
  pResource->Release();
  const char* psz = nullptr;
  EXPECT_EQ(p->GetString(s2.Ref(), &psz), 0);
  EXPECT_STREQ(psz, "two");
  XContainer* pCtr = nullptr;
  EXPECT_EQ(p->GetContainer(k1.Ref(), &pCtr), 0);
  ASSERT_NE(pCtr, nullptr);
  EXPECT_EQ(pCtr->GetClass(), &XBundleProcessInfo::c_class);
  uint32_t uKind = 0;
  EXPECT_EQ(p->GetResourceTypeByName(t1.Ref(), &uKind), 0);
  EXPECT_EQ(uKind, static_cast<uint32_t>(kDRT_StringTable));
  // A class that is no container is refused; the last failure is returned.
  const XDrmContainerRow bad[] = {{"k3", 0, 0, &CLSID_XDataResourceManager}, {"k4", 0, 0, nullptr}};
  QebAssertCapture asserts;
  // The refused row does not end the batch: "k4" is still created, which raises the count from 9
  // to 10. The failure is returned although the last row succeeded.
  EXPECT_EQ(p->AddContainerResources(bad, 2), E_FAIL);
  EXPECT_TRUE(asserts.HasExpression("pCtr->GetClass()->IsKindOf( (&XContainer::c_class) )"));
  EXPECT_EQ(p->GetResourceCount(), 10u);
}

TEST(XDataResourceManagerTest, ClearSectionEmptiesStringsAndContainersOnly) {
  QebPtr<XDataResourceManager> p = Make();
  Name s("S"), e("E"), k("K"), i("I"), other("Other");
  ASSERT_EQ(p->SetStringResource(s.Ref(), "full", 1, 0), 0);
  ASSERT_EQ(p->SetStringResource(e.Ref(), "", 1, 0), 0);
  ASSERT_EQ(p->SetContainerResource(k.Ref(), drmtest::New<XBundleProcessInfo>(), 1, 0), 0);
  ASSERT_EQ(p->SetIntResource(i.Ref(), 5, 1, 0), 0);
  ASSERT_EQ(p->SetStringResource(other.Ref(), "kept", 2, 0), 0);
  UpdateHookInfo* pFull = nullptr;
  UpdateHookInfo* pEmpty = nullptr;
  ASSERT_EQ(p->AddUpdateHook(s.Ref(), &HookLog::Record, 1, &pFull), 0);
  ASSERT_EQ(p->AddUpdateHook(e.Ref(), &HookLog::Record, 2, &pEmpty), 0);
  HookLog::Calls().clear();
  EXPECT_EQ(p->ClearSection(1), 0);
  // Only the string that had text reports a change. The other one was already empty, so its hook,
  // 2, does not run.
  EXPECT_EQ(HookLog::Calls(), (std::vector<uintptr_t>{1}));
  const char* psz = nullptr;
  p->GetString(s.Ref(), &psz);
  EXPECT_STREQ(psz, "");
  p->GetString(other.Ref(), &psz);
  EXPECT_STREQ(psz, "kept");
  // The pointer starts as a non-null marker that is not dereferenced, so finding null afterwards
  // shows that GetContainer wrote the empty value.
  XContainer* pCtr = reinterpret_cast<XContainer*>(1);
  p->GetContainer(k.Ref(), &pCtr);
  EXPECT_EQ(pCtr, nullptr);
  int32_t iv = 0;
  p->GetInt(i.Ref(), &iv);
  EXPECT_EQ(iv, 5);
  pFull->Release();
  pEmpty->Release();
}

TEST(XDataResourceManagerTest, RemovingAResourceDetachesItsHooks) {
  QebPtr<XDataResourceManager> p = Make();
  Name n("N");
  ASSERT_EQ(p->SetIntResource(n.Ref(), 1, 0, 0), 0);
  UpdateHookInfo* pHook = nullptr;
  ASSERT_EQ(p->AddUpdateHook(n.Ref(), &HookLog::Record, 1, &pHook), 0);
  QebAssertCapture asserts;
  // A hook does not block the removal, while a held reference to the resource does. The hook is
  // detached first.
  EXPECT_EQ(p->RemoveResource(n.Ref()), 0);
  EXPECT_EQ(asserts.Count(), 0u);  // no hook left on the destroyed resource
  EXPECT_EQ(pHook->m_uResourceIndex, UpdateHookInfo::kNoResource);
  const uint32_t uFree = p->GetFreeHookCount();
  pHook->Release();
  // Removal detaches the hook but does not return it to the pool. Its owner still holds it and has
  // to release it, and that raises the free count by one.
  EXPECT_EQ(p->GetFreeHookCount(), uFree + 1);
}

TEST(XDataResourceManagerTest, ValidateReadsEveryKindItKnows) {
  QebPtr<XDataResourceManager> p = Make();
  Name i("I"), s("S"), col("Col");
  ASSERT_EQ(p->SetIntResource(i.Ref(), 1, 0, 0), 0);
  ASSERT_EQ(p->SetStringResource(s.Ref(), "x", 0, 0), 0);
  EXPECT_EQ(p->ValidateResources(), 0);
  ASSERT_EQ(p->SetColorResource(col.Ref(), XColor4ub{}, 0, 0), 0);
  // Integers and strings pass. Adding one colour resource turns the result for the whole table
  // into E_FAIL.
  EXPECT_EQ(p->ValidateResources(), E_FAIL);
}

TEST(XDataResourceManagerTest, TheErrorTextStopsGrowingWithOneMark) {
  QebPtr<XDataResourceManager> p = Make();
  const std::string entry(1000, 'x');
  // Each entry adds 1000 characters and a 38-character separator. Nine give 9342 and the tenth
  // passes 10239, after which the mark is written and further entries add no text.
  for (int k = 0; k < 30; ++k) p->AddError(k % 3, entry.c_str());
  const std::string text = p->GetErrorText().c_str();
  const std::string mark = "\n\nTRUNCATED...\n";
  ASSERT_GT(text.size(), mark.size());
  EXPECT_EQ(text.compare(text.size() - mark.size(), mark.size(), mark), 0);
  EXPECT_EQ(text.find(mark), text.size() - mark.size());  // once
  EXPECT_GT(text.size(), 10239u);
  // The text can pass the limit by one entry, its separator and the 15-character mark: 1000 + 38 +
  // 15 = 1053, within the 1060 allowed here.
  EXPECT_LT(text.size(), 10239u + entry.size() + 60);
  EXPECT_EQ(text.substr(1000, 38), "\n------------------------------------\n");
  EXPECT_EQ(p->GetErrorLevel(), 2);
  // Empty entries leave the text empty; the level alone tells.
  QebPtr<XDataResourceManager> q = Make();
  q->AddError(4, "");
  q->AddError(3, "");
  EXPECT_STREQ(q->GetErrorText().c_str(), "");
  // The level is the highest one reported, not the latest: 3 after 4 leaves it at 4.
  EXPECT_EQ(q->GetErrorLevel(), 4);
}
