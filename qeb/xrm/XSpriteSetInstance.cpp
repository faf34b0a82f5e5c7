/*
 * Gives each sprite set instance its own copy of the template's shape, with an empty geometry and
 * a shader whose cell tables are private, and lets callers edit both. Initialise must succeed
 * before the editing methods have anything to work on, and FreeToPool drops the shape again.
 * Sprites are parallel arrays in the geometry: SetNumSprites sizes the required ones, and the
 * colour, rotation and size arrays appear when first asked for. The texture image stays shared
 * with the template until GetOwnImage copies the chain that leads to it.
 */
#include "qeb/xrm/XSpriteSetInstance.h"

#include "qeb/xbase/QebAssert.h"
#include "qeb/xctr/XFieldDescriptor.h"
#include "qeb/xmath/XColor.h"
#include "qeb/xmath/XCoord.h"
#include "qeb/xmath/XVector2.h"
#include "qeb/xrm/XGraphicalResourceManager.h"
#include "qeb/xrm/XSpriteSetDescriptor.h"
#include "qeb/xs/XNode.h"
#include "qeb/xs/XPsTexture.h"
#include "qeb/xs/XSActionMethods.h"
#include "qeb/xs/XSpriteSet.h"
#include "qeb/xs/XImage.h"
#include "qeb/xs/XTextureStage.h"

namespace XSpriteSetInstanceImpl {
template <class T>
T* As(XContainer* p) {
  // A checked cast: null for a null pointer or an object of another class, so callers need just
  // one test.
  return p && p->GetClass()->IsKindOf(&T::c_class) ? static_cast<T*>(p) : nullptr;
}

// Puts a new object (one reference, handed over) into a reference member.
template <class TSlot, class TObject>
void Replace(TSlot*& rSlot, TObject* pNew) {
  // No AddRef here: the caller's reference moves into the slot. A clone therefore needs an AddRef
  // before it is passed in.
  if (rSlot) rSlot->Release();
  rSlot = pNew;
}

// Bit 26 of the container flags word.
constexpr uint8_t kObjectFlagHidden = 0x04;
}  // namespace XSpriteSetInstanceImpl

XSpriteSetInstance::XSpriteSetInstance() { ++c_uConstructed; }

XSpriteSetInstance::~XSpriteSetInstance() {
  QEB_ASSERT(m_uRefs == 0);
  ReleaseShape();
  --c_uConstructed;
}

void XSpriteSetInstance::ReleaseShape() {
  if (m_pSpriteShape) m_pSpriteShape->Release();
  m_pSpriteShape = nullptr;
}

HRESULT XSpriteSetInstance::Initialise(XBaseResourceDescriptor* pDescriptor, const char* pszLayerNames,
                                       bool bRealtime) {
  using namespace XSpriteSetInstanceImpl;
  // The base part runs before the descriptor is checked, so it has been set up even when this
  // method returns E_FAIL.
  XGraphBasedInstance::Initialise(pDescriptor, pszLayerNames, bRealtime);
  QEB_ASSERT(pDescriptor != 0);
  if (!pDescriptor) return E_FAIL;
  QEB_ASSERT(pDescriptor->GetType() == kRDT_SpriteSet);
  QEB_ASSERT(pDescriptor->IsLoaded());
  if (pDescriptor->GetType() != kRDT_SpriteSet || !pDescriptor->GetClass()->IsKindOf(&XSpriteSetDescriptor::c_class))
    return E_FAIL;
  auto* pDesc = static_cast<XSpriteSetDescriptor*>(pDescriptor);
  SetDescriptor(pDesc);
  // A descriptor with the id "Coins" gives a root group named "Instance-S-Coins".
  const XString strName = XString("Instance-S-") + pDesc->GetId();
  if (!BuildRootGroup(strName.c_str(), false)) return E_FAIL;

  XShape* pTemplate = pDesc->GetShape();
  QEB_ASSERT(pTemplate && "pDesc->m_pShape");
  XPsTexFont* pTemplateShader = pTemplate ? As<XPsTexFont>(pTemplate->m_pShader) : nullptr;
  if (!pTemplate || !pTemplateShader) {
    QEB_ASSERT(pTemplateShader && "the template shader is a texture font");
    return E_FAIL;
  }
  // A shape left from an earlier use goes first. The new copy starts with the template's textures,
  // so the mark for a private image is cleared with it.
  ReleaseShape();
  m_bOwnImage = false;
  XContainer* pShapeCopy = pTemplate->Clone();
  if (!pShapeCopy) return E_FAIL;
  // The clone is given the one reference that m_pSpriteShape owns and ReleaseShape gives back.
  pShapeCopy->AddRef();
  m_pSpriteShape = static_cast<XShape*>(pShapeCopy);

  // An empty geometry of the template's kind.
  XContainer* pTemplateGeometry = pTemplate->m_pGeometry;
  XContainer* pGeometry = nullptr;
  // The two special kinds are tested by class; anything else, including a template without a
  // geometry, gets a plain sprite set.
  if (As<XBillboardSpriteSet>(pTemplateGeometry))
    pGeometry = XSNewContainer<XBillboardSpriteSet>();
  else if (As<XPlaneAlignedSpriteSet>(pTemplateGeometry))
    pGeometry = XSNewContainer<XPlaneAlignedSpriteSet>();
  else
    pGeometry = XSNewContainer<XSpriteSet>();
  // The shader copy with cell tables of its own.
  XContainer* pShader = pTemplateShader->Clone();
  if (pShader) pShader->AddRef();
  // Nothing has been put into the shape yet, so each object made so far is released by hand and
  // the shape copy is dropped.
  if (!pGeometry || !pShader) {
    if (pGeometry) pGeometry->Release();
    if (pShader) pShader->Release();
    ReleaseShape();
    return E_FAIL;
  }
  auto* pFont = static_cast<XPsTexFont*>(pShader);
  const uint32_t uCells = XArrayCount<XCoord2f>(pTemplateShader->m_CharCoords);
  const uint32_t uSizes = XArrayCount<XVector2f>(pTemplateShader->m_CharSizes);
  // Resizing to the template's own counts makes the copy's arrays private, so later cell edits do
  // not reach the template. If the memory cannot be had, the view is empty and the copy loop below
  // does nothing.
  XArrayView<XCoord2f> coords = XArrayResize<XCoord2f>(pFont->m_CharCoords, uCells);
  XArrayView<XVector2f> sizes = XArrayResize<XVector2f>(pFont->m_CharSizes, uSizes);
  for (uint32_t i = 0; i < coords.uCount; ++i) coords[i] = XArrayData<XCoord2f>(pTemplateShader->m_CharCoords)[i];
  for (uint32_t i = 0; i < sizes.uCount; ++i) sizes[i] = XArrayData<XVector2f>(pTemplateShader->m_CharSizes)[i];
  // Both references move into the shape, which replaces the geometry and shader it got from the
  // template.
  Replace(m_pSpriteShape->m_pGeometry, pGeometry);
  Replace(m_pSpriteShape->m_pShader, pShader);
  // The copy is culled into its shader's transparency class, as a
  // bitmap's layer shape is: a blended sprite among the transparent shapes.
  m_pSpriteShape->m_Flags = (m_pSpriteShape->m_Flags & ~6u) | (pFont->m_Flags & 6u);
  XSpriteSet* pSprites = static_cast<XSpriteSet*>(pGeometry);
  // The geometry has no sprites yet, so it starts hidden; SetNumSprites shows it once there is at
  // least one.
  pSprites->SetObjectFlags(static_cast<uint8_t>(pSprites->GetObjectFlags() | kObjectFlagHidden));
  XMFImpl::AppendInterface(m_pRootGroup, QEB_FIELD_OFFSET(XInteriorNode, m_Children),
                           static_cast<IXSerializable*>(static_cast<XContainer*>(m_pSpriteShape)));

  AttachRecordedLayers();
  SetVisibleBit(true);
  m_pOwner = nullptr;
  m_bTransformInSync = 1;
  m_bInitialised = true;
  // Matched by the decrement in FreeToPool, which m_bInitialised guards. The failing returns above
  // come before both lines, so they leave the count alone.
  ++c_uInitialised;
  return 0;
}

uint8_t XSpriteSetInstance::GetSectionId() const {
  QEB_ASSERT(m_pDescriptor != 0);
  return m_pDescriptor ? m_pDescriptor->GetSectionId() : 0;
}

HRESULT XSpriteSetInstance::OnFinalRelease() {
  // The base result is kept in a local, so nothing is read from the instance once the manager has
  // been given it.
  const HRESULT hr = XGraphBasedInstance::OnFinalRelease();
  XGraphicalResourceManager::FreeReleasedInstance(this);
  return hr;
}

HRESULT XSpriteSetInstance::FreeToPool() {
  ReturnToDescriptor();
  // The flag makes a second call harmless to the count, and covers an instance whose Initialise
  // failed.
  if (m_bInitialised) --c_uInitialised;
  m_bInitialised = false;
  ReleaseShape();
  return 0;
}

XSpriteSet* XSpriteSetInstance::GetSpriteSet() const {
  return m_pSpriteShape ? XSpriteSetInstanceImpl::As<XSpriteSet>(m_pSpriteShape->m_pGeometry) : nullptr;
}

XPsTexFont* XSpriteSetInstance::GetShader() const {
  return m_pSpriteShape ? XSpriteSetInstanceImpl::As<XPsTexFont>(m_pSpriteShape->m_pShader) : nullptr;
}

XSpriteSet* XSpriteSetInstance::EditSprites() {
  XSpriteSet* p = GetSpriteSet();
  QEB_ASSERT(p && "the geometry is a sprite set");
  if (p) {
    // The geometry is marked as changed when it is handed out, not when it is written. Code that
    // keeps a view for later should ask for it again before the next round of writes.
    p->SetChanged();
    p->m_bSpriteChanged = 1;
  }
  return p;
}

HRESULT XSpriteSetInstance::SetNumCells(uint32_t uCount) {
  XPsTexFont* pShader = GetShader();
  if (!pShader) return E_FAIL;
  // The two tables are parallel, one coordinate and one size per cell, so both get the same count.
  const XArrayView<XCoord2f> coords = XArrayResize<XCoord2f>(pShader->m_CharCoords, uCount);
  const XArrayView<XVector2f> sizes = XArrayResize<XVector2f>(pShader->m_CharSizes, uCount);
  // A null pointer means failure only for a count above zero, because an emptied array may have no
  // data.
  if (uCount && (!coords.pData || !sizes.pData)) return E_OUTOFMEMORY;
  pShader->SetChanged();
  return 0;
}

XArrayView<XCoord2f> XSpriteSetInstance::GetCharCoords() {
  XPsTexFont* pShader = GetShader();
  // The view points into the array itself, so take a new one after SetNumCells, which can move the
  // elements.
  return pShader ? XArrayOwn<XCoord2f>(pShader->m_CharCoords) : XArrayView<XCoord2f>{};
}

XArrayView<XVector2f> XSpriteSetInstance::GetCharSizes() {
  XPsTexFont* pShader = GetShader();
  return pShader ? XArrayOwn<XVector2f>(pShader->m_CharSizes) : XArrayView<XVector2f>{};
}

uint32_t XSpriteSetInstance::GetNumSprites() const {
  const XSpriteSet* p = GetSpriteSet();
  // The frame numbers stand for the sprite count, since SetNumSprites gives them one element per
  // sprite.
  return p ? XArrayCount<uint8_t>(p->m_FrameNumber) : 0;
}

HRESULT XSpriteSetInstance::SetNumSprites(uint32_t uCount) {
  XSpriteSet* p = GetSpriteSet();
  if (!p) {
    QEB_ASSERT(p && "the geometry is a sprite set");
    return E_FAIL;
  }
  // An unchanged count returns early and keeps the sprites as they are. Any other count resets
  // them all: going from 3 to 5 also puts the first three back to frame 0 and the default
  // position.
  if (XArrayCount<uint8_t>(p->m_FrameNumber) == uCount) return 0;
  const XArrayView<uint8_t> frames = XArrayResize<uint8_t>(p->m_FrameNumber, uCount);
  const XArrayView<XCoord3f> positions = XArrayResize<XCoord3f>(p->m_Position, uCount);
  const XArrayView<uint8_t> enables = XArrayResize<uint8_t>(p->m_Enable, uCount);
  // The optional arrays are emptied rather than resized, so none keeps the old length; their
  // getters make them again at the new count.
  XArrayResize<float>(p->m_Rotation, 0);
  XArrayResize<XVector2f>(p->m_Size, 0);
  XArrayResize<XColor4ub>(p->m_Color, 0);
  if (uCount && (!frames.pData || !positions.pData || !enables.pData)) return E_OUTOFMEMORY;
  for (uint32_t i = 0; i < uCount; ++i) {
    frames[i] = 0;
    positions[i] = XCoord3f{};
    enables[i] = 1;
  }
  // The hidden bit follows the count: flags 0x05 become 0x01 with sprites and stay 0x05 with none.
  // The other bits are kept.
  const uint8_t uFlags = p->GetObjectFlags();
  p->SetObjectFlags(static_cast<uint8_t>(uCount ? (uFlags & ~XSpriteSetInstanceImpl::kObjectFlagHidden)
                                                : (uFlags | XSpriteSetInstanceImpl::kObjectFlagHidden)));
  p->SetChanged();
  p->m_bSpriteChanged = 1;
  return 0;
}

XArrayView<uint8_t> XSpriteSetInstance::GetFrames() {
  XSpriteSet* p = EditSprites();
  return p ? XArrayOwn<uint8_t>(p->m_FrameNumber) : XArrayView<uint8_t>{};
}

XArrayView<uint8_t> XSpriteSetInstance::GetEnables() {
  XSpriteSet* p = EditSprites();
  return p ? XArrayOwn<uint8_t>(p->m_Enable) : XArrayView<uint8_t>{};
}

XArrayView<XCoord3f> XSpriteSetInstance::GetPositions() {
  XSpriteSet* p = EditSprites();
  return p ? XArrayOwn<XCoord3f>(p->m_Position) : XArrayView<XCoord3f>{};
}

namespace XSpriteSetInstanceImpl {
// The optional array, made one element per sprite when it is empty.
template <class T>
XArrayView<T> Optional(XSpriteSet* p, QebArray*& rMember) {
  if (!p) return {};
  // The enable array gives the length. With four sprites and no colours, the first GetColours
  // makes four elements; later calls return those four with their values kept.
  const uint32_t uSprites = XArrayCount<uint8_t>(p->m_Enable);
  if (uSprites == 0) return {};
  if (XArrayCount<T>(rMember) == 0) return XArrayResize<T>(rMember, uSprites);
  return XArrayOwn<T>(rMember);
}
}  // namespace XSpriteSetInstanceImpl

XArrayView<XColor4ub> XSpriteSetInstance::GetColours() {
  XSpriteSet* p = EditSprites();
  return p ? XSpriteSetInstanceImpl::Optional<XColor4ub>(p, p->m_Color) : XArrayView<XColor4ub>{};
}

XArrayView<float> XSpriteSetInstance::GetRotations() {
  XSpriteSet* p = EditSprites();
  return p ? XSpriteSetInstanceImpl::Optional<float>(p, p->m_Rotation) : XArrayView<float>{};
}

XArrayView<XVector2f> XSpriteSetInstance::GetSizes() {
  XSpriteSet* p = EditSprites();
  return p ? XSpriteSetInstanceImpl::Optional<XVector2f>(p, p->m_Size) : XArrayView<XVector2f>{};
}

HRESULT XSpriteSetInstance::SetPlaneAxes(const XVector3f& xAxis, const XVector3f& yAxis) {
  // Both setters test the same geometry, so one of the wrong class fails at the X axis and neither
  // axis is written.
  const HRESULT hr = SetPlaneXAxis(xAxis);
  return FAILED(hr) ? hr : SetPlaneYAxis(yAxis);
}

namespace XSpriteSetInstanceImpl {
XPlaneAlignedSpriteSet* Plane(XSpriteSet* p) {
  // A null p also ends here as null, so the setters can pass on the result of EditSprites without
  // a test of their own.
  XPlaneAlignedSpriteSet* pPlane = As<XPlaneAlignedSpriteSet>(p);
  QEB_ASSERT(pPlane && "the geometry is a plane-aligned sprite set");
  return pPlane;
}
}  // namespace XSpriteSetInstanceImpl

HRESULT XSpriteSetInstance::SetPlaneXAxis(const XVector3f& v) {
  XPlaneAlignedSpriteSet* p = XSpriteSetInstanceImpl::Plane(EditSprites());
  if (!p) return E_FAIL;
  p->m_PlaneXAxis = v;
  return 0;
}

HRESULT XSpriteSetInstance::SetPlaneYAxis(const XVector3f& v) {
  XPlaneAlignedSpriteSet* p = XSpriteSetInstanceImpl::Plane(EditSprites());
  if (!p) return E_FAIL;
  p->m_PlaneYAxis = v;
  return 0;
}

XOglTextureMap* XSpriteSetInstance::GetTexture() const {
  using namespace XSpriteSetInstanceImpl;
  QEB_ASSERT(m_pSpriteShape != 0);
  XPsShaderInstance* pShader = m_pSpriteShape ? As<XPsShaderInstance>(m_pSpriteShape->m_pShader) : nullptr;
  if (!pShader) return nullptr;
  // A texture set, when the shader has one, takes precedence over the shader's own list.
  // GetOwnImage follows the same rule, so both methods reach the same first texture.
  QebArray* pTextures = pShader->m_TextureSet ? pShader->m_TextureSet->m_Textures : pShader->m_Textures;
  const uint32_t nNumTextures = XSListCount(pTextures);
  QEB_ASSERT(nNumTextures > 0);
  if (nNumTextures == 0) return nullptr;
  auto* pReference = As<XPsTextureReference>(XSListEntry(pTextures, 0));
  return pReference ? As<XOglTextureMap>(pReference->m_TextureMap) : nullptr;
}

XImage* XSpriteSetInstance::GetImage() const {
  XOglTextureMap* pMap = GetTexture();
  return pMap ? pMap->m_Texture : nullptr;
}

XImage* XSpriteSetInstance::GetOwnImage() {
  using namespace XSpriteSetInstanceImpl;
  XPsShaderInstance* pShader = m_pSpriteShape ? As<XPsShaderInstance>(m_pSpriteShape->m_pShader) : nullptr;
  XOglTextureMap* pMap = GetTexture();
  if (!pShader || !pMap || !pMap->m_Texture) return nullptr;
  // The chain is copied once; later calls return the same image. The pointer carries no extra
  // reference for the caller.
  if (m_bOwnImage) return pMap->m_Texture;
  if (pShader->m_TextureSet) {
    // The set is the template's too: the instance takes a copy of it.
    XContainer* pSet = pShader->m_TextureSet->Clone();
    if (!pSet) return nullptr;
    pSet->AddRef();
    Replace(pShader->m_TextureSet, static_cast<XPsTextureReferenceSet*>(pSet));
  }
  // Picked after the set was replaced, so this is the list of the instance's own set and not the
  // template's.
  QebArray*& rTextures = pShader->m_TextureSet ? pShader->m_TextureSet->m_Textures : pShader->m_Textures;
  auto* pReference = As<XPsTextureReference>(XSListEntry(rTextures, 0));
  XContainer* pNewReference = pReference ? pReference->Clone() : nullptr;
  XContainer* pNewMap = pMap->Clone();
  XContainer* pNewImage = pMap->m_Texture->Clone();
  if (!pNewReference || !pNewMap || !pNewImage) {
    // The clones have no reference of their own yet, so AddRef followed by Release is what frees
    // those that were made.
    for (XContainer* p : {pNewReference, pNewMap, pNewImage})
      if (p) {
        p->AddRef();
        p->Release();
      }
    return nullptr;
  }
  pNewImage->AddRef();
  // The chain is linked from the inside out: image into map, map into reference. The shader sees
  // the new chain only when the finished reference is stored below.
  Replace(static_cast<XOglTextureMap*>(pNewMap)->m_Texture, static_cast<XImage*>(pNewImage));
  pNewMap->AddRef();
  Replace(static_cast<XPsTextureReference*>(pNewReference)->m_TextureMap, static_cast<XTextureMap*>(pNewMap));
  // The owner and the field offset must be chosen by the same test, as the offset is only valid
  // within that owner's class.
  XContainer* pOwner = pShader->m_TextureSet ? static_cast<XContainer*>(pShader->m_TextureSet) : pShader;
  const uint32_t uOffset = pShader->m_TextureSet ? QEB_FIELD_OFFSET(XPsTextureReferenceSet, m_Textures)
                                                 : QEB_FIELD_OFFSET(XPsShaderInstance, m_Textures);
  XMFImpl::SetInterface(pOwner, uOffset, static_cast<IXSerializable*>(pNewReference), 0);
  // Set only after the whole chain is in place, so a call that failed earlier can be tried again.
  m_bOwnImage = true;
  return static_cast<XImage*>(pNewImage);
}
