// The ninja rope gadget over the rope physics: a miss books nothing, the
// first attached tick books the use once, letting go tumbles and landing
// ends the use; the rope count, the dead zones and its block.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "GadgetTestSupport.h"
#include "game/app/GameOptions.h"
#include "game/equipment/EquipEnum.h"
#include "game/gadgets/AimAngleHelper.h"
#include "game/gadgets/NinjaRopeGadget.h"
#include "game/render/NinjaRopeGraphicsMan.h"
#include "tests/game/effects/EffectsTestSupport.h"
#include "game/world/LandscapeCollisionMask.h"
#include "game/world/NinjaRopePhysics.h"
#include "tests/game/world/PhysicsWorldTestSupport.h"

namespace {

using namespace GadgetInputEvents;
using physics_world_test::PhysicsWorld;

// Height of the ceiling in the owner's coordinates, where Y grows downwards. It is global because
// the land query is a plain function pointer and can carry no state. At -1.0e9 nothing within a
// rope's reach is solid, so a shot misses.
float g_RopeGadgetTestCeiling = -1.0e9f;
// World Y runs the other way from the ceiling's Y, hence the minus sign. With a ceiling of 60,
// world Y -60 gives 60 <= 60 and is solid, while world Y -61 gives 61 and is free.
bool RopeGadgetTestIsSolid(float, float fWorldY) { return -fWorldY <= g_RopeGadgetTestCeiling; }

// Runs the real gadget from the gadget manager against a small physics world whose land is just
// the movable ceiling. A test calls Start once to select the gadget, sets the ceiling to decide
// between a hit and a miss, then drives it with Fire and Tick and reads the results from the
// gadget and from m_Params.
class NinjaRopeGadgetTest : public gadgettest::GadgetManFixture {
 protected:
  void SetUp() override {
    GadgetManFixture::SetUp();
    LandscapeCollisionMask::LandState state;
    state.pfnIsSolid = &RopeGadgetTestIsSolid;
    LandscapeCollisionMask::SetLandState(state);
    // The global outlives a test, so a ceiling lowered by an earlier one has to be lifted here.
    g_RopeGadgetTestCeiling = -1.0e9f;
    GameOptions::Create();
    m_pWorld = std::make_unique<PhysicsWorld>();
    // The roper stands where m_Params says the owner is, so that the rope physics and the gadget
    // start from the same point.
    m_pRoper = m_pWorld->Add(TaskType_Zarn, CollisionMask_SmallBox, m_Params.m_PosX, m_Params.m_PosY, 0);
  }
  // The gadget is put away first, while the world and the roper its rope was given still exist.
  // The check on IsSelected lets a test deselect the gadget itself.
  void TearDown() override {
    if (m_pGadget != nullptr && m_pGadget->IsSelected()) m_pGadget->Deselect(&m_Params);
    m_pWorld.reset();
    LandscapeCollisionMask::SetLandState({});
    GameOptions::Create();  // the options this test set go with it
    GadgetManFixture::TearDown();
  }
  // Builds the equipment data from fixed defaults plus pszExtra, then selects the gadget aiming
  // straight up. May be called again in one test after a Deselect.
  void Start(const char* pszExtra = "") {
    const std::string strExtra(pszExtra);
    // The empty default for ImpactEffect is left out when the caller names an effect, so the key
    // stands in the data once.
    const bool bOwnEffect = strExtra.find("ImpactEffect") != std::string::npos;
    m_pDatum = gadgettest::ParseEquip(
        std::string(
            "NinjaRopeMinLength = 10.0; NinjaRopeMaxLength = 100.0; NinjaRopeFireSpeed = 20.0; "
            "NinjaRopeReelSpeed = 2.0; NinjaRopeSwingSpeed = 5.0; DropRadialOffset = { x = 0.0; y = 0.0; } "
            "DropOriginOffset = { x = 0.0; y = 0.0; } FireSound = \"\"; ImpactSound = \"\"; ") +
        (bOwnEffect ? "" : "ImpactEffect = \"\"; ") + "OnCompletion = \"Nothing\"; " + strExtra);
    ASSERT_TRUE(m_pDatum);
    m_pGadget = static_cast<NinjaRopeGadget*>(m_pMan->GetGadget(GadgetMan::kGadget_NinjaRope));
    ASSERT_TRUE(m_pGadget->GetClass()->IsKindOf(&NinjaRopeGadget::c_class));
    m_pGadget->SetUp(EquipEnum::kEquip_NinjaRope, m_pDatum.Get());
    m_pGadget->Select(&m_Params);
    ASSERT_NE(m_pGadget->GetRope(), nullptr);
    // The rope is there to be given its roper only after Select, so this cannot move further up.
    m_pGadget->GetRope()->SetRoper(m_pRoper);
    m_pMan->GetAimAngleHelper()->SetAimAngle(1, 0.0f);  // straight up
  }
  // One frame at 60 ticks a second. The output is reset before the update, so what a test reads
  // afterwards comes from this tick; the input is cleared after it, so that events sent before the
  // call are still there when the gadget looks.
  void Tick() {
    m_Params.m_Time += 1.0f / 60.0f;
    m_Params.ResetOutput();
    m_pGadget->UpdateGadget(m_Params);
    gadgettest::Send(kClear, nullptr, 0.0f);
  }
  // Presses fire for one tick, then ticks on until the rope has hit or missed. The cap of 10 keeps
  // a rope stuck in the firing state from hanging the test; the caller's check of the state then
  // fails instead.
  void Fire() {
    gadgettest::Send(kPositive, "ZarnFireWeapon");
    Tick();
    for (int i = 0; i < 10 && m_pGadget->GetRopeState() == NinjaRopePhysics::kState_Firing; ++i) Tick();
  }

  std::unique_ptr<PhysicsWorld> m_pWorld;
  // Belongs to m_pWorld; not to be used once that has been reset.
  physics_world_test::WorldTestEntity* m_pRoper = nullptr;
  QebPtr<QebScript::Datum> m_pDatum;
  NinjaRopeGadget* m_pGadget = nullptr;
  GadgetParams m_Params = gadgettest::StandingParams();
};

TEST_F(NinjaRopeGadgetTest, AMissBooksNothingAndTheFirstAttachedTickBooksTheUseOnce) {
  Start();
  Fire();
  EXPECT_EQ(m_pGadget->GetRopeState(), NinjaRopePhysics::kState_Idle);
  EXPECT_TRUE(m_Params.m_StateFlags.Get(2));  // missed
  EXPECT_EQ(m_pGadget->GetDeploymentCount(), 0u);
  EXPECT_EQ(m_pGadget->GetRopeGadgetData().m_FireSoundDone, 0);
  EXPECT_EQ(m_pGadget->GetRopeGadgetData().m_FireSoundPending, 1);
  // A ceiling 40 units up: the hook holds.
  g_RopeGadgetTestCeiling = m_Params.m_PosY - 40.0f;
  // No new Start is needed: the miss left the rope idle with its use unspent. 40 units lies
  // between the minimum length of 10 and the maximum of 100.
  Fire();
  ASSERT_EQ(m_pGadget->GetRopeState(), NinjaRopePhysics::kState_Attached);
  // Fire stops as soon as the rope is no longer firing, so this is the first tick that begins
  // attached, and the use is booked by its end.
  Tick();
  EXPECT_EQ(m_pGadget->GetDeploymentCount(), 1u);
  EXPECT_TRUE(m_Params.m_StateFlags.Get(3));
  EXPECT_FALSE(m_Params.m_InputFlags.Get(GadgetParams::kInput_MoveA));
  EXPECT_EQ(m_pGadget->GetRopeGadgetData().m_ImpactShown, 1);
  EXPECT_TRUE(m_pGadget->IsInUse());
  // Hanging on must not book again, however many ticks pass.
  for (int i = 0; i < 5; ++i) Tick();
  EXPECT_EQ(m_pGadget->GetDeploymentCount(), 1u);
}

TEST_F(NinjaRopeGadgetTest, FireWhileAttachedLetsGoToTumbleAndLandingEndsTheUse) {
  Start();
  EXPECT_EQ(m_pGadget->GetRopeGadgetData().m_Swings, 1);
  EXPECT_EQ(m_pGadget->GetRope()->GetRopeData().m_RopesLeft, 1);
  g_RopeGadgetTestCeiling = m_Params.m_PosY - 40.0f;
  Fire();
  ASSERT_EQ(m_pGadget->GetRopeState(), NinjaRopePhysics::kState_Attached);
  // Assigning the whole word also drops the on-ground bit, which would otherwise count as a
  // landing.
  m_Params.m_OwnerFlags.m_Bits = 1u << GadgetParams::kOwner_FirePermitted;  // hanging
  gadgettest::Send(kPositive, "ZarnFireWeapon");
  Tick();
  ASSERT_EQ(m_pGadget->GetRopeState(), NinjaRopePhysics::kState_Released);
  EXPECT_TRUE(m_Params.m_InputFlags.Get(20));
  m_Params.m_VelX = 3.0f;
  m_Params.m_VelY = 4.0f;
  Tick();
  // The spin follows the speed, not one axis: velocity (3, 4) has length 5, and one tick of 1/60 s
  // gives -5/60, about -0.083.
  EXPECT_FLOAT_EQ(m_pGadget->GetRopeGadgetData().m_Spin, -5.0f / 60.0f);
  // Landing ends the use.
  m_Params.m_OwnerFlags.m_Bits |= 1u << GadgetParams::kOwner_OnGround;
  // The ending takes two ticks: the first only moves the ending state to 4, the second finishes
  // the rope and moves it to 5. Until then the gadget must not be expected to be out of use.
  Tick();
  EXPECT_EQ(m_pGadget->GetRopeGadgetData().m_EndingState, 4);
  Tick();
  EXPECT_EQ(m_pGadget->GetRopeState(), NinjaRopePhysics::kState_Finished2);
  EXPECT_EQ(m_pGadget->GetRopeGadgetData().m_EndingState, 5);
  EXPECT_FALSE(m_pGadget->IsInUse());
}

TEST_F(NinjaRopeGadgetTest, InfiniteSwingsGiveNineThousandNineHundredAndNinetyNineRopes) {
  Start("InfiniteSwings = true;");
  // Without the key the same counter starts at 1, as the landing test checks.
  EXPECT_EQ(m_pGadget->GetRope()->GetRopeData().m_RopesLeft, NinjaRopeGadget::kInfiniteSwings);
}

TEST_F(NinjaRopeGadgetTest, SelectingTheGadgetPicksTheRopesLookByName) {
  NinjaRopeGraphicsMan graphics;
  // The graphics manager has to be up before Start, because selecting the gadget is what sets its
  // current look.
  graphics.Initialize();
  Start("NinjaRopeGraphics = \"KROPEGRAPHICS_EASYMODEROPE\";");
  EXPECT_EQ(graphics.GetCurrentKind(), kRopeGraphics_EasyModeRope);
  // The rope the gadget fires is drawn in that look, once per frame of it.
  g_RopeGadgetTestCeiling = m_Params.m_PosY - 40.0f;
  Fire();
  ASSERT_EQ(m_pGadget->GetRopeState(), NinjaRopePhysics::kState_Attached);
  // The gadget writes the rope's points and the graphics manager draws and empties them, so the
  // two updates must run in this order. The second pair below shows that the points are written
  // afresh for the next frame.
  m_pGadget->GraphicalUpdate(0.0f);
  EXPECT_GE(g_RopePoints.m_Count, 2u);
  graphics.GraphicalUpdate(0.0f);
  EXPECT_EQ(graphics.GetShownKind(), kRopeGraphics_EasyModeRope);
  EXPECT_TRUE(graphics.IsRopeVisible());
  EXPECT_EQ(g_RopePoints.m_Count, 0u);
  m_pGadget->GraphicalUpdate(0.0f);
  graphics.GraphicalUpdate(0.0f);
  EXPECT_TRUE(graphics.IsRopeVisible());
  // The look is chosen on selection, so the gadget is put away before Start selects it with
  // another name.
  m_pGadget->Deselect(&m_Params);
  // A name that is no look gives the plain rope.
  Start("NinjaRopeGraphics = \"Goat\";");
  EXPECT_EQ(graphics.GetCurrentKind(), kRopeGraphics_NinjaRope);
}

TEST_F(NinjaRopeGadgetTest, ASteeringValueEqualToTheDeadZoneDoesNothing) {
  GameOptions::SetFloat("ControlDeadZones.NinjaRopeLeft", 0.3f);
  Start();
  // Exactly the dead zone's own value, 0.3, is still ignored; 0.31 is the first to swing. The
  // comparison is therefore strict.
  gadgettest::Send(kPositive, "ZarnLeft", 0.3f);
  Tick();
  EXPECT_EQ(m_pGadget->GetRope()->GetRopeData().m_SwingLeft, 0);
  gadgettest::Send(kValue, "ZarnLeft", 0.31f);
  Tick();
  EXPECT_EQ(m_pGadget->GetRope()->GetRopeData().m_SwingLeft, 1);
}

TEST_F(NinjaRopeGadgetTest, TheBlockRoundTripsAndABadBlockIsRefusedWhole) {
  Start();
  Tick();
  EXPECT_EQ(m_pGadget->GetDataSize(), NinjaRopeGadget::kOwnDataSize + BaseGadget::kOwnDataSize + 1);
  const uint32_t kEnding = offsetof(NinjaRopeGadget::RopeGadgetData, m_EndingState);
  const uint32_t kFacing = offsetof(NinjaRopeGadget::RopeGadgetData, m_RopeFacing);
  const uint32_t kSteer = offsetof(NinjaRopeGadget::RopeGadgetData, m_Steer);
  // Each pair is a field's byte offset and a value it may not hold. An ending state of 3 is
  // refused although a landing passes through 4 and 5, so the valid values have a gap and a plain
  // upper bound would not do.
  gadgettest::ExpectRefusedWhole(*m_pGadget, {{kEnding, 3}, {kFacing, 3}, {kSteer, 2}}, [&] {
    gadgettest::Send(kPositive, "ZarnRight", 1.0f);
    Tick();
  });
}

}  // namespace

// The aim marker: made on first showing from "ImpactEffect" (layer 15,
// white), turned against the aim for the owner's facing, made once however
// often it is shown, and destroyed when hidden or when the rope is put away.
TEST_F(NinjaRopeGadgetTest, TheAimMarkerIsMadeOnceTurnsWithTheAimAndGoesWhenHidden) {
  effectstest::ScopedLibrary library;
  const effectstest::Catalogue catalogue = {{"RopeImpact.txt", "File = ropeimpact.xml\n"}};
  effectstest::EffectsTree tree(catalogue);
  Start("ImpactEffect = \"RopeImpact\";");
  AimAngleHelper* pAim = m_pMan->GetAimAngleHelper();
  // Both facings at one angle, then an angle of the opposite sign, so that a mistake in mirroring
  // or in sign shows.
  const struct {
    int32_t iFacing;
    float fAim;
  } cases[] = {{1, 30.0f}, {0, 30.0f}, {1, -75.0f}};
  int32_t iFirst = -1;
  for (const auto& c : cases) {
    m_Params.m_Input.m_Facing = c.iFacing;
    pAim->SetAimAngle(1, c.fAim);
    m_pGadget->ShowAimMarker(m_Params);
    const int32_t h = m_pGadget->GetRopeGadgetData().m_AimMarker;
    ASSERT_GE(h, 0);
    // -1 stands for no marker, so it can also mean that no handle has been noted yet. Later rounds
    // must give the same handle.
    if (iFirst == -1) iFirst = h;
    EXPECT_EQ(h, iFirst);
    const BaseParticleEffect* pEffect = tree.Effects().GetEffect(h);
    ASSERT_NE(pEffect, nullptr);
    const BaseParticleEffect::LogicalBlock& ld = pEffect->GetLogicalBlock();
    EXPECT_STREQ(ld.m_Name, "RopeImpact");
    EXPECT_EQ(ld.m_Layer, 15);
    EXPECT_FLOAT_EQ(ld.m_Colour[0], 1.0f);
    EXPECT_FLOAT_EQ(ld.m_Colour[3], 1.0f);
    const float a = pAim->GetAimVector(c.iFacing, nullptr);
    // The angle comes from the helper, which takes the facing into account, and is turned from
    // degrees into negative radians: 30 becomes about -0.524.
    EXPECT_FLOAT_EQ(ld.m_Rotation[2], -a * 3.14159265f / 180.0f) << c.iFacing << " " << c.fAim;
  }
  EXPECT_EQ(tree.Effects().GetLogicalBlock().m_ParticleEffectCount, 1);
  m_pGadget->HideAimMarker();
  EXPECT_EQ(m_pGadget->GetRopeGadgetData().m_AimMarker, -1);
  EXPECT_EQ(tree.Effects().GetLogicalBlock().m_ParticleEffectCount, 0);
  // Shown again, then the rope put away: the marker goes with it.
  m_pGadget->ShowAimMarker(m_Params);
  EXPECT_GE(m_pGadget->GetRopeGadgetData().m_AimMarker, 0);
  // Deselecting here, while the effects tree still exists, lets the count be checked; TearDown
  // then finds nothing selected.
  m_pGadget->Deselect(&m_Params);
  EXPECT_EQ(m_pGadget->GetRopeGadgetData().m_AimMarker, -1);
  EXPECT_EQ(tree.Effects().GetLogicalBlock().m_ParticleEffectCount, 0);
}
