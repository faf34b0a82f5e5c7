// The damage geometry drawn through the render manager: a scene script's
// on-demand pass whose layer holds the geometry's shape with the damage
// programs, drawn by the engine's draw handler into the pass's canvas, on
// llvmpipe off screen (EGL, no X). The target must hold, bit for bit, the
// carved and added land the CPU's damage target computes from the same
// queue: blasts, girders over them, laser strikes with occluders, shapes cut
// at the world's edges.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/worldsystem/WS_DamageRaster.h"
#include "common/worldsystem/WS_RenderData.h"
#include "common/worldsystem/WS_ShaderProgram.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xctr/XFieldDescriptor.h"
#include "qeb/xctr/XMFImpl.h"
#include "qeb/xrm/SceneLayer.h"
#include "qeb/xrm/ScenePass.h"
#include "qeb/xrm/SceneScript.h"
#include "qeb/xs/XCamera.h"
#include "qeb/xs/XDisplayManager.h"
#include "qeb/xs/XNode.h"
#include "qeb/xs/XRenderCanvas.h"
#include "qeb/xs/XSpriteSet.h"
#include "qeb/xsogl/XGLDisplay.h"
#include "qeb/xsogl/XGLWindows.h"
#include "qeb/xsogl/XOglDrawAction.h"
#include "qeb/xsogl/XOpenGLRenderManager.h"
#include "sys/gl/SysGlEgl.h"
#include "tests/support/DrawActionStart.h"
#include "tests/support/EglTestContext.h"
#include "tests/support/TestSceneScript.h"

namespace {

// The damage pass and the occluder pass as the program's script has them;
// the occluder canvas here is RGBA (the stamps read its red).
constexpr const char* kScript =
    "Define Surface 'DRS_FullSurfaceColor' Format 'ARGB8' Width 8192 Height 4096 MinFilter 'Nearest' "
    "MagFilter 'Nearest'\n"
    "Define Surface 'DRS_OMGOccluder' Format 'ARGB8' Width 8192 Height 4096 MinFilter 'Nearest' "
    "MagFilter 'Nearest'\n"
    "Define Canvas 'DRC_FullSurface' Colour 'DRS_FullSurfaceColor' Depth None\n"
    "Define Canvas 'DRC_OMGOccluder' Colour 'DRS_OMGOccluder' Depth None\n"
    "Define Pass 'Pass_OMGOccluder' Using Canvas 'DRC_OMGOccluder' Transparent Disabled\n"
    "{\n 'Layer_OMGOccluder'\n}\n"
    "Define Pass 'DamagePass' Using Canvas 'DRC_FullSurface' Transparent Disabled\n"
    "{\n 'DamageLayer'\n 'Damage'\n}\n";

float PixelX(int32_t c) { return static_cast<float>(c) - 4096.0f + 0.5f; }
float PixelY(int32_t r) { return static_cast<float>(r) - 2048.0f + 0.5f; }

class WSDamageScriptPassTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StartDrawActionOnce();
    std::string strWhy;
    m_pEgl = test_support::MakeEglTestContext(strWhy);
    if (!m_pEgl) GTEST_SKIP() << "no OpenGL through EGL here: " << strWhy;
    m_uGame = XDisplayManager::GetInstance()->Create(new XGLDisplay, "Game", m_pEgl.get(), m_pEgl.get());
    ASSERT_NE(m_uGame, 0u);
    test_support::UseSourceShaderFiles(true);
    m_pRm = new XOpenGLRenderManager;
    XOpenGLRenderManager::c_pTheInstance = m_pRm.Get();
    XRenderInit init;
    ASSERT_EQ(m_pRm->Initialise(&init, nullptr, nullptr), 0);
    m_pScript = test_support::InstallSceneScript(m_pRm.Get(), kScript);
    ASSERT_NE(m_pScript, nullptr);
    XOglDrawAction::SetProgramFinder(&WS_RenderData::FindProgram);
  }
  void TearDown() override {
    if (!m_pEgl) return;
    if (m_pShape) m_pShape->Release();
    if (m_pShader) m_pShader->Release();
    if (m_pGeometry) m_pGeometry->Release();
    WS_ShaderProgram::ReleaseCamera(m_pCamera);
    WS_RenderData::Get().Release();
    XOglDrawAction::SetProgramFinder(nullptr);
    m_pRm->Shutdown();
    XOpenGLRenderManager::c_pTheInstance = nullptr;
    m_pRm = nullptr;
    test_support::UseSourceShaderFiles(false);
    XDisplayManager::GetInstance()->Destroy(m_uGame);
    test_support::ReleaseEglTestContext(m_pEgl);
  }

  // The geometry's shape in the pass's layer with the pass camera, over
  // the whole target; the target made and cleared.
  void SetUpPass() {
    m_pGeometry = WS_NewContainer<XDamageGeomSet>();
    ASSERT_TRUE(m_pGeometry->CreateQueues());
    m_pShader = WS_RenderData::CreateShaderInstance("WSDamage", "Root.System.WSDamageV.Vert",
                                                    "Root.System.WSDamageF.Frag", "ModelViewProj");
    ASSERT_NE(m_pShader, nullptr);
    m_pShape = WS_RenderData::CreateShape("Damage", m_pShader, m_pGeometry);
    ASSERT_NE(m_pShape, nullptr);
    SceneLayer* pLayer = m_pScript->FindLayer("DamagePass:Damage");
    ASSERT_NE(pLayer, nullptr);
    XMFImpl::AppendInterface(pLayer->GetRootNode(), QEB_FIELD_OFFSET(XInteriorNode, m_Children),
                             static_cast<IXSerializable*>(m_pShape));
    m_pCamera = WS_ShaderProgram::CreatePassCamera(8192.0f, 4096.0f);
    ASSERT_NE(m_pCamera, nullptr);
    ASSERT_EQ(m_pRm->SetLayerCamera("DamagePass:Damage", m_pCamera), 0);
    ScenePass* pPass = m_pScript->FindPass("DamagePass");
    ASSERT_NE(pPass, nullptr);
    pPass->SetViewport(0.0f, 0.0f, 8192.0f, 4096.0f);
    XOpenGLRenderManager::PassTarget target;
    ASSERT_TRUE(m_pRm->GetPassTarget(m_pScript->FindPass("Pass_OMGOccluder"), &target));
    ASSERT_TRUE(m_pRm->GetPassTarget(pPass, &target));
    EXPECT_EQ(target.iWidth, 8192);
    EXPECT_EQ(target.iHeight, 4096);
    // Drawn once empty, each canvas has its framebuffer; then the target is
    // cleared.
    ASSERT_EQ(m_pRm->RenderPassNow("Pass_OMGOccluder"), 0);
    ASSERT_EQ(m_pRm->RenderPassNow("DamagePass"), 0);
    const auto* pCanvas = static_cast<const XRenderCanvas*>(XContainerFromUnknown(pPass->GetRenderCanvas()));
    ASSERT_NE(pCanvas, nullptr);
    ASSERT_NE(pCanvas->m_FrameBuffer, 0u);
    m_uFramebuffer = pCanvas->m_FrameBuffer;
    WS_ShaderProgram::ClearTarget(m_uFramebuffer);
  }

  // Target pixels whose red (carved) or alpha (added) differ from the CPU
  // target's bits; pCarved counts the carved ones.
  size_t Differences(const WS_DamageRaster& raster, size_t* pCarved) const {
    constexpr int32_t kStrip = 256;
    std::vector<uint8_t> pixels(static_cast<size_t>(8192) * kStrip * 4);
    XGLWindows* gl = XGLWindows::GetInstance();
    const int32_t iPrevious = gl->GetBoundFramebuffer();
    gl->BindFramebuffer(XGL_FRAMEBUFFER, m_uFramebuffer);
    gl->PixelStorei(XGL_PACK_ALIGNMENT, 1);
    size_t uDifferent = 0;
    *pCarved = 0;
    for (int32_t r0 = 0; r0 < 4096; r0 += kStrip) {
      gl->ReadPixels(0, r0, 8192, kStrip, XGL_RGBA, XGL_UNSIGNED_BYTE, pixels.data());
      const uint8_t* p = pixels.data();
      for (int32_t r = r0; r < r0 + kStrip; ++r)
        for (int32_t c = 0; c < 8192; ++c, p += 4) {
          const bool bCarved = p[0] > 127, bAdded = p[3] > 127;
          *pCarved += bCarved;
          const bool bDiff = bCarved != raster.IsCarved(c, r) || bAdded != raster.IsAdded(c, r);
          uDifferent += bDiff;
        }
    }
    gl->BindFramebuffer(XGL_FRAMEBUFFER, static_cast<uint32_t>(iPrevious));
    return uDifferent;
  }

  std::unique_ptr<sys::GlEglContext> m_pEgl;
  uint32_t m_uGame = 0;
  QebPtr<XOpenGLRenderManager> m_pRm;
  SceneScript* m_pScript = nullptr;  // the manager's
  XDamageGeomSet* m_pGeometry = nullptr;
  XContainer* m_pShader = nullptr;
  XContainer* m_pShape = nullptr;
  XCamera* m_pCamera = nullptr;
  uint32_t m_uFramebuffer = 0;
};

TEST_F(WSDamageScriptPassTest, TheDamagePassDrawnThroughTheScriptHoldsWhatTheCpuTargetHolds) {
  ASSERT_NO_FATAL_FAILURE(SetUpPass());
  XDamageOmgEntry strike{PixelX(3000), PixelY(2400), 0, 60.0f, 200.0f, 15.0f, 2, {}};
  strike.occluders[0] = XDamageOccluder{PixelX(3000), PixelY(2300), 0, 80.0f, 6.0f, 10.0f};
  strike.occluders[1] = XDamageOccluder{PixelX(2990), PixelY(2260), 0, 5.0f, 30.0f, 0.0f};
  XDamageOmgEntry edge{-4090.0f, 2040.0f, 0, 40.0f, 60.0f, -30.0f, 1, {}};
  edge.occluders[0] = XDamageOccluder{-4090.0f, 2000.0f, 0, 30.0f, 3.0f, 0.0f};
  struct Entry {
    int iKind;  // 0 blast, 1 girder, 2 strike
    XDamageBlastEntry blast;
    XDamageGirderEntry girder;
    const XDamageOmgEntry* pStrike;
  };
  const Entry entries[] = {
      {0, {PixelX(100), PixelY(50), 0, 20.0f, 0, 0.3f}, {}, nullptr},    // on a pixel centre
      {0, {37.3f, -11.8f, 0, 63.7f, 0, 0.5f}, {}, nullptr},              // odd centre and size
      {1, {}, {30.0f, 2.5f, 40.0f, -10.0f, 0, 33.0f}, nullptr},          // a turned girder over it
      {0, {45.0f, -5.0f, 0, 17.0f, 0, 0.0f}, {}, nullptr},               // a blast through the girder
      {0, {-4096.0f, -2048.0f, 0, 90.0f, 0, 0.2f}, {}, nullptr},         // cut at the bottom-left corner
      {0, {4095.9f, 2047.9f, 0, 35.0f, 0, 0.2f}, {}, nullptr},           // and the top-right one
      {1, {}, {100000.0f, 3.0f, 0.0f, 700.0f, 0, 1.0f}, nullptr},        // longer than the world
      {2, {}, {}, &strike},                                              // a strike with two occluders
      {2, {}, {}, &edge},                                                // one reaching past the land
      {0, {PixelX(3000), PixelY(2300), 0, 9.0f, 0, 0.0f}, {}, nullptr},  // a blast where an occluder was
      {0, {1.0e9f, 0.0f, 0, 50.0f, 0, 0.0f}, {}, nullptr},               // off the land: nothing
  };
  for (const Entry& e : entries) {
    if (e.iKind == 0) {
      ASSERT_TRUE(m_pGeometry->AppendBlast(e.blast));
    } else if (e.iKind == 1) {
      ASSERT_TRUE(m_pGeometry->AppendGirder(e.girder));
    } else {
      ASSERT_TRUE(m_pGeometry->AppendOmg(*e.pStrike));
    }
  }
  WS_DamageRaster raster;
  raster.Apply(*m_pGeometry);

  QebAssertCapture asserts;
  const uint32_t uDrawnBefore = m_pRm->GetPassesDrawnNow();
  ASSERT_EQ(m_pRm->RenderPassNow("DamagePass"), 0);
  EXPECT_EQ(m_pRm->GetPassesDrawnNow(), uDrawnBefore + 1);
  // The draw handler drew every entry once and emptied the queues.
  EXPECT_EQ(m_pGeometry->m_SubmissionQueueCount, 0u);
  EXPECT_EQ(m_pGeometry->m_SubmissionQueueCountBLAST, 0u);
  size_t uCarved = 0;
  EXPECT_EQ(Differences(raster, &uCarved), 0u);
  EXPECT_GT(uCarved, 5000u);
  // The strike's beam (turned 15 degrees) carved 50 pixels below its apex,
  // and its occluder spared the land 100 below.
  EXPECT_TRUE(raster.IsCarved(3013, 2352));
  EXPECT_FALSE(raster.IsCarved(3026, 2303));

  // Drawn again with nothing queued, the target keeps what it holds.
  ASSERT_EQ(m_pRm->RenderPassNow("DamagePass"), 0);
  EXPECT_EQ(Differences(raster, &uCarved), 0u);
}

}  // namespace
