// The users and rank fields: portal gamers' names (shortened past 16
// bytes), codes in full unsigned 64 bits and second names, lobby and
// leaderboard names, the primary user's entry, the rank points and level
// texts (a dash without a rank service or at the lowest level, the busy
// text while the rank is asked for), rank icons, and the three actions.
#include "game/uicallbacks/nds_user.h"

#include <gtest/gtest.h>

#include <utility>

#include <fstream>
#include <iterator>

#include <string>
#include <vector>

#include "common/ui/cNDS_Query.h"
#include "common/ui/cRM_Resource.h"
#include "qeb/qebscript/Datum.h"
#include "common/ui/cRM_System.h"
#include "game/input/UserMan.h"
#include "game/netplay/NetLeaderboards.h"
#include "game/netplay/NetRank.h"
#include "game/netplay/NetSetup.h"
#include "game/saves/ProfileMan.h"
#include "game/uicallbacks/UICB_SharedFlags.h"
#include "qeb/qebplatform/QebPlatformGamer.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "tests/game/gui/GuiTestTexts.h"
#include "tests/game/matchspec/MatchSpecTestSupport.h"
#include "tests/support/SourceData.h"
#include "tests/game/uicallbacks/TeamFieldsTestSupport.h"

namespace {

using namespace NDSInterface_user;

constexpr uint64_t kPrimaryCode = 0x8000000000000000ull;  // 2^63

std::vector<QebPlatform::Gamer>& TestGamers() {
  static std::vector<QebPlatform::Gamer> s_Gamers;
  return s_Gamers;
}

class NdsUserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TestGamers() = {QebPlatform::Gamer::CreateLocal(42, XtsString("Abcdefghijklmnopqrst")),
                    QebPlatform::Gamer::CreateLocal(kPrimaryCode, XtsString("Prime"))};
    SetGamerSource([] { return TestGamers(); });
    UserMan::GetInstance()->Clear();
    UserMan::GetInstance()->SetPeep(0, true, Sibling(QebPlatform::Gamer::CreateLocal(kPrimaryCode), 0));
    UserMan::SetPrimaryPeep(0);
    GuiTestTexts::Set("FE.Busy.Title", "Busy");
    NetRank::Reset();
    // The shipped awards give the icon names; the thresholds are the test's.
    {
      std::ifstream file(test_support::SourceDataFolder() + "/Scripts/RankAwards.txt");
      const std::string strText((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
      const QebPtr<QebScript::Datum> awards =
          QebScript::Datum::Parse("RankAwards.txt", strText.data(), strText.data() + strText.size());
      ASSERT_TRUE(awards);
      NetRank::ReadAwards(awards.Get());
    }
    const uint32_t thresholds[NetRank::kNumLevels] = {900, 800, 700, 600, 500, 400, 300, 200, 100, 0};
    NetRank::SetThresholds(thresholds);
    teamfieldstest::StartUIResources();
  }
  void TearDown() override {
    cRM_System::GetInstance()->DestroyAllResources();
    m_pProfiles = nullptr;
    m_pRank = nullptr;
    NetRank::Reset();
    GuiTestTexts::Clear();
    SetGamerSource(nullptr);
    UserMan::SetPrimaryPeep(UserMan::kInvalidPeep);
    UserMan::GetInstance()->Clear();
    NetSetup::Destroy();
    gUICB_bUserSelectorRequested = false;
  }
  static std::string Text(int (*pfn)(cNDS_Query*), XID context, int* piAnswer = nullptr, uint32_t uFlags = 0) {
    cNDS_Query query;
    query.m_ContextID = context;
    query.m_Flags = uFlags;
    const int iAnswer = pfn(&query);
    if (piAnswer != nullptr) *piAnswer = iAnswer;
    EXPECT_TRUE(query.m_bDisplayTextLiteral || iAnswer == 0);
    return query.m_DisplayText.c_str();
  }
  static XID MakeIcon(uint16_t uIndex, const char* pszName) {
    cRM_Resource* pIcon = cRM_System::GetInstance()->CreateResource(cRM_System::kTypeTexture, uIndex);
    pIcon->SetFileName(pszName);
    return pIcon->GetID();
  }

  QebAssertCapture m_Asserts;
  QebPtr<NetRank> m_pRank;
  QebPtr<ProfileMan> m_pProfiles;
};

TEST_F(NdsUserTest, NamesCodesAndThePrimaryUser) {
  NetSetup::Create();
  NetSetup::GetInstance()->AddLocalPlayer("Lobbyist");
  NetLeaderboards::GetInstance()->SetEntries({{1, "Leader", 100, 7, 9}});
  struct Case {
    int (*pfn)(cNDS_Query*);
    XID context;
    int iAnswer;
    const char* pszText;
  };
  const Case cases[] = {
      {&NDSPRIMER_UserName, XID(kUserType, 1), 1, "Abcdefghijklmnop..."},
      {&NDSPRIMER_UserName, XID(kUserType, 2), 1, "Prime"},
      {&NDSPRIMER_UserName, XID(kUserType, 3), 0, " "},
      {&NDSPRIMER_UserName, XID(kUserType, 0), 1, " "},
      {&NDSPRIMER_UserName, XID(kGamerIdType, 1), 1, "Lobbyist"},
      // An empty lobby slot.
      {&NDSPRIMER_UserName, XID(kGamerIdType, 2), 0, " "},
      {&NDSPRIMER_UserName, XID(kLeaderboardEntryType, 1), 1, "Leader"},
      {&NDSPRIMER_UserName, XID(kLeaderboardEntryType, 2), 0, " "},
      {&NDSPRIMER_UserName, XID(kTeamType, 1), 1, " "},
      {&NDSPRIMER_UserGamerCode, XID(kUserType, 2), 1, "9223372036854775808"},
      {&NDSPRIMER_UserGamerCode, XID(kTeamType, 1), 1, "42"},
      {&NDSPRIMER_UserGamerCode, XID(kUserType, 3), 0, " "},
      {&NDSPRIMER_UserSecondName, XID(kUserType, 2), 1, "Prime"},
      {&NDSPRIMER_UserSecondName, XID(kUserType, 0), 0, " "},
  };
  for (const Case& c : cases) {
    int iAnswer = -1;
    EXPECT_EQ(Text(c.pfn, c.context, &iAnswer), c.pszText) << c.context.ToU32();
    EXPECT_EQ(iAnswer, c.iAnswer) << c.context.ToU32();
  }

  cNDS_Query primary;
  EXPECT_EQ(NDSPRIMER_PrimaryUser(&primary), 1);
  EXPECT_EQ(primary.m_ResultID, XID(kUserType, 2));
  EXPECT_EQ(primary.m_Value, 1);
  cNDS_Query local;
  EXPECT_EQ(NDSPRIMER_LocalUserEntry(&local), 1);
  EXPECT_EQ(local.m_ResultID, XID(kUserType, 2));
  EXPECT_EQ(local.m_Value, 1);
  // Without the primary user among the gamers.
  TestGamers().pop_back();
  cNDS_Query none;
  EXPECT_EQ(NDSPRIMER_PrimaryUser(&none), 0);
  NetLeaderboards::GetInstance()->SetEntries({});
}

TEST_F(NdsUserTest, RankTextsFollowTheRankService) {
  NetRank::SetPoints(250, 0);
  int iAnswer = 0;
  // No rank service: a dash, never the busy text.
  m_pProfiles = new ProfileMan;
  EXPECT_EQ(Text(&NDSPRIMER_RankPoints, XID(), &iAnswer), "-");
  EXPECT_EQ(iAnswer, 1);
  EXPECT_EQ(Text(&NDSPRIMER_RankLevel, XID()), " ");

  m_pRank = new NetRank;
  // Not yet known: busy while it is asked for (a retry included); asked for
  // by nobody (never, or its read failed, as offline) a dash, not a busy
  // text that would stay for ever; the level blank throughout.
  for (const auto& [uState, pszShown] : {std::pair<uint32_t, const char*>{NetRank::kState_NotLoaded, "-"},
                                         {NetRank::kState_RefreshRequested, "Busy"},
                                         {NetRank::kState_Retry, "Busy"},
                                         {NetRank::kState_Requesting, "Busy"}}) {
    m_pRank->SetState(uState);
    EXPECT_EQ(Text(&NDSPRIMER_RankPoints, XID()), pszShown) << uState;
    EXPECT_EQ(Text(&NDSPRIMER_RankLevelPoints, XID()), pszShown) << uState;
    EXPECT_EQ(Text(&NDSPRIMER_RankLevel, XID()), " ") << uState;
  }

  m_pRank->SetState(NetRank::kState_Ready);
  struct Case {
    uint32_t uPoints;
    const char* pszPoints;
    const char* pszLevelPoints;
    const char* pszLevel;
  };
  for (const Case& c : {Case{250, "250", "200", "8"}, Case{50, "50", "-", "10"}, Case{950, "950", "900", "1"}}) {
    NetRank::SetPoints(c.uPoints, 500);
    EXPECT_EQ(Text(&NDSPRIMER_RankPoints, XID()), c.pszPoints);
    EXPECT_EQ(Text(&NDSPRIMER_RankLevelPoints, XID()), c.pszLevelPoints) << c.uPoints;
    // Without the pending points.
    EXPECT_EQ(Text(&NDSPRIMER_RankLevel, XID()), c.pszLevel) << c.uPoints;
  }
  // Without profiles: a dash.
  m_pProfiles = nullptr;
  EXPECT_EQ(Text(&NDSPRIMER_RankPoints, XID()), "-");
}

TEST_F(NdsUserTest, TheActionsDoOnlyTheirOwnWork) {
  m_pRank = new NetRank;
  cNDS_Query refresh;
  refresh.m_Flags = cNDS_Query::NDSQUERY_USER_ACTION;
  // Busy: nothing changes; idle: a refresh is asked for; ready: nothing.
  m_pRank->SetState(NetRank::kState_Requesting);
  EXPECT_EQ(NDSPRIMER_RefreshRank(&refresh), 1);
  EXPECT_EQ(m_pRank->GetState(), NetRank::kState_Requesting);
  m_pRank->SetState(0);
  cNDS_Query look;
  EXPECT_EQ(NDSPRIMER_RefreshRank(&look), 1);
  EXPECT_EQ(m_pRank->GetState(), 0u);
  EXPECT_EQ(NDSPRIMER_RefreshRank(&refresh), 1);
  EXPECT_EQ(m_pRank->GetState(), NetRank::kState_RefreshRequested);
  m_pRank->SetState(NetRank::kState_Ready);
  EXPECT_EQ(NDSPRIMER_RefreshRank(&refresh), 1);
  EXPECT_EQ(m_pRank->GetState(), NetRank::kState_Ready);

  NetRank::SetPoints(300, 0);
  EXPECT_EQ(NDSPRIMER_AcknowledgeRankPoints(&look), 1);
  EXPECT_EQ(NetRank::GetAcknowledgedPoints(), 0u);
  EXPECT_EQ(NDSPRIMER_AcknowledgeRankPoints(&refresh), 1);
  EXPECT_EQ(NetRank::GetAcknowledgedPoints(), 300u);

  // The selector request raises its flag and touches nothing else.
  EXPECT_EQ(NDSPRIMER_RequestUserSelector(&look), 1);
  EXPECT_FALSE(gUICB_bUserSelectorRequested);
  EXPECT_EQ(NDSPRIMER_RequestUserSelector(&refresh), 1);
  EXPECT_TRUE(gUICB_bUserSelectorRequested);
  EXPECT_EQ(m_pRank->GetState(), NetRank::kState_Ready);
  EXPECT_EQ(NetRank::GetAcknowledgedPoints(), 300u);

  // The unserved fields.
  for (int (*pfn)(cNDS_Query*) : {&NDSPRIMER_UserField68, &NDSPRIMER_UserFieldC9, &NDSPRIMER_UserField1B6})
    EXPECT_EQ(pfn(&refresh), 0);
}

// A user's icon is its rank level's; a team in a local match shows level
// 0's, and a team in a ranked network game its player's level with the
// pending points.
TEST_F(NdsUserTest, RankIconsOfUsersAndTeams) {
  const XID level0 = MakeIcon(3, NetRank::GetRankIconName(0));
  const XID level8 = MakeIcon(4, NetRank::GetRankIconName(8));
  const XID level5 = MakeIcon(5, NetRank::GetRankIconName(5));
  EXPECT_STREQ(NetRank::GetRankIconName(11), NetRank::GetRankIconName(0));
  NetRank::SetPoints(250, 300);
  matchspec_test::OpenRepairedForEdit();
  MatchSpec::SetNumTeams(2);
  struct Case {
    XID context;
    XID texture;
  };
  const XID blank(cNDS_Query::kTextureType, cNDS_Query::kBlankTextureIndex);
  const Case cases[] = {
      {XID(kUserType, 2), level8},  // the primary user, without pending points
      {XID(kUserType, 1), level0},  // another gamer outside a ranked lobby
      {XID(kUserType, 3), blank},   {XID(kTeamType, 1), level0},
      {XID(kTeamType, 3), blank},   {XID(kUserType, 0), blank},
  };
  for (const Case& c : cases) {
    cNDS_Query query;
    EXPECT_EQ((query.m_ContextID = c.context, NDSPRIMER_RankIcon(&query)), 1);
    EXPECT_EQ(query.m_TextureID, c.texture) << c.context.ToU32();
  }
  // A ranked lobby records another gamer's level.
  NetSetup::Create();
  NetSetup::GetInstance()->SetLobbyKind(NetSetup::kLobbyType_RankedTwoPlayer);
  NetSetup::GetInstance()->SetPlayerRank(42, 5);
  cNDS_Query ranked;
  ranked.m_ContextID = XID(kUserType, 1);
  EXPECT_EQ(NDSPRIMER_RankIcon(&ranked), 1);
  EXPECT_EQ(ranked.m_TextureID, level5);
  MatchSpec::Kill();
}

}  // namespace
