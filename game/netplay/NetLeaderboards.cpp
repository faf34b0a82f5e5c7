#include "game/netplay/NetLeaderboards.h"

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
