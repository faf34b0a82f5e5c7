#include "game/netplay/NetLeaderboards.h"

#include "qeb/xbase/QebAssert.h"

NetLeaderboards* NetLeaderboards::GetInstance() {
  static NetLeaderboards s_Instance;
  return &s_Instance;
}

bool NetLeaderboards::PostScore(const char* pszBoard, const char* pszField, int64_t iValue) {
  if (pszBoard == nullptr || *pszBoard == '\0') return false;
  if (m_Posts.size() >= kMaxPosts) m_Posts.erase(m_Posts.begin());
  m_Posts.push_back({pszBoard, pszField != nullptr ? pszField : "", iValue});
  return false;
}

const NetLeaderboards::Filter* NetLeaderboards::GetFilter(uint32_t uIndex) {
  static constexpr Filter kFilters[kNumFilters] = {{"All", false},    {"MyScore", false}, {"Friends", false},
                                                   {"All", true},     {"MyScore", true},  {"Friends", true}};
  return uIndex < kNumFilters ? &kFilters[uIndex] : nullptr;
}

const char* NetLeaderboards::GetLevelBoardName(int32_t iLevel) const {
  if (iLevel < 0 || static_cast<size_t>(iLevel) >= m_LevelBoards.size()) return nullptr;
  return m_LevelBoards[static_cast<size_t>(iLevel)].c_str();
}

void NetLeaderboards::RequestScores(const char* pszBoard, const char* pszFilter, uint32_t /*uStartRank*/,
                                    bool /*bSuppressErrors*/, bool& bRefused) {
  if (pszBoard == nullptr || pszBoard[0] == '\0')
    QebAssertFailed(__FILE__, __LINE__, "pszLeaderboardID != nullptr && pszLeaderboardID[0] != '\\0'");
  if (pszFilter == nullptr || pszFilter[0] == '\0')
    QebAssertFailed(__FILE__, __LINE__, "pszFilter != nullptr && pszFilter[0] != '\\0'");
  m_strRequestedBoard = pszBoard != nullptr ? pszBoard : "";
  m_strRequestedFilter = pszFilter != nullptr ? pszFilter : "";
  ++m_uRequests;
  // No leaderboard service is connected in this build: the request is
  // refused rather than cleared and sent.
  bRefused = true;
}
