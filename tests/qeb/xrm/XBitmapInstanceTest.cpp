// Bitmap sprites: slots in the sprite set a bitmap shares per scene layer,
// the layer's group, shape and set made with its first sprite and removed
// by ReleaseData, the writes of colour, frame and matrix, and the pool.
#include <gtest/gtest.h>

#include <cmath>

#include "XrmBundleTestSupport.h"
#include "XrmTestKind.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xctr/XFieldDescriptor.h"
#include "qeb/xctr/XMFImpl.h"
#include "qeb/xmath/XCoord.h"
#include "qeb/xmath/XVector2.h"
#include "qeb/xrm/SceneLayer.h"
#include "qeb/xrm/XBitmapDescriptor.h"
#include "qeb/xrm/XBitmapInstance.h"
#include "qeb/xrm/XSpriteArrays.h"
#include "qeb/xs/XImage.h"
#include "qeb/xs/XNode.h"
#include "qeb/xs/XResourceManager.h"
#include "qeb/xs/XPsTexture.h"
#include "qeb/xs/XSActionMethods.h"
#include "qeb/xs/XSpriteSet.h"
#include "qeb/xs/XTextureStage.h"

namespace {

// Each test builds a BitmapScope, adds bitmap descriptors by name and creates sprites from them
// through the graphical resource manager. It then reads the arrays of the shared XSpriteSet
// directly, at the sprite's own index, to see what a call wrote. Sprites are released and flushed
// inside the test, so slots, hidden bits and pool counts can be checked at once. BitmapPools is a
// base of BitmapScope because bases are constructed before members: the previous manager is
// released and the pool registered before the scope member exists.
struct BitmapPools {
  BitmapPools() {
    xrmbundletest::StartClasses();
    if (Qebmo* pQebmo = Qebmo::PeekInstance()) pQebmo->ReleaseObject(CLSID_XGraphicalResourceManager);
    XBitmapDescriptor::RegisterPool();
  }
};

class BitmapScope : private BitmapPools {
 public:
  BitmapScope() : scope(c_Config) { scope.Start(); }
  // A loaded 4 x 2 sheet of 16 x 8 frames with a sprite shader.
  XBitmapDescriptor* Add(const char* pszName) {
    QebPtr<XBitmapDescriptor> p = new XBitmapDescriptor();
    p->SetResourceId(pszName);
    XPsTexFont* pFont = xrmbundletest::NewSheetShader();
    p->SetSpriteShader(pFont);
    // Gives up the reference from NewSheetShader; from here on the tests reach the shader through
    // GetSpriteShader.
    pFont->Release();
    // These numbers have to agree: 64 / 16 gives 4 columns, 16 / 8 gives 2 rows, and 4 * 2 gives
    // the 8 frames. The test of a new slot's defaults also depends on the frame size, as it
    // expects half of 16 x 8.
    p->m_ImageWidth = 64;
    p->m_ImageHeight = 16;
    p->m_FrameWidth = 16;
    p->m_FrameHeight = 8;
    p->m_NumFrames = 8;
    EXPECT_EQ(p->CopyFrom(p), 0);
    scope.pGrm->RegisterDescriptor(p);
    // The local pointer drops its reference on return, so the caller gets a plain pointer without
    // a reference of its own.
    return p.Get();
  }
  // rp is written even when the call fails: an unknown layer leaves an instance that the caller
  // must free, a full pool leaves null. The default "L2" is the layer that LayerGroup(2) reaches.
  HRESULT Create(const char* pszName, XBitmapInstance*& rp, const char* pszLayer = "L2") {
    XResourceInstance* p = nullptr;
    const HRESULT hr = scope.pGrm->CreateInstance(pszName, p, pszLayer, false);
    rp = static_cast<XBitmapInstance*>(p);
    return hr;
  }
  // Records a failure without ending the test, so callers still check the result for null before
  // using it.
  XBitmapInstance* Create(const char* pszName) {
    XBitmapInstance* p = nullptr;
    EXPECT_EQ(Create(pszName, p), 0);
    return p;
  }
  // The flush follows the release so that the enable byte, the hidden bits and the pool count are
  // settled when the caller checks them. p must not be used afterwards.
  void Free(XBitmapInstance* p) {
    p->Release();
    scope.pGrm->FlushPendingFrees();
  }
  XGroup* LayerGroup(int32_t i) const { return scope.pScript->GetLayer(static_cast<uint32_t>(i))->GetGroup(); }

  // The limit of 4 is what the exhaustion test relies on: it holds four sprites and expects the
  // fifth to fail. No test here may hold more at once.
  static inline const QebConfigEntry c_Config[] = {{"GRM.MaxBitmaps", "4"}, {nullptr, nullptr}};
  xrmtest::GrmTestScope scope;
};

bool Hidden(const XContainer* p) { return (p->GetObjectFlags() & 0x04) != 0; }

// The geometry is cast without a check, so p must be a sprite whose creation succeeded and which
// therefore has a shape.
XSpriteSet* Sprites(const XBitmapInstance* p) { return static_cast<XSpriteSet*>(p->GetSpriteShape()->m_pGeometry); }

TEST(XBitmapInstanceTest, ALayersFirstSpriteMakesItsGroupAFreedSlotIsReusedAndTheLastOneHidesTheGroup) {
  BitmapScope k;
  XBitmapDescriptor* pDesc = k.Add("Bitmap.Sheet");
  // Counted before the first sprite, so the later checks hold whatever children the layer's group
  // already has.
  const uint32_t uBefore = XSListCount(k.LayerGroup(2)->m_Children);
  XBitmapInstance* a = k.Create("Bitmap.Sheet");
  XBitmapInstance* b = k.Create("Bitmap.Sheet");
  XBitmapInstance* c = k.Create("Bitmap.Sheet");
  ASSERT_TRUE(a && b && c);
  EXPECT_EQ(a->GetSpriteIndex(), 0u);
  EXPECT_EQ(b->GetSpriteIndex(), 1u);
  EXPECT_EQ(c->GetSpriteIndex(), 2u);
  // One group, shape and set for the layer, under the layer's group.
  XGroup* pGroup = pDesc->GetLayerGroup(2);
  ASSERT_NE(pGroup, nullptr);
  EXPECT_EQ(XSListCount(k.LayerGroup(2)->m_Children), uBefore + 1);
  // With uBefore children the old indices end at uBefore - 1, so the entry at uBefore is the one
  // appended by the first sprite.
  EXPECT_EQ(XSListEntry(k.LayerGroup(2)->m_Children, uBefore), static_cast<XContainer*>(pGroup));
  EXPECT_EQ(a->GetSpriteShape(), c->GetSpriteShape());
  EXPECT_EQ(a->GetSpriteShape()->m_pShader, static_cast<XContainer*>(pDesc->GetSpriteShader()));
  EXPECT_EQ(pDesc->GetRegisteredLayers(), std::vector<int32_t>{2});
  EXPECT_FALSE(Hidden(pGroup));
  XSpriteSet* pSet = Sprites(a);
  EXPECT_EQ(XArrayCount<XCoord3f>(pSet->m_Position), 3u);
  // A new slot's defaults: half the frame as its size, enabled, frame 0.
  EXPECT_EQ(XArrayData<XVector2f>(pSet->m_Size)[2].x, 8.0f);
  EXPECT_EQ(XArrayData<XVector2f>(pSet->m_Size)[2].y, 4.0f);
  EXPECT_EQ(XArrayData<uint8_t>(pSet->m_Enable)[2], 1u);

  k.Free(b);
  // Freeing a sprite in the middle only disables its slot; the arrays keep their length, so a and
  // c keep their indices 0 and 2.
  EXPECT_EQ(XArrayData<uint8_t>(pSet->m_Enable)[1], 0u);
  XBitmapInstance* d = k.Create("Bitmap.Sheet");
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->GetSpriteIndex(), 1u);  // the freed slot before the set grows
  EXPECT_EQ(XArrayCount<XCoord3f>(pSet->m_Position), 3u);
  EXPECT_EQ(XArrayData<uint8_t>(pSet->m_Enable)[1], 1u);

  k.Free(a);
  k.Free(c);
  // d still holds slot 1, and one live sprite is enough to keep both the group and the set
  // visible.
  EXPECT_FALSE(Hidden(pGroup));
  EXPECT_FALSE(Hidden(pSet));
  k.Free(d);
  EXPECT_TRUE(Hidden(pGroup));
  EXPECT_TRUE(Hidden(pSet));
  XBitmapInstance* e = k.Create("Bitmap.Sheet");
  ASSERT_NE(e, nullptr);
  // Slot 1 was freed last, yet the new sprite gets 0: the order of the frees does not decide which
  // slot is used next.
  EXPECT_EQ(e->GetSpriteIndex(), 0u);
  EXPECT_FALSE(Hidden(pGroup));
  EXPECT_FALSE(Hidden(pSet));
  k.Free(e);

  // ReleaseData takes out exactly the bitmap's group.
  EXPECT_EQ(pDesc->ReleaseData(), 0);
  EXPECT_EQ(XSListCount(k.LayerGroup(2)->m_Children), uBefore);
  EXPECT_EQ(pDesc->GetLayerGroup(2), nullptr);
  EXPECT_TRUE(pDesc->GetRegisteredLayers().empty());
}

// The layer's shape is culled into its shader's transparency class (bits 1
// and 2 of the flags): a blended sheet among the transparent shapes, where
// a transparent pass draws it.
TEST(XBitmapInstanceTest, TheLayersShapeTakesItsShadersTransparencyClass) {
  BitmapScope k;
  const struct {
    const char* pszName;
    // Bit 0 of the shader flags plays no part in the class: 0x1 gives 0, 0x3 gives 1 and 0x4 gives
    // 2, each being the flags shifted right by one.
    uint32_t uShaderFlags, uShapeClass;
  } cases[] = {{"Bitmap.Opaque", 0x1u, 0u}, {"Bitmap.Blended", 0x2u | 0x1u, 1u}, {"Bitmap.Cut", 0x4u, 2u}};
  for (const auto& c : cases) {
    XBitmapDescriptor* pDesc = k.Add(c.pszName);
    // Set before the first sprite, because the shape is made along with it. Each case adds its own
    // descriptor for the same reason: a shape that already exists would not show the new flags.
    pDesc->GetSpriteShader()->m_Flags = c.uShaderFlags;
    XBitmapInstance* p = k.Create(c.pszName);
    ASSERT_NE(p, nullptr) << c.pszName;
    EXPECT_EQ((p->GetSpriteShape()->m_Flags >> 1) & 3u, c.uShapeClass) << c.pszName;
    k.Free(p);
  }
}

TEST(XBitmapInstanceTest, OutsideEveryLayerOrWithTheSlotsPoolExhaustedASpriteFails) {
  BitmapScope k;
  k.Add("Bitmap.Sheet");
  QebAssertCapture asserts;
  XBitmapInstance* p = nullptr;
  EXPECT_EQ(k.Create("Bitmap.Sheet", p, "Nowhere"), E_FAIL);
  ASSERT_NE(p, nullptr);  // the pool's entry goes back when it is released
  k.Free(p);
  // The failed sprite must give its entry back, or the loop below would run out of entries at its
  // fourth sprite.
  EXPECT_EQ(XBitmapDescriptor::GetNumAllocatedInstances(), 0u);
  XBitmapInstance* held[4] = {};
  for (XBitmapInstance*& h : held) ASSERT_EQ(k.Create("Bitmap.Sheet", h), 0);
  XBitmapInstance* pFifth = nullptr;
  EXPECT_EQ(k.Create("Bitmap.Sheet", pFifth), E_FAIL);
  // With no pool entry left there is no instance to hand out, so unlike the unknown layer this
  // failure leaves nothing to free.
  EXPECT_EQ(pFifth, nullptr);
  for (XBitmapInstance* h : held) k.Free(h);
  EXPECT_EQ(XBitmapDescriptor::GetNumAllocatedInstances(), 0u);
}

TEST(XBitmapInstanceTest, AnUnchangedColourOrFrameWritesNothingAndTheFirstColourFillsTheSetWithWhite) {
  BitmapScope k;
  k.Add("Bitmap.Sheet");
  XBitmapInstance* a = k.Create("Bitmap.Sheet");
  XBitmapInstance* b = k.Create("Bitmap.Sheet");
  ASSERT_TRUE(a && b);
  XSpriteSet* pSet = Sprites(a);
  // The colour array stays empty as long as the sprites are white; a missing colour stands for
  // white.
  EXPECT_EQ(XArrayCount<XColor4ub>(pSet->m_Color), 0u);
  // Cleared by hand, so that a set flag afterwards could only come from the two calls below.
  pSet->m_bSpriteChanged = 0;
  EXPECT_EQ(b->SetColour(XColor4ub{0xFF, 0xFF, 0xFF, 0xFF}), 0);  // the colour it has
  EXPECT_EQ(b->SetFrame(0), 0);
  EXPECT_EQ(pSet->m_bSpriteChanged, 0u);
  EXPECT_EQ(XArrayCount<XColor4ub>(pSet->m_Color), 0u);

  EXPECT_EQ(b->SetColour(XColor4ub{10, 20, 30, 40}), 0);
  EXPECT_EQ(pSet->m_bSpriteChanged, 1u);
  // b has slot 1, so the array must grow to cover both slots; a has never been given a colour, and
  // its slot 0 is filled with white.
  ASSERT_EQ(XArrayCount<XColor4ub>(pSet->m_Color), 2u);
  EXPECT_EQ(XArrayData<XColor4ub>(pSet->m_Color)[0], (XColor4ub{0xFF, 0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(XArrayData<XColor4ub>(pSet->m_Color)[1], (XColor4ub{10, 20, 30, 40}));
  EXPECT_EQ(b->SetFrame(5), 0);
  EXPECT_EQ(XArrayData<uint8_t>(pSet->m_FrameNumber)[1], 5u);
  EXPECT_EQ(XArrayData<uint8_t>(pSet->m_FrameNumber)[0], 0u);
  // A sprite made now gets a white colour of its own.
  XBitmapInstance* c = k.Create("Bitmap.Sheet");
  ASSERT_NE(c, nullptr);
  ASSERT_EQ(XArrayCount<XColor4ub>(pSet->m_Color), 3u);
  EXPECT_EQ(XArrayData<XColor4ub>(pSet->m_Color)[2], (XColor4ub{0xFF, 0xFF, 0xFF, 0xFF}));
  k.Free(a);
  k.Free(b);
  k.Free(c);
}

TEST(XBitmapInstanceTest, AMatrixGivesTheRotationPositionAndSizeAndAFirstRowOfZeroesOnlyZeroesTheSize) {
  BitmapScope k;
  k.Add("Bitmap.Sheet");
  XBitmapInstance* p = k.Create("Bitmap.Sheet");
  ASSERT_NE(p, nullptr);
  XSpriteSet* pSet = Sprites(p);
  const struct {
    // The expected values fit a rotation of minus the angle of (m11, m12) and a width equal to
    // that row's length: (0, 2) gives minus a quarter turn and 2. The height is negative only
    // where the upper 2 x 2 part mirrors: 3 * -4 = -12 gives -4, while -1 * -1 = 1 is a half turn
    // and keeps both sizes positive.
    const char* pszName;
    XMatrix43f m;
    float fRotation, fSizeX, fSizeY;
  } cases[] = {
      {"a quarter turn, doubled", {0, 2, 0, -2, 0, 0, 0, 0, 1, 5, 6, 7}, -1.5707964f, 2.0f, 2.0f},
      {"turned over", {3, 0, 0, 0, -4, 0, 0, 0, 1, 1, 2, 3}, 0.0f, 3.0f, -4.0f},
      {"facing back", {-1, 0, 0, 0, -1, 0, 0, 0, 1, 0, 0, 0}, -3.1415927f, 1.0f, 1.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pszName);
    EXPECT_EQ(p->ApplyMatrix(c.m), 0);
    EXPECT_NEAR(XArrayData<float>(pSet->m_Rotation)[0], c.fRotation, 1e-5f);
    const XCoord3f pos = XArrayData<XCoord3f>(pSet->m_Position)[0];
    EXPECT_EQ(pos.x, c.m.m41);
    EXPECT_EQ(pos.y, c.m.m42);
    EXPECT_EQ(pos.z, c.m.m43);
    EXPECT_FLOAT_EQ(XArrayData<XVector2f>(pSet->m_Size)[0].x, c.fSizeX);
    EXPECT_FLOAT_EQ(XArrayData<XVector2f>(pSet->m_Size)[0].y, c.fSizeY);
  }
  const float fRotation = XArrayData<float>(pSet->m_Rotation)[0];
  // m11 and m12 are both 0, so the row has no angle in the plane, although m13 is 1. The call
  // still succeeds, and the rotation stays at the last case's -3.1415927 and the position at 0
  // instead of 9.
  EXPECT_EQ(p->ApplyMatrix(XMatrix43f{0, 0, 1, 0, 1, 0, 0, 0, 1, 9, 9, 9}), 0);
  EXPECT_EQ(XArrayData<float>(pSet->m_Rotation)[0], fRotation);
  EXPECT_EQ(XArrayData<XCoord3f>(pSet->m_Position)[0].x, 0.0f);  // the last case's
  EXPECT_EQ(XArrayData<XVector2f>(pSet->m_Size)[0].x, 0.0f);
  EXPECT_EQ(XArrayData<XVector2f>(pSet->m_Size)[0].y, 0.0f);
  k.Free(p);
}

// The result is only good until the next successful ReplaceImage, which gives the texture another
// map, so the test asks again after each call. The cast is unchecked.
XOglTextureMap* SheetMap(XBitmapDescriptor* p) {
  return static_cast<XOglTextureMap*>(p->GetSpriteShader()->GetTexture(0)->m_TextureMap);
}

TEST(XBitmapInstanceTest, AReplacedImageGoesIntoACopiedMapWithTheSpriteSamplingUnlessTheBitmapKeepsItsOwn) {
  BitmapScope k;
  XResourceManager* pResources = XResourceManager::GetInstance();
  ASSERT_NE(pResources, nullptr);
  XImageRef pLoaded(XImage::Create());
  pLoaded->m_Width = pLoaded->m_Height = 4;
  pLoaded->m_Format = XImage::kImageFormat_A8R8G8B8;
  ASSERT_TRUE(pLoaded->AllocateLevels(true));
  // Registering the image under this name lets ReplaceImage find it without a file on disk.
  ASSERT_EQ(pResources->AddImage("Sheets/Other.tga", pLoaded.get()), 0);

  const struct {
    const char* pszName;
    uint16_t uFlags;
    int32_t eMagFilter;
  } cases[] = {{"sprite sampling", 0, kFilterModeLinear}, {"its own sampling", 0x40, kFilterModeNearest}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pszName);
    XBitmapDescriptor* pDesc = k.Add(c.pszName);
    pDesc->m_Flags = static_cast<uint16_t>(pDesc->m_Flags | c.uFlags);
    XOglTextureMap* pOld = SheetMap(pDesc);
    // The old map starts with nearest filtering in both cases, so linear afterwards shows that the
    // sprite sampling was applied, and nearest with flag 0x40 shows that it was not.
    pOld->m_MagFilter = kFilterModeNearest;
    pOld->m_AddressModeS = kAddressModeRepeat;
    pDesc->GetSpriteShader()->GetTexture(0)->m_DataModified = 0;
    EXPECT_EQ(pDesc->ReplaceImage("Sheets/Missing.tga"), E_FAIL);
    // A name that cannot be found must leave the present map in place.
    EXPECT_EQ(SheetMap(pDesc), pOld);
    ASSERT_EQ(pDesc->ReplaceImage("Sheets/Other.tga"), 0);
    XOglTextureMap* pNew = SheetMap(pDesc);
    // pOld is compared as an address only. The test holds no reference on the old map, so it must
    // not be read after the replacement.
    EXPECT_NE(pNew, pOld);
    EXPECT_EQ(pNew->m_Texture, pLoaded.get());
    EXPECT_EQ(pNew->m_AddressModeS, kAddressModeRepeat);  // copied from the old map
    EXPECT_EQ(pNew->m_MagFilter, c.eMagFilter);
    EXPECT_EQ(pDesc->GetSpriteShader()->GetTexture(0)->m_DataModified, 1u);
  }
  XBitmapDescriptor* pUnloaded = k.Add("unloaded");
  // Without its data the descriptor has no map to copy, so the replacement fails even though the
  // image is known.
  pUnloaded->ReleaseData();
  EXPECT_EQ(pUnloaded->ReplaceImage("Sheets/Other.tga"), E_FAIL);
}

}  // namespace
