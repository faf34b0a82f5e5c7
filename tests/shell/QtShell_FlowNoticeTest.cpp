// The program as `zarns` runs it on the shipped flow graph, resting in the
// front end's main menu (reached through the start screen, whose start press
// a front-end key script gives): the platform asks for the main menu, the flow raises its
// notice over the front end once, the request is taken, and the notice's
// OK goes back to the front end.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "common/ui/cVI2_2DEventSys.h"
#include "common/ui/cVI2_2DP.h"
#include "common/ui/cVI2_2DScene.h"
#include "common/ui/cVI2_RFlowScene.h"
#include "common/ui/cVI2_RFlowSystem.h"
#include "game/netplay/Platform.h"
#include "qeb/qebplatform/QebPlatformDataPageImpl.h"
#include "tests/shell/ShellProgramRun.h"
#include "tests/shell/StartScreenKeys.h"

namespace {

constexpr const char* kNotice = "Main Menu Requested Notice";
constexpr int kLastStep = 3 + 30;

struct NoticeWatch {
  int iStep = 0;
  uint32_t uNoticesRaised = 0;
  bool bOnNotice = false;
  bool bRequestLeftSet = false;
  std::vector<std::string> tops;
};
NoticeWatch g_NoticeWatch;

// The platform's request for the main menu, as its matron posts it.
bool PostMainMenuPage() {
  QebPlatform::MatronImpl* pMatron = Platform::GetMatronRef().GetImpl();
  QebPlatform::SwitchImpl* pSwitch = pMatron != nullptr ? pMatron->GetSwitch() : nullptr;
  if (pSwitch == nullptr) return false;
  QebPlatform::ImplPtr<QebPlatform::DataPageImpl> page = pSwitch->CreatePage("MainMenuReq");
  if (!page) return false;
  pSwitch->PostMain(page);
  return true;
}

// The shell's quit query, asked once a frame between logic ticks.
bool WatchNotice() {
  NoticeWatch& w = g_NoticeWatch;
  const cVI2_RFlowScene* pTop = gRFlowSystem.GetTopScene();
  const std::string strTop = pTop ? pTop->GetName() : "";
  if (w.tops.empty() || w.tops.back() != strTop) w.tops.push_back(strTop);
  const bool bOnNotice = strTop == kNotice;
  if (bOnNotice && !w.bOnNotice) ++w.uNoticesRaised;
  w.bOnNotice = bOnNotice;
  switch (w.iStep) {
    case 0:  // resting in the front end: the platform asks for the main menu
      if (strTop == "Front End" && pTop->IsLoaded() && PostMainMenuPage()) w.iStep = 1;
      break;
    case 1:  // the notice is up: its OK is accepted
      if (bOnNotice && pTop->IsLoaded()) {
        w.bRequestLeftSet = gRFlowSystem.m_bReturnToMainMenuRequested;
        cVI2_2DP* pOK = pTop->GetScene() ? pTop->GetScene()->FindItemByName("BTN_OK") : nullptr;
        if (pOK) {
          pOK->OnAccept(false, 0);
          w.iStep = 2;
        }
      }
      break;
    case 2:  // the notice goes back to the front end
      if (strTop == "Front End") w.iStep = 3;
      break;
    default:  // thirty more frames there, then the end
      if (++w.iStep == kLastStep)
        if (GameApp* pApp = GameApp::GetInstance()) pApp->RequestExit();
      break;
  }
  return false;
}

[[noreturn]] void RunNotice(const char* pszOut) {
  g_NoticeWatch = NoticeWatch{};
  QtShell_App::SetQuitQuery(&WatchNotice);
  std::string strLog;
  const int iExit =
      shelltest::RunProgramOnDataCopy("shell_flow_notice", "120", nullptr, strLog, [](const std::filesystem::path& root) {
        // The normal start: no match is started on its own, the flow rests
        // in the front end. The start screen waits for Enter before the
        // main menu shows.
        shelltest::StartNormallyWithKeys(root, "120", ZARNS_START_SCREEN_KEYS, false);
      });
  QtShell_App::SetQuitQuery(nullptr);
  const NoticeWatch& w = g_NoticeWatch;
  std::ofstream out(pszOut);
  out << "RAISED " << w.uNoticesRaised << "\n";
  out << "FLAG " << (gRFlowSystem.m_bReturnToMainMenuRequested ? 1 : 0) << " " << (w.bRequestLeftSet ? 1 : 0) << "\n";
  out << "STEP " << w.iStep << "\n";
  for (const std::string& strTop : w.tops) out << "TOP " << strTop << "\n";
  out.close();
  std::fprintf(stderr, "FLOW-NOTICE-%s\n", iExit == 0 ? "OK" : "FAILED");
  std::fflush(stderr);
  std::_Exit(iExit);
}

TEST(QtShellFlowNoticeTest, TheMainMenuRequestRaisesItsNoticeOnceAndItsOKLeadsBackToTheFrontEnd) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const char* pszOut = "flow_notice_readings.txt";
  EXPECT_EXIT(RunNotice(pszOut), ::testing::ExitedWithCode(0), "FLOW-NOTICE-OK");
  const std::vector<std::string> lines = shelltest::ReadLines(pszOut);
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], "RAISED 1");
  // The request is taken as the notice is raised.
  EXPECT_EQ(lines[1], "FLAG 0 0");
  EXPECT_EQ(lines[2], "STEP " + std::to_string(kLastStep));
  std::vector<std::string> tops(lines.begin() + 3, lines.end());
  // The front end, the notice over it, the front end again.
  const std::vector<std::string> want = {"TOP Front End", std::string("TOP ") + kNotice, "TOP Front End"};
  ASSERT_GE(tops.size(), want.size());
  EXPECT_EQ(std::vector<std::string>(tops.end() - static_cast<std::ptrdiff_t>(want.size()), tops.end()), want);
}

}  // namespace
