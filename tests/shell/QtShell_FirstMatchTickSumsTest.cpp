// The program as `zarns` runs it, headless, on the build's data folder and
// its own first match, writing its per-tick logical checksums
// ("/TICKSUMS:<file>"): the match played live on four job threads and
// recorded ("/REPLAYRECORD", into a replay folder outside its data copy),
// then played back from that recording ("/REPLAYPLAYBACK") on a single job
// thread, give the same line for every tick of the round, and the round
// matches the golden file tests/shell/golden/FirstMatchTickSums.txt, which
// keeps every sixtieth tick's line and the round's last (each line's chain
// covers every tick before it). Those two runs are the suite's shared play
// of the first match (FirstMatchRun.h). In the playback the computer teams
// think again on one thread and play as they played: every recorded
// snapshot and random state agrees.
//
// The golden changes only with an intended change to the logical state. To
// measure it again, run this test with ZARNS_WRITE_GOLDEN=1: it writes the
// file anew from the shared run (and still checks the two runs agree).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/shell/FirstMatchRun.h"
#include "tests/shell/ShellProgramRun.h"
#include "tests/shell/TickSumLines.h"
#include "tests/support/SourceData.h"

namespace {

using shelltest::Pinned;
using shelltest::ReadTickLines;
using shelltest::TickLine;

std::string GoldenPath() { return test_support::SourceDataFolder() + "/../tests/shell/golden/FirstMatchTickSums.txt"; }

TEST(QtShellFirstMatchTickSumsTest, EveryTickOfTheFirstMatchIsTheSameOnOneOrManyJobThreadsAndAsPinned) {
  const shelltest::FirstMatchRun shared = shelltest::ReadFirstMatchRun();
  ASSERT_EQ(shared.strError, "");
  const std::string strMany = shared.manyTicks.string();
  const std::string strOne = shared.oneTicks.string();
  const std::string& strManyLog = shared.strManyLog;
  const std::string& strOneLog = shared.strOneLog;
  ASSERT_EQ(shared.iManyExit, 0) << strManyLog;
  ASSERT_EQ(shared.iOneExit, 0) << strOneLog;
  EXPECT_NE(strManyLog.find("Each round's per-tick logical checksums go to " + strMany), std::string::npos);
  EXPECT_NE(strOneLog.find("The game job pool runs 1 thread(s)"), std::string::npos);
  EXPECT_NE(strManyLog.find("BaseRoundLogic: round over"), std::string::npos);
  EXPECT_EQ(strManyLog.find("winning alliance -1"), std::string::npos) << "the match ended without a winner";
  // The lobby service built its three option tables at boot and said their
  // sizes once, though the match reads its options from them again.
  EXPECT_EQ(shelltest::CountIn(strManyLog, "NetSetup: option table 0 holds 49 options\n"), 1u) << strManyLog;
  EXPECT_EQ(shelltest::CountIn(strManyLog, "NetSetup: option table "), 3u) << strManyLog;
  // No job's logic drew from the match's random stream (jobs on several
  // threads would race on it).
  for (const std::string* pLog : {&strManyLog, &strOneLog})
    EXPECT_EQ(pLog->find("A job drew from the match's random stream"), std::string::npos);
  // The one-thread playback read every resting object afresh every 16
  // ticks: each kept hash was still its object's (a stale one would make the
  // sums lie).
  EXPECT_NE(strOneLog.find("check their kept hashes every 16 tick(s)"), std::string::npos);
  EXPECT_EQ(strOneLog.find("changed behind their kept hash"), std::string::npos) << strOneLog;

  const std::vector<TickLine> linesMany = ReadTickLines(strMany);
  const std::vector<TickLine> linesOne = ReadTickLines(strOne);
  // One round of at least a minute, every tick from 0 on.
  ASSERT_GT(linesMany.size(), 3600u);
  for (size_t i = 0; i < linesMany.size(); ++i) {
    ASSERT_EQ(linesMany[i].uRound, 1u) << linesMany[i].strText;
    ASSERT_EQ(linesMany[i].uTick, i) << linesMany[i].strText;
  }
  // Every tick of the round, as recorded: the playback on one job thread
  // parts from the live run on four nowhere.
  ASSERT_EQ(linesOne.size(), linesMany.size());
  for (size_t i = 0; i < linesMany.size(); ++i)
    ASSERT_EQ(linesOne[i].strText, linesMany[i].strText)
        << "the one-thread playback parts from the four-thread recording at tick " << i;

  const std::vector<std::string> pinned = Pinned(linesMany);
  if (shelltest::WriteTickGoldenWhenAsked(
          GoldenPath(), pinned,
          "# The first match's per-tick logical checksums (zarns /TICKSUMS:<file>): round, tick, the tick's\n"
          "# hash, the chain over the round's ticks so far; every sixtieth tick and the round's last.\n"
          "# Written by QtShell_FirstMatchTickSumsTest with ZARNS_WRITE_GOLDEN=1.\n"))
    GTEST_SKIP() << "golden written: " << GoldenPath() << " (" << pinned.size() << " lines)";
  shelltest::ExpectTickGolden(GoldenPath(), pinned);

  // The recording, played back on one job thread: the playback's own count
  // of what it compared, at least one snapshot and random state for each of
  // the match's turns, none differing, every input record played.
  ASSERT_TRUE(std::filesystem::is_regular_file(shared.replays / "first.pqxr")) << strManyLog;
  EXPECT_EQ(strOneLog.find("cannot be read"), std::string::npos) << strOneLog;
  EXPECT_EQ(strOneLog.find("Replay desync"), std::string::npos);
  EXPECT_EQ(strOneLog.find("diff == 0"), std::string::npos) << "a random state differs";
  EXPECT_EQ(strOneLog.find("Replay snapshot refused"), std::string::npos);
  const std::string kSummary = "ReplayFileMan: the playback compared ";
  const size_t uSummary = strOneLog.find(kSummary);
  ASSERT_NE(uSummary, std::string::npos) << "the playback never reached the match's end";
  unsigned uSnapshots = 0, uDesyncs = 1, uRefused = 1, uRandoms = 0, uDiffered = 1;
  char szLeft[8] = {};
  ASSERT_EQ(std::sscanf(strOneLog.c_str() + uSummary + kSummary.size(),
                        "%u snapshot(s) (%u desynced, %u refused) and %u random state(s) (%u differed); input "
                        "records left: %7s",
                        &uSnapshots, &uDesyncs, &uRefused, &uRandoms, &uDiffered, szLeft),
            6);
  size_t uTurns = 0;
  for (size_t uAt = strManyLog.find("TurnLogic: turn "); uAt != std::string::npos;
       uAt = strManyLog.find("TurnLogic: turn ", uAt + 1))
    ++uTurns;
  EXPECT_GE(uTurns, 2u);
  EXPECT_GE(uSnapshots, uTurns);
  EXPECT_GE(uRandoms, uTurns);
  EXPECT_EQ(uDesyncs + uRefused + uDiffered, 0u);
  EXPECT_STREQ(szLeft, "none");
}

// The first match's events, as the suite's shared play of it logs them
// (FirstMatchRun.h): where each creature is placed, where the computer
// moves it, what it uses, what each blast does, where each vehicle ends its
// turn and how healthy, the crates that drop, who dies, and who wins. They
// are what a player sees happen, so a change to what the match shows (a
// mesh, a clip, a locator) may change the logical checksums but never these
// lines: the live run and the playback log them alike, and both match
// tests/shell/golden/FirstMatchEvents.txt line for line. To measure it again
// after an intended change to the play itself, run this test with
// ZARNS_WRITE_GOLDEN=1.
constexpr const char* kMatchLine = "] Match: ";

// What marks an event line of the match's log.
const std::vector<std::string>& EventMarkers() {
  static const std::vector<std::string> s_markers = {
      "BaseZarnPlacerLogic: creature ",  // placements
      "computer creature moves to node",  // moves
      ": chose ",                         // the shot the computer takes
      " uses ",                           // the equipment used
      "landed and exploded",              // damage
      " ends the turn at ",               // vehicles' moves and health
      " drops at ",                       // crates
      " is dead",                         // deaths
      "TurnLogic: creature ",             // deaths as the turn sees them
      "round over",                       // the winner
  };
  return s_markers;
}

// The event lines of a log, each from the text after the match's tag.
std::vector<std::string> EventLines(const std::string& strLog) {
  std::vector<std::string> events;
  std::istringstream in(strLog);
  for (std::string strLine; std::getline(in, strLine);) {
    const size_t uAt = strLine.find(kMatchLine);
    if (uAt == std::string::npos) continue;
    const std::string strText = strLine.substr(uAt + std::strlen(kMatchLine));
    for (const std::string& strMarker : EventMarkers())
      if (strText.find(strMarker) != std::string::npos) {
        events.push_back(strText);
        break;
      }
  }
  return events;
}

std::string EventsGoldenPath() {
  return test_support::SourceDataFolder() + "/../tests/shell/golden/FirstMatchEvents.txt";
}

std::vector<std::string> ReadEventsGolden() {
  std::vector<std::string> lines;
  std::ifstream in(EventsGoldenPath());
  for (std::string s; std::getline(in, s);)
    if (!s.empty() && s[0] != '#') lines.push_back(s);
  return lines;
}

TEST(QtShellFirstMatchEventsTest, TheMatchPlaysOutAsRecordedWhateverItShows) {
  const shelltest::FirstMatchRun run = shelltest::ReadFirstMatchRun();
  ASSERT_EQ(run.strError, "");
  const std::vector<std::string> live = EventLines(run.strManyLog);
  const std::vector<std::string> playback = EventLines(run.strOneLog);
  // The whole match: creatures placed, shots taken, someone dead, a winner.
  ASSERT_FALSE(live.empty());
  EXPECT_NE(live.front().find("BaseZarnPlacerLogic: creature 0 placed at"), std::string::npos) << live.front();
  EXPECT_NE(live.back().find("round over"), std::string::npos) << live.back();
  EXPECT_EQ(live.back().find("winning alliance -1"), std::string::npos) << "the match ended without a winner";
  EXPECT_EQ(playback, live) << "the playback plays another match than the one recorded";

  if (const char* pszWrite = std::getenv("ZARNS_WRITE_GOLDEN"); pszWrite != nullptr && *pszWrite == '1') {
    std::ofstream out(EventsGoldenPath());
    out << "# The first match's events (placements, moves, shots, blasts, vehicles' turns, crates, deaths,\n"
           "# the winner) as its log gives them. Written by QtShell_FirstMatchEventsTest with ZARNS_WRITE_GOLDEN=1.\n";
    for (const std::string& s : live) out << s << "\n";
    GTEST_SKIP() << "golden written: " << EventsGoldenPath() << " (" << live.size() << " lines)";
  }
  const std::vector<std::string> golden = ReadEventsGolden();
  ASSERT_FALSE(golden.empty()) << "no golden file at " << EventsGoldenPath();
  for (size_t i = 0; i < std::min(golden.size(), live.size()); ++i)
    ASSERT_EQ(live[i], golden[i]) << "the first match's events part from the golden at its line " << i + 1;
  EXPECT_EQ(live.size(), golden.size());
}

}  // namespace
