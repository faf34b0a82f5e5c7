// The whole program as `zarns` runs it, with its first match changed so that
// the team that opens it is played by a person (the level's baked match
// set-up is rebaked from the changed match file with the baked-world tool, as
// the loading scene plays the level's own set-up): a scripted keyboard
// (/KEYSCRIPT) presses keys in that team's first turn, and the presses go the road of a
// real key (the system keyboard, the engine's keyboard device, the input
// service, the raw input translator and the team's default bindings) to the
// current creature, which walks. The run records the match (/REPLAYRECORD)
// into a replay folder of its own (/REPLAYFOLDER), never into the data
// folder; the match ends in a turn with presses, and those reach the file
// although no turn start follows them. A second run plays that replay (/REPLAYPLAYBACK) while
// another key script presses other keys (the other way, a shot, a jump) in
// the same turn: a playback is driven by its file alone, so the replayed
// presses move the creature just as far, every recorded snapshot and random
// state agrees with the match, and the match takes the same course to the
// same end. The input enters the logical input
// tree at the GUI's focus, the bottom of its node chain.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "game/app/GameState.h"
#include "game/creatures/Zarn.h"
#include "game/creatures/ZarnMan.h"
#include "game/gui/GuiBaseItem.h"
#include "game/gui/GuiCore.h"
#include "game/input/LogicalGuiInput.h"
#include "game/input/UserMan.h"
#include "game/match/BaseRoundEnder.h"
#include "game/matchspec/MatchSpec.h"
#include "game/netplay/ReplayFile.h"
#include "game/netplay/ReplayFileMan.h"
#include "game/tasktree/DataSnapshot.h"
#include "game/tasktree/TaskMan.h"
#include "shell/QtShell_App.h"
#include "tests/shell/ShellProgramRun.h"
#include "tests/shell/ShellTickSums.h"

namespace {

namespace fs = std::filesystem;

// The replay folder both runs use, outside every data copy.
fs::path ReplayFolder() { return fs::absolute("shellreplay_replays"); }

// The person plays the first team in place of its computer character, and
// that team opens the match: a normal match draws its alliance order from
// the round's placement seed, and the first match's draw lets alliance 1
// open, so the data copy puts the person's team in alliance 1 and the
// computer's in alliance 0. (The person's team is the one the keyboard's
// user controls: the first.) The run checks the draw and the first turn:
// OPENING-TEAM-NOT-THE-PERSONS.
constexpr uint32_t kPersonsTeam = 0;
constexpr const char* kPersonsCharacter = "Earthzarn";
constexpr uint32_t kOpeningAlliance = 1;

// Right, then left, then a jump, all inside the first turn (the human
// team's: the first match's turns last 20 seconds).
constexpr const char* kKeyScript =
    "# tick key state\n"
    "100 205 down\n"
    "400 205 up\n"
    "500 203 down\n"
    "800 203 up\n"
    "900 28 down\n"
    "904 28 up\n";

// Live keys during the playback, in the person's first turn: left, a shot
// ("Space"), right and a jump. None may reach the match.
constexpr const char* kPlaybackKeyScript =
    "# tick key state\n"
    "120 203 down\n"
    "380 203 up\n"
    "390 57 down\n"
    "420 57 up\n"
    "520 205 down\n"
    "700 205 up\n"
    "910 28 down\n"
    "914 28 up\n";
constexpr size_t kPlaybackKeys = 8;

// What the probe saw of the running match, between frames.
struct ReplayProgramWatch {
  bool bInMatch = false;
  // The person's team was a person's, not the computer's, in the match played.
  bool bTeamHuman = false;
  bool bTeamComputer = false;
  // Input events that reached the person's creatures, and any that
  // reached one of them while it was not the current creature.
  uint32_t uTeamInputs = 0;
  uint32_t uInputsOffTurn = 0;
  std::vector<uint32_t> lastCounts;
  std::vector<int32_t> lastCurrent;
  // How far the person's first creature got from where it stood when
  // the first input reached it.
  // Where the person's GUI user's input entered the logical input tree
  // when input reached the creature: the bottom of the node chain
  // (Vehicle, every node enabled), or somewhere else.
  bool bFocusOnChain = false;
  bool bFocusElsewhere = false;
  bool bStartKnown = false;
  float fStartX = 0.0f;
  float fFarthest = 0.0f;
  // The playback's findings, the last seen.
  bool bReplaySeen = false;
  uint32_t uCompares = 0, uDesyncs = 0, uRefused = 0, uRandomCompares = 0, uRandomMismatches = 0;
  bool bInputsLeft = true;
  // The recording as last seen: the input records in its file and those
  // still pending (the turn being played).
  uint32_t uFiledInputs = 0, uPendingInputs = 0;
  // The logical state at the end of every tick of the round, from its first
  // snapshot work on (frames counted from there).
  bool bRoundStarted = false;
  uint32_t uRoundStartFrame = 0;
  std::vector<uint32_t> tickHashes;
};
ReplayProgramWatch g_ReplayWatch;

uint32_t ReplayProgramInputRecords(const ReplayFile& file) {
  uint32_t uRecords = 0, uSize = 0;
  for (uint32_t i = 0; file.FindChunk(ReplayFile::kChunk_Input, i, &uSize) != nullptr; ++i)
    uRecords += (uSize - 4) / 8;
  return uRecords;
}

// Looks on at the running program through the shell's quit query (between
// frames); never asks it to quit.
bool ReplayProgramProbe() {
  ReplayProgramWatch& w = g_ReplayWatch;
  const GameState* pState = GameState::GetInstance();
  ZarnMan* pZarns = ZarnMan::GetInstance();
  if (pState == nullptr || !pState->IsCurrentState(kGameState_InMatch) || pZarns == nullptr) return false;
  w.bInMatch = true;
  if (MatchSpec::IsAlive() && MatchSpec::GetNumTeams() > kPersonsTeam) {
    if (MatchSpec::IsAITeam(kPersonsTeam))
      w.bTeamComputer = true;
    else
      w.bTeamHuman = true;
  }
  const int32_t iCount = pZarns->GetNumZarns();
  w.lastCounts.resize(static_cast<size_t>(iCount), 0);
  w.lastCurrent.resize(static_cast<size_t>(iCount), 0);
  const int32_t iCurrent = pZarns->GetCurrentZarn();
  int32_t iFirstOfTeam = -1;
  for (int32_t i = 0; i < iCount; ++i) {
    Zarn* pZarn = pZarns->GetZarnEntity(i);
    if (pZarn == nullptr || pZarn->GetTeamIndex() != static_cast<int32_t>(kPersonsTeam)) continue;
    if (iFirstOfTeam < 0) iFirstOfTeam = i;
    const uint32_t uCount = pZarns->GetInputCount(i);
    const uint32_t uNew = uCount - w.lastCounts[static_cast<size_t>(i)];
    // Between two looks the turn may have moved on: current now or then.
    if (uNew > 0 && iCurrent != i && w.lastCurrent[static_cast<size_t>(i)] == 0) w.uInputsOffTurn += uNew;
    w.uTeamInputs += uNew;
    if (uNew > 0 && iCurrent == i) {
      const Gui::BaseItem focus = Gui::GetFocus(UserMan::GetTeamGuiUser(kPersonsTeam));
      if (focus.Get() != nullptr && focus.Get() == LogicalGuiInput::GetNodeItem(LogicalGuiInput::kNode_Vehicle).Get())
        w.bFocusOnChain = true;
      else
        w.bFocusElsewhere = true;
    }
    w.lastCounts[static_cast<size_t>(i)] = uCount;
    w.lastCurrent[static_cast<size_t>(i)] = iCurrent == i ? 1 : 0;
    if (i != iFirstOfTeam) continue;
    const float fX = pZarn->GetLegacyPosition().x;
    if (!w.bStartKnown && uCount > 0) {
      w.bStartKnown = true;
      w.fStartX = fX;
    }
    if (w.bStartKnown) w.fFarthest = std::fmax(w.fFarthest, std::fabs(fX - w.fStartX));
  }
  if (const ReplayFileMan* pReplay = ReplayFileMan::GetInstance();
      pReplay != nullptr && pReplay->IsPlaybackPending()) {
    w.bReplaySeen = true;
    w.uCompares = pReplay->GetSnapshotCompareCount();
    w.uDesyncs = pReplay->GetDesyncCount();
    w.uRefused = pReplay->GetSnapshotRefusedCount();
    w.uRandomCompares = pReplay->GetRandomCompareCount();
    w.uRandomMismatches = pReplay->GetRandomMismatchCount();
    w.bInputsLeft = pReplay->GetInputCursor().HasCurrent();
  }
  if (const ReplayFileMan* pReplay = ReplayFileMan::GetInstance();
      pReplay != nullptr && pReplay->GetMode() == ReplayFileMan::eMode::kRecording) {
    w.uFiledInputs = ReplayProgramInputRecords(pReplay->GetFile());
    w.uPendingInputs = pReplay->GetPendingInputCount();
  }
  return false;
}

// No round of the first match is this long.
constexpr size_t kReplayMaxRoundTicks = 60 * 60 * 30;

// The tick's own snapshot work, then a look at the tree it leaves: the
// recording and its playback must pass through the same states.
void ReplayProgramTickWork() {
  ReplayProgramWatch& w = g_ReplayWatch;
  const bool bWork = DataSnapshot::GetPendingCount() > 0;
  DataSnapshot::ProcessToDos();
  TaskMan* pTaskMan = TaskMan::GetInstance();
  if (pTaskMan == nullptr || BaseRoundEnder::GetInstance() == nullptr) return;
  if (bWork && !w.bRoundStarted) {
    w.bRoundStarted = true;
    w.uRoundStartFrame = pTaskMan->GetLogicalFrame();
  }
  if (w.bRoundStarted && w.tickHashes.size() < kReplayMaxRoundTicks)
    w.tickHashes.push_back(shelltest::LogicalTickHash(pTaskMan->GetLogicalFrame() - w.uRoundStartFrame,
                                                      shelltest::LogicalObjectSums(*pTaskMan)));
}

size_t ReplayProgramCount(const std::string& strLog, const std::string& strText) {
  size_t uCount = 0;
  for (size_t uAt = strLog.find(strText); uAt != std::string::npos; uAt = strLog.find(strText, uAt + 1))
    ++uCount;
  return uCount;
}

// Puts the first match's team 0 in alliance 1 and team 1 in alliance 0
// (each alliance lists its one team); false when the file is not so.
bool ReplayProgramSwapAlliances(std::string& strText) {
  const size_t uAlliances = strText.find("Alliances = List");
  if (uAlliances == std::string::npos) return false;
  const std::string kFirst = "Value = 0;", kSecond = "Value = 1;";
  const size_t uTeams0 = strText.find("Teams = List", uAlliances);
  const size_t uFirst = uTeams0 == std::string::npos ? uTeams0 : strText.find("= uint32", uTeams0);
  const size_t uValue0 = uFirst == std::string::npos ? uFirst : strText.find("Value = ", uFirst);
  const size_t uTeams1 = uValue0 == std::string::npos ? uValue0 : strText.find("Teams = List", uValue0);
  const size_t uSecond = uTeams1 == std::string::npos ? uTeams1 : strText.find("= uint32", uTeams1);
  const size_t uValue1 = uSecond == std::string::npos ? uSecond : strText.find("Value = ", uSecond);
  if (uValue1 == std::string::npos || strText.compare(uValue0, kFirst.size(), kFirst) != 0 ||
      strText.compare(uValue1, kSecond.size(), kSecond) != 0)
    return false;
  strText.replace(uValue0, kFirst.size(), kSecond);
  strText.replace(uValue1, kSecond.size(), kFirst);
  return true;
}

// The person plays only the first turn; the computer must then take every
// creature of the person's team within the round's five minutes, so they
// start weak: each creature of team 0 (the first "Zarns" list, before the
// second team's) gets kWeakHealth. The count of creatures changed, 0 when
// the file is not so.
constexpr uint32_t kWeakHealth = 30;
uint32_t ReplayProgramWeakenFirstTeam(std::string& strText) {
  const size_t uFirst = strText.find("Zarns = List");
  const size_t uSecond = uFirst == std::string::npos ? uFirst : strText.find("Zarns = List", uFirst + 1);
  if (uSecond == std::string::npos) return 0;
  return shelltest::SetTheCreaturesHealth(strText, kWeakHealth, uFirst, uSecond);
}

// The team of the match's first turn, from its turn line; -1 when none.
int32_t ReplayProgramFirstTurnTeam(const std::string& strLog) {
  const std::string kTurn = "TurnLogic: turn ";
  const size_t uAt = strLog.find(kTurn);
  if (uAt == std::string::npos) return -1;
  const size_t uTeam = strLog.find(", team ", uAt);
  const size_t uEnd = strLog.find('\n', uAt);
  if (uTeam == std::string::npos || (uEnd != std::string::npos && uTeam > uEnd)) return -1;
  return std::atoi(strLog.c_str() + uTeam + 7);
}

// The match's own lines of the log, in order: its course.
std::string ReplayProgramMatchLines(const std::string& strLog) {
  std::istringstream lines(strLog);
  std::string strOut;
  for (std::string strLine; std::getline(lines, strLine);)
    if (strLine.find("Match: ") != std::string::npos) strOut += strLine + "\n";
  return strOut;
}

// In its own process (the engine starts once per process): runs the program
// on a data copy whose opening team is a person's, recording or playing, and
// reports what the probe and the log showed; exits with the program's code.
// The match's course goes to pszCourse, the creature's walk to pszWalk, the
// round's tick hashes to pszTicks.
[[noreturn]] void ReplayProgramRun(bool bRecord, const char* pszCourse, const char* pszWalk, const char* pszTicks) {
  const std::string strFolder = ReplayFolder().string();
  // A recording starts from no replay at all: none of an earlier run counts.
  if (bRecord) fs::remove_all(ReplayFolder());
  std::string strLog;
  QtShell_App::SetQuitQuery(&ReplayProgramProbe);
  TaskMan::SetSnapshotWork(&ReplayProgramTickWork);
  bool bDataHoldsReplay = false;
  bool bRebaked = false;
  const int iExit = shelltest::RunProgramOnDataCopy(
      bRecord ? "shellreplay_record" : "shellreplay_play", "600", nullptr, strLog, [&](const fs::path& root) {
        // The opening team is a person's: it has no computer character.
        const fs::path match = root / "Scripts" / "MatchSpecs" / "FirstMatch.txt";
        std::ifstream in(match);
        std::string strText((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::string strAI = std::string("Value = \"") + kPersonsCharacter + "\";";
        const size_t uAt = strText.find(strAI);
        if (uAt != std::string::npos) strText.replace(uAt, strAI.size(), "Value = \"\";");
        const bool bSwapped = ReplayProgramSwapAlliances(strText);
        const bool bWeakened = ReplayProgramWeakenFirstTeam(strText) == 4;
        // No crates: a crate dropping at the first turn's start holds the
        // turn back past the scripted keys.
        const size_t uRoundTime = strText.find("RoundTimeMins = uint8");
        if (uRoundTime != std::string::npos)
          strText.insert(uRoundTime, "NumCratesPerTurn = uint8\n        {\n            Value = 0;\n        }\n        ");
        std::ofstream(match) << strText;
        // The grenade keeps one fixed fuse: with the shipped choice of fuses
        // the computer's throws draw their fuses and take the weak team
        // about twice as many ticks later, two whole rounds for nothing more
        // here (the shared first match's playback covers those draws).
        const bool bFixedFuse = shelltest::GiveTheGrenadeOneFixedFuse(root);
        bRebaked = uAt != std::string::npos && bSwapped && bWeakened && uRoundTime != std::string::npos &&
                   bFixedFuse && shelltest::RebakeFirstWorld(root);
        std::string strArgs =
            "/RUNMODE:GAME_ONLY /QUITAFTER:" + shelltest::ScaledSeconds(600.0) + " /REPLAYFOLDER:" + strFolder;
        if (bRecord) {
          std::ofstream(root / "keys.txt") << kKeyScript;
          strArgs += " /KEYSCRIPT:" + (root / "keys.txt").string() + " /REPLAYRECORD:first";
        } else {
          std::ofstream(root / "keys.txt") << kPlaybackKeyScript;
          strArgs += " /KEYSCRIPT:" + (root / "keys.txt").string() + " /REPLAYPLAYBACK:first";
        }
        std::ofstream(root / "Default.cfg") << strArgs << "\n";
      });
  TaskMan::SetSnapshotWork(nullptr);
  QtShell_App::SetQuitQuery(nullptr);
  for (const auto& entry :
       fs::recursive_directory_iterator(bRecord ? "shellreplay_record" : "shellreplay_play"))
    bDataHoldsReplay = bDataHoldsReplay || entry.path().extension() == ".pqxr";

  const ReplayProgramWatch& w = g_ReplayWatch;
  std::string strResult;
  if (!bRebaked) strResult += "LEVEL-NOT-REBAKED ";
  if (!w.bInMatch) strResult += "NO-MATCH ";
  if (!w.bTeamHuman || w.bTeamComputer) strResult += "TEAM-NOT-A-PERSONS ";
  // The drawn order lets the person's team open, and the first turn is its.
  if (ReplayProgramCount(strLog, "alliance " + std::to_string(kOpeningAlliance) + " opens") != 1 ||
      ReplayProgramFirstTurnTeam(strLog) != static_cast<int32_t>(kPersonsTeam))
    strResult += "OPENING-TEAM-NOT-THE-PERSONS[" + std::to_string(ReplayProgramFirstTurnTeam(strLog)) + "] ";
  if (ReplayProgramCount(strLog, "QtShell_Main: Clean shutdown") == 0) strResult += "NO-CLEAN-SHUTDOWN ";
  if (ReplayProgramCount(strLog, "BaseMatchLogic: match over") != 1) strResult += "MATCH-NOT-OVER ";
  if (ReplayProgramCount(strLog, "Replays are recorded into and played from '" + strFolder + "/'") != 1)
    strResult += "REPLAY-FOLDER-NOT-MOUNTED ";
  if (bDataHoldsReplay) strResult += "REPLAY-IN-THE-DATA-FOLDER ";
  // The keys (recording) or the replay (playback) drove the person's
  // creature, only while it was the current one, and it walked.
  if (w.uTeamInputs == 0) strResult += "NO-INPUT-REACHED-THE-CREATURE ";
  if (w.uInputsOffTurn != 0) strResult += "INPUT-REACHED-A-CREATURE-OFF-ITS-TURN ";
  // It reached it through the GUI's focus at the bottom of the node chain.
  if (!w.bFocusOnChain || w.bFocusElsewhere) strResult += "INPUT-NOT-ENTERING-AT-THE-NODE-CHAIN ";
  if (w.fFarthest < 20.0f) strResult += "THE-CREATURE-DID-NOT-WALK[" + std::to_string(w.fFarthest) + "] ";
  if (bRecord) {
    if (ReplayProgramCount(strLog, "Key script: key ") != 6) strResult += "NOT-EVERY-SCRIPTED-KEY-GIVEN ";
    ReplayFile file;
    std::ifstream in(ReplayFolder() / "first.pqxr", std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (FAILED(file.ParseBytes(bytes.data(), bytes.size()))) {
      strResult += "NO-REPLAY-FILE ";
    } else {
      if (file.CountChunks(ReplayFile::kChunk_Input) == 0) strResult += "NO-INPUT-RECORDED ";
      // The inputs of the last turn, which no turn start followed, reached
      // the disk as the match ended and the program quit. The match ends in
      // the turn that took the person's last creature: no further turn
      // starts (and files every input) once one side has lost.
      const uint32_t uHeld = w.uFiledInputs + w.uPendingInputs;
      if (w.uPendingInputs == 0) strResult += "THE-LAST-TURN-HAD-NO-INPUT ";
      if (ReplayProgramInputRecords(file) < uHeld)
        strResult += "INPUTS-LOST[" + std::to_string(ReplayProgramInputRecords(file)) + "<" +
                     std::to_string(uHeld) + "] ";
      if (file.CountChunks(ReplayFile::kChunk_Snapshot) < 4) strResult += "TOO-FEW-SNAPSHOTS ";
      if (file.CountChunks(ReplayFile::kChunk_MatchSpec) != 1) strResult += "NO-MATCHSPEC ";
    }
  } else {
    // Every recorded snapshot and random state was compared and agreed, and
    // every recorded input was played.
    if (!w.bReplaySeen) strResult += "NO-PLAYBACK ";
    if (w.uCompares < 4 || w.uRandomCompares < 4) strResult += "TOO-FEW-COMPARISONS ";
    if (w.uDesyncs != 0 || w.uRefused != 0 || w.uRandomMismatches != 0)
      strResult += "DIFFERENCES[" + std::to_string(w.uDesyncs) + "," + std::to_string(w.uRefused) + "," +
                   std::to_string(w.uRandomMismatches) + "] ";
    if (ReplayProgramCount(strLog, "Replay desync") != 0) strResult += "DESYNC-REPORTED ";
    if (ReplayProgramCount(strLog, "diff == 0") != 0) strResult += "RANDOM-STATE-DIFFERS ";
    // The level's recorded seed is the one in force: nothing refuses it.
    if (ReplayProgramCount(strLog, "level seed") != 0) strResult += "LEVEL-SEED-REFUSED ";
    if (w.bInputsLeft) strResult += "INPUTS-NOT-ALL-PLAYED ";
    if (ReplayProgramCount(strLog, "Key script: key ") != kPlaybackKeys) strResult += "NOT-EVERY-LIVE-KEY-GIVEN ";
  }
  std::ofstream(pszCourse) << ReplayProgramMatchLines(strLog);
  // Where the walk took the creature, to a hundredth of a unit.
  std::ofstream(pszWalk) << std::lround(w.fFarthest * 100.0f) << "\n";
  {
    std::ofstream ticks(pszTicks);
    for (const uint32_t uHash : w.tickHashes) ticks << uHash << "\n";
  }
  std::fprintf(stderr, "%s\n", strResult.empty() ? "REPLAY-RUN-OK" : strResult.c_str());
  std::fflush(stderr);
  std::_Exit(iExit);
}

std::string ReplayProgramReadFile(const char* pszPath) {
  std::ifstream in(pszPath);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::vector<uint32_t> ReplayProgramReadTicks(const char* pszPath) {
  std::ifstream in(pszPath);
  std::vector<uint32_t> ticks;
  for (uint32_t uHash = 0; in >> uHash;) ticks.push_back(uHash);
  return ticks;
}

TEST(QtShellReplayProgramTest, ScriptedKeysMoveTheHumanTeamsCreatureAndTheRecordedMatchPlaysBackTheSame) {
  // (Each run's child process runs this body again up to its own run: the
  // body's own steps must not undo what the first run left.)
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(ReplayProgramRun(true, "shellreplay_record_course.txt", "shellreplay_record_walk.txt",
                               "shellreplay_record_ticks.txt"),
              ::testing::ExitedWithCode(0), "REPLAY-RUN-OK");
  ASSERT_TRUE(fs::exists(ReplayFolder() / "first.pqxr"));
  EXPECT_EXIT(ReplayProgramRun(false, "shellreplay_play_course.txt", "shellreplay_play_walk.txt",
                               "shellreplay_play_ticks.txt"),
              ::testing::ExitedWithCode(0), "REPLAY-RUN-OK");
  const std::string strRecorded = ReplayProgramReadFile("shellreplay_record_course.txt");
  EXPECT_GT(ReplayProgramCount(strRecorded, "TurnLogic: turn "), 4u);
  EXPECT_EQ(ReplayProgramReadFile("shellreplay_play_course.txt"), strRecorded);
  EXPECT_EQ(ReplayProgramReadFile("shellreplay_play_walk.txt"),
            ReplayProgramReadFile("shellreplay_record_walk.txt"));
  // The playback passes through the recording's logical state at every
  // tick of the round.
  const std::vector<uint32_t> recorded = ReplayProgramReadTicks("shellreplay_record_ticks.txt");
  const std::vector<uint32_t> played = ReplayProgramReadTicks("shellreplay_play_ticks.txt");
  EXPECT_GT(recorded.size(), 60u * 60u);
  // (The hashes follow the state: a round's ticks do not all hash alike.)
  EXPECT_GT(std::set<uint32_t>(recorded.begin(), recorded.end()).size(), 1u);
  EXPECT_EQ(played.size(), recorded.size());
  const auto differs = std::mismatch(recorded.begin(), recorded.end(), played.begin(), played.end());
  EXPECT_TRUE(differs.first == recorded.end() || differs.second == played.end())
      << "the playback differs from tick " << (differs.first - recorded.begin()) << " of " << recorded.size();
  for (const char* pszPath :
       {"shellreplay_record", "shellreplay_play", "shellreplay_record_course.txt", "shellreplay_play_course.txt",
        "shellreplay_record_walk.txt", "shellreplay_play_walk.txt", "shellreplay_record_ticks.txt",
        "shellreplay_play_ticks.txt"})
    fs::remove_all(pszPath);
  fs::remove_all(ReplayFolder());
}

}  // namespace
