// The fire punch: the wind-up, the climb and the fall; hits only when the
// area moves, the front-targets rule, crates; the fire mesh; and a bad
// block.
#include <gtest/gtest.h>

#include <cstring>

#include "GadgetTestSupport.h"
#include "game/equipment/EquipEnum.h"
#include "game/frontend/PadInteractionMan.h"
#include "game/gadgets/FirePunchGadget.h"
#include "game/gadgets/GadgetEntityScan.h"
#include "game/render/BaseMesh.h"
#include "game/render/PostProcessor.h"
#include "qeb/xinput/QebRumbleOutput.h"
#include "tests/game/world/PhysicsWorldTestSupport.h"

namespace {

using namespace GadgetInputEvents;

class FirePunchGadgetTest : public gadgettest::GadgetManFixture {
 protected:
  void TearDown() override {
    if (m_pGadget != nullptr && m_pGadget->IsSelected()) m_pGadget->Deselect(&m_Params);
    GadgetEntityScan::SetEntityHooks({});
    GadgetManFixture::TearDown();
  }
  void Start(const std::string& strExtra = " HitFrontTargetsOnly = false;", const std::string& strEquipKeys = "") {
    m_pDatum = gadgettest::ParseEquip(std::string(kKeys) + strExtra, strEquipKeys);
    ASSERT_TRUE(m_pDatum);
    m_pGadget = static_cast<FirePunchGadget*>(m_pMan->GetGadget(GadgetMan::kGadget_FirePunch));
    ASSERT_TRUE(m_pGadget->GetClass()->IsKindOf(&FirePunchGadget::c_class));
    m_pGadget->SetUp(EquipEnum::kEquip_FirePunch, m_pDatum.Get());
    m_pGadget->Select(&m_Params);
  }
  void Tick() { gadgettest::TickOwner(*m_pGadget, m_Params, m_bFollow); }
  // The hits of the next ticks, summed.
  uint32_t HitsOver(int nTicks) {
    uint32_t uHits = 0;
    for (int i = 0; i < nTicks; ++i) {
      Tick();
      uHits += m_pGadget->GetLastHitCount();
    }
    return uHits;
  }
  void Press() {
    gadgettest::Send(kPositive, "ZarnFireWeapon");
    Tick();
    ASSERT_EQ(m_pGadget->GetFirePunchState(), FirePunchGadget::kFirePunch_Flying);
  }

  // Up 3 units a tick for one second after a 0.5 s wind-up; the area sits
  // 20 above the owner.
  static constexpr const char* kKeys =
      "CanPunchSelf = false; CanPunchMoving = true; CanDeployWhileInAir = true; CanDeployWhileFalling = true; "
      "TargetOffset = { x = 0.0; y = 20.0; } "
      "TargetSize = { x = 15.0; y = 15.0; } ObjectHeightOffset_Punch = 100.0; PrePunchLength = 0.5; "
      "BackFlipLength = 0.25; Duration = 1.0; Velocity = { x = 0.0; y = 3.0; } "
      "PushedDirection = { x = 1.0; y = -1.0; } FixedOffset = true; DebugLines = false; NumOfPunches = 1; "
      "DropSound = \"\"; ShockRangeMax = 30.0; ShockDamageMax = 30.0; PushRangeMax = 30.0; PushForceMax = 5.0;";
  QebPtr<QebScript::Datum> m_pDatum;
  FirePunchGadget* m_pGadget = nullptr;
  GadgetParams m_Params = gadgettest::StandingParams();
  bool m_bFollow = true;
};

TEST_F(FirePunchGadgetTest, FromTheGroundItWaitsThenClimbsUntilDurationPlusWindUpAfterThePressThenHangsAndLands) {
  Start();
  const float fPress = m_Params.m_Time + 1.0f / 60.0f;
  Press();
  EXPECT_NEAR(m_pGadget->GetFirePunchData().m_FlightEnd, fPress + 1.5f, 1e-5f);
  EXPECT_FLOAT_EQ(m_pGadget->GetFirePunchData().m_VelY, -3.0f);  // up, in landscape
  int iWaited = 0;
  for (; iWaited < 40 && !m_Params.m_RequestFlags.Get(6); ++iWaited) Tick();
  EXPECT_GE(iWaited, 29);
  EXPECT_LE(iWaited, 31);
  // The owner leaves the ground as it climbs.
  m_Params.m_OwnerFlags.Set(GadgetParams::kOwner_OnGround, false);
  while (m_pGadget->GetFirePunchState() == FirePunchGadget::kFirePunch_Flying) Tick();
  EXPECT_GE(m_Params.m_Time, fPress + 1.5f);
  EXPECT_LT(m_Params.m_Time, fPress + 1.5f + 0.05f);
  EXPECT_NEAR(m_Params.m_PosY, 200.0f - 3.0f * 60.0f, 6.0f);
  // The hang holds it still; without ground under it, it keeps falling.
  Tick();
  EXPECT_TRUE(m_Params.m_RequestFlags.Get(6));
  EXPECT_FLOAT_EQ(m_Params.m_OutVelY, 0.0f);
  for (int i = 0; i < 60; ++i) Tick();
  EXPECT_EQ(m_pGadget->GetFirePunchState(), FirePunchGadget::kFirePunch_Falling);
  m_Params.m_OwnerFlags.Set(GadgetParams::kOwner_OnGround, true);
  Tick();
  EXPECT_EQ(m_pGadget->GetFirePunchState(), FirePunchGadget::kFirePunch_Done);
}

TEST_F(FirePunchGadgetTest, InTheAirItClimbsAtOnceForDuration) {
  Start();
  m_Params.m_OwnerFlags.Set(GadgetParams::kOwner_OnGround, false);
  const float fPress = m_Params.m_Time + 1.0f / 60.0f;
  Press();
  EXPECT_NEAR(m_pGadget->GetFirePunchData().m_FlightEnd, fPress + 1.0f, 1e-5f);
  Tick();
  EXPECT_TRUE(m_Params.m_RequestFlags.Get(6));
  EXPECT_FLOAT_EQ(m_Params.m_OutVelY, -3.0f);
}

TEST_F(FirePunchGadgetTest, TheAreaHitsAgainOnlyWhenTheOwnerMoves) {
  physics_world_test::PhysicsWorld world;
  // Above the owner at (100, 200): the area's centre is 20 higher.
  world.Add(TaskType_Mine, CollisionMask_SmallBox, 100.0f, 180.0f, 0xFFFFFFFFu);
  m_bFollow = false;  // a motionless owner
  PostProcessor::DestroyInstance();
  Start(" HitFrontTargetsOnly = false;", gadgettest::kExplosionScreenEffect);
  m_Params.m_OwnerFlags.Set(GadgetParams::kOwner_OnGround, false);
  Press();
  EXPECT_EQ(HitsOver(20), 1u);
  // Only the first hit loads the explosion screen effects.
  ASSERT_NE(PostProcessor::PeekInstance(), nullptr);
  EXPECT_TRUE(PostProcessor::PeekInstance()->GetSlot(0).GetPending());
  PostProcessor::DestroyInstance();
  // Moving, the area hits the mine again on every tick it covers it: the
  // owner follows from the first of these ticks on, so four of five moved.
  m_bFollow = true;
  EXPECT_EQ(HitsOver(5), 4u);
  EXPECT_EQ(PostProcessor::PeekInstance(), nullptr);
}

// A punch whose fist cannot rise (land above the owner stops the climb)
// ends where it began; the next punch from there still tests its first
// area and hits what stands in it, though that centre is the last one.
TEST_F(FirePunchGadgetTest, ANewPunchTestsItsFirstAreaEvenWhereTheLastOneStopped) {
  physics_world_test::PhysicsWorld world;
  world.Add(TaskType_Mine, CollisionMask_SmallBox, 100.0f, 180.0f, 0xFFFFFFFFu);
  m_bFollow = false;  // the owner never leaves (100, 200)
  Start();
  m_Params.m_OwnerFlags.Set(GadgetParams::kOwner_OnGround, false);
  for (int iPunch = 0; iPunch < 2; ++iPunch) {
    SCOPED_TRACE(iPunch);
    if (iPunch > 0) {  // the next turn's punch
      m_pGadget->Deselect(&m_Params);
      m_pGadget->SetUp(EquipEnum::kEquip_FirePunch, m_pDatum.Get());
      m_pGadget->Select(&m_Params);
    }
    Press();
    EXPECT_EQ(HitsOver(20), 1u);
    // The climb ends, the owner hangs and comes down where it stands.
    m_Params.m_OwnerFlags.Set(GadgetParams::kOwner_OnGround, true);
    for (int i = 0; i < 200 && m_pGadget->GetFirePunchState() != FirePunchGadget::kFirePunch_Done; ++i) Tick();
    ASSERT_EQ(m_pGadget->GetFirePunchState(), FirePunchGadget::kFirePunch_Done);
    m_Params.m_OwnerFlags.Set(GadgetParams::kOwner_OnGround, false);
  }
}

// The first hit of a deployment rumbles the pads with the gadget's
// explosion, felt from where it struck; later hits add no rumble.
TEST_F(FirePunchGadgetTest, TheFirstHitRumblesThePadsWithTheGadgetsExplosionOnce) {
  QebRumbleOutput& out = QebRumbleOutput::Instance();
  out.Reset();
  QebPtr<PadInteractionMan> pPad(new PadInteractionMan);
  physics_world_test::PhysicsWorld world;
  world.Add(TaskType_Mine, CollisionMask_SmallBox, 100.0f, 180.0f, 0xFFFFFFFFu);
  Start(" HitFrontTargetsOnly = false; Rumble_Small = 40; Rumble_Large = 80; RumbleDuration = 0.5; "
        "RumbleDropoffStart = 100.0; RumbleDropoffEnd = 1000.0;");
  m_Params.m_OwnerFlags.Set(GadgetParams::kOwner_OnGround, false);
  Press();
  EXPECT_EQ(out.GetRunningCount(), 0u);
  uint32_t uHits = 0;
  for (int i = 0; i < 10; ++i) {
    Tick();
    uHits += m_pGadget->GetLastHitCount();
  }
  EXPECT_GT(uHits, 1u);
  EXPECT_EQ(out.GetRunningCount(), 1u);
  out.SetListener(100.0f, -180.0f);
  EXPECT_EQ(out.GetMix(), (QebRumbleOutput::Mix{40, 80}));
  out.SetListener(100.0f + 2000.0f, -180.0f);
  EXPECT_EQ(out.GetMix(), (QebRumbleOutput::Mix{0, 0}));
  m_pGadget->Deselect(&m_Params);
  pPad = nullptr;
  out.Reset();
}

TEST_F(FirePunchGadgetTest, WithFrontTargetsOnlyWhatLiesBehindTheCentreIsNotHit) {
  struct Case {
    const char* pszKeys;
    uint32_t uHits;
  };
  // Facing right, a mine whose right edge lies left of the centre is behind.
  // Each case stands somewhere else: the area hits only where it moved to.
  float fX = 100.0f;
  for (const Case& c : {Case{" HitFrontTargetsOnly = true;", 1u}, Case{" HitFrontTargetsOnly = false;", 2u}}) {
    physics_world_test::PhysicsWorld world;
    world.Add(TaskType_Mine, CollisionMask_SmallBox, fX - 12.0f, 180.0f, 0xFFFFFFFFu);
    world.Add(TaskType_Mine, CollisionMask_SmallBox, fX + 10.0f, 180.0f, 0xFFFFFFFFu);
    m_Params = gadgettest::StandingParams();
    m_Params.m_PosX = fX;
    fX += 1000.0f;
    m_Params.m_OwnerFlags.Set(GadgetParams::kOwner_OnGround, false);
    Start(c.pszKeys);
    Press();
    Tick();
    EXPECT_EQ(m_pGadget->GetLastHitCount(), c.uHits) << c.pszKeys;
    m_pGadget->Deselect(&m_Params);
  }
}

int s_FirePunchTestCrates = 0;
void FirePunchTestCollect(PhysicsEntity*, int32_t iZarn) { s_FirePunchTestCrates += iZarn == 0 ? 1 : 100; }

TEST_F(FirePunchGadgetTest, APunchThroughACrateCollectsItForTheOwner) {
  physics_world_test::PhysicsWorld world;
  world.Add(TaskType_Crate, CollisionMask_SmallBox, 100.0f, 170.0f, 0xFFFFFFFFu);
  GadgetEntityScan::EntityHooks hooks;
  hooks.pfnCollectCrate = &FirePunchTestCollect;
  GadgetEntityScan::SetEntityHooks(hooks);
  s_FirePunchTestCrates = 0;
  Start();
  m_Params.m_OwnerFlags.Set(GadgetParams::kOwner_OnGround, false);
  Press();
  Tick();
  EXPECT_EQ(s_FirePunchTestCrates, 1);
}

TEST_F(FirePunchGadgetTest, TheFireMeshBurnsWhileHeldOrFlyingHangsAtTheOwnersFistAndGoesWithTheGadget) {
  Start(" HitFrontTargetsOnly = false; FireMeshName = \"FirePunchFlame\";");
  BaseMesh* pFire = m_pGadget->GetFireMesh();
  ASSERT_NE(pFire, nullptr);
  const BaseMeshLd& mesh = pFire->GetLogicalData();
  EXPECT_STREQ(mesh.m_Resource, "FirePunchFlame");
  EXPECT_STREQ(mesh.m_Layer, FirePunchGadget::kFireLayer);
  // Held ready and standing, the fist burns. It hangs at the owner's fist
  // locator, so its own placement is the locator's: nothing added to it.
  Tick();
  EXPECT_TRUE(pFire->IsVisible());
  EXPECT_FLOAT_EQ(mesh.m_Position[0], 0.0f);
  EXPECT_FLOAT_EQ(mesh.m_Position[1], 0.0f);
  // Walking with it ready hides it; flying shows it whatever the owner does.
  m_Params.m_OwnerFlags.Set(GadgetParams::kOwner_Walking, true);
  Tick();
  EXPECT_FALSE(pFire->IsVisible());
  Press();
  Tick();
  EXPECT_TRUE(pFire->IsVisible());
  m_Params.m_OwnerFlags.Set(GadgetParams::kOwner_Walking, false);
  m_Params.m_OwnerFlags.Set(GadgetParams::kOwner_OnGround, false);
  for (int i = 0; i < 10; ++i) Tick();
  Tick();
  EXPECT_TRUE(pFire->IsVisible());
  EXPECT_FLOAT_EQ(mesh.m_Position[1], 0.0f);  // still hung at the fist as the owner rises
  EXPECT_LT(m_Params.m_PosY, 200.0f);
  // Falling hides it; once the punch is done it is off the owner and gone.
  while (m_pGadget->GetFirePunchState() == FirePunchGadget::kFirePunch_Flying) Tick();
  m_Params.m_OwnerFlags.Set(GadgetParams::kOwner_Falling, true);
  Tick();
  EXPECT_FALSE(pFire->IsVisible());
  m_Params.m_OwnerFlags.Set(GadgetParams::kOwner_Falling, false);
  m_Params.m_OwnerFlags.Set(GadgetParams::kOwner_OnGround, true);
  for (int i = 0; i < 60 && m_pGadget->GetFirePunchState() != FirePunchGadget::kFirePunch_Done; ++i) Tick();
  ASSERT_EQ(m_pGadget->GetFirePunchState(), FirePunchGadget::kFirePunch_Done);
  Tick();
  EXPECT_FALSE(pFire->IsVisible());
  EXPECT_FLOAT_EQ(mesh.m_Position[0], 0.0f);
  EXPECT_FLOAT_EQ(mesh.m_Position[1], 0.0f);
  // Selected again and put away while ready, it does not stay behind.
  m_pGadget->Deselect(&m_Params);
  m_pGadget->Select(&m_Params);
  Tick();
  EXPECT_TRUE(pFire->IsVisible());
  m_pGadget->Deselect(&m_Params);
  EXPECT_FALSE(pFire->IsVisible());
  // A thinking player's own gadgets have no mesh.
  QebPtr<GadgetMan> pSimMan = new GadgetMan;
  pSimMan->SetSimulationID(3);
  pSimMan->Initialize();
  auto* pSimGadget = static_cast<FirePunchGadget*>(pSimMan->GetGadget(GadgetMan::kGadget_FirePunch));
  ASSERT_NE(pSimGadget, nullptr);
  EXPECT_EQ(pSimGadget->GetFireMesh(), nullptr);
  pSimMan->OnRemoved();
}

// The physics of the AI's simulation with id 3, as its manager answers.
PhysicsMan* s_pFirePunchSimPhysics = nullptr;
PhysicsMan* FirePunchSimPhysics(int32_t iSimID) { return iSimID == 3 ? s_pFirePunchSimPhysics : nullptr; }

// A thinking player's fall ends where its own simulation puts ground under
// the owner: its collision id names the owner in the simulation's physics,
// not in the match's (where nothing, or another entity, has that id).
TEST_F(FirePunchGadgetTest, InASimulationTheFallEndsOnTheSimulationsOwnGround) {
  // The simulation's world: the owner (id 0) just above a box.
  physics_world_test::PhysicsWorld sim;
  PhysicsEntity* pOwner = sim.Add(TaskType_Giblet, CollisionMask_SmallBox, 100.0f, 200.0f, 0xFFFFFFFFu);
  sim.Add(TaskType_Weapon, CollisionMask_SmallBox, 100.0f, 220.0f, 0xFFFFFFFFu);
  ASSERT_EQ(sim.Man().PeekEntity(0), pOwner);
  // The match's physics, the main one, holds nothing.
  QebPtr<PhysicsMan> pMatch = new PhysicsMan;
  pMatch->Initialize();
  PhysicsMan::SetMainInstance(pMatch.Get());
  s_pFirePunchSimPhysics = &sim.Man();
  GadgetEntityScan::SimulationHooks hooks;
  hooks.pfnPhysicsMan = &FirePunchSimPhysics;
  GadgetEntityScan::SetSimulationHooks(hooks);
  m_pGadget = static_cast<FirePunchGadget*>(m_pMan->GetGadget(GadgetMan::kGadget_FirePunch));
  m_pGadget->SetSimulationID(3);
  Start();
  m_Params.m_OwnerCollisionID = 0;
  m_Params.m_OwnerFlags.Set(GadgetParams::kOwner_OnGround, false);
  m_bFollow = false;
  // A thinking player's plan presses fire on the gadget itself.
  m_pGadget->SetInputValue(BaseGadget::kInput_Fire, 1.0f);
  Tick();
  ASSERT_EQ(m_pGadget->GetFirePunchState(), FirePunchGadget::kFirePunch_Flying);
  for (int i = 0; i < 200 && m_pGadget->GetFirePunchState() != FirePunchGadget::kFirePunch_Done; ++i) Tick();
  EXPECT_EQ(m_pGadget->GetFirePunchState(), FirePunchGadget::kFirePunch_Done);
  m_pGadget->Deselect(&m_Params);
  m_pGadget->SetSimulationID(-1);
  GadgetEntityScan::SetSimulationHooks({});
  s_pFirePunchSimPhysics = nullptr;
  PhysicsMan::SetMainInstance(&sim.Man());
  pMatch->OnRemoved();
}

TEST_F(FirePunchGadgetTest, ABadFirePunchBlockIsRefusedWhole) {
  Start();
  gadgettest::ExpectRefusedWhole(*m_pGadget,
                                 {{0, 4},
                                  {offsetof(FirePunchGadget::FirePunchData, m_VelY), 0x7F800000},
                                  {offsetof(FirePunchGadget::FirePunchData, m_Falling), 3},
                                  {FirePunchGadget::kOwnDataSize, -1}},
                                 [&] {
                                   gadgettest::Send(kPositive, "ZarnFireWeapon");
                                   Tick();
                                   Tick();
                                 });
}

}  // namespace
