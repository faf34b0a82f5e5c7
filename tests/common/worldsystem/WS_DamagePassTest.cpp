// The damage pass as the program draws it: the render manager with the
// program's own scene script on llvmpipe (EGL, no X), the world's custom
// resources in the graphical resource manager, and the destruction manager
// handing its damage over after each logic tick. The script's "DamagePass"
// draws the "Damage" instance into its canvas, whose target must hold, bit
// for bit, the carved and added land the CPU's damage target holds; a pass
// that cannot be set up stays off and leaves the land state not ready.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/worldsystem/WS_CollisionManager.h"
#include "common/worldsystem/WS_DamagePass.h"
#include "common/worldsystem/WS_DamageRaster.h"
#include "common/worldsystem/WS_DestructionManager.h"
#include "common/worldsystem/WS_RenderData.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xrm/SceneLayer.h"
#include "qeb/xrm/SceneScript.h"
#include "qeb/xrm/XCustomInstance.h"
#include "qeb/xs/XCamera.h"
#include "qeb/xs/XNode.h"
#include "qeb/xs/XSActionMethods.h"
#include "qeb/xs/XSpriteSet.h"
#include "qeb/xsogl/XOglContext.h"
#include "tests/common/worldsystem/WS_DestructionTestSupport.h"
#include "tests/common/worldsystem/WS_ProgramRenderManager.h"
#include "tests/common/worldsystem/WS_ResourceTestSupport.h"

namespace {

using wstest::Girder;

constexpr float kPi = 3.14159265f;

class WSDamageScriptPassTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WS_START_PROGRAM_RENDER_MANAGER(m_Rm);
    // As the program wires the world where the match is drawn.
    WS_RenderData::SetDrawingEnabled(true);
    m_pResources = std::make_unique<wstest::WorldResourceScope>();
    ASSERT_TRUE(m_pResources->IsReady());
    Attach(m_Destruction, m_Collision);
  }
  void TearDown() override {
    m_Destruction.Release();
    m_Collision.Release();
    m_pResources.reset();
    WS_RenderData::SetDrawingEnabled(false);
    m_Rm.Stop();
  }
  // A manager pair with a slab of land, the theme textures asked for.
  static void Attach(WS_DestructionManager& rDestruction, WS_CollisionManager& rCollision) {
    rDestruction.SetCollisionManager(&rCollision);
    rCollision.Initialise();
    rCollision.FillGirder(0.0f, 0.0f, 3000.0f, 600.0f, 0.0f);
    ASSERT_TRUE(rDestruction.LoadThemeTextures());
  }
  // Unpaused logic ticks, each followed by its render step.
  static void Tick(WS_DestructionManager& rDestruction, uint32_t uCount = 1) {
    for (uint32_t i = 0; i < uCount; ++i) {
      rDestruction.m_bLogicTicked = 1;
      ASSERT_TRUE(rDestruction.Update());
      rDestruction.RenderTick();
    }
  }
  // Target pixels whose red (carved) or alpha (added) differ from the CPU
  // target's bits; pCarved counts the carved ones.
  // Eight pixels at a time against a byte of each of the raster's planes
  // (this file is built without optimisation: a look-up of the raster a
  // pixel was most of the test's time).
  static size_t Differences(const WS_DamagePass& pass, const WS_DamageRaster& raster, size_t* pCarved) {
    static_assert(WS_DamagePass::kWidth == WS_DamageRaster::kColumns &&
                  WS_DamagePass::kHeight == WS_DamageRaster::kRows &&
                  WS_DamageRaster::kRowBytes * 8 == WS_DamageRaster::kColumns);
    constexpr int32_t kStrip = 256;
    std::vector<uint8_t> pixels(static_cast<size_t>(WS_DamagePass::kWidth) * kStrip * 4);
    const uint8_t* pCarvedPlane = raster.GetCarved();
    const uint8_t* pAddedPlane = raster.GetAdded();
    size_t uDifferent = 0;
    *pCarved = 0;
    for (int32_t r0 = 0; r0 < WS_DamagePass::kHeight; r0 += kStrip) {
      if (!pass.ReadTarget(0, r0, WS_DamagePass::kWidth, kStrip, pixels.data())) return SIZE_MAX;
      const uint8_t* p = pixels.data();
      for (int32_t r = r0; r < r0 + kStrip; ++r)
        for (uint32_t b = 0; b < WS_DamageRaster::kRowBytes; ++b) {
          uint32_t uCarved = 0, uAdded = 0;
          for (uint32_t k = 0; k < 8; ++k, p += 4) {
            uCarved |= (p[0] > 127 ? 1u : 0u) << k;
            uAdded |= (p[3] > 127 ? 1u : 0u) << k;
          }
          const size_t uAt = b + static_cast<size_t>(r) * WS_DamageRaster::kRowBytes;
          const uint32_t uWantCarved = pCarvedPlane != nullptr ? pCarvedPlane[uAt] : 0u;
          const uint32_t uWantAdded = pAddedPlane != nullptr ? pAddedPlane[uAt] : 0u;
          *pCarved += static_cast<size_t>(std::popcount(uCarved));
          uDifferent += static_cast<size_t>(std::popcount((uCarved ^ uWantCarved) | (uAdded ^ uWantAdded)));
        }
    }
    return uDifferent;
  }
  // Whether the layer of the script holds the node.
  static bool LayerHolds(SceneScript* pScript, const XContainer* pNode) {
    SceneLayer* pLayer = pScript ? pScript->FindLayer(WS_DamagePass::kLayer) : nullptr;
    XInteriorNode* pRoot = pLayer ? pLayer->GetRootNode() : nullptr;
    for (uint32_t i = 0; pRoot != nullptr && i < XSListCount(pRoot->m_Children); ++i)
      if (XSListEntry(pRoot->m_Children, i) == pNode) return true;
    return false;
  }
  static void BakeGirder(WS_DestructionManager& rDestruction, const WS_DMGirderDesc& g) {
    ASSERT_NE(rDestruction.Add(0.0f, g), nullptr);
    rDestruction.BakeGirder(0.0f, g);
  }

  wstest::ProgramRenderManager m_Rm;
  std::unique_ptr<wstest::WorldResourceScope> m_pResources;
  WS_CollisionManager m_Collision;
  WS_DestructionManager m_Destruction;
  QebAssertCapture m_Asserts;
};

TEST_F(WSDamageScriptPassTest, TheDamageDrawnFromTheScriptHoldsWhatTheCpuTargetHolds) {
  Tick(m_Destruction, 3);  // the clear sequence
  const WS_DamagePass* pPass = m_Destruction.GetDamagePass();
  ASSERT_NE(pPass, nullptr);
  ASSERT_TRUE(pPass->IsCreated());
  // The "Damage" instance stands in the script's layer, the damage shape
  // below its root; the pass looks through the manager's camera; its
  // target is the canvas's surface.
  ASSERT_NE(pPass->GetInstance(), nullptr);
  EXPECT_STREQ(pPass->GetInstance()->GetDescriptor()->GetId(), "Damage");
  EXPECT_EQ(static_cast<const XContainer*>(pPass->GetInstance()->GetCustomNode()), pPass->GetShape());
  EXPECT_TRUE(LayerHolds(m_Rm.GetScript(), pPass->GetInstance()->GetRootNode()));
  EXPECT_EQ(m_Rm.Get()->FindLayerCamera(WS_DamagePass::kPass),
            static_cast<const IXUnknown*>(m_Destruction.GetCamera()));
  XOpenGLRenderManager::PassTarget target;
  ASSERT_TRUE(m_Rm.Get()->GetPassTarget(m_Rm.GetScript()->FindPass(WS_DamagePass::kPass), &target));
  EXPECT_EQ(pPass->GetTargetTexture(), target.uTexture);

  // Blasts of odd centres and sizes, cut at the world's corners and off it;
  // a girder baked over a blast and a blast through that girder; laser
  // strikes with occluders, one reaching past the land.
  ASSERT_NE(m_Destruction.Add(0.0f, 37.3f, -11.8f, 0.0f, 31.85f, 0.5f, true), nullptr);
  ASSERT_NO_FATAL_FAILURE(BakeGirder(m_Destruction, Girder(30.0f, 2.5f, 40.0f, 10.0f, 33.0f)));
  ASSERT_NE(m_Destruction.Add(0.0f, 45.0f, -5.0f, 0.0f, 8.5f, 1.0f, true), nullptr);
  ASSERT_NE(m_Destruction.Add(0.0f, -4096.0f, -2048.0f, 0.0f, 45.0f, 0.6f, true), nullptr);
  ASSERT_NE(m_Destruction.Add(0.0f, 4095.9f, 2047.9f, 0.0f, 17.5f, 0.6f, true), nullptr);
  ASSERT_NE(m_Destruction.Add(0.0f, 1.0e9f, 0.0f, 0.0f, 25.0f, 1.0f, true), nullptr);
  WS_DMOmgDesc strike{};
  strike.x = -1000.0f;
  strike.y = 300.0f;
  strike.width = 60.0f;
  strike.height = 100.0f;
  strike.angle = 15.0f * kPi / 180.0f;
  strike.count = 2;
  strike.occluders[0] = XDamageOccluder{-1000.0f, 200.0f, 0.0f, 80.0f, 6.0f, 10.0f * kPi / 180.0f};
  strike.occluders[1] = XDamageOccluder{-1010.0f, 160.0f, 0.0f, 5.0f, 30.0f, 0.0f};
  ASSERT_NE(m_Destruction.Add(0.0f, strike), nullptr);
  WS_DMOmgDesc edge{};
  edge.x = -4090.0f;
  edge.y = 2040.0f;
  edge.width = 40.0f;
  edge.height = 30.0f;
  edge.angle = -30.0f * kPi / 180.0f;
  edge.count = 1;
  edge.occluders[0] = XDamageOccluder{-4090.0f, 2000.0f, 0.0f, 30.0f, 3.0f, 0.0f};
  ASSERT_NE(m_Destruction.Add(0.0f, edge), nullptr);
  const uint32_t uDrawnBefore = pPass->GetDrawnCount();
  Tick(m_Destruction);
  // Every entry was drawn once and the queues are empty again.
  EXPECT_EQ(pPass->GetDrawnCount(), uDrawnBefore + 8);
  EXPECT_EQ(m_Destruction.GetDamageGeometry()->m_SubmissionQueueCount, 0u);
  size_t uCarved = 0;
  EXPECT_EQ(Differences(*pPass, *m_Destruction.GetDamageRaster(), &uCarved), 0u);
  EXPECT_GT(uCarved, 5000u);
  // The collision pass converts the script's target: the land read back on
  // the next tick is the GPU's and agrees with the CPU pass.
  Tick(m_Destruction);
  EXPECT_EQ(m_Collision.GetLastReadBackSource(), WS_CollisionManager::kReadBackGpu);
  EXPECT_EQ(m_Collision.GetGpuDifferences(), 0u);
  EXPECT_EQ(m_Collision.IsPixelSolid(37, -12), 0u);
  EXPECT_TRUE(m_Collision.IsLandStateReady());
  // A quiet tick draws nothing and keeps the target.
  Tick(m_Destruction);
  EXPECT_EQ(pPass->GetDrawnCount(), uDrawnBefore + 8);
  EXPECT_EQ(Differences(*pPass, *m_Destruction.GetDamageRaster(), &uCarved), 0u);
}

TEST_F(WSDamageScriptPassTest, EntriesBeyondAQueuesCapacityWaitForTheNextPass) {
  Tick(m_Destruction, 3);
  const WS_DamagePass* pPass = m_Destruction.GetDamagePass();
  ASSERT_NE(pPass, nullptr);
  // 53 laser strikes, then 52 girders, in one tick: a pass takes 50 of a
  // kind, and the walk stops at the first entry that does not fit; the
  // rest are drawn by the next ticks' passes, in order.
  for (int i = 0; i < 53; ++i) {
    WS_DMOmgDesc strike{};
    strike.x = -3000.0f + 110.0f * static_cast<float>(i);
    strike.y = 500.0f;
    strike.width = 20.0f;
    strike.height = 40.0f;
    ASSERT_NE(m_Destruction.Add(0.0f, strike), nullptr) << i;
  }
  for (int i = 0; i < 52; ++i)
    ASSERT_NO_FATAL_FAILURE(
        BakeGirder(m_Destruction, Girder(-3000.0f + 110.0f * static_cast<float>(i), 700.0f, 30.0f, 4.0f, 0.0f)));
  const uint32_t uDrawnBefore = pPass->GetDrawnCount();
  size_t uCarved = 0;
  Tick(m_Destruction);
  EXPECT_EQ(pPass->GetDrawnCount(), uDrawnBefore + 50);
  EXPECT_EQ(m_Destruction.GetDamageGeometry()->m_SubmissionQueueCount, 0u);
  EXPECT_EQ(Differences(*pPass, *m_Destruction.GetDamageRaster(), &uCarved), 0u);
  Tick(m_Destruction);
  EXPECT_EQ(pPass->GetDrawnCount(), uDrawnBefore + 103);
  EXPECT_EQ(Differences(*pPass, *m_Destruction.GetDamageRaster(), &uCarved), 0u);
  Tick(m_Destruction);
  EXPECT_EQ(pPass->GetDrawnCount(), uDrawnBefore + 105);
  EXPECT_EQ(Differences(*pPass, *m_Destruction.GetDamageRaster(), &uCarved), 0u);
  // The last girder stands in the land.
  EXPECT_TRUE(m_Destruction.GetDamageRaster()->IsAdded(4096 - 3000 + 110 * 51, 2048 + 700));
}

TEST_F(WSDamageScriptPassTest, APassThatCannotBeSetUpStaysOffAndTheLandIsNotReady) {
  const std::string strProgram = wstest::ProgramRenderManager::ProgramScriptText();
  const auto replaced = [&strProgram](const std::string& strFrom, const std::string& strTo) {
    std::string s = strProgram;
    const size_t uAt = s.find(strFrom);
    EXPECT_NE(uAt, std::string::npos) << strFrom;
    if (uAt != std::string::npos) s.replace(uAt, strFrom.size(), strTo);
    return s;
  };
  struct Case {
    const char* pszWhat;
    std::string strScript;
    bool bWithResource;
  };
  const Case cases[] = {
      {"no damage pass", replaced("Define Pass 'DamagePass'", "Define Pass 'DamagePassGone'"), true},
      {"no damage layer", replaced("'DamageLayer'\n\t'Damage'\n", "'DamageLayer'\n"), true},
      {"no occluder pass", replaced("Define Pass 'Pass_OMGOccluder'", "Define Pass 'Pass_Gone'"), true},
      {"a target of another size",
       replaced("Define Surface 'DRS_FullSurfaceColor' Format 'ARGB8' Width 8192 Height 4096",
                "Define Surface 'DRS_FullSurfaceColor' Format 'ARGB8' Width 4096 Height 4096"),
       true},
      {"no damage resource", strProgram, false},  // last: the resource stays gone
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pszWhat);
    std::string strWhy;
    ASSERT_TRUE(m_Rm.InstallScript(c.strScript, strWhy)) << strWhy;
    XGraphicalResourceManager* pGrm = m_pResources->scope.pGrm;
    if (!c.bWithResource) {
      ASSERT_EQ(pGrm->UnregisterDescriptor(pGrm->FindDescriptor("Damage")), 0);
    }
    WS_CollisionManager collision;
    WS_DestructionManager destruction;
    ASSERT_NO_FATAL_FAILURE(Attach(destruction, collision));
    ASSERT_TRUE(collision.IsLandStateReady());
    SceneLayer* pLayer = m_Rm.GetScript()->FindLayer(WS_DamagePass::kLayer);
    const uint32_t uInLayer = pLayer != nullptr ? XSListCount(pLayer->GetRootNode()->m_Children) : 0;
    Tick(destruction);
    EXPECT_TRUE(destruction.HasDamagePassFailed());
    EXPECT_EQ(destruction.GetDamagePass(), nullptr);
    EXPECT_FALSE(collision.IsLandStateReady());
    // Nothing of it is left in the script, and no later tick tries again.
    if (pLayer != nullptr) {
      EXPECT_EQ(XSListCount(pLayer->GetRootNode()->m_Children), uInLayer);
    }
    const uint32_t uDrawn = m_Rm.Get()->GetPassesDrawnNow();
    ASSERT_NE(destruction.Add(0.0f, 100.0f, 100.0f, 0.0f, 20.0f, 1.0f, true), nullptr);
    Tick(destruction, 3);
    EXPECT_EQ(m_Rm.Get()->GetPassesDrawnNow(), uDrawn);
    EXPECT_EQ(destruction.GetDamagePass(), nullptr);
    // The manager released, the land may be used again.
    destruction.Release();
    EXPECT_TRUE(collision.IsLandStateReady());
  }
}

// Before any world (the front end) the render steps make no damage pass,
// its clear sequence included; a world baked where it is drawn (no loader
// sets the passes up) gets it at its next render step, cleared, before its
// landscape is drawn through it.
TEST_F(WSDamageScriptPassTest, ThePassIsMadeAtItsFirstNeedNotBeforeAnyWorld) {
  WS_CollisionManager collision;
  WS_DestructionManager destruction;
  destruction.SetCollisionManager(&collision);
  ASSERT_TRUE(destruction.LoadThemeTextures());
  const uint32_t uDrawn = m_Rm.Get()->GetPassesDrawnNow();
  Tick(destruction, 4);  // the clear sequence and a tick after it
  EXPECT_EQ(destruction.GetDamagePass(), nullptr);
  EXPECT_FALSE(destruction.IsDamageTargetNeeded());
  EXPECT_EQ(m_Rm.Get()->GetPassesDrawnNow(), uDrawn);
  EXPECT_EQ(m_Rm.Get()->GetContext()->FindNamedRenderSurface("DRS_FullSurfaceColor"), nullptr);
  // The world's land comes (a bake): the next render step makes the pass.
  collision.Initialise();
  collision.FillGirder(0.0f, 0.0f, 3000.0f, 600.0f, 0.0f);
  EXPECT_TRUE(destruction.IsDamageTargetNeeded());
  destruction.RenderTick();
  const WS_DamagePass* pPass = destruction.GetDamagePass();
  ASSERT_NE(pPass, nullptr);
  EXPECT_TRUE(pPass->IsCreated());
  EXPECT_NE(pPass->GetTargetTexture(), 0u);
  std::vector<uint8_t> corner(16 * 16 * 4, 0xFF);
  ASSERT_TRUE(pPass->ReadTarget(0, 0, 16, 16, corner.data()));
  EXPECT_TRUE(std::all_of(corner.begin(), corner.end(), [](uint8_t u) { return u == 0; })) << "made clear";
  // Damage after it is drawn through it as through a pass made at a load.
  ASSERT_NE(destruction.Add(0.0f, 200.5f, 100.5f, 0.0f, 40.0f, 1.0f, true), nullptr);
  Tick(destruction, 2);
  EXPECT_GT(pPass->GetDrawnCount(), 0u);
  destruction.Release();
  collision.Release();
}

TEST_F(WSDamageScriptPassTest, ANewSceneScriptGetsThePassAgainWithTheLandWrittenBack) {
  Tick(m_Destruction, 3);
  ASSERT_NE(m_Destruction.Add(0.0f, 200.5f, 100.5f, 0.0f, 40.0f, 1.0f, true), nullptr);
  ASSERT_NO_FATAL_FAILURE(BakeGirder(m_Destruction, Girder(-200.0f, 650.0f, 80.0f, 6.0f, 20.0f)));
  Tick(m_Destruction);
  const WS_DamagePass* pPass = m_Destruction.GetDamagePass();
  ASSERT_NE(pPass, nullptr);
  SceneScript* pOld = m_Rm.GetScript();
  static_cast<IXUnknown*>(pOld)->AddRef();
  const XContainer* pOldRoot = pPass->GetInstance()->GetRootNode();
  ASSERT_TRUE(LayerHolds(pOld, pOldRoot));
  // The display made again loads the script anew: its canvases are new and
  // empty.
  std::string strWhy;
  ASSERT_TRUE(m_Rm.InstallScript(wstest::ProgramRenderManager::ProgramScriptText(), strWhy)) << strWhy;
  EXPECT_FALSE(pPass->IsOnCurrentScript());
  // The next render step makes the pass on it, with the damage written
  // back from the CPU's copy, though nothing new was handed over.
  Tick(m_Destruction);
  ASSERT_TRUE(pPass->IsOnCurrentScript());
  EXPECT_FALSE(LayerHolds(pOld, pOldRoot));
  EXPECT_TRUE(LayerHolds(m_Rm.GetScript(), pPass->GetInstance()->GetRootNode()));
  static_cast<IXUnknown*>(pOld)->Release();
  size_t uCarved = 0;
  EXPECT_EQ(Differences(*pPass, *m_Destruction.GetDamageRaster(), &uCarved), 0u);
  EXPECT_GT(uCarved, 1000u);
  // And damage drawn on it afterwards lands as on the CPU.
  ASSERT_NE(m_Destruction.Add(0.0f, 260.5f, 90.5f, 0.0f, 30.0f, 1.0f, true), nullptr);
  Tick(m_Destruction);
  EXPECT_EQ(Differences(*pPass, *m_Destruction.GetDamageRaster(), &uCarved), 0u);
  // The collision pass is drawn from the new script too: the land takes its
  // read-back, equal to the CPU pass's, with one collision instance in the
  // new script's layer.
  Tick(m_Destruction);
  EXPECT_EQ(m_Collision.IsPixelSolid(260, 90), 0u);
  EXPECT_EQ(m_Collision.GetLastReadBackSource(), WS_CollisionManager::kReadBackGpu);
  EXPECT_EQ(m_Collision.GetGpuDifferences(), 0u);
  SceneLayer* pCollisionLayer = m_Rm.GetScript()->FindLayer("CollisionPass:Collision");
  ASSERT_NE(pCollisionLayer, nullptr);
  EXPECT_EQ(XSListCount(pCollisionLayer->GetGroup()->m_Children), 1u);
}

}  // namespace
