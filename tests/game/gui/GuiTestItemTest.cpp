// The test menu's logic (and the webcam item's, the other root the core
// makes for itself): entries made by dotted path with ordinals in
// their menu, at most 63 a menu, opening and closing (which hides every
// descendant), the navigation channels on the bar and in drop-downs (no
// wrap at either end, clicks bubbling to the menu that holds the entry),
// and select running an entry's callback then closing the menus above it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/gui/GuiEvent.h"
#include "game/gui/GuiNavigation.h"
#include "game/gui/GuiScreen.h"
#include "game/gui/GuiWebcamItem.h"
#include "game/gui/GuiTestItem.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xmath/XMatrix43f.h"
#include "qeb/xrm/XCustomDescriptor.h"
#include "qeb/xrm/XGraphBasedInstance.h"
#include "qeb/xrm/XGraphicalResourceManager.h"
#include "tests/qeb/xrm/XrmBundleTestSupport.h"
#include "tests/qeb/xrm/XrmTestKind.h"

namespace guitestitem {

constexpr int32_t kUp = 1, kDown = 2, kLeft = 3, kRight = 4, kSelect = 5, kCancel = 6;
constexpr int32_t kUser = 0;

std::vector<std::string> g_Ran;

void TestItemTestRecord(Gui::TestItem item) { g_Ran.push_back(item.GetLabel().c_str()); }

class GuiTestItemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const int32_t aiDirections[4] = {kUp, kDown, kLeft, kRight};
    Gui::SetCoreNavigationChannels(aiDirections, kSelect, kCancel);
    g_Ran.clear();
    // The root as the core makes it: a closed, hidden bar.
    m_Root = Gui::TestItem(new Gui::TestItemImpl(nullptr));
    m_Root->SetName(Gui::Hash("GuiTest"));
    m_Root->SetFlags(0x60E, 0x41);
  }
  // A positive click on the channel, sent to the entry as the core sends
  // it to the focus.
  bool Click(Gui::TestItemImpl* pEntry, int32_t iChannel) {
    Gui::InputEventImpl event(Gui::kEvent_InputClickPositive, pEntry, kUser, iChannel, 0, 0.0f);
    return pEntry->HandleEvent(&event);
  }
  // The ordinal of the child that holds the menu's focus (0 for none).
  static int32_t Focused(Gui::TestItemImpl* pMenu) {
    const int32_t i = pMenu->GetFocus(kUser);
    if (i < 0) return 0;
    return static_cast<Gui::TestItemImpl*>(pMenu->GetChild(i))->GetOrdinal();
  }
  Gui::TestItemImpl* Find(const char* pszPath) { return m_Root->FindTest(pszPath); }

  Gui::TestItem m_Root;
};

TEST_F(GuiTestItemTest, AddTestBuildsEachLevelWithOrdinalsAndFindsExistingEntries) {
  Gui::TestItem leaf = m_Root.AddTest("A.B.C", Gui::Text("C"), Gui::Text("v"), &TestItemTestRecord);
  ASSERT_TRUE(leaf.IsValid());
  m_Root.AddTest("A.B.D", Gui::Text("D"), Gui::Text(""), nullptr);
  m_Root.AddTest("E", Gui::Text("E"), Gui::Text(""), nullptr);
  Gui::TestItemImpl* pA = Find("A");
  Gui::TestItemImpl* pB = Find("A.B");
  ASSERT_NE(pA, nullptr);
  ASSERT_NE(pB, nullptr);
  EXPECT_EQ(m_Root->GetCount(), 2);
  EXPECT_EQ(pA->GetCount(), 1);
  EXPECT_EQ(pB->GetCount(), 2);
  EXPECT_EQ(pA->GetOrdinal(), 1);
  EXPECT_EQ(Find("E")->GetOrdinal(), 2);
  EXPECT_EQ(Find("A.B.C")->GetOrdinal(), 1);
  EXPECT_EQ(Find("A.B.D")->GetOrdinal(), 2);
  EXPECT_EQ(leaf.Get(), Find("A.B.C"));
  EXPECT_STREQ(leaf.GetValueText().c_str(), "v");
  // A new entry: enabled, focusable, hidden, its own user data.
  EXPECT_EQ(pA->GetFlags() & 0x7u, 0x6u);
  EXPECT_EQ(pA->GetUserData(), pA);
  // Adding the same path again finds the entry and relabels it.
  m_Root.AddTest("A.B.C", Gui::Text("C2"), Gui::Text(""), nullptr);
  EXPECT_EQ(pB->GetCount(), 2);
  EXPECT_STREQ(Find("A.B.C")->GetLabel().c_str(), "C2");
  // Removing takes the entry and everything below it; a missing step is
  // nothing.
  m_Root.RemoveTest("A.X");
  m_Root.RemoveTest("A.B");
  EXPECT_EQ(pA->GetCount(), 0);
  EXPECT_EQ(Find("A.B.C"), nullptr);
  // An empty handle does nothing and reads empty texts.
  Gui::TestItem none;
  none.SetLabel(Gui::Text("x"));
  EXPECT_TRUE(none.GetLabel().IsEmpty());
  EXPECT_FALSE(none.AddTest("A", Gui::Text(""), Gui::Text(""), nullptr).IsValid());
}

TEST_F(GuiTestItemTest, AMenuHoldsAtMost63EntriesAndRefusesThe64th) {
  for (int32_t i = 1; i <= Gui::TestItemImpl::kMaxEntries; ++i) {
    const std::string strName = "T" + std::to_string(i);
    ASSERT_TRUE(m_Root.AddTest(strName.c_str(), Gui::Text(""), Gui::Text(""), nullptr).IsValid());
  }
  EXPECT_EQ(Find("T63")->GetOrdinal(), 63);
  QebAssertCapture asserts;
  EXPECT_FALSE(m_Root.AddTest("T64", Gui::Text(""), Gui::Text(""), nullptr).IsValid());
  EXPECT_TRUE(asserts.HasExpression("Test->m_Ordinal < (sizeof(Menu) / sizeof(Menu[0]))"));
  EXPECT_EQ(m_Root->GetCount(), 63);
  // Nor below a full menu's missing entry.
  EXPECT_FALSE(m_Root.AddTest("T64.X", Gui::Text(""), Gui::Text(""), nullptr).IsValid());
  // An existing entry is still found.
  EXPECT_TRUE(m_Root.AddTest("T1.X", Gui::Text(""), Gui::Text(""), nullptr).IsValid());
}

TEST_F(GuiTestItemTest, OpeningShowsAndFocusesTheFirstEntryClosingHidesEveryDescendant) {
  m_Root.AddTest("A.B.C", Gui::Text("C"), Gui::Text(""), nullptr);
  m_Root.AddTest("D", Gui::Text("D"), Gui::Text(""), nullptr);
  Gui::TestItemImpl* pA = Find("A");
  Gui::TestItemImpl* pB = Find("A.B");
  Gui::TestItemImpl* pD = Find("D");
  // A childless entry does not open.
  pD->SetOpen(kUser, true);
  EXPECT_FALSE(pD->IsOpen());
  EXPECT_FALSE(pD->AreAnyFlags(Gui::kBaseFlag_Visible));

  m_Root->SetOpen(kUser, true);
  EXPECT_TRUE(m_Root->IsOpen());
  EXPECT_TRUE(m_Root->AreAnyFlags(Gui::kBaseFlag_Visible));
  EXPECT_TRUE(pA->AreAnyFlags(Gui::kBaseFlag_Visible));
  EXPECT_TRUE(pD->AreAnyFlags(Gui::kBaseFlag_Visible));
  EXPECT_EQ(Focused(m_Root.Get()), 1);
  // The focused entry is submitted last.
  EXPECT_EQ(m_Root->GetChild(m_Root->GetCount() - 1), pA);
  EXPECT_FLOAT_EQ(m_Root->GetSwingAmplitude(), 1.0f);
  EXPECT_FLOAT_EQ(m_Root->GetSwingAngle(), 0.0f);
  pA->SetOpen(kUser, true);
  pB->SetOpen(kUser, true);
  EXPECT_TRUE(Find("A.B.C")->AreAnyFlags(Gui::kBaseFlag_Visible));

  // Closing the bar hides it and everything below; the open drop-downs
  // close on the way.
  m_Root->SetOpen(kUser, false);
  for (Gui::TestItemImpl* pItem : {m_Root.Get(), pA, pB, Find("A.B.C"), pD}) {
    EXPECT_FALSE(pItem->IsOpen());
    EXPECT_FALSE(pItem->AreAnyFlags(Gui::kBaseFlag_Visible));
  }
  // A closed entry that is closed again is hidden.
  pA->SetFlags(Gui::kBaseFlag_Visible, 0);
  pA->SetOpen(kUser, false);
  EXPECT_FALSE(pA->AreAnyFlags(Gui::kBaseFlag_Visible));
}

// Removing an entry from the middle of a menu closes the gap in the
// ordinals: Down from the entry before it reaches the one after, and an
// entry added later takes the next ordinal, so every entry is laid out
// (two entries of one ordinal would be reported and one left unplaced).
TEST_F(GuiTestItemTest, RemovingAnEntryKeepsTheOrdinalsWithoutGapsOrTwins) {
  for (const char* pszPath : {"File.Open", "File.Save", "File.Quit"})
    m_Root.AddTest(pszPath, Gui::Text(pszPath), Gui::Text(""), nullptr);
  Gui::TestItemImpl* pFile = Find("File");
  m_Root->SetOpen(kUser, true);
  pFile->SetOpen(kUser, true);
  // Focused entries move to the end of the child list: the ordinals, not
  // the list's order, are renumbered.
  Click(Find("File.Open"), kDown);
  Click(Find("File.Save"), kDown);
  EXPECT_EQ(Focused(pFile), 3);
  m_Root.RemoveTest("File.Save");
  EXPECT_EQ(Find("File.Open")->GetOrdinal(), 1);
  EXPECT_EQ(Find("File.Quit")->GetOrdinal(), 2);
  m_Root.AddTest("File.Close", Gui::Text("Close"), Gui::Text(""), nullptr);
  EXPECT_EQ(Find("File.Close")->GetOrdinal(), 3);
  pFile->FocusOrdinal(kUser, 1);
  Click(Find("File.Open"), kDown);
  EXPECT_EQ(Focused(pFile), 2);
  Click(Find("File.Quit"), kDown);
  EXPECT_EQ(Focused(pFile), 3);
  // The entries of another menu keep theirs.
  m_Root.AddTest("Edit", Gui::Text("Edit"), Gui::Text(""), nullptr);
  m_Root.AddTest("View", Gui::Text("View"), Gui::Text(""), nullptr);
  m_Root.RemoveTest("File.Open");
  EXPECT_EQ(Find("Edit")->GetOrdinal(), 2);
  EXPECT_EQ(Find("File.Quit")->GetOrdinal(), 1);
  m_Root.RemoveTest("File");
  EXPECT_EQ(Find("Edit")->GetOrdinal(), 1);
  EXPECT_EQ(Find("View")->GetOrdinal(), 2);
}

TEST_F(GuiTestItemTest, NavigationMovesWithoutWrapAndBubblesToTheMenuHoldingTheEntry) {
  for (const char* pszPath : {"File.Open", "File.Save", "File.Quit", "Edit.Undo", "View"})
    m_Root.AddTest(pszPath, Gui::Text(pszPath), Gui::Text(""), nullptr);
  m_Root->SetOpen(kUser, true);
  Gui::TestItemImpl* pFile = Find("File");
  Gui::TestItemImpl* pEdit = Find("Edit");
  Gui::TestItemImpl* pView = Find("View");
  // On the bar: right and left move by ordinal, up is ignored, no wrap.
  EXPECT_TRUE(Click(pFile, kLeft));
  EXPECT_EQ(Focused(m_Root.Get()), 1);
  EXPECT_TRUE(Click(pFile, kUp));
  EXPECT_EQ(Focused(m_Root.Get()), 1);
  Click(pFile, kRight);
  EXPECT_EQ(Focused(m_Root.Get()), 2);
  Click(pEdit, kRight);
  Click(pView, kRight);
  EXPECT_EQ(Focused(m_Root.Get()), 3);
  Click(pView, kLeft);
  Click(pEdit, kLeft);
  EXPECT_EQ(Focused(m_Root.Get()), 1);
  // Down on the bar opens the entry; in the drop-down up and down move
  // without wrapping.
  Click(pFile, kDown);
  ASSERT_TRUE(pFile->IsOpen());
  EXPECT_EQ(Focused(pFile), 1);
  Gui::TestItemImpl* pOpen = Find("File.Open");
  Gui::TestItemImpl* pSave = Find("File.Save");
  Gui::TestItemImpl* pQuit = Find("File.Quit");
  Click(pOpen, kUp);
  EXPECT_EQ(Focused(pFile), 1);
  Click(pOpen, kDown);
  Click(pSave, kDown);
  Click(pQuit, kDown);
  EXPECT_EQ(Focused(pFile), 3);
  // Right on an entry without children opens nothing; left closes the
  // drop-down and hides its entries.
  Click(pQuit, kRight);
  EXPECT_FALSE(pQuit->IsOpen());
  Click(pQuit, kLeft);
  EXPECT_FALSE(pFile->IsOpen());
  EXPECT_FALSE(pQuit->AreAnyFlags(Gui::kBaseFlag_Visible));
  EXPECT_TRUE(pFile->AreAnyFlags(Gui::kBaseFlag_Visible));
  // Other channels are handled and ignored.
  EXPECT_TRUE(Click(pFile, kCancel));
  EXPECT_TRUE(m_Root->IsOpen());
}

TEST_F(GuiTestItemTest, SelectOpensClosesOrRunsTheCallbackAndClosesTheMenusAbove) {
  m_Root.AddTest("Run.Now", Gui::Text("Now"), Gui::Text(""), &TestItemTestRecord);
  m_Root.AddTest("Run.Idle", Gui::Text("Idle"), Gui::Text(""), nullptr);
  m_Root->SetOpen(kUser, true);
  Gui::TestItemImpl* pRun = Find("Run");
  Click(pRun, kSelect);
  ASSERT_TRUE(pRun->IsOpen());
  // Without a callback nothing happens.
  Click(Find("Run.Idle"), kSelect);
  EXPECT_TRUE(g_Ran.empty());
  EXPECT_TRUE(pRun->IsOpen());
  // A select on a child is not the parent's to act on.
  Click(pRun, kSelect);
  EXPECT_FALSE(pRun->IsOpen());
  Click(pRun, kSelect);
  Click(Find("Run.Now"), kSelect);
  EXPECT_EQ(g_Ran, std::vector<std::string>{"Now"});
  // The drop-down and the bar above it closed; the bar hid itself.
  EXPECT_FALSE(pRun->IsOpen());
  EXPECT_FALSE(m_Root->IsOpen());
  EXPECT_FALSE(m_Root->AreAnyFlags(Gui::kBaseFlag_Visible));
}

TEST_F(GuiTestItemTest, FocusRecoloursOnlyThisEntryAndOtherEventsStayInTheMenu) {
  m_Root.AddTest("A", Gui::Text("A"), Gui::Text(""), nullptr);
  Gui::TestItemImpl* pA = Find("A");
  Gui::UserEventImpl gained(Gui::kEvent_FocusGained, pA, kUser);
  EXPECT_TRUE(pA->HandleEvent(&gained));
  EXPECT_TRUE(pA->IsFocused());
  Gui::UserEventImpl other(Gui::kEvent_FocusLost, m_Root.Get(), kUser);
  EXPECT_TRUE(pA->HandleEvent(&other));
  EXPECT_TRUE(pA->IsFocused());
  Gui::UserEventImpl lost(Gui::kEvent_FocusLost, pA, kUser);
  pA->HandleEvent(&lost);
  EXPECT_FALSE(pA->IsFocused());
  Gui::BaseEventImpl two(2);
  EXPECT_FALSE(pA->HandleEvent(&two));
  Gui::BaseEventImpl step(Gui::kEvent_LayoutStep);
  EXPECT_TRUE(pA->HandleEvent(&step));
}

}  // namespace guitestitem

namespace guiwebcam {

// The webcam item draws nothing itself: Submit gives the order back, a
// release without a feed does nothing, and the feed's rectangle is
// 176 x 144 near the screen's top right whatever the item's translation.
TEST(GuiWebcamItemTest, SubmitKeepsTheOrderAndTheFeedHasItsOwnRectangle) {
  Gui::GuiScreenInit(Gui::Point(512.0f, 288.0f), Gui::Point(1024.0f, 576.0f));
  Gui::BaseItem item(new Gui::WebcamItemImpl(nullptr));
  auto* pWebcam = static_cast<Gui::WebcamItemImpl*>(item.Get());
  EXPECT_EQ(pWebcam->Submit(7, Gui::Placement()), 7);
  pWebcam->ReleaseResources();
  EXPECT_EQ(pWebcam->GetWebcamInstance(), nullptr);
  Gui::Placement at;
  at.tx = 40.0f;
  at.ty = -30.0f;
  const Gui::Placement feed = Gui::WebcamItemImpl::FeedPlacement(at);
  EXPECT_FLOAT_EQ(feed.tx, 512.0f - 212.0f);
  EXPECT_FLOAT_EQ(feed.ty, -288.0f + 108.0f);
  EXPECT_FLOAT_EQ(feed.a, 1.0f);
  EXPECT_FLOAT_EQ(Gui::WebcamItemImpl::kFeedWidth, 176.0f);
  EXPECT_FLOAT_EQ(Gui::WebcamItemImpl::kFeedHeight, 144.0f);
  // Without a resource manager no instance is made and nothing is held.
  pWebcam->StartWebcam(3, at);
  EXPECT_EQ(pWebcam->GetWebcamInstance(), nullptr);
  item.Release();
  Gui::GuiScreenShutdown();
}

// With a resource manager the feed's movie instance is made in the mode's
// layers and placed as the 176 x 144 rectangle; starting again reports the
// held instance and releases it first: six starts, a frame apart, in a pool
// of four instances each get one.
TEST(GuiWebcamItemTest, StartingAgainReleasesTheHeldInstanceFirst) {
  xrmbundletest::StartClasses();
  xrmtest::GrmTestScope scope;
  XGraphicalResourceManager::RegisterKindPool(kRDT_Custom, &XCustomDescriptor::GetPool());
  scope.pGrm->SetMaxInstances(kRDT_Custom, 4);
  scope.Start();
  QebPtr<XCustomDescriptor> pResource;
  pResource.Attach(xrmbundletest::NewCustom("MovieInstance", -1, 0, -1, -1));
  ASSERT_EQ(pResource->Load(), 0);
  ASSERT_EQ(scope.pGrm->RegisterDescriptor(pResource.Get()), 0);
  Gui::GuiScreenInit(Gui::Point(512.0f, 288.0f), Gui::Point(1024.0f, 576.0f));
  Gui::ScreenMode mode;
  mode.pszPass = "L0";
  ASSERT_TRUE(Gui::PushMode(mode));
  {
    Gui::BaseItem item(new Gui::WebcamItemImpl(nullptr));
    auto* pWebcam = static_cast<Gui::WebcamItemImpl*>(item.Get());
    pWebcam->StartWebcam(2, Gui::Placement());
    ASSERT_NE(pWebcam->GetWebcamInstance(), nullptr);
    XMatrix43f matrix;
    ASSERT_GE(static_cast<XGraphBasedInstance*>(pWebcam->GetWebcamInstance())->GetNodeMatrix(matrix), 0);
    const GuiScreenMode feed = Gui::GetMode().transform * Gui::WebcamItemImpl::FeedPlacement(Gui::Placement());
    EXPECT_FLOAT_EQ(matrix.m41, feed.t[0]);
    EXPECT_FLOAT_EQ(matrix.m11, feed.At(0, 0) * 176.0f);
    EXPECT_FLOAT_EQ(matrix.m22, feed.At(1, 1) * 144.0f);
    QebAssertCapture asserts;
    for (int32_t i = 0; i < 5; ++i) {
      scope.pGrm->FlushPendingFrees();  // a frame's end: released instances go back
      pWebcam->StartWebcam(2, Gui::Placement());
      EXPECT_NE(pWebcam->GetWebcamInstance(), nullptr) << i;
    }
    EXPECT_EQ(asserts.Count(), 5u);
    EXPECT_TRUE(asserts.HasExpression("m_WebcamInstance == NULL"));
    pWebcam->ReleaseResources();
    EXPECT_EQ(pWebcam->GetWebcamInstance(), nullptr);
  }
  Gui::PopMode();
  Gui::GuiScreenShutdown();
}

}  // namespace guiwebcam
