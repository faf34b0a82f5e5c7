// The program's first milestones, "FirstWin" (a won match on this machine)
// and "FirstBlood" (one enemy creature killed), and "Veteran" that the two
// complete together, from its own milestones file, through the services a match uses: the tallies send the level and
// kill events, the criteria take them, the milestones complete and write
// their achievements, and the save holds both the achievements and the
// criterion nodes. A second run on the same save, playing the same match,
// reports and enters neither achievement again (the platform is told again,
// as every run does for a milestone its save holds complete), its criteria
// are not newly complete, and the counts the kinds keep go on.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "game/input/UserMan.h"
#include "game/match/BaseTurnStats.h"
#include "game/matchspec/MatchSpec.h"
#include "game/matchspec/MatchSpecDebug.h"
#include "game/netplay/NetSetup.h"
#include "game/netplay/PresenceHelper.h"
#include "game/progression/CriteriaMan.h"
#include "game/progression/MilestoneMan.h"
#include "game/progression/RewardsMan.h"
#include "game/progression/StatsMan.h"
#include "game/progression/TallyMan.h"
#include "game/saves/ResourceGroupMan.h"
#include "game/saves/SaveGame.h"
#include "game/saves/SaveGameHelper.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "tests/game/saves/SaveTestSupport.h"
#include "tests/support/MatchSpecSetup.h"
#include "tests/support/SourceData.h"

namespace {

constexpr uint64_t kFirstWinGamer = 0xF1257;

std::vector<std::string>& FirstWinAwarded() {
  static std::vector<std::string> s_Awarded;
  return s_Awarded;
}
void FirstWinAward(const char* pszName) { FirstWinAwarded().push_back(pszName); }
void FirstWinAnalytics(const char*, const char*, const char*, int32_t) {}

QebPtr<QebScript::Datum> FirstWinReadData(const char* pszFile) {
  std::ifstream in(test_support::SourceDataFolder() + "/Scripts/" + pszFile, std::ios::binary);
  const std::string strText((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return QebScript::Datum::Parse(pszFile, strText.c_str(), strText.c_str() + strText.size());
}

// One run of the game: the progression services made afresh on the save,
// the program's milestones and rewards read.
struct FirstWinRun {
  FirstWinRun() {
    pGroups = new ResourceGroupMan();
    pCriteria = new CriteriaMan;
    pRewards = new RewardsMan;
    QebPtr<QebScript::Datum> pRewardsFile = FirstWinReadData("Rewards.txt");
    pRewards->ClearRewards();
    pRewards->LoadRewardsFrom(pRewardsFile.Get());
    pMilestones = new MilestoneMan;
    QebPtr<QebScript::Datum> pMilestonesFile = FirstWinReadData("Milestones.txt");
    pMilestones->LoadMilestonesFrom(pMilestonesFile.Get());
    pCriteria->InitialiseGamer(MilestoneMan::GetPrimaryGamer());
    pTally = new TallyMan;
    pTally->Initialize();
    pStats = new StatsMan;
    pStats->Initialize();
    pTurn = new BaseTurnStats;
    pTurn->SetCurrentTeamIndex(0);
  }
  ~FirstWinRun() {
    pTurn = nullptr;
    pStats = nullptr;
    pTally = nullptr;
    pMilestones = nullptr;
    pRewards = nullptr;
    pCriteria = nullptr;
    pGroups = nullptr;
  }
  void Ticks(uint32_t uTicks) {
    for (uint32_t u = 0; u < uTicks; ++u) {
      pCriteria->LogicalUpdate(1.0f / 60.0f);
      pMilestones->LogicalUpdate(1.0f / 60.0f);
    }
  }
  // The match: the player's team 0 kills the computer's creature 4 and
  // its alliance wins.
  void PlayAndWin() {
    LevelEventInfo start;
    start.m_infoType = LevelEventInfo::kLevelStarted;
    pTally->TallyLevelEvent(start);
    Ticks(2);
    ZarnEventInfo kill;
    kill.m_infoType = ZarnEventInfo::kKilled;
    kill.m_Zarn = 4;
    kill.m_Team = 2;
    kill.m_ActingZarn = 0;
    kill.m_ActingTeam = 0;
    kill.m_Amount = 100;
    kill.m_TurnNumber = 3;
    kill.m_Equipment = 11;
    kill.m_ExplosionKind = 6;
    pTally->TallyZarnEvent(kill);
    Ticks(2);
    LevelEventInfo won;
    won.m_infoType = LevelEventInfo::kLevelCompleted;
    won.m_WinningAlliance = 0;
    won.m_TurnsPlayed = 3;
    won.m_AIZarnsStanding = 0;
    pTally->TallyLevelEvent(won);
    Ticks(4);
  }
  // The save sequence: the milestones' pass and write, then the criteria's.
  void Save() {
    pCriteria->PrepareSave();
    while (!pCriteria->IsSavePassComplete()) Ticks(1);
    pMilestones->BeginSavePass();
    while (!pMilestones->IsPassComplete()) pMilestones->LogicalUpdate(1.0f / 60.0f);
    pMilestones->SaveProgress();
    pCriteria->WriteChangedStates();
  }
  bool Complete(const char* pszName, bool bNewlyOnly) const {
    const int32_t iIndex = pMilestones->FindMilestone(pszName);
    if (iIndex < 0) return false;
    for (uint32_t c = 0; c < pMilestones->GetNumCriteria(static_cast<uint32_t>(iIndex)); ++c)
      if (!pCriteria->IsComplete(MilestoneMan::GetPrimaryGamer(),
                                 pMilestones->GetCriterionIndex(static_cast<uint32_t>(iIndex), c), bNewlyOnly))
        return false;
    return pMilestones->IsMilestoneComplete(static_cast<uint32_t>(iIndex));
  }

  QebPtr<ResourceGroupMan> pGroups;
  QebPtr<CriteriaMan> pCriteria;
  QebPtr<RewardsMan> pRewards;
  QebPtr<MilestoneMan> pMilestones;
  QebPtr<TallyMan> pTally;
  QebPtr<StatsMan> pStats;
  QebPtr<BaseTurnStats> pTurn;
};

class FirstWinRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FirstWinAwarded().clear();
    m_pfnAward = MilestoneMan::SetAchievementSink(&FirstWinAward);
    m_pfnAnalytics = TallyMan::SetAnalyticsSink(&FirstWinAnalytics);
    SaveGame::Shutdown();
    SaveGame::Initialise();
    ASSERT_TRUE(savetest::AddGamerWith(kFirstWinGamer, "Other = 1;"));
    // The player's team 0 and a computer team 2 of the other alliance, in
    // a match of this machine's own lobby.
    matchspec_test::OpenThreeTeamsTwoAlliances(2);
    MatchSpec::SetTeamAICharacter(2, "Tapezarn");
    MatchSpecDebug::EndHack();
    MatchSpec::LockMatch();
    UserMan::GetInstance()->Clear();
    UserMan::GetInstance()->SetPeep(0, true, Sibling(QebPlatform::Gamer::CreateLocal(kFirstWinGamer), 0));
    UserMan::GetInstance()->SetPrimaryPeep(0);
    UserMan::SetTeamPeep(0, 0);
    NetSetup::Create()->SetLobbyKind(NetSetup::kLobbyType_Local);
  }
  void TearDown() override {
    if (NetSetup::GetInstance() != nullptr) NetSetup::Destroy();
    if (MatchSpec::IsAlive()) MatchSpec::Kill();
    PresenceHelper::Reset();
    UserMan::GetInstance()->Clear();
    SaveGameHelper::Clear();
    SaveGame::Shutdown();
    MilestoneMan::SetAchievementSink(m_pfnAward);
    TallyMan::SetAnalyticsSink(m_pfnAnalytics);
  }
  static std::string Saved(const char* pszMilestone, const char* pszCriterion, const char* pszKey) {
    const QebScript::Datum* pNode = SaveGameHelper::GetNestedDatum(kFirstWinGamer, "Milestones", pszMilestone, pszCriterion);
    const QebScript::Datum* pKey = pNode != nullptr ? pNode->FindChild(pszKey) : nullptr;
    return pKey != nullptr && pKey->GetValueText() != nullptr ? pKey->GetValueText() : "(none)";
  }

  QebAssertCapture m_Asserts;
  MilestoneMan::AchievementSink m_pfnAward = nullptr;
  TallyMan::AnalyticsSink m_pfnAnalytics = nullptr;
};

TEST_F(FirstWinRunTest, AWonMatchCompletesFirstWinAndFirstBloodOnceAndASecondRunRaisesTheirCounts) {
  {
    FirstWinRun first;
    ASSERT_GE(first.pMilestones->FindMilestone("FirstWin"), 0);
    ASSERT_GE(first.pMilestones->FindMilestone("FirstBlood"), 0);
    EXPECT_FALSE(first.Complete("FirstWin", false));
    first.PlayAndWin();
    EXPECT_TRUE(first.Complete("FirstWin", true));
    EXPECT_TRUE(first.Complete("FirstBlood", true));
    EXPECT_TRUE(first.Complete("Veteran", true));
    EXPECT_EQ(first.pMilestones->GetAchievementReportCount(), 3u);
    first.Save();
  }
  EXPECT_EQ(FirstWinAwarded(), (std::vector<std::string>{"FirstBlood", "FirstWin", "Veteran"}));
  EXPECT_TRUE(SaveGameHelper::IsAchievementUnlocked(kFirstWinGamer, "FirstWin"));
  EXPECT_TRUE(SaveGameHelper::IsAchievementUnlocked(kFirstWinGamer, "FirstBlood"));
  EXPECT_TRUE(SaveGameHelper::IsAchievementUnlocked(kFirstWinGamer, "Veteran"));
  EXPECT_EQ(Saved("FirstWin", "PlayGameType1", "Completed"), "true");
  EXPECT_EQ(Saved("FirstWin", "PlayGameType1", "Count"), "1");
  EXPECT_EQ(Saved("FirstBlood", "KillTotalNumZarns1", "Completed"), "true");
  EXPECT_EQ(Saved("FirstBlood", "KillTotalNumZarns1", "NumKills"), "1");

  // The next run starts complete from the save, completes nothing anew and
  // counts the second win and kill on.
  FirstWinAwarded().clear();
  {
    FirstWinRun second;
    second.Ticks(2);
    EXPECT_TRUE(second.Complete("FirstWin", false));
    EXPECT_TRUE(second.Complete("FirstBlood", false));
    EXPECT_TRUE(second.Complete("Veteran", false));
    second.PlayAndWin();
    EXPECT_FALSE(second.Complete("FirstWin", true));
    EXPECT_FALSE(second.Complete("FirstBlood", true));
    // The platform is told again (it keeps an achievement once); the
    // achievement is neither reported nor entered in the save again.
    EXPECT_EQ(second.pMilestones->GetAchievementReportCount(), 0u);
    second.Save();
  }
  EXPECT_EQ(FirstWinAwarded(), (std::vector<std::string>{"FirstBlood", "FirstWin", "Veteran"}));
  EXPECT_TRUE(SaveGameHelper::IsAchievementUnlocked(kFirstWinGamer, "FirstWin"));
  EXPECT_EQ(Saved("FirstWin", "PlayGameType1", "Count"), "2");
  EXPECT_EQ(Saved("FirstBlood", "KillTotalNumZarns1", "NumKills"), "2");
}

// A lost match completes neither FirstWin nor, without a kill, FirstBlood.
TEST_F(FirstWinRunTest, ALostMatchCompletesNeither) {
  FirstWinRun run;
  LevelEventInfo start;
  start.m_infoType = LevelEventInfo::kLevelStarted;
  run.pTally->TallyLevelEvent(start);
  LevelEventInfo lost;
  lost.m_infoType = LevelEventInfo::kLevelFailed;
  lost.m_WinningAlliance = 1;
  run.pTally->TallyLevelEvent(lost);
  run.Ticks(4);
  EXPECT_FALSE(run.Complete("FirstWin", false));
  EXPECT_FALSE(run.Complete("FirstBlood", false));
  EXPECT_TRUE(FirstWinAwarded().empty());
}

}  // namespace
