// From the editor to a match: `zarns` in the user editor opens the shipped
// island and runs "Test Landscape" ("/TESTLANDSCAPE"), which saves the
// world into its file and bakes it into the data's missions folder under
// its name; the game then loads that baked world by its name
// ("AutoLoadLevel") and plays it headless to a winner, exiting 0. The
// editor's bake draws its three layer pictures on the GPU through the bake
// pass (its window under Xvfb, llvmpipe) and bakes the land of a headless
// bake: the game run with "/NORENDER", baking the world the editor saved at
// load, names the same land pixels and land-state digest.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/shell/ShellProgramRun.h"
#include "tests/shell/ZarnsProcessSupport.h"
#include "tests/support/XvfbServer.h"

namespace {

namespace fs = std::filesystem;

TEST(ZarnsEditorBakePlayTest, TheIslandBakedByTheEditorPlaysToAWinner) {
  zarnstest::ScratchData data("editor_bake_play", zarnstest::ScratchData::Copy::kHardLinks);
  const fs::path missions = fs::absolute(data.Data() / "CommonData" / "Missions");
  const fs::path baked = missions / "IslandWorld.bkw";
  std::string strEditorBake;
  {
  // The editor under its own X server, gone before the game's run.
  test_support::XvfbServer server;
  std::vector<std::string> env;
  if (server.IsRunning()) env = {"QT_QPA_PLATFORM=xcb", "DISPLAY=" + server.GetDisplay(), "WAYLAND_DISPLAY"};
  // The world opened from a copy of its own (the save writes it).
  const fs::path source = data.Root() / "IslandWorld.wld";
  fs::copy_file(data.Data() / "UIData" / "worlds" / "IslandWorld.wld", source);
  // An old stamp, so that the save shows in it.
  const auto stamp = fs::file_time_type::clock::now() - std::chrono::hours(1);
  fs::last_write_time(source, stamp);
  ASSERT_FALSE(fs::exists(missions));
  const zarnstest::RunResult bake =
      data.Run({"/RUNMODE:USER_EDITOR", "/EDITWORLD:" + source.string(), "/TESTLANDSCAPE"}, env, 240.0);
  ASSERT_FALSE(bake.bHung) << bake.strOutput;
  EXPECT_EQ(bake.iExitCode, 0) << bake.strOutput;
  for (const char* pszLine : {"The editor opened the world file", "The editor tests the landscape",
                              "[ValidateWorld]: Collision is 33554432/", "The bake of \"IslandWorld\" is complete",
                              "Clean shutdown"})
    EXPECT_NE(bake.strOutput.find(pszLine), std::string::npos) << pszLine << "\n" << bake.strOutput;
  EXPECT_EQ(bake.strOutput.find("Problem Loading"), std::string::npos) << bake.strOutput;
  ASSERT_TRUE(fs::exists(baked)) << bake.strOutput;
  EXPECT_FALSE(fs::exists(missions / "IslandWorld.bkw.part"));
  // The world was saved into its file first.
  EXPECT_GT(fs::last_write_time(source), stamp);
  strEditorBake = bake.strOutput;
  }
  const auto [strEditorLayers, strEditorLand] = zarnstest::BakeLine(strEditorBake);
  EXPECT_EQ(strEditorLayers, "3") << strEditorBake;
  {
    zarnstest::ScratchData headless("editor_bake_play_headless", zarnstest::ScratchData::Copy::kHardLinks);
    ASSERT_TRUE(zarnstest::BakeIslandAtLoad(headless));
    headless.Write("Default.cfg", "/RUNMODE:GAME_ONLY /QUITAFTER:" + shelltest::ScaledSeconds(600.0) + "\n");
    // The world as the editor saved it, in place of the shipped one (the
    // copy's hard link is replaced, never written through).
    const fs::path world = headless.Data() / "UIData" / "worlds" / "IslandWorld.wld";
    fs::remove(world);
    fs::copy_file(data.Root() / "IslandWorld.wld", world);
    const auto baked = [](const std::string& strOutput) { return !zarnstest::BakeLine(strOutput).first.empty(); };
    const zarnstest::RunResult run = headless.RunUntil({"/NORENDER"}, {}, 600.0, baked);
    ASSERT_FALSE(run.bHung) << run.HowFar();
    const auto [strHeadlessLayers, strHeadlessLand] = zarnstest::BakeLine(run.strOutput);
    EXPECT_EQ(strHeadlessLayers, "0") << run.strOutput;
    EXPECT_FALSE(strHeadlessLand.empty()) << run.strOutput;
    EXPECT_EQ(strEditorLand, strHeadlessLand);
    std::printf("the editor's bake: %s of 3 layer pictures on the GPU, %s\n", strEditorLayers.c_str(),
                strEditorLand.c_str());
  }

  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const char* pszOut = "editor_bake_play_lines.txt";
  const std::string strBaked = baked.string();
  EXPECT_EXIT(
      {
        bool bOptions = false;
        std::string strLog;
        const int iExit = shelltest::RunProgramOnDataCopy(
            "editor_bake_play_game", "400", nullptr, strLog, [&](const fs::path& root) {
              fs::copy_file(strBaked, root / "Missions" / "Isle.bkw", fs::copy_options::overwrite_existing);
              bOptions = shelltest::ReplaceFirstInFile(root / "Scripts" / "GameOptions.txt",
                                                       "AutoLoadLevel = \"FirstWorld\";", "AutoLoadLevel = \"Isle\";");
            });
        std::ofstream out(pszOut);
        if (!bOptions) out << "OPTIONS-NOT-CHANGED\n";
        out << "MARKS " << shelltest::WinnerAndCleanShutdownMarks(strLog) << "\n";
        if (strLog.find("level:/Isle.bkw") != std::string::npos) out << "ISLE-LOADED\n";
        out.close();
        std::fprintf(stderr, "EDITOR-BAKE-PLAY-%s\n", iExit == 0 ? "OK" : "FAILED");
        std::fflush(stderr);
        std::_Exit(iExit);
      },
      ::testing::ExitedWithCode(0), "EDITOR-BAKE-PLAY-OK");
  std::string strAll;
  for (const std::string& s : shelltest::ReadLines(pszOut)) strAll += s + "\n";
  EXPECT_EQ(shelltest::CountIn(strAll, "OPTIONS-NOT-CHANGED"), 0u);
  EXPECT_EQ(shelltest::CountIn(strAll, "MARKS \n"), 1u) << strAll;
  EXPECT_EQ(shelltest::CountIn(strAll, "ISLE-LOADED"), 1u) << strAll;
  std::error_code error;
  fs::remove_all("editor_bake_play_game", error);
}

}  // namespace
