// The pick lists on the game's own GUI data: the scrolling list's rows,
// centring, arrows, glide, label colours and answers; the paged list's
// pages, arrows and answers; the focus movements of both; and the facade
// that owns them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "game/frontend/FeBaseButton.h"
#include "game/frontend/FeBaseScreen.h"
#include "game/frontend/FeButtonItem.h"
#include "game/frontend/FePickList.h"
#include "game/frontend/FePickListPointer.h"
#include "game/frontend/FePickListPointerNoScroll.h"
#include "game/frontend/FeScreenManager.h"
#include "game/gui/GuiCore.h"
#include "game/gui/GuiEvent.h"
#include "game/gui/GuiFoundation.h"
#include "game/gui/GuiNavigation.h"
#include "game/gui/GuiTextItem.h"
#include "game/gui/GuiTypeLib.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebPtr.h"
#include "tests/game/frontend/FeTestSupport.h"

namespace {

using namespace FeTestSupport;

// One call to an observer. The 64-bit id of an entry arrives as two halves, and the context is
// kept to compare its address.
struct PickListToldCall {
  uint32_t uLow;
  uint32_t uHigh;
  int32_t iEvent;
  void* pContext;
};
std::vector<PickListToldCall>& PickListTold() {
  static std::vector<PickListToldCall> told;
  return told;
}
void PickListObserver(uint32_t uLow, uint32_t uHigh, int32_t iEvent, void* pContext) {
  PickListTold().push_back({uLow, uHigh, iEvent, pContext});
}
// Has an address of its own, so a list takes it for a different observer, while its calls land in
// the same record.
void PickListOtherObserver(uint32_t uLow, uint32_t uHigh, int32_t iEvent, void* pContext) {
  PickListObserver(uLow, uHigh, iEvent, pContext);
}

const Gui::Hash kPickListScrolling("ScreenPickListNew");
// The scrolling form has rows 0 to 4 with a plain, a left and a right button each; the paged form
// has a left and a right column of three.
const Gui::Hash kPickListPaged("ScreenPickListPaged");

// There are twelve test texts, so the keys wrap around: index 11 gives Entry12 and index 12 gives
// Entry1 again.
std::string PickListEntryKey(int32_t i) { return "Widgets.PickList.Entry" + std::to_string(i % 12 + 1); }

// Runs both kinds of list on the game's forms. Lists are locals of the tests, so they are gone
// when TearDown runs.
class FePickListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string strWhy = StartGameGui(m_Files);
    ASSERT_TRUE(strWhy.empty()) << strWhy;
    PickListTold().clear();
  }
  void TearDown() override {
    // A list that closed at the end of a test may still be in transition; that has to finish
    // before the GUI stops.
    RunToIdle();
    StopGameGui();
  }
  static void RunToIdle() {
    // The limit of 100 frames keeps a stuck transition from hanging the run.
    for (int32_t i = 0; i < 100 && FeScreenManager::IsTransitioning(); ++i) StackFrame(false);
  }
  // Entries with ids 100, 101, ...; the labels of the test texts.
  template <class List>
  static void Fill(List& list, int32_t iCount, const char* pszRight = "") {
    // A non-empty right text splits the row into a left and a right button; an empty one gives a
    // single plain button. Ids start at 100 on every call, so filling one list twice repeats them.
    for (int32_t i = 0; i < iCount; ++i)
      list.AddItem(Gui::Text(PickListEntryKey(i).c_str()), Gui::Text(pszRight),
                   100u + static_cast<uint32_t>(i), true);
  }
  // The pump's layout events until the glide stops (at most 120).
  static int32_t Glide(FePickListImpl& list) {
    // At least one tick runs even when the list already stands at its target. The exact comparison
    // can succeed because the glide snaps onto the target in the end.
    int32_t iTicks = 0;
    while (iTicks < 120 && (list.GetScroll() != static_cast<float>(list.GetTargetTop()) || iTicks == 0)) {
      Tick(list.GetPump());
      ++iTicks;
    }
    return iTicks;
  }
  static void Tick(const Gui::BaseItem& pump) {
    Gui::BaseEventImpl layout(Gui::kEvent_LayoutStep);
    pump->HandleEvent(&layout);
  }
  static bool Shown(const Gui::BaseItem& item) { return item.AreAllFlags(Gui::kBaseFlag_Visible); }
  static std::string TitleText(const Gui::BaseItem& item) {
    Gui::TextItemImpl* pTitle = FePickListImplInterface::FindTitle(item);
    return pTitle != nullptr && pTitle->GetText().c_str() != nullptr ? pTitle->GetText().c_str() : "<none>";
  }
  // Rows show translated text, so the expected label goes through the same translation as the
  // list's own.
  static std::string Label(int32_t i) {
    return FePickListImplInterface::Localised(Gui::Text(PickListEntryKey(i).c_str())).c_str();
  }
  // Returns false when the form has no such button, which tells a wrong name apart from a press
  // without effect. The press does not depend on the button being visible or enabled.
  static bool Press(const Gui::FormItem& form, const char* pszName, int32_t iUser) {
    auto* pButton = Gui::KindOf<FeBaseButtonImpl>(form.FindChild(Gui::Hash(pszName)).Get());
    if (pButton == nullptr) return false;
    pButton->Press(iUser);
    return true;
  }
  // Sends the channel through the form, so the result also covers the form's own rules.
  static bool Channel(const Gui::FormItem& form, int32_t iChannel, int32_t iUser = 0) {
    Gui::InputEventImpl input = Input(Gui::kEvent_InputPressPositive, form.Get(), iUser, iChannel);
    return form->HandleEvent(&input);
  }
  static bool Back(const Gui::FormItem& form, int32_t iUser = 0) {
    Gui::UserEventImpl back(Gui::kEvent_Back, form.Get(), iUser);
    return form->HandleEvent(&back);
  }
  // A form keeps its focus as a child index for each user, so names have to be turned into indices
  // before comparing.
  static int32_t FocusIndexOf(const Gui::FormItem& form, const char* pszName) {
    return form->FindChildIndex(form.FindChild(Gui::Hash(pszName)).Get());
  }
  Gui::GuiSourceFiles m_Files;
};

TEST_F(FePickListTest, FewerEntriesThanRowsAreCentredAndBothArrowsHide) {
  FePickListPointer list(kPickListScrolling, 4, 0);
  // Five rows of the four-row form: row 5 is missing and is not touched.
  FePickListPointer five(kPickListScrolling, 5, 0);
  Fill(five, 3);
  five.Show();
  // The free rows are halved, rounding down: (5 - 3) / 2 = 1. Entries 0 to 2 then stand in rows 1
  // to 3.
  EXPECT_EQ(five.GetFirstRow(), 1u);
  for (uint32_t r = 0; r <= 4; ++r) {
    const bool bShows = r >= 1 && r <= 3;
    EXPECT_EQ(Shown(five.RowItem(r, FePickListImpl::kKind_Button)), bShows) << r;
    if (bShows) {
      EXPECT_EQ(TitleText(five.RowItem(r, FePickListImpl::kKind_Button)), Label(static_cast<int32_t>(r) - 1));
    }
    EXPECT_FALSE(Shown(five.RowItem(r, FePickListImpl::kKind_Left))) << r;
  }
  EXPECT_FALSE(Shown(five.ArrowUp()));
  EXPECT_FALSE(Shown(five.ArrowDown()));
  // Exactly as many entries as rows: no centring, no arrows.
  Fill(list, 4);
  list.Show();
  EXPECT_EQ(list.GetFirstRow(), 0u);
  EXPECT_FALSE(Shown(list.ArrowUp()));
  EXPECT_FALSE(Shown(list.ArrowDown()));
  EXPECT_TRUE(Shown(list.RowItem(3, FePickListImpl::kKind_Button)));
  // Row 4 is the extra row for a list of four rows; it stays hidden while the list rests on a
  // whole entry.
  EXPECT_FALSE(Shown(list.RowItem(4, FePickListImpl::kKind_Button)));
}

// Five entries in four rows can scroll by one, so each end of the range hides one arrow.
TEST_F(FePickListTest, OneEntryMoreThanRowsShowsTheDownArrowAtTheTopAndTheUpArrowOnceScrolled) {
  FePickListPointer list(kPickListScrolling, 4, 0);
  Fill(list, 5);
  list.Show();
  EXPECT_FALSE(Shown(list.ArrowUp()));
  EXPECT_TRUE(Shown(list.ArrowDown()));
  ASSERT_TRUE(Channel(list.GetForm(), Gui::GetNavigateScrollDownChannel()));
  EXPECT_EQ(list.GetTargetTop(), 1);
  // The window has not moved yet: the arrows follow m_Scroll.
  EXPECT_FALSE(Shown(list.ArrowUp()));
  // One tick brings the scroll to 0.2. The arrows go by its whole part, so the up arrow waits for
  // the end of the glide.
  Tick(list.GetPump());
  EXPECT_GT(list.GetScroll(), 0.0f);
  EXPECT_FALSE(Shown(list.ArrowUp())) << "the whole part is still 0";
  Glide(list);
  EXPECT_EQ(list.GetScroll(), 1.0f);
  EXPECT_TRUE(Shown(list.ArrowUp()));
  EXPECT_FALSE(Shown(list.ArrowDown()));
  // With the top at 1, row r shows entry r + 1.
  EXPECT_EQ(TitleText(list.RowItem(0, FePickListImpl::kKind_Button)), Label(1));
  EXPECT_EQ(TitleText(list.RowItem(3, FePickListImpl::kKind_Button)), Label(4));
}

TEST_F(FePickListTest, TheGlideRampsByAFifthFollowsThreeTenthsOfTheDistanceAndSnaps) {
  FePickListPointer list(kPickListScrolling, 4, 0);
  Fill(list, 12);
  list.Show();
  list.SetTargetTop(1);
  Tick(list.GetPump());
  // From rest the speed may rise by 0.2 at most, although 0.3 x 1 is wanted. The next tick wants
  // 0.3 x 0.8 = 0.24, which is within reach.
  EXPECT_FLOAT_EQ(list.GetScrollSpeed(), 0.2f);
  EXPECT_FLOAT_EQ(list.GetScroll(), 0.2f);
  Tick(list.GetPump());
  EXPECT_FLOAT_EQ(list.GetScrollSpeed(), 0.3f * 0.8f);
  EXPECT_FLOAT_EQ(list.GetScroll(), 0.44f);
  // A long way: steps of at most one entry, each changing by at most 0.2;
  // the extra row shows only while a fraction is scrolled.
  list.SetTargetTop(8);
  float fLast = list.GetScroll(), fLastSpeed = list.GetScrollSpeed();
  for (int32_t i = 0; i < 200 && list.GetScroll() != 8.0f; ++i) {
    Tick(list.GetPump());
    EXPECT_LE(std::fabs(list.GetScroll() - fLast), 1.0f + 1e-6f);
    EXPECT_LE(std::fabs(list.GetScrollSpeed() - fLastSpeed), 0.2f + 1e-6f);
    const float fFraction = list.GetScroll() - std::floor(list.GetScroll());
    const bool bExtra = Shown(list.RowItem(4, FePickListImpl::kKind_Button));
    // The extra row needs a fraction of at least 0.01, the same hundredth at which the glide
    // snaps.
    EXPECT_EQ(bExtra, fFraction >= 0.01f) << list.GetScroll();
    if (list.GetScroll() == 8.0f && fLast != 8.0f) {
      EXPECT_LT(std::fabs(8.0f - fLast), 0.01f) << "snapped only from within a hundredth";
    }
    fLast = list.GetScroll();
    fLastSpeed = list.GetScrollSpeed();
  }
  EXPECT_EQ(list.GetScroll(), 8.0f);
  // Arriving also clears the speed, so the next glide ramps up from rest again.
  EXPECT_EQ(list.GetScrollSpeed(), 0.0f);
  // The first row shrinks from the top while it scrolls out.
  list.SetTargetTop(9);
  Tick(list.GetPump());
  auto* pRow0 = Gui::KindOf<FeButtonItemImpl>(list.RowItem(0, FePickListImpl::kKind_Button).Get());
  ASSERT_NE(pRow0, nullptr);
  // The scroll is now 8.2, so two tenths of row 0 have gone and 0.8 of its height is left.
  EXPECT_FLOAT_EQ(pRow0->GetScale().y, 1.0f - 0.2f);
}

// The special look is chosen by the label's text key, not by the id or the position. Four entries
// fill the four rows, so entry i stands in row i.
TEST_F(FePickListTest, TheCreateSchemeRowHasItsOwnColoursAndOtherRowsTheDefaultOnes) {
  FePickListPointer list(kPickListScrolling, 4, 0);
  list.AddItem(Gui::Text("Gui.Scheme.CreateScheme"), Gui::Text(), 1, true);
  list.AddItem(Gui::Text(PickListEntryKey(0).c_str()), Gui::Text(), 2, true);
  list.AddColouredItem(Gui::Text(PickListEntryKey(1).c_str()), Gui::Text(), 3,
                       Gui::Colour::FromArgb(0xFF102030u));
  list.AddHeading(Gui::Text(PickListEntryKey(2).c_str()));
  list.Show();
  Gui::TextItemImpl* pScheme =
      FePickListImplInterface::FindTitle(list.RowItem(0, FePickListImpl::kKind_Button));
  Gui::TextItemImpl* pPlain =
      FePickListImplInterface::FindTitle(list.RowItem(1, FePickListImpl::kKind_Button));
  Gui::TextItemImpl* pOwn = FePickListImplInterface::FindTitle(list.RowItem(2, FePickListImpl::kKind_Button));
  Gui::TextItemImpl* pHeading =
      FePickListImplInterface::FindTitle(list.RowItem(3, FePickListImpl::kKind_Button));
  ASSERT_TRUE(pScheme && pPlain && pOwn && pHeading);
  EXPECT_EQ(pScheme->GetColour1(), Gui::Colour::FromArgb(0xFFD900BEu));
  EXPECT_EQ(pScheme->GetColour3(), Gui::Colour::FromArgb(0xFF060606u));
  EXPECT_TRUE(pScheme->AreAllFlags(Gui::TextItemImpl::kTextFlag_GlyphColours));
  EXPECT_EQ(pPlain->GetColour1(), list.GetTitleColour());
  EXPECT_EQ(pPlain->GetColour3(), Gui::Colour::FromArgb(0xFF999190u));
  EXPECT_FALSE(pPlain->AreAnyFlags(Gui::TextItemImpl::kTextFlag_GlyphColours));
  // The colour given with the entry replaces the default title colour.
  EXPECT_EQ(pOwn->GetColour1(), Gui::Colour::FromArgb(0xFF102030u));
  EXPECT_EQ(pHeading->GetColour1(), FePickListImpl::kHeadingColour);
  EXPECT_FLOAT_EQ(pHeading->GetFontSize(), FePickListImpl::kHeadingTitleSize);
  // A heading shows but takes no focus.
  EXPECT_TRUE(Shown(list.RowItem(3, FePickListImpl::kKind_Button)));
  EXPECT_FALSE(list.RowItem(3, FePickListImpl::kKind_Button).AreAnyFlags(Gui::kBaseFlag_Focusable));
  // After scrolling the row that showed the scheme entry takes the default look again.
  Gui::TextItemImpl* pFirst = pScheme;
  // Rows are reused for other entries while scrolling, so filling a row has to set the plain look
  // again and not just add the special one.
  FePickListPointer longer(kPickListScrolling, 4, 0);
  longer.AddItem(Gui::Text("Gui.Scheme.CreateScheme"), Gui::Text(), 1, true);
  Fill(longer, 6);
  longer.Show();
  longer.SetTargetTop(1);
  Glide(longer);
  pFirst = FePickListImplInterface::FindTitle(longer.RowItem(0, FePickListImpl::kKind_Button));
  EXPECT_EQ(pFirst->GetColour3(), Gui::Colour::FromArgb(0xFF999190u));
  EXPECT_FALSE(pFirst->AreAnyFlags(Gui::TextItemImpl::kTextFlag_GlyphColours));
}

// The suffix in a button's name is its row. With the top at 3, row 2 shows entry 5, whose id is
// 105. The plain and the left button both give the chosen event; the right one has its own.
TEST_F(FePickListTest, EachButtonOfARowAnswersWithItsEventAndTheRowsEntry) {
  const struct {
    const char* pszButton;
    const char* pszRight;
    int32_t iEvent;
  } kCases[] = {
      {"Button2", "", FePickListImplInterface::kEvent_Chosen},
      {"ButtonLeft2", "Widgets.Dialog.Yes", FePickListImplInterface::kEvent_Chosen},
      {"ButtonRight2", "Widgets.Dialog.Yes", FePickListImplInterface::kEvent_ChosenRight},
  };
  for (const auto& c : kCases) {
    PickListTold().clear();
    {
      FePickListPointer list(kPickListScrolling, 4, 0);
      Fill(list, 9, c.pszRight);
      list.AddObserver(&PickListObserver, &list);
      list.Show();
      list.SetTargetTop(3);
      Glide(list);
      RunToIdle();
      ASSERT_TRUE(Press(list.GetForm(), c.pszButton, 0)) << c.pszButton;
      ASSERT_EQ(PickListTold().size(), 1u) << c.pszButton;
      EXPECT_EQ(PickListTold()[0].uLow, 100u + 3u + 2u) << c.pszButton;
      EXPECT_EQ(PickListTold()[0].uHigh, 0u);
      EXPECT_EQ(PickListTold()[0].iEvent, c.iEvent) << c.pszButton;
      // The list is closed as soon as it has answered, but its form stays valid until the leaving
      // transition is over.
      EXPECT_TRUE(list.IsClosed());
      RunToIdle();
      EXPECT_FALSE(list.GetForm().IsValid()) << "the form goes when the dialog has left";
    }
    EXPECT_EQ(FeScreenManager::GetVisibleCount(), 0);
  }
  // Back: event 0 with every bit of the id set.
  PickListTold().clear();
  FePickListPointer list(kPickListScrolling, 4, 0);
  Fill(list, 2);
  list.AddObserver(&PickListObserver, nullptr);
  list.Show();
  RunToIdle();
  EXPECT_TRUE(Back(list.GetForm()));
  ASSERT_EQ(PickListTold().size(), 1u);
  // An id of all ones marks an answer without an entry, next to event 0.
  EXPECT_EQ(PickListTold()[0].uLow, 0xFFFFFFFFu);
  EXPECT_EQ(PickListTold()[0].uHigh, 0xFFFFFFFFu);
  EXPECT_EQ(PickListTold()[0].iEvent, 0);
}

// An observer is identified by its function and context together. Of the four added before Show,
// the repeated pair is reported and dropped, and the remaining three are told in the order they
// were added.
TEST_F(FePickListTest, OneCallbackWithTwoContextsIsToldTwiceAndTheSamePairOnce) {
  for (bool bPaged : {false, true}) {
    PickListTold().clear();
    QebAssertCapture asserts;
    QebPtr<FePickList> list(
        new FePickList(bPaged ? kPickListPaged : kPickListScrolling, bPaged ? 2 : 4, 0, bPaged));
    list->AddItem(Gui::Text(PickListEntryKey(0).c_str()), Gui::Text(), 7, 9);
    // Just the addresses matter; the values are not read.
    int a = 0, b = 0;
    list->AddObserver(&PickListObserver, &a);
    list->AddObserver(&PickListObserver, &b);
    list->AddObserver(&PickListObserver, &a);
    list->AddObserver(&PickListOtherObserver, &a);
    EXPECT_TRUE(asserts.HasExpression("Same observer function added to picklist twice"));
    list->Show();
    // Locked: nothing more is taken.
    list->AddObserver(&PickListOtherObserver, &b);
    list->AddItem(Gui::Text(PickListEntryKey(1).c_str()), Gui::Text(), 8, 0);
    RunToIdle();
    // The cast has to match the kind of list the facade was built with, since GetImpl returns the
    // shared interface.
    ASSERT_TRUE(Press(bPaged ? static_cast<FePickListImplNoScroll*>(list->GetImpl())->GetForm()
                             : static_cast<FePickListImpl*>(list->GetImpl())->GetForm(),
                      bPaged ? "ButtonLeft0" : "Button1", 0));  // one entry of four rows: row 1
    ASSERT_EQ(PickListTold().size(), 3u);
    EXPECT_EQ(PickListTold()[0].pContext, &a);
    EXPECT_EQ(PickListTold()[1].pContext, &b);
    EXPECT_EQ(PickListTold()[2].pContext, &a);
    for (const PickListToldCall& told : PickListTold()) {
      // The two id numbers given to AddItem come back as the low and high halves.
      EXPECT_EQ(told.uLow, 7u);
      EXPECT_EQ(told.uHigh, 9u);
      EXPECT_EQ(told.iEvent, 1);
    }
    EXPECT_TRUE(list->IsClosed());
  }
}

// A hidden item must not keep the focus. Six entries in four rows still leave something below the
// top window, so the down arrow is shown and can take it.
TEST_F(FePickListTest, AFocusOnTheUpArrowMovesToTheDownArrowWhenTheWindowReturnsToTheTop) {
  FePickListPointer list(kPickListScrolling, 4, 0);
  Fill(list, 6);
  list.Show();
  RunToIdle();
  ASSERT_TRUE(Channel(list.GetForm(), Gui::GetNavigateScrollDownChannel()));
  Glide(list);
  ASSERT_TRUE(Shown(list.ArrowUp()));
  Gui::SetFocus(0, list.ArrowUp());
  ASSERT_EQ(Gui::GetFocus(0).GetName(), Gui::Hash("ArrowUp"));
  ASSERT_TRUE(Channel(list.GetForm(), Gui::GetNavigateScrollUpChannel()));
  Glide(list);
  EXPECT_FALSE(Shown(list.ArrowUp()));
  EXPECT_EQ(list.GetForm()->GetFocus(0), FocusIndexOf(list.GetForm(), "ArrowDown"));
}

TEST_F(FePickListTest, ScrollChannelsMoveTheWindowOnlyWhileThereIsMoreToShow) {
  FePickListPointer list(kPickListScrolling, 4, 0);
  Fill(list, 10);
  list.Show();
  // The last entry: the window ends with it.
  list.FocusItem(109, 0);
  EXPECT_EQ(list.GetTargetTop(), 6);
  Glide(list);
  EXPECT_EQ(list.GetFocusRow(), 3);
  EXPECT_FALSE(Channel(list.GetForm(), Gui::GetNavigateScrollDownChannel())) << "passed on to the form rules";
  EXPECT_EQ(list.GetTargetTop(), 6);
  EXPECT_TRUE(Channel(list.GetForm(), Gui::GetNavigateScrollUpChannel()));
  EXPECT_EQ(list.GetTargetTop(), 5);
  // An arrow press scrolls the same way.
  Glide(list);
  // From row 3 the moves pass rows 2, 1 and 0 and reach the arrow, which shows because the top is
  // 5.
  list.MoveFocusUp(0);
  list.MoveFocusUp(0);
  list.MoveFocusUp(0);
  list.MoveFocusUp(0);
  EXPECT_EQ(list.GetFocusRow(), FePickListPointer::kScrollUpRow);
  ASSERT_TRUE(Press(list.GetForm(), "ArrowUp", 0));
  // An arrow moves the window by one entry and gives no answer, so the list stays open.
  EXPECT_EQ(list.GetTargetTop(), 4);
  EXPECT_FALSE(list.IsClosed());
}

// The heading is entry 5 and id 500 is entry 6. Bringing the entry to row 0 would cut off its
// heading, so the top stops at 5 and the focus goes to row 1.
TEST_F(FePickListTest, FocusItemBelowAHeadingShowsTheHeadingInTheTopRow) {
  FePickListPointer list(kPickListScrolling, 4, 0);
  Fill(list, 5);
  list.AddHeading(Gui::Text("Widgets.PickList.Title"));
  list.AddItem(Gui::Text(PickListEntryKey(5).c_str()), Gui::Text(), 500, true);
  Fill(list, 4);
  list.Show();
  list.FocusItem(500, 0);
  EXPECT_EQ(list.GetTargetTop(), 5);
  Glide(list);
  EXPECT_EQ(list.GetFocusRow(), 1);
  EXPECT_EQ(TitleText(list.RowItem(0, FePickListImpl::kKind_Button)),
            FePickListImplInterface::Localised(Gui::Text("Widgets.PickList.Title")).c_str());
  EXPECT_EQ(list.GetForm()->GetFocus(0), FocusIndexOf(list.GetForm(), "Button1"));
  // An id no entry has changes nothing; a heading's id 0 matches no heading.
  list.FocusItem(999, 0);
  list.FocusItem(0, 0);
  EXPECT_EQ(list.GetTargetTop(), 5);
}

// The first window holds a heading, two entries and another heading. The focus can rest on rows 1
// and 2 or on a shown arrow; the down arrow counts as row 4, one after the last row.
TEST_F(FePickListTest, MovingTheFocusUpStopsAtTheTopOrGoesToAShownUpArrowAndPassesOverHeadings) {
  FePickListPointer list(kPickListScrolling, 4, 0);
  list.AddHeading(Gui::Text("Widgets.PickList.Title"));
  Fill(list, 2);
  list.AddHeading(Gui::Text("Widgets.PickList.Title"));
  Fill(list, 4);
  list.Show();
  EXPECT_EQ(list.GetFocusRow(), 1) << "the first selectable entry";
  list.MoveFocusUp(0);
  EXPECT_EQ(list.GetFocusRow(), 1) << "a heading in row 0 with the up arrow hidden";
  list.MoveFocusDown(0);
  EXPECT_EQ(list.GetFocusRow(), 2);
  list.MoveFocusDown(0);
  EXPECT_EQ(list.GetFocusRow(), 4) << "over the heading of row 3 to the down arrow";
  EXPECT_EQ(list.GetForm()->GetFocus(0), FocusIndexOf(list.GetForm(), "ArrowDown"));
  // Scrolled by one the up arrow shows: row 0 leads to it.
  list.SetTargetTop(1);
  Glide(list);
  // The list keeps its own focus row beside the form's focus. A focus event on an item brings that
  // row up to date, as it does here for row 0.
  Gui::ItemEventImpl gained(Gui::kEvent_FocusGained, list.RowItem(0, FePickListImpl::kKind_Button).Get());
  list.GetForm()->HandleEvent(&gained);
  EXPECT_EQ(list.GetFocusRow(), 0);
  list.MoveFocusUp(0);
  EXPECT_EQ(list.GetFocusRow(), FePickListPointer::kScrollUpRow);
  EXPECT_EQ(list.GetForm()->GetFocus(0), FocusIndexOf(list.GetForm(), "ArrowUp"));
  // Two entries in four rows are centred: the first focus is row 1.
  FePickListPointer two(kPickListScrolling, 4, 0);
  Fill(two, 2);
  two.Show();
  // Two free rows are split evenly, so the entries stand in rows 1 and 2 and no arrow shows below
  // them.
  EXPECT_EQ(two.GetFirstRow(), 1u);
  EXPECT_EQ(two.GetFocusRow(), 1);
  EXPECT_EQ(two.GetForm()->GetFocus(0), FocusIndexOf(two.GetForm(), "Button1"));
  two.MoveFocusDown(0);
  EXPECT_EQ(two.GetFocusRow(), 2);
  two.MoveFocusDown(0);
  EXPECT_EQ(two.GetFocusRow(), 2) << "no row below the last entry";
}

TEST_F(FePickListTest, LeftAndRightMoveBetweenTheHalvesOfARow) {
  FePickListPointer list(kPickListScrolling, 4, 0);
  Fill(list, 3, "Widgets.Dialog.Yes");
  list.Show();
  RunToIdle();
  list.GetForm()->SetFocus(0, FocusIndexOf(list.GetForm(), "ButtonLeft1"));
  list.NavigateRight(0);
  EXPECT_EQ(list.GetForm()->GetFocus(0), FocusIndexOf(list.GetForm(), "ButtonRight1"));
  // A second move to the right finds nothing further in the row and leaves the focus where it was.
  list.NavigateRight(0);
  EXPECT_EQ(list.GetForm()->GetFocus(0), FocusIndexOf(list.GetForm(), "ButtonRight1"));
  list.NavigateLeft(0);
  EXPECT_EQ(list.GetForm()->GetFocus(0), FocusIndexOf(list.GetForm(), "ButtonLeft1"));
}

// Labels can hold percent signs. If they were used as a format, these would read arguments that do
// not exist, and %n would even write through one. A single entry in four rows stands in row 1.
TEST_F(FePickListTest, LabelsAreShownAsTheyStandNeverAsFormats) {
  FePickListPointer list(kPickListScrolling, 4, 0);
  list.AddItem(Gui::Text("%s%n%x"), Gui::Text("%d%d"), 1, true);
  list.Show();
  EXPECT_EQ(TitleText(list.RowItem(1, FePickListImpl::kKind_Left)), "%s%n%x");
  EXPECT_EQ(TitleText(list.RowItem(1, FePickListImpl::kKind_Right)), "%d%d");
}

TEST_F(FePickListTest, TheReleasedFormClosesTheListWhichItsFacadeStillOwns) {
  QebPtr<FePickList> list(new FePickList(kPickListScrolling, 4, 0, false));
  list->AddItem(Gui::Text(PickListEntryKey(0).c_str()), Gui::Text(), 1, 0);
  list->Show();
  // A borrowed pointer: the facade owns the list, so it must not be used after the facade is
  // released below.
  auto* pImpl = static_cast<FePickListPointer*>(list->GetImpl());
  Gui::ItemEventImpl released(Gui::kEvent_ItemReleased, pImpl->GetForm().Get());
  EXPECT_TRUE(pImpl->HandleFormEvent(&released));
  // The list is still there, closed, and its form handle gone; the facade
  // deletes it once (the sanitizer catches a second delete).
  EXPECT_TRUE(list->IsClosed());
  EXPECT_EQ(list->GetImpl(), pImpl);
  EXPECT_FALSE(pImpl->GetForm().IsValid());
  // The pump can still deliver a layout step after the form has gone, and the list must accept it
  // without touching the form.
  Tick(pImpl->GetPump());
  list = nullptr;
}

TEST_F(FePickListTest, APageFillsTheLeftThenTheRightColumnAndTheArrowsEnableByPage) {
  // The second argument is the last row, not the number of rows: 2 gives rows 0 to 2 in each
  // column, six buttons in all.
  FePickListPointerNoScroll list(kPickListPaged, 2, 0);
  Fill(list, 7);
  list.Show();
  ASSERT_EQ(list.GetLeftCount(), 3u);
  ASSERT_EQ(list.GetRightCount(), 3u);
  ASSERT_EQ(list.GetButtons().size(), 6u);
  for (int32_t k = 0; k < 6; ++k) {
    EXPECT_EQ(list.GetButtons()[k].m_Entry, k);
    EXPECT_EQ(TitleText(list.GetButtons()[k].m_Item), Label(k));
  }
  // The button records run down the left column first, so index 3 is the top of the right one.
  EXPECT_EQ(list.GetButtons()[3].m_Item.GetName(), Gui::Hash("ButtonRight0"));
  EXPECT_FALSE(list.ArrowUp().AreAnyFlags(Gui::kBaseFlag_Enabled));
  EXPECT_TRUE(list.ArrowDown().AreAnyFlags(Gui::kBaseFlag_Enabled));
  // Paged arrows stay visible and change only their enabled flag, unlike the arrows of the
  // scrolling list, which are hidden.
  EXPECT_TRUE(Shown(list.ArrowUp()));
  ASSERT_TRUE(Press(list.GetForm(), "ArrowDown", 0));
  // A page turn moves by the number of buttons, so page two starts at entry 6 and shows that entry
  // alone.
  EXPECT_EQ(list.GetStartIndex(), 6u);
  EXPECT_EQ(list.GetButtons()[0].m_Entry, 6);
  EXPECT_EQ(TitleText(list.GetButtons()[0].m_Item), Label(6));
  for (int32_t k = 1; k < 6; ++k) EXPECT_FALSE(Shown(list.GetButtons()[k].m_Item)) << k;
  EXPECT_TRUE(list.ArrowUp().AreAnyFlags(Gui::kBaseFlag_Enabled));
  EXPECT_FALSE(list.ArrowDown().AreAnyFlags(Gui::kBaseFlag_Enabled));
  // On the last page another page down is reported and not handled.
  QebAssertCapture asserts;
  // Calling past the last page counts as misuse: it is reported, returns false and leaves the
  // start index alone.
  EXPECT_FALSE(list.PageDown());
  EXPECT_TRUE(asserts.HasExpression("Button should have been disabled."));
  EXPECT_EQ(list.GetStartIndex(), 6u);
  EXPECT_TRUE(Channel(list.GetForm(), Gui::GetNavigateScrollUpChannel()));
  EXPECT_EQ(list.GetStartIndex(), 0u);
}

// Each entry remembers the button that shows it, and Refresh writes a title only when that
// changes. The altered text survives because entry 1 still belongs to button 1.
TEST_F(FePickListTest, ARefreshAfterARefreshSetsNothingNew) {
  FePickListPointerNoScroll list(kPickListPaged, 2, 0);
  Fill(list, 4);
  list.Show();
  // A title changed from outside stays as it is: the entry keeps its button.
  Gui::TextItemImpl* pTitle = FePickListImplInterface::FindTitle(list.GetButtons()[1].m_Item);
  ASSERT_NE(pTitle, nullptr);
  pTitle->SetText(Gui::Text("changed"));
  list.Refresh();
  EXPECT_STREQ(pTitle->GetText().c_str(), "changed");
  for (int32_t j = 0; j < 4; ++j) EXPECT_EQ(list.GetEntries()[j].m_Button, j);
  // Four entries fill buttons 0 to 3, so the fifth stays hidden.
  EXPECT_FALSE(Shown(list.GetButtons()[4].m_Item));
}

// On this form the records run over the left, the plain and the right buttons, five of each.
// Button0 is therefore record 5 and shows id 105, while ButtonRight4 is record 14 and shows id
// 114.
TEST_F(FePickListTest, APagedListAnswersWithTheButtonsKindAndBackRemovesTheDialog) {
  const struct {
    const char* pszButton;
    bool bHeading;
    int32_t iEvent;
    uint32_t uId;
  } kCases[] = {
      {"ButtonLeft1", false, 1, 101},
      {"Button0", false, 3, 105},
      {"Button0", true, 3, 0},
      {"ButtonRight4", false, 2, 114},
  };
  for (const auto& c : kCases) {
    PickListTold().clear();
    FePickListPointerNoScroll list(kPickListScrolling, 4, 0);  // every kind, rows 0-4: 15 buttons
    ASSERT_EQ(list.GetButtons().size(), 15u);
    if (c.bHeading) {
      Fill(list, 5);
      // The heading becomes entry 5, which is the one on Button0. In a paged list it answers like
      // an entry, with its id 0.
      list.AddHeading(Gui::Text("Widgets.PickList.Title"));
    } else {
      // Sixteen entries are one more than a page holds, so every button shows an entry.
      Fill(list, 16);
    }
    list.AddObserver(&PickListObserver, nullptr);
    list.Show();
    RunToIdle();
    ASSERT_TRUE(Press(list.GetForm(), c.pszButton, 0));
    ASSERT_EQ(PickListTold().size(), 1u);
    EXPECT_EQ(PickListTold()[0].iEvent, c.iEvent) << c.pszButton;
    EXPECT_EQ(PickListTold()[0].uLow, c.uId) << c.pszButton;
    RunToIdle();
  }
  PickListTold().clear();
  FePickListPointerNoScroll list(kPickListPaged, 2, 0);
  Fill(list, 2);
  list.AddObserver(&PickListObserver, nullptr);
  list.Show();
  RunToIdle();
  EXPECT_EQ(FeScreenManager::GetVisibleCount(), 1);
  EXPECT_TRUE(Back(list.GetForm()));
  ASSERT_EQ(PickListTold().size(), 1u);
  EXPECT_EQ(PickListTold()[0].iEvent, 0);
  EXPECT_EQ(PickListTold()[0].uLow, 0xFFFFFFFFu);
  RunToIdle();
  EXPECT_EQ(FeScreenManager::GetVisibleCount(), 0);
}

// Focus numbers count the up arrow as 0, the six buttons as 1 to 6 and the down arrow as 7, so a
// button's number is its record index plus one. Nine entries make a full page and a page of three.
TEST_F(FePickListTest, OnTheGridRightGoesAcrossARowAndFromTheFirstRightButtonToAUsableUpArrow) {
  FePickListPointerNoScroll list(kPickListPaged, 2, 0);
  Fill(list, 9);
  list.Show();
  RunToIdle();
  list.SetFocusButton(2);  // left button of row 1
  list.MoveFocusRight(0);
  // The same row in the other column lies three further on: 2 + 3 = 5.
  EXPECT_EQ(list.GetFocusButton(), 5u) << "the right button of row 1";
  EXPECT_EQ(list.GetForm()->GetFocus(0), FocusIndexOf(list.GetForm(), "ButtonRight1"));
  list.MoveFocusLeft(0);
  EXPECT_EQ(list.GetFocusButton(), 2u);
  // The first right button: the up arrow is not usable on the first page.
  list.SetFocusButton(4);
  list.MoveFocusRight(0);
  EXPECT_EQ(list.GetFocusButton(), 4u);
  list.MoveFocusDown(0);
  list.MoveFocusDown(0);
  // The third move finds no row below and stays at 6, the last button of the right column.
  list.MoveFocusDown(0);
  EXPECT_EQ(list.GetFocusButton(), 6u) << "down stays within its column";
  list.MoveFocusRight(0);
  EXPECT_EQ(list.GetFocusButton(), 7u) << "the last right button leads to the down arrow";
  ASSERT_TRUE(list.PageDown());
  // A page turn puts the focus back on the first button.
  EXPECT_EQ(list.GetFocusButton(), 1u);
  list.SetFocusButton(4);
  list.MoveFocusRight(0);
  EXPECT_EQ(list.GetFocusButton(), 0u) << "the up arrow, usable on page 2";
  list.SetFocusButton(7);
  list.MoveFocusUp(0);
  EXPECT_EQ(list.GetFocusButton(), 0u);
  // Focus gained on a button names its record.
  Gui::ItemEventImpl gained(Gui::kEvent_FocusGained, list.GetButtons()[2].m_Item.Get());
  // Record 2 becomes focus number 3.
  EXPECT_TRUE(list.GetForm()->HandleEvent(&gained));
  EXPECT_EQ(list.GetFocusButton(), 3u);
  // Id 101 is entry 1, which lies on the first page. The list turns back to it and then focuses
  // number 2.
  list.FocusItem(101, 0);
  EXPECT_EQ(list.GetStartIndex(), 0u);
  EXPECT_EQ(list.GetFocusButton(), 2u);
}

}  // namespace

namespace {

TEST_F(FePickListTest, MisuseIsReportedAndTheListGoesOnAsItWas) {
  QebAssertCapture asserts;
  FePickListPointer list(kPickListScrolling, 4, 0);
  // Refresh before Show is reported and does not lock the list as a side effect.
  list.Refresh();
  EXPECT_TRUE(asserts.HasExpression("m_Lock"));
  EXPECT_FALSE(list.IsLocked());
  // No entries: reported, then centred over nothing with no focus.
  list.Show();
  EXPECT_TRUE(asserts.HasExpression("m_Data.GetTailSize() > 0"));
  EXPECT_TRUE(list.IsLocked());
  // The centring rule also holds for nothing: (4 - 0) / 2 = 2.
  EXPECT_EQ(list.GetFirstRow(), 2u);
  for (uint32_t r = 0; r <= 4; ++r) EXPECT_FALSE(Shown(list.RowItem(r, FePickListImpl::kKind_Button))) << r;
  EXPECT_FALSE(Shown(list.ArrowUp()));
  EXPECT_FALSE(Shown(list.ArrowDown()));
  // Emptied before the next misuse, so that a later check cannot be met by an earlier report.
  asserts.Clear();
  list.Show();
  EXPECT_TRUE(asserts.HasExpression("!m_Lock"));
  asserts.Clear();
  list.AddItem(Gui::Text(PickListEntryKey(0).c_str()), Gui::Text(), 1, true);
  EXPECT_TRUE(asserts.HasExpression("!m_Lock"));
  // An entry offered after Show is dropped, so the count stays at zero.
  EXPECT_EQ(list.GetEntryCount(), 0u);
  Gui::BaseItem other(new Gui::BaseItemImpl(nullptr));
  other.SetName(Gui::Hash("Elsewhere"));
  // An item that is neither a row nor an arrow gives the invalid row value, which callers have to
  // expect.
  EXPECT_EQ(list.RowOfItem(other.Get()), FePickListPointer::kInvalidRow);
  EXPECT_TRUE(asserts.HasExpression("picklist focus is somewhere unexpected"));
  // A row that shows no entry (one entry is centred in row 1) answers
  // nothing: reported, nobody told, the list still open.
  PickListTold().clear();
  FePickListPointer one(kPickListScrolling, 4, 0);
  Fill(one, 1);
  one.AddObserver(&PickListObserver, nullptr);
  one.Show();
  asserts.Clear();
  // The lone entry stands in row 1, so row 0 works out to entry 0 + 0 - 1 = -1. The range check
  // stops it before any entry is read.
  ASSERT_TRUE(Press(one.GetForm(), "Button0", 0));
  EXPECT_TRUE(asserts.HasExpression("(Index >= 0) && (Index < m_Data.GetTailSize())"));
  EXPECT_TRUE(PickListTold().empty());
  EXPECT_FALSE(one.IsClosed());
  // A paged list on its first page cannot page up.
  FePickListPointerNoScroll paged(kPickListPaged, 2, 0);
  Fill(paged, 3);
  paged.Show();
  asserts.Clear();
  EXPECT_FALSE(paged.PageUp());
  EXPECT_TRUE(asserts.HasExpression("Button should have been disabled."));
  // The press reaches the list although the arrow is disabled, so the list itself has to hold the
  // lower limit.
  ASSERT_TRUE(Press(paged.GetForm(), "ArrowUp", 0));
  EXPECT_EQ(paged.GetStartIndex(), 0u);
  EXPECT_FALSE(paged.IsClosed());
}

}  // namespace
