// The program as `zarns` runs it, on a copy of the data whose first match
// (baked into the level again) lays two sentry guns at random: both are set
// down without a team as the round opens, they lock on to creatures that
// move in their sight and fire at them, and the computer teams' searches
// keep their creatures off the places a gun would fire at. The match still
// plays to a winner.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/shell/ShellProgramRun.h"

namespace {

constexpr const char* kSentryLines = "firstmatch_sentry.txt";

bool g_bSentryRebaked = false;
void LayTwoSentryGuns(const std::filesystem::path& root) {
  const std::filesystem::path match = root / "Scripts" / "MatchSpecs" / "FirstMatch.txt";
  std::ifstream in(match);
  std::stringstream text;
  text << in.rdbuf();
  in.close();
  std::string s = text.str();
  const size_t at = s.find("        RoundTimeMins = uint8");
  if (at == std::string::npos) return;
  s.insert(at, "        RandomSentryGunCount = uint32\n        {\n            Value = 2;\n        }\n");
  std::ofstream(match) << s;
  g_bSentryRebaked = shelltest::RebakeFirstWorld(root);
}

[[noreturn]] void RunWithSentryGuns() {
  std::string strLog;
  const int iExit =
      shelltest::RunProgramOnDataCopy("firstmatch_sentry_data", "150", nullptr, strLog, &LayTwoSentryGuns);
  std::ofstream out(kSentryLines);
  if (!g_bSentryRebaked) out << "NOT-REBAKED\n";
  std::istringstream lines(strLog);
  for (std::string strLine; std::getline(lines, strLine);) {
    for (const char* pszMarker :
         {"SentryGunPayload: ", "AIProcessor: the search kept off", "BaseRoundLogic: round over"}) {
      if (strLine.find(pszMarker) != std::string::npos) out << strLine.substr(strLine.find(pszMarker)) << "\n";
    }
  }
  out.close();
  std::fprintf(stderr, "SENTRY-RUN-%s\n", iExit == 0 ? "OK" : "FAILED");
  std::fflush(stderr);
  std::_Exit(iExit);
}

TEST(QtShellFirstMatchSentryTest, TwoRandomSentryGunsFireAtMovingCreaturesAndTheComputerKeepsOffTheirAim) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(RunWithSentryGuns(), ::testing::ExitedWithCode(0), "SENTRY-RUN-OK");
  const std::vector<std::string> lines = shelltest::ReadLines(kSentryLines);
  std::set<unsigned> guns, locked;
  unsigned uStops = 0, uKeptOff = 0, uRoundOver = 0;
  for (const std::string& strLine : lines) {
    EXPECT_NE(strLine, "NOT-REBAKED");
    unsigned uGun = 0, uCount = 0;
    int iTeam = 0, iZarn = 0, iLeft = 0;
    float x = 0.0f, y = 0.0f;
    if (std::sscanf(strLine.c_str(), "SentryGunPayload: gun %u of team %d set down at (%f, %f)", &uGun, &iTeam, &x,
                    &y) == 4) {
      EXPECT_EQ(iTeam, -1) << "a gun laid at random belongs to no team";
      guns.insert(uGun);
    } else if (std::sscanf(strLine.c_str(), "SentryGunPayload: gun %u locks on creature %d", &uGun, &iZarn) == 2) {
      EXPECT_EQ(guns.count(uGun), 1u) << strLine;
      EXPECT_GE(iZarn, 0) << strLine;
      EXPECT_LT(iZarn, 8) << strLine;
      locked.insert(uGun);
    } else if (std::sscanf(strLine.c_str(), "SentryGunPayload: gun %u stops firing, %d bullets left", &uGun,
                           &iLeft) == 2) {
      EXPECT_EQ(locked.count(uGun), 1u) << "a gun fires only after it locked on: " << strLine;
      EXPECT_GE(iLeft, 0);
      ++uStops;
    } else if (std::sscanf(strLine.c_str(), "AIProcessor: the search kept off %u places", &uCount) == 1) {
      EXPECT_GT(uCount, 0u);
      ++uKeptOff;
    } else if (strLine.find("BaseRoundLogic: round over") != std::string::npos) {
      ++uRoundOver;
    }
  }
  EXPECT_EQ(guns.size(), 2u);
  EXPECT_FALSE(locked.empty()) << "no gun ever locked on to a moving creature";
  EXPECT_GT(uKeptOff, 0u) << "no search ever kept off a gun's aim";
  EXPECT_EQ(uRoundOver, 1u);
  (void)uStops;
}

}  // namespace
