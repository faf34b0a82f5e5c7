#include "common/ui/FM_FontTree.h"

#include <gtest/gtest.h>

#include "common/ui/FM_Glyph.h"
#include "qeb/xbase/QebAssertCapture.h"

namespace FM_FontTreeTestCases {

TEST(FMFontTreeTest, ARequestCutsVerticallyWhenTheFreeWidthIsLargerElseHorizontally) {
  FM_FontTree tree;
  ASSERT_TRUE(tree.Create(64, 64));
  FM_Glyph glyph;
  FM_FontTreeNode* pNode = tree.NodeInsert(tree.GetRoot(), &glyph, 10, 20);
  ASSERT_NE(pNode, nullptr);
  const FM_FontTreeNode* pRoot = tree.GetRoot();
  // Free width 54 > free height 44: the first cut is vertical.
  EXPECT_EQ(pRoot->pFirst->fWidth, 10.0f);
  EXPECT_EQ(pRoot->pFirst->fHeight, 64.0f);
  EXPECT_EQ(pRoot->pSecond->fX, 10.0f);
  EXPECT_EQ(pRoot->pSecond->fWidth, 54.0f);
  // That child is then cut horizontally and its 10 x 20 part is taken.
  EXPECT_EQ(pNode, pRoot->pFirst->pFirst.get());
  EXPECT_EQ(pNode->fHeight, 20.0f);
  EXPECT_EQ(pNode->pGlyph, &glyph);

  // Equal free width and height cut horizontally.
  FM_FontTree square;
  ASSERT_TRUE(square.Create(64, 64));
  ASSERT_NE(square.NodeInsert(square.GetRoot(), &glyph, 32, 32), nullptr);
  EXPECT_EQ(square.GetRoot()->pFirst->fWidth, 64.0f);
  EXPECT_EQ(square.GetRoot()->pFirst->fHeight, 32.0f);

  EXPECT_EQ(square.NodeInsert(square.GetRoot(), &glyph, 0, 5), nullptr);
  EXPECT_EQ(square.NodeInsert(square.GetRoot(), &glyph, 5, 0), nullptr);
}

TEST(FMFontTreeTest, AFullPageTakesOnlyWhatFitsItsRemainsAndReleasingCollapsesIt) {
  FM_FontTree tree;
  ASSERT_TRUE(tree.Create(64, 64));
  FM_Glyph glyph;
  FM_FontTreeNode* pBig = tree.Insert(&glyph, 56, 56);  // 60 x 60 with the margin
  ASSERT_NE(pBig, nullptr);
  EXPECT_EQ(tree.Insert(&glyph, 1, 1), nullptr);      // 5 x 5 fits neither 4 x 60 nor 64 x 4
  EXPECT_NE(tree.NodeInsert(tree.GetRoot(), &glyph, 4, 60), nullptr);
  EXPECT_NE(tree.NodeInsert(tree.GetRoot(), &glyph, 64, 4), nullptr);
  EXPECT_EQ(tree.NodeInsert(tree.GetRoot(), &glyph, 1, 1), nullptr);

  FM_FontTree single;
  ASSERT_TRUE(single.Create(64, 64));
  FM_FontTreeNode* pOnly = single.Insert(&glyph, 10, 10);
  ASSERT_NE(pOnly, nullptr);
  single.Release(pOnly);
  EXPECT_TRUE(single.GetRoot()->IsFreeLeaf());
  float afRect[4];
  single.GetRoot()->GetTexRect(afRect);
  EXPECT_FLOAT_EQ(afRect[0], 2.0f / 64.0f);
  EXPECT_FLOAT_EQ(afRect[1], 1.0f - 2.0f / 64.0f);

  QebAssertCapture asserts;
  FM_FontTree small;
  EXPECT_FALSE(small.Create(16, 64));
  EXPECT_EQ(asserts.Count(), 1u);
}

TEST(FMFontTreeTest, ThousandsOfGlyphsPackWithoutRecursionLimits) {
  FM_FontTree tree;
  ASSERT_TRUE(tree.Create(2048, 2048));
  FM_Glyph glyph;
  uint32_t uPlaced = 0;
  for (uint32_t i = 0; i < 5000; ++i)
    if (tree.Insert(&glyph, static_cast<float>(6 + i % 9), static_cast<float>(10 + i % 7))) ++uPlaced;
  EXPECT_EQ(uPlaced, 5000u);
}

}  // namespace FM_FontTreeTestCases
