// The suite's one recorded play of the unchanged first match. A whole
// match in the sanitised build takes minutes, so the tests that read the
// first match's log, tallies, tick sums or replay share one play of it:
// CTest's fixture entry (test_shell_QtShellFirstMatchRun) plays it at the
// suite's start into the folder CTest names (ZARNS_SHARED_RUN), and the
// tests that need it read it there. It is one match, played live and then
// played back, by two runs of `zarns` one after the other on copies of the
// build's data folder:
//   many  the live match on four job threads (ZARNS_JOB_THREADS=4), writing
//         its per-tick logical checksums (many_ticksums.txt), recording the
//         match (replays/first.pqxr) and checking for leaks at its exit; its
//         log is many_output.txt;
//   one   the recording played back (on a copy of it) on a single job thread
//         (ZARNS_JOB_THREADS=1): the computer teams think again as they
//         did, on one thread, and the playback compares what it plays with
//         the recording. It writes its tick sums (one_ticksums.txt),
//         checking the checksums' kept hashes every 16 ticks
//         (ZARNS_TICKSUMS_CHECK: a stale one is logged as a write that left
//         no mark); its log is one_output.txt.
// So the tests that compare one job thread with many, and the playback with
// the recording, read one match played twice instead of three.
// The live run also measures how fast this machine runs the program now
// (ShellLoadFactor.h). A test program started by hand, outside CTest, plays
// it below its working folder the first time a test asks.
#pragma once

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/shell/ShellLoadFactor.h"
#include "tests/shell/ZarnsProcessSupport.h"

namespace shelltest {

struct FirstMatchRun {
  std::filesystem::path folder;
  std::string strError;  // why there is no run; empty when there is one
  int iManyExit = -1, iOneExit = -1;
  std::string strManyLog, strOneLog;
  std::filesystem::path manyTicks, oneTicks;  // the tick-sum files
  std::filesystem::path replays;              // the replay folder, holding "first.pqxr"
};

// No whole first match in any build is this long at a quiet machine's rate
// (its round has a time limit): the ceiling of a run that plays it,
// stretched by load.
constexpr double kFirstMatchQuietSeconds = 900.0;
// The shared run comes before any measure of the machine: it may take as
// long as its logs keep growing, up to an hour, and a log that stands still
// for five minutes is a hung run.
constexpr double kFirstMatchStallSeconds = 300.0;
constexpr double kFirstMatchMostSeconds = 3600.0;

namespace firstmatchrun_detail {

inline std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// What identifies the program that played: a run of another build is stale.
inline std::string BinaryStamp() {
  const char* pszBinary = std::getenv("ZARNS_BINARY");
  struct stat st = {};
  if (pszBinary == nullptr || ::stat(pszBinary, &st) != 0) return "no program";
  return std::string(pszBinary) + " " + std::to_string(st.st_size) + " " + std::to_string(st.st_mtim.tv_sec) +
         "." + std::to_string(st.st_mtim.tv_nsec);
}

inline size_t CountTickLines(const std::filesystem::path& path) {
  std::ifstream in(path);
  size_t uLines = 0;
  for (std::string s; std::getline(in, s);)
    if (!s.empty() && s[0] != '#') ++uLines;
  return uLines;
}

}  // namespace firstmatchrun_detail

// Plays the shared run into its folder, anew: the fixture's work. Answers
// an empty text when both runs ended by themselves, else what went wrong
// (and how far each got). The folder's "done" file is written last, so a
// play cut short leaves no run that looks whole.
inline std::string PlayFirstMatchRun() {
  namespace fs = std::filesystem;
  const fs::path folder = SharedRunFolder();
  fs::remove_all(folder);
  fs::create_directories(folder);
  // The copies live beside the results; only the results stay.
  const fs::path cwd = fs::current_path();
  fs::current_path(folder);
  std::string strError;
  {
    zarnstest::ScratchData many("many");
    zarnstest::ScratchData one("one");
    // The shipped configuration ends a run after 40 s of wall time; these
    // end with their match, and the wait's ceiling stops a hung one.
    const std::string strQuit =
        "/RUNMODE:GAME_ONLY /QUITAFTER:" + ScaledSeconds(kFirstMatchMostSeconds) + "\n";
    many.Write("Default.cfg", strQuit);
    one.Write("Default.cfg", strQuit);
    const fs::path replays = folder / "replays";
    const fs::path manyTicks = folder / "many_ticksums.txt", oneTicks = folder / "one_ticksums.txt";
    // The run whose log the tallies read also looks for leaks at its exit
    // (the other process runs skip that check to save time).
    const char* pszAsan = std::getenv("ASAN_OPTIONS");
    const auto startedMany = many.Start(
        {"/TICKSUMS:" + manyTicks.string(), "/REPLAYFOLDER:" + replays.string(), "/REPLAYRECORD:first"},
        {std::string("ASAN_OPTIONS=") + (pszAsan != nullptr ? pszAsan : "") + ":detect_leaks=1",
         "ZARNS_JOB_THREADS=4"});
    const zarnstest::RunResult runMany =
        many.WaitWhileLogging(startedMany, kFirstMatchStallSeconds, kFirstMatchMostSeconds);
    std::ofstream(folder / "many_output.txt", std::ios::binary) << runMany.strOutput;
    // The playback reads a copy of the recording: the shared one stays as
    // it was recorded for its other readers.
    zarnstest::RunResult runOne;
    const fs::path playbackReplays = one.Root() / "replays";
    std::error_code ec;
    if (!runMany.bHung && runMany.iExitCode == 0 && fs::is_regular_file(replays / "first.pqxr"))
      fs::copy(replays, playbackReplays, fs::copy_options::recursive, ec);
    if (fs::is_regular_file(playbackReplays / "first.pqxr")) {
      const auto startedOne = one.Start({"/TICKSUMS:" + oneTicks.string(), "/REPLAYFOLDER:" + playbackReplays.string(),
                                         "/REPLAYPLAYBACK:first"},
                                        {"ZARNS_JOB_THREADS=1", "ZARNS_TICKSUMS_CHECK=16"});
      runOne = one.WaitWhileLogging(startedOne, kFirstMatchStallSeconds, kFirstMatchMostSeconds);
    } else {
      runOne.strOutput = "not played: the live run left no recording to play back\n";
    }
    std::ofstream(folder / "one_output.txt", std::ios::binary) << runOne.strOutput;
    for (const zarnstest::RunResult* pRun : {&runMany, static_cast<const zarnstest::RunResult*>(&runOne)})
      if (pRun->bHung || pRun->iExitCode != 0)
        strError +=
            std::string(pRun == &runMany ? "the live run on every job thread" : "the playback on one job thread") +
            " exited " + std::to_string(pRun->iExitCode) + ": " + pRun->HowFar() + "\n";
    // The machine's rate now: the ticks of the match over the wall time of
    // the live run that played them.
    WriteCalibration(static_cast<double>(firstmatchrun_detail::CountTickLines(manyTicks)), runMany.dSeconds);
    std::ofstream(folder / "exits.txt") << runMany.iExitCode << " " << runOne.iExitCode << "\n";
  }
  fs::current_path(cwd);
  if (strError.empty()) std::ofstream(folder / "done") << firstmatchrun_detail::BinaryStamp() << "\n";
  return strError;
}

// The shared run, read from its folder. Under CTest the fixture has played
// it; by hand it is played here when its folder holds no whole run of this
// program.
inline FirstMatchRun ReadFirstMatchRun() {
  namespace fs = std::filesystem;
  FirstMatchRun run;
  run.folder = SharedRunFolder();
  const bool bUnderCTest = std::getenv("ZARNS_SHARED_RUN") != nullptr;
  const std::string strStamp = firstmatchrun_detail::ReadText(run.folder / "done");
  if (strStamp != firstmatchrun_detail::BinaryStamp() + "\n") {
    if (bUnderCTest) {
      run.strError = "no whole shared run of the first match in " + run.folder.string() +
                     " (its fixture, test_shell_QtShellFirstMatchRun, did not pass or did not run)";
      return run;
    }
    run.strError = PlayFirstMatchRun();
    if (!run.strError.empty()) return run;
  }
  std::ifstream(run.folder / "exits.txt") >> run.iManyExit >> run.iOneExit;
  run.strManyLog = firstmatchrun_detail::ReadText(run.folder / "many_output.txt");
  run.strOneLog = firstmatchrun_detail::ReadText(run.folder / "one_output.txt");
  run.manyTicks = run.folder / "many_ticksums.txt";
  run.oneTicks = run.folder / "one_ticksums.txt";
  run.replays = run.folder / "replays";
  return run;
}

}  // namespace shelltest
