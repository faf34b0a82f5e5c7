#include <gtest/gtest.h>

#include <string>

#include "game/effects/EffectsMan.h"
#include "game/effects/GibletMan.h"
#include "game/effects/WaterMan.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebPtr.h"

namespace {

TEST(EffectsManTest, HandlesRunOutAtTheirLimitAndAreReusedWhenFreed) {
  QebPtr<EffectsMan> pEffects(new EffectsMan);
  for (int32_t i = 0; i < EffectsMan::kMaxEffects; ++i)
    ASSERT_EQ(pEffects->CreateParticleEffect("Smoke", 1u, 0x00FF00FFu), i);
  EXPECT_EQ(pEffects->CreateParticleEffect("Smoke", 0u, 0u), -1);
  pEffects->DestroyParticleEffect(17);
  EXPECT_EQ(pEffects->GetEffect(17), nullptr);
  EXPECT_EQ(pEffects->CreateParticleEffect("Spark", 2u, 0u), 17);
  EXPECT_EQ(pEffects->GetEffect(17)->m_Name, "Spark");
  pEffects->ReleaseRoundResources();
  EXPECT_EQ(pEffects->CountInUse(), 0);
}

TEST(EffectsManTest, AHandleOutOfRangeIsReportedAndMinusOneIsIgnored) {
  QebPtr<EffectsMan> pEffects(new EffectsMan);
  QebAssertCapture capture;
  pEffects->StopParticleEffect(-1, false);
  EXPECT_EQ(capture.Count(), 0u);
  pEffects->StartParticleEffect(EffectsMan::kMaxEffects);
  pEffects->DiscardParticleEffect(1000);
  EXPECT_EQ(capture.Count(), 2u);
  EXPECT_TRUE(capture.HasExpression("!\"Invalid Particle Handle\""));
}

TEST(EffectsManTest, ADiscardedEffectStopsAtOnceAndIsFreedFiveSecondsLater) {
  QebPtr<EffectsMan> pEffects(new EffectsMan);
  const int32_t h = pEffects->CreateParticleEffect("Fire", 0u, 0u);
  pEffects->StartParticleEffectAt(h, 12.0f, -3.0f, false);
  const float afParams[4] = {60.0f, 500.0f, 0.0f, 1.0f};
  pEffects->SetEffectParams(h, afParams);
  pEffects->FollowTrackable(h, 0x00010002u, 7u, false);
  ASSERT_NE(pEffects->GetEffect(h), nullptr);
  EXPECT_TRUE(pEffects->GetEffect(h)->m_bStarted);
  EXPECT_EQ(pEffects->GetEffect(h)->m_Position[0], 12.0f);
  EXPECT_EQ(pEffects->GetEffect(h)->m_Params[1], 500.0f);
  EXPECT_EQ(pEffects->GetEffect(h)->m_FollowHandle, 0x00010002u);
  pEffects->DiscardParticleEffect(h);
  EXPECT_FALSE(pEffects->GetEffect(h)->m_bStarted);
  pEffects->StartParticleEffect(h);  // a discarded effect does not start again
  EXPECT_FALSE(pEffects->GetEffect(h)->m_bStarted);
  int iTicks = 0;
  while (pEffects->GetEffect(h) != nullptr && iTicks < 1000) {
    pEffects->LogicUpdate(0.0f);
    ++iTicks;
  }
  EXPECT_GE(iTicks, 299);
  EXPECT_LE(iTicks, 301);
}

TEST(GibletManTest, RequestsReachTheirPoolsOnTheNextUpdate) {
  QebPtr<GibletMan> pGiblets(new GibletMan);
  const float afPos[2] = {1.0f, 2.0f};
  const float afVel[2] = {0.0f, -9.0f};
  const std::string strLong(40, 'g');
  pGiblets->QueueGiblets("Bone", afPos, afVel, 5);
  pGiblets->QueueGiblets("Bone", afPos, afVel, 3);
  pGiblets->QueueGiblets(strLong.c_str(), afPos, afVel, 1);
  EXPECT_EQ(pGiblets->GetQueuedCount(), 3u);
  EXPECT_TRUE(pGiblets->GetPools().empty());
  pGiblets->LogicUpdate(0.0f);
  EXPECT_EQ(pGiblets->GetQueuedCount(), 0u);
  ASSERT_NE(pGiblets->FindPool("Bone"), nullptr);
  EXPECT_EQ(pGiblets->FindPool("Bone")->m_Requests, 2u);
  EXPECT_EQ(pGiblets->FindPool("Bone")->m_Giblets, 8u);
  // A long set name is cut to 31 characters.
  EXPECT_NE(pGiblets->FindPool(strLong.substr(0, 31).c_str()), nullptr);
  EXPECT_EQ(pGiblets->FindPool(strLong.c_str()), nullptr);
}

TEST(GibletManTest, PoolsStopAtTheirLimit) {
  QebPtr<GibletMan> pGiblets(new GibletMan);
  for (int32_t i = 0; i < GibletMan::kMaxGibletPools; ++i)
    ASSERT_EQ(pGiblets->CreateGibletPool(("Set" + std::to_string(i)).c_str()), i);
  EXPECT_EQ(pGiblets->CreateGibletPool("Set3"), 3);  // found, not created
  QebAssertCapture capture;
  EXPECT_EQ(pGiblets->CreateGibletPool("OneTooMany"), -1);
  EXPECT_TRUE(capture.HasExpression("kMaxGibletPools"));
  EXPECT_EQ(pGiblets->GetPools().size(), static_cast<size_t>(GibletMan::kMaxGibletPools));
}

TEST(WaterManTest, SplashesAreHandedOutOnTheNextUpdate) {
  QebPtr<WaterMan> pWater(new WaterMan);
  EXPECT_EQ(WaterMan::GetInstance(), pWater.Get());
  const float afPos[2] = {0.0f, 0.0f};
  const float afVel[2] = {1.0f, -1.0f};
  pWater->AddSplash(afPos, afVel, 2.5f);
  pWater->AddSkimSplash(afPos, afVel);
  ASSERT_EQ(pWater->GetQueued().size(), 2u);
  EXPECT_EQ(pWater->GetQueued()[1].m_Size, 1.0f);
  pWater->LogicUpdate(0.0f);
  EXPECT_TRUE(pWater->GetQueued().empty());
  EXPECT_EQ(pWater->GetSplashCount(), 1u);
  EXPECT_EQ(pWater->GetSkimCount(), 1u);
}

}  // namespace
