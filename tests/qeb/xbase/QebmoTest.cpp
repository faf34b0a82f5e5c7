/*
 * Exercises Qebmo, which creates objects by class id and keeps registered objects by key, together
 * with the QebClassManager behind its name lookup and the ComponentRegistry, which sorts pending
 * nodes into numbered tables. The Qebmo tests use holder objects: their reference counts and a
 * global count of destructions show whether a registry kept, returned or lost a reference. Much of
 * this state belongs to the process, so tests clear it before they start and take their own
 * entries out again.
 */
#include "qeb/xbase/Qebmo.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "qeb/xbase/ComponentRegistry.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebClass.h"
#include "qeb/xbase/QebClassManager.h"
#include "qeb/xbase/QebPtr.h"

namespace {

constexpr GUID IID_IHolder = {0x33333333, 0x0001, 0x0001, {1, 1, 1, 1, 1, 1, 1, 1}};
// Belongs to no class or interface map here, so it serves both as an unknown class id and as an
// interface that objects refuse.
constexpr GUID IID_INobody = {0x33333333, 0x0002, 0x0002, {2, 2, 2, 2, 2, 2, 2, 2}};

// Counts destructor runs over all holders, so a test can tell that an object is gone without
// touching it.
int g_iHoldersDestroyed = 0;

class IHolder : public IXTypedObject {
 public:
  virtual void Hold(IXUnknown* pOther) = 0;
};

// An object that may hold a reference to another one.
class XHolder : public QebObject<IHolder, QEB::OnHeap> {
  QEB_DECLARE_CLASS(XHolder)
  QEB_BEGIN_INTERFACE_MAP(XHolder)
  QEB_INTERFACE_ENTRY(IID_IHolder, IHolder)
  QEB_END_INTERFACE_MAP()
 public:
  ~XHolder() override { ++g_iHoldersDestroyed; }
  void Hold(IXUnknown* pOther) override { m_pHeld = pOther; }
  // Counts as a reference on the held object and is dropped when the holder is destroyed, so
  // destroying a holder can leave the held object with one reference fewer.
  QebPtr<IXUnknown> m_pHeld;
};

constexpr GUID CLSID_XHolder = {0x33333333, 0x2000, 0x0001, {0, 0, 0, 0, 0, 0, 0, 9}};
const QebClassInfo kHolderInfo = {"XHolder", 0, sizeof(XHolder), &CLSID_XHolder, nullptr, 0, 0, 0, nullptr, nullptr};

}  // namespace

QebClass XHolder::c_class(&kHolderInfo, &XHolder::c_class, &QebCreateTracked<XHolder>, kCategoryObject, nullptr);

namespace {

// Each test gets a fresh manager, held for the test's length.
class QebmoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QebClassManager::Shutdown();
    m_pQebmo = Qebmo::GetInstance();
    // GetInstance leaves the caller without a reference, so the fixture takes the one that keeps
    // the manager alive until TearDown.
    m_pQebmo->AddRef();
    g_iHoldersDestroyed = 0;
  }
  void TearDown() override {
    QebClassManager::Shutdown();
    // Needs the manager, so it comes before the Release. Not every test registers the class, which
    // is why the result is ignored.
    m_pQebmo->UnregisterClass(&XHolder::c_class);
    m_pQebmo->Release();
    // The fixture's reference was meant to be the last; a test that leaks one on the manager fails
    // here.
    EXPECT_EQ(Qebmo::PeekInstance(), nullptr);
  }

  // Fills the id through its bytes in memory, so b0 is the first byte compared in the key order,
  // whatever the byte order of the GUID's integer fields.
  static GUID Key(uint8_t b0, uint8_t b15) {
    GUID g = {};
    uint8_t bytes[16] = {};
    bytes[0] = b0;
    bytes[15] = b15;
    std::memcpy(&g, bytes, sizeof(g));
    return g;
  }

  Qebmo* m_pQebmo = nullptr;
};

}  // namespace

TEST_F(QebmoTest, KeysAreOrderedByUnsignedBytes) {
  // Word order would put 0x00000001 before 0x00000100 and treat 0x80 as
  // small when signed; memory order of unsigned bytes decides here.
  const GUID ids[] = {
      {0x00000080, 0, 0, {0}},  // first byte 0x80
      {0x00000001, 0, 0, {0}},  // first byte 0x01
      {0x0000007F, 0, 0, {0}},  // first byte 0x7F
      {0x00000100, 0, 0, {0}},  // first byte 0x00
  };
  std::vector<QebClassInfo> infos;
  // The list is completed before any class takes the address of an entry; a later push_back could
  // move the entries and leave those pointers dangling.
  for (const GUID& id : ids) infos.push_back({"XKey", 0, 8, &id, nullptr, 0, 0, 0, nullptr, nullptr});
  std::vector<std::unique_ptr<QebClass>> classes;
  for (QebClassInfo& info : infos) {
    classes.push_back(std::make_unique<QebClass>(&info, nullptr, nullptr, kCategoryObject, nullptr));
    ASSERT_EQ(m_pQebmo->RegisterClass(classes.back().get()), S_OK);
  }
  ASSERT_EQ(m_pQebmo->GetClassCount(), 4u);
  // In order of the first byte: 0x00, 0x01, 0x7F, 0x80, which are the entries 3, 1, 2 and 0 of
  // ids.
  EXPECT_EQ(m_pQebmo->GetClassAt(0), classes[3].get());
  EXPECT_EQ(m_pQebmo->GetClassAt(1), classes[1].get());
  EXPECT_EQ(m_pQebmo->GetClassAt(2), classes[2].get());
  EXPECT_EQ(m_pQebmo->GetClassAt(3), classes[0].get());
  EXPECT_EQ(m_pQebmo->GetClassAt(4), nullptr);
  EXPECT_EQ(m_pQebmo->GetCreatorCount(), 4u);
  EXPECT_EQ(m_pQebmo->GetCreatorAt(0), classes[3].get());
  EXPECT_EQ(m_pQebmo->GetCategoryList(kCategoryObject)->size(), 4u);

  // The classes are local to this test while the manager lives on until TearDown, so they have to
  // leave it first.
  for (auto& pClass : classes) EXPECT_EQ(m_pQebmo->UnregisterClass(pClass.get()), S_OK);
  EXPECT_EQ(m_pQebmo->UnregisterClass(classes[0].get()), E_FAIL);
  EXPECT_EQ(m_pQebmo->GetClassCount(), 0u);
  EXPECT_EQ(m_pQebmo->FindCreator(ids[0]), nullptr);
}

TEST_F(QebmoTest, CreatesByClassIdAndResolvesNames) {
  m_pQebmo->RegisterClass(&XHolder::c_class);
  EXPECT_EQ(m_pQebmo->CreateObject(IID_INobody), nullptr);
  EXPECT_EQ(QebCreateObject(IID_INobody), nullptr);

  // Starts as a non-null value, so the check below proves that a failing call writes null.
  void* pOut = reinterpret_cast<void*>(1);
  EXPECT_EQ(m_pQebmo->CreateObjectWithInterface(IID_INobody, IID_IHolder, &pOut), E_FAIL);
  EXPECT_EQ(pOut, nullptr);
  ASSERT_EQ(m_pQebmo->CreateObjectWithInterface(CLSID_XHolder, IID_IHolder, &pOut), S_OK);
  // The caller owns the reference that came with the pointer, and it is the only one, so this
  // Release destroys the object.
  static_cast<IHolder*>(pOut)->Release();
  EXPECT_EQ(g_iHoldersDestroyed, 1);
  // An interface the object does not answer: the new object is destroyed.
  EXPECT_EQ(m_pQebmo->CreateObjectWithInterface(CLSID_XHolder, IID_INobody, &pOut), E_NOINTERFACE);
  EXPECT_EQ(g_iHoldersDestroyed, 2);
  EXPECT_EQ(XHolder::c_class.GetInstanceCount(), 0u);

  // Without a registered object each GetObject makes a new, unregistered one.
  QebPtr<IXUnknown> pA = m_pQebmo->GetObject(CLSID_XHolder);
  QebPtr<IXUnknown> pB = m_pQebmo->GetObject(CLSID_XHolder);
  EXPECT_NE(pA, pB);
  EXPECT_EQ(m_pQebmo->GetRegisteredObjectCount(), 0u);
  // With one, the same object every time, no reference added.
  ASSERT_EQ(m_pQebmo->RegisterObject(CLSID_XHolder, pA), S_OK);
  EXPECT_EQ(m_pQebmo->GetObject(CLSID_XHolder), pA.Get());
  EXPECT_EQ(m_pQebmo->GetObject(CLSID_XHolder), pA.Get());
  // One reference is pA's and one the registry's; the two lookups added none.
  EXPECT_EQ(static_cast<XHolder*>(static_cast<IHolder*>(pA.Get()))->GetRefCount(), 2u);
  EXPECT_EQ(m_pQebmo->UnregisterObject(CLSID_XHolder, pA), S_OK);

  XString strName;
  m_pQebmo->GetHostName(strName);
  EXPECT_STREQ(strName, "localhost");
  m_pQebmo->SetApplicationName("Zarns");
  m_pQebmo->GetApplicationName(strName);
  EXPECT_STREQ(strName, "Zarns");
  m_pQebmo->GetUserName(strName);
  EXPECT_STREQ(strName, "");
}

TEST_F(QebmoTest, ReleaseObjectKeepsObjectsHeldElsewhere) {
  QebPtr<IXUnknown> pHeld = XHolder::c_class.CreateInstance();
  m_pQebmo->RegisterObject(CLSID_XHolder, pHeld);
  // pHeld still has a reference, so the call answers S_FALSE and the entry stays registered.
  EXPECT_EQ(m_pQebmo->ReleaseObject(CLSID_XHolder), S_FALSE);
  EXPECT_EQ(m_pQebmo->GetRegisteredObjectCount(), 1u);
  pHeld = nullptr;
  EXPECT_EQ(g_iHoldersDestroyed, 0);
  // Now the registry's reference is the last one: the object is destroyed and its entry removed,
  // so another call finds nothing and fails.
  EXPECT_EQ(m_pQebmo->ReleaseObject(CLSID_XHolder), S_OK);
  EXPECT_EQ(g_iHoldersDestroyed, 1);
  EXPECT_EQ(m_pQebmo->ReleaseObject(CLSID_XHolder), E_FAIL);
}

TEST_F(QebmoTest, RegistryReferencesAreNeitherLeakedNorOverReleased) {
  QebPtr<IXUnknown> pFirst = XHolder::c_class.CreateInstance();
  QebPtr<IXUnknown> pSecond = XHolder::c_class.CreateInstance();
  // The downcast is unchecked and relies on every object in this test being an XHolder.
  auto count = [](IXUnknown* p) { return static_cast<XHolder*>(static_cast<IHolder*>(p))->GetRefCount(); };

  m_pQebmo->RegisterObject(CLSID_XHolder, pFirst);
  EXPECT_EQ(count(pFirst), 2u);
  // Replacing an entry gives back the registry's reference on the old object.
  m_pQebmo->RegisterObject(CLSID_XHolder, pSecond);
  EXPECT_EQ(count(pFirst), 1u);
  EXPECT_EQ(count(pSecond), 2u);
  // Registering the same object again keeps one registry reference.
  m_pQebmo->RegisterObject(CLSID_XHolder, pSecond);
  EXPECT_EQ(count(pSecond), 2u);

  // Unregistering releases only what the registry stored.
  EXPECT_EQ(m_pQebmo->UnregisterObject(CLSID_XHolder, pFirst), E_FAIL);
  EXPECT_EQ(count(pFirst), 1u);
  // The reverse case: a registered object under a key that has no entry.
  EXPECT_EQ(m_pQebmo->UnregisterObject(IID_INobody, pSecond), E_FAIL);
  EXPECT_EQ(count(pSecond), 2u);
  QebAssertCapture capture;
  EXPECT_EQ(m_pQebmo->UnregisterObject(CLSID_XHolder, nullptr), E_FAIL);
  EXPECT_TRUE(capture.HasExpression("pUnk != 0"));
  EXPECT_EQ(m_pQebmo->UnregisterObject(CLSID_XHolder, pSecond), S_OK);
  EXPECT_EQ(count(pSecond), 1u);
  // The entry is already gone, so a repeated call must not release a second time.
  EXPECT_EQ(m_pQebmo->UnregisterObject(CLSID_XHolder, pSecond), E_FAIL);
  EXPECT_EQ(count(pSecond), 1u);
}

TEST_F(QebmoTest, ReleaseUnreferencedObjectsFreesPairsInEitherKeyOrder) {
  // The object under the later key holds the only outside reference to the
  // one under the earlier key, and the other way round.
  for (const bool bHolderFirst : {true, false}) {
    g_iHoldersDestroyed = 0;
    const GUID early = Key(0x01, 0);
    const GUID late = Key(0x02, 0);
    // Neither raw pointer holds a reference. After the registrations the holder has one, the
    // registry's, and the held object two, the registry's and the holder's.
    IXUnknown* pHolder = XHolder::c_class.CreateInstance();
    IXUnknown* pHeld = XHolder::c_class.CreateInstance();
    static_cast<IHolder*>(pHolder)->Hold(pHeld);
    // With the held object under the earlier key, a single pass in key order would meet it while
    // its count is still 2 and leave it behind; it becomes free only once the holder is gone.
    m_pQebmo->RegisterObject(bHolderFirst ? early : late, pHolder);
    m_pQebmo->RegisterObject(bHolderFirst ? late : early, pHeld);
    // A third object stays: it is held outside.
    QebPtr<IXUnknown> pKept = XHolder::c_class.CreateInstance();
    m_pQebmo->RegisterObject(Key(0x03, 0), pKept);

    // The holder and the held object go, while the third, with pKept's reference besides the
    // registry's, keeps its entry.
    EXPECT_EQ(m_pQebmo->ReleaseUnreferencedObjects(), S_OK);
    EXPECT_EQ(g_iHoldersDestroyed, 2) << (bHolderFirst ? "holder first" : "held first");
    EXPECT_EQ(m_pQebmo->GetRegisteredObjectCount(), 1u);
    EXPECT_EQ(m_pQebmo->GetObject(Key(0x03, 0)), pKept.Get());
    EXPECT_EQ(m_pQebmo->UnregisterObject(Key(0x03, 0), pKept), S_OK);
  }
}

TEST_F(QebmoTest, TheManagerReleasesItsRegistryWhenItGoes) {
  IXUnknown* pObject = XHolder::c_class.CreateInstance();
  m_pQebmo->RegisterObject(CLSID_XHolder, pObject);
  // Drops the fixture's reference, the only one on the manager. The registry's reference on
  // pObject is likewise the only one, so both objects go.
  m_pQebmo->Release();
  EXPECT_EQ(g_iHoldersDestroyed, 1);
  EXPECT_EQ(Qebmo::PeekInstance(), nullptr);
  // TearDown uses and releases a manager, so a new one has to take the old one's place.
  m_pQebmo = Qebmo::GetInstance();
  m_pQebmo->AddRef();
}

TEST_F(QebmoTest, ResolveClassByNamePrefersInitialisedClasses) {
  // Both classes share this name and have no class id, so only their state can decide which of
  // them the name finds.
  const QebClassInfo info = {"XTwin", 0, sizeof(XHolder), nullptr, nullptr, 0, 0, 0, nullptr, nullptr};
  QebClass registered(&info, nullptr, &QebCreateTracked<XHolder>, kCategoryObject, nullptr);
  QebClass initialised(&info, nullptr, &QebCreateTracked<XHolder>, kCategoryObject, nullptr);
  QebClassManager::RegisterClass(&initialised);
  QebClassManager::RegisterClass(&registered);  // the head of the registered list
  QebClassManager::Start();
  EXPECT_EQ(m_pQebmo->ResolveClassByName("XTwin"), &registered);
  // Taking the head of the registered list would still give registered; the initialised class now
  // comes before it.
  QebClassManager::InitialiseClass(&initialised);
  EXPECT_EQ(m_pQebmo->ResolveClassByName("XTwin"), &initialised);
  EXPECT_EQ(m_pQebmo->ResolveClassByName("XNone"), nullptr);
  m_pQebmo->RegisterClass(&XHolder::c_class);
  EXPECT_EQ(m_pQebmo->ResolveClass(CLSID_XHolder), &XHolder::c_class);
  // Both classes are local variables, so they have to leave the process-wide lists before they go
  // out of scope.
  QebClassManager::UnregisterClass(&initialised);
  QebClassManager::UnregisterClass(&registered);
}

namespace {

// Records the callbacks in the order they run, each with the result of its table search.
std::vector<std::string> g_Placed;
void OnPlaced(ComponentRegistryNode* pNode) {
  // The node is already in its table when its callback runs.
  bool bInTable = false;
  for (uint32_t i = 0; i < ComponentRegistry::GetCount(pNode->uTable); ++i)
    bInTable |= ComponentRegistry::GetAt(pNode->uTable, i) == pNode;
  g_Placed.push_back(std::string(pNode->pszName) + (bInTable ? " in table" : " missing"));
}

}  // namespace

TEST(ComponentRegistryTest, DistributesOnceAndFindsByClassId) {
  static const GUID kAction = {0x44444444, 1, 1, {1}};
  static const GUID kOther = {0x44444444, 2, 2, {2}};
  // The registry links the nodes themselves, so they are static and keep their addresses beyond
  // the test.
  static ComponentRegistryNode first = {nullptr, 5, &OnPlaced, &kAction, "First_Methods", nullptr, nullptr, 0};
  static ComponentRegistryNode second = {nullptr, 5, nullptr, &kOther, "Second_Methods", nullptr, nullptr, 0};
  static ComponentRegistryNode third = {nullptr, 5, nullptr, &kAction, "Third_Methods", nullptr, nullptr, 0};
  static ComponentRegistryNode bindings = {nullptr, 12, &OnPlaced, nullptr, "Bindings", nullptr, nullptr, 0};
  // Distributing empties the pending list and the second FreeTables empties the tables, so the
  // counts below cover this test's nodes alone.
  ComponentRegistry::FreeTables();
  ComponentRegistry::Distribute();  // whatever other units registered
  ComponentRegistry::FreeTables();
  g_Placed.clear();

  // A pre-linked chain and single nodes; the last registered is distributed first.
  second.pNext = &third;
  // One call registers two nodes, since third hangs on second. Later registrations go in front,
  // which makes the pending order bindings, first, second, third.
  ComponentRegistry::Register(&second);
  ComponentRegistry::Register(&first);
  ComponentRegistry::Register(&bindings);
  EXPECT_EQ(ComponentRegistry::GetPendingHead(), &bindings);
  ComponentRegistry::Distribute();
  EXPECT_EQ(ComponentRegistry::GetPendingHead(), nullptr);
  // All four nodes were placed, but second and third have no callback and leave no entry.
  EXPECT_EQ(g_Placed, (std::vector<std::string>{"Bindings in table", "First_Methods in table"}));
  ComponentRegistry::Distribute();
  EXPECT_EQ(g_Placed.size(), 2u);  // callbacks run once

  EXPECT_EQ(ComponentRegistry::GetCount(5), 3u);
  EXPECT_EQ(ComponentRegistry::GetCount(12), 1u);
  // Table 5 holds first, second and third; the iterator passes over second, whose class id is
  // kOther.
  ComponentRegistry::Iterator it(5, kAction);
  EXPECT_EQ(it.Next(), &first);
  EXPECT_EQ(it.Next(), &third);
  EXPECT_EQ(it.Next(), nullptr);

  // A node without a class id in a looked-up table is a table error.
  QebAssertCapture capture;
  ComponentRegistry::Iterator bad(12, kAction);
  EXPECT_EQ(bad.Next(), nullptr);
  EXPECT_GE(capture.Count(), 1u);
  ComponentRegistry::FreeTables();
  EXPECT_EQ(ComponentRegistry::GetCount(5), 0u);
}

TEST(ComponentRegistryTest, AnEngineStartedAgainPlacesTheReturnedNodesInTheirFirstOrder) {
  static const GUID kAction = {0x44444445, 1, 1, {1}};
  static ComponentRegistryNode first = {nullptr, 5, nullptr, &kAction, "First", nullptr, nullptr, 0};
  static ComponentRegistryNode bindings = {nullptr, 12, &OnPlaced, nullptr, "Bindings", nullptr, nullptr, 0};
  static ComponentRegistryNode second = {nullptr, 5, nullptr, &kAction, "Second", nullptr, nullptr, 0};
  static ComponentRegistryNode late = {nullptr, 5, nullptr, &kAction, "Late", nullptr, nullptr, 0};
  ComponentRegistry::FreeTables();
  ComponentRegistry::Distribute();  // whatever other units registered
  ComponentRegistry::FreeTables();
  g_Placed.clear();
  ComponentRegistry::Register(&second);
  ComponentRegistry::Register(&bindings);
  ComponentRegistry::Register(&first);
  ComponentRegistry::Distribute();
  // Registered after the start: still pending when the engine stops.
  ComponentRegistry::Register(&late);

  // The returned nodes go in front of late, although it was registered last. Behind it, the next
  // distribution would give Late, First, Second.
  ComponentRegistry::ReturnToPending();
  EXPECT_EQ(ComponentRegistry::GetCount(5), 0u);
  EXPECT_EQ(ComponentRegistry::GetCount(12), 0u);
  EXPECT_EQ(ComponentRegistry::GetPendingHead(), &first);
  ComponentRegistry::Distribute();
  std::vector<std::string> table5;
  for (uint32_t i = 0; i < ComponentRegistry::GetCount(5); ++i)
    table5.push_back(ComponentRegistry::GetAt(5, i)->pszName);
  EXPECT_EQ(table5, (std::vector<std::string>{"First", "Second", "Late"}));
  EXPECT_EQ(ComponentRegistry::GetCount(12), 1u);
  // Returning a node makes its callback due again: bindings was placed twice and reported twice.
  EXPECT_EQ(g_Placed, (std::vector<std::string>{"Bindings in table", "Bindings in table"}));

  // Returned twice, with nothing distributed between, no node is lost or doubled.
  ComponentRegistry::ReturnToPending();
  ComponentRegistry::ReturnToPending();
  ComponentRegistry::Distribute();
  EXPECT_EQ(ComponentRegistry::GetCount(5), 3u);
  EXPECT_EQ(ComponentRegistry::GetCount(12), 1u);
  ComponentRegistry::FreeTables();
}
