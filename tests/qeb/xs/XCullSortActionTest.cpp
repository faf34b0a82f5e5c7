#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>

#include <vector>

#include "qeb/xctr/QebArray.h"
#include "qeb/xctr/XFieldDescriptor.h"
#include "qeb/xctr/XMFImpl.h"
#include "qeb/xs/XCamera.h"
#include "qeb/xs/XLight.h"
#include "qeb/xs/XExportAttribute.h"
#include "qeb/xs/XPsShape.h"
#include "qeb/xs/XPsShaderInstance.h"
#include "qeb/xs/XSkin.h"
#include "qeb/xmath/XMatrix43f.h"
#include "qeb/xs/XMatrix.h"
#include "qeb/xs/XNode.h"
#include "qeb/xs/XSelector.h"
#include "qeb/xs/XCullSortAction.h"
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
  // A group whose core is a light scope holding the lights.
  XGroup* Lit(std::initializer_list<XPsLight*> lights) {
    auto* pGroup = Make<XGroup>();
    auto* pScope = XSNewContainer<XLightScope>();
    for (XPsLight* pLight : lights)
      XMFImpl::AppendInterface(pScope, QEB_FIELD_OFFSET(XLightScope, m_Lights), static_cast<IXSerializable*>(pLight));
    pGroup->m_pCore = pScope;  // the group keeps the creation reference
    return pGroup;
  }
  XPsLight* Light(const char* pszName, bool bEnabled = true) {
    auto* pLight = Make<XPsLight>();
    pLight->m_Name = pszName;
    pLight->m_Enable = bEnabled ? 1 : 0;
    return pLight;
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

  a->SetSceneFlags(2, 3, true);
  const std::vector<XContainer*> list = List(a->SortBins());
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
  a->ClearSceneFlags();
  a->SetSceneFlag(3, true);
  EXPECT_EQ(List(a->SortBins()).size(), 2u);
  a->Reset();
  EXPECT_EQ(a->GetBinItemCount(2), 0u);
  EXPECT_TRUE(List(a->SortBins()).empty());
}

// Lights met are filed with the world matrix above them; a light scope is
// in force for the shapes below its group, and the draw list carries it
// before the first shape of each run under another scope.
TEST_F(XCullSortActionTest, FilesEnabledLightsAndWritesEachShapesScopeWhenItChanges) {
  auto* pRoot = Make<XInteriorNode>();
  XPsLight* pLamp = Light("Lamp");
  XPsLight* pOff = Light("Off", false);
  XGroup* pLit = Lit({pLamp});
  XGroup* pMoved = Moved(1.0f, 2.0f, 3.0f);
  XShape* pA = Shape();
  XShape* pB = Shape();
  Add(pMoved, pLamp);
  Add(pMoved, pA);
  Add(pMoved, pB);
  Add(pLit, pMoved);
  Add(pRoot, pLit);
  XShape* pC = Shape();  // under no scope
  Add(pRoot, pC);
  Add(pRoot, pOff);
  XGroup* pOther = Lit({});
  XShape* pD = Shape();
  Add(pOther, pD);
  Add(pRoot, pOther);

  a->Reset();
  ASSERT_EQ(a->Apply(pRoot), 0);
  // Only the enabled light is filed, with the matrix it was met under; both
  // learn their name hash.
  XDrawLightList* pRecords = a->GetLightRecords();
  ASSERT_EQ(pRecords->size(), 1u);
  EXPECT_EQ((*pRecords)[0].pLight, pLamp);
  EXPECT_FLOAT_EQ((*pRecords)[0].World.m41, 1.0f);
  EXPECT_FLOAT_EQ((*pRecords)[0].World.m43, 3.0f);
  EXPECT_FLOAT_EQ(pLamp->m_CapturedTransform.m42, 2.0f);
  EXPECT_EQ(pLamp->m_LightNameHash, XPsLight::HashName("Lamp"));
  EXPECT_EQ(pOff->m_LightNameHash, XPsLight::HashName("Off"));
  EXPECT_FLOAT_EQ(pOff->m_CapturedTransform.m41, 0.0f);
  // Entry 0 is the empty scope; the two scopes met follow.
  ASSERT_EQ(a->GetLightSetCount(), 3u);
  EXPECT_EQ(a->GetLightSet(0), a->GetNoLightSet());
  EXPECT_EQ(a->GetLightSet(1), pLit->m_pCore);
  EXPECT_EQ(a->GetLightSet(2), pOther->m_pCore);

  a->SetSceneFlag(2, true);
  const std::vector<XContainer*> list = List(a->SortBins());
  ASSERT_EQ(list.size(), 9u);
  EXPECT_TRUE(list[0]->GetClass()->IsKindOf(&XMatrixEntry::c_class));
  EXPECT_EQ(list[1], pLit->m_pCore);
  EXPECT_EQ(list[2], pA);
  EXPECT_EQ(list[3], pB);  // same matrix and scope: the shape alone
  EXPECT_TRUE(list[4]->GetClass()->IsKindOf(&XMatrixEntry::c_class));
  EXPECT_EQ(list[5], a->GetNoLightSet());  // back to no scope
  EXPECT_EQ(list[6], pC);
  EXPECT_EQ(list[7], pOther->m_pCore);  // same matrix as C, new scope
  EXPECT_EQ(list[8], pD);

  // A frame's reset forgets the records and the scopes; shapes under no
  // scope never write the empty one first.
  a->Reset();
  EXPECT_TRUE(a->GetLightRecords()->empty());
  EXPECT_EQ(a->GetLightSetCount(), 1u);
  ASSERT_EQ(a->Apply(pC), 0);
  const std::vector<XContainer*> alone = List(a->SortBins());
  ASSERT_EQ(alone.size(), 2u);
  EXPECT_EQ(alone[1], pC);
}

// A skin brings its skeleton's bones up to date under the skin's world
// matrix, and a skinned shape writes its bones into its palette, each once
// per frame stamp; hidden skins and frozen groups leave them as they are.
TEST_F(XCullSortActionTest, SkinsPoseTheirBonesAndSkinnedShapesTheirPaletteOncePerFrame) {
  auto* pRoot = Make<XInteriorNode>();
  XGroup* pPlaced = Moved(0.0f, 0.0f, 10.0f);
  auto* pSkeleton = Make<XGroup>();
  auto* pFirst = Make<XBone>();
  pFirst->m_PoseMatrix.m41 = 1.0f;
  XGroup* pJoint = Moved(0.0f, 5.0f, 0.0f);
  auto* pSecond = Make<XBone>();
  Add(pJoint, pSecond);
  Add(pFirst, pJoint);
  Add(pSkeleton, pFirst);
  auto* pSkin = Make<XSkin>();
  pSkeleton->AddRef();
  pSkin->m_Skeleton = pSkeleton;
  auto* pShape = Make<XPsSkinShape>();
  pShape->m_Bounds.Radius = 1.0f;
  for (XBone* pBone : {pFirst, pSecond})
    XMFImpl::AppendInterface(pShape, QEB_FIELD_OFFSET(XPsSkinShape, m_Bones), static_cast<IXSerializable*>(pBone));
  Add(pSkin, pShape);
  Add(pPlaced, pSkin);
  Add(pRoot, pPlaced);
  auto palette = [pShape](uint32_t uBone) {
    XMatrix43f m;
    const uint32_t uBytes = pShape->m_BoneTransforms ? pShape->m_BoneTransforms->GetElementCount() : 0u;
    EXPECT_EQ(uBytes, 2u * sizeof(XMatrix43f));
    if (uBytes >= (uBone + 1) * sizeof(XMatrix43f))
      std::memcpy(&m, static_cast<const uint8_t*>(pShape->m_BoneTransforms->GetElements()) + uBone * sizeof(m),
                  sizeof(m));
    return m;
  };

  a->Reset();
  a->SetFrameStamp(7);
  ASSERT_EQ(a->Apply(pRoot), 0);
  EXPECT_EQ(a->GetBinItemCount(2), 1u);
  EXPECT_FLOAT_EQ(pFirst->m_Transform.m41, 1.0f);
  EXPECT_FLOAT_EQ(pFirst->m_Transform.m43, 10.0f);
  EXPECT_FLOAT_EQ(pSecond->m_Transform.m42, 5.0f);
  EXPECT_FLOAT_EQ(pSecond->m_Transform.m43, 10.0f);
  EXPECT_FLOAT_EQ(palette(0).m41, 1.0f);
  EXPECT_FLOAT_EQ(palette(1).m42, 5.0f);
  EXPECT_FLOAT_EQ(palette(1).m43, 10.0f);

  // The same stamp again: neither the bones nor the palette move.
  pFirst->m_PoseMatrix.m41 = 2.0f;
  a->Reset();
  ASSERT_EQ(a->Apply(pRoot), 0);
  EXPECT_FLOAT_EQ(pFirst->m_Transform.m41, 1.0f);
  EXPECT_FLOAT_EQ(palette(0).m41, 1.0f);
  // Under a frozen group the skeleton keeps its pose, the palette follows
  // the bones as they are, and the shape is still drawn.
  pPlaced->SetObjectFlag(XGroup::kObjectFlagFrozen, true);
  a->Reset();
  a->SetFrameStamp(8);
  ASSERT_EQ(a->Apply(pRoot), 0);
  EXPECT_EQ(a->GetBinItemCount(2), 1u);
  EXPECT_FLOAT_EQ(pFirst->m_Transform.m41, 1.0f);
  pPlaced->SetObjectFlag(XGroup::kObjectFlagFrozen, false);
  a->Reset();
  a->SetFrameStamp(9);
  ASSERT_EQ(a->Apply(pRoot), 0);
  EXPECT_FLOAT_EQ(pFirst->m_Transform.m41, 2.0f);
  EXPECT_FLOAT_EQ(palette(0).m41, 2.0f);
  // A skin that is not visible (0, or above 127) files nothing.
  for (uint8_t uVisible : {uint8_t{0}, uint8_t{128}}) {
    pSkin->m_Visible = uVisible;
    a->Reset();
    ASSERT_EQ(a->Apply(pRoot), 0);
    EXPECT_EQ(a->GetBinItemCount(2), 0u) << int{uVisible};
  }
}

namespace {
// An effect that is active while told so and records the time it was given.
class TestEffect : public XPfxEffectBase {
 public:
  // Made as the effect class makes its own: its lists empty, its id the
  // class's.
  TestEffect() {
    InitMultiFields(&XPfxEffectBase::c_class);
    SetContainerId(static_cast<uint16_t>(XPfxEffectBase::c_class.GetDispatchIndex()));
  }
  void UpdateEffect(float fTime) override { fUpdatedAt = fTime; }
  uint32_t IsActive() override { return bActive ? 1u : 0u; }
  float fUpdatedAt = -1.0f;
  bool bActive = true;
};
}  // namespace

// An active effect learns its world placement and the time; its particle
// shapes are filed at the end of the walk, grouped by shader, after the
// shapes met in the walk.
TEST_F(XCullSortActionTest, ActiveEffectsFileTheirParticleShapesLastGroupedByShader) {
  auto* pRoot = Make<XInteriorNode>();
  XGroup* pPlaced = Moved(3.0f, 0.0f, 0.0f);
  auto* pEffect = new TestEffect;
  pEffect->AddRef();
  made.push_back(pEffect);
  TestEffect& effect = *pEffect;
  effect.m_EffectPosition = {0.0f, 2.0f, 0.0f};
  Add(pPlaced, &effect);
  Add(pRoot, pPlaced);
  XShape* pAfter = Shape();
  Add(pRoot, pAfter);
  auto* pShaderA = Make<XPsShaderInstance>();
  auto* pShaderB = Make<XPsShaderInstance>();
  std::vector<XPsShape*> particles;
  for (XPsShaderInstance* pShader : {pShaderA, pShaderB, pShaderA}) {
    auto* pParticle = Make<XPsShape>();
    pParticle->m_Bounds.Radius = 1.0f;
    pShader->AddRef();
    pParticle->m_pShader = pShader;
    particles.push_back(pParticle);
    Add(&effect, pParticle);
  }
  a->SetTime(4.5f);
  a->Reset();
  ASSERT_EQ(a->Apply(pRoot), 0);
  EXPECT_FLOAT_EQ(effect.fUpdatedAt, 4.5f);
  EXPECT_FLOAT_EQ(effect.m_EffectWsPosition.x, 3.0f);
  EXPECT_FLOAT_EQ(effect.m_EffectWsPosition.y, 2.0f);
  EXPECT_FLOAT_EQ(effect.m_EffectWsRotation.w, 1.0f);
  ASSERT_EQ(a->GetBinItemCount(2), 4u);
  EXPECT_EQ(a->GetBinItem(2, 0), pAfter);
  EXPECT_EQ(a->GetBinItem(2, 1), particles[0]);
  EXPECT_EQ(a->GetBinItem(2, 2), particles[2]);
  EXPECT_EQ(a->GetBinItem(2, 3), particles[1]);
  EXPECT_EQ(a->GetHeldParticleShapeCount(), 0u);
  // An effect that is not active, or switched off, files none of them.
  effect.bActive = false;
  a->Reset();
  ASSERT_EQ(a->Apply(pRoot), 0);
  EXPECT_EQ(a->GetBinItemCount(2), 1u);
  effect.bActive = true;
  effect.m_bEnabled = 0;
  effect.fUpdatedAt = -1.0f;
  a->Reset();
  ASSERT_EQ(a->Apply(pRoot), 0);
  EXPECT_EQ(a->GetBinItemCount(2), 1u);
  EXPECT_FLOAT_EQ(effect.fUpdatedAt, -1.0f);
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
    a->ClearSceneFlags();
    a->SetBinsCamera(2, 3, pCamera);
    a->SetSceneFlag(2, true);
    const std::vector<XContainer*> list = List(a->SortBins());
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
    a->ClearSceneFlags();
    a->SetBinsCamera(2, 3, pCamera);
    a->SetSceneFlag(2, true);
    const std::vector<XContainer*> list = List(a->SortBins());
    ASSERT_EQ(list.size(), 2u + 2u * kShapes);
    for (int k = 0; k < kShapes; ++k) ASSERT_EQ(list[3 + 2 * k], shapes[order[k]]) << k;
  }
  a->SetBinsCamera(2, 3, nullptr);
  pCamera->Release();
}
