// The program on the final build's data folder (zarns_final_data): the data
// archive DataPC/data.zip and only the files the game reads loose beside it.
// It boots through the start screen to its home screen, and the first match
// plays from the archive to its end tick for tick as the unpacked data
// folder plays it (the golden sums).
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/shell/NormalStart.h"
#include "tests/shell/StartScreenKeys.h"
#include "tests/shell/ZarnsProcessSupport.h"
#include "tests/support/SourceData.h"

namespace zarns_final_data {

namespace fs = std::filesystem;
using zarnstest::RunResult;
using zarnstest::ScratchData;

// The final folder stands beside the build's data folder.
fs::path FinalDataFolder() { return fs::path(test_support::DataFolder()).parent_path() / "final"; }

// The run's copy of the final folder, checked to be the archive and not the
// unpacked files: the level, every bundle (the shell's start-up files, the
// match bundle among them, and those the game loads through its data
// aliases) and the particle files are only in the archive.
void ExpectOnlyTheArchive(const ScratchData& data) {
  EXPECT_TRUE(fs::is_regular_file(data.Data() / "DataPC" / "data.zip"));
  for (const char* pszUnpacked :
       {"Missions", "Particles", "DataPC/Bundles", "DataPC/FrontEnd.gui", "Shaders"})
    EXPECT_FALSE(fs::exists(data.Data() / pszUnpacked)) << pszUnpacked << " is loose beside the archive";
}

// What a run from the archive must not log: no archive found, or a file the
// archive and the loose files both lack.
void ExpectTheArchiveServedEverything(const std::string& strLog) {
  EXPECT_EQ(strLog.find("**** FINAL BUILD AND NO ZIP ****"), std::string::npos) << strLog.substr(0, 4000);
  EXPECT_EQ(strLog.find("zips:/data.zip could not be opened"), std::string::npos);
  for (const char* pszMissing : {"Missing file: ", "Missing or Corrupt file", "did not load"}) {
    const size_t uAt = strLog.find(pszMissing);
    EXPECT_EQ(uAt, std::string::npos) << strLog.substr(uAt == std::string::npos ? 0 : uAt, 300);
  }
}

// The complete tick lines of every sixtieth tick (a line cut short by the
// end of the run is left out).
std::vector<std::string> EverySixtiethTick(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  std::string strText = bytes.str();
  strText.erase(strText.find_last_of('\n') == std::string::npos ? 0 : strText.find_last_of('\n') + 1);
  std::vector<std::string> lines;
  std::istringstream text(strText);
  for (std::string s; std::getline(text, s);) {
    unsigned uRound = 0, uTick = 0, uHash = 0, uChain = 0;
    if (s.empty() || s[0] == '#') continue;
    if (std::sscanf(s.c_str(), "%u %u %x %x", &uRound, &uTick, &uHash, &uChain) == 4 && uTick % 60 == 0)
      lines.push_back(s);
  }
  return lines;
}

TEST(ZarnsFinalDataTest, TheGameBootsToItsHomeScreenFromTheArchive) {
  ASSERT_TRUE(fs::is_regular_file(FinalDataFolder() / "DataPC" / "data.zip")) << FinalDataFolder();
  ScratchData data("final_data_home", ScratchData::Copy::kHardLinks, FinalDataFolder());
  ExpectOnlyTheArchive(data);
  // A player's start (the data's developer start would play the first
  // match before it comes home), with the start screen's Return once it is
  // shown: the run reaches the menu without idling out the start screen.
  ASSERT_NO_FATAL_FAILURE(shelltest::PrepareNormalStart(data, "# tick key state\n" ZARNS_START_SCREEN_KEYS));
  const RunResult run = data.RunUntil(
      {"/FRONTENDKEYS:" + (data.Data() / "keys.txt").string()}, {}, 600.0, [](const std::string& strOutput) {
        return strOutput.find("UICB_Scene_Home: entered") != std::string::npos;
      });
  ASSERT_FALSE(run.bHung) << run.HowFar();
  ASSERT_NE(run.strOutput.find("UICB_Scene_Home: entered"), std::string::npos) << run.HowFar();
  ExpectTheArchiveServedEverything(run.strOutput);
}

// The shell reads its start-up files through the archive; an archive it
// cannot open is named and they are read from the loose bundles folder.
TEST(ZarnsFinalDataTest, TheStartUpFilesComeFromTheArchiveOrTheLooseFolderWhenItDoesNotOpen) {
  ASSERT_TRUE(fs::is_regular_file(FinalDataFolder() / "DataPC" / "data.zip")) << FinalDataFolder();
  const char* const kShaders = "The shader program library WSBundles:/ShaderProgLibrary.qeb loaded: ";
  const std::vector<std::string> kLoaded = {"The name table WSBundles:/BundleStrings.qeb loaded: ",
                                            "The bundle WSBundles:/WorldSystem.bdl loaded: ",
                                            "The bundle WSBundles:/In-Game.bdl loaded: ", kShaders};
  auto ShadersLoaded = [&](const std::string& strOutput) {
    return strOutput.find(kShaders) != std::string::npos;
  };
  {
    ScratchData data("final_data_startup", ScratchData::Copy::kHardLinks, FinalDataFolder());
    ExpectOnlyTheArchive(data);
    const RunResult run = data.RunUntil({"/NORENDER"}, {}, 300.0, ShadersLoaded);
    ASSERT_FALSE(run.bHung) << run.HowFar();
    for (const std::string& strLine : kLoaded)
      EXPECT_NE(run.strOutput.find(strLine), std::string::npos) << strLine << "\n"
                                                                << run.strOutput.substr(0, 4000);
    EXPECT_EQ(run.strOutput.find("could not be opened"), std::string::npos) << run.strOutput.substr(0, 4000);
  }
  ScratchData data("final_data_broken_archive", ScratchData::Copy::kHardLinks, FinalDataFolder());
  data.Write("DataPC/data.zip", "not a zip archive");
  fs::create_directories(data.Data() / "DataPC" / "Bundles");
  for (const char* pszName : {"BundleStrings.qeb", "WorldSystem.bdl", "In-Game.bdl", "ShaderProgLibrary.qeb"})
    fs::copy_file(fs::path(test_support::DataFolder()) / "DataPC" / "Bundles" / pszName,
                  data.Data() / "DataPC" / "Bundles" / pszName);
  const RunResult run = data.RunUntil({"/NORENDER"}, {}, 300.0, ShadersLoaded);
  ASSERT_FALSE(run.bHung) << run.HowFar();
  const std::string strNamed =
      "The data archive " + data.Data().string() + "/DataPC/data.zip could not be opened";
  EXPECT_NE(run.strOutput.find(strNamed), std::string::npos) << run.strOutput.substr(0, 4000);
  for (const std::string& strLine : kLoaded)
    EXPECT_NE(run.strOutput.find(strLine), std::string::npos) << strLine << "\n"
                                                              << run.strOutput.substr(0, 4000);
}

TEST(ZarnsFinalDataTest, TheFirstMatchPlaysFromTheArchiveTickForTickAsTheUnpackedFolder) {
  ASSERT_TRUE(fs::is_regular_file(FinalDataFolder() / "DataPC" / "data.zip")) << FinalDataFolder();
  ScratchData data("final_data_match", ScratchData::Copy::kHardLinks, FinalDataFolder());
  ExpectOnlyTheArchive(data);
  const fs::path ticks = data.Root() / "ticksums.txt";
  // The whole match, its results and the way home: everything a match
  // reads, to its end, comes from the archive.
  const RunResult run = data.RunUntil(
      {"/TICKSUMS:" + ticks.string()}, {}, 900.0,
      [](const std::string& strOutput) { return strOutput.find("UICB_Scene_Home: entered") != std::string::npos; });
  ASSERT_FALSE(run.bHung) << run.HowFar();
  ASSERT_NE(run.strOutput.find("TurnLogic: turn 3,"), std::string::npos) << run.HowFar();
  ASSERT_NE(run.strOutput.find("UICB_Scene_Home: entered"), std::string::npos) << run.HowFar();
  ExpectTheArchiveServedEverything(run.strOutput);

  const std::vector<std::string> played = EverySixtiethTick(ticks);
  const std::vector<std::string> golden = EverySixtiethTick(
      fs::path(test_support::SourceDataFolder()) / ".." / "tests/shell/golden/FirstMatchTickSums.txt");
  // Every second of the match, to its last.
  ASSERT_GT(played.size(), 20u);
  ASSERT_EQ(played.size(), golden.size());
  for (size_t i = 0; i < played.size(); ++i)
    ASSERT_EQ(played[i], golden[i]) << "the run from the archive parts from the unpacked folder's sums here";
}

}  // namespace zarns_final_data
