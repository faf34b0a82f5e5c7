/*
 * Gives a bitmap sprite one slot in the parallel arrays of a sprite set that the sprites of a
 * scene layer share, and keeps that slot up to date. Initialise resolves the layer, holds its
 * shape, then reuses a clear slot or grows the arrays and the layer's flag list together. From
 * then on the setters and Apply methods follow one path: hold the set, write one element through
 * WriteSlot, release the set. FreeToPool undoes the claim by disabling the slot and clearing its
 * flag. Slot index, flag list and array lengths must stay in step, because the index is the only
 * link between an instance and its data.
 */
#include "qeb/xrm/XBitmapInstance.h"

#include "qeb/xbase/QebAssert.h"
#include "qeb/xmath/XCoord.h"
#include "qeb/xmath/XTranscendental.h"
#include "qeb/xmath/XVector2.h"
#include "qeb/xrm/SceneScript.h"
#include "qeb/xrm/XBitmapDescriptor.h"
#include "qeb/xrm/XGraphicalResourceManager.h"
#include "qeb/xrm/XSpriteArrays.h"
#include "qeb/xs/XNode.h"
#include "qeb/xs/XPsTexture.h"
#include "qeb/xs/XSpriteSet.h"
#include "qeb/xs/XTextureStage.h"

namespace XBitmapInstanceImpl {
// Bit 26 of the container flags word.
constexpr uint8_t kObjectFlagHidden = 0x04;
constexpr XColor4ub kWhite{0xFF, 0xFF, 0xFF, 0xFF};

// Changes only the hidden bit and writes the other object flags back as read: 0x05 becomes 0x01
// when shown again.
void SetHidden(XContainer* p, bool bHidden) {
  const uint8_t u = p->GetObjectFlags();
  p->SetObjectFlags(static_cast<uint8_t>(bHidden ? (u | kObjectFlagHidden) : (u & ~kObjectFlagHidden)));
}

// The write of one slot of an array that holds one element per slot.
template <class T>
HRESULT WriteSlot(XSpriteSet* pSprites, QebArray*& rArray, uint32_t uSlot, const T& value, const char* pszCheck) {
  XArrayView<T> view = XArrayOwn<T>(rArray);
  // An empty array fails here too, even for slot 0, so an optional array has to pass through
  // MakeOptional first.
  if (!(view.uCount > uSlot)) {
    QebAssertFailed("XBitmapInstance", __LINE__, pszCheck);
    return E_FAIL;
  }
  view[uSlot] = value;
  // Raised only after a real write; a refused slot leaves the mark as it was.
  pSprites->m_bSpriteChanged = 1;
  return 0;
}

// An optional array made one element per slot (the slots are Position's),
// each the fill value, when it is empty.
template <class T>
void MakeOptional(XSpriteSet* pSprites, QebArray*& rArray, const T& fill) {
  // An array that already has elements is left alone, so the values of the other sprites survive
  // later calls.
  if (XArrayCount<T>(rArray) != 0) return;
  // The optional array is empty and has no length of its own to go by, so the length comes from
  // the positions, which every slot has.
  XArrayView<T> view = XArrayResize<T>(rArray, XArrayCount<XCoord3f>(pSprites->m_Position));
  for (uint32_t i = 0; i < view.uCount; ++i) view[i] = fill;
}

// Grows an array by one element.
template <class T>
void GrowByOne(QebArray*& rArray) {
  // The new element gets no value here; Initialise writes it once all arrays have grown.
  XArrayResize<T>(rArray, XArrayCount<T>(rArray) + 1);
}
}  // namespace XBitmapInstanceImpl

XBitmapInstance::XBitmapInstance() { ++c_uLive; }

XBitmapInstance::~XBitmapInstance() {
  QEB_ASSERT(m_uRefs == 0);
  // Covers an instance destroyed while it still holds its shape; after FreeToPool the pointer is
  // null.
  if (m_pSpriteShape) m_pSpriteShape->Release();
  --c_uLive;
}

// The cast is unchecked and relies on the class test that Initialise makes before it calls
// SetDescriptor.
XBitmapDescriptor* XBitmapInstance::Bitmap() const { return static_cast<XBitmapDescriptor*>(m_pDescriptor); }

XSpriteSet* XBitmapInstance::HoldSprites() const {
  XContainer* pSpriteSet = m_pSpriteShape ? m_pSpriteShape->m_pGeometry : nullptr;
  if (!pSpriteSet || !pSpriteSet->GetClass()->IsKindOf((&XSpriteSet::c_class))) {
    QebAssertFailed("XBitmapInstance", __LINE__, "pSpriteSet->GetClass()->IsKindOf( (&XSpriteSet::c_class) )");
    return nullptr;
  }
  // The extra reference lets the caller go on using the set even if the shape is released
  // meanwhile, as FreeToPool does.
  pSpriteSet->AddRef();
  return static_cast<XSpriteSet*>(pSpriteSet);
}

HRESULT XBitmapInstance::Initialise(XBaseResourceDescriptor* pDescriptor, const char* pszLayerNames,
                                    bool bRealtime) {
  using namespace XBitmapInstanceImpl;
  XResourceInstance::Initialise(pDescriptor, pszLayerNames, bRealtime);  // its answer is not used
  QEB_ASSERT(pDescriptor != 0);
  if (!pDescriptor) return E_FAIL;
  QEB_ASSERT(pDescriptor->GetType() == kRDT_Bitmap);
  QEB_ASSERT(pDescriptor->IsLoaded());
  if (pDescriptor->GetType() != kRDT_Bitmap || !pDescriptor->GetClass()->IsKindOf(&XBitmapDescriptor::c_class))
    return E_FAIL;
  SetDescriptor(pDescriptor);
  auto* pBitmap = static_cast<XBitmapDescriptor*>(pDescriptor);
  XGraphicalResourceManager* pGrm = XGraphicalResourceManager::c_pTheInstance;
  const SceneScript* pScript = pGrm ? pGrm->GetSceneScript() : nullptr;
  // A missing manager, script or layer text all end as -1, so the single test below rejects them
  // before PrepareLayer sees an index.
  m_iLayerIndex = pScript && pszLayerNames ? pScript->GetLayerIndex(pszLayerNames) : -1;
  if (m_iLayerIndex < 0 || !pBitmap->PrepareLayer(m_iLayerIndex)) return E_FAIL;

  if (m_pSpriteShape) m_pSpriteShape->Release();
  m_pSpriteShape = pBitmap->GetLayerShape(m_iLayerIndex);
  if (m_pSpriteShape) m_pSpriteShape->AddRef();
  XSpriteSet* pSprites = HoldSprites();
  QEB_ASSERT(pSprites != 0);
  FlagList* pFlags = pBitmap->GetLayerFlags(m_iLayerIndex);
  if (!pSprites || !pFlags) {
    if (pSprites) pSprites->Release();
    return E_FAIL;
  }
  uint32_t uFrameCount = XArrayCount<uint8_t>(pSprites->m_FrameNumber);
  // A clear flag marks a slot given up earlier. With three slots of which only slot 1 is clear,
  // the sprite takes slot 1 and no array grows.
  uint32_t uFreeIndex = pFlags->IsEmpty() ? FlagList::kNone : pFlags->FindClear();
  // With 65535 slots one more may be added, at index 65535; with 65536 only a clear slot can still
  // be taken.
  if (uFreeIndex == FlagList::kNone && uFrameCount >= 0x10000u) {
    // A slot must fit 16 bits: the set is full.
    QebAssertFailed("XBitmapInstance", __LINE__, "uFreeIndex <= (uint16)-1");
    pSprites->Release();
    return E_FAIL;
  }
  if (uFreeIndex != FlagList::kNone) {
    pFlags->Set(uFreeIndex);
  } else {
    uFreeIndex = pFlags->Append(true);
    // The appended flag must have the index of the element about to be added, or flag and data
    // would describe different sprites.
    if (uFreeIndex != uFrameCount) QebAssertFailed("XBitmapInstance", __LINE__, "uFreeIndex == uFrameCount");
    GrowByOne<uint8_t>(pSprites->m_FrameNumber);
    GrowByOne<XCoord3f>(pSprites->m_Position);
    GrowByOne<uint8_t>(pSprites->m_Enable);
    GrowByOne<XVector2f>(pSprites->m_Size);
    // An empty optional array stays empty. Growing it in a set that had three slots would give it
    // one element, while the new sprite needs index 3.
    if (XArrayCount<float>(pSprites->m_Rotation) != 0) GrowByOne<float>(pSprites->m_Rotation);
    if (XArrayCount<XColor4ub>(pSprites->m_Color) != 0) GrowByOne<XColor4ub>(pSprites->m_Color);
    // Read again after growth, since the checks below compare every array with the new length.
    uFrameCount = XArrayCount<uint8_t>(pSprites->m_FrameNumber);
  }
  const uint32_t uRotationCount = XArrayCount<float>(pSprites->m_Rotation);
  const uint32_t uColorCount = XArrayCount<XColor4ub>(pSprites->m_Color);
  const uint32_t uPositionCount = XArrayCount<XCoord3f>(pSprites->m_Position);
  const uint32_t uEnableCount = XArrayCount<uint8_t>(pSprites->m_Enable);
  const uint32_t uSizeCount = XArrayCount<XVector2f>(pSprites->m_Size);
  QEB_ASSERT(uRotationCount == 0 || uRotationCount == uFrameCount);
  QEB_ASSERT(uColorCount == 0 || uColorCount == uFrameCount);
  QEB_ASSERT(uPositionCount == uFrameCount);
  QEB_ASSERT(uEnableCount == uFrameCount);
  QEB_ASSERT(uSizeCount == uFrameCount);
  // The writes below index the arrays directly instead of going through WriteSlot, so this test
  // bounds the arrays that every slot needs.
  if (uFreeIndex >= uFrameCount || uPositionCount < uFrameCount || uEnableCount < uFrameCount ||
      uSizeCount < uFrameCount) {
    pSprites->Release();
    return E_FAIL;
  }

  // Sizes are half extents: a 64 by 32 frame gives 32 and 16.
  const float fHalfWidth = pBitmap->m_FrameWidth * 0.5f, fHalfHeight = pBitmap->m_FrameHeight * 0.5f;
  // A reused slot still holds the values of its former sprite, so each array that exists is reset.
  XArrayOwn<uint8_t>(pSprites->m_FrameNumber)[uFreeIndex] = 0;
  XArrayOwn<XCoord3f>(pSprites->m_Position)[uFreeIndex] = XCoord3f{0.0f, 0.0f, 0.0f};
  XArrayOwn<uint8_t>(pSprites->m_Enable)[uFreeIndex] = 1;
  if (uRotationCount) XArrayOwn<float>(pSprites->m_Rotation)[uFreeIndex] = 0.0f;
  if (uColorCount) XArrayOwn<XColor4ub>(pSprites->m_Color)[uFreeIndex] = kWhite;
  XArrayOwn<XVector2f>(pSprites->m_Size)[uFreeIndex] = XVector2f{fHalfWidth, fHalfHeight};
  pSprites->m_bSpriteChanged = 1;
  // FreeToPool may have hidden the set when its last sprite left.
  SetHidden(pSprites, false);
  pSprites->Release();

  m_Position = XVector3f{0.0f, 0.0f, 0.0f};
  m_Rotation = XVector3f{0.0f, 0.0f, 0.0f};
  m_Scale = XVector3f{fHalfWidth, fHalfHeight, 0.0f};
  SetVisibleBit(true);
  m_uSpriteIndex = uFreeIndex;
  // Colour and frame must mirror the slot, because SetColour and SetFrame skip equal values. Were
  // frame 5 left from earlier use, SetFrame(5) would write nothing while the slot shows 0.
  m_Colour = kWhite;
  m_uFrame = 0;
  return 0;
}

uint8_t XBitmapInstance::GetSectionId() const {
  QEB_ASSERT(m_pDescriptor != 0);
  return m_pDescriptor ? m_pDescriptor->GetSectionId() : 0;
}

HRESULT XBitmapInstance::OnFinalRelease() {
  const HRESULT hr = XResourceInstance::OnFinalRelease();
  // The result is already in a local, so no member is read after the instance has been handed
  // over.
  XGraphicalResourceManager::FreeReleasedInstance(this);
  return hr;
}

HRESULT XBitmapInstance::FreeToPool() {
  using namespace XBitmapInstanceImpl;
  XBitmapDescriptor* pBitmap = Bitmap();
  // Set and flag list are fetched first, because the steps below drop the shape and give up the
  // descriptor. Testing the shape beforehand avoids a reported failure when there is none.
  XSpriteSet* pSprites = m_pSpriteShape ? HoldSprites() : nullptr;
  FlagList* pFlags = pBitmap && m_iLayerIndex >= 0 ? pBitmap->GetLayerFlags(m_iLayerIndex) : nullptr;
  if (pSprites) WriteSlot<uint8_t>(pSprites, pSprites->m_Enable, m_uSpriteIndex, 0, "uEnableCount > m_uSpriteIndex");
  if (m_pSpriteShape) m_pSpriteShape->Release();
  m_pSpriteShape = nullptr;
  if (pFlags && m_pDescriptor) pFlags->Clear(m_uSpriteIndex);
  // Asked after the own flag is cleared, so the answer concerns the other sprites only. The arrays
  // never shrink; the disabled slot waits for reuse.
  const bool bLast = pFlags && (pFlags->IsEmpty() || pFlags->FindSet() == FlagList::kNone);
  ReturnToDescriptor();
  if (pSprites) {
    if (bLast) SetHidden(pSprites, true);
    pSprites->Release();
  }
  // With no layer and no shape, a repeated call touches neither flag nor slot, which may belong to
  // another sprite by then.
  m_iLayerIndex = -1;
  return 0;
}

HRESULT XBitmapInstance::ApplyPosition(const XVector3f& v) {
  XSpriteSet* pSprites = HoldSprites();
  if (!pSprites) return E_FAIL;
  const HRESULT hr = XBitmapInstanceImpl::WriteSlot(pSprites, pSprites->m_Position, m_uSpriteIndex,
                                                    XCoord3f{v.x, v.y, v.z}, "uPositionCount > m_uSpriteIndex");
  pSprites->Release();
  return hr;
}

HRESULT XBitmapInstance::ApplyRotation(const XVector3f& v) {
  XSpriteSet* pSprites = HoldSprites();
  if (!pSprites) return E_FAIL;
  // The first rotation in a set creates the array with zero for all slots, so the other sprites
  // stay unturned. Only the z angle is stored.
  XBitmapInstanceImpl::MakeOptional(pSprites, pSprites->m_Rotation, 0.0f);
  const HRESULT hr = XBitmapInstanceImpl::WriteSlot(pSprites, pSprites->m_Rotation, m_uSpriteIndex, v.z,
                                                    "uRotationCount > m_uSpriteIndex");
  pSprites->Release();
  return hr;
}

HRESULT XBitmapInstance::ApplyScale(const XVector3f& v) {
  XSpriteSet* pSprites = HoldSprites();
  if (!pSprites) return E_FAIL;
  // The values become the size itself and are not multiplied by the frame's: a scale of 1 gives a
  // half extent of 1. z is ignored.
  const HRESULT hr = XBitmapInstanceImpl::WriteSlot(pSprites, pSprites->m_Size, m_uSpriteIndex, XVector2f{v.x, v.y},
                                                    "uScaleCount > m_uSpriteIndex");
  pSprites->Release();
  return hr;
}

HRESULT XBitmapInstance::OnVisibilityChanged(bool bVisible) {
  XSpriteSet* pSprites = HoldSprites();
  if (!pSprites) return E_FAIL;
  const HRESULT hr = XBitmapInstanceImpl::WriteSlot<uint8_t>(pSprites, pSprites->m_Enable, m_uSpriteIndex,
                                                             bVisible ? 1 : 0, "uEnableCount > m_uSpriteIndex");
  pSprites->Release();
  return hr;
}

HRESULT XBitmapInstance::ApplyMatrix(const XMatrix43f& m) {
  constexpr float kPi = 3.14159265f;
  float fAngle = 0.0f;
  if (m.m11 != 0.0f) {
    fAngle = XMath::Atan(m.m12 / m.m11);
    // Atan covers only the right half plane. For m11 = -1 and m12 = 1 it gives -45 degrees, and
    // adding 180 gives the true 135.
    if (m.m11 < 0.0f) fAngle += kPi;
  } else if (m.m12 != 0.0f) {
    // A vertical X row would divide by zero, so the angle is set directly from the sign of m12.
    fAngle = m.m12 > 0.0f ? kPi * 0.5f : -kPi * 0.5f;
  } else {
    // Without a direction in the X row there is no angle; the sprite shrinks to nothing and keeps
    // its old rotation and position.
    ApplyScale(XVector3f{0.0f, 0.0f, 0.0f});
    return 0;
  }
  HRESULT hr = ApplyRotation(XVector3f{0.0f, 0.0f, -fAngle});
  if (FAILED(hr)) return hr;
  hr = ApplyPosition(XVector3f{m.m41, m.m42, m.m43});
  if (FAILED(hr)) return hr;
  const float fX = XMath::Sqrt(m.m11 * m.m11 + m.m12 * m.m12 + m.m13 * m.m13);
  float fY = XMath::Sqrt(m.m21 * m.m21 + m.m22 * m.m22 + m.m23 * m.m23);
  // A mirrored matrix turns the sprite over.
  if (!(m.m22 * m.m11 - m.m21 * m.m12 > 0.0f)) fY = -fY;
  return ApplyScale(XVector3f{fX, fY, 0.0f});
}

HRESULT XBitmapInstance::SetColour(const XColor4ub& colour) {
  if (colour == m_Colour) return 0;
  m_Colour = colour;
  XSpriteSet* pSprites = HoldSprites();
  if (!pSprites) return E_FAIL;
  // White in all other slots keeps those sprites looking as they did without a colour array. A
  // sprite that stays white never causes the array to be made.
  XBitmapInstanceImpl::MakeOptional(pSprites, pSprites->m_Color, XBitmapInstanceImpl::kWhite);
  const HRESULT hr = XBitmapInstanceImpl::WriteSlot(pSprites, pSprites->m_Color, m_uSpriteIndex, colour,
                                                    "uColorCount > m_uSpriteIndex");
  pSprites->Release();
  return hr;
}

HRESULT XBitmapInstance::SetFrame(uint8_t uFrame) {
  if (uFrame == m_uFrame) return 0;
  m_uFrame = uFrame;
  XSpriteSet* pSprites = HoldSprites();
  if (!pSprites) return E_FAIL;
  const HRESULT hr = XBitmapInstanceImpl::WriteSlot(pSprites, pSprites->m_FrameNumber, m_uSpriteIndex, uFrame,
                                                    "uFrameCount > m_uSpriteIndex");
  pSprites->Release();
  return hr;
}

XOglTextureMap* XBitmapInstance::GetTexture() const {
  QEB_ASSERT(m_pSpriteShape != 0);
  XContainer* pShader = m_pSpriteShape ? m_pSpriteShape->m_pShader : nullptr;
  // Each link from shape to shader to texture to map is checked for null or class, so any gap
  // yields null. The pointer returned carries no added reference.
  if (!pShader || !pShader->GetClass()->IsKindOf(&XPsShaderInstance::c_class)) return nullptr;
  XPsTextureReference* pTexture = static_cast<XPsShaderInstance*>(pShader)->GetTexture(0);
  XContainer* pMap = pTexture ? pTexture->m_TextureMap : nullptr;
  return pMap && pMap->GetClass()->IsKindOf(&XOglTextureMap::c_class) ? static_cast<XOglTextureMap*>(pMap) : nullptr;
}

XImage* XBitmapInstance::GetImage() const {
  XOglTextureMap* pMap = GetTexture();
  return pMap ? pMap->m_Texture : nullptr;
}
