#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <span>
#include <thread>
#include <vector>

#include "qeb/xs/XCamera.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xbase/XTTask.h"
#include "qeb/xbase/XTThreadPoolLocal.h"
#include "qeb/xrm/ScenePass.h"
#include "qeb/xrm/SceneScript.h"
#include "qeb/xs/XCullSortAction.h"
#include "qeb/xsogl/XOpenGLPrimitiveSystem.h"
#include "qeb/xsogl/XOpenGLRenderManager.h"
#include "tests/support/TestSceneScript.h"

// The primitive system without a drawing context: records, layers, sorting,
// batching and the capture's bookkeeping.
namespace {

const float kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};

class XPrimitiveSystemTest : public ::testing::Test {
 public:
  void SetUp() override { ASSERT_TRUE(m_System.Initialise(4, 8, false)); }

  // The layer's records in the order the sort put them.
  std::vector<const XPrimitive*> Sorted(int32_t iLayer) {
    EXPECT_TRUE(m_System.BuildBatches(iLayer));
    const XPrimitiveLayer* pLayer = m_System.GetLayer(iLayer);
    return std::vector<const XPrimitive*>(pLayer->m_pSortList.get(), pLayer->m_pSortList.get() + pLayer->m_Count);
  }
  const XPrimitiveLayer& Layer(int32_t iLayer) { return *m_System.GetLayer(iLayer); }
  XPrimitive* Quad(int32_t iOrder, float fDepth, uint32_t uTexture = 0) {
    XPrimitive* p = m_System.AddTexturedRect(0, uTexture, 0.0f, 0.0f, 4.0f, 4.0f, 0.0f, iOrder, kWhite, 0);
    if (p) p->fDepth = fDepth;
    return p;
  }
  XPrimitive* Line(int32_t iOrder, float fWidth) {
    const float a[3] = {0.0f, 0.0f, 0.0f}, b[3] = {1.0f, 1.0f, 0.0f};
    return m_System.AddLine(0, a, b, fWidth, iOrder, kWhite, 0);
  }

  XOpenGLPrimitiveSystem m_System;
};

}  // namespace

TEST_F(XPrimitiveSystemTest, LimitsAreExclusiveBoundsAndZeroKeepsTheStoredValue) {
  XOpenGLPrimitiveSystem fresh;
  EXPECT_EQ(fresh.GetMaxLayersLimit(), 199);
  EXPECT_EQ(fresh.GetMaxItemsLimit(), 19999);
  const struct {
    int32_t iLayers, iItems;
    const char* pszAssert;  // null: none
    int32_t iLayersAfter, iItemsAfter;
  } kCases[] = {
      {200, 5, "maxLayers < XPRIM_MAX_LAYERS", 199, 5},
      {0, 20000, "maxItemsPerLayer < XPRIM_MAX_SUBS", 199, 5},
      {0, 0, nullptr, 199, 5},
      {80, 3500, nullptr, 80, 3500},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.iLayers);
    QebAssertCapture asserts;
    fresh.SetLimits(c.iLayers, c.iItems);
    if (c.pszAssert) {
      EXPECT_TRUE(asserts.HasExpression(c.pszAssert));
    } else {
      EXPECT_EQ(asserts.Count(), 0u);
    }
    EXPECT_EQ(fresh.GetMaxLayersLimit(), c.iLayersAfter);
    EXPECT_EQ(fresh.GetMaxItemsLimit(), c.iItemsAfter);
  }
  // Initialise refuses counts outside the bounds.
  QebAssertCapture asserts;
  EXPECT_FALSE(fresh.Initialise(200, 10, false));
  EXPECT_FALSE(fresh.Initialise(10, 20000, false));
  EXPECT_EQ(fresh.GetLayerAmount(), 0);
}

TEST_F(XPrimitiveSystemTest, InitialiseGivesTheCullSortActionItsBins) {
  XCullSortAction* pCull = m_System.GetCullSortAction();
  ASSERT_NE(pCull, nullptr);
  ASSERT_EQ(pCull->GetBinCount(), 161u);
  for (uint32_t i = 0; i < 160; ++i) EXPECT_EQ(pCull->GetBinSortMode(i), 3u) << i;
  EXPECT_EQ(pCull->GetBinSortMode(160), 4u);
}

TEST_F(XPrimitiveSystemTest, AFreshRecordIsOpaqueMagentaAtItsDefaultsAndKeepsItsClipRectangle) {
  XPrimitive* p = m_System.AddPrimitive(1);
  ASSERT_NE(p, nullptr);
  const float afClip[4] = {3.0f, 4.0f, 5.0f, 6.0f};
  std::memcpy(p->afClipRect, afClip, sizeof(afClip));
  p->fX = 9.0f;
  p->uFlags = 7;
  m_System.ResetLayers();
  XPrimitive* q = m_System.AddPrimitive(1);
  ASSERT_EQ(q, p) << "the next frame reuses record 0";
  for (const auto& corner : q->aafCornerColours) {
    EXPECT_EQ(corner[0], 1.0f);
    EXPECT_EQ(corner[1], 0.0f);
    EXPECT_EQ(corner[2], 1.0f);
    EXPECT_EQ(corner[3], 1.0f);
  }
  EXPECT_EQ(q->uFlags, 0x20000u);
  EXPECT_EQ(q->uKind, 0u);
  EXPECT_EQ(q->fX, 0.0f);
  EXPECT_EQ(q->fWidth, 1.0f);
  EXPECT_EQ(q->fHeight, 1.0f);
  EXPECT_EQ(q->afTexCoords[2], 1.0f);
  EXPECT_EQ(q->afMatrix[0], 1.0f);
  EXPECT_EQ(q->afMatrix[12], 0.0f);
  EXPECT_EQ(std::memcmp(q->afClipRect, afClip, sizeof(afClip)), 0);
}

TEST_F(XPrimitiveSystemTest, OneRecordPastALayersCapacityEmptiesEveryLayer) {
  ASSERT_NE(m_System.AddPrimitive(1), nullptr);
  for (int i = 0; i < 8; ++i) ASSERT_NE(m_System.AddPrimitive(0), nullptr) << i;
  EXPECT_EQ(m_System.AddPrimitive(0), nullptr);
  EXPECT_FALSE(m_System.LayerHasPrimitives(0));
  EXPECT_FALSE(m_System.LayerHasPrimitives(1)) << "every layer is emptied for the frame";
  EXPECT_EQ(m_System.AddPrimitive(0), &Layer(0).m_pSubList[0]);
  // Indices outside the layers: nothing is read or taken.
  QebAssertCapture asserts;
  EXPECT_EQ(m_System.AddPrimitive(4), nullptr);
  EXPECT_EQ(m_System.AddPrimitive(-1), nullptr);
  EXPECT_TRUE(asserts.HasExpression("layerIndex < m_LayerAmount"));
  EXPECT_FALSE(m_System.LayerHasPrimitives(4));
  EXPECT_FALSE(m_System.LayerHasPrimitives(-1));
  EXPECT_EQ(m_System.AddRect(7, 0, 0, 1, 1, 0, 0, kWhite, 0), nullptr);
}

// A layer's storage asked for holds its capacity but no arrays until its
// first record; that record is fresh (magenta), the capacity is the one
// asked for, not the system's, and asking again (smaller) empties the layer
// and takes effect at its next record.
TEST_F(XPrimitiveSystemTest, AskedStorageIsMadeAtTheLayersFirstRecordWithTheCapacityAsked) {
  ASSERT_TRUE(m_System.CreateLayerStorage(2, 3));
  EXPECT_TRUE(m_System.HasLayerStorage(2));
  EXPECT_FALSE(m_System.HasLayerStorage(3));
  EXPECT_EQ(Layer(2).m_pSubList, nullptr);
  EXPECT_EQ(Layer(2).m_Capacity, 3);
  EXPECT_FALSE(m_System.LayerHasPrimitives(2));
  ASSERT_TRUE(m_System.BuildBatches(2)) << "an empty layer without its arrays batches nothing";
  XPrimitive* p = m_System.AddPrimitive(2);
  ASSERT_NE(p, nullptr);
  ASSERT_NE(Layer(2).m_pSubList, nullptr);
  EXPECT_EQ(p, &Layer(2).m_pSubList[0]);
  EXPECT_EQ(p->aafCornerColours[3][0], 1.0f);
  EXPECT_EQ(p->aafCornerColours[3][1], 0.0f);
  EXPECT_EQ(p->aafCornerColours[3][2], 1.0f);
  for (int i = 1; i < 3; ++i) ASSERT_NE(m_System.AddPrimitive(2), nullptr) << i;
  EXPECT_EQ(m_System.AddPrimitive(2), nullptr) << "the fourth record is past the capacity asked";
  // A layer never asked for takes the system's capacity at its first record.
  for (int i = 0; i < 8; ++i) ASSERT_NE(m_System.AddPrimitive(3), nullptr) << i;
  EXPECT_EQ(Layer(3).m_Capacity, 8);
  // Asked again with another capacity: empty, arrays made anew at the next.
  ASSERT_TRUE(m_System.CreateLayerStorage(3, 1));
  EXPECT_FALSE(m_System.LayerHasPrimitives(3));
  EXPECT_EQ(Layer(3).m_pSubList, nullptr);
  ASSERT_NE(m_System.AddPrimitive(3), nullptr);
  EXPECT_EQ(m_System.AddPrimitive(3), nullptr);
  // Capacities outside the system's bounds are refused and change nothing.
  EXPECT_FALSE(m_System.CreateLayerStorage(2, 0));
  EXPECT_FALSE(m_System.CreateLayerStorage(2, XPRIM_MAX_SUBS));
  EXPECT_FALSE(m_System.CreateLayerStorage(4, 1));
  EXPECT_EQ(Layer(2).m_Capacity, 3);
}

TEST_F(XPrimitiveSystemTest, ColoursTakeOneOrFourCornersAndAMissingColourIsMagenta) {
  const float afFour[16] = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f,
                            0.9f, 1.0f, 0.0f, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f};
  XPrimitive* p = m_System.AddRect(0, 0, 0, 1, 1, 0, 0, afFour, XPrimitive::kFlagFourColours);
  ASSERT_NE(p, nullptr);
  for (int c = 0; c < 4; ++c)
    for (int k = 0; k < 4; ++k) EXPECT_EQ(p->aafCornerColours[c][k], afFour[4 * c + k]) << c << k;
  p = m_System.AddRect(0, 0, 0, 1, 1, 0, 0, afFour, 0);
  for (int c = 0; c < 4; ++c) EXPECT_EQ(p->aafCornerColours[c][3], 0.4f) << c;
  QebAssertCapture asserts;
  p = m_System.AddRect(0, 0, 0, 1, 1, 0, 0, nullptr, 0);
  EXPECT_TRUE(asserts.HasExpression("pColour != NULL"));
  EXPECT_EQ(p->aafCornerColours[3][0], 1.0f);
  EXPECT_EQ(p->aafCornerColours[3][1], 0.0f);
  // Angles are given in degrees and kept in radians.
  p = m_System.AddRect(0, 0, 0, 1, 1, 90.0f, 0, kWhite, 0);
  EXPECT_EQ(p->fRotation, 90.0f * 3.1415927f / 180.0f);
}

TEST_F(XPrimitiveSystemTest, TheTypedShortcutsFillTheirKindsAndFields) {
  const float afUV[4] = {0.1f, 0.2f, 0.3f, 0.4f};
  const float afClip[4] = {1, 2, 3, 4};
  const float afKey[4] = {0.5f, 0.25f, 0.125f, 1.0f};
  const float afPaper[4] = {1, 0.9f, 0.8f, 1}, afStain[4] = {0.2f, 0.1f, 0, 1};
  XPrimitive* pFont = m_System.AddFontQuad(0, 5, afUV, 1, 2, 3, 4, 0, 6, kWhite, XPrimitive::kFlagClip, afClip);
  XPrimitive* pNoClip = m_System.AddFontQuad(0, 5, afUV, 1, 2, 3, 4, 0, 6, kWhite, 0, afClip);
  XPrimitive* pFX = m_System.AddTexFXRect(0, 5, afUV, 1, 2, 3, 4, 0, 0.5f, 0.75f, afPaper, afStain, 1, kWhite, 0);
  XPrimitive* pSil = m_System.AddSilhouette(0, 9, 1, 2, 3, 4, 0, afKey, 2, 0x40u);
  XPrimitive* pDepth = m_System.AddTexturedRectWithDepth(0, 3, 1, 2, 7.5f, 3, 4, 0, kWhite, 0);
  ASSERT_TRUE(pFont && pNoClip && pFX && pSil && pDepth);
  EXPECT_EQ(pFont->uKind, XPrimitive::kFont);
  EXPECT_EQ(std::memcmp(pFont->afClipRect, afClip, sizeof(afClip)), 0);
  EXPECT_EQ(pNoClip->afClipRect[2], 1.0f) << "without the clip flag the rectangle is not copied";
  EXPECT_EQ(pFont->afTexCoords[3], 0.4f);
  EXPECT_TRUE(pFX->bTexFX);
  EXPECT_EQ(pFX->fToning, 0.75f);
  EXPECT_EQ(pFX->afStainColour[0], 0.2f);
  EXPECT_EQ(pSil->uKind, XPrimitive::kSilhouette);
  EXPECT_EQ(pSil->afKey[1], 0.25f);
  EXPECT_EQ(pSil->uFlags, 0x40u);
  EXPECT_EQ(pSil->aafCornerColours[0][1], 0.0f) << "a silhouette keeps the reset colours";
  EXPECT_EQ(pDepth->fDepth, 7.5f);
  EXPECT_EQ(pDepth->iOrder, 0);
  QebAssertCapture asserts;
  m_System.AddSilhouette(0, 0, 1, 2, 3, 4, 0, afKey, 2, 0);
  EXPECT_TRUE(asserts.HasExpression("texHandle != INVALID_TEXTURE_HANDLE"));
}

// Each case adds records and names the order the sort must give (indices
// of the records as added) and the batches the merge makes.
TEST_F(XPrimitiveSystemTest, TheSortOrdersByOrderKindDepthAndWidthAndEqualRecordsKeepTheirOrder) {
  struct Case {
    const char* pszName;
    void (*pfnAdd)(XPrimitiveSystemTest&);
    std::vector<int> sorted;
    int32_t iBatches;
  };
  const Case kCases[] = {
      {"depths within the epsilon compare equal but never merge",
       [](XPrimitiveSystemTest& t) {
         t.Quad(0, 1.0e-8f);
         t.Quad(0, 0.0f);
       },
       {0, 1}, 2},
      {"lower order first, then depth",
       [](XPrimitiveSystemTest& t) {
         t.Quad(2, 0.0f);
         t.Quad(1, 5.0f);
         t.Quad(1, 3.0f);
       },
       {2, 1, 0}, 3},
      {"lines of one texture by integer width whatever their order, each width its own batch",
       [](XPrimitiveSystemTest& t) {
         t.Line(0, 3.0f);
         t.Line(5, 1.0f);
         t.Line(-3, 2.7f);
         t.Line(9, 1.4f);
       },
       {1, 3, 2, 0}, 4},
      {"equal quads keep the order they were added in and merge",
       [](XPrimitiveSystemTest& t) {
         for (int i = 0; i < 5; ++i) t.Quad(0, 0.0f, 7);
       },
       {0, 1, 2, 3, 4}, 1},
      {"textures of equal keys sort by handle",
       [](XPrimitiveSystemTest& t) {
         t.Quad(0, 0.0f, 9);
         t.Quad(0, 0.0f, 4);
         t.Quad(0, 0.0f, 9);
       },
       {1, 0, 2}, 2},
      {"lines stand as one group at the lowest line order",
       [](XPrimitiveSystemTest& t) {
         t.Quad(5, 0.0f);
         t.Line(1, 3.0f);
         t.Line(9, 1.0f);
       },
       {2, 1, 0}, 3},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.pszName);
    m_System.ResetLayers();
    c.pfnAdd(*this);
    const XPrimitiveLayer& layer = Layer(0);
    std::vector<const XPrimitive*> added;
    for (int32_t i = 0; i < layer.m_Count; ++i) added.push_back(&layer.m_pSubList[i]);
    const std::vector<const XPrimitive*> sorted = Sorted(0);
    ASSERT_EQ(sorted.size(), c.sorted.size());
    for (size_t i = 0; i < sorted.size(); ++i) EXPECT_EQ(sorted[i], added[static_cast<size_t>(c.sorted[i])]) << i;
    EXPECT_EQ(layer.m_BatchCount, c.iBatches);
  }
}

TEST_F(XPrimitiveSystemTest, TexFXAndKindsFourSevenAndEightNeverMerge) {
  const float afUV[4] = {0, 0, 1, 1};
  const float afKey[4] = {1, 1, 1, 1};
  for (int i = 0; i < 2; ++i) m_System.AddTexFXRect(0, 5, afUV, 0, 0, 1, 1, 0, 0.5f, 0.5f, kWhite, kWhite, 0, kWhite, 0);
  ASSERT_TRUE(m_System.BuildBatches(0));
  EXPECT_EQ(Layer(0).m_BatchCount, 2);
  m_System.ResetLayers();
  for (int i = 0; i < 2; ++i) m_System.AddSilhouette(0, 5, 0, 0, 4, 4, 0, afKey, 0, 0);
  for (int i = 0; i < 2; ++i) {
    XPrimitive* p = m_System.AddTexturedRect(0, 5, 0, 0, 4, 4, 0, 1, kWhite, 0);
    p->uKind = XPrimitive::kBake;
  }
  {
    QebAssertCapture asserts;  // kind 7 without a capture node is reported
    for (int i = 0; i < 2; ++i) m_System.AddPrimitive(0)->uKind = XPrimitive::kCaptureObject;
    ASSERT_TRUE(m_System.BuildBatches(0));
  }
  EXPECT_EQ(Layer(0).m_BatchCount, 6);
}

TEST_F(XPrimitiveSystemTest, DeferredValuesAreReadThroughTheirSourcesWhenTheLayerIsSorted) {
  uint32_t uTexture = 0;
  float afUV[4] = {0, 0, 1, 1};
  XPrimitive* p = m_System.AddTexturedRect(0, 0, 0, 0, 4, 4, 0, 0, kWhite, XPrimitive::kFlagDeferred);
  p->apTexSources[0] = &uTexture;
  p->pTexCoordSource = afUV;
  // Set after the add, before the draw: what the draw must see.
  uTexture = 42;
  afUV[0] = 0.5f;
  ASSERT_TRUE(m_System.BuildBatches(0));
  EXPECT_EQ(p->m_TexID[0], 42u);
  EXPECT_EQ(p->afTexCoords[0], 0.5f);
  EXPECT_EQ(p->uFlags & XPrimitive::kFlagDeferred, 0u);
  EXPECT_EQ(Layer(0).m_pBatchList[0].m_TexID[0], 42u);
}

TEST_F(XPrimitiveSystemTest, QuadAndLineBatchesBuildTheirVerticesAndIndices) {
  for (int i = 0; i < 3; ++i) ASSERT_NE(Quad(0, 0.0f), nullptr);
  ASSERT_TRUE(m_System.BuildBatches(0));
  ASSERT_EQ(Layer(0).m_BatchCount, 1);
  const XPrimitiveBatch& quads = Layer(0).m_pBatchList[0];
  EXPECT_EQ(quads.uVertexCount, 12u);
  EXPECT_EQ(quads.uIndexCount, 18u);
  EXPECT_EQ(m_System.GetScratchVertices().size() * sizeof(float), 160u * 3);
  EXPECT_EQ(m_System.GetScratchIndices().size() * sizeof(uint16_t), 12u * 3);
  const std::vector<uint16_t> kIndices = {2, 1, 0, 3, 2, 0, 6, 5, 4, 7, 6, 4};
  EXPECT_EQ(std::vector<uint16_t>(m_System.GetScratchIndices().begin(), m_System.GetScratchIndices().begin() + 12),
            kIndices);
  m_System.ResetLayers();
  for (int i = 0; i < 4; ++i) ASSERT_NE(Line(0, 2.0f), nullptr);
  ASSERT_TRUE(m_System.BuildBatches(0));
  EXPECT_EQ(Layer(0).m_pBatchList[0].uVertexCount, 8u);
  EXPECT_EQ(Layer(0).m_pBatchList[0].uIndexCount, 0u);
  EXPECT_EQ(m_System.GetScratchVertices().size() * sizeof(float), 80u * 4);
}

TEST_F(XPrimitiveSystemTest, CornersAreTruncatedTowardZeroAndPlacedByRotationOrMatrix) {
  XPrimitive* p = m_System.AddRect(0, 10.9f, 5.5f, 0.0f, 2.0f, 0.0f, 0, kWhite, 0);
  XPrimitive* q = m_System.AddRect(0, -10.9f, 5.5f, 0.0f, 2.0f, 0.0f, 0, kWhite, 0);
  ASSERT_TRUE(p && q);
  q->iOrder = 1;
  ASSERT_TRUE(m_System.BuildBatches(0));
  const std::span<const float> v = m_System.GetScratchVertices();
  // Bottom-left first: x of the first vertex of each quad.
  EXPECT_EQ(v[0], 10.0f);
  EXPECT_EQ(v[1], 3.0f);  // 5.5 - 2 = 3.5 -> 3
  EXPECT_EQ(v[4 * XPrimitiveSystem::kVertexFloats], -10.0f);
  // A quarter turn about the top-left corner; a matrix that doubles x.
  XPrimitive turned;
  turned.fX = 1.0f;
  turned.fY = 1.0f;
  turned.fWidth = 2.0f;
  turned.fHeight = 1.0f;
  turned.fRotation = 3.1415927f / 2.0f;
  float afX[4], afY[4];
  XPrimitiveSystem::QuadCorners(turned, afX, afY);
  EXPECT_NEAR(afX[1], 1.0f, 1e-5f);
  EXPECT_NEAR(afY[1], 3.0f, 1e-5f);
  turned.uFlags = XPrimitive::kFlagMatrix;
  turned.afMatrix[0] = 2.0f;
  turned.afMatrix[12] = 5.0f;
  XPrimitiveSystem::QuadCorners(turned, afX, afY);
  EXPECT_EQ(afX[1], 2.0f * 3.0f + 5.0f);
  EXPECT_EQ(afY[2], 0.0f);
}

TEST_F(XPrimitiveSystemTest, HostileRecordFieldsStayInsideTheLayer) {
  // NaN and huge sizes, depths and widths sort, merge and build without
  // reading outside the layer.
  const float fNaN = std::numeric_limits<float>::quiet_NaN();
  const float afValues[] = {fNaN, 1e30f, -1e30f, 0.0f, std::numeric_limits<float>::infinity()};
  for (float f : afValues) {
    XPrimitive* p = m_System.AddRect(0, f, f, f, f, f, 0, kWhite, 0);
    ASSERT_NE(p, nullptr);
    p->fDepth = f;
    const float a[3] = {f, f, f};
    m_System.AddLine(0, a, a, f, 0, kWhite, 0);
    if (m_System.GetLayer(0)->m_Count >= 7) break;
  }
  ASSERT_TRUE(m_System.BuildBatches(0));
  int32_t iRecords = 0;
  for (int32_t b = 0; b < Layer(0).m_BatchCount; ++b)
    iRecords += static_cast<int32_t>(Layer(0).m_pBatchList[b].uRecordCount);
  EXPECT_EQ(iRecords, Layer(0).m_Count);
}

TEST(XPrimitiveCaptureTreeTest, TheSurfaceMustBeAtLeast256OnEachSide) {
  const struct {
    float fW, fH;
    bool bAccepted;
  } kCases[] = {{256, 256, true}, {255, 256, false}, {256, 255, false}, {1024, 512, true}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.fW);
    CXPrimitiveCaptureTree tree;
    QebAssertCapture asserts;
    EXPECT_EQ(tree.Initialise(c.fW, c.fH), c.bAccepted);
    EXPECT_EQ(asserts.HasExpression("You need to define a Capture surface > 256 in size"), !c.bAccepted);
    EXPECT_EQ(tree.GetRoot() != nullptr, c.bAccepted);
  }
}

TEST(XPrimitiveCaptureTreeTest, AnExactFitIsNotSplitAndReleasedChildrenMergeBack) {
  CXPrimitiveCaptureTree tree;
  ASSERT_TRUE(tree.Initialise(256, 256));
  CXPrimitiveCaptureNode* pWhole = tree.Insert(256, 256);
  ASSERT_EQ(pWhole, tree.GetRoot());
  EXPECT_TRUE(pWhole->IsLeaf() && pWhole->m_bInUse);
  EXPECT_EQ(tree.Insert(1, 1), nullptr) << "no room left";
  tree.Release(pWhole);
  EXPECT_EQ(tree.Insert(0, 10), nullptr) << "a zero side";
  // Two rectangles split the root; releasing both merges it whole again.
  CXPrimitiveCaptureNode* pA = tree.Insert(100, 50);
  CXPrimitiveCaptureNode* pB = tree.Insert(100, 50);
  ASSERT_TRUE(pA && pB);
  EXPECT_NE(pA, pB);
  EXPECT_FALSE(pA->m_fX == pB->m_fX && pA->m_fY == pB->m_fY);
  EXPECT_EQ(pA->m_fW, 100.0f);
  EXPECT_FALSE(tree.GetRoot()->IsLeaf());
  tree.Release(pA);
  tree.Release(pB);
  EXPECT_TRUE(tree.GetRoot()->IsLeaf());
  EXPECT_EQ(tree.Insert(256, 256), tree.GetRoot());
}

TEST_F(XPrimitiveSystemTest, ACaptureWithoutCaptureLayersLeavesRecordsOnTheLayerAsked) {
  // The capture was never initialised: its layers are -1, and the records
  // stay where they were put (never index -1).
  m_System.BeginCapture(nullptr, false);
  ASSERT_NE(m_System.AddRect(2, 0, 0, 4, 4, 0, 0, kWhite, 0), nullptr);
  EXPECT_TRUE(m_System.LayerHasPrimitives(2));
  EXPECT_EQ(m_System.EndCapture(), nullptr);
  EXPECT_FALSE(m_System.DrawCapturedNode(0, 0, 0, 0, nullptr));
  EXPECT_FALSE(m_System.DrawCapture(nullptr));
}

// The capture in the scratch pass of a script that has one: captured
// records land on the 2-D capture layer, the capture gets a node of their
// bounds, the quad that shows it samples the node's rectangle, and the
// surface is cleared in the first frame after a reset only.
// A render manager with the capture's scene script, the capture set up.
class XPrimitiveCaptureTest : public testing::Test {
 protected:
  void SetUp() override {
    pScript = test_support::InstallSceneScript(pRm.Get(), test_support::kCaptureSceneScript);
    ASSERT_NE(pScript, nullptr);
    ASSERT_TRUE(prims.InitialiseCapture());
    i2D = prims.GetCaptureLayer2D();
  }
  void TearDown() override { pRm->SetSceneScript(nullptr); }

  // The capture layer's corners as the next scratch pass draws them,
  // relative to where the node's rectangle begins in the scratch camera's
  // space; the layers are emptied after.
  std::vector<float> DrawnInNode(const CXPrimitiveCaptureNode* pNode) {
    std::vector<float> corners;
    EXPECT_TRUE(prims.BuildBatches(i2D));
    const float fHalfW = prims.GetCapture().GetSurfaceWidth() / 2.0f;
    const float fHalfH = prims.GetCapture().GetSurfaceHeight() / 2.0f;
    const std::span<const float> v = prims.GetScratchVertices();
    for (size_t i = 0; i + 1 < v.size(); i += XPrimitiveSystem::kVertexFloats) {
      corners.push_back(v[i] - (fHalfW - pNode->m_fX));
      corners.push_back(v[i + 1] - (fHalfH - pNode->m_fY));
    }
    prims.ResetLayers();
    return corners;
  }

  QebPtr<XOpenGLRenderManager> pRm = new XOpenGLRenderManager;
  SceneScript* pScript = nullptr;
  XPrimitiveSystem& prims = pRm->GetPrimitiveSystem();
  int32_t i2D = -1;
};

TEST_F(XPrimitiveCaptureTest, ACaptureTakesANodeOfItsBoundsAndIsShownFromItsRectangle) {
  ASSERT_EQ(i2D, pScript->FindLayer("Pass_PrimScratch:Layer_PrimScratch")->GetIndex());
  EXPECT_TRUE(prims.GetLayer(i2D)->m_bCaptureLayer);
  EXPECT_NEAR(prims.GetCapture().GetHalfAngle3D(), 0.1821251f, 1e-6f);
  // The scratch cameras on their layers: the 512 x 512 surface centred,
  // and the 3-D field of view (the surface is square: as high as wide).
  const struct {
    const char* pszLayer;
    XCamera* pCamera;
    float afFrustum[6];
    bool bOrthographic;
  } cameras[] = {
      {"Pass_PrimScratch:Layer_PrimScratch", prims.GetCapture().GetScratchCamera(),
       {-256.0f, 256.0f, -256.0f, 256.0f, -1.0f, 1.0f}, true},
      {"Pass_PrimScratch:Layer_PrimScratch3D", prims.GetCapture().GetScratchCamera3D(),
       {-0.1821251f, 0.1821251f, -0.1821251f, 0.1821251f, 1.0f, 10000.0f}, false},
  };
  for (const auto& c : cameras) {
    ASSERT_NE(c.pCamera, nullptr) << c.pszLayer;
    EXPECT_EQ(pScript->FindLayer(c.pszLayer)->GetAttachment(), static_cast<IXUnknown*>(static_cast<IXCamera*>(c.pCamera)))
        << c.pszLayer;
    const XCameraFrustum& f = c.pCamera->GetFrustum();
    const float afGot[6] = {f.fLeft, f.fRight, f.fBottom, f.fTop, f.fNear, f.fFar};
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(afGot[i], c.afFrustum[i], 1e-6f) << c.pszLayer << " " << i;
    EXPECT_EQ(f.bOrthographic != 0, c.bOrthographic) << c.pszLayer;
  }
  ScenePass* pPass = prims.GetCapture().GetPass();
  ASSERT_NE(pPass, nullptr);
  EXPECT_TRUE(pPass->ClearsColour());
  prims.Update(0.016f, 1);
  EXPECT_TRUE(pPass->ClearsColour()) << "the first frame after the reset clears";
  prims.Update(0.016f, 2);
  EXPECT_FALSE(pPass->ClearsColour()) << "and no later one";

  const float afWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  prims.BeginCapture(nullptr, false);
  ASSERT_NE(prims.AddRect(0, 10.0f, 20.0f, 30.0f, 40.0f, 0.0f, 0, afWhite, 0), nullptr);
  ASSERT_NE(prims.AddRect(0, 50.0f, 0.0f, 10.0f, 5.0f, 0.0f, 0, afWhite, 0), nullptr);
  CXPrimitiveCaptureNode* pNode = prims.EndCapture();
  EXPECT_FALSE(prims.LayerHasPrimitives(0)) << "captured records go to the capture layer";
  ASSERT_NE(pNode, nullptr);
  // Bounds x 10..60, y -20..20.
  EXPECT_EQ(pNode->m_fW, 50.0f);
  EXPECT_EQ(pNode->m_fH, 40.0f);
  EXPECT_EQ(pNode->m_afBounds[0], 35.0f);
  EXPECT_EQ(pNode->m_afBounds[1], 0.0f);
  // A record on the capture layer without a node (and without 0x10) is
  // skipped; the captured ones are moved into the node's rectangle.
  prims.AddRect(i2D, 0.0f, 0.0f, 4.0f, 4.0f, 0.0f, 0, afWhite, 0);
  ASSERT_TRUE(prims.BuildBatches(i2D));
  const std::span<const float> v = prims.GetScratchVertices();
  ASSERT_EQ(v.size(), 2u * 4u * XPrimitiveSystem::kVertexFloats);
  // The first captured quad's top-left corner (10, 20) moves by
  // (256 - 0 - (25 + 35), 256 - 0 - (20 + 0)) = (196, 236): vertex 1.
  EXPECT_EQ(v[XPrimitiveSystem::kVertexFloats + 0], 206.0f);
  EXPECT_EQ(v[XPrimitiveSystem::kVertexFloats + 1], 256.0f);
  prims.ResetLayers();

  // Shown on another layer: a white quad of the node's size centred on the
  // point, sampling the node's rectangle with left and right u exchanged.
  ASSERT_TRUE(prims.DrawCapturedNode(0, 3, 100.0f, 50.0f, pNode));
  const XPrimitive& shown = prims.GetLayer(0)->m_pSubList[0];
  EXPECT_EQ(shown.fX, 75.0f);
  EXPECT_EQ(shown.fY, 70.0f);
  EXPECT_EQ(shown.iOrder, 3);
  EXPECT_EQ(shown.uFlags, XPrimitive::kFlagPremultiplied);
  EXPECT_EQ(shown.afTexCoords[0], (pNode->m_fX + 50.0f) / 512.0f);
  EXPECT_EQ(shown.afTexCoords[2], pNode->m_fX / 512.0f);
  EXPECT_EQ(shown.afTexCoords[1], 1.0f - pNode->m_fY / 512.0f);
  // Handing it back erases its rectangle at the next scratch pass.
  ASSERT_TRUE(prims.DrawCapture(pNode));
  const XPrimitive& erase = prims.GetLayer(i2D)->m_pSubList[0];
  EXPECT_EQ(erase.uFlags, XPrimitive::kFlagReplace);
  EXPECT_EQ(erase.iOrder, -10);
  EXPECT_EQ(erase.aafCornerColours[0][3], 0.0f);
  EXPECT_EQ(erase.fWidth, 50.0f);
  // Zero-width content gets no node.
  prims.BeginCapture(nullptr, false);
  prims.AddRect(0, 5.0f, 5.0f, 0.0f, 10.0f, 0.0f, 0, afWhite, 0);
  EXPECT_EQ(prims.EndCapture(), nullptr);
}

namespace {

// An engine object's capture as the engine-object item makes it in the
// GUI's graphical pass: one object record on the 3-D capture layer, whose
// node the record reads when the layer's batches are built.
// The record takes a reference to the object and the 3-D camera's point.
CXPrimitiveCaptureNode* CaptureAnObject(XPrimitiveSystem& prims, IXUnknown* pObject,
                                        const float afCamera[3] = nullptr) {
  prims.BeginCapture(nullptr, true);
  XPrimitive* pRecord = prims.AddPrimitive(0, true);
  if (!pRecord) return nullptr;
  pRecord->uKind = XPrimitive::kCaptureObject;
  pRecord->fX = -32.0f;
  pRecord->fY = 16.0f;
  pRecord->fWidth = 64.0f;
  pRecord->fHeight = 32.0f;
  pRecord->uFlags = XPrimitive::kFlagMatrix;
  pObject->AddRef();
  pRecord->pObject = pObject;
  if (afCamera) std::memcpy(pRecord->afPointA, afCamera, sizeof(pRecord->afPointA));
  return prims.EndCapture();
}

// The erasing rectangles (records drawn over a node without one) waiting
// on the 2-D capture layer.
size_t ErasingRectangles(const XPrimitiveSystem& prims) {
  const XPrimitiveLayer* pLayer = prims.GetLayer(prims.GetCaptureLayer2D());
  size_t uCount = 0;
  for (int32_t i = 0; pLayer && i < pLayer->m_Count; ++i)
    uCount += (pLayer->m_pSubList[i].uFlags & XPrimitive::kFlagReplace) ? 1u : 0u;
  return uCount;
}

}  // namespace

// An engine object captured through the 3-D camera: its batch carries the
// record's camera point, its node is read as it lies (the 3-D camera's
// picture is not mirrored as the 2-D camera's), and once the capture is
// reset the node an item still holds is gone: handing it back or asking
// for its rectangle does nothing and reads nothing.
TEST_F(XPrimitiveCaptureTest, AnObjectCaptureCarriesItsCameraIsReadUnmirroredAndAStaleNodeIsLeftAlone) {
  const int32_t i3D = prims.GetCaptureLayer3D();
  ASSERT_GE(i3D, 0);
  IXUnknown* pObject = XCamera::c_class.CreateInstance();
  ASSERT_NE(pObject, nullptr);
  const float afCamera[3] = {1.0f, 2.0f, 300.0f};
  CXPrimitiveCaptureNode* pNode = CaptureAnObject(prims, pObject, afCamera);
  ASSERT_NE(pNode, nullptr);
  ASSERT_TRUE(prims.BuildBatches(i3D));
  const XPrimitiveLayer& layer = *prims.GetLayer(i3D);
  ASSERT_EQ(layer.m_BatchCount, 1);
  XPrimitiveBatch& batch = layer.m_pBatchList[0];
  EXPECT_EQ(batch.afKey[0], 1.0f);
  EXPECT_EQ(batch.afKey[1], 2.0f);
  EXPECT_EQ(batch.afKey[2], 300.0f);
  EXPECT_EQ(batch.afRect[2], 64.0f);
  ASSERT_EQ(batch.m_pQeb, pObject);
  batch.m_pQeb->Release();  // the object draw's to release
  batch.m_pQeb = nullptr;
  prims.ResetLayers();
  const float fW = prims.GetCapture().GetSurfaceWidth(), fH = prims.GetCapture().GetSurfaceHeight();
  float afUV[4] = {};
  ASSERT_TRUE(prims.GetCaptureUV(pNode, afUV));
  EXPECT_EQ(afUV[0], pNode->m_fX / fW) << "left u is the node's left";
  EXPECT_EQ(afUV[2], (pNode->m_fX + 64.0f) / fW);
  EXPECT_EQ(afUV[1], 1.0f - pNode->m_fY / fH);
  EXPECT_EQ(afUV[3], 1.0f - (pNode->m_fY + 32.0f) / fH);
  // A 2-D capture into the freed room is read mirrored again.
  ASSERT_TRUE(prims.DrawCapture(pNode));
  prims.ResetLayers();
  prims.BeginCapture(nullptr, false);
  prims.AddRect(0, 0.0f, 16.0f, 64.0f, 32.0f, 0.0f, 0, kWhite, 0);
  CXPrimitiveCaptureNode* pFlat = prims.EndCapture();
  ASSERT_NE(pFlat, nullptr);
  ASSERT_TRUE(prims.GetCaptureUV(pFlat, afUV));
  EXPECT_EQ(afUV[0], (pFlat->m_fX + 64.0f) / fW);
  prims.ResetLayers();
  // The capture is reset (a display reset, or the render manager's
  // shutdown before the scenes go): the held node is no longer the tree's.
  prims.GetCapture().Reset();
  EXPECT_FALSE(prims.GetCaptureUV(pFlat, afUV));
  EXPECT_FALSE(prims.DrawCapture(pFlat));
  EXPECT_FALSE(prims.LayerHasPrimitives(i2D)) << "no rectangle is erased for it";
  // The new tree hands out its whole surface again.
  EXPECT_NE(prims.GetCapture().AllocateNode(fW, fH), nullptr);
}


// The order of a scene torn down in a logic tick: the GUI's graphical pass
// captured an item's object (its record on the 3-D capture layer reads the
// node), then the logic tick, on its own thread while the main thread
// waits, destroys the item, which hands its node back; then the frame is
// drawn. The node must still be there when the layer's batch is built from
// it, and is handed back once the frame's records are spent: its room is
// erased and given out again.
TEST_F(XPrimitiveCaptureTest, ANodeHandedBackFromAnotherThreadOutlivesTheFramesBatchAndGoesAfterIt) {
  const int32_t i3D = prims.GetCaptureLayer3D();
  ASSERT_GE(i3D, 0);
  QebPtr<IXUnknown> pObject;
  pObject.Attach(XCamera::c_class.CreateInstance());
  ASSERT_NE(pObject, nullptr);
  pObject->AddRef();
  CXPrimitiveCaptureNode* pNode = CaptureAnObject(prims, pObject.Get());
  ASSERT_NE(pNode, nullptr);
  const float afRoom[4] = {pNode->m_fX, pNode->m_fY, pNode->m_fW, pNode->m_fH};
  bool bHandedBack = false;
  std::thread logic([&] { bHandedBack = prims.DrawCapture(pNode); });
  logic.join();
  EXPECT_TRUE(bHandedBack);
  EXPECT_TRUE(prims.GetCapture().HoldsNode(pNode)) << "queued, not freed";
  EXPECT_EQ(prims.GetCapture().GetQueuedReleaseCount(), 1u);
  EXPECT_EQ(ErasingRectangles(prims), 0u) << "the other thread touched no layer";
  // The frame is drawn: its batch reads the node.
  ASSERT_TRUE(prims.BuildBatches(i3D));
  const XPrimitiveLayer& layer = *prims.GetLayer(i3D);
  ASSERT_EQ(layer.m_BatchCount, 1);
  XPrimitiveBatch& batch = layer.m_pBatchList[0];
  for (int i = 0; i < 4; ++i) EXPECT_EQ(batch.afRect[i], afRoom[i]) << i;
  ASSERT_EQ(batch.m_pQeb, pObject.Get());
  batch.Reset();  // the object draw's release
  // The frame's records are spent: the node is handed back and its room
  // erased in the next frame.
  prims.ResetLayers();
  EXPECT_EQ(prims.GetCapture().GetQueuedReleaseCount(), 0u);
  EXPECT_FALSE(prims.GetCapture().HoldsNode(pNode));
  EXPECT_EQ(ErasingRectangles(prims), 1u);
  prims.ResetLayers();
  EXPECT_NE(prims.GetCapture().AllocateNode(prims.GetCapture().GetSurfaceWidth(),
                                            prims.GetCapture().GetSurfaceHeight()),
            nullptr)
      << "the whole surface is free again";
  // A queued node whose capture is reset meanwhile is forgotten with it.
  prims.GetCapture().Reset();
  CXPrimitiveCaptureNode* pLater = CaptureAnObject(prims, pObject.Get());
  ASSERT_NE(pLater, nullptr);
  std::thread([&] { prims.DrawCapture(pLater); }).join();
  prims.GetCapture().Reset();
  EXPECT_EQ(prims.GetCapture().GetQueuedReleaseCount(), 0u);
  prims.ResetLayers();
  EXPECT_EQ(ErasingRectangles(prims), 0u) << "nothing is erased for a node of the old tree";
}

// The main thread runs a logic tick itself as the logical pool's work: a
// node handed back there is queued as from the tick's own thread, so the
// frame's batch still reads it.
TEST_F(XPrimitiveCaptureTest, ANodeHandedBackInAPoolsWorkOnTheSystemsThreadIsQueuedAsFromAnotherThread) {
  QebPtr<IXUnknown> pObject;
  pObject.Attach(XCamera::c_class.CreateInstance());
  ASSERT_NE(pObject, nullptr);
  pObject->AddRef();
  CXPrimitiveCaptureNode* pNode = CaptureAnObject(prims, pObject.Get());
  ASSERT_NE(pNode, nullptr);
  struct HandBack : XTTask {
    XPrimitiveSystem* pPrims = nullptr;
    CXPrimitiveCaptureNode* pNode = nullptr;
    bool bHandedBack = false;
    void Run() override { bHandedBack = pPrims->DrawCapture(pNode); }
  } tick;
  tick.pPrims = &prims;
  tick.pNode = pNode;
  XTThreadPoolLocal pool;
  ASSERT_EQ(pool.Initialise(1, -1, -1), 0);
  pool.RunOnCaller(&tick);
  EXPECT_TRUE(tick.bHandedBack);
  EXPECT_TRUE(prims.GetCapture().HoldsNode(pNode)) << "queued, not freed";
  EXPECT_EQ(prims.GetCapture().GetQueuedReleaseCount(), 1u);
  EXPECT_EQ(ErasingRectangles(prims), 0u);
  prims.ResetLayers();
  EXPECT_FALSE(prims.GetCapture().HoldsNode(pNode)) << "handed back once the frame's records are spent";
  EXPECT_EQ(ErasingRectangles(prims), 1u);
}

// On the system's own thread a node handed back goes at once, and the
// frame's records still made for it go with it: the object record gives
// its object back, the 2-D capture's records draw nothing, and the layer's
// batches read no freed node. Other captures of the frame are kept.
TEST_F(XPrimitiveCaptureTest, ANodeHandedBackOnTheSystemsThreadTakesTheFramesRecordsOfItAlong) {
  const int32_t i3D = prims.GetCaptureLayer3D();
  QebPtr<IXUnknown> pObject;
  pObject.Attach(XCamera::c_class.CreateInstance());
  ASSERT_NE(pObject, nullptr);
  pObject->AddRef();
  CXPrimitiveCaptureNode* pObjectNode = CaptureAnObject(prims, pObject.Get());
  ASSERT_NE(pObjectNode, nullptr);
  prims.BeginCapture(nullptr, false);
  prims.AddRect(0, 0.0f, 16.0f, 64.0f, 32.0f, 0.0f, 0, kWhite, 0);
  prims.AddRect(0, 4.0f, 12.0f, 8.0f, 8.0f, 0.0f, 0, kWhite, 0);
  CXPrimitiveCaptureNode* pFlat = prims.EndCapture();
  ASSERT_NE(pFlat, nullptr);
  prims.BeginCapture(nullptr, false);
  prims.AddRect(0, 0.0f, 10.0f, 20.0f, 10.0f, 0.0f, 0, kWhite, 0);
  CXPrimitiveCaptureNode* pKept = prims.EndCapture();
  ASSERT_NE(pKept, nullptr);
  const uint32_t uHeld = pObject->AddRef() - 1u;
  pObject->Release();
  ASSERT_TRUE(prims.DrawCapture(pObjectNode));
  ASSERT_TRUE(prims.DrawCapture(pFlat));
  EXPECT_EQ(pObject->AddRef() - 1u, uHeld - 1u) << "the object record gave its object back";
  pObject->Release();
  ASSERT_TRUE(prims.BuildBatches(i3D));
  EXPECT_EQ(prims.GetLayer(i3D)->m_BatchCount, 0) << "no object batch for a freed node";
  // Into the surface go the kept capture's quad and the two erasing
  // rectangles; the flat capture's two quads are gone.
  EXPECT_EQ(ErasingRectangles(prims), 2u);
  ASSERT_TRUE(prims.BuildBatches(i2D));
  EXPECT_EQ(prims.GetScratchVertices().size(), 3u * 4u * XPrimitiveSystem::kVertexFloats);
  EXPECT_TRUE(prims.GetCapture().HoldsNode(pKept));
  prims.ResetLayers();
}

// Content of a fractional size, captured into nodes at different places
// of the surface (a capture made again after a display reset lands where
// the tree has room then), is drawn the same within each node: nodes take
// whole pixels, so every node starts on a pixel, and corners on the capture
// layer go to their nearest pixel on either side of the surface's centre.
TEST_F(XPrimitiveCaptureTest, TheSameContentIsDrawnAlikeInEveryNode) {
  const float fHalfW = prims.GetCapture().GetSurfaceWidth() / 2.0f;
  // Two glyph-like quads at fractional places: bounds 14.3 x 9.2.
  const auto capture = [&](float fW, float fH, bool bGlyphs) {
    prims.BeginCapture(nullptr, false);
    if (bGlyphs) {
      prims.AddRect(0, 10.3f, 20.6f, 7.4f, 9.2f, 0.0f, 0, kWhite, 0);
      prims.AddRect(0, 19.1f, 15.2f, 5.5f, 3.3f, 0.0f, 0, kWhite, 0);
    } else {
      prims.AddRect(0, 0.0f, 0.0f, fW, fH, 0.0f, 0, kWhite, 0);
    }
    return prims.EndCapture();
  };
  const auto drawn = [&](const CXPrimitiveCaptureNode* pNode) { return DrawnInNode(pNode); };
  CXPrimitiveCaptureNode* pFirst = capture(0.0f, 0.0f, true);
  ASSERT_NE(pFirst, nullptr);
  EXPECT_EQ(pFirst->m_fW, 15.0f) << "whole pixels";
  EXPECT_EQ(pFirst->m_fH, 10.0f);
  EXPECT_NEAR(pFirst->m_afBounds[2], 14.3f, 1e-4f) << "the content's own size";
  EXPECT_NEAR(pFirst->m_afBounds[3], 9.2f, 1e-4f);
  const std::vector<float> first = drawn(pFirst);
  ASSERT_EQ(first.size(), 16u);
  // A fractional filler pushes the next node past the surface's centre.
  const CXPrimitiveCaptureNode* pFiller = capture(300.5f, 7.3f, false);
  ASSERT_NE(pFiller, nullptr);
  prims.ResetLayers();
  CXPrimitiveCaptureNode* pAgain = capture(0.0f, 0.0f, true);
  ASSERT_NE(pAgain, nullptr);
  EXPECT_GT(pAgain->m_fX, fHalfW) << "the node stands right of the centre";
  for (const CXPrimitiveCaptureNode* pNode : {static_cast<const CXPrimitiveCaptureNode*>(pFirst), pFiller,
                                              static_cast<const CXPrimitiveCaptureNode*>(pAgain)}) {
    EXPECT_EQ(pNode->m_fX, std::floor(pNode->m_fX));
    EXPECT_EQ(pNode->m_fY, std::floor(pNode->m_fY));
  }
  EXPECT_EQ(drawn(pAgain), first);
}

// A plate captured again where it stands later (the HUD captures its plates
// where the creatures are) is drawn the same in its node: glyphs whole
// pixels apart at any fractional place, and the offset that moves them into
// the node, rebuilt from the node's bounds, rounds differently at each
// place. Rounded down, some places drew them a pixel off.
TEST_F(XPrimitiveCaptureTest, ThePlateCapturedWhereverItStandsIsDrawnAlike) {
  // Each glyph's left, top, width and height from the plate's origin.
  const float kGlyphs[][4] = {{0.0f, 0.0f, 7.0f, 9.0f}, {7.0f, -2.0f, 5.0f, 7.0f}, {12.0f, 0.0f, 6.0f, 9.0f},
                              {-3.0f, 4.0f, 24.0f, 16.0f}};
  const float kOrigins[][2] = {{0.0f, 0.0f},      {0.3f, 0.7f},      {123.7f, -41.45f}, {-211.55f, 88.15f},
                               {377.1f, 250.9f},  {-0.35f, -129.6f}, {1543.29f, 903.3f}, {-987.61f, -612.07f},
                               {63.91f, 17.77f},  {431.13f, -5.49f}};
  std::vector<float> first;
  CXPrimitiveCaptureNode* pNode = nullptr;
  for (const auto& origin : kOrigins) {
    SCOPED_TRACE(testing::Message() << "plate at " << origin[0] << ", " << origin[1]);
    // The last capture's node goes back (its erase is not looked at).
    if (pNode != nullptr) {
      ASSERT_TRUE(prims.DrawCapture(pNode));
    }
    prims.ResetLayers();
    prims.BeginCapture(nullptr, false);
    for (const auto& g : kGlyphs)
      ASSERT_NE(prims.AddRect(0, origin[0] + g[0], origin[1] + g[1], g[2], g[3], 0.0f, 0, kWhite, 0), nullptr);
    pNode = prims.EndCapture();
    ASSERT_NE(pNode, nullptr);
    const std::vector<float> drawn = DrawnInNode(pNode);
    ASSERT_EQ(drawn.size(), 4u * 2u * std::size(kGlyphs));
    if (first.empty())
      first = drawn;
    else
      EXPECT_EQ(drawn, first);
  }
}

// A frame's records are counted by kind as its layers are emptied, sorted
// and merged or not, and the count is the last frame's once the frame ends.
TEST_F(XPrimitiveSystemTest, AFramesRecordsAreCountedByKindWhenItEnds) {
  const float afUV[4] = {0.0f, 0.0f, 1.0f, 1.0f};
  for (int i = 0; i < 3; ++i) ASSERT_NE(Quad(0, 0.0f, 5), nullptr);
  for (int i = 0; i < 2; ++i) ASSERT_NE(Line(1, 1.0f), nullptr);
  ASSERT_NE(m_System.AddFontQuad(2, 5, afUV, 1, 2, 3, 4, 0, 6, kWhite, 0, afUV), nullptr);
  ASSERT_NE(m_System.AddPrimitive(3), nullptr);  // never given a kind: not counted
  ASSERT_TRUE(m_System.BuildBatches(0));         // three quads merged into one batch
  m_System.ResetLayers();
  EXPECT_EQ(m_System.GetLastFrameKinds()[XPrimitive::kQuad], 0u) << "the frame has not ended";
  m_System.EndFrameTally();
  XPrimitiveSystem::KindTally expected{};
  expected[XPrimitive::kQuad] = 3;
  expected[XPrimitive::kLine] = 2;
  expected[XPrimitive::kFont] = 1;
  EXPECT_EQ(m_System.GetLastFrameKinds(), expected);

  // A layer that overflows is emptied with its records counted; a frame
  // with no records of its own counts none.
  for (int i = 0; i < 9; ++i) m_System.AddRect(0, 0, 0, 1, 1, 0, 0, kWhite, 0);
  m_System.ResetLayers();
  m_System.EndFrameTally();
  EXPECT_EQ(m_System.GetLastFrameKinds()[XPrimitive::kQuad], 8u);
  m_System.EndFrameTally();
  EXPECT_EQ(m_System.GetLastFrameKinds(), XPrimitiveSystem::KindTally{});
}
