/*
 * Checks which method an action runs for a container, given bindings between container classes and
 * functions. Static nodes carry the binding lists; the fixture links them and hands them to
 * ComponentRegistry once, before any action is applied. The bound functions return distinct
 * numbers, so the result of Apply tells which binding won. Later tests change the bindings of a
 * single action, add container classes after dispatch has begun, and compare the index of child
 * classes with a direct walk over the class list.
 */
#include "qeb/xctr/XAction.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "CtrTestClasses.h"
#include "qeb/xbase/ComponentRegistry.h"
#include "qeb/xbase/QebClassManager.h"
#include "qeb/xctr/XActionClass.h"
#include "qeb/xctr/XActionDispatchTable.h"

namespace {

// The results are small positive numbers, which are success codes as HRESULT and differ from S_OK,
// the result of the default method.
HRESULT MethodBase(XActionBase*, XContainer*) { return 1; }
HRESULT MethodDerived(XActionBase*, XContainer*) { return 2; }
HRESULT MethodLeaf(XActionBase*, XContainer*) { return 3; }
HRESULT MethodSub(XActionBase*, XContainer*) { return 4; }
HRESULT MethodOwn(XActionBase*, XContainer*) { return 5; }
// Visits the container's reference through the action, as scene actions do.
HRESULT MethodVisitRef(XActionBase* pAction, XContainer* pCtr) {
  // The cast holds because this function is bound to XTestLeaf only, which derives from XTestBase.
  XContainer* pRef = static_cast<XTestBase*>(pCtr)->m_pRef;
  // Adding 100 keeps the nested result readable: 100 alone means no reference, 102 means that
  // MethodDerived ran for the held container.
  return pRef != nullptr ? 100 + pAction->Dispatch(pRef) : 100;
}

const GUID CLSID_TestAction = {0x3C000001, 0, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 1}};
const GUID CLSID_TestAction2 = {0x3C000001, 0, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 2}};
const GUID CLSID_TestSubAction = {0x3C000001, 0, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 3}};

// Counts the calls around a method. A failure from Start makes Apply return that failure without
// running Finish.
class XTestAction : public XAction {
 public:
  static XActionClass c_class;
  QebClass* GetClass() override { return &c_class; }
  HRESULT Start(XContainer* pCtr) override {
    ++uStarts;
    // Compares the exact class, so a class derived from XTestEmpty would not be refused, and a
    // null container is let through.
    return pCtr != nullptr && pCtr->GetClass() == &XTestEmpty::c_class ? E_FAIL : S_OK;
  }
  HRESULT Finish(XContainer*) override {
    ++uFinishes;
    return S_OK;
  }
  uint32_t uStarts = 0;
  uint32_t uFinishes = 0;
};
class XTestAction2 : public XAction {
 public:
  static XActionClass c_class;
  QebClass* GetClass() override { return &c_class; }
};
// Inherits Start, Finish and the counters, but has its own class object. That object names
// XTestAction's as its base, which is how the bindings of XTestAction come down to it.
class XTestSubAction : public XTestAction {
 public:
  static XActionClass c_class;
  QebClass* GetClass() override { return &c_class; }
};

const QebClassInfo s_Info1 = {"XTestAction", 0, sizeof(XTestAction), &CLSID_TestAction, nullptr, 0, 0, 0, nullptr,
                              nullptr};
const QebClassInfo s_Info2 = {"XTestAction2", 0, sizeof(XTestAction2), &CLSID_TestAction2, nullptr, 0, 0, 0,
                              nullptr, nullptr};
const QebClassInfo s_Info3 = {"XTestSubAction", 0, sizeof(XTestSubAction), &CLSID_TestSubAction, nullptr, 0, 0, 0,
                              nullptr, nullptr};
XActionClass XTestAction::c_class(&s_Info1, &XAction::c_class, &XActionCreate<XTestAction>, kCategoryAction,
                                  &XActionClass::RegisterActionClass);
XActionClass XTestAction2::c_class(&s_Info2, &XAction::c_class, &XActionCreate<XTestAction2>, kCategoryAction,
                                   &XActionClass::RegisterActionClass);
XActionClass XTestSubAction::c_class(&s_Info3, &XTestAction::c_class, &XActionCreate<XTestSubAction>,
                                     kCategoryAction, &XActionClass::RegisterActionClass);

// The derived container class is bound before its base in one list and
// after it in the other; the leaf binding is kind 2.
const XActionMethodBinding s_List1[] = {{&CLSID_XTestDerived, &MethodDerived, 1, 0},
                                        {&CLSID_XTestBase, &MethodBase, 1, 0},
                                        {&CLSID_XTestBase, &MethodOwn, 1, 0},  // later: loses
                                        {&CLSID_XTestLeaf, &MethodLeaf, 2, 0},
                                        {nullptr, nullptr, 0, 0}};
// The entry with null pointers ends the list, as no length is passed along with it.
const XActionMethodBinding s_List2[] = {{&CLSID_XTestBase, &MethodBase, 1, 0},
                                        {&CLSID_XTestDerived, &MethodDerived, 1, 0},
                                        {nullptr, nullptr, 0, 0}};
// The single binding to XTestBase also has to prevail over the kind 1 binding to XTestDerived that
// comes from XTestAction.
const XActionMethodBinding s_List3[] = {{&CLSID_XTestBase, &MethodSub, 1, 0}, {nullptr, nullptr, 0, 0}};
const XActionMethodBinding s_ListVisit[] = {{&CLSID_XTestLeaf, &MethodVisitRef, 1, 0},
                                            {nullptr, nullptr, 0, 0}};

// The second and the last node name the same action class, so XTestAction2 collects its bindings
// from two lists. The array is not const because the fixture fills in the pNext links.
ComponentRegistryNode s_Nodes[] = {
    {nullptr, XActionClass::kMethodTable, nullptr, &CLSID_TestAction, "XTestAction_Methods", nullptr, s_List1, 0},
    {nullptr, XActionClass::kMethodTable, nullptr, &CLSID_TestAction2, "XTestAction2_Methods", nullptr, s_List2, 0},
    {nullptr, XActionClass::kMethodTable, nullptr, &CLSID_TestSubAction, "XTestSubAction_Methods", nullptr, s_List3,
     0},
    {nullptr, XActionClass::kMethodTable, nullptr, &CLSID_TestAction2, "XTestAction2_Methods", nullptr, s_ListVisit,
     0},
};

// Creates an action with one reference, which the caller has to release. The cast goes from
// IXUnknown through IXAction to the concrete type.
template <class T>
T* NewAction() {
  IXUnknown* p = T::c_class.CreateInstance();
  p->AddRef();
  return static_cast<T*>(static_cast<IXAction*>(p));
}

class XActionTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // GoogleTest calls this again when the tests are repeated in one process. The flag keeps the
    // static nodes from being registered a second time.
    static bool s_bRegistered = false;
    if (s_bRegistered) return;
    s_bRegistered = true;
    // Links the nodes before registration, since only the first is passed. With four nodes the
    // loop sets three links and leaves the last pNext null, which ends the chain.
    for (size_t i = 0; i + 1 < std::size(s_Nodes); ++i) s_Nodes[i].pNext = &s_Nodes[i + 1];
    ComponentRegistry::Register(&s_Nodes[0]);
    ComponentRegistry::Distribute();
  }
  void SetUp() override {
    base = NewTestContainer<XTestBase>();
    derived = NewTestContainer<XTestDerived>();
    leaf = NewTestContainer<XTestLeaf>();
    empty = NewTestContainer<XTestEmpty>();
  }
  void TearDown() override {
    // The pointers are cast to one common type because a braced list in a range-based for needs
    // elements of the same type.
    for (XContainer* p : {static_cast<XContainer*>(base), static_cast<XContainer*>(derived),
                          static_cast<XContainer*>(leaf), static_cast<XContainer*>(empty)})
      p->Release();
  }
  XTestBase* base = nullptr;
  XTestDerived* derived = nullptr;
  XTestLeaf* leaf = nullptr;
  XTestEmpty* empty = nullptr;
};

TEST_F(XActionTest, BindingsReachSubclassesAndTheNearestBindingWins) {
  XTestAction* a = NewAction<XTestAction>();
  XTestAction2* b = NewAction<XTestAction2>();
  // XTestBase is bound twice in the first list and the earlier entry wins, giving 1. The derived
  // class gets 2 from both actions although their lists name the two classes in opposite order.
  EXPECT_EQ(a->Apply(base), 1);
  EXPECT_EQ(a->Apply(derived), 2);
  EXPECT_EQ(a->Apply(leaf), 3);
  EXPECT_EQ(b->Apply(base), 1);
  EXPECT_EQ(b->Apply(derived), 2);
  EXPECT_EQ(b->Apply(empty), S_OK);  // no binding: the default method
  EXPECT_EQ(XAction::c_class.CreateInstance() != nullptr, true);
  a->Release();
  b->Release();
}

TEST_F(XActionTest, AContainerWithoutBindingGetsTheDefaultAndStartCanStopTheCall) {
  XTestAction* a = NewAction<XTestAction>();
  EXPECT_EQ(a->Apply(empty), E_FAIL);  // Start refused
  EXPECT_EQ(a->uFinishes, 0u);
  EXPECT_EQ(a->Apply(base), 1);
  // Start ran for both calls, the refused one included, while Finish ran only for the one that
  // went through.
  EXPECT_EQ(a->uStarts, 2u);
  EXPECT_EQ(a->uFinishes, 1u);
  IXUnknown* pPlain = XAction::c_class.CreateInstance();
  pPlain->AddRef();
  // A plain XAction has no binding for XTestDerived, so the call ends in the default method with
  // S_OK.
  EXPECT_EQ(static_cast<XAction*>(static_cast<IXAction*>(pPlain))->Apply(derived), S_OK);
  pPlain->Release();
  a->Release();
}

TEST_F(XActionTest, DerivedActionClassesInheritAndOverride) {
  XTestSubAction* s = NewAction<XTestSubAction>();
  EXPECT_EQ(s->Apply(base), 4);
  // XTestAction gives 2 for this container. Here the subclass's binding to XTestBase reaches down
  // and replaces the inherited kind 1 binding.
  EXPECT_EQ(s->Apply(derived), 4);  // the base's kind-1 bindings give way
  EXPECT_EQ(s->Apply(leaf), 3);     // a kind-2 binding stays
  EXPECT_EQ(XTestSubAction::c_class.GetBindingKind(leaf->GetContainerId()), 2u);
  s->Release();
}

TEST_F(XActionTest, MethodsVisitHeldContainersThroughTheAction) {
  XTestAction2* b = NewAction<XTestAction2>();
  EXPECT_EQ(b->Apply(leaf), 100);  // bound by the action's second list
  // The member is written directly and takes no reference by itself, so AddRef supplies the one
  // for the leaf, apart from the one the fixture releases.
  leaf->m_pRef = derived;
  derived->AddRef();
  EXPECT_EQ(b->Apply(leaf), 102);
  b->Release();
}

TEST_F(XActionTest, OwnBindingsChangeOneActionOnly) {
  XTestAction* a1 = NewAction<XTestAction>();
  XTestAction* a2 = NewAction<XTestAction>();
  XActionDispatchTable* t = a1->GetDispatchTable();
  // Until this call the action uses the method array of its class. The first binding of its own
  // gives it a separate array, so a2 still gets 1.
  ASSERT_EQ(t->AddMethodBinding(&XTestBase::c_class, &MethodOwn, 0), S_OK);
  EXPECT_EQ(a1->Apply(base), 5);
  EXPECT_EQ(a2->Apply(base), 1);
  EXPECT_NE(t->GetMethods(), XTestAction::c_class.GetClassTable()->GetMethods());
  EXPECT_EQ(t->RemoveMethodBinding(&XTestBase::c_class, &MethodOwn), S_OK);
  // The binding is already gone, so a second removal reports failure and changes nothing.
  EXPECT_EQ(t->RemoveMethodBinding(&XTestBase::c_class, &MethodOwn), E_FAIL);
  EXPECT_EQ(t->GetMethods(), XTestAction::c_class.GetClassTable()->GetMethods());  // shares again
  EXPECT_EQ(a1->Apply(base), 1);
  EXPECT_TRUE(a1->GetOption(0));
  // Options 33 and 1 are the same one, as if the number were taken modulo 32: 33 - 32 = 1. Setting
  // either shows in the other.
  a1->SetOption(33, true);
  EXPECT_TRUE(a1->GetOption(1));
  a1->SetOption(1, false);
  EXPECT_FALSE(a1->GetOption(33));
  a1->Release();
  a2->Release();
}

// A container class made after the tables were built.
class XLate : public XTestBase {
 public:
  // The class object comes in at run time, so the constructor does its own setup: it initialises
  // the fields, takes over the container id that dispatch goes by, and registers the instance with
  // the class. The id is stored in 16 bits.
  explicit XLate(XContainerClass* pClass) : m_pClass(pClass) {
    InitMultiFields(pClass);
    SetContainerId(static_cast<uint16_t>(pClass->GetContainerId()));
    pClass->TrackInstance(this);
  }
  QebClass* GetClass() override { return m_pClass; }
  XContainerClass* m_pClass;
};

// Runs when the class is initialised and registers its fields.
HRESULT InitLate(QebClass* pClass) { return XContainerClass::RegisterFields(pClass); }

TEST_F(XActionTest, AClassInitialisedLaterGetsItsMethodAtTheNextDispatch) {
  XTestAction* a = NewAction<XTestAction>();
  // Dispatches once before the new class exists, so the action's methods are already in use when
  // the class arrives.
  EXPECT_EQ(a->Apply(base), 1);
  static const GUID s_LateId = {0x3C000002, 0, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 9}};
  static const QebClassInfo s_LateInfo = {"XLate", 0, sizeof(XLate), &s_LateId, nullptr, 0, 0, 0, nullptr, nullptr};
  auto* pLateClass = new XContainerClass(&s_LateInfo, &XTestBase::c_class, nullptr, kCategoryContainer, &InitLate);
  // Has to come before the constructor of XLate, which reads the container id and the field setup
  // from the class.
  ASSERT_EQ(QebClassManager::InitialiseClass(pLateClass), S_OK);
  auto* pLate = new XLate(pLateClass);
  pLate->AddRef();
  EXPECT_EQ(a->Apply(pLate), 1);  // inherited from XTestBase
  // The instance goes first, since it keeps a plain pointer to the class object deleted on the
  // next line.
  pLate->Release();
  delete pLateClass;
  a->Release();
}

// The children a binding walk reaches from each class: the initialised
// classes whose base it is, in the class list's order, each once. A scope
// keeps the index it was made with (no class changes inside a walk); the
// next walk sees a class initialised since, and no longer one withdrawn.
TEST_F(XActionTest, EachClassesChildrenAreItsInitialisedDirectSubclassesAndAScopeKeepsItsIndex) {
  const auto id = [](XContainerClass& rClass) { return rClass.GetContainerId(); };
  // Works out the expected children without the index, straight from the list of initialised
  // classes.
  const auto walked = [](uint32_t uId) {
    std::vector<uint32_t> ids;
    const std::vector<XContainerClass*>& arr = XContainerClass::GetClassArray();
    // A class counts if its base is the one asked for and the class array holds that very class at
    // its dispatch index. The range check stands before the lookup, so an index beyond the array
    // is never read.
    for (QebClass* p = QebClassManager::GetFirstInitialisedClass(); p != nullptr; p = p->GetNextClass())
      if (p != arr[uId] && p->GetBaseClass() == arr[uId] && p->GetDispatchIndex() < arr.size() &&
          arr[p->GetDispatchIndex()] == p)
        ids.push_back(p->GetDispatchIndex());
    return ids;
  };
  const std::vector<XContainerClass*>& arr = XContainerClass::GetClassArray();
  for (uint32_t u = 0; u < arr.size(); ++u) {
    if (arr[u] == nullptr) continue;
    EXPECT_EQ(XActionChildContainerIds(u), walked(u)) << arr[u]->GetName();
  }
  EXPECT_EQ(XActionChildContainerIds(id(XTestDerived::c_class)), std::vector<uint32_t>{id(XTestLeaf::c_class)});
  EXPECT_TRUE(XActionChildContainerIds(id(XTestLeaf::c_class)).empty());
  // An id one past the last is answered with an empty list.
  EXPECT_TRUE(XActionChildContainerIds(static_cast<uint32_t>(arr.size())).empty());
  const std::vector<uint32_t> before = XActionChildContainerIds(id(XTestBase::c_class));
  ASSERT_EQ(std::count(before.begin(), before.end(), id(XTestDerived::c_class)), 1);

  static const GUID s_ChildId = {0x3C000002, 0, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 10}};
  static const QebClassInfo s_ChildInfo = {"XLateChild", 0, sizeof(XLate), &s_ChildId, nullptr, 0, 0, 0, nullptr,
                                           nullptr};
  auto* pChild = new XContainerClass(&s_ChildInfo, &XTestBase::c_class, nullptr, kCategoryContainer, &InitLate);
  {
    // The outer scope is made before the class is initialised. The inner one is made afterwards
    // but uses the outer index, so the new child does not appear until both have ended.
    const XActionChildIndexScope outer;
    ASSERT_EQ(QebClassManager::InitialiseClass(pChild), S_OK);
    const XActionChildIndexScope inner;
    EXPECT_EQ(inner.Children(id(XTestBase::c_class)), before) << "the outer scope's index serves the walk";
  }
  const std::vector<uint32_t> after = XActionChildContainerIds(id(XTestBase::c_class));
  EXPECT_EQ(after, walked(id(XTestBase::c_class)));
  EXPECT_EQ(std::count(after.begin(), after.end(), id(*pChild)), 1);
  EXPECT_EQ(after.size(), before.size() + 1);
  // The id is read while the class object still exists, because the check after the deletion needs
  // it.
  const uint32_t uChild = id(*pChild);
  delete pChild;
  // Deleting the class object withdraws it from the class list, so the next walk gives the same
  // children as before.
  const std::vector<uint32_t> gone = XActionChildContainerIds(id(XTestBase::c_class));
  EXPECT_EQ(std::count(gone.begin(), gone.end(), uChild), 0);
  EXPECT_EQ(gone, before);
}

}  // namespace
