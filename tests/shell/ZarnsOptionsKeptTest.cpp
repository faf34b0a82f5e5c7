// The options as a person changes them with the keyboard, in a window of
// the test's own X server, and finds them again at the next start: from
// the main menu, the audio options' music "-" pressed three times and
// Apply; then the controls, where "Jump" is chosen from the list of
// actions, the remap screen takes the J key for it, and Apply keeps the
// remap; then the game settings, where the subtitles are switched off (the
// golden picture tests/shell/golden/GameSettings.png) and Apply keeps it.
// The program is closed and started again on its save: the music level is
// set at the start, and the controls list shows J for "Jump" (the golden
// picture tests/shell/golden/ControlsRemapped.png). Without a window, the
// game settings' pre-order vehicles and weapons switched off and the
// camera sensitivity lowered by keys, and applied, are found in the save;
// and subtitles saved off are what the next start's game settings open on;
// Save settings on the game settings saves the choices and the page stays.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/QebPtr.h"
#include "tests/shell/GoldenPicture.h"
#include "tests/shell/NormalStart.h"
#include "tests/shell/OptionsWalk.h"
#include "tests/shell/ShellLoadFactor.h"
#include "tests/shell/ZarnsProcessSupport.h"
#include "tests/support/XvfbServer.h"

namespace zarns_options_kept {

using zarnstest::RunResult;
using zarnstest::ScratchData;
namespace fs = std::filesystem;

// The keys, in the front end's ticks (one a frame in a window): to the
// options menu, its focus on "Audio"; Enter opens the audio options, their
// focus on the music's "-": Enter three times, seven Downs to "Apply" and
// Enter, which saves and goes back to the options menu (its focus kept on
// "Audio").
constexpr const char* kMusicDownThriceAndApply =
    "4400 28 down\n4410 28 up\n"
    "4600 28 down\n4605 28 up\n4650 28 down\n4655 28 up\n4700 28 down\n4705 28 up\n"
    "4800 208 down\n4803 208 up\n4830 208 down\n4833 208 up\n4860 208 down\n4863 208 up\n"
    "4890 208 down\n4893 208 up\n4920 208 down\n4923 208 up\n4950 208 down\n4953 208 up\n"
    "4980 208 down\n4983 208 up\n5100 28 down\n5110 28 up\n";
// Down and Enter open the controls, their focus on the list of actions.
constexpr const char* kToTheControls = "5400 208 down\n5403 208 up\n5500 28 down\n5510 28 up\n";
// The list's "Jump" is its twentieth action: nineteen Downs.
std::string DownTheList(int iFrom, int iCount) {
  std::string strKeys;
  for (int i = 0; i < iCount; ++i) {
    const int iTick = iFrom + 20 * i;
    strKeys += std::to_string(iTick) + " 208 down\n" + std::to_string(iTick + 3) + " 208 up\n";
  }
  return strKeys;
}
constexpr int kJumpRow = 19;
// Enter opens the remap screen for it and J (36) is its new key; back on
// the controls, Right reaches "Apply" and Enter keeps the remap.
constexpr const char* kRemapJumpAndApply =
    "6400 28 down\n6410 28 up\n"
    "6700 36 down\n6710 36 up\n"
    "7000 205 down\n7003 205 up\n7100 28 down\n7110 28 up\n";

// Back on the options menu (its focus kept on "Controls"), Down and Enter
// open the game settings, their focus on the subtitles' list, whose first
// entry is "On": Down and Enter choose "Off", Right reaches "Apply" and
// Enter keeps it and saves.
constexpr const char* kSubtitlesOffAndApply =
    "7400 208 down\n7403 208 up\n7500 28 down\n7510 28 up\n"
    "7800 208 down\n7803 208 up\n7900 28 down\n7910 28 up\n"
    "8100 205 down\n8103 205 up\n8200 28 down\n8210 28 up\n";

constexpr const char* kBindingsSaved = "NUI_Cache: key bindings saved for gamer";
constexpr const char* kFileSaved = ": MainData is saved";
constexpr const char* kGameEntered = "Flow scene 'Game Settings' entered\n";
constexpr const char* kSubtitlesSaved = "commits element 1 (13005, 1) to field 544, answered 1";
constexpr const char* kControlsEntered = "Flow scene 'Controls' entered\n";
constexpr const char* kOptionsAgain = "Flow scene 'Options' entered again";

std::vector<std::string> WindowEnv(const test_support::XvfbServer& server, const ScratchData& data) {
  return {"QT_QPA_PLATFORM=xcb", "DISPLAY=" + server.GetDisplay(), "WAYLAND_DISPLAY",
          "XDG_DATA_HOME=" + (data.Root() / "user").string(), "LP_NUM_THREADS=2"};
}

TEST(ZarnsOptionsKeptTest, AMusicLevelAKeyAndTheSubtitlesChangedByKeysAreSavedAndTheNextStartHasTheLevelAndTheKey) {
  test_support::XvfbServer server;
  if (!server.IsRunning()) GTEST_SKIP() << "no X server could be started (/usr/bin/Xvfb)";
  ScratchData data("options_kept");
  const std::string strKeys = std::string(shelltest::kToTheOptionsKeys) + kMusicDownThriceAndApply + kToTheControls +
                              DownTheList(5800, kJumpRow) + kRemapJumpAndApply + kSubtitlesOffAndApply;
  shelltest::PrepareNormalStart(data, strKeys.c_str());
  // A window runs a logic tick a frame: a slow machine draws fewer frames.
  const int iSeconds = static_cast<int>(500.0 * shelltest::LoadFactor());
  data.Write("Default.cfg", "/RUNMODE:GAME_ONLY /QUITAFTER:" + std::to_string(iSeconds) +
                                " /FRONTENDKEYS:" + (data.Data() / "keys.txt").string() + "\n");
  // The program is closed once the game settings are written to the save
  // file and the options menu is back. Only the frames just before the
  // picture are drawn, and none after it: the keys' frames run undrawn.
  bool bAsked = false;
  const fs::path settings = data.User() / "zarns" / "Screenshots" / "Frame008000.png";
  const RunResult run = data.Run({"/WIN", "/W:800", "/H:600", "/SCREENSHOTFRAMES:8000",
                                  "/DRAWNBEFORESHOTS:" + std::to_string(zarnstest::kDrawnBeforeFramePictures),
                                  "/UNDRAWNAFTERSHOTS"},
                                 WindowEnv(server, data),
                                 3.0 * iSeconds,
                                 [&](pid_t pid, const std::string& strOutput) {
                                   const size_t uSaved = strOutput.find(kSubtitlesSaved);
                                   if (!bAsked && uSaved != std::string::npos &&
                                       strOutput.find(kOptionsAgain, uSaved) != std::string::npos &&
                                       strOutput.find(kFileSaved, uSaved) != std::string::npos) {
                                     ::kill(pid, SIGTERM);
                                     bAsked = true;
                                   }
                                 });
  ASSERT_FALSE(run.bHung) << run.strOutput;
  shelltest::ExpectInOrder(run.strOutput,
                {"UICB_Scene_Home: entered", "Flow scene 'Audio' entered\n",
                 "NUI_Cache: options saved for gamer", "music 0.70", kOptionsAgain, kControlsEntered,
                 "List 'LT_ControlMapping' commits element 19 (13032, 21)", "Flow scene 'Controller Remap' entered\n",
                 "UICB_Scene_ControllerRemap: 'ZarnJumpPrimary' takes \"j\" on the Keyboard",
                 "Flow scene 'Controls' entered again", kBindingsSaved, kFileSaved, kGameEntered, kSubtitlesSaved,
                 "NUI_Cache: options saved for gamer", kFileSaved});

  // The game settings with "Off" chosen, as the picture was taken before
  // Apply.
  EXPECT_LT(run.strOutput.find(kSubtitlesSaved), run.strOutput.find("as Frame008000.png")) << run.strOutput;
  goldentest::ExpectGoldenPicture(settings, "GameSettings.png", "in_a_window", 3, 0.005);

  // The save file of the run's one player holds all three.
  const QebPtr<QebScript::Datum> file = shelltest::SavedMainData(data.User());
  ASSERT_TRUE(file);
  const QebScript::Datum* pVolume = file->Find("MainData.MusicVolume");
  ASSERT_NE(pVolume, nullptr);
  EXPECT_STREQ(pVolume->GetValueText(), "0.700000");
  // The player's record keeps its bindings as a "Binder", one child per
  // bound action.
  std::vector<const QebScript::Datum*> binders;
  shelltest::CollectNamed(file.Get(), "Binder", binders);
  const QebScript::Datum* pJump = nullptr;
  for (const QebScript::Datum* pBinder : binders)
    if (pJump == nullptr) pJump = pBinder->FindChild("ZarnJumpPrimary");
  ASSERT_EQ(binders.size(), 1u);
  EXPECT_NE(pJump, nullptr);
  EXPECT_TRUE(shelltest::HoldsText(pJump, "j"));
  EXPECT_FALSE(shelltest::HoldsText(pJump, "Return"));

  std::vector<const QebScript::Datum*> subtitles;
  shelltest::CollectNamed(file.Get(), "SubtitlesOn", subtitles);
  ASSERT_EQ(subtitles.size(), 1u);
  EXPECT_STREQ(subtitles[0]->GetValueText(), "false");

  // The next start, on that save: the music is set to the saved level, and
  // the controls list shows J for "Jump".
  const std::string strNext = std::string(shelltest::kToTheOptionsKeys) +
                              "4400 208 down\n4403 208 up\n4500 28 down\n4510 28 up\n" + DownTheList(4800, kJumpRow);
  data.Write("keys.txt", strNext);
  const char* kFrame = "5400";
  const fs::path picture = data.User() / "zarns" / "Screenshots" / "Frame005400.png";
  std::error_code ec;
  fs::remove(picture, ec);
  bool bShot = false;
  const RunResult next = data.Run(
      {"/WIN", "/W:800", "/H:600", std::string("/SCREENSHOTFRAMES:") + kFrame,
       "/DRAWNBEFORESHOTS:" + std::to_string(zarnstest::kDrawnBeforeFramePictures)},
      WindowEnv(server, data), 3.0 * iSeconds, [&](pid_t pid, const std::string& strOutput) {
        if (!bShot && strOutput.find("as Frame005400.png") != std::string::npos) {
          ::kill(pid, SIGTERM);
          bShot = true;
        }
      });
  ASSERT_FALSE(next.bHung) << next.strOutput;
  EXPECT_TRUE(
      std::regex_search(next.strOutput, std::regex("sound levels set: music 0.70, effects 1.00, narration 1.00")))
      << next.strOutput;
  shelltest::ExpectInOrder(next.strOutput, {"UICB_Scene_Home: entered", kControlsEntered, "as Frame005400.png"});
  EXPECT_EQ(next.strOutput.find("NUI_Cache: options saved"), std::string::npos) << next.strOutput;
  goldentest::ExpectGoldenPicture(picture, "ControlsRemapped.png", "in_a_window", 3, 0.005);
}

// The pre-order lists as keys change them: from the options menu, Down
// twice and Enter open the game settings, their focus on the subtitles'
// "On"; Down steps through each list's two entries and on to the next
// list, so five Downs reach the pre-order vehicles' "Off", which Enter
// chooses, and two more the pre-order weapons' "Off"; one more reaches the
// camera sensitivity's "-", which Enter presses once (4 to 3); Up ten
// times and Right reach "Apply", and Enter keeps all three and saves.
std::string PreOrderOffKeys() {
  std::string strKeys;
  auto press = [&](int iTick, int iKey) { strKeys += shelltest::KeyPress(iTick, iKey); };
  press(4300, 208);
  press(4350, 208);
  press(4450, 28);
  int iTick = 4700;
  for (int i = 0; i < 5; ++i, iTick += 30) press(iTick, 208);
  press(iTick += 50, 28);
  for (int i = 0; i < 2; ++i) press(iTick += 50, 208);
  press(iTick += 50, 28);
  press(iTick += 50, 208);
  press(iTick += 50, 28);
  for (int i = 0; i < 10; ++i) press(iTick += 30, 200);
  press(iTick += 50, 205);
  press(iTick += 50, 28);
  return shelltest::WalkIntoTheOptions(strKeys);
}

// A headless run of the front end on the keys, closed once the options are
// saved and then `pszThen` is logged (by default: the save file is
// written; a run that changed nothing writes no file).
RunResult RunUntilOptionsSaved(ScratchData& data, const std::string& strKeys, const char* pszThen = kFileSaved) {
  data.Write("keys.txt", strKeys);
  const int iSeconds = static_cast<int>(300.0 * shelltest::LoadFactor());
  shelltest::WriteStoppedFrontEndKeysStart(data);
  bool bAsked = false;
  return data.Run({}, {"XDG_DATA_HOME=" + (data.Root() / "user").string()}, 3.0 * iSeconds,
                  [&](pid_t pid, const std::string& strOutput) {
                    const size_t uSaved = strOutput.find("NUI_Cache: options saved for gamer");
                    if (!bAsked && uSaved != std::string::npos &&
                        strOutput.find(pszThen, uSaved) != std::string::npos) {
                      ::kill(pid, SIGTERM);
                      bAsked = true;
                    }
                  });
}


TEST(ZarnsOptionsKeptTest, ThePreOrderListsSwitchedOffAndTheCameraSensitivityLoweredByKeysAreSaved) {
  ScratchData data("options_preorder");
  const std::string strKeys = PreOrderOffKeys();
  shelltest::PrepareNormalStart(data, strKeys.c_str());
  const RunResult run = RunUntilOptionsSaved(data, strKeys);
  ASSERT_FALSE(run.bHung) << run.strOutput;
  shelltest::ExpectInOrder(
      run.strOutput, {kGameEntered, "List 'LT_PreOrderVehicles' commits element 1 (13005, 2) to field 484",
                      "List 'LT_PreOrderWeapons' commits element 1 (13005, 2) to field 485",
                      "NUI_Cache: options saved for gamer", kFileSaved});
  const QebPtr<QebScript::Datum> file = shelltest::SavedMainData(data.User());
  ASSERT_TRUE(file) << run.strOutput;
  for (const char* pszName : {"PreOrderVehicles", "PreOrderWeapons", "SubtitlesOn"}) {
    std::vector<const QebScript::Datum*> found;
    shelltest::CollectNamed(file.Get(), pszName, found);
    ASSERT_EQ(found.size(), 1u) << pszName;
    const bool bOn = std::string(pszName) == "SubtitlesOn";
    EXPECT_STREQ(found[0]->GetValueText(), bOn ? "true" : "false") << pszName;
  }
  std::vector<const QebScript::Datum*> sensitivity;
  shelltest::CollectNamed(file.Get(), "PadCameraSensitvity", sensitivity);
  ASSERT_EQ(sensitivity.size(), 1u);
  EXPECT_STREQ(sensitivity[0]->GetValueText(), "3") << run.strOutput;
}

// From the options menu, Down twice and Enter open the game settings, their
// focus on the subtitles' list; the keys then press `pszInList` there,
// Right reaches "Apply" and Enter keeps the settings and saves.
std::string GameSettingsKeys(const char* pszInList) {
  std::string strKeys =
      shelltest::KeyPress(4300, 208) + shelltest::KeyPress(4350, 208) + shelltest::KeyPress(4450, 28);
  strKeys += pszInList;
  strKeys += shelltest::KeyPress(4900, 205) + shelltest::KeyPress(4950, 28);
  return shelltest::WalkIntoTheOptions(strKeys);
}

// Subtitles switched off and saved; the next start's game settings open
// on the saved "Off": the list logs that it opens on that entry, nothing is
// written before the person's keys, and Enter on the list, at once, keeps
// "Off" (a list opened on its first entry would commit "On" and save the
// subtitles on again).
TEST(ZarnsOptionsKeptTest, TheGameSettingsOpenOnSubtitlesSavedOffAndEnterThereKeepsThemOff) {
  ScratchData data("options_subtitles");
  const std::string strOff =
      GameSettingsKeys((shelltest::KeyPress(4600, 208) + shelltest::KeyPress(4700, 28)).c_str());
  shelltest::PrepareNormalStart(data, strOff.c_str());
  const RunResult first = RunUntilOptionsSaved(data, strOff);
  ASSERT_FALSE(first.bHung) << first.strOutput;
  shelltest::ExpectInOrder(first.strOutput, {kGameEntered, kSubtitlesSaved, "NUI_Cache: options saved for gamer",
                                             kFileSaved});
  ASSERT_EQ(shelltest::SavedSetting(data.User(), "SubtitlesOn"), "false") << first.strOutput;

  const RunResult next =
      RunUntilOptionsSaved(data, GameSettingsKeys(shelltest::KeyPress(4600, 28).c_str()), kOptionsAgain);
  ASSERT_FALSE(next.bHung) << next.strOutput;
  constexpr const char* kOpensOnOff = "List 'LT_Subtitles' opens on element 1 (13005, 1), its data's current entry";
  shelltest::ExpectInOrder(next.strOutput, {kGameEntered, kOpensOnOff, kSubtitlesSaved,
                                            "NUI_Cache: options saved for gamer", kOptionsAgain});
  // The list's one commit is the person's Enter.
  const size_t uOpened = next.strOutput.find(kOpensOnOff);
  const size_t uCommit = next.strOutput.find("List 'LT_Subtitles' commits");
  EXPECT_LT(uOpened, uCommit) << next.strOutput;
  EXPECT_EQ(next.strOutput.find("List 'LT_Subtitles' commits", uCommit + 1), std::string::npos) << next.strOutput;
  EXPECT_EQ(shelltest::SavedSetting(data.User(), "SubtitlesOn"), "false") << next.strOutput;
}

// Save settings, under Back on the game settings, saves the settings where
// the person stands: the subtitles switched off, Right reaches "Apply",
// two Downs pass Back to "Save settings", and Enter there saves (the run
// ends once the file is written). The page stays (Apply would leave it),
// nothing is saved before the press, and the save holds the subtitles off.
TEST(ZarnsOptionsKeptTest, SaveSettingsOnTheGameSettingsSavesTheChoicesAndThePageStays) {
  ScratchData data("options_save_settings");
  std::string strKeys =
      shelltest::KeyPress(4300, 208) + shelltest::KeyPress(4350, 208) + shelltest::KeyPress(4450, 28);
  strKeys += shelltest::KeyPress(4600, 208) + shelltest::KeyPress(4700, 28);
  strKeys += shelltest::KeyPress(4900, 205) + shelltest::KeyPress(4950, 208) + shelltest::KeyPress(5000, 208);
  strKeys += shelltest::KeyPress(5300, 28);
  strKeys = shelltest::WalkIntoTheOptions(strKeys);
  shelltest::PrepareNormalStart(data, strKeys.c_str());
  const RunResult run = RunUntilOptionsSaved(data, strKeys);
  ASSERT_FALSE(run.bHung) << run.strOutput;
  const std::string strPress = "Key script: key 28 down " + shelltest::AtWalkFrame(run.strOutput, 5300);
  const size_t uAt = shelltest::ExpectInOrder(
      run.strOutput,
      {kGameEntered, kSubtitlesSaved, strPress, "NUI_Cache: options saved for gamer", kFileSaved});
  EXPECT_NE(uAt, std::string::npos) << run.strOutput;
  const size_t uPress = run.strOutput.find(strPress);
  const size_t uSaved = run.strOutput.find("NUI_Cache: options saved for gamer");
  EXPECT_GT(uSaved, uPress) << run.strOutput;
  EXPECT_EQ(run.strOutput.find(kOptionsAgain, run.strOutput.find(kGameEntered)), std::string::npos)
      << run.strOutput;
  EXPECT_EQ(shelltest::SavedSetting(data.User(), "SubtitlesOn"), "false") << run.strOutput;
}

}  // namespace zarns_options_kept
