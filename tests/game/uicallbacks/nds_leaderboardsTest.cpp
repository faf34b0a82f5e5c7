// The leaderboard screen's fields: the board and filter choosers over the
// leaderboard service's boards and six filters, and the rows of its last
// read, a board read around the user opening on the user's row.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/eventsystem/XID.h"
#include "common/ui/cNDS_Query.h"
#include "common/ui/cNDS_Store.h"
#include "common/ui/cVUZ_Filter.h"
#include "game/app/GuiTextLib.h"
#include "game/input/UserMan.h"
#include "game/netplay/NetLeaderboards.h"
#include "game/uicallbacks/nds_leaderboard_entry.h"
#include "game/uicallbacks/nds_leaderboards.h"
#include "tests/game/uicallbacks/TeamFieldsTestSupport.h"

namespace nds_leaderboards_test {

using namespace NDSInterface_leaderboards;
using namespace NDSInterface_leaderboard_entry;

constexpr uint16_t kBoard = 13014, kEntry = 13027, kFilter = 13028;

using teamfieldstest::ListResult;
using teamfieldstest::RunList;

std::vector<XID> Ids(uint16_t uType, uint16_t uCount) {
  std::vector<XID> ids;
  for (uint16_t i = 1; i <= uCount; ++i) ids.push_back(XID(uType, i));
  return ids;
}

struct Shown {
  int iAnswer = 0;
  std::string strText, strKey;
  bool bLiteral = false;
  int32_t iValue = -99, iValue2 = -99;
  XID result;
};

Shown Prime(int (*pfn)(cNDS_Query*), XID context, bool bAction = false) {
  cNDS_Query query;
  query.m_ContextID = context;
  query.m_Value = 42;
  query.m_Value2 = 43;
  if (bAction) query.m_Flags |= cNDS_Query::NDSQUERY_USER_ACTION;
  Shown s;
  s.iAnswer = pfn(&query);
  s.strText = query.m_DisplayText.c_str();
  s.strKey = query.m_TitleToken.c_str();
  s.bLiteral = query.m_bDisplayTextLiteral;
  s.iValue = query.m_Value;
  s.iValue2 = query.m_Value2;
  s.result = query.m_ResultID;
  return s;
}

class NdsLeaderboardsTest : public teamfieldstest::TeamFieldsTest {
 protected:
  void SetUp() override {
    TeamFieldsTest::SetUp();
    Boards().Reset();
  }
  void TearDown() override {
    Boards().Reset();
    TeamFieldsTest::TearDown();
  }
  static NetLeaderboards& Boards() { return *NetLeaderboards::GetInstance(); }
  // The service idle after a read of a board with the filter, holding the
  // rows (this machine has no leaderboard access: the read ends there).
  static void Read(const char* pszFilter, const std::vector<NetLeaderboards::Entry>& rows) {
    bool bWaiting = false;
    Boards().RequestScores("Training1", pszFilter, 1, true, bWaiting);
    for (int i = 0; i < 10 && !Boards().IsIdle(); ++i) Boards().Update();
    ASSERT_TRUE(Boards().IsIdle());
    Boards().SetEntries(rows);
  }
  static std::string MyName() {
    const XtsString name = UserMan::GetPeepSibling(UserMan::GetPrimaryPeep()).GetGamer().GetName();
    return name.GetText() != nullptr ? name.GetText() : "";
  }
};

// Three level boards (the monthly twin is not one): four places, the three
// boards, the current board current; choosing a board only stores it.
TEST_F(NdsLeaderboardsTest, TheBoardChooserListsTheLevelBoardsWithTheCurrentOneChosen) {
  Boards().SetLevelBoards({"Training1", "Training1Monthly", "Campaign1", "Challenge1"});
  Boards().SetCurrentBoard(2);
  const ListResult list = RunList(&NDSPRIMER_LeaderboardList);
  EXPECT_EQ(list.iAnswer, 3);
  EXPECT_EQ(list.ids, Ids(kBoard, 3));
  EXPECT_EQ(list.iAllocated, 4);
  EXPECT_EQ(list.iCurrent, 2);

  const uint32_t uReads = Boards().GetRequestCount();
  const Shown chosen = Prime(&NDSPRIMER_LeaderboardName, XID(kBoard, 2), true);
  EXPECT_EQ(chosen.iAnswer, 1);
  EXPECT_EQ(chosen.strKey, "Campaign1");
  EXPECT_EQ(chosen.result, XID(kBoard, 2));
  EXPECT_EQ(Boards().GetCurrentBoard(), 1);
  EXPECT_EQ(Boards().GetRequestCount(), uReads);
  EXPECT_EQ(RunList(&NDSPRIMER_LeaderboardList).iCurrent, 1);

  // Past the list: no key; another type or index 0: " ".
  EXPECT_EQ(Prime(&NDSPRIMER_LeaderboardName, XID(kBoard, 9)).strKey, "");
  for (const XID other : {XID(kBoard, 0), XID(kFilter, 1)}) {
    const Shown blank = Prime(&NDSPRIMER_LeaderboardName, other, true);
    EXPECT_EQ(blank.iAnswer, 1);
    EXPECT_EQ(blank.strText, " ");
    EXPECT_TRUE(blank.bLiteral);
  }
  EXPECT_EQ(Boards().GetCurrentBoard(), 1);
}

// Always six filters; the entry of index 5 makes filter 4 current (around
// the user's own score, monthly) and shows its localised text.
TEST_F(NdsLeaderboardsTest, TheFilterChooserAlwaysHoldsSixFiltersAndChoosesOne) {
  const ListResult list = RunList(&NDSPRIMER_LeaderboardFilterList);
  EXPECT_EQ(list.iAnswer, 6);
  EXPECT_EQ(list.ids, Ids(kFilter, 6));
  EXPECT_EQ(list.iCurrent, 0);

  const Shown chosen = Prime(&NDSPRIMER_LeaderboardFilterName, XID(kFilter, 5), true);
  EXPECT_EQ(chosen.iAnswer, 1);
  EXPECT_EQ(Boards().GetCurrentFilter(), 4);
  EXPECT_EQ(chosen.strText, GuiTextLib::GetText("FE.LeaderboardsMonthly.You").c_str());
  EXPECT_TRUE(chosen.bLiteral);
  const NetLeaderboards::Filter* pFilter = NetLeaderboards::GetFilter(4);
  ASSERT_NE(pFilter, nullptr);
  EXPECT_STREQ(pFilter->pszText, "MyScore");
  EXPECT_TRUE(pFilter->bMonthly);
  EXPECT_EQ(RunList(&NDSPRIMER_LeaderboardFilterList).iCurrent, 4);

  for (const XID other : {XID(kBoard, 1), XID(kFilter, 0), XID(kFilter, 7)}) {
    const Shown blank = Prime(&NDSPRIMER_LeaderboardFilterName, other, true);
    EXPECT_EQ(blank.strText, " ");
    EXPECT_EQ(blank.iAnswer, 1);
  }
  EXPECT_EQ(Boards().GetCurrentFilter(), 4);
}

// A board read around the user opens with the user's row sixth from the
// top, or as low as it can be; any other read opens at the first row.
TEST_F(NdsLeaderboardsTest, AMyScoreBoardOpensOnTheUsersRow) {
  const struct {
    int iMine;
    int32_t iFirst;
  } kCases[] = {{2, 0}, {12, 7}, {5, 0}, {-1, 0}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.iMine);
    std::vector<NetLeaderboards::Entry> rows;
    for (int i = 0; i < 20; ++i)
      rows.push_back({i + 1, i == c.iMine ? MyName() : "Other" + std::to_string(i), 1000 * (i + 1), 0, 0});
    Read("MyScore", rows);
    const ListResult list = RunList(&NDSPRIMER_LeaderboardEntryList);
    EXPECT_EQ(list.iAnswer, 20);
    EXPECT_EQ(list.ids, Ids(kEntry, 20));
    EXPECT_EQ(list.iAllocated, 101);
    EXPECT_EQ(list.iCurrent, c.iFirst);
    EXPECT_EQ(list.result, XID(kEntry, static_cast<uint16_t>(c.iFirst + 1)));
  }
  Read("All", {{1, MyName(), 5, 0, 0}, {2, "B", 6, 0, 0}});
  const ListResult all = RunList(&NDSPRIMER_LeaderboardEntryList);
  EXPECT_EQ(all.iAnswer, 2);
  EXPECT_EQ(all.iCurrent, -1);  // left as it was
  EXPECT_EQ(all.result, XID(kEntry, 1));

  // An empty board: an empty list and 0; no service store: 0.
  Read("All", {});
  const ListResult empty = RunList(&NDSPRIMER_LeaderboardEntryList);
  EXPECT_EQ(empty.iAnswer, 0);
  EXPECT_TRUE(empty.ids.empty());
  cNDS_Query noStore;
  EXPECT_EQ(NDSPRIMER_LeaderboardEntryList(&noStore), 0);
  EXPECT_EQ(NDSPRIMER_LeaderboardEntryList(nullptr), 0);
}

// A row's name, rank, score and time; a context that names no row blanks
// every field.
TEST_F(NdsLeaderboardsTest, EachRowShowsItsNameRankScoreAndTime) {
  Read("All", {{3, "Zed", 65430, 0, 0}, {4, "", 7, 0, 0}});
  const Shown name = Prime(&NDSPRIMER_LeaderboardEntryName, XID(kEntry, 1));
  EXPECT_EQ(name.strText, "Zed");
  EXPECT_EQ(name.iValue, 0);
  EXPECT_EQ(name.iValue2, 0);
  EXPECT_EQ(name.result, XID(kEntry, 1));
  EXPECT_EQ(Prime(&NDSPRIMER_LeaderboardEntryName, XID(kEntry, 2)).strText, "");
  const Shown rank = Prime(&NDSPRIMER_LeaderboardEntryRank, XID(kEntry, 1));
  EXPECT_EQ(rank.strText, "3");
  EXPECT_EQ(rank.iValue, 3);
  const Shown score = Prime(&NDSPRIMER_LeaderboardEntryScore, XID(kEntry, 1));
  EXPECT_EQ(score.strText, "65430");
  EXPECT_EQ(score.iValue, 65430);
  const Shown time = Prime(&NDSPRIMER_LeaderboardEntryTime, XID(kEntry, 1));
  EXPECT_EQ(time.strText, "01:05.43");
  EXPECT_EQ(time.iValue, 65430);
  for (int (*pfn)(cNDS_Query*) : {&NDSPRIMER_LeaderboardEntryName, &NDSPRIMER_LeaderboardEntryRank,
                                  &NDSPRIMER_LeaderboardEntryTime, &NDSPRIMER_LeaderboardEntryScore})
    for (const XID other : {XID(kEntry, 0), XID(kEntry, 3), XID(kBoard, 1)}) {
      const Shown blank = Prime(pfn, other);
      EXPECT_EQ(blank.iAnswer, 1);
      EXPECT_EQ(blank.strText, " ");
      EXPECT_TRUE(blank.bLiteral);
      EXPECT_EQ(blank.iValue, 0);
      EXPECT_EQ(blank.iValue2, 0);
      EXPECT_EQ(blank.result, other);
    }
}

}  // namespace nds_leaderboards_test
