/*
 * Turns leaderboard reads and score writes into platform requests and takes their answers in a
 * state machine that Update steps. A read or write passes three gates in order: access granted,
 * list of boards fetched, board name known. Stopped at either of the first two, it asks for what
 * is missing; Update reissues a waiting write, or a read that waited for the list, while a read
 * stopped at access must be asked for again by its caller. Reads and writes share m_Request. A
 * failure passed to SetError drops the access, so the next call starts over.
 */
#include "game/netplay/NetLeaderboards.h"

#include <algorithm>
#include <cstring>

#include "game/netplay/Platform.h"
#include "game/saves/ResourceGroupControllers.h"
#include "game/input/UserMan.h"
#include "qeb/qebplatform/QebPlatformResult.h"
#include "qeb/xbase/QebAssert.h"

namespace {

constexpr const char* kMonthly = "Monthly";
// Must stay the length of kMonthly: names are cut and compared by this count.
constexpr size_t kMonthlyLength = 7;

// A name counts as a twin only with at least one character before the suffix: "RankedMonthly" (13)
// does, a bare "Monthly" (7, less than 8) does not. The size test also keeps the subtraction from
// wrapping below zero.
bool EndsMonthly(const std::string& strName) {
  return strName.size() >= kMonthlyLength + 1 &&
         strName.compare(strName.size() - kMonthlyLength, kMonthlyLength, kMonthly) == 0;
}

// The answer dockets of an answered gopher.
std::vector<QebPlatform::Docket> AnswersOf(const QebPlatform::Gopher& gopher) {
  std::vector<QebPlatform::Docket> answers;
  for (uint32_t i = 0; i < gopher.GetLength(); ++i) {
    QebPlatform::Docket answer;
    answer = gopher.GetAnswer(i);
    answers.push_back(answer);
  }
  return answers;
}

}  // namespace

NetLeaderboards* NetLeaderboards::GetInstance() {
  static NetLeaderboards s_Instance;
  return &s_Instance;
}

// Wraps modulo 2^32 and takes bytes as unsigned, so the result does not depend on char's sign. "A"
// gives 5381 * 33 = 177573, xor 65 = 177636; null and empty text give 5381.
uint32_t NetLeaderboards::Hash(const char* pszText) {
  uint32_t uHash = 5381;
  for (const char* p = pszText; p != nullptr && *p != '\0'; ++p) uHash = (uHash * 33u) ^ static_cast<uint8_t>(*p);
  return uHash;
}

// The order must match GetFilter's table, since both are indexed by the same view: view 4 is the
// label ending in Monthly.You here and {"MyScore", true} there.
const char* NetLeaderboards::GetViewLabelKey(uint32_t uView) {
  static const char* const kKeys[kViews] = {"FE.LeaderboardsOverall.Everyone", "FE.LeaderboardsOverall.You",
                                            "FE.LeaderboardsOverall.Friends",  "FE.LeaderboardsMonthly.Everyone",
                                            "FE.LeaderboardsMonthly.You",      "FE.LeaderboardsMonthly.Friends"};
  return uView < kViews ? kKeys[uView] : nullptr;
}

const NetLeaderboards::Filter* NetLeaderboards::GetFilter(uint32_t uView) {
  static constexpr Filter kFilters[kViews] = {{"All", false}, {"MyScore", false}, {"Friends", false},
                                              {"All", true},  {"MyScore", true},  {"Friends", true}};
  return uView < kViews ? &kFilters[uView] : nullptr;
}

// uIndex counts the boards without their twins: m_Overall holds positions in m_Boards. The pointer
// lives in the board's string, so it ends with the next list taken.
const char* NetLeaderboards::GetBoardName(uint32_t uIndex) const {
  return uIndex < m_Overall.size() ? m_Boards[m_Overall[uIndex]].strName.c_str() : nullptr;
}

const char* NetLeaderboards::GetBoardDisplayName(uint32_t uIndex) const {
  return uIndex < m_Overall.size() ? m_Boards[m_Overall[uIndex]].strDisplayName.c_str() : nullptr;
}

bool NetLeaderboards::HasBoard(const char* pszName) const {
  if (!m_bEnumerated || pszName == nullptr) return false;
  // The hash only spares string compares; the name decides, so two names with one hash stay apart.
  const uint32_t uHash = Hash(pszName);
  for (const Board& board : m_Boards)
    if (board.uHash == uHash && board.strName == pszName) return true;
  return false;
}

const NetLeaderboards::Entry* NetLeaderboards::FindRow(uint64_t uGamerCode) const {
  for (uint32_t i = 0; i < m_uRowCount; ++i)
    if (m_Rows[i].uGamerCode == uGamerCode) return &m_Rows[i];
  return nullptr;
}

uint32_t NetLeaderboards::GetPendingRequestWord(uint32_t uWhich) const {
  if (uWhich == 0) return m_uState == kState_Reading || m_bReadAfterEnumeration ? 1u : 0u;
  if (uWhich == 1) return m_uState == kState_Writing || m_bWriteAfterAccess || m_bWriteAfterEnumeration ? 1u : 0u;
  return 0;
}

bool NetLeaderboards::IsScoreOnItsWay() const {
  // A request left pending while idle is the twin's write.
  return GetPendingRequestWord(1) != 0 ||
         (m_uState == kState_Idle && m_Request.IsValid() && m_Request.IsPending());
}

void NetLeaderboards::ClearRows() {
  for (Entry& row : m_Rows) row = Entry();
  m_uRowCount = 0;
}

// A nonzero code also empties the rows and drops the access, so even an unknown board name (-7)
// makes the next read or write ask for access again. Zero only clears the error word.
void NetLeaderboards::SetError(int32_t iCode) {
  m_iLastError = iCode;
  if (iCode == 0) return;
  ClearRows();
  m_bAccess = false;
}

uint64_t NetLeaderboards::GamerCode() const {
  return UserMan::GetPeepSibling(UserMan::GetPrimaryPeep()).GetGamerCode();
}

// Looks at the first answer docket only. No answer, or one without a readable "Error" word, counts
// as kError_Failed, so the result is never 0 and SetError does its clearing.
int32_t NetLeaderboards::ErrorOf(const QebPlatform::Gopher& gopher) {
  if (gopher.GetLength() == 0) return kError_Failed;
  QebPlatform::Docket answer;
  answer = gopher.GetAnswer(0);
  uint32_t uError = 0;
  if (!answer.IsValid() || !answer.GetUint32("Error", uError)) return kError_Failed;
  if (uError == QebPlatform::kResult_Supressed_Connect_Error_Restricted) return kError_Restricted;
  if (uError == QebPlatform::kResult_Supressed_Connect_Error_SignedOut) return kError_SignedOut;
  if (uError == QebPlatform::kResult_Supressed_Connect_Error_NoOnlineAccount) return kError_NoOnlineAccount;
  if (uError == QebPlatform::kResult_Supressed_Connect_Error_PatchNeeded) return kError_PatchNeeded;
  return kError_Failed;  // off line, and any other error
}

// On success the handle is left filled, because the caller still has to read the answers from it
// and then empty it.
bool NetLeaderboards::Finished(QebPlatform::Gopher& gopher, bool& bSuccess) {
  bSuccess = false;
  if (gopher.IsPending()) return false;
  if (gopher.GetResult() == QebPlatform::kResult_Success) {
    bSuccess = true;
    return true;
  }
  SetError(ErrorOf(gopher));
  gopher = QebPlatform::Gopher();
  return true;
}

QebPlatform::Gopher NetLeaderboards::Send(const char* pszForm, QebPlatform::Docket& request) {
  if (m_Sender) return m_Sender(pszForm, request);
  return Platform::GetPortal().Send(request);
}

// Works in two steps on m_Access: the first call sends the request, and later calls, from Update
// or from a read or write, only look for its answer until the handle is empty again.
void NetLeaderboards::RequestAccess() {
  if (m_Access.IsValid()) {
    // The answer, once it is in; whatever came, the state stays as it is
    // (a list or a read may have started since).
    bool bSuccess = false;
    if (!Finished(m_Access, bSuccess)) return;
    if (bSuccess) m_bAccess = true;
    m_Access = QebPlatform::Gopher();
    return;
  }
  QebPlatform::Docket request = Platform::GetMatronRef().CreateDocket("PortalLeaderboardsAccessReq");
  request.SetUint64("GamerCode", GamerCode());
  request.SetBool("SupressErrors", true);
  m_Access = Send("PortalLeaderboardsAccessReq", request);
  m_uState = kState_Access;
}

void NetLeaderboards::Enumerate() {
  QebPlatform::Docket request = Platform::GetMatronRef().CreateDocket("LeaderboardsEnumReq");
  m_Enumeration = Send("LeaderboardsEnumReq", request);
  m_uState = kState_Enumerating;
}

// Replaces the whole list. With "Ranked", "RankedMonthly" and "Extra" as names, m_Boards gets
// three entries and m_Overall gets 0 and 2.
void NetLeaderboards::TakeEnumeration(const std::vector<QebPlatform::Docket>& answers) {
  m_Boards.clear();
  m_Overall.clear();
  for (const QebPlatform::Docket& answer : answers) {
    XtsString name;
    if (!answer.IsValid() || !answer.GetString("Name", name) || name.GetText() == nullptr) continue;
    const std::string strName = name.GetText();
    const bool bTwin = EndsMonthly(strName);
    // Mission records are looked up by the name without the suffix, so a twin shares its board's
    // title.
    const std::string strBase = bTwin ? strName.substr(0, strName.size() - kMonthlyLength) : strName;
    Board board{Hash(strName.c_str()), std::string(), strName};
    if (strName.compare(0, 6, "Ranked") == 0) {
      board.strDisplayName = "**Ranked";
      if (!bTwin) m_strRankedBoard = strName;
    } else {
      RGCampaign* pController = RGCampaign::GetController();
      QEB_ASSERT(pController != nullptr && "pRGController != NULL");
      auto* pRecord = pController != nullptr ? pController->FindEntry(strBase.c_str()) : nullptr;
      if (pRecord != nullptr && pRecord->record.Title.GetLength() != 0)
        board.strDisplayName = std::string(pRecord->record.Title.c_str()) + (bTwin ? " Monthly" : "");
    }
    // Must come before the push_back: the size is the position the board is about to take.
    if (!bTwin) m_Overall.push_back(static_cast<uint32_t>(m_Boards.size()));
    m_Boards.push_back(std::move(board));
  }
  // Set even for an empty list, so later calls fail with kError_UnknownBoard instead of fetching
  // the list again.
  m_bEnumerated = true;
}

void NetLeaderboards::SetLevelBoards(const std::vector<std::string>& names) {
  m_Boards.clear();
  m_Overall.clear();
  for (const std::string& strName : names) {
    if (!EndsMonthly(strName)) m_Overall.push_back(static_cast<uint32_t>(m_Boards.size()));
    m_Boards.push_back({Hash(strName.c_str()), strName, strName});
  }
  m_bEnumerated = true;
}

void NetLeaderboards::SetEntries(const std::vector<Entry>& entries) {
  ClearRows();
  for (const Entry& entry : entries) {
    if (m_uRowCount >= kMaxRows) break;
    m_Rows[m_uRowCount++] = entry;
  }
}

// bWaiting comes back true only when access is missing: no flag marks that read for a reissue, so
// the caller must ask again. A read stopped by the missing list is kept in the members and
// reissued by Update.
void NetLeaderboards::ReadLeaderboard(const char* pszBoard, const char* pszFilter, uint32_t uStartRank,
                                      bool bSuppressErrors, bool& bWaiting) {
  QEB_ASSERT(pszBoard != nullptr && *pszBoard != '\0' && "pszLeaderboardID != nullptr");
  QEB_ASSERT(pszFilter != nullptr && *pszFilter != '\0' && "pszFilter != nullptr");
  bWaiting = false;
  if (pszBoard == nullptr || *pszBoard == '\0' || pszFilter == nullptr || *pszFilter == '\0') return;
  // Counts calls, not requests sent: a read that waits for the list counts once here and once more
  // when Update reissues it.
  ++m_uReads;
  m_strBoard = pszBoard;
  m_strFilter = pszFilter;
  m_uStartRank = uStartRank;
  m_bSuppress = bSuppressErrors;
  if (!m_bAccess) {
    m_iPreviousError = m_iLastError;
    m_iLastError = 0;
    bWaiting = true;
    RequestAccess();
  } else if (!m_bEnumerated) {
    m_bReadAfterEnumeration = true;
    Enumerate();
  } else if (HasBoard(pszBoard)) {
    // Old rows go before the request is sent, since TakeRows appends at m_uRowCount.
    ClearRows();
    QebPlatform::Docket request = Platform::GetMatronRef().CreateDocket("PortalReadLeaderboard");
    request.SetUint64("GamerCode", GamerCode());
    request.SetString("Leaderboard", XtsString(pszBoard));
    request.SetString("Filter", XtsString(pszFilter));
    request.SetUint32("StartRank", uStartRank);
    request.SetBool("SupressErrors", bSuppressErrors);
    m_Request = Send("PortalReadLeaderboard", request);
    m_iPreviousError = m_iLastError;
    m_iLastError = 0;
    m_uState = kState_Reading;
  } else {
    SetError(kError_UnknownBoard);
    ClearRows();
    m_uState = kState_Idle;
  }
}

void NetLeaderboards::TakeRows(const std::vector<QebPlatform::Docket>& answers) {
  const uint64_t uId = Hash(m_strBoard.c_str());
  bool bFull = m_uRowCount >= kMaxRows;
  for (const QebPlatform::Docket& answer : answers) {
    if (bFull) break;
    if (!answer.IsValid()) continue;
    uint32_t uNumRows = 0;
    XtsString board;
    std::vector<QebPlatform::Docket> rows;
    answer.GetUint32("NumRows", uNumRows);
    answer.GetString("Leaderboard", board);
    answer.GetVector("Rows", rows);
    // A count larger than the rows sent reads the rows there are.
    const size_t uTake = std::min<size_t>(uNumRows, rows.size());
    // With NumRows 10 and 4 rows sent, 4 are read; with NumRows 2 and 4 rows sent, 2.
    for (size_t i = 0; i < uTake; ++i) {
      if (m_uRowCount >= kMaxRows) {
        QEB_ASSERT(m_uRowCount < kMaxRows && "Too many leaderboard entries!!");
        bFull = true;
        break;
      }
      const QebPlatform::Docket& row = rows[i];
      Entry& entry = m_Rows[m_uRowCount];
      entry = Entry();
      XtsString name;
      uint32_t uRank = 0;
      row.GetUint64("GamerCode", entry.uGamerCode);
      if (row.GetString("GamerName", name) && name.GetText() != nullptr) entry.strName = name.GetText();
      row.GetUint32("Rank", uRank);
      entry.iRank = static_cast<int32_t>(uRank);
      entry.uLeaderboardId = uId;
      std::vector<QebPlatform::Docket> columns;
      row.GetVector("Columns", columns);
      // A row without a usable column is still counted, with its score left at -1.
      if (columns.empty() || !columns[0].IsValid()) {
        QEB_ASSERT(!columns.empty() && "There should be at least one column here.");
      } else {
        columns[0].GetSint32("Value", entry.iScore);
      }
      ++m_uRowCount;
    }
  }
}

// m_Write holds a single score, so a write made while another waits replaces it. The arguments
// must not point into m_Write, which is overwritten first; Update passes copies for that reason.
void NetLeaderboards::WriteScore(const char* pszBoard, const char* pszColumn, int32_t iValue) {
  m_Write.strBoard = pszBoard != nullptr ? pszBoard : "";
  m_Write.strColumn = pszColumn != nullptr ? pszColumn : "";
  m_Write.iValue = iValue;
  if (!m_bAccess) {
    m_bWriteAfterAccess = true;
    RequestAccess();
  } else if (!m_bEnumerated) {
    m_bWriteAfterEnumeration = true;
    Enumerate();
  } else if (HasBoard(pszBoard)) {
    StartWrite();
  } else {
    m_Write = PendingWrite();
    SetError(kError_UnknownBoard);
  }
}

void NetLeaderboards::StartWrite() {
  QebPlatform::Docket column = Platform::GetMatronRef().CreateDocket("LeaderboardColumn");
  column.SetString("ColumnName", XtsString(m_Write.strColumn.c_str()));
  column.SetSint32("Value", m_Write.iValue);
  QebPlatform::Docket request = Platform::GetMatronRef().CreateDocket("PortalWriteLeaderboard");
  request.SetUint64("GamerCode", GamerCode());
  request.SetString("Leaderboard", XtsString(m_Write.strBoard.c_str()));
  request.SetVector("Columns", {column});
  m_Request = Send("PortalWriteLeaderboard", request);
  m_iPreviousError = m_iLastError;
  m_iLastError = 0;
  m_uState = kState_Writing;
}

void NetLeaderboards::Update() {
  // Runs in every state, because a list or read may have started while the access answer was
  // outstanding.
  if (m_Access.IsValid()) RequestAccess();
  bool bSuccess = false;
  switch (m_uState) {
    case kState_Access:
      if (m_Access.IsValid()) return;
      m_uState = kState_Idle;
      if (m_bAccess && m_bWriteAfterAccess) {
        m_bWriteAfterAccess = false;
        const PendingWrite write = m_Write;
        WriteScore(write.strBoard.c_str(), write.strColumn.c_str(), write.iValue);
      }
      // If access was refused, the waiting score is given up here.
      m_bWriteAfterAccess = false;
      return;
    case kState_Enumerating: {
      // The list's answer, once it is in (a failed list also ends the
      // wait). A list request the platform did not take leaves the state
      // as it is, and the waiting write and read are issued again (each
      // asks for the list again).
      if (m_Enumeration.IsValid()) {
        if (!Finished(m_Enumeration, bSuccess)) return;
        if (bSuccess) TakeEnumeration(AnswersOf(m_Enumeration));
        m_Enumeration = QebPlatform::Gopher();
        // Idle first: the calls below set the state anew for what they send.
        m_uState = kState_Idle;
      }
      // The write first, then the read (whose request then takes the
      // shared handle).
      if (m_bWriteAfterEnumeration) {
        // After a failed list SetError has dropped the access, so this write goes back to wait for
        // access under m_bWriteAfterAccess.
        m_bWriteAfterEnumeration = false;
        const PendingWrite write = m_Write;
        WriteScore(write.strBoard.c_str(), write.strColumn.c_str(), write.iValue);
      }
      if (m_bReadAfterEnumeration) {
        m_bReadAfterEnumeration = false;
        bool bWaiting = false;
        const std::string strBoard = m_strBoard, strFilter = m_strFilter;
        ReadLeaderboard(strBoard.c_str(), strFilter.c_str(), m_uStartRank, m_bSuppress, bWaiting);
      }
      return;
    }
    case kState_Reading: {
      // A read the platform did not take would wait for ever: it ends as a
      // read that failed without an answer.
      if (!m_Request.IsValid()) {
        SetError(kError_Failed);
        m_uState = kState_Idle;
        return;
      }
      if (!Finished(m_Request, bSuccess)) return;
      if (bSuccess) {
        TakeRows(AnswersOf(m_Request));
        m_iLastError = m_iPreviousError = 0;
        m_Request = QebPlatform::Gopher();
      }
      m_uState = kState_Idle;
      return;
    }
    case kState_Writing: {
      if (!m_Request.IsValid()) {
        m_uState = kState_Idle;  // nothing was sent: a failed write records no error
        return;
      }
      // Finished is not used here: it would record the error, and so clear the rows and the access
      // over a failed write.
      if (m_Request.IsPending()) return;
      const bool bWritten = m_Request.GetResult() == QebPlatform::kResult_Success;
      // Emptied before the twin's write, which puts its own request into m_Request.
      m_Request = QebPlatform::Gopher();
      m_uState = kState_Idle;
      if (!bWritten) return;
      const std::string strTwin = m_Write.strBoard + kMonthly;
      // Copied because WriteScore overwrites m_Write with the twin's name.
      const PendingWrite write = m_Write;
      for (const Board& board : m_Boards)
        if (board.strName == strTwin) WriteScore(strTwin.c_str(), write.strColumn.c_str(), write.iValue);
      // StartWrite has set kState_Writing for the twin; going back to idle keeps its answer from
      // being handled here as a board's, and leaves IsScoreOnItsWay to watch the handle.
      m_uState = kState_Idle;
      m_iLastError = m_iPreviousError = 0;
      return;
    }
    default: return;
  }
}
