/*
 * Tests the static class records and the manager that moves them from a pending list to a
 * registered list and then to an initialised list. Small test classes with records of their own
 * supply the material. Initialisers, observers, signal slots, the trace sink and the XTestBase
 * constructor append to one event log, so comparing that log checks the order of steps as well as
 * their occurrence. The records live as long as the process, so the fixture shuts the manager down
 * and defines three of them afresh before each test. Instance counts survive that, which is why
 * tests compare them with a value taken at their start.
 */
#include "qeb/xbase/QebClass.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebCast.h"
#include "qeb/xbase/QebClassManager.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xbase/Qebmo.h"
#include "qeb/xbase/XLog.h"

namespace {

constexpr GUID IID_ITestThing = {0x22222222, 0x0001, 0x0001, {1, 2, 3, 4, 5, 6, 7, 8}};
constexpr GUID CLSID_XTestBase = {0x22222222, 0x1000, 0x0001, {0, 0, 0, 0, 0, 0, 0, 1}};
constexpr GUID CLSID_XTestDerived = {0x22222222, 0x1000, 0x0002, {0, 0, 0, 0, 0, 0, 0, 2}};
constexpr GUID CLSID_XTestSingleton = {0x22222222, 0x1000, 0x0004, {0, 0, 0, 0, 0, 0, 0, 4}};

// Appending takes no lock. The test that creates objects on several threads uses XTestOther, which
// has neither a logging constructor nor an initialiser.
std::vector<std::string> g_Events;

class ITestThing : public IXTypedObject {
 public:
  virtual int Value() = 0;
};

class XTestBase : public QebObject<ITestThing, QEB::OnHeap> {
  QEB_DECLARE_CLASS(XTestBase)
  QEB_BEGIN_INTERFACE_MAP(XTestBase)
  QEB_INTERFACE_ENTRY(IID_ITestThing, ITestThing)
  QEB_INTERFACE_ENTRY(IID_IXTypedObject, ITestThing)
  QEB_END_INTERFACE_MAP()
 public:
  // Also runs for an XTestDerived, so creating one logs a single "create", after the entries of
  // both initialisers.
  XTestBase() { g_Events.push_back("create"); }
  int Value() override { return 1; }
};

// Has no interface map of its own and relies on the one inherited from XTestBase. Its differing
// Value() lets a test see that a cast to the base still reaches the derived object.
class XTestDerived : public XTestBase {
  QEB_DECLARE_CLASS(XTestDerived)
 public:
  int Value() override { return 2; }
};

// A root of its own, without a class id.
class XTestOther : public QebObject<ITestThing, QEB::OnHeap> {
  QEB_DECLARE_CLASS(XTestOther)
  QEB_BEGIN_INTERFACE_MAP(XTestOther)
  QEB_INTERFACE_ENTRY(IID_ITestThing, ITestThing)
  QEB_END_INTERFACE_MAP()
 public:
  int Value() override { return 3; }
};

// Its instance is owned by the object registry: creation hands out a plain pointer, and the object
// goes when the registry drops its reference.
class XTestSingleton : public QebObject<ITestThing, QEB::OnHeap>, public QebSingleton<XTestSingleton> {
  QEB_DECLARE_SINGLETON_CLASS(XTestSingleton)
  QEB_BEGIN_INTERFACE_MAP(XTestSingleton)
  QEB_INTERFACE_ENTRY(IID_ITestThing, ITestThing)
  QEB_END_INTERFACE_MAP()
 public:
  int Value() override { return 4; }
};

// Results the two initialisers hand back. A test sets one to a failure code to steer the manager,
// and SetUp puts both back to S_OK.
HRESULT g_hrBaseInit = S_OK;
HRESULT g_hrDerivedInit = S_OK;
// Logs before returning the result, so a failing initialiser leaves an entry too and its attempts
// can be seen.
HRESULT InitBase(QebClass* pClass) {
  g_Events.push_back("init " + std::string(pClass->GetName()));
  return g_hrBaseInit;
}
HRESULT InitDerived(QebClass* pClass) {
  g_Events.push_back("init " + std::string(pClass->GetName()));
  return g_hrDerivedInit;
}

XAutoInitUnit* const kNoUnit = nullptr;
// The 3 is the version that GetVersion() gives back, and the size is the one printed in the
// initialisation trace.
const QebClassInfo kBaseInfo = {"XTestBase", 0, sizeof(XTestBase), &CLSID_XTestBase, kNoUnit, 0, 0, 3, nullptr, nullptr};
const QebClassInfo kDerivedInfo = {"XTestDerived", 0,       sizeof(XTestDerived), &CLSID_XTestDerived, kNoUnit, 0, 0,
                                   0,              nullptr, nullptr};
// The null class id keeps this class out of the registry's lookup by id, although its record still
// passes through the manager's lists.
const QebClassInfo kOtherInfo = {"XTestOther", 0, sizeof(XTestOther), nullptr, kNoUnit, 0, 0, 0, nullptr, nullptr};
const QebClassInfo kSingletonInfo = {"XTestSingleton", 0, sizeof(XTestSingleton), &CLSID_XTestSingleton, kNoUnit,
                                     0,                0, 0,                      nullptr,               nullptr};

}  // namespace

// A record that names itself as its base is a root, and this is where a walk up the base chain
// ends. XTestDerived names this record instead, which makes its initialisation depend on this one.
QebClass XTestBase::c_class(&kBaseInfo, &XTestBase::c_class, &QebCreateTracked<XTestBase>, kCategoryObject, &InitBase);
QebClass XTestDerived::c_class(&kDerivedInfo, &XTestBase::c_class, &QebCreateTracked<XTestDerived>, kCategoryObject,
                               &InitDerived);
// Without an initialiser there is nothing that can fail, so the class still becomes initialised.
// Its category is not zero, which lets the instance count test notice damage to the category bits.
QebClass XTestOther::c_class(&kOtherInfo, &XTestOther::c_class, &QebCreateTracked<XTestOther>, kCategoryEntity,
                             nullptr);
// The creation function returns the existing instance when there is one, so repeated
// CreateInstance calls give the same pointer.
QebSingletonClass XTestSingleton::c_class(&kSingletonInfo, &XTestSingleton::c_class,
                                          &QebSingleton<XTestSingleton>::CreateSingleton, kCategorySingleton, nullptr);

namespace {

// Distinguishes the two notifications by prefix: "observe" follows a successful initialisation,
// "event" comes from an explicit NotifyObservers call.
class XRecordingObserver : public QebObject<IQebClassObserver, QEB::OnHeap> {
 public:
  QEB_BEGIN_INTERFACE_MAP(XRecordingObserver)
  QEB_INTERFACE_ENTRY(IID_IQebClassObserver, IQebClassObserver)
  QEB_END_INTERFACE_MAP()
  void OnClassInitialised(QebClass* pClass) override { g_Events.push_back("observe " + std::string(pClass->GetName())); }
  void OnClassEvent(QebClass* pClass) override { g_Events.push_back("event " + std::string(pClass->GetName())); }
};

class XSignalReceiver : public sigslot::has_slots<> {
 public:
  void OnClass(QebClass* pClass) { g_Events.push_back("signal " + std::string(pClass->GetName())); }
};

void TraceSink(uint32_t, const char* pszText) { g_Events.push_back(std::string("trace ") + pszText); }

// Every test starts from empty class-manager lists and freshly defined
// records.
class QebClassTest : public ::testing::Test {
 protected:
  // Define makes an initialised record open to initialisation again; without it, only the first
  // test to use a class would see its initialiser run. The log is cleared last so that nothing
  // from the preparation stays in it.
  void SetUp() override {
    QebClassManager::Shutdown();
    QebClassManager::ClearObservers();
    XTestBase::c_class.Define(&kBaseInfo, &XTestBase::c_class, &QebCreateTracked<XTestBase>, kCategoryObject,
                              &InitBase);
    XTestDerived::c_class.Define(&kDerivedInfo, &XTestBase::c_class, &QebCreateTracked<XTestDerived>,
                                 kCategoryObject, &InitDerived);
    XTestOther::c_class.Define(&kOtherInfo, &XTestOther::c_class, &QebCreateTracked<XTestOther>, kCategoryEntity,
                               nullptr);
    g_hrBaseInit = S_OK;
    g_hrDerivedInit = S_OK;
    g_Events.clear();
  }
  void TearDown() override {
    QebSetDebugPrintfSink(nullptr);
    QebClassManager::Shutdown();
    QebClassManager::ClearObservers();
  }

  // Follows the chain to its end instead of stopping at the first match, so 1 means listed exactly
  // once. The same link serves the pending, registered and initialised lists.
  static int CountOnList(QebClass* pHead, QebClass* pClass) {
    int n = 0;
    for (QebClass* p = pHead; p != nullptr; p = p->GetNextClass()) n += (p == pClass);
    return n;
  }
};

}  // namespace

TEST_F(QebClassTest, CreationInitialisesTheBaseThenTheClassThenCreates) {
  QebPtr<XRecordingObserver> pObserver = new XRecordingObserver();
  QebClassManager::AddObserver(pObserver);
  XSignalReceiver receiver;
  QebClassManager::GetClassSignal().Connect(&receiver, &XSignalReceiver::OnClass);
  QebSetDebugPrintfSink(&TraceSink);

  // Neither RegisterClass nor Start has been called: creating an object is enough to initialise
  // its class, and the base before it.
  QebPtr<IXUnknown> pObject = XTestDerived::c_class.CreateInstance();
  ASSERT_NE(pObject, nullptr);
  const std::vector<std::string> expected = {
      "trace Initialising class XTestBase (sizeof = " + std::to_string(sizeof(XTestBase)) + "), category = 0\n",
      "init XTestBase",
      "observe XTestBase",
      "signal XTestBase",
      "trace Initialising class XTestDerived (sizeof = " + std::to_string(sizeof(XTestDerived)) + "), category = 0\n",
      "init XTestDerived",
      "observe XTestDerived",
      "signal XTestDerived",
      "create",
  };
  // Each class finishes its whole sequence of trace, initialiser, observer and signal before the
  // next class begins, and the object is constructed only after the last of them.
  EXPECT_EQ(g_Events, expected);
  EXPECT_TRUE(XTestBase::c_class.IsInitialised());
  EXPECT_TRUE(XTestDerived::c_class.IsInitialised());

  // A second initialisation does nothing.
  g_Events.clear();
  EXPECT_EQ(QebClassManager::InitialiseClass(&XTestDerived::c_class), S_OK);
  EXPECT_TRUE(g_Events.empty());
  // The signal belongs to the manager and outlives the local receiver, so the connection is
  // removed here.
  QebClassManager::GetClassSignal().DisconnectAll();
}

TEST_F(QebClassTest, AFailedInitialiserStopsInitialisationButNotCreation) {
  g_hrDerivedInit = E_FAIL;
  // A failure does not set the initialised flag, so each creation runs the initialiser again, yet
  // still delivers an object.
  QebPtr<IXUnknown> pFirst = XTestDerived::c_class.CreateInstance();
  QebPtr<IXUnknown> pSecond = XTestDerived::c_class.CreateInstance();
  EXPECT_NE(pFirst, nullptr);
  EXPECT_NE(pSecond, nullptr);
  EXPECT_TRUE(XTestBase::c_class.IsInitialised());
  EXPECT_FALSE(XTestDerived::c_class.IsInitialised());
  // A direct call is the third attempt and, unlike creation, passes the initialiser's result to
  // the caller.
  EXPECT_EQ(QebClassManager::InitialiseClass(&XTestDerived::c_class), E_FAIL);
  // Tried three times, listed once.
  EXPECT_EQ(CountOnList(QebClassManager::GetFirstInitialisedClass(), &XTestDerived::c_class), 1);

  g_hrDerivedInit = S_OK;
  // The retry works on the same record without a new Define, and the record keeps its single place
  // on the list.
  EXPECT_EQ(QebClassManager::InitialiseClass(&XTestDerived::c_class), S_OK);
  EXPECT_TRUE(XTestDerived::c_class.IsInitialised());
  EXPECT_EQ(CountOnList(QebClassManager::GetFirstInitialisedClass(), &XTestDerived::c_class), 1);

  // A failing base stops the derived class too, with the base's result.
  XTestBase::c_class.Define(&kBaseInfo, &XTestBase::c_class, &QebCreateTracked<XTestBase>, kCategoryObject, &InitBase);
  XTestDerived::c_class.Define(&kDerivedInfo, &XTestBase::c_class, &QebCreateTracked<XTestDerived>, kCategoryObject,
                               &InitDerived);
  // A code other than E_FAIL, while the derived initialiser is set to succeed, so the result below
  // can only have come from the base.
  g_hrBaseInit = static_cast<HRESULT>(0x80070057u);
  g_Events.clear();
  EXPECT_EQ(QebClassManager::InitialiseClass(&XTestDerived::c_class), static_cast<HRESULT>(0x80070057u));
  // The derived initialiser is missing from the log: it must not run on top of a base that failed.
  EXPECT_EQ(g_Events, std::vector<std::string>{"init XTestBase"});
}

TEST_F(QebClassTest, StartRegistersClassesWithAnIdAndInitialiseAllEnds) {
  QebClassManager::RegisterClass(&XTestBase::c_class);
  QebClassManager::RegisterClass(&XTestOther::c_class);
  QebClassManager::RegisterClass(&XTestDerived::c_class);
  QebClassManager::RegisterClass(&XTestDerived::c_class);  // a second registration changes nothing
  // Registration pushes at the head, so the order Base, Other, Derived leaves Derived first. The
  // repeated registration neither moves nor doubles it.
  EXPECT_EQ(QebClassManager::GetFirstPendingClass(), &XTestDerived::c_class);
  EXPECT_EQ(CountOnList(QebClassManager::GetFirstPendingClass(), &XTestDerived::c_class), 1);

  ASSERT_EQ(QebClassManager::Start(), S_OK);
  EXPECT_EQ(QebClassManager::GetFirstPendingClass(), nullptr);
  // Derived is again at the head, so Start keeps the order of the records while moving them from
  // one list to the other.
  EXPECT_EQ(QebClassManager::GetFirstRegisteredClass(), &XTestDerived::c_class);
  Qebmo* pQebmo = Qebmo::GetInstance();
  EXPECT_EQ(pQebmo->FindClass(CLSID_XTestBase), &XTestBase::c_class);
  EXPECT_EQ(pQebmo->FindClass(CLSID_XTestDerived), &XTestDerived::c_class);
  EXPECT_TRUE(XTestBase::c_class.IsRegistered());
  // Without a class id: moved through the lists, never registered.
  EXPECT_FALSE(XTestOther::c_class.IsRegistered());
  EXPECT_EQ(CountOnList(QebClassManager::GetFirstRegisteredClass(), &XTestOther::c_class), 1);

  // The base fails: the derived class stays uninitialised, and the walk ends.
  g_hrBaseInit = E_FAIL;
  QebClassManager::InitialiseAllClasses();
  // Classes that failed have left this list as well. If they stayed at its head, the walk would
  // keep meeting them and never finish.
  EXPECT_EQ(QebClassManager::GetFirstRegisteredClass(), nullptr);
  EXPECT_FALSE(XTestBase::c_class.IsInitialised());
  EXPECT_FALSE(XTestDerived::c_class.IsInitialised());
  EXPECT_TRUE(XTestOther::c_class.IsInitialised());
  EXPECT_EQ(QebClassManager::FindClassByName("XTestOther", true), &XTestOther::c_class);
  // A name that differs only in case is not found, even with false as the second argument.
  EXPECT_EQ(QebClassManager::FindClassByName("xtestother", false), nullptr);

  QebClassManager::Shutdown();
  EXPECT_EQ(QebClassManager::GetFirstInitialisedClass(), nullptr);
  EXPECT_EQ(QebClassManager::GetFirstRegisteredClass(), nullptr);
  EXPECT_FALSE(XTestBase::c_class.IsRegistered());
}

TEST_F(QebClassTest, InitialiseAllTakesBasesFirst) {
  // With the base registered first, the derived class sits at the head and the walk meets it
  // first. The base still logs first because initialising a class begins with its base.
  QebClassManager::RegisterClass(&XTestBase::c_class);
  QebClassManager::RegisterClass(&XTestDerived::c_class);
  QebClassManager::Start();
  QebClassManager::InitialiseAllClasses();
  EXPECT_EQ(g_Events, (std::vector<std::string>{"init XTestBase", "init XTestDerived"}));
  // The initialised list is pushed at its head: the derived class is first.
  EXPECT_EQ(QebClassManager::GetFirstInitialisedClass(), &XTestDerived::c_class);
}

TEST_F(QebClassTest, ShutdownLeavesThePendingListAndDisconnectsTheSignal) {
  QebClassManager::RegisterClass(&XTestBase::c_class);
  QebClassManager::Start();
  // Registered after Start, so it is still pending when Shutdown runs, while XTestBase has already
  // moved on. That puts one record on each side of the rule being tested.
  QebClassManager::RegisterClass(&XTestOther::c_class);
  XSignalReceiver receiver;
  QebClassManager::GetClassSignal().Connect(&receiver, &XSignalReceiver::OnClass);
  EXPECT_EQ(QebClassManager::GetClassSignal().GetConnectionCount(), 1u);
  QebClassManager::Shutdown();
  EXPECT_EQ(QebClassManager::GetFirstRegisteredClass(), nullptr);
  EXPECT_EQ(QebClassManager::GetFirstPendingClass(), &XTestOther::c_class);
  EXPECT_EQ(QebClassManager::GetClassSignal().GetConnectionCount(), 0u);
  // Shutdown does not empty the pending list, so the record is taken off by hand and the next test
  // starts with an empty one.
  QebClassManager::UnregisterClass(&XTestOther::c_class);
  EXPECT_EQ(QebClassManager::GetFirstPendingClass(), nullptr);
}

TEST_F(QebClassTest, ObserversAreCountedAndRemovedEverywhere) {
  QebPtr<XRecordingObserver> pObserver = new XRecordingObserver();
  QebClassManager::AddObserver(pObserver);
  QebClassManager::AddObserver(pObserver);
  // One reference belongs to the local pointer and one to each of the two entries, as adding the
  // same observer twice is not filtered.
  EXPECT_EQ(pObserver->GetRefCount(), 3u);
  QebClassManager::NotifyObservers(QebClassManager::kEventClass, &XTestOther::c_class);
  EXPECT_EQ(g_Events, (std::vector<std::string>{"event XTestOther", "event XTestOther"}));
  // One call removes both entries and gives back both references, taking the count from 3 to 1.
  QebClassManager::RemoveObserver(pObserver);
  EXPECT_EQ(QebClassManager::GetObserverCount(), 0u);
  EXPECT_EQ(pObserver->GetRefCount(), 1u);
}

TEST_F(QebClassTest, KindsFollowTheBaseChain) {
  EXPECT_TRUE(XTestDerived::c_class.IsKindOf(&XTestBase::c_class));
  EXPECT_TRUE(XTestDerived::c_class.IsKindOf(&XTestDerived::c_class));
  EXPECT_FALSE(XTestBase::c_class.IsKindOf(&XTestDerived::c_class));
  EXPECT_FALSE(XTestOther::c_class.IsKindOf(&XTestBase::c_class));
  EXPECT_TRUE(XTestBase::c_class.IsRootClass());
  // A record is itself a typed object whose class is QebClass. The record of QebClass names
  // itself, which closes the chain.
  EXPECT_EQ(XTestBase::c_class.GetClass(), &QebClass::c_class);
  EXPECT_EQ(QebClass::c_class.GetCategory(), static_cast<uint32_t>(kCategoryClass));
  EXPECT_EQ(QebClass::c_class.GetClass(), &QebClass::c_class);
  EXPECT_STREQ(QebClass::c_class.GetName(), "QebClass");
  EXPECT_EQ(XTestBase::c_class.GetVersion(), 3u);
  EXPECT_EQ(XTestOther::c_class.GetCategory(), static_cast<uint32_t>(kCategoryEntity));

  QebPtr<IXUnknown> pDerived = XTestDerived::c_class.CreateInstance();
  ITestThing* pThing = static_cast<ITestThing*>(pDerived.Get());
  QebAssertCapture capture;
  EXPECT_EQ(QebCast<XTestBase>(pThing), static_cast<XTestBase*>(pThing));
  // The answer 2 comes from XTestDerived, so the cast reaches the real object through its virtual
  // table.
  EXPECT_EQ(QebCast<XTestBase>(pThing)->Value(), 2);
  EXPECT_EQ(capture.Count(), 0u);
  EXPECT_EQ(QebCast<XTestBase>(static_cast<ITestThing*>(nullptr)), nullptr);

  // An unrelated class: reported, and the same pointer comes back.
  QebPtr<IXUnknown> pOther = XTestOther::c_class.CreateInstance();
  ITestThing* pOtherThing = static_cast<ITestThing*>(pOther.Get());
  // Only addresses are compared, as void pointers. The object is not an XTestBase, so the returned
  // pointer must not be used as one.
  EXPECT_EQ(static_cast<void*>(QebCast<XTestBase>(pOtherThing)), static_cast<void*>(pOtherThing));
  EXPECT_TRUE(capture.HasExpression("pObj->GetClass()->IsKindOf(&T::c_class)"));
}

TEST_F(QebClassTest, InstanceCountWrapsWithoutTouchingTheCategory) {
  // This is the shared static record, and Define leaves its count alone, so the test has to step
  // the count back to its starting value before it ends. The next SetUp restores the category.
  QebClass& cls = XTestOther::c_class;
  const uint32_t uStart = cls.GetCategoryAndCountWord();
  // The low four bits of the word hold the category and the sixteen bits above them hold the
  // count.
  EXPECT_EQ(uStart & 0xFu, static_cast<uint32_t>(kCategoryEntity));
  uint32_t uOld = 0;
  for (uint32_t i = 0; i < 0x10000u; ++i) uOld = cls.IncrementInstanceCount();
  // The increment returns the word as it was before the step. From a count of 0, the last of the
  // 65536 calls returns 0xFFFF and leaves 0, hence start plus 0xFFFF, reduced to sixteen bits.
  EXPECT_EQ((uOld >> 4) & 0xFFFFu, (((uStart >> 4) & 0xFFFFu) + 0xFFFFu) & 0xFFFFu);
  EXPECT_EQ(cls.GetCategoryAndCountWord(), uStart);  // a full turn of the 16-bit count

  // From 0xFFFF one more step gives 0; the category stays.
  while (cls.GetInstanceCount() != 0xFFFFu) cls.IncrementInstanceCount();
  cls.IncrementInstanceCount();
  EXPECT_EQ(cls.GetInstanceCount(), 0u);
  EXPECT_EQ(cls.GetCategory(), static_cast<uint32_t>(kCategoryEntity));
  // The opposite edge: stepping down from 0 gives 0xFFFF.
  cls.DecrementInstanceCount();
  EXPECT_EQ(cls.GetInstanceCount(), 0xFFFFu);

  // Define replaces the category and keeps the count.
  cls.Define(&kOtherInfo, &cls, &QebCreateTracked<XTestOther>, kCategoryService, nullptr);
  EXPECT_EQ(cls.GetInstanceCount(), 0xFFFFu);
  EXPECT_EQ(cls.GetCategory(), static_cast<uint32_t>(kCategoryService));
  while (cls.GetInstanceCount() != ((uStart >> 4) & 0xFFFFu)) cls.IncrementInstanceCount();
}

TEST_F(QebClassTest, LiveInstancesAreListedNewestFirst) {
  const uint32_t uBefore = XTestOther::c_class.GetInstanceCount();
  QebPtr<IXUnknown> pA = XTestOther::c_class.CreateInstance();
  QebPtr<IXUnknown> pB = XTestOther::c_class.CreateInstance();
  QebPtr<IXUnknown> pC = XTestOther::c_class.CreateInstance();
  EXPECT_EQ(XTestOther::c_class.GetInstanceCount(), uBefore + 3);
  // New instances are linked in at the head, so the walk runs C, B, A and ends with null.
  EXPECT_EQ(XTestOther::c_class.GetFirstInstance(), pC.Get());
  EXPECT_EQ(XTestOther::c_class.GetNextInstance(pC), pB.Get());
  EXPECT_EQ(XTestOther::c_class.GetNextInstance(pB), pA.Get());
  EXPECT_EQ(XTestOther::c_class.GetNextInstance(pA), nullptr);
  // This pointer holds the only reference, so clearing it destroys the object and unlinks it. C
  // must then lead straight to A.
  pB = nullptr;  // the middle one goes
  EXPECT_EQ(XTestOther::c_class.GetNextInstance(pC), pA.Get());
  pC = nullptr;  // the head goes
  EXPECT_EQ(XTestOther::c_class.GetFirstInstance(), pA.Get());
  pA = nullptr;
  EXPECT_EQ(XTestOther::c_class.GetFirstInstance(), nullptr);
  EXPECT_EQ(XTestOther::c_class.GetInstanceCount(), uBefore);
}

TEST_F(QebClassTest, InstancesMadeAndDroppedOnManyThreadsKeepTheListSound) {
  const uint32_t uBefore = XTestOther::c_class.GetInstanceCount();
  constexpr int kThreads = 4;
  constexpr int kRounds = 500;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([] {
      // Each round drops the older object while the newer one still exists, then the newer one at
      // the end of the scope, so removals happen behind other entries as well as at the head.
      for (int i = 0; i < kRounds; ++i) {
        QebPtr<IXUnknown> p1 = XTestOther::c_class.CreateInstance();
        QebPtr<IXUnknown> p2 = XTestOther::c_class.CreateInstance();
        p1 = nullptr;
      }
    });
  for (std::thread& thread : threads) thread.join();
  // Read only after every thread has been joined. The threads create 4 * 500 * 2 = 4000 objects,
  // too few for the 16-bit count to wrap round and hide a missed decrement.
  EXPECT_EQ(XTestOther::c_class.GetInstanceCount(), uBefore);
  EXPECT_EQ(XTestOther::c_class.GetFirstInstance(), nullptr);
}

TEST_F(QebClassTest, AClassWithoutCreationFunctionReportsAndGivesNull) {
  QebAssertCapture capture;
  EXPECT_EQ(QebClass::c_class.CreateInstance(), nullptr);
  EXPECT_TRUE(capture.HasExpression("m_pfnCreateInstance"));
  // Drops the report from the creation attempt, so what is found next can only come from
  // RegisterClass.
  capture.Clear();
  QebClassManager::RegisterClass(nullptr);
  // Matching goes by the text of the condition, parentheses included, so rewording that check
  // means changing this string too.
  EXPECT_TRUE(capture.HasExpression("((pClass) != 0) && QebIsValidAddress((pClass), sizeof(QebClass), false)"));
}

TEST_F(QebClassTest, ASingleInstanceIsMadeOnceAndPublished) {
  Qebmo* pQebmo = Qebmo::GetInstance();
  // Holds the registry for the length of the test; the Release at the end balances it.
  pQebmo->AddRef();
  // Plain pointers on purpose: a counting pointer would keep the instance alive and the count
  // could not fall to 0 after ReleaseObject.
  IXUnknown* pFirst = XTestSingleton::c_class.CreateInstance();
  IXUnknown* pSecond = XTestSingleton::c_class.CreateInstance();
  ASSERT_NE(pFirst, nullptr);
  EXPECT_EQ(pFirst, pSecond);
  EXPECT_EQ(pQebmo->GetObject(CLSID_XTestSingleton), pFirst);
  EXPECT_EQ(XTestSingleton::c_class.GetInstanceCount(), 1u);

  // When the registry lets go, the instance goes, and the next creation
  // makes a new one.
  EXPECT_EQ(pQebmo->ReleaseObject(CLSID_XTestSingleton), S_OK);
  EXPECT_EQ(XTestSingleton::c_class.GetInstanceCount(), 0u);
  // The destroyed instance also clears the static pointer. Were it left set, the next creation
  // would hand out a dead object. pFirst and pSecond must not be dereferenced from here on.
  EXPECT_EQ(XTestSingleton::c_pTheInstance, nullptr);
  IXUnknown* pThird = XTestSingleton::c_class.CreateInstance();
  ASSERT_NE(pThird, nullptr);
  EXPECT_EQ(XTestSingleton::c_class.CreateInstance(), pThird);
  // The second way out of the registry names the object as well as its class id, and it too ends
  // the instance's life.
  EXPECT_EQ(pQebmo->UnregisterObject(CLSID_XTestSingleton, pThird), S_OK);
  EXPECT_EQ(XTestSingleton::c_class.GetInstanceCount(), 0u);
  pQebmo->Release();
}

TEST_F(QebClassTest, ARecordIsAPublisherThatPublishesNothing) {
  QebClass& cls = XTestOther::c_class;
  void* pOut = nullptr;
  for (const GUID* pIid : {&IID_IXCallbackPublisher, &IID_IXPublisher, &IID_IXUnknown}) {
    ASSERT_EQ(cls.QueryInterface(*pIid, &pOut), S_OK);
    // All three interface ids lead to the same address, that of the publisher part of the record.
    EXPECT_EQ(pOut, static_cast<IXCallbackPublisher*>(&cls));
  }
  EXPECT_EQ(cls.QueryInterface(IID_ITestThing, &pOut), E_NOINTERFACE);
  // A refused query overwrites the output with null, so the pointer from the last successful query
  // does not linger.
  EXPECT_EQ(pOut, nullptr);
  // Both calls answer 1: a record is a static object whose lifetime does not depend on its
  // references.
  EXPECT_EQ(cls.AddRef(), 1u);
  EXPECT_EQ(cls.Release(), 1u);
  IXCallbackPublisher* pPublisher = &cls;
  EXPECT_EQ(pPublisher->Publish("/any", nullptr), E_FAIL);
  EXPECT_EQ(pPublisher->GetPublisherInfo(), nullptr);
  // A lambda without captures converts to a plain function pointer, which can later be compared
  // with the stored callback.
  QebPublisherCallback pfn = [](const char*, IXSequentialStream*) -> HRESULT { return S_OK; };
  EXPECT_EQ(pPublisher->SetPublisherCallback(pfn), S_OK);
  EXPECT_EQ(cls.GetPublisherCallback(), pfn);
  EXPECT_EQ(pPublisher->Publish("/any", nullptr), E_FAIL);  // the callback is not called
}

TEST_F(QebClassTest, RecordsAreNumberedInRegistrationOrderNotConstructionOrder) {
  const QebClassInfo infoA = {"XTestIdA", 0, 8, nullptr, kNoUnit, 0, 0, 0, nullptr, nullptr};
  const QebClassInfo infoB = {"XTestIdB", 0, 8, nullptr, kNoUnit, 0, 0, 0, nullptr, nullptr};
  const QebClassInfo infoC = {"XTestIdC", 0, 8, nullptr, kNoUnit, 0, 0, 0, nullptr, nullptr};
  // Constructed in the order a, b, c but registered as c, a, b, so the ids tell which of the two
  // orders counts.
  QebClass a(&infoA, &a, nullptr, kCategoryObject, nullptr);
  QebClass b(&infoB, &a, nullptr, kCategoryObject, nullptr);
  QebSingletonClass c(&infoC, &a, nullptr, kCategorySingleton, nullptr);

  QebClassManager::RegisterClass(&c);
  QebClassManager::RegisterClass(&a);
  QebClassManager::RegisterClass(&b);
  // Read only once all three are registered, because asking a record without an id would give it
  // one at that moment and upset the order under test.
  const uint16_t uFirst = c.GetTypeInfoId();
  EXPECT_NE(uFirst, 0u);
  EXPECT_EQ(a.GetTypeInfoId(), uFirst + 1);
  EXPECT_EQ(b.GetTypeInfoId(), uFirst + 2);

  // Ids are given once: a second registration, a redefinition, a shut-down
  // and a new registration keep them.
  QebClassManager::RegisterClass(&a);
  a.Define(&infoA, &a, nullptr, kCategoryAction, nullptr);
  QebClassManager::Shutdown();
  // Registered in the reverse of the earlier order: if ids were handed out anew, b would now come
  // before a.
  QebClassManager::RegisterClass(&b);
  QebClassManager::RegisterClass(&a);
  EXPECT_EQ(a.GetTypeInfoId(), uFirst + 1);
  EXPECT_EQ(b.GetTypeInfoId(), uFirst + 2);
  EXPECT_EQ(c.GetTypeInfoId(), uFirst);
}

TEST_F(QebClassTest, ARecordAskedForItsIdBeforeRegistrationKeepsIt) {
  const QebClassInfo infoEarly = {"XTestIdEarly", 0, 8, nullptr, kNoUnit, 0, 0, 0, nullptr, nullptr};
  const QebClassInfo infoLate = {"XTestIdLate", 0, 8, nullptr, kNoUnit, 0, 0, 0, nullptr, nullptr};
  QebClass early(&infoEarly, &early, nullptr, kCategoryObject, nullptr);
  QebClass late(&infoLate, &late, nullptr, kCategoryObject, nullptr);

  // Asked before registration: it takes the next id then and there, and the
  // answer does not change with further questions or with registration.
  const uint16_t uEarly = early.GetTypeInfoId();
  EXPECT_NE(uEarly, 0u);
  EXPECT_EQ(early.GetTypeInfoId(), uEarly);
  QebClassManager::RegisterClass(&late);
  QebClassManager::RegisterClass(&early);
  EXPECT_EQ(early.GetTypeInfoId(), uEarly);
  EXPECT_EQ(late.GetTypeInfoId(), uEarly + 1);

  // Ids of records and of other type descriptions come from one counter, so
  // they never collide (the type converter keys pairs by them).
  const QebClassInfo infoAfter = {"XTestIdAfter", 0, 8, nullptr, kNoUnit, 0, 0, 0, nullptr, nullptr};
  QebClass after(&infoAfter, &after, nullptr, kCategoryObject, nullptr);
  QebClassManager::RegisterClass(&after);
  // Only two ids have been given since the first question, so the next one is n + 2. A number
  // wasted on registering early would show here as n + 3.
  EXPECT_EQ(after.GetTypeInfoId(), uEarly + 2);
}
