// The front-end screen stack: the background animation each screen change
// plays (from the groups of the two screens' handlers, "Flip" alternating),
// one step per frame under the locks of every GUI user and the platform UI,
// changes asked for meanwhile waiting their turn, the dialog stack with its
// cover-ups and limit, the items kept in front, and the reset to a fresh
// title screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/frontend/FeBaseScreen.h"
#include "game/frontend/FeBaseScreenHandler.h"
#include "game/frontend/FeScreenManager.h"
#include "game/gui/GuiCore.h"
#include "game/gui/GuiData.h"
#include "game/gui/GuiFileWriter.h"
#include "game/gui/GuiTypeLib.h"
#include "qeb/qebscript/Datum.h"
#include "game/gui/GuiEvent.h"
#include "game/gui/GuiFoundation.h"
#include "game/netplay/Platform.h"
#include "game/render/FadeMan.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "tests/game/frontend/FeTestSupport.h"

namespace {

using namespace FeTestSupport;
namespace Fsm = FeScreenManager;

// Groups of the table entries: 0 the title; 2, 3 and 4 menu groups; 5 an
// overlay group 8; 6 a second screen of group 4.
constexpr int32_t kStackTestGroups[Fsm::kNumScreens] = {0, 0, 2, 3, 4, 8, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

std::string StackTestName(uint32_t i) { return "Screen" + std::to_string(i); }

// Makes its screen item itself (no GUI data needed): an FeBaseScreen named
// after the entry, hidden, under the parent.
class StackTestHandler : public FeBaseScreenHandler {
 public:
  explicit StackTestHandler(uint32_t uIndex)
      : FeBaseScreenHandler(Gui::Hash(StackTestName(uIndex).c_str()), kStackTestGroups[uIndex]) {
    SetName(StackTestName(uIndex).c_str());
  }
  Gui::Handle CreateScreen(const Gui::Handle& parent) override {
    m_menu = Gui::BaseItem(new FeBaseScreen(nullptr));
    m_menu.SetName(m_Identifier);
    m_menu.SetHandler(&FeBaseScreenHandler::ItemEventHandler);
    m_menu.SetUserData(this);
    m_menu.SetFlags(0, Gui::kBaseFlag_Visible);
    Gui::GridItem grid(parent);
    if (grid.IsValid()) grid.AddChild(m_menu);
    return m_menu;
  }
};

FeBaseScreenHandler* StackTestFactory(uint32_t uIndex, Gui::Hash& Name) {
  Name = Gui::Hash(StackTestName(uIndex).c_str());
  return new StackTestHandler(uIndex);
}

FeBaseScreen* ScreenAt(uint32_t uIndex) { return Gui::KindOf<FeBaseScreen>(Fsm::GetScreen(uIndex).GetObject()); }

class FeScreenManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QebScript::Datum::InitSystem();
    Gui::Init(Gui::InitParams());
    // The transition screen's description.
    Gui::TypeLibAdd(Gui::BaseItemImpl::g_TypeId, &Gui::BaseItemImpl::Factory);
    Gui::DescriptionWriter w(false);
    w.ItemHeader(Gui::BaseItemImpl::g_TypeId, Gui::Hash(""), Gui::Hash("ScreenMain"), Gui::kBaseFlag_Visible, 0xFF,
                 0xFF, 1024, 576, Gui::Hash(""));
    std::vector<uint8_t> file;
    std::string strWhy;
    ASSERT_TRUE(Gui::WriteDataFile({{Gui::Hash("ScreenMain").Value(), w.Bytes()}}, 0, false, file, strWhy)) << strWhy;
    ASSERT_TRUE(Gui::DataLib::LoadImage(file.data(), static_cast<uint32_t>(file.size()), "stack"));
    for (int32_t u = 0; u < Gui::kMaxUsers; ++u) Gui::EnableUser(u, true);
    Fsm::SetHandlerFactory(&StackTestFactory);
    Fsm::Init();
    Seen().clear();
  }
  void TearDown() override {
    while (Fsm::IsTransitioning()) Frame();
    Fsm::Shutdown();
    Fsm::SetHandlerFactory(nullptr);
    Gui::ReleaseAllRequests();
    Gui::Shutdown();
    Gui::DataLib::Shutdown();
    Gui::FoundationShutdown();
    ReleaseResourceManager();
    Seen().clear();
  }
  void Frame() {
    StackFrame(true);
    ++m_Frames;
  }
  int32_t RunToIdle() {
    const int32_t iStart = m_Frames;
    for (int32_t guard = 0; guard < 200 && Fsm::IsTransitioning(); ++guard) Frame();
    return m_Frames - iStart;
  }
  // Changes to entry i and runs the transition out; the animation played.
  std::string ChangeTo(uint32_t uIndex) {
    Fsm::ChangeScreen(Gui::GetMainRoot(), Gui::Hash(StackTestName(uIndex).c_str()), 0);
    RunToIdle();
    return Fsm::GetLastAnimation();
  }
  Gui::BaseItem MakeDialog(const char* pszName) {
    Gui::BaseItem dialog(new FeBaseScreen(nullptr));
    dialog.SetName(Gui::Hash(pszName));
    dialog.SetHandler(&RecordingHandler);
    Gui::GetMainRoot().AddChild(dialog);
    return dialog;
  }
  int32_t m_Frames = 0;
};

TEST_F(FeScreenManagerTest, EachChangePlaysTheAnimationOfItsGroupsAndFlipsAlternate) {
  const struct {
    uint32_t uTo;
    const char* pszAnimation;
  } kSteps[] = {
      {2, "On"},     // none (group 0) to 2
      {3, "Flip1"},  // 2 to 3
      {2, "Flip2"},  // 3 to 2
      {3, "Flip1"},
      {5, "On"},     // 3 to 8
      {3, "On"},     // 8 to 3: the alternation starts again
      {2, "Flip1"},
      {4, "Flip2"},
      {6, ""},       // equal groups 4 and 4: nothing is played
      {1, "Off"},    // 4 to 0
  };
  QebAssertCapture asserts;
  for (const auto& s : kSteps) {
    EXPECT_EQ(ChangeTo(s.uTo), s.pszAnimation) << s.uTo;
    EXPECT_EQ(Fsm::GetCurrentScreen(), s.uTo);
    EXPECT_EQ(Fsm::GetCurrentScreenName(), Gui::Hash(StackTestName(s.uTo).c_str()));
    ASSERT_NE(ScreenAt(s.uTo), nullptr);
    EXPECT_TRUE(ScreenAt(s.uTo)->AreAnyFlags(Gui::kBaseFlag_Visible));
    EXPECT_EQ(Fsm::GetVisibleItem(0), Fsm::GetScreen(s.uTo));
  }
  // The screens left behind were destroyed by their transitions.
  EXPECT_TRUE(Fsm::GetScreen(6).IsEmpty());
  for (const QebAssertRecord& r : asserts.Records()) ADD_FAILURE() << r.strExpression << " " << r.strFile << ":" << r.iLine;
}

TEST_F(FeScreenManagerTest, StepsRunOnePerFrameLastPushedFirstUnderEveryLock) {
  ChangeTo(2);
  Fsm::ChangeScreen(Gui::GetMainRoot(), Gui::Hash("Screen3"), 1);
  // Hide the outgoing screen, play the background, show the incoming one.
  EXPECT_EQ(Fsm::GetPendingStepCount(), 3u);
  EXPECT_TRUE(Platform::IsUiLocked());
  for (int32_t u = 0; u < Gui::kMaxUsers; ++u) EXPECT_TRUE(Gui::IsInputLocked(u)) << u;
  Frame();
  EXPECT_EQ(Fsm::GetPendingStepCount(), 2u);
  EXPECT_FALSE(ScreenAt(2)->AreAnyFlags(Gui::kBaseFlag_Visible));
  EXPECT_FALSE(ScreenAt(3)->AreAnyFlags(Gui::kBaseFlag_Visible));
  Frame();
  Frame();
  EXPECT_EQ(Fsm::GetPendingStepCount(), 0u);
  EXPECT_TRUE(ScreenAt(3)->AreAnyFlags(Gui::kBaseFlag_Visible));
  EXPECT_TRUE(Fsm::IsTransitioning());
  Frame();
  EXPECT_TRUE(Fsm::IsIdle());
  EXPECT_FALSE(Platform::IsUiLocked());
  for (int32_t u = 0; u < Gui::kMaxUsers; ++u) EXPECT_FALSE(Gui::IsInputLocked(u)) << u;
  // An immediate change swaps in one step.
  Fsm::ChangeScreenImmediate(Gui::GetMainRoot(), Gui::Hash("Screen4"), 0);
  EXPECT_EQ(RunToIdle(), 2);
  EXPECT_EQ(Fsm::GetCurrentScreen(), 4u);
}

TEST_F(FeScreenManagerTest, ChangingToTheCurrentScreenReturnsNullAndStartsNothing) {
  ChangeTo(2);
  EXPECT_EQ(Fsm::ChangeScreen(Gui::GetMainRoot(), Gui::Hash("Screen2"), 0), nullptr);
  EXPECT_TRUE(Fsm::IsIdle());
  EXPECT_FALSE(Platform::IsUiLocked());
  EXPECT_EQ(Fsm::ChangeScreen(Gui::GetMainRoot(), Gui::Hash("Screen3"), 0), Fsm::GetHandler(3));
}

TEST_F(FeScreenManagerTest, AChangeAskedForDuringATransitionWaitsAndEveryLockIsReleased) {
  QebAssertCapture asserts;
  ChangeTo(2);
  Fsm::ChangeScreen(Gui::GetMainRoot(), Gui::Hash("Screen3"), 0);
  Frame();
  Fsm::ChangeScreen(Gui::GetMainRoot(), Gui::Hash("Screen4"), 0);
  Gui::BaseItem dialog = MakeDialog("Waiting");
  Fsm::ShowDialog(dialog, 0);
  EXPECT_TRUE(asserts.HasExpression("starting a new transition before the last one is complete is problematic"));
  EXPECT_EQ(Fsm::GetQueuedChangeCount(), 2u);
  EXPECT_EQ(Fsm::GetHeldLocks(), 2);
  RunToIdle();
  // Both ran, in order, each under one taking of the locks.
  EXPECT_EQ(Fsm::GetCurrentScreen(), 4u);
  EXPECT_EQ(Fsm::GetVisibleCount(), 2);
  EXPECT_EQ(Fsm::GetVisibleItem(1), dialog);
  EXPECT_EQ(Fsm::GetQueuedChangeCount(), 0u);
  EXPECT_EQ(Fsm::GetHeldLocks(), 0);
  EXPECT_FALSE(Platform::IsUiLocked());
  for (int32_t u = 0; u < Gui::kMaxUsers; ++u) EXPECT_FALSE(Gui::IsInputLocked(u)) << u;
  // The platform lock was never taken twice nor released when free.
  EXPECT_FALSE(asserts.HasExpression("g_UiLock"));
}

TEST_F(FeScreenManagerTest, ADialogCoversTheScreenByHalfAndItsRemovalRestoresIt) {
  ChangeTo(2);
  Gui::BaseItem dialog = MakeDialog("Dialog");
  Fsm::ShowDialog(dialog, 5);
  EXPECT_FALSE(dialog.AreAnyFlags(Gui::kBaseFlag_Visible));
  RunToIdle();
  EXPECT_EQ(Fsm::GetVisibleCount(), 2);
  EXPECT_TRUE(dialog.AreAnyFlags(Gui::kBaseFlag_Visible));
  EXPECT_FLOAT_EQ(ScreenAt(2)->GetCoverLevel(), 0.5f);
  EXPECT_FLOAT_EQ(ScreenAt(2)->GetStackDepth(), -Fsm::kStackStep);
  EXPECT_FLOAT_EQ(Gui::KindOf<FeBaseScreen>(dialog.Get())->GetStackDepth(), 0.0f);
  Fsm::RemoveDialog(dialog, 5);
  RunToIdle();
  EXPECT_FLOAT_EQ(ScreenAt(2)->GetStackDepth(), 0.0f);
  EXPECT_EQ(Fsm::GetVisibleCount(), 1);
  EXPECT_FALSE(dialog.AreAnyFlags(Gui::kBaseFlag_Visible));
  EXPECT_FLOAT_EQ(ScreenAt(2)->GetCoverLevel(), 0.0f);
  EXPECT_FLOAT_EQ(ScreenAt(2)->GetCoverTarget(), 0.0f);
  EXPECT_EQ(CountSeen(Fsm::kEvent_DialogRemoved), 1);
  // A dialog that is not on the stack is reported and changes nothing.
  QebAssertCapture asserts;
  Fsm::RemoveDialog(dialog, 5);
  EXPECT_TRUE(Fsm::IsIdle());
  EXPECT_EQ(Fsm::GetVisibleCount(), 1);
}

TEST_F(FeScreenManagerTest, StackedDialogsCoverTheOneBelowAndTheStackHoldsEightAtMost) {
  ChangeTo(2);
  std::vector<Gui::BaseItem> dialogs;
  for (int32_t i = 0; i < 7; ++i) {
    dialogs.push_back(MakeDialog(("Dialog" + std::to_string(i)).c_str()));
    Fsm::ShowDialog(dialogs.back(), 0);
    RunToIdle();
  }
  EXPECT_EQ(Fsm::GetVisibleCount(), Fsm::kMaxVisibleScreens);
  // The dialog under the top is half covered, the one under it uncovered.
  auto Cover = [](const Gui::BaseItem& d) { return Gui::KindOf<FeBaseScreen>(d.Get())->GetCoverLevel(); };
  EXPECT_FLOAT_EQ(Cover(dialogs[5]), 0.5f);
  EXPECT_FLOAT_EQ(Cover(dialogs[4]), 0.0f);
  // Each lies a step behind the one above it, the top one in the plane, so
  // that the cover and the top dialog sort in front of all below.
  auto Depth = [](const Gui::BaseItem& d) { return Gui::KindOf<FeBaseScreen>(d.Get())->GetStackDepth(); };
  for (int32_t i = 0; i < 7; ++i) EXPECT_FLOAT_EQ(Depth(dialogs[static_cast<size_t>(i)]), -Fsm::kStackStep * (6 - i)) << i;
  EXPECT_FLOAT_EQ(ScreenAt(2)->GetStackDepth(), -Fsm::kStackStep * 7);
  QebAssertCapture asserts;
  Gui::BaseItem extra = MakeDialog("Extra");
  Fsm::ShowDialog(extra, 0);
  EXPECT_TRUE(asserts.HasExpression("Attempting to display too many dialogs at once"));
  EXPECT_TRUE(Fsm::IsIdle());
  EXPECT_FALSE(Platform::IsUiLocked());
  EXPECT_EQ(Fsm::GetVisibleCount(), Fsm::kMaxVisibleScreens);
  // Taking the top one off uncovers the next and half covers the one below.
  Fsm::RemoveDialog(dialogs[6], 0);
  RunToIdle();
  EXPECT_FLOAT_EQ(Cover(dialogs[5]), 0.0f);
  EXPECT_FLOAT_EQ(Cover(dialogs[4]), 0.5f);
  EXPECT_FLOAT_EQ(Depth(dialogs[5]), 0.0f);
  EXPECT_FLOAT_EQ(Depth(dialogs[4]), -Fsm::kStackStep);
}

TEST_F(FeScreenManagerTest, TopItemsStayInFrontAfterEveryTransition) {
  Gui::BaseItem top(new Gui::BaseItemImpl(nullptr));
  top.SetName(Gui::Hash("Cursor"));
  Gui::GetMainRoot().AddChild(top);
  Fsm::AddTopItem(Gui::Hash("Cursor"));
  for (uint32_t uTo : {2u, 3u, 4u}) {
    ChangeTo(uTo);
    const Gui::GridItem root = Gui::GetMainRoot();
    EXPECT_EQ(root.GetChild(root.GetCount() - 1), top) << uTo;
  }
  Fsm::RemoveTopItem(Gui::Hash("Cursor"));
  ChangeTo(2);
  const Gui::GridItem root = Gui::GetMainRoot();
  EXPECT_NE(root.GetChild(root.GetCount() - 1), top);
}

TEST_F(FeScreenManagerTest, ResetShowsAFreshTitleScreenFadedInFromBlack) {
  FadeMan* pFade = new FadeMan();
  Gui::BaseItem dialog = MakeDialog("Dialog");
  ChangeTo(2);
  Fsm::ShowDialog(dialog, 0);
  RunToIdle();
  Fsm::ResetGui();
  EXPECT_EQ(CountSeen(Fsm::kEvent_GuiReset), 1);
  EXPECT_EQ(Fsm::GetCurrentScreen(), Fsm::kScreen_Title);
  EXPECT_EQ(Fsm::GetVisibleCount(), 1);
  EXPECT_TRUE(ScreenAt(0)->AreAnyFlags(Gui::kBaseFlag_Visible));
  const FadeDesc& fade = pFade->GetPending().flags != 0 ? pFade->GetPending() : pFade->GetCurrent();
  // Opaque black to transparent black.
  for (int32_t c = 0; c < 3; ++c) {
    EXPECT_FLOAT_EQ(fade.startColour[c], 0.0f) << c;
    EXPECT_FLOAT_EQ(fade.endColour[c], 0.0f) << c;
  }
  EXPECT_FLOAT_EQ(fade.startColour[3], 1.0f);
  EXPECT_FLOAT_EQ(fade.endColour[3], 0.0f);
  EXPECT_FLOAT_EQ(fade.duration, 0.5f);
  EXPECT_STREQ(fade.layerName, "PostProcessA:PPL_Fade");
  // With the title there, a second reset does nothing.
  Seen().clear();
  Fsm::ResetGui();
  EXPECT_TRUE(Seen().empty());
  delete pFade;
}

TEST_F(FeScreenManagerTest, HiddenScreensComeBackAsTheyWere) {
  ChangeTo(3);
  Fsm::HideScreens(Gui::GetMainRoot());
  EXPECT_EQ(Fsm::GetCurrentScreen(), Fsm::kNone);
  EXPECT_FALSE(ScreenAt(3)->AreAnyFlags(Gui::kBaseFlag_Visible));
  EXPECT_EQ(Fsm::GetCurrentScreenName(), Gui::Hash("Invalid"));
  Fsm::RestoreScreens(Gui::GetMainRoot());
  EXPECT_EQ(Fsm::GetCurrentScreen(), 3u);
  EXPECT_TRUE(ScreenAt(3)->AreAnyFlags(Gui::kBaseFlag_Visible));
}

}  // namespace
