// The audio options' levels across runs of the program. The program as
// `zarns` runs it in its normal start: Enter on the start screen signs the
// player in and the main menu comes up. The main menu's entries do not lead
// on in the running program yet, so the audio options' fields are pressed
// as the scene's buttons press them: three presses of the music bar's
// "down" button lower the level in the UI cache to 0.7 (shown as 69), and
// Apply stores it in the player's save data and saves. The save file's
// "MainData" then holds the level ("special.dat" beside it the leaderboard's
// score cache, a record a board), and the next run of the program, on that
// save, starts with it: the save manager hands it to the audio output.
// The run's boot reads the how-to-play topics and says how many.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "common/ui/cNDS_Query.h"
#include "common/ui/cVI2_2DButton.h"
#include "common/ui/cVI2_2DScene.h"
#include "common/ui/cVI2_2DSystem.h"
#include "game/app/GameApp.h"
#include "game/frontend/NUI_Cache.h"
#include "game/input/InputSystem.h"
#include "game/saves/SaveGameHelper.h"
#include "game/saves/SaveGameMan.h"
#include "game/uicallbacks/nds_system.h"
#include "game/uicallbacks/nds_volume.h"
#include "qeb/xsogl/XOpenGLRenderManager.h"
#include "sys/input/SysKeyCodes.h"
#include "sys/input/SysKeyboardSource.h"
#include "tests/game/saves/SaveTestSupport.h"
#include "tests/shell/FrontEndDrive.h"
#include "tests/shell/ShellProgramRun.h"
#include "tests/shell/ZarnsProcessSupport.h"

namespace {

namespace fs = std::filesystem;

struct OptionsWatch {
  std::vector<std::string> lines;
  int iStep = 0;
  int iWait = 0;
  uint32_t uSavesBefore = 0;
  uint32_t uVSyncBefore = 0;
  bool bExitAsked = false;
};
OptionsWatch g_Options;

void OptionsExit() {
  g_Options.bExitAsked = true;
  if (GameApp* pApp = GameApp::GetInstance()) pApp->RequestExit();
}

// A press of a button of the audio options, as the scene's button gives
// it to its field: the field's answer and shown value.
int PressField(int (*pfn)(cNDS_Query*), const char* pszButton, int32_t* piShown = nullptr) {
  cVI2_2DButton button;
  button.SetName(pszButton);
  cNDS_Query query;
  query.m_pItem = &button;
  query.m_Flags = cNDS_Query::NDSQUERY_USER_ACTION;
  const int iResult = pfn(&query);
  if (piShown != nullptr) *piShown = query.m_Value;
  return iResult;
}

bool DriveOptions() {
  OptionsWatch& w = g_Options;
  if (w.bExitAsked) return false;
  cVI2_2DScene* pScene = cVI2_2DSystem::GetInstance()->m_pCurrentScene;
  const auto find = [&](const char* pszName) { return pScene ? pScene->FindItemByName(pszName) : nullptr; };
  switch (w.iStep) {
    case 0:
      // The main menu, with the player signed in and the save read.
      if (find("BTN_Options") && SaveGameMan::GetInstance()->IsIdle() && SaveGameHelper::GetPrimaryGamer() != 0) {
        w.uSavesBefore = SaveGameMan::GetInstance()->GetSaveCount();
        ++w.iStep;
      } else if (InputSystem::FindSource("Keyboard")) {
        // The start screen waits for start: Enter, down for a few frames,
        // every second.
        const int iPhase = w.iWait % 60;
        if (iPhase == 30) sys::KeyboardSource::System().OnKey(sys::key::kReturn, true);
        if (iPhase == 36) sys::KeyboardSource::System().OnKey(sys::key::kReturn, false);
        if (++w.iWait > 6000) {
          w.lines.push_back("the main menu never came up with a signed-in player");
          OptionsExit();
        }
      }
      break;
    case 1: {
      // The music bar's down button three times, then Apply.
      int32_t iShown = -1;
      for (int i = 0; i < 3; ++i) PressField(&NDSInterface_volume::NDSPRIMER_MusicVolume, "MusicVolume_down", &iShown);
      const NUI_Cache* pCache = NUI_Cache::GetInstance();
      char szLine[96];
      std::snprintf(szLine, sizeof(szLine), "cache music %.2f, shown %d",
                    pCache ? pCache->GetOptions().m_MusicVolume : -1.0f, static_cast<int>(iShown));
      w.lines.push_back(szLine);
      // The video page's vertical sync switched from what the display has.
      const XOpenGLRenderManager* pRender = QebGetOpenGLRenderManager();
      if (pCache == nullptr || pRender == nullptr) {
        w.lines.push_back("no cache or no render manager");
        OptionsExit();
        break;
      }
      w.uVSyncBefore = pRender->GetCurrentSettings()->uVerticalSync;
      NUI_Cache::GetInstance()->GetOptions().m_bVSync = w.uVSyncBefore == 0;
      PressField(&NDSInterface_system::NDSPRIMER_SystemApplySettings, "BTN_Apply");
      ++w.iStep;
      break;
    }
    case 2:
      if (SaveGameMan::GetInstance()->GetSaveCount() > w.uSavesBefore && SaveGameMan::GetInstance()->IsIdle() &&
          !GameApp::GetInstance()->IsDisplayModeRequested()) {
        char szLine[96];
        std::snprintf(szLine, sizeof(szLine), "saved music %.2f",
                      SaveGameHelper::GetMusicVolume(SaveGameHelper::GetPrimaryGamer()));
        w.lines.push_back(szLine);
        std::snprintf(szLine, sizeof(szLine), "vertical sync %u, asked %u, display %u",
                      static_cast<unsigned>(w.uVSyncBefore), GameApp::GetInstance()->GetVerticalSync(),
                      QebGetOpenGLRenderManager()->GetCurrentSettings()->uVerticalSync);
        w.lines.push_back(szLine);
        OptionsExit();
      }
      break;
    default:
      break;
  }
  return false;
}

[[noreturn]] void RunOptions(const char* pszOut) {
  g_Options = OptionsWatch{};
  QtShell_App::SetQuitQuery(&DriveOptions);
  std::string strLog;
  const int iExit = shelltest::RunProgramOnDataCopy(
      "shell_options_save_run", "240", nullptr, strLog, [](const fs::path& root) {
        shelltest::KeepTheFrontEndUp(root, "240");
        // The normal start: the legal, start and auto-save screens, then
        // the main menu.
        const fs::path options = root / "Scripts" / "GameOptions.txt";
        std::ifstream in(options);
        std::string strOptions((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        in.close();
        const size_t uAt = strOptions.find("UIMode = \"DEVELOPER\";");
        if (uAt != std::string::npos) strOptions.replace(uAt, 21, "UIMode = \"NORMAL\";");
        fs::remove(options);
        std::ofstream(options) << strOptions;
      });
  QtShell_App::SetQuitQuery(nullptr);
  // The boot chain's how-to-play step says how many topics it read.
  const size_t uHowToPlay = strLog.find("How to play: ");
  if (uHowToPlay != std::string::npos)
    g_Options.lines.push_back(strLog.substr(uHowToPlay, strLog.find('\n', uHowToPlay) - uHowToPlay));
  shelltest::WriteRunLines(pszOut, g_Options.lines, strLog);
  std::fprintf(stderr, "OPTIONS-SAVE-RUN-%s\n", iExit == 0 ? "OK" : "FAILED");
  std::fflush(stderr);
  std::_Exit(iExit);
}

std::vector<uint8_t> OptionsBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(QtShellOptionsSaveRunTest, TheMusicLevelAppliedInTheAudioOptionsIsSavedAndTheNextRunStartsWithIt) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const char* pszOut = "options_save_run.txt";
  EXPECT_EXIT(RunOptions(pszOut), ::testing::ExitedWithCode(0), "OPTIONS-SAVE-RUN-OK");
  std::string strAll;
  const std::vector<std::string> lines = shelltest::ReadRunLines(pszOut, strAll);
  EXPECT_TRUE(shelltest::HasLine(lines, "NO UNKNOWN NODE")) << strAll;
  // Three steps down from the template's 1.0, in single precision: the
  // bar shows 90, 79 and 69.
  EXPECT_TRUE(shelltest::HasLine(lines, "cache music 0.70, shown 69")) << strAll;
  EXPECT_TRUE(shelltest::HasLine(lines, "saved music 0.70")) << strAll;
  // The display took the vertical sync applied (the program starts with it
  // on unless its options say otherwise), and the user's options file holds it.
  EXPECT_TRUE(shelltest::HasLine(lines, "vertical sync 1, asked 0, display 0")) << strAll;
  std::ifstream config(fs::absolute("shell_options_save_run_user/zarns/Default.cfg"));
  std::vector<std::string> configLines;
  for (std::string strLine; std::getline(config, strLine);)
    configLines.push_back(strLine.substr(0, strLine.find('\r')));  // the file's lines end in CR LF
  EXPECT_TRUE(shelltest::HasLine(configLines, "/VSYNC:0")) << strAll;
  // The boot read the game's how-to-play topics.
  EXPECT_TRUE(shelltest::HasLine(lines, "How to play: 4 topics read from bootScripts:/Scripts/HowToPlay.txt"))
      << strAll;

  // The save file of the run's one player holds the level in its main data.
  fs::path remote;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(fs::absolute("shell_options_save_run_user/zarns/users"), ec))
    remote = entry.path() / "remote";
  ASSERT_FALSE(remote.empty()) << strAll;
  const QebPtr<QebScript::Datum> file =
      savetest::ParseTree(savetest::MainText(savetest::Deciphered(OptionsBytes(remote / "MainData.dat"))));
  ASSERT_TRUE(file);
  const QebScript::Datum* pVolume = file->Find("MainData.MusicVolume");
  ASSERT_NE(pVolume, nullptr);
  EXPECT_STREQ(pVolume->GetValueText(), "0.700000");
  // The leaderboard's score cache went with it: a record for each of the
  // eight boards of the store's configuration, none pending.
  const std::vector<uint8_t> special = OptionsBytes(remote / "special.dat");
  ASSERT_EQ(special.size(), 800u);
  for (size_t i = 0; i < 8; ++i) {
    EXPECT_EQ(special[i * 100], 0) << i;
    EXPECT_STREQ(reinterpret_cast<const char*>(&special[i * 100 + 3]), "EMPTY") << i;
  }

  // The next run, on that save, sets the saved levels.
  zarnstest::ScratchData data("options_next_run", zarnstest::ScratchData::Copy::kHardLinks);
  ASSERT_TRUE(zarnstest::TurnAutoExecOff(data));
  const fs::path next = data.User() / "zarns/users" / remote.parent_path().filename() / "remote";
  fs::create_directories(next);
  for (const char* pszFile : {"MainData.dat", "version.dat"}) fs::copy_file(remote / pszFile, next / pszFile);
  const zarnstest::RunResult run = data.RunUntil({}, {}, 600.0, [](const std::string& strOutput) {
    return strOutput.find("sound levels set") != std::string::npos;
  });
  ASSERT_FALSE(run.bHung) << run.HowFar();
  EXPECT_TRUE(std::regex_search(run.strOutput, std::regex("sound levels set: music 0.70, effects 1.00, narration 1.00")))
      << run.strOutput;
}

}  // namespace
