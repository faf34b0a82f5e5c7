// The game window losing the focus in the middle of a person's turn, as
// `zarns` plays it in a window on the test's own X server (no window
// manager): another window of the display takes the keyboard focus while
// the person holds the camera's right key. In the game (not the designer)
// the clock is left alone: the match plays on to a later tick with no
// pause. The
// window lets go of its pointer grab (another client can grab the pointer
// then, and could not before). A window gone full screen is minimised as
// well.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/shell/KeyScriptedTurn.h"
#include "tests/shell/ShellLoadFactor.h"
#include "tests/shell/ShellProgramRun.h"
#include "tests/shell/XvfbOtherClient.h"
#include "tests/shell/ZarnsProcessSupport.h"
#include "tests/support/XvfbServer.h"

namespace zarns_focus_loss_test {
namespace {

using shelltest::KeyScriptedPress;
using zarnstest::RunResult;
using zarnstest::ScratchData;

constexpr unsigned kKeyPad6 = 0x4D;  // the number pad's 6: the camera right

struct FocusRun {
  bool bServer = false;
  bool bRebaked = false;
  bool bFocusTaken = false, bProbedAfter = false;
  bool bGrabbedBefore = false, bGrabbedAfter = true;
  RunResult run;
};

// Each key script line is logged at the tick it is given in (its own, or
// the next when a frame runs more than one).
constexpr const char* kHeld = "Key script: key 77 down at tick ";
constexpr const char* kDrives = " the player drives the camera by keyboard from ";
constexpr const char* kFullScreen = "After the display reset the game window is shown full screen";
// Logged at its tick: the match went on that far.
constexpr const char* kLater = "Key script: key 77 up at tick ";

// The person's turn in a window on an X server of the run's own, the focus
// taken by another client once the camera is driven (and, when asked, once
// the window has gone full screen at tick 960); the run is asked to stop at
// the later tick.
FocusRun RunWithTheFocusTaken(const char* pszScratch, bool bFullScreen) {
  FocusRun result;
  // No picture is looked at: a small screen and window, whose frames (and
  // the full screen's) draw nothing ("/UNSEENFRAMES"); the window runs on
  // the wall clock as a watched one does.
  test_support::XvfbServer server(test_support::XvfbServer::kSmallScreen);
  if (!server.IsRunning()) return result;
  result.bServer = true;
  test_support::XvfbOtherClient other(server.GetDisplay());
  if (!other.IsOpen()) return result;
  ScratchData data(pszScratch);
  result.bRebaked = shelltest::EditFirstMatchAndRebake(data.Data(), [](std::string& s) {
    return shelltest::TakeOutTheComputerCharacter(s, "Tapezarn") != std::string::npos;
  });
  if (!result.bRebaked) return result;
  // The camera's right key held from tick 1000 to tick 1300: the focus goes
  // while the player drives the camera.
  data.Write("keys.txt", "# tick key state\n" + KeyScriptedPress(kKeyPad6, 1000, 1300));
  data.Write("Default.cfg", "/RUNMODE:GAME_ONLY /QUITAFTER:" + shelltest::ScaledSeconds(600.0) + "\n");
  std::vector<std::string> args = {"/WIN", "/W:320", "/H:240", "/UNSEENFRAMES",
                                   "/KEYSCRIPT:" + (data.Data() / "keys.txt").string()};
  if (bFullScreen) args.push_back("/TOGGLEFULLSCREENTICKS:960");
  result.run = data.RunUntil(
      args, {"QT_QPA_PLATFORM=xcb", "DISPLAY=" + server.GetDisplay(), "WAYLAND_DISPLAY", "LP_NUM_THREADS=2"}, 900.0,
      [&](const std::string& strOutput) {
        if (!result.bFocusTaken && strOutput.find("ActivationChange On") != std::string::npos &&
            strOutput.find(kHeld) != std::string::npos && strOutput.find(kDrives) != std::string::npos &&
            (!bFullScreen || strOutput.find(kFullScreen) != std::string::npos)) {
          result.bGrabbedBefore = !other.CanGrabThePointer();
          result.bFocusTaken = other.TakeTheFocus();
        }
        if (result.bFocusTaken && !result.bProbedAfter && strOutput.find("ActivationChange Off") != std::string::npos) {
          result.bGrabbedAfter = !other.CanGrabThePointer();
          result.bProbedAfter = true;
        }
        return strOutput.find(kLater) != std::string::npos;
      });
  return result;
}

// A window, and a window gone full screen: the full screen one is also
// minimised as the focus goes.
TEST(ZarnsFocusLossTest, InTheGameTheClockRunsOnTheGrabIsReleasedAndAFullScreenWindowIsMinimised) {
  const FocusRun window = RunWithTheFocusTaken("focus_loss_window", false);
  if (!window.bServer) GTEST_SKIP() << "no X server could be started (/usr/bin/Xvfb)";
  const FocusRun fullScreen = RunWithTheFocusTaken("focus_loss_full_screen", true);
  for (const FocusRun* pRun : {&window, static_cast<const FocusRun*>(&fullScreen)}) {
    const bool bFullScreen = pRun == &fullScreen;
    SCOPED_TRACE(bFullScreen ? "full screen" : "a window");
    ASSERT_TRUE(pRun->bRebaked) << "the level could not be baked with a person's team";
    ASSERT_FALSE(pRun->run.bHung) << pRun->run.HowFar();
    const std::string& strLog = pRun->run.strOutput;
    ASSERT_TRUE(pRun->bFocusTaken) << strLog;
    ASSERT_TRUE(pRun->bProbedAfter) << "the window was never deactivated\n" << strLog;
    EXPECT_TRUE(pRun->bGrabbedBefore) << "the active game window held no pointer grab";
    EXPECT_FALSE(pRun->bGrabbedAfter) << "the deactivated game window still holds its pointer grab";
    // In their order: active, the key held and the camera driven, the
    // focus lost, and the match on to the later tick all the same.
    EXPECT_EQ(shelltest::FirstOutOfOrder(strLog, {"ActivationChange On", kHeld, kDrives, "ActivationChange Off", kLater}),
              "")
        << strLog;
    EXPECT_EQ(strLog.find("HUD pause opens"), std::string::npos) << strLog;
    // Only the full screen window is minimised.
    const size_t uOff = strLog.find("ActivationChange Off");
    EXPECT_EQ(strLog.find("::OnMinimised called", uOff) != std::string::npos, bFullScreen) << strLog;
    EXPECT_EQ(strLog.find("AddressSanitizer"), std::string::npos) << strLog;
  }
}

}  // namespace
}  // namespace zarns_focus_loss_test
