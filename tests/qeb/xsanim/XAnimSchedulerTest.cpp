// The scheduler: cross-fades between clips that share attributes, cuts,
// clips without rivals, clip ends and loops, queued starts and stops.
#include <gtest/gtest.h>

#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xsanim/XAnimScheduler.h"
#include "tests/qeb/xsanim/XSAnimTestRig.h"

namespace {

using namespace xsanimtest;

// Clips (by index): A and B drive x (1 and 3), C drives y (5), R ramps x
// from 0 to 10 over its one second. Every clip lasts one second.
enum : uint32_t { kA, kB, kC, kR };

struct SchedulerRig {
  SchedulerRig() {
    const uint8_t f = TranslateField();
    pLibrary = NewLibrary({{"Arm", f, 0, 0}, {"Arm", f, 1, 0}}, {{"A", 1.0f, {{0, Flat(1)}}},
                                                                 {"B", 1.0f, {{0, Flat(3)}}},
                                                                 {"C", 1.0f, {{1, Flat(5)}}},
                                                                 {"R", 1.0f, {{0, Line(0, 10)}}}});
    pInstance = NewObject<XAnimInstance>();
    pInstance->SetClipLibrary(pLibrary);
    EXPECT_EQ(pInstance->BindDirect(scene.pTransform), 0);
    pScheduler = NewObject<XAnimScheduler>();
    pScheduler->SetInstance(pInstance);
  }
  ~SchedulerRig() {
    pScheduler->Release();
    pInstance->Release();
    static_cast<IXAnimClipLibrary*>(pLibrary)->Release();
  }
  void At(float t) {
    pScheduler->SetTime(t);
    pScheduler->Update();
  }
  float Weight(uint32_t c) const { return pInstance->GetClipState(c)->fWeight; }
  float X() const { return scene.pTransform->m_Translate.x; }

  Scene scene;
  XAnimClipLibrary* pLibrary = nullptr;
  XAnimInstance* pInstance = nullptr;
  XAnimScheduler* pScheduler = nullptr;
};

TEST(XAnimSchedulerTest, ConflictingClipsCrossFadeAndWeightsAddUpToOne) {
  SchedulerRig rig;
  EXPECT_TRUE(rig.pScheduler->Conflict(kA, kB));
  EXPECT_FALSE(rig.pScheduler->Conflict(kA, kC));
  const int32_t a = rig.pScheduler->Play(kA, true, false, 0.0f, 1.0f, 0.0f, false);
  rig.At(0.0f);
  EXPECT_FLOAT_EQ(rig.Weight(kA), 1.0f);
  EXPECT_FLOAT_EQ(rig.X(), 1.0f);

  rig.At(2.0f);
  const int32_t b = rig.pScheduler->Play(kB, false, false, 0.0f, 0.5f, 0.3f, false);  // lasts 2 s
  EXPECT_NE(a, b);
  for (float t : {2.1f, 2.2f}) {
    rig.At(t);
    const float wB = (t - 2.0f) / 0.3f;
    EXPECT_NEAR(rig.Weight(kB), wB, 1e-5f) << t;
    EXPECT_NEAR(rig.Weight(kA) + rig.Weight(kB), 1.0f, 1e-5f) << t;
    EXPECT_NEAR(rig.X(), 1.0f * (1.0f - wB) + 3.0f * wB, 1e-4f) << t;
  }
  rig.At(2.35f);  // the fade is over: A is gone, B alone
  EXPECT_FALSE(rig.pScheduler->IsScheduled(a));
  EXPECT_FLOAT_EQ(rig.Weight(kA), 0.0f);
  EXPECT_FLOAT_EQ(rig.Weight(kB), 1.0f);
  EXPECT_FLOAT_EQ(rig.X(), 3.0f);

  // A clip on other attributes starts at full weight despite its blend.
  const int32_t c = rig.pScheduler->Play(kC, false, false, 0.0f, 1.0f, 0.5f, false);
  EXPECT_EQ(rig.pScheduler->FindAnim(c)->GetState(), ScheduledAnim::kFull);
  rig.At(2.4f);
  EXPECT_FLOAT_EQ(rig.Weight(kC), 1.0f);
  EXPECT_FLOAT_EQ(rig.Weight(kB), 1.0f);
  EXPECT_FLOAT_EQ(rig.scene.pTransform->m_Translate.y, 5.0f);

  // A blend of 0 cuts the rival at once.
  const int32_t a2 = rig.pScheduler->Play(kA, false, false, 0.0f, 1.0f, 0.0f, false);
  EXPECT_FALSE(rig.pScheduler->IsPlaying(b));
  EXPECT_FLOAT_EQ(rig.Weight(kB), 0.0f);
  EXPECT_TRUE(rig.pScheduler->IsPlaying(a2));
  EXPECT_TRUE(rig.pScheduler->IsPlaying(c));
}

TEST(XAnimSchedulerTest, ClipsEndOnTheirLastKeyOrWrapWholePeriods) {
  SchedulerRig rig;
  const int32_t r = rig.pScheduler->Play(kR, false, false, 0.0f, 1.0f, 0.0f, false);
  rig.At(0.5f);
  EXPECT_FLOAT_EQ(rig.X(), 5.0f);
  float fLeft = 0.0f;
  EXPECT_TRUE(rig.pScheduler->GetTimeRemaining(r, &fLeft));
  EXPECT_FLOAT_EQ(fLeft, 0.5f);
  rig.At(1.7f);  // past the end: the last key is written, the clip gone
  EXPECT_FLOAT_EQ(rig.X(), 10.0f);
  EXPECT_FALSE(rig.pScheduler->IsScheduled(r));
  EXPECT_FLOAT_EQ(rig.Weight(kR), 0.0f);
  EXPECT_TRUE(rig.pScheduler->GetTimeToEnd(&fLeft));
  EXPECT_FLOAT_EQ(fLeft, 0.0f);

  // Half speed, looping: a two-second period.
  const int32_t l = rig.pScheduler->Play(kR, true, false, 0.0f, 0.5f, 0.0f, false);
  rig.At(2.2f);
  EXPECT_NEAR(rig.X(), 2.5f, 1e-4f);  // 0.5 s in: clip time 0.25
  rig.At(8.2f);                       // three whole periods later, plus 0.5 s
  const ScheduledAnim* p = rig.pScheduler->FindAnim(l);
  ASSERT_NE(p, nullptr);
  EXPECT_FLOAT_EQ(p->fStartTime, 7.7f);
  EXPECT_FLOAT_EQ(p->fEndTime, 9.7f);
  EXPECT_NEAR(rig.X(), 2.5f, 1e-3f);
  EXPECT_FALSE(rig.pScheduler->GetTimeRemaining(l, &fLeft));
  EXPECT_FALSE(rig.pScheduler->GetTimeToEnd(&fLeft));
  EXPECT_TRUE(rig.pScheduler->SetLooping(l, false));
  EXPECT_TRUE(rig.pScheduler->GetTimeToEnd(&fLeft));
  EXPECT_FLOAT_EQ(fLeft, 1.5f);  // to the end of the current period
}

TEST(XAnimSchedulerTest, QueuedStartsAndStops) {
  SchedulerRig rig;
  float fLeft = -1.0f;
  EXPECT_TRUE(rig.pScheduler->GetTimeToEnd(&fLeft));
  EXPECT_EQ(fLeft, 0.0f);
  const int32_t a = rig.pScheduler->Play(kA, false, false, 0.0f, 1.0f, 0.0f, false);
  const int32_t c = rig.pScheduler->Play(kC, false, false, -1.0f, 1.0f, 0.0f, false);  // after A
  EXPECT_TRUE(rig.pScheduler->IsScheduled(c));
  EXPECT_FALSE(rig.pScheduler->IsPlaying(c));
  EXPECT_FLOAT_EQ(rig.pScheduler->FindAnim(c)->fStartTime, 1.0f);
  rig.At(1.25f);
  EXPECT_FALSE(rig.pScheduler->IsScheduled(a));
  EXPECT_TRUE(rig.pScheduler->IsPlaying(c));
  EXPECT_FLOAT_EQ(rig.Weight(kC), 1.0f);

  // After everything, while something loops: refused.
  rig.pScheduler->Play(kB, true, false, 0.0f, 1.0f, 0.0f, false);
  EXPECT_EQ(rig.pScheduler->Play(kR, false, false, -1.0f, 1.0f, 0.0f, false), -1);

  const int32_t q = rig.pScheduler->Play(kR, false, false, 5.0f, 1.0f, 0.0f, false);
  EXPECT_FALSE(rig.pScheduler->Stop(XAnimScheduler::kStopQueued));
  EXPECT_FALSE(rig.pScheduler->IsScheduled(q));
  EXPECT_TRUE(rig.pScheduler->IsPlaying(c));  // the playing ones stay
  EXPECT_TRUE(rig.pScheduler->Stop(c));
  EXPECT_FLOAT_EQ(rig.Weight(kC), 0.0f);
  EXPECT_FALSE(rig.pScheduler->Stop(c));
  EXPECT_FALSE(rig.pScheduler->SetLooping(c, true));
  EXPECT_EQ(rig.pScheduler->FindAnim(-5), nullptr);
  EXPECT_TRUE(rig.pScheduler->GetTimeRemaining(c, &fLeft));
  EXPECT_EQ(fLeft, 0.0f);

  EXPECT_FALSE(rig.pScheduler->Stop(XAnimScheduler::kStopAll));
  EXPECT_EQ(rig.pScheduler->GetPlayingCount(), 0u);
  for (uint32_t i = kA; i <= kR; ++i) EXPECT_EQ(rig.Weight(i), 0.0f) << i;
  EXPECT_EQ(rig.pInstance->GetActiveClipCount(), 0u);
}

}  // namespace
