// The player's save kept across runs of `zarns` in one scratch home.
// Damaged between runs, the runs play the won mission
// (tests/shell/WonMissionRun.h): the first run of a new player saves as it
// starts and again at the round's end, so the files hold two generations,
// the template's ("MainDataPrev") and the won mission's ("MainData").
//  - "MainData" with bytes flipped in its text, then cut to half: the run
//    falls back to the generation before, plays on with its progress (the
//    mission not yet won), and the save at the round's end repairs
//    "MainData", the generation before kept byte for byte.
//  - Both files damaged: the run says the save cannot be used and the
//    start screen asks the player: "Play on without saving" plays on the
//    template and writes nothing (both files stay byte for byte as they
//    were); "Start a new save" writes the template over "MainData".
// Files of older versions (tests/shell/golden/Save<version>.txt) are
// upgraded at the load (the last step's report "Not Supported anymore" in
// the log) and written back current, the old file kept as the generation
// before; a file of a newer version is never written over.
// A second won run keeps the first run's file as the generation before and
// plays the same match, tick for tick.
// A new player's career, from the front end's local match against the
// frail team (PrepareCareerMatch, tests/shell/WonMissionRun.h): the first
// won match completes "FirstWin", "FirstBlood" and "Veteran" once each
// with their rewards and achievements and takes the profile to level 2; a
// second won match reads them back, completes none again and adds its own
// experience. The test writes each run's save time (from the round's end
// to the file saved).
// Without the web service a won run completes its milestones and keeps its
// experience in the save; the next run that reaches the service (our own,
// tests/support) downloads the profile, uploads the experience that waited
// and then its own win's ("UpdateUser", "current_xp").
// And a run killed while it writes its save (the save an older version's
// file gets at once when it is loaded), at twenty delays after the write
// starts: each file is one whole generation, and the next run loads
// without falling back (the load depends on nothing but the save folder's
// files: a folder left as an earlier delay left it, file for file and byte
// for byte, was loaded then, and is not loaded again).
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/shell/GoldenPicture.h"
#include "tests/shell/OlderSaveFile.h"
#include "tests/shell/WebServiceRun.h"
#include "tests/shell/WonMissionRun.h"
#include "tests/support/FakeWebService.h"
#include "tests/support/SourceData.h"
#include "tests/support/StoreServiceProcess.h"
#include "tests/support/StoreTicketCheck.h"

namespace {

namespace fs = std::filesystem;
using zarnstest::RunResult;
using zarnstest::ScratchData;

// A whole career match's run, on a quiet machine: each run waits for its
// match's lines, and the wait stretches the limit by the load.
constexpr double kRunSeconds = 900.0;

void CareerWrite(const fs::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The save file with 64 bytes inverted about the middle of its text (the
// frame's zero fill after the text is read by no one). The key stream
// enciphers byte by byte: the same bytes of an enciphered file are its
// text's.
void CareerFlipTheMiddle(const fs::path& path, bool bEnciphered) {
  std::vector<uint8_t> bytes = shelltest::WonMissionBytes(path);
  const std::string strText = savetest::MainText(bEnciphered ? savetest::Deciphered(bytes) : bytes);
  ASSERT_GT(strText.size(), 128u) << path;
  for (size_t i = strText.size() / 2 - 32; i < strText.size() / 2 + 32; ++i) bytes[i] = static_cast<uint8_t>(~bytes[i]);
  CareerWrite(path, bytes);
}

// The mission's unlock as the run's tracker read it at the load.
bool CareerUnlockedAtLoad(const std::string& strOutput) {
  return strOutput.find("mission Campaign1 unlocks Challenge1Unlocked: unlocked") != std::string::npos;
}

// The experience the profile holds in all, from the last match end's line
// ("...; level L, N XP in all"); -1 without one.
long CareerXPInAll(const std::string& strOutput, unsigned& uLevel) {
  const std::regex line("ProfileMan: match end: [^\n]* gives [0-9]+ XP; level ([0-9]+), ([0-9]+) XP in all");
  long lXP = -1;
  for (auto it = std::sregex_iterator(strOutput.begin(), strOutput.end(), line); it != std::sregex_iterator(); ++it) {
    uLevel = static_cast<unsigned>(std::stoul((*it)[1].str()));
    lXP = std::stol((*it)[2].str());
  }
  return lXP;
}

// The first run is the shared first won career match (WonMissionRun.h).
TEST(ZarnsCareerTest, AFirstWonLocalMatchCompletesTheMilestonesOnceAndASecondAddsItsExperience) {
  const shelltest::FirstWonCareerMatch& won = shelltest::TheFirstWonCareerMatch();
  ASSERT_TRUE(won.bReady);
  won.RestoreTheUserFolders();
  ScratchData& data = won.Data();
  // Each run ends once the round's save is on disk and the results are up;
  // the wall clock from the round's end to the file saved is written to
  // the test's log.
  const auto Report = [](const char* pszRun, long long llMs) {
    if (llMs >= 0)
      std::cout << "[ career ] " << pszRun << " run: the round's save took " << llMs
                << " ms from the round's end to MainData saved\n";
  };
  const auto Run = [&](const char* pszRun, const char* pszSums) {
    long long llMs = -1;
    const RunResult run = shelltest::RunTheCareerMatchToItsResults(data, pszSums, llMs);
    Report(pszRun, llMs);
    return run;
  };

  const RunResult& first = won.run;
  Report("first", won.llSaveMs);
  ASSERT_FALSE(first.bHung) << first.HowFar();
  EXPECT_EQ(shelltest::FirstOutOfOrder(
                first.strOutput,
                {"SaveGameMan: loading the save of gamer ", "has no save yet: it starts from the template",
                 "UICB_Scene_SplashScreen: signed in", "BaseMatchLogic: match starts",
                 "RewardsMan: FirstBlood grants StandardFanfare", "MilestoneMan: milestone FirstBlood completed",
                 "MilestoneMan: achievement FirstBlood is queued", "round over (round ender 3, winning alliance 0)",
                 "ProfileMan: match end: MultiplayerUnrankedWin gives 100 XP; level 2",
                 "RewardsMan: FirstWin grants FirstWinXP: experience for the profile",
                 "RewardsMan: FirstWin grants TopHat", "MilestoneMan: milestone FirstWin completed",
                 "MilestoneMan: achievement FirstWin is queued", "RewardsMan: Veteran grants Cross",
                 "MilestoneMan: milestone Veteran completed", "MilestoneMan: achievement Veteran is queued",
                 "BaseRoundLogic: team 0 tallies: ", "; award kTeam", "SaveGameMan: the criteria pass is complete",
                 "SaveGameMan: the milestone pass is complete", "SaveGameMan: writing 2 files of gamer ",
                 "MainData is saved"}),
            "")
      << first.strOutput;
  for (const char* pszName : {"FirstWin", "FirstBlood", "Veteran"})
    EXPECT_EQ(shelltest::CountIn(first.strOutput, std::string("milestone ") + pszName + " completed"), 1u) << pszName;
  // The results show the player's progress under the winner.
  EXPECT_EQ(shelltest::FirstOutOfOrder(first.strOutput, {"ProfileMan: match end: MultiplayerUnrankedWin gives 100 XP",
                                                         "UICB_Scene_RoundResults: the player's progress under the "
                                                         "winner: Level 2 \xC2\xB7 +100 XP \xC2\xB7 100 XP, 200 "
                                                         "to level 3\n"}),
            "")
      << first.strOutput;
  unsigned uFirstLevel = 0;
  const long lFirstXP = CareerXPInAll(first.strOutput, uFirstLevel);
  EXPECT_EQ(uFirstLevel, 2u);
  const fs::path folder = shelltest::WonMissionSaveFolder(data);
  const std::vector<uint8_t> firstMain = shelltest::WonMissionBytes(folder / "MainData.dat");
  ASSERT_EQ(firstMain.size(), 307200u);
  {
    const QebPtr<QebScript::Datum> pMain = shelltest::WonMissionParsed(firstMain);
    ASSERT_TRUE(pMain);
    const QebScript::Datum* pVersion = pMain->Find("VersionName");
    EXPECT_STREQ(pVersion != nullptr ? pVersion->GetValueText() : "(none)", "dystopia");
    for (const char* pszSection : {"Profile", "Milestones", "Achievements", "Rewards", "CampaignInfo", "MissionInfo"})
      EXPECT_NE(pMain->Find((std::string("MainData.") + pszSection).c_str()), nullptr) << pszSection;
    EXPECT_EQ(shelltest::WonMissionEntry(pMain.Get(), "Achievements.Veteran"), "Unlocked");
    EXPECT_EQ(shelltest::WonMissionEntry(pMain.Get(), "Milestones.FirstWin.PlayGameType1.Completed"), "true");
    // The match's 100 XP take the profile to level 2; FirstWin's own
    // experience is the web service's to add: it waits among the profile's
    // completed levels.
    EXPECT_EQ(lFirstXP, 100);
    EXPECT_EQ(shelltest::WonMissionEntry(pMain.Get(), "Profile.current_level"), "2");
    EXPECT_EQ(shelltest::WonMissionEntry(pMain.Get(), "Profile.current_xp"), "100");
  }

  // The same keys again: the save is read, no milestone completes anew and
  // the second win's experience adds to the first's.
  const RunResult second = Run("second", "sums_second.txt");
  ASSERT_FALSE(second.bHung) << second.HowFar();
  EXPECT_EQ(shelltest::FirstOutOfOrder(second.strOutput,
                                       {" loaded, version dystopia",
                                        "PlayerProfile: the save's profile is read: level 2 with 100 XP",
                                        "BaseMatchLogic: match starts",
                                        "ProfileMan: match end: MultiplayerUnrankedWin gives 100 XP; level ",
                                        "SaveGameMan: writing 2 files of gamer ", "MainData is saved"}),
            "")
      << second.strOutput;
  for (const char* pszName : {"FirstWin", "FirstBlood", "Veteran"}) {
    EXPECT_NE(second.strOutput.find(std::string("milestone ") + pszName + " is complete in the save"),
              std::string::npos)
        << pszName;
    EXPECT_EQ(second.strOutput.find(std::string("milestone ") + pszName + " completed"), std::string::npos) << pszName;
  }
  EXPECT_EQ(second.strOutput.find("has no save yet"), std::string::npos);
  EXPECT_NE(second.strOutput.find("UICB_Scene_RoundResults: the player's progress under the winner: Level 2 "
                                  "\xC2\xB7 +100 XP \xC2\xB7 200 XP, 100 to level 3\n"),
            std::string::npos)
      << second.strOutput;
  unsigned uSecondLevel = 0;
  EXPECT_EQ(CareerXPInAll(second.strOutput, uSecondLevel), lFirstXP + 100) << second.strOutput;
  EXPECT_EQ(shelltest::WonMissionBytes(folder / "MainDataPrev.dat"), savetest::Deciphered(firstMain));
  {
    const QebPtr<QebScript::Datum> pMain = shelltest::WonMissionParsed(shelltest::WonMissionBytes(folder / "MainData.dat"));
    ASSERT_TRUE(pMain);
    EXPECT_EQ(shelltest::WonMissionEntry(pMain.Get(), "Profile.current_xp"), "200");
    EXPECT_EQ(shelltest::WonMissionEntry(pMain.Get(), "Milestones.FirstWin.PlayGameType1.Count"), "2");
  }
  const std::string strFirstSums = data.Read("sums_first.txt"), strSecondSums = data.Read("sums_second.txt");
  ASSERT_FALSE(strFirstSums.empty());
  EXPECT_TRUE(strFirstSums == strSecondSums) << "the two runs' matches differ";
}

TEST(ZarnsCareerTest, ADamagedSaveFallsBackToTheGenerationBeforeAndBothDamagedAreKeptUnwritten) {
  ScratchData data("career_damaged");  // a copy of its own: the level is baked again
  const std::vector<std::string> args = shelltest::PrepareWonMission(data);
  ASSERT_FALSE(::testing::Test::HasFailure());
  const RunResult first = data.RunUntil(args, {}, kRunSeconds, shelltest::WonMissionSaved);
  ASSERT_FALSE(first.bHung) << first.HowFar();
  ASSERT_NE(first.strOutput.find("BaseRoundLogic: mission Campaign1 completed"), std::string::npos) << first.strOutput;
  const fs::path folder = shelltest::WonMissionSaveFolder(data);
  const fs::path main = folder / "MainData.dat", prev = folder / "MainDataPrev.dat";
  const std::vector<uint8_t> templateBytes = shelltest::WonMissionBytes(prev);
  ASSERT_FALSE(templateBytes.empty()) << "no generation before after two saves";
  {
    const QebPtr<QebScript::Datum> pPrev = shelltest::WonMissionParsed(templateBytes, false);
    ASSERT_TRUE(pPrev);
    EXPECT_EQ(shelltest::WonMissionEntry(pPrev.Get(), "CampaignInfo.Campaign01Completed"), "0");
  }

  // Flipped bytes: the generation before is loaded, the mission is not yet
  // won there; winning it again saves a whole "MainData".
  CareerFlipTheMiddle(main, true);
  const RunResult flipped = data.RunUntil(args, {}, kRunSeconds, shelltest::WonMissionSaved);
  ASSERT_FALSE(flipped.bHung) << flipped.HowFar();
  EXPECT_EQ(shelltest::FirstOutOfOrder(flipped.strOutput,
                                       {": MainData is not used (", "): loaded MainDataPrev instead; the next save "
                                                                    "repairs MainData",
                                        "mission Campaign1 unlocks Challenge1Unlocked: locked",
                                        "BaseRoundLogic: mission Campaign1 completed", "MainData is saved"}),
            "")
      << flipped.strOutput;
  EXPECT_FALSE(CareerUnlockedAtLoad(flipped.strOutput));
  EXPECT_EQ(shelltest::WonMissionBytes(prev), templateBytes);  // the generation before is kept
  {
    const QebPtr<QebScript::Datum> pMain = shelltest::WonMissionParsed(shelltest::WonMissionBytes(main));
    ASSERT_TRUE(pMain) << "MainData was not repaired";
    EXPECT_EQ(shelltest::WonMissionEntry(pMain.Get(), "CampaignInfo.Campaign01Completed"), "1");
  }

  // Cut to half: the same fallback, seen at the load.
  {
    std::vector<uint8_t> bytes = shelltest::WonMissionBytes(main);
    bytes.resize(bytes.size() / 2);
    CareerWrite(main, bytes);
  }
  const std::vector<uint8_t> half = shelltest::WonMissionBytes(main);
  const RunResult cut = data.RunUntil(args, {}, kRunSeconds, [](const std::string& strOutput) {
    return strOutput.find("ProgressTracking: mission Campaign1 unlocks") != std::string::npos;
  });
  ASSERT_FALSE(cut.bHung) << cut.HowFar();
  EXPECT_NE(cut.strOutput.find("): loaded MainDataPrev instead"), std::string::npos) << cut.strOutput;
  EXPECT_NE(cut.strOutput.find("mission Campaign1 unlocks Challenge1Unlocked: locked"), std::string::npos)
      << cut.strOutput;

  // Both damaged: the start screen asks what to do; "Play on without
  // saving" (focused; Enter at tick 3000 on a quiet machine) plays and wins the match on the
  // template, and neither file is written over.
  ASSERT_EQ(shelltest::WonMissionBytes(main), half);
  CareerFlipTheMiddle(prev, false);
  const std::vector<uint8_t> damagedMain = shelltest::WonMissionBytes(main);
  const std::vector<uint8_t> damagedPrev = shelltest::WonMissionBytes(prev);
  const std::string strFrontEndKeys = data.Read("keys.txt");
  // The choice is asked on the start screen once its press has read the
  // save: its lines, written with a quiet machine's frames, count from the
  // frame the start screen is shown, as its press does, and the menu's wait
  // starts after the last of them (the menu comes after the choice).
  const std::string strStartKeys = "# tick key state\n" ZARNS_START_SCREEN_KEYS;
  const std::string strMenuWait = "ui 70 wait Front End\n";
  ASSERT_EQ(strFrontEndKeys.rfind(strStartKeys + strMenuWait, 0), 0u) << strFrontEndKeys;
  const auto ChoiceKeys = [&](const std::string& strChoice) {
    std::string strLines;
    long lLast = 70;
    std::istringstream lines(strChoice);
    for (std::string strLine; std::getline(lines, strLine);) {
      char* pEnd = nullptr;
      lLast = std::strtol(strLine.c_str(), &pEnd, 10) - shelltest::kStartScreenWaitFrame;
      strLines += "ui " + std::to_string(lLast) + pEnd + "\n";
    }
    data.Write("keys.txt", strStartKeys + strLines + "ui " + std::to_string(lLast) + " wait Front End\n" +
                               strFrontEndKeys.substr(strStartKeys.size() + strMenuWait.size()));
  };
  // "at tick N " of the choice's line written at iFrame, in the run's log.
  const auto AtChoiceFrame = [](const std::string& strOutput, int iFrame) {
    return "at tick " + std::to_string(shelltest::WaitMetAt(strOutput, "Splash") + iFrame -
                                       shelltest::kStartScreenWaitFrame) + " ";
  };
  ChoiceKeys("2900 shot SaveChoice\n3000 28 down\n3010 28 up\n");
  // The run goes on for two seconds after the passes of the round's save,
  // which is when a save would be written. Only the last frames before the
  // picture are drawn (a headless run draws every frame while a picture is
  // to come): the picture is the same.
  std::vector<std::string> shotArgs = args;
  shotArgs.push_back("/DRAWNBEFORESHOTS:" + std::to_string(zarnstest::kDrawnBeforeFramePictures));
  std::chrono::steady_clock::time_point passed{};
  const RunResult both = data.RunUntil(shotArgs, {}, kRunSeconds, [&](const std::string& strOutput) {
    const size_t uOver = strOutput.find(shelltest::kWonMissionRoundOver);
    const bool bPassed = uOver != std::string::npos &&
                         strOutput.find(shelltest::kWonMissionMilestonePass, uOver) != std::string::npos &&
                         strOutput.find("BaseRoundLogic: mission Campaign1 completed", uOver) != std::string::npos;
    if (!bPassed) return false;
    const auto now = std::chrono::steady_clock::now();
    if (passed == std::chrono::steady_clock::time_point{}) passed = now;
    return now - passed >= std::chrono::seconds(2);
  });
  ASSERT_FALSE(both.bHung) << both.HowFar();
  EXPECT_NE(both.strOutput.find(": MainData cannot be used ("), std::string::npos) << both.strOutput;
  EXPECT_NE(both.strOutput.find("the game runs on the template and saving is off for this gamer; the file stays "
                                "as it is"),
            std::string::npos)
      << both.strOutput;
  EXPECT_EQ(both.strOutput.find("loaded MainDataPrev instead"), std::string::npos) << both.strOutput;
  EXPECT_EQ(shelltest::CountIn(both.strOutput, "MainData is saved"), 0u) << both.strOutput;
  EXPECT_EQ(shelltest::FirstOutOfOrder(both.strOutput,
                                       {": MainData cannot be used (",
                                        "UICB_Scene_SplashScreen: the save cannot be read: the player chooses",
                                        "Key script: key 28 down " + AtChoiceFrame(both.strOutput, 3000),
                                        "UICB_Scene_SplashScreen: play on without saving: the save is kept as it is",
                                        "BaseRoundLogic: mission Campaign1 completed"}),
            "")
      << both.strOutput;
  EXPECT_EQ(shelltest::WonMissionBytes(main), damagedMain);
  EXPECT_EQ(shelltest::WonMissionBytes(prev), damagedPrev);
  // The choice as the player sees it: the start screen's title over the
  // question, "Play on without saving" focused beside "Start a new save".
  goldentest::ExpectGoldenPicture(data.User() / "zarns" / "Screenshots" / "SaveChoice.bmp", "CareerSaveChoice.png",
                                  "the start screen's save choice", 3, 0.0025);

  // "Start a new save" (Right, then Enter) writes the template over the
  // damaged MainData at once; the damaged generation before stays until a
  // later save puts the new one there.
  ChoiceKeys("3000 205 down\n3010 205 up\n3100 28 down\n3110 28 up\n");
  const RunResult fresh = data.RunUntil(args, {}, kRunSeconds, [](const std::string& strOutput) {
    const size_t uNew = strOutput.find("UICB_Scene_SplashScreen: a new save is started");
    return uNew != std::string::npos && strOutput.find("MainData is saved", uNew) != std::string::npos;
  });
  ASSERT_FALSE(fresh.bHung) << fresh.HowFar();
  EXPECT_EQ(shelltest::FirstOutOfOrder(fresh.strOutput, {": MainData cannot be used (",
                                                         "UICB_Scene_SplashScreen: the save cannot be read: the "
                                                         "player chooses",
                                                         "Key script: key 28 down " + AtChoiceFrame(fresh.strOutput, 3100),
                                                         "UICB_Scene_SplashScreen: a new save is started over the "
                                                         "one that cannot be read",
                                                         "MainData is saved"}),
            "")
      << fresh.strOutput;
  EXPECT_EQ(shelltest::WonMissionBytes(prev), damagedPrev);
  const QebPtr<QebScript::Datum> pFresh = shelltest::WonMissionParsed(shelltest::WonMissionBytes(main));
  ASSERT_TRUE(pFresh) << "the new save does not parse";
  const QebScript::Datum* pVersion = pFresh->Find("VersionName");
  EXPECT_STREQ(pVersion != nullptr ? pVersion->GetValueText() : "(none)", "dystopia");
  EXPECT_EQ(shelltest::WonMissionEntry(pFresh.Get(), "CampaignInfo.Campaign01Completed"), "0");
}

TEST(ZarnsCareerTest, ARunKilledWhileItWritesItsSaveLeavesEachFileOneWholeGeneration) {
  ScratchData data("career_killed", ScratchData::Copy::kHardLinks);
  ASSERT_TRUE(zarnstest::TurnAutoExecOff(data));
  const auto Loaded = [](const std::string& strOutput) {
    return strOutput.find("ProgressTracking: mission Campaign1 unlocks") != std::string::npos;
  };
  // The old file, and the new one its upgrade writes, from a run left to
  // finish its save.
  std::string strOld;
  const fs::path folder = shelltest::WriteOlderSave(data, "MusicVolume = 0.4; DefaultSibling = 0;", strOld);
  const std::vector<uint8_t> oldBytes(strOld.begin(), strOld.end());
  const RunResult whole = data.RunUntil({}, {}, 600.0, [](const std::string& strOutput) {
    return strOutput.find("MainData is saved") != std::string::npos;
  });
  ASSERT_FALSE(whole.bHung) << whole.HowFar();
  ASSERT_NE(whole.strOutput.find("SaveGameMan: writing 2 files of gamer "), std::string::npos) << whole.strOutput;
  const std::vector<uint8_t> newBytes = shelltest::WonMissionBytes(folder / "MainData.dat");
  ASSERT_TRUE(shelltest::WonMissionParsed(newBytes)) << "the upgraded file does not parse";
  ASSERT_EQ(shelltest::WonMissionBytes(folder / "MainDataPrev.dat"), oldBytes);

  // What a kill left in the save folder: each file's name and bytes.
  const auto FolderState = [&folder] {
    std::map<std::string, std::vector<uint8_t>> files;
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec))
      files[entry.path().filename().string()] = shelltest::WonMissionBytes(entry.path());
    return files;
  };
  std::set<std::map<std::string, std::vector<uint8_t>>> loadedStates;
  for (int i = 0; i < 20; ++i) {
    const auto delay = std::chrono::microseconds(i * 50000 / 19);
    std::error_code ec;
    fs::remove(folder / "MainDataPrev.dat", ec);
    shelltest::WriteOlderSave(data, "MusicVolume = 0.4; DefaultSibling = 0;", strOld);
    bool bKilled = false;
    const RunResult killed = data.Wait(data.Start({}), 600.0, [&](pid_t pid, const std::string& strOutput) {
      if (bKilled || strOutput.find("SaveGameMan: writing") == std::string::npos) return;
      std::this_thread::sleep_for(delay);
      ::kill(pid, SIGKILL);
      bKilled = true;
    });
    ASSERT_TRUE(bKilled) << "delay " << delay.count() << " us: the save never started\n" << killed.strOutput;
    // MainDataPrev is written first: a new MainData has the old file
    // before it.
    const std::vector<uint8_t> main = shelltest::WonMissionBytes(folder / "MainData.dat");
    const bool bNew = main == newBytes;
    EXPECT_TRUE(bNew || main == oldBytes) << "delay " << delay.count() << " us: MainData is neither generation";
    if (fs::exists(folder / "MainDataPrev.dat") || bNew) {
      EXPECT_EQ(shelltest::WonMissionBytes(folder / "MainDataPrev.dat"), oldBytes) << "delay " << delay.count();
    }
    if (!loadedStates.insert(FolderState()).second) continue;
    const RunResult next = data.RunUntil({}, {}, 600.0, Loaded);
    ASSERT_FALSE(next.bHung) << next.HowFar();
    EXPECT_NE(next.strOutput.find(bNew ? " loaded, version dystopia" : " loaded, version chickaboom"),
              std::string::npos)
        << "delay " << delay.count() << " us\n" << next.strOutput;
    EXPECT_EQ(next.strOutput.find("MainDataPrev instead"), std::string::npos) << next.strOutput;
    EXPECT_EQ(next.strOutput.find("cannot be used"), std::string::npos) << next.strOutput;
  }
}

// The text of a save file fixture: its lines but the comments.
std::string CareerFixtureText(const char* pszName) {
  std::ifstream in(fs::path(test_support::SourceDataFolder()) / ".." / "tests" / "shell" / "golden" / pszName);
  std::string strText;
  for (std::string strLine; std::getline(in, strLine);)
    if (strLine.rfind("//", 0) != 0) strText += strLine;
  return strText;
}

TEST(ZarnsCareerTest, OlderVersionsAreUpgradedAtTheLoadAndANewerOneIsNeverWrittenOver) {
  struct Case {
    const char* pszFixture;
    const char* pszVersion;
    // Entries of the upgraded main data and their texts.
    std::vector<std::pair<std::string, std::string>> entries;
    const char* pszCompleteLock;  // a progress lock the tracker reads complete
  };
  const Case cases[] = {
      // The sheep counts become milestones, their criterion named with 1;
      // the missions gain their later keys.
      {"SaveTubulidentata.txt",
       "tubulidentata",
       {{"Milestones.KillSheep.SheepKilled1.Count", "7"},
        {"Milestones.CrushSheep.SheepKilled1.Count", "2"},
        {"MissionInfo.Mission1.Completed", "1"},
        {"MissionInfo.Mission1.Played", "0"},
        {"MusicVolume", "0.6"}},
       "Campaign1"},
      // Already of the current names: kept as they are.
      {"SaveChickaboom.txt",
       "chickaboom",
       {{"Milestones.FirstBlood.KillTotalNumZarns1.Completed", "true"},
        {"Achievements.FirstBlood", "Unlocked"},
        {"MusicVolume", "0.4"}},
       "Challenge1Unlocked"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pszFixture);
    ScratchData data("career_older", ScratchData::Copy::kHardLinks);
    ASSERT_TRUE(zarnstest::TurnAutoExecOff(data));
    const std::string strText = CareerFixtureText(c.pszFixture);
    ASSERT_FALSE(strText.empty());
    std::string strImage;
    const fs::path folder = shelltest::WriteSaveText(data, strText, strImage);
    const RunResult run = data.RunUntil({}, {}, 600.0, [](const std::string& strOutput) {
      return strOutput.find("MainData is saved") != std::string::npos &&
             strOutput.find("ProgressTracking: mission Campaign1 unlocks") != std::string::npos;
    });
    ASSERT_FALSE(run.bHung) << run.HowFar();
    EXPECT_NE(run.strOutput.find(std::string(" loaded, version ") + c.pszVersion), std::string::npos) << run.strOutput;
    EXPECT_NE(run.strOutput.find("Not Supported anymore"), std::string::npos) << run.strOutput;
    std::smatch line;
    ASSERT_TRUE(std::regex_search(run.strOutput, line,
                                  std::regex("ProgressTracking: gamer [0-9]+ has a tracker of [0-9]+ progress ids; "
                                             "complete: ([^\n]*)")))
        << run.strOutput;
    EXPECT_NE(line[1].str().find(c.pszCompleteLock), std::string::npos) << line[1].str();
    const std::vector<uint8_t> oldBytes(strImage.begin(), strImage.end());
    EXPECT_EQ(shelltest::WonMissionBytes(folder / "MainDataPrev.dat"), oldBytes);
    const QebPtr<QebScript::Datum> pMain =
        shelltest::WonMissionParsed(shelltest::WonMissionBytes(folder / "MainData.dat"));
    ASSERT_TRUE(pMain) << "the upgraded file does not parse";
    const QebScript::Datum* pVersion = pMain->Find("VersionName");
    EXPECT_STREQ(pVersion != nullptr ? pVersion->GetValueText() : "(none)", "dystopia");
    for (const auto& [strPath, strValue] : c.entries) {
      const std::string strSaved = shelltest::WonMissionEntry(pMain.Get(), strPath);
      // Numbers are compared as numbers: a float is written back with its
      // places.
      if (strValue.find('.') != std::string::npos && strSaved != "(none)")
        EXPECT_FLOAT_EQ(std::stof(strSaved), std::stof(strValue)) << strPath;
      else
        EXPECT_EQ(strSaved, strValue) << strPath;
    }
  }

  // A newer build's file: not read, and not written over.
  ScratchData data("career_newer", ScratchData::Copy::kHardLinks);
  ASSERT_TRUE(zarnstest::TurnAutoExecOff(data));
  std::string strImage;
  const fs::path folder = shelltest::WriteSaveText(
      data, "MainFile = { VersionName = \"zygote\"; MainData = { DefaultSibling = 0; } SlotList = { } }", strImage);
  std::chrono::steady_clock::time_point refused{};
  const RunResult run = data.RunUntil({}, {}, 600.0, [&](const std::string& strOutput) {
    if (strOutput.find("UICB_Scene_Home: entered") == std::string::npos &&
        strOutput.find("MainData cannot be used (") == std::string::npos)
      return false;
    const auto now = std::chrono::steady_clock::now();
    if (refused == std::chrono::steady_clock::time_point{}) refused = now;
    return now - refused >= std::chrono::seconds(3);
  });
  ASSERT_FALSE(run.bHung) << run.HowFar();
  EXPECT_NE(run.strOutput.find("MainData cannot be used (its text does not parse, has another root or a version this "
                               "build cannot read)"),
            std::string::npos)
      << run.strOutput;
  EXPECT_EQ(run.strOutput.find("MainData is saved"), std::string::npos) << run.strOutput;
  EXPECT_EQ(shelltest::WonMissionBytes(folder / "MainData.dat"),
            std::vector<uint8_t>(strImage.begin(), strImage.end()));
  EXPECT_FALSE(fs::exists(folder / "MainDataPrev.dat"));
}

// An older build's save, upgraded at the load, plays on with the progress
// it holds: the won career match adds its experience to the file's and the
// results show the sum; a milestone the file holds complete does not
// complete again; the round's save is of the current version and holds
// the sum.
// The older file with the team list a player's save of that build holds
// (the template's two teams): the front end's lobby seats the player only
// from a saved team; that player answered the first-time question of the
// pad layout long ago, so the main menu leads on to the lobby. Empty when
// the template has no list.
std::string CareerFixtureWithTeams(const char* pszName) {
  std::ifstream in(fs::path(test_support::SourceDataFolder()) / "InitSave.txt");
  const std::string strTemplate((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t uStart = strTemplate.find("UserTeamList = {");
  if (uStart == std::string::npos) return {};
  size_t uEnd = strTemplate.find('{', uStart);
  for (int iDepth = 0; uEnd < strTemplate.size(); ++uEnd) {
    if (strTemplate[uEnd] == '{') ++iDepth;
    if (strTemplate[uEnd] == '}' && --iDepth == 0) break;
  }
  if (uEnd >= strTemplate.size()) return {};
  std::string strText = CareerFixtureText(pszName);
  const size_t uMain = strText.find("MainData = { ");
  if (uMain == std::string::npos) return {};
  strText.insert(uMain + std::strlen("MainData = { "),
                 "SeenControlLayoutDialog = true; " + strTemplate.substr(uStart, uEnd + 1 - uStart) + " ");
  return strText;
}

TEST(ZarnsCareerTest, AnOlderSavesProgressIsShownInTheResultsOfTheNextWonMatch) {
  ScratchData data("career_older_match");  // a copy of its own: the level is baked again
  ASSERT_TRUE(shelltest::PrepareCareerMatch(data));
  const struct {
    const char* pszFixture;
    const char* pszVersion;
    const char* pszRead;      // the profile as read from the file
    const char* pszProgress;  // the results' line
    const char* pszXP;        // the round's save
    std::vector<const char*> completeInTheFile;
  } kCases[] = {
      {"SaveTubulidentata.txt", "tubulidentata", "level 2 with 150 XP",
       "Level 2 \xC2\xB7 +100 XP \xC2\xB7 250 XP, 50 to level 3\n", "250", {}},
      {"SaveChickaboom.txt", "chickaboom", "level 1 with 60 XP",
       "Level 2 \xC2\xB7 +100 XP \xC2\xB7 160 XP, 140 to level 3\n", "160", {"FirstBlood"}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.pszFixture);
    std::error_code error;
    fs::remove_all(data.User() / "zarns/users", error);
    const std::string strText = CareerFixtureWithTeams(c.pszFixture);
    ASSERT_FALSE(strText.empty());
    std::string strImage;
    const fs::path folder = shelltest::WriteSaveText(data, strText, strImage);
    const RunResult run = data.RunUntil({}, {}, kRunSeconds, [](const std::string& strOutput) {
      return shelltest::WonMissionSaved(strOutput) &&
             strOutput.find("UICB_Scene_RoundResults: the player's progress under the winner: ") != std::string::npos;
    });
    ASSERT_FALSE(run.bHung) << run.HowFar();
    EXPECT_EQ(shelltest::FirstOutOfOrder(
                  run.strOutput, {"Not Supported anymore", std::string(" loaded, version ") + c.pszVersion,
                                  std::string("PlayerProfile: the save's profile is read: ") + c.pszRead,
                                  "BaseMatchLogic: match starts", "ProfileMan: match end: MultiplayerUnrankedWin gives 100 XP",
                                  std::string("UICB_Scene_RoundResults: the player's progress under the winner: ") +
                                      c.pszProgress}),
              "")
        << run.strOutput;
    for (const char* pszName : c.completeInTheFile) {
      EXPECT_NE(run.strOutput.find(std::string("milestone ") + pszName + " is complete in the save"), std::string::npos)
          << pszName;
      EXPECT_EQ(run.strOutput.find(std::string("milestone ") + pszName + " completed"), std::string::npos) << pszName;
    }
    const QebPtr<QebScript::Datum> pMain =
        shelltest::WonMissionParsed(shelltest::WonMissionBytes(folder / "MainData.dat"));
    ASSERT_TRUE(pMain) << "the round's save does not parse";
    const QebScript::Datum* pVersion = pMain->Find("VersionName");
    EXPECT_STREQ(pVersion != nullptr ? pVersion->GetValueText() : "(none)", "dystopia");
    EXPECT_EQ(shelltest::WonMissionEntry(pMain.Get(), "Profile.current_xp"), c.pszXP);
    EXPECT_EQ(shelltest::WonMissionEntry(pMain.Get(), "Profile.current_level"), "2");
  }
}

TEST(ZarnsCareerTest, ASecondWonRunKeepsTheFirstAsTheGenerationBeforeAndPlaysTheSameMatch) {
  ScratchData data("career_twice");  // a copy of its own: the level is baked again
  std::vector<std::string> args = shelltest::PrepareWonMission(data);
  ASSERT_FALSE(::testing::Test::HasFailure());
  const auto Run = [&](const char* pszSums) {
    std::vector<std::string> runArgs = args;
    runArgs.push_back("/TICKSUMS:" + (data.Data() / pszSums).string());
    return data.RunUntil(runArgs, {}, kRunSeconds, shelltest::WonMissionSaved);
  };
  const RunResult first = Run("sums_first.txt");
  ASSERT_FALSE(first.bHung) << first.HowFar();
  const fs::path folder = shelltest::WonMissionSaveFolder(data);
  const std::vector<uint8_t> firstMain = shelltest::WonMissionBytes(folder / "MainData.dat");

  const RunResult second = Run("sums_second.txt");
  ASSERT_FALSE(second.bHung) << second.HowFar();
  EXPECT_EQ(shelltest::FirstOutOfOrder(second.strOutput, {" loaded, version dystopia",
                                                          "mission Campaign1 unlocks Challenge1Unlocked: unlocked",
                                                          "BaseRoundLogic: mission Campaign1 completed",
                                                          "SaveGameMan: writing 2 files of gamer ",
                                                          "MainData is saved"}),
            "")
      << second.strOutput;
  EXPECT_EQ(second.strOutput.find("has no save yet"), std::string::npos);
  // The won mission ends on the player's profile: the experience it gave
  // and the level, logged, and the level kept in the save's profile.
  EXPECT_NE(first.strOutput.find("ProfileMan: match end: a first completion gives 0 XP; level "), std::string::npos)
      << first.strOutput;
  EXPECT_NE(second.strOutput.find("ProfileMan: match end: CampaignMissionReplayed gives 10 XP; level "),
            std::string::npos)
      << second.strOutput;
  // The generation before is the first run's file as it was read (the
  // store keeps only MainData enciphered).
  EXPECT_EQ(shelltest::WonMissionBytes(folder / "MainDataPrev.dat"), savetest::Deciphered(firstMain));
  const std::vector<uint8_t> secondMain = shelltest::WonMissionBytes(folder / "MainData.dat");
  const QebPtr<QebScript::Datum> pMain = shelltest::WonMissionParsed(secondMain);
  ASSERT_TRUE(pMain);
  EXPECT_EQ(shelltest::WonMissionEntry(pMain.Get(), "CampaignInfo.Campaign01Completed"), "1");
  // The replay's experience is in the save's profile, with its level.
  EXPECT_EQ(shelltest::WonMissionEntry(pMain.Get(), "Profile.current_xp"), "10");
  EXPECT_EQ(shelltest::WonMissionEntry(pMain.Get(), "Profile.current_level"), "1");
  // The save changes nothing the match reads.
  const std::string strFirstSums = data.Read("sums_first.txt"), strSecondSums = data.Read("sums_second.txt");
  ASSERT_FALSE(strFirstSums.empty());
  EXPECT_TRUE(strFirstSums == strSecondSums) << "the two runs' matches differ";
}

TEST(ZarnsCareerTest, ExperienceEarnedWithoutTheWebServiceIsUploadedByTheNextRunThatReachesIt) {
  // Both runs log on to one store service as the same player, whose save
  // is the service's cloud files; the web service checks the tickets with
  // that store.
  std::unique_ptr<test_support::StoreServiceProcess> pStore;
  FakeWebService web(shelltest::WebServiceAddress(), 80);
  if (web.GetPort() == 0) GTEST_SKIP() << "port 80 of " << web.HostUrl("") << " cannot be listened on here";
  web.SetHostInUrls(true);
  web.SetTicketCheck([&pStore](const std::string& identifier, const std::string& ticket) {
    return pStore && test_support::StoreTicketBelongs(pStore->GetSocket(),
                                                      std::strtoull(identifier.c_str(), nullptr, 10), ticket);
  });
  pStore = std::make_unique<test_support::StoreServiceProcess>();
  ASSERT_TRUE(pStore->IsReady()) << pStore->GetLog();
  const std::vector<std::string> env = {"ZARNS_STORE_SOCKET=" + pStore->GetSocket()};
  ScratchData data("career_web");  // a copy of its own: the level is baked again
  ASSERT_TRUE(shelltest::PrepareCareerMatch(data));
  std::string strStore = data.Read("PlatformStore.txt");
  const size_t uAppId = strStore.find("app_id = 480;");
  ASSERT_NE(uAppId, std::string::npos);
  strStore.insert(uAppId, "store_user_id = 0x0110000100000001;\n  ");
  data.Write("PlatformStore.txt", strStore);

  // The data's own configuration names no web service.
  const RunResult offline = data.RunUntil({}, env, kRunSeconds, shelltest::WonMissionSaved);
  ASSERT_FALSE(offline.bHung) << offline.HowFar();
  EXPECT_EQ(shelltest::FirstOutOfOrder(offline.strOutput,
                                       {"MilestoneMan: milestone FirstBlood completed",
                                        "ProfileMan: match end: MultiplayerUnrankedWin gives 100 XP; level 2",
                                        "MilestoneMan: milestone FirstWin completed",
                                        "MilestoneMan: milestone Veteran completed", "MainData is saved"}),
            "")
      << offline.strOutput;
  EXPECT_EQ(offline.strOutput.find("PlayerProfile: the profile is uploaded"), std::string::npos);
  EXPECT_TRUE(web.GetRequests().empty());

  // With the service: the run ends once its win's experience is uploaded.
  data.Write("HttpConfig.txt", shelltest::WebHttpConfig(web));
  // (or, without one, 30 s after the save).
  std::chrono::steady_clock::time_point saved{};
  const RunResult online = data.RunUntil({}, env, kRunSeconds, [&saved](const std::string& strOutput) {
    if (!shelltest::WonMissionSaved(strOutput)) return false;
    const auto now = std::chrono::steady_clock::now();
    if (saved == std::chrono::steady_clock::time_point{}) saved = now;
    const size_t uOver = strOutput.find(shelltest::kWonMissionRoundOver);
    return strOutput.find("PlayerProfile: the profile is uploaded: level ", uOver) != std::string::npos ||
           strOutput.find("PlayerProfile: the profile's upload failed", uOver) != std::string::npos ||
           now - saved > std::chrono::seconds(30);
  });
  ASSERT_FALSE(online.bHung) << online.HowFar();
  EXPECT_EQ(shelltest::FirstOutOfOrder(online.strOutput,
                                       {"PlayerProfile: the save's profile is read: level 2 with 100 XP",
                                        "NetServer: logged in to the web service",
                                        "PlayerProfile:  **** ParseServerData   DONE",
                                        "PlayerProfile: the profile is uploaded: level 2 with 100 XP",
                                        "ProfileMan: match end: MultiplayerUnrankedWin gives 100 XP; level ",
                                        "PlayerProfile: the profile is uploaded: level "}),
            "")
      << online.strOutput;
  for (const char* pszName : {"FirstWin", "FirstBlood", "Veteran"})
    EXPECT_EQ(online.strOutput.find(std::string("milestone ") + pszName + " completed"), std::string::npos) << pszName;
  unsigned uLevel = 0;
  EXPECT_EQ(CareerXPInAll(online.strOutput, uLevel), 200);

  const std::string base = std::string(FakeWebService::kGamePath) + FakeWebService::kBasePath;
  const auto logins = web.Find("POST", base + FakeWebService::kAuthPath);
  ASSERT_FALSE(logins.empty());
  const std::string identifier = FakeWebService::Member(logins.back().body, "identifier");
  ASSERT_FALSE(identifier.empty());
  EXPECT_FALSE(web.Find("GET", base + "users/" + identifier).empty());
  const auto puts = web.Find("PUT", base + "users/" + identifier);
  ASSERT_GE(puts.size(), 2u);
  // The first upload, after the first download, carries what waited; the
  // last the second win's.
  EXPECT_EQ(FakeWebService::Member(puts.front().body, "current_xp"), "100");
  EXPECT_EQ(FakeWebService::Member(puts.front().body, "current_level"), "2");
  EXPECT_EQ(FakeWebService::Member(puts.back().body, "current_xp"), "200");
  EXPECT_EQ(FakeWebService::Member(puts.back().body, "current_level"), std::to_string(uLevel));
  // The token stays out of the output.
  EXPECT_EQ(online.strOutput.find("tok-"), std::string::npos);
}

}  // namespace
