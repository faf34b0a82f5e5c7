/*
 * Checks how separate vertex arrays are packed into one interleaved block: which attributes get
 * in, at which offsets, and with which stride and format codes. A test fills the slots of a
 * triangle set, runs the action on the shape and looks at the shape's geometry, which the action
 * replaces by an interleaved set on success and leaves alone otherwise. Apply returns S_OK in
 * either case, so the outcome is read from the geometry and the captured reports. The source set
 * is kept alive by the fixture, so it can still be compared after it has been replaced.
 */
#include "qeb/xsaux/XInterleaveGeometryAction.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xctr/XFieldDescriptor.h"
#include "qeb/xmath/XColor.h"
#include "qeb/xmath/XCoord.h"
#include "qeb/xmath/XNormal.h"
#include "qeb/xs/XGeometry.h"
#include "qeb/xs/XNode.h"
#include "qeb/xs/XShader.h"
#include "qeb/xs/XSkin.h"
#include "qeb/xs/XTextureStage.h"
#include "qeb/xs/XVertexDataSet.h"
#include "tests/qeb/xsaux/XSAuxTestSupport.h"

namespace {

using auxtest::New;
using auxtest::Read;
using auxtest::Write;

// A shape over a triangle set; with bTextured its shader has a first
// texture stage.
struct Interleaved {
  // Owned by the fixture, and the way to the result, since the action stores its new set in this
  // shape.
  XShape* pShape = nullptr;
  // The source set, held with a reference of its own beside the shape's.
  XTriangleSet* pSet = nullptr;
  // The shader is present in both variants; only the texture stage depends on the flag.
  explicit Interleaved(bool bTextured) {
    pShape = New<XShape>();
    pSet = New<XTriangleSet>();
    pShape->m_pGeometry = pSet;
    pSet->AddRef();  // the source outlives its shape's reference
    auto* pShader = New<XSimpleShader>();
    if (bTextured) {
      auto* pStage = New<XTextureStage>();
      XMFImpl::AppendInterface(pShader, QEB_FIELD_OFFSET(XSimpleShader, m_TextureStages),
                               static_cast<IXSerializable*>(static_cast<XContainer*>(pStage)));
      pStage->Release();
    }
    pShape->m_pShader = pShader;
  }
  // Gives back the fixture's two references. Whatever geometry the shape holds by then goes with
  // the shape.
  ~Interleaved() {
    pShape->Release();
    pSet->Release();
  }
  // Null means the action did not replace the geometry, which is what the refusal cases test for.
  // The pointer is borrowed from the shape.
  XInterleavedGeoSet* Result() const {
    XContainer* p = pShape->m_pGeometry;
    return p->GetClass()->IsKindOf(&XInterleavedGeoSet::c_class) ? static_cast<XInterleavedGeoSet*>(p) : nullptr;
  }
};

// Fills one attribute slot: pSlot picks the field of the geometry set and pArray the data array
// inside the concrete class T. The slot takes over the reference from New and its old content is
// not released, so the slot must be empty.
template <class T, class V, class E>
void Give(XGeoSet* pSet, V* XGeoSet::*pSlot, QebArray* T::*pArray, const std::vector<E>& values) {
  T* pData = New<T>();
  Write(&(pData->*pArray), values);
  pSet->*pSlot = pData;
}

// The constant colour setting has only a call that turns it on, so a fresh action per call keeps
// it out of the others.
HRESULT Interleave(XContainer* pRoot, int32_t iTarget, bool bNormals, bool bConstColour = false) {
  XInterleaveGeometryAction* pAction = auxtest::NewAction<XInterleaveGeometryAction>();
  pAction->SetTarget(iTarget);
  pAction->SetInterleaveNormals(bNormals ? 1 : 0);
  if (bConstColour) pAction->SetConstantColor();
  const HRESULT hr = pAction->Apply(pRoot);
  pAction->Release();
  return hr;
}

TEST(XInterleaveGeometryActionTest, LayoutsFollowTheStreamsPresent) {
  // Target 0 changes nothing.
  {
    Interleaved s(false);
    Give(s.pSet, &XGeoSet::m_pCoordSet, &XCoord3fSet::m_Coord, std::vector<XCoord3f>{{1, 2, 3}});
    ASSERT_EQ(Interleave(s.pShape, 0, true), S_OK);
    EXPECT_EQ(s.Result(), nullptr);
  }
  // Positions and 8-bit colours: stride 16, colour at 0, positions at 4.
  {
    Interleaved s(false);
    Give(s.pSet, &XGeoSet::m_pCoordSet, &XCoord3fSet::m_Coord, std::vector<XCoord3f>{{1, 2, 3}, {4, 5, 6}});
    // One colour for two vertices on purpose: the positions decide the vertex count, and the
    // missing colour has to be filled in.
    Give(s.pSet, &XGeoSet::m_pColorSet, &XColor4ubSet::m_Color, std::vector<XColor4ub>{{9, 8, 7, 6}});
    s.pSet->m_PrimitiveCount = 5;
    ASSERT_EQ(Interleave(s.pShape, 9, false), S_OK);
    XInterleavedGeoSet* r = s.Result();
    ASSERT_NE(r, nullptr);
    // Four bytes of colour and twelve of position.
    EXPECT_EQ(r->m_Stride, 16);
    EXPECT_EQ(r->m_ColorOffset, 0);
    EXPECT_EQ(r->m_CoordOffset, 4);
    EXPECT_EQ(r->m_CoordFormat, 1);
    EXPECT_EQ(r->m_ColorFormat, 1);
    EXPECT_EQ(r->m_NumVertices, 2u);
    // Carried over from the source set, not worked out from the vertices.
    EXPECT_EQ(r->m_PrimitiveCount, 5u);
    const std::vector<uint8_t> bytes = Read<uint8_t>(r->m_VertexData);
    // Two vertices of 16 bytes.
    ASSERT_EQ(bytes.size(), 32u);
    EXPECT_EQ(bytes[0], 9);
    float x = 0;
    // The second vertex starts at byte 16 and its position 4 bytes later, so this is the x of (4,
    // 5, 6). It is copied out because a byte buffer must not be read as a float directly.
    std::memcpy(&x, &bytes[16 + 4], 4);
    EXPECT_FLOAT_EQ(x, 4.0f);
    // The colour array is shorter than the positions: zero bytes.
    EXPECT_EQ(bytes[16], 0);
  }
  // Positions, normals (flag set), texture coordinates (a first texture
  // stage) and float colours: 0, 8, 24, 36, stride 48.
  {
    Interleaved s(true);
    Give(s.pSet, &XGeoSet::m_pCoordSet, &XCoord3fSet::m_Coord, std::vector<XCoord3f>{{1, 2, 3}});
    Give(s.pSet, &XGeoSet::m_pNormalSet, &XNormal3fSet::m_Normal, std::vector<XCoord3f>{{0, 0, 1}});
    Give(s.pSet, &XGeoSet::m_pTexCoordSet, &XTexCoord2fSet::m_TexCoord, std::vector<XCoord2f>{{0.5f, 0.25f}});
    Give(s.pSet, &XGeoSet::m_pColorSet, &XColor4fSet::m_Color, std::vector<XColor4f>{{1, 1, 1, 1}});
    ASSERT_EQ(Interleave(s.pShape, 9, true), S_OK);
    XInterleavedGeoSet* r = s.Result();
    ASSERT_NE(r, nullptr);
    // The order in memory is texture coordinates (8 bytes), colour (16), normal (12) and position
    // (12). Each offset is the sum of the sizes before it: 8, 8 + 16 = 24, 24 + 12 = 36, and 48 in
    // all.
    EXPECT_EQ(r->m_TexCoordOffset, 0);
    EXPECT_EQ(r->m_ColorOffset, 8);
    EXPECT_EQ(r->m_NormalOffset, 24);
    EXPECT_EQ(r->m_CoordOffset, 36);
    EXPECT_EQ(r->m_Stride, 48);
    EXPECT_EQ(r->m_TexCoordFormat, 2);
    EXPECT_EQ(r->m_ColorFormat, 2);
    EXPECT_EQ(r->m_NormalFormat, 1);
  }
  // Byte normals and 16-bit positions: normals at 0, positions at 3, one
  // pad byte after them, stride 10; a centred set is recorded as "kCoord3s".
  {
    Interleaved s(false);
    // Built without Give because the scale has to be set too.
    auto* pCoords = New<XCoord3psSet>();
    pCoords->m_Scale = XVector3f{2, 2, 2};
    Write(&pCoords->m_Coord, std::vector<XCoord3s>{{1, 2, 3}});
    s.pSet->m_pCoordSet = pCoords;
    Give(s.pSet, &XGeoSet::m_pNormalSet, &XNormal3bSet::m_Normal, std::vector<XNormal3b>{{4, 5, 6}});
    ASSERT_EQ(Interleave(s.pShape, 9, true), S_OK);
    XInterleavedGeoSet* r = s.Result();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->m_NormalOffset, 0);
    EXPECT_EQ(r->m_CoordOffset, 3);
    // Three bytes of normal and six of position end at 9, and the stride is rounded up to an even
    // 10.
    EXPECT_EQ(r->m_Stride, 10);
    EXPECT_EQ(r->m_CoordFormat, 2);
    EXPECT_EQ(r->m_NormalFormat, 4);
    // The scale of 2 is not carried into the result, and the stored numbers remain the raw 16-bit
    // ones.
    EXPECT_FLOAT_EQ(r->m_CoordScale.x, 0.0f);
    const std::vector<uint8_t> bytes = Read<uint8_t>(r->m_VertexData);
    ASSERT_EQ(bytes.size(), 10u);
    EXPECT_EQ(bytes[2], 6);
    int16_t y = 0;
    std::memcpy(&y, &bytes[5], 2);
    // The position starts at byte 3 and its y follows two bytes later, at 5. It comes out as 2,
    // unscaled.
    EXPECT_EQ(y, 2);
  }
}

TEST(XInterleaveGeometryActionTest, ConstantColoursAreSharedAndUnknownSetsReported) {
  Interleaved s(false);
  Give(s.pSet, &XGeoSet::m_pCoordSet, &XCoord3fSet::m_Coord, std::vector<XCoord3f>{{1, 2, 3}});
  Give(s.pSet, &XGeoSet::m_pColorSet, &XColor4fSet::m_Color, std::vector<XColor4f>{{1, 0, 0, 1}});
  // The plain weight class is not one the action can pack. It is reported and left out, and the
  // rest is still interleaved.
  auto* pWeights = New<XWeightSet>();
  s.pSet->m_pWeightSet = pWeights;
  QebAssertCapture asserts;
  ASSERT_EQ(Interleave(s.pShape, 9, false, true), S_OK);
  XInterleavedGeoSet* r = s.Result();
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->m_ColorFormat, 4);
  // The same object and not a copy: with constant colour the set is passed along beside the vertex
  // data. That leaves only the 12 bytes of position in the stride.
  EXPECT_EQ(r->m_pColorSet, s.pSet->m_pColorSet);
  EXPECT_EQ(r->m_Stride, 12);
  EXPECT_EQ(r->m_WeightFormat, 0);
  EXPECT_TRUE(asserts.HasExpression("Format!=kWeightInvalid"));
}

TEST(XInterleaveGeometryActionTest, PaletteWeightsAreSpreadByBoneAndTheirLimitsRefused) {
  // Indices and weights hold uCount entries per vertex, one vertex after the other, so both
  // vectors need uCount * nVertices elements.
  auto weighted = [](Interleaved& s, uint16_t uCount, uint32_t nVertices, std::vector<uint8_t> indices,
                     std::vector<float> weights) {
    std::vector<XCoord3f> positions(nVertices, XCoord3f{1, 1, 1});
    Give(s.pSet, &XGeoSet::m_pCoordSet, &XCoord3fSet::m_Coord, positions);
    auto* pWeights = New<XPaletteWeightSet>();
    pWeights->m_WeightCount = uCount;
    Write(&pWeights->m_Weight, weights);
    Write(&pWeights->m_Indices, indices);
    s.pSet->m_pWeightSet = pWeights;
  };
  // Indices (2, 5) with weights (0.25, 0.75): (0, 0, 0.25, 0, 0, 0.75, 0, 0).
  {
    Interleaved s(false);
    weighted(s, 2, 1, {2, 5}, {0.25f, 0.75f});
    ASSERT_EQ(Interleave(s.pShape, 9, false), S_OK);
    XInterleavedGeoSet* r = s.Result();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->m_WeightFormat, 2);
    // Eight float weights fill bytes 0 to 31 however many the source has. There are no texture
    // coordinates here, so their offset equals that of the positions that follow.
    EXPECT_EQ(r->m_TexCoordOffset, 32);
    EXPECT_EQ(r->m_CoordOffset, 32);
    EXPECT_EQ(r->m_Stride, 44);
    const std::vector<uint8_t> bytes = Read<uint8_t>(r->m_VertexData);
    float w[8];
    std::memcpy(w, bytes.data(), sizeof(w));
    // The bone index picks the slot: weight 0.25 of bone 2 goes to w[2] and 0.75 of bone 5 to
    // w[5], with zeros elsewhere.
    EXPECT_EQ(std::vector<float>(w, w + 8), (std::vector<float>{0, 0, 0.25f, 0, 0, 0.75f, 0, 0}));
  }
  // More than 8 weights, a bone past 7 or more than 8,192 vertices: the
  // report, and the shape keeps its geometry.
  struct Case {
    uint16_t uCount;
    uint32_t nVertices;
    uint8_t uBone;
    const char* pszReport;
  };
  // Each row breaks one limit and keeps within the other two, so the expected report can come only
  // from that limit. The highest accepted values are 8 weights, bone 7 and 8192 vertices.
  for (const Case& c : {Case{9, 1, 0, "WeightCount<=kMaxPSPWeights"}, Case{1, 1, 8, "BoneIndex<kMaxPSPWeights"},
                        Case{1, 8193, 0, "TempWeightIndex<kMaxWeightSetLen"}}) {
    Interleaved s(false);
    // Sized to match the declared counts, 9, 1 and 8193 elements, so that the limits are what
    // stops the action and not short arrays.
    weighted(s, c.uCount, c.nVertices, std::vector<uint8_t>(static_cast<size_t>(c.uCount) * c.nVertices, c.uBone),
             std::vector<float>(static_cast<size_t>(c.uCount) * c.nVertices, 1.0f));
    QebAssertCapture asserts;
    ASSERT_EQ(Interleave(s.pShape, 9, false), S_OK);
    EXPECT_EQ(s.Result(), nullptr) << c.pszReport;
    // The source set itself is still in place, not a partly filled replacement.
    EXPECT_EQ(s.pShape->m_pGeometry, s.pSet);
    EXPECT_TRUE(asserts.HasExpression(c.pszReport));
  }
}

}  // namespace
