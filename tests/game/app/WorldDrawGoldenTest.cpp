// The first match's world drawn as the program draws it: its baked
// landscape layers and its water, put into the game scene script's layers
// and drawn by the frame's passes through the layers' camera, on llvmpipe
// off screen (EGL, no X), compared with a committed picture.
// Setting ZARNS_WRITE_GOLDEN=1 writes the picture anew instead.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "qeb/xbase/QebStorageAccess.h"
#include "game/render/PostProcessor.h"
#include "common/eventsystem/ES_System.h"
#include "common/worldsystem/WS_Baker.h"
#include "common/worldsystem/WS_CollisionManager.h"
#include "common/worldsystem/WS_DamagePass.h"
#include "common/worldsystem/WS_DestructionManager.h"
#include "common/worldsystem/WS_Geometry.h"
#include "common/worldsystem/WS_RenderData.h"
#include "common/worldsystem/WS_Report.h"
#include "common/worldsystem/WS_ShaderProgram.h"
#include "common/worldsystem/WS_System.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xrm/SceneLayer.h"
#include "qeb/xrm/SceneScript.h"
#include "qeb/xs/XCamera.h"
#include "qeb/xs/XDisplayManager.h"
#include "qeb/xs/XImage.h"
#include "qeb/xs/XImageFiles.h"
#include "qeb/xs/XImageRef.h"
#include "qeb/xs/XPsShaderInstance.h"
#include "qeb/xs/XPsShape.h"
#include "qeb/xs/XPsTexture.h"
#include "qeb/xs/XTextureStage.h"
#include "qeb/xs/XUniform.h"
#include "game/render/ShaderUniform.h"
#include "qeb/xctr/XFieldDescriptor.h"
#include "qeb/xctr/XMFImpl.h"
#include "qeb/xs/XSActionMethods.h"
#include "qeb/xs/XSpriteSet.h"
#include "qeb/xs/XCullSortAction.h"
#include "qeb/xsogl/XGLDisplay.h"
#include "qeb/xsogl/XGLWindows.h"
#include "qeb/xsogl/XOglContext.h"
#include "qeb/xsogl/XOglDrawAction.h"
#include "qeb/xsogl/XOpenGLRenderManager.h"
#include "qeb/xspx/ParticleService.h"
#include "qeb/xspx/XEmitterEntity.h"
#include "qeb/xspx/XParticleEmitter.h"
#include "qeb/xrm/XMeshInstance.h"
#include "tests/common/worldsystem/WS_MeshTestSupport.h"
#include "tests/common/worldsystem/WS_ResourceTestSupport.h"
#include "qeb/xrm/XCustomInstance.h"
#include "tests/game/app/FirstWorldTestSupport.h"
#include "tests/qeb/xrm/XrmBundleTestSupport.h"
#include "tests/qeb/xrm/XrmTestKind.h"
#include "tests/support/DrawActionStart.h"
#include "tests/support/EglTestContext.h"
#include "tests/support/GoldenPicture.h"
#include "tests/support/TestSceneScript.h"
#include "tests/qeb/xspx/ParticleLibraryStart.h"
#include "tests/support/PrimitiveRecords.h"

namespace {

constexpr int32_t kWidth = 384;
constexpr int32_t kHeight = 192;

// The water's waves held at one moment: frames are compared pixel for
// pixel, and the first world's waves move with the clock.
uint32_t StillWavesClockMs() { return 1000; }

std::string GoldenPath() {
  return test_support::SourceDataFolder() + "/../tests/game/app/golden/FirstWorldLandAndWater.png";
}

class WorldDrawGoldenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StartDrawActionOnce();
    std::string strWhy;
    m_pEgl = test_support::MakeEglTestContext(strWhy);
    if (!m_pEgl) GTEST_SKIP() << "no OpenGL through EGL here: " << strWhy;
    XDisplayManager* pDisplays = XDisplayManager::GetInstance();
    m_uGame = pDisplays->Create(new XGLDisplay, "Game", m_pEgl.get(), m_pEgl.get());
    ASSERT_NE(m_uGame, 0u);
    test_support::UseSourceShaderFiles(true);
    m_pRm = new XOpenGLRenderManager;
    XOpenGLRenderManager::c_pTheInstance = m_pRm.Get();
    m_pRm->SetWaveClock(&StillWavesClockMs);
    XRenderInit init;
    ASSERT_EQ(m_pRm->Initialise(&init, nullptr, nullptr), 0);
    ASSERT_NE(m_pRm->GetDrawAction(), nullptr);
    // The game's own scene script: its passes clear the frame and hold the
    // water passes.
    ASSERT_NE(test_support::InstallProgramSceneScript(m_pRm.Get(), kWidth, kHeight), nullptr);
    // As the program wires the world's drawing where the match is shown.
    WS_RenderData::SetDrawingEnabled(true);
    XOglDrawAction::SetProgramFinder(&WS_RenderData::FindProgram);
    XOglDrawAction::SetTextureFinder(&WS_RenderData::FindTexture);
    ASSERT_TRUE(WS_RenderData::Get().AttachToRenderManager());
    // The world's custom resources, as the program's start-up loads them.
    m_pResources = std::make_unique<wstest::WorldResourceScope>();
    ASSERT_TRUE(m_pResources->IsReady());
    // The world draws into the script's picture, which the post-processor's
    // combination puts on the screen.
    PostProcessor::DestroyInstance();
    PostProcessor::GetInstance()->Enable();
    // Without the application's cameras, one of the test's for the
    // full-screen layers.
    m_pPostCamera = new XCamera;
    for (const char* pszLayer : {"PostProcessA:CombineLayers", "EffectsPass:EffectsLayer"})
      ASSERT_EQ(m_pRm->SetLayerCamera(pszLayer, static_cast<IXUnknown*>(m_pPostCamera.Get())), 0);
  }
  void TearDown() override {
    if (!m_pEgl) return;
    WS_RenderData::Get().Release();
    WS_RenderData::SetDrawingEnabled(false);
    XOglDrawAction::SetProgramFinder(nullptr);
    XOglDrawAction::SetTextureFinder(nullptr);
    WS_System::DestroyInstance();
    ES_System::DestroyInstance();
    PostProcessor::DestroyInstance();
    m_pPostCamera = nullptr;
    m_pResources.reset();
    if (m_uFramebuffer) WS_ShaderProgram::ReleaseTarget(m_uTarget, m_uFramebuffer);
    m_pRm->Shutdown();
    XOpenGLRenderManager::c_pTheInstance = nullptr;
    m_pRm = nullptr;
    test_support::UseSourceShaderFiles(false);
    XDisplayManager::GetInstance()->Destroy(m_uGame);
    test_support::ReleaseEglTestContext(m_pEgl);
  }


  // The first world loaded as the program loads it, its land passes run
  // after the clear sequence's ticks, seen over the island's left part.
  static void LoadFirstWorldInView(WS_System* pWorld) {
    ASSERT_TRUE(pWorld->Initialise(WS_System::WS_MODE_RUNTIME, "", false));
    pWorld->Update(1.0f / 60.0f);
    std::vector<uint8_t> world;
    ASSERT_TRUE(apptest::LoadFirstWorld(world));
    pWorld->Update(1.0f / 60.0f);
    for (int i = 0; i < 4; ++i) wstest::LandTick();
    WS_RenderData::Get().SetView(850.0f, -700.0f, 720.0f, static_cast<float>(kWidth) / kHeight);
    pWorld->Update(1.0f / 60.0f);
  }

  // A pixel (red, green, blue) of a pass's off-screen target.
  // The RGBA bytes of a w x h rectangle of the pass's target, rows bottom
  // to top.
  static std::vector<uint8_t> ReadPassRect(ScenePass* pPass, int32_t x, int32_t y, int32_t w, int32_t h) {
    XGLWindows* gl = XGLWindows::GetInstance();
    XOpenGLRenderManager::PassTarget target;
    EXPECT_TRUE(QebGetOpenGLRenderManager()->GetPassTarget(pPass, &target)) << pPass->GetName();
    uint32_t uFramebuffer = 0;
    gl->GenFramebuffers(1, &uFramebuffer);
    gl->BindFramebuffer(XGL_FRAMEBUFFER, uFramebuffer);
    gl->FramebufferTexture2D(XGL_FRAMEBUFFER, XGL_COLOR_ATTACHMENT0, XGL_TEXTURE_2D, target.uTexture, 0);
    std::vector<uint8_t> rgba(static_cast<size_t>(w) * static_cast<size_t>(h) * 4u, 0);
    gl->ReadPixels(x, y, w, h, XGL_RGBA, XGL_UNSIGNED_BYTE, rgba.data());
    gl->BindFramebuffer(XGL_FRAMEBUFFER, 0);
    gl->DeleteFramebuffers(1, &uFramebuffer);
    return rgba;
  }
  static std::tuple<int, int, int> ReadPassPixel(ScenePass* pPass, int32_t x, int32_t y) {
    const std::vector<uint8_t> rgba = ReadPassRect(pPass, x, y, 1, 1);
    return std::tuple<int, int, int>{rgba[0], rgba[1], rgba[2]};
  }
  // Two colours within a few levels of each other (llvmpipe's filtering).
  static bool NearColour(std::tuple<int, int, int> a, std::tuple<int, int, int> b) {
    return std::abs(std::get<0>(a) - std::get<0>(b)) <= 8 && std::abs(std::get<1>(a) - std::get<1>(b)) <= 8 &&
           std::abs(std::get<2>(a) - std::get<2>(b)) <= 8;
  }

  // One frame into a target of the picture's size; its pixels, bottom row
  // first.
  std::vector<uint8_t> DrawFrame() {
    XGLWindows* gl = XGLWindows::GetInstance();
    if (!m_uFramebuffer) {
      EXPECT_TRUE(
          WS_ShaderProgram::CreateTarget(kWidth, kHeight, XGL_RGBA8, XGL_RGBA, m_uTarget, m_uFramebuffer));
    }
    gl->BindFramebuffer(XGL_FRAMEBUFFER, m_uFramebuffer);
    gl->Viewport(0, 0, kWidth, kHeight);
    PostProcessor::GetInstance()->Update(m_fPostTime += 1.0f / 60.0f);
    m_pRm->Render(1.0f / 60.0f, -1, -1);
    std::vector<uint8_t> pixels(static_cast<size_t>(kWidth) * kHeight * 4);
    gl->BindFramebuffer(XGL_FRAMEBUFFER, m_uFramebuffer);
    gl->ReadPixels(0, 0, kWidth, kHeight, XGL_RGBA, XGL_UNSIGNED_BYTE, pixels.data());
    return pixels;
  }

  std::unique_ptr<sys::GlEglContext> m_pEgl;
  std::unique_ptr<wstest::WorldResourceScope> m_pResources;
  float m_fPostTime = 0.0f;
  QebPtr<XCamera> m_pPostCamera;
  uint32_t m_uGame = 0;
  QebPtr<XOpenGLRenderManager> m_pRm;
  uint32_t m_uTarget = 0;
  uint32_t m_uFramebuffer = 0;
};

TEST_F(WorldDrawGoldenTest, TheFirstWorldsLandAndWaterMatchTheirPicture) {
  // As in the program, the world system runs its frames before a match: the
  // water is set up then, and shown once a world is loaded.
  ASSERT_TRUE(WS_System::GetInstance()->Initialise(WS_System::WS_MODE_RUNTIME, "", false));
  WS_System::GetInstance()->Update(1.0f / 60.0f);
  std::vector<uint8_t> world;
  ASSERT_TRUE(apptest::LoadFirstWorld(world));
  WS_System* pWorld = WS_System::GetInstance();
  // The loaded world's middle layer is drawn from its one stored cell, with
  // its background layer's texture behind it.
  const WS_Geometry& middle = pWorld->GetBaker()->GetBakedLayer(2)->GetGrid().GetGeometry();
  ASSERT_TRUE(middle.IsCreated());
  const XLandscapeGeomSet* pSet = middle.GetGeoSet().GetGeomSet();
  ASSERT_NE(pSet, nullptr);
  ASSERT_EQ(pSet->m_Tiles.size(), 1u);
  EXPECT_NE(pSet->m_TileTextures[pSet->m_Tiles[0]], 0u);
  // It is the custom instance of "WSLandscapeMID", standing in its layer
  // with the layer's shape below it.
  ASSERT_NE(middle.GetGeoSet().GetInstance(), nullptr);
  EXPECT_STREQ(middle.GetGeoSet().GetInstance()->GetDescriptor()->GetId(), "WSLandscapeMID");
  EXPECT_EQ(static_cast<XContainer*>(middle.GetGeoSet().GetInstance()->GetCustomNode()),
            static_cast<XContainer*>(middle.GetGeoSet().GetShape()));
  EXPECT_TRUE(WS_RenderData::Get().IsInLayer("FWDP_Transparent:WS_LandscapeMID",
                                             middle.GetGeoSet().GetInstance()->GetRootNode()));
  // The water: the full-quality shapes are drawn, the low-quality ones not.
  const WS_WaterGeomManager& water = pWorld->GetWaterGeomManager();
  ASSERT_NE(water.GetRecord(true, 0).m_pInstance, nullptr);
  ASSERT_NE(water.GetRecord(false, 0).m_pInstance, nullptr);
  EXPECT_TRUE(WS_RenderData::Get().IsInLayer("WaterPassBack:DRL_WaterLayer",
                                             water.GetRecord(true, 0).m_pInstance->GetRootNode()));
  EXPECT_FALSE(WS_RenderData::Get().IsInLayer("WaterPassBack:DRL_WaterLayer",
                                              water.GetRecord(false, 0).m_pInstance->GetRootNode()));
  pWorld->Update(1.0f / 60.0f);
  // The land passes run after the logic ticks: the clear sequence, then a
  // blast carved into the island's top, which the drawn land shows.
  WS_DestructionManager& damage = pWorld->GetDestructionManager();
  auto tick = [] { wstest::LandTick(); };
  for (int i = 0; i < 4; ++i) tick();
  ASSERT_NE(damage.GetDamagePass(), nullptr);
  // The girders are drawn in the middle layer, after the landscape.
  // They are the custom instance "Girder", the shape below its root group.
  ASSERT_NE(damage.GetGirderShape(), nullptr);
  ASSERT_NE(damage.GetGirderInstance(), nullptr);
  EXPECT_STREQ(damage.GetGirderInstance()->GetDescriptor()->GetId(), "Girder");
  EXPECT_EQ(static_cast<const XContainer*>(damage.GetGirderInstance()->GetCustomNode()), damage.GetGirderShape());
  const XContainer* pGirders = damage.GetGirderInstance()->GetRootNode();
  EXPECT_TRUE(WS_RenderData::Get().IsInLayer("FWDP_Transparent:WS_LandscapeMID", pGirders));
  XGroup* pMiddle = WS_RenderData::Get().FindLayer("FWDP_Transparent:WS_LandscapeMID");
  ASSERT_NE(pMiddle, nullptr);
  EXPECT_EQ(XSListEntry(pMiddle->m_Children, XSListCount(pMiddle->m_Children) - 1), pGirders);
  // A girder baked over the water, one over the island's edge cut by the
  // blast, and the girder tool's preview of a third.
  WS_DMGirderDesc girder{};
  girder.width = 160.0f;
  girder.height = 12.0f;
  girder.state = WS_DMGirderDesc::kStateLive;
  for (const auto& [x, y, angle] : {std::tuple{1100.0f, -700.0f, 0.0f}, std::tuple{520.0f, -60.0f, 30.0f}}) {
    girder.x = x;
    girder.y = y;
    girder.angle = angle;
    ASSERT_NE(damage.Add(0.0f, girder), nullptr);
    damage.BakeGirder(0.0f, girder);
  }
  girder.x = 1300.0f;
  girder.y = -400.0f;
  girder.angle = -20.0f;
  girder.textureIndex = 1;
  ASSERT_NE(damage.Add(0.0f, girder), nullptr);
  ASSERT_NE(damage.Add(0.0f, 500.0f, -100.0f, 0.0f, 80.0f, 1.0f, true), nullptr);
  tick();
  tick();
  EXPECT_EQ(pWorld->GetCollisionManager().IsPixelSolid(500, -130), 0u);
  EXPECT_NE(pWorld->GetCollisionManager().IsPixelSolid(1100, -700), 0u);
  ASSERT_NE(damage.GetGirderGeometry(), nullptr);
  EXPECT_EQ(damage.GetGirderGeometry()->m_GirdersCount, 3);
  for (uint32_t i = 0; i < XGirderGeomSet::kTextures; ++i)
    EXPECT_NE(damage.GetGirderGeometry()->m_TextureHandles[i], 0u) << i;

  // The island, the rock and the building, with the water below them and
  // the girders.
  // The world's groups sit in the script's layers, which the frame draws;
  // without a camera of the application's the layers show the world camera.
  SceneScript* pScript = m_pRm->GetSceneScript();
  for (const char* pszLayer : WS_RenderData::kLayerNames) {
    SceneLayer* pLayer = pScript->FindLayer(pszLayer);
    ASSERT_NE(pLayer, nullptr) << pszLayer;
    XInteriorNode* pRoot = pLayer->GetRootNode();
    // After the layer's own group.
    ASSERT_EQ(XSListCount(pRoot->m_Children), 2u) << pszLayer;
    EXPECT_EQ(XSListEntry(pRoot->m_Children, 1), WS_RenderData::Get().FindLayer(pszLayer)) << pszLayer;
    EXPECT_EQ(m_pRm->FindLayerCamera(pszLayer), static_cast<IXUnknown*>(WS_RenderData::Get().GetCamera()));
  }
  WS_RenderData::Get().SetView(850.0f, -700.0f, 720.0f, static_cast<float>(kWidth) / kHeight);
  const std::vector<uint8_t> frame = DrawFrame();
  EXPECT_EQ(DrawFrame(), frame) << "two frames of the same world differ";
  EXPECT_EQ(m_pRm->GetDrawAction()->m_uFailedLinks, 0u);
  // The culled middle layer held the landscape and the girders, in the
  // transparent bin its pass draws.
  const auto uMiddle = static_cast<uint32_t>(pScript->FindLayer("FWDP_Transparent:WS_LandscapeMID")->GetIndex());
  EXPECT_GE(m_pRm->GetCullSortAction()->GetBinItemCount(2 * uMiddle + 1), 2u);
  EXPECT_EQ(m_pRm->GetCullSortAction()->GetBinItemCount(2 * uMiddle), 0u);

  // The application's camera, once bound to the layers, is the one the
  // world is seen through: moved 150 units left it shows the island 20
  // pixels further right; given back, the world camera's picture returns.
  {
    QebPtr<XCamera> pCamera = new XCamera;
    const float fTop = 720.0f / 6000.0f, fRight = fTop * kWidth / kHeight;
    pCamera->SetFrustum(-fRight, fRight, -fTop, fTop, 10.0f, 40000.0f, false);
    pCamera->SetUpVector(XVector3f{0.0f, 1.0f, 0.0f});
    pCamera->SetPosition(XVector3f{700.0f, -700.0f, 6000.0f});
    pCamera->SetLookAt(XVector3f{700.0f, -700.0f, 0.0f});
    for (const char* pszLayer : WS_RenderData::kLayerNames) m_pRm->SetLayerCamera(pszLayer, pCamera.Get());
    const std::vector<uint8_t> moved = DrawFrame();
    // The land lies at z = 0, so its picture moves whole; compare rows above
    // the water line (the water's far end moves less).
    size_t uCompared = 0, uSame = 0, uChanged = 0;
    for (int32_t y = kHeight / 2; y < kHeight; ++y)
      for (int32_t x = 20; x < kWidth; ++x) {
        const size_t a = (static_cast<size_t>(y) * kWidth + static_cast<size_t>(x)) * 4;
        const size_t b = a - 20 * 4;
        bool bSame = true, bChanged = false;
        for (size_t c = 0; c < 3; ++c) {
          bSame &= std::abs(int(moved[a + c]) - int(frame[b + c])) <= 8;
          bChanged |= std::abs(int(moved[a + c]) - int(frame[a + c])) > 8;
        }
        ++uCompared;
        uSame += bSame ? 1 : 0;
        uChanged += bChanged ? 1 : 0;
      }
    EXPECT_GE(uSame * 100, uCompared * 97) << uSame << " of " << uCompared;
    EXPECT_GE(uChanged * 100, uCompared * 5) << uChanged << " of " << uCompared;
    for (const char* pszLayer : WS_RenderData::kLayerNames)
      m_pRm->SetLayerCamera(pszLayer, static_cast<IXUnknown*>(WS_RenderData::Get().GetCamera()));
    EXPECT_EQ(DrawFrame(), frame);
  }

  // Within a tolerance for llvmpipe's rounding (filtering and blending may
  // differ by a few levels between Mesa builds, and a few edge pixels may
  // fall the other way): at most 0.25 % of the pixels off.
  test_support::ExpectGoldenPicture(frame, kWidth, kHeight, GoldenPath(), static_cast<size_t>(kWidth * kHeight / 400));
}

// The world's ambient map, bound to the context as the world's information
// binds it, lights the drawn land by where it lies in the world: the map's
// first row the bottom of its rectangle. A map of a black row under a white
// one, whose rectangle parts across the island, darkens the land below that
// line and brightens it above; the water and the sky are not lit, and a
// rectangle with no area lights nothing.
TEST_F(WorldDrawGoldenTest, TheAmbientMapLightsTheLandByItsPlaceInTheWorld) {
  WS_System* pWorld = WS_System::GetInstance();
  ASSERT_NO_FATAL_FAILURE(LoadFirstWorldInView(pWorld));
  XOglContext* pContext = m_pRm->GetContext();
  ASSERT_NE(pContext, nullptr);
  // Without the world's bundle no map was found: the land is unlit.
  ASSERT_FALSE(pWorld->GetWorldInfo().IsAmbientMapApplied());
  pContext->SetAmbientMapRect(0.0f, 0.0f, 0.0f, 0.0f);
  const std::vector<uint8_t> unlit = DrawFrame();

  QebPtr<XTextureMap> pStage = new XTextureMap;
  XImage* pImage = XImage::Create();
  pImage->m_Name = "AmbientMap";
  pImage->m_Width = 1;
  pImage->m_Height = 2;
  pImage->m_Format = XImage::kImageFormat_A8R8G8B8;
  ASSERT_TRUE(pImage->AllocateLevels(true));
  uint8_t* pTexels = pImage->GetWritableData();
  // The first row black, the second white (the light reads no alpha).
  for (int i = 0; i < 4; ++i) {
    pTexels[i] = 0;
    pTexels[4 + i] = 255;
  }
  pStage->m_Texture = pImage;
  pStage->m_AddressModeS = pStage->m_AddressModeT = kAddressModeClamp;
  pStage->m_MinFilter = pStage->m_MagFilter = kFilterModeNearest;
  ASSERT_EQ(pContext->BindTextureStage(pStage.Get()), 0);
  // The island's land in the middle of the view runs from y -299 to -61:
  // the rectangle parts half way.
  const WS_CollisionManager& collision = pWorld->GetCollisionManager();
  ASSERT_NE(collision.IsPixelSolid(850, -299), 0u);
  ASSERT_NE(collision.IsPixelSolid(850, -61), 0u);
  ASSERT_EQ(collision.IsPixelSolid(850, -57), 0u);
  const float fPart = -180.0f;
  pContext->SetAmbientMapRect(-4096.0f, fPart - 700.0f, 8192.0f, 1400.0f);
  const std::vector<uint8_t> lit = DrawFrame();

  // Rows bottom first: every darkened pixel lies lower than every
  // brightened one, and nothing else changed colour either way.
  int32_t iHighestDark = -1, iLowestBright = kHeight;
  size_t uDarker = 0, uBrighter = 0;
  for (int32_t y = 0; y < kHeight; ++y)
    for (int32_t x = 0; x < kWidth; ++x) {
      const size_t i = (static_cast<size_t>(y) * kWidth + static_cast<size_t>(x)) * 4;
      int iUp = 0, iDown = 0;
      for (size_t c = 0; c < 3; ++c) {
        const int iDelta = int(lit[i + c]) - int(unlit[i + c]);
        iUp = std::max(iUp, iDelta);
        iDown = std::max(iDown, -iDelta);
      }
      ASSERT_FALSE(iUp > 1 && iDown > 1) << "a pixel both darkened and brightened at " << x << ", " << y;
      if (iDown > 4) {
        ++uDarker;
        iHighestDark = std::max(iHighestDark, y);
      }
      if (iUp > 4) {
        ++uBrighter;
        iLowestBright = std::min(iLowestBright, y);
      }
    }
  EXPECT_GT(uDarker, 1000u) << "too little land darkened below the line";
  EXPECT_GT(uBrighter, 1000u) << "too little land brightened above the line";
  EXPECT_LT(iHighestDark, iLowestBright) << "the map's first row does not light the bottom of its rectangle";

  // A rectangle of no area lights nothing: the unlit frame again.
  pContext->SetAmbientMapRect(-4096.0f, -1400.0f, 8192.0f, 0.0f);
  EXPECT_EQ(DrawFrame(), unlit);
}

// The landscape's cells live only on the graphics side. When the render
// context is lost, a world loaded from its file (as the game loads it) has
// them read again from that file and draws as before; one whose cells
// cannot be read again draws no land.
TEST_F(WorldDrawGoldenTest, ALostRenderContextReadsTheLandscapesCellsAgainFromTheWorldsFile) {
  WS_System* pWorld = WS_System::GetInstance();
  ASSERT_TRUE(pWorld->Initialise(WS_System::WS_MODE_RUNTIME, "", false));
  pWorld->Update(1.0f / 60.0f);
  // The path is a plain file path: read it through the plain file system,
  // whatever storage an earlier test of this program left current.
  QebSetPresetDefaultFileSystem(nullptr);
  QebReleaseDefaultFileSystem();
  const std::string strPath = test_support::DataFolder() + "/Missions/FirstWorld.bkw";
  std::string strWhy;
  ASSERT_TRUE(BakedWorldLoader::LoadPath(strPath.c_str(), strWhy)) << strWhy;
  EXPECT_EQ(BakedWorldLoader::GetCellSourcePath(), strPath);
  pWorld->Update(1.0f / 60.0f);
  auto tick = [] { wstest::LandTick(); };
  for (int i = 0; i < 4; ++i) tick();
  WS_RenderData::Get().SetView(850.0f, -700.0f, 720.0f, static_cast<float>(kWidth) / kHeight);
  const std::vector<uint8_t> before = DrawFrame();
  const XLandscapeGeomSet* pSet =
      pWorld->GetBaker()->GetBakedLayer(2)->GetGrid().GetGeometry().GetGeoSet().GetGeomSet();
  ASSERT_NE(pSet, nullptr);
  ASSERT_EQ(pSet->m_Tiles.size(), 1u);
  const uint32_t uTile = pSet->m_Tiles[0];

  std::vector<std::string> reports;
  static std::vector<std::string>* s_pReports = nullptr;
  s_pReports = &reports;
  WS_SetReportCallback([](int32_t, const char* pszText) { s_pReports->push_back(pszText); });
  pWorld->OnRenderContextLost();
  EXPECT_NE(pSet->m_TileTextures[uTile], 0u) << "the stored cell has a texture again";
  const WS_LayerGrid& grid = pWorld->GetBaker()->GetBakedLayer(2)->GetGrid();
  EXPECT_NE(grid.GetCell(uTile % grid.GetCellWidth(), uTile / grid.GetCellWidth())->m_uTexture, 0u);
  tick();
  EXPECT_EQ(DrawFrame(), before);

  // A world that cannot be read again (the source gone) leaves the cells
  // without textures: the frame loses its land.
  const WS_Baker::CellSourceFn pfnSource = WS_Baker::GetCellSource();
  ASSERT_NE(pfnSource, nullptr);
  WS_Baker::SetCellSource(nullptr);
  pWorld->OnRenderContextLost();
  WS_SetReportCallback(nullptr);
  s_pReports = nullptr;
  EXPECT_EQ(pSet->m_TileTextures[uTile], 0u);
  tick();
  EXPECT_NE(DrawFrame(), before);
  const auto told = [&reports](const char* pszText) {
    return std::count_if(reports.begin(), reports.end(),
                         [pszText](const std::string& s) { return s.find(pszText) != std::string::npos; });
  };
  EXPECT_EQ(told("cells read again from the world's file"), 1);
  EXPECT_EQ(told("not drawn until a world is loaded again"), 1);

  // A section other than the one the layers were read from is refused
  // before any cell gets a texture.
  std::vector<uint8_t> bytes(8, 0);
  IXMemoryMappedStream* pShort = QebCreateMemoryStream(bytes.data(), static_cast<uint32_t>(bytes.size()));
  EXPECT_FALSE(pWorld->GetBaker()->ReloadCellTextures(pShort));
  pShort->Release();
  EXPECT_EQ(pSet->m_TileTextures[uTile], 0u);
  WS_Baker::SetCellSource(pfnSource);
}

// A layer's primitive records are drawn in its pass through the layer's
// camera: a flat quad and a line where they were put, records of a lower
// order key under those of a higher one, and nothing once the frame has
// spent them.
TEST_F(WorldDrawGoldenTest, APrimitiveLayerDrawsItsQuadsAndLinesThroughItsCamera) {
  const char* const pszLayer = "EffectsPass:EffectsLayer";
  SceneLayer* pLayer = m_pRm->GetSceneScript()->FindLayer(pszLayer);
  ASSERT_NE(pLayer, nullptr);
  XPrimitiveSystem& prims = m_pRm->GetPrimitiveSystem();
  ASSERT_TRUE(prims.CreateLayerStorage(pLayer->GetIndex(), -1));
  // One unit a pixel, the origin in the middle, y up.
  QebPtr<XCamera> pCamera = new XCamera;
  pCamera->SetFrustum(-kWidth * 0.5f, kWidth * 0.5f, -kHeight * 0.5f, kHeight * 0.5f, -1.0f, 1.0f, true);
  ASSERT_EQ(m_pRm->SetLayerCamera(pszLayer, static_cast<IXUnknown*>(pCamera.Get())), 0);
  const std::vector<uint8_t> empty = DrawFrame();
  auto pixel = [](const std::vector<uint8_t>& frame, int32_t x, int32_t y) {
    const size_t at = (static_cast<size_t>(y) * kWidth + static_cast<size_t>(x)) * 4;
    return std::tuple<int, int, int>{frame[at], frame[at + 1], frame[at + 2]};
  };

  const float afRed[4] = {1.0f, 0.0f, 0.0f, 1.0f};
  const float afBlue[4] = {0.0f, 0.0f, 1.0f, 1.0f};
  const float afGreen[4] = {0.0f, 1.0f, 0.0f, 1.0f};
  // A red quad over x -100..-60, y 30..50; a blue one of a higher order
  // key over its right half, added before it; a green line at x 50.
  XPrimitive* pBlue = prims.AddPrimitive(pLayer->GetIndex());
  ASSERT_NE(pBlue, nullptr);
  pBlue->uKind = 2;
  pBlue->fX = -80.0f;
  pBlue->fY = 50.0f;
  pBlue->fWidth = 20.0f;
  pBlue->fHeight = 20.0f;
  pBlue->iOrder = 5;
  pBlue->SetAllColours(afBlue);
  ASSERT_TRUE(prims.AddRectWithDepth(pLayer->GetIndex(), -100.0f, 50.0f, 0.0f, 40.0f, 20.0f, 0.0f, afRed, 0) != nullptr);
  const float afA[3] = {50.0f, -60.0f, 0.0f}, afB[3] = {50.0f, 60.0f, 0.0f};
  ASSERT_TRUE(m_pRm->AddLine(pLayer, afA, afB, 3.0f, 0, afGreen, 0));
  const std::vector<uint8_t> drawn = DrawFrame();
  // Pixel (x, y) of the picture, bottom row first: world (x - 192, y - 96).
  EXPECT_EQ(pixel(drawn, 192 - 90, 96 + 40), (std::tuple<int, int, int>{255, 0, 0}));
  EXPECT_EQ(pixel(drawn, 192 - 70, 96 + 40), (std::tuple<int, int, int>{0, 0, 255})) << "the higher order on top";
  EXPECT_EQ(pixel(drawn, 192 + 50, 96), (std::tuple<int, int, int>{0, 255, 0}));
  EXPECT_EQ(pixel(drawn, 192 + 50, 96 + 59), (std::tuple<int, int, int>{0, 255, 0}));
  // Elsewhere the frame is as without them.
  for (const auto& [x, y] : {std::pair{192 - 110, 96 + 40}, std::pair{192 - 90, 96 + 25}, std::pair{192 + 60, 96},
                             std::pair{192 + 50, 96 + 70}, std::pair{10, 10}})
    EXPECT_EQ(pixel(drawn, x, y), pixel(empty, x, y)) << x << ", " << y;
  EXPECT_NE(pixel(empty, 192 - 90, 96 + 40), (std::tuple<int, int, int>{255, 0, 0}));
  // The frame spent the records: the next one shows none of them.
  EXPECT_TRUE(test_support::PrimitiveRecords(prims, pLayer).empty());
  EXPECT_EQ(DrawFrame(), empty);
}

// An emitter's particle set draws as the program draws it: made for the
// front particle layer, its shape (as the particle shader library makes
// it: the particle programs over a picture, here plain white) shows the
// live particles as quads of their size (the half-extent), colour and
// alpha through the layer's camera where the emitter is, and nothing once
// its particles are gone.
TEST_F(WorldDrawGoldenTest, AnEmittersParticleSetIsDrawnOnItsLayerAndNothingOnceItsParticlesAreGone) {
  const char* const pszLayer = "FWDP_Transparent:ParticlesFront";
  SceneLayer* pLayer = m_pRm->GetSceneScript()->FindLayer(pszLayer);
  ASSERT_NE(pLayer, nullptr);
  QebPtr<XCamera> pCamera = new XCamera;
  pCamera->SetFrustum(-kWidth * 0.5f, kWidth * 0.5f, -kHeight * 0.5f, kHeight * 0.5f, -1.0f, 1.0f, true);
  ASSERT_EQ(m_pRm->SetLayerCamera(pszLayer, static_cast<IXUnknown*>(pCamera.Get())), 0);
  const std::vector<uint8_t> empty = DrawFrame();
  auto pixel = [](const std::vector<uint8_t>& frame, int32_t x, int32_t y) {
    const size_t at = (static_cast<size_t>(y) * kWidth + static_cast<size_t>(x)) * 4;
    return std::tuple<int, int, int>{frame[at], frame[at + 1], frame[at + 2]};
  };

  StartParticleLibraryOnce();
  QebPtr<ParticleService> pService = new ParticleService;
  // One still, long-lived orange particle 30 units across.
  QebPtr<XBasicEmitter> pDef = static_cast<XBasicEmitter*>(XContainerFromUnknown(XBasicEmitter::c_class.CreateInstance()));
  pDef->m_MaxParticles = 1;
  pDef->m_LifeSpan = -1.0f;
  pDef->m_Rate = 100.0f;
  pDef->m_InitialEnergy = 100.0f;
  pDef->m_InitialSize = 15.0f;
  pDef->m_InitialAlpha = 1.0f;
  pDef->m_FinalSpeedFactor = 1.0f;
  pDef->m_EmitterUsesWorldSpace = 1;
  pDef->m_ColourChange = kColourChangeStatic;
  const float afOrange[4] = {1.0f, 0.5f, 0.0f, 1.0f};
  std::copy(afOrange, afOrange + 4, pDef->m_InitialColour);
  QebPtr<XEmitterEntity> pEmitter = pService->CreateEmitter(pDef.Get(), pszLayer);
  const float afPlace[3] = {-60.0f, 25.0f, 0.0f};
  pEmitter->SetPosition(afPlace);
  pEmitter->SetActive(true, false);
  pService->LogicalUpdate(0.1f);
  pService->GraphicalUpdate(0.0f);
  ASSERT_EQ(pEmitter->GetParticleCount(), 1);

  // The shape the emitter's instance would hold, in the layer.
  QebPtr<XPsShaderInstance> pShader;
  pShader.Attach(QebNewProgramPairShader("Root.Particles.ParticleV.Vert", "Root.Particles.ParticleF.Frag"));
  ASSERT_TRUE(pShader);
  pShader->m_Flags = (pShader->m_Flags & ~6u) | 2u;
  XImage* pWhite = XImage::Create();
  pWhite->m_Width = pWhite->m_Height = 2;
  pWhite->m_Format = XImage::kImageFormat_A8R8G8B8;
  pWhite->AllocateLevels(true);
  std::fill(pWhite->GetWritableData(), pWhite->GetWritableData() + pWhite->GetDataSize(), uint8_t{0xFF});
  XOglTextureMap* pMap = XSNewContainer<XOglTextureMap>();
  pMap->m_Texture = pWhite;  // the map takes the reference
  XPsTextureReference* pPicture = XSNewContainer<XPsTextureReference>();
  pPicture->m_PsParameterName = "ParticleSheet";
  pPicture->m_TextureMap = pMap;
  XMFImpl::AppendInterface(pShader.Get(), QEB_FIELD_OFFSET(XPsShaderInstance, m_Textures),
                           static_cast<IXSerializable*>(static_cast<XContainer*>(pPicture)));
  pPicture->Release();
  QebPtr<XUniformWorldViewProjectionMatrix> pMatrix;
  AddShaderUniform(pShader.Get(), "ModelViewProj", pMatrix);
  QebPtr<XUniformVector4f> pTint;
  AddShaderUniform(pShader.Get(), "ParticlecolourColor", pTint);
  const float afWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  pTint->SetValue(afWhite);
  QebPtr<XPsShape> pShape;
  pShape.Attach(XSNewContainer<XPsShape>());
  pShape->m_Flags = (pShape->m_Flags & ~6u) | 2u;
  pShape->m_pShader = pShader.Get();
  pShader->AddRef();
  pShape->m_pGeometry = pEmitter->GetPsParticleSet();
  pShape->m_pGeometry->AddRef();
  XInteriorNode* pRoot = pLayer->GetRootNode();
  XMFImpl::AppendInterface(pRoot, QEB_FIELD_OFFSET(XInteriorNode, m_Children),
                           static_cast<IXSerializable*>(static_cast<XContainer*>(pShape.Get())));

  const std::vector<uint8_t> drawn = DrawFrame();
  EXPECT_EQ(m_pRm->GetDrawAction()->m_uFailedLinks, 0u);
  // Pixel (x, y), bottom row first: world (x - 192, y - 96).
  EXPECT_TRUE(NearColour(pixel(drawn, 192 - 60, 96 + 25), {255, 128, 0}));
  EXPECT_TRUE(NearColour(pixel(drawn, 192 - 60 + 12, 96 + 25 - 12), {255, 128, 0}));
  for (const auto& [x, y] : {std::pair{192 - 60 + 20, 96 + 25}, std::pair{192 - 60, 96 + 25 + 20},
                             std::pair{192 + 60, 96}, std::pair{10, 10}})
    EXPECT_EQ(pixel(drawn, x, y), pixel(empty, x, y)) << x << ", " << y;
  EXPECT_NE(pixel(empty, 192 - 60, 96 + 25), (std::tuple<int, int, int>{255, 128, 0}));
  // Switched off with its particles cleared: the next frame shows nothing.
  pEmitter->SetActive(false, true);
  pService->LogicalUpdate(0.2f);
  pService->GraphicalUpdate(0.0f);
  EXPECT_EQ(pEmitter->GetParticleCount(), 0);
  EXPECT_EQ(DrawFrame(), empty);
  XMFImpl::RemoveInterfaces(pRoot, QEB_FIELD_OFFSET(XInteriorNode, m_Children), XSListCount(pRoot->m_Children) - 1, 1);
}

}  // namespace

// The full-quality water mirrors the "WaterReflection" surface, which the
// reflection passes draw through their camera over it: the background
// pass's off-screen picture (the sky box over the sky's colour) copied in
// over their clear. The low quality draws no reflection passes and mirrors
// nothing.
// The screen's copy of the background's target is that target to the
// byte, whether blitted (the same size and surface format, the copy pass
// over its whole canvas) or drawn as a quad: a target of random bytes,
// alpha included, left as it is by the background's passes, is what the
// world's picture holds after the copy pass.
TEST_F(WorldDrawGoldenTest, TheScreensCopyIsTheBackgroundsTargetToTheByteBlittedOrDrawn) {
  WS_System* pWorld = WS_System::GetInstance();
  ASSERT_NO_FATAL_FAILURE(LoadFirstWorldInView(pWorld));
  WS_WaterGeomManager& water = pWorld->GetWaterGeomManager();
  SceneScript* pScript = m_pRm->GetSceneScript();
  ScenePass* pBackground = pScript->FindPass("BackgroundPass");
  ScenePass* pCopy = pScript->FindPass("BackgroundToScreen");
  ASSERT_NE(pBackground, nullptr);
  ASSERT_NE(pCopy, nullptr);
  pWorld->Update(1.0f / 60.0f);
  DrawFrame();  // the passes' targets made
  // Nothing draws into the background's target, nothing after the copy.
  std::vector<ScenePass*> turnedOff;
  bool bAfterCopy = false;
  for (uint32_t p = 0; p < pScript->GetNumPasses(); ++p) {
    ScenePass* pPass = pScript->GetPass(p);
    const bool bBackground = pPass->GetCanvas() == pBackground->GetCanvas();
    if (pPass->IsEnabled() && (bAfterCopy || bBackground)) {
      pPass->SetEnabled(false);
      turnedOff.push_back(pPass);
    }
    bAfterCopy = bAfterCopy || pPass == pCopy;
  }
  XOpenGLRenderManager::PassTarget background;
  ASSERT_TRUE(m_pRm->GetPassTarget(pBackground, &background));
  std::vector<uint8_t> noise(static_cast<size_t>(background.iWidth) * background.iHeight * 4u);
  uint32_t uSeed = 2463534242u;
  for (uint8_t& b : noise) {
    uSeed ^= uSeed << 13;
    uSeed ^= uSeed >> 17;
    uSeed ^= uSeed << 5;
    b = static_cast<uint8_t>(uSeed >> 24);
  }
  XGLWindows* gl = XGLWindows::GetInstance();
  gl->BindTexture(XGL_TEXTURE_2D, background.uTexture);
  gl->TexSubImage2D(XGL_TEXTURE_2D, 0, 0, 0, background.iWidth, background.iHeight, XGL_RGBA,
                    XGL_UNSIGNED_BYTE, noise.data());
  gl->BindTexture(XGL_TEXTURE_2D, 0);
  for (const bool bBlit : {true, false}) {
    SCOPED_TRACE(bBlit ? "blitted" : "drawn");
    water.AllowScreenCopyBlit(bBlit);
    pWorld->Update(1.0f / 60.0f);
    SceneLayer* pCopyLayer = pScript->FindLayer(WS_WaterGeomManager::kScreenCopyLayer);
    ASSERT_TRUE(pCopyLayer->IsEnabled());
    // A blit takes no quad.
    EXPECT_EQ(test_support::PrimitiveRecords(m_pRm->GetPrimitiveSystem(), pCopyLayer).size(),
              bBlit ? 0u : 1u);
    DrawFrame();
    EXPECT_TRUE(ReadPassRect(pCopy, 0, 0, background.iWidth, background.iHeight) == noise);
    const auto& passes = m_pRm->GetLastFramePasses();
    EXPECT_NE(std::find(passes.begin(), passes.end(), "BackgroundToScreen"), passes.end());
    EXPECT_EQ(ReadPassRect(pBackground, 0, 0, background.iWidth, background.iHeight), noise)
        << "the source stays";
  }
  water.AllowScreenCopyBlit(true);
  for (ScenePass* pPass : turnedOff) pPass->SetEnabled(true);
}

TEST_F(WorldDrawGoldenTest, TheFullQualityWaterMirrorsWhatTheReflectionPassesDraw) {
  WS_System* pWorld = WS_System::GetInstance();
  ASSERT_NO_FATAL_FAILURE(LoadFirstWorldInView(pWorld));
  WS_WaterGeomManager& water = pWorld->GetWaterGeomManager();
  SceneScript* pScript = m_pRm->GetSceneScript();
  ScenePass* pReflection = pScript->FindPass("WaterReflectionPassBack");
  ScenePass* pBackground = pScript->FindPass("BackgroundPass");
  ASSERT_NE(pReflection, nullptr);
  ASSERT_NE(pBackground, nullptr);

  // The set-up: the water camera is the water layer's, the reflection
  // camera looks over the 512 x 256 target from its middle and is the
  // reflection passes' and layers'.
  EXPECT_EQ(water.GetCamera(), m_pRm->GetLayerCamera<IXCamera>("WaterPassBack:DRL_WaterLayer"));
  XCamera* pReflectionCamera = water.GetReflectionCamera();
  ASSERT_NE(pReflectionCamera, nullptr);
  const XCameraFrustum& frustum = pReflectionCamera->GetFrustum();
  EXPECT_EQ(std::tuple(frustum.fLeft, frustum.fRight, frustum.fBottom, frustum.fTop, frustum.fNear, frustum.fFar,
                       frustum.bOrthographic),
            std::tuple(-256.0f, 256.0f, -128.0f, 128.0f, -1.0f, 1.0f, uint8_t{1}));
  for (const char* pszName : {"WaterReflectionPassBack", "WaterReflectionPassFront",
                              "WaterReflectionPassBack:WaterReflectionLayer",
                              "WaterReflectionPassFront:WaterReflectionLayer"})
    EXPECT_EQ(m_pRm->FindLayerCamera(pszName), static_cast<IXUnknown*>(pReflectionCamera)) << pszName;
  EXPECT_FALSE(water.IsReflectionRebuildPending());
  const XWaterGeomSet* pBack = water.GetRecord(true, 0).m_pGeomSet;
  ASSERT_NE(pBack, nullptr);
  EXPECT_STREQ(water.GetRecord(true, 0).m_pszReflectionSurface, "WaterReflection");
  EXPECT_EQ(water.GetRecord(false, 0).m_pszReflectionSurface, nullptr);
  // The water line's height on screen through the water camera: under the
  // frame's bottom edge where the land stands (the camera looks at y -700,
  // the sea lies at -1920), and lower still at the front edge.
  EXPECT_FLOAT_EQ(pBack->m_WaterLevel, WS_WaterGeomManager::ScreenLevel(water.GetCamera(), -1920.0f, 0.0f));
  EXPECT_LT(pBack->m_WaterLevel, 0.0f);
  EXPECT_LT(pBack->m_WaterFrontLevel, pBack->m_WaterLevel) << "the front edge is nearer, lower on screen";

  auto readTarget = [](ScenePass* pPass, int32_t x, int32_t y) { return ReadPassPixel(pPass, x, y); };
  auto passDrawn = [this](const char* pszPass) {
    const std::vector<std::string>& passes = m_pRm->GetLastFramePasses();
    return std::find(passes.begin(), passes.end(), pszPass) != passes.end();
  };
  // Water pixels: the bottom rows (the world camera looks down on the sea
  // in front of the island).
  auto waterRed = [](const std::vector<uint8_t>& frame) {
    int64_t iSum = 0;
    for (int32_t y = 0; y < 8; ++y)
      for (int32_t x = 0; x < kWidth; ++x) iSum += frame[(static_cast<size_t>(y) * kWidth + x) * 4];
    return iSum / (8 * kWidth);
  };
  auto sameAbove = [](const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    return std::equal(a.begin() + static_cast<std::ptrdiff_t>(kWidth * (kHeight - 8) * 4), a.end(),
                      b.begin() + static_cast<std::ptrdiff_t>(kWidth * (kHeight - 8) * 4));
  };

  // The background pass draws the background and the sky box off screen,
  // into a target of the screen's size; the screen shows a copy of it,
  // through a camera over that target from its middle, and the reflection
  // passes draw another copy over their clear, every frame.
  XOpenGLRenderManager::PassTarget background;
  ASSERT_TRUE(m_pRm->GetPassTarget(pBackground, &background));
  EXPECT_EQ(std::tuple(background.iWidth, background.iHeight), std::tuple(kWidth, kHeight));
  pWorld->Update(1.0f / 60.0f);
  XCamera* pCopyCamera = water.GetScreenCopyCamera();
  ASSERT_NE(pCopyCamera, nullptr);
  EXPECT_EQ(m_pRm->FindLayerCamera(WS_WaterGeomManager::kScreenCopyLayer), static_cast<IXUnknown*>(pCopyCamera));
  const XCameraFrustum& copyFrustum = pCopyCamera->GetFrustum();
  EXPECT_EQ(std::tuple(copyFrustum.fLeft, copyFrustum.fRight, copyFrustum.fBottom, copyFrustum.fTop),
            std::tuple(-kWidth * 0.5f, kWidth * 0.5f, -kHeight * 0.5f, kHeight * 0.5f));
  const std::vector<uint8_t> sky = DrawFrame();
  EXPECT_TRUE(passDrawn("BackgroundToScreen"));
  EXPECT_TRUE(passDrawn("WaterReflectionPassBack"));
  EXPECT_TRUE(passDrawn("WaterReflectionPassFront"));
  // The background's target is in the reflection (a picture scaled from
  // 384 x 192 to 512 x 256: near enough at the middle) and on the
  // screen's top row.
  EXPECT_TRUE(NearColour(readTarget(pReflection, 256, 128), readTarget(pBackground, kWidth / 2, kHeight / 2)));
  // The frame's pixel at the middle of its top row.
  auto topMiddle = [](const std::vector<uint8_t>& frame) {
    const size_t at = (static_cast<size_t>(kHeight - 1) * kWidth + kWidth / 2) * 4;
    return std::tuple<int, int, int>{frame[at], frame[at + 1], frame[at + 2]};
  };
  EXPECT_TRUE(NearColour(topMiddle(sky), readTarget(pBackground, kWidth / 2, kHeight - 1)));
  // Without the copies the reflection holds its clear colour: a red one
  // makes the water redder and leaves the sky at the top of the frame as
  // it was.
  const float afRed[4] = {1.0f, 0.0f, 0.0f, 1.0f};
  pReflection->SetClearColour(afRed);
  for (const char* pszLayer :
       {"WaterReflectionPassBack:WaterReflectionLayer", "WaterReflectionPassFront:WaterReflectionLayer"})
    pScript->FindLayer(pszLayer)->SetEnabled(false);
  pWorld->Update(1.0f / 60.0f);
  EXPECT_TRUE(test_support::PrimitiveRecords(m_pRm->GetPrimitiveSystem(), pScript->FindLayer("WaterReflectionPassBack:WaterReflectionLayer"))
                  .empty());
  const std::vector<uint8_t> red = DrawFrame();
  EXPECT_EQ(readTarget(pReflection, 10, 10), (std::tuple<int, int, int>{255, 0, 0}));
  EXPECT_GT(waterRed(red), waterRed(sky) + 20) << "the water mirrors the reflection surface";
  EXPECT_TRUE(sameAbove(red, sky));
  for (const char* pszLayer :
       {"WaterReflectionPassBack:WaterReflectionLayer", "WaterReflectionPassFront:WaterReflectionLayer"})
    pScript->FindLayer(pszLayer)->SetEnabled(true);

  // The background's target is what the reflection and the screen show:
  // cleared green with the sky box hidden, both are green.
  const float afGreen[4] = {0.0f, 1.0f, 0.0f, 1.0f};
  pBackground->SetClearColour(afGreen);
  ScenePass* pSkybox = pScript->FindPass("DRP_BG");
  ASSERT_NE(pSkybox, nullptr);
  const bool bSkybox = pSkybox->IsEnabled();
  pSkybox->SetEnabled(false);
  pWorld->Update(1.0f / 60.0f);
  EXPECT_EQ(test_support::PrimitiveRecords(m_pRm->GetPrimitiveSystem(), pScript->FindLayer("WaterReflectionPassBack:WaterReflectionLayer")).size(), 1u);
  // The front reflection pass draws into the same target after the last
  // water that reads it: over the back pass's copy its own would change no
  // pixel, so it has none; without the back pass's copy it has its own.
  SceneLayer* pFrontCopy = pScript->FindLayer("WaterReflectionPassFront:WaterReflectionLayer");
  EXPECT_TRUE(test_support::PrimitiveRecords(m_pRm->GetPrimitiveSystem(), pFrontCopy).empty());
  const std::vector<uint8_t> green = DrawFrame();
  for (const auto& [x, y] : {std::pair{2, 2}, std::pair{256, 128}, std::pair{509, 253}})
    EXPECT_EQ(readTarget(pReflection, x, y), (std::tuple<int, int, int>{0, 255, 0})) << x << ", " << y;
  EXPECT_EQ(topMiddle(green), (std::tuple<int, int, int>{0, 255, 0}));
  SceneLayer* pBackCopy = pScript->FindLayer("WaterReflectionPassBack:WaterReflectionLayer");
  pBackCopy->SetEnabled(false);
  pWorld->Update(1.0f / 60.0f);
  EXPECT_EQ(test_support::PrimitiveRecords(m_pRm->GetPrimitiveSystem(), pFrontCopy).size(), 1u);
  DrawFrame();
  pBackCopy->SetEnabled(true);
  pSkybox->SetEnabled(bSkybox);
  const float afSky[4] = {118.0f / 255.0f, 164.0f / 255.0f, 208.0f / 255.0f, 1.0f};
  pBackground->SetClearColour(afSky);

  // The low quality: no reflection passes, and the water is the same
  // whatever the reflection surface holds.
  water.SetHighQuality(false);
  pWorld->Update(1.0f / 60.0f);
  EXPECT_FALSE(pReflection->IsEnabled());
  const std::vector<uint8_t> low = DrawFrame();
  EXPECT_FALSE(passDrawn("WaterReflectionPassBack"));
  EXPECT_FALSE(passDrawn("WaterReflectionPassFront"));
  // (No world update in between: the wind moves the waves a little with
  // each one.)
  pReflection->SetClearColour(afGreen);
  EXPECT_EQ(DrawFrame(), low);
  water.SetHighQuality(true);
  pWorld->Update(1.0f / 60.0f);
  EXPECT_TRUE(pReflection->IsEnabled());
  DrawFrame();
  EXPECT_TRUE(passDrawn("WaterReflectionPassBack"));
}

// The low-quality water tiles its bump map by the environment's wave
// scales (the last two: the bump map's x and z) as the water set is given
// them. Along a row of the sea (one depth from the camera) the water
// ripples with the water set's scales, the ripples change with the scales
// doubled, and with scales of 0 the row is flat. The speeds are 0, so the
// wave clock plays no part.
TEST_F(WorldDrawGoldenTest, TheLowQualityWaterTilesItsBumpMapByTheWaveScales) {
  WS_System* pWorld = WS_System::GetInstance();
  ASSERT_NO_FATAL_FAILURE(LoadFirstWorldInView(pWorld));
  WS_WaterGeomManager& water = pWorld->GetWaterGeomManager();
  water.SetHighQuality(false);
  pWorld->Update(1.0f / 60.0f);
  // The sea's rows at the bottom of the frame, drawn with the water set's
  // scales times f (no world update in between: the wind moves the water).
  auto seaWithScales = [&](float f) {
    for (int32_t i = 0; i < 2; ++i) {
      XWaterGeomSet* pSet = water.GetRecord(false, i).m_pGeomSet;
      if (pSet == nullptr) continue;
      pSet->m_WaveScale =
          XVector4f{0.0196923073f * f, 0.040959999f * f, 0.00689230766f * f, 0.0090111997f * f};
      pSet->m_WaveSpeed = XVector4f{0.0f, 0.0f, 0.0f, 0.0f};
    }
    const std::vector<uint8_t> frame = DrawFrame();
    return std::vector<uint8_t>(frame.begin(), frame.begin() + static_cast<std::ptrdiff_t>(kWidth * 8 * 4));
  };
  // How far the blue along a row strays from its neighbours on average
  // (the darkening towards the frame's sides changes it by less than a
  // level from pixel to pixel).
  auto ripple = [](const std::vector<uint8_t>& rows) {
    int64_t iSum = 0;
    for (int32_t y = 0; y < 8; ++y)
      for (int32_t x = 1; x < kWidth; ++x)
        iSum += std::abs(rows[(static_cast<size_t>(y) * kWidth + x) * 4 + 2] -
                         rows[(static_cast<size_t>(y) * kWidth + x - 1) * 4 + 2]);
    return static_cast<double>(iSum) / (8.0 * (kWidth - 1));
  };
  ASSERT_NE(water.GetRecord(false, 0).m_pGeomSet, nullptr);
  const std::vector<uint8_t> flat = seaWithScales(0.0f);
  const std::vector<uint8_t> rippled = seaWithScales(1.0f);
  const std::vector<uint8_t> finer = seaWithScales(2.0f);
  EXPECT_TRUE(seaWithScales(1.0f) == rippled) << "the same scales drew another sea";
  EXPECT_TRUE(finer != rippled) << "the ripples do not follow the scales";
  EXPECT_LT(ripple(flat), 0.25) << "water without waves ripples";
  EXPECT_GT(ripple(rippled), 4.0 * ripple(flat) + 0.5) << "the water set's scales give no ripples";
}

namespace {

// The world's sky box, a mesh of the resource manager made when the world's
// resources load, draws in its own pass behind the land and the water:
// where the frame showed the background pass's clear colour it shows the
// sky's haze and blue, lighter towards the horizon; hidden, the clear
// colour is back; released with the world, its pass is off.
TEST_F(WorldDrawGoldenTest, TheSkyBoxDrawsBehindTheWorldWhereTheClearColourWas) {
  xrmtest::GrmTestScope& scope = m_pResources->scope;
  // As in the program: the resource manager's instances join the frame's
  // script, and the sky's layer has the game's camera.
  SceneScript* pScript = m_pRm->GetSceneScript();
  scope.pGrm->SetSceneScript(pScript);
  scope.pGrm->RegisterDescriptor(wstest::WaterTestMesh("Skybox", &WS_WaterGeomManager::CreateSkyboxMesh, false));
  m_pRm->SetLayerCamera(WS_WaterGeomManager::kSkyboxLayer, static_cast<IXUnknown*>(WS_RenderData::Get().GetCamera()));

  WS_System* pWorld = WS_System::GetInstance();
  ASSERT_NO_FATAL_FAILURE(LoadFirstWorldInView(pWorld));
  WS_WaterGeomManager& water = pWorld->GetWaterGeomManager();
  XMeshInstance* pSky = water.GetSkybox();
  ASSERT_NE(pSky, nullptr) << "the world's load made the sky box";
  ScenePass* pSkyPass = pScript->FindPass(WS_WaterGeomManager::kSkyboxPass);
  ASSERT_NE(pSkyPass, nullptr);
  EXPECT_TRUE(pSkyPass->IsEnabled());
  auto passDrawn = [this](const char* pszPass) {
    const std::vector<std::string>& passes = m_pRm->GetLastFramePasses();
    return std::find(passes.begin(), passes.end(), pszPass) != passes.end();
  };
  auto pixel = [](const std::vector<uint8_t>& frame, int32_t x, int32_t y) {
    const size_t i = (static_cast<size_t>(y) * kWidth + static_cast<size_t>(x)) * 4;
    return std::tuple<int, int, int>{frame[i], frame[i + 1], frame[i + 2]};
  };
  const std::tuple<int, int, int> clear{118, 164, 208};

  const std::vector<uint8_t> sky = DrawFrame();
  if (const char* pszWrite = std::getenv("ZARNS_WRITE_SKY"); pszWrite && *pszWrite) {
    ASSERT_TRUE(test_support::WritePicturePng(sky, kWidth, kHeight, pszWrite));
  }
  EXPECT_TRUE(passDrawn(WS_WaterGeomManager::kSkyboxPass));
  EXPECT_EQ(m_pRm->GetDrawAction()->m_uFailedLinks, 0u);
  // The sky is drawn into the background's target, which the full-quality
  // water's reflection takes: its middle shows the sky, not the clear
  // colour.
  ScenePass* pBackground = pScript->FindPass("BackgroundPass");
  ScenePass* pReflection = pScript->FindPass("WaterReflectionPassBack");
  ASSERT_TRUE(pBackground && pReflection);
  const std::tuple<int, int, int> skyMiddle = ReadPassPixel(pBackground, kWidth / 2, kHeight / 2);
  EXPECT_NE(skyMiddle, clear);
  EXPECT_TRUE(NearColour(ReadPassPixel(pReflection, 256, 128), skyMiddle));
  water.SetBackgroundVisible(false);
  pWorld->Update(1.0f / 60.0f);
  EXPECT_FALSE(pSky->IsVisible());
  const std::vector<uint8_t> bare = DrawFrame();
  EXPECT_EQ(ReadPassPixel(pReflection, 256, 128), clear) << "no sky, nothing but the clear colour to mirror";

  // Without the sky the top row is the clear colour; with it, no pixel of
  // that row is, and each is a sky colour (blue over green over red).
  size_t uClearBare = 0, uSkyTop = 0;
  for (int32_t x = 0; x < kWidth; ++x) {
    uClearBare += pixel(bare, x, kHeight - 1) == clear ? 1 : 0;
    const auto [r, g, b] = pixel(sky, x, kHeight - 1);
    uSkyTop += pixel(sky, x, kHeight - 1) != clear && b > g && g > r ? 1 : 0;
  }
  EXPECT_EQ(uClearBare, static_cast<size_t>(kWidth));
  EXPECT_EQ(uSkyTop, static_cast<size_t>(kWidth));
  // The sky changes only what lay behind the world: most pixels the two
  // frames differ in showed the clear colour without it (the rest are
  // water, which lets the sky through a little).
  size_t uChanged = 0, uBehind = 0;
  for (int32_t y = 0; y < kHeight; ++y)
    for (int32_t x = 0; x < kWidth; ++x) {
      if (pixel(sky, x, y) == pixel(bare, x, y)) continue;
      ++uChanged;
      uBehind += pixel(bare, x, y) == clear ? 1 : 0;
    }
  EXPECT_GT(uChanged, static_cast<size_t>(kWidth * 8));
  EXPECT_GE(uBehind * 100, uChanged * 60) << uBehind << " of " << uChanged;
  // Lighter towards the horizon: a column left of the island brightens
  // from the top row down to the lowest clear-coloured row of the bare
  // frame.
  constexpr int32_t kColumn = 20;
  int32_t yLow = kHeight - 1;
  while (yLow > 0 && pixel(bare, kColumn, yLow - 1) == clear) --yLow;
  ASSERT_LT(yLow, kHeight / 2) << "the sky shows over half the column";
  const auto [rTop, gTop, bTop] = pixel(sky, kColumn, kHeight - 1);
  const auto [rLow, gLow, bLow] = pixel(sky, kColumn, yLow);
  EXPECT_GT(rLow + gLow + bLow, rTop + gTop + bTop);

  // A script read again (a display reset) has the sky box's pass off, as
  // the script has it: the water's set-up for the new script turns it on
  // again while the box is loaded, and the frame draws it.
  water.SetBackgroundVisible(true);
  pWorld->Update(1.0f / 60.0f);
  {
    QebPtr<SceneScript> pOld(pScript);
    SceneScript* pReloaded = test_support::InstallProgramSceneScript(m_pRm.Get(), kWidth, kHeight);
    ASSERT_NE(pReloaded, nullptr);
    ASSERT_NE(pReloaded, pScript);
    ScenePass* pNewSkyPass = pReloaded->FindPass(WS_WaterGeomManager::kSkyboxPass);
    ASSERT_NE(pNewSkyPass, nullptr);
    ASSERT_FALSE(pNewSkyPass->IsEnabled()) << "the script's own state";
    pWorld->Update(1.0f / 60.0f);
    EXPECT_TRUE(pNewSkyPass->IsEnabled());
    DrawFrame();
    EXPECT_TRUE(passDrawn(WS_WaterGeomManager::kSkyboxPass));
    pScript = pReloaded;
    pSkyPass = pNewSkyPass;
    scope.pGrm->SetSceneScript(pScript);
  }

  // A world's release lets the sky box go and turns its pass off.
  pWorld->ReleaseWorldResources();
  EXPECT_EQ(water.GetSkybox(), nullptr);
  EXPECT_FALSE(pSkyPass->IsEnabled());
  DrawFrame();
  EXPECT_FALSE(passDrawn(WS_WaterGeomManager::kSkyboxPass));
  scope.pGrm->SetSceneScript(nullptr);
}

}  // namespace
