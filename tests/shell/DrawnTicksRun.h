// A drawn run of the first match that takes pictures of logic ticks
// ("/SCREENSHOTTICKS:<ticks>", each written as "Tick%06u.png" into the
// run's own user folder) and writes its per-tick logical checksums, and is
// asked to stop (SIGTERM, the program's own way out) once the last picture
// and its tick's sum are written; and the check that drawing changed no
// logic up to there (the first match's pinned tick sums).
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
  std::string strTicks;
  for (uint32_t uTick : ticks) strTicks += (strTicks.empty() ? "" : ",") + std::to_string(uTick);
  std::vector<std::string> args = {"/SCREENSHOTTICKS:" + strTicks, "/TICKSUMS:" + result.tickSums.string()};
  if (eDrawn == DrawnFrames::kBeforePictures)
    args.push_back("/DRAWNBEFORESHOTS:" + std::to_string(kDrawnBeforePictures));
  args.insert(args.end(), extraArgs.begin(), extraArgs.end());
  const uint32_t uLastTick = ticks.empty() ? 0u : ticks.back();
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

}  // namespace shelltest
