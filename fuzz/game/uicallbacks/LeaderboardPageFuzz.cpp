// The leaderboard screen's fields over what the leaderboard service hands
// back: the bytes give the level boards' names (0 to 40 of them), the read's
// filter ("MyScore" or "All"), its rows (0 to 150: rank, score, gamer code
// and name) and the screen's current board and view, any number. Every
// chooser and every row field is primed, shown and activated. The entries
// list holds one place per row kept (at most a hundred) and opens within
// it; a row shows its own name as it stands (never read as a format) and
// its rank and score as numbers; a place off the list shows " ".
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/eventsystem/XID.h"
#include "common/ui/cNDS_Query.h"
#include "common/ui/cNDS_Store.h"
#include "common/ui/cVUZ_Filter.h"
#include "fuzz/support/FuzzByteReader.h"
#include "game/netplay/NetLeaderboards.h"
#include "game/uicallbacks/nds_leaderboard_entry.h"
#include "game/uicallbacks/nds_leaderboards.h"
#include "qeb/xbase/QebAssertCapture.h"

namespace {

constexpr uint16_t kPageBoardContext = 13014, kPageEntryContext = 13027, kPageFilterContext = 13028;

struct BoardShown {
  int iAnswer = 0;
  std::string strText;
  int32_t iValue = 0;
};

BoardShown PrimeBoardField(int (*pfn)(cNDS_Query*), XID context, bool bAction) {
  cNDS_Query query;
  query.m_ContextID = context;
  if (bAction) query.m_Flags |= cNDS_Query::NDSQUERY_USER_ACTION;
  BoardShown shown;
  shown.iAnswer = pfn(&query);
  shown.strText = query.m_DisplayText.c_str();
  shown.iValue = query.m_Value;
  return shown;
}

struct BoardListed {
  int iAnswer = 0;
  int32_t iCount = 0;
  int32_t iCurrent = -1;
};

BoardListed ListBoardField(int (*pfn)(cNDS_Query*)) {
  cNDS_Store store;
  store.SetCurrentIndex(-1);
  cNDS_Query query;
  query.m_pStore = &store;
  BoardListed listed;
  listed.iAnswer = pfn(&query);
  if (const cVUZ_Filter* pList = store.GetIDList()) listed.iCount = pList->GetCount();
  listed.iCurrent = store.GetCurrentIndex();
  return listed;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  if (uSize > (1u << 16)) return 0;
  QebAssertCapture capture;  // a refused read is reported, not fatal
  NetLeaderboards& boards = *NetLeaderboards::GetInstance();
  boards.Reset();
  fuzzsupport::ByteReader in{pData, uSize};

  std::vector<std::string> names(in.Read<uint8_t>() % 41);
  for (std::string& strName : names) strName = in.ReadText(40);
  const bool bMine = (in.Read<uint8_t>() & 1) != 0;
  std::vector<NetLeaderboards::Entry> rows(in.Read<uint8_t>() % 151);
  for (NetLeaderboards::Entry& row : rows) {
    row.iRank = in.Read<int32_t>();
    row.iScore = in.Read<int32_t>();
    row.uGamerCode = in.Read<uint64_t>();
    row.strName = in.ReadText(64);
  }
  const int32_t iBoard = in.Read<int32_t>();
  const int32_t iView = in.Read<int32_t>();

  // The read as the screen makes it (this process has no leaderboard
  // access, so it ends at once), then its rows as the answer gives them.
  bool bWaiting = false;
  boards.RequestScores("Training1", bMine ? "MyScore" : "All", 1, true, bWaiting);
  for (int i = 0; i < 10 && !boards.IsIdle(); ++i) boards.Update();
  boards.SetLevelBoards(names);
  boards.SetEntries(rows);
  boards.SetCurrentBoard(iBoard);
  boards.SetCurrentFilter(iView);

  // The choosers: one place per level board and per view; each place and
  // the ones around them primed and chosen.
  const BoardListed boardList = ListBoardField(&NDSInterface_leaderboards::NDSPRIMER_LeaderboardList);
  if (boardList.iAnswer != static_cast<int>(boards.GetNumLevelBoards()) ||
      boardList.iCount != boardList.iAnswer)
    std::abort();
  for (uint16_t k = 0; k <= boardList.iCount + 1; ++k)
    if (PrimeBoardField(&NDSInterface_leaderboards::NDSPRIMER_LeaderboardName, XID(kPageBoardContext, k),
                        (k & 1) != 0)
            .iAnswer != 1)
      std::abort();
  const BoardListed filterList = ListBoardField(&NDSInterface_leaderboards::NDSPRIMER_LeaderboardFilterList);
  if (filterList.iAnswer != static_cast<int>(NetLeaderboards::GetNumFilters())) std::abort();
  for (uint16_t k = 0; k <= filterList.iCount + 1; ++k) {
    const BoardShown shown = PrimeBoardField(&NDSInterface_leaderboards::NDSPRIMER_LeaderboardFilterName,
                                             XID(kPageFilterContext, k), (k & 1) != 0);
    if (shown.iAnswer != 1 || ((k == 0 || k > filterList.iCount) && shown.strText != " ")) std::abort();
  }

  // The entries: one place per row kept, opening within the list.
  const int32_t iKept = static_cast<int32_t>(std::min<size_t>(rows.size(), NetLeaderboards::kMaxRows));
  const BoardListed entries = ListBoardField(&NDSInterface_leaderboard_entry::NDSPRIMER_LeaderboardEntryList);
  if (entries.iAnswer != iKept || entries.iCount != iKept) std::abort();
  if (bMine && iKept > 0 && (entries.iCurrent < 0 || entries.iCurrent >= iKept)) std::abort();
  for (uint16_t k = 0; k <= iKept + 1; ++k) {
    const bool bRow = k >= 1 && k <= iKept;
    const NetLeaderboards::Entry* pRow = bRow ? &rows[k - 1u] : nullptr;
    const BoardShown name = PrimeBoardField(&NDSInterface_leaderboard_entry::NDSPRIMER_LeaderboardEntryName,
                                            XID(kPageEntryContext, k), true);
    const BoardShown rank = PrimeBoardField(&NDSInterface_leaderboard_entry::NDSPRIMER_LeaderboardEntryRank,
                                            XID(kPageEntryContext, k), false);
    const BoardShown score = PrimeBoardField(&NDSInterface_leaderboard_entry::NDSPRIMER_LeaderboardEntryScore,
                                             XID(kPageEntryContext, k), false);
    const BoardShown time = PrimeBoardField(&NDSInterface_leaderboard_entry::NDSPRIMER_LeaderboardEntryTime,
                                            XID(kPageEntryContext, k), false);
    if (name.iAnswer != 1 || rank.iAnswer != 1 || score.iAnswer != 1 || time.iAnswer != 1) std::abort();
    if (pRow == nullptr) {
      if (name.strText != " " || rank.strText != " " || score.strText != " " || time.strText != " ")
        std::abort();
      continue;
    }
    // A name shows up to a zero byte, as any text the fields show.
    if (name.strText != pRow->strName.substr(0, pRow->strName.find('\0'))) std::abort();
    if (rank.strText != std::to_string(static_cast<uint32_t>(pRow->iRank)) || rank.iValue != pRow->iRank)
      std::abort();
    if (score.strText != std::to_string(static_cast<uint32_t>(pRow->iScore)) || score.iValue != pRow->iScore)
      std::abort();
    if (time.strText.empty() || time.strText.size() > 64) std::abort();
  }
  boards.Reset();
  return 0;
}
