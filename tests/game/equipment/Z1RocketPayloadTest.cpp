// The Z1 rocket: it hangs hidden, still and weightless for its delay in
// turns, counts once per turn end, and launches with its drop velocity and
// gravity at the turn end that finds the delay run out, holding that one.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "PayloadTestWorld.h"
#include "game/equipment/Z1RocketPayload.h"
#include "game/match/BaseTurnStats.h"

namespace {

using payload_test_world::PayloadTestWorld;

class Z1RocketPayloadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_pWorld = std::make_unique<PayloadTestWorld>();
    m_pStats = new BaseTurnStats;
  }
  void TearDown() override {
    m_Rockets.clear();
    m_pStats = nullptr;
    m_pWorld.reset();
  }
  // A rocket made by class, as its launcher makes it, dropped at a legacy
  // point with a velocity and a fuse override in turns.
  Z1RocketPayload* Drop(float x, float fDelay, float vx = 2.0f, float vy = -3.0f) {
    QebPtr<Z1RocketPayload> p = new Z1RocketPayload;
    m_pWorld->m_pRoot->AddChild(p.Get());
    if (p->GetPhysicsMan() == nullptr) p->Initialize();
    const float afPosVel[4] = {x, -200.0f, vx, vy};
    PayloadDrop drop(0, afPosVel, -1);
    drop.m_SpawnTime = m_pWorld->m_pTaskMan->GetLogicalTime();
    drop.m_FuseTime = fDelay;
    p->Drop(drop);
    p->Resume();
    m_Rockets.push_back(p);
    return p.Get();
  }
  // Logic ticks with the physics stepping (this world's physics manager is
  // not in the task tree).
  void Tick(int iTicks) {
    for (int i = 0; i < iTicks; ++i) {
      m_pWorld->Tick();
      m_pWorld->m_pPhysics->Man().LogicUpdate(0.0f);
    }
  }
  // The turn ends, and the rocket is asked whether it holds it (twice: a
  // second ask in the same turn changes nothing).
  bool TurnEnd(Z1RocketPayload* p) {
    m_pStats->NextTurn();
    const bool bHeld = p->HoldsTurnEnd();
    EXPECT_FALSE(p->HoldsTurnEnd());
    return bHeld;
  }

  std::unique_ptr<PayloadTestWorld> m_pWorld;
  QebPtr<BaseTurnStats> m_pStats;
  std::vector<QebPtr<Z1RocketPayload>> m_Rockets;
};

TEST_F(Z1RocketPayloadTest, ItWaitsItsDelayHiddenAndStillThenLaunchesOnTheTurnEndItHolds) {
  struct Case {
    float fDelay;
    int iLaunchTurnEnd;  // 1 = the first turn end it sees
  };
  float x = 100.0f;
  for (const Case& c : {Case{0.0f, 1}, Case{2.0f, 3}, Case{2.9f, 3}, Case{-1.0f, 1}}) {
    Z1RocketPayload* p = Drop(x, c.fDelay);
    x += 100.0f;
    EXPECT_FLOAT_EQ(p->GetZ1Block().m_LaunchVelocity[0], 2.0f);
    EXPECT_FLOAT_EQ(p->GetZ1Block().m_LaunchVelocity[1], -3.0f);
    const float fGravity = p->GetZ1Block().m_LaunchGravity;
    const CollisionVec2 at = p->GetLegacyPosition();
    for (int iEnd = 1; iEnd <= 4; ++iEnd) {
      Tick(5);
      if (iEnd <= c.iLaunchTurnEnd) {
        // Waiting: hidden, weightless, and it has not moved.
        EXPECT_TRUE(p->IsWaiting()) << c.fDelay;
        EXPECT_FLOAT_EQ(p->GetMeshScale(), 0.0f) << c.fDelay;
        EXPECT_FLOAT_EQ(p->GetGravityResponse(), 0.0f) << c.fDelay;
        EXPECT_FLOAT_EQ(p->GetLegacyPosition().x, at.x) << c.fDelay << " " << iEnd;
        EXPECT_FLOAT_EQ(p->GetLegacyPosition().y, at.y) << c.fDelay << " " << iEnd;
      }
      const bool bHeld = TurnEnd(p);
      EXPECT_EQ(bHeld, iEnd == c.iLaunchTurnEnd) << c.fDelay << " " << iEnd;
      if (iEnd == c.iLaunchTurnEnd) {
        EXPECT_FALSE(p->IsWaiting());
        EXPECT_FLOAT_EQ(p->GetMeshScale(), 1.0f);
        EXPECT_FLOAT_EQ(p->GetVelocity().x, 2.0f);
        EXPECT_FLOAT_EQ(p->GetVelocity().y, -3.0f);
        EXPECT_FLOAT_EQ(p->GetGravityResponse(), fGravity);
        EXPECT_TRUE(p->GetActivityFlag());
        // And it flies.
        Tick(5);
        EXPECT_GT(p->GetLegacyPosition().x, at.x + 5.0f) << c.fDelay;
        break;
      }
    }
  }
}

TEST_F(Z1RocketPayloadTest, ItHasNoEquipmentRowAndRefusesARestoredBlockItCannotUse) {
  Z1RocketPayload* p = Drop(100.0f, 1.0f);
  m_pWorld->ClearReports();
  EXPECT_EQ(p->GetEquipID(), 35);
  EXPECT_TRUE(m_pWorld->Reported("0"));
  struct Case {
    float fVx, fGravity;
    int32_t iLastTurn;
    bool bValid;
  };
  const Case kCases[] = {{1.0f, 1.0f, -1, true},
                         {std::numeric_limits<float>::quiet_NaN(), 1.0f, 3, false},
                         {1.0f, 2.5f, 3, false},
                         {1.0f, 1.0f, -2, false}};
  for (const Case& c : kCases) {
    Z1RocketPayload::Z1Block b{7u, c.iLastTurn, {c.fVx, 0.0f}, c.fGravity};
    uint8_t bytes[Z1RocketPayload::kOwnDataSize];
    std::memcpy(bytes, &b, sizeof(b));
    EXPECT_EQ(Z1RocketPayload::IsValidBlock(bytes), c.bValid) << c.fVx << " " << c.fGravity << " " << c.iLastTurn;
  }
  std::vector<uint8_t> saved(p->GetDataSize());
  p->SaveData(saved.data());
  std::vector<uint8_t> bad = saved;
  const int32_t iBadTurn = -5;
  std::memcpy(bad.data() + 4, &iBadTurn, 4);
  p->RestoreData(bad.data());
  EXPECT_EQ(p->GetZ1Block().m_LastTurn, -1);
  EXPECT_EQ(p->GetZ1Block().m_Delay, 1u);
}

}  // namespace
