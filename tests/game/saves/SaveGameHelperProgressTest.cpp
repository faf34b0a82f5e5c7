// The progress accessors over the program's own save template: numbered
// keys, entries made on demand, lists and flags, progress locks, and the
// save lock around every edit.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "game/saves/ResourceGroupControllers.h"
#include "game/saves/ResourceGroupMan.h"
#include "game/saves/SaveData.h"
#include "game/saves/SaveGame.h"
#include "game/saves/SaveGameHelper.h"
#include "qeb/qebplatform/QebPlatformGamer.h"
#include "qeb/qebscript/DatumAccess.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/XtsString.h"
#include "tests/game/saves/SaveTestSupport.h"

namespace {

using QebScript::Datum;

constexpr uint64_t kProgressGamer = 0x9A11;
constexpr uint64_t kProgressNoData = 0xBEEF;

class SaveGameHelperProgressTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(savetest::StartWithProgramTemplate());
    SaveGame::AddGamer(kProgressGamer);
  }
  void TearDown() override {
    EXPECT_EQ(SaveGame::GetLockDepth(), 0);
    SaveGame::Shutdown();
    SaveGame::SetTemplate(nullptr);
  }
  static const Datum* Live(const char* pszPath) {
    const Datum* pMain = SaveGame::GetMainData(kProgressGamer);
    return pMain != nullptr ? pMain->Find(pszPath) : nullptr;
  }
  static QebPlatform::Gamer Gamer() {
    return QebPlatform::Gamer::CreateLocal(kProgressGamer, XtsString("Ann"));
  }
};

// Numbered keys: "%02u" gives at least two digits, "%d" the plain number,
// and each accessor reads back what its setter wrote in its own section.
TEST_F(SaveGameHelperProgressTest, NumberedKeysLandInTheirSectionsAndReadBack) {
  ASSERT_EQ(SaveGameHelper::SetCampaignCompleted(kProgressGamer, 3, 1), S_OK);
  EXPECT_NE(Live("CampaignInfo.Campaign03Completed"), nullptr);
  uint32_t u = 7;
  EXPECT_EQ(SaveGameHelper::GetCampaignCompleted(kProgressGamer, 3, u), S_OK);
  EXPECT_EQ(u, 1u);
  // Campaign 123 is "Campaign123Completed": missing from the template, so
  // the required read fails, is asserted, and the output stays.
  {
    QebAssertCapture capture;
    u = 7;
    EXPECT_EQ(SaveGameHelper::GetCampaignCompleted(kProgressGamer, 123, u), E_FAIL);
    EXPECT_EQ(u, 7u);
    EXPECT_FALSE(capture.Records().empty());
    EXPECT_EQ(SaveGameHelper::SetCampaignCompleted(kProgressGamer, 123, 1),
              E_FAIL);  // a setter creates nothing
    EXPECT_EQ(Live("CampaignInfo.Campaign123Completed"), nullptr);
  }
  ASSERT_EQ(SaveGameHelper::SetTrainingCompleted(kProgressGamer, 3, 1), S_OK);
  ASSERT_EQ(SaveGameHelper::SetTrainingMedalTime(kProgressGamer, 3, 42.5f), S_OK);
  float f = 0.0f;
  EXPECT_EQ(SaveGameHelper::GetTrainingMedalTime(kProgressGamer, 3, f), S_OK);
  EXPECT_FLOAT_EQ(f, 42.5f);
  EXPECT_NE(Live("TrainingInfo.Training3.Completed"), nullptr);
  ASSERT_EQ(SaveGameHelper::SetGoToNextMission(kProgressGamer, true), S_OK);
  EXPECT_STREQ(Live("MissionInfo.GoToNextMission")->GetValueText(), "1");
  ASSERT_EQ(SaveGameHelper::SetStoryBannerState(kProgressGamer, 4, 9),
            E_FAIL);  // "Banner4" is not in the template
  QebPtr<Datum> copy = SaveGame::CloneMainData(kProgressGamer);
  QebScript::InsertNumber(copy->FindChild("StoryBannerStates"), "Banner4", 0u);
  SaveGame::SetMainData(kProgressGamer, copy.Get());
  SaveGame::Unlock();
  ASSERT_EQ(SaveGameHelper::SetStoryBannerState(kProgressGamer, 4, 9), S_OK);
  EXPECT_EQ(SaveGameHelper::GetStoryBannerState(kProgressGamer, 4, u), S_OK);
  EXPECT_EQ(u, 9u);
  SaveGameHelper::SetSheepCount(kProgressGamer, 12);
  EXPECT_EQ(SaveGameHelper::GetSheepCount(kProgressGamer), 12u);
  // Without main data: E_FAIL and the lock free.
  EXPECT_EQ(SaveGameHelper::SetCampaignCompleted(kProgressNoData, 3, 1), E_FAIL);
  EXPECT_EQ(SaveGameHelper::GetSheepDied(kProgressNoData, u), E_FAIL);
}

// A bonus mission's entry is made on demand with its eight children in
// order; a missing entry reads silently as 0.
TEST_F(SaveGameHelperProgressTest, BonusMissionEntriesAreMadeOnDemand) {
  QebAssertCapture capture;
  uint32_t u = 5;
  EXPECT_EQ(SaveGameHelper::GetBonusMissionUnlocked(kProgressGamer, 7, u), E_FAIL);
  EXPECT_EQ(u, 0u);
  EXPECT_TRUE(capture.Records().empty());
  ASSERT_EQ(SaveGameHelper::SetBonusMissionUnlocked(kProgressGamer, 7, 1), S_OK);
  const Datum* pEntry = Live("BonusMissionsInfo.Mission7");
  ASSERT_NE(pEntry, nullptr);
  const char* const kOrder[] = {"Unlocked",  "Stars",     "GoldenFleece", "Played",
                                "Completed", "BestScore", "SheepSaved",   "VideoSeen"};
  ASSERT_EQ(pEntry->GetChildCount(), 8u);
  for (uint32_t i = 0; i < 8; ++i) EXPECT_STREQ(pEntry->GetChild(i)->GetNameText(), kOrder[i]);
  EXPECT_EQ(SaveGameHelper::GetBonusMissionUnlocked(kProgressGamer, 7, u), S_OK);
  EXPECT_EQ(u, 1u);

  // "Played" of a mission without an entry makes the unlocked bonus entry;
  // "Played" stays 0.
  ASSERT_EQ(SaveGameHelper::SetMissionPlayed(kProgressGamer, 99, 1, false), S_OK);
  EXPECT_EQ(SaveGameHelper::GetBonusMissionUnlocked(kProgressGamer, 99, u), S_OK);
  EXPECT_EQ(u, 1u);
  EXPECT_EQ(SaveGameHelper::GetMissionPlayed(kProgressGamer, 99, u, true), S_OK);
  EXPECT_EQ(u, 0u);
  // A campaign mission of the template takes the value in its own entry.
  ASSERT_EQ(SaveGameHelper::SetMissionPlayed(kProgressGamer, 2, 1, false), S_OK);
  EXPECT_EQ(SaveGameHelper::GetMissionPlayed(kProgressGamer, 2, u, false), S_OK);
  EXPECT_EQ(u, 1u);
  bool bSeen = true;
  EXPECT_EQ(SaveGameHelper::GetMissionVideoSeen(kProgressGamer, 55, bSeen, true), E_FAIL);
  EXPECT_FALSE(bSeen);
  ASSERT_EQ(SaveGameHelper::SetMissionStars(kProgressGamer, 7, 2.5f, true), S_OK);
  float f = 0.0f;
  EXPECT_EQ(SaveGameHelper::GetMissionStars(kProgressGamer, 7, f, true), S_OK);
  EXPECT_FLOAT_EQ(f, 2.5f);
  // "BonusInfo" keys are made by their setter.
  SaveGameHelper::SetBonusCompleted(kProgressGamer, 4, 1);
  EXPECT_NE(Live("BonusInfo.Bonus04Completed"), nullptr);
}

// Rivals, achievements, rewards, milestones and the activity feed.
TEST_F(SaveGameHelperProgressTest, ListsAndFlagsKeepOneEntryEachAndStopAtTheirLimits) {
  uint32_t u = 0;
  EXPECT_EQ(SaveGameHelper::AddRivalMet(kProgressGamer, 1, 2), S_OK);
  EXPECT_EQ(SaveGameHelper::AddRivalMet(kProgressGamer, 1, 2), S_OK);  // a known pair
  EXPECT_EQ(SaveGameHelper::AddRivalMet(kProgressGamer, 2, 1), S_OK);
  SaveGameHelper::GetNumRivalsMet(kProgressGamer, u);
  EXPECT_EQ(u, 2u);
  for (uint32_t i = 0; i < 60; ++i) SaveGameHelper::AddRivalMet(kProgressGamer, 100 + i, 0);
  SaveGameHelper::GetNumRivalsMet(kProgressGamer, u);
  EXPECT_EQ(u, SaveGameHelper::kMaxRivalsMet);
  EXPECT_EQ(SaveGame::GetLockDepth(), 0);

  EXPECT_FALSE(SaveGameHelper::IsAchievementUnlocked(kProgressGamer, "FirstBlood"));
  SaveGameHelper::SetAchievementUnlocked(kProgressGamer, "FirstBlood");
  SaveGameHelper::SetAchievementUnlocked(kProgressGamer, "FirstBlood");
  ASSERT_EQ(Live("Achievements")->GetChildCount(), 1u);
  EXPECT_STREQ(Live("Achievements.FirstBlood")->GetValueText(), "Unlocked");
  EXPECT_TRUE(SaveGameHelper::IsAchievementUnlocked(kProgressGamer, "FirstBlood"));

  bool bUnlocked = false, bSeen = true;
  {
    QebAssertCapture capture;
    EXPECT_EQ(SaveGameHelper::GetRewardState(kProgressGamer, "Hat", bUnlocked, bSeen), E_FAIL);
    EXPECT_FALSE(bSeen);
    SaveGameHelper::SetRewardState(kProgressGamer, "Hat", true);
    EXPECT_EQ(SaveGameHelper::GetRewardState(kProgressGamer, "Hat", bUnlocked, bSeen), S_OK);
    EXPECT_TRUE(bUnlocked);
    EXPECT_FALSE(bSeen);
    EXPECT_TRUE(capture.Records().empty());
  }
  SaveGameHelper::SetRewardSeen(kProgressGamer, "Hat", true);
  EXPECT_EQ(SaveGameHelper::GetRewardState(kProgressGamer, "Hat", bUnlocked, bSeen), S_OK);
  EXPECT_TRUE(bSeen);

  float f = 0.0f;
  EXPECT_EQ(SaveGameHelper::GetMilestoneProgress(kProgressGamer, "Marksman", f), E_FAIL);
  ASSERT_EQ(SaveGameHelper::SetMilestoneProgress(kProgressGamer, "Marksman", 0.375f), S_OK);
  ASSERT_EQ(SaveGameHelper::SetMilestoneProgress(kProgressGamer, "Marksman", 0.625f), S_OK);
  EXPECT_EQ(SaveGameHelper::GetMilestoneProgress(kProgressGamer, "Marksman", f), S_OK);
  EXPECT_FLOAT_EQ(f, 0.625f);
  EXPECT_EQ(Live("Milestones.Marksman")->GetChildCount(), 1u);

  bool bFlag = false;
  EXPECT_EQ(SaveGameHelper::SetActivityFeedFlag(kProgressGamer, "?Posted"),
            E_FAIL);  // a plain write of a missing key
  QebPtr<Datum> pState = savetest::ParseTree("Kill1 = { Completed = true; }");
  ASSERT_EQ(SaveGameHelper::SetNestedDatum(kProgressGamer, "Milestones", "Marksman", pState.Get()), S_OK);
  ASSERT_EQ(SaveGameHelper::SetNestedDatum(kProgressGamer, "Milestones", "Marksman", pState.Get()), S_OK);
  EXPECT_EQ(Live("Milestones.Marksman")->GetChildCount(), 2u);  // "Progress" and one "Kill1"
  const Datum* pBack = SaveGameHelper::GetNestedDatum(kProgressGamer, "milestones", "MARKSMAN", "kill1");
  ASSERT_NE(pBack, nullptr);
  EXPECT_EQ(QebScript::ToBool(pBack, "+Completed", bFlag), S_OK);
  EXPECT_TRUE(bFlag);

  // Names the file could not carry as keys are refused.
  QebAssertCapture capture;
  SaveGameHelper::SetAchievementUnlocked(kProgressGamer, "two words");
  SaveGameHelper::SetRewardState(kProgressGamer, "brace}", true);
  EXPECT_EQ(Live("Achievements")->GetChildCount(), 1u);
  EXPECT_EQ(capture.Records().size(), 2u);
}

// Completion by mission record follows the record's kind.
TEST_F(SaveGameHelperProgressTest, LevelCompletionGoesByTheMissionRecordsKind) {
  QebPtr<ResourceGroupMan> pGroups = new ResourceGroupMan;
  RGCampaign* pMissions = RGCampaign::GetController();
  ASSERT_NE(pMissions, nullptr);
  const QebPtr<Datum> tree = savetest::ParseTree(
      "D = { T = { Mission = { Index = 2; Type = \"training\"; } } C = { Mission = { Index = 4; Type = "
      "\"campaign\"; } } "
      "H = { Mission = { Index = 5; Type = \"challenge\"; } } B = { Mission = { Index = 6; Type = \"bonus\"; "
      "} } }");
  for (const char* pszName : {"T", "C", "H", "B"})
    ASSERT_EQ(pMissions->AddGroup(ResourceGroup{1, tree->FindChild(pszName)}), S_OK);
  EXPECT_EQ(SaveGameHelper::SetLevelCompleted(kProgressGamer, 0, 1), S_OK);
  EXPECT_EQ(SaveGameHelper::SetLevelCompleted(kProgressGamer, 1, 1), S_OK);
  uint32_t u = 0;
  EXPECT_EQ(SaveGameHelper::GetTrainingCompleted(kProgressGamer, 2, u), S_OK);
  EXPECT_EQ(u, 1u);
  EXPECT_EQ(SaveGameHelper::GetCampaignCompleted(kProgressGamer, 4, u), S_OK);
  EXPECT_EQ(u, 1u);
  for (uint32_t uRecord : {2u, 3u, 4u})
    EXPECT_EQ(SaveGameHelper::GetLevelCompleted(kProgressGamer, uRecord, u), E_FAIL);
  // The match flow's last level: a training record's "Index" as the last
  // training, a campaign one's as the last mission; other kinds keep none.
  SaveGameHelper::SetPrimaryGamer(kProgressGamer);
  SaveGameHelper::SetLastPlayed("T");
  SaveGameHelper::SetLastPlayed("C");
  SaveGameHelper::SetLastPlayed("H");
  SaveGameHelper::SetLastTheme("Farm");
  EXPECT_EQ(SaveGameHelper::GetLastTrainingIndex(kProgressGamer, u), S_OK);
  EXPECT_EQ(u, 2u);
  EXPECT_EQ(SaveGameHelper::GetLastMissionIndex(kProgressGamer, u), S_OK);
  EXPECT_EQ(u, 4u);
  EXPECT_STREQ(Live("LastPlayedTheme")->GetValueText(), "Farm");
  SaveGameHelper::Clear();
  pGroups = nullptr;
}

// Progress locks: a missing name reads 0; the setter makes or rewrites the
// child; without the section both report it.
TEST_F(SaveGameHelperProgressTest, ProgressLocksReadZeroWhenMissingAndAreMadeByTheSetter) {
  uint32_t u = 9;
  EXPECT_EQ(SaveGameHelper::GetProgressLock(Gamer(), "Campaign06", u), S_OK);
  EXPECT_EQ(u, 0u);
  ASSERT_EQ(SaveGameHelper::SetProgressLock(Gamer(), "Campaign06", 2), S_OK);
  ASSERT_EQ(SaveGameHelper::SetProgressLock(Gamer(), "Campaign06", 3), S_OK);
  EXPECT_EQ(Live("ProgressLocks")->GetChildCount(), 1u);
  EXPECT_EQ(SaveGameHelper::GetProgressLock(Gamer(), "Campaign06", u), S_OK);
  EXPECT_EQ(u, 3u);
  QebAssertCapture capture;
  EXPECT_EQ(SaveGameHelper::SetProgressLock(Gamer(), "", 3), E_FAIL);  // a nameless entry is never written
  QebPtr<Datum> copy = SaveGame::CloneMainData(kProgressGamer);
  copy->RemoveChild("ProgressLocks");
  SaveGame::SetMainData(kProgressGamer, copy.Get());
  SaveGame::Unlock();
  EXPECT_EQ(SaveGameHelper::GetProgressLock(Gamer(), "Campaign06", u), E_FAIL);
  EXPECT_EQ(SaveGameHelper::SetProgressLock(Gamer(), "Campaign06", 3), E_FAIL);
  EXPECT_TRUE(capture.HasExpression("ProgressLocks not found in save main data"));
}

// The save lock is held from the copy to the write-back: progress-lock
// edits from two threads, each of its own name, all arrive.
TEST_F(SaveGameHelperProgressTest, ConcurrentProgressLockEditsAreNeverLost) {
  constexpr uint32_t kEach = 40;
  auto run = [](const char* pszPrefix) {
    for (uint32_t i = 0; i < kEach; ++i)
      SaveGameHelper::SetProgressLock(Gamer(), (std::string(pszPrefix) + std::to_string(i)).c_str(), 3);
  };
  std::thread a(run, "A"), b(run, "B");
  a.join();
  b.join();
  EXPECT_EQ(Live("ProgressLocks")->GetChildCount(), 2 * kEach);
}

// A key that would not fit its buffer is refused, never cut.
TEST_F(SaveGameHelperProgressTest, AKeyTooLongForItsBufferIsRefused) {
  const std::string strLong(200, 'r');
  QebAssertCapture capture;
  bool bUnlocked = false, bSeen = true;
  EXPECT_EQ(SaveGameHelper::GetRewardState(kProgressGamer, strLong.c_str(), bUnlocked, bSeen), E_FAIL);
  SaveGameHelper::SetRewardState(kProgressGamer, strLong.c_str(), true);
  EXPECT_EQ(Live("Rewards"), nullptr);
  EXPECT_EQ(SaveGameHelper::GetActivityFeedFlag(kProgressGamer, strLong.c_str(), bUnlocked), E_FAIL);
  EXPECT_TRUE(capture.HasExpression("n != -1"));
}

}  // namespace

namespace {

// A batch edits one copy: the live data stays as it was until the batch
// ends, the accessors read the batch's edits meanwhile, a batch opened
// inside it stores nothing early, and the lock is held exactly as long as
// the outer batch.
TEST_F(SaveGameHelperProgressTest, ABatchStoresItsEditsOnceAtItsEnd) {
  const Datum* pBefore = SaveGame::GetMainData(kProgressGamer);
  {
    SaveGameHelper::MainDataBatch batch(kProgressGamer);
    EXPECT_EQ(SaveGame::GetLockDepth(), 1);
    ASSERT_EQ(SaveGameHelper::SetMilestoneProgress(kProgressGamer, "FirstBlood", 0.5f), S_OK);
    {
      SaveGameHelper::MainDataBatch inner(kProgressGamer);
      SaveGameHelper::SetAchievementUnlocked(kProgressGamer, "Veteran");
    }
    EXPECT_EQ(SaveGame::GetMainData(kProgressGamer), pBefore);
    EXPECT_EQ(Live("Milestones.FirstBlood"), nullptr);
    float fProgress = 0.0f;
    EXPECT_EQ(SaveGameHelper::GetMilestoneProgress(kProgressGamer, "FirstBlood", fProgress), S_OK);
    EXPECT_EQ(fProgress, 0.5f);
    EXPECT_TRUE(SaveGameHelper::IsAchievementUnlocked(kProgressGamer, "Veteran"));
  }
  EXPECT_EQ(SaveGame::GetLockDepth(), 0);
  EXPECT_NE(SaveGame::GetMainData(kProgressGamer), pBefore);
  EXPECT_NE(Live("Milestones.FirstBlood"), nullptr);
  EXPECT_NE(Live("Achievements.Veteran"), nullptr);
  // A batch that edits nothing stores nothing; one for a gamer without main
  // data opens nothing and leaves no lock held.
  const Datum* pAfter = SaveGame::GetMainData(kProgressGamer);
  { SaveGameHelper::MainDataBatch idle(kProgressGamer); }
  EXPECT_EQ(SaveGame::GetMainData(kProgressGamer), pAfter);
  { SaveGameHelper::MainDataBatch none(kProgressNoData); }
  EXPECT_EQ(SaveGame::GetLockDepth(), 0);
}

}  // namespace
