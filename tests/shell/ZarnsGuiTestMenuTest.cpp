// The developer switch "?GuiTestMenu" as `zarns` uses it: with the game
// option set, the boot shows the GUI's test menu bar for GUI user 0 and
// says so once, and the run still reaches its first round (the bar holds
// user 0's focus without stopping the game flow); without it the bar stays
// hidden and nothing is said.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>

#include "tests/shell/ZarnsProcessSupport.h"

namespace {

using zarnstest::RunResult;
using zarnstest::ScratchData;

constexpr const char* kShown = "GuiTest: the test menu bar shows for GUI user 0 (\"?GuiTestMenu\")";

size_t GuiTestMenuCount(const std::string& strText, const std::string& strPart) {
  size_t uCount = 0;
  for (size_t uAt = strText.find(strPart); uAt != std::string::npos; uAt = strText.find(strPart, uAt + 1)) ++uCount;
  return uCount;
}

TEST(ZarnsGuiTestMenuTest, TheSwitchShowsTheBarAndTheRunReachesItsFirstRound) {
  for (const bool bSwitch : {true, false}) {
    ScratchData data(bSwitch ? "gui_test_menu_on" : "gui_test_menu_off", ScratchData::Copy::kHardLinks);
    if (bSwitch) {
      std::string strOptions = data.Read("Scripts/GameOptions.txt");
      const std::string strAnchor = "AutoLoadLevel = \"FirstWorld\";";
      const size_t uAt = strOptions.find(strAnchor);
      ASSERT_NE(uAt, std::string::npos);
      strOptions.insert(uAt + strAnchor.size(), "\n    GuiTestMenu = true;");
      data.Write("Scripts/GameOptions.txt", strOptions);
    }
    data.Write("Default.cfg", "/RUNMODE:GAME_ONLY /QUITAFTER:900\n");
    bool bSent = false;
    const RunResult run = zarnstest::RunToTheFirstRound(data, bSent);
    ASSERT_TRUE(bSent) << "the first round never ran\n" << run.strOutput;
    ASSERT_FALSE(run.bHung) << run.HowFar();
    EXPECT_EQ(run.iExitCode, 128 + SIGTERM) << run.strOutput;
    EXPECT_EQ(GuiTestMenuCount(run.strOutput, kShown), bSwitch ? 1u : 0u) << run.strOutput;
  }
}

}  // namespace
