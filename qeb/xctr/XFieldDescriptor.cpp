/*
 * Reads, sets, copies, compares, prints, parses and streams one member of a container through its
 * descriptor. SerialiseOutField and SerialiseInField apply the transient, obsolete and version
 * rules, then hand over to the virtual SerialiseOut and SerialiseIn of the descriptor. The general
 * single-value code works on the member's accessors or raw storage, while the primitive
 * descriptors switch on their kind, because strings and counted references cannot be moved as
 * plain bytes. References to containers are read by ContainerTypeInfo, after which
 * DropForeignReferences clears those of the wrong class.
 */
#include "qeb/xctr/XFieldDescriptor.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "qeb/stream/IXObjectStream.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/QebClassManager.h"
#include "qeb/xbase/StandardWrappers.h"
#include "qeb/xbase/XTextStream.h"
#include "qeb/xctr/XContainer.h"
#include "qeb/xctr/XContainerClass.h"

namespace {

constexpr const char* kNotAvailable = "N/A (temporarily disabled)";

// Decimal class version of a "FromVersion" parameter, as an 8-bit number.
uint8_t ParseVersion(const char* pszText) {
  // A missing parameter counts as version 0, and no stream version is below that. The cast keeps
  // the low 8 bits, so "300" gives 44.
  if (pszText == nullptr) return 0;
  return static_cast<uint8_t>(std::strtol(pszText, nullptr, 10));
}

// Float to integer, toward zero, saturating at the range ends (NaN gives 0).
int64_t TruncToInt64(float v) {
  if (std::isnan(v)) return 0;
  // This bound is 2^63, one more than INT64_MAX, which a float cannot hold exactly; casting a
  // value at or above it would be undefined.
  if (v >= 9.2233720368547758e18f) return INT64_MAX;
  if (v <= -9.2233720368547758e18f) return INT64_MIN;
  return static_cast<int64_t>(v);
}
int32_t TruncToInt32(float v) {
  const int64_t i = TruncToInt64(v);
  if (i > INT32_MAX) return INT32_MAX;
  if (i < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(i);
}
uint64_t TruncToUint64(float v) {
  if (std::isnan(v) || v <= 0.0f) return 0;
  if (v >= 1.8446744073709552e19f) return UINT64_MAX;
  return static_cast<uint64_t>(v);
}

}  // namespace

// ---------------------------------------------------------------------------
// Attributes
// ---------------------------------------------------------------------------

const char* XFieldAttribute::FindParam(const char* pszKey) const {
  if (pParams == nullptr || pszKey == nullptr) return nullptr;
  for (const XFieldAttributeParam* p = pParams; p->pszValue != nullptr; ++p)
    if (p->pszKey != nullptr && std::strcmp(p->pszKey, pszKey) == 0) return p->pszValue;
  return nullptr;
}

// ---------------------------------------------------------------------------
// XFieldDescriptor
// ---------------------------------------------------------------------------

void XFieldDescriptor::SetFromFloats(XContainer*, uint32_t, float*) const {}

const XFieldAttribute* XFieldDescriptor::FindAttribute(const char* pszName) const {
  QEB_ASSERT(pszName != 0);
  if (pszName == nullptr || m_pDecl->pAttributes == nullptr) return nullptr;
  for (const XFieldAttribute* a = m_pDecl->pAttributes; a->pszName != nullptr; ++a)
    if (std::strcmp(a->pszName, pszName) == 0) return a;
  return nullptr;
}

uint32_t XFieldDescriptor::GetAttributeCount() const {
  uint32_t n = 0;
  if (m_pDecl->pAttributes != nullptr)
    for (const XFieldAttribute* a = m_pDecl->pAttributes; a->pszName != nullptr; ++a) ++n;
  return n;
}

uint32_t XFieldDescriptor::GetComponentCount() const {
  XBase::TypeInfo* pType = GetType();
  if (pType != nullptr && pType->IsCompoundValueType()) return pType->GetFieldCount();
  return 1;
}

// S_FALSE still counts as success, so a skipped field does not look like a failed save. Obsolete
// fields are not written here, only read from older streams.
HRESULT XFieldDescriptor::SerialiseOutField(IXObjectOutputStream* pStream, const XContainer* pCtr) const {
  QEB_ASSERT(pCtr != 0);
  QEB_ASSERT(pStream != 0);
  if (pCtr == nullptr || pStream == nullptr) return E_POINTER;
  if ((GetFlags() & (kFieldTransient | kFieldObsolete)) != 0) return S_FALSE;
  return SerialiseOut(pStream, pCtr);
}

// Clears each slot whose object is not of the class named in the type data and returns how many
// were cleared. Nothing is checked when the field is no container reference, no class is named or
// that class is not found.
uint32_t XFieldDescriptor::DropForeignReferences(XContainer** ppRefs, uint32_t uCount) const {
  if (ppRefs == nullptr || GetType() != &XCtr::ContainerTypeInfo::c_Instance) return 0;
  const XFieldTypeData* pTypeData = GetTypeData();
  if (pTypeData == nullptr || pTypeData->pszName == nullptr) return 0;
  // Found once per descriptor (a class not registered yet is looked for
  // again next time).
  QebClass* pRequired = m_pRequiredClass;
  if (pRequired == nullptr) pRequired = m_pRequiredClass = QebClassManager::FindClassByName(pTypeData->pszName, false);
  if (pRequired == nullptr) return 0;
  uint32_t uDropped = 0;
  for (uint32_t i = 0; i < uCount; ++i) {
    XContainer* pRef = nullptr;
    std::memcpy(&pRef, &ppRefs[i], sizeof(pRef));
    if (pRef == nullptr || pRef->GetClass()->IsKindOf(pRequired)) continue;
    QebAssertFailed(__FILE__, __LINE__, "pRef->GetClass()->IsKindOf(pRequired) && \"reference left null\"");
    // The slot is emptied before the release, so code run by the object's destruction cannot meet
    // a dying object through it.
    ppRefs[i] = nullptr;
    pRef->Release();
    ++uDropped;
  }
  return uDropped;
}

HRESULT XFieldDescriptor::SerialiseInField(IXObjectInputStream* pStream, XContainer* pCtr) const {
  QEB_ASSERT(pCtr != 0);
  QEB_ASSERT(pStream != 0);
  if (pCtr == nullptr || pStream == nullptr) return E_POINTER;
  if ((GetFlags() & kFieldTransient) != 0) return S_FALSE;
  // The stream is asked for a version per class, and the one that counts is that of the level that
  // declares the field, not of the object's own class. Without a declaring class the version is 0.
  XContainerClass* pClass = pCtr->GetContainerClass()->FindDeclaringClass(GetIndex());
  QEB_ASSERT(pClass != 0);
  return SerialiseInFieldOfVersion(pStream, pCtr, pClass != nullptr ? pStream->GetClassVersion(pClass) : 0);
}

// Decides from the stream's version whether the value is in the stream at all. A field with Schema
// FromVersion 3 is skipped for version 2, and the member keeps its value; from version 3 on it is
// read.
HRESULT XFieldDescriptor::SerialiseInFieldOfVersion(IXObjectInputStream* pStream, XContainer* pCtr,
                                                    uint8_t uVersion) const {
  if ((GetFlags() & kFieldTransient) != 0) return S_FALSE;
  if ((GetFlags() & kFieldObsolete) == 0) {
    const XFieldAttribute* pSchema = FindAttribute("Schema");
    if (pSchema != nullptr && uVersion < ParseVersion(pSchema->FindParam("FromVersion"))) return S_FALSE;
    return SerialiseIn(pStream, pCtr);
  }
  // An obsolete field with FromVersion 5 still has a value in a version 4 stream. It is read with
  // no object, which moves the stream past it and drops it; from version 5 on there is nothing to
  // read.
  const XFieldAttribute* pObsolete = FindAttribute("Obsolete");
  if (pObsolete != nullptr && uVersion < ParseVersion(pObsolete->FindParam("FromVersion")))
    return SerialiseIn(pStream, nullptr);
  return S_FALSE;
}

// ---------------------------------------------------------------------------
// XSFDescriptor
// ---------------------------------------------------------------------------

void XSFDescriptor::Init(XContainerClass* pClass, const XFieldDeclaration* pDecl, bool bDefault) {
  SetDeclaration(pDecl);
  m_pfnGet = pDecl->pfnGet;
  m_pfnSet = pDecl->pfnSet;
  if (bDefault) m_uDefault = pDecl->uDefault;
  // From here the class owns the descriptor and deletes it; without a class it stays with the
  // caller.
  if (pClass != nullptr) pClass->AddField(this);
}

// A getter takes no size and writes the whole value, so pValue needs room for the full type
// whatever uSize says.
void XSFDescriptor::Get(const XContainer* pObject, void* pValue, uint32_t uSize) const {
  if (m_pfnGet != nullptr)
    m_pfnGet(pObject, pValue);
  else
    std::memcpy(pValue, GetConstAddress(pObject), uSize);
}

void XSFDescriptor::Set(XContainer* pObject, const void* pValue, uint32_t uSize) const {
  if (m_pfnSet != nullptr)
    m_pfnSet(pObject, pValue);
  else
    QebMemcpy(GetAddress(pObject), pValue, uSize);  // a null value is reported and stores nothing
}

// Starts from zero, so narrow values are zero-extended and not sign-extended: an int8 of -1 comes
// back as 255 on a little-endian machine.
uint64_t XSFDescriptor::GetValue(const XContainer* pObject) const {
  uint64_t u = 0;
  const uint32_t uSize = GetType()->GetSize();
  Get(pObject, &u, uSize <= 8 ? uSize : 8);
  return u;
}

// Compares the stored bytes and passes by any getter. Floats therefore follow their bits: 0.0 and
// -0.0 differ, and a NaN equals an identical NaN; references are equal when they point to the same
// object.
bool XSFDescriptor::Equals(const XContainer* pA, const XContainer* pB) const {
  return std::memcmp(GetConstAddress(pA), GetConstAddress(pB), GetType()->GetSize()) == 0;
}

void XSFDescriptor::WriteText(XTextStream& out, const XContainer* pObject) const {
  if (pObject == nullptr) {
    out << kNotAvailable;
    return;
  }
  XBase::TypeInfo* pType = GetType();
  if (pType->IsPrimitive()) {
    static_cast<XBase::PrimitiveTypeInfo*>(pType)->WriteText(out, GetConstAddress(pObject), GetValueNames());
    return;
  }
  XString str;
  pType->ToString(str, GetConstAddress(pObject), GetValueNames());
  out << str;
}

HRESULT XSFDescriptor::SerialiseOut(IXObjectOutputStream* pStream, const XContainer* pObject) const {
  return GetType()->SerialiseOut(pStream, GetConstAddress(pObject), GetName(), 1, 0);
}

HRESULT XSFDescriptor::SerialiseIn(IXObjectInputStream* pStream, XContainer* pObject) const {
  // A null object gives a null address, which asks the type to read the value and throw it away,
  // as ContainerTypeInfo does.
  const HRESULT hr =
      GetType()->SerialiseIn(pStream, pObject != nullptr ? GetAddress(pObject) : nullptr, GetName(), 1, 0);
  if (pObject != nullptr && GetType() == &XCtr::ContainerTypeInfo::c_Instance)
    DropForeignReferences(reinterpret_cast<XContainer**>(GetAddress(pObject)), 1);
  return hr;
}

HRESULT XSFDescriptor::Parse(const char*, XContainer*) const { return S_OK; }

// ---------------------------------------------------------------------------
// Primitive single-value kinds
// ---------------------------------------------------------------------------

XSFDescriptor* XSFPrimitiveDescriptor::CreateKind(XSFKind eKind, XContainerClass* pClass,
                                                  const XFieldDeclaration* pDecl) {
  XSFPrimitiveDescriptor* p = nullptr;
  switch (eKind) {
    case XSFKind::kBool: p = new XSFBoolDescriptor(); break;
    case XSFKind::kUint8: p = new XSFUint8Descriptor(); break;
    case XSFKind::kInt8: p = new XSFInt8Descriptor(); break;
    case XSFKind::kUint16: p = new XSFUint16Descriptor(); break;
    case XSFKind::kInt16: p = new XSFInt16Descriptor(); break;
    case XSFKind::kUint32: p = new XSFUint32Descriptor(); break;
    case XSFKind::kInt32: p = new XSFInt32Descriptor(); break;
    case XSFKind::kFourCC: p = new XSFFourCCDescriptor(); break;
    case XSFKind::kEnum: p = new XSFEnumDescriptor(); break;
    case XSFKind::kUint64: p = new XSFUint64Descriptor(); break;
    case XSFKind::kInt64: p = new XSFInt64Descriptor(); break;
    case XSFKind::kFloat32: p = new XSFFloat32Descriptor(); break;
    case XSFKind::kFloat64: p = new XSFFloat64Descriptor(); break;
    case XSFKind::kBitfield32: p = new XSFBitfield32Descriptor(); break;
    case XSFKind::kBitfield64: p = new XSFBitfield64Descriptor(); break;
    case XSFKind::kPointer: p = new XSFPointerDescriptor(); break;
    case XSFKind::kCtr: p = new XSFCtrDescriptor(); break;
    case XSFKind::kInterface: p = new XSFInterfaceDescriptor(); break;
    case XSFKind::kString: p = new XSFStringDescriptor(); break;
  }
  const bool bDefault = eKind != XSFKind::kBitfield32 && eKind != XSFKind::kBitfield64 && eKind != XSFKind::kCtr &&
                        eKind != XSFKind::kInterface && eKind != XSFKind::kString;
  p->Init(pClass, pDecl, bDefault);
  // Cuts the default to the member's width: a -1 declared for a one-byte kind becomes 0xFF.
  // Eight-byte kinds are left out because a shift by 64 is undefined.
  if (bDefault && p->ValueSize() < 8) p->m_uDefault &= (uint64_t{1} << (8 * p->ValueSize())) - 1;
  return p;
}

uint32_t XSFPrimitiveDescriptor::ValueSize() const {
  switch (m_eKind) {
    case XSFKind::kBool:
    case XSFKind::kUint8:
    case XSFKind::kInt8: return 1;
    case XSFKind::kUint16:
    case XSFKind::kInt16: return 2;
    case XSFKind::kUint32:
    case XSFKind::kInt32:
    case XSFKind::kFourCC:
    case XSFKind::kEnum:
    case XSFKind::kFloat32:
    case XSFKind::kBitfield32: return 4;
    case XSFKind::kPointer:
    case XSFKind::kCtr:
    case XSFKind::kInterface: return sizeof(void*);
    case XSFKind::kString: return sizeof(XString);
    default: return 8;
  }
}

namespace {

// Slots of these kinds own a reference count on their object, so replacing one takes an AddRef and
// a Release, not a byte copy.
bool IsReferenceKind(XSFKind e) { return e == XSFKind::kCtr || e == XSFKind::kInterface; }

// A string member through its getter, or straight from its storage.
void ReadString(const XSFDescriptor* pFD, const XContainer* pObject, XString& str) {
  if (pFD->GetDeclaration()->pfnGet != nullptr)
    pFD->GetDeclaration()->pfnGet(pObject, &str);
  else
    str = *reinterpret_cast<const XString*>(pFD->GetConstAddress(pObject));
}

}  // namespace

void XSFPrimitiveDescriptor::Copy(XContainer* pDest, const XContainer* pSrc, const XFieldDescriptor* pSrcFD) const {
  QEB_ASSERT(pSrc != 0);
  QEB_ASSERT(pDest != 0);
  if (pSrc == nullptr || pDest == nullptr || pSrcFD == nullptr) return;
  if (m_eKind == XSFKind::kEnum || m_eKind == XSFKind::kString) {
    const XFieldDescriptor* pSFD = pSrcFD;
    QEB_ASSERT(pSFD->GetType() == GetType());
  } else {
    QEB_ASSERT(pSrcFD->GetType() == GetType());
  }
  if (pSrcFD->IsMField()) return;  // nothing a single value can take from an array
  const auto* pSrcSF = static_cast<const XSFDescriptor*>(pSrcFD);
  if (m_eKind == XSFKind::kString) {
    // A source of another kind is read as raw bytes only when it is a string.
    if (pSrcFD->GetType() != GetType()) return;
    XString str;
    ReadString(pSrcSF, pSrc, str);
    if (m_pfnSet != nullptr)
      m_pfnSet(pDest, &str);
    else
      *reinterpret_cast<XString*>(GetAddress(pDest)) = str;
    return;
  }
  uint64_t aBuf[8] = {};
  const uint32_t uSrcSize = pSrcFD->GetType()->GetSize();
  // Different types are exchanged only at equal width, and then as bits and not as numbers: an
  // int32 of 1 copied into a float32 gives a tiny denormal, not 1.0. A uint16 is not copied into
  // an int32 at all.
  if (uSrcSize > sizeof(aBuf) || (pSrcFD->GetType() != GetType() && pSrcFD->GetType()->GetSize() != ValueSize()))
    return;  // values of different widths are not exchanged
  pSrcSF->Get(pSrc, aBuf, uSrcSize);
  if (IsReferenceKind(m_eKind) && m_pfnSet == nullptr) {
    IXUnknown* pNew = nullptr;
    std::memcpy(&pNew, aBuf, sizeof(pNew));
    IXUnknown*& rSlot = *reinterpret_cast<IXUnknown**>(GetAddress(pDest));
    // AddRef comes first, so copying a reference onto itself cannot free the object when this slot
    // held the last count.
    if (pNew != nullptr) pNew->AddRef();
    if (rSlot != nullptr) rSlot->Release();
    rSlot = pNew;
    return;
  }
  Set(pDest, aBuf, ValueSize());
}

// Strings are compared by text, since their storage bytes need not match for equal text;
// ReadString uses a getter if there is one.
bool XSFPrimitiveDescriptor::Equals(const XContainer* pA, const XContainer* pB) const {
  if (m_eKind != XSFKind::kString) return XSFDescriptor::Equals(pA, pB);
  XString a;
  XString b;
  ReadString(this, pA, a);
  ReadString(this, pB, b);
  return std::strcmp(a.c_str(), b.c_str()) == 0;
}

void XSFPrimitiveDescriptor::SetFromFloats(XContainer* pObject, uint32_t nMask, float* pValues) const {
  if (pObject == nullptr || pValues == nullptr) return;
  QEB_ASSERT(nMask == 1);
  const float v = pValues[0];
  // Half is added and the fraction cut off later: 2.4 gives 2 and 2.5 gives 3.
  const float r = v + 0.5f;
  union {
    uint8_t b;
    uint16_t w;
    int32_t i;
    uint32_t u;
    int64_t l;
    uint64_t ul;
    float f;
    double d;
  } val{};
  switch (m_eKind) {
    case XSFKind::kBool: val.b = v >= 0.5f ? 1 : 0; break;
    case XSFKind::kUint8:
    // Small integers keep the low bits and do not clamp: 300 stored into a uint8 gives 44.
    case XSFKind::kInt8: val.b = static_cast<uint8_t>(static_cast<uint32_t>(TruncToInt32(r)) & 0xFF); break;
    case XSFKind::kUint16:
    case XSFKind::kInt16: val.w = static_cast<uint16_t>(static_cast<uint32_t>(TruncToInt32(r)) & 0xFFFF); break;
    case XSFKind::kInt32: val.i = TruncToInt32(r); break;
    // Goes through 64 bits because values above INT32_MAX are valid here: 3e9 comes out as
    // 3000000000, where TruncToInt32 would clamp it.
    case XSFKind::kUint32: val.u = static_cast<uint32_t>(static_cast<uint64_t>(TruncToInt64(r))); break;
    case XSFKind::kInt64: val.l = TruncToInt64(r); break;
    case XSFKind::kUint64: val.ul = TruncToUint64(r); break;
    case XSFKind::kEnum:
    case XSFKind::kFourCC: val.u = static_cast<uint32_t>(static_cast<uint64_t>(TruncToInt64(v))); break;
    case XSFKind::kFloat32: val.f = v; break;
    case XSFKind::kFloat64: val.d = static_cast<double>(v); break;
    default: return;  // bit sets, pointers, references, strings
  }
  Set(pObject, &val, ValueSize());
}

void XSFPrimitiveDescriptor::WriteText(XTextStream& out, const XContainer* pObject) const {
  if (m_eKind != XSFKind::kEnum) {
    XSFDescriptor::WriteText(out, pObject);
    return;
  }
  int32_t iValue = 0;
  if (pObject != nullptr) {
    Get(pObject, &iValue, 4);
  } else {
    iValue = static_cast<int32_t>(static_cast<uint32_t>(m_uDefault));
  }
  const char* const* ppNames = GetValueNames();
  if (GetTypeData() == nullptr || ppNames == nullptr) {
    out << static_cast<uint32_t>(iValue);
    return;
  }
  uint32_t uCount = 0;
  while (ppNames[uCount] != nullptr) ++uCount;
  // A single name has nothing to share a prefix with, so it is printed whole.
  const uint32_t uPrefix = uCount > 1 ? XBase::EnumCommonPrefixLength(ppNames) : 0;
  // The unsigned compare catches negative values too: -1 becomes 4294967295 and prints as "Invalid
  // (-1)". Names are looked up by position, so the enum's values must run from 0 without gaps.
  if (static_cast<uint32_t>(iValue) >= uCount) {
    out.Printf("Invalid (%d)", iValue);
    return;
  }
  out << (ppNames[iValue] + uPrefix);
}

HRESULT XSFPrimitiveDescriptor::SerialiseOut(IXObjectOutputStream* pStream, const XContainer* pObject) const {
  switch (m_eKind) {
    case XSFKind::kCtr: {
      XContainer* pCtr = nullptr;
      Get(pObject, &pCtr, sizeof(pCtr));
      return pStream->WriteObject(pCtr, GetName());
    }
    case XSFKind::kInterface: {
      IXUnknown* pUnk = nullptr;
      Get(pObject, &pUnk, sizeof(pUnk));
      IXSerializable* pSer = nullptr;
      // An object without IXSerializable is written as null. QueryInterface adds a reference when
      // it succeeds, which is given back after the write.
      if (pUnk != nullptr && FAILED(pUnk->QueryInterface(IID_IXSerializable, reinterpret_cast<void**>(&pSer))))
        pSer = nullptr;
      const HRESULT hr = pStream->WriteObject(pSer, GetName());
      if (pSer != nullptr) pSer->Release();
      return hr;
    }
    // An address means nothing once the process is gone, so a 0 takes its place in the stream.
    case XSFKind::kPointer: return pStream->WriteUint32(0, GetName(), 0);
    default: return XSFDescriptor::SerialiseOut(pStream, pObject);
  }
}

HRESULT XSFPrimitiveDescriptor::Parse(const char* pszText, XContainer* pObject) const {
  if (pObject == nullptr) return E_POINTER;
  if (m_eKind == XSFKind::kString) {
    XString str(pszText != nullptr ? pszText : "");
    if (m_pfnSet != nullptr)
      m_pfnSet(pObject, &str);
    else
      *reinterpret_cast<XString*>(GetAddress(pObject)) = str;
    return S_OK;
  }
  if (pszText == nullptr) return E_POINTER;
  // Parsed into scratch space first, so text that fails leaves the member unchanged.
  uint64_t aValue[2] = {};
  const HRESULT hr =
      GetType()->FromString(aValue, pszText, m_eKind == XSFKind::kEnum ? GetValueNames() : nullptr);
  if (FAILED(hr)) return hr;
  if (IsReferenceKind(m_eKind)) {
    // Only null can come from text; store it through the reference rules.
    IXUnknown* pNew = nullptr;
    std::memcpy(&pNew, aValue, sizeof(pNew));
    if (pNew != nullptr) return E_FAIL;
    if (m_pfnSet != nullptr) {
      m_pfnSet(pObject, &pNew);
    } else {
      IXUnknown*& rSlot = *reinterpret_cast<IXUnknown**>(GetAddress(pObject));
      if (rSlot != nullptr) rSlot->Release();
      rSlot = nullptr;
    }
    return hr;
  }
  Set(pObject, aValue, ValueSize());
  return hr;
}

// Without a setter, pNew gets a count of its own, so the caller keeps the one it holds. Other
// kinds and a null object are ignored.
void XSFPrimitiveDescriptor::SetReference(XContainer* pObject, IXUnknown* pNew) const {
  if (pObject == nullptr || !IsReferenceKind(m_eKind)) return;
  if (m_pfnSet != nullptr) {
    m_pfnSet(pObject, &pNew);
    return;
  }
  IXUnknown*& rSlot = *reinterpret_cast<IXUnknown**>(GetAddress(pObject));
  if (pNew != nullptr) pNew->AddRef();
  IXUnknown* pOld = rSlot;
  // The slot already holds the new pointer when the old object is released, so code run by its
  // destruction sees a valid slot.
  rSlot = pNew;
  if (pOld != nullptr) pOld->Release();
}

// ---------------------------------------------------------------------------
// Container references
// ---------------------------------------------------------------------------

namespace XCtr {

namespace {
const QebClassInfo s_ContainerTypeInfo = {
    "Container", QebMakeTypeFlags(kTypeKindPrimitive, 25), static_cast<uint16_t>(sizeof(void*)), nullptr, nullptr,
    static_cast<uint8_t>(alignof(void*)), 0, 0, nullptr, nullptr};
}  // namespace

// Descriptors recognise container references by comparing their type's address with this object,
// so there must be just one.
ContainerTypeInfo ContainerTypeInfo::c_Instance;

const QebClassInfo* ContainerTypeInfo::GetClassInfo() const { return &s_ContainerTypeInfo; }

HRESULT ContainerTypeInfo::SerialiseOut(IXObjectOutputStream* pStream, const void* pAddress, const char* pszName,
                                        uint32_t uCount, uint32_t) const {
  if (pStream == nullptr || (pAddress == nullptr && uCount != 0)) return E_POINTER;
  XContainer* const* pp = static_cast<XContainer* const*>(pAddress);
  for (uint32_t i = 0; i < uCount; ++i) {
    const HRESULT hr = pStream->WriteObject(pp[i], pszName);
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

// ReadObject hands over a reference, which ends up in the slot or is released on every other path.
// On failure the slots before i already hold their new objects, while slot i and those after it
// keep the old ones.
HRESULT ContainerTypeInfo::SerialiseIn(IXObjectInputStream* pStream, void* pAddress, const char* pszName,
                                       uint32_t uCount, uint32_t) const {
  if (pStream == nullptr) return E_POINTER;
  XContainer** pp = static_cast<XContainer**>(pAddress);
  for (uint32_t i = 0; i < uCount; ++i) {
    IXSerializable* pRead = nullptr;
    const HRESULT hr = pStream->ReadObject(&pRead, pszName, 0);
    if (FAILED(hr)) {
      if (pRead != nullptr) pRead->Release();
      return hr;
    }
    // Only containers may sit in a container slot.
    XContainer* pCtr = nullptr;
    if (pRead != nullptr) {
      QebClass* pClass = pRead->GetClass();
      // The check must come before the cast: an object of another class is not an XContainer, and
      // the pointer would be wrong.
      if (pClass == nullptr || !pClass->IsKindOf(&XContainer::c_class)) {
        pRead->Release();
        return E_FAIL;
      }
      pCtr = static_cast<XContainer*>(pRead);
    }
    // With no address the values are read and dropped, which is how obsolete fields are passed
    // over.
    if (pp == nullptr) {
      if (pCtr != nullptr) pCtr->Release();
      continue;
    }
    if (pp[i] != nullptr) pp[i]->Release();
    pp[i] = pCtr;
  }
  return S_OK;
}

HRESULT ContainerTypeInfo::ToString(XString&, const void*, const void*) const { return S_OK; }

// Accepts only text that starts with the number 0, since a reference cannot be made from text: "0"
// gives null, "12" and "none" give E_FAIL. The slot is overwritten without a release, so pass
// scratch space as Parse does, not a member that holds an object.
HRESULT ContainerTypeInfo::FromString(void* pAddress, const char* pszText, const char* const*) const {
  if (pAddress == nullptr || pszText == nullptr) return E_POINTER;
  char* pEnd = nullptr;
  const long long v = std::strtoll(pszText, &pEnd, 10);
  if (pEnd == pszText || v != 0) return E_FAIL;
  *static_cast<XContainer**>(pAddress) = nullptr;
  return S_OK;
}

// Prints the stored address with at least eight hex digits, so null appears as 0x00000000.
HRESULT ContainerTypeInfo::WriteText(XTextStream& stream, const void* pAddress, const void*) const {
  if (pAddress == nullptr) return E_POINTER;
  const void* p = *static_cast<const void* const*>(pAddress);
  stream.Printf("0x%08llx", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(p)));
  return S_OK;
}

}  // namespace XCtr
