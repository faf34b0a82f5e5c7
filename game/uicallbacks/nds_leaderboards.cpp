/*
 * Serves the two choosers of the leaderboard screen, one for boards and one for filters.
 * ChoiceList fills either list, with small functions that give the count and the current choice. A
 * name primer gets an entry back as context, stores it as the current choice if the query is a
 * user action, and then gives its text. The choices themselves live in the leaderboard service,
 * which is how the next list query finds the right entry to mark.
 */
#include "game/uicallbacks/nds_leaderboards.h"

#include "common/eventsystem/XID.h"
#include "common/ui/cNDS_Query.h"
#include "common/ui/cNDS_Store.h"
#include "common/ui/cVI2_CBRegistry.h"
#include "common/ui/cVUZ_Filter.h"
#include "game/app/GuiTextLib.h"
#include "game/netplay/NetLeaderboards.h"

namespace NDSInterface_leaderboards {

namespace {

constexpr uint16_t kContext_Leaderboard = 13014;
constexpr uint16_t kContext_LeaderboardFilter = 13028;

// The chooser's list: (type, i + 1) for i below n, the chosen one current.
int ChoiceList(cNDS_Query* pQuery, uint16_t uType, int32_t (*pfnCount)(const NetLeaderboards&),
               int32_t (*pfnCurrent)(const NetLeaderboards&)) {
  // CreateIDStore comes last in the test, since it needs the query and its store to be there, and
  // GetIDList is asked only after it has succeeded.
  const NetLeaderboards* pBoards = NetLeaderboards::GetInstance();
  if (pQuery == nullptr || pBoards == nullptr || pQuery->m_pStore == nullptr || !pQuery->m_pStore->CreateIDStore())
    return 0;
  const int32_t n = pfnCount(*pBoards);
  cVUZ_Filter* pList = pQuery->m_pStore->GetIDList();
  if (pList == nullptr) return 0;
  pList->Allocate(n + 1);
  // The index is 16 bits wide and 0 stands for no entry, so i + 1 may reach 65535 at most; one
  // more would wrap to 0. A refused Add ends the filling, and the count returned is that of the
  // list, not n.
  for (int32_t i = 0; i < n && i < 0xFFFF; ++i)
    if (!pList->Add(XID(uType, static_cast<uint16_t>(i + 1)))) break;
  // The current index counts from 0, unlike the entries' ids: current board 2 is the entry with
  // index 3.
  pQuery->m_pStore->SetCurrentIndex(pfnCurrent(*pBoards));
  return pList->GetCount();
}

// The entry k of a chooser of that type (0: none), and the service.
int32_t ChoiceOf(const cNDS_Query* pQuery, uint16_t uType) {
  // A context of the other chooser's type counts as no entry, so a filter id cannot pick a board.
  return pQuery->m_ContextID.GetType() == uType ? pQuery->m_ContextID.GetIndex() : 0;
}

void Blank(cNDS_Query* pQuery) {
  pQuery->m_DisplayText = " ";
  pQuery->m_bDisplayTextLiteral = true;
}

}  // namespace

int NDSPRIMER_LeaderboardList(cNDS_Query* pQuery) {
  return ChoiceList(
      pQuery, kContext_Leaderboard,
      [](const NetLeaderboards& boards) { return static_cast<int32_t>(boards.GetNumLevelBoards()); },
      [](const NetLeaderboards& boards) { return boards.GetCurrentBoard(); });
}

// A board's title key, choosing it on an action; " " for anything else.
int NDSPRIMER_LeaderboardName(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  pQuery->m_ResultID = pQuery->m_ContextID;
  NetLeaderboards* pBoards = NetLeaderboards::GetInstance();
  const int32_t k = ChoiceOf(pQuery, kContext_Leaderboard);
  if (k == 0 || pBoards == nullptr) {
    Blank(pQuery);
    return 1;
  }
  if (NDS_IsUserAction(pQuery)) pBoards->SetCurrentBoard(k - 1);
  const char* pszKey = pBoards->GetLevelBoardTextKey(k - 1);
  // The board's name goes out as a key in the title token, whereas the filter primer below looks
  // up its text itself and sets it as literal. A missing key gives an empty token.
  pQuery->m_TitleToken = pszKey != nullptr ? pszKey : "";
  return 1;
}

int NDSPRIMER_LeaderboardFilterList(cNDS_Query* pQuery) {
  return ChoiceList(
      pQuery, kContext_LeaderboardFilter,
      [](const NetLeaderboards&) { return static_cast<int32_t>(NetLeaderboards::GetNumFilters()); },
      [](const NetLeaderboards& boards) { return boards.GetCurrentFilter(); });
}

// A filter's localised text, choosing it on an action; " " for anything
// else.
int NDSPRIMER_LeaderboardFilterName(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  pQuery->m_ResultID = pQuery->m_ContextID;
  NetLeaderboards* pBoards = NetLeaderboards::GetInstance();
  const int32_t k = ChoiceOf(pQuery, kContext_LeaderboardFilter);
  // The key is looked up before the action is handled: a filter number without a key is blanked
  // and returns below, and so never becomes the current filter.
  const char* pszKey = k != 0 ? NetLeaderboards::GetFilterTextKey(k - 1) : nullptr;
  if (pszKey == nullptr || pBoards == nullptr) {
    Blank(pQuery);
    return 1;
  }
  // Entry k is filter k - 1, so the context with index 1 chooses filter 0.
  if (NDS_IsUserAction(pQuery)) pBoards->SetCurrentFilter(k - 1);
  pQuery->m_DisplayText = GuiTextLib::GetText(pszKey).c_str();
  pQuery->m_bDisplayTextLiteral = true;
  return 1;
}

int NDSPRIMER_LeaderboardsStub0136(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_LeaderboardsStub01BB(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

// The row count is part of the extern declaration in the header; both must change together when a
// field is added.
const NDS_PrimerRow kPrimers[6] = {
    {&NDSPRIMER_LeaderboardList, kFieldLeaderboardList},
    {&NDSPRIMER_LeaderboardName, kFieldLeaderboardName},
    {&NDSPRIMER_LeaderboardFilterList, kFieldLeaderboardFilterList},
    {&NDSPRIMER_LeaderboardFilterName, kFieldLeaderboardFilterName},
    {&NDSPRIMER_LeaderboardsStub0136, kFieldLeaderboardsStub0136},
    {&NDSPRIMER_LeaderboardsStub01BB, kFieldLeaderboardsStub01BB},
};

bool __RegisterInterface(cVI2_CBRegistry& reg) {
  NDS_RegisterPrimers(reg, kPrimers);
  return true;
}

}  // namespace NDSInterface_leaderboards
