// A campaign mission won as a person plays it, with "AutoExec" off: the
// first match's level, baked again with its match set-up made the mission
// "Campaign1" (a campaign match) between two persons' teams, the second
// team one creature of 1 health. The key script plays the first person's
// opening turn: the bazooka fired down at its feet throws its blast onto
// the frail creature, and that person's side wins. The round's end
// completes the mission (once, after the turn's instant replay): the
// save written then holds the campaign's and the mission's entries and the
// mission's progress lock complete, and the next run's tracker reads that
// lock and the mission its record unlocks ("Challenge1Unlocked") open.
//
// The run goes through the front end as a person starts a match ("Local
// Match", two players seated, the match started), the level forced by the
// landscape override, which keeps the level's own set-up.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "qeb/qebscript/Datum.h"
#include "tests/game/saves/SaveTestSupport.h"
#include "tests/shell/KeyScriptedTurn.h"
#include "tests/shell/NormalStart.h"
#include "tests/shell/ShellLoadFactor.h"
#include "tests/shell/ShellProgramRun.h"
#include "tests/shell/ZarnsProcessSupport.h"

namespace {

namespace fs = std::filesystem;
using shelltest::KeyScriptedPress;
using zarnstest::RunResult;
using zarnstest::ScratchData;

// Engine key codes (PC scan codes) the default bindings read.
constexpr unsigned kKeyF1 = 0x3B, kKeyDown = 0xD0, kKeySpace = 0x39;

// The first match made the campaign mission "Campaign1" between two
// persons' teams, the second of one frail creature. False when the
// match text is not as expected.
bool MakeTheFirstMatchAWinnableCampaignMission(std::string& s) {
  const std::string strName = "Value = \"Custom Match\";\n        }\n";
  const size_t uName = s.find(strName);
  if (uName == std::string::npos) return false;
  s.replace(uName, strName.size(),
            "Value = \"Campaign1\";\n        }\n" + shelltest::MatchLeaf("        ", "Type", "eMatchType", "0x00000003"));
  for (const char* pszCharacter : {"Earthzarn", "Tapezarn"})
    if (shelltest::TakeOutTheComputerCharacter(s, pszCharacter) == std::string::npos) return false;
  return shelltest::MakeTheOpeningTeamOneFrailCreature(s);
}

// The save file of the one player the offline store signs in, parsed (null
// when there is none).
QebPtr<QebScript::Datum> WonMissionSave(const ScratchData& data) {
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(data.User() / "zarns/users", ec)) {
    std::ifstream in(entry.path() / "remote" / "MainData.dat", std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return savetest::ParseTree(savetest::MainText(savetest::Deciphered(bytes)));
  }
  return QebPtr<QebScript::Datum>();
}

std::string WonMissionSaved(const QebScript::Datum* pFile, const std::string& strPath) {
  const QebScript::Datum* pNode = pFile != nullptr ? pFile->Find(("MainData." + strPath).c_str()) : nullptr;
  if (pNode == nullptr) return "(none)";
  return pNode->GetValueText() != nullptr ? pNode->GetValueText() : "(no text)";
}

// The front end's keys of shelltest::kLocalMatchKeys, each step well after
// the scene before it is up: the menu comes after a threaded preload,
// which on a loaded machine ends thousands of ticks later than on a quiet
// one, and a key given before its scene is lost.
constexpr const char* kWonMissionFrontEndKeys =
    "# tick key state\n"
    "900 28 down\n910 28 up\n"
    "12000 28 down\n12010 28 up\n"
    "13000 28 down\n13010 28 up\n13100 28 down\n13110 28 up\n"
    "13200 208 down\n13210 208 up\n13300 28 down\n13310 28 up\n";

TEST(ZarnsWonMissionTest, AWonCampaignMissionIsSavedAndTheNextRunOpensWhatItUnlocks) {
  ScratchData data("won_mission");  // a copy of its own: the level is baked again
  const int iSeconds = static_cast<int>(300.0 * shelltest::LoadFactor());
  shelltest::PrepareLocalMatchStart(data, iSeconds, kWonMissionFrontEndKeys);
  shelltest::KeepTheLevelsMatch(data);
  ASSERT_TRUE(shelltest::EditFirstMatchAndRebake(data.Data(), MakeTheFirstMatchAWinnableCampaignMission));
  // The first person's opening turn (from about tick 880): the bazooka,
  // aimed down, fired.
  data.Write("match_keys.txt", "# tick key state\n" + KeyScriptedPress(kKeyF1, 950, 956) +
                                   KeyScriptedPress(kKeyDown, 1000, 1070) + KeyScriptedPress(kKeySpace, 1100, 1120));
  const std::vector<std::string> args = {"/KEYSCRIPT:" + (data.Data() / "match_keys.txt").string()};

  const std::string strRoundOver = "BaseRoundLogic: round over (round ender";
  const std::string strMilestonePass = "SaveGameMan: the milestone pass is complete";
  const RunResult first = data.RunUntil(args, {}, 3.0 * iSeconds, [&](const std::string& strOutput) {
    const size_t uOver = strOutput.find(strRoundOver);
    const size_t uPass = uOver != std::string::npos ? strOutput.find(strMilestonePass, uOver) : std::string::npos;
    return uPass != std::string::npos && strOutput.find("MainData is saved", uPass) != std::string::npos;
  });
  ASSERT_FALSE(first.bHung) << first.HowFar();
  EXPECT_EQ(shelltest::FirstOutOfOrder(first.strOutput, {"the level \"FirstWorld\" is forced by the landscape override",
                                                         "BaseMatchLogic: match starts", "uses Bazooka",
                                                         strRoundOver + " 3, winning alliance 0)",
                                                         "BaseRoundLogic: mission Campaign1 completed",
                                                         strMilestonePass, "MainData is saved"}),
            "")
      << first.strOutput;
  EXPECT_EQ(shelltest::CountIn(first.strOutput, "BaseRoundLogic: mission Campaign1 completed"), 1u);

  {
    const QebPtr<QebScript::Datum> pSave = WonMissionSave(data);
    ASSERT_TRUE(pSave);
    // Campaign1 is the record of index 1: its campaign flag and its
    // mission entry played; its own lock complete (2, or 3 once seen), and
    // the lock its record unlocks.
    EXPECT_EQ(WonMissionSaved(pSave.Get(), "CampaignInfo.Campaign01Completed"), "1");
    EXPECT_EQ(WonMissionSaved(pSave.Get(), "MissionInfo.Mission1.Played"), "1");
    const std::string strLock = WonMissionSaved(pSave.Get(), "ProgressLocks.Campaign1");
    EXPECT_TRUE(strLock == "2" || strLock == "3") << strLock;
    const std::string strUnlock = WonMissionSaved(pSave.Get(), "ProgressLocks.Challenge1Unlocked");
    EXPECT_TRUE(strUnlock == "2" || strUnlock == "3") << strUnlock;
    // Nothing else was won.
    EXPECT_EQ(WonMissionSaved(pSave.Get(), "ProgressLocks.Training1"), "(none)");
  }

  // The next run reads the save: the tracker holds the won mission's lock,
  // and the mission the record unlocks is open; the one before it is not.
  const RunResult second = data.RunUntil({}, {}, 3.0 * iSeconds, [](const std::string& strOutput) {
    return strOutput.find("ProgressTracking: mission Campaign1 unlocks") != std::string::npos;
  });
  ASSERT_FALSE(second.bHung) << second.HowFar();
  EXPECT_NE(second.strOutput.find(" loaded, version dystopia"), std::string::npos) << second.strOutput;
  std::smatch line;
  ASSERT_TRUE(std::regex_search(second.strOutput, line,
                                std::regex("ProgressTracking: gamer [0-9]+ has a tracker of [0-9]+ progress ids; "
                                           "complete: ([^\n]*)")))
      << second.strOutput;
  EXPECT_NE(line[1].str().find("Campaign1"), std::string::npos) << line[1].str();
  EXPECT_NE(second.strOutput.find("mission Campaign1 unlocks Challenge1Unlocked: unlocked"), std::string::npos)
      << second.strOutput;
  EXPECT_NE(second.strOutput.find("mission Training1 unlocks Campaign1Unlocked: locked"), std::string::npos)
      << second.strOutput;
}

}  // namespace
