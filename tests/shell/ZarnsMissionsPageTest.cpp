// The missions page plays a training mission, as `zarns` runs it on the
// shipped data from the normal start, driven by the keyboard: Enter at the
// start screen, Left and Enter on the main menu open "Missions", three Ups
// from "Back" reach the training list and Enter takes its row. The list
// leaves with the row's mission as the loading screen's context, which
// loads that mission's level (the mission table's "Training1", baked by the
// build) and starts its match as a training mission: the HUD shows the
// training's intro panel.
//
// Nobody plays the person's turn, so the run fails (the round's end, with
// no winner), and the round waits for its results. There R (the give-up)
// gives the failed run up: the round starts again from its start, the
// results go back to the HUD and the training's intro shows again.
#include <gtest/gtest.h>

#include <string>

#include "tests/shell/NormalStart.h"
#include "tests/shell/OptionsWalk.h"
#include "tests/shell/ShellLoadFactor.h"
#include "tests/shell/ShellProgramRun.h"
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
// At the failed run's results, R (key 19).
constexpr const char* kGiveUpAtTheResults = "ui 208 wait Round Results\nui 200 19 down\nui 208 19 up\n";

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

TEST(ZarnsMissionsPageTest, AFailedTrainingRunGivenUpAtItsResultsStartsItsRoundAgain) {
  ScratchData data("missions_page_give_up");
  shelltest::PrepareNormalStart(data, (std::string(kToTheTrainingMission) + kGiveUpAtTheResults).c_str());
  // The whole script's keys reach the program, in the match as at its
  // results (a front-end script stops while a match runs).
  data.Write("Default.cfg",
             "/RUNMODE:GAME_ONLY /FIXEDSTEP /KEYSCRIPT:" + (data.Data() / "keys.txt").string() + "\n");
  const RunResult run = data.RunUntil(
      {}, {}, 600.0 * shelltest::LoadFactor(),
      [](const std::string& strOutput) { return shelltest::CountIn(strOutput, kIntroShown) >= 2; });
  ASSERT_FALSE(run.bHung) << run.HowFar();
  const std::string& strLog = run.strOutput;
  // In their order: the mission played and failed, the round waiting for
  // its results, the give-up, the round's restart and the HUD with the
  // training's intro again.
  shelltest::ExpectInOrder(strLog, {"LoadingScreen: baked level 'level:/Training1.bkw' loaded", kIntroShown,
                                    "BaseRoundLogic: round over", "Flow scene 'Round Results' entered",
                                    "key 19 up", "UICB_Scene_RoundResults: the training run is given up",
                                    "BaseRoundLogic: restarting the round", "BaseRoundLogic: round running",
                                    "Flow scene 'Main Game' entered", kIntroShown});
  // The round did not end before the results had their say, and they did
  // not leave for the front end.
  const size_t uGivenUp = strLog.find("the training run is given up");
  EXPECT_EQ(strLog.substr(0, uGivenUp).find("BaseRoundLogic: round dead"), std::string::npos) << strLog;
  EXPECT_EQ(strLog.find("UICB_Scene_RoundResults: the results leave"), std::string::npos) << strLog;
  EXPECT_EQ(strLog.find("Flow scene 'Wait For Game To Quit' entered"), std::string::npos) << strLog;
}

}  // namespace
