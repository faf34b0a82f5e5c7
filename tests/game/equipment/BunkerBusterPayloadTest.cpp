// Bunker busters: boring from the first landscape contact, going off on
// land that cannot be dug, near a creature and after the bored distance,
// the look-ahead for land, the resumed velocity, the fire sound and
// restored blocks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "PayloadBlockChecks.h"
#include "PayloadTestWorld.h"
#include "tests/common/worldsystem/WS_BakedTestSupport.h"
#include "game/audio/SoundMan.h"
#include "game/equipment/BunkerBusterPayload.h"
#include "game/equipment/PayloadEnum.h"
#include "game/matchspec/MatchSpec.h"

namespace {

using payload_test_world::PayloadTestWorld;

class BunkerBusterPayloadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_pSounds = new SoundMan;
    // A short bore, so that the test lays little land.
    m_pWorld = std::make_unique<PayloadTestWorld>([] { PayloadTestWorld::SetTweak(21, "BoreDist", "30.0"); });
  }
  void TearDown() override {
    m_pWorld.reset();
    m_pSounds = nullptr;
  }
  // Falling straight down at a legacy point.
  BunkerBusterPayload* Drop(int32_t iKind, float x, float y, float vy = 6.0f) {
    return static_cast<BunkerBusterPayload*>(m_pWorld->Spawn(iKind, x, y, 0.0f, vy));
  }
  // A column of land entities below the legacy point, 8 units apart.
  std::vector<physics_world_test::WorldTestEntity*> LayLand(float x, float yTop, int iCount) {
    std::vector<physics_world_test::WorldTestEntity*> land;
    for (int i = 0; i < iCount; ++i)
      land.push_back(m_pWorld->AddEntity(TaskType_Land, x, yTop + 8.0f * static_cast<float>(i)));
    return land;
  }
  uint32_t CountSounds(const char* pszEvent) {
    uint32_t n = 0;
    while (m_pSounds->GetFiredEventCount() > 0)
      if (m_pSounds->TakeFiredEvent().m_Event == pszEvent) ++n;
    return n;
  }
  void MoveTo(BunkerBusterPayload* p, float x, float y) {
    p->SetLegacyPositionXY(x, y);
    p->SaveLastMotion();
  }

  QebPtr<SoundMan> m_pSounds;
  std::unique_ptr<PayloadTestWorld> m_pWorld;
};

// Something of the world system's that cannot be dug in the box of 1.5
// widths by 4 about the point one height below the bomb sets it off at a
// land contact, as indestructible land does; a cell just outside the box,
// or land that can be dug inside it, lets it bore.
TEST_F(BunkerBusterPayloadTest, AWorldSystemHitInTheBoxUnderTheBombSetsItOffAtTheContact) {
  bool bSetUp = false;
  WS_BakingStates* pStates = bakedtest::PrepareBakedGrid(&bSetUp);
  ASSERT_NE(pStates, nullptr);
  WS_BakingStates& states = *pStates;
  // A bomb of a wider mask than this world's own, so that the half width
  // more shows.
  int32_t iWideMask = -1;
  CollisionVec2 size = {0.0f, 0.0f};
  {
    BunkerBusterPayload* pProbe = Drop(PayloadEnum::kPayload_BunkerBuster, 0.0f, 0.0f);
    ASSERT_NE(pProbe, nullptr);
    for (int32_t iMask = 1; iMask < 64 && iWideMask < 0; ++iMask) {
      pProbe->SetTaskTypeAndMask(TaskType_Missile, iMask);
      size = pProbe->GetCollisionSize();
      if (size.x >= 6.0f && size.x <= 32.0f && size.y >= 1.0f && size.y <= 32.0f) iWideMask = iMask;
    }
    pProbe->SetTaskTypeAndMask(TaskType_Missile, BunkerBusterPayload::kMaskId);
    pProbe->RemoveFromPlay();
  }
  ASSERT_GE(iWideMask, 0);
  // The box's columns and rows about its centre (world units).
  const int32_t iWidth = static_cast<int32_t>(1.5f * size.x);
  const int32_t iLeft = -iWidth / 2;
  const int32_t iRight = iLeft + iWidth - 1;
  const int32_t iBelow = -static_cast<int32_t>(size.y);
  struct Case {
    const char* pszName;
    int32_t iDx, iDy;
    bool bIndestructible, bGoesOff;
  };
  const Case kCases[] = {
      {"straight below", 0, iBelow, true, true},
      {"at the box's last column, past the bomb's own width", iRight, iBelow, true, true},
      {"at its first column", iLeft, iBelow, true, true},
      {"at its top row", 0, iBelow + 2, true, true},
      {"at its bottom row", 0, iBelow - 1, true, true},
      {"one column past it", iRight + 1, iBelow, true, false},
      {"one row under it", 0, iBelow - 2, true, false},
      {"land that can be dug straight below", 0, iBelow, false, false},
  };
  float x = 100.0f;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.pszName);
    BunkerBusterPayload* p = Drop(PayloadEnum::kPayload_BunkerBuster, x, -200.0f);
    ASSERT_NE(p, nullptr);
    p->SetTaskTypeAndMask(TaskType_Missile, iWideMask);
    auto land = LayLand(x, -180.0f, 4);
    x += 60.0f;
    const CollisionVec2 world = p->GetPosition();
    const int32_t iCellX = static_cast<int32_t>(world.x) + c.iDx;
    const int32_t iCellY = static_cast<int32_t>(world.y) + c.iDy;
    states.Clear();
    states.SetCell(static_cast<uint32_t>(iCellX + 4096), static_cast<uint32_t>(iCellY + 2048), true,
                   c.bIndestructible, 0);
    p->Collide(land[0], 3);
    EXPECT_EQ(p->IsExplodeRequested(), c.bGoesOff);
    EXPECT_EQ(p->GetBunkerBlock().m_Boring, c.bGoesOff ? 0 : 1);
    p->SetTaskTypeAndMask(TaskType_Missile, BunkerBusterPayload::kMaskId);
    p->RemoveFromPlay();
  }
  states.Clear();
  if (bSetUp) WS_System::DestroyInstance();
}

// Indestructible land sets it off at its first contact, with no boring;
// on land that can be dug the first contact starts the bore at the point
// of entry and keeps BoreSpeed of the impact velocity.
TEST_F(BunkerBusterPayloadTest, TheFirstLandContactBoresOrOnIndestructibleLandGoesOff) {
  float x = 100.0f;
  for (const bool bIndestructible : {true, false}) {
    MatchSpec::SetLandIndestructible(bIndestructible);
    for (const int32_t iKind : {PayloadEnum::kPayload_BunkerBuster, PayloadEnum::kPayload_MegaBunkerBuster,
                                PayloadEnum::kPayload_TripleBunkerBuster}) {
      BunkerBusterPayload* p = Drop(iKind, x, -200.0f);
      ASSERT_NE(p, nullptr) << iKind;
      auto land = LayLand(x, -180.0f, 8);
      x += 60.0f;
      p->Collide(land[0], 3);
      EXPECT_EQ(p->IsExplodeRequested(), bIndestructible) << iKind;
      EXPECT_EQ(p->GetBunkerBlock().m_Boring, bIndestructible ? 0 : 1) << iKind;
      if (!bIndestructible) {
        EXPECT_FLOAT_EQ(p->GetBunkerBlock().m_EntryPoint[0], p->GetLegacyPosition().x);
        EXPECT_FLOAT_EQ(p->GetBunkerBlock().m_EntryPoint[1], -200.0f);
        EXPECT_FLOAT_EQ(p->GetBunkerBlock().m_SavedVelocity[1], 6.0f * 0.5f) << iKind;
        // A second contact while boring keeps the velocity as it is.
        p->SetVelocityXY(0.0f, 2.0f);
        p->Collide(land[0], 3);
        EXPECT_FLOAT_EQ(p->GetBunkerBlock().m_SavedVelocity[1], 2.0f) << iKind;
      }
      m_pWorld->Tick();
      EXPECT_EQ(p->IsInPlay(false, false), !bIndestructible) << iKind;
    }
  }
  MatchSpec::SetLandIndestructible(false);
}

// A creature within the gouge radius sets it off at the first point, one
// unit at a time towards the creature, within the shock range min of its
// box; a creature further off does nothing.
TEST_F(BunkerBusterPayloadTest, ACreatureWithinTheGougeRadiusSetsItOffAtTheFirstPointWithinShockRangeMin) {
  struct Case {
    float fDx, fDy;
    bool bGoesOff;
  };
  const Case kCases[] = {{12.0f, 0.0f, true}, {-9.0f, 9.0f, true}, {0.0f, 14.0f, true}, {60.0f, 0.0f, false}};
  float x = 100.0f;
  for (const Case& c : kCases) {
    BunkerBusterPayload* p = Drop(PayloadEnum::kPayload_BunkerBuster, x, -300.0f, 0.0f);
    ASSERT_NE(p, nullptr);
    physics_world_test::WorldTestEntity* pZarn =
        m_pWorld->AddEntity(TaskType_Zarn, x + c.fDx, -300.0f + c.fDy);
    x += 200.0f;
    const float fShockMinSq = p->GetBunkerBlock().m_ShockMinSq;
    ASSERT_GT(p->GetBunkerBlock().m_GougeRadiusSq, 0.0f);
    const uint32_t uBefore = m_pWorld->m_pExplosions->GetStartedCount();
    const CollisionVec2 from = p->GetLegacyPosition();
    m_pWorld->Tick();
    EXPECT_EQ(p->IsInPlay(false, false), !c.bGoesOff) << c.fDx << " " << c.fDy;
    EXPECT_EQ(m_pWorld->m_pExplosions->GetStartedCount(), uBefore + (c.bGoesOff ? 1u : 0u));
    if (!c.bGoesOff) continue;
    const uint32_t uCount = m_pWorld->m_pExplosions->GetCount();
    ASSERT_GE(uCount, 1u);
    const XVector2f at = m_pWorld->m_pExplosions->GetEntry(uCount - 1).m_Desc.GetPosition();
    // Within shock range min of the box, and the step before was not.
    EXPECT_LE(pZarn->GetDistanceSqTo({at.x, at.y}), fShockMinSq) << c.fDx << " " << c.fDy;
    const float fLength = std::sqrt(c.fDx * c.fDx + c.fDy * c.fDy);
    const CollisionVec2 before = {at.x - c.fDx / fLength, at.y - c.fDy / fLength};
    const float fStepped = std::hypot(at.x - from.x, at.y - from.y);
    if (fStepped > 0.5f) {
      EXPECT_GT(pZarn->GetDistanceSqTo(before), fShockMinSq) << c.fDx << " " << c.fDy;
    }
    // Whole steps along the line to the creature.
    EXPECT_NEAR(fStepped, std::round(fStepped), 1e-3f);
  }
}

// Of several entities within the gouge radius the one the walk of the
// table meets last (the greatest id) gives the way to step; an entity whose
// collision is off (out of the physics lists: removed from play, or an
// inert crate) sets nothing off.
TEST_F(BunkerBusterPayloadTest, TheNearEntityWithTheGreatestIdLeadsAndOnesWithoutCollisionAreNotSeen) {
  BunkerBusterPayload* p = Drop(PayloadEnum::kPayload_BunkerBuster, 100.0f, -300.0f, 0.0f);
  ASSERT_NE(p, nullptr);
  // Right beside it, with their collision off: one out of play, one in play.
  physics_world_test::WorldTestEntity* pRegistered = m_pWorld->m_pPhysics->Add(TaskType_Zarn, 2, 104.0f, -300.0f, 0);
  pRegistered->SetCollisionActive(false);
  physics_world_test::WorldTestEntity* pInactive = m_pWorld->m_pPhysics->Add(TaskType_Crate, 2, 96.0f, -300.0f, 0);
  pInactive->AddToPlay();
  pInactive->SetCollisionActive(false);
  ASSERT_LT(pRegistered->GetDistanceSqTo(p->GetLegacyPosition()), p->GetBunkerBlock().m_GougeRadiusSq);
  EXPECT_FALSE(p->CheckProximity());
  EXPECT_TRUE(p->IsInPlay(false, false));
  // Two creatures in play on either side: the later one (to the left) leads.
  physics_world_test::WorldTestEntity* pRight = m_pWorld->AddEntity(TaskType_ZarnMoving, 112.0f, -300.0f);
  physics_world_test::WorldTestEntity* pLeft = m_pWorld->AddEntity(TaskType_Zarn, 88.0f, -300.0f);
  ASSERT_GT(pLeft->GetCollisionID(0), pRight->GetCollisionID(0));
  // Not of the impact set: giblets nearer still are passed over.
  m_pWorld->AddEntity(TaskType_Giblet, 101.0f, -300.0f);
  const uint32_t uBefore = m_pWorld->m_pExplosions->GetCount();
  EXPECT_TRUE(p->CheckProximity());
  ASSERT_EQ(m_pWorld->m_pExplosions->GetCount(), uBefore + 1);
  const XVector2f at = m_pWorld->m_pExplosions->GetEntry(uBefore).m_Desc.GetPosition();
  EXPECT_LT(at.x, 100.0f);
  EXPECT_FLOAT_EQ(at.y, -300.0f);
  EXPECT_LE(pLeft->GetDistanceSqTo({at.x, at.y}), p->GetBunkerBlock().m_ShockMinSq);
}

// The bored distance counts only while boring, from the point of entry;
// with no land ahead the bore ends, a new contact starts it again and the
// count goes on; past BoreDist it goes off where it is.
TEST_F(BunkerBusterPayloadTest, TheBoredDistanceCountsOnlyWhileBoringAndSetsItOffPastBoreDist) {
  BunkerBusterPayload* p = Drop(PayloadEnum::kPayload_BunkerBuster, 100.0f, -200.0f);
  ASSERT_NE(p, nullptr);
  ASSERT_FLOAT_EQ(p->GetBunkerBlock().m_BoreDist, 30.0f);
  auto land = LayLand(100.0f, -196.0f, 12);
  p->Collide(land[0], 3);
  ASSERT_EQ(p->GetBunkerBlock().m_Boring, 1);
  MoveTo(p, 100.0f, -190.0f);
  m_pWorld->Tick();
  ASSERT_EQ(p->GetBunkerBlock().m_Boring, 1);
  EXPECT_NEAR(p->GetBunkerBlock().m_Bored, 10.0f, 1e-4f);
  // Out of the land: the bore ends and the flight counts nothing.
  MoveTo(p, 400.0f, -190.0f);
  m_pWorld->Tick();
  EXPECT_EQ(p->GetBunkerBlock().m_Boring, 0);
  const float fBored = p->GetBunkerBlock().m_Bored;
  MoveTo(p, 400.0f, -170.0f);
  m_pWorld->Tick();
  EXPECT_FLOAT_EQ(p->GetBunkerBlock().m_Bored, fBored);
  // Back in the land: the count goes on from the new point of entry.
  MoveTo(p, 100.0f, -180.0f);
  p->Collide(land[0], 3);
  EXPECT_FLOAT_EQ(p->GetBunkerBlock().m_EntryPoint[1], -180.0f);
  MoveTo(p, 100.0f, -168.0f);
  m_pWorld->Tick();
  EXPECT_TRUE(p->IsInPlay(false, false));
  EXPECT_NEAR(p->GetBunkerBlock().m_Bored, fBored + 12.0f, 1e-4f);
  const uint32_t uBefore = m_pWorld->m_pExplosions->GetStartedCount();
  MoveTo(p, 100.0f, -158.0f);
  m_pWorld->Tick();
  EXPECT_FALSE(p->IsInPlay(false, false));
  EXPECT_GE(m_pWorld->m_pExplosions->GetStartedCount(), uBefore + 1);
}

// A bomb stopped inside the land takes up its saved velocity again; the
// fire sound plays once per drop, on the first update.
TEST_F(BunkerBusterPayloadTest, AStoppedBombResumesItsSavedVelocityAndTheFireSoundPlaysOncePerDrop) {
  for (int iDrop = 0; iDrop < 2; ++iDrop) {
    CountSounds("");
    BunkerBusterPayload* p =
        Drop(PayloadEnum::kPayload_BunkerBuster, 100.0f + 200.0f * static_cast<float>(iDrop), -200.0f);
    ASSERT_NE(p, nullptr);
    auto land = LayLand(p->GetLegacyPosition().x, -196.0f, 12);
    m_pWorld->Tick();
    EXPECT_EQ(CountSounds(BunkerBusterPayload::kFireSound), 1u) << iDrop;
    p->Collide(land[0], 3);
    p->SetVelocityXY(0.0f, 0.0f);
    m_pWorld->Tick(3);
    EXPECT_FLOAT_EQ(p->GetVelocity().x, 0.0f);
    EXPECT_FLOAT_EQ(p->GetVelocity().y, 3.0f);
    EXPECT_EQ(CountSounds(BunkerBusterPayload::kFireSound), 0u) << iDrop;
    p->RemoveFromPlay();
  }
}

// The look-ahead walks from the point ahead back to the bomb in steps of
// the smaller half size; a mask without size makes a single query instead
// of dividing by zero.
TEST_F(BunkerBusterPayloadTest, TheLookAheadQueriesPointsBackToTheBombAndOnceWithoutAMaskSize) {
  BunkerBusterPayload* p = Drop(PayloadEnum::kPayload_BunkerBuster, 100.0f, -200.0f);
  ASSERT_NE(p, nullptr);
  const BunkerBusterPayload::BunkerBlock& b = p->GetBunkerBlock();
  ASSERT_GT(b.m_HalfWidth, 0.0f);
  uint32_t uQueries = 0;
  EXPECT_FALSE(p->IsLandAhead(&uQueries));
  const float fReach = b.m_GougeRadius + b.m_HalfHeight;
  const float r = std::fmin(b.m_HalfWidth, b.m_HalfHeight);
  EXPECT_EQ(uQueries, static_cast<uint32_t>(std::floor(fReach / r)) + 1u);
  // Land just before the bomb is found on the way back.
  m_pWorld->AddEntity(TaskType_Land, 100.0f, -200.0f + 0.5f * fReach);
  EXPECT_TRUE(p->IsLandAhead());
  // A restored block without a mask size.
  std::vector<uint8_t> saved(p->GetDataSize());
  p->SaveData(saved.data());
  BunkerBusterPayload::BunkerBlock zero = b;
  zero.m_HalfWidth = zero.m_HalfHeight = 0.0f;
  std::memcpy(saved.data(), &zero, sizeof(zero));
  p->RestoreData(saved.data());
  ASSERT_FLOAT_EQ(p->GetBunkerBlock().m_HalfWidth, 0.0f);
  p->IsLandAhead(&uQueries);
  EXPECT_EQ(uQueries, 1u);
}

TEST_F(BunkerBusterPayloadTest, ARestoredBlockItCannotUseIsRefusedWhole) {
  BunkerBusterPayload* p = Drop(PayloadEnum::kPayload_BunkerBuster, 100.0f, -200.0f);
  ASSERT_NE(p, nullptr);
  const payload_test_world::SpoiltBlock<BunkerBusterPayload::BunkerBlock> kCases[] = {
      {"boring 2", [](BunkerBusterPayload::BunkerBlock& b) { b.m_Boring = 2; }},
      {"bored NaN",
       [](BunkerBusterPayload::BunkerBlock& b) { b.m_Bored = std::numeric_limits<float>::quiet_NaN(); }},
      {"negative radius", [](BunkerBusterPayload::BunkerBlock& b) { b.m_GougeRadius = -1.0f; }},
      {"infinite half width",
       [](BunkerBusterPayload::BunkerBlock& b) { b.m_HalfWidth = std::numeric_limits<float>::infinity(); }},
      {"handle -2", [](BunkerBusterPayload::BunkerBlock& b) { b.m_DigEffect = -2; }},
  };
  payload_test_world::ExpectSpoiltBlocksRefused(p, &BunkerBusterPayload::GetBunkerBlock,
                                                &BunkerBusterPayload::IsValidBlock, kCases);
}

}  // namespace
