// The node transform element: Bind keeps the transform groups from the
// root down to the named node, GetTransform composes them as they are now
// (an animated group moves the answer without a new search), a missing
// name fails and leaves the element as it was, and names hash over their
// bytes taken as unsigned.
#include <gtest/gtest.h>

#include "game/gui/GuiHash.h"
#include "game/gui/NodeTransformElement.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xctr/XFieldDescriptor.h"
#include "qeb/xctr/XMFImpl.h"
#include "qeb/xs/XMatrix.h"
#include "qeb/xs/XNode.h"
#include "qeb/xs/XSActionMethods.h"
#include "tests/qeb/xrm/XrmBundleTestSupport.h"

namespace nodetransform {

XTransform* AddGroup(XInteriorNode* pParent, const char* pszName, const XVector3f& vMove,
                     const XVector3f& vTurn = XVector3f{0.0f, 0.0f, 0.0f}) {
  XGroup* pGroup = XSNewContainer<XGroup>();
  pGroup->m_Name = pszName;
  XTransform* pMove = XSNewContainer<XTransform>();
  pMove->SetTranslate(vMove);
  pMove->SetRotate(vTurn);
  pGroup->m_pCore = pMove;
  XMFImpl::AppendInterface(pParent, QEB_FIELD_OFFSET(XInteriorNode, m_Children),
                           static_cast<IXSerializable*>(static_cast<XContainer*>(pGroup)));
  pGroup->Release();
  return pMove;
}

XGroup* FindGroup(XInteriorNode* pParent, uint32_t uIndex) {
  return static_cast<XGroup*>(XSListEntry(pParent->m_Children, uIndex));
}

class NodeTransformElementTest : public ::testing::Test {
 protected:
  void SetUp() override {
    xrmbundletest::StartClasses();
    // Root, then "Arm" 4 right turned a quarter about z, its "Hand" 3 along
    // it; a plain node "Tag" under the hand; "Head" 10 up.
    m_pRoot = XSNewContainer<XGroup>();
    m_pRoot->m_Name = "Body";
    m_pArm = AddGroup(m_pRoot.Get(), "Arm", {4.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.5707964f});
    XGroup* pArm = FindGroup(m_pRoot.Get(), 0);
    AddGroup(pArm, "Hand", {3.0f, 0.0f, 0.0f});
    XInteriorNode* pTag = XSNewContainer<XInteriorNode>();
    pTag->m_Name = "Tag";
    XMFImpl::AppendInterface(FindGroup(pArm, 0), QEB_FIELD_OFFSET(XInteriorNode, m_Children),
                             static_cast<IXSerializable*>(static_cast<XContainer*>(pTag)));
    pTag->Release();
    AddGroup(m_pRoot.Get(), "Head", {0.0f, 10.0f, 0.0f});
    m_pRoot->Release();  // the QebPtr holds the one reference left
  }
  XVector3f Origin(const NodeTransformElement& element) {
    XMatrix43f m;
    element.GetTransform(m);
    return m.TransformPoint(XVector3f{0.0f, 0.0f, 0.0f});
  }

  QebPtr<XGroup> m_pRoot;
  XTransform* m_pArm = nullptr;
};

TEST_F(NodeTransformElementTest, BindKeepsTheChainAndTheTransformFollowsTheGroups) {
  NodeTransformElement element;
  ASSERT_EQ(element.Bind(m_pRoot.Get(), "Hand"), 0);
  // Root, arm and hand: the groups on the way, the node's own included.
  EXPECT_EQ(element.GetChain().size(), 3u);
  XVector3f v = Origin(element);
  EXPECT_NEAR(v.x, 4.0f, 1e-4f);
  EXPECT_NEAR(v.y, 3.0f, 1e-4f);
  // A plain node below keeps the groups above it.
  NodeTransformElement tag;
  ASSERT_EQ(tag.Bind(m_pRoot.Get(), "Tag"), 0);
  EXPECT_EQ(tag.GetChain().size(), 3u);
  // The arm moves: the bound element answers the new place at once.
  m_pArm->SetTranslate(XVector3f{-1.0f, 2.0f, 0.0f});
  v = Origin(element);
  EXPECT_NEAR(v.x, -1.0f, 1e-4f);
  EXPECT_NEAR(v.y, 5.0f, 1e-4f);
  // An unbound element answers the identity.
  NodeTransformElement unbound;
  XMatrix43f m;
  unbound.GetTransform(m);
  EXPECT_FLOAT_EQ(m.m11, 1.0f);
  EXPECT_FLOAT_EQ(m.m41, 0.0f);
}

TEST_F(NodeTransformElementTest, AMissingNameFailsAndKeepsWhatWasBound) {
  NodeTransformElement element;
  EXPECT_EQ(element.Bind(m_pRoot.Get(), "Tail"), E_FAIL);
  EXPECT_TRUE(element.GetChain().empty());
  EXPECT_EQ(element.GetHash(), NodeTransformElement::kNoHash);
  ASSERT_EQ(element.Bind(m_pRoot.Get(), "Head"), 0);
  EXPECT_EQ(element.Bind(m_pRoot.Get(), "Tail"), E_FAIL);
  EXPECT_TRUE(element.IsLocator("Head"));
  EXPECT_EQ(element.GetChain().size(), 2u);
  EXPECT_EQ(element.Bind(nullptr, "Head"), E_FAIL);
  // No name: the first named node (the root itself here).
  NodeTransformElement first;
  ASSERT_EQ(first.Bind(m_pRoot.Get(), nullptr), 0);
  EXPECT_EQ(first.GetChain().size(), 1u);
  element.Reset();
  EXPECT_EQ(element.GetHash(), NodeTransformElement::kNoHash);
  EXPECT_TRUE(element.GetChain().empty());
  EXPECT_FALSE(element.IsLocator("Head"));
}

TEST_F(NodeTransformElementTest, NamesHashOverUnsignedBytesAndANullNameIsReported) {
  // "\xE9" is 233 as an unsigned byte: 5381 x 33 ^ 233.
  EXPECT_EQ(NodeTransformElement::HashName("\xE9"), 177484u);
  EXPECT_EQ(Gui::Hash("\xE9").Value(), 0xFFFD4A4Cu);
  EXPECT_EQ(NodeTransformElement::HashName(""), 5381u);
  NodeTransformElement element;
  ASSERT_EQ(element.Bind(m_pRoot.Get(), "Arm"), 0);
  EXPECT_EQ(element.GetHash(), NodeTransformElement::HashName("Arm"));
  EXPECT_TRUE(element.IsLocator("Arm"));
  EXPECT_FALSE(element.IsLocator("Hand"));
  QebAssertCapture asserts;
  EXPECT_FALSE(element.IsLocator(nullptr));
  EXPECT_TRUE(asserts.HasExpression("pLocatorName"));
}

}  // namespace nodetransform
