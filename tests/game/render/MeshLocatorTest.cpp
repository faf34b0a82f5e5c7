// Where a mesh's locators lie, from the loaded descriptor's rest pose: the
// transforms from the root down to the node compose, a node that is not
// there answers false, and a placement (mirrored, turned, flattened) moves
// the locator as the engine moves the instance's graph.
#include <gtest/gtest.h>

#include <cmath>

#include "game/render/MeshLocator.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xctr/XFieldDescriptor.h"
#include "qeb/xctr/XMFImpl.h"
#include "qeb/xrm/XMeshDescriptor.h"
#include "qeb/xrm/XResourceInstance.h"
#include "qeb/xs/XGraphSet.h"
#include "qeb/xs/XMatrix.h"
#include "qeb/xs/XNode.h"
#include "tests/qeb/xrm/XrmBundleTestSupport.h"
#include "tests/qeb/xrm/XrmTestKind.h"

namespace {

XGroup* MeshLocatorTestGroup(XInteriorNode* pParent, const char* pszName, const XVector3f& vMove,
                             const XVector3f& vTurn = XVector3f{0.0f, 0.0f, 0.0f},
                             const XVector3f& vScale = XVector3f{1.0f, 1.0f, 1.0f}) {
  XGroup* pGroup = XSNewContainer<XGroup>();
  pGroup->m_Name = pszName;
  XTransform* pMove = XSNewContainer<XTransform>();
  pMove->SetTranslate(vMove);
  pMove->SetRotate(vTurn);
  pMove->SetScale(vScale);
  pGroup->m_pCore = pMove;
  XMFImpl::AppendInterface(pParent, QEB_FIELD_OFFSET(XInteriorNode, m_Children),
                           static_cast<IXSerializable*>(static_cast<XContainer*>(pGroup)));
  pGroup->Release();
  return pGroup;
}

// "Body": an arm 4 right and 2 up, turned a quarter about z and scaled by 2,
// its hand 3 along the arm; a head 10 up; a grip on the hand.
QebPtr<XMeshDescriptor> MeshLocatorTestMesh() {
  xrmbundletest::StartClasses();
  QebPtr<XGraphSet> pSet = new XGraphSet();
  XGroup* pRoot = XSNewContainer<XGroup>();
  pRoot->m_Name = "Body";
  XGroup* pArm = MeshLocatorTestGroup(pRoot, "Arm", {4.0f, 2.0f, 0.0f}, {0.0f, 0.0f, 1.5707964f}, {2.0f, 2.0f, 2.0f});
  XGroup* pHand = MeshLocatorTestGroup(pArm, "Hand", {3.0f, 0.0f, 0.0f});
  MeshLocatorTestGroup(pHand, "Grip", {0.0f, 0.0f, 1.0f});
  MeshLocatorTestGroup(pRoot, "Head", {0.0f, 10.0f, 0.0f});
  pSet->AddGraph(&GUID_MeshRootNode, static_cast<IXSerializable*>(static_cast<XContainer*>(pRoot)), "Body");
  pRoot->Release();
  QebPtr<XMeshDescriptor> pMesh = new XMeshDescriptor();
  pMesh->SetResourceId("Body");
  pMesh->SetGraphSet(pSet);
  pMesh->CopyFrom(pMesh);
  return pMesh;
}

void ExpectNear(const XVector3f& a, const XVector3f& b, const char* pszWhat) {
  EXPECT_NEAR(a.x, b.x, 1e-4f) << pszWhat;
  EXPECT_NEAR(a.y, b.y, 1e-4f) << pszWhat;
  EXPECT_NEAR(a.z, b.z, 1e-4f) << pszWhat;
}

TEST(MeshLocatorTest, ANodesRestTransformComposesEveryTransformFromTheRootDown) {
  QebPtr<XMeshDescriptor> pMesh = MeshLocatorTestMesh();
  const struct {
    const char* pszNode;
    XVector3f vAt;  // where the node's origin lies in the mesh
  } cases[] = {
      {"Arm", {4.0f, 2.0f, 0.0f}},
      // 3 along the arm, which is turned to +y and doubled: 6 up.
      {"Hand", {4.0f, 8.0f, 0.0f}},
      {"Grip", {4.0f, 8.0f, 2.0f}},
      {"Head", {0.0f, 10.0f, 0.0f}},
      {"Body", {0.0f, 0.0f, 0.0f}},
  };
  for (const auto& c : cases) {
    XMatrix43f m;
    ASSERT_TRUE(MeshLocator::FindRestTransform(pMesh.Get(), c.pszNode, m)) << c.pszNode;
    ExpectNear(m.GetTranslation(), c.vAt, c.pszNode);
  }
  XMatrix43f mUntouched;
  mUntouched.m41 = 7.0f;
  for (const char* pszMissing : {"Foot", "", "hand"}) {
    EXPECT_FALSE(MeshLocator::FindRestTransform(pMesh.Get(), pszMissing, mUntouched)) << pszMissing;
    EXPECT_EQ(mUntouched.m41, 7.0f);
  }
  EXPECT_FALSE(MeshLocator::FindRestTransform(static_cast<const XMeshDescriptor*>(nullptr), "Hand", mUntouched));
  EXPECT_FALSE(MeshLocator::FindRestTransform(pMesh.Get(), nullptr, mUntouched));
  // Without a manager nothing is loaded by name.
  EXPECT_FALSE(MeshLocator::FindRestTransform("Body", "Hand", mUntouched));
}

TEST(MeshLocatorTest, APlacedMeshPutsItsLocatorWhereTheEnginePlacesTheInstance) {
  QebPtr<XMeshDescriptor> pMesh = MeshLocatorTestMesh();
  XMatrix43f mHand;
  ASSERT_TRUE(MeshLocator::FindRestTransform(pMesh.Get(), "Hand", mHand));
  const struct {
    const char* pszWhat;
    MeshLocator::Placement place;
    XVector3f vHand;
  } cases[] = {
      {"still", {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f}}, {4.0f, 8.0f, 0.0f}},
      {"moved", {{100.0f, -50.0f, 3.0f}, {0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f}}, {104.0f, -42.0f, 3.0f}},
      // A creature facing left is mirrored in x; its depth is flattened.
      {"mirrored", {{100.0f, -50.0f, 3.0f}, {0.0f, 0.0f, 0.0f}, {-1.0f, 1.0f, 0.01f}}, {96.0f, -42.0f, 3.0f}},
      // A half turn about z (a body upside down in flight).
      {"turned", {{10.0f, 10.0f, 0.0f}, {0.0f, 0.0f, 3.1415927f}, {1.0f, 1.0f, 1.0f}}, {6.0f, 2.0f, 0.0f}},
  };
  for (const auto& c : cases) {
    ExpectNear(MeshLocator::WorldPosition(c.place, mHand), c.vHand, c.pszWhat);
    // The engine's own matrix for an instance so placed agrees.
    XMatrix43f mEngine;
    mEngine.SetProduct(mHand, XResourceInstance::BuildLocalMatrix(c.place.vRotation, c.place.vScale,
                                                                   c.place.vPosition));
    ExpectNear(mEngine.GetTranslation(), c.vHand, c.pszWhat);
  }
  // A point given relative to the node turns with the node: 1 along the
  // hand is 2 further up (the arm's quarter turn and doubling).
  ExpectNear(MeshLocator::WorldPosition(MeshLocator::Placement{}, mHand, {1.0f, 0.0f, 0.0f}), {4.0f, 10.0f, 0.0f},
             "along the hand");
}

TEST(MeshLocatorTest, ALoadedMeshIsFoundByNameAndAnotherKindIsNot) {
  QebAssertCapture asserts;
  xrmtest::GrmTestScope scope;
  XGraphicalResourceManager::RegisterKindPool(kRDT_Mesh, &XMeshDescriptor::GetPool());
  scope.Start();
  QebPtr<XMeshDescriptor> pMesh = MeshLocatorTestMesh();
  scope.pGrm->RegisterDescriptor(pMesh);
  scope.AddDescriptor("NotAMesh");
  EXPECT_EQ(MeshLocator::FindMesh("Body"), pMesh.Get());
  EXPECT_EQ(MeshLocator::FindMesh("NotAMesh"), nullptr);
  EXPECT_EQ(MeshLocator::FindMesh(""), nullptr);
  EXPECT_EQ(MeshLocator::FindMesh(nullptr), nullptr);
  XMatrix43f m;
  ASSERT_TRUE(MeshLocator::FindRestTransform("Body", "Grip", m));
  ExpectNear(m.GetTranslation(), {4.0f, 8.0f, 2.0f}, "Grip by name");
  EXPECT_FALSE(MeshLocator::FindRestTransform("NotAMesh", "Grip", m));
}

}  // namespace
