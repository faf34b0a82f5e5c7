// The leaderboards service: score posts to named leaderboards and score
// requests of a board (refused: no leaderboard service is connected). No online
// service exists in this build, so posts are kept here, in order, and
// reported as not sent; the service itself is made on first use.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class NetLeaderboards {
 public:
  struct Post {
    std::string strBoard;
    std::string strField;
    int64_t iValue = 0;
  };
  static constexpr uint32_t kMaxPosts = 256;  // the oldest go first

  static NetLeaderboards* GetInstance();

  // Posts a score (a field such as "Points", in its unit) to the board.
  // False: nothing can be sent in this build (the post is kept); a post
  // without a board name is refused and not kept.
  bool PostScore(const char* pszBoard, const char* pszField, int64_t iValue);

  const std::vector<Post>& GetPosts() const { return m_Posts; }

  // One entry of a downloaded board.
  struct Entry {
    int32_t iRank = 0;
    std::string strName;
    int32_t iScore = 0;
    uint64_t uGamerCode = 0;
    uint64_t uLeaderboardId = 0;
  };
  // No board is downloaded in this build: no request ever runs, so the
  // service is idle, its two pending-request words stay 0 and it holds no
  // entries.
  bool IsIdle() const { return m_uPendingRequests[0] == 0 && m_uPendingRequests[1] == 0; }
  uint32_t GetPendingRequestWord(uint32_t uWhich) const {
    return uWhich < 2 ? m_uPendingRequests[uWhich] : 0;
  }
  uint32_t GetCount() const { return static_cast<uint32_t>(m_Entries.size()); }
  const Entry* GetEntry(uint32_t uIndex) const {
    return uIndex < m_Entries.size() ? &m_Entries[uIndex] : nullptr;
  }
  // The entries of a downloaded board, replacing the last board's.
  void SetEntries(std::vector<Entry> entries) { m_Entries = std::move(entries); }
  void Clear() { m_Posts.clear(); }

  // The six filters of a score request: the request's filter name and
  // whether it asks for the month's board ("All", "MyScore", "Friends",
  // then the same three monthly). Null past the sixth.
  struct Filter {
    const char* pszText;
    bool bMonthly;
  };
  static constexpr uint32_t kNumFilters = 6;
  static const Filter* GetFilter(uint32_t uIndex);
  // The board names of the levels, in the order of the platform's board
  // list (none until a list arrives: this build enumerates none), and the
  // default board's name (empty when there is none).
  const char* GetLevelBoardName(int32_t iLevel) const;
  void SetLevelBoards(std::vector<std::string> boards) { m_LevelBoards = std::move(boards); }
  const char* GetDefaultBoardName() const { return m_strDefaultBoard.c_str(); }
  void SetDefaultBoardName(const char* pszName) { m_strDefaultBoard = pszName != nullptr ? pszName : ""; }
  // Asks for a board's scores from a start rank: the board and the filter
  // become the current request and bRefused is cleared; an empty board or
  // filter is reported. Without a connected leaderboard service (always in
  // this build) the request is refused (bRefused set) and nothing is sent.
  void RequestScores(const char* pszBoard, const char* pszFilter, uint32_t uStartRank, bool bSuppressErrors,
                     bool& bRefused);
  const std::string& GetRequestedBoard() const { return m_strRequestedBoard; }
  const std::string& GetRequestedFilter() const { return m_strRequestedFilter; }
  uint32_t GetRequestCount() const { return m_uRequests; }
  // The service's status and its second status (of its last board
  // request): 0 no error, else a profile status code (ProfileMan).
  int32_t GetStatus() const { return m_iStatus; }
  int32_t GetSecondStatus() const { return m_iSecondStatus; }
  void SetStatus(int32_t iStatus, int32_t iSecond) {
    m_iStatus = iStatus;
    m_iSecondStatus = iSecond;
  }

 private:
  std::vector<Post> m_Posts;
  std::vector<Entry> m_Entries;
  std::vector<std::string> m_LevelBoards;
  std::string m_strDefaultBoard;
  std::string m_strRequestedBoard;
  std::string m_strRequestedFilter;
  uint32_t m_uRequests = 0;
  uint32_t m_uPendingRequests[2] = {};
  int32_t m_iStatus = 0;
  int32_t m_iSecondStatus = 0;
};
