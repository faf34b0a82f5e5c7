/*
 * Turns the rows last read by the leaderboard service into texts and values for the screen. The
 * list primer fills the id list with one id per row, index = position + 1, and the row primers get
 * such an id back as context. EntryOf maps it to the service's entry and blanks the field when
 * there is none, so a row primer writes only when it has an entry. The service is asked again on
 * each query; no entry is kept here.
 */
#include "game/uicallbacks/nds_leaderboard_entry.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "common/eventsystem/XID.h"
#include "common/ui/cNDS_Query.h"
#include "common/ui/cNDS_Store.h"
#include "common/ui/cVI2_CBRegistry.h"
#include "common/ui/cVUZ_Filter.h"
#include "game/gui/StringFormatHelper.h"
#include "game/input/UserMan.h"
#include "game/netplay/NetLeaderboards.h"
#include "qeb/qebplatform/QebPlatformGamer.h"
#include "qeb/xbase/XString.h"

namespace NDSInterface_leaderboard_entry {

namespace {

constexpr uint16_t kContext_LeaderboardEntry = 13027;
// The list's room, whatever the board holds.
constexpr int32_t kListRoom = 101;
// Rows above the user's own on a board read around the user.
constexpr int32_t kRowsAboveMine = 5;

// The entry of the query's context, or null (then the field is blanked).
const NetLeaderboards::Entry* EntryOf(cNDS_Query* pQuery) {
  pQuery->m_ResultID = pQuery->m_ContextID;
  const NetLeaderboards* pBoards = NetLeaderboards::GetInstance();
  const XID context = pQuery->m_ContextID;
  const NetLeaderboards::Entry* pEntry = nullptr;
  // Index 0 is refused before the subtraction, which would otherwise wrap to the largest unsigned
  // number; index 3 reads entry 2.
  if (context.GetType() == kContext_LeaderboardEntry && context.GetIndex() != 0 && pBoards != nullptr)
    pEntry = pBoards->GetEntry(context.GetIndex() - 1u);
  if (pEntry == nullptr) {
    // Text and both values are reset together, so a missing row shows neither an old name nor an
    // old number.
    pQuery->m_DisplayText = " ";
    pQuery->m_bDisplayTextLiteral = true;
    pQuery->m_Value = 0;
    pQuery->m_Value2 = 0;
  }
  return pEntry;
}

void Literal(cNDS_Query* pQuery, const char* pszText) {
  pQuery->m_DisplayText = pszText;
  pQuery->m_bDisplayTextLiteral = true;
}

void Unsigned(cNDS_Query* pQuery, int32_t iValue) {
  // Ten digits are the most a 32-bit unsigned number needs, so 16 characters hold it with its end
  // mark.
  char szText[16];
  std::snprintf(szText, sizeof(szText), "%u", static_cast<unsigned>(iValue));
  Literal(pQuery, szText);
  pQuery->m_Value = iValue;
}

}  // namespace

int NDSPRIMER_LeaderboardEntryName(cNDS_Query* pQuery) {
  // The row primers answer 1 in all cases, even for a null query or a missing entry; the blanked
  // text is the only sign of a missing row.
  if (pQuery == nullptr) return 1;
  if (const NetLeaderboards::Entry* pEntry = EntryOf(pQuery)) {
    Literal(pQuery, pEntry->strName.c_str());
    pQuery->m_Value = 0;
    pQuery->m_Value2 = 0;
  }
  return 1;
}

int NDSPRIMER_LeaderboardEntryRank(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 1;
  if (const NetLeaderboards::Entry* pEntry = EntryOf(pQuery)) Unsigned(pQuery, pEntry->iRank);
  return 1;
}

// The score as a time of milliseconds: "mm:ss.hh".
int NDSPRIMER_LeaderboardEntryTime(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 1;
  if (const NetLeaderboards::Entry* pEntry = EntryOf(pQuery)) {
    XString strTime;
    StringFormatHelper::FormatTime(static_cast<uint32_t>(pEntry->iScore), strTime, 2);
    Literal(pQuery, strTime.c_str());
    pQuery->m_Value = pEntry->iScore;
  }
  return 1;
}

int NDSPRIMER_LeaderboardEntryScore(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 1;
  if (const NetLeaderboards::Entry* pEntry = EntryOf(pQuery)) Unsigned(pQuery, pEntry->iScore);
  return 1;
}

// The downloaded rows; a board read around the user opens with the user's
// row sixth from the top (or as low as it can be).
int NDSPRIMER_LeaderboardEntryList(cNDS_Query* pQuery) {
  const NetLeaderboards* pBoards = NetLeaderboards::GetInstance();
  if (pQuery == nullptr || pBoards == nullptr || pQuery->m_pStore == nullptr) return 0;
  // The result is cleared first, so an empty board leaves the null id rather than one from an
  // earlier query.
  pQuery->m_ResultID = XID();
  if (!pQuery->m_pStore->CreateIDStore()) return 0;
  cVUZ_Filter* pList = pQuery->m_pStore->GetIDList();
  if (pList == nullptr) return 0;
  // A fresh list is empty and zeroed: an empty board leaves it so.
  pList->Allocate(kListRoom);
  const int32_t n = static_cast<int32_t>(pBoards->GetCount());
  if (n == 0) return 0;
  const bool bMine = pBoards->GetFilterName() == "MyScore";
  std::string strName;
  if (bMine) {
    const XtsString name = UserMan::GetPeepSibling(UserMan::GetPrimaryPeep()).GetGamer().GetName();
    // The name's text may be null, which std::string must not be given; strName then stays empty.
    if (name.GetText() != nullptr) strName = name.GetText();
  }
  int32_t iMine = -1;
  for (int32_t i = 0; i < n; ++i) {
    pList->Add(XID(kContext_LeaderboardEntry, static_cast<uint16_t>(i + 1)));
    const NetLeaderboards::Entry* pEntry = pBoards->GetEntry(static_cast<uint32_t>(i));
    // The user's row is found by name, and the test on iMine keeps the first match.
    if (bMine && iMine < 0 && pEntry != nullptr && pEntry->strName == strName) iMine = i;
  }
  int32_t iFirst = 0;
  if (bMine) {
    // With the user at position 12 the list opens at 7, five rows above; at position 3 the
    // difference is negative and it opens at 0. A user who is not on the board also gets 0.
    iFirst = iMine < 0 ? 0 : std::max(iMine - kRowsAboveMine, 0);
    pQuery->m_pStore->SetCurrentIndex(iFirst);
  }
  // The result names the opening row, index = position + 1, so an opening position of 7 gives
  // index 8.
  pQuery->m_ResultID = XID(kContext_LeaderboardEntry, static_cast<uint16_t>(iFirst + 1));
  return pList->GetCount();
}

// The header declares this array extern with its size, so a new row needs the 5 changed in both
// places.
const NDS_PrimerRow kPrimers[5] = {
    {&NDSPRIMER_LeaderboardEntryName, kFieldLeaderboardEntryName},
    {&NDSPRIMER_LeaderboardEntryRank, kFieldLeaderboardEntryRank},
    {&NDSPRIMER_LeaderboardEntryTime, kFieldLeaderboardEntryTime},
    {&NDSPRIMER_LeaderboardEntryScore, kFieldLeaderboardEntryScore},
    {&NDSPRIMER_LeaderboardEntryList, kFieldLeaderboardEntryList},
};

bool __RegisterInterface(cVI2_CBRegistry& reg) {
  NDS_RegisterPrimers(reg, kPrimers);
  return true;
}

}  // namespace NDSInterface_leaderboard_entry
