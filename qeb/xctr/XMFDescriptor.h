// Multi-value field descriptors: a member that holds a reference-counted,
// copy-on-write array of values (QebArray). One implementation serves every
// element type; the element type info and its size decide the rest: 1-byte
// elements travel in object streams as raw bytes after the count, larger
// ones through the type info's run writer and reader.
#pragma once

#include <cstdint>

#include "qeb/xctr/XFieldDescriptor.h"

class QebArray;

class XMFDescriptor : public XFieldDescriptor {
 public:
  // Largest element count read from a stream for one member.
  static constexpr uint32_t kMaxStreamCount = 1u << 26;
  // Largest element storage read from a stream for one member (bytes).
  static constexpr uint64_t kMaxStreamBytes = 1ull << 30;

  XMFDescriptor() = default;

  // Shares the source's array (one reference added).
  void Copy(XContainer* pDest, const XContainer* pSrc, const XFieldDescriptor* pSrcFD) const override;
  bool Equals(const XContainer* pA, const XContainer* pB) const override;
  // "Type[n] { a, b, c }".
  void WriteText(XTextStream& out, const XContainer* pObject) const override;
  HRESULT SerialiseOut(IXObjectOutputStream* pStream, const XContainer* pObject) const override;
  HRESULT SerialiseIn(IXObjectInputStream* pStream, XContainer* pObject) const override;
  // The first element (read-only) and the count.
  virtual const uint8_t* GetElements(const XContainer* pObject, uint32_t* puCount) const;
  // Flags: XMFImpl::kDiscard, kAddToCurrent, kNeverShrink, kReleaseToEmpty.
  // Returns the first element ready for writing, or null when the size is
  // not possible (the member is then unchanged).
  virtual uint8_t* Resize(XContainer* pObject, uint32_t uCount, uint32_t uFlags, uint32_t* puPrevCount) const;

  // The elements without type name or braces; " ... " after uMaxCount.
  void WriteElementsText(XTextStream& out, const XContainer* pObject, uint32_t uMaxCount,
                         const char* pszLinePrefix) const;

  uint32_t GetElementSize() const { return GetType()->GetSize(); }
  QebArray* GetArray(const XContainer* pObject) const;

 protected:
  static XMFDescriptor* Attach(XMFDescriptor* p, XContainerClass* pClass, const XFieldDeclaration* pDecl);
  void WriteElement(XTextStream& out, const uint8_t* pElement) const;
};

#define XCTR_DECLARE_MF(Name)                                                                \
  class Name final : public XMFDescriptor {                                                  \
   public:                                                                                   \
    static XMFDescriptor* Create(XContainerClass* pClass, const XFieldDeclaration* pDecl) {  \
      return Attach(new Name(), pClass, pDecl);                                              \
    }                                                                                        \
  }

XCTR_DECLARE_MF(XMFBoolDescriptor);
XCTR_DECLARE_MF(XMFUint8Descriptor);
XCTR_DECLARE_MF(XMFInt8Descriptor);
XCTR_DECLARE_MF(XMFUint16Descriptor);
XCTR_DECLARE_MF(XMFInt16Descriptor);
XCTR_DECLARE_MF(XMFUint32Descriptor);
XCTR_DECLARE_MF(XMFInt32Descriptor);
XCTR_DECLARE_MF(XMFUint64Descriptor);
XCTR_DECLARE_MF(XMFInt64Descriptor);
XCTR_DECLARE_MF(XMFFloat32Descriptor);
XCTR_DECLARE_MF(XMFFloat64Descriptor);
XCTR_DECLARE_MF(XMFPointerDescriptor);
XCTR_DECLARE_MF(XMFCtrDescriptor);
XCTR_DECLARE_MF(XMFInterfaceDescriptor);
XCTR_DECLARE_MF(XMFStringDescriptor);

// Math element kinds.
XCTR_DECLARE_MF(XMFVector2fDescriptor);
XCTR_DECLARE_MF(XMFVector3fDescriptor);
XCTR_DECLARE_MF(XMFVector4fDescriptor);
XCTR_DECLARE_MF(XMFVector2sDescriptor);
XCTR_DECLARE_MF(XMFVector3sDescriptor);
XCTR_DECLARE_MF(XMFVector2bDescriptor);
XCTR_DECLARE_MF(XMFVector3bDescriptor);
XCTR_DECLARE_MF(XMFCoord1fDescriptor);
XCTR_DECLARE_MF(XMFCoord2fDescriptor);
XCTR_DECLARE_MF(XMFCoord3fDescriptor);
XCTR_DECLARE_MF(XMFCoord4fDescriptor);
XCTR_DECLARE_MF(XMFCoord1sDescriptor);
XCTR_DECLARE_MF(XMFCoord2sDescriptor);
XCTR_DECLARE_MF(XMFCoord3sDescriptor);
XCTR_DECLARE_MF(XMFCoord4sDescriptor);
XCTR_DECLARE_MF(XMFCoord1bDescriptor);
XCTR_DECLARE_MF(XMFCoord2bDescriptor);
XCTR_DECLARE_MF(XMFCoord3bDescriptor);
XCTR_DECLARE_MF(XMFCoord4bDescriptor);
XCTR_DECLARE_MF(XMFNormal2fDescriptor);
XCTR_DECLARE_MF(XMFNormal3fDescriptor);
XCTR_DECLARE_MF(XMFNormal4fDescriptor);
XCTR_DECLARE_MF(XMFNormal2sDescriptor);
XCTR_DECLARE_MF(XMFNormal3sDescriptor);
XCTR_DECLARE_MF(XMFNormal4sDescriptor);
XCTR_DECLARE_MF(XMFNormal2bDescriptor);
XCTR_DECLARE_MF(XMFNormal3bDescriptor);
XCTR_DECLARE_MF(XMFNormal4bDescriptor);
XCTR_DECLARE_MF(XMFColor1fDescriptor);
XCTR_DECLARE_MF(XMFColor2fDescriptor);
XCTR_DECLARE_MF(XMFColor3fDescriptor);
XCTR_DECLARE_MF(XMFColor4fDescriptor);
XCTR_DECLARE_MF(XMFColor1ubDescriptor);
XCTR_DECLARE_MF(XMFColor2ubDescriptor);
XCTR_DECLARE_MF(XMFColor3ubDescriptor);
XCTR_DECLARE_MF(XMFColor4ubDescriptor);
XCTR_DECLARE_MF(XMFColor4444Descriptor);
XCTR_DECLARE_MF(XMFColor1555Descriptor);
XCTR_DECLARE_MF(XMFMatrix3fDescriptor);
XCTR_DECLARE_MF(XMFMatrix43fDescriptor);
XCTR_DECLARE_MF(XMFMatrix4fDescriptor);
XCTR_DECLARE_MF(XMFBoundSphereDescriptor);
XCTR_DECLARE_MF(XMFBoundBoxDescriptor);
XCTR_DECLARE_MF(XMFFrustumDescriptor);
XCTR_DECLARE_MF(XMFRayDescriptor);
XCTR_DECLARE_MF(XMFQuatDescriptor);

#undef XCTR_DECLARE_MF

// The array kind that holds elements of a type.
uint32_t XMFArrayKindOf(const XBase::TypeInfo* pType);
