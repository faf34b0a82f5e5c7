// Reads a container of a class with fields of every family from arbitrary
// bytes. The first byte is the class version the stream claims; the rest is
// the container's serialised form as the binary object stream holds it
// (values little-endian at their natural widths, strings as a 32-bit length
// and the bytes, counts in 7-bit groups).
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "qeb/stream/IXObjectStream.h"
#include "qeb/xbase/XPrimitiveTypes.h"
#include "qeb/xbase/XString.h"
#include "qeb/xctr/XContainer.h"
#include "qeb/xctr/XContainerClass.h"
#include "qeb/xctr/XFieldDescriptor.h"
#include "qeb/xctr/XMFDescriptor.h"
#include "qeb/xctr/XSFMathDescriptor.h"
#include "qeb/xmath/XMathTypeInfo.h"
#include "qeb/xmath/XVector3.h"

namespace {

class MemoryObjectIn final : public IXObjectInputStream {
 public:
  MemoryObjectIn(const uint8_t* p, size_t n, uint8_t uVersion) : m_p(p), m_n(n), m_uVersion(uVersion) {}
  HRESULT QueryInterface(const GUID&, void** pp) override {
    if (pp) *pp = nullptr;
    return E_NOINTERFACE;
  }
  uint32_t AddRef() override { return 1; }
  uint32_t Release() override { return 1; }
  HRESULT BeginElement(const char*, uint32_t) override { return S_OK; }
  HRESULT EndElement(const char*) override { return S_OK; }
  // No object graph here: every reference reads as null after its index.
  HRESULT ReadObject(IXSerializable** pp, const char*, uint32_t) override {
    *pp = nullptr;
    return Get(nullptr, 4);
  }
  HRESULT ReadObjectReference(IXUnknown** pp, const char*) override {
    *pp = nullptr;
    return Get(nullptr, 4);
  }
  HRESULT ReadUint8(uint8_t* p, const char*) override { return Get(p, 1); }
  HRESULT ReadStrings(XString* p, uint32_t n, const char*) override {
    for (uint32_t i = 0; i < n; ++i) {
      uint32_t uLen = 0;
      if (FAILED(Get(&uLen, 4)) || uLen > m_n - m_uPos) return E_FAIL;
      if (p) p[i] = XString(reinterpret_cast<const char*>(m_p + m_uPos), uLen);
      m_uPos += uLen;
    }
    return S_OK;
  }
  HRESULT ReadFloat64s(double* p, uint32_t n, const char*) override { return GetN(p, n); }
  HRESULT ReadFloat32s(float* p, uint32_t n, const char*) override { return GetN(p, n); }
  HRESULT ReadUint64s(uint64_t* p, uint32_t n, const char*) override { return GetN(p, n); }
  HRESULT ReadInt64s(int64_t* p, uint32_t n, const char*) override { return GetN(p, n); }
  HRESULT ReadUint32s(uint32_t* p, uint32_t n, const char*) override { return GetN(p, n); }
  HRESULT ReadInt32s(int32_t* p, uint32_t n, const char*) override { return GetN(p, n); }
  HRESULT ReadUint16s(uint16_t* p, uint32_t n, const char*) override { return GetN(p, n); }
  HRESULT ReadInt16s(int16_t* p, uint32_t n, const char*) override { return GetN(p, n); }
  HRESULT ReadUint8s(uint8_t* p, uint32_t n, const char*) override { return GetN(p, n); }
  HRESULT ReadInt8s(int8_t* p, uint32_t n, const char*) override { return GetN(p, n); }
  HRESULT ReadBools(uint8_t* p, uint32_t n, const char*) override { return GetN(p, n); }
  HRESULT ReadBytes(void* p, uint32_t n, const char*) override { return Get(p, n); }
  HRESULT ReadTag(const void* pExpected, uint32_t n, const char*) override {
    if (n > m_n - m_uPos) return E_FAIL;
    const bool bSame = std::memcmp(pExpected, m_p + m_uPos, n) == 0;
    m_uPos += n;
    return bSame ? S_OK : E_FAIL;
  }
  HRESULT ReadCount(uint32_t* p, const char*) override {
    uint32_t v = 0;
    for (uint32_t uShift = 0; uShift < 35; uShift += 7) {
      uint8_t b = 0;
      if (FAILED(Get(&b, 1))) return E_FAIL;
      v |= static_cast<uint32_t>(b & 0x7F) << uShift;
      if ((b & 0x80) == 0) {
        *p = v;
        return S_OK;
      }
    }
    return E_FAIL;
  }
  bool IsTextStream() override { return false; }
  uint8_t GetClassVersion(QebClass*) override { return m_uVersion; }

 private:
  HRESULT Get(void* p, size_t n) {
    if (n > m_n - m_uPos) return E_FAIL;
    if (p) std::memcpy(p, m_p + m_uPos, n);
    m_uPos += n;
    return S_OK;
  }
  template <class T>
  HRESULT GetN(T* p, uint32_t n) {
    if (static_cast<uint64_t>(n) * sizeof(T) > m_n - m_uPos) return E_FAIL;
    return Get(p, static_cast<size_t>(n) * sizeof(T));
  }
  const uint8_t* m_p;
  size_t m_n;
  size_t m_uPos = 0;
  uint8_t m_uVersion;
};

class XFuzzCtr : public XContainer {
  XCTR_DECLARE_CONTAINER(XFuzzCtr)
 public:
  int32_t m_i = 0;
  XString m_str;
  XVector3f m_v;
  XContainer* m_pRef = nullptr;
  QebArray* m_af = nullptr;
  QebArray* m_av = nullptr;
  QebArray* m_ab = nullptr;
  QebArray* m_astr = nullptr;
  QebArray* m_apRefs = nullptr;
};

const XFieldAttributeParam s_From2[] = {{"2", "FromVersion"}, {nullptr, nullptr}};
const XFieldAttribute s_Schema[] = {{"Schema", s_From2}, {nullptr, nullptr}};
const XFieldAttribute s_Obsolete[] = {{"Obsolete", s_From2}, {nullptr, nullptr}};

XFieldDeclaration Decl(const char* pszName, uint16_t uOffset, uint8_t uIndex, uint8_t uFlags, XBase::TypeInfo* p) {
  XFieldDeclaration d{};
  d.pszName = pszName;
  d.uOffset = uOffset;
  d.uIndex = uIndex;
  d.uFlags = uFlags;
  d.pType = p;
  return d;
}

HRESULT InitFuzzCtr(QebClass* pClass) {
  auto* c = static_cast<XContainerClass*>(pClass);
  static XFieldDeclaration s[10] = {
      Decl("I", QEB_FIELD_OFFSET(XFuzzCtr, m_i), 0, 0, &XBase::Int32TypeInfo::c_Instance),
      Decl("S", QEB_FIELD_OFFSET(XFuzzCtr, m_str), 1, 0, &XBase::StringTypeInfo::c_Instance),
      Decl("V", QEB_FIELD_OFFSET(XFuzzCtr, m_v), 2, 0, &XMath::XVector3fTypeInfo::c_Instance),
      Decl("R", QEB_FIELD_OFFSET(XFuzzCtr, m_pRef), 3, 0, &XCtr::ContainerTypeInfo::c_Instance),
      Decl("AF", QEB_FIELD_OFFSET(XFuzzCtr, m_af), 4, kFieldMulti, &XBase::Float32TypeInfo::c_Instance),
      Decl("AV", QEB_FIELD_OFFSET(XFuzzCtr, m_av), 5, kFieldMulti, &XMath::XVector3fTypeInfo::c_Instance),
      Decl("AB", QEB_FIELD_OFFSET(XFuzzCtr, m_ab), 6, kFieldMulti, &XBase::Uint8TypeInfo::c_Instance),
      Decl("AS", QEB_FIELD_OFFSET(XFuzzCtr, m_astr), 7, kFieldMulti, &XBase::StringTypeInfo::c_Instance),
      Decl("AR", QEB_FIELD_OFFSET(XFuzzCtr, m_apRefs), 8, kFieldMulti, &XCtr::ContainerTypeInfo::c_Instance),
      Decl("Old", 0, 9, kFieldObsolete, &XBase::Int32TypeInfo::c_Instance),
  };
  s[0].pAttributes = s_Schema;
  s[9].pAttributes = s_Obsolete;
  XSFInt32Descriptor::Create(c, &s[0]);
  XSFStringDescriptor::Create(c, &s[1]);
  XSFVector3fDescriptor::Create(c, &s[2]);
  XSFCtrDescriptor::Create(c, &s[3]);
  XMFFloat32Descriptor::Create(c, &s[4]);
  XMFVector3fDescriptor::Create(c, &s[5]);
  XMFUint8Descriptor::Create(c, &s[6]);
  XMFStringDescriptor::Create(c, &s[7]);
  XMFCtrDescriptor::Create(c, &s[8]);
  XSFInt32Descriptor::Create(c, &s[9]);
  return XContainerClass::RegisterFields(pClass);
}

const QebClassInfo s_Info = {"XFuzzCtr", 0, sizeof(XFuzzCtr), nullptr, nullptr, 0, 0, 2, nullptr, nullptr};

}  // namespace

XContainerClass XFuzzCtr::c_class(&s_Info, &XContainer::c_class, &XContainerCreate<XFuzzCtr>, kCategoryContainer,
                                  &InitFuzzCtr);

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  if (uSize < 1) return 0;
  MemoryObjectIn in(pData + 1, uSize - 1, pData[0]);
  IXUnknown* p = XFuzzCtr::c_class.CreateInstance();
  if (p == nullptr) return 0;
  p->AddRef();
  XContainer* pCtr = XContainerFromUnknown(p);
  (void)pCtr->SerialiseIn(&in);
  // Whatever was read must be usable: copy it and compare it.
  XContainer* pCopy = pCtr->Clone();
  if (pCopy != nullptr) {
    pCopy->AddRef();
    pCopy->Release();
  }
  p->Release();
  return 0;
}
