/*
 * Checks that the Buddy and Block handles give defaults when empty, report the code and name of
 * the object they hold, and refuse each other's objects on assignment from a generic Object.
 */
#include <gtest/gtest.h>

#include "qeb/qebplatform/QebPlatformListedGamerImpl.h"

namespace {

using namespace QebPlatform;

TEST(QebPlatformListedGamerTest, BuddiesAndBlocksGiveTheirCodeAndNameAndStayApart) {
  EXPECT_STREQ(Buddy().GetName().c_str(), "[Invalid Buddy]");
  EXPECT_STREQ(Block().GetName().c_str(), "[Invalid Block]");
  EXPECT_EQ(Buddy().GetCode(), 0u);
  EXPECT_FALSE(Block().IsValid());

  const Buddy buddy(new BuddyImpl(0x0110000100000007ull, "Ann"));
  ASSERT_TRUE(buddy.IsValid());
  EXPECT_EQ(buddy.GetCode(), 0x0110000100000007ull);
  EXPECT_STREQ(buddy.GetName().c_str(), "Ann");
  EXPECT_TRUE(buddy.GetImpl()->IsKindOf(kClassId_Buddy));
  EXPECT_FALSE(buddy.GetImpl()->IsKindOf(kClassId_Block));

  // A checked assignment keeps only an object of its own kind.
  Block block;
  block = Object(buddy.GetImpl());
  EXPECT_FALSE(block.IsValid());
  block = Object(new BlockImpl(9, "Bob"));
  EXPECT_EQ(block.GetCode(), 9u);
  Buddy other;
  // The block still holds code 9 here, so other stays empty because of the kind, not for want of
  // an object.
  other = Object(block.GetImpl());
  EXPECT_FALSE(other.IsValid());
}

}  // namespace
