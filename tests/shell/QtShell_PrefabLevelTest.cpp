// The program as `zarns` runs it, on a level that carries a prefab: the
// data folder's first level is baked again with one more line placing a
// prefab document (a group first, high above it a trigger that explosions
// fire). The baker centres the prefab's content on the placed point, so
// the trigger stands over the island and not at its place inside the
// prefab (up in the sky, where no shot lands); the level loads with it
// among its triggers, and the match's explosions fire it at the placed
// position. The same run shows the level's creature trigger set off by the
// creatures themselves.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/shell/ShellProgramRun.h"

namespace {

// Node ids of the prefab document: a group at index 1, a trigger at 2.
constexpr unsigned kPrefabGroupID = (2011u << 16) | 1u;
constexpr unsigned kPrefabTriggerID = (2016u << 16) | 2u;

// The prefab: the group (the first root, which a loaded prefab puts at its
// origin) and, 1,500 units above it, the trigger "Lookout" whose message
// "LookoutReached" fires whenever an explosion (entity type 2) touches its
// 1,200 x 400 area (the island's width). The content spans y -32 .. 1,532,
// so its centre is 750 above the group: placed at (800, -830), the trigger
// stands at (800, -80).
std::string PrefabLevelDocument() {
  return R"({"prefab": {"title": "Lookout", "version": 1.0, "type": 2008, "themeID": 0},
  "scenegraph": {"nodeloop": 3,
    "Node_[1]": {"WSIDBase": {"m_ID": )" +
         std::to_string(kPrefabGroupID) + R"(},
      "WS_SGNodeBase": {"m_Name": "LookoutBase", "m_bInvisible": false,
        "m_Bounds": {"Left": -32, "Top": 32, "Right": 32, "Bottom": -32},
        "m_Translation": {"x": 0, "y": 0, "z": 0}},
      "WS_SGNodeGroup": {"nothing_here_yet": 0}},
    "Node_[2]": {"WSIDBase": {"m_ID": )" +
         std::to_string(kPrefabTriggerID) + R"(},
      "WS_SGNodeBase": {"m_Name": "Lookout", "m_bInvisible": false,
        "m_Bounds": {"Left": -32, "Top": 32, "Right": 32, "Bottom": -32},
        "m_Translation": {"x": 0, "y": 1500, "z": 0}},
      "WS_RSGNodeTrigger": {"m_Messages": {"m_ESID": 0, "m_uLastMessageIndex": 1,
        "m_Messages[0]": {"RT_Message": {"m_Name": "LookoutReached", "m_MessageType": 0, "m_eEntityType": 2,
          "m_bEnabled": true,
          "m_BoundingBox": {"Left": -600, "Top": 200, "Right": 600, "Bottom": -200}}}}}}}})";
}

}  // namespace

TEST(QtShellPrefabLevelTest, APrefabsTriggerFiresWhereTheLevelPlacedThePrefab) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const char* pszOut = "prefab_level_lines.txt";
  EXPECT_EXIT(
      {
        bool bRebaked = false;
        std::string strLog;
        // Each trigger notes its first firing once: the run ends when both
        // have fired.
        shelltest::InstallExitOnceLogged({"first fired \"LookoutReached\"", "first fired \"IslandEntered\""});
        const int iExit = shelltest::RunProgramOnDataCopy(
            "prefab_level_data", "300", nullptr, strLog, [&bRebaked](const std::filesystem::path& root) {
              std::filesystem::create_directories(root / "Missions" / "Prefabs");
              std::ofstream(root / "Missions" / "Prefabs" / "Lookout.pfb") << PrefabLevelDocument();
              std::ofstream(root / "Missions" / "FirstWorld.txt", std::ios::app)
                  << "prefab 800 -830 Prefabs/Lookout.pfb\n";
              bRebaked = shelltest::RebakeFirstWorld(root);
            });
        std::ofstream out(pszOut);
        if (!bRebaked) out << "NOT-REBAKED\n";
        std::istringstream lines(strLog);
        for (std::string strLine; std::getline(lines, strLine);)
          for (const char* pszMarker : {"runtime scene graph: ", "WS_RSGNodeTrigger: "})
            if (strLine.find(pszMarker) != std::string::npos) out << strLine.substr(strLine.find(pszMarker)) << "\n";
        out.close();
        std::fprintf(stderr, "PREFAB-LEVEL-%s\n", iExit == 0 ? "OK" : "FAILED");
        std::fflush(stderr);
        std::_Exit(iExit);
      },
      ::testing::ExitedWithCode(0), "PREFAB-LEVEL-OK");
  const std::vector<std::string> lines = shelltest::ReadLines(pszOut);
  std::string strAll;
  for (const std::string& s : lines) strAll += s + "\n";
  EXPECT_EQ(shelltest::CountIn(strAll, "NOT-REBAKED"), 0u);
  // The level's four runtime nodes and the prefab's trigger.
  EXPECT_EQ(shelltest::CountIn(strAll, "runtime scene graph: 5 triggers, 0 collidable objects, 1 texts,"), 1u)
      << strAll;
  // Fired where the prefab put it, by an explosion's probe (noted once).
  EXPECT_EQ(shelltest::CountIn(strAll, "WS_RSGNodeTrigger: [Lookout] first fired \"LookoutReached\" at (800, -80) "
                                       "for a circle probe of entity type 2"),
            1u)
      << strAll;
  EXPECT_EQ(shelltest::CountIn(strAll, "[Lookout] first fired"), 1u) << strAll;
  // The level's own "On Enter" trigger over the island takes creatures only:
  // the creatures standing on the island enter it through the squares they
  // post every tick.
  EXPECT_EQ(shelltest::CountIn(strAll, "first fired \"IslandEntered\" at (800, -60) for a rectangle probe of entity type 1"), 1u)
      << strAll;
}
