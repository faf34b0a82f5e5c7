// The program as `zarns` runs it, on the data folder's own first match: the
// creatures speak in their turns, each from its team's speech bank (the
// first match's teams name "Speech.English"). The run is the suite's
// shared play of the first match (FirstMatchRun.h).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/shell/FirstMatchRun.h"
#include "tests/shell/ShellProgramRun.h"

namespace {

constexpr const char* kSaysText = "ZarnSpeechMan: creature ";

TEST(QtShellFirstMatchSpeechTest, TheCurrentCreatureSpeaksFromItsTeamsSpeechBank) {
  const shelltest::FirstMatchRun run = shelltest::ReadFirstMatchRun();
  ASSERT_EQ(run.strError, "");
  const std::vector<std::string> lines = shelltest::LinesFrom(run.strManyLog, {kSaysText});
  ASSERT_FALSE(lines.empty());
  bool bTurnStart = false, bBeHit = false;
  for (const std::string& s : lines) {
    EXPECT_NE(s.find("(speech bank Speech.English)"), std::string::npos) << s;
    bTurnStart = bTurnStart || s.find(" says TurnStart ") != std::string::npos;
    // The first match burns nobody: this is the be-hit line of a creature
    // that an explosion reached.
    bBeHit = bBeHit || s.find(" says FireDamage ") != std::string::npos;
  }
  EXPECT_TRUE(bTurnStart);
  EXPECT_TRUE(bBeHit);
}

}  // namespace
