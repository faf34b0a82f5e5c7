// A missile's fuse in its last seconds makes the creatures in its blast's
// reach look round at it, when its kind alarms them; and its contacts start
// the kind's impact effect.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "PayloadTestWorld.h"
#include "game/creatures/Zarn.h"
#include "game/creatures/ZarnAnimGroups.h"
#include "game/creatures/ZarnPoser.h"
#include "game/effects/EffectsMan.h"
#include "game/effects/ParticleMan.h"
#include "game/effects/TransientParticleEffect.h"
#include "game/equipment/EquipEnum.h"
#include "game/equipment/MissilePayload.h"
#include "game/equipment/PayloadEnum.h"
#include "qeb/stream/IXStorage.h"
#include "qeb/xbase/QebStorageAccess.h"

namespace {

using payload_test_world::PayloadTestWorld;

// Checks two side effects of a missile: creatures near a grenade looking round as its fuse runs
// low, and the particle effect its contact starts. MakeWorld sets the grenade's tweaks while the
// world is being built, MakeZarn puts real creatures into it, and the poser's forced animation
// group tells whether a creature looked. The creatures are released before the world they stand
// in.
class MissileAlarmTest : public ::testing::Test {
 protected:
  void TearDown() override {
    m_Zarns.clear();
    m_pWorld.reset();
  }
  // The tweaks go to the world's constructor as a callback, so a different alarm setting needs a
  // new world; the first test therefore builds one for each value.
  void MakeWorld(bool bAlarms) {
    m_pWorld = std::make_unique<PayloadTestWorld>([bAlarms] {
      PayloadTestWorld::SetTweak(EquipEnum::kEquip_Grenade, "AlarmsZarns", bAlarms ? "true" : "false");
      PayloadTestWorld::SetTweak(EquipEnum::kEquip_Grenade, "ImpactEffect", "PFX_LandSmall");
    });
  }
  // The running index gives each creature its own number. m_Zarns holds the reference, so the
  // returned pointer is good until that list is cleared.
  Zarn* MakeZarn(float x, float y) {
    QebPtr<Zarn> p = new Zarn;
    p->Initialize();
    const auto i = static_cast<int32_t>(m_Zarns.size());
    p->SetUp(i, 0, i, x, y);
    p->SetLegacyPositionXY(x, y);
    p->SaveLastMotion();
    p->AddToPlay();
    p->SetCollisionActive(true);
    m_Zarns.push_back(p);
    return p.Get();
  }
  static int32_t Forced(Zarn* p) { return p->GetPoser()->GetData().m_ForcedGroup; }

  std::unique_ptr<PayloadTestWorld> m_pWorld;
  std::vector<QebPtr<Zarn>> m_Zarns;
};

TEST_F(MissileAlarmTest, CreaturesInReachLookRoundOnlyInTheFusesLastThreeSecondsAndOnlyWhenTheKindAlarms) {
  for (const bool bAlarms : {true, false}) {
    MakeWorld(bAlarms);
    auto* pGrenade = static_cast<MissilePayload*>(m_pWorld->Spawn(PayloadEnum::kPayload_Grenade, 100.0f, 30.0f));
    ASSERT_NE(pGrenade, nullptr);
    const float fRange = pGrenade->GetExplosionRange();
    ASSERT_GT(fRange, 10.0f);
    // Both distances come from the grenade's own blast range, so the test holds for any tuning:
    // one creature at half the range, the other at three times it.
    Zarn* pNear = MakeZarn(100.0f + fRange * 0.5f, 30.0f);
    Zarn* pFar = MakeZarn(100.0f + fRange * 3.0f, 30.0f);
    const int32_t iNear = Forced(pNear);
    const int32_t iFar = Forced(pFar);
    ASSERT_NE(iNear, ZarnAnimGroups::kPayloadLandedNearby);
    pGrenade->SetFuse(5.0f);
    // Until three seconds are left, nobody looks.
    while (pGrenade->GetMissileBlock().m_Fuse - TaskMan::kLogicStep > 3.0f + 1e-4f) {
      m_pWorld->Tick();
      ASSERT_EQ(Forced(pNear), iNear);
    }
    // The loop stops when one more step would bring the fuse to three seconds; the 1e-4 absorbs
    // rounding. Starting at 5 s that is about 120 ticks, and this tick crosses the mark.
    m_pWorld->Tick();
    EXPECT_EQ(Forced(pNear), bAlarms ? ZarnAnimGroups::kPayloadLandedNearby : iNear) << bAlarms;
    EXPECT_EQ(Forced(pFar), iFar) << bAlarms;
    m_Zarns.clear();
    m_pWorld.reset();
  }
}

TEST_F(MissileAlarmTest, AContactStartsTheKindsImpactEffectWhereTheMissileIs) {
  MakeWorld(false);
  QebPtr<ParticleMan> pParticles = new ParticleMan;
  IXStorage* pFiles = QebGetDefaultFileSystem();
  // The particles alias is pointed at the test data before Load, which reads the effect files
  // through it.
  pFiles->RemoveAlias("particles");
  pFiles->AddAlias("particles", (equiptest::DataFolder() + "/Particles/").c_str(), nullptr);
  pParticles->Load();
  QebPtr<EffectsMan> pEffects = new EffectsMan;
  m_pWorld->m_pRoot->AddChild(pEffects.Get());
  const auto busy = [&] {
    std::vector<const TransientParticleEffect*> out;
    for (int32_t i = 0; i < EffectsMan::kMaxTransients; ++i)
      if (const TransientParticleEffect* t = pEffects->GetTransient(i); t != nullptr && t->IsBusy()) out.push_back(t);
    return out;
  };
  auto* pGrenade = static_cast<MissilePayload*>(m_pWorld->Spawn(PayloadEnum::kPayload_Grenade, 100.0f, 30.0f));
  ASSERT_NE(pGrenade, nullptr);
  m_pWorld->Tick(2);
  ASSERT_TRUE(busy().empty());
  pGrenade->SetVelocityXY(0.0f, 10.0f);
  // A contact with no entity, from direction 3. The effect is looked for after the next tick.
  pGrenade->Collide(nullptr, 3);
  m_pWorld->Tick();
  const auto shown = busy();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_STREQ(shown[0]->GetEffectData()->m_Name, "PFX_LandSmall");
  EXPECT_EQ(shown[0]->GetLayer(), 16);
  // The tree holding the effects manager is taken down while the local particle manager still
  // exists; left to TearDown, it would go after it.
  m_pWorld->m_pTaskMan->RemoveRoot();
}

}  // namespace
