// How much slower than a quiet machine the program runs here and now. The
// suite's shared first match (FirstMatchRun.h, played once at the suite's
// start) measures its ticks per wall second and writes the factor into its
// folder; the program tests stretch their wall-clock ceilings by it, so
// that a loaded or small machine gives a run as many ticks as a quiet one.
// Waits end on logical progress (the match's end, a tick count); the
// ceilings only stop a run that has hung. Load that grows after the
// calibration stretches them too (CurrentLoadFactor).
#pragma once

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace shelltest {

// Where the suite's shared first match is played and read: CTest names it
// (see CMakeLists.txt); a test program started by hand plays it below its
// working folder.
inline std::filesystem::path SharedRunFolder() {
  const char* pszFolder = std::getenv("ZARNS_SHARED_RUN");
  return pszFolder != nullptr && *pszFolder != '\0' ? std::filesystem::path(pszFolder)
                                                    : std::filesystem::absolute("first_match_run");
}

// The sanitised build's ticks per wall second on a quiet machine: the rate
// the tests' own seconds were chosen for. Measured as the first match's
// ticks (27,342, boot included) over the CPU time of its run on one job
// thread with its tick sums (121 s: 226 ticks a second), which is its wall
// time on a core of its own.
constexpr double kQuietTicksPerSecond = 225.0;
// A factor above this is a machine that hardly runs the program at all:
// the ceilings stop there rather than wait for hours.
constexpr double kMostLoadFactor = 20.0;

inline std::filesystem::path CalibrationFile() { return SharedRunFolder() / "calibration.txt"; }

// The factor from the ticks a run played in the wall seconds it took.
inline double LoadFactorOf(double dTicks, double dSeconds) {
  if (!(dTicks > 0.0) || !(dSeconds > 0.0)) return kMostLoadFactor;
  return std::clamp(kQuietTicksPerSecond / (dTicks / dSeconds), 1.0, kMostLoadFactor);
}

inline void WriteCalibration(double dTicks, double dSeconds) {
  std::ofstream(CalibrationFile()) << "ticks " << static_cast<long long>(dTicks) << " seconds " << dSeconds
                                   << " factor " << LoadFactorOf(dTicks, dSeconds) << "\n";
}

// The factor the suite measured at its start; 1 before any calibration
// (a test run by hand on a machine it knows).
inline double CalibratedLoadFactor() {
  std::ifstream in(CalibrationFile());
  long long iTicks = 0;
  double dSeconds = 0.0, dFactor = 0.0;
  std::string strTicks, strSeconds, strFactor;
  if (!(in >> strTicks >> iTicks >> strSeconds >> dSeconds >> strFactor >> dFactor) || strFactor != "factor")
    return 1.0;
  return std::clamp(dFactor, 1.0, kMostLoadFactor);
}

// The processors this process may run on: the ones its affinity leaves it
// (a suite pinned by `taskset -c 0,1` has two however many the machine
// has), else the processors online.
inline long RunnableProcessors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return CPU_COUNT(&set);
  return ::sysconf(_SC_NPROCESSORS_ONLN);
}

// How many times over the processors a run may use are asked for now (the
// last minute's load average over RunnableProcessors): a run gets that much
// less of one than on an idle machine. Load that comes after the suite's
// start is not in its calibration. The load average is the whole
// machine's, so a pinned suite on a machine busy elsewhere counts as more
// loaded than it is: its ceilings come out longer, never shorter.
inline double CurrentLoadFactor() {
  double adLoad[1] = {0.0};
  const long iProcessors = RunnableProcessors();
  if (::getloadavg(adLoad, 1) != 1 || iProcessors < 1) return 1.0;
  return std::clamp(adLoad[0] / static_cast<double>(iProcessors), 1.0, kMostLoadFactor);
}

// The slower of the two: as measured at the suite's start, or as loaded now.
inline double LoadFactor() { return std::max(CalibratedLoadFactor(), CurrentLoadFactor()); }

// Seconds stretched by the factor, as text for "/QUITAFTER:".
inline std::string ScaledSeconds(double dSeconds) {
  char acText[32];
  std::snprintf(acText, sizeof acText, "%.6g", dSeconds * LoadFactor());
  return acText;
}
inline std::string ScaledSeconds(const char* pszSeconds) { return ScaledSeconds(std::atof(pszSeconds)); }

}  // namespace shelltest
