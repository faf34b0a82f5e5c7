// The program as `zarns` runs it, on the data folder's own first match: the
// creatures speak in their turns, each from its team's speech bank (the
// first match's teams name "Speech.English").
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/shell/ShellProgramRun.h"

namespace {

constexpr const char* kSaysText = "ZarnSpeechMan: creature ";

TEST(QtShellFirstMatchSpeechTest, TheCurrentCreatureSpeaksFromItsTeamsSpeechBank) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const char* const kRun = "firstmatch_speech.txt";
  // Until the first turns have begun.
  EXPECT_EXIT(
      shelltest::RunProgramKeepingLines("firstmatch_speech_data", "60", kSaysText, kRun, "SPEECH-RUN"),
      ::testing::ExitedWithCode(0), "SPEECH-RUN-OK");
  std::vector<std::string> lines;
  std::ifstream in(kRun);
  for (std::string strLine; std::getline(in, strLine);) lines.push_back(strLine);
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
