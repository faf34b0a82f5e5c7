#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>

#include <vector>

#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xctr/QebArray.h"
#include "qeb/xctr/XContainerClass.h"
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
    // Every bin that is written needs a camera to be drawn in.
    camera = new XCamera();
    camera->AddRef();
    for (uint32_t i = 0; i < 6; ++i) a->SetBinCamera(i, camera);
  }
  void TearDown() override {
    a->Release();
    camera->Release();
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
  // Many children at once: appended one by one, the exactly sized child
  // array would be copied at every append.
  static void AddAll(XInteriorNode* pParent, const std::vector<XContainer*>& children) {
    std::vector<IXUnknown*> items;
    items.reserve(children.size());
    for (XContainer* pChild : children) items.push_back(static_cast<IXSerializable*>(pChild));
    XMFImpl::InsertInterfaces(pParent, QEB_FIELD_OFFSET(XInteriorNode, m_Children), items.data(),
                              pParent->m_Children->GetElementCount(), static_cast<uint32_t>(items.size()));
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

  // A root holding an opaque shape and a blended one, in that order.
  XInteriorNode* OpaqueAndBlended(XShape*& rOpaque, XShape*& rBlended) {
    auto* pRoot = Make<XInteriorNode>();
    rOpaque = Shape();
    rBlended = Shape(true);
    Add(pRoot, rOpaque);
    Add(pRoot, rBlended);
    return pRoot;
  }
  // The list after the fixture camera's projection and view entries, which
  // open every list that is not empty.
  std::vector<XContainer*> Drawn(XDisplayList* pList) const {
    std::vector<XContainer*> out = List(pList);
    EXPECT_GE(out.size(), 2u);
    if (out.size() < 2) return {};
    EXPECT_TRUE(out[0]->GetClass()->IsKindOf(&XProjectionMatrixEntry::c_class));
    EXPECT_TRUE(out[1]->GetClass()->IsKindOf(&XViewMatrixEntry::c_class));
    out.erase(out.begin(), out.begin() + 2);
    return out;
  }

  XCullSortAction* a = nullptr;
  XCamera* camera = nullptr;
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
  const std::vector<XContainer*> list = Drawn(a->SortBins());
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
  EXPECT_EQ(Drawn(a->SortBins()).size(), 2u);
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
  const std::vector<XContainer*> list = Drawn(a->SortBins());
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
  const std::vector<XContainer*> alone = Drawn(a->SortBins());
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

namespace {

// A group whose core is the given core (the group keeps the reference).
XGroup* WithCore(std::vector<XContainer*>& made, XCore* pCore) {
  auto* pGroup = XSNewContainer<XGroup>();
  made.push_back(pGroup);
  pGroup->m_pCore = pCore;
  return pGroup;
}

void SetRange(XDetailSwitch* pSwitch, std::initializer_list<float> limits) {
  uint8_t* pOut =
      XMFImpl::Resize(&pSwitch->m_Range, static_cast<uint32_t>(limits.size()), sizeof(float), XMFImpl::kDiscard);
  uint32_t i = 0;
  for (float f : limits) std::memcpy(pOut + sizeof(float) * i++, &f, sizeof(float));
}

// The shapes a display list draws, in order.
std::vector<XContainer*> ShapesOf(const std::vector<XContainer*>& list) {
  std::vector<XContainer*> shapes;
  for (XContainer* p : list)
    if (p->GetClass()->IsKindOf(&XNode::c_class)) shapes.push_back(p);
  return shapes;
}

}  // namespace

// Levels of detail and selectors choose the children culled: a detail
// level rounds down into the child list, a child selector outside the list
// shows nothing, and graphs from files that do not fit (NaN, huge levels)
// stay inside it.
TEST_F(XCullSortActionTest, DetailsAndChildSelectorsCullTheChildTheyChoose) {
  const struct {
    float fDetail;
    uint32_t uChildren;
    int iShown;  // -1: nothing
  } details[] = {
      {-0.5f, 3, 0}, {0.0f, 3, 0}, {1.2f, 3, 1}, {7.9f, 3, 2}, {1e30f, 3, 2}, {std::nanf(""), 3, 0}, {2.0f, 0, -1},
  };
  for (const auto& c : details) {
    SCOPED_TRACE(c.fDetail);
    auto* pDetail = XSNewContainer<XDetail>();
    pDetail->m_Detail = c.fDetail;
    XGroup* pGroup = WithCore(made, pDetail);
    std::vector<XShape*> children;
    for (uint32_t i = 0; i < c.uChildren; ++i) {
      children.push_back(Shape());
      Add(pGroup, children.back());
    }
    a->Reset();
    ASSERT_EQ(a->Apply(pGroup), 0);
    if (c.iShown < 0) {
      EXPECT_EQ(a->GetBinItemCount(2), 0u);
      continue;
    }
    ASSERT_EQ(a->GetBinItemCount(2), 1u);
    EXPECT_EQ(a->GetBinItem(2, 0), children[static_cast<size_t>(c.iShown)]);
  }
  for (uint32_t uSelected : {1u, 2u, 5u}) {
    SCOPED_TRACE(uSelected);
    auto* pSelector = XSNewContainer<XChildSelector>();
    pSelector->m_SelectedChild = uSelected;
    XGroup* pGroup = WithCore(made, pSelector);
    XShape* pFirst = Shape();
    XShape* pSecond = Shape();
    Add(pGroup, pFirst);
    Add(pGroup, pSecond);
    a->Reset();
    ASSERT_EQ(a->Apply(pGroup), 0);
    if (uSelected == 1) {
      ASSERT_EQ(a->GetBinItemCount(2), 1u);
      EXPECT_EQ(a->GetBinItem(2, 0), pSecond);
    } else {
      EXPECT_EQ(a->GetBinItemCount(2), 0u);
    }
  }
}

// A detail switch gives child i the band from the limit before it (-1e38
// for the first) up to its own limit; the item is drawn when its depth is
// at least the lower end and below the upper. Children past the limits are
// not culled, and an inner switch's bands replace the outer one's.
TEST_F(XCullSortActionTest, DistanceBandsDrawEachChildFromItsLowerLimitUpToItsUpperLimit) {
  auto* pSwitch = XSNewContainer<XDetailSwitch>();
  SetRange(pSwitch, {10.0f, 20.0f});
  XGroup* pRoot = WithCore(made, pSwitch);
  XShape* pNear = Shape();
  // The second child: a shape and, beside it, an inner switch whose band
  // stands alone.
  auto* pMiddle = Make<XGroup>();
  XShape* pFar = Shape();
  auto* pInner = XSNewContainer<XDetailSwitch>();
  SetRange(pInner, {100.0f});
  XGroup* pInnerGroup = WithCore(made, pInner);
  XShape* pInnerShape = Shape();
  Add(pInnerGroup, pInnerShape);
  Add(pMiddle, pFar);
  Add(pMiddle, pInnerGroup);
  XShape* pNever = Shape();
  for (XContainer* p : std::initializer_list<XContainer*>{pNear, pMiddle, pNever}) Add(pRoot, p);

  const struct {
    float fDepth;
    std::vector<XContainer*> drawn;
  } cases[] = {
      {-5.0f, {pNear, pInnerShape}}, {9.99f, {pNear, pInnerShape}}, {10.0f, {pFar, pInnerShape}},
      {19.0f, {pFar, pInnerShape}},  {20.0f, {pInnerShape}},        {100.0f, {}},
  };
  for (uint32_t uMode : {XCullSortAction::kSortNone, XCullSortAction::kSortByKey}) {
    a->SetBinSortMode(2, uMode);
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << "mode " << uMode << ", depth " << c.fDepth);
      a->Reset();
      ASSERT_EQ(a->Apply(pRoot), 0);
      // The never-visited child is not even filed.
      EXPECT_EQ(a->GetBinItemCount(2), 3u);
      a->SetFixedDepth(c.fDepth);
      a->ClearSceneFlags();
      a->SetSceneFlag(2, 1);
      // A bin sorted by key writes its ranged items' depths on every pass,
      // not only on the first after its mode was set.
      XDisplayList* pList = a->SortBins();
      if (c.drawn.empty())
        EXPECT_TRUE(List(pList).empty());
      else
        EXPECT_EQ(ShapesOf(Drawn(pList)), c.drawn);
    }
  }
  a->SetFixedDepth(0.0f);
}

// A platform shape of another pass than the filter's is dropped (a filter
// of 0, or a shape without a tag, lets it through); the filter is cleared
// by every Apply. The shape takes its shader's transparency class.
TEST_F(XCullSortActionTest, PlatformShapesFollowThePassFilterAndTakeTheirShadersClass) {
  // An effect that sets the filter while the walk runs, as a scene
  // function does: the shapes after it are culled under that filter.
  class FilterSetter : public XPfxEffectBase {
   public:
    explicit FilterSetter(XCullSortAction* pAction) : m_pAction(pAction) {
      InitMultiFields(&XPfxEffectBase::c_class);
      SetContainerId(static_cast<uint16_t>(XPfxEffectBase::c_class.GetDispatchIndex()));
    }
    void UpdateEffect(float) override { m_pAction->SetPassFilter(uFilter); }
    uint32_t IsActive() override { return 0; }
    uint32_t uFilter = 0;
    XCullSortAction* m_pAction;
  };
  auto* pSetter = new FilterSetter(a);
  pSetter->AddRef();
  made.push_back(pSetter);
  auto* pRoot = Make<XInteriorNode>();
  Add(pRoot, pSetter);
  auto tagged = [&](uint32_t uTag) {
    auto* pShape = Make<XPsShape>();
    pShape->m_PassTag = uTag;
    Add(pRoot, pShape);
    return pShape;
  };
  XPsShape* pA = tagged(0x41414141);
  XPsShape* pB = tagged(0x42424242);
  XPsShape* pUntagged = tagged(0);
  const struct {
    uint32_t uFilter;
    std::vector<XNode*> filed;
  } cases[] = {
      {0, {pA, pB, pUntagged}},
      {0x41414141, {pA, pUntagged}},
      {0x42424242, {pB, pUntagged}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.uFilter);
    pSetter->uFilter = c.uFilter;
    a->SetPassFilter(0x12345678);  // Apply clears it before the walk
    a->Reset();
    ASSERT_EQ(a->Apply(pRoot), 0);
    std::vector<XNode*> filed;
    for (uint32_t i = 0; i < a->GetBinItemCount(2); ++i) filed.push_back(a->GetBinItem(2, i));
    EXPECT_EQ(filed, c.filed);
  }
  a->SetPassFilter(7);
  uint32_t uFilter = 0;
  a->GetPassFilter(&uFilter);
  EXPECT_EQ(uFilter, 7u);
  a->Apply(Make<XInteriorNode>());
  a->GetPassFilter(&uFilter);
  EXPECT_EQ(uFilter, 0u);

  // The shader's bits 1-2 replace the shape's before the bin is chosen;
  // the shape's other bits stay.
  const struct {
    uint32_t uShaderFlags, uShapeFlags;
    uint32_t uBin, uShapeAfter;
  } classes[] = {
      {2, 0, 3, 2},        // blended: the transparent bin
      {4, 2, 2, 4},        // alpha-tested: opaque
      {0x0A, 0x11, 3, 0x13},  // other shader bits are not copied
  };
  for (const auto& c : classes) {
    SCOPED_TRACE(c.uShaderFlags);
    auto* pShader = Make<XPsShaderInstance>();
    pShader->m_Flags = c.uShaderFlags;
    auto* pShape = Make<XPsShape>();
    pShader->AddRef();
    pShape->m_pShader = pShader;
    pShape->m_Flags = c.uShapeFlags;
    a->Reset();
    ASSERT_EQ(a->Apply(pShape), 0);
    EXPECT_EQ(a->GetBinItemCount(c.uBin), 1u);
    EXPECT_EQ(pShape->m_Flags, c.uShapeAfter);
  }
}

// An emitter draws itself in the opaque class's bin and then its children
// are culled; a particle set's emitter is culled before the shape that
// draws the set.
TEST_F(XCullSortActionTest, EmittersFileThemselvesAndParticleSetsVisitTheirEmitter) {
  auto* pEmitter = Make<XPfxEmitterBase>();
  XShape* pChild = Shape();
  XMFImpl::AppendInterface(pEmitter, QEB_FIELD_OFFSET(XPfxEmitterBase, m_Children),
                           static_cast<IXSerializable*>(pChild));
  auto* pSet = Make<XPsParticleSet>();
  pSet->m_pEmitter = pEmitter;
  auto* pShape = Make<XPsShape>();
  pSet->AddRef();
  pShape->m_pGeometry = pSet;
  a->Reset();
  ASSERT_EQ(a->Apply(pShape), 0);
  ASSERT_EQ(a->GetBinItemCount(2), 3u);
  EXPECT_EQ(a->GetBinItem(2, 0), pEmitter);
  EXPECT_EQ(a->GetBinItem(2, 1), pChild);
  EXPECT_EQ(a->GetBinItem(2, 2), pShape);
  // A set without an emitter gives only its shape.
  pSet->m_pEmitter = nullptr;
  a->Reset();
  ASSERT_EQ(a->Apply(pShape), 0);
  ASSERT_EQ(a->GetBinItemCount(2), 1u);
  EXPECT_EQ(a->GetBinItem(2, 0), pShape);
}

// At most 1000 particle shapes are held back in a pass: the next is
// reported and dropped. An effect's null children and its particle shapes
// without a shader are skipped.
TEST_F(XCullSortActionTest, ParticleShapesPastTheLimitAreReportedAndDropped) {
  auto* pEffect = new TestEffect;
  pEffect->AddRef();
  made.push_back(pEffect);
  auto* pShader = Make<XPsShaderInstance>();
  auto particle = [&](bool bShader) {
    auto* pParticle = Make<XPsShape>();
    if (bShader) {
      pShader->AddRef();
      pParticle->m_pShader = pShader;
    }
    Add(pEffect, pParticle);
  };
  particle(false);
  XMFImpl::AppendInterface(pEffect, QEB_FIELD_OFFSET(XInteriorNode, m_Children), nullptr);
  for (uint32_t i = 0; i < XCullSortAction::kMaxParticleShapes; ++i) particle(true);
  {
    QebAssertCapture capture;
    a->Reset();
    ASSERT_EQ(a->Apply(pEffect), 0);
    EXPECT_EQ(capture.Count(), 0u);
    EXPECT_EQ(a->GetBinItemCount(2), XCullSortAction::kMaxParticleShapes);
  }
  particle(true);
  QebAssertCapture capture;
  a->Reset();
  ASSERT_EQ(a->Apply(pEffect), 0);
  EXPECT_EQ(capture.Count(), 1u);
  EXPECT_TRUE(capture.HasExpression("pAction->m_NextLOPS<XCullSortAction::MAX_PARTICLE_SHAPES"));
  EXPECT_EQ(a->GetBinItemCount(2), XCullSortAction::kMaxParticleShapes);
}

// An item keeps its light set's index in 15 bits: the shape that would
// need the 32768th set is reported and dropped, the shapes before it kept.
TEST_F(XCullSortActionTest, AShapeBeyondTheLastLightSetIsReportedAndDropped) {
  auto* pRoot = Make<XInteriorNode>();
  constexpr uint32_t kScopes = XCullSortAction::kMaxLightSets;  // one more than fit after the empty one
  std::vector<XContainer*> scopes;
  for (uint32_t i = 0; i < kScopes; ++i) {
    XGroup* pLit = Lit({});
    Add(pLit, Shape());
    scopes.push_back(pLit);
  }
  AddAll(pRoot, scopes);
  QebAssertCapture capture;
  a->Reset();
  ASSERT_EQ(a->Apply(pRoot), 0);
  EXPECT_EQ(capture.Count(), 1u);
  EXPECT_TRUE(capture.HasExpression("m_Lights.size() < (1<<15)"));
  EXPECT_EQ(a->GetLightSetCount(), kScopes);
  EXPECT_EQ(a->GetBinItemCount(2), kScopes - 1);
}

// A light without its name hash gets the hash of its name: 5381, then for
// each byte h = h * 33 ^ c.
TEST_F(XCullSortActionTest, ALightLearnsTheHashOfItsName) {
  XPsLight* pLight = Light("Sun");
  uint32_t h = 5381;
  for (const char* p = "Sun"; *p; ++p) h = (h * 33u) ^ static_cast<uint8_t>(*p);
  a->Reset();
  ASSERT_EQ(a->Apply(pLight), 0);
  EXPECT_EQ(pLight->m_LightNameHash, h);
  // A hash already there stays.
  pLight->m_LightNameHash = 77;
  ASSERT_EQ(a->Apply(pLight), 0);
  EXPECT_EQ(pLight->m_LightNameHash, 77u);
}

// Invalid bins and scene flags are reported; a flagged bin that holds items
// but has no camera is left out with one report; a bin that is off is
// never written, even flagged; no flag set gives an empty list.
TEST_F(XCullSortActionTest, InvalidBinsAndBinsWithoutACameraAreReportedAndLeftOut) {
  {
    QebAssertCapture capture;
    a->SetSceneFlags(3, 3, 1);
    EXPECT_TRUE(capture.HasExpression("binA<binB"));
  }
  {
    QebAssertCapture capture;
    EXPECT_EQ(a->SetBinCamera(6, camera), E_FAIL);
    EXPECT_TRUE(capture.HasExpression("false && \"Invalid bin specified\""));
    EXPECT_EQ(a->GetBinCamera(6), nullptr);
  }
  {
    QebAssertCapture capture;
    auto* pOther = new XCamera();
    pOther->AddRef();
    EXPECT_EQ(a->SetBinsCamera(4, 9, pOther), E_FAIL);
    EXPECT_TRUE(capture.HasExpression("(res==S_OK) && \"Invalid bin specified\""));
    EXPECT_EQ(a->GetBinCamera(4), pOther);  // the valid one is set
    a->SetBinCamera(4, camera);
    pOther->Release();
  }
  auto* pRoot = Make<XInteriorNode>();
  Add(pRoot, Shape());
  Add(pRoot, Shape(true));
  a->Reset();
  ASSERT_EQ(a->Apply(pRoot), 0);
  a->ClearSceneFlags();
  EXPECT_TRUE(List(a->SortBins()).empty());
  // Bin 3 has no camera now: bin 2's items alone are written.
  a->SetBinCamera(3, nullptr);
  a->SetSceneFlags(2, 3, 1);
  {
    QebAssertCapture capture;
    EXPECT_EQ(ShapesOf(Drawn(a->SortBins())).size(), 1u);
    EXPECT_EQ(capture.Count(), 1u);
  }
  // A bin that is off takes nothing and writes nothing.
  a->SetBinCamera(3, camera);
  a->SetBinSortMode(2, XCullSortAction::kSortOff);
  a->Reset();
  ASSERT_EQ(a->Apply(pRoot), 0);
  a->ClearSceneFlags();
  a->SetSceneFlag(2, 1);
  EXPECT_TRUE(List(a->SortBins()).empty());
}

// With three display lists, the flushes of one pass (each SortBins, whose
// list the draw action then takes) fill lists 0, 1 and 2; the next Apply
// starts at list 0 again.
TEST_F(XCullSortActionTest, APassFillsItsDisplayListsOneAfterAnother) {
  {
    QebAssertCapture capture;
    a->SetMaxDisplayLists(0);
    EXPECT_TRUE(capture.HasExpression("uMaxDisplayLists > 0"));
    EXPECT_EQ(a->GetDisplayListCount(), 1u);
  }
  a->SetMaxDisplayLists(3);
  ASSERT_EQ(a->GetDisplayListCount(), 3u);
  XShape* pOpaque = nullptr;
  XShape* pBlended = nullptr;
  XInteriorNode* pRoot = OpaqueAndBlended(pOpaque, pBlended);
  a->Reset();
  ASSERT_EQ(a->Apply(pRoot), 0);
  // Three flushes, each of other bins: opaque, blended, both.
  const std::vector<std::vector<XContainer*>> expected = {{pOpaque}, {pBlended}, {pOpaque, pBlended}};
  std::vector<XDisplayList*> lists;
  for (const auto& flags : std::vector<std::pair<uint8_t, uint8_t>>{{1, 0}, {0, 1}, {1, 1}}) {
    a->ClearSceneFlags();
    a->SetSceneFlag(2, flags.first);
    a->SetSceneFlag(3, flags.second);
    lists.push_back(a->SortBins());
  }
  ASSERT_EQ(lists.size(), 3u);
  EXPECT_NE(lists[0], lists[1]);
  EXPECT_NE(lists[1], lists[2]);
  EXPECT_NE(lists[0], lists[2]);
  // Each list still holds its own flush.
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(ShapesOf(Drawn(lists[i])), expected[i]) << i;
  ASSERT_EQ(a->Apply(pRoot), 0);
  EXPECT_EQ(a->SortBins(), lists[0]);
}

// The result of SortBins is a display list; anything else is refused.
TEST_F(XCullSortActionTest, OnlyADisplayListCastsToOne) {
  EXPECT_EQ(QebCastToDisplayList(nullptr), nullptr);
  XDisplayList* pList = a->SortBins();
  EXPECT_EQ(QebCastToDisplayList(pList), pList);
  QebAssertCapture capture;
  EXPECT_EQ(QebCastToDisplayList(Shape()), nullptr);
  EXPECT_TRUE(capture.HasExpression("pObj->GetClass()->IsKindOf(&T::c_class)"));
}

// Pooled entries carry their class's container id; when the ids change,
// every live action gives its pooled entries the current ids.
TEST_F(XCullSortActionTest, PooledEntriesTakeTheirClassesIdsWhenTheIdsChange) {
  a->Reset();
  ASSERT_EQ(a->Apply(Shape()), 0);
  a->SetSceneFlag(2, 1);
  const std::vector<XContainer*> list = List(a->SortBins());
  ASSERT_EQ(list.size(), 4u);  // projection, view, matrix, shape
  for (size_t i = 0; i < 3; ++i) list[i]->SetContainerId(0);
  XContainerClass::GetEventSignals().idsChanged.Emit();
  EXPECT_EQ(list[0]->GetContainerId(), XProjectionMatrixEntry::c_class.GetDispatchIndex());
  EXPECT_EQ(list[1]->GetContainerId(), XViewMatrixEntry::c_class.GetDispatchIndex());
  EXPECT_EQ(list[2]->GetContainerId(), XMatrixEntry::c_class.GetDispatchIndex());
}

// Set up as the render manager does it: 161 bins, classes routed 0 to 0 and
// 1 to 1, bins 0-159 unsorted and bin 160 off.
TEST_F(XCullSortActionTest, TheRenderManagersSetUpRoutesBothClassesAndSwitchesTheLastBinOff) {
  a->SetBinCount(161);
  a->SetGeomClassBin(0, 0);
  a->SetGeomClassBin(1, 1);
  for (uint32_t i = 0; i < 160; ++i) a->SetBinSortMode(i, XCullSortAction::kSortNone);
  a->SetBinSortMode(160, XCullSortAction::kSortOff);
  EXPECT_EQ(a->GetBinCount(), 161u);
  EXPECT_EQ(a->GetGeomClassBin(0), 0u);
  EXPECT_EQ(a->GetGeomClassBin(1), 1u);
  XShape* pOpaque = nullptr;
  XShape* pBlended = nullptr;
  XInteriorNode* pRoot = OpaqueAndBlended(pOpaque, pBlended);
  a->Reset();
  ASSERT_EQ(a->Apply(pRoot), 0);
  EXPECT_EQ(a->GetBinItem(0, 0), pOpaque);
  EXPECT_EQ(a->GetBinItem(1, 0), pBlended);
  a->SetGeomClassBin(0, 160);
  a->Reset();
  ASSERT_EQ(a->Apply(pRoot), 0);
  EXPECT_EQ(a->GetBinItemCount(160), 0u);
}
