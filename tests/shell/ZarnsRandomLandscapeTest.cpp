// The program as `zarns` runs it with "UserSeed" set and the level baked at
// load: the seed's rules pick the farm theme and its seed template, the
// random-landscape service asks for the generation, the generator grows
// the landscape on its worker thread from the farm's random groups, the
// loading scene bakes the generated world in memory and the match plays to
// a winner on it. The same seed gives the same landscape, land and match
// on one job thread or four; another seed gives another landscape.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/shell/ShellProgramRun.h"
#include "tests/shell/ZarnsProcessSupport.h"

namespace {

// The farm (theme field 1) with world seed 777, and the same theme with
// world seed 123.
constexpr const char* kFarmSeed = "4294968073";
constexpr const char* kOtherFarmSeed = "4294967419";
// The longest a run may take on a quiet machine (stretched by the load
// factor): a match to its winner takes a small part of it.
constexpr const char* kMostSeconds = "400";

struct SeedRun {
  std::string strGenerated;  // the generator's line from "generated seed"
  std::string strBaked;      // the loading scene's line from "level '"
  std::string strMarks;
  std::vector<std::string> tickSums;
  int iExit = -1;
  std::string strHowFar;  // how far the run got: its time, ceiling, turns and last line
};

// One run in a death test's child: the options of the copy set to bake
// "IslandWorld" at load with the user seed, the tick sums written to a
// file, on the given number of job threads.
SeedRun RunSeed(const char* pszTag, const char* pszSeed, const char* pszJobThreads) {
  const std::string strOut = std::string(pszTag) + "_lines.txt";
  const std::string strSums = std::filesystem::absolute(std::string(pszTag) + "_ticksums.txt").string();
  std::filesystem::remove(strSums);
  EXPECT_EXIT(
      {
        setenv("ZARNS_JOB_THREADS", pszJobThreads, 1);
        bool bOptions = false;
        std::string strLog;
        const auto start = std::chrono::steady_clock::now();
        const int iExit = shelltest::RunProgramOnDataCopy(
            (std::string(pszTag) + "_data").c_str(), kMostSeconds, nullptr, strLog,
            [&](const std::filesystem::path& root) {
              const std::filesystem::path options = root / "Scripts" / "GameOptions.txt";
              std::ifstream in(options);
              std::string s((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
              in.close();
              const auto replace = [&s](const std::string& from, const std::string& to) {
                const size_t uAt = s.find(from);
                if (uAt == std::string::npos) return false;
                s.replace(uAt, from.size(), to);
                return true;
              };
              bOptions = replace("AutoBakeWorld = false;",
                                 std::string("AutoBakeWorld = true;\n    UserSeed = \"") + pszSeed + "\";") &&
                         replace("AutoLoadLevel = \"FirstWorld\";", "AutoLoadLevel = \"IslandWorld\";");
              std::filesystem::remove(options);
              std::ofstream(options) << s;
              std::ofstream(root / "Default.cfg")
                  << "/RUNMODE:GAME_ONLY /QUITAFTER:" << shelltest::ScaledSeconds(kMostSeconds)
                  << " /TICKSUMS:" << strSums << "\n";
            });
        // The parent says how far a run got that failed, whatever the child
        // wrote on its own standard error.
        zarnstest::RunResult run;
        run.iExitCode = iExit;
        run.dSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        run.dCeiling = std::atof(kMostSeconds) * shelltest::LoadFactor();
        run.strOutput = strLog;
        // The child runs nothing but the program: its CPU time is the run's.
        if (rusage usage{}; ::getrusage(RUSAGE_SELF, &usage) == 0) {
          run.dUserSeconds = static_cast<double>(usage.ru_utime.tv_sec) + usage.ru_utime.tv_usec / 1e6;
          run.dSystemSeconds = static_cast<double>(usage.ru_stime.tv_sec) + usage.ru_stime.tv_usec / 1e6;
        }
        std::ofstream out(strOut);
        // The first error the run logged, the reason a run stopped early.
        const size_t uError = strLog.find("[50] ");
        const std::string strError =
            uError == std::string::npos
                ? "none"
                : strLog.substr(uError, strLog.find('\n', uError) - uError).substr(0, 300);
        std::string strHowFar =
            "exit " + std::to_string(iExit) + ", " + run.HowFar() + "; first error: " + strError;
        std::replace(strHowFar.begin(), strHowFar.end(), '\n', ' ');  // one line of the file
        out << "HOWFAR " << strHowFar << "\n";
        if (!bOptions) out << "OPTIONS-NOT-CHANGED\n";
        out << "MARKS " << shelltest::WinnerAndCleanShutdownMarks(strLog) << "\n";
        std::istringstream lines(strLog);
        for (std::string strLine; std::getline(lines, strLine);) {
          for (const char* pszMarker : {"generated seed", "LoadingScreen: level '", "cannot be read"})
            if (strLine.find(pszMarker) != std::string::npos)
              out << strLine.substr(strLine.find(pszMarker)) << "\n";
        }
        out << "EXIT " << iExit << "\n";
        out.close();
        std::fprintf(stderr, "RANDOM-LANDSCAPE-%s\n", iExit == 0 ? "OK" : "FAILED");
        std::fflush(stderr);
        std::_Exit(iExit);
      },
      ::testing::ExitedWithCode(0), "RANDOM-LANDSCAPE-OK");
  SeedRun run;
  run.strHowFar = "no line of the run was kept";
  for (const std::string& s : shelltest::ReadLines(strOut.c_str())) {
    if (s.rfind("generated seed", 0) == 0) run.strGenerated = s;
    if (s.rfind("LoadingScreen: level '", 0) == 0) run.strBaked = s;
    if (s.rfind("MARKS ", 0) == 0) run.strMarks = s.substr(6);
    if (s.rfind("EXIT ", 0) == 0) run.iExit = std::atoi(s.c_str() + 5);
    if (s.rfind("HOWFAR ", 0) == 0) run.strHowFar = s.substr(7);
    EXPECT_EQ(s.find("OPTIONS-NOT-CHANGED"), std::string::npos);
    EXPECT_EQ(s.find("cannot be read"), std::string::npos) << s;
  }
  run.tickSums = shelltest::ReadLines(strSums.c_str());
  return run;
}

TEST(ZarnsRandomLandscapeTest, AUserSeedGrowsTheSameLandscapeAndMatchOnOneOrFourJobThreads) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const SeedRun first = RunSeed("random_landscape_a", kFarmSeed, "4");
  const SeedRun again = RunSeed("random_landscape_b", kFarmSeed, "1");
  const SeedRun other = RunSeed("random_landscape_c", kOtherFarmSeed, "4");
  for (const SeedRun* p : {&first, &again, &other}) {
    EXPECT_EQ(p->iExit, 0) << p->strHowFar;
    EXPECT_EQ(p->strMarks, "") << p->strHowFar;
  }
  // The farm's random groups grew from the seed template: pieces were
  // placed, named by group and variant, and the land baked from them.
  ASSERT_NE(first.strGenerated, "");
  EXPECT_NE(first.strGenerated.find("(theme farm, world seed 777"), std::string::npos) << first.strGenerated;
  EXPECT_NE(first.strGenerated.find("[FarmPlains/"), std::string::npos) << first.strGenerated;
  EXPECT_EQ(first.strGenerated.find(" 0 pieces placed"), std::string::npos) << first.strGenerated;
  ASSERT_NE(first.strBaked, "");
  EXPECT_NE(first.strBaked.find("baked from the generated landscape"), std::string::npos) << first.strBaked;
  EXPECT_EQ(first.strBaked.find(" 0 land pixels"), std::string::npos) << first.strBaked;
  // The same seed: the same pieces, tree, land and every tick of the match.
  EXPECT_EQ(again.strGenerated, first.strGenerated);
  EXPECT_EQ(again.strBaked, first.strBaked);
  EXPECT_FALSE(first.tickSums.empty());
  EXPECT_EQ(again.tickSums, first.tickSums);
  // Another world seed: another landscape.
  ASSERT_NE(other.strGenerated, "");
  EXPECT_NE(other.strGenerated.find("world seed 123"), std::string::npos) << other.strGenerated;
  const auto checksum = [](const std::string& s) { return s.substr(s.find("tree checksum")); };
  EXPECT_NE(checksum(other.strGenerated), checksum(first.strGenerated));
}

}  // namespace
