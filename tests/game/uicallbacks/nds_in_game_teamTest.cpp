// The in-match team fields over a running match of three teams: names,
// colours, health and counts, the lists by team and by ranking, the
// ranking medals, the player names and their shortening, the hot-seat
// prompt, the lobby slot and the player details request.
#include "game/uicallbacks/nds_in_game_team.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "InGameFieldsTestSupport.h"
#include "common/ui/cNDS_Query.h"
#include "common/ui/cNDS_Store.h"
#include "common/ui/cVUZ_Filter.h"
#include "game/netplay/NetSetup.h"
#include "game/saves/ResourceGroupControllers.h"
#include "game/saves/ResourceGroupMan.h"
#include "qeb/qebscript/Datum.h"
#include <cstring>
#include "game/uicallbacks/NDS_InGameHelpers.h"

namespace {

using namespace NDSInterface_in_game_team;
using ingame_fields_test::InGameFieldsTest;

class InGameTeamFieldsTest : public InGameFieldsTest {
 protected:
  // The team indices + 1 a list field fills.
  std::vector<int> List(int (*pfn)(cNDS_Query*), int* piResult = nullptr) {
    cNDS_Store store;
    cNDS_Query query;
    query.m_pStore = &store;
    const int iResult = pfn(&query);
    if (piResult) *piResult = iResult;
    std::vector<int> out;
    for (int32_t i = 0; i < store.GetCount(); ++i) {
      EXPECT_EQ(store.GetID(i).GetType(), ES_Types::GAME_TEAM);
      out.push_back(store.GetID(i).GetIndex());
    }
    return out;
  }
};

TEST_F(InGameTeamFieldsTest, NameHealthAndCountsShowTheTeamInItsColourAndLeaveOtherContextsAlone) {
  m_pRound->SetTeamHealth(0, 0);
  m_pRound->SetTeamHealth(1, 250);
  m_pRound->AddTeamKills(1, 3);
  m_pRound->AddTeamZarnsLost(1, 1);
  m_pRound->IncrementTeamDamageDealt(1, 77);
  struct Case {
    XID context;
    int (*pfn)(cNDS_Query*);
    const char* pszText;
    int32_t iValue;
    const char* pszColour;  // null: the colour is left
  };
  const Case kCases[] = {
      {Team(2), &NDSPRIMER_MatchTeamName, "Blues", 0, "a255 r62 g154 b224"},
      {Team(2), &NDSPRIMER_MatchTeamHealth, "250", 250, "a255 r62 g154 b224"},
      // No health left: the reset text and value, but the colour.
      {Team(1), &NDSPRIMER_MatchTeamHealth, "-", 0, "a255 r225 g106 b97"},
      {Team(2), &NDSPRIMER_MatchTeamKills, "3", 3, nullptr},
      {Team(2), &NDSPRIMER_MatchTeamZarnsLost, "1", 1, nullptr},
      {Team(2), &NDSPRIMER_MatchTeamDamageDealt, "77", 77, nullptr},
      {Team(3), &NDSPRIMER_MatchTeamKills, "0", 0, nullptr},
      // Past the match's teams, index 0 and other types: nothing but the id.
      {Team(4), &NDSPRIMER_MatchTeamName, "-", 0, nullptr},
      {Team(4), &NDSPRIMER_MatchTeamHealth, "-", 0, nullptr},
      {Team(0), &NDSPRIMER_MatchTeamKills, "-", 0, nullptr},
      {XID(ES_Types::GAME_ZARN, 1), &NDSPRIMER_MatchTeamName, "-", 0, nullptr},
  };
  for (const Case& c : kCases) {
    cNDS_Query query;
    query.m_ContextID = c.context;
    EXPECT_EQ(c.pfn(&query), 1);
    EXPECT_EQ(Text(query), c.pszText) << c.context.ToU32();
    EXPECT_EQ(query.m_Value, c.iValue) << c.context.ToU32();
    EXPECT_EQ(query.m_ResultID, c.context);
    if (c.pszColour)
      EXPECT_EQ(ColourText(query), c.pszColour) << c.context.ToU32();
    else
      EXPECT_EQ(query.m_ColourCode, -1) << c.context.ToU32();
  }
  // The current team, and the id field that copies a team context only.
  m_pTurn->SetCurrentTeamIndex(2);
  cNDS_Query current, id;
  EXPECT_EQ(NDSPRIMER_CurrentMatchTeam(&current), 1);
  EXPECT_EQ(current.m_ResultID, Team(3));
  EXPECT_EQ(current.m_Value, 2);
  id.m_ContextID = XID(ES_Types::GAME_ZARN, 2);
  EXPECT_EQ(NDSPRIMER_MatchTeamID(&id), 1);
  EXPECT_FALSE(id.m_ResultID.IsValid());
  m_pTurn = nullptr;
  EXPECT_EQ(NDSPRIMER_CurrentMatchTeam(&current), 0);
}

TEST_F(InGameTeamFieldsTest, TheRankingListOrdersTeamsByRankKeepingTeamOrderAndTheMedalFollowsTheRank) {
  EndRound(0);
  const struct {
    int aiRanks[3];
    std::vector<int> order;
  } kCases[] = {
      {{1, 0, 2}, {2, 1, 3}},
      // Shared ranks keep team order; the list starts at the best rank there is.
      {{2, 1, 1}, {2, 3, 1}},
      // Unranked and surrendered teams are left out.
      {{-1, 0, -2}, {2}},
  };
  for (const auto& c : kCases) {
    for (int t = 0; t < 3; ++t) m_pRound->SetTeamRanking(t, c.aiRanks[t]);
    int iResult = 0;
    EXPECT_EQ(List(&NDSPRIMER_MatchTeamsByRanking, &iResult), c.order);
    EXPECT_EQ(iResult, static_cast<int>(c.order.size()));
  }
  EXPECT_EQ(ReportsOf("pBRS->GetNonLogicalGameEnded() && \"UNSAFE CalculateTeamRankings call from UI!\""), 0);
  EXPECT_EQ(List(&NDSPRIMER_MatchTeamList), (std::vector<int>{1, 2, 3}));

  const struct {
    int iRank;
    int iResult;
    uint16_t uTexture;   // shown
    uint16_t uValueId;   // the value id's texture index
  } kMedals[] = {{0, 1, 73, 73}, {1, 1, 74, 74}, {2, 1, 75, 75}, {-2, 1, 98, 98}, {3, 1, 141, 0}, {-1, 0, 0, 0}};
  for (const auto& m : kMedals) {
    m_pRound->SetTeamRanking(0, m.iRank);
    cNDS_Query query;
    query.m_ContextID = Team(1);
    EXPECT_EQ(NDSPRIMER_MatchTeamRankingMedal(&query), m.iResult) << m.iRank;
    if (m.iResult == 0) {
      EXPECT_FALSE(query.m_TextureID.IsValid());
      continue;
    }
    EXPECT_EQ(query.m_TextureID, XID(cNDS_Query::kTextureType, m.uTexture)) << m.iRank;
    EXPECT_EQ(query.m_ResultID, XID(cNDS_Query::kTextureType, m.uValueId)) << m.iRank;
  }
  // Asked before the round has ended: reported, answered all the same.
  m_pEnder = nullptr;
  EXPECT_EQ(List(&NDSPRIMER_MatchTeamsByRanking).size(), 1u);
  EXPECT_EQ(ReportsOf("pBRS->GetNonLogicalGameEnded() && \"UNSAFE CalculateTeamRankings call from UI!\""), 1);
  // Without a store there is nothing to fill.
  cNDS_Query bare;
  EXPECT_EQ(NDSPRIMER_MatchTeamsByRanking(&bare), 0);
  EXPECT_EQ(NDSPRIMER_MatchTeamList(&bare), 1);
}

TEST_F(InGameTeamFieldsTest, LongNamesKeepSixteenCharactersAndGetAnEllipsis) {
  const struct {
    std::string strName;
    std::string strShown;
  } kCases[] = {
      // Ten two-byte characters are 20 bytes but only ten characters.
      {"\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9",
       "\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9..."},
      {"ABCDEFGHIJKLMNOPQR", "ABCDEFGHIJKLMNOP..."},
      {"ABCDEFGHIJKLMNOP", "ABCDEFGHIJKLMNOP"},
      // Seventeen characters of which some are wide: cut after the 16th.
      {"\u00e9BCDEFGHIJKLMNOPQ", "\u00e9BCDEFGHIJKLMNOP..."},
      {"", ""},
  };
  for (const auto& c : kCases) EXPECT_EQ(NDS_InGame::ShortenName(c.strName), c.strShown) << c.strName;
}

TEST_F(InGameTeamFieldsTest, PlayerFieldsOfflineShowTheLobbyAndThePromptAndAskNothingOfThePlatform) {
  NetSetup::Create();
  NetSetup* pSetup = NetSetup::GetInstance();
  ASSERT_NE(pSetup, nullptr);
  UserTeam team;
  team.SetNames("A lobby player of many letters", "", "");
  ASSERT_EQ(pSetup->AddLocalPlayer(""), 0);
  pSetup->SetLobbyOptionTeam(0, 0, &team);
  m_pTurn->SetCurrentTeamIndex(2);

  cNDS_Query name;
  name.m_ContextID = Team(1);
  EXPECT_EQ(NDSPRIMER_MatchTeamPlayerName(&name), 1);
  EXPECT_EQ(Text(name), "A lobby player o...");
  EXPECT_EQ(ColourText(name), "a255 r225 g106 b97");

  cNDS_Query display;
  display.m_ContextID = Team(2);
  EXPECT_EQ(NDSPRIMER_MatchTeamDisplayName(&display), 1);
  EXPECT_EQ(Text(display), "Blues");

  // The prompt is coloured for the team whose turn it is, not the context's.
  cNDS_Query hot;
  hot.m_ContextID = Team(1);
  EXPECT_EQ(NDSPRIMER_HotSeatPlayerName(&hot), 1);
  EXPECT_EQ(Token(hot), "Gui.Hotseat.Prepare");
  EXPECT_EQ(Text(hot), " ");
  EXPECT_EQ(ColourText(hot), "a255 r109 g192 b38");

  // A team without a platform player has no lobby slot.
  cNDS_Query slot;
  slot.m_ContextID = Team(2);
  EXPECT_EQ(NDSPRIMER_MatchTeamLobbySlot(&slot), 1);
  EXPECT_EQ(slot.m_ResultID, Team(0));
  EXPECT_EQ(slot.m_Value, -1);

  // Offline, and without the user's action, no details are asked for.
  cNDS_Query details;
  details.m_ContextID = Team(1);
  details.m_Flags = cNDS_Query::NDSQUERY_USER_ACTION;
  EXPECT_EQ(NDSPRIMER_MatchTeamPlayerDetails(&details), 1);
  cNDS_Query read;
  read.m_ContextID = Team(1);
  EXPECT_EQ(NDSPRIMER_MatchTeamPlayerDetails(&read), 1);
  EXPECT_EQ(pSetup->GetGamerDetailsRequestCount(), 0u);

  // A team past the match's teams is reported and read no further.
  for (auto pfn : {&NDSPRIMER_MatchTeamPlayerName, &NDSPRIMER_MatchTeamDisplayName, &NDSPRIMER_HotSeatPlayerName,
                   &NDSPRIMER_MatchTeamPlayerDetails, &NDSPRIMER_MatchTeamLobbySlot}) {
    cNDS_Query past;
    past.m_ContextID = Team(5);
    EXPECT_EQ(pfn(&past), 1);
    EXPECT_EQ(past.m_ColourCode, -1);
    EXPECT_NE(Text(past), "Reds");
  }
  EXPECT_EQ(ReportsOf("uTeamIndex < MatchSpec::GetNumTeams()"), 5);
  NetSetup::Destroy();
}

TEST_F(InGameTeamFieldsTest, RoundsWonAwardsAndAvatarsReadTheCacheAndTheStatistics) {
  NUI_Cache::GetInstance()->SetRoundsWon(1, 2);
  cNDS_Query won;
  won.m_ContextID = Team(2);
  EXPECT_EQ(NDSPRIMER_MatchTeamRoundsWon(&won), 1);
  EXPECT_EQ(Text(won), "2");
  EXPECT_EQ(won.m_Value, 2);
  // No award without the statistics manager: the blank icon and name.
  cNDS_Query icon, award;
  icon.m_ContextID = award.m_ContextID = Team(1);
  EXPECT_EQ(NDSPRIMER_MatchTeamAwardIcon(&icon), 1);
  EXPECT_EQ(icon.m_TextureID, XID(cNDS_Query::kTextureType, cNDS_Query::kBlankTextureIndex));
  EXPECT_EQ(NDSPRIMER_MatchTeamAwardName(&award), 1);
  EXPECT_EQ(Text(award), " ");
  cNDS_Query pastIcon;
  pastIcon.m_ContextID = Team(4);
  EXPECT_EQ(NDSPRIMER_MatchTeamAwardIcon(&pastIcon), 0);
  NUI_Cache::Destroy();
  EXPECT_EQ(NDSPRIMER_MatchTeamRoundsWon(&won), 0);
  cNDS_Query avatar;
  avatar.m_ContextID = Team(1);
  EXPECT_EQ(NDSPRIMER_MatchTeamAvatar(&avatar), 0);
  EXPECT_EQ(Text(avatar), " ");
  NUI_Cache::Create();
}

// The results' hat and dance models. Teams 0 to 2 wear TopHat, Crown (no
// model in the UI) and none; they dance Jig, Jig and a dance nobody lists.
class InGameTeamModelsTest : public InGameTeamFieldsTest {
 protected:
  static constexpr const char* kGroups =
      "Root = {"
      " TopHat = { Attachment = { Name = \"FE.Hat.Top\"; FEResource = \"TopHatModel\"; } }"
      " Crown = { Attachment = { Name = \"FE.Hat.Crown\"; FEResource = \"CrownModel\"; } }"
      " Jig = { VictoryDance = { Name = \"FE.Dance.Jig\"; } }"
      "}";
  void SetUp() override {
    InGameTeamFieldsTest::SetUp();
    QebScript::Datum::InitSystem();
    m_pGroups = QebScript::Datum::Parse("groups", kGroups, kGroups + std::strlen(kGroups));
    ASSERT_TRUE(m_pGroups);
    m_pGroupMan = new ResourceGroupMan;
    for (const char* pszName : {"TopHat", "Crown"}) Add(RGZarnAttachment::GetController(), pszName);
    Add(RGVictoryDance::GetController(), "Jig");
    m_HatScene = MakeScene(40, "TopHatModel.xDesc");
    m_ZarnScene = MakeScene(41, "ZarnUI.xDesc");
    Reopen(0);
  }
  void TearDown() override {
    RGZarnAttachment::GetController()->Clear();
    RGVictoryDance::GetController()->Clear();
    m_pGroupMan = nullptr;
    m_pGroups = nullptr;
    QebScript::Datum::ShutdownSystem();
    InGameTeamFieldsTest::TearDown();
  }
  // The three teams again in a match of that type; in a mission team 2 is
  // the player's.
  static void Reopen(int32_t iType) {
    MatchSpec::Kill();
    matchspec_test::OpenRepairedForEdit();
    MatchSpec::SetNumTeams(3);
    MatchSpec::SetNumAlliances(3);
    MatchSpec::SetType(static_cast<eMatchType>(iType));
    const char* apszHats[] = {"TopHat", "Crown", ""};
    const char* apszDances[] = {"Jig", "Jig", "Twirl"};
    for (uint32_t t = 0; t < 3; ++t) {
      MatchSpec::SetTeamHeadAttachmentGID(t, apszHats[t]);
      MatchSpec::SetTeamVictoryDanceAnim(t, apszDances[t]);
      MatchSpec::SetTeamIsPlayerTeam(t, iType != 0 && t == 2);
      MatchSpec::SetTeamZarnCount(t, 2);
      MatchSpec::SetNumAllianceTeams(t, 1);
      MatchSpec::SetAllianceTeam(t, 0, t);
    }
    MatchSpecDebug::EndHack();
    MatchSpec::LockMatch();
  }
  template <class Controller>
  void Add(Controller* pController, const char* pszName) {
    ASSERT_EQ(pController->AddGroup(ResourceGroup{1, QebPtr<QebScript::Datum>(m_pGroups->FindChild(pszName))}), S_OK)
        << pszName;
  }
  static XID MakeScene(uint16_t uIndex, const char* pszName) {
    cRM_Resource* pScene = cRM_System::GetInstance()->CreateResource(cRM_System::kTypeScene, uIndex);
    if (pScene == nullptr) return XID();
    pScene->SetFileName(pszName);
    return pScene->GetID();
  }
  struct Model {
    int iAnswer;
    uint32_t uObject;
    std::string strText;  // the head's node, or the dance
    bool bLooping;
  };
  static Model Ask(int (*pfn)(cNDS_Query*), XID context) {
    cNDS_Query query;
    query.m_ContextID = context;
    query.m_TextureParam = 77;  // left from an earlier answer
    const int iAnswer = pfn(&query);
    const cVUZ_String& text = pfn == &NDSPRIMER_MatchTeamHeadObject ? query.m_TextureName2 : query.m_TextureName;
    return {iAnswer, static_cast<uint32_t>(query.m_TextureParam), text.c_str() ? text.c_str() : "",
            query.m_bTextureFlag};
  }

  QebPtr<QebScript::Datum> m_pGroups;
  QebPtr<ResourceGroupMan> m_pGroupMan;
  XID m_HatScene;
  XID m_ZarnScene;
};

TEST_F(InGameTeamModelsTest, EachTeamWearsItsHatUnderHeadsAndTheMissionsPlayerTeamsHatOnEveryRow) {
  ASSERT_TRUE(m_HatScene.IsValid());
  const uint32_t uHat = m_HatScene.ToU32();
  const struct {
    int32_t iType;
    XID context;
    Model expected;
  } kCases[] = {
      {0, Team(1), {1, uHat, "Heads", false}},
      {0, Team(2), {1, 0, "", false}},       // the UI has no model of the crown
      {0, Team(3), {1, 0, "", false}},       // no hat
      {0, Team(0), {1, 0, "", false}},       // no team
      {0, XID(13015, 1), {1, 0, "", false}},
      {0, Team(4), {1, 0, "", false}},       // past the match's teams
      {2, Team(1), {1, 0, "", false}},       // the mission's player team 2 wears none
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << "type " << c.iType << ", context " << c.context.ToU32());
    Reopen(c.iType);
    const Model m = Ask(&NDSPRIMER_MatchTeamHeadObject, c.context);
    EXPECT_EQ(m.iAnswer, c.expected.iAnswer);
    EXPECT_EQ(m.uObject, c.expected.uObject);
    EXPECT_EQ(m.strText, c.expected.strText);
  }
  // A mission whose player team is team 0 puts its top hat on every row.
  Reopen(2);
  MatchSpecDebug::BeginHack();
  MatchSpec::SetTeamIsPlayerTeam(0, true);
  MatchSpecDebug::EndHack();
  EXPECT_EQ(Ask(&NDSPRIMER_MatchTeamHeadObject, Team(2)).uObject, uHat);
  // A drawn network game shows no hat.
  Reopen(0);
  MatchSpec::SetIsNetworkGame(true);
  EndRound(-1);
  EXPECT_EQ(Ask(&NDSPRIMER_MatchTeamHeadObject, Team(1)).uObject, 0u);
  MatchSpec::SetIsNetworkGame(false);
  EXPECT_EQ(Ask(&NDSPRIMER_MatchTeamHeadObject, Team(1)).uObject, uHat);
}

TEST_F(InGameTeamModelsTest, TheDanceIsTheTeamsListedDanceOrLowHealthAfterAFailedMissionOrADraw) {
  ASSERT_TRUE(m_ZarnScene.IsValid());
  const uint32_t uZarn = m_ZarnScene.ToU32();
  Model m = Ask(&NDSPRIMER_MatchTeamDanceObject, Team(1));
  EXPECT_EQ(m.iAnswer, 1);
  EXPECT_EQ(m.uObject, uZarn);
  EXPECT_EQ(m.strText, "Jig");
  EXPECT_TRUE(m.bLooping);
  m = Ask(&NDSPRIMER_MatchTeamDanceObject, Team(3));  // a dance nobody lists
  EXPECT_EQ(m.iAnswer, 1);
  EXPECT_EQ(m.uObject, 77u);
  EXPECT_EQ(Ask(&NDSPRIMER_MatchTeamDanceObject, Team(0)).uObject, 77u);
  // A drawn match: every team shows its low health.
  EndRound(-1);
  m = Ask(&NDSPRIMER_MatchTeamDanceObject, Team(3));
  EXPECT_EQ(m.strText, "LowHealth");
  EXPECT_EQ(m.uObject, uZarn);
  // A mission: a draw dances, a failure shows low health.
  Reopen(2);
  EXPECT_EQ(Ask(&NDSPRIMER_MatchTeamDanceObject, Team(1)).strText, "Jig");
  NUI_Cache::GetInstance()->SetMissionFailed(true);
  EXPECT_EQ(Ask(&NDSPRIMER_MatchTeamDanceObject, Team(1)).strText, "LowHealth");
  // Without the creature model the object is none; without the dances'
  // controller nothing is served.
  cRM_System::GetInstance()->DestroyResource(m_ZarnScene);
  m = Ask(&NDSPRIMER_MatchTeamDanceObject, Team(1));
  EXPECT_EQ(m.iAnswer, 1);
  EXPECT_EQ(m.uObject, 0u);
  EXPECT_FALSE(m.bLooping);
}

}  // namespace
