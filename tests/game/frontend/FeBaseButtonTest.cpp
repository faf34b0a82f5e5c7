// The button base: the highlight that focus and hover give per GUI user
// (pointer mode deciding whether hover counts), navigation input turned
// into navigation events, and the press a click by a highlighting user
// starts, with its four steps of press animation.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/frontend/FeBaseButton.h"
#include "game/gui/GuiEvent.h"
#include "game/gui/GuiPointerMode.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "tests/game/frontend/FeTestSupport.h"

namespace {

using namespace FeTestSupport;

// Records the notifications the base makes.
class RecordingButton : public FeBaseButtonImpl {
 public:
  RecordingButton() : FeBaseButtonImpl(nullptr) {}
  // Each override only records that the base called it. The two highlight hooks keep the user
  // number in call order, so a test can check who was named as well as how often; the press hooks
  // take no user and are just counted.
  void OnHighlight(int32_t iUser) override { highlights.push_back(iUser); }
  void OnUnhighlight(int32_t iUser) override { unhighlights.push_back(iUser); }
  void OnPressDown() override { ++pressDowns; }
  void OnPressUp() override { ++pressUps; }
  std::vector<int32_t> highlights;
  std::vector<int32_t> unhighlights;
  int32_t pressDowns = 0;
  int32_t pressUps = 0;
};

using Button = Gui::TypedHandle<RecordingButton>;

// Drives one visible, enabled button by handing it events directly, while RecordingHandler
// collects in Seen() what the button sends out. Googletest builds a new fixture for each test, so
// masks and counters start fresh, but pointer mode, the seen events and the GUI requests are
// shared by all tests and have to be reset here.
class FeBaseButtonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UseNamedChannels();
    FeBaseButtonImpl::SetPointerMode(false);
    Seen().clear();
    button->SetFlags(Gui::kBaseFlag_Visible | Gui::kBaseFlag_Enabled, 0);
    button->SetHandler(&RecordingHandler);
  }
  void TearDown() override {
    FeBaseButtonImpl::SetPointerMode(false);
    // Presses and Kill leave requests that name this test's button, so they are dropped before the
    // button goes away with the fixture.
    Gui::ReleaseAllRequests();
    Seen().clear();
  }
  // The event lives on the stack and is handled before Send returns, so masks and notices can be
  // checked straight after the call.
  void Send(int32_t iType, int32_t iUser) {
    Gui::UserEventImpl event(iType, button.Get(), iUser);
    button->HandleEvent(&event);
  }
  void SendInput(int32_t iType, int32_t iUser, int32_t iChannel) {
    Gui::InputEventImpl event = Input(iType, button.Get(), iUser, iChannel);
    button->HandleEvent(&event);
  }
  Button button{new RecordingButton()};
};

TEST_F(FeBaseButtonTest, TheHighlightFollowsFocusAndInPointerModeFocusAndHoverTogether) {
  // Bit u of each mask stands for user u, so 0x05 is users 0 and 2. In the fifth row users 0 and 1
  // have focus but only user 1 hovers, and 0x03 & 0x02 leaves 0x02.
  const struct {
    bool bPointer;
    uint8_t uFocus;
    uint8_t uHover;
    uint8_t uHighlight;
  } kCases[] = {
      {false, 0x01, 0x00, 0x01},  // focus alone highlights
      {false, 0x00, 0x02, 0x00},  // hover is ignored without pointer mode
      {false, 0x05, 0x04, 0x05},
      {true, 0x01, 0x00, 0x00},  // focused but not hovered: not highlighted
      {true, 0x03, 0x02, 0x02},
      {true, 0x00, 0x01, 0x00},
  };
  for (const auto& c : kCases) {
    // A new button for each row, because masks and recorded notices would otherwise carry over
    // from the row before.
    Button b{new RecordingButton()};
    b->SetFlags(Gui::kBaseFlag_Visible | Gui::kBaseFlag_Enabled, 0);
    FeBaseButtonImpl::SetPointerMode(c.bPointer);
    for (int32_t u = 0; u < 8; ++u) {
      if (c.uFocus & (1u << u)) {
        Gui::UserEventImpl e(Gui::kEvent_FocusGained, b.Get(), u);
        b->HandleEvent(&e);
      }
      if (c.uHover & (1u << u)) {
        Gui::UserEventImpl e(Gui::kEvent_HoverBegin, b.Get(), u);
        b->HandleEvent(&e);
      }
    }
    EXPECT_EQ(b->GetHighlightMask(), c.uHighlight) << c.bPointer << " " << int(c.uFocus) << " " << int(c.uHover);
    EXPECT_EQ(b->IsHighlighted(), c.uHighlight != 0);
    // One highlight notice for the first highlighting user, none after.
    EXPECT_EQ(b->highlights.size(), c.uHighlight != 0 ? 1u : 0u);
  }
}

TEST_F(FeBaseButtonTest, LosingTheLastHighlightingUserUnhighlightsOnceForTheLowestOldUser) {
  Send(Gui::kEvent_FocusGained, 2);
  Send(Gui::kEvent_FocusGained, 5);
  EXPECT_EQ(button->highlights, std::vector<int32_t>({2}));
  Send(Gui::kEvent_FocusLost, 2);
  EXPECT_TRUE(button->unhighlights.empty());  // user 5 still highlights
  // The mask goes from 0x24 to 0x20 to 0. The notice takes its user from the mask before the
  // change, 0x20, which gives 5.
  Send(Gui::kEvent_FocusLost, 5);
  EXPECT_EQ(button->unhighlights, std::vector<int32_t>({5}));
  EXPECT_EQ(button->GetFocusMask(), 0);
}

TEST_F(FeBaseButtonTest, ADisabledButtonNeverHighlightsButItsMaskFollowsTheFocus) {
  QebAssertCapture asserts;
  // The second argument of SetFlags holds the flags to clear, so this disables the button that
  // SetUp enabled.
  button->SetFlags(0, Gui::kBaseFlag_Enabled);
  Send(Gui::kEvent_FocusGained, 1);
  EXPECT_TRUE(button->highlights.empty());
  EXPECT_EQ(button->GetHighlightMask(), 0x02);
  // Its unhighlight notice names the first user of the old (empty) mask,
  // which is reported.
  EXPECT_TRUE(asserts.HasExpression("(Flag & 0x1f) != 0"));
}

TEST_F(FeBaseButtonTest, UsersEightAndNineChangeNoMask) {
  // The masks hold one bit for each of users 0 to 7, so 8 is the first number without a bit.
  for (int32_t u : {8, 9}) {
    Send(Gui::kEvent_FocusGained, u);
    Send(Gui::kEvent_HoverBegin, u);
    SendInput(Gui::kEvent_InputPressPositive, u, Gui::GetSelectChannel());
  }
  EXPECT_EQ(button->GetFocusMask(), 0);
  EXPECT_EQ(button->GetHoverMask(), 0);
  EXPECT_EQ(button->GetPressedMask(), 0);
  EXPECT_EQ(button->GetHighlightMask(), 0);
}

TEST_F(FeBaseButtonTest, AClickPressesOnlyForAHighlightingUserAndThePressLastsFourSteps) {
  Send(Gui::kEvent_FocusGained, 0);
  // Only user 0 has focus, so user 1's click must neither send the event nor start the counter.
  SendInput(Gui::kEvent_InputClickPositive, 1, Gui::GetSelectChannel());
  EXPECT_EQ(CountSeen(Gui::kEvent_ButtonPressed), 0);
  EXPECT_EQ(button->GetPressCounter(), 0);

  SendInput(Gui::kEvent_InputClickPositive, 0, Gui::GetSelectChannel());
  ASSERT_EQ(CountSeen(Gui::kEvent_ButtonPressed), 1);
  // Other event types may be recorded too, so they are skipped. The ASSERT above ensures that the
  // checks in this loop run at least once.
  for (const SeenEvent& e : Seen()) {
    if (e.iType != Gui::kEvent_ButtonPressed) continue;
    EXPECT_EQ(e.iUser, 0);
    EXPECT_EQ(e.pItem, button.Get());
  }
  EXPECT_EQ(button->GetPressCounter(), FeBaseButtonImpl::kPressSteps);
  EXPECT_EQ(button->GetPressedMask(), 0x01);
  EXPECT_TRUE(Gui::IsRequested(Gui::kRequest_Layout, button.Get()));
  // The layout request asks for these steps, but here the test delivers them by hand. The press
  // ends on the fourth: OnPressUp is called once, and the counter and the pressed mask are back at
  // zero.
  for (int32_t step = 1; step <= 4; ++step) {
    Gui::BaseEventImpl layout(Gui::kEvent_LayoutStep);
    EXPECT_TRUE(button->HandleEvent(&layout));
    EXPECT_EQ(button->pressUps, step == 4 ? 1 : 0) << step;
  }
  EXPECT_EQ(button->GetPressedMask(), 0);
  EXPECT_EQ(button->GetPressCounter(), 0);
}

TEST_F(FeBaseButtonTest, ADyingButtonIgnoresPresses) {
  button->Kill();
  EXPECT_TRUE(button->IsDying());
  EXPECT_TRUE(Gui::IsRequested(Gui::kRequest_Kill, button.Get()));
  // Called directly, so that no click or highlight check stands between the test and the dying
  // state.
  button->Press(0);
  EXPECT_EQ(CountSeen(Gui::kEvent_ButtonPressed), 0);
  EXPECT_EQ(button->GetPressedMask(), 0);
  EXPECT_EQ(button->GetPressCounter(), 0);
}

TEST_F(FeBaseButtonTest, NavigationInputBecomesANavigationEventOnTheButton) {
  const struct {
    Gui::NavigationChannel eChannel;
    int32_t iEvent;
  } kCases[] = {
      {Gui::kNav_Up, Gui::kEvent_NavigateUp},
      {Gui::kNav_Down, Gui::kEvent_NavigateDown},
      {Gui::kNav_Left, Gui::kEvent_NavigateLeft},
      {Gui::kNav_Right, Gui::kEvent_NavigateRight},
  };
  for (const auto& c : kCases) {
    Seen().clear();
    // User 3 never gained focus, so navigation does not depend on the highlight.
    SendInput(Gui::kEvent_InputPressPositive, 3, Gui::GetNavigationChannel(c.eChannel));
    ASSERT_EQ(CountSeen(c.iEvent), 1) << c.iEvent;
    for (const SeenEvent& e : Seen()) {
      if (e.iType == c.iEvent) {
        EXPECT_EQ(e.iUser, 3);
      }
    }
  }
}

TEST_F(FeBaseButtonTest, HoldingSelectOnAHighlightedButtonPressesDownAndReleasingLetsUp) {
  Send(Gui::kEvent_FocusGained, 0);
  SendInput(Gui::kEvent_InputPressPositive, 0, Gui::GetSelectChannel());
  EXPECT_EQ(button->pressDowns, 1);
  EXPECT_EQ(button->GetPressedMask(), 0x01);
  // Unlike a click, whose press ends by counting layout steps, a held press ends with the release
  // itself.
  SendInput(Gui::kEvent_InputRelease, 0, Gui::GetSelectChannel());
  EXPECT_EQ(button->pressUps, 1);
  EXPECT_EQ(button->GetPressedMask(), 0);
  // Select held by a user who does not highlight it presses nothing down.
  SendInput(Gui::kEvent_InputPressPositive, 4, Gui::GetSelectChannel());
  EXPECT_EQ(button->pressDowns, 1);
}

TEST_F(FeBaseButtonTest, PointerModeIsOneFlagGivenToEveryUsersPointer) {
  FeBaseButtonImpl::SetPointerMode(true);
  EXPECT_TRUE(FeBaseButtonImpl::IsPointerMode());
  EXPECT_TRUE(Gui::IsPointerMode());
  FeBaseButtonImpl::SetPointerMode(false);
  EXPECT_FALSE(Gui::IsPointerMode());
  // The lowest set bit wins: 0x0C has bits 2 and 3, so the answer is 2.
  EXPECT_EQ(FeBaseButtonImpl::FirstUser(0x0C), 2);
  EXPECT_EQ(FeBaseButtonImpl::FirstUser(0x10), 4);
}

}  // namespace
