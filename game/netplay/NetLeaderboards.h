// The game's client of the online leaderboards. It asks the platform once
// for leaderboard access, enumerates the boards that exist, reads one page
// of rows of a board with a filter ("All", "MyScore", "Friends") and writes
// a player's score into a named column, all through the platform's request
// pages and their gophers, polled by Update (once per step of the network
// set-up's state machine).
//
// Ranked boards are named "Ranked..."; mission boards by their mission
// records. A board's monthly twin is its name followed by "Monthly"; a
// score written to a board is written to its twin as well, once the first
// write succeeded. Made on first use; logic thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "qeb/qebplatform/QebPlatformDocket.h"
#include "qeb/qebplatform/QebPlatformGopherImpl.h"

class NetLeaderboards {
 public:
  static constexpr uint32_t kMaxRows = 100;
  static constexpr uint32_t kViews = 6;
  enum State : uint32_t { kState_Idle = 0, kState_Access = 1, kState_Enumerating = 2, kState_Reading = 3, kState_Writing = 4 };
  enum Error : int32_t {
    kError_Failed = -3,
    kError_Restricted = -4,
    kError_UnknownBoard = -7,
    kError_SignedOut = -10,
    kError_NoOnlineAccount = -11,
    kError_PatchNeeded = -12,
  };
  // One row of a read: an empty row has rank 0, gamer code 0, no name and
  // value -1. The id is the hash of the board the row was read from.
  struct Entry {
    int32_t iRank = 0;
    std::string strName;
    int32_t iScore = -1;
    uint64_t uGamerCode = 0;
    uint64_t uLeaderboardId = 0;
  };
  struct Board {
    uint32_t uHash = 0;
    std::string strDisplayName;
    std::string strName;
  };

  static NetLeaderboards* GetInstance();
  // The platform layer's name hash (h = 5381; h = h * 33 ^ c).
  static uint32_t Hash(const char* pszText);

  void Update();
  void RequestAccess();
  void Enumerate();
  // The main menu's request for the list of boards (the level boards the
  // leaderboard screen offers).
  void RequestLeaderboardList() { Enumerate(); }
  void ReadLeaderboard(const char* pszBoard, const char* pszFilter, uint32_t uStartRank, bool bSuppressErrors,
                       bool& bWaiting);
  void WriteScore(const char* pszBoard, const char* pszColumn, int32_t iValue);

  // The six views of the front end: 0 to 2 the board, 3 to 5 its twin.
  static uint32_t GetViewCount() { return kViews; }
  static const char* GetViewLabelKey(uint32_t uView);
  struct Filter {
    const char* pszText;
    bool bMonthly;
  };
  // View i's filter and whether it reads the monthly twin; null past 5.
  static const Filter* GetFilter(uint32_t uView);

  uint32_t GetBoardCount() const { return static_cast<uint32_t>(m_Overall.size()); }
  const char* GetBoardName(uint32_t uIndex) const;
  const char* GetBoardDisplayName(uint32_t uIndex) const;
  const char* GetRankedBoardName() const { return m_strRankedBoard.c_str(); }
  bool HasBoard(const char* pszName) const;
  const std::vector<Board>& GetBoards() const { return m_Boards; }

  uint32_t GetRowCount() const { return m_uRowCount; }
  const Entry* GetEntry(uint32_t uIndex) const { return uIndex < m_uRowCount ? &m_Rows[uIndex] : nullptr; }
  const Entry* FindRow(uint64_t uGamerCode) const;
  std::string GetFilter() const { return m_strFilter; }
  const std::string& GetReadBoard() const { return m_strBoard; }

  bool IsIdle() const { return m_uState == kState_Idle; }
  // Whether a score is still on its way to the service: a write under way
  // or waiting, or the monthly twin's write whose answer has not come (it is
  // sent as the board's answer comes in, and no state waits on it).
  bool IsScoreOnItsWay() const;
  uint32_t GetState() const { return m_uState; }
  bool HasAccess() const { return m_bAccess; }
  bool IsEnumerated() const { return m_bEnumerated; }
  void SetError(int32_t iCode);
  int32_t GetLastError() const { return m_iLastError; }
  int32_t GetPreviousError() const { return m_iPreviousError; }
  struct PendingWrite {
    std::string strBoard, strColumn;
    int32_t iValue = 0;
  };
  const PendingWrite& GetPendingWrite() const { return m_Write; }
  // Back to the state of construction (tests).
  void Reset() { *this = NetLeaderboards(); }
  // What sends a request page (the form's name and the page) and gives its
  // answer collector: the game's portal, unless a test puts its own; an
  // empty sender is the portal again. Reset puts the portal back.
  using Sender = std::function<QebPlatform::Gopher(const char* pszForm, QebPlatform::Docket& request)>;
  void SetSender(Sender sender) { m_Sender = std::move(sender); }

  // The front end's names for the same state: the row count, the boards of
  // the overall list, the ranked board, the last two error words and a read.
  uint32_t GetCount() const { return GetRowCount(); }
  const char* GetLevelBoardName(int32_t iLevel) const {
    return iLevel >= 0 ? GetBoardName(static_cast<uint32_t>(iLevel)) : nullptr;
  }
  const char* GetDefaultBoardName() const { return GetRankedBoardName(); }
  int32_t GetStatus() const { return m_iLastError; }
  int32_t GetSecondStatus() const { return m_iPreviousError; }
  // Word 0: a read is under way or waits for the enumeration; word 1: a
  // write is under way or waits for access or the enumeration.
  uint32_t GetPendingRequestWord(uint32_t uWhich) const;
  // A read from rank uStartRank; bRefused says the read only asked for
  // access and must be asked for again.
  void RequestScores(const char* pszBoard, const char* pszFilter, uint32_t uStartRank, bool bSuppressErrors,
                     bool& bRefused) {
    ReadLeaderboard(pszBoard, pszFilter, uStartRank, bSuppressErrors, bRefused);
  }
  const std::string& GetRequestedBoard() const { return m_strBoard; }
  const std::string& GetRequestedFilter() const { return m_strFilter; }
  uint32_t GetRequestCount() const { return m_uReads; }

  // The leaderboard screen's choices: the level board (a position of the
  // overall list) and the view (0 to 5), both 0 at first. Choosing only
  // stores the number; the screen asks for the scores.
  uint32_t GetNumLevelBoards() const { return GetBoardCount(); }
  // The board's title key (a monthly board's with " Monthly"); null past
  // the list.
  const char* GetLevelBoardTextKey(int32_t iBoard) const {
    return iBoard >= 0 ? GetBoardDisplayName(static_cast<uint32_t>(iBoard)) : nullptr;
  }
  static uint32_t GetNumFilters() { return GetViewCount(); }
  static const char* GetFilterTextKey(int32_t iFilter) {
    return iFilter >= 0 ? GetViewLabelKey(static_cast<uint32_t>(iFilter)) : nullptr;
  }
  // The filter of the last read ("MyScore": around the user's own score).
  const std::string& GetFilterName() const { return m_strFilter; }
  int32_t GetCurrentBoard() const { return m_iCurrentBoard; }
  void SetCurrentBoard(int32_t iBoard) { m_iCurrentBoard = iBoard; }
  int32_t GetCurrentFilter() const { return m_iCurrentFilter; }
  void SetCurrentFilter(int32_t iFilter) { m_iCurrentFilter = iFilter; }

  // Tests: the boards as an enumeration answer with these names gives
  // them, the rows as a read gives them, and both error words.
  void SetLevelBoards(const std::vector<std::string>& names);
  void SetDefaultBoardName(const char* pszName) { m_strRankedBoard = pszName != nullptr ? pszName : ""; }
  void SetEntries(const std::vector<Entry>& entries);
  void SetStatus(int32_t iStatus, int32_t iSecond) {
    m_iLastError = iStatus;
    m_iPreviousError = iSecond;
  }

  // The answer handling shared by every request (public for the fuzz
  // target and tests): the enumeration's and a read's answer dockets.
  void TakeEnumeration(const std::vector<QebPlatform::Docket>& answers);
  void TakeRows(const std::vector<QebPlatform::Docket>& answers);
  // The error of a failed gopher's answer (-3 when it has none).
  static int32_t ErrorOf(const QebPlatform::Gopher& gopher);

 private:
  // Whether the request has finished (false while it is pending); when it
  // failed, its error is recorded and the handle emptied. The state is the
  // caller's to change.
  bool Finished(QebPlatform::Gopher& gopher, bool& bSuccess);
  QebPlatform::Gopher Send(const char* pszForm, QebPlatform::Docket& request);
  void ClearRows();
  uint64_t GamerCode() const;
  void StartWrite();

  std::vector<Board> m_Boards;
  std::vector<uint32_t> m_Overall;
  std::string m_strBoard = " ";
  std::string m_strRankedBoard;
  std::string m_strFilter = " ";
  uint32_t m_uStartRank = 0;
  bool m_bSuppress = false;
  Entry m_Rows[kMaxRows];
  uint32_t m_uRowCount = 0;
  QebPlatform::Gopher m_Request;
  QebPlatform::Gopher m_Access;
  QebPlatform::Gopher m_Enumeration;
  PendingWrite m_Write;
  bool m_bEnumerated = false;
  bool m_bWriteAfterEnumeration = false;
  bool m_bWriteAfterAccess = false;
  bool m_bReadAfterEnumeration = false;
  bool m_bAccess = false;
  uint32_t m_uState = kState_Idle;
  int32_t m_iLastError = 0;
  int32_t m_iPreviousError = 0;
  uint32_t m_uReads = 0;
  int32_t m_iCurrentBoard = 0;
  int32_t m_iCurrentFilter = 0;
  Sender m_Sender;
};
