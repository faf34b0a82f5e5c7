#include <gtest/gtest.h>

#include <vector>

#include "qeb/qebplatform/QebPlatformGamer.h"

TEST(QebPlatformGamer, HandlesCompareByCode) {
  const QebPlatform::Gamer empty;
  const QebPlatform::Gamer a(0x10, 1u << 7);
  const QebPlatform::Gamer b(0x10);
  EXPECT_FALSE(empty.IsValid());
  EXPECT_EQ(empty.GetCode(), 0u);
  EXPECT_FALSE(empty == empty);  // both must be set
  EXPECT_TRUE(a == b);
  EXPECT_TRUE(a.HasBan(7));
  EXPECT_FALSE(b.HasBan(7));
  EXPECT_FALSE(a.HasBan(40));
  QebPlatform::Portal portal;
  QebPlatform::Portal copy = portal;  // copies share the portal
  copy.AddGamer(a);
  std::vector<QebPlatform::Gamer> gamers;
  portal.GetGamers(gamers);
  ASSERT_EQ(gamers.size(), 1u);
  EXPECT_EQ(gamers[0].GetCode(), 0x10u);
}
