// The program as `zarns` runs it with the high water quality chosen: the
// full-quality water reflects through the scene script's reflection passes
// once the first match's world is drawn, and goes on doing so. With the
// default low quality the water stops reflecting once the match applies
// the graphics settings (until then it has the manager's own high
// quality). Either way the world's load makes its sky box, once, in the
// sky's layer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/shell/ShellProgramRun.h"

namespace {

constexpr const char* kWaterText = "WS_WaterGeomManager: ";
// The graphics settings are applied as the match sets up its round: once
// the round runs, the low quality has switched the reflection off, and the
// high quality has not.
constexpr const char* kWaterRoundRunning = "BaseRoundLogic: round running";

size_t SkyBoxesMade(const std::vector<std::string>& lines) {
  size_t uMade = 0;
  for (const std::string& s : lines)
    uMade += s.find("the sky box \"Skybox\" is drawn in DRL_RenderGeometry_GameBG") != std::string::npos ? 1 : 0;
  return uMade;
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
  EXPECT_EXIT(
      {
        shelltest::InstallExitOnceLogged({kWaterRoundRunning});
        shelltest::RunProgramKeepingLines("water_reflection_high_data", "45", kWaterText, kHigh,
                                          "WATER-HIGH-RUN", "/WaterQuality:High");
      },
      ::testing::ExitedWithCode(0), "WATER-HIGH-RUN-OK");
  const std::vector<std::string> high = shelltest::ReadLines(kHigh);
  EXPECT_EQ(Switches(high), "on");
  EXPECT_EQ(SkyBoxesMade(high), 1u);

  const char* const kLow = "water_reflection_low.txt";
  EXPECT_EXIT(
      {
        shelltest::InstallExitOnceLogged({kWaterRoundRunning});
        shelltest::RunProgramKeepingLines("water_reflection_low_data", "45", kWaterText, kLow,
                                          "WATER-LOW-RUN");
      },
      ::testing::ExitedWithCode(0), "WATER-LOW-RUN-OK");
  const std::vector<std::string> low = shelltest::ReadLines(kLow);
  EXPECT_EQ(Switches(low), "on off");
  EXPECT_EQ(SkyBoxesMade(low), 1u);
}

}  // namespace
