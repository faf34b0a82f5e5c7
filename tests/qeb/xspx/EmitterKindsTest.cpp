// The emitter kinds the entity chooses by the definition's class (missile
// trail, basic, snow, none), the trail's spacing along its path, the snow
// cloud that follows the camera, the emitters particles carry (secondary
// and particle-death), the named-definition registry and the check every
// definition read from a file passes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xspx/EmitterState.h"
#include "qeb/xspx/ParticleService.h"
#include "qeb/xspx/XEmitterEntity.h"
#include "qeb/xspx/XParticleEmitter.h"
#include "tests/qeb/xspx/ParticleLibraryStart.h"

namespace {

// Creates the definition through its class object, then sets just enough for an emitter to run:
// active, a particle life of 10, full size and alpha, world space. The cast to T is unchecked and
// relies on T::c_class creating a T. Tests that need the emitter to stop by itself replace the
// life span of -1 with a positive one.
template <class T>
QebPtr<T> NewRunningDefinition() {
  // The library has to be up before c_class can create anything. Starting it here also serves
  // tests outside the fixture, such as ParticleDefinitionCheckTest, which do not start it
  // themselves.
  StartParticleLibraryOnce();
  QebPtr<T> p = static_cast<T*>(XContainerFromUnknown(T::c_class.CreateInstance()));
  p->m_Active = 1;
  p->m_LifeSpan = -1.0f;
  p->m_InitialEnergy = 10.0f;
  p->m_InitialSize = 1.0f;
  p->m_InitialAlpha = 1.0f;
  p->m_FinalSizeFactor = 1.0f;
  p->m_EmitterUsesWorldSpace = 1;
  return p;
}

// A still world-space basic emitter whose particles rise at the speed.
QebPtr<XBasicEmitter> RisingEmitter(uint32_t uMax, float fRate, float fSpeed, float fEnergy) {
  QebPtr<XBasicEmitter> p = NewRunningDefinition<XBasicEmitter>();
  p->m_MaxParticles = uMax;
  p->m_Rate = fRate;
  p->m_InitialSpeed = fSpeed;
  // A factor of 1 keeps the speed constant over the particle's life, so each frame's step is
  // fSpeed / 60. The death test relies on this when it expects 30 / 60 = 0.5.
  p->m_FinalSpeedFactor = 1.0f;
  p->m_InitialEnergy = fEnergy;
  return p;
}

// Gives each test its own service and a clock that starts at 0. Tests move emitters with Place,
// which runs nothing, and then call Frame to let the service see the move.
class EmitterKindsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StartParticleLibraryOnce();
    // A fixed seed makes the random draws repeat from run to run, so checks on counts and
    // positions, as in the snow test, do not vary.
    EmitterRnd::Seed(5);
    m_pService = new ParticleService;
  }
  void TearDown() override { m_pService = nullptr; }
  // LogicalUpdate takes the absolute time, not the step, and must come first: Update is then given
  // the clock that the service holds after it.
  void Frame() {
    m_fTime += 1.0f / 60.0f;
    m_pService->LogicalUpdate(m_fTime);
    m_pService->Update(m_pService->GetClock());
  }
  static void Place(XEmitterEntity* p, float x, float y = 0.0f) {
    const float afAt[3] = {x, y, 0.0f};
    p->SetPosition(afAt);
  }

  QebPtr<ParticleService> m_pService;
  // Running time in seconds, raised by 1/60 a frame. TrailCounts takes it by reference, so
  // successive trails on one service continue the same clock and time never runs backwards.
  float m_fTime = 0.0f;
};

TEST_F(EmitterKindsTest, TheClassChoosesTheKindAndAClassWithoutOneReportsOnEveryUpdate) {
  QebAssertCapture capture;
  QebPtr<XEmitterEntity> pTrail = m_pService->CreateEmitter(NewRunningDefinition<XMissileTrailEmitter>().Get(), "L");
  QebPtr<XEmitterEntity> pBasic = m_pService->CreateEmitter(NewRunningDefinition<XBasicEmitter>().Get(), "L");
  QebPtr<XEmitterEntity> pSnow = m_pService->CreateEmitter(NewRunningDefinition<XSnowEmitter>().Get(), "L");
  EXPECT_EQ(pTrail->GetKind(), XEmitterEntity::kKindMissileTrail);
  // The kind is only a label. The cast checks that the state object behind it is of the matching
  // class too.
  EXPECT_NE(dynamic_cast<MissileTrailEmitterState*>(pTrail->GetState()), nullptr);
  EXPECT_EQ(pBasic->GetKind(), XEmitterEntity::kKindBasic);
  EXPECT_EQ(pSnow->GetKind(), XEmitterEntity::kKindSnow);
  EXPECT_NE(dynamic_cast<SnowEmitterState*>(pSnow->GetState()), nullptr);
  EXPECT_EQ(pSnow->GetMemoryBytes(), 0) << "snow counts nothing against the budget";
  EXPECT_EQ(capture.Count(), 0u);
  // The trail's births follow the path: its rate lets them through on every frame.
  EXPECT_EQ(pTrail->GetDefinition()->m_Rate, 10000.0f);
  EXPECT_EQ(pTrail->GetDefinition()->m_RateDeviation, 0.0f);

  // A class without a kind still yields an entity, but one with a null state, so code that uses
  // GetState() has to allow for null.
  QebPtr<XEmitterEntity> pRain = m_pService->CreateEmitter(NewRunningDefinition<XRainEmitter>().Get(), "L");
  EXPECT_EQ(pRain->GetKind(), XEmitterEntity::kKindNone);
  EXPECT_EQ(pRain->GetState(), nullptr);
  EXPECT_EQ(capture.Count(), 1u);
  EXPECT_TRUE(capture.HasExpression("Need to provide an init function for this emitter type!"));
  // Drops the report made at creation, so that only those from the three frames below remain.
  capture.Clear();
  for (int i = 0; i < 3; ++i) Frame();
  uint32_t uInvalid = 0;
  // Counts by message and not by Count(), so an unrelated report would not disturb the result of
  // one per frame.
  for (const QebAssertRecord& record : capture.Records())
    uInvalid += record.strExpression.find("Invalid emitter type!") != std::string::npos ? 1u : 0u;
  EXPECT_EQ(uInvalid, 3u);
}

// A world-space trail moved along x by the given steps, one a frame; the
// particle count after each frame.
std::vector<int32_t> TrailCounts(EmitterKindsTest* /*unused*/, ParticleService* pService, float& fTime,
                                 XMissileTrailEmitter* pDef, const std::vector<float>& steps,
                                 std::vector<float>* pXs = nullptr) {
  // Each call makes a new emitter from the same definition, so the cases share settings but no
  // particles or path.
  QebPtr<XEmitterEntity> p = pService->CreateEmitter(pDef, "L");
  float x = 10.0f;
  const float afStart[3] = {x, 0.0f, 0.0f};
  p->SetPosition(afStart);
  // The emitter is placed at x = 10 before it is switched on, so its path begins there. The
  // position check further down expects the first particle at exactly 10.
  p->SetActive(true, false);
  std::vector<int32_t> counts;
  for (float fStep : steps) {
    x += fStep;
    const float afAt[3] = {x, 0.0f, 0.0f};
    p->SetPosition(afAt);
    // The same frame as EmitterKindsTest::Frame, with the time advanced through the caller's
    // reference.
    fTime += 1.0f / 60.0f;
    pService->LogicalUpdate(fTime);
    pService->Update(pService->GetClock());
    counts.push_back(p->GetParticleCount());
  }
  // Positions are read before SetFinished, while the particles are still in their slots.
  // nLastActive is the index of the last slot in use, not a count, hence the <= in the loop.
  if (pXs != nullptr) {
    const auto* s = static_cast<const BaseEmitterState*>(p->GetState());
    for (int32_t i = 0; i <= s->nLastActive; ++i) pXs->push_back(s->m_Set.m_Positions[i].x);
  }
  p->SetFinished();
  return counts;
}

// Compares particle counts frame by frame with the distance moved. For the slow case, 0.4 + 0.4 =
// 0.8 is short of the gap of 1 and lays nothing; the third step brings it to 1.2 and lays one, and
// the next comes after three more steps.
TEST_F(EmitterKindsTest, ATrailLaysParticlesEvenlyAlongItsPathAndNoneAcrossAStandstillOrAJump) {
  QebPtr<XMissileTrailEmitter> pDef = NewRunningDefinition<XMissileTrailEmitter>();
  // Far above the highest count expected here (9), so the limit never hides a birth. The life of
  // 10 likewise outlasts the few frames of each case, so no death lowers a count.
  pDef->m_MaxParticles = 1000;
  pDef->m_MaxParticleGap = 1.0f;
  // Without a random offset the positions lie exactly on the path and can be compared with
  // computed values.
  pDef->m_RandomParticleOffset = 0.0f;
  struct Case {
    const char* pszWhat;
    std::vector<float> steps;
    std::vector<int32_t> counts;
  };
  const Case kCases[] = {
      {"2.6 units a frame: 3 a frame", {2.6f, 2.6f, 2.6f}, {3, 6, 9}},
      {"0.4 units a frame: one every third frame", {0.4f, 0.4f, 0.4f, 0.4f, 0.4f, 0.4f}, {0, 0, 1, 1, 1, 2}},
      {"standing still: none", {0.0f, 0.0f, 0.0f}, {0, 0, 0}},
      {"a 1500-unit jump lays none and the trail goes on from there", {1500.0f, 2.6f}, {0, 3}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.pszWhat);
    EXPECT_EQ(TrailCounts(this, m_pService.Get(), m_fTime, pDef.Get(), c.steps), c.counts);
  }
  // The three of a 2.6-unit frame start at the previous end and are 2.6 / 3 apart.
  std::vector<float> xs;
  // One step from 10 to 12.6 should give particles at 10, 10.867 and 11.733. The end point itself
  // gets none, as it is where the next frame starts.
  TrailCounts(this, m_pService.Get(), m_fTime, pDef.Get(), {2.6f}, &xs);
  ASSERT_EQ(xs.size(), 3u);
  for (size_t i = 0; i < xs.size(); ++i) EXPECT_NEAR(xs[i], 10.0f + 2.6f * static_cast<float>(i) / 3.0f, 1e-4f);
  // A gap of 0 becomes 1.0 at the first trail frame.
  pDef->m_MaxParticleGap = 0.0f;
  QebPtr<XEmitterEntity> pZero = m_pService->CreateEmitter(pDef.Get(), "L");
  Place(pZero.Get(), 10.0f);
  pZero->SetActive(true, false);
  // The same 2.6-unit step as in the first case. Three particles show that the replaced gap of 1.0
  // already applies in the frame that sets it.
  Place(pZero.Get(), 12.6f);
  Frame();
  EXPECT_EQ(static_cast<XMissileTrailEmitter*>(pZero->GetDefinition())->m_MaxParticleGap, 1.0f);
  EXPECT_EQ(pZero->GetParticleCount(), 3);
}

TEST_F(EmitterKindsTest, ATrailSwitchedOnAfterAMoveDrawsNothingAcrossTheMove) {
  QebPtr<XMissileTrailEmitter> pDef = NewRunningDefinition<XMissileTrailEmitter>();
  pDef->m_MaxParticles = 100;
  pDef->m_MaxParticleGap = 1.0f;
  // Off from the start, so the frame at x = 10 runs with the emitter inactive.
  pDef->m_Active = 0;
  QebPtr<XEmitterEntity> p = m_pService->CreateEmitter(pDef.Get(), "L");
  Place(p.Get(), 10.0f);
  Frame();
  // The move of 290 units happens while the emitter is off. If the path still began at 10 once it
  // is switched on, the next frame would have that whole stretch to fill.
  Place(p.Get(), 300.0f);
  p->SetActive(true, false);
  Frame();
  EXPECT_EQ(p->GetParticleCount(), 0);
  Place(p.Get(), 302.0f);
  Frame();
  // From 300 to 302 is 2 units, which at a gap of 1 gives 2 particles, so the path began at the
  // place where the emitter was switched on.
  EXPECT_EQ(p->GetParticleCount(), 2);
}

TEST_F(EmitterKindsTest, SnowFollowsTheCameraShiftsItsCloudAfterACutAndNarrowsLookingDown) {
  QebPtr<XSnowEmitter> pDef = NewRunningDefinition<XSnowEmitter>();
  pDef->m_MaxParticles = 200;
  // 600 a second is 10 a frame. Ten frames give about 100 births, above the 50 asserted below and
  // under the limit of 200.
  pDef->m_Rate = 600.0f;
  pDef->m_InitialSpeed = 30.0f;
  pDef->m_MaxSpreadAngle = 90.0f;
  pDef->m_FadeOutEnergy = 1.0f;
  // The "min" radius is deliberately the larger one here. The two are separate extents of the
  // rectangle and not a lower and upper bound; the check on x below uses this one.
  pDef->m_MinEmitterRadius = 100.0f;
  pDef->m_MaxEmitterRadius = 50.0f;
  pDef->m_HeightAboveCamera = 20.0f;
  pDef->m_MaxDisturbAmount = 5.0f;
  pDef->m_DisturbIntervalEnergy = 0.05f;
  QebPtr<XEmitterEntity> p = m_pService->CreateEmitter(pDef.Get(), "L");
  for (int i = 0; i < 10; ++i) Frame();
  // The camera matrix and the radii are read and changed through the entity's own definition, so
  // the test works on that one and not on pDef.
  XSnowEmitter* pRun = static_cast<XSnowEmitter*>(p->GetDefinition());
  auto* s = static_cast<SnowEmitterState*>(p->GetState());
  ASSERT_GT(s->nActiveCount, 50);
  EXPECT_EQ(pRun->GetTranslation()[1], 20.0f) << "above the camera";
  // Born in the rectangle around the emitter, drawn (size above 0).
  for (int32_t i = 0; i <= s->nLastActive; ++i) {
    const EmitterParticleSet::Position& q = s->m_Set.m_Positions[i];
    EXPECT_GT(q.size, 0.0f);
    // 100 is the extent in x. The extra 30 leaves room for drift: ten frames at speed 30 cover
    // about 5 units, and the disturbance adds a little.
    EXPECT_LE(std::fabs(q.x), 100.0f + 30.0f);
  }
  // A cut of 700 units: every particle moves by 700 and no further.
  std::vector<EmitterParticleSet::Position> before(s->m_Set.m_Positions.begin(), s->m_Set.m_Positions.end());
  // Element 9 is the camera's x position. Elements 6 to 8, set further down, are its viewing
  // direction.
  pRun->m_CameraMatrix[9] = 700.0f;
  Frame();
  for (size_t i = 0; i < before.size(); ++i) {
    // Slots that were empty before the cut are skipped, since a particle born in one during this
    // frame has no earlier position to compare with.
    if (!(before[i].size > 0.0f)) continue;
    EXPECT_FLOAT_EQ(s->m_Set.m_Positions[i].x, before[i].x + 700.0f) << i;
    // An unchanged y shows that the frame of the cut only shifts the cloud; the usual fall is left
    // out for that frame.
    EXPECT_FLOAT_EQ(s->m_Set.m_Positions[i].y, before[i].y) << i;
  }
  // The next frame moves them again.
  before.assign(s->m_Set.m_Positions.begin(), s->m_Set.m_Positions.end());
  Frame();
  EXPECT_NE(s->m_Set.m_Positions[0].x, before[0].x);
  // Looking straight down.
  pRun->m_CameraMatrix[6] = 0.0f;
  pRun->m_CameraMatrix[7] = -1.0f;
  pRun->m_CameraMatrix[8] = 0.0f;
  Frame();
  EXPECT_EQ(pRun->m_MinEmitterRadius, 0.0f);
  // Half of the 50 set above, while the other extent drops to 0. The frame writes both into the
  // running definition, so the values set at the start are gone afterwards.
  EXPECT_EQ(pRun->m_MaxEmitterRadius, 25.0f);
}

TEST_F(EmitterKindsTest, EachParticleCarriesItsOwnEmitterStartedAtItsBirthAndMovedWithIt) {
  // At 60 a second about one particle is born per frame. After the four frames below, the slots
  // can be checked against their particles one by one.
  QebPtr<XBasicEmitter> pParent = RisingEmitter(4, 60.0f, 60.0f, 0.5f);
  pParent->m_LifeSpan = 0.5f;
  QebPtr<XBasicEmitter> pCarried = RisingEmitter(8, 30.0f, 0.0f, 0.5f);
  QebPtr<XEmitterEntity> p = m_pService->CreateEmitter(pParent.Get(), "L", true, pCarried.Get(), nullptr);
  EXPECT_EQ(p->GetId(), 0);
  Frame();
  // MaxParticles carried emitters from the first frame, counted in the ids.
  EXPECT_EQ(m_pService->GetActiveCount(), 5);
  auto* s = p->GetState();
  ASSERT_EQ(s->SecondaryEmitters.size(), 4u);
  for (const QebPtr<XEmitterEntity>& pSlot : s->SecondaryEmitters) {
    ASSERT_TRUE(pSlot);
    // The carried emitters take ids 1 to 4, right after the parent's 0. The test does not fix
    // which slot has which id, and the next emitter created gets 5.
    EXPECT_GE(pSlot->GetId(), 1);
    EXPECT_LE(pSlot->GetId(), 4);
    EXPECT_EQ(pSlot->GetLayer(), XEmitterEntity::kCarriedEmitterLayer);
  }
  QebPtr<XEmitterEntity> pNext = m_pService->CreateEmitter(pCarried.Get(), "L");
  EXPECT_EQ(pNext->GetId(), 5);
  // Finished at once, because the loop at the end waits for the active count to reach 0 and this
  // emitter's life span of -1 would not end it.
  pNext->SetFinished();
  for (int i = 0; i < 3; ++i) Frame();
  // Born slots carry a running emitter at the particle's place; the rest wait.
  for (int32_t i = 0; i < 4; ++i) {
    XEmitterEntity* pSlot = s->SecondaryEmitters[i].Get();
    // Both conditions are needed: a slot beyond nLastActive is not in use, and one within it may
    // be empty, which a size of 0 marks.
    const bool bBorn = i <= s->nLastActive && s->m_Set.m_Positions[i].size > 0.0f;
    EXPECT_EQ(pSlot->IsActive(), bBorn) << i;
    if (!bBorn) continue;
    float afAt[3];
    pSlot->GetPosition(afAt);
    EXPECT_FLOAT_EQ(afAt[0], s->m_Set.m_Positions[i].x) << i;
    EXPECT_FLOAT_EQ(afAt[1], s->m_Set.m_Positions[i].y) << i;
  }
  // When the parent has finished, what its particles carried goes too.
  for (int i = 0; i < 240 && m_pService->GetActiveCount() > 0; ++i) Frame();
  EXPECT_EQ(m_pService->GetActiveCount(), 0);
  EXPECT_TRUE(p->IsExpired());
}

TEST_F(EmitterKindsTest, AParticleDeathStartsItsEmitterWhereItDied) {
  QebPtr<XBasicEmitter> pParent = RisingEmitter(1, 60.0f, 30.0f, 0.1f);
  // One particle: the emitter stops before it dies, so that no birth in the
  // freed slot stops the death emitter again.
  pParent->m_LifeSpan = 0.03f;
  // A rate of 0 means it lays nothing itself. The test looks only at whether this emitter is
  // active and where it stands.
  QebPtr<XBasicEmitter> pBurst = RisingEmitter(8, 0.0f, 0.0f, 10.0f);
  QebPtr<XEmitterEntity> p = m_pService->CreateEmitter(pParent.Get(), "L", true, nullptr, pBurst.Get());
  Frame();
  Frame();
  BaseEmitterState* s = p->GetState();
  ASSERT_EQ(s->DeathEmitters.size(), 1u);
  ASSERT_TRUE(s->DeathEmitters[0]);
  EXPECT_FALSE(s->DeathEmitters[0]->IsActive()) << "stopped while its particle lives";
  // Holds the position from before the latest frame. It has to be copied ahead of Frame(), because
  // once the particle is dead its slot no longer counts as in use.
  EmitterParticleSet::Position last{};
  // A life of 0.1 is about 6 frames, so 12 leave a margin; the assertion after the loop tells a
  // death from a timeout.
  for (int i = 0; i < 12 && !s->DeathEmitters[0]->IsActive(); ++i) {
    if (s->nLastActive >= 0) last = s->m_Set.m_Positions[0];
    Frame();
  }
  ASSERT_TRUE(s->DeathEmitters[0]->IsActive());
  float afAt[3];
  s->DeathEmitters[0]->GetPosition(afAt);
  // It died after one more frame's step straight up (30 units a second).
  EXPECT_FLOAT_EQ(afAt[0], last.x);
  // The particle still takes its step in the frame in which it dies: 30 / 60 = 0.5 above the last
  // position seen.
  EXPECT_NEAR(afAt[1], last.y + 0.5f, 1e-4f);
}

TEST_F(EmitterKindsTest, ALocalSpaceDefinitionWithASecondaryTemplateIsReportedAndStillRuns) {
  QebPtr<XBasicEmitter> pParent = RisingEmitter(4, 60.0f, 0.0f, 10.0f);
  pParent->m_EmitterUsesWorldSpace = 0;
  QebAssertCapture capture;
  // The definition serves as its own secondary template here. The report comes from creation
  // itself, so the capture has to exist before this call.
  QebPtr<XEmitterEntity> p = m_pService->CreateEmitter(pParent.Get(), "L", true, pParent.Get(), nullptr);
  EXPECT_TRUE(capture.HasExpression("Local-space particles can't have secondary emitters!"));
  for (int i = 0; i < 4; ++i) Frame();
  EXPECT_GT(p->GetParticleCount(), 0);
}

TEST(ParticleRegistryTest, DefinitionsAreLoadedUnderTheirCodesAndFoundAsFreshClones) {
  StartParticleLibraryOnce();
  const std::filesystem::path folder = std::filesystem::current_path() / "EmitterKindsTest.registry";
  std::filesystem::create_directories(folder);
  // The file is named after the code alone, with no extension. The count of 900000 is there to
  // exceed what a loaded definition may keep.
  const auto write = [&](const char* pszName, const char* pszEnergy) {
    std::ofstream(folder / pszName) << "<?xml version='1.0' ?>\n<qebArchive>\n  <qebObjects>\n"
                                       "    <XBasicEmitter id='id-0'>\n      <Name>"
                                    << pszName << "</Name>\n      <InitialEnergy>" << pszEnergy
                                    << "</InitialEnergy>\n      <MaxParticles>900000</MaxParticles>\n"
                                       "    </XBasicEmitter>\n  </qebObjects>\n</qebArchive>\n";
  };
  write("7", "1.5");
  write("-3", "2");
  write("12", "0");  // refused: no life
  QebPtr<ParticleService> pService = new ParticleService;
  // The folder must be set before the preload, which looks for its files there.
  pService->SetDefinitionDirectory(folder.string().c_str());
  QebAssertCapture capture;
  // The bytes are read as signed codes: 0xFD is 253 - 256 = -3 and so finds the file "-3". Code 12
  // has a file that is refused, and 99 has none.
  const uint8_t kCodes[] = {7, 0xFD, 12, 99};
  pService->PreloadDefinitions(kCodes, 4);
  // All four codes are counted, including the two that gave no definition. The count therefore
  // does not tell how many can be found.
  EXPECT_EQ(pService->GetDefinitionCount(), 4u);
  QebPtr<XParticleEmitter> pFirst = pService->FindDefinition("7");
  QebPtr<XParticleEmitter> pSecond = pService->FindDefinition("7");
  ASSERT_TRUE(pFirst);
  ASSERT_TRUE(pSecond);
  EXPECT_NE(pFirst.Get(), pSecond.Get()) << "each find is a clone of its own";
  EXPECT_EQ(pFirst->m_InitialEnergy, 1.5f);
  EXPECT_EQ(pFirst->m_MaxParticles, XParticleEmitter::kMaxLoadedParticles) << "a file's count is cut";
  ASSERT_TRUE(pService->FindDefinition("-3"));
  EXPECT_STREQ(pService->FindDefinition("-3")->m_Name.c_str(), "-3");
  EXPECT_FALSE(pService->FindDefinition("12")) << "refused";
  EXPECT_FALSE(pService->FindDefinition("99")) << "no such file";
  EXPECT_TRUE(capture.HasExpression("((HRESULT)(hRes) >= 0)"));
  std::filesystem::remove_all(folder);
}

TEST(ParticleDefinitionCheckTest, ADefinitionFromAFileIsCutOrRefusedBeforeItRuns) {
  const float kNaN = std::numeric_limits<float>::quiet_NaN();
  const float kInf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* pszWhat;
    // The lambdas capture nothing, so they convert to plain function pointers; NaN and infinity
    // are handed in as arguments for that reason.
    void (*pfnSpoil)(XBasicEmitter*, float, float);
    bool bAccepted;
  };
  const Case kCases[] = {
      {"a sound definition", [](XBasicEmitter*, float, float) {}, true},
      {"no life", [](XBasicEmitter* p, float, float) { p->m_InitialEnergy = 0.0f; }, false},
      {"a negative life", [](XBasicEmitter* p, float, float) { p->m_InitialEnergy = -1.0f; }, false},
      {"a NaN life", [](XBasicEmitter* p, float fNaN, float) { p->m_InitialEnergy = fNaN; }, false},
      {"an infinite rate", [](XBasicEmitter* p, float, float fInf) { p->m_Rate = fInf; }, false},
      {"a NaN in the transform", [](XBasicEmitter* p, float fNaN, float) { p->m_EmitterXForm[4] = fNaN; }, false},
      {"a NaN colour", [](XBasicEmitter* p, float fNaN, float) { p->m_FinalColour[2] = fNaN; }, false},
      {"a NaN size stage", [](XBasicEmitter* p, float fNaN, float) { p->m_SecondSizeChangeEnd = fNaN; }, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.pszWhat);
    QebPtr<XBasicEmitter> p = NewRunningDefinition<XBasicEmitter>();
    // Above the limit of 65536 in every case. The first row thus shows that too many particles are
    // cut, not refused.
    p->m_MaxParticles = 70000;
    c.pfnSpoil(p.Get(), kNaN, kInf);
    QebAssertCapture capture;
    EXPECT_EQ(XParticleEmitter::AcceptLoaded(p.Get(), "particles:/Spoilt.xml"), c.bAccepted);
    if (c.bAccepted) {
      EXPECT_EQ(p->m_MaxParticles, 65536u);
    }
    // Cutting the count makes no report, while a refusal makes exactly one.
    EXPECT_EQ(capture.Count(), c.bAccepted ? 0u : 1u);
  }
  QebPtr<XMissileTrailEmitter> pTrail = NewRunningDefinition<XMissileTrailEmitter>();
  // The gap belongs to the trail class, outside the reach of the table's XBasicEmitter functions.
  // The check has to cover a derived class's own fields as well.
  pTrail->m_MaxParticleGap = kNaN;
  EXPECT_FALSE(XParticleEmitter::AcceptLoaded(pTrail.Get(), "particles:/Trail.xml"));
}

}  // namespace
