#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <new>

#include "qeb/xbase/QebUncheckedReads.h"
#include "qeb/xbase/QebZeroedBlock.h"

namespace {

struct Record {
  char szName[40];
  uint16_t uType;
  const void* pOwner;
};

// A block reads as value-initialised (new T[n]()) everywhere, including the
// pages a large block has from the system untouched, and can be written to
// its last element.
TEST(QebZeroedBlockTest, EveryElementStartsAsValueInitialisedAndTheLastCanBeWritten) {
  constexpr size_t kBig = (size_t{64} << 20) / sizeof(uint32_t);  // 64 MiB: mapped, not from a pool
  QebZeroedBlock<uint32_t> pWords = QebAllocateZeroed<uint32_t>(kBig);
  ASSERT_NE(pWords, nullptr);
  for (size_t i = 0; i < kBig; i += 1021) ASSERT_EQ(pWords[i], 0u) << i;
  EXPECT_EQ(pWords[kBig - 1], 0u);
  pWords[kBig - 1] = 7;
  EXPECT_EQ(pWords[kBig - 1], 7u);

  QebZeroedBlock<Record> pRecords = QebAllocateZeroed<Record>(3);
  ASSERT_NE(pRecords, nullptr);
  const Record empty{};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(pRecords[i].szName[0], empty.szName[0]);
    EXPECT_EQ(pRecords[i].uType, empty.uType);
    EXPECT_EQ(pRecords[i].pOwner, nullptr);
  }
}

// A size the memory cannot hold, or whose byte count overflows, is refused
// as new[] refuses it, never a block smaller than asked. (The address
// sanitizer ends the program at such a request, so the run configuration
// checks this.)
TEST(QebZeroedBlockTest, ASizeThatCannotBeHadIsRefused) {
#if defined(QEB_ADDRESS_SANITIZED)
  GTEST_SKIP() << "the address sanitizer stops a request of this size itself";
#endif
  const size_t kCounts[] = {std::numeric_limits<size_t>::max() / sizeof(uint64_t) + 2,  // bytes overflow
                            std::numeric_limits<size_t>::max(), size_t{1} << 62};
  for (const size_t uCount : kCounts) {
    SCOPED_TRACE(uCount);
    EXPECT_EQ(QebAllocateZeroed<uint64_t>(uCount, std::nothrow), nullptr);
    EXPECT_THROW(QebAllocateZeroed<uint64_t>(uCount), std::bad_alloc);
  }
}

}  // namespace
