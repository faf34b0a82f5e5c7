/*
 * Checks a hash table from strings to 16-bit values: its bucket count, its chains, its hash
 * formula and its entry limit. Insert adds a new key or overwrites the value of a known one, so
 * the entry count grows only with new keys. Find returns a result code and hands the value back
 * through its second argument.
 */
#include "qeb/xbase/XStringIndexTable.h"

#include <gtest/gtest.h>

#include <string>

#include "qeb/xbase/QebAssertCapture.h"

namespace {

TEST(XStringIndexTable, BucketCountIsAPowerOfTwo) {
  EXPECT_EQ(XStringIndexTable(0).GetBucketCount(), 1u);
  EXPECT_EQ(XStringIndexTable(1).GetBucketCount(), 1u);
  EXPECT_EQ(XStringIndexTable(3).GetBucketCount(), 4u);
  EXPECT_EQ(XStringIndexTable(64).GetBucketCount(), 64u);
  EXPECT_EQ(XStringIndexTable(65).GetBucketCount(), 128u);
}

TEST(XStringIndexTable, InsertAndFindWithChains) {
  XStringIndexTable table(3);  // 4 buckets for 20 keys: long chains
  for (uint16_t i = 0; i < 20; ++i) {
    const std::string key = "key" + std::to_string(i);
    ASSERT_EQ(table.Insert(key.c_str(), static_cast<uint16_t>(i * 100)), S_OK);
  }
  EXPECT_EQ(table.GetEntryCount(), 20u);
  for (uint16_t i = 0; i < 20; ++i) {
    // The stored values are multiples of 100, so a Find that left v at 1 would be noticed.
    uint16_t v = 1;
    EXPECT_EQ(table.Find(("key" + std::to_string(i)).c_str(), v), S_OK);
    EXPECT_EQ(v, i * 100);
  }
  uint16_t v = 4242;
  EXPECT_EQ(table.Find("absent", v), E_FAIL);
  EXPECT_EQ(v, 4242) << "untouched";
  EXPECT_EQ(table.Find("", v), E_FAIL);
  // An existing key gets the new value, no new entry.
  EXPECT_EQ(table.Insert("key7", 9), S_OK);
  EXPECT_EQ(table.GetEntryCount(), 20u);
  EXPECT_EQ(table.Find("key7", v), S_OK);
  EXPECT_EQ(v, 9);
  // Case matters.
  EXPECT_EQ(table.Find("KEY7", v), E_FAIL);
}

TEST(XStringIndexTable, HashIsDjb2XorWithSignExtendedBytes) {
  EXPECT_EQ(XStringIndexTable::Hash(""), 5381u);
  // Worked through: 5381 * 33 = 177573, and xor with 97 gives 177604.
  EXPECT_EQ(XStringIndexTable::Hash("a"), (5381u * 33u) ^ 'a');
  EXPECT_EQ(XStringIndexTable::Hash("ab"), (((5381u * 33u) ^ 'a') * 33u) ^ 'b');
  // A byte of 0xE9 enters as 0xFFFFFFE9, whatever the platform's char.
  EXPECT_EQ(XStringIndexTable::Hash("\xE9"), (5381u * 33u) ^ 0xFFFFFFE9u);
}

TEST(XStringIndexTable, FullTableRefusesNewKeys) {
  XStringIndexTable table(1024);
  for (uint32_t i = 0; i < XStringIndexTable::kMaxEntries; ++i) {
    char key[16];
    std::snprintf(key, sizeof(key), "%u", i);
    ASSERT_EQ(table.Insert(key, static_cast<uint16_t>(i)), S_OK);
  }
  // Begun only after the table is filled, so the single report counted below comes from the
  // refused key.
  QebAssertCapture capture;
  EXPECT_EQ(table.Insert("one more", 1), E_OUTOFMEMORY);
  EXPECT_EQ(capture.Count(), 1u);
  // Overwriting takes no new entry, so a full table still allows it.
  EXPECT_EQ(table.Insert("65534", 3), S_OK) << "existing keys still change";
  uint16_t v = 0;
  EXPECT_EQ(table.Find("65534", v), S_OK);
  EXPECT_EQ(v, 3);
  EXPECT_EQ(table.Find("12345", v), S_OK);
  EXPECT_EQ(v, 12345);
}

}  // namespace
