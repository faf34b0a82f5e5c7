// The address map against an ordered map kept beside it: every insert,
// removal, lookup and mark write answers as the ordered map says, and the
// entries stay in address order, through runs that grow the hash index,
// remove from the middle and the end (the backward shift of its probe
// chains) and insert out of order.
#include "game/matchspec/AddrMap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <map>
#include <random>
#include <vector>

namespace {

// Addresses that crowd the hash's probe chains: a block of fields a few
// bytes apart, as the match record's are, and a second block far away.
uintptr_t AddressOf(uint32_t u) {
  return u % 3 == 0 ? 0x7f0000100000u + 0x40000u + u * 8u : 0x10000u + u * 4u;
}

void ExpectSame(const AddrMap& map, const std::map<uintptr_t, uint8_t>& want, uint32_t uRange) {
  ASSERT_EQ(map.GetCount(), want.size());
  uint32_t uAt = 0;
  for (const auto& [uKey, uMark] : want) {
    ASSERT_EQ(map.GetAddressAt(uAt), uKey);
    ASSERT_EQ(map.GetMarkAt(uAt), uMark);
    ++uAt;
  }
  for (uint32_t u = 0; u < uRange; ++u) {
    const uintptr_t uKey = AddressOf(u);
    const void* pAddress = reinterpret_cast<const void*>(uKey);
    const auto it = want.find(uKey);
    uint8_t uMark = 0xEE;
    if (it == want.end()) {
      ASSERT_EQ(map.Find(pAddress, uMark), AddrMap::kResult_NotFound) << u;
      ASSERT_EQ(uMark, 0xEE);
      ASSERT_EQ(map.IndexOf(pAddress), AddrMap::kNoIndex) << u;
    } else {
      ASSERT_EQ(map.Find(pAddress, uMark), AddrMap::kResult_Success) << u;
      ASSERT_EQ(uMark, it->second) << u;
      ASSERT_EQ(map.IndexOf(pAddress), static_cast<uint32_t>(std::distance(want.begin(), it))) << u;
    }
  }
}

TEST(AddrMapTest, EveryOperationAnswersAsAnOrderedMapThroughGrowthRemovalsAndOutOfOrderInserts) {
  struct Run {
    const char* pszWhat;
    uint32_t uRange;  // addresses 0 .. uRange - 1 through AddressOf
    uint32_t uSteps;
    int iRemovePercent;
    bool bInOrderFirst;  // register the first half in address order, as the record does
  };
  const Run runs[] = {
      {"small, mostly inserts", 40, 400, 20, false},
      {"in order, then churn", 3000, 20000, 45, true},
      {"heavy churn", 600, 30000, 50, false},
  };
  for (const Run& run : runs) {
    SCOPED_TRACE(run.pszWhat);
    AddrMap map;
    std::map<uintptr_t, uint8_t> want;
    std::mt19937 random(20270104u);
    if (run.bInOrderFirst) {
      std::vector<uintptr_t> keys;
      for (uint32_t u = 0; u < run.uRange / 2; ++u) keys.push_back(AddressOf(u));
      std::sort(keys.begin(), keys.end());
      for (const uintptr_t uKey : keys) {
        const uint8_t uMark = static_cast<uint8_t>(uKey >> 2);
        ASSERT_EQ(map.Insert(reinterpret_cast<const void*>(uKey), uMark), AddrMap::kResult_Success);
        want[uKey] = uMark;
      }
      ExpectSame(map, want, run.uRange);
    }
    for (uint32_t uStep = 0; uStep < run.uSteps; ++uStep) {
      const uint32_t u = random() % run.uRange;
      const uintptr_t uKey = AddressOf(u);
      const void* pAddress = reinterpret_cast<const void*>(uKey);
      const bool bThere = want.count(uKey) != 0;
      const int iChoice = static_cast<int>(random() % 100);
      if (iChoice < run.iRemovePercent) {
        ASSERT_EQ(map.Remove(pAddress), bThere ? AddrMap::kResult_Success : AddrMap::kResult_NotFound);
        want.erase(uKey);
      } else if (iChoice < run.iRemovePercent + 10) {
        const uint8_t uMark = static_cast<uint8_t>(random());
        ASSERT_EQ(map.Set(pAddress, uMark), bThere ? AddrMap::kResult_Success : AddrMap::kResult_NotFound);
        if (bThere) want[uKey] = uMark;
      } else {
        const uint8_t uMark = static_cast<uint8_t>(random());
        ASSERT_EQ(map.Insert(pAddress, uMark), bThere ? AddrMap::kResult_Exists : AddrMap::kResult_Success);
        if (!bThere) want[uKey] = uMark;
      }
      if (uStep % 97 == 0) ExpectSame(map, want, run.uRange);
    }
    ExpectSame(map, want, run.uRange);
    // Emptied from the back, as destruction does.
    while (!want.empty()) {
      const auto last = std::prev(want.end());
      ASSERT_EQ(map.Remove(reinterpret_cast<const void*>(last->first)), AddrMap::kResult_Success);
      want.erase(last);
      if (want.size() % 53 == 0) ExpectSame(map, want, run.uRange);
    }
    ExpectSame(map, want, run.uRange);
  }
}

}  // namespace
