// The found games page and the match search page: the list in each sort
// mode (equal keys keep their found order), the headers' toggles, the
// columns of a found game and of a context that is none, what a gamer kept
// from user-made content sees, the join and what refuses it, the filter
// radios and the search's start.
#include "game/uicallbacks/nds_network_game.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/ui/cNDS_Query.h"
#include "common/ui/cNDS_Store.h"
#include "common/ui/cVUZ_Filter.h"
#include "game/frontend/NUI_Cache.h"
#include "game/netplay/NetSetup.h"
#include "tests/support/FoundGames.h"
#include "qeb/xbase/QebAssertCapture.h"

namespace {

using namespace NDSInterface_network_game;
using test_support::FoundGame;

class NdsNetworkGameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    NUI_Cache::Create();
    NetSetup::Create();
  }
  void TearDown() override {
    NetSetup::Destroy();
    NUI_Cache::Destroy();
  }
  static NetSetup& Net() { return *NetSetup::GetInstance(); }
  static uint32_t& SortMode() { return NUI_Cache::GetInstance()->m_LobbyListSortMode; }
  // The slots column of each listed game, in list order.
  static std::vector<std::string> Listed() {
    cNDS_Store store;
    cNDS_Query query;
    query.m_pStore = &store;
    const int iCount = NDSPRIMER_FoundGameList(&query);
    std::vector<std::string> shown;
    cVUZ_Filter* pList = store.GetIDList();
    EXPECT_NE(pList, nullptr);
    if (pList == nullptr) return shown;
    EXPECT_EQ(iCount, pList->GetCount());
    for (int32_t i = 0; i < pList->GetCount(); ++i) {
      cNDS_Query slots;
      slots.m_ContextID = pList->GetAt(i);
      EXPECT_EQ(slots.m_ContextID.GetType(), GAME_NETWORK_GAME);
      EXPECT_EQ(NDSPRIMER_FoundGameSlots(&slots), 1);
      cNDS_Query host;
      host.m_ContextID = pList->GetAt(i);
      NDSPRIMER_FoundGameHostName(&host);
      shown.push_back(std::string(slots.m_DisplayText.c_str()) + " " + host.m_DisplayText.c_str());
    }
    return shown;
  }
  static void Press(int (*pfn)(cNDS_Query*), XID context = XID()) {
    cNDS_Query query;
    query.m_ContextID = context;
    query.m_Flags = cNDS_Query::NDSQUERY_USER_ACTION;
    EXPECT_EQ(pfn(&query), 1);
  }
  QebAssertCapture m_Asserts;
};

TEST_F(NdsNetworkGameTest, EachSortModeOrdersTheFoundGamesAndEqualKeysKeepTheirFoundOrder) {
  Net().SetFoundMatches({FoundGame(3, 6, "A", "beginner", "Arctic"), FoundGame(1, 4, "B", "Pro", "desert"),
                         FoundGame(2, 2, "C", "BEGINNER", "Beach")});
  struct Row {
    uint32_t uMode;
    std::vector<std::string> order;
  } const kRows[] = {
      {0, {"3/6 A", "1/4 B", "2/2 C"}}, {1, {"1/4 B", "2/2 C", "3/6 A"}}, {4, {"3/6 A", "2/2 C", "1/4 B"}},
      // "beginner" and "BEGINNER" are one name, in their found order both
      // ways.
      {2, {"3/6 A", "2/2 C", "1/4 B"}}, {5, {"1/4 B", "3/6 A", "2/2 C"}},
      {3, {"3/6 A", "2/2 C", "1/4 B"}}, {6, {"1/4 B", "2/2 C", "3/6 A"}},
      // A mode no header sets orders nothing.
      {7, {"3/6 A", "1/4 B", "2/2 C"}},
  };
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.uMode);
    SortMode() = row.uMode;
    EXPECT_EQ(Listed(), row.order);
  }
}

TEST_F(NdsNetworkGameTest, AHeaderStartsAscendingFromAnotherKeyAndFlipsOnItsOwn) {
  struct Step {
    int (*pfn)(cNDS_Query*);
    uint32_t uMode;
  } const kSteps[] = {{&NDSPRIMER_FoundGameSortByMap, 3},    {&NDSPRIMER_FoundGameSortBySlots, 1},
                      {&NDSPRIMER_FoundGameSortBySlots, 4},  {&NDSPRIMER_FoundGameSortBySlots, 1},
                      {&NDSPRIMER_FoundGameSortByScheme, 2}, {&NDSPRIMER_FoundGameSortByScheme, 5},
                      {&NDSPRIMER_FoundGameSortByMap, 3},    {&NDSPRIMER_FoundGameSortByMap, 6},
                      {&NDSPRIMER_FoundGameSortClear, 0}};
  for (const Step& step : kSteps) {
    Press(step.pfn);
    EXPECT_EQ(SortMode(), step.uMode);
  }
  // Without the user's action nothing changes.
  SortMode() = 4;
  cNDS_Query read;
  EXPECT_EQ(NDSPRIMER_FoundGameSortBySlots(&read), 1);
  EXPECT_EQ(SortMode(), 4u);
}

TEST_F(NdsNetworkGameTest, TheColumnsOfAFoundGameAndOfAContextThatIsNone) {
  Net().SetFoundMatches({FoundGame(3, 6, "Host%s%n", "Scheme.Custom", "Arctic")});
  cNDS_Query slots;
  slots.m_ContextID = XID(GAME_NETWORK_GAME, 1);
  EXPECT_EQ(NDSPRIMER_FoundGameSlots(&slots), 1);
  EXPECT_STREQ(slots.m_DisplayText.c_str(), "3/6");
  EXPECT_EQ(slots.m_Value, 3);
  EXPECT_EQ(slots.m_ResultID, slots.m_ContextID);
  cNDS_Query host;
  host.m_ContextID = XID(GAME_NETWORK_GAME, 1);
  NDSPRIMER_FoundGameHostName(&host);
  EXPECT_STREQ(host.m_DisplayText.c_str(), "Host%s%n");  // text, never a format
  cNDS_Query scheme;
  scheme.m_ContextID = XID(GAME_NETWORK_GAME, 1);
  NDSPRIMER_FoundGameSchemeName(&scheme);
  EXPECT_STREQ(scheme.m_DisplayText.c_str(), "Scheme.Custom");
  EXPECT_STREQ(scheme.m_TitleToken.c_str(), "Scheme.Custom");

  for (const XID context : {XID(GAME_NETWORK_GAME, 0), XID(GAME_NETWORK_GAME, 2), XID(13007, 1)}) {
    SCOPED_TRACE(context.ToU32());
    for (int (*pfn)(cNDS_Query*) : {&NDSPRIMER_FoundGameSlots, &NDSPRIMER_FoundGameHostName,
                                    &NDSPRIMER_FoundGameSchemeName, &NDSPRIMER_FoundGameMapName}) {
      cNDS_Query query;
      query.m_ContextID = context;
      EXPECT_EQ(pfn(&query), 1);
      EXPECT_STREQ(query.m_DisplayText.c_str(), " ");
      EXPECT_TRUE(query.m_bDisplayTextLiteral);
      EXPECT_EQ(query.m_Value, 0);
    }
  }
}

TEST_F(NdsNetworkGameTest, AttributesOfTheWrongTypeOrImpossibleSlotCountsShowNoCount) {
  struct Row {
    QebPlatform::Match match;
    const char* pszSlots;
    const char* pszTaken;
  } const kRows[] = {
      {FoundGame(2, 6, "A", "S", "M"), "2/6", "2"},
      {FoundGame(7, 8, "A", "S", "M"), "", ""},  // beyond a lobby's six
      {FoundGame(5, 4, "A", "S", "M"), "", "5"},  // more taken than there are
      {test_support::FoundGameOfStrings("2", "6"), "", ""},
  };
  for (const Row& row : kRows) {
    const QebPlatform::Docket data = row.match.GetAppletMatchData();
    EXPECT_STREQ(NetSetup::FoundGameText(data, 0).c_str(), row.pszSlots);
    EXPECT_STREQ(NetSetup::FoundGameText(data, 4).c_str(), row.pszTaken);
  }
  // The string columns of a game whose data has none are empty.
  EXPECT_STREQ(NetSetup::FoundGameText(QebPlatform::Docket(), 1).c_str(), "");
  EXPECT_EQ(m_Asserts.Count(), 0u);
  // An index past the list is reported and empty.
  EXPECT_STREQ(Net().GetFoundGameText(0, 1).c_str(), "");
  EXPECT_EQ(m_Asserts.Count(), 1u);
}

TEST_F(NdsNetworkGameTest, AJoinStartsOnlyForAFoundGameWhileIdleAndClearsTheSortMode) {
  Net().SetFoundMatches({FoundGame(1, 2, "A", "S", "M")});
  SortMode() = 4;
  // Not a found game, or no user action: no join, the sort kept.
  Press(&NDSPRIMER_FoundGameJoin, XID(GAME_NETWORK_GAME, 2));
  Press(&NDSPRIMER_FoundGameJoin, XID(13007, 1));
  cNDS_Query read;
  read.m_ContextID = XID(GAME_NETWORK_GAME, 1);
  EXPECT_EQ(NDSPRIMER_FoundGameJoin(&read), 1);
  EXPECT_FALSE(Net().IsBusy());
  EXPECT_EQ(SortMode(), 4u);
  // Busy: ignored, the sort kept.
  ASSERT_TRUE(Net().StartLobbySearch());
  Press(&NDSPRIMER_FoundGameJoin, XID(GAME_NETWORK_GAME, 1));
  EXPECT_EQ(Net().GetOperation(), NetSetup::kState_LobbySearchStart);
  EXPECT_EQ(SortMode(), 4u);
  Net().SetState(NetSetup::kState_Idle);
  Press(&NDSPRIMER_FoundGameJoin, XID(GAME_NETWORK_GAME, 1));
  EXPECT_EQ(Net().GetOperation(), NetSetup::kState_JoinFound);
  EXPECT_EQ(SortMode(), 0u);
}

TEST_F(NdsNetworkGameTest, TheRadiosAreExclusiveWithinTheirGroupAndTheStartPublishesTheRequest) {
  uint8_t* pRequest = Net().EditQuickMatchRequest();
  for (uint32_t i = 0; i < NetSetup::kQuickMatchRequestSize; ++i) pRequest[i] = 1;
  Press(&NDSPRIMER_MatchFilterPlayers4);
  Press(&NDSPRIMER_MatchFilterPro);
  const uint8_t kExpected[NetSetup::kQuickMatchRequestSize] = {0, 1, 0, 1, 0, 1, 1, 1, 0, 1, 1, 1};
  for (uint32_t i = 0; i < NetSetup::kQuickMatchRequestSize; ++i) EXPECT_EQ(pRequest[i], kExpected[i]) << i;
  cNDS_Query six;
  EXPECT_EQ(NDSPRIMER_MatchFilterPlayers6(&six), 1);
  EXPECT_EQ(six.m_Value, 0);
  cNDS_Query four;
  EXPECT_EQ(NDSPRIMER_MatchFilterPlayers4(&four), 1);
  EXPECT_EQ(four.m_Value, 1);

  Press(&NDSPRIMER_MatchSearchStart);
  EXPECT_EQ(Net().GetNetGameType(), 2u);
  EXPECT_EQ(Net().GetWantedPlayerCount(), 4u);
  EXPECT_EQ(Net().GetLobbyState().NumPlayers4, 1);
  EXPECT_EQ(Net().GetLobbyState().SchemePro, 1);
  EXPECT_EQ(Net().GetLobbyState().SchemeBeginner, 0);

  NetSetup::Destroy();
  for (const NDS_PrimerRow& row : NDSInterface_network_game::kPrimers) {
    if (row.uIndex >= kFieldFoundGameSortBySlots && row.uIndex <= kFieldFoundGameSortClear) continue;
    if (row.uIndex == kFieldFoundGameEmpty) continue;
    if (row.uIndex >= kFieldFoundGameSlots && row.uIndex <= kFieldFoundGameMapName) continue;
    cNDS_Store store;
    cNDS_Query query;
    query.m_pStore = &store;
    query.m_Flags = cNDS_Query::NDSQUERY_USER_ACTION;
    EXPECT_EQ(row.pfn(&query), 0) << row.uIndex;
  }
  for (const NDS_PrimerRow& row : NDSInterface_network_game::kPrimers) EXPECT_EQ(row.pfn(nullptr), 0) << row.uIndex;
}

}  // namespace
