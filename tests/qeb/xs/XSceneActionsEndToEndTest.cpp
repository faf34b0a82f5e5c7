// A mesh-like graph written to an object file and read back, then bounded,
// searched by path, conservatively cloned and gathered into a scene: every
// sphere and world transform is worked out by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xctr/XMFImpl.h"
#include "qeb/xs/XBoundAction.h"
#include "qeb/xs/XCloneAction.h"
#include "qeb/xs/XGatherSceneAction.h"
#include "qeb/xs/XGeometry.h"
#include "qeb/xs/XLight.h"
#include "qeb/xs/XMatrix.h"
#include "qeb/xs/XNode.h"
#include "qeb/xs/XScene.h"
#include "qeb/xs/XSearchAction.h"
#include "qeb/xs/XVertexDataSet.h"
#include "tests/qeb/xs/XSTestSupport.h"

namespace {

template <class T>
T* XSEndToEndAction() {
  xstest::StartSceneLibrary();
  IXUnknown* p = T::c_class.CreateInstance();
  p->AddRef();
  return static_cast<T*>(static_cast<IXAction*>(p));
}

void XSEndToEndAdd(XInteriorNode* pParent, XContainer* pChild) {
  xstest::Append(pParent, &XInteriorNode::m_Children, pChild);
  pChild->Release();
}

XGroup* XSEndToEndGroup(const char* pszName, float x, float y, float z) {
  auto* pGroup = xstest::New<XGroup>();
  pGroup->m_Name = pszName;
  auto* pCore = xstest::New<XMatrix>();
  XMatrix43f m;
  m.SetTranslation(x, y, z);
  pCore->SetMatrix(m);
  pGroup->m_pCore = pCore;
  return pGroup;
}

XShape* XSEndToEndShape(const char* pszName, const std::vector<XCoord3f>& points) {
  auto* pCoords = xstest::New<XCoord3fSet>();
  std::copy(
      points.begin(), points.end(),
      reinterpret_cast<XCoord3f*>(XMFImpl::Resize(&pCoords->m_Coord, static_cast<uint32_t>(points.size()),
                                                  sizeof(XCoord3f), XMFImpl::kDiscard)));
  auto* pSet = xstest::New<XTriangleSet>();
  pSet->m_pCoordSet = pCoords;
  auto* pShape = xstest::New<XShape>();
  pShape->m_Name = pszName;
  pShape->m_pGeometry = pSet;
  return pShape;
}

// Root (no core)
// |- Arm (moved by (10, 0, 0))
// |  `- Hand (moved by (0, 5, 0))
// |     |- Finger: a shape from (-1, 0, 0) to (1, 0, 0)
// |     `- Lamp: a point light
// `- Palm: a shape from (0, 0, 0) to (0, 0, 2)
std::vector<uint8_t> XSEndToEndFile() {
  auto* pRoot = xstest::New<XGroup>();
  pRoot->m_Name = "Root";
  XGroup* pArm = XSEndToEndGroup("Arm", 10.0f, 0.0f, 0.0f);
  XGroup* pHand = XSEndToEndGroup("Hand", 0.0f, 5.0f, 0.0f);
  XSEndToEndAdd(pHand, XSEndToEndShape("Finger", {{-1, 0, 0}, {1, 0, 0}}));
  auto* pLamp = xstest::New<XPointLight>();
  pLamp->m_Name = "Lamp";
  XSEndToEndAdd(pHand, pLamp);
  XSEndToEndAdd(pArm, pHand);
  XSEndToEndAdd(pRoot, pArm);
  XSEndToEndAdd(pRoot, XSEndToEndShape("Palm", {{0, 0, 0}, {0, 0, 2}}));
  std::vector<uint8_t> file = xstest::WriteFile(xstest::Format::kBinary, pRoot);
  pRoot->Release();
  return file;
}

XContainer* XSEndToEndFind(XSearchAction* pSearch, XContainer* pRoot, const char* pszPath) {
  pSearch->SetSearchName(pszPath);
  return pSearch->Apply(pRoot) == S_OK ? pSearch->GetResult() : nullptr;
}

uint32_t XSEndToEndCopyTheHandsCore(XContainer* pObject, void* pHandCore) {
  return pObject == pHandCore ? 1u : 0u;
}

TEST(XSceneActionsEndToEndTest, AGraphReadFromAFileIsBoundedSearchedClonedAndGathered) {
  const std::vector<uint8_t> file = XSEndToEndFile();
  ASSERT_FALSE(file.empty());
  auto* pRoot = xstest::ReadAs<XGroup>(xstest::Format::kBinary, file);
  ASSERT_NE(pRoot, nullptr);
  QebAssertCapture asserts;

  // Searched by path: the hand under the arm under the root; the finger
  // below it; a path that skips the arm finds nothing.
  auto* pSearch = XSEndToEndAction<XSearchAction>();
  auto* pHand = static_cast<XGroup*>(XSEndToEndFind(pSearch, pRoot, "Root|Arm|Hand"));
  ASSERT_NE(pHand, nullptr);
  auto* pFinger = static_cast<XShape*>(XSEndToEndFind(pSearch, pRoot, "Root|Arm|Hand|Finger"));
  ASSERT_NE(pFinger, nullptr);
  EXPECT_STREQ(pSearch->GetResultPathText().c_str(), "Root|Arm|Hand|Finger");
  auto* pPalm = static_cast<XShape*>(XSEndToEndFind(pSearch, pRoot, "Palm"));
  ASSERT_NE(pPalm, nullptr);
  EXPECT_EQ(XSEndToEndFind(pSearch, pRoot, "Root|Palm|Finger"), nullptr);
  auto* pArm = static_cast<XGroup*>(XSEndToEndFind(pSearch, pRoot, "Arm"));
  ASSERT_NE(pArm, nullptr);

  // Bounded: each shape's sphere in its own space, each group's in its
  // parent's; the root merges the arm's (10, 5, 0) r 1 with the palm's
  // (0, 0, 1) r 1: d = sqrt(126), radius (d + 2) / 2, centre half-way.
  auto* pBound = XSEndToEndAction<XBoundAction>();
  ASSERT_EQ(pBound->Apply(pRoot), S_OK);
  EXPECT_FLOAT_EQ(pFinger->m_Bounds.x, 0.0f);
  EXPECT_FLOAT_EQ(pFinger->m_Bounds.Radius, 1.0f);
  EXPECT_FLOAT_EQ(pPalm->m_Bounds.z, 1.0f);
  EXPECT_FLOAT_EQ(pHand->m_Bounds.y, 5.0f);
  EXPECT_FLOAT_EQ(pArm->m_Bounds.x, 10.0f);
  EXPECT_FLOAT_EQ(pArm->m_Bounds.y, 5.0f);
  const float d = std::sqrt(126.0f);
  EXPECT_FLOAT_EQ(pRoot->m_Bounds.Radius, (d + 2.0f) / 2.0f);
  EXPECT_FLOAT_EQ(pRoot->m_Bounds.x, 5.0f);
  EXPECT_FLOAT_EQ(pRoot->m_Bounds.y, 2.5f);
  EXPECT_FLOAT_EQ(pRoot->m_Bounds.z, 0.5f);
  // The union box holds both shapes' boxes in their own spaces.
  EXPECT_FLOAT_EQ(pBound->GetUnionBox()->min_x, -1.0f);
  EXPECT_FLOAT_EQ(pBound->GetUnionBox()->max_z, 2.0f);

  // Conservatively cloned for the hand's core: the core, the hand, the arm
  // and the root are copies; the finger, the lamp, the palm and the arm's
  // core are shared.
  auto* pClone = XSEndToEndAction<XConservativeCloneAction>();
  pClone->SetCloneCallback(&XSEndToEndCopyTheHandsCore, pHand->m_pCore);
  ASSERT_EQ(pClone->Apply(pRoot), S_OK);
  auto* pCopy = static_cast<XGroup*>(pClone->GetResult());
  ASSERT_NE(pCopy, nullptr);
  pCopy->AddRef();
  ASSERT_NE(pCopy, pRoot);
  auto* pArmCopy = static_cast<XGroup*>(XSEndToEndFind(pSearch, pCopy, "Arm"));
  auto* pHandCopy = static_cast<XGroup*>(XSEndToEndFind(pSearch, pCopy, "Root|Arm|Hand"));
  ASSERT_NE(pHandCopy, nullptr);
  EXPECT_NE(pArmCopy, pArm);
  EXPECT_NE(pHandCopy, pHand);
  EXPECT_NE(pHandCopy->m_pCore, pHand->m_pCore);
  EXPECT_EQ(pArmCopy->m_pCore, pArm->m_pCore);
  EXPECT_EQ(XSEndToEndFind(pSearch, pCopy, "Root|Arm|Hand|Finger"), pFinger);
  EXPECT_EQ(XSEndToEndFind(pSearch, pCopy, "Palm"), pPalm);
  // The copy's hand moves on its own.
  XMatrix43f raised;
  raised.SetTranslation(0.0f, 7.0f, 0.0f);
  static_cast<XMatrix*>(pHandCopy->m_pCore)->SetMatrix(raised);

  // Gathered: the lamp of each graph with the chain of cores above it; its
  // world transform is local(Hand) * local(Arm).
  IXUnknown* pSceneUnknown = XScene::c_class.CreateInstance();
  ASSERT_NE(pSceneUnknown, nullptr);
  pSceneUnknown->AddRef();
  auto* pScene = static_cast<XScene*>(static_cast<IXScene*>(pSceneUnknown));
  auto* pGather = XSEndToEndAction<XGatherSceneAction>();
  pGather->SetScene(pScene);
  ASSERT_EQ(pGather->Apply(pRoot), S_OK);
  ASSERT_EQ(pGather->Apply(pCopy), S_OK);
  ASSERT_EQ(pScene->GetLightCount(), 2u);
  XContainer* pLamp = XSEndToEndFind(pSearch, pRoot, "Lamp");
  ASSERT_NE(pLamp, nullptr);
  EXPECT_EQ(XSEndToEndFind(pSearch, pCopy, "Lamp"), pLamp);  // shared by both graphs
  struct Case {
    XContainer* pGraph;
    float y;
  };
  for (const Case& c : {Case{pRoot, 5.0f}, Case{pCopy, 7.0f}}) {
    const XMatrix43f* pWorld = nullptr;
    ASSERT_EQ(pScene->GetLightTransform(pLamp, c.pGraph, &pWorld), S_OK);
    ASSERT_NE(pWorld, nullptr);
    EXPECT_FLOAT_EQ(pWorld->m41, 10.0f);
    EXPECT_FLOAT_EQ(pWorld->m42, c.y);
    EXPECT_FLOAT_EQ(pWorld->m43, 0.0f);
  }
  // The shared palm is not a light: nothing under the root alone is gathered.
  EXPECT_EQ(pScene->GetCameraCount(), 0u);
  EXPECT_EQ(asserts.Count(), 0u);

  pGather->Release();
  pScene->Release();
  pCopy->Release();
  pClone->Release();
  pBound->Release();
  pSearch->Release();
  pRoot->Release();
}

}  // namespace
