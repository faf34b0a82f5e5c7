#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "game/equipment/EquipEnum.h"
#include "game/vehicles/CraftingIngredients.h"
#include "game/vehicles/CrateContentList.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/XString.h"

namespace {

TEST(CrateContentListTest, FindIdIsExactAndCaseSensitive) {
  struct Case {
    const char* pszName;
    CrateContentList::ID nExpected;
  };
  const Case kCases[] = {
      {"Firepunch", 7},    {"FirePunch", -1}, {"firepunch", -1}, {"Bazooka", 0}, {"BrumballCar", 44},
      {"PLACEHOLDER", 13}, {"Bazooka ", -1},  {"", -1},          {nullptr, -1},  {"Nothing", -1},
  };
  for (const Case& c : kCases)
    EXPECT_EQ(CrateContentList::FindID(c.pszName), c.nExpected) << (c.pszName ? c.pszName : "(null)");
}

TEST(CrateContentListTest, EquipIdsOutsideTheEquipmentGiveNothing) {
  for (CrateContentList::ID id : {13, 36, 37, 38, 39, 40, 41, 42, 43, 44, -1, 45, INT_MAX, INT_MIN})
    EXPECT_EQ(CrateContentList::GetEquipID(id), 35) << id;
  EXPECT_EQ(CrateContentList::GetEquipID(0), 0);
  EXPECT_EQ(CrateContentList::GetEquipID(7), 10);
  EXPECT_EQ(CrateContentList::GetEquipID(35), 13);
}

TEST(CrateContentListTest, NamesRoundTripAndOutOfRangeIsEmpty) {
  for (CrateContentList::ID id = 0; id < CrateContentList::kCount; ++id) {
    const XString name = CrateContentList::GetName(id);
    EXPECT_EQ(CrateContentList::FindID(name.c_str()), id) << name.c_str();
  }
  EXPECT_STREQ(CrateContentList::GetName(45).c_str(), "");
  EXPECT_STREQ(CrateContentList::GetName(-1).c_str(), "");
  EXPECT_STREQ(CrateContentList::GetName(27).c_str(), "Blowtorch");
}

TEST(CrateContentListTest, EveryContentGivesTheEquipmentOfItsName) {
  // The equipment-table name of each content's equipment: the crate table
  // keeps its own spelling ("Firepunch" gives "FirePunch").
  const char* const kEquipNames[CrateContentList::kCount] = {"Bazooka",
                                                             "HomingMissile",
                                                             "Grenade",
                                                             "ClusterBomb",
                                                             "BananaBomb",
                                                             "Shotgun",
                                                             "Uzi",
                                                             "FirePunch",
                                                             "Prod",
                                                             "Dynamite",
                                                             "Mine",
                                                             "Sheep",
                                                             "SuperSheep",
                                                             "Nothing",
                                                             "SheepOnARope",
                                                             "AirStrike",
                                                             "BaseballBat",
                                                             "HolyHandGrenade",
                                                             "CarpetBomb",
                                                             "OldLady",
                                                             "Donkey",
                                                             "Ragnavor",
                                                             "SentryGun",
                                                             "BunkerBuster",
                                                             "UnwantedPresent",
                                                             "VEVEvivud",
                                                             "DodgyPhoneBattery",
                                                             "BlowTorch",
                                                             "Girder",
                                                             "NinjaRope",
                                                             "Parachute",
                                                             "Teleport",
                                                             "SkipGo",
                                                             "ZarnSelect",
                                                             "JetPack",
                                                             "Electromagnet",
                                                             "Nothing",
                                                             "Nothing",
                                                             "Nothing",
                                                             "Nothing",
                                                             "Nothing",
                                                             "Nothing",
                                                             "Nothing",
                                                             "Nothing",
                                                             "Nothing"};
  for (CrateContentList::ID id = 0; id < CrateContentList::kCount; ++id)
    EXPECT_STREQ(EquipEnum::GetEquipName(CrateContentList::GetEquipID(id)), kEquipNames[id])
        << CrateContentList::GetName(id).c_str();
}

TEST(CraftingIngredientsTest, NamesAndLookups) {
  EXPECT_STREQ(CraftingIngredients::GetName(0).c_str(), "Tumpy's Special Sauce");
  EXPECT_STREQ(CraftingIngredients::GetName(3).c_str(), "Tears Of A Zarn");
  EXPECT_EQ(CraftingIngredients::FindType("Revide Dode Seeds"), 2);
  EXPECT_EQ(CraftingIngredients::FindType("Sticky Donkey Paste"), 1);
  // The crate table's form of a name is not an ingredient name.
  EXPECT_EQ(CraftingIngredients::FindType("BananaBombSeeds"), -1);
  EXPECT_EQ(CraftingIngredients::FindType("tears of a zarn"), -1);
  EXPECT_EQ(CraftingIngredients::FindType(nullptr), -1);
}

TEST(CraftingIngredientsTest, TypeOutsideTheTableIsReported) {
  QebAssertCapture capture;
  EXPECT_STREQ(CraftingIngredients::GetName(4).c_str(), "");
  EXPECT_STREQ(CraftingIngredients::GetName(-1).c_str(), "");
  ASSERT_EQ(capture.Count(), 2u);
  EXPECT_EQ(capture.Records()[0].strExpression, "ingredientType >= 0 && ingredientType < kCount");
}

}  // namespace
