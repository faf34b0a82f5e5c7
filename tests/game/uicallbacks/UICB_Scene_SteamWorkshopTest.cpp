// The workshop screen on a standalone scene over a workshop in memory:
// a refresh with nothing to update says so and okay ends the screen; yes
// on available updates downloads them to the completed layout; a failed
// check shows the error dialog, whose button goes back to idle, where a
// refresh works again; cancel while checking closes the dialog and ends the
// screen; a refresh press outside idle does nothing; a missing element is
// reported and the entry goes on.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "UICBSceneTestSupport.h"
#include "common/ui/cVI2_2DSystem.h"
#include "common/ui/cVI2_2DTxt.h"
#include "common/ui/cVI2_TitledFrame.h"
#include "game/netplay/UGCManager.h"
#include "game/uicallbacks/UICB_SceneSupport.h"
#include "game/uicallbacks/UICB_Scene_SteamWorkshop.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "tests/game/netplay/UGCTestSupport.h"

namespace {

namespace workshop = UICB_Scene_SteamWorkshop;
using UICBInterface_ALL_SCENE::UICallback_SteamWorkshop;

// Each test steps two things by hand: the screen, one state per update message, and the in-memory
// store, whose answers arrive only through Settle. Nothing runs between those calls, so a test can
// stop in any state and look at it. The screen's state sits in the global gUICB_SteamWorkshop_DATA
// and the content manager is a singleton, so both outlive a test and have to be put back in
// TearDown.
class UICBSteamWorkshopTest : public uicbtest::SceneTest {
 protected:
  void SetUp() override {
    uicbtest::SceneTest::SetUp();
    m_Root = std::filesystem::temp_directory_path() / "uicb_steam_workshop";
    // A run that was cut short may have left files here, and a stale level.bin would satisfy the
    // download test's exists() check without any download.
    std::filesystem::remove_all(m_Root);
    std::filesystem::create_directories(m_Root / "levels");
    UGCManager& content = UGCManager::GetInstance();
    content.Reset();
    content.SetStore(&m_Store);
    content.SetHostFolder("userLevels:/", (m_Root / "levels").string() + "/");
    // The whole tree has to stand before the enter message below, because the screen looks its
    // elements up by name on entry and keeps the pointers.
    m_pMaster = Item("MNU_Master", nullptr, VI2UI_TYPE_MENU);
    m_pDialog = Item("MNU_DownloadDialog", m_pMaster, VI2UI_TYPE_MENU);
    m_pError = Item("MNU_NetworkErrorDialog", m_pMaster, VI2UI_TYPE_MENU);
    m_pTitle = Item("TXT_Download_Title", m_pDialog, VI2UI_TYPE_TEXT);
    m_pBody = Item("TXT_Download_Body", m_pDialog, VI2UI_TYPE_TEXT);
    Item("TXT_Error_Body", m_pError, VI2UI_TYPE_TEXT);
    m_pCancel = Item("BTN_Download_Cancel", m_pDialog, VI2UI_TYPE_BUTTON);
    m_pOkay = Item("BTN_Download_Accept", m_pDialog, VI2UI_TYPE_BUTTON);
    m_pRefresh = Item("BTN_Refresh", m_pMaster, VI2UI_TYPE_BUTTON);
    m_pErrorOK = Item("BTN_ERROR_OK", m_pError, VI2UI_TYPE_BUTTON);
    m_pEnd = Event(m_pMaster, UICB_SceneSupport::kEvent_User2);
    ASSERT_EQ(UICallback_SteamWorkshop(Caller(), VI2CB_MSG_ENTER), 1);
  }
  void TearDown() override {
    // The screen leaves first, while its items and the manager's store still exist.
    UICallback_SteamWorkshop(Caller(), VI2CB_MSG_EXIT);
    UGCManager& content = UGCManager::GetInstance();
    content.Reset();
    // m_Store dies with the fixture but the manager lives on, so it must not keep the pointer.
    content.SetStore(nullptr);
    std::filesystem::remove_all(m_Root);
    uicbtest::SceneTest::TearDown();
  }
  static int State() { return gUICB_SteamWorkshop_DATA.m_iState; }
  void Update() { UICallback_SteamWorkshop(Caller(), VI2CB_MSG_UPDATE); }
  // One update in which the item is pressed.
  void Press(cVI2_2DP* pItem) {
    // The screen reads a press as the focused item together with the last input code, so both are
    // set before the update. Since that update is part of the press, the state checked straight
    // after Press is already the one the press led to.
    cVI2_2DSystem::GetInstance()->GetNavigation().SetFocusedItem(pItem);
    UICB_SceneSupport::SetLastInputCode(11);
    Update();
  }
  // Hands over the store's pending answers one by one, letting the manager digest each, until none
  // is left. The screen itself is not stepped, so it notices the outcome only in the next Update.
  void Settle() {
    while (m_Store.Deliver()) UGCManager::GetInstance().Update();
  }
  // Looks at this item's own flag alone, not at the menu that holds it.
  static bool Active(const cVI2_2DP* pItem) { return (pItem->GetFlags() & cVI2_2DP::kFlagActive) != 0; }
  static std::string Token(const cVI2_2DP* pItem) {
    // The item's type picks the cast: text items carry a localise token, everything else is taken
    // as a titled frame. Only those two kinds may be passed in; a plain plate has to be read
    // through its label.
    const cVUZ_String& token = pItem->GetType() == VI2UI_TYPE_TEXT
                                   ? static_cast<const cVI2_2DTxt*>(pItem)->GetLocaliseToken()
                                   : static_cast<const cVI2_TitledFrame*>(pItem)->GetTitleToken();
    // A std::string must not be built from a null pointer, so an unset token reads as "".
    return token.c_str() ? token.c_str() : "";
  }
  // The dialog's layout: title, body, whether yes shows, the cancel label.
  std::string Layout() const {
    // Compares localisation tokens, not translated text. The yes part appears only while the
    // accept button is active, so "FE.No.Updates.Title FE.No.Updates.Body Gui.Common.Okay" also
    // proves that yes is hidden.
    return Token(m_pTitle) + " " + Token(m_pBody) + (Active(m_pOkay) ? " yes:" + Token(m_pOkay) : "") + " " +
           Token(m_pCancel);
  }

  std::filesystem::path m_Root;
  ugctest::MemoryWorkshop m_Store;
  cVI2_2DP* m_pMaster = nullptr;
  cVI2_2DP* m_pDialog = nullptr;
  cVI2_2DP* m_pError = nullptr;
  cVI2_2DP* m_pTitle = nullptr;
  cVI2_2DP* m_pBody = nullptr;
  cVI2_2DP* m_pCancel = nullptr;
  cVI2_2DP* m_pOkay = nullptr;
  cVI2_2DP* m_pRefresh = nullptr;
  cVI2_2DP* m_pErrorOK = nullptr;
  cVI2_2DEvent* m_pEnd = nullptr;
};

TEST_F(UICBSteamWorkshopTest, NothingToUpdateIsSaidAndOkayEndsTheScreen) {
  // The page opens with neither dialog standing.
  EXPECT_FALSE(Active(m_pDialog));
  EXPECT_FALSE(Active(m_pError));
  Update();
  EXPECT_EQ(State(), workshop::kState_Idle);
  Press(m_pRefresh);
  EXPECT_EQ(State(), workshop::kState_StartCheck);
  EXPECT_EQ(UICB_SceneSupport::GetLastInputCode(), 0);  // taken
  Update();
  EXPECT_TRUE(Active(m_pDialog));
  EXPECT_EQ(Layout(), "FE.Title.Updating FE.Body.Updating Gui.Common.Cancel");
  // The store has answered, but the screen still stands in its checking state until the update
  // below.
  Settle();
  Update();
  EXPECT_EQ(State(), workshop::kState_ShowNone);
  Update();
  EXPECT_EQ(Layout(), "FE.No.Updates.Title FE.No.Updates.Body Gui.Common.Okay");
  Press(m_pRefresh);  // only idle takes a refresh
  EXPECT_EQ(State(), workshop::kState_WaitNone);
  // The okay of this layout is the cancel button under another label.
  Press(m_pCancel);
  EXPECT_EQ(State(), workshop::kState_Close);
  // The press only chose the closing state; this update hides the dialog, starts the end event and
  // returns to idle.
  Update();
  EXPECT_EQ(State(), workshop::kState_Idle);
  EXPECT_FALSE(Active(m_pDialog));
  EXPECT_TRUE(m_pEnd->IsActive());
}

TEST_F(UICBSteamWorkshopTest, YesDownloadsTheUpdatesToTheCompletedLayout) {
  // The id 21 comes back as the folder name: the package's level.bin is expected at
  // levels/21/level.bin.
  auto& item = m_Store.Items[21];
  item.Tags = "Level";
  item.Package = ugctest::StoredZip({{"CustomUGC.udf", "Header = { }"}, {"level.bin", "LEVEL"}});
  m_Store.Subscribed = {21};
  Press(m_pRefresh);
  Update();
  Settle();
  Update();
  EXPECT_EQ(State(), workshop::kState_ShowAvailable);
  Update();
  EXPECT_EQ(Layout(), "FE.Updates.Available.Title FE.Updates.Available.Body yes:Gui.Common.Yes Gui.Common.No");
  Update();
  EXPECT_EQ(State(), workshop::kState_WaitYesNo);
  Press(m_pOkay);
  EXPECT_EQ(State(), workshop::kState_StartDownloads);
  Update();
  EXPECT_EQ(Layout(), "FE.Downloading.Title FE.Downloading.Body Gui.Common.Cancel");
  EXPECT_EQ(State(), workshop::kState_Downloading);
  // No Settle has run since the downloads were asked for, so nothing can have arrived and the
  // state must hold.
  Update();
  EXPECT_EQ(State(), workshop::kState_Downloading);  // until the downloads end
  Settle();
  Update();
  EXPECT_EQ(State(), workshop::kState_ShowComplete);
  Update();
  EXPECT_EQ(Layout(), "FE.Downloading.Completed.Title FE.Downloading.Completed.Body Gui.Common.Okay");
  EXPECT_TRUE(std::filesystem::exists(m_Root / "levels" / "21" / "level.bin"));
  Press(m_pCancel);
  Update();
  EXPECT_TRUE(m_pEnd->IsActive());
}

TEST_F(UICBSteamWorkshopTest, AFailedCheckShowsTheErrorDialogWhoseButtonGoesBackToIdle) {
  QebAssertCapture asserts;  // the manager reports the store's failure
  // Set before the press, so that the check this refresh starts is the one that fails.
  m_Store.iEnumResult = 16;
  Press(m_pRefresh);
  Update();
  Settle();
  Update();
  EXPECT_EQ(State(), workshop::kState_ShowError);
  Update();
  EXPECT_FALSE(Active(m_pDialog));
  EXPECT_TRUE(Active(m_pError));
  Press(m_pRefresh);  // the error waits for its own button
  EXPECT_EQ(State(), workshop::kState_ErrorShown);
  Press(m_pErrorOK);
  EXPECT_EQ(State(), workshop::kState_Idle);
  EXPECT_FALSE(Active(m_pError));
  // Unlike okay and cancel, the error's button leaves the end event alone: the player stays on the
  // screen and can refresh again.
  EXPECT_FALSE(m_pEnd->IsActive());
  m_Store.iEnumResult = 1;
  Press(m_pRefresh);
  EXPECT_EQ(State(), workshop::kState_StartCheck);
}

TEST_F(UICBSteamWorkshopTest, CancelWhileCheckingClosesTheDialogAndEndsTheScreen) {
  Press(m_pRefresh);
  Update();
  ASSERT_EQ(State(), workshop::kState_Checking);
  // Without a Settle the check has no answer, which keeps it running for the cancel below.
  Update();
  EXPECT_EQ(State(), workshop::kState_Checking);  // no answer yet
  Press(m_pCancel);
  EXPECT_EQ(State(), workshop::kState_Close);
  Update();
  EXPECT_FALSE(Active(m_pDialog));
  EXPECT_TRUE(m_pEnd->IsActive());
  // Closing hides the dialog but leaves its texts, so they still show the checking layout and no
  // result replaced it.
  EXPECT_EQ(Layout(), "FE.Title.Updating FE.Body.Updating Gui.Common.Cancel");
}

TEST_F(UICBSteamWorkshopTest, AMissingElementIsReportedAndTheProbeTouchesNothing) {
  // Elements are looked up only on entry, so the screen has to leave and enter again to miss the
  // button.
  UICallback_SteamWorkshop(Caller(), VI2CB_MSG_EXIT);
  ASSERT_TRUE(m_pScene->RemoveItemAnywhere(m_pErrorOK));
  QebAssertCapture asserts;
  ASSERT_EQ(UICallback_SteamWorkshop(Caller(), VI2CB_MSG_ENTER), 1);
  // The captured expression is the assert's source text, message included, so rewording the assert
  // in the screen means changing this string too.
  EXPECT_TRUE(asserts.HasExpression(
      "gUICB_SteamWorkshop_DATA.m_pErrorOK && \"Missing BTN_ERROR_OK from Steam workshop screen\""));
  EXPECT_EQ(gUICB_SteamWorkshop_DATA.m_pErrorOK, nullptr);
  EXPECT_EQ(gUICB_SteamWorkshop_DATA.m_pRefreshBtn, m_pRefresh);
  // Forces a state that entry does not leave behind, so a probe (no caller, message 0) that
  // started the screen over would show.
  gUICB_SteamWorkshop_DATA.m_iState = workshop::kState_ErrorShown;
  EXPECT_EQ(UICallback_SteamWorkshop(nullptr, 0), 1);
  EXPECT_EQ(State(), workshop::kState_ErrorShown);
}

// Buttons that are plain plates, each with its label as a text item inside
// it (as the shipped page has them): each layout's button titles reach the
// labels, and nothing else inside a plate is touched.
TEST_F(UICBSteamWorkshopTest, APlateButtonsLabelIsTheTextItemItHolds) {
  UICallback_SteamWorkshop(Caller(), VI2CB_MSG_EXIT);
  // From here m_pCancel and m_pOkay name removed items. The test uses its own pointers and avoids
  // Layout(), which reads through those two.
  ASSERT_TRUE(m_pScene->RemoveItemAnywhere(m_pCancel));
  ASSERT_TRUE(m_pScene->RemoveItemAnywhere(m_pOkay));
  cVI2_2DP* pCancel = Item("BTN_Download_Cancel", m_pDialog);
  cVI2_2DP* pOkay = Item("BTN_Download_Accept", m_pDialog);
  // A child that is not text, added ahead of the label: the search for the label has to pass over
  // it.
  Item("PLT_Shade", pCancel);
  cVI2_2DP* pCancelLabel = Item("TXT_Download_Cancel", pCancel, VI2UI_TYPE_TEXT);
  cVI2_2DP* pOkayLabel = Item("TXT_Download_Accept", pOkay, VI2UI_TYPE_TEXT);
  // A further text item after the label; its token must stay empty, as only one text per plate is
  // the label.
  cVI2_2DP* pSecond = Item("TXT_Second", pOkay, VI2UI_TYPE_TEXT);
  ASSERT_EQ(UICallback_SteamWorkshop(Caller(), VI2CB_MSG_ENTER), 1);
  m_Store.Subscribed = {7};
  m_Store.Items[7].Tags = "Level";
  m_Store.Items[7].Package = ugctest::StoredZip({{"CustomUGC.udf", "Header = { }"}, {"level.bin", "LEVEL"}});
  Press(m_pRefresh);
  Update();
  EXPECT_EQ(Token(pCancelLabel), "Gui.Common.Cancel");
  Settle();
  // The first update takes the check's result, the second shows the layout and moves on to waiting
  // for yes or no.
  Update();
  Update();
  ASSERT_EQ(State(), workshop::kState_WaitYesNo);
  EXPECT_EQ(Token(pOkayLabel), "Gui.Common.Yes");
  EXPECT_EQ(Token(pCancelLabel), "Gui.Common.No");
  EXPECT_EQ(Token(pSecond), "");
  Press(pOkay);
  // Starts the downloads; Settle then delivers them, and the two updates after it notice the end
  // and show the completed layout.
  Update();
  Settle();
  Update();
  Update();
  ASSERT_EQ(State(), workshop::kState_WaitComplete);
  EXPECT_EQ(Token(pCancelLabel), "Gui.Common.Okay");
}

}  // namespace
