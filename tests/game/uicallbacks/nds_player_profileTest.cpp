// The profile screen's statistics over a profile of known figures: the
// texts and values of each field, the percentages and ratios (no division
// by zero), the experience against the level brackets, vehicle times, the
// dash of the ranked figures for a too-young gamer, the weapons list and
// icons (an index outside the equipment table shows the blank picture),
// and the profile's own check of the figures it reads.
#include "game/uicallbacks/nds_player_profile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/eventsystem/XID_TypeIDSystem.h"
#include "common/ui/cNDS_Query.h"
#include "common/ui/cNDS_Store.h"
#include "common/ui/cRM_System.h"
#include "common/ui/cVUZ_Filter.h"
#include "game/equipment/EquipEnum.h"
#include "game/input/UserMan.h"
#include "game/netplay/NetServer.h"
#include "game/saves/PlayerProfile.h"
#include "game/saves/ProfileMan.h"
#include "qeb/qebplatform/QebPlatformGamer.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/QebAssertCapture.h"

namespace {

using namespace NDSInterface_player_profile;

constexpr uint64_t kProfileGamer = 0x0110000100000127ull;

PlayerProfile* g_pStatisticsProfile = nullptr;
void* ResolveTestProfile(const XID*) { return g_pStatisticsProfile; }

QebPtr<QebScript::Datum> ParseProfileText(const std::string& strText) {
  return QebScript::Datum::Parse("profile", strText.c_str(), strText.c_str() + strText.size());
}

// Level 2, 200 + 50 experience, ranked 3 won 1 lost 7 kills 2 deaths,
// unranked no games and no deaths, training half done, 3725 s in vehicle 1.
constexpr const char* kStatisticsProfile =
    "Profile = { current_level = 2; current_xp = 200; single_player_xp = 50; training_completition = 0.5;"
    " campaign_completition = 0.25; challenge_completition = 1; ranked_won_games = 3; ranked_lost_games = 1;"
    " ranked_kills = 7; ranked_deaths = 2; unranked_won_games = 0; unranked_lost_games = 0;"
    " unranked_kills = 4; unranked_deaths = 0; highest_rank_achieved = 4;"
    " top_5_most_crafted_weapons = \"2,0,125,126,7\";"
    " VehicleStats = { vehicle = { id = 1; kills = 6; time = 3725; } vehicle = { id = 2; kills = 1; time = 59.5; } }"
    " }";

class NdsPlayerProfileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UserMan::GetInstance()->Clear();
    UserMan::GetInstance()->SetPeep(0, true, Sibling(QebPlatform::Gamer::CreateLocal(kProfileGamer), 0));
    m_pServer = new NetServer;
    m_pProfiles = new ProfileMan;
    QebPtr<QebScript::Datum> pBrackets =
        ParseProfileText("XPLevelBrackets = { Level1 = { XPRequired = 100; } Level2 = { XPRequired = 200; } }");
    m_pProfiles->ReadLevelBrackets(pBrackets.Get());
    QebPtr<QebScript::Datum> pProfile = ParseProfileText(kStatisticsProfile);
    m_Profile.ReadProfileData(pProfile.Get());
    m_Profile.SetAvailable(true);
    g_pStatisticsProfile = &m_Profile;
    XID_TypeIDSystem::GetInstance()->SetSecondaryResolver(kProfileType, &ResolveTestProfile);
  }
  void TearDown() override {
    XID_TypeIDSystem::GetInstance()->SetSecondaryResolver(kProfileType, nullptr);
    g_pStatisticsProfile = nullptr;
    m_pProfiles = nullptr;
    m_pServer = nullptr;
    UserMan::GetInstance()->Clear();
  }
  struct Answer {
    int iAnswer;
    std::string strText;
    int32_t iValue;
    int32_t iSecond;
  };
  static Answer Ask(int (*pfn)(cNDS_Query*), XID context = XID(kProfileType, 1)) {
    cNDS_Query query;
    query.m_ContextID = context;
    query.m_Value = 1234;
    query.m_Value2 = 1234;
    const int iAnswer = pfn(&query);
    EXPECT_EQ(query.m_ResultID, context);
    return {iAnswer, query.m_DisplayText.c_str(), query.m_Value, query.m_Value2};
  }

  QebAssertCapture m_Asserts;
  QebPtr<NetServer> m_pServer;
  QebPtr<ProfileMan> m_pProfiles;
  PlayerProfile m_Profile{kProfileGamer, kProfileGamer};
};

TEST_F(NdsPlayerProfileTest, EachStatisticShowsItsFigure) {
  struct Case {
    const char* pszField;
    int (*pfn)(cNDS_Query*);
    const char* pszText;
    int32_t iValue;
  };
  const Case cases[] = {
      {"level", &NDSPRIMER_ProfileLevel, "2", 2},
      {"progress", &NDSPRIMER_ProfileLevelProgress, "75%", 75},  // 150 of the 200 after the first 100
      {"training", &NDSPRIMER_ProfileTrainingCompletion, "50.00%", 50},
      {"campaign", &NDSPRIMER_ProfileCampaignCompletion, "25.00%", 25},
      {"challenge", &NDSPRIMER_ProfileChallengeCompletion, "100.00%", 100},
      {"highest rank", &NDSPRIMER_ProfileHighestRank, "4", 4},
      {"ranked games", &NDSPRIMER_ProfileRankedGames, "4", 4},
      {"ranked win rate", &NDSPRIMER_ProfileRankedWinRate, "75.00%", 75},
      {"ranked kill ratio", &NDSPRIMER_ProfileRankedKillRatio, "3.50", 3},
      {"unranked games", &NDSPRIMER_ProfileUnrankedGames, "0", 0},
      // No games: answered, nothing set.
      {"unranked win rate", &NDSPRIMER_ProfileUnrankedWinRate, "-", 1234},
      // No deaths: a dash and 0.
      {"unranked kill ratio", &NDSPRIMER_ProfileUnrankedKillRatio, "-", 0},
      {"vehicle 1 uses", &NDSPRIMER_ProfileVehicle1Uses, "6", 6},
      {"vehicle 2 uses", &NDSPRIMER_ProfileVehicle2Uses, "1", 1},
      {"vehicle 3 uses", &NDSPRIMER_ProfileVehicle3Uses, "0", 0},
      {"vehicle 1 time", &NDSPRIMER_ProfileVehicle1Time, "01:02:05", 3725},
      {"vehicle 2 time", &NDSPRIMER_ProfileVehicle2Time, "00:00:59", 59},
      {"experience", &NDSPRIMER_ProfileExperience, "250/300", 250},
  };
  for (const Case& c : cases) {
    const Answer a = Ask(c.pfn);
    EXPECT_EQ(a.iAnswer, 1) << c.pszField;
    EXPECT_EQ(a.strText, c.pszText) << c.pszField;
    EXPECT_EQ(a.iValue, c.iValue) << c.pszField;
  }
  EXPECT_EQ(Ask(&NDSPRIMER_ProfileLevel).iSecond, 0);
  EXPECT_EQ(Ask(&NDSPRIMER_ProfileTrainingCompletion).iSecond, -1);
  // Past the brackets the experience stands alone.
  QebPtr<QebScript::Datum> pHigh = ParseProfileText("Profile = { current_level = 3; current_xp = 900; }");
  m_Profile.ReadProfileData(pHigh.Get());
  EXPECT_EQ(Ask(&NDSPRIMER_ProfileExperience).strText, "900");
  EXPECT_EQ(Ask(&NDSPRIMER_ProfileLevelProgress).strText, "100%");
  // The unserved fields.
  for (int (*pfn)(cNDS_Query*) : {&NDSPRIMER_ProfileStub014D, &NDSPRIMER_ProfileStub014E, &NDSPRIMER_ProfileStub01EA,
                                  &NDSPRIMER_ProfileStub01EB, &NDSPRIMER_ProfileStub01EC}) {
    cNDS_Query query;
    EXPECT_EQ(pfn(&query), 0);
  }
}

// Figures at the edge of what a save holds: a win rate over counts whose
// sum passes 32 bits, a kill ratio and a vehicle time past what an int
// holds, shown whole and held at the limit.
TEST_F(NdsPlayerProfileTest, FiguresPastAnIntAreHeldAtItsLimit) {
  QebPtr<QebScript::Datum> pEdge = ParseProfileText(
      "Profile = { ranked_won_games = 4294967295; ranked_lost_games = 2; ranked_kills = 4000000000; ranked_deaths = 1;"
      " unranked_won_games = 4294967295; unranked_lost_games = 1;"
      " VehicleStats = { vehicle = { id = 1; kills = 1; time = 1000000000000000000000000000000.0; } } }");
  ASSERT_TRUE(pEdge);
  m_Profile.ReadProfileData(pEdge.Get());
  const Answer ranked = Ask(&NDSPRIMER_ProfileRankedWinRate);
  EXPECT_EQ(ranked.strText, "100.00%");
  EXPECT_EQ(ranked.iValue, 100);
  // The sum is 2^32: in 32 bits it would be 0 and show nothing.
  const Answer unranked = Ask(&NDSPRIMER_ProfileUnrankedWinRate);
  EXPECT_EQ(unranked.strText, "100.00%");
  EXPECT_EQ(unranked.iValue, 100);
  const Answer ratio = Ask(&NDSPRIMER_ProfileRankedKillRatio);
  EXPECT_EQ(ratio.strText, "4000000000.00");
  EXPECT_EQ(ratio.iValue, INT32_MAX);
  const Answer time = Ask(&NDSPRIMER_ProfileVehicle1Time);
  EXPECT_EQ(time.iValue, INT32_MAX);
  EXPECT_EQ(time.strText, "1193:02:47");  // 4,294,967 s
}

// Without the web service or a context the statistics show a blank and
// -1; an unavailable profile answers 0; a too-young gamer hides only the
// ranked figures.
TEST_F(NdsPlayerProfileTest, MissingProfilesAndTooYoungGamers) {
  m_Profile.SetAvailable(false);
  EXPECT_EQ(Ask(&NDSPRIMER_ProfileRankedGames).iAnswer, 0);
  const Answer vehicle = Ask(&NDSPRIMER_ProfileVehicle1Time);
  EXPECT_EQ(vehicle.iAnswer, 0);
  EXPECT_EQ(vehicle.strText, "0");
  EXPECT_EQ(vehicle.iValue, 0);
  m_Profile.SetAvailable(true);
  const Answer noContext = Ask(&NDSPRIMER_ProfileLevel, XID(kProfileType, 0));
  EXPECT_EQ(noContext.iAnswer, 0);
  EXPECT_EQ(noContext.strText, " ");
  EXPECT_EQ(noContext.iValue, -1);
  m_pServer = nullptr;
  EXPECT_EQ(Ask(&NDSPRIMER_ProfileLevel).iAnswer, 0);
  m_pServer = new NetServer;
  m_pProfiles = nullptr;
  EXPECT_EQ(Ask(&NDSPRIMER_ProfileLevelProgress).iAnswer, 0);
  EXPECT_EQ(Ask(&NDSPRIMER_ProfileExperience).strText, "250");
  m_pProfiles = new ProfileMan;

  QebPlatform::Gamer young = QebPlatform::Gamer::CreateLocal(kProfileGamer + 1);
  young.InsertBan(QebPlatform::kBanType_TooYoung);
  UserMan::GetInstance()->SetPeep(1, true, Sibling(young, 1));
  for (int (*pfn)(cNDS_Query*) : {&NDSPRIMER_ProfileHighestRank, &NDSPRIMER_ProfileRankedWinRate,
                                  &NDSPRIMER_ProfileUnrankedKillRatio}) {
    const Answer a = Ask(pfn);
    EXPECT_EQ(a.iAnswer, 1);
    EXPECT_EQ(a.strText, "-");
    EXPECT_EQ(a.iValue, -1);
    EXPECT_EQ(a.iSecond, -1);
  }
  EXPECT_EQ(Ask(&NDSPRIMER_ProfileLevel).strText, "2");
}

TEST_F(NdsPlayerProfileTest, TheMostCraftedWeaponsAndTheirIcons) {
  // The icons the cases show, and the blank picture.
  cRM_System* pResources = cRM_System::GetInstance();
  pResources->DestroyAllResources();
  pResources->Reset();
  ASSERT_TRUE(pResources->Initialise(nullptr, 2, false));
  for (uint16_t uIndex : {EquipEnum::GetIconResourceID(2), EquipEnum::GetIconResourceID(125),
                          cNDS_Query::kBlankTextureIndex})
    ASSERT_NE(pResources->CreateResource(cRM_System::kTypeTexture, uIndex), nullptr);
  cNDS_Store store;
  cNDS_Query list;
  list.m_pStore = &store;
  list.m_ContextID = XID(kProfileType, 1);
  ASSERT_EQ(NDSPRIMER_ProfileTopCraftedWeaponList(&list), 5);
  EXPECT_EQ(list.m_ResultID, XID(kProfileType, 1));
  std::vector<uint16_t> indices;
  for (int32_t i = 0; i < store.GetIDList()->GetCount(); ++i) indices.push_back(store.GetIDList()->GetAt(i).GetIndex());
  // 126 is past the table: the profile reads it as no weapon (36).
  EXPECT_EQ(indices, (std::vector<uint16_t>{3, 1, 126, 36, 8}));

  struct Case {
    XID context;
    bool bBlank;
  };
  const XID blank(cNDS_Query::kTextureType, cNDS_Query::kBlankTextureIndex);
  for (const Case& c : {Case{XID(kEquipType, 3), false}, Case{XID(kEquipType, 126), false},
                        Case{XID(kEquipType, 36), true}, Case{XID(kEquipType, 0), true},
                        Case{XID(kEquipType, 127), true}, Case{XID(kEquipType, 600), true},
                        Case{XID(kProfileType, 3), true}}) {
    cNDS_Query icon;
    icon.m_ContextID = c.context;
    EXPECT_EQ(NDSPRIMER_ProfileWeaponIcon(&icon), 1);
    if (c.bBlank)
      EXPECT_EQ(icon.m_TextureID, blank) << c.context.GetIndex();
    else
      EXPECT_EQ(icon.m_TextureID,
                XID(cNDS_Query::kTextureType, EquipEnum::GetIconResourceID(c.context.GetIndex() - 1)))
          << c.context.GetIndex();
  }
  pResources->DestroyAllResources();
  m_Profile.SetAvailable(false);
  cNDS_Store unavailable;
  list.m_pStore = &unavailable;
  EXPECT_EQ(NDSPRIMER_ProfileTopCraftedWeaponList(&list), 0);
}

// Figures read from outside are checked by type and range: a signed,
// fractional, overlong or worded counter reads as 0, a completion outside
// 0 to 1 as 0, a negative vehicle time as 0.
TEST_F(NdsPlayerProfileTest, TheProfileReadsOnlyFiguresOfTheirTypeAndRange) {
  struct Case {
    const char* pszValue;
    uint32_t uWins;
  };
  for (const Case& c : {Case{"17", 17}, Case{"-3", 0}, Case{"2.5", 0}, Case{"4294967295", 4294967295u},
                        Case{"4294967296", 0}, Case{"many", 0}, Case{"", 0}, Case{"12abc", 0}}) {
    const std::string strText = std::string("Profile = { ranked_won_games = \"") + c.pszValue +
                                "\"; training_completition = 1.5; campaign_completition = -0.1;"
                                " challenge_completition = nan; VehicleStats = { vehicle = { id = 1; time = -5; } } }";
    QebPtr<QebScript::Datum> pProfile = ParseProfileText(strText);
    ASSERT_TRUE(pProfile);
    m_Profile.ReadProfileData(pProfile.Get());
    EXPECT_EQ(m_Profile.GetRankedWins(), c.uWins) << c.pszValue;
    EXPECT_EQ(m_Profile.GetTrainingCompletion(), 0.0f);
    EXPECT_EQ(m_Profile.GetCampaignCompletion(), 0.0f);
    EXPECT_EQ(m_Profile.GetChallengeCompletion(), 0.0f);
    EXPECT_EQ(m_Profile.GetVehicleTime(1), 0.0f);
  }
}

}  // namespace
