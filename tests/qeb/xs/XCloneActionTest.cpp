/*
 * Clones one small graph with XCloneAction and XConservativeCloneAction and tells copied nodes
 * from shared ones by comparing pointers. Clone modes and share classes steer the first action, a
 * callback the second; these settings persist between Apply calls, so each step has to undo what
 * the one before it set.
 */
#include "qeb/xs/XCloneAction.h"

#include <gtest/gtest.h>

#include <vector>

#include "qeb/xctr/QebArray.h"
#include "qeb/xctr/XFieldDescriptor.h"
#include "qeb/xctr/XMFImpl.h"
#include "qeb/xs/XGeometry.h"
#include "qeb/xs/XNode.h"
#include "qeb/xs/XSActionMethods.h"
#include "tests/qeb/xs/XSTestSupport.h"

namespace {

class XCloneActionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    xstest::StartSceneLibrary();
    // root > { arm > { hand, hand }, leg }, hand's geometry a triangle set
    root = Make<XGroup>();
    arm = Make<XGroup>();
    hand = Make<XShape>();
    leg = Make<XShape>();
    // The creation reference passes to the shape, so the set is not listed in owned.
    hand->m_pGeometry = xstest::New<XTriangleSet>();
    Add(root, arm);
    Add(root, leg);
    Add(arm, hand);
    // The same shape is added twice on purpose, to show whether a clone keeps the sharing.
    Add(arm, hand);
  }
  void TearDown() override {
    for (XContainer* p : owned) p->Release();
  }
  template <class T>
  T* Make() {
    T* p = xstest::New<T>();
    owned.push_back(p);
    return p;
  }
  template <class T>
  static T* NewAction() {
    IXUnknown* p = T::c_class.CreateInstance();
    p->AddRef();
    return static_cast<T*>(static_cast<IXAction*>(p));
  }
  static void Add(XInteriorNode* pParent, XContainer* pChild) {
    XMFImpl::AppendInterface(pParent, QEB_FIELD_OFFSET(XInteriorNode, m_Children), static_cast<IXSerializable*>(pChild));
  }
  // The cast is unchecked: p must be an interior node, so never pass a shape.
  static XContainer* Child(XContainer* p, uint32_t i) { return XSListEntry(static_cast<XInteriorNode*>(p)->m_Children, i); }
  XGroup* root = nullptr;
  XGroup* arm = nullptr;
  XShape* hand = nullptr;
  XShape* leg = nullptr;
  std::vector<XContainer*> owned;
};

TEST_F(XCloneActionTest, ModesChooseTheDepthAndAnObjectIsCopiedOnce) {
  XCloneAction* pClone = NewAction<XCloneAction>();
  // Every object: the twice-referenced hand has one copy.
  ASSERT_EQ(pClone->Apply(root), S_OK);
  // Fetched again after every Apply, since each run has its own result.
  XContainer* pRoot = pClone->GetResult();
  ASSERT_NE(pRoot, root);
  XContainer* pArm = Child(pRoot, 0);
  EXPECT_NE(pArm, arm);
  EXPECT_NE(Child(pArm, 0), hand);
  EXPECT_EQ(Child(pArm, 0), Child(pArm, 1));
  EXPECT_NE(static_cast<XShape*>(Child(pArm, 0))->m_pGeometry, hand->m_pGeometry);
  EXPECT_EQ(Child(arm, 0), hand);  // the source is untouched

  // Mode 1 copies groups and shares shapes.
  pClone->SetCloneMode(1);
  ASSERT_EQ(pClone->Apply(root), S_OK);
  pRoot = pClone->GetResult();
  EXPECT_NE(Child(pRoot, 0), arm);
  EXPECT_EQ(Child(Child(pRoot, 0), 0), hand);
  EXPECT_EQ(Child(pRoot, 1), leg);

  // Mode 0 copies the root only, whatever the share classes say.
  pClone->SetCloneMode(0);
  // The root is itself an XGroup, yet mode 0 still copies it.
  pClone->AddShareClass(&XGroup::c_class);
  ASSERT_EQ(pClone->Apply(root), S_OK);
  EXPECT_NE(pClone->GetResult(), root);
  EXPECT_EQ(Child(pClone->GetResult(), 0), arm);

  // A share class keeps its objects (and subclasses) shared in mode 2.
  pClone->ClearShareClasses();
  pClone->SetCloneMode(2);
  pClone->AddShareClass(&XShape::c_class);
  ASSERT_EQ(pClone->Apply(root), S_OK);
  EXPECT_EQ(Child(Child(pClone->GetResult(), 0), 0), hand);
  pClone->Release();
}

TEST_F(XCloneActionTest, AConservativeCloneCopiesOnlyThePathToWhatTheCallbackPicks) {
  XConservativeCloneAction* pClone = NewAction<XConservativeCloneAction>();
  EXPECT_EQ(pClone->Apply(root), E_FAIL);  // no callback

  // The callback answers for each object: 0 does not pick it, 1 copies it. A lambda passed as a
  // plain function cannot capture, so the wanted object travels through pData. Picking the leg
  // also copies the root, because the copy needs a parent that points to it.
  pClone->SetCloneCallback([](XContainer* p, void* pData) -> uint32_t { return p == pData ? 1u : 0u; }, leg);
  ASSERT_EQ(pClone->Apply(root), S_OK);
  XContainer* pRoot = pClone->GetResult();
  ASSERT_NE(pRoot, root);
  EXPECT_EQ(Child(pRoot, 0), arm);  // off the path: shared
  EXPECT_NE(Child(pRoot, 1), leg);
  EXPECT_EQ(Child(root, 1), leg);

  pClone->SetCloneCallback([](XContainer*, void*) -> uint32_t { return 0; }, nullptr);
  ASSERT_EQ(pClone->Apply(root), S_OK);
  // With nothing picked no copy is made and the result is the source root itself.
  EXPECT_EQ(pClone->GetResult(), root);

  // 3 copies the whole subtree below the object.
  pClone->SetCloneCallback([](XContainer* p, void* pData) -> uint32_t { return p == pData ? 3u : 0u; }, arm);
  ASSERT_EQ(pClone->Apply(root), S_OK);
  XContainer* pArm = Child(pClone->GetResult(), 0);
  EXPECT_NE(pArm, arm);
  // The callback gave 0 for the hand, but the 3 given for the arm covers it. Its two entries still
  // lead to one copy, and the leg, outside that subtree, stays shared.
  EXPECT_NE(Child(pArm, 0), hand);
  EXPECT_EQ(Child(pArm, 0), Child(pArm, 1));
  EXPECT_EQ(Child(pClone->GetResult(), 1), leg);
  pClone->Release();
}

}  // namespace
