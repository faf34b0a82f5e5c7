/*
 * Checks a bar item that turns an integer percentage into a scale along its locked side, from the
 * setters through a draw to the resulting scale. With easing on, a new value only moves the target
 * fraction and each draw carries the current fraction part of the way there; with easing off, the
 * setter applies the scale at once. The tests therefore count draws exactly, and set the easing
 * flag before the value it should affect.
 */
#include <gtest/gtest.h>
#include <json/json.h>

#include <string>

#include "common/ui/cVI2_2DScalar.h"
#include "tests/common/ui/VI2ItemTestSupport.h"

namespace cVI2_2DScalarTestCases {

class CVI22DScalarTest : public vi2itemtest::ItemStage {
 protected:
  // Locks the x side, so the tests read the bar's fraction from the x scale; a test wanting
  // another lock overrides it afterwards.
  cVI2_2DScalar* MakeBar(uint16_t uIndex) {
    auto* pBar = Make<cVI2_2DScalar>(VI2UI_TYPE_SCALAR, uIndex);
    pBar->SetRect(0.0f, 0.0f, 400.0f, 20.0f);
    pBar->SetSideLock(1, 0);
    return pBar;
  }
};

TEST_F(CVI22DScalarTest, TheBarEasesFromEmptyTowardsItsValueAFrameAtATime) {
  cVI2_2DScalar* pBar = MakeBar(20);
  ASSERT_NE(pBar, nullptr);
  EXPECT_EQ(pBar->GetValue(), 100u);
  EXPECT_EQ(pBar->GetCurrentFraction(), 0.0f);
  // The fractions expected below hold for a frame ratio of 1, where a draw closes a tenth of the
  // gap: 0 + 0.1 * 0.5 = 0.05, then 0.05 + 0.1 * 0.45 = 0.095.
  ASSERT_EQ(m_p2D->GetClock().GetFrameRatio(), 1.0);
  pBar->SetIntValue(50);
  EXPECT_FLOAT_EQ(pBar->GetTargetFraction(), 0.5f);
  EXPECT_EQ(Draw(pBar).size(), 1u);  // then drawn as the base item
  EXPECT_FLOAT_EQ(pBar->GetCurrentFraction(), 0.05f);
  EXPECT_FLOAT_EQ(pBar->GetScale().x, 0.05f);
  EXPECT_EQ(pBar->GetScale().y, 1.0f);
  Draw(pBar);
  EXPECT_FLOAT_EQ(pBar->GetCurrentFraction(), 0.095f);
  for (int i = 0; i < 400; ++i) Draw(pBar);
  EXPECT_NEAR(pBar->GetCurrentFraction(), 0.5f, 1e-6f);
  // Beyond the range the bar outgrows its size.
  pBar->SetIntValue(150);
  EXPECT_FLOAT_EQ(pBar->GetTargetFraction(), 1.5f);
  // An unchanged scale is not marked dirty again.
  for (int i = 0; i < 400; ++i) Draw(pBar);
  // Cleared by hand once the bar has settled, so the flag could only be set again by the draw that
  // follows.
  pBar->ClearDirty(cVI2_2DP::kDirtyScale);
  Draw(pBar);
  EXPECT_EQ(pBar->GetDirtyFlags() & cVI2_2DP::kDirtyScale, 0u);
}

TEST_F(CVI22DScalarTest, WithoutEasingAValueJumpsAndTheSecondValueRestartsTheBar) {
  cVI2_2DScalar* pBar = MakeBar(20);
  pBar->m_bLerp = false;
  pBar->SetIntValue(30);
  EXPECT_FLOAT_EQ(pBar->GetScale().x, 0.3f);
  EXPECT_NE(pBar->GetDirtyFlags() & cVI2_2DP::kDirtyScale, 0u);
  pBar->m_bLerp = true;
  // A negative second value leaves the current fraction at 0.3, while 20 moves it straight to 0.2
  // with easing on and no draw between.
  pBar->SetIntValue2(-1);
  EXPECT_FLOAT_EQ(pBar->GetCurrentFraction(), 0.3f);
  EXPECT_EQ(pBar->GetStartPercent(), -1);
  pBar->SetIntValue2(20);
  EXPECT_FLOAT_EQ(pBar->GetCurrentFraction(), 0.2f);
  // A y side lock scales y.
  cVI2_2DScalar* pColumn = MakeBar(21);
  pColumn->SetSideLock(0, 1);
  pColumn->m_bLerp = false;
  pColumn->SetIntValue(40);
  EXPECT_FLOAT_EQ(pColumn->GetScale().y, 0.4f);
  EXPECT_EQ(pColumn->GetScale().x, 1.0f);
}

TEST_F(CVI22DScalarTest, ABarWithoutASideLockWarnsEveryRenderAndKeepsItsScale) {
  vuztest::OutputCapture output;
  cVI2_2DScalar* pBar = MakeBar(20);
  pBar->SetSideLock(0, 0);
  pBar->SetIntValue(60);
  Draw(pBar);
  Draw(pBar);
  int iWarnings = 0;
  for (const std::string& s : output.Lines())
    iWarnings += s.find("You need to set a Side Lock for this scalar") != std::string::npos;
  // Two draws give two warnings: the message is repeated, not reported once.
  EXPECT_EQ(iWarnings, 2);
  EXPECT_EQ(pBar->GetScale().x, 1.0f);
  EXPECT_EQ(pBar->GetScale().y, 1.0f);
}

TEST_F(CVI22DScalarTest, TheSclBlockCarriesTheEasingAndResetKeepsTheFractions) {
  cVI2_2DScalar* pBar = MakeBar(20);
  pBar->m_bLerp = false;
  pBar->m_fLerpSpeed = 0.25f;
  pBar->SetIntValue(70);
  Json::Value saved;
  ASSERT_TRUE(pBar->SaveJSON(saved));
  EXPECT_FALSE(saved["scl"]["m_bLerp"].asBool());
  EXPECT_FLOAT_EQ(saved["scl"]["m_fLerpSpeed"].asFloat(), 0.25f);
  cVI2_2DScalar* pLoaded = MakeBar(21);
  ASSERT_TRUE(pLoaded->LoadJSON(saved));
  EXPECT_FALSE(pLoaded->m_bLerp);
  EXPECT_FLOAT_EQ(pLoaded->m_fLerpSpeed, 0.25f);
  auto* pCopy = static_cast<cVI2_2DScalar*>(pBar->Clone());
  ASSERT_NE(pCopy, nullptr);
  EXPECT_FLOAT_EQ(pCopy->GetCurrentFraction(), 0.7f);
  EXPECT_FALSE(pCopy->m_bLerp);
  // The clone was not made through the scene, so the test frees it.
  delete pCopy;
  pBar->Reset();
  EXPECT_TRUE(pBar->m_bLerp);
  EXPECT_EQ(pBar->GetValue(), 100u);
  // Reset puts the value back to 100 and easing back on, yet the fraction stays at 70 / 100 and
  // the speed at 0.25.
  EXPECT_FLOAT_EQ(pBar->GetCurrentFraction(), 0.7f);
  EXPECT_FLOAT_EQ(pBar->m_fLerpSpeed, 0.25f);
}

}  // namespace cVI2_2DScalarTestCases
