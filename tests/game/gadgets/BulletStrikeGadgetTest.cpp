// The bullet strike: the move toggle and the direction flip, the bullet
// timing, a splash at the water line without an explosion, the aborts on
// damage taken and on the last second of the turn while targeting, the
// owner's own vehicle and creature never hit, and a bad block.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "GadgetTestSupport.h"
#include "game/equipment/EquipEnum.h"
#include "game/audio/CommentaryMan.h"
#include "game/creatures/Zarn.h"
#include "game/gadgets/BulletStrikeGadget.h"
#include "game/gadgets/GadgetEntityScan.h"
#include "game/gadgets/TargetHelper.h"
#include "game/match/BaseTurnStats.h"
#include "game/render/BaseMesh.h"
#include "game/world/PhysicsEntity.h"
#include "tests/game/world/PhysicsWorldTestSupport.h"

namespace {

using namespace GadgetInputEvents;

// Steps a bullet strike gadget through targeting, fly-in, firing and leaving one tick at a time,
// and reads its state and bullet data after the ticks. Start parses a block of keys, chooses the
// gadget, then calls SetUp and Select; from there Tick carries time and input to it through one
// shared parameter block. Tests steer it by sending input events or by writing the target position
// and the select input into the target helper that the gadget itself uses. The default keys make
// the two moves easy to tell apart: six bullets in a 2 degree cone against three in a 20 degree
// cone.
const char* const kBulletStrikeKeys =
    "FireAngle = 20.0; StrikeTop = 800.0; InAnim = \"In\"; LeaveAnim = \"Leave\"; FireAnim_RapidFire = \"FireA\"; "
    "FireAnim_MagazineDischarge = \"FireB\"; SpotlightInAnim = \"In\"; SpotlightLeaveAnim = \"Leave\"; "
    "SpotlightFireAnim_RapidFire = \"FireA\"; SpotlightFireAnim_MagazineDischarge = \"FireB\"; "
    "InSound_RapidFire = \"\"; InSound_MagazineDischarge = \"\"; NarrowFireSound = \"\"; WideFireSound = \"\"; "
    "ToggleRapidFireSound = \"\"; ToggleMagazineDischargeSound = \"\"; Interest = \"High\"; "
    "StrikeNarrow = { NumBullets = 6; StrikeCone = 2.0; DelayBetweenBullets = 0.0; } "
    "StrikeWide = { NumBullets = 3; StrikeCone = 20.0; DelayBetweenBullets = 0.05; } "
    "DirectFireMaxRange = 3000.0; VehiclePushScalar = 0.5; ExplosionParticleName = \"\"; ShellEffect = \"\"; "
    "SatelliteMeshName = \"Satellite\"; SpotlightMeshName = \"Spotlight\"; HasTracer = false; "
    "ImpactSoundLandscape = \"\"; ImpactSoundWater = \"\";";

// The gadget under test is either the one the base fixture's manager holds or a separate probe
// that takes its helpers from a second manager. m_pGadget and m_pHelper are plain pointers to
// whichever pair Start chose, so test bodies read the same for both.
class BulletStrikeGadgetTest : public gadgettest::GadgetManFixture {
 protected:
  static constexpr float kStep = 1.0f / 60.0f;

  // The order matters: the gadget is deselected while its helpers still exist, the probe goes
  // before the manager that lent it those helpers, and the base fixture, whose manager holds the
  // ordinary gadget, comes last. The null and IsSelected checks cover a test that stopped early or
  // has already deselected.
  void TearDown() override {
    if (m_pGadget && m_pGadget->IsSelected()) m_pGadget->Deselect(&m_Params);
    if (m_pProbe) m_pProbe->OnRemoved();
    m_pProbe = nullptr;
    m_pGadget = nullptr;
    if (m_pSimMan) m_pSimMan->OnRemoved();
    m_pSimMan = nullptr;
    GadgetManFixture::TearDown();
  }
  void Start(bool bSimulation = false, const std::string& strKeys = kBulletStrikeKeys) {
    m_pDatum = gadgettest::ParseEquip(strKeys);
    ASSERT_TRUE(m_pDatum);
    if (bSimulation) {
      m_pSimMan = new GadgetMan;
      // Manager and probe carry the same simulation ID, which is what makes this a simulated
      // strike: no commentary and no bullet spread.
      m_pSimMan->SetSimulationID(4);
      m_pSimMan->Initialize();
      m_pProbe = new BulletStrikeGadget;
      m_pProbe->SetSimulationID(4);
      m_pProbe->SetInputLinkKey(79);
      m_pProbe->SetHelpers(m_pSimMan->GetTargetHelper(), m_pSimMan->GetFuseTimeHelper(),
                           m_pSimMan->GetAimAngleHelper());
      m_pProbe->Initialize();
      m_pGadget = m_pProbe.Get();
      // This must be the helper handed to the probe above; a target set on the ordinary manager's
      // helper would not reach the probe.
      m_pHelper = m_pSimMan->GetTargetHelper();
    } else {
      m_pGadget = static_cast<BulletStrikeGadget*>(m_pMan->GetGadget(GadgetMan::kGadget_BulletStrike));
      m_pHelper = m_pMan->GetTargetHelper();
    }
    // The cast above is unchecked, so the class is confirmed here before the gadget is set up.
    ASSERT_TRUE(m_pGadget->GetClass()->IsKindOf(&BulletStrikeGadget::c_class));
    // Each Start replaces the whole parameter block, so a test that wants its own vehicle or
    // creature index has to set it after Start.
    m_Params = gadgettest::StandingParams();
    m_pGadget->SetUp(EquipEnum::kEquip_Bazooka, m_pDatum.Get());
    m_pGadget->Select(&m_Params);
  }
  // The clear event goes out after the update, so an event sent just before Tick is there for that
  // one update and does not linger into the next.
  void Tick() {
    // Time is the tick count times the step, not a running sum, so rounding does not build up:
    // tick 1 is 1/60 s and tick 60 is 1 s.
    m_Params.m_Time = static_cast<float>(m_iTick++) * kStep;
    m_Params.ResetOutput();
    m_pGadget->UpdateGadget(m_Params);
    m_pGadget->LogicUpdate(m_Params.m_Time);
    gadgettest::Send(kClear, nullptr, 0.0f);
  }

  QebPtr<GadgetMan> m_pSimMan;
  QebPtr<BulletStrikeGadget> m_pProbe;
  BulletStrikeGadget* m_pGadget = nullptr;
  TargetHelper* m_pHelper = nullptr;
  QebPtr<QebScript::Datum> m_pDatum;
  GadgetParams m_Params;
  // Start does not reset this, so time keeps rising through tests that start the gadget several
  // times.
  int32_t m_iTick = 1;
};

// The commentary's only text, or "" when it holds none or more than one.
std::string OnlyComment(CommentaryMan& commentary, float* pTime) {
  if (commentary.GetQueueSize() != 1) return "";
  // Popping empties the queue, so the next call sees only what was said since. When "" is returned
  // above, nothing is popped and *pTime keeps its old value.
  const CommentaryMessage m = commentary.PopMessage();
  *pTime = m.m_DisplayTime;
  return m.m_Text.c_str();
}

TEST_F(BulletStrikeGadgetTest, TogglingTheMoveTwiceReturnsToRapidFireWithTheDirectionFlipped) {
  QebPtr<CommentaryMan> pCommentary = new CommentaryMan;
  // With this line already queued, an announcement that was merely appended would leave two
  // messages, and OnlyComment would return "".
  pCommentary->AddMessage(XString("an older line"), false);
  Start();
  // Each move shows its name for a second, in place of older lines.
  float fShown = 0.0f;
  EXPECT_EQ(OnlyComment(*pCommentary, &fShown), "Com.BulletStrikeMode.Narrow");
  EXPECT_FLOAT_EQ(fShown, 1.0f);
  Tick();
  ASSERT_EQ(m_pGadget->GetState(), BulletStrikeGadget::kState_Targeting);
  // This refers to the gadget's own data, so the checks after later ticks see the new values
  // without fetching it again.
  const auto& d = m_pGadget->GetBulletData();
  EXPECT_EQ(d.m_FireMove, BulletStrikeGadget::kMove_RapidFire);
  EXPECT_EQ(d.m_BulletsLeft, 6u);
  EXPECT_EQ(m_pHelper->GetStrikeDirection(), 1);
  EXPECT_GT(d.m_DirX, 0.0f);
  // Press and release get a tick each, so the second toggle below arrives as a fresh press. The
  // direction goes 1, 1, 0 over the two toggles: it flips on the return to rapid fire, not on
  // leaving it.
  gadgettest::Send(kPositive, "FuseNext");
  Tick();
  gadgettest::Send(kZero, "FuseNext", 0.0f);
  Tick();
  EXPECT_EQ(d.m_FireMove, BulletStrikeGadget::kMove_MagazineDischarge);
  EXPECT_EQ(d.m_BulletsLeft, 3u);
  EXPECT_FLOAT_EQ(d.m_Cone, 20.0f);
  EXPECT_EQ(m_pHelper->GetStrikeDirection(), 1);
  EXPECT_EQ(OnlyComment(*pCommentary, &fShown), "Com.BulletStrikeMode.Wide");
  EXPECT_FLOAT_EQ(fShown, 1.0f);
  gadgettest::Send(kPositive, "FuseNext");
  Tick();
  gadgettest::Send(kZero, "FuseNext", 0.0f);
  Tick();
  EXPECT_EQ(d.m_FireMove, BulletStrikeGadget::kMove_RapidFire);
  EXPECT_EQ(d.m_BulletsLeft, 6u);
  EXPECT_EQ(m_pHelper->GetStrikeDirection(), 0);
  EXPECT_EQ(OnlyComment(*pCommentary, &fShown), "Com.BulletStrikeMode.Narrow");
  // The line tilts the other way and its top point is at the strike height.
  EXPECT_LT(d.m_DirX, 0.0f);
  // Strike heights are negative upwards here, so StrikeTop = 800 appears as a y of about -800; the
  // top point may lie up to one unit above it.
  EXPECT_GE(-d.m_StrikeY, 800.0f);
  EXPECT_LT(-d.m_StrikeY, 801.0f);
}

// From the fly-in to the leaving the spotlight stands under the satellite
// (at its offset, on the override position), scaled, mirrored for the
// strike direction; an AI simulation has none.
TEST_F(BulletStrikeGadgetTest, TheSpotlightFollowsTheSatelliteFromTheFlyInToTheLeaving) {
  // The offsets and scales differ between x and y, so swapped axes would show.
  Start(false, std::string(kBulletStrikeKeys) +
                   " SpotlightOffset = { x = 5.0; y = 7.0; } SpotlightScale = { x = 2.0; y = 3.0; }");
  BaseMesh* pSpot = m_pGadget->GetSpotlightMesh();
  ASSERT_NE(pSpot, nullptr);
  Tick();
  Tick();
  m_pHelper->SetTargetPosition(100.0f, 50.0f);
  // The override is still off while targeting, so the value 1 checked in the loop comes from the
  // strike itself.
  EXPECT_EQ(pSpot->GetLogicalData().m_UseOverride, 0);
  m_pHelper->SetInputValue(TargetHelper::kInput_Select, 1.0f);
  bool bSeenFlyIn = false, bSeenLeaving = false;
  // The limit of 200 ticks, about 3.3 seconds, ends the loop if the strike gets stuck; the two
  // flags checked afterwards then tell how far it came.
  for (int i = 0; i < 200 && m_pGadget->GetState() != BulletStrikeGadget::kState_Done; ++i) {
    // The ticks that run the fly-in, firing and leaving steps.
    const int32_t iState = m_pGadget->GetState();
    Tick();
    // The range check relies on the firing state's value lying between those of the fly-in and the
    // leaving.
    if (iState < BulletStrikeGadget::kState_FlyIn || iState > BulletStrikeGadget::kState_Leaving) continue;
    bSeenFlyIn = bSeenFlyIn || iState == BulletStrikeGadget::kState_FlyIn;
    bSeenLeaving = bSeenLeaving || iState == BulletStrikeGadget::kState_Leaving;
    const BaseMeshLd& ld = pSpot->GetLogicalData();
    EXPECT_EQ(ld.m_UseOverride, 1);
    // (Hidden again once the leaving ends.)
    EXPECT_EQ(ld.m_Visible, m_pGadget->GetState() == BulletStrikeGadget::kState_Done ? 0 : 1);
    EXPECT_FLOAT_EQ(pSpot->GetOverridePosition()[0], m_pGadget->GetBulletData().m_StrikeX + 5.0f);
    EXPECT_FLOAT_EQ(pSpot->GetOverridePosition()[1], 7.0f);  // no camera here
    // A non-zero direction mirrors x only: the scale of 2 becomes -2 while y stays 3.
    EXPECT_FLOAT_EQ(ld.m_Scale[0], m_pGadget->GetBulletData().m_StrikeDirection != 0 ? -2.0f : 2.0f);
    EXPECT_FLOAT_EQ(ld.m_Scale[1], 3.0f);
  }
  EXPECT_TRUE(bSeenFlyIn);
  EXPECT_TRUE(bSeenLeaving);
}

TEST_F(BulletStrikeGadgetTest, BulletsFireFromTheFirstFiringTickOneATickAndADownwardMissSplashesWithoutAnExplosion) {
  QebPtr<CommentaryMan> pCommentary = new CommentaryMan;
  Start(true);
  EXPECT_EQ(pCommentary->GetQueueSize(), 0u);  // a simulation says nothing
  Tick();
  ASSERT_EQ(m_pGadget->GetState(), BulletStrikeGadget::kState_Targeting);
  Tick();  // the helper's first frame
  m_pHelper->SetTargetPosition(100.0f, 50.0f);
  m_pHelper->SetInputValue(TargetHelper::kInput_Select, 1.0f);
  Tick();
  Tick();
  ASSERT_EQ(m_pGadget->GetState(), BulletStrikeGadget::kState_FlyIn);
  // The deployment is counted by the fly-in, before a bullet has left.
  EXPECT_EQ(m_pGadget->GetDeploymentCount(), 1u);
  // Holds loop indices of ticks that fired a bullet, plus one negative marker for the tick on
  // which the fly-in ended. If that is index 11, the marker is -1011, iStart comes back as 11, and
  // the six bullets should follow as 12 to 17.
  std::vector<int32_t> firedOnTick;
  for (int i = 0; i < 40 && m_pGadget->GetState() != BulletStrikeGadget::kState_Done; ++i) {
    const uint32_t uBefore = m_pGadget->GetBulletData().m_BulletsLeft;
    const int32_t iState = m_pGadget->GetState();
    Tick();
    // Recorded before the marker, so a bullet fired on the very tick the fly-in ends would take
    // the first place and fail the checks below.
    if (m_pGadget->GetBulletData().m_BulletsLeft != uBefore) firedOnTick.push_back(i);
    if (iState == BulletStrikeGadget::kState_FlyIn && m_pGadget->GetState() == BulletStrikeGadget::kState_Firing)
      firedOnTick.push_back(-1000 - i);  // the tick the firing starts
  }
  // Seven is the marker plus the six narrow bullets; it also guards the indexing that follows.
  ASSERT_GE(firedOnTick.size(), 7u);
  // The first bullet on the first firing tick (the one after fly-in ended),
  // then one a tick.
  const int32_t iStart = -(firedOnTick[0] + 1000);
  EXPECT_EQ(firedOnTick[1], iStart + 1);
  // The narrow move's delay is 0, yet its bullets come one a tick, not all at once.
  for (size_t k = 2; k < firedOnTick.size(); ++k) EXPECT_EQ(firedOnTick[k], firedOnTick[k - 1] + 1);
  EXPECT_EQ(m_pGadget->GetState(), BulletStrikeGadget::kState_Done);
  // No entity and no land: each bullet points down and splashes at the
  // water line (landscape y 0 here) without an explosion.
  const auto& d = m_pGadget->GetBulletData();
  EXPECT_EQ(d.m_LastHitKind, TaskType_Ocean);
  EXPECT_FLOAT_EQ(d.m_LastImpactY, 0.0f);
  EXPECT_FLOAT_EQ(m_pGadget->GetLastTracerEnd().y, 0.0f);
  // In a simulation no spread: the splash lies on the strike line.
  const float fAlong = (0.0f - 50.0f) / d.m_DirY;
  EXPECT_NEAR(d.m_LastImpactX, 100.0f + d.m_DirX * fAlong, 0.05f);
}

TEST_F(BulletStrikeGadgetTest, DamageTakenWhileTargetingAbortsWithoutBulletsAndABadBlockIsRefusedWhole) {
  Start(true);
  Tick();
  ASSERT_EQ(m_pGadget->GetState(), BulletStrikeGadget::kState_Targeting);
  // This comes before the damage, while the gadget is still targeting; the abort below would leave
  // it in the done state.
  gadgettest::ExpectRefusedWhole(*m_pGadget, {{0, 6}, {4, 2}, {24, 3}, {60, 2}, {68, 0x10000}, {80, -1}},
                                 [&] { Tick(); });
  m_pGadget->SetSimulationDamageTaken(true);
  Tick();
  EXPECT_EQ(m_pGadget->GetState(), BulletStrikeGadget::kState_Done);
  // An aborted strike keeps its full six bullets and does not count as a deployment.
  EXPECT_EQ(m_pGadget->GetBulletData().m_BulletsLeft, 6u);
  EXPECT_EQ(m_pGadget->GetDeploymentCount(), 0u);
}

TEST_F(BulletStrikeGadgetTest, TargetingAbortsWithOneSecondOrLessLeftInTheTurn) {
  QebPtr<BaseTurnStats> pStats = new BaseTurnStats;
  struct Case {
    float fTurnTime;
    int32_t iState;
  };
  // The limit includes the second itself: 1.5 goes on targeting, 1.0 aborts.
  const Case kCases[] = {{30.0f, BulletStrikeGadget::kState_Targeting},
                         {1.5f, BulletStrikeGadget::kState_Targeting},
                         {1.0f, BulletStrikeGadget::kState_Done},
                         {0.2f, BulletStrikeGadget::kState_Done}};
  for (const Case& c : kCases) {
    // Put back to a long turn before each Start, or the 1.0 left by the case before would abort
    // the strike on its first tick.
    pStats->SetTurnTime(30.0f);
    Start();
    Tick();
    ASSERT_EQ(m_pGadget->GetState(), BulletStrikeGadget::kState_Targeting);
    pStats->SetTurnTime(c.fTurnTime);
    Tick();
    EXPECT_EQ(m_pGadget->GetState(), c.iState) << c.fTurnTime;
    EXPECT_EQ(m_pGadget->GetDeploymentCount(), 0u);
    EXPECT_EQ(m_pGadget->GetBulletData().m_BulletsLeft, 6u);
    m_pGadget->Deselect(&m_Params);
  }
  pStats = nullptr;
}

TEST_F(BulletStrikeGadgetTest, TheOwnersOwnVehicleAndCreatureOnTheStrikeLineAreNeverHit) {
  // A straight-down strike without spread onto a vehicle (then a creature)
  // standing on the target: another creature's shots hit it, its owner's
  // pass through to the water.
  std::string strKeys = kBulletStrikeKeys;
  // Both replaced texts are 16 characters long. The second search finds the narrow block's cone,
  // the one used by rapid fire, since no test step here toggles the move.
  strKeys.replace(strKeys.find("FireAngle = 20.0"), 16, "FireAngle = 0.0");
  strKeys.replace(strKeys.find("StrikeCone = 2.0"), 16, "StrikeCone = 0.0");
  strKeys += " ShockRangeMin = 4.0; PushRangeMin = 4.0; ShockRangeMax = 10.0; PushRangeMax = 10.0;";
  GadgetEntityScan::EntityHooks hooks;
  // Every entity counts as part of vehicle 2, so owner index 2 makes the box the owner's own and
  // -1 makes it someone else's.
  hooks.pfnVehicleOfPart = [](PhysicsEntity*) { return 2; };
  GadgetEntityScan::SetEntityHooks(hooks);
  for (int32_t iOwnVehicle : {2, -1}) {
    physics_world_test::PhysicsWorld world;
    // World y runs upwards and the target's y downwards, so -50 here is the target's 50.
    world.Add(TaskType_Vehicle, CollisionMask_SmallBox, 100.0f, -50.0f, 0xFFFFFFFFu);
    Start(false, strKeys);
    m_Params.m_VehicleIndex = iOwnVehicle;
    Tick();
    ASSERT_EQ(m_pGadget->GetState(), BulletStrikeGadget::kState_Targeting);
    Tick();
    m_pHelper->SetTargetPosition(100.0f, 50.0f);
    m_pHelper->SetInputValue(TargetHelper::kInput_Select, 1.0f);
    for (int i = 0; i < 200 && m_pGadget->GetBulletData().m_BulletsLeft > 0; ++i) Tick();
    ASSERT_EQ(m_pGadget->GetBulletData().m_BulletsLeft, 0u) << iOwnVehicle;
    const auto& d = m_pGadget->GetBulletData();
    // Confirms that the replaced angle took effect: the strike falls straight down on x 100, where
    // the vehicle stands.
    EXPECT_FLOAT_EQ(d.m_DirX, 0.0f);
    EXPECT_EQ(d.m_LastHitKind, iOwnVehicle == 2 ? TaskType_Ocean : TaskType_Vehicle) << iOwnVehicle;
    m_pGadget->Deselect(&m_Params);
  }
  // The hooks are shared beyond this fixture, so they are cleared before the creature half and
  // later tests.
  GadgetEntityScan::SetEntityHooks({});

  // The creature on the target is creature 3; the strike is its own, then
  // creature 0's.
  for (int32_t iOwner : {3, 0}) {
    physics_world_test::PhysicsWorld world;
    QebPtr<Zarn> pZarn = new Zarn;
    pZarn->Initialize();
    pZarn->SetUp(3, 1, 0, 100.0f, -50.0f);
    pZarn->SetLegacyPositionXY(100.0f, -50.0f);
    pZarn->SaveLastMotion();
    // Ownership is decided by this index, so the owners 3 and 0 only mean own and foreign if it
    // holds.
    ASSERT_EQ(pZarn->GetZarnIndex(), 3);
    Start(false, strKeys);
    m_Params.m_CreatureIndex = iOwner;
    Tick();
    ASSERT_EQ(m_pGadget->GetState(), BulletStrikeGadget::kState_Targeting);
    Tick();
    m_pHelper->SetTargetPosition(100.0f, 50.0f);
    m_pHelper->SetInputValue(TargetHelper::kInput_Select, 1.0f);
    for (int i = 0; i < 200 && m_pGadget->GetBulletData().m_BulletsLeft > 0; ++i) Tick();
    ASSERT_EQ(m_pGadget->GetBulletData().m_BulletsLeft, 0u) << iOwner;
    const int32_t iKind = m_pGadget->GetBulletData().m_LastHitKind;
    if (iOwner == 3) {
      EXPECT_EQ(iKind, TaskType_Ocean);
    } else {
      EXPECT_TRUE(GadgetEntityScan::IsCreatureType(iKind)) << iKind;
    }
    m_pGadget->Deselect(&m_Params);
    pZarn = nullptr;
  }
}

}  // namespace
