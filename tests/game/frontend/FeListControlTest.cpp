// The list control on the game's own list form: scrolling within the
// entries (and the back sound when it cannot), the layout of a head
// between slots, the glide, the arrows and the links with no entries, and
// the callbacks of the buttons.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/frontend/FeBaseScreen.h"
#include "game/frontend/FeButtonItem.h"
#include "game/frontend/FeListControl.h"
#include "game/gui/GuiCore.h"
#include "game/gui/GuiEvent.h"
#include "game/gui/GuiFoundation.h"
#include "game/gui/GuiNavigation.h"
#include "game/gui/GuiTextItem.h"
#include "game/gui/GuiTypeLib.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "tests/game/frontend/FeTestSupport.h"

namespace {

using namespace FeTestSupport;

// The entry callback is a plain function with two numbers and no context pointer, so its calls can
// be recorded only in shared storage. SetUp empties it, or one test would see another's calls.
std::vector<std::pair<uint32_t, uint32_t>>& ListControlCalls() {
  static std::vector<std::pair<uint32_t, uint32_t>> calls;
  return calls;
}
void ListControlCalled(uint32_t uA, uint32_t uB) { ListControlCalls().push_back({uA, uB}); }

// Runs the control on a real form with five buttons. Each test holds its control in a local
// pointer, so the control is gone before TearDown releases the form and stops the GUI.
class FeListControlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The returned text is the reason for a failure; empty means the GUI started.
    const std::string strWhy = StartGameGui(m_Files);
    ASSERT_TRUE(strWhy.empty()) << strWhy;
    Gui::GridItem root = Gui::GetMainRoot();
    m_Form = Gui::FormItem(root.CreateChild(Gui::Hash("ScreenListControl")));
    ASSERT_TRUE(m_Form.IsValid());
    ListControlCalls().clear();
  }
  void TearDown() override {
    // The handle is dropped while the GUI still runs, since the form belongs to it.
    m_Form.Release();
    StopGameGui();
  }
  // A control over the form's five buttons, filled with iCount entries
  // whose arguments are (i, 10 i).
  void Make(FeListControl& list, int32_t iCount) {
    std::vector<Gui::Hash> names;
    for (int32_t i = 0; i < 5; ++i) names.push_back(Gui::Hash(("ListButton" + std::to_string(i)).c_str()));
    list.SetButtons(names);
    for (int32_t i = 0; i < iCount; ++i) {
      const std::string strText = "entry " + std::to_string(i);
      list.AddEntry(Gui::Text(strText.c_str()), &ListControlCalled, static_cast<uint32_t>(i),
                    static_cast<uint32_t>(10 * i));
    }
    // Locking ends the filling and lays the list out. It comes last because a locked list ignores
    // further entries.
    list.Lock();
  }
  bool Shown(const char* pszName) const {
    return m_Form.FindChild(Gui::Hash(pszName)).AreAllFlags(Gui::kBaseFlag_Visible);
  }
  std::string TextOn(int32_t iButton) const {
    auto* pGrid = Gui::KindOf<Gui::ListItemImpl>(
        m_Form.FindChild(Gui::Hash(("ListButton" + std::to_string(iButton)).c_str())).Get());
    auto* pText = pGrid != nullptr
                      ? Gui::KindOf<Gui::TextItemImpl>(pGrid->FindChild(Gui::Hash("TextDescriptive")))
                      : nullptr;
    return pText != nullptr ? pText->GetText().c_str() : "<none>";
  }
  // Hands the press straight to the control, past the form, so the result tells whether the
  // control itself took it.
  bool PressItem(const char* pszName, FeListControl& list) {
    Gui::BaseItem item = m_Form.FindChild(Gui::Hash(pszName));
    Gui::UserEventImpl press(Gui::kEvent_ButtonPressed, item.Get(), 0);
    return list.HandleEvent(&press);
  }
  // One layout step on the pump advances the glide by one step, which makes the motion independent
  // of real time.
  static void Tick(const FeListControl& list) {
    Gui::BaseEventImpl layout(Gui::kEvent_LayoutStep);
    list.GetPump()->HandleEvent(&layout);
  }
  Gui::GuiSourceFiles m_Files;
  Gui::FormItem m_Form;
};

// Four slots are full rows; the fifth button is the extra one that shows while the head is between
// entries. The caller owns the returned control.
FeListControl* NewListControl(const Gui::FormItem& form) {
  return new FeListControl(form, 4, Gui::Hash("ListUp"), Gui::Hash("ListDown"), Gui::Hash("ListAbove"),
                           Gui::Hash("ListBelow"));
}

// With five entries and four slots the largest head is 5 - 4 = 1, so one step down and one step up
// use up the whole range.
TEST_F(FeListControlTest, FiveEntriesOnFourButtonsScrollDownOnceAndUpOnceAndTheBackSoundSaysNo) {
  std::unique_ptr<FeListControl> list(NewListControl(m_Form));
  Make(*list, 5);
  EXPECT_TRUE(list->ScrollDown());
  EXPECT_EQ(list->GetTargetHead(), 1);
  EXPECT_FALSE(list->ScrollDown());
  EXPECT_EQ(list->GetTargetHead(), 1);
  EXPECT_TRUE(list->ScrollUp());
  EXPECT_FALSE(list->ScrollUp());
  SoundLog sounds;
  // At head 0 the press is still handled, although nothing moves; the back sound is the answer. A
  // direct ScrollUp reports the same limit by returning false.
  EXPECT_TRUE(PressItem("ListUp", *list));
  ASSERT_EQ(sounds.Played().size(), 1u);
  EXPECT_EQ(sounds.Played()[0], FeSounds::kBackSound);
  EXPECT_TRUE(PressItem("ListDown", *list));
  EXPECT_EQ(list->GetTargetHead(), 1);
  EXPECT_EQ(sounds.Played().size(), 1u);
  // The scroll channels act only with more entries than the button names.
  Gui::InputEventImpl down =
      Input(Gui::kEvent_InputPressPositive, m_Form.Get(), 0, Gui::GetNavigateScrollDownChannel());
  // Five entries do not exceed the five button names, so the channel is left for others to handle.
  // The seven entries below do exceed them.
  EXPECT_FALSE(list->HandleEvent(&down));
  // Clear also unlocks the list and brings the head back to 0: it was 1 before, and one more
  // scroll ends at 1 again.
  list->Clear();
  for (int32_t i = 0; i < 7; ++i) list->AddEntry(Gui::Text("x"), &ListControlCalled, 0, 0);
  list->Lock();
  EXPECT_TRUE(list->HandleEvent(&down));
  EXPECT_EQ(list->GetTargetHead(), 1);
  // Another item's press is not the control's.
  EXPECT_FALSE(PressItem("ListAbove", *list));
}

TEST_F(FeListControlTest, AWholeHeadFillsTheFullSlotsAndHidesTheExtraButton) {
  std::unique_ptr<FeListControl> list(NewListControl(m_Form));
  Make(*list, 8);
  list->JumpTo(2);
  list->Refresh();
  for (int32_t u = 0; u < 4; ++u) {
    EXPECT_EQ(TextOn(u), "entry " + std::to_string(2 + u)) << u;
    EXPECT_EQ(m_Form.AsGrid()
                  .GetChildPosition(m_Form.FindChild(Gui::Hash(("ListButton" + std::to_string(u)).c_str())))
                  .y,
              list->GetSlots()[u].y);
  }
  EXPECT_TRUE(Shown("ListButton3"));
  EXPECT_FALSE(Shown("ListButton4"));
  EXPECT_TRUE(Shown("ListUp"));
  EXPECT_TRUE(Shown("ListDown"));
  // The buttons answer with the entries they show.
  list->ActivateButton(1);
  ASSERT_EQ(ListControlCalls().size(), 1u);
  EXPECT_EQ(ListControlCalls()[0], std::make_pair(3u, 30u));
  EXPECT_EQ(list->GetButtonArgument(3), 5);
  // Past the end: reported, and nothing is called.
  QebAssertCapture asserts;
  // Entry 2 + 7 = 9 does not exist among eight.
  list->ActivateButton(7);
  EXPECT_TRUE(
      asserts.HasExpression("m_TargetHead + ButtonIndex < static_cast<int32>(m_DataList.GetTailSize())"));
  EXPECT_EQ(ListControlCalls().size(), 1u);
  // The limit here is the five buttons, not the entries; -1 stands for no argument.
  EXPECT_EQ(list->GetButtonArgument(6), -1);
  EXPECT_TRUE(asserts.HasExpression("Button < m_ButtonList.GetTailSize()"));
  EXPECT_EQ(list->IndexOfButton(Gui::Hash("ListButton4")), 4);
  EXPECT_EQ(list->IndexOfButton(Gui::Hash("ListUp")), -1);
}

TEST_F(FeListControlTest, AGlideRampsByAFifthThenFollowsThreeTenthsAndSnaps) {
  std::unique_ptr<FeListControl> list(NewListControl(m_Form));
  Make(*list, 8);
  ASSERT_TRUE(list->ScrollDown());
  // Scrolling only sets the target and asks for layout steps. The head itself moves in the ticks.
  ASSERT_TRUE(Gui::IsRequested(Gui::kRequest_Layout, list->GetPump().Get()));
  Tick(*list);
  // Three tenths of the distance 1 would be 0.3, but the velocity may change by only 0.2 a tick,
  // so the first step from rest is 0.2.
  EXPECT_FLOAT_EQ(list->GetVelocity(), 0.2f);
  EXPECT_FLOAT_EQ(list->GetHeadPosition(), 0.2f);
  // Half-way through the glide the extra button shows, scaled by the fraction.
  EXPECT_TRUE(Shown("ListButton4"));
  auto* pExtra = Gui::KindOf<FeButtonItemImpl>(m_Form.FindChild(Gui::Hash("ListButton4")).Get());
  EXPECT_FLOAT_EQ(pExtra->GetScale().y, 0.2f);
  // Holds the distance left before the coming tick. The second tick wants 0.3 x 0.8 = 0.24, just
  // 0.04 more than before, so the ramp no longer limits it.
  float fDistance = 0.8f;
  // The distance shrinks to seven tenths per tick, and 0.8 falls below 0.01 after 13 of them. The
  // bound of 60 merely stops a glide that fails to arrive.
  for (int32_t i = 0; i < 60 && list->GetHeadPosition() != 1.0f; ++i) {
    const float fBefore = list->GetHeadPosition();
    Tick(*list);
    if (list->GetHeadPosition() == 1.0f) {
      EXPECT_LT(1.0f - fBefore, 0.01f) << "snapped only from within a hundredth";
      EXPECT_EQ(list->GetVelocity(), 0.0f);
    } else {
      EXPECT_FLOAT_EQ(list->GetVelocity(), 0.3f * fDistance) << i;
    }
    fDistance = 1.0f - list->GetHeadPosition();
  }
  EXPECT_EQ(list->GetHeadPosition(), 1.0f);
  EXPECT_FALSE(Shown("ListButton4"));
}

TEST_F(FeListControlTest, ReversingMidGlideNegatesTheVelocityFirst) {
  std::unique_ptr<FeListControl> list(NewListControl(m_Form));
  Make(*list, 8);
  ASSERT_TRUE(list->ScrollDown());
  Tick(*list);
  Tick(*list);
  ASSERT_FLOAT_EQ(list->GetHeadPosition(), 0.44f);
  ASSERT_FLOAT_EQ(list->GetVelocity(), 0.24f);
  // The target returns to 0 while the velocity still points down. Without the sign change the 0.2
  // limit would leave 0.24 - 0.2 = 0.04, and the list would drift on downwards for a tick.
  ASSERT_TRUE(list->ScrollUp());
  Tick(*list);
  // Negated to -0.24, then 0.3 x -0.44 lies within a fifth of it.
  EXPECT_FLOAT_EQ(list->GetVelocity(), -0.132f);
  EXPECT_FLOAT_EQ(list->GetHeadPosition(), 0.44f - 0.132f);
}

TEST_F(FeListControlTest, WithNoEntriesBothArrowsHideAndTheItemAboveLeadsToTheItemBelow) {
  std::unique_ptr<FeListControl> list(NewListControl(m_Form));
  Make(*list, 0);
  EXPECT_FALSE(Shown("ListUp"));
  EXPECT_FALSE(Shown("ListDown"));
  for (int32_t u = 0; u < 5; ++u) EXPECT_FALSE(Shown(("ListButton" + std::to_string(u)).c_str())) << u;
  // Hidden buttons cannot take focus, so the neighbours are linked directly, in both directions.
  EXPECT_EQ(m_Form.GetNavDown(Gui::Hash("ListAbove")), Gui::Hash("ListBelow"));
  EXPECT_EQ(m_Form.GetNavUp(Gui::Hash("ListBelow")), Gui::Hash("ListAbove"));
  // Entries again: the arrows' links come back.
  list->Clear();
  for (int32_t i = 0; i < 6; ++i) list->AddEntry(Gui::Text("x"), &ListControlCalled, 0, 0);
  list->Lock();
  EXPECT_TRUE(Shown("ListDown"));
  // Button 3 is in the last full slot; the extra button 4 is not part of the chain at rest.
  EXPECT_EQ(m_Form.GetNavDown(Gui::Hash("ListButton3")), Gui::Hash("ListDown"));
  EXPECT_EQ(m_Form.GetNavDown(Gui::Hash("ListAbove")), Gui::Hash("ListButton0"));
  // A locked list takes no entries; locking twice is reported.
  QebAssertCapture asserts;
  list->AddEntry(Gui::Text("y"), &ListControlCalled, 0, 0);
  EXPECT_EQ(list->GetEntryCount(), 6);
  // A second Lock is reported and leaves the list as it is.
  list->Lock();
  EXPECT_TRUE(asserts.HasExpression("Locking list twice"));
}

TEST_F(FeListControlTest, FocusGoesToTheFirstAndLastShownButtons) {
  std::unique_ptr<FeListControl> list(NewListControl(m_Form));
  Make(*list, 3);
  // The argument is the user. Three entries leave the fourth slot empty, so the last shown button
  // is number 2.
  EXPECT_TRUE(list->FocusLastButton(2));
  EXPECT_EQ(m_Form->GetFocus(2), m_Form->FindChildIndex(m_Form.FindChild(Gui::Hash("ListButton2")).Get()));
  // Here the argument is a button index, although the number is the same as the user above.
  EXPECT_TRUE(list->IsLastVisibleButton(2));
  EXPECT_FALSE(list->IsLastVisibleButton(1));
  EXPECT_TRUE(list->FocusFirstButton(2));
  EXPECT_EQ(m_Form->GetFocus(2), m_Form->FindChildIndex(m_Form.FindChild(Gui::Hash("ListButton0")).Get()));
  EXPECT_EQ(list->GetVisibleCount(), 3);
  list->Clear();
  list->Lock();
  QebAssertCapture asserts;
  // An empty list has no button to focus, so the call reports it and returns false.
  EXPECT_FALSE(list->FocusFirstButton(2));
  EXPECT_TRUE(asserts.HasExpression("no visible items in list control"));
  // The control can be shut down explicitly before its destructor runs.
  list->Shutdown();
  EXPECT_FALSE(list->IsInitialised());
}

}  // namespace
