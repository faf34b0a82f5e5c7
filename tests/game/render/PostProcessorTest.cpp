/*
 * Drives the PostProcessor singleton with a hand-made clock and checks the effect values, record
 * slots and change counters it reports. Effects come in two ways: by direct calls such as
 * FlashVivid or HoldInvert, or as Datum records that are loaded into pending slots and started by
 * later updates. Each test begins with a new instance, and must call Enable before updates move
 * anything. Rates are given per 1/60 s, so the expected values can be worked out by counting
 * frames.
 */
#include "game/render/PostProcessor.h"

#include <gtest/gtest.h>

#include <string>

#include "qeb/qebscript/Datum.h"
#include "qeb/qebscript/DatumAccess.h"
#include "qeb/xbase/QebAssertCapture.h"

namespace {

// At this step one Update moves a value by exactly its rate; longer steps scale the movement.
constexpr float kPostProcessorTestFrame = 1.0f / 60.0f;

class PostProcessorTest : public ::testing::Test {
 protected:
  // The order matters: the Datum system is up before a test builds records, and the old instance
  // is destroyed before GetInstance, so no slot or effect state carries over from an earlier test.
  void SetUp() override {
    QebScript::Datum::InitSystem();
    PostProcessor::DestroyInstance();
    m_p = PostProcessor::GetInstance();
  }
  void TearDown() override { PostProcessor::DestroyInstance(); }

  // One record "name" below the root, with the given type and style.
  static QebScript::Datum* AddRecord(QebScript::Datum* pRoot, const std::string& name, const char* pszType,
                                     const char* pszStyle, float fIntensity, float fIn, float fOut, bool bParallel) {
    // The empty text only creates the node; the record's fields are then inserted below it. The
    // returned pointer holds no reference, so callers keep the root alive while they use it.
    QebScript::Datum* pRecord = QebScript::InsertText(pRoot, name.c_str(), "");
    QebScript::InsertFloat(pRecord, "EffectIntensity", fIntensity);
    QebScript::InsertText(pRecord, "Type", pszType);
    QebScript::InsertText(pRecord, "Style", pszStyle);
    QebScript::InsertFloat(pRecord, "InDuration", fIn);
    QebScript::InsertFloat(pRecord, "OutDuration", fOut);
    // Sustain is fixed at zero, so effects started from these records go straight from the in
    // phase to the out phase.
    QebScript::InsertFloat(pRecord, "SustainDuration", 0.0f);
    QebScript::InsertBool(pRecord, "PlaysParallel", bParallel);
    return pRecord;
  }
  static QebPtr<QebScript::Datum> NewRoot() {
    QebPtr<QebScript::Datum> pRoot(new QebScript::Datum());
    pRoot->SetName("Explosion");
    return pRoot;
  }
  // Update takes absolute time, not a delta, so the clock is advanced first and kept in m_fTime
  // across calls. A test can then mix step lengths without time running backwards.
  void Frames(int n, float fStep = kPostProcessorTestFrame) {
    for (int i = 0; i < n; ++i) {
      m_fTime += fStep;
      m_p->Update(m_fTime);
    }
  }

  PostProcessor* m_p = nullptr;
  float m_fTime = 0.0f;
};

TEST_F(PostProcessorTest, ExplosionRecordsLoadUpToFiveAndStopAtAGap) {
  QebPtr<QebScript::Datum> pRoot = NewRoot();
  // The count of 9 exceeds the 7 records, and both exceed the five slots, so neither of them may
  // set the limit.
  QebScript::InsertNumber(pRoot.Get(), "NumOfEffects", 9u);
  for (int i = 1; i <= 7; ++i)
    AddRecord(pRoot.Get(), "ExplosionEffect" + std::to_string(i), "Vivid", "Flash", 0.5f, 0.5f, 0.5f, false);
  m_p->LoadExplosionEffects(pRoot.Get());
  for (uint32_t u = 0; u < 5; ++u) {
    EXPECT_TRUE(m_p->GetSlot(u).GetPending()) << u;
    EXPECT_EQ(m_p->GetSlot(u).m_Type, kPostEffect_Vivid);
  }

  // A gap at 2 stops loading at one, in the caller's records too.
  m_p->Reset();
  // The count promises three records but "ExplosionEffect2" is absent, so loading ends there and
  // the third is never reached, although it exists.
  QebPtr<QebScript::Datum> pGap = NewRoot();
  QebScript::InsertNumber(pGap.Get(), "NumOfEffects", 3u);
  AddRecord(pGap.Get(), "ExplosionEffect1", "Invert", "Flash", 1.0f, 1.0f, 1.0f, false);
  AddRecord(pGap.Get(), "ExplosionEffect3", "Invert", "Flash", 1.0f, 1.0f, 1.0f, false);
  m_p->LoadExplosionEffects(pGap.Get());
  EXPECT_TRUE(m_p->GetSlot(0).GetPending());
  EXPECT_FALSE(m_p->GetSlot(1).GetPending());
  EXPECT_FALSE(m_p->GetSlot(2).GetPending());
  PostEffectDesc aRecords[5];
  m_p->LoadEffectRecords(pGap.Get(), "ExplosionEffect", aRecords);
  EXPECT_TRUE(aRecords[0].GetPending());
  EXPECT_FALSE(aRecords[1].GetPending());
  // 1 / 1 s / 60: the step per 1/60 s that covers the intensity in a second.
  EXPECT_FLOAT_EQ(aRecords[0].m_InRate, 1.0f / 60.0f);
}

TEST_F(PostProcessorTest, RecordTextsOutsideTheListsAssertAndFallBack) {
  // Must be in place before the descriptor is built, because the constructor itself raises the
  // asserts checked below.
  QebAssertCapture asserts;
  QebPtr<QebScript::Datum> pRoot = NewRoot();
  // Each field is out of range: unknown type and style, an intensity above 1, and durations of
  // zero, which could not serve as divisors for a rate.
  QebScript::Datum* pRecord = AddRecord(pRoot.Get(), "R", "Foo", "Bar", 2.0f, 0.0f, 0.0f, false);
  PostEffectDesc desc(pRecord);
  EXPECT_EQ(desc.m_Type, kPostEffect_None);
  EXPECT_EQ(desc.m_Style, kPostEffectStyle_None);
  EXPECT_EQ(desc.m_Intensity, 1.0f);  // clamped
  EXPECT_EQ(desc.m_InRate, 0.0f);     // a zero duration leaves the rate
  EXPECT_TRUE(asserts.HasExpression("Unhandled Effect Type!"));
  EXPECT_TRUE(asserts.HasExpression("Un-handled Effect Style!"));
  EXPECT_TRUE(asserts.HasExpression("inDuration!=0.0f"));
  EXPECT_TRUE(asserts.HasExpression("outDuration!=0.0f"));
  EXPECT_TRUE(desc.GetPending());
}

TEST_F(PostProcessorTest, ALockedRecordKeepsItsValuesButBecomesPending) {
  QebPtr<QebScript::Datum> pRoot = NewRoot();
  QebScript::Datum* pManual = AddRecord(pRoot.Get(), "A", "Vivid", "Manual", 0.5f, 0.5f, 0.5f, false);
  // Differs from the first record in type, intensity and parallel flag, so a value copied despite
  // the lock would show.
  QebScript::Datum* pOther = AddRecord(pRoot.Get(), "B", "Invert", "Flash", 1.0f, 1.0f, 1.0f, true);
  PostEffectDesc desc(pManual);
  desc.Start();  // a Manual record locks
  desc.Load(pOther);
  EXPECT_EQ(desc.m_Type, kPostEffect_Vivid);
  EXPECT_EQ(desc.m_Intensity, 0.5f);
  EXPECT_FALSE(desc.GetPlaysParallel());
  EXPECT_TRUE(desc.GetPending());
  // Stop releases the lock, so the same Load now takes the new values.
  desc.Stop();
  desc.Load(pOther);
  EXPECT_EQ(desc.m_Type, kPostEffect_Invert);
}

TEST_F(PostProcessorTest, AFlashRampsInAtItsRateAndTurnsBack) {
  m_p->Enable();
  Frames(1);
  // InDuration 0.5 s at intensity 0.5: 1/60 a step, 30 steps to the top.
  m_p->FlashVivid(0.5f / 0.5f / 60.0f, 0.0f, 0.5f / 60.0f, 0.5f);
  // 29 steps of 1/60 give about 0.483, just short of the 0.5 target.
  Frames(29);
  EXPECT_LT(m_p->GetVivid().GetValue(), 0.5f);
  EXPECT_TRUE(m_p->GetVivid().GetActive());
  Frames(1);
  // Arrived: with no sustain it turns straight to the out phase.
  EXPECT_EQ(m_p->GetVivid().GetValue(), 0.5f);
  EXPECT_EQ(m_p->GetVivid().GetTarget(), 0.0f);
  EXPECT_FALSE(m_p->GetVivid().IsInSustain());
  Frames(1);
  EXPECT_LT(m_p->GetVivid().GetValue(), 0.5f);
  // The out rate of 0.5 / 60 is 1/120 a step, so falling from 0.5 takes 60 steps; with the frame
  // above, 61 have run.
  Frames(60);
  EXPECT_EQ(m_p->GetVivid().GetValue(), 0.0f);
  EXPECT_FALSE(m_p->GetVivid().GetActive());

  // A doubled frame time doubles the step.
  m_p->FlashInvert(0.1f, 0.0f, 0.1f, 1.0f);
  Frames(1, 2.0f * kPostProcessorTestFrame);
  EXPECT_NEAR(m_p->GetInvert().GetValue(), 0.2f, 1e-5f);
}

TEST_F(PostProcessorTest, ASustainHoldsTheValueWhileItsPositionCrosses) {
  m_p->Enable();
  Frames(1);
  // An in rate of 1 reaches full intensity in one step. The sustain rate of 0.25 moves the
  // position from 0 to 1 in four steps, and the out rate of 1 then clears the value in one.
  m_p->FlashSepia(1.0f, 0.25f, 1.0f, 1.0f, nullptr);
  Frames(1);  // up at once
  EXPECT_EQ(m_p->GetSepia().GetValue(), 1.0f);
  EXPECT_TRUE(m_p->GetSepia().IsInSustain());
  // Three steps bring the position to 0.75, so the hold is still on.
  Frames(3);
  EXPECT_EQ(m_p->GetSepia().GetValue(), 1.0f);
  Frames(1);  // the position reaches 1: the sustain ends
  EXPECT_FALSE(m_p->GetSepia().IsInSustain());
  Frames(1);
  EXPECT_EQ(m_p->GetSepia().GetValue(), 0.0f);
}

TEST_F(PostProcessorTest, PendingSlotsStartOnePerFrameWhileNothingElseShows) {
  QebPtr<QebScript::Datum> pRoot = NewRoot();
  QebScript::InsertNumber(pRoot.Get(), "NumOfEffects", 2u);
  AddRecord(pRoot.Get(), "ExplosionEffect1", "Vivid", "Flash", 1.0f, 0.1f, 0.1f, false);
  AddRecord(pRoot.Get(), "ExplosionEffect2", "Invert", "Flash", 1.0f, 0.1f, 0.1f, false);
  m_p->Enable();
  // A vignette does not hold the queue back.
  m_p->HoldVignette(0.5f, 1.0f);
  m_p->LoadExplosionEffects(pRoot.Get());
  // One update both starts the first slot and advances its effect, which is why the value is
  // already above zero.
  Frames(1);
  EXPECT_FALSE(m_p->GetSlot(0).GetPending());
  EXPECT_TRUE(m_p->GetSlot(1).GetPending());
  EXPECT_GT(m_p->GetVivid().GetValue(), 0.0f);
  // The vivid flash is visibly active: the invert waits until it is over.
  int iFrames = 0;
  // The cap makes a queue that never moves on fail the test instead of hanging it.
  while (m_p->GetSlot(1).GetPending() && iFrames < 200) {
    EXPECT_TRUE(m_p->GetVivid().GetValue() > PP_Effect::kArrived || !m_p->GetVivid().GetActive());
    Frames(1);
    ++iFrames;
  }
  // Intensity 1 over 0.1 s is 1/6 a step: about six frames up and six down, so the second slot has
  // to wait longer than five.
  EXPECT_GT(iFrames, 5);
  EXPECT_LT(iFrames, 200);
  EXPECT_EQ(m_p->GetSlot(1).m_Type, kPostEffect_None);  // started slots are emptied
}

TEST_F(PostProcessorTest, EffectModeAndBloomAreWrittenOnlyWhenTheyChange) {
  m_p->Enable();
  Frames(2);
  // The counter is read after two frames, so writes made while starting up are not counted; later
  // checks are relative to it.
  const uint32_t uWrites = m_p->GetEffectModeWrites();
  Frames(5);
  EXPECT_EQ(m_p->GetEffectModeWrites(), uWrites);
  // The rate of 1 covers the amount of 0.5 in a single frame, so one write is expected and the
  // held value causes no more.
  m_p->HoldInvert(1.0f, 0.5f);
  Frames(1);
  EXPECT_EQ(m_p->GetEffectModeWrites(), uWrites + 1);
  EXPECT_EQ(m_p->GetEffectMode()[2], 0.5f);
  Frames(3);
  EXPECT_EQ(m_p->GetEffectModeWrites(), uWrites + 1);

  const uint32_t uSwitches = m_p->GetBloomSwitches();
  m_p->EnableBloom(true);
  m_p->EnableBloom(true);
  EXPECT_EQ(m_p->GetBloomSwitches(), uSwitches + 1);
  EXPECT_TRUE(m_p->IsBloomEnabled());
  m_p->Reset();  // after a reset the first call applies again
  m_p->EnableBloom(false);
  EXPECT_EQ(m_p->GetBloomSwitches(), uSwitches + 2);
}

TEST_F(PostProcessorTest, UpdateBeforeEnableDoesNothingAndBlurSwitchesOnChangeOrForce) {
  m_p->FlashVivid(1.0f, 0.0f, 1.0f, 1.0f);
  // Update still returns true when not enabled, but the flash requested above stays at zero.
  EXPECT_TRUE(m_p->Update(1.0f));
  EXPECT_EQ(m_p->GetVivid().GetValue(), 0.0f);
  EXPECT_EQ(m_p->GetBlurSize(), 1.2f);
  m_p->EnableBlur(true, false);
  EXPECT_TRUE(m_p->IsBlurEnabled());
  m_p->EnableBlur(false, true);
  EXPECT_FALSE(m_p->IsBlurEnabled());
}

TEST_F(PostProcessorTest, TintAndVignetteValuesFollowTheirRanges) {
  const float afRed[4] = {1.0f, 0.0f, 0.0f, 1.0f};
  // Setting a tint takes effect at once, with neither Enable nor an update needed.
  m_p->SetTint(afRed, 0.3f);
  EXPECT_FLOAT_EQ(m_p->GetTint().GetValue(), 0.3f);  // min = max = amount
  m_p->SetVignette(0.4f);
  EXPECT_EQ(m_p->GetVignette(), 0.4f);
  m_p->FlashTint(afRed, 1.0f, 0.0f, 1.0f, 0.6f);
  EXPECT_EQ(m_p->GetTint().m_MaxAmount, 0.6f);
}

}  // namespace
