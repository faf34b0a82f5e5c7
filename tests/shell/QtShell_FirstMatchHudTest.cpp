// The program as `zarns` runs it, on the data folder's own first match: the
// HUD scene follows every turn. Its log names each change of the HUD's
// state; in the suite's shared play of the first match (FirstMatchRun.h),
// the HUD waits for the round to open, then every turn but the round's
// last runs hot seat, turn start, the turn, its end and the turn's close
// back to "between turns", and the round's end leaves the HUD waiting in
// its round-over state. The run on every job thread and the run on one
// show the same sequence.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <cstdio>

#include "tests/shell/FirstMatchRun.h"

namespace {

// The HUD's states in the order of the log's changes ("0 1 9 10 ..."), and
// the number of turns the log starts.
std::string HudStates(const std::string& strLog, size_t* puTurns) {
  std::string strStates;
  size_t uTurns = 0;
  std::istringstream in(strLog);
  for (std::string s; std::getline(in, s);) {
    if (s.find("TurnLogic: turn ") != std::string::npos && s.find(", team ") != std::string::npos) ++uTurns;
    const size_t uAt = s.find("HUD state ");
    if (uAt == std::string::npos) continue;
    int iFrom = -1, iTo = -1;
    if (std::sscanf(s.c_str() + uAt, "HUD state %d -> %d", &iFrom, &iTo) != 2) continue;
    if (strStates.empty()) strStates = std::to_string(iFrom);
    strStates += " " + std::to_string(iTo);
  }
  if (puTurns) *puTurns = uTurns;
  return strStates;
}

TEST(QtShellFirstMatchHudTest, TheHudFollowsEveryTurnAndEndsTheRoundWaitingInRoundOver) {
  const shelltest::FirstMatchRun run = shelltest::ReadFirstMatchRun();
  ASSERT_EQ(run.strError, "");
  size_t uTurns = 0;
  const std::string strStates = HudStates(run.strOneLog, &uTurns);
  ASSERT_GE(uTurns, 2u);
  // Entered at the match's start, the HUD waits for the round to open;
  // every whole turn runs its hot seat, the turn, its end and the turn's
  // close; the round ends after the last turn's hot seat (its time run
  // out), at the close of the last turn, when that turn decided the match,
  // or between turns, when the deaths after the last turn's close did.
  std::string strExpected = "0 1 9";
  for (size_t t = 1; t < uTurns; ++t) strExpected += " 10 11 2 3 6 7 8 9";
  const std::string strEndsInHotSeat = strExpected + " 10 11 12 13";
  const std::string strEndsAtClose = strExpected + " 10 11 2 3 6 7 12 13";
  const std::string strEndsBetweenTurns = strExpected + " 10 11 2 3 6 7 8 9 12 13";
  EXPECT_TRUE(strStates == strEndsInHotSeat || strStates == strEndsAtClose || strStates == strEndsBetweenTurns)
      << strStates << "\nis none of\n" << strEndsInHotSeat << "\n" << strEndsAtClose << "\n" << strEndsBetweenTurns;
  EXPECT_EQ(HudStates(run.strManyLog, nullptr), strStates);
}

// The number of lines of the log that hold the text.
size_t CountLines(const std::string& strLog, const char* pszText) {
  size_t uCount = 0;
  std::istringstream in(strLog);
  for (std::string s; std::getline(in, s);) uCount += s.find(pszText) != std::string::npos ? 1u : 0u;
  return uCount;
}

// The first match hurts creatures: each time a hurt creature's damage
// lands, the HUD brings its team health panel back and sorts it again, on
// every job thread as on one.
TEST(QtShellFirstMatchHudTest, DamageThatLandsBringsTheTeamHealthPanelBack) {
  const shelltest::FirstMatchRun run = shelltest::ReadFirstMatchRun();
  ASSERT_EQ(run.strError, "");
  const char* pszServed = "HUD team panel refreshed at a creature's request";
  const size_t uServed = CountLines(run.strOneLog, pszServed);
  EXPECT_GE(uServed, 1u) << "no landed damage brought the team panel back";
  EXPECT_EQ(CountLines(run.strManyLog, pszServed), uServed);
}

}  // namespace
