#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xs/XDisplayTypes.h"

namespace {

TEST(XDisplayTypesTest, ErrorsAreReportedWithTheirMessageAndWarningsAreNot) {
  QebAssertCapture capture;
  X_InternalWarn("display %d is %s", 3, "lost");
  EXPECT_EQ(capture.Count(), 0u);
  X_InternalError("display %d is %s", 3, "lost");
  ASSERT_EQ(capture.Count(), 1u);
  EXPECT_TRUE(capture.HasExpression("display 3 is lost"));
  // A message longer than the buffer is cut, never overrun.
  const std::string strLong(3000, 'x');
  capture.Clear();
  X_InternalError("%s", strLong.c_str());
  ASSERT_EQ(capture.Count(), 1u);
  EXPECT_TRUE(capture.HasExpression(std::string(600, 'x').c_str()));
  // A null format is refused and reported by both.
  const char* volatile pszNull = nullptr;
  capture.Clear();
  // The null format is what is tested here.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-security"
  X_InternalWarn(pszNull);
  X_InternalError(pszNull);
#pragma GCC diagnostic pop
  EXPECT_TRUE(capture.HasExpression("X_InternalWarn --> does not accept a NULL buffer"));
  EXPECT_TRUE(capture.HasExpression("X_InternalError --> does not accept a NULL buffer"));
}

TEST(XDisplayTypesTest, PaletteIndicesAboveFifteenNeedEightBits) {
  std::vector<uint8_t> indices;
  for (uint8_t i = 0; i < 16; ++i) indices.push_back(i);
  EXPECT_EQ(ClassifyPaletteIndices(indices.data(), 4, 4), 8u);  // kImageFormat_P4
  indices[9] = 16;
  EXPECT_EQ(ClassifyPaletteIndices(indices.data(), 4, 4), 7u);  // kImageFormat_P8
  // Only the given rows are read.
  EXPECT_EQ(ClassifyPaletteIndices(indices.data(), 4, 2), 8u);
}

TEST(XDisplayTypesTest, AlphaClassesOpaqueBlendedAndTested) {
  struct Case {
    std::vector<uint8_t> alphas;
    uint32_t uWidth, uHeight, uExpected;
  };
  const Case cases[] = {
      {{255, 0, 255}, 3, 1, 2},
      {{255, 128}, 2, 1, 1},
      {{0, 128}, 2, 1, 1},
      {{255, 255, 255, 255}, 2, 2, 0},
      {{}, 0, 0, 0},
      {{0, 255, 255, 7}, 2, 1, 2},  // the second row is not read
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> pixels;
    for (uint8_t a : c.alphas) pixels.insert(pixels.end(), {10, 20, 30, a});
    EXPECT_EQ(ClassifyAlpha(pixels.data(), c.uWidth, c.uHeight), c.uExpected)
        << c.uWidth << "x" << c.uHeight << " first alpha " << (c.alphas.empty() ? -1 : c.alphas[0]);
  }
  // Rows apart by a stride: the padding between rows is not read.
  const uint8_t padded[] = {0, 0, 0, 255, 9, 9, 9, 9, 0, 0, 0, 0, 9, 9, 9, 9};
  EXPECT_EQ(ClassifyAlphaRows(padded, 1, 2, 8), 2u);
}

}  // namespace
