// The mech on land, in the program's headless round driven by the logical
// input feed: the land's angle under its part refreshed at most once a
// period and only after a move, the direction of a collision worked out
// from the part's four neighbouring points, and its footsteps, timed by its
// walk clip and hung from its foot locator.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "game/audio/SoundMan.h"
#include "game/creatures/Zarn.h"
#include "game/creatures/ZarnMan.h"
#include "game/effects/BaseParticleEffect.h"
#include "game/effects/EffectsMan.h"
#include "game/render/BaseMesh.h"
#include "game/vehicles/MechVehicle.h"
#include "game/vehicles/MechVehiclePart.h"
#include "game/world/PhysicsMan.h"
#include "tests/game/vehicles/VehicleMatchSupport.h"
#include "tests/game/vehicles/VehicleTestSupport.h"

namespace {

using namespace GadgetInputEvents;

class MechMatchTest : public vehicletest::VehicleMatchTest {
 protected:
  // The mech standing on the land, its part at rest; with clips, the clip
  // library on its shown mesh.
  bool StartWithMech(const vehicletest::TestClips* pClips = nullptr) {
    BaseVehicle* pVehicle = StartWithVehicle(kVehicle_Mech);
    if (pVehicle == nullptr || !pVehicle->GetClass()->IsKindOf(&MechVehicle::c_class)) return false;
    m_pMech = static_cast<MechVehicle*>(pVehicle);
    m_pPart = m_pMech->GetMechPart();
    if (m_pPart == nullptr) return false;
    if (pClips != nullptr) {
      BaseMesh* pMesh = m_pMech->GetCurrentMesh();
      if (pMesh == nullptr) return false;
      pMesh->SetClipLibrary(pClips->p);
    }
    return TickUntil([&] { return m_pPart->IsOnGround(false) && !m_pPart->IsJumping(); }, 600);
  }
  // Takes the mech as the current creature.
  bool GetIn() {
    Zarn* pZarn = ZarnMan::GetInstance()->GetCurrentZarnEntity();
    WalkUpTo(pZarn, m_pMech);
    Tick(60);
    PressEnterExit();
    return TickUntil([&] { return m_pMech->GetOccupantIndex() == pZarn->GetZarnIndex(); }, 60);
  }
  XVector2f LastLandAnglePos() const {
    const MechVehiclePart::MechPartData& d = m_pPart->GetMechPartData();
    return {d.m_LastLandAnglePos[0], d.m_LastLandAnglePos[1]};
  }
  XVector2f PartWorldPos() const {
    const CollisionVec2 at = m_pPart->GetLegacyPosition();
    return {at.x, -at.y};
  }

  MechVehicle* m_pMech = nullptr;
  MechVehiclePart* m_pPart = nullptr;
};

// The land's angle under the part: refreshed on the first tick back on the
// ground, then at most once every "LandAngleUpdatePeriodSecs" (0.25 s, 15
// ticks) and only when the part has moved since the last refresh; never
// while it stands still or flies. A walking part is woken by each of its
// steps, so it counts as on the ground again once it has stood for the
// ground test's interval: the refresh then follows at the place it stopped.
TEST_F(MechMatchTest, TheLandAngleIsRefreshedOnLandingThenAtMostOnceAPeriodAndOnlyAfterAMove) {
  ASSERT_TRUE(StartWithMech());
  ASSERT_FLOAT_EQ(m_pPart->GetLandAnglePeriod(), 0.25f);
  const auto timer = [&] { return m_pPart->GetMechPartData().m_LandAngleTimer; };
  // Standing: the place of the last refresh is where the part stands, and
  // no refresh moves it.
  const XVector2f standing = PartWorldPos();
  EXPECT_EQ(LastLandAnglePos(), standing);
  EXPECT_EQ(m_pPart->GetPartData().m_SurfaceAngle, 0.0f) << "flat land";
  for (int32_t i = 0; i < 40; ++i) {
    Tick();
    ASSERT_EQ(LastLandAnglePos(), standing) << i;
    ASSERT_TRUE(timer() >= 0.0f && timer() <= 0.25f) << i << ": " << timer();
  }
  // Nudged one unit while the period runs: the refresh waits for the end
  // of the period, then comes once, at the new place.
  ASSERT_TRUE(TickUntil([&] { return timer() == 0.25f; }, 20));
  const CollisionVec2 at = m_pPart->GetLegacyPosition();
  m_pPart->SetLegacyPositionXY(at.x + 1.0f, at.y);
  int32_t iWaited = 0;
  while (LastLandAnglePos() == standing && iWaited < 40) {
    Tick();
    ++iWaited;
  }
  EXPECT_GE(iWaited, 14) << "not before the period ran out";
  EXPECT_LE(iWaited, 16);
  EXPECT_EQ(LastLandAnglePos(), PartWorldPos());
  EXPECT_EQ(LastLandAnglePos().x, standing.x + 1.0f);
  const XVector2f nudged = LastLandAnglePos();
  Tick(60);
  EXPECT_EQ(LastLandAnglePos(), nudged) << "not moved since: no refresh";

  // In the air the timer is off; the first tick back on the ground
  // refreshes at once, where the part landed.
  m_pPart->MakeDynamic({nudged.x, nudged.y + 30.0f});
  ASSERT_TRUE(TickUntil([&] { return timer() == -1.0f; }, 10));
  ASSERT_TRUE(TickUntil([&] { return timer() != -1.0f; }, 600));
  EXPECT_EQ(LastLandAnglePos(), PartWorldPos()) << "refreshed on the first tick on the ground";

  // Walking right, then stopping: refreshes never closer than the period,
  // and once standing a last one where it stopped; then none.
  ASSERT_TRUE(GetIn());
  Tick(30);
  Feed(kPositive, "ZarnRight", 1.0f);
  std::vector<int32_t> refreshTicks;
  XVector2f last = LastLandAnglePos();
  const float fStartX = PartWorldPos().x;
  const auto watch = [&](int32_t iFrom, int32_t n) {
    for (int32_t i = iFrom; i < iFrom + n; ++i) {
      Tick();
      if (LastLandAnglePos() == last) continue;
      refreshTicks.push_back(i);
      EXPECT_EQ(LastLandAnglePos(), PartWorldPos()) << i;
      EXPECT_GT(LastLandAnglePos().x, last.x) << i << ": only after a move (to the right)";
      last = LastLandAnglePos();
    }
  };
  watch(0, 120);
  Feed(kZero, "ZarnRight", 0.0f);
  ASSERT_GT(PartWorldPos().x, fStartX + 20.0f) << "the mech walked";
  watch(120, 120);
  ASSERT_FALSE(refreshTicks.empty());
  for (size_t k = 1; k < refreshTicks.size(); ++k) EXPECT_GE(refreshTicks[k] - refreshTicks[k - 1], 15) << k;
  // A walking part stands on the ground: the angle follows it along the way,
  // once a period, not only once it stops.
  EXPECT_GE(std::count_if(refreshTicks.begin(), refreshTicks.end(), [](int32_t i) { return i < 120; }), 3);
  EXPECT_EQ(LastLandAnglePos(), PartWorldPos()) << "refreshed where it stopped";
  EXPECT_LT(refreshTicks.back(), 200) << "then no more while it stands";
}

// Walking into a wall higher than its step the mech keeps the flat land's
// height all the way, then stops against the wall, blocked. A jump made
// while it stays blocked is called off before it leaves the ground (the
// walker is back standing, the mech where it stood); backed away from the
// wall the block is over and the same jump takes off.
TEST_F(MechMatchTest, BlockedAgainstAWallTheMechsJumpIsCalledOffUntilItBacksAway) {
  ASSERT_TRUE(StartWithMech());
  ASSERT_TRUE(GetIn());
  // The land again, with a wall 40 high from 100 units right of the mech.
  const float fWallLeft = PartWorldPos().x + 100.0f;
  m_pMasks = gadgettest::BuildMatchLand([fWallLeft](WS_CollisionManager& collision) {
    collision.FillGirder(-1530.5f, kTop - 20.0f, 1469.5f, 20.0f, 0.0f);
    collision.FillGirder(1530.5f, kTop - 20.0f, 1469.5f, 20.0f, 0.0f);
    collision.FillGirder(fWallLeft + 20.0f, kTop + 20.0f, 20.0f, 20.0f, 0.0f);
  });
  Tick(30);
  const XVector2f rest = PartWorldPos();
  ASSERT_EQ(m_pPart->GetWalkerState(), WalkingVehiclePart::kWalkerState_Standing);
  Feed(kPositive, "ZarnRight", 1.0f);
  for (int32_t i = 0; i < 150 && !m_pPart->IsBlocked(); ++i) {
    Tick();
    ASSERT_NEAR(PartWorldPos().y, rest.y, 1.0f) << i << ": on flat land the walk keeps its height";
  }
  ASSERT_TRUE(m_pPart->IsBlocked()) << "at " << PartWorldPos().x << ", the wall from " << fWallLeft;
  EXPECT_GT(PartWorldPos().x, rest.x + 60.0f);
  EXPECT_LT(PartWorldPos().x, fWallLeft);
  // Released, it stands once its speed has run down.
  Feed(kZero, "ZarnRight", 0.0f);
  Tick(30);
  EXPECT_EQ(m_pPart->GetWalkerState(), WalkingVehiclePart::kWalkerState_Standing);
  EXPECT_TRUE(m_pMech->GetFlag(BaseVehicle::kFlag_Blocked));
  const XVector2f blocked = PartWorldPos();
  // Each jump, pressed against the wall: called off on the ground.
  for (const char* pszJump : {"ZarnJumpPrimary", "ZarnJumpSecondary"}) {
    Feed(kPositive, pszJump, 1.0f);
    Tick();
    Feed(kZero, pszJump, 0.0f);
    for (int32_t i = 0; i < 30; ++i) {
      Tick();
      ASSERT_FALSE(m_pPart->IsJumping() && m_pPart->GetWalkerState() != WalkingVehiclePart::kWalkerState_PreJump)
          << pszJump << " " << i;
    }
    EXPECT_EQ(m_pPart->GetWalkerState(), WalkingVehiclePart::kWalkerState_Standing) << pszJump;
    EXPECT_NEAR(PartWorldPos().x, blocked.x, 0.5f) << pszJump;
    EXPECT_NEAR(PartWorldPos().y, blocked.y, 0.5f) << pszJump;
  }
  // Backed away a few units, the block is over: the up jump leaves the ground.
  Feed(kPositive, "ZarnLeft", 1.0f);
  ASSERT_TRUE(TickUntil([&] { return PartWorldPos().x < blocked.x - 3.0f; }, 60));
  Feed(kZero, "ZarnLeft", 0.0f);
  Tick(20);
  EXPECT_FALSE(m_pMech->GetFlag(BaseVehicle::kFlag_Blocked));
  Feed(kPositive, "ZarnJumpSecondary", 1.0f);
  Tick();
  Feed(kZero, "ZarnJumpSecondary", 0.0f);
  float fHighest = PartWorldPos().y;
  for (int32_t i = 0; i < 40; ++i) {
    Tick();
    fHighest = std::max(fHighest, PartWorldPos().y);
  }
  EXPECT_GT(fHighest, blocked.y + 20.0f) << "the jump took off";
}

// The direction of a collision with the land, from the part's four
// neighbouring points. The part rests sunk one row into flat land: the
// points left, right and below hold the land and the one above is free, so
// the land lies below (3) whatever the sweep said. Just under the slab's
// underside the point below is the free one: the land lies above (1). One
// unit clear of the land, a single point or none holds it and the sweep's
// direction stands; so it does for a collidee that holds none.
TEST_F(MechMatchTest, ACollisionIsReportedFromTheSideTheLandHoldsThreeOfTheFourNeighbouringPoints) {
  ASSERT_TRUE(StartWithMech());
  PhysicsEntity* pLand = PhysicsMan::GetMainInstance()->GetLandEntity();
  ASSERT_NE(pLand, nullptr);
  const CollisionVec2 rest = m_pPart->GetLegacyPosition();
  const auto held = [&](float x, float y) { return m_pPart->QueryCollisionAt(x, y) == pLand; };
  ASSERT_TRUE(held(rest.x, rest.y));
  ASSERT_FALSE(held(rest.x, rest.y - 1.0f));
  // The lowest place in the slab whose next point down is free: the part
  // pressed against the slab's underside (legacy y grows downwards).
  float fUnder = rest.y;
  while (fUnder < rest.y + 400.0f && !(held(rest.x, fUnder) && !held(rest.x, fUnder + 1.0f))) fUnder += 1.0f;
  ASSERT_LT(fUnder, rest.y + 400.0f);
  const struct {
    const char* pszWhere;
    float y;
    int32_t iSwept;
    int32_t iExpected;
  } cases[] = {
      {"resting", rest.y, 2, 3},           {"resting", rest.y, 1, 3},
      {"resting", rest.y, 4, 3},           {"under the slab", fUnder, 3, 1},
      {"under the slab", fUnder, 2, 1},    {"one unit above", rest.y - 1.0f, 2, 2},
      {"two units above", rest.y - 2.0f, 4, 4},
  };
  for (const auto& c : cases) {
    m_pPart->SetLegacyPositionXY(rest.x, c.y);
    int32_t iDirection = c.iSwept;
    m_pPart->RefineCollisionDirection(pLand, iDirection);
    EXPECT_EQ(iDirection, c.iExpected) << c.pszWhere << ", swept " << c.iSwept;
  }
  // Another entity, far away, holds none of the points.
  m_pPart->SetLegacyPositionXY(rest.x, rest.y);
  Zarn* pFar = ZarnMan::GetInstance()->GetZarnEntity(0);
  ASSERT_NE(pFar, nullptr);
  int32_t iDirection = 2;
  m_pPart->RefineCollisionDirection(pFar, iDirection);
  EXPECT_EQ(iDirection, 2);
  m_pPart->RefineCollisionDirection(nullptr, iDirection);
  EXPECT_EQ(iDirection, 2);
}

// Walking on its 1 s walk clip the mech steps every half second: each step
// sounds and starts the right foot's particle (it faces right), hung from
// the "Particles.MoveLeft.Locator" locator of the mesh it shows, unturned,
// and gone two seconds later. Standing, it takes no steps.
TEST_F(MechMatchTest, WalkingTheMechStepsEveryHalfClipWithEffectsHungFromItsFootLocator) {
  vehicletest::NamedVehicleMesh named("ClipTestVehicle", kVehicle_Mech,
                                      {{"MoveRightAnim", "Walk"},
                                       {"FootstepSound", "Zarns/Vehicles/MechStep"},
                                       {"Particles.MoveLeft.Particle", "PFX_Skid"},
                                       {"Particles.MoveRight.Particle", "Trail_Smoke"},
                                       {"Particles.MoveLeft.Locator", "FootLocator"}});
  ASSERT_TRUE(named.IsNamed());
  vehicletest::TestClips clips({{"Walk", 1.0f}});
  ASSERT_TRUE(StartWithMech(&clips));
  QebPtr<SoundMan> pOwnSounds;
  if (SoundMan::GetInstance() == nullptr) pOwnSounds = new SoundMan;
  SoundMan* pSounds = SoundMan::GetInstance();
  ASSERT_NE(pSounds, nullptr);
  EffectsMan* pEffects = EffectsMan::GetInstance();
  ASSERT_NE(pEffects, nullptr);
  int32_t iTick = 0;
  std::vector<int32_t> stepTicks;
  const auto tick = [&](int32_t n) {
    for (int32_t i = 0; i < n; ++i, ++iTick) {
      Tick();
      for (FiredSoundEvent e = pSounds->TakeFiredEvent(); !e.m_Event.empty(); e = pSounds->TakeFiredEvent())
        if (e.m_Event == "Zarns/Vehicles/MechStep") stepTicks.push_back(iTick);
    }
  };
  ASSERT_TRUE(GetIn());
  tick(30);
  EXPECT_TRUE(stepTicks.empty()) << "standing, no steps";
  Feed(kPositive, "ZarnRight", 1.0f);
  tick(150);
  Feed(kZero, "ZarnRight", 0.0f);
  ASSERT_GE(stepTicks.size(), 4u);
  for (size_t k = 2; k < stepTicks.size(); ++k) EXPECT_NEAR(stepTicks[k] - stepTicks[k - 1], 30, 1) << k;
  EXPECT_NEAR(m_pMech->GetMechData().m_FootstepPeriod, 0.5f, 1e-6f);
  // The live steps' effects: the right foot's particle, hung unturned from
  // the foot locator of the mesh the mech shows.
  const BaseMesh* pMesh = m_pMech->GetCurrentMesh();
  ASSERT_NE(pMesh, nullptr);
  int32_t iLive = 0;
  for (int32_t i = 0; i < MechVehicle::kNumFootstepSlots; ++i) {
    const MechVehicle::FootstepSlot& slot = m_pMech->GetFootstepSlot(i);
    if (slot.m_Handle == -1) continue;
    ++iLive;
    const BaseParticleEffect* pEffect = pEffects->GetEffect(slot.m_Handle);
    ASSERT_NE(pEffect, nullptr) << i;
    const BaseParticleEffect::LogicalBlock& b = pEffect->GetLogicalBlock();
    EXPECT_STREQ(b.m_Name, "Trail_Smoke") << i;
    EXPECT_STREQ(b.m_ParentInfo.m_LocatorName, "FootLocator") << i;
    EXPECT_EQ(b.m_ParentInfo.m_ParentTrackableHandle[0], static_cast<int32_t>(pMesh->GetHandle())) << i;
    EXPECT_EQ(b.m_ParentInfo.m_Angle, 0.0f) << i;
    EXPECT_FALSE(pEffect->IsFlagSet(BaseParticleEffect::kFlag_AttachHierarchical)) << i;
  }
  // Steps of the last two seconds still show (150 ticks of walking: all of
  // them but those before tick 60).
  int32_t iRecent = 0;
  for (int32_t t : stepTicks) iRecent += t + 120 > iTick - 1 ? 1 : 0;
  EXPECT_EQ(iLive, iRecent);
  // Standing again: no more steps, and two seconds on every effect is gone.
  tick(10);
  const size_t uSteps = stepTicks.size();
  tick(130);
  EXPECT_EQ(stepTicks.size(), uSteps);
  for (int32_t i = 0; i < MechVehicle::kNumFootstepSlots; ++i) EXPECT_EQ(m_pMech->GetFootstepSlot(i).m_Handle, -1) << i;
}

// A jump clip's start is answered with whether the mech is not gliding.
TEST_F(MechMatchTest, AJumpClipStartIsAnsweredByWhetherTheMechIsNotGliding) {
  ASSERT_TRUE(StartWithMech());
  EXPECT_TRUE(m_pMech->OnJumpAnimStarted()) << "standing";
  const CollisionVec2 at = m_pPart->GetLegacyPosition();
  m_pPart->MakeDynamic({at.x, -at.y + 60.0f});
  m_pPart->SetVelocityXY(0.0f, 1.0f);
  m_pPart->Drive({0.0f, 1.0f});
  m_pPart->PartUpdate(0.0f);
  ASSERT_TRUE(m_pMech->IsGliding());
  EXPECT_FALSE(m_pMech->OnJumpAnimStarted());
}

}  // namespace
