// A level's team that a person plays takes the name and the creatures'
// names of that person's saved team in use. The save's person has three
// saved teams, the third, "Tin Hats", in use; the normal start reaches the
// local lobby by keys (which seats the list's first team, "The Invaders"),
// and the developer's landscape override makes the match the first
// level's, whose first team is made a person's and marked a player team.
// The person plays it, and the match names it and its four creatures as the
// team in use does; the computer's team keeps the level's names. (With no
// team in use the level's "Red Team" plays.)
#include <gtest/gtest.h>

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

// The first team of the file ("Earthzarn"'s) becomes a person's and the
// level marks it a player team.
bool MakeTheFirstTeamAPersonsPlayerTeam(std::string& s) {
  const std::string strTeam = "[0] = MatchTeam\n            {\n";
  const size_t uAt = s.find(strTeam);
  if (uAt == std::string::npos || shelltest::TakeOutTheComputerCharacter(s, "Earthzarn") == std::string::npos)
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

TEST(ZarnsInUseTeamLevelTest, TheLevelsPersonsTeamPlaysUnderTheInUseSavedTeamsNames) {
  ScratchData data("in_use_team_level");
  ASSERT_TRUE(shelltest::EditFirstMatchAndRebake(data.Data(), &MakeTheFirstTeamAPersonsPlayerTeam))
      << "the level could not be baked with a person's team";
  const std::string strSave = SaveWithATeamInUse(data.Read("InitSave.txt"));
  ASSERT_FALSE(strSave.empty());
  data.Write("InitSave.txt", strSave);
  const int iSeconds = static_cast<int>(120.0 * shelltest::LoadFactor());
  shelltest::PrepareLocalMatchStart(data, iSeconds);
  shelltest::KeepTheLevelsMatch(data);
  const RunResult run =
      data.RunUntil({}, {}, 360.0 * shelltest::LoadFactor(), [](const std::string& strOutput) {
        return strOutput.find("BaseMatchLogic: team 1 is played by") != std::string::npos;
      });
  ASSERT_FALSE(run.bHung) << run.HowFar();
  const std::string& strLog = run.strOutput;
  EXPECT_NE(strLog.find("SaveGameMan: 3 saved teams of peep "), std::string::npos) << strLog;
  EXPECT_NE(strLog.find("Player1 seated in slot 0 with team \"The Invaders\""), std::string::npos) << strLog;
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

}  // namespace
}  // namespace zarns_in_use_team_level_test
