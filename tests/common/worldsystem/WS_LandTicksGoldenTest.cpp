// The land state of every tick under a fixed script of damage, drawn by the
// real damage and collision passes on a real render manager with the
// program's scene script and read back from the GPU: the same in two runs,
// the same as a committed file records, the same off-screen (EGL's
// surfaceless llvmpipe) and in a window under an X server of the test's
// own, and the same whatever number of display frames is drawn between
// the ticks. A tick that hands no damage over draws neither pass, in its
// render step or in any frame.
//
// Setting ZARNS_WRITE_GOLDEN=1 writes the file anew (only when the land the
// passes give is meant to change).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "common/worldsystem/WS_CollisionManager.h"
#include "common/worldsystem/WS_DamagePass.h"
#include "common/worldsystem/WS_DestructionManager.h"
#include "common/worldsystem/WS_Report.h"
#include "qeb/xsogl/XOpenGLRenderManager.h"
#include "sys/gl/SysGlEgl.h"
#include "tests/common/worldsystem/WS_DestructionTestSupport.h"
#include "tests/common/worldsystem/WS_ProgramRenderManager.h"
#include "tests/support/SourceData.h"
#include "tests/support/XvfbServer.h"

// Named, not anonymous: the folder is built as one unit.
namespace landticks_test {

constexpr uint32_t kTicks = 24;
constexpr float kTickSeconds = 1.0f / 60.0f;

// The land a tick saw and where its last read-back came from.
struct LandTick {
  uint64_t uHash = 0;
  WS_CollisionManager::ReadBackSource eSource = WS_CollisionManager::kReadBackNone;
  bool operator==(const LandTick&) const = default;
};

const char* SourceName(WS_CollisionManager::ReadBackSource e) {
  return e == WS_CollisionManager::kReadBackGpu ? "gpu" : e == WS_CollisionManager::kReadBackCpu ? "cpu" : "none";
}

std::string ToText(const std::vector<LandTick>& ticks) {
  std::string str;
  for (size_t i = 0; i < ticks.size(); ++i) {
    char szLine[64];
    std::snprintf(szLine, sizeof(szLine), "%zu %016llx %s\n", i, static_cast<unsigned long long>(ticks[i].uHash),
                  SourceName(ticks[i].eSource));
    str += szLine;
  }
  return str;
}

std::string GoldenPath() {
  return test_support::SourceDataFolder() + "/../tests/common/worldsystem/golden/LandTicks.txt";
}

// The recorded lines, comments left out.
std::string ReadGolden() {
  std::ifstream in(GoldenPath(), std::ios::binary);
  std::string strLine, strOut;
  while (std::getline(in, strLine))
    if (!strLine.empty() && strLine[0] != '#') strOut += strLine + "\n";
  return strOut;
}

// Our test land: a floor over the world's whole width down to its bottom
// edge, a tilted hill, a tower against the right edge and an island under
// the top edge.
void BuildTestLand(WS_CollisionManager& collision) {
  collision.FillGirder(0.0f, -1024.0f, 4096.0f, 1024.0f, 0.0f);
  collision.FillGirder(-1500.0f, 100.0f, 300.0f, 150.0f, 20.0f);
  collision.FillGirder(4000.0f, 300.0f, 96.0f, 300.0f, 0.0f);
  collision.FillGirder(0.0f, 1900.0f, 200.0f, 148.0f, 0.0f);
}

// The ticks whose walk hands the script's damage over (the first three are
// the world's clear).
constexpr uint32_t kGirderTick = 8;
bool IsDamageTick(uint32_t uTick) {
  return uTick == 3 || uTick == 5 || uTick == 6 || uTick == kGirderTick || uTick == 9 ||
         (uTick >= 12 && uTick <= 15);
}

// Where the land a tick sees differs from the tick before's: a tick after
// one that handed damage over (read back from its passes), but a girder's
// land comes at once, on the tick it is placed, and the passes' read-back
// a tick later brings the very same pixels.
bool ChangesLandAt(uint32_t uTick) {
  return uTick == kGirderTick || (uTick >= 1 && IsDamageTick(uTick - 1) && uTick - 1 != kGirderTick);
}

// The damage of the script's tick, added before the tick's walk; false on
// a tick that adds none.
bool AddScriptedDamage(WS_DestructionManager& dm, uint32_t uTick) {
  const float t = static_cast<float>(uTick) * kTickSeconds;
  const auto blast = [&](float x, float y, float fRadius) { EXPECT_NE(dm.Add(t, x, y, 0.0f, fRadius, 1.0f, false), nullptr); };
  switch (uTick) {
    case 3:  // blasts of several sizes, between pixel centres and on them
      blast(-1000.3f, -0.4f, 5.0f);
      blast(200.5f, -20.5f, 40.0f);
      blast(-2600.0f, -30.0f, 12.25f);
      return true;
    case 5:  // a big blast over the hill and one overlapping it
      blast(-1500.0f, 50.0f, 300.0f);
      blast(-1250.0f, 80.0f, 60.0f);
      return true;
    case 6: {  // a laser strike, one occluder over its lower part
      WS_DMOmgDesc strike{};
      strike.x = 800.0f;
      strike.y = 200.0f;
      strike.width = 60.0f;
      strike.height = 200.0f;
      strike.angle = 0.2f;
      strike.count = 1;
      strike.occluders[0] = WS_DMOccluder{790.0f, -40.0f, 0.0f, 40.0f, 12.0f, 0.1f};
      EXPECT_NE(dm.Add(t, strike), nullptr);
      return true;
    }
    case kGirderTick: {  // a girder placed (previewed, then baked) over the first crater
      const WS_DMGirderDesc girder = wstest::Girder(200.0f, -10.0f, 150.0f, 8.0f, 12.0f);
      EXPECT_NE(dm.Add(t, girder), nullptr);
      dm.BakeGirder(t, girder);
      return true;
    }
    case 9:  // a blast cuts the girder; blasts at every edge
      blast(300.0f, -5.0f, 25.0f);
      blast(-4090.0f, -100.0f, 50.0f);
      blast(4094.0f, 400.0f, 70.0f);
      blast(0.0f, 2040.0f, 40.0f);
      blast(100.0f, -2045.0f, 35.0f);
      return true;
    case 12:  // beyond the world, reaching into it
      blast(4200.0f, 0.0f, 150.0f);
      return true;
    case 13:  // three ticks in a row over one spot
    case 14:
    case 15:
      blast(-3000.0f + 20.0f * static_cast<float>(uTick - 13), -10.0f, 30.0f);
      return true;
    default:
      return false;
  }
}

class WSLandTicksGoldenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string strWhy;
    if (!StartRenderManager(strWhy)) {
      if (m_Rm.IsContextMissing()) GTEST_SKIP() << strWhy;
      FAIL() << strWhy;
    }
    WS_SetReportCallback([](int32_t, const char*) {});
  }
  void TearDown() override {
    WS_SetReportCallback(nullptr);
    m_Rm.Stop();
  }
  virtual bool StartRenderManager(std::string& rWhy) {
    if (m_Rm.Start(rWhy)) return true;
    if (m_Rm.IsContextMissing()) rWhy = "no OpenGL through EGL here: " + rWhy;
    return false;
  }

  // One world on the render manager from the load through the script: each
  // logic tick's destruction step (the land the tick sees), its render
  // step, then the display frames the frame rate gives before the next
  // tick. A tick that handed nothing over must draw no pass.
  std::vector<LandTick> Run(const std::function<uint32_t(uint32_t)>& framesAfterTick) {
    std::vector<LandTick> ticks;
    WS_CollisionManager collision;
    WS_DestructionManager dm;
    dm.SetCollisionManager(&collision);
    collision.Initialise();
    EXPECT_TRUE(dm.LoadThemeTextures());
    BuildTestLand(collision);
    XOpenGLRenderManager* pRm = m_Rm.Get();
    for (uint32_t uTick = 0; uTick < kTicks && !HasFatalFailure(); ++uTick) {
      SCOPED_TRACE("tick " + std::to_string(uTick));
      const bool bDamage = AddScriptedDamage(dm, uTick);
      EXPECT_EQ(bDamage, IsDamageTick(uTick));
      const bool bQuiet = uTick >= 3 && !bDamage;
      const uint32_t uPassesBefore = pRm->GetPassesDrawnNow();
      const uint32_t uDrawnBefore = dm.GetDamagePass() ? dm.GetDamagePass()->GetDrawnCount() : 0;
      dm.m_bLogicTicked = 1;
      EXPECT_TRUE(dm.Update());
      const LandTick seen{collision.HashLandState(), collision.GetLastReadBackSource()};
      dm.RenderTick();
      if (bDamage) {
        EXPECT_GT(pRm->GetPassesDrawnNow(), uPassesBefore);
        EXPECT_GT(dm.GetDamagePass() ? dm.GetDamagePass()->GetDrawnCount() : 0, uDrawnBefore);
      }
      const uint32_t uFrames = framesAfterTick(uTick);
      for (uint32_t f = 0; f < uFrames; ++f) {
        EXPECT_EQ(pRm->Render(kTickSeconds / static_cast<float>(uFrames), -1, -1), 0);
        // A whole frame of the script, without the land passes.
        const std::vector<std::string>& passes = pRm->GetLastFramePasses();
        EXPECT_FALSE(passes.empty());
        EXPECT_EQ(std::count(passes.begin(), passes.end(), "DamagePass"), 0);
        EXPECT_EQ(std::count(passes.begin(), passes.end(), "CollisionPass"), 0);
        EXPECT_EQ(std::count(passes.begin(), passes.end(), "Pass_OMGOccluder"), 0);
      }
      if (bQuiet) {
        EXPECT_EQ(pRm->GetPassesDrawnNow(), uPassesBefore);
        EXPECT_EQ(dm.GetDamagePass() ? dm.GetDamagePass()->GetDrawnCount() : 0, uDrawnBefore);
      }
      // Neither the render step nor the frames move the land the tick saw.
      EXPECT_EQ(collision.HashLandState(), seen.uHash);
      ticks.push_back(seen);
    }
    EXPECT_NE(dm.GetDamagePass(), nullptr);
    EXPECT_TRUE(collision.HasCollisionPass());
    EXPECT_EQ(collision.GetGpuDifferences(), 0u);
    dm.Release();
    collision.Release();
    return ticks;
  }
  // Every read-back came from the GPU passes; the land changed where the
  // script says, and only there.
  static void ExpectGpuLandThroughout(const std::vector<LandTick>& ticks) {
    ASSERT_EQ(ticks.size(), kTicks);
    for (uint32_t u = 3; u < kTicks; ++u) {
      EXPECT_EQ(ticks[u].eSource, WS_CollisionManager::kReadBackGpu) << "tick " << u;
      EXPECT_EQ(ticks[u].uHash != ticks[u - 1].uHash, ChangesLandAt(u)) << "tick " << u;
    }
  }

  static uint32_t OneFrame(uint32_t) { return 1; }

  wstest::ProgramRenderManager m_Rm;
};

TEST_F(WSLandTicksGoldenTest, TwoRunsGiveTheSameLandOnEveryTickAllReadBackFromTheGpu) {
  const std::vector<LandTick> first = Run(&OneFrame);
  ExpectGpuLandThroughout(first);
  // The second run on a render manager started afresh.
  m_Rm.StopManager();
  std::string strWhy;
  ASSERT_TRUE(m_Rm.StartManager(strWhy)) << strWhy;
  const std::vector<LandTick> second = Run([](uint32_t) { return 0u; });
  ASSERT_EQ(second.size(), first.size());
  for (size_t i = 0; i < first.size(); ++i) EXPECT_EQ(second[i], first[i]) << "tick " << i;
}

TEST_F(WSLandTicksGoldenTest, TheLandOfEveryTickIsTheRecordedOne) {
  const std::string strTicks = ToText(Run(&OneFrame));
  if (const char* pszWrite = std::getenv("ZARNS_WRITE_GOLDEN"); pszWrite && *pszWrite == '1') {
    std::ofstream(GoldenPath(), std::ios::binary)
        << "# The land state of every tick of a scripted series of damage drawn by the damage and collision\n"
           "# passes on llvmpipe: tick, the land state's 64-bit FNV-1a hash, where the last read-back came from.\n"
           "# Written by WSLandTicksGoldenTest.TheLandOfEveryTickIsTheRecordedOne with ZARNS_WRITE_GOLDEN=1.\n"
        << strTicks;
    GTEST_SKIP() << "wrote " << GoldenPath();
  }
  const std::string strGolden = ReadGolden();
  ASSERT_FALSE(strGolden.empty()) << GoldenPath();
  EXPECT_EQ(strTicks, strGolden);
}

// Frames at a varying rate: none between some ticks (a slow display), one,
// or three (a fast one).
uint32_t VaryingFrames(uint32_t uTick) {
  static constexpr uint32_t kPattern[] = {3, 0, 1, 0, 3, 3, 1, 0, 0, 1, 3};
  return kPattern[uTick % std::size(kPattern)];
}

TEST_F(WSLandTicksGoldenTest, DisplayFramesBetweenTicksLeaveEveryTickAsRecorded) {
  const std::vector<LandTick> ticks = Run(&VaryingFrames);
  ExpectGpuLandThroughout(ticks);
  const std::string strGolden = ReadGolden();
  ASSERT_FALSE(strGolden.empty()) << GoldenPath();
  EXPECT_EQ(ToText(ticks), strGolden);
}

// The same in a window of its own on an X server the test starts.
class WSLandTicksWindowTest : public WSLandTicksGoldenTest {
 protected:
  bool StartRenderManager(std::string& rWhy) override {
    m_pServer = std::make_unique<test_support::XvfbServer>();
    if (!m_pServer->IsRunning()) {
      rWhy = "no X server could be started (/usr/bin/Xvfb)";
      return false;
    }
    if (m_Rm.Start(rWhy, m_pServer->GetDisplay())) return true;
    if (m_Rm.IsContextMissing()) rWhy = "no OpenGL in a window here: " + rWhy;
    return false;
  }
  void TearDown() override {
    WSLandTicksGoldenTest::TearDown();
    m_pServer.reset();  // after the context and its X connection
  }

  std::unique_ptr<test_support::XvfbServer> m_pServer;
};

TEST_F(WSLandTicksWindowTest, InAWindowTheLandOfEveryTickIsTheRecordedOneWhateverTheFrameRate) {
  ASSERT_NE(m_Rm.GetContext(), nullptr);
  ASSERT_TRUE(m_Rm.GetContext()->IsWindowed());
  const std::string strGolden = ReadGolden();
  ASSERT_FALSE(strGolden.empty()) << GoldenPath();
  const std::vector<LandTick> steady = Run(&OneFrame);
  ExpectGpuLandThroughout(steady);
  EXPECT_EQ(ToText(steady), strGolden);
  const std::vector<LandTick> varying = Run(&VaryingFrames);
  EXPECT_EQ(ToText(varying), strGolden);
}

}  // namespace landticks_test
