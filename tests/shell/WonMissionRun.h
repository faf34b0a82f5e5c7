// A campaign mission won as a person plays it, with "AutoExec" off, for the
// program tests of the player's saved progress: the first match's level,
// baked again with its match set-up made the mission "Campaign1" (a
// campaign match) between two persons' teams, the second team one creature
// of 1 health. The run goes through the front end as a person starts a
// match ("Local Match", two players seated, the match started), the level
// forced by the landscape override, which keeps the level's own set-up; the
// key script plays the first person's opening turn: the bazooka fired down
// at its feet throws its blast onto the frail creature, and that person's
// side (alliance 0) wins. The round's end completes the mission, after the
// turn's instant replay, and asks for a save.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "qeb/qebscript/Datum.h"
#include "tests/game/saves/SaveTestSupport.h"
#include "tests/shell/KeyScriptedTurn.h"
#include "tests/shell/NormalStart.h"
#include "tests/shell/ShellLoadFactor.h"
#include "tests/shell/ShellProgramRun.h"
#include "tests/shell/ZarnsProcessSupport.h"

namespace shelltest {

// The first match made the campaign mission "Campaign1" between two
// persons' teams, the second of one frail creature. False when the match
// text is not as expected.
inline bool MakeTheFirstMatchAWinnableCampaignMission(std::string& s) {
  const std::string strName = "Value = \"Custom Match\";\n        }\n";
  const size_t uName = s.find(strName);
  if (uName == std::string::npos) return false;
  s.replace(uName, strName.size(),
            "Value = \"Campaign1\";\n        }\n" + MatchLeaf("        ", "Type", "eMatchType", "0x00000003"));
  for (const char* pszCharacter : {"Earthzarn", "Tapezarn"})
    if (TakeOutTheComputerCharacter(s, pszCharacter) == std::string::npos) return false;
  return MakeTheOpeningTeamOneFrailCreature(s);
}

inline constexpr const char* kWonMissionRoundOver = "BaseRoundLogic: round over (round ender";
inline constexpr const char* kWonMissionMilestonePass = "SaveGameMan: the milestone pass is complete";

// The copy set up for the won mission, each run stopped by its caller's
// wait (PrepareLocalMatchStart); the arguments each run of it is given (the
// match's key script).
inline std::vector<std::string> PrepareWonMission(zarnstest::ScratchData& data) {
  PrepareLocalMatchStart(data);
  KeepTheLevelsMatch(data);
  EXPECT_TRUE(EditFirstMatchAndRebake(data.Data(), MakeTheFirstMatchAWinnableCampaignMission));
  // The first person's opening turn (from about tick 880): the bazooka
  // (F1), aimed down, fired (Space).
  data.Write("match_keys.txt", "# tick key state\n" + KeyScriptedPress(0x3B, 950, 956) +
                                   KeyScriptedPress(0xD0, 1000, 1070) + KeyScriptedPress(0x39, 1100, 1120));
  return {"/KEYSCRIPT:" + (data.Data() / "match_keys.txt").string()};
}

// The career match: the front end's local match (kLocalMatchKeys) on the
// first match's level, baked again with its opening team one frail
// creature, which the other side's first shot takes out, so that the
// signed-in player's side (team 0) wins within a few turns. False when the
// level could not be made.
inline bool PrepareCareerMatch(zarnstest::ScratchData& data) {
  PrepareLocalMatchStart(data);
  KeepTheLevelsMatch(data);
  return EditFirstMatchAndRebake(data.Data(), MakeTheOpeningTeamOneFrailCreature);
}

// Whether the log shows the save at the round's end written: the round
// over, then the milestone pass, then the main data saved.
inline bool WonMissionSaved(const std::string& strOutput) {
  const size_t uOver = strOutput.find(kWonMissionRoundOver);
  const size_t uPass = uOver != std::string::npos ? strOutput.find(kWonMissionMilestonePass, uOver) : std::string::npos;
  return uPass != std::string::npos && strOutput.find("MainData is saved", uPass) != std::string::npos;
}

// The folder of the save files of the one player the offline store signs
// in; empty until a run made it.
inline std::filesystem::path WonMissionSaveFolder(const zarnstest::ScratchData& data) {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(data.User() / "zarns/users", ec))
    return entry.path() / "remote";
  return {};
}

inline std::vector<uint8_t> WonMissionBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A save file's image parsed (null when it does not parse): "MainData" is
// kept enciphered, "MainDataPrev" plain.
inline QebPtr<QebScript::Datum> WonMissionParsed(const std::vector<uint8_t>& bytes, bool bEnciphered = true) {
  return savetest::ParseTree(savetest::MainText(bEnciphered ? savetest::Deciphered(bytes) : bytes));
}

// The text of the main data's entry at the path ("(none)" without one).
inline std::string WonMissionEntry(const QebScript::Datum* pFile, const std::string& strPath) {
  const QebScript::Datum* pNode = pFile != nullptr ? pFile->Find(("MainData." + strPath).c_str()) : nullptr;
  if (pNode == nullptr) return "(none)";
  return pNode->GetValueText() != nullptr ? pNode->GetValueText() : "(no text)";
}

}  // namespace shelltest
