// The jet pack: lighting, thrust and facing, the lift-off on the ground,
// the fuel burn (and where it does not burn), the speed limit, the end of
// the flight, and its block.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "GadgetTestSupport.h"
#include "game/app/GameOptions.h"
#include "game/equipment/EquipEnum.h"
#include "game/gadgets/JetPackGadget.h"
#include "game/match/BaseTurnStats.h"
#include "game/matchspec/MatchSpec.h"
#include "game/world/PhysicsMan.h"
#include "tests/support/MatchSpecSetup.h"

namespace {

using namespace GadgetInputEvents;

class JetPackGadgetTest : public gadgettest::GadgetManFixture {
 protected:
  // The match settings are changed between opening the spec and EndHack, and before Start, because
  // the gadget takes its fuel from them. The gravity option likewise has to be set before
  // PhysicsMan is initialised, which the closing assert confirms.
  void SetUp() override {
    GadgetManFixture::SetUp();
    matchspec_test::OpenRepairedForEdit();
    MatchSpec::SetJetPackFuel(60);
    MatchSpec::SetJetPackInfiniteFuel(false);
    MatchSpecDebug::EndHack();
    m_pStats = new BaseTurnStats;
    m_pStats->SetTurnTime(30.0f);
    GameOptions::Create();
    GameOptions::SetFloat("WorldGravity", 0.25f);
    m_pPhysics = new PhysicsMan;
    m_pPhysics->Initialize();
    PhysicsMan::SetMainInstance(m_pPhysics.Get());
    ASSERT_EQ(Gravity(), 0.25f);
  }
  // Deselecting comes first, while the physics manager, the stats and the match spec that the
  // gadget works with still exist.
  void TearDown() override {
    if (m_pGadget != nullptr && m_pGadget->IsSelected()) m_pGadget->Deselect(&m_Params);
    m_pPhysics = nullptr;
    m_pStats = nullptr;
    MatchSpec::Kill();
    GameOptions::Create();  // the options this test set go with it
    GadgetManFixture::TearDown();
  }
  // Does not deselect, so a test that starts a second flight must do that itself first. The
  // expected values below rest on these settings: speed limit 4, burn rate 30 and gravity scale 2.
  void Start() {
    m_pDatum = gadgettest::ParseEquip(
        "MaxJetpackSpeed = 4.0; FuelDecayRate = 30.0; GravityScale = 2.0; InterestTimeOut = 1.0; "
        "TrailSound = \"\"; IdleSound = \"\"; ReleaseSound = \"\"; IdleReleaseSound = \"\"; OnCompletion = "
        "\"Nothing\";");
    ASSERT_TRUE(m_pDatum);
    m_pGadget = static_cast<JetPackGadget*>(m_pMan->GetGadget(GadgetMan::kGadget_JetPack));
    ASSERT_TRUE(m_pGadget->GetClass()->IsKindOf(&JetPackGadget::c_class));
    m_pGadget->SetUp(EquipEnum::kEquip_JetPack, m_pDatum.Get());
    m_pGadget->Select(&m_Params);
  }
  // Nothing here applies the gadget's requests to the owner. Position, velocity and ground flag
  // stay as the test set them, which lets a test hold the creature on the ground or at a given
  // speed for many ticks.
  void Tick() {
    m_Params.m_Time += 1.0f / 60.0f;
    m_Params.ResetOutput();
    m_pGadget->UpdateGadget(m_Params);
    gadgettest::Send(kClear, nullptr, 0.0f);
  }
  void Light() {
    gadgettest::Send(kPositive, "ZarnFireWeapon");
    Tick();
    ASSERT_EQ(m_pGadget->GetState(), JetPackGadget::kJetPackState_Flying);
  }
  // The values persist over later ticks until the next call, unlike button input, which Tick
  // clears.
  void Steer(float fLeft, float fRight, float fUp) {
    m_Params.m_OwnerValues[GadgetParams::kOwnerValue_Left] = fLeft;
    m_Params.m_OwnerValues[GadgetParams::kOwnerValue_Right] = fRight;
    m_Params.m_OwnerValues[GadgetParams::kOwnerValue_Up] = fUp;
  }
  // Overwrites the whole flag word, so the ground flag goes and only the permission to fire
  // remains.
  void InAir() { m_Params.m_OwnerFlags.m_Bits = 1u << GadgetParams::kOwner_FirePermitted; }
  float Gravity() const { return m_pPhysics->GetData().WorldGravity; }
  const JetPackGadget::JetPackData& Data() const { return m_pGadget->GetJetPackData(); }

  QebPtr<BaseTurnStats> m_pStats;
  QebPtr<PhysicsMan> m_pPhysics;
  QebPtr<QebScript::Datum> m_pDatum;
  JetPackGadget* m_pGadget = nullptr;
  GadgetParams m_Params = gadgettest::StandingParams();
};

TEST_F(JetPackGadgetTest, TheFuelStartsAtTheMatchSettingAndAFirePressLightsIt) {
  Start();
  EXPECT_EQ(Data().m_Fuel, 60.0f);
  EXPECT_EQ(m_pGadget->GetState(), JetPackGadget::kJetPackState_Ready);
  Tick();
  EXPECT_EQ(m_pGadget->GetState(), JetPackGadget::kJetPackState_Ready);
  Light();
  EXPECT_EQ(Data().m_Started, 1);
  EXPECT_EQ(m_pGadget->GetDeploymentCount(), 1u);
  // The requests are read after a tick spent flying, not after the one that lit the pack.
  Tick();
  EXPECT_TRUE(m_Params.m_RequestFlags.Get(19));
  EXPECT_TRUE(m_Params.m_StateFlags.Get(10));
  EXPECT_TRUE(m_pGadget->IsInUse());
}

TEST_F(JetPackGadgetTest, LeftAndRightTogetherGiveNoSidewaysThrustAndOneSideTurnsTheCreature) {
  Start();
  Light();
  InAir();
  Steer(1.0f, 1.0f, 0.0f);
  Tick();
  EXPECT_EQ(Data().m_ThrustLeft, 0);
  EXPECT_EQ(Data().m_ThrustRight, 0);
  EXPECT_EQ(Data().m_SideBurn, 0.0f);
  EXPECT_FALSE(m_Params.m_RequestFlags.Get(3));
  EXPECT_EQ(m_Params.m_OutForceX, 0.0f);
  Steer(0.8f, 0.0f, 0.0f);
  Tick();
  EXPECT_TRUE(m_Params.m_RequestFlags.Get(3));
  EXPECT_EQ(m_Params.m_OutFacing, 0);
  // The thrust scales with the stick: -0.5 x 0.25 x 2 x 0.8 = -0.2, negative being left.
  EXPECT_FLOAT_EQ(m_Params.m_OutForceX, -0.5f * Gravity() * 2.0f * 0.8f);
  EXPECT_EQ(Data().m_TurnPending, 1);  // facing right, thrusting left
}

TEST_F(JetPackGadgetTest, SidewaysThrustOnTheGroundLiftsOneMorePixelEachTickUpToTwentyAndBurnsNoFuel) {
  Start();
  Light();
  Steer(0.0f, 1.0f, 0.0f);
  // Two ticks beyond the limit show that the count holds at 20.
  for (uint32_t i = 1; i <= 22; ++i) {
    Tick();
    const uint32_t uLift = i < 20 ? i : 20;
    EXPECT_EQ(Data().m_LiftCount, uLift);
    EXPECT_TRUE(m_Params.m_RequestFlags.Get(7));
    EXPECT_TRUE(m_Params.m_RequestFlags.Get(8));
    EXPECT_FALSE(m_Params.m_RequestFlags.Get(9));
    // Up is towards smaller y. The owner's own y does not change in this test, so the requested
    // height is measured from the same start each time: 1 above it on the first tick, 20 above it
    // on the last.
    EXPECT_FLOAT_EQ(m_Params.m_OutPosY, m_Params.m_PosY - static_cast<float>(uLift));
    EXPECT_FLOAT_EQ(m_Params.m_OutForceY, -Gravity() * 2.0f);
  }
  EXPECT_EQ(Data().m_Fuel, 60.0f);
  // Off the ground the count returns to 0 and the burn starts.
  InAir();
  Tick();
  EXPECT_EQ(Data().m_LiftCount, 0u);
  EXPECT_LT(Data().m_Fuel, 60.0f);
}

TEST_F(JetPackGadgetTest, UpAndSidewaysTogetherBurnBothLevelsTimesTheRateTimesTwoAndNotInRetreat) {
  Start();
  Light();
  InAir();
  Steer(0.0f, 1.0f, 1.0f);
  Tick();
  // Both levels are 0.3 after the first tick: (0.3 + 0.3) x 30 x 2 / 60.
  EXPECT_NEAR(Data().m_Fuel, 60.0f - 0.6f * 30.0f * 2.0f / 60.0f, 1e-4f);
  EXPECT_TRUE(m_Params.m_RequestFlags.Get(17));
  EXPECT_FLOAT_EQ(m_Params.m_OutFloat, Data().m_Fuel);
  // The side level stays: pure upward thrust burns both levels once.
  Steer(0.0f, 0.0f, 1.0f);
  float fBefore = Data().m_Fuel;
  Tick();
  // The upward level has grown by another 0.3 to 0.6 while the side level rests at 0.3. Without
  // sideways thrust the doubling is gone, so the cost is 0.9 x 30 / 60 = 0.45.
  EXPECT_NEAR(fBefore - Data().m_Fuel, (0.6f + 0.3f) * 30.0f / 60.0f, 1e-4f);
  // The upward input is still held, so it is the retreat time that stops the burn.
  m_pStats->SetInRetreatTime(true);
  fBefore = Data().m_Fuel;
  Tick();
  EXPECT_EQ(Data().m_Fuel, fBefore);
}

TEST_F(JetPackGadgetTest, WithInfiniteFuelNoReadOutShowsAndAnEmptyTankOtherwiseEndsTheFlight) {
  Start();
  Light();
  InAir();
  Steer(0.0f, 1.0f, 1.0f);
  // The bound makes a flight that does not run dry fail the next check instead of looping forever.
  for (int i = 0; i < 200 && m_pGadget->GetState() == JetPackGadget::kJetPackState_Flying; ++i) Tick();
  EXPECT_EQ(m_pGadget->GetState(), JetPackGadget::kJetPackState_Stopping);
  // Exact equality holds because the fuel ends at 0 and not at the small negative rest of the last
  // burn.
  EXPECT_EQ(Data().m_Fuel, 0.0f);
  EXPECT_EQ(m_Params.m_OutFloat, -1.0f);
  Tick();
  EXPECT_EQ(m_pGadget->GetState(), JetPackGadget::kJetPackState_Done);
  EXPECT_EQ(Data().m_Started, 0);
  EXPECT_EQ(Data().m_IdleReleasePending, 1);

  matchspec_test::OpenRepairedForEdit();
  MatchSpec::SetJetPackInfiniteFuel(true);
  MatchSpecDebug::EndHack();
  // The selection is ended with the parameters it ran on before they are replaced. The fresh set
  // puts the owner back on the ground, and Start then picks up the changed fuel setting.
  m_pGadget->Deselect(&m_Params);
  m_Params = gadgettest::StandingParams();
  Start();
  Light();
  InAir();
  for (int i = 0; i < 400; ++i) Tick();
  EXPECT_EQ(m_pGadget->GetState(), JetPackGadget::kJetPackState_Flying);
  EXPECT_FALSE(m_Params.m_RequestFlags.Get(17));
  EXPECT_EQ(m_Params.m_OutFloat, -1.0f);
}

TEST_F(JetPackGadgetTest, AtTheSpeedLimitTheVelocityIsClampedPerAxisAndTheTopSpeedFlagIsSet) {
  Start();
  Light();
  InAir();
  Steer(0.0f, 1.0f, 0.0f);
  m_Params.m_VelX = 5.0f;
  m_Params.m_VelY = -4.5f;
  Tick();
  EXPECT_TRUE(m_Params.m_RequestFlags.Get(6));
  // Each axis is limited by itself: 5 becomes 4 and -4.5 becomes -4. Scaling the whole vector to
  // length 4 would have given about 2.97 for x.
  EXPECT_EQ(m_Params.m_OutVelX, 4.0f);
  EXPECT_EQ(m_Params.m_OutVelY, -4.0f);
  EXPECT_TRUE(m_Params.m_StateFlags.Get(9));
  // Below the limit: no clamp, and the flag only for a coast downwards.
  m_Params.m_VelX = 1.0f;
  m_Params.m_VelY = 0.0f;
  Tick();
  EXPECT_FALSE(m_Params.m_RequestFlags.Get(6));
  EXPECT_FALSE(m_Params.m_StateFlags.Get(9));
}

TEST_F(JetPackGadgetTest, TheTrailByteFollowsTheBurnAndABadBlockIsRefusedWhole) {
  Start();
  Light();
  InAir();
  Steer(0.0f, 0.0f, 1.0f);
  Tick();
  // No sound objects play in this test: the byte still follows the burn.
  EXPECT_EQ(Data().m_TrailSoundOn, 1);
  EXPECT_EQ(Data().m_ReleaseSoundDone, 0);
  // The release mark is set by the logic update, not by the gadget update, so it is still 0 just
  // before this call.
  m_pGadget->LogicUpdate(0.0f);
  EXPECT_EQ(Data().m_ReleaseSoundDone, 1);
  const uint32_t kState = offsetof(JetPackGadget::JetPackData, m_State);
  const uint32_t kThrust = offsetof(JetPackGadget::JetPackData, m_ThrustUp);
  const uint32_t kLift = offsetof(JetPackGadget::JetPackData, m_LiftCount);
  const uint32_t kFuel = offsetof(JetPackGadget::JetPackData, m_Fuel);
  // Each pair is a byte offset and a bad value: a thrust flag other than 0 or 1, a lift count one
  // past its limit of 20, and a fuel value whose bits are a NaN.
  gadgettest::ExpectRefusedWhole(*m_pGadget, {{kState, 4}, {kThrust, 2}, {kLift, 21}, {kFuel, 0x7FC00000}},
                                 [&] { Tick(); });
}

}  // namespace
