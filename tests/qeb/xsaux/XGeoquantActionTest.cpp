/*
 * Runs the geometry quantising action over small hand-built shapes and compares the 16-bit sets it
 * leaves behind with numbers worked out by hand. A test builds a shape, applies a fresh action
 * with one target number, and then reads the geometry set again, because a conversion replaces the
 * attribute set hanging from it. Platform shapes take another route: their vertex streams are
 * rewritten in place, and the scales and offsets that undo this are appended to the uniforms of
 * the shape's shader. The bound action closes that circle by reading the 16-bit stream back to the
 * float box. The last test calls the quantising function directly for its refusals and its
 * rounding.
 */
#include "qeb/xsaux/XGeoquantAction.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xctr/XFieldDescriptor.h"
#include "qeb/xmath/XColor.h"
#include "qeb/xmath/XCoord.h"
#include "qeb/xmath/XNormal.h"
#include "qeb/xs/XBoundAction.h"
#include "qeb/xs/XGeometry.h"
#include "qeb/xs/XNode.h"
#include "qeb/xs/XPsShaderInstance.h"
#include "qeb/xs/XPsShape.h"
#include "qeb/xs/XSActionMethods.h"
#include "qeb/xs/XSkin.h"
#include "qeb/xs/XUniform.h"
#include "qeb/xs/XVertexDataSet.h"
#include "tests/qeb/xsaux/XSAuxTestSupport.h"

namespace {

using auxtest::New;
using auxtest::Read;
using auxtest::Write;

// A shape over a triangle set of the positions (a set of its own holds
// the action's results).
struct Quantised {
  // The one reference the fixture owns; releasing it lets go of the geometry below it as well.
  XShape* pShape = nullptr;
  // Borrowed from the shape, so it is valid only while pShape is. Tests read the attribute slots
  // through it after the action has run, since the action swaps the sets and not this object.
  XTriangleSet* pSet = nullptr;
  ~Quantised() {
    if (pShape != nullptr) pShape->Release();
  }
};

// Each raw assignment hands the reference from New to the field it is stored in, so nothing but
// the shape is released later. An empty positions vector is allowed and gives a coordinate set
// without elements.
void MakeShape(Quantised& q, const std::vector<XCoord3f>& positions) {
  q.pShape = New<XShape>();
  q.pSet = New<XTriangleSet>();
  auto* pCoords = New<XCoord3fSet>();
  Write(&pCoords->m_Coord, positions);
  q.pSet->m_pCoordSet = pCoords;
  q.pShape->m_pGeometry = q.pSet;
}

// Every call uses a new action, so no target or setting carries over from an earlier call. The
// result is kept in a local because the action is released before returning.
HRESULT Quantise(XContainer* pRoot, int32_t iTarget) {
  XGeoquantAction* pAction = auxtest::NewAction<XGeoquantAction>();
  pAction->SetTarget(iTarget);
  const HRESULT hr = pAction->Apply(pRoot);
  pAction->Release();
  return hr;
}

TEST(XGeoquantActionTest, PositionsTakeTheFormOfTheirTarget) {
  // Target 4: largest magnitude 3.7 gives 13 fractional bits; exactly 4
  // gives 12; 40000 cannot be held and the positions stay float.
  struct Case {
    // The x of the first vertex. It is the largest magnitude in the set, so it alone decides the
    // number of fractional bits.
    float fLargest;
    int32_t iBits;  // -1: not converted
    // The x of the second vertex, read back as iProbe after the conversion: 1.5 * 2^13 = 12288,
    // and 4.0 * 2^12 = 16384. It is not looked at when iBits is -1.
    float fProbe;
    int16_t iProbe;
  };
  // 3.7 * 8192 is about 30310 and still fits in 16 signed bits, while 4.0 * 8192 = 32768 is one
  // too many, so that case drops to 12 bits. 40000 is past 32767 even with no fractional bits.
  for (const Case& c : {Case{3.7f, 13, 1.5f, 12288}, Case{4.0f, 12, 4.0f, 16384}, Case{40000.0f, -1, 0, 0}}) {
    Quantised q;
    MakeShape(q, {{c.fLargest, 0.0f, 0.0f}, {c.fProbe, -1.0f, 0.5f}});
    ASSERT_EQ(Quantise(q.pShape, 4), S_OK);
    if (c.iBits < 0) {
      // A refused conversion is not an error: Quantise has returned S_OK and the float set is
      // still in the slot.
      EXPECT_TRUE(q.pSet->m_pCoordSet->GetClass()->IsKindOf(&XCoord3fSet::c_class));
      continue;
    }
    // The class has to be proved before the static_cast below, which does no checking of its own.
    ASSERT_TRUE(q.pSet->m_pCoordSet->GetClass()->IsKindOf(&XCoord3sSet_1uScale::c_class)) << c.fLargest;
    auto* pFixed = static_cast<XCoord3sSet_1uScale*>(q.pSet->m_pCoordSet);
    EXPECT_EQ(pFixed->m_FractionalBits, c.iBits);
    EXPECT_EQ(Read<XCoord3s>(pFixed->m_Coord)[1].x, c.iProbe);
  }

  // Target 3: x in [-2, 1] has the extent 2.5 and -2 becomes -26214.
  {
    Quantised q;
    MakeShape(q, {{-2.0f, 0.0f, 1.0f}, {1.0f, 0.0f, 1.0f}});
    ASSERT_EQ(Quantise(q.pShape, 3), S_OK);
    ASSERT_TRUE(q.pSet->m_pCoordSet->GetClass()->IsKindOf(&XCoord3sSet_4fScale::c_class));
    auto* pScaled = static_cast<XCoord3sSet_4fScale*>(q.pSet->m_pCoordSet);
    EXPECT_FLOAT_EQ(pScaled->m_Scale.x, 2.5f);
    EXPECT_FLOAT_EQ(pScaled->m_Scale.w, 1.0f);
    // -2 / 2.5 = -0.8, which lands on -26214 on a full scale of about 32768.
    EXPECT_EQ(Read<XCoord3s>(pScaled->m_Coord)[0].x, -26214);
    // All-equal y components (extent 0) take scale 1, not a division by 0.
    EXPECT_FLOAT_EQ(pScaled->m_Scale.y, 1.0f);
    // With the scale of 1, the y of 0 stays exactly 0.
    EXPECT_EQ(Read<XCoord3s>(pScaled->m_Coord)[0].y, 0);
  }

  // Target 5: x in [2, 6] gives origin 4, half range 2 and 6 -> 32766; x in
  // [0.2, 0.4] gives centre 0.3, half range raised to 1, 0.4 -> 3276.
  {
    Quantised q;
    MakeShape(q, {{2.0f, 0.2f, 0.0f}, {6.0f, 0.4f, 0.0f}});
    ASSERT_EQ(Quantise(q.pShape, 5), S_OK);
    ASSERT_TRUE(q.pSet->m_pCoordSet->GetClass()->IsKindOf(&XCoord3psSet::c_class));
    auto* pCentred = static_cast<XCoord3psSet*>(q.pSet->m_pCoordSet);
    EXPECT_FLOAT_EQ(pCentred->m_Origin.x, 4.0f);
    // The step is the half range over 32766, so x = 6 becomes (6 - 4) / (2 / 32766) = 32766 and x
    // = 2 becomes the same number negated.
    EXPECT_FLOAT_EQ(pCentred->m_Scale.x, 2.0f / 32766.0f);
    // 0.2 and 0.4 have no exact float form, so their centre is compared with a tolerance.
    EXPECT_NEAR(pCentred->m_Origin.y, 0.3f, 1e-6f);
    // The measured half range of y is only 0.1. It is raised to 1, so a narrow component does not
    // use the full 16-bit range.
    EXPECT_FLOAT_EQ(pCentred->m_Scale.y, 1.0f / 32766.0f);
    const std::vector<XCoord3s> values = Read<XCoord3s>(pCentred->m_Coord);
    EXPECT_EQ(values[1].x, 32766);
    EXPECT_EQ(values[0].x, -32766);
    // 0.1 * 32766 = 3276.6, and the fraction is dropped, not rounded up to 3277.
    EXPECT_EQ(values[1].y, 3276);
  }

  // A skinned shape is left as it is.
  {
    // Built by hand because the fixture makes a plain XShape. The skin shape gets the same kind of
    // float set that target 4 converts elsewhere in this test.
    auto* pSkinned = New<XSkinShape>();
    auto* pSet = New<XTriangleSet>();
    auto* pCoords = New<XCoord3fSet>();
    Write(&pCoords->m_Coord, std::vector<XCoord3f>{{1.0f, 2.0f, 3.0f}});
    pSet->m_pCoordSet = pCoords;
    pSkinned->m_pGeometry = pSet;
    ASSERT_EQ(Quantise(pSkinned, 4), S_OK);
    // Comparing the pointers shows that the set was not even replaced by an equal copy.
    EXPECT_EQ(pSet->m_pCoordSet, pCoords);
    pSkinned->Release();
  }

  // Target 0 and an empty set change nothing; the empty one is reported.
  for (int32_t iTarget : {0, 4}) {
    Quantised q;
    MakeShape(q, {});
    // Made inside the loop, before the action runs, so that each target is judged by its own
    // reports only.
    QebAssertCapture asserts;
    ASSERT_EQ(Quantise(q.pShape, iTarget), S_OK);
    EXPECT_TRUE(q.pSet->m_pCoordSet->GetClass()->IsKindOf(&XCoord3fSet::c_class));
    // With target 0 the action does not get as far as checking the count, so the empty set goes
    // unreported. With target 4 the check fires, yet Apply still returns S_OK.
    EXPECT_EQ(asserts.HasExpression("nIn != 0"), iTarget == 4);
  }
}

// Two passes run over one tree: target 9 converts texture coordinates and colours, then target 4
// converts the normals the first pass left as floats. The order matters, because the check that
// normals are still float holds only before the second pass.
TEST(XGeoquantActionTest, TextureCoordinatesColoursAndNormalsAtTheirTargets) {
  // Target 9: (0.5, 1.0) -> (16384, 0x8000); a set with 1.2 stays float;
  // the colour bytes (12, 34, 56, 78) -> 0x7531, but not in an indexed set.
  auto make = [](XGeoSet* pSet, std::vector<XCoord2f> uv) {
    // Each set gets the same colour and normal, so differences in the results come from the
    // texture coordinates or from the class of the geometry set.
    auto* pCoords = New<XTexCoord2fSet>();
    Write(&pCoords->m_TexCoord, uv);
    pSet->m_pTexCoordSet = pCoords;
    auto* pColours = New<XColor4ubSet>();
    Write(&pColours->m_Color, std::vector<XColor4ub>{{0x12, 0x34, 0x56, 0x78}});
    pSet->m_pColorSet = pColours;
    auto* pNormals = New<XNormal3fSet>();
    Write(&pNormals->m_Normal, std::vector<XCoord3f>{{0.5f, -1.0f, 0.0f}});
    pSet->m_pNormalSet = pNormals;
  };
  auto* pRoot = New<XGroup>();
  // The first set fits the conversion, the second has a coordinate out of range, and the third is
  // indexed. The pointers are borrowed once the shapes hold the sets, and stay usable until pRoot
  // is released.
  XGeoSet* apSets[3] = {New<XTriangleSet>(), New<XTriangleSet>(), New<XIndexedTriangleSet>()};
  make(apSets[0], {{0.5f, 1.0f}});
  make(apSets[1], {{0.5f, 1.2f}});
  make(apSets[2], {{0.0f, 0.25f}});
  for (XGeoSet* pSet : apSets) {
    auto* pShape = New<XShape>();
    pShape->m_pGeometry = pSet;
    auxtest::AddChild(pRoot, pShape);
    // The group keeps the shape alive from here on, so the local reference is given up.
    pShape->Release();
  }
  ASSERT_EQ(Quantise(pRoot, 9), S_OK);
  ASSERT_TRUE(apSets[0]->m_pTexCoordSet->GetClass()->IsKindOf(&XTexCoord2sSet::c_class));
  // The scale is 32768: 0.5 gives 16384 and 1.0 gives 32768.
  const XCoord2s uv = Read<XCoord2s>(static_cast<XTexCoord2sSet*>(apSets[0]->m_pTexCoordSet)->m_TexCoord)[0];
  EXPECT_EQ(uv.x, 16384);
  // 32768 is one more than a signed 16-bit value can hold, so the bits are compared as unsigned.
  EXPECT_EQ(static_cast<uint16_t>(uv.y), 0x8000);
  // One value out of range keeps the whole set in float, although its 0.5 would fit.
  EXPECT_TRUE(apSets[1]->m_pTexCoordSet->GetClass()->IsKindOf(&XTexCoord2fSet::c_class));
  ASSERT_TRUE(apSets[0]->m_pColorSet->GetClass()->IsKindOf(&XColor4444Set::c_class));
  // Each byte keeps its high four bits and the last byte ends up on top: 0x78 gives 7, 0x56 gives
  // 5, 0x34 gives 3 and 0x12 gives 1.
  EXPECT_EQ(Read<uint16_t>(static_cast<XColor4444Set*>(apSets[0]->m_pColorSet)->m_Color)[0], 0x7531);
  EXPECT_TRUE(apSets[2]->m_pColorSet->GetClass()->IsKindOf(&XColor4ubSet::c_class));
  // Being indexed holds back only the colours; the texture coordinates of the same set are
  // converted.
  EXPECT_TRUE(apSets[2]->m_pTexCoordSet->GetClass()->IsKindOf(&XTexCoord2sSet::c_class));
  EXPECT_TRUE(apSets[0]->m_pNormalSet->GetClass()->IsKindOf(&XNormal3fSet::c_class)) << "normals wait for 4 and 10";

  // Target 4: normals times 128 with 7 fractional bits, indexed sets too.
  ASSERT_EQ(Quantise(pRoot, 4), S_OK);
  for (XGeoSet* pSet : {apSets[0], apSets[2]}) {
    ASSERT_TRUE(pSet->m_pNormalSet->GetClass()->IsKindOf(&XNormal3sSet_1uScale::c_class));
    auto* pNormals = static_cast<XNormal3sSet_1uScale*>(pSet->m_pNormalSet);
    EXPECT_EQ(pNormals->m_FractionalBits, 7);
    // 0.5 * 128 = 64 and -1.0 * 128 = -128. Seven fractional bits mean a division by 2^7 = 128,
    // which gives the input back.
    EXPECT_EQ(Read<XNormal3s>(pNormals->m_Normal)[0].x, 64);
    EXPECT_EQ(Read<XNormal3s>(pNormals->m_Normal)[0].y, -128);
  }
  pRoot->Release();
}

// A platform shape whose positions lie in [-3, 5] x [1, 1] x [10, 14] and
// whose normal has a component past the forced range.
XPsShape* PlatformShape(XPsShaderInstance* pShader) {
  auto* pShape = New<XPsShape>();
  auto* pSet = New<XPsGeoSet>();
  // Appends one stream per call, so the order of the calls fixes the indices that Stream takes.
  auto stream = [&](const char* pszName, int32_t iDimensions, const std::vector<float>& values) {
    auto* pStream = New<XPsVertexDataSet>();
    pStream->m_PsParameterName = pszName;
    pStream->m_Format = 0x1406;
    pStream->m_Dimensions = iDimensions;
    pStream->m_UsageType = 0;
    // m_Data holds raw bytes, so the floats are copied as bytes and element counts are byte
    // counts: nine floats make 36.
    Write(&pStream->m_Data, std::vector<uint8_t>(reinterpret_cast<const uint8_t*>(values.data()),
                                                 reinterpret_cast<const uint8_t*>(values.data() + values.size())));
    XMFImpl::AppendInterface(pSet, QEB_FIELD_OFFSET(XPsGeoSet, m_VertexData),
                             static_cast<IXSerializable*>(static_cast<XContainer*>(pStream)));
    pStream->Release();
  };
  // Three vertices. The x range [-3, 5] gives centre 1 and half range 4, y is 1 throughout, and
  // the z range [10, 14] gives centre 12 and half range 2.
  stream("INvert.Position", 3, {-3.0f, 1.0f, 10.0f, 5.0f, 1.0f, 14.0f, 0.25f, 1.0f, 11.0f});
  // The 1.2 in the second normal lies beyond 1 by more than the tenth that is tolerated, which
  // sets off the report and the clamping.
  stream("INvert.Normal", 3, {0.0f, 1.0f, 0.0f, 1.2f, -0.5f, 0.0f, 0.0f, 0.0f, -1.0f});
  stream("INvert.Color", 4, {1.0f, 1.0f, 1.0f, 1.0f});
  pShape->m_pGeometry = pSet;
  if (pShader != nullptr) {
    // The shape needs a reference of its own, since the caller keeps and later releases the one it
    // passed in. With a null shader the shape's field is left as New made it.
    pShader->AddRef();
    pShape->m_pShader = pShader;
  }
  return pShape;
}

// Returns a borrowed pointer. Index 0 is the position, 1 the normal and 2 the colour; the casts
// are unchecked, so use it only on shapes from PlatformShape.
XPsVertexDataSet* Stream(XPsShape* pShape, uint32_t uIndex) {
  return static_cast<XPsVertexDataSet*>(
      XSListEntry(static_cast<XPsGeoSet*>(pShape->m_pGeometry)->m_VertexData, uIndex));
}

TEST(XGeoquantActionTest, PlatformStreamsBecome16BitAndTheShaderIsGivenWhatUndoesIt) {
  // The shader asks for both values (placeholders of those names).
  auto* pShader = New<XPsShaderInstance>();
  // These two take entries 0 and 1 of the uniform list, so what the action appends is found at 2
  // and 3.
  for (const char* pszName : {"deQuantValues", "deQuantValues2"}) {
    auto* pPlaceholder = New<XUniformMatrix4f>();
    pPlaceholder->m_Name = pszName;
    auto* pInstance = New<XUniformInstance>();
    pInstance->m_Contents = pPlaceholder;
    XMFImpl::AppendInterface(pShader, QEB_FIELD_OFFSET(XPsShaderInstance, m_Uniforms),
                             static_cast<IXSerializable*>(static_cast<XContainer*>(pInstance)));
    pInstance->Release();
  }
  // Building the list may have marked the shader as changed. Clearing that makes the later
  // IsChanged check speak for the action alone.
  pShader->ClearChanged();
  XPsShape* pShape = PlatformShape(pShader);

  // The float box, for comparison.
  XBoundAction* pBound = auxtest::NewAction<XBoundAction>();
  ASSERT_EQ(pBound->Apply(pShape), S_OK);
  // Copied by value because pBound is applied again further down.
  const XBoundBox floats = *pBound->GetBox();

  QebAssertCapture asserts;
  ASSERT_EQ(Quantise(pShape, 0), S_OK);  // any target converts platform streams
  EXPECT_TRUE(asserts.HasExpression("(fForcedMax * 1.1) > fInFloat"));
  for (uint32_t i : {0u, 1u}) {
    EXPECT_EQ(Stream(pShape, i)->m_Format, 5122);
    // Nine values of two bytes each, half of the 36 bytes the floats took.
    EXPECT_EQ(Stream(pShape, i)->m_Data->GetElementCount(), 18u);
    EXPECT_TRUE(Stream(pShape, i)->IsChanged());
  }
  EXPECT_EQ(Stream(pShape, 2)->m_Format, 0x1406) << "only the INvert streams named are converted";
  const std::vector<int16_t> positions = Read<int16_t>(Stream(pShape, 0)->m_Data);
  // (-3 - 1) / (4 / 32766) = -32766, and x = 5 gives the positive end.
  EXPECT_EQ(positions[0], -32766);
  EXPECT_EQ(positions[3], 32766);
  EXPECT_EQ(positions[1], 0) << "an all-equal component sits at its centre";
  const std::vector<int16_t> normals = Read<int16_t>(Stream(pShape, 1)->m_Data);
  // This is the 1.2. The range of normals is fixed at 1 to either side and not measured, so 1.2 is
  // cut to 1 and becomes 32766.
  EXPECT_EQ(normals[3], 32766) << "clamped to the forced range";
  EXPECT_EQ(normals[8], -32766);

  // The two placeholders stay in the list and the two computed values follow them.
  ASSERT_EQ(XSListCount(pShader->m_Uniforms), 4u);
  EXPECT_TRUE(pShader->IsChanged());
  auto* pMatrix = static_cast<XUniformMatrix4f*>(static_cast<XUniformInstance*>(XSListEntry(pShader->m_Uniforms, 2))->m_Contents);
  ASSERT_TRUE(pMatrix->GetClass()->IsKindOf(&XUniformMatrix4f::c_class));
  EXPECT_EQ(pMatrix->m_Name, XString("deQuantValues"));
  // The transposed rows: the steps down the first column, the offsets down
  // the second.
  EXPECT_FLOAT_EQ(pMatrix->m_Value.m11, 4.0f / 32766.0f);
  // The first row belongs to x and the third to z, whose offset is the centre 12. Undoing the
  // largest x gives 32766 * (4 / 32766) + 1 = 5.
  EXPECT_FLOAT_EQ(pMatrix->m_Value.m12, 1.0f);
  EXPECT_FLOAT_EQ(pMatrix->m_Value.m32, 12.0f);
  EXPECT_FLOAT_EQ(pMatrix->m_Value.m41, 1.0f);
  auto* pVector = static_cast<XUniformVector4f*>(static_cast<XUniformInstance*>(XSListEntry(pShader->m_Uniforms, 3))->m_Contents);
  ASSERT_TRUE(pVector->GetClass()->IsKindOf(&XUniformVector4f::c_class));
  EXPECT_EQ(pVector->m_Name, XString("deQuantValues2"));
  // The step of the normals: the fixed half range of 1 over 32766.
  EXPECT_FLOAT_EQ(pVector->m_Value.x, 1.0f / 32766.0f);
  EXPECT_FLOAT_EQ(pVector->m_Value.y, 1.0f);

  // The bound action reads the quantised stream back to the float box,
  // within one step.
  pShape->m_BoundMode = kUpdateModeDynamic;
  ASSERT_EQ(pBound->Apply(pShape), S_OK);
  const XBoundBox& back = *pBound->GetBox();
  // Truncation loses less than one step, so the tolerance of each axis is its own step: half range
  // 4 for x, the raised 1 for y and 2 for z.
  EXPECT_NEAR(back.min_x, floats.min_x, 4.0f / 32766.0f);
  EXPECT_NEAR(back.max_x, floats.max_x, 4.0f / 32766.0f);
  EXPECT_NEAR(back.min_y, floats.min_y, 1.0f / 32766.0f);
  EXPECT_NEAR(back.max_z, floats.max_z, 2.0f / 32766.0f);

  // Applied again, nothing is converted twice and no values are added.
  ASSERT_EQ(Quantise(pShape, 0), S_OK);
  // Halving the data once more would show as fewer than 18 bytes, and a repeated append as more
  // than four uniforms.
  EXPECT_EQ(Stream(pShape, 0)->m_Data->GetElementCount(), 18u);
  EXPECT_EQ(XSListCount(pShader->m_Uniforms), 4u);
  pBound->Release();
  pShape->Release();
  pShader->Release();

  // A shader without the uniforms: the streams are converted all the same.
  auto* pPlain = New<XPsShaderInstance>();
  XPsShape* pPlainShape = PlatformShape(pPlain);
  ASSERT_EQ(Quantise(pPlainShape, 0), S_OK);
  EXPECT_EQ(Stream(pPlainShape, 0)->m_Format, 5122);
  // Nothing is appended unless the shader already lists uniforms of the wanted names.
  EXPECT_EQ(XSListCount(pPlain->m_Uniforms), 0u);
  pPlainShape->Release();
  pPlain->Release();
}

// Two zeros as the last arguments leave the range to be measured from the data, as the centre of
// 50 below shows.
TEST(XGeoquantActionTest, TheQuantiserRefusesWhatItCannotReadAndTruncatesTowardZero) {
  int16_t aOut[4] = {};
  float afStep[4], afOffset[4];
  QebAssertCapture asserts;
  // The count of 0 is caught before the null input is read.
  EXPECT_FALSE(XGeoquantQuantise(nullptr, 0, 3, aOut, afStep, afOffset, 0.0f, 0.0f));
  EXPECT_TRUE(asserts.HasExpression("nIn != 0"));
  const float afIn[5] = {0.0f, 1.0f, 2.0f, 3.0f, 4.0f};
  // Steps and offsets have room for four components, so a fifth is refused.
  EXPECT_FALSE(XGeoquantQuantise(afIn, 1, 5, aOut, afStep, afOffset, 0.0f, 0.0f));
  EXPECT_TRUE(asserts.HasExpression("(nDimensions >= 1) && (nDimensions <= 4)"));
  // Centre 50, half 50: 0.7 of a step either side truncates to 0; NaN is 0.
  const float afValues[4] = {0.0f, 100.0f, 50.0f + 0.7f * 50.0f / 32766.0f, NAN};
  // The NaN takes no part in the measured range: the other values still run from 0 to 100 and
  // reach both ends of the scale.
  ASSERT_TRUE(XGeoquantQuantise(afValues, 4, 1, aOut, afStep, afOffset, 0.0f, 0.0f));
  EXPECT_EQ(aOut[0], -32766);
  EXPECT_EQ(aOut[1], 32766);
  // Rounding to nearest would give 1 here, since the value lies 0.7 of a step above the centre.
  EXPECT_EQ(aOut[2], 0);
  EXPECT_EQ(aOut[3], 0);
  EXPECT_FLOAT_EQ(afOffset[0], 50.0f);
}

}  // namespace
