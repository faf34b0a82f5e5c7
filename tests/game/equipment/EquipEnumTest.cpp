#include <gtest/gtest.h>

#include "game/equipment/EquipEnum.h"

TEST(EquipEnum, NamesByIdAndIdsByName) {
  EXPECT_STREQ(EquipEnum::GetEquipName(0), "Bazooka");
  EXPECT_STREQ(EquipEnum::GetEquipName(34), "VEVEvivud");
  EXPECT_STREQ(EquipEnum::GetEquipName(35), "Nothing");
  EXPECT_STREQ(EquipEnum::GetEquipName(125), "StaticDubstepGun");
  EXPECT_STREQ(EquipEnum::GetEquipName(126), "[unknown equip]");
  EXPECT_STREQ(EquipEnum::GetEquipName(-1), "[unknown equip]");
  EXPECT_EQ(EquipEnum::FindEquipID("GoldenBazooka"), 36);
  EXPECT_EQ(EquipEnum::FindEquipID("bazooka"), EquipEnum::kEquip_Max);  // names compare exactly
  EXPECT_EQ(EquipEnum::FindEquipID(nullptr), EquipEnum::kEquip_Max);
}
