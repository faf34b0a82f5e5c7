// The sprite batches that face the viewer or lie in a plane, drawn by the
// render manager's frame on llvmpipe off screen (EGL without a display): a
// billboard set, a plane-aligned set and a particle set, side by side in one
// layer under one program and one white picture, each come out as quads of
// their own colours where their sprites are, over the window's grey, frame
// after frame. Their quads' arithmetic is tested in XOglFacingSpritesTest.cpp.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "qeb/xbase/QebPtr.h"
#include "qeb/xctr/XFieldDescriptor.h"
#include "qeb/xctr/XMFImpl.h"
#include "qeb/xmath/XColor.h"
#include "qeb/xmath/XCoord.h"
#include "qeb/xmath/XVector2.h"
#include "qeb/xrm/SceneLayer.h"
#include "qeb/xrm/SceneScript.h"
#include "qeb/xrm/XSpriteArrays.h"
#include "qeb/xs/XAttribute.h"
#include "qeb/xs/XCamera.h"
#include "qeb/xs/XImage.h"
#include "qeb/xs/XNode.h"
#include "qeb/xs/XPsProg.h"
#include "qeb/xs/XPsShaderInstance.h"
#include "qeb/xs/XPsTexture.h"
#include "qeb/xs/XSpriteSet.h"
#include "qeb/xs/XTextureStage.h"
#include "qeb/xs/XUniform.h"
#include "qeb/xs/XUpdateTransparencyAction.h"
#include "qeb/xsogl/XOpenGLRenderManager.h"
#include "tests/support/DrawActionStart.h"
#include "tests/support/EglTestContext.h"
#include "tests/support/GameDisplayRenderManager.h"
#include "tests/support/TestSceneScript.h"
#include "tests/qeb/xsogl/XOglSpriteSheetShader.h"

namespace {

constexpr int32_t kFacingWidth = 64, kFacingHeight = 32;

// One sprite of half size 4 at (x, 0, 0) in the colour.
template <class Set>
Set* MakeOneSprite(float x, const XColor4ub& colour) {
  auto* pSprites = XSNewContainer<Set>();
  XArrayResize<uint8_t>(pSprites->m_FrameNumber, 1)[0] = 0;
  XArrayResize<XCoord3f>(pSprites->m_Position, 1)[0] = XCoord3f{x, 0.0f, 0.0f};
  XArrayResize<XVector2f>(pSprites->m_Size, 1)[0] = XVector2f{4.0f, 4.0f};
  XArrayResize<XColor4ub>(pSprites->m_Color, 1)[0] = colour;
  XArrayResize<uint8_t>(pSprites->m_Enable, 1)[0] = 1;
  return pSprites;
}

// The group: a red billboard at x -20, a green plane-aligned sprite at 0
// (in the x-y plane) and a particle set of two blue particles of half size
// 3 at x 20, one on the other (y 0 and 6), each a shape of the shader.
XGroup* MakeFacingGroup(XPsTexFont* pFont) {
  auto* pPlane = MakeOneSprite<XPlaneAlignedSpriteSet>(0.0f, XColor4ub{0, 255, 0, 255});
  pPlane->m_PlaneXAxis = XVector3f{1.0f, 0.0f, 0.0f};
  pPlane->m_PlaneYAxis = XVector3f{0.0f, 1.0f, 0.0f};
  auto* pParticles = XSNewContainer<XParticleSet>();
  XArrayView<XCoord4f> at = XArrayResize<XCoord4f>(pParticles->m_PositionSize, 2);
  at[0] = XCoord4f{20.0f, 0.0f, 0.0f, 3.0f};
  at[1] = XCoord4f{20.0f, 6.0f, 0.0f, 3.0f};
  XArrayView<XColor4f> colours = XArrayResize<XColor4f>(pParticles->m_Color, 2);
  colours[0] = colours[1] = XColor4f{0.0f, 0.0f, 1.0f, 1.0f};
  auto* pGroup = XSNewContainer<XGroup>();
  for (XGeometry* pGeometry : {static_cast<XGeometry*>(MakeOneSprite<XBillboardSpriteSet>(-20.0f, {255, 0, 0, 255})),
                               static_cast<XGeometry*>(pPlane), static_cast<XGeometry*>(pParticles)}) {
    auto* pShape = XSNewContainer<XShape>();
    pFont->AddRef();
    pShape->m_pShader = pFont;
    pShape->m_pGeometry = pGeometry;  // the creation reference passes on
    // Of the blended class, as the transparency pass of a loaded scene files it.
    pShape->m_Flags = XSWithTransparency(pShape->m_Flags, 1u);
    // Bounds over the whole view: the sets have no bounds of their own.
    pShape->m_Bounds.Set(XVector3f{0.0f, 0.0f, 0.0f}, 64.0f);
    pShape->m_BoundMode = kUpdateModeStatic;
    XMFImpl::AppendInterface(pGroup, QEB_FIELD_OFFSET(XInteriorNode, m_Children),
                             static_cast<IXSerializable*>(static_cast<XContainer*>(pShape)));
    pShape->Release();
  }
  return pGroup;
}

TEST(XOglFacingSpritesEglTest, BillboardPlaneAlignedAndParticleSetsAreDrawnAsQuadsOfTheirColoursWhereTheirSpritesAre) {
  StartDrawActionOnce();
  std::string strWhy;
  std::unique_ptr<sys::GlEglContext> pEgl = test_support::MakeEglTestContext(strWhy);
  if (!pEgl) GTEST_SKIP() << "no OpenGL through EGL here: " << strWhy;
  std::vector<uint8_t> picture;
  {
    test_support::GameDisplayRenderManager started;
    ASSERT_TRUE(started.Start(pEgl.get(), strWhy)) << strWhy;
    XOpenGLRenderManager* pRm = started.Get();
    ASSERT_TRUE(pRm && pRm->GetContext());
    SceneScript* pScript = test_support::InstallSceneScript(
        pRm, "Define Pass 'Win' Using Canvas None Transparent Clear Colour(40,40,40,255) Clear Depth\n{\n 'P'\n}\n",
        kFacingWidth, kFacingHeight);
    ASSERT_NE(pScript, nullptr);
    SceneLayer* pLayer = pScript->FindLayer("Win:P");
    ASSERT_NE(pLayer, nullptr);
    // One unit a pixel, the view's centre at the origin.
    QebPtr<XCamera> pCamera = new XCamera;
    pCamera->SetFrustum(-kFacingWidth * 0.5f, kFacingWidth * 0.5f, -kFacingHeight * 0.5f, kFacingHeight * 0.5f,
                        -1.0f, 1.0f, true);
    ASSERT_EQ(pRm->SetLayerCamera("Win:P", static_cast<IXUnknown*>(pCamera.Get())), 0);
    XPsTexFont* pFont = MakeWhiteSheetSpriteFont();
    XGroup* pGroup = MakeFacingGroup(pFont);
    XMFImpl::AppendInterface(pLayer->GetGroup(), QEB_FIELD_OFFSET(XInteriorNode, m_Children),
                             static_cast<IXSerializable*>(static_cast<XContainer*>(pGroup)));
    // Three frames: the sets keep nothing between frames but their buffers,
    // and the last picture is the first's.
    for (int iFrame = 0; iFrame < 3; ++iFrame) pRm->Render(1.0f / 60.0f, -1, -1);
    picture = test_support::CaptureFrameRgb(pRm, kFacingWidth, kFacingHeight);
    pRm->SetSceneScript(nullptr);
    pGroup->Release();
    pFont->Release();
  }
  test_support::ReleaseEglTestContext(pEgl);
  ASSERT_EQ(picture.size(), static_cast<size_t>(kFacingWidth) * kFacingHeight * 3);
  // Display pixel (x, y) from the top-left corner; the origin is (32, 16).
  auto at = [&picture](int32_t x, int32_t y) {
    const uint8_t* p = &picture[(static_cast<size_t>(kFacingHeight - 1 - y) * kFacingWidth + x) * 3];
    return std::vector<int>{p[0], p[1], p[2]};
  };
  const std::vector<int> kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255}, kGround{40, 40, 40};
  // The billboard: x 8 .. 15, y 12 .. 19.
  EXPECT_EQ(at(12, 16), kRed);
  EXPECT_EQ(at(9, 13), kRed);
  EXPECT_EQ(at(6, 16), kGround);
  // The plane-aligned sprite: x 28 .. 35.
  EXPECT_EQ(at(32, 16), kGreen);
  EXPECT_EQ(at(35, 19), kGreen);
  EXPECT_EQ(at(32, 22), kGround);
  // The particles: x 49 .. 54, the lower y 13 .. 18 and the upper 6 pixels
  // higher.
  EXPECT_EQ(at(52, 17), kBlue);
  EXPECT_EQ(at(52, 9), kBlue);
  EXPECT_EQ(at(52, 4), kGround);
  EXPECT_EQ(at(58, 16), kGround);
  EXPECT_EQ(at(22, 16), kGround);  // nothing between them
  EXPECT_EQ(at(42, 16), kGround);
}

}  // namespace
