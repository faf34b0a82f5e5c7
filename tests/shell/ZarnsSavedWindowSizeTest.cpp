// The size of the game window that the user's settings file remembers
// belongs to the window the user saw. A run without a display neither reads
// it nor writes it: its view is the screen's, as on a first start, and the
// command line's when it asks for one, whatever an earlier run in a window
// (or off screen, at another size) left in the file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/shell/ZarnsProcessSupport.h"
#include "tests/support/XvfbServer.h"

namespace {

using zarnstest::RunResult;
using zarnstest::ScratchData;
namespace fs = std::filesystem;

constexpr const char* kViewLine = "The game view is ";

// The program's line that gives its game view's size, from its mark to the
// end of the line; empty when the run never said it.
std::string SavedSizeViewLine(const std::string& strOutput) {
  const size_t uAt = strOutput.find(kViewLine);
  if (uAt == std::string::npos) return std::string();
  return strOutput.substr(uAt, strOutput.find('\n', uAt) - uAt);
}

// A run asked to stop once it has said how big its game view is.
RunResult SavedSizeRunToTheView(const ScratchData& data, const std::vector<std::string>& args,
                                const std::vector<std::string>& env = {}) {
  data.Write("Default.cfg", "/RUNMODE:GAME_ONLY /QUITAFTER:" + shelltest::ScaledSeconds(120.0) + "\n");
  return data.RunUntil(args, env, 240.0, [](const std::string& strOutput) {
    return strOutput.find(kViewLine) != std::string::npos;
  });
}

std::string SavedSizeReadFile(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

TEST(ZarnsSavedWindowSizeTest, ASizeAnEarlierRunLeftInTheSettingsDoesNotChangeAnOffScreenView) {
  ScratchData fresh("saved_size_fresh", ScratchData::Copy::kHardLinks);
  ScratchData used("saved_size", ScratchData::Copy::kHardLinks);
  const fs::path settings = used.Config() / "Zarns" / "Zarns PQX.conf";

  // A first start off screen, in a settings folder of its own: the view
  // every later off-screen run must have.
  RunResult freshRun;
  std::thread freshThread([&] { freshRun = SavedSizeRunToTheView(fresh, {}); });
  // Off screen, a window of another size asked for on the command line: the
  // view has it, and the settings file is not given it.
  const RunResult asked = SavedSizeRunToTheView(used, {"/WIN", "/W:640", "/H:360"});
  freshThread.join();
  ASSERT_FALSE(freshRun.bHung) << freshRun.HowFar();
  const std::string strFreshView = SavedSizeViewLine(freshRun.strOutput);
  ASSERT_FALSE(strFreshView.empty()) << freshRun.strOutput;
  ASSERT_EQ(strFreshView.find("640 x 360"), std::string::npos) << strFreshView;
  ASSERT_FALSE(asked.bHung) << asked.HowFar();
  EXPECT_EQ(SavedSizeViewLine(asked.strOutput), "The game view is 640 x 360 (windowed)") << asked.strOutput;
  EXPECT_EQ(SavedSizeReadFile(settings).find("geometry"), std::string::npos)
      << "a run without a display wrote its window's size into the settings file";

  // In a window (the test's own X server), the same size is remembered, as
  // the user's window is.
  test_support::XvfbServer server;
  std::string strRemembered;
  if (server.IsRunning()) {
    const RunResult window = SavedSizeRunToTheView(
        used, {"/WIN", "/W:640", "/H:360"},
        {"QT_QPA_PLATFORM=xcb", "DISPLAY=" + server.GetDisplay(), "WAYLAND_DISPLAY", "LP_NUM_THREADS=2"});
    ASSERT_FALSE(window.bHung) << window.HowFar();
    ASSERT_NE(window.strOutput.find("Qt started on platform \"xcb\""), std::string::npos) << window.strOutput;
    EXPECT_EQ(SavedSizeViewLine(window.strOutput), "The game view is 640 x 360 (windowed)") << window.strOutput;
    strRemembered = SavedSizeReadFile(settings);
    EXPECT_NE(strRemembered.find("geometry"), std::string::npos) << strRemembered;
    EXPECT_NE(strRemembered.find("windowState"), std::string::npos) << strRemembered;
  }

  // The next run off screen, on the same settings: the first start's view,
  // and the remembered window left as it was.
  const RunResult next = SavedSizeRunToTheView(used, {});
  ASSERT_FALSE(next.bHung) << next.HowFar();
  EXPECT_EQ(SavedSizeViewLine(next.strOutput), strFreshView) << next.strOutput;
  EXPECT_EQ(SavedSizeReadFile(settings), strRemembered) << "a run without a display changed the settings file";
  if (!server.IsRunning()) GTEST_SKIP() << "no X server could be started (/usr/bin/Xvfb): no window remembered";
}

}  // namespace
