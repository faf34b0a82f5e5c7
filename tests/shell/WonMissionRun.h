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

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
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

// A run of the career match (PrepareCareerMatch) on the data as it stands,
// its tick sums written to the named file of the data folder, ended once
// the round's save is on disk and the results are up (or, without them, a
// minute after the save). llSaveMs: the wall clock from the round's end
// (where the round logic asks for the save) to the file saved; negative
// when the save never came.
inline zarnstest::RunResult RunTheCareerMatchToItsResults(const zarnstest::ScratchData& data,
                                                          const char* pszSums, long long& llSaveMs) {
  std::chrono::steady_clock::time_point over{}, saved{};
  // The limit is a quiet machine's: the wait stretches it by the load.
  const zarnstest::RunResult run = data.RunUntil(
      {"/TICKSUMS:" + (data.Data() / pszSums).string()}, {}, 900.0,
      [&](const std::string& strOutput) {
        const auto now = std::chrono::steady_clock::now();
        if (over == std::chrono::steady_clock::time_point{} &&
            strOutput.find(kWonMissionRoundOver) != std::string::npos)
          over = now;
        if (!WonMissionSaved(strOutput)) return false;
        if (saved == std::chrono::steady_clock::time_point{}) saved = now;
        const size_t uOver = strOutput.find(kWonMissionRoundOver);
        return strOutput.find("UICB_Scene_RoundResults: 2 teams, winner ", uOver) != std::string::npos ||
               now - saved > std::chrono::seconds(static_cast<int>(60.0 * LoadFactor()));
      });
  llSaveMs = saved != std::chrono::steady_clock::time_point{}
                 ? std::chrono::duration_cast<std::chrono::milliseconds>(saved - over).count()
                 : -1;
  return run;
}

// A new player's first won match of the career (PrepareCareerMatch), run
// to its results (above), its tick sums in "sums_first.txt". Played once, in a scratch folder of its
// own, for every test that starts from it (whichever asks first plays it);
// each test puts the user's folders back as the run left them before it
// reads the save or runs on from it (RestoreTheUserFolders), so that no
// test sees another's later runs.
struct FirstWonCareerMatch {
  std::unique_ptr<zarnstest::ScratchData> pData;
  bool bReady = false;  // the level could be baked with the frail team
  zarnstest::RunResult run;
  long long llSaveMs = -1;  // as RunTheCareerMatchToItsResults gives it

  zarnstest::ScratchData& Data() const { return *pData; }
  // The user's config and data folders as the won run left them.
  void RestoreTheUserFolders() const {
    namespace fs = std::filesystem;
    for (const auto& [kept, folder] : {std::pair{pData->Root() / "config_after_first", pData->Config()},
                                       std::pair{pData->Root() / "user_after_first", pData->User()}}) {
      std::error_code ec;
      fs::remove_all(folder, ec);
      if (fs::exists(kept)) fs::copy(kept, folder, fs::copy_options::recursive);
    }
  }
};

inline const FirstWonCareerMatch& TheFirstWonCareerMatch() {
  static const FirstWonCareerMatch match = [] {
    namespace fs = std::filesystem;
    FirstWonCareerMatch made;
    made.pData =
        std::make_unique<zarnstest::ScratchData>("career_first");  // its own bytes: the level is baked again
    zarnstest::ScratchData& data = *made.pData;
    made.bReady = PrepareCareerMatch(data);
    if (!made.bReady) return made;
    made.run = RunTheCareerMatchToItsResults(data, "sums_first.txt", made.llSaveMs);
    for (const auto& [folder, kept] : {std::pair{data.Config(), data.Root() / "config_after_first"},
                                       std::pair{data.User(), data.Root() / "user_after_first"}})
      if (fs::exists(folder)) fs::copy(folder, kept, fs::copy_options::recursive);
    return made;
  }();
  return match;
}

}  // namespace shelltest
