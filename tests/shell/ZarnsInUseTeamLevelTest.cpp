// A level's team that a person plays takes the name and the creatures'
// names of that person's saved team in use. The save's person has three
// saved teams, the third, "Tin Hats", in use; the normal start reaches the
// local lobby by keys (which seats the list's first team, "The Invaders"),
// and the developer's landscape override makes the match the first
// level's, whose first team is made a person's and marked a player team.
// The person plays it, and the match names it and its four creatures as the
// team in use does; the computer's team keeps the level's names. (With no
// team in use the level's "Red Team" plays.) When the level's first team is
// the computer's and its second the person's, the save's person still
// plays the person's team.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/shell/KeyScriptedTurn.h"
#include "tests/shell/NormalStart.h"
#include "tests/shell/ShellLoadFactor.h"
#include "tests/shell/ShellProgramRun.h"
#include "tests/shell/ZarnsProcessSupport.h"

namespace zarns_in_use_team_level_test {
namespace {

using zarnstest::RunResult;
using zarnstest::ScratchData;

// The team of the file at the index given (the first "Earthzarn"'s, the
// second "Tapezarn"'s) becomes a person's and the level marks it a player
// team.
bool MakeATeamAPersonsPlayerTeam(std::string& s, unsigned uTeam, const char* pszCharacter) {
  const std::string strTeam = "[" + std::to_string(uTeam) + "] = MatchTeam\n            {\n";
  const size_t uAt = s.find(strTeam);
  if (uAt == std::string::npos || shelltest::TakeOutTheComputerCharacter(s, pszCharacter) == std::string::npos)
    return false;
  s.insert(uAt + strTeam.size(),
           "                IsPlayerTeam = bool\n                {\n"
           "                    Value = true;\n                }\n");
  return true;
}

// A third saved team after the save's two, named "Tin Hats", with eight
// creatures of its own; the save's person has it in use.
std::string SaveWithATeamInUse(std::string strSave) {
  // At the end of the list: the lobby seats the list's first team, so only
  // the team in use can name the level's team after this one.
  const std::string strListEnd = "    }\n    UsesRewardBazooka";
  const size_t uList = strSave.find(strListEnd);
  if (uList == std::string::npos) return {};
  std::string strTeam =
      "      UserTeam = {\n        TeamName = \"Tin Hats\";\n        NoUGCTeamName = \"Tin Hats\";\n"
      "        Editable = true;\n        ZarnList = {\n";
  for (const char* pszName : {"Bolt", "Sprocket", "Gasket", "Flange", "Nib", "Cog", "Shim", "Washer"})
    strTeam += std::string("        Zarn = {\n          Name = \"") + pszName +
               "\";\n          NoUGCName = \"" + pszName + "\";\n        }\n";
  strTeam += "        }\n      }\n";
  strSave.insert(uList, strTeam);
  const std::string strNone = "LastActiveTeam = \"\";";
  const size_t uAt = strSave.find(strNone);
  if (uAt == std::string::npos) return {};
  strSave.replace(uAt, strNone.size(), "LastActiveTeam = \"Tin Hats\";");
  return strSave;
}

// The match of the normal start's local lobby (two people seated, the
// save's person, the primary player, in seat 0 with its team in use) on the first level whose team of the index
// given is made a person's; the run ends once the round's teams are
// logged.
RunResult RunTheLevelWithAPersonsTeam(const char* pszScratch, unsigned uTeam, const char* pszCharacter) {
  ScratchData data(pszScratch);
  EXPECT_TRUE(shelltest::EditFirstMatchAndRebake(
      data.Data(), [&](std::string& s) { return MakeATeamAPersonsPlayerTeam(s, uTeam, pszCharacter); }))
      << "the level could not be baked with a person's team";
  const std::string strSave = SaveWithATeamInUse(data.Read("InitSave.txt"));
  EXPECT_FALSE(strSave.empty());
  data.Write("InitSave.txt", strSave);
  shelltest::PrepareLocalMatchStart(data);
  shelltest::KeepTheLevelsMatch(data);
  return data.RunUntil({}, {}, 360.0 * shelltest::LoadFactor(), [](const std::string& strOutput) {
    return strOutput.find("BaseMatchLogic: team 1 is played by") != std::string::npos;
  });
}

// The peep the log's line for the team names ("team T is played by peep
// P ..."), or -1 without the line.
int PeepOfTeam(const std::string& strLog, unsigned uTeam) {
  const std::string strLine = "BaseMatchLogic: team " + std::to_string(uTeam) + " is played by peep ";
  const size_t uAt = strLog.find(strLine);
  return uAt == std::string::npos ? -1 : std::atoi(strLog.c_str() + uAt + strLine.size());
}

TEST(ZarnsInUseTeamLevelTest, TheLevelsPersonsTeamPlaysUnderTheInUseSavedTeamsNames) {
  const RunResult run = RunTheLevelWithAPersonsTeam("in_use_team_level", 0, "Earthzarn");
  ASSERT_FALSE(run.bHung) << run.HowFar();
  const std::string& strLog = run.strOutput;
  EXPECT_NE(strLog.find("SaveGameMan: 3 saved teams of peep "), std::string::npos) << strLog;
  // The lobby's first seat, the primary player's, takes its team in use.
  EXPECT_NE(strLog.find("SetLobbyOptionTeam: playerIndex:0, optionIndex:0, TeamName:Tin Hats"), std::string::npos)
      << strLog;
  shelltest::ExpectThePrimaryPlayerSeatedOnce(strLog);
  EXPECT_NE(strLog.find("is forced by the landscape override: the match is the level's"), std::string::npos)
      << strLog;
  EXPECT_NE(strLog.find("BaseMatchLogic: team 0 \"Tin Hats\": Bolt, Sprocket, Gasket, Flange\n"),
            std::string::npos)
      << strLog;
  // The computer's team is the level's own.
  EXPECT_NE(strLog.find("BaseMatchLogic: team 1 \"Blue Team\": Chuck, Thud, Rivet, Bodge\n"),
            std::string::npos)
      << strLog;
}

// The level opening with the computer's team: the lobby's first seat (the
// save's person) still plays the person's team, second in the level,
// under the team in use; the second seat's guest is given the computer's.
TEST(ZarnsInUseTeamLevelTest, WhenTheLevelOpensWithTheComputersTeamTheSavesPersonPlaysTheSecond) {
  const RunResult run = RunTheLevelWithAPersonsTeam("in_use_team_second_level", 1, "Tapezarn");
  ASSERT_FALSE(run.bHung) << run.HowFar();
  const std::string& strLog = run.strOutput;
  EXPECT_NE(strLog.find("BaseMatchLogic: team 1 \"Tin Hats\": Bolt, Sprocket, Gasket, Flange\n"),
            std::string::npos)
      << strLog;
  EXPECT_NE(strLog.find("BaseMatchLogic: team 0 \"Red Team\": "), std::string::npos) << strLog;
  const std::string strSaved = "SaveGameMan: 3 saved teams of peep ";
  const size_t uSaved = strLog.find(strSaved);
  ASSERT_NE(uSaved, std::string::npos) << strLog;
  const int iSavesPeep = std::atoi(strLog.c_str() + uSaved + strSaved.size());
  EXPECT_EQ(PeepOfTeam(strLog, 1), iSavesPeep) << strLog;
  const int iComputersPeep = PeepOfTeam(strLog, 0);
  EXPECT_NE(iComputersPeep, -1) << strLog;
  EXPECT_NE(iComputersPeep, iSavesPeep) << strLog;
  const size_t uComputers = strLog.find("BaseMatchLogic: team 0 is played by peep ");
  EXPECT_NE(strLog.substr(uComputers, strLog.find('\n', uComputers) - uComputers).find(", the computer's"),
            std::string::npos)
      << strLog;
}

}  // namespace
}  // namespace zarns_in_use_team_level_test
