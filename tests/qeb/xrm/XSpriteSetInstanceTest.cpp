// Sprite-set instances: a private copy of the template shape with a
// geometry of the template's kind and cell tables of its own; sprite
// counts, the optional arrays, the plane axes, the texture and the pool.
#include <gtest/gtest.h>

#include "XrmBundleTestSupport.h"
#include "XrmTestKind.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xctr/XFieldDescriptor.h"
#include "qeb/xmath/XColor.h"
#include "qeb/xmath/XCoord.h"
#include "qeb/xrm/XSpriteSetDescriptor.h"
#include "qeb/xrm/XSpriteSetInstance.h"
#include "qeb/xs/XNode.h"
#include "qeb/xs/XPsTexture.h"
#include "qeb/xs/XSpriteSet.h"

namespace {

struct SpritePools {
  SpritePools() {
    xrmbundletest::StartClasses();
    if (Qebmo* pQebmo = Qebmo::PeekInstance()) pQebmo->ReleaseObject(CLSID_XGraphicalResourceManager);
    XSpriteSetDescriptor::RegisterPool();
  }
};

class SpriteScope : private SpritePools {
 public:
  SpriteScope() : scope(c_Config) { scope.Start(); }
  // A loaded descriptor whose template shape draws a geometry of class T
  // with a texture font of two cells.
  template <class T>
  XSpriteSetDescriptor* Add(const char* pszName) {
    QebPtr<XSpriteSetDescriptor> p = new XSpriteSetDescriptor();
    p->SetResourceId(pszName);
    XGroup* pGroup = XSNewContainer<XGroup>();
    XShape* pShape = XSNewContainer<XShape>();
    XPsTexFont* pFont = XSNewContainer<XPsTexFont>();
    XArrayView<XCoord2f> coords = XArrayResize<XCoord2f>(pFont->m_CharCoords, 2);
    XArrayView<XVector2f> sizes = XArrayResize<XVector2f>(pFont->m_CharSizes, 2);
    coords[1] = XCoord2f{0.5f, 0.0f};
    sizes[1] = XVector2f{0.5f, 1.0f};
    pShape->m_pShader = pFont;
    pShape->m_pGeometry = XSNewContainer<T>();
    XMFImpl::AppendInterface(pGroup, QEB_FIELD_OFFSET(XInteriorNode, m_Children),
                             static_cast<IXSerializable*>(static_cast<XContainer*>(pShape)));
    pShape->Release();
    p->SetGroup(static_cast<IXSerializable*>(static_cast<XContainer*>(pGroup)));
    pGroup->Release();
    EXPECT_EQ(p->CopyFrom(p), 0);
    scope.pGrm->RegisterDescriptor(p);
    return p.Get();
  }
  XSpriteSetInstance* Create(const char* pszName) {
    XResourceInstance* p = nullptr;
    EXPECT_EQ(scope.pGrm->CreateInstance(pszName, p, "L2", false), 0);
    return static_cast<XSpriteSetInstance*>(p);
  }
  static inline const QebConfigEntry c_Config[] = {{"GRM.MaxSpriteSets", "3"}, {nullptr, nullptr}};
  xrmtest::GrmTestScope scope;
};

bool SpriteSetHidden(const XContainer* p) { return (p->GetObjectFlags() & 0x04) != 0; }

TEST(XSpriteSetInstanceTest, SpritesStartEmptyAndACountResetsThem) {
  SpriteScope k;
  XSpriteSetDescriptor* pDesc = k.Add<XBillboardSpriteSet>("Sprites.Boxes");
  XSpriteSetInstance* p = k.Create("Sprites.Boxes");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(XSpriteSetDescriptor::GetNumAllocatedInstances(), 1u);
  XSpriteSet* pSet = p->GetSpriteSet();
  ASSERT_NE(pSet, nullptr);
  // The geometry is new and of the template's kind; the shape is a copy.
  EXPECT_TRUE(pSet->GetClass()->IsKindOf(&XBillboardSpriteSet::c_class));
  EXPECT_NE(static_cast<XContainer*>(pSet), pDesc->GetShape()->m_pGeometry);
  EXPECT_NE(p->GetSpriteShape(), pDesc->GetShape());
  EXPECT_EQ(p->GetNumSprites(), 0u);
  EXPECT_TRUE(SpriteSetHidden(pSet));
  EXPECT_EQ(p->GetColours().pData, nullptr);  // no sprites: no colours

  ASSERT_EQ(p->SetNumSprites(3), 0);
  EXPECT_FALSE(SpriteSetHidden(pSet));
  XArrayView<XCoord3f> positions = p->GetPositions();
  ASSERT_EQ(positions.uCount, 3u);
  positions[1] = XCoord3f{4.0f, 5.0f, 0.0f};
  XArrayView<XColor4ub> colours = p->GetColours();
  ASSERT_EQ(colours.uCount, 3u);
  colours[2] = XColor4ub{1, 2, 3, 4};
  p->GetFrames()[0] = 1;
  // The same count keeps every value.
  ASSERT_EQ(p->SetNumSprites(3), 0);
  EXPECT_EQ(p->GetPositions()[1].x, 4.0f);
  EXPECT_EQ(p->GetColours()[2], (XColor4ub{1, 2, 3, 4}));
  // Another count resets frames, positions and enables and drops colours.
  ASSERT_EQ(p->SetNumSprites(2), 0);
  EXPECT_EQ(p->GetFrames()[0], 0);
  EXPECT_EQ(p->GetPositions()[1].x, 0.0f);
  EXPECT_EQ(p->GetEnables()[1], 1);
  EXPECT_EQ(XArrayCount<XColor4ub>(pSet->m_Color), 0u);
  EXPECT_EQ(p->GetSizes().uCount, 2u);  // made on request
  EXPECT_EQ(p->GetRotations().uCount, 2u);
  ASSERT_EQ(p->SetNumSprites(0), 0);
  EXPECT_TRUE(SpriteSetHidden(pSet));

  // The cell tables are the instance's own.
  XArrayView<XCoord2f> cells = p->GetCharCoords();
  ASSERT_EQ(cells.uCount, 2u);
  EXPECT_EQ(cells[1].x, 0.5f);
  cells[1].x = 0.75f;
  auto* pTemplateFont = static_cast<XPsTexFont*>(pDesc->GetShape()->m_pShader);
  EXPECT_EQ(XArrayData<XCoord2f>(pTemplateFont->m_CharCoords)[1].x, 0.5f);
  ASSERT_EQ(p->SetNumCells(4), 0);
  EXPECT_EQ(p->GetCharSizes().uCount, 4u);
  EXPECT_EQ(XArrayCount<XVector2f>(pTemplateFont->m_CharSizes), 2u);

  // A billboard set has no plane; the shader has no texture.
  {
    QebAssertCapture asserts;
    EXPECT_EQ(p->SetPlaneXAxis(XVector3f{1.0f, 0.0f, 0.0f}), E_FAIL);
    EXPECT_EQ(p->GetTexture(), nullptr);
    EXPECT_EQ(asserts.Count(), 2u);
  }
  p->Release();
  k.scope.pGrm->FlushPendingFrees();
  EXPECT_EQ(XSpriteSetDescriptor::GetNumAllocatedInstances(), 0u);
  EXPECT_EQ(k.scope.pScript->GetLayer(2)->GetGroup()->m_Children->GetElementCount(), 0u);
}

TEST(XSpriteSetInstanceTest, PlaneAlignedSetsTakeTheirAxesAndThePoolRunsOut) {
  SpriteScope k;
  k.Add<XPlaneAlignedSpriteSet>("Sprites.Plane");
  XSpriteSetInstance* a = k.Create("Sprites.Plane");
  ASSERT_NE(a, nullptr);
  auto* pPlane = static_cast<XPlaneAlignedSpriteSet*>(a->GetSpriteSet());
  ASSERT_TRUE(pPlane->GetClass()->IsKindOf(&XPlaneAlignedSpriteSet::c_class));
  EXPECT_EQ(a->SetPlaneAxes(XVector3f{1.0f, 0.0f, 0.0f}, XVector3f{0.0f, 0.0f, 1.0f}), 0);
  EXPECT_EQ(pPlane->m_PlaneYAxis.z, 1.0f);
  EXPECT_EQ(XSpriteSetDescriptor::SetMaxInstances(3), 0);  // the size it has: nothing changes
  XSpriteSetInstance* b = k.Create("Sprites.Plane");
  XSpriteSetInstance* c = k.Create("Sprites.Plane");
  ASSERT_TRUE(b && c);
  {
    QebAssertCapture asserts;
    XResourceInstance* d = nullptr;
    EXPECT_EQ(k.scope.pGrm->CreateInstance("Sprites.Plane", d, "L2", false), E_FAIL);
    EXPECT_EQ(d, nullptr);
  }
  for (XSpriteSetInstance* p : {a, b, c}) p->Release();
  k.scope.pGrm->FlushPendingFrees();
  EXPECT_EQ(XSpriteSetDescriptor::GetNumAllocatedInstances(), 0u);
  EXPECT_EQ(XSpriteSetInstance::GetInitialisedCount(), 0u);
}

}  // namespace
