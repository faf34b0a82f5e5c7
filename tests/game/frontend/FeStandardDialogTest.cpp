// The front end's standard dialog on the game's own GUI data: the dialog
// description its button texts choose (and the demo's two-button one), the
// focus its highlight gives, the answers by button and back, the cancel
// lock that counts down once per tick, Cancel on a dialog shown or never
// shown, and the form taken down when the dialog goes.
#include <gtest/gtest.h>

#include <string>

#include "game/app/GameOptions.h"
#include "game/frontend/FeBaseScreen.h"
#include "game/frontend/FeButtonItem.h"
#include "game/frontend/FeScreenManager.h"
#include "game/frontend/FeStandardDialog.h"
#include "game/gui/GuiCore.h"
#include "game/gui/GuiData.h"
#include "game/gui/GuiEvent.h"
#include "game/gui/GuiFlowItem.h"
#include "game/gui/GuiFoundation.h"
#include "game/gui/GuiSource.h"
#include "game/gui/GuiTextItem.h"
#include "game/gui/GuiTextLibImpl.h"
#include "game/gui/GuiTypeLib.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "tests/game/frontend/FeTestSupport.h"

namespace {

using namespace FeTestSupport;
using Dialog = FeStandardDialog;

class FeStandardDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The English texts, for the dialog's localised title.
    const std::string strWhy = StartGameGui(m_Files);
    ASSERT_TRUE(strWhy.empty()) << strWhy;
    m_Parent = Gui::GetMainRoot();
  }
  void TearDown() override {
    while (FeScreenManager::IsTransitioning()) Frame();
    m_Parent.Release();
    StopGameGui();
    GameOptions::SetBool("?DemoRezzed", false);
  }
  void Frame() { StackFrame(false); }
  void RunToIdle() {
    for (int32_t i = 0; i < 100 && FeScreenManager::IsTransitioning(); ++i) Frame();
  }
  void Show(Dialog& dialog, const char* pszA, const char* pszB, const char* pszC, bool bCancel = true,
            int32_t iHighlight = Dialog::kHighlight_Default) {
    dialog.Show(m_Parent, 0, 0x7FF, Gui::Text("Widgets.Dialog.Title"), Gui::Text("Widgets.Dialog.Body"),
                Gui::Text(pszA), Gui::Text(pszB), Gui::Text(pszC), bCancel, iHighlight);
  }
  // Presses a child button of the dialog's form as a GUI user would.
  bool Press(Dialog& dialog, const char* pszButton, int32_t iUser) {
    Gui::BaseItem button = dialog.GetMenu().AsGrid().FindChild(Gui::Hash(pszButton));
    if (!button.IsValid()) return false;
    auto* pButton = Gui::KindOf<FeBaseButtonImpl>(button.Get());
    if (pButton == nullptr) return false;
    pButton->Press(iUser);
    return true;
  }
  bool Back(Dialog& dialog, int32_t iUser) {
    Gui::UserEventImpl back(Gui::kEvent_Back, dialog.GetMenu().Get(), iUser);
    return dialog.GetMenu()->HandleEvent(&back);
  }
  Gui::GuiSourceFiles m_Files;
  Gui::GridItem m_Parent;
};

TEST_F(FeStandardDialogTest, TheFirstEmptyButtonTextChoosesTheDescription) {
  const struct {
    const char* pszA;
    const char* pszB;
    const char* pszC;
    bool bDemo;
    const char* pszDescription;
  } kCases[] = {
      {"", "", "", false, "StandardDialog0"},
      {"", "Widgets.Dialog.No", "", false, "StandardDialog0"},
      {"Widgets.Dialog.Yes", "", "x", false, "StandardDialog1"},
      {"Widgets.Dialog.Yes", "Widgets.Dialog.No", "", false, "StandardDialog2"},
      {"Widgets.Dialog.Yes", "Widgets.Dialog.No", "", true, "StandardDialog2Gamescom"},
      {"Widgets.Dialog.Yes", "", "", true, "StandardDialog1"},
      {"Widgets.Dialog.Yes", "Widgets.Dialog.No", "x", true, "StandardDialog3"},
  };
  for (const auto& c : kCases) {
    EXPECT_STREQ(Dialog::ChooseDescription(c.pszA, c.pszB, c.pszC, c.bDemo), c.pszDescription);
    // Each description exists in the game's GUI data and builds its form
    // with its buttons and texts.
    QebAssertCapture asserts;
    GameOptions::SetBool("?DemoRezzed", c.bDemo);
    Dialog dialog;
    Show(dialog, c.pszA, c.pszB, c.pszC);
    ASSERT_TRUE(dialog.GetMenu().IsValid()) << c.pszDescription;
    EXPECT_EQ(dialog.GetMenu().GetName(), Gui::Hash(c.pszDescription));
    EXPECT_EQ(dialog.GetResult(), Dialog::kDialogResult_Showing);
    EXPECT_TRUE(dialog.IsOnScreen());
    const Gui::GridItem form = dialog.GetMenu().AsGrid();
    auto* pTitle = Gui::KindOf<Gui::TextItemImpl>(form.FindChild(Gui::Hash("Title")).Get());
    ASSERT_NE(pTitle, nullptr);
    EXPECT_STREQ(pTitle->GetText().c_str(), "Widgets");
    RunToIdle();
    EXPECT_TRUE(dialog.IsVisible());
    // No report but those of the fonts, which these tests do not load.
    for (const QebAssertRecord& r : asserts.Records()) {
      const bool bFont = r.strExpression.find("Font has not been found") != std::string::npos ||
                         r.strExpression == "m_bInitialised";
      if (!bFont) ADD_FAILURE() << c.pszDescription << ": " << r.strExpression;
    }
    dialog.Cancel(true, 0);
    RunToIdle();
  }
}

// Titles and button labels are keys or texts shown as they stand: one that
// is no key of the text library, full of format characters, is shown as
// given, on Show and on SetTexts alike. (The body is a flow, laid out only
// with the fonts these tests do not load.)
TEST_F(FeStandardDialogTest, TextsWithFormatCharactersAreShownAsTheyStand) {
  const char* const pszOdd = "100% %s%n%d %%x";
  Dialog dialog;
  dialog.Show(m_Parent, 0, 0x7FF, Gui::Text(pszOdd), Gui::Text(pszOdd), Gui::Text(pszOdd), Gui::Text(),
              Gui::Text(), true, Dialog::kHighlight_Default);
  ASSERT_TRUE(dialog.GetMenu().IsValid());
  EXPECT_EQ(dialog.GetMenu().GetName(), Gui::Hash("StandardDialog1"));
  const Gui::GridItem form = dialog.GetMenu().AsGrid();
  auto* pTitle = Gui::KindOf<Gui::TextItemImpl>(form.FindChild(Gui::Hash("Title")).Get());
  auto* pLabel = Gui::KindOf<Gui::TextItemImpl>(form.FindChild("ButtonA.Title").Get());
  ASSERT_NE(pTitle, nullptr);
  ASSERT_NE(pLabel, nullptr);
  EXPECT_STREQ(pTitle->GetText().c_str(), pszOdd);
  EXPECT_STREQ(pLabel->GetText().c_str(), pszOdd);
  dialog.SetTexts(Gui::Text("%p%p%p%s"), Gui::Text(pszOdd));
  EXPECT_STREQ(pTitle->GetText().c_str(), "%p%p%p%s");
  dialog.SetTexts(Gui::Text("Widgets.Dialog.Title"), Gui::Text(pszOdd));
  EXPECT_STREQ(pTitle->GetText().c_str(), "Widgets");
  dialog.Cancel(true, 0);
  RunToIdle();
}

TEST_F(FeStandardDialogTest, AHighlightGivesEveryUserTheFocusOfItsButton) {
  Dialog dialog;
  Show(dialog, "Widgets.Dialog.Yes", "Widgets.Dialog.No", "", true, Dialog::kHighlight_ButtonB);
  const Gui::GridItem form = dialog.GetMenu().AsGrid();
  const int32_t iButtonB = form->FindChildIndex(form.FindChild(Gui::Hash("ButtonB")).Get());
  for (int32_t u = 0; u < Gui::kMaxUsers; ++u) EXPECT_EQ(form->GetFocus(u), iButtonB) << u;
  // Once shown, the GUI's focus on the button highlights it, and a click
  // of Select there answers.
  RunToIdle();
  ASSERT_TRUE(dialog.IsVisible());
  const Gui::BaseItem buttonB = form.FindChild(Gui::Hash("ButtonB"));
  Gui::SetFocus(0, buttonB);
  EXPECT_EQ(Gui::GetFocus(0), buttonB);
  auto* pButtonB = Gui::KindOf<FeBaseButtonImpl>(buttonB.Get());
  ASSERT_NE(pButtonB, nullptr);
  EXPECT_EQ(pButtonB->GetFocusMask(), 0x01);
  EXPECT_TRUE(pButtonB->IsHighlighted());
  Gui::InputEventImpl click = Input(Gui::kEvent_InputClickPositive, pButtonB, 0, Gui::GetSelectChannel());
  pButtonB->HandleEvent(&click);
  EXPECT_EQ(dialog.GetResult(), Dialog::kDialogResult_ButtonB);
  RunToIdle();

  // Highlight B without text B: "StandardDialog1", reported, and the focus
  // stays where the description put it (it has no "ButtonB").
  QebAssertCapture asserts;
  Dialog one;
  Show(one, "Widgets.Dialog.Yes", "", "", true, Dialog::kHighlight_ButtonB);
  EXPECT_EQ(one.GetMenu().GetName(), Gui::Hash("StandardDialog1"));
  EXPECT_TRUE(asserts.HasExpression("(Highlight == kHighlight_Default) || (Highlight == kHighlight_ButtonA)"));
  EXPECT_TRUE(asserts.HasExpression("!Text_A.IsEmpty() && !Text_B.IsEmpty()"));
  const Gui::GridItem oneForm = one.GetMenu().AsGrid();
  const int32_t iButtonA = oneForm->FindChildIndex(oneForm.FindChild(Gui::Hash("ButtonA")).Get());
  for (int32_t u = 0; u < Gui::kMaxUsers; ++u) EXPECT_EQ(oneForm->GetFocus(u), iButtonA) << u;
  // A value outside 0-3 is reported.
  asserts.Clear();
  one.Cancel(true, 0);
  RunToIdle();
  Dialog odd;
  Show(odd, "Widgets.Dialog.Yes", "Widgets.Dialog.No", "x", true, 7);
  EXPECT_TRUE(asserts.HasExpression("unhandled default highlight value in standard dialog"));
  odd.Cancel(true, 0);
}

TEST_F(FeStandardDialogTest, AButtonAnswersForItsUserAndTheFormGoesAtTheScreenManagersNotice) {
  Dialog dialog;
  Show(dialog, "Widgets.Dialog.Yes", "Widgets.Dialog.No", "");
  RunToIdle();
  ASSERT_TRUE(Press(dialog, "ButtonB", 3));
  EXPECT_EQ(dialog.GetResult(), Dialog::kDialogResult_ButtonB);
  EXPECT_EQ(dialog.GetResultUser(), 3);
  EXPECT_FALSE(dialog.IsOnScreen());
  EXPECT_TRUE(dialog.GetMenu().IsValid());  // until event 37
  RunToIdle();
  EXPECT_FALSE(dialog.GetMenu().IsValid());
  EXPECT_FALSE(dialog.IsVisible());
  EXPECT_EQ(dialog.GetResult(), Dialog::kDialogResult_ButtonB);
  EXPECT_EQ(FeScreenManager::GetVisibleCount(), 0);
}

TEST_F(FeStandardDialogTest, AnotherItemsPressAndBackWithoutCancelChangeNothing) {
  Dialog dialog;
  Show(dialog, "Widgets.Dialog.Yes", "Widgets.Dialog.No", "", false);
  RunToIdle();
  // A press of an item of another name goes on to the form's parent.
  Gui::BaseItem other(new Gui::BaseItemImpl(nullptr));
  other.SetName(Gui::Hash("ButtonD"));
  Gui::UserEventImpl press(Gui::kEvent_ButtonPressed, other.Get(), 1);
  EXPECT_FALSE(dialog.HandleEvent(dialog.GetMenu(), Gui::EventRef(&press)));
  EXPECT_EQ(dialog.GetResult(), Dialog::kDialogResult_Showing);
  // Back without cancel allowed: handled, nothing else.
  EXPECT_TRUE(Back(dialog, 1));
  EXPECT_EQ(dialog.GetResult(), Dialog::kDialogResult_Showing);
  EXPECT_TRUE(dialog.IsOnScreen());
  dialog.Cancel(true, 0);
  RunToIdle();
  // With cancel allowed back answers 5.
  Dialog cancellable;
  Show(cancellable, "Widgets.Dialog.Yes", "", "", true);
  RunToIdle();
  EXPECT_TRUE(Back(cancellable, 2));
  EXPECT_EQ(cancellable.GetResult(), Dialog::kDialogResult_Cancelled);
  EXPECT_EQ(cancellable.GetResultUser(), 2);
}

TEST_F(FeStandardDialogTest, TheCancelLockCountsDownOncePerTick) {
  Dialog dialog;
  Show(dialog, "Widgets.Dialog.Yes", "", "");
  EXPECT_EQ(dialog.GetCancelLock(), Dialog::kCancelLockTicks);
  EXPECT_FALSE(dialog.Cancel(false, 0));
  EXPECT_EQ(dialog.GetResult(), Dialog::kDialogResult_Showing);
  for (int32_t i = 1; i < Dialog::kCancelLockTicks; ++i) dialog.Tick();
  EXPECT_EQ(dialog.GetCancelLock(), 1);
  EXPECT_FALSE(dialog.Cancel(false, 0));
  dialog.Tick();
  EXPECT_EQ(dialog.GetCancelLock(), 0);
  dialog.Tick();
  EXPECT_EQ(dialog.GetCancelLock(), 0);
  RunToIdle();
  EXPECT_TRUE(dialog.Cancel(false, 4));
  EXPECT_EQ(dialog.GetResult(), Dialog::kDialogResult_Cancelled);
  EXPECT_EQ(dialog.GetResultUser(), 4);
}

TEST_F(FeStandardDialogTest, ForcedCancelAnswersAtOnceAndANeverShownDialogCancelsWithoutTheStack) {
  Dialog dialog;
  Show(dialog, "Widgets.Dialog.Yes", "", "");
  EXPECT_TRUE(dialog.Cancel(true, 1));
  EXPECT_EQ(dialog.GetResult(), Dialog::kDialogResult_Cancelled);
  RunToIdle();
  EXPECT_EQ(FeScreenManager::GetVisibleCount(), 0);

  Dialog never;
  EXPECT_EQ(never.GetResult(), Dialog::kDialogResult_None);
  EXPECT_EQ(never.GetResultUser(), -1);
  EXPECT_TRUE(never.Cancel(false, 2));
  EXPECT_EQ(never.GetResult(), Dialog::kDialogResult_Cancelled);
  EXPECT_TRUE(FeScreenManager::IsIdle());
  EXPECT_FALSE(never.IsVisible());
}

TEST_F(FeStandardDialogTest, DestroyingAShownDialogTakesItsFormDown) {
  Gui::BaseItem form;
  {
    Dialog dialog;
    Show(dialog, "Widgets.Dialog.Yes", "", "");
    RunToIdle();
    form = Gui::BaseItem(dialog.GetMenu().Get());
  }
  EXPECT_TRUE(form.AreAnyFlags(Gui::kBaseFlag_KillPending));
  EXPECT_EQ(form.GetHandler(), nullptr);
  EXPECT_TRUE(Gui::IsRequested(Gui::kRequest_Kill, form.Get()));
  form.Release();
}

}  // namespace
