// The program as `zarns` starts headless, up to its first match's running
// round: every "<name>: least form, <what it cannot do>" line of its log,
// taken without the log's level and channel, sorted, is the list in
// tests/shell/golden/LeastForms.txt. The list is what the program says is
// still missing; a change that completes a subsystem (or cuts its line
// down) updates the file in the same commit. To write it anew from the run,
// run this test with ZARNS_WRITE_GOLDEN=1.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "tests/shell/ZarnsProcessSupport.h"
#include "tests/support/SourceData.h"

namespace {

using zarnstest::RunResult;
using zarnstest::ScratchData;

constexpr const char* kLeastForm = ": least form";

// "[20] GameApp: PhysicsMan: least form, ..." -> "PhysicsMan: least form, ...";
// a line without the log's prefix stays as it is. Empty for a line that is
// no least form's.
std::string LeastFormsLine(std::string strLine) {
  if (!strLine.empty() && strLine.back() == '\r') strLine.pop_back();
  const size_t uAt = strLine.find(kLeastForm);
  if (uAt == std::string::npos) return {};
  size_t uStart = 0;
  if (strLine.rfind("[", 0) == 0) {
    const size_t uClose = strLine.find("] ");
    if (uClose != std::string::npos && uClose < uAt) uStart = uClose + 2;
  }
  // The channel's name, when one stands before the subsystem's own.
  const size_t uColon = strLine.find(": ", uStart);
  if (uColon != std::string::npos && uColon < uAt) uStart = uColon + 2;
  return strLine.substr(uStart);
}

std::vector<std::string> LeastFormsOf(const std::string& strLog) {
  std::vector<std::string> lines;
  std::istringstream in(strLog);
  for (std::string s; std::getline(in, s);)
    if (std::string strLine = LeastFormsLine(s); !strLine.empty()) lines.push_back(strLine);
  std::sort(lines.begin(), lines.end());
  return lines;
}

std::string LeastFormsGoldenPath() {
  return std::filesystem::path(test_support::SourceDataFolder() + "/../tests/shell/golden/LeastForms.txt")
      .lexically_normal()
      .string();
}

TEST(ZarnsLeastFormsTest, TheLogPrefixIsTakenOffAndOtherLinesAreLeftOut) {
  const struct {
    const char* pszLine;
    const char* pszExpected;
  } kCases[] = {
      {"[20] GameApp: CameraMan: least form, no input events", "CameraMan: least form, no input events"},
      {"[40] FadeMan: FadeMan: least form, no fade shape", "FadeMan: least form, no fade shape"},
      {"[20] GameApp: Device lighting: least form, unlit", "Device lighting: least form, unlit"},
      {"SystemSteam: least form, no achievements", "SystemSteam: least form, no achievements"},
      {"Gui item factories: least form, a: b", "Gui item factories: least form, a: b"},
      {"[20] Match: TurnLogic: turn 1, team 1", ""},
      {"", ""},
  };
  for (const auto& c : kCases) EXPECT_EQ(LeastFormsLine(c.pszLine), c.pszExpected) << c.pszLine;
}

TEST(ZarnsLeastFormsTest, TheStartUpNamesWhatIsStillMissingAsTheGoldenListHoldsIt) {
  ScratchData data("least_forms");
  data.Write("Default.cfg", "/RUNMODE:GAME_ONLY /QUITAFTER:900\n");
  // Every least form has said so once the first round runs: the run is
  // ended there (its shutdown names none).
  bool bSent = false;
  const RunResult run = zarnstest::RunToTheFirstRound(data, bSent);
  ASSERT_TRUE(bSent) << "the first round never ran\n" << run.strOutput;
  ASSERT_FALSE(run.bHung) << run.HowFar();
  // Ended by the signal, through the clean shutdown: 128 + SIGTERM.
  ASSERT_EQ(run.iExitCode, 128 + SIGTERM) << run.strOutput;
  ASSERT_NE(run.strOutput.find("SIGTERM received"), std::string::npos) << run.strOutput;
  const std::vector<std::string> lines = LeastFormsOf(run.strOutput);
  ASSERT_FALSE(lines.empty()) << run.strOutput;

  // Each subsystem says it once.
  for (size_t i = 1; i < lines.size(); ++i) EXPECT_NE(lines[i], lines[i - 1]) << "said twice";

  if (const char* pszWrite = std::getenv("ZARNS_WRITE_GOLDEN"); pszWrite != nullptr && *pszWrite == '1') {
    std::ofstream out(LeastFormsGoldenPath());
    for (const std::string& s : lines) out << s << "\n";
    GTEST_SKIP() << "golden written: " << LeastFormsGoldenPath() << " (" << lines.size() << " lines)";
  }
  std::vector<std::string> golden;
  {
    std::ifstream in(LeastFormsGoldenPath());
    for (std::string s; std::getline(in, s);)
      if (!s.empty()) golden.push_back(s);
  }
  ASSERT_FALSE(golden.empty()) << "no golden list at " << LeastFormsGoldenPath();
  std::sort(golden.begin(), golden.end());

  std::vector<std::string> added, gone;
  std::set_difference(lines.begin(), lines.end(), golden.begin(), golden.end(), std::back_inserter(added));
  std::set_difference(golden.begin(), golden.end(), lines.begin(), lines.end(), std::back_inserter(gone));
  std::string strDiff;
  for (const std::string& s : gone) strDiff += "  - " + s + "\n";
  for (const std::string& s : added) strDiff += "  + " + s + "\n";
  EXPECT_TRUE(strDiff.empty())
      << "The start-up's least-form lines differ from " << LeastFormsGoldenPath()
      << " (- only in the file, + only in the run).\nWhen a subsystem is completed or its line is cut down, "
         "update the file in the same commit (run this test with ZARNS_WRITE_GOLDEN=1 to write it from the "
         "run); a line that appeared names something the program now claims it cannot do.\n"
      << strDiff;
}

}  // namespace
