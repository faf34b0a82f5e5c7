// A payload kind's own snapshot block, spoilt one way per case: the kind's
// check refuses it, and a restore of it leaves the block as it was (the
// saved block passes the check).
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace payload_test_world {

template <typename Block>
struct SpoiltBlock {
  const char* pszWhat;
  void (*pfnSpoil)(Block&);
};
template <typename Block, typename Payload, size_t N>
void ExpectSpoiltBlocksRefused(Payload* p, const Block& (Payload::*pfnBlock)() const,
                               bool (*pfnValid)(const uint8_t*), const SpoiltBlock<Block> (&cases)[N]) {
  std::vector<uint8_t> saved(p->GetDataSize());
  p->SaveData(saved.data());
  const Block before = (p->*pfnBlock)();
  for (const SpoiltBlock<Block>& c : cases) {
    Block bad = before;
    c.pfnSpoil(bad);
    std::vector<uint8_t> bytes = saved;
    std::memcpy(bytes.data(), &bad, sizeof(bad));
    EXPECT_FALSE(pfnValid(bytes.data())) << c.pszWhat;
    p->RestoreData(bytes.data());
    EXPECT_EQ(std::memcmp(&(p->*pfnBlock)(), &before, sizeof(before)), 0) << c.pszWhat;
  }
  EXPECT_TRUE(pfnValid(saved.data()));
}

}  // namespace payload_test_world
