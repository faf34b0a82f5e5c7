// The program as `zarns` runs it, on a copy of the data whose first match
// (baked into the level again) is opened by a person's team, whose first
// creature stands beside a mech. A scripted keyboard (/KEYSCRIPT) boards the
// mech, jumps and glides, walks it up to a rock, jumps it over the rock and
// slams: the mech walks off its place and passes the rock, and its glide
// loop and release and its ground pound's start and impact are played from
// the game's own sound files.
// (The mech's footsteps keep time with its walk clip: the shipped mech has
// no mesh, so no clip and no footsteps.)
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/shell/ShellProgramRun.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kMechSoundLines = "mech_sounds.txt";

// Where the creature and the mech stand: on the island's flat land between
// the building and the rock.
constexpr float kCreatureX = 590.0f;
constexpr float kSoundingMechX = 600.0f;
constexpr float kSoundingMechStandY = -50.0f;

// The rock's face on the island, right of where the mech stands: a walk
// ends against it.
constexpr float kRockFaceX = 740.0f;

// In the person's first turn (20 s), after its hot-seat time (where only
// movement counts): board, jump straight up and hold Up (the mech glides
// from the top of its jump until it lands), walk right until the rock
// stops it, back away a little (a mech blocked where it stands calls its
// jumps off), jump again and glide right over the rock, and slam.
constexpr const char* kMechKeys =
    "# tick key state\n"
    "300 18 down\n"
    "320 18 up\n"
    "400 14 down\n"
    "410 14 up\n"
    "420 200 down\n"
    "640 200 up\n"
    "720 205 down\n"
    "900 205 up\n"
    "910 203 down\n"
    "925 203 up\n"
    "940 14 down\n"
    "948 14 up\n"
    "950 200 down\n"
    "950 205 down\n"
    "1150 205 up\n"
    "1150 200 up\n"
    "1200 57 down\n"
    "1220 57 up\n";

// The first team is the person's (no computer character) and opens the
// match: the first match's draw lets alliance 1 open, so the teams' alliances
// are swapped. Its first creature stands at its place beside a mech; no
// crates drop (a drop at the turn's start would hold the turn back past the
// keys). False when the file is not as expected.
bool PersonBesideAMech(std::string& s) {
  const size_t uAI = s.find("Value = \"Earthzarn\";");
  if (uAI == std::string::npos) return false;
  s.replace(uAI, std::string("Value = \"Earthzarn\";").size(), "Value = \"\";");
  const size_t uAlliances = s.find("Alliances = List");
  const size_t uTeams0 = uAlliances == std::string::npos ? uAlliances : s.find("Teams = List", uAlliances);
  const size_t uValue0 = uTeams0 == std::string::npos ? uTeams0 : s.find("= uint32", uTeams0);
  const size_t uTeams1 = uValue0 == std::string::npos ? uValue0 : s.find("Teams = List", uValue0);
  const size_t uValue1 = uTeams1 == std::string::npos ? uTeams1 : s.find("= uint32", uTeams1);
  if (uValue1 == std::string::npos) return false;
  const size_t uAt0 = s.find("Value = 0;", uValue0), uAt1 = s.find("Value = 1;", uValue1);
  if (uAt0 == std::string::npos || uAt1 == std::string::npos || uAt0 > uTeams1) return false;
  s.replace(uAt0, 10, "Value = 1;");
  s.replace(uAt1, 10, "Value = 0;");
  // No crates; the first team's first creature stands by the mech.
  const size_t uRoundTime = s.find("        RoundTimeMins = uint8");
  if (uRoundTime == std::string::npos) return false;
  s.insert(uRoundTime, "        NumCratesPerTurn = uint8\n        {\n            Value = 0;\n        }\n");
  return shelltest::StandACreatureByAMech(s, 0, kCreatureX, kSoundingMechX, kSoundingMechStandY);
}

[[noreturn]] void RunTheMechByKeys() {
  bool bPrepared = false;
  std::string strLog;
  const int iExit = shelltest::RunProgramOnDataCopy(
      "mech_sounds_data", "120", nullptr, strLog, [&bPrepared](const fs::path& root) {
        bPrepared = shelltest::EditFirstMatchAndRebake(root, &PersonBesideAMech);
        std::ofstream(root / "keys.txt") << kMechKeys;
        std::ofstream(root / "Default.cfg")
            << "/RUNMODE:GAME_ONLY /QUITAFTER:" << shelltest::ScaledSeconds(120.0)
            << " /KEYSCRIPT:" << (root / "keys.txt").string() << "\n";
      });
  shelltest::KeepMarkedLinesAndExit(
      strLog,
      {"XAudioOutput: event Zarns/Vehicles/", "VehicleMan: the Mech", "Key script: key", "TurnLogic: turn "},
      kMechSoundLines, bPrepared ? nullptr : "NOT-PREPARED", "MECH-SOUNDS-RUN", iExit);
}

TEST(QtShellMechSoundsTest, APersonsMechGlidesWalksAndSlamsWithItsOwnSounds) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(RunTheMechByKeys(), ::testing::ExitedWithCode(0), "MECH-SOUNDS-RUN-OK");
  const std::vector<std::string> lines = shelltest::ReadLines(kMechSoundLines);
  unsigned uKeys = 0, uTurnEnds = 0;
  bool bMoved = false, bOverTheRock = false;
  std::vector<std::string> events;
  for (const std::string& strLine : lines) {
    EXPECT_NE(strLine, "NOT-PREPARED");
    float x = 0.0f, y = 0.0f;
    if (strLine.rfind("Key script: key", 0) == 0) {
      ++uKeys;
    } else if (std::sscanf(strLine.c_str(), "VehicleMan: the Mech %*d ends the turn at (%f, %f)", &x, &y) ==
               2) {
      // Walked off its place by its driver; at the first turn's end past
      // the rock's face, which only the jump after the walk could pass.
      bMoved = bMoved || x > kSoundingMechX + 20.0f;
      if (uTurnEnds++ == 0) bOverTheRock = x > kRockFaceX;
    } else if (strLine.rfind("XAudioOutput: event ", 0) == 0) {
      events.push_back(strLine.substr(20, strLine.find(" (") - 20));
    }
  }
  EXPECT_EQ(uKeys, 18u) << "not every scripted key was given";
  EXPECT_TRUE(bMoved) << "the mech never walked";
  EXPECT_TRUE(bOverTheRock) << "the mech did not jump over the rock after its walk";
  const auto count = [&events](const std::string& strEvent) {
    unsigned u = 0;
    for (const std::string& e : events) u += e == strEvent ? 1u : 0u;
    return u;
  };
  // Each event's file is read once, when the sound is first made: the
  // glide's loop and its release, the slam's pound as it starts and as it
  // lands.
  for (const char* pszEvent : {"Zarns/Vehicles/MechGlide", "Zarns/Vehicles/MechGlideRelease",
                               "Zarns/Vehicles/MechGroundPoundStart", "Zarns/Vehicles/MechGroundPoundImpact"})
    EXPECT_EQ(count(pszEvent), 1u) << pszEvent;
}

}  // namespace
