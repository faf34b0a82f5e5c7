// The options from the main menu, as a person walks them with the keyboard:
// Enter on the main menu's "Options" opens the options menu; its "Audio"
// opens the audio options, whose "Back" returns to the menu; its "Controls"
// open the controls, whose "Back" returns to it; and its "Back" returns to
// the main menu; its last entry, "Quit", ends the program. Each scene a
// button leaves for is shown in the log: a scene
// entered the first time, or one that was waiting below, entered again. A
// key script of the front end's ticks gives the keys.
//
// In a window (the test's own X server) a frame of the options menu is the
// golden picture tests/shell/golden/Options.png, and the first action of
// the controls' list opens the remap screen, which Escape closes back to
// the controls with nothing remapped (the remap's capture hears only a
// connected keyboard).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/shell/GoldenPicture.h"
#include "tests/shell/NormalStart.h"
#include "tests/shell/OptionsWalk.h"
#include "tests/shell/ShellLoadFactor.h"
#include "tests/shell/ZarnsProcessSupport.h"
#include "tests/support/XvfbServer.h"

namespace {

using zarnstest::RunResult;
using zarnstest::ScratchData;
namespace fs = std::filesystem;

// To the options menu, its focus on "Audio"; Enter opens the audio options. There, seven Downs
// reach "Apply" and Right the "Back" beside it. Back on the options menu
// (its focus kept on "Audio") Down and Enter open the controls, their focus
// on the list of actions: Right reaches "Apply" and Down the "Back" below
// it. Arrow keys are tapped, as a person taps them.
// The lines follow shelltest::WalkIntoTheOptions.
const std::string kToTheControlsAndBack =
    "4400 28 down\n4410 28 up\n"
    "4600 208 down\n4603 208 up\n4630 208 down\n4633 208 up\n4660 208 down\n4663 208 up\n"
    "4690 208 down\n4693 208 up\n4720 208 down\n4723 208 up\n4750 208 down\n4753 208 up\n"
    "4780 208 down\n4783 208 up\n4850 205 down\n4853 205 up\n4950 28 down\n4960 28 up\n"
    "5200 208 down\n5203 208 up\n5300 28 down\n5310 28 up\n"
    "5500 205 down\n5503 205 up\n5530 208 down\n5533 208 up\n5600 28 down\n5610 28 up\n";
// Then Down three times (past "Game" and "Video") reaches the options
// menu's "Back", which returns to the main menu.
constexpr const char* kHomeFromTheControls = "5900 208 down\n5903 208 up\n5930 208 down\n5933 208 up\n"
                                             "5960 208 down\n5963 208 up\n6000 28 down\n6010 28 up\n";
// In a window: the options menu as Enter opens it from the main menu; then
// Down and Enter open the controls, and Enter on the list's first action
// opens the remap screen, where Escape closes it with nothing remapped.
const std::string kToTheRemapScreen = std::string(shelltest::kToTheOptionsKeys) +
    "4400 208 down\n4403 208 up\n4500 28 down\n4510 28 up\n4700 28 down\n4710 28 up\n"
    "5000 1 down\n5005 1 up\n";

constexpr const char* kHomeAgain = "Flow scene 'Front End' entered again";
constexpr const char* kRemapEntered = "Flow scene 'Controller Remap' entered";
constexpr const char* kControlsAgain = "Flow scene 'Controls' entered again";

// The walk's steps in the run's log: the main menu's Return 200 frames
// after the menu is shown, the rest at their frames from the options menu.
std::vector<std::string> WalkHome(const std::string& strOutput) {
  const auto enter = [&](int iFrame) {
    return "Key script: key 28 down " + shelltest::AtWalkFrame(strOutput, iFrame);
  };
  return {
      "UICB_Scene_Home: entered",
      "Key script: key 28 down at tick " + std::to_string(shelltest::WaitMetAt(strOutput, "Front End") + 200),
      "Flow scene 'Options' entered\n",
      enter(4400),
      "Flow scene 'Audio' entered\n",
      enter(4950),
      "Flow scene 'Options' entered again",
      enter(5300),
      "Flow scene 'Controls' entered\n",
      enter(5600),
      "Flow scene 'Options' entered again",
      enter(6000),
      kHomeAgain};
}

void ExpectNothingAmiss(const std::string& strOutput) {
  // "Back" on the audio options keeps the levels as they were: nothing was
  // applied.
  EXPECT_EQ(strOutput.find("NUI_Cache: options saved"), std::string::npos) << strOutput;
  EXPECT_EQ(strOutput.find("Failed to find"), std::string::npos) << strOutput;
  EXPECT_EQ(strOutput.find("Plug links to nothing"), std::string::npos) << strOutput;
}

TEST(ZarnsOptionsMenuTest, WithoutAWindowTheOptionsMenuLeadsToTheAudioAndTheControlsAndBack) {
  ScratchData data("options_menu_headless");
  shelltest::PrepareNormalStart(
      data, shelltest::WalkIntoTheOptions(kToTheControlsAndBack + kHomeFromTheControls).c_str());
  const int iSeconds = static_cast<int>(200.0 * shelltest::LoadFactor());
  shelltest::WriteStoppedFrontEndKeysStart(data);
  const RunResult run = data.RunUntil({}, {}, 3.0 * iSeconds * shelltest::LoadFactor(), [](const std::string& strOutput) {
    return strOutput.find(kHomeAgain) != std::string::npos;
  });
  ASSERT_FALSE(run.bHung) << run.strOutput;
  shelltest::ExpectInOrder(run.strOutput, WalkHome(run.strOutput));
  ExpectNothingAmiss(run.strOutput);
}

// The options menu's last entry, "Quit" (five Downs from "Audio"), ends the
// program by itself: a clean exit well before its time limit, with no
// signal asked for.
TEST(ZarnsOptionsMenuTest, QuitOnTheOptionsMenuEndsTheProgram) {
  ScratchData data("options_menu_quit");
  std::string strKeys;
  for (int iTick = 4300; iTick < 4450; iTick += 30) strKeys += shelltest::KeyPress(iTick, 208);
  strKeys += shelltest::KeyPress(4500, 28);
  shelltest::PrepareNormalStart(data, shelltest::WalkIntoTheOptions(strKeys).c_str());
  const int iSeconds = static_cast<int>(200.0 * shelltest::LoadFactor());
  data.Write("Default.cfg", "/RUNMODE:GAME_ONLY /FIXEDSTEP /QUITAFTER:" + std::to_string(iSeconds) +
                                " /FRONTENDKEYS:" + (data.Data() / "keys.txt").string() + "\n");
  const RunResult run = data.RunUntil({}, {}, 3.0 * iSeconds * shelltest::LoadFactor(),
                                      [](const std::string&) { return false; });
  ASSERT_FALSE(run.bHung) << run.strOutput;
  EXPECT_EQ(run.iExitCode, 0) << run.strOutput;
  shelltest::ExpectInOrder(
      run.strOutput,
      {"Flow scene 'Options' entered\n",
       "Key script: key 28 down " + shelltest::AtWalkFrame(run.strOutput, 4500), "Clean shutdown"});
  EXPECT_EQ(run.strOutput.find("SIGTERM received"), std::string::npos) << run.strOutput;
  EXPECT_EQ(run.strOutput.find("time limit is up"), std::string::npos) << run.strOutput;
  ExpectNothingAmiss(run.strOutput);
}

TEST(ZarnsOptionsMenuTest, InAWindowTheMenuIsAsTheGoldenPictureShowsItAndLeadsToTheRemapScreenThatEscapeCloses) {
  test_support::XvfbServer server;
  if (!server.IsRunning()) GTEST_SKIP() << "no X server could be started (/usr/bin/Xvfb)";
  ScratchData data("options_menu");
  shelltest::PrepareNormalStart(data, kToTheRemapScreen.c_str());
  // A window runs a logic tick a frame: a slow machine draws fewer frames.
  const int iSeconds = static_cast<int>(400.0 * shelltest::LoadFactor());
  data.Write("Default.cfg", "/RUNMODE:GAME_ONLY /QUITAFTER:" + std::to_string(iSeconds) +
                                " /FRONTENDKEYS:" + (data.Data() / "keys.txt").string() + "\n");
  // The options menu, shown since tick 4100 and left at 4500.
  const char* kFrame = "4300";
  const fs::path picture = data.Root() / "user" / "zarns" / "Screenshots" / "Frame004300.png";
  bool bAsked = false;
  const RunResult run = data.Run(
      {"/WIN", "/W:800", "/H:600", std::string("/SCREENSHOTFRAMES:") + kFrame,
       "/DRAWNBEFORESHOTS:" + std::to_string(zarnstest::kDrawnBeforeFramePictures), "/UNDRAWNAFTERSHOTS"},
      {"QT_QPA_PLATFORM=xcb", "DISPLAY=" + server.GetDisplay(), "WAYLAND_DISPLAY",
       "XDG_DATA_HOME=" + (data.Root() / "user").string(), "LP_NUM_THREADS=2"},
      3.0 * iSeconds, [&](pid_t pid, const std::string& strOutput) {
        const size_t uRemap = strOutput.find(kRemapEntered);
        if (!bAsked && uRemap != std::string::npos && strOutput.find(kControlsAgain, uRemap) != std::string::npos) {
          ::kill(pid, SIGTERM);
          bAsked = true;
        }
      });
  ASSERT_FALSE(run.bHung) << run.strOutput;
  shelltest::ExpectInOrder(run.strOutput, {"UICB_Scene_Home: entered", "Key script: key 28 down at tick 4100",
                                "Flow scene 'Options' entered\n", "Key script: key 28 down at tick 4500",
                                "Flow scene 'Controls' entered\n", "Key script: key 28 down at tick 4700",
                                kRemapEntered, "Key script: key 1 down at tick 5000", kControlsAgain});
  EXPECT_EQ(run.strOutput.find("UICB_Scene_ControllerRemap: '"), std::string::npos) << run.strOutput;
  ExpectNothingAmiss(run.strOutput);
  // The picture was taken while the options menu was up.
  const size_t uPicture = run.strOutput.find("as Frame004300.png");
  ASSERT_NE(uPicture, std::string::npos) << run.strOutput;
  EXPECT_LT(run.strOutput.find("Flow scene 'Options' entered\n"), uPicture) << run.strOutput;
  EXPECT_LT(uPicture, run.strOutput.find(kRemapEntered)) << run.strOutput;
  goldentest::ExpectGoldenPicture(picture, "Options.png", "in_a_window", 3, 0.005);
}

// The controls' devices, as keys reach them: Down and Enter on the options
// menu open the controls, their focus on the first action; Up reaches the
// devices above, whose first entry is the keyboard. With a pad plugged in
// (the key script's virtual pad) Down and Enter choose the gamepad, and the
// actions listed are the pad's: Down back to the actions and Enter opens
// the remap screen for the first one, on the gamepad, where a pad button
// is its new binding. With no pad the keyboard is the one device, and
// Enter on it keeps the keyboard's actions; Escape leaves the remap screen
// with nothing remapped.
struct DeviceCase {
  const char* pszName;
  bool bPad;
  const char* pszChosen;   // the device list's commit
  const char* pszRemapOn;  // the device the remap screen reports
  const char* pszLeave;    // the key script's lines that leave the remap screen at tick 5600
  const char* pszTaken;    // the binding taken, or null for none
};

class ZarnsControlsDevicesTest : public testing::TestWithParam<DeviceCase> {};

TEST_P(ZarnsControlsDevicesTest, TheDeviceListIsReachedByKeysAndItsChoiceIsTheDeviceRemapped) {
  const DeviceCase& c = GetParam();
  ScratchData data(std::string("options_devices_") + c.pszName);
  std::string strKeys;
  if (c.bPad) strKeys += "800 pad 0 attach\n";
  strKeys += shelltest::KeyPress(4300, 208) + shelltest::KeyPress(4400, 28) + shelltest::KeyPress(4700, 200);
  if (c.bPad) strKeys += shelltest::KeyPress(4800, 208);
  strKeys += shelltest::KeyPress(4900, 28) + shelltest::KeyPress(5100, 208) + shelltest::KeyPress(5300, 28);
  strKeys += c.pszLeave;
  shelltest::PrepareNormalStart(data, shelltest::WalkIntoTheOptions(strKeys).c_str());
  const int iSeconds = static_cast<int>(200.0 * shelltest::LoadFactor());
  shelltest::WriteStoppedFrontEndKeysStart(data);
  const RunResult run = data.RunUntil({}, {}, 3.0 * iSeconds * shelltest::LoadFactor(), [](const std::string& s) {
    const size_t uRemap = s.find(kRemapEntered);
    return uRemap != std::string::npos && s.find(kControlsAgain, uRemap) != std::string::npos;
  });
  ASSERT_FALSE(run.bHung) << run.strOutput;
  const auto at = [&](int iFrame) { return shelltest::AtWalkFrame(run.strOutput, iFrame); };
  std::vector<std::string> steps = {"Flow scene 'Controls' entered\n",
                                    "Key script: key 28 down " + at(4900),
                                    c.pszChosen,
                                    "Key script: key 28 down " + at(5300),
                                    "List 'LT_ControlMapping' commits element 0",
                                    kRemapEntered,
                                    c.pszRemapOn,
                                    at(5600)};
  if (c.pszTaken != nullptr) {
    steps.push_back(c.pszTaken);
  } else {
    EXPECT_EQ(run.strOutput.find("UICB_Scene_ControllerRemap: '"), std::string::npos) << run.strOutput;
  }
  steps.push_back(kControlsAgain);
  shelltest::ExpectInOrder(run.strOutput, steps);
  ExpectNothingAmiss(run.strOutput);
}

INSTANTIATE_TEST_SUITE_P(
    Devices, ZarnsControlsDevicesTest,
    testing::Values(DeviceCase{"Pad", true, "List 'LT_RemapDevice' commits element 1 (13032, 2) to field 605, answered 1",
                               "remapping 'UserMenu' on the GamePad",
                               "5600 pad 0 button y down\n5610 pad 0 button y up\n",
                               "'UserMenu' takes \"Y\" on the GamePad"},
                    DeviceCase{"NoPad", false,
                               "List 'LT_RemapDevice' commits element 0 (13032, 1) to field 605, answered 1",
                               "remapping 'UserMenu' on the Keyboard", "5600 1 down\n5605 1 up\n", nullptr}),
    [](const testing::TestParamInfo<DeviceCase>& info) { return std::string(info.param.pszName); });

// The controls' pad layouts and layout defaults, by keys: Right from the
// actions reaches Apply, Up the layouts above it; Down and Return choose
// "Modern", the player's layout at once (saved). Down from the layouts
// passes Apply and Back to the two defaults buttons: Return on "Modern
// defaults" puts that layout's keys in the keyboard's list (the movement on
// W A S D), and Apply, three Ups back, keeps and saves them.
TEST(ZarnsOptionsMenuTest, TheControlsPadLayoutIsChosenByKeysAndALayoutsDefaultsAreAppliedAndSaved) {
  constexpr int kDown = 208, kUp = 200, kRight = 205, kEnter = 28;
  ScratchData data("options_pad_layouts");
  std::string strKeys;
  strKeys += shelltest::KeyPress(4300, kDown) + shelltest::KeyPress(4400, kEnter) + shelltest::KeyPress(4600, kRight) +
             shelltest::KeyPress(4650, kUp) + shelltest::KeyPress(4700, kDown) + shelltest::KeyPress(4750, kEnter);
  int iTick = 4850;
  for (int i = 0; i < 4; ++i, iTick += 50) strKeys += shelltest::KeyPress(iTick, kDown);
  strKeys += shelltest::KeyPress(iTick, kEnter);
  for (int i = 0; i < 3; ++i) strKeys += shelltest::KeyPress(iTick += 50, kUp);
  strKeys += shelltest::KeyPress(iTick + 100, kEnter);
  shelltest::PrepareNormalStart(data, shelltest::WalkIntoTheOptions(strKeys).c_str());
  shelltest::WriteStoppedFrontEndKeysStart(data);
  constexpr const char* kSaved = "NUI_Cache: key bindings saved for gamer";
  const RunResult run = data.RunUntil({}, {}, 600.0 * shelltest::LoadFactor(), [&](const std::string& s) {
    const size_t uSaved = s.find(kSaved);
    return uSaved != std::string::npos && s.find(": MainData is saved", uSaved) != std::string::npos;
  });
  ASSERT_FALSE(run.bHung) << run.strOutput;
  const auto at = [&](int iFrame) { return shelltest::AtWalkFrame(run.strOutput, iFrame); };
  ASSERT_NE(shelltest::ExpectInOrder(
                run.strOutput, {"Flow scene 'Controls' entered\n", at(4750),
                                "List 'LT_PadLayout' commits element 1 (13030, 2) to field 367", at(5050),
                                "Controls: the Keyboard's bindings take the defaults of pad layout 1",
                                at(5300), kSaved, ": MainData is saved"}),
            std::string::npos);
  ExpectNothingAmiss(run.strOutput);
  EXPECT_EQ(shelltest::SavedSetting(data.User(), "UserPadLayout"), "1") << run.strOutput;
  const QebPtr<QebScript::Datum> file = shelltest::SavedMainData(data.User());
  ASSERT_TRUE(file);
  std::vector<const QebScript::Datum*> binders;
  shelltest::CollectNamed(file.Get(), "Binder", binders);
  ASSERT_EQ(binders.size(), 1u);
  struct Move {
    const char* pszAction;
    const char* pszModern;
    const char* pszClassic;
  };
  for (const Move& m : {Move{"ZarnLeft", "a", "Left"}, Move{"ZarnRight", "d", "Right"}, Move{"ZarnUp", "w", "Up"},
                        Move{"ZarnDown", "s", "Down"}}) {
    const QebScript::Datum* pAction = binders[0]->FindChild(m.pszAction);
    ASSERT_NE(pAction, nullptr) << m.pszAction;
    EXPECT_TRUE(shelltest::HoldsText(pAction, m.pszModern)) << m.pszAction;
    EXPECT_FALSE(shelltest::HoldsText(pAction, m.pszClassic)) << m.pszAction;
  }
}

}  // namespace
