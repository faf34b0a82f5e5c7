#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>

#include "game/input/UserMan.h"
#include "game/matchspec/MatchSpec.h"
#include "game/matchspec/MatchSpecDebug.h"
#include "game/netplay/NetGame.h"
#include "game/netplay/NetServer.h"
#include "game/app/GameOptions.h"
#include "game/progression/MilestoneMan.h"
#include "game/progression/RewardsMan.h"
#include "game/netplay/NetSetup.h"
#include "game/saves/ProfileMan.h"
#include "game/saves/ResourceGroupControllers.h"
#include "game/saves/ResourceGroupMan.h"
#include "game/saves/PlayerProfile.h"
#include "game/saves/SaveGame.h"
#include "game/saves/SaveGameHelper.h"
#include "game/saves/SaveGameMan.h"
#include "game/teams/TeamLogic.h"
#include "qeb/qebplatform/QebPlatformConfab.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/qebscript/DatumJson.h"
#include "tests/support/FakeWebClient.h"
#include "tests/support/FakeWebService.h"
#include "tests/support/MatchSpecSetup.h"
#include "tests/support/ScopedBootScripts.h"
#include "tests/game/saves/SaveTestSupport.h"
#include "tests/support/SourceData.h"

namespace {

TEST(ProfileManTest, ASecondManagerIsReportedAndTheFirstLeavesItAlone) {
  QebPtr<ProfileMan> pFirst(new ProfileMan);
  QebAssertCapture asserts;
  QebPtr<ProfileMan> pSecond(new ProfileMan);
  EXPECT_TRUE(asserts.HasExpression("c_pTheInstance == 0"));
  EXPECT_EQ(ProfileMan::GetInstance(), pSecond.Get());
  pFirst = nullptr;  // not the instance: leaves it in place
  EXPECT_EQ(ProfileMan::GetInstance(), pSecond.Get());
  pSecond = nullptr;
  EXPECT_EQ(ProfileMan::GetInstance(), nullptr);
}

}  // namespace

namespace {

// Kills and deaths reach the online counters only in an online session of
// a ranked or unranked match between platform users: a kill by the signed-in
// user's side of another side's creature, and any death of its own.
TEST(ProfileManKillsTest, OnlineKillsAndDeathsCountByLobbyOnlyBetweenPlatformUsers) {
  // Teams 0 (the signed-in user, gamer 70) and 1 (gamer 71), two creatures
  // each; team 2 is controlled by no platform user.
  matchspec_test::OpenRepairedForEdit();
  MatchSpec::SetNumTeams(3);
  for (uint32_t t = 0; t < 3; ++t) MatchSpec::SetTeamZarnCount(t, 2);
  MatchSpecDebug::EndHack();
  MatchSpec::LockMatch();
  QebPtr<TeamLogic> pTeams = new TeamLogic;
  pTeams->Initialize();
  UserMan::GetInstance()->Clear();
  for (PeepIndex p = 0; p < 2; ++p) {
    UserMan::GetInstance()->SetPeep(p, true, Sibling(QebPlatform::Gamer::CreateLocal(70 + p), 0));
    UserMan::SetTeamPeep(p, p);
  }
  UserMan::GetInstance()->SetPrimaryPeep(0);
  const uint32_t uMine = static_cast<uint32_t>(pTeams->GetZarnIndex(0, 0));
  const uint32_t uMine2 = static_cast<uint32_t>(pTeams->GetZarnIndex(0, 1));
  const uint32_t uTheirs = static_cast<uint32_t>(pTeams->GetZarnIndex(1, 0));
  const uint32_t uNobodys = static_cast<uint32_t>(pTeams->GetZarnIndex(2, 0));
  QebAssertCapture asserts;
  QebPtr<ProfileMan> pProfile(new ProfileMan);
  NetSetup* pNet = NetSetup::Create();
  pNet->SetLobbyKind(1);
  // No web profile yet (the web-service client knows no user): nothing.
  pProfile->OnZarnKilled(uTheirs, uMine, 11);
  const QebPlatform::Gamer user = QebPlatform::Gamer::CreateLocal(70);
  pProfile->SetCurrentProfile(std::make_unique<PlayerProfile>(user.GetCode(), user.GetUniqueId()));
  PlayerProfile* pWeb = pProfile->GetWebProfile();
  ASSERT_NE(pWeb, nullptr);

  // No online session: nothing counted.
  pProfile->OnZarnKilled(uTheirs, uMine, 11);
  EXPECT_EQ(pWeb->GetRankedKills(), 0u);

  NetGame::Init(QebPlatform::Confab::Open(QebPlatform::kResult_Running), true);
  ASSERT_TRUE(NetGame::IsConfabActive());
  struct Case {
    uint32_t uLobby, uVictim, uKiller;
    uint32_t uRankedKills, uRankedDeaths, uUnrankedKills, uUnrankedDeaths;
  };
  // Each row adds to the counts of the rows before it.
  const Case kCases[] = {
      {1, uTheirs, uMine, 1, 0, 0, 0},    // a ranked kill
      {2, uMine, uTheirs, 1, 1, 0, 0},    // a ranked death
      {2, uMine2, uMine, 1, 2, 0, 0},     // killing an own creature is a death, not a kill
      {4, uTheirs, uMine, 1, 2, 1, 0},    // match-making counts as unranked
      {3, uMine, uTheirs, 1, 2, 1, 1},    // an unranked death
      {3, uTheirs, uTheirs, 1, 2, 1, 1},  // none of the user's
      {1, uNobodys, uMine, 1, 2, 1, 1},   // a team of no platform user
  };
  for (const Case& c : kCases) {
    pNet->SetLobbyKind(c.uLobby);
    pProfile->OnZarnKilled(c.uVictim, c.uKiller, 11);
    EXPECT_EQ(pWeb->GetRankedKills(), c.uRankedKills) << c.uLobby << " " << c.uVictim << " " << c.uKiller;
    EXPECT_EQ(pWeb->GetRankedDeaths(), c.uRankedDeaths) << c.uLobby << " " << c.uVictim;
    EXPECT_EQ(pWeb->GetUnrankedKills(), c.uUnrankedKills) << c.uLobby << " " << c.uVictim;
    EXPECT_EQ(pWeb->GetUnrankedDeaths(), c.uUnrankedDeaths) << c.uLobby << " " << c.uVictim;
  }
  EXPECT_TRUE(pWeb->IsDirty());
  EXPECT_FALSE(asserts.HasExpression("false"));
  // A local lobby earns no online result: reported, nothing counted.
  pNet->SetLobbyKind(5);
  pProfile->OnZarnKilled(uTheirs, uMine, 11);
  EXPECT_TRUE(asserts.HasExpression("false"));
  EXPECT_EQ(pWeb->GetRankedKills() + pWeb->GetUnrankedKills(), 2u);

  NetGame::Shutdown();
  NetSetup::Destroy();
  pProfile = nullptr;
  pTeams = nullptr;
  UserMan::GetInstance()->Clear();
  MatchSpec::Kill();
}

}  // namespace

namespace {

QebPtr<QebScript::Datum> Tree(const std::string& strText) {
  return QebScript::Datum::Parse("test", strText.data(), strText.data() + strText.size());
}

// The node of that name: the parsed root itself or its child.
const QebScript::Datum* Node(const QebPtr<QebScript::Datum>& pTree, const char* pszName) {
  if (!pTree) return nullptr;
  const char* pszRoot = pTree->GetNameText();
  return pszRoot != nullptr && std::strcmp(pszRoot, pszName) == 0 ? pTree.Get() : pTree->FindChild(pszName);
}

class ProfileManLevelsTest : public ::testing::Test {
 protected:
  QebAssertCapture m_Asserts;  // the test options have no experience tables
  QebPtr<ProfileMan> m_pProfiles = new ProfileMan;
};

TEST_F(ProfileManLevelsTest, LevelsRiseAtEachBracketEdgeAndStopAfterTheLast) {
  const auto pTree = Tree("XPLevelBrackets = { Level2 = { XPRequired = 200; } Level1 = { XPRequired = 100; } }");
  m_pProfiles->ReadLevelBrackets(Node(pTree, "XPLevelBrackets"));
  ASSERT_EQ(m_pProfiles->GetNumXPBrackets(), 2u);
  const struct {
    int32_t iXP;
    uint32_t uLevel;
    float fProgress;
  } kCases[] = {{-5, 1, -0.05f}, {0, 1, 0.0f}, {99, 1, 0.99f}, {100, 2, 0.0f},
                {299, 2, 0.995f}, {300, 3, 1.0f}, {5000, 3, 1.0f}};
  for (const auto& c : kCases) {
    EXPECT_EQ(m_pProfiles->GetLevelForXP(c.iXP), c.uLevel) << c.iXP;
    if (c.iXP >= 0) {
      EXPECT_NEAR(m_pProfiles->GetLevelProgress(c.iXP), c.fProgress, 1e-4f) << c.iXP;
    }
  }
  EXPECT_EQ(m_pProfiles->GetXPForLevel(0), 0);
  EXPECT_EQ(m_pProfiles->GetXPForLevel(1), 100);
  EXPECT_EQ(m_pProfiles->GetXPForLevel(2), 300);
  EXPECT_EQ(m_pProfiles->GetXPForLevel(3), -1);
  // Without brackets every level is 1 and every progress complete.
  m_pProfiles->ReadLevelBrackets(nullptr);
  EXPECT_EQ(m_pProfiles->GetLevelForXP(5000), 1u);
  EXPECT_EQ(m_pProfiles->GetLevelProgress(5000), 1.0f);
}

// Children named with five characters or fewer, with a 0 after the fifth or
// past the count are ignored; a bracket no child fills is 0, not whatever
// the memory held.
TEST_F(ProfileManLevelsTest, BadBracketChildrenAreIgnoredAndUnfilledBracketsAreZero) {
  const auto pTree = Tree(
      "XPLevelBrackets = { Level1 = { XPRequired = 100; } Short = { XPRequired = 7; } "
      "Level0 = { XPRequired = 8; } Level3 = { XPRequired = 40; } Level9 = { XPRequired = 9; } "
      "Level2 = { Other = 1; } }");
  m_pProfiles->ReadLevelBrackets(Node(pTree, "XPLevelBrackets"));
  ASSERT_EQ(m_pProfiles->GetNumXPBrackets(), 6u);
  const int32_t kSums[] = {0, 100, 100, 140, 140, 140, 140};
  for (uint32_t n = 0; n <= 6; ++n) EXPECT_EQ(m_pProfiles->GetXPForLevel(n), kSums[n]) << n;
  EXPECT_EQ(m_pProfiles->GetXPForLevel(7), -1);
  EXPECT_EQ(m_pProfiles->GetLevelForXP(100), 3u);  // bracket 2 is 0: passed at once
}

TEST_F(ProfileManLevelsTest, TheProgramsOptionsTakeAFirstWinFromLevelOneToTwo) {
  const std::string strPath = test_support::SourceDataFolder() + "/Scripts/GameOptions.txt";
  std::ifstream in(strPath, std::ios::binary);
  const std::string strText((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto pTree = Tree(strText);
  const QebScript::Datum* pOptions = Node(pTree, "GameOptions");
  ASSERT_NE(pOptions, nullptr) << strPath;
  m_pProfiles->ReadXPRewards(pOptions->FindChild("XPRewards"));
  m_pProfiles->ReadLevelBrackets(pOptions->FindChild("XPLevelBrackets"));
  for (uint32_t i = 0; i < ProfileMan::kXPRewardCount; ++i)
    EXPECT_GT(m_pProfiles->GetXPReward(i), 0u) << ProfileMan::c_apszXPRewardNames[i];
  EXPECT_EQ(m_pProfiles->GetLevelForXP(0), 1u);
  EXPECT_EQ(m_pProfiles->GetLevelForXP(static_cast<int32_t>(m_pProfiles->GetXPReward(15))), 2u);
}

TEST(ProfileManRewardsTest, MatchEndsChooseTheirRewardAndCounter) {
  constexpr int32_t kNone = -1;
  // A local match: the user's alliance standing wins; a user with no team
  // (no alliance) loses while some alliance stands; nobody standing draws.
  EXPECT_EQ(ProfileMan::LocalMatchReward(0, 0), 15u);
  EXPECT_EQ(ProfileMan::LocalMatchReward(0, 1), 16u);
  EXPECT_EQ(ProfileMan::LocalMatchReward(kNone, 0), 16u);
  EXPECT_EQ(ProfileMan::LocalMatchReward(0, kNone), 17u);
  EXPECT_EQ(ProfileMan::LocalMatchReward(kNone, kNone), 17u);
  const struct {
    uint32_t uLobby, uPosition;
    int32_t iUser, iStanding;
    uint32_t uReward;
    const char* pszCounter;
  } kCases[] = {
      {1, 0, 0, 0, 7, "ranked_won_games"},      {1, 1, 0, 1, 8, "ranked_lost_games"},
      {1, 0, 0, kNone, 9, ""},                   // a ranked 1v1 nobody survives: a draw, no counter
      {2, 0, 0, 0, 10, "ranked_won_games"},     {2, 3, 0, 1, 13, "ranked_lost_games"},
      {2, 2, 0, kNone, 14, ""},                 {3, 0, 0, 0, 15, "unranked_won_games"},
      {4, 0, 0, 0, 15, "unranked_won_games"},   // lobby 4 counts as 3
      {4, 1, 0, 1, 16, "unranked_lost_games"},  {4, 0, 0, kNone, 17, ""},
      {0, 0, 0, 0, ProfileMan::kNoReward, ""},  {5, 0, 0, kNone, ProfileMan::kNoReward, ""},
  };
  for (const auto& c : kCases) {
    const char* pszCounter = nullptr;
    EXPECT_EQ(ProfileMan::OnlineMatchReward(c.uLobby, c.uPosition, c.iUser, c.iStanding, &pszCounter), c.uReward)
        << c.uLobby << " " << c.uPosition << " " << c.iStanding;
    EXPECT_STREQ(pszCounter, c.pszCounter) << c.uLobby << " " << c.uPosition;
  }
  QebAssertCapture asserts;
  const char* pszCounter = nullptr;
  EXPECT_EQ(ProfileMan::OnlineMatchReward(2, 4, 0, 1, &pszCounter), ProfileMan::kNoReward);
  EXPECT_TRUE(asserts.HasExpression("false"));
}

TEST_F(ProfileManLevelsTest, ExperienceAndVehicleTimeGoToTheWebProfileOnly) {
  m_pProfiles->AddVehicleTime(1, 5.0f);  // no web profile: nothing, no crash
  m_pProfiles->AwardCampaignReplayXP(false);
  EXPECT_EQ(m_pProfiles->PeekMatchXP(), -1);  // nothing given, nothing for the results
  m_pProfiles->SetCurrentProfile(std::make_unique<PlayerProfile>(70, 7000));
  PlayerProfile& web = *m_pProfiles->GetWebProfile();
  for (uint32_t uVehicle = 0; uVehicle < PlayerProfile::kVehicleTypeCount; ++uVehicle)
    m_pProfiles->AddVehicleTime(uVehicle, 2.0f);
  for (uint32_t uVehicle = 0; uVehicle < PlayerProfile::kVehicleTypeCount; ++uVehicle)
    EXPECT_EQ(web.GetVehicleTime(uVehicle), uVehicle >= 1 && uVehicle <= 3 ? 2.0f : 0.0f) << uVehicle;
  const auto pTree = Tree("XPRewards = { CampaignMissionReplayed = 12; }");
  m_pProfiles->ReadXPRewards(Node(pTree, "XPRewards"));
  m_pProfiles->AwardCampaignReplayXP(true);
  EXPECT_EQ(web.GetXP(), 0u);
  EXPECT_EQ(m_pProfiles->TakeMatchXP(), 0);  // a match end that gave nothing still shows
  EXPECT_EQ(m_pProfiles->TakeMatchXP(), -1);  // taken once
  m_pProfiles->AwardCampaignReplayXP(false);
  EXPECT_EQ(web.GetXP(), 12u);
  EXPECT_EQ(m_pProfiles->TakeMatchXP(), 12);
  EXPECT_EQ(m_pProfiles->GetCacheSlot(0)->GetXP(), 0u);
}

// A save and upload writes the web profile to its gamer's save; without a
// web profile nothing is written and nothing counted.
TEST_F(ProfileManLevelsTest, SaveAndUploadWritesTheWebProfileToItsSaveAndIsCounted) {
  ASSERT_TRUE(savetest::AddGamerWith(70, "Profile = { current_xp = 0; }"));
  m_pProfiles->SaveAndUploadProfile();
  EXPECT_EQ(m_pProfiles->GetSaveAndUploadCount(), 0u);
  m_pProfiles->SetCurrentProfile(std::make_unique<PlayerProfile>(70, 7000));
  m_pProfiles->GetWebProfile()->AddXP(40);
  m_pProfiles->SaveAndUploadProfile();
  EXPECT_EQ(m_pProfiles->GetSaveAndUploadCount(), 1u);
  const QebScript::Datum* pXP = SaveGame::GetUserDatum(70, "Profile.current_xp");
  ASSERT_NE(pXP, nullptr);
  EXPECT_STREQ(pXP->GetValueText(), "40");
  SaveGame::Shutdown();
}

TEST(ProfileManLoginTest, LoginStatesMapToProfileStatuses) {
  const struct {
    int32_t iState, iStatus;
  } kCases[] = {{0, ProfileMan::kNoStatus}, {1, ProfileMan::kNoStatus}, {4, ProfileMan::kNoStatus},
                {5, -14}, {11, -14}, {6, -3}, {7, -10}, {8, -11}, {9, -12}, {10, -4}, {12, ProfileMan::kNoStatus}};
  for (const auto& c : kCases) EXPECT_EQ(ProfileMan::StatusOfLoginState(c.iState), c.iStatus) << c.iState;
}

TEST_F(ProfileManLevelsTest, TheWebProfileWaitsForTheClientsUserAndItsLoginIsCheckedEveryTick) {
  QebPtr<NetServer> pServer = new NetServer;
  m_pProfiles->LogicalUpdate(0.0f);
  EXPECT_EQ(m_pProfiles->GetWebProfile(), nullptr);  // the client knows no user yet
  pServer->StartLogin(70, 0);
  pServer->SetLoginState(7);
  m_pProfiles->LogicalUpdate(0.1f);
  EXPECT_EQ(m_pProfiles->GetWebProfile(), nullptr);
  EXPECT_EQ(m_pProfiles->GetLoginError(), -10);
  pServer->SetLoginState(8);  // no account: the profile is made all the same
  m_pProfiles->LogicalUpdate(0.2f);
  m_pProfiles->LogicalUpdate(0.3f);
  ASSERT_NE(m_pProfiles->GetWebProfile(), nullptr);
  EXPECT_TRUE(m_pProfiles->GetWebProfile()->IsWebProfile());
  m_pProfiles->Restart();
  EXPECT_EQ(m_pProfiles->GetWebProfile(), nullptr);

  pServer->StartLogin(70, 7000);
  pServer->SetLoginState(NetServer::kLoginState_Unreachable);
  for (int i = 0; i < 20; ++i) m_pProfiles->LogicalUpdate(1.0f + static_cast<float>(i) / 60.0f);
  PlayerProfile* pWeb = m_pProfiles->GetWebProfile();
  ASSERT_NE(pWeb, nullptr);
  EXPECT_EQ(pWeb->GetUniqueId(), 7000u);
  EXPECT_EQ(pWeb->GetGamerCode(), 70u);
  // Unreachable on every tick, the retries untouched.
  EXPECT_EQ(pWeb->GetStatus(), ProfileMan::kStatus_ServerUnreachable);
  EXPECT_EQ(m_pProfiles->GetLoginRetries(), 5u);
  EXPECT_FALSE(pWeb->IsDownloadRequested());
  pServer->SetLoginState(NetServer::kLoginState_SignedIn);
  m_pProfiles->LogicalUpdate(2.0f);
  EXPECT_EQ(pWeb->GetStatus(), 0);
  EXPECT_TRUE(pWeb->IsDownloadRequested());
  pServer = nullptr;
}

TEST_F(ProfileManLevelsTest, ANinthCachedPlayerTakesTheSlotAssignedFirst) {
  PlayerProfile* apFirst[ProfileMan::kCacheSize] = {};
  for (uint64_t u = 1; u <= ProfileMan::kCacheSize; ++u) {
    apFirst[u - 1] = m_pProfiles->FindCachedProfile(100 + u);
    ASSERT_NE(apFirst[u - 1], nullptr);
    EXPECT_EQ(apFirst[u - 1]->GetUniqueId(), 100 + u);
    EXPECT_TRUE(apFirst[u - 1]->IsDownloadRequested());
  }
  for (uint32_t i = 0; i < ProfileMan::kCacheSize; ++i)
    for (uint32_t j = i + 1; j < ProfileMan::kCacheSize; ++j) EXPECT_NE(apFirst[i], apFirst[j]);
  // A cached player is found again, not re-assigned.
  EXPECT_EQ(m_pProfiles->FindCachedProfile(105), apFirst[4]);
  PlayerProfile* pNinth = m_pProfiles->FindCachedProfile(200);
  EXPECT_EQ(pNinth, apFirst[0]);
  EXPECT_EQ(pNinth->GetUniqueId(), 200u);
  EXPECT_EQ(m_pProfiles->FindCachedProfile(101), apFirst[1]);  // 101 left; the next oldest (102) goes
  EXPECT_EQ(apFirst[1]->GetUniqueId(), 101u);
  // The web profile answers for its own id; the lookup profile is one more.
  m_pProfiles->SetCurrentProfile(std::make_unique<PlayerProfile>(70, 7000));
  EXPECT_EQ(m_pProfiles->FindCachedProfile(7000), m_pProfiles->GetWebProfile());
  PlayerProfile* pLookup = m_pProfiles->GetLookupProfile(300);
  EXPECT_EQ(m_pProfiles->GetLookupProfile(300), pLookup);
  EXPECT_EQ(m_pProfiles->GetLookupProfile(301), pLookup);
  EXPECT_EQ(pLookup->GetUniqueId(), 301u);
}


// The clock of the profiles' exchange timers in these tests.
float g_fExchangeNow = 100.0f;
float ExchangeClock() { return g_fExchangeNow; }

// The services a web profile needs to load from the save: level brackets,
// the experience table, one milestone "Won" whose reward "Exp" carries
// experience, and a signed-in login. Gamer 70's save holds the profile given.
struct MilestoneXPWorld {
  explicit MilestoneXPWorld(ProfileMan& profiles, const std::string& strProfile) : rProfiles(profiles) {
    bAdded = savetest::AddGamerWith(70, strProfile);
    profiles.ReadLevelBrackets(Node(pBrackets, "XPLevelBrackets"));
    GameOptions::SetDatum("XPRewards", const_cast<QebScript::Datum*>(Node(pXP, "XPRewards")));
    pRewards->ClearRewards();
    pRewards->LoadRewardsFrom(pRewardTree.Get());
    pMilestones->LoadMilestonesFrom(pMilestoneTree.Get());
    pServer->StartLogin(70, 7000);
    pServer->SetLoginState(NetServer::kLoginState_SignedIn);
    PlayerProfile::SetClock(&ExchangeClock);
  }
  ~MilestoneXPWorld() {
    PlayerProfile::SetClock(nullptr);
    pServer = nullptr;
    pMilestones = nullptr;
    pRewards = nullptr;
    pGroups = nullptr;
    GameOptions::SetDatum("XPRewards", nullptr);
  }
  // A tick, the exchange's clock half a second on: a download falls due
  // two ticks after its request.
  void Tick() {
    g_fExchangeNow += 0.5f;
    rProfiles.LogicalUpdate(fTime += 1.0f / 60.0f);
  }

  ProfileMan& rProfiles;
  bool bAdded = false;
  float fTime = 1.0f;
  QebPtr<QebScript::Datum> pBrackets =
      Tree("XPLevelBrackets = { Level1 = { XPRequired = 100; } Level2 = { XPRequired = 100; } }");
  QebPtr<QebScript::Datum> pXP = Tree("XPRewards = { MultiplayerUnrankedWin = 100; }");
  QebPtr<ResourceGroupMan> pGroups = new ResourceGroupMan();  // the milestones read the mission list
  QebPtr<RewardsMan> pRewards = new RewardsMan;
  QebPtr<QebScript::Datum> pRewardTree =
      Tree("Root = { Rewards = { Exp = { Type = \"XP\"; GUIName = \"g\"; XP = \"MultiplayerUnrankedWin\"; } } }");
  QebPtr<MilestoneMan> pMilestones = new MilestoneMan;
  QebPtr<QebScript::Datum> pMilestoneTree =
      Tree("Root = { Milestones = { Won = { Enabled = 1; GUIName = \"g\"; GUIDescription = \"d\"; Criteria = { "
           "CrateCollected = { Count = 1; } } Rewards = { R = \"Exp\"; } } } }");
  QebPtr<NetServer> pServer = new NetServer;
};

// A milestone with experience lets the web profile load from the save; its
// download, with no web service to reach, fails as unreachable: the login
// is checked again and the download retried five times, then the status
// stays and nothing more is asked.
TEST_F(ProfileManLevelsTest, SixFailedDownloadsAreFiveRetriesThenTheStatusStays) {
  MilestoneXPWorld world(*m_pProfiles,
                         "Profile = { current_xp = 120; current_level = 9; VehicleStats = { vehicle = { id = 12; kills = 5; } "
                         "vehicle = { id = 2; kills = 3; time = 4.5; } vehicle = { kills = 8; } } }");
  ASSERT_TRUE(world.bAdded);
  ASSERT_EQ(world.pMilestones->GetNumMilestones(), 1u);
  ASSERT_EQ(world.pRewards->GetRewardXP(world.pRewards->FindRewardId("Exp")), 100u);
  ASSERT_TRUE(SaveGameMan::GetInstance()->IsIdle());
  ASSERT_EQ(MilestoneMan::GetInstance(), world.pMilestones.Get());
  ASSERT_EQ(world.pMilestones->GetNumRewards(0), 1u);
  ASSERT_EQ(world.pMilestones->GetRewardId(0, 0), static_cast<int32_t>(world.pRewards->FindRewardId("Exp")));
  world.Tick();
  EXPECT_EQ(m_pProfiles->GetMilestoneXP("Won"), 100u);
  PlayerProfile* pWeb = m_pProfiles->GetWebProfile();
  ASSERT_NE(pWeb, nullptr);
  world.Tick();
  EXPECT_TRUE(pWeb->IsLoaded());
  // Its figures, read from the save, are there to be shown.
  EXPECT_TRUE(pWeb->IsAvailable());
  EXPECT_EQ(pWeb->GetXP(), 120u);
  EXPECT_EQ(pWeb->GetLevel(), 2u);  // "current_level" is recomputed, never read
  // Vehicle entries past the ten types, or without an id, are left out.
  EXPECT_EQ(pWeb->GetVehicleKills(2), 3u);
  EXPECT_EQ(pWeb->GetVehicleTime(2), 4.5f);
  uint32_t uKills = 0;
  for (uint32_t v = 0; v < PlayerProfile::kVehicleTypeCount; ++v) uKills += pWeb->GetVehicleKills(v);
  EXPECT_EQ(uKills, 3u);
  for (int i = 0; i < 40; ++i) world.Tick();
  EXPECT_EQ(pWeb->GetStatus(), ProfileMan::kStatus_ServerUnreachable);
  EXPECT_EQ(m_pProfiles->GetLoginRetries(), 0u);
  EXPECT_FALSE(pWeb->IsDownloadRequested());
  world.Tick();
  EXPECT_EQ(pWeb->GetStatus(), ProfileMan::kStatus_ServerUnreachable);
  EXPECT_FALSE(pWeb->IsDownloadRequested());
}

// A completed milestone with experience joins the profile's completed
// levels, whose node has no name and so cannot go into a save file: the
// profile's save leaves it out (the list is rebuilt from the milestones at
// each load) rather than lose the whole edit. Experience gained after it
// reaches the save.
TEST_F(ProfileManLevelsTest, AProfileWithACompletedLevelStillReachesTheSave) {
  MilestoneXPWorld world(*m_pProfiles, "Profile = { current_xp = 120; }");
  ASSERT_TRUE(world.bAdded);
  world.Tick();
  world.Tick();
  PlayerProfile* pWeb = m_pProfiles->GetWebProfile();
  ASSERT_NE(pWeb, nullptr);
  ASSERT_TRUE(pWeb->IsLoaded());
  pWeb->AddPendingMilestone("Won");
  world.Tick();
  ASSERT_EQ(pWeb->GetCompletedLevels(), std::vector<std::string>{"Won"});
  pWeb->AddXP(100);
  m_Asserts.Clear();
  for (int i = 0; i < 6; ++i) world.Tick();  // the login's first download ends first
  EXPECT_FALSE(m_Asserts.HasExpression("cannot carry"));
  const QebPtr<QebScript::Datum> pMain = SaveGame::CloneMainData(70);
  SaveGame::Unlock();
  ASSERT_TRUE(pMain);
  const QebScript::Datum* pXP = pMain->Find("Profile.current_xp");
  EXPECT_STREQ(pXP != nullptr ? pXP->GetValueText() : "(none)", "220");
  EXPECT_EQ(pWeb->GetCompletedLevels(), std::vector<std::string>{"Won"});  // kept for the web
}

// A campaign's completion counts its missions' goals and sub-goals that
// name milestones; a mission without a goal still counts its sub-goals.
TEST_F(ProfileManLevelsTest, ACampaignMissionWithoutAGoalCountsItsSubGoals) {
  MilestoneXPWorld world(*m_pProfiles, "Profile = { }");
  ASSERT_TRUE(world.bAdded);
  const auto pMissions = Tree(
      "D = { NoGoal = { Mission = { Index = 1; Type = \"campaign\"; SubGoal1 = \"SubA\"; SubGoal2 = \"SubB\"; } } "
      "WithGoal = { Mission = { Index = 2; Type = \"campaign\"; Goal = \"Main\"; SubGoal1 = \"NoSuchMilestone\"; } } }");
  for (const char* pszName : {"NoGoal", "WithGoal"})
    ASSERT_EQ(RGCampaign::GetController()->AddGroup(ResourceGroup{1, pMissions->FindChild(pszName)}), S_OK);
  std::string strMilestones = "Root = { Milestones = { ";
  for (const char* pszName : {"SubA", "SubB", "Main"})
    strMilestones += std::string(pszName) +
                     " = { Enabled = 1; GUIName = \"g\"; GUIDescription = \"d\"; Criteria = { CrateCollected = { "
                     "Count = 1; } } } ";
  strMilestones += "} }";
  const auto pMilestoneTree = Tree(strMilestones);
  world.pMilestones->ClearMilestones();
  world.pMilestones->ReadSettings();  // unread again
  world.pMilestones->LoadMilestonesFrom(pMilestoneTree.Get());
  ASSERT_EQ(world.pMilestones->GetNumMilestones(), 3u);
  PlayerProfile profile(70, 7000);
  profile.Recalculate();
  EXPECT_EQ(profile.GetCampaignCompletion(), 0.0f);
  for (const char* pszName : {"SubA", "Main"})
    world.pMilestones->SetMilestoneComplete(static_cast<uint32_t>(world.pMilestones->FindMilestone(pszName)));
  profile.Recalculate();
  // Three of them name milestones, two are done.
  EXPECT_FLOAT_EQ(profile.GetCampaignCompletion(), 2.0f / 3.0f);
  EXPECT_EQ(profile.GetBonusCompletion(), 0.0f);
}

}  // namespace

// The exchange with the web service: how a download merges into the
// profile and the gamer's save, and the requests the profile's step makes.
namespace {

// A reply as the web service's client reads it from JSON.
QebPtr<QebScript::Datum> Reply(const std::string& strJson) {
  QebPtr<QebScript::Datum> pReply = new QebScript::Datum;
  EXPECT_EQ(QebScript::FromJsonText(pReply.Get(), nullptr, strJson.c_str(), static_cast<uint32_t>(strJson.size())),
            S_OK)
      << strJson;
  return pReply;
}

std::string SaveText(uint64_t uGamer, const char* pszPath) {
  const QebPtr<QebScript::Datum> pMain = SaveGame::CloneMainData(uGamer);
  SaveGame::Unlock();
  const QebScript::Datum* pNode = pMain ? pMain->Find(pszPath) : nullptr;
  return pNode != nullptr && pNode->GetValueText() != nullptr ? pNode->GetValueText() : "(none)";
}

class ProfileExchangeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_fExchangeNow = 100.0f;
    PlayerProfile::SetClock(&ExchangeClock);
  }
  void TearDown() override { PlayerProfile::SetClock(nullptr); }
  QebAssertCapture m_Asserts;
  QebPtr<ProfileMan> m_pProfiles = new ProfileMan;
};

TEST_F(ProfileExchangeTest, ADownloadKeepsTheHigherExperienceAndVehicleTimeAndTakesTheCounters) {
  MilestoneXPWorld world(*m_pProfiles, "Profile = { }");
  ASSERT_TRUE(world.bAdded);
  PlayerProfile profile(70, 7000);
  profile.SetWebProfile(true);
  profile.AddXP(500);
  profile.AddVehicleTime(1, 10.0f);
  profile.AddVehicleKill(2);
  profile.SetRankedKills(9);
  profile.SetUnrankedWins(4);
  profile.ParseServerData(Reply(R"({"identifier": "7000", "current_xp": 100, "current_level": 7,
      "time_spent_in_tank": "5.0", "time_spent_in_helicopter": "2.5", "kills_in_helicopter": 3,
      "ranked_kills": 2, "highest_rank_achieved": 0, "top_5_most_crafted_weapons": "4,7"})")
                              .Get());
  EXPECT_EQ(profile.GetXP(), 500u);               // lower: the profile's kept
  EXPECT_EQ(profile.GetVehicleTime(1), 10.0f);    // lower: kept
  EXPECT_EQ(profile.GetVehicleTime(2), 2.5f);     // higher: taken
  EXPECT_EQ(profile.GetVehicleKills(2), 3u);
  EXPECT_EQ(profile.GetRankedKills(), 2u);        // a counter is the service's
  EXPECT_EQ(profile.GetUnrankedWins(), 0u);       // missing reads 0
  EXPECT_EQ(profile.GetHighestRank(), 10u);       // 0 merges as 10
  EXPECT_EQ(profile.GetLevel(), 1u);              // the web profile's level is its own
  EXPECT_EQ(profile.GetTopCrafted(1), 7u);
  EXPECT_EQ(profile.GetTopCrafted(2), 35u);
  profile.ParseServerData(Reply(R"({"current_xp": 900})").Get());
  EXPECT_EQ(profile.GetXP(), 900u);
  // Another player's level is read as the service has it.
  PlayerProfile other;
  other.ParseServerData(Reply(R"({"current_level": 7})").Get());
  EXPECT_EQ(other.GetLevel(), 7u);
}

TEST_F(ProfileExchangeTest, DownloadedLevelsReachTheSaveOnceAndOnlyForTheSignedInUser) {
  MilestoneXPWorld world(*m_pProfiles, "TrainingInfo = { NextTrainingIndex = 0; Training3 = { Completed = 0; MedalTime = 0.0; } "
                                       "Training4 = { Completed = 0; MedalTime = 30.0; } "
                                       "Training5 = { Completed = 2; MedalTime = 10.0; } } "
                                       "CampaignInfo = { Campaign04Completed = 0; } Profile = { }");
  ASSERT_TRUE(world.bAdded);
  const std::string strLevels = R"({"identifier": "7000", "levels": [
      {"reference": "Training03", "level_data": "Completed:1,MedalTime:20.5"},
      {"reference": "Training04", "level_data": "Completed:1,MedalTime:20.5"},
      {"reference": "Training05", "level_data": "Completed:1,MedalTime:20.5"},
      {"reference": "Campaign04", "level_data": "1"},
      {"reference": "Challenge05", "level_data": "0"},
      {"reference": "NextTrainingIndex", "level_data": "6"},
      {"reference": "Training\"/../x", "level_data": "Completed:1"},
      {"reference": "Campaign07"}],
      "rewards": [{"reference": "Hat"}, {"reference": "NoSuchReward"}, {"reference": ""}]})";
  const auto pRewardTree = Tree("Root = { Rewards = { Exp = { Type = \"XP\"; GUIName = \"g\"; XP = "
                                "\"MultiplayerUnrankedWin\"; } Hat = { Type = \"Hat\"; GUIName = \"h\"; "
                                "Unlocked = false; } } }");
  world.pRewards->ClearRewards();
  world.pRewards->LoadRewardsFrom(pRewardTree.Get());
  ASSERT_NE(world.pRewards->FindRewardId("Hat"), RewardsMan::kInvalidId);
  // Someone else's download changes nothing of the local player's.
  PlayerProfile other(70, 8000);
  other.ParseServerData(Reply(strLevels).Get());
  EXPECT_EQ(SaveText(70, "TrainingInfo.Training3.Completed"), "0");
  EXPECT_EQ(SaveText(70, "TrainingInfo.NextTrainingIndex"), "0");
  EXPECT_FALSE(world.pRewards->IsRewardUnlocked(world.pRewards->FindRewardId("Hat")));
  EXPECT_TRUE(other.GetCompletedLevels().empty());

  PlayerProfile profile(70, 7000);
  profile.SetWebProfile(true);
  profile.ParseServerData(Reply(strLevels).Get());
  profile.ParseServerData(Reply(strLevels).Get());
  // Medal times: a stored 0 or a slower one takes the download's, a faster
  // one stays; completion rises only.
  EXPECT_EQ(SaveText(70, "TrainingInfo.Training3.MedalTime"), "20.500000");
  EXPECT_EQ(SaveText(70, "TrainingInfo.Training4.MedalTime"), "20.500000");
  EXPECT_EQ(SaveText(70, "TrainingInfo.Training5.MedalTime"), "10.0");
  EXPECT_EQ(SaveText(70, "TrainingInfo.Training3.Completed"), "1");
  EXPECT_EQ(SaveText(70, "TrainingInfo.Training5.Completed"), "2");
  EXPECT_EQ(SaveText(70, "TrainingInfo.NextTrainingIndex"), "6");
  EXPECT_EQ(SaveText(70, "CampaignInfo.Campaign04Completed"), "1");
  // The campaign level once, the challenge at "0" not at all, the name a
  // save cannot carry dropped.
  EXPECT_EQ(profile.GetCompletedLevels(), std::vector<std::string>{"Campaign04"});
  EXPECT_EQ(SaveText(70, "TrainingInfo.Training\"/../x.Completed"), "(none)");
  // The rewards it names are granted; unknown names are passed over.
  EXPECT_TRUE(world.pRewards->IsRewardUnlocked(world.pRewards->FindRewardId("Hat")));
}

TEST_F(ProfileExchangeTest, LevelNamesFromTheServiceMustBeShortPlainWords) {
  EXPECT_TRUE(PlayerProfile::IsSafeLevelName("Training03"));
  EXPECT_TRUE(PlayerProfile::IsSafeLevelName("Challenge_1"));
  EXPECT_TRUE(PlayerProfile::IsSafeLevelName(std::string(64, 'a').c_str()));
  for (const std::string& strBad : {std::string(), std::string(65, 'a'), std::string("a.b"), std::string("a b"),
                                    std::string("x\"y"), std::string("Campaign04;"), std::string("\xc3\xa9")})
    EXPECT_FALSE(PlayerProfile::IsSafeLevelName(strBad.c_str())) << strBad;
  EXPECT_FALSE(PlayerProfile::IsSafeLevelName(nullptr));
}

TEST_F(ProfileExchangeTest, FlattenedLevelsReadBackAsTextFloatAndWholeNumber) {
  QebPtr<QebScript::Datum> pLevel = new QebScript::Datum;
  pLevel->Insert("Completed", "1");
  pLevel->Insert("MedalTime", "35.200001");
  PlayerProfile::FlattenLevelData(pLevel.Get());
  EXPECT_EQ(pLevel->GetChildCount(), 0u);
  EXPECT_STREQ(pLevel->GetValueText(), "Completed:1,MedalTime:35.200001");
  QebPtr<QebScript::Datum> pBack = new QebScript::Datum;
  PlayerProfile::ParseLevelData(pBack.Get(), "Completed:1,MedalTime:20.5,Name:abc,Neg:-3,NoColon,:x,Empty:");
  ASSERT_EQ(pBack->GetChildCount(), 5u);
  EXPECT_STREQ(pBack->FindChild("Completed")->GetValueText(), "1");
  EXPECT_STREQ(pBack->FindChild("MedalTime")->GetValueText(), "20.500000");
  EXPECT_STREQ(pBack->FindChild("Name")->GetValueText(), "abc");
  EXPECT_NE(pBack->FindChild("Neg"), nullptr);
  EXPECT_NE(pBack->FindChild("Empty"), nullptr);
}

TEST_F(ProfileExchangeTest, TheUploadBodyHasTheWebKeysInOrderAndTheFlattenedTrainingLevels) {
  MilestoneXPWorld world(*m_pProfiles, "TrainingInfo = { LastTrainingIndex = 2; "
                                       "Training3 = { Completed = 1; MedalTime = 35.200001; } } Profile = { }");
  ASSERT_TRUE(world.bAdded);
  PlayerProfile profile(70, 7000);
  profile.AddXP(42);
  profile.AddVehicleTime(9, 1.5f);
  profile.AddVehicleKill(3);
  profile.AddPendingMilestone("Won");
  m_pProfiles->BuildMilestoneXPMap();
  profile.ProcessPendingMilestones();
  QebPtr<QebScript::Datum> pBody = new QebScript::Datum;
  pBody->Insert("stale", "1");
  profile.WriteServerData(pBody.Get());
  const char* const kKeys[] = {
      "current_level", "current_xp", "single_player_xp", "training_completition", "campaign_completition",
      "bonus_completion", "challenge_completition", "ranked_won_games", "ranked_lost_games", "ranked_kills",
      "ranked_deaths", "unranked_won_games", "unranked_lost_games", "unranked_kills", "unranked_deaths",
      "highest_rank_achieved", "time_spent_in_tank", "time_spent_in_helicopter", "time_spent_in_mech",
      "time_spent_in_brumball_car", "kills_in_tank", "kills_in_helicopter", "kills_in_mech", "kills_in_brumball_car",
      "top_5_most_crafted_weapons", "levels", "rewards"};
  ASSERT_EQ(pBody->GetChildCount(), std::size(kKeys));
  for (uint32_t i = 0; i < std::size(kKeys); ++i) EXPECT_STREQ(pBody->GetChild(i)->GetNameText(), kKeys[i]) << i;
  EXPECT_STREQ(pBody->FindChild("current_xp")->GetValueText(), "42");
  EXPECT_STREQ(pBody->FindChild("time_spent_in_brumball_car")->GetValueText(), "1.500000");
  EXPECT_STREQ(pBody->FindChild("kills_in_mech")->GetValueText(), "1");
  const QebScript::Datum* pLevels = pBody->FindChild("levels");
  EXPECT_STREQ(pLevels->FindChild("LastTrainingIndex")->GetValueText(), "2");
  EXPECT_STREQ(pLevels->FindChild("Training3")->GetValueText(), "Completed:1,MedalTime:35.200001");
  ASSERT_NE(pLevels->FindChild("Won"), nullptr);
  EXPECT_STREQ(pLevels->FindChild("Won")->GetValueText(), "1");
  // Without a training record there is no "levels".
  PlayerProfile nobody;
  nobody.WriteServerData(pBody.Get());
  EXPECT_EQ(pBody->FindChild("levels"), nullptr);
  EXPECT_NE(pBody->FindChild("rewards"), nullptr);
}

// Against the web service of our own: the profile's step downloads, merges
// and uploads through the game's client.
class ProfileExchangeServiceTest : public ProfileExchangeTest {
 protected:
  void SetUp() override {
    ProfileExchangeTest::SetUp();
    m_Service.SetTicketCheck([](const std::string&, const std::string&) { return true; });
    m_pClient = std::make_unique<FakeWebClient>(m_Service);
  }
  void TearDown() override {
    m_pClient.reset();
    ProfileExchangeTest::TearDown();
  }
  // Gamer 70 (unique id 7000) logged in to the service through the world's
  // client.
  void LogIn(MilestoneXPWorld& world) {
    world.pServer->SetLoginState(-1);
    world.pServer->SetGamer(7000, 70);
    m_pClient->Settle();
    ASSERT_EQ(world.pServer->GetLoginState(), NetServer::kLoginState_LoggedIn);
  }
  // Steps of the profile (and frames of the HTTP layer) until the
  // condition holds, the clock moving a tick each; two seconds at most.
  template <typename Done>
  bool StepUntil(const std::function<void()>& step, Done done) {
    for (int i = 0; i < 2000; ++i) {
      m_pClient->Update();
      step();
      if (done()) return true;
      g_fExchangeNow += 1.0f / 60.0f;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }
  test_support::ScopedBootScripts m_Scripts;
  FakeWebService m_Service;
  std::unique_ptr<FakeWebClient> m_pClient;
  const std::string m_strBase = std::string(FakeWebService::kGamePath) + FakeWebService::kBasePath;
};

TEST_F(ProfileExchangeServiceTest, AnotherPlayersProfileIsFetchedByIdAndOneOfAnotherUserIsRefused) {
  MilestoneXPWorld world(*m_pProfiles, "Profile = { }");
  LogIn(world);
  m_Service.SetProfile("123", R"({"current_level": "6", "ranked_kills": "12"})");
  PlayerProfile other;
  other.AssignUser(123);
  EXPECT_FALSE(other.IsAvailable());
  g_fExchangeNow += 0.5f;
  other.Update();
  EXPECT_TRUE(m_Service.Find("GET", m_strBase + "users/").empty());  // due one second after the request
  ASSERT_TRUE(StepUntil([&] { other.Update(); }, [&] { return !other.IsDownloadRequested(); }));
  EXPECT_EQ(other.GetStatus(), 0);
  EXPECT_EQ(other.GetLevel(), 6u);
  EXPECT_EQ(other.GetRankedKills(), 12u);
  EXPECT_TRUE(other.IsLoaded());
  EXPECT_TRUE(other.IsAvailable());
  const auto gets = m_Service.Find("GET", m_strBase + "users/123");
  ASSERT_EQ(gets.size(), 1u);
  EXPECT_EQ(gets[0].Header("Authorization"), "Bearer {" + FakeWebService::TokenOf("7000", 1) + "}");
  EXPECT_TRUE(m_Service.Find("PUT", m_strBase + "users/").empty());  // only the web profile uploads

  // A reply for another user: -13 and nothing merged.
  m_Service.Push("GET", m_strBase + "users/124", 200, R"({"identifier": "999", "ranked_kills": "77"})");
  other.AssignUser(124);
  ASSERT_TRUE(StepUntil([&] { other.Update(); }, [&] { return !other.IsDownloadRequested(); }));
  EXPECT_EQ(other.GetStatus(), ProfileMan::kStatus_NotOnServer);
  EXPECT_EQ(other.GetRankedKills(), 0u);
  // An empty reply, and an error status: -14.
  m_Service.Push("GET", m_strBase + "users/125", 200, "{}");
  other.AssignUser(125);
  ASSERT_TRUE(StepUntil([&] { other.Update(); }, [&] { return !other.IsDownloadRequested(); }));
  EXPECT_EQ(other.GetStatus(), ProfileMan::kStatus_ServerUnreachable);
  m_Service.Push("GET", m_strBase + "users/126", 500, "{}");
  other.AssignUser(126);
  ASSERT_TRUE(StepUntil([&] { other.Update(); }, [&] { return !other.IsDownloadRequested(); }));
  EXPECT_EQ(other.GetStatus(), ProfileMan::kStatus_ServerUnreachable);
  EXPECT_EQ(other.GetLastResult(), NetServer::kResult_Failed);
}

TEST_F(ProfileExchangeServiceTest, TheWebProfileUploadsOnlyAfterItsFirstDownloadAndThenEachChange) {
  MilestoneXPWorld world(*m_pProfiles, "Profile = { current_xp = 120; } "
                                       "TrainingInfo = { Training3 = { Completed = 1; MedalTime = 35.200001; } }");
  ASSERT_TRUE(world.bAdded);
  LogIn(world);
  m_Service.SetProfile("7000", R"({"current_xp": "50", "ranked_won_games": "3"})");
  const auto tick = [&] { m_pProfiles->LogicalUpdate(g_fExchangeNow); };
  tick();
  PlayerProfile* pWeb = m_pProfiles->GetWebProfile();
  ASSERT_NE(pWeb, nullptr);
  ASSERT_TRUE(StepUntil(tick, [&] { return pWeb->IsLoadAttempted() && pWeb->IsDownloadRequested(); }));
  // A change while the download waits is neither saved nor uploaded.
  pWeb->AddXP(5);
  ASSERT_TRUE(StepUntil(tick, [&] { return !pWeb->IsDownloadRequested(); }));
  EXPECT_TRUE(m_Service.Find("PUT", m_strBase + "users/").empty());
  EXPECT_EQ(SaveText(70, "Profile.current_xp"), "125");  // the download's save, the higher XP kept
  EXPECT_EQ(pWeb->GetRankedWins(), 3u);
  EXPECT_FALSE(pWeb->IsAwaitingFirstDownload());
  // The first download brings one upload, a second later.
  ASSERT_TRUE(pWeb->IsUploadRequested());
  ASSERT_TRUE(StepUntil(tick, [&] { return !pWeb->IsUploadRequested(); }));
  auto puts = m_Service.Find("PUT", m_strBase + "users/7000");
  ASSERT_EQ(puts.size(), 1u);
  EXPECT_EQ(FakeWebService::Member(puts[0].body, "current_xp"), "125");
  EXPECT_NE(puts[0].body.find("\"Training3\" : \"Completed:1,MedalTime:35.200001\""), std::string::npos)
      << puts[0].body;
  EXPECT_EQ(pWeb->GetLastResult(), NetServer::kResult_Done);
  // A later change is saved and uploaded; a failed upload is dropped.
  pWeb->AddXP(100);
  ASSERT_TRUE(StepUntil(tick, [&] { return m_Service.Find("PUT", m_strBase + "users/7000").size() == 2u; }));
  EXPECT_EQ(FakeWebService::Member(m_Service.Find("PUT", m_strBase + "users/7000")[1].body, "current_xp"), "225");
  EXPECT_EQ(SaveText(70, "Profile.current_xp"), "225");
  ASSERT_TRUE(StepUntil(tick, [&] { return !pWeb->IsUploadRequested(); }));
  m_Service.Push("PUT", m_strBase + "users/7000", 500, "{}");
  pWeb->AddXP(1);
  ASSERT_TRUE(StepUntil(tick, [&] { return m_Service.Find("PUT", m_strBase + "users/7000").size() == 3u; }));
  ASSERT_TRUE(StepUntil(tick, [&] { return !pWeb->IsUploadRequested(); }));
  EXPECT_EQ(pWeb->GetLastResult(), NetServer::kResult_Failed);
  for (int i = 0; i < 180; ++i) tick(), g_fExchangeNow += 1.0f / 60.0f;
  EXPECT_EQ(m_Service.Find("PUT", m_strBase + "users/7000").size(), 3u);  // no retry
}

// What the web profile uploads comes back as the service keeps it (its
// levels and rewards as lists of entries) and brings the levels back into
// a save that lost them.
TEST_F(ProfileExchangeServiceTest, AnUploadedProfileComesBackFromTheServiceAndRestoresTheSavesLevels) {
  MilestoneXPWorld world(*m_pProfiles, "Profile = { current_xp = 120; } "
                                       "TrainingInfo = { NextTrainingIndex = 4; "
                                       "Training3 = { Completed = 1; MedalTime = 35.200001; } }");
  ASSERT_TRUE(world.bAdded);
  LogIn(world);
  m_Service.SetProfile("7000", R"({"current_xp": "50"})");
  const auto tick = [&] { m_pProfiles->LogicalUpdate(g_fExchangeNow); };
  tick();
  PlayerProfile* pWeb = m_pProfiles->GetWebProfile();
  ASSERT_NE(pWeb, nullptr);
  ASSERT_TRUE(StepUntil(tick, [&] {
    return m_Service.Find("PUT", m_strBase + "users/7000").size() == 1u && !pWeb->IsUploadRequested();
  }));
  const std::string strStored = m_Service.GetProfile("7000");
  EXPECT_NE(strStored.find(R"({"reference": "Training3", "level_data": "Completed:1,MedalTime:35.200001"})"),
            std::string::npos)
      << strStored;
  EXPECT_NE(strStored.find(R"({"reference": "NextTrainingIndex", "level_data": "4"})"), std::string::npos);

  ASSERT_EQ(SaveGameHelper::SetTrainingCompleted(70, 3, 0), 0);
  ASSERT_EQ(SaveGameHelper::SetTrainingMedalTime(70, 3, 0.0f), 0);
  SaveGameHelper::SetNextTrainingIndex(70, 0);
  ASSERT_EQ(SaveText(70, "TrainingInfo.Training3.Completed"), "0");
  PlayerProfile restored(70, 7000);
  restored.SetWebProfile(true);
  restored.ParseServerData(Reply(strStored).Get());
  EXPECT_EQ(SaveText(70, "TrainingInfo.Training3.Completed"), "1");
  EXPECT_EQ(SaveText(70, "TrainingInfo.Training3.MedalTime"), "35.200001");
  EXPECT_EQ(SaveText(70, "TrainingInfo.NextTrainingIndex"), "4");
}

TEST_F(ProfileExchangeTest, WithoutTheWebServicesClientADownloadFailsAsUnreachable) {
  PlayerProfile other;
  other.AssignUser(5);
  g_fExchangeNow += 2.0f;
  ASSERT_EQ(NetServer::GetInstance(), nullptr);
  other.Update();
  EXPECT_FALSE(other.IsDownloadRequested());
  EXPECT_EQ(other.GetStatus(), ProfileMan::kStatus_ServerUnreachable);
  EXPECT_EQ(other.GetLastResult(), NetServer::kResult_NotPossible);
}

}  // namespace
