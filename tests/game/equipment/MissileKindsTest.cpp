// The missile kinds: their table of settings (class, equipment id, task
// type, what they bounce off and what sets them off), bombs releasing their
// fragments, the holy hand grenade's fanfare, the sticky grenade's sticking,
// and dynamite's fuse sound.
#include <gtest/gtest.h>

#include <limits>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "PayloadTestWorld.h"
#include "game/audio/SoundMan.h"
#include "game/equipment/BananaFragmentPayload.h"
#include "game/equipment/CarpetBombPayload.h"
#include "game/equipment/ClusterBombPayload.h"
#include "game/equipment/ClusterFragmentPayload.h"
#include "game/equipment/DonkeyPayload.h"
#include "game/equipment/DynamitePayload.h"
#include "game/equipment/HolyHandGrenadePayload.h"
#include "game/equipment/MissilePayload.h"
#include "game/equipment/PayloadEnum.h"
#include "game/equipment/RagnavorPayload.h"
#include "game/equipment/StickyGrenadePayload.h"
#include "game/equipment/SuperBananaBombPayload.h"
#include "game/input/InputSystem.h"
#include "game/input/LogicalGuiInput.h"
#include "game/render/PostProcessor.h"
#include "game/tasktree/Property.h"
#include "qeb/xapp/TaskManager.h"
#include "qeb/xbase/XRandom.h"
#include "game/render/PP_Effect.h"
#include "game/render/PostEffectDesc.h"
#include "tests/game/input/LogicalGuiInputFeed.h"

namespace {

using payload_test_world::PayloadTestWorld;

// Runs the missile kinds in a test world, mostly by calling Collide or Explode directly or by
// ticking, since that world runs no physics of its own. Spawn drops a payload of a kind, its saved
// blocks and velocity show what it did, InPlay counts what a blast released and TakeSounds drains
// the sounds fired so far. The sound manager is made before the world and released after it, so
// payloads have one for the world's whole life. Simulation mode and the input tree are static and
// are set up around the steps that need them.
class MissileKindsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_pSounds = new SoundMan;
    m_pWorld = std::make_unique<PayloadTestWorld>();
  }
  void TearDown() override {
    m_pWorld.reset();
    m_pSounds = nullptr;
  }
  MissilePayload* Spawn(int32_t iKind, float x, float y = 30.0f) {
    return static_cast<MissilePayload*>(m_pWorld->Spawn(iKind, x, y));
  }
  // A handle is the kind times kMaxPerPool plus the slot, so slot 3 of kind 2 is 2 * kMaxPerPool +
  // 3. Each slot of the pool is visited, and payloads that are not in play are passed over.
  uint32_t InPlay(int32_t iKind) const {
    uint32_t n = 0;
    for (uint32_t i = 0; i < m_pWorld->m_pMan->GetPoolSize(iKind); ++i) {
      BasePayload* p =
          m_pWorld->m_pMan->GetPayloadByHandle(static_cast<uint32_t>(iKind) * PayloadMan::kMaxPerPool + i);
      if (p != nullptr && p->IsInPlay(false, false)) ++n;
    }
    return n;
  }
  // Taking an event removes it from the queue. Tests also call this just to throw away the sounds
  // of the set-up, so that the next call returns those of the step under test.
  std::vector<FiredSoundEvent> TakeSounds() {
    std::vector<FiredSoundEvent> out;
    while (m_pSounds->GetFiredEventCount() > 0) out.push_back(m_pSounds->TakeFiredEvent());
    return out;
  }

  QebPtr<SoundMan> m_pSounds;
  std::unique_ptr<PayloadTestWorld> m_pWorld;
};

TEST_F(MissileKindsTest, EveryKindHasItsClassIdTypeAndSets) {
  constexpr uint32_t A = MissilePayload::kSetA, B = MissilePayload::kSetB, B1 = MissilePayload::kSetB1,
                     B2 = MissilePayload::kSetB2;
  struct Case {
    int32_t iKind;
    const char* pszClass;
    int32_t iEquip;
    int32_t iTaskType;
    int32_t iRotation;
    uint32_t uCollideWith;  // collision-only set with the impact set
    uint32_t uImpact;
  };
  // Sets are bit masks indexed by task type. A kind whose impact set is 0 bounces off what it
  // meets and waits for its fuse or another trigger. Where the ocean bit is added to the collision
  // set alone, the sea is touched without setting the missile off. In the last rows the masks
  // 0x321F7E and 0x321F7C differ in the single bit 0x2, the land's.
  const Case kCases[] = {
      {PayloadEnum::kPayload_HolyHandGrenade, "HolyHandGrenadePayload", 4, TaskType_Missile, 1, A, 0},
      {PayloadEnum::kPayload_HolyMineGrenade, "HolyMineGrenadePayload", 75, TaskType_Missile, 1, A, 0},
      {PayloadEnum::kPayload_TurkeyBomb, "TurkeyBombPayload", 112, TaskType_Missile, 1, A, 0},
      {PayloadEnum::kPayload_StickyGrenade, "StickyGrenadePayload", 83, TaskType_Missile, 1, A, 0},
      {PayloadEnum::kPayload_GasGrenade, "GasGrenadePayload", 53, TaskType_Missile, 1, A, 0},
      {PayloadEnum::kPayload_ClusterBomb, "ClusterBombPayload", 2, TaskType_Missile, 1, B, 0},
      {PayloadEnum::kPayload_ClusterBombMk2, "ClusterBombMk2Payload", 54, TaskType_Missile, 1, B, 0},
      {PayloadEnum::kPayload_DelayedClusterBomb, "DelayedClusterBombPayload", 88, TaskType_Missile, 1, B, 0},
      {PayloadEnum::kPayload_ClusterFragment, "ClusterFragmentPayload", 42, TaskType_Missile, 1, A, A},
      {PayloadEnum::kPayload_ClusterFragmentMk2, "ClusterFragmentMk2Payload", 55, TaskType_Missile, 1, A, A},
      {PayloadEnum::kPayload_DelayedClusterFragment, "DelayedClusterFragmentPayload", 89, TaskType_Missile, 1,
       A, 0},
      {PayloadEnum::kPayload_MingVaseFragment, "MingVaseFragmentPayload", 101, TaskType_Missile, 1, A, A},
      {PayloadEnum::kPayload_BananaBomb, "BananaBombPayload", 3, TaskType_Missile, 1, A, 0},
      {PayloadEnum::kPayload_BananaFragment, "BananaFragmentPayload", 43, TaskType_Missile, 1, B, B},
      {PayloadEnum::kPayload_SuperBananaBomb, "SuperBananaBombPayload", 73, TaskType_Missile, 1, A, 0},
      {PayloadEnum::kPayload_SuperBananaFragment, "SuperBananaFragmentPayload", 74, TaskType_Missile, 1, A,
       0},
      {PayloadEnum::kPayload_Mortar, "MortarPayload", 41, TaskType_Missile, 1, B, B},
      {PayloadEnum::kPayload_MortarFragment, "MortarFragmentPayload", 44, TaskType_Missile, 2, B1, B1},
      {PayloadEnum::kPayload_StaticMortar, "StaticMortarPayload", 120, TaskType_Missile, 2,
       B | (1u << TaskType_Ocean), B},
      {PayloadEnum::kPayload_StaticMortarFragment, "StaticMortarFragmentPayload", 121, TaskType_Missile, 2,
       B2, B2},
      {PayloadEnum::kPayload_Dynamite, "DynamitePayload", 15, TaskType_Dynamite, 0, A, 0},
      {PayloadEnum::kPayload_PoisonedDynamite, "PoisonedDynamitePayload", 63, TaskType_Dynamite, 0, A, 0},
      {PayloadEnum::kPayload_MingVase, "MingVasePayload", 100, TaskType_Dynamite, 0, A, 0},
      {PayloadEnum::kPayload_BazookaPie, "BazookaPiePayload", 52, TaskType_Missile, 2,
       B | (1u << TaskType_Ocean), B},
      {PayloadEnum::kPayload_KX7Bazooka, "KX7BazookaPayload", 45, TaskType_Missile, 2,
       B | (1u << TaskType_Ocean), B},
      {PayloadEnum::kPayload_Donkey, "DonkeyPayload", 23, TaskType_Missile, 0, DonkeyPayload::kCollisionOnlySet, 0},
      {PayloadEnum::kPayload_AngryDonkey, "AngryDonkeyPayload", 66, TaskType_Missile, 0,
       DonkeyPayload::kCollisionOnlySet, 0},
      {PayloadEnum::kPayload_Ragnavor, "RagnavorPayload", 24, TaskType_Missile, 2, RagnavorPayload::kImpactSet,
       RagnavorPayload::kImpactSet},
      {PayloadEnum::kPayload_Rozeveradur, "RozeveradurPayload", 80, TaskType_Missile, 2,
       RagnavorPayload::kImpactSet, RagnavorPayload::kImpactSet},
      // Land only to collide with; every creature state but kamikazing,
      // mines, crates, sentry guns, magnets, barrels, vehicles, static guns.
      {PayloadEnum::kPayload_BunkerBuster, "BunkerBusterPayload", 21, TaskType_Missile, 3, 0x321F7Eu, 0x321F7Cu},
      {PayloadEnum::kPayload_MegaBunkerBuster, "MegaBunkerBusterPayload", 94, TaskType_Missile, 3, 0x321F7Eu,
       0x321F7Cu},
      {PayloadEnum::kPayload_TripleBunkerBuster, "TripleBunkerBusterPayload", 68, TaskType_Missile, 3, 0x321F7Eu,
       0x321F7Cu},
  };
  float x = 20.0f;
  // One world serves all rows, with each payload 40 units to the right of the one before.
  for (const Case& c : kCases) {
    MissilePayload* p = Spawn(c.iKind, x);
    x += 40.0f;
    ASSERT_NE(p, nullptr) << c.pszClass;
    EXPECT_EQ(std::string(p->GetClass()->GetName()), c.pszClass);
    EXPECT_EQ(p->GetEquipID(), c.iEquip) << c.pszClass;
    EXPECT_EQ(p->getTaskType(), c.iTaskType) << c.pszClass;
    EXPECT_EQ(p->GetMissileBlock().m_RotationMode, c.iRotation) << c.pszClass;
    EXPECT_EQ(static_cast<uint32_t>(p->GetPhysicsData().m_CollisionTypeMask), c.uCollideWith) << c.pszClass;
    EXPECT_EQ(p->GetImpactSet(), c.uImpact) << c.pszClass;
  }
  // Checked once after the loop, so a report from any of the kinds above fails the test.
  EXPECT_FALSE(m_pWorld->Reported("not built yet"));
  EXPECT_FALSE(m_pWorld->Reported("GetEquipID not overridden"));
}

TEST_F(MissileKindsTest, FragmentsGoOffOnTheContactsOfTheirImpactSets) {
  struct Case {
    int32_t iKind;
    int32_t iOther;
    bool bGoesOff;
  };
  // The rows follow the sets in the table of kinds: the same contact may set off one fragment and
  // not another, as the sentry gun does for the mortar's and the static mortar's. The delayed
  // cluster and super banana fragments have an empty impact set, so a creature does not set them
  // off.
  const Case kCases[] = {
      {PayloadEnum::kPayload_ClusterFragment, TaskType_Land, true},
      {PayloadEnum::kPayload_ClusterFragment, TaskType_ZarnBatting, true},
      {PayloadEnum::kPayload_ClusterFragment, TaskType_ZarnRoping, false},
      {PayloadEnum::kPayload_ClusterFragment, TaskType_Mine, false},
      {PayloadEnum::kPayload_ClusterFragment, TaskType_StaticGun, true},
      {PayloadEnum::kPayload_ClusterFragment, TaskType_BarrelFlames, false},
      {PayloadEnum::kPayload_ClusterFragment, TaskType_Ocean, true},
      {PayloadEnum::kPayload_BananaFragment, TaskType_Ocean, false},
      {PayloadEnum::kPayload_SuperBananaFragment, TaskType_Zarn, false},
      {PayloadEnum::kPayload_BananaFragment, TaskType_ZarnRoping, true},
      {PayloadEnum::kPayload_MortarFragment, TaskType_ZarnBatting, false},
      {PayloadEnum::kPayload_MortarFragment, TaskType_SentryGun, true},
      {PayloadEnum::kPayload_StaticMortarFragment, TaskType_SentryGun, false},
      {PayloadEnum::kPayload_DelayedClusterFragment, TaskType_Zarn, false},
  };
  float x = 20.0f;
  for (const Case& c : kCases) {
    MissilePayload* p = Spawn(c.iKind, x);
    ASSERT_NE(p, nullptr);
    physics_world_test::WorldTestEntity* pOther = m_pWorld->AddEntity(c.iOther, x, 60.0f);
    x += 40.0f;
    p->Collide(pOther, 3);
    // A contact only raises the request. No tick runs here, so the flag can be read while the
    // payload is still in play.
    EXPECT_EQ(p->IsExplodeRequested(), c.bGoesOff) << c.iKind << " on " << c.iOther;
  }
}

// A donkey landing on a creature bounces on; a meteor goes off on it. The
// donkey stays in play 200 units deeper below the world than the meteor,
// and a meteor keeps 99 % of its speed in the sea.
TEST_F(MissileKindsTest, ADonkeyBouncesOffCreaturesAndFallsFurtherWhileAMeteorGoesOff) {
  struct Case {
    int32_t iKind;
    bool bGoesOff;
  };
  float x = 20.0f;
  for (const Case& c : {Case{PayloadEnum::kPayload_Donkey, false}, Case{PayloadEnum::kPayload_AngryDonkey, false},
                        Case{PayloadEnum::kPayload_Ragnavor, true}}) {
    MissilePayload* p = Spawn(c.iKind, x);
    ASSERT_NE(p, nullptr);
    physics_world_test::WorldTestEntity* pCreature = m_pWorld->AddEntity(TaskType_Zarn, x, 60.0f);
    x += 40.0f;
    p->Collide(pCreature, 3);
    EXPECT_EQ(p->IsExplodeRequested(), c.bGoesOff) << c.iKind;
  }
  MissilePayload* pDonkey = Spawn(PayloadEnum::kPayload_Donkey, 300.0f);
  MissilePayload* pMeteor = Spawn(PayloadEnum::kPayload_Ragnavor, 400.0f);
  const float fBottom = DestructibleEntity::GetWorldBounds().bottom;
  // Legacy y points down, so -fBottom is the world's lower edge and the number added is the depth
  // below it. The donkey is still in at 900 and out at 1000, while the meteor is already out at
  // 800; a gap of 200 between their limits fits all three.
  EXPECT_FALSE(pDonkey->IsBelowWorld(900.0f - fBottom));
  EXPECT_TRUE(pDonkey->IsBelowWorld(1000.0f - fBottom));
  EXPECT_TRUE(pMeteor->IsBelowWorld(800.0f - fBottom));
  EXPECT_FLOAT_EQ(pMeteor->GetPhysicsData().m_SeaDrag, RagnavorPayload::kSeaEntryFactor);
  EXPECT_FLOAT_EQ(pDonkey->GetRotation(), 0.0f);
}

TEST_F(MissileKindsTest, OnlyTheAngryKindsReleaseTheirChainedPayloadsWhenTheyExplode) {
  // Both donkeys given the same fragments: the plain one keeps them.
  m_pWorld.reset();
  // The chain settings must be there when the world is built, so the fixture's world is replaced.
  // 23 and 66 are the equipment ids of the plain and the angry donkey, and both get three cluster
  // fragments.
  m_pWorld = std::make_unique<PayloadTestWorld>([] {
    for (int32_t iEquip : {23, 66}) {
      PayloadTestWorld::SetTweak(iEquip, "ChainedPayloadID", "kPayload_ClusterFragment");
      PayloadTestWorld::SetTweak(iEquip, "ChainedPayloads", "3");
    }
  });
  struct Case {
    int32_t iKind;
    uint32_t uReleased;
  };
  float x = 100.0f;
  for (const Case& c : {Case{PayloadEnum::kPayload_Donkey, 0}, Case{PayloadEnum::kPayload_AngryDonkey, 3}}) {
    const uint32_t uBefore = InPlay(PayloadEnum::kPayload_ClusterFragment);
    MissilePayload* p = Spawn(c.iKind, x);
    ASSERT_NE(p, nullptr);
    p->Explode(p->GetLegacyPosition());
    // The difference is taken so that fragments already in play do not count towards this donkey's
    // release.
    EXPECT_EQ(InPlay(PayloadEnum::kPayload_ClusterFragment) - uBefore, c.uReleased) << c.iKind;
    x += 300.0f;
  }
}

TEST_F(MissileKindsTest, BombsReleaseTheirFragmentsAndFragmentsReleaseNothing) {
  struct Case {
    int32_t iBomb;
    int32_t iFragment;
    uint32_t uCount;
  };
  // Each row has a fragment kind of its own, so the count in that pool after the blast belongs to
  // this bomb alone.
  const Case kCases[] = {
      {PayloadEnum::kPayload_ClusterBomb, PayloadEnum::kPayload_ClusterFragment, 5},
      {PayloadEnum::kPayload_BananaBomb, PayloadEnum::kPayload_BananaFragment, 5},
      {PayloadEnum::kPayload_Mortar, PayloadEnum::kPayload_MortarFragment, 6},
      {PayloadEnum::kPayload_StaticMortar, PayloadEnum::kPayload_StaticMortarFragment, 6},
      {PayloadEnum::kPayload_MingVase, PayloadEnum::kPayload_MingVaseFragment, 6},
      {PayloadEnum::kPayload_PoisonedDynamite, PayloadEnum::kPayload_Poison, 2},
  };
  float x = 100.0f;
  for (const Case& c : kCases) {
    MissilePayload* p = Spawn(c.iBomb, x);
    ASSERT_NE(p, nullptr);
    // Set off away from where it lies: the release starts at the explosion
    // point (within the spread's first reach), not at the bomb.
    const CollisionVec2 at{p->GetLegacyPosition().x + 60.0f, p->GetLegacyPosition().y - 80.0f};
    // The blast is 60 across and 80 up from the bomb, 100 units away in a straight line. Fragments
    // released at the bomb would miss the 30-unit limit below, so the test can tell the two
    // starting points apart.
    p->Explode(at);
    EXPECT_EQ(InPlay(c.iFragment), c.uCount) << c.iBomb;
    for (uint32_t i = 0; i < m_pWorld->m_pMan->GetPoolSize(c.iFragment); ++i) {
      BasePayload* pOut =
          m_pWorld->m_pMan->GetPayloadByHandle(static_cast<uint32_t>(c.iFragment) * PayloadMan::kMaxPerPool + i);
      if (pOut == nullptr || !pOut->IsInPlay(false, false) || std::fabs(pOut->GetLegacyPosition().x - at.x) > 100.0f)
        continue;
      // Squared distance against the squared limit: 18 across and 24 down is 900, exactly 30
      // units, which would already fail.
      const float dx = pOut->GetLegacyPosition().x - at.x, dy = pOut->GetLegacyPosition().y - at.y;
      EXPECT_LT(dx * dx + dy * dy, 30.0f * 30.0f) << c.iBomb;
    }
    x += 200.0f;
  }
  // A fragment's own explosion releases nothing more.
  const uint32_t uBefore = InPlay(PayloadEnum::kPayload_ClusterFragment);
  MissilePayload* pFragment = Spawn(PayloadEnum::kPayload_ClusterFragment, 900.0f);
  pFragment->Explode(pFragment->GetLegacyPosition());
  // The new fragment added one to the pool's count and its blast took it out again, so an equal
  // count means that nothing was released.
  EXPECT_EQ(InPlay(PayloadEnum::kPayload_ClusterFragment), uBefore);
}

TEST_F(MissileKindsTest, TheHolyHandGrenadePlaysItsFanfareOnceWhenItsFuseRunsOutAtRest) {
  auto* p = static_cast<HolyHandGrenadePayload*>(Spawn(PayloadEnum::kPayload_HolyHandGrenade, 100.0f));
  ASSERT_NE(p, nullptr);
  TakeSounds();
  const float fFuse = p->GetFuseTimeRemaining();
  ASSERT_GT(fFuse, 0.0f);
  int iTicks = 0;
  // The limit of 1000 ticks ends the loop if the grenade never activates; the checks after it then
  // fail instead of the test hanging.
  while (!p->IsActivated() && iTicks < 1000) {
    m_pWorld->Tick();
    ++iTicks;
  }
  // At 60 ticks a second a fuse of 3 s would need 180 ticks; one tick either way is allowed for
  // rounding.
  EXPECT_NEAR(iTicks, fFuse * 60.0f, 1.0f);
  EXPECT_EQ(p->GetFuseTimeRemaining(), 0.0f);
  std::vector<FiredSoundEvent> sounds = TakeSounds();
  ASSERT_EQ(sounds.size(), 1u);
  EXPECT_EQ(sounds[0].m_Event, "Zarns/Weapons/HolyHandGrenadeFanfare");
  // The expire delay runs; knocked into motion, it does not play again.
  p->SetVelocityXY(3.0f, -2.0f);
  m_pWorld->Tick(10);
  p->SetVelocityXY(0.0f, 0.0f);
  m_pWorld->Tick(10);
  EXPECT_TRUE(TakeSounds().empty());  // the fanfare played once
  EXPECT_TRUE(p->IsInPlay(false, false));
  // Twenty ticks of the 120-tick delay have already gone by, so another 120 are sure to pass its
  // end.
  m_pWorld->Tick(120);  // the two-second expire delay sets it off
  EXPECT_FALSE(p->IsInPlay(false, false));
}

// Updated inside an AI simulation the grenade's fuse runs out to the same
// activation, without a sound.
TEST_F(MissileKindsTest, InAnAISimulationTheHolyHandGrenadeActivatesSilently) {
  // The ordinary run comes first as a control: it must take the same number of ticks and give one
  // sound, so silence in the second run comes from the simulation flag.
  for (const bool bSimulation : {false, true}) {
    SCOPED_TRACE(bSimulation);
    auto* p = static_cast<HolyHandGrenadePayload*>(Spawn(PayloadEnum::kPayload_HolyHandGrenade, 100.0f));
    ASSERT_NE(p, nullptr);
    TakeSounds();
    // Adding 0.5 before the cast rounds to the nearest tick; without it 179.99 would be cut to
    // 179.
    const int iFuseTicks = static_cast<int>(p->GetFuseTimeRemaining() * 60.0f + 0.5f);
    int iTicks = 0;
    while (!p->IsActivated() && iTicks < 1000) {
      // The flag is static, so it is raised just around the tick and lowered at once. Left on, it
      // would also reach the drop, the removal and later tests.
      Property::SetSimulationUpdate(bSimulation);
      m_pWorld->Tick();
      Property::SetSimulationUpdate(false);
      ++iTicks;
    }
    EXPECT_TRUE(p->IsActivated());
    EXPECT_NEAR(iTicks, iFuseTicks, 1);
    EXPECT_EQ(TakeSounds().size(), bSimulation ? 0u : 1u);
    p->RemoveFromPlay();
    m_pWorld->Tick();
  }
}

TEST_F(MissileKindsTest, AnExplosionStartsItsKindsScreenEffectsAtTheNextFrame) {
  PostProcessor* pPost = PostProcessor::GetInstance();
  pPost->Enable();
  float fTime = 1.0f;
  pPost->Update(fTime);
  // A cluster fragment's data has no screen effects: its explosion loads
  // nothing.
  MissilePayload* pFragment = Spawn(PayloadEnum::kPayload_ClusterFragment, 300.0f);
  ASSERT_NE(pFragment, nullptr);
  pFragment->Explode(pFragment->GetLegacyPosition());
  EXPECT_FALSE(pPost->GetSlot(0).GetPending());
  // The holy hand grenade's blast: a vivid flash beside a golden sepia one.
  auto* p = static_cast<HolyHandGrenadePayload*>(Spawn(PayloadEnum::kPayload_HolyHandGrenade, 100.0f));
  ASSERT_NE(p, nullptr);
  // Up to ten seconds of ticks, to cover the fuse and the expire delay that follows it. The assert
  // below makes sure the grenade really went off.
  for (int i = 0; i < 600 && p->IsInPlay(false, false); ++i) m_pWorld->Tick();
  ASSERT_FALSE(p->IsInPlay(false, false));
  // The explosion only queues its effects, one per slot. They stay pending and inactive until the
  // post processor's next Update picks them up.
  ASSERT_TRUE(pPost->GetSlot(0).GetPending());
  ASSERT_TRUE(pPost->GetSlot(1).GetPending());
  EXPECT_FALSE(pPost->GetSlot(2).GetPending());
  EXPECT_FALSE(pPost->GetVivid().GetActive());
  fTime += 1.0f / 60.0f;
  // The first frame after the blast empties both slots and starts the two effects together, which
  // is why vivid and sepia are checked side by side.
  pPost->Update(fTime);
  EXPECT_TRUE(pPost->GetVivid().GetActive());
  EXPECT_TRUE(pPost->GetSepia().GetActive());
  EXPECT_FALSE(pPost->GetSlot(0).GetPending());
  EXPECT_FALSE(pPost->GetSlot(1).GetPending());
  EXPECT_GT(pPost->GetVivid().GetValue(), 0.0f);
  // Both flashes run their course and leave the screen as it was.
  for (int i = 0; i < 120; ++i) pPost->Update(fTime += 1.0f / 60.0f);
  // The 120 frames before this are two seconds, by which both flashes must have faded fully to 0.
  EXPECT_EQ(pPost->GetVivid().GetValue(), 0.0f);
  EXPECT_EQ(pPost->GetSepia().GetValue(), 0.0f);
  // The processor is a singleton, so it is destroyed here to keep its slots and effects out of
  // later tests.
  PostProcessor::DestroyInstance();
}

TEST_F(MissileKindsTest, AMovingHolyHandGrenadeWaitsToComeToRestBeforeItsCeremony) {
  auto* p = static_cast<HolyHandGrenadePayload*>(Spawn(PayloadEnum::kPayload_HolyHandGrenade, 100.0f));
  ASSERT_NE(p, nullptr);
  const int iFuseTicks = static_cast<int>(p->GetFuseTimeRemaining() * 60.0f + 0.5f);
  // Ten ticks beyond the fuse, so the fuse has certainly run out and movement is the one thing
  // holding the ceremony back.
  for (int i = 0; i < iFuseTicks + 10; ++i) {
    p->SetVelocityXY(1.0f, 0.0f);  // kept rolling (the test world runs no physics)
    m_pWorld->Tick();
  }
  EXPECT_FALSE(p->IsActivated());
  p->SetVelocityXY(0.0f, 0.0f);
  m_pWorld->Tick();
  // One tick at rest is enough, as the fuse is not started again when the grenade stops.
  EXPECT_TRUE(p->IsActivated());
}

TEST_F(MissileKindsTest, AStickyGrenadeRidesTheFirstEntityItTouchesAndKeepsIt) {
  auto* p = static_cast<StickyGrenadePayload*>(Spawn(PayloadEnum::kPayload_StickyGrenade, 100.0f));
  ASSERT_NE(p, nullptr);
  physics_world_test::WorldTestEntity* pZarn = m_pWorld->AddEntity(TaskType_Zarn, 108.0f, 30.0f);
  physics_world_test::WorldTestEntity* pOther = m_pWorld->AddEntity(TaskType_Crate, 92.0f, 30.0f);
  p->SetVelocityXY(4.0f, 0.0f);
  p->Collide(pZarn, 2);
  // The carrier is remembered by its collision id, not by a pointer, and the offset is the
  // carrier's place minus the grenade's: 108 - 100 = 8. Sticking also stops the grenade.
  EXPECT_EQ(p->GetStickyBlock().m_StuckTo, pZarn->GetCollisionID(0));
  EXPECT_FLOAT_EQ(p->GetStickyBlock().m_Offset[0], 8.0f);
  EXPECT_EQ(p->GetVelocity().x, 0.0f);
  // A later contact never changes the carrier.
  p->Collide(pOther, 4);
  EXPECT_EQ(p->GetStickyBlock().m_StuckTo, pZarn->GetCollisionID(0));
  // The creature walks and the grenade keeps its place at its side.
  pZarn->SetLegacyPositionXY(150.0f, 20.0f);
  m_pWorld->Tick();
  // The offset is taken off the carrier's new place: 150 - 8 = 142. The two had the same height at
  // the contact, so y simply follows to 20.
  EXPECT_FLOAT_EQ(p->GetLegacyPosition().x, 142.0f);
  EXPECT_FLOAT_EQ(p->GetLegacyPosition().y, 20.0f);
  EXPECT_FALSE(p->GetStickyBlock().m_StuckToLand);
}

TEST_F(MissileKindsTest, AStickyGrenadeSticksToLandAndIsFreedWhenTheLandGoes) {
  auto* p = static_cast<StickyGrenadePayload*>(Spawn(PayloadEnum::kPayload_StickyGrenade, 100.0f));
  ASSERT_NE(p, nullptr);
  physics_world_test::WorldTestEntity* pLand = m_pWorld->AddEntity(TaskType_Land, 100.0f, 60.0f);
  // The step began at (100, 30) moving straight down at 40 a tick: the
  // march stops on the first occupied point of the path.
  p->SetLegacyPositionXY(100.0f, 30.0f);
  p->SetVelocityXY(0.0f, 40.0f);
  // Position and velocity are saved as the start of the step, which is where Collide begins its
  // march along the path. Without this the march would start from older values.
  p->SaveLastMotion();
  p->Collide(pLand, 3);
  ASSERT_EQ(p->GetStickyBlock().m_StuckToLand, 1);
  const float fStuckY = p->GetStickyBlock().m_StuckPosition[1];
  EXPECT_GT(fStuckY, 30.0f);
  // The step ends at 30 + 40 = 70; the extra unit allows for the length of the last march step.
  EXPECT_LE(fStuckY, 71.0f);
  // Occupied at the stuck point and free one unit above it, so the grenade stopped at the surface
  // and not somewhere inside the land.
  EXPECT_NE(p->QueryCollisionAt(100.0f, fStuckY), nullptr);
  EXPECT_EQ(p->QueryCollisionAt(100.0f, fStuckY - 1.0f), nullptr);
  m_pWorld->Tick(3);
  // Three ticks later it is still held at the saved point.
  EXPECT_FLOAT_EQ(p->GetLegacyPosition().y, fStuckY);
  // An explosion with the land still there changes nothing...
  ExplosionDesc blast = p->GetExplosion();
  blast.SetPosition(100.0f, fStuckY);
  blast.CalculateRange();
  // Being in the blast is not enough to free it. The grenade keeps its hold as long as land is
  // still found at the stuck point.
  EXPECT_FALSE(p->ApplyExplosion(blast));
  EXPECT_EQ(p->GetStickyBlock().m_StuckToLand, 1);
  // ...and one that took the land away frees it.
  pLand->SetLegacyPositionXY(600.0f, 60.0f);
  pLand->SaveLastMotion();
  // The same blast as before; the land having moved is the only difference. Letting go also clears
  // the stored position.
  p->ApplyExplosion(blast);
  EXPECT_EQ(p->GetStickyBlock().m_StuckToLand, 0);
  EXPECT_EQ(p->GetStickyBlock().m_StuckPosition[1], 0.0f);
}

// Hitting land after a step with no usable direction (none, NaN, endless)
// the grenade sticks where the step began, with a report; an absurdly fast
// step ends its march all the same.
TEST_F(MissileKindsTest, AStickyGrenadeWithoutAUsableDirectionSticksWhereItsStepBegan) {
  struct Case {
    float vx, vy;
    bool bReported;
  };
  const float kNaN = std::numeric_limits<float>::quiet_NaN();
  const float kInf = std::numeric_limits<float>::infinity();
  // The direction needs a squared length that is finite and above zero. Standing still gives 0,
  // and NaN and infinity carry through the sum, so those three are reported. 1e18 squared is 1e36,
  // still below the float limit of about 3.4e38, so that step is marched without a report.
  const Case kCases[] = {{0.0f, 0.0f, true}, {kNaN, 1.0f, true}, {kInf, 0.0f, true}, {1e18f, 0.0f, false}};
  physics_world_test::WorldTestEntity* pLand = m_pWorld->AddEntity(TaskType_Land, 100.0f, 60.0f);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.vx);
    m_pWorld->ClearReports();
    auto* p = static_cast<StickyGrenadePayload*>(Spawn(PayloadEnum::kPayload_StickyGrenade, 100.0f));
    ASSERT_NE(p, nullptr);
    p->SetLegacyPositionXY(100.0f, 30.0f);
    p->SetVelocityXY(c.vx, c.vy);
    p->SaveLastMotion();
    p->Collide(pLand, 3);
    // All four cases must end stuck to the land, with or without a usable direction.
    ASSERT_EQ(p->GetStickyBlock().m_StuckToLand, 1);
    EXPECT_EQ(m_pWorld->Reported("x * x + y * y"), c.bReported);
    if (c.bReported) {
      EXPECT_EQ(p->GetStickyBlock().m_StuckPosition[0], 100.0f);
      EXPECT_EQ(p->GetStickyBlock().m_StuckPosition[1], 30.0f);
    } else {
      // The march is cut off at kMaxMarchSteps, so a step of 1e18 neither runs on for ever nor
      // leaves the grenade far away. One unit is allowed for rounding.
      EXPECT_LE(p->GetStickyBlock().m_StuckPosition[0],
                100.0f + static_cast<float>(StickyGrenadePayload::kMaxMarchSteps) + 1.0f);
    }
    // The grenade leaves play before the next case drops another at the same place; the land is
    // shared by all cases.
    p->RemoveFromPlay();
    m_pWorld->Tick();
  }
}

TEST_F(MissileKindsTest, DynamitesFuseSoundPlaysWhereItWasDroppedAndIsSilencedByName) {
  DynamitePayload* p1 = static_cast<DynamitePayload*>(Spawn(PayloadEnum::kPayload_Dynamite, 100.0f, 30.0f));
  DynamitePayload* p2 =
      static_cast<DynamitePayload*>(Spawn(PayloadEnum::kPayload_PoisonedDynamite, 300.0f, 30.0f));
  ASSERT_NE(p1, nullptr);
  ASSERT_NE(p2, nullptr);
  TakeSounds();
  p1->SetLegacyPositionXY(180.0f, 10.0f);  // knocked away before its first update
  m_pWorld->Tick();
  std::vector<FiredSoundEvent> sounds = TakeSounds();
  // One event from each of the two dynamites. The first belongs to p1, as its position shows.
  ASSERT_EQ(sounds.size(), 2u);
  EXPECT_EQ(sounds[0].m_Event, "Zarns/Weapons/DynamiteFuse");
  // The sound is at the drop's x of 100, not at 180 where the dynamite was knocked. Sound
  // positions use world coordinates, so legacy y 30 becomes -30.
  EXPECT_FLOAT_EQ(sounds[0].m_Position.x, 100.0f);
  EXPECT_FLOAT_EQ(sounds[0].m_Position.y, -30.0f);
  EXPECT_FALSE(sounds[0].m_bMute);
  m_pWorld->Tick(5);
  // The fuse sound is started once and not sent again on later updates.
  EXPECT_TRUE(TakeSounds().empty());
  p1->RemoveFromPlay();
  // The silencing event is looked for after a tick. It names the same event with the mute flag
  // set, which is how the sound is found again to be stopped.
  m_pWorld->Tick();
  sounds = TakeSounds();
  ASSERT_EQ(sounds.size(), 1u);
  EXPECT_TRUE(sounds[0].m_bMute);
  EXPECT_EQ(sounds[0].m_Event, "Zarns/Weapons/DynamiteFuse");
  // The stop request is cleared once it has been sent, so a later tick or the next use of this
  // pooled payload does not repeat it.
  EXPECT_EQ(p1->GetDynamiteBlock().m_StopFuseSound, 0);
}

TEST_F(MissileKindsTest, ACarpetBombLyingStillHopsAtOnceAndEachHopIsWeaker) {
  auto* p =
      static_cast<CarpetBombPayload*>(m_pWorld->m_pMan->FindFreePayload(PayloadEnum::kPayload_CarpetBomb));
  ASSERT_NE(p, nullptr);
  p = static_cast<CarpetBombPayload*>(Spawn(PayloadEnum::kPayload_CarpetBomb, 100.0f));
  ASSERT_NE(p, nullptr);
  p->SetHopTuning(3.0f, 4.0f, true, true);
  const uint32_t uBounces = p->GetRemainingBounces();
  // The loop below uses up three bounces, so the tuning has to allow at least that many.
  ASSERT_GE(uBounces, 3u);
  // The base less the bounces left before a hop gives that hop's divisor. With 5 bounces the base
  // is 6: the first hop divides by 6 - 5 = 1, the second by 6 - 4 = 2.
  EXPECT_EQ(p->GetCarpetBlock().m_DivisorBase, static_cast<int32_t>(uBounces) + 1);
  // The test world runs no physics: the bomb lies still, so it hops every
  // tick, each hop counted as a bounce and weaker by the bounces so far.
  for (uint32_t i = 1; i <= 3; ++i) {
    p->SaveLastMotion();
    m_pWorld->Tick();
    const CollisionVec2 v = p->GetVelocity();
    const float fHopY = p->GetCarpetBlock().m_Hop[1];
    EXPECT_LE(fHopY, -0.5f);
    EXPECT_GE(fHopY, -1.5f);
    // Landing from above (direction 3) turns the hop by half a turn: it
    // goes up (legacy y points down) by 0.5 to 1.5 x the vertical power.
    EXPECT_NEAR(v.y, fHopY * 4.0f / static_cast<float>(i), 1e-5f) << i;
    EXPECT_LT(v.y, 0.0f);
    // Sideways the power is 3 and the sign is reversed: a draw of 0.5 on the second hop gives -0.5
    // * 3 / 2 = -0.75.
    EXPECT_NEAR(v.x, -p->GetCarpetBlock().m_Hop[0] * 3.0f / static_cast<float>(i), 1e-5f) << i;
    EXPECT_EQ(p->GetRemainingBounces(), uBounces - i);
  }
}

// In a shot simulation (a job, on any thread) the hop comes from the bomb's
// own draws: the match's stream is left where it was, and the same
// simulated drop and hop give the same throw every time.
TEST_F(MissileKindsTest, ACarpetBombInASimulationHopsFromItsOwnDrawsAndLeavesTheMatchsStream) {
  float afHop[2][2] = {};
  // Two identical runs; their hops are kept and compared at the end, when both must match exactly.
  for (int iRun = 0; iRun < 2; ++iRun) {
    auto* p = static_cast<CarpetBombPayload*>(Spawn(PayloadEnum::kPayload_CarpetBomb, 100.0f));
    ASSERT_NE(p, nullptr);
    p->SetHopTuning(3.0f, 4.0f, true, true);
    const uint32_t uBounces = p->GetRemainingBounces();
    p->SaveLastMotion();
    {
      // The match's stream is seeded inside a logical update scope, which ends before the tick.
      // The check below opens another scope to read the same stream.
      const TaskManager::LogicalUpdateScope logical;
      TaskManager::SeedRandom(17);
    }
    // Raised for the tick alone, so that the hop is made as a simulated one while the drop and the
    // removal are ordinary.
    Property::SetSimulationUpdate(true);
    m_pWorld->Tick();
    Property::SetSimulationUpdate(false);
    ASSERT_EQ(p->GetRemainingBounces(), uBounces - 1) << "the bomb did not hop";
    afHop[iRun][0] = p->GetCarpetBlock().m_Hop[0];
    afHop[iRun][1] = p->GetCarpetBlock().m_Hop[1];
    const TaskManager::LogicalUpdateScope logical;
    XRandom reference;
    reference.Seed(17);
    // A second generator with the same seed tells what the first draw should be. Had the hop taken
    // even one number from the match's stream, the value read here would be a later one.
    EXPECT_EQ(QebLogicalRandom(), reference.Draw()) << "run " << iRun;
    p->RemoveFromPlay();
    m_pWorld->Tick();
  }
  // Compared for exact equality, since the same inputs must lead to the same draws and not just to
  // similar ones.
  EXPECT_EQ(afHop[1][0], afHop[0][0]);
  EXPECT_EQ(afHop[1][1], afHop[0][1]);
}

TEST_F(MissileKindsTest, ACarpetBombWithoutRandomHopsBouncesAsAPlainMissile) {
  auto* p = static_cast<CarpetBombPayload*>(Spawn(PayloadEnum::kPayload_CarpetBomb, 100.0f));
  ASSERT_NE(p, nullptr);
  p->SetHopTuning(3.0f, 4.0f, false, false);
  const uint32_t uBounces = p->GetRemainingBounces();
  m_pWorld->Tick(3);
  // Lying still no longer counts as a landing: after three ticks the bomb has no upward speed and
  // has used up no bounce.
  EXPECT_EQ(p->GetVelocity().y, 0.0f);
  EXPECT_EQ(p->GetRemainingBounces(), uBounces);
  // A contact from the side (direction 2) never throws it back into the
  // surface it touched.
  p->SetHopTuning(3.0f, 4.0f, false, true);
  physics_world_test::WorldTestEntity* pWall = m_pWorld->AddEntity(TaskType_Land, 90.0f, 30.0f);
  p->Collide(pWall, 2);
  EXPECT_EQ(p->GetCarpetBlock().m_BouncePending, p->GetCarpetBlock().m_ContactDirection == 2 ? 1 : 0);
}

TEST_F(MissileKindsTest, TheDropSoundPlaysOnceAtTheFirstUpdateAndIsSilencedAtRemoval) {
  MissilePayload* p = Spawn(PayloadEnum::kPayload_Grenade, 100.0f, 30.0f);
  ASSERT_NE(p, nullptr);
  // Setting the sound only marks it as pending. The first update plays it at the payload's place
  // and clears the mark, so it cannot play again.
  p->SetDropSound("Zarns/Weapons/TestDrop");
  EXPECT_TRUE(p->IsDropSoundPending());
  TakeSounds();
  m_pWorld->Tick();
  std::vector<FiredSoundEvent> sounds = TakeSounds();
  ASSERT_EQ(sounds.size(), 1u);
  EXPECT_EQ(sounds[0].m_Event, "Zarns/Weapons/TestDrop");
  EXPECT_FALSE(sounds[0].m_bMute);
  EXPECT_FLOAT_EQ(sounds[0].m_Position.x, 100.0f);
  EXPECT_FLOAT_EQ(sounds[0].m_Position.y, -30.0f);
  EXPECT_FALSE(p->IsDropSoundPending());
  m_pWorld->Tick(3);
  EXPECT_TRUE(TakeSounds().empty());
  p->RemoveFromPlay();
  // Taken without a tick in between: removal itself sends the muting event, unlike the dynamite's
  // fuse sound above, which is looked for after the next update.
  sounds = TakeSounds();
  ASSERT_EQ(sounds.size(), 1u);
  EXPECT_EQ(sounds[0].m_Event, "Zarns/Weapons/TestDrop");
  EXPECT_TRUE(sounds[0].m_bMute);
  // A kind without a drop sound plays and silences nothing.
  MissilePayload* pQuiet = Spawn(PayloadEnum::kPayload_ClusterBomb, 300.0f, 30.0f);
  ASSERT_NE(pQuiet, nullptr);
  m_pWorld->Tick();
  pQuiet->RemoveFromPlay();
  EXPECT_TRUE(TakeSounds().empty());
}

TEST_F(MissileKindsTest, RestoredKindBlocksAreCheckedAndBadOnesRefusedWhole) {
  struct Case {
    int32_t iKind;
    uint32_t uAt;
    uint8_t uByte;
    const char* pszClass;
  };
  // Each row damages one field at a byte offset into the saved data: a flag byte set beyond 1, or
  // an id that does not fit the payload. The class name is the one the refusal report must give,
  // which for the super banana bomb and its fragment is their shared SuperBananaPayload.
  const Case kCases[] = {
      {PayloadEnum::kPayload_HolyHandGrenade, 0, 2, "HolyHandGrenadePayload"},
      {PayloadEnum::kPayload_StickyGrenade, 0, 7, "StickyGrenadePayload"},
      {PayloadEnum::kPayload_StickyGrenade, 23, 0x80, "StickyGrenadePayload"},  // a carrier id below -1
      {PayloadEnum::kPayload_Dynamite, 1, 5, "DynamitePayload"},
      {PayloadEnum::kPayload_CarpetBomb, 28, 3, "CarpetBombPayload"},               // bounce pending byte
      {PayloadEnum::kPayload_SuperBananaBomb, 24, 2, "SuperBananaPayload"},         // trigger input 2
      {PayloadEnum::kPayload_SuperBananaFragment, 20, 0x7F, "SuperBananaPayload"},  // another payload's link
  };
  float x = 100.0f;
  for (const Case& c : kCases) {
    MissilePayload* p = Spawn(c.iKind, x);
    x += 100.0f;
    ASSERT_NE(p, nullptr);
    // The good copy is saved from the live payload. It serves as the base for the damaged one and
    // as the state that must still be there after the refusal.
    std::vector<uint8_t> good(p->GetDataSize());
    p->SaveData(good.data());
    std::vector<uint8_t> bad = good;
    if (c.uAt == 23)
      std::memset(bad.data() + 20, 0xFE, 4);  // far below -1 in either byte order
    else
      bad[c.uAt] = c.uByte;
    m_pWorld->ClearReports();
    p->RestoreData(bad.data());
    const std::string strRefused = std::string("restored ") + c.pszClass + " block refused";
    EXPECT_TRUE(m_pWorld->Reported(strRefused.c_str())) << c.pszClass << " " << c.uAt;
    std::vector<uint8_t> now(p->GetDataSize());
    p->SaveData(now.data());
    // Saving again and comparing every byte shows that nothing of the refused data was taken over,
    // not even the fields that were valid.
    EXPECT_EQ(now, good) << c.pszClass;
  }
}

// A routed GUI event on a named channel, as the input tree delivers it.
void SendInput(int32_t iKind, const char* pszChannel, float fValue) {
  // The channel is looked up by name at each call, so it must have been added first; the
  // SuperBananaTest fixture does that in SetUp.
  logicalinputtest::Send(iKind, InputSystem::FindChannel(pszChannel), fValue);
}

// Adds input to the missile fixture. Channels outlive a test, so they are added only if missing,
// and the input tree is initialised before the base SetUp builds the world, because bombs enter
// that tree when they are dropped.
class SuperBananaTest : public MissileKindsTest {
 protected:
  void SetUp() override {
    for (const char* psz : {"ZarnFireWeapon", "ZarnAltFireWeapon"})
      if (InputSystem::FindChannel(psz) < 0) InputSystem::AddChannel(psz);
    LogicalGuiInput::Initialise();
    MissileKindsTest::SetUp();
  }
  // The drop's m_AltFire decides which of the two controls the bomb will listen to. The fuse of 5
  // s is 300 ticks, far more than the tests run, so a bomb that goes off within a few ticks was
  // set off by input.
  SuperBananaPayload* Throw(bool bAltFire, float x) {
    const float afPosVel[4] = {x, 30.0f, 0.0f, 0.0f};
    PayloadDrop drop(PayloadEnum::kPayload_SuperBananaBomb, afPosVel, -1);
    drop.m_AltFire = bAltFire ? 1 : 0;
    drop.m_FuseTime = 5.0f;
    return static_cast<SuperBananaPayload*>(m_pWorld->SpawnDrop(drop));
  }
};

TEST_F(SuperBananaTest, APressOfItsOwnControlSetsItOffAndItsFragmentsWaitForTheNextPress) {
  using namespace GadgetInputEvents;
  SuperBananaPayload* p = Throw(false, 300.0f);
  ASSERT_NE(p, nullptr);
  // A thrown bomb is linked to its own handle, and it is under this id that it is found in the
  // payload node of the input tree.
  EXPECT_EQ(p->GetSuperBananaBlock().m_LinkID, static_cast<int32_t>(p->GetHandle()));
  EXPECT_TRUE(LogicalGuiInput::IsInNode(LogicalGuiInput::kNode_Payload, "SuperBananaBombPayload",
                                              p->GetSuperBananaBlock().m_LinkID));
  m_pWorld->Tick();
  // The other control, and a return to rest, leave it alone.
  SendInput(kPositive, "ZarnAltFireWeapon", 1.0f);
  // An event of kind kZero reports the control coming back to rest, which must not be taken for a
  // press even on the right channel.
  SendInput(kZero, "ZarnFireWeapon", 0.0f);
  m_pWorld->Tick();
  ASSERT_TRUE(p->IsInPlay(false, false));
  EXPECT_EQ(InPlay(PayloadEnum::kPayload_SuperBananaFragment), 0u);
  // Pressed (either way), it goes off where it is and releases its bananas.
  SendInput(kNegative, "ZarnFireWeapon", -1.0f);
  // Input is acted on at the next update, so the tick is needed before the bomb is gone.
  m_pWorld->Tick();
  EXPECT_FALSE(p->IsInPlay(false, false));
  EXPECT_FALSE(LogicalGuiInput::IsInNode(LogicalGuiInput::kNode_Payload, "SuperBananaBombPayload",
                                               p->GetSuperBananaBlock().m_LinkID));
  // Going off also takes the bomb out of the input node, so a later press reaches its fragments
  // and no longer the bomb.
  EXPECT_EQ(InPlay(PayloadEnum::kPayload_SuperBananaFragment), 5u);
  // The press that set off their parent is not theirs.
  m_pWorld->Tick(3);
  // Three ticks without new input leave all five in play. If the parent's press were passed on to
  // them, they would go off here.
  EXPECT_EQ(InPlay(PayloadEnum::kPayload_SuperBananaFragment), 5u);
  // One press sets off every fragment, which release nothing more.
  SendInput(kPositive, "ZarnFireWeapon", 1.0f);
  m_pWorld->Tick();
  // All five answer the same single press, and with no bomb or fragment left the chain ends here.
  EXPECT_EQ(InPlay(PayloadEnum::kPayload_SuperBananaFragment), 0u);
  EXPECT_EQ(InPlay(PayloadEnum::kPayload_SuperBananaBomb), 0u);
}

TEST_F(SuperBananaTest, ABombThrownWithTheAlternativeControlListensToThatControlOnly) {
  using namespace GadgetInputEvents;
  SuperBananaPayload* p = Throw(true, 300.0f);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->GetSuperBananaBlock().m_TriggerInput, SuperBananaPayload::kAltFireInput);
  SendInput(kPositive, "ZarnFireWeapon", 1.0f);
  // Two ticks are nothing against the 300-tick fuse, so the bomb staying in play shows that the
  // main control is ignored.
  m_pWorld->Tick(2);
  EXPECT_TRUE(p->IsInPlay(false, false));
  // Without a press it waits for its fuse; a press of its control is at once.
  SendInput(kPositive, "ZarnAltFireWeapon", 1.0f);
  m_pWorld->Tick();
  EXPECT_FALSE(p->IsInPlay(false, false));
  EXPECT_EQ(InPlay(PayloadEnum::kPayload_SuperBananaFragment), 5u);
}

}  // namespace

namespace {

// A mine that hits something plays its impact sound at the next update,
// once, with the hit's strength (its speed once the contact has answered,
// / 20, at most 1) as its "Velocity"; a vehicle gets the vehicle sound,
// anything else the landscape's.
TEST_F(MissileKindsTest, AMinesImpactSoundCarriesTheHitsStrengthAsItsVelocity) {
  // Placed 800 units from the mines so that it does not come near them by itself; it takes part
  // only as the entity handed to Collide.
  physics_world_test::WorldTestEntity* pVehicle = m_pWorld->AddEntity(TaskType_Vehicle, 900.0f, 30.0f);
  struct Case {
    float fSpeed;
    bool bVehicle;
    const char* pszSound;
    bool bFull;  // hard enough for the full strength
  };
  for (const Case& c : {Case{10.0f, false, "Weapons/Mine/ImpactLand", false},
                        Case{100.0f, false, "Weapons/Mine/ImpactLand", true},
                        Case{5.0f, true, "Weapons/Mine/ImpactVehicle", false}}) {
    BasePayload* p = m_pWorld->Spawn(PayloadEnum::kPayload_Mine, 100.0f, 30.0f);
    ASSERT_NE(p, nullptr);
    // One update passes and its sounds are dropped, so what is collected later comes from the
    // contact.
    m_pWorld->Tick();
    TakeSounds();
    p->SetVelocityXY(0.0f, c.fSpeed);
    p->Collide(c.bVehicle ? pVehicle : nullptr, 3);
    // Read right after Collide, because the contact changes the speed and the strength is taken
    // from what is left: 8 units a tick would give 8 / 20 = 0.4. The hard hit is expected at the
    // cap of 1.
    const CollisionVec2 v = p->GetVelocity();
    const float fStrength = c.bFull ? 1.0f : std::sqrt(v.x * v.x + v.y * v.y) / 20.0f;
    ASSERT_GT(fStrength, 0.0f);
    ASSERT_LE(fStrength, 1.0f);
    // The mine is stopped before the update that plays the sound, so the strength must have been
    // kept at the contact and not worked out from the speed at that update.
    p->SetVelocityXY(0.0f, 0.0f);
    m_pWorld->Tick();
    std::vector<FiredSoundEvent> impacts;
    // Other sounds may be fired on the same tick, so just the events whose names begin with the
    // impact prefix are kept.
    for (const FiredSoundEvent& e : TakeSounds())
      if (e.m_Event.find("Weapons/Mine/Impact") == 0) impacts.push_back(e);
    ASSERT_EQ(impacts.size(), 1u) << c.fSpeed;
    EXPECT_EQ(impacts[0].m_Event, c.pszSound) << c.fSpeed;
    EXPECT_EQ(impacts[0].m_Parameter, "Velocity") << c.fSpeed;
    EXPECT_FLOAT_EQ(impacts[0].m_fParameterValue, fStrength) << c.fSpeed;
    // A further update must not repeat the impact sound, so its events are searched for the same
    // prefix.
    m_pWorld->Tick();
    for (const FiredSoundEvent& e : TakeSounds()) EXPECT_NE(e.m_Event.find("Weapons/Mine/Impact"), 0u) << c.fSpeed;
    p->RemoveFromPlay();
    m_pWorld->Tick();
  }
}

}  // namespace
