// The platform's system pages in the program as `zarns` runs it, on the
// data folder's first match. Between frames, as the platform's own thread
// would, the test posts pages for the game into the matron's incoming pipe:
// a pause request, a translation request, a save request and a results
// block once the match has run a while, and the resume request once the pause has held the
// match clock for a while. The program's own pump must take them: the
// clock stands still while the pause is held and runs again after the
// resume, the translation is answered, the save request reaches the save
// manager and the results block reaches the interface cache through the
// program's own hooks, and the match still plays to a winner and the
// program exits 0. The users' tick reads the store's pad
// binding of the signed-in gamer, and a controller reassignment sent
// through the program's portal comes back as that gamer's new pad. A dialog
// the platform asks for goes up in the flow system's dialog slots and the
// flow raises the system dialog scene for it; accepting the scene's button
// reaches the store as the platform's answer, and the dialog goes down.
// Further runs: a sign-out, an accepted invitation (in a match, and on the
// main menu, where the front end checks it), and the rest of the
// platform's pages (a withdrawn dialog, the keyboard, the in-game menu and
// the sleep notice).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "common/ui/cVI2_2DP.h"
#include "common/ui/cVI2_2DScene.h"
#include "common/ui/cVI2_RFlowScene.h"
#include "common/ui/cVI2_RFlowSystem.h"
#include "game/app/GameApp.h"
#include "game/app/GameState.h"
#include "game/app/GuiTextLib.h"
#include "game/app/InGameTime.h"
#include "game/equipment/InGameHelper.h"
#include "game/frontend/NUI_Cache.h"
#include "game/frontend/TextUtils.h"
#include "game/input/Sibling.h"
#include "game/input/UserMan.h"
#include "game/netplay/NetSetup.h"
#include "game/netplay/Platform.h"
#include "game/netplay/PresenceHelper.h"
#include "game/saves/SaveGameHelper.h"
#include "game/saves/SaveGameMan.h"
#include "game/tasktree/TaskMan.h"
#include "qeb/qebplatform/QebPlatformDataPageImpl.h"
#include "qeb/qebplatform/QebPlatformDocket.h"
#include "qeb/qebplatform/QebPlatformOnlineSteam.h"
#include "qeb/qebplatform/QebPlatformTargetImpl.h"
#include "qeb/qebplatform/QebPlatformSwitchImpl.h"
#include "qeb/xbase/XtsString.h"
#include "shell/QtShell_App.h"
#include "sys/input/SysKeyCodes.h"
#include "sys/input/SysKeyboardSource.h"
#include "sys/store/SysStore.h"
#include "sys/store/SysStoreSocial.h"
#include "tests/shell/ShellProgramRun.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/StoreFriendProcess.h"
#include "tests/support/StoreServiceProcess.h"

namespace {

constexpr const char* kTextKey = "FE.Options.Title";
// Frames between the pause taking hold and the resume request.
constexpr uint32_t kHeldFrames = 120;

struct PagesWatch {
  int iStage = 0;
  uint32_t uPausedFrame = 0;
  uint32_t uFramesHeld = 0;
  uint32_t uSavesBefore = 0;
  uint64_t uSaveGamer = 0;  // the signed-in gamer, whose data the request writes
  bool bSaved = false;
  std::string strResult;
  std::vector<QebPlatform::Docket> items;
  int iPadStage = 0;
  int iDialogStage = 0;
  bool bResultsBlocked = false;
};
PagesWatch g_Pages;

constexpr uint32_t kDialogCode = 77;

// The program's store target (the online part), null before it runs.
const QebPlatform::OnlineSteam* StoreOnline() {
  QebPlatform::MatronImpl* pMatron = Platform::GetMatronRef().GetImpl();
  QebPlatform::SwitchImpl* pSwitch = pMatron != nullptr ? pMatron->GetSwitch() : nullptr;
  if (pSwitch == nullptr || pSwitch->GetTarget() == nullptr) return nullptr;
  return static_cast<const QebPlatform::OnlineSteam*>(pSwitch->GetTarget()->GetOnline());
}

// Whether the store heard an answer to the dialog, with that button when
// one is named.
bool StoreHeardTheAnswer(uint32_t uDialogCode = kDialogCode, const char* pszButton = "FE.OK") {
  const QebPlatform::OnlineSteam* pOnline = StoreOnline();
  if (pOnline == nullptr) return false;
  for (const QebPlatform::OnlineSteam::DialogAnswer& answer : pOnline->GetDialogAnswers())
    if (answer.uDialogCode == uDialogCode && (pszButton == nullptr || answer.strButtonIdent == pszButton)) return true;
  return false;
}

// The slot showing the dialog; an invalid id while none does.
XID TestDialogSlot(uint32_t uDialogCode = kDialogCode) {
  for (uint16_t i = 1; i <= cVI2_RFlowSystem::kDialogs; ++i) {
    const XID id(cVI2_RFlowSystem::kDialogType, i);
    const cVI2_RFlowDialog* pDialog = gRFlowSystem.GetDialog(id);
    if (pDialog != nullptr && pDialog->bInUse && pDialog->iDialogCode == static_cast<int32_t>(uDialogCode))
      return id;
  }
  return XID();
}

// Filled before it enters the pipe, as the platform fills its pages.
bool PostPage(const char* pszForm, const std::function<void(QebPlatform::Docket&)>& fill = {}) {
  QebPlatform::MatronImpl* pMatron = Platform::GetMatronRef().GetImpl();
  QebPlatform::SwitchImpl* pSwitch = pMatron != nullptr ? pMatron->GetSwitch() : nullptr;
  if (pSwitch == nullptr) return false;
  QebPlatform::ImplPtr<QebPlatform::DataPageImpl> page = pSwitch->CreatePage(pszForm);
  if (!page) return false;
  QebPlatform::Docket docket(page.Get());
  if (fill) fill(docket);
  pSwitch->PostMain(page);
  return true;
}

uint32_t LogicalFrame() {
  const TaskMan* pTaskMan = TaskMan::GetInstance();
  return pTaskMan != nullptr ? pTaskMan->GetLogicalFrame() : 0;
}

// The flow's notice for the platform's main-menu request is live.
bool MainMenuNoticeShown() {
  const cVI2_RFlowProcessor& processor = gRFlowSystem.GetProcessor();
  for (size_t i = 0; i < processor.GetLiveCount(); ++i)
    if (const cVI2_RFlowBase* pItem = processor.GetLive(i);
        pItem && std::string(pItem->GetName()) == "Main Menu Requested Notice" && pItem->IsActive())
      return true;
  return false;
}

bool InMatch() {
  const GameState* pState = GameState::GetInstance();
  return pState != nullptr && pState->IsCurrentState(kGameState_InMatch);
}

// The platform's stack is up to its storage and watching. Its objects come
// up on the platform's own pump thread, so on a loaded machine a match can
// be well under way before then: a probe that posts pages or fails the
// store waits for this, not for a frame count.
bool PlatformOnline() {
  return Platform::GetPumpStep() == Platform::kStep_Watch &&
         Platform::GetStorage().GetResult() == QebPlatform::kResult_Running;
}

// Between frames; never asks the program to quit.
bool PagesProbe() {
  PagesWatch& w = g_Pages;
  // The save manager's latest save wrote the requested gamer's data.
  const std::vector<uint64_t>& written = SaveGameMan::GetInstance()->GetLastWritten();
  if (w.iStage >= 1 && w.uSaveGamer != 0 && std::find(written.begin(), written.end(), w.uSaveGamer) != written.end())
    w.bSaved = true;
  // The results block withdrew the interface cache's permission.
  if (const NUI_Cache* pCache = NUI_Cache::GetInstance();
      w.iStage >= 1 && InMatch() && pCache != nullptr && !pCache->m_bResultsAllowed)
    w.bResultsBlocked = true;
  const std::vector<UserMan::PadBinding>& pads = UserMan::GetPadBindings();
  if (w.iPadStage == 0 && InMatch() && !pads.empty()) {
    for (const QebPlatform::Gamer& gamer : Platform::GetPortal().GetGamers())
      if (gamer.GetCode() == pads[0].uGamerCode && UserMan::SendControllerReassignment(Sibling(gamer, 0), 3))
        w.iPadStage = 1;
  } else if (w.iPadStage == 1 && !pads.empty() && pads[0].nPadIndex == 3) {
    w.iPadStage = 2;
  }
  // A dialog the platform asks for, its button pressed once it is up; the
  // answer reaches the store; then the dialog is taken down.
  if (w.iDialogStage == 0 && InMatch() && LogicalFrame() >= 300 && PlatformOnline()) {
    if (PostPage("DialogReq", [](QebPlatform::Docket& page) {
          page.SetUint32("DialogCode", kDialogCode);
          page.SetString("TitleIdent", kTextKey);
          page.SetString("BodyIdent", kTextKey);
          page.SetString("Button1Ident", "FE.OK");
        }))
      w.iDialogStage = 1;
  } else if (w.iDialogStage == 1 && TestDialogSlot().IsValid()) {
    // The flow's exception raises the dialog scene for the record; the
    // user accepts its first button there.
    const cVI2_RFlowDialog* pDialog = gRFlowSystem.GetDialog(TestDialogSlot());
    cVI2_2DP* pButton = pDialog->pScene != nullptr ? pDialog->pScene->FindItemByName("BTN_Button1") : nullptr;
    if (pButton != nullptr) {
      pButton->OnAccept(false, 0);
      w.iDialogStage = 2;
    }
  } else if (w.iDialogStage == 2 && StoreHeardTheAnswer()) {
    w.iDialogStage = 3;
  } else if (w.iDialogStage == 3 && !TestDialogSlot().IsValid()) {
    // Answered, the dialog went down by itself.
    w.iDialogStage = 4;
  }
  switch (w.iStage) {
    case 0: {
      if (!InMatch() || LogicalFrame() < 600) break;
      w.uSavesBefore = SaveGameMan::GetInstance()->GetSaveCount();
      // The signed-in gamer's data changes: the save request writes it.
      const std::vector<QebPlatform::Gamer> gamers = Platform::GetPortal().GetGamers();
      w.uSaveGamer = gamers.empty() ? 0 : gamers.front().GetCode();
      SaveGameHelper::SetSoundVolume(w.uSaveGamer, 0.5f);
      QebPlatform::Docket item(Platform::GetMatronRef().CreateDocket("TranslationItem"));
      item.SetString("Ident", kTextKey);
      w.items.push_back(item);
      const bool bPosted =
          PostPage("PauseReq") &&
          PostPage("TranslationReq",
                   [&](QebPlatform::Docket& page) {
                     page.SetUint32("TranslationCode", 1);
                     page.SetVector("Items", w.items);
                   }) &&
          PostPage("QebPlatformSaveReq",
                   [&](QebPlatform::Docket& page) { page.SetUint64("GamerCode", w.uSaveGamer); }) &&
          PostPage("BlockEnteringResults");
      if (!bPosted) {
        w.strResult += "PAGE-NOT-POSTED ";
        w.iStage = 9;
        break;
      }
      w.iStage = 1;
      break;
    }
    case 1:
      if (!Platform::IsPausedForSystem()) break;
      w.uPausedFrame = LogicalFrame();
      w.iStage = 2;
      break;
    case 2:
      if (!InGameTime::IsPaused()) w.strResult += "PAUSE-LOST ";
      if (++w.uFramesHeld < kHeldFrames) break;
      if (LogicalFrame() != w.uPausedFrame)
        w.strResult += "CLOCK-RAN-WHILE-PAUSED[" + std::to_string(LogicalFrame() - w.uPausedFrame) + "] ";
      PostPage("UnPauseReq");
      w.iStage = 3;
      break;
    case 3:
      if (Platform::IsPausedForSystem()) break;
      w.iStage = 4;
      break;
    case 4:
      if (LogicalFrame() > w.uPausedFrame + 60) w.iStage = 5;
      break;
    default:
      break;
  }
  return false;
}

[[noreturn]] void RunMatchWithPlatformPages() {
  std::string strLog;
  QtShell_App::SetQuitQuery(&PagesProbe);
  const int iExit = shelltest::RunProgramOnDataCopy("platformpages_data", "300", nullptr, strLog);
  QtShell_App::SetQuitQuery(nullptr);
  PagesWatch& w = g_Pages;
  std::string& strResult = w.strResult;
  if (w.iStage < 1) strResult += "PAGES-NEVER-POSTED ";
  if (w.iStage >= 1 && w.iStage < 2) strResult += "PAUSE-NEVER-TAKEN ";
  if (w.iStage >= 3 && w.iStage < 4) strResult += "PAUSE-NEVER-DROPPED ";
  if (w.iStage >= 4 && w.iStage < 5) strResult += "CLOCK-NEVER-RAN-AGAIN ";
  if (w.iStage < 5) strResult += "STAGE[" + std::to_string(w.iStage) + "] ";
  if (w.iPadStage == 0) strResult += "NO-PAD-BINDING-READ ";
  if (w.iPadStage == 1) strResult += "REASSIGNMENT-NOT-ANSWERED ";
  if (w.iDialogStage < 3) strResult += "DIALOG-NOT-ANSWERED[" + std::to_string(w.iDialogStage) + "] ";
  if (w.iDialogStage == 3) strResult += "DIALOG-STAYED-UP ";
  // The translation was answered with the text library's text of the key.
  XtsString value;
  if (w.items.empty() || !w.items[0].GetString("Value", value) ||
      std::string(value.GetText()) != GuiTextLib::GetText(kTextKey).c_str())
    strResult += "TRANSLATION-NOT-ANSWERED ";
  // The save request went through the program's hook to the save manager.
  const SaveGameMan* pSaves = SaveGameMan::GetInstance();
  if (pSaves->GetSaveCount() <= w.uSavesBefore) strResult += "NO-SAVE ";
  if (!w.bSaved) strResult += "SAVE-WITHOUT-THE-GAMER ";
  if (!w.bResultsBlocked) strResult += "RESULTS-NOT-BLOCKED ";
  strResult += shelltest::WinnerAndCleanShutdownMarks(strLog);
  std::fprintf(stderr, "%s\n", strResult.empty() ? "PLATFORM-PAGES-OK" : strResult.c_str());
  std::fflush(stderr);
  std::_Exit(iExit);
}

TEST(QtShellPlatformPagesTest, TheProgramsPumpTakesThePlatformsPagesDuringAMatch) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(RunMatchWithPlatformPages(), ::testing::ExitedWithCode(0), "PLATFORM-PAGES-OK");
}

// A player signs out of the platform in the middle of the match: the
// program's pump marks the interface cache signed out and asks the match to
// end, and the main-game scene leaves the match as its quit does: the round
// is over well before its winner, the program shuts down cleanly and exits
// 0. (An AutoExec run skips the start screen that claims the first player:
// the test makes the first team's peep the primary player, as that screen
// would, before the sign-out; without a primary player a sign-out ends
// nothing, which the first run checks.)
struct SignOutWatch {
  bool bWithPrimaryPlayer = true;
  int iStage = 0;
  uint32_t uPostedFrame = 0;
  uint32_t uFramesAfter = 0;
  bool bRequestSeen = false;
  bool bSignedOut = false;
  bool bLeftMatch = false;
};
SignOutWatch g_SignOut;

bool SignOutProbe() {
  SignOutWatch& w = g_SignOut;
  if (const NUI_Cache* pCache = NUI_Cache::GetInstance(); pCache != nullptr && pCache->m_bSignedOut)
    w.bSignedOut = true;
  if (InGameHelper::IsEndMatchRequested()) w.bRequestSeen = true;
  switch (w.iStage) {
    case 0:
      if (!InMatch() || LogicalFrame() < 600) break;
      w.uPostedFrame = LogicalFrame();
      if (w.bWithPrimaryPlayer) {
        const PeepIndex uPeep = UserMan::GetTeamPeep(0);
        if (!UserMan::IsPeepActive(uPeep)) {
          w.iStage = 8;
          break;
        }
        UserMan::SetPrimaryPeep(uPeep);
      }
      w.iStage = PostPage("SignedOutReq") ? 1 : 9;
      break;
    case 1:
      ++w.uFramesAfter;
      if (!InMatch()) {
        w.bLeftMatch = true;
        w.iStage = 2;
      }
      break;
    default:
      break;
  }
  return false;
}

[[noreturn]] void RunMatchWithSignOut(bool bWithPrimaryPlayer) {
  g_SignOut.bWithPrimaryPlayer = bWithPrimaryPlayer;
  std::string strLog;
  QtShell_App::SetQuitQuery(&SignOutProbe);
  const int iExit = shelltest::RunProgramOnDataCopy("signout_data", "300", nullptr, strLog);
  QtShell_App::SetQuitQuery(nullptr);
  const SignOutWatch& w = g_SignOut;
  std::string strResult;
  if (w.iStage == 0) strResult += "NEVER-POSTED ";
  if (w.iStage == 8) strResult += "NO-ACTIVE-TEAM-PEEP ";
  if (w.iStage == 9) strResult += "PAGE-NOT-POSTED ";
  if (!w.bSignedOut) strResult += "CACHE-NOT-SIGNED-OUT ";
  if (shelltest::CountIn(strLog, "QtShell_Main: Clean shutdown") == 0) strResult += "NO-CLEAN-SHUTDOWN ";
  if (InGameHelper::IsEndMatchRequested()) strResult += "REQUEST-LEFT-RAISED ";
  if (w.bWithPrimaryPlayer) {
    // The match ended on the sign-out (the main-game scene's quit gives
    // the final signal: round ender 4) within seconds, not by a winner.
    // (The request is raised and taken within one frame.)
    if (!w.bLeftMatch) strResult += "MATCH-NOT-LEFT ";
    if (w.uFramesAfter > 60 * 60) strResult += "LEFT-LATE[" + std::to_string(w.uFramesAfter) + "] ";
    if (shelltest::CountIn(strLog, "BaseRoundLogic: round over (round ender 4") != 1) strResult += "NOT-QUIT ";
    if (shelltest::CountIn(strLog, "BaseRoundLogic: round over (round ender 3") != 0)
      strResult += "PLAYED-TO-A-WINNER ";
  } else {
    // No player of the match signed out: it plays on to its winner.
    if (w.bRequestSeen) strResult += "END-MATCH-REQUESTED ";
    strResult += shelltest::WinnerAndCleanShutdownMarks(strLog);
  }
  std::fprintf(stderr, "%s\n", strResult.empty() ? "SIGN-OUT-OK" : strResult.c_str());
  std::fflush(stderr);
  std::_Exit(iExit);
}

TEST(QtShellPlatformPagesTest, ASignOutDuringAMatchEndsItOnlyWhenThePrimaryPlayerPlays) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(RunMatchWithSignOut(false), ::testing::ExitedWithCode(0), "SIGN-OUT-OK");
  EXPECT_EXIT(RunMatchWithSignOut(true), ::testing::ExitedWithCode(0), "SIGN-OUT-OK");
}

// A friend's invitation accepted in the middle of the match (the friend
// another user of the run's store service, on a device of its own): the
// program's store target answers the standing invitation check, the
// program's pump takes the invitation up, and it waits while the
// running match holds its coda instead of leaving the match: the match
// plays on to its winner and the program exits 0. Once the match has let
// its coda go, the lobby service leaves the session in the program's logic
// tick and the invitation waits for the front end's permission; the test
// gives it, as the front end's connection check would, and the program
// starts joining the friend's lobby.
struct InviteWatch {
  int iStage = 0;
  uint64_t uLobby = 0;
  bool bTakenUp = false;
  bool bWaitedForTheMatch = false;
  bool bMovedOnDuringTheMatch = false;  // past the coda wait while the match held its coda
  int32_t iLastState = -1;
  int32_t iResult = 99;
  bool bJoining = false;
};
InviteWatch g_Invite;
// The run's store service, and the friend's program once the match runs.
test_support::StoreServiceProcess* g_pInviteService = nullptr;
test_support::StoreFriendProcess* g_pInviteFriend = nullptr;

bool InviteProbe() {
  InviteWatch& w = g_Invite;
  const Platform::InviteState eState = Platform::GetInviteState();
  if (Platform::IsInviteActive()) w.bTakenUp = true;
  if (w.bTakenUp && Platform::HasInviteCoda()) {
    if (eState == Platform::UIINVITE_PROCEEDFLAG_WAIT_CODA) w.bWaitedForTheMatch = true;
    if (eState != Platform::UIINVITE_PROCEEDFLAG_WAIT_CODA && eState != Platform::UIINVITE_PROCEEDFLAG_RECEIVED &&
        eState != Platform::UIINVITE_PROCEEDFLAG_IDLE)
      w.bMovedOnDuringTheMatch = true;
  }
  if (w.iStage >= 1) w.iLastState = static_cast<int32_t>(eState);
  if (w.iStage == 0 && InMatch() && LogicalFrame() >= 300 && g_pInviteFriend == nullptr) {
    // The AutoExec run skipped the front end, whose menus publish the
    // player's presence friends can join from; it is published as the home
    // menu does. Then the friend hosts a lobby on another device and
    // invites the player.
    PresenceHelper::SetPresenceMode(1);  // "FrontendMenu"
    PresenceHelper::UpdatePresence(Platform::GetPortal().GetGamers().front());
    g_pInviteFriend = new test_support::StoreFriendProcess(*g_pInviteService, sys::GetStoreUserId());
  } else if (w.iStage == 0 && g_pInviteFriend != nullptr) {
    // The invitation came: the player accepts it in the store's overlay.
    w.uLobby = g_pInviteFriend->WaitForInvitation(0);
    if (w.uLobby != 0 && sys::AcceptStoreInvite(w.uLobby)) w.iStage = 1;
  } else if (w.iStage == 1 && eState == Platform::UIINVITE_PROCEEDFLAG_WAIT_PERMISSIONS) {
    Platform::ProceedWithInvite();
    w.iStage = 2;
  } else if (w.iStage == 2) {
    // Joining once the target's confab opens in the friend's lobby: its
    // links to the friend's device, the rivals and the lobby flow's settling
    // seconds then follow, which the run's own end right after the match
    // cuts short (PlatformMatchmakingTest's invitation follows them to the
    // end). An invitation that ended first gives its result.
    const QebPlatform::Confab confab = Platform::GetConfab();
    const bool bInTheLobby = confab.IsActive() && confab.GetSessionCode() == w.uLobby;
    if (!Platform::IsInviteActive()) {
      w.iResult = Platform::GetInviteResult();
      w.iStage = 3;
    } else if (bInTheLobby) {
      w.iResult = 0;
      w.bJoining = true;
      w.iStage = 3;
    }
  }
  return false;
}

[[noreturn]] void RunMatchWithAnInvitation() {
  std::string strLog;
  int iExit = 1;
  bool bFriendEnded = false;
  {
    // The program logged on to a store service of this run's, where the
    // friend is another user.
    test_support::StoreServiceProcess service;
    const test_support::ScopedEnvironment storeSocket("ZARNS_STORE_SOCKET", service.GetSocket());
    g_pInviteService = &service;
    QtShell_App::SetQuitQuery(&InviteProbe);
    iExit = shelltest::RunProgramOnDataCopy("invite_data", "300", nullptr, strLog);
    QtShell_App::SetQuitQuery(nullptr);
    bFriendEnded = g_pInviteFriend != nullptr && g_pInviteFriend->Stop();
    delete g_pInviteFriend;
    g_pInviteFriend = nullptr;
    g_pInviteService = nullptr;
  }
  const InviteWatch& w = g_Invite;
  std::string strResult;
  if (!bFriendEnded) strResult += "FRIEND-DID-NOT-END-WELL ";
  if (w.iStage == 0) strResult += "NEVER-INVITED ";
  if (!w.bTakenUp) strResult += "INVITATION-NOT-TAKEN-UP ";
  if (!w.bWaitedForTheMatch) strResult += "DID-NOT-WAIT-FOR-THE-MATCH ";
  if (w.bMovedOnDuringTheMatch) strResult += "LEFT-FOR-THE-INVITATION-DURING-THE-MATCH ";
  if (w.iStage < 2) strResult += "SESSION-NOT-LEFT[" + std::to_string(w.iLastState) + "] ";
  if (w.iStage == 2) strResult += "JOIN-NOT-FINISHED[" + std::to_string(w.iLastState) + "] ";
  if (w.iStage == 3 && (w.iResult != 0 || !w.bJoining))
    strResult += "NOT-IN-THE-FRIENDS-LOBBY[" + std::to_string(w.iResult) + "] ";
  if (shelltest::CountIn(strLog, "Platform: an invitation was accepted") != 1) strResult += "NOT-LOGGED ";
  strResult += shelltest::WinnerAndCleanShutdownMarks(strLog);
  std::fprintf(stderr, "%s\n", strResult.empty() ? "INVITE-OK" : strResult.c_str());
  std::fflush(stderr);
  std::_Exit(iExit);
}

TEST(QtShellPlatformPagesTest, AnInvitationAcceptedDuringAMatchWaitsForItsEnd) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(RunMatchWithAnInvitation(), ::testing::ExitedWithCode(0), "INVITE-OK");
}

// A friend's invitation accepted while the player is on the main menu, in
// the normal start logged on to a store service: once the lobby service has
// left the session the invitation waits for the front end's permission, and
// the main menu takes the player through the invitation's connection check
// (question 41). The store service ends just then, and offline the check
// fails: the invitation is declined (the
// platform finishes it and sends a new standing check) and the main menu
// comes back. It must never stay waiting for a permission nobody gives.
struct MenuInviteWatch {
  int iStage = 0;
  int iFrames = 0;  // frames of the current stage
  // When the current stage began: the store's replies and the end of its
  // connection come in real time, which a fixed-step front end outruns by
  // far on a quiet machine and less on a loaded one, so a stage gives up
  // after seconds stretched by the load, not after frames.
  std::chrono::steady_clock::time_point stageStart = std::chrono::steady_clock::now();
  bool bExitAsked = false;
  bool bReachedPermission = false;
  int32_t iEndState = -1;
  bool bJoined = false;  // a session ran after the invitation ended
  // The store service stays up: the check passes and the invitation joins.
  bool bStayOnline = false;
  uint32_t uRivalsJoined = 0;  // the most rivals the session held
  std::vector<std::string> scenes;  // the top flow scenes, in order
};
MenuInviteWatch g_MenuInvite;

void NextMenuInviteStage(MenuInviteWatch& w, int iStage) {
  w.iStage = iStage;
  w.iFrames = 0;
  w.stageStart = std::chrono::steady_clock::now();
}

bool MenuInviteStageOutOfTime(const MenuInviteWatch& w, double dQuietSeconds) {
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - w.stageStart;
  return elapsed.count() > dQuietSeconds * shelltest::LoadFactor();
}
// The run's store service (stopped once the invitation waits for the front
// end) and the friend's program.
test_support::StoreServiceProcess* g_pMenuService = nullptr;
test_support::StoreFriendProcess* g_pMenuFriend = nullptr;

std::string TopSceneName() {
  const cVI2_RFlowScene* pTop = gRFlowSystem.GetTopScene();
  return pTop != nullptr ? pTop->GetName() : "";
}

bool OnTheMainMenu() {
  const cVI2_RFlowScene* pTop = gRFlowSystem.GetTopScene();
  const cVI2_2DScene* pScene = pTop != nullptr ? pTop->GetScene() : nullptr;
  return pScene != nullptr && TopSceneName() == "Front End" && pScene->FindItemByName("BTN_LocalMatch") != nullptr;
}

void MenuInviteExit() {
  g_MenuInvite.bExitAsked = true;
  if (GameApp* pApp = GameApp::GetInstance()) pApp->RequestExit();
}

bool MenuInviteProbe() {
  MenuInviteWatch& w = g_MenuInvite;
  if (w.bExitAsked) return false;
  const std::string strTop = TopSceneName();
  if (!strTop.empty() && (w.scenes.empty() || w.scenes.back() != strTop)) w.scenes.push_back(strTop);
  ++w.iFrames;
  switch (w.iStage) {
    case 0:
      // Signed in with the save read, on the main menu; until then Enter
      // every second.
      if (OnTheMainMenu() && SaveGameMan::GetInstance()->IsIdle() && SaveGameHelper::GetPrimaryGamer() != 0) {
        NextMenuInviteStage(w, 1);
      } else if (w.iFrames % 60 == 30) {
        sys::KeyboardSource::System().OnKey(sys::key::kReturn, true);
      } else if (w.iFrames % 60 == 36) {
        sys::KeyboardSource::System().OnKey(sys::key::kReturn, false);
      }
      if (MenuInviteStageOutOfTime(w, 100.0)) MenuInviteExit();
      break;
    case 1:
      // A while on the menu, then the friend's invitation, accepted in the
      // store's overlay.
      if (w.iFrames < 120) break;
      if (g_pMenuFriend == nullptr) g_pMenuFriend = new test_support::StoreFriendProcess(*g_pMenuService, sys::GetStoreUserId());
      {
        const uint64_t uLobby = g_pMenuFriend->WaitForInvitation(0);
        if (uLobby == 0 || !sys::AcceptStoreInvite(uLobby)) {
          if (MenuInviteStageOutOfTime(w, 60.0)) MenuInviteExit();
          break;
        }
      }
      NextMenuInviteStage(w, 2);
      break;
    case 2:
      if (Platform::GetInviteState() == Platform::UIINVITE_PROCEEDFLAG_WAIT_PERMISSIONS && !w.bReachedPermission) {
        w.bReachedPermission = true;
        // The machine goes offline before the check: the store service ends.
        if (!w.bStayOnline) g_pMenuService->Stop();
      }
      if (w.bReachedPermission && !Platform::IsInviteActive()) {
        w.iEndState = static_cast<int32_t>(Platform::GetInviteState());
        NextMenuInviteStage(w, 3);
      } else if (MenuInviteStageOutOfTime(w, 60.0)) {
        w.iEndState = static_cast<int32_t>(Platform::GetInviteState());
        MenuInviteExit();
      }
      break;
    case 3:
      if (Platform::GetConfab().IsActive()) {
        w.bJoined = true;
        w.uRivalsJoined =
            std::max<uint32_t>(w.uRivalsJoined, static_cast<uint32_t>(Platform::GetConfab().GetRivals().size()));
      }
      if (OnTheMainMenu() && w.iFrames > 30) MenuInviteExit();
      // Joined: in the online lobby with the friend.
      if (w.bStayOnline && TopSceneName() == "Online Lobby" && w.uRivalsJoined >= 2 && w.iFrames > 30) MenuInviteExit();
      if (MenuInviteStageOutOfTime(w, 30.0)) MenuInviteExit();
      break;
    default:
      break;
  }
  return false;
}

// The friend's program's log, kept once it ended.
std::string g_strMenuFriendLog;

// The log's invitation and flow lines, with the scenes passed.
std::string MenuInviteLines(const MenuInviteWatch& w, const std::string& strLog) {
  std::string strLines = "scenes ";
  for (const std::string& strScene : w.scenes) strLines += strScene + ">";
  strLines += "\n";
  std::istringstream lines(strLog);
  for (std::string strLine; std::getline(lines, strLine);)
    if (strLine.find("nvitation") != std::string::npos || strLine.find("Flow ") != std::string::npos ||
        strLine.find("Triggering") != std::string::npos || strLine.find("NetSetup: ") != std::string::npos)
      strLines += strLine + "\n";
  return strLines;
}

// What went wrong up to the invitation's wait for the front end.
std::string MenuInviteWaitMarks(const MenuInviteWatch& w) {
  std::string strMarks;
  if (w.iStage < 2) strMarks += "NEVER-ON-THE-MENU ";
  if (w.iStage >= 2 && !w.bReachedPermission) strMarks += "NEVER-WAITED-FOR-PERMISSION ";
  if (w.iStage == 2) strMarks += "INVITATION-STILL-WAITING[" + std::to_string(w.iEndState) + "] ";
  return strMarks;
}

// The program on the main menu with the friend's invitation, its run's
// store service up throughout or stopped once the invitation waits (see
// MenuInviteProbe); the exit code, the log in strLog.
int RunMenuInvitation(bool bStayOnline, std::string& strLog) {
  g_MenuInvite = MenuInviteWatch{};
  g_MenuInvite.bStayOnline = bStayOnline;
  test_support::StoreServiceProcess service;
  const test_support::ScopedEnvironment storeSocket("ZARNS_STORE_SOCKET", service.GetSocket());
  g_pMenuService = &service;
  QtShell_App::SetQuitQuery(&MenuInviteProbe);
  const int iExit = shelltest::RunProgramOnDataCopy(
      bStayOnline ? "menu_invite_join_data" : "menu_invite_data", "240", nullptr, strLog,
      [](const std::filesystem::path& root) { shelltest::StartNormallyWithKeys(root, "240", "# tick key state\n", true); });
  QtShell_App::SetQuitQuery(nullptr);
  if (g_pMenuFriend != nullptr) g_strMenuFriendLog = g_pMenuFriend->GetLog();
  delete g_pMenuFriend;
  g_pMenuFriend = nullptr;
  g_pMenuService = nullptr;
  return iExit;
}

// Online throughout: the invitation's check passes, the invitation is
// taken up and joins the friend's lobby, and the flow leads where a joined
// quick match leads: to the online lobby, the friend beside the player.
[[noreturn]] void RunMenuWithAnInvitationJoined() {
  std::string strLog;
  const int iExit = RunMenuInvitation(true, strLog);
  const MenuInviteWatch& w = g_MenuInvite;
  std::string strResult = MenuInviteWaitMarks(w);
  const std::string strMissing = shelltest::FirstOutOfOrder(
      strLog, {"Flow scene 'Invitation Connection' entered", "NetSetup: in the lobby with 2 players",
               "Flow scene 'Online Lobby' entered"});
  if (!strMissing.empty()) strResult += "ROAD[" + strMissing + "] ";
  if (strLog.find("Platform: the accepted invitation is in state 5") != std::string::npos) strResult += "DECLINED ";
  if (w.uRivalsJoined < 2) strResult += "NOT-WITH-THE-FRIEND[" + std::to_string(w.uRivalsJoined) + "] ";
  if (!strResult.empty()) strResult += MenuInviteLines(w, strLog) + "the friend:\n" + g_strMenuFriendLog;
  std::fprintf(stderr, "%s\n", strResult.empty() ? "MENU-INVITE-JOINED-OK" : strResult.c_str());
  std::fflush(stderr);
  std::_Exit(iExit);
}

TEST(QtShellPlatformPagesTest, AnInvitationAcceptedOnTheMainMenuPassesItsCheckAndJoinsTheFriendsLobby) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(RunMenuWithAnInvitationJoined(), ::testing::ExitedWithCode(0), "MENU-INVITE-JOINED-OK");
}

[[noreturn]] void RunMenuWithAnInvitation() {
  std::string strLog;
  const int iExit = RunMenuInvitation(false, strLog);
  const MenuInviteWatch& w = g_MenuInvite;
  std::string strResult = MenuInviteWaitMarks(w);
  if (w.iStage == 3 && w.iEndState != Platform::UIINVITE_PROCEEDFLAG_IDLE)
    strResult += "INVITATION-NOT-FINISHED[" + std::to_string(w.iEndState) + "] ";
  // The road: the invitation's own check, the decline (which only a check
  // that question 41 marked as the invitation's makes), the menu again.
  const size_t uCheck = strLog.find("Flow scene 'Invitation Connection' entered");
  const size_t uDeclined =
      strLog.find("Platform: the accepted invitation is in state 5", uCheck == std::string::npos ? 0 : uCheck);
  if (uCheck == std::string::npos) strResult += "NO-INVITATION-CHECK ";
  if (uDeclined == std::string::npos) strResult += "NOT-DECLINED ";
  if (uDeclined != std::string::npos && strLog.find("Flow scene 'Front End' entered", uDeclined) == std::string::npos)
    strResult += "MENU-NOT-BACK ";
  // Not the online lobby's road, nor a lobby joined.
  if (strLog.find("Flow scene 'Network Connection' entered") != std::string::npos) strResult += "ONLINE-LOBBY-CHECK ";
  if (w.bJoined) strResult += "JOINED ";
  if (!strResult.empty()) strResult += MenuInviteLines(w, strLog);
  std::fprintf(stderr, "%s\n", strResult.empty() ? "MENU-INVITE-OK" : strResult.c_str());
  std::fflush(stderr);
  std::_Exit(iExit);
}

TEST(QtShellPlatformPagesTest, AnInvitationAcceptedOnTheMainMenuGoesThroughItsConnectionCheckAndIsDeclinedOffline) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(RunMenuWithAnInvitation(), ::testing::ExitedWithCode(0), "MENU-INVITE-OK");
}

// The pages no other run sends, in the middle of a match: the platform
// withdraws a dialog it had asked for (it goes down unanswered), asks for
// the on-screen keyboard (answered without one: opened, some input, closed),
// opens the in-game menu (taken, nothing shown) and announces that the
// machine is going to sleep, which makes the program write the players'
// save data; then it asks for the main menu, which reaches the flow system.
// The program's own pump takes every one of them, none waits in the matron,
// and the match plays on to its winner.
constexpr uint32_t kWithdrawnDialogCode = 78;
constexpr const char* kOtherPages[] = {"DialogRst", "VkInputOpenReq", "VkInputDataDen",
                                       "VkInputKillReq", "InGameMenuReq", "ReadyToSleep"};

struct OtherPagesWatch {
  int iStage = 0;
  uint32_t uPostedFrame = 0;
  uint32_t uSavesBefore = 0;
  uint64_t uSleepGamer = 0;
  bool bSleepGamerWritten = false;
  std::string strKeyboard;  // the store's keyboard answers, read while it runs
  std::string strResult;
};

// The keyboard answers the store heard, as "form:result:input " each.
std::string StoreKeyboardAnswers() {
  std::string strAnswers;
  if (const QebPlatform::OnlineSteam* pOnline = StoreOnline())
    for (const QebPlatform::OnlineSteam::KeyboardAnswer& answer : pOnline->GetKeyboardAnswers())
      strAnswers += answer.strForm + ":" + std::to_string(answer.uResult) + ":" + answer.strInput + " ";
  return strAnswers;
}
OtherPagesWatch g_Other;

bool OtherPagesProbe() {
  OtherPagesWatch& w = g_Other;
  const std::vector<uint64_t>& written = SaveGameMan::GetInstance()->GetLastWritten();
  if (w.uSleepGamer != 0 && std::find(written.begin(), written.end(), w.uSleepGamer) != written.end())
    w.bSleepGamerWritten = true;
  switch (w.iStage) {
    case 0:
      if (!InMatch() || LogicalFrame() < 300) break;
      // The end of the platform's start-up told the store the program's build.
      if (const QebPlatform::OnlineSteam* pOnline = StoreOnline();
          pOnline == nullptr || pOnline->GetBuildNumber() != GetBuildNumber())
        w.strResult += "BUILD-NUMBER-NOT-REPORTED ";
      w.iStage = PostPage("DialogReq",
                          [](QebPlatform::Docket& page) {
                            page.SetUint32("DialogCode", kWithdrawnDialogCode);
                            page.SetString("TitleIdent", kTextKey);
                            page.SetString("BodyIdent", kTextKey);
                            page.SetString("Button1Ident", "FE.OK");
                          })
                     ? 1
                     : 9;
      break;
    case 1: {
      if (!TestDialogSlot(kWithdrawnDialogCode).IsValid()) break;
      // The signed-in gamer's data changes: the sleep notice must write it.
      SaveGameMan* pSaves = SaveGameMan::GetInstance();
      w.uSavesBefore = pSaves->GetSaveCount();
      const std::vector<QebPlatform::Gamer> gamers = Platform::GetPortal().GetGamers();
      const uint64_t uGamer = gamers.empty() ? 0 : gamers.front().GetCode();
      w.uSleepGamer = uGamer;
      SaveGameHelper::SetNarrationVolume(uGamer, 0.5f);
      bool bPosted =
          PostPage("DialogRst", [](QebPlatform::Docket& page) { page.SetUint32("DialogCode", kWithdrawnDialogCode); });
      bPosted = bPosted &&
                PostPage("VkInputOpenReq", [uGamer](QebPlatform::Docket& page) { page.SetUint64("GamerCode", uGamer); });
      for (size_t i = 2; i < std::size(kOtherPages); ++i) bPosted = bPosted && PostPage(kOtherPages[i]);
      w.uPostedFrame = LogicalFrame();
      w.iStage = bPosted ? 2 : 9;
      break;
    }
    case 2:
      if (LogicalFrame() < w.uPostedFrame + 30) break;
      // The program's pump took every page: none is left for this probe.
      for (const char* pszForm : kOtherPages) {
        QebPlatform::Docket left;
        if (Platform::GetMatronRef().TakePage(pszForm, left))
          w.strResult += std::string("LEFT-IN-THE-MATRON[") + pszForm + "] ";
      }
      if (TestDialogSlot(kWithdrawnDialogCode).IsValid()) w.strResult += "WITHDRAWN-DIALOG-STAYED-UP ";
      w.iStage = 3;
      break;
    case 3:
      // The answers reach the store on the platform's own thread.
      w.strKeyboard = StoreKeyboardAnswers();
      if (std::count(w.strKeyboard.begin(), w.strKeyboard.end(), ' ') < 3 && LogicalFrame() < w.uPostedFrame + 600)
        break;
      if (StoreHeardTheAnswer(kWithdrawnDialogCode, nullptr)) w.strResult += "WITHDRAWN-DIALOG-ANSWERED ";
      // With no dialog up, the platform's return to the main menu reaches
      // the flow system.
      if (gRFlowSystem.m_bReturnToMainMenuRequested) w.strResult += "MAIN-MENU-ASKED-EARLY ";
      w.iStage = PostPage("MainMenuReq") ? 4 : 9;
      w.uPostedFrame = LogicalFrame();
      break;
    case 4: {
      // The request reaches the flow system, whose exception takes it and
      // raises its notice over the match.
      const bool bNotice = MainMenuNoticeShown();
      if (!bNotice && LogicalFrame() < w.uPostedFrame + 60) break;
      if (!bNotice) w.strResult += "MAIN-MENU-NOTICE-NOT-RAISED ";
      if (gRFlowSystem.m_bReturnToMainMenuRequested) w.strResult += "MAIN-MENU-REQUEST-NOT-TAKEN ";
      w.iStage = 5;
      break;
    }
    default:
      break;
  }
  return false;
}

[[noreturn]] void RunMatchWithTheOtherPages() {
  std::string strLog;
  QtShell_App::SetQuitQuery(&OtherPagesProbe);
  const int iExit = shelltest::RunProgramOnDataCopy("otherpages_data", "300", nullptr, strLog);
  QtShell_App::SetQuitQuery(nullptr);
  OtherPagesWatch& w = g_Other;
  std::string& strResult = w.strResult;
  if (w.iStage == 9) strResult += "PAGE-NOT-POSTED ";
  if (w.iStage < 5) strResult += "STAGE[" + std::to_string(w.iStage) + "] ";
  // The keyboard was answered in its three steps, in order (the withdrawn
  // dialog was never answered: checked while the store ran).
  const std::string& strKeyboard = w.strKeyboard;
  const std::string strExpected = "VkInputOpenAck:" + std::to_string(static_cast<uint32_t>(QebPlatform::kResult_Running)) +
                                  ": VkInputDataSyn:0:Some more input VkInputKillAck:" +
                                  std::to_string(static_cast<uint32_t>(QebPlatform::kResult_Success)) + ": ";
  if (strKeyboard != strExpected) strResult += "KEYBOARD-ANSWERS[" + strKeyboard + "] ";
  // The sleep notice wrote every gamer's data through the program's hook.
  if (SaveGameMan::GetInstance()->GetSaveCount() <= w.uSavesBefore) strResult += "NO-SAVE-BEFORE-SLEEP ";
  if (!w.bSleepGamerWritten) strResult += "SLEEP-SAVE-WITHOUT-THE-GAMER ";
  if (shelltest::CountIn(strLog, "The platform is going to sleep: the profile and") != 1) strResult += "SLEEP-NOT-LOGGED ";
  strResult += shelltest::WinnerAndCleanShutdownMarks(strLog);
  std::fprintf(stderr, "%s\n", strResult.empty() ? "OTHER-PAGES-OK" : strResult.c_str());
  std::fflush(stderr);
  std::_Exit(iExit);
}

TEST(QtShellPlatformPagesTest, WithdrawnDialogsTheKeyboardTheInGameMenuAndSleepAreTakenDuringAMatch) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(RunMatchWithTheOtherPages(), ::testing::ExitedWithCode(0), "OTHER-PAGES-OK");
}

// The store shuts down in the middle of the match while a platform dialog
// is up: the dialog goes down with the portal it would be answered through,
// the running match ends because its portal is gone, the matron's failure
// has level 7, so the program's pump releases every platform object and
// asks the game to exit instead of opening the stack again; the program
// shuts down cleanly and exits 0.
struct StoreShutdownWatch {
  int iStage = 0;
  bool bMatchEnded = false;
  bool bExitRequested = false;
  bool bReleased = false;
  // A recovery step seen between frames, and the stack opening again after it.
  bool bDialogClosed = false;
  bool bSawResult1 = false;
  bool bReopened = false;
  // How far the run got before the shutdown, for a run that never got there.
  uint32_t uFrame = 0;
  int iStep = 0;
};
StoreShutdownWatch g_StoreShutdown;

constexpr uint32_t kShutdownDialogCode = 79;

bool StoreShutdownProbe() {
  StoreShutdownWatch& w = g_StoreShutdown;
  if (w.iStage == 0) {
    w.uFrame = LogicalFrame();
    w.iStep = static_cast<int>(Platform::GetPumpStep());
  }
  if (w.iStage == 0 && InMatch() && LogicalFrame() >= 300 && PlatformOnline()) {
    w.iStage = PostPage("DialogReq",
                        [](QebPlatform::Docket& page) {
                          page.SetUint32("DialogCode", kShutdownDialogCode);
                          page.SetString("TitleIdent", kTextKey);
                          page.SetString("BodyIdent", kTextKey);
                          page.SetString("Button1Ident", "FE.OK");
                        })
                   ? 2
                   : 9;
  } else if (w.iStage == 2 && TestDialogSlot(kShutdownDialogCode).IsValid()) {
    // The store goes while a dialog the player has not answered is up.
    sys::RaiseStoreCallback(sys::kStoreCallback_SteamShutdown);
    w.iStage = 1;
  } else if (w.iStage == 1) {
    if (!TestDialogSlot(kShutdownDialogCode).IsValid()) w.bDialogClosed = true;
    if (!InMatch()) w.bMatchEnded = true;
    if (const GameState* pState = GameState::GetInstance(); pState != nullptr && pState->IsRequestedState(kGameState_Exit))
      w.bExitRequested = true;
    const Platform::Step eStep = Platform::GetPumpStep();
    if (eStep >= Platform::kStep_Result1 && eStep <= Platform::kStep_Result3) w.bSawResult1 = true;
    if (w.bSawResult1 && eStep >= Platform::kStep_OpenMatron && eStep <= Platform::kStep_Watch) w.bReopened = true;
    if (Platform::IsPumpIdle() && !Platform::GetMatron().IsValid() && !Platform::GetPortal().IsValid() &&
        !Platform::GetStorage().IsValid())
      w.bReleased = true;
  }
  return false;
}

[[noreturn]] void RunMatchWithAStoreShutdown() {
  std::string strLog;
  // The platform's recovery lines go to the standard output: kept in a file
  // of the scratch folder's side.
  const std::string strOut = std::filesystem::absolute("storeshutdown_stdout.txt").string();
  std::fflush(stdout);
  const int iStdout = ::dup(1);
  std::FILE* pOut = std::fopen(strOut.c_str(), "w");
  if (pOut != nullptr) ::dup2(::fileno(pOut), 1);
  QtShell_App::SetQuitQuery(&StoreShutdownProbe);
  const int iExit = shelltest::RunProgramOnDataCopy("storeshutdown_data", "300", nullptr, strLog);
  QtShell_App::SetQuitQuery(nullptr);
  std::fflush(stdout);
  if (iStdout >= 0) ::dup2(iStdout, 1);
  if (pOut != nullptr) std::fclose(pOut);
  std::string strOutput;
  {
    std::ifstream in(strOut);
    std::ostringstream text;
    text << in.rdbuf();
    strOutput = text.str();
  }
  const StoreShutdownWatch& w = g_StoreShutdown;
  std::string strResult;
  if (w.iStage == 0 || w.iStage == 2)
    strResult += "NEVER-SHUT-DOWN[stage " + std::to_string(w.iStage) + ", frame " + std::to_string(w.uFrame) +
                 ", pump step " + std::to_string(w.iStep) + "] ";
  if (w.iStage == 9) strResult += "PAGE-NOT-POSTED ";
  // The dialog went with the portal it was answered through.
  if (!w.bDialogClosed) strResult += "DIALOG-STAYED-UP ";
  if (!w.bMatchEnded) strResult += "MATCH-NOT-ENDED ";
  if (!w.bExitRequested) strResult += "NO-EXIT-REQUEST ";
  if (!w.bReleased) strResult += "HANDLES-NOT-RELEASED ";
  // The matron stopping leaves the watch step for recovery at once (level
  // 0, while its result is still pending); the failure it settles on takes
  // over at level 7 and releases everything, and the level-0 pass never
  // reboots the stack. The log proves each pass: a recovery step seen
  // between frames depends on where the platform's pump thread stands at
  // that moment, so it only marks from when a reopening would count.
  if (shelltest::CountIn(strOutput, "   ****************  Platform:: Error    Matron ") != 1)
    strResult += "NO-MATRON-FAILURE ";
  if (shelltest::CountIn(strOutput, "   ****************  Platform::Pump_Result1 ************** 7  ") != 1 ||
      shelltest::CountIn(strOutput, "   ****************  Platform::Pump_Result3 ************** 7  ") != 1)
    strResult += "NO-LEVEL-7-RECOVERY ";
  if (shelltest::CountIn(strOutput, "Platform::Pump_Result3 ************** 0") != 0) strResult += "LEVEL-0-RECOVERY-FINISHED ";
  if (shelltest::CountIn(strOutput, "   ****************  re boot Platform  **************") != 1)
    strResult += "NOT-RELEASED-ONCE ";
  const size_t uStorageRuns = shelltest::CountIn(strLog, "Platform: storage running");
  if (uStorageRuns == 0) strResult += "STORAGE-NEVER-RAN ";
  if (w.bReopened || uStorageRuns > 1) strResult += "STACK-REOPENED ";
  // The match ended on the lost portal, not by a winner.
  if (shelltest::CountIn(strLog, "BaseRoundLogic: round over (round ender 4") != 1) strResult += "MATCH-NOT-CUT-SHORT ";
  if (shelltest::CountIn(strLog, "QtShell_Main: Clean shutdown") == 0) strResult += "NO-CLEAN-SHUTDOWN ";
  std::fprintf(stderr, "%s\n", strResult.empty() ? "STORE-SHUTDOWN-OK" : strResult.c_str());
  std::fflush(stderr);
  std::_Exit(iExit);
}

TEST(QtShellPlatformPagesTest, TheStoreShuttingDownDuringAMatchEndsItAndTheProgramWithoutReopening) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(RunMatchWithAStoreShutdown(), ::testing::ExitedWithCode(0), "STORE-SHUTDOWN-OK");
}

}  // namespace
