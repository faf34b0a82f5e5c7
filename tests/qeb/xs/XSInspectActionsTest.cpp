// The verify, gather-scene and compare-graphs actions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qeb/stream/XMemoryStream.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xctr/XFieldDescriptor.h"
#include "qeb/xctr/XMFImpl.h"
#include "qeb/xs/XAttribute.h"
#include "qeb/xs/XCompareGraphsAction.h"
#include "qeb/xs/XGatherSceneAction.h"
#include "qeb/xs/XMatrix.h"
#include "qeb/xs/XNode.h"
#include "qeb/xs/XScene.h"
#include "qeb/xs/XSelector.h"
#include "qeb/xs/XShader.h"
#include "qeb/xs/XVerifyAction.h"
#include "tests/qeb/xs/XSTestSupport.h"

namespace {

// Keeps one reference to each object made through Make or NewAction in owned and gives them back
// after the test, so the test bodies contain no Release calls for them. Pointers assigned straight
// into a field need an AddRef of their own, because the reference in owned is not transferred.
class XSInspectActionsTest : public ::testing::Test {
 protected:
  void SetUp() override { xstest::StartSceneLibrary(); }
  void TearDown() override {
    // Release runs in creation order, so a parent can go before its children; owned still holds
    // each child's own reference at that point.
    for (IXUnknown* p : owned) p->Release();
  }
  template <class T>
  T* Make() {
    T* p = xstest::New<T>();
    owned.push_back(static_cast<IXSerializable*>(p));
    return p;
  }
  template <class T>
  T* NewAction() {
    IXUnknown* p = T::c_class.CreateInstance();
    // The new instance is counted here, and this is the reference that TearDown gives back.
    p->AddRef();
    owned.push_back(p);
    // The cast goes back through IXAction, the interface whose IXUnknown the pointer is taken to
    // be, and from there to the start of T.
    return static_cast<T*>(static_cast<IXAction*>(p));
  }
  static void Add(XInteriorNode* pParent, XContainer* pChild) {
    XMFImpl::AppendInterface(pParent, QEB_FIELD_OFFSET(XInteriorNode, m_Children), static_cast<IXSerializable*>(pChild));
  }
  static void AddAttribute(XSimpleShader* pShader, XAttribute* pAttribute) {
    XMFImpl::AppendInterface(pShader, QEB_FIELD_OFFSET(XSimpleShader, m_Attributes),
                             static_cast<IXSerializable*>(pAttribute));
  }
  // Runs a fresh verify action over pRoot and returns its report as text. The action writes into a
  // memory stream that lives only for this call.
  std::string Verify(XContainer* pRoot) {
    QebPtr<IXMemoryMappedStream> pStream;
    pStream.Attach(QebCreateMemoryStream(nullptr, 0));
    XVerifyAction* pVerify = NewAction<XVerifyAction>();
    pVerify->SetOutput(pStream);
    EXPECT_EQ(pVerify->Apply(pRoot), S_OK);
    // The action stays in owned until TearDown, so the stream is detached from it before being
    // read and dropped.
    pVerify->SetOutput(nullptr);
    XStreamStats stats;
    pStream->Stat(&stats);
    XStreamBuffer buffer;
    pStream->GetBuffer(&buffer);
    // The length comes from the stream's size and not from a terminator, and the string copies the
    // bytes, so the report outlives the stream.
    return std::string(reinterpret_cast<const char*>(buffer.pData), stats.uSize);
  }
  static size_t CountOf(const std::string& text, const std::string& what) {
    size_t n = 0;
    // The search resumes one character after each match, so overlapping matches count too: "aa"
    // occurs twice in "aaa".
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }
  std::vector<IXUnknown*> owned;
};

TEST_F(XSInspectActionsTest, VerifyReportsDuplicatesAndIncompleteShapes) {
  auto* pNode = Make<XInteriorNode>();
  auto* pShape = Make<XShape>();
  pShape->m_Name = "lonely";
  // One shape listed three times gives the pairs 0-1, 0-2 and 1-2, hence three errors.
  for (int i = 0; i < 3; ++i) Add(pNode, pShape);
  const std::string report = Verify(pNode);
  EXPECT_EQ(CountOf(report, "ERROR: Duplicate reference at field 'Children' of XInteriorNode container @ "), 3u);
  EXPECT_NE(report.find("([0] == [1])"), std::string::npos);
  EXPECT_NE(report.find("([0] == [2])"), std::string::npos);
  EXPECT_NE(report.find("([1] == [2])"), std::string::npos);
  EXPECT_EQ(CountOf(report, "(Referenced object: XShape container @ "), 3u);
  const size_t uGeometry = report.find("Warning: No geometry attached to shape 'lonely' @ ");
  const size_t uShader = report.find("Warning: No shader attached to shape 'lonely' @ ");
  ASSERT_NE(uGeometry, std::string::npos);
  ASSERT_NE(uShader, std::string::npos);
  EXPECT_LT(uGeometry, uShader);

  auto* pShader = Make<XSimpleShader>();
  // Two separate objects are no duplicate reference, but they share a type, and one such pair
  // gives one error.
  AddAttribute(pShader, Make<XAlphaTest>());
  AddAttribute(pShader, Make<XAlphaTest>());
  EXPECT_EQ(CountOf(Verify(pShader), "ERROR: Duplicate instances of same type at field 'Attributes'"), 1u);

  XVerifyAction* pVerify = NewAction<XVerifyAction>();
  EXPECT_EQ(pVerify->Apply(pNode), E_FAIL);  // no output
}

TEST_F(XSInspectActionsTest, GatherAddsCamerasWithTheirTransformsAndPlacedProxiesOnly) {
  auto* pRoot = Make<XGroup>();
  auto* pCamera = Make<XSceneCamera>();
  auto* pLooseProxy = Make<XProxy>();
  Add(pRoot, pCamera);
  Add(pRoot, pLooseProxy);
  auto* pMoved = Make<XGroup>();
  auto* pTransform = Make<XTransform>();
  pTransform->SetTranslate(XVector3f{0.0f, 4.0f, 0.0f});
  // One reference is for m_pCore, which is assigned directly; the other stays in owned.
  pTransform->AddRef();
  pMoved->m_pCore = pTransform;
  auto* pPlacedProxy = Make<XProxy>();
  Add(pMoved, pPlacedProxy);
  Add(pRoot, pMoved);

  XGatherSceneAction* pGather = NewAction<XGatherSceneAction>();
  EXPECT_EQ(pGather->Apply(pRoot), E_FAIL);  // no scene
  IXUnknown* pUnknown = XScene::c_class.CreateInstance();
  pUnknown->AddRef();
  owned.push_back(pUnknown);
  auto* pScene = static_cast<XScene*>(static_cast<IXScene*>(pUnknown));
  pGather->SetScene(pScene);
  ASSERT_EQ(pGather->Apply(pRoot), S_OK);
  EXPECT_EQ(pScene->GetCameraCount(), 1u);
  // Only the proxy under the translated group is gathered; the one directly under the root has no
  // transform above it.
  ASSERT_EQ(pScene->GetProxyCount(), 1u);
  XContainer* pNode = nullptr;
  const void* pFoundRoot = nullptr;
  ASSERT_EQ(pScene->GetProxy(0, &pNode, &pFoundRoot), S_OK);
  EXPECT_EQ(pNode, pPlacedProxy);
  // The root comes back as a bare address, and the transform lookups below take it together with
  // the object.
  EXPECT_EQ(pFoundRoot, pRoot);
  const XMatrix43f* pWorld = nullptr;
  ASSERT_EQ(pScene->GetProxyTransform(pPlacedProxy, pRoot, &pWorld), S_OK);
  // The translation sits in the fourth row, so the y offset of 4 is m42.
  EXPECT_FLOAT_EQ(pWorld->m42, 4.0f);
  ASSERT_EQ(pScene->GetCameraTransform(pCamera, pRoot, &pWorld), S_OK);
  // The camera has no transform above it, so its world matrix is the identity.
  EXPECT_EQ(*pWorld, XMatrix43f::c_Identity);
  pGather->SetScene(nullptr);
}

TEST_F(XSInspectActionsTest, CompareWalksOrRequiresTheSameObjectsByMode) {
  auto* pShared = Make<XShape>();
  auto* pA = Make<XGroup>();
  auto* pB = Make<XGroup>();
  Add(pA, pShared);
  Add(pB, pShared);
  XCompareGraphsAction* pCompare = NewAction<XCompareGraphsAction>();
  EXPECT_EQ(pCompare->Apply(pA), E_FAIL);  // no other root
  pCompare->SetOtherRoot(pB);
  for (int32_t nMode : {0, 1}) {
    pCompare->SetCompareMode(nMode);
    EXPECT_EQ(pCompare->Apply(pA), S_OK) << nMode;
  }

  // Equal but distinct children: equal only when walked into.
  auto* pC = Make<XGroup>();
  auto* pD = Make<XGroup>();
  // The two graphs have the same shape, group to shape to shader to depth test, but share no
  // object between them.
  auto* pShaderC = Make<XSimpleShader>();
  auto* pShaderD = Make<XSimpleShader>();
  auto* pDepthC = Make<XDepthTest>();
  auto* pDepthD = Make<XDepthTest>();
  pDepthC->SetEnable(false);
  pDepthD->SetEnable(false);
  pDepthD->SetCompareFunction(kCompareFunctionGreater);  // disabled: does not matter
  AddAttribute(pShaderC, pDepthC);
  AddAttribute(pShaderD, pDepthD);
  auto* pShapeC = Make<XShape>();
  auto* pShapeD = Make<XShape>();
  pShaderC->AddRef();
  pShaderD->AddRef();
  pShapeC->m_pShader = pShaderC;
  pShapeD->m_pShader = pShaderD;
  Add(pC, pShapeC);
  Add(pD, pShapeD);
  pCompare->SetOtherRoot(pD);
  pCompare->SetCompareMode(0);
  EXPECT_EQ(pCompare->Apply(pC), S_OK);
  pCompare->SetCompareMode(1);
  // A difference is answered with 1, which is a success code for an HRESULT, so a test with
  // SUCCEEDED would miss it; compare with S_OK.
  EXPECT_EQ(pCompare->Apply(pC), 1);

  // A list of two against a list of three differs.
  pCompare->SetCompareMode(0);
  // pD now lists its shape twice against one child in pC. Mode 0 is set again first, because mode
  // 1 would answer 1 for the distinct children alone.
  Add(pD, pShapeD);
  EXPECT_EQ(pCompare->Apply(pC), 1);
  pCompare->SetOtherRoot(nullptr);
}

}  // namespace
