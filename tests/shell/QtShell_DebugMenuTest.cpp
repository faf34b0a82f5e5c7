// The developer's debug page in the program as `zarns` runs it, walked with
// the keyboard. The normal start ("?UIMode" "NORMAL"): Enter on the start
// screen signs the player in and the main menu comes up without its "Debug"
// entry. Once the mode is the developer's the entry shows; four presses of
// Down from "Local Match" reach it and Enter opens the debug page. There
// Enter flips the camera's display information on and again off, two Downs
// and Enter lift the levels' lock, Down three times and Enter switch the
// network game override on, "Complete Level" is pressed with no match in
// play (which changes nothing), and "Back" returns to the main menu. Each
// key goes through the system keyboard, as a person's does; the switches'
// states are read where they live (the game options, the match set-up).
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "common/ui/cVI2_2DP.h"
#include "common/ui/cVI2_2DScene.h"
#include "common/ui/cVI2_RFlowScene.h"
#include "common/ui/cVI2_RFlowSystem.h"
#include "game/app/GameApp.h"
#include "game/app/GameOptions.h"
#include "game/input/InputSystem.h"
#include "game/matchspec/MatchSpec.h"
#include "game/saves/SaveGameHelper.h"
#include "game/saves/SaveGameMan.h"
#include "qeb/xbase/XString.h"
#include "sys/input/SysKeyCodes.h"
#include "sys/input/SysKeyboardSource.h"
#include "tests/shell/FrontEndDrive.h"
#include "tests/shell/ShellProgramRun.h"

namespace {

namespace fs = std::filesystem;

struct DebugWatch {
  std::vector<std::string> lines;
  int iStep = 0;
  int iFrame = 0;  // frames of the current step
  int iKeys = 0;   // keys of the current step given
  bool bExitAsked = false;
};
DebugWatch g_Debug;

void DebugExit(const char* pszWhy = nullptr) {
  if (pszWhy != nullptr) g_Debug.lines.push_back(pszWhy);
  g_Debug.bExitAsked = true;
  if (GameApp* pApp = GameApp::GetInstance()) pApp->RequestExit();
}

cVI2_2DScene* TopScene() {
  const cVI2_RFlowScene* pTop = gRFlowSystem.GetTopScene();
  return pTop ? pTop->GetScene() : nullptr;
}

cVI2_2DP* Find(const char* pszName) {
  cVI2_2DScene* pScene = TopScene();
  return pScene ? pScene->FindItemByName(pszName) : nullptr;
}

bool Option(const char* pszPath) {
  bool b = false;
  return GameOptions::GetBool(pszPath, b) >= 0 && b;
}

// The keys of a step, one change every ten frames (a press, then its
// release): true once all have been given and ten frames more have passed.
bool GiveKeys(const std::vector<uint8_t>& keys) {
  DebugWatch& w = g_Debug;
  ++w.iFrame;
  if (w.iFrame % 10 != 0) return false;
  const int iChange = w.iFrame / 10 - 1;
  if (iChange >= static_cast<int>(keys.size()) * 2) return true;
  sys::KeyboardSource::System().OnKey(keys[static_cast<size_t>(iChange / 2)], iChange % 2 == 0);
  return false;
}

void NextStep() {
  ++g_Debug.iStep;
  g_Debug.iFrame = 0;
}

// Waits (at most a while) for a condition, then goes on.
bool WaitFor(bool bMet, const char* pszWhat) {
  if (bMet) {
    NextStep();
    return true;
  }
  if (++g_Debug.iFrame > 6000) DebugExit((std::string("never came: ") + pszWhat).c_str());
  return false;
}

bool DriveDebug() {
  DebugWatch& w = g_Debug;
  if (w.bExitAsked) return false;
  using namespace sys::key;
  switch (w.iStep) {
    case 0:
      // The main menu, with the player signed in and the save read; until
      // then Enter, down for a few frames, every second.
      if (Find("BTN_LocalMatch") && SaveGameMan::GetInstance()->IsIdle() &&
          SaveGameHelper::GetPrimaryGamer() != 0) {
        NextStep();
      } else if (InputSystem::FindSource("Keyboard")) {
        const int iPhase = w.iFrame % 60;
        if (iPhase == 30) sys::KeyboardSource::System().OnKey(kReturn, true);
        if (iPhase == 36) sys::KeyboardSource::System().OnKey(kReturn, false);
        if (++w.iFrame > 6000) DebugExit("the main menu never came up with a signed-in player");
      }
      break;
    case 1: {
      // Some frames on the menu as the normal start has it, then the
      // developer's mode.
      if (++w.iFrame < 300) break;
      const cVI2_2DP* pEntry = Find("BTN_Debug");
      w.lines.push_back(std::string("normal start: debug entry ") + (pEntry == nullptr ? "missing"
                                                                     : pEntry->HasFlags(cVI2_2DP::kFlagActive)
                                                                         ? "shown"
                                                                         : "hidden"));
      GameOptions::SetText("UIMode", "DEVELOPER");
      NextStep();
      break;
    }
    case 2: {
      const cVI2_2DP* pEntry = Find("BTN_Debug");
      if (WaitFor(pEntry && pEntry->HasFlags(cVI2_2DP::kFlagActive), "the debug entry shown"))
        w.lines.push_back("developer's mode: debug entry shown");
      break;
    }
    case 3:
      if (GiveKeys({kDown, kDown, kDown, kDown, kReturn})) NextStep();
      break;
    case 4:
      if (w.iFrame == 0) {
        cVI2_2DScene* pScene = TopScene();
        const cVI2_2DP* pFocus = pScene ? pScene->GetFocusSystem().GetFocused() : nullptr;
        w.lines.push_back(std::string("focus on entering: ") + (pFocus ? pFocus->GetName() : "none"));
      }
      if (WaitFor(Find("BTN_CameraDisplayInfo") != nullptr, "the debug page")) {
        w.lines.push_back(std::string("debug page: camera display info ") +
                          (Option("?CameraDisplayInfo") ? "on" : "off"));
      }
      break;
    case 5:  // Enter twice: on, then off again
    case 6:
      if (GiveKeys({kReturn})) {
        w.lines.push_back(std::string("after Enter: camera display info ") +
                          (Option("?CameraDisplayInfo") ? "on" : "off"));
        NextStep();
      }
      break;
    case 7:
      if (GiveKeys({kDown, kDown, kReturn})) {
        w.lines.push_back(std::string("after Enter: unlock levels ") +
                          (Option("?UnlockLevels") ? "on" : "off"));
        NextStep();
      }
      break;
    case 8:
      if (GiveKeys({kDown, kDown, kDown, kReturn})) {
        w.lines.push_back(std::string("after Enter: network game override ") +
                          (MatchSpec::GetForceNetworkGame() ? "on" : "off"));
        // Left on, it would make every later match a network one.
        MatchSpec::SetForceNetworkGame(false);
        NextStep();
      }
      break;
    case 9:
      // "Complete Level" with no match in play; then "Back".
      if (GiveKeys({kDown, kDown, kDown, kDown, kReturn, kDown, kReturn})) NextStep();
      break;
    case 10:
      if (WaitFor(Find("BTN_LocalMatch") != nullptr, "the main menu again")) {
        w.lines.push_back("back on the main menu");
        DebugExit();
      }
      break;
    default:
      break;
  }
  return false;
}

[[noreturn]] void RunDebug(const char* pszOut) {
  g_Debug = DebugWatch{};
  QtShell_App::SetQuitQuery(&DriveDebug);
  std::string strLog;
  const int iExit = shelltest::RunProgramOnDataCopy(
      "shell_debug_menu_run", "240", nullptr, strLog, [](const fs::path& root) {
        shelltest::StartNormallyWithKeys(root, "240", "# tick key state\n", true);
      });
  QtShell_App::SetQuitQuery(nullptr);
  if (strLog.find("Flow scene 'Debug' entered") != std::string::npos)
    g_Debug.lines.push_back("logged: the debug page");
  shelltest::WriteRunLines(pszOut, g_Debug.lines, strLog);
  std::fprintf(stderr, "DEBUG-MENU-RUN-%s\n", iExit == 0 ? "OK" : "FAILED");
  std::fflush(stderr);
  std::_Exit(iExit);
}

TEST(QtShellDebugMenuTest, TheDevelopersMainMenuOpensTheDebugPageWhoseEntriesFlipTheirSwitches) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const char* pszOut = "debug_menu_run.txt";
  EXPECT_EXIT(RunDebug(pszOut), ::testing::ExitedWithCode(0), "DEBUG-MENU-RUN-OK");
  std::string strAll;
  const std::vector<std::string> lines = shelltest::ReadRunLines(pszOut, strAll);
  const std::vector<std::string> expected = {"normal start: debug entry hidden",
                                             "developer's mode: debug entry shown",
                                             "focus on entering: BTN_CameraDisplayInfo",
                                             "debug page: camera display info off",
                                             "after Enter: camera display info on",
                                             "after Enter: camera display info off",
                                             "after Enter: unlock levels on",
                                             "after Enter: network game override on",
                                             "back on the main menu",
                                             "logged: the debug page",
                                             "NO UNKNOWN NODE"};
  EXPECT_EQ(lines, expected) << strAll;
}

}  // namespace
