// The geometry rewriting tools: de-indexing, strips and fans to triangle
// lists, and one index array per attribute.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "XSAuxTestSupport.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xmath/XCoord.h"
#include "qeb/xs/XGeometry.h"
#include "qeb/xs/XMultiIndexSetAction.h"
#include "qeb/xs/XSActionMethods.h"
#include "qeb/xs/XSkin.h"
#include "qeb/xs/XVertexDataSet.h"
#include "qeb/xsaux/XDeindexAction.h"
#include "qeb/xsaux/XToTriangleSetAction.h"

namespace {

// Each x is the element's own index, so after a tool has rearranged the data, x tells which source
// element a vertex came from. Point 3, for example, is (3, 9, -1).
std::vector<XCoord3f> Points(uint32_t n) {
  std::vector<XCoord3f> out;
  for (uint32_t i = 0; i < n; ++i) out.push_back({static_cast<float>(i), static_cast<float>(i * i), -1.0f});
  return out;
}

// Returns the set with one reference, which the tests hand to a geometry field without releasing
// it.
XCoord3fSet* Coords(const std::vector<XCoord3f>& points) {
  auto* p = auxtest::New<XCoord3fSet>();
  auxtest::Write(&p->m_Coord, points);
  return p;
}

XIndexSet* Index(const std::vector<uint16_t>& values) {
  auto* p = auxtest::New<XIndexSet>();
  auxtest::Write(&p->m_Index, values);
  return p;
}

// A shape (one reference) around the geometry, which it takes over.
XShape* ShapeOf(XContainer* pGeometry) {
  auto* pShape = auxtest::New<XShape>();
  pShape->m_pGeometry = pGeometry;
  return pShape;
}

// Reduces a coordinate set to its x values, which for data from Points are source indices. The
// cast is unchecked, so the argument must be a non-null XCoord3fSet.
std::vector<float> Xs(XContainer* pCoordSet) {
  std::vector<float> out;
  for (const XCoord3f& c : auxtest::Read<XCoord3f>(static_cast<XCoord3fSet*>(pCoordSet)->m_Coord)) out.push_back(c.x);
  return out;
}

// Two triangles use six indices over four points, and each attribute is expected to end up with
// six entries in index order. The cases differ by attribute: positions, normals and texture
// coordinates are expanded, a constant colour is copied, and binormals and tangents are dropped.
TEST(XDeindexActionTest, AnIndexedTriangleSetBecomesOnePositionPerIndex) {
  auto* pSet = auxtest::New<XIndexedTriangleSet>();
  pSet->m_PrimitiveCount = 2;
  pSet->m_Flags = 6;
  pSet->m_pIndexSet = Index({0, 1, 2, 0, 2, 3});
  pSet->m_pCoordSet = Coords(Points(4));
  auto* pNormals = auxtest::New<XNormal3fSet>();
  auxtest::Write(&pNormals->m_Normal, Points(4));
  pSet->m_pNormalSet = pNormals;
  // The binormals hold valid data for all four vertices, so their absence from the output shows
  // that the kind is not carried, not that the data was unusable.
  auto* pBinormals = auxtest::New<XBinormal3fSet>();
  auxtest::Write(&pBinormals->m_Normal, Points(4));
  pSet->m_pBiNormalSet = pBinormals;
  pSet->m_pTangentSet = auxtest::New<XTangent3fSet>();
  // This set holds one colour for the whole geometry, so there is nothing to index. It must come
  // out as the same class with the same colour.
  auto* pConst = auxtest::New<XConstColorSet>();
  pConst->m_Color = XColor4f{0.25f, 0.5f, 0.75f, 1.0f};
  pSet->m_pColorSet = pConst;
  auto* pMulti = auxtest::New<XMultiTexCoordSet>();
  // The two units start at 10 and 20, so a value identifies both its unit and its source vertex:
  // 23 can only be vertex 3 of the second unit.
  for (float f : {10.0f, 20.0f}) {
    auto* pUnit = auxtest::New<XTexCoord2fSet>();
    auxtest::Write(&pUnit->m_TexCoord, std::vector<XCoord2f>{{f, 0}, {f + 1, 0}, {f + 2, 0}, {f + 3, 0}});
    XMFImpl::AppendInterface(pMulti, QEB_FIELD_OFFSET(XMultiTexCoordSet, m_TexCoordSets),
                             static_cast<IXSerializable*>(static_cast<XContainer*>(pUnit)));
    // The list holds its own reference to the unit, so the creating one is dropped.
    pUnit->Release();
  }
  pSet->m_pTexCoordSet = pMulti;
  XShape* pShape = ShapeOf(pSet);
  pSet->AddRef();  // the test keeps the source to compare
  auto* pAction = auxtest::NewAction<XDeindexAction>();
  pAction->Apply(pShape);

  // The class is asserted first because the static_cast on the next line does no check of its own.
  ASSERT_EQ(pShape->m_pGeometry->GetClass(), &XTriangleSet::c_class);
  auto* pOut = static_cast<XTriangleSet*>(pShape->m_pGeometry);
  EXPECT_EQ(pOut->m_PrimitiveCount, 2u);
  EXPECT_EQ(pOut->m_Flags, 6u);
  EXPECT_EQ(Xs(pOut->m_pCoordSet), std::vector<float>({0, 1, 2, 0, 2, 3}));
  ASSERT_NE(pOut->m_pNormalSet, nullptr);
  EXPECT_EQ(auxtest::Read<XCoord3f>(static_cast<XNormal3fSet*>(pOut->m_pNormalSet)->m_Normal).size(), 6u);
  EXPECT_EQ(pOut->m_pBiNormalSet, nullptr);
  EXPECT_EQ(pOut->m_pTangentSet, nullptr);
  ASSERT_NE(pOut->m_pColorSet, nullptr);
  ASSERT_EQ(pOut->m_pColorSet->GetClass(), &XConstColorSet::c_class);
  EXPECT_EQ(static_cast<XConstColorSet*>(pOut->m_pColorSet)->m_Color.g, 0.5f);
  ASSERT_NE(pOut->m_pTexCoordSet, nullptr);
  ASSERT_EQ(pOut->m_pTexCoordSet->GetClass(), &XMultiTexCoordSet::c_class);
  QebArray* pUnits = static_cast<XMultiTexCoordSet*>(pOut->m_pTexCoordSet)->m_TexCoordSets;
  ASSERT_EQ(XSListCount(pUnits), 2u);
  for (uint32_t u = 0; u < 2; ++u) {
    const auto uv = auxtest::Read<XCoord2f>(static_cast<XTexCoord2fSet*>(XSListEntry(pUnits, u))->m_TexCoord);
    ASSERT_EQ(uv.size(), 6u);
    // The last index is 3, so the last entry is 10 + 3 = 13 in the first unit and 20 + 3 = 23 in
    // the second.
    EXPECT_EQ(uv[5].x, 10.0f * (u + 1) + 3.0f) << u;
  }
  // The source is unchanged.
  EXPECT_EQ(Xs(pSet->m_pCoordSet), std::vector<float>({0, 1, 2, 3}));
  // Gives back the extra reference taken before Apply. The source had to outlive its replacement
  // in the shape for the comparison above.
  pSet->Release();
  pAction->Release();
  pShape->Release();
}

// Run lengths count indices before the change and vertices after it. As each index becomes one
// vertex, the same lengths stay valid and are copied unchanged.
TEST(XDeindexActionTest, StripAndFanLengthsAreKeptAndPlainSetsUntouched) {
  auto* pStrips = auxtest::New<XIndexedTriangleStripSet>();
  auxtest::Write(&pStrips->m_StripLength, std::vector<uint16_t>{3, 4});
  // Seven indices, 3 for the first strip and 4 for the second, reuse three points. The output
  // therefore has seven positions.
  pStrips->m_pIndexSet = Index({0, 1, 2, 1, 2, 0, 1});
  pStrips->m_pCoordSet = Coords(Points(3));
  auto* pFans = auxtest::New<XIndexedTriangleFanSet>();
  auxtest::Write(&pFans->m_FanLength, std::vector<uint16_t>{5});
  pFans->m_pIndexSet = Index({0, 1, 2, 3, 4});
  pFans->m_pCoordSet = Coords(Points(5));
  auto* pPlain = auxtest::New<XTriangleSet>();
  // The shapes now own the geometries. The action swaps two of them out, so the checks read the
  // results through the shapes and not through pStrips or pFans.
  XShape* apShapes[3] = {ShapeOf(pStrips), ShapeOf(pFans), ShapeOf(pPlain)};
  auto* pGroup = auxtest::New<XGroup>();
  for (XShape* p : apShapes) auxtest::AddChild(pGroup, p);
  auto* pAction = auxtest::NewAction<XDeindexAction>();
  pAction->Apply(pGroup);
  ASSERT_EQ(apShapes[0]->m_pGeometry->GetClass(), &XTriangleStripSet::c_class);
  EXPECT_EQ(auxtest::Read<uint16_t>(static_cast<XTriangleStripSet*>(apShapes[0]->m_pGeometry)->m_StripLength),
            std::vector<uint16_t>({3, 4}));
  EXPECT_EQ(Xs(static_cast<XGeoSet*>(apShapes[0]->m_pGeometry)->m_pCoordSet),
            std::vector<float>({0, 1, 2, 1, 2, 0, 1}));
  ASSERT_EQ(apShapes[1]->m_pGeometry->GetClass(), &XTriangleFanSet::c_class);
  EXPECT_EQ(auxtest::Read<uint16_t>(static_cast<XTriangleFanSet*>(apShapes[1]->m_pGeometry)->m_FanLength),
            std::vector<uint16_t>({5}));
  // Comparing pointers shows that the set without indices stays the same object and isn't replaced
  // by an equal copy.
  EXPECT_EQ(apShapes[2]->m_pGeometry, pPlain);
  pAction->Release();
  for (XShape* p : apShapes) p->Release();
  pGroup->Release();
}

// Index 3 is one past the last of three elements. Its output slot must still exist, filled with
// zeros, so that the later vertices keep their places.
TEST(XDeindexActionTest, AnIndexPastTheDataLeavesItsElementZeroed) {
  auto* pSet = auxtest::New<XIndexedTriangleSet>();
  pSet->m_PrimitiveCount = 1;
  pSet->m_pIndexSet = Index({0, 3, 1});
  pSet->m_pCoordSet = Coords({{5, 5, 5}, {6, 6, 6}, {7, 7, 7}});
  auto* pWeights = auxtest::New<XWeightSet>();
  // With two weights per vertex, index i reads entries 2i and 2i + 1. Index 1 gives 0.2 and 0.8,
  // while index 3 would need entries 6 and 7 of an array of six.
  pWeights->m_WeightCount = 2;
  auxtest::Write(&pWeights->m_Weight, std::vector<float>{0.1f, 0.9f, 0.2f, 0.8f, 0.3f, 0.7f});
  pSet->m_pWeightSet = pWeights;
  XShape* pShape = ShapeOf(pSet);
  auto* pAction = auxtest::NewAction<XDeindexAction>();
  // The capture has to exist before Apply runs, so that the failed bounds check is recorded for
  // the test to look up.
  QebAssertCapture capture;
  pAction->Apply(pShape);
  // The lookup is by the text of the asserted condition, so rewording that condition in the tool
  // means changing this string too.
  EXPECT_TRUE(capture.HasExpression("nIndex < nInCount"));
  auto* pOut = static_cast<XGeoSet*>(pShape->m_pGeometry);
  // Indices 0, 3 and 1 give x values 5, 0 and 6, with the middle one zeroed.
  EXPECT_EQ(Xs(pOut->m_pCoordSet), std::vector<float>({5, 0, 6}));
  ASSERT_NE(pOut->m_pWeightSet, nullptr);
  EXPECT_EQ(auxtest::Read<float>(static_cast<XWeightSet*>(pOut->m_pWeightSet)->m_Weight),
            std::vector<float>({0.1f, 0.9f, 0.0f, 0.0f, 0.2f, 0.8f}));
  pAction->Release();
  pShape->Release();
}

// Weights and palette indices are parallel arrays with two entries per vertex. They must be
// expanded by the same index, or a weight would end up beside the wrong palette entry.
TEST(XDeindexActionTest, PaletteWeightsExpandTheirIndicesBesideTheirWeights) {
  auto* pSet = auxtest::New<XIndexedTriangleSet>();
  pSet->m_PrimitiveCount = 1;
  pSet->m_pIndexSet = Index({1, 0, 2});
  pSet->m_pCoordSet = Coords(Points(2));
  auto* pWeights = auxtest::New<XPaletteWeightSet>();
  pWeights->m_WeightCount = 2;
  auxtest::Write(&pWeights->m_Weight, std::vector<float>{0.1f, 0.9f, 0.2f, 0.8f});
  auxtest::Write(&pWeights->m_Indices, std::vector<uint8_t>{1, 2, 3, 4});
  pSet->m_pWeightSet = pWeights;
  XShape* pShape = ShapeOf(pSet);
  auto* pAction = auxtest::NewAction<XDeindexAction>();
  QebAssertCapture capture;
  pAction->Apply(pShape);
  // Index 2 fails this check, as 2 * 2 = 4 is not below the four entries stored.
  EXPECT_TRUE(capture.HasExpression("(uint)(nIndex * nWeightCount) < nInCount"));
  auto* pOut = static_cast<XGeoSet*>(pShape->m_pGeometry);
  ASSERT_NE(pOut->m_pWeightSet, nullptr);
  ASSERT_EQ(pOut->m_pWeightSet->GetClass(), &XPaletteWeightSet::c_class);
  auto* pOutWeights = static_cast<XPaletteWeightSet*>(pOut->m_pWeightSet);
  EXPECT_EQ(auxtest::Read<float>(pOutWeights->m_Weight), std::vector<float>({0.2f, 0.8f, 0.1f, 0.9f, 0.0f, 0.0f}));
  // Source vertex 1 comes first with entries 3 and 4, then vertex 0 with 1 and 2. The out-of-range
  // vertex gets zeros here as well as in the weights.
  EXPECT_EQ(auxtest::Read<uint8_t>(pOutWeights->m_Indices), std::vector<uint8_t>({3, 4, 1, 2, 0, 0}));
  pAction->Release();
  pShape->Release();
}

// One row of the table below. In each row uVertices is the sum of the lengths, so no run reaches
// past the vertex data.
struct RunCase {
  const char* pszWhat;
  bool bFan;
  std::vector<uint16_t> lengths;
  uint32_t uVertices;
  std::vector<float> expected;  // the x of each output vertex (x = source index)
};

// Triangle k of a strip takes vertices k, k + 1 and k + 2 in stored order, with no swap on odd
// triangles; a fan's takes its first vertex, then k + 1 and k + 2. A run shorter than three gives
// no triangle but still moves the next start on: lengths 0, 1, 3 begin the only triangle at vertex
// 1.
TEST(XToTriangleSetActionTest, StripsAndFansBecomeTrianglesOfThreeVertices) {
  const RunCase kCases[] = {
      {"a strip of 5", false, {5}, 5, {0, 1, 2, 1, 2, 3, 2, 3, 4}},
      {"strips of 4 and 3", false, {4, 3}, 7, {0, 1, 2, 1, 2, 3, 4, 5, 6}},
      {"a strip of 2 gives nothing, the next starts two later", false, {2, 3}, 5, {2, 3, 4}},
      {"a strip of 0 and 1", false, {0, 1, 3}, 4, {1, 2, 3}},
      {"a fan of 5", true, {5}, 5, {0, 1, 2, 0, 2, 3, 0, 3, 4}},
      {"fans of 1 and 3", true, {1, 3}, 4, {1, 2, 3}},
  };
  for (const RunCase& c : kCases) {
    XGeoSet* pSet = nullptr;
    if (c.bFan) {
      auto* pFans = auxtest::New<XTriangleFanSet>();
      auxtest::Write(&pFans->m_FanLength, c.lengths);
      pSet = pFans;
    } else {
      auto* pStrips = auxtest::New<XTriangleStripSet>();
      auxtest::Write(&pStrips->m_StripLength, c.lengths);
      pSet = pStrips;
    }
    // The input's m_PrimitiveCount is left unset in both branches. The triangles expected here
    // follow from the run lengths alone.
    pSet->m_pCoordSet = Coords(Points(c.uVertices));
    auto* pColours = auxtest::New<XColor4ubSet>();
    std::vector<uint32_t> colours;
    // The source index is added to each colour, so the colours can be checked against the same
    // expected list as the x values. That shows both attributes were rearranged alike.
    for (uint32_t i = 0; i < c.uVertices; ++i) colours.push_back(0xFF000000u + i);
    auxtest::Write(&pColours->m_Color, colours);
    pSet->m_pColorSet = pColours;
    pSet->m_pTexCoordSet = auxtest::New<XMultiTexCoordSet>();  // no kind: not carried
    XShape* pShape = ShapeOf(pSet);
    auto* pAction = auxtest::NewAction<XToTriangleSetAction>();
    pAction->Apply(pShape);
    ASSERT_EQ(pShape->m_pGeometry->GetClass(), &XTriangleSet::c_class) << c.pszWhat;
    auto* pOut = static_cast<XTriangleSet*>(pShape->m_pGeometry);
    // The output count is in triangles, three expected vertices to each.
    EXPECT_EQ(pOut->m_PrimitiveCount, c.expected.size() / 3) << c.pszWhat;
    EXPECT_EQ(Xs(pOut->m_pCoordSet), c.expected) << c.pszWhat;
    std::vector<uint32_t> expectedColours;
    for (float f : c.expected) expectedColours.push_back(0xFF000000u + static_cast<uint32_t>(f));
    EXPECT_EQ(auxtest::Read<uint32_t>(static_cast<XColor4ubSet*>(pOut->m_pColorSet)->m_Color), expectedColours)
        << c.pszWhat;
    EXPECT_EQ(pOut->m_pTexCoordSet, nullptr) << c.pszWhat;
    pAction->Release();
    pShape->Release();
  }
}

// A strip of 4 makes the triangles 0, 1, 2 and 1, 2, 3, but only three vertices are stored. The
// final corner asks for vertex 3, trips the assertion and is left at zero, while both triangles
// are still written.
TEST(XToTriangleSetActionTest, ARunPastTheVerticesLeavesItsElementsZeroed) {
  auto* pStrips = auxtest::New<XTriangleStripSet>();
  auxtest::Write(&pStrips->m_StripLength, std::vector<uint16_t>{4});
  pStrips->m_pCoordSet = Coords({{1, 1, 1}, {2, 2, 2}, {3, 3, 3}});
  XShape* pShape = ShapeOf(pStrips);
  auto* pAction = auxtest::NewAction<XToTriangleSetAction>();
  QebAssertCapture capture;
  pAction->Apply(pShape);
  EXPECT_TRUE(capture.HasExpression("nSrcIndex < nSrcSize"));
  EXPECT_EQ(Xs(static_cast<XGeoSet*>(pShape->m_pGeometry)->m_pCoordSet), std::vector<float>({1, 2, 3, 2, 3, 0}));
  pAction->Release();
  pShape->Release();
}

// Returns the set with one reference for the caller to release. These tests apply the action to
// the set itself, so there is no shape to take it over.
XIndexedTriangleSet* IndexedSet(const std::vector<XCoord3f>& points, const std::vector<uint16_t>& indices) {
  auto* pSet = auxtest::New<XIndexedTriangleSet>();
  pSet->m_pCoordSet = Coords(points);
  pSet->m_pIndexSet = Index(indices);
  return pSet;
}

// Positions A, B, A, C shrink to A, B, C, which renumbers the elements as 0, 1, 0, 2. Indices 0,
// 1, 2, 2, 3, 1 then become 0, 1, 0, 0, 2, 1. Colours 7, 7, 7, 9 shrink separately to 7 and 9, so
// their indices become 0, 0, 0, 0, 1, 0.
TEST(XMultiIndexSetActionTest, EachAttributeKeepsItsDistinctValuesAndGetsItsOwnIndices) {
  // C has a negative zero in z. It compares equal to positive zero, so the z check against Cz
  // holds whichever sign is stored.
  const XCoord3f A{1, 0, 0}, B{0, 1, 0}, C{0, 0, -0.0f}, Cz{0, 0, 0};
  XIndexedTriangleSet* pSet = IndexedSet({A, B, A, C}, {0, 1, 2, 2, 3, 1});
  auto* pColours = auxtest::New<XColor4ubSet>();
  auxtest::Write(&pColours->m_Color, std::vector<uint32_t>{7, 7, 7, 9});
  pSet->m_pColorSet = pColours;
  auto* pAction = auxtest::NewAction<XMultiIndexSetAction>();
  // Pins the mode a new action starts in, which is the one that produces the results below.
  EXPECT_EQ(pAction->GetMultiIndexMode(), 2);
  pAction->Apply(pSet);
  const auto positions = auxtest::Read<XCoord3f>(static_cast<XCoord3fSet*>(pSet->m_pCoordSet)->m_Coord);
  ASSERT_EQ(positions.size(), 3u);
  EXPECT_EQ(positions[0], A);
  EXPECT_EQ(positions[1], B);
  EXPECT_EQ(positions[2].z, Cz.z);
  ASSERT_NE(pSet->m_pIndexSet, nullptr);
  ASSERT_EQ(pSet->m_pIndexSet->GetClass(), &XMultiIndexSet::c_class);
  auto* pMulti = static_cast<XMultiIndexSet*>(pSet->m_pIndexSet);
  ASSERT_NE(pMulti->m_pPositionIndices, nullptr);
  // Three distinct positions fit in a byte, so the narrow index class is expected.
  ASSERT_EQ(pMulti->m_pPositionIndices->GetClass(), &XIndexSet8::c_class);
  EXPECT_EQ(auxtest::Read<uint8_t>(static_cast<XIndexSet8*>(pMulti->m_pPositionIndices)->m_Index),
            std::vector<uint8_t>({0, 1, 0, 0, 2, 1}));
  ASSERT_NE(pMulti->m_pColorIndices, nullptr);
  EXPECT_EQ(auxtest::Read<uint8_t>(static_cast<XIndexSet8*>(pMulti->m_pColorIndices)->m_Index),
            std::vector<uint8_t>({0, 0, 0, 0, 1, 0}));
  // Read through the original pointer: the colour set is shortened in place, not replaced by a new
  // one.
  EXPECT_EQ(auxtest::Read<uint32_t>(pColours->m_Color), std::vector<uint32_t>({7, 9}));
  // The input has no normals, so no index array is made for them.
  EXPECT_EQ(pMulti->m_pNormalIndices, nullptr);
  pAction->Release();
  pSet->Release();
}

// A byte can number only 256 values, so 300 distinct points need the 16-bit index class.
TEST(XMultiIndexSetActionTest, ManyValuesKeepWideIndicesAndWeightedSetsAreLeftAlone) {
  std::vector<XCoord3f> points = Points(300);
  std::vector<uint16_t> indices;
  // Reversed indices tell the two possible numberings apart. Numbering by first use would give 0,
  // 1, 2 and so on, while numbering by element leaves 299, 298, 297 as they are.
  for (uint16_t i = 0; i < 300; ++i) indices.push_back(static_cast<uint16_t>(299 - i));
  XIndexedTriangleSet* pWide = IndexedSet(points, indices);
  // The first two points are equal on purpose. If the weighted set were processed, they would
  // merge and leave two positions instead of three.
  XIndexedTriangleSet* pWeighted = IndexedSet({{1, 1, 1}, {1, 1, 1}, {2, 2, 2}}, {0, 1, 2});
  pWeighted->m_pWeightSet = auxtest::New<XWeightSet>();
  // A borrowed pointer with no reference of its own, kept only to compare addresses after Apply.
  XIndexArray* pKept = pWeighted->m_pIndexSet;
  auto* pAction = auxtest::NewAction<XMultiIndexSetAction>();
  pAction->Apply(pWide);
  pAction->Apply(pWeighted);
  auto* pMulti = static_cast<XMultiIndexSet*>(pWide->m_pIndexSet);
  ASSERT_EQ(pMulti->GetClass(), &XMultiIndexSet::c_class);
  ASSERT_EQ(pMulti->m_pPositionIndices->GetClass(), &XIndexSet::c_class);
  const auto wide = auxtest::Read<uint16_t>(static_cast<XIndexSet*>(pMulti->m_pPositionIndices)->m_Index);
  // Values are numbered in the order of the elements, not of the indices.
  EXPECT_EQ(wide, indices);
  EXPECT_EQ(pWeighted->m_pIndexSet, pKept);
  EXPECT_EQ(auxtest::Read<XCoord3f>(static_cast<XCoord3fSet*>(pWeighted->m_pCoordSet)->m_Coord).size(), 3u);
  pAction->Release();
  pWide->Release();
  pWeighted->Release();
}

// Element 3 repeats element 0, element 1 must disappear, and element 2 must stay a single entry
// although its NaN doesn't compare equal even to itself.
TEST(XMultiIndexSetActionTest, UnreferencedAndNotANumberElementsStayConsistent) {
  const float fNaN = std::nanf("");
  // Element 1 is named by no index; element 2 holds a NaN, equal to nothing.
  XIndexedTriangleSet* pSet = IndexedSet({{1, 1, 1}, {5, 5, 5}, {fNaN, 0, 0}, {1, 1, 1}}, {3, 2, 0, 2});
  auto* pAction = auxtest::NewAction<XMultiIndexSetAction>();
  pAction->Apply(pSet);
  const auto positions = auxtest::Read<XCoord3f>(static_cast<XCoord3fSet*>(pSet->m_pCoordSet)->m_Coord);
  // Four elements leave two: (1, 1, 1), shared by elements 0 and 3, and the NaN point. The
  // unreferenced (5, 5, 5) takes no place in the numbering.
  ASSERT_EQ(positions.size(), 2u);
  EXPECT_EQ(positions[0].x, 1.0f);
  // An equality check would fail on a NaN even when it had been kept correctly.
  EXPECT_TRUE(std::isnan(positions[1].x));
  auto* pMulti = static_cast<XMultiIndexSet*>(pSet->m_pIndexSet);
  // Indices 3, 2, 0, 2 become 0, 1, 0, 1. Both uses of element 2 give the same new index, so the
  // NaN point isn't stored once per use.
  EXPECT_EQ(auxtest::Read<uint8_t>(static_cast<XIndexSet8*>(pMulti->m_pPositionIndices)->m_Index),
            std::vector<uint8_t>({0, 1, 0, 1}));
  pAction->Release();
  pSet->Release();
}

}  // namespace
