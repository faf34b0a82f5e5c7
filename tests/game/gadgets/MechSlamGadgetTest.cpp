// The mech slam: slamming where it stands, dropping and slamming on landing,
// the sea, the simulation's hold times, the output index, and a bad block.
#include <gtest/gtest.h>

#include <cstring>

#include "GadgetTestSupport.h"
#include "game/equipment/EquipEnum.h"
#include "game/gadgets/MechSlamGadget.h"
#include "game/render/PostProcessor.h"
#include "tests/game/world/PhysicsWorldTestSupport.h"

namespace {

using namespace GadgetInputEvents;

// Drives the gadget by hand: input events go in, Tick runs one step with m_Params as the owner,
// and the tests read back the slam state and the outputs. Start comes first, as Press and Tick use
// m_pGadget unchecked. Press leaves the slam holding; later ticks take it on to dropping or
// slamming, then to done.
class MechSlamGadgetTest : public gadgettest::GadgetManFixture {
 protected:
  void TearDown() override {
    // The null check covers a test that stopped before Start fetched the gadget, the selected
    // check one that deselected it itself. It runs before the base tear-down, while the manager
    // and m_Params are still there.
    if (m_pGadget != nullptr && m_pGadget->IsSelected()) m_pGadget->Deselect(&m_Params);
    GadgetManFixture::TearDown();
  }
  // May run twice in one test with different extra keys, provided the gadget is deselected in
  // between.
  void Start(const std::string& strEquipKeys = "") {
    m_pDatum = gadgettest::ParseEquip(kKeys, strEquipKeys);
    ASSERT_TRUE(m_pDatum);
    m_pGadget = static_cast<MechSlamGadget*>(m_pMan->GetGadget(GadgetMan::kGadget_MechSlam));
    // The static_cast above checks nothing, so the class is confirmed before any slam member is
    // used.
    ASSERT_TRUE(m_pGadget->GetClass()->IsKindOf(&MechSlamGadget::c_class));
    m_pGadget->SetUp(EquipEnum::kEquip_MechSlam, m_pDatum.Get());
    m_pGadget->Select(&m_Params);
  }
  void Tick() {
    gadgettest::TickOwner(*m_pGadget, m_Params, false);
    // Checked on each tick, so every state a test passes through also proves the output index.
    EXPECT_EQ(m_Params.m_OutIndex, m_pGadget->GetSlamState());
  }
  void Press() {
    gadgettest::Send(kPositive, "ZarnFireWeapon");
    Tick();
    ASSERT_EQ(m_pGadget->GetSlamState(), MechSlamGadget::kSlam_Holding);
  }

  // The tests' expected numbers come from here: the half-second hold, the drop force of 2 and -10,
  // and the single punch. Change them together.
  static constexpr const char* kKeys =
      "CanPunchSelf = false; CanPunchMoving = true; CanDeployWhileInAir = true; CanDeployWhileFalling = true; "
      "TargetOffset = { x = 0.0; y = -10.0; } "
      "TargetSize = { x = 60.0; y = 30.0; } ObjectHeightOffset_Punch = 80.0; FixedOffset = true; "
      "NumOfPunches = 1; DropHoldTime = 0.5; PunchHoldTime = 0.25; SlamDropForce = { x = 2.0; y = -10.0; } "
      "ShockRangeMax = 30.0; ShockDamageMax = 30.0;";
  // A punch counts only where the physics manager has entities: a mine
  // stands beside the mech.
  physics_world_test::PhysicsWorld m_World;
  // Must stay below m_World, whose Add runs in this initialiser.
  PhysicsEntity* m_pMine = m_World.Add(TaskType_Mine, CollisionMask_SmallBox, 130.0f, 205.0f, 0xFFFFFFFFu);
  QebPtr<QebScript::Datum> m_pDatum;
  MechSlamGadget* m_pGadget = nullptr;
  GadgetParams m_Params = gadgettest::StandingParams();
};

TEST_F(MechSlamGadgetTest, OnTheGroundItSlamsWhenTheDropHoldEnds) {
  Start();
  // The time after the tick inside Press, from which the hold is measured. With DropHoldTime 0.5
  // the slam must start 0.4999 to 0.53 seconds later, a slack of under two ticks at 60 a second.
  const float fPress = m_Params.m_Time + 1.0f / 60.0f;
  Press();
  bool bToldEarly = false;
  while (m_pGadget->GetSlamState() == MechSlamGadget::kSlam_Holding) {
    Tick();
    // Counts only if the gadget is still holding after the tick; a request first raised on the
    // tick that starts the slam would not be early.
    bToldEarly |= m_Params.m_RequestFlags.Get(MechSlamGadget::kRequest_SlamSoon) &&
                  m_pGadget->GetSlamState() == MechSlamGadget::kSlam_Holding;
  }
  EXPECT_TRUE(bToldEarly);
  EXPECT_EQ(m_pGadget->GetSlamState(), MechSlamGadget::kSlam_Slamming);
  EXPECT_GE(m_Params.m_Time, fPress + 0.5f - 1e-4f);
  EXPECT_LT(m_Params.m_Time, fPress + 0.5f + 0.03f);
  Tick();  // the slam's punch
  EXPECT_EQ(m_pGadget->GetPunchData().m_PunchesThrown, 1);
  // Bounded, so a slam that never finishes fails the next check instead of hanging the run.
  for (int i = 0; i < 30 && m_pGadget->GetSlamState() != MechSlamGadget::kSlam_Done; ++i) Tick();
  EXPECT_EQ(m_pGadget->GetSlamState(), MechSlamGadget::kSlam_Done);
  // Still one: the slam must not strike again on its way to done.
  EXPECT_EQ(m_pGadget->GetPunchData().m_PunchesThrown, 1);
}

TEST_F(MechSlamGadgetTest, TheSlamLoadsTheExplosionScreenEffectsAsItStrikes) {
  // A processor left by an earlier test would spoil the null check below, which shows that
  // entering the slam state loads nothing yet.
  PostProcessor::DestroyInstance();
  Start(gadgettest::kExplosionScreenEffect);
  Press();
  while (m_pGadget->GetSlamState() == MechSlamGadget::kSlam_Holding) Tick();
  ASSERT_EQ(m_pGadget->GetSlamState(), MechSlamGadget::kSlam_Slamming);
  EXPECT_EQ(PostProcessor::PeekInstance(), nullptr);
  Tick();  // the slam's punch
  ASSERT_NE(PostProcessor::PeekInstance(), nullptr);
  EXPECT_TRUE(PostProcessor::PeekInstance()->GetSlot(0).GetPending());
  EXPECT_EQ(PostProcessor::PeekInstance()->GetSlot(0).m_Type, kPostEffect_Vivid);
  PostProcessor::DestroyInstance();
}

// The gadget's "ChargeEffect" screen effects play as the slam is deployed;
// a gadget without them leaves the screen alone.
TEST_F(MechSlamGadgetTest, TheChargesScreenEffectsPlayFromTheDeployment) {
  PostProcessor::DestroyInstance();
  Start(" PostProcess = { ChargeEffect1 = { Type = \"Vivid\"; Style = \"Manual\"; EffectIntensity = 1.0; "
        "InDuration = 0.5; OutDuration = 0.5; SustainDuration = 0.0; PlaysParallel = true; } "
        "ChargeEffect2 = { Type = \"Sepia\"; Style = \"Manual\"; EffectIntensity = 0.5; "
        "InDuration = 0.5; OutDuration = 0.5; SustainDuration = 0.0; PlaysParallel = true; } }");
  // Fetched once and read again after the press, so the same records are seen empty and then
  // filled.
  const PostEffectDesc* pRecords = m_pGadget->GetScreenEffects();
  EXPECT_EQ(pRecords[0].m_Type, kPostEffect_None);
  Press();
  EXPECT_EQ(pRecords[0].m_Type, kPostEffect_Vivid);
  EXPECT_EQ(pRecords[1].m_Type, kPostEffect_Sepia);
  EXPECT_EQ(pRecords[2].m_Type, kPostEffect_None);
  EXPECT_EQ(pRecords[0].m_bLocked, 1);
  EXPECT_EQ(pRecords[1].m_bLocked, 1);
  // Clears both gadget and processor, so the null check at the end speaks for the second
  // deployment alone.
  m_pGadget->Deselect(&m_Params);
  PostProcessor::DestroyInstance();

  // These keys hold explosion effects, which wait for the punch, so a press by itself must load
  // nothing.
  Start(gadgettest::kExplosionScreenEffect);
  Press();
  EXPECT_EQ(m_pGadget->GetScreenEffects()[0].m_Type, kPostEffect_None);
  EXPECT_EQ(PostProcessor::PeekInstance(), nullptr);
}

TEST_F(MechSlamGadgetTest, InTheAirItDropsWithTheForceAndSlamsOnLanding) {
  Start();
  m_Params.m_OwnerFlags.Set(GadgetParams::kOwner_OnGround, false);
  m_Params.m_OwnerFlags.Set(GadgetParams::kOwner_Falling, true);
  // Facing 0 mirrors the force's x, so 2 comes out as -2, while y stays -10.
  m_Params.m_Input.m_Facing = 0;
  Press();
  while (m_pGadget->GetSlamState() == MechSlamGadget::kSlam_Holding) Tick();
  EXPECT_EQ(m_pGadget->GetSlamState(), MechSlamGadget::kSlam_Dropping);
  EXPECT_TRUE(m_Params.m_RequestFlags.Get(5));
  EXPECT_FLOAT_EQ(m_Params.m_OutForceX, -2.0f);  // facing left
  EXPECT_FLOAT_EQ(m_Params.m_OutForceY, -10.0f);
  // Time alone must not end the drop; only the change of owner flags below does.
  for (int i = 0; i < 10; ++i) Tick();
  EXPECT_EQ(m_pGadget->GetSlamState(), MechSlamGadget::kSlam_Dropping);
  m_Params.m_OwnerFlags.Set(GadgetParams::kOwner_Falling, false);
  m_Params.m_OwnerFlags.Set(GadgetParams::kOwner_OnGround, true);
  Tick();
  EXPECT_EQ(m_pGadget->GetSlamState(), MechSlamGadget::kSlam_Slamming);
  Tick();
  EXPECT_EQ(m_pGadget->GetPunchData().m_PunchesThrown, 1);
}

TEST_F(MechSlamGadgetTest, LandingInTheSeaEndsItWithoutASlam) {
  Start();
  m_Params.m_OwnerFlags.Set(GadgetParams::kOwner_OnGround, false);
  Press();
  while (m_pGadget->GetSlamState() == MechSlamGadget::kSlam_Holding) Tick();
  // The ground flag stays off, so the sea alone ends the drop, and the punch count stays 0.
  m_Params.m_OwnerFlags.Set(GadgetParams::kOwner_InSea, true);
  Tick();
  EXPECT_EQ(m_pGadget->GetSlamState(), MechSlamGadget::kSlam_Completing);
  Tick();
  EXPECT_EQ(m_pGadget->GetSlamState(), MechSlamGadget::kSlam_Done);
  EXPECT_EQ(m_pGadget->GetPunchData().m_PunchesThrown, 0);
}

TEST_F(MechSlamGadgetTest, InsideAnAISimulationTheHoldTimesAreZero) {
  Start();
  EXPECT_FLOAT_EQ(m_pGadget->GetDropHoldTime(), 0.5f);
  // The simulation id is changed while deselected, and the hold time is read after the next
  // Select.
  m_pGadget->Deselect(&m_Params);
  m_pGadget->SetSimulationID(2);
  m_pGadget->Select(&m_Params);
  EXPECT_FLOAT_EQ(m_pGadget->GetDropHoldTime(), 0.0f);
  m_pGadget->Deselect(&m_Params);
  m_pGadget->SetSimulationID(-1);
}

TEST_F(MechSlamGadgetTest, ABadSlamBlockIsRefusedWhole) {
  Start();
  // Each pair is an offset into the block and the value written there; 0x7FC00000 is the bit
  // pattern of a float NaN, put in the timer.
  gadgettest::ExpectRefusedWhole(*m_pGadget,
                                 {{0, 6},
                                  {0, -1},
                                  {offsetof(MechSlamGadget::SlamData, m_Timer), 0x7FC00000},
                                  {offsetof(MechSlamGadget::SlamData, m_SlamDue), 2},
                                  {MechSlamGadget::kOwnDataSize, 6}},
                                 [&] {
                                   gadgettest::Send(kPositive, "ZarnFireWeapon");
                                   Tick();
                                 });
}

}  // namespace
