#include <gtest/gtest.h>

#include <algorithm>

#include <vector>

#include "qeb/xctr/QebArray.h"
#include "qeb/xctr/XFieldDescriptor.h"
#include "qeb/xctr/XMFImpl.h"
#include "qeb/xs/XCamera.h"
#include "qeb/xs/XMatrix.h"
#include "qeb/xs/XNode.h"
#include "qeb/xs/XSelector.h"
#include "qeb/xsogl/XCullSortAction.h"
#include "tests/support/DrawActionStart.h"

namespace {

class XCullSortActionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StartDrawActionOnce();
    IXUnknown* p = XCullSortAction::c_class.CreateInstance();
    ASSERT_NE(p, nullptr);
    p->AddRef();
    a = static_cast<XCullSortAction*>(static_cast<IXAction*>(p));
    a->SetBinCount(6);
    for (uint32_t i = 0; i < 6; ++i) a->SetBinSortMode(i, XCullSortAction::kSortNone);
    a->SetGeomClassBin(0, 2);
    a->SetGeomClassBin(1, 3);
  }
  void TearDown() override {
    a->Release();
    for (XContainer* p : made) p->Release();
  }
  template <class T>
  T* Make() {
    T* p = XSNewContainer<T>();
    made.push_back(p);
    return p;
  }
  static void Add(XInteriorNode* pParent, XContainer* pChild) {
    XMFImpl::AppendInterface(pParent, QEB_FIELD_OFFSET(XInteriorNode, m_Children),
                             static_cast<IXSerializable*>(pChild));
  }
  // A group whose core is a matrix translating by (x, y, z).
  XGroup* Moved(float x, float y, float z) {
    auto* pGroup = Make<XGroup>();
    auto* pMatrix = XSNewContainer<XMatrix>();
    pMatrix->m_Matrix.m41 = x;
    pMatrix->m_Matrix.m42 = y;
    pMatrix->m_Matrix.m43 = z;
    pGroup->m_pCore = pMatrix;  // the group keeps the creation reference
    return pGroup;
  }
  XShape* Shape(bool bTransparent = false) {
    auto* pShape = Make<XShape>();
    pShape->m_Bounds.Radius = 1.0f;
    if (bTransparent) pShape->m_Flags = 2;  // transparency class 1
    return pShape;
  }
  std::vector<XContainer*> List(XDisplayList* pList) const {
    std::vector<XContainer*> out;
    const uint32_t n = pList && pList->m_Children ? pList->m_Children->GetElementCount() : 0;
    for (uint32_t i = 0; i < n; ++i)
      out.push_back(
          XContainerFromUnknown(reinterpret_cast<IXUnknown* const*>(pList->m_Children->GetElements())[i]));
    return out;
  }

  XCullSortAction* a = nullptr;
  std::vector<XContainer*> made;
};

TEST_F(XCullSortActionTest, FilesShapesByClassWithOneMatrixEntryPerMatrixChange) {
  auto* pRoot = Make<XInteriorNode>();
  XGroup* pMoved = Moved(5.0f, 0.0f, 0.0f);
  XShape* pA = Shape();
  XShape* pB = Shape(true);
  Add(pMoved, pA);
  Add(pMoved, pB);
  Add(pRoot, pMoved);
  XShape* pAfter = Shape();
  Add(pRoot, pAfter);
  XGroup* pHidden = Make<XGroup>();
  pHidden->SetObjectFlag(XGroup::kObjectFlagHidden, true);
  Add(pHidden, Shape());
  Add(pRoot, pHidden);

  a->Reset();
  ASSERT_EQ(a->Apply(pRoot), 0);
  // Opaque shapes in bin 2, the transparent one in bin 3; the hidden
  // group's shape nowhere.
  ASSERT_EQ(a->GetBinItemCount(2), 2u);
  EXPECT_EQ(a->GetBinItem(2, 0), pA);
  EXPECT_EQ(a->GetBinItem(2, 1), pAfter);
  ASSERT_EQ(a->GetBinItemCount(3), 1u);
  EXPECT_EQ(a->GetBinItem(3, 0), pB);
  // The two shapes under the moved group share an entry; the shape after
  // its subtree gets its own.
  EXPECT_EQ(a->GetMatrixEntryCount(), 2u);

  a->FlagBins(2, 3, true);
  const std::vector<XContainer*> list = List(a->BuildDrawList());
  ASSERT_EQ(list.size(), 6u);
  ASSERT_TRUE(list[0]->GetClass()->IsKindOf(&XMatrixEntry::c_class));
  EXPECT_FLOAT_EQ(static_cast<XMatrixEntry*>(list[0])->m_Matrix.m41, 5.0f);
  EXPECT_EQ(list[1], pA);
  ASSERT_TRUE(list[2]->GetClass()->IsKindOf(&XMatrixEntry::c_class));
  EXPECT_FLOAT_EQ(static_cast<XMatrixEntry*>(list[2])->m_Matrix.m41, 0.0f);
  EXPECT_EQ(list[3], pAfter);
  // Bin 3 starts with the first entry again: it changed since the last shape.
  EXPECT_EQ(list[4], list[0]);
  EXPECT_EQ(list[5], pB);

  // Only flagged bins are written; a reset empties the bins.
  a->ClearBinFlags();
  a->FlagBin(3, true);
  EXPECT_EQ(List(a->BuildDrawList()).size(), 2u);
  a->Reset();
  EXPECT_EQ(a->GetBinItemCount(2), 0u);
  EXPECT_TRUE(List(a->BuildDrawList()).empty());
}

TEST_F(XCullSortActionTest, SortsByCameraDepthAndWritesTheCameraOnce) {
  auto* pRoot = Make<XInteriorNode>();
  std::vector<XShape*> shapes;
  for (float z : {-3.0f, -9.0f, -1.0f}) {
    XGroup* pGroup = Moved(0.0f, 0.0f, z);
    shapes.push_back(Shape());
    Add(pGroup, shapes.back());
    Add(pRoot, pGroup);
  }
  auto* pCamera = new XCamera();
  pCamera->AddRef();
  pCamera->SetPosition(XVector3f{0.0f, 0.0f, 10.0f});

  const struct {
    uint32_t uMode;
    std::vector<int> order;
  } cases[] = {
      {XCullSortAction::kSortBackToFront, {1, 0, 2}},  // depth ascending: z -9, -3, -1 seen along the view
      {XCullSortAction::kSortFrontToBack, {2, 0, 1}},
      {XCullSortAction::kSortNone, {0, 1, 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.uMode);
    a->Reset();
    a->SetBinSortMode(2, c.uMode);
    a->Apply(pRoot);
    a->ClearBinFlags();
    a->SetBinsCamera(2, 3, pCamera);
    a->FlagBin(2, true);
    const std::vector<XContainer*> list = List(a->BuildDrawList());
    // Projection, view, then a matrix entry and a shape for each item.
    ASSERT_EQ(list.size(), 2u + 2u * 3u);
    EXPECT_TRUE(list[0]->GetClass()->IsKindOf(&XProjectionMatrixEntry::c_class));
    ASSERT_TRUE(list[1]->GetClass()->IsKindOf(&XViewMatrixEntry::c_class));
    EXPECT_EQ(static_cast<XMatrixEntry*>(list[1])->m_Matrix, pCamera->GetViewMatrix());
    for (int k = 0; k < 3; ++k) EXPECT_EQ(list[3 + 2 * k], shapes[c.order[k]]) << k;
  }

  // A bin that is off takes nothing, not even a matrix entry.
  a->Reset();
  a->SetBinSortMode(2, XCullSortAction::kSortOff);
  a->Apply(pRoot);
  EXPECT_EQ(a->GetBinItemCount(2), 0u);
  EXPECT_EQ(a->GetMatrixEntryCount(), 0u);
  a->SetBinsCamera(2, 3, nullptr);
  pCamera->Release();
}

TEST_F(XCullSortActionTest, DropsShapesWithoutVolumeWhenAsked) {
  auto* pRoot = Make<XInteriorNode>();
  XGroup* pFlat = Make<XGroup>();
  auto* pMatrix = XSNewContainer<XMatrix>();
  pMatrix->m_Matrix.m33 = 1e-8f;
  pFlat->m_pCore = pMatrix;
  Add(pFlat, Shape());
  Add(pRoot, pFlat);
  XShape* pPlain = Shape();
  Add(pRoot, pPlain);

  a->Reset();
  a->Apply(pRoot);
  EXPECT_EQ(a->GetBinItemCount(2), 2u);
  a->Reset();
  a->SetCullZeroScale(true);
  a->Apply(pRoot);
  ASSERT_EQ(a->GetBinItemCount(2), 1u);
  EXPECT_EQ(a->GetBinItem(2, 0), pPlain);
  EXPECT_EQ(a->GetMatrixEntryCount(), 1u);
}

}  // namespace

// Bins longer than the sort's runs (16) and its first merges: items of equal
// depth keep the order they were filed in, in both directions.
TEST_F(XCullSortActionTest, ALongBinSortsByDepthAndKeepsTheFilingOrderOfEqualDepths) {
  auto* pRoot = Make<XInteriorNode>();
  std::vector<XShape*> shapes;
  std::vector<float> depths;
  constexpr int kShapes = 83;
  for (int i = 0; i < kShapes; ++i) {
    const float z = -static_cast<float>((i * 7) % 5);  // five depths, interleaved
    XGroup* pGroup = Moved(0.0f, 0.0f, z);
    shapes.push_back(Shape());
    depths.push_back(z);
    Add(pGroup, shapes.back());
    Add(pRoot, pGroup);
  }
  auto* pCamera = new XCamera();
  pCamera->AddRef();
  pCamera->SetPosition(XVector3f{0.0f, 0.0f, 10.0f});
  for (uint32_t uMode : {XCullSortAction::kSortBackToFront, XCullSortAction::kSortFrontToBack}) {
    SCOPED_TRACE(uMode);
    // The expected order: by distance from the camera, ties in filing order.
    std::vector<int> order(kShapes);
    for (int i = 0; i < kShapes; ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
      return uMode == XCullSortAction::kSortBackToFront ? depths[a] < depths[b] : depths[a] > depths[b];
    });
    a->Reset();
    a->SetBinSortMode(2, uMode);
    a->Apply(pRoot);
    a->ClearBinFlags();
    a->SetBinsCamera(2, 3, pCamera);
    a->FlagBin(2, true);
    const std::vector<XContainer*> list = List(a->BuildDrawList());
    ASSERT_EQ(list.size(), 2u + 2u * kShapes);
    for (int k = 0; k < kShapes; ++k) ASSERT_EQ(list[3 + 2 * k], shapes[order[k]]) << k;
  }
  a->SetBinsCamera(2, 3, nullptr);
  pCamera->Release();
}
