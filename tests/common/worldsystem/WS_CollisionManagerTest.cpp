#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <iterator>
#include <memory>
#include <random>
#include <utility>
#include <vector>

#include "common/worldsystem/WS_BakingStates.h"
#include "common/worldsystem/WS_CollisionManager.h"
#include "qeb/xbase/QebAssertCapture.h"

namespace {

// Sets the packed pixel of world point (x, y).
void CollisionTestSetSolid(WS_CollisionManager& collision, int32_t x, int32_t y) {
  const uint32_t c = static_cast<uint32_t>(x + 4096);
  const uint32_t r = static_cast<uint32_t>(y + 2048);
  collision.GetLandState()[c / 8 + r * 1024] |= static_cast<uint8_t>(1u << (c % 8));
}

// Sets the given number of pixels drawn at random, each its row first and
// then its column: one draw a statement, since the arguments of a call are
// evaluated in an order of the compiler's choosing (gcc and clang differ).
void CollisionTestScatterSolid(WS_CollisionManager& collision, std::mt19937& random, int32_t iCount) {
  std::uniform_int_distribution<int32_t> column(-4096, 4095), row(-2048, 2047);
  for (int32_t i = 0; i < iCount; ++i) {
    const int32_t y = row(random);
    const int32_t x = column(random);
    CollisionTestSetSolid(collision, x, y);
  }
}

TEST(WSCollisionManagerTest, PixelsArePackedEightToAByteRowZeroAtTheBottom) {
  WS_CollisionManager collision;
  collision.GetLandState()[0] = 0x01;
  EXPECT_EQ(collision.IsPixelSolid(-4096, -2048), 1u);
  EXPECT_EQ(collision.IsPixelSolid(-4095, -2048), 0u);
  EXPECT_EQ(collision.IsPixelSolid(-4096, -2047), 0u);
  // Column 13 of row 5: bit 5 of byte 1 + 5 * 1024.
  collision.GetLandState()[1 + 5 * 1024] = 0x20;
  EXPECT_EQ(collision.IsPixelSolid(13 - 4096, 5 - 2048), 1u);
  std::memset(collision.GetLandState(), 0xFF, WS_CollisionManager::kLandStateBytes);
  for (const auto& point : std::vector<std::pair<int32_t, int32_t>>{{4096, 0}, {-4097, 0}, {0, 2048}, {0, -2049}})
    EXPECT_EQ(collision.IsPixelSolid(point.first, point.second), 0u) << point.first << "," << point.second;
  EXPECT_EQ(collision.IsPixelSolid(4095, 2047), 1u);
}

TEST(WSCollisionManagerTest, RectanglesTestWholeWordsWithTheirEdgesMasked) {
  WS_CollisionManager collision;
  // Columns 31 and 32 of row 10: the last bit of word 0 and the first of word 1.
  CollisionTestSetSolid(collision, 31 - 4096, 10 - 2048);
  struct Case {
    float l, t, r, b;
    uint32_t expected;
  };
  const Case cases[] = {
      {-4096.0f, -2037.0f, -4064.0f, -2038.0f, 1},  // columns 0..31 on a word boundary: one word, all bits
      {-4096.0f, -2037.0f, -4065.0f, -2038.0f, 0},  // columns 0..30: the last word keeps its low 31 bits
      {-4064.0f, -2037.0f, -4032.0f, -2038.0f, 0},  // word 1 only
      {-4065.0f, -2037.0f, -4064.0f, -2038.0f, 1},  // a single column inside one word
      {-4096.0f, -2038.0f, -4064.0f, -2039.0f, 0},  // the row below
      {-4096.0f, -2037.0f, -4096.0f, -2038.0f, 0},  // no width
      {5000.0f, 100.0f, 6000.0f, -100.0f, 0},       // right of the world
      {-5000.0f, 5000.0f, 5000.0f, -5000.0f, 0},    // bottom below the world
      {-5000.0f, 5000.0f, 5000.0f, -2048.0f, 1},    // the whole world
  };
  QebAssertCapture asserts;
  for (const Case& c : cases) EXPECT_EQ(collision.IsRectSolid(c.l, c.t, c.r, c.b), c.expected) << c.l << " " << c.r;
  CollisionTestSetSolid(collision, 32 - 4096, 10 - 2048);
  EXPECT_EQ(collision.IsRectSolid(-4064.0f, -2037.0f, -4032.0f, -2038.0f), 1u);
}

TEST(WSCollisionManagerTest, LinesFindTheFirstSolidAndTheFirstClearPixel) {
  WS_CollisionManager collision;
  for (int32_t x = 10; x < 20; ++x) CollisionTestSetSolid(collision, x, 0);
  EXPECT_EQ(collision.FindFirstSolidOnLine(12.0f, 0.0f, 12.0f, 0.0f), 0.0f);
  EXPECT_EQ(collision.FindFirstSolidOnLine(5.0f, 0.0f, 5.0f, 0.0f), -1.0f);
  // The distance runs from the start's pixel centre to the hit pixel's
  // corner: (0.5, 0.5) to (10, 0), and (30.5, 0.5) to (19, 0).
  EXPECT_FLOAT_EQ(collision.FindFirstSolidOnLine(0.0f, 0.0f, 30.0f, 0.0f), std::sqrt(9.5f * 9.5f + 0.25f));
  EXPECT_FLOAT_EQ(collision.FindFirstSolidOnLine(30.0f, 0.0f, 0.0f, 0.0f), std::sqrt(11.5f * 11.5f + 0.25f));
  EXPECT_EQ(collision.FindFirstSolidOnLine(0.0f, 5.0f, 30.0f, 5.0f), -1.0f);
  EXPECT_EQ(collision.FindFirstClearOnLine(12.0f, 0.0f, 12.0f, 0.0f), -1.0f);
  EXPECT_EQ(collision.FindFirstClearOnLine(5.0f, 0.0f, 5.0f, 0.0f), 0.0f);
  EXPECT_EQ(collision.FindFirstClearOnLine(12.0f, 0.0f, 30.0f, 0.0f), 8.0f);
  EXPECT_EQ(collision.FindFirstClearOnLine(10.0f, 0.0f, 19.0f, 0.0f), -1.0f);
  // A line far beyond the world walks only clear pixels and ends.
  EXPECT_EQ(collision.FindFirstSolidOnLine(1e30f, 0.0f, -1e30f, 0.0f), -1.0f);
}

// The grid's line walk skips runs of samples whose box holds no land; its
// answers must stay those of the walk that tests every sample. Lone
// pixels (the hardest case for a skipped run: one pixel beside the line),
// the grid's edges and word edges, every slope, lines that start or end
// outside the world.
TEST(WSCollisionManagerTest, SkippingOpenAirGivesTheDistancesOfTheWalkOverEveryPixel) {
  WS_CollisionManager collision;
  std::mt19937 random(20261215u);
  CollisionTestScatterSolid(collision, random, 30000);
  for (int32_t x = -4096; x < 4096; x += 31) {
    CollisionTestSetSolid(collision, x, -2048);
    CollisionTestSetSolid(collision, x, 2047);
  }
  for (int32_t y = -2048; y < 2048; y += 29) {
    CollisionTestSetSolid(collision, -4096, y);
    CollisionTestSetSolid(collision, 4095, y);
  }
  const auto EveryPixel = [&](float x0, float y0, float x1, float y1) {
    return WS_CollisionManager::WalkToFirstSolid(
        x0, y0, x1, y1, [&](int32_t x, int32_t y) { return collision.IsPixelSolid(x, y) != 0; });
  };
  std::uniform_real_distribution<float> x(-5000.0f, 5000.0f), y(-2500.0f, 2500.0f), length(0.0f, 3000.0f),
      angle(0.0f, 6.2831853f);
  int32_t iHits = 0, iMisses = 0;
  for (int32_t i = 0; i < 4000; ++i) {
    const float x0 = x(random), y0 = y(random);
    float a = angle(random);
    // Every fourth line runs along an axis, where a run's box is thinnest.
    if (i % 4 == 0) a = static_cast<float>(i / 4 % 4) * 1.5707964f;
    const float fLength = length(random);
    const float x1 = x0 + fLength * std::cos(a), y1 = y0 + fLength * std::sin(a);
    const float fExpected = EveryPixel(x0, y0, x1, y1);
    const float fFound = collision.FindFirstSolidOnLine(x0, y0, x1, y1);
    ASSERT_EQ(fFound, fExpected) << "(" << x0 << ", " << y0 << ") to (" << x1 << ", " << y1 << ")";
    (fExpected >= 0.0f ? iHits : iMisses) += 1;
  }
  EXPECT_GT(iHits, 400);
  EXPECT_GT(iMisses, 400);
  // Long lines across the whole world and from far outside it.
  const float afLines[][4] = {
      {-2000.5f, 1500.5f, 7999.5f, 1500.5f},   {-9000.0f, -2048.0f, 9000.0f, -2048.0f},
      {-4096.0f, -3000.0f, -4096.0f, 3000.0f}, {4095.9f, 2047.9f, -4096.0f, -2048.0f},
      {-1.0e7f, 3.0f, 1.0e7f, 3.0f},           {0.25f, 1.0e6f, 0.25f, -1.0e6f}};
  for (const auto& l : afLines)
    EXPECT_EQ(collision.FindFirstSolidOnLine(l[0], l[1], l[2], l[3]), EveryPixel(l[0], l[1], l[2], l[3]))
        << l[0] << ", " << l[1] << " to " << l[2] << ", " << l[3];
}

TEST(WSCollisionManagerTest, AMaskTouchesLandOnlyWhereItsBytesAreSet) {
  WS_CollisionManager collision;
  CollisionTestSetSolid(collision, 100, 50);
  std::vector<uint8_t> mask(32 * 32, 0);
  // Mask column 16 + i over pixel x + i; mask row 16 - m over pixel y - 16 + m.
  EXPECT_EQ(collision.IsMaskTouchingLand(100, 50, mask.data(), 32, 32, 16, 0), 0u);
  mask[16 * 32 + 16] = 1;  // mask (16, 16): i = 0, m = 0 -> pixel (100, 34)
  EXPECT_EQ(collision.IsMaskTouchingLand(100, 66, mask.data(), 32, 32, 16, 0), 1u);
  EXPECT_EQ(collision.IsMaskTouchingLand(100, 67, mask.data(), 32, 32, 16, 0), 0u);
  EXPECT_EQ(collision.IsMaskTouchingLand(101, 66, mask.data(), 32, 32, 16, 0), 0u);
  std::fill(mask.begin(), mask.end(), 1);
  EXPECT_EQ(collision.IsMaskTouchingLand(110, 60, mask.data(), 32, 32, 16, 0), 1u);
  EXPECT_EQ(collision.IsMaskTouchingLand(200, 60, mask.data(), 32, 32, 16, 0), 0u);
}

// Over scattered land and the world's edges, with odd sizes and offsets
// that put part of the mask's window outside the mask, the answer is the
// pixel-by-pixel one.
TEST(WSCollisionManagerTest, AMaskAnswersAsEveryMaskByteOverItsPixelWould) {
  WS_CollisionManager collision;
  std::mt19937 random(20261216u);
  std::uniform_int_distribution<int32_t> column(-4096, 4095), row(-2048, 2047);
  CollisionTestScatterSolid(collision, random, 200000);
  const auto everyByte = [&](int32_t x, int32_t y, const std::vector<uint8_t>& mask, int32_t w, int32_t h,
                             int32_t ox, int32_t oy) -> uint32_t {
    for (int32_t i = -(w / 2); i < w / 2; ++i)
      for (int32_t m = 0; m < 2 * (h / 2); ++m) {
        const int32_t mx = ox + i, my = oy + h / 2 - m;
        if (mx < 0 || mx >= w || my < 0 || my >= h) continue;
        if (mask[static_cast<size_t>(my * w + mx)] != 0 && collision.IsPixelSolid(x + i, y - h / 2 + m)) return 1;
      }
    return 0;
  };
  std::uniform_int_distribution<int32_t> size(1, 40), offset(-30, 50), nearEdge(-40, 40);
  uint32_t uHits = 0, uMisses = 0;
  for (int32_t t = 0; t < 4000; ++t) {
    const int32_t w = size(random), h = size(random);
    std::vector<uint8_t> mask(static_cast<size_t>(w * h));
    for (uint8_t& b : mask) b = (random() % 5) == 0 ? 1 : 0;
    int32_t x = column(random), y = row(random);
    if (t % 4 == 1) x = (t % 8 == 1 ? -4096 : 4095) + nearEdge(random);
    if (t % 4 == 2) y = (t % 8 == 2 ? -2048 : 2047) + nearEdge(random);
    const int32_t ox = t % 3 == 0 ? w / 2 : offset(random), oy = t % 3 == 0 ? 0 : offset(random);
    const uint32_t uExpected = everyByte(x, y, mask, w, h, ox, oy);
    ASSERT_EQ(collision.IsMaskTouchingLand(x, y, mask.data(), w, h, ox, oy), uExpected)
        << x << "," << y << " " << w << "x" << h << " offset " << ox << "," << oy;
    (uExpected ? uHits : uMisses) += 1;
  }
  EXPECT_GT(uHits, 300u);
  EXPECT_GT(uMisses, 300u);
  const std::vector<uint8_t> full(64, 1);
  for (int32_t x : {-2147483647, 2147483647})
    EXPECT_EQ(collision.IsMaskTouchingLand(x, 0, full.data(), 8, 8, 4, 0), 0u);
}

// The byte-mask test reads the land state's words and bits itself; over
// scattered land, the world's edges and odd sizes its answer is the one
// IsPixelSolid gives for each set byte, and far outside the world it is no.
TEST(WSCollisionManagerTest, AByteMaskIsOnSolidExactlyWhenOneOfItsSetBytesIsOverASolidPixel) {
  WS_CollisionManager collision;
  std::mt19937 random(20261217u);
  std::uniform_int_distribution<int32_t> column(-4096, 4095), row(-2048, 2047);
  CollisionTestScatterSolid(collision, random, 400000);
  // A band of solid rows, as under a creature standing on the ground.
  for (int32_t x = -300; x < 300; ++x)
    for (int32_t y = -110; y < -100; ++y) CollisionTestSetSolid(collision, x, y);
  const auto everyByte = [&](int32_t iLeft, int32_t iTop, const std::vector<uint8_t>& mask, int32_t w, int32_t h) {
    for (int32_t j = 0; j < h; ++j)
      for (int32_t i = 0; i < w; ++i)
        if (mask[static_cast<size_t>(j * w + i)] != 0 && collision.IsPixelSolid(iLeft + i, iTop - j) != 0) return true;
    return false;
  };
  std::uniform_int_distribution<int32_t> size(1, 40), nearEdge(-45, 45), nearBand(-60, 60);
  uint32_t uHits = 0, uMisses = 0;
  for (int32_t t = 0; t < 6000; ++t) {
    const int32_t w = size(random), h = size(random);
    std::vector<uint8_t> mask(static_cast<size_t>(w * h));
    const bool bDense = t % 2 == 0;
    for (uint8_t& b : mask) b = (bDense || random() % 4 == 0) ? 1 : 0;
    int32_t x = column(random), y = row(random);
    if (t % 5 == 1) x = (t % 10 == 1 ? -4096 : 4095) + nearEdge(random);
    if (t % 5 == 2) y = (t % 10 == 2 ? -2048 : 2047) + nearEdge(random);
    if (t % 5 == 3) {
      x = nearBand(random) * 5;
      y = -100 + nearBand(random);
    }
    const bool bExpected = everyByte(x, y, mask, w, h);
    ASSERT_EQ(collision.IsByteMaskOnSolid(x, y, mask.data(), w, h), bExpected) << x << "," << y << " " << w << "x" << h;
    (bExpected ? uHits : uMisses) += 1;
  }
  EXPECT_GT(uHits, 600u);
  EXPECT_GT(uMisses, 600u);
  const std::vector<uint8_t> full(64, 1);
  EXPECT_FALSE(collision.IsByteMaskOnSolid(0, 0, nullptr, 8, 8));
  EXPECT_FALSE(collision.IsByteMaskOnSolid(0, -100, full.data(), 0, 8));
  EXPECT_TRUE(collision.IsByteMaskOnSolid(0, -100, full.data(), 8, 8));
  for (int32_t x : {-2147483647 - 1, -8000, 5000, 2147483647 - 8})
    EXPECT_FALSE(collision.IsByteMaskOnSolid(x, -100, full.data(), 8, 8)) << x;
  for (int32_t y : {-2147483647 + 8, -2100, 2100, 2147483647})
    EXPECT_FALSE(collision.IsByteMaskOnSolid(0, y, full.data(), 8, 8)) << y;
}

// The rectangle and byte-mask queries pass over blocks of land the land's
// writers counted clear. Over land from each writer in turn (the bake's
// cells, a girder, a read-back that puts land back into blocks it had
// left, bytes written from outside with and without a recount) their
// answers are the pixel-by-pixel ones, and those of the same land read row
// by row (the blocks not known), for rectangles and masks around solid
// pixels at the corners of blocks and scattered ones.
TEST(WSCollisionManagerTest, TheQueriesAnswerAsEveryPixelOverLandFromEachWriter) {
  std::mt19937 random(20270104u);
  std::vector<std::pair<int32_t, int32_t>> anchors;
  auto pStates = std::make_unique<WS_BakingStates>();
  const auto land = [&](int32_t x, int32_t y) {
    pStates->GetData()[static_cast<size_t>(y + 2048) * WS_BakingStates::kWidth + static_cast<size_t>(x + 4096)] =
        WS_BakingStates::kLandBit;
    anchors.emplace_back(x, y);
  };
  // A pixel at each corner of a few blocks, and pixels at random.
  for (const int32_t iBlockX : {0, 1, 100, 254, 255})
    for (const int32_t iBlockY : {0, 1, 60, 126, 127})
      for (const int32_t iCorner : {0, 1, 2, 3})
        land(iBlockX * 32 + (iCorner & 1) * 31 - 4096, iBlockY * 32 + (iCorner >> 1) * 31 - 2048);
  std::uniform_int_distribution<int32_t> column(-4096, 4095), row(-2048, 2047);
  for (int32_t i = 0; i < 1500; ++i) {
    const int32_t y = row(random);
    land(column(random), y);
  }
  WS_CollisionManager collision;
  collision.BuildFromStates(*pStates);

  // A rectangle whose bottom lies outside the world holds nothing.
  const auto rectByPixels = [&](int32_t l, int32_t b, int32_t r, int32_t t) -> uint32_t {
    if (b < -2048 || b >= 2048) return 0;
    for (int32_t y = b; y < t; ++y)
      for (int32_t x = l; x < r; ++x)
        if (collision.IsPixelSolid(x, y) != 0) return 1;
    return 0;
  };
  const auto maskByPixels = [&](int32_t iLeft, int32_t iTop, const std::vector<uint8_t>& mask, int32_t w, int32_t h) {
    for (int32_t j = 0; j < h; ++j)
      for (int32_t i = 0; i < w; ++i)
        if (mask[static_cast<size_t>(j * w + i)] != 0 && collision.IsPixelSolid(iLeft + i, iTop - j) != 0) return true;
    return false;
  };
  std::uniform_int_distribution<int32_t> size(1, 45), around(-50, 50);
  std::uniform_real_distribution<float> fraction(0.0f, 0.999f);
  // Half of the queries lie around the pixels the step itself made solid.
  size_t uStepAnchors = 0;
  const auto expectEveryPixelsAnswer = [&](const char* pszLand) {
    SCOPED_TRACE(pszLand);
    struct Query {
      float l, t, r, b;
      int32_t x, y, w, h;
      std::vector<uint8_t> mask;
    };
    std::vector<Query> queries;
    std::vector<uint32_t> rects;
    std::vector<uint8_t> masks;
    uint32_t uHits = 0, uMisses = 0;
    for (int32_t q = 0; q < 1200; ++q) {
      const size_t uFrom = q % 2 == 0 && uStepAnchors < anchors.size() ? uStepAnchors : 0;
      const auto& anchor = anchors[uFrom + static_cast<size_t>(random() % (anchors.size() - uFrom))];
      const int32_t x = anchor.first + around(random), y = anchor.second + around(random);
      const int32_t w = size(random), h = size(random);
      Query query{static_cast<float>(x), static_cast<float>(y + h), static_cast<float>(x + w), static_cast<float>(y),
                  x, y + h - 1, w, h, std::vector<uint8_t>(static_cast<size_t>(w * h))};
      // A set byte is any other than 0.
      for (uint8_t& b : query.mask) b = random() % 3 == 0 ? static_cast<uint8_t>(1 + random() % 255) : 0;
      const uint32_t uRect = collision.IsRectSolid(query.l, query.t, query.r, query.b);
      ASSERT_EQ(uRect, rectByPixels(x, y, x + w, y + h)) << x << "," << y << " " << w << "x" << h;
      const bool bMask = collision.IsByteMaskOnSolid(query.x, query.y, query.mask.data(), w, h);
      ASSERT_EQ(bMask, maskByPixels(query.x, query.y, query.mask, w, h)) << x << "," << y << " " << w << "x" << h;
      (uRect != 0 ? uHits : uMisses) += 1;
      // Edges between pixels, as the masks' world bounds give them.
      query.l += fraction(random);
      query.r += fraction(random);
      query.t += fraction(random);
      query.b += fraction(random);
      rects.push_back(collision.IsRectSolid(query.l, query.t, query.r, query.b));
      masks.push_back(bMask ? 1 : 0);
      queries.push_back(std::move(query));
    }
    // Both answers are well represented.
    EXPECT_GT(uHits, 60u);
    EXPECT_GT(uMisses, 600u);
    // The same land read row by row.
    (void)collision.GetLandState();
    for (size_t q = 0; q < queries.size(); ++q) {
      const Query& query = queries[q];
      ASSERT_EQ(collision.IsRectSolid(query.l, query.t, query.r, query.b), rects[q]) << query.l << "," << query.b;
      ASSERT_EQ(collision.IsByteMaskOnSolid(query.x, query.y, query.mask.data(), query.w, query.h), masks[q] != 0);
    }
    collision.RecountSolidBlocks();
    uStepAnchors = anchors.size();
  };
  expectEveryPixelsAnswer("the bake's cells");

  collision.FillGirder(3000.5f, 1500.5f, 30.0f, 4.0f, 30.0f);
  ASSERT_EQ(collision.IsPixelSolid(3000, 1500), 1u);
  anchors.emplace_back(3000, 1500);
  expectEveryPixelsAnswer("a girder");

  // The CPU pass takes the land so far over the whole land state; the land
  // is then cleared, and the read-back puts it back.
  collision.SetExtractionViewport(0.0f, 4096.0f, 8192.0f, 4096.0f);
  collision.ConvertOnCpu(nullptr);
  collision.BuildFromStates(*std::make_unique<WS_BakingStates>());
  ASSERT_EQ(collision.IsRectSolid(-4096.0f, 2048.0f, 4096.0f, -2048.0f), 0u);
  collision.RequestExtraction();
  collision.ReadBackLandState();
  ASSERT_EQ(collision.IsPixelSolid(3000, 1500), 1u);
  ASSERT_EQ(collision.IsPixelSolid(anchors[0].first, anchors[0].second), 1u);
  expectEveryPixelsAnswer("a read-back");

  // Pixels written from outside, each alone in its block: read before and
  // after a recount.
  for (const auto& at : std::vector<std::pair<int32_t, int32_t>>{{-2000, 700}, {1234, -1111}, {4095, 2047}}) {
    CollisionTestSetSolid(collision, at.first, at.second);
    anchors.push_back(at);
  }
  expectEveryPixelsAnswer("bytes written from outside");
  for (const auto& at : std::vector<std::pair<int32_t, int32_t>>{{-3000, -1900}, {3333, 333}}) {
    uint8_t* pLand = collision.GetLandState();
    const uint32_t c = static_cast<uint32_t>(at.first + 4096), r = static_cast<uint32_t>(at.second + 2048);
    pLand[c / 8 + r * 1024] |= static_cast<uint8_t>(1u << (c % 8));
    collision.RecountSolidBlocks();
    anchors.push_back(at);
  }
  expectEveryPixelsAnswer("bytes written from outside, counted again");
}

TEST(WSCollisionManagerTest, TheExtractionViewportIsCutToTheLandState) {
  WS_CollisionManager collision;
  collision.SetExtractionViewport(0.0f, 4096.0f, 8192.0f, 4096.0f);
  EXPECT_EQ(collision.GetExtractionViewport().x, 0);
  EXPECT_EQ(collision.GetExtractionViewport().z, 1024);
  collision.SetExtractionViewport(8000.0f, 300.0f, 400.0f, 100.0f);
  EXPECT_EQ(collision.GetExtractionViewport().x, 1000);
  EXPECT_EQ(collision.GetExtractionViewport().y, 300);
  EXPECT_EQ(collision.GetExtractionViewport().z, 24);
  EXPECT_EQ(collision.GetExtractionViewport().w, 100);
  collision.SetExtractionViewport(-50.0f, -3.0f, 16.0f, 8.0f);
  EXPECT_EQ(collision.GetExtractionViewport().x, 0);
  EXPECT_EQ(collision.GetExtractionViewport().y, 0);
  EXPECT_EQ(collision.GetExtractionViewport().z, 3);
}

// A rectangle whose edges fall inside a byte column or a row takes every
// byte and row it touches: a small blast just past a byte's edge carves a
// pixel of the next byte, which the read-back must take.
TEST(WSCollisionManagerTest, TheExtractionViewportTakesEveryByteAndRowTheRectangleTouches) {
  struct Case {
    float fX, fTop, fWidth, fHeight;
    int16_t x, y, z, w;
  };
  const Case aCases[] = {
      {4095.25f, 2050.24f, 2.988f, 2.988f, 511, 2051, 2, 4},  // a sub-pixel blast across byte 511's edge
      {4088.0f, 2050.0f, 8.0f, 2.0f, 511, 2050, 2, 2},        // whole numbers: as counted from the start
      {4095.0f, 100.5f, 1.0f, 0.5f, 511, 101, 2, 1},          // the right edge on the next byte's start
      {7.5f, 10.0f, 0.25f, 10.0f, 0, 10, 1, 10},              // inside one byte
  };
  for (const Case& c : aCases) {
    WS_CollisionManager collision;
    collision.SetExtractionViewport(c.fX, c.fTop, c.fWidth, c.fHeight);
    const WS_CollisionManager::ExtractionViewport& v = collision.GetExtractionViewport();
    EXPECT_EQ(v.x, c.x) << c.fX;
    EXPECT_EQ(v.y, c.y) << c.fTop;
    EXPECT_EQ(v.z, c.z) << c.fX << " + " << c.fWidth;
    EXPECT_EQ(v.w, c.w) << c.fTop << " - " << c.fHeight;
  }
}

TEST(WSCollisionManagerTest, AfterAResetNoLandIsLeftAndTheStateIsNotReady) {
  WS_CollisionManager collision;
  EXPECT_FALSE(collision.IsLandStateReady());
  std::memset(collision.GetLandState(), 0xFF, WS_CollisionManager::kLandStateBytes);
  collision.ResetLandState();
  EXPECT_EQ(collision.IsPixelSolid(0, 0), 0u);
  EXPECT_EQ(collision.IsRectSolid(-4096.0f, 2047.0f, 4095.0f, -2048.0f), 0u);
  EXPECT_FALSE(collision.IsLandStateReady());
  // Without a baked middle layer the region queries answer nothing.
  uint8_t uHasLand = 7;
  EXPECT_EQ(collision.SampleBakedRegion(0, 0, 10, 10, 2, &uHasLand, nullptr), 0);
  EXPECT_EQ(uHasLand, 0);
  EXPECT_FALSE(collision.IsIndestructibleInRect(0, 0, 10, 10));
}

// The land state made from the bake's cell grid: a pixel is solid where its
// cell is land or indestructible (either of the top two bits), whatever its
// building bits; only land cells count as solid pixels. Cells of every kind
// at every place in a byte, over the whole grid, its first and last cells
// among them.
TEST(WSCollisionManagerTest, TheLandStateFromTheBakedCellsIsSolidWhereACellIsLandOrIndestructible) {
  auto pStates = std::make_unique<WS_BakingStates>();
  const uint8_t kKinds[] = {0x00, WS_BakingStates::kLandBit, WS_BakingStates::kIndestructibleBit,
                            WS_BakingStates::kLandBit | WS_BakingStates::kIndestructibleBit,
                            WS_BakingStates::kBuildingBits, 0x07, 0xFF, 0x3F, 0x7F, 0xBF};
  std::mt19937 rng(208);
  uint8_t* pCells = pStates->GetData();
  const size_t uCells = static_cast<size_t>(WS_BakingStates::kWidth) * WS_BakingStates::kHeight;
  for (size_t i = 0; i < uCells; ++i) pCells[i] = kKinds[rng() % std::size(kKinds)];
  pCells[0] = WS_BakingStates::kIndestructibleBit;
  pCells[uCells - 1] = WS_BakingStates::kLandBit | 0x01;
  WS_CollisionManager collision;
  collision.BuildFromStates(*pStates);
  uint32_t uWrong = 0, uFirstWrong = UINT32_MAX, uLandCells = 0;
  for (uint32_t uRow = 0; uRow < WS_BakingStates::kHeight; ++uRow)
    for (uint32_t uColumn = 0; uColumn < WS_BakingStates::kWidth; ++uColumn) {
      const uint8_t uCell = pStates->Cell(uColumn, uRow);
      const bool bSolid = (uCell & (WS_BakingStates::kLandBit | WS_BakingStates::kIndestructibleBit)) != 0;
      uLandCells += (uCell & WS_BakingStates::kLandBit) != 0 ? 1u : 0u;
      const bool bPacked = collision.IsPixelSolid(static_cast<int32_t>(uColumn) - 4096,
                                                  static_cast<int32_t>(uRow) - 2048) != 0;
      if (bSolid != bPacked) {
        ++uWrong;
        uFirstWrong = std::min(uFirstWrong, uRow * WS_BakingStates::kWidth + uColumn);
      }
    }
  EXPECT_EQ(uWrong, 0u) << "first at cell " << uFirstWrong;
  EXPECT_EQ(collision.IsPixelSolid(-4096, -2048), 1u);
  EXPECT_EQ(collision.IsPixelSolid(4095, 2047), 1u);
  EXPECT_EQ(collision.GetSolidPixelCount(), uLandCells);
}

}  // namespace
