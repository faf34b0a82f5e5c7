// The scene records whose scenes are still to come: each as static storage
// builds it, and as its reset leaves it after a visit that filled it.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "game/frontend/WeaponPanelTeam.h"
#include "game/uicallbacks/UICB_Scene_ControllerRemap.h"
#include "game/uicallbacks/UICB_Scene_LocalLobby.h"
#include "game/uicallbacks/UICB_Scene_MainGame.h"
#include "game/uicallbacks/UICB_Scene_NetworkConnectionDialog.h"
#include "game/uicallbacks/UICB_Scene_OnlineLobby.h"
#include "game/uicallbacks/UICB_Scene_OnlineMidLobby.h"
#include "game/uicallbacks/UICB_Scene_PadDiscovery.h"
#include "game/uicallbacks/UICB_Scene_SearchFor1v1PlayersDialog.h"
#include "game/uicallbacks/UICB_Scene_SearchForFree4AllPlayersDialog.h"
#include "game/uicallbacks/UICB_SharedFlags.h"
#include "qeb/qebplatform/QebPlatformGopherImpl.h"

namespace {

// Any address will do for a pointer the scene would have found.
template <typename T>
T* Fake() {
  // Each type T gets its own slot, so two calls with the same T return the same non-null address.
  // The slot is an int, not a T: the pointer may be stored and compared with null but must not be
  // dereferenced.
  static int s_iSlot = 0;
  return reinterpret_cast<T*>(&s_iSlot);
}

// One row of the table. The test runs the four functions in the order start-up check, fill, reset,
// final check, and each works directly on a global record, so a row needs no arguments. The
// start-up check holds only while nothing in the process has yet filled or reset that record.
struct RecordCase {
  const char* pszName;
  // The record as the program starts (the global itself: nothing has run
  // its scene yet).
  std::function<void()> expectStartUp;
  // A visit: the scene fills the record.
  std::function<void()> fill;
  std::function<void()> reset;
  // Separate from the start-up check because the two states can differ: the one-opponent record
  // starts with a resend time of -1 and is reset to 0.
  std::function<void()> expectAfterReset;
};

// Serves as both the start-up and the after-reset check, since this record has the same values in
// both states. The two flags that live outside the record are checked in the table row instead.
void ExpectNetworkConnectionClear() {
  const UICB_NetworkConnectionDialogData& d = gUICB_NetworkConnectionDialog_DATA;
  EXPECT_EQ(d.m_pFlowScene, nullptr);
  EXPECT_EQ(d.m_pScene, nullptr);
  EXPECT_EQ(d.m_pCaller, nullptr);
  EXPECT_EQ(d.m_pMasterMenu, nullptr);
  EXPECT_EQ(d.m_pCancelButton, nullptr);
  EXPECT_EQ(d.m_eState, UICB_SND_State_Init);
  EXPECT_EQ(d.m_iLastResult, 0);
  EXPECT_EQ(d.m_fStartTime, 0.0f);
  EXPECT_FALSE(d.m_TextVerifyGopher.IsValid());
  EXPECT_EQ(d.m_uTeamCount, 0u);
  EXPECT_TRUE(d.m_Text.IsEmpty());
  EXPECT_FALSE(d.m_TextVerifyRequest.IsValid());
  EXPECT_TRUE(d.m_TextVerifyList.empty());
  EXPECT_FALSE(d.m_bWaitingForInvite);
}

// The expected resend time is a parameter because it is the one value that depends on the moment:
// -1 at start-up, 0 after a reset.
void Expect1v1Clear(float fResendTime) {
  const UICB_Search1v1PlayersDialogData& d = gUICB_Search1v1PlayersDialog_DATA;
  // The casts give pointers of different types one common type, which the braced list needs for
  // its element type to be deduced. A failure here does not say which of the pointers was set.
  for (const void* p : {static_cast<const void*>(d.m_pFlowScene), static_cast<const void*>(d.m_pScene),
                        static_cast<const void*>(d.m_pCaller), static_cast<const void*>(d.m_pMasterMenu),
                        static_cast<const void*>(d.m_pNetworkMessage), static_cast<const void*>(d.m_pCancelButton)})
    EXPECT_EQ(p, nullptr);
  EXPECT_EQ(d.m_iState, 0);
  EXPECT_EQ(d.m_iResult, 0);
  EXPECT_EQ(d.m_fResendTime, fResendTime);
}

void ExpectFree4AllClear() {
  const UICB_SearchFree4AllPlayersDialogData& d = gUICB_SearchFree4AllPlayersDialog_DATA;
  EXPECT_EQ(d.m_pFlowScene, nullptr);
  EXPECT_EQ(d.m_pScene, nullptr);
  EXPECT_EQ(d.m_pCaller, nullptr);
  EXPECT_EQ(d.m_pMasterMenu, nullptr);
  EXPECT_EQ(d.m_pCancelButton, nullptr);
  EXPECT_EQ(d.m_iState, 0);
  EXPECT_EQ(d.m_iResult, 0);
  EXPECT_EQ(d.m_fStartTime, 0.0f);
  EXPECT_EQ(d.m_fReadyDeadline, 0.0f);
}

void ExpectLocalLobbyClear() {
  const UICB_LocalLobbyData& d = gUICB_LocalLobbyCallback_DATA;
  for (const void* p : {static_cast<const void*>(d.m_pFlowScene), static_cast<const void*>(d.m_pScene),
                        static_cast<const void*>(d.m_pCaller), static_cast<const void*>(d.m_pEnterGameButton),
                        static_cast<const void*>(d.m_pFadePoly), static_cast<const void*>(d.m_pDirtyActionGroup),
                        static_cast<const void*>(d.m_pRLGSkyBox), static_cast<const void*>(d.m_pMaster),
                        static_cast<const void*>(d.m_pListener)})
    EXPECT_EQ(p, nullptr);
  EXPECT_FALSE(d.m_bDirty);
  // Only the length is checked here; that the storage survives is checked in the table row.
  EXPECT_TRUE(d.m_DialogMenus.empty());
}

// This start state is not all zeros: no joining peep, slot -1 and discovery marked as stopped. A
// reset that merely zeroed the record would fail, because it would leave slot 0 and a discovery
// that counts as running.
void ExpectPadDiscoveryStart() {
  const UICB_PadDiscoveryData& d = gUICB_PadDiscovery_DATA;
  EXPECT_EQ(d.m_pFlowScene, nullptr);
  EXPECT_EQ(d.m_pScene, nullptr);
  EXPECT_EQ(d.m_pCaller, nullptr);
  EXPECT_EQ(d.m_pNavBack, nullptr);
  EXPECT_EQ(d.m_pLoadingIcon, nullptr);
  EXPECT_EQ(d.m_JoiningPeep, UserMan::kNoPeep);
  EXPECT_EQ(d.m_iJoinedSlot, -1);
  EXPECT_FALSE(d.m_UserSelectorRequest.IsValid());
  EXPECT_TRUE(d.m_bDiscoveryStopped);
  EXPECT_FALSE(d.m_bJoinDone);
  EXPECT_FALSE(d.m_bTeamsPending);
}

// A template because the two lobby records are separate types that share these member names. It
// leaves out m_AppliedRules on purpose: a reset keeps them, as a later test shows.
template <typename Lobby>
void ExpectLobbyCleared(const Lobby& d) {
  for (const void* p : {static_cast<const void*>(d.m_pFlowScene), static_cast<const void*>(d.m_pScene),
                        static_cast<const void*>(d.m_pCaller), static_cast<const void*>(d.m_pFadePoly),
                        static_cast<const void*>(d.m_pRLGSkyBoxHost), static_cast<const void*>(d.m_pRLGSkyBoxGuest),
                        static_cast<const void*>(d.m_pMaster), static_cast<const void*>(d.m_pUGCLoadingPreviewer),
                        static_cast<const void*>(d.m_pUGCPreviewTexture), static_cast<const void*>(d.m_pUGCPreviewAsset),
                        static_cast<const void*>(d.m_pDownloadHandler)})
    EXPECT_EQ(p, nullptr);
  EXPECT_FALSE(d.m_bRulesChanged);
  EXPECT_FALSE(d.m_bEntered);
  EXPECT_FALSE(d.m_bDownloading);
  EXPECT_FALSE(d.m_bStartHandled);
  EXPECT_EQ(d.m_uPreviewId, 0u);
}

// Adds the members that the shared lobby check does not cover.
void ExpectOnlineLobbyClear() {
  const UICB_OnlineLobbyData& d = gUICB_OnlineLobby_DATA;
  ExpectLobbyCleared(d);
  EXPECT_EQ(d.m_pListener, nullptr);
  EXPECT_EQ(d.m_pReadyBtn, nullptr);
  EXPECT_TRUE(d.m_DialogMenus.empty());
}

void ExpectControllerRemapStart() {
  const UICB_ControllerRemapData& d = gUICB_ControllerRemap_DATA;
  EXPECT_EQ(d.m_pFlowScene, nullptr);
  EXPECT_EQ(d.m_pScene, nullptr);
  EXPECT_EQ(d.m_pCaller, nullptr);
  EXPECT_EQ(d.m_pMaster, nullptr);
  // The start value is 2, not 0. The fill sets 0, so the reset has to write the 2 back.
  EXPECT_EQ(d.m_iControllerType, 2);
  EXPECT_TRUE(d.m_ControllerName.IsEmpty());
  EXPECT_FALSE(d.m_ControlMap);
  EXPECT_FALSE(d.m_ActionMap);
  // Goes through the whole array, although the fill sets only entry 1.
  for (const QebScript::Datum* p : d.m_pPendingDataToChange) EXPECT_EQ(p, nullptr);
  EXPECT_EQ(d.m_iBindingKind, 0);
  EXPECT_FALSE(d.m_bInputLocked);
}

// Builds the table afresh on each call; the lambdas capture nothing and reach the records through
// their globals. In a new row, give each filled member a value unlike its cleared one, or the
// check after the reset proves nothing for it.
std::vector<RecordCase> Cases() {
  return {
      {"network connection dialog", ExpectNetworkConnectionClear,
       [] {
         UICB_NetworkConnectionDialogData& d = gUICB_NetworkConnectionDialog_DATA;
         d.m_pMasterMenu = Fake<cVI2_2DP>();
         d.m_pCancelButton = Fake<cVI2_2DP>();
         d.m_eState = UICB_SND_State_Error;
         d.m_iLastResult = -1;
         d.m_fStartTime = 12.5f;
         // Gives the reset a handle to drop; IsValid() has to be false afterwards.
         d.m_TextVerifyGopher = QebPlatform::Gopher(new QebPlatform::GopherImpl(7));
         d.m_uTeamCount = 3;
         d.m_Text = "Team One";
         d.m_TextVerifyList.resize(4);
         d.m_bWaitingForInvite = true;
         // These two globals are not part of the record, yet ResetData sets them too, and to
         // opposite values: the first to false, the second to true. The fill therefore puts each
         // at the other value first.
         gUICB_bConnectionCheckForLeaderboards = true;
         g_bOnlineResetDone = false;
       },
       UICB_Scene_NetworkConnectionDialog::ResetData,
       [] {
         ExpectNetworkConnectionClear();
         EXPECT_FALSE(gUICB_bConnectionCheckForLeaderboards);
         EXPECT_TRUE(g_bOnlineResetDone);
       }},
      {"search for one opponent", [] { Expect1v1Clear(-1.0f); },
       [] {
         UICB_Search1v1PlayersDialogData& d = gUICB_Search1v1PlayersDialog_DATA;
         d.m_pNetworkMessage = Fake<cVI2_2DP>();
         d.m_iState = 11;
         d.m_iResult = -15;
         // The reset takes this from 33 to 0, not back to the -1 of start-up.
         d.m_fResendTime = 33.0f;
       },
       UICB_Scene_SearchFor1v1PlayersDialog::Reset, [] { Expect1v1Clear(0.0f); }},
      {"search for free-for-all", ExpectFree4AllClear,
       [] {
         UICB_SearchFree4AllPlayersDialogData& d = gUICB_SearchFree4AllPlayersDialog_DATA;
         d.m_pCancelButton = Fake<cVI2_2DP>();
         d.m_iState = 6;
         d.m_iResult = -2;
         d.m_fStartTime = 1.0f;
         d.m_fReadyDeadline = 4.0f;
       },
       UICB_Scene_SearchForFree4AllPlayersDialog::Reset, ExpectFree4AllClear},
      {"local lobby", ExpectLocalLobbyClear,
       [] {
         UICB_LocalLobbyData& d = gUICB_LocalLobbyCallback_DATA;
         d.m_pEnterGameButton = Fake<cVI2_2DP>();
         d.m_pRLGSkyBox = Fake<cVI2_2DTex>();
         d.m_bDirty = true;
         // Six entries force a capacity of at least 6, which the check after the reset looks for.
         // Emptying the vector with clear() keeps that capacity; swapping in a new vector would
         // lose it.
         d.m_DialogMenus.assign(6, Fake<cVI2_2DMenu>());
       },
       UICB_Scene_LocalLobby::Reset,
       [] {
         ExpectLocalLobbyClear();
         // The list's storage is kept for the next visit.
         EXPECT_GE(gUICB_LocalLobbyCallback_DATA.m_DialogMenus.capacity(), 6u);
       }},
      {"pad discovery", ExpectPadDiscoveryStart,
       [] {
         UICB_PadDiscoveryData& d = gUICB_PadDiscovery_DATA;
         d.m_pNavBack = Fake<cVI2_2DP>();
         d.m_JoiningPeep = 2;
         d.m_iJoinedSlot = 3;
         d.m_UserSelectorRequest = QebPlatform::Gopher(new QebPlatform::GopherImpl(9));
         d.m_bDiscoveryStopped = false;
         d.m_bJoinDone = true;
         d.m_bTeamsPending = true;
       },
       UICB_Scene_PadDiscovery::Reset, ExpectPadDiscoveryStart},
      {"online lobby", ExpectOnlineLobbyClear,
       [] {
         UICB_OnlineLobbyData& d = gUICB_OnlineLobby_DATA;
         d.m_pListener = Fake<cVI2_2DMenu>();
         d.m_pRLGSkyBoxGuest = Fake<cVI2_2DTex>();
         d.m_DialogMenus.assign(11, Fake<cVI2_2DMenu>());
         // The id needs more than 32 bits: its upper half is 0xABC. A reset that cleared just the
         // lower half would leave a value other than 0 and be caught.
         d.m_uPreviewId = 0xABCDEF01234ull;
         d.m_bDownloading = true;
         d.m_bEntered = true;
         d.m_bRulesChanged = true;
         // The reset leaves this seed in place, so it stays in the global after this row. The test
         // of the applied rules writes its own seed before it reads one.
         d.m_AppliedRules.SetWorldSeed(4242);
       },
       UICB_Scene_OnlineLobby::Reset, ExpectOnlineLobbyClear},
      {"online mid-match lobby",
       [] {
         // The sync flag is checked beside the shared helper because it belongs to this record's
         // row and has to be true, while the helper expects its flags to be false.
         ExpectLobbyCleared(gUICB_OnlineMidLobby_DATA);
         EXPECT_TRUE(gUICB_OnlineMidLobby_DATA.m_bForceOptionSync);
       },
       [] {
         UICB_OnlineMidLobbyData& d = gUICB_OnlineMidLobby_DATA;
         d.m_pMaster = Fake<cVI2_2DP>();
         d.m_pUGCPreviewTexture = Fake<cVI2_2DTex>();
         d.m_uPreviewId = 77;
         d.m_bStartHandled = true;
       },
       UICB_Scene_OnlineMidLobby::Reset,
       [] {
         // Every visit's first option sync runs, changed options or not.
         ExpectLobbyCleared(gUICB_OnlineMidLobby_DATA);
         EXPECT_TRUE(gUICB_OnlineMidLobby_DATA.m_bForceOptionSync);
       }},
      {"controller remap", ExpectControllerRemapStart,
       [] {
         UICB_ControllerRemapData& d = gUICB_ControllerRemap_DATA;
         d.m_pMaster = Fake<cVI2_2DP>();
         d.m_iControllerType = 0;
         d.m_ControllerName = "Keyboard";
         d.m_ControlMap = QebPtr<QebScript::Datum>(new QebScript::Datum());
         d.m_ActionMap = QebPtr<QebScript::Datum>(new QebScript::Datum());
         // A raw pointer to the datum that m_ActionMap holds. The reset has to clear it along with
         // the map, since a pointer kept after the datum is released would dangle.
         d.m_pPendingDataToChange[1] = d.m_ActionMap.Get();
         d.m_iBindingKind = 4;
         d.m_bInputLocked = true;
       },
       UICB_Scene_ControllerRemap::Reset, ExpectControllerRemapStart},
  };
}

}  // namespace

// The rows do not depend on each other, as each fills and resets its own record. The checks do not
// stop the test on failure, so one bad row still lets the later ones run, and the trace names the
// row.
TEST(UICB_SceneRecordsTest, EachRecordStartsWithItsValuesAndItsResetClearsAVisit) {
  for (const RecordCase& c : Cases()) {
    SCOPED_TRACE(c.pszName);
    {
      // The inner block ends this trace before the fill, so a later failure is not labelled as a
      // start-up one.
      SCOPED_TRACE("at start-up");
      c.expectStartUp();
    }
    c.fill();
    c.reset();
    {
      SCOPED_TRACE("after a visit and its reset");
      c.expectAfterReset();
    }
  }
}

// The two lobbies get different seeds, so a reset that wrote one lobby's rules into the other
// would show up.
TEST(UICB_SceneRecordsTest, TheLobbiesKeepTheirAppliedRulesAcrossAReset) {
  gUICB_OnlineLobby_DATA.m_AppliedRules.SetWorldSeed(123456u);
  gUICB_OnlineMidLobby_DATA.m_AppliedRules.SetWorldSeed(654321u);
  // Raised so that the reset is seen to drop the change mark while the rules it refers to stay.
  gUICB_OnlineLobby_DATA.m_bRulesChanged = true;
  UICB_Scene_OnlineLobby::Reset();
  UICB_Scene_OnlineMidLobby::Reset();
  EXPECT_FALSE(gUICB_OnlineLobby_DATA.m_bRulesChanged);
  EXPECT_EQ(gUICB_OnlineLobby_DATA.m_AppliedRules.GetWorldSeed(), 123456u);
  EXPECT_EQ(gUICB_OnlineMidLobby_DATA.m_AppliedRules.GetWorldSeed(), 654321u);
}

// The HUD's record and the panel team as the program starts: the team
// panel shown, the low-time pulse armed, no weapons panel open.
TEST(UICB_SceneRecordsTest, TheHudStartsWithNoPanelTeamAndItsTwoFlagsSet) {
  // A new local record shows the default values whatever other tests have done to the global one,
  // so this part does not depend on test order.
  const UICB_MainGameData fresh;
  EXPECT_EQ(fresh.m_iTeamPanelState, 1);
  EXPECT_TRUE(fresh.m_bLowTimePulseActive);
  EXPECT_EQ(fresh.m_pHUD, nullptr);
  EXPECT_EQ(fresh.m_iHudState, 0);
  // The panel team is kept outside the HUD record, and ResetData has to put it back to -1 as well.
  WeaponPanelTeam::Set(2);
  // Both values differ from the defaults of 1 and true, so the checks below pass only if ResetData
  // writes them.
  gUICB_MainGame_DATA.m_iTeamPanelState = 3;
  gUICB_MainGame_DATA.m_bLowTimePulseActive = false;
  UICB_Scene_MainGame::ResetData();
  EXPECT_EQ(WeaponPanelTeam::Get(), -1);
  EXPECT_EQ(gUICB_MainGame_DATA.m_iTeamPanelState, 1);
  EXPECT_TRUE(gUICB_MainGame_DATA.m_bLowTimePulseActive);
}
