#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "common/worldsystem/WS_LandHash.h"

namespace {

TEST(WSLandHashTest, TheByteStepIsFnv1a64) {
  // The published FNV-1a 64 values of "" and "a" and "foobar".
  const auto hash = [](const std::string& s) {
    return WS_LandHash::AddByBytes(WS_LandHash::kStart, reinterpret_cast<const uint8_t*>(s.data()), s.size());
  };
  EXPECT_EQ(hash(""), 0xCBF29CE484222325ull);
  EXPECT_EQ(hash("a"), 0xAF63DC4C8601EC8Cull);
  EXPECT_EQ(hash("foobar"), 0x85944171F73967E8ull);
}

// Grids of sky and land in many shapes: zero runs starting and ending
// inside a block, on block edges, a lone byte after a long run, all zero,
// none zero, short tails; the folded hash equals the byte step's, from the
// start and continuing from another hash.
TEST(WSLandHashTest, ZeroRunsTakenAtOnceGiveTheByteStepsHash) {
  std::mt19937 random(20270103u);
  struct Grid {
    const char* pszName;
    std::vector<uint8_t> bytes;
  };
  std::vector<Grid> grids;
  grids.push_back({"empty", {}});
  grids.push_back({"one zero", std::vector<uint8_t>(1, 0)});
  grids.push_back({"63 zeros", std::vector<uint8_t>(63, 0)});
  grids.push_back({"64 zeros", std::vector<uint8_t>(64, 0)});
  grids.push_back({"all zero, odd tail", std::vector<uint8_t>(64 * 1000 + 37, 0)});
  grids.push_back({"solid", std::vector<uint8_t>(64 * 50 + 5, 0xFF)});
  {
    std::vector<uint8_t> v(64 * 300, 0);
    v.back() = 1;
    grids.push_back({"one byte after a long run", v});
    v.back() = 0;
    v.front() = 0x80;
    grids.push_back({"one byte before a long run", v});
  }
  {
    // Rows of a small world: sky, then land from a height that varies,
    // rows of an odd width so that runs start anywhere in a block.
    std::vector<uint8_t> v;
    for (int r = 0; r < 200; ++r)
      for (int c = 0; c < 131; ++c)
        v.push_back(c < 40 + (r * 7) % 80 ? 0 : static_cast<uint8_t>(random() | 1));
    grids.push_back({"rows", v});
  }
  {
    std::vector<uint8_t> v(64 * 2000);
    for (uint8_t& b : v) b = (random() % 8 == 0) ? static_cast<uint8_t>(random()) : 0;
    grids.push_back({"scattered", v});
  }
  for (const Grid& grid : grids) {
    const uint8_t* p = grid.bytes.data();
    const size_t n = grid.bytes.size();
    EXPECT_EQ(WS_LandHash::Add(WS_LandHash::kStart, p, n), WS_LandHash::AddByBytes(WS_LandHash::kStart, p, n))
        << grid.pszName;
    const uint64_t uBefore = 0x0123456789ABCDEFull;
    EXPECT_EQ(WS_LandHash::Add(uBefore, p, n), WS_LandHash::AddByBytes(uBefore, p, n)) << grid.pszName;
    // Two parts hashed one after the other give the whole's hash.
    const size_t uHalf = n / 2 + 3 <= n ? n / 2 + 3 : n;
    EXPECT_EQ(WS_LandHash::Add(WS_LandHash::Add(WS_LandHash::kStart, p, uHalf), p + uHalf, n - uHalf),
              WS_LandHash::AddByBytes(WS_LandHash::kStart, p, n))
        << grid.pszName;
  }
}

}  // namespace
