// The load factor that stretches the program tests' wall-clock ceilings:
// from a calibration run's ticks and seconds, and from the processors a
// pinned suite may use.
#include "tests/shell/ShellLoadFactor.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

namespace shell_load_factor_test {
namespace {

TEST(ShellLoadFactorTest, ACalibrationRunsRateGivesTheFactorWithinItsBounds) {
  struct Case {
    double dTicks, dSeconds, dFactor;
  } const kCases[] = {
      {shelltest::kQuietTicksPerSecond * 10.0, 10.0, 1.0},  // a quiet machine
      {shelltest::kQuietTicksPerSecond * 10.0, 30.0, 3.0},  // a third of the rate
      {shelltest::kQuietTicksPerSecond * 10.0, 1.0, 1.0},   // faster than quiet: never below 1
      {10.0, 1000.0, shelltest::kMostLoadFactor},           // hardly running: capped
      {0.0, 10.0, shelltest::kMostLoadFactor},              // a run that played no tick
      {1000.0, 0.0, shelltest::kMostLoadFactor},            // or took no time
  };
  for (const Case& c : kCases)
    EXPECT_DOUBLE_EQ(shelltest::LoadFactorOf(c.dTicks, c.dSeconds), c.dFactor) << c.dTicks << " ticks in " << c.dSeconds << " s";
}

// A suite pinned to fewer processors than the machine has divides the load
// by the processors it may use: pinned to one, a child counts one.
TEST(ShellLoadFactorTest, APinnedProcessCountsOnlyTheProcessorsItMayRunOn) {
  cpu_set_t set;
  CPU_ZERO(&set);
  ASSERT_EQ(::sched_getaffinity(0, sizeof set, &set), 0);
  ASSERT_EQ(shelltest::RunnableProcessors(), CPU_COUNT(&set));
  int iFirst = 0;
  while (!CPU_ISSET(iFirst, &set)) ++iFirst;
  const pid_t pid = ::fork();
  ASSERT_NE(pid, -1);
  if (pid == 0) {
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(iFirst, &one);
    if (::sched_setaffinity(0, sizeof one, &one) != 0) ::_exit(2);
    ::_exit(shelltest::RunnableProcessors() == 1 ? 0 : 1);
  }
  int iStatus = 0;
  ASSERT_EQ(::waitpid(pid, &iStatus, 0), pid);
  ASSERT_TRUE(WIFEXITED(iStatus));
  EXPECT_EQ(WEXITSTATUS(iStatus), 0) << "2: the child could not be pinned; 1: it counted more than one";
}

}  // namespace
}  // namespace shell_load_factor_test
