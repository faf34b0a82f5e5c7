// Custom instances: the root group over the descriptor's object or a copy
// of its own, the game's instance and release callbacks, layers, the pool
// and its default size.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "XrmBundleTestSupport.h"
#include "XrmTestKind.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/Qebmo.h"
#include "qeb/xbase/XLog.h"
#include "qeb/xctr/QebArray.h"
#include "qeb/xctr/XFieldDescriptor.h"
#include "qeb/xctr/XMFImpl.h"
#include "qeb/xrm/SceneLayer.h"
#include "qeb/xrm/XCustomDescriptor.h"
#include "qeb/xrm/XCustomInstance.h"
#include "qeb/xs/XNode.h"
#include "qeb/xs/XSActionMethods.h"

namespace {

// What the callbacks saw, in order of the calls. The lists are global because the callbacks are
// plain functions that get nothing but the instance; CustomKindScope clears them.
std::vector<XResourceInstance*> g_CustomInstanceSeen;
std::vector<XResourceInstance*> g_CustomReleaseSeen;
HRESULT g_hrCustomInstanceAnswer = 0;

HRESULT CustomInstanceTestOnInstance(IXUnknown* p) {
  // The pointer is cast down through the resource instance interface, so that it compares equal to
  // the one CreateInstance hands out.
  g_CustomInstanceSeen.push_back(static_cast<XResourceInstance*>(static_cast<IXResourceInstance*>(p)));
  return g_hrCustomInstanceAnswer;
}
HRESULT CustomInstanceTestOnRelease(IXUnknown* p) {
  g_CustomReleaseSeen.push_back(static_cast<XResourceInstance*>(static_cast<IXResourceInstance*>(p)));
  return 0;
}

// The caller keeps its own reference to the child and has to release it after adding.
void CustomInstanceTestAddChild(XInteriorNode* pParent, XContainer* pChild) {
  XMFImpl::AppendInterface(pParent, QEB_FIELD_OFFSET(XInteriorNode, m_Children),
                           static_cast<IXSerializable*>(pChild));
}

XGroup* CustomInstanceTestGroup(const char* pszName) {
  XGroup* p = XSNewContainer<XGroup>();
  p->m_Name = pszName;
  return p;
}

// Starts the classes before the manager is made, so that the real custom
// pool is the kind's and takes its size from the options; a manager left by
// an earlier test (the root object manager's) is let go, so that a new one
// reads them.
struct CustomInstanceClasses {
  CustomInstanceClasses() {
    xrmbundletest::StartClasses();
    // PeekInstance may answer null when no root object manager exists, in which case there is
    // nothing to let go.
    if (Qebmo* pQebmo = Qebmo::PeekInstance()) pQebmo->ReleaseObject(CLSID_XGraphicalResourceManager);
  }
};

// A started manager (no "GRM.MaxCustom" option) with the callbacks
// "OnInstance" and "OnRelease" registered.
class CustomKindScope : private CustomInstanceClasses {
 public:
  // Pool, string table and callbacks are set up before the manager is started. The table's order
  // fixes the numbers the tests pass to Add: 0 is "OnInstance", 1 is "OnRelease" and -1 is none.
  CustomKindScope() {
    XCustomDescriptor::RegisterPool();
    XBundleStringTableData tables;
    tables.callbackFunctions = {"OnInstance", "OnRelease"};
    scope.pGrm->SetBundleStrings(tables);
    scope.pGrm->RegisterCallback("OnInstance", &CustomInstanceTestOnInstance);
    scope.pGrm->RegisterCallback("OnRelease", &CustomInstanceTestOnRelease);
    scope.Start();
    g_CustomInstanceSeen.clear();
    g_CustomReleaseSeen.clear();
    g_hrCustomInstanceAnswer = 0;
  }
  // A loaded, registered descriptor showing a group "Body" with a child
  // "Arm" (the descriptor keeps the only reference).
  XCustomDescriptor* Add(const char* pszName, uint16_t uFlags, int32_t iInstance, int32_t iRelease) {
    QebPtr<XCustomDescriptor> p;
    p.Attach(xrmbundletest::NewCustom(pszName, -1, iInstance, iRelease, -1));
    p->m_uFlags = uFlags;
    p->Load();
    XGroup* pBody = CustomInstanceTestGroup("Body");
    XGroup* pArm = CustomInstanceTestGroup("Arm");
    CustomInstanceTestAddChild(pBody, pArm);
    pArm->Release();
    p->SetCustomObject(pBody);
    // The descriptor has taken its own reference to the body, as the body has to the arm, so the
    // local references can go.
    pBody->Release();
    scope.pGrm->RegisterDescriptor(p);
    // The returned pointer is borrowed: the local reference ends here and the manager's
    // registration keeps the descriptor alive.
    return p.Get();
  }
  // Returns the instance whatever the result was, because a failing instance callback still leaves
  // an instance that the caller must release. Pass phr to see the result.
  XCustomInstance* Create(const char* pszName, const char* pszLayers, HRESULT* phr = nullptr) {
    XResourceInstance* p = nullptr;
    const HRESULT hr = scope.pGrm->CreateInstance(pszName, p, pszLayers, false);
    if (phr) *phr = hr;
    return static_cast<XCustomInstance*>(p);
  }
  // The number of root groups linked into a layer, which shows whether an instance is on display
  // there.
  uint32_t LayerChildren(int i) const {
    return scope.pScript->GetLayer(static_cast<uint32_t>(i))->GetGroup()->m_Children->GetElementCount();
  }

  // C++ builds the base class first, then this member, then runs the constructor's body. So an
  // earlier manager is already gone when this member makes its own.
  xrmtest::GrmTestScope scope;
};

// The twentieth creation still succeeds; the next one answers E_FAIL, leaves the pointer null and
// reports once.
TEST(XCustomInstanceTest, WithoutTheOptionThePoolHoldsTwentyAndThenRefuses) {
  CustomKindScope k;
  EXPECT_EQ(XCustomDescriptor::GetInstanceListSize(), 20u);
  k.Add("Fx.Pool", 0, -1, -1);
  std::vector<XCustomInstance*> made;
  for (int i = 0; i < 20; ++i) {
    made.push_back(k.Create("Fx.Pool", "L0"));
    ASSERT_NE(made.back(), nullptr);
  }
  EXPECT_EQ(XCustomDescriptor::GetNumAllocatedInstances(), 20u);
  {
    QebAssertCapture asserts;
    XResourceInstance* pNone = nullptr;
    EXPECT_EQ(k.scope.pGrm->CreateInstance("Fx.Pool", pNone, "L0", false), E_FAIL);
    EXPECT_EQ(pNone, nullptr);
    EXPECT_EQ(asserts.Count(), 1u);
  }
  // The descriptor walks its own instances, in pool order.
  XBaseResourceDescriptor* pDescriptor = made[0]->GetDescriptor();
  uint32_t uWalked = 0;
  // GetNextInstance moves the position on and sets it to -1 after the last instance, so the loop
  // counts one step per instance.
  for (int32_t iPos = pDescriptor->GetFirstInstancePosition(); iPos != -1; ++uWalked)
    ASSERT_NE(pDescriptor->GetNextInstance(iPos), nullptr);
  EXPECT_EQ(uWalked, 20u);
  for (XCustomInstance* p : made) p->Release();
  // Freed instances wait in the manager until this flush, so the count is read after it.
  k.scope.pGrm->FlushPendingFrees();
  EXPECT_EQ(XCustomDescriptor::GetNumAllocatedInstances(), 0u);
}

// Without the flag, each instance shows the descriptor's own object, so a change to it would be
// seen by all of them. With kFlagCopyPerInstance each gets a graph of its own.
TEST(XCustomInstanceTest, TheCopyFlagDecidesWhetherInstancesShareTheObject) {
  CustomKindScope k;
  XCustomDescriptor* pShared = k.Add("Fx.Shared", 0, -1, -1);
  XCustomDescriptor* pCopied = k.Add("Fx.Copied", XCustomDescriptor::kFlagCopyPerInstance, -1, -1);

  XCustomInstance* a = k.Create("Fx.Shared", "L0");
  XCustomInstance* b = k.Create("Fx.Shared", "L0");
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->GetCustomNode(), pShared->GetCustomObject());
  EXPECT_EQ(b->GetCustomNode(), pShared->GetCustomObject());
  EXPECT_FALSE(a->OwnsCopy());

  XCustomInstance* c = k.Create("Fx.Copied", "L0");
  XCustomInstance* d = k.Create("Fx.Copied", "L0");
  ASSERT_TRUE(c && d);
  EXPECT_TRUE(c->OwnsCopy());
  XNode* pC = c->GetCustomNode();
  XNode* pD = d->GetCustomNode();
  ASSERT_TRUE(pC && pD);
  EXPECT_NE(pC, pCopied->GetCustomObject());
  EXPECT_NE(pC, pD);
  // The whole graph is copied: renaming one instance's arm leaves the other
  // instance and the descriptor's object alone.
  XContainer* pArmC = XSListEntry(static_cast<XGroup*>(pC)->m_Children, 0);
  ASSERT_NE(pArmC, nullptr);
  // Entry 0 is the arm, the body's only child. A copy that shared its children would show "Claw"
  // in the other instance too.
  static_cast<XGroup*>(pArmC)->m_Name = "Claw";
  EXPECT_STREQ(static_cast<XGroup*>(XSListEntry(static_cast<XGroup*>(pD)->m_Children, 0))->m_Name.c_str(), "Arm");
  EXPECT_STREQ(
      static_cast<XGroup*>(XSListEntry(static_cast<XGroup*>(pCopied->GetCustomObject())->m_Children, 0))->m_Name.c_str(),
      "Arm");

  for (XCustomInstance* p : {a, b, c, d}) p->Release();
  k.scope.pGrm->FlushPendingFrees();
  EXPECT_EQ(XCustomDescriptor::GetNumAllocatedInstances(), 0u);
}

// The callback's answer is passed on unchanged as the result of the creation, be it 0, 5 or
// E_FAIL. Even with E_FAIL the instance exists, stands in its layers and has to be released.
TEST(XCustomInstanceTest, TheCallbacksSeeEachInstanceAndTheInstanceCallbackAnswersTheCreation) {
  CustomKindScope k;
  k.Add("Fx.Watched", 0, 0, 1);
  k.Add("Fx.Plain", 0, -1, -1);
  const uint32_t uBefore = XCustomInstance::GetInitialisedCount();

  const struct {
    HRESULT hrCallback;
  } cases[] = {{0}, {5}, {E_FAIL}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hrCallback);
    g_hrCustomInstanceAnswer = c.hrCallback;
    g_CustomInstanceSeen.clear();
    g_CustomReleaseSeen.clear();
    // Starts at 1, a value none of the cases expects, so a result that was never written cannot
    // pass for success.
    HRESULT hr = 1;
    XCustomInstance* p = k.Create("Fx.Watched", "L1,L2", &hr);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(hr, c.hrCallback);
    EXPECT_EQ(g_CustomInstanceSeen, std::vector<XResourceInstance*>{p});
    EXPECT_STREQ(p->GetRootNode()->m_Name.c_str(), "Instance-C-Fx.Watched");
    // One root group is linked into both layers named in "L1,L2".
    EXPECT_EQ(k.LayerChildren(1), 1u);
    EXPECT_EQ(k.LayerChildren(2), 1u);
    EXPECT_EQ(XCustomInstance::GetInitialisedCount(), uBefore + 1);
    EXPECT_EQ(p->Update(0.1f), 0);
    EXPECT_EQ(p->GetResourceType(), kRDT_Custom);
    EXPECT_STREQ(p->GetTypeName(), "XCustomInstance");

    p->Release();
    // The release callback runs and the layers are emptied during Release itself, before the
    // flush.
    EXPECT_EQ(g_CustomReleaseSeen, std::vector<XResourceInstance*>{p});
    EXPECT_EQ(k.LayerChildren(1), 0u);
    EXPECT_EQ(k.LayerChildren(2), 0u);
    k.scope.pGrm->FlushPendingFrees();
    EXPECT_EQ(XCustomInstance::GetInitialisedCount(), uBefore);
  }

  // Without an instance callback the initialisation's result is the answer.
  g_CustomInstanceSeen.clear();
  g_CustomReleaseSeen.clear();
  HRESULT hr = 1;
  XCustomInstance* p = k.Create("Fx.Plain", "L0", &hr);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(hr, 0);
  EXPECT_TRUE(g_CustomInstanceSeen.empty());
  p->Release();
  k.scope.pGrm->FlushPendingFrees();
  EXPECT_TRUE(g_CustomReleaseSeen.empty());
  EXPECT_EQ(XCustomDescriptor::GetNumAllocatedInstances(), 0u);
}

// The node is swapped for another, for the same one again, and at last for null, which leaves the
// root group without children.
TEST(XCustomInstanceTest, SetCustomNodeReplacesTheChildrenAndTheDumpListsInstancesInUse) {
  CustomKindScope k;
  XCustomDescriptor* pDescriptor = k.Add("Fx.Node", 0, -1, -1);
  XCustomInstance* p = k.Create("Fx.Node", "L0");
  ASSERT_NE(p, nullptr);
  XGroup* pOther = CustomInstanceTestGroup("Other");
  EXPECT_EQ(p->SetCustomNode(pOther), 0);
  EXPECT_EQ(p->GetCustomNode(), pOther);
  EXPECT_EQ(p->SetCustomNode(pOther), 0);  // already the child: kept, once
  EXPECT_EQ(p->GetRootNode()->m_Children->GetElementCount(), 1u);
  XNode* pBody = pDescriptor->GetCustomObject();
  pBody->AddRef();
  // Release answers the number of references left: AddRef makes it 2 and Release gives 1.
  EXPECT_EQ(pBody->Release(), 1u);  // the instance let it go: the descriptor's reference only

  // A second child is reported and the first is answered.
  XGroup* pExtra = CustomInstanceTestGroup("Extra");
  CustomInstanceTestAddChild(p->GetRootNode(), pExtra);
  pExtra->Release();
  {
    QebAssertCapture asserts;
    // The root group is meant to have one child at most, so an extra one raises an assertion while
    // the first child is still returned.
    EXPECT_EQ(p->GetCustomNode(), pOther);
    EXPECT_EQ(asserts.Count(), 1u);
  }
  pOther->Release();

  // Static, because the sink is a plain function pointer: a lambda with captures would not convert
  // to one, while a static can be used without capturing it.
  static std::string s_strDump;
  s_strDump.clear();
  const QebDebugPrintfSink pfnPrevious =
      QebSetDebugPrintfSink([](uint32_t, const char* psz) { s_strDump += psz; });
  // The answer is the size of the pool, 20, and not the number of lines: only the one instance in
  // use is printed.
  EXPECT_EQ(XCustomDescriptor::DumpInstances(), 20u);
  // The previous sink is put back at once, so later output does not end up in s_strDump.
  QebSetDebugPrintfSink(pfnPrevious);
  EXPECT_EQ(s_strDump, "XCustomDescriptor --> ID[" + std::to_string(p->GetPoolIndex()) +
                           "][XCustomInstance][Fx.Node]\n");

  EXPECT_EQ(p->SetCustomNode(nullptr), 0);
  EXPECT_EQ(p->GetCustomNode(), nullptr);
  p->Release();
  k.scope.pGrm->FlushPendingFrees();
  EXPECT_EQ(XCustomDescriptor::GetNumAllocatedInstances(), 0u);
}

}  // namespace
