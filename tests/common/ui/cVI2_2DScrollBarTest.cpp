// The scroll bar over a list: the slider's measures, the list's window
// following the slider and the slider following the list, paging, the step
// inputs, the pointer and what the bar draws.
#include <gtest/gtest.h>
#include <json/json.h>

#include "VI2ListTestSupport.h"
#include "common/ui/cVI2_2DScrollBar.h"
#include "common/ui/cVI2_RFlowSystem.h"

namespace cVI2_2DScrollBarTestCases {

using vi2listtest::ListStage;

class CVI22DScrollBarTest : public ListStage {
 protected:
  // A list of n elements in 30-pixel rows, 3 of them visible (a pool of 4),
  // and a bar of a 200-pixel track controlling it.
  void Stage(int32_t n) {
    m_pList = MakeList(90.0f, 30.0f);
    ASSERT_NE(m_pList, nullptr);
    Refill(m_pList, n);
    m_pBar = static_cast<cVI2_2DScrollBar*>(
        m_pScene->CreateItem(VI2UI_TYPE_SCROLLBAR, XID(VI2UI_TYPE_SCROLLBAR, 9100).ToU32(), 0));
    ASSERT_NE(m_pBar, nullptr);
    m_pBar->SetRect(0.0f, 0.0f, 20.0f, 200.0f);
    m_pBar->WriteFlag(cVI2_2DP::kFlagActive | cVI2_2DP::kFlagParentActive, true);
    m_pBar->SetControlledItem(m_pList->GetID());
    Place();
  }
  cVI2_2DList* m_pList = nullptr;
  cVI2_2DScrollBar* m_pBar = nullptr;
};

TEST_F(CVI22DScrollBarTest, TheSliderShowsHowMuchOfTheDataIsVisible) {
  struct Case {
    int32_t iElements;
    uint32_t uContent, uVisible, uRange;
    float fSlider;
  };
  // 200 / (3000 / 200) = 13.3: 13; 300 elements: 4.4, at least 10; 5
  // elements fit the track: the slider is the whole track.
  const Case cases[] = {{100, 3000, 90, 2910, 13.0f}, {300, 9000, 90, 8910, 10.0f}, {5, 150, 90, 60, 200.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.iElements);
    Stage(c.iElements);
    cVI2_2DScrollBar::Measures m;
    ASSERT_EQ(m_pBar->GetControlled(&m), m_pList);
    EXPECT_EQ(m.uContent, c.uContent);
    EXPECT_EQ(m.uVisible, c.uVisible);
    EXPECT_EQ(m.uRange, c.uRange);
    m_pBar->SyncSliderFromList();
    EXPECT_FLOAT_EQ(m_pBar->GetSliderLength(), c.fSlider);
    EXPECT_EQ(m_pList->GetScrollBar(), m_pBar);
    m_pScene->Clear();
    m_pScene->Initialise(0);
  }
}

TEST_F(CVI22DScrollBarTest, WhenEverythingFitsAnyMoveOfTheSliderKeepsTheListAtTheTop) {
  Stage(2);
  m_pList->SetScrollOffset(30.0f);
  for (auto move :
       {+[](cVI2_2DScrollBar* p) { p->OnDown(true, 0.0f); }, +[](cVI2_2DScrollBar* p) { p->OnWheel(-3.0f); },
        +[](cVI2_2DScrollBar* p) { p->OnScrollAction8(false, 0.0f); },
        +[](cVI2_2DScrollBar* p) { p->PageDown(); }}) {
    m_pBar->SetSliderOffset(40.0f);
    move(m_pBar);
    EXPECT_FLOAT_EQ(m_pList->GetScrollOffset(), 0.0f);
    EXPECT_FLOAT_EQ(m_pBar->GetSliderOffset(), 0.0f);
  }
}

TEST_F(CVI22DScrollBarTest, AListsWindowFollowsTheSliderPixelByPixelAndTheSliderSnapsToIt) {
  Stage(100);
  m_pBar->SetSliderOffset(10.0f);
  m_pBar->ApplySlider();
  // 2910 / 187 x 10 = 155.6 pixels: element 5 and a part of a row.
  EXPECT_NEAR(m_pList->GetScrollOffset(), 2910.0f / 187.0f * 10.0f, 1e-3f);
  EXPECT_EQ(m_pList->GetNDSDataIndex(), 5);
  EXPECT_FLOAT_EQ(m_pBar->GetSliderOffset(), 10.0f);
  // The list's own steps move the slider by whole rows.
  m_pList->SetScrollOffset(0.0f);
  for (int i = 0; i < 6; ++i) m_pList->OnDown(true, 0.0f);
  EXPECT_EQ(m_pList->GetNDSDataIndex(), 4);
  EXPECT_FLOAT_EQ(m_pBar->GetSliderOffset(),
                  static_cast<float>(static_cast<int>(120.0f / 2910.0f * 187.0f + 0.5f)));
}

TEST_F(CVI22DScrollBarTest, PagingMovesTheWindowByTheVisibleHeightInWholeRows) {
  Stage(100);
  // The window at 606.9 pixels (element 20).
  m_pBar->SyncSliderFromList();
  m_pBar->SetSliderOffset(39.0f);
  m_pBar->ApplySlider();
  ASSERT_EQ(m_pList->GetNDSDataIndex(), 20);
  m_pBar->PageDown();
  EXPECT_EQ(m_pList->GetNDSDataIndex(), 23);
  EXPECT_NEAR(m_pList->GetScrollOffset(), 690.0f, 0.5f);
  // A press above the slider pages up, below it pages down, on it drags.
  cVI2_2DSystem* p2D = cVI2_2DSystem::GetInstance();
  const float fSliderTop =
      p2D->GetUIHeight() * 0.5f - m_pBar->GetFinalPos()[1] - 100.0f + m_pBar->GetSliderOffset();
  m_pBar->OnPointerPressed(0.0f, fSliderTop - 1.0f);
  EXPECT_EQ(m_pList->GetNDSDataIndex(), 20);
  EXPECT_NEAR(m_pList->GetScrollOffset(), 600.0f, 0.5f);
  EXPECT_FALSE(m_pBar->IsDragging());
  const float fTop2 =
      p2D->GetUIHeight() * 0.5f - m_pBar->GetFinalPos()[1] - 100.0f + m_pBar->GetSliderOffset();
  m_pBar->OnPointerPressed(0.0f, fTop2 + m_pBar->GetSliderLength() + 1.0f);
  EXPECT_EQ(m_pList->GetNDSDataIndex(), 23);
  m_pBar->OnPointerPressed(
      0.0f, p2D->GetUIHeight() * 0.5f - m_pBar->GetFinalPos()[1] - 100.0f + m_pBar->GetSliderOffset() + 5.0f);
  EXPECT_TRUE(m_pBar->IsDragging());
  m_pBar->OnPointerReleased(0.0f, 0.0f);
  EXPECT_FALSE(m_pBar->IsDragging());
  // Page up at the top and down at the end stay there.
  m_pBar->OnScrollAction7(false, 0.0f);
  EXPECT_EQ(m_pList->GetNDSDataIndex(), 0);
  m_pBar->PageUp();
  EXPECT_EQ(m_pList->GetNDSDataIndex(), 0);
  m_pBar->OnScrollAction8(false, 0.0f);
  EXPECT_EQ(m_pList->GetNDSDataIndex(), 97);
  m_pBar->PageDown();
  EXPECT_EQ(m_pList->GetNDSDataIndex(), 97);
}

// The pointer comes in UI units: in an 800 x 600 window (1440 units high
// over 600 pixels) a press above the slider still pages up, below it pages
// down and on it drags (measured against the display's pixels, the slider
// stood 420 units off).
TEST_F(CVI22DScrollBarTest, APressIsMeasuredInTheUIsUnitsNotTheDisplaysPixels) {
  Stage(100);
  cVI2_2DSystem* p2D = cVI2_2DSystem::GetInstance();
  const vi2listtest::ScopedWindowSizes sizes(p2D);
  m_pBar->SyncSliderFromList();
  m_pBar->SetSliderOffset(39.0f);
  m_pBar->ApplySlider();
  ASSERT_EQ(m_pList->GetNDSDataIndex(), 20);
  const auto sliderTop = [&] {
    return 1440.0f * 0.5f - m_pBar->GetFinalPos()[1] - 100.0f + m_pBar->GetSliderOffset();
  };
  m_pBar->OnPointerPressed(0.0f, sliderTop() + m_pBar->GetSliderLength() + 1.0f);
  EXPECT_EQ(m_pList->GetNDSDataIndex(), 23);
  m_pBar->OnPointerPressed(0.0f, sliderTop() - 1.0f);
  EXPECT_EQ(m_pList->GetNDSDataIndex(), 20);
  m_pBar->OnPointerPressed(0.0f, sliderTop() + 5.0f);
  EXPECT_TRUE(m_pBar->IsDragging());
  m_pBar->OnPointerReleased(0.0f, 0.0f);
}

// A press on the slider takes it; each move of the pointer then moves the
// slider by as much, in the pointer's direction, within the track, and the
// list's window follows it; after the release moves do nothing.
TEST_F(CVI22DScrollBarTest, DraggingTheSliderMovesItWithThePointerAndTheWindowWithIt) {
  Stage(100);
  m_pBar->SyncSliderFromList();
  const float fFree = 200.0f - m_pBar->GetSliderLength();
  cVI2_2DSystem* p2D = cVI2_2DSystem::GetInstance();
  const float fSliderTop = p2D->GetUIHeight() * 0.5f - m_pBar->GetFinalPos()[1] - 100.0f;
  float fY = fSliderTop + 4.0f;
  gRFlowSystem.PointerPress(0.0f, fY);
  m_pBar->OnPointerPressed(0.0f, fY);
  ASSERT_TRUE(m_pBar->IsDragging());
  struct Step {
    float fDy;
    float fSlider;
  };
  // Down 20, down 5, up 10, then past either end of the track.
  const Step steps[] = {{20.0f, 20.0f}, {5.0f, 25.0f}, {-10.0f, 15.0f}, {500.0f, fFree}, {-900.0f, 0.0f}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.fDy);
    fY += s.fDy;
    gRFlowSystem.PointerMove(0.0f, fY);
    m_pBar->OnPointerMoved(0.0f, fY);
    EXPECT_FLOAT_EQ(m_pBar->GetSliderOffset(), s.fSlider);
    // A list follows the slider pixel by pixel.
    EXPECT_NEAR(m_pList->GetScrollOffset(), 2910.0f / fFree * s.fSlider, 1e-2f);
    gRFlowSystem.EndPointerUpdate();  // the next front-end update
  }
  m_pBar->OnPointerReleased(0.0f, fY);
  EXPECT_FALSE(m_pBar->IsDragging());
  gRFlowSystem.PointerMove(0.0f, fY + 30.0f);
  m_pBar->OnPointerMoved(0.0f, fY + 30.0f);
  EXPECT_FLOAT_EQ(m_pBar->GetSliderOffset(), 0.0f);
  gRFlowSystem.PointerRelease(0.0f, fY + 30.0f);
}

// The wheel moves the slider by its travel over the element count per
// notch, up for a positive amount (the slider snapping to whole pixels); the list hands its wheel, its to-top,
// to-bottom and page inputs to the bar, and without a bar it leaves the
// wheel and the ends to others but takes the page inputs.
TEST_F(CVI22DScrollBarTest, TheWheelMovesTheSliderByAnElementsShareAndTheListHandsItsScrollInputsToTheBar) {
  Stage(100);
  m_pBar->SyncSliderFromList();
  const float fFree = 200.0f - m_pBar->GetSliderLength();
  const float fStep = fFree / 100.0f;
  EXPECT_TRUE(m_pList->OnWheel(-10.0f));
  EXPECT_NEAR(m_pBar->GetSliderOffset(), 10.0f * fStep, 1.0f);
  EXPECT_GT(m_pList->GetNDSDataIndex(), 0);
  EXPECT_TRUE(m_pList->OnWheel(4.0f));
  EXPECT_NEAR(m_pBar->GetSliderOffset(), 6.0f * fStep, 1.0f);
  EXPECT_TRUE(m_pList->OnWheel(1000.0f));
  EXPECT_FLOAT_EQ(m_pBar->GetSliderOffset(), 0.0f);
  EXPECT_EQ(m_pList->GetNDSDataIndex(), 0);

  EXPECT_TRUE(m_pList->OnScrollAction8(false, 0.0f));
  EXPECT_EQ(m_pList->GetNDSDataIndex(), 97);
  EXPECT_TRUE(m_pList->OnScrollAction9(false, 0.0f));
  EXPECT_EQ(m_pList->GetNDSDataIndex(), 94);
  EXPECT_TRUE(m_pList->OnScrollAction9(true, 0.0f));  // a press pages nothing
  EXPECT_EQ(m_pList->GetNDSDataIndex(), 94);
  EXPECT_TRUE(m_pList->OnScrollAction7(false, 0.0f));
  EXPECT_EQ(m_pList->GetNDSDataIndex(), 0);
  EXPECT_TRUE(m_pList->OnScrollAction10(false, 0.0f));
  EXPECT_EQ(m_pList->GetNDSDataIndex(), 3);

  m_pBar->SetControlledItem(XID());
  EXPECT_FALSE(m_pList->OnWheel(-1.0f));
  EXPECT_FALSE(m_pList->OnScrollAction7(false, 0.0f));
  EXPECT_FALSE(m_pList->OnScrollAction8(false, 0.0f));
  EXPECT_TRUE(m_pList->OnScrollAction9(false, 0.0f));
  EXPECT_TRUE(m_pList->OnScrollAction10(false, 0.0f));
  EXPECT_EQ(m_pList->GetNDSDataIndex(), 3);
}

TEST_F(CVI22DScrollBarTest, UpAndDownMoveTheSliderByTwoPixelsWithinTheTrack) {
  Stage(1000);
  m_pBar->SyncSliderFromList();
  const float fFree = 200.0f - m_pBar->GetSliderLength();
  struct Case {
    float fFrom;
    bool bDown;
    float fTo;
  };
  const Case cases[] = {{0.0f, false, 0.0f},
                        {0.0f, true, 2.0f},
                        {50.0f, false, 48.0f},
                        {fFree, true, fFree},
                        {fFree - 1.0f, true, fFree}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fFrom);
    m_pBar->SetSliderOffset(c.fFrom);
    EXPECT_TRUE(c.bDown ? m_pBar->OnDown(true, 0.0f) : m_pBar->OnUp(false, 0.0f));
    EXPECT_FLOAT_EQ(m_pBar->GetSliderOffset(), c.fTo);
  }
}

TEST_F(CVI22DScrollBarTest, TheBarDrawsItsTrackAndASliderInsideIt) {
  Stage(100);
  m_pBar->m_SliderColour[0] = 0.25f;
  m_pBar->SetSliderOffset(20.0f);
  m_pBar->ApplySlider();
  Place();
  const auto records = Draw(m_pBar);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_FLOAT_EQ(records[0].fWidth, 20.0f);
  EXPECT_FLOAT_EQ(records[0].fHeight, 200.0f);
  const XPrimitive& slider = records[1];
  EXPECT_FLOAT_EQ(slider.fWidth, 12.0f);
  EXPECT_FLOAT_EQ(slider.fHeight, m_pBar->GetSliderLength() - 8.0f);
  EXPECT_FLOAT_EQ(slider.fX, -6.0f);
  EXPECT_FLOAT_EQ(slider.fY, 100.0f - (m_pBar->GetSliderOffset() + 4.0f));
  EXPECT_FLOAT_EQ(slider.aafCornerColours[0][0], 0.25f);
  EXPECT_EQ(slider.iOrder, records[0].iOrder + 1);
  // A bar without a controlled item draws nothing and its inputs are taken.
  m_pBar->SetControlledItem(XID());
  EXPECT_EQ(m_pList->GetScrollBarLink(), XID());
  EXPECT_TRUE(Draw(m_pBar).empty());
  EXPECT_TRUE(m_pBar->OnWheel(1.0f));
  EXPECT_TRUE(m_pBar->OnScrollAction9(false, 0.0f));
}

TEST_F(CVI22DScrollBarTest, TheBarsBlockRoundTripsAndFollowsAReplacedItem) {
  Stage(10);
  m_pBar->m_SliderColour[2] = 0.5f;
  Json::Value saved;
  ASSERT_TRUE(m_pBar->SaveJSON(saved));
  cVI2_2DScrollBar loaded;
  loaded.WriteFlag(cVI2_2DP::kFlagFocusable, false);
  ASSERT_TRUE(loaded.LoadJSON(saved));
  EXPECT_EQ(loaded.GetControlledItemID(), m_pList->GetID());
  EXPECT_FLOAT_EQ(loaded.m_SliderColour[2], 0.5f);
  EXPECT_TRUE(
      loaded.HasFlags(cVI2_2DP::kFlagClickable | cVI2_2DP::kFlagFocusable | cVI2_2DP::kFlagAlwaysFocusable));
  EXPECT_FALSE(loaded.CanTakeFocus());
  loaded.ReplaceID(m_pList->GetID(), XID(VI2UI_TYPE_LIST, 77), true);
  EXPECT_EQ(loaded.GetControlledItemID(), XID(VI2UI_TYPE_LIST, 77));
}

// The content grew since the slider was last sized (a chat box's new
// lines): to the end still shows the last row, and a slider placed for the
// old length is brought back to the track's end.
TEST_F(CVI22DScrollBarTest, ToTheEndAfterTheContentGrewShowsTheLastRow) {
  Stage(10);
  m_pBar->SyncSliderFromList();
  const float fShort = m_pBar->GetSliderLength();
  Refill(m_pList, 100);
  EXPECT_TRUE(m_pBar->OnScrollAction8(false, 0.0f));
  cVI2_2DScrollBar::Measures m;
  ASSERT_EQ(m_pBar->GetControlled(&m), m_pList);
  EXPECT_LT(m_pBar->GetSliderLength(), fShort);
  EXPECT_FLOAT_EQ(m_pList->GetScrollOffset(), static_cast<float>(m.uRange));
  EXPECT_FLOAT_EQ(m_pBar->GetSliderOffset(), static_cast<float>(m.iFree));
  // A slider past the end of its travel ends at the end.
  m_pBar->SetSliderOffset(1000.0f);
  m_pBar->ApplySlider();
  EXPECT_FLOAT_EQ(m_pBar->GetSliderOffset(), static_cast<float>(m.iFree));
  EXPECT_LE(m_pList->GetScrollOffset(), static_cast<float>(m.uRange));
}

}  // namespace cVI2_2DScrollBarTestCases
