/*
 * Exercises XUID, a table of ids kept as one bit per id, from allocation through remapping to its
 * saved form. Ids run from 1 to the capacity inclusive; bit 0 stays set because 0 is the answer
 * for "no id". Most tests initialise a table, change it, then compare the bits with the used
 * count, highest id and checksum kept beside them. QebAssertCapture collects failed checks, so a
 * test can tell a reported refusal from a silent one. The save and load tests work on the same
 * byte layout: a 4-byte tag, the capacity with its low byte first, then the words.
 */
#include "qeb/xbase/XUID.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "qeb/xbase/QebAssertCapture.h"

namespace {

// The buffer is sized exactly: for capacity 64 that is 8 header bytes plus three 4-byte words, 20
// in all. The third word is needed because id 64 is bit 64.
std::vector<uint8_t> Saved(const XUID& t) {
  std::vector<uint8_t> bytes(XUID::kHeaderSize + t.GetDataSize());
  EXPECT_TRUE(t.SaveToMemory(bytes.data(), static_cast<uint32_t>(bytes.size())));
  return bytes;
}

TEST(XUID, AllocatesLowestFreeId) {
  XUID t;
  ASSERT_TRUE(t.Initialise(10, false));
  // A request for 10 is raised to the smallest capacity, 32.
  EXPECT_EQ(t.GetCapacity(), 32u);
  EXPECT_EQ(t.AllocateUniqueID(), 1);
  EXPECT_EQ(t.AllocateUniqueID(), 2);
  EXPECT_EQ(t.AllocateUniqueID(), 3);
  EXPECT_EQ(t.GetUsedCount(), 3u);
  EXPECT_EQ(t.GetHighest(), 3u);
  // Leaves a hole below the highest id, so the next allocation must go back to 2 before it moves
  // on to 4.
  t.FreeUniqueID(2);
  EXPECT_FALSE(t.IsUsed(2));
  EXPECT_EQ(t.PeekUniqueID(), 2);
  EXPECT_FALSE(t.IsUsed(2)) << "peeking takes nothing";
  EXPECT_EQ(t.AllocateUniqueID(), 2);
  EXPECT_EQ(t.AllocateUniqueID(), 4);
  EXPECT_TRUE(t.IsUsed(0)) << "id 0 is reserved";
}

TEST(XUID, CapacityLimits) {
  XUID t;
  QebAssertCapture capture;
  t.Initialise(0, false);
  EXPECT_EQ(t.GetCapacity(), 32u);
  // 500000 is the largest capacity accepted without a report; one more is reported but still takes
  // effect.
  t.Initialise(500000, false);
  EXPECT_EQ(capture.Count(), 0u);
  t.Initialise(500001, false);
  EXPECT_TRUE(capture.HasExpression("0 && \"Too many UID's\""));
  EXPECT_EQ(t.GetCapacity(), 500001u) << "reported, then used as asked";
  EXPECT_EQ(t.AllocateUniqueID(), 1);
}

TEST(XUID, FullTableGivesZero) {
  XUID t;
  t.Initialise(32, false);
  // The capacity is the highest id and not the number of bits, so id 32 is handed out too, from
  // the second word.
  for (int i = 1; i <= 32; ++i) ASSERT_EQ(t.AllocateUniqueID(), i);
  EXPECT_EQ(t.AllocateUniqueID(), 0);
  EXPECT_EQ(t.GetUsedCount(), 32u);
  QebAssertCapture capture;
  EXPECT_EQ(t.PeekUniqueID(), 0);
  EXPECT_TRUE(capture.HasExpression("id != 0"));
  // Across word boundaries in a larger table.
  XUID big;
  big.Initialise(100, false);
  for (int i = 1; i <= 100; ++i) ASSERT_EQ(big.AllocateUniqueID(), i);
  EXPECT_EQ(big.AllocateUniqueID(), 0);
  // Id 70 is bit 6 of word 2 (70 = 2 * 32 + 6), so the search has to pass two full words to find
  // it.
  big.FreeUniqueID(70);
  EXPECT_EQ(big.AllocateUniqueID(), 70);
}

TEST(XUID, HighestFollowsReserveAndFree) {
  XUID t;
  t.Initialise(32, false);
  t.ReserveUniqueID(32);
  EXPECT_EQ(t.FindHighest(), 32u);
  t.ReserveUniqueID(5);
  t.ReserveUniqueID(5);
  EXPECT_EQ(t.GetUsedCount(), 2u) << "reserving a used id counts it once";
  // Freeing the highest id makes the table look for the next one down, here 5; once that is freed
  // too the answer is 0, as the reserved id 0 doesn't count.
  t.FreeUniqueID(32);
  EXPECT_EQ(t.GetHighest(), 5u);
  EXPECT_EQ(t.GetUsedCount(), 1u);
  t.FreeUniqueID(5);
  EXPECT_EQ(t.GetHighest(), 0u);
  EXPECT_EQ(t.CountUsed(), 0u);
}

// The highest used id below a limit, read a word at a time, is the one a
// scan of every id from the limit down finds: for tables whose capacity is
// and is not a multiple of 32, ids at word edges, the table's last id and
// limits below, at and beyond the capacity.
TEST(XUID, HighestUsedBelowIsTheHighestIdAScanFinds) {
  for (const uint32_t uCapacity : {32u, 95u, 96u, 1000u}) {
    for (const std::vector<uint32_t>& used :
         std::vector<std::vector<uint32_t>>{{}, {1}, {31}, {32}, {33}, {63, 64}, {1, 2, 3, 300}, {uCapacity}}) {
      XUID t;
      ASSERT_TRUE(t.Initialise(uCapacity, false));
      // The list of ids is shared by all capacities, so those a table can't hold, such as 300 in a
      // table of 95, are left out.
      for (const uint32_t uID : used)
        if (uID <= uCapacity) t.ReserveUniqueID(uID);
      // Running 40 past the capacity takes the limit beyond the last word of the array: capacity
      // 32 has 64 bits and the limit reaches 72.
      for (uint32_t uLimit = 0; uLimit <= uCapacity + 40; ++uLimit) {
        uint32_t uExpected = 0;
        // The limit itself is excluded and id 0 is never tried: for a limit of 3 the loop looks at
        // 2, then 1. Limits 0 and 1 skip the body and expect 0.
        for (uint32_t i = uLimit; i-- > 1;)
          if (t.IsUsed(i)) {
            uExpected = i;
            break;
          }
        ASSERT_EQ(t.HighestUsedBelow(uLimit), uExpected) << "capacity " << uCapacity << " limit " << uLimit;
      }
      // Worked out from the list of ids and not through IsUsed, so this check doesn't depend on
      // the table's own bit reads.
      uint32_t uHighest = 0;
      for (const uint32_t uID : used)
        if (uID <= uCapacity && uID > uHighest) uHighest = uID;
      EXPECT_EQ(t.FindHighest(), uHighest) << "capacity " << uCapacity;
    }
  }
  XUID empty;
  EXPECT_EQ(empty.HighestUsedBelow(100), 0u);
}

TEST(XUID, BadIdsAreReportedAndIgnored) {
  XUID t;
  t.Initialise(32, false);
  // The checksum is taken before the bad calls, so an equal value afterwards shows that none of
  // them changed the table.
  const uint32_t before = t.GetChecksum();
  QebAssertCapture capture;
  t.FreeUniqueID(0);
  EXPECT_EQ(capture.Count(), 0u) << "freeing id 0 is silently ignored";
  t.ReserveUniqueID(0);
  EXPECT_TRUE(capture.HasExpression("ID is ZERO bad Index for UID system"));
  t.ReserveUniqueID(40);
  EXPECT_TRUE(capture.HasExpression("ID is too high for the UID System [40]"));
  t.FreeUniqueID(33);
  EXPECT_TRUE(capture.HasExpression("XUID::FreeUniqueID --> ID is too high for the UID System"));
  EXPECT_EQ(t.GetChecksum(), before);
  EXPECT_EQ(t.GetUsedCount(), 0u);
}

TEST(XUID, UntrackedTableSkipsBookkeepingButKeepsBounds) {
  XUID t;
  // The second argument turns the bookkeeping off: bits are still set and cleared, but count,
  // highest id and checksum stay 0.
  t.Initialise(32, true);
  t.ReserveUniqueID(7);
  EXPECT_TRUE(t.IsUsed(7));
  EXPECT_EQ(t.GetUsedCount(), 0u);
  EXPECT_EQ(t.GetHighest(), 0u);
  EXPECT_EQ(t.GetChecksum(), 0u);
  EXPECT_EQ(t.CountUsed(), 0u);
  t.FreeUniqueID(7);
  EXPECT_FALSE(t.IsUsed(7));
  // Ids beyond the bit array are refused even here (the array has 64 bits).
  QebAssertCapture capture;
  // Capacity 32 takes two words, so the array ends at bit 63 and 64 is the first id refused.
  t.ReserveUniqueID(64);
  t.FreeUniqueID(1000000);
  EXPECT_EQ(capture.Count(), 2u);
  // Within the last word but above the capacity: kept in the array, never
  // reported as used.
  t.ReserveUniqueID(40);
  EXPECT_FALSE(t.IsUsed(40));
}

TEST(XUID, LockedTableChangesNothing) {
  XUID t;
  t.Initialise(32, false);
  t.AllocateUniqueID();
  t.SetLocked(true);
  const uint32_t sum = t.GetChecksum();
  // A locked table answers -1, which a caller can tell from the 0 of a full one.
  EXPECT_EQ(t.AllocateUniqueID(), -1);
  t.FreeUniqueID(1);
  t.ReserveUniqueID(9);
  EXPECT_FALSE(t.Reset());
  EXPECT_FALSE(t.BuildRemap());
  EXPECT_FALSE(t.ApplyRemap());
  XUID other;
  // Same capacity as the locked table, so the size can't be what makes the merge fail.
  other.Initialise(32, false);
  EXPECT_FALSE(t.Merge(&other));
  EXPECT_EQ(t.GetChecksum(), sum);
  t.SetLocked(false);
  // Getting 2 and not 1 shows that the free tried under the lock left id 1 in use.
  EXPECT_EQ(t.AllocateUniqueID(), 2);
}

TEST(XUID, ChecksumAndSizes) {
  XUID t;
  t.Initialise(32, false);
  // The sums match the capacity plus the words: 32 + 1 with only bit 0 set, then 32 + 3 once id 1
  // is taken.
  EXPECT_EQ(t.GetChecksum(), 33u);
  EXPECT_EQ(t.GetWordCount(), 2u);
  EXPECT_EQ(t.GetDataSize(), 8u);
  t.AllocateUniqueID();
  EXPECT_EQ(t.GetChecksum(), 35u);
  // A table that was never initialised behaves as an empty one and gives 0, not -1.
  XUID none;
  EXPECT_EQ(none.GetChecksum(), 0u);
  EXPECT_EQ(none.AllocateUniqueID(), 0);
}

TEST(XUID, Merge) {
  XUID a, b, big;
  a.Initialise(64, false);
  b.Initialise(32, false);
  big.Initialise(96, false);
  a.ReserveUniqueID(50);
  b.ReserveUniqueID(3);
  b.ReserveUniqueID(31);
  EXPECT_TRUE(a.Merge(&b));
  EXPECT_TRUE(a.IsUsed(3) && a.IsUsed(31) && a.IsUsed(50));
  // Ids 3, 31 and 50; the reserved bit 0, set in both tables, is not counted.
  EXPECT_EQ(a.GetUsedCount(), 3u);
  EXPECT_EQ(a.GetHighest(), 50u);
  EXPECT_FALSE(a.Merge(&big)) << "a larger table does not fit";
  EXPECT_FALSE(a.Merge(nullptr));
}

TEST(XUID, RemapCompacts) {
  XUID t;
  t.Initialise(32, false);
  for (uint32_t id : {3u, 7u, 9u}) t.ReserveUniqueID(id);
  ASSERT_TRUE(t.BuildRemap());
  // Three used ids plus the entry for id 0. New numbers are given in ascending order of the old
  // ones: 3, 7, 9 become 1, 2, 3.
  EXPECT_EQ(t.GetRemapCount(), 4u);
  EXPECT_EQ(t.Remap(3), 1u);
  EXPECT_EQ(t.Remap(7), 2u);
  EXPECT_EQ(t.Remap(9), 3u);
  EXPECT_EQ(t.Remap(5), 0u) << "a free id has no new number";
  EXPECT_EQ(t.Remap(0), 0u);
  EXPECT_EQ(t.Remap(33), 0u);
  {
    QebAssertCapture capture;
    // 20 is within the capacity of 32 but above 9, the highest used id, and such a look-up is
    // reported as well as answered with 0.
    EXPECT_EQ(t.Remap(20), 0u) << "beyond the table: refused";
    EXPECT_EQ(capture.Count(), 1u);
  }
  ASSERT_TRUE(t.ApplyRemap());
  // Id 3 is in use before and after, but now as the new number of the old id 9. Applying also
  // drops the remap table, so each further pass needs a new BuildRemap.
  EXPECT_TRUE(t.IsUsed(1) && t.IsUsed(2) && t.IsUsed(3));
  EXPECT_FALSE(t.IsUsed(7));
  EXPECT_EQ(t.GetUsedCount(), 3u);
  EXPECT_EQ(t.GetHighest(), 3u);
  EXPECT_EQ(t.GetRemapCount(), 0u);
  EXPECT_FALSE(t.ApplyRemap()) << "no table any more";

  XUID empty;
  empty.Initialise(32, false);
  // With no ids in use building succeeds but applying fails, so a caller can't treat a false from
  // ApplyRemap as a sign of a lock alone.
  EXPECT_TRUE(empty.BuildRemap());
  EXPECT_FALSE(empty.ApplyRemap());
}

TEST(XUID, SavedBytesRoundTrip) {
  XUID t;
  t.Initialise(64, false);
  for (uint32_t id : {1u, 2u, 33u, 64u}) t.ReserveUniqueID(id);
  const std::vector<uint8_t> bytes = Saved(t);
  ASSERT_EQ(bytes.size(), 20u);
  // The explicit length of 4 keeps the tag's closing zero byte in the comparison.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data()), 4), std::string("UID\0", 4));
  EXPECT_EQ(bytes[4], 64);
  EXPECT_EQ(bytes[5], 0);
  EXPECT_EQ(bytes[8], 0x07) << "ids 0, 1, 2 in the first byte";
  // Id n is bit n % 8 of byte 8 + n / 8: 33 gives byte 12, bit 1, and 64 gives byte 16, bit 0.
  EXPECT_EQ(bytes[12], 0x02) << "id 33";
  EXPECT_EQ(bytes[16], 0x01) << "id 64";

  XUID back;
  ASSERT_TRUE(back.BinaryLoad(bytes.data(), static_cast<uint32_t>(bytes.size())));
  EXPECT_EQ(back.GetCapacity(), 64u);
  EXPECT_EQ(back.GetHighest(), 64u);
  // The saved layout has no room for the count or the highest id, so loading has to work them out
  // again from the bits.
  EXPECT_EQ(back.GetUsedCount(), 4u);
  EXPECT_EQ(back.GetChecksum(), t.GetChecksum());
  for (uint32_t id = 0; id <= 64; ++id) EXPECT_EQ(back.IsUsed(id), t.IsUsed(id)) << id;
  EXPECT_EQ(back.AllocateUniqueID(), 3);
}

TEST(XUID, LoadRefusesBadFiles) {
  XUID good;
  good.Initialise(64, false);
  good.ReserveUniqueID(5);
  const std::vector<uint8_t> bytes = Saved(good);

  // One damaged input, with the text of the failed check it must cause.
  struct Case {
    const char* name;
    std::vector<uint8_t> data;
    const char* report;
  };
  std::vector<Case> cases;
  cases.push_back({"one byte", {'U'}, "File is too short"});
  cases.push_back({"header only", std::vector<uint8_t>(bytes.begin(), bytes.begin() + 8), "File is too short"});
  cases.push_back({"one byte short", std::vector<uint8_t>(bytes.begin(), bytes.end() - 1), "File is too short"});
  std::vector<uint8_t> tag = bytes;
  tag[2] = 'X';
  cases.push_back({"bad tag", tag, "Bad UID Checksum"});
  // One below the smallest capacity, one above the largest a load accepts, and the largest 32-bit
  // value. The load limit of 100000 is lower than the 500000 Initialise takes quietly.
  for (uint32_t cap : {31u, 100001u, 0xFFFFFFFFu}) {
    std::vector<uint8_t> c = bytes;
    c[4] = uint8_t(cap);
    c[5] = uint8_t(cap >> 8);
    c[6] = uint8_t(cap >> 16);
    c[7] = uint8_t(cap >> 24);
    cases.push_back({"bad capacity", c, "Too many UID's in UID Binary Load"});
  }
  std::vector<uint8_t> big = bytes;  // a capacity the data does not cover
  // 100000 is 0x186A0, stored low byte first. It passes the capacity check but needs 3126 words,
  // 12504 bytes, where the data holds 12.
  big[4] = 0xA0;
  big[5] = 0x86;
  big[6] = 0x01;  // 100000
  cases.push_back({"capacity beyond data", big, "File is too short"});

  for (const Case& c : cases) {
    XUID t;
    // Starting from a working table shows that a failed load leaves it without words instead of
    // keeping the old ids.
    t.Initialise(32, false);
    QebAssertCapture capture;
    EXPECT_FALSE(t.BinaryLoad(c.data.data(), static_cast<uint32_t>(c.data.size()))) << c.name;
    EXPECT_TRUE(capture.HasExpression(c.report)) << c.name;
    EXPECT_EQ(t.GetWords(), nullptr) << c.name;
    EXPECT_EQ(t.AllocateUniqueID(), 0) << c.name;
  }

  std::vector<uint8_t> zero = bytes;
  zero[4] = zero[5] = zero[6] = zero[7] = 0;
  XUID t;
  // A capacity of 0 is refused as well. The capture opens after this call, so only the result is
  // checked here.
  EXPECT_FALSE(t.BinaryLoad(zero.data(), static_cast<uint32_t>(zero.size())));
  QebAssertCapture capture;
  EXPECT_FALSE(t.BinaryLoad(nullptr, 20));
  EXPECT_TRUE(capture.HasExpression("pcFileData"));
}

TEST(XUID, LoadKeepsIdZeroReserved) {
  XUID good;
  good.Initialise(32, false);
  std::vector<uint8_t> bytes = Saved(good);
  // Clears bit 0 of the first word. Were it left clear, the next allocation would hand out 0,
  // which callers read as a full table.
  bytes[8] = 0;  // a file that claims id 0 is free
  XUID t;
  ASSERT_TRUE(t.BinaryLoad(bytes.data(), static_cast<uint32_t>(bytes.size())));
  EXPECT_EQ(t.AllocateUniqueID(), 1);
}

TEST(XUID, BinarySaveWritesTheFile) {
  XUID t;
  t.Initialise(64, false);
  t.ReserveUniqueID(12);
  QebAssertCapture capture;
  EXPECT_FALSE(t.BinarySave(nullptr));
  EXPECT_FALSE(t.BinarySave(""));
  EXPECT_EQ(capture.Count(), 0u) << "a missing name is a warning, not a failed check";
  XUID none;
  EXPECT_FALSE(none.BinarySave("unused.uid"));

  const std::string path = ::testing::TempDir() + "xuid_save_test.uid";
  // Removes a file left by an earlier run, which could otherwise pass for the one saved here.
  std::remove(path.c_str());
  ASSERT_TRUE(t.BinarySave(path.c_str()));
  const std::string bad = ::testing::TempDir() + "no_such_dir_for_xuid/sub/t.uid";
  EXPECT_FALSE(t.BinarySave(bad.c_str()));
  // Only the start of the message is given, as the path that follows depends on the machine.
  EXPECT_TRUE(capture.HasExpression("XUID::BinarySave --> Cannot open file ["));
  std::ifstream in(path, std::ios::binary);
  const std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(file, Saved(t));
  std::remove(path.c_str());
}

}  // namespace
