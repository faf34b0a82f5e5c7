#include "game/gui/GuiCore.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "GuiCoreTestSupport.h"
#include "game/gui/GuiEvent.h"
#include "game/gui/GuiScreen.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xsogl/XOpenGLRenderManager.h"

namespace {

using namespace GuiCoreTestSupport;
using Events = std::vector<int32_t>;

constexpr uint32_t kGuiCoreTestFocusable = Gui::kBaseFlag_Visible | Gui::kBaseFlag_Enabled | Gui::kBaseFlag_Focusable;

class GuiCoreTest : public ::testing::Test {
 protected:
  void SetUp() override { StartCore(false); }
  void TearDown() override { StopCore(); }

  // An enabled user 0 focused on "Button" in a panel (a screen) under
  // GuiMain; the panel remembers which of its children has the focus.
  Gui::BaseItem FocusButton() {
    m_Panel = MakeGrid("Panel", Gui::kBaseFlag_Visible | Gui::kBaseFlag_Enabled | Gui::kBaseFlag_FocusChildren);
    Gui::GetMainRoot().AddChild(m_Panel.AsBaseItem());
    Gui::BaseItem button = MakeItem("Button", kGuiCoreTestFocusable);
    m_Panel.AddChild(button);
    Gui::EnableUser(0, true);
    Gui::Pump();
    EXPECT_EQ(Gui::GetFocus(0), button);
    Log().clear();
    return button;
  }
  Gui::GridItem m_Panel;
  static void Feed(int32_t iChannel, float fValue) {
    Gui::SetInputValue(0, iChannel, fValue);
    Gui::Pump();
  }
};

TEST_F(GuiCoreTest, InitBuildsTheRootsInOrderAndLocksEveryUser) {
  Gui::BaseItem root = Gui::GetRoot();
  ASSERT_TRUE(root.Get());
  EXPECT_EQ(root.GetName(), Gui::Hash("GuiRoot"));
  EXPECT_EQ(root->GetFlags(), 0xCBu);
  struct Row {
    const char* pszName;
    uint32_t uFlags;
    bool bSized;
  };
  const Row kRows[] = {{"GuiMain", 0xCB, true},     {"GuiTest", 0x60E, true},     {"GuiOverlays", 0x49, true},
                       {"GuiWebcam", 0x408, true},  {"GuiLegend", 0x408, false},  {"GuiUserName", 0x408, false}};
  Gui::GridItemImpl* pRoot = static_cast<Gui::GridItemImpl*>(root.Get());
  ASSERT_EQ(pRoot->GetCount(), 6);
  for (int32_t i = 0; i < 6; ++i) {
    Gui::BaseItemImpl* pChild = pRoot->GetChild(i);
    EXPECT_EQ(pChild->GetName(), Gui::Hash(kRows[i].pszName)) << i;
    EXPECT_EQ(pChild->GetFlags(), kRows[i].uFlags) << i;
    EXPECT_EQ(pChild->GetUserMask(), 0x7FF) << i;
    EXPECT_EQ(pChild->GetSize() == Gui::Point(1024.0f, 576.0f), kRows[i].bSized) << i;
  }
  EXPECT_EQ(Gui::GetMainRoot().Get(), pRoot->GetChild(0));
  EXPECT_TRUE(Gui::GetTestRoot().Get());
  EXPECT_TRUE(Gui::GetLegendRoot().IsValid());
  for (int32_t u = 0; u < Gui::kMaxUsers; ++u) {
    EXPECT_FALSE(Gui::IsUserEnabled(u));
    EXPECT_TRUE(Gui::IsInputLocked(u));
  }
}

TEST_F(GuiCoreTest, APressHeldThenDroppedGivesPressReleaseAndClick) {
  FocusButton();
  Feed(5, 0.95f);
  Feed(5, 0.95f);
  Feed(5, 0.5f);
  EXPECT_EQ(TypesFor("Button"), (Events{14, 13}));
  Log().clear();
  Feed(5, 0.05f);
  EXPECT_EQ(TypesFor("Button"), (Events{15, 17}));
}

TEST_F(GuiCoreTest, ASwingFromPlusToMinusPressesNegativeWithoutARelease) {
  FocusButton();
  Feed(7, 1.0f);
  Feed(7, -0.95f);
  EXPECT_EQ(TypesFor("Button"), (Events{14, 16}));
}

TEST_F(GuiCoreTest, AChannelHeldOverAFocusChangeIsReleasedAndMaskedUntilNearZero) {
  Gui::BaseItem button = FocusButton();
  Gui::BaseItem other = MakeItem("Other", kGuiCoreTestFocusable);
  m_Panel.AddChild(other);
  Feed(3, 1.0f);
  Gui::SetFocus(0, other);
  EXPECT_EQ(Gui::GetFocus(0), other);
  EXPECT_EQ(TypesFor("Button"), (Events{14, 15, 9}));
  Log().clear();
  Feed(3, 1.0f);
  Feed(3, 0.5f);
  EXPECT_TRUE(TypesFor("Other").empty());
  Feed(3, 0.05f);
  Feed(3, 1.0f);
  EXPECT_EQ(TypesFor("Other"), (Events{14}));
}

// The input state copied out shows the banks as the pump left them: the
// value fed this step in the other half after the flip, the masks a focus
// change sets, and a fresh press's digital state.
TEST_F(GuiCoreTest, TheUserInputStateCopiesBothBanksAndTheMasks) {
  Gui::BaseItem button = FocusButton();
  Gui::BaseItem other = MakeItem("Other", kGuiCoreTestFocusable);
  m_Panel.AddChild(other);
  Feed(3, 1.0f);
  Gui::SetFocus(0, other);  // releases what the old focus held and masks it
  Gui::UserInputState state;
  ASSERT_TRUE(Gui::GetUserInputState(0, state));
  int vb = state.m_ValueBank, sb = state.m_StateBank;
  EXPECT_EQ(state.m_Value[1 - vb][3], 1.0f);  // fed before the flip
  EXPECT_EQ(state.m_Value[vb][3], 0.0f);      // the new half starts empty
  EXPECT_EQ(state.m_State[0][3], 0);
  EXPECT_EQ(state.m_State[1][3], 0);
  EXPECT_EQ(state.m_Mask[3], 1);
  Feed(3, 0.05f);  // back near zero: unmasked
  Feed(3, 1.0f);   // a new press
  ASSERT_TRUE(Gui::GetUserInputState(0, state));
  vb = state.m_ValueBank;
  sb = state.m_StateBank;
  EXPECT_EQ(state.m_Mask[3], 0);
  EXPECT_EQ(state.m_State[1 - sb][3], 1);
  EXPECT_EQ(state.m_State[sb][3], 0);  // the step before: near zero
  EXPECT_EQ(state.m_Value[1 - vb][3], 1.0f);
  Gui::UserInputState untouched;
  untouched.m_Mask[0] = 7;
  EXPECT_FALSE(Gui::GetUserInputState(10, untouched));
  EXPECT_FALSE(Gui::GetUserInputState(-1, untouched));
  EXPECT_EQ(untouched.m_Mask[0], 7);
}

TEST_F(GuiCoreTest, LockCountsNestAndDisablingLocksOnce) {
  FocusButton();
  Gui::LockInput(0, true);
  Gui::LockInput(0, true);
  Gui::LockInput(0, false);
  EXPECT_TRUE(Gui::IsInputLocked(0));
  Gui::LockInput(0, false);
  EXPECT_FALSE(Gui::IsInputLocked(0));
  Gui::EnableUser(0, false);
  EXPECT_TRUE(Gui::IsInputLocked(0));
  Gui::EnableUser(0, true);
  EXPECT_FALSE(Gui::IsInputLocked(0));
  QebAssertCapture capture;
  Gui::LockInput(0, false);
  EXPECT_EQ(capture.Count(), 1u);
  EXPECT_FALSE(Gui::IsInputLocked(0));
  // Dropping the focus on a lock: the focus loses it.
  Gui::EnableUser(0, false);
  Gui::Pump();
  EXPECT_TRUE(Gui::GetFocus(0).IsEmpty());
}

TEST_F(GuiCoreTest, SetFocusRefusesItemsUnderHiddenParentsOrWithoutTheUsersBit) {
  FocusButton();
  Gui::GridItem hidden = MakeGrid("Hidden", Gui::kBaseFlag_Enabled);
  Gui::GetMainRoot().AddChild(hidden.AsBaseItem());
  Gui::BaseItem inside = MakeItem("Inside", kGuiCoreTestFocusable);
  hidden.AddChild(inside);
  Gui::SetFocus(0, inside);
  EXPECT_EQ(Gui::GetFocus(0).GetName(), Gui::Hash("Button"));
  Gui::BaseItem notMine = MakeItem("NotMine", kGuiCoreTestFocusable);
  notMine.SetUserMask(0x7FE);
  Gui::GetMainRoot().AddChild(notMine);
  Gui::SetFocus(0, notMine);
  EXPECT_EQ(Gui::GetFocus(0).GetName(), Gui::Hash("Button"));
}

TEST_F(GuiCoreTest, ThePumpEndsWithOneLayoutStepPerRequest) {
  Gui::BaseItem button = FocusButton();
  button.RequestLayout();
  button.RequestLayout();
  Gui::Pump();
  EXPECT_EQ(TypesFor("Button"), (Events{0}));
  EXPECT_FALSE(button.AreAnyFlags(Gui::kBaseFlag_LayoutPending));
  Log().clear();
  Gui::Pump();
  EXPECT_TRUE(TypesFor("Button").empty());
}

TEST_F(GuiCoreTest, AKilledItemLeavesItsListAtTheNextPump) {
  Gui::BaseItem button = FocusButton();
  Gui::BaseItemImpl* pButton = button.Get();
  ASSERT_EQ(m_Panel.GetCount(), 1);
  button.Kill();
  EXPECT_EQ(pButton->GetRefs(), 3);  // list, kill request, focus
  Gui::Pump();
  EXPECT_EQ(m_Panel.GetCount(), 0);
  Gui::Pump();
  EXPECT_TRUE(Gui::GetFocus(0).IsEmpty());
}

TEST_F(GuiCoreTest, AnUnheldGraphicalRequestIsReleasedInTheSameFrame) {
  Gui::BaseItem item = MakeItem("Lonely", Gui::kBaseFlag_Visible);
  item.RequestGraphicalPump();
  item.Release();
  Gui::GraphicalUpdate();
  EXPECT_EQ(TypesFor("Lonely"), (Events{3}));
  EXPECT_EQ(Gui::GetRequestCount(Gui::kRequest_GraphicalPump), 0u);
}

TEST_F(GuiCoreTest, ReentryIntoThePumpIsRefused) {
  static bool s_bReentered = false;
  Gui::BaseItem button = FocusButton();
  button.SetHandler([](Gui::BaseItemImpl*, Gui::BaseEventImpl* pEvent) {
    if (pEvent->GetType() == Gui::kEvent_InputPressPositive) {
      s_bReentered = true;
      Gui::Pump();
    }
    return false;
  });
  QebAssertCapture capture;
  Feed(1, 1.0f);
  EXPECT_TRUE(s_bReentered);
  EXPECT_TRUE(capture.HasExpression("The gui is not re-entrant"));
}

class GuiCorePointerTest : public ::testing::Test {
 protected:
  void SetUp() override { StartCore(true); }
  void TearDown() override { StopCore(); }
  static void Point(float fX, float fY) {
    Gui::SetInputValue(0, 120, fX);
    Gui::SetInputValue(0, 121, fY);
    Gui::Pump();
  }
};

TEST_F(GuiCorePointerTest, HoverFollowsThePointerAndSmallMovesSendNothing) {
  const Gui::Point size(100.0f, 50.0f);
  Gui::BaseItem target = MakeItem("Target", kGuiCoreTestFocusable, &size);
  Gui::GetMainRoot().AddChild(target);
  Gui::EnableUser(0, true);
  // Normalised 0.5 is the centre of the 1024 x 576 screen.
  Point(0.5f, 0.5f);
  EXPECT_EQ(Gui::GetHover(0), target);
  EXPECT_EQ(Gui::GetFocus(0), target);
  Log().clear();
  Point(0.5f + 1.9f / 1024.0f, 0.5f);
  Point(0.5f, 0.5f);
  for (int32_t iType : TypesFor("Target")) EXPECT_NE(iType, 11);
  Log().clear();
  // 2 / 1024 is exact in binary: a move of exactly 2.0 GUI units.
  Point(0.5f + 2.0f / 1024.0f, 0.5f);
  Events types = TypesFor("Target");
  EXPECT_NE(std::find(types.begin(), types.end(), 11), types.end());
  Log().clear();
  // Far away: over the root only, which is not focusable.
  Point(0.0f, 0.0f);
  EXPECT_EQ(Gui::GetHover(0).GetName(), Gui::Hash("GuiMain"));
  types = TypesFor("Target");
  EXPECT_NE(std::find(types.begin(), types.end(), 12), types.end());
}

// A user whose binder gives no pointer (a person's, between their team's
// turns) reads nothing on the pointer channels: the pointer stays where it
// was last read, over the same item, with no move or leave sent, and a
// pointer that comes back moves on from there without a jump through the
// corner.
TEST_F(GuiCorePointerTest, APointerThatIsNoLongerReadStaysWhereItWas) {
  const Gui::Point size(100.0f, 50.0f);
  Gui::BaseItem target = MakeItem("Target", kGuiCoreTestFocusable, &size);
  Gui::GetMainRoot().AddChild(target);
  Gui::EnableUser(0, true);
  Point(0.5f, 0.5f);
  ASSERT_EQ(Gui::GetHover(0), target);
  const Gui::Point where = *Gui::GetPointerPosition(0);
  Log().clear();
  for (int i = 0; i < 3; ++i) Gui::Pump();
  EXPECT_FLOAT_EQ(Gui::GetPointerPosition(0)->x, where.x);
  EXPECT_FLOAT_EQ(Gui::GetPointerPosition(0)->y, where.y);
  EXPECT_EQ(Gui::GetHover(0), target);
  EXPECT_TRUE(TypesFor("Target").empty());
  // Back, a step of 1.9 GUI units from where it stayed: too small a move
  // for the item to hear of it.
  Point(0.5f + 1.9f / 1024.0f, 0.5f);
  EXPECT_EQ(Gui::GetHover(0), target);
  for (int32_t iType : TypesFor("Target")) EXPECT_NE(iType, 11);
  Point(0.0f, 0.0f);
  EXPECT_NE(Gui::GetHover(0), target);
}

TEST(GuiScreenTest, HitAreasCoverTheirRectangleAndTheBaseModeStays) {
  StartCore(false);
  const Gui::Point size(100.0f, 50.0f);
  Gui::BaseItem item = MakeItem("Box", Gui::kBaseFlag_Visible | Gui::kBaseFlag_Enabled, &size);
  Gui::ClearHitAreas();
  item->Render(Gui::Placement());
  EXPECT_EQ(Gui::HitTest(Gui::Point(49.0f, 24.0f)), item.Get());
  EXPECT_EQ(Gui::HitTest(Gui::Point(-50.0f, -25.0f)), item.Get());
  EXPECT_EQ(Gui::HitTest(Gui::Point(51.0f, 0.0f)), nullptr);
  Gui::LockScreen(true);
  Gui::ClearHitAreas();
  item->Render(Gui::Placement());
  EXPECT_EQ(Gui::HitTest(Gui::Point(0.0f, 0.0f)), nullptr);
  Gui::LockScreen(false);
  {
    QebAssertCapture capture;
    Gui::PopMode();
    EXPECT_TRUE(capture.HasExpression("g_ModeCount > 1"));
    EXPECT_EQ(Gui::GetModeCount(), 1);
    for (int32_t i = 1; i < Gui::kMaxModes; ++i) EXPECT_TRUE(Gui::PushMode(Gui::ScreenMode()));
    EXPECT_FALSE(Gui::PushMode(Gui::ScreenMode()));
  }
  Gui::ClearHitAreas();
  StopCore();
}

// The base mode carries GUI units to the screen's (512 x 288 for a GUI of
// 1024 x 576): the GUI's corners land on the screen's and its centre on
// the screen's centre, where the GUI camera looks; its pass is the GUI's.
// Hit areas stay in GUI units all the same (see above).
TEST(GuiScreenTest, TheBaseModeScalesTheGuiAreaOntoTheScreen) {
  StartCore(false);
  const Gui::ScreenMode& base = Gui::GetMode();
  EXPECT_STREQ(base.pszPass, "PostProcessA:PPL_GUI_1");
  const struct {
    Gui::Point gui, screen;
  } kCases[] = {{{0.0f, 0.0f}, {256.0f, 144.0f}},
                {{-512.0f, -288.0f}, {0.0f, 0.0f}},
                {{512.0f, 288.0f}, {512.0f, 288.0f}},
                {{-384.0f, 100.0f}, {64.0f, 194.0f}}};
  for (const auto& c : kCases) {
    const Gui::Point p = base.transform.Apply(c.gui);
    EXPECT_FLOAT_EQ(p.x, c.screen.x) << c.gui.x << ", " << c.gui.y;
    EXPECT_FLOAT_EQ(p.y, c.screen.y) << c.gui.x << ", " << c.gui.y;
  }
  StopCore();
}

// A hit area never outlives its item: each pump registers the areas of
// the live tree and drops them before it returns, and an item destroyed
// with an area registered takes the area with it.
TEST(GuiScreenTest, HitAreasAreThoseOfLiveItemsOnly) {
  StartCore(true);
  const Gui::Point size(100.0f, 50.0f);
  Gui::BaseItem item = MakeItem("Doomed", Gui::kBaseFlag_Visible | Gui::kBaseFlag_Enabled, &size);
  Gui::GetMainRoot().AddChild(item);
  Gui::Pump();
  EXPECT_EQ(Gui::HitTest(Gui::Point(10.0f, 10.0f)), nullptr);
  item->Render(Gui::Placement());
  EXPECT_EQ(Gui::HitTest(Gui::Point(10.0f, 10.0f)), item.Get());
  Gui::GetMainRoot().RemoveChild(item);
  item.Release();  // the last holder: the item goes, and its area with it
  EXPECT_EQ(Gui::HitTest(Gui::Point(10.0f, 10.0f)), nullptr);
  StopCore();
}

TEST(GuiScreenTest, AModesProjectionSpansItsPassViewportInGuiUnits) {
  struct Case {
    const char* pszName;
    Gui::PassView view;
    Gui::Point ratio;
    float fDisplayScale;
    Gui::ModeProjection want;
  };
  const Case kCases[] = {
      {"one to one", {0.0f, 1920.0f, 0.0f, 1080.0f, 1.0f, false}, {1.0f, 1.0f}, 1.0f, {960.0f, 540.0f, 0.0f, -1080.0f}},
      {"offset viewport, scaled target, half and quarter ratio",
       {100.0f, 500.0f, 50.0f, 350.0f, 2.0f, false},
       {0.5f, 0.25f},
       1.0f,
       {800.0f, 1200.0f, 400.0f, -2800.0f}},
      {"a safe-frame pass shrinks by the display scale",
       {0.0f, 800.0f, 0.0f, 600.0f, 2.0f, true},
       {1.0f, 1.0f},
       4.0f,
       {200.0f, 150.0f, 0.0f, -300.0f}},
      {"any other pass ignores it", {0.0f, 800.0f, 0.0f, 600.0f, 2.0f, false}, {1.0f, 1.0f}, 4.0f, {800.0f, 600.0f, 0.0f, -1200.0f}},
      {"an empty ratio or display scale counts as one",
       {0.0f, 800.0f, 0.0f, 600.0f, 1.0f, true},
       {0.0f, 0.0f},
       0.0f,
       {400.0f, 300.0f, 0.0f, -600.0f}},
  };
  for (const Case& c : kCases) {
    const Gui::ModeProjection p = Gui::ComputeModeProjection(c.view, c.ratio, c.fDisplayScale);
    EXPECT_FLOAT_EQ(p.sx, c.want.sx) << c.pszName;
    EXPECT_FLOAT_EQ(p.sy, c.want.sy) << c.pszName;
    EXPECT_FLOAT_EQ(p.ox, c.want.ox) << c.pszName;
    EXPECT_FLOAT_EQ(p.oy, c.want.oy) << c.pszName;
  }
}

// Without a renderer every mode's pass is the whole GUI screen: the
// default 512 x 288 screen of a 1024 x 576 GUI (ratio 0.5) spans the GUI's
// width and height from (0, -576).
TEST(GuiScreenTest, WithoutARendererEveryModeProjectsOverTheWholeScreen) {
  ASSERT_EQ(QebGetOpenGLRenderManager(), nullptr);
  StartCore(false);
  ASSERT_EQ(Gui::GetModeCount(), 1);
  const Gui::ModeProjection base = Gui::GetModeProjection(0);
  EXPECT_EQ(base.sx, 512.0f);
  EXPECT_EQ(base.sy, 288.0f);
  EXPECT_EQ(base.ox, 0.0f);
  EXPECT_EQ(base.oy, -576.0f);
  Gui::ScreenMode cursor;
  cursor.pszPass = "PostProcessA:PPL_Cursors";
  ASSERT_TRUE(Gui::PushMode(cursor));
  const Gui::ModeProjection top = Gui::GetModeProjection(-1);
  EXPECT_EQ(top.sx, base.sx);
  EXPECT_EQ(top.oy, base.oy);
  const Gui::Point low = Gui::DeviceToGui(-1.0f, -1.0f), high = Gui::DeviceToGui(1.0f, 1.0f);
  EXPECT_EQ(low.x, 0.0f);
  EXPECT_EQ(low.y, -576.0f);
  EXPECT_EQ(high.x, 1024.0f);
  EXPECT_EQ(high.y, 0.0f);
  Gui::RefreshModeProjections();
  EXPECT_EQ(Gui::GetModeProjection(1).sx, 512.0f);
  Gui::PopMode();
  StopCore();
  // No stack, no projection.
  EXPECT_EQ(Gui::GetModeProjection(0).sx, 0.0f);
}

TEST(GuiTextItemTest, OnlyChangesAskForARebuild) {
  Gui::TextItem text(new Gui::TextItemImpl(nullptr));
  text.SetText("Hello");
  EXPECT_TRUE(text->AreAllFlags(Gui::kBaseFlag_Rebuild));
  text->SetFlags(0, Gui::kBaseFlag_Rebuild);
  text.SetText("Hello");
  EXPECT_FALSE(text->AreAllFlags(Gui::kBaseFlag_Rebuild));
  text.SetFontSize(15.0f);
  EXPECT_FALSE(text->AreAllFlags(Gui::kBaseFlag_Rebuild));
  text.SetFontSize(20.0f);
  EXPECT_TRUE(text->AreAllFlags(Gui::kBaseFlag_Rebuild));
}

}  // namespace
