/*
 * Saves, loads, copies and rewires containers through their field descriptors, then checks how
 * container classes receive their ids. The stream tests write an object into a CtrTestStream,
 * whose bytes, call log and class versions can be inspected or altered before a second object is
 * read from it. The reference tests count references exactly, so an object that keeps or loses one
 * shows up at the end. The id tests work on a process-wide class table, which their fixture
 * empties first and restores afterwards. Where a misuse is only reported, a QebAssertCapture
 * created before the call picks up the assertion.
 */
#include "qeb/xctr/XContainer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "CtrTestClasses.h"
#include "CtrTestStream.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xctr/QebArray.h"
#include "qeb/xctr/XContainerClass.h"
#include "qeb/xctr/XFieldDescriptor.h"
#include "qeb/xctr/XMFDescriptor.h"
#include "qeb/xctr/XMFImpl.h"

namespace {

// The top-level field names in the order the stream saw them (members of
// compound values and repeated calls for one field are left out).
std::vector<std::string> FieldNames(const CtrTestStream& s, XContainerClass* pClass) {
  // Only adjacent repeats collapse, so a field visited again after another one would be listed
  // twice and break the comparison. Header entries such as Tag drop out because FindField does not
  // know them.
  std::vector<std::string> names;
  for (const auto& c : s.calls)
    if (pClass->FindField(c.name.c_str()) != nullptr && (names.empty() || names.back() != c.name))
      names.push_back(c.name);
  return names;
}

TEST(XContainerTest, AnEmptyContainerIsSevenBytes) {
  XTestEmpty* p = NewTestContainer<XTestEmpty>();
  p->SetObjectFlags(0xFF);
  CtrTestStream s;
  ASSERT_EQ(p->SerialiseOut(&s), S_OK);
  // Four tag characters, one flags byte and two zero bytes that carry the dynamic-field count. All
  // eight flags were set, but only the streamed bits are written: 0xFF & 0x0D = 0x0D.
  EXPECT_EQ(s.bytes, (std::vector<uint8_t>{'C', 'T', 'N', 'R', 0x0D, 0, 0}));
  p->Release();
}

TEST(XContainerTest, FieldsAreWrittenMostDerivedLevelFirst) {
  XTestLeaf* p = NewTestContainer<XTestLeaf>();
  CtrTestStream s;
  ASSERT_EQ(p->SerialiseOut(&s), S_OK);
  // One name from XTestLeaf, then nine from XTestDerived, then six from XTestBase; within a level
  // the fields keep their own order. The obsolete and the transient member of XTestDerived are
  // absent because saving skips them.
  const std::vector<std::string> expected = {"Long",  "Byte",  "Compare", "Position", "Color", "Points",
                                             "NewValue", "Raw", "Bytes",   "Names",    "Value", "Scale",
                                             "Name",  "Values", "Ref",     "Refs"};
  EXPECT_EQ(FieldNames(s, &XTestLeaf::c_class), expected);
  EXPECT_EQ(s.calls[0].name, "Tag");
  EXPECT_EQ(s.calls[1].name, "InternalFlags");
  // The complete field list starts at the root level.
  EXPECT_STREQ(XTestLeaf::c_class.GetFieldDescriptor(0)->GetName(), "Value");
  EXPECT_STREQ(XTestLeaf::c_class.GetFieldDescriptor(XTestLeaf::kLong)->GetName(), "Long");
  EXPECT_EQ(XTestLeaf::c_class.GetFieldListSize(), static_cast<uint32_t>(XTestLeaf::kFieldCount));
  // The count covers the fields the class declares itself, here just Long, while the list size
  // above includes the inherited ones.
  EXPECT_EQ(XTestLeaf::c_class.GetFieldCount(), 1u);
  p->Release();
}

TEST(XContainerTest, RoundTripRestoresEveryStreamedField) {
  XTestLeaf* a = NewTestContainer<XTestLeaf>();
  XTestLeaf* ref = NewTestContainer<XTestLeaf>();
  a->m_iValue = -5;
  a->m_fValue = 1.25f;
  a->m_strName = "leaf";
  a->m_uByte = 200;
  a->m_eCompare = 4;
  a->m_vPos.z = 3.5f;
  a->m_Color = XColor4ub{9, 8, 7, 6};
  a->m_iNew = 11;
  a->m_iTransient = 99;
  a->m_lValue = -1234567890123ll;
  a->m_pRef = ref;
  // The plain assignment takes no reference, so the one that a gives up when it is destroyed has
  // to be added by hand. AppendInterface below takes its own.
  ref->AddRef();
  auto* pNames = reinterpret_cast<XString*>(XMFImpl::Resize(&a->m_astrNames, 2, sizeof(XString), 0));
  pNames[0] = "n0";
  pNames[1] = "n1";
  XMFImpl::AppendInterface(a, QEB_FIELD_OFFSET(XTestBase, m_apRefs), ref);
  a->SetObjectFlags(0x0F);

  CtrTestStream s;
  // NewValue is read only from data of version 3 or later. With a lower version the load would
  // skip a member whose bytes are in the stream, and the fields after it would be read out of
  // place.
  s.uClassVersion = 3;
  ASSERT_EQ(a->SerialiseOut(&s), S_OK);
  XTestLeaf* b = NewTestContainer<XTestLeaf>();
  ASSERT_EQ(b->SerialiseIn(&s), S_OK);
  EXPECT_EQ(s.uReadPos, s.bytes.size());
  for (uint32_t i = 0; i < XTestLeaf::c_class.GetFieldListSize(); ++i) {
    XFieldDescriptor* pFD = XTestLeaf::c_class.GetFieldDescriptor(i);
    // The transient member is not streamed, so a keeps 99 while b stays at 0. String arrays
    // compare by buffer, and the loaded strings have buffers of their own, so Names is checked by
    // its text below.
    if (i == XTestDerived::kTransient || i == XTestDerived::kNames) continue;
    EXPECT_TRUE(pFD->Equals(a, b)) << pFD->GetName();
  }
  EXPECT_EQ(b->m_iTransient, 0);
  EXPECT_STREQ(reinterpret_cast<XString*>(b->m_astrNames->GetElements())[1].c_str(), "n1");
  EXPECT_EQ(b->GetObjectFlags(), 0x0F);  // 0x0D from the stream, 0x02 kept
  EXPECT_EQ(ref->GetRefCount(), 5u);     // the test, a (2) and b (2)
  a->Release();
  b->Release();
  // a and b have each dropped two references, one from the single member and one from the array
  // element: 5 - 4 = 1.
  EXPECT_EQ(ref->GetRefCount(), 1u);
  ref->Release();
}

// Each field is read by the stream's version of the class that declares
// it: a member new in version 3 of its class is read from data of that
// version and skipped in older data, whatever the versions of the object's
// other classes, on the object's own class and on a base of it.
TEST(XContainerTest, EachFieldIsReadByTheVersionOfItsDeclaringClass) {
  struct Case {
    bool bLeaf;               // an XTestLeaf (the member's class a base), else an XTestDerived
    uint8_t uDerivedVersion;  // XTestDerived's version in the data
    uint8_t uOthersVersion;   // every other class's
    bool bRead;
  };
  // The two leaf rows separate the rule from a check against the object's own class. With
  // XTestLeaf at 2 and XTestDerived at 3 the 11 arrives; with the versions exchanged it is
  // skipped.
  const Case cases[] = {
      {false, 3, 3, true},
      {false, 2, 3, false},
      {false, 3, 2, true},
      {true, 3, 2, true},
      {true, 2, 3, false},
  };
  for (const Case& c : cases) {
    XTestDerived* a = c.bLeaf ? NewTestContainer<XTestLeaf>() : NewTestContainer<XTestDerived>();
    a->m_iNew = 11;
    CtrTestStream s;
    // Saving comes before the versions are set, so the bytes hold NewValue in each row and only
    // what the load is told about their age differs.
    ASSERT_EQ(a->SerialiseOut(&s), S_OK);
    s.uClassVersion = c.uOthersVersion;
    s.pOtherVersionClass = &XTestDerived::c_class;
    s.uOtherClassVersion = c.uDerivedVersion;
    XTestDerived* b = c.bLeaf ? NewTestContainer<XTestLeaf>() : NewTestContainer<XTestDerived>();
    const HRESULT hr = b->SerialiseIn(&s);
    // Data that does not hold the member is read on as if it did not: the
    // rest of this data is then out of place, which is not under test.
    if (c.bRead) {
      EXPECT_EQ(hr, S_OK) << c.bLeaf << " v" << int(c.uDerivedVersion);
    }
    EXPECT_EQ(b->m_iNew, c.bRead ? 11 : 0) << c.bLeaf << " v" << int(c.uDerivedVersion) << "/" << int(c.uOthersVersion);
    a->Release();
    b->Release();
  }
}

TEST(XContainerTest, InternalFlagsOnlyTakeTheirOwnBits) {
  XTestEmpty* p = NewTestContainer<XTestEmpty>();
  CtrTestStream s;
  s.bytes = {'C', 'T', 'N', 'R', 0xFF, 0, 0};
  p->SetObjectFlags(0x00);
  ASSERT_EQ(p->SerialiseIn(&s), S_OK);
  // The flags byte 0xFF is cut to 0xFF & 0x0D; the other bits of the stream never reach the
  // object.
  EXPECT_EQ(p->GetObjectFlags(), 0x0D);
  p->SetObjectFlags(0x02);
  s.uReadPos = 0;
  ASSERT_EQ(p->SerialiseIn(&s), S_OK);
  // Bit 0x02 lies outside the streamed mask and survives the load: 0x02 | 0x0D = 0x0F.
  EXPECT_EQ(p->GetObjectFlags(), 0x0F);

  // A non-zero dynamic-field count is reported; reading goes on.
  s.bytes = {'C', 'T', 'N', 'R', 0, 0, 3};
  s.uReadPos = 0;
  QebAssertCapture capture;
  EXPECT_EQ(p->SerialiseIn(&s), S_OK);
  EXPECT_TRUE(capture.HasExpression("nDxFieldCount == 0"));
  p->Release();
}

TEST(XContainerTest, ABadTagFailsAndChangesNothing) {
  XTestBase* p = NewTestContainer<XTestBase>();
  p->m_iValue = 3;
  p->SetObjectFlags(0x02);
  CtrTestStream s;
  // Only the last tag character is wrong. A usable flags byte, a zero count and four bytes for
  // Value follow, so a load that went on after the bad tag would show in the flags or in m_iValue.
  s.bytes = {'C', 'T', 'N', 'X', 0x0D, 0, 0, 1, 0, 0, 0};
  QebAssertCapture capture;
  EXPECT_EQ(p->SerialiseIn(&s), E_FAIL);
  EXPECT_TRUE(capture.HasExpression("false"));
  EXPECT_EQ(p->m_iValue, 3);
  EXPECT_EQ(p->GetObjectFlags(), 0x02);
  p->Release();
}

TEST(XContainerTest, TruncatedDataFailsTheLoadAndAFailingStreamFailsTheSave) {
  XTestDerived* a = NewTestContainer<XTestDerived>();
  CtrTestStream s;
  s.uClassVersion = 3;
  ASSERT_EQ(a->SerialiseOut(&s), S_OK);
  XTestDerived* b = NewTestContainer<XTestDerived>();
  // The cuts fall inside the tag, between the two count bytes, among the fields behind the
  // seven-byte header, and one byte before the end. The same b serves for all of them, so nothing
  // is assumed about what a failed load leaves in it.
  for (size_t uCut : {size_t{3}, size_t{6}, size_t{10}, s.bytes.size() - 1}) {
    CtrTestStream t;
    t.uClassVersion = 3;
    t.bytes.assign(s.bytes.begin(), s.bytes.begin() + static_cast<std::ptrdiff_t>(uCut));
    // Failure is tested as a negative result, since S_FALSE is positive and counts as success.
    EXPECT_LT(b->SerialiseIn(&t), 0) << "cut at " << uCut;
  }
  CtrTestStream full;
  full.hrFailWrites = E_FAIL;
  EXPECT_LT(a->SerialiseOut(&full), 0);
  a->Release();
  b->Release();
}

TEST(XContainerTest, CopyCloneAndCopyField) {
  XTestDerived* a = NewTestContainer<XTestDerived>();
  a->m_iValue = 12;
  a->m_strName = "copied";
  a->m_vPos.x = 4.0f;
  XMFImpl::Resize(&a->m_afValues, 4, 4, 0);
  a->SetObjectFlags(0x0D);
  XContainer* pClone = a->Clone();
  ASSERT_NE(pClone, nullptr);
  // The test takes its own reference on the clone; the Release of b at the end gives it back.
  pClone->AddRef();
  auto* b = static_cast<XTestDerived*>(pClone);
  EXPECT_EQ(b->GetClass(), &XTestDerived::c_class);
  EXPECT_EQ(b->m_iValue, 12);
  EXPECT_STREQ(b->m_strName.c_str(), "copied");
  EXPECT_EQ(b->m_vPos.x, 4.0f);
  EXPECT_EQ(b->m_afValues, a->m_afValues);  // shared
  EXPECT_EQ(b->GetInternalFlags(), 0x0D);

  // Appending to the copy leaves the source's array alone.
  auto* p = reinterpret_cast<float*>(
      static_cast<XMFDescriptor*>(XTestDerived::c_class.GetFieldDescriptor(XTestBase::kFloatArray))
          ->Resize(b, 1, XMFImpl::kAddToCurrent, nullptr));
  p[4] = 1.0f;
  EXPECT_EQ(a->m_afValues->GetElementCount(), 4u);
  EXPECT_EQ(b->m_afValues->GetElementCount(), 5u);

  // Between classes, by index; a source index beyond the source's list copies nothing.
  XTestBase* c = NewTestContainer<XTestBase>();
  // The same index fits both classes because the field list starts at the root level, so the
  // fields of XTestBase keep their positions in XTestDerived.
  c->CopyField(XTestBase::kInt, a, XTestBase::kInt);
  EXPECT_EQ(c->m_iValue, 12);
  // A value other than 12 makes an unwanted copy from a visible in the next check.
  c->m_iValue = 1;
  c->CopyField(XTestBase::kInt, a, 200);
  EXPECT_EQ(c->m_iValue, 1);

  QebAssertCapture capture;
  // A whole-object copy requires both objects to be of the same class, unlike CopyField; an
  // XTestDerived source for an XTestBase is reported.
  c->CopyFrom(a);
  EXPECT_TRUE(capture.HasExpression("pSrc->GetContainerClass() == GetContainerClass()"));
  c->Release();
  a->Release();
  b->Release();
}

TEST(XContainerTest, FindFieldIsCaseSensitive) {
  ASSERT_NE(XTestDerived::c_class.FindField("Position"), nullptr);
  EXPECT_EQ(XTestDerived::c_class.FindField("Position")->GetIndex(), static_cast<uint32_t>(XTestDerived::kVector));
  EXPECT_EQ(XTestDerived::c_class.FindField("position"), nullptr);
  // The lookup covers a class and its bases, not the classes derived from it: Long is declared by
  // XTestLeaf.
  EXPECT_EQ(XTestDerived::c_class.FindField("Long"), nullptr);
  EXPECT_EQ(XTestDerived::c_class.FindDeclaringClass(XTestBase::kRef), &XTestBase::c_class);
  EXPECT_EQ(XTestDerived::c_class.FindDeclaringClass(XTestDerived::kBytes), &XTestDerived::c_class);
  // An index beyond the complete field list belongs to no class and yields null.
  EXPECT_EQ(XTestDerived::c_class.FindDeclaringClass(200), nullptr);
}

TEST(XContainerTest, ReplaceReferencesAndShareEqualArrays) {
  XTestBase* pOld = NewTestContainer<XTestBase>();
  XTestBase* pNew = NewTestContainer<XTestBase>();
  XTestDerived* a = NewTestContainer<XTestDerived>();
  XTestDerived* b = NewTestContainer<XTestDerived>();
  a->m_pRef = pOld;
  pOld->AddRef();
  const uint32_t uOffset = QEB_FIELD_OFFSET(XTestBase, m_apRefs);
  XMFImpl::AppendInterface(a, uOffset, pOld);
  XMFImpl::AppendInterface(a, uOffset, pNew);
  b->CopyField(XTestBase::kRefArray, a);  // b shares a's array

  XContainer* apOld[1] = {pOld};
  // No container is passed in, so the call has to find a and b itself. The array they share counts
  // once for each of them, which makes 1 + 1 + 1 = 3.
  EXPECT_EQ(XContainer::ReplaceReferences(apOld, 1, pNew), 3u);  // a's single, a's element, b's element
  EXPECT_EQ(a->m_pRef, pNew);
  // Only the test's own reference is left, so neither the single member nor an array still holds
  // pOld.
  EXPECT_EQ(pOld->GetRefCount(), 1u);
  EXPECT_EQ(static_cast<QebInterfaceArray*>(b->m_apRefs)->GetItems()[0], static_cast<IXUnknown*>(pNew));

  auto* x = reinterpret_cast<float*>(XMFImpl::Resize(&a->m_afValues, 2, 4, 0));
  auto* y = reinterpret_cast<float*>(XMFImpl::Resize(&b->m_afValues, 2, 4, 0));
  x[0] = y[0] = 1.0f;
  x[1] = y[1] = 2.0f;
  EXPECT_NE(a->m_afValues, b->m_afValues);
  // Not pinned to exactly one: after the replacement the reference arrays of a and b both hold
  // pNew twice and could be merged as well.
  EXPECT_GE(XContainer::ShareEqualArrays(), 1u);
  EXPECT_EQ(a->m_afValues, b->m_afValues);

  a->Release();
  b->Release();
  pOld->Release();
  EXPECT_EQ(pNew->GetRefCount(), 1u);
  pNew->Release();
}

// ---------------------------------------------------------------------------
// Container ids
// ---------------------------------------------------------------------------

// A container whose class record is chosen per object, for id tests.
class XProbe : public XContainer {
 public:
  // The class needs its id before a probe is made, because the constructor copies it.
  // TrackInstance makes the probe known to its class, so that a later change of the class's id can
  // reach the object.
  explicit XProbe(XContainerClass* pClass) : m_pClass(pClass) {
    pClass->TrackInstance(this);
    SetContainerId(static_cast<uint16_t>(pClass->GetContainerId()));
  }
  QebClass* GetClass() override { return m_pClass; }
  // Not owned. The fixture deletes the records in TearDown, so probes are released within the test
  // body.
  XContainerClass* m_pClass;
};

// Counts the notifications about changed ids; the has_slots base is what allows a signal to be
// connected to it.
class IdsReceiver : public sigslot::has_slots<> {
 public:
  void OnIdsChanged() { ++uCount; }
  uint32_t uCount = 0;
};

// Replaces the process-wide class table by six classes with the ids 0 to 5 for the length of one
// test.
class ContainerIdTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // GetClassArray returns a reference to the live table, so its contents are copied before they
    // are cleared.
    m_Saved = XContainerClass::GetClassArray();
    XContainerClass::GetClassArray().clear();
    for (uint32_t i = 0; i < 6; ++i) {
      m_Guids[i] = GUID{0x2B000000u + i, 0, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, static_cast<uint8_t>(i)}};
      // The class info points at the name and GUID arrays of the fixture, which therefore are
      // members and outlive the records.
      m_Infos[i] = QebClassInfo{m_aNames[i], 0, sizeof(XProbe), &m_Guids[i], nullptr, 0, 0, 0, nullptr, nullptr};
      m_pClasses[i] = new XContainerClass(&m_Infos[i], &XContainer::c_class, nullptr, kCategoryContainer, nullptr);
      EXPECT_EQ(XContainerClass::AssignContainerId(m_pClasses[i]), i);
    }
  }
  void TearDown() override {
    for (XContainerClass* p : m_pClasses) delete p;
    // Restored after the deletions, so that whatever these do to the table, the saved entries have
    // the last word.
    XContainerClass::GetClassArray() = m_Saved;
  }
  std::vector<XContainerClass*> m_Saved;
  GUID m_Guids[6];
  QebClassInfo m_Infos[6];
  const char* m_aNames[6] = {"C0", "C1", "C2", "C3", "C4", "C5"};
  XContainerClass* m_pClasses[6] = {};
};

TEST_F(ContainerIdTest, ABindingMovesItsClassAndDisplacesTheOccupant) {
  XProbe* p0 = new XProbe(m_pClasses[0]);
  XProbe* p3 = new XProbe(m_pClasses[3]);
  XProbe* p5 = new XProbe(m_pClasses[5]);
  for (XProbe* p : {p0, p3, p5}) p->AddRef();
  IdsReceiver receiver;
  XContainerClass::GetEventSignals().idsChanged.Connect(&receiver, &IdsReceiver::OnIdsChanged);

  // An entry with a null GUID ends the table. The binding sets off a chain: C5 moves from 5 to 3,
  // C3 from 3 to 0, and C0 takes the 5 that became free. C1, C2 and C4 stay.
  const XContainerIdBinding table[] = {{&m_Guids[5], 3}, {nullptr, 0}};
  ASSERT_EQ(XContainerClass::RegisterIdBindingTable(table), S_OK);
  // A reference, so the checks further down see the table as it is after c7 and c8 are added.
  const auto& arr = XContainerClass::GetClassArray();
  ASSERT_EQ(arr.size(), 6u);
  EXPECT_EQ(arr[3], m_pClasses[5]);
  EXPECT_EQ(arr[0], m_pClasses[3]);
  EXPECT_EQ(arr[5], m_pClasses[0]);
  EXPECT_EQ(arr[1], m_pClasses[1]);
  EXPECT_EQ(arr[2], m_pClasses[2]);
  EXPECT_EQ(arr[4], m_pClasses[4]);
  // Objects that already exist follow their class to its new id.
  EXPECT_EQ(p5->GetContainerId(), 3u);
  EXPECT_EQ(p3->GetContainerId(), 0u);
  EXPECT_EQ(p0->GetContainerId(), 5u);
  // One notification covers the whole rearrangement, although three classes moved.
  EXPECT_EQ(receiver.uCount, 1u);
  uint32_t uId = 99;
  EXPECT_EQ(XContainerClass::GetIdFromGuid(m_Guids[5], &uId), S_OK);
  EXPECT_EQ(uId, 3u);

  // A class registered later with a binding takes its bound id at once,
  // beyond the table's end if need be; the gap is reused first.
  GUID g7 = {0x2B000007u, 0, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 7}};
  GUID g8 = {0x2B000008u, 0, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 8}};
  const XContainerIdBinding late[] = {{&g7, 8}, {nullptr, 0}};
  XContainerClass::RegisterIdBindingTable(late);
  QebClassInfo i7{"C7", 0, sizeof(XProbe), &g7, nullptr, 0, 0, 0, nullptr, nullptr};
  QebClassInfo i8{"C8", 0, sizeof(XProbe), &g8, nullptr, 0, 0, 0, nullptr, nullptr};
  XContainerClass c7(&i7, &XContainer::c_class, nullptr, kCategoryContainer, nullptr);
  XContainerClass c8(&i8, &XContainer::c_class, nullptr, kCategoryContainer, nullptr);
  EXPECT_EQ(XContainerClass::AssignContainerId(&c7), 8u);
  // Slots 0 to 8, with 6 and 7 empty. The unbound c8 takes the lower of the two.
  EXPECT_EQ(arr.size(), 9u);
  EXPECT_EQ(arr[6], nullptr);
  EXPECT_EQ(XContainerClass::AssignContainerId(&c8), 6u);

  // A registered binding stays in force after the call, as c7 showed, so it is removed here to
  // keep it from affecting later tests.
  XContainerClass::UnregisterIdBindingTable(table);
  XContainerClass::UnregisterIdBindingTable(late);
  XContainerClass::GetEventSignals().idsChanged.Disconnect(&receiver);
  for (XProbe* p : {p0, p3, p5}) p->Release();
}

TEST_F(ContainerIdTest, TwoClassesBoundToOneIdAreReported) {
  // The first binding claims slot 4, and the second then finds it occupied.
  const XContainerIdBinding table[] = {{&m_Guids[1], 4}, {&m_Guids[2], 4}, {nullptr, 0}};
  QebAssertCapture capture;
  XContainerClass::RegisterIdBindingTable(table);
  // The two spellings differ only in their blanks; either is accepted.
  EXPECT_TRUE(capture.HasExpression("NewClassArray[ NewId[n] ] == 0") ||
              capture.HasExpression("NewClassArray[NewId[n]] == 0"));
  XContainerClass::UnregisterIdBindingTable(table);
}

}  // namespace
