// The program in dynamic-loading mode on a copy of its data folder: the
// bundle tool (zarns_bundles --live) writes the bundler project and the
// LiveLoad tree beside the bundles, and once the match runs the creature's
// manifest gains a locator and the tool is run again. Without a restart the
// running game replaces the bundle entry and moves every live creature onto
// the new graph, and the match goes on tick for tick as the first match's
// golden.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/shell/ShellLoadFactor.h"
#include "tests/shell/ZarnsProcessSupport.h"
#include "tests/support/SourceData.h"

namespace zarns_dynamic_loading {

namespace fs = std::filesystem;
using zarnstest::ScratchData;

// The tick lines of every sixtieth tick, as the golden keeps them.
std::vector<std::string> EverySixtiethTick(const std::string& strPath) {
  std::vector<std::string> lines;
  std::ifstream in(strPath);
  for (std::string s; std::getline(in, s);) {
    unsigned uRound = 0, uTick = 0, uHash = 0, uChain = 0;
    if (s.empty() || s[0] == '#') continue;
    if (std::sscanf(s.c_str(), "%u %u %x %x", &uRound, &uTick, &uHash, &uChain) == 4 && uTick % 60 == 0)
      lines.push_back(s);
  }
  return lines;
}

TEST(ZarnsDynamicLoadingTest, AMeshFileRewrittenWhileTheMatchRunsIsReplacedWithoutARestart) {
  ScratchData data("dynamic_loading", ScratchData::Copy::kHardLinks);
  const fs::path source = zarnstest::MakeSourceCopy(data.Root());
  std::string strTool;
  ASSERT_EQ(zarnstest::RunBundleTool({"--live", source.string(), data.Data().string()}, data.Root() / "tool1.txt",
                                     strTool),
            0)
      << strTool;
  EXPECT_NE(strTool.find("zarns_bundles: the bundler project "), std::string::npos) << strTool;
  ASSERT_TRUE(fs::exists(data.Data() / "DataPC" / "Bundles" / "LiveLoad" / "In-Game" / "Zarn_Zarn.qeb")) << strTool;
  std::string strOptions = data.Read("Scripts/GameOptions.txt");
  const std::string strAnchor = "AutoLoadLevel = \"FirstWorld\";";
  const size_t uAt = strOptions.find(strAnchor);
  ASSERT_NE(uAt, std::string::npos);
  strOptions.insert(uAt + strAnchor.size(),
                    "\n    DynamicLoading = true;\n    DynamicLoadingProbe = \"LiveLoadProbe\";");
  data.Write("Scripts/GameOptions.txt", strOptions);

  const std::string strTicks = (data.Root() / "ticksums.txt").string();
  bool bRewritten = false, bStopped = false;
  std::chrono::steady_clock::time_point rewritten;
  double dReplacedAfter = -1.0;
  const std::string kReplaced = "replaced In-Game:Zarn: ";
  const zarnstest::RunResult run =
      data.Run({"/TICKSUMS:" + strTicks}, {}, 600.0, [&](pid_t pid, const std::string& strOutput) {
        if (!bRewritten && strOutput.find("BaseRoundLogic: round running") != std::string::npos) {
          // The creature's mesh gains a locator; its clips stay as they are.
          std::string strWhy;
          const fs::path model = source / "Content" / "Creature" / "Zarn.txt";
          std::ifstream in(model, std::ios::binary);
          std::ostringstream text;
          text << in.rdbuf();
          std::string strModel = text.str();
          const std::string strLocators = "    Locators =\n    {\n";
          const size_t uLocators = strModel.find(strLocators);
          if (uLocators == std::string::npos) ADD_FAILURE() << "no locator list in " << model;
          else
            strModel.insert(uLocators + strLocators.size(),
                            "        Locator = { Name = \"LiveLoadProbe\"; Bone = \"Root\"; At = { x = 0; y = 30; z = 0; } }\n");
          std::ofstream(model, std::ios::binary | std::ios::trunc) << strModel;
          if (zarnstest::RunBundleTool({"--live", source.string(), data.Data().string()}, data.Root() / "tool2.txt",
                                       strWhy) != 0)
            ADD_FAILURE() << strWhy;
          rewritten = std::chrono::steady_clock::now();
          bRewritten = true;
        }
        if (bRewritten && dReplacedAfter < 0.0 && strOutput.find(kReplaced) != std::string::npos)
          dReplacedAfter = std::chrono::duration<double>(std::chrono::steady_clock::now() - rewritten).count();
        // A few seconds of the match on the new graph, then the program's
        // own way out.
        if (!bStopped && bRewritten &&
            std::chrono::steady_clock::now() - rewritten > std::chrono::seconds(dReplacedAfter < 0.0 ? 60 : 8)) {
          ::kill(pid, SIGTERM);
          bStopped = true;
        }
      });
  const std::string& strLog = run.strOutput;
  ASSERT_FALSE(run.bHung) << run.HowFar();
  ASSERT_TRUE(bRewritten) << run.HowFar();
  EXPECT_NE(strLog.find("XGraphicalResourceManager: dynamic loading from the bundler project "
                        "root:/BundlerProjectDozeherd.xbd"),
            std::string::npos)
      << strLog.substr(0, 4000);
  EXPECT_NE(strLog.find(", live load on\n"), std::string::npos) << strLog.substr(0, 4000);
  EXPECT_EQ(strLog.find("least form, bundles load"), std::string::npos);
  const size_t uReplaced = strLog.find(kReplaced);
  ASSERT_NE(uReplaced, std::string::npos) << run.HowFar();
  const std::string strLine = strLog.substr(uReplaced, strLog.find('\n', uReplaced) - uReplaced);
  unsigned uMoved = 0;
  ASSERT_EQ(std::sscanf(strLine.c_str() + kReplaced.size(), "%u live instances moved", &uMoved), 1) << strLine;
  EXPECT_GT(uMoved, 0u) << strLine;
  EXPECT_NE(strLine.find("probe found"), std::string::npos) << strLine;
  // Within two seconds on a quiet machine.
  EXPECT_LT(dReplacedAfter, 2.0 * shelltest::LoadFactor()) << strLine;
  // Only the changed file was replaced.
  EXPECT_EQ(strLog.find("replaced ", uReplaced + 1), std::string::npos);

  // The match on the new graph is the match of the golden.
  const std::vector<std::string> played = EverySixtiethTick(strTicks);
  const std::vector<std::string> golden =
      EverySixtiethTick(test_support::SourceDataFolder() + "/../tests/shell/golden/FirstMatchTickSums.txt");
  ASSERT_GT(played.size(), 2u);
  for (size_t i = 0; i < played.size() && i < golden.size(); ++i)
    ASSERT_EQ(played[i], golden[i]) << "the run parts from the golden here";
}

}  // namespace zarns_dynamic_loading
