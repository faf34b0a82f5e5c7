#include "qeb/xrm/XTextDescriptor.h"

#include <algorithm>

#include "qeb/stream/IXObjectStream.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/XLog.h"
#include "qeb/xctr/QebArray.h"
#include "qeb/xrm/XrmUnit.h"
#include "qeb/xs/XNode.h"
#include "qeb/xs/XPsShape.h"
#include "qeb/xs/XPsTexture.h"

static const QebClassInfo s_XTextDescriptorInfo = {"XTextDescriptor",
                                                   0,
                                                   sizeof(XTextDescriptor),
                                                   &CLSID_XTextDescriptor,
                                                   &g_XrmUnit,
                                                   0,
                                                   0,
                                                   0,
                                                   nullptr,
                                                   nullptr};
// The descriptor records stand alone (each is its own base), as the base
// descriptor's does.
QebClass XTextDescriptor::c_class(&s_XTextDescriptorInfo, &XTextDescriptor::c_class,
                                  &QebCreateTracked<XTextDescriptor>, kCategoryObject, nullptr);

namespace XTextDescriptorImpl {
// Map entries reserved ahead of the read: more arrive only as they are read.
constexpr uint32_t kReserveLimit = 4096;

template <class T>
T* As(IXSerializable* p) {
  return p && p->GetClass()->IsKindOf(&T::c_class) ? static_cast<T*>(XContainerFromUnknown(p)) : nullptr;
}
}  // namespace XTextDescriptorImpl

XTextDescriptor::~XTextDescriptor() {
  Hold(m_pGroup, nullptr);
  Hold(m_pShape, nullptr);
  Hold(m_pMultiTexFont, nullptr);
}

void XTextDescriptor::Hold(IXSerializable*& rSlot, IXSerializable* pObject) {
  if (pObject) pObject->AddRef();
  if (rSlot) rSlot->Release();
  rSlot = pObject;
}

XPsShape* XTextDescriptor::GetShape() const { return XTextDescriptorImpl::As<XPsShape>(m_pShape); }

XPsMultiTexFont* XTextDescriptor::GetFont() const {
  return XTextDescriptorImpl::As<XPsMultiTexFont>(m_pMultiTexFont);
}

uint32_t XTextDescriptor::PackColour(const uint8_t aColour[4]) {
  return (static_cast<uint32_t>(aColour[0]) << 24) | (static_cast<uint32_t>(aColour[1]) << 16) |
         (static_cast<uint32_t>(aColour[2]) << 8) | aColour[3];
}

void XTextDescriptor::UnpackColour(uint32_t uPacked, uint8_t aColour[4]) {
  for (int i = 0; i < 4; ++i) aColour[i] = static_cast<uint8_t>(uPacked >> (24 - 8 * i));
}

HRESULT XTextDescriptor::SerialiseOut(IXObjectOutputStream* pStream) {
  HRESULT hr = XBaseResourceDescriptor::SerialiseOut(pStream);
  if (FAILED(hr)) return hr;
  hr = pStream->WriteUint32(m_uTextDescVersion, "TextDescVersion", false);
  if (SUCCEEDED(hr)) hr = pStream->WriteObject(m_pGroup, "TextGroup");
  if (SUCCEEDED(hr)) hr = pStream->WriteObject(m_pShape, "TextShape");
  if (SUCCEEDED(hr)) hr = pStream->WriteObject(m_pMultiTexFont, "TextFont");
  if (SUCCEEDED(hr)) hr = pStream->WriteUint32(static_cast<uint32_t>(m_UnicodeMap.size()), "NumChars", false);
  if (SUCCEEDED(hr)) hr = pStream->WriteInt8(-1, "SceneIndex", false);
  if (SUCCEEDED(hr)) hr = pStream->WriteUint16(m_Flags, "Flags", false);
  if (SUCCEEDED(hr)) hr = pStream->WriteFloat32(m_ShadowX, "ShadowX", false);
  if (SUCCEEDED(hr)) hr = pStream->WriteFloat32(m_ShadowY, "ShadowY", false);
  if (SUCCEEDED(hr)) hr = pStream->WriteBools(&m_CloneShaders, 1, "CloneShaders");
  if (SUCCEEDED(hr)) hr = pStream->WriteUint32(PackColour(m_ForegroundColour), "ForegroundColour", false);
  if (SUCCEEDED(hr)) hr = pStream->WriteUint32(PackColour(m_BackgroundColour), "BackgroundColour", false);
  for (size_t i = 0; SUCCEEDED(hr) && i < m_UnicodeMap.size(); ++i) {
    hr = pStream->WriteUint16(m_UnicodeMap[i].Index, "Index", false);
    if (SUCCEEDED(hr)) hr = pStream->WriteUint16(m_UnicodeMap[i].MappedVal, "MappedVal", false);
    if (SUCCEEDED(hr)) hr = pStream->WriteUint16(m_UnicodeMap[i].Unicode, "Unicode", false);
  }
  return FAILED(hr) ? hr : 0;
}

HRESULT XTextDescriptor::SerialiseIn(IXObjectInputStream* pStream) {
  HRESULT hr = XBaseResourceDescriptor::SerialiseIn(pStream);
  if (FAILED(hr)) return hr;
  hr = pStream->ReadUint32(&m_uTextDescVersion, "TextDescVersion");
  QEB_ASSERT(FAILED(hr) || m_uTextDescVersion == kTextDescriptorVersion);
  for (auto [ppSlot, pszName] : {std::pair{&m_pGroup, "TextGroup"}, std::pair{&m_pShape, "TextShape"},
                                 std::pair{&m_pMultiTexFont, "TextFont"}}) {
    if (FAILED(hr)) break;
    IXSerializable* pObject = nullptr;
    hr = pStream->ReadObject(&pObject, pszName, 0);
    Hold(*ppSlot, pObject);
    if (pObject) pObject->Release();
  }
  uint32_t uNumChars = 0;
  int8_t iSceneIndex = -1;
  uint32_t uForeground = 0;
  uint32_t uBackground = 0;
  if (SUCCEEDED(hr)) hr = pStream->ReadUint32(&uNumChars, "NumChars");
  if (SUCCEEDED(hr) && uNumChars > kMaxChars) {
    QEB_ASSERT(uNumChars <= kMaxChars && "NumChars out of range");
    return E_FAIL;
  }
  if (SUCCEEDED(hr)) hr = pStream->ReadInt8(&iSceneIndex, "SceneIndex");
  if (SUCCEEDED(hr)) hr = pStream->ReadUint16(&m_Flags, "Flags");
  if (SUCCEEDED(hr)) hr = pStream->ReadFloat32(&m_ShadowX, "ShadowX");
  if (SUCCEEDED(hr)) hr = pStream->ReadFloat32(&m_ShadowY, "ShadowY");
  if (SUCCEEDED(hr)) hr = pStream->ReadBools(&m_CloneShaders, 1, "CloneShaders");
  if (SUCCEEDED(hr)) hr = pStream->ReadUint32(&uForeground, "ForegroundColour");
  if (SUCCEEDED(hr)) hr = pStream->ReadUint32(&uBackground, "BackgroundColour");
  if (FAILED(hr)) return hr;
  UnpackColour(uForeground, m_ForegroundColour);
  UnpackColour(uBackground, m_BackgroundColour);
  std::vector<UnicodeMapEntry> map;
  map.reserve(std::min(uNumChars, XTextDescriptorImpl::kReserveLimit));
  for (uint32_t i = 0; i < uNumChars; ++i) {
    UnicodeMapEntry entry;
    hr = pStream->ReadUint16(&entry.Index, "Index");
    if (SUCCEEDED(hr)) hr = pStream->ReadUint16(&entry.MappedVal, "MappedVal");
    if (SUCCEEDED(hr)) hr = pStream->ReadUint16(&entry.Unicode, "Unicode");
    if (FAILED(hr)) return hr;
    map.push_back(entry);
  }
  m_UnicodeMap = std::move(map);
  return 0;
}

HRESULT XTextDescriptor::CopyFrom(XBaseResourceDescriptor* pOther) {
  QEB_ASSERT(pOther && pOther->GetType() == kRDT_Text);
  if (!pOther || pOther->GetType() != kRDT_Text) return E_FAIL;
  SetLoaded(true);
  m_Flags = static_cast<XTextDescriptor*>(pOther)->m_Flags;
  // The template shape is the group's only child; anything else is reported
  // and leaves the shape and font as they were.
  XContainer* pChildContainer = OnlyChildOf(m_pGroup);
  if (!pChildContainer) return E_FAIL;
  auto* pChildObject = static_cast<IXSerializable*>(pChildContainer);
  XPsShape* pShape = XTextDescriptorImpl::As<XPsShape>(pChildObject);
  IXSerializable* pShader = nullptr;
  if (pShape && pShape->m_pShader) pShader = static_cast<IXSerializable*>(pShape->m_pShader);
  if (!pShape || !XTextDescriptorImpl::As<XPsMultiTexFont>(pShader)) {
    QEB_ASSERT(pShape && XTextDescriptorImpl::As<XPsMultiTexFont>(pShader));
    return E_FAIL;
  }
  Hold(m_pShape, pChildObject);
  Hold(m_pMultiTexFont, pShader);
  return 0;
}

HRESULT XTextDescriptor::Load() { return LoadOnce(); }

HRESULT XTextDescriptor::PostLoad() { return PostLoadWhenLoaded(); }

HRESULT XTextDescriptor::ReleaseData() {
  const bool m_bLoaded = IsLoaded();  // the report names the state
  QEB_ASSERT(m_bLoaded);
  SetLoaded(false);
  Hold(m_pShape, nullptr);
  Hold(m_pMultiTexFont, nullptr);
  Hold(m_pGroup, nullptr);
  return 0;
}

HRESULT XTextDescriptor::CreateInstance(XResourceInstance*&, const char*, bool) {
  QebDebugPrintf(0, "XTextDescriptor: least form, no text instance of '%s' can be created\n", GetId());
  return E_NOTIMPL;
}
