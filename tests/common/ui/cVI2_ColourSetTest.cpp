/*
 * Checks that a colour set's cached answers (uniform, white, transparent) stay true to its four
 * corners, and that packed colours unpack in the right order. Each write marks the answers stale,
 * and the queries must then agree with the new corners.
 */
#include "common/ui/cVI2_ColourSet.h"

#include <gtest/gtest.h>

namespace cVI2_ColourSetTestCases {

TEST(CVI2ColourSetTest, CachedAnswersFollowEveryWrite) {
  cVI2_ColourSet set;
  EXPECT_EQ(set.GetCache(), cVI2_ColourSet::kAllStale);  // new sets know nothing yet
  set.FillWhite();
  // Comparing all seven low bits also proves that no other one is set.
  EXPECT_EQ(set.GetCache() & 0x7Fu, cVI2_ColourSet::kUniform | cVI2_ColourSet::kWhite);
  EXPECT_TRUE(set.IsUniform());
  EXPECT_TRUE(set.Equals({1.0f, 1.0f, 1.0f, 1.0f}));
  EXPECT_FALSE(set.IsTransparent());

  set.SetCorner(2, {1.0f, 0.0f, 0.0f, 0.0f});
  EXPECT_EQ(set.GetCache() & cVI2_ColourSet::kAllStale, cVI2_ColourSet::kAllStale);
  EXPECT_FALSE(set.IsUniform());
  EXPECT_FALSE(set.Equals({1.0f, 1.0f, 1.0f, 1.0f}));
  EXPECT_EQ(set.GetCache() & cVI2_ColourSet::kWhite, 0u);

  cVI2_ColourSet clear;
  clear.SetAll({0.2f, 0.4f, 0.6f, 0.0f});  // four zero alphas: fully transparent
  EXPECT_TRUE(clear.IsTransparent());
  EXPECT_TRUE(clear.IsUniform());
  EXPECT_TRUE(clear.Equals({0.2f, 0.4f, 0.6f, 0.0f}));

  cVI2_ColourSet product;
  product.CopyFrom(set);
  product.Multiply(clear);
  EXPECT_TRUE(product.IsTransparent());
  EXPECT_FLOAT_EQ(product.GetCorner(0).g, 0.4f);
  // Corner 2 was red, so its green is 0 * 0.4 = 0, while white corner 0 gives 1 * 0.4.
  EXPECT_FLOAT_EQ(product.GetCorner(2).g, 0.0f);
  product.SetCorner(7, {1.0f, 1.0f, 1.0f, 1.0f});  // no such corner
  EXPECT_EQ(product.GetCorner(7).a, 0.0f);
}

TEST(CVI2ColourSetTest, PackedColoursReadAlphaRedGreenBlueInMemoryOrder) {
  // The lowest byte is alpha: C0 is 192, then 00 red, 80 is 128 green and FF is 255 blue, each
  // scaled by about 1/255.
  const cVI2_Colour colour = cVI2_ColourSet::FromPacked(0xFF8000C0u);  // bytes C0 00 80 FF
  EXPECT_FLOAT_EQ(colour.a, 192.0f * 0.003921569f);
  EXPECT_FLOAT_EQ(colour.r, 0.0f);
  EXPECT_FLOAT_EQ(colour.g, 128.0f * 0.003921569f);
  EXPECT_FLOAT_EQ(colour.b, 255.0f * 0.003921569f);
}

}  // namespace cVI2_ColourSetTestCases
