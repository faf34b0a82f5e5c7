// The program in dynamic-loading mode on a copy of its data folder: the
// bundler project and the LiveLoad tree are written beside the bundles (as
// zarns_bundles --live writes them), and once the match runs the creature's
// mesh file is rewritten with a new locator. Without a restart the running
// game replaces the bundle entry and moves every live creature onto the new
// graph, and the match goes on tick for tick as the first match's golden.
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
#include "tools/bundles/BootBundles.h"

namespace zarns_dynamic_loading {

namespace fs = std::filesystem;
using zarnstest::ScratchData;

// The boot files built from the source manifests, the creature's model
// source with the locator entries added.
std::vector<BootBundles::File> BuildBootFiles(const std::string& strZarnLocators, std::string& strError) {
  std::vector<BootBundles::Manifest> manifests;
  const fs::path folder = fs::path(test_support::SourceDataFolder()) / BootBundles::kManifestFolder;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string strFile = entry.path().filename().string();
    if (!strFile.ends_with(".txt")) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    BootBundles::Manifest manifest{strFile.substr(0, strFile.size() - 4), text.str()};
    manifests.push_back(std::move(manifest));
  }
  std::sort(manifests.begin(), manifests.end(),
            [](const BootBundles::Manifest& a, const BootBundles::Manifest& b) { return a.strName < b.strName; });
  const std::string strData = test_support::SourceDataFolder();
  const BootBundles::SourceReader read = [&](const std::string& strPath, std::string& rText) {
    std::ifstream in(fs::path(strData) / strPath, std::ios::binary);
    if (!in) return false;
    std::ostringstream text;
    text << in.rdbuf();
    rText = text.str();
    if (strPath == "Content/Creature/Zarn.txt" && !strZarnLocators.empty()) {
      const std::string strAnchor = "    Locators =\n    {\n";
      const size_t uAt = rText.find(strAnchor);
      if (uAt == std::string::npos) return false;
      rText.insert(uAt + strAnchor.size(), strZarnLocators);
    }
    return true;
  };
  std::vector<BootBundles::File> files;
  if (!BootBundles::Build(manifests, read, files, strError)) files.clear();
  return files;
}

// Writes the project at the data root and the LiveLoad tree below its
// bundles; with bOnlyZarn, only the creature's entry file.
bool WriteLive(const ScratchData& data, const std::string& strZarnLocators, bool bOnlyZarn, std::string& strError) {
  const std::vector<BootBundles::File> boot = BuildBootFiles(strZarnLocators, strError);
  if (boot.empty()) return false;
  const fs::path bundles = data.Data() / "DataPC" / "Bundles";
  std::vector<BootBundles::File> live;
  BootBundles::File project;
  if (!BootBundles::BuildLive(boot, bundles.string(), live, project, strError)) return false;
  bool bZarn = false;
  for (const BootBundles::File& file : live) {
    const bool bIsZarn = file.strName == "LiveLoad/In-Game/Zarn_Zarn.qeb";
    bZarn |= bIsZarn;
    if (bOnlyZarn && !bIsZarn) continue;
    fs::create_directories((bundles / file.strName).parent_path());
    data.Write(fs::relative(bundles / file.strName, data.Data()).string(),
               std::string(file.bytes.begin(), file.bytes.end()));
  }
  if (!bOnlyZarn) data.Write(project.strName, std::string(project.bytes.begin(), project.bytes.end()));
  if (!bZarn) strError = "no LiveLoad file for In-Game's Zarn";
  return bZarn;
}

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
  std::string strError;
  ASSERT_TRUE(WriteLive(data, "", false, strError)) << strError;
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
          if (!WriteLive(data,
                         "        Locator = { Name = \"LiveLoadProbe\"; Bone = \"Root\"; At = { x = 0; y = 30; z = 0; } }\n",
                         true, strWhy))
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
