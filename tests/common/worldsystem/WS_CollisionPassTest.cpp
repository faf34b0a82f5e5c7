// The damage and collision passes on a real driver (Mesa's llvmpipe through
// EGL's surfaceless platform), the collision pass drawn by the render
// manager through the program's scene script: land damage handed over on
// one tick is drawn and converted on the next, and read back into the land
// state one tick later, only inside the rectangle the damage touched.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "common/worldsystem/WS_CollisionManager.h"
#include "common/worldsystem/WS_CollisionPass.h"
#include "common/worldsystem/WS_DamagePass.h"
#include "common/worldsystem/WS_DamageRaster.h"
#include "qeb/xsogl/XOglDamageDraw.h"
#include "common/worldsystem/WS_DestructionManager.h"
#include "common/worldsystem/WS_RenderData.h"
#include "common/worldsystem/WS_Report.h"
#include "common/worldsystem/WS_ShaderProgram.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xctr/XMFImpl.h"
#include "qeb/xrm/SceneLayer.h"
#include "qeb/xrm/ScenePass.h"
#include "qeb/xs/XNode.h"
#include "qeb/xs/XSActionMethods.h"
#include "qeb/xs/XCamera.h"
#include "qeb/xs/XSpriteSet.h"
#include "qeb/xsogl/XGLWindows.h"
#include "sys/gl/SysGlEgl.h"
#include "tests/common/worldsystem/WS_DestructionTestSupport.h"
#include "tests/common/worldsystem/WS_ProgramRenderManager.h"
#include "tests/support/EglTestContext.h"

namespace {

class WSLandStatePassesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WS_START_PROGRAM_RENDER_MANAGER(m_Rm);
    WS_SetReportCallback([](int32_t, const char* pszText) { std::fprintf(stderr, "%s\n", pszText); });
    m_Destruction.SetCollisionManager(&m_Collision);
    m_Collision.Initialise();
    ASSERT_TRUE(m_Destruction.LoadThemeTextures());
  }
  void TearDown() override {
    m_Destruction.Release();
    m_Collision.Release();
    WS_SetReportCallback(nullptr);
    WS_RenderData::SetDrawingEnabled(false);
    m_Rm.Stop();  // the theme textures die with the context
  }
  // One unpaused logic tick's destruction step, then its render step.
  void Tick(uint32_t uCount = 1) {
    for (uint32_t i = 0; i < uCount; ++i) {
      m_Destruction.m_bLogicTicked = 1;
      ASSERT_TRUE(m_Destruction.Update());
      m_Destruction.RenderTick();
    }
  }
  std::vector<uint8_t> Land() const {
    const uint8_t* p = m_Collision.GetLandState();
    return std::vector<uint8_t>(p, p + WS_CollisionManager::kLandStateBytes);
  }
  // A new world on a render manager started afresh (its context's named
  // surfaces are the script's), before its land is built.
  void RestartWorld() {
    m_Collision.Initialise();
    m_Destruction.Release();
    m_Rm.StopManager();
    std::string strWhy;
    ASSERT_TRUE(m_Rm.StartManager(strWhy)) << strWhy;
  }
  // The world's land: the theme textures, then the land below.
  void LoadWorld() {
    m_Destruction.SetCollisionManager(&m_Collision);
    ASSERT_TRUE(m_Destruction.LoadThemeTextures());
    BuildLand();
  }
  // A slab of land and, above it, a pattern that tells columns and bit
  // order apart.
  void BuildLand() {
    m_Collision.FillGirder(0.0f, 0.0f, 1000.0f, 300.0f, 0.0f);
    uint8_t* p = m_Collision.GetLandState();
    for (uint32_t r = 3000; r < 3010; ++r)
      for (uint32_t b = 0; b < 1024; ++b) p[b + r * 1024] = static_cast<uint8_t>(b * 37 + r);
  }

  wstest::ProgramRenderManager m_Rm;
  WS_CollisionManager m_Collision;
  WS_DestructionManager m_Destruction;
  QebAssertCapture m_Asserts;
};

bool Solid(const std::vector<uint8_t>& land, int32_t x, int32_t y) {
  const uint32_t c = static_cast<uint32_t>(x + 4096), r = static_cast<uint32_t>(y + 2048);
  return ((land[c / 8 + r * 1024] >> (c % 8)) & 1u) != 0;
}

using wstest::Girder;

TEST_F(WSLandStatePassesTest, TheClearSequenceReadsTheWholeLandBackUnchanged) {
  BuildLand();
  const std::vector<uint8_t> before = Land();
  // Clear on (whole extraction drawn), read back, clear off.
  Tick(3);
  ASSERT_NE(m_Destruction.GetDamagePass(), nullptr);
  EXPECT_TRUE(m_Collision.HasCollisionPass());
  EXPECT_EQ(m_Destruction.GetClearCountdown(), 0u);
  const std::vector<uint8_t> after = Land();
  size_t uDifferent = 0;
  for (size_t i = 0; i < before.size(); ++i) uDifferent += before[i] != after[i];
  EXPECT_EQ(uDifferent, 0u);
  // The land came back from the script's pass, drawn by the render manager
  // with the collision shape in its layer.
  EXPECT_EQ(m_Collision.GetLastReadBackSource(), WS_CollisionManager::kReadBackGpu);
  EXPECT_GE(m_Rm.Get()->GetPassesDrawnNow(), 2u);  // proved, then drawn
  SceneLayer* pLayer = m_Rm.GetScript()->FindLayer("CollisionPass:Collision");
  ASSERT_NE(pLayer, nullptr);
  ASSERT_EQ(XSListCount(pLayer->GetGroup()->m_Children), 1u);
  EXPECT_FALSE(m_Rm.GetScript()->FindPass("CollisionPass")->IsEnabled());
  // A quiet tick draws nothing.
  const uint32_t uDrawn = m_Destruction.GetDamagePass()->GetDrawnCount();
  const uint32_t uPasses = m_Rm.Get()->GetPassesDrawnNow();
  Tick(2);
  EXPECT_EQ(m_Destruction.GetDamagePass()->GetDrawnCount(), uDrawn);
  EXPECT_EQ(m_Rm.Get()->GetPassesDrawnNow(), uPasses);
  EXPECT_EQ(Land(), before);
  // The next world's set-up takes the instance out of the layer.
  m_Collision.Initialise();
  EXPECT_EQ(XSListCount(pLayer->GetGroup()->m_Children), 0u);
}

TEST_F(WSLandStatePassesTest, ABlastRemovesSolidPixelsOnlyInsideItsDirtyRectangle) {
  BuildLand();
  Tick(3);
  const std::vector<uint8_t> before = Land();
  const uint64_t uLostBefore = m_Collision.GetPixelsLost(), uGainedBefore = m_Collision.GetPixelsGained();
  const float fRadius = 40.0f;
  ASSERT_NE(m_Destruction.Add(1.0f, 100.5f, 50.5f, 0.0f, fRadius, 1.0f, false), nullptr);
  const WS_DestructionManager::DirtyRect dirty = m_Destruction.GetDirtyRect();
  Tick();  // drawn and converted; not read back yet
  EXPECT_EQ(Land(), before);
  Tick();
  const std::vector<uint8_t> after = Land();

  // Inside the circle: clear; just outside it: as before.
  uint32_t uCarved = 0;
  for (int32_t y = 0; y < 110; ++y)
    for (int32_t x = 50; x < 150; ++x) {
      const float d = std::hypot(x + 0.5f - 100.5f, y + 0.5f - 50.5f);
      if (d < fRadius - 1.0f) {
        EXPECT_FALSE(Solid(after, x, y)) << x << "," << y;
      }
      if (d > fRadius + 1.0f) {
        EXPECT_EQ(Solid(after, x, y), Solid(before, x, y)) << x << "," << y;
      }
      uCarved += Solid(before, x, y) && !Solid(after, x, y);
    }
  const float fArea = 3.14159265f * fRadius * fRadius;
  EXPECT_NEAR(static_cast<float>(uCarved), fArea, fArea * 0.03f);

  // Outside the dirty rectangle nothing changed, whatever was there.
  const int32_t iLeft = static_cast<int32_t>(std::floor(dirty.minX)) + 4096;
  const int32_t iRight = static_cast<int32_t>(std::ceil(dirty.maxX)) + 4096;
  const int32_t iBottom = static_cast<int32_t>(std::floor(dirty.minY)) + 2048;
  const int32_t iTop = static_cast<int32_t>(std::ceil(dirty.maxY)) + 2048;
  size_t uOutsideChanges = 0;
  for (int32_t r = 0; r < 4096; ++r)
    for (int32_t b = 0; b < 1024; ++b) {
      const size_t i = static_cast<size_t>(b) + static_cast<size_t>(r) * 1024;
      if (before[i] == after[i]) continue;
      for (int32_t bit = 0; bit < 8; ++bit) {
        const int32_t c = b * 8 + bit;
        if (((before[i] ^ after[i]) >> bit & 1) && (c < iLeft || c >= iRight || r < iBottom || r >= iTop))
          ++uOutsideChanges;
      }
    }
  EXPECT_EQ(uOutsideChanges, 0u);
  // The read-back counted exactly what the whole land lost.
  uint64_t uLost = 0;
  for (size_t i = 0; i < before.size(); ++i)
    uLost += static_cast<uint64_t>(std::popcount(static_cast<uint8_t>(before[i] & ~after[i])));
  EXPECT_GT(uLost, 0u);
  EXPECT_EQ(m_Collision.GetPixelsLost() - uLostBefore, uLost);
  EXPECT_EQ(m_Collision.GetPixelsGained(), uGainedBefore);
}

TEST_F(WSLandStatePassesTest, GirdersAndBlastsAreDrawnInTheOrderTheyWereMade) {
  Tick(3);
  const WS_DMGirderDesc girder = Girder(0.5f, 1500.5f, 200.0f, 10.0f, 0.0f);
  // A blast before the girder leaves it whole; one after it cuts it.
  ASSERT_NE(m_Destruction.Add(1.0f, -150.5f, 1500.5f, 0.0f, 20.0f, 1.0f, true), nullptr);
  ASSERT_NE(m_Destruction.Add(1.0f, girder), nullptr);
  m_Destruction.BakeGirder(1.0f, girder);
  ASSERT_NE(m_Destruction.Add(1.0f, 150.5f, 1500.5f, 0.0f, 20.0f, 1.0f, true), nullptr);
  Tick(2);
  const std::vector<uint8_t> land = Land();
  EXPECT_TRUE(Solid(land, -150, 1500));  // the girder over the earlier blast
  EXPECT_TRUE(Solid(land, 0, 1500));
  EXPECT_FALSE(Solid(land, 150, 1500));  // cut by the later blast
  EXPECT_FALSE(Solid(land, 0, 1520));    // above the girder: air
}

// One pixel of the damage target, as RGBA.
struct TargetPixel {
  uint8_t r, g, b, a;
};

TEST_F(WSLandStatePassesTest, BlastsAndStampsScorchABandRoundTheirHolesThatNeverCountsAsDamage) {
  Tick(3);
  // A girder under the blast's band: its added land must keep its alpha.
  const WS_DMGirderDesc girder = Girder(0.5f, 1500.5f, 100.0f, 10.0f, 0.0f);
  ASSERT_NE(m_Destruction.Add(1.0f, girder), nullptr);
  m_Destruction.BakeGirder(1.0f, girder);
  ASSERT_NE(m_Destruction.Add(1.0f, 0.5f, 1530.5f, 0.0f, 20.0f, 1.0f, true), nullptr);
  // A laser strike with one occluder over its lower edge.
  WS_DMOmgDesc strike{};
  strike.x = -1000.0f;
  strike.y = 1000.0f;
  strike.width = 60.0f;
  strike.height = 120.0f;
  strike.count = 1;
  strike.occluders[0] = WS_DMOccluder{-1000.0f, 940.0f, 0.0f, 80.0f, 30.0f, 0.0f};
  ASSERT_NE(m_Destruction.Add(1.0f, strike), nullptr);
  Tick();
  const WS_DamagePass* pPass = m_Destruction.GetDamagePass();
  ASSERT_NE(pPass, nullptr);
  // The theme's pictures were bound for the pass.
  ASSERT_NE(m_Destruction.GetDamageGeometry(), nullptr);
  EXPECT_EQ(m_Destruction.GetDamageGeometry()->m_iRimTexture,
            static_cast<int32_t>(WS_RenderData::FindTexture("DamageRim4")));
  EXPECT_GT(m_Destruction.GetDamageGeometry()->m_iRimTexture, 0);
  EXPECT_EQ(m_Destruction.GetDamageGeometry()->m_iOccluderSurfaceTexture,
            static_cast<int32_t>(WS_RenderData::FindTexture("DamageOMG_Occluders")));
  EXPECT_GT(m_Destruction.GetDamageGeometry()->m_iOccluderSurfaceTexture, 0);

  auto pixel = [&](int32_t x, int32_t y) {
    TargetPixel p{};
    EXPECT_TRUE(pPass->ReadTarget(x + 4096, y + 2048, 1, 1, &p.r));
    return p;
  };
  // The blast (radius 80 quarter pixels): carved inside; one pixel below its
  // edge, in the girder, scorched with red clear and the girder's alpha
  // kept; past its band (16 quarter pixels) untouched.
  EXPECT_EQ(XOglDamageDraw::BlastRimWidth(80 * 80), 16);
  const TargetPixel inside = pixel(0, 1530);
  EXPECT_EQ(inside.r, 255);
  EXPECT_EQ(inside.a, 0);
  const TargetPixel band = pixel(0, 1509);
  EXPECT_EQ(band.r, 0);
  EXPECT_GT(band.g, 20);
  EXPECT_EQ(band.a, 255);
  const TargetPixel past = pixel(0, 1505);
  EXPECT_EQ(past.r, 0);
  EXPECT_EQ(past.g, 0);
  EXPECT_EQ(past.a, 255);
  // The rim picture shades the band: one pixel beyond the edge all round,
  // the scorch is not the same everywhere.
  int32_t iLeast = 255, iMost = 0;
  for (int32_t i = 0; i < 64; ++i) {
    const float f = static_cast<float>(i) * 6.2831853f / 64.0f;
    const int32_t x = static_cast<int32_t>(std::floor(0.5f + 21.0f * std::cos(f)));
    const int32_t y = static_cast<int32_t>(std::floor(1530.5f + 21.0f * std::sin(f)));
    const TargetPixel p = pixel(x, y);
    if (p.r != 0) continue;
    iLeast = std::min<int32_t>(iLeast, p.g);
    iMost = std::max<int32_t>(iMost, p.g);
  }
  EXPECT_GT(iMost - iLeast, 30) << iLeast << ".." << iMost;

  // The stamp, a triangle with its apex at the strike (its base twice the
  // strike's height below): pixels within three pixels of it are scorched,
  // none beyond its band (six pixels), and none under the occluder.
  const float aCorners[3][2] = {{-1000.0f, 1000.0f}, {-1030.0f, 760.0f}, {-970.0f, 760.0f}};
  auto distance = [&](float x, float y) {
    float f = 1.0e9f;
    for (int i = 0; i < 3; ++i) {
      const float* a = aCorners[i];
      const float* b = aCorners[(i + 1) % 3];
      const float ex = b[0] - a[0], ey = b[1] - a[1];
      const float t = std::clamp(((x - a[0]) * ex + (y - a[1]) * ey) / (ex * ex + ey * ey), 0.0f, 1.0f);
      f = std::min(f, std::hypot(x - a[0] - t * ex, y - a[1] - t * ey));
    }
    return f;
  };
  constexpr int32_t kX0 = -1060, kY0 = 860, kW = 120, kH = 180;
  std::vector<TargetPixel> area(static_cast<size_t>(kW) * kH);
  ASSERT_TRUE(pPass->ReadTarget(kX0 + 4096, kY0 + 2048, kW, kH, &area[0].r));
  uint32_t uCarved = 0, uScorched = 0, uFar = 0, uUnscorched = 0, uUnderOccluder = 0;
  for (int32_t r = 0; r < kH; ++r)
    for (int32_t c = 0; c < kW; ++c) {
      const TargetPixel p = area[static_cast<size_t>(c) + static_cast<size_t>(r) * kW];
      EXPECT_EQ(p.a, 0) << c << "," << r;  // no girder here: nothing adds land
      if (p.r) {
        ++uCarved;
        continue;
      }
      const float x = static_cast<float>(kX0 + c) + 0.5f, y = static_cast<float>(kY0 + r) + 0.5f;
      const bool bOccluded = std::fabs(x + 1000.0f) < 80.0f && std::fabs(y - 940.0f) < 30.0f;
      const float d = distance(x, y);
      if (p.g) {
        ++uScorched;
        uFar += d > 6.5f ? 1 : 0;
        uUnderOccluder += bOccluded ? 1 : 0;
      } else if (!bOccluded && d > 0.75f && d < 3.0f) {
        ++uUnscorched;
      }
    }
  EXPECT_GT(uCarved, 1000u);
  EXPECT_GT(uScorched, 500u);
  EXPECT_EQ(uFar, 0u);
  EXPECT_EQ(uUnscorched, 0u);
  EXPECT_EQ(uUnderOccluder, 0u);
}

// A collision pass that cannot be set up on the render manager leaves the
// land state not ready (no match starts on it), while damage still reaches
// the land through the CPU passes.
TEST_F(WSLandStatePassesTest, ACollisionPassThatCannotBeSetUpLeavesTheLandNotReady) {
  struct Case {
    const char* pszWhat;
    std::string strScript;  // empty: the program's
    const char* pszShaderRoot;  // null: the source tree's
  };
  const std::string strProgram = wstest::ProgramRenderManager::ProgramScriptText();
  auto without = [&](const char* pszFrom, const char* pszTo) {
    std::string str = strProgram;
    const size_t uAt = str.find(pszFrom);
    EXPECT_NE(uAt, std::string::npos) << pszFrom;
    if (uAt != std::string::npos) str.replace(uAt, std::strlen(pszFrom), pszTo);
    return str;
  };
  const Case kCases[] = {
      {"no programs", "", "/nonexistent-shader-folder/"},
      {"no collision pass", without("Define Pass 'CollisionPass'", "Define Pass 'OtherPass'"), nullptr},
      {"a target of another size",
       without("Define Surface 'DRS_LandState' Format 'R8' Width 1024", "Define Surface 'DRS_LandState' Format 'R8' Width 512"),
       nullptr},
      {"a target of four channels",
       without("Define Surface 'DRS_LandState' Format 'R8'", "Define Surface 'DRS_LandState' Format 'ARGB8'"),
       nullptr},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.pszWhat);
    RestartWorld();
    std::string strWhy;
    if (!c.strScript.empty()) {
      ASSERT_TRUE(m_Rm.InstallScript(c.strScript, strWhy)) << strWhy;
    }
    if (c.pszShaderRoot) WS_ShaderProgram::SetSourceRoot(c.pszShaderRoot);
    LoadWorld();
    ASSERT_GT(m_Collision.GetSolidPixelCount(), 0u);
    Tick(3);
    EXPECT_TRUE(m_Collision.HasSetUpFailed());
    EXPECT_FALSE(m_Collision.HasCollisionPass());
    EXPECT_FALSE(m_Collision.IsLandStateReady());
    const std::vector<uint8_t> before = Land();
    ASSERT_TRUE(Solid(before, 100, 50));
    ASSERT_NE(m_Destruction.Add(1.0f, 100.5f, 50.5f, 0.0f, 10.0f, 1.0f, false), nullptr);
    Tick(3);
    const std::vector<uint8_t> after = Land();
    EXPECT_FALSE(Solid(after, 100, 50));
    EXPECT_TRUE(Solid(after, 100, 30));
    EXPECT_TRUE(Solid(after, 130, 50));
    EXPECT_EQ(m_Collision.GetLastReadBackSource(), WS_CollisionManager::kReadBackCpu);
    test_support::UseSourceShaderFiles(true);
  }
  // With the program's script and programs the next world is ready again.
  RestartWorld();
  LoadWorld();
  Tick(3);
  EXPECT_TRUE(m_Collision.HasCollisionPass());
  EXPECT_TRUE(m_Collision.IsLandStateReady());
}

// A land pass whose program is there but does not compile would draw
// nothing: setting the world's land passes up finds it before any damage,
// and the land is not ready, so no match starts on it.
TEST_F(WSLandStatePassesTest, ALandPassProgramThatDoesNotCompileIsFoundWhenTheWorldsPassesAreSetUp) {
  static std::string s_strBroken;
  // Where the world is not drawn nothing is set up at its load.
  RestartWorld();
  LoadWorld();
  m_Destruction.SetUpLandPasses();
  EXPECT_FALSE(m_Collision.HasCollisionPass());
  EXPECT_TRUE(m_Collision.IsLandStateReady());
  WS_RenderData::SetDrawingEnabled(true);
  for (const char* pszBroken : {"System/WSDamageV.vert", "System/WSCollisionF.frag"}) {
    SCOPED_TRACE(pszBroken);
    s_strBroken = pszBroken;
    RestartWorld();
    WS_ShaderProgram::SetSourceReader([](const char* pszPath, std::string& rText) {
      std::ifstream in(pszPath, std::ios::binary);
      rText.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
      if (std::string(pszPath).ends_with(s_strBroken)) rText = "#version 330 core\nvoid main() { not a program; }\n";
      return !rText.empty();
    });
    LoadWorld();
    EXPECT_TRUE(m_Collision.IsLandStateReady());  // nothing is set up yet
    m_Destruction.SetUpLandPasses();
    EXPECT_TRUE(m_Collision.HasLandPassFailed());
    EXPECT_FALSE(m_Collision.IsLandStateReady());
    test_support::UseSourceShaderFiles(true);
  }
  // The programs as they ship: both passes set up at once, the land ready.
  RestartWorld();
  LoadWorld();
  m_Destruction.SetUpLandPasses();
  WS_RenderData::SetDrawingEnabled(false);
  EXPECT_TRUE(m_Collision.HasCollisionPass());
  EXPECT_FALSE(m_Collision.HasLandPassFailed());
  EXPECT_TRUE(m_Collision.IsLandStateReady());
}

// A second world fed the same damage that never draws: its land comes from
// the CPU passes alone.
class WSLandStateCpuAndGpuTest : public WSLandStatePassesTest {
 protected:
  void SetUp() override {
    WSLandStatePassesTest::SetUp();
    if (IsSkipped()) return;
    m_CpuDestruction.SetCollisionManager(&m_CpuCollision);
    m_CpuCollision.Initialise();
    ASSERT_TRUE(m_CpuDestruction.LoadThemeTextures());
  }
  void TearDown() override {
    m_CpuDestruction.Release();
    m_CpuCollision.Release();
    WSLandStatePassesTest::TearDown();
  }
  void BuildBoth() {
    BuildLand();
    std::memcpy(m_CpuCollision.GetLandState(), m_Collision.GetLandState(),
                WS_CollisionManager::kLandStateBytes);
  }
  // Both worlds take one tick; the drawn one's read-back (when there was
  // one) came from the GPU and both lands agree bit for bit.
  void TickBoth(uint32_t uCount = 1) {
    for (uint32_t i = 0; i < uCount; ++i) {
      Tick();
      m_CpuDestruction.m_bLogicTicked = 1;
      ASSERT_TRUE(m_CpuDestruction.Update());
      EXPECT_NE(m_CpuCollision.GetLastReadBackSource(), WS_CollisionManager::kReadBackGpu);
      if (m_bExpectGpu) {
        EXPECT_NE(m_Collision.GetLastReadBackSource(), WS_CollisionManager::kReadBackCpu);
      }
      EXPECT_EQ(m_Collision.GetGpuDifferences(), 0u);
      const uint8_t* pCpu = m_CpuCollision.GetLandState();
      ASSERT_EQ(Land(), std::vector<uint8_t>(pCpu, pCpu + WS_CollisionManager::kLandStateBytes));
    }
  }
  template <class AddFn>
  void AddToBoth(AddFn add) {
    add(m_Destruction);
    add(m_CpuDestruction);
  }

  WS_CollisionManager m_CpuCollision;
  WS_DestructionManager m_CpuDestruction;
  bool m_bExpectGpu = true;
};

TEST_F(WSLandStateCpuAndGpuTest, TheGpuPassesGiveTheLandTheCpuPassesGiveOnEveryTick) {
  BuildBoth();
  TickBoth(3);
  EXPECT_EQ(m_Collision.GetLastReadBackSource(), WS_CollisionManager::kReadBackGpu);
  // Blasts of odd sizes and centres between pixels, at the world's edges
  // and beyond them; turned girders, one over a blast, one cut by a later
  // blast; a laser strike with two occluders.
  AddToBoth([](WS_DestructionManager& dm) {
    dm.Add(1.0f, 100.37f, 50.81f, 0.0f, 40.3f, 1.0f, false);
    dm.Add(1.0f, -4090.2f, -120.6f, 0.0f, 25.0f, 0.5f, false);
    dm.Add(1.0f, 4100.0f, 200.0f, 0.0f, 30.0f, 1.0f, false);
    dm.Add(1.0f, -20.0f, -2060.0f, 0.0f, 18.25f, 1.0f, false);
    dm.Add(1.0f, 700.5f, 10.5f, 0.0f, 0.5f, 1.0f, false);
    dm.Add(1.0f, 200.5f, 100.5f, 0.0f, 10.0f, 1.0f, false);  // its rim runs through pixel centres
    dm.Add(1.0f, -700.0f, 0.0f, 0.0f, 600.0f, 1.0f, false);
  });
  TickBoth(2);
  AddToBoth([](WS_DestructionManager& dm) {
    // The girder tool's preview, then baked.
    for (const WS_DMGirderDesc& g :
         {Girder(-650.3f, 20.7f, 120.0f, 6.5f, 17.0f), Girder(300.0f, 240.0f, 80.0f, 5.0f, -45.0f),
          Girder(-4095.0f, 2040.0f, 60.0f, 30.0f, 90.0f)}) {
      dm.Add(2.0f, g);
      dm.BakeGirder(2.0f, g);
    }
    dm.Add(2.0f, 310.0f, 240.0f, 0.0f, 20.0f, 1.0f, true);
    WS_DMOmgDesc strike{};
    strike.x = 420.0f;
    strike.y = 300.0f;
    strike.width = 80.0f;
    strike.height = 160.0f;
    strike.angle = 0.3f;  // radians
    strike.count = 2;
    strike.occluders[0] = WS_DMOccluder{400.0f, 150.0f, 0.0f, 30.0f, 8.0f, 0.5f};
    strike.occluders[1] = WS_DMOccluder{470.0f, 60.0f, 0.0f, 10.0f, 40.0f, -0.2f};
    dm.Add(2.0f, strike);
  });
  TickBoth(3);
  EXPECT_EQ(m_Collision.GetLastReadBackSource(), WS_CollisionManager::kReadBackGpu);
  EXPECT_EQ(m_CpuCollision.GetLastReadBackSource(), WS_CollisionManager::kReadBackCpu);
  // The damage did reach the land: the big blast's middle is air, the girder
  // over it solid, the strike cut the slab between its occluders.
  EXPECT_FALSE(Solid(Land(), -700, -300));
  EXPECT_TRUE(Solid(Land(), -650, 20));
}

TEST_F(WSLandStateCpuAndGpuTest, ALostRenderContextIsMadeAgainWithTheDamageWrittenBack) {
  BuildBoth();
  TickBoth(3);
  AddToBoth([](WS_DestructionManager& dm) { dm.Add(1.0f, 100.5f, 50.5f, 0.0f, 40.0f, 1.0f, false); });
  TickBoth(2);
  ASSERT_EQ(m_Collision.GetLastReadBackSource(), WS_CollisionManager::kReadBackGpu);

  // The context goes with everything made on it; another takes its place.
  const uint64_t uOld = WS_ShaderProgram::GetDeviceSerial();
  ASSERT_NE(uOld, 0u);
  m_Rm.Stop();
  std::string strWhy;
  ASSERT_TRUE(m_Rm.Start(strWhy)) << strWhy;
  EXPECT_FALSE(sys::GlContext::IsAlive(uOld));
  EXPECT_NE(WS_ShaderProgram::GetDeviceSerial(), uOld);
  // As the world system does when its render step finds the context gone.
  m_Destruction.OnRenderContextLost();
  WS_RenderData::Get().ForgetDeviceObjects();

  // A quiet tick's render step makes the pass again with the crater in it.
  TickBoth();
  const WS_DamagePass* pPass = m_Destruction.GetDamagePass();
  ASSERT_NE(pPass, nullptr);
  uint8_t aCrater[4] = {}, aLand[4] = {};
  ASSERT_TRUE(pPass->ReadTarget(100 + 4096, 50 + 2048, 1, 1, aCrater));
  ASSERT_TRUE(pPass->ReadTarget(200 + 4096, 50 + 2048, 1, 1, aLand));
  EXPECT_EQ(aCrater[0], 255);
  EXPECT_EQ(aLand[0], 0);
  // A blast over the crater's edge: the collision pass converts the written
  // back crater with it, so the GPU's land is the CPU's and is taken.
  AddToBoth([](WS_DestructionManager& dm) { dm.Add(1.0f, 130.5f, 60.5f, 0.0f, 30.0f, 1.0f, false); });
  TickBoth(3);
  EXPECT_EQ(m_Collision.GetLastReadBackSource(), WS_CollisionManager::kReadBackGpu);
  EXPECT_EQ(m_Collision.GetGpuDifferences(), 0u);
  EXPECT_FALSE(Solid(Land(), 100, 50));
  EXPECT_FALSE(Solid(Land(), 150, 60));
}

TEST_F(WSLandStateCpuAndGpuTest, ASceneScriptReplacedOnTheSameContextGetsTheCollisionPassAgain) {
  BuildBoth();
  TickBoth(3);
  AddToBoth([](WS_DestructionManager& dm) { dm.Add(1.0f, 100.5f, 50.5f, 0.0f, 40.0f, 1.0f, false); });
  TickBoth(2);
  ASSERT_EQ(m_Collision.GetLastReadBackSource(), WS_CollisionManager::kReadBackGpu);
  SceneScript* pOld = m_Rm.GetScript();
  static_cast<IXUnknown*>(pOld)->AddRef();
  // The display made again loads the script anew on the same context: its
  // collision canvas and layer are new and empty.
  std::string strWhy;
  ASSERT_TRUE(m_Rm.InstallScript(wstest::ProgramRenderManager::ProgramScriptText(), strWhy)) << strWhy;
  ASSERT_NE(m_Rm.GetScript(), pOld);
  // Damage on either side of the old crater after a quiet tick: the pass
  // drawn from the new script gives the CPU's land, and is taken.
  TickBoth();
  AddToBoth([](WS_DestructionManager& dm) {
    dm.Add(1.0f, 130.5f, 60.5f, 0.0f, 30.0f, 1.0f, false);
    dm.Add(1.0f, -300.5f, 20.5f, 0.0f, 25.0f, 1.0f, false);
  });
  TickBoth(2);
  EXPECT_EQ(m_Collision.GetLastReadBackSource(), WS_CollisionManager::kReadBackGpu);
  EXPECT_EQ(m_Collision.GetGpuDifferences(), 0u);
  EXPECT_TRUE(m_Collision.HasCollisionPass());
  EXPECT_TRUE(m_Collision.IsLandStateReady());
  EXPECT_FALSE(Solid(Land(), 150, 60));
  EXPECT_FALSE(Solid(Land(), -300, 20));
  // The instance stands in the new script's layer alone, looked at through
  // the manager's camera; the old layer lets it go.
  SceneLayer* pNewLayer = m_Rm.GetScript()->FindLayer(WS_CollisionPass::kLayerName);
  SceneLayer* pOldLayer = pOld->FindLayer(WS_CollisionPass::kLayerName);
  ASSERT_NE(pNewLayer, nullptr);
  ASSERT_NE(pOldLayer, nullptr);
  EXPECT_EQ(XSListCount(pNewLayer->GetGroup()->m_Children), 1u);
  EXPECT_EQ(XSListCount(pOldLayer->GetGroup()->m_Children), 0u);
  EXPECT_EQ(m_Rm.Get()->FindLayerCamera(WS_CollisionPass::kLayerName),
            static_cast<const IXUnknown*>(m_Collision.GetCamera()));
  static_cast<IXUnknown*>(pOld)->Release();
}

TEST_F(WSLandStateCpuAndGpuTest, AGpuTargetThatMissedARenderStepGivesWayToTheCpuPasses) {
  BuildBoth();
  TickBoth(3);
  AddToBoth([](WS_DestructionManager& dm) { dm.Add(1.0f, 0.5f, 0.5f, 0.0f, 30.0f, 1.0f, false); });
  // The drawn world's render step does not run after the hand-over: its
  // damage target never sees the blast.
  m_bExpectGpu = false;
  m_Destruction.m_bLogicTicked = 1;
  ASSERT_TRUE(m_Destruction.Update());
  m_CpuDestruction.m_bLogicTicked = 1;
  ASSERT_TRUE(m_CpuDestruction.Update());
  AddToBoth([](WS_DestructionManager& dm) { dm.Add(2.0f, 100.5f, 0.5f, 0.0f, 30.0f, 1.0f, false); });
  TickBoth(3);
  EXPECT_EQ(m_Collision.GetLastReadBackSource(), WS_CollisionManager::kReadBackCpu);
  EXPECT_FALSE(Solid(Land(), 0, 0));
  EXPECT_FALSE(Solid(Land(), 100, 0));
}

TEST_F(WSLandStateCpuAndGpuTest, ARenderStepMissedWhileOnlyTheClearWaitedLeavesTheGpuTrusted) {
  BuildBoth();
  // The world's first ticks, which clear the damage targets, pass without a
  // render step (a slow loading frame): the clear is drawn late, no shape
  // was lost, and the land goes on taking the GPU's read-back.
  for (int i = 0; i < 2; ++i) {
    m_Destruction.m_bLogicTicked = 1;
    ASSERT_TRUE(m_Destruction.Update());
    m_CpuDestruction.m_bLogicTicked = 1;
    ASSERT_TRUE(m_CpuDestruction.Update());
  }
  // What those ticks converted on the CPU was not drawn: the land takes it
  // from the CPU pass once; the blast after it comes from the GPU again.
  m_bExpectGpu = false;
  TickBoth(3);
  AddToBoth([](WS_DestructionManager& dm) { dm.Add(1.0f, 0.5f, 0.5f, 0.0f, 30.0f, 1.0f, false); });
  TickBoth(3);
  EXPECT_EQ(m_Collision.GetLastReadBackSource(), WS_CollisionManager::kReadBackGpu);
  EXPECT_FALSE(Solid(Land(), 0, 0));
}

// Without any OpenGL the same ticks carve the same land from the CPU
// passes: handed over on one tick, written into the land on the next.
TEST(WSLandStateCpuTest, WithoutDrawingTheCpuPassesCarveTheLandOnTheSameTicks) {
  WS_CollisionManager collision;
  WS_DestructionManager dm;
  dm.SetCollisionManager(&collision);
  collision.Initialise();
  ASSERT_TRUE(dm.LoadThemeTextures());
  collision.FillGirder(0.0f, 0.0f, 1000.0f, 300.0f, 0.0f);
  const auto tick = [&](uint32_t uCount) {
    for (uint32_t i = 0; i < uCount; ++i) {
      dm.m_bLogicTicked = 1;
      ASSERT_TRUE(dm.Update());
    }
  };
  const auto solid = [&](int32_t x, int32_t y) { return collision.IsPixelSolid(x, y) != 0; };
  tick(3);
  EXPECT_EQ(collision.GetLastReadBackSource(), WS_CollisionManager::kReadBackCpu);
  EXPECT_TRUE(solid(100, 50));
  ASSERT_NE(dm.Add(1.0f, 100.5f, 50.5f, 0.0f, 40.0f, 1.0f, false), nullptr);
  tick(1);
  EXPECT_TRUE(solid(100, 50));  // handed over and converted, not written yet
  const uint64_t uLostBefore = collision.GetPixelsLost(), uGainedBefore = collision.GetPixelsGained();
  tick(1);
  EXPECT_FALSE(solid(100, 50));
  EXPECT_FALSE(solid(138, 50));
  // About the blast's disc, and nothing gained.
  const double dArea = 3.14159265 * 40.0 * 40.0;
  EXPECT_NEAR(static_cast<double>(collision.GetPixelsLost() - uLostBefore), dArea, dArea * 0.03);
  EXPECT_EQ(collision.GetPixelsGained(), uGainedBefore);
  EXPECT_TRUE(solid(142, 50));
  EXPECT_TRUE(solid(100, -200));
  // A world reset forgets the damage target with the land.
  dm.Reset();
  collision.ResetLandState();
  collision.FillGirder(0.0f, 0.0f, 1000.0f, 300.0f, 0.0f);
  tick(3);
  EXPECT_TRUE(solid(100, 50));
}

// A baked girder's land is in the land state on the tick it is placed, and
// the passes' read-back of it a tick later brings the very same pixels: the
// land under a turned, off-centre beam does not change between the two.
TEST(WSLandStateCpuTest, ABakedGirdersLandIsTheOneItsReadBackBrings) {
  struct Case {
    float x, y, fHalfLength, fHalfHeight, fDegrees;
  } const kCases[] = {{200.0f, -10.0f, 150.0f, 8.0f, 12.0f},   {-650.3f, 20.7f, 120.0f, 6.5f, 17.0f},
                      {300.0f, 240.0f, 80.0f, 5.0f, -45.0f},   {123.25f, -40.5f, 600.0f, 200.0f, 30.0f},
                      {-4095.0f, 2040.0f, 60.0f, 30.0f, 90.0f}, {0.5f, 0.5f, 250.0f, 12.0f, 0.0f}};
  WS_CollisionManager collision;
  WS_DestructionManager dm;
  dm.SetCollisionManager(&collision);
  collision.Initialise();
  ASSERT_TRUE(dm.LoadThemeTextures());
  collision.FillGirder(0.0f, -500.0f, 4096.0f, 500.0f, 0.0f);
  const auto tick = [&] {
    dm.m_bLogicTicked = 1;
    ASSERT_TRUE(dm.Update());
  };
  for (int i = 0; i < 3; ++i) tick();
  const auto land = [&] {
    const uint8_t* p = collision.GetLandState();
    return std::vector<uint8_t>(p, p + WS_CollisionManager::kLandStateBytes);
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.fDegrees);
    const std::vector<uint8_t> before = land();
    const WS_DMGirderDesc girder = Girder(c.x, c.y, c.fHalfLength, c.fHalfHeight, c.fDegrees);
    WS_DMGirder* pPreview = dm.Add(1.0f, girder);
    ASSERT_NE(pPreview, nullptr);
    dm.BakeGirder(1.0f, girder);
    const std::vector<uint8_t> placed = land();
    EXPECT_NE(placed, before);
    tick();  // handed over and converted
    EXPECT_EQ(land(), placed);
    tick();  // read back
    EXPECT_EQ(collision.GetLastReadBackSource(), WS_CollisionManager::kReadBackCpu);
    size_t uDifferent = 0;
    const std::vector<uint8_t> after = land();
    for (size_t u = 0; u < after.size(); ++u)
      uDifferent += static_cast<size_t>(std::popcount(static_cast<uint8_t>(after[u] ^ placed[u])));
    EXPECT_EQ(uDifferent, 0u);
  }
}

// The destruction manager's account of each read-back: the entries handed
// over, and the solid pixels the land lost inside the rectangle its damage
// was extracted from against what changed anywhere else. A read-back that
// rewrites land beyond that rectangle (here the collision pass widened to
// the whole land after land was set outside the baked land) is seen: over
// the whole land at the first read-back of damage, and in the rectangle's
// rows and their margin at every one.
TEST(WSLandStateCpuTest, TheLandAuditSeparatesWhatTheReadBackChangedInsideTheDamagesRectangleFromOutside) {
  WS_CollisionManager collision;
  WS_DestructionManager dm;
  dm.SetCollisionManager(&collision);
  collision.Initialise();
  ASSERT_TRUE(dm.LoadThemeTextures());
  collision.FillGirder(0.0f, 0.0f, 1000.0f, 300.0f, 0.0f);
  const auto tick = [&] {
    dm.m_bLogicTicked = 1;
    ASSERT_TRUE(dm.Update());
  };
  for (int i = 0; i < 3; ++i) tick();
  EXPECT_EQ(dm.GetLandAudit().uReadBacks, 0u);  // the clear sequence's read-back holds no damage
  // Pixels (x, y) set solid in the land state alone, not in the baked land.
  const auto stain = [&](int32_t x, int32_t y, int32_t iCount) {
    uint8_t* pLand = collision.GetLandState();
    for (int32_t i = 0; i < iCount; ++i) {
      const uint32_t c = static_cast<uint32_t>(x + i + 4096), r = static_cast<uint32_t>(y + 2048);
      pLand[c / 8 + r * 1024] = static_cast<uint8_t>(pLand[c / 8 + r * 1024] | (1u << (c % 8)));
    }
  };
  // A blast as the game makes it: all of its change lies inside.
  const uint64_t uLost0 = collision.GetPixelsLost();
  ASSERT_NE(dm.Add(1.0f, 100.5f, 50.5f, 0.0f, 40.0f, 1.0f, false), nullptr);
  tick();
  tick();
  WS_DestructionManager::LandAudit audit = dm.GetLandAudit();
  EXPECT_EQ(audit.uRecorded, 1u);
  EXPECT_EQ(audit.uHanded, 1u);
  EXPECT_EQ(audit.uDrawn, 0u);  // nothing draws here: the CPU passes carve
  EXPECT_EQ(audit.uReadBacks, 1u);
  EXPECT_EQ(audit.uWholeLandChecks, 1u);
  EXPECT_GT(audit.uLostInside, 0u);
  EXPECT_EQ(audit.uLostInside, collision.GetPixelsLost() - uLost0);
  EXPECT_EQ(audit.uGainedInside, 0u);
  EXPECT_EQ(audit.uChangedOutside, 0u);

  // Read-backs that rewrite the whole land (the CPU pass widened to it)
  // after land was set where the baked land has none, beyond the blast's
  // rectangle: in the rectangle's rows and far above them. The second
  // read-back of damage compares its rectangle's rows only (it sees the 7
  // pixels there, not the 10 above), the ninth the whole land again.
  const auto blast = [&](float x, bool bRewriteWhole) {
    ASSERT_NE(dm.Add(1.0f, x, 50.5f, 0.0f, 20.0f, 1.0f, false), nullptr);
    tick();  // handed over and converted
    if (bRewriteWhole) {
      collision.SetExtractionViewport(0.0f, 4096.0f, 8192.0f, 4096.0f);
      collision.ConvertOnCpu(dm.GetDamageRaster());
    }
    tick();  // read back
  };
  stain(2000, 60, 7);
  stain(2000, 1500, 10);
  blast(-500.5f, true);
  EXPECT_FALSE(collision.IsPixelSolid(2000, 1500));
  audit = dm.GetLandAudit();
  EXPECT_EQ(audit.uReadBacks, 2u);
  EXPECT_EQ(audit.uWholeLandChecks, 1u);
  EXPECT_EQ(audit.uChangedOutside, 7u);
  for (int i = 0; i < 6; ++i) blast(-800.5f + 100.0f * static_cast<float>(i), false);
  EXPECT_EQ(dm.GetLandAudit().uChangedOutside, 7u);
  stain(2000, 1500, 10);
  blast(600.5f, true);
  audit = dm.GetLandAudit();
  EXPECT_EQ(audit.uRecorded, 9u);
  EXPECT_EQ(audit.uHanded, 9u);
  EXPECT_EQ(audit.uReadBacks, 9u);
  EXPECT_EQ(audit.uWholeLandChecks, 2u);
  EXPECT_EQ(audit.uChangedOutside, 17u);
  EXPECT_EQ(audit.uGainedInside, 0u);
  // Every change was a loss, counted once, inside or out, but for the 10
  // pixels above the second read-back's rows.
  EXPECT_EQ(audit.uLostInside + audit.uChangedOutside + 10u, collision.GetPixelsLost() - uLost0);
  // Reported once, then counted anew.
  dm.ReportLandAudit();
  EXPECT_EQ(dm.GetLandAudit().uRecorded, 0u);
  EXPECT_EQ(dm.GetLandAudit().uChangedOutside, 0u);
}

// Each pass looks through an orthographic camera over its viewport: the
// collision pass over its 1024 x 4096 bytes, the damage pass over the
// world; both are made without a context and kept until Release.
TEST(WSCollisionPassTest, ThePassCamerasAreOrthographicOverTheirViewports) {
  WS_CollisionManager collision;
  WS_DestructionManager dm;
  EXPECT_EQ(collision.GetCamera(), nullptr);
  collision.Initialise();
  ASSERT_TRUE(dm.Initialise());
  struct Case {
    const char* pszName;
    const XCamera* pCamera;
    float fHalfWidth, fHalfHeight;
  };
  for (const Case& c : {Case{"collision", collision.GetCamera(), 512.0f, 2048.0f},
                        Case{"damage", dm.GetCamera(), 4096.0f, 2048.0f}}) {
    ASSERT_NE(c.pCamera, nullptr) << c.pszName;
    XCamera& camera = const_cast<XCamera&>(*c.pCamera);
    const XCameraFrustum& f = camera.GetFrustum();
    EXPECT_TRUE(f.bOrthographic) << c.pszName;
    EXPECT_EQ(f.fLeft, -c.fHalfWidth) << c.pszName;
    EXPECT_EQ(f.fRight, c.fHalfWidth) << c.pszName;
    EXPECT_EQ(f.fBottom, -c.fHalfHeight) << c.pszName;
    EXPECT_EQ(f.fTop, c.fHalfHeight) << c.pszName;
    EXPECT_EQ(f.fNear, -1.0f) << c.pszName;
    EXPECT_EQ(f.fFar, 1.0f) << c.pszName;
    // The viewport's corner lands on the clip space's corner, exactly.
    const XMatrix4f& m = camera.GetProjectionMatrix();
    EXPECT_EQ(c.fHalfWidth * m.m11 + m.m41, 1.0f) << c.pszName;
    EXPECT_EQ(-c.fHalfHeight * m.m22 + m.m42, -1.0f) << c.pszName;
  }
  const XCamera* pBefore = collision.GetCamera();
  EXPECT_TRUE(collision.SetupCamera());
  EXPECT_EQ(collision.GetCamera(), pBefore);
  collision.Release();
  dm.Release();
  EXPECT_EQ(collision.GetCamera(), nullptr);
  EXPECT_EQ(dm.GetCamera(), nullptr);
}

TEST(WSCollisionPassTest, ReadBackRectanglesAreCutToTheTarget) {
  struct Case {
    WS_CollisionPass::Rect in;
    bool bLeft;
    WS_CollisionPass::Rect out;
  };
  const Case cases[] = {
      {{0, 0, 1024, 4096}, true, {0, 0, 1024, 4096}},
      {{1000, 200, 24, 100}, true, {1000, 200, 24, 100}},
      {{1000, 200, 51, 100}, true, {1000, 200, 24, 100}},
      {{-5, -10, 10, 20}, true, {0, 0, 5, 10}},
      {{1024, 0, 4, 4}, false, {0, 0, 0, 0}},
      {{0, 4090, 4, 100}, true, {0, 4090, 4, 6}},
      {{3, 3, 0, 5}, false, {0, 0, 0, 0}},
      {{3, 3, 5, -1}, false, {0, 0, 0, 0}},
      {{2147483000, 0, 2147483000, 4}, false, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    WS_CollisionPass::Rect r = c.in;
    EXPECT_EQ(WS_CollisionPass::ClipToTarget(r), c.bLeft) << c.in.x << "," << c.in.bottom;
    EXPECT_EQ(r.x, c.out.x);
    EXPECT_EQ(r.bottom, c.out.bottom);
    EXPECT_EQ(r.width, c.out.width);
    EXPECT_EQ(r.height, c.out.height);
  }
}

TEST(WSShaderProgramTest, ProgramNamesMapToFilesBelowTheShaderFolder) {
  const std::string strRoot = WS_ShaderProgram::GetSourceRoot();
  EXPECT_EQ(WS_ShaderProgram::SourcePath("Root.System.WSDamageV.Vert"), strRoot + "System/WSDamageV.vert");
  EXPECT_EQ(WS_ShaderProgram::SourcePath("Root.System.WSCollisionF.Frag"),
            strRoot + "System/WSCollisionF.frag");
  for (const char* pszBad : {"System.WSDamageV.Vert", "Root.System.WSDamageV.Tga", "Root..Vert", "Root.Vert",
                             "Root.a:b.Vert", "Root.a..b.Vert", "Root.a\\b.Vert", ""})
    EXPECT_EQ(WS_ShaderProgram::SourcePath(pszBad), "") << pszBad;
  EXPECT_EQ(WS_ShaderProgram::SourcePath(nullptr), "");
}

}  // namespace

namespace {

TEST(WSCollisionPassTest, DamageOffTheNumberLineNeverReachesTheReadBackRectangle) {
  QebAssertCapture asserts;
  WS_DestructionManager dm;
  const float kNaN = std::nanf(""), kInf = std::numeric_limits<float>::infinity();
  dm.ExpandDirtyRect(kNaN, 0.0f, 5.0f);
  dm.ExpandDirtyRect(0.0f, kInf, 5.0f);
  dm.ExpandDirtyRect(0.0f, 0.0f, -kInf);
  EXPECT_TRUE(dm.IsDirtyRectEmpty());
  dm.ExpandDirtyRect(10.0f, 20.0f, 5.0f);
  dm.ExpandDirtyRect(kNaN, kNaN, kNaN);
  EXPECT_EQ(dm.GetDirtyRect().minX, 5.0f);
  EXPECT_EQ(dm.GetDirtyRect().maxY, 25.0f);
  // A viewport asked with values off the number line takes them as 0.
  WS_CollisionManager collision;
  collision.SetExtractionViewport(kNaN, kInf, 64.0f, 8.0f);
  EXPECT_EQ(collision.GetExtractionViewport().x, 0);
  EXPECT_EQ(collision.GetExtractionViewport().y, 0);
  EXPECT_EQ(collision.GetExtractionViewport().z, 9);
  EXPECT_EQ(collision.GetExtractionViewport().w, 8);
}

}  // namespace

namespace {

// A blast whose radius comes with the wrong sign (a hostile replay's record)
// is drawn at its size; the rectangle read back must cover it, or the land
// state would miss what the damage target carved until some later damage
// happened to reach it. No drawing here: the CPU passes alone.
TEST(WSCollisionPassTest, ABlastOfANegativeRadiusIsReadBackWhereItWasDrawn) {
  for (const float fRadius : {-50.0f, 50.0f}) {
    QebAssertCapture asserts;
    WS_CollisionManager collision;
    WS_DestructionManager dm;
    // Solid land everywhere below the middle row.
    uint8_t* pLand = collision.GetLandState();
    std::memset(pLand, 0, WS_CollisionManager::kLandStateBytes);
    std::memset(pLand, 0xFF, WS_CollisionManager::kLandStateBytes / 2);
    const std::vector<uint8_t> baked(pLand, pLand + WS_CollisionManager::kLandStateBytes);
    dm.SetCollisionManager(&collision);
    collision.Initialise();
    ASSERT_TRUE(dm.LoadThemeTextures());
    const auto tick = [&] {
      dm.m_bLogicTicked = 1;
      ASSERT_TRUE(dm.Update());
    };
    for (int i = 0; i < 3; ++i) tick();  // the clear sequence
    // A small blast far away starts the rectangle where the other damage
    // is not.
    ASSERT_NE(dm.Add(0.0f, -3000.0f, -1000.0f, 0.0f, 5.0f, 1.0f, true), nullptr);
    ASSERT_NE(dm.Add(0.0f, 0.0f, 0.0f, 0.0f, fRadius, 1.0f, true), nullptr);
    tick();  // handed over and converted
    tick();  // read back
    const WS_DamageRaster* pRaster = dm.GetDamageRaster();
    ASSERT_NE(pRaster, nullptr);
    ASSERT_NE(pRaster->GetCarved(), nullptr);
    size_t uMissing = 0, uDamaged = 0;
    for (size_t u = 0; u < baked.size(); ++u) {
      const uint8_t uExpected =
          static_cast<uint8_t>((baked[u] & ~pRaster->GetCarved()[u]) | pRaster->GetAdded()[u]);
      uMissing += pLand[u] != uExpected;
      uDamaged += pLand[u] != baked[u];
    }
    EXPECT_GT(uDamaged, 100u) << "radius " << fRadius;
    EXPECT_EQ(uMissing, 0u) << "radius " << fRadius;
  }
}

}  // namespace
