/*
 * Keeps a sprite sheet's frame layout, shader and scene nodes, and hands out pooled sprites that
 * draw through them. SerialiseIn or CopyFrom fills the layout, Load or CopyFrom sets the loaded
 * bit, and GetImage and ReplaceImage refuse to work without that bit. PrepareLayer builds a group,
 * shape and sprite set for a scene layer and records them in lists indexed by layer number;
 * CreateInstance and DestroyInstance then show or hide that group. ReleaseData undoes this by
 * walking m_LayerIndices, so a prepared layer has to be recorded there. The nodes and the shader
 * are counted by hand, and the render-state attributes are shared through c_States.
 */
#include "qeb/xrm/XBitmapDescriptor.h"

#include "qeb/stream/IXObjectStream.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/XLog.h"
#include "qeb/xctr/XFieldDescriptor.h"
#include "qeb/xctr/XMFImpl.h"
#include "qeb/xrm/SceneLayer.h"
#include "qeb/xrm/SceneScript.h"
#include "qeb/xrm/XBitmapInstance.h"
#include "qeb/xrm/XGraphicalResourceManager.h"
#include "qeb/xrm/XSharedRenderStates.h"
#include "qeb/xrm/XrmUnit.h"
#include "qeb/xs/XNode.h"
#include "qeb/xs/XSActionMethods.h"
#include "qeb/xs/XSpriteSet.h"
#include "qeb/xbase/ComponentRegistry.h"
#include "qeb/xs/XAttribute.h"
#include "qeb/xs/XCustomizeTexturesAction.h"
#include "qeb/xs/XImage.h"
#include "qeb/xs/XResourceManager.h"
#include "qeb/xs/XSClassIds.h"
#include "qeb/xs/XPsTexture.h"
#include "qeb/xs/XShader.h"
#include "qeb/xs/XTextureStage.h"

namespace {
// Bit 26 of the container flags word.
constexpr uint8_t kBitmapObjectFlagHidden = 0x04;
}  // namespace

static const QebClassInfo s_XBitmapDescriptorInfo = {"XBitmapDescriptor",
                                                     0,
                                                     sizeof(XBitmapDescriptor),
                                                     &CLSID_XBitmapDescriptor,
                                                     &g_XrmUnit,
                                                     0,
                                                     0,
                                                     0,
                                                     nullptr,
                                                     nullptr};
// The descriptor records stand alone (each is its own base), as the base
// descriptor's does.
QebClass XBitmapDescriptor::c_class(&s_XBitmapDescriptorInfo, &XBitmapDescriptor::c_class,
                                    &QebCreateTracked<XBitmapDescriptor>, kCategoryObject, nullptr);

// Pairs with the Release in the destructor; the shared states live as long as some descriptor
// still holds them.
XBitmapDescriptor::XBitmapDescriptor() { c_States.Acquire(); }

// After ReleaseData the lists are empty and the loops do nothing. Otherwise just the lists' own
// references are dropped here; taking groups out of their scene layers is the work of ReleaseData.
// The shared states go last, once the shader that may carry them has been let go.
XBitmapDescriptor::~XBitmapDescriptor() {
  for (XShape* p : m_ShapeList)
    if (p) p->Release();
  for (XGroup* p : m_GroupList)
    if (p) p->Release();
  SetSpriteShader(nullptr);
  c_States.Release();
}

XAttribute* XBitmapDescriptor::GetSharedDepthTest(bool bLessEqual) { return c_States.GetDepthTest(bLessEqual); }
XAttribute* XBitmapDescriptor::GetSharedZWrite(bool bEnable) { return c_States.GetZWrite(bEnable); }
XAttribute* XBitmapDescriptor::GetSharedBlend(bool bAdditive) { return c_States.GetBlend(bAdditive); }

HRESULT XBitmapDescriptor::SerialiseOut(IXObjectOutputStream* pStream) {
  HRESULT hr = XBaseResourceDescriptor::SerialiseOut(pStream);
  if (FAILED(hr)) return hr;
  hr = pStream->WriteUint32(m_uBitmapDescVersion, "BitmapDescVersion", false);
  // A descriptor without a shader writes a null object, so the field is present either way and the
  // fields after it keep their place.
  if (SUCCEEDED(hr))
    hr = pStream->WriteObject(m_pShader ? static_cast<IXSerializable*>(m_pShader) : nullptr, "SpriteShader");
  if (SUCCEEDED(hr)) hr = pStream->WriteUint16(m_ImageWidth, "ImageWidth", false);
  if (SUCCEEDED(hr)) hr = pStream->WriteUint16(m_ImageHeight, "ImageHeight", false);
  if (SUCCEEDED(hr)) hr = pStream->WriteInt8(-1, "SceneIndex", false);
  // The order of this array is the stored order and must match the one in SerialiseIn; swapping
  // two entries on one side would exchange their values without an error, as they are all 16-bit.
  const uint16_t* const apLayout[6] = {&m_Flags, &m_FramesAcross, &m_FramesUp, &m_FrameWidth, &m_FrameHeight,
                                       &m_NumFrames};
  if (SUCCEEDED(hr)) hr = WriteFrameLayout(pStream, apLayout);
  return FAILED(hr) ? hr : 0;
}

HRESULT XBitmapDescriptor::SerialiseIn(IXObjectInputStream* pStream) {
  HRESULT hr = XBaseResourceDescriptor::SerialiseIn(pStream);
  if (FAILED(hr)) return hr;
  hr = pStream->ReadUint32(&m_uBitmapDescVersion, "BitmapDescVersion");
  // Another version is reported, but reading goes on with the same fields.
  QEB_ASSERT(FAILED(hr) || m_uBitmapDescVersion == kBitmapDescriptorVersion);
  IXSerializable* pShader = nullptr;
  // The object read arrives with a reference that belongs to this method. SetSpriteShader takes
  // its own, so the Release below is due whether the shader was kept or dropped.
  if (SUCCEEDED(hr)) hr = pStream->ReadObject(&pShader, "SpriteShader", 0);
  if (pShader) {
    // Anything but a sprite shader is reported and dropped rather than
    // taken for one.
    if (pShader->GetClass()->IsKindOf(&XPsTexFont::c_class))
      SetSpriteShader(static_cast<XPsTexFont*>(XContainerFromUnknown(pShader)));
    else
      QEB_ASSERT(pShader->GetClass()->IsKindOf(&XPsTexFont::c_class));
    pShader->Release();
  }
  int8_t iSceneIndex = -1;
  if (SUCCEEDED(hr)) hr = pStream->ReadUint16(&m_ImageWidth, "ImageWidth");
  if (SUCCEEDED(hr)) hr = pStream->ReadUint16(&m_ImageHeight, "ImageHeight");
  // Read to keep the stream in step with SerialiseOut, which writes -1 here; the value is not
  // kept.
  if (SUCCEEDED(hr)) hr = pStream->ReadInt8(&iSceneIndex, "SceneIndex");
  uint16_t* const apLayout[6] = {&m_Flags, &m_FramesAcross, &m_FramesUp, &m_FrameWidth, &m_FrameHeight, &m_NumFrames};
  if (SUCCEEDED(hr)) hr = ReadFrameLayout(pStream, apLayout);
  // Needs m_pShader set, and runs after the last field so that a failed read prepares nothing.
  if (SUCCEEDED(hr) && m_pShader) PrepareTransparency(pStream, m_pShader);
  return FAILED(hr) ? hr : 0;
}

HRESULT XBitmapDescriptor::CopyFrom(XBaseResourceDescriptor* pOther) {
  QEB_ASSERT(pOther && pOther->GetType() == kRDT_Bitmap);
  if (!pOther || pOther->GetType() != kRDT_Bitmap) return E_FAIL;
  auto* pBitmap = static_cast<XBitmapDescriptor*>(pOther);
  // The image size is not copied, so the division below applies the other bitmap's layout to this
  // bitmap's own sheet.
  m_FrameHeight = pBitmap->m_FrameHeight;
  m_FrameWidth = pBitmap->m_FrameWidth;
  m_FramesAcross = pBitmap->m_FramesAcross;
  m_FramesUp = pBitmap->m_FramesUp;
  m_NumFrames = pBitmap->m_NumFrames;
  m_Flags = pBitmap->m_Flags;
  SetLoaded(true);
  // A zero divisor would crash the derivation: it is reported and the
  // copied values stay.
  if (m_Flags & kFlagFrameCountsGiven) {
    QEB_ASSERT(m_FramesAcross != 0 && m_FramesUp != 0);
    if (m_FramesAcross != 0 && m_FramesUp != 0) {
      m_FrameWidth = static_cast<uint16_t>(m_ImageWidth / m_FramesAcross);
      m_FrameHeight = static_cast<uint16_t>(m_ImageHeight / m_FramesUp);
    }
  } else {
    // Here the frame size is given and the counts follow: a 256 by 128 image with 64 by 32 frames
    // gives 4 across and 4 up. The division drops a remainder, so a width of 100 with frames of 32
    // gives 3 across. m_NumFrames stays as copied in both cases.
    QEB_ASSERT(m_FrameWidth != 0 && m_FrameHeight != 0);
    if (m_FrameWidth != 0 && m_FrameHeight != 0) {
      m_FramesAcross = static_cast<uint16_t>(m_ImageWidth / m_FrameWidth);
      m_FramesUp = static_cast<uint16_t>(m_ImageHeight / m_FrameHeight);
    }
  }
  ApplyRenderStates();
  return 0;
}

// Turns the flag bits into attributes on the shader. Flags of 0x12, for example, select the
// less-equal depth test and additive blending and leave z-writing off. Each switch writes back the
// bit it was chosen by, so m_Flags comes out with the same value.
void XBitmapDescriptor::ApplyRenderStates() {
  SetDepthTest((m_Flags & kFlagDepthLessEqual) != 0);
  SetZWrite((m_Flags & kFlagZWrite) != 0);
  SetAdditiveBlend((m_Flags & kFlagAdditive) != 0);
}

// The shader and layout come from SerialiseIn, so this just sets the loaded bit. CopyFrom sets the
// same bit, so a Load after it is reported and fails, until ReleaseData clears the bit.
HRESULT XBitmapDescriptor::Load() { return LoadOnce(); }

HRESULT XBitmapDescriptor::PostLoad() { return PostLoadWhenLoaded(); }

HRESULT XBitmapDescriptor::ReleaseData() {
  const bool m_bLoaded = IsLoaded();  // the report names the state
  QEB_ASSERT(m_bLoaded);
  SetLoaded(false);
  // Without a manager, script or layer there is no parent to detach from; the loop skips that
  // layer and the lists are still released below.
  XGraphicalResourceManager* pGrm = XGraphicalResourceManager::c_pTheInstance;
  SceneScript* pScript = pGrm ? pGrm->GetSceneScript() : nullptr;
  for (const int32_t iLayerIndex : m_LayerIndices) {
    SceneLayer* pLayer = pScript && iLayerIndex >= 0 ? pScript->GetLayer(static_cast<uint32_t>(iLayerIndex)) : nullptr;
    XGroup* pParent = pLayer ? pLayer->GetGroup() : nullptr;
    XGroup* pOwn = static_cast<size_t>(iLayerIndex) < m_GroupList.size() ? m_GroupList[iLayerIndex] : nullptr;
    if (!pParent || !pOwn) continue;
    // Removal works by position, so the group is first looked up by pointer among the parent's
    // children. Other nodes may share that parent, and the position can have changed since
    // PrepareLayer appended the group. This has to come before the lists are released, as the
    // search compares against m_GroupList.
    const uint32_t uNumChildren = XSListCount(pParent->m_Children);
    uint32_t uChildIndex = 0;
    while (uChildIndex < uNumChildren &&
           XSListEntry(pParent->m_Children, uChildIndex) != static_cast<XContainer*>(pOwn))
      ++uChildIndex;
    QEB_ASSERT(uChildIndex < uNumChildren);
    if (uChildIndex < uNumChildren)
      XMFImpl::RemoveInterfaces(pParent, QEB_FIELD_OFFSET(XInteriorNode, m_Children), uChildIndex, 1);
  }
  // Drops the creation references that PrepareLayer left with the lists. Clearing the lists
  // afterwards lets PrepareLayer build the layers anew, since it takes a non-null shape as proof
  // that a layer is ready.
  for (XShape* p : m_ShapeList)
    if (p) p->Release();
  for (XGroup* p : m_GroupList)
    if (p) p->Release();
  m_ShapeList.clear();
  m_GroupList.clear();
  m_FlagLists.clear();
  m_LayerIndices.clear();
  SetSpriteShader(nullptr);
  return 0;
}

// The header declares this instantiation extern, so the pool's code for bitmaps is generated here;
// without this line its users would not link.
template class XResourceKindPool<XBitmapInstance, kRDT_Bitmap>;

HRESULT XBitmapDescriptor::CreateInstance(XResourceInstance*& rpInstance, const char* pszLayerNames,
                                          bool bRealtime) {
  const HRESULT hr = CreatePooledInstance(GetPool(), rpInstance, pszLayerNames, bRealtime);
  if (FAILED(hr) || !rpInstance) return hr;
  // A sprite without a layer has a negative index, which SetLayerGroupHidden ignores.
  SetLayerGroupHidden(static_cast<XBitmapInstance*>(rpInstance)->GetLayerIndex(), false);
  return hr;
}

HRESULT XBitmapDescriptor::DestroyInstance(XResourceInstance* pInstance) {
  // Read before the instance goes back to the pool, where its layer may no longer be known.
  const int32_t iLayerIndex = pInstance ? static_cast<XBitmapInstance*>(pInstance)->GetLayerIndex() : -1;
  const HRESULT hr = DestroyPooledInstance(GetPool(), pInstance);
  // Looked at after the destruction, so that the slot of the departing sprite no longer counts. An
  // empty list or one with no bit set means that no sprite uses the layer; the group is then
  // hidden but kept for the next one.
  if (FlagList* pFlags = iLayerIndex >= 0 && static_cast<size_t>(iLayerIndex) < m_FlagLists.size()
                             ? &m_FlagLists[iLayerIndex]
                             : nullptr;
      pFlags && (pFlags->IsEmpty() || pFlags->FindSet() == FlagList::kNone))
    SetLayerGroupHidden(iLayerIndex, true);
  return hr;
}

int32_t XBitmapDescriptor::GetFirstInstancePosition() const { return FirstPooledPosition(GetPool()); }

XResourceInstance* XBitmapDescriptor::GetNextInstance(int32_t& rPos) const {
  return NextPooledInstance(GetPool(), rPos);
}

// Changes just the hidden bit and keeps the others: flags of 0x05 become 0x01 when shown and 0x05
// again when hidden. A negative index or a layer without a group changes nothing.
void XBitmapDescriptor::SetLayerGroupHidden(int32_t iLayerIndex, bool bHidden) {
  if (iLayerIndex < 0) return;
  QEB_ASSERT(iLayerIndex < (int32_t)m_GroupList.size());
  XGroup* pGroup = static_cast<size_t>(iLayerIndex) < m_GroupList.size() ? m_GroupList[iLayerIndex] : nullptr;
  if (!pGroup) return;
  const uint8_t uFlags = pGroup->GetObjectFlags();
  pGroup->SetObjectFlags(static_cast<uint8_t>(bHidden ? (uFlags | kBitmapObjectFlagHidden) : (uFlags & ~kBitmapObjectFlagHidden)));
}

// Null also for an index inside the list whose layer was never prepared, as the list is padded
// with nulls up to the highest prepared layer. The pointer is lent without a reference.
XShape* XBitmapDescriptor::GetLayerShape(int32_t iLayerIndex) const {
  QEB_ASSERT(iLayerIndex < (int32_t)m_ShapeList.size());
  return iLayerIndex >= 0 && static_cast<size_t>(iLayerIndex) < m_ShapeList.size() ? m_ShapeList[iLayerIndex]
                                                                                      : nullptr;
}

XGroup* XBitmapDescriptor::GetLayerGroup(int32_t iLayerIndex) const {
  QEB_ASSERT(iLayerIndex < (int32_t)m_GroupList.size());
  return iLayerIndex >= 0 && static_cast<size_t>(iLayerIndex) < m_GroupList.size() ? m_GroupList[iLayerIndex]
                                                                                      : nullptr;
}

// The pointer leads into the vector, so a PrepareLayer that grows the list, or ReleaseData, makes
// it invalid; fetch it again after either.
FlagList* XBitmapDescriptor::GetLayerFlags(int32_t iLayerIndex) {
  return iLayerIndex >= 0 && static_cast<size_t>(iLayerIndex) < m_FlagLists.size() ? &m_FlagLists[iLayerIndex]
                                                                                      : nullptr;
}

bool XBitmapDescriptor::PrepareLayer(int32_t iLayerIndex) {
  if (iLayerIndex < 0) return false;
  // A layer that has its shape is left alone, so repeated calls neither add a second group to the
  // scene nor record the index twice.
  if (static_cast<size_t>(iLayerIndex) < m_ShapeList.size() && m_ShapeList[iLayerIndex]) return true;
  XGraphicalResourceManager* pGrm = XGraphicalResourceManager::c_pTheInstance;
  SceneScript* pScript = pGrm ? pGrm->GetSceneScript() : nullptr;
  SceneLayer* pLayer = pScript ? pScript->GetLayer(static_cast<uint32_t>(iLayerIndex)) : nullptr;
  XGroup* pParent = pLayer ? pLayer->GetGroup() : nullptr;
  QEB_ASSERT(pParent && m_pShader && "the bitmap's layer group");
  if (!pParent || !m_pShader) return false;
  // The lists are indexed by layer number: preparing layer 3 on empty lists makes four entries,
  // with 0 to 2 left null.
  const size_t uSize = static_cast<size_t>(iLayerIndex) + 1;
  if (m_ShapeList.size() < uSize) m_ShapeList.resize(uSize, nullptr);
  if (m_GroupList.size() < uSize) m_GroupList.resize(uSize, nullptr);
  if (m_FlagLists.size() < uSize) m_FlagLists.resize(uSize);
  XShape* pShape = XSNewContainer<XShape>();
  XGroup* pGroup = XSNewContainer<XGroup>();
  XSpriteSet* pSprites = XSNewContainer<XSpriteSet>();
  // If one of the three cannot be made, those that were are released and the layer's entries stay
  // null, so a later call tries again.
  if (!pShape || !pGroup || !pSprites) {
    for (XContainer* p : {static_cast<XContainer*>(pShape), static_cast<XContainer*>(pGroup),
                          static_cast<XContainer*>(pSprites)})
      if (p) p->Release();
    return false;
  }
  pShape->m_Name = GetId();
  pGroup->m_Name = GetId();
  // The shape's pointer is assigned directly, so the reference it holds is added by hand.
  m_pShader->AddRef();
  pShape->m_pShader = m_pShader;
  pShape->m_pGeometry = pSprites;  // the creation reference passes on
  // The shape is culled into its shader's transparency class: a blended
  // sheet among the layer's transparent shapes.
  pShape->m_Flags = (pShape->m_Flags & ~6u) | (m_pShader->m_Flags & 6u);
  // The shape goes into its group before the group goes into the scene layer, so the scene
  // receives a finished branch.
  XMFImpl::AppendInterface(pGroup, QEB_FIELD_OFFSET(XInteriorNode, m_Children),
                           static_cast<IXSerializable*>(static_cast<XContainer*>(pShape)));
  XMFImpl::AppendInterface(pParent, QEB_FIELD_OFFSET(XInteriorNode, m_Children),
                           static_cast<IXSerializable*>(static_cast<XContainer*>(pGroup)));
  m_ShapeList[iLayerIndex] = pShape;  // the creation references are the lists'
  m_GroupList[iLayerIndex] = pGroup;
  m_FlagLists[iLayerIndex].Reset();
  // ReleaseData finds the groups to detach through this list; a layer missing from it would keep
  // its group in the scene.
  m_LayerIndices.push_back(iLayerIndex);
  return true;
}

// The map is lent without a reference, and ReplaceImage swaps it for a new one, so fetch it again
// after a replacement. Not being loaded is an ordinary answer here and is not reported.
XOglTextureMap* XBitmapDescriptor::GetImage() const {
  if (!IsLoaded()) return nullptr;
  QEB_ASSERT(m_pShader != 0);
  if (!m_pShader) return nullptr;
  XPsTextureReference* pTexture = m_pShader->GetTexture(0);
  const uint32_t uNumTextures = pTexture ? 1u : 0u;
  QEB_ASSERT(uNumTextures > 0);
  if (!pTexture || !pTexture->m_TextureMap) return nullptr;
  if (!pTexture->m_TextureMap->GetClass()->IsKindOf(&XOglTextureMap::c_class)) {
    QEB_ASSERT(pTexture->m_TextureMap->GetClass()->IsKindOf(&XOglTextureMap::c_class));
    return nullptr;
  }
  return static_cast<XOglTextureMap*>(pTexture->m_TextureMap);
}

HRESULT XBitmapDescriptor::SetDepthTest(bool bLessEqual) {
  return XSharedRenderStates::Switch(m_pShader, "m_pShader != 0", GetSharedDepthTest(bLessEqual), m_Flags,
                                     kFlagDepthLessEqual, bLessEqual);
}

HRESULT XBitmapDescriptor::SetZWrite(bool bEnable) {
  return XSharedRenderStates::Switch(m_pShader, "m_pShader != 0", GetSharedZWrite(bEnable), m_Flags, kFlagZWrite,
                                     bEnable);
}

HRESULT XBitmapDescriptor::SetAdditiveBlend(bool bAdditive) {
  return XSharedRenderStates::Switch(m_pShader, "m_pShader != 0", GetSharedBlend(bAdditive), m_Flags, kFlagAdditive,
                                     bAdditive);
}

HRESULT XBitmapDescriptor::ReplaceImage(const char* pszName) {
  if (!IsLoaded() || !m_pShader || !pszName) return E_FAIL;
  XResourceManager* pResources = XResourceManager::GetInstance();
  XImage* pImage = nullptr;
  // From here on the method owns a reference on the image, which the failure exit below has to
  // give back.
  if (!pResources || FAILED(pResources->GetImage(pszName, &pImage)) || !pImage) return E_FAIL;
  XPsTextureReference* pTexture = m_pShader->GetTexture(0);
  const uint32_t nNumTextures = pTexture ? 1u : 0u;
  QEB_ASSERT(nNumTextures > 0);
  // A new map is made only when there is an old one to copy its settings from.
  IXUnknown* pUnknown = pTexture && pTexture->m_TextureMap ? QebCreateObject(CLSID_XOglTextureMap) : nullptr;
  if (!pUnknown) {
    pImage->Release();
    return E_FAIL;
  }
  pUnknown->AddRef();
  auto* pNew = static_cast<XOglTextureMap*>(XContainerFromUnknown(pUnknown));
  XTextureMap* pOld = pTexture->m_TextureMap;
  // The class must match exactly for CopyFrom; for any other class the fields are copied one by
  // one, pairing equal indices up to the size of the new map's field list.
  if (pOld->GetClass() == &XOglTextureMap::c_class) {
    pNew->CopyFrom(pOld);
  } else {
    for (uint32_t i = 0; i < pNew->GetContainerClass()->GetFieldListSize(); ++i) pNew->CopyField(i, pOld, i);
  }
  // The copy may have brought the old picture along, so that reference is dropped before the
  // pointer is overwritten.
  if (pNew->m_Texture) pNew->m_Texture->Release();
  pNew->m_Texture = pImage;  // the manager's reference passes on
  pTexture->m_TextureMap = pNew;  // the creation reference passes on
  pTexture->m_DataModified = 1;
  // Released last, since the settings were copied from it and the texture reference pointed to it
  // until now.
  pOld->Release();
  if (!(m_Flags & kFlagKeepSampling)) {
    if (IXUnknown* pAction = QebCreateObject(CLSID_XCustomizeTexturesAction)) {
      pAction->AddRef();
      auto* pCustomise = static_cast<XCustomizeTexturesAction*>(static_cast<IXAction*>(pAction));
      pCustomise->SetMipMapTextureMaps(true);
      pCustomise->SetRemapFilters(true);
      for (const int32_t eFrom : {kFilterModeNone, kFilterModeNearest}) {
        pCustomise->SetMagFilterMapping(eFrom, kFilterModeLinear);
        pCustomise->SetMinFilterMapping(eFrom, kFilterModeLinear);
      }
      // Mip filtering ends at nearest even where it was linear, while none and nearest become
      // linear for magnifying and minifying.
      for (const int32_t eFrom : {kFilterModeNone, kFilterModeNearest, kFilterModeLinear})
        pCustomise->SetMipFilterMapping(eFrom, kFilterModeNearest);
      pCustomise->SetOverrideAnisotropy(true);
      pCustomise->SetMaxAnisotropy(1.0f);
      // Applied to the new map alone. If the action cannot be created, the map keeps the copied
      // sampling and the replacement still succeeds.
      pCustomise->Apply(pNew);
      pAction->Release();
    }
  }
  // Comes after the old map has been released, so this texture no longer holds on to the previous
  // image.
  pResources->Purge(false);
  return 0;
}

// The new shader is counted before the old one is released; in the other order, setting the same
// shader again could destroy it in between. Null just drops the current one.
void XBitmapDescriptor::SetSpriteShader(XPsTexFont* pShader) {
  if (pShader) pShader->AddRef();
  if (m_pShader) m_pShader->Release();
  m_pShader = pShader;
}
