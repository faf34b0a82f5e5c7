// The front end's monitors and activators in the running program, on a
// flow that goes straight to the front end's resting scene of the shipped
// data: its menu "MNU_NetworkOnly" (activator 97, a network game) is
// hidden in a local run, and its item "PLY_CacheBound" (monitor 18, the UI
// cache's refresh) is re-primed exactly once when the cache raises one
// refresh; the debug lines of the log say so.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "common/ui/cVI2_2DEvent.h"
#include "common/ui/cVI2_2DEventSys.h"
#include "common/ui/cVI2_2DP.h"
#include "common/ui/cVI2_2DScene.h"
#include "common/ui/cVI2_RFlowScene.h"
#include "common/ui/cVI2_RFlowSystem.h"
#include "game/app/GameApp.h"
#include "game/frontend/NUI_Cache.h"
#include "tests/shell/ShellProgramRun.h"

namespace {

// Start -> Front End.
const char* const kCallbacksFlow = R"({"system": {"version": 1.0, "loopMax": 2}, "list": {
      "0": {"m_id": 655556609, "m_Name": "Start", "linkLoopMax": 1, "links": {"0": {"m_id": 655622145,
            "m_LinkName": "Front End", "m_LinkIndex": 0, "m_Plug": {"m_ConnectedToID": 655425544}}}},
      "1": {"m_id": 655425544, "m_Name": "Front End", "m_MenuFilename": "FrontEnd.scn", "m_MusicName": "None"}}})";

struct CallbacksWatch {
  uint32_t uFrames = 0;
  uint32_t uRaisedAt = 0;
  bool bRaised = false;
  bool bExitAsked = false;
};
CallbacksWatch g_CallbacksWatch;

// True once the front end's resting scene is on top and its updates run
// (its start button's focus timeline has moved on).
bool FrontEndSceneRuns() {
  const cVI2_RFlowScene* pTop = gRFlowSystem.GetTopScene();
  cVI2_2DScene* pScene = pTop ? pTop->GetScene() : nullptr;
  const cVI2_2DP* pButton = pScene ? pScene->FindItemByName("Start_Button") : nullptr;
  const cVI2_2DEvent* pTimeline =
      pButton && pButton->GetEventSystem() ? pButton->GetEventSystem()->HandlerGet(7) : nullptr;
  return pScene && pScene->FindItemByName("PLY_CacheBound") && pTimeline && pTimeline->GetTime() > 10.0f;
}

// The shell's quit query, asked once a frame: once the scene runs the cache
// raises one refresh, and 60 frames later the game is asked to exit.
bool RaiseOneCacheRefresh() {
  CallbacksWatch& w = g_CallbacksWatch;
  ++w.uFrames;
  if (!w.bRaised && FrontEndSceneRuns()) {
    if (NUI_Cache* pCache = NUI_Cache::GetInstance()) {
      pCache->RequestRefresh();
      w.bRaised = true;
      w.uRaisedAt = w.uFrames;
      std::fprintf(stderr, "TEST: the cache's refresh raised at frame %u\n", w.uFrames);
    }
  }
  if (!w.bExitAsked && w.bRaised && w.uFrames >= w.uRaisedAt + 60) {
    w.bExitAsked = true;
    if (GameApp* pApp = GameApp::GetInstance()) pApp->RequestExit();
  }
  return false;
}

[[noreturn]] void RunFrontEndCallbacks(const char* pszOut) {
  g_CallbacksWatch = CallbacksWatch{};
  QtShell_App::SetQuitQuery(&RaiseOneCacheRefresh);
  std::string strLog;
  const int iExit = shelltest::RunProgramOnDataCopy(
      "shell_front_end_callbacks", "120", kCallbacksFlow, strLog,
      [](const std::filesystem::path& root) { shelltest::KeepTheFrontEndUp(root, "120"); });
  QtShell_App::SetQuitQuery(nullptr);
  std::ofstream(pszOut) << strLog << (g_CallbacksWatch.bRaised ? "RAISED\n" : "NOT RAISED\n");
  std::fprintf(stderr, "FRONT-END-CALLBACKS-%s\n", iExit == 0 ? "OK" : "FAILED");
  std::fflush(stderr);
  std::_Exit(iExit);
}

size_t CallbacksLinesOf(const std::string& strText, const std::string& strPart) {
  size_t uCount = 0;
  for (size_t u = strText.find(strPart); u != std::string::npos; u = strText.find(strPart, u + 1)) ++uCount;
  return uCount;
}

TEST(QtShellFrontEndCallbacksTest, TheNetworkMenuIsHiddenAndTheCacheRefreshRePrimesTheBoundItemOnce) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const char* pszOut = "front_end_callbacks_log.txt";
  EXPECT_EXIT(RunFrontEndCallbacks(pszOut), ::testing::ExitedWithCode(0), "FRONT-END-CALLBACKS-OK");
  std::ifstream in(pszOut);
  const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_EQ(log.find("NOT RAISED\n"), std::string::npos) << "the front end never came up: " << log;
  // Outside a network game the menu is hidden, once.
  EXPECT_EQ(CallbacksLinesOf(log, "Menu 'MNU_NetworkOnly' hidden by its activator 0x2AFD0061"), 1u) << log;
  EXPECT_EQ(CallbacksLinesOf(log, "Menu 'MNU_NetworkOnly' shown by its activator"), 0u);
  // One refresh of the cache, one prime of the bound item.
  EXPECT_EQ(CallbacksLinesOf(log, "Item 'PLY_CacheBound' re-primed by its monitor 0x2AFA0012 (1)"), 1u)
      << log;
  EXPECT_EQ(CallbacksLinesOf(log, "Item 'PLY_CacheBound' re-primed by its monitor 0x2AFA0012 (2)"), 0u);
}

}  // namespace
