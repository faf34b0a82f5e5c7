/*
 * Exercises a player profile at three depths. The first three tests call static helpers that parse
 * or rank plain values and need no manager. The record test fills a lone profile through its
 * setters and reads back the tree it writes. The fixture tests also need a primary gamer with a
 * save, level brackets and a reward list, because Recalculate turns experience into a level and
 * pays for each level gained with a random reward. Those tests run in steps: later expectations
 * build on the experience, flags and unlocked rewards left by earlier ones.
 */
#include "game/saves/PlayerProfile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/progression/RewardsMan.h"
#include "game/saves/ProfileMan.h"
#include "game/saves/SaveGame.h"
#include "game/saves/SaveGameHelper.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebPtr.h"
#include "tests/game/saves/SaveTestSupport.h"

namespace {

using Top = uint32_t[PlayerProfile::kTopCraftedCount];

// Taking the array by reference keeps its length, which std::begin and std::end need. A vector
// compares by content, and gtest prints its elements on a mismatch.
std::vector<uint32_t> AsList(const Top& au) { return std::vector<uint32_t>(std::begin(au), std::end(au)); }

// Places are kept: an entry that gives no id leaves 35 where it stood and does not pull later ones
// forward, so "x,,9" gives 35, 35, 9, 35, 35. A sixth number is dropped, and 125 is the highest id
// accepted here.
TEST(PlayerProfileTest, TheTopFiveTextFillsMissingPlacesAndOutOfTableIdsWithNothing) {
  const struct {
    const char* pszText;
    std::vector<uint32_t> expected;
  } kCases[] = {
      {"4,7", {4, 7, 35, 35, 35}},
      {"12,35,35,35,35", {12, 35, 35, 35, 35}},
      {"1,2,3,4,5,6", {1, 2, 3, 4, 5}},
      {"126,125,4000000000", {35, 125, 35, 35, 35}},  // past the equipment table
      {"", {35, 35, 35, 35, 35}},
      {nullptr, {35, 35, 35, 35, 35}},
      {"x,,9", {35, 35, 9, 35, 35}},
  };
  for (const auto& c : kCases) {
    // Holds no values yet, so the parser has to write all five places itself, for null text too.
    Top au;
    PlayerProfile::ParseTopCrafted(c.pszText, au);
    EXPECT_EQ(AsList(au), c.expected) << (c.pszText != nullptr ? c.pszText : "(null)");
  }
}

TEST(PlayerProfileTest, TheMostCraftedComeFirstAndUncraftedOnesAreLeftOut) {
  const auto pTree = savetest::ParseTree("CraftedWeaponCount = { e4 = 3; e7 = 5; e9 = 0; }");
  ASSERT_TRUE(pTree);
  // The parsed root can be the named node itself or its parent. With no child of that name, the
  // root is taken.
  const QebScript::Datum* pCounts =
      pTree->FindChild("CraftedWeaponCount") != nullptr ? pTree->FindChild("CraftedWeaponCount") : pTree.Get();
  Top au;
  PlayerProfile::TopCraftedOf(pCounts, au);
  // The digits after the e are ids and the values are counts: id 7 with 5 goes ahead of id 4 with
  // 3, and id 9 with 0 leaves its place to the filler 35.
  EXPECT_EQ(AsList(au), (std::vector<uint32_t>{7, 4, 35, 35, 35}));
  // The array still holds 7 and 4 from the call before, so a null tree must overwrite them, not
  // just return.
  PlayerProfile::TopCraftedOf(nullptr, au);
  EXPECT_EQ(AsList(au), (std::vector<uint32_t>{35, 35, 35, 35, 35}));
}

// The other limits work like gold's: 30.0 drops to bronze and 40.0 to nothing, while 39.9 is still
// bronze. Zero and negative times lie below gold too, so they need a rule of their own.
TEST(PlayerProfileTest, MedalTimesAreComparedStrictlyAndZeroEarnsNothing) {
  const struct {
    float fTime;
    uint32_t uMedal;
  } kCases[] = {{0.0f, 0}, {-1.0f, 0}, {10.0f, 3}, {20.0f, 2}, {25.0f, 2}, {30.0f, 1}, {39.9f, 1}, {40.0f, 0}};
  // Gold 20, silver 30, bronze 40: a time equal to gold earns silver.
  for (const auto& c : kCases) EXPECT_EQ(PlayerProfile::MedalFor(c.fTime, 20, 30, 40), c.uMedal) << c.fTime;
}

TEST(PlayerProfileTest, TheSaveRecordHasEveryKeyInOrderAndTenVehicles) {
  // Must be alive before the out-of-range kill below, so that the failed assertion is recorded for
  // HasExpression.
  QebAssertCapture asserts;
  PlayerProfile profile(70, 7000);
  profile.AddXP(150);
  profile.SetRankedWins(2);
  profile.SetUnrankedDeaths(4);
  profile.AddVehicleKill(9);
  profile.AddVehicleTime(2, 1.5f);
  profile.AddVehicleKill(10);  // outside the table: reported, nothing kept
  EXPECT_TRUE(asserts.HasExpression("eVehicle < kVehicleTypeCount"));
  QebPtr<QebScript::Datum> pNode = new QebScript::Datum;
  // The writer has to empty the node first; a surviving child would make the count one too many
  // and shift every key.
  pNode->Insert("stale", "1");
  profile.WriteSaveData(pNode.Get());
  // Names are compared letter by letter and by position, so bonus_completion must keep its ending,
  // which differs from that of the three keys around it.
  const char* const kKeys[] = {"current_level",        "current_xp",          "single_player_xp",
                               "training_completition", "campaign_completition", "bonus_completion",
                               "challenge_completition", "ranked_won_games",     "ranked_lost_games",
                               "ranked_kills",          "ranked_deaths",       "unranked_won_games",
                               "unranked_lost_games",   "unranked_kills",      "unranked_deaths",
                               "highest_rank_achieved", "top_5_most_crafted_weapons", "VehicleStats"};
  // Fatal, because the loop below indexes one child per key.
  ASSERT_EQ(pNode->GetChildCount(), std::size(kKeys));
  for (uint32_t i = 0; i < std::size(kKeys); ++i) EXPECT_STREQ(pNode->GetChild(i)->GetNameText(), kKeys[i]);
  EXPECT_STREQ(pNode->FindChild("current_xp")->GetValueText(), "150");
  EXPECT_STREQ(pNode->FindChild("ranked_won_games")->GetValueText(), "2");
  EXPECT_STREQ(pNode->FindChild("unranked_deaths")->GetValueText(), "4");
  // Never set in this test: 10 is the rank a new profile starts with.
  EXPECT_STREQ(pNode->FindChild("highest_rank_achieved")->GetValueText(), "10");
  EXPECT_STREQ(pNode->FindChild("training_completition")->GetValueText(), "0.000000");
  EXPECT_STREQ(pNode->FindChild("top_5_most_crafted_weapons")->GetValueText(), "35,35,35,35,35");
  const QebScript::Datum* pVehicles = pNode->FindChild("VehicleStats");
  // All ten types are written, including those never used, and each sits at the index of its id.
  ASSERT_EQ(pVehicles->GetChildCount(), PlayerProfile::kVehicleTypeCount);
  EXPECT_STREQ(pVehicles->GetChild(9u)->FindChild("kills")->GetValueText(), "1");
  EXPECT_STREQ(pVehicles->GetChild(2u)->FindChild("time")->GetValueText(), "1.500000");
  EXPECT_STREQ(pVehicles->GetChild(2u)->FindChild("id")->GetValueText(), "2");
}

// The record's derived values: levels from the profile manager's brackets,
// one random reward per level gained, and completions of mission kinds that
// have no missions at 0 (a 0/0 would differ from itself on every tick and
// save the profile over and over).
class PlayerProfileLevelTest : public ::testing::Test {
 protected:
  static constexpr uint64_t kGamer = 0x6161;
  void SetUp() override {
    SaveGameHelper::Clear();
    SaveGameHelper::SetPrimaryGamer(kGamer);
    // A fatal failure here makes gtest skip the test body but still run TearDown, so TearDown must
    // also work while both managers are null.
    ASSERT_TRUE(savetest::StartWithProgramTemplate());
    SaveGame::AddGamer(kGamer);
    m_pProfiles = new ProfileMan;
    // Each bracket costs another 100, so levels 2 to 5 begin at 100, 200, 300 and 400 experience.
    const auto pTree = savetest::ParseTree(
        "XPLevelBrackets = { Level1 = { XPRequired = 100; } Level2 = { XPRequired = 100; } "
        "Level3 = { XPRequired = 100; } Level4 = { XPRequired = 100; } }");
    m_pProfiles->ReadLevelBrackets(pTree->FindChild("XPLevelBrackets") != nullptr
                                       ? pTree->FindChild("XPLevelBrackets")
                                       : pTree.Get());
    m_pRewards = new RewardsMan;
    // Leaves only the five hats below to be counted. Level 5 unlocks four of them, so the supply
    // never limits the count.
    m_pRewards->ClearRewards();
    std::string strText = "Root = { Rewards = { ";
    for (int i = 0; i < 5; ++i)
      strText += "H" + std::to_string(i) + " = { Type = \"Hat\"; GUIName = \"g\"; Unlocked = false; RandomReward = true; } ";
    strText += "} }";
    const auto pRewards = QebScript::Datum::Parse("rewards", strText.c_str(), strText.c_str() + strText.size());
    m_pRewards->LoadRewardsFrom(pRewards.Get());
  }
  // Releases the managers before the save data they were set up on is shut down.
  void TearDown() override {
    m_pRewards = nullptr;
    m_pProfiles = nullptr;
    SaveGameHelper::Clear();
    SaveGame::Shutdown();
    SaveGame::SetTemplate(nullptr);
  }
  // Declared first, so it is already capturing when SetUp creates the managers and is destroyed
  // after their pointers.
  QebAssertCapture m_Asserts;
  QebPtr<ProfileMan> m_pProfiles;
  QebPtr<RewardsMan> m_pRewards;
};

TEST_F(PlayerProfileLevelTest, ALevelRiseUnlocksOneRandomRewardPerLevelGainedOnce) {
  PlayerProfile profile(kGamer, 7000);
  profile.Recalculate();
  EXPECT_EQ(profile.GetLevel(), 1u);
  EXPECT_FALSE(profile.IsDirty());  // no missions: completions stay 0
  // Settling on level 1 for the first time is not reported as a level change and earns no reward.
  EXPECT_FALSE(profile.TakeLevelChanged());
  ASSERT_EQ(m_pRewards->CountUnlockedRandomRewards(), 0u);
  // Adding nothing must not mark the profile dirty, as a dirty profile gets saved.
  profile.AddXP(0);
  EXPECT_FALSE(profile.IsDirty());
  // 300 experience passes three brackets at once: level 1 becomes 4, and three rewards are due
  // from a single Recalculate.
  profile.AddXP(300);
  EXPECT_TRUE(profile.IsDirty());
  profile.Recalculate();
  EXPECT_EQ(profile.GetLevel(), 4u);
  EXPECT_TRUE(profile.TakeLevelChanged());
  // Taking the flag clears it, so a rise is announced once.
  EXPECT_FALSE(profile.TakeLevelChanged());
  EXPECT_EQ(m_pRewards->CountUnlockedRandomRewards(), 3u);
  // With the experience unchanged, a repeated run must not pay the same three levels again.
  profile.Recalculate();
  EXPECT_EQ(m_pRewards->CountUnlockedRandomRewards(), 3u);
  EXPECT_FALSE(profile.TakeLevelChanged());
  // A rise of one more level tops the unlocked count up to level - 1.
  profile.AddXP(100);
  profile.Recalculate();
  EXPECT_EQ(profile.GetLevel(), 5u);
  EXPECT_EQ(m_pRewards->CountUnlockedRandomRewards(), 4u);
}

TEST_F(PlayerProfileLevelTest, RankMilestonesAndResetKeepTheirRules) {
  PlayerProfile profile(kGamer, 7000);
  // 10 is already the starting rank, so this changes nothing and the profile stays unmarked.
  profile.SetHighestRank(10);
  EXPECT_FALSE(profile.IsDirty());
  profile.SetHighestRank(4);
  EXPECT_TRUE(profile.IsDirty());
  EXPECT_EQ(profile.GetHighestRank(), 4u);
  // A null name is passed over; only the second call adds to the count.
  profile.AddPendingMilestone(nullptr);
  profile.AddPendingMilestone("Campaign01");
  EXPECT_EQ(profile.GetPendingMilestoneCount(), 1u);
  // The milestone XP map is empty (no milestones read): the name waits.
  profile.ProcessPendingMilestones();
  EXPECT_EQ(profile.GetPendingMilestoneCount(), 1u);
  EXPECT_TRUE(profile.GetCompletedLevels().empty());
  // Switching user replaces the unique id, puts the rank back from 4 to 10 and asks for a
  // download.
  profile.AssignUser(8000);
  EXPECT_EQ(profile.GetUniqueId(), 8000u);
  EXPECT_EQ(profile.GetGamerCode(), kGamer);  // kept
  EXPECT_EQ(profile.GetHighestRank(), 10u);
  EXPECT_EQ(profile.GetPendingMilestoneCount(), 1u);  // kept
  EXPECT_TRUE(profile.IsDownloadRequested());
}

}  // namespace
