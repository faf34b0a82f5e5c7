// Land damage in a headless match of the program's round: explosions made
// in one tick reach the world's destruction manager through the explosion
// manager's flush with consecutive ids in the order they were made, the
// destruction tick step hands them to the damage geometry in that order on
// the next tick, and the world's snapshot carries them byte for byte. On a
// match whose land is indestructible the same explosions only probe.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "GadgetMatchLand.h"
#include "GadgetTestSupport.h"
#include "common/worldsystem/WS_CollisionManager.h"
#include "common/worldsystem/WS_Report.h"
#include "common/worldsystem/WS_ShaderProgram.h"
#include "common/worldsystem/WS_System.h"
#include "game/creatures/Zarn.h"
#include "game/creatures/ZarnMan.h"
#include "game/equipment/ExplosionMan.h"
#include "game/match/TurnLogic.h"
#include "game/matchspec/MatchSpec.h"
#include "game/matchspec/MatchSpecDebug.h"
#include "game/netplay/NetGame.h"
#include "qeb/stream/StreamReader.h"
#include "qeb/stream/StreamWriter.h"
#include "qeb/xs/XDisplayBase.h"
#include "qeb/xs/XDisplayManager.h"
#include "qeb/xs/XSpriteSet.h"
#include "qeb/xsogl/XGLDisplay.h"
#include "qeb/xsogl/XGLWindows.h"
#include "sys/gl/SysGlEgl.h"
#include "tests/common/worldsystem/WS_BakedTestSupport.h"
#include "tests/common/worldsystem/WS_ProgramRenderManager.h"
#include "tests/common/worldsystem/WS_ResourceTestSupport.h"
#include "tests/game/match/MatchFlowTestSupport.h"
#include "tests/support/EglTestContext.h"
#include "tests/support/SourceData.h"
#include "tests/support/XvfbServer.h"

namespace {

using namespace matchflow_test;

struct DestructionMatchResult {
  uint32_t uFirstID = 0;  // the id before the explosions
  std::vector<WS_DMExplosionBlast> blasts;
  std::vector<float> queued;  // x of the blasts the damage geometry received, in order
  uint32_t uProbes = 0;       // probes the explosions made
  std::vector<uint8_t> snapshot;
};

class DestructionMatchTest : public gadgettest::LandMatchTest {
 protected:
  static std::vector<uint8_t> SaveWorld() {
    bakedtest::Stream out;
    StreamWriter writer;
    EXPECT_EQ(writer.Attach(out.p, false), S_OK);
    EXPECT_TRUE(WS_System::GetInstance()->SerialiseOutState(writer));
    writer.Detach();
    return out.Bytes();
  }
  static bool RestoreWorld(const std::vector<uint8_t>& bytes) {
    bakedtest::Stream in(bytes);
    StreamReader reader;
    if (reader.Attach(in.p) != S_OK) return false;
    const bool bOk = WS_System::GetInstance()->SerialiseInState(reader);
    reader.Detach();
    return bOk;
  }
  static ExplosionDesc Blast(float x, float y) {
    ExplosionDesc desc(x, y);
    desc.SetSimulationID(-1);
    desc.m_ShockRangeMax = 30.0f;
    desc.m_ShockDamageMin = 10.0f;
    desc.m_ShockDamageMax = 40.0f;
    desc.m_PushRangeMax = 30.0f;
    desc.m_LandGougeRadius = 25.0f;
    desc.CalculateRange();
    return desc;
  }

  DestructionMatchResult Run(bool bIndestructible) {
    DestructionMatchResult result;
    gadgettest::PrepareOnce();
    gadgettest::StartMatchRun();
    // As the game's start-up: land events come back to the explosion manager.
    ExplosionMan::InstallStartUpHooks(nullptr);
    // The level's world is loaded before the match starts.
    WS_DestructionManager& dm = WS_System::GetInstance()->GetDestructionManager();
    EXPECT_TRUE(dm.LoadThemeTextures());
    SpecOptions o;
    o.uTurnTimeSecs = 60;
    Start(o, [bIndestructible] {
      MatchSpecDebug::BeginHack();
      MatchSpec::SetLandIndestructible(bIndestructible);
      MatchSpecDebug::EndHack();
    });
    EXPECT_EQ(dm.m_bLandIndestructible, bIndestructible ? 1 : 0);
    BuildSlab(3000.0f);
    ZarnMan* pZarns = ZarnMan::GetInstance();
    for (int32_t i = 0; i < pZarns->GetNumZarns(); ++i) {
      Zarn* p = pZarns->GetZarnEntity(i);
      if (p == nullptr) continue;
      p->SetLegacyPositionXY(100.0f + 100.0f * static_cast<float>(i), -kTop - 20.0f);
      p->SetVelocityXY(0.0f, 0.0f);
      p->Wake();
    }
    const auto until = [&](const std::function<bool()>& done, int iBudget) {
      for (int i = 0; i < iBudget && !done(); ++i) m_pHarness->Tick();
      return done();
    };
    EXPECT_TRUE(until([&] { return Turn()->GetMainState() == TurnLogic::kMainState_InTurn; }, 3000));

    // Two explosions in one tick, far from the creatures, on the land's top.
    m_LandBefore = LandState();
    result.uFirstID = dm.GetLastID();
    const uint32_t uProbes = dm.GetProbeCount();
    ExplosionMan::GetInstance()->AddExplosion(Blast(2000.0f, -kTop));
    ExplosionMan::GetInstance()->AddExplosion(Blast(1500.0f, -kTop));
    m_pHarness->Tick();  // the explosion manager's flush
    result.uProbes = dm.GetProbeCount() - uProbes;
    while (const WS_DMExplosionBlast* p = dm.GetBlast(static_cast<uint32_t>(result.blasts.size())))
      result.blasts.push_back(*p);
    m_pHarness->Tick();  // the destruction tick step hands them over
    const XDamageGeomSet* pGeom = dm.GetDamageGeometry();
    EXPECT_NE(pGeom, nullptr);
    if (pGeom == nullptr) return result;
    for (uint32_t i = 0; i < pGeom->m_SubmissionQueueCount; ++i) {
      const XDamageSubmission& s = pGeom->GetSubmissionQueue()[i];
      EXPECT_EQ(s.kind, uint32_t{eDamageBlast});
      result.queued.push_back(pGeom->GetBlastQueue()[s.index].x);
    }
    result.snapshot = SaveWorld();
    return result;
  }
  void TearDown() override {
    NetGame::SetLandDamageQueue(nullptr);
    gadgettest::LandMatchTest::TearDown();
  }
  TurnLogic* Turn() const { return static_cast<TurnLogic*>(m_pRound->GetTurnLogic()); }
  static std::vector<uint8_t> LandState() {
    const uint8_t* p = WS_System::GetInstance()->GetCollisionManager().GetLandState();
    return std::vector<uint8_t>(p, p + WS_CollisionManager::kLandStateBytes);
  }

  std::vector<uint8_t> m_LandBefore;  // the land just before the explosions
};

// The same match with the program's off-screen display: an EGL context on
// the game display and the logical display "Destruction", in which the
// world's read-back and destruction passes run after every logic tick; the
// render manager with the program's scene script and the world's custom
// resources, where the match is drawn, as the program starts them.
class DestructionGpuMatchTest : public DestructionMatchTest {
 protected:
  void SetUp() override {
    std::string strWhy;
    m_pEgl = MakeContext(strWhy);
    if (!m_pEgl) GTEST_SKIP() << "no OpenGL through EGL here: " << strWhy;
    XDisplayManager* pDisplays = XDisplayManager::GetInstance();
    ASSERT_NE(pDisplays, nullptr);
    ASSERT_EQ(pDisplays->FindByName("Game"), nullptr);
    ASSERT_NO_FATAL_FAILURE(CreateDisplays(pDisplays));
    test_support::UseSourceShaderFiles(true);
    // The render manager with the program's scene script, whose collision
    // pass the land state is drawn through.
    ASSERT_TRUE(m_Rm.StartManager(strWhy)) << strWhy;
    WS_SetReportCallback([](int32_t, const char* pszText) { std::fprintf(stderr, "%s\n", pszText); });
    // The world's custom resources, where the match is drawn, as the
    // program starts them: the damage pass is drawn through the script too.
    WS_RenderData::SetDrawingEnabled(true);
    m_pResources = std::make_unique<wstest::WorldResourceScope>();
    ASSERT_TRUE(m_pResources->IsReady());
  }
  virtual std::unique_ptr<sys::GlEglContext> MakeContext(std::string& strWhy) {
    return test_support::MakeEglTestContext(strWhy);
  }
  // The game's display on the EGL context and its logical "Destruction"
  // display with the program's own update hook, as its shell installs it.
  void CreateDisplays(XDisplayManager* pDisplays) {
    m_uGame = pDisplays->Create(new XGLDisplay, "Game", m_pEgl.get(), m_pEgl.get());
    ASSERT_NE(m_uGame, 0u);
    auto* pDestruction = new XDisplayLogical;
    m_uDestruction = pDisplays->CreateLogical(pDestruction, "Destruction", "Game");
    ASSERT_NE(m_uDestruction, 0u);
    pDestruction->SetUpdateHook(&WS_System::RenderDestructionHook, nullptr);
  }
  void TearDown() override {
    DestructionMatchTest::TearDown();
    WS_System::GetInstance()->GetDestructionManager().Release();
    WS_System::GetInstance()->GetCollisionManager().Release();
    m_pResources.reset();
    WS_RenderData::SetDrawingEnabled(false);
    m_Rm.StopManager();
    test_support::UseSourceShaderFiles(false);
    WS_SetReportCallback(nullptr);
    if (XDisplayManager* pDisplays = XDisplayManager::PeekInstance()) {
      if (m_uDestruction) pDisplays->Destroy(m_uDestruction);
      if (m_uGame) pDisplays->Destroy(m_uGame);
    }
    test_support::ReleaseEglTestContext(m_pEgl);
  }

  // The land-state hash of the tick after the first blasts' hand-over and
  // of the ticks after it, one "%016llx" line each, while a series of
  // further blasts goes off: one biting deeper into the first crater, two
  // in one tick elsewhere, one in the tick right after them (its damage
  // drawn while theirs is), and one overlapping the first crater's rim.
  std::string LandTickHashes() {
    const DestructionMatchResult result = Run(false);
    EXPECT_EQ(result.blasts.size(), 2u);
    struct Scripted {
      int iTick;
      float x, y;
    };
    const Scripted kSeries[] = {{1, 2010.0f, -kTop + 15.0f},
                                {3, -1000.0f, -kTop},
                                {3, -1040.0f, -kTop + 20.0f},
                                {4, -1500.0f, -kTop + 5.0f},
                                {7, 1530.0f, -kTop}};
    std::string strHashes;
    for (int i = 0; i < 11; ++i) {
      if (i > 0) m_pHarness->Tick();
      for (const Scripted& blast : kSeries)
        if (blast.iTick == i) ExplosionMan::GetInstance()->AddExplosion(Blast(blast.x, blast.y));
      char szLine[40];
      std::snprintf(szLine, sizeof(szLine), "%016llx\n",
                    static_cast<unsigned long long>(WS_System::GetInstance()->GetCollisionManager().HashLandState()));
      strHashes += szLine;
    }
    return strHashes;
  }
  static std::string LandTicksGoldenPath() {
    return test_support::SourceDataFolder() + "/../tests/game/gadgets/golden/DestructionLandTicks.txt";
  }
  static std::string ReadLandTicksGolden() {
    std::ifstream in(LandTicksGoldenPath(), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }

  std::unique_ptr<sys::GlEglContext> m_pEgl;
  wstest::ProgramRenderManager m_Rm;
  uint32_t m_uGame = 0;
  uint32_t m_uDestruction = 0;
  std::unique_ptr<wstest::WorldResourceScope> m_pResources;
};

// The same match drawn by a context whose screen is a window of its own on
// an X server of the test's (Xvfb with Mesa's software OpenGL): the game
// display's framebuffer is the window's.
class DestructionWindowMatchTest : public DestructionGpuMatchTest {
 protected:
  std::unique_ptr<sys::GlEglContext> MakeContext(std::string& strWhy) override {
    m_pServer = std::make_unique<test_support::XvfbServer>();
    if (!m_pServer->IsRunning()) {
      strWhy = "no X server could be started (/usr/bin/Xvfb)";
      return nullptr;
    }
    return test_support::MakeEglWindowTestContext(m_pServer->GetDisplay(), strWhy);
  }
  void TearDown() override {
    DestructionGpuMatchTest::TearDown();
    m_pServer.reset();  // after the context and its X connection have gone
  }

  std::unique_ptr<test_support::XvfbServer> m_pServer;
};

bool LandSolid(const std::vector<uint8_t>& land, int32_t x, int32_t y) {
  const uint32_t c = static_cast<uint32_t>(x + 4096), r = static_cast<uint32_t>(y + 2048);
  return ((land[c / 8 + r * 1024] >> (c % 8)) & 1u) != 0;
}

TEST_F(DestructionMatchTest, ExplosionsOfOneTickAreRecordedWithConsecutiveIdsHandedOverInOrderAndRestored) {
  const DestructionMatchResult first = Run(false);
  ASSERT_EQ(first.blasts.size(), 2u);
  EXPECT_EQ(first.blasts[0].id, first.uFirstID + 1);
  EXPECT_EQ(first.blasts[1].id, first.uFirstID + 2);
  EXPECT_EQ(first.blasts[0].x, 2000.5f);
  EXPECT_EQ(first.blasts[1].x, 1500.5f);
  EXPECT_EQ(first.blasts[0].y, 500.5f);  // world y: the land's top
  EXPECT_EQ(first.blasts[0].size, 50.0f);
  EXPECT_EQ(first.queued, (std::vector<float>{2000.5f, 1500.5f}));
  EXPECT_EQ(first.uProbes, 2u);

  // The world's snapshot restores the same records, and once they are
  // drawn again writes the same bytes.
  ASSERT_TRUE(RestoreWorld(first.snapshot));
  const WS_DestructionManager& dm = WS_System::GetInstance()->GetDestructionManager();
  EXPECT_EQ(dm.GetBlastCount(), 2u);
  EXPECT_EQ(dm.GetLastID(), first.uFirstID + 2);
  m_pHarness->Tick();  // restored damage is drawn again after the clear
  EXPECT_EQ(dm.GetDamageGeometry()->m_SubmissionQueueCountBLAST, 2u);
  EXPECT_EQ(SaveWorld(), first.snapshot);
  OpenRoundTest::TearDown();

  // A second match gives the same records.
  const DestructionMatchResult second = Run(false);
  ASSERT_EQ(second.blasts.size(), 2u);
  EXPECT_EQ(second.blasts[1].id - second.uFirstID, 2u);
  EXPECT_EQ(second.queued, first.queued);
}

TEST_F(DestructionGpuMatchTest, ExplosionsCarveTheLandOnlyInsideTheirDirtyRectangleTheSameInEveryRun) {
  const DestructionMatchResult first = Run(false);
  ASSERT_EQ(first.blasts.size(), 2u);
  // The clear sequence at the world's load read the whole land back as it
  // was built: the slab.
  EXPECT_TRUE(LandSolid(m_LandBefore, 2000, 490));
  EXPECT_TRUE(LandSolid(m_LandBefore, -2999, 461));
  EXPECT_FALSE(LandSolid(m_LandBefore, 0, 501));
  m_pHarness->Tick();  // drawn and read after the hand-over's tick: in the land from this one
  const std::vector<uint8_t> after = LandState();
  ASSERT_NE(WS_System::GetInstance()->GetDestructionManager().GetDamagePass(), nullptr);
  ASSERT_TRUE(WS_System::GetInstance()->GetCollisionManager().HasCollisionPass());
  for (const WS_DMExplosionBlast& b : first.blasts) {
    const int32_t x = static_cast<int32_t>(b.x), y = static_cast<int32_t>(b.y);
    EXPECT_FALSE(LandSolid(after, x, y - 10)) << x;       // inside the gouge
    EXPECT_FALSE(LandSolid(after, x + 20, y - 10)) << x;  // 22 from the centre, radius 25
    EXPECT_TRUE(LandSolid(after, x + 30, y - 10)) << x;   // 31 from it
    EXPECT_TRUE(LandSolid(after, x, y - 36)) << x;        // below the gouge
  }
  // The two blasts' dirty rectangle: x 1450.5 to 2050.5, y 450.5 to 550.5.
  size_t uChanged = 0, uOutside = 0;
  for (int32_t r = 0; r < 4096; ++r)
    for (int32_t c = 0; c < 8192; ++c) {
      const size_t i = static_cast<size_t>(c / 8) + static_cast<size_t>(r) * 1024;
      if (((m_LandBefore[i] ^ after[i]) >> (c % 8) & 1) == 0) continue;
      ++uChanged;
      const int32_t x = c - 4096, y = r - 2048;
      if (x < 1450 || x > 2051 || y < 450 || y > 551) ++uOutside;
    }
  EXPECT_GT(uChanged, 1000u);
  EXPECT_EQ(uOutside, 0u);
  OpenRoundTest::TearDown();

  // A second match carves the same bits.
  const DestructionMatchResult second = Run(false);
  ASSERT_EQ(second.blasts.size(), 2u);
  m_pHarness->Tick();
  EXPECT_TRUE(LandState() == after);
}

// The land a match's ticks see does not depend on drawing: the same match
// with the passes drawn after every tick and with nothing drawn gives the
// same land state, tick for tick. (The world snapshots of two matches in
// one process differ anyway: damage ids go on from the first match.)
TEST_F(DestructionGpuMatchTest, ADrawnMatchAndAnUndrawnOneHaveTheSameLandOnEveryTick) {
  const auto play = [&](std::vector<std::vector<uint8_t>>& lands) {
    const DestructionMatchResult result = Run(false);
    EXPECT_EQ(result.blasts.size(), 2u);
    for (int i = 0; i < 4; ++i) {
      lands.push_back(LandState());
      m_pHarness->Tick();
    }
    lands.push_back(LandState());
  };
  const WS_CollisionManager& collision = WS_System::GetInstance()->GetCollisionManager();
  std::vector<std::vector<uint8_t>> drawn, undrawn;
  play(drawn);
  EXPECT_EQ(collision.GetLastReadBackSource(), WS_CollisionManager::kReadBackGpu);
  EXPECT_EQ(collision.GetGpuDifferences(), 0u);
  OpenRoundTest::TearDown();

  // Nothing draws after the ticks now.
  auto* pDestruction =
      static_cast<XDisplayLogical*>(XDisplayManager::GetInstance()->FindByName("Destruction"));
  ASSERT_NE(pDestruction, nullptr);
  pDestruction->SetUpdateHook(nullptr, nullptr);
  play(undrawn);
  EXPECT_EQ(collision.GetLastReadBackSource(), WS_CollisionManager::kReadBackCpu);
  ASSERT_EQ(undrawn.size(), drawn.size());
  for (size_t i = 0; i < drawn.size(); ++i) EXPECT_TRUE(undrawn[i] == drawn[i]) << "tick " << i;
  EXPECT_FALSE(drawn.front() == drawn.back());  // the blasts reached the land
}

// The land of every tick of the scripted match, drawn on the GPU passes, is
// the one a committed file records (a 64-bit FNV-1a hash of the packed land
// state per tick), so a change to the passes, their shaders or the tick
// order that moves a single land bit is seen. Setting ZARNS_WRITE_GOLDEN=1
// writes the file anew.
TEST_F(DestructionGpuMatchTest, TheLandOfEveryTickMatchesItsRecordedHashes) {
  const std::string strHashes = LandTickHashes();
  EXPECT_EQ(WS_System::GetInstance()->GetCollisionManager().GetLastReadBackSource(),
            WS_CollisionManager::kReadBackGpu);
  if (const char* pszWrite = std::getenv("ZARNS_WRITE_GOLDEN"); pszWrite && *pszWrite == '1') {
    std::ofstream(LandTicksGoldenPath(), std::ios::binary) << strHashes;
    GTEST_SKIP() << "wrote " << LandTicksGoldenPath();
  }
  const std::string strGolden = ReadLandTicksGolden();
  ASSERT_FALSE(strGolden.empty()) << LandTicksGoldenPath();
  EXPECT_EQ(strHashes, strGolden);
  // The blasts changed the land between the first tick and the last, and
  // each of the series' four later ticks of blasts changed it again: the
  // land before them, after the first pair, and after each of the four.
  EXPECT_NE(strHashes.substr(0, 17), strHashes.substr(strHashes.size() - 17));
  std::set<std::string> distinct;
  for (size_t u = 0; u + 17 <= strHashes.size(); u += 17) distinct.insert(strHashes.substr(u, 17));
  EXPECT_EQ(distinct.size(), 6u) << strHashes;
}

// In a window the same match's land is the recorded one on every tick,
// taken from the GPU passes' read-back (equal to the CPU pass's).
TEST_F(DestructionWindowMatchTest, TheLandOfEveryTickInAWindowMatchesTheRecordedHashes) {
  ASSERT_TRUE(m_pEgl->IsWindowed());
  EXPECT_EQ(m_pEgl->GetDefaultFramebuffer(), 0u);
  EXPECT_NE(std::string(m_pEgl->Describe()).find(" in a window on X display " + m_pServer->GetDisplay()),
            std::string::npos)
      << m_pEgl->Describe();
  const std::string strHashes = LandTickHashes();
  const WS_CollisionManager& collision = WS_System::GetInstance()->GetCollisionManager();
  EXPECT_EQ(collision.GetLastReadBackSource(), WS_CollisionManager::kReadBackGpu);
  EXPECT_EQ(collision.GetGpuDifferences(), 0u);
  const std::string strGolden = ReadLandTicksGolden();
  ASSERT_FALSE(strGolden.empty()) << LandTicksGoldenPath();
  EXPECT_EQ(strHashes, strGolden);
}

// The game display's context is replaced in the middle of a match: the
// world's render step finds the context its passes were made on gone, makes
// them on the new one with the damage written back, and the land goes on
// taking the GPU's read-back, equal to the CPU's.
TEST_F(DestructionGpuMatchTest, AReplacedRenderContextKeepsTheLandOnTheGpuPasses) {
  const DestructionMatchResult result = Run(false);
  ASSERT_EQ(result.blasts.size(), 2u);
  m_pHarness->Tick();
  const WS_CollisionManager& collision = WS_System::GetInstance()->GetCollisionManager();
  ASSERT_EQ(collision.GetLastReadBackSource(), WS_CollisionManager::kReadBackGpu);
  const std::vector<uint8_t> carved = LandState();

  // The render manager goes with its display and comes back on the new one
  // with the same scene script.
  XDisplayManager* pDisplays = XDisplayManager::GetInstance();
  m_Rm.StopManager();
  pDisplays->Destroy(m_uDestruction);
  pDisplays->Destroy(m_uGame);
  m_uDestruction = m_uGame = 0;
  test_support::ReleaseEglTestContext(m_pEgl);
  std::string strWhy;
  m_pEgl = test_support::MakeEglTestContext(strWhy);
  ASSERT_NE(m_pEgl, nullptr) << strWhy;
  ASSERT_NO_FATAL_FAILURE(CreateDisplays(pDisplays));
  ASSERT_TRUE(m_Rm.StartManager(strWhy)) << strWhy;

  std::vector<std::string> reports;
  static std::vector<std::string>* s_pReports = nullptr;
  s_pReports = &reports;
  WS_SetReportCallback([](int32_t, const char* pszText) { s_pReports->push_back(pszText); });
  m_pHarness->Tick();
  EXPECT_EQ(LandState(), carved);
  // A blast over the first one's edge after the change.
  const WS_DMExplosionBlast& first = result.blasts.front();
  WS_DestructionManager& dm = WS_System::GetInstance()->GetDestructionManager();
  ASSERT_NE(dm.Add(1.0f, first.x + 20.0f, first.y - 10.0f, 0.0f, 25.0f, 1.0f, true), nullptr);
  for (int i = 0; i < 3; ++i) m_pHarness->Tick();
  WS_SetReportCallback(nullptr);
  s_pReports = nullptr;
  EXPECT_EQ(collision.GetLastReadBackSource(), WS_CollisionManager::kReadBackGpu);
  EXPECT_EQ(collision.GetGpuDifferences(), 0u);
  EXPECT_FALSE(
      LandSolid(LandState(), static_cast<int32_t>(first.x) + 40, static_cast<int32_t>(first.y) - 10));
  EXPECT_EQ(std::count_if(
                reports.begin(), reports.end(),
                [](const std::string& s) { return s.find("render context was lost") != std::string::npos; }),
            1);
}

TEST_F(DestructionMatchTest, OnIndestructibleLandExplosionsOnlyProbe) {
  const DestructionMatchResult result = Run(true);
  EXPECT_TRUE(result.blasts.empty());
  EXPECT_TRUE(result.queued.empty());
  EXPECT_EQ(result.uProbes, 2u);
  EXPECT_EQ(WS_System::GetInstance()->GetDestructionManager().GetLastID(), result.uFirstID);
}

}  // namespace
