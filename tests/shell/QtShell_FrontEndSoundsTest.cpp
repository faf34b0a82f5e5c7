// The program as `zarns` runs it on the shipped front end: after the start
// screen, a person's Down key moves the main menu's focus from "Local
// Match" to "Options" and Enter takes it. The entry's click ("UI_Select",
// the 2-D system's sound hook into the game's sounds) is fired as the
// menu is left for the audio options, as the start screen's press clicked
// before it; nothing else clicks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "common/ui/cVI2_RFlowScene.h"
#include "common/ui/cVI2_RFlowSystem.h"
#include "game/audio/SoundMan.h"
#include "tests/shell/ShellProgramRun.h"
#include "tests/shell/StartScreenKeys.h"

namespace {

constexpr const char* kSelect = "Zarns/Frontend/UI/UI_Select";

struct SoundWatch {
  int iFramesAfter = -1;
  std::vector<std::string> tops;
  // Each click with the scene shown when it was heard.
  std::vector<std::string> clicks;
};
SoundWatch g_SoundWatch;

// The shell's quit query, asked once a frame between logic ticks.
bool WatchSounds() {
  SoundWatch& w = g_SoundWatch;
  const cVI2_RFlowScene* pTop = gRFlowSystem.GetTopScene();
  const std::string strTop = pTop ? pTop->GetName() : "";
  // A click is heard in the tick that takes its entry, which may already
  // have left its scene: it belongs to the scene the last frame showed.
  const std::string strShown = w.tops.empty() ? strTop : w.tops.back();
  if (w.tops.empty() || w.tops.back() != strTop) w.tops.push_back(strTop);
  if (SoundMan* pSounds = SoundMan::GetInstance())
    for (FiredSoundEvent event = pSounds->TakeFiredEvent(); !event.m_Event.empty(); event = pSounds->TakeFiredEvent())
      if (event.m_Event == kSelect) w.clicks.push_back(strShown);
  // Thirty frames after the menu was left, the run ends.
  const bool bMenuClicked = std::find(w.clicks.begin(), w.clicks.end(), "Front End") != w.clicks.end();
  if (w.iFramesAfter < 0 && bMenuClicked && strTop != "Front End") w.iFramesAfter = 0;
  if (w.iFramesAfter >= 0 && ++w.iFramesAfter == 30)
    if (GameApp* pApp = GameApp::GetInstance()) pApp->RequestExit();
  return false;
}

[[noreturn]] void RunSounds(const char* pszOut) {
  g_SoundWatch = SoundWatch{};
  QtShell_App::SetQuitQuery(&WatchSounds);
  std::string strLog;
  const int iExit = shelltest::RunProgramOnDataCopy(
      "shell_frontend_sounds", "240", nullptr, strLog, [](const std::filesystem::path& root) {
        // Enter on the start screen; the menu's keys come 100 frames after
        // it is shown, however long the preload before it takes.
        shelltest::StartNormallyWithKeys(root, "240",
                                         ZARNS_START_SCREEN_KEYS
                                         "ui 70 wait Front End\n"
                                         "ui 100 208 down\nui 110 208 up\nui 200 28 down\nui 210 28 up\n",
                                         true);
      });
  QtShell_App::SetQuitQuery(nullptr);
  const SoundWatch& w = g_SoundWatch;
  std::ofstream out(pszOut);
  for (const std::string& strClick : w.clicks) out << "CLICK " << strClick << "\n";
  for (const std::string& strTop : w.tops) out << "TOP " << strTop << "\n";
  out.close();
  std::fprintf(stderr, "FRONTEND-SOUNDS-%s\n", iExit == 0 ? "OK" : "FAILED");
  std::fflush(stderr);
  std::_Exit(iExit);
}

TEST(QtShellFrontEndSoundsTest, TakingAMainMenuEntryClicksOnceAsTheMenuIsLeft) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const char* pszOut = "frontend_sounds_readings.txt";
  EXPECT_EXIT(RunSounds(pszOut), ::testing::ExitedWithCode(0), "FRONTEND-SOUNDS-OK");
  const std::vector<std::string> lines = shelltest::ReadLines(pszOut);
  std::vector<std::string> clicks, tops;
  for (const std::string& strLine : lines)
    (strLine.rfind("CLICK ", 0) == 0 ? clicks : tops).push_back(strLine);
  // The start press's click, then one in the main menu as its entry was
  // taken.
  EXPECT_EQ(clicks, (std::vector<std::string>{"CLICK Splash", "CLICK Front End"}));
  // The menu was left for the entry's screen.
  ASSERT_GE(tops.size(), 2u);
  EXPECT_NE(std::find(tops.begin(), tops.end(), "TOP Front End"), tops.end());
  EXPECT_NE(tops.back(), "TOP Front End");
}

}  // namespace
