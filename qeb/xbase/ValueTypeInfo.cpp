/*
 * Serialises and prints structured values by walking a table of field entries and passing each
 * field, at its offset, to that field's own type object. The field wrappers and the layout flags
 * are worked out on first use and then cached in the instance. SerialiseIn uses those flags to
 * read packed runs of one type in a single request, and ToString first offers the value to a
 * converter shared by all instances.
 */
#include "qeb/xbase/ValueTypeInfo.h"

#include "qeb/stream/IXObjectStream.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/XPrimitiveTypes.h"
#include "qeb/xbase/XString.h"
#include "qeb/xbase/XTypeConverter.h"

namespace XBase {

namespace {
IXTypeConverter* s_pConverter = nullptr;
}  // namespace

void ValueTypeInfo::SetTypeConverter(IXTypeConverter* pConverter) {
  // The new converter is referenced before the old one is released, so setting the same object
  // again cannot drop its last reference.
  if (pConverter) pConverter->AddRef();
  IXTypeConverter* pOld = s_pConverter;
  s_pConverter = pConverter;
  if (pOld) pOld->Release();
}

IXTypeConverter* ValueTypeInfo::GetTypeConverter() { return s_pConverter; }

ValueTypeInfo::ValueTypeInfo(const QebClassInfo* pInfo) : m_pInfo(pInfo) {}

ValueTypeInfo::~ValueTypeInfo() {
  // The array exists only if GetFields has built it. Releasing the array does not delete the
  // objects it points to, so they are deleted here, and callers of GetFields must not delete them.
  if (m_pFields) {
    const uint32_t uCount = GetFieldCount();
    for (uint32_t i = 0; i < uCount; ++i) delete m_pFields[i];
  }
}

uint32_t ValueTypeInfo::GetFieldCount() const { return m_pInfo ? m_pInfo->uFieldCount : 0; }

FieldInfo** ValueTypeInfo::GetFields(uint32_t* pCount) const {
  const uint32_t uCount = GetFieldCount();
  if (pCount) *pCount = uCount;
  if (!m_pFields && uCount) {
    m_pFields.reset(new FieldInfo*[uCount]);
    for (uint32_t i = 0; i < uCount; ++i) m_pFields[i] = new ValueTypeFieldInfo(&m_pInfo->pFields[i]);
  }
  return m_pFields.get();
}

uint8_t ValueTypeInfo::GetLayoutFlags() const {
  // kLayoutComputed marks a finished result, so a layout with neither property is not worked out
  // again.
  if (m_uLayoutFlags & kLayoutComputed) return m_uLayoutFlags;
  const uint32_t uFieldCount = GetFieldCount();
  QEB_ASSERT(uFieldCount);
  uint8_t uFlags = 0;
  if (uFieldCount) {
    const QebFieldEntry* pFields = m_pInfo->pFields;
    const TypeInfo* pFirst = pFields[0].pType;
    const uint32_t uSize = pFirst ? pFirst->GetSize() : 0;
    bool bOneType = true, bContiguous = true;
    for (uint32_t i = 1; i < uFieldCount; ++i) {
      if (pFields[i].pType != pFirst) bOneType = false;
      // Three 4-byte fields at 0, 4 and 8 pass; at 0, 4 and 12 the last one fails, because 12 is
      // not 2 * 4. Fields of different types can still pass, which is why bOneType is tracked
      // separately.
      if (pFields[i].uOffset != i * uSize) bContiguous = false;
    }
    if (bContiguous) uFlags |= kLayoutContiguous;
    if (bOneType) uFlags |= kLayoutOneType;
  }
  m_uLayoutFlags = static_cast<uint8_t>(uFlags | kLayoutComputed);
  return m_uLayoutFlags;
}

HRESULT ValueTypeInfo::SerialiseOut(IXObjectOutputStream* pStream, const void* pAddress, const char* pszName,
                                    uint32_t uCount, uint32_t uFlags) const {
  QEB_ASSERT(pStream);
  if (!pStream) return E_POINTER;
  if (!pAddress && uCount) {
    QEB_ASSERT(pAddress);
    return E_POINTER;
  }
  const uint32_t uFieldCount = GetFieldCount();
  const uint32_t uSize = GetSize();
  const auto* pBase = static_cast<const unsigned char*>(pAddress);
  for (uint32_t v = 0; v < uCount; ++v) {
    const unsigned char* pValue = pBase + static_cast<size_t>(v) * uSize;
    pStream->BeginElement(pszName, 0);
    for (uint32_t i = 0; i < uFieldCount; ++i) {
      const QebFieldEntry& rField = m_pInfo->pFields[i];
      rField.pType->SerialiseOut(pStream, pValue + rField.uOffset, rField.pszName, 1, uFlags);
    }
    pStream->EndElement(pszName);
  }
  return S_OK;
}

HRESULT ValueTypeInfo::SerialiseIn(IXObjectInputStream* pStream, void* pAddress, const char* pszName,
                                   uint32_t uCount, uint32_t uFlags) const {
  QEB_ASSERT(pStream);
  if (!pStream) return E_POINTER;
  const uint8_t uLayout = GetLayoutFlags();
  const uint32_t uFieldCount = GetFieldCount();
  if (uFieldCount == 0) return S_OK;
  const uint32_t uSize = GetSize();
  auto* pBase = static_cast<unsigned char*>(pAddress);
  const QebFieldEntry* pFields = m_pInfo->pFields;
  // Two values of three fields become one request for 6 components, in the same order as the loop
  // below would read them. Text streams take the loop, which begins and ends an element for each
  // value.
  if (!pStream->IsTextStream() && (uLayout & kLayoutContiguous) && (uLayout & kLayoutOneType)) {
    // All components in one request (the values are packed runs of one type).
    return pFields[0].pType->SerialiseIn(pStream, pBase ? pBase + pFields[0].uOffset : nullptr, pFields[0].pszName,
                                         uCount * uFieldCount, uFlags);
  }
  for (uint32_t v = 0; v < uCount; ++v) {
    // A null address is passed on as null instead of being offset, and the calls on the stream are
    // still made.
    unsigned char* pValue = pBase ? pBase + static_cast<size_t>(v) * uSize : nullptr;
    pStream->BeginElement(pszName, 0);
    for (uint32_t i = 0; i < uFieldCount; ++i) {
      const QebFieldEntry& rField = pFields[i];
      rField.pType->SerialiseIn(pStream, pValue ? pValue + rField.uOffset : nullptr, rField.pszName, 1, uFlags);
    }
    pStream->EndElement(pszName);
  }
  return S_OK;
}

HRESULT ValueTypeInfo::ToString(XString& strOut, const void* pAddress, const void* pExtra) const {
  if (!pAddress) {
    QEB_ASSERT(pAddress);
    return E_POINTER;
  }
  IXTypeConverter* pConverter = s_pConverter;
  const TypeInfo* pString = &StringTypeInfo::c_Instance;
  // Once the converter accepts the pair, its result is final, even an error; the field walk is not
  // tried afterwards.
  if (pConverter && pConverter->CanConvert(this, pString)) return pConverter->Convert(pAddress, this, &strOut, pString);
  strOut = "(";
  const uint32_t uFieldCount = GetFieldCount();
  const auto* pValue = static_cast<const unsigned char*>(pAddress);
  for (uint32_t i = 0; i < uFieldCount; ++i) {
    const QebFieldEntry& rField = m_pInfo->pFields[i];
    XString strMember;
    rField.pType->ToString(strMember, pValue + rField.uOffset, pExtra);
    // The separator joins the member text first: fields x = 1 and y = 2 add "x = 1, " and then "y
    // = 2)", giving "(x = 1, y = 2)".
    strMember += (i + 1 < uFieldCount) ? ", " : ")";
    XString strItem;
    strItem.Format("%s = %s", rField.pszName, strMember.c_str());
    strOut += strItem.c_str();
  }
  return S_OK;
}

HRESULT ValueTypeInfo::FromString(void*, const char*, const char* const*) const { return E_NOTIMPL; }

}  // namespace XBase
