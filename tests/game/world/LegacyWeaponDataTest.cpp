// The legacy weapon table: every slot of the 43 records, the two records made
// from the sheep, and the type names as the firing code prints them.
#include "game/world/LegacyWeaponData.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebPtr.h"

namespace {

using SlotList = std::vector<std::pair<uint32_t, int32_t>>;

// Offset: value of every non-zero slot, type by type.
const std::map<uint32_t, SlotList>& LegacyWeaponDataExpected() {
  // The keys are weapon types, and the offsets are bytes into the record, in steps of four: offset
  // 352 is slot 88. A type without an entry, such as 0, 3, 8, 25 or 42, is expected to hold zeros
  // throughout. Related records can be compared directly: 15 is 14 with 12 instead of 11 at offset
  // 60 and two more values at 176 and 180.
  static const std::map<uint32_t, SlotList> s = {
      {1, {{12, 1}, {16, 1}, {20, 1}, {28, 1}, {40, 1}, {44, 3}, {48, 2}, {52, 2}, {64, 1}, {92, 29}, {96, 21},
           {100, 50}, {104, 100}, {108, 50}, {128, 2}, {352, 100}, {356, 100}}},
      {2, {{16, 1}, {20, 1}, {28, 1}, {40, 1}, {44, 12}, {48, 2}, {52, 2}, {64, 17}, {92, 44}, {104, 100}, {108, 50},
           {128, 1}, {136, 45}, {140, 21}, {144, 50}, {148, 100}, {152, 50}, {156, 1}, {160, 500}, {164, 4500},
           {352, 100}, {356, 100}}},
      {4, {{12, 1}, {16, 1}, {20, 1}, {28, 1}, {40, 1}, {44, 2}, {48, 2}, {52, 2}, {64, 2}, {92, 20}, {96, 21},
           {104, 100}, {108, 50}, {128, 2}, {352, 100}, {356, 70}}},
      {5, {{12, 1}, {16, 1}, {20, 1}, {28, 1}, {40, 1}, {44, 2}, {48, 2}, {52, 2}, {64, 4}, {92, 37}, {96, 21},
           {104, 100}, {108, 50}, {128, 2}, {352, 25}, {356, 70}}},
      {6, {{16, 1}, {20, 1}, {28, 1}, {40, 1}, {44, 2}, {48, 2}, {52, 2}, {64, 6}, {92, 49}, {96, 21}, {104, 100},
           {108, 50}, {128, 2}, {352, 25}, {356, 100}}},
      {7, {{12, 1}, {16, 1}, {20, 1}, {28, 1}, {40, 1}, {44, 5}, {48, 1}, {52, 1}, {56, 500}, {64, 1},
           {72, 0x361F3E}, {80, 100}, {84, 25}, {92, 2}, {352, 10}, {356, 20}}},
      {9, {{12, 1}, {16, 1}, {20, 1}, {28, 1}, {40, 1}, {44, 1}, {48, 1}, {52, 10}, {60, 5}, {64, 1},
           {72, 0x361F3E}, {80, 200}, {84, 5}, {92, 5}, {352, 10}, {356, 20}}},
      {10, {{12, 1}, {16, 1}, {20, 1}, {28, 1}, {40, 4}, {44, 1}, {48, 30}, {52, 30}, {56, 60}, {60, 100},
            {352, 100}}},
      {11, {{16, 1}, {20, 1}, {28, 1}, {40, 4}, {44, 4}, {52, 5}, {56, 22}, {352, 100}}},
      {12, {{40, 2}, {44, 2}, {48, 2}, {52, 5}, {60, 10}, {88, 42}, {92, 21}, {100, 100}, {104, 50}, {124, 2},
            {352, 50}, {356, 100}}},
      {13, {{40, 2}, {44, 1}, {60, 19}, {352, 50}}},
      {14, {{40, 2}, {44, 2}, {48, 2}, {52, 5}, {60, 11}, {88, 43}, {92, 21}, {100, 100}, {104, 50}, {124, 3},
            {352, 100}}},
      {15, {{40, 2}, {44, 2}, {48, 2}, {52, 5}, {60, 12}, {88, 43}, {92, 21}, {100, 100}, {104, 50}, {124, 3},
            {176, 47}, {180, 48}, {352, 100}}},
      {16, {{40, 3}}},
      {17, {{20, 1}, {28, 1}, {40, 3}, {48, 40}, {52, 5}, {56, 32}, {60, 100}, {64, 2}, {68, 2}, {84, 0x321D3E},
            {92, 100}, {96, 30}, {108, 41}, {112, 21}, {116, 10}, {120, 100}, {124, 50}, {132, 9000}, {144, 2},
            {148, 0x40000}, {152, 1}, {160, 8}, {352, 50}, {356, 100}}},
      {18, {{12, 1}, {16, 1}, {20, 1}, {24, -1}, {28, 1}, {40, 4}, {44, 5}, {48, 15}, {52, 30}, {56, 45},
            {60, 5000}, {352, 100}}},
      {19, {{40, 3}}},
      {20, {{12, 1}, {16, 1}, {20, 1}, {28, 1}, {40, 4}, {44, 2}, {48, 30}, {52, 120}, {352, 100}}},
      {21, {{16, 1}, {40, 4}, {44, 3}, {352, 100}}},
      {22, {{16, 1}, {24, -1}, {40, 4}, {44, 6}, {352, 100}}},
      {23, {{40, 3}}},
      {24, {{16, 1}, {20, 1}, {28, 1}, {40, 1}, {44, 2}, {48, 2}, {52, 2}, {64, 3}, {92, 50}, {96, 21}, {104, 100},
            {108, 50}, {128, 2}, {352, 50}}},
      {26, {{40, 2}, {44, 2}, {48, 2}, {52, 5}, {60, 13}, {88, 46}, {92, 21}, {100, 100}, {104, 50}, {112, 10000},
            {124, 3}, {136, 33}, {144, 45}, {148, 25}, {352, 100}}},
      {27, {{20, 1}, {28, 1}, {40, 3}, {52, 1}, {64, 2}, {68, 4}, {88, 100}, {92, 100}, {96, 100}, {108, 51},
            {112, 21}, {120, 100}, {132, 16000}, {144, 2}, {148, 0x300936}, {152, 70}, {160, 8}, {168, 100},
            {172, 100}, {176, 100}, {352, 50}, {356, 100}}},
      {28, {{40, 2}, {44, 1}}},
      {32, {{16, 1}, {24, -1}, {40, 4}, {44, 7}, {48, 50}, {352, 100}}},
      {33, {{40, 2}, {44, 1}, {60, 25}, {352, 50}}},
      {34, {{40, 2}, {44, 1}, {60, 29}, {352, 50}}},
      {35, {{12, 1}, {16, 1}, {20, 1}, {28, 1}, {40, 1}, {44, 2}, {48, 2}, {52, 2}, {64, 2}, {92, 20}, {96, 21},
            {104, 100}, {108, 50}, {128, 2}, {352, 100}, {356, 70}}},
      {36, {{40, 3}}},
      {37, {{40, 2}, {44, 2}, {48, 2}, {52, 5}, {60, 11}, {88, 43}, {100, 100}, {104, 50}, {124, 3}}},
      {38, {{40, 2}, {44, 2}, {48, 2}, {52, 5}, {60, 30}, {88, 43}, {100, 100}, {104, 50}, {124, 3}}},
      {39, {{40, 3}}},
      {40, {{40, 1}, {44, 1}, {48, 1}}},
      {41, {{40, 1}, {44, 5}, {48, 1}}},
  };
  // Built once at the first call and handed out by reference, so the lookups in the loop below do
  // not copy the table.
  return s;
}

// Checks the table slot by slot in both directions: a listed value must be there, and a slot not
// listed must be zero. A stray value in a record therefore fails just like a missing one.
TEST(LegacyWeaponDataTest, EveryRecordHoldsExactlyItsListedSlots) {
  QebPtr<LegacyWeaponData> pData = new LegacyWeaponData;
  // The object makes itself known as the instance when it is constructed, before Initialize() has
  // filled the table.
  ASSERT_EQ(LegacyWeaponData::GetInstance(), pData.Get());
  pData->Initialize();
  for (uint32_t uType = 0; uType < LegacyWeaponData::kNumTypes; ++uType) {
    const LegacyWeaponData::Record* pRecord = pData->GetLegacyWeapon(uType);
    ASSERT_NE(pRecord, nullptr);
    // Starts as zeros, so the slots that the list leaves out are compared with 0 and not skipped.
    int32_t aExpected[LegacyWeaponData::kSlotsPerRecord] = {};
    const auto it = LegacyWeaponDataExpected().find(uType);
    // A type without a list is no error; its whole record is expected to be zero. For a listed
    // type the byte offset is divided by four to find the slot, so 44 becomes slot 11.
    if (it != LegacyWeaponDataExpected().end())
      for (const auto& [uOffset, iValue] : it->second) aExpected[uOffset / 4] = iValue;
    // The failure message multiplies the slot by four again, so that it names the offset as it is
    // written in the list above.
    for (uint32_t uSlot = 0; uSlot < LegacyWeaponData::kSlotsPerRecord; ++uSlot)
      EXPECT_EQ(pRecord->m_Slots[uSlot], aExpected[uSlot]) << "type " << uType << " offset " << uSlot * 4;
  }
  // Type 0 fires nothing; the two static guns without content neither.
  EXPECT_EQ(pData->GetLegacyWeapon(0)->GetFireClass(), LegacyWeaponData::kFire_None);
  // Types 25 and 42 have no entry in the expected list, so this also shows that a record of zeros
  // reads as kFire_None.
  EXPECT_EQ(pData->GetLegacyWeapon(25)->GetFireClass(), LegacyWeaponData::kFire_None);
  EXPECT_EQ(pData->GetLegacyWeapon(42)->GetFireClass(), LegacyWeaponData::kFire_None);
  // Past the table there is no record to read.
  EXPECT_EQ(pData->GetLegacyWeapon(43), nullptr);
  EXPECT_EQ(pData->GetLegacyWeapon(0xFFFFFFFFu), nullptr);
  // A second fill gives the same table (the sheep copies do not compound).
  const LegacyWeaponData::Record before = *pData->GetLegacyWeapon(15);
  pData->Initialize();
  EXPECT_EQ(std::memcmp(&before, pData->GetLegacyWeapon(15), sizeof(before)), 0);
  // Letting go of the last pointer must also clear the instance. PeekInstance() is the call used
  // here to look at it and find null.
  pData = nullptr;
  EXPECT_EQ(LegacyWeaponData::PeekInstance(), nullptr);
}

// The name lookup is static and works without a LegacyWeaponData object; none is made in this
// test.
TEST(LegacyWeaponDataTest, NamesAreKeptAsWrittenAndTypesWithoutOneAreUnknown) {
  // The spaces belong to the names: two inside "HolyHand  Grenade" and one at the end of "Static
  // Machine Gun ". A name does not imply a filled record either, as types 25, 31 and 42 have names
  // but hold zeros.
  const std::pair<uint32_t, const char*> kNamed[] = {
      {1, "Bazooka"},      {24, "HolyHand  Grenade"},   {26, "Old Lady"},    {15, "SuperSheep"},
      {40, "Static Machine Gun "}, {42, "Static Dubstep Gun "}, {25, "Static Flame Thrower"}, {31, "Zarn Select"}};
  for (const auto& [uType, pszName] : kNamed) EXPECT_STREQ(LegacyWeaponData::GetLegacyWeaponName(uType), pszName);
  // Type 16 is the opposite case, a record with a value but no name. The last two values lie past
  // the table and get the same answer as a gap inside it.
  for (const uint32_t uType : {0u, 3u, 8u, 16u, 30u, 43u, 0xFFFFFFFFu}) {
    // A new capture for each type, so the count of 1 belongs to that one lookup: each unknown name
    // is reported once.
    QebAssertCapture capture;
    EXPECT_STREQ(LegacyWeaponData::GetLegacyWeaponName(uType), "unknown") << uType;
    EXPECT_EQ(capture.Count(), 1u) << uType;
  }
}

}  // namespace
