// The progress bar: the fill of a value in its range shown at once or
// eased, the overshoot past full, the caption of the value and the
// maximum, and its description's fields.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "game/frontend/FeProgressBar.h"
#include "game/gui/GuiData.h"
#include "game/gui/GuiMeshItem.h"
#include "game/gui/GuiTextItem.h"
#include "qeb/xbase/QebAssertCapture.h"

namespace {

using Bar = Gui::TypedHandle<FeProgressBarImpl>;

// A bar with a "Text" child (and a "Mesh" one when asked) that shows text.
struct Staged {
  Bar bar{new FeProgressBarImpl(nullptr)};
  Gui::TextItem text{new Gui::TextItemImpl(nullptr)};
  explicit Staged(bool bShowText = true) {
    text.SetName(Gui::Hash("Text"));
    text.SetFlags(Gui::kBaseFlag_Visible, 0);
    bar->AddChild(text.Get());
    bar->m_ShowText = bShowText;
    bar->LookUpChildren();
  }
  std::string Caption() const { return text.GetText().c_str() ? text.GetText().c_str() : ""; }
};

TEST(FeProgressBarTest, AValueGivesItsFractionOfTheRangeAndTheCaptionOfValueAndMaximum) {
  QebAssertCapture asserts;
  Staged s;
  EXPECT_FALSE(s.bar->AreAnyFlags(Gui::kBaseFlag_Focusable));
  s.bar->SetValue(50.0f, true);
  EXPECT_FLOAT_EQ(s.bar->GetShownFill(), 0.5f);
  EXPECT_FLOAT_EQ(s.bar->GetMovingFill(), 0.5f);
  EXPECT_EQ(s.Caption(), "50 / 100");
  // Another range: 3 of 10 (the caption rounds the values).
  s.bar->SetRange(0.0f, 10.0f);
  s.bar->SetValue(3.0f, true);
  EXPECT_FLOAT_EQ(s.bar->GetShownFill(), 0.3f);
  EXPECT_EQ(s.Caption(), "3 / 10");
  s.bar->SetValue(6.6f, true);
  EXPECT_EQ(s.Caption(), "7 / 10");
  // The same fraction again changes the caption only: the value is kept,
  // the fill stays.
  s.bar->SetValue(6.600001f, false);
  EXPECT_FLOAT_EQ(s.bar->GetShownFill(), 0.66f);
  EXPECT_FLOAT_EQ(s.bar->GetTargetFill(), 0.66f);
  // Only the pump's description is missing here (no GUI data is loaded).
  for (const QebAssertRecord& r : asserts.Records())
    EXPECT_NE(r.strExpression.find("Invalid gui Item identifier"), std::string::npos) << r.strExpression;
}

TEST(FeProgressBarTest, OutOfTheRangeTheFillIsFullOrEmptyAndTheCaptionSaysTheValue) {
  QebAssertCapture asserts;
  Staged s;
  s.bar->SetValue(150.0f, true);
  EXPECT_FLOAT_EQ(s.bar->GetShownFill(), 1.0f);
  EXPECT_FLOAT_EQ(s.bar->GetMovingFill(), FeProgressBarImpl::kOvershoot);
  EXPECT_EQ(s.Caption(), "150 / 100");
  EXPECT_TRUE(asserts.HasExpression("CurrVal <= MaxVal"));
  s.bar->SetValue(-20.0f, true);
  EXPECT_FLOAT_EQ(s.bar->GetShownFill(), 0.0f);
  EXPECT_FLOAT_EQ(s.bar->GetMovingFill(), 0.0f);
  // An empty range, and a maximum that rounds to 0, are reported, never a
  // division by zero or a crash.
  s.bar->SetRange(0.4f, 0.4f);
  s.bar->SetValue(0.4f, true);
  EXPECT_FLOAT_EQ(s.bar->GetShownFill(), 1.0f);
  EXPECT_TRUE(asserts.HasExpression("MaxVal > 0"));
  s.bar->SetRange(0.0f, 1e30f);
  s.bar->SetValue(3e38f, true);
  EXPECT_EQ(s.Caption(), "2147483647 / 2147483647");
}

TEST(FeProgressBarTest, EasingRisesToFullAndTheMovingFillGoesOnToTheOvershoot) {
  QebAssertCapture asserts;
  Staged s;
  s.bar->SetTimeToFill(0.5f);
  s.bar->SetValue(20.0f, true);
  ASSERT_FLOAT_EQ(s.bar->GetShownFill(), 0.2f);
  s.bar->SetValue(100.0f, false);
  EXPECT_FLOAT_EQ(s.bar->GetTargetFill(), FeProgressBarImpl::kOvershoot);
  EXPECT_FLOAT_EQ(s.bar->GetShownFill(), 0.2f);
  // 1.5 in 0.5 s: 0.05 a tick, so 1.3 takes 26 ticks.
  int iTicks = 0;
  float fLastShown = 0.2f;
  bool bFullBeforeEnd = false;
  while (s.bar->EaseStep() && iTicks < 1000) {
    ++iTicks;
    EXPECT_GE(s.bar->GetShownFill(), fLastShown);
    EXPECT_LE(s.bar->GetShownFill(), 1.0f);
    fLastShown = s.bar->GetShownFill();
    if (s.bar->GetShownFill() == 1.0f && s.bar->GetMovingFill() < FeProgressBarImpl::kOvershoot)
      bFullBeforeEnd = true;
  }
  EXPECT_NEAR(iTicks, 26, 1);
  EXPECT_TRUE(bFullBeforeEnd);
  EXPECT_FLOAT_EQ(s.bar->GetMovingFill(), FeProgressBarImpl::kOvershoot);
  EXPECT_FLOAT_EQ(s.bar->GetShownFill(), 1.0f);
  // Down again: the moving fill comes back from the overshoot to the value.
  s.bar->SetValue(40.0f, false);
  while (s.bar->EaseStep() && iTicks < 2000) ++iTicks;
  EXPECT_FLOAT_EQ(s.bar->GetMovingFill(), 0.4f);
  EXPECT_FLOAT_EQ(s.bar->GetShownFill(), 0.4f);
  // At once to full: shown 1.0, moving at the overshoot.
  s.bar->SetValue(100.0f, true);
  EXPECT_FLOAT_EQ(s.bar->GetShownFill(), 1.0f);
  EXPECT_FLOAT_EQ(s.bar->GetMovingFill(), FeProgressBarImpl::kOvershoot);
  EXPECT_FALSE(s.bar->EaseStep());
  // A fill time that is not positive is reported.
  s.bar->SetTimeToFill(0.0f);
  EXPECT_TRUE(asserts.HasExpression("TimeToFill > 0.0f"));
}

TEST(FeProgressBarTest, AHiddenCaptionIsHiddenAndNotWrittenWithoutTheTextChild) {
  QebAssertCapture asserts;
  Staged hidden(false);
  EXPECT_FALSE(hidden.text.AreAnyFlags(Gui::kBaseFlag_Visible));
  hidden.bar->SetValue(10.0f, true);
  EXPECT_TRUE(asserts.HasExpression("m_ShowText"));
  Bar bare(new FeProgressBarImpl(nullptr));
  bare->m_ShowText = true;
  bare->SetValue(10.0f, true);
  EXPECT_FLOAT_EQ(bare->GetShownFill(), 0.1f);
  // A "Mesh" child that is no mesh item is reported at the draw.
  Gui::TextItem notMesh(new Gui::TextItemImpl(nullptr));
  notMesh.SetName(Gui::Hash("Mesh"));
  bare->AddChild(notMesh.Get());
  bare->LookUpChildren();
  bare->SetFlags(Gui::kBaseFlag_Visible, 0);
  bare->Submit(0, Gui::Placement());
  EXPECT_TRUE(asserts.HasExpression("MeshItem.IsValid()"));
}

// The description's fields after the item's and the list's: a fill time
// below 0.1 is raised to it; a name longer than the block is cut to it.
std::vector<uint8_t> Description(uint8_t uShow, uint32_t uNameLength, const std::string& strName,
                                 float fTime) {
  std::vector<uint8_t> b;
  const auto put = [&b](const void* p, size_t n) {
    const auto* pb = static_cast<const uint8_t*>(p);
    b.insert(b.end(), pb, pb + n);
  };
  const uint32_t uName = Gui::Hash("ProgressBar").Value(), uFlags = Gui::kBaseFlag_Visible, uZero = 0;
  const uint8_t uMask = 0xFF, uCursor = 0xFF;
  const float fSize = 100.0f;
  put(&uName, 4);
  put(&uFlags, 4);
  put(&uMask, 1);
  put(&uCursor, 1);
  put(&fSize, 4);
  put(&fSize, 4);
  put(&uZero, 4);  // no prompt
  put(&uZero, 4);  // no children
  put(&uZero, 4);  // no placements
  put(&uShow, 1);
  put(&uNameLength, 4);
  put(strName.data(), strName.size());
  if (!std::isnan(fTime)) put(&fTime, 4);
  return b;
}

TEST(FeProgressBarTest, TheDescriptionGivesCaptionNameAndAFillTimeOfAtLeastATenth) {
  QebAssertCapture asserts;
  struct Case {
    uint8_t uShow;
    uint32_t uLength;
    std::string strName;
    float fTime;
    bool bShow;
    std::string strExpectedName;
    float fExpectedTime;
  };
  const Case cases[] = {
      {1, 4, "Fill", 2.0f, true, "Fill", 2.0f},
      {0, 4, "Fill", 0.05f, false, "Fill", 0.1f},
      // A length past the block: what there is, and no time is left.
      {1, 100000, "Fi", std::nanf(""), true, "Fi", 0.1f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.strName + " " + std::to_string(c.uLength));
    const std::vector<uint8_t> bytes = Description(c.uShow, c.uLength, c.strName, c.fTime);
    Gui::Data reader;
    reader.OpenBytes(bytes.data(), static_cast<uint32_t>(bytes.size()), false);
    Bar bar(new FeProgressBarImpl(&reader));
    EXPECT_EQ(bar->m_ShowText, c.bShow);
    EXPECT_FLOAT_EQ(bar->m_TimeToFill, c.fExpectedTime);
    EXPECT_EQ(bar->GetAnimationIndex(), -1);
    EXPECT_STREQ(bar->GetAnimationName().c_str(), c.strExpectedName.c_str());
    EXPECT_EQ(bar->GetName(), Gui::Hash("ProgressBar"));
  }
  EXPECT_TRUE(asserts.HasExpression(
      "(m_TimeToFill >= kMinTimeToFill) && \"Time to fill musy be at least 0.1 seconds\""));
}

}  // namespace
