#include "qeb/xs/XFlattenAction.h"

#include <gtest/gtest.h>

#include <vector>

#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xctr/QebArray.h"
#include "qeb/xctr/XFieldDescriptor.h"
#include "qeb/xctr/XMFImpl.h"
#include "qeb/xs/XGeometry.h"
#include "qeb/xs/XMatrix.h"
#include "qeb/xs/XNode.h"
#include "qeb/xctr/XActionClass.h"
#include "qeb/xs/XSActionMethods.h"
#include "qeb/xs/XSClassFamily.h"
#include "qeb/xs/XSUnit.h"
#include "qeb/xs/XVertexDataSet.h"
#include "tests/qeb/xs/XSTestSupport.h"

// A group class whose copies can be refused: its create function fails
// while g_bXFlattenRefuseCopies is set.
class XFlattenTestUncopyable : public XGroup {
  XCTR_DECLARE_CONTAINER(XFlattenTestUncopyable)
};
inline constexpr GUID CLSID_XFlattenTestUncopyable = {
    0x5C1E2B7A, 0x43D0, 0x4E51, {0x9A, 0x61, 0x0D, 0x8E, 0x27, 0xB4, 0x19, 0x6C}};
bool g_bXFlattenRefuseCopies = false;
IXUnknown* XFlattenTestUncopyableCreate() {
  return g_bXFlattenRefuseCopies ? nullptr : XContainerCreate<XFlattenTestUncopyable>();
}
XS_NO_FIELDS(XFlattenTestUncopyable)
static const QebClassInfo s_XFlattenTestUncopyableInfo = {
    "XFlattenTestUncopyable", 0, sizeof(XFlattenTestUncopyable), &CLSID_XFlattenTestUncopyable, &g_XSUnit, 0, 0, 0,
    nullptr, nullptr};
XContainerClass XFlattenTestUncopyable::c_class(&s_XFlattenTestUncopyableInfo, &XGroup::c_class,
                                                &XFlattenTestUncopyableCreate, kCategoryContainer,
                                                &XFlattenTestUncopyable_RegisterFields);

namespace {

class XFlattenActionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    xstest::StartSceneLibrary();
    IXUnknown* p = XFlattenAction::c_class.CreateInstance();
    p->AddRef();
    flatten = static_cast<XFlattenAction*>(static_cast<IXAction*>(p));
  }
  void TearDown() override {
    flatten->Release();
    for (XContainer* p : owned) p->Release();
  }
  template <class T>
  T* Make() {
    T* p = xstest::New<T>();
    owned.push_back(p);
    return p;
  }
  static void Add(XInteriorNode* pParent, XContainer* pChild) {
    XMFImpl::AppendInterface(pParent, QEB_FIELD_OFFSET(XInteriorNode, m_Children),
                             static_cast<IXSerializable*>(pChild));
  }
  static std::vector<XContainer*> Children(XInteriorNode* pNode) {
    std::vector<XContainer*> out;
    for (uint32_t i = 0; i < XSListCount(pNode->m_Children); ++i) out.push_back(XSListEntry(pNode->m_Children, i));
    return out;
  }
  template <class Slot>
  static void Hold(Slot*& rSlot, XContainer* p) {
    p->AddRef();
    rSlot = static_cast<Slot*>(p);
  }
  // A group whose transform core moves by t and scales by s (its matrix
  // made by the transform refresh when the action reaches it).
  XGroup* Placed(const XVector3f& t, const XVector3f& s) {
    auto* pGroup = Make<XGroup>();
    auto* pCore = Make<XTransform>();
    pCore->SetTranslate(t);
    pCore->SetScale(s);
    pCore->SetChanged();
    Hold(pGroup->m_pCore, pCore);
    return pGroup;
  }
  // A shape over a triangle set of the positions and normals.
  XShape* Shape(const std::vector<XVector3f>& positions, const std::vector<XVector3f>& normals) {
    auto* pShape = Make<XShape>();
    auto* pSet = Make<XTriangleSet>();
    auto* pCoords = Make<XCoord3fSet>();
    WriteVectors(&pCoords->m_Coord, positions);
    Hold(pSet->m_pCoordSet, pCoords);
    if (!normals.empty()) {
      auto* pNormals = Make<XNormal3fSet>();
      WriteVectors(&pNormals->m_Normal, normals);
      Hold(pSet->m_pNormalSet, pNormals);
    }
    Hold(pShape->m_pGeometry, pSet);
    return pShape;
  }
  static void WriteVectors(QebArray** pp, const std::vector<XVector3f>& values) {
    auto* p = reinterpret_cast<XVector3f*>(
        XMFImpl::Resize(pp, static_cast<uint32_t>(values.size()), sizeof(XVector3f), XMFImpl::kDiscard));
    for (size_t i = 0; i < values.size(); ++i) p[i] = values[i];
  }
  static std::vector<XVector3f> ReadVectors(const QebArray* p) {
    std::vector<XVector3f> out;
    for (uint32_t i = 0; i < p->GetElementCount(); ++i) out.push_back(reinterpret_cast<const XVector3f*>(p->GetElements())[i]);
    return out;
  }
  static XGeoSet* GeoSetOf(XContainer* pShape) { return static_cast<XGeoSet*>(static_cast<XShape*>(pShape)->m_pGeometry); }

  XFlattenAction* flatten = nullptr;
  std::vector<XContainer*> owned;
};

TEST_F(XFlattenActionTest, HierarchyMovesTheContentsOfInteriorNodesIntoTheirTargetsWithoutCopying) {
  // R holds group A (no core) with S1 and S2, and S3: R ends with S3, S1,
  // S2 (moved contents come after the kept children) and nothing is copied.
  auto* pRoot = Make<XGroup>();
  auto* pA = Make<XGroup>();
  XShape* pS1 = Shape({{1, 0, 0}}, {{0, 1, 0}});
  XShape* pS2 = Shape({{2, 0, 0}}, {});
  XShape* pS3 = Shape({{3, 0, 0}}, {});
  XGeoSet* pSet1 = GeoSetOf(pS1);
  Add(pA, pS1);
  Add(pA, pS2);
  Add(pRoot, pA);
  Add(pRoot, pS3);
  flatten->SetFlattenFlags(XFlattenAction::kFlatten_Hierarchy);
  ASSERT_EQ(flatten->Apply(pRoot), S_OK);
  EXPECT_EQ(Children(pRoot), (std::vector<XContainer*>{pS3, pS1, pS2}));
  EXPECT_EQ(GeoSetOf(pS1), pSet1);
  EXPECT_TRUE(flatten->m_MoveStack.empty());

  // A group with a transform core below the root is kept and collects the
  // contents of the interior nodes below it.
  auto* pRoot2 = Make<XGroup>();
  XGroup* pKept = Placed({0, 5, 0}, {1, 1, 1});
  auto* pInner = Make<XInteriorNode>();
  auto* pDeeper = Make<XGroup>();
  XShape* pS4 = Shape({{4, 0, 0}}, {});
  XShape* pS5 = Shape({{5, 0, 0}}, {});
  Add(pDeeper, pS5);
  Add(pInner, pS4);
  Add(pInner, pDeeper);
  Add(pKept, pInner);
  Add(pRoot2, pKept);
  ASSERT_EQ(flatten->Apply(pRoot2), S_OK);
  EXPECT_EQ(Children(pRoot2), (std::vector<XContainer*>{pKept}));
  EXPECT_EQ(Children(pKept), (std::vector<XContainer*>{pS4, pS5}));
  EXPECT_NE(pKept->m_pCore, nullptr) << "without baking the transform stays";
}

TEST_F(XFlattenActionTest, BakingCopiesWhatChangesAndLeavesTheSourceGraphAsItWas) {
  // R holds G, whose core moves by (1, 0, 0) and scales x by 2, over a
  // shape: R ends with a copy of G without core, over copies of the shape
  // and its set, whose positions are moved and whose normals are multiplied
  // by the inverse transpose (not renormalised).
  auto* pRoot = Make<XGroup>();
  XGroup* pG = Placed({1, 0, 0}, {2, 1, 1});
  XShape* pShape = Shape({{0, 0, 0}, {1, 2, 3}}, {{1, 0, 0}, {0, 1, 0}});
  XGeoSet* pSet = GeoSetOf(pShape);
  XContainer* pCoords = pSet->m_pCoordSet;
  Add(pG, pShape);
  Add(pRoot, pG);
  flatten->SetFlattenFlags(XFlattenAction::kFlatten_BakeTransforms);
  ASSERT_EQ(flatten->Apply(pRoot), S_OK);

  ASSERT_EQ(XSListCount(pRoot->m_Children), 1u);
  auto* pGCopy = static_cast<XGroup*>(XSListEntry(pRoot->m_Children, 0));
  ASSERT_NE(pGCopy, pG);
  EXPECT_EQ(pGCopy->m_pCore, nullptr);
  ASSERT_EQ(XSListCount(pGCopy->m_Children), 1u);
  XContainer* pShapeCopy = XSListEntry(pGCopy->m_Children, 0);
  ASSERT_NE(pShapeCopy, pShape);
  XGeoSet* pSetCopy = GeoSetOf(pShapeCopy);
  ASSERT_NE(pSetCopy, pSet);
  EXPECT_TRUE(pSetCopy->GetClass()->IsKindOf(&XTriangleSet::c_class));
  const std::vector<XVector3f> moved = ReadVectors(static_cast<XCoord3fSet*>(pSetCopy->m_pCoordSet)->m_Coord);
  ASSERT_EQ(moved.size(), 2u);
  EXPECT_FLOAT_EQ(moved[0].x, 1.0f);
  EXPECT_FLOAT_EQ(moved[1].x, 3.0f);
  EXPECT_FLOAT_EQ(moved[1].y, 2.0f);
  EXPECT_FLOAT_EQ(moved[1].z, 3.0f);
  const std::vector<XVector3f> normals = ReadVectors(static_cast<XNormal3fSet*>(pSetCopy->m_pNormalSet)->m_Normal);
  EXPECT_FLOAT_EQ(normals[0].x, 0.5f);
  EXPECT_FLOAT_EQ(normals[1].y, 1.0f);

  // The originals.
  EXPECT_NE(pG->m_pCore, nullptr);
  EXPECT_EQ(Children(pG), (std::vector<XContainer*>{pShape}));
  EXPECT_EQ(GeoSetOf(pShape), pSet);
  EXPECT_EQ(pSet->m_pCoordSet, pCoords);
  EXPECT_FLOAT_EQ(ReadVectors(static_cast<XCoord3fSet*>(pCoords)->m_Coord)[1].x, 1.0f);
}

TEST_F(XFlattenActionTest, IdentityAndKeptCoresAreNotBaked) {
  // An identity core is dropped from its group in place; nothing is copied.
  auto* pRoot = Make<XGroup>();
  auto* pG = Make<XGroup>();
  auto* pIdentity = Make<XMatrix>();
  Hold(pG->m_pCore, pIdentity);
  XShape* pShape = Shape({{1, 1, 1}}, {});
  XGeoSet* pSet = GeoSetOf(pShape);
  Add(pG, pShape);
  Add(pRoot, pG);
  // A core whose group carries container flag 0x08 is kept, and nothing
  // below it is baked.
  XGroup* pFlagged = Placed({7, 0, 0}, {1, 1, 1});
  pFlagged->SetObjectFlags(static_cast<uint8_t>(pFlagged->GetObjectFlags() | 0x08));
  XShape* pFlaggedShape = Shape({{1, 1, 1}}, {});
  Add(pFlagged, pFlaggedShape);
  Add(pRoot, pFlagged);
  flatten->SetFlattenFlags(XFlattenAction::kFlatten_BakeTransforms);
  ASSERT_EQ(flatten->Apply(pRoot), S_OK);
  EXPECT_EQ(Children(pRoot), (std::vector<XContainer*>{pG, pFlagged}));
  EXPECT_EQ(pG->m_pCore, nullptr);
  EXPECT_EQ(Children(pG), (std::vector<XContainer*>{pShape}));
  EXPECT_EQ(GeoSetOf(pShape), pSet);
  EXPECT_NE(pFlagged->m_pCore, nullptr);
  EXPECT_EQ(Children(pFlagged), (std::vector<XContainer*>{pFlaggedShape}));
  EXPECT_FLOAT_EQ(ReadVectors(static_cast<XCoord3fSet*>(GeoSetOf(pFlaggedShape)->m_pCoordSet)->m_Coord)[0].x, 1.0f);
}

TEST_F(XFlattenActionTest, FormsThatCannotBeBakedAreReportedAndKept) {
  auto* pRoot = Make<XGroup>();
  XGroup* pG = Placed({1, 0, 0}, {1, 1, 1});
  Add(pRoot, pG);
  // 16-bit fixed-point positions: "false" is reported, the set stays.
  auto* pFixedShape = Make<XShape>();
  auto* pFixedSet = Make<XTriangleSet>();
  auto* pFixed = Make<XCoord3sSet_1uScale>();
  Hold(pFixedSet->m_pCoordSet, pFixed);
  Hold(pFixedShape->m_pGeometry, pFixedSet);
  Add(pG, pFixedShape);
  // A shader geometry set with binormal and tangent streams but no
  // position or normal stream is not replaced.
  auto* pStreamShape = Make<XShape>();
  auto* pSl = Make<XSlGeoSet>();
  auto* pBinormals = Make<XBinormal3fSet>();
  auto* pTangents = Make<XTangent3fSet>();
  WriteVectors(&pBinormals->m_Normal, {{0, 0, 1}});
  WriteVectors(&pTangents->m_Normal, {{0, 1, 0}});
  xstest::Append(pSl, &XSlGeoSet::m_VertexData, pBinormals);
  xstest::Append(pSl, &XSlGeoSet::m_VertexData, pTangents);
  Hold(pStreamShape->m_pGeometry, pSl);
  Add(pG, pStreamShape);
  // One with a position stream is rebuilt with the baked stream in its place.
  auto* pBakedShape = Make<XShape>();
  auto* pSl2 = Make<XSlGeoSet>();
  auto* pIndices = Make<XIndexSet>();
  Hold(pSl2->m_pIndexSet, pIndices);
  pSl2->m_PrimitiveCount = 3;
  auto* pColors = Make<XColor4fSet>();
  auto* pPositions = Make<XCoord3fSet>();
  WriteVectors(&pPositions->m_Coord, {{0, 0, 0}});
  xstest::Append(pSl2, &XSlGeoSet::m_VertexData, pColors);
  xstest::Append(pSl2, &XSlGeoSet::m_VertexData, pPositions);
  Hold(pBakedShape->m_pGeometry, pSl2);
  Add(pG, pBakedShape);

  QebAssertCapture asserts;
  flatten->SetFlattenFlags(XFlattenAction::kFlatten_BakeTransforms);
  ASSERT_EQ(flatten->Apply(pRoot), S_OK);
  EXPECT_TRUE(asserts.HasExpression("false"));
  auto* pGCopy = static_cast<XGroup*>(XSListEntry(pRoot->m_Children, 0));
  ASSERT_NE(pGCopy, pG);
  ASSERT_EQ(XSListCount(pGCopy->m_Children), 3u);
  EXPECT_EQ(XSListEntry(pGCopy->m_Children, 0), pFixedShape);
  EXPECT_EQ(GeoSetOf(pFixedShape)->m_pCoordSet, pFixed);
  EXPECT_EQ(XSListEntry(pGCopy->m_Children, 1), pStreamShape);
  EXPECT_EQ(pStreamShape->m_pGeometry, pSl);
  XContainer* pRebuiltShape = XSListEntry(pGCopy->m_Children, 2);
  ASSERT_NE(pRebuiltShape, pBakedShape);
  auto* pRebuilt = static_cast<XSlGeoSet*>(static_cast<XShape*>(pRebuiltShape)->m_pGeometry);
  ASSERT_NE(pRebuilt, pSl2);
  EXPECT_EQ(pRebuilt->m_pIndexSet, pIndices);
  EXPECT_EQ(pRebuilt->m_PrimitiveCount, 3u);
  ASSERT_EQ(XSListCount(pRebuilt->m_VertexData), 2u);
  EXPECT_EQ(XSListEntry(pRebuilt->m_VertexData, 0), pColors);
  XContainer* pNewPositions = XSListEntry(pRebuilt->m_VertexData, 1);
  ASSERT_NE(pNewPositions, pPositions);
  EXPECT_FLOAT_EQ(ReadVectors(static_cast<XCoord3fSet*>(pNewPositions)->m_Coord)[0].x, 1.0f);
}

TEST_F(XFlattenActionTest, ANodeThatCannotBeCopiedIsReportedAndLeftAsItWasWhileTheWalkGoesOn) {
  auto* pRoot = Make<XGroup>();
  auto* pStuck = xstest::New<XFlattenTestUncopyable>();
  owned.push_back(pStuck);
  XActionClass::OnContainerClassesChanged();  // the new class in the action's table
  auto* pMove = Make<XTransform>();
  pMove->SetTranslate(XVector3f{1, 0, 0});
  pMove->SetChanged();
  Hold(pStuck->m_pCore, pMove);
  XShape* pStuckShape = Shape({{1, 1, 1}}, {});
  Add(pStuck, pStuckShape);
  Add(pRoot, pStuck);
  XGroup* pFine = Placed({0, 1, 0}, {1, 1, 1});
  XShape* pFineShape = Shape({{1, 1, 1}}, {});
  Add(pFine, pFineShape);
  Add(pRoot, pFine);

  QebAssertCapture asserts;
  g_bXFlattenRefuseCopies = true;
  flatten->SetFlattenFlags(XFlattenAction::kFlatten_BakeTransforms);
  const HRESULT hr = flatten->Apply(pRoot);
  g_bXFlattenRefuseCopies = false;
  ASSERT_EQ(hr, S_OK);
  EXPECT_TRUE(asserts.HasExpression("pCopy != 0"));
  // The group that could not be copied keeps its core and its unbaked shape.
  ASSERT_EQ(XSListCount(pRoot->m_Children), 2u);
  EXPECT_EQ(XSListEntry(pRoot->m_Children, 0), pStuck);
  EXPECT_EQ(pStuck->m_pCore, pMove);
  EXPECT_EQ(Children(pStuck), (std::vector<XContainer*>{pStuckShape}));
  // Its sibling is baked all the same.
  auto* pFineCopy = static_cast<XGroup*>(XSListEntry(pRoot->m_Children, 1));
  ASSERT_NE(pFineCopy, pFine);
  EXPECT_EQ(pFineCopy->m_pCore, nullptr);
  XContainer* pBaked = XSListEntry(pFineCopy->m_Children, 0);
  EXPECT_FLOAT_EQ(ReadVectors(static_cast<XCoord3fSet*>(GeoSetOf(pBaked)->m_pCoordSet)->m_Coord)[0].y, 2.0f);
}

TEST_F(XFlattenActionTest, BothFlagsBakeFirstThenDissolveOnTheSameRoot) {
  // R > A (no core) > G (moves by (0, 3, 0)) > S: R ends holding a baked
  // copy of S and nothing else.
  auto* pRoot = Make<XGroup>();
  auto* pA = Make<XGroup>();
  XGroup* pG = Placed({0, 3, 0}, {1, 1, 1});
  XShape* pShape = Shape({{1, 1, 1}}, {});
  Add(pG, pShape);
  Add(pA, pG);
  Add(pRoot, pA);
  flatten->SetFlattenFlags(XFlattenAction::kFlatten_Hierarchy | XFlattenAction::kFlatten_BakeTransforms);
  ASSERT_EQ(flatten->Apply(pRoot), S_OK);
  EXPECT_EQ(flatten->GetFlattenFlags(), XFlattenAction::kFlatten_Hierarchy | XFlattenAction::kFlatten_BakeTransforms);
  ASSERT_EQ(XSListCount(pRoot->m_Children), 1u);
  XContainer* pOnly = XSListEntry(pRoot->m_Children, 0);
  ASSERT_TRUE(pOnly->GetClass()->IsKindOf(&XShape::c_class));
  ASSERT_NE(pOnly, pShape);
  EXPECT_FLOAT_EQ(ReadVectors(static_cast<XCoord3fSet*>(GeoSetOf(pOnly)->m_pCoordSet)->m_Coord)[0].y, 4.0f);
  // The source below the root is as it was.
  EXPECT_EQ(Children(pA), (std::vector<XContainer*>{pG}));
  EXPECT_NE(pG->m_pCore, nullptr);
  EXPECT_FLOAT_EQ(ReadVectors(static_cast<XCoord3fSet*>(GeoSetOf(pShape)->m_pCoordSet)->m_Coord)[0].y, 1.0f);
}

}  // namespace
