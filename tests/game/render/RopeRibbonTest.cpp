#include "game/render/RopeRibbon.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <limits>
#include <memory>
#include <utility>

#include "game/render/RopePoints.h"

namespace {

RopePoints Rope(std::initializer_list<std::pair<float, float>> points) {
  RopePoints rope;
  for (const auto& p : points) rope.Add(p.first, p.second);
  return rope;
}

void ExpectAllFinite(const RopeRibbon& ribbon) {
  for (uint32_t i = 0; i < 4 * ribbon.m_QuadCount; ++i) {
    for (float f : ribbon.m_Positions[i]) ASSERT_TRUE(std::isfinite(f)) << "vertex " << i;
    for (float f : ribbon.m_TexCoords[i]) ASSERT_TRUE(std::isfinite(f)) << "vertex " << i;
  }
}

float Distance(const float* a, float x, float y) { return std::hypot(a[0] - x, a[1] - y); }

// One straight segment: one quad from the anchor to the end, 5 either side
// of the line (landscape y is down, the world's up), v over its 100 units,
// the depth from 0 to the far end's, the grapple at the anchor turned to
// the rope.
TEST(RopeRibbonTest, OneSegmentIsOneQuadWithTheGrappleAtTheAnchor) {
  auto pRibbon = std::make_unique<RopeRibbon>();
  ASSERT_TRUE(pRibbon->Walk(Rope({{0.0f, 0.0f}, {100.0f, 0.0f}})));
  EXPECT_EQ(pRibbon->m_QuadCount, 1u);
  EXPECT_EQ(pRibbon->GetTriangleCount(), 2u);
  const float kExpected[4][5] = {
      // x, y, z, u, v
      {0.0f, -5.0f, 0.0f, 1.0f, 0.0f},
      {0.0f, 5.0f, 0.0f, 0.0f, 0.0f},
      {100.0f, -5.0f, 4.32f, 1.0f, 2.5f},
      {100.0f, 5.0f, 4.32f, 0.0f, 2.5f},
  };
  for (uint32_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    for (uint32_t k = 0; k < 3; ++k) EXPECT_NEAR(pRibbon->m_Positions[i][k], kExpected[i][k], 1e-5f);
    EXPECT_NEAR(pRibbon->m_TexCoords[i][0], kExpected[i][3], 1e-6f);
    EXPECT_NEAR(pRibbon->m_TexCoords[i][1], kExpected[i][4], 1e-5f);
  }
  EXPECT_EQ(pRibbon->m_Grapple[0], 0.0f);
  EXPECT_EQ(pRibbon->m_Grapple[1], 0.0f);
  EXPECT_NEAR(pRibbon->m_GrappleAngle, std::atan2(1.0f, 0.0f), 1e-6f);
  EXPECT_FALSE(pRibbon->m_bStoppedAtBadPoint);
}

// A bend: the joint is shared by both quads, on the normal of the mean
// direction, 5 from the bend point; the depth and v grow along the rope.
TEST(RopeRibbonTest, ABendsJointIsSharedOnTheMeanDirectionsNormal) {
  auto pRibbon = std::make_unique<RopeRibbon>();
  // Right along the world's x, then up the world's y (landscape y down).
  ASSERT_TRUE(pRibbon->Walk(Rope({{0.0f, 0.0f}, {100.0f, 0.0f}, {100.0f, -50.0f}})));
  ASSERT_EQ(pRibbon->m_QuadCount, 2u);
  const RopeRibbon& r = *pRibbon;
  for (uint32_t k = 0; k < 3; ++k) {
    EXPECT_EQ(r.m_Positions[2][k], r.m_Positions[4][k]);
    EXPECT_EQ(r.m_Positions[3][k], r.m_Positions[5][k]);
  }
  EXPECT_NEAR(Distance(r.m_Positions[4], 100.0f, 0.0f), 5.0f, 1e-4f);
  EXPECT_NEAR(Distance(r.m_Positions[5], 100.0f, 0.0f), 5.0f, 1e-4f);
  // Mean direction (1, 1)/√2: the normal (1, -1)/√2 × 5.
  const float s = 5.0f / std::sqrt(2.0f);
  EXPECT_NEAR(r.m_Positions[4][0], 100.0f + s, 1e-4f);
  EXPECT_NEAR(r.m_Positions[4][1], -s, 1e-4f);
  EXPECT_NEAR(r.m_Positions[4][2], 2.16f, 1e-5f);  // joint 1 of 2
  EXPECT_NEAR(r.m_TexCoords[4][1], 2.5f, 1e-5f);
  EXPECT_NEAR(r.m_TexCoords[6][1], 3.75f, 1e-5f);
  EXPECT_NEAR(r.m_Positions[6][2], 4.32f, 1e-5f);
  // The second segment's end: ± its own last normal (the joint's).
  EXPECT_NEAR(r.m_Positions[6][0], 100.0f + s, 1e-4f);
  EXPECT_NEAR(r.m_Positions[6][1], 50.0f - s, 1e-4f);
}

// A rope doubled back on itself again and again: only the first five
// turns get their extra quad; the later ones, whose directions cancel,
// take their segment's own normal and stay finite.
TEST(RopeRibbonTest, OnlyTheFirstFiveFoldsGetAnExtraQuadAndNoVertexIsNotFinite) {
  struct Row {
    const char* pszCase;
    uint32_t uReversals;
    uint32_t uQuads;
  };
  const Row kRows[] = {
      {"one fold", 1, 3},
      {"five folds", 5, 11},
      {"seven folds", 7, 13},
  };
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.pszCase);
    RopePoints rope;
    for (uint32_t i = 0; i <= row.uReversals + 1; ++i) rope.Add(i % 2 == 0 ? 0.0f : 100.0f, 0.0f);
    auto pRibbon = std::make_unique<RopeRibbon>();
    ASSERT_TRUE(pRibbon->Walk(rope));
    EXPECT_EQ(pRibbon->m_QuadCount, row.uQuads);
    EXPECT_EQ(pRibbon->m_FoldCount, std::min(row.uReversals, RopeRibbon::kMaxFolds));
    ExpectAllFinite(*pRibbon);
    // Every joint pair lies 5 from the rope's line.
    for (uint32_t i = 0; i < 4 * pRibbon->m_QuadCount; ++i) EXPECT_NEAR(std::fabs(pRibbon->m_Positions[i][1]), 5.0f, 1e-4f);
  }
}

// Points the ribbon cannot use: a zero-length segment is left out (its
// joint's depth still counts its place on the rope); a point that is not
// finite ends the ribbon at the last good point; too few points draw none.
TEST(RopeRibbonTest, ShortSegmentsAreSkippedAndABadPointEndsTheRibbon) {
  const float kNaN = std::numeric_limits<float>::quiet_NaN();
  const float kInf = std::numeric_limits<float>::infinity();
  struct Row {
    const char* pszCase;
    RopePoints rope;
    bool bDrawn;
    uint32_t uQuads;
    float fLastX;  // the far pair's x
    bool bStopped;
  };
  const Row kRows[] = {
      {"repeated anchor", Rope({{0.0f, 0.0f}, {0.0f, 0.0f}, {100.0f, 0.0f}}), true, 1, 100.0f, false},
      {"repeated end", Rope({{0.0f, 0.0f}, {100.0f, 0.0f}, {100.0f, 0.0f}}), true, 1, 100.0f, false},
      {"NaN midway", Rope({{0.0f, 0.0f}, {100.0f, 0.0f}, {kNaN, 0.0f}, {200.0f, 0.0f}}), true, 1, 100.0f, true},
      {"infinite end", Rope({{0.0f, 0.0f}, {100.0f, 0.0f}, {200.0f, kInf}}), true, 1, 100.0f, true},
      {"NaN anchor", Rope({{kNaN, 0.0f}, {100.0f, 0.0f}}), false, 0, 0.0f, true},
      {"one point", Rope({{10.0f, 10.0f}}), false, 0, 0.0f, false},
      {"all one point", Rope({{10.0f, 10.0f}, {10.0f, 10.0f}, {10.0f, 10.0f}}), false, 0, 0.0f, false},
  };
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.pszCase);
    auto pRibbon = std::make_unique<RopeRibbon>();
    EXPECT_EQ(pRibbon->Walk(row.rope), row.bDrawn);
    EXPECT_EQ(pRibbon->m_QuadCount, row.uQuads);
    EXPECT_EQ(pRibbon->m_bStoppedAtBadPoint, row.bStopped);
    if (row.uQuads == 0) continue;
    ExpectAllFinite(*pRibbon);
    EXPECT_NEAR(pRibbon->m_Positions[4 * row.uQuads - 2][0], row.fLastX, 1e-4f);
  }
  // The repeated anchor's joint is the rope's second point: a third of the
  // way down, as the depth goes.
  auto pRibbon = std::make_unique<RopeRibbon>();
  ASSERT_TRUE(pRibbon->Walk(kRows[0].rope));
  EXPECT_NEAR(pRibbon->m_Positions[0][2], 4.32f / 2.0f, 1e-5f);
}

TEST(RopeRibbonTest, TheIndexListDrawsTwoTrianglesPerQuadWithinTheVertices) {
  auto pIndices = std::make_unique<uint16_t[]>(RopeRibbon::kMaxIndices);
  RopeRibbon::FillIndices(pIndices.get());
  const uint16_t kFirst[12] = {0, 1, 2, 1, 3, 2, 4, 5, 6, 5, 7, 6};
  for (uint32_t i = 0; i < 12; ++i) EXPECT_EQ(pIndices[i], kFirst[i]);
  uint16_t uHighest = 0;
  for (uint32_t i = 0; i < RopeRibbon::kMaxIndices; ++i) uHighest = std::max(uHighest, pIndices[i]);
  EXPECT_EQ(uHighest, RopeRibbon::kMaxVertices - 1);
  auto pRibbon = std::make_unique<RopeRibbon>();
  pRibbon->ResetTexCoords();
  const float kCorners[8] = {1, 1, 0, 1, 1, 0, 0, 0};
  for (uint32_t i = 0; i < 4; ++i) {
    EXPECT_EQ(pRibbon->m_TexCoords[1024 + i][0], kCorners[2 * i]);
    EXPECT_EQ(pRibbon->m_TexCoords[1024 + i][1], kCorners[2 * i + 1]);
  }
}

}  // namespace
