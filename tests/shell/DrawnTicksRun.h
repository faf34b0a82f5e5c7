// A drawn run of the first match that takes pictures of logic ticks
// ("/SCREENSHOTTICKS:<ticks>", each written as "Tick%06u.png" into the
// run's own user folder) and writes its per-tick logical checksums, and
// ends by itself in the frame of one more picture, kClosingTicks after the
// last ("/QUITAFTERSHOTS"), so that its log and sums end at the same tick
// on every run however busy the machine (the sums count the round's ticks,
// which start a few ticks after the match's that the pictures count: the
// closing picture comes once the last picture's tick has its sum); a run
// that must also go on to a line of its log is asked to stop (SIGTERM, the
// program's own way out) once that line and the sum are there; and the
// check that drawing changed no logic up to there (the first match's pinned
// tick sums).
// Unless told to draw every frame, the run draws only the frames of the
// last kDrawnBeforePictures ticks up to each picture ("/DRAWNBEFORESHOTS:"):
// the others run their logic and graphical updates undrawn, and the
// pictures are byte for byte those of a run that draws every frame (the
// captures taken in undrawn frames still reach their surface). Drawing is
// nearly all of a drawn run's time on llvmpipe.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/shell/GoldenPicture.h"
#include "tests/shell/ShellLoadFactor.h"
#include "tests/shell/ZarnsProcessSupport.h"

namespace shelltest {

struct DrawnTicksRun {
  zarnstest::RunResult run;
  std::filesystem::path pictures;  // the folder
  std::filesystem::path tickSums;
};

// Which frames of the run are drawn.
enum class DrawnFrames { kBeforePictures, kEvery };
inline constexpr uint32_t kDrawnBeforePictures = 2;
// How many ticks after the last asked-for picture the run's closing one
// comes.
inline constexpr uint32_t kClosingTicks = 60;

inline std::string TickPictureName(uint32_t uTick) {
  char szName[32];
  std::snprintf(szName, sizeof(szName), "Tick%06u.png", uTick);
  return szName;
}

// The run on the data copy, with the arguments and environment besides
// (and options of its configuration file after its time limit); the ticks
// in rising order. When pszAlsoUntil is given, the run also goes on until
// its log holds that text. llvmpipe rasterises the same way on every
// machine with its threads fixed.
inline DrawnTicksRun RunDrawnToTicks(const zarnstest::ScratchData& data, std::vector<std::string> env,
                                     const std::vector<std::string>& extraArgs, const std::vector<uint32_t>& ticks,
                                     const std::string& strConfigOptions = "", const char* pszAlsoUntil = nullptr,
                                     DrawnFrames eDrawn = DrawnFrames::kBeforePictures) {
  namespace fs = std::filesystem;
  DrawnTicksRun result;
  data.Write("Default.cfg", "/RUNMODE:GAME_ONLY /QUITAFTER:" + ScaledSeconds(600.0) + strConfigOptions + "\n");
  const fs::path user = data.Root() / "user";
  result.pictures = user / "zarns" / "Screenshots";
  result.tickSums = data.Root() / "ticksums.txt";
  env.push_back("XDG_DATA_HOME=" + user.string());
  env.push_back("LP_NUM_THREADS=2");
  const uint32_t uLastTick = ticks.empty() ? 0u : ticks.back();
  std::string strTicks;
  for (uint32_t uTick : ticks) strTicks += (strTicks.empty() ? "" : ",") + std::to_string(uTick);
  if (pszAlsoUntil == nullptr && !ticks.empty()) strTicks += "," + std::to_string(uLastTick + kClosingTicks);
  std::vector<std::string> args = {"/SCREENSHOTTICKS:" + strTicks, "/TICKSUMS:" + result.tickSums.string()};
  if (eDrawn == DrawnFrames::kBeforePictures)
    args.push_back("/DRAWNBEFORESHOTS:" + std::to_string(kDrawnBeforePictures));
  args.insert(args.end(), extraArgs.begin(), extraArgs.end());
  if (pszAlsoUntil == nullptr && !ticks.empty()) {
    args.push_back("/QUITAFTERSHOTS");
    result.run = data.Run(args, env, 900.0);
    return result;
  }
  const std::string strWritten = "written into '" + result.pictures.string() + "/' as " + TickPictureName(uLastTick);
  // The tick sums reach the file a little after their ticks: the run goes
  // on until the picture's tick is among them.
  const std::string strTickLine = "\n1 " + std::to_string(uLastTick) + " ";
  result.run = data.RunUntil(args, env, 900.0, [&](const std::string& strOutput) {
    if (strOutput.find(strWritten) == std::string::npos) return false;
    if (pszAlsoUntil != nullptr && strOutput.find(pszAlsoUntil) == std::string::npos) return false;
    std::ifstream file(result.tickSums, std::ios::binary);
    std::ostringstream sums;
    sums << file.rdbuf();
    return sums.str().find(strTickLine) != std::string::npos;
  });
  return result;
}

// "round tick hash chain" lines of a tick-sums file, keyed by round and tick.
inline std::map<std::pair<uint32_t, uint32_t>, std::string> ReadTickSumLines(const std::filesystem::path& path) {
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

// Every pinned tick sum of the first match's first round up to the tick
// (one each second) is the run's.
inline void ExpectTheFirstMatchsTickSumsUpTo(const std::filesystem::path& tickSums, uint32_t uLastTick) {
  const auto golden = ReadTickSumLines(goldentest::GoldenFolder() / "FirstMatchTickSums.txt");
  const auto run = ReadTickSumLines(tickSums);
  size_t uCompared = 0;
  for (const auto& [key, strLine] : golden) {
    if (key.first != 1 || key.second > uLastTick) continue;
    const auto it = run.find(key);
    ASSERT_NE(it, run.end()) << "no tick sum for tick " << key.second << " among the run's " << run.size()
                             << (run.empty() ? std::string() : ", the last: " + run.rbegin()->second);
    EXPECT_EQ(it->second, strLine) << "the drawn run parts from the first match at tick " << key.second;
    ++uCompared;
  }
  EXPECT_EQ(uCompared, uLastTick / 60 + 1);
}

// The run's own log says what the current creature shows in the picture of
// the tick: its "In the picture of tick N creature ..." line holds the text.
inline void ExpectThePictureShows(const std::string& strLog, uint32_t uTick, const std::string& strShows) {
  const std::string strSaid = "In the picture of tick " + std::to_string(uTick) + " creature ";
  const size_t uAt = strLog.find(strSaid);
  ASSERT_NE(uAt, std::string::npos) << strSaid << "\n" << strLog;
  const std::string strLine = strLog.substr(uAt, strLog.find('\n', uAt) - uAt);
  EXPECT_NE(strLine.find(strShows), std::string::npos) << strLine;
}

// The aim the run's log gives the held equipment in the picture of the tick
// (", aimed at A": 0.5 is level, more is higher), or -1 where it gives none.
inline double AimInThePicture(const std::string& strLog, uint32_t uTick) {
  const std::string strSaid = "In the picture of tick " + std::to_string(uTick) + " creature ";
  const size_t uAt = strLog.find(strSaid);
  if (uAt == std::string::npos) return -1.0;
  const std::string strLine = strLog.substr(uAt, strLog.find('\n', uAt) - uAt);
  const size_t uAim = strLine.find(", aimed at ");
  double dAim = -1.0;
  if (uAim == std::string::npos || std::sscanf(strLine.c_str() + uAim, ", aimed at %lf", &dAim) != 1) return -1.0;
  return dAim;
}

// Where the first match's second turn (the first bazooka's) puts the
// pictures, by the run's log: the first is taken before the shot, the
// second while the rocket flies (after the shot, before its blast), the
// third once the next team's turn has begun.
inline void ExpectThePicturesAroundTheFirstBazookaShot(const std::string& strLog, uint32_t uBeforeShotTick,
                                                       uint32_t uFlightTick, uint32_t uNextTurnTick) {
  const size_t uBeforeShot = strLog.find("as " + TickPictureName(uBeforeShotTick));
  const size_t uShot = strLog.find("BaseGadget: creature 0 (team 0) uses Bazooka");
  const size_t uFlight = strLog.find("as " + TickPictureName(uFlightTick));
  const size_t uBlast = strLog.find("ExplosionMan: team 0's launcher payload (Bazooka) landed and exploded");
  const size_t uNextTurn = strLog.find("TurnLogic: turn 3, team 1,");
  const size_t uLast = strLog.find("as " + TickPictureName(uNextTurnTick));
  ASSERT_NE(uShot, std::string::npos) << strLog;
  ASSERT_NE(uBlast, std::string::npos) << strLog;
  ASSERT_NE(uNextTurn, std::string::npos) << strLog;
  EXPECT_LT(uBeforeShot, uShot) << "the picture of tick " << uBeforeShotTick << " comes before the rocket is fired";
  EXPECT_LT(uShot, uFlight) << "the rocket is fired before its picture in flight";
  EXPECT_LT(uFlight, uBlast) << "the rocket bursts after its picture in flight";
  EXPECT_LT(uNextTurn, uLast) << "the next team's turn begins before its picture";
  EXPECT_NE(uLast, std::string::npos) << strLog;
}

}  // namespace shelltest
