// The prune action: shapes without geometry and the interior nodes they
// leave empty go, unless flagged to stay; other nodes are kept.
#include "qeb/xsaux/XPruneAction.h"

#include <gtest/gtest.h>

#include "XSAuxTestSupport.h"
#include "qeb/xs/XGeometry.h"
#include "qeb/xs/XLight.h"
#include "qeb/xs/XMatrix.h"

namespace {

// Builds small scene graphs by hand, runs the prune action once over each and checks which
// children are left and in what order. GroupWith gives up the caller's reference to each child, so
// the group becomes the holder and releasing the root lets go of the whole tree. A test that reads
// a child after the prune therefore has to take a reference of its own first.
XGroup* GroupWith(std::initializer_list<XContainer*> children) {
  auto* pGroup = auxtest::New<XGroup>();
  for (XContainer* p : children) {
    auxtest::AddChild(pGroup, p);
    p->Release();
  }
  return pGroup;
}

XShape* ShapeWith(bool bGeometry) {
  auto* pShape = auxtest::New<XShape>();
  if (bGeometry) pShape->m_pGeometry = auxtest::New<XIndexedTriangleSet>();
  return pShape;
}

void Prune(XContainer* pRoot) {
  auto* pAction = auxtest::NewAction<XPruneAction>();
  EXPECT_EQ(pAction->Apply(pRoot), S_OK);
  pAction->Release();
}

TEST(XPruneActionTest, AnEmptiedGroupGoesUnlessItIsFlagged) {
  struct Case {
    const char* pszName;
    bool bFlagGroup;
    bool bCoreFlagged;
    uint32_t uLeft;  // children of the root after the prune
  };
  // The root holds the inner group and one shape with geometry, which stays in each case. So uLeft
  // is 1 when the group goes and 2 when it stays.
  const Case kCases[] = {
      {"a plain group goes with its shape", false, false, 1},
      {"a flagged group stays", true, false, 2},
      {"a group whose core is flagged stays", false, true, 2},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.pszName);
    XGroup* pInner = GroupWith({ShapeWith(false)});
    if (c.bFlagGroup) pInner->SetObjectFlags(pInner->GetObjectFlags() | 0x08);
    if (c.bCoreFlagged) {
      auto* pCore = auxtest::New<XMatrix>();
      pCore->SetObjectFlags(pCore->GetObjectFlags() | 0x08);
      pInner->m_pCore = pCore;
    }
    XGroup* pRoot = GroupWith({pInner, ShapeWith(true)});
    // GroupWith left the root as the group's holder. Without this reference the first case would
    // read the children of a group the prune had already let go.
    pInner->AddRef();
    Prune(pRoot);
    EXPECT_EQ(XSListCount(pRoot->m_Children), c.uLeft);
    EXPECT_EQ(XSListCount(pInner->m_Children), 0u) << "the shape without geometry goes in every case";
    pInner->Release();
    pRoot->Release();
  }
}

TEST(XPruneActionTest, LightsAndShapesWithGeometryStayInTheirOrder) {
  auto* pLight = auxtest::New<XLight>();
  auto* pSecondLight = auxtest::New<XLight>();
  XShape* pKept = ShapeWith(true);
  // A shape to be removed stands before each kept node, so the survivors move up: pLight from 1 to
  // 0, pKept from 3 to 1, pSecondLight from 5 to 2.
  XGroup* pRoot = GroupWith({ShapeWith(false), pLight, ShapeWith(false), pKept, ShapeWith(false), pSecondLight});
  Prune(pRoot);
  ASSERT_EQ(XSListCount(pRoot->m_Children), 3u);
  EXPECT_EQ(XSListEntry(pRoot->m_Children, 0), pLight);
  EXPECT_EQ(XSListEntry(pRoot->m_Children, 1), pKept);
  EXPECT_EQ(XSListEntry(pRoot->m_Children, 2), pSecondLight);
  pRoot->Release();
}

}  // namespace
