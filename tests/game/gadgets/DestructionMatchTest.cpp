// Land damage in a headless match of the program's round: explosions made
// in one tick reach the world's destruction manager through the explosion
// manager's flush with consecutive ids in the order they were made, the
// destruction tick step hands them to the damage geometry in that order on
// the next tick, and the world's snapshot carries them byte for byte. On a
// match whose land is indestructible the same explosions only probe.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "GadgetMatchLand.h"
#include "GadgetTestSupport.h"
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
#include "qeb/xs/XSpriteSet.h"
#include "tests/common/worldsystem/WS_BakedTestSupport.h"
#include "tests/game/match/MatchFlowTestSupport.h"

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
};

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

TEST_F(DestructionMatchTest, OnIndestructibleLandExplosionsOnlyProbe) {
  const DestructionMatchResult result = Run(true);
  EXPECT_TRUE(result.blasts.empty());
  EXPECT_TRUE(result.queued.empty());
  EXPECT_EQ(result.uProbes, 2u);
  EXPECT_EQ(WS_System::GetInstance()->GetDestructionManager().GetLastID(), result.uFirstID);
}

}  // namespace
