/*
 * Drives the water manager through its request queue: splashes and bounces are only queued when
 * asked for, and LogicUpdate carries them out, firing sounds, filling splash slots, showing meshes
 * and throwing up spray. The tests therefore queue first, tick, and then look at the slots, at the
 * sound manager's fired events or at the effects manager. The last test treats the slots as a data
 * block that is saved, restored and checked for bad content.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "game/audio/SoundMan.h"
#include "game/effects/EffectsMan.h"
#include "game/effects/TransientParticleEffect.h"
#include "game/effects/WaterMan.h"
#include "game/render/BaseMesh.h"
#include "qeb/xbase/Qebmo.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebPtr.h"
#include "tests/game/effects/EffectsTestSupport.h"

namespace {

// Holds a sound manager and an initialised water manager for each test. The assertion capture is
// declared first, so it is there before the managers are made and outlives them.
class WaterManTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Registered before Initialize, which makes the splash meshes, and only when absent, because
    // the class registry lives on from one test to the next.
    if (Qebmo::GetInstance()->FindClass(CLSID_BaseMesh) == nullptr)
      Qebmo::GetInstance()->RegisterClass(&BaseMesh::c_class);
    m_pSoundMan = new SoundMan;
    m_pWater = new WaterMan;
    m_pWater->Initialize();
    // A size of 40 or more gives the full scale of 2. The numbers expected in the tests below
    // follow from these two limits.
    m_pWater->SetSplashLimits(40.0f, 2.0f);
  }
  QebAssertCapture m_Asserts;
  QebPtr<SoundMan> m_pSoundMan;
  QebPtr<WaterMan> m_pWater;
};

TEST_F(WaterManTest, TheScaleAndVolumeFollowSizeAndSpeed) {
  // The share size / 40 is held between 0.1 and 1 and then multiplied by 2: 80 gives 1 * 2, 0.5
  // gives 0.1 * 2, and 20 gives 0.5 * 2 = 1.
  EXPECT_EQ(m_pWater->GetSplashScale(80.0f), 2.0f);
  EXPECT_EQ(m_pWater->GetSplashScale(0.5f), 0.1f * 2.0f);
  EXPECT_EQ(m_pWater->GetSplashScale(20.0f), 1.0f);
  EXPECT_EQ(WaterMan::GetImpactVolume(1.0f, 0.0f), 0.1f);
  EXPECT_EQ(WaterMan::GetImpactVolume(0.0f, -40.0f), 1.0f);
  // The volume follows the length of the velocity: (6, 8) has length 10 and gives 0.5. Length 1
  // ends at the lower bound 0.1, and length 40 at the upper bound 1.
  EXPECT_EQ(WaterMan::GetImpactVolume(6.0f, 8.0f), 0.5f);
  // A size limit of 0 or less never divides by zero.
  for (float fLimit : {0.0f, -5.0f}) {
    m_pWater->SetSplashLimits(fLimit, 2.0f);
    EXPECT_EQ(m_pWater->GetSplashScale(3.0f), 2.0f) << fLimit;
  }
}

TEST_F(WaterManTest, ASeventeenthSplashIsDroppedWithoutSound) {
  // One request more than the 16 slots. The bounce queued after them needs no slot, so it is still
  // carried out and heard.
  for (int i = 0; i < 17; ++i) m_pWater->SplashAt(static_cast<float>(i), 5.0f, 0.0f, -40.0f, 10.0f);
  m_pWater->AddWaterBounce(1.0f, 2.0f, 1.0f, 0.0f);
  m_pWater->LogicUpdate(0.0f);
  EXPECT_EQ(m_pWater->GetActiveCount(), 16u);
  EXPECT_EQ(m_pWater->GetSplashCount(), 16u);
  ASSERT_EQ(m_pSoundMan->GetFiredEventCount(), 17u);  // 16 splashes and the bounce
  FiredSoundEvent first = m_pSoundMan->TakeFiredEvent();
  EXPECT_EQ(first.m_Event, WaterMan::kSplashSound);
  EXPECT_EQ(first.m_fVolume, 1.0f);
  // Events come out in the order they were fired, so the other 15 splash sounds are taken off
  // before the bounce can be read.
  for (int i = 1; i < 16; ++i) m_pSoundMan->TakeFiredEvent();
  FiredSoundEvent bounce = m_pSoundMan->TakeFiredEvent();
  EXPECT_EQ(bounce.m_Event, WaterMan::kBounceSound);
  EXPECT_EQ(bounce.m_fVolume, 0.1f);
  // The slots free at the next tick, whatever is drawn.
  m_pWater->LogicUpdate(1.0f / 60.0f);
  EXPECT_EQ(m_pWater->GetActiveCount(), 0u);
}

// A splash throws up its spray, a transient effect at the splash's place on
// the water line, on the spray's layer; a bounce throws none. The spray is
// no logical effect: the round's effect count stays as it was.
TEST_F(WaterManTest, ASplashThrowsUpItsSprayAndABounceNone) {
  const std::vector<std::pair<std::string, std::string>> catalogue = {{"Water_Splash.txt", "File = drops.xml\n"}};
  effectstest::EffectsTree tree(catalogue);
  EffectsMan& effects = tree.Effects();
  m_pWater->AddWaterBounce(1.0f, 2.0f, 1.0f, 0.0f);
  m_pWater->LogicUpdate(0.0f);
  EXPECT_EQ(effects.GetQueuedCount(), 0u) << "a bounce throws no spray";
  m_pWater->SplashAt(3.0f, 5.0f, 0.0f, -40.0f, 10.0f);
  m_pWater->LogicUpdate(1.0f / 60.0f);
  ASSERT_EQ(effects.GetQueuedCount(), 1u);
  // The tick turns the queued request into a busy transient effect. Until then it only shows in
  // the queue count.
  tree.Tick(false);
  ASSERT_EQ(effects.CountBusyTransients(), 1);
  const TransientParticleEffect* pSpray = effects.GetTransient(0);
  ASSERT_NE(pSpray->GetEffectData(), nullptr);
  EXPECT_STREQ(pSpray->GetEffectData()->m_Name, WaterMan::kSprayEffect);
  EXPECT_EQ(pSpray->GetLayer(), WaterMan::kSprayLayer);
  EXPECT_EQ(pSpray->GetPosition()[0], 3.0f);
  EXPECT_EQ(effects.GetLogicalBlock().m_ParticleEffectCount, 0);
}

TEST_F(WaterManTest, EachSlotShowsItsOwnMeshUntilTheSplashEnds) {
  for (uint32_t u = 0; u < WaterMan::kNumSlots; ++u) {
    BaseMesh* pMesh = m_pWater->GetSplashMesh(u);
    ASSERT_NE(pMesh, nullptr);
    EXPECT_FALSE(pMesh->IsVisible());
    EXPECT_STREQ(pMesh->GetLogicalData().m_OwnerName, "WaterMan");
  }
  EXPECT_EQ(m_pWater->GetChildCount(), static_cast<int32_t>(WaterMan::kNumSlots));
  // Sizes 20 and 80 against the limit of 40 give the scales 1 and 2, in slots 0 and 1 in the order
  // of the requests.
  m_pWater->Splash(12.0f, -30.0f, 4.0f, 0.0f, -40.0f, 20.0f);
  m_pWater->Splash(50.0f, -30.0f, 0.0f, 0.0f, -40.0f, 80.0f);
  m_pWater->LogicUpdate(0.0f);
  const BaseMeshLd& first = m_pWater->GetSplashMesh(0)->GetLogicalData();
  EXPECT_STREQ(first.m_Resource, WaterMan::kSplashMesh);
  EXPECT_STREQ(first.m_Layer, WaterMan::kSplashLayer);
  EXPECT_EQ(first.m_Scale[0], 1.0f);  // half the size limit, times the scale 2
  EXPECT_EQ(first.m_Scale[2], 1.0f);
  // Without turn statistics the request's own height stands for the water.
  EXPECT_EQ(first.m_Position[0], 12.0f);
  EXPECT_EQ(first.m_Position[1], -30.0f);
  EXPECT_EQ(first.m_Position[2], 4.0f);
  EXPECT_TRUE(m_pWater->GetSplashMesh(0)->IsVisible());
  EXPECT_EQ(m_pWater->GetSplashMesh(1)->GetLogicalData().m_Scale[1], 2.0f);
  EXPECT_FALSE(m_pWater->GetSplashMesh(2)->IsVisible());
  // The mesh has no "Go" clip here: the splash ends at the next tick, its
  // mesh hidden and its instance to be made anew.
  m_pWater->LogicUpdate(1.0f / 60.0f);
  EXPECT_EQ(m_pWater->GetActiveCount(), 0u);
  EXPECT_FALSE(m_pWater->GetSplashMesh(0)->IsVisible());
  EXPECT_NE(m_pWater->GetSplashMesh(0)->GetDirtyFlags() & kBaseMeshDirty_Release, 0u);
  EXPECT_EQ(m_pWater->GetSplashMesh(0)->GetLogicalData().m_StateFlags & 2u, 0u);
}

TEST_F(WaterManTest, WorkersQueueInParallelAndEveryRequestIsCarriedOut) {
  std::vector<std::thread> workers;
  for (int t = 0; t < 4; ++t)
    workers.emplace_back([this] {
      for (int i = 0; i < 50; ++i) m_pWater->AddWaterBounce(0.0f, 0.0f, 2.0f, 0.0f);
    });
  // Joined before the update, so that the 4 * 50 = 200 requests are complete when they are counted
  // and carried out. A single update empties the queue.
  for (std::thread& worker : workers) worker.join();
  EXPECT_EQ(m_pWater->GetQueuedCount(), 200u);
  m_pWater->LogicUpdate(0.0f);
  EXPECT_EQ(m_pWater->GetBounceCount(), 200u);
  EXPECT_EQ(m_pWater->GetQueuedCount(), 0u);
}

TEST_F(WaterManTest, TheSlotsAreTheSnapshotAndABadBlockIsRefused) {
  EXPECT_TRUE(m_pWater->IsEnabled());
  EXPECT_TRUE(m_pWater->HasLogicalData());
  m_pWater->SplashAt(0.0f, 0.0f, 0.0f, 0.0f, 10.0f);
  m_pWater->LogicUpdate(0.0f);
  std::vector<uint8_t> saved(m_pWater->GetDataSize());
  ASSERT_EQ(m_pWater->SaveData(saved.data()), saved.size());
  EXPECT_EQ(saved[0], 1);  // slot 0 active
  const uint32_t uChecksum = m_pWater->GetDataChecksum();
  // This tick ends the splash and frees its slot, so the checksum must change. Restoring the saved
  // bytes brings the earlier one back.
  m_pWater->LogicUpdate(1.0f / 60.0f);
  EXPECT_NE(m_pWater->GetDataChecksum(), uChecksum);
  EXPECT_EQ(m_pWater->RestoreData(saved.data()), saved.size());
  EXPECT_EQ(m_pWater->GetDataChecksum(), uChecksum);
  EXPECT_EQ(m_pWater->GetDataMemberName(WaterMan::kOwnDataSize - 1), "WaterMan");

  std::vector<uint8_t> bad = saved;
  // A slot takes 20 bytes and its mesh number sits at byte 4, hence 20 + 4 for slot 1.
  bad[20 + 4] = 9;  // slot 1 names mesh 9
  m_pWater->RestoreData(bad.data());
  EXPECT_TRUE(m_Asserts.HasExpression("IsValidSlots(restored)"));
  // The bad block changes nothing, not even the slots that were valid in it.
  EXPECT_EQ(m_pWater->GetDataChecksum(), uChecksum);
}

}  // namespace
