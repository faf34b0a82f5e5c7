// The match camera driven by a person's keys as `zarns` runs it: the first
// match's opening team is played by a person (its computer character taken
// out and the level baked again with that set-up), and in its first turn a
// scripted keyboard holds the camera keys (the number pad's right, then
// up). The keys take the road of real ones to the camera's input link,
// which drives the view: the log says when the player takes the camera and
// where it lets it go, tick for tick, and those lines are the recorded ones
// (tests/shell/golden/CameraKeysLines.txt). The same run off screen and in
// a window (Xvfb) gives the same camera lines and the same tick sums (the
// camera the player drives changes no logic that drawing could reach), and
// its pictures of four ticks (two before, one after the move right, one
// after the move up) agree between the two and show the view moved.
#include <gtest/gtest.h>
#include <lodepng.h>
#include <signal.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/shell/GoldenPicture.h"
#include "tests/shell/ShellLoadFactor.h"
#include "tests/shell/ShellProgramRun.h"
#include "tests/shell/ZarnsProcessSupport.h"
#include "tests/support/XvfbServer.h"

namespace {

using zarnstest::RunResult;
using zarnstest::ScratchData;
namespace fs = std::filesystem;

// Engine key codes of the number pad's 6 (the camera right) and 8 (up).
// The first turn, the person's, runs from about tick 880 for 20 seconds.
constexpr const char* kCameraKeys =
    "# tick key state\n"
    "1000 77 down\n"
    "1120 77 up\n"
    "1300 72 down\n"
    "1360 72 up\n";
constexpr uint32_t kTicks[] = {960, 990, 1200, 1420};
constexpr uint32_t kLastTick = 1420;
constexpr const char* kCameraMark = "CameraMan: at tick ";

std::string CameraKeysPictureName(uint32_t uTick) {
  char szName[32];
  std::snprintf(szName, sizeof(szName), "Tick%06u.png", uTick);
  return szName;
}

fs::path CameraKeysGoldenLines() { return goldentest::GoldenFolder() / "CameraKeysLines.txt"; }

// The camera's lines of a log, from their mark on.
std::vector<std::string> CameraKeysLines(const std::string& strLog) {
  std::vector<std::string> lines;
  std::istringstream in(strLog);
  for (std::string strLine; std::getline(in, strLine);)
    if (const size_t uAt = strLine.find(kCameraMark); uAt != std::string::npos) lines.push_back(strLine.substr(uAt));
  return lines;
}

// "round tick ..." lines of a tick-sums file up to the last tick, by tick.
std::map<uint32_t, std::string> CameraKeysTickSums(const fs::path& path) {
  std::map<uint32_t, std::string> sums;
  std::ifstream file(path);
  for (std::string strLine; std::getline(file, strLine);) {
    unsigned uRound = 0, uTick = 0;
    if (strLine.empty() || strLine[0] == '#' || std::sscanf(strLine.c_str(), "%u %u", &uRound, &uTick) != 2) continue;
    if (uRound == 1 && uTick <= kLastTick) sums[uTick] = strLine;
  }
  return sums;
}

struct CameraKeysRun {
  bool bRebaked = false;
  RunResult run;
  fs::path pictures;
  fs::path tickSums;
};

// One run on its own data copy, stopped (SIGTERM) once the last picture and
// its tick's sum are written.
CameraKeysRun CameraKeysRunOn(const ScratchData& data, std::vector<std::string> env,
                              const std::vector<std::string>& extraArgs) {
  CameraKeysRun result;
  result.bRebaked = shelltest::EditFirstMatchAndRebake(data.Data(), [](std::string& s) {
    const std::string strAI = "Value = \"Tapezarn\";";
    const size_t uAt = s.find(strAI);
    if (uAt == std::string::npos) return false;
    s.replace(uAt, strAI.size(), "Value = \"\";");
    return true;
  });
  if (!result.bRebaked) return result;
  data.Write("keys.txt", kCameraKeys);
  data.Write("Default.cfg", "/RUNMODE:GAME_ONLY /QUITAFTER:" + shelltest::ScaledSeconds(600.0) +
                                " /KEYSCRIPT:" + (data.Data() / "keys.txt").string() + "\n");
  const fs::path user = data.Root() / "user";
  result.pictures = user / "zarns" / "Screenshots";
  result.tickSums = data.Root() / "ticksums.txt";
  env.push_back("XDG_DATA_HOME=" + user.string());
  env.push_back("LP_NUM_THREADS=2");
  std::string strTicks;
  for (uint32_t uTick : kTicks) strTicks += (strTicks.empty() ? "" : ",") + std::to_string(uTick);
  std::vector<std::string> args = {"/SCREENSHOTTICKS:" + strTicks, "/TICKSUMS:" + result.tickSums.string()};
  args.insert(args.end(), extraArgs.begin(), extraArgs.end());
  const std::string strWritten = "as " + CameraKeysPictureName(kLastTick);
  const std::string strTickLine = "\n1 " + std::to_string(kLastTick) + " ";
  bool bAsked = false;
  result.run = data.Wait(data.Start(args, env), 900.0, [&](pid_t pid, const std::string& strOutput) {
    if (bAsked || strOutput.find(strWritten) == std::string::npos) return;
    std::ifstream file(result.tickSums, std::ios::binary);
    std::ostringstream sums;
    sums << file.rdbuf();
    if (sums.str().find(strTickLine) == std::string::npos) return;
    bAsked = true;
    ::kill(pid, SIGTERM);
  });
  return result;
}

// Goal (x, y) of a camera line's "(x, y, z)".
bool CameraKeysGoal(const std::string& strLine, float& x, float& y) {
  const size_t uAt = strLine.rfind('(');
  return uAt != std::string::npos && std::sscanf(strLine.c_str() + uAt, "(%f, %f", &x, &y) == 2;
}

void ExpectTheCameraDriven(const CameraKeysRun& r, const char* pszHow) {
  SCOPED_TRACE(pszHow);
  ASSERT_TRUE(r.bRebaked) << "the level could not be baked with a person's team";
  ASSERT_FALSE(r.run.bHung) << r.run.strOutput;
  for (const char* pszKey : {"Key script: key 77 down", "Key script: key 72 up"})
    EXPECT_NE(r.run.strOutput.find(pszKey), std::string::npos) << pszKey;
  const std::vector<std::string> lines = CameraKeysLines(r.run.strOutput);
  ASSERT_EQ(lines.size(), 4u) << r.run.strOutput;
  EXPECT_NE(lines[0].find("the player drives the camera by keyboard"), std::string::npos) << lines[0];
  EXPECT_NE(lines[1].find("the player lets the camera go"), std::string::npos) << lines[1];
  EXPECT_NE(lines[2].find("the player drives the camera by keyboard"), std::string::npos) << lines[2];
  EXPECT_NE(lines[3].find("the player lets the camera go"), std::string::npos) << lines[3];
  // Right, then up, by two seconds and one of holding.
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0, x2 = 0, y2 = 0, x3 = 0, y3 = 0;
  ASSERT_TRUE(CameraKeysGoal(lines[0], x0, y0) && CameraKeysGoal(lines[1], x1, y1) &&
              CameraKeysGoal(lines[2], x2, y2) && CameraKeysGoal(lines[3], x3, y3));
  EXPECT_GT(x1 - x0, 200.0f);
  EXPECT_NEAR(y1, y0, 2.0f);
  EXPECT_GT(y3 - y2, 100.0f);
  EXPECT_NEAR(x3, x2, 2.0f);
  for (uint32_t uTick : kTicks)
    ASSERT_TRUE(fs::is_regular_file(r.pictures / CameraKeysPictureName(uTick))) << r.run.strOutput;
}

TEST(ZarnsCameraKeysTest, KeysDriveTheCameraTheSameWayOffScreenAndInAWindow) {
  ScratchData headless("camera_keys");
  ScratchData window("camera_keys_window");
  test_support::XvfbServer server;
  std::unique_ptr<CameraKeysRun> pWindowRun;
  CameraKeysRun headlessRun;
  if (server.IsRunning()) {
    std::thread windowThread([&] {
      pWindowRun = std::make_unique<CameraKeysRun>(CameraKeysRunOn(
          window, {"QT_QPA_PLATFORM=xcb", "DISPLAY=" + server.GetDisplay(), "WAYLAND_DISPLAY"}, {"/WIN"}));
    });
    headlessRun = CameraKeysRunOn(headless, {}, {});
    windowThread.join();
  } else {
    headlessRun = CameraKeysRunOn(headless, {}, {});
  }
  ASSERT_NO_FATAL_FAILURE(ExpectTheCameraDriven(headlessRun, "off screen"));
  const std::vector<std::string> lines = CameraKeysLines(headlessRun.run.strOutput);

  // The camera lines are the recorded ones (written anew with
  // ZARNS_WRITE_GOLDEN=1, when the first match or the camera is meant to
  // change).
  if (const char* pszWrite = std::getenv("ZARNS_WRITE_GOLDEN"); pszWrite != nullptr && *pszWrite == '1') {
    std::ofstream out(CameraKeysGoldenLines());
    for (const std::string& strLine : lines) out << strLine << "\n";
  }
  std::vector<std::string> golden;
  {
    std::ifstream in(CameraKeysGoldenLines());
    for (std::string strLine; std::getline(in, strLine);)
      if (!strLine.empty()) golden.push_back(strLine);
  }
  EXPECT_EQ(lines, golden);

  // The pictures show the view moving: while the camera stands (the first
  // two ticks) little changes on the screen (the smoke, the water); across
  // each move a tenth of the screen or more, and several times as much.
  std::vector<goldentest::Picture> shots;
  for (uint32_t uTick : kTicks) {
    goldentest::Picture picture;
    ASSERT_TRUE(goldentest::ReadPicture(headlessRun.pictures / CameraKeysPictureName(uTick), picture));
    shots.push_back(std::move(picture));
  }
  const size_t uPixels = shots[0].rgba.size() / 4;
  const size_t uStill = goldentest::CountDifferingPixels(shots[0], shots[1], 8);
  for (size_t i = 2; i < shots.size(); ++i) {
    const size_t uMoved = goldentest::CountDifferingPixels(shots[i - 1], shots[i], 8);
    EXPECT_GT(uMoved * 10, uPixels) << "tick " << kTicks[i] << " against tick " << kTicks[i - 1];
    EXPECT_GT(uMoved, 4 * uStill) << "tick " << kTicks[i] << " against tick " << kTicks[i - 1] << ": " << uStill
                                  << " pixels differ with the camera standing";
  }

  if (!pWindowRun) GTEST_SKIP() << "no X server could be started (/usr/bin/Xvfb): the window's run is not compared";
  ASSERT_NO_FATAL_FAILURE(ExpectTheCameraDriven(*pWindowRun, "in a window"));
  EXPECT_NE(pWindowRun->run.strOutput.find("Qt started on platform \"xcb\""), std::string::npos);
  EXPECT_EQ(CameraKeysLines(pWindowRun->run.strOutput), lines);
  const auto sums = CameraKeysTickSums(headlessRun.tickSums);
  EXPECT_GE(sums.size(), kLastTick / 60) << "the tick sums up to the last picture";
  EXPECT_EQ(CameraKeysTickSums(pWindowRun->tickSums), sums);
  // The two draw the same pictures (the rasterisers' text edges aside).
  for (size_t i = 0; i < shots.size(); ++i) {
    goldentest::Picture windowed;
    ASSERT_TRUE(goldentest::ReadPicture(pWindowRun->pictures / CameraKeysPictureName(kTicks[i]), windowed));
    ASSERT_EQ(windowed.uWidth, shots[i].uWidth);
    ASSERT_EQ(windowed.uHeight, shots[i].uHeight);
    EXPECT_LE(goldentest::CountDifferingPixels(windowed, shots[i], 8) * 100, shots[i].rgba.size() / 4)
        << "tick " << kTicks[i];
  }
}

}  // namespace
