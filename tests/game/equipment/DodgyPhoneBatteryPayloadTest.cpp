// Phone batteries: the fuse starts a shock chain instead of an explosion,
// one new nearest target a logic update up to the limit, the shocks shown a
// delay apart and the damage dealt all at once after the last; the same
// inside an AI simulation without sound; the bolt riding its launcher; and
// restored blocks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "PayloadBlockChecks.h"
#include "PayloadTestWorld.h"
#include "game/audio/SoundMan.h"
#include "game/equipment/DodgyPhoneBatteryPayload.h"
#include "game/equipment/PayloadEnum.h"
#include "game/render/BaseMesh.h"
#include "game/tasktree/Property.h"

namespace {

using payload_test_world::PayloadTestWorld;
using physics_world_test::WorldTestEntity;
using Block = DodgyPhoneBatteryPayload::BatteryBlock;

constexpr int32_t kBatteryEquip = 32;
constexpr float kFuse = 0.1f;
constexpr float kDelay = 0.25f;

class DodgyPhoneBatteryPayloadTest : public ::testing::Test {
 protected:
  void SetUp() override { m_pSounds = new SoundMan; }
  void TearDown() override {
    m_pWorld.reset();
    m_pSounds = nullptr;
  }
  // A world whose battery data reads the given range, limit and first
  // damages, and no fuse (the rest of the data file as it stands).
  void MakeWorld(const char* pszRange, const char* pszLimit) {
    const std::string strRange = pszRange, strLimit = pszLimit;
    m_pWorld = std::make_unique<PayloadTestWorld>([&] {
      // No fuse of its own: the drop's short one starts the chain.
      PayloadTestWorld::SetTweak(kBatteryEquip, "FuseTimeSecs", "0.0");
      PayloadTestWorld::SetTweak(kBatteryEquip, "ShockRange", strRange.c_str());
      PayloadTestWorld::SetTweak(kBatteryEquip, "ShockLimit", strLimit.c_str());
      PayloadTestWorld::SetTweak(kBatteryEquip, "ShockDelay", "0.25");
      PayloadTestWorld::SetTweak(kBatteryEquip, "ShockDamages.Shock1", "25.7");
      PayloadTestWorld::SetTweak(kBatteryEquip, "ShockDamages.Shock2", "12.2");
      PayloadTestWorld::SetTweak(kBatteryEquip, "ShockDamages.Shock3", "9.9");
      PayloadTestWorld::SetTweak(kBatteryEquip, "ChainSound", "Zarns/Weapons/Explosion");
    });
  }
  DodgyPhoneBatteryPayload* Throw(float x, float y, int32_t iKind = PayloadEnum::kPayload_DodgyPhoneBattery) {
    const float afPosVel[4] = {x, y, 0.0f, 0.0f};
    PayloadDrop drop(iKind, afPosVel, -1);
    drop.m_FuseTime = kFuse;
    auto* p = static_cast<DodgyPhoneBatteryPayload*>(m_pWorld->SpawnDrop(drop));
    if (p != nullptr) p->SetPhysicsEnabled(false);
    return p;
  }
  // Ticks until the fuse has started the chain (at most a second).
  void RunToStart(DodgyPhoneBatteryPayload* p, bool bSimulation = false) {
    for (int i = 0; i < 60 && !p->GetBatteryBlock().m_Started; ++i) Tick(bSimulation);
  }
  void Tick(bool bSimulation) {
    Property::SetSimulationUpdate(bSimulation);
    m_pWorld->Tick();
    Property::SetSimulationUpdate(false);
  }
  uint32_t TakeSounds() {
    uint32_t n = 0;
    while (m_pSounds->GetFiredEventCount() > 0) {
      m_pSounds->TakeFiredEvent();
      ++n;
    }
    return n;
  }

  QebPtr<SoundMan> m_pSounds;
  std::unique_ptr<PayloadTestWorld> m_pWorld;
};

// The fuse sets started and nothing explodes; each update finds one link,
// the nearest new entity to the previous one, never one twice; with no one
// new in range the search finishes.
TEST_F(DodgyPhoneBatteryPayloadTest, EachLinkIsTheNearestNewEntityToThePreviousOneFoundOneAnUpdate) {
  MakeWorld("150.0", "5");
  DodgyPhoneBatteryPayload* p = Throw(100.0f, -200.0f);
  ASSERT_NE(p, nullptr);
  // From the battery A is nearest; from A, B is nearer than C; C last, as
  // A and B are taken. D stands out of everyone's reach.
  WorldTestEntity* pA = m_pWorld->AddEntity(TaskType_Zarn, 130.0f, -200.0f);
  WorldTestEntity* pC = m_pWorld->AddEntity(TaskType_Crate, 60.0f, -200.0f);
  WorldTestEntity* pB = m_pWorld->AddEntity(TaskType_Mine, 190.0f, -200.0f);
  m_pWorld->AddEntity(TaskType_Zarn, 900.0f, -200.0f);
  // A missile is no shock target.
  m_pWorld->AddEntity(TaskType_Missile, 105.0f, -200.0f);
  const uint32_t uExplosions = m_pWorld->m_pExplosions->GetStartedCount();
  RunToStart(p);
  ASSERT_TRUE(p->GetBatteryBlock().m_Started);
  EXPECT_TRUE(p->IsInPlay(false, false));
  const int32_t aiExpected[] = {pA->GetPhysicsData().m_CollisionID, pB->GetPhysicsData().m_CollisionID,
                                pC->GetPhysicsData().m_CollisionID};
  // The update in which the fuse runs out finds the first link.
  for (uint32_t i = 0; i < 3; ++i) {
    if (i > 0) Tick(false);
    ASSERT_EQ(p->GetBatteryBlock().m_Found, i + 1);
    EXPECT_EQ(p->GetBatteryBlock().m_TargetID[i], aiExpected[i]) << i;
  }
  Tick(false);
  EXPECT_EQ(p->GetBatteryBlock().m_Found, 3u);
  EXPECT_EQ(p->GetBatteryBlock().m_Finished, 1);
  EXPECT_EQ(m_pWorld->m_pExplosions->GetStartedCount(), uExplosions);
}

// The shocks are shown a delay apart; damage comes only after the last
// shock's delay, all at once, each target the whole part of its own shock's
// damage; then the battery leaves play.
TEST_F(DodgyPhoneBatteryPayloadTest, DamageFollowsTheLastShocksDelayAllAtOnceWithEachShocksWholeDamage) {
  MakeWorld("100.0", "5");
  DodgyPhoneBatteryPayload* p = Throw(100.0f, -200.0f);
  ASSERT_NE(p, nullptr);
  WorldTestEntity* apTargets[] = {m_pWorld->AddEntity(TaskType_Zarn, 130.0f, -200.0f),
                                  m_pWorld->AddEntity(TaskType_Zarn, 180.0f, -200.0f)};
  RunToStart(p);
  TakeSounds();
  int iTicks = 0;
  uint32_t uShown = 0;
  std::vector<int> shownAt;
  while (p->IsInPlay(false, false) && iTicks < 600) {
    Tick(false);
    ++iTicks;
    if (p->IsInPlay(false, false)) {
      for (WorldTestEntity* pTarget : apTargets) EXPECT_EQ(pTarget->GetTotalPendingDamage(), 0) << iTicks;
      if (p->GetBatteryBlock().m_Shown != uShown) {
        uShown = p->GetBatteryBlock().m_Shown;
        shownAt.push_back(iTicks);
      }
    }
  }
  ASSERT_FALSE(p->IsInPlay(false, false));
  ASSERT_EQ(shownAt.size(), 2u);
  // A delay between the first blast and each shock, and after the last.
  const int iDelayTicks = static_cast<int>(kDelay * 60.0f);
  EXPECT_NEAR(shownAt[1] - shownAt[0], iDelayTicks, 1);
  EXPECT_NEAR(iTicks - shownAt[1], iDelayTicks, 1);
  EXPECT_EQ(apTargets[0]->GetTotalPendingDamage(), 25);
  EXPECT_EQ(apTargets[1]->GetTotalPendingDamage(), 12);
  // The chain sound at each shocked target.
  EXPECT_GE(TakeSounds(), 2u);
  // Leaving play clears the chain.
  EXPECT_EQ(p->GetBatteryBlock().m_Found, 0u);
  EXPECT_EQ(p->GetBatteryBlock().m_Started, 0);
  EXPECT_EQ(p->GetBatteryBlock().m_TargetID[0], -1);
}

// A shown arc's lightning stands at its start link, turned towards its
// target and stretched to it, the shocked look at the target; shown arcs
// are visible after the graphical update, and leaving play parks and hides
// them all. A simulated chain places nothing.
TEST_F(DodgyPhoneBatteryPayloadTest, ShownArcsStandFromLinkToLinkAndLeavingPlayParksThem) {
  for (const bool bSimulation : {false, true}) {
    SCOPED_TRACE(bSimulation);
    MakeWorld("100.0", "5");
    DodgyPhoneBatteryPayload* p = Throw(100.0f, -200.0f);
    ASSERT_NE(p, nullptr);
    WorldTestEntity* pA = m_pWorld->AddEntity(TaskType_Zarn, 130.0f, -240.0f);
    m_pWorld->AddEntity(TaskType_Zarn, 130.0f, -300.0f);
    RunToStart(p, bSimulation);
    // Once the first shock is shown, the next update shows arcs 0 and 1.
    for (int i = 0; i < 60 && p->GetBatteryBlock().m_Shown < 1; ++i) Tick(bSimulation);
    ASSERT_EQ(p->GetBatteryBlock().m_Shown, 1u);
    Tick(bSimulation);
    ASSERT_EQ(p->GetBatteryBlock().m_Found, 2u);
    ASSERT_TRUE(p->IsInPlay(false, false));
    BaseMesh* pLightning = p->GetLightningMesh(0);
    BaseMesh* pShocked = p->GetShockedMesh(0);
    ASSERT_NE(pLightning, nullptr);
    ASSERT_NE(pShocked, nullptr);
    const float* pfAt = pLightning->GetLogicalData().m_Position;
    if (bSimulation) {
      EXPECT_FLOAT_EQ(pfAt[0], DodgyPhoneBatteryPayload::kParkedAt);
    } else {
      // Battery (100, 200) to A (130, 240) in world terms: 50 long, turned
      // by acos(0.6) upwards.
      const CollisionVec2 from = p->GetPosition(), to = pA->GetPosition();
      EXPECT_FLOAT_EQ(pfAt[0], from.x);
      EXPECT_FLOAT_EQ(pfAt[1], from.y);
      const float fLength = std::hypot(to.x - from.x, to.y - from.y);
      EXPECT_NEAR(pLightning->GetLogicalData().m_Scale[0], fLength * 0.01f, 1e-5f);
      const float fTurn = std::acos((to.x - from.x) / fLength) * (to.y < from.y ? -1.0f : 1.0f);
      EXPECT_NEAR(pLightning->GetLogicalData().m_Rotation[2], fTurn, 1e-5f);
      EXPECT_FLOAT_EQ(pShocked->GetLogicalData().m_Position[0], to.x);
      EXPECT_FLOAT_EQ(pShocked->GetLogicalData().m_Position[1], to.y);
      p->GraphicalUpdate(0.0f);
      EXPECT_TRUE(pLightning->IsVisible());
      EXPECT_TRUE(p->GetShockedMesh(1)->IsVisible());
      EXPECT_FALSE(p->GetLightningMesh(2)->IsVisible());
    }
    p->RemoveFromPlay();
    p->GraphicalUpdate(0.0f);
    for (uint32_t i = 0; i < DodgyPhoneBatteryPayload::kMaxShocks; ++i) {
      EXPECT_FALSE(p->GetLightningMesh(i)->IsVisible()) << i;
      EXPECT_FLOAT_EQ(p->GetShockedMesh(i)->GetLogicalData().m_Position[1],
                      DodgyPhoneBatteryPayload::kParkedAt)
          << i;
    }
    m_pWorld.reset();
  }
}

// With no one in range the battery shows its first blast at itself and
// leaves play one delay later, hurting nothing; a negative range finds
// nothing, even right beside it.
TEST_F(DodgyPhoneBatteryPayloadTest, WithNobodyInRangeItLeavesPlayOneDelayLaterDamagingNothing) {
  for (const char* pszRange : {"100.0", "-5.0"}) {
    SCOPED_TRACE(pszRange);
    MakeWorld(pszRange, "5");
    DodgyPhoneBatteryPayload* p = Throw(100.0f, -200.0f);
    ASSERT_NE(p, nullptr);
    const bool bNegative = pszRange[0] == '-';
    WorldTestEntity* pNear = m_pWorld->AddEntity(TaskType_Zarn, bNegative ? 102.0f : 600.0f, -200.0f);
    RunToStart(p);
    int iTicks = 0;
    while (p->IsInPlay(false, false) && iTicks < 600) {
      Tick(false);
      ++iTicks;
    }
    EXPECT_FLOAT_EQ(p->GetBatteryBlock().m_Range, bNegative ? 0.0f : 100.0f);
    EXPECT_NEAR(iTicks, static_cast<int>(kDelay * 60.0f) + 2, 2);
    EXPECT_EQ(pNear->GetTotalPendingDamage(), 0);
    m_pWorld.reset();
  }
}

// The limit and range as the data give them: 20 and above give 20, below 0
// gives 0, a fraction is cut.
TEST_F(DodgyPhoneBatteryPayloadTest, TheDatasLimitAndRangeAreHeldToTheirBounds) {
  struct Case {
    const char* pszRange;
    const char* pszLimit;
    float fRange;
    uint32_t uLimit;
  };
  const Case kCases[] = {{"50.0", "25", 50.0f, 20u},
                         {"50.0", "20", 50.0f, 20u},
                         {"-1.0", "3", 0.0f, 3u},
                         {"10.0", "-4", 10.0f, 0u},
                         {"10.0", "2.7", 10.0f, 2u}};
  for (const Case& c : kCases) {
    MakeWorld(c.pszRange, c.pszLimit);
    DodgyPhoneBatteryPayload* p = Throw(100.0f, -200.0f);
    ASSERT_NE(p, nullptr) << c.pszLimit;
    EXPECT_FLOAT_EQ(p->GetBatteryBlock().m_Range, c.fRange) << c.pszRange;
    EXPECT_EQ(p->GetBatteryBlock().m_Limit, c.uLimit) << c.pszLimit;
    m_pWorld.reset();
  }
}

// A limit of 25 shocks 20 of 24 creatures in reach, each once.
TEST_F(DodgyPhoneBatteryPayloadTest, ALimitAboveTwentyShocksTwentyDistinctTargets) {
  MakeWorld("60.0", "25");
  DodgyPhoneBatteryPayload* p = Throw(0.0f, -200.0f);
  ASSERT_NE(p, nullptr);
  for (int i = 1; i <= 24; ++i) m_pWorld->AddEntity(TaskType_Zarn, 30.0f * static_cast<float>(i), -200.0f);
  RunToStart(p);
  for (int i = 0; i < 30; ++i) Tick(false);
  const Block& b = p->GetBatteryBlock();
  ASSERT_EQ(b.m_Found, 20u);
  for (uint32_t i = 0; i < 20; ++i)
    for (uint32_t j = i + 1; j < 20; ++j) EXPECT_NE(b.m_TargetID[i], b.m_TargetID[j]) << i << " " << j;
  // The chain walks along the row, one creature further each link.
  for (uint32_t i = 1; i < 20; ++i) EXPECT_EQ(b.m_TargetID[i], b.m_TargetID[i - 1] + 1) << i;
}

// Inside an AI simulation the chain and the damage are the same, without a
// sound.
TEST_F(DodgyPhoneBatteryPayloadTest, InAnAISimulationTheChainAndDamageAreTheSameWithoutSound) {
  struct Outcome {
    std::vector<int32_t> targets;
    std::vector<int32_t> damage;
    uint32_t uSounds = 0;
  };
  Outcome outcomes[2];
  for (const bool bSimulation : {false, true}) {
    SCOPED_TRACE(bSimulation);
    MakeWorld("100.0", "5");
    DodgyPhoneBatteryPayload* p = Throw(100.0f, -200.0f);
    ASSERT_NE(p, nullptr);
    std::vector<WorldTestEntity*> targets = {m_pWorld->AddEntity(TaskType_Zarn, 140.0f, -200.0f),
                                             m_pWorld->AddEntity(TaskType_OilDrum, 70.0f, -200.0f),
                                             m_pWorld->AddEntity(TaskType_Zarn, 210.0f, -200.0f)};
    TakeSounds();
    RunToStart(p, bSimulation);
    Outcome& o = outcomes[bSimulation ? 1 : 0];
    for (int i = 0; i < 600 && p->IsInPlay(false, false); ++i) {
      if (p->GetBatteryBlock().m_Finished && o.targets.empty())
        o.targets.assign(p->GetBatteryBlock().m_TargetID, p->GetBatteryBlock().m_TargetID + 3);
      Tick(bSimulation);
    }
    EXPECT_FALSE(p->IsInPlay(false, false));
    for (WorldTestEntity* pTarget : targets) o.damage.push_back(pTarget->GetTotalPendingDamage());
    o.uSounds = TakeSounds();
    m_pWorld.reset();
  }
  EXPECT_EQ(outcomes[0].targets, outcomes[1].targets);
  EXPECT_EQ(outcomes[0].damage, outcomes[1].damage);
  EXPECT_EQ(outcomes[0].damage, (std::vector<int32_t>{12, 25, 9}));
  EXPECT_GT(outcomes[0].uSounds, 0u);
  EXPECT_EQ(outcomes[1].uSounds, 0u);
}

// The bolt takes its launcher as host, follows it and collides with
// nothing; the charged battery differs only in its equipment id.
TEST_F(DodgyPhoneBatteryPayloadTest, TheBoltRidesItsHostAndCollidesWithNothing) {
  MakeWorld("100.0", "5");
  WorldTestEntity* pHost = m_pWorld->AddEntity(TaskType_Zarn, 300.0f, -250.0f);
  const float afPosVel[4] = {300.0f, -250.0f, 0.0f, 0.0f};
  PayloadDrop drop(PayloadEnum::kPayload_ElectricSheepBolt, afPosVel, -1);
  drop.m_Launcher = pHost->GetPhysicsData().m_CollisionID;
  drop.m_FuseTime = 5.0f;
  auto* p = static_cast<ElectricSheepBoltPayload*>(m_pWorld->SpawnDrop(drop));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->GetHostID(), pHost->GetPhysicsData().m_CollisionID);
  EXPECT_EQ(p->GetDropCollisionTypes(), 0u);
  EXPECT_EQ(p->GetEquipID(), 96);
  pHost->SetLegacyPositionXY(340.0f, -270.0f);
  m_pWorld->Tick();
  EXPECT_FLOAT_EQ(p->GetLegacyPosition().x, 340.0f);
  EXPECT_FLOAT_EQ(p->GetLegacyPosition().y, -270.0f);
  p->RemoveFromPlay();
  EXPECT_EQ(p->GetHostID(), -1);

  DodgyPhoneBatteryPayload* pCharged = Throw(100.0f, -200.0f, PayloadEnum::kPayload_ChargedDodgyPhoneBattery);
  ASSERT_NE(pCharged, nullptr);
  EXPECT_EQ(pCharged->GetEquipID(), 70);
  EXPECT_EQ(pCharged->GetDropCollisionTypes(), DodgyPhoneBatteryPayload::kCollisionOnlySet);
}

TEST_F(DodgyPhoneBatteryPayloadTest, ARestoredBlockItCannotUseIsRefusedWhole) {
  MakeWorld("100.0", "5");
  DodgyPhoneBatteryPayload* p = Throw(100.0f, -200.0f);
  ASSERT_NE(p, nullptr);
  m_pWorld->AddEntity(TaskType_Zarn, 130.0f, -200.0f);
  RunToStart(p);
  Tick(false);
  ASSERT_EQ(p->GetBatteryBlock().m_Found, 1u);
  const payload_test_world::SpoiltBlock<Block> kCases[] = {
      {"started 2", [](Block& b) { b.m_Started = 2; }},
      {"limit 21", [](Block& b) { b.m_Limit = 21; }},
      {"found above the limit", [](Block& b) { b.m_Found = b.m_Limit + 1; }},
      {"shown above found", [](Block& b) { b.m_Shown = b.m_Found + 1; }},
      {"collision id -2", [](Block& b) { b.m_TargetID[3] = -2; }},
      {"creature index 48", [](Block& b) { b.m_TargetZarn[0] = 48; }},
      {"delay NaN", [](Block& b) { b.m_Delay = std::numeric_limits<float>::quiet_NaN(); }},
      {"negative range", [](Block& b) { b.m_Range = -1.0f; }},
      {"damage infinite", [](Block& b) { b.m_Damage[19] = std::numeric_limits<float>::infinity(); }},
  };
  payload_test_world::ExpectSpoiltBlocksRefused(p, &DodgyPhoneBatteryPayload::GetBatteryBlock,
                                                &DodgyPhoneBatteryPayload::IsValidBlock, kCases);
}

}  // namespace
