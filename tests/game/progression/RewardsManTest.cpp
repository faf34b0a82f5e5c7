// The rewards catalogue: ids across the categories, the saved flags, the
// grants and what they report, and the program's own rewards file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "game/progression/CriteriaMan.h"
#include "tests/support/TestCriteria.h"
#include "game/progression/RewardsMan.h"
#include "game/progression/TallyMan.h"
#include "game/saves/ProfileMan.h"
#include "game/saves/SaveGame.h"
#include "game/saves/SaveGameHelper.h"
#include "qeb/stream/IXStorage.h"
#include "qeb/stream/XMultiStorage.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebStorageAccess.h"
#include "tests/game/progression/RewardsTestSupport.h"
#include "tests/game/saves/SaveTestSupport.h"
#include "tests/support/MatchSpecSetup.h"

namespace {

constexpr uint64_t kRewardsTestGamer = 0x5157;

// A catalogue read from text instead of the rewards file (which tests do
// not mount).
class RewardsManTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SaveGameHelper::Clear();
    SaveGameHelper::SetPrimaryGamer(kRewardsTestGamer);
    // The flags live in the gamer's main data, made from the program's
    // template as for a new gamer.
    ASSERT_TRUE(savetest::StartWithProgramTemplate());
    SaveGame::AddGamer(kRewardsTestGamer);
    m_pRewards = new RewardsMan;
    m_pRewards->ClearRewards();
  }
  void TearDown() override {
    m_pRewards = nullptr;
    SaveGameHelper::Clear();
    EXPECT_EQ(SaveGame::GetLockDepth(), 0);
    SaveGame::Shutdown();
    SaveGame::SetTemplate(nullptr);
  }
  void Load(const std::string& strBlocks) { rewardstest::LoadRewards(*m_pRewards, strBlocks); }
  uint32_t Id(const char* pszName) const { return m_pRewards->FindRewardId(pszName); }

  QebAssertCapture m_Asserts;
  QebPtr<RewardsMan> m_pRewards;
};

TEST_F(RewardsManTest, IdsRunAcrossTheCategoriesInCategoryThenFileOrder) {
  Load(
      "M1 = { Type = \"Mouth\"; GUIName = \"g\"; } "
      "H1 = { Type = \"Hat\"; GUIName = \"g\"; Asset = \"TopHat\"; } "
      "Odd = { Type = \"hat\"; GUIName = \"g\"; } "
      "H2 = { Type = \"Hat\"; GUIName = \"g\"; } "
      "M2 = { Type = \"Mouth\"; GUIName = \"g\"; } "
      "H3 = { Type = \"Hat\"; GUIName = \"g\"; }");
  // The block of an unknown type (names match byte for byte) takes no id.
  ASSERT_EQ(m_pRewards->GetRewardCount(), 5u);
  EXPECT_EQ(m_pRewards->FindRewardId("Odd"), RewardsMan::kInvalidId);
  const char* const kOrder[] = {"H1", "H2", "H3", "M1", "M2"};
  for (uint32_t i = 0; i < 5; ++i) EXPECT_STREQ(m_pRewards->GetRewardName(i), kOrder[i]) << i;
  uint32_t uCategory = 0;
  int32_t iPosition = 0;
  m_pRewards->SplitRewardId(4, uCategory, iPosition);
  EXPECT_EQ(uCategory, static_cast<uint32_t>(RewardsMan::kMouth));
  EXPECT_EQ(iPosition, 1);
  m_pRewards->SplitRewardId(5, uCategory, iPosition);
  EXPECT_EQ(uCategory, static_cast<uint32_t>(RewardsMan::kNumCategories));
  EXPECT_EQ(iPosition, -1);
  EXPECT_EQ(m_pRewards->GetRewardId(RewardsMan::kMouth, 1), 4u);
  EXPECT_EQ(m_pRewards->GetRewardId(RewardsMan::kMouth, 2), RewardsMan::kInvalidId);
  EXPECT_EQ(m_pRewards->GetRewardId(RewardsMan::kNumCategories, 0), RewardsMan::kInvalidId);
  // An invalid id answers null, no category, locked and seen.
  EXPECT_EQ(m_pRewards->GetRewardName(5), nullptr);
  EXPECT_EQ(m_pRewards->GetRewardCategory(5), static_cast<uint32_t>(RewardsMan::kNumCategories));
  EXPECT_FALSE(m_pRewards->IsRewardUnlocked(5));
  EXPECT_TRUE(m_pRewards->IsRewardSeen(5));
  EXPECT_FALSE(m_pRewards->UsesFrontendImage(Id("M1")));
  EXPECT_TRUE(m_pRewards->UsesFrontendImage(Id("H1")));
  EXPECT_TRUE(m_pRewards->CategoryHasAsset(RewardsMan::kHat, "TopHat"));
  EXPECT_FALSE(m_pRewards->CategoryHasAsset(RewardsMan::kMouth, "TopHat"));
  EXPECT_FALSE(m_pRewards->CategoryHasAsset(RewardsMan::kHat, ""));
  EXPECT_STREQ(RewardsMan::GetCategoryName(RewardsMan::kVictoryDance), "VictoryDance");
  EXPECT_EQ(RewardsMan::GetCategoryName(9), nullptr);
}

TEST_F(RewardsManTest, SavedFlagsApplyOnceAndARewardWithoutThemKeepsItsFileState) {
  Load(
      "Free = { Type = \"Hat\"; GUIName = \"g\"; } "
      "Locked = { Type = \"Hat\"; GUIName = \"g\"; Unlocked = false; } "
      "Taken = { Type = \"Eyes\"; GUIName = \"g\"; Unlocked = true; }");
  SaveGameHelper::SetRewardState(kRewardsTestGamer, "Locked", true);
  SaveGameHelper::SetRewardSeen(kRewardsTestGamer, "Locked", true);
  SaveGameHelper::SetRewardState(kRewardsTestGamer, "Taken", false);
  m_pRewards->LoadFromSave();
  EXPECT_TRUE(m_pRewards->IsRewardUnlocked(Id("Free")));
  EXPECT_FALSE(m_pRewards->IsRewardSeen(Id("Free")));
  EXPECT_TRUE(m_pRewards->IsRewardUnlocked(Id("Locked")));
  EXPECT_TRUE(m_pRewards->IsRewardSeen(Id("Locked")));
  // Only the unlocked flag was saved: seen is false.
  EXPECT_FALSE(m_pRewards->IsRewardUnlocked(Id("Taken")));
  EXPECT_FALSE(m_pRewards->IsRewardSeen(Id("Taken")));
  // Later saves are not applied until the catalogue is read again.
  SaveGameHelper::SetRewardState(kRewardsTestGamer, "Free", false);
  m_pRewards->LoadFromSave();
  EXPECT_TRUE(m_pRewards->IsRewardUnlocked(Id("Free")));
  EXPECT_TRUE(m_pRewards->HasUnseenRewardInCategory(RewardsMan::kHat));
  m_pRewards->MarkCategorySeen(RewardsMan::kHat);
  EXPECT_FALSE(m_pRewards->HasUnseenReward());
  bool bUnlocked = false, bSeen = false;
  EXPECT_EQ(SaveGameHelper::GetRewardState(kRewardsTestGamer, "Locked", bUnlocked, bSeen), S_OK);
  EXPECT_TRUE(bSeen);
  EXPECT_EQ(SaveGameHelper::GetRewardState(kRewardsTestGamer, "Nowhere", bUnlocked, bSeen), E_FAIL);
  EXPECT_FALSE(bSeen);
}

// The save of the signed-in player is read before the primary user is
// known: a read without a gamer applies nothing and leaves the flags to the
// read that names the gamer whose save was loaded.
TEST_F(RewardsManTest, FlagsReadBeforeAGamerIsKnownWaitForTheGamersSave) {
  Load("Won = { Type = \"Hat\"; GUIName = \"g\"; Unlocked = false; }");
  SaveGameHelper::SetRewardState(kRewardsTestGamer, "Won", true);
  m_pRewards->LoadFromSave(0);
  EXPECT_FALSE(m_pRewards->IsLoadedFromSave());
  EXPECT_FALSE(m_pRewards->IsRewardUnlocked(Id("Won")));
  SaveGameHelper::SetPrimaryGamer(0);
  m_pRewards->LoadFromSave();
  EXPECT_FALSE(m_pRewards->IsLoadedFromSave());
  m_pRewards->LoadFromSave(kRewardsTestGamer);
  EXPECT_TRUE(m_pRewards->IsLoadedFromSave());
  EXPECT_TRUE(m_pRewards->IsRewardUnlocked(Id("Won")));
  EXPECT_TRUE(m_pRewards->HasUnseenRewardInCategory(RewardsMan::kHat));
}

TEST_F(RewardsManTest, GrantsUnlockReportAndWriteTheFlagAndExperienceGoesToTheProfile) {
  Load(
      "A = { Type = \"Hat\"; GUIName = \"g\"; Unlocked = false; } "
      "B = { Type = \"Hat\"; GUIName = \"g\"; Unlocked = false; } "
      "Had = { Type = \"Fanfare\"; GUIName = \"g\"; } "
      "R1 = { Type = \"Ranked\"; GUIName = \"g\"; Unlocked = false; RankUnlock = 3; } "
      "R2 = { Type = \"Ranked\"; GUIName = \"g\"; Unlocked = false; RankUnlock = 1; } "
      "Exp = { Type = \"XP\"; GUIName = \"g\"; Unlocked = false; }");
  QebPtr<TallyMan> pTally = new TallyMan;
  QebPtr<CriteriaMan> pCriteria = new CriteriaMan;
  test_criteria::CriterionEventRecorder recorder(*pCriteria, kRewardsTestGamer);
  QebPtr<ProfileMan> pProfile = new ProfileMan;
  pProfile->SetCurrentProfile(std::make_unique<PlayerProfile>(kRewardsTestGamer, 1));
  bool bUnlocked = false, bSeen = false;

  m_pRewards->GrantReward(Id("A"), nullptr, false);
  EXPECT_TRUE(m_pRewards->IsRewardUnlocked(Id("A")));
  EXPECT_TRUE(m_pRewards->IsRewardNew(Id("A")));
  EXPECT_EQ(m_pRewards->FindNewReward(), Id("A"));
  EXPECT_EQ(recorder.GetEventCount(kCE_RewardUnlocked), 1u);
  EXPECT_EQ(recorder.GetLastValue(0).m_uValue, Id("A"));
  EXPECT_EQ(SaveGameHelper::GetRewardState(kRewardsTestGamer, "A", bUnlocked, bSeen), S_OK);
  EXPECT_TRUE(bUnlocked);
  m_pRewards->ClearRewardNew(Id("A"));
  EXPECT_EQ(m_pRewards->FindNewReward(), RewardsMan::kInvalidId);
  // A silent grant is not new; an already unlocked reward is written again
  // but neither marked new nor reported.
  m_pRewards->GrantReward(Id("B"), nullptr, true);
  EXPECT_TRUE(m_pRewards->IsRewardUnlocked(Id("B")));
  EXPECT_FALSE(m_pRewards->IsRewardNew(Id("B")));
  EXPECT_EQ(recorder.GetEventCount(kCE_RewardUnlocked), 2u);
  m_pRewards->GrantReward(Id("Had"), nullptr, false);
  EXPECT_FALSE(m_pRewards->IsRewardNew(Id("Had")));
  EXPECT_EQ(recorder.GetEventCount(kCE_RewardUnlocked), 2u);
  EXPECT_EQ(SaveGameHelper::GetRewardState(kRewardsTestGamer, "Had", bUnlocked, bSeen), S_OK);
  // Experience: the source goes to the profile each time, the reward never
  // unlocks and nothing is saved for it.
  m_pRewards->GrantReward(Id("Exp"), "WinAMatch", false);
  m_pRewards->GrantReward(Id("Exp"), "WinAMatch", false);
  EXPECT_EQ(pProfile->GetWebProfile()->GetPendingMilestoneCount(), 2u);
  EXPECT_FALSE(m_pRewards->IsRewardUnlocked(Id("Exp")));
  EXPECT_EQ(SaveGameHelper::GetRewardState(kRewardsTestGamer, "Exp", bUnlocked, bSeen), E_FAIL);
  // Rank 2 reached: rank rewards unlocking at rank 2 or worse come free.
  m_pRewards->UnlockRankedRewards(2);
  EXPECT_TRUE(m_pRewards->IsRewardUnlocked(Id("R1")));
  EXPECT_FALSE(m_pRewards->IsRewardUnlocked(Id("R2")));
  // An invalid id changes nothing.
  m_pRewards->GrantReward(RewardsMan::kInvalidId, "x", false);
  EXPECT_EQ(recorder.GetEventCount(kCE_RewardUnlocked), 3u);
}

TEST_F(RewardsManTest, ARandomRewardComesFromTheLockedCandidatesAndNoneLeftStillReports) {
  Load(
      "P = { Type = \"Hat\"; GUIName = \"g\"; Unlocked = false; RandomReward = true; } "
      "Q = { Type = \"Eyes\"; GUIName = \"g\"; Unlocked = false; } "
      "S = { Type = \"Gravestone\"; GUIName = \"g\"; Unlocked = false; RandomReward = true; }");
  QebPtr<TallyMan> pTally = new TallyMan;
  QebPtr<CriteriaMan> pCriteria = new CriteriaMan;
  test_criteria::CriterionEventRecorder recorder(*pCriteria, kRewardsTestGamer);
  std::vector<uint32_t> candidates;
  m_pRewards->GetRandomRewardCandidates(candidates);
  EXPECT_EQ(candidates, (std::vector<uint32_t>{Id("P"), Id("S")}));
  m_pRewards->GrantRandomReward();
  m_pRewards->GrantRandomReward();
  EXPECT_TRUE(m_pRewards->IsRewardUnlocked(Id("P")));
  EXPECT_TRUE(m_pRewards->IsRewardUnlocked(Id("S")));
  EXPECT_FALSE(m_pRewards->IsRewardUnlocked(Id("Q")));
  EXPECT_EQ(m_pRewards->CountUnlockedRandomRewards(), 2u);
  EXPECT_EQ(recorder.GetEventCount(kCE_RewardUnlocked), 2u);
  m_pRewards->GrantRandomReward();
  EXPECT_EQ(m_pRewards->CountUnlockedRewards(), 2u);
  EXPECT_EQ(recorder.GetEventCount(kCE_RewardUnlocked), 3u);
}

// The random reward a match's end draws follows the match's set-up (its
// logical seed) and the rewards unlocked before, never the order of other
// uses of the C generator: two plays of one match draw the same ones.
TEST_F(RewardsManTest, TwoPlaysOfOneMatchDrawTheSameRandomRewards) {
  const std::string strBlocks =
      "A = { Type = \"Hat\"; GUIName = \"g\"; Unlocked = false; RandomReward = true; } "
      "B = { Type = \"Hat\"; GUIName = \"g\"; Unlocked = false; RandomReward = true; } "
      "C = { Type = \"Hat\"; GUIName = \"g\"; Unlocked = false; RandomReward = true; } "
      "D = { Type = \"Hat\"; GUIName = \"g\"; Unlocked = false; RandomReward = true; } "
      "E = { Type = \"Hat\"; GUIName = \"g\"; Unlocked = false; RandomReward = true; }";
  // The names of the first two rewards drawn at the end of a match of
  // that seed, from a catalogue as loaded.
  const auto Play = [&](uint32_t uSeed) {
    matchspec_test::OpenRepairedForEdit();
    MatchSpec::SetLogicalRandomSeed(uSeed);
    MatchSpecDebug::EndHack();
    Load(strBlocks);
    std::rand();  // another user of the C generator between the plays
    std::string strDrawn;
    for (int i = 0; i < 2; ++i) {
      m_pRewards->GrantRandomReward();
      for (const char* pszName : {"A", "B", "C", "D", "E"})
        if (m_pRewards->IsRewardUnlocked(Id(pszName)) && strDrawn.find(pszName) == std::string::npos)
          strDrawn += pszName;
    }
    return strDrawn;
  };
  std::string strFirst;
  bool bSeedsDiffer = false;
  for (uint32_t uSeed = 1; uSeed <= 12; ++uSeed) {
    const std::string strDrawn = Play(uSeed * 7919u);
    EXPECT_EQ(strDrawn.size(), 2u);
    EXPECT_EQ(Play(uSeed * 7919u), strDrawn) << uSeed;
    if (strFirst.empty()) strFirst = strDrawn;
    bSeedsDiffer = bSeedsDiffer || strDrawn != strFirst;
  }
  EXPECT_TRUE(bSeedsDiffer);  // the seed does choose
  MatchSpec::Kill();
}

// The service reads the program's own rewards file when it is made; a
// second one is reported and takes over; without the file the catalogue is
// empty.
TEST(RewardsManFileTest, TheServiceReadsTheProgramsRewardsFile) {
  const char* pszSource = std::getenv("QEB_SOURCE_DIR");
  ASSERT_NE(pszSource, nullptr);
  {
    QebAssertCapture asserts;
    QebPtr<RewardsMan> pRewards = new RewardsMan;
    EXPECT_EQ(pRewards->GetRewardCount(), 0u);
  }
  IXStorage* pFiles = QebGetDefaultFileSystem();
  pFiles->AddRef();
  QebPtr<XMultiStorage> pRoot = XMultiStorage::Create();
  pRoot->AddStorage(pFiles);
  pRoot->AddAlias("scripts", (std::string(pszSource) + "/data/").c_str(), pFiles);
  QebSetDefaultFileSystem(pRoot.Get());
  {
    QebAssertCapture asserts;
    QebPtr<RewardsMan> pRewards = new RewardsMan;
    EXPECT_EQ(RewardsMan::GetInstance(), pRewards.Get());
    EXPECT_GT(pRewards->GetRewardCount(), 0u);
    const uint32_t uTopHat = pRewards->FindRewardId("TopHat");
    EXPECT_EQ(pRewards->GetRewardCategory(uTopHat), static_cast<uint32_t>(RewardsMan::kHat));
    EXPECT_FALSE(pRewards->IsRewardUnlocked(uTopHat));
    std::vector<uint32_t> candidates;
    pRewards->GetRandomRewardCandidates(candidates);
    EXPECT_FALSE(candidates.empty());
    QebPtr<RewardsMan> pSecond = new RewardsMan;
    EXPECT_TRUE(asserts.HasExpression("spTheInstance == 0"));
    EXPECT_EQ(RewardsMan::GetInstance(), pSecond.Get());
    EXPECT_EQ(pSecond->GetRewardCount(), pRewards->GetRewardCount());
    pSecond = nullptr;
    EXPECT_EQ(RewardsMan::GetInstance(), nullptr);
  }
  QebSetDefaultFileSystem(pFiles);
  pFiles->Release();
}

}  // namespace
