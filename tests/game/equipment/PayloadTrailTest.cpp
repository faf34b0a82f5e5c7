// Payload trails: a thrown payload's trail effect from the game's own
// particle catalogue, following the payload by its payload handle, its
// offset and orientation, its end at removal (faded out and discarded, or
// destroyed at once), a full effect pool and the retry, and snapshots that
// hold the same bytes whatever trackable handles the process gave out; and
// the one-shot effects of explosions and dud mines from the same catalogue.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "PayloadTestWorld.h"
#include "game/effects/BaseParticleEffect.h"
#include "game/effects/EffectsMan.h"
#include "game/effects/ParticleMan.h"
#include "game/effects/TransientParticleEffect.h"
#include "game/equipment/ExplosionMan.h"
#include "game/equipment/GrenadePayload.h"
#include "game/equipment/MinePayload.h"
#include "game/equipment/ElectromagnetPayload.h"
#include "game/equipment/PayloadEnum.h"
#include "game/equipment/SentryGunPayload.h"
#include "game/audio/BaseSound.h"
#include "game/render/BaseMesh.h"
#include "game/tasktree/Trackable.h"
#include "qeb/stream/IXStorage.h"
#include "qeb/xbase/QebStorageAccess.h"

namespace {

using payload_test_world::PayloadTestWorld;
const float kTrailWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};

// The payload world with the program's particle catalogue (data/Particles)
// and an effects manager after the payload manager, as the round orders
// them.
class PayloadTrailWorld : public PayloadTestWorld {
 public:
  PayloadTrailWorld() {
    m_pParticles = new ParticleMan;
    IXStorage* pFiles = QebGetDefaultFileSystem();
    pFiles->RemoveAlias("particles");
    pFiles->AddAlias("particles", (equiptest::DataFolder() + "/Particles/").c_str(), nullptr);
    m_pParticles->Load();
    m_pEffects = new EffectsMan;
    m_pRoot->AddChild(m_pEffects.Get());
  }
  ~PayloadTrailWorld() {
    m_pTaskMan->RemoveRoot();
    m_pEffects = nullptr;
    m_pParticles = nullptr;
  }
  const BaseParticleEffect::LogicalBlock& Trail(int32_t h) { return m_pEffects->GetEffect(h)->GetLogicalBlock(); }
  bool IsLive(int32_t h) { return m_pEffects->GetEffect(h)->IsFlagSet(BaseParticleEffect::kFlag_Initialised); }
  bool IsActive(int32_t h) { return m_pEffects->GetEffect(h)->IsFlagSet(BaseParticleEffect::kFlag_Active); }
  bool IsDiscarded(int32_t h) {
    const EffectsMan::LogicalBlock& ld = m_pEffects->GetLogicalBlock();
    for (int32_t i = 0; i < ld.m_DiscardCount; ++i)
      if (ld.m_DiscardHandles[i] == h) return true;
    return false;
  }

  QebPtr<ParticleMan> m_pParticles;
  QebPtr<EffectsMan> m_pEffects;
};

class PayloadTrailTest : public ::testing::Test {
 protected:
  void SetUp() override { m_pWorld = std::make_unique<PayloadTrailWorld>(); }
  void TearDown() override { m_pWorld.reset(); }
  BasePayload* Throw() { return m_pWorld->Spawn(PayloadEnum::kPayload_Grenade, 100.0f, 30.0f, 2.0f, -3.0f); }

  std::unique_ptr<PayloadTrailWorld> m_pWorld;
};

TEST_F(PayloadTrailTest, AThrownGrenadeTrailsTheCataloguesSmokeWhichFollowsItByItsPayloadHandle) {
  BasePayload* p = Throw();
  ASSERT_NE(p, nullptr);
  // The kind's "TrailEffect" comes from the equipment defaults.
  EXPECT_EQ(p->GetTrailEffectName(), "Trail_Smoke");
  const int32_t h = p->GetTrailEffect();
  ASSERT_NE(h, -1);
  EXPECT_EQ(std::string(m_pWorld->Trail(h).m_Name), "Trail_Smoke");
  EXPECT_EQ(m_pWorld->Trail(h).m_Layer, 3);
  const EffectsMan::FollowInfo& info = m_pWorld->m_pEffects->GetLogicalBlock().m_FollowInfo[h];
  EXPECT_EQ(info.m_Source, EffectsMan::kFollowSource_Payload);
  EXPECT_EQ(static_cast<uint32_t>(info.m_Trackable[0]), p->GetHandle());
  EXPECT_NE(static_cast<uint32_t>(info.m_Trackable[0]), static_cast<Trackable*>(p)->GetHandle());
  // The start, queued at the drop, puts it where the payload was dropped;
  // from then on, moved by hand between ticks, the trail is where the
  // payload is after each update.
  m_pWorld->Tick();
  for (int t = 0; t < 5; ++t) {
    p->SetLegacyPositionXY(50.0f + 10.0f * t, 20.0f + t);
    m_pWorld->Tick();
    ASSERT_TRUE(m_pWorld->IsActive(h));
    const CollisionVec2 at = p->GetPosition();
    EXPECT_EQ(m_pWorld->Trail(h).m_Position[0], at.x) << t;
    EXPECT_EQ(m_pWorld->Trail(h).m_Position[1], at.y) << t;
  }
  EXPECT_FALSE(m_pWorld->Reported("m_EffectData"));
}

TEST_F(PayloadTrailTest, RemovalStopsTheTrailWhichFadesAndIsFreedFiveSecondsLaterOrGoesAtOnce) {
  for (const bool bDestroy : {false, true}) {
    BasePayload* p = Throw();
    ASSERT_NE(p, nullptr);
    const float afOffset[2] = {0.0f, 0.0f};
    p->SetTrailSettings("Trail_Smoke", afOffset, bDestroy, false, 0.0f);
    p->StopTrail();
    p->StartTrail();
    const int32_t h = p->GetTrailEffect();
    ASSERT_NE(h, -1);
    m_pWorld->Tick();
    p->RemoveFromPlay();
    EXPECT_EQ(p->GetTrailEffect(), -1);
    if (bDestroy) {
      EXPECT_FALSE(m_pWorld->IsLive(h));
      EXPECT_FALSE(m_pWorld->IsDiscarded(h));
      continue;
    }
    // Stopped at the next update (its particles left to finish), kept in
    // the discard list, destroyed on the first update past five seconds.
    EXPECT_TRUE(m_pWorld->IsDiscarded(h));
    const float fExpiry = m_pWorld->m_pTaskMan->GetLogicalTime() + 5.0f;
    m_pWorld->Tick();
    EXPECT_FALSE(m_pWorld->IsActive(h));
    while (m_pWorld->m_fTime + TaskMan::kLogicStep <= fExpiry) {
      m_pWorld->Tick();
      ASSERT_TRUE(m_pWorld->IsLive(h));
    }
    m_pWorld->Tick();
    EXPECT_FALSE(m_pWorld->IsLive(h));
    EXPECT_FALSE(m_pWorld->IsDiscarded(h));
  }
}

TEST_F(PayloadTrailTest, AGrenadeThatGoesOffLeavesItsTrailToTheDiscardList) {
  BasePayload* p = Throw();
  ASSERT_NE(p, nullptr);
  const int32_t h = p->GetTrailEffect();
  ASSERT_NE(h, -1);
  for (int i = 0; i < 400 && p->IsInPlay(false, false); ++i) m_pWorld->Tick();
  ASSERT_FALSE(p->IsInPlay(false, false));
  EXPECT_EQ(m_pWorld->m_pExplosions->GetCount(), 1u);
  EXPECT_EQ(p->GetTrailEffect(), -1);
  EXPECT_TRUE(m_pWorld->IsDiscarded(h));
  EXPECT_EQ(m_pWorld->m_pEffects->GetLogicalBlock().m_FollowCount, 0);
}

// The blast asks the effects manager for its effect by the hash its
// description keeps; the catalogue finds "Explosion_Medium" by it and a
// one-shot effect starts at the blast, in the explosion's effect mode.
TEST_F(PayloadTrailTest, AGrenadeThatGoesOffStartsTheCataloguesExplosionEffectAtTheBlast) {
  BasePayload* p = Throw();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->GetExplosion().m_ParticleHash, static_cast<uint32_t>(ParticleMan::HashName("Explosion_Medium")));
  for (int i = 0; i < 400 && p->IsInPlay(false, false); ++i) m_pWorld->Tick();
  ASSERT_FALSE(p->IsInPlay(false, false));
  ASSERT_EQ(m_pWorld->m_pExplosions->GetCount(), 1u);
  const XVector2f blast = m_pWorld->m_pExplosions->GetEntry(0).m_Desc.GetWorldPosition();
  m_pWorld->Tick();
  std::vector<const TransientParticleEffect*> busy;
  for (int32_t i = 0; i < EffectsMan::kMaxTransients; ++i)
    if (const TransientParticleEffect* t = m_pWorld->m_pEffects->GetTransient(i); t != nullptr && t->IsBusy())
      busy.push_back(t);
  ASSERT_EQ(busy.size(), 1u);
  EXPECT_STREQ(busy[0]->GetEffectData()->m_Name, "Explosion_Medium");
  EXPECT_EQ(busy[0]->GetLayer(), ExplosionMan::kEffectMode);
  EXPECT_EQ(busy[0]->GetPosition()[0], blast.x);
  EXPECT_EQ(busy[0]->GetPosition()[1], blast.y);
}

// A dud mine that fizzles shows the catalogue's "Mine_Dud" where it lies,
// once, in the dud's effect mode.
TEST_F(PayloadTrailTest, ADudMineFizzlesWithTheCataloguesEffectOnce) {
  MatchSpec::SetMineFuseSecs(1);
  MatchSpec::SetAreDudMinesEnabled(true);
  const float afPosVel[4] = {100.0f, 30.0f, 0.0f, 0.0f};
  PayloadDrop drop(PayloadEnum::kPayload_Mine, afPosVel, -1);
  drop.m_PlacedObjectID = 7;
  drop.m_Dud = 1;
  auto* pMine = static_cast<MinePayload*>(m_pWorld->SpawnDrop(drop));
  ASSERT_NE(pMine, nullptr);
  m_pWorld->AddEntity(TaskType_Zarn, 110.0f, 30.0f);
  const auto busy = [this] {
    std::vector<const TransientParticleEffect*> out;
    for (int32_t i = 0; i < EffectsMan::kMaxTransients; ++i)
      if (const TransientParticleEffect* t = m_pWorld->m_pEffects->GetTransient(i); t != nullptr && t->IsBusy())
        out.push_back(t);
    return out;
  };
  for (int i = 0; i < 90 && pMine->GetMineBlock().m_DudShown == 0; ++i) {
    ASSERT_TRUE(busy().empty());
    m_pWorld->Tick();
  }
  ASSERT_EQ(pMine->GetMineBlock().m_DudShown, 1);
  const auto shown = busy();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_STREQ(shown[0]->GetEffectData()->m_Name, "Mine_Dud");
  EXPECT_EQ(shown[0]->GetLayer(), 15);
  const CollisionVec2 at = pMine->GetPosition();
  EXPECT_EQ(shown[0]->GetPosition()[0], at.x);
  EXPECT_EQ(shown[0]->GetPosition()[1], at.y);
  // It lies there spent: no blast, and no second fizzle.
  for (int i = 0; i < 120; ++i) {
    m_pWorld->Tick();
    ASSERT_LE(busy().size(), 1u);
  }
  EXPECT_TRUE(pMine->IsInPlay(false, false));
  EXPECT_EQ(m_pWorld->m_pExplosions->GetCount(), 0u);
}

TEST_F(PayloadTrailTest, WithEveryHandleTakenTheTrailIsAbsentAndTheNextStartTriesAgain) {
  EffectsMan& effects = *m_pWorld->m_pEffects;
  for (int32_t i = 0; i < EffectsMan::kMaxEffects; ++i)
    ASSERT_EQ(effects.CreateParticleEffect("PFX_Skid", 16, kTrailWhite), i);
  BasePayload* p = Throw();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->GetTrailEffect(), -1);
  EXPECT_EQ(effects.GetLogicalBlock().m_FollowCount, 0);
  p->StartTrail();
  EXPECT_EQ(p->GetTrailEffect(), -1);
  // A handle freed by the next update is the trail's at the next start.
  effects.DestroyParticleEffect(40);
  m_pWorld->Tick();
  p->StartTrail();
  EXPECT_EQ(p->GetTrailEffect(), 40);
  EXPECT_EQ(std::string(m_pWorld->Trail(40).m_Name), "Trail_Smoke");
  // Removal without a trail stops nothing.
  BasePayload* q = m_pWorld->Spawn(PayloadEnum::kPayload_Grenade, 300.0f, 30.0f);
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(q->GetTrailEffect(), -1);
  q->RemoveFromPlay();
  EXPECT_EQ(effects.GetLogicalBlock().m_DiscardCount, 0);
}

TEST_F(PayloadTrailTest, TheTrailSitsAtItsOffsetTurnedWithThePayloadWhenItIsOriented) {
  struct Case {
    bool bOrient;
    float fRotation;         // turns
    float fOffsetDegrees;
    float fX, fY, fRotZ;     // relative to the payload
  };
  // Offset (2, 0): unturned it is (2, 0); a quarter turn plus 90 degrees
  // turns it half round, to (-2, 0).
  const Case kCases[] = {{false, 0.25f, 90.0f, 2.0f, 0.0f, 0.0f},
                         {true, 0.0f, 0.0f, 2.0f, 0.0f, 0.0f},
                         {true, 0.25f, 90.0f, -2.0f, 0.0f, 3.1415927f}};
  for (const Case& c : kCases) {
    BasePayload* p = Throw();
    ASSERT_NE(p, nullptr);
    const float afOffset[2] = {2.0f, 0.0f};
    p->StopTrail();
    p->SetTrailSettings("Trail_Smoke", afOffset, true, c.bOrient, c.fOffsetDegrees);
    p->SetRotation(c.fRotation);
    p->StartTrail();
    const int32_t h = p->GetTrailEffect();
    ASSERT_NE(h, -1);
    float afRotation[3];
    p->GetTrailRotation(afRotation);
    EXPECT_NEAR(afRotation[2], c.fRotZ, 1e-5f);
    // The effects manager's updates alone: the first runs the start, the
    // second follows the payload as it stands.
    m_pWorld->m_pEffects->LogicUpdate(m_pWorld->m_fTime);
    m_pWorld->m_pEffects->LogicUpdate(m_pWorld->m_fTime);
    const CollisionVec2 at = p->GetPosition();
    EXPECT_NEAR(m_pWorld->Trail(h).m_Position[0] - at.x, c.fX, 1e-3f) << c.bOrient;
    EXPECT_NEAR(m_pWorld->Trail(h).m_Position[1] - at.y, c.fY, 1e-3f) << c.bOrient;
    EXPECT_NEAR(m_pWorld->Trail(h).m_Rotation[2], c.bOrient ? c.fRotZ : 0.0f, 1e-5f);
    p->RemoveFromPlay();
    m_pWorld->Tick();
  }
}

// The trail state in the snapshot is logical: a second run in the same
// process, whose objects got other trackable handles, saves the same bytes
// on every tick, and a restored snapshot plays on as the first run did.
// (The runs end before the fuses: an explosion's camera activity is
// registered under the explosion manager's trackable handle.)
TEST(PayloadTrailRuns, TwoRunsWithOtherTrackableHandlesSaveTheSameBlocksAndARestorePlaysOnAlike) {
  auto Run = [](int iExtraTrackables, std::vector<uint8_t>* pAt30) {
    std::vector<QebPtr<BaseEntity>> extra;
    for (int i = 0; i < iExtraTrackables; ++i) extra.emplace_back(new BaseEntity);
    PayloadTrailWorld world;
    std::vector<std::vector<uint8_t>> snapshots;
    BasePayload* pFirst = world.Spawn(PayloadEnum::kPayload_Grenade, 100.0f, 30.0f, 2.0f, -3.0f);
    for (int t = 0; t < 175; ++t) {
      if (t == 60) world.Spawn(PayloadEnum::kPayload_Grenade, 200.0f, 30.0f, -1.0f, -2.0f);
      if (t == 90) pFirst->RemoveFromPlay();
      world.Tick();
      std::vector<uint8_t> s(world.m_pTaskMan->GetSnapshotSize());
      world.m_pTaskMan->SaveSnapshot(s.data(), static_cast<uint32_t>(s.size()));
      if (t == 70 && pAt30 != nullptr) *pAt30 = s;
      snapshots.push_back(std::move(s));
    }
    return snapshots;
  };
  std::vector<uint8_t> at70;
  const auto first = Run(0, &at70);
  const auto second = Run(37, nullptr);
  ASSERT_EQ(first.size(), second.size());
  for (size_t t = 0; t < first.size(); ++t) ASSERT_EQ(first[t], second[t]) << "tick " << t;

  // The snapshot of tick 70 (both trails live) restored over a world that
  // went on to tick 120 (one trail discarded) saves the same bytes and
  // plays on as the first run did.
  PayloadTrailWorld world;
  BasePayload* pFirst = world.Spawn(PayloadEnum::kPayload_Grenade, 100.0f, 30.0f, 2.0f, -3.0f);
  for (int t = 0; t <= 120; ++t) {
    if (t == 60) world.Spawn(PayloadEnum::kPayload_Grenade, 200.0f, 30.0f, -1.0f, -2.0f);
    if (t == 90) pFirst->RemoveFromPlay();
    world.Tick();
  }
  ASSERT_TRUE(world.m_pTaskMan->RestoreSnapshot(at70.data(), static_cast<uint32_t>(at70.size())));
  world.m_fTime = world.m_pTaskMan->GetLogicalTime();
  std::vector<uint8_t> again(world.m_pTaskMan->GetSnapshotSize());
  world.m_pTaskMan->SaveSnapshot(again.data(), static_cast<uint32_t>(again.size()));
  EXPECT_EQ(again, at70);
  for (int t = 71; t < 175; ++t) {
    if (t == 90) pFirst->RemoveFromPlay();
    world.Tick();
    std::vector<uint8_t> s(world.m_pTaskMan->GetSnapshotSize());
    world.m_pTaskMan->SaveSnapshot(s.data(), static_cast<uint32_t>(s.size()));
    ASSERT_EQ(s, first[t]) << "tick " << t << " after the restore";
  }
}

// A magnet's look by mode: the mode's effect follows it from the drop, its
// sound plays, its mesh and colour are the mode's; expiry and removal
// release every effect and stop the sound.
TEST(MagnetLookTest, TheModesEffectMeshColourAndSoundFollowTheDropAndGoAtExpiryAndRemoval) {
  payload_test_world::RegisterSoundClass();
  PayloadTrailWorld world;
  struct Case {
    bool bAttract;
    const char* pszMesh;
    const char* pszEffect;
  };
  const Case kCases[] = {{true, "IO_Electromagnet_01", "Electromagnet_Attract"},
                         {false, "IO_Electromagnet_Repel_01", "Electromagnet_Repel"},
                         {true, "IO_Electromagnet_01", "Electromagnet_Attract"}};
  ElectromagnetPayload* pFirst = nullptr;
  for (const Case& c : kCases) {
    const float afPosVel[4] = {100.0f, 30.0f, 0.0f, 0.0f};
    PayloadDrop drop(PayloadEnum::kPayload_Electromagnet, afPosVel, -1);
    drop.m_MagnetByte1 = c.bAttract ? 1 : 0;
    auto* p = static_cast<ElectromagnetPayload*>(world.SpawnDrop(drop));
    ASSERT_NE(p, nullptr);
    // The pool has one magnet: each drop takes the same one again.
    if (pFirst == nullptr) pFirst = p;
    EXPECT_EQ(p, pFirst);
    const ElectromagnetPayload::MagnetBlock& b = p->GetMagnetBlock();
    const int32_t h = c.bAttract ? b.m_AttractEffect : b.m_RepelEffect;
    ASSERT_NE(h, -1) << c.pszEffect;
    EXPECT_EQ(c.bAttract ? b.m_RepelEffect : b.m_AttractEffect, -1);
    EXPECT_EQ(std::string(world.Trail(h).m_Name), c.pszEffect);
    EXPECT_EQ(world.m_pEffects->GetLogicalBlock().m_FollowInfo[h].m_Source, EffectsMan::kFollowSource_Payload);
    ASSERT_NE(p->GetPayloadMesh(), nullptr);
    EXPECT_STREQ(p->GetPayloadMesh()->GetLogicalData().m_Resource, c.pszMesh);
    float afColour[4];
    p->GetModeColour(afColour);
    EXPECT_FLOAT_EQ(p->GetPayloadMesh()->GetLogicalData().m_Colour[2], afColour[2]);
    BaseSound* pSound = c.bAttract ? p->GetAttractSound() : p->GetRepelSound();
    ASSERT_NE(pSound, nullptr);
    EXPECT_TRUE(pSound->IsPlaying());
    // The damage effect once per drop.
    p->AddPendingDamage(p->GetMaxHealth() - 1, 0);
    const int32_t hDamage = b.m_DamageEffect;
    EXPECT_NE(hDamage, -1);
    p->AddPendingDamage(1, 0);
    EXPECT_EQ(b.m_DamageEffect, hDamage);
    p->ClearPendingDamage();
    if (c.bAttract) {
      p->RemoveFromPlay();
    } else {
      // Quiet at the turn its span ends (no turns played: at once with 0).
      ElectromagnetPayload::Tuning t = p->GetTuning();
      p->OnTurnStart();
      EXPECT_EQ(p->IsActive(), t.m_TurnLifeSpan != 0);
      if (p->IsActive()) {
        p->RemoveFromPlay();
      }
    }
    EXPECT_EQ(b.m_AttractEffect, -1);
    EXPECT_EQ(b.m_RepelEffect, -1);
    EXPECT_EQ(b.m_DamageEffect, -1);
    world.Tick();
    EXPECT_FALSE(pSound->IsPlaying());
    if (p->IsInPlay(false, false)) p->RemoveFromPlay();
    world.Tick();
  }
}

TEST(MagnetLookTest, TheDebugViewDrawsTheMaxRangeAndTheMinRangeWhenAttracting) {
  PayloadTrailWorld world;
  for (const bool bAttract : {true, false}) {
    const float afPosVel[4] = {100.0f, 30.0f, 0.0f, 0.0f};
    PayloadDrop drop(PayloadEnum::kPayload_Electromagnet, afPosVel, -1);
    drop.m_MagnetByte1 = bAttract ? 1 : 0;
    auto* p = static_cast<ElectromagnetPayload*>(world.SpawnDrop(drop));
    ASSERT_NE(p, nullptr);
    p->SetDebugView(true);
    p->GraphicalUpdate(0.0f);
    EXPECT_EQ(p->GetDebugCircleCount(), bAttract ? 2 : 1);
    p->RemoveFromPlay();
    world.Tick();
  }
}

// A sentry's damage effect follows it, once per drop, and goes with it.
TEST(SentryLookTest, TheDamageEffectFollowsTheGunAndGoesWhenItLeavesPlay) {
  PayloadTrailWorld world;
  auto* p = static_cast<SentryGunPayload*>(world.Spawn(PayloadEnum::kPayload_SentryGun, 100.0f, 30.0f));
  ASSERT_NE(p, nullptr);
  p->AddPendingDamage(p->GetMaxHealth(), 0);
  const int32_t h = p->GetSentryBlock().m_DamageEffect;
  ASSERT_NE(h, -1);
  EXPECT_EQ(std::string(world.Trail(h).m_Name), "SentryGun_Damaged");
  EXPECT_EQ(world.m_pEffects->GetLogicalBlock().m_FollowInfo[h].m_Source, EffectsMan::kFollowSource_Payload);
  p->ClearPendingDamage();
  p->RemoveFromPlay();
  EXPECT_EQ(p->GetSentryBlock().m_DamageEffect, -1);
}

}  // namespace
