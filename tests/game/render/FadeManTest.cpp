#include "game/render/FadeMan.h"

#include <gtest/gtest.h>

#include <cmath>

#include "qeb/xbase/QebAssertCapture.h"

namespace {

float g_FadeManTestNow = 0.0f;
float FadeManTestClock() { return g_FadeManTestNow; }

class FadeManTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_FadeManTestNow = 10.0f;
    FadeMan::SetClock(&FadeManTestClock);
    m_pFade = new FadeMan();
  }
  void TearDown() override {
    delete m_pFade;
    FadeMan::SetClock(nullptr);
  }
  void At(float fTime) {
    g_FadeManTestNow = fTime;
    m_pFade->GraphicalUpdate(fTime);
  }
  FadeMan* m_pFade = nullptr;
};

constexpr float kFadeManClear[4] = {0.0f, 0.0f, 0.0f, 0.0f};
constexpr float kFadeManBlack[4] = {0.0f, 0.0f, 0.0f, 1.0f};

TEST_F(FadeManTest, AFadeToBlackRunsWithoutADisplayAndEnds) {
  EXPECT_EQ(FadeMan::GetInstance(), m_pFade);
  m_pFade->StartFade(kFadeManClear, kFadeManBlack, 0.5f, "PostProcessA:PPL_Fade");
  EXPECT_FALSE(m_pFade->IsIdle());
  At(10.0f);
  At(10.25f);
  EXPECT_FLOAT_EQ(m_pFade->GetColour()[3], 0.5f);
  EXPECT_FALSE(m_pFade->IsIdle());
  At(10.5f);
  EXPECT_TRUE(m_pFade->IsIdle());
  EXPECT_TRUE(m_pFade->IsColour(0.0f, 0.0f, 0.0f, 1.0f));
  EXPECT_FALSE(m_pFade->IsHidden());  // an opaque end stays shown

  // A fade back to transparent hides the fade when it ends.
  m_pFade->StartFade(kFadeManBlack, kFadeManClear, 0.5f, "PostProcessA:PPL_Fade");
  At(11.0f);
  At(11.5f);
  EXPECT_TRUE(m_pFade->IsIdle());
  EXPECT_TRUE(m_pFade->IsHidden());
}

TEST_F(FadeManTest, AVolumeFadeStopsAtItsEndLevel) {
  m_pFade->StartVolumeFade(0.5f, 1.0f, 1.0f);
  At(10.0f);
  EXPECT_EQ(m_pFade->GetLastVolume(), 0.5f);
  At(10.5f);
  EXPECT_EQ(m_pFade->GetLastVolume(), 1.0f);  // progress 0.5 already reaches it
  EXPECT_FALSE(m_pFade->IsIdle());
  At(11.0f);
  EXPECT_TRUE(m_pFade->IsIdle());
  QebAssertCapture asserts;
  m_pFade->StartVolumeFade(1.5f, 0.0f, 1.0f);
  EXPECT_EQ(asserts.Count(), 1u);
}

TEST_F(FadeManTest, TwoStartsBeforeAnUpdateMergeLaterValuesWin) {
  const float afRed[4] = {1.0f, 0.0f, 0.0f, 1.0f};
  m_pFade->StartFade(kFadeManClear, kFadeManBlack, 2.0f, "A");
  m_pFade->StartFade(kFadeManClear, afRed, 1.0f, "B");
  m_pFade->StartVolumeFade(1.0f, 0.0f, 1.0f);
  EXPECT_EQ(m_pFade->GetPending().flags, FadeDesc::kColour | FadeDesc::kVolume);
  At(10.0f);
  EXPECT_EQ(m_pFade->GetCurrent().endColour[0], 1.0f);
  EXPECT_EQ(m_pFade->GetCurrent().duration, 1.0f);
  EXPECT_EQ(m_pFade->GetCurrent().flags, FadeDesc::kColour | FadeDesc::kVolume);
  // A new fade finishes the running one at its end values.
  m_pFade->StartFade(kFadeManBlack, kFadeManClear, 1.0f, "B");
  At(10.1f);
  EXPECT_EQ(m_pFade->GetLastVolume(), 0.0f);
}

TEST_F(FadeManTest, AZeroLengthFadeCompletesAtOnce) {
  m_pFade->StartFade(kFadeManClear, kFadeManBlack, 0.0f, "A");
  At(10.0f);  // no time has passed: 0 / 0 would be undefined
  EXPECT_EQ(m_pFade->GetProgress(), 1.0f);
  EXPECT_FALSE(std::isnan(m_pFade->GetColour()[3]));
  EXPECT_TRUE(m_pFade->IsIdle());
  EXPECT_TRUE(m_pFade->IsColour(0.0f, 0.0f, 0.0f, 1.0f));
}

}  // namespace
