// The particle library: emitter definitions read from effect files, the
// emitters' run time (emission, death pass, motion, appearance) and the
// particle service's lists, clock and settings. No renderer runs here, so
// nothing is drawn (the drawn sprites are tested with a renderer in
// tests/game/app/WorldDrawGoldenTest.cpp).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "qeb/stream/XXmlObjectIn.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xbase/QebStorageAccess.h"
#include "qeb/xspx/EmitterState.h"
#include "qeb/xspx/ParticleService.h"
#include "qeb/xspx/XEmitterEntity.h"
#include "qeb/xspx/XParticleEmitter.h"
#include "tests/qeb/xspx/ParticleLibraryStart.h"

namespace {

template <class T>
QebPtr<T> NewDefinition() {
  StartParticleLibraryOnce();
  return static_cast<T*>(XContainerFromUnknown(T::c_class.CreateInstance()));
}

// A point emitter that lives for ever and emits at the rate; its particles
// neither move nor change.
QebPtr<XBasicEmitter> PointEmitter(float fRate, float fEnergy, uint32_t uMax) {
  QebPtr<XBasicEmitter> p = NewDefinition<XBasicEmitter>();
  p->m_Rate = fRate;
  p->m_InitialEnergy = fEnergy;
  p->m_MaxParticles = uMax;
  p->m_LifeSpan = -1.0f;
  p->m_InitialSize = 2.0f;
  p->m_InitialAlpha = 1.0f;
  p->m_FinalSpeedFactor = 1.0f;
  p->m_FinalSizeFactor = 1.0f;
  return p;
}

TEST(XParticleEmitterTest, AnEffectFileReadsIntoADefinitionWhoseCloneStartsWithoutState) {
  StartParticleLibraryOnce();
  const char* const kFile = "ParticleLibraryTest.effect.xml";
  std::ofstream(kFile) << "<?xml version='1.0' ?>\n<qebArchive>\n  <qebObjects>\n"
                          "    <XBasicEmitter id='id-0'>\n"
                          "      <Name>Smoke</Name>\n      <MaxParticles>40</MaxParticles>\n"
                          "      <LifeSpan>-1</LifeSpan>\n      <BlendMode>1</BlendMode>\n"
                          "      <FadeMode>3</FadeMode>\n      <EmitterShape>6</EmitterShape>\n"
                          "      <RotationDirection>2</RotationDirection>\n"
                          "      <InitialColour r='0.5' g='0.25' b='1' a='1' />\n"
                          "      <LinearVelocity x='1' y='2' z='3' />\n"
                          "    </XBasicEmitter>\n  </qebObjects>\n</qebArchive>\n";
  QebPtr<IXUnknown> pLoaded;
  ASSERT_GE(QebLoadObjectXml(kFile, pLoaded.GetAddressOf()), 0);
  std::remove(kFile);
  XParticleEmitter* pRead = XParticleEmitter::FromObject(pLoaded.Get());
  ASSERT_NE(pRead, nullptr);
  ASSERT_TRUE(pRead->IsKindOf(XBasicEmitter::c_class));
  auto* pBasic = static_cast<XBasicEmitter*>(pRead);
  EXPECT_STREQ(pBasic->m_Name.c_str(), "Smoke");
  EXPECT_STREQ(pBasic->GetName().c_str(), "") << "the Name field is no container name";
  EXPECT_EQ(pBasic->m_MaxParticles, 40u);
  EXPECT_EQ(pBasic->m_LifeSpan, -1.0f);
  EXPECT_EQ(pBasic->m_BlendMode, kBlendModeAdditive);
  EXPECT_EQ(pBasic->m_FadeMode, kFadeModeFadeInOut);
  EXPECT_EQ(pBasic->m_EmitterShape, kEmitterShapeXYRect_Edges);
  EXPECT_EQ(pBasic->m_RotationDirection, kRotationDirectionCounterClockwise);
  EXPECT_EQ(std::vector<float>(pBasic->m_InitialColour, pBasic->m_InitialColour + 4),
            (std::vector<float>{0.5f, 0.25f, 1.0f, 1.0f}));
  EXPECT_EQ(pBasic->m_LinearVelocity[2], 3.0f);
  // What the file leaves out keeps the class's defaults.
  EXPECT_EQ(pBasic->m_PageFrameWidth, 1u);
  EXPECT_EQ(pBasic->m_VelocityStretchMultiplier, 1.0f);
  EXPECT_EQ(pBasic->m_BoundsSphereRadius, 10000000.0f);
  EXPECT_EQ(pBasic->m_AllowGroundZero, 1u);
  EXPECT_EQ(pBasic->m_EmitterXForm[0], 1.0f);
  EXPECT_EQ(pBasic->m_EmitterXForm[9], 0.0f);

  // A clone copies the fields, never the run-time state.
  pBasic->SetState(std::make_unique<BasicEmitterState>());
  XParticleEmitter* pClone = XParticleEmitter::FromObject(pBasic->Clone());
  ASSERT_NE(pClone, nullptr);
  QebPtr<XParticleEmitter> pHeld = pClone;
  EXPECT_EQ(pClone->GetClass(), &XBasicEmitter::c_class);
  EXPECT_EQ(pClone->m_MaxParticles, 40u);
  EXPECT_EQ(pClone->GetState(), nullptr);
  // Only emitter definitions are taken as one.
  QebPtr<XEmitterLightData> pLight = NewDefinition<XEmitterLightData>();
  EXPECT_EQ(XParticleEmitter::FromObject(pLight.Get()), nullptr);
  EXPECT_EQ(XParticleEmitter::FromObject(nullptr), nullptr);
  QebReleaseDefaultFileSystem();
}

TEST(EmitterRndTest, DrawsStayInTheirRangesAndASeedRepeatsThem) {
  EmitterRnd::Seed(1234);
  std::vector<float> first;
  float fMin = 1.0f, fMax = -1.0f;
  for (int i = 0; i < 5000; ++i) {
    const float s = EmitterRnd::Signed(), u = EmitterRnd::Unit();
    fMin = std::min(fMin, s);
    fMax = std::max(fMax, s);
    ASSERT_GE(u, 0.0f);
    ASSERT_LE(u, 1.0f);
    if (i < 8) first.push_back(s);
  }
  EXPECT_GE(fMin, -1.0f);
  EXPECT_LE(fMax, 1.0f);
  EXPECT_LT(fMin, -0.9f) << "the draws spread over the range";
  EXPECT_GT(fMax, 0.9f);
  EmitterRnd::Seed(1234);
  for (float f : first) {
    EXPECT_EQ(EmitterRnd::Signed(), f);
    (void)EmitterRnd::Unit();
  }
}

class ParticleServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StartParticleLibraryOnce();
    EmitterRnd::Seed(77);
    m_pService = new ParticleService;
    ASSERT_EQ(ParticleService::GetInstance(), m_pService.Get());
  }
  void TearDown() override { m_pService = nullptr; }
  // Advances the clock by one frame and updates.
  void Frame(float fStep) {
    m_fTime += fStep;
    m_pService->LogicalUpdate(m_fTime);
    m_pService->Update(m_pService->GetClock());
  }
  static BasicEmitterState* State(XEmitterEntity* p) { return static_cast<BasicEmitterState*>(p->GetState()); }

  QebPtr<ParticleService> m_pService;
  float m_fTime = 0.0f;
};

TEST_F(ParticleServiceTest, EmissionFollowsTheRateCarriesTheRestAndStopsAtModifierZero) {
  // 2 per second at quarter-second frames: half a particle a frame, so a
  // birth every second frame.
  QebPtr<XEmitterEntity> pEmitter = m_pService->CreateEmitter(PointEmitter(2.0f, 100.0f, 50).Get(), "L");
  ASSERT_TRUE(pEmitter);
  EXPECT_EQ(pEmitter->GetKind(), XEmitterEntity::kKindBasic);
  pEmitter->SetActive(true, false);
  std::vector<int32_t> counts;
  for (int i = 0; i < 6; ++i) {
    Frame(0.25f);
    counts.push_back(pEmitter->GetParticleCount());
  }
  EXPECT_EQ(counts, (std::vector<int32_t>{0, 1, 1, 2, 2, 3}));
  EXPECT_EQ(State(pEmitter.Get())->fEmitCarry, 0.0f);
  // The rate modifier reaches the live emitters; at 0 nothing is born.
  m_pService->SetRateModifier(0.0f);
  for (int i = 0; i < 4; ++i) Frame(0.25f);
  EXPECT_EQ(pEmitter->GetParticleCount(), 3);
  // Switched off, nothing is born either; the live particles stay.
  m_pService->SetRateModifier(1.0f);
  pEmitter->SetActive(false, false);
  for (int i = 0; i < 4; ++i) Frame(0.25f);
  EXPECT_EQ(pEmitter->GetParticleCount(), 3);
  // Reset retires them all at the next death pass.
  pEmitter->SetActive(false, true);
  Frame(0.25f);
  EXPECT_EQ(pEmitter->GetParticleCount(), 0);
  EXPECT_EQ(State(pEmitter.Get())->nLastActive, -1);
  EXPECT_EQ(m_pService->GetPeakParticleCount(), 3);
  EXPECT_EQ(m_pService->GetEmittersMade(), 1);
}

TEST_F(ParticleServiceTest, AnExpiredEmitterIsDroppedTheFrameAfterItsLastParticleDiesUnlessItStaysAlive) {
  QebPtr<XBasicEmitter> pDef = PointEmitter(4.0f, 0.5f, 10);
  pDef->m_LifeSpan = 1.0f;
  pDef->m_Active = 1;
  QebPtr<XEmitterEntity> pDying = m_pService->CreateEmitter(pDef.Get(), "L");
  pDef->m_EmitterStaysAliveWhenExpired = 1;
  QebPtr<XEmitterEntity> pStaying = m_pService->CreateEmitter(pDef.Get(), "L");
  QebPtr<XEmitterEntity> pEndless = m_pService->CreateEmitter(PointEmitter(4.0f, 0.5f, 10).Get(), "L");
  EXPECT_EQ(std::vector<int32_t>({pDying->GetId(), pStaying->GetId(), pEndless->GetId()}),
            (std::vector<int32_t>{0, 1, 2}));
  EXPECT_EQ(m_pService->GetActiveCount(), 3);
  int32_t iFrame = 0;
  while (!pDying->IsExpired() && iFrame < 40) {
    Frame(0.25f);
    ++iFrame;
  }
  ASSERT_TRUE(pDying->IsExpired());
  // Life 1 s, particles 0.5 s: the last dies after 1.5 s, the frame after
  // that finds it empty.
  EXPECT_EQ(iFrame, 7);
  EXPECT_TRUE(pDying->IsListed()) << "marked done, dropped on the next frame";
  EXPECT_EQ(m_pService->GetActiveCount(), 3);
  Frame(0.25f);
  EXPECT_FALSE(pDying->IsListed());
  EXPECT_EQ(m_pService->GetActiveCount(), 2);
  EXPECT_FALSE(pStaying->IsExpired());
  EXPECT_FALSE(pStaying->IsActive()) << "its life ran out: it emits no more";
  EXPECT_EQ(State(pEndless.Get())->fExpiryTime, 0.0f);
  EXPECT_FALSE(pEndless->IsExpired());
  // Switched on again, a run-out life starts anew from the current time.
  pStaying->SetActive(true, false);
  EXPECT_EQ(State(pStaying.Get())->fExpiryTime, State(pStaying.Get())->fLastTime + 1.0f);
  // FinishAll: marked on the next frame, gone the one after.
  m_pService->FinishAll();
  Frame(0.25f);
  Frame(0.25f);
  EXPECT_EQ(m_pService->GetActiveCount(), 0);
  EXPECT_EQ(m_pService->GetParticleMemory(), 0);
}

TEST_F(ParticleServiceTest, TheDeathPassLowersTheLastSlotAndBirthsReuseTheHoles) {
  QebPtr<XEmitterEntity> pEmitter = m_pService->CreateEmitter(PointEmitter(0.0f, 5.0f, 8).Get(), "L");
  auto* pDef = static_cast<XBasicEmitter*>(pEmitter->GetDefinition());
  BasicEmitterState* s = State(pEmitter.Get());
  pDef->m_Active = 1;
  XSPx::SpawnParticles(pDef, s, 4);
  ASSERT_EQ(s->nLastActive, 3);
  // The last slot and the one below it die: the last live slot is 1.
  s->Energies[3] = 0.0f;
  s->Energies[2] = 0.0f;
  XSPx::KillParticles(pDef, s, 0.0f);
  EXPECT_EQ(s->nLastActive, 1);
  EXPECT_EQ(s->nActiveCount, 2);
  EXPECT_EQ(s->m_Set.m_Positions.size(), 2u);
  // A hole below the last slot is the next slot used.
  s->Energies[0] = 0.0f;
  XSPx::KillParticles(pDef, s, 0.0f);
  EXPECT_EQ(s->nFreeHint, 0);
  XSPx::SpawnParticles(pDef, s, 2);
  EXPECT_GT(s->m_Set.m_Positions[0].size, 0.0f);
  EXPECT_EQ(s->nLastActive, 2);
  EXPECT_EQ(s->nActiveCount, 3);
  // No more than MaxParticles live at once.
  XSPx::SpawnParticles(pDef, s, 100);
  EXPECT_EQ(s->nActiveCount, 8);
  EXPECT_EQ(s->nLastActive, 7);
}

TEST_F(ParticleServiceTest, AnEmitterPastTheMemoryBudgetLivesButShowsNothing) {
  // 40 bytes a point particle: 100,000 of them pass 4 MiB with what the
  // first one already holds.
  QebPtr<XEmitterEntity> pFirst = m_pService->CreateEmitter(PointEmitter(1000.0f, 5.0f, 100000).Get(), "L");
  EXPECT_EQ(m_pService->GetParticleMemory(), 4000000);
  QebPtr<XEmitterEntity> pSecond = m_pService->CreateEmitter(PointEmitter(1000.0f, 5.0f, 10000).Get(), "L");
  EXPECT_EQ(pSecond->GetDefinition()->m_MaxParticles, 0u);
  EXPECT_EQ(m_pService->GetParticleMemory(), 4000000);
  pSecond->SetActive(true, false);
  Frame(0.25f);
  EXPECT_EQ(pSecond->GetParticleCount(), 0);
  EXPECT_FALSE(pSecond->IsExpired());
  // A huge count cannot wrap the estimate round to a small one.
  QebPtr<XEmitterEntity> pHuge = m_pService->CreateEmitter(PointEmitter(1.0f, 5.0f, 0xFFFFFFFFu).Get(), "L");
  EXPECT_EQ(pHuge->GetDefinition()->m_MaxParticles, 0u);
}

TEST_F(ParticleServiceTest, GravityAndWindMoveOnlyXAndYAndAGustTurnsTheSideways) {
  QebPtr<XBasicEmitter> pDef = PointEmitter(0.0f, 10.0f, 4);
  pDef->m_Gravity = 10.0f;
  pDef->m_EmitterUsesWorldSpace = 1;
  pDef->m_InitialSpeed = 40.0f;
  pDef->m_MaxSpreadAngle = 180.0f;
  QebPtr<XEmitterEntity> pEmitter = m_pService->CreateEmitter(pDef.Get(), "L");
  auto* pLive = static_cast<XBasicEmitter*>(pEmitter->GetDefinition());
  BasicEmitterState* s = State(pEmitter.Get());
  const float afPlace[3] = {100.0f, 50.0f, 7.0f};
  pEmitter->SetPosition(afPlace);
  XSPx::SpawnParticles(pLive, s, 4);
  for (int32_t i = 0; i < 4; ++i) {
    s->Velocities[i * 4 + 2] = 3.0f;
    EXPECT_EQ(s->m_Set.m_Positions[i].x - 100.0f, 0.0f) << "born at the emitter's world place";
  }
  const float afWind[3] = {-3.0f, 0.0f, 5.0f};
  pEmitter->SetWindVector(afWind);
  std::vector<float> before(s->Velocities.begin(), s->Velocities.end());
  s->fDeltaTime = 0.5f;
  XSPx::MoveParticles(pLive, s, 1.0f);
  for (int32_t i = 0; i < 4; ++i) {
    EXPECT_EQ(s->Velocities[i * 4 + 2], 3.0f) << "z is never pushed";
    EXPECT_FLOAT_EQ(s->Velocities[i * 4 + 1], before[i * 4 + 1] - 5.0f);
    EXPECT_FLOAT_EQ(s->Velocities[i * 4 + 0], before[i * 4 + 0] - 1.5f);
  }
  // A gust of wind x -3: sideways speeds of 30 or more become -30, slower
  // ones keep their size and take the wind's side.
  s->Velocities[0] = 45.0f;
  s->Velocities[4] = 12.0f;
  s->Velocities[8] = -31.0f;
  s->Velocities[12] = 0.0f;
  pEmitter->ApplyWindGust();
  EXPECT_EQ(std::vector<float>({s->Velocities[0], s->Velocities[4], s->Velocities[8], s->Velocities[12]}),
            (std::vector<float>{-30.0f, -12.0f, -30.0f, 0.0f}));
  EXPECT_EQ(s->GustVelocities[0], 45.0f) << "the velocity before the gust is kept for the blend";
}

TEST_F(ParticleServiceTest, AppearanceFollowsTheEnergy) {
  QebPtr<XBasicEmitter> pDef = PointEmitter(0.0f, 1.0f, 8);
  pDef->m_NumFrames = 6;
  pDef->m_AnimationFrameRate = 10.0f;
  pDef->m_FadeMode = kFadeModeFadeInOut;
  pDef->m_InitialAlpha = 0.0f;
  pDef->m_TargetAlpha = 0.8f;
  pDef->m_FinalAlpha = 0.0f;
  pDef->m_FadeInEnergy = 1.0f;  // equal to InitialEnergy: straight to the target
  pDef->m_FadeOutEnergy = 0.5f;
  pDef->m_ColourChange = kColourChangeSingleStage;
  const float afFrom[4] = {1.0f, 0.0f, 0.0f, 1.0f}, afTo[4] = {0.0f, 0.0f, 1.0f, 1.0f};
  std::copy(afFrom, afFrom + 4, pDef->m_InitialColour);
  std::copy(afTo, afTo + 4, pDef->m_FinalColour);
  QebPtr<XEmitterEntity> pEmitter = m_pService->CreateEmitter(pDef.Get(), "L");
  auto* pLive = static_cast<XBasicEmitter*>(pEmitter->GetDefinition());
  BasicEmitterState* s = State(pEmitter.Get());
  XSPx::SpawnParticles(pLive, s, 8);
  // Ages 0, 0.1 … 0.7 s: frames 0..7 masked by 5 (6 frames is no power of
  // two).
  for (int32_t i = 0; i < 8; ++i) s->Energies[i] = 1.0f - 0.1f * static_cast<float>(i) - 0.001f;
  QebAssertCapture reports;
  XSPx::AnimateFrames(pLive, s);
  XSPx::Fade(pLive, s);
  XSPx::ColourChange(pLive, s);
  EXPECT_EQ(reports.Count(), 0u);
  EXPECT_EQ(std::vector<float>(s->m_Set.m_Frames.begin(), s->m_Set.m_Frames.end()), (std::vector<float>{0, 1, 0, 1, 4, 5, 4, 5}));
  EXPECT_FLOAT_EQ(s->m_Set.m_Alphas[0], 0.8f) << "at the target at once";
  EXPECT_NEAR(s->m_Set.m_Alphas[7], 0.8f * (0.299f / 0.5f), 1e-5f) << "fading out below half its life";
  EXPECT_NEAR(s->m_Set.m_Colours[7 * 4 + 0], 1.0f - 0.701f, 1e-5f);
  EXPECT_NEAR(s->m_Set.m_Colours[7 * 4 + 2], 0.701f, 1e-5f);
  // A single-stage size change with a size deviation reports it and still
  // scales from InitialSize.
  pLive->m_InitialSizeDeviation = 0.5f;
  pLive->m_FinalSizeFactor = 3.0f;
  XSPx::SizeChangeSingleStage(pLive, s);
  EXPECT_TRUE(reports.HasExpression("GetInitialSizeDeviation() == 0"));
  EXPECT_NEAR(s->m_Set.m_Positions[5].size, 2.0f + 0.501f * 2.0f * 2.0f, 1e-4f);
}

TEST_F(ParticleServiceTest, ATurnOffLightShinesForItsFirstSecondsOfRunningTime) {
  QebPtr<XBasicEmitter> pDef = PointEmitter(0.0f, 1.0f, 2);
  pDef->m_LifeSpan = 2.0f;
  pDef->m_HasADeferredLight = 1;
  QebPtr<XEmitterLightData> pLight = NewDefinition<XEmitterLightData>();
  pLight->m_DefLightMode = kDefLightModeLightTurnOff;
  pLight->m_TurnOff = 1.5f;
  pDef->m_DeferredLight = pLight.Get();
  pLight->AddRef();  // the definition's reference
  QebPtr<XEmitterEntity> pEmitter = m_pService->CreateEmitter(pDef.Get(), "L");
  pEmitter->SetActive(true, false);
  std::vector<bool> lit;
  for (int i = 0; i < 8; ++i) {
    Frame(0.25f);
    lit.push_back(pEmitter->GetParticleSet()->m_bLightEnabled);
  }
  EXPECT_EQ(lit, (std::vector<bool>{true, true, true, true, true, false, false, false}));
}

TEST_F(ParticleServiceTest, ThePausedClockStandsStillAndSettingsApplyToLaterEmitters) {
  Frame(1.0f);
  EXPECT_EQ(m_pService->GetClock(), 1.0f);
  m_pService->SetPaused(true);
  Frame(2.0f);
  EXPECT_EQ(m_pService->GetClock(), 1.0f);
  m_pService->SetPaused(false);
  Frame(0.5f);
  EXPECT_EQ(m_pService->GetClock(), 1.5f) << "the paused span does not count";
  // The ground level and the rate modifier reach emitters created later.
  m_pService->SetGroundLevel(-20.0f);
  m_pService->SetRateModifier(0.5f);
  QebAssertCapture reports;
  m_pService->SetRateModifier(-1.0f);
  EXPECT_TRUE(reports.HasExpression("fRateModifier >= 0.0f"));
  EXPECT_EQ(m_pService->GetRateModifier(), 0.0f);
  m_pService->SetRateModifier(0.5f);
  QebPtr<XEmitterEntity> pEmitter = m_pService->CreateEmitter(PointEmitter(1.0f, 1.0f, 2).Get(), "L");
  EXPECT_EQ(State(pEmitter.Get())->bGroundKill, 1u);
  EXPECT_EQ(State(pEmitter.Get())->fGroundHeight, -20.0f);
  EXPECT_EQ(pEmitter->GetDefinition()->m_RateModifier, 0.5f);
  // Without a resource manager the emitter has its particle set but no
  // instance to draw it.
  EXPECT_NE(pEmitter->GetPsParticleSet(), nullptr);
  EXPECT_EQ(pEmitter->GetInstance(), nullptr);
  // A kind without a run time here gets no state and says so.
  QebPtr<XRainEmitter> pRain = NewDefinition<XRainEmitter>();
  QebPtr<XEmitterEntity> pRainy = m_pService->CreateEmitter(pRain.Get(), "L");
  EXPECT_EQ(pRainy->GetKind(), XEmitterEntity::kKindNone);
  EXPECT_EQ(pRainy->GetState(), nullptr);
  EXPECT_TRUE(reports.HasExpression("Need to provide an init function for this emitter type!"));
}

}  // namespace
