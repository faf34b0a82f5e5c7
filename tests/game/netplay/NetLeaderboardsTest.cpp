#include <gtest/gtest.h>

#include <string>

#include "game/netplay/NetLeaderboards.h"

namespace {

TEST(NetLeaderboardsTest, PostsAreKeptInOrderUpToTheirLimitAndNeverReportedSent) {
  NetLeaderboards* pBoards = NetLeaderboards::GetInstance();
  pBoards->Clear();
  EXPECT_FALSE(pBoards->PostScore("Level 3", "Points", 61250));
  EXPECT_FALSE(pBoards->PostScore("", "Points", 1));       // no board: refused
  EXPECT_FALSE(pBoards->PostScore(nullptr, "Points", 1));  // refused
  ASSERT_EQ(pBoards->GetPosts().size(), 1u);
  EXPECT_EQ(pBoards->GetPosts()[0].strBoard, "Level 3");
  EXPECT_EQ(pBoards->GetPosts()[0].strField, "Points");
  EXPECT_EQ(pBoards->GetPosts()[0].iValue, 61250);

  // A full list drops its oldest post.
  for (uint32_t i = 0; i < NetLeaderboards::kMaxPosts; ++i)
    pBoards->PostScore("Board", "Points", static_cast<int64_t>(i));
  ASSERT_EQ(pBoards->GetPosts().size(), NetLeaderboards::kMaxPosts);
  EXPECT_EQ(pBoards->GetPosts().front().iValue, 0);
  EXPECT_EQ(pBoards->GetPosts().back().iValue, static_cast<int64_t>(NetLeaderboards::kMaxPosts - 1));
  pBoards->Clear();
}

}  // namespace
