// The program as `zarns` runs it, on a copy of the data folder whose first
// match is made short (every creature starts weak): the round takes its
// start snapshot and is played to its end (shots, deaths, a winner); at the
// results, the round is restarted (its ender
// signalled to restart, as the in-game menu does), which restores the start
// snapshot through the round logic's own road. From the restore on, the
// round passes through the same logical states, tick for tick, as it did
// from the take on, to the same end. The test only looks: it runs the tick's
// own snapshot work and then hashes the tree, and asks for the restart
// between frames.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "game/match/BaseFlowEnder.h"
#include "game/match/BaseRoundEnder.h"
#include "game/match/BaseRoundLogic.h"
#include "game/progression/StatsMan.h"
#include "game/tasktree/DataSnapshot.h"
#include "game/tasktree/TaskMan.h"
#include "game/tasktree/TaskObject.h"
#include "shell/QtShell_App.h"
#include "tests/shell/ShellProgramRun.h"
#include "tests/shell/ShellTickSums.h"

namespace {

// The round's state once its results are reported: the in-game menu can ask
// for a restart from here.
constexpr int32_t kRoundStateResults = 15;
// The short round ends within about 8,000 ticks (sudden death starts at
// five minutes, 18,000); a run that passes this is stuck.
constexpr size_t kMaxRoundTicks = 60 * 60 * 10;
// The ticks whose whole tree is kept, to name the members that differ.
constexpr size_t kTicksKeptWhole = 16;

struct RoundRestartWatch {
  // The tree at the end of each tick from the take's on (the take is the
  // round's first snapshot work) to the restart, and from the restore's on.
  std::vector<uint32_t> before;
  std::vector<uint32_t> after;
  // Each object's sum at each tick of the first playing, in snapshot
  // order, and the tree of the first ticks whole.
  std::vector<std::vector<uint32_t>> beforeObjects;
  std::vector<std::vector<uint8_t>> beforeBytes;
  // The objects whose data differ at the first tick that differs.
  std::string strDiffering;
  bool bTaken = false;
  bool bRestartAsked = false;
  bool bRestored = false;
  bool bGaveUp = false;
  uint32_t uFramesSinceAsked = 0;
  // The shots each team fired, as the restart is asked for and once the
  // round has been played again as far.
  std::array<std::vector<uint32_t>, 2> shots;
};
RoundRestartWatch g_RoundRestart;

std::vector<uint8_t> RoundRestartTreeBytes(TaskMan& rTaskMan) {
  std::vector<uint8_t> bytes(rTaskMan.GetSnapshotSize());
  const uint32_t uWritten = rTaskMan.SaveSnapshot(bytes.data(), static_cast<uint32_t>(bytes.size()));
  bytes.resize(uWritten == 0 ? 0 : uWritten + TaskMan::kSnapshotHeaderSize);
  return bytes;
}

// What a restore must bring back: the objects' data and the logical frame.
uint32_t RoundRestartHash(TaskMan& rTaskMan, const std::vector<uint32_t>& sums) {
  return shelltest::LogicalTickHash(rTaskMan.GetLogicalFrame(), sums);
}

// Names the objects (in snapshot order) whose data differ between two
// snapshots of the same tree, with the first member that differs.
void RoundRestartNameMembers(TaskMan& rTaskMan, const std::vector<uint8_t>& a, const std::vector<uint8_t>& b,
                             std::string& rOut) {
  size_t uAt = TaskMan::kSnapshotHeaderSize;
  shelltest::ForEachLogicalObject(rTaskMan.GetRoot(), [&](TaskObject* pObject) {
    const size_t uSize = pObject->GetDataSize();
    for (size_t i = uAt; i < uAt + uSize && i < a.size() && i < b.size(); ++i)
      if (a[i] != b[i]) {
        rOut += pObject->GetDataMemberName(static_cast<uint32_t>(i - uAt)) + "@" + std::to_string(i - uAt) + " ";
        break;
      }
    uAt += uSize;
  });
}

// Names the objects whose sums differ (by their first member's name and
// their place in snapshot order).
void RoundRestartNameObjects(TaskMan& rTaskMan, const std::vector<uint32_t>& a, const std::vector<uint32_t>& b,
                             std::string& rOut) {
  size_t uIndex = 0;
  shelltest::ForEachLogicalObject(rTaskMan.GetRoot(), [&](TaskObject* pObject) {
    if (uIndex < a.size() && uIndex < b.size() && a[uIndex] != b[uIndex])
      rOut += pObject->GetDataMemberName(0) + "#" + std::to_string(uIndex) + " ";
    ++uIndex;
  });
  if (a.size() != b.size()) rOut += "(objects " + std::to_string(a.size()) + " then " + std::to_string(b.size()) + ") ";
}

// The tick's own snapshot work, then a look at the tree it leaves. In the
// round the first work is the start snapshot's take, and the first after
// the restart is asked for is its restore.
void RoundRestartSnapshotWork() {
  RoundRestartWatch& w = g_RoundRestart;
  TaskMan* pTaskMan = TaskMan::GetInstance();
  const bool bWork = DataSnapshot::GetPendingCount() > 0 && BaseRoundEnder::GetInstance() != nullptr;
  DataSnapshot::ProcessToDos();
  if (pTaskMan == nullptr) return;
  if (bWork && !w.bTaken) w.bTaken = true;
  if (bWork && w.bRestartAsked) w.bRestored = true;
  if (w.bTaken && !w.bRestartAsked && w.before.size() < kMaxRoundTicks) {
    std::vector<uint32_t> sums = shelltest::LogicalObjectSums(*pTaskMan);
    w.before.push_back(RoundRestartHash(*pTaskMan, sums));
    w.beforeObjects.push_back(std::move(sums));
    if (w.beforeBytes.size() < kTicksKeptWhole) w.beforeBytes.push_back(RoundRestartTreeBytes(*pTaskMan));
  } else if (w.bRestored && w.after.size() < w.before.size()) {
    const size_t i = w.after.size();
    const std::vector<uint32_t> sums = shelltest::LogicalObjectSums(*pTaskMan);
    w.after.push_back(RoundRestartHash(*pTaskMan, sums));
    if (w.strDiffering.empty() && w.before[i] != w.after[i]) {
      RoundRestartNameObjects(*pTaskMan, w.beforeObjects[i], sums, w.strDiffering);
      if (i < w.beforeBytes.size())
        RoundRestartNameMembers(*pTaskMan, w.beforeBytes[i], RoundRestartTreeBytes(*pTaskMan), w.strDiffering);
      if (w.strDiffering.empty()) w.strDiffering = "(the logical frame)";
    }
  }
}

std::vector<uint32_t> RoundRestartShotsPerTeam() {
  std::vector<uint32_t> shots;
  if (const StatsMan* pStats = StatsMan::GetInstance())
    for (uint32_t t = 0; t < StatsMan::kNumTeams; ++t)
      shots.push_back(pStats->GetTeamStats(t).Get(TeamStats::kShotsFired));
  return shots;
}

const BaseRoundLogic* RoundRestartFindRound(TaskMan* pTaskMan) {
  const BaseRoundLogic* pRound = nullptr;
  if (pTaskMan != nullptr)
    shelltest::ForEachLogicalObject(pTaskMan->GetRoot(), [&](TaskObject* pObject) {
      if (pRound == nullptr) pRound = dynamic_cast<const BaseRoundLogic*>(pObject);
    });
  return pRound;
}

// Between frames: asks for the restart once the round has been played to
// its results, and ends the run once the round has been played again as far
// (or when no restore comes).
bool RoundRestartProbe() {
  RoundRestartWatch& w = g_RoundRestart;
  if (!w.bRestartAsked) {
    BaseRoundEnder* pEnder = BaseRoundEnder::GetInstance();
    const BaseRoundLogic* pRound = RoundRestartFindRound(TaskMan::GetInstance());
    if (pEnder != nullptr && pRound != nullptr && w.bTaken &&
        (pRound->GetRoundState() == kRoundStateResults || w.before.size() >= kMaxRoundTicks)) {
      w.shots[0] = RoundRestartShotsPerTeam();
      pEnder->Signal(BaseFlowEnder::kEnd_Restart);
      w.bRestartAsked = true;
    }
    return false;
  }
  // (A difference ends the run: the rest would say no more.)
  if (w.bRestored && w.after.size() >= w.before.size()) {
    w.shots[1] = RoundRestartShotsPerTeam();
    return true;
  }
  if (w.bRestored) return !w.strDiffering.empty();
  if (++w.uFramesSinceAsked > 2000) w.bGaveUp = true;
  return w.bGaveUp;
}

// The round played twice is the first match made short: every creature
// starts weak, so that a blast or two ends it and the round is over in a
// few turns. The level is baked again with that match.
constexpr uint32_t kRoundRestartWeakHealth = 30;
bool RoundRestartShortenTheRound(std::string& s) {
  return shelltest::SetTheCreaturesHealth(s, kRoundRestartWeakHealth) == 8;
}

// The log's lines from the marker on that hold the text, of the first
// playing (before uRestartAt) and of the second.
using RoundRestartPlayings = std::array<std::vector<std::string>, 2>;
RoundRestartPlayings RoundRestartLines(const std::string& strLog, const std::string& strMarker,
                                       const std::string& strText, size_t uRestartAt) {
  RoundRestartPlayings lines;
  for (size_t uAt = strLog.find(strMarker); uAt != std::string::npos; uAt = strLog.find(strMarker, uAt + 1)) {
    const std::string strLine = strLog.substr(uAt, strLog.find('\n', uAt) - uAt);
    if (strLine.find(strText) != std::string::npos) lines[uAt < uRestartAt ? 0 : 1].push_back(strLine);
  }
  return lines;
}

[[noreturn]] void RoundRestartRun() {
  std::string strLog;
  QtShell_App::SetQuitQuery(&RoundRestartProbe);
  TaskMan::SetSnapshotWork(&RoundRestartSnapshotWork);
  bool bShortened = false;
  // The round is played twice: the limit leaves room for a loaded machine
  // within the test's own time-out.
  const int iExit = shelltest::RunProgramOnDataCopy(
      "roundrestart_data", "900", nullptr, strLog, [&bShortened](const std::filesystem::path& root) {
        bShortened = shelltest::EditFirstMatchAndRebake(root, &RoundRestartShortenTheRound);
      });
  TaskMan::SetSnapshotWork(nullptr);
  QtShell_App::SetQuitQuery(nullptr);
  const RoundRestartWatch& w = g_RoundRestart;
  using shelltest::CountIn;
  std::string strResult;
  if (!bShortened) strResult += "ROUND-NOT-SHORTENED ";
  if (CountIn(strLog, "BaseRoundLogic: the round's start snapshot is taken") == 0)
    strResult += "START-SNAPSHOT-NOT-TAKEN ";
  if (CountIn(strLog, "BaseRoundLogic: restarting the round") != 1) strResult += "NOT-ONE-RESTART ";
  if (CountIn(strLog, "cannot be restored") != 0) strResult += "RESTORE-REFUSED ";
  if (!w.bRestartAsked) strResult += "RESTART-NEVER-ASKED ";
  if (w.before.size() >= kMaxRoundTicks) strResult += "ROUND-NEVER-ENDED ";
  if (!w.bRestored || w.bGaveUp) strResult += "NOT-RESTORED ";
  // The round was played to its end twice, with the same winner.
  const size_t uRoundsOver = CountIn(strLog, "BaseRoundLogic: round over (round ender 3, winning alliance ");
  if (uRoundsOver != 2 || CountIn(strLog, "winning alliance -1") != 0)
    strResult += "ROUNDS-OVER[" + std::to_string(uRoundsOver) + "] ";
  // A fought round: the teams shot and creatures died, and the second
  // playing's shots and deaths are the first's.
  const size_t uRestartAt = strLog.find("BaseRoundLogic: restarting the round");
  const RoundRestartPlayings deaths = RoundRestartLines(strLog, "ZarnMan: creature ", ") is dead", uRestartAt);
  uint32_t uShots = 0;
  for (const uint32_t uTeamShots : w.shots[0]) uShots += uTeamShots;
  if (uShots == 0 || w.shots[0] != w.shots[1]) strResult += "SHOTS[" + std::to_string(uShots) + "] ";
  if (deaths[0].empty() || deaths[0] != deaths[1])
    strResult += "DEATHS[" + std::to_string(deaths[0].size()) + "/" + std::to_string(deaths[1].size()) + "] ";
  // Every tick from the restore on agrees with the same tick from the take on.
  for (size_t i = 0; i < w.after.size() && i < w.before.size(); ++i)
    if (w.before[i] != w.after[i]) {
      strResult += "DIFFERS-AT-TICK-" + std::to_string(i) + "[" + w.strDiffering + "] ";
      break;
    }
  // The hashes follow the state: a round's ticks do not all hash alike.
  if (std::set<uint32_t>(w.before.begin(), w.before.end()).size() < 2) strResult += "HASH-NEVER-CHANGES ";
  if (w.after.size() < w.before.size())
    strResult += "TOO-FEW-TICKS[" + std::to_string(w.after.size()) + "/" + std::to_string(w.before.size()) + "] ";
  std::fprintf(stderr, "%s (%zu ticks, %zu deaths, %u shots)\n",
               strResult.empty() ? "ROUND-RESTART-OK" : strResult.c_str(), w.before.size(), deaths[0].size(),
               uShots);
  std::fflush(stderr);
  std::_Exit(iExit);
}

TEST(QtShellRoundRestartTest, ARoundRestartedAtItsResultsReplaysTheWholeRoundTickForTick) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(RoundRestartRun(), ::testing::ExitedWithCode(0), "ROUND-RESTART-OK");
  std::filesystem::remove_all("roundrestart_data");
}

}  // namespace
