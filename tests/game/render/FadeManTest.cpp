#include "game/render/FadeMan.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xctr/XMFImpl.h"
#include "qeb/xrm/SceneLayer.h"
#include "qeb/xrm/SceneScript.h"
#include "qeb/xrm/XCustomDescriptor.h"
#include "qeb/xrm/XCustomInstance.h"
#include "qeb/xrm/XGraphicalResourceManager.h"
#include "qeb/xs/XAttribute.h"
#include "qeb/xs/XGeometry.h"
#include "qeb/xs/XNode.h"
#include "qeb/xs/XPsProg.h"
#include "qeb/xs/XPsShaderInstance.h"
#include "qeb/xs/XPsShape.h"
#include "qeb/xs/XUniform.h"
#include "tests/qeb/xapp/RecordingApp.h"
#include "tests/qeb/xrm/XrmBundleTestSupport.h"
#include "tests/qeb/xrm/XrmTestKind.h"

namespace {

float g_FadeManTestNow = 0.0f;
float FadeManTestClock() { return g_FadeManTestNow; }

class FadeManTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_FadeManTestNow = 10.0f;
    FadeMan::SetClock(&FadeManTestClock);
    m_pFade = new FadeMan();
  }
  void TearDown() override {
    delete m_pFade;
    FadeMan::SetClock(nullptr);
  }
  void At(float fTime) {
    g_FadeManTestNow = fTime;
    m_pFade->GraphicalUpdate(fTime);
  }
  FadeMan* m_pFade = nullptr;
};

constexpr float kFadeManClear[4] = {0.0f, 0.0f, 0.0f, 0.0f};
constexpr float kFadeManBlack[4] = {0.0f, 0.0f, 0.0f, 1.0f};

TEST_F(FadeManTest, AFadeToBlackRunsWithoutADisplayAndEnds) {
  EXPECT_EQ(FadeMan::GetInstance(), m_pFade);
  m_pFade->StartFade(kFadeManClear, kFadeManBlack, 0.5f, "PostProcessA:PPL_Fade");
  EXPECT_FALSE(m_pFade->IsIdle());
  At(10.0f);
  At(10.25f);
  EXPECT_FLOAT_EQ(m_pFade->GetColour()[3], 0.5f);
  EXPECT_FALSE(m_pFade->IsIdle());
  At(10.5f);
  EXPECT_TRUE(m_pFade->IsIdle());
  EXPECT_TRUE(m_pFade->IsColour(0.0f, 0.0f, 0.0f, 1.0f));
  EXPECT_FALSE(m_pFade->IsHidden());  // an opaque end stays shown

  // A fade back to transparent hides the fade when it ends.
  m_pFade->StartFade(kFadeManBlack, kFadeManClear, 0.5f, "PostProcessA:PPL_Fade");
  At(11.0f);
  At(11.5f);
  EXPECT_TRUE(m_pFade->IsIdle());
  EXPECT_TRUE(m_pFade->IsHidden());
}

TEST_F(FadeManTest, AVolumeFadeStopsAtItsEndLevel) {
  m_pFade->StartVolumeFade(0.5f, 1.0f, 1.0f);
  At(10.0f);
  EXPECT_EQ(m_pFade->GetLastVolume(), 0.5f);
  At(10.5f);
  EXPECT_EQ(m_pFade->GetLastVolume(), 1.0f);  // progress 0.5 already reaches it
  EXPECT_FALSE(m_pFade->IsIdle());
  At(11.0f);
  EXPECT_TRUE(m_pFade->IsIdle());
  QebAssertCapture asserts;
  m_pFade->StartVolumeFade(1.5f, 0.0f, 1.0f);
  EXPECT_EQ(asserts.Count(), 1u);
}

TEST_F(FadeManTest, TwoStartsBeforeAnUpdateMergeLaterValuesWin) {
  const float afRed[4] = {1.0f, 0.0f, 0.0f, 1.0f};
  m_pFade->StartFade(kFadeManClear, kFadeManBlack, 2.0f, "A");
  m_pFade->StartFade(kFadeManClear, afRed, 1.0f, "B");
  m_pFade->StartVolumeFade(1.0f, 0.0f, 1.0f);
  EXPECT_EQ(m_pFade->GetPending().flags, FadeDesc::kColour | FadeDesc::kVolume);
  At(10.0f);
  EXPECT_EQ(m_pFade->GetCurrent().endColour[0], 1.0f);
  EXPECT_EQ(m_pFade->GetCurrent().duration, 1.0f);
  EXPECT_EQ(m_pFade->GetCurrent().flags, FadeDesc::kColour | FadeDesc::kVolume);
  // A new fade finishes the running one at its end values.
  m_pFade->StartFade(kFadeManBlack, kFadeManClear, 1.0f, "B");
  At(10.1f);
  EXPECT_EQ(m_pFade->GetLastVolume(), 0.0f);
}

TEST_F(FadeManTest, AZeroLengthFadeCompletesAtOnce) {
  m_pFade->StartFade(kFadeManClear, kFadeManBlack, 0.0f, "A");
  At(10.0f);  // no time has passed: 0 / 0 would be undefined
  EXPECT_EQ(m_pFade->GetProgress(), 1.0f);
  EXPECT_FALSE(std::isnan(m_pFade->GetColour()[3]));
  EXPECT_TRUE(m_pFade->IsIdle());
  EXPECT_TRUE(m_pFade->IsColour(0.0f, 0.0f, 0.0f, 1.0f));
}

// The flow's fade to black: half a second from clear to black on the fade
// layer, always under the same layer name (so the instance is kept).
TEST_F(FadeManTest, FadeOutIsAHalfSecondFadeToBlackOnTheFadeLayer) {
  m_pFade->FadeOut();
  const FadeDesc& pending = m_pFade->GetPending();
  EXPECT_EQ(pending.flags, FadeDesc::kColour);
  EXPECT_EQ(pending.duration, 0.5f);
  EXPECT_STREQ(pending.layerName, "PostProcessA:PPL_Fade");
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(pending.startColour[i], kFadeManClear[i]);
    EXPECT_EQ(pending.endColour[i], kFadeManBlack[i]);
  }
  At(10.0f);
  const char* pszLayer = m_pFade->GetCurrent().layerName;
  At(10.25f);
  EXPECT_TRUE(m_pFade->IsColour(0.0f, 0.0f, 0.0f, 0.5f));
  m_pFade->FadeOut();
  EXPECT_EQ(m_pFade->GetPending().layerName, pszLayer);
}

// An application that is quitting: the fade stops updating and touches
// nothing, whatever is pending.
TEST_F(FadeManTest, WhileQuittingTheUpdateAsksForNoMoreAndChangesNothing) {
  struct QuittingApp : RecordingApp {
    bool IsQuitRequested() override { return true; }
  } app;
  IXApplication* pBefore = QebGetApplication();
  QebSetApplication(&app);
  m_pFade->FadeOut();
  m_pFade->RequestClearColour();
  g_FadeManTestNow = 10.25f;
  EXPECT_EQ(m_pFade->GraphicalUpdate(10.25f), FLT_MAX);
  EXPECT_EQ(m_pFade->GetPending().flags, FadeDesc::kColour);  // not started
  EXPECT_EQ(m_pFade->GetCurrent().flags, 0u);
  EXPECT_EQ(m_pFade->GetProgress(), 0.0f);
  QebSetApplication(pBefore);
  EXPECT_EQ(m_pFade->GraphicalUpdate(10.25f), 0.0f);
  EXPECT_EQ(m_pFade->GetCurrent().flags, FadeDesc::kColour);
}

// The fade shape: the fade programs, vertex first; its render states in
// their order; a full-screen quad; "FadeColour" holding the colour. A
// second build makes a new uniform, which the fade then writes, and the
// old one is let go.
TEST_F(FadeManTest, TheFadeShapeIsAQuadBlendedByItsColour) {
  QebAssertCapture asserts;
  // The colour at the build is the fade's current one.
  m_pFade->StartFade(kFadeManClear, kFadeManBlack, 0.5f, "PostProcessA:PPL_Fade");
  At(10.0f);
  At(10.25f);
  QebPtr<XGroup> pRoot;
  pRoot.Attach(XSNewContainer<XGroup>());
  ASSERT_EQ(m_pFade->BuildFadeShape(pRoot.Get()), S_OK);
  ASSERT_EQ(XSListCount(pRoot->m_Children), 1u);
  auto* pShape = static_cast<XPsShape*>(XSListEntry(pRoot->m_Children, 0));
  EXPECT_EQ(pShape->m_Name, XString("FadeShape"));
  ASSERT_NE(pShape->m_pGeometry, nullptr);
  EXPECT_TRUE(pShape->m_pGeometry->GetClass()->IsKindOf(&XFullScreenQuad::c_class));
  ASSERT_NE(pShape->m_pShader, nullptr);
  auto* pShader = static_cast<XPsShaderInstance*>(pShape->m_pShader);
  ASSERT_NE(pShader->m_Prototype, nullptr);
  ASSERT_EQ(XSListCount(pShader->m_Prototype->m_Programs), 2u);
  EXPECT_EQ(static_cast<XPsProgReference*>(XSListEntry(pShader->m_Prototype->m_Programs, 0))->m_Name,
            XString("Root.Effects.FadeV.Vert"));
  EXPECT_EQ(static_cast<XPsProgReference*>(XSListEntry(pShader->m_Prototype->m_Programs, 1))->m_Name,
            XString("Root.Effects.FadeF.Frag"));

  ASSERT_EQ(XSListCount(pShader->m_ShaderAttributes), 5u);
  auto* pCull = static_cast<XCullFace*>(XSListEntry(pShader->m_ShaderAttributes, 0));
  auto* pDepthTest = static_cast<XDepthTest*>(XSListEntry(pShader->m_ShaderAttributes, 1));
  auto* pDepthWrite = static_cast<XZBufferWriteEnable*>(XSListEntry(pShader->m_ShaderAttributes, 2));
  auto* pAlphaTest = static_cast<XAlphaTest*>(XSListEntry(pShader->m_ShaderAttributes, 3));
  auto* pBlend = static_cast<XBlendModeGL*>(XSListEntry(pShader->m_ShaderAttributes, 4));
  for (const auto& [pState, pClass] :
       {std::pair<XContainer*, QebClass*>{pCull, &XCullFace::c_class}, {pDepthTest, &XDepthTest::c_class},
        {pDepthWrite, &XZBufferWriteEnable::c_class}, {pAlphaTest, &XAlphaTest::c_class},
        {pBlend, &XBlendModeGL::c_class}}) {
    EXPECT_TRUE(pState->GetClass()->IsKindOf(pClass)) << pClass->GetName();
    EXPECT_TRUE(pState->IsChanged()) << pClass->GetName();
  }
  EXPECT_EQ(pCull->m_CullMode, 0);
  EXPECT_EQ(pDepthTest->m_CompareFunction, 7);
  EXPECT_EQ(pDepthTest->m_Enable, 0);
  EXPECT_EQ(pDepthWrite->m_Enable, 0);
  EXPECT_EQ(pAlphaTest->m_Enable, 0);
  EXPECT_EQ(pBlend->m_SourceFactor, 6);
  EXPECT_EQ(pBlend->m_DestFactor, 7);

  ASSERT_EQ(XSListCount(pShader->m_Uniforms), 1u);
  auto* pWrapper = static_cast<XUniformInstance*>(XSListEntry(pShader->m_Uniforms, 0));
  XUniformVector4f* pColour = m_pFade->GetFadeColourUniform();
  ASSERT_NE(pColour, nullptr);
  EXPECT_EQ(pWrapper->m_Contents, pColour);
  EXPECT_EQ(pColour->m_Name, XString("FadeColour"));
  EXPECT_EQ(pColour->m_Value.w, 0.5f) << "the colour at the build";
  // The fade writes its colour into the uniform from now on.
  At(10.5f);
  EXPECT_EQ(pColour->m_Value.w, 1.0f);

  // A second build: a new uniform takes the old one's place.
  QebPtr<XUniformVector4f> pOld = pColour;
  QebPtr<XGroup> pOther;
  pOther.Attach(XSNewContainer<XGroup>());
  ASSERT_EQ(m_pFade->BuildFadeShape(pOther.Get()), S_OK);
  EXPECT_NE(m_pFade->GetFadeColourUniform(), pOld.Get());
  EXPECT_EQ(m_pFade->GetFadeColourUniform()->m_Value.w, 1.0f);
  m_pFade->RequestClearColour();
  At(11.0f);
  EXPECT_EQ(m_pFade->GetFadeColourUniform()->m_Value.w, 0.0f);
  EXPECT_EQ(pOld->m_Value.w, 1.0f) << "the old uniform is no longer written";
  EXPECT_EQ(asserts.Count(), 0u);

  // Nothing to build on.
  EXPECT_EQ(m_pFade->BuildFadeShape(nullptr), E_FAIL);
  EXPECT_EQ(FadeMan::CreateFadeGeometry(nullptr), E_FAIL);
}

// With the resources running: a fade's instance of "Fade" is made on its
// layer and built by the callback; a fade on the same layer name (the same
// pointer) keeps it, another name makes a new one there; the instance is
// shown while a fade runs, hidden by a finished fade, by a fade that ends
// transparent and by a visibility request, and an opaque end leaves it
// shown. A layer the scene lacks makes none, and the fade still runs.
TEST_F(FadeManTest, AFadesInstanceIsMadeOnItsLayerAndShownWhileItRuns) {
  xrmbundletest::StartClasses();
  xrmtest::GrmTestScope scope;
  XGraphicalResourceManager::RegisterKindPool(kRDT_Custom, &XCustomDescriptor::GetPool());
  scope.pGrm->SetMaxInstances(kRDT_Custom, 4);
  scope.Start();
  XBundleStringTableData tables;
  tables.callbackFunctions.emplace_back("CreateFadeGeometry");
  ASSERT_EQ(scope.pGrm->SetBundleStrings(tables), 0);
  ASSERT_EQ(scope.pGrm->RegisterCallback("CreateFadeGeometry", &FadeMan::CreateFadeGeometry), 0);
  QebPtr<XCustomDescriptor> pResource;
  pResource.Attach(xrmbundletest::NewCustom("Fade", -1, 0, -1, -1));
  ASSERT_EQ(pResource->Load(), 0);
  ASSERT_EQ(scope.pGrm->RegisterDescriptor(pResource.Get()), 0);

  static const char kLayer[] = "L1";
  static const char kOther[] = "L2";
  m_pFade->StartFade(kFadeManClear, kFadeManBlack, 0.5f, kLayer);
  At(10.0f);
  XCustomInstance* pFirst = m_pFade->GetFadeInstance();
  ASSERT_NE(pFirst, nullptr);
  EXPECT_TRUE(pFirst->IsVisible());
  XGroup* pRoot = pFirst->GetRootNode();
  ASSERT_NE(pRoot, nullptr);
  ASSERT_EQ(XSListCount(pRoot->m_Children), 1u);
  EXPECT_EQ(static_cast<XPsShape*>(XSListEntry(pRoot->m_Children, 0))->m_Name, XString("FadeShape"));
  ASSERT_NE(m_pFade->GetFadeColourUniform(), nullptr);
  At(10.25f);
  EXPECT_EQ(m_pFade->GetFadeColourUniform()->m_Value.w, 0.5f);
  At(10.5f);
  EXPECT_TRUE(pFirst->IsVisible()) << "an opaque end stays shown";

  // The same layer pointer keeps the instance; a finished fade hides it
  // until the next one starts.
  g_FadeManTestNow = 11.0f;
  m_pFade->StartFade(kFadeManBlack, kFadeManClear, 0.5f, kLayer);
  At(11.0f);
  EXPECT_EQ(m_pFade->GetFadeInstance(), pFirst);
  EXPECT_TRUE(pFirst->IsVisible());
  m_pFade->FinishCurrentFade();
  EXPECT_FALSE(pFirst->IsVisible());
  EXPECT_EQ(m_pFade->GetFadeColourUniform()->m_Value.w, 0.0f) << "the end colour";
  g_FadeManTestNow = 12.0f;
  m_pFade->StartFade(kFadeManBlack, kFadeManClear, 0.5f, kLayer);
  At(12.0f);
  EXPECT_TRUE(pFirst->IsVisible());
  At(12.5f);
  EXPECT_FALSE(pFirst->IsVisible()) << "a transparent end hides it";
  // A visibility request applies at the next update.
  m_pFade->RequestVisibility(false);
  EXPECT_FALSE(pFirst->IsVisible());
  At(12.6f);
  EXPECT_TRUE(pFirst->IsVisible());
  m_pFade->RequestVisibility(true);
  At(12.7f);
  EXPECT_FALSE(pFirst->IsVisible());

  // Another layer name: a new instance there.
  QebPtr<XCustomInstance> pKeep = pFirst;
  g_FadeManTestNow = 13.0f;
  m_pFade->StartFade(kFadeManClear, kFadeManBlack, 0.5f, kOther);
  At(13.0f);
  ASSERT_NE(m_pFade->GetFadeInstance(), nullptr);
  EXPECT_NE(m_pFade->GetFadeInstance(), pFirst);
  EXPECT_TRUE(m_pFade->GetFadeInstance()->IsVisible());

  // A layer the scene lacks: no instance, and the fade runs to its end.
  g_FadeManTestNow = 14.0f;
  m_pFade->StartFade(kFadeManClear, kFadeManBlack, 0.5f, "Nowhere:NoLayer");
  At(14.0f);
  EXPECT_EQ(m_pFade->GetFadeInstance(), nullptr);
  At(14.5f);
  EXPECT_TRUE(m_pFade->IsIdle());
  EXPECT_TRUE(m_pFade->IsColour(0.0f, 0.0f, 0.0f, 1.0f));
  pKeep = nullptr;
  m_pFade->ReleaseGraphics();
}

}  // namespace
