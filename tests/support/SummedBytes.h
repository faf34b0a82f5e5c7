// The bytes the per-tick checksums read of a task object: its logical data
// saved while the sums read it (TickSums::Summing), checked against what
// its stream hashes in place (the same length and hash).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/tasktree/TaskObject.h"
#include "game/tasktree/TickSums.h"

namespace test_support {

inline std::vector<uint8_t> SummedBytes(TaskObject& rObject) {
  const TickSums::Summing summing;
  std::vector<uint8_t> bytes(rObject.GetDataSize() + TickSums::kSummedGrowthMost);
  bytes.resize(rObject.SaveData(bytes.data()));
  TickSums::Stream stream;
  rObject.StreamData(stream);
  EXPECT_EQ(stream.GetSize(), bytes.size());
  EXPECT_EQ(stream.GetHash(), TickSums::HashBytes(bytes.data(), static_cast<uint32_t>(bytes.size())));
  return bytes;
}

}  // namespace test_support
