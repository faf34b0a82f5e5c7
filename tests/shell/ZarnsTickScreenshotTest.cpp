// Pictures of logic ticks as `zarns` takes them: "/SCREENSHOTTICKS:<ticks>"
// writes the frame that reaches each listed tick of the first match as
// "Tick%06u.png" in the user's "Screenshots" folder. The frame is the same
// on every run, off screen and in a window (Xvfb) alike, so one golden
// picture a tick (tests/shell/golden/FirstMatchTick%06u.png) serves both:
// at tick 900 the sky, the land, the chimney and its smoke as the frame's
// cull and draw put them there, with the HUD over them (the plates of both
// teams, names and health in their team's colour, and the island's welcome
// label); the bazooka first held in the creature's hand, then the
// creature in the middle of its walk (the run's log says what the current
// creature shows in each); at tick
// 3450 the first bazooka's smoke trail across the sky,
// densest where the shell flies (the particle library's random source is
// seeded at start-up, so the particles are the same on every run). Drawing
// changes no logic: the run's tick sums up to the pictures are the first
// match's pinned ones. A value that is no tick list stops the run before it
// starts. (GoldenPicture.h says how a golden picture is refreshed.)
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
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "tests/shell/GoldenPicture.h"
#include "tests/shell/ShellLoadFactor.h"
#include "tests/shell/ZarnsProcessSupport.h"
#include "tests/support/SourceData.h"
#include "tests/support/XvfbServer.h"

namespace {

using zarnstest::RunResult;
using zarnstest::ScratchData;
namespace fs = std::filesystem;

// The ticks pictured: the first turn; the first bazooka held at the hand,
// before its creature walks (it is put away while it walks), and the middle
// of that walk, as the first match's log gives them ("holds its Bazooka ...
// from tick", "walks from tick", "stops walking at tick", "lets its Bazooka
// go at tick"); the first shot's trail.
constexpr uint32_t kHoldTick = 3048;
constexpr uint32_t kWalkTick = 3120;
constexpr uint32_t kTicks[] = {900, kHoldTick, kWalkTick, 3450};
constexpr uint32_t kLastTick = 3450;

std::string PictureName(uint32_t uTick) {
  char szName[32];
  std::snprintf(szName, sizeof(szName), "Tick%06u.png", uTick);
  return szName;
}
// Per channel, and the share of pixels that may differ by more (text
// edges differ a little between rasterisers).
constexpr int kChannelTolerance = 8;
constexpr double kMostDifferingShare = 0.01;
// The first two teams' colours (red, green, blue), in which their plates'
// names and health are written.
constexpr unsigned char kTeamColours[2][3] = {{0xE1, 0x6A, 0x61}, {0x3E, 0x9A, 0xE0}};

fs::path GoldenTickSums() { return goldentest::GoldenFolder() / "FirstMatchTickSums.txt"; }

// "round tick hash chain" lines of a tick-sums file, keyed by round and tick.
std::map<std::pair<uint32_t, uint32_t>, std::string> ReadTickSums(const fs::path& path) {
  std::map<std::pair<uint32_t, uint32_t>, std::string> sums;
  std::ifstream file(path);
  std::string strLine;
  while (std::getline(file, strLine)) {
    unsigned uRound = 0, uTick = 0;
    if (strLine.empty() || strLine[0] == '#' || std::sscanf(strLine.c_str(), "%u %u", &uRound, &uTick) != 2) continue;
    sums[{uRound, uTick}] = strLine;
  }
  return sums;
}

// Pixels within a few steps of the colour: text in that colour.
size_t CountColour(const goldentest::Picture& picture, const unsigned char aColour[3]) {
  size_t uCount = 0;
  for (size_t i = 0; i + 3 < picture.rgba.size(); i += 4) {
    bool bNear = true;
    for (size_t c = 0; c < 3; ++c) bNear &= std::abs(static_cast<int>(picture.rgba[i + c]) - aColour[c]) <= 12;
    uCount += bNear ? 1u : 0u;
  }
  return uCount;
}

// A run of the first match that takes the pictures of kTicks, and is asked
// to stop (SIGTERM, the program's own way out) once the last picture and
// its tick's sum are written.
struct TickRun {
  RunResult run;
  fs::path pictures;  // the folder
  fs::path tickSums;
};

TickRun RunToTheTick(const ScratchData& data, std::vector<std::string> env, const std::vector<std::string>& extraArgs) {
  TickRun result;
  const fs::path user = data.Root() / "user";
  result.pictures = user / "zarns" / "Screenshots";
  result.tickSums = data.Root() / "ticksums.txt";
  env.push_back("XDG_DATA_HOME=" + user.string());
  // llvmpipe rasterises the same way on every machine with its threads fixed.
  env.push_back("LP_NUM_THREADS=2");
  std::string strTicks;
  for (uint32_t uTick : kTicks) strTicks += (strTicks.empty() ? "" : ",") + std::to_string(uTick);
  std::vector<std::string> args = {"/SCREENSHOTTICKS:" + strTicks, "/TICKSUMS:" + result.tickSums.string()};
  args.insert(args.end(), extraArgs.begin(), extraArgs.end());
  const std::string strWritten = std::string("written into '") + (user / "zarns" / "Screenshots").string() + "/' as " +
                                 PictureName(kLastTick);
  // The tick sums reach the file a little after their ticks: the run goes
  // on until the picture's tick is among them.
  const std::string strTickLine = "\n1 " + std::to_string(kLastTick) + " ";
  result.run = data.RunUntil(args, env, 900.0, [&](const std::string& strOutput) {
    if (strOutput.find(strWritten) == std::string::npos) return false;
    std::ifstream file(result.tickSums, std::ios::binary);
    std::ostringstream sums;
    sums << file.rdbuf();
    return sums.str().find(strTickLine) != std::string::npos;
  });
  return result;
}

// Checks one run's pictures against the golden ones (or writes the golden
// pictures when asked), and its tick sums against the first match's.
void ExpectTheGoldenFrame(const TickRun& tick, const char* pszHow) {
  SCOPED_TRACE(pszHow);
  ASSERT_FALSE(tick.run.bHung) << tick.run.strOutput;
  for (uint32_t uTick : kTicks) ASSERT_TRUE(fs::is_regular_file(tick.pictures / PictureName(uTick))) << tick.run.strOutput;
  // The cull-and-sort action reported nothing while the match was drawn.
  EXPECT_EQ(tick.run.strOutput.find("XCullSortAction.cpp"), std::string::npos) << tick.run.strOutput;

  // Drawing every frame changed no logic up to the picture.
  const auto golden = ReadTickSums(GoldenTickSums());
  const auto run = ReadTickSums(tick.tickSums);
  size_t uCompared = 0;
  for (const auto& [key, strLine] : golden) {
    if (key.first != 1 || key.second > kLastTick) continue;
    const auto it = run.find(key);
    ASSERT_NE(it, run.end()) << "no tick sum for tick " << key.second << " among the run's " << run.size()
                             << (run.empty() ? std::string() : ", the last: " + run.rbegin()->second);
    EXPECT_EQ(it->second, strLine) << "the drawn run parts from the first match at tick " << key.second;
    ++uCompared;
  }
  EXPECT_EQ(uCompared, kLastTick / 60 + 1);

  // The run's own log says what the current creature shows in the
  // pictures of the walk and the hold.
  for (const auto& [uTick, strShows] : {std::pair<uint32_t, std::string>{kWalkTick, " walks, "},
                                        std::pair<uint32_t, std::string>{kHoldTick, ", holding its Bazooka at Hand_R"}}) {
    const std::string strSaid = "In the picture of tick " + std::to_string(uTick) + " creature ";
    const size_t uAt = tick.run.strOutput.find(strSaid);
    ASSERT_NE(uAt, std::string::npos) << strSaid << "\n" << tick.run.strOutput;
    const std::string strLine = tick.run.strOutput.substr(uAt, tick.run.strOutput.find('\n', uAt) - uAt);
    EXPECT_NE(strLine.find(strShows), std::string::npos) << strLine;
  }

  for (uint32_t uTick : kTicks) {
    SCOPED_TRACE(PictureName(uTick));
    const fs::path taken = tick.pictures / PictureName(uTick);
    goldentest::Picture picture;
    ASSERT_TRUE(goldentest::ReadPicture(taken, picture)) << taken;
    // Whatever the golden picture says: at the first turn both teams'
    // plates are written.
    for (const auto& colour : kTeamColours) {
      if (uTick != kTicks[0]) break;
      EXPECT_GT(CountColour(picture, colour), 200u)
          << "no plate text in team colour " << static_cast<int>(colour[0]) << "," << static_cast<int>(colour[1])
          << "," << static_cast<int>(colour[2]);
    }
    goldentest::ExpectGoldenPicture(taken, ("FirstMatch" + PictureName(uTick)).c_str(), pszHow, kChannelTolerance,
                                    kMostDifferingShare);
  }
}

// Off screen (EGL) and in a window (Xvfb) the frame of the tick is the
// golden one; the two runs play side by side.
TEST(ZarnsTickScreenshotTest, TheFrameOfATickIsTheGoldenPictureOffScreenAndInAWindow) {
  ScratchData headless("tick_screenshot");
  ScratchData window("tick_screenshot_window");
  for (const ScratchData* p : {&headless, &window})
    p->Write("Default.cfg", "/RUNMODE:GAME_ONLY /QUITAFTER:" + shelltest::ScaledSeconds(600.0) + "\n");
  test_support::XvfbServer server;
  // The window's run starts first and is waited for second: both run at once.
  std::unique_ptr<TickRun> pWindowRun;
  TickRun headlessRun;
  if (server.IsRunning()) {
    std::thread windowThread([&] {
      pWindowRun = std::make_unique<TickRun>(RunToTheTick(
          window, {"QT_QPA_PLATFORM=xcb", "DISPLAY=" + server.GetDisplay(), "WAYLAND_DISPLAY"}, {"/WIN", "/W:800", "/H:600"}));
    });
    headlessRun = RunToTheTick(headless, {}, {});
    windowThread.join();
  } else {
    headlessRun = RunToTheTick(headless, {}, {});
  }
  ExpectTheGoldenFrame(headlessRun, "off screen");
  if (!pWindowRun) GTEST_SKIP() << "no X server could be started (/usr/bin/Xvfb): the window's frame is not compared";
  EXPECT_NE(pWindowRun->run.strOutput.find("Qt started on platform \"xcb\""), std::string::npos)
      << pWindowRun->run.strOutput;
  ExpectTheGoldenFrame(*pWindowRun, "in a window");
}

// A value that is no list of ticks stops the run before it starts: a
// picture asked for must not silently never come.
TEST(ZarnsTickScreenshotTest, ATickListThatIsNoListStopsTheRunWithExitTwo) {
  ScratchData data("tick_screenshot_bad");
  data.Write("Default.cfg", "/RUNMODE:GAME_ONLY /QUITAFTER:8\n");
  const fs::path user = data.Root() / "user";
  std::string strTooMany;
  for (int i = 1; i <= 65; ++i) strTooMany += (i > 1 ? "," : "") + std::to_string(i);
  for (const std::string& strValue : std::vector<std::string>{"", "0", "-5", "+5", "5,", ",5", "5,,6", "5;6",
                                                                "100000001", "99999999999999999999", "1e3", "0x10",
                                                                "soon", strTooMany}) {
    const std::string strArg = "/SCREENSHOTTICKS:" + strValue;
    const RunResult run = data.Run({strArg}, {"XDG_DATA_HOME=" + user.string()}, 120.0);
    ASSERT_FALSE(run.bHung) << strArg << "\n" << run.strOutput;
    EXPECT_EQ(run.iExitCode, 2) << strArg << "\n" << run.strOutput;
    EXPECT_NE(run.strOutput.find("The argument \"" + strArg +
                                 "\" cannot be used: its value must be logic ticks of the match from 1 to 100000000"),
              std::string::npos)
        << strArg << "\n" << run.strOutput;
    EXPECT_EQ(run.strOutput.find("Qt started"), std::string::npos) << strArg << "\n" << run.strOutput;
    EXPECT_FALSE(fs::exists(user / "zarns" / "Screenshots")) << strArg;
  }
}

}  // namespace
