// The program as `zarns` starts headless under the suite's environment and
// leaves nothing of its own in the temporary folder: the sound library's
// PulseAudio client (tried before ALSA, no server on a test machine) keeps
// its runtime folder where the suite's environment puts it, instead of a
// "pulse-" folder made anew in the temporary folder by every run.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/shell/ZarnsProcessSupport.h"

namespace zarns_temp_folder_test {

namespace fs = std::filesystem;

TEST(ZarnsTempFolderTest, AStartUpThatTriesTheSoundDevicesLeavesNoFolderInTheTemporaryFolder) {
  zarnstest::ScratchData data("temp_folder");
  data.Write("Default.cfg", "/RUNMODE:GAME_ONLY /QUITAFTER:0.5\n");
  const fs::path tmp = data.Root() / "tmp";
  fs::create_directories(tmp);
  // Every output OpenAL Soft knows is tried, as on a player's machine.
  const zarnstest::RunResult run = data.Run({}, {"TMPDIR=" + tmp.string(), "ALSOFT_DRIVERS"});
  ASSERT_FALSE(run.bHung) << run.HowFar() << "\n" << run.strOutput;
  ASSERT_EQ(run.iExitCode, 0) << run.strOutput;
  // The devices were asked before the run ended.
  ASSERT_NE(run.strOutput.find("GameApp: audio: "), std::string::npos) << run.strOutput;
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(tmp))
    if (entry.path().filename().string().rfind("pulse-", 0) == 0)
      left.push_back(entry.path().filename().string());
  EXPECT_TRUE(left.empty()) << "left in the temporary folder: " << ::testing::PrintToString(left);
}

}  // namespace zarns_temp_folder_test
