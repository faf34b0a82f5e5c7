// The leaderboards service: score posts to named leaderboards. No online
// service exists in this build, so posts are kept here, in order, and
// reported as not sent; the service itself is made on first use.
#pragma once

#include <cstdint>
#include <string>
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
  void Clear() { m_Posts.clear(); }

 private:
  std::vector<Post> m_Posts;
};
