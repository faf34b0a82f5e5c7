// The mesh builder: routing polygons to opaque and translucent outputs,
// triangle and fan output, welding, attribute pruning, the triangle stream
// and the limits a caller can break.
#include <gtest/gtest.h>

#include <vector>

#include "XSAuxTestSupport.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xmath/XCoord.h"
#include "qeb/xs/XGeometry.h"
#include "qeb/xs/XSkin.h"
#include "qeb/xs/XVertexDataSet.h"
#include "qeb/xsaux/XMeshBuilder.h"

namespace {

// Holds one reference to a builder for the length of a test. Copying it would copy the pointer
// without a reference, so helpers are given b.p instead.
struct BuilderPtr {
  BuilderPtr() {
    // Comes first, before the class is asked for an instance.
    auxtest::StartTools();
    p = static_cast<XMeshBuilder*>(static_cast<IXMeshBuilder*>(XMeshBuilder::c_class.CreateInstance()));
    // This reference is the one the destructor gives back.
    p->AddRef();
  }
  ~BuilderPtr() { p->Release(); }
  XMeshBuilder* operator->() const { return p; }
  XMeshBuilder* p;
};

// Adds a unit square at fX as one polygon. AddVertex takes up the current colour, so SetColor has
// to come before it. fAlpha3 reaches only the fourth corner, which lets a test make a single
// vertex translucent.
void Quad(XMeshBuilder* b, float fAlpha3 = 1.0f, float fX = 0.0f) {
  b->BeginPolygon();
  const float aCorners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  for (int i = 0; i < 4; ++i) {
    b->SetColor(1, 1, 1, i == 3 ? fAlpha3 : 1.0f);
    b->AddVertex(fX + aCorners[i][0], aCorners[i][1], 0);
  }
  b->EndPolygon();
}

// Both casts are unchecked, so p must be an indexed set with 16-bit indices.
std::vector<uint16_t> Indices(XGeoSet* p) {
  auto* pSet = static_cast<XIndexSet*>(static_cast<XIndexedGeoSet*>(p)->m_pIndexSet);
  return auxtest::Read<uint16_t>(pSet->m_Index);
}

TEST(XMeshBuilderTest, OutputModeZeroBuildsNothing) {
  BuilderPtr b;
  Quad(b.p);
  EXPECT_EQ(b->BuildGeometry(), 0);
  EXPECT_EQ(b->GetGeometryCount(), 0);
  // The polygon was collected all the same; only the building of output depends on the mode.
  EXPECT_EQ(b->GetPolygonCount(), 1);
}

TEST(XMeshBuilderTest, QuadBecomesAFanOrATriangleList) {
  {
    // Output option 1 is on by default, and it is what selects fans.
    BuilderPtr b;
    b->SetOutputMode(1);
    Quad(b.p);
    ASSERT_EQ(b->BuildGeometry(), 1);
    // Starts with the opposite of the expected value, so the check below proves that GetGeometry
    // wrote to it.
    bool bTranslucent = true;
    XGeoSet* pSet = b->GetGeometry(0, &bTranslucent);
    EXPECT_FALSE(bTranslucent);
    ASSERT_EQ(pSet->GetClass(), &XIndexedTriangleFanSet::c_class);
    EXPECT_EQ(auxtest::Read<uint16_t>(static_cast<XIndexedTriangleFanSet*>(pSet)->m_FanLength),
              std::vector<uint16_t>({4}));
    EXPECT_EQ(Indices(pSet), std::vector<uint16_t>({0, 1, 2, 3}));
    // A fan counts as one primitive, however many triangles it covers.
    EXPECT_EQ(pSet->m_PrimitiveCount, 1u);
    EXPECT_NE(pSet->GetInternalFlags() & 0x01, 0);
  }
  {
    BuilderPtr b;
    b->SetOutputMode(1);
    b->ClearOutputOption(1);
    Quad(b.p);
    ASSERT_EQ(b->BuildGeometry(), 1);
    XGeoSet* pSet = b->GetGeometry(0, nullptr);
    ASSERT_EQ(pSet->GetClass(), &XIndexedTriangleSet::c_class);
    // The fan 0, 1, 2, 3 is cut into triangles around its first corner: 0, 1, 2 and 0, 2, 3. The
    // two corners they share are indexed, so there are still four positions.
    EXPECT_EQ(Indices(pSet), std::vector<uint16_t>({0, 1, 2, 0, 2, 3}));
    EXPECT_EQ(pSet->m_PrimitiveCount, 2u);
    EXPECT_EQ(auxtest::Read<XCoord3f>(static_cast<XCoord3fSet*>(pSet->m_pCoordSet)->m_Coord).size(), 4u);
  }
}

TEST(XMeshBuilderTest, OneAlphaBelowOneMakesThePolygonTranslucentUnlessSingleGroup) {
  // With separate groups the opaque output comes first and the translucent one second; the single
  // group puts both quads in one.
  for (const bool bSingle : {false, true}) {
    BuilderPtr b;
    b->SetOutputMode(1);
    b->SetSingleGroup(bSingle ? 1 : 0);
    Quad(b.p, 1.0f, 0.0f);
    // One corner at 0.999 is enough to move the whole polygon. The shift by 5 keeps its corners
    // away from those of the first quad, so they cannot weld.
    Quad(b.p, 0.999f, 5.0f);
    const int32_t iCount = b->BuildGeometry();
    ASSERT_EQ(iCount, bSingle ? 1 : 2) << bSingle;
    bool bTranslucent = true;
    b->GetGeometry(0, &bTranslucent);
    // In the single group the mixed output is still reported as opaque, despite the 0.999.
    EXPECT_FALSE(bTranslucent);
    if (!bSingle) {
      b->GetGeometry(1, &bTranslucent);
      EXPECT_TRUE(bTranslucent);
    } else {
      // Two fans, one for each quad.
      EXPECT_EQ(b->GetGeometry(0, nullptr)->m_PrimitiveCount, 2u);
    }
  }
}

TEST(XMeshBuilderTest, EqualVerticesWeldAndShortPolygonsVanish) {
  BuilderPtr b;
  b->SetOutputMode(1);
  // The same triangle twice. Its corners weld to three vertices, but both triangles stay, so the
  // indices repeat.
  for (int t = 0; t < 2; ++t) {
    b->BeginPolygon();
    b->AddVertex(0, 0, 0);
    b->AddVertex(1, 0, 0);
    b->AddVertex(0, 1, 0);
    b->EndPolygon();
  }
  // A point and a segment give no triangle.
  b->BeginPolygon();
  b->AddVertex(7, 7, 7);
  b->EndPolygon();
  b->BeginPolygon();
  b->AddVertex(8, 8, 8);
  b->AddVertex(9, 9, 9);
  b->EndPolygon();
  ASSERT_EQ(b->BuildGeometry(), 1);
  XGeoSet* pSet = b->GetGeometry(0, nullptr);
  EXPECT_EQ(Indices(pSet), std::vector<uint16_t>({0, 1, 2, 0, 1, 2}));
  // The corners of the point and the segment do not reach the output either, or there would be six
  // positions.
  EXPECT_EQ(auxtest::Read<XCoord3f>(static_cast<XCoord3fSet*>(pSet->m_pCoordSet)->m_Coord).size(), 3u);
}

TEST(XMeshBuilderTest, VerticesOfOneXShareTheLastBucketAndStillWeld) {
  BuilderPtr b;
  b->SetOutputMode(1);
  b->ClearOutputOption(1);
  // Every x equal: the bucket width is 0 and the quotient is not a number.
  for (int t = 0; t < 2; ++t) {
    b->BeginPolygon();
    // The four corners differ in y and z only, so welding by x has nothing to sort them by and the
    // full comparison must tell them apart.
    b->AddVertex(2, 0, 0);
    b->AddVertex(2, 1, 0);
    b->AddVertex(2, 1, 1);
    b->AddVertex(2, 0, 1);
    b->EndPolygon();
  }
  QebAssertCapture capture;
  ASSERT_EQ(b->BuildGeometry(), 1);
  // The quotient that is not a number must not trip a check on the way to its bucket.
  EXPECT_EQ(capture.Count(), 0u);
  XGeoSet* pSet = b->GetGeometry(0, nullptr);
  EXPECT_EQ(Indices(pSet), std::vector<uint16_t>({0, 1, 2, 0, 2, 3, 0, 1, 2, 0, 2, 3}));
  XMeshBuilder::Welder welder;
  welder.box = b->GetBoundingBox();
  // With a box from 2 to 2 the position in it is 0 / 0. BucketOf puts that into the last of the
  // buckets 0 to 255, so equal vertices still meet there.
  EXPECT_EQ(XMeshBuilder::BucketOf(welder, 2.0f), 255u);
}

TEST(XMeshBuilderTest, VerticesMatchWithinTheirTolerances) {
  // A default vertex without weights, the reference for every row.
  XMeshBuilder::Vertex a;
  struct Case {
    const char* pszWhat;
    // A plain function pointer is enough, as the lambdas in the table capture nothing.
    void (*change)(XMeshBuilder::Vertex&);
    bool bEqual;
  };
  const Case kCases[] = {
      {"same", [](XMeshBuilder::Vertex&) {}, true},
      {"position inside tolerance", [](XMeshBuilder::Vertex& v) { v.aPosition[0] = 0.0009f; }, true},
      {"position outside", [](XMeshBuilder::Vertex& v) { v.aPosition[0] = 0.002f; }, false},
      {"normal outside", [](XMeshBuilder::Vertex& v) { v.aNormal[1] = 0.002f; }, false},
      {"tangent outside", [](XMeshBuilder::Vertex& v) { v.aTangent[2] = 0.002f; }, false},
      {"colour differs at all", [](XMeshBuilder::Vertex& v) { v.aColor[2] = 0.9999f; }, false},
      {"texture unit 1 outside", [](XMeshBuilder::Vertex& v) { v.aTexCoord[1][0] = 0.01f; }, false},
      {"weight inside", [](XMeshBuilder::Vertex& v) { v.weights = {0.005f}; }, true},
  };
  for (const Case& c : kCases) {
    // Made anew for each row, so that just one field differs from the reference.
    XMeshBuilder::Vertex b;
    c.change(b);
    EXPECT_EQ(XMeshBuilder::VerticesEqual(a, b), c.bEqual) << c.pszWhat;
  }
  XMeshBuilder::Vertex weighted;
  weighted.weights = {0.5f};
  // The stored vertex comes first and the candidate second. The missing weight is a difference of
  // 0.5, while the 0.005 in the table is tolerated.
  EXPECT_FALSE(XMeshBuilder::VerticesEqual(weighted, a)) << "a stored weight missing from the candidate";
  XMeshBuilder::Vertex nan;
  nan.aColor[0] = std::nanf("");
  // Colours must be exactly equal, and a NaN is unequal even to itself, so such a vertex does not
  // weld with its own copy.
  EXPECT_FALSE(XMeshBuilder::VerticesEqual(nan, nan)) << "a NaN colour matches nothing";
}

TEST(XMeshBuilderTest, ColoursAreClampedAndAttributeBitsPruneTheSets) {
  struct Case {
    // The attributes switched on before the build. Bit 3 stands for the first texture unit and bit
    // 4 for the second, and bit 4 without bit 3 yields no texture coordinates at all.
    std::vector<uint32_t> bits;
    bool bNormals, bColours;
    int iTexCoords;  // -1 none, 1 a single set, 2 the multi set of both units
  };
  const Case kCases[] = {
      {{}, false, false, -1},
      {{1, 2}, true, true, -1},
      {{3}, false, false, 1},
      {{3, 4}, false, false, 2},
      {{4}, false, false, -1},
  };
  for (const Case& c : kCases) {
    BuilderPtr b;
    b->SetOutputMode(1);
    for (uint32_t bit : c.bits) b->EnableAttribute(bit);
    // The colour is set once, ahead of the polygon, and holds for all three vertices. The 2 is cut
    // to 1 and the -1 to 0.
    b->SetColor(2, -1, 0.5f, 1);
    b->BeginPolygon();
    b->AddVertex(0, 0, 0);
    b->AddVertex(1, 0, 0);
    b->AddVertex(0, 1, 0);
    b->EndPolygon();
    ASSERT_EQ(b->BuildGeometry(), 1);
    XGeoSet* pSet = b->GetGeometry(0, nullptr);
    EXPECT_EQ(pSet->m_pNormalSet != nullptr, c.bNormals);
    EXPECT_EQ(pSet->m_pColorSet != nullptr, c.bColours);
    // Binormals and tangents are present in every row, whichever bits are set.
    EXPECT_NE(pSet->m_pBiNormalSet, nullptr);
    EXPECT_NE(pSet->m_pTangentSet, nullptr);
    if (c.bColours) {
      const auto colours = auxtest::Read<XColor4f>(static_cast<XColor4fSet*>(pSet->m_pColorSet)->m_Color);
      ASSERT_EQ(colours.size(), 3u);
      EXPECT_EQ(colours[0].r, 1.0f);
      EXPECT_EQ(colours[0].g, 0.0f);
      EXPECT_EQ(colours[0].b, 0.5f);
      EXPECT_EQ(colours[0].a, 1.0f);
    }
    if (c.iTexCoords < 0) {
      EXPECT_EQ(pSet->m_pTexCoordSet, nullptr);
    } else if (c.iTexCoords == 1) {
      ASSERT_NE(pSet->m_pTexCoordSet, nullptr);
      EXPECT_EQ(pSet->m_pTexCoordSet->GetClass(), &XTexCoord2fSet::c_class);
    } else {
      ASSERT_NE(pSet->m_pTexCoordSet, nullptr);
      // The second unit changes the class of the slot: a container of single sets takes the place
      // of the single set.
      ASSERT_EQ(pSet->m_pTexCoordSet->GetClass(), &XMultiTexCoordSet::c_class);
      EXPECT_EQ(static_cast<XMultiTexCoordSet*>(pSet->m_pTexCoordSet)->m_TexCoordSets->GetElementCount(), 2u);
    }
  }
}

TEST(XMeshBuilderTest, TheStreamClosesAPolygonEveryThreeVertices) {
  BuilderPtr b;
  IXGeometryInputStream* pStream = b.p;
  // Primitive type 0 is accepted and 1 is refused, so the stream takes nothing but separate
  // triangles here.
  EXPECT_EQ(pStream->BeginPrimitives(1), E_FAIL);
  ASSERT_EQ(pStream->BeginPrimitives(0), S_OK);
  for (int i = 0; i < 6; ++i) {
    const float aPos[3] = {static_cast<float>(i), static_cast<float>(i % 2), 0};
    // Attributes are only stored; EmitVertex turns the current ones into a vertex, so it must come
    // last.
    pStream->SetAttribute(IXGeometryInputStream::kPosition, 0, aPos);
    pStream->EmitVertex();
  }
  QebAssertCapture capture;
  // Six vertices leave none over, so the end of the stream has nothing to report. The capture is
  // set up first to prove that.
  pStream->EndPrimitives();
  EXPECT_EQ(capture.Count(), 0u);
  EXPECT_EQ(b->GetPolygonCount(), 2);

  const float aPos[3] = {0, 0, 0};
  pStream->BeginPrimitives(0);
  pStream->SetAttribute(IXGeometryInputStream::kPosition, 0, aPos);
  // A single vertex leaves a triangle open, which EndPrimitives reports.
  pStream->EmitVertex();
  pStream->EndPrimitives();
  EXPECT_TRUE(capture.HasExpression("mVertexCount==0"));
  const float aBad[4] = {};
  // An attribute number the stream does not know is both reported and returned as an error. Four
  // floats are supplied, as many as the widest attribute here, a colour, has.
  EXPECT_EQ(pStream->SetAttribute(7, 0, aBad), E_INVALIDARG);
  EXPECT_TRUE(capture.HasExpression("false"));
}

TEST(XMeshBuilderTest, StreamedTexCoordsOfAnyIndexGoToUnitZero) {
  BuilderPtr b;
  b->SetOutputMode(1);
  b->EnableAttribute(3);
  // The second unit must be enabled too, or there would be no second set to show that it stayed
  // empty.
  b->EnableAttribute(4);
  IXGeometryInputStream* pStream = b.p;
  pStream->BeginPrimitives(0);
  for (int i = 0; i < 3; ++i) {
    // u runs 0, 0.25, 0.5, so the third vertex can be told from a unit that was never written.
    const float aUV[2] = {0.25f * i, 0.5f};
    const float aPos[3] = {static_cast<float>(i), static_cast<float>(i == 2), 0};
    pStream->SetAttribute(IXGeometryInputStream::kTexCoord, 1, aUV);
    pStream->SetAttribute(IXGeometryInputStream::kPosition, 0, aPos);
    pStream->EmitVertex();
  }
  pStream->EndPrimitives();
  ASSERT_EQ(b->BuildGeometry(), 1);
  auto* pMulti = static_cast<XMultiTexCoordSet*>(b->GetGeometry(0, nullptr)->m_pTexCoordSet);
  ASSERT_NE(pMulti, nullptr);
  // The elements are interface pointers and must go through XContainerFromUnknown before they can
  // be cast to a set class.
  auto* ppSets = reinterpret_cast<IXUnknown**>(pMulti->m_TexCoordSets->GetElements());
  const auto unit0 = auxtest::Read<XCoord2f>(static_cast<XTexCoord2fSet*>(XContainerFromUnknown(ppSets[0]))->m_TexCoord);
  const auto unit1 = auxtest::Read<XCoord2f>(static_cast<XTexCoord2fSet*>(XContainerFromUnknown(ppSets[1]))->m_TexCoord);
  ASSERT_EQ(unit0.size(), 3u);
  EXPECT_EQ(unit0[2].x, 0.5f);
  // The index 1 given to SetAttribute was not used: the second unit still has its initial 0.
  EXPECT_EQ(unit1[2].x, 0.0f);
}

TEST(XMeshBuilderTest, OutOfRangeUnitsAndWeightCountsAreIgnoredAfterTheReport) {
  BuilderPtr b;
  b->SetOutputMode(1);
  b->EnableAttribute(3);
  // Sets how many weights each vertex carries and how many SetWeights accepts.
  b->SetWeightCount(2);
  QebAssertCapture capture;
  b->SetTexCoord(0.5f, 0.5f, 0);
  // Units 0 and 1 exist, so 2 and -1 lie just outside on either side. The 9s would show in the
  // output if either call had written to unit 0.
  b->SetTexCoord(9, 9, 2);
  b->SetTexCoord(9, 9, -1);
  EXPECT_TRUE(capture.HasExpression("nTexUnit < kTU"));
  const float aWeights[3] = {0.25f, 0.75f, 99.0f};
  b->SetWeights(aWeights, 2);
  // Drops the earlier reports, so that the count below belongs to the next call alone.
  capture.Clear();
  // Three weights do not match the count of 2. The call is dropped whole, not cut short, and the
  // earlier pair stays current.
  b->SetWeights(aWeights, 3);
  EXPECT_EQ(capture.Count(), 1u);
  b->BeginPolygon();
  b->AddVertex(0, 0, 0);
  b->AddVertex(1, 0, 0);
  b->AddVertex(0, 1, 0);
  b->EndPolygon();
  ASSERT_EQ(b->BuildGeometry(), 1);
  XGeoSet* pSet = b->GetGeometry(0, nullptr);
  const auto uv = auxtest::Read<XCoord2f>(static_cast<XTexCoord2fSet*>(pSet->m_pTexCoordSet)->m_TexCoord);
  EXPECT_EQ(uv[0].x, 0.5f);
  auto* pWeights = static_cast<XWeightSet*>(pSet->m_pWeightSet);
  ASSERT_NE(pWeights, nullptr);
  EXPECT_EQ(pWeights->m_WeightCount, 2u);
  // Three vertices with the pair 0.25, 0.75 each; the 99 appears nowhere.
  EXPECT_EQ(auxtest::Read<float>(pWeights->m_Weight), std::vector<float>({0.25f, 0.75f, 0.25f, 0.75f, 0.25f, 0.75f}));
}

TEST(XMeshBuilderTest, MoreThanSixtyFiveThousandVerticesStartANewOutputOfTheGroup) {
  BuilderPtr b;
  b->SetOutputMode(1);
  b->ClearOutputOption(1);
  // 22,000 separate triangles: 66,000 distinct vertices.
  for (int t = 0; t < 22000; ++t) {
    b->BeginPolygon();
    // Triangles are 10 apart and 1 wide, so no two of their corners can weld.
    const float x = static_cast<float>(t) * 10.0f;
    b->AddVertex(x, 0, 0);
    b->AddVertex(x + 1, 0, 0);
    b->AddVertex(x, 1, 0);
    b->EndPolygon();
  }
  ASSERT_EQ(b->BuildGeometry(), 2);
  uint32_t uTriangles = 0;
  for (int32_t i = 0; i < 2; ++i) {
    bool bTranslucent = true;
    XGeoSet* pSet = b->GetGeometry(i, &bTranslucent);
    // Both outputs belong to the opaque group; the split comes from the vertex limit, not from
    // alpha.
    EXPECT_FALSE(bTranslucent);
    const auto indices = Indices(pSet);
    const auto uVertices =
        auxtest::Read<XCoord3f>(static_cast<XCoord3fSet*>(pSet->m_pCoordSet)->m_Coord).size();
    EXPECT_LE(uVertices, XMeshBuilder::kMaxOutputVertices);
    // Indices count from 0 within each output, so they must stay below that output's own vertex
    // count.
    for (uint16_t u : indices) ASSERT_LT(u, uVertices);
    uTriangles += pSet->m_PrimitiveCount;
  }
  // No triangle is lost or doubled at the split: 21845 in the first output and 155 in the second.
  EXPECT_EQ(uTriangles, 22000u);
  // The first vertex of the second output is the first vertex that did not fit.
  const auto second = auxtest::Read<XCoord3f>(static_cast<XCoord3fSet*>(b->GetGeometry(1, nullptr)->m_pCoordSet)->m_Coord);
  // 21845 triangles use 65535 vertices, and the next one goes whole into the second output.
  // Counted from 0 it is triangle 21845, with its first corner at x = 218450.
  EXPECT_EQ(second[0].x, 21845.0f * 10.0f);
}

TEST(XMeshBuilderTest, ClearAndResetSettingsKeepTheOutputOptions) {
  BuilderPtr b;
  b->SetOutputMode(1);
  b->ClearOutputOption(1);
  // Switched on only to see the reset switch it off again; attribute 0 is on after the reset.
  b->EnableAttribute(5);
  b->ResetSettings();
  // The option cleared above stays cleared: output options outlive the reset, unlike attributes
  // and the output mode.
  EXPECT_FALSE(b->TestOutputOption(1));
  EXPECT_TRUE(b->TestOutputOption(0));
  EXPECT_FALSE(b->IsAttributeEnabled(5));
  EXPECT_TRUE(b->IsAttributeEnabled(0));
  Quad(b.p);
  EXPECT_EQ(b->BuildGeometry(), 0) << "the output mode went back to 0";
  // BuildGeometry ends in the idle state even when it produced nothing.
  EXPECT_EQ(b->GetState(), XMeshBuilder::kStateIdle);
  b->Clear();
  EXPECT_EQ(b->GetPolygonCount(), 0);
  // Clear drops the polygons and also goes back to the state before the first one.
  EXPECT_EQ(b->GetState(), XMeshBuilder::kStateInitial);
  QebAssertCapture capture;
  // No polygon is open here, so the call breaks the rule that BeginPolygon comes first, and this
  // is reported.
  b->EndPolygon();
  EXPECT_TRUE(capture.HasExpression("m_eState == kStatePolygon"));
}

}  // namespace
