/*
 * Pins down the fixed table of crate contents (names, equipment, ingredients, vehicles), the
 * weighted list that picks a content and an amount, and the arithmetic of ingredient counts. The
 * table tests call static lookups and need no set-up. The pick tests seed the logical random
 * generator, call Pick, then compare the result or count the draws, which works because a seed
 * replays the same sequence. Where reports are expected, a QebAssertCapture is created first so
 * that it receives them.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "game/equipment/EquipEnum.h"
#include "game/vehicles/CraftingIngredients.h"
#include "game/vehicles/CrateContentList.h"
#include "game/vehicles/VehicleEnum.h"
#include "qeb/xapp/TaskManager.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/XString.h"

namespace {

TEST(CrateContentListTest, FindIdIsExactAndCaseSensitive) {
  struct Case {
    const char* pszName;
    CrateContentList::ID nExpected;
  };
  // An unknown name gives -1, since 0 is a real content. The near misses differ by letter case or
  // a trailing space, so a lookup that trims or folds case fails here.
  const Case kCases[] = {
      {"Firepunch", 7},    {"FirePunch", -1}, {"firepunch", -1}, {"Bazooka", 0}, {"BrumballCar", 44},
      {"PLACEHOLDER", 13}, {"Bazooka ", -1},  {"", -1},          {nullptr, -1},  {"Nothing", -1},
  };
  for (const Case& c : kCases)
    EXPECT_EQ(CrateContentList::FindID(c.pszName), c.nExpected) << (c.pszName ? c.pszName : "(null)");
}

TEST(CrateContentListTest, EquipIdsOutsideTheEquipmentGiveNothing) {
  // 35 is the equipment id that stands for nothing. Contents 13 and 36 to 44 have no equipment;
  // the other ids lie outside the table.
  for (CrateContentList::ID id : {13, 36, 37, 38, 39, 40, 41, 42, 43, 44, -1, 45, INT_MAX, INT_MIN})
    EXPECT_EQ(CrateContentList::GetEquipID(id), 35) << id;
  EXPECT_EQ(CrateContentList::GetEquipID(0), 0);
  EXPECT_EQ(CrateContentList::GetEquipID(7), 10);
  // Content 35 gives equipment 13 while content 13 gives 35, so the two id spaces must not be
  // mixed.
  EXPECT_EQ(CrateContentList::GetEquipID(35), 13);
}

TEST(CrateContentListTest, NamesRoundTripAndOutOfRangeIsEmpty) {
  // The round trip also proves that names are unique: if two contents shared a name, FindID could
  // return just one of the ids and the other would fail.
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
  // Goes from content id to equipment id to equipment name, so a row shifted in either table shows
  // as a wrong name.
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

namespace crate_content_pick {

// A seed whose first logical index below n is the wanted one.
uint32_t SeedForFirstIndex(uint32_t n, uint32_t uWanted) {
  // Starts at 1 so that 0 can mean that no seed was found. On return the generator has already
  // moved past the wanted draw, so the caller has to seed again.
  for (uint32_t s = 1; s < 100000; ++s) {
    QebLogicalRandomSeed(s);
    if (QebLogicalRandomIndex(n) == uWanted) return s;
  }
  return 0;
}

// The logical draws made since the seed was set.
uint32_t DrawsSince(uint32_t uSeed) {
  // Takes one more value as a marker, then replays from the seed and counts the values before it.
  // After two draws the marker is the third value, and the replay meets it at n = 2. The generator
  // is left moved on, so seed again before measuring further.
  const uint32_t uNext = QebLogicalRandom();
  QebLogicalRandomSeed(uSeed);
  for (uint32_t n = 0; n < 64; ++n)
    if (QebLogicalRandom() == uNext) return n;
  // 64 means that the marker was not among the first 64 values, not that 64 draws were made.
  return 64;
}

}  // namespace crate_content_pick

TEST(CrateContentListTest, APickOnASpanBoundaryTakesTheLowerContent) {
  QebAssertCapture asserts;  // draws outside a logic tick are reported
  CrateContentList list;
  list.SetWeight(0, 10);
  list.SetWeight(1, 10);
  struct Case {
    uint32_t r;
    CrateContentList::ID expected;
  };
  // Both ends of a span are inclusive: r = 10 is the end of id 0's span.
  for (const Case c : {Case{0, 0}, Case{9, 0}, Case{10, 0}, Case{11, 1}, Case{19, 1}}) {
    // 20 is the total weight, 10 + 10, which bounds the first draw in Pick. A change to the
    // weights above needs a change here.
    const uint32_t uSeed = crate_content_pick::SeedForFirstIndex(20, c.r);
    ASSERT_NE(uSeed, 0u);
    QebLogicalRandomSeed(uSeed);
    CrateContentList::ID id = -1;
    uint32_t uAmount = 0;
    // Equal weights do not split the draw evenly: r from 0 to 10 gives id 0, which is 11 values,
    // and r from 11 to 19 gives id 1, which is 9.
    list.Pick(id, uAmount);
    EXPECT_EQ(id, c.expected) << "r " << c.r;
    EXPECT_EQ(uAmount, 1u);
  }
}

TEST(CrateContentListTest, AmountsComeFromTheRangeAndASingleValueDrawsOnce) {
  QebAssertCapture asserts;
  CrateContentList list;
  list.SetWeight(4, 7);
  list.SetAmountRange(4, 1, 3);
  bool seen[4] = {false, false, false, false};
  for (uint32_t s = 1; s <= 200; ++s) {
    QebLogicalRandomSeed(s);
    CrateContentList::ID id = -1;
    uint32_t uAmount = 0;
    list.Pick(id, uAmount);
    EXPECT_EQ(id, 4);
    // Stops before an amount of 4 or more would index past seen.
    ASSERT_LT(uAmount, 4u);
    seen[uAmount] = true;
    EXPECT_EQ(crate_content_pick::DrawsSince(s), 2u);
  }
  EXPECT_FALSE(seen[0]);
  EXPECT_TRUE(seen[1]);
  EXPECT_TRUE(seen[2]);
  EXPECT_FALSE(seen[3]);  // the maximum itself is never drawn
  // Equal ends leave nothing to choose, so the draw for the amount is skipped and the count falls
  // from two to one. Later draws from the same sequence depend on this.
  list.SetAmountRange(4, 2, 2);
  QebLogicalRandomSeed(5);
  CrateContentList::ID id = -1;
  uint32_t uAmount = 0;
  list.Pick(id, uAmount);
  EXPECT_EQ(uAmount, 2u);
  EXPECT_EQ(crate_content_pick::DrawsSince(5), 1u);
}

TEST(CrateContentListTest, AnEmptyListAnswersTheFirstContentAndOutOfRangeIdsAreIgnored) {
  QebAssertCapture asserts;
  CrateContentList list;
  EXPECT_EQ(list.GetTotalWeight(), 0u);
  QebLogicalRandomSeed(9);
  CrateContentList::ID id = -1;
  uint32_t uAmount = 0;
  // A total weight of 0 still answers content 0 with amount 1. A caller that wants nothing from an
  // empty list has to look at GetTotalWeight first.
  list.Pick(id, uAmount);
  EXPECT_EQ(id, 0);
  EXPECT_EQ(uAmount, 1u);
  list.SetWeight(45, 5);
  list.SetWeight(-1, 5);
  list.SetAmountRange(45, 3, 4);
  // Marker values: an id outside the table leaves both outputs untouched, so callers must set them
  // beforehand.
  uint32_t uMin = 77, uMax = 88;
  list.GetAmountRange(45, uMin, uMax);
  EXPECT_EQ(uMin, 77u);
  EXPECT_EQ(uMax, 88u);
  EXPECT_EQ(list.GetWeight(45), 0u);
  EXPECT_EQ(list.GetTotalWeight(), 0u);
  // The total follows every change, copies included; huge weights saturate.
  list.SetWeight(3, 4);
  // The copy starts at 4 and grows to 10 while the original stays at 4, so the two share no
  // weights.
  CrateContentList copy(list);
  copy.SetWeight(5, 6);
  EXPECT_EQ(list.GetTotalWeight(), 4u);
  EXPECT_EQ(copy.GetTotalWeight(), 10u);
  // 4 + 6 + 0xFFFFFFFF would wrap to 9 in 32 bits; the total stops at the largest value instead.
  copy.SetWeight(6, 0xFFFFFFFFu);
  EXPECT_EQ(copy.GetTotalWeight(), 0xFFFFFFFFu);
  copy.Clear();
  EXPECT_EQ(copy.GetTotalWeight(), 0u);
}

TEST(CrateContentListTest, IngredientsAndVehiclesHaveTheirOwnContents) {
  for (CrateContentList::ID id = 0; id < CrateContentList::kCount; ++id) {
    const int32_t t = CrateContentList::GetIngredientType(id);
    const int32_t v = CrateContentList::GetVehicleID(id);
    // Ingredient contents sit at 37 to 40 in the order of the ingredient types, so the type is the
    // id less 37: content 39 gives type 2.
    EXPECT_EQ(t, id >= 37 && id <= 40 ? id - 37 : -1) << id;
    if (t >= 0) {
      EXPECT_STREQ(CrateContentList::GetNameText(id), CraftingIngredients::GetKey(t));
    }
    EXPECT_EQ(v != kVehicle_None, id >= 41) << id;
  }
  EXPECT_EQ(CrateContentList::GetVehicleID(41), kVehicle_Tank);
  EXPECT_EQ(CrateContentList::GetVehicleID(44), kVehicle_BrumballCar);
  EXPECT_EQ(CrateContentList::GetVehicleID(45), kVehicle_None);
  EXPECT_EQ(CrateContentList::GetIngredientType(-1), -1);
}

TEST(CraftingIngredientsTest, ArithmeticComparisonAndText) {
  CraftingIngredients a(5, 0, 2, 1);
  // Subtraction works per count and stops at zero: 5 - 3 = 2, 0 - 1 gives 0, 2 - 4 gives 0, 1 - 0
  // = 1.
  a -= CraftingIngredients(3, 1, 4, 0);
  EXPECT_EQ(a, CraftingIngredients(2, 0, 0, 1));
  a += CraftingIngredients(1, 1, 1, 1);
  EXPECT_EQ(a, CraftingIngredients(3, 1, 1, 2));
  EXPECT_EQ(a.GetTotal(), 7u);
  EXPECT_TRUE(CraftingIngredients(1, 1, 1, 1) < CraftingIngredients(2, 2, 2, 2));
  EXPECT_FALSE(CraftingIngredients(1, 2, 1, 1) < CraftingIngredients(2, 2, 2, 2));
  EXPECT_TRUE(CraftingIngredients(2, 2, 2, 2) > CraftingIngredients(1, 1, 1, 1));
  // A true >= does not mean that there is enough of each ingredient: three counts here are
  // smaller. Covers, below, is the test for that.
  EXPECT_TRUE(CraftingIngredients(1, 2, 1, 1) >= CraftingIngredients(2, 2, 2, 2));  // not less-than the other way
  EXPECT_TRUE(CraftingIngredients::Covers(CraftingIngredients(2, 2, 2, 2), CraftingIngredients(2, 0, 1, 2)));
  EXPECT_FALSE(CraftingIngredients::Covers(CraftingIngredients(2, 2, 2, 2), CraftingIngredients(3, 0, 0, 0)));
  EXPECT_STREQ(CraftingIngredients(1, 0, 12, 3).ToString().c_str(), "[1,0,12,3]");
  EXPECT_NE(a, CraftingIngredients());
  a.Clear();
  EXPECT_EQ(a, CraftingIngredients());
  // Created only now, so that the count of 2 belongs to the two calls below with types 4 and -1.
  QebAssertCapture asserts;
  a.Set(4, 9);
  EXPECT_EQ(a.GetCount(-1), 0u);
  EXPECT_EQ(asserts.Count(), 2u);
  EXPECT_EQ(a, CraftingIngredients());
}
