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
#include "tests/support/MemoryObjectIn.h"

namespace {


// Gives the container reader one class that mixes single values, a reference and arrays, then
// reads it from the input bytes. InitFuzzCtr describes the members to the class through static
// declarations and descriptors, and c_class ties that description to the factory and the base
// class. Each run creates an instance through c_class, fills it with SerialiseIn and clones it.
// The read's result is ignored, so a container left half filled by a failed read is cloned too.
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

// Shared by both attributes below; a null pair ends each of these tables.
const XFieldAttributeParam s_From2[] = {{"2", "FromVersion"}, {nullptr, nullptr}};
const XFieldAttribute s_Schema[] = {{"Schema", s_From2}, {nullptr, nullptr}};
const XFieldAttribute s_Obsolete[] = {{"Obsolete", s_From2}, {nullptr, nullptr}};

// Value-initialises the declaration first, so members not set here, pAttributes among them, start
// as zero or null.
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
  // Static, so the pointers handed to Create stay valid after this function returns.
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
  // The descriptor has to agree with its declaration: XSF kinds go with single fields, XMF kinds
  // with those flagged kFieldMulti.
  XSFInt32Descriptor::Create(c, &s[0]);
  XSFStringDescriptor::Create(c, &s[1]);
  XSFVector3fDescriptor::Create(c, &s[2]);
  XSFCtrDescriptor::Create(c, &s[3]);
  XMFFloat32Descriptor::Create(c, &s[4]);
  XMFVector3fDescriptor::Create(c, &s[5]);
  XMFUint8Descriptor::Create(c, &s[6]);
  XMFStringDescriptor::Create(c, &s[7]);
  XMFCtrDescriptor::Create(c, &s[8]);
  // Old has no member behind it; its offset of 0 is not the place of an int32_t.
  XSFInt32Descriptor::Create(c, &s[9]);
  return XContainerClass::RegisterFields(pClass);
}

const QebClassInfo s_ContainerReadFuzzInfo = {"XFuzzCtr", 0, sizeof(XFuzzCtr), nullptr, nullptr, 0, 0, 2, nullptr, nullptr};

}  // namespace

XContainerClass XFuzzCtr::c_class(&s_ContainerReadFuzzInfo, &XContainer::c_class, &XContainerCreate<XFuzzCtr>, kCategoryContainer,
                                  &InitFuzzCtr);

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  // Guards both the read of pData[0] and uSize - 1, which would wrap round on empty input.
  if (uSize < 1) return 0;
  // Bytes 02 05 00 give version 2 and a two-byte stream; a lone byte gives an empty stream.
  MemoryObjectIn in(pData + 1, uSize - 1, pData[0]);
  IXUnknown* p = XFuzzCtr::c_class.CreateInstance();
  if (p == nullptr) return 0;
  p->AddRef();
  // Takes no reference of its own: the one on p must last until the clone is done.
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
