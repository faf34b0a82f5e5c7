// Milestones: reading the file (dependencies, criteria, rewards, counts and
// checks, the limits), the settings that switch them off, evaluation
// (progress, texts, tier notices, completion with rewards and the
// achievement), the evaluation window and the saved progress; and the
// program's own milestones file.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "game/app/GameOptions.h"
#include "game/frontend/OverlayMan.h"
#include "game/input/UserMan.h"
#include "game/progression/CriteriaFactory.h"
#include "game/progression/CriteriaMan.h"
#include "game/progression/MilestoneMan.h"
#include "game/saves/SaveGameHelper.h"
#include "game/progression/RewardsMan.h"
#include "game/saves/ResourceGroupMan.h"
#include "game/saves/SaveGame.h"
#include "game/saves/SaveGameHelper.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "tests/game/saves/SaveTestSupport.h"
#include "tests/qeb/qebplatform/QebPlatformStackSupport.h"
#include "tests/support/SourceData.h"
#include "tests/support/TestCriteria.h"

using test_criteria::TestCriterion;

namespace {

// The same id is used for the gamer in the save, for the user in slot 0 and for the local gamers
// the tests make, so saved criteria and progress are found again for the primary user.
constexpr uint64_t kMilestoneGamer = 0x6A11;

// One tier notice as the sink saw it. The milestone's name is copied into a string because several
// tests clear the milestones and load again while these records are still in use.
struct TierSeen {
  std::string strMilestone;
  uint32_t uTier;
  int32_t iReward;
};
// The two sinks are lambdas that capture nothing, so what they receive has to go into vectors
// outside the fixture. SetUp empties both, and a test that loops over cases empties the one it
// checks before the next case.
std::vector<TierSeen> g_Tiers;
std::vector<std::string> g_Awarded;

// Each test starts with new managers and an empty save. A test then calls Save if it needs earlier
// progress, Load to read a milestones block and make the gamer's criteria, and Pass to run the
// updates. To load a second time within one test, the milestones must first be cleared, because a
// load on top of a loaded set changes nothing.
class MilestoneManTest : public ::testing::Test {
 protected:
  // The save and the primary user are in place before the managers are made, and the rewards are
  // read before a test loads milestones, since a milestone turns its reward names into ids while
  // it is read and a name not found then stays at -1.
  void SetUp() override {
    g_Tiers.clear();
    g_Awarded.clear();
    // Setting a sink returns the one that was there before. It is kept so that TearDown can put it
    // back.
    m_pfnTier = MilestoneMan::SetTierSink(
        [](const Milestone& m, uint32_t uTier, int32_t iReward) { g_Tiers.push_back({m.GetName().c_str(), uTier, iReward}); });
    m_pfnAward = MilestoneMan::SetAchievementSink([](const char* pszName) { g_Awarded.push_back(pszName); });
    SaveGame::Shutdown();
    SaveGame::Initialise();
    SaveGameHelper::Clear();
    // The save helper and the user manager are told separately who the primary gamer is, so both
    // get the same one.
    SaveGameHelper::SetPrimaryGamer(kMilestoneGamer);
    UserMan::GetInstance()->Clear();
    UserMan::GetInstance()->SetPeep(0, true, Sibling(QebPlatform::Gamer::CreateLocal(kMilestoneGamer), 0));
    UserMan::GetInstance()->SetPrimaryPeep(0);
    m_pGroups = new ResourceGroupMan();
    m_pCriteria = new CriteriaMan;
    m_pRewards = new RewardsMan;
    LoadRewards();
    m_pMilestones = new MilestoneMan;
  }
  // The managers are released in the reverse of the order in which SetUp made them, while the
  // users and the save still exist.
  void TearDown() override {
    m_pMilestones = nullptr;
    m_pRewards = nullptr;
    m_pCriteria = nullptr;
    m_pGroups = nullptr;
    // Options outlast a single test, so the three that the tests change go back to the values the
    // other tests expect, even after a test that stopped at a failed assertion.
    for (const char* psz : {"AutoExec", "ScriptEditor"}) GameOptions::SetBool(psz, false);
    GameOptions::SetBool("AchvsEnabled", true);
    UserMan::GetInstance()->Clear();
    SaveGameHelper::Clear();
    SaveGame::Shutdown();
    MilestoneMan::SetTierSink(m_pfnTier);
    MilestoneMan::SetAchievementSink(m_pfnAward);
  }
  // The tests count on these numbers: three rewards in total, two of type Hat and one Gravestone,
  // none unlocked. The list is cleared first, so a second call gives locked rewards again after a
  // test has unlocked some.
  void LoadRewards() {
    const std::string strText =
        "Root = { Rewards = { "
        "TopHat = { Type = \"Hat\"; GUIName = \"g.top\"; Unlocked = false; } "
        "Bowler = { Type = \"Hat\"; GUIName = \"g.bowler\"; Unlocked = false; } "
        "Cross = { Type = \"Gravestone\"; GUIName = \"g.cross\"; Unlocked = false; } } }";
    QebPtr<QebScript::Datum> pTree = QebScript::Datum::Parse("rewards", strText.c_str(), strText.c_str() + strText.size());
    m_pRewards->ClearRewards();
    m_pRewards->LoadRewardsFrom(pTree.Get());
  }
  // The gamer's save ("MainData" contents), then the milestones file's
  // blocks.
  void Save(const std::string& strMain) { ASSERT_TRUE(savetest::AddGamerWith(kMilestoneGamer, strMain)); }
  // Reads the given milestone blocks and then sets up the gamer's criteria, which pick up their
  // saved state from the save. A test with saved progress must therefore call Save before this.
  // The assertion on the parsed tree leaves this helper only, and the calling test goes on.
  void Load(const std::string& strBlocks) {
    // A gamer without save data gets a save with one unrelated entry, so nothing in it counts as
    // progress.
    if (!SaveData::HasGamer(kMilestoneGamer)) Save("Other = 1;");
    const std::string strText = "Root = { Milestones = { " + strBlocks + " } }";
    QebPtr<QebScript::Datum> pTree = QebScript::Datum::Parse("milestones", strText.c_str(), strText.c_str() + strText.size());
    ASSERT_TRUE(pTree);
    m_pMilestones->LoadMilestonesFrom(pTree.Get());
    m_pCriteria->InitialiseGamer(MilestoneMan::GetPrimaryGamer());
  }
  // One full pass: the criteria manager's and the milestones' updates.
  void Pass(uint32_t uTicks = 2) {
    // The criteria are updated before the milestones in each tick, so that the milestones are
    // evaluated on criterion states from the same tick.
    for (uint32_t u = 0; u < uTicks; ++u) {
      m_pCriteria->LogicalUpdate(1.0f / 60.0f);
      m_pMilestones->LogicalUpdate(1.0f / 60.0f);
    }
  }
  // An unknown name gives -1. The helpers below cast that to an unsigned index far beyond the
  // list, so they are meant for names that the last Load has read.
  int32_t Index(const char* pszName) const { return m_pMilestones->FindMilestone(pszName); }
  float Progress(const char* pszName) const { return m_pMilestones->GetMilestoneProgress(static_cast<uint32_t>(Index(pszName))); }
  const char* Text(const char* pszName) const {
    return m_pMilestones->GetMilestoneProgressText(static_cast<uint32_t>(Index(pszName)));
  }
  bool Complete(const char* pszName) const { return m_pMilestones->IsMilestoneComplete(static_cast<uint32_t>(Index(pszName))); }

  // Members are built in this order and destroyed in reverse, so the test kind and the assert
  // capture are there before the four manager pointers and outlast them.
  test_criteria::TestKindScope m_Kind;
  QebAssertCapture m_Asserts;
  QebPtr<ResourceGroupMan> m_pGroups;
  QebPtr<CriteriaMan> m_pCriteria;
  QebPtr<RewardsMan> m_pRewards;
  QebPtr<MilestoneMan> m_pMilestones;
  MilestoneMan::TierSink m_pfnTier = nullptr;
  MilestoneMan::AchievementSink m_pfnAward = nullptr;
};

TEST_F(MilestoneManTest, ReadingResolvesForwardDependenciesAndKeepsUnknownOnesAtMinusOne) {
  // UseWeapon stands for a kind that is not built: its maker is out for the test.
  struct MakerOut {
    // Setting a maker returns the one it replaces. The destructor puts it back, so later tests
    // have the kind again even if an assertion ends this test early.
    CriteriaFactory::Maker pfnKept = CriteriaFactory::SetMaker(kCT_UseWeapon, nullptr);
    ~MakerOut() { CriteriaFactory::SetMaker(kCT_UseWeapon, pfnKept); }
  } useWeaponOut;
  Load(
      "Later = { Enabled = 1; GUIName = \"g\"; GUIDescription = \"d\"; Dependencies = { D = \"Last\"; D = \"Nowhere\"; } "
      "  Criteria = { CrateCollected = { Max = 3; } UseWeapon = { } CrateCollected = { } } "
      "  Rewards = { R = \"Bowler\"; R = \"NoSuchReward\"; } ThresholdTierCount = 7; } "
      "Last = { Enabled = 1; GUIName = \"g\"; GUIDescription = \"d\"; Criteria = { CrateCollected = { } } "
      "  ThresholdTierCount = 0; MissionID = 12; }");
  ASSERT_EQ(m_pMilestones->GetNumMilestones(), 2u);
  const uint32_t uLater = static_cast<uint32_t>(Index("Later"));
  // "Later" names "Last" before "Last" has been read, so the name can be resolved only once the
  // whole file is in.
  EXPECT_EQ(m_pMilestones->GetDependencyIndex(uLater, 0), Index("Last"));
  EXPECT_EQ(m_pMilestones->GetDependencyIndex(uLater, 1), -1);
  // The unknown name keeps its place: it holds -1 in slot 1 and still counts, both here and in the
  // minimum of 2 dependencies checked below.
  EXPECT_EQ(m_pMilestones->GetNumDependencies(uLater), 2u);
  EXPECT_TRUE(m_Asserts.HasExpression("\"Dependency not found! Check config file!\""));
  // The kind that is not built makes no criterion: the minimum is what was
  // created.
  EXPECT_EQ(m_pMilestones->GetNumCriteria(uLater), 2u);
  EXPECT_EQ(m_pMilestones->GetMilestone(uLater)->GetMinCriteria(), 2u);
  EXPECT_EQ(m_pMilestones->GetMilestone(uLater)->GetMinDependencies(), 2u);
  EXPECT_EQ(m_pMilestones->GetRewardId(uLater, 0), static_cast<int32_t>(m_pRewards->FindRewardId("Bowler")));
  EXPECT_EQ(m_pMilestones->GetRewardId(uLater, 1), -1);
  // A tier count of 7 is more than there are tiers and gives a first tier of 0. A count of 0 gives
  // 5, which lies above 4, the highest tier announced in the tier test below, so such a milestone
  // sends no notices.
  EXPECT_EQ(m_pMilestones->GetMilestone(uLater)->GetFirstTier(), 0u);
  EXPECT_EQ(m_pMilestones->GetMilestone(static_cast<uint32_t>(Index("Last")))->GetFirstTier(), 5u);
  EXPECT_EQ(m_pMilestones->GetMilestone(static_cast<uint32_t>(Index("Last")))->GetMissionID(), 12);
  // Criteria are named by their place in the milestone's list.
  EXPECT_STREQ(TestCriterion::Log()[1]->GetName().c_str(), "CrateCollected3");
  // The log lists the criteria in the order they were made. Entry 0 is the first of "Later", and
  // entry 1 is its third, named with a 3 because the kind without a maker still took number 2.
  // Entry 2 is therefore the one of "Last".
  EXPECT_STREQ(TestCriterion::Log()[2]->GetOwner().c_str(), "Last");
  // Names match byte for byte; out-of-range queries give the defaults.
  EXPECT_EQ(Index("later"), -1);
  // With two milestones the valid indices are 0 and 1, so 2 is the first one outside the list.
  const uint32_t uOut = 2;
  // The values start at 5, which is no default, so the checks below show that the call wrote to
  // them.
  float c = 5, m = 5, x = 5;
  m_pMilestones->GetMilestoneProgressValues(uOut, c, m, x);
  EXPECT_EQ(c, 0.0f);
  EXPECT_EQ(x, 1.0f);
  EXPECT_EQ(m_pMilestones->GetMilestoneName(uOut), nullptr);
  EXPECT_FALSE(m_pMilestones->IsMilestoneVisible(uOut));
  EXPECT_EQ(m_pMilestones->GetCriterionIndex(uLater, 2), -1);
  // Nothing can be checked after this call except that it returns and leaves the two milestones in
  // place.
  m_pMilestones->SetMilestoneComplete(uOut);
  // A second load without a reset changes nothing.
  m_pMilestones->LoadMilestones();
  EXPECT_EQ(m_pMilestones->GetNumMilestones(), 2u);
}

TEST_F(MilestoneManTest, CountChecksLimitsAndPlatforms) {
  // Each list goes past its limit: 70 dependencies against 66, 31 criteria against 30 and, in the
  // block below, 3 rewards against 2. The surplus is reported and dropped, and the milestone
  // itself is kept.
  std::string strMany;
  for (uint32_t u = 0; u < 70; ++u) strMany += "D = \"Small\"; ";
  std::string strCriteria;
  for (uint32_t u = 0; u < 31; ++u) strCriteria += "CrateCollected = { } ";
  Save("Milestones = { Hidden = { Progress = 0.4; } }");
  Load("Small = { Enabled = 1; Dependencies = { D = \"Big\"; } DependencyCountCheck = \"Rewards\"; } "
       "Big = { Enabled = 1; Dependencies = { " + strMany + " } Criteria = { " + strCriteria +
       " } Rewards = { R = \"TopHat\"; R = \"Bowler\"; R = \"Cross\"; } CriteriaCountCheck = \"hat\"; } "
       "Hidden = { Enabled = 1; Platforms = { PC = false; } Dependencies = { D = \"Small\"; } } "
       "Empty = { Enabled = 1; }");
  EXPECT_TRUE(m_Asserts.HasExpression("\"Update the maximum dependency count!\""));
  EXPECT_TRUE(m_Asserts.HasExpression("\"Update the maximum criteria count!\""));
  EXPECT_TRUE(m_Asserts.HasExpression("\"Update the maximum reward count!\""));
  EXPECT_TRUE(m_Asserts.HasExpression("\"Milestone has no criteria and no dependencies!\""));
  const uint32_t uBig = static_cast<uint32_t>(Index("Big"));
  EXPECT_EQ(m_pMilestones->GetNumDependencies(uBig), 66u);
  EXPECT_EQ(m_pMilestones->GetNumCriteria(uBig), 30u);
  EXPECT_EQ(m_pMilestones->GetNumRewards(uBig), 2u);
  // "Rewards" (any case) asks for all 3 rewards: "Small" has 1 dependency.
  // "hat" asks for the 2 hats: "Big" has 30 criteria, enough.
  uint32_t uMissing = 0;
  // Both count checks would report with these words, so exactly one record means that "Small" was
  // reported, with 1 dependency where 3 are asked for, and "Big" was not, with 30 criteria where 2
  // are asked for.
  for (const QebAssertRecord& r : m_Asserts.Records())
    uMissing += r.strExpression.find("Missing some requirements") != std::string::npos ? 1u : 0u;
  EXPECT_EQ(uMissing, 1u);
  // Off on this platform: never evaluated, but its progress was read.
  const uint32_t uHidden = static_cast<uint32_t>(Index("Hidden"));
  EXPECT_FALSE(m_pMilestones->IsMilestoneEnabled(uHidden));
  EXPECT_FLOAT_EQ(m_pMilestones->GetMilestoneProgress(uHidden), 0.4f);
  Pass();
  EXPECT_FLOAT_EQ(m_pMilestones->GetMilestoneProgress(uHidden), 0.4f);
  EXPECT_FALSE(m_pMilestones->IsMilestoneComplete(uHidden));
  // Neither criteria nor dependencies: complete at its first evaluation.
  EXPECT_TRUE(Complete("Empty"));
}

TEST_F(MilestoneManTest, AutoExecAndTheScriptEditorSwitchMilestonesOffAndAchievementsFollow) {
  struct Case {
    const char* pszOption;
    bool bValue;
    bool bMilestones;
    bool bAchievements;
  };
  // The first two cases turn achievements off although their own option is still on. The third
  // turns off achievements alone, and the last is the normal state.
  const Case aCases[] = {{"AutoExec", true, false, false},
                         {"ScriptEditor", true, false, false},
                         {"AchvsEnabled", false, true, false},
                         {"AchvsEnabled", true, true, true}};
  for (const Case& c : aCases) {
    SCOPED_TRACE(c.pszOption);
    GameOptions::SetBool(c.pszOption, c.bValue);
    // The settings are read again after the option has changed, and before the load, because the
    // load reads no milestones when they are switched off.
    m_pMilestones->ClearMilestones();
    m_pMilestones->ReadSettings();
    EXPECT_EQ(m_pMilestones->AreMilestonesEnabled(), c.bMilestones);
    EXPECT_EQ(m_pMilestones->AreAchievementsEnabled(), c.bAchievements);
    // A milestone that depends on itself is enough here: only the number of milestones read is
    // checked, and it needs no criterion.
    Load("A = { Enabled = 1; Dependencies = { D = \"A\"; } }");
    EXPECT_EQ(m_pMilestones->GetNumMilestones(), c.bMilestones ? 1u : 0u);
    for (const char* psz : {"AutoExec", "ScriptEditor"}) GameOptions::SetBool(psz, false);
    GameOptions::SetBool("AchvsEnabled", true);
  }
}

// Fractions of the test criteria: "Max" and the saved "Count".
TEST_F(MilestoneManTest, ProgressAveragesDependenciesAndCriteriaAndTheTextFollowsTheFirstOpenCriterion) {
  // The numbers in the node names are the places of the criteria in their lists. "Three" has no
  // node for its second criterion, which therefore starts at 0.
  Save("Milestones = { D1 = { CrateCollected1 = { Completed = true; } } D2 = { CrateCollected1 = { Completed = true; } } "
       "M = { CrateCollected1 = { Completed = false; Count = 1; } CrateCollected2 = { Completed = false; Count = 1; } } "
       "Three = { CrateCollected1 = { Completed = true; Count = 3; } CrateCollected3 = { Completed = true; Count = 1; } } "
       "U = { CrateCollected1 = { Completed = false; Count = 3; } } "
       "F = { CrateCollected1 = { Completed = false; Count = 5; } } "
       "Zero = { CrateCollected1 = { Completed = false; Count = 1; } } }");
  Load("D1 = { Enabled = 1; Criteria = { CrateCollected = { Flag = true; } } } "
       "D2 = { Enabled = 1; Criteria = { CrateCollected = { Flag = true; } } } "
       "M = { Enabled = 1; Dependencies = { D = \"D1\"; D = \"D2\"; } "
       "  Criteria = { CrateCollected = { Max = 2; } CrateCollected = { Max = 4; } } } "
       "Three = { Enabled = 1; MinimumCriteriaCount = 2; "
       "  Criteria = { CrateCollected = { Max = 4; } CrateCollected = { Max = 4; } CrateCollected = { Max = 1; } } } "
       "U = { Enabled = 1; Criteria = { CrateCollected = { Max = 10; } } } "
       "F = { Enabled = 1; Criteria = { CrateCollected = { Max = 10; Float = true; } } } "
       "Flag = { Enabled = 1; Criteria = { CrateCollected = { Flag = true; } } } "
       "Zero = { Enabled = 1; Criteria = { CrateCollected = { Max = 0; } } }");
  Pass();
  // Two finished dependencies count 1 each and the criteria give 1/2 and 1/4, so the average is (1
  // + 1 + 0.5 + 0.25) / 4 = 0.6875. The text shows the first criterion that is still open, 1 of 2,
  // and not this average.
  EXPECT_FLOAT_EQ(Progress("M"), 0.6875f);
  EXPECT_STREQ(Text("M"), "1 / 2");
  EXPECT_FALSE(Complete("M"));  // its criteria are not
  // Any two of three complete it; progress (3/4 + 0 + 1) / 2, capped.
  EXPECT_TRUE(Complete("Three"));
  // Completion and progress are separate: two finished criteria meet the minimum of 2, while the
  // sum of 1.75 over that minimum gives 0.875.
  EXPECT_FLOAT_EQ(Progress("Three"), 0.875f);
  EXPECT_STREQ(Text("U"), "3 / 10");
  EXPECT_FLOAT_EQ(Progress("U"), 0.3f);
  // The float form of the test criterion reports half its count, so a saved count of 5 shows as
  // 2.5, with one decimal on both numbers.
  EXPECT_STREQ(Text("F"), "2.5 / 10.0");
  EXPECT_STREQ(Text("Flag"), "0 / 1");
  // A maximum of 0 counts as 1: one of none is complete progress.
  EXPECT_FLOAT_EQ(Progress("Zero"), 1.0f);
}

TEST_F(MilestoneManTest, DependencyCyclesNeverCompleteAndProgressNeverFalls) {
  Save("Milestones = { Drop = { Progress = 0.8; CrateCollected1 = { Completed = false; Count = 3; } } }");
  Load("A = { Enabled = 1; Dependencies = { D = \"B\"; } } B = { Enabled = 1; Dependencies = { D = \"A\"; } } "
       "Self = { Enabled = 1; Dependencies = { D = \"Self\"; } } "
       "Half = { Enabled = 1; MinimumDependencyCount = 1; Dependencies = { D = \"A\"; D = \"Done\"; } } "
       "Done = { Enabled = 1; Criteria = { CrateCollected = { Flag = true; CompleteAt = 1; } } } "
       "Drop = { Enabled = 1; Criteria = { CrateCollected = { Max = 10; } } }");
  // One event is enough for "Done", whose criterion completes at a count of 1. "Half" needs one of
  // its two dependencies, so it completes through "Done" although "A" is stuck in a cycle.
  m_pCriteria->SendEvent(MilestoneMan::GetPrimaryGamer(), kCE_LevelCompleted, nullptr, 0);
  // Ten passes are 20 ticks. That leaves time for "Half", which stands before "Done" in the list,
  // and shows that waiting longer does not release the cycles.
  for (uint32_t u = 0; u < 10; ++u) Pass();
  EXPECT_FALSE(Complete("A"));
  EXPECT_FALSE(Complete("B"));
  EXPECT_FALSE(Complete("Self"));
  EXPECT_TRUE(Complete("Done"));
  EXPECT_TRUE(Complete("Half"));
  // Without criteria the text counts dependencies, measured against the minimum of 1 and not
  // against the 2 that are listed.
  EXPECT_STREQ(Text("Half"), "1 / 1");
  EXPECT_FLOAT_EQ(Progress("Half"), 1.0f);
  // The saved count of 3 out of 10 would give 0.3, but the saved progress of 0.8 stands. As
  // nothing rose, the milestone is not marked as changed.
  EXPECT_FLOAT_EQ(Progress("Drop"), 0.8f);
  EXPECT_FALSE(m_pMilestones->GetMilestone(static_cast<uint32_t>(Index("Drop")))->IsProgressChanged());
}

TEST_F(MilestoneManTest, CrossedTiersAreAnnouncedOncePerRewardOnlyTheHighestAndHiddenOnlyAtTheTop) {
  struct Case {
    const char* pszExtra;
    uint32_t uCount;  // of 10
    std::vector<uint32_t> tiers;
  };
  // Each case starts from a saved progress of 0.2, and a tier appears twice because there are two
  // rewards. Going to 0.8 passes tiers 1 and 2 as well, but only tier 3 is announced. A hidden
  // milestone is silent at 0.8 and announces tier 4 at 10 of 10. With a tier count of 2, the tier
  // reached at 0.3 is too low to be announced.
  const Case aCases[] = {{"", 3, {1, 1}},
                         {"", 8, {3, 3}},
                         {"HiddenUntilComplete = 1;", 8, {}},
                         {"HiddenUntilComplete = 1;", 10, {4, 4}},
                         {"ThresholdTierCount = 0;", 8, {}},
                         {"ThresholdTierCount = 2;", 3, {}}};
  for (const Case& c : aCases) {
    SCOPED_TRACE(std::string(c.pszExtra) + std::to_string(c.uCount));
    // Without this reset the next load would be ignored, and the criteria of the previous case
    // would keep their old counts. The save is replaced after it and before the load that reads
    // it.
    m_pMilestones->ClearMilestones();
    m_pMilestones->ReadSettings();
    m_pCriteria->RemoveAllGamers();
    g_Tiers.clear();
    Save("Milestones = { T = { Progress = 0.2; CrateCollected1 = { Completed = false; Count = " +
         std::to_string(c.uCount) + "; } } }");
    Load(std::string("T = { Enabled = 1; ") + c.pszExtra +
         " Criteria = { CrateCollected = { Max = 10; } } Rewards = { R = \"TopHat\"; R = \"Cross\"; } }");
    Pass();
    // The second pass shows that a tier already announced is not announced again.
    Pass();
    std::vector<uint32_t> tiers;
    for (const TierSeen& t : g_Tiers) tiers.push_back(t.uTier);
    EXPECT_EQ(tiers, c.tiers);
    if (g_Tiers.size() == 2) {
      EXPECT_EQ(g_Tiers[0].iReward, static_cast<int32_t>(m_pRewards->FindRewardId("TopHat")));
      EXPECT_EQ(g_Tiers[1].iReward, static_cast<int32_t>(m_pRewards->FindRewardId("Cross")));
    }
  }
}

TEST_F(MilestoneManTest, ATierCrossedWhileTheOverlayServiceRunsPostsOneNoticePerRewardIntoTheMilestoneQueue) {
  // No notice without the service; with it, one per reward, in order.
  for (bool bOverlays : {false, true}) {
    SCOPED_TRACE(bOverlays ? "with the overlay service" : "without");
    // The service lives for one turn of the loop. The tier sink is called in both turns, and only
    // the queue depends on the service.
    QebPtr<OverlayMan> pOverlays = bOverlays ? new OverlayMan : nullptr;
    m_pMilestones->ClearMilestones();
    m_pMilestones->ReadSettings();
    m_pCriteria->RemoveAllGamers();
    g_Tiers.clear();
    Save("Milestones = { T = { Progress = 0.2; CrateCollected1 = { Completed = false; Count = 3; } } }");
    Load("T = { Enabled = 1; GUIDescription = \"d.crates\"; Criteria = { CrateCollected = { Max = 10; } } "
         "Rewards = { R = \"TopHat\"; R = \"Cross\"; } }");
    Pass();
    Pass();
    EXPECT_EQ(g_Tiers.size(), 2u);
    if (!bOverlays) continue;
    ASSERT_EQ(pOverlays->GetQueueLength(OverlayMan::kMilestoneQueue), 2u);
    EXPECT_EQ(pOverlays->GetQueueLength(0) + pOverlays->GetQueueLength(2), 0u);
    // Without a GUI the panel is not made, so the notices wait in the queue.
    const OverlayNotification* pShown = pOverlays->GetQueued(OverlayMan::kMilestoneQueue, 0);
    ASSERT_NE(pShown, nullptr);
    // The title comes from the reward's GUI name and the message from the milestone's description,
    // so the two notices differ in their titles.
    EXPECT_STREQ(pShown->m_Title.c_str(), "g.top");
    EXPECT_STREQ(pOverlays->GetQueued(OverlayMan::kMilestoneQueue, 1)->m_Title.c_str(), "g.cross");
    EXPECT_STREQ(pShown->m_Message.c_str(), "d.crates");
    EXPECT_TRUE(pShown->m_bHasProgress);
    // The notice carries the raw values 3 and 10, not the fraction 0.3.
    EXPECT_FLOAT_EQ(pShown->m_Progress, 3.0f);
    EXPECT_FLOAT_EQ(pShown->m_ProgressMax, 10.0f);
  }
}

TEST_F(MilestoneManTest, CompletionGrantsRewardsAndRecordsTheAchievementOnce) {
  struct Case {
    bool bAchievement;
    bool bAchievementsOn;
    bool bAwarded;
  };
  const Case aCases[] = {{true, true, true}, {true, false, false}, {false, true, false}};
  for (const Case& c : aCases) {
    SCOPED_TRACE(std::to_string(c.bAchievement) + std::to_string(c.bAchievementsOn));
    GameOptions::SetBool("AchvsEnabled", c.bAchievementsOn);
    m_pMilestones->ClearMilestones();
    m_pMilestones->ReadSettings();
    m_pCriteria->RemoveAllGamers();
    // The previous case unlocked Bowler and Cross, so the rewards are read again to start locked.
    LoadRewards();
    g_Awarded.clear();
    // The criterion is saved as complete but the milestone has no saved progress, so the milestone
    // completes during this run. The new save also drops the "Win" entry of the case before, which
    // the checks with bAwarded false rely on.
    Save("Milestones = { Win = { CrateCollected1 = { Completed = true; } } }");
    // Clearing the milestones does not reset this counter, so the test compares differences.
    const uint32_t uReportsBefore = m_pMilestones->GetAchievementReportCount();
    const std::string strBlock = std::string("Win = { Enabled = 1; IsAchievement = ") + (c.bAchievement ? "1" : "0") +
                                 "; Criteria = { CrateCollected = { Flag = true; } } "
                                 "Rewards = { R = \"Bowler\"; R = \"Cross\"; } }";
    Load(strBlock);
    Pass();
    EXPECT_TRUE(Complete("Win"));
    EXPECT_TRUE(m_pRewards->IsRewardUnlocked(m_pRewards->FindRewardId("Bowler")));
    EXPECT_TRUE(m_pRewards->IsRewardUnlocked(m_pRewards->FindRewardId("Cross")));
    EXPECT_FALSE(m_pRewards->IsRewardUnlocked(m_pRewards->FindRewardId("TopHat")));
    EXPECT_EQ(g_Awarded.size(), c.bAwarded ? 1u : 0u);
    EXPECT_EQ(SaveGameHelper::IsAchievementUnlocked(kMilestoneGamer, "Win"), c.bAwarded);
    EXPECT_EQ(m_pMilestones->GetAchievementReportCount() - uReportsBefore, c.bAwarded ? 1u : 0u);
    if (!c.bAwarded) continue;
    // The next run completes it again and awards again, but the save entry
    // and the analytics report are made once.
    m_pMilestones->ClearMilestones();
    m_pMilestones->ReadSettings();
    m_pCriteria->RemoveAllGamers();
    // There is no Save before this load: the achievement entry written by the first run must still
    // be there. The list of awards is not emptied either, so it holds 2 names afterwards.
    Load(strBlock);
    Pass();
    EXPECT_TRUE(Complete("Win"));
    EXPECT_EQ(g_Awarded.size(), 2u);
    EXPECT_EQ(m_pMilestones->GetAchievementReportCount() - uReportsBefore, 1u);
  }
}

// A completed achievement milestone reaches the primary gamer's portal: its
// award queue holds the name (and sends it on); a gamer on no portal gets
// nothing queued.
TEST_F(MilestoneManTest, AnAchievementIsQueuedOnThePrimaryGamersPortal) {
  QebPlatformTest::OfflineStack stack;
  ASSERT_TRUE(stack.Open(false));
  const std::vector<QebPlatform::Gamer> gamers = stack.m_Portal.GetGamers();
  ASSERT_FALSE(gamers.empty());
  const QebPlatform::Gamer onPortal = gamers[0];
  const QebPlatform::Gamer local = QebPlatform::Gamer::CreateLocal(kMilestoneGamer);
  ASSERT_FALSE(onPortal.HasAchievement("Win"));

  m_pMilestones->AwardAchievement(onPortal, "Win");
  m_pMilestones->AwardAchievement(local, "Win");
  m_pMilestones->AwardAchievement(onPortal, "");  // no name: nothing queued
  EXPECT_TRUE(onPortal.HasAchievement("Win"));
  EXPECT_FALSE(onPortal.HasAchievement(""));
  EXPECT_FALSE(local.HasAchievement("Win"));
  // The sink receives each of the three calls, including the one for a gamer on no portal and the
  // one with an empty name. Only the portal's queue is selective.
  EXPECT_EQ(g_Awarded, (std::vector<std::string>{"Win", "Win", ""}));
}

TEST_F(MilestoneManTest, TheWindowTakesFiftyATickAndTheSaveWritesOnlyRisenProgress) {
  std::string strBlocks;
  for (uint32_t u = 0; u < 120; ++u)
    strBlocks += "M" + std::to_string(u) + " = { Enabled = 1; Criteria = { CrateCollected = { Max = 4; } } } ";
  Save("Milestones = { M5 = { CrateCollected1 = { Count = 1; } } }");
  Load(strBlocks);
  m_pCriteria->LogicalUpdate(1.0f / 60.0f);
  EXPECT_EQ(m_pMilestones->BeginSavePass(), 120u);
  EXPECT_FALSE(m_pMilestones->IsPassComplete());
  // The 120 milestones take three ticks, 50, 50 and 20, so the pass is complete after the tick
  // with t equal to 2 and not before.
  for (uint32_t t = 0; t < 3; ++t) {
    m_pMilestones->LogicalUpdate(1.0f / 60.0f);
    EXPECT_EQ(m_pMilestones->IsPassComplete(), t == 2) << t;
  }
  EXPECT_FLOAT_EQ(Progress("M5"), 0.25f);
  m_pMilestones->SaveProgress();
  float fSaved = 0.0f;
  // "M5" rose from nothing to 1/4 and is written. "M6" has no progress, so the save gets no entry
  // for it.
  EXPECT_EQ(SaveGameHelper::GetMilestoneProgress(kMilestoneGamer, "M5", fSaved), S_OK);
  EXPECT_FLOAT_EQ(fSaved, 0.25f);
  EXPECT_NE(SaveGameHelper::GetMilestoneProgress(kMilestoneGamer, "M6", fSaved), S_OK);
  // The save must be unlocked again after the write, with each lock matched by a release.
  EXPECT_EQ(SaveGame::GetLockDepth(), 0);
}

TEST_F(MilestoneManTest, TheSignOutResetDropsMilestonesCriteriaAndRewardsAndTheNextLoadReadsAgain) {
  Load("A = { Enabled = 1; Criteria = { CrateCollected = { } } Rewards = { R = \"Bowler\"; } }");
  ASSERT_EQ(m_pMilestones->GetNumMilestones(), 1u);
  ASSERT_EQ(m_pCriteria->GetGamerCount(), 1u);
  // The call is static and reaches the live managers itself: the milestones, the gamer's criteria
  // and the rewards go together, so no criterion is left behind for a milestone that is gone.
  MilestoneMan::ResetUserProgress();
  EXPECT_EQ(m_pMilestones->GetNumMilestones(), 0u);
  EXPECT_FALSE(m_pMilestones->IsLoaded());
  EXPECT_EQ(m_pCriteria->GetGamerCount(), 0u);
  EXPECT_EQ(TestCriterion::RemovedCount(), 1u);
  EXPECT_EQ(m_pRewards->FindRewardId("Bowler"), RewardsMan::kInvalidId);  // the rewards file is not mounted here
  Load("A = { Enabled = 1; Criteria = { CrateCollected = { } } } B = { Enabled = 1; Dependencies = { D = \"A\"; } }");
  EXPECT_EQ(m_pMilestones->GetNumMilestones(), 2u);
}

TEST_F(MilestoneManTest, WithoutAPrimaryUserASavePassDoesNotWaitAndNoCriterionIsMade) {
  UserMan::GetInstance()->Clear();
  Load("A = { Enabled = 1; Criteria = { CrateCollected = { } } }");
  EXPECT_EQ(m_pMilestones->GetNumCriteria(0), 0u);
  EXPECT_EQ(m_pCriteria->GetGamerCount(), 0u);
  m_pMilestones->BeginSavePass();
  // Even with nobody to evaluate, the pass ends at the next update and not at the moment it
  // begins. A save that waits for it must keep updating the milestones.
  EXPECT_FALSE(m_pMilestones->IsPassComplete());
  m_pMilestones->LogicalUpdate(1.0f / 60.0f);
  EXPECT_TRUE(m_pMilestones->IsPassComplete());
}

// The program reads the milestones with the save of a gamer whose peep is
// not active yet: their criteria are that gamer's all the same, so once the
// peep is active nothing completes before its criteria do; and a milestone
// whose saved progress is full is read back complete, not completed anew.
TEST_F(MilestoneManTest, MilestonesReadForTheSavesGamerBeforeItsPeepIsActiveKeepTheirCriteria) {
  Save("Milestones = { B = { Progress = 1.0; CrateCollected1 = { Completed = true; } } }");
  UserMan::GetInstance()->Clear();
  // The tree is parsed here and not through Load, because Load uses the primary user, and at this
  // point there is none.
  const std::string strText = "Root = { Milestones = { A = { Enabled = 1; Criteria = { CrateCollected = { } } } "
                              "B = { Enabled = 1; Criteria = { CrateCollected = { } } } } }";
  QebPtr<QebScript::Datum> pTree = QebScript::Datum::Parse("milestones", strText.c_str(), strText.c_str() + strText.size());
  const QebPlatform::Gamer gamer = QebPlatform::Gamer::CreateLocal(kMilestoneGamer);
  // The gamer is passed in, so the criteria belong to it from the start. A milestone left without
  // them would have nothing to wait for and would complete at its first evaluation, as "Empty"
  // does in the limits test.
  m_pMilestones->LoadMilestonesFrom(pTree.Get(), gamer);
  m_pCriteria->InitialiseGamer(gamer);
  EXPECT_EQ(m_pMilestones->GetNumCriteria(0), 1u);
  EXPECT_EQ(m_pCriteria->GetGamerCount(), 1u);
  UserMan::GetInstance()->SetPeep(0, true, Sibling(gamer, 0));
  UserMan::GetInstance()->SetPrimaryPeep(0);
  Pass();
  EXPECT_FALSE(Complete("A"));
  ASSERT_TRUE(Complete("B"));
  // "B" was complete in the save, and this flag tells that apart from a completion reached during
  // the run.
  EXPECT_TRUE(m_pMilestones->GetMilestone(static_cast<uint32_t>(Index("B")))->WasCompleteInSave());
  EXPECT_FALSE(m_pMilestones->GetMilestone(static_cast<uint32_t>(Index("A")))->WasCompleteInSave());
}

TEST_F(MilestoneManTest, TheProgramsMilestonesFileReadsWithoutReports) {
  std::ifstream in(test_support::SourceDataFolder() + "/Scripts/Milestones.txt", std::ios::binary);
  ASSERT_TRUE(in.good());
  const std::string strText((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  QebPtr<QebScript::Datum> pTree = QebScript::Datum::Parse("Milestones.txt", strText.c_str(), strText.c_str() + strText.size());
  ASSERT_TRUE(pTree);
  Save("Other = 1;");
  std::ifstream rewards(test_support::SourceDataFolder() + "/Scripts/Rewards.txt", std::ios::binary);
  const std::string strRewards((std::istreambuf_iterator<char>(rewards)), std::istreambuf_iterator<char>());
  QebPtr<QebScript::Datum> pRewards =
      QebScript::Datum::Parse("Rewards.txt", strRewards.c_str(), strRewards.c_str() + strRewards.size());
  ASSERT_TRUE(pRewards);
  // The fixture's three rewards make way for the program's own, which must be in place before the
  // milestones are read so that their reward names can be found.
  m_pRewards->ClearRewards();
  m_pRewards->LoadRewardsFrom(pRewards.Get());
  // Records from the steps above are dropped, so the loop below looks only at what reading the
  // milestones reports.
  m_Asserts.Clear();
  m_pMilestones->LoadMilestonesFrom(pTree.Get());
  EXPECT_GE(m_pMilestones->GetNumMilestones(), 3u);
  for (const QebAssertRecord& r : m_Asserts.Records())
    EXPECT_EQ(r.strExpression.find("Dependency not found"), std::string::npos) << r.strExpression;
  // An id of -1 would mean that a milestone names a reward missing from the rewards file. The
  // milestone's name is printed with the failure.
  for (uint32_t u = 0; u < m_pMilestones->GetNumMilestones(); ++u)
    for (uint32_t r = 0; r < m_pMilestones->GetNumRewards(u); ++r)
      EXPECT_NE(m_pMilestones->GetRewardId(u, r), -1) << m_pMilestones->GetMilestoneName(u);
}

}  // namespace
