// A person at the keyboard and a person with a pad, played by one key
// script as `zarns` reads it (/KEYSCRIPT): the script's "ui" lines, timed by
// the front end's UI frames, press the keys that lead from the start screen
// through the main menu and the local lobby to the pad discovery screen;
// its pad lines plug in a virtual pad (an SDL2 virtual game controller, found
// by the joystick system as any pad is) and press its start button there.
// The screen's discovery makes the free user records candidates on pads of
// their own; the pad's start press and release joins the record of its pad
// (the source "GamePad2", the only one connected), which takes the platform's signed-in
// account and so sits in the lobby as that account's guest.
#include <gtest/gtest.h>

#include <string>

#include "tests/shell/NormalStart.h"
#include "tests/shell/ShellLoadFactor.h"
#include "tests/shell/ZarnsProcessSupport.h"

namespace zarns_scripted_pad_test {
namespace {

using zarnstest::RunResult;
using zarnstest::ScratchData;

// Return at the start screen and at "Local Match"; four taps of Down reach
// the lobby's "Add Pad Player", whose Return opens the pad discovery
// screen. The pad is plugged in before and presses start there.
// The menu comes after a threaded preload, at about frame 1650 here; its
// keys come at 6000, so that a loaded machine's preload still ends before.
constexpr const char* kKeys =
    "# frame     device  what\n"
    "ui 900      28 down\nui 910 28 up\n"
    "ui 6000     28 down\nui 6010 28 up\n"
    "ui 6300     208 down\nui 6303 208 up\nui 6400 208 down\nui 6403 208 up\n"
    "ui 6500     208 down\nui 6503 208 up\nui 6600 208 down\nui 6603 208 up\n"
    "ui 6700     28 down\nui 6710 28 up\n"
    "ui 2000     pad 0 attach\n"
    "ui 7000     pad 0 button start down\n"
    "ui 7010     pad 0 button start up\n";

TEST(ZarnsScriptedPadTest, TheScriptsPadIsPluggedInAndItsStartJoinsAtPadDiscovery) {
  ScratchData data("scripted_pad_headless");
  shelltest::PrepareNormalStart(data, kKeys);
  const int iSeconds = static_cast<int>(120.0 * shelltest::LoadFactor());
  data.Write("Default.cfg", "/RUNMODE:GAME_ONLY /FIXEDSTEP /QUITAFTER:" + std::to_string(iSeconds) +
                                " /KEYSCRIPT:" + (data.Data() / "keys.txt").string() + "\n");
  const RunResult run = data.RunUntil({}, {}, 3.0 * iSeconds, [](const std::string& strOutput) {
    return strOutput.find("joins in slot") != std::string::npos;
  });
  ASSERT_FALSE(run.bHung) << run.strOutput;
  size_t uAt = 0;
  for (const char* pszStep :
       {"Key script: pad 0 attach at tick 2000 of the front end", "UICB_Scene_LocalLobby: entered with 0 players",
        "Flow scene 'Pad Discovery' entered", "UserMan: controller discovery: 1 pads connected",
        "Key script: pad 0 button start down at tick 7000 of the front end",
        "Key script: pad 0 button start up at tick 7010 of the front end",
        "UserMan: discovery: peep 1 joined on pad 2", "joins in slot 0"}) {
    const size_t uStep = run.strOutput.find(pszStep, uAt);
    ASSERT_NE(uStep, std::string::npos) << pszStep << "\n" << run.strOutput;
    uAt = uStep;
  }
  EXPECT_EQ(run.strOutput.find("is not made"), std::string::npos) << run.strOutput;
}

}  // namespace
}  // namespace zarns_scripted_pad_test
