// "/RESOURCELOG:<file>": the first match played headless and drawn for a
// while, then ended, writes the list of every resource it asked for by
// name (of the graphical resource manager, of the UI's resources and of the
// world's textures) with its kind and state, and says so in its log. The
// list is in its form, agrees with the log's counts, and holds the painted
// land-and-water textures and the content tool's models as found. What is
// still missing or a placeholder is printed (the content is not complete
// yet; once it is, those lines become failures).
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/shell/ShellLoadFactor.h"
#include "tests/shell/ZarnsProcessSupport.h"

namespace {

namespace fs = std::filesystem;
using zarnstest::RunResult;
using zarnstest::ScratchData;

struct ResourceLogEntry {
  std::string strAsker, strState, strKind, strName;
  unsigned uAsks = 0, uMissed = 0;
};

TEST(ZarnsResourceLogTest, TheFirstMatchListsEveryResourceItAskedForWithItsKindAndState) {
  ScratchData data("resource_log");
  data.Write("Default.cfg", "/RUNMODE:GAME_ONLY /QUITAFTER:" + shelltest::ScaledSeconds(40.0) + "\n");
  const fs::path log = data.Root() / "resources.txt";
  const RunResult run =
      data.Run({"/DRAWHEADLESS", "/RESOURCELOG:" + log.string()}, {"LP_NUM_THREADS=2"}, 300.0);
  ASSERT_FALSE(run.bHung) << run.HowFar();
  ASSERT_EQ(run.iExitCode, 0) << run.HowFar();
  unsigned uFound = 0, uMissing = 0, uPlaceholder = 0;
  const std::string strSaid = "GameApp: The resource log " + log.string() + " lists ";
  const size_t uSaid = run.strOutput.find(strSaid);
  ASSERT_NE(uSaid, std::string::npos) << run.HowFar();
  ASSERT_EQ(
      std::sscanf(run.strOutput.c_str() + uSaid + strSaid.size(),
                  "%u found, %u missing and %u placeholder resources", &uFound, &uMissing, &uPlaceholder),
      3);

  std::ifstream in(log);
  std::string strLine;
  ASSERT_TRUE(std::getline(in, strLine)) << log;
  EXPECT_EQ(strLine, "# asker state kind asks missed name");
  const std::regex form("(grm|ui|world) (found|missing|placeholder) (\\S+) ([0-9]+) ([0-9]+) (.+)");
  std::vector<ResourceLogEntry> entries;
  std::map<std::string, unsigned> states;
  while (std::getline(in, strLine)) {
    std::smatch m;
    ASSERT_TRUE(std::regex_match(strLine, m, form)) << "not an entry: " << strLine;
    ResourceLogEntry e{m[1],
                       m[2],
                       m[3],
                       m[6],
                       static_cast<unsigned>(std::stoul(m[4])),
                       static_cast<unsigned>(std::stoul(m[5]))};
    EXPECT_GE(e.uAsks, 1u) << strLine;
    EXPECT_LE(e.uMissed, e.uAsks) << strLine;
    // The last ask found nothing: at least that ask missed. A kind is
    // unknown only for a name never found.
    if (e.strState == "missing") {
      EXPECT_GE(e.uMissed, 1u) << strLine;
    }
    if (e.strKind == "unknown") {
      EXPECT_EQ(e.uMissed, e.uAsks) << strLine;
    }
    if (!entries.empty()) {
      EXPECT_LT(std::make_pair(entries.back().strAsker, entries.back().strName),
                std::make_pair(e.strAsker, e.strName))
          << "out of order or twice: " << strLine;
    }
    ++states[e.strState];
    entries.push_back(e);
  }
  EXPECT_EQ(states["found"], uFound);
  EXPECT_EQ(states["missing"], uMissing);
  EXPECT_EQ(states["placeholder"], uPlaceholder);

  // What our tools make, asked for by the match and found: the sea's maps
  // and the damaged land the world draws with, the models of the content
  // tool (the muzzle flash, the giblets of the rocket and of China's
  // buildings, China's hills among them), the loading screen's plate.
  const std::set<std::pair<std::string, std::string>> made = {{"world", "WaterBump"},
                                                              {"world", "WaterNMB"},
                                                              {"world", "Water Fresnel_RGB"},
                                                              {"world", "DamagedLand"},
                                                              {"grm", "Zarn"},
                                                              {"grm", "Bazooka"},
                                                              {"grm", "Gravestone"},
                                                              {"grm", "MuzzleFlash"},
                                                              {"grm", "Giblet_Bazooka_Casing"},
                                                              {"grm", "Giblet_Bazooka_Fin"},
                                                              {"grm", "Giblet_China_Paving"},
                                                              {"grm", "Giblet_China_Splinter"},
                                                              {"grm", "Giblet_China_Tile"},
                                                              {"grm", "ChinaHills1"},
                                                              {"ui", "uidata:textures/loading_plate.png"}};
  std::set<std::pair<std::string, std::string>> seen;
  for (const ResourceLogEntry& e : entries) {
    if (!made.count({e.strAsker, e.strName})) continue;
    seen.insert({e.strAsker, e.strName});
    EXPECT_EQ(e.strState, "found") << e.strAsker << " " << e.strName;
  }
  // The China giblets fly only when a blast carves the land, which the
  // first match's early turns need not do: found whenever asked for.
  const std::set<std::pair<std::string, std::string>> askedOnlyByChance = {
      {"grm", "Giblet_China_Paving"}, {"grm", "Giblet_China_Splinter"}, {"grm", "Giblet_China_Tile"}};
  for (const auto& [strAsker, strName] : made) {
    if (askedOnlyByChance.count({strAsker, strName})) continue;
    EXPECT_EQ(seen.count({strAsker, strName}), 1u) << strAsker << " " << strName << " was not asked for";
  }

  for (const ResourceLogEntry& e : entries)
    if (e.strState != "found")
      std::cout << "still " << e.strState << ": " << e.strAsker << " " << e.strKind << " " << e.strName
                << "\n";
}

}  // namespace
