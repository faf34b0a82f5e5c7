// The mission screens' fields: a mission's texts, times and medals, the
// four lists and the mission they open on, and the online best time and
// rank requests, over mission records read from text and over the shipped
// mission file.
#include "game/uicallbacks/nds_mission.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/eventsystem/ES_EntityManager.h"
#include "common/ui/cRM_Resource.h"
#include "common/ui/cRM_System.h"
#include "game/netplay/NetLeaderboards.h"
#include "game/progression/MilestoneMan.h"
#include "game/saves/ResourceGroupControllers.h"
#include "game/saves/ResourceGroupMan.h"
#include "tests/game/uicallbacks/TeamFieldsTestSupport.h"
#include "tests/support/SourceData.h"

namespace ndsmissiontest {

using namespace NDSInterface_mission;
using teamfieldstest::kGamer;

constexpr uint16_t kMission = ES_Types::GAME_MISSION;
const XID kBlank(cNDS_Query::kTextureType, cNDS_Query::kBlankTextureIndex);

XID Texture(uint16_t uIndex) { return XID(cNDS_Query::kTextureType, uIndex); }

// Records 1-7: two training, two campaign, one challenge, two bonus.
constexpr const char* kRecords =
    "R = { "
    "T1 = { Mission = { Index = 1; Type = \"training\"; Title = \"FE.T1\"; ThumbnailResource = \"T1Thumb\"; Hat = \"TopHat\"; Goal = \"GoalT1\"; "
    "MedalTimes = { Gold = 60; Silver = 90; Bronze = 120; } } } "
    "T2 = { Mission = { Index = 2; Type = \"training\"; MedalTimes = { Gold = 30; Silver = 40; Bronze = 50; } } } "
    "C1 = { Mission = { Index = 1; Type = \"campaign\"; Briefing = \"FE.C1.Brief\"; } } "
    "C2 = { Mission = { Index = 2; Type = \"campaign\"; } } "
    "H1 = { Mission = { Index = 1; Type = \"challenge\"; Goal = \"GoalH1\"; } } "
    "B1 = { Mission = { Index = 3; Type = \"bonus\"; Goal = \"GoalB1\"; SubGoal1 = \"Missing\"; } } "
    "B2 = { Mission = { Index = 4; Type = \"bonus\"; Goal = \"GoalB2\"; } } }";
constexpr const char* kMissionGroups[] = {"T1", "T2", "C1", "C2", "H1", "B1", "B2"};

constexpr const char* kMilestones =
    "Root = { Milestones = { "
    "GoalT1 = { Enabled = 1; GUIName = \"FE.Goal.T1\"; } "
    "GoalH1 = { Enabled = 1; GUIName = \"FE.Goal.H1\"; } "
    "GoalB1 = { Enabled = 1; GUIName = \"FE.Goal.B1\"; } "
    "GoalB2 = { Enabled = 1; GUIName = \"FE.Goal.B2\"; } } }";

class NdsMissionTest : public teamfieldstest::TeamFieldsTest {
 protected:
  void SetUp() override {
    TeamFieldsTest::SetUp();
    m_pGroups = new ResourceGroupMan;
    m_pMilestones = new MilestoneMan;
    NetLeaderboards::GetInstance()->Reset();
    teamfieldstest::StartUIResources();
    for (const uint16_t uIndex : {82, 141, 178, 181, 184}) MakeResource(cNDS_Query::kTextureType, uIndex, "medal");
    m_Thumbnail = MakeResource(cNDS_Query::kTextureType, 300, "T1Thumb");
    m_Hat = MakeResource(9001, 5, "TopHat.xDesc");
  }
  void TearDown() override {
    cRM_System::GetInstance()->DestroyAllResources();
    NetLeaderboards::GetInstance()->Reset();
    m_pMilestones = nullptr;
    RGCampaign::GetController()->Clear();
    m_pGroups = nullptr;
    TeamFieldsTest::TearDown();
  }
  static XID MakeResource(uint16_t uType, uint16_t uIndex, const char* pszName) {
    return teamfieldstest::MakeResource(uType, uIndex, pszName);
  }
  void LoadRecords(const char* pszText = kRecords) {
    m_Tree = savetest::ParseTree(pszText);
    ASSERT_TRUE(m_Tree);
    RGCampaign* pMissions = RGCampaign::GetController();
    for (const char* pszName : kMissionGroups) ASSERT_EQ(pMissions->AddGroup(ResourceGroup{1, m_Tree->FindChild(pszName)}), S_OK);
  }
  void LoadMilestones() {
    m_MilestoneTree = savetest::ParseTree(kMilestones);
    ASSERT_TRUE(m_MilestoneTree);
    m_pMilestones->LoadMilestonesFrom(m_MilestoneTree.Get());
  }
  void CompleteMilestone(const char* pszName) {
    const int32_t i = m_pMilestones->FindMilestone(pszName);
    ASSERT_GE(i, 0) << pszName;
    m_pMilestones->SetMilestoneComplete(static_cast<uint32_t>(i));
  }
  // Runs a primer on record n (1-based) or on another context.
  struct Answer {
    int iAnswer = 0;
    std::string strText;
    int32_t iValue = 0;
    XID texture;
    std::string strToken;
    int32_t iObject = 0;
    std::string strObjectText;
  };
  static Answer Run(int (*pfn)(cNDS_Query*), XID context) {
    cNDS_Query query;
    query.m_ContextID = context;
    Answer a;
    a.iAnswer = pfn(&query);
    a.strText = query.m_DisplayText.c_str();
    a.iValue = query.m_Value;
    a.texture = query.m_TextureID;
    a.strToken = query.m_TitleToken.c_str();
    a.iObject = query.m_TextureParam;
    a.strObjectText = query.m_TextureName2.c_str();
    return a;
  }
  // The leaderboard service idle after a read of the board, holding the
  // rows (this machine has no leaderboard access: the read ends there).
  static void AnswerFor(const char* pszBoard, const std::vector<NetLeaderboards::Entry>& rows) {
    NetLeaderboards* pBoards = NetLeaderboards::GetInstance();
    bool bWaiting = false;
    pBoards->RequestScores(pszBoard, "All", 1, true, bWaiting);
    for (int i = 0; i < 10 && !pBoards->IsIdle(); ++i) pBoards->Update();
    ASSERT_TRUE(pBoards->IsIdle());
    ASSERT_EQ(pBoards->GetRequestedBoard(), pszBoard);
    pBoards->SetEntries(rows);
  }
  static Answer Run(int (*pfn)(cNDS_Query*), uint16_t uRecord) { return Run(pfn, XID(kMission, uRecord)); }
  // A list's entries and its mark 0.
  struct List {
    int iAnswer = 0;
    std::vector<uint16_t> records;
    int32_t iMark = -99;
  };
  static List RunMissionList(int (*pfn)(cNDS_Query*)) {
    cNDS_Store store;
    cNDS_Query query;
    query.m_pStore = &store;
    List l;
    l.iAnswer = pfn(&query);
    if (cVUZ_Filter* pList = store.GetIDList())
      for (int32_t i = 0; i < pList->GetCount(); ++i) {
        EXPECT_EQ(pList->GetAt(i).GetType(), kMission);
        l.records.push_back(pList->GetAt(i).GetIndex());
      }
    l.iMark = store.GetDataMarker(0);
    return l;
  }

  QebPtr<ResourceGroupMan> m_pGroups;
  QebPtr<MilestoneMan> m_pMilestones;
  QebPtr<QebScript::Datum> m_Tree;
  QebPtr<QebScript::Datum> m_MilestoneTree;
  XID m_Thumbnail;
  XID m_Hat;
};

// Index 0, an index past the last record and another type: every primer of
// a mission answers 1 with its default; the index field answers the
// context's index, or the record's position for a mission.
TEST_F(NdsMissionTest, ContextsWithoutARecordKeepEachPrimersDefault) {
  LoadRecords();
  struct Row {
    int (*pfn)(cNDS_Query*);
    const char* pszDefault;
  };
  const Row rows[] = {
      {&NDSPRIMER_MissionTitle, ""},
      {&NDSPRIMER_MissionThumbnail, "0"},
      {&NDSPRIMER_MissionZeroCount, "0"},
      {&NDSPRIMER_MissionBriefing, " "},
      {&NDSPRIMER_TrainingMedalTime, "00:00.00"},
      {&NDSPRIMER_MissionLeaderboardBestTime, "--:--.--"},
      {&NDSPRIMER_MissionGoldTime, "0"},
      {&NDSPRIMER_MissionSilverTime, "0"},
      {&NDSPRIMER_MissionBronzeTime, "0"},
      {&NDSPRIMER_MissionGoalText, "0"},
      {&NDSPRIMER_MissionSubGoal1Text, " "},
      {&NDSPRIMER_MissionSubGoal2Text, " "},
      {&NDSPRIMER_MissionSubGoal3Text, " "},
      {&NDSPRIMER_MissionSilverTime2, "0"},
      {&NDSPRIMER_TrainingMedalIcon, "0"},
      {&NDSPRIMER_MissionLeaderboardRank, " "},
      {&NDSPRIMER_CampaignCompletedIcon, "0"},
      {&NDSPRIMER_MissionHat, "0"},
  };
  const uint32_t uRequests = NetLeaderboards::GetInstance()->GetRequestCount();
  for (const XID context : {XID(kMission, 0), XID(kMission, 8), XID(ES_Types::GAME_TEAM, 2), XID()}) {
    for (const Row& row : rows) {
      const Answer a = Run(row.pfn, context);
      EXPECT_EQ(a.iAnswer, 1) << row.pszDefault << " on " << context.ToU32();
      EXPECT_EQ(a.strText, row.pszDefault) << context.ToU32();
      EXPECT_EQ(a.iValue, 0);
      EXPECT_EQ(a.texture, XID());
    }
  }
  EXPECT_EQ(NetLeaderboards::GetInstance()->GetRequestCount(), uRequests);
  EXPECT_EQ(Run(&NDSPRIMER_MissionIndex, XID(ES_Types::GAME_TEAM, 5)).iValue, 5);
  EXPECT_EQ(Run(&NDSPRIMER_MissionIndex, XID(kMission, 3)).iValue, 2);
  EXPECT_EQ(Run(&NDSPRIMER_MissionIndex, XID(kMission, 0)).iValue, 0);
  EXPECT_EQ(NDSPRIMER_MissionTitle(nullptr), 0);
  EXPECT_EQ(NDSPRIMER_MissionStub0030(nullptr), 0);
}

TEST_F(NdsMissionTest, TextsTimesAndTheAwardedHat) {
  LoadRecords();
  LoadMilestones();
  EXPECT_EQ(Run(&NDSPRIMER_MissionTitle, 1).strToken, "FE.T1");
  const Answer gold = Run(&NDSPRIMER_MissionGoldTime, 1);
  EXPECT_EQ(gold.strText, "01:00.00");
  EXPECT_EQ(gold.iValue, 60);
  EXPECT_EQ(Run(&NDSPRIMER_MissionSilverTime, 1).strText, "01:30.00");
  EXPECT_EQ(Run(&NDSPRIMER_MissionSilverTime2, 1).strText, "01:30.00");
  EXPECT_EQ(Run(&NDSPRIMER_MissionBronzeTime, 1).iValue, 120);
  // Without a library text the token shows as itself.
  EXPECT_EQ(Run(&NDSPRIMER_MissionGoalText, 1).strText, "FE.Goal.T1");
  EXPECT_EQ(Run(&NDSPRIMER_MissionBriefing, 3).strText, "FE.C1.Brief");
  // A goal naming no milestone, and no goal, keep the default.
  EXPECT_EQ(Run(&NDSPRIMER_MissionSubGoal1Text, 6).strText, " ");
  EXPECT_EQ(Run(&NDSPRIMER_MissionGoalText, 3).strText, "0");
  const Answer zero = Run(&NDSPRIMER_MissionZeroCount, 2);
  EXPECT_EQ(zero.strText, "0");
  const Answer pass = Run(&NDSPRIMER_BronzeMedalPassText, XID());
  EXPECT_EQ(pass.iAnswer, 1);
  EXPECT_EQ(pass.strToken, "FE.BronzeMedal.Pass");
  EXPECT_EQ(Run(&NDSPRIMER_MissionBlankIcon, XID()).texture, kBlank);
  const Answer hat = Run(&NDSPRIMER_MissionHat, 1);
  EXPECT_EQ(static_cast<uint32_t>(hat.iObject), m_Hat.ToU32());
  EXPECT_EQ(hat.strObjectText, "Heads");
  EXPECT_EQ(Run(&NDSPRIMER_MissionThumbnail, 1).texture, m_Thumbnail);
  // No hat and no thumbnail named: no object, the blank picture.
  const Answer noHat = Run(&NDSPRIMER_MissionHat, 2);
  EXPECT_EQ(noHat.iObject, 0);
  EXPECT_EQ(noHat.strObjectText, "");
  EXPECT_EQ(Run(&NDSPRIMER_MissionThumbnail, 2).texture, kBlank);
  Cache().SetCurrentMissionID(XID(kMission, 4).ToU32());
  cNDS_Query query;
  EXPECT_EQ(NDSPRIMER_CurrentMission(&query), 1);
  EXPECT_EQ(query.m_ResultID, XID(kMission, 4));
}

// The medal by the player's best training time: gold and silver up to and
// including their times, bronze strictly below its time.
TEST_F(NdsMissionTest, TrainingMedalsGoByTheBestTime) {
  LoadRecords();
  struct Row {
    float fTime;
    XID medal;
  };
  const Row rows[] = {{60.0f, Texture(181)}, {59.5f, Texture(181)}, {60.5f, Texture(184)},
                      {90.0f, Texture(184)}, {119.9f, Texture(178)}, {120.0f, kBlank}};
  ASSERT_EQ(SaveGameHelper::SetTrainingCompleted(kGamer, 1, 1), S_OK);
  for (const Row& row : rows) {
    ASSERT_EQ(SaveGameHelper::SetTrainingMedalTime(kGamer, 1, row.fTime), S_OK);
    const Answer a = Run(&NDSPRIMER_TrainingMedalIcon, 1);
    EXPECT_EQ(a.iAnswer, 1);
    EXPECT_EQ(a.texture, row.medal) << row.fTime;
    const Answer time = Run(&NDSPRIMER_TrainingMedalTime, 1);
    EXPECT_EQ(time.iValue, static_cast<int32_t>(row.fTime));
  }
  EXPECT_EQ(Run(&NDSPRIMER_TrainingMedalTime, 1).strText, "02:00.00");
  // Not completed: no medal, whatever the time.
  ASSERT_EQ(SaveGameHelper::SetTrainingMedalTime(kGamer, 2, 10.0f), S_OK);
  EXPECT_EQ(Run(&NDSPRIMER_TrainingMedalIcon, 2).texture, kBlank);
  // A completed campaign mission shows its mark.
  EXPECT_EQ(Run(&NDSPRIMER_CampaignCompletedIcon, 3).texture, kBlank);
  ASSERT_EQ(SaveGameHelper::SetCampaignCompleted(kGamer, 1, 1), S_OK);
  EXPECT_EQ(Run(&NDSPRIMER_CampaignCompletedIcon, 3).texture, Texture(82));
}

// Each list holds its kind's records and opens on the current mission when
// it is of that kind, else on the first still to do.
TEST_F(NdsMissionTest, ListsOpenOnTheCurrentOrTheFirstMissionStillToDo) {
  LoadRecords();
  LoadMilestones();
  List training = RunMissionList(&NDSPRIMER_TrainingMissionList);
  EXPECT_EQ(training.iAnswer, 1);
  EXPECT_EQ(training.records, (std::vector<uint16_t>{1, 2}));
  EXPECT_EQ(training.iMark, 0);
  ASSERT_EQ(SaveGameHelper::SetTrainingCompleted(kGamer, 1, 1), S_OK);
  EXPECT_EQ(RunMissionList(&NDSPRIMER_TrainingMissionList).iMark, 1);

  // Every campaign mission done, the current one a training mission: 0.
  ASSERT_EQ(SaveGameHelper::SetCampaignCompleted(kGamer, 1, 1), S_OK);
  ASSERT_EQ(SaveGameHelper::SetCampaignCompleted(kGamer, 2, 1), S_OK);
  Cache().SetCurrentMissionID(XID(kMission, 2).ToU32());
  const List campaign = RunMissionList(&NDSPRIMER_CampaignMissionList);
  EXPECT_EQ(campaign.records, (std::vector<uint16_t>{3, 4}));
  EXPECT_EQ(campaign.iMark, 0);
  // The current mission of the list's kind wins over the first to do.
  EXPECT_EQ(RunMissionList(&NDSPRIMER_TrainingMissionList).iMark, 1);
  Cache().SetCurrentMissionID(XID(kMission, 4).ToU32());
  EXPECT_EQ(RunMissionList(&NDSPRIMER_CampaignMissionList).iMark, 1);

  EXPECT_EQ(RunMissionList(&NDSPRIMER_ChallengeMissionList).records, (std::vector<uint16_t>{5}));

  // Bonus: the first goal not complete, then -1 once all are.
  List bonus = RunMissionList(&NDSPRIMER_BonusMissionList);
  EXPECT_EQ(bonus.records, (std::vector<uint16_t>{6, 7}));
  EXPECT_EQ(bonus.iMark, 2);
  CompleteMilestone("GoalB1");
  EXPECT_EQ(RunMissionList(&NDSPRIMER_BonusMissionList).iMark, 3);
  CompleteMilestone("GoalB2");
  bonus = RunMissionList(&NDSPRIMER_BonusMissionList);
  EXPECT_EQ(bonus.records, (std::vector<uint16_t>{6, 7}));
  EXPECT_EQ(bonus.iMark, -1);
  EXPECT_EQ(NDSPRIMER_BonusMissionList(nullptr), 0);
}

TEST_F(NdsMissionTest, ListsWithoutRecordsOrMilestonesStayEmpty) {
  List empty = RunMissionList(&NDSPRIMER_CampaignMissionList);
  EXPECT_EQ(empty.iAnswer, 1);
  EXPECT_TRUE(empty.records.empty());
  LoadRecords();
  m_pMilestones = nullptr;
  empty = RunMissionList(&NDSPRIMER_ChallengeMissionList);
  EXPECT_EQ(empty.iAnswer, 1);
  EXPECT_TRUE(empty.records.empty());
}

// The online best time: no board for a mission other than training; a
// refused request shows "--:--.--" once the service reports its error; an
// answer for another board sends the state back so that the next prime
// asks again; the mission's own board gives its best entry.
TEST_F(NdsMissionTest, OnlineBestTimeFollowsItsRequest) {
  LoadRecords();
  NetLeaderboards* pBoards = NetLeaderboards::GetInstance();
  const uint32_t uStart = pBoards->GetRequestCount();
  const Answer challenge = Run(&NDSPRIMER_MissionLeaderboardBestTime, 5);
  EXPECT_EQ(challenge.iAnswer, 1);
  EXPECT_EQ(challenge.strText, " ");
  EXPECT_EQ(challenge.iValue, 0);
  EXPECT_EQ(pBoards->GetRequestCount(), uStart);
  EXPECT_EQ(Cache().GetMissionTimeRequest(), 0);

  // This build refuses every request: state 2 until the service answers.
  EXPECT_EQ(Run(&NDSPRIMER_MissionLeaderboardBestTime, 1).iAnswer, 0);
  EXPECT_EQ(pBoards->GetRequestedBoard(), "T1");
  EXPECT_EQ(pBoards->GetRequestedFilter(), "All");
  EXPECT_EQ(Cache().GetMissionTimeRequest(), 2);
  pBoards->SetStatus(0, 7);
  Answer failed = Run(&NDSPRIMER_MissionLeaderboardBestTime, 1);
  EXPECT_EQ(failed.iAnswer, 1);
  EXPECT_EQ(failed.strText, "--:--.--");
  EXPECT_EQ(failed.iValue, -1);
  EXPECT_EQ(Cache().GetMissionTimeRequest(), 0);
  pBoards->SetStatus(0, 0);

  // An answer that arrived for another board.
  AnswerFor("Other", {});
  Cache().SetMissionTimeRequest(1);
  Cache().SetLeaderboardRequestPending(true);
  EXPECT_EQ(Run(&NDSPRIMER_MissionLeaderboardBestTime, 1).iAnswer, 0);
  EXPECT_EQ(Cache().GetMissionTimeRequest(), 0);
  EXPECT_FALSE(Cache().IsLeaderboardRequestPending());
  const uint32_t uBefore = pBoards->GetRequestCount();
  Run(&NDSPRIMER_MissionLeaderboardBestTime, 1);
  EXPECT_EQ(pBoards->GetRequestCount(), uBefore + 1);

  // The mission's own board: its best entry, or none.
  AnswerFor("T1", {{1, "Best", 65430, 5, 0}});
  Cache().SetMissionTimeRequest(1);
  const Answer best = Run(&NDSPRIMER_MissionLeaderboardBestTime, 1);
  EXPECT_EQ(best.iAnswer, 1);
  EXPECT_EQ(best.strText, "01:05.43");
  EXPECT_EQ(best.iValue, 65430);
  AnswerFor("T1", {});
  Cache().SetMissionTimeRequest(1);
  const Answer none = Run(&NDSPRIMER_MissionLeaderboardBestTime, 1);
  EXPECT_EQ(none.strText, "--:--.--");
  EXPECT_EQ(none.iValue, -1);
}

TEST_F(NdsMissionTest, OnlineRankIsThePlayersEntry) {
  LoadRecords();
  NetLeaderboards* pBoards = NetLeaderboards::GetInstance();
  EXPECT_EQ(Run(&NDSPRIMER_MissionLeaderboardRank, 1).iAnswer, 0);
  EXPECT_EQ(pBoards->GetRequestedFilter(), "MyScore");
  EXPECT_EQ(Cache().GetMissionScoreRequest(), 2);
  pBoards->SetStatus(0, 3);
  const Answer refused = Run(&NDSPRIMER_MissionLeaderboardRank, 1);
  EXPECT_EQ(refused.strText, " - ");
  EXPECT_EQ(refused.iValue, -1);
  pBoards->SetStatus(0, 0);

  AnswerFor("T1", {{11, "Someone", 100, 77, 0}, {12, "Me", 200, kGamer, 0}});
  Cache().SetMissionScoreRequest(1);
  const Answer mine = Run(&NDSPRIMER_MissionLeaderboardRank, 1);
  EXPECT_EQ(mine.iAnswer, 1);
  EXPECT_EQ(mine.strText, "12");
  AnswerFor("T1", {{11, "Someone", 100, 77, 0}});
  Cache().SetMissionScoreRequest(1);
  const Answer absent = Run(&NDSPRIMER_MissionLeaderboardRank, 1);
  EXPECT_EQ(absent.strText, " - ");
  EXPECT_EQ(absent.iValue, -1);
  Cache().SetMissionScoreRequest(9);
  EXPECT_EQ(Run(&NDSPRIMER_MissionLeaderboardRank, 1).iAnswer, 0);
  EXPECT_EQ(Cache().GetMissionScoreRequest(), 0);
}

// The shipped mission file: each list holds its mission, in file order.
TEST_F(NdsMissionTest, ShippedMissionsFillTheirLists) {
  std::ifstream in(test_support::SourceDataFolder() + "/Scripts/Campaigns_PC.txt", std::ios::binary);
  ASSERT_TRUE(in);
  const std::string strText((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  m_Tree = savetest::ParseTree(strText);
  ASSERT_TRUE(m_Tree);
  // The parse gives the file's one top block, "Campaigns".
  const QebScript::Datum* pCampaigns = m_Tree.Get();
  RGCampaign* pMissions = RGCampaign::GetController();
  for (uint32_t i = 0; i < pCampaigns->GetChildCount(); ++i) {
    QebScript::Datum* pGroup = pCampaigns->GetChild(i);
    if (pGroup->FindChild("Mission") == nullptr) continue;
    ASSERT_EQ(pMissions->AddGroup(ResourceGroup{1, pGroup}), S_OK);
  }
  ASSERT_EQ(pMissions->GetCount(), 3u);
  EXPECT_EQ(RunMissionList(&NDSPRIMER_TrainingMissionList).records, (std::vector<uint16_t>{1}));
  EXPECT_EQ(RunMissionList(&NDSPRIMER_CampaignMissionList).records, (std::vector<uint16_t>{2}));
  EXPECT_EQ(RunMissionList(&NDSPRIMER_ChallengeMissionList).records, (std::vector<uint16_t>{3}));
  EXPECT_EQ(Run(&NDSPRIMER_MissionTitle, 2).strToken, "FE.Mission.Campaign1");
  EXPECT_EQ(Run(&NDSPRIMER_MissionGoldTime, 3).strText, "01:30.00");
  EXPECT_EQ(Run(&NDSPRIMER_MissionIndex, 3).iValue, 2);
}

}  // namespace ndsmissiontest
