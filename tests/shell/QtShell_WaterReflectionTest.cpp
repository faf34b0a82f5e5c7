// The program as `zarns` runs it with the high water quality chosen: the
// full-quality water reflects through the scene script's reflection passes
// once the first match's world is drawn, and goes on doing so. With the
// default low quality the water stops reflecting once the match applies
// the graphics settings (until then it has the manager's own high
// quality).
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/shell/ShellProgramRun.h"

namespace {

constexpr const char* kWaterText = "WS_WaterGeomManager: ";

std::vector<std::string> WaterLines(const char* pszFile) {
  std::vector<std::string> lines;
  std::ifstream in(pszFile);
  for (std::string strLine; std::getline(in, strLine);) lines.push_back(strLine);
  return lines;
}

// The water's reflection lines: "on" or "off" in the order said.
std::string Switches(const std::vector<std::string>& lines) {
  std::string strSwitches;
  for (const std::string& s : lines) {
    if (s.find("the water mirrors what the reflection passes draw into their 512 x 256 surface") !=
        std::string::npos)
      strSwitches += strSwitches.empty() ? "on" : " on";
    if (s.find("the low-quality water reflects nothing") != std::string::npos)
      strSwitches += strSwitches.empty() ? "off" : " off";
  }
  return strSwitches;
}

TEST(QtShellWaterReflectionTest, TheHighQualityWaterReflectsInTheProgramAndTheLowQualityDoesNot) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const char* const kHigh = "water_reflection_high.txt";
  EXPECT_EXIT(shelltest::RunProgramKeepingLines("water_reflection_high_data", "45", kWaterText, kHigh,
                                                "WATER-HIGH-RUN", "/WaterQuality:High"),
              ::testing::ExitedWithCode(0), "WATER-HIGH-RUN-OK");
  const std::vector<std::string> high = WaterLines(kHigh);
  EXPECT_EQ(Switches(high), "on");

  const char* const kLow = "water_reflection_low.txt";
  EXPECT_EXIT(shelltest::RunProgramKeepingLines("water_reflection_low_data", "45", kWaterText, kLow,
                                                "WATER-LOW-RUN"),
              ::testing::ExitedWithCode(0), "WATER-LOW-RUN-OK");
  EXPECT_EQ(Switches(WaterLines(kLow)), "on off");
}

}  // namespace
