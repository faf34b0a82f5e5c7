#include "qeb/xrm/XBitmapDescriptor.h"

#include "qeb/stream/IXObjectStream.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/XLog.h"
#include "qeb/xrm/XSharedRenderStates.h"
#include "qeb/xrm/XrmUnit.h"
#include "qeb/xs/XAttribute.h"
#include "qeb/xs/XPsTexture.h"
#include "qeb/xs/XShader.h"
#include "qeb/xs/XTextureStage.h"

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

XBitmapDescriptor::XBitmapDescriptor() { c_States.Acquire(); }

XBitmapDescriptor::~XBitmapDescriptor() {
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
  if (SUCCEEDED(hr))
    hr = pStream->WriteObject(m_pShader ? static_cast<IXSerializable*>(m_pShader) : nullptr, "SpriteShader");
  if (SUCCEEDED(hr)) hr = pStream->WriteUint16(m_ImageWidth, "ImageWidth", false);
  if (SUCCEEDED(hr)) hr = pStream->WriteUint16(m_ImageHeight, "ImageHeight", false);
  if (SUCCEEDED(hr)) hr = pStream->WriteInt8(-1, "SceneIndex", false);
  const uint16_t* const apLayout[6] = {&m_Flags, &m_FramesAcross, &m_FramesUp, &m_FrameWidth, &m_FrameHeight,
                                       &m_NumFrames};
  if (SUCCEEDED(hr)) hr = WriteFrameLayout(pStream, apLayout);
  return FAILED(hr) ? hr : 0;
}

HRESULT XBitmapDescriptor::SerialiseIn(IXObjectInputStream* pStream) {
  HRESULT hr = XBaseResourceDescriptor::SerialiseIn(pStream);
  if (FAILED(hr)) return hr;
  hr = pStream->ReadUint32(&m_uBitmapDescVersion, "BitmapDescVersion");
  QEB_ASSERT(FAILED(hr) || m_uBitmapDescVersion == kBitmapDescriptorVersion);
  IXSerializable* pShader = nullptr;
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
  if (SUCCEEDED(hr)) hr = pStream->ReadInt8(&iSceneIndex, "SceneIndex");
  uint16_t* const apLayout[6] = {&m_Flags, &m_FramesAcross, &m_FramesUp, &m_FrameWidth, &m_FrameHeight, &m_NumFrames};
  if (SUCCEEDED(hr)) hr = ReadFrameLayout(pStream, apLayout);
  if (SUCCEEDED(hr) && m_pShader) PrepareTransparency(m_pShader);
  return FAILED(hr) ? hr : 0;
}

HRESULT XBitmapDescriptor::CopyFrom(XBaseResourceDescriptor* pOther) {
  QEB_ASSERT(pOther && pOther->GetType() == kRDT_Bitmap);
  if (!pOther || pOther->GetType() != kRDT_Bitmap) return E_FAIL;
  auto* pBitmap = static_cast<XBitmapDescriptor*>(pOther);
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
    QEB_ASSERT(m_FrameWidth != 0 && m_FrameHeight != 0);
    if (m_FrameWidth != 0 && m_FrameHeight != 0) {
      m_FramesAcross = static_cast<uint16_t>(m_ImageWidth / m_FrameWidth);
      m_FramesUp = static_cast<uint16_t>(m_ImageHeight / m_FrameHeight);
    }
  }
  ApplyRenderStates();
  return 0;
}

void XBitmapDescriptor::ApplyRenderStates() {
  SetDepthTest((m_Flags & kFlagDepthLessEqual) != 0);
  SetZWrite((m_Flags & kFlagZWrite) != 0);
  SetAdditiveBlend((m_Flags & kFlagAdditive) != 0);
}

HRESULT XBitmapDescriptor::Load() { return LoadOnce(); }

HRESULT XBitmapDescriptor::PostLoad() { return PostLoadWhenLoaded(); }

HRESULT XBitmapDescriptor::ReleaseData() {
  const bool m_bLoaded = IsLoaded();  // the report names the state
  QEB_ASSERT(m_bLoaded);
  SetLoaded(false);
  SetSpriteShader(nullptr);
  return 0;
}

HRESULT XBitmapDescriptor::CreateInstance(XResourceInstance*&, const char*, bool) {
  QebDebugPrintf(0, "XBitmapDescriptor: least form, no sprite of '%s' can be created\n", GetId());
  return E_NOTIMPL;
}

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

void XBitmapDescriptor::SetSpriteShader(XPsTexFont* pShader) {
  if (pShader) pShader->AddRef();
  if (m_pShader) m_pShader->Release();
  m_pShader = pShader;
}
