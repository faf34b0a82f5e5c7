#include "common/ui/FM_FontTree.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>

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
  EXPECT_EQ(pNode, pRoot->pFirst->pFirst);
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

// The split tree as plain recursion, first child before second, with no
// pruning and no node store: what the packer must place, rectangle for
// rectangle.
struct PlainNode {
  bool bUsed = false;
  float x = 0, y = 0, w = 0, h = 0;
  std::unique_ptr<PlainNode> pA, pB;
  PlainNode* Insert(float fW, float fH) {
    if (!(fW > 0.0f) || !(fH > 0.0f)) return nullptr;
    if (pA && pB) {
      if (PlainNode* p = pA->Insert(fW, fH)) return p;
      return pB->Insert(fW, fH);
    }
    if (bUsed || fW > w || fH > h) return nullptr;
    if (fW == w && fH == h) {
      bUsed = true;
      return this;
    }
    pA = std::make_unique<PlainNode>(PlainNode{false, x, y, w, h, nullptr, nullptr});
    pB = std::make_unique<PlainNode>(PlainNode{false, x, y, w, h, nullptr, nullptr});
    if (w - fW > h - fH) {
      pA->w = fW;
      pB->x += fW;
      pB->w -= fW;
    } else {
      pA->h = fH;
      pB->y += fH;
      pB->h -= fH;
    }
    return pA->Insert(fW, fH);
  }
};

TEST(FMFontTreeTest, PrunedPackingPlacesEveryRequestWhereThePlainSplitTreeDoes) {
  // Mixed sizes fill a small page past full, so misses, slivers and deep
  // chains all occur; a rebuilt tree reuses its node store and must place
  // the same way again.
  std::mt19937 rng(1234);
  std::uniform_int_distribution<int> width(1, 30), height(1, 40);
  std::vector<std::pair<float, float>> requests;
  for (int i = 0; i < 1500; ++i) requests.emplace_back(static_cast<float>(width(rng)), static_cast<float>(height(rng)));
  FM_FontTree tree;
  FM_Glyph glyph;
  for (int pass = 0; pass < 2; ++pass) {
    ASSERT_TRUE(tree.Create(512, 512));
    PlainNode plain{false, 0, 0, 512, 512, nullptr, nullptr};
    uint32_t uMisses = 0;
    for (const auto& [fW, fH] : requests) {
      const PlainNode* pWant = plain.Insert(fW, fH);
      const FM_FontTreeNode* pGot = tree.NodeInsert(tree.GetRoot(), &glyph, fW, fH);
      ASSERT_EQ(pGot != nullptr, pWant != nullptr) << fW << " x " << fH;
      if (!pWant) {
        ++uMisses;
        continue;
      }
      EXPECT_EQ(pGot->fX, pWant->x);
      EXPECT_EQ(pGot->fY, pWant->y);
    }
    EXPECT_GT(uMisses, 0u);
  }
  // Released places are taken again by the next request that fits.
  ASSERT_TRUE(tree.Create(64, 64));
  FM_FontTreeNode* pA = tree.NodeInsert(tree.GetRoot(), &glyph, 20, 20);
  ASSERT_NE(tree.NodeInsert(tree.GetRoot(), &glyph, 20, 20), nullptr);
  ASSERT_NE(pA, nullptr);
  tree.Release(pA);
  FM_FontTreeNode* pAgain = tree.NodeInsert(tree.GetRoot(), &glyph, 20, 20);
  ASSERT_NE(pAgain, nullptr);
  EXPECT_EQ(pAgain->fX, 0.0f);
  EXPECT_EQ(pAgain->fY, 0.0f);
}

}  // namespace FM_FontTreeTestCases
