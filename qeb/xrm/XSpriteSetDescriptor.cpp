/*
 * Reads, writes and sets up a sprite set template, and hands out its instances through the pool
 * helpers. The template shape arrives in one of two ways: SerialiseIn reads it from a stream, or
 * CopyFrom finds it in the group that SetGroup stored earlier. The flags word records the render
 * states, and the three switches keep it in step with the shape's shader. Each descriptor counts
 * as one user of the shared states from its constructor to its destructor.
 */
#include "qeb/xrm/XSpriteSetDescriptor.h"

#include "qeb/stream/IXObjectStream.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/XLog.h"
#include "qeb/xctr/QebArray.h"
#include "qeb/xrm/XGraphicalResourceManager.h"
#include "qeb/xrm/XSpriteSetInstance.h"
#include "qeb/xrm/XrmUnit.h"
#include "qeb/xs/XNode.h"
#include "qeb/xs/XPsShaderInstance.h"
#include "qeb/xs/XPsTexture.h"
#include "qeb/xs/XTextureStage.h"

static const QebClassInfo s_XSpriteSetDescriptorInfo = {"XSpriteSetDescriptor",
                                                        0,
                                                        sizeof(XSpriteSetDescriptor),
                                                        &CLSID_XSpriteSetDescriptor,
                                                        &g_XrmUnit,
                                                        0,
                                                        0,
                                                        0,
                                                        nullptr,
                                                        nullptr};
// The descriptor records stand alone (each is its own base), as the base
// descriptor's does.
QebClass XSpriteSetDescriptor::c_class(&s_XSpriteSetDescriptorInfo, &XSpriteSetDescriptor::c_class,
                                       &QebCreateTracked<XSpriteSetDescriptor>, kCategoryObject, nullptr);

XSpriteSetDescriptor::XSpriteSetDescriptor() { c_States.Acquire(); }

// Drops both references, then gives up the use of the shared states that the constructor took.
XSpriteSetDescriptor::~XSpriteSetDescriptor() {
  SetShape(nullptr);
  SetGroup(nullptr);
  c_States.Release();
}

void XSpriteSetDescriptor::SetShape(XShape* pShape) {
  // The new reference is taken before the old one is dropped, so setting the shape already held
  // cannot destroy it. SetGroup keeps the same order.
  if (pShape) pShape->AddRef();
  if (m_pShape) m_pShape->Release();
  m_pShape = pShape;
}

void XSpriteSetDescriptor::SetGroup(IXSerializable* pGroup) {
  if (pGroup) pGroup->AddRef();
  if (m_pGroup) m_pGroup->Release();
  m_pGroup = pGroup;
}

// Null both without a shape and for a shape that has no shader, so the switches return E_FAIL in
// either case.
XContainer* XSpriteSetDescriptor::ShapeShader() const { return m_pShape ? m_pShape->m_pShader : nullptr; }

HRESULT XSpriteSetDescriptor::SerialiseOut(IXObjectOutputStream* pStream) {
  HRESULT hr = XBaseResourceDescriptor::SerialiseOut(pStream);
  if (FAILED(hr)) return hr;
  hr = pStream->WriteUint32(m_uSpriteSetDescVersion, "SpriteSetDescVersion", false);
  if (SUCCEEDED(hr)) hr = pStream->WriteObject(m_pGroup, "SpriteSetGroup");
  if (SUCCEEDED(hr))
    hr = pStream->WriteObject(m_pShape ? static_cast<IXSerializable*>(m_pShape) : nullptr, "SpriteSetShape");
  if (SUCCEEDED(hr)) hr = pStream->WriteInt8(-1, "SceneIndex", false);
  // SerialiseIn lists the same six fields in the same order; a change to one list needs the same
  // change in the other.
  const uint16_t* const apLayout[6] = {&m_Flags, &m_FramesAcross, &m_FramesUp, &m_FrameWidth, &m_FrameHeight,
                                       &m_NumFrames};
  if (SUCCEEDED(hr)) hr = WriteFrameLayout(pStream, apLayout);
  return FAILED(hr) ? hr : 0;
}

HRESULT XSpriteSetDescriptor::SerialiseIn(IXObjectInputStream* pStream) {
  HRESULT hr = XBaseResourceDescriptor::SerialiseIn(pStream);
  if (FAILED(hr)) return hr;
  hr = pStream->ReadUint32(&m_uSpriteSetDescVersion, "SpriteSetDescVersion");
  // A version other than 1 is reported but does not change hr, so reading goes on. A failed read
  // is not checked, as there is no version to judge.
  QEB_ASSERT(FAILED(hr) || m_uSpriteSetDescVersion == kSpriteSetDescriptorVersion);
  IXSerializable* pObject = nullptr;
  if (SUCCEEDED(hr)) hr = pStream->ReadObject(&pObject, "SpriteSetGroup", 0);
  SetGroup(pObject);
  // SetGroup took a reference of its own, so the one received from ReadObject is given back. The
  // shape below is handled the same way.
  if (pObject) pObject->Release();
  pObject = nullptr;
  if (SUCCEEDED(hr)) hr = pStream->ReadObject(&pObject, "SpriteSetShape", 0);
  if (pObject) {
    // Anything but a shape is reported and dropped rather than taken for one.
    if (pObject->GetClass()->IsKindOf(&XShape::c_class))
      SetShape(static_cast<XShape*>(XContainerFromUnknown(pObject)));
    else
      QEB_ASSERT(pObject->GetClass()->IsKindOf(&XShape::c_class));
    pObject->Release();
  }
  // Read to get past the field in the stream; the value is not kept.
  int8_t iSceneIndex = -1;
  if (SUCCEEDED(hr)) hr = pStream->ReadInt8(&iSceneIndex, "SceneIndex");
  uint16_t* const apLayout[6] = {&m_Flags, &m_FramesAcross, &m_FramesUp, &m_FrameWidth, &m_FrameHeight, &m_NumFrames};
  if (SUCCEEDED(hr)) hr = ReadFrameLayout(pStream, apLayout);
  // Runs last because it needs the group, and only when every field was read.
  if (SUCCEEDED(hr)) PrepareTransparency(pStream, m_pGroup);
  return FAILED(hr) ? hr : 0;
}

// Only plain values come from pOther. The shape comes from this descriptor's own group, so
// SetGroup has to be called first.
HRESULT XSpriteSetDescriptor::CopyFrom(XBaseResourceDescriptor* pOther) {
  QEB_ASSERT(pOther && pOther->GetType() == kRDT_SpriteSet);
  if (!pOther || pOther->GetType() != kRDT_SpriteSet) return E_FAIL;
  auto* pSource = static_cast<XSpriteSetDescriptor*>(pOther);
  m_FrameWidth = pSource->m_FrameWidth;
  m_FrameHeight = pSource->m_FrameHeight;
  m_NumFrames = pSource->m_NumFrames;
  m_Flags = pSource->m_Flags;
  // Set before the shape is looked up, so the descriptor counts as loaded even when one of the
  // checks below returns E_FAIL.
  SetLoaded(true);
  XContainer* pChildObject = OnlyChildOf(m_pGroup);
  if (!pChildObject) return E_FAIL;
  if (!pChildObject->GetClass()->IsKindOf(&XShape::c_class)) {
    QEB_ASSERT(pChildObject && pChildObject->GetClass()->IsKindOf(&XShape::c_class));
    return E_FAIL;
  }
  SetShape(static_cast<XShape*>(pChildObject));
  // The switches work on the template shape's shader, so they must follow SetShape. Each writes
  // back the bit it was given, which leaves m_Flags as copied: 0x13 selects less-equal, Z writes
  // on and additive blending, while 0 selects always, writes off and alpha blending.
  SetDepthTest((m_Flags & kFlagDepthLessEqual) != 0);
  SetZWrite((m_Flags & kFlagZWrite) != 0);
  SetAdditiveBlend((m_Flags & kFlagAdditive) != 0);
  XContainer* pShader = ShapeShader();
  // Repeat addressing is only ever switched on here; a clear flag leaves the texture maps' address
  // modes as they are.
  if ((m_Flags & kFlagRepeat) && pShader && pShader->GetClass()->IsKindOf(&XPsShaderInstance::c_class)) {
    const QebArray* pTextures = static_cast<XPsShaderInstance*>(pShader)->m_Textures;
    for (uint32_t i = 0; pTextures && i < pTextures->GetElementCount(); ++i) {
      XPsTextureReference* pTexture = static_cast<XPsShaderInstance*>(pShader)->GetTexture(i);
      if (!pTexture || !pTexture->m_TextureMap) continue;
      pTexture->m_TextureMap->m_AddressModeS = kAddressModeRepeat;
      pTexture->m_TextureMap->m_AddressModeT = kAddressModeRepeat;
      pTexture->m_TextureMap->SetChanged();
    }
  }
  return 0;
}

HRESULT XSpriteSetDescriptor::Load() { return LoadOnce(); }

HRESULT XSpriteSetDescriptor::PostLoad() { return PostLoadWhenLoaded(); }

HRESULT XSpriteSetDescriptor::ReleaseData() {
  const bool m_bLoaded = IsLoaded();  // the report names the state
  QEB_ASSERT(m_bLoaded);
  // Undoes what CopyFrom set up: the loaded mark, the shape and the group. The frame sizes and
  // flags keep their values.
  SetLoaded(false);
  SetShape(nullptr);
  SetGroup(nullptr);
  return 0;
}

// The header declares this instantiation extern, so the pool's code for this kind is generated
// here; without this line its users would not link.
template class XResourceKindPool<XSpriteSetInstance, kRDT_SpriteSet>;

HRESULT XSpriteSetDescriptor::SetMaxInstances(uint32_t uCount) {
  if (uCount == GetPool().GetMaxInstances()) return 0;
  return GetPool().SetMaxInstances(uCount);
}

HRESULT XSpriteSetDescriptor::CreateInstance(XResourceInstance*& rpInstance, const char* pszLayerNames,
                                             bool bRealtime) {
  return CreatePooledInstance(GetPool(), rpInstance, pszLayerNames, bRealtime);
}

HRESULT XSpriteSetDescriptor::DestroyInstance(XResourceInstance* pInstance) {
  return DestroyPooledInstance(GetPool(), pInstance);
}

int32_t XSpriteSetDescriptor::GetFirstInstancePosition() const { return FirstPooledPosition(GetPool()); }

XResourceInstance* XSpriteSetDescriptor::GetNextInstance(int32_t& rPos) const {
  return NextPooledInstance(GetPool(), rPos);
}

HRESULT XSpriteSetDescriptor::SetZWrite(bool bEnable) {
  return XSharedRenderStates::Switch(ShapeShader(), "m_pShape != 0", c_States.GetZWrite(bEnable), m_Flags,
                                     kFlagZWrite, bEnable);
}

// False does not turn the depth test off: it selects the shared attribute that is enabled and
// compares with "always".
HRESULT XSpriteSetDescriptor::SetDepthTest(bool bLessEqual) {
  return XSharedRenderStates::Switch(ShapeShader(), "m_pShape != 0", c_States.GetDepthTest(bLessEqual), m_Flags,
                                     kFlagDepthLessEqual, bLessEqual);
}

// False selects alpha blending, not opaque drawing.
HRESULT XSpriteSetDescriptor::SetAdditiveBlend(bool bAdditive) {
  return XSharedRenderStates::Switch(ShapeShader(), "m_pShape != 0", c_States.GetBlend(bAdditive), m_Flags,
                                     kFlagAdditive, bAdditive);
}
