// The text edit field's logical side: its states and events through focus
// and input presses, insertion and deletion at the caret in characters of
// UTF-8 text, the maximum length, the handler's veto, and the colours of
// its display states.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/gui/GuiCore.h"
#include "game/gui/GuiEvent.h"
#include "game/gui/GuiNavigation.h"
#include "game/gui/GuiTextEditItem.h"

namespace {

// Channels: up 1, down 2, left 3, right 4, select 5, cancel 6.
constexpr int32_t kUp = 1, kDown = 2, kLeft = 3, kRight = 4, kSelect = 5;

std::vector<int32_t> g_Events;
bool g_bVeto = false;

bool TextEditTestHandler(Gui::BaseItemImpl*, Gui::BaseEventImpl* pEvent) {
  const int32_t iType = pEvent->GetType();
  if (iType >= Gui::kEvent_NavigateUp && iType <= Gui::kEvent_EditChanged) g_Events.push_back(iType);
  return iType == Gui::kEvent_EditBeforeInsert && g_bVeto;
}

class GuiTextEditItemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const int32_t aiDirections[4] = {kUp, kDown, kLeft, kRight};
    Gui::SetCoreNavigationChannels(aiDirections, kSelect, 6);
    g_Events.clear();
    g_bVeto = false;
    m_Field = Gui::TextEditItem(new Gui::TextEditItemImpl(nullptr));
    m_Field.SetHandler(&TextEditTestHandler);
  }
  void TearDown() override {
    m_Field = Gui::TextEditItem();
    // Editing asks for layout passes, which hold the field.
    Gui::ReleaseAllRequests();
  }
  bool Send(int32_t iType, int32_t iChannel = -1) {
    if (iType == Gui::kEvent_InputPressPositive) {
      Gui::InputEventImpl event(iType, m_Field.Get(), 2, iChannel, 1, 1.0f);
      return m_Field->HandleEvent(&event);
    }
    Gui::UserEventImpl event(iType, m_Field.Get(), 2);
    return m_Field->HandleEvent(&event);
  }
  std::vector<int32_t> TakeEvents() {
    std::vector<int32_t> events;
    events.swap(g_Events);
    return events;
  }
  Gui::TextEditItem m_Field;
};

// Focus starts editing (26) for the focusing user; Escape-style cancel
// leaves the field focused (28, state 1), a finish idles it (27, state 0);
// losing the focus cancels. Without start on focus, the select channel
// starts editing, and the directions become events 20 to 23.
TEST_F(GuiTextEditItemTest, FocusSelectFinishAndCancelMoveThroughTheStates) {
  Send(Gui::kEvent_FocusGained);
  EXPECT_EQ(m_Field->GetState(), Gui::TextEditItemImpl::kState_Editing);
  EXPECT_EQ(m_Field->GetUser(), 2);
  EXPECT_TRUE(m_Field->IsActive());
  EXPECT_EQ(TakeEvents(), std::vector<int32_t>{Gui::kEvent_EditStarted});
  m_Field.Cancel();
  EXPECT_EQ(m_Field->GetState(), Gui::TextEditItemImpl::kState_Focused);
  EXPECT_EQ(TakeEvents(), std::vector<int32_t>{Gui::kEvent_EditCancelled});
  Send(Gui::kEvent_InputPressPositive, kSelect);
  m_Field.Finish();
  EXPECT_EQ(m_Field->GetState(), Gui::TextEditItemImpl::kState_Idle);
  EXPECT_EQ(TakeEvents(), (std::vector<int32_t>{Gui::kEvent_EditStarted, Gui::kEvent_EditFinished}));
  Send(Gui::kEvent_FocusLost);
  EXPECT_FALSE(m_Field->IsActive());
  EXPECT_EQ(m_Field->GetState(), Gui::TextEditItemImpl::kState_Focused);
  EXPECT_EQ(TakeEvents(), std::vector<int32_t>{Gui::kEvent_EditCancelled});

  m_Field->SetStartOnFocus(false);
  Send(Gui::kEvent_FocusGained);
  EXPECT_EQ(m_Field->GetState(), Gui::TextEditItemImpl::kState_Focused);
  for (int32_t iChannel : {kUp, kDown, kLeft, kRight}) EXPECT_TRUE(Send(Gui::kEvent_InputPressPositive, iChannel));
  EXPECT_EQ(TakeEvents(), (std::vector<int32_t>{Gui::kEvent_NavigateUp, Gui::kEvent_NavigateDown,
                                                Gui::kEvent_NavigateLeft, Gui::kEvent_NavigateRight}));
  EXPECT_TRUE(Send(Gui::kEvent_InputPressPositive, kSelect));
  EXPECT_TRUE(Send(Gui::kEvent_InputPressPositive, kSelect));  // already editing: no second start
  EXPECT_EQ(TakeEvents(), std::vector<int32_t>{Gui::kEvent_EditStarted});
}

// With kept focus and finish on down, navigate down finishes (27) and then
// navigates (21); left and right go on to the item base (unhandled here).
TEST_F(GuiTextEditItemTest, NavigatingDownWithKeptFocusFinishesFirst) {
  m_Field.SetFlags(Gui::kBaseFlag_KeepFocus, 0);
  m_Field->SetEditing(true);
  EXPECT_TRUE(Send(Gui::kEvent_InputPressPositive, kDown));
  EXPECT_EQ(TakeEvents(), (std::vector<int32_t>{Gui::kEvent_EditFinished, Gui::kEvent_NavigateDown}));
  EXPECT_FALSE(m_Field.AreAnyFlags(Gui::kBaseFlag_KeepFocus));
  m_Field.SetAlwaysEditing(true, 4);
  EXPECT_EQ(m_Field->GetUser(), 4);
  EXPECT_EQ(m_Field->GetState(), Gui::TextEditItemImpl::kState_Editing);
  TakeEvents();
  EXPECT_FALSE(Send(Gui::kEvent_InputPressPositive, kLeft));
  EXPECT_TRUE(Send(Gui::kEvent_InputPressPositive, kUp));
  EXPECT_EQ(TakeEvents(), std::vector<int32_t>{Gui::kEvent_NavigateUp});
}

bool g_bStopEditing = false;
bool TextEditTestStop() { return g_bStopEditing; }

// A layout step stops the edit while the platform layer asks for it (an
// accepted invitation): the field falls back to focused, or to idle once
// it has lost the focus, without an event; otherwise the step changes
// nothing.
TEST_F(GuiTextEditItemTest, ALayoutStepStopsTheEditWhileThePlatformAsks) {
  Gui::TextEditItemImpl::SetStopQuery(&TextEditTestStop);
  g_bStopEditing = false;
  Send(Gui::kEvent_FocusGained);
  TakeEvents();
  EXPECT_TRUE(Send(Gui::kEvent_LayoutStep));
  EXPECT_EQ(m_Field->GetState(), Gui::TextEditItemImpl::kState_Editing);
  g_bStopEditing = true;
  EXPECT_TRUE(Send(Gui::kEvent_LayoutStep));
  EXPECT_EQ(m_Field->GetState(), Gui::TextEditItemImpl::kState_Focused);
  EXPECT_FALSE(m_Field->IsCaretShown());
  EXPECT_TRUE(TakeEvents().empty());
  // Started again and holding the focus: the step lets the focus go too.
  EXPECT_TRUE(Send(Gui::kEvent_InputPressPositive, kSelect));
  EXPECT_EQ(m_Field->GetState(), Gui::TextEditItemImpl::kState_Editing);
  m_Field.SetFlags(Gui::kBaseFlag_KeepFocus, 0);
  EXPECT_TRUE(Send(Gui::kEvent_LayoutStep));
  EXPECT_FALSE(m_Field.AreAnyFlags(Gui::kBaseFlag_KeepFocus));
  EXPECT_EQ(m_Field->GetState(), Gui::TextEditItemImpl::kState_Focused);
  Send(Gui::kEvent_FocusLost);
  Send(Gui::kEvent_InputPressPositive, kSelect);
  EXPECT_TRUE(Send(Gui::kEvent_LayoutStep));
  EXPECT_EQ(m_Field->GetState(), Gui::TextEditItemImpl::kState_Idle);
  Gui::TextEditItemImpl::SetStopQuery(nullptr);
}

// Characters go in at the caret and out at a position; a full field and a
// vetoed insertion change nothing and announce nothing.
TEST_F(GuiTextEditItemTest, InsertionsAndDeletionsFollowTheCaretInCharacters) {
  m_Field.SetText("h\xC3\xA9llo");  // 5 characters, 6 bytes
  EXPECT_EQ(m_Field->GetCaret(), 5u);
  m_Field->SetCaret(1);
  m_Field.InsertText("\xE2\x82\xAC");
  EXPECT_STREQ(m_Field.GetText().c_str(), "h\xE2\x82\xAC\xC3\xA9llo");
  EXPECT_EQ(m_Field->GetCaret(), 2u);
  m_Field.DeleteAt(2);  // the é, after the caret: the caret stays
  EXPECT_STREQ(m_Field.GetText().c_str(), "h\xE2\x82\xACllo");
  EXPECT_EQ(m_Field->GetCaret(), 2u);
  m_Field.DeleteAt(0);  // before the caret: it moves back
  EXPECT_STREQ(m_Field.GetText().c_str(), "\xE2\x82\xACllo");
  EXPECT_EQ(m_Field->GetCaret(), 1u);
  m_Field.DeleteAt(4);  // past the end
  EXPECT_EQ(TakeEvents(), (std::vector<int32_t>{Gui::kEvent_EditBeforeInsert, Gui::kEvent_EditChanged,
                                                Gui::kEvent_EditChanged, Gui::kEvent_EditChanged}));

  m_Field.SetMaxLength(4);
  m_Field.InsertText("x");
  EXPECT_STREQ(m_Field.GetText().c_str(), "\xE2\x82\xACllo");
  m_Field.SetMaxLength(10);
  g_bVeto = true;
  m_Field.InsertText("x");
  EXPECT_STREQ(m_Field.GetText().c_str(), "\xE2\x82\xACllo");
  EXPECT_EQ(m_Field->GetCaret(), 1u);
  EXPECT_EQ(TakeEvents(), std::vector<int32_t>{Gui::kEvent_EditBeforeInsert});

  m_Field.SetPassword(true);
  EXPECT_EQ(m_Field->GetShownString(), "****");
}

// The placeholder's own colours while it shows: entry 3 focused, entry 4
// (text colour 0 at alpha 150) editing; the text's state colour otherwise.
TEST_F(GuiTextEditItemTest, AnEmptyFieldShowsThePlaceholderColours) {
  m_Field->SetTextColour(0, Gui::Colour::FromArgb(0xFF102030u));
  m_Field->SetStartOnFocus(false);
  EXPECT_EQ(m_Field->GetTextColour(), Gui::Colour::FromArgb(0xFF102030u));
  Send(Gui::kEvent_FocusGained);
  EXPECT_EQ(m_Field->GetTextColour(), Gui::Colour::FromArgb(0xFFFCD330u));
  Send(Gui::kEvent_InputPressPositive, kSelect);
  EXPECT_EQ(m_Field->GetTextColour(), (Gui::Colour{0xFF, 0xFF, 0xFF, 150}));
  m_Field.InsertText("a");
  EXPECT_EQ(m_Field->GetTextColour(), Gui::Colour::FromArgb(0xFFFCD330u));
  EXPECT_EQ(m_Field->GetGlyphColour(1), Gui::Colour::FromArgb(0xFF883600u));
}

// The maximum length counts the whole text, in scrolling mode too (the
// window is only what shows); only whole UTF-8 characters go in: a byte
// that starts none, or a sequence cut short, is dropped.
TEST_F(GuiTextEditItemTest, TheMaximumLengthHoldsForTheWholeTextAndPartialCharactersStayOut) {
  m_Field.SetMaxLength(4);
  m_Field->SetScrolling(true);
  for (int32_t i = 0; i < 10; ++i) m_Field.InsertText("w");
  EXPECT_STREQ(m_Field.GetText().c_str(), "wwww");
  EXPECT_LE(m_Field->GetShownLength(), 4u);
  // Several characters at once stop at the length, on a whole character.
  m_Field.SetText(Gui::Text("ab"));
  m_Field.InsertText("\xC3\xA9\xC3\xA9\xC3\xA9");
  EXPECT_STREQ(m_Field.GetText().c_str(), "ab\xC3\xA9\xC3\xA9");

  const struct {
    const char* pszTyped;
    const char* pszKept;
  } cases[] = {
      {"\xC3", ""},                  // a lead byte alone
      {"\x80", ""},                  // a continuation byte first
      {"\xE2\x82", ""},              // three bytes cut short
      {"a\xE2\x82" "b", "ab"},       // cut short between whole characters
      {"\xC3\xA9", "\xC3\xA9"},      // a whole character
      {"\xF8\x88\x80\x80\x80", ""},  // no such lead byte
      {"\xC0\xAF", ""},              // an over-long form
  };
  for (const auto& c : cases) {
    m_Field.SetText(Gui::Text(""));
    m_Field.SetMaxLength(32);
    m_Field.InsertText(c.pszTyped);
    EXPECT_EQ(std::string(m_Field.GetText().c_str()), std::string(c.pszKept)) << c.pszTyped;
    EXPECT_EQ(m_Field->GetCaret(), m_Field->GetShownLength());
  }
}

}  // namespace
