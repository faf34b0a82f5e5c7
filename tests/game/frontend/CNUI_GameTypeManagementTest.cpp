#include <gtest/gtest.h>

#include <memory>

#include "common/eventsystem/ES_System.h"
#include "common/eventsystem/XID_TypeIDSystem.h"
#include "game/frontend/CNUI_GameTypeManagement.h"
#include "game/netplay/NetSetup.h"
#include "game/netplay/NewsMan.h"
#include "game/saves/PlayerProfile.h"
#include "game/saves/ProfileMan.h"
#include "game/saves/ResourceGroupControllers.h"
#include "game/saves/ResourceGroupMan.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebPtr.h"

namespace {

class CNUI_GameTypeManagementTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CNUI_GameTypeManagement::Destroy();
    m_pManager = CNUI_GameTypeManagement::GetInstance();
    ASSERT_NE(m_pManager, nullptr);
  }
  void TearDown() override { CNUI_GameTypeManagement::Destroy(); }

  static uint16_t Type(XID_TypeEntry eEntry) { return XID_Types.Get(eEntry); }
  // Through the object id itself, as the front end's fields resolve.
  static void* First(XID_TypeEntry eEntry, uint16_t uIndex) { return XID(Type(eEntry), uIndex).Resolve(); }
  static void* Second(XID_TypeEntry eEntry, uint16_t uIndex) {
    return XID(Type(eEntry), uIndex).ResolveSecondary();
  }

  CNUI_GameTypeManagement* m_pManager = nullptr;
};

void* TestResolver(const XID*) {
  static int s_iObject = 0;
  return &s_iObject;
}

TEST_F(CNUI_GameTypeManagementTest, MadeOnceAndResolvesCreaturesThroughTheEventSystem) {
  EXPECT_TRUE(m_pManager->IsInitialised());
  EXPECT_EQ(CNUI_GameTypeManagement::GetInstance(), m_pManager);

  ES_EntityManager& entities = ES_System::GetInstance()->GetEntityManager();
  int iCreature = 0;
  const XID zarn(ES_Types::GAME_ZARN, 3);
  entities.RegisterEntity(zarn, &iCreature);
  EXPECT_EQ(m_pManager->Resolve(zarn), &iCreature);
  EXPECT_EQ(zarn.Resolve(), &iCreature);
  EXPECT_EQ(zarn.ResolveSecondary(), &iCreature);

  // Index 0 names nothing; a team's fields use the index alone, even for an
  // id the event system knows.
  EXPECT_EQ(m_pManager->Resolve(XID(ES_Types::GAME_ZARN, 0)), nullptr);
  EXPECT_EQ(XID(ES_Types::GAME_ZARN, 0).ResolveSecondary(), nullptr);
  const XID team(ES_Types::GAME_TEAM, 3);
  entities.RegisterEntity(team, &iCreature);
  EXPECT_EQ(team.Resolve(), nullptr);
  EXPECT_EQ(team.ResolveSecondary(), nullptr);

  entities.UnregisterEntity(zarn);
  entities.UnregisterEntity(team);
}

// The whole table, in its order; every type without an object answers null
// from both resolvers, at any index.
TEST_F(CNUI_GameTypeManagementTest, EveryTypeOfTheTableIsRegisteredInOrder) {
  using E = XID_TypeEntry;
  const E kOrder[] = {E::GAME_ZARN,        E::GAME_MISSION,     E::GAME_USER,       E::GAME_SCHEME,
                      E::GAME_SETTINGS,    E::GAME_SETTINGS_AUDIO, E::GAME_TEAM,    E::GAME_TURN_LOGIC,
                      E::GAME_COMMENTARY,  E::GAME_EQUIP,       E::GAME_CHAT,       E::GAME_CHANNEL,
                      E::GAME_LOBBY,       E::GAME_USER_ZARN,   E::GAME_USER_TEAM,  E::GAME_GAMER_ID,
                      E::GAME_LEADERBOARD, E::GAME_USER_PROFILE, E::GAME_NEWS_ARTICLE, E::GAME_MATCHMAKING_PLAYER};
  std::vector<uint16_t> expected;
  for (const E e : kOrder) expected.push_back(Type(e));
  EXPECT_EQ(m_pManager->GetRegisteredTypes(), expected);
  EXPECT_EQ(Type(E::GAME_USER_TEAM), CNUI_GameTypeManagement::kGameUserTeamType);
  EXPECT_EQ(Type(E::GAME_USER_ZARN), CNUI_GameTypeManagement::kGameUserZarnType);

  ES_EntityManager& entities = ES_System::GetInstance()->GetEntityManager();
  int iObject = 0;
  for (const E e : {E::GAME_SCHEME, E::GAME_SETTINGS, E::GAME_SETTINGS_AUDIO, E::GAME_TEAM, E::GAME_TURN_LOGIC,
                    E::GAME_COMMENTARY, E::GAME_EQUIP, E::GAME_CHAT, E::GAME_CHANNEL, E::GAME_LOBBY,
                    E::GAME_USER_ZARN, E::GAME_USER_TEAM, E::GAME_GAMER_ID, E::GAME_LEADERBOARD}) {
    const XID known(Type(e), 5);
    entities.RegisterEntity(known, &iObject);
    for (const uint16_t uIndex : {0, 1, 5, 0xFFFF}) {
      EXPECT_EQ(First(e, uIndex), nullptr) << Type(e);
      EXPECT_EQ(Second(e, uIndex), nullptr) << Type(e);
    }
    entities.UnregisterEntity(known);
  }
  // A type outside the table keeps the registry's own answer.
  EXPECT_FALSE(m_pManager->HasResolvers(ES_Types::GAME_CRATE));
}

// A second Initialise registers nothing: a resolver set since stays.
TEST_F(CNUI_GameTypeManagementTest, ASecondInitialiseRegistersNothing) {
  XID_TypeIDSystem* pIDSystem = XID_TypeIDSystem::GetInstance();
  const uint16_t uScheme = Type(XID_TypeEntry::GAME_SCHEME);
  pIDSystem->SetResolver(uScheme, &TestResolver);
  EXPECT_TRUE(m_pManager->Initialise());
  EXPECT_EQ(pIDSystem->GetTypeRecord(uScheme).pResolver, &TestResolver);
  EXPECT_EQ(m_pManager->GetRegisteredTypes().size(), 20u);
  // A new manager registers the table again.
  CNUI_GameTypeManagement::Destroy();
  ASSERT_NE(CNUI_GameTypeManagement::GetInstance(), nullptr);
  EXPECT_EQ(XID(uScheme, 1).Resolve(), nullptr);
}

// A mission id's index k is record k - 1 of the campaign group; 0, past
// the records or without the group gives null; the second resolver the
// same.
TEST_F(CNUI_GameTypeManagementTest, AMissionIsTheCampaignRecordBeforeItsIndex) {
  EXPECT_EQ(First(XID_TypeEntry::GAME_MISSION, 1), nullptr);  // no resource groups
  QebPtr<ResourceGroupMan> pGroups = new ResourceGroupMan;
  RGCampaign* pMissions = RGCampaign::GetController();
  ASSERT_NE(pMissions, nullptr);
  pMissions->Clear();
  for (uint32_t u = 0; u < 3; ++u) {
    CampaignStruct record;
    record.Index = static_cast<int32_t>(u);
    pMissions->m_List.push_back({record, ResourceGroup{}});
  }
  for (const uint16_t k : {1, 2, 3}) {
    EXPECT_EQ(First(XID_TypeEntry::GAME_MISSION, k), &pMissions->m_List[k - 1u].record);
    EXPECT_EQ(Second(XID_TypeEntry::GAME_MISSION, k), &pMissions->m_List[k - 1u].record);
  }
  for (const uint16_t k : {0, 4, 0xFFFF}) {
    EXPECT_EQ(First(XID_TypeEntry::GAME_MISSION, k), nullptr);
    EXPECT_EQ(Second(XID_TypeEntry::GAME_MISSION, k), nullptr);
  }
  pMissions->Clear();
}

// News article k is item k - 1, null past the list; matchmaking players 1
// to 6 are the lobby's records, 7 and 0 nothing; without the services,
// nothing.
TEST_F(CNUI_GameTypeManagementTest, NewsArticlesAndMatchmakingPlayersAreTheServicesRecords) {
  EXPECT_EQ(First(XID_TypeEntry::GAME_NEWS_ARTICLE, 1), nullptr);
  EXPECT_EQ(First(XID_TypeEntry::GAME_MATCHMAKING_PLAYER, 1), nullptr);
  {
    QebPtr<NewsMan> pNews = new NewsMan;
    pNews->SetArticles({{1, "First"}, {2, "Second"}});
    EXPECT_EQ(First(XID_TypeEntry::GAME_NEWS_ARTICLE, 1), pNews->GetArticle(0));
    EXPECT_EQ(First(XID_TypeEntry::GAME_NEWS_ARTICLE, 2), pNews->GetArticle(1));
    EXPECT_EQ(First(XID_TypeEntry::GAME_NEWS_ARTICLE, 3), nullptr);
    EXPECT_EQ(First(XID_TypeEntry::GAME_NEWS_ARTICLE, 0), nullptr);
    EXPECT_EQ(Second(XID_TypeEntry::GAME_NEWS_ARTICLE, 1), nullptr);
  }
  QebPtr<NetSetup> pLobby(new NetSetup);
  for (uint16_t k = 1; k <= 6; ++k) {
    EXPECT_EQ(First(XID_TypeEntry::GAME_MATCHMAKING_PLAYER, k), &pLobby->EditLobbyState().Players[k - 1u]);
    EXPECT_EQ(Second(XID_TypeEntry::GAME_MATCHMAKING_PLAYER, k), nullptr);
  }
  EXPECT_EQ(First(XID_TypeEntry::GAME_MATCHMAKING_PLAYER, 7), nullptr);
  EXPECT_EQ(First(XID_TypeEntry::GAME_MATCHMAKING_PLAYER, 0), nullptr);
}

// A profile id of its own is not supported: reported for a non-zero
// index, null always. Its second resolver reaches a profile through an
// owner id: a lobby player's gamer code, a portal gamer, a leaderboard
// entry; any other type, or no profile service, gives null.
TEST_F(CNUI_GameTypeManagementTest, AProfileIsReachedOnlyThroughAnOwnerId) {
  {
    QebAssertCapture asserts;
    EXPECT_EQ(First(XID_TypeEntry::GAME_USER_PROFILE, 0), nullptr);
    EXPECT_EQ(asserts.Count(), 0u);
    EXPECT_EQ(First(XID_TypeEntry::GAME_USER_PROFILE, 2), nullptr);
    EXPECT_TRUE(asserts.HasExpression("0 && \"This is an illegal call --> Not Supported!!!\""));
  }
  const uint16_t uProfileType = Type(XID_TypeEntry::GAME_USER_PROFILE);
  const auto ProfileOf = [uProfileType](XID_TypeEntry eOwner, uint16_t uIndex) {
    return XID(Type(eOwner), uIndex).ResolveSecondary(uProfileType);
  };
  QebPtr<NetSetup> pLobby(new NetSetup);
  pLobby->SetSlot(2, 0x1234, false);
  pLobby->SetNumOccupiedSlots(3);
  EXPECT_EQ(ProfileOf(XID_TypeEntry::GAME_GAMER_ID, 3), nullptr);  // no profile service

  QebPtr<ProfileMan> pProfiles = new ProfileMan;
  pProfiles->SetCurrentProfile(std::make_unique<PlayerProfile>(0x1234, 0x1234));
  PlayerProfile* pProfile = pProfiles->FindProfile(0x1234);
  ASSERT_NE(pProfile, nullptr);
  EXPECT_EQ(ProfileOf(XID_TypeEntry::GAME_GAMER_ID, 3), pProfile);
  EXPECT_EQ(ProfileOf(XID_TypeEntry::GAME_GAMER_ID, 1), nullptr);  // an empty slot: code 0
  EXPECT_EQ(ProfileOf(XID_TypeEntry::GAME_GAMER_ID, 0), nullptr);
  EXPECT_EQ(ProfileOf(XID_TypeEntry::GAME_GAMER_ID, 7), nullptr);
  // No board is downloaded and no portal is open here: no entry, no gamer.
  EXPECT_EQ(ProfileOf(XID_TypeEntry::GAME_LEADERBOARD_ENTRY, 1), nullptr);
  EXPECT_EQ(ProfileOf(XID_TypeEntry::GAME_USER, 1), nullptr);
  EXPECT_EQ(First(XID_TypeEntry::GAME_USER, 1), nullptr);
  EXPECT_EQ(ProfileOf(XID_TypeEntry::GAME_TEAM, 3), nullptr);
  QebAssertCapture asserts;
  EXPECT_EQ(ProfileOf(XID_TypeEntry::GAME_USER_PROFILE, 3), nullptr);
  EXPECT_TRUE(asserts.HasExpression("This is an illegal call --> Not Supported!!!"));
}

}  // namespace
