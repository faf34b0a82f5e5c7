// The program as `zarns` runs it, on a copy of the data whose first match
// (baked into the level again) lays a sentry gun of each team at the
// island's ends, an attracting and a repelling magnet between them, and a
// tank in the middle that a computer team's creature starts the match in:
// the guns boot on the land and scan, lock on to creatures of the other
// team that move in their sight and fire at them with their sounds, each
// magnet shows its own mode's mesh and effect from its drop, and the tank
// takes its occupant's team colour and tint clips on their channels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/shell/GuardedTankLevel.h"
#include "tests/shell/ShellProgramRun.h"

namespace guardedtank {

namespace fs = std::filesystem;

constexpr const char* kGuardedTankLines = "guarded_tank.txt";

[[noreturn]] void RunTheGuardedTank() {
  shelltest::RunPreparedProgramKeepingLines(
      "guarded_tank_data", "300",
      {"scans from", " attracts from ", " repels from ", " poses Team", " tints Tint", " stops firing, "},
      [](const fs::path& root) {
        if (!shelltest::EditFirstMatchAndRebake(root, &GuardTheTank)) std::ofstream(root / "NOT-PREPARED");
      },
      {"SentryGunPayload: ", "ElectromagnetPayload: ", "BaseVehicle: vehicle "}, kGuardedTankLines,
      "GUARDED-TANK-RUN");
}

// The guarded level on iThreads job threads, its per-tick checksums written
// to pszTicks, until a gun has fired.
[[noreturn]] void RunTheGuardedTankOnThreads(int iThreads, const char* pszTicks) {
  const fs::path ticks = fs::absolute(pszTicks);
  fs::remove(ticks);
  setenv("ZARNS_JOB_THREADS", std::to_string(iThreads).c_str(), 1);
  shelltest::RunPreparedProgramKeepingLines(
      iThreads == 1 ? "guarded_tank_one_data" : "guarded_tank_many_data", "300", {" stops firing, "},
      [ticks](const fs::path& root) {
        if (!shelltest::EditFirstMatchAndRebake(root, &GuardTheTank)) std::ofstream(root / "NOT-PREPARED");
        std::ofstream(root / "Default.cfg") << "/RUNMODE:GAME_ONLY /QUITAFTER:" << shelltest::ScaledSeconds(300.0)
                                            << " /TICKSUMS:" << ticks.string() << "\n";
      },
      {"SentryGunPayload: "}, iThreads == 1 ? "guarded_tank_one.txt" : "guarded_tank_many.txt",
      "GUARDED-TANK-THREADS-RUN");
}

}  // namespace guardedtank

namespace {

using namespace guardedtank;

TEST(QtShellFirstMatchGuardedTankTest, TheGunsScanTheMagnetsShowTheirModesAndTheTankTakesItsOccupantsLook) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(RunTheGuardedTank(), ::testing::ExitedWithCode(0), "GUARDED-TANK-RUN-OK");
  const std::vector<std::string> lines = shelltest::ReadLines(kGuardedTankLines);
  std::map<unsigned, int> guns;
  std::map<std::string, std::string> magnets;  // mode -> mesh
  std::set<std::string> poses, tints;
  std::set<unsigned> locked;
  std::map<std::string, unsigned> sounds;
  unsigned uStops = 0;
  for (const std::string& strLine : lines) {
    ASSERT_NE(strLine, "NOT-PREPARED");
    unsigned uGun = 0, uMagnet = 0;
    int iTeam = 0, iVehicle = 0;
    float x = 0.0f, y = 0.0f;
    char szMode[16] = {}, szMesh[64] = {}, szClip[40] = {};
    if (std::sscanf(strLine.c_str(), "SentryGunPayload: gun %u of team %d scans from (%f, %f)", &uGun, &iTeam, &x,
                    &y) == 4) {
      // Each team's gun at its own end of the island.
      EXPECT_EQ(x < kTankX ? 0 : 1, iTeam) << strLine;
      guns[uGun] = iTeam;
    } else if (int iZarn = -1;
               std::sscanf(strLine.c_str(), "SentryGunPayload: gun %u locks on creature %d", &uGun, &iZarn) == 2) {
      // Creatures 0-3 are the first team's, 4-7 the second's: a gun takes
      // only the other team's.
      ASSERT_EQ(guns.count(uGun), 1u) << strLine;
      EXPECT_NE(iZarn / 4, guns[uGun]) << strLine;
      locked.insert(uGun);
    } else if (int iLeft = -1; std::sscanf(strLine.c_str(), "SentryGunPayload: gun %u stops firing, %d bullets left",
                                           &uGun, &iLeft) == 2) {
      EXPECT_EQ(locked.count(uGun), 1u) << "a gun fires only after it locked on: " << strLine;
      EXPECT_GE(iLeft, 0) << strLine;
      ++uStops;
    } else if (char szSound[40] = {};
               std::sscanf(strLine.c_str(), "SentryGunPayload: gun %u plays %39s", &uGun, szSound) == 2) {
      ++sounds[szSound];
    } else if (std::sscanf(strLine.c_str(), "ElectromagnetPayload: magnet %u %15s from (%f, %f) as %63s", &uMagnet,
                           szMode, &x, &y, szMesh) == 5) {
      // The attracting magnet was laid left of the tank, the repelling one
      // right of it.
      EXPECT_EQ(std::string(szMode), x < kTankX ? "attracts" : "repels") << strLine;
      magnets[szMode] = szMesh;
    } else if (std::sscanf(strLine.c_str(), "BaseVehicle: vehicle %d poses %39s", &iVehicle, szClip) == 2) {
      poses.insert(szClip);
    } else if (std::sscanf(strLine.c_str(), "BaseVehicle: vehicle %d tints %39s", &iVehicle, szClip) == 2) {
      tints.insert(szClip);
    }
  }
  EXPECT_EQ(guns.size(), 2u);
  std::set<int> teams;
  for (const auto& g : guns) teams.insert(g.second);
  EXPECT_EQ(teams.size(), 2u) << "one gun of each team";
  EXPECT_GT(uStops, 0u) << "no gun ever fired";
  for (const char* pszSound : {"StartFiringSound", "ServoLoopSound", "StopFiringSound", "ServoReleaseSound"})
    EXPECT_GT(sounds[pszSound], 0u) << pszSound;
  EXPECT_EQ(sounds["StopFiringSound"], uStops);
  ASSERT_EQ(magnets.count("attracts"), 1u);
  ASSERT_EQ(magnets.count("repels"), 1u);
  EXPECT_NE(magnets["attracts"], magnets["repels"]) << "each mode shows its own mesh";
  // The first creature's team colour, held on the tank while it is in; an
  // unhurt occupant shows no tint.
  EXPECT_EQ(poses.size(), 1u);
  for (const std::string& strPose : poses) EXPECT_EQ(strPose.rfind("Team", 0), 0u) << strPose;
  EXPECT_EQ(tints.count("TintNone"), 1u);
}

// The level plays the same on one job thread as on four: every tick both
// runs played has the same checksums, up to the first burst of fire.
TEST(QtShellFirstMatchGuardedTankTest, EveryTickIsTheSameOnOneOrFourJobThreads) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(RunTheGuardedTankOnThreads(1, "guarded_tank_one_ticks.txt"), ::testing::ExitedWithCode(0),
              "GUARDED-TANK-THREADS-RUN-OK");
  EXPECT_EXIT(RunTheGuardedTankOnThreads(4, "guarded_tank_many_ticks.txt"), ::testing::ExitedWithCode(0),
              "GUARDED-TANK-THREADS-RUN-OK");
  for (const char* pszLines : {"guarded_tank_one.txt", "guarded_tank_many.txt"}) {
    const std::vector<std::string> lines = shelltest::ReadLines(pszLines);
    ASSERT_FALSE(lines.empty()) << pszLines;
    EXPECT_NE(lines.front(), "NOT-PREPARED") << pszLines;
  }
  const std::vector<std::string> one = shelltest::ReadLines("guarded_tank_one_ticks.txt");
  const std::vector<std::string> many = shelltest::ReadLines("guarded_tank_many_ticks.txt");
  // Each run ends at the frame after the log showed the burst, which may
  // come a few ticks apart: the ticks both played are compared.
  const size_t uCommon = std::min(one.size(), many.size());
  EXPECT_GT(uCommon, 600u) << "the runs played " << one.size() << " and " << many.size() << " ticks";
  for (size_t i = 0; i < uCommon; ++i) ASSERT_EQ(one[i], many[i]) << "line " << i;
}

}  // namespace
