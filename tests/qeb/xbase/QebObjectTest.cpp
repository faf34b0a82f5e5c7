/*
 * Checks the reference counting and interface lookup of QebObject against small classes. The
 * object classes list their interfaces in a map; QueryInterface walks the rows in order, and an
 * answer carries a reference the test must release. The policy given as the second template
 * argument decides what happens when the count reaches zero. New objects start at count 0, so the
 * tests take the first reference themselves, and the last Release of an OnHeap object destroys it.
 * Wrong use is observed through QebAssertCapture, which records the text of failed assertions.
 */
#include "qeb/xbase/QebObject.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "qeb/xbase/QebAssertCapture.h"

namespace {

constexpr GUID IID_ITestA = {0x11111111, 0x0001, 0x0001, {1, 1, 1, 1, 1, 1, 1, 1}};
constexpr GUID IID_ITestB = {0x11111111, 0x0002, 0x0002, {2, 2, 2, 2, 2, 2, 2, 2}};
constexpr GUID IID_ITestC = {0x11111111, 0x0003, 0x0003, {3, 3, 3, 3, 3, 3, 3, 3}};
constexpr GUID IID_ITestHidden = {0x11111111, 0x0004, 0x0004, {4, 4, 4, 4, 4, 4, 4, 4}};
// No map here has a row for this IID, so a query for it runs through the whole table and fails.
constexpr GUID IID_IUnknownToAll = {0x11111111, 0x0005, 0x0005, {5, 5, 5, 5, 5, 5, 5, 5}};

class ITestA : public IXUnknown {
 public:
  virtual int A() = 0;
};
class ITestB : public IXUnknown {
 public:
  virtual int B() = 0;
};

// Atomic because the concurrent test runs destructors on several threads.
std::atomic<int> g_iDestroyed{0};

// An object answering two interfaces; the second lives at a non-zero offset.
class XTwoFaces : public QebObject<ITestA, QEB::OnHeap>, public ITestB {
 public:
  // The first row also answers IID_IXUnknown, so reordering these rows changes the object's
  // identity pointer.
  QEB_BEGIN_INTERFACE_MAP(XTwoFaces)
  QEB_INTERFACE_ENTRY(IID_ITestA, ITestA)
  QEB_INTERFACE_ENTRY(IID_ITestB, ITestB)
  QEB_INTERFACE_ENTRY_HIDE(IID_ITestHidden)
  QEB_END_INTERFACE_MAP()
  uint32_t AddRef() override { return QebObject::AddRef(); }
  // Both bases inherit Release from IXUnknown; this one override serves both, so a call through
  // ITestB changes the same count as one through ITestA.
  uint32_t Release() override { return QebObject::Release(); }
  int A() override { return 1; }
  int B() override { return 2; }
  ~XTwoFaces() override { ++g_iDestroyed; }
};

constexpr GUID IID_ITestD = {0x11111111, 0x0006, 0x0006, {6, 6, 6, 6, 6, 6, 6, 6}};
class ITestD : public IXUnknown {
 public:
  virtual int D() = 0;
};

// A derived class with one interface of its own; the rest comes from its
// base's map through a chain row.
class XDerived : public XTwoFaces, public ITestD {
 public:
  // Own rows come before the chain, so ITestA is answered here and ITestB only after the walk
  // enters the base's map. A plain row has to stand first, which the chain row is not.
  QEB_BEGIN_INTERFACE_MAP(XDerived)
  QEB_INTERFACE_ENTRY(IID_ITestA, ITestA)
  QEB_INTERFACE_ENTRY(IID_ITestD, ITestD)
  QEB_INTERFACE_ENTRY_CHAIN(XTwoFaces)
  QEB_END_INTERFACE_MAP()
  uint32_t AddRef() override { return XTwoFaces::AddRef(); }
  uint32_t Release() override { return XTwoFaces::Release(); }
  int D() override { return 9; }
};

// Function rows: the argument selects what the function answers.
std::vector<uintptr_t> g_Calls;
HRESULT RowFunction(void* pThis, const GUID&, void** ppOut, uintptr_t uArgument) {
  g_Calls.push_back(uArgument);
  switch (uArgument) {
    case 1:  // answers
      *ppOut = static_cast<ITestA*>(static_cast<XTwoFaces*>(pThis));
      // A function row takes the reference it hands out itself; without this the caller's Release
      // would drop one too many.
      static_cast<IXUnknown*>(*ppOut)->AddRef();
      return S_OK;
    case 2:
      return S_FALSE;
    case 3:
      return E_FAIL;
    default:
      return E_NOTIMPL;
  }
}

class XRows : public QebObject<ITestA, QEB::OnHeap> {
 public:
  // Row order matters: a query for ITestB calls the arguments 3, 2, 3 and stops at the failure,
  // one for ITestC calls 3, 1.
  QEB_BEGIN_INTERFACE_MAP(XRows)
  QEB_INTERFACE_ENTRY(IID_ITestA, ITestA)
  QEB_INTERFACE_ENTRY_FUNC_BLIND(3, &RowFunction)           // a failing blind row: the walk goes on
  QEB_INTERFACE_ENTRY_FUNC(IID_ITestB, 2, &RowFunction)     // a named S_FALSE: the walk goes on
  QEB_INTERFACE_ENTRY_FUNC(IID_ITestB, 3, &RowFunction)     // a named failure ends it
  QEB_INTERFACE_ENTRY_FUNC(IID_ITestC, 1, &RowFunction)     // answers ITestC
  QEB_END_INTERFACE_MAP()
  int A() override { return 4; }
};

// Release leaves the object alone at zero, so tests can place it on the stack and still count it
// down.
class XNoDestroy : public QebObject<ITestA, QEB::OnHeapNoDestroy> {
 public:
  QEB_BEGIN_INTERFACE_MAP(XNoDestroy)
  QEB_INTERFACE_ENTRY(IID_ITestA, ITestA)
  QEB_END_INTERFACE_MAP()
  int A() override { return 5; }
};

class XOnStack : public QebObject<ITestA, QEB::OnStack> {
 public:
  QEB_BEGIN_INTERFACE_MAP(XOnStack)
  QEB_INTERFACE_ENTRY(IID_ITestA, ITestA)
  QEB_END_INTERFACE_MAP()
  int A() override { return 6; }
  void OnZeroRefCount() override { ++m_iZeroCalls; }
  int m_iZeroCalls = 0;
};

class XNotCounted : public QebObject<ITestA, QEB::OnStackNoRefCnt> {
 public:
  QEB_BEGIN_INTERFACE_MAP(XNotCounted)
  QEB_INTERFACE_ENTRY(IID_ITestA, ITestA)
  QEB_END_INTERFACE_MAP()
  int A() override { return 7; }
};

class XWithId : public QebObject<ITestA, QEB::OnHeapWithID> {
 public:
  explicit XWithId(uint16_t uId) : QebObject(uId) {}
  QEB_BEGIN_INTERFACE_MAP(XWithId)
  QEB_INTERFACE_ENTRY(IID_ITestA, ITestA)
  QEB_END_INTERFACE_MAP()
  int A() override { return 8; }
};

}  // namespace

TEST(QebObjectTest, QueryInterfaceAnswersEachRowWithAReference) {
  g_iDestroyed = 0;
  XTwoFaces* pObject = new XTwoFaces();
  // Moves the count from 0 to 1; this is the reference the final Release gives back.
  pObject->QebObject::AddRef();

  void* pOut = nullptr;
  ASSERT_EQ(pObject->QueryInterface(IID_ITestB, &pOut), S_OK);
  EXPECT_EQ(pOut, static_cast<ITestB*>(pObject));
  // The two addresses must differ, or the test could not tell an adjusted pointer from the plain
  // object address.
  EXPECT_NE(static_cast<void*>(static_cast<ITestB*>(pObject)), static_cast<void*>(pObject));
  EXPECT_EQ(static_cast<ITestB*>(pOut)->B(), 2);
  EXPECT_EQ(pObject->GetRefCount(), 2u);

  // Identity: the first row, also when asked through the second interface.
  void* pIdentity = nullptr;
  ASSERT_EQ(static_cast<ITestB*>(pOut)->QueryInterface(IID_IXUnknown, &pIdentity), S_OK);
  // XTwoFaces holds two IXUnknown bases, so the cast goes by way of ITestA to pick the one the
  // first row names.
  EXPECT_EQ(pIdentity, static_cast<IXUnknown*>(static_cast<ITestA*>(pObject)));
  EXPECT_EQ(pObject->GetRefCount(), 3u);

  static_cast<IXUnknown*>(pIdentity)->Release();
  static_cast<ITestB*>(pOut)->Release();
  EXPECT_EQ(g_iDestroyed, 0);
  // Of the three references two went back through different interfaces; this last one takes the
  // shared count to 0 and destroys the object.
  EXPECT_EQ(pObject->QebObject::Release(), 0u);
  EXPECT_EQ(g_iDestroyed, 1);
}

TEST(QebObjectTest, IdentityComesFromTheFirstRowOffset) {
  // An object whose first row is its second base: the identity is the
  // object's address plus that base's offset.
  class XSecondFirst : public QebObject<ITestA, QEB::OnHeap>, public ITestB {
   public:
    QEB_BEGIN_INTERFACE_MAP(XSecondFirst)
    QEB_INTERFACE_ENTRY(IID_ITestB, ITestB)
    QEB_INTERFACE_ENTRY(IID_ITestA, ITestA)
    QEB_END_INTERFACE_MAP()
    uint32_t AddRef() override { return QebObject::AddRef(); }
    uint32_t Release() override { return QebObject::Release(); }
    int A() override { return 0; }
    int B() override { return 0; }
  };
  XSecondFirst* pObject = new XSecondFirst();
  pObject->QebObject::AddRef();
  const uintptr_t uOffset = QebInterfaceOffset<ITestB>(pObject);
  // With a zero offset the address check below would pass even if the offset were never added.
  ASSERT_NE(uOffset, 0u);
  void* pOut = nullptr;
  ASSERT_EQ(pObject->QueryInterface(IID_IXUnknown, &pOut), S_OK);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(pOut), reinterpret_cast<uintptr_t>(pObject) + uOffset);
  EXPECT_EQ(pObject->GetRefCount(), 2u);
  static_cast<IXUnknown*>(pOut)->Release();
  pObject->QebObject::Release();
}

TEST(QebObjectTest, QueryInterfaceFailuresTouchNoCount) {
  XTwoFaces* pObject = new XTwoFaces();
  pObject->QebObject::AddRef();

  EXPECT_EQ(pObject->QueryInterface(IID_ITestA, nullptr), E_POINTER);
  EXPECT_EQ(pObject->QueryInterface(IID_ITestA, nullptr), static_cast<HRESULT>(0x80004003u));
  EXPECT_EQ(pObject->GetRefCount(), 1u);

  // A non-null start value shows that a failed query overwrites the output with null.
  void* pOut = reinterpret_cast<void*>(0x1234);
  EXPECT_EQ(pObject->QueryInterface(IID_IUnknownToAll, &pOut), static_cast<HRESULT>(0x80004002u));
  EXPECT_EQ(pOut, nullptr);
  pOut = reinterpret_cast<void*>(0x1234);
  EXPECT_EQ(pObject->QueryInterface(IID_ITestHidden, &pOut), E_NOINTERFACE);
  EXPECT_EQ(pOut, nullptr);
  EXPECT_EQ(pObject->GetRefCount(), 1u);
  pObject->QebObject::Release();
}

TEST(QebObjectTest, FunctionRowsFollowTheWalkRules) {
  XRows* pObject = new XRows();
  pObject->AddRef();
  void* pOut = nullptr;

  // ITestB: the blind row fails (goes on), the named S_FALSE goes on, the
  // named failure ends the walk with its code.
  g_Calls.clear();
  EXPECT_EQ(pObject->QueryInterface(IID_ITestB, &pOut), E_FAIL);
  EXPECT_EQ(g_Calls, (std::vector<uintptr_t>{3, 2, 3}));
  EXPECT_EQ(pOut, nullptr);

  // ITestC: the blind row is tried, the ITestB rows are skipped, the ITestC
  // row answers.
  g_Calls.clear();
  ASSERT_EQ(pObject->QueryInterface(IID_ITestC, &pOut), S_OK);
  EXPECT_EQ(g_Calls, (std::vector<uintptr_t>{3, 1}));
  static_cast<IXUnknown*>(pOut)->Release();

  // A plain row before the function rows answers without calling them.
  g_Calls.clear();
  ASSERT_EQ(pObject->QueryInterface(IID_ITestA, &pOut), S_OK);
  EXPECT_TRUE(g_Calls.empty());
  static_cast<IXUnknown*>(pOut)->Release();
  // Zero here shows that each answered query added exactly one reference, through the function row
  // as well as the plain one.
  EXPECT_EQ(pObject->Release(), 0u);
}

TEST(QebObjectTest, ChainAndMapChecks) {
  XDerived* pObject = new XDerived();
  pObject->AddRef();
  void* pOut = nullptr;
  // The chain row continues in the base's map with the base's offsets.
  ASSERT_EQ(pObject->QueryInterface(IID_ITestB, &pOut), S_OK);
  EXPECT_EQ(pOut, static_cast<ITestB*>(pObject));
  EXPECT_EQ(static_cast<ITestB*>(pOut)->B(), 2);
  static_cast<IXUnknown*>(pOut)->Release();
  ASSERT_EQ(pObject->QueryInterface(IID_ITestD, &pOut), S_OK);
  EXPECT_EQ(static_cast<ITestD*>(pOut)->D(), 9);
  static_cast<IXUnknown*>(pOut)->Release();
  EXPECT_EQ(pObject->QueryInterface(IID_ITestHidden, &pOut), E_NOINTERFACE);
  EXPECT_EQ(pObject->QueryInterface(IID_IUnknownToAll, &pOut), E_NOINTERFACE);
  EXPECT_EQ(pObject->GetRefCount(), 1u);
  pObject->Release();

  // A table whose first row is not a plain row is reported; a blind plain row
  // too, and it still answers.
  static const QebInterfaceMapEntry kBadFirst[] = {{nullptr, 0, &QebNoInterface}, {nullptr, 0, nullptr}};
  XNoDestroy object;
  QebAssertCapture capture;
  EXPECT_EQ(QebInternalQueryInterface(&object, kBadFirst, IID_ITestA, &pOut), E_NOINTERFACE);
  EXPECT_TRUE(capture.HasExpression("pEntries->pFunc == ((_QEB_CREATORARGFUNC*)1)"));
  static const QebInterfaceMapEntry kBlindPlain[] = {{&IID_ITestA, 0, &QebInterfaceMapPlainRow},
                                                     {nullptr, 0, &QebInterfaceMapPlainRow},
                                                     {nullptr, 0, nullptr}};
  // ITestB has no named row, so the walk gets to the row with a null IID, which accepts any IID
  // and answers with offset 0.
  EXPECT_EQ(QebInternalQueryInterface(&object, kBlindPlain, IID_ITestB, &pOut), S_OK);
  EXPECT_TRUE(capture.HasExpression("!bBlind"));
  EXPECT_EQ(object.GetRefCount(), 1u);
}

TEST(QebObjectTest, CountsFollowTheContract) {
  g_iDestroyed = 0;
  XTwoFaces* pObject = new XTwoFaces();
  EXPECT_EQ(pObject->QebObject::AddRef(), 0u);  // the count before the increment
  EXPECT_EQ(pObject->QebObject::AddRef(), 1u);
  EXPECT_EQ(pObject->QebObject::Release(), 1u);  // the count after the decrement
  EXPECT_EQ(g_iDestroyed, 0);
  EXPECT_EQ(pObject->QebObject::Release(), 0u);
  EXPECT_EQ(g_iDestroyed, 1);
}

TEST(QebObjectTest, PoliciesAtZero) {
  // Never deleted by Release; can be counted up again.
  XNoDestroy noDestroy;
  noDestroy.AddRef();
  EXPECT_EQ(noDestroy.Release(), 0u);
  // AddRef returns the count before the increment, so 0 shows that the object lived on and counts
  // up afresh.
  EXPECT_EQ(noDestroy.AddRef(), 0u);
  EXPECT_EQ(noDestroy.A(), 5);
  noDestroy.Release();

  // The class's own handler runs at zero, once per time the count reaches 0.
  XOnStack onStack;
  onStack.AddRef();
  onStack.AddRef();
  onStack.Release();
  EXPECT_EQ(onStack.m_iZeroCalls, 0);
  // Two references were taken: the first Release left 1 and did not call the handler, this one
  // reaches 0 and does.
  onStack.Release();
  EXPECT_EQ(onStack.m_iZeroCalls, 1);

  // Not counted at all.
  XNotCounted notCounted;
  // This policy answers 1 from AddRef and Release alike and keeps the count at 0, so a second
  // Release gives the same answer.
  EXPECT_EQ(notCounted.AddRef(), 1u);
  EXPECT_EQ(notCounted.Release(), 1u);
  EXPECT_EQ(notCounted.Release(), 1u);
  EXPECT_EQ(notCounted.GetRefCount(), 0u);

  XWithId* pWithId = new XWithId(42);
  EXPECT_EQ(pWithId->GetObjectId(), 42u);
  EXPECT_EQ(XNotCounted().GetObjectId(), 0u);
  pWithId->AddRef();
  pWithId->Release();
}

TEST(QebObjectTest, BasePartStartsAsSpecified) {
  XNoDestroy object;
  EXPECT_EQ(object.GetRefCount(), 0u);
  EXPECT_EQ(object.GetDxFieldIndex(), 0u);
  EXPECT_EQ(object.GetObjectFlags(), 2u);  // the changed mark
  EXPECT_TRUE(object.IsChanged());
  object.ClearChanged();
  EXPECT_FALSE(object.IsChanged());
  // The index and the flags are set one after the other and both read back whole, so neither store
  // may disturb the other.
  object.SetDxFieldIndex(0x00ABCDEF);
  object.SetChanged();
  EXPECT_EQ(object.GetDxFieldIndex(), 0x00ABCDEFu);
  EXPECT_EQ(object.GetObjectFlags(), 2u);
  // A non-zero index would be handed to the field free hook at destruction, though no fields
  // belong to this one.
  object.SetDxFieldIndex(0);
  EXPECT_EQ(object.GetTrackingClass(), nullptr);
  EXPECT_EQ(object.GetOwner(), static_cast<IXUnknown*>(static_cast<ITestA*>(&object)));
}

TEST(QebObjectTest, OverReleaseIsReportedAndNeverWraps) {
  XNoDestroy object;
  QebAssertCapture capture;
  // The count is 0 already; a plain decrement would wrap to the largest unsigned value and the
  // object would seem heavily referenced.
  EXPECT_EQ(object.Release(), 0u);
  EXPECT_TRUE(capture.HasExpression("m_nRefCnt"));
  EXPECT_EQ(object.GetRefCount(), 0u);

  // 0xFFFF is reported and still counted.
  for (int i = 0; i < 0xFFFF; ++i) object.AddRef();
  capture.Clear();
  // The loop brought the count to 65535, so this call returns 0xFFFF and stores 0x10000; the count
  // must be wider than 16 bits.
  EXPECT_EQ(object.AddRef(), 0xFFFFu);
  EXPECT_TRUE(capture.HasExpression("m_nRefCnt != 0xffff"));
  EXPECT_EQ(object.GetRefCount(), 0x10000u);
  for (int i = 0; i < 0x10000; ++i) object.Release();
}

TEST(QebObjectTest, ConcurrentReleasesDestroyExactlyOnce) {
  // Many threads drop the references of shared objects at the same time:
  // each object must be destroyed exactly once.
  constexpr int kObjects = 200;
  constexpr int kThreads = 4;
  g_iDestroyed = 0;
  std::vector<XTwoFaces*> objects;
  for (int i = 0; i < kObjects; ++i) {
    XTwoFaces* p = new XTwoFaces();
    // One reference per thread, all taken before any thread starts, so exactly one Release per
    // object reaches 0.
    for (int t = 0; t < kThreads; ++t) p->QebObject::AddRef();
    objects.push_back(p);
  }
  // Holds the threads back until all of them exist, so that their releases of the same objects
  // overlap as much as possible.
  std::atomic<bool> bGo{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&] {
      while (!bGo.load()) std::this_thread::yield();
      for (XTwoFaces* p : objects) p->QebObject::Release();
    });
  bGo = true;
  for (std::thread& thread : threads) thread.join();
  // Fewer than 200 would mean an object leaked, more that two threads both saw a count reach 0.
  EXPECT_EQ(g_iDestroyed, kObjects);
}

namespace {
std::vector<uint32_t> g_FreedIndexes;
void RecordFreedFields(QebObjectBase*, uint32_t uIndex) { g_FreedIndexes.push_back(uIndex); }
}  // namespace

TEST(QebObjectTest, DynamicFieldsAreHandedBackOnlyWhenPresent) {
  QebDxFieldFreeHook pfnOld = QebSetDxFieldFreeHook(&RecordFreedFields);
  g_FreedIndexes.clear();
  {
    XNoDestroy withoutFields;
  }
  EXPECT_TRUE(g_FreedIndexes.empty());
  {
    XNoDestroy withFields;
    // 77 is non-zero, which marks fields as present; the inner scope ends the object so that the
    // hook runs before the check.
    withFields.SetDxFieldIndex(77);
  }
  EXPECT_EQ(g_FreedIndexes, std::vector<uint32_t>{77});
  QebSetDxFieldFreeHook(pfnOld);
}

TEST(QebObjectTest, AutoObjectReportsReferencesAtDestruction) {
  class XCounted : public QebAutoObject {};
  QebAssertCapture capture;
  XCounted* p = new XCounted();
  // Set by hand to imitate a reference still held when the object is destroyed.
  p->m_Refs = 1;
  p->Destroy();
  EXPECT_TRUE(capture.HasExpression("m_Refs == 0"));
  capture.Clear();
  XCounted* q = new XCounted();
  q->Destroy();
  EXPECT_EQ(capture.Count(), 0u);
}
