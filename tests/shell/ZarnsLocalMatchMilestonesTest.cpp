// The player's first milestones won in a match started as a person starts
// one: the normal start, "Local Match" on the main menu, two players seated
// in the local lobby (the signed-in player first) and the match started.
// The match the level carries (kept by the landscape override, which forces
// the level) is made short: its opening team has one
// creature of 1 health, which the other side's first shot takes out, so
// the player's side (team 0) wins. The kill completes "FirstBlood", the win
// "FirstWin", and the two together "Veteran"; the save at the round's end waits for the criteria pass and
// then the milestone pass, and the file holds both achievements, the
// milestones' progress and their criterion nodes. A second run on that save
// reads them back complete and completes none again.
//
// The seeded variant starts from a save in which "Veteran" lacks only one
// of its two dependencies: "FirstWin" is complete there, with its
// criterion node completed. The same match's kill completes "FirstBlood",
// and with it "Veteran" (the win completes no "FirstWin" again): its
// achievement and its reward's flag reach the file, and the next run reads
// it back without completing it again.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "qeb/qebscript/Datum.h"
#include "tests/game/saves/SaveTestSupport.h"
#include "tests/shell/NormalStart.h"
#include "tests/shell/ShellLoadFactor.h"
#include "tests/shell/ShellProgramRun.h"
#include "tests/shell/WonMissionRun.h"
#include "tests/shell/ZarnsProcessSupport.h"

namespace {

namespace fs = std::filesystem;
using zarnstest::RunResult;
using zarnstest::ScratchData;

// The save file of the one player the offline store signs in, as its path.
fs::path LocalMatchSavePath(const ScratchData& data) {
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(data.User() / "zarns/users", ec))
    return entry.path() / "remote" / "MainData.dat";
  return {};
}

// That save file read and parsed (null when there is none).
QebPtr<QebScript::Datum> LocalMatchSave(const ScratchData& data) {
  std::ifstream in(LocalMatchSavePath(data), std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return savetest::ParseTree(savetest::MainText(savetest::Deciphered(bytes)));
}

// Puts the given milestone nodes (statements of the save's "Milestones"
// section) into the player's save file, enciphered again as the persistence
// part keeps it. False when the file cannot be read, edited or written.
bool SeedMilestones(const ScratchData& data, const std::string& strNodes) {
  const QebPtr<QebScript::Datum> pFile = LocalMatchSave(data);
  QebScript::Datum* pSection = pFile ? pFile->Find("MainData.Milestones") : nullptr;
  if (pSection == nullptr) return false;
  const QebPtr<QebScript::Datum> pNodes = savetest::ParseTree("Milestones = { " + strNodes + " }");
  if (!pNodes) return false;
  // A node given replaces the one of that name the program wrote.
  for (uint32_t u = 0; u < pNodes->GetChildCount(); ++u) {
    const QebScript::Datum* pNode = pNodes->GetChild(u);
    pSection->RemoveChild(pNode->GetName());
    pSection->AddChild(pNode->Clone(true).Get());
  }
  const XString text = pFile->ToText();
  std::vector<uint8_t> image;
  if (!SaveGameMan::BuildFileImage(std::vector<uint8_t>(text.c_str(), text.c_str() + text.GetLength()), image))
    return false;
  const std::vector<uint8_t> enciphered = savetest::Enciphered(image);
  if (enciphered.empty()) return false;
  std::ofstream out(LocalMatchSavePath(data), std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(enciphered.data()), static_cast<std::streamsize>(enciphered.size()));
  return static_cast<bool>(out);
}

std::string SavedText(const QebScript::Datum* pFile, const std::string& strPath) {
  const QebScript::Datum* pNode = pFile != nullptr ? pFile->Find(("MainData." + strPath).c_str()) : nullptr;
  return pNode != nullptr && pNode->GetValueText() != nullptr ? pNode->GetValueText() : "(none)";
}

// The won match is the shared first won career match (WonMissionRun.h),
// which ends once the save the passes prepared is on disk and the results
// are up.
TEST(ZarnsLocalMatchMilestonesTest, AWonLocalMatchCompletesFirstWinAndFirstBloodAndTheNextRunReadsThemBack) {
  const shelltest::FirstWonCareerMatch& won = shelltest::TheFirstWonCareerMatch();
  ASSERT_TRUE(won.bReady);
  won.RestoreTheUserFolders();
  const ScratchData& data = won.Data();
  const int iSeconds = static_cast<int>(300.0 * shelltest::LoadFactor());

  const std::string strRoundOver = "BaseRoundLogic: round over (round ender";
  const std::string strCriteriaPass = "SaveGameMan: the criteria pass is complete";
  const std::string strMilestonePass = "SaveGameMan: the milestone pass is complete";
  const RunResult& first = won.run;
  ASSERT_FALSE(first.bHung) << first.HowFar();
  // Before the match nothing is complete: the milestones' criteria are made
  // for the save's gamer even before that gamer's peep is active.
  const size_t uMatch = first.strOutput.find("BaseMatchLogic: match starts");
  ASSERT_NE(uMatch, std::string::npos) << first.HowFar();
  EXPECT_EQ(first.strOutput.substr(0, uMatch).find("MilestoneMan: milestone"), std::string::npos) << first.strOutput;
  size_t uAt = 0;
  for (const std::string& strStep :
       {shelltest::PrimaryPlayerSeatLine(), std::string("Player2 seated in slot 1"),
        // The forced level takes the lobby's start to its own loading screen.
        std::string("is forced by the landscape override"), std::string("the match starts with 2 players, lobby type 5"),
        std::string("Flow scene 'Loading' entered"),
        std::string("BaseMatchLogic: match starts"), std::string("MilestoneMan: milestone FirstBlood completed"),
        strRoundOver + " 3, winning alliance 0)", std::string("MilestoneMan: milestone FirstWin completed"),
        std::string("MilestoneMan: milestone Veteran completed"), strCriteriaPass, strMilestonePass}) {
    const size_t uStep = first.strOutput.find(strStep, uAt);
    ASSERT_NE(uStep, std::string::npos) << strStep << "\n" << first.strOutput;
    uAt = uStep;
  }
  for (const char* pszName : {"FirstWin", "FirstBlood", "Veteran"})
    EXPECT_EQ(shelltest::CountIn(first.strOutput, std::string("milestone ") + pszName + " completed"), 1u)
        << pszName << "\n" << first.strOutput;
  // "Collector" needs crates: it is not complete.
  EXPECT_EQ(first.strOutput.find("milestone Collector"), std::string::npos) << first.strOutput;

  {
    const QebPtr<QebScript::Datum> pSave = LocalMatchSave(data);
    ASSERT_TRUE(pSave);
    EXPECT_EQ(SavedText(pSave.Get(), "Achievements.FirstWin"), "Unlocked");
    EXPECT_EQ(SavedText(pSave.Get(), "Achievements.FirstBlood"), "Unlocked");
    EXPECT_EQ(SavedText(pSave.Get(), "Achievements.Veteran"), "Unlocked");
    // FirstWin's hat and Veteran's gravestone.
    EXPECT_EQ(SavedText(pSave.Get(), "Rewards.TopHat"), "true");
    EXPECT_EQ(SavedText(pSave.Get(), "Rewards.Cross"), "true");
    EXPECT_EQ(SavedText(pSave.Get(), "Milestones.FirstWin.PlayGameType1.Completed"), "true");
    EXPECT_EQ(SavedText(pSave.Get(), "Milestones.FirstWin.PlayGameType1.Count"), "1");
    EXPECT_EQ(SavedText(pSave.Get(), "Milestones.FirstBlood.KillTotalNumZarns1.Completed"), "true");
    EXPECT_EQ(SavedText(pSave.Get(), "Milestones.FirstBlood.KillTotalNumZarns1.NumKills"), "1");
    EXPECT_EQ(std::stof(SavedText(pSave.Get(), "Milestones.FirstWin.Progress")), 1.0f);
    EXPECT_EQ(std::stof(SavedText(pSave.Get(), "Milestones.FirstBlood.Progress")), 1.0f);
  }

  // The next run signs the same player in: the milestones are read back
  // complete from the save, none is completed anew.
  const RunResult second = data.RunUntil({}, {}, 3.0 * iSeconds, [](const std::string& strOutput) {
    return strOutput.find("UICB_Scene_Home: entered") != std::string::npos;
  });
  ASSERT_FALSE(second.bHung) << second.HowFar();
  EXPECT_NE(second.strOutput.find(" loaded, version dystopia"), std::string::npos) << second.strOutput;
  for (const char* pszName : {"FirstWin", "FirstBlood", "Veteran"}) {
    EXPECT_NE(second.strOutput.find(std::string("MilestoneMan: milestone ") + pszName + " is complete in the save"),
              std::string::npos)
        << second.strOutput;
    EXPECT_EQ(second.strOutput.find(std::string("MilestoneMan: milestone ") + pszName + " completed"),
              std::string::npos)
        << second.strOutput;
  }
}

TEST(ZarnsLocalMatchMilestonesTest, ASeededSavesLastMissingDependencyCompletesVeteranWithItsReward) {
  ScratchData data("seeded_milestones");  // a copy of its own: the level is baked again
  const int iSeconds = static_cast<int>(300.0 * shelltest::LoadFactor());
  ASSERT_TRUE(shelltest::PrepareCareerMatch(data));
  const auto ReachesHome = [](const std::string& strOutput) {
    return strOutput.find("UICB_Scene_Home: entered") != std::string::npos;
  };

  // A new player's save is written as the program starts; the run ends at
  // the home scene, before the menu's keys.
  const RunResult fresh = data.RunUntil({}, {}, 3.0 * iSeconds, [&](const std::string& strOutput) {
    return strOutput.find("MainData is saved") != std::string::npos && ReachesHome(strOutput);
  });
  ASSERT_FALSE(fresh.bHung) << fresh.HowFar();
  ASSERT_TRUE(SeedMilestones(data, "FirstWin = { Progress = 1.0; PlayGameType1 = { Completed = true; Count = 1; } }"));

  const RunResult match = data.RunUntil({}, {}, 3.0 * iSeconds, [&](const std::string& strOutput) {
    const size_t uPass = strOutput.find("SaveGameMan: the milestone pass is complete",
                                        strOutput.find("BaseRoundLogic: round over (round ender"));
    return uPass != std::string::npos && strOutput.find("MainData is saved", uPass) != std::string::npos;
  });
  ASSERT_FALSE(match.bHung) << match.HowFar();
  size_t uAt = 0;
  for (const std::string& strStep :
       {std::string("MilestoneMan: milestone FirstWin is complete in the save"),
        std::string("BaseMatchLogic: match starts"), std::string("MilestoneMan: milestone FirstBlood completed"),
        std::string("MilestoneMan: milestone Veteran completed"),
        std::string("SaveGameMan: the milestone pass is complete")}) {
    const size_t uStep = match.strOutput.find(strStep, uAt);
    ASSERT_NE(uStep, std::string::npos) << strStep << "\n" << match.strOutput;
    uAt = uStep;
  }
  EXPECT_EQ(shelltest::CountIn(match.strOutput, "milestone Veteran completed"), 1u) << match.strOutput;
  EXPECT_EQ(match.strOutput.find("milestone FirstWin completed"), std::string::npos) << match.strOutput;
  {
    const QebPtr<QebScript::Datum> pSave = LocalMatchSave(data);
    ASSERT_TRUE(pSave);
    EXPECT_EQ(SavedText(pSave.Get(), "Achievements.Veteran"), "Unlocked");
    EXPECT_EQ(SavedText(pSave.Get(), "Rewards.Cross"), "true");
    EXPECT_EQ(std::stof(SavedText(pSave.Get(), "Milestones.Veteran.Progress")), 1.0f);
    // The seeded dependency stays complete, its node completed; a milestone
    // read complete from the save holds its own reward too.
    EXPECT_EQ(std::stof(SavedText(pSave.Get(), "Milestones.FirstWin.Progress")), 1.0f);
    EXPECT_EQ(SavedText(pSave.Get(), "Milestones.FirstWin.PlayGameType1.Completed"), "true");
    EXPECT_EQ(SavedText(pSave.Get(), "Rewards.TopHat"), "true");
  }

  const RunResult again = data.RunUntil({}, {}, 3.0 * iSeconds, ReachesHome);
  ASSERT_FALSE(again.bHung) << again.HowFar();
  EXPECT_NE(again.strOutput.find("MilestoneMan: milestone Veteran is complete in the save"), std::string::npos)
      << again.strOutput;
  EXPECT_EQ(again.strOutput.find("MilestoneMan: milestone Veteran completed"), std::string::npos) << again.strOutput;
}

}  // namespace
