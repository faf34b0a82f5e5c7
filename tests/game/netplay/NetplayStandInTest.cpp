#include <gtest/gtest.h>

#include "game/netplay/NetRank.h"
#include "game/netplay/NetSetup.h"
#include "qeb/xbase/QebAssertCapture.h"

TEST(NetRank, LevelIsTheFirstThresholdReached) {
  NetRank::Reset();
  EXPECT_EQ(NetRank::GetRank(), 10u);  // no table yet
  const uint32_t thresholds[10] = {1000, 900, 800, 700, 600, 500, 400, 300, 200, 0};
  NetRank::SetThresholds(thresholds);
  NetRank::SetPoints(650, 200);
  EXPECT_EQ(NetRank::compute(false), 5u);
  EXPECT_EQ(NetRank::compute(true), 3u);
  NetRank::Reset();
}

TEST(NetSetup, SlotsOptionsAndWeaponInfo) {
  NetSetup::Destroy();
  EXPECT_EQ(NetSetup::GetInstance(), nullptr);
  NetSetup* p = NetSetup::Create();
  p->SetSlot(1, 0x42, true);
  EXPECT_EQ(p->FindSlotByCode(0x42), -1);  // slot 1 is not occupied yet
  p->SetNumOccupiedSlots(2);
  EXPECT_EQ(p->FindSlotByCode(0x42), 1);
  EXPECT_TRUE(p->GetSlotFlag(1));
  EXPECT_FALSE(p->GetSlotFlag(2));
  EXPECT_FALSE(p->GetSlotFlag(-1));

  p->SetOption(0, 7, {{"a", 11}, {"b", 22}}, 1);
  p->SetCurrentOptionList(0);
  EXPECT_EQ(p->GetSelectedOptionIndex(7), 1);
  EXPECT_EQ(p->GetSelectedOptionValue(7), 22u);
  EXPECT_STREQ(p->GetOptionText(7, 0).c_str(), "a");
  EXPECT_EQ(p->GetSelectedOptionIndex(8), -1);
  p->SetCurrentOptionList(1);
  EXPECT_EQ(p->GetSelectedOptionIndex(7), -1);  // another list

  const NetSetup::WeaponInfo missing = p->GetWeaponInfo(3);
  EXPECT_EQ(missing.CanDrop, 1);
  p->SetOptionData(1, NetSetup::kOption_WeaponInfo, 3, {4, 5, 0});
  p->SetOptionData(1, NetSetup::kOption_WeaponInfo, 4, {4, 5});
  EXPECT_EQ(p->GetWeaponInfo(3).Ammo, 4);
  QebAssertCapture asserts;
  EXPECT_EQ(p->GetWeaponInfo(4).CanDrop, 1);  // a short record is refused
  EXPECT_TRUE(asserts.HasExpression("len == sizeof(WeaponInfo)"));
  NetSetup::Destroy();
}
