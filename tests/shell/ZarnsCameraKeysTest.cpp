// The match camera driven by a person's keys and mouse as `zarns` runs it:
// the first match's opening team is played by a person (its computer
// character taken out and the level baked again with that set-up), and in
// its first turn a scripted keyboard and mouse drive the camera: the number
// pad's right, then up, the wheel (zoom out), the middle button (centre on
// the current creature) and a drag. They take the road of real ones to the
// camera's input link: the log says when the player takes the camera, where
// it lets it go, the distance the zoom asks for and where it centres, tick
// for tick, and those lines are the recorded ones
// (tests/shell/golden/CameraKeysLines.txt). The same run off screen and in
// a window (Xvfb) gives the same camera lines and the same tick sums, and
// its pictures of five ticks (two before, then after the move right, the
// zoom and the drag) agree between the two and show the view moved. A
// recorded run's replay plays back without a desync.
// Each run keeps a settings file of its own, and the window's view is
// 800 x 600 as the off-screen screen is. The off-screen run starts with a
// settings file that remembers a small window of another shape (640 x 360,
// as another program test leaves it) but no window state: full screen, its
// view is the screen's and so is the shape the camera works with, as in the
// window. A second run takes the camera out and down to the sea and holds
// its picture to a golden one.
#include <gtest/gtest.h>
#include <lodepng.h>
#include <signal.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/shell/DrawnTicksRun.h"
#include "tests/shell/GoldenPicture.h"
#include "tests/shell/PlaybackFindings.h"
#include "tests/shell/ShellLoadFactor.h"
#include "tests/shell/ShellProgramRun.h"
#include "tests/shell/ZarnsProcessSupport.h"
#include "tests/support/XvfbServer.h"

namespace {

using zarnstest::RunResult;
using zarnstest::ScratchData;
namespace fs = std::filesystem;

// Engine key codes of the number pad's 6 (the camera right) and 8 (up); the
// wheel turned towards the player (zoom out), the middle button (centre on
// the current creature) and a drag to the right. The first turn, the
// person's, runs from about tick 880 for 20 seconds.
std::string CameraKeysScript() {
  std::string s =
      "# tick key state\n"
      "1000 77 down\n"
      "1120 77 up\n"
      "1300 72 down\n"
      "1360 72 up\n"
      "1500 mouse wheel -120\n"
      "1600 mouse middle down\n"
      "1606 mouse middle up\n";
  for (int iTick = 1700; iTick < 1730; ++iTick) s += std::to_string(iTick) + " mouse move 30 0\n";
  return s;
}
constexpr uint32_t kCameraTicks[] = {960, 990, 1200, 1590, 1800};
constexpr uint32_t kCameraLastTick = 1800;
constexpr const char* kCameraMark = "CameraMan: at tick ";

std::string CameraKeysPictureName(uint32_t uTick) {
  char szName[32];
  std::snprintf(szName, sizeof(szName), "Tick%06u.png", uTick);
  return szName;
}

// A settings file whose game window was last 640 x 360, with no state
// saved: the next start is a first start, full screen.
constexpr const char* kRememberedSmallWindow =
    "[QtSystem_GameWindow]\n"
    R"(geometry=@ByteArray(\x1\xd9\xd0\xcb\0\x3\0\0\0\0\0\0\0\0\0\0\0\0\x2\x83\0\0\x1k\0\0\0\x2\0\0\0\x2\0\0\x2\x81\0\0\x1i\0\0\0\0\0\0\0\0\x3 \0\0\0\x2\0\0\0\x2\0\0\x2\x81\0\0\x1i))"
    "\n";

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
    if (uRound == 1 && uTick <= kCameraLastTick) sums[uTick] = strLine;
  }
  return sums;
}

// The opening team ("Tapezarn"'s) becomes a person's: its computer
// character taken out. False when the match file has none.
bool MakeTheOpeningTeamAPersons(std::string& s) {
  const std::string strAI = "Value = \"Tapezarn\";";
  const size_t uAt = s.find(strAI);
  if (uAt == std::string::npos) return false;
  s.replace(uAt, strAI.size(), "Value = \"\";");
  return true;
}

struct CameraKeysRun {
  bool bRebaked = false;
  RunResult run;
  fs::path pictures;
  fs::path tickSums;
};

// One run of the key script (none when empty) with pictures of the ticks on
// its own data copy, stopped (SIGTERM) once the last picture and its tick's
// sum are written, and the text pszAlsoUntil logged when given.
CameraKeysRun CameraScriptRunOn(const ScratchData& data, std::vector<std::string> env,
                                const std::vector<std::string>& extraArgs, const std::string& strScript,
                                const std::vector<uint32_t>& ticks, const char* pszSettings = nullptr,
                                const char* pszAlsoUntil = nullptr) {
  CameraKeysRun result;
  result.bRebaked = shelltest::EditFirstMatchAndRebake(data.Data(), &MakeTheOpeningTeamAPersons);
  if (!result.bRebaked) return result;
  if (!strScript.empty()) data.Write("keys.txt", strScript);
  // A settings file of the run's own: the program's other runs (other
  // tests, side by side) each leave the window of their size in the user's.
  fs::create_directories(data.Config() / "Zarns");
  if (pszSettings != nullptr)
    std::ofstream(data.Config() / "Zarns" / "Zarns PQX.conf", std::ios::binary) << pszSettings;
  shelltest::DrawnTicksRun drawn = shelltest::RunDrawnToTicks(
      data, std::move(env), extraArgs, ticks,
      strScript.empty() ? std::string() : " /KEYSCRIPT:" + (data.Data() / "keys.txt").string(), pszAlsoUntil);
  result.run = std::move(drawn.run);
  result.pictures = std::move(drawn.pictures);
  result.tickSums = std::move(drawn.tickSums);
  return result;
}

// The run of the camera keys' script with pictures of their ticks.
CameraKeysRun CameraKeysRunOn(const ScratchData& data, std::vector<std::string> env,
                              const std::vector<std::string>& extraArgs, const char* pszSettings = nullptr,
                              const char* pszAlsoUntil = nullptr) {
  return CameraScriptRunOn(data, std::move(env), extraArgs, CameraKeysScript(),
                           std::vector<uint32_t>(std::begin(kCameraTicks), std::end(kCameraTicks)),
                           pszSettings, pszAlsoUntil);
}

// The first camera line from uFrom on that holds the text; its index, or
// the line count.
size_t CameraKeysFind(const std::vector<std::string>& lines, size_t uFrom, const char* pszText) {
  for (size_t i = uFrom; i < lines.size(); ++i)
    if (lines[i].find(pszText) != std::string::npos) return i;
  return lines.size();
}

// The place of a camera line: the numbers of its last "(...)".
std::vector<float> CameraKeysPlace(const std::string& strLine) {
  std::vector<float> values;
  const size_t uAt = strLine.rfind('(');
  if (uAt == std::string::npos) return values;
  std::istringstream in(strLine.substr(uAt + 1));
  for (float f = 0.0f; in >> f;) {
    values.push_back(f);
    char c = 0;
    if (!(in >> c) || c != ',') break;
  }
  return values;
}

void ExpectTheCameraDriven(const CameraKeysRun& r, const char* pszHow) {
  SCOPED_TRACE(pszHow);
  ASSERT_TRUE(r.bRebaked) << "the level could not be baked with a person's team";
  ASSERT_FALSE(r.run.bHung) << r.run.strOutput;
  for (const char* pszKey : {"Key script: key 77 down", "Key script: key 72 up", "Key script: mouse wheel -120",
                             "Key script: mouse middle down", "Key script: mouse move 30 0"})
    EXPECT_NE(r.run.strOutput.find(pszKey), std::string::npos) << pszKey;
  const std::vector<std::string> lines = CameraKeysLines(r.run.strOutput);
  ASSERT_GE(lines.size(), 4u) << r.run.strOutput;
  // The keys: right, then up, by two seconds and one of holding.
  ASSERT_NE(lines[0].find("the player drives the camera by keyboard"), std::string::npos) << lines[0];
  ASSERT_NE(lines[1].find("the player lets the camera go"), std::string::npos) << lines[1];
  ASSERT_NE(lines[2].find("the player drives the camera by keyboard"), std::string::npos) << lines[2];
  ASSERT_NE(lines[3].find("the player lets the camera go"), std::string::npos) << lines[3];
  const std::vector<float> p0 = CameraKeysPlace(lines[0]), p1 = CameraKeysPlace(lines[1]);
  const std::vector<float> p2 = CameraKeysPlace(lines[2]), p3 = CameraKeysPlace(lines[3]);
  ASSERT_TRUE(p0.size() == 3 && p1.size() == 3 && p2.size() == 3 && p3.size() == 3);
  EXPECT_GT(p1[0] - p0[0], 200.0f);
  EXPECT_NEAR(p1[1], p0[1], 2.0f);
  EXPECT_GT(p3[1] - p2[1], 100.0f);
  EXPECT_NEAR(p3[0], p2[0], 2.0f);
  // The wheel asks for a farther view.
  const size_t uZoom = CameraKeysFind(lines, 4, "the zoom input asks for the distance ");
  ASSERT_LT(uZoom, lines.size()) << r.run.strOutput;
  float fDistance = 0.0f;
  ASSERT_EQ(std::sscanf(lines[uZoom].c_str() + lines[uZoom].find("distance ") + 9, "%f", &fDistance), 1);
  const std::vector<float> pZoom = CameraKeysPlace(lines[uZoom]);
  ASSERT_EQ(pZoom.size(), 3u);
  EXPECT_GT(fDistance, pZoom[2] + 100.0f);
  // The middle button centres on the current creature; the drag then
  // takes the camera to the right at the new distance.
  const size_t uCentre = CameraKeysFind(lines, uZoom, "the camera centres on the current creature at (");
  ASSERT_LT(uCentre, lines.size()) << r.run.strOutput;
  const size_t uDrag = CameraKeysFind(lines, uCentre, "the player drives the camera by mouse");
  const size_t uDropped = CameraKeysFind(lines, uDrag, "the player lets the camera go");
  ASSERT_LT(uDropped, lines.size()) << r.run.strOutput;
  const std::vector<float> pCentre = CameraKeysPlace(lines[uCentre]), pDrag = CameraKeysPlace(lines[uDrag]),
                           pDropped = CameraKeysPlace(lines[uDropped]);
  ASSERT_TRUE(pCentre.size() == 2 && pDrag.size() == 3 && pDropped.size() == 3);
  // The centre keeps the view inside the landscape's bounds: it comes
  // nearer the creature, as near as they let it.
  EXPECT_LT(std::fabs(pDrag[0] - pCentre[0]), std::fabs(pZoom[0] - pCentre[0]) - 50.0f)
      << "the view moved towards the creature before the drag began";
  EXPECT_GT(pDropped[0] - pDrag[0], 200.0f);
  EXPECT_EQ(pDropped[2], fDistance);
  for (uint32_t uTick : kCameraTicks)
    ASSERT_TRUE(fs::is_regular_file(r.pictures / CameraKeysPictureName(uTick))) << r.run.strOutput;
}

TEST(ZarnsCameraKeysTest, KeysDriveTheCameraTheSameWayOffScreenAndInAWindow) {
  ScratchData headless("camera_keys");
  ScratchData window("camera_keys_window");
  test_support::XvfbServer server;
  std::unique_ptr<CameraKeysRun> pWindowRun;
  CameraKeysRun headlessRun;
  // The off-screen run is also recorded (into a replay folder of its own),
  // and goes on until the third turn starts: the replay then holds the
  // snapshots of the next two turn starts, after the zoom. Past its last
  // picture it draws no frame, so those ticks cost the logic alone.
  const fs::path replays = headless.Root() / "replays";
  const std::string strThirdTurn = "TurnLogic: turn 3, ";
  const auto runHeadless = [&] {
    return CameraKeysRunOn(headless, {}, {"/REPLAYFOLDER:" + replays.string(), "/REPLAYRECORD:camera"},
                           kRememberedSmallWindow, strThirdTurn.c_str());
  };
  if (server.IsRunning()) {
    std::thread windowThread([&] {
      pWindowRun = std::make_unique<CameraKeysRun>(CameraKeysRunOn(
          window, {"QT_QPA_PLATFORM=xcb", "DISPLAY=" + server.GetDisplay(), "WAYLAND_DISPLAY"}, {"/WIN", "/W:800", "/H:600"}));
    });
    headlessRun = runHeadless();
    windowThread.join();
  } else {
    headlessRun = runHeadless();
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
  // each move, zoom and drag a fortieth of the screen or more (the sky
  // fills most of it), and several times as much.
  std::vector<goldentest::Picture> shots;
  for (uint32_t uTick : kCameraTicks) {
    goldentest::Picture picture;
    ASSERT_TRUE(goldentest::ReadPicture(headlessRun.pictures / CameraKeysPictureName(uTick), picture));
    shots.push_back(std::move(picture));
  }
  const size_t uPixels = shots[0].rgba.size() / 4;
  const size_t uStill = goldentest::CountDifferingPixels(shots[0], shots[1], 8);
  for (size_t i = 2; i < shots.size(); ++i) {
    const size_t uMoved = goldentest::CountDifferingPixels(shots[i - 1], shots[i], 8);
    EXPECT_GT(uMoved * 40, uPixels) << "tick " << kCameraTicks[i] << " against tick " << kCameraTicks[i - 1];
    EXPECT_GT(uMoved, 4 * uStill) << "tick " << kCameraTicks[i] << " against tick " << kCameraTicks[i - 1] << ": " << uStill
                                  << " pixels differ with the camera standing";
  }

  // The off-screen run's replay plays back without a desync (the player's
  // camera is this machine's own and reaches no snapshot).
  {
    SCOPED_TRACE("replay");
    const std::vector<std::string> env = {"XDG_DATA_HOME=" + (headless.Root() / "user").string(),
                                          "XDG_CONFIG_HOME=" + (headless.Root() / "config").string(),
                                          "LP_NUM_THREADS=2"};
    const RunResult& record = headlessRun.run;
    ASSERT_NE(record.strOutput.find(strThirdTurn), std::string::npos) << record.HowFar();
    ASSERT_TRUE(fs::is_regular_file(replays / "camera.pqxr")) << record.strOutput;
    headless.Write("Default.cfg", "/RUNMODE:GAME_ONLY /QUITAFTER:" + shelltest::ScaledSeconds(600.0) + "\n");
    // The playback says what it compared when it goes: it is stopped once
    // the turn after the recorded ones starts (every recorded snapshot is
    // behind it), not left to play the whole match out.
    const std::string strCompared = "ReplayFileMan: the playback compared ";
    const std::string strPastTheRecording = "TurnLogic: turn 4, ";
    const RunResult play =
        headless.RunUntil({"/FIXEDSTEP", "/REPLAYFOLDER:" + replays.string(), "/REPLAYPLAYBACK:camera"}, env, 900.0,
                          [&](const std::string& strOutput) {
                            return strOutput.find(strCompared) != std::string::npos ||
                                   strOutput.find(strPastTheRecording) != std::string::npos;
                          });
    ASSERT_FALSE(play.bHung) << play.strOutput;
    ASSERT_NO_FATAL_FAILURE(shelltest::ExpectPlaybackWithoutDesync(play.strOutput, 3u));
  }

  if (!pWindowRun) GTEST_SKIP() << "no X server could be started (/usr/bin/Xvfb): the window's run is not compared";
  ASSERT_NO_FATAL_FAILURE(ExpectTheCameraDriven(*pWindowRun, "in a window"));
  EXPECT_NE(pWindowRun->run.strOutput.find("Qt started on platform \"xcb\""), std::string::npos);
  EXPECT_EQ(CameraKeysLines(pWindowRun->run.strOutput), lines);
  const auto sums = CameraKeysTickSums(headlessRun.tickSums);
  EXPECT_GE(sums.size(), kCameraLastTick / 60) << "the tick sums up to the last picture";
  EXPECT_EQ(CameraKeysTickSums(pWindowRun->tickSums), sums);
  // The two draw the same pictures (the rasterisers' text edges aside).
  for (size_t i = 0; i < shots.size(); ++i) {
    goldentest::Picture windowed;
    ASSERT_TRUE(goldentest::ReadPicture(pWindowRun->pictures / CameraKeysPictureName(kCameraTicks[i]), windowed));
    ASSERT_EQ(windowed.uWidth, shots[i].uWidth);
    ASSERT_EQ(windowed.uHeight, shots[i].uHeight);
    EXPECT_LE(goldentest::CountDifferingPixels(windowed, shots[i], 8) * 100, shots[i].rgba.size() / 4)
        << "tick " << kCameraTicks[i];
  }
}

// The sea. In the person's first turn the wheel takes the camera as far out
// as it goes (ten turns towards the player) and the number pad's 2 takes it
// down for most of four seconds, far below the island, to the sea: the
// picture of tick 1400 shows the water's surface from its far edge to the
// bottom of the screen, blue with its ripples and darkening towards the
// viewer, under the pale sky. The sea stands where the round's water is,
// the bottom of the world's bounds (where creatures drown): its far edge
// begins 478 rows down the picture, level across it (a sea at the height
// the world is reset to, 128 units higher, began 32 rows higher). The
// picture is the golden one (CameraAtTheSeaTick001400.png) off screen and in
// a window alike, and the two runs have the same tick sums up to it. The
// level's waves move the ripples: half a second later, with the camera
// still, the sea's pixels have changed in many places and the sky's in
// hardly any (the wind's specks drift there).
std::string SeaKeysScript() {
  std::string s = "# tick key state\n";
  for (int i = 0; i < 10; ++i) s += std::to_string(1000 + 8 * i) + " mouse wheel -120\n";
  return s + "1100 80 down\n1330 80 up\n";
}
constexpr uint32_t kSeaTick = 1400;
constexpr uint32_t kSeaLaterTick = 1430;
constexpr uint32_t kSeaRow = 478;

// Whether a pixel is the sea's blue (the sky is pale, nearly grey).
bool IsSeaBlue(const goldentest::Picture& picture, uint32_t x, uint32_t y) {
  const uint8_t* p = &picture.rgba[(static_cast<size_t>(y) * picture.uWidth + x) * 4];
  return p[2] > 150 && p[2] > p[0] + 40 && p[2] > p[1] + 30;
}

void ExpectTheSea(const CameraKeysRun& r, const char* pszHow) {
  SCOPED_TRACE(pszHow);
  ASSERT_TRUE(r.bRebaked) << "the level could not be baked with a person's team";
  ASSERT_FALSE(r.run.bHung) << r.run.HowFar();
  const std::vector<std::string> lines = CameraKeysLines(r.run.strOutput);
  const size_t uDown = CameraKeysFind(lines, 0, "the player drives the camera by keyboard from (");
  const size_t uLetGo = CameraKeysFind(lines, uDown, "the player lets the camera go at (");
  ASSERT_LT(uLetGo, lines.size()) << r.run.strOutput;
  const std::vector<float> from = CameraKeysPlace(lines[uDown]), to = CameraKeysPlace(lines[uLetGo]);
  ASSERT_TRUE(from.size() == 3 && to.size() == 3);
  EXPECT_EQ(from[2], 4000.0f) << "the wheel took the camera as far out as it goes first";
  EXPECT_EQ(to[2], 4000.0f);
  EXPECT_LT(to[1], from[1] - 1400.0f) << lines[uLetGo];
  EXPECT_NEAR(to[0], from[0], 2.0f);

  const fs::path shot = r.pictures / CameraKeysPictureName(kSeaTick);
  goldentest::Picture picture;
  ASSERT_TRUE(goldentest::ReadPicture(shot, picture)) << r.run.strOutput;
  ASSERT_EQ(picture.uWidth, 1280u);
  ASSERT_EQ(picture.uHeight, 720u);
  // Columns clear of the HUD's plates: sky down to the sea's far edge, sea
  // from there to the bottom.
  for (const uint32_t x : {450u, 640u, 900u}) {
    uint32_t uEdge = 0;
    while (uEdge < picture.uHeight && !IsSeaBlue(picture, x, uEdge)) ++uEdge;
    EXPECT_NEAR(static_cast<double>(uEdge), kSeaRow, 2.0) << "where the sea begins in column " << x;
    uint32_t uSea = 0;
    for (uint32_t y = uEdge; y < picture.uHeight; ++y) uSea += IsSeaBlue(picture, x, y) ? 1u : 0u;
    EXPECT_GE(uSea + 4, picture.uHeight - uEdge) << "the sea below its edge in column " << x;
  }
  goldentest::ExpectGoldenPicture(shot, "CameraAtTheSeaTick001400.png", pszHow, 3, 0.005);

  // The waves: the same view half a second later. Pixels that changed by
  // more than the pictures' own noise, in a band of sky and a band of sea
  // between the HUD's plates.
  goldentest::Picture later;
  ASSERT_TRUE(goldentest::ReadPicture(r.pictures / CameraKeysPictureName(kSeaLaterTick), later))
      << r.run.strOutput;
  ASSERT_EQ(later.uWidth, picture.uWidth);
  ASSERT_EQ(later.uHeight, picture.uHeight);
  const auto changed = [&](uint32_t uTop, uint32_t uBottom) {
    uint32_t uChanged = 0;
    for (uint32_t y = uTop; y < uBottom; ++y)
      for (uint32_t x = 420; x < 980; ++x) {
        const size_t o = (static_cast<size_t>(y) * picture.uWidth + x) * 4;
        int iMost = 0;
        for (size_t c = 0; c < 3; ++c)
          iMost = std::max(iMost, std::abs(int{picture.rgba[o + c]} - int{later.rgba[o + c]}));
        uChanged += iMost > 3 ? 1u : 0u;
      }
    return uChanged;
  };
  const uint32_t uSky = changed(150, kSeaRow - 10), uSea = changed(kSeaRow + 10, 640);
  const uint32_t uBand = (640 - (kSeaRow + 10)) * (980 - 420);
  // Still waves change a dozen of them; the level's waves a few thousand.
  EXPECT_GT(uSea, uBand / 50) << "the sea's ripples moved in " << uSea << " of " << uBand << " pixels";
  EXPECT_LT(uSky, 1000u) << "the sky changed in " << uSky << " pixels";
}

TEST(ZarnsCameraKeysTest, TheCameraTakenDownToTheSeaShowsItsWaterAtTheRoundsLevelOffScreenAndInAWindow) {
  ScratchData headless("camera_sea");
  ScratchData window("camera_sea_window");
  test_support::XvfbServer server("1280x720x24");
  const std::vector<uint32_t> ticks = {kSeaTick, kSeaLaterTick};
  std::unique_ptr<CameraKeysRun> pWindowRun;
  std::thread windowThread;
  if (server.IsRunning())
    windowThread = std::thread([&] {
      pWindowRun = std::make_unique<CameraKeysRun>(CameraScriptRunOn(
          window, {"QT_QPA_PLATFORM=xcb", "DISPLAY=" + server.GetDisplay(), "WAYLAND_DISPLAY"}, {"/WIN"},
          SeaKeysScript(), ticks));
    });
  const CameraKeysRun headlessRun =
      CameraScriptRunOn(headless, {}, {"/W:1280", "/H:720"}, SeaKeysScript(), ticks);
  if (windowThread.joinable()) windowThread.join();
  ExpectTheSea(headlessRun, "off screen");
  if (!pWindowRun)
    GTEST_SKIP() << "no X server could be started (/usr/bin/Xvfb): the window's run is not played";
  EXPECT_NE(pWindowRun->run.strOutput.find("Qt started on platform \"xcb\""), std::string::npos);
  ExpectTheSea(*pWindowRun, "in a window");
  EXPECT_EQ(CameraKeysLines(pWindowRun->run.strOutput), CameraKeysLines(headlessRun.run.strOutput));
  // The keys reach the same ticks in both: the same sums up to the picture.
  const auto sums = CameraKeysTickSums(headlessRun.tickSums);
  EXPECT_GE(sums.size(), kSeaTick / 60) << "the tick sums up to the picture";
  for (const auto& [uTick, strLine] : CameraKeysTickSums(pWindowRun->tickSums)) {
    if (uTick > kSeaTick) break;
    const auto it = sums.find(uTick);
    ASSERT_NE(it, sums.end()) << "no tick sum of tick " << uTick << " off screen";
    ASSERT_EQ(it->second, strLine) << "the window's run parts from the one off screen at tick " << uTick;
  }
}

// The intro's skip. The match is given an eight-second intro, and the
// opening team is a person's. A key pressed during the intro skips it, so the
// first turn opens before a mark the key script logs at tick 440. Without
// the key the turn opens after that mark. The skip changes logical state, so
// the recording carries it, and its playback skips at the same tick with
// the same tick sums and no desync.
std::map<uint32_t, std::string> IntroSkipTickSums(const fs::path& path) {
  std::map<uint32_t, std::string> sums;
  std::ifstream file(path);
  for (std::string strLine; std::getline(file, strLine);) {
    unsigned uRound = 0, uTick = 0;
    char szA[16] = {}, szB[16] = {};
    if (strLine.empty() || strLine[0] == '#' ||
        std::sscanf(strLine.c_str(), "%u %u %15s %15s", &uRound, &uTick, szA, szB) != 4 || std::strlen(szB) != 8)
      continue;
    if (uRound == 1) sums[uTick] = strLine;
  }
  // A run stopped by a signal may end in the middle of its last line.
  if (!sums.empty()) sums.erase(std::prev(sums.end()));
  return sums;
}

// The tick of the skip's line, or -1 without one.
long IntroSkipTick(const std::string& strLog) {
  const std::string strSkip = " the player skips the intro";
  const size_t uAt = strLog.find(strSkip);
  if (uAt == std::string::npos) return -1;
  const size_t uTick = strLog.rfind(kCameraMark, uAt);
  unsigned u = 0;
  if (uTick == std::string::npos || std::sscanf(strLog.c_str() + uTick + std::strlen(kCameraMark), "%u", &u) != 1)
    return -1;
  return static_cast<long>(u);
}

TEST(ZarnsCameraKeysTest, AKeyDuringTheIntroSkipsItAndTheRecordingPlaysTheSkipBack) {
  ScratchData data("camera_intro_skip");
  ASSERT_TRUE(shelltest::EditFirstMatchAndRebake(data.Data(), [](std::string& s) {
    const std::string strAI = "Value = \"Tapezarn\";", strTeams = "        Teams = List\n";
    const size_t uAI = s.find(strAI);
    if (uAI == std::string::npos) return false;
    s.replace(uAI, strAI.size(), "Value = \"\";");
    const size_t uTeams = s.find(strTeams);
    if (uTeams == std::string::npos) return false;
    s.insert(uTeams, "        InitialCameraAnimationTime = float32\n        {\n            Value = 8.000000;\n        }\n");
    return true;
  })) << "the level could not be baked with an intro and a person's team";
  data.Write("Default.cfg", "/RUNMODE:GAME_ONLY /QUITAFTER:" + shelltest::ScaledSeconds(600.0) + "\n");
  const std::vector<std::string> env = {"LP_NUM_THREADS=2"};
  const std::string strMark = "Key script: mouse move 0 0 at tick ", strTurn1 = "TurnLogic: turn 1, ";
  // The mark moves no pointer and is no key: it skips nothing.
  const std::string strMarkLine = "440 mouse move 0 0\n";
  const fs::path replays = data.Root() / "replays";

  // Whether the first turn opened before the mark was logged.
  const auto opensBeforeTheMark = [&](const RunResult& run) {
    const size_t uTurn = run.strOutput.find(strTurn1), uMark = run.strOutput.find(strMark);
    EXPECT_NE(uTurn, std::string::npos) << run.HowFar();
    EXPECT_NE(uMark, std::string::npos) << run.HowFar();
    return uTurn < uMark;
  };
  {
    SCOPED_TRACE("no key");
    data.Write("still.txt", strMarkLine);
    const RunResult still = data.RunUntil({"/NORENDER", "/KEYSCRIPT:" + (data.Data() / "still.txt").string()}, env,
                                          600.0, [&](const std::string& strOutput) {
                                            return strOutput.find(strTurn1) != std::string::npos &&
                                                   strOutput.find(strMark) != std::string::npos;
                                          });
    ASSERT_FALSE(still.bHung) << still.HowFar();
    EXPECT_FALSE(opensBeforeTheMark(still)) << "the intro ran out before tick 440 without a key";
    EXPECT_EQ(IntroSkipTick(still.strOutput), -1);
  }

  // Number pad 6 from tick 400 to 420, during the intro.
  data.Write("skip.txt", "400 77 down\n420 77 up\n" + strMarkLine);
  const fs::path recordedSums = data.Root() / "recorded.txt", playedSums = data.Root() / "played.txt";
  const std::string strThirdTurn = "TurnLogic: turn 3, ";
  const RunResult record = data.RunUntil(
      {"/NORENDER", "/KEYSCRIPT:" + (data.Data() / "skip.txt").string(), "/REPLAYFOLDER:" + replays.string(),
       "/REPLAYRECORD:intro", "/TICKSUMS:" + recordedSums.string()},
      env, 600.0, [&](const std::string& strOutput) { return strOutput.find(strThirdTurn) != std::string::npos; });
  ASSERT_FALSE(record.bHung) << record.HowFar();
  ASSERT_NE(record.strOutput.find(strThirdTurn), std::string::npos) << record.HowFar();
  const long iSkip = IntroSkipTick(record.strOutput);
  EXPECT_GE(iSkip, 400);
  EXPECT_LT(iSkip, 440);
  EXPECT_TRUE(opensBeforeTheMark(record)) << "the key did not open the first turn early";
  ASSERT_TRUE(fs::is_regular_file(replays / "intro.pqxr")) << record.strOutput;

  // The playback presses nothing: the file alone skips the intro.
  const std::string strCompared = "ReplayFileMan: the playback compared ", strPastTheRecording = "TurnLogic: turn 4, ";
  const RunResult play = data.RunUntil({"/NORENDER", "/FIXEDSTEP", "/REPLAYFOLDER:" + replays.string(),
                                        "/REPLAYPLAYBACK:intro", "/TICKSUMS:" + playedSums.string()},
                                       env, 900.0, [&](const std::string& strOutput) {
                                         return strOutput.find(strCompared) != std::string::npos ||
                                                strOutput.find(strPastTheRecording) != std::string::npos;
                                       });
  ASSERT_FALSE(play.bHung) << play.HowFar();
  EXPECT_EQ(IntroSkipTick(play.strOutput), iSkip) << play.HowFar();
  ASSERT_NO_FATAL_FAILURE(shelltest::ExpectPlaybackWithoutDesync(play.strOutput, 2u)) << play.HowFar();
  // Tick for tick the same sums, from the match's start to past the skip
  // by far.
  const auto recorded = IntroSkipTickSums(recordedSums), played = IntroSkipTickSums(playedSums);
  size_t uCompared = 0;
  for (const auto& [uTick, strLine] : played) {
    const auto it = recorded.find(uTick);
    if (it == recorded.end()) continue;
    ASSERT_EQ(strLine, it->second) << "tick " << uTick;
    ++uCompared;
  }
  EXPECT_GT(uCompared, static_cast<size_t>(iSkip) + 600u);
}

// The mouse's wheel in the person's first turn, off screen: turned towards
// the player it asks for a farther view, then turned away for a nearer one
// again (the camera starts at its nearest: a turn away first would ask for
// the same distance). The picture of tick 1300 only ends the run there;
// the frames before its last few run undrawn, the camera's updates and the
// log's lines as in a drawn run.
TEST(ZarnsCameraKeysTest, TheWheelZoomsOutAndBackIn) {
  ScratchData data("camera_wheel");
  ASSERT_TRUE(shelltest::EditFirstMatchAndRebake(data.Data(), &MakeTheOpeningTeamAPersons)) << "the level could not be baked with a person's team";
  data.Write("keys.txt", "# tick key state\n1000 mouse wheel -120\n1200 mouse wheel 120\n");
  data.Write("Default.cfg", "/RUNMODE:GAME_ONLY /QUITAFTER:" + shelltest::ScaledSeconds(600.0) + "\n");
  const RunResult run = data.RunUntil({"/KEYSCRIPT:" + (data.Data() / "keys.txt").string(), "/SCREENSHOTTICKS:1300",
                                       "/DRAWNBEFORESHOTS:" + std::to_string(shelltest::kDrawnBeforePictures)},
                                      {"LP_NUM_THREADS=2"}, 900.0, [](const std::string& strOutput) {
                                        return strOutput.find("as Tick001300.png") != std::string::npos;
                                      });
  ASSERT_FALSE(run.bHung) << run.HowFar();
  const std::vector<std::string> lines = CameraKeysLines(run.strOutput);
  // The distance each turn asks for, and the distance it starts from.
  std::vector<std::pair<float, float>> zooms;
  for (size_t i = CameraKeysFind(lines, 0, "the zoom input asks"); i < lines.size();
       i = CameraKeysFind(lines, i + 1, "the zoom input asks")) {
    float fDistance = 0.0f;
    const std::vector<float> from = CameraKeysPlace(lines[i]);
    ASSERT_EQ(std::sscanf(lines[i].c_str() + lines[i].find("distance ") + 9, "%f", &fDistance), 1) << lines[i];
    ASSERT_EQ(from.size(), 3u) << lines[i];
    zooms.emplace_back(fDistance, from[2]);
  }
  ASSERT_EQ(zooms.size(), 2u) << run.strOutput;
  EXPECT_GT(zooms[0].first, zooms[0].second + 100.0f);
  EXPECT_LT(zooms[1].first, zooms[1].second - 100.0f);
  // Back to the distance it started from.
  EXPECT_NEAR(zooms[1].first, zooms[0].second, 2.0f);
  EXPECT_NE(lines[CameraKeysFind(lines, 0, "the zoom input asks")].find("at tick 1002 "), std::string::npos);
}

}  // namespace
