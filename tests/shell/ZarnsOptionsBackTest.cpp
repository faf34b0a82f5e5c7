// The back input (Escape) leaves every options page as its Back button
// does, and what a page left that way had not applied is dropped: the
// audio options' music "-" pressed three times, then Escape; the controls,
// where Escape closes the remap screen of "Jump" back to them, and "Jump"
// then takes the J key on the remap screen, then Escape; the game
// settings, where the subtitles are switched off, then Escape. The audio
// options opened again show the saved level and their Apply saves it; the
// controls opened again hold the saved keys and their Apply saves them;
// Escape on the options menu goes back to the main menu. The save then
// holds the music at full, "Jump" on Return and the subtitles on. And a
// changed music level left by Escape from the audio options, then from the
// options menu, is not heard past the audio options.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/QebPtr.h"
#include "tests/shell/NormalStart.h"
#include "tests/shell/OptionsWalk.h"
#include "tests/shell/ShellLoadFactor.h"
#include "tests/shell/ZarnsProcessSupport.h"

namespace zarns_options_back {

using shelltest::KeyPress;
using zarnstest::RunResult;
using zarnstest::ScratchData;

constexpr int kEnter = 28, kDown = 208, kUp = 200, kRight = 205, kEscape = 1, kJ = 36;

// From the options menu, its focus on "Audio" (the lines that follow
// shelltest::WalkIntoTheOptions).
std::string Keys() {
  std::string s;
  // The audio options: "-" of the music three times, then Escape.
  s += KeyPress(4400, kEnter) + KeyPress(4600, kEnter) + KeyPress(4650, kEnter) + KeyPress(4700, kEnter) +
       KeyPress(4850, kEscape);
  // The controls: the list's twentieth action, "Jump", opens the remap
  // screen, which Escape closes; opened again it takes J; then Escape.
  s += KeyPress(5050, kDown) + KeyPress(5150, kEnter);
  for (int i = 0; i < 19; ++i) s += KeyPress(5400 + 20 * i, kDown);
  s += KeyPress(5900, kEnter) + KeyPress(6100, kEscape) + KeyPress(6300, kEnter) + KeyPress(6600, kJ) +
       KeyPress(6900, kEscape);
  // The game settings: the subtitles' "Off" chosen; then Escape.
  s += KeyPress(7100, kDown) + KeyPress(7200, kEnter) + KeyPress(7500, kDown) + KeyPress(7600, kEnter) +
       KeyPress(7800, kEscape);
  // The audio options again: seven Downs from the music's "-" reach Apply.
  s += KeyPress(8000, kUp) + KeyPress(8050, kUp) + KeyPress(8200, kEnter);
  for (int i = 0; i < 7; ++i) s += KeyPress(8400 + 30 * i, kDown);
  s += KeyPress(8700, kEnter);
  // The controls again: Right reaches Apply.
  s += KeyPress(8900, kDown) + KeyPress(9000, kEnter) + KeyPress(9200, kRight) + KeyPress(9300, kEnter);
  // Escape on the options menu.
  s += KeyPress(9600, kEscape);
  return s;
}

constexpr const char* kOptionsAgain = "Flow scene 'Options' entered again";
constexpr const char* kBindingsSaved = "NUI_Cache: key bindings saved for gamer";
constexpr const char* kHome = "UICB_Scene_Home: entered";
constexpr const char* kHomeAgain = "Flow scene 'Front End' entered again";
constexpr const char* kAudioEntered = "Flow scene 'Audio' entered\n";
constexpr const char* kControlsEntered = "Flow scene 'Controls' entered\n";
// A page left by Escape with a change not applied reads the saved options back.
constexpr const char* kDropped = "Settings left unapplied are dropped";

TEST(ZarnsOptionsBackTest, EscapeLeavesEachOptionsPageAndWhatItLeftUnappliedIsNotSaved) {
  ScratchData data("options_back");
  const std::string strKeys = shelltest::WalkIntoTheOptions(Keys());
  shelltest::PrepareNormalStart(data, strKeys.c_str());
  const int iSeconds = static_cast<int>(400.0 * shelltest::LoadFactor());
  shelltest::WriteStoppedFrontEndKeysStart(data);
  // Closed once the main menu is back after the second save.
  bool bAsked = false;
  const RunResult run = data.Run({}, {"XDG_DATA_HOME=" + (data.Root() / "user").string()}, 3.0 * iSeconds,
                                 [&](pid_t pid, const std::string& strOutput) {
                                   const size_t uSaved = strOutput.find(kBindingsSaved);
                                   if (!bAsked && uSaved != std::string::npos &&
                                       strOutput.find(kHomeAgain, uSaved) != std::string::npos) {
                                     ::kill(pid, SIGTERM);
                                     bAsked = true;
                                   }
                                 });
  ASSERT_FALSE(run.bHung) << run.strOutput;
  const size_t uAt = shelltest::ExpectInOrder(
      run.strOutput, {kHome,
                      kAudioEntered,
                      kDropped,
                      kOptionsAgain,
                      kControlsEntered,
                      "Flow scene 'Controller Remap' entered",
                      "Key script: key 1 down " + shelltest::AtWalkFrame(run.strOutput, 6100),
                      "Flow scene 'Controls' entered again",
                      "UICB_Scene_ControllerRemap: 'ZarnJumpPrimary' takes \"j\" on the Keyboard",
                      "Flow scene 'Controls' entered again",
                      kOptionsAgain,
                      "Flow scene 'Game Settings' entered\n",
                      kDropped,
                      kOptionsAgain,
                      kAudioEntered,
                      "NUI_Cache: options saved for gamer",
                      kOptionsAgain,
                      kControlsEntered,
                      kBindingsSaved,
                      kOptionsAgain,
                      kHomeAgain});
  if (uAt == std::string::npos) return;
  // The Escape that closes the remap screen leaves the controls up.
  const size_t uRemapClosed = run.strOutput.find("Flow scene 'Controls' entered again");
  EXPECT_GT(run.strOutput.find(kOptionsAgain, uRemapClosed), run.strOutput.find("takes \"j\"")) << run.strOutput;
  // Nothing was saved before the second visit to the audio options, and
  // that save has the saved level, not the one left by Escape.
  const size_t uFirstSave = run.strOutput.find("NUI_Cache: options saved for gamer");
  EXPECT_GT(uFirstSave,
            run.strOutput.find(kAudioEntered, run.strOutput.find("Flow scene 'Game Settings' entered")))
      << run.strOutput;
  EXPECT_NE(run.strOutput.find("music 1.00, effects 1.00, speech 1.00", uFirstSave), std::string::npos)
      << run.strOutput;

  const QebPtr<QebScript::Datum> file = shelltest::SavedMainData(data.User());
  ASSERT_TRUE(file);
  const QebScript::Datum* pVolume = file->Find("MainData.MusicVolume");
  ASSERT_NE(pVolume, nullptr);
  EXPECT_STREQ(pVolume->GetValueText(), "1.000000");
  std::vector<const QebScript::Datum*> subtitles, binders;
  shelltest::CollectNamed(file.Get(), "SubtitlesOn", subtitles);
  ASSERT_EQ(subtitles.size(), 1u);
  EXPECT_STREQ(subtitles[0]->GetValueText(), "true");
  shelltest::CollectNamed(file.Get(), "Binder", binders);
  ASSERT_EQ(binders.size(), 1u);
  const QebScript::Datum* pJump = binders[0]->FindChild("ZarnJumpPrimary");
  ASSERT_NE(pJump, nullptr) << run.strOutput;
  EXPECT_FALSE(shelltest::HoldsText(pJump, "j"));
}

// The audio options' music "-" three times, Escape, then Escape on the
// options menu: the changed level held the first Escape back until the
// page had read the saved levels back, so the audio output is at the
// saved level again before the page is left, and nothing is saved.
TEST(ZarnsOptionsBackTest, EscapeFromAChangedAudioPageAndTheOptionsMenuLeavesTheSavedLevelAudible) {
  ScratchData data("options_back_audible");
  const std::string strKeys = shelltest::WalkIntoTheOptions(
      KeyPress(4400, kEnter) + KeyPress(4600, kEnter) + KeyPress(4650, kEnter) + KeyPress(4700, kEnter) +
      KeyPress(4850, kEscape) + KeyPress(5100, kEscape));
  shelltest::PrepareNormalStart(data, strKeys.c_str());
  const int iSeconds = static_cast<int>(300.0 * shelltest::LoadFactor());
  shelltest::WriteStoppedFrontEndKeysStart(data);
  bool bAsked = false;
  const RunResult run = data.Run({}, {"XDG_DATA_HOME=" + (data.Root() / "user").string()}, 3.0 * iSeconds,
                                 [&](pid_t pid, const std::string& strOutput) {
                                   if (!bAsked && strOutput.find(kHomeAgain) != std::string::npos) {
                                     ::kill(pid, SIGTERM);
                                     bAsked = true;
                                   }
                                 });
  ASSERT_FALSE(run.bHung) << run.strOutput;
  const size_t uAt = shelltest::ExpectInOrder(
      run.strOutput,
      {kHome, kAudioEntered, "Volume field: the audio output's music at 0.90",
       "Volume field: the audio output's music at 0.80", "Volume field: the audio output's music at 0.70",
       "Key script: key 1 down " + shelltest::AtWalkFrame(run.strOutput, 4850),
       "Settings left unapplied are dropped: the audio output's music 1.00, effects 1.00, speech 1.00",
       kOptionsAgain, "Key script: key 1 down " + shelltest::AtWalkFrame(run.strOutput, 5100), kHomeAgain});
  if (uAt == std::string::npos) return;
  // The level is dropped before the page is left, once, and never saved.
  const size_t uDropped = run.strOutput.find("Settings left unapplied are dropped");
  EXPECT_EQ(run.strOutput.find("Settings left unapplied are dropped", uDropped + 1), std::string::npos)
      << run.strOutput;
  EXPECT_LT(uDropped, run.strOutput.find(kOptionsAgain)) << run.strOutput;
  EXPECT_EQ(run.strOutput.find("NUI_Cache: options saved for gamer"), std::string::npos) << run.strOutput;
  EXPECT_EQ(run.strOutput.find("Volume field: the audio output's", uDropped), std::string::npos) << run.strOutput;
}

}  // namespace zarns_options_back
