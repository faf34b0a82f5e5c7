// The helicopter and its hover part: the thrust built and let go, landing
// and take-off, the push back into the world, the bank, the dust strength,
// the computer player's fly-to steering and the blocks.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "common/worldsystem/WS_RunTimeSceneGraph.h"
#include "common/worldsystem/WS_System.h"
#include "game/app/GameOptions.h"
#include "game/world/CollisionMask.h"
#include "game/match/BaseTurnStats.h"
#include "game/matchspec/MatchSpec.h"
#include "game/tasktree/TaskMan.h"
#include "game/vehicles/VehicleMan.h"
#include "game/world/LandscapeMan.h"
#include "tests/game/equipment/EquipTestSupport.h"
#include "tests/game/gadgets/GadgetMatchLand.h"
#include "tests/game/vehicles/VehicleTestSupport.h"

namespace {

// Drives a helicopter and its hover part one step at a time and checks the thrust, state, input or
// trigger report that follows. The round tests first call StartWithHelicopter, which plays a round
// with a single helicopter and keeps it, its part and the part's top speeds for the test body.
// Most then force a hover state and thrust, feed a direction through Drive and call UpdateThrust
// directly, so one step's effect is seen without physics moving the part. Harness ticks come in
// only where landing, climbing or the cancelling of a fly-to needs the whole round to run.
class HelicopterTest : public gadgettest::LandMatchTest {
 protected:
  // Returns void because the ASSERT macros inside need it. The position is in world units with y
  // upwards.
  void StartWithHelicopter(float x, float y) {
    equiptest::MountScripts();
    GameOptions::Create();
    // Set before Start, so the round begins with this gravity.
    GameOptions::SetFloat("WorldGravity", 0.25f);
    Start(matchflow_test::SpecOptions(), [&] {
      MatchSpec::SetNumVehicles(1);
      MatchSpec::SetVehicleID(0, kVehicle_Helicopter);
      MatchSpec::SetVehiclePosition(0, XVector2f{x, y});
      MatchSpec::SetVehicleFacing(0, kFacing_Right);
      MatchSpec::SetVehicleHealth(0, 100);
      MatchSpec::SetVehicleMaxHealth(0, 0);
    });
    BuildSlab(2000.0f);
    VehicleMan* pMan = VehicleMan::GetInstance();
    ASSERT_NE(pMan, nullptr);
    // Vehicles lie in blocks by kind, and kinds count from 1, hence the minus one: with four to a
    // kind, kind 3 would fill indices 8 to 11. The search ends at the first helicopter in play,
    // and the cast rests on this layout until the class check below confirms it.
    for (int32_t k = 0; k < VehicleMan::kVehiclesPerKind && m_pHeli == nullptr; ++k) {
      BaseVehicle* p = pMan->GetVehicle((kVehicle_Helicopter - 1) * VehicleMan::kVehiclesPerKind + k);
      if (p->IsInPlay(false, false)) m_pHeli = static_cast<HelicopterVehicle*>(p);
    }
    ASSERT_NE(m_pHeli, nullptr);
    ASSERT_TRUE(m_pHeli->GetClass()->IsKindOf(&HelicopterVehicle::c_class));
    m_pPart = m_pHeli->GetHoverPart();
    ASSERT_NE(m_pPart, nullptr);
    // These are the caps the tests measure thrust against. A zero cap sideways would make "built
    // up" and "at rest" look the same, so it is ruled out here.
    m_fMaxX = m_pPart->GetMaxMoveVelocity().x;
    m_fMaxY = m_pPart->GetMaxMoveVelocity().y;
    ASSERT_GT(m_fMaxX, 0.0f);
  }
  // The part under physics high in the air.
  void InTheAir() {
    // Legacy y grows downwards and the physics world's upwards, so y changes sign: a legacy y of
    // -1400 is a height of 1400.
    const CollisionVec2 at = m_pPart->GetLegacyPosition();
    m_pPart->MakeDynamic({at.x, -at.y});
    m_pPart->EnableGravity(true);
  }

  HelicopterVehicle* m_pHeli = nullptr;
  HoverVehiclePart* m_pPart = nullptr;
  float m_fMaxX = 0.0f, m_fMaxY = 0.0f;
};

TEST(HelicopterBlocks, TheHelicopterKeeps28BytesAndItsPart24) {
  vehicletest::RegisterVehicleClasses();
  QebPtr<HelicopterVehicle> pHeli = new HelicopterVehicle;
  QebPtr<MobileVehicle> pMobile = new MobileVehicle;
  QebPtr<HoverVehiclePart> pHover = new HoverVehiclePart;
  QebPtr<VehiclePart> pPart = new VehiclePart;
  // Taking away the base class's size leaves what the derived class adds, so a change in the
  // shared base data does not upset these numbers.
  EXPECT_EQ(pHeli->GetDataSize() - pMobile->GetDataSize(), 28u);
  EXPECT_EQ(pHover->GetDataSize() - pPart->GetDataSize(), 24u);
  EXPECT_STREQ(pHover->GetStateName(), "Falling");
  // 9 is not a named state; the name lookup has to answer with its fallback text.
  pHover->SetHoverState(9);
  EXPECT_STREQ(pHover->GetStateName(), "INVALID");
  EXPECT_FALSE(pHeli->CanJump());
  EXPECT_FALSE(pHeli->IsDriving());
}

TEST_F(HelicopterTest, ThrustBuildsWithTheDriveDecaysWithoutItAndAtZeroThePartFalls) {
  StartWithHelicopter(0.0f, 1400.0f);
  InTheAir();
  m_pPart->SetHoverState(HoverVehiclePart::kHoverState_Falling);
  // From zero thrust, whatever the first step shows comes from the drive alone.
  m_pPart->SetThrust(0.0f, 0.0f);
  m_pPart->Drive({1.0f, 1.0f});
  m_pPart->UpdateThrust();
  EXPECT_EQ(m_pPart->GetHoverData().m_State, HoverVehiclePart::kHoverState_Flying);
  const float fIncX = m_pPart->GetMoveVelocity().x, fIncY = m_pPart->GetMoveVelocity().y;
  EXPECT_GT(fIncX, 0.0f);
  EXPECT_GT(fIncY, 0.0f);
  for (int32_t i = 0; i < 1000; ++i) m_pPart->UpdateThrust();
  EXPECT_FLOAT_EQ(m_pPart->GetMoveVelocity().x, m_fMaxX) << "capped";
  EXPECT_FLOAT_EQ(m_pPart->GetMoveVelocity().y, m_fMaxY);
  // Released: both axes fall back to 0, then the part is falling.
  m_pPart->Drive({0.0f, 0.0f});
  int32_t iTicks = 0;
  // The limit keeps a thrust that never decays from hanging the test; the state check after the
  // loop then fails instead.
  while (m_pPart->GetHoverData().m_State == HoverVehiclePart::kHoverState_Flying && iTicks < 1000) {
    const float fBefore = m_pPart->GetMoveVelocity().x;
    m_pPart->UpdateThrust();
    // Not strictly less: one axis can reach 0 while the other is still running down, and the part
    // keeps flying until both are there.
    ASSERT_LE(m_pPart->GetMoveVelocity().x, fBefore);
    ++iTicks;
  }
  EXPECT_EQ(m_pPart->GetHoverData().m_State, HoverVehiclePart::kHoverState_Falling);
  // Compared exactly, because the decay has to stop at 0 and not step past it.
  EXPECT_EQ(m_pPart->GetMoveVelocity().x, 0.0f);
  EXPECT_EQ(m_pPart->GetMoveVelocity().y, 0.0f);
}

// A vehicle shows the level's triggers its box (its part's collision mask)
// at the tick it moved, and nothing while it stays (a move of less than
// 0.1 squared units counts as staying).
TEST_F(HelicopterTest, AMovedVehiclePostsItsBoxToTheLevelsTriggersAndAStillOneNothing) {
  StartWithHelicopter(0.0f, 1400.0f);
  WS_System* pWorld = WS_System::PeekInstance();
  ASSERT_NE(pWorld, nullptr);
  if (pWorld->GetRunTimeSceneGraph() == nullptr) {
    ASSERT_TRUE(pWorld->Initialise(WS_System::WS_MODE_RUNTIME, "", false));
  }
  WS_RunTimeSceneGraph* pRuntime = pWorld->GetRunTimeSceneGraph();
  ASSERT_NE(pRuntime, nullptr);
  const CollisionMask* pMask = m_pPart->GetCollisionMask();
  ASSERT_NE(pMask, nullptr);
  const float t = 1.0f;
  m_pHeli->LogicUpdate(t);
  const CollisionVec2 start = m_pHeli->GetPosition();
  // Squared distances against the 0.1 limit: 0.3 gives 0.09 and stays quiet, 0.4 gives 0.16 and is
  // posted, and 40 by 25 gives 2225.
  const struct {
    float dx, dy;
    bool bPosted;
  } moves[] = {{0.0f, 0.0f, false}, {0.3f, 0.0f, false}, {0.0f, -0.4f, true}, {40.0f, 25.0f, true}};
  for (const auto& m : moves) {
    uint32_t uMask = 0;
    pRuntime->Update(&uMask, XMatrix4f::c_Identity, 0.0f);  // an empty queue
    m_pHeli->LogicUpdate(t);  // the last report is where it stands
    // Drops whatever the update above posted, so that the count below belongs to this case's move
    // alone.
    pRuntime->Update(&uMask, XMatrix4f::c_Identity, 0.0f);
    const CollisionVec2 from = m_pHeli->GetPosition();
    m_pHeli->SetPositionXY(from.x + m.dx, from.y + m.dy);
    m_pHeli->LogicUpdate(t);
    const CollisionVec2 at = m_pHeli->GetPosition();
    // Read before the next Update empties the queue. It is an ASSERT because GetProbe(0) needs an
    // entry to be there.
    ASSERT_EQ(pRuntime->GetProbeCount(), m.bPosted ? 1u : 0u) << m.dx << ", " << m.dy;
    if (!m.bPosted) continue;
    const WS_TriggerProbe& probe = pRuntime->GetProbe(0);
    EXPECT_EQ(probe.entityType, WS_ENTITY_VEHICLE);
    EXPECT_EQ(probe.shape, WS_PROBE_RECT);
    EXPECT_EQ(probe.x, at.x);
    EXPECT_EQ(probe.y, at.y);
    EXPECT_EQ(probe.right - probe.left, static_cast<float>(pMask->GetWidth()));
    EXPECT_EQ(probe.top - probe.bottom, static_cast<float>(pMask->GetHeight()));
  }
  // The moves add up to 40.3 sideways; this shows that the positions were really taken.
  EXPECT_NE(m_pHeli->GetPosition().x, start.x);
}

TEST_F(HelicopterTest, OnTheGroundSidewaysDriveBuildsNoThrustAndDownDecaysItFaster) {
  StartWithHelicopter(0.0f, 1400.0f);
  m_pPart->SetHoverState(HoverVehiclePart::kHoverState_Landed);
  m_pPart->SetThrust(0.0f, 0.0f);
  m_pPart->Drive({1.0f, 0.0f});
  m_pPart->UpdateThrust();
  EXPECT_EQ(m_pPart->GetMoveVelocity().x, 0.0f);
  EXPECT_EQ(m_pPart->GetHoverData().m_State, HoverVehiclePart::kHoverState_Landed);
  // A downward input neither builds downward thrust nor stops the decay;
  // the sideways thrust then decays at the landing rate.
  m_pPart->SetHoverState(HoverVehiclePart::kHoverState_Flying);
  // Both measurements start from the same full sideways thrust, so the losses after one step can
  // be compared directly.
  m_pPart->SetThrust(m_fMaxX, 0.0f);
  m_pPart->Drive({0.0f, 0.0f});
  m_pPart->UpdateThrust();
  const float fPlain = m_fMaxX - m_pPart->GetMoveVelocity().x;
  m_pPart->SetThrust(m_fMaxX, 0.0f);
  m_pPart->Drive({0.0f, -1.0f});
  m_pPart->SetHoverState(HoverVehiclePart::kHoverState_Landing);
  m_pPart->UpdateThrust();
  const float fLanding = m_fMaxX - m_pPart->GetMoveVelocity().x;
  EXPECT_GT(fLanding, fPlain);
  // Vertical thrust started at 0, so any downward build-up would show as a negative value.
  EXPECT_GE(m_pPart->GetMoveVelocity().y, 0.0f);
}

TEST_F(HelicopterTest, MoreThanTenGroundTicksWithoutThrustLandItAndUpTakesItOff) {
  StartWithHelicopter(0.0f, 540.0f);
  m_pPart->Drive({0.0f, 0.0f});
  // The start is low, so it comes down by itself; the limit only stops the wait if it never lands.
  for (int32_t i = 0; i < 600 && !m_pPart->IsLanded(); ++i) m_pHarness->Tick();
  ASSERT_TRUE(m_pPart->IsLanded());
  EXPECT_TRUE(m_pHeli->IsResting());
  const float fGroundY = m_pPart->GetLegacyPosition().y;
  // Up while landed: taking off on the thrust step, flying after the update.
  m_pPart->Drive({0.0f, 1.0f});
  m_pPart->UpdateThrust();
  EXPECT_EQ(m_pPart->GetHoverData().m_State, HoverVehiclePart::kHoverState_TakingOff);
  // Back to landed with no thrust, while the upward drive is still held: the full part update must
  // go from landed to flying in one call.
  m_pPart->SetThrust(0.0f, 0.0f);
  m_pPart->SetHoverState(HoverVehiclePart::kHoverState_Landed);
  m_pPart->PartUpdate(0.0f);
  EXPECT_EQ(m_pPart->GetHoverData().m_State, HoverVehiclePart::kHoverState_Flying);
  for (int32_t i = 0; i < 30; ++i) {
    m_pPart->Drive({0.0f, 1.0f});
    m_pPart->PartUpdate(0.0f);
    m_pHarness->Tick();
  }
  // Smaller legacy y is higher, so rising means dropping below the ground value.
  EXPECT_LT(m_pPart->GetLegacyPosition().y, fGroundY - 5.0f) << "it rose";
}

TEST_F(HelicopterTest, PastTheBoundsTheThrustPushesBackWhateverTheInput) {
  StartWithHelicopter(0.0f, 1400.0f);
  LandscapeMan* pLand = LandscapeMan::GetInstance();
  ASSERT_NE(pLand, nullptr);
  // The world now spans -1000 to 1000 sideways and 0 to 1000 in height; each case lies 500 outside
  // one edge.
  pLand->SetWorldBounds(-1000.0f, 1000.0f, 1000.0f, 0.0f);
  // A thrust of -1 marks an axis that the case does not check.
  struct Case {
    float x, y;
    float fDriveX;
    float fThrustX, fThrustY;
  };
  const Case kCases[] = {
      {1500.0f, 500.0f, 1.0f, -25.0f, -1.0f},
      {-1500.0f, 500.0f, -1.0f, 25.0f, -1.0f},
      {0.0f, 1500.0f, 0.0f, -1.0f, 5.0f},
  };
  for (const Case& c : kCases) {
    m_pHeli->SetPositionXY(c.x, c.y);
    m_pPart->SetHoverState(HoverVehiclePart::kHoverState_Flying);
    m_pPart->SetThrust(0.0f, 0.0f);
    // The sideways cases drive outwards on purpose: at x 1500 with full right input the thrust
    // must still come out as -25.
    m_pPart->Drive({c.fDriveX, 0.0f});
    m_pPart->UpdateThrust();
    if (c.fThrustX != -1.0f) {
      EXPECT_FLOAT_EQ(m_pPart->GetMoveVelocity().x, c.fThrustX) << c.x;
    }
    if (c.fThrustY != -1.0f) {
      EXPECT_FLOAT_EQ(m_pPart->GetMoveVelocity().y, c.fThrustY) << c.y;
    }
  }
}

TEST(HelicopterDust, TheStrengthIsFullWithin300HalfAt450AndNoneFrom600) {
  const struct {
    float fDistance, fTarget;
  } kCases[] = {{0.0f, 1.0f}, {300.0f, 1.0f}, {450.0f, 0.5f}, {600.0f, 0.0f}, {900.0f, 0.0f}};
  // A straight fall from 300 to 600 gives (600 - 450) / 300 = 0.5 at 450. The function is static,
  // so no round is needed.
  for (const auto& c : kCases) EXPECT_FLOAT_EQ(HelicopterVehicle::DustTargetAt(c.fDistance), c.fTarget);
}

TEST_F(HelicopterTest, FlyToSteersTowardsTheTargetWithinTheTiltAndAgainstTheTiltBeyondIt) {
  StartWithHelicopter(0.0f, 1400.0f);
  const CollisionVec2 at = m_pHeli->GetPosition();
  struct Case {
    float fTiltDeg;
    float dx, dy;
    float fRight, fLeft, fUp;
  };
  // At 100 units a tilt of -15 is answered with Left and one of 15 with Right, each away from the
  // target; at 300 units the same -15 no longer matters.
  const Case kCases[] = {
      {5.0f, 100.0f, 0.0f, 1.0f, 0.0f, 0.0f},    // within the tolerance: towards the target
      {-15.0f, 100.0f, 0.0f, 0.0f, 1.0f, 0.0f},  // tilted left beyond it: counter-steer
      {15.0f, -100.0f, 0.0f, 1.0f, 0.0f, 0.0f},
      {-15.0f, 300.0f, 0.0f, 1.0f, 0.0f, 0.0f},  // far away: towards the target anyway
      {0.0f, 100.0f, 50.0f, 1.0f, 0.0f, 0.0f},   // 50 above: Up released
      {0.0f, 100.0f, 100.0f, 1.0f, 0.0f, 1.0f},  // more than 75 above: Up
  };
  for (const Case& c : kCases) {
    m_pHeli->SetTiltAngle(c.fTiltDeg * 3.14159265f / 180.0f);
    m_pHeli->StartFlyTo({at.x + c.dx, at.y + c.dy});
    // Called directly, not through a tick: nobody is aboard, and a tick would cancel the fly-to
    // before the inputs could be read.
    m_pHeli->UpdateFlyTo();
    // The zeros matter as much as the ones: the first case presses Right, and the second must let
    // it go again.
    EXPECT_FLOAT_EQ(m_pHeli->GetInputValue(MobileVehicle::kInput_Right), c.fRight)
        << c.fTiltDeg << " " << c.dx;
    EXPECT_FLOAT_EQ(m_pHeli->GetInputValue(MobileVehicle::kInput_Left), c.fLeft) << c.fTiltDeg << " " << c.dx;
    EXPECT_FLOAT_EQ(m_pHeli->GetInputValue(MobileVehicle::kInput_Up), c.fUp) << c.dy;
  }
  // Without an occupant the fly-to is cancelled on the next update.
  ASSERT_NE(m_pHeli->GetHeliData().m_Flags & HelicopterVehicle::kHeli_FlyTo, 0);
  // The flag was still set just above, so it is this tick that clears it.
  m_pHarness->Tick();
  EXPECT_EQ(m_pHeli->GetHeliData().m_Flags & HelicopterVehicle::kHeli_FlyTo, 0);
}

TEST_F(HelicopterTest, TheBankFollowsTheThrustAndTheEngineAnswersTheLargerShare) {
  StartWithHelicopter(0.0f, 1400.0f);
  InTheAir();
  m_pPart->SetHoverState(HoverVehiclePart::kHoverState_Flying);
  m_pPart->Drive({1.0f, 0.0f});
  for (int32_t i = 0; i < 200; ++i) m_pPart->UpdateThrust();
  ASSERT_FLOAT_EQ(m_pPart->GetMoveVelocity().x, m_fMaxX);
  // The drive velocity is the part's thrust after the vehicle's drive step.
  m_pHeli->UpdateDriving(0.0f);
  m_pPart->SetThrust(m_fMaxX, 0.0f);
  m_pHeli->UpdateDriving(0.0f);
  EXPECT_NEAR(m_pHeli->GetEngineSoundParamValue(), 1.0f, 1e-6f);
  // Each axis counts as a share of its own cap and the larger share wins: 0.5 and 1 give 1.
  m_pPart->SetThrust(0.5f * m_fMaxX, m_fMaxY);
  m_pHeli->UpdateDriving(0.0f);
  EXPECT_NEAR(m_pHeli->GetEngineSoundParamValue(), 1.0f, 1e-6f);
  // Shares of 0.5 and 0.25 must give 0.5, which rules out a sum (0.75) or a mean (0.375).
  m_pPart->SetThrust(0.5f * m_fMaxX, 0.25f * m_fMaxY);
  m_pHeli->UpdateDriving(0.0f);
  EXPECT_NEAR(m_pHeli->GetEngineSoundParamValue(), 0.5f, 1e-6f);
}

}  // namespace
