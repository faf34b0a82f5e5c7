// The walking animals: the walk over steps, drops, cliffs and walls, the
// jump's force, the attack animation's hold, the owner's movement while an
// animal is in play, the sheep's trigger, the barbecued and electric
// sheep's timers, and their logical blocks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "PayloadTestWorld.h"
#include "game/audio/SoundMan.h"
#include "game/equipment/AnimalPayload.h"
#include "game/equipment/BarbecuedSheepPayload.h"
#include "game/equipment/ElectricSheepPayload.h"
#include "game/equipment/AgileOldLadyPayload.h"
#include "game/equipment/MinionPayload.h"
#include "game/equipment/OldLadyPayload.h"
#include "game/equipment/SkunkPayload.h"
#include "game/equipment/GoatOnARopePayload.h"
#include "game/equipment/SheepOnARopePayload.h"
#include "game/world/GoatRopePhysics.h"
#include "game/world/NinjaRopePhysics.h"
#include "game/app/GameOptions.h"
#include "game/equipment/SuperFlatulenceSheepPayload.h"
#include "game/equipment/SuperSheepPayload.h"
#include "game/match/BaseTurnStats.h"
#include "game/vehicles/CrateMan.h"
#include "game/equipment/PayloadEnum.h"
#include "game/equipment/SheepPayload.h"
#include "game/input/InputSystem.h"
#include "game/input/LogicalGuiInput.h"
#include "game/world/LandscapeCollisionMask.h"
#include "tests/game/input/LogicalGuiInputFeed.h"

namespace {

using payload_test_world::PayloadTestWorld;

// The land: solid from legacy y = g_afGround[column] down, per 16-unit
// column from legacy x = 0 (64 columns); outside them, solid from y = 100.
float g_afGround[64];
// The division is rounded down, not cut toward zero, so x = -8 falls into column -1 and gets the
// outside level of 100. A plain cast would put it in column 0. For example, x = 320 is the first
// point of column 20.
float GroundAt(float x) {
  const int32_t i = static_cast<int32_t>(std::floor(x / 16.0f));
  return i >= 0 && i < 64 ? g_afGround[i] : 100.0f;
}
// A roof: solid from legacy y = g_fRoof up.
float g_fRoof = -1000.0f;
// World y points up and legacy y down, so the sign is turned before comparing. World y -100 is
// legacy 100, which is solid over ground at 100.
bool IsSolid(float fWorldX, float fWorldY) { return -fWorldY >= GroundAt(fWorldX) || -fWorldY <= g_fRoof; }
// Whether any column under the world rectangle has land inside it.
bool AnySolidIn(const CollisionRect& r) {
  // The rectangle's lowest edge is tested against the ground and, in the loop, its highest edge
  // against the roof. Taking the smaller and larger value makes the result independent of which
  // edge is named top.
  const float fLow = std::fmin(r.top, r.bottom);
  // The span is widened to whole units and sampled at each unit, so a 16-unit column that the
  // rectangle only touches is met too.
  for (float x = std::floor(std::fmin(r.left, r.right)); x <= std::ceil(std::fmax(r.left, r.right)); x += 1.0f)
    if (-fLow >= GroundAt(x) || -std::fmax(r.top, r.bottom) <= g_fRoof) return true;
  return false;
}

// Sets up a complete world per test on an adjustable strip of land. The ground array and the roof
// are globals, because the land hooks are plain functions that can reach nothing else. A test
// shapes them before it sets an animal down, since the resting place is searched on the land as it
// is then.
class AnimalPayloadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Both values are global and would otherwise carry the land of the previous test over into
    // this one.
    for (float& f : g_afGround) f = 100.0f;
    g_fRoof = -1000.0f;
    for (const char* psz : {"ZarnFireWeapon", "ZarnAltFireWeapon", "ZarnLeft", "ZarnRight", "ZarnUp", "ZarnDown"})
      if (InputSystem::FindChannel(psz) < 0) InputSystem::AddChannel(psz);
    LogicalGuiInput::Initialise();
    // The rope animals make their rope controllers by class, as the
    // program registers them.
    for (const XEntityClass* pClass : {&NinjaRopePhysics::c_class, &GoatRopePhysics::c_class})
      if (Qebmo::GetInstance()->FindClass(*pClass->GetClassId()) == nullptr)
        Qebmo::GetInstance()->RegisterClass(const_cast<XEntityClass*>(pClass));
    m_pSounds = new SoundMan;
    m_pWorld = std::make_unique<PayloadTestWorld>();
    m_pWorld->m_pPhysics->AddLandEntity();
    LandscapeCollisionMask::LandState land;
    land.pfnIsSolid = &IsSolid;
    land.pfnAnySolidIn = &AnySolidIn;
    LandscapeCollisionMask::SetLandState(land);
  }
  void TearDown() override {
    // The world is taken down while the sound manager still exists, and the land hooks are cleared
    // last, once nothing in the world can ask them.
    m_pWorld.reset();
    m_pSounds = nullptr;
    LandscapeCollisionMask::SetLandState({});
  }
  // An animal of the kind facing the way given, set down resting on the
  // ground at x.
  AnimalPayload* Animal(int32_t iKind, float x, float fDir, bool bAltFire = false, int32_t iLauncher = -1) {
    // The direction travels as the horizontal drop velocity, 1 or -1, from which the animal takes
    // its facing. The velocity itself is set to zero below, so the animal starts at rest.
    const float afPosVel[4] = {x, 10.0f, fDir, 0.0f};
    PayloadDrop drop(iKind, afPosVel, -1);
    drop.m_AltFire = bAltFire ? 1 : 0;
    // 30 s are 1800 ticks at 60 a second, long enough that the fuse does not end an animal in the
    // middle of a test that runs for a few hundred ticks.
    drop.m_FuseTime = 30.0f;
    drop.m_Launcher = iLauncher;
    auto* p = static_cast<AnimalPayload*>(m_pWorld->SpawnDrop(drop));
    if (p == nullptr) return nullptr;
    p->SetVelocityXY(0.0f, 0.0f);
    Rest(p, x);
    return p;
  }
  // The cast is unchecked, so the kind passed must be one whose class derives from SheepPayload.
  SheepPayload* Sheep(float x, float fDir, int32_t iKind = PayloadEnum::kPayload_Sheep, bool bAltFire = false) {
    return static_cast<SheepPayload*>(Animal(iKind, x, fDir, bAltFire));
  }
  uint32_t InPlay(int32_t iKind) const {
    uint32_t n = 0;
    for (uint32_t i = 0; i < m_pWorld->m_pMan->GetPoolSize(iKind); ++i) {
      // A handle is the kind times the pool size plus the place in the pool, which is why places
      // can be walked without a list of live payloads. Empty places give null and are skipped.
      BasePayload* q = m_pWorld->m_pMan->GetPayloadByHandle(static_cast<uint32_t>(iKind) * PayloadMan::kMaxPerPool + i);
      if (q != nullptr && q->IsInPlay(false, false)) ++n;
    }
    return n;
  }
  // Onto the lowest free point above the ground at x, at rest.
  static void Rest(AnimalPayload* p, float x) {
    // The search goes downward in whole units from above the land. The first loop leaves a roof if
    // there is one, and the second stops at the last free point whose next unit collides. The
    // limit of 200 ends both when nothing is met.
    float y = -40.0f;
    while (y < 200.0f && p->QueryCollisionAt(x, y) != nullptr) y += 1.0f;  // out of a roof
    while (y < 200.0f && p->QueryCollisionAt(x, y + 1.0f) == nullptr) y += 1.0f;
    p->SetLegacyPositionXY(x, y);
    p->SetVelocityXY(0.0f, 0.0f);
  }
  void Walk(AnimalPayload* p, AnimalPayload::Tunables t) {
    p->SetTunables(t);
  }
  // A plain walker for the tests to vary: speed 100 is 2 pixels a tick, rises up to 6 are climbed,
  // and the jump angles of 0 keep a blocked animal from jumping. Each test changes just the fields
  // it is about.
  static AnimalPayload::Tunables Plain() {
    AnimalPayload::Tunables t;
    t.m_WalkSpeed = 100;
    t.m_WalkHeight = 6;
    t.m_CliffHeight = 8;
    t.m_JumpDownAngle = 0;
    t.m_JumpDownSpeed = 100;
    t.m_JumpClearAngle = 0;
    t.m_JumpClearSpeed = 100;
    t.m_RoofProximityDist = 12.0f;
    t.m_JumpSteepDist = 100.0f;
    return t;
  }
  static void Send(int32_t iKind, const char* pszChannel, float fValue) {
    logicalinputtest::Send(iKind, InputSystem::FindChannel(pszChannel), fValue);
  }

  QebPtr<SoundMan> m_pSounds;
  std::unique_ptr<PayloadTestWorld> m_pWorld;
};

TEST_F(AnimalPayloadTest, WalkSpeed100MovesTwoPixelsATickOnFlatGroundEitherWay) {
  for (const float fDir : {1.0f, -1.0f}) {
    // The starting points lie far enough from the ends of the strip for five ticks in either
    // direction.
    SheepPayload* p = Sheep(fDir > 0.0f ? 300.0f : 500.0f, fDir);
    ASSERT_NE(p, nullptr);
    p->SetTunables(Plain());
    const CollisionVec2 start = p->GetLegacyPosition();
    for (int32_t i = 1; i <= 5; ++i) {
      m_pWorld->Tick();
      // The steps are whole pixels, so exact comparison works: after 5 ticks the animal is 10
      // pixels from its start.
      EXPECT_EQ(p->GetLegacyPosition().x, start.x + 2.0f * fDir * static_cast<float>(i));
      EXPECT_EQ(p->GetLegacyPosition().y, start.y);
    }
    EXPECT_EQ(p->GetFacing(), fDir > 0.0f ? 1 : 0);
    // Still at its full value after a tick, so walking renews the timer and does not let it run
    // down.
    EXPECT_EQ(p->GetAnimalBlock().m_WalkTimer, AnimalPayload::kWalkTimerSecs);
    p->RemoveFromPlay();
  }
}

// Ground from a column boundary on either higher or lower than where the
// sheep stands, walked toward from the left: what the walking steps do.
TEST_F(AnimalPayloadTest, StepsAndDropsWithinTheHeightsAreWalkedAndACliffIsJumpedOrExploded) {
  // The drop of 7 lies inside CliffHeight 8 and is walked, while 30 is far outside and is a cliff.
  // There JumpDownAngle decides: 60 means a jump at that angle, and -1 an explosion.
  struct Case {
    float fStep;  // the next column's ground, relative (+ is lower)
    int32_t iJumpDown;
    bool bWalked;      // stands on the next column after crossing
    bool bJumped;      // left the ground with a jump
    bool bExploded;    // gone within two ticks of reaching the edge
  };
  const Case kCases[] = {
      {-6.0f, 0, true, false, false},    // a rise of WalkHeight is climbed
      {-7.0f, 0, false, false, false},   // a higher one blocks
      {7.0f, 0, true, false, false},     // ground CliffHeight below the start point is walked down to
      {30.0f, 60, false, true, false},   // a cliff with JumpDownAngle 60
      {30.0f, -1, false, false, true},   // ... with -1
  };
  for (const Case& c : kCases) {
    for (float& f : g_afGround) f = 100.0f;
    for (int32_t i = 20; i < 64; ++i) g_afGround[i] = 100.0f + c.fStep;  // from x 320 on
    // From 290 the edge at 320 is 30 pixels away, so the first ticks are plain walking on flat
    // ground.
    SheepPayload* p = Sheep(290.0f, 1.0f);
    ASSERT_NE(p, nullptr);
    AnimalPayload::Tunables t = Plain();
    t.m_JumpDownAngle = c.iJumpDown;
    p->SetTunables(t);
    const float y0 = p->GetLegacyPosition().y;
    bool bJumped = false, bGone = false;
    // 24 ticks at 2 pixels reach 338, beyond the 330 used below as proof that the edge was
    // crossed. A sheep that turned at the edge stays well short of it.
    for (int32_t i = 0; i < 24 && !bGone; ++i) {
      // What the physics step keeps: the last position, which the point
      // queries sweep from.
      p->SaveLastMotion();
      m_pWorld->Tick();
      bGone = !p->IsInPlay(false, false);
      // Legacy y points down, so a negative vertical speed means that the sheep has left the
      // ground upward.
      if (!bGone && p->GetVelocity().y < 0.0f) {
        bJumped = true;
        const CollisionVec2 v = p->GetVelocity();
        // The angle is measured from straight up, hence atan2(x, -y): 0 is vertical and 90 would
        // be level to the right.
        EXPECT_NEAR(std::atan2(v.x, -v.y) * 180.0 / 3.14159265358979, 60.0, 1e-3);
        break;
      }
    }
    EXPECT_EQ(bJumped, c.bJumped) << c.fStep;
    EXPECT_EQ(bGone, c.bExploded) << c.fStep;
    if (!c.bJumped && !c.bExploded) {
      const CollisionVec2 at = p->GetLegacyPosition();
      EXPECT_EQ(at.x >= 330.0f, c.bWalked) << c.fStep << " at " << at.x;
      if (c.bWalked) {
        // A walked step must leave the sheep resting on the new ground, higher or lower by exactly
        // the step.
        EXPECT_EQ(at.y, y0 + c.fStep) << c.fStep;
      }
    }
    if (p->IsInPlay(false, false)) p->RemoveFromPlay();
  }
}

TEST_F(AnimalPayloadTest, BlockedWithJumpClearAngleZeroItTurnsEachTimeAndNeverJumps) {
  // A pit two columns wide with walls higher than the walk height.
  g_afGround[19] = g_afGround[22] = 80.0f;
  // Columns 20 and 21 form the floor, from x 320 to 352. The walls on both sides stand 20 above
  // it, more than three times the walk height of 6, so the sheep is blocked either way.
  SheepPayload* p = Sheep(336.0f, 1.0f);
  ASSERT_NE(p, nullptr);
  p->SetTunables(Plain());
  int32_t iTurns = 0, iFacing = p->GetFacing();
  for (int32_t i = 0; i < 120; ++i) {
    m_pWorld->Tick();
    // Checked after each tick, because a short jump could begin and end between two later looks.
    ASSERT_EQ(p->GetVelocity().y, 0.0f) << i;
    if (p->GetFacing() != iFacing) ++iTurns;
    iFacing = p->GetFacing();
    ASSERT_GE(p->GetLegacyPosition().x, 320.0f);
    ASSERT_LT(p->GetLegacyPosition().x, 352.0f);
  }
  // 120 ticks at 2 pixels are 240 pixels of walking in a pit 32 wide, which leaves ample room for
  // four turns.
  EXPECT_GE(iTurns, 4);
}

// The water's edge and a roof over a jump: what one walking step does on
// flat ground.
TEST_F(AnimalPayloadTest, AtTheWaterItStopsOnePixelAboveAndJumpsOrGoesOffAndARoofCancelsAJump) {
  // In each case exactly one walking step is made. The first two cases put the water above the
  // ground, the last two keep it out of reach and compare the same jump without and with a roof.
  struct Case {
    float fWater;  // legacy level; 1000 is none in reach
    float fRoof;   // legacy y of the roof's underside
    int32_t iJumpClear;
    bool bJumped, bExploding;
    float fY;  // where it stands after the step (NaN: unchanged)
  };
  const float kSame = std::nanf("");
  const Case kCases[] = {
      {90.0f, -1000.0f, 30, true, false, 89.0f},   // water: 1 above it, then the jump
      {90.0f, -1000.0f, -1, false, true, 89.0f},   // ... or the explosion
      {1000.0f, -1000.0f, 30, true, false, kSame},  // a steep step asks for a jump
      {1000.0f, 80.0f, 30, false, false, kSame},    // land close above cancels it
  };
  for (const Case& c : kCases) {
    g_fRoof = c.fRoof;
    // The statistics are not handed to the sheep, so their mere existence puts the water level in
    // force. They are released at the end of each case so that the next starts with its own level.
    QebPtr<BaseTurnStats> pStats = new BaseTurnStats;
    pStats->SetWaterLevel(c.fWater, true);
    SheepPayload* p = Sheep(300.0f, 1.0f);
    ASSERT_NE(p, nullptr);
    AnimalPayload::Tunables t = Plain();
    t.m_JumpClearAngle = c.iJumpClear;
    t.m_JumpClearSpeed = 100;
    // With a steepness distance of 0, flat ground is already enough to ask for a jump, so no slope
    // has to be built.
    t.m_JumpSteepDist = 0.0f;  // every step is steep enough
    t.m_RoofProximityDist = 12.0f;
    p->SetTunables(t);
    const float y0 = p->GetLegacyPosition().y;
    p->SaveLastMotion();
    m_pWorld->Tick();
    // The difference of the two addresses is the index of the case, printed so that a failure can
    // be found in the table.
    EXPECT_EQ(p->GetVelocity().y < 0.0f, c.bJumped) << (&c - kCases);
    EXPECT_EQ(p->IsExplodeRequested(), c.bExploding) << (&c - kCases);
    // NaN in the table stands for "as before". It must be recognised with isnan, since NaN
    // compares unequal even to itself. With water at 90 the sheep must stand at 89.
    EXPECT_EQ(p->GetLegacyPosition().y, std::isnan(c.fY) ? y0 : c.fY) << (&c - kCases);
    p->RemoveFromPlay();
    pStats = nullptr;
  }
}

TEST_F(AnimalPayloadTest, InAnAISimulationItPassesThroughCratesAndOutsideOneItMeetsThem) {
  SheepPayload* p = Sheep(300.0f, 1.0f);
  ASSERT_NE(p, nullptr);
  physics_world_test::WorldTestEntity* pCrate = m_pWorld->AddEntity(TaskType_Crate, 320.0f, 90.0f);
  EXPECT_FALSE(p->IgnoresCollisionWith(pCrate));
  // A simulation ID of 0 or more marks a simulated payload and -1 a real one. Land still stops the
  // sheep in a simulation, otherwise its walk would have no ground.
  p->SetSimulationID(3);
  EXPECT_TRUE(p->IgnoresCollisionWith(pCrate));
  EXPECT_FALSE(p->IgnoresCollisionWith(m_pWorld->m_pPhysics->m_pLandEntity.Get()));
  // Put back before the world is taken down, so the sheep ends as an ordinary payload.
  p->SetSimulationID(-1);
}

TEST_F(AnimalPayloadTest, AJumpOfSpeed100WithRandomZeroAppliesAForceOfFive) {
  // This match type is the one in which the jump takes its random numbers from the training values
  // instead of a generator, which makes the forces below predictable.
  MatchSpec::SetType(static_cast<eMatchType>(1));
  SheepPayload* p = Sheep(300.0f, 1.0f);
  ASSERT_NE(p, nullptr);
  // The training values stand in for the random numbers, in turn.
  std::memcpy(const_cast<float*>(p->GetSheepBlock().m_TrainingRands), std::vector<float>{0.0f, 1.0f, 0, 0, 0, 0}.data(),
              6 * sizeof(float));
  // At mass 1 an applied force shows up as an equal change of velocity, so the velocity can be
  // read as the force.
  p->SetMass(1.0f);
  // Angle 0 is straight up, so the whole force goes into y. The first training value, 0, gives the
  // smallest force at speed 100, which is 5.
  p->Jump(0, 100);
  EXPECT_EQ(p->GetVelocity().x, 0.0f);
  EXPECT_FLOAT_EQ(p->GetVelocity().y, -5.0f);
  // Forces add to the velocity already there, so the first jump has to be wiped out before the
  // second is measured.
  p->SetVelocityXY(0.0f, 0.0f);
  p->Jump(90, 100);  // level, facing right, random 1
  // The second training value, 1, raises the force from 5 to 7. At angle 90 it goes fully into x,
  // and y is 0 only within rounding of the cosine.
  EXPECT_FLOAT_EQ(p->GetVelocity().x, 7.0f);
  EXPECT_NEAR(p->GetVelocity().y, 0.0f, 1e-6);
  EXPECT_EQ(p->GetAnimalBlock().m_CurrentAnim, AnimalPayload::kAnim_Jump);
  // The match type is static and would stay set for later tests.
  MatchSpec::SetType(static_cast<eMatchType>(0));
}

TEST_F(AnimalPayloadTest, TheAttackAnimationHoldsForItsLengthThenTheAskedStateFollows) {
  SheepPayload* p = Sheep(300.0f, 1.0f);
  ASSERT_NE(p, nullptr);
  p->SetTunables(Plain());
  p->SetAttackDuration(0.25f);
  p->SetAnimState(AnimalPayload::kAnim_Attack);
  int32_t iTicks = 0;
  // The limit of 60 ticks keeps the loop finite if the attack never ended.
  while (p->GetAnimalBlock().m_CurrentAnim == AnimalPayload::kAnim_Attack && iTicks < 60) {
    m_pWorld->Tick();
    ++iTicks;
    if (p->GetAnimalBlock().m_CurrentAnim == AnimalPayload::kAnim_Attack) {
      // Walking asks for the run animation on each tick, but while the attack holds, the request
      // only waits in m_NextAnim and is taken up when the time is over.
      EXPECT_EQ(p->GetAnimalBlock().m_NextAnim, AnimalPayload::kAnim_Run);
    }
  }
  // 0.25 s at 60 ticks a second are 15 ticks, with one tick of leeway for where the countdown is
  // tested.
  EXPECT_NEAR(iTicks, 15, 1);  // a quarter of a second
  EXPECT_EQ(p->GetAnimalBlock().m_CurrentAnim, AnimalPayload::kAnim_Run);
}

TEST_F(AnimalPayloadTest, TheOwnerMayNotMoveWhileItIsInPlayUnlessItsDataSaysSo) {
  SheepPayload* p = Sheep(300.0f, 1.0f);
  ASSERT_NE(p, nullptr);
  PayloadInputQuery q;
  p->HandleGadgetInput(q);
  // The sum stands for the three movement flags at once: 0 means each is refused, and 3 below
  // means each is granted. The fourth flag is left at 1 either way.
  EXPECT_EQ(q.m_Allow[0] + q.m_Allow[1] + q.m_Allow[2], 0);
  EXPECT_EQ(q.m_Allow[3], 1);
  AnimalPayload::Tunables t = Plain();
  t.m_CanMoveWhenDeployed = true;
  p->SetTunables(t);
  PayloadInputQuery q2;
  p->HandleGadgetInput(q2);
  EXPECT_EQ(q2.m_Allow[0] + q2.m_Allow[1] + q2.m_Allow[2], 3);
}

TEST_F(AnimalPayloadTest, ASheepGoesOffAtItsOwnControlsPressOrReleaseAsItsDataSays) {
  using namespace GadgetInputEvents;
  struct Case {
    bool bOnRelease, bAltFire;
    int32_t iKind;
    const char* pszChannel;
    bool bGone;
  };
  // A positive and a negative event both count as a press and a zero event as the release.
  // FireOnRelease swaps which of the two sets the sheep off, and a sheep dropped with the
  // alternative fire listens to that channel and no longer to the normal one.
  const Case kCases[] = {
      {false, false, kPositive, "ZarnFireWeapon", true},     {false, false, kNegative, "ZarnFireWeapon", true},
      {false, false, kZero, "ZarnFireWeapon", false},        {true, false, kPositive, "ZarnFireWeapon", false},
      {true, false, kZero, "ZarnFireWeapon", true},          {false, true, kPositive, "ZarnFireWeapon", false},
      {false, true, kPositive, "ZarnAltFireWeapon", true},
  };
  float x = 200.0f;
  for (const Case& c : kCases) {
    // Set before the drop, so that the sheep is launched under the setting of its case.
    PayloadTestWorld::SetTweak(17, "FireOnRelease", c.bOnRelease ? "true" : "false");
    SheepPayload* p = Sheep(x, 1.0f, PayloadEnum::kPayload_Sheep, c.bAltFire);
    x += 100.0f;
    ASSERT_NE(p, nullptr);
    p->SetTunables(Plain());
    // One tick in play before the event, so the input is sent to a sheep that is already running.
    m_pWorld->Tick();
    Send(c.iKind, c.pszChannel, c.iKind == kZero ? 0.0f : 1.0f);
    m_pWorld->Tick();
    EXPECT_EQ(!p->IsInPlay(false, false), c.bGone) << (&c - kCases) << " " << c.bOnRelease << c.bAltFire << c.pszChannel << c.iKind;
    if (p->IsInPlay(false, false)) p->RemoveFromPlay();
    // Input held in the nodes would otherwise reach the sheep of the next case.
    logicalinputtest::SendToEveryNode(kClear);
  }
}

TEST_F(AnimalPayloadTest, ASheepInTheSeaIgnoresItsTrigger) {
  using namespace GadgetInputEvents;
  SheepPayload* p = Sheep(300.0f, 1.0f);
  ASSERT_NE(p, nullptr);
  p->SetTunables(Plain());
  // Set before the press is sent, so that the tick which reads the trigger already finds the sheep
  // in the sea.
  p->SetInSea(true);
  Send(kPositive, "ZarnFireWeapon", 1.0f);
  m_pWorld->Tick();
  EXPECT_FALSE(p->IsExplodeRequested());
  EXPECT_EQ(p->GetAnimalBlock().m_ShownAnim, AnimalPayload::kAnim_Sink);  // it only shows sinking
  logicalinputtest::SendToEveryNode(kClear);
}

TEST_F(AnimalPayloadTest, ABarbecuedSheepLaysNothingInItsFirstSecondThenAtMostOneEveryHalfSecond) {
  auto* p = static_cast<BarbecuedSheepPayload*>(Sheep(300.0f, 1.0f, PayloadEnum::kPayload_BarbecuedSheep));
  ASSERT_NE(p, nullptr);
  auto fires = [this] {
    uint32_t n = 0;
    for (uint32_t i = 0; i < m_pWorld->m_pMan->GetPoolSize(PayloadEnum::kPayload_OilFire); ++i) {
      BasePayload* q = m_pWorld->m_pMan->GetPayloadByHandle(PayloadEnum::kPayload_OilFire * PayloadMan::kMaxPerPool + i);
      if (q != nullptr && q->IsInPlay(false, false)) ++n;
    }
    return n;
  };
  std::vector<int32_t> drops;
  for (int32_t t = 1; t <= 120; ++t) {
    // The count is taken directly around Jump and not around the tick, so that a new fire is known
    // to come from the jump itself.
    const uint32_t uBefore = fires();
    // Without this the pushes of 120 jumps would add up and carry the sheep away.
    p->SetVelocityXY(0.0f, 0.0f);
    p->Jump(30, 10);  // a jump every tick
    if (fires() > uBefore) drops.push_back(t);
    m_pWorld->Tick();
  }
  ASSERT_GE(drops.size(), 2u);
  // Tick 60 is the end of the first second, and 30 ticks are the half second that must lie between
  // two fires, even though a jump is made on every tick.
  EXPECT_GE(drops[0], 60);
  for (size_t i = 1; i < drops.size(); ++i) EXPECT_GE(drops[i] - drops[i - 1], 30);
}

TEST_F(AnimalPayloadTest, AnElectricSheepShocksFirstAfterOneAndAHalfSecondsAndSearchesEveryTickTillSomethingComes) {
  auto* p = static_cast<ElectricSheepPayload*>(Sheep(300.0f, 1.0f, PayloadEnum::kPayload_ElectricSheep));
  ASSERT_NE(p, nullptr);
  // Default tunables leave the walk speed at rest, so the sheep stays where the distances below
  // are measured from.
  p->SetTunables(AnimalPayload::Tunables{});  // standing still
  EXPECT_EQ(p->GetElectricBlock().m_ShockTimer, 1.5f);
  int32_t iTicks = 0;
  // An exact comparison with 0 works because the timer stops at 0 and stays there. From 1.5 s that
  // takes 90 ticks.
  while (p->GetElectricBlock().m_ShockTimer != 0.0f && iTicks < 200) {
    m_pWorld->Tick();
    ++iTicks;
  }
  EXPECT_NEAR(iTicks, 90, 1);
  EXPECT_EQ(p->FindTarget(), nullptr);
  m_pWorld->Tick(10);
  // The timer is not restarted by a search that finds nothing, so the next tick searches again.
  EXPECT_EQ(p->GetElectricBlock().m_ShockTimer, 0.0f);  // still looking
  const CollisionVec2 at = p->GetLegacyPosition();
  // The two creatures stand at the same height, 30 and 60 to the right, so only the horizontal
  // distance decides between them.
  physics_world_test::WorldTestEntity* pZarn = m_pWorld->AddEntity(TaskType_Zarn, at.x + 30.0f, at.y - 20.0f);
  m_pWorld->AddEntity(TaskType_Zarn, at.x + 60.0f, at.y - 20.0f);
  EXPECT_EQ(p->FindTarget(), pZarn);  // the nearer one
  m_pWorld->Tick();
  // Only a search that finds somebody starts the waiting time again, now with the regular delay in
  // place of the first 1.5 s.
  EXPECT_EQ(p->GetElectricBlock().m_ShockTimer, p->GetElectricBlock().m_ShockDelay);
}

// Every block: its size, a save and restore that gives the same bytes, and
// a bad byte that is refused whole.
TEST_F(AnimalPayloadTest, BlocksRoundTripByteForByteAndABadOneIsRefusedWhole) {
  // The saved bytes run from the most derived class to the base: the kind's own part, then the
  // animal's, then that of the missile. An offset equal to the kind's own size therefore hits the
  // first animal field, as for the sheep launcher with 60 and 60.
  struct Case {
    int32_t iKind;
    uint32_t uOwn;       // the kind's bytes in front of the animal's
    uint32_t uBadAt;     // an offset of a field with a range
  };
  const Case kCases[] = {
      {PayloadEnum::kPayload_Sheep, 60, 24},            // trigger input
      {PayloadEnum::kPayload_SheepLauncher, 60, 60},    // animal marker
      {PayloadEnum::kPayload_BarbecuedSheep, 72, 8},    // drop timer
      {PayloadEnum::kPayload_ElectricSheep, 76, 4},     // shock timer
      {PayloadEnum::kPayload_OldLady, 8, 4},            // gas timer
      {PayloadEnum::kPayload_AgileOldLady, 36, 0},      // an input value
      {PayloadEnum::kPayload_SmallMinion, 52, 4},       // hit timer
      {PayloadEnum::kPayload_BigMinion, 52, 12},        // reach
      {PayloadEnum::kPayload_SuperSheep, 68, 44},       // steering
      {PayloadEnum::kPayload_SuperFlatulenceSheep, 92, 0},  // gas timer
      {PayloadEnum::kPayload_SheepOnARope, 1124, 60},   // a rope point
      {PayloadEnum::kPayload_GoatOnARope, 1132, 4},     // the bounce multiplier
  };
  float x = 200.0f;
  for (const Case& c : kCases) {
    AnimalPayload* p = Animal(c.iKind, x, 1.0f);
    x += 100.0f;
    ASSERT_NE(p, nullptr);
    // A few ticks first, so that the blocks hold values from a running animal and not just those
    // of a new one.
    m_pWorld->Tick(3);
    // A plain missile supplies the size of the base part, so the table only has to state what each
    // animal adds.
    MissilePayload probe;
    EXPECT_EQ(p->GetDataSize(), c.uOwn + AnimalPayload::kOwnDataSize + probe.GetDataSize()) << c.iKind;
    std::vector<uint8_t> good(p->GetDataSize());
    p->SaveData(good.data());
    EXPECT_EQ(p->RestoreData(good.data()), good.size());
    std::vector<uint8_t> again(good.size());
    p->SaveData(again.data());
    EXPECT_EQ(again, good);
    std::vector<uint8_t> bad = good;
    const float fBad = std::nanf("");
    // Comparisons with NaN are false, so a float fails its range test. Read as a 32-bit integer
    // the same bytes make a huge number, which fails a range test as well.
    std::memcpy(bad.data() + c.uBadAt, &fBad, 4);
    m_pWorld->ClearReports();
    // A refused block still reports its full size, so a reader that steps through several blocks
    // by these sizes does not lose its place.
    EXPECT_EQ(p->RestoreData(bad.data()), good.size());
    EXPECT_TRUE(m_pWorld->Reported("block refused")) << c.iKind;
    p->SaveData(again.data());
    // The whole block is compared again, because the good bytes around the bad one must not have
    // been taken over either.
    EXPECT_EQ(again, good) << c.iKind;
    p->RemoveFromPlay();
  }
}

TEST_F(AnimalPayloadTest, NegativeWalkAndCliffHeightsAreClampedToZeroWithOneReport) {
  // The heights are read while a world is being set up, so the one from SetUp is dropped and
  // another made. The function passed in writes the two tweaks early enough to be seen.
  m_pWorld.reset();
  m_pWorld = std::make_unique<PayloadTestWorld>([] {
    PayloadTestWorld::SetTweak(17, "WalkHeight", "-4");
    PayloadTestWorld::SetTweak(17, "CliffHeight", "-9");
  });
  // Place 0 of the sheep pool is enough to look at, because the pooled payloads carry their
  // tunables without having been dropped.
  auto* p = static_cast<AnimalPayload*>(m_pWorld->m_pMan->GetPayloadByHandle(PayloadEnum::kPayload_Sheep * PayloadMan::kMaxPerPool));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->GetTunables().m_WalkHeight, 0);
  EXPECT_EQ(p->GetTunables().m_CliffHeight, 0);
  uint32_t uReports = 0;
  for (const QebAssertRecord& r : m_pWorld->m_pPhysics->m_Asserts.Records())
      if (r.strReport.find("CliffHeight >= 0") != std::string::npos) ++uReports;
  EXPECT_GT(uReports, 0u);
}


TEST_F(AnimalPayloadTest, AnOldLadyGassesAtTheDelayTwiceThenAtRandomSharesAndNotInTheSea) {
  auto* p = static_cast<OldLadyPayload*>(Animal(PayloadEnum::kPayload_OldLady, 300.0f, 1.0f));
  ASSERT_NE(p, nullptr);
  p->SetTunables(AnimalPayload::Tunables{});  // standing still
  std::vector<int32_t> gas;
  for (int32_t t = 1; t <= 360; ++t) {
    // A release is recognised by a rise in the number of gas clouds over one tick, so the list
    // holds the ticks at which gas came.
    const uint32_t uBefore = InPlay(PayloadEnum::kPayload_Poison);
    m_pWorld->Tick();
    if (InPlay(PayloadEnum::kPayload_Poison) > uBefore) gas.push_back(t);
  }
  ASSERT_GE(gas.size(), 3u);
  EXPECT_NEAR(gas[0], 120, 1);  // 2 s
  EXPECT_NEAR(gas[1], 240, 2);  // 4 s
  // A later wait is a random share of the 2 s delay, so at most 120 ticks, plus one for rounding.
  EXPECT_LE(gas[2] - gas[1], 121);
  // In the sea she releases nothing more.
  p->SetInSea(true);
  const uint32_t uBefore = InPlay(PayloadEnum::kPayload_Poison);
  const float fTimer = p->GetOldLadyBlock().m_GasTimer;
  m_pWorld->Tick(30);
  // The timer must stand still, which shows that she has stopped counting and is not merely
  // holding gas back.
  EXPECT_EQ(p->GetOldLadyBlock().m_GasTimer, fTimer);
  // Not more, instead of equal, because clouds released earlier may fade during the 30 ticks.
  EXPECT_LE(InPlay(PayloadEnum::kPayload_Poison), uBefore);
}

TEST_F(AnimalPayloadTest, AnAgileOldLadyJumpsAndGassesAtAPressOnTheGroundAndKeepsAPressInTheAir) {
  using namespace GadgetInputEvents;
  auto* p = static_cast<AgileOldLadyPayload*>(Animal(PayloadEnum::kPayload_AgileOldLady, 300.0f, 1.0f));
  ASSERT_NE(p, nullptr);
  p->SetTunables(AnimalPayload::Tunables{});
  // She is found in the payload node under her own handle, so the press below can reach her.
  EXPECT_TRUE(LogicalGuiInput::IsInNode(LogicalGuiInput::kNode_Payload, AgileOldLadyPayload::kInputKey, p->GetHandle()));
  // In the air: the press waits.
  p->SetLegacyPositionXY(300.0f, 40.0f);
  Send(kPositive, "ZarnFireWeapon", 1.0f);
  m_pWorld->Tick(3);
  // The high bit of the state stays set for as long as the press has not been used, here over
  // three ticks in the air.
  EXPECT_NE(p->GetAgileBlock().m_Trigger.GetState(0) & 0x80, 0);
  EXPECT_EQ(InPlay(PayloadEnum::kPayload_Poison), 0u);
  // Landed: it jumps, with its gas, and the press is used up.
  Rest(p, 300.0f);
  // The next check allows a single tick, so the ground has to be tested in that tick and not when
  // a running timer ends.
  p->ResetGroundTestTimer();
  m_pWorld->Tick();
  EXPECT_LT(p->GetVelocity().y, 0.0f);
  EXPECT_EQ(InPlay(PayloadEnum::kPayload_Poison), 1u);
  // Cleared by the jump, so that one press cannot give a second jump at the next landing.
  EXPECT_EQ(p->GetAgileBlock().m_Trigger.GetState(0), 0);
}

TEST_F(AnimalPayloadTest, ASkunkGassesBehindItEveryTenthOfASecondAfterTheFirstPressAndGoesOffAtTheSecond) {
  using namespace GadgetInputEvents;
  // The manager keeps no skunk pool; one made by its class takes a pool's
  // place and joins the tree as the pooled payloads do.
  QebPtr<BasePayload> pPool = PayloadMan::CreatePayloadOfKind(PayloadEnum::kPayload_Skunk);
  QebPtr<BasePayload> pOther = PayloadMan::CreatePayloadOfKind(PayloadEnum::kPayload_Skunk);
  ASSERT_TRUE(pPool->GetClass()->IsKindOf(&SkunkPayload::c_class));
  // Handles are built as the manager builds them, kind times pool size plus place, and the two
  // skunks get neighbouring ones. Their input links need different owners, or a press could not be
  // told apart between them.
  uint32_t uHandle = PayloadEnum::kPayload_Skunk * PayloadMan::kMaxPerPool;
  for (BasePayload* q : {pPool.Get(), pOther.Get()}) {
    q->SetPayloadID(PayloadEnum::kPayload_Skunk);
    q->SetHandle(uHandle++);
    m_pWorld->m_pMan->AddChild(q);
  }
  // Two skunks each hold a link of their own.
  auto* p = static_cast<SkunkPayload*>(pPool.Get());
  auto* q = static_cast<SkunkPayload*>(pOther.Get());
  EXPECT_TRUE(p->GetInputLink().IsRegistered());
  EXPECT_TRUE(q->GetInputLink().IsRegistered());
  EXPECT_NE(p->GetInputLink().GetOwner(), q->GetInputLink().GetOwner());
  // Holds where the gas appears relative to the skunk, first facing right and then left. An offset
  // of ten pixels behind gives -10 and +10, so the difference checked at the end is 20. That also
  // cancels out a fixed offset common to both directions.
  float afGasX[2] = {0.0f, 0.0f};
  for (const float fDir : {1.0f, -1.0f}) {
    const float afPosVel[4] = {300.0f, 10.0f, fDir, 0.0f};
    PayloadDrop drop(PayloadEnum::kPayload_Skunk, afPosVel, -1);
    // The drop is made directly and not through the world's helper, so the launch time has to be
    // filled in here.
    drop.m_SpawnTime = m_pWorld->m_pTaskMan->GetLogicalTime();
    drop.m_FuseTime = 30.0f;
    p->Drop(drop);
    p->SetVelocityXY(0.0f, 0.0f);
    Rest(p, 300.0f);
    p->SetTunables(AnimalPayload::Tunables{});
    m_pWorld->Tick(30);
    EXPECT_EQ(InPlay(PayloadEnum::kPayload_Poison), 0u);  // nothing before the first press
    Send(kPositive, "ZarnFireWeapon", 1.0f);
    m_pWorld->Tick();
    // The press is removed before the ticks that follow. A press still pending would count as the
    // second one and set the skunk off.
    logicalinputtest::SendToEveryNode(kClear);
    // The first press replaces the 30 s given at the drop by 5 s, which are 300 ticks and cover
    // the 30 observed below.
    EXPECT_EQ(p->GetFuseTimeRemaining(), 5.0f);  // PoisonTriggerFuseTimeSecs, whatever was left
    std::vector<int32_t> releases;
    for (int32_t t = 1; t <= 30; ++t) {
      const uint32_t uBefore = InPlay(PayloadEnum::kPayload_Poison);
      m_pWorld->Tick();
      if (InPlay(PayloadEnum::kPayload_Poison) > uBefore) releases.push_back(t);
    }
    ASSERT_GE(releases.size(), 3u) << fDir;
    // A tenth of a second is 6 ticks, so about five releases fit into the 30 ticks and at least
    // three are asked for.
    EXPECT_NEAR(releases[0], 6, 1);
    for (size_t i = 1; i < releases.size(); ++i) EXPECT_NEAR(releases[i] - releases[i - 1], 6, 1);
    // Where the gas lands, relative to the skunk (the same for every
    // release of a skunk standing still).
    for (uint32_t i = 0; i < m_pWorld->m_pMan->GetPoolSize(PayloadEnum::kPayload_Poison); ++i) {
      BasePayload* g = m_pWorld->m_pMan->GetPayloadByHandle(PayloadEnum::kPayload_Poison * PayloadMan::kMaxPerPool + i);
      if (g != nullptr && g->IsInPlay(false, false))
        afGasX[fDir > 0.0f ? 0 : 1] = g->GetLogicalBlock().m_DropWorldPosition[0] - p->GetLegacyPosition().x;
    }
    Send(kPositive, "ZarnFireWeapon", 1.0f);
    m_pWorld->Tick();
    EXPECT_FALSE(p->IsInPlay(false, false)) << fDir;
    logicalinputtest::SendToEveryNode(kClear);
    // The clouds of this round are taken out, because the second round starts by expecting none
    // and would otherwise also measure old positions.
    for (uint32_t i = 0; i < m_pWorld->m_pMan->GetPoolSize(PayloadEnum::kPayload_Poison); ++i) {
      BasePayload* g = m_pWorld->m_pMan->GetPayloadByHandle(PayloadEnum::kPayload_Poison * PayloadMan::kMaxPerPool + i);
      if (g != nullptr && g->IsInPlay(false, false)) g->RemoveFromPlay();
    }
  }
  // PoisonOffsetFaceX -10: ten pixels behind it either way.
  EXPECT_EQ(afGasX[1] - afGasX[0], 20.0f);
}

// Creatures of two teams around a minion launched by the first team's.
class MinionTestCreature : public physics_world_test::WorldTestEntity {
 public:
  // Lets a test choose the team that the minion compares with its launcher's. A value of -1 means
  // no team.
  int32_t GetTeamIndex() override { return m_iTeam; }
  int32_t m_iTeam = 0;
};

// A creature of the team in play on the ground at x, kept in the list.
MinionTestCreature* AddMinionTestCreature(std::vector<QebPtr<MinionTestCreature>>& kept, float x, int32_t iTeam) {
  QebPtr<MinionTestCreature> c = new MinionTestCreature;
  c->m_iTeam = iTeam;
  c->Place(TaskType_Zarn, 2, x, 90.0f, 0);
  c->AddToPlay();
  c->SetCollisionActive(true);
  // The list holds the reference that keeps the creature alive. The plain pointer returned is good
  // only as long as that list exists.
  kept.push_back(c);
  return c.Get();
}

TEST_F(AnimalPayloadTest, AMinionPunchesOthersNotTheLaunchersTeamAndLeavesAfterHitLimitPlusOne) {
  std::vector<QebPtr<MinionTestCreature>> creatures;
  auto add = [&](float x, int32_t iTeam) { return AddMinionTestCreature(creatures, x, iTeam); };
  // Launcher and teammate stand as close to the minion at 300 as the two foes do, on either side,
  // so it is the team and not the distance that spares them.
  MinionTestCreature* pLauncher = add(290.0f, 0);
  MinionTestCreature* pMate = add(302.0f, 0);
  MinionTestCreature* pFoeA = add(305.0f, 1);
  MinionTestCreature* pFoeB = add(295.0f, 1);
  auto* p = static_cast<MinionPayload*>(
      Animal(PayloadEnum::kPayload_SmallMinion, 300.0f, 1.0f, false, pLauncher->GetCollisionID(0)));
  ASSERT_NE(p, nullptr);
  p->SetTunables(AnimalPayload::Tunables{});
  // Only the launcher's collision ID was given at the drop, so the minion has looked the team up
  // through it.
  EXPECT_EQ(p->GetMinionBlock().m_LauncherTeam, 0);
  EXPECT_EQ(p->GetMinionBlock().m_HitLimit, 2u);
  std::vector<int32_t> punches;
  int32_t iGone = -1;
  for (int32_t t = 1; t <= 300 && iGone < 0; ++t) {
    const uint32_t uBefore = p->GetMinionBlock().m_Hits;
    m_pWorld->Tick();
    // Once it is out of play the block is not read any more, so the tick of leaving is not
    // mistaken for a punch.
    if (!p->IsInPlay(false, false)) iGone = t;
    else if (p->GetMinionBlock().m_Hits > uBefore) punches.push_back(t);
  }
  // The hit count is compared with the limit of 2 only after it has passed it, so there are three
  // punches, and the minion leaves on the tick after the third.
  ASSERT_EQ(punches.size(), 3u);
  EXPECT_EQ(iGone, punches[2] + 1);
  EXPECT_EQ(InPlay(PayloadEnum::kPayload_SmallMinion), 0u);
  // Both foes were hit at every punch (one hit count per check), the
  // teammate never.
  EXPECT_EQ(pFoeA->GetPendingDamage(0), 30);
  // 30 in total over three punches is 10 for each. Two foes hit by the same punch raise the hit
  // count just once, otherwise the minion would have left earlier.
  EXPECT_EQ(pFoeB->GetPendingDamage(0), 30);
  EXPECT_EQ(pMate->GetPendingDamage(0), 0);
  EXPECT_EQ(pLauncher->GetPendingDamage(0), 0);  // same team
}

// The launcher itself (here a creature of no team, which the team rule
// leaves out) is spared while "HitDelay" (1 s) has not passed since the
// launch: the first punch hits the foe beside it alone, the next one both.
TEST_F(AnimalPayloadTest, AMinionSparesItsLauncherUntilHitDelayHasPassedThenPunchesItToo) {
  std::vector<QebPtr<MinionTestCreature>> creatures;
  auto add = [&](float x, int32_t iTeam) { return AddMinionTestCreature(creatures, x, iTeam); };
  // Given team -1 on purpose: a shared team would spare the launcher throughout and hide the
  // effect of the delay.
  MinionTestCreature* pLauncher = add(295.0f, -1);
  MinionTestCreature* pFoe = add(305.0f, 1);
  auto* p = static_cast<MinionPayload*>(
      Animal(PayloadEnum::kPayload_SmallMinion, 300.0f, 1.0f, false, pLauncher->GetCollisionID(0)));
  ASSERT_NE(p, nullptr);
  p->SetTunables(AnimalPayload::Tunables{});
  ASSERT_EQ(p->GetMinionBlock().m_LauncherTeam, -1);
  std::vector<int32_t> punches;
  std::vector<int32_t> launcherDamage, foeDamage;
  for (int32_t t = 1; t <= 200 && punches.size() < 2; ++t) {
    const uint32_t uBefore = p->GetMinionBlock().m_Hits;
    m_pWorld->Tick();
    if (p->GetMinionBlock().m_Hits == uBefore) continue;
    punches.push_back(t);
    // Pending damage adds up, so the second value contains the first. That is why the foe's second
    // value must be larger and not merely above zero.
    launcherDamage.push_back(pLauncher->GetPendingDamage(0));
    foeDamage.push_back(pFoe->GetPendingDamage(0));
  }
  ASSERT_EQ(punches.size(), 2u);
  // The delay of 1 s is 60 ticks. One punch has to fall before that and the other after it, or the
  // comparison of the two would show nothing.
  EXPECT_LT(punches[0], 60) << "the first punch comes inside the launcher's grace";
  EXPECT_GE(punches[1], 60);
  EXPECT_GT(foeDamage[0], 0);
  EXPECT_EQ(launcherDamage[0], 0);
  EXPECT_GT(foeDamage[1], foeDamage[0]);
  EXPECT_GT(launcherDamage[1], 0);
}

TEST_F(AnimalPayloadTest, AMinionsFuseTakesItOutOfPlayWithoutAnExplosion) {
  auto* p = static_cast<MinionPayload*>(Animal(PayloadEnum::kPayload_BigMinion, 300.0f, 1.0f));
  ASSERT_NE(p, nullptr);
  p->SetTunables(AnimalPayload::Tunables{});
  // 0.1 s are 6 ticks, so the fuse has run out well within the 10 made here.
  p->SetFuse(0.1f);
  m_pWorld->Tick(10);
  EXPECT_FALSE(p->IsInPlay(false, false));
  EXPECT_EQ(m_pWorld->m_pExplosions->GetQueuedCount(), 0u);
}


// Adds a helper that gives the tests a sheep already in flight, so that each can begin with
// steering or with the second press.
class SuperSheepTest : public AnimalPayloadTest {
 protected:
  SuperSheepPayload* Launched(float x, int32_t iKind = PayloadEnum::kPayload_SuperSheep) {
    using namespace GadgetInputEvents;
    auto* p = static_cast<SuperSheepPayload*>(Animal(iKind, x, 1.0f));
    if (p == nullptr) return nullptr;
    p->SetTunables(AnimalPayload::Tunables{});
    // Legacy y 20 is 80 above the ground at 100. At 8 pixels a tick a full turn of 45 ticks is a
    // circle of 360 pixels, about 57 in radius, which fits into that height.
    p->SetLegacyPositionXY(x, 20.0f);  // high above the land
    Send(kPositive, "ZarnFireWeapon", 1.0f);
    m_pWorld->Tick();
    // The launch press is cleared, so that the next press sent by a test is seen as a new one.
    logicalinputtest::SendToEveryNode(kClear);
    return p;
  }
};

TEST_F(SuperSheepTest, TheFirstPressLaunchesItStraightUpAtEightAndHeldLeftTurnsItOnceIn45Ticks) {
  using namespace GadgetInputEvents;
  SuperSheepPayload* p = Launched(300.0f);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->GetSuperSheepBlock().m_FlightMode, SuperSheepPayload::kMode_Flying);
  EXPECT_EQ(p->GetVelocity().x, 0.0f);
  EXPECT_EQ(p->GetVelocity().y, -8.0f);
  // Left and right together turn it left.
  Send(kNegative, "ZarnLeft", -1.0f);
  Send(kPositive, "ZarnRight", 1.0f);
  m_pWorld->Tick(45);
  // The heading is counted in turns, so 45 ticks at 1/45 each make one full turn, and left is
  // negative. With both keys held the right one adds nothing. Rounding adds up over the ticks,
  // hence the tolerance.
  EXPECT_NEAR(p->GetSuperSheepBlock().m_Heading, -1.0f, 1e-4);
  // Let go: the heading stays.
  Send(kZero, "ZarnLeft", 0.0f);
  Send(kZero, "ZarnRight", 0.0f);
  const float fHeading = p->GetSuperSheepBlock().m_Heading;
  m_pWorld->Tick(10);
  // Without steering the heading is not changed at all, so an exact comparison is right here.
  EXPECT_EQ(p->GetSuperSheepBlock().m_Heading, fHeading);
  EXPECT_TRUE(p->IsInPlay(false, false));
}

TEST_F(SuperSheepTest, ASecondPressEndsTheFlightWithAThirdOfItsSpeedAndItThenGoesOffAtAContact) {
  using namespace GadgetInputEvents;
  SuperSheepPayload* p = Launched(300.0f);
  ASSERT_NE(p, nullptr);
  m_pWorld->Tick();
  Send(kPositive, "ZarnFireWeapon", 1.0f);
  m_pWorld->Tick();
  EXPECT_EQ(p->GetSuperSheepBlock().m_FlightMode, SuperSheepPayload::kMode_Falling);
  // The flight speed of 8 is divided by 3 and the direction kept, so the sheep goes on upward at
  // about 2.67.
  EXPECT_FLOAT_EQ(p->GetVelocity().y, -8.0f / 3.0f);
  // In flight the sheep moves itself. From here on the ordinary physics has to take over, or it
  // would never fall.
  EXPECT_FALSE(p->IsPhysicsSuspended());
  // Falling, the first contact with land sets it off.
  p->Collide(m_pWorld->m_pPhysics->m_pLandEntity.Get(), 3);
  EXPECT_TRUE(p->IsExplodeRequested());
}

TEST_F(SuperSheepTest, FlyingIntoLandRequestsTheExplosionAndBelowTheWaterItsExplosionIsTheUnderwaterOne) {
  SuperSheepPayload* p = Launched(300.0f);
  ASSERT_NE(p, nullptr);
  p->SetLegacyPositionXY(300.0f, 90.0f);  // its box ends 4 above the land
  p->SetVelocityXY(0.0f, 0.0f);
  // Movement is swept from the last stored position. Storing the new one keeps the sweep from
  // starting high up, where the sheep was before it was placed here.
  p->SaveLastMotion();
  // Heading down: the next move is into the land.
  const_cast<float&>(p->GetSuperSheepBlock().m_Heading) = 0.5f;
  // Called directly so that exactly one flight step is made. Half a turn points straight down, and
  // a step of 8 pixels is more than the 4 left above the land.
  p->UpdateFlight();
  EXPECT_TRUE(p->IsExplodeRequested());
  QebPtr<BaseTurnStats> pStats = new BaseTurnStats;
  // Smaller legacy values are higher, so a level of 50 puts the sheep at 90 under water, and 500
  // further down leaves it dry.
  pStats->SetWaterLevel(50.0f, true);
  ExplosionDesc desc;
  p->GetExplosionDesc(desc, p->GetLegacyPosition());
  EXPECT_STREQ(desc.m_SoundName, "Zarns/Weapons/WaterExplosion");
  pStats->SetWaterLevel(500.0f, true);
  ExplosionDesc dry;
  p->GetExplosionDesc(dry, p->GetLegacyPosition());
  EXPECT_STRNE(dry.m_SoundName, "Zarns/Weapons/WaterExplosion");
}

TEST_F(SuperSheepTest, UnderWaterItFliesAtFourAndAPressDoesNotEndTheFlight) {
  using namespace GadgetInputEvents;
  QebPtr<BaseTurnStats> pStats = new BaseTurnStats;
  pStats->SetWaterLevel(10.0f, true);  // the sheep at 20 is below it
  SuperSheepPayload* p = Launched(300.0f);
  ASSERT_NE(p, nullptr);
  p->SetInSea(true);
  m_pWorld->Tick();
  // Half of the 8 it flies at in the air, with the direction unchanged.
  EXPECT_EQ(p->GetVelocity().y, -4.0f);
  Send(kPositive, "ZarnFireWeapon", 1.0f);
  m_pWorld->Tick();
  // The same press that ends a flight in the air has no effect here.
  EXPECT_EQ(p->GetSuperSheepBlock().m_FlightMode, SuperSheepPayload::kMode_Flying);
}

TEST_F(SuperSheepTest, AFlatulenceSheepGassesAtItsFirstFlightTickThenAtItsIntervals) {
  SuperSheepPayload* p = Launched(300.0f, PayloadEnum::kPayload_SuperFlatulenceSheep);
  ASSERT_NE(p, nullptr);
  // The launch tick already contains the first flight step, and that step releases gas at once
  // instead of waiting for an interval.
  EXPECT_EQ(InPlay(PayloadEnum::kPayload_Poison), 1u);  // the launch tick's flight
  std::vector<int32_t> gas;
  for (int32_t t = 1; t <= 40; ++t) {
    const uint32_t uBefore = InPlay(PayloadEnum::kPayload_Poison);
    m_pWorld->Tick();
    if (InPlay(PayloadEnum::kPayload_Poison) > uBefore) gas.push_back(t);
  }
  ASSERT_GE(gas.size(), 1u);
  // 0.5 s at 60 ticks a second is 30 ticks, the shortest interval allowed.
  EXPECT_GE(gas[0], 30);  // FartSpeed 0.5 s at the least
  EXPECT_LE(gas[0], 61);
}


// Gives the rope animals something to hang from and a tick that also clears the input.
class RopeAnimalTest : public AnimalPayloadTest {
 protected:
  SheepOnARopePayload* Roper(int32_t iKind = PayloadEnum::kPayload_SheepOnARope) {
    // Set before the animal is made, because setting it down searches for a free place under the
    // roof.
    g_fRoof = 30.0f;  // land 30 above the ground's sheep
    auto* p = static_cast<SheepOnARopePayload*>(Animal(iKind, 300.0f, 1.0f));
    if (p != nullptr) p->SetTunables(AnimalPayload::Tunables{});
    return p;
  }
  void Press(const char* pszChannel) {
    using namespace GadgetInputEvents;
    Send(kPositive, pszChannel, 1.0f);
  }
  void Tick(int32_t n = 1) {
    for (int32_t i = 0; i < n; ++i) {
      m_pWorld->Tick();
      // A press lives for one tick only. Left in the nodes, it could be read again as another
      // press, which would fire or let go of the rope a second time.
      logicalinputtest::SendToEveryNode(GadgetInputEvents::kClear);
    }
  }
};

TEST_F(RopeAnimalTest, AFirePressIsConsumedAndHoldingItDoesNotFireAgain) {
  SheepOnARopePayload* p = Roper();
  ASSERT_NE(p, nullptr);
  ASSERT_NE(p->GetRopePhysics(), nullptr);
  EXPECT_EQ(p->GetRopeState(), NinjaRopePhysics::kState_Idle);
  Press("ZarnFireWeapon");
  Tick();
  EXPECT_NE(p->GetRopeState(), NinjaRopePhysics::kState_Idle);
  // Firing uses the press up, so the state is back to 0 after the same tick.
  EXPECT_EQ(p->GetRopeBlock().m_Input.GetState(SheepOnARopePayload::kInput_Fire), 0);
  // Held down (no new press), the rope is fired no more.
  const int32_t iState = p->GetRopeState();
  Tick(2);
  // The rope may take hold of the roof by itself during these ticks, so being attached is accepted
  // beside the unchanged state. Anything else would mean it was fired again or let go.
  EXPECT_TRUE(p->GetRopeState() == iState || p->GetRopeState() == NinjaRopePhysics::kState_Attached);
}

TEST_F(RopeAnimalTest, StickValuesWithinTheDeadZonesMoveNothing) {
  using namespace GadgetInputEvents;
  GameOptions::SetFloat("ControlDeadZones.NinjaRopeLeft", 0.3f);
  SheepOnARopePayload* p = Roper();
  ASSERT_NE(p, nullptr);
  // Exactly at the limit still counts as inside the dead zone, so 0.3 moves nothing, while 0.5
  // gives a full step of 1.
  Send(kNegative, "ZarnLeft", -0.3f);
  Tick();
  EXPECT_EQ(p->GetRopeBlock().m_Controls[SheepOnARopePayload::kInput_Left], 0);
  Send(kNegative, "ZarnLeft", -0.5f);
  Tick();
  EXPECT_EQ(p->GetRopeBlock().m_Controls[SheepOnARopePayload::kInput_Left], 1);
}

TEST_F(RopeAnimalTest, HangingItPassesThroughContactsAndAfterLettingGoTheFirstContactSetsItOff) {
  SheepOnARopePayload* p = Roper();
  ASSERT_NE(p, nullptr);
  physics_world_test::WorldTestEntity* pZarn = m_pWorld->AddEntity(TaskType_Zarn, 320.0f, 80.0f);
  Press("ZarnFireWeapon");
  Tick();
  // Without "HasFireAnim" the rope animation shows while the rope flies out.
  ASSERT_EQ(p->GetRopeState(), NinjaRopePhysics::kState_Firing);
  EXPECT_EQ(p->GetAnimalBlock().m_OnRope, 1);
  EXPECT_EQ(p->GetAnimalBlock().m_RopeFiring, 0);
  // The rope needs some ticks to fly to the roof. The limit of 60 ends the wait, and the check
  // after it then tells why the test stopped.
  for (int32_t i = 0; i < 60 && p->GetRopeState() != NinjaRopePhysics::kState_Attached; ++i) Tick();
  ASSERT_EQ(p->GetRopeState(), NinjaRopePhysics::kState_Attached) << "the rope never took hold";
  EXPECT_TRUE(p->IsOnRope());
  // On the rope, the contact is reported as not handled and sets nothing off. The same contact
  // after letting go must set the sheep off.
  EXPECT_FALSE(p->Collide(pZarn, 2));
  EXPECT_FALSE(p->IsExplodeRequested());
  Press("ZarnFireWeapon");  // let go
  Tick();
  EXPECT_EQ(p->GetRopeState(), NinjaRopePhysics::kState_Released);
  p->Collide(pZarn, 2);
  EXPECT_TRUE(p->IsExplodeRequested());
}

TEST_F(RopeAnimalTest, EnteringTheSeaWithTheRopeOutLetsTheSheepGo) {
  SheepOnARopePayload* p = Roper();
  ASSERT_NE(p, nullptr);
  Press("ZarnFireWeapon");
  for (int32_t i = 0; i < 60 && p->GetRopeState() != NinjaRopePhysics::kState_Attached; ++i) Tick();
  ASSERT_EQ(p->GetRopeState(), NinjaRopePhysics::kState_Attached);
  p->SetInSea(true);
  // The sheep lets go first, and the rope learns of it only in its own update, so the two states
  // are checked one tick apart.
  Tick();
  EXPECT_FALSE(p->IsOnRope());
  Tick();  // the rope notices its rider has gone
  EXPECT_NE(p->GetRopeState(), NinjaRopePhysics::kState_Attached);
}

TEST_F(RopeAnimalTest, TheSwishPlaysAtEachChangeOfSwingDirectionNotEveryTick) {
  using namespace GadgetInputEvents;
  SheepOnARopePayload* p = Roper();
  ASSERT_NE(p, nullptr);
  Press("ZarnFireWeapon");
  for (int32_t i = 0; i < 60 && p->GetRopeState() != NinjaRopePhysics::kState_Attached; ++i) Tick();
  ASSERT_EQ(p->GetRopeState(), NinjaRopePhysics::kState_Attached);
  // A baseline, since shooting and attaching the rope come before the part that is measured.
  const uint32_t uBefore = p->GetSwishCount();
  Send(kNegative, "ZarnLeft", -1.0f);
  Tick(5);
  Send(kZero, "ZarnLeft", 0.0f);
  Send(kPositive, "ZarnRight", 1.0f);
  Tick(5);
  Send(kZero, "ZarnRight", 0.0f);
  Send(kNegative, "ZarnLeft", -1.0f);
  Tick(5);
  // Left, right and left again are three directions over 15 ticks, and so three sounds. One per
  // tick would give 15.
  EXPECT_EQ(p->GetSwishCount() - uBefore, 3u);
}

TEST_F(RopeAnimalTest, ASlowReboundWithTheRopeFlagIsPushedOnceMore) {
  for (const int32_t iKind : {PayloadEnum::kPayload_SheepOnARope, PayloadEnum::kPayload_GoatOnARope}) {
    SheepOnARopePayload* p = Roper(iKind);
    ASSERT_NE(p, nullptr);
    // At mass 1 the extra push can be compared directly with the speed after the rebound.
    p->SetMass(1.0f);
    p->SetVelocityXY(-2.0f, -1.0f);
    p->SetRopeFlag(true);
    p->Rebound(nullptr);
    const CollisionVec2 v1 = p->GetVelocity();
    // The flag is used up by the rebound, so the push comes once and not at each later contact.
    EXPECT_FALSE(p->GetRopeFlag());
    // Without the flag the rebound alone.
    p->SetVelocityXY(-2.0f, -1.0f);
    p->Rebound(nullptr);
    const CollisionVec2 v0 = p->GetVelocity();
    // The sheep's extra push equals the speed after the rebound and doubles it. The goat's push is
    // a random 1 to 2 times that speed, so its total lies between 2 and 3 times, with a small
    // margin for rounding.
    if (iKind == PayloadEnum::kPayload_SheepOnARope) {
      EXPECT_FLOAT_EQ(v1.x, 2.0f * v0.x);
      EXPECT_FLOAT_EQ(v1.y, 2.0f * v0.y);
    } else {
      // MinimumBounce 1, multiplier 1: a kick of 1 to 2 times the speed.
      EXPECT_GE(std::fabs(v1.x), 2.0f * std::fabs(v0.x) - 1e-5f);
      EXPECT_LE(std::fabs(v1.x), 3.0f * std::fabs(v0.x) + 1e-5f);
    }
    p->RemoveFromPlay();
  }
}

TEST_F(RopeAnimalTest, ARestoredRopePointCountBeyondTheBlockIsRefusedWhole) {
  SheepOnARopePayload* p = Roper();
  ASSERT_NE(p, nullptr);
  Tick();
  std::vector<uint8_t> good(p->GetDataSize());
  p->SaveData(good.data());
  std::vector<uint8_t> bad = good;
  // The physics data is the last part of the saved block, so its beginning is found by counting
  // back from the end. This holds whatever the animal classes store in front of it.
  const uint32_t uCountAt =
      static_cast<uint32_t>(good.size()) - p->PhysicsEntity::GetDataSize() + offsetof(PhysicsEntity::Data, rope_count);
  // One more than the block has room for, the smallest count that has to be refused.
  const int32_t iTooMany = PhysicsEntity::kMaxRopePoints + 1;
  std::memcpy(bad.data() + uCountAt, &iTooMany, 4);
  m_pWorld->ClearReports();
  EXPECT_EQ(p->RestoreData(bad.data()), good.size());
  EXPECT_TRUE(m_pWorld->Reported("restored SheepOnARopePayload block refused"));
  std::vector<uint8_t> now(good.size());
  p->SaveData(now.data());
  EXPECT_EQ(now, good);
}

}  // namespace
