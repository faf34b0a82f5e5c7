// The program as `zarns` runs it, on a level loaded from its world file:
// with "AutoBakeWorld" on, the loading scene reads the data folder's
// "IslandWorld" (its match set-up, two computer teams, and its scene graph
// of texture nodes whose textures the resource lists name, and a hut: a
// building prefab read from its resource's file), bakes the land
// at load, one division a frame, and asks for the match when the bake ends;
// the match plays to a winner on the baked land and the program exits 0.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/shell/ShellProgramRun.h"

namespace {

// The copy's options: the level "IslandWorld" baked from its world file.
bool WorldFileLevelOptions(const std::filesystem::path& root) {
  const std::filesystem::path options = root / "Scripts" / "GameOptions.txt";
  std::ifstream in(options);
  std::stringstream text;
  text << in.rdbuf();
  in.close();
  std::string s = text.str();
  const auto replace = [&s](const std::string& from, const std::string& to) {
    const size_t uAt = s.find(from);
    if (uAt == std::string::npos) return false;
    s.replace(uAt, from.size(), to);
    return true;
  };
  const bool bChanged = replace("AutoBakeWorld = false;", "AutoBakeWorld = true;") &&
                        replace("AutoLoadLevel = \"FirstWorld\";", "AutoLoadLevel = \"IslandWorld\";");
  std::ofstream(options) << s;
  return bChanged;
}

}  // namespace

TEST(QtShellWorldFileLevelTest, ALevelBakedAtLoadFromItsWorldFilePlaysToAWinnerAndTheProgramExitsZero) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const char* pszOut = "world_file_level_lines.txt";
  EXPECT_EXIT(
      {
        bool bOptions = false;
        std::string strLog;
        const int iExit = shelltest::RunProgramOnDataCopy(
            "world_file_level_data", "400", nullptr, strLog,
            [&bOptions](const std::filesystem::path& root) { bOptions = WorldFileLevelOptions(root); });
        std::ofstream out(pszOut);
        if (!bOptions) out << "OPTIONS-NOT-CHANGED\n";
        out << "MARKS " << shelltest::WinnerAndCleanShutdownMarks(strLog) << "\n";
        std::istringstream lines(strLog);
        for (std::string strLine; std::getline(lines, strLine);)
          for (const char* pszMarker :
               {"LoadingScreen: ", "Could not open", "Cannot read the picture", "LoadResourceList --> "})
            if (strLine.find(pszMarker) != std::string::npos) out << strLine.substr(strLine.find(pszMarker)) << "\n";
        out.close();
        std::fprintf(stderr, "WORLD-FILE-LEVEL-%s\n", iExit == 0 ? "OK" : "FAILED");
        std::fflush(stderr);
        std::_Exit(iExit);
      },
      ::testing::ExitedWithCode(0), "WORLD-FILE-LEVEL-OK");
  std::string strAll;
  for (const std::string& s : shelltest::ReadLines(pszOut)) strAll += s + "\n";
  EXPECT_EQ(shelltest::CountIn(strAll, "OPTIONS-NOT-CHANGED"), 0u);
  EXPECT_EQ(shelltest::CountIn(strAll, "MARKS \n"), 1u) << strAll;
  EXPECT_EQ(shelltest::CountIn(strAll, "Could not open"), 0u) << strAll;
  EXPECT_EQ(shelltest::CountIn(strAll, "Cannot read the picture"), 0u) << strAll;
  EXPECT_EQ(shelltest::CountIn(strAll, "LoadingScreen: baking the level 'IslandWorld' from its world file"), 1u)
      << strAll;
  // Both lists are read: the system list is empty, the levels' list names
  // five textures and the hut.
  EXPECT_EQ(shelltest::CountIn(strAll, "LoadResourceList --> 0 resources read from system_reslist.txt"), 1u) << strAll;
  EXPECT_EQ(shelltest::CountIn(strAll, "LoadResourceList --> 6 resources read from reslist.txt"), 1u) << strAll;
  // The middle land (1,200 x 200), the rock on it (120 x 40) and the hut's
  // walls and roof, one building; the cliffs behind are no land.
  EXPECT_EQ(shelltest::CountIn(strAll, "LoadingScreen: level 'IslandWorld' baked from its world file (249760 land "
                                       "pixels, 1 building)"),
            1u)
      << strAll;
}

// A world file that is not a JSON document stops the load: the reader warns
// with the file's name, the loading scene says why the level cannot load,
// and the run that was to play it ends with a non-zero exit.
TEST(QtShellWorldFileLevelTest, AWorldFileThatIsNotJsonStopsTheLoadAndTheProgramExitsNonZero) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const char* pszOut = "world_file_not_json_lines.txt";
  EXPECT_EXIT(
      {
        bool bOptions = false;
        std::string strLog;
        const int iExit = shelltest::RunProgramOnDataCopy(
            "world_file_not_json_data", "400", nullptr, strLog, [&bOptions](const std::filesystem::path& root) {
              bOptions = WorldFileLevelOptions(root);
              // Text that starts like a document and breaks off.
              std::ofstream(root / "UIData" / "worlds" / "IslandWorld.wld", std::ios::trunc)
                  << "{ \"Master\": { \"Version\": 1 }, \"World\": [ this is not JSON\n";
            });
        std::ofstream out(pszOut);
        if (!bOptions) out << "OPTIONS-NOT-CHANGED\n";
        out << "MARKS " << shelltest::WinnerAndCleanShutdownMarks(strLog) << "\n";
        std::istringstream lines(strLog);
        for (std::string strLine; std::getline(lines, strLine);)
          for (const char* pszMarker : {"LoadingScreen: ", "Problem Parsing World JSON File"})
            if (strLine.find(pszMarker) != std::string::npos) out << strLine.substr(strLine.find(pszMarker)) << "\n";
        out << "EXIT " << iExit << "\n";
        out.close();
        std::fprintf(stderr, "WORLD-FILE-NOT-JSON-%s\n", iExit != 0 ? "STOPPED" : "PLAYED");
        std::fflush(stderr);
        std::_Exit(iExit != 0 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "WORLD-FILE-NOT-JSON-STOPPED");
  std::string strAll;
  for (const std::string& s : shelltest::ReadLines(pszOut)) strAll += s + "\n";
  EXPECT_EQ(shelltest::CountIn(strAll, "OPTIONS-NOT-CHANGED"), 0u);
  EXPECT_GE(shelltest::CountIn(strAll, "Problem Parsing World JSON File [worlds:/IslandWorld.wld]"), 1u) << strAll;
  EXPECT_EQ(shelltest::CountIn(strAll, "LoadingScreen: the level 'IslandWorld' cannot be loaded: its world file "
                                       "worlds:/IslandWorld.wld is not a JSON document"),
            1u)
      << strAll;
  // No bake and no match on a level that did not load.
  EXPECT_EQ(shelltest::CountIn(strAll, "baked from its world file"), 0u) << strAll;
  EXPECT_EQ(shelltest::CountIn(strAll, "EXIT 0\n"), 0u) << strAll;
}
