// The program as `zarns` runs it, on a copy of the data whose first match
// (baked into the level again) lays a sentry gun of each team at the
// island's ends, an attracting and a repelling magnet between them, and a
// tank in the middle that a computer team's creature starts the match in:
// the guns boot on the land and scan, lock on to creatures of the other
// team that move in their sight and fire at them with their sounds, each
// magnet shows its own mode's mesh and effect from its drop, and the tank
// takes its occupant's team colour and tint clips on their channels. The
// first run's copy gives the grenade one fixed 3 s fuse: whether a gun gets
// a creature in its sight rests on where the computer's play of the match
// takes them, and a fuse drawn from the shipped choice plays another match.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <utility>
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
        if (!shelltest::GiveTheGrenadeOneFixedFuse(root) || !shelltest::EditFirstMatchAndRebake(root, &GuardTheTank))
          std::ofstream(root / "NOT-PREPARED");
      },
      {"SentryGunPayload: ", "ElectromagnetPayload: ", "BaseVehicle: vehicle "}, kGuardedTankLines,
      "GUARDED-TANK-RUN");
}

constexpr const char* kKX7Lines = "guarded_tank_kx7.txt";

[[noreturn]] void RunTheKX7GuardedTank() {
  shelltest::RunPreparedProgramKeepingLines(
      "guarded_tank_kx7_data", "400", {"KX7SentryGunPayload: gun "},
      [](const fs::path& root) {
        if (!PrepareTheKX7Level(root)) std::ofstream(root / "NOT-PREPARED");
      },
      // (The KX7's lines are kept from their "SentryGunPayload: " on.)
      {"SentryGunPayload: ", "BaseVehicle: vehicle ", "BaseGadget: "}, kKX7Lines, "GUARDED-KX7-RUN");
}

// The KX7 level on iThreads job threads, its per-tick checksums written to
// pszTicks, until the KX7 has launched.
[[noreturn]] void RunTheKX7LevelOnThreads(int iThreads, const char* pszTicks) {
  const fs::path ticks = fs::absolute(pszTicks);
  fs::remove(ticks);
  setenv("ZARNS_JOB_THREADS", std::to_string(iThreads).c_str(), 1);
  shelltest::RunPreparedProgramKeepingLines(
      iThreads == 1 ? "guarded_tank_one_data" : "guarded_tank_many_data", "400", {"KX7SentryGunPayload: gun "},
      [ticks](const fs::path& root) {
        if (!PrepareTheKX7Level(root)) std::ofstream(root / "NOT-PREPARED");
        std::ofstream(root / "Default.cfg") << "/RUNMODE:GAME_ONLY /QUITAFTER:" << shelltest::ScaledSeconds(400.0)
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
  std::vector<std::string> poses;  // in order
  std::set<std::string> tints;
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
      poses.push_back(szClip);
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
  // The first creature's team colour first, held on the tank while it is
  // in; a creature that drives it later poses its own team's. An unhurt
  // occupant shows no tint.
  ASSERT_FALSE(poses.empty());
  EXPECT_EQ(poses.front(), "Team1");
  for (const std::string& strPose : poses) EXPECT_EQ(strPose.rfind("Team", 0), 0u) << strPose;
  EXPECT_EQ(tints.count("TintNone"), 1u);
}

// The KX7 level plays the same on one job thread as on four (the computer
// team's shot tests run on the job threads): every tick both runs played
// has the same checksums, up to the KX7's launch.
TEST(QtShellFirstMatchGuardedTankTest, EveryTickIsTheSameOnOneOrFourJobThreads) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(RunTheKX7LevelOnThreads(1, "guarded_tank_one_ticks.txt"), ::testing::ExitedWithCode(0),
              "GUARDED-TANK-THREADS-RUN-OK");
  EXPECT_EXIT(RunTheKX7LevelOnThreads(4, "guarded_tank_many_ticks.txt"), ::testing::ExitedWithCode(0),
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

// The level with one laid gun and the opening computer team armed with the
// sentry gun: it sets one down, crafts the next into a KX7 and sets that
// down; when the KX7 fires at a creature of the other team, it launches
// its alternate payload one period (1 s) after it started firing, from
// beside its barrel. The tank shows its occupant's team colour and tint.
TEST(QtShellFirstMatchGuardedTankTest, AComputerTeamCraftsAKX7ThatLaunchesItsAlternatePayloadWhileItFires) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(RunTheKX7GuardedTank(), ::testing::ExitedWithCode(0), "GUARDED-KX7-RUN-OK");
  const std::vector<std::string> lines = shelltest::ReadLines(kKX7Lines);
  std::map<unsigned, int> guns;           // gun -> team
  std::map<unsigned, float> gunX;         // gun -> where it stands
  std::map<unsigned, unsigned> firstShot;  // gun -> tick of its first burst's first shot
  std::vector<std::string> used;
  std::set<std::string> poses, tints;
  unsigned uKX7 = 0, uLaunchTick = 0;
  float fLaunchX = 0.0f;
  for (const std::string& strLine : lines) {
    ASSERT_NE(strLine, "NOT-PREPARED");
    unsigned uGun = 0, uTick = 0;
    int iTeam = 0, iZarn = 0;
    float x = 0.0f, y = 0.0f;
    char szName[48] = {};
    if (std::sscanf(strLine.c_str(), "SentryGunPayload: gun %u of team %d scans from (%f, %f)", &uGun, &iTeam, &x,
                    &y) == 4) {
      guns[uGun] = iTeam;
      gunX[uGun] = x;
    } else if (std::sscanf(strLine.c_str(), "SentryGunPayload: gun %u locks on creature %d", &uGun, &iZarn) == 2) {
      ASSERT_EQ(guns.count(uGun), 1u) << strLine;
      EXPECT_NE(iZarn / 4, guns[uGun]) << "a gun takes only the other team's creatures: " << strLine;
    } else if (std::sscanf(strLine.c_str(), "SentryGunPayload: gun %u opens fire at tick %u", &uGun, &uTick) == 2) {
      if (firstShot.count(uGun) == 0) firstShot[uGun] = uTick;
    } else if (std::sscanf(strLine.c_str(), "SentryGunPayload: gun %u launches %47s from (%f, %f) at tick %u",
                           &uGun, szName, &x, &y, &uTick) == 5) {
      EXPECT_EQ(std::string(szName), "kPayload_KX7Bazooka");
      uKX7 = uGun;
      uLaunchTick = uTick;
      fLaunchX = x;
    } else if (int iUser = 0; std::sscanf(strLine.c_str(), "BaseGadget: creature %d (team %d) uses %47s", &iUser,
                                           &iTeam, szName) == 3) {
      if (iTeam == 1) used.push_back(szName);
    } else if (std::sscanf(strLine.c_str(), "BaseVehicle: vehicle %d poses %47s", &iZarn, szName) == 2) {
      poses.insert(szName);
    } else if (std::sscanf(strLine.c_str(), "BaseVehicle: vehicle %d tints %47s", &iZarn, szName) == 2) {
      tints.insert(szName);
    }
  }
  // The computer team set a plain gun down before it had a KX7.
  const auto plain = std::find(used.begin(), used.end(), "SentryGun");
  const auto kx7 = std::find(used.begin(), used.end(), "KX7SentryGun");
  ASSERT_NE(kx7, used.end()) << "the computer team never set a KX7 down";
  EXPECT_LT(plain, kx7);
  // The level's gun, the team's plain one and its KX7, which is the one that
  // launched.
  EXPECT_EQ(guns.size(), 3u);
  ASSERT_NE(uKX7, 0u) << "no KX7 launched";
  ASSERT_EQ(guns.count(uKX7), 1u);
  EXPECT_EQ(guns[uKX7], 1);
  // Firing starts one shot delay (0.2 s, 12 ticks) before its first shot,
  // and the first launch comes one alternate period (60 ticks) after the
  // start: the alternate timer counts its first step in the tick firing
  // starts (the KX7's own update follows the gun's), the shot timer from
  // the next.
  ASSERT_EQ(firstShot.count(uKX7), 1u);
  EXPECT_EQ(uLaunchTick, firstShot[uKX7] - 12u + 59u);
  // From beside the barrel, which points west at the other team.
  EXPECT_LT(fLaunchX, gunX[uKX7]);
  EXPECT_GT(fLaunchX, gunX[uKX7] - 20.0f);
  EXPECT_EQ(poses.count("Team1"), 1u);
  EXPECT_EQ(tints.count("TintNone"), 1u);
}
