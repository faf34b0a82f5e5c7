/*
 * Builds small scene graphs by hand, applies XBoundAction or one of two related update actions to
 * a root, and compares the result with worked numbers. Results are read in two places: fields
 * stored on the nodes, and GetSphere, GetBox or GetUnionBox on the action, which describe the
 * latest Apply. Reference counts are kept by hand, so the way an object was made decides who
 * releases it.
 */
#include "qeb/xs/XBoundAction.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "qeb/xctr/QebArray.h"
#include "qeb/xctr/XFieldDescriptor.h"
#include "qeb/xctr/XMFImpl.h"
#include "qeb/xs/XGeometry.h"
#include "qeb/xs/XMatrix.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xs/XNode.h"
#include "qeb/xs/XPsShaderInstance.h"
#include "qeb/xs/XPsShape.h"
#include "qeb/xs/XSelector.h"
#include "qeb/xs/XUniform.h"
#include "qeb/xs/XUpdateAction.h"
#include "qeb/xs/XVertexDataSet.h"
#include "tests/qeb/xs/XSTestSupport.h"

namespace {

// Objects from Make are listed in owned and released in TearDown. Those from xstest::New are not:
// their creation reference is handed to a pointer field, as in ShapeOf, or released by the test
// once a list holds the object.
class XBoundActionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    xstest::StartSceneLibrary();
    bound = NewAction<XBoundAction>();
  }
  void TearDown() override {
    bound->Release();
    for (XContainer* p : owned) p->Release();
  }
  template <class T>
  static T* NewAction() {
    IXUnknown* p = T::c_class.CreateInstance();
    // Takes the reference that the caller must give back with Release.
    p->AddRef();
    return static_cast<T*>(static_cast<IXAction*>(p));
  }
  template <class T>
  T* Make() {
    T* p = xstest::New<T>();
    owned.push_back(p);
    return p;
  }
  static void Add(XInteriorNode* pParent, XContainer* pChild) {
    // The list keeps a reference of its own, so a test may release the child right after this
    // call.
    XMFImpl::AppendInterface(pParent, QEB_FIELD_OFFSET(XInteriorNode, m_Children), static_cast<IXSerializable*>(pChild));
  }
  static void SetCore(XGroup* pGroup, XCore* pCore) {
    // Plain assignment counts nothing, so the group's share is added by hand. A core already in
    // the group would not be released here.
    pCore->AddRef();
    pGroup->m_pCore = pCore;
  }
  // A group placed by a matrix core translating by (x, 0, 0).
  XGroup* MovedGroup(float x) {
    auto* pGroup = Make<XGroup>();
    auto* pMove = Make<XMatrix>();
    XMatrix43f m;
    m.SetTranslation(x, 0.0f, 0.0f);
    pMove->SetMatrix(m);
    SetCore(pGroup, pMove);
    return pGroup;
  }
  // A shape whose geometry holds the points.
  XShape* ShapeOf(const std::vector<XCoord3f>& points) {
    auto* pCoords = xstest::New<XCoord3fSet>();
    if (!points.empty())
      std::memcpy(XMFImpl::Resize(&pCoords->m_Coord, static_cast<uint32_t>(points.size()), sizeof(XCoord3f),
                                  XMFImpl::kDiscard),
                  points.data(), points.size() * sizeof(XCoord3f));
    auto* pSet = xstest::New<XTriangleSet>();
    pSet->m_pCoordSet = pCoords;
    auto* pShape = Make<XShape>();
    pShape->m_pGeometry = pSet;
    return pShape;
  }
  XBoundAction* bound = nullptr;
  std::vector<XContainer*> owned;
};

// A's points give centre 1 and radius 1, B's give centre 11 and radius 1; the union box spans both
// point sets, x from 0 to 12.
TEST_F(XBoundActionTest, SpheresOfChildrenMergeAndTheUnionBoxCoversEveryGeometry) {
  auto* pGroup = Make<XGroup>();
  XShape* pA = ShapeOf({{0, 0, 0}, {2, 0, 0}});
  XShape* pB = ShapeOf({{10, 0, 0}, {12, 0, 0}});
  Add(pGroup, pA);
  Add(pGroup, pB);
  ASSERT_EQ(bound->Apply(pGroup), S_OK);
  EXPECT_FLOAT_EQ(pA->m_Bounds.x, 1.0f);
  EXPECT_FLOAT_EQ(pA->m_Bounds.Radius, 1.0f);
  // d = 10: radius (10 + 1 + 1) / 2, centre halfway.
  EXPECT_FLOAT_EQ(pGroup->m_Bounds.x, 6.0f);
  EXPECT_FLOAT_EQ(pGroup->m_Bounds.Radius, 6.0f);
  EXPECT_EQ(*bound->GetSphere(), pGroup->m_Bounds);
  EXPECT_FLOAT_EQ(bound->GetUnionBox()->min_x, 0.0f);
  EXPECT_FLOAT_EQ(bound->GetUnionBox()->max_x, 12.0f);

  // Frozen bounds are reused; descend-static recomputes and keeps them frozen.
  pGroup->m_BoundMode = kUpdateModeStatic;
  // No geometry here gives 99, so reading it back proves reuse, and 6 proves a new computation.
  pGroup->m_Bounds.Radius = 99.0f;
  ASSERT_EQ(bound->Apply(pGroup), S_OK);
  EXPECT_FLOAT_EQ(bound->GetSphere()->Radius, 99.0f);
  bound->SetDescendStatic(1);
  ASSERT_EQ(bound->Apply(pGroup), S_OK);
  EXPECT_FLOAT_EQ(pGroup->m_Bounds.Radius, 6.0f);
  EXPECT_EQ(pGroup->m_BoundMode, kUpdateModeStatic);

  // Freeze flags leave what was computed static.
  bound->SetDescendStatic(0);
  bound->SetUpdateFlags(XBoundAction::kBoundUpdate_FreezeShapes);
  pA->m_BoundMode = kUpdateModeDynamic;
  // Still static from the step above, the group would have its stored sphere reused.
  pGroup->m_BoundMode = kUpdateModeDynamic;
  ASSERT_EQ(bound->Apply(pGroup), S_OK);
  EXPECT_EQ(pA->m_BoundMode, kUpdateModeStatic);
  EXPECT_EQ(pGroup->m_BoundMode, kUpdateModeDynamic);
}

// The shape's sphere has centre 0 and radius 1. A scale of 1.004 leaves the radius at 1, a scale
// of 2 doubles it, and the translation of 5 moves the centre in both cases.
TEST_F(XBoundActionTest, MatrixCoresScaleRadiiOnlyBeyondTheTolerance) {
  struct Case {
    float fScale;
    float fRadius;
  };
  for (const Case& c : {Case{1.004f, 1.0f}, Case{2.0f, 2.0f}}) {
    auto* pGroup = Make<XGroup>();
    auto* pMatrix = Make<XMatrix>();
    XMatrix43f m;
    m.SetScale(c.fScale, c.fScale, c.fScale);
    m.m41 = 5.0f;
    pMatrix->SetMatrix(m);
    SetCore(pGroup, pMatrix);
    Add(pGroup, ShapeOf({{-1, 0, 0}, {1, 0, 0}}));
    ASSERT_EQ(bound->Apply(pGroup), S_OK);
    EXPECT_FLOAT_EQ(pGroup->m_Bounds.Radius, c.fRadius) << c.fScale;
    EXPECT_FLOAT_EQ(pGroup->m_Bounds.x, 5.0f) << c.fScale;
  }
}

TEST_F(XBoundActionTest, FixedAndEmptyGeometryAndQuantisedSets) {
  // An interleaved set always gets the fixed box; the shape keeps the empty sphere.
  auto* pShape = Make<XShape>();
  auto* pInterleaved = xstest::New<XInterleavedGeoSet>();
  pShape->m_pGeometry = pInterleaved;
  ASSERT_EQ(bound->Apply(pShape), S_OK);
  EXPECT_FLOAT_EQ(pInterleaved->m_BoundBox.min_x, -10000.0f);
  EXPECT_FLOAT_EQ(pInterleaved->m_BoundBox.max_z, 10000.0f);
  EXPECT_TRUE(pShape->m_Bounds.IsEmpty());

  // An empty quantised set gives the empty box; a filled one is scaled.
  auto* pQuant = Make<XCoord3sSet_4fScale>();
  ASSERT_EQ(bound->Apply(pQuant), S_OK);
  EXPECT_TRUE(bound->GetBox()->IsEmpty());
  // Coordinates are divided by 32768 and multiplied by the scale: x gives 16384 / 32768 * 2 = 1
  // and its negative, z gives -16384 / 32768 * 4 = -2.
  const XCoord3s points[] = {{16384, 0, -16384}, {-16384, 32767, 0}};
  std::memcpy(XMFImpl::Resize(&pQuant->m_Coord, 2, sizeof(XCoord3s), XMFImpl::kDiscard), points, sizeof(points));
  pQuant->m_Scale = XCoord4f{2.0f, 1.0f, 4.0f, 0.0f};
  ASSERT_EQ(bound->Apply(pQuant), S_OK);
  EXPECT_FLOAT_EQ(bound->GetBox()->max_x, 1.0f);
  EXPECT_FLOAT_EQ(bound->GetBox()->min_x, -1.0f);
  EXPECT_FLOAT_EQ(bound->GetBox()->min_z, -2.0f);
}

// The outer move of 10 lies above the switch and must not show in the centre: the plain graph
// gives 0, not 10. A group moving by 2 between switch and shape gives 2, not 12.
TEST_F(XBoundActionTest, DetailCentresAreRelativeToTheSwitchesOwnPosition) {
  for (bool bNested : {false, true}) {
    XGroup* pOuter = MovedGroup(10.0f);
    auto* pSwitchGroup = Make<XGroup>();
    auto* pSwitch = Make<XDetailSwitch>();
    SetCore(pSwitchGroup, pSwitch);
    Add(pOuter, pSwitchGroup);
    XShape* pShape = ShapeOf({{-1, 0, 0}, {1, 0, 0}});
    if (bNested) {
      XGroup* pInner = MovedGroup(2.0f);
      Add(pInner, pShape);
      Add(pSwitchGroup, pInner);
    } else {
      Add(pSwitchGroup, pShape);
    }
    XUpdateDetailCentersAction* pUpdate = NewAction<XUpdateDetailCentersAction>();
    EXPECT_FLOAT_EQ(pUpdate->m_LastShapeCentre.x, 0.0f);
    ASSERT_EQ(pUpdate->Apply(pOuter), S_OK);
    EXPECT_FLOAT_EQ(pSwitch->m_Center.x, bNested ? 2.0f : 0.0f);
    EXPECT_EQ(pUpdate->m_pCurrentMatrix, nullptr);
    pUpdate->Release();
  }
}

TEST_F(XBoundActionTest, TheUpdateActionRefreshesOnlyTheTransformItIsAppliedTo) {
  auto* pGroup = Make<XGroup>();
  auto* pTransform = Make<XTransform>();
  pTransform->SetTranslate(XVector3f{3.0f, 0.0f, 0.0f});
  SetCore(pGroup, pTransform);
  XUpdateAction* pUpdate = NewAction<XUpdateAction>();
  EXPECT_EQ(pUpdate->Apply(pGroup), S_OK);
  EXPECT_TRUE(pTransform->IsChanged());  // a group is not descended into
  // Applied directly, the action clears the changed mark and leaves the translation in the matrix.
  EXPECT_EQ(pUpdate->Apply(pTransform), S_OK);
  EXPECT_FALSE(pTransform->IsChanged());
  EXPECT_FLOAT_EQ(pTransform->m_Matrix.m41, 3.0f);
  pUpdate->Release();
}

// A platform vertex stream holding the bytes.
template <class T>
XPsVertexDataSet* StreamOf(const char* pszName, int32_t iUsage, int32_t iFormat, int32_t iDimensions,
                           const std::vector<T>& values) {
  // The caller owns the returned reference. Format and dimensions are stored as given and not
  // compared with T, so a test can label float data as short.
  auto* pStream = xstest::New<XPsVertexDataSet>();
  pStream->m_PsParameterName = pszName;
  pStream->m_UsageType = iUsage;
  pStream->m_Format = iFormat;
  pStream->m_Dimensions = iDimensions;
  const uint32_t uBytes = static_cast<uint32_t>(values.size() * sizeof(T));
  if (uBytes != 0)
    std::memcpy(XMFImpl::Resize(&pStream->m_Data, uBytes, 1, XMFImpl::kDiscard), values.data(), uBytes);
  return pStream;
}

TEST_F(XBoundActionTest, PlatformPositionsAreDequantisedByTheShadersScaleAndGrowTheUnionBoxInRootSpace) {
  constexpr int32_t kShort = 0x1402, kFloat = 0x1406;
  constexpr int32_t kUnknown = 0, kPosition = 1, kNormal = 3;
  // Under a core moving by (10, 0, 0): the shader's "deQuantValues" gives
  // the step (2, 4, 8) / 32768 and no offset (a later matrix of that name
  // wins, another name and another uniform kind are ignored).
  XGroup* pGroup = MovedGroup(10.0f);
  auto* pShader = xstest::New<XPsShaderInstance>();
  // The uniform's creation reference passes to m_Contents; the instance's own is released because
  // the shader's list holds one.
  auto uniform = [&](XUniform* pUniform, const char* pszName) {
    pUniform->m_Name = pszName;
    auto* pInstance = xstest::New<XUniformInstance>();
    pInstance->m_Contents = pUniform;
    xstest::Append(pShader, &XPsShaderInstance::m_Uniforms, pInstance);
    pInstance->Release();
  };
  // Rows 1 to 3 serve x, y and z, with the step in the first column. Clearing m22 keeps y free of
  // an offset.
  auto matrix = [](float x, float y, float z) {
    auto* p = xstest::New<XUniformMatrix4f>();
    p->m_Value.m11 = x;
    p->m_Value.m21 = y;
    p->m_Value.m31 = z;
    p->m_Value.m22 = 0.0f;  // the second column is the offset
    return p;
  };
  // Right name and kind, but it must lose to the last matrix: with a step of 3, x would reach
  // 16384 * 3 = 49152 instead of 1.
  uniform(matrix(3.0f, 3.0f, 3.0f), "deQuantValues");
  uniform(matrix(100.0f, 100.0f, 100.0f), "deQuantValuesX");
  uniform(xstest::New<XUniformVector4f>(), "deQuantValues");
  uniform(matrix(2.0f / 32768.0f, 4.0f / 32768.0f, 8.0f / 32768.0f), "deQuantValues");

  // Neither a normal stream nor an unknown one named "...PositionX" is the
  // position stream; "aPosition" of unknown usage is.
  auto* pSet = xstest::New<XPsGeoSet>();
  // Two vertices of four shorts, whose fourth value, 7, must be stepped over. The first gives x =
  // 16384 * 2 / 32768 = 1, y = -8192 * 4 / 32768 = -1 and z = 4096 * 8 / 32768 = 1.
  const std::vector<int16_t> positions = {16384, -8192, 4096, 7, -16384, 8192, -4096, 7};
  // The streams filled with 32767 are decoys that would push x to almost 2. bPosition has the
  // position usage but stands after aPosition, so the first match must win.
  for (XPsVertexDataSet* pStream :
       {StreamOf<int16_t>("aNormal", kNormal, kShort, 3, {32767, 32767, 32767}),
        StreamOf<int16_t>("aPositionX", kUnknown, kShort, 3, {32767, 32767, 32767}),
        StreamOf<int16_t>("aPosition", kUnknown, kShort, 4, positions),
        StreamOf<int16_t>("bPosition", kPosition, kShort, 3, {32767, 32767, 32767})}) {
    xstest::Append(pSet, &XPsGeoSet::m_VertexData, pStream);
    pStream->Release();
  }
  auto* pShape = xstest::New<XPsShape>();
  pShape->m_pShader = pShader;
  pShape->m_pGeometry = pSet;
  Add(pGroup, pShape);
  pShape->Release();

  // Stays active to the end of the test, so the cases below clear it before each Apply to count
  // only their own reports.
  QebAssertCapture asserts;
  ASSERT_EQ(bound->Apply(pGroup), S_OK);
  EXPECT_EQ(asserts.Count(), 0u);
  // x in +-0.5 * 2, y in +-0.25 * 4, z in +-0.125 * 8: the local box
  // (-1..1)^3, whose sphere the shape keeps.
  EXPECT_FLOAT_EQ(pShape->m_Bounds.x, 0.0f);
  EXPECT_FLOAT_EQ(pShape->m_Bounds.Radius, std::sqrt(3.0f));
  // The union box is in the root's space; the set's own box is not written.
  const XBoundBox& all = *bound->GetUnionBox();
  EXPECT_FLOAT_EQ(all.min_x, 9.0f);
  EXPECT_FLOAT_EQ(all.max_x, 11.0f);
  EXPECT_FLOAT_EQ(all.min_y, -1.0f);
  EXPECT_FLOAT_EQ(all.max_z, 1.0f);
  EXPECT_TRUE(pSet->m_BoundBox.IsEmpty());
  EXPECT_FLOAT_EQ(pGroup->m_Bounds.x, 10.0f);

  // Float streams of 3 and 4 components; other dimensions keep the zero box
  // and are reported; a set without a position stream changes nothing.
  struct Case {
    int32_t iFormat, iDimensions;
    std::vector<float> values;
    float fMinX, fMaxX;
    uint32_t uAsserts;
  };
  // No shader is involved, so values count unscaled. Row one reads (1, 2, 3) and (-5, 0, 0),
  // giving x from -5 to 1; in row two the fourth values, 99 and -99, must stay out. A dimension of
  // 0 gives the zero box without a report.
  const Case cases[] = {
      {kFloat, 3, {1, 2, 3, -5, 0, 0}, -5.0f, 1.0f, 0},
      {kFloat, 4, {1, 2, 3, 99, -5, 0, 0, -99}, -5.0f, 1.0f, 0},
      {kFloat, 2, {1, 2, 3, 4}, 0.0f, 0.0f, 1},
      {kShort, 2, {1, 2, 3, 4}, 0.0f, 0.0f, 1},
      {kFloat, 0, {1, 2, 3}, 0.0f, 0.0f, 0},
  };
  for (const Case& c : cases) {
    auto* pFloats = xstest::New<XPsGeoSet>();
    XPsVertexDataSet* pStream = StreamOf<float>("Position", kPosition, c.iFormat, c.iDimensions, c.values);
    xstest::Append(pFloats, &XPsGeoSet::m_VertexData, pStream);
    pStream->Release();
    asserts.Clear();
    ASSERT_EQ(bound->Apply(pFloats), S_OK);
    EXPECT_FLOAT_EQ(bound->GetBox()->min_x, c.fMinX) << c.iFormat << " " << c.iDimensions;
    EXPECT_FLOAT_EQ(bound->GetBox()->max_x, c.fMaxX) << c.iFormat << " " << c.iDimensions;
    EXPECT_EQ(asserts.Count(), c.uAsserts) << c.iFormat << " " << c.iDimensions;
    pFloats->Release();
  }
  auto* pNoPositions = xstest::New<XPsGeoSet>();
  ASSERT_EQ(bound->Apply(pNoPositions), S_OK);
  // Without positions the box is empty, not the zero box of an unsupported dimension. The union
  // box is empty too, although earlier calls on this action grew it, so Apply starts it afresh.
  EXPECT_TRUE(bound->GetBox()->IsEmpty());
  EXPECT_TRUE(bound->GetUnionBox()->IsEmpty());
  pNoPositions->Release();
}

}  // namespace
