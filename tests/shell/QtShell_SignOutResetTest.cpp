// The program as `zarns` runs it on the shipped flow graph, resting in the
// front end's main menu after the start screen signed the player in (a
// front-end key script presses start): the player signs out (the platform
// reports it and its portal stops as the gamer logged out). The flow raises
// the signed-out notice once; its OK resets the front end to the title,
// which forgets the player's milestones, criteria and rewards, and shows
// the start screen again; the next start press signs the player in anew,
// the save is read again and with it the milestones, and the main menu
// comes back. A sign-out in a match still leaves the match when the
// notice's OK resets to the title.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "common/ui/cVI2_2DP.h"
#include "common/ui/cVI2_2DScene.h"
#include "common/ui/cVI2_RFlowScene.h"
#include "common/ui/cVI2_RFlowSystem.h"
#include "game/app/GameState.h"
#include "game/frontend/NUI_Cache.h"
#include "game/input/UserMan.h"
#include "game/netplay/Platform.h"
#include "game/tasktree/TaskMan.h"
#include "qeb/qebplatform/QebPlatformDataPageImpl.h"
#include "qeb/qebplatform/QebPlatformResult.h"
#include "tests/shell/ShellProgramRun.h"
#include "tests/shell/StartScreenKeys.h"

namespace qtshell_sign_out_reset_test {
namespace {

constexpr const char* kSignedOutNotice = "Portal Lost Notice";
constexpr int kSignOutLastStep = 4;

struct SignOutWatch {
  int iStep = 0;
  uint32_t uNoticesRaised = 0;
  bool bOnNotice = false;
  bool bSignedOutSeen = false;    // the UI cache's flag, once the platform said so
  bool bSignedOutAtTitle = true;  // the flag as the start screen came back
  bool bPrimaryAtTitle = true;    // a primary user as the start screen came back
  std::vector<std::string> tops;
};
SignOutWatch g_SignOutWatch;

// The platform's sign-out as it reaches the game: its matron posts the
// page and the portal stops as the gamer logged out.
bool SignOutOnThePlatform() {
  QebPlatform::MatronImpl* pMatron = Platform::GetMatronRef().GetImpl();
  QebPlatform::SwitchImpl* pSwitch = pMatron != nullptr ? pMatron->GetSwitch() : nullptr;
  if (pSwitch == nullptr || !Platform::GetPortal().IsValid()) return false;
  QebPlatform::ImplPtr<QebPlatform::DataPageImpl> page = pSwitch->CreatePage("SignedOutReq");
  if (!page) return false;
  pSwitch->PostMain(page);
  Platform::GetPortalRef().Stopped(QebPlatform::kResult_GamerLoggedOut);
  return true;
}

// The shell's quit query, asked once a frame between logic ticks.
bool WatchSignOut() {
  SignOutWatch& w = g_SignOutWatch;
  const cVI2_RFlowScene* pTop = gRFlowSystem.GetTopScene();
  const std::string strTop = pTop ? pTop->GetName() : "";
  // Once the main menu is back the run ends: later start presses of the
  // key script are not watched.
  if (w.iStep >= kSignOutLastStep) return false;
  if (w.tops.empty() || w.tops.back() != strTop) w.tops.push_back(strTop);
  const bool bOnNotice = strTop == kSignedOutNotice;
  if (bOnNotice && !w.bOnNotice) ++w.uNoticesRaised;
  w.bOnNotice = bOnNotice;
  const NUI_Cache* pCache = NUI_Cache::GetInstance();
  if (pCache && pCache->m_bSignedOut) w.bSignedOutSeen = true;
  switch (w.iStep) {
    case 0:  // resting in the front end: the player signs out
      if (strTop == "Front End" && pTop->IsLoaded() && SignOutOnThePlatform()) w.iStep = 1;
      break;
    case 1:  // the notice is up: its OK is accepted
      if (bOnNotice && pTop->IsLoaded()) {
        cVI2_2DP* pOK = pTop->GetScene() ? pTop->GetScene()->FindItemByName("BTN_OK") : nullptr;
        if (pOK) {
          pOK->OnAccept(false, 0);
          w.iStep = 2;
        }
      }
      break;
    case 2:  // the start screen again, the front end reset
      if (strTop == "Splash") {
        w.bSignedOutAtTitle = pCache && pCache->m_bSignedOut;
        w.bPrimaryAtTitle = UserMan::GetPrimaryPeep() != UserMan::kNoPeep;
        w.iStep = 3;
      }
      break;
    default:  // signed in again: the main menu, and the end
      if (strTop == "Front End" && pTop->IsLoaded()) {
        w.iStep = kSignOutLastStep;
        if (GameApp* pApp = GameApp::GetInstance()) pApp->RequestExit();
      }
      break;
  }
  return false;
}

[[noreturn]] void RunSignOut(const char* pszOut) {
  g_SignOutWatch = SignOutWatch{};
  QtShell_App::SetQuitQuery(&WatchSignOut);
  std::string strLog;
  const int iExit =
      shelltest::RunProgramOnDataCopy("shell_sign_out", "240", nullptr, strLog, [](const std::filesystem::path& root) {
        // The normal start; start is pressed on the start screen, and again
        // (now and then) once the player has signed out. The watch ends the
        // run as the main menu comes back after the second sign-in. The
        // presses count from the frame the main menu is first shown (the
        // watch signs the player out there): on a loaded machine the boot's
        // preload brings the menu thousands of frames later than on a quiet
        // one, and presses at fixed frames from the start would all have
        // passed before the start screen came back.
        std::string strKeys = ZARNS_START_SCREEN_KEYS "ui 70 wait Front End\n";
        for (int iFrame = 400; iFrame <= 4900; iFrame += 300)
          strKeys += "ui " + std::to_string(iFrame) + " 28 down\nui " + std::to_string(iFrame + 10) + " 28 up\n";
        shelltest::StartNormallyWithKeys(root, "240", strKeys, false);
      });
  QtShell_App::SetQuitQuery(nullptr);
  const SignOutWatch& w = g_SignOutWatch;
  std::ofstream out(pszOut);
  out << "RAISED " << w.uNoticesRaised << "\n";
  out << "SIGNEDOUT " << (w.bSignedOutSeen ? 1 : 0) << " " << (w.bSignedOutAtTitle ? 1 : 0) << "\n";
  out << "PRIMARY " << (w.bPrimaryAtTitle ? 1 : 0) << "\n";
  out << "STEP " << w.iStep << "\n";
  // The milestone lines of the run's log, in order.
  size_t uAt = 0;
  while ((uAt = strLog.find("MilestoneMan: ", uAt)) != std::string::npos) {
    const size_t uEnd = strLog.find('\n', uAt);
    const std::string strLine = strLog.substr(uAt, uEnd == std::string::npos ? std::string::npos : uEnd - uAt);
    if (strLine.find("milestones read") != std::string::npos) out << "READ\n";
    if (strLine.find("are forgotten") != std::string::npos) out << "RESET\n";
    uAt = uEnd == std::string::npos ? strLog.size() : uEnd;
  }
  for (const std::string& strTop : w.tops) out << "TOP " << strTop << "\n";
  out.close();
  std::ofstream("sign_out_log.txt") << strLog;
  std::fprintf(stderr, "SIGN-OUT-%s\n", iExit == 0 ? "OK" : "FAILED");
  std::fflush(stderr);
  std::_Exit(iExit);
}

TEST(QtShellSignOutResetTest, ASignOutShowsItsNoticeOnceAndItsOKResetsToTheTitleWhereTheNextSignInReadsTheMilestones) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const char* pszOut = "sign_out_readings.txt";
  EXPECT_EXIT(RunSignOut(pszOut), ::testing::ExitedWithCode(0), "SIGN-OUT-OK");
  const std::vector<std::string> lines = shelltest::ReadLines(pszOut);
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[0], "RAISED 1");
  // The platform's sign-out reached the UI cache; the title lowered it and
  // left no primary user.
  EXPECT_EQ(lines[1], "SIGNEDOUT 1 0");
  EXPECT_EQ(lines[2], "PRIMARY 0");
  EXPECT_EQ(lines[3], "STEP " + std::to_string(kSignOutLastStep));
  std::vector<std::string> milestones;
  std::vector<std::string> tops;
  for (size_t i = 4; i < lines.size(); ++i) (lines[i].rfind("TOP ", 0) == 0 ? tops : milestones).push_back(lines[i]);
  // Read at the first sign-in, forgotten at the title, read again at the
  // second.
  EXPECT_EQ(milestones, (std::vector<std::string>{"READ", "RESET", "READ"}));
  // The front end, the notice over it, the start screen, and through the
  // auto-save warning the front end again.
  const std::vector<std::string> want = {"TOP Front End", std::string("TOP ") + kSignedOutNotice, "TOP Splash",
                                         "TOP Auto Save Warning", "TOP Front End"};
  ASSERT_GE(tops.size(), want.size());
  EXPECT_EQ(std::vector<std::string>(tops.end() - static_cast<std::ptrdiff_t>(want.size()), tops.end()), want)
      << ::testing::PrintToString(tops);
}


// The same sign-out in the middle of the first match (the data's own
// unattended start): the platform's sign-out ends the match through the
// HUD's quit sequence, and the notice's OK, pressed as soon as it shows,
// resets to the title: the match is still left and the start screen shows.
struct MatchSignOutWatch {
  int iStep = 0;
  bool bLeftMatch = false;
  bool bTitle = false;
  uint32_t uFramesAfterOK = 0;
};
MatchSignOutWatch g_MatchSignOut;

bool WatchMatchSignOut() {
  MatchSignOutWatch& w = g_MatchSignOut;
  const GameState* pState = GameState::GetInstance();
  const bool bInMatch = pState != nullptr && pState->IsCurrentState(kGameState_InMatch);
  const TaskMan* pTaskMan = TaskMan::GetInstance();
  const uint32_t uFrame = pTaskMan != nullptr ? pTaskMan->GetLogicalFrame() : 0;
  const cVI2_RFlowScene* pTop = gRFlowSystem.GetTopScene();
  const std::string strTop = pTop ? pTop->GetName() : "";
  switch (w.iStep) {
    case 0:
      if (bInMatch && uFrame >= 600 && SignOutOnThePlatform()) w.iStep = 1;
      break;
    case 1:
      if (strTop == kSignedOutNotice && pTop->IsLoaded()) {
        cVI2_2DP* pOK = pTop->GetScene() ? pTop->GetScene()->FindItemByName("BTN_OK") : nullptr;
        if (pOK) {
          pOK->OnAccept(false, 0);
          w.iStep = 2;
        }
      }
      break;
    case 2:
      ++w.uFramesAfterOK;
      if (!bInMatch) w.bLeftMatch = true;
      if (strTop == "Splash") w.bTitle = true;
      if (w.bLeftMatch && w.bTitle) {
        w.iStep = 3;
        if (GameApp* pApp = GameApp::GetInstance()) pApp->RequestExit();
      }
      break;
    default:
      break;
  }
  return false;
}

[[noreturn]] void RunMatchSignOut() {
  g_MatchSignOut = MatchSignOutWatch{};
  QtShell_App::SetQuitQuery(&WatchMatchSignOut);
  std::string strLog;
  const int iExit = shelltest::RunProgramOnDataCopy("shell_match_sign_out", "300", nullptr, strLog);
  QtShell_App::SetQuitQuery(nullptr);
  const MatchSignOutWatch& w = g_MatchSignOut;
  std::fprintf(stderr, "MATCH-SIGN-OUT step %d left %d title %d frames %u exit %d\n", w.iStep, w.bLeftMatch ? 1 : 0,
               w.bTitle ? 1 : 0, w.uFramesAfterOK, iExit);
  std::fflush(stderr);
  std::_Exit(iExit);
}

TEST(QtShellSignOutResetTest, ASignOutInAMatchStillLeavesTheMatchWhenTheNoticesOKResetsToTheTitle) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(RunMatchSignOut(), ::testing::ExitedWithCode(0), "MATCH-SIGN-OUT step 3 left 1 title 1");
}

}  // namespace
}  // namespace qtshell_sign_out_reset_test
