// The melee gadget: the target centre's formulas, the wind-up and punch
// count, what a punch hits and skips, and the batting flag.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "GadgetTestSupport.h"
#include "game/equipment/EquipEnum.h"
#include "game/equipment/ExplosionMan.h"
#include "game/gadgets/AimAngleHelper.h"
#include "game/gadgets/GadgetEntityScan.h"
#include "game/gadgets/PunchGadget.h"
#include "game/match/BaseTurnStats.h"
#include "game/netplay/NetGame.h"
#include "game/render/PostProcessor.h"
#include "tests/game/world/PhysicsWorldTestSupport.h"

namespace {

using namespace GadgetInputEvents;

// What is kept of one land cut: its centre and radius in whole units, as the queue function
// receives them.
struct PunchLandCut {
  uint16_t x, y, radius;
};
// The list is static and shared by the tests in the process, so a test clears it before it counts
// cuts.
std::vector<PunchLandCut>& PunchLandCuts() {
  static std::vector<PunchLandCut> s;
  return s;
}
// Installed as a plain function pointer, which carries no object, so the record goes to the shared
// list. The unnamed arguments are dropped.
void PunchRecordLandCut(uint16_t, uint16_t uX, uint16_t uY, uint16_t uRadius, uint16_t, bool) {
  PunchLandCuts().push_back({uX, uY, uRadius});
}

// Runs the manager's melee gadget through wind-up, punching, back-flip and done. Start may be
// called several times in a test. It does not reset the parameters, so the position, owner flags
// and time set by a test carry over to the next Start.
class PunchGadgetTest : public gadgettest::GadgetManFixture {
 protected:
  void TearDown() override {
    if (m_pGadget != nullptr && m_pGadget->IsSelected()) m_pGadget->Deselect(&m_Params);
    GadgetManFixture::TearDown();
  }
  void Start(const std::string& strKeys, const std::string& strEquipKeys = "") {
    // The old selection is ended before the member below is assigned, which may release the keys
    // the gadget was set up with.
    if (m_pGadget != nullptr && m_pGadget->IsSelected()) m_pGadget->Deselect(&m_Params);
    m_pDatum = gadgettest::ParseEquip(strKeys, strEquipKeys);
    ASSERT_TRUE(m_pDatum);
    m_pGadget = static_cast<PunchGadget*>(m_pMan->GetGadget(GadgetMan::kGadget_Punch));
    // The cast above is unchecked, so the class is confirmed before the gadget is used.
    ASSERT_TRUE(m_pGadget->GetClass()->IsKindOf(&PunchGadget::c_class));
    m_pGadget->SetUp(EquipEnum::kEquip_BaseballBat, m_pDatum.Get());
    m_pGadget->Select(&m_Params);
  }
  void Tick() {
    // Time keeps adding up across calls of Start, so a later deployment in the same test does not
    // see the clock jump back.
    m_Params.m_Time += 1.0f / 60.0f;
    m_Params.ResetOutput();
    m_pGadget->UpdateGadget(m_Params);
    // Cleared after the update, so that a press counts as new for one tick.
    gadgettest::Send(kClear, nullptr, 0.0f);
  }
  // Press fire and run the wind-up: the first punch is thrown.
  void PressAndWindUp() {
    // The press starts the wind-up on the next tick. With a wind-up of 0.1 s the loop needs about
    // six ticks; its limit of 120 stops a gadget that is stuck. It returns right after the tick
    // that threw the first punch, so the tests can read that punch's results directly.
    gadgettest::Send(kPositive, "ZarnFireWeapon");
    Tick();
    ASSERT_EQ(m_pGadget->GetState(), PunchGadget::kPunch_WindUp);
    for (int i = 0; i < 120 && m_pGadget->GetState() == PunchGadget::kPunch_WindUp; ++i) Tick();
    ASSERT_EQ(m_pGadget->GetState(), PunchGadget::kPunch_Punching);
  }

  // Leaves out NumOfPunches, FixedOffset and CanPunchMoving. Each Start that uses these keys adds
  // the three, so no key is given twice.
  static constexpr const char* kBatKeys =
      "CanPunchSelf = false; TargetOffset = { x = 30.0; y = 10.0; } "
      "TargetSize = { x = 20.0; y = 20.0; } ObjectHeightOffset_Punch = 50.0; TargetOutwardForce = false; "
      "PlaysFanfare = false; PrePunchLength = 0.1; BackFlipLength = 0.2; "
      "ShockDamageMax = 20.0; PushForceMax = 6.0;";
  // The keys each test may change, at their usual values.
  static constexpr const char* kDefaults = " NumOfPunches = 1; FixedOffset = false; CanPunchMoving = false;";
  QebPtr<QebScript::Datum> m_pDatum;
  PunchGadget* m_pGadget = nullptr;
  GadgetParams m_Params = gadgettest::StandingParams();
};

// With a level aim, facing right adds (30, -10) to P and facing left adds (-30, 10): both parts of
// the offset change sign. A mirror image would give (70, 40), but the expected point is (70, 60).
// Straight up, the two facings meet at (90, 80), because the angle changes sign too.
TEST_F(PunchGadgetTest, TheTargetCentreFollowsTheFormulasAsWrittenForBothFacings) {
  Start(std::string(kBatKeys) + kDefaults);
  AimAngleHelper* pAim = m_pMan->GetAimAngleHelper();
  struct Case {
    int32_t iFacing;
    float fAimDegrees;  // for a creature facing right
    float fX, fY;
  };
  // P = (100, 50), b = 30, d = 10. Level aim: theta 0. Straight up: theta
  // -90 degrees facing right, +90 facing left. The left-facing results are
  // not mirror images of the right-facing ones.
  const Case kCases[] = {{1, 90.0f, 130.0f, 40.0f}, {0, 90.0f, 70.0f, 60.0f}, {1, 0.0f, 90.0f, 80.0f},
                         {0, 0.0f, 90.0f, 80.0f}};
  for (const Case& c : kCases) {
    // The angle is set in right-facing terms for each case; the facing itself is given to
    // GetTargetCentre below.
    pAim->SetAimAngle(1, c.fAimDegrees);
    XVector2f a{0.0f, 0.0f};
    // The aim vector is read for the failure message alone; the expected values do not depend on
    // it.
    pAim->GetAimVector(c.iFacing, &a);
    const XVector2f t = m_pGadget->GetTargetCentre(XVector2f{100.0f, 50.0f}, c.iFacing);
    EXPECT_NEAR(t.x, c.fX, 1e-3f) << c.iFacing << " " << c.fAimDegrees << " aim " << a.x << "," << a.y;
    EXPECT_NEAR(t.y, c.fY, 1e-3f) << c.iFacing << " " << c.fAimDegrees;
  }
  // A fixed offset ignores the aim.
  Start(std::string(kBatKeys) + " NumOfPunches = 1; FixedOffset = true; CanPunchMoving = false;");
  const XVector2f t = m_pGadget->GetTargetCentre(XVector2f{100.0f, 50.0f}, 0);
  // The last aim set was straight up, for which the table gives (90, 80). With the fixed offset
  // the result is the level one for a left-facing creature, (70, 60).
  EXPECT_FLOAT_EQ(t.x, 70.0f);
  EXPECT_FLOAT_EQ(t.y, 60.0f);
}

TEST_F(PunchGadgetTest, NoPunchesAllowedStillPunchesOnceAndBacksOffOnTheNextTick) {
  // A punch counts only where the physics manager has entities.
  physics_world_test::PhysicsWorld world;
  // Far out of reach: the crate is there so that the world is not empty, not to be hit.
  world.Add(TaskType_Crate, CollisionMask_SmallBox, 1000.0f, 10.0f, 0xFFFFFFFFu);
  Start(std::string(kBatKeys) + " NumOfPunches = 0; FixedOffset = false; CanPunchMoving = false;");
  PressAndWindUp();
  // The first punch is thrown before the allowed number is looked at, so a limit of 0 acts like 1
  // here. The limit shows on the next tick, which goes to the back-flip instead of another punch.
  EXPECT_EQ(m_pGadget->GetPunchData().m_PunchesThrown, 1);
  EXPECT_EQ(m_pGadget->GetDeploymentCount(), 1u);
  Tick();
  EXPECT_EQ(m_pGadget->GetState(), PunchGadget::kPunch_BackFlip);
  // Thirty ticks are half a second, enough for the back-flip of 0.2 s.
  for (int i = 0; i < 30; ++i) Tick();
  EXPECT_EQ(m_pGadget->GetState(), PunchGadget::kPunch_Done);
}

TEST_F(PunchGadgetTest, APunchHitsWhatOverlapsTheAreaAndSkipsTheOwnerAndMovingEntities) {
  physics_world_test::PhysicsWorld world;
  // Level aim, facing right from (0, 0) world: the area's centre is (30, -10).
  m_Params.m_PosX = 0.0f;
  m_Params.m_PosY = 0.0f;
  m_Params.m_CreatureIndex = -1;
  auto* pInside = world.Add(TaskType_Crate, CollisionMask_SmallBox, 30.0f, 10.0f, 0xFFFFFFFFu);
  auto* pMoving = world.Add(TaskType_Mine, CollisionMask_SmallBox, 35.0f, 10.0f, 0xFFFFFFFFu);
  // Twice the threshold, and purely vertical, so speed along either axis has to count as moving.
  pMoving->SetVelocityXY(0.0f, 2.0f * PunchGadget::kMovingEpsilon);
  auto* pSlow = world.Add(TaskType_Mine, CollisionMask_SmallBox, 25.0f, 10.0f, 0xFFFFFFFFu);
  // Exactly at the threshold, which still counts as standing still: an entity is skipped when it
  // is faster than this, not when it is equal.
  pSlow->SetVelocityXY(PunchGadget::kMovingEpsilon, 0.0f);
  world.Add(TaskType_Weapon, CollisionMask_SmallBox, 30.0f, 10.0f, 0xFFFFFFFFu);   // not a punch target
  world.Add(TaskType_Crate, CollisionMask_SmallBox, 400.0f, 10.0f, 0xFFFFFFFFu);  // far away
  Start(std::string(kBatKeys) + kDefaults);
  // Set after Start and before the press, so that the punch is thrown with a level aim and its
  // area lies over the entities placed around x = 30.
  m_pMan->GetAimAngleHelper()->SetAimAngle(1, 90.0f);
  PressAndWindUp();
  // The resting crate and the slow mine. The fast mine is skipped for its speed, the weapon for
  // its type and the second crate for its distance.
  EXPECT_EQ(m_pGadget->GetLastHitCount(), 2u);
  (void)pInside;
  // With "CanPunchMoving" the moving mine is hit too.
  Start(std::string(kBatKeys) + " NumOfPunches = 1; FixedOffset = false; CanPunchMoving = true;");
  m_pMan->GetAimAngleHelper()->SetAimAngle(1, 90.0f);
  PressAndWindUp();
  EXPECT_EQ(m_pGadget->GetLastHitCount(), 3u);
}

TEST_F(PunchGadgetTest, AnOwnerThatMovesLosesBattingAndOneInTheSeaCompletesAtOnce) {
  // Three punches keep the gadget busy long enough to watch the flag over several ticks.
  Start(std::string(kBatKeys) + " NumOfPunches = 3; FixedOffset = false; CanPunchMoving = false;");
  PressAndWindUp();
  Tick();
  EXPECT_TRUE(m_Params.m_InputFlags.Get(GadgetParams::kIsBatting));
  m_Params.m_OwnerFlags.Set(GadgetParams::kOwner_Jumping, true);
  Tick();
  EXPECT_FALSE(m_Params.m_InputFlags.Get(GadgetParams::kIsBatting));
  // Landing does not bring the flag back, so the gadget has to remember that the owner moved and
  // cannot go by the owner's present state alone.
  m_Params.m_OwnerFlags.Set(GadgetParams::kOwner_Jumping, false);
  Tick();
  EXPECT_FALSE(m_Params.m_InputFlags.Get(GadgetParams::kIsBatting));  // for the rest of the deployment
  // The sea: completing now, done on the same tick.
  Start(std::string(kBatKeys) + kDefaults);
  // Set after Start, so the gadget was selected normally and meets the sea on its first update.
  // That one tick takes it to done without a wind-up, and no punch is counted.
  m_Params.m_OwnerFlags.Set(GadgetParams::kOwner_InSea, true);
  Tick();
  EXPECT_EQ(m_pGadget->GetState(), PunchGadget::kPunch_Done);
  EXPECT_EQ(m_pGadget->GetPunchData().m_PunchesThrown, 0);
}

TEST_F(PunchGadgetTest, ABadPunchBlockIsRefusedWhole) {
  Start(std::string(kBatKeys) + kDefaults);
  // The state is the first word of the block, so offset 0 tries values above and below its range.
  // The other entries try a creature index, a negative punch count and a timer whose bits are a
  // NaN, which an ordinary range comparison can let through.
  gadgettest::ExpectRefusedWhole(*m_pGadget,
                                 {{0, 6},
                                  {0, -1},
                                  {offsetof(PunchGadget::PunchData, m_FanfareCreature), 48},
                                  {offsetof(PunchGadget::PunchData, m_PunchesThrown), -3},
                                  {offsetof(PunchGadget::PunchData, m_Timer), 0x7FC00000}},
                                 [&] {
                                   // A press and a tick move the gadget into its wind-up, so its
                                   // state really changes.
                                   gadgettest::Send(kPositive, "ZarnFireWeapon");
                                   Tick();
                                 });
}

// The scans read each mask once per run of entities that share it: over
// entities whose masks change from one to the next, with and without a
// mask, every rectangle is the one read entity by entity.
TEST(PunchScanTest, TheScanGivesEveryEntitysOwnRectangleAsMasksChange) {
  physics_world_test::PhysicsWorld world;
  // The order matters. It has the same mask twice in a row, a change of mask, and entities without
  // a mask between others that have one. A scan that kept the wrong mask after any of these steps
  // would return a wrong rectangle or a wrong success.
  const int32_t aiMasks[] = {CollisionMask_SmallBox, CollisionMask_SmallBox, CollisionMask_Zarn, CollisionMask_None,
                             CollisionMask_SmallBox, CollisionMask_WideBox, CollisionMask_None, CollisionMask_WideBox};
  std::vector<PhysicsEntity*> entities;
  // Each entity gets its own position, for example (7, 1.25) for the third, so a rectangle left
  // over from the entity before cannot pass as the right one.
  for (size_t i = 0; i < std::size(aiMasks); ++i)
    entities.push_back(world.Add(TaskType_Mine, aiMasks[i], 13.5f * static_cast<float>(i) - 20.0f,
                                 7.25f - 3.0f * static_cast<float>(i), 0xFFFFFFFFu));
  // One scan object serves the whole loop, because what it remembers between calls is what is
  // tested. GetWorldRect gives the expected result for each entity on its own.
  GadgetEntityScan::WorldRectScan scan;
  for (size_t i = 0; i < entities.size(); ++i) {
    CollisionRect want{}, got{};
    const bool bWant = GadgetEntityScan::GetWorldRect(entities[i], want);
    ASSERT_EQ(scan.Get(entities[i], got), bWant) << i;
    EXPECT_EQ(bWant, aiMasks[i] != CollisionMask_None) << i;
    // Without a mask there is no rectangle to compare and no mask whose width could be read.
    if (!bWant) continue;
    // Compared byte by byte: the remembered path must give exactly the same floats, not just close
    // ones.
    EXPECT_EQ(std::memcmp(&got, &want, sizeof(got)), 0) << i;
    EXPECT_EQ(scan.GetMaskWidth(), static_cast<float>(entities[i]->GetCollisionMask()->GetWidth())) << i;
  }
}

}  // namespace

TEST_F(PunchGadgetTest, APunchWithALandGougeCutsItAtTheTargetCentreAndLoadsTheScreenEffects) {
  physics_world_test::PhysicsWorld world;
  world.Add(TaskType_Crate, CollisionMask_SmallBox, 1000.0f, 10.0f, 0xFFFFFFFFu);  // out of reach
  // Kept alive for the whole test, as the punch and its effects run while it is in scope.
  QebPtr<ExplosionMan> pExplosions = new ExplosionMan;
  NetGame::ResetAll();
  // The hook is global, so it is installed after the reset and taken out again at the end;
  // otherwise later tests would go on recording here.
  NetGame::SetLandDamageQueue(&PunchRecordLandCut);
  PunchLandCuts().clear();
  // With no instance at the start, one found after the punch must have been made by it.
  // PeekInstance can return null, so looking does not create one.
  PostProcessor::DestroyInstance();
  // Level aim facing right from world (100, 300): the centre is (130, 290).
  m_Params.m_PosX = 100.0f;
  // World height is the negated parameter, so this is 300. The level offset of (30, -10) then puts
  // the cut at (130, 290).
  m_Params.m_PosY = -300.0f;
  const std::string strScreen = gadgettest::kExplosionScreenEffect;
  Start(std::string(kBatKeys) + kDefaults + " LandGougeRadius = 12.0;", strScreen);
  m_pMan->GetAimAngleHelper()->SetAimAngle(1, 90.0f);
  PressAndWindUp();
  // Nothing was hit, so the screen effects below are due to the gouge and not to a hit.
  EXPECT_EQ(m_pGadget->GetLastHitCount(), 0u);
  ASSERT_EQ(PunchLandCuts().size(), 1u);
  EXPECT_EQ(PunchLandCuts()[0].x, 130);
  EXPECT_EQ(PunchLandCuts()[0].y, 290);
  EXPECT_EQ(PunchLandCuts()[0].radius, 12);
  ASSERT_NE(PostProcessor::PeekInstance(), nullptr);
  EXPECT_TRUE(PostProcessor::PeekInstance()->GetSlot(0).GetPending());
  EXPECT_EQ(PostProcessor::PeekInstance()->GetSlot(0).m_Type, kPostEffect_Vivid);

  // Without a gouge radius nothing is cut and, with nothing hit, the screen
  // effects stay as they were.
  PunchLandCuts().clear();
  // Removes the instance left by the first punch; without this the null check below would fail
  // whatever the second punch did.
  PostProcessor::DestroyInstance();
  Start(std::string(kBatKeys) + kDefaults, strScreen);
  PressAndWindUp();
  EXPECT_TRUE(PunchLandCuts().empty());
  EXPECT_EQ(PostProcessor::PeekInstance(), nullptr);
  NetGame::SetLandDamageQueue(nullptr);
  PostProcessor::DestroyInstance();
}

// The gadget manager's blast for a gadget kind (the AI's what-if of a
// weapon) shows the kind's screen effects only outside simulations.
TEST_F(PunchGadgetTest, ExplodeAtLoadsTheScreenEffectsOnlyOutsideSimulations) {
  // The blast is asked for directly through ExplodeAt, with no press and no wind-up, so the firing
  // cycle plays no part in the result.
  QebPtr<ExplosionMan> pExplosions = new ExplosionMan;
  const std::string strScreen = gadgettest::kExplosionScreenEffect;
  PostProcessor::DestroyInstance();
  Start(std::string(kBatKeys) + kDefaults, strScreen);
  m_pGadget->ExplodeAt(EquipEnum::kEquip_BaseballBat, 50.0f, -80.0f);
  ASSERT_NE(PostProcessor::PeekInstance(), nullptr);
  EXPECT_TRUE(PostProcessor::PeekInstance()->GetSlot(0).GetPending());
  EXPECT_EQ(PostProcessor::PeekInstance()->GetSlot(0).m_Type, kPostEffect_Vivid);
  // Dropped before the simulated blast, so that an instance found afterwards could come from that
  // blast alone.
  PostProcessor::DestroyInstance();

  QebPtr<GadgetMan> pSimMan = new GadgetMan;
  // The ID is given before Initialize, so it is already in place when the manager sets itself up.
  pSimMan->SetSimulationID(3);
  pSimMan->Initialize();
  BaseGadget* pSim = pSimMan->GetGadget(GadgetMan::kGadget_Punch);
  ASSERT_NE(pSim, nullptr);
  // Uses the same keys as the gadget in the match, so the simulation ID is what differs between
  // the two blasts.
  pSim->SetUp(EquipEnum::kEquip_BaseballBat, m_pDatum.Get());
  pSim->ExplodeAt(EquipEnum::kEquip_BaseballBat, 50.0f, -80.0f);
  EXPECT_EQ(PostProcessor::PeekInstance(), nullptr);
  // The manager is told of its removal before the last reference here is dropped.
  pSimMan->OnRemoved();
  pSimMan = nullptr;
  PostProcessor::DestroyInstance();
}

// The heavy melee kinds: the deployment forbids changing the equipment
// (every gadget's deployment does), and each of these allows it again at
// once, with the turn clock running on; inside a simulation the turn is
// left alone.
TEST_F(PunchGadgetTest, TheHeavyMeleeKindsLeaveTheTurnsClockRunningAndItsEquipmentFreeOnceDeployed) {
  struct Kind {
    const char* pszName;
    int32_t iGadget;
    EquipEnum::EquipID equip;
    const char* pszKeys;
  };
  static const Kind kKinds[] = {
      {"fire punch", GadgetMan::kGadget_FirePunch, EquipEnum::kEquip_FirePunch,
       "CanPunchSelf = false; CanPunchMoving = true; CanDeployWhileInAir = true; TargetOffset = { x = 0.0; y = 20.0; } "
       "TargetSize = { x = 15.0; y = 15.0; } ObjectHeightOffset_Punch = 100.0; PrePunchLength = 0.5; "
       "BackFlipLength = 0.25; Duration = 1.0; Velocity = { x = 0.0; y = 3.0; } HitFrontTargetsOnly = false; "
       "PushedDirection = { x = 1.0; y = -1.0; } FixedOffset = true; DebugLines = false; NumOfPunches = 1; "
       "DropSound = \"\"; ShockRangeMax = 30.0; ShockDamageMax = 30.0;"},
      {"mech slam", GadgetMan::kGadget_MechSlam, EquipEnum::kEquip_MechSlam,
       "CanPunchSelf = false; CanPunchMoving = true; TargetOffset = { x = 0.0; y = -10.0; } "
       "TargetSize = { x = 60.0; y = 30.0; } ObjectHeightOffset_Punch = 80.0; FixedOffset = true; "
       "NumOfPunches = 1; DropHoldTime = 0.5; PunchHoldTime = 0.25; SlamDropForce = { x = 2.0; y = -10.0; } "
       "ShockRangeMax = 30.0; ShockDamageMax = 30.0;"},
      {"kamikaze", GadgetMan::kGadget_Kamikaze, EquipEnum::kEquip_Kamikaze,
       "CanPunchSelf = false; CanPunchMoving = true; TargetOffset = { x = 10.0; y = 0.0; } "
       "TargetSize = { x = 20.0; y = 20.0; } PrePunchLength = 0.5; Duration = 1.0; BurnSpeed = 120.0; "
       "VehicleStopAngle = 30.0; DebugLines = false; FixedOffset = false; NumOfPunches = 1; "
       "ShockRangeMax = 30.0; ShockDamageMax = 30.0;"},
      {"blow torch", GadgetMan::kGadget_BlowTorch, EquipEnum::kEquip_BlowTorch,
       "CanPunchSelf = false; CanPunchMoving = true; TargetOffset = { x = 10.0; y = 0.0; } "
       "TargetSize = { x = 10.0; y = 10.0; } Duration = 2.0; DebugLines = false; FixedOffset = false; "
       "NumOfPunches = 1; ReleaseSound = \"\"; TorchSound = \"\"; ShockRangeMax = 15.0; ShockDamageMax = 5.0; "
       "NumberOfUses = 1; BurnSpeed = 60.0; GibletSpawnInterval = 0.0;"},
  };
  QebPtr<BaseTurnStats> pStats = new BaseTurnStats;
  pStats->SetWaterLevel(-5000.0f, false);
  for (const Kind& kind : kKinds) {
    // -1 stands for the match itself; 2 is a simulation. Each kind runs in both with the same
    // keys.
    for (const int32_t iSimID : {-1, 2}) {
      SCOPED_TRACE(std::string(kind.pszName) + (iSimID == -1 ? ", in the match" : ", in a simulation"));
      QebPtr<QebScript::Datum> pDatum = gadgettest::ParseEquip(kind.pszKeys);
      ASSERT_TRUE(pDatum);
      BaseGadget* pGadget = m_pMan->GetGadget(kind.iGadget);
      ASSERT_NE(pGadget, nullptr);
      // Set before SetUp and Select, so the whole run, from set-up to deployment, is under this
      // ID.
      pGadget->SetSimulationID(iSimID);
      pGadget->SetUp(kind.equip, pDatum.Get());
      GadgetParams params = gadgettest::StandingParams();
      pGadget->Select(&params);
      // Both start as false. In the match, a true afterwards must come from the deployment; in the
      // simulation, a false shows that the turn was not touched.
      pStats->SetWeaponSelectAllowed(false);
      pStats->SetTurnTimerRunning(false);
      // A thinking player's plan presses fire on the gadget itself.
      if (iSimID == -1)
        gadgettest::Send(kPositive, "ZarnFireWeapon");
      else
        pGadget->SetInputValue(BaseGadget::kInput_Fire, 1.0f);
      gadgettest::TickOwner(*pGadget, params, false);
      // Without this check the simulated run would also pass for a gadget that did not deploy. The
      // second run uses the same gadget and expects 1 again, so the count must start over for each
      // use.
      EXPECT_EQ(pGadget->GetDeploymentCount(), 1u);
      EXPECT_EQ(pStats->IsWeaponSelectAllowed(), iSimID == -1);
      EXPECT_EQ(pStats->IsTurnTimerRunning(), iSimID == -1);
      // Put away while the simulation ID is still set, so the shutdown does not run as part of the
      // match. The ID is then restored, because the gadget belongs to the shared manager.
      pGadget->Deselect(&params);
      pGadget->SetSimulationID(-1);
    }
  }
}
