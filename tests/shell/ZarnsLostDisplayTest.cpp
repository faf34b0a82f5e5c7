// The program in a window ends when it is asked to or when its display goes:
// a windowed run whose X server is killed under it ends by itself, saying
// why, and a windowed run sent one SIGTERM goes through its clean shutdown.
// Neither leaves a sanitizer report or a process that runs on.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>

#include "tests/shell/ShellLoadFactor.h"
#include "tests/shell/ZarnsProcessSupport.h"
#include "tests/support/XvfbServer.h"

namespace {

using zarnstest::RunResult;
using zarnstest::ScratchData;

// Once the first match plays in the window: its job threads, its drawing
// and its sounds all run.
constexpr const char* kPlaying = "TurnLogic: turn 1,";

// What a sanitizer report starts with, in either sanitizer.
void ExpectNoSanitizerReport(const std::string& strOutput) {
  EXPECT_EQ(strOutput.find("runtime error:"), std::string::npos) << strOutput;
  EXPECT_EQ(strOutput.find("ERROR: AddressSanitizer"), std::string::npos) << strOutput;
  EXPECT_EQ(strOutput.find("ERROR: LeakSanitizer"), std::string::npos) << strOutput;
}

TEST(ZarnsLostDisplayTest, AWindowedRunWhoseXServerGoesEndsByItselfSayingSo) {
  test_support::XvfbServer server(test_support::XvfbServer::kSmallScreen);
  if (!server.IsRunning()) GTEST_SKIP() << "no X server could be started (/usr/bin/Xvfb)";
  ScratchData data("lost_display");
  bool bKilled = false, bSignalled = false;
  const auto killedAt = std::chrono::steady_clock::now();
  auto since = killedAt;
  const RunResult run = data.Run(
      {"/WIN", "/QUITAFTER:" + shelltest::ScaledSeconds(300.0)},
      {"QT_QPA_PLATFORM=xcb", "DISPLAY=" + server.GetDisplay(), "WAYLAND_DISPLAY"}, 240.0,
      [&](pid_t pid, const std::string& strOutput) {
        if (!bKilled && strOutput.find(kPlaying) != std::string::npos) {
          server.Stop();
          bKilled = true;
          since = std::chrono::steady_clock::now();
        }
        // A run that outlives its display by a minute is told to stop, once:
        // the check below then fails, and says whether the stop was taken.
        if (bKilled && !bSignalled &&
            std::chrono::steady_clock::now() - since > std::chrono::seconds(60)) {
          ::kill(pid, SIGTERM);
          bSignalled = true;
        }
      });
  ASSERT_TRUE(bKilled) << run.strOutput;
  ASSERT_FALSE(run.bHung) << run.HowFar() << "\n" << run.strOutput;
  EXPECT_FALSE(bSignalled) << "the run went on after its display went\n" << run.strOutput;
  EXPECT_NE(run.strOutput.find("The display is lost"), std::string::npos) << run.strOutput;
  EXPECT_EQ(run.iExitCode, 1) << run.strOutput;
  ExpectNoSanitizerReport(run.strOutput);
}

TEST(ZarnsLostDisplayTest, AWindowedRunSentOneSigtermEndsThroughItsCleanShutdown) {
  test_support::XvfbServer server(test_support::XvfbServer::kSmallScreen);
  if (!server.IsRunning()) GTEST_SKIP() << "no X server could be started (/usr/bin/Xvfb)";
  ScratchData data("sigterm_window");
  const RunResult run = data.RunUntil(
      {"/WIN", "/QUITAFTER:" + shelltest::ScaledSeconds(300.0)},
      {"QT_QPA_PLATFORM=xcb", "DISPLAY=" + server.GetDisplay(), "WAYLAND_DISPLAY"}, 240.0,
      [](const std::string& strOutput) { return strOutput.find(kPlaying) != std::string::npos; });
  ASSERT_FALSE(run.bHung) << run.HowFar() << "\n" << run.strOutput;
  EXPECT_EQ(run.iExitCode, 128 + SIGTERM) << run.strOutput;
  EXPECT_NE(run.strOutput.find("SIGTERM received: asking the game to exit"), std::string::npos) << run.strOutput;
  EXPECT_NE(run.strOutput.find("Clean shutdown"), std::string::npos) << run.strOutput;
  ExpectNoSanitizerReport(run.strOutput);
}

}  // namespace
