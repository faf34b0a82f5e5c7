// The rope drawn on a real driver (Mesa's llvmpipe through EGL's surfaceless
// platform) with the program's scene script and the rope's own programs: a
// frame of one flat colour shows the rope's texture along the rope, 5
// either side of it, and nothing elsewhere; without points it is gone.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/worldsystem/WS_RenderData.h"
#include "common/worldsystem/WS_ShaderProgram.h"
#include "game/render/NinjaRopeGraphicsMan.h"
#include "game/render/PostProcessor.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/Qebmo.h"
#include "qeb/xrm/SceneLayer.h"
#include "qeb/xrm/ScenePass.h"
#include "qeb/xrm/SceneScript.h"
#include "qeb/xrm/XBitmapDescriptor.h"
#include "qeb/xrm/XGraphicalResourceManager.h"
#include "qeb/xrm/XMeshDescriptor.h"
#include "qeb/xs/XCamera.h"
#include "qeb/xs/XCullSortAction.h"
#include "qeb/xs/XGraphSet.h"
#include "qeb/xs/XImage.h"
#include "qeb/xs/XPsTexture.h"
#include "qeb/xs/XTextureStage.h"
#include "qeb/xsogl/XGLDefs.h"
#include "qeb/xsogl/XGLWindows.h"
#include "qeb/xsogl/XOglDrawAction.h"
#include "tests/game/render/LocatorTestMesh.h"
#include "tests/qeb/xrm/XrmBundleTestSupport.h"
#include "tests/support/DrawActionStart.h"
#include "tests/support/EglTestContext.h"
#include "tests/support/GameDisplayRenderManager.h"
#include "tests/support/TestSceneScript.h"

namespace {

constexpr int32_t kRopeDrawSize = 64;

class NinjaRopeDrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StartDrawActionOnce();
    std::string strWhy;
    m_pEgl = test_support::MakeEglTestContext(strWhy);
    if (!m_pEgl) GTEST_SKIP() << "no OpenGL through EGL here: " << strWhy;
    ASSERT_TRUE(m_Display.Start(m_pEgl.get(), strWhy)) << strWhy;
    m_pRm = m_Display.Get();
    test_support::UseSourceShaderFiles(true);
    XOglDrawAction::SetProgramFinder(&WS_RenderData::FindProgram);
    xrmbundletest::StartClasses();
    XGraphicalResourceManager::RegisterKindPool(kRDT_Mesh, &XMeshDescriptor::GetPool());
    m_pKeepGrm = XGraphicalResourceManager::c_class.CreateInstance();
    m_pGrm = XGraphicalResourceManager::c_pTheInstance;
    ASSERT_NE(m_pGrm, nullptr);
    m_pGrm->SetMaxInstances(kRDT_Mesh, 16);
    m_pGrm->Initialise(&m_CullSort, nullptr);
    m_pScript = test_support::InstallProgramSceneScript(m_pRm, kRopeDrawSize, kRopeDrawSize);
    ASSERT_NE(m_pScript, nullptr);
    ASSERT_NE(m_pScript->FindLayer(NinjaRopeGraphicsMan::kRopeLayer), nullptr);
    // The middle layer's camera: the world from -32 to 32 each way.
    m_pCamera = new XCamera;
    const float h = kRopeDrawSize * 0.5f;
    m_pCamera->SetFrustum(-h, h, -h, h, -10.0f, 10.0f, true);
    ASSERT_EQ(m_pRm->SetLayerCamera(NinjaRopeGraphicsMan::kRopeLayer, static_cast<IXUnknown*>(m_pCamera.Get())), 0);
    // The post-processor puts the drawn scene on the screen.
    PostProcessor::DestroyInstance();
    PostProcessor::GetInstance()->Enable();
    // Every kind's meshes, and its texture: opaque white.
    for (int32_t i = 0; i < kRopeGraphics_RopeMax; ++i) {
      const RopeKindNames& names = NinjaRopeGraphicsMan::KindResources(i);
      m_Meshes.push_back(LocatorTestMesh(names.pszGrappleMesh, {}));
      QebPtr<XGraphSet> pSet = new XGraphSet();
      ASSERT_EQ(NinjaRopeGraphicsMan::CreateRopeMesh(static_cast<IXGraphSet*>(pSet.Get())), S_OK);
      QebPtr<XMeshDescriptor> pRope = new XMeshDescriptor();
      pRope->SetResourceId(names.pszRopeMesh);
      pRope->SetGraphSet(pSet);
      pRope->CopyFrom(pRope);
      m_Meshes.push_back(pRope);
      QebPtr<XBitmapDescriptor> pBitmap = new XBitmapDescriptor();
      pBitmap->SetResourceId(names.pszRopeTexture);
      XPsTexFont* pSheet = xrmbundletest::NewSheetShader();
      pBitmap->SetSpriteShader(pSheet);
      pSheet->Release();
      ASSERT_EQ(pBitmap->Load(), 0);
      XImage* pImage = XImage::Create();
      pImage->m_Width = 32;
      pImage->m_Height = 64;
      pImage->m_Format = XImage::kImageFormat_A8R8G8B8;
      pImage->AllocateLevels(true);
      uint8_t* pPixels = pImage->GetWritableData();
      for (uint32_t k = 0; pPixels != nullptr && k < pImage->GetDataSize(); ++k) pPixels[k] = 0xFF;
      pBitmap->GetImage()->m_Texture = pImage;  // the map takes the reference
      m_pGrm->RegisterDescriptor(pBitmap.Get());
      m_Bitmaps.push_back(pBitmap);
    }
    for (const QebPtr<XMeshDescriptor>& p : m_Meshes) m_pGrm->RegisterDescriptor(p);
    g_RopePoints.Clear();
    m_pMan = new NinjaRopeGraphicsMan();
    m_pMan->Initialize();
  }
  void TearDown() override {
    if (!m_pEgl) return;
    g_RopePoints.Clear();
    if (m_pMan) m_pMan->ReleaseGraphics();
    m_pMan = nullptr;
    if (m_pGrm != nullptr) {
      m_pGrm->FlushPendingFrees();
      m_pGrm->Shutdown();
      m_pGrm->SetSceneScript(nullptr);
    }
    m_Meshes.clear();
    m_Bitmaps.clear();
    m_pKeepGrm = nullptr;
    if (Qebmo* pQebmo = Qebmo::PeekInstance()) pQebmo->ReleaseObject(CLSID_XGraphicalResourceManager);
    PostProcessor::DestroyInstance();
    m_pCamera = nullptr;
    WS_RenderData::Get().Release();
    XOglDrawAction::SetProgramFinder(nullptr);
    if (m_uFramebuffer) WS_ShaderProgram::ReleaseTarget(m_uTarget, m_uFramebuffer);
    m_Display.Stop();
    test_support::UseSourceShaderFiles(false);
    test_support::ReleaseEglTestContext(m_pEgl);
  }
  std::vector<uint8_t> DrawFrame() {
    XGLWindows* gl = XGLWindows::GetInstance();
    if (!m_uFramebuffer) {
      EXPECT_TRUE(WS_ShaderProgram::CreateTarget(kRopeDrawSize, kRopeDrawSize, XGL_RGBA8, XGL_RGBA, m_uTarget,
                                                 m_uFramebuffer));
    }
    gl->BindFramebuffer(XGL_FRAMEBUFFER, m_uFramebuffer);
    gl->Viewport(0, 0, kRopeDrawSize, kRopeDrawSize);
    m_pRm->Render(1.0f / 60.0f, -1, -1);
    std::vector<uint8_t> pixels(static_cast<size_t>(kRopeDrawSize) * kRopeDrawSize * 4);
    gl->BindFramebuffer(XGL_FRAMEBUFFER, m_uFramebuffer);
    gl->ReadPixels(0, 0, kRopeDrawSize, kRopeDrawSize, XGL_RGBA, XGL_UNSIGNED_BYTE, pixels.data());
    return pixels;
  }
  static std::vector<int> Pixel(const std::vector<uint8_t>& frame, int x, int y) {
    const size_t at = (static_cast<size_t>(y) * kRopeDrawSize + static_cast<size_t>(x)) * 4;
    return {frame[at], frame[at + 1], frame[at + 2]};
  }

  std::unique_ptr<sys::GlEglContext> m_pEgl;
  test_support::GameDisplayRenderManager m_Display;
  XOpenGLRenderManager* m_pRm = nullptr;
  SceneScript* m_pScript = nullptr;
  XCullSortAction m_CullSort;
  QebPtr<IXUnknown> m_pKeepGrm;
  XGraphicalResourceManager* m_pGrm = nullptr;
  QebPtr<XCamera> m_pCamera;
  std::vector<QebPtr<XMeshDescriptor>> m_Meshes;
  std::vector<QebPtr<XBitmapDescriptor>> m_Bitmaps;
  QebPtr<NinjaRopeGraphicsMan> m_pMan;
  uint32_t m_uTarget = 0, m_uFramebuffer = 0;
};

TEST_F(NinjaRopeDrawTest, TheRopesTextureIsDrawnAlongTheRopeAndNowhereElse) {
  const float afColour[4] = {200.0f / 255.0f, 100.0f / 255.0f, 50.0f / 255.0f, 1.0f};
  m_pScript->FindPass("BackgroundToScreen")->SetClearColour(afColour);
  PostProcessor::GetInstance()->Update(1.0f / 60.0f);
  const std::vector<int> kClear = {200, 100, 50};
  const std::vector<int> kWhite = {255, 255, 255};
  // Across the picture through its middle (landscape y is the world's -y).
  g_RopePoints.Add(-24.0f, 0.0f);
  g_RopePoints.Add(24.0f, 0.0f);
  m_pMan->GraphicalUpdate(0.0f);
  ASSERT_TRUE(m_pMan->IsInitialised());
  const std::vector<uint8_t> rope = DrawFrame();
  const int c = kRopeDrawSize / 2;
  for (const auto& [x, y] : {std::pair{c, c}, std::pair{c - 20, c + 3}, std::pair{c + 20, c - 3}})
    EXPECT_EQ(Pixel(rope, x, y), kWhite) << x << ", " << y;
  // Beyond its half width, and past its ends.
  for (const auto& [x, y] : {std::pair{c, c + 8}, std::pair{c, c - 8}, std::pair{2, c}, std::pair{kRopeDrawSize - 3, c}})
    EXPECT_EQ(Pixel(rope, x, y), kClear) << x << ", " << y;

  // A frame without points: the rope is gone.
  m_pMan->GraphicalUpdate(0.0f);
  EXPECT_EQ(Pixel(DrawFrame(), c, c), kClear);
}

}  // namespace
