// The program as `zarns` runs it, on a flow that goes straight to the front
// end's resting scene of the shipped data: the scene's start button takes
// the focus and plays its focus timeline in the running program (a slide
// and a fade in, then a pulse that loops through a GotoTime), as the 2-D
// system steps it each logic tick. The button is read after every frame; each reading must be what
// the timeline gives at the time it has reached.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/ui/cVI2_2DEvent.h"
#include "common/ui/cVI2_2DEventSys.h"
#include "common/ui/cVI2_2DP.h"
#include "common/ui/cVI2_2DScene.h"
#include "common/ui/cVI2_RFlowScene.h"
#include "common/ui/cVI2_RFlowSystem.h"
#include "tests/common/ui/FrontEndStartButton.h"
#include "tests/shell/ShellProgramRun.h"

namespace {

// Start -> Front End.
const char* const kFrontEndFlow = R"({"system": {"version": 1.0, "loopMax": 2}, "list": {
      "0": {"m_id": 655556609, "m_Name": "Start", "linkLoopMax": 1, "links": {"0": {"m_id": 655622145,
            "m_LinkName": "Front End", "m_LinkIndex": 0, "m_Plug": {"m_ConnectedToID": 655425544}}}},
      "1": {"m_id": 655425544, "m_Name": "Front End", "m_MenuFilename": "FrontEnd.scn", "m_MusicName": "None"}}})";

struct ButtonReading {
  float fTime, fX, fY, fAlpha;
};
struct FrontEndWatch {
  std::vector<ButtonReading> readings;
  uint32_t uPasses = 0;
  bool bExitAsked = false;
};
FrontEndWatch g_FrontEndWatch;

// The shell's quit query, asked once a frame: reads the button of the
// flow's top scene whenever its timeline has moved on, and asks the game to
// exit once 120 passes have been seen.
bool ReadStartButton() {
  FrontEndWatch& w = g_FrontEndWatch;
  const cVI2_RFlowScene* pTop = gRFlowSystem.GetTopScene();
  cVI2_2DScene* pScene = pTop ? pTop->GetScene() : nullptr;
  cVI2_2DP* pButton = pScene ? pScene->FindItemByName("Start_Button") : nullptr;
  const cVI2_2DEvent* pTimeline =
      pButton && pButton->GetEventSystem() ? pButton->GetEventSystem()->HandlerGet(7) : nullptr;
  if (pTimeline == nullptr || w.bExitAsked) return false;
  const float fTime = pTimeline->GetTime();
  if (!w.readings.empty() && w.readings.back().fTime == fTime) return false;
  // A pass leaves the time one tick past the one it drew; the jump's pass
  // (the one at 100) leaves it at 41.
  const float fPrevious = w.readings.empty() ? 0.0f : w.readings.back().fTime;
  const float fPasses =
      w.readings.empty() || fTime > fPrevious ? fTime - fPrevious : (100.0f - fPrevious) + (fTime - 40.0f);
  w.uPasses += static_cast<uint32_t>(fPasses);
  w.readings.push_back({fTime, pButton->GetX(), pButton->GetY(), pButton->GetColours().GetCorner(0).a});
  if (w.uPasses >= 120) {
    w.bExitAsked = true;
    if (GameApp* pApp = GameApp::GetInstance()) pApp->RequestExit();
  }
  return false;
}

[[noreturn]] void RunFrontEndScene(const char* pszOut) {
  g_FrontEndWatch = FrontEndWatch{};
  QtShell_App::SetQuitQuery(&ReadStartButton);
  std::string strLog;
  const int iExit = shelltest::RunProgramOnDataCopy(
      "shell_front_end_scene", "120", kFrontEndFlow, strLog, [](const std::filesystem::path& root) {
        shelltest::KeepTheFrontEndUp(root, "120");
      });
  QtShell_App::SetQuitQuery(nullptr);
  std::ofstream out(pszOut);
  for (const ButtonReading& r : g_FrontEndWatch.readings)
    out << r.fTime << " " << r.fX << " " << r.fY << " " << r.fAlpha << "\n";
  out << "PASSES " << g_FrontEndWatch.uPasses << "\n";
  out.close();
  std::fprintf(stderr, "FRONT-END-SCENE-%s\n", iExit == 0 ? "OK" : "FAILED");
  std::fflush(stderr);
  std::_Exit(iExit);
}

TEST(QtShellFrontEndSceneTest, TheStartButtonPlaysItsLoopingTimelineInTheRunningProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const char* pszOut = "front_end_scene_readings.txt";
  EXPECT_EXIT(RunFrontEndScene(pszOut), ::testing::ExitedWithCode(0), "FRONT-END-SCENE-OK");
  const std::vector<std::string> lines = shelltest::ReadLines(pszOut);
  ASSERT_FALSE(lines.empty());
  uint32_t uPasses = 0;
  ASSERT_EQ(std::sscanf(lines.back().c_str(), "PASSES %u", &uPasses), 1) << lines.back();
  EXPECT_GE(uPasses, 120u);
  size_t uLoops = 0;
  float fPrevious = 0.0f;
  for (size_t i = 0; i + 1 < lines.size(); ++i) {
    ButtonReading r{};
    ASSERT_EQ(std::sscanf(lines[i].c_str(), "%f %f %f %f", &r.fTime, &r.fX, &r.fY, &r.fAlpha), 4) << lines[i];
    if (r.fTime < fPrevious) ++uLoops;
    fPrevious = r.fTime;
    // Before its first pass the button is as the scene file places it.
    const frontendtest::StartButtonState want =
        r.fTime == 0.0f ? frontendtest::StartButtonState{720.0f, 1200.0f, 0.0f}
                        : frontendtest::StartButtonAt(r.fTime - 1.0f);
    EXPECT_NEAR(r.fX, want.fX, 1e-2f) << lines[i];
    EXPECT_NEAR(r.fY, want.fY, 1e-2f) << lines[i];
    EXPECT_NEAR(r.fAlpha, want.fAlpha, 1e-3f) << lines[i];
  }
  // 120 passes take the timeline round its loop once.
  EXPECT_EQ(uLoops, 1u);
}

}  // namespace
