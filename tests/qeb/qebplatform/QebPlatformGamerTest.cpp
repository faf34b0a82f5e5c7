#include <gtest/gtest.h>

#include "qeb/qebplatform/QebPlatformGamer.h"
#include "qeb/qebplatform/QebPlatformGamerImpl.h"

TEST(QebPlatformGamer, LocalGamersCompareByCodeAndKeepTheirBans) {
  const QebPlatform::Gamer empty;
  QebPlatform::Gamer a = QebPlatform::Gamer::CreateLocal(0x10, "Ann");
  const QebPlatform::Gamer b = QebPlatform::Gamer::CreateLocal(0x10);
  EXPECT_FALSE(QebPlatform::Gamer::CreateLocal(0).IsValid());
  EXPECT_FALSE(empty.IsValid());
  EXPECT_EQ(empty.GetCode(), 0u);
  EXPECT_STREQ(empty.GetName().GetText(), "[Invalid Gamer]");
  EXPECT_EQ(empty.GetResult(), QebPlatform::kResult_Failure);
  EXPECT_FALSE(empty == empty);  // both must be set
  EXPECT_TRUE(empty != empty);
  EXPECT_TRUE(a == b);
  EXPECT_EQ(a.GetUniqueId(), 0x10u);
  a.InsertBan(7);
  EXPECT_TRUE(a.HasBan(7));
  EXPECT_FALSE(b.HasBan(7));
  EXPECT_FALSE(a.HasBan(40));
  const uint32_t uChanges = a.GetChangeCount();
  a.InsertBan(7);  // no change
  a.InsertBan(40);  // out of the mask
  EXPECT_EQ(a.GetChangeCount(), uChanges);
  // Without a portal a gamer changes its involvement but sends nothing, and
  // takes no clan.
  a.InsertInvolved(QebPlatform::kInvolvedType_OnlineMenus);
  EXPECT_EQ(a.GetImpl()->GetInvolvedMask(), 2u);
  a.SetClan("Clan", 5);
  EXPECT_EQ(a.GetClanCode(), 0u);
  // Checked assignment from a generic handle.
  QebPlatform::Gamer c;
  c = QebPlatform::Object(a);
  EXPECT_TRUE(c == a);
}
