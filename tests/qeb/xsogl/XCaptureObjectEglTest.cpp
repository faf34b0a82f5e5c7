// An object captured in 3-D, drawn by the render manager's frame on
// llvmpipe off screen (EGL without a display): a resource instance whose
// scene (one red sprite) stands hidden in the 3-D capture layer is drawn
// with the 3-D scratch camera into its rectangle of the scratch surface in
// the first frame, and shown from there on the window's layer.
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
#include "qeb/xrm/XResourceInstance.h"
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
#include "qeb/xsogl/XOpenGLRenderManager.h"
#include "tests/support/DrawActionStart.h"
#include "tests/support/EglTestContext.h"
#include "tests/support/GameDisplayRenderManager.h"
#include "tests/support/TestSceneScript.h"
#include "tests/qeb/xsogl/XOglSpriteSheetShader.h"

namespace {

constexpr int32_t kPictureWidth = 64, kPictureHeight = 32;

// A group holding one shape: a sprite of a half size at a depth, drawn
// with a white picture through a program of its own, red and of half size
// 10 at (0, 0, 100) unless told otherwise; with bDepth it tests and writes
// depth.
XGroup* MakeRedSpriteGroup(float fZ = 100.0f, float fHalf = 10.0f, XColor4ub colour = XColor4ub{255, 0, 0, 255},
                           bool bDepth = false) {
  XPsTexFont* pFont = MakeWhiteSheetSpriteFont();
  if (bDepth) {
    auto* pTest = XSNewContainer<XDepthTest>();
    auto* pWrite = XSNewContainer<XZBufferWriteEnable>();
    for (XContainer* pAttribute : {static_cast<XContainer*>(pTest), static_cast<XContainer*>(pWrite)}) {
      XMFImpl::AppendInterface(pFont, QEB_FIELD_OFFSET(XPsShaderInstance, m_ShaderAttributes),
                               static_cast<IXSerializable*>(pAttribute));
      pAttribute->Release();
    }
  }
  auto* pSprites = XSNewContainer<XSpriteSet>();
  XArrayResize<uint8_t>(pSprites->m_FrameNumber, 1)[0] = 0;
  XArrayResize<XCoord3f>(pSprites->m_Position, 1)[0] = XCoord3f{0.0f, 0.0f, fZ};
  XArrayResize<XVector2f>(pSprites->m_Size, 1)[0] = XVector2f{fHalf, fHalf};
  XArrayResize<XColor4ub>(pSprites->m_Color, 1)[0] = colour;
  XArrayResize<uint8_t>(pSprites->m_Enable, 1)[0] = 1;
  auto* pShape = XSNewContainer<XShape>();
  pShape->m_pShader = pFont;
  pShape->m_pGeometry = pSprites;
  auto* pGroup = XSNewContainer<XGroup>();
  XMFImpl::AppendInterface(pGroup, QEB_FIELD_OFFSET(XInteriorNode, m_Children),
                           static_cast<IXSerializable*>(static_cast<XContainer*>(pShape)));
  pShape->Release();
  return pGroup;
}

// The captured object: a resource instance whose visibility hides or shows
// its group.
class CapturedObject : public XResourceInstance {
 public:
  explicit CapturedObject(XGroup* pGroup) : m_pGroup(pGroup) { SetHidden(true); }
  int32_t GetResourceType() const override { return kRDT_Mesh; }
  const char* GetTypeName() const override { return "CapturedObject"; }
  HRESULT Update(float) override { return 0; }
  uint8_t GetSectionId() const override { return 0; }
  HRESULT FreeToPool() override { return 0; }
  HRESULT ApplyPosition(const XVector3f&) override { return 0; }
  HRESULT ApplyRotation(const XVector3f&) override { return 0; }
  HRESULT ApplyMatrix(const XMatrix43f&) override { return 0; }
  HRESULT ApplyScale(const XVector3f&) override { return 0; }
  HRESULT OnVisibilityChanged(bool bVisible) override {
    SetHidden(!bVisible);
    ++uChanges;
    return 0;
  }
  HRESULT OnFinalRelease() override { return 0; }
  void SetHidden(bool bHidden) {
    const uint8_t u = m_pGroup->GetObjectFlags();
    m_pGroup->SetObjectFlags(static_cast<uint8_t>(bHidden ? (u | 0x04u) : (u & ~0x04u)));
  }
  bool IsGroupHidden() const { return (m_pGroup->GetObjectFlags() & 0x04u) != 0; }
  uint32_t uChanges = 0;

 private:
  XGroup* m_pGroup;
};

// The capture's scene script on a window of the picture's size: the
// scratch pass (with bDepth a depth surface, which the pass is told to
// clear, as the game's is) and the window's pass, whose camera shows the
// picture's pixels.
struct CaptureScene {
  SceneLayer* pLayer = nullptr;    // the window's 'Win:P'
  SceneLayer* pLayer3D = nullptr;  // the 3-D capture's layer
  QebPtr<XCamera> pCamera;
};
void SetUpCaptureScene(XOpenGLRenderManager* pRm, bool bDepth, CaptureScene& rScene) {
  const std::string strScript =
      std::string(
          "Define Surface 'PrimScratch' Format 'ARGB8' Width 256 Height 256 MinFilter 'Nearest' "
          "MagFilter 'Nearest'\n") +
      (bDepth ? "Define Surface 'PrimScratchDepth' Format 'DEPTH24STENCIL8' Width 256 Height 256 "
                "MinFilter 'Nearest' MagFilter 'Nearest'\n"
                "Define Canvas 'DRC_PrimScratch' Colour 'PrimScratch' Depth 'PrimScratchDepth'\n"
                "Define Pass 'Pass_PrimScratch' Using Canvas 'DRC_PrimScratch' Transparent Clear Depth\n"
              : "Define Canvas 'DRC_PrimScratch' Colour 'PrimScratch' Depth None\n"
                "Define Pass 'Pass_PrimScratch' Using Canvas 'DRC_PrimScratch' Transparent\n") +
      "{\n 'Layer_PrimScratch'\n 'Layer_PrimScratch3D'\n}\n"
      "Define Pass 'Win' Using Canvas None Transparent Clear Colour(40,40,40,255)\n{\n 'P'\n}\n";
  SceneScript* pScript =
      test_support::InstallSceneScript(pRm, strScript.c_str(), kPictureWidth, kPictureHeight);
  ASSERT_NE(pScript, nullptr);
  ASSERT_TRUE(pRm->InitialiseCapture());
  rScene.pLayer = pScript->FindLayer("Win:P");
  rScene.pLayer3D = pScript->FindLayer("Pass_PrimScratch:Layer_PrimScratch3D");
  ASSERT_TRUE(rScene.pLayer && rScene.pLayer3D);
  rScene.pCamera = new XCamera;
  rScene.pCamera->SetFrustum(-kPictureWidth * 0.5f, kPictureWidth * 0.5f, -kPictureHeight * 0.5f,
                             kPictureHeight * 0.5f, -1.0f, 1.0f, true);
  EXPECT_EQ(pRm->SetLayerCamera("Win:P", static_cast<IXUnknown*>(rScene.pCamera.Get())), 0);
}

TEST(XCaptureObjectEglTest, AnObjectCapturedIn3DIsDrawnOnceWithTheScratchCameraAndShownFromItsRectangle) {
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
    CaptureScene scene;
    ASSERT_NO_FATAL_FAILURE(SetUpCaptureScene(pRm, false, scene));
    SceneLayer* pLayer = scene.pLayer;
    SceneLayer* pLayer3D = scene.pLayer3D;
    // The object's scene stands in the 3-D layer, hidden.
    XGroup* pGroup = MakeRedSpriteGroup();
    XMFImpl::AppendInterface(pLayer3D->GetGroup(), QEB_FIELD_OFFSET(XInteriorNode, m_Children),
                             static_cast<IXSerializable*>(static_cast<XContainer*>(pGroup)));
    CapturedObject object(pGroup);
    object.AddRef();  // the test's own reference

    // The capture: one kind-7 record of 20 x 20 pixels, the camera 100
    // units behind the sprite (it looks from its point towards +z's
    // (0, 0, 1)).
    XPrimitiveSystem& prims = pRm->GetPrimitiveSystem();
    prims.BeginCapture(nullptr, true);
    XPrimitive* pRecord = prims.AddPrimitive(pLayer->GetIndex(), true);
    ASSERT_NE(pRecord, nullptr);
    pRecord->uKind = XPrimitive::kCaptureObject;
    object.AddRef();
    pRecord->pObject = &object;
    pRecord->fX = -10.0f;
    pRecord->fY = 10.0f;
    pRecord->fWidth = 20.0f;
    pRecord->fHeight = 20.0f;
    pRecord->afPointA[2] = 200.0f;
    EXPECT_TRUE(prims.LayerHasPrimitives(pLayer3D->GetIndex()));
    CXPrimitiveCaptureNode* pNode = prims.EndCapture();
    ASSERT_NE(pNode, nullptr);
    EXPECT_EQ(pNode->m_fW, 20.0f);
    for (int iFrame = 0; iFrame < 2; ++iFrame) {
      EXPECT_TRUE(prims.DrawCapturedNode(pLayer->GetIndex(), 0, 0.0f, 0.0f, pNode));
      pRm->Render(1.0f / 60.0f, -1, -1);
    }
    // Shown for its draw only; the record's reference is given back.
    EXPECT_EQ(object.uChanges, 2u);
    EXPECT_TRUE(object.IsGroupHidden());
    EXPECT_EQ(object.GetRefCount(), 1u);
    XImage* pWindow = pRm->CaptureScreen(nullptr);
    ASSERT_NE(pWindow, nullptr);
    ASSERT_EQ(pWindow->m_Width, kPictureWidth);
    ASSERT_EQ(pWindow->m_Height, kPictureHeight);
    picture.assign(pWindow->GetData(), pWindow->GetData() + pWindow->GetStride(0) * kPictureHeight);
    const uint32_t uStride = pWindow->GetStride(0);
    pWindow->Release();
    auto at = [&](int32_t x, int32_t y) {
      const uint8_t* p = &picture[static_cast<size_t>(y) * uStride + static_cast<size_t>(x) * 3];
      return std::vector<int>{p[0], p[1], p[2]};
    };
    // The sprite fills the middle of the node's 20 x 20 pixels (half size
    // 10 at 100 units against a half view of 18.2: 5.5 pixels each way),
    // red; around it the surface stays clear and the window's grey shows,
    // as it does outside the node's square.
    EXPECT_EQ(at(32, 16), (std::vector<int>{255, 0, 0}));
    EXPECT_EQ(at(28, 16), (std::vector<int>{255, 0, 0}));
    EXPECT_EQ(at(24, 16), (std::vector<int>{40, 40, 40}));
    EXPECT_EQ(at(4, 16), (std::vector<int>{40, 40, 40}));
    pRm->SetSceneScript(nullptr);
    pGroup->Release();
    object.Release();
  }
  test_support::ReleaseEglTestContext(pEgl);
}

// The capture pass clears no depth of its own: each 3-D capture clears the
// depth of its rectangle. A far object captured again into the rectangle
// where a near one stood in the frame before draws whole (no depth of the
// near one is left to hide it), and so does the near one captured anew in
// another rectangle of the same frame.
TEST(XCaptureObjectEglTest, EachCaptureClearsTheDepthOfItsOwnRectangleSoNoneHidesBehindAnOlderOne) {
  StartDrawActionOnce();
  std::string strWhy;
  std::unique_ptr<sys::GlEglContext> pEgl = test_support::MakeEglTestContext(strWhy);
  if (!pEgl) GTEST_SKIP() << "no OpenGL through EGL here: " << strWhy;
  {
    test_support::GameDisplayRenderManager started;
    ASSERT_TRUE(started.Start(pEgl.get(), strWhy)) << strWhy;
    XOpenGLRenderManager* pRm = started.Get();
    ASSERT_TRUE(pRm && pRm->GetContext());
    CaptureScene scene;
    ASSERT_NO_FATAL_FAILURE(SetUpCaptureScene(pRm, true, scene));
    SceneLayer* pLayer = scene.pLayer;
    SceneLayer* pLayer3D = scene.pLayer3D;
    // Near: red, 100 units from the camera; far: green, 200 units, twice
    // the size (the same size on the picture).
    XGroup* pNearGroup = MakeRedSpriteGroup(100.0f, 10.0f, XColor4ub{255, 0, 0, 255}, true);
    XGroup* pFarGroup = MakeRedSpriteGroup(0.0f, 20.0f, XColor4ub{0, 255, 0, 255}, true);
    for (XGroup* pGroup : {pNearGroup, pFarGroup})
      XMFImpl::AppendInterface(pLayer3D->GetGroup(), QEB_FIELD_OFFSET(XInteriorNode, m_Children),
                               static_cast<IXSerializable*>(static_cast<XContainer*>(pGroup)));
    CapturedObject nearObject(pNearGroup), farObject(pFarGroup);
    nearObject.AddRef();  // the test's own references
    farObject.AddRef();
    XPrimitiveSystem& prims = pRm->GetPrimitiveSystem();
    auto capture = [&](CXPrimitiveCaptureNode* pNode, CapturedObject& rObject) {
      prims.BeginCapture(pNode, true);
      XPrimitive* pRecord = prims.AddPrimitive(pLayer->GetIndex(), true);
      EXPECT_NE(pRecord, nullptr);
      if (!pRecord) return prims.EndCapture();
      pRecord->uKind = XPrimitive::kCaptureObject;
      rObject.AddRef();
      pRecord->pObject = &rObject;
      pRecord->fX = -10.0f;
      pRecord->fY = 10.0f;
      pRecord->fWidth = 20.0f;
      pRecord->fHeight = 20.0f;
      pRecord->afPointA[2] = 200.0f;
      return prims.EndCapture();
    };
    std::vector<uint8_t> picture;
    uint32_t uStride = 0;
    // (The surface's texture is known to the window's layer from the first
    // frame's end: that frame shows the node untextured.)
    auto frame = [&](const std::vector<std::pair<CXPrimitiveCaptureNode*, float>>& shown, int iFrames) {
      for (int i = 0; i < iFrames; ++i) {
        for (const auto& [pNode, fX] : shown)
          EXPECT_TRUE(prims.DrawCapturedNode(pLayer->GetIndex(), 0, fX, 0.0f, pNode));
        pRm->Render(1.0f / 60.0f, -1, -1);
      }
      XImage* pWindow = pRm->CaptureScreen(nullptr);
      ASSERT_NE(pWindow, nullptr);
      uStride = pWindow->GetStride(0);
      picture.assign(pWindow->GetData(), pWindow->GetData() + uStride * kPictureHeight);
      pWindow->Release();
    };
    auto at = [&](int32_t x, int32_t y) {
      const uint8_t* p = &picture[static_cast<size_t>(y) * uStride + static_cast<size_t>(x) * 3];
      return std::vector<int>{p[0], p[1], p[2]};
    };
    const std::vector<int> kRed{255, 0, 0}, kGreen{0, 255, 0}, kGrey{40, 40, 40};
    // The near object first, shown left of the middle.
    CXPrimitiveCaptureNode* pFirst = capture(nullptr, nearObject);
    ASSERT_NE(pFirst, nullptr);
    const float fFirstX = pFirst->m_fX, fFirstY = pFirst->m_fY;
    ASSERT_NO_FATAL_FAILURE(frame({{pFirst, -16.0f}}, 2));
    EXPECT_EQ(at(16, 16), kRed);
    // The far one into the same rectangle, the near one into another.
    CXPrimitiveCaptureNode* pAgain = capture(pFirst, farObject);
    CXPrimitiveCaptureNode* pSecond = capture(nullptr, nearObject);
    ASSERT_TRUE(pAgain && pSecond);
    EXPECT_EQ(pAgain->m_fX, fFirstX) << "captured again in its place";
    EXPECT_EQ(pAgain->m_fY, fFirstY);
    EXPECT_TRUE(pSecond->m_fX != fFirstX || pSecond->m_fY != fFirstY);
    ASSERT_NO_FATAL_FAILURE(frame({{pAgain, -16.0f}, {pSecond, 16.0f}}, 1));
    for (const int32_t dx : {0, -4, 4}) {
      SCOPED_TRACE(dx);
      EXPECT_EQ(at(16 + dx, 16), kGreen) << "the far object, where the near one stood";
      EXPECT_EQ(at(48 + dx, 16), kRed) << "the near one in its new place";
    }
    EXPECT_EQ(at(16 - 10, 16), kGrey);
    pRm->SetSceneScript(nullptr);
    pNearGroup->Release();
    pFarGroup->Release();
    nearObject.Release();
    farObject.Release();
  }
  test_support::ReleaseEglTestContext(pEgl);
}

}  // namespace
