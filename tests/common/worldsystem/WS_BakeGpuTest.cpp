// The bake through the bake pass on a real driver (Mesa's llvmpipe through
// EGL), with the program's scene script: the bake target's set-up finds
// "BakePass" and leaves it off; the first bake makes and binds its 8192 x
// 4096 target, then draws its three layer pictures on the GPU and its land
// state on the CPU, and gives the land a run that draws
// nothing gives, byte for byte, with layers covering the same pixels, and
// again after the render context was lost.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "common/worldsystem/WS_BakeGpu.h"
#include "common/worldsystem/WS_Baker.h"
#include "common/worldsystem/WS_CollisionManager.h"
#include "common/worldsystem/WS_RenderData.h"
#include "common/worldsystem/WS_System.h"
#include "qeb/xrm/ScenePass.h"
#include "qeb/xrm/SceneScript.h"
#include "qeb/xsogl/XOglContext.h"
#include "tests/common/worldsystem/WS_BakeTestSupport.h"
#include "tests/common/worldsystem/WS_ProgramRenderManager.h"

namespace {

constexpr uint8_t kGpuOpaque[4] = {200, 120, 40, 255};
constexpr uint8_t kGpuSeeThrough[4] = {30, 160, 220, 128};

// What a bake leaves that the game plays and shows.
struct GpuBakeResult {
  uint64_t uDigest = 0;
  uint32_t uSolid = 0;
  uint32_t uLayersOnGpu = 0;
  std::vector<uint32_t> cellPixels;  // each layer's cells, in order
  std::vector<bool> finished;
};

class WSBakeGpuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WS_START_PROGRAM_RENDER_MANAGER(m_Rm);
    m_pLevel = std::make_unique<baketest::Level>();
    const XID land = m_pLevel->AddTexture("land.png", baketest::MakePicture(300, 120, kGpuOpaque));
    const XID glass = m_pLevel->AddTexture("glass.png", baketest::MakePicture(200, 200, kGpuSeeThrough, 150));
    WS_SceneGraph& level = m_pLevel->Graph();
    for (int32_t iTier = WS_TIER_BG; iTier <= WS_TIER_FG; ++iTier) {
      baketest::Level::AddTextureNode(level, land, -2100.0f + 700.0f * iTier, 40.0f * iTier, iTier);
      baketest::Level::AddTextureNode(level, glass, -2000.0f + 700.0f * iTier, 30.0f, iTier)->SetAngle(33.0f);
    }
    baketest::Level::AddTextureNode(level, land, 2047.0f, -100.0f, WS_TIER_MID, true)->SetAngle(-20.0f);
    m_pLevel->AddBuilding(land, 3000.0f, 500.0f, glass);
  }
  void TearDown() override {
    WS_RenderData::SetDrawingEnabled(false);
    WS_BakeGpu::SetBakesDraw(false);
    m_pLevel.reset();
    m_Rm.Stop();
  }
  WS_Baker& Baker() { return *m_pLevel->m_pWorld->GetBaker(); }
  ScenePass* Pass() { return m_Rm.GetScript()->FindPass(WS_BakeGpu::kPass); }

  GpuBakeResult Bake() {
    GpuBakeResult result;
    m_pLevel->Update();
    EXPECT_TRUE(
        Baker().BeginBake(nullptr, nullptr, [&result](bool bGood) { result.finished.push_back(bGood); }));
    for (int i = 0; i < 30 && Baker().HasQueuedWork(); ++i) Baker().RenderStep();
    result.uDigest = Baker().GetLandStateDigest();
    result.uSolid = m_pLevel->m_pWorld->GetCollisionManager().GetSolidPixelCount();
    result.uLayersOnGpu = Baker().GetLayersDrawnOnGpu();
    for (uint32_t uLayer = 1; uLayer <= 3; ++uLayer) {
      const WS_LayerGrid& grid = Baker().GetBakedLayer(uLayer)->GetGrid();
      for (uint32_t y = 0; y < grid.GetCellHeight(); ++y)
        for (uint32_t x = 0; x < grid.GetCellWidth(); ++x) {
          const WS_LayerGridCell* pCell = grid.GetCell(x, y);
          result.cellPixels.push_back(pCell ? pCell->m_uPixelCount : ~0u);
        }
    }
    return result;
  }

  wstest::ProgramRenderManager m_Rm;
  std::unique_ptr<baketest::Level> m_pLevel;
};

// The world system's landscape slots (0, 1, 2) each time the baker first
// reads a texture node's picture, which it does inside the node's draw.
struct SlotsAtDraw {
  static inline WS_BakeTarget::PictureReader s_pfnRead = nullptr;
  static inline std::vector<std::vector<SceneLayer*>> s_Seen;
  static bool Read(const WSRM_Texture& texture, WS_BakeTarget::Picture& rPicture) {
    WS_System* pWorld = WS_System::PeekInstance();
    s_Seen.push_back({pWorld->GetSceneLayer(0), pWorld->GetSceneLayer(1), pWorld->GetSceneLayer(2)});
    return s_pfnRead(texture, rPicture);
  }
};

// The set-up takes its steps without making the pass's target (a start
// that never bakes never pays for its 8192 x 4096 pixels); the first bake
// makes it, binds it and draws into it, and the bake after draws into the
// same one.
TEST_F(WSBakeGpuTest, TheSetUpFindsTheBakePassAndTheFirstBakeMakesAndBindsItsTarget) {
  WS_RenderData::SetDrawingEnabled(true);
  ASSERT_NE(Pass(), nullptr);
  XOglContext* pContext = m_Rm.Get()->GetContext();
  ASSERT_NE(pContext, nullptr);
  const auto made = [pContext] { return pContext->FindNamedRenderSurface("DRS_Bake") != nullptr; };
  Baker().UpdateBakeTarget();
  EXPECT_EQ(Baker().GetBakeState(), 2);
  ASSERT_NE(Baker().GetBakeGpu(), nullptr);
  EXPECT_TRUE(Baker().GetBakeGpu()->IsReady());
  EXPECT_EQ(m_pLevel->m_pWorld->GetSceneLayer(WS_BakeGpu::kSceneLayerSlot),
            m_Rm.GetScript()->FindLayer(WS_BakeGpu::kLayer));
  EXPECT_FALSE(Baker().BeginBake(nullptr, nullptr, nullptr));
  Baker().UpdateBakeTarget();
  EXPECT_TRUE(Baker().IsBakeTargetReady());
  // Once set up, the state stays.
  Baker().UpdateBakeTarget();
  EXPECT_EQ(Baker().GetBakeState(), 3);
  // Set up, and nothing made: the pass is off and has no target.
  EXPECT_FALSE(Pass()->IsEnabled());
  EXPECT_FALSE(made());
  EXPECT_EQ(Pass()->GetRenderCanvas(), nullptr);
  EXPECT_FALSE(Baker().GetBakeGpu()->IsTargetAttached());
  EXPECT_EQ(Baker().GetBakeGpu()->GetTargetTexture(), 0u);

  const GpuBakeResult first = Bake();
  EXPECT_EQ(first.finished, std::vector<bool>{true});
  EXPECT_EQ(first.uLayersOnGpu, 3u);
  ASSERT_TRUE(made());
  EXPECT_FALSE(Pass()->IsEnabled());
  EXPECT_TRUE(Baker().GetBakeGpu()->IsTargetAttached());
  XOpenGLRenderManager::PassTarget target;
  ASSERT_TRUE(m_Rm.Get()->GetPassTarget(Pass(), &target));
  EXPECT_EQ(target.iWidth, 8192);
  EXPECT_EQ(target.iHeight, 4096);
  EXPECT_NE(target.uTexture, 0u);
  EXPECT_EQ(Baker().GetBakeGpu()->GetTargetTexture(), target.uTexture);

  const GpuBakeResult second = Bake();
  EXPECT_EQ(second.uLayersOnGpu, 3u);
  EXPECT_EQ(Baker().GetBakeGpu()->GetTargetTexture(), target.uTexture);
  EXPECT_EQ(second.uDigest, first.uDigest);
  EXPECT_EQ(second.cellPixels, first.cellPixels);
}

TEST_F(WSBakeGpuTest, ADrawnBakeDrawsTheLayersOnTheGpuAndGivesTheLandOfAHeadlessOne) {
  WS_RenderData::SetDrawingEnabled(true);
  for (int i = 0; i < 3; ++i) Baker().UpdateBakeTarget();
  ASSERT_TRUE(Baker().IsBakeTargetReady());
  // The bake layer has its slot in the world system; while a node is drawn
  // its tier's slot holds the bake layer, and its own layer again after.
  WS_System& world = *m_pLevel->m_pWorld;
  SceneLayer* pBakeLayer = m_Rm.GetScript()->FindLayer(WS_BakeGpu::kLayer);
  ASSERT_NE(pBakeLayer, nullptr);
  EXPECT_EQ(world.GetSceneLayer(WS_BakeGpu::kSceneLayerSlot), pBakeLayer);
  const std::vector<SceneLayer*> own = {world.GetSceneLayer(0), world.GetSceneLayer(1),
                                        world.GetSceneLayer(2)};
  ASSERT_TRUE(std::find(own.begin(), own.end(), pBakeLayer) == own.end());
  SlotsAtDraw::s_pfnRead = WS_BakeTarget::GetPictureReader();
  SlotsAtDraw::s_Seen.clear();
  WS_BakeTarget::SetPictureReader(&SlotsAtDraw::Read);
  const GpuBakeResult drawn = Bake();
  WS_BakeTarget::SetPictureReader(SlotsAtDraw::s_pfnRead);
  ASSERT_EQ(SlotsAtDraw::s_Seen.size(), 2u);  // the two pictures, each read once
  for (const std::vector<SceneLayer*>& seen : SlotsAtDraw::s_Seen)
    EXPECT_EQ(std::count(seen.begin(), seen.end(), pBakeLayer), 1);
  EXPECT_EQ(
      (std::vector<SceneLayer*>{world.GetSceneLayer(0), world.GetSceneLayer(1), world.GetSceneLayer(2)}),
      own);
  // The same level baked where nothing is drawn.
  WS_RenderData::SetDrawingEnabled(false);
  const GpuBakeResult headless = Bake();

  EXPECT_EQ(drawn.finished, std::vector<bool>{true});
  EXPECT_EQ(headless.finished, std::vector<bool>{true});
  EXPECT_EQ(drawn.uLayersOnGpu, 3u);
  EXPECT_EQ(headless.uLayersOnGpu, 0u);
  EXPECT_GT(drawn.uSolid, 3u * 300u * 120u / 2u);
  EXPECT_EQ(drawn.uSolid, headless.uSolid);
  EXPECT_EQ(drawn.uDigest, headless.uDigest);
  ASSERT_EQ(drawn.cellPixels.size(), 24u);
  EXPECT_EQ(drawn.cellPixels, headless.cellPixels);
  uint32_t uStored = 0;
  for (uint32_t u : drawn.cellPixels) uStored += u;
  EXPECT_GT(uStored, 0u);

  // The render context was lost: the bake pass's objects are made again,
  // and the next drawn bake draws its layers on the GPU as before.
  m_pLevel->m_pWorld->OnRenderContextLost();
  WS_RenderData::SetDrawingEnabled(true);
  const GpuBakeResult again = Bake();
  EXPECT_EQ(again.uLayersOnGpu, 3u);
  EXPECT_EQ(again.uDigest, headless.uDigest);
  EXPECT_EQ(again.cellPixels, headless.cellPixels);
}

// Each layer is drawn on the GPU once a bake: its second render queues the
// first one's draws, and the target still holds their picture, which is
// read back. A level changed between bakes is drawn anew: the layers are a
// headless bake's of the changed level, not the earlier picture.
TEST_F(WSBakeGpuTest, ALayerIsDrawnOnceABakeAndAChangedLevelIsDrawnAnew) {
  WS_RenderData::SetDrawingEnabled(true);
  for (int i = 0; i < 3; ++i) Baker().UpdateBakeTarget();
  ASSERT_TRUE(Baker().IsBakeTargetReady());
  const GpuBakeResult first = Bake();
  ASSERT_NE(Baker().GetBakeGpu(), nullptr);
  const uint32_t uDraws = Baker().GetBakeGpu()->GetPictureDrawCount();
  EXPECT_EQ(first.uLayersOnGpu, 3u);
  EXPECT_EQ(uDraws, 3u);
  // A picture of the background moves to another cell of the grid: the
  // same pictures are queued, one of them elsewhere.
  WS_SGNodeBase* pMoved = nullptr;
  WS_VisitNodesOfType(WS_TYPE_NODE_TEXTURE, &m_pLevel->Graph(), [&pMoved](WS_SGNodeBase* pNode) {
    if (pMoved == nullptr && pNode->GetTier() == WS_TIER_BG) pMoved = pNode;
  });
  ASSERT_NE(pMoved, nullptr);
  pMoved->SetPosition2D(2500.0f, -900.0f);
  const GpuBakeResult changed = Bake();
  EXPECT_EQ(changed.uLayersOnGpu, 3u);
  EXPECT_EQ(Baker().GetBakeGpu()->GetPictureDrawCount(), uDraws + 3u);
  EXPECT_NE(changed.cellPixels, first.cellPixels);
  WS_RenderData::SetDrawingEnabled(false);
  const GpuBakeResult headless = Bake();
  EXPECT_EQ(changed.cellPixels, headless.cellPixels);
  EXPECT_EQ(changed.uDigest, headless.uDigest);
}

// The pass's target keeps the picture drawn last: the same draws again are
// only read back, and the same picture placed elsewhere is drawn anew.
TEST_F(WSBakeGpuTest, TheSameDrawsAreReadFromTheTargetAndOthersAreDrawnAnew) {
  WS_RenderData::SetDrawingEnabled(true);
  WS_BakeGpu gpu;
  ASSERT_TRUE(gpu.FindPass());
  const WS_BakeTarget::Picture picture = baketest::MakePicture(64, 32, kGpuOpaque);
  std::vector<uint8_t> pixels(WS_BakeTarget::kBytes);
  // The alpha read back at a world point.
  const auto alphaAt = [&pixels](int32_t x, int32_t y) {
    return pixels[(static_cast<size_t>(y + 2048) * WS_BakeTarget::kWidth + static_cast<size_t>(x + 4096)) *
                      4 +
                  3];
  };
  const auto draw = [&](float x) {
    WS_BakeTarget target;
    XMatrix4f world = XMatrix4f::c_Identity;
    world.m41 = x;
    target.Queue(picture, world, WS_Rect{-32.0f, 16.0f, 32.0f, -16.0f}, WS_Colour{1.0f, 1.0f, 1.0f, 1.0f},
                 WS_BakeTarget::kMode_Picture, 0, 0.0f);
    std::fill(pixels.begin(), pixels.end(), uint8_t{0});
    return gpu.DrawPictures(target, pixels.data());
  };
  ASSERT_TRUE(draw(0.0f));
  EXPECT_EQ(gpu.GetPictureDrawCount(), 1u);
  EXPECT_EQ(alphaAt(0, 0), 255);
  ASSERT_TRUE(draw(0.0f));
  EXPECT_EQ(gpu.GetPictureDrawCount(), 1u);
  EXPECT_EQ(alphaAt(0, 0), 255) << "the picture read back from the target";
  ASSERT_TRUE(draw(1000.0f));
  EXPECT_EQ(gpu.GetPictureDrawCount(), 2u);
  EXPECT_EQ(alphaAt(0, 0), 0) << "the earlier picture is cleared";
  EXPECT_EQ(alphaAt(1000, 0), 255);
  gpu.ReleasePictures();
}

// The editor's run: the world is not drawn as the game draws it, but its
// bakes draw. The set-up and the layer pictures go through the bake pass
// all the same, and the land is a headless bake's; a run that neither draws
// nor was told its bakes draw stays on the CPU.
TEST_F(WSBakeGpuTest, ARunWhoseBakesDrawWithoutDrawingTheWorldDrawsTheLayersOnTheGpu) {
  ASSERT_FALSE(WS_RenderData::IsDrawingEnabled());
  WS_BakeGpu::SetBakesDraw(true);
  EXPECT_TRUE(WS_BakeGpu::IsAvailable());
  Baker().UpdateBakeTarget();
  ASSERT_NE(Baker().GetBakeGpu(), nullptr);
  EXPECT_TRUE(Baker().GetBakeGpu()->IsReady());
  Baker().UpdateBakeTarget();
  ASSERT_TRUE(Baker().IsBakeTargetReady());
  const GpuBakeResult drawn = Bake();
  WS_BakeGpu::SetBakesDraw(false);
  EXPECT_FALSE(WS_BakeGpu::IsAvailable());
  const GpuBakeResult headless = Bake();
  EXPECT_EQ(drawn.finished, std::vector<bool>{true});
  EXPECT_EQ(drawn.uLayersOnGpu, 3u);
  EXPECT_EQ(headless.uLayersOnGpu, 0u);
  EXPECT_GT(drawn.uSolid, 0u);
  EXPECT_EQ(drawn.uSolid, headless.uSolid);
  EXPECT_EQ(drawn.uDigest, headless.uDigest);
  EXPECT_EQ(drawn.cellPixels, headless.cellPixels);
}

}  // namespace
