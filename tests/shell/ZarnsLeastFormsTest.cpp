// The program as `zarns` starts headless, up to its first match's running
// round: every "<name>: least form, <what it cannot do>" line of its log,
// taken without the log's level and channel, sorted, is the list in
// tests/shell/golden/LeastForms.txt. The list is what the program says is
// still missing; a change that completes a subsystem (or cuts its line
// down) updates the file in the same commit. To write it anew from the run,
// run this test with ZARNS_WRITE_GOLDEN=1.
// The drawn match's subsystems (the render manager, the particle library,
// the post-processor, the fades, the HUD, the camera, the base mesh and the
// creature's poser) are held apart: none of them may say it is a least
// form, except the few the test names as still to be completed (each with
// what it still lacks), and those must still say so, so that the list
// shrinks in the commit that completes one. The run lists any still there.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cstdio>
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

// The start-up run, once for the tests that read it.
const RunResult& StartUpRun() {
  static const RunResult s_run = [] {
    ScratchData data("least_forms");
    data.Write("Default.cfg", "/RUNMODE:GAME_ONLY /QUITAFTER:900\n");
    // Every least form has said so once the first round runs: the run is
    // ended there (its shutdown names none).
    bool bSent = false;
    RunResult run = zarnstest::RunToTheFirstRound(data, bSent);
    if (!bSent) run.strOutput = "the first round never ran\n" + run.strOutput;
    run.bHung = run.bHung || !bSent;
    return run;
  }();
  return s_run;
}

// The drawn match's subsystems, by the start of their least-form line.
constexpr const char* kDrawnMatchSubsystems[] = {
    "XOpenGLRenderManager: least form", "ParticleEmitterLibrary: least form", "PostProcessor: least form",
    "FadeMan: least form",             "ZarnHUDMan: least form",             "CameraMan: least form",
    "BaseMesh: least form",            "ZarnPoser: least form",
};

// Those still to be completed, and what each still lacks.
struct StillLeastForm {
  const char* pszLine;
  const char* pszLacks;
};
const std::vector<StillLeastForm> kStillLeastForms = {};

// Which of the given line starts begin one of the lines.
std::vector<std::string> ThoseSaid(const std::vector<std::string>& lines, const std::vector<std::string>& starts) {
  std::vector<std::string> said;
  for (const std::string& strStart : starts)
    if (std::any_of(lines.begin(), lines.end(), [&](const std::string& s) { return s.rfind(strStart, 0) == 0; }))
      said.push_back(strStart);
  return said;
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
  // A line is said by the start it begins with, not by one that only
  // holds it.
  const std::vector<std::string> lines = {"CameraMan: least form, no keys", "OldCameraMan: least form, x",
                                          "FadeMan: least formless"};
  EXPECT_EQ(ThoseSaid(lines, {"CameraMan: least form", "BaseMesh: least form", "OldCameraMan: least form"}),
            (std::vector<std::string>{"CameraMan: least form", "OldCameraMan: least form"}));
}

TEST(ZarnsLeastFormsTest, TheStartUpNamesWhatIsStillMissingAsTheGoldenListHoldsIt) {
  const RunResult& run = StartUpRun();
  ASSERT_FALSE(run.bHung) << run.HowFar() << "\n" << run.strOutput;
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

TEST(ZarnsLeastFormsTest, TheDrawnMatchsSubsystemsSayNoLeastFormButThoseStillToBeCompleted) {
  const RunResult& run = StartUpRun();
  ASSERT_FALSE(run.bHung) << run.HowFar() << "\n" << run.strOutput;
  ASSERT_EQ(run.iExitCode, 128 + SIGTERM) << run.strOutput;
  const std::vector<std::string> said =
      ThoseSaid(LeastFormsOf(run.strOutput), {std::begin(kDrawnMatchSubsystems), std::end(kDrawnMatchSubsystems)});
  std::vector<std::string> still;
  std::string strStill;
  for (const auto& s : kStillLeastForms) {
    still.push_back(s.pszLine);
    strStill += std::string("  ") + s.pszLine + " (it lacks: " + s.pszLacks + ")\n";
  }
  std::string strSaid;
  for (const std::string& s : said) strSaid += "  " + s + "\n";
  // The list, whatever the checks find.
  std::printf("The drawn match's least forms still in the start-up log:\n%s", strSaid.c_str());
  std::sort(still.begin(), still.end());
  std::vector<std::string> sortedSaid = said;
  std::sort(sortedSaid.begin(), sortedSaid.end());
  std::vector<std::string> unexpected, completed;
  std::set_difference(sortedSaid.begin(), sortedSaid.end(), still.begin(), still.end(), std::back_inserter(unexpected));
  std::set_difference(still.begin(), still.end(), sortedSaid.begin(), sortedSaid.end(), std::back_inserter(completed));
  for (const std::string& s : unexpected)
    ADD_FAILURE() << "\"" << s << "\" is in the start-up log: the drawn match's subsystem fell back to its least form";
  for (const std::string& s : completed)
    ADD_FAILURE() << "\"" << s << "\" is no longer in the start-up log: take it out of the ones still to be completed";
  if (!unexpected.empty() || !completed.empty()) ADD_FAILURE() << "still to be completed:\n" << strStill;
}

}  // namespace
