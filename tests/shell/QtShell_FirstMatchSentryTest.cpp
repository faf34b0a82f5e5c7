// The program as `zarns` runs it, on a copy of the data whose first match
// (baked into the level again) lays four sentry guns of the first team at
// the island's west end and four of the second at its east end: they boot
// on the land, lock on to creatures of the other team that move in their
// sight and fire at them, and the computer teams' creatures still take
// move paths, whose searches keep off the places an enemy gun would fire
// at. (Guns of the two teams in turn along the whole island would see all
// of it: a search then keeps no node but the one its creature stands on,
// and no creature ever moves.)
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/shell/ShellProgramRun.h"

namespace {

constexpr const char* kSentryLines = "firstmatch_sentry.txt";

bool g_bSentryRebaked = false;
// The island's land runs from x 200 to 1400; a gun sees 400 units, so the
// middle of the island lies outside every gun's reach.
struct LaidGun {
  int iTeam;
  float x;
};
constexpr LaidGun kGuns[8] = {{0, 210.0f},  {0, 250.0f},  {0, 290.0f},  {0, 330.0f},
                              {1, 1270.0f}, {1, 1310.0f}, {1, 1350.0f}, {1, 1390.0f}};
void LayEightSentryGuns(const std::filesystem::path& root) {
  g_bSentryRebaked = shelltest::EditFirstMatchAndRebake(root, [](std::string& s) {
    const size_t at = s.find("        RoundTimeMins = uint8");
    if (at == std::string::npos) return false;
    // Each gun is set down on the land below its place.
    std::string strGuns = "        SentryGuns = List\n        {\n            Count = Size\n            {\n"
                          "                Value = 8;\n            }\n";
    for (int i = 0; i < 8; ++i) {
      strGuns += "            [" + std::to_string(i) + "] = MatchSentryGun\n            {\n";
      strGuns += "                OwningTeam = int32\n                {\n                    Value = " +
                 std::to_string(kGuns[i].iTeam) + ";\n                }\n";
      strGuns += "                Position = XVector2f\n                {\n                    Value =\n"
                 "                    {\n                        X = " +
                 std::to_string(kGuns[i].x) + ";\n                        Y = -20.000000;\n                    }\n"
                 "                }\n";
      strGuns += "                PlaceOnGround = bool\n                {\n                    Value = true;\n"
                 "                }\n            }\n";
    }
    strGuns += "        }\n";
    s.insert(at, strGuns);
    return true;
  });
}

[[noreturn]] void RunWithSentryGuns() {
  std::string strLog;
  // The match with its guns outlasts the run's limit: the run ends once a
  // gun has fired and a search has kept off their aim for a computer
  // creature that moved.
  shelltest::InstallExitOnceLogged(
      {" stops firing, ", "AIProcessor: the search kept off", "AIProcessor: computer creature moves to"});
  const int iExit =
      shelltest::RunProgramOnDataCopy("firstmatch_sentry_data", "300", nullptr, strLog, &LayEightSentryGuns);
  std::ofstream out(kSentryLines);
  if (!g_bSentryRebaked) out << "NOT-REBAKED\n";
  std::istringstream lines(strLog);
  for (std::string strLine; std::getline(lines, strLine);) {
    for (const char* pszMarker :
         {"SentryGunPayload: ", "AIProcessor: the search kept off", "AIProcessor: computer creature moves to"}) {
      if (strLine.find(pszMarker) != std::string::npos) out << strLine.substr(strLine.find(pszMarker)) << "\n";
    }
  }
  out.close();
  std::fprintf(stderr, "SENTRY-RUN-%s\n", iExit == 0 ? "OK" : "FAILED");
  std::fflush(stderr);
  std::_Exit(iExit);
}

TEST(QtShellFirstMatchSentryTest, TheLevelsSentryGunsFireAtMovingEnemiesAndTheComputerKeepsOffTheirAim) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(RunWithSentryGuns(), ::testing::ExitedWithCode(0), "SENTRY-RUN-OK");
  const std::vector<std::string> lines = shelltest::ReadLines(kSentryLines);
  std::map<unsigned, int> guns;
  std::set<unsigned> locked;
  unsigned uStops = 0, uKeptOff = 0, uMoves = 0;
  std::map<std::string, unsigned> sounds;
  for (const std::string& strLine : lines) {
    EXPECT_NE(strLine, "NOT-REBAKED");
    unsigned uGun = 0, uCount = 0;
    int iTeam = 0, iZarn = 0, iLeft = 0;
    float x = 0.0f, y = 0.0f;
    if (std::sscanf(strLine.c_str(), "SentryGunPayload: gun %u of team %d scans from (%f, %f)", &uGun, &iTeam, &x,
                    &y) == 4) {
      // Laid by the level for its team, it boots on the island's land.
      EXPECT_TRUE(iTeam == 0 || iTeam == 1) << strLine;
      EXPECT_GE(x, 200.0f) << strLine;
      EXPECT_LE(x, 1400.0f) << strLine;
      // The first team's at the west end, the second's at the east end.
      EXPECT_EQ(x < 800.0f ? 0 : 1, iTeam) << strLine;
      EXPECT_GT(y, -110.0f) << strLine;
      guns[uGun] = iTeam;
    } else if (std::sscanf(strLine.c_str(), "SentryGunPayload: gun %u locks on creature %d", &uGun, &iZarn) == 2) {
      ASSERT_EQ(guns.count(uGun), 1u) << strLine;
      EXPECT_GE(iZarn, 0) << strLine;
      EXPECT_LT(iZarn, 8) << strLine;
      // Creatures 0-3 are team 0's, 4-7 team 1's: a gun takes only the
      // other team's.
      EXPECT_NE(iZarn / 4, guns[uGun]) << strLine;
      locked.insert(uGun);
    } else if (std::sscanf(strLine.c_str(), "SentryGunPayload: gun %u stops firing, %d bullets left", &uGun,
                           &iLeft) == 2) {
      EXPECT_EQ(locked.count(uGun), 1u) << "a gun fires only after it locked on: " << strLine;
      EXPECT_GE(iLeft, 0);
      ++uStops;
    } else if (char szSound[40] = {};
               std::sscanf(strLine.c_str(), "SentryGunPayload: gun %u plays %39s", &uGun, szSound) == 2) {
      EXPECT_EQ(guns.count(uGun), 1u) << strLine;
      ++sounds[szSound];
    } else if (std::sscanf(strLine.c_str(), "AIProcessor: the search kept off %u places", &uCount) == 1) {
      EXPECT_GT(uCount, 0u);
      ++uKeptOff;
    } else if (strLine.rfind("AIProcessor: computer creature moves to", 0) == 0) {
      ++uMoves;
    }
  }
  EXPECT_EQ(guns.size(), 8u);
  EXPECT_GT(uMoves, 0u) << "no computer creature ever took a move path";
  EXPECT_FALSE(locked.empty()) << "no gun ever locked on to a moving creature";
  EXPECT_GT(uKeptOff, 0u) << "no search ever kept off a gun's aim";
  EXPECT_GT(uStops, 0u) << "no gun ever fired";
  // The guns' sounds by event: starting and stopping fire, each with its
  // servo sound.
  for (const char* pszSound : {"StartFiringSound", "ServoLoopSound", "StopFiringSound", "ServoReleaseSound"})
    EXPECT_GT(sounds[pszSound], 0u) << pszSound;
  EXPECT_EQ(sounds["StopFiringSound"], uStops);
  EXPECT_GE(sounds["StartFiringSound"], uStops);
}

}  // namespace
