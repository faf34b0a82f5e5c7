// The drone: steering through the input tree (thresholds, opposite inputs),
// the take-off lift, the parked start, the per-axis speed limit, the end by
// fire or the turn clock with its turn flags, carrying and dropping a load,
// collecting crates for its owner, explosions, and restored blocks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "PayloadBlockChecks.h"
#include "PayloadTestWorld.h"
#include "game/app/GameOptions.h"
#include "game/equipment/DronePayload.h"
#include "game/equipment/ExplosionDesc.h"
#include "game/input/InputSystem.h"
#include "game/input/LogicalGuiInput.h"
#include "game/match/BaseTurnStats.h"
#include "tests/game/input/LogicalGuiInputFeed.h"

namespace {

using payload_test_world::PayloadTestWorld;
using physics_world_test::WorldTestEntity;
using namespace GadgetInputEvents;

class DronePayloadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* psz :
         {"ZarnFireWeapon", "ZarnAltFireWeapon", "ZarnLeft", "ZarnRight", "ZarnUp", "ZarnDown"})
      if (InputSystem::FindChannel(psz) < 0) InputSystem::AddChannel(psz);
    LogicalGuiInput::Initialise();
    // The drone thrusts by the world's gravity; other tests keep theirs.
    GameOptions::Create();
    m_bHadGravity = SUCCEEDED(GameOptions::GetFloat("?WorldGravity", m_fGravity));
    GameOptions::SetFloat("WorldGravity", 0.25f);
    m_pWorld = std::make_unique<PayloadTestWorld>();
    m_pStats = new BaseTurnStats;
    m_pStats->SetTurnTime(30.0f);
  }
  void TearDown() override {
    m_Drones.clear();
    m_pStats = nullptr;
    m_pWorld.reset();
    LogicalGuiInput::Shutdown();
    GameOptions::SetFloat("WorldGravity", m_bHadGravity ? m_fGravity : 0.0f);
  }
  // A drone made by class, as its launcher makes it, at a legacy point.
  DronePayload* Launch(float x, float y) {
    QebPtr<DronePayload> p = new DronePayload;
    m_pWorld->m_pRoot->AddChild(p.Get());
    if (p->GetPhysicsMan() == nullptr) p->Initialize();
    const float afPosVel[4] = {x, y, 0.0f, 0.0f};
    PayloadDrop drop(0, afPosVel, -1);
    drop.m_SpawnTime = m_pWorld->m_pTaskMan->GetLogicalTime();
    p->Drop(drop);
    p->Resume();
    // Gravity is the physics step's, which this world does not run: the
    // thrust alone shows in the velocity.
    p->SetGravityResponse(0.0f);
    m_Drones.push_back(p);
    return p.Get();
  }
  static void Send(int32_t iKind, const char* pszChannel, float fValue) {
    logicalinputtest::SendInput(iKind, InputSystem::FindChannel(pszChannel), fValue);
  }
  // One tick, then the end-of-update clear of the input edges.
  void Tick(int iTicks = 1) {
    for (int i = 0; i < iTicks; ++i) {
      m_pWorld->Tick();
      logicalinputtest::SendToEveryNode(LogicalGuiInput::kLogicalEvent_Update);
    }
  }
  void Steer(float fLeft, float fRight, float fUp, float fDown) {
    Send(fLeft > 0.0f ? kNegative : kZero, "ZarnLeft", fLeft);
    Send(fRight > 0.0f ? kNegative : kZero, "ZarnRight", fRight);
    Send(fUp > 0.0f ? kNegative : kZero, "ZarnUp", fUp);
    Send(fDown > 0.0f ? kNegative : kZero, "ZarnDown", fDown);
  }

  std::unique_ptr<PayloadTestWorld> m_pWorld;
  QebPtr<BaseTurnStats> m_pStats;
  std::vector<QebPtr<DronePayload>> m_Drones;
  float m_fGravity = 0.0f;
  bool m_bHadGravity = false;
};

TEST_F(DronePayloadTest, OppositeOrWeakInputsGiveNoThrustAndEachAloneThrustsWithItsStrength) {
  DronePayload* p = Launch(100.0f, -300.0f);
  ASSERT_NE(p, nullptr);
  ASSERT_GT(p->GetTuning().m_GravityScale, 0.0f);
  const float a =
      p->GetTuning().m_GravityScale * m_pWorld->m_pPhysics->Man().GetData().WorldGravity / p->GetMass();
  ASSERT_GT(a, 0.0f);
  struct Case {
    float fLeft, fRight, fUp, fDown;
    float fDvx, fDvy;  // in units of a
  };
  const Case kCases[] = {
      {1.0f, 0.0f, 0.0f, 0.0f, -0.5f, 0.0f},   {0.0f, 0.6f, 0.0f, 0.0f, 0.3f, 0.0f},
      {1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f},    {0.25f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f},
      {0.26f, 0.0f, 0.0f, 0.0f, -0.13f, 0.0f}, {0.0f, 0.0f, 1.0f, 0.0f, 0.0f, -1.0f},
      {0.0f, 0.0f, 0.0f, 0.5f, 0.0f, 0.5f},    {0.0f, 0.0f, 0.8f, 0.8f, 0.0f, 0.0f},
      {0.0f, 0.0f, 0.25f, 0.0f, 0.0f, 0.0f},   {0.7f, 0.0f, 0.0f, 0.4f, -0.35f, 0.4f},
  };
  for (const Case& c : kCases) {
    p->SetVelocityXY(0.0f, 0.0f);
    Steer(c.fLeft, c.fRight, c.fUp, c.fDown);
    Tick();
    EXPECT_NEAR(p->GetVelocity().x, c.fDvx * a, 1e-5f)
        << c.fLeft << " " << c.fRight << " " << c.fUp << " " << c.fDown;
    EXPECT_NEAR(p->GetVelocity().y, c.fDvy * a, 1e-5f)
        << c.fLeft << " " << c.fRight << " " << c.fUp << " " << c.fDown;
  }
  EXPECT_TRUE(m_pStats->HasPlayerActed());
}

// At rest it keeps its launch orientation until it is first steered; then
// its speed is held per axis, so a diagonal flight reaches the limit on
// both, and it banks against its sideways speed.
TEST_F(DronePayloadTest, ItIsParkedUntilSteeredAndItsSpeedIsLimitedPerAxis) {
  DronePayload* p = Launch(100.0f, -300.0f);
  ASSERT_NE(p, nullptr);
  const float fMax = p->GetTuning().m_MaxFlightSpeed;
  ASSERT_GT(fMax, 0.0f);
  EXPECT_EQ(p->GetDroneBlock().m_Parked, 1);
  // Parked, a fast drift is not held to the limit.
  p->SetVelocityXY(3.0f * fMax, 0.0f);
  Tick();
  EXPECT_EQ(p->GetDroneBlock().m_Parked, 1);
  EXPECT_FLOAT_EQ(p->GetVelocity().x, 3.0f * fMax);
  Steer(0.0f, 1.0f, 1.0f, 0.0f);
  p->SetVelocityXY(2.0f * fMax, -2.0f * fMax);
  Tick();
  EXPECT_EQ(p->GetDroneBlock().m_Parked, 0);
  EXPECT_FLOAT_EQ(p->GetVelocity().x, fMax);
  EXPECT_FLOAT_EQ(p->GetVelocity().y, -fMax);
  // Flying right at full speed it banks by its greatest angle, leaning left.
  EXPECT_NEAR(p->GetRotation(), -p->GetTuning().m_BankMaxTurns, 1e-6f);
  // Below the limit nothing is clamped.
  Steer(0.0f, 0.0f, 0.0f, 0.0f);
  p->SetVelocityXY(0.5f * fMax, 0.25f * fMax);
  Tick();
  EXPECT_FLOAT_EQ(p->GetVelocity().x, 0.5f * fMax);
  EXPECT_FLOAT_EQ(p->GetVelocity().y, 0.25f * fMax);
}

// On the ground any steering lifts it 1, 2, 3 ... units on successive
// updates, 20 at most; the count starts again once it is not both on the
// ground and rising.
TEST_F(DronePayloadTest, OnTheGroundSteeringLiftsItOneUnitMoreEachUpdateUpToTwenty) {
  DronePayload* p = Launch(100.0f, -300.0f);
  ASSERT_NE(p, nullptr);
  ASSERT_NE(p->GetCollisionMask(), nullptr);
  // A floor: land entities side by side just under the drone.
  const float fHalf = 0.5f * p->GetCollisionSize().y;
  for (int i = -3; i <= 3; ++i)
    m_pWorld->AddEntity(TaskType_Land, 100.0f + 8.0f * static_cast<float>(i), -300.0f + fHalf + 8.0f);
  // Down onto the floor: the first free place above it.
  float y = -300.0f;
  while (p->MoveIfFreeXY(100.0f, y + 1.0f) && y < -200.0f) y += 1.0f;
  ASSERT_TRUE(p->IsOnGround(true));
  Steer(1.0f, 0.0f, 0.0f, 0.0f);
  for (uint32_t uTick = 1; uTick <= 25; ++uTick) {
    p->SetLegacyPositionXY(100.0f, y);
    p->SetVelocityXY(0.0f, 0.0f);
    Tick();
    const uint32_t uLift = uTick < 20 ? uTick : 20;
    ASSERT_EQ(p->GetDroneBlock().m_Lift, uLift) << uTick;
    EXPECT_FLOAT_EQ(p->GetLegacyPosition().y, y - static_cast<float>(uLift)) << uTick;
  }
  // Off the ground the count is 0 again.
  Tick();
  EXPECT_EQ(p->GetDroneBlock().m_Lift, 0u);
  p->SetLegacyPositionXY(100.0f, y);
  Steer(0.0f, 0.0f, 0.0f, 0.0f);
  Tick();
  EXPECT_EQ(p->GetDroneBlock().m_Lift, 0u);
}

// Fire pressed or released ends it; so does the turn clock at 0.01 s or
// less (not in match type 1). Leaving play frees the turn's gadget and
// marks its weapon used, and takes the drone off the input tree.
TEST_F(DronePayloadTest, FireOrTheTurnClockEndsItFreeingTheGadgetAndUsingTheWeapon) {
  struct Case {
    const char* pszWhat;
    int32_t iFireKind;  // 0: none
    float fTurnTime;
    bool bEnds;
  };
  const Case kCases[] = {{"fire pressed", kNegative, 30.0f, true},
                         {"fire released", kPositive, 30.0f, true},
                         {"fire value only", kValue, 30.0f, false},
                         {"clock at 0.01", 0, 0.01f, true},
                         {"clock at 0.02", 0, 0.02f, false}};
  float x = 100.0f;
  for (const Case& c : kCases) {
    DronePayload* p = Launch(x, -300.0f);
    x += 100.0f;
    ASSERT_NE(p, nullptr) << c.pszWhat;
    EXPECT_TRUE(LogicalGuiInput::IsInNode(LogicalGuiInput::kNode_Payload, DronePayload::kLinkName,
                                          p->GetInputOwner()));
    m_pStats->SetGadgetBusy(true);
    m_pStats->SetWeaponUsed(false);
    m_pStats->SetTurnTime(c.fTurnTime);
    if (c.iFireKind != 0) Send(c.iFireKind, "ZarnFireWeapon", 1.0f);
    Tick();
    EXPECT_EQ(p->IsInPlay(false, false), !c.bEnds) << c.pszWhat;
    EXPECT_EQ(m_pStats->IsGadgetBusy(), !c.bEnds) << c.pszWhat;
    EXPECT_EQ(m_pStats->IsWeaponUsed(), c.bEnds) << c.pszWhat;
    EXPECT_EQ(LogicalGuiInput::IsInNode(LogicalGuiInput::kNode_Payload, DronePayload::kLinkName,
                                        p->GetInputOwner()),
              !c.bEnds)
        << c.pszWhat;
    PayloadInputQuery query;
    p->HandleGadgetInput(query);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(query.m_Allow[i], c.bEnds ? 1 : 0) << c.pszWhat;
    if (p->IsInPlay(false, false)) p->RemoveFromPlay();
    m_pStats->SetTurnTime(30.0f);
  }
}

// The alternative fire edge picks up a mine, sentry gun, magnet or static
// gun under it, which then travels with it at its offset; a second edge
// drops it, and a place it cannot go lets it go.
TEST_F(DronePayloadTest, AltFirePicksUpALoadASecondPressDropsItAndARefusedPlaceLetsItGo) {
  DronePayload* p = Launch(100.0f, -300.0f);
  ASSERT_NE(p, nullptr);
  ASSERT_TRUE(p->GetTuning().m_CanPickUp);
  // A crate is no load; a mine is.
  m_pWorld->AddEntity(TaskType_Crate, 102.0f, -300.0f);
  WorldTestEntity* pMine = m_pWorld->AddEntity(TaskType_Mine, 103.0f, -301.0f);
  Tick();
  EXPECT_EQ(p->GetDroneBlock().m_Carried, -1);  // no edge, no load
  Send(kNegative, "ZarnAltFireWeapon", 1.0f);
  Tick();
  ASSERT_EQ(p->GetDroneBlock().m_Carried, pMine->GetPhysicsData().m_CollisionID);
  EXPECT_FLOAT_EQ(p->GetDroneBlock().m_CarryOffset[0], -3.0f);
  EXPECT_FLOAT_EQ(p->GetDroneBlock().m_CarryOffset[1], 1.0f);
  // Held: it follows the drone at the offset, still.
  p->SetLegacyPositionXY(150.0f, -320.0f);
  p->SetVelocityXY(0.0f, 0.0f);
  pMine->SetVelocityXY(5.0f, 5.0f);
  Tick();
  EXPECT_FLOAT_EQ(pMine->GetLegacyPosition().x, 153.0f);
  EXPECT_FLOAT_EQ(pMine->GetLegacyPosition().y, -321.0f);
  EXPECT_FLOAT_EQ(pMine->GetVelocity().x, 0.0f);
  // The release is an edge too: it drops the load.
  Send(kPositive, "ZarnAltFireWeapon", 0.0f);
  Tick();
  EXPECT_EQ(p->GetDroneBlock().m_Carried, -1);
  p->SetLegacyPositionXY(200.0f, -320.0f);
  Tick();
  EXPECT_FLOAT_EQ(pMine->GetLegacyPosition().x, 153.0f);
  // Picked up again (where the physics step has settled the load), then
  // carried into a wall it cannot enter: let go.
  pMine->SaveLastMotion();
  p->SetLegacyPositionXY(150.0f, -320.0f);
  Send(kNegative, "ZarnAltFireWeapon", 1.0f);
  Tick();
  ASSERT_EQ(p->GetDroneBlock().m_Carried, pMine->GetPhysicsData().m_CollisionID);
  pMine->SetCollisionTypeMask(1 << TaskType_Land);
  m_pWorld->AddEntity(TaskType_Land, 303.0f, -321.0f);
  p->SetLegacyPositionXY(300.0f, -320.0f);
  Tick();
  EXPECT_EQ(p->GetDroneBlock().m_Carried, -1);
  EXPECT_FLOAT_EQ(pMine->GetLegacyPosition().x, 153.0f);
}

// Explosions push and hurt it, unlike a missile; at health 0 it leaves
// play.
TEST_F(DronePayloadTest, AnExplosionPushesAndHurtsItAndAtNoHealthItEnds) {
  DronePayload* p = Launch(100.0f, -300.0f);
  ASSERT_NE(p, nullptr);
  const int32_t iHealth = p->GetHealth();
  ASSERT_GT(iHealth, 0);
  EXPECT_EQ(p->GetMaxHealth(), iHealth);
  ExplosionDesc blast;
  blast.Reset();
  blast.SetPosition(90.0f, -300.0f);
  blast.m_ShockDamageMin = blast.m_ShockDamageMax = static_cast<float>(iHealth / 2);
  blast.m_ShockRangeMin = 0.0f;
  blast.m_ShockRangeMax = 60.0f;
  blast.m_PushForceMin = blast.m_PushForceMax = 5.0f;
  blast.m_PushRangeMin = 0.0f;
  blast.m_PushRangeMax = 60.0f;
  blast.CalculateRange();
  EXPECT_TRUE(p->ApplyExplosion(blast));
  Tick();
  EXPECT_LT(p->GetHealth(), iHealth);
  EXPECT_TRUE(p->IsInPlay(false, false));
  p->SetHealth(0);
  Tick();
  EXPECT_FALSE(p->IsInPlay(false, false));
  EXPECT_TRUE(m_pStats->IsWeaponUsed());
}

TEST_F(DronePayloadTest, ARestoredBlockItCannotUseIsRefusedWhole) {
  DronePayload* p = Launch(100.0f, -300.0f);
  ASSERT_NE(p, nullptr);
  // Its own task type is one a restored physics block may hold.
  EXPECT_EQ(p->getTaskType(), TaskType_Drone);
  EXPECT_TRUE(PhysicsEntity::IsValidData(p->GetPhysicsData()));
  using Block = DronePayload::DroneBlock;
  const payload_test_world::SpoiltBlock<Block> kCases[] = {
      {"carried -2", [](Block& b) { b.m_Carried = -2; }},
      {"lift 21", [](Block& b) { b.m_Lift = 21; }},
      {"parked 2", [](Block& b) { b.m_Parked = 2; }},
      {"moving up 3", [](Block& b) { b.m_MovingUp = 3; }},
      {"left and right", [](Block& b) { b.m_MovingLeft = b.m_MovingRight = 1; }},
      {"offset NaN", [](Block& b) { b.m_CarryOffset[1] = std::numeric_limits<float>::quiet_NaN(); }},
      {"input infinite", [](Block& b) { b.m_Input.m_Values[3] = std::numeric_limits<float>::infinity(); }},
  };
  payload_test_world::ExpectSpoiltBlocksRefused(p, &DronePayload::GetDroneBlock, &DronePayload::IsValidBlock,
                                                kCases);
}

}  // namespace
