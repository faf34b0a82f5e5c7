// The missions page plays a training mission, as `zarns` runs it on the
// shipped data from the normal start, driven by the keyboard: Enter at the
// start screen, Left and Enter on the main menu open "Missions", three Ups
// from "Back" reach the training list and Enter takes its row. The list
// leaves with the row's mission as the loading screen's context, which
// loads that mission's level (the mission table's "Training1", baked by the
// build) and starts its match as a training mission: the HUD shows the
// training's intro panel.
#include <gtest/gtest.h>

#include <string>

#include "tests/shell/NormalStart.h"
#include "tests/shell/ShellLoadFactor.h"
#include "tests/shell/ZarnsProcessSupport.h"

namespace {

using zarnstest::RunResult;
using zarnstest::ScratchData;

constexpr const char* kToTheTrainingMission = "# tick key state\n" ZARNS_START_SCREEN_KEYS
                                              "ui 70 wait Front End\n"
                                              "ui 100 203 down\nui 108 203 up\n"
                                              "ui 130 28 down\nui 138 28 up\n"
                                              "ui 138 wait Missions\n"
                                              "ui 60 200 down\nui 68 200 up\n"
                                              "ui 100 200 down\nui 108 200 up\n"
                                              "ui 140 200 down\nui 148 200 up\n"
                                              "ui 200 28 down\nui 208 28 up\n";

constexpr const char* kIntroShown = "HUD: the mission's intro panel 'MNU_TrainingIntro' shows";

TEST(ZarnsMissionsPageTest, TheTrainingRowTakenOnTheMissionsPageLoadsItsMissionsLevelAndPlaysItAsTraining) {
  ScratchData data("missions_page_training");
  shelltest::PrepareLocalMatchStart(data, kToTheTrainingMission);
  const RunResult run = data.RunUntil(
      {}, {}, 360.0 * shelltest::LoadFactor(),
      [](const std::string& strOutput) { return strOutput.find(kIntroShown) != std::string::npos; });
  ASSERT_FALSE(run.bHung) << run.HowFar();
  const std::string& strLog = run.strOutput;
  // In their order: the page, the row's mission taken, the loading screen
  // with the mission's own level, the match and its training intro.
  size_t uAt = 0;
  for (const char* pszLine :
       {"Flow scene 'Missions' entered", "List 'LST_Training' commits element 0 (13004, 1) to field 3",
        "Flow scene 'Loading' entered", "LoadingScreen: baked level 'level:/Training1.bkw' loaded",
        "Flow scene 'Main Game' entered", kIntroShown}) {
    const size_t uFound = strLog.find(pszLine, uAt);
    ASSERT_NE(uFound, std::string::npos) << "not logged in its place: " << pszLine << "\n" << strLog;
    uAt = uFound + 1;
  }
  // The level is the mission's, not the start's automatic one.
  EXPECT_EQ(strLog.find("level:/FirstWorld.bkw"), std::string::npos) << strLog;
}

}  // namespace
