// A level set-up saved by the editor as a binary set-up file plays as the
// game's own: the first match goes through the editor's level data (read
// from its text, saved as ".bms" with its text twin, read back from the
// binary file), the set-up read back is baked into the level again, and
// `zarns` plays it headless until its first turn is over.
#include <gtest/gtest.h>
#include <json/json.h>

#include <QString>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "editor/WE_MSLevelData.h"
#include "tests/editor/WE_MSTestSupport.h"
#include "tests/shell/ShellLoadFactor.h"
#include "tests/shell/ShellProgramRun.h"
#include "tests/shell/ZarnsProcessSupport.h"

namespace {

namespace fs = std::filesystem;

std::string SetUpFileText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(ZarnsEditorSetUpPlayTest, ABinarySetUpSavedByTheEditorPlaysItsFirstTurn) {
  zarnstest::ScratchData data("editor_setup_play");
  const fs::path match = data.Data() / "Scripts" / "MatchSpecs" / "FirstMatch.txt";
  const fs::path folder = data.Root() / "setups";
  fs::create_directories(folder);
  std::string strPlayed;
  {
    wemstest::DataRoot root(data.Data().string());
    wemstest::HostCapture host;
    WE_MSLevelData* pLevel = WE_MSLevelData::GetInstance();
    ASSERT_TRUE(pLevel->LoadFromFile(QString::fromStdString(match.string())));
    ASSERT_TRUE(pLevel->SaveToFile(QString::fromStdString((folder / "First.bms").string())));
    ASSERT_TRUE(pLevel->ResetToDefault());
    ASSERT_TRUE(pLevel->LoadFromFile(QString::fromStdString((folder / "First.bms").string())));
    Json::Value member;
    ASSERT_TRUE(pLevel->WriteToJson(member));
    strPlayed = member.asString();
    ASSERT_TRUE(pLevel->ResetToDefault());
  }
  EXPECT_EQ(SetUpFileText(folder / "First.ms"), strPlayed);
  EXPECT_NE(strPlayed.find("IsUserMission = bool\r\n        {\r\n            Value = true;"), std::string::npos);
  std::ofstream(match, std::ios::binary | std::ios::trunc) << strPlayed;
  ASSERT_TRUE(shelltest::RebakeFirstWorld(data.Data())) << "the level could not be baked with the set-up";

  const std::string kSecondTurn = "TurnLogic: turn 2, ";
  const zarnstest::RunResult run =
      data.RunUntil({"/NORENDER", "/QUITAFTER:" + shelltest::ScaledSeconds(400.0)}, {}, 900.0,
                    [&kSecondTurn](const std::string& strOutput) {
                      return strOutput.find(kSecondTurn) != std::string::npos;
                    });
  ASSERT_FALSE(run.bHung) << run.HowFar();
  EXPECT_NE(run.strOutput.find("TurnLogic: turn 1, "), std::string::npos) << run.HowFar() << run.strOutput;
  EXPECT_NE(run.strOutput.find(kSecondTurn), std::string::npos) << run.HowFar() << run.strOutput;
  // Both teams of four are in the match, placed in the world.
  for (int i = 0; i < 8; ++i) {
    const std::string strPlaced = "BaseZarnPlacerLogic: creature " + std::to_string(i) + " placed at";
    EXPECT_NE(run.strOutput.find(strPlaced), std::string::npos) << strPlaced;
  }
  EXPECT_EQ(run.strOutput.find("cannot be played"), std::string::npos) << run.strOutput;
  EXPECT_NE(run.strOutput.find("Clean shutdown"), std::string::npos) << run.strOutput;
}

}  // namespace
