// The program as `zarns` runs it, on a level loaded from its world file:
// with "AutoBakeWorld" on, the loading scene reads the data folder's
// "IslandWorld" (its match set-up, two computer teams, and its scene graph
// of texture nodes whose textures the resource lists name, and a hut: a
// building prefab read from its resource's file), bakes the land
// at load, one division a frame, and asks for the match when the bake ends;
// the match plays to a winner on the baked land and the program exits 0.
#include <gtest/gtest.h>
#include <json/json.h>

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

// Adds the random generator's markers to the copy's "IslandWorld": a
// random-start node with one chain of two steps, a branch under it, a
// dressing and a decal. The texture nodes stay as they are. Answers the
// number of entries the scene graph then holds, or 0 when the file could
// not be changed.
uint32_t AddRandomMarkers(const std::filesystem::path& root) {
  const std::filesystem::path file = root / "UIData" / "worlds" / "IslandWorld.wld";
  Json::Value document;
  {
    std::ifstream in(file);
    if (!Json::Reader().parse(in, document)) return 0;
  }
  Json::Value& graph = document["World"]["scenegraph"];
  const auto entry = [&graph](uint32_t uIndex, uint32_t uType, uint32_t uParentIndex, const char* pszName,
                              float x, float y, const char* pszKind, const Json::Value& own) {
    Json::Value node(Json::objectValue);
    node["WSIDBase"]["m_ID"] = (uType << 16) | uIndex;
    Json::Value& base = node["WS_SGNodeBase"];
    base["m_Name"] = pszName;
    if (uParentIndex != 0) base["ParentID"] = (2013u << 16) | uParentIndex;
    base["m_Translation"]["x"] = x;
    base["m_Translation"]["y"] = y;
    base["m_Translation"]["z"] = 0;
    node[pszKind] = own;
    graph["Node_[" + std::to_string(uIndex) + "]"] = node;
  };
  Json::Value start(Json::objectValue);
  start["m_PlacementNodeTolerance"] = 0.8;
  start["m_BranchNodeTolerance"] = 0.8;
  start["m_OriginNodeDef"]["m_Filename"] = "IslandOrigin.rnd";
  start["m_OriginNodeDef"]["m_SpawnProbability"] = 1.0;
  start["NumberOfChains"] = 1;
  start["m_OriginNodeMaxAngleVariation"] = 0;
  start["m_eRandomMapSize"] = 1;
  Json::Value& chain = start["Direction_0"];
  chain["m_Enabled"] = true;
  chain["m_Name"] = "east";
  chain["m_vDirection"]["x"] = 1.0;
  chain["m_vDirection"]["y"] = 0.0;
  chain["NumberOfChainSteps"] = 2;
  chain["m_MaxAngleVariation"] = 0;
  chain["Node_[0]"]["RandomResourceDef"]["m_Filename"] = "IslandStepA.rnd";
  chain["Node_[1]"]["RandomResourceDef"]["m_Filename"] = "IslandStepB.rnd";
  Json::Value groups(Json::objectValue);
  groups["NumberOfRandomGroups"] = 1;
  groups["Node_[0]"]["RandomResourceDef"]["m_Filename"] = "IslandBits.rnd";
  entry(5, 2013, 0, "Start", -200.0f, 300.0f, "WS_SGNodeRandomStart", start);
  entry(6, 2014, 5, "Branch", 100.0f, 0.0f, "WS_SGNodeBranch", groups);
  entry(7, 2003, 0, "Dressing", 0.0f, 40.0f, "WS_SGNodeDressing", groups);
  entry(8, 2004, 0, "Decal", 300.0f, -60.0f, "WS_SGNodeDecal", groups);
  graph["nodeloop"] = 9;
  std::ofstream(file, std::ios::trunc) << Json::StyledWriter().write(document);
  uint32_t uEntries = 0;
  for (const std::string& strKey : graph.getMemberNames()) uEntries += strKey.rfind("Node_[", 0) == 0;
  return uEntries;
}

}  // namespace

// The same level carrying the random generator's markers: every entry of
// the file is read as a node, none is skipped, the markers reach nothing
// of the baked land, and the match plays to a winner.
TEST(QtShellWorldFileLevelTest, RandomMarkersInTheWorldFileAreReadButLeaveTheBakedLandAsItWas) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const char* pszOut = "world_file_markers_lines.txt";
  EXPECT_EXIT(
      {
        bool bOptions = false;
        uint32_t uEntries = 0;
        std::string strLog;
        const int iExit = shelltest::RunProgramOnDataCopy(
            "world_file_markers_data", "400", nullptr, strLog, [&](const std::filesystem::path& root) {
              bOptions = WorldFileLevelOptions(root);
              uEntries = AddRandomMarkers(root);
            });
        std::ofstream out(pszOut);
        if (!bOptions) out << "OPTIONS-NOT-CHANGED\n";
        out << "ENTRIES " << uEntries << "\n";
        out << "MARKS " << shelltest::WinnerAndCleanShutdownMarks(strLog) << "\n";
        std::istringstream lines(strLog);
        for (std::string strLine; std::getline(lines, strLine);)
          for (const char* pszMarker : {"LoadingScreen: ", "WS_WorldFile::ReadWorld --> ", "names no node kind"})
            if (strLine.find(pszMarker) != std::string::npos) out << strLine.substr(strLine.find(pszMarker)) << "\n";
        out << "EXIT " << iExit << "\n";
        out.close();
        std::fprintf(stderr, "WORLD-FILE-MARKERS-%s\n", iExit == 0 ? "OK" : "FAILED");
        std::fflush(stderr);
        std::_Exit(iExit);
      },
      ::testing::ExitedWithCode(0), "WORLD-FILE-MARKERS-OK");
  std::string strAll;
  for (const std::string& s : shelltest::ReadLines(pszOut)) strAll += s + "\n";
  EXPECT_EQ(shelltest::CountIn(strAll, "OPTIONS-NOT-CHANGED"), 0u);
  // Four texture and building entries and the four markers, all read.
  EXPECT_EQ(shelltest::CountIn(strAll, "ENTRIES 8\n"), 1u) << strAll;
  EXPECT_EQ(shelltest::CountIn(strAll, "WS_WorldFile::ReadWorld --> the level's scene graph holds 8 nodes"), 1u)
      << strAll;
  EXPECT_EQ(shelltest::CountIn(strAll, "names no node kind"), 0u) << strAll;
  EXPECT_EQ(shelltest::CountIn(strAll, "MARKS \n"), 1u) << strAll;
  // The land as the shipped file bakes it.
  EXPECT_EQ(shelltest::CountIn(strAll, "LoadingScreen: level 'IslandWorld' baked from its world file (249760 land "
                                       "pixels, 1 building)"),
            1u)
      << strAll;
}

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
  // its textures (the first level's hut's two among them), the two huts,
  // ten land pieces and the five random groups of each of the three themes.
  EXPECT_EQ(shelltest::CountIn(strAll, "LoadResourceList --> 0 resources read from system_reslist.txt"), 1u) << strAll;
  EXPECT_EQ(shelltest::CountIn(strAll, "LoadResourceList --> 40 resources read from reslist.txt"), 1u) << strAll;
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
