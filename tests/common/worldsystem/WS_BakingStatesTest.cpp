#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

#include "common/worldsystem/WS_BakingStates.h"

namespace {

constexpr size_t kCells = size_t{WS_BakingStates::kWidth} * WS_BakingStates::kHeight;

bool AllZero(const WS_BakingStates& states) {
  const uint8_t* p = states.GetData();
  return std::all_of(p, p + kCells, [](uint8_t u) { return u == 0; });
}

// How many of the grid's pages the process holds in memory.
size_t ResidentPages(const WS_BakingStates& states) {
  const auto uPage = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
  const auto uStart = reinterpret_cast<uintptr_t>(states.GetData()) & ~(uPage - 1);
  const uintptr_t uEnd = reinterpret_cast<uintptr_t>(states.GetData()) + kCells;
  std::vector<unsigned char> resident((uEnd - uStart + uPage - 1) / uPage);
  if (::mincore(reinterpret_cast<void*>(uStart), uEnd - uStart, resident.data()) != 0) return SIZE_MAX;
  return static_cast<size_t>(std::count_if(resident.begin(), resident.end(), [](unsigned char u) { return u & 1; }));
}

// Whatever way a cell was written, a clear makes the whole grid 0 again,
// and it does so again after the grid is written a second time.
TEST(WS_BakingStatesTest, AClearEmptiesCellsWrittenAnyWayEveryTime) {
  struct Write {
    const char* pszHow;
    std::function<void(WS_BakingStates&)> write;
  };
  const Write kWrites[] = {
      {"a cell set", [](WS_BakingStates& s) { s.SetCell(8191, 4095, true, true, 6); }},
      {"a building field", [](WS_BakingStates& s) { s.SetField(0, 0, 0, 5); }},
      {"an indestructible field", [](WS_BakingStates& s) { s.SetField(4000, 17, 1, 1); }},
      {"a land field", [](WS_BakingStates& s) { s.SetField(17, 4000, 2, 1); }},
      {"the first byte handed out", [](WS_BakingStates& s) { s.GetData()[0] = 0x80; }},
      {"the last byte handed out", [](WS_BakingStates& s) { s.GetData()[kCells - 1] = 0x48; }},
  };
  WS_BakingStates states;
  for (int iRound = 0; iRound < 2; ++iRound) {
    for (const Write& w : kWrites) {
      SCOPED_TRACE(testing::Message() << w.pszHow << ", round " << iRound);
      w.write(states);
      ASSERT_FALSE(AllZero(states)) << "the write reached the grid";
      states.Clear();
      EXPECT_TRUE(AllZero(states));
    }
  }
}

// A grid no world has written yet is not swept by a clear: its pages stay
// with the system until the first world fills them (the first load clears
// the grid before it reads its cells).
TEST(WS_BakingStatesTest, AClearOfAGridNeverWrittenLeavesItsPagesUntouched) {
  WS_BakingStates states;
  const size_t uBefore = ResidentPages(states);
  ASSERT_NE(uBefore, SIZE_MAX) << "mincore failed";
  const size_t uPages = kCells / static_cast<size_t>(::sysconf(_SC_PAGESIZE));
  // Only fresh pages show what the clear does: an allocator that hands the
  // grid a block it reused and zeroed itself (the C library does, once the
  // other tests' grids have raised its threshold for mapping big blocks)
  // leaves nothing to count.
  if (uBefore >= uPages / 100)
    GTEST_SKIP() << uBefore << " of " << uPages << " pages were resident before the clear";
  states.Clear();
  const size_t uResident = ResidentPages(states);
  EXPECT_LT(uResident, uPages / 100) << "of " << uPages << " pages";
  EXPECT_TRUE(AllZero(states));
}

}  // namespace
