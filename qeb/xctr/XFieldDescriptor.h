// Field descriptors: how containers describe each of their members once, at
// class registration, so that streams, copies, comparisons, text dumps and
// animation can reach members generically.
//
// A class's registration callback fills one static XFieldDeclaration per
// member and hands it to the Create factory of the member's kind, which
// appends a descriptor to the class (XContainerClass::AddField). Single-value
// descriptors (XSF...) reach the member through the accessors of the
// declaration (a null accessor reads or writes the member storage directly);
// multi-value descriptors (XMF..., XMFDescriptor.h) address the member's
// array pointer by offset.
//
// Result codes: 0 success, 1 a field that was skipped, negative a failure.
#pragma once

#include <cstddef>
#include <cstdint>

#include "qeb/xbase/QebDefs.h"
#include "qeb/xbase/XPrimitiveTypes.h"
#include "qeb/xbase/XString.h"

class XContainer;
class XContainerClass;
class XTextStream;
class IXObjectOutputStream;
class IXObjectInputStream;

// Declaration flags.
inline constexpr uint8_t kFieldMulti = 0x01;
inline constexpr uint8_t kFieldTransient = 0x04;
inline constexpr uint8_t kFieldDeclared = 0x08;
inline constexpr uint8_t kFieldObsolete = 0x20;
inline constexpr uint8_t kFieldBulkData = 0x40;

// Enum tables and referenced container classes.
struct XFieldTypeData {
  const char* pszName;
  uint32_t uReserved;               // 0
  const char* const* ppValueNames;  // null-terminated; null for container records
};

struct XFieldAttributeParam {
  const char* pszValue;  // null ends the list
  const char* pszKey;    // null: not found by key
};

struct XFieldAttribute {
  const char* pszName;  // null ends the list
  const XFieldAttributeParam* pParams;
  // The value of the parameter with that key (exact comparison), or null.
  const char* FindParam(const char* pszKey) const;
};

// Accessors: the getter stores the member's value at pValue (for strings an
// XString, for references the pointer); the setter takes the value from it.
using XFieldGetter = void (*)(const XContainer* pObject, void* pValue);
using XFieldSetter = void (*)(XContainer* pObject, const void* pValue);

struct XFieldDeclaration {
  const char* pszName;
  uint16_t uOffset;
  uint8_t uIndex;  // position in the class's complete field list
  uint8_t uFlags;
  XBase::TypeInfo* pType;
  const XFieldTypeData* pTypeData;
  const XFieldAttribute* pAttributes;
  // Single-value declarations only.
  uint32_t uReserved;
  XFieldGetter pfnGet;
  XFieldSetter pfnSet;
  uint64_t uDefault;
};

// Byte offset of a member inside a container class (the container part is
// the class's first and only base chain, so offsets count from its start).
#define QEB_FIELD_OFFSET(Class, member)                                                                  \
  ([]() -> uint16_t {                                                                                    \
    _Pragma("GCC diagnostic push") _Pragma("GCC diagnostic ignored \"-Winvalid-offsetof\"") return       \
        static_cast<uint16_t>(offsetof(Class, member));                                                  \
    _Pragma("GCC diagnostic pop")                                                                        \
  }())

class XFieldDescriptor {
 public:
  XFieldDescriptor() = default;
  XFieldDescriptor(const XFieldDescriptor&) = delete;
  XFieldDescriptor& operator=(const XFieldDescriptor&) = delete;
  virtual ~XFieldDescriptor() = default;

  virtual void Copy(XContainer* pDest, const XContainer* pSrc, const XFieldDescriptor* pSrcFD) const = 0;
  virtual bool Equals(const XContainer* pA, const XContainer* pB) const = 0;
  // Does nothing in this base.
  virtual void SetFromFloats(XContainer* pObject, uint32_t nMask, float* pValues) const;
  virtual void WriteText(XTextStream& out, const XContainer* pObject) const = 0;
  virtual HRESULT SerialiseOut(IXObjectOutputStream* pStream, const XContainer* pObject) const = 0;
  virtual HRESULT SerialiseIn(IXObjectInputStream* pStream, XContainer* pObject) const = 0;

  // The per-field steps of the container's stream operations: transient and
  // obsolete fields and schema versions (1 = skipped).
  HRESULT SerialiseOutField(IXObjectOutputStream* pStream, const XContainer* pCtr) const;
  HRESULT SerialiseInField(IXObjectInputStream* pStream, XContainer* pCtr) const;
  // The same with the stream's version of the field's declaring class known
  // (the container's read asks once for its own class's fields).
  HRESULT SerialiseInFieldOfVersion(IXObjectInputStream* pStream, XContainer* pCtr, uint8_t uVersion) const;

  // After a read of container references into this field: every reference
  // that is neither of the field's declared class nor derived from it is
  // reported, released and set to null, so that a file cannot put an object
  // of an unrelated class where code expects the declared one. A declared
  // class that is not registered in this program checks nothing. The number
  // of references dropped.
  uint32_t DropForeignReferences(XContainer** ppRefs, uint32_t uCount) const;

  const XFieldAttribute* FindAttribute(const char* pszName) const;
  uint32_t GetAttributeCount() const;
  const XFieldAttribute* GetAttributes() const { return m_pDecl->pAttributes; }
  uint32_t GetComponentCount() const;
  const XFieldTypeData* GetTypeData() const { return m_pDecl->pTypeData; }
  void SetDeclaration(const XFieldDeclaration* pDecl) { m_pDecl = pDecl; }
  const XFieldDeclaration* GetDeclaration() const { return m_pDecl; }

  const char* GetName() const { return m_pDecl->pszName; }
  XBase::TypeInfo* GetType() const { return m_pDecl->pType; }
  uint32_t GetOffset() const { return m_pDecl->uOffset; }
  uint32_t GetIndex() const { return m_pDecl->uIndex; }
  uint8_t GetFlags() const { return m_pDecl->uFlags; }
  bool IsMField() const { return (m_pDecl->uFlags & kFieldMulti) != 0; }
  const char* const* GetValueNames() const { return m_pDecl->pTypeData ? m_pDecl->pTypeData->ppValueNames : nullptr; }

  // The member's storage.
  static uint8_t* Address(XContainer* p, uint32_t uOffset) { return reinterpret_cast<uint8_t*>(p) + uOffset; }
  static const uint8_t* Address(const XContainer* p, uint32_t uOffset) {
    return reinterpret_cast<const uint8_t*>(p) + uOffset;
  }

 protected:
  const XFieldDeclaration* m_pDecl = nullptr;

 private:
  mutable QebClass* m_pRequiredClass = nullptr;
};

// Base of the single-value family.
class XSFDescriptor : public XFieldDescriptor {
 public:
  bool Equals(const XContainer* pA, const XContainer* pB) const override;
  void WriteText(XTextStream& out, const XContainer* pObject) const override;
  HRESULT SerialiseOut(IXObjectOutputStream* pStream, const XContainer* pObject) const override;
  HRESULT SerialiseIn(IXObjectInputStream* pStream, XContainer* pObject) const override;
  virtual uint8_t* GetAddress(XContainer* pObject) const { return Address(pObject, GetOffset()); }
  virtual const uint8_t* GetConstAddress(const XContainer* pObject) const { return Address(pObject, GetOffset()); }
  // Does nothing here: 0.
  virtual HRESULT Parse(const char* pszText, XContainer* pObject) const;

  // The getter's raw result (up to 64 bits) for the primitive kinds.
  uint64_t GetValue(const XContainer* pObject) const;
  // Calls the getter (or reads the storage) into pValue, the setter (or
  // writes the storage) from pValue; uSize is the value's size.
  void Get(const XContainer* pObject, void* pValue, uint32_t uSize) const;
  void Set(XContainer* pObject, const void* pValue, uint32_t uSize) const;

  uint64_t GetDefault() const { return m_uDefault; }
  void SetDefault(uint64_t uDefault) { m_uDefault = uDefault; }

 protected:
  // Stores the declaration, copies the accessors and, when bDefault, the
  // declared default; appends the descriptor to the class.
  void Init(XContainerClass* pClass, const XFieldDeclaration* pDecl, bool bDefault);

  uint64_t m_uDefault = 0;
  XFieldGetter m_pfnGet = nullptr;
  XFieldSetter m_pfnSet = nullptr;
};

// Primitive single-value kinds.
enum class XSFKind : uint8_t {
  kBool, kUint8, kInt8, kUint16, kInt16, kUint32, kInt32, kFourCC, kEnum, kUint64, kInt64,
  kFloat32, kFloat64, kBitfield32, kBitfield64, kPointer, kCtr, kInterface, kString
};

class XSFPrimitiveDescriptor : public XSFDescriptor {
 public:
  void Copy(XContainer* pDest, const XContainer* pSrc, const XFieldDescriptor* pSrcFD) const override;
  bool Equals(const XContainer* pA, const XContainer* pB) const override;
  void SetFromFloats(XContainer* pObject, uint32_t nMask, float* pValues) const override;
  void WriteText(XTextStream& out, const XContainer* pObject) const override;
  HRESULT SerialiseOut(IXObjectOutputStream* pStream, const XContainer* pObject) const override;
  HRESULT Parse(const char* pszText, XContainer* pObject) const override;
  ~XSFPrimitiveDescriptor() override = default;

  XSFKind GetKind() const { return m_eKind; }
  // Stores a reference in a Ctr or Interface member: through the setter, or
  // directly with a reference added to the new object and the old released.
  void SetReference(XContainer* pObject, IXUnknown* pNew) const;
  const XString& GetStringDefault() const { return m_strDefault; }
  void SetStringDefault(const XString& str) { m_strDefault = str; }

 protected:
  explicit XSFPrimitiveDescriptor(XSFKind eKind) : m_eKind(eKind) {}
  static XSFDescriptor* CreateKind(XSFKind eKind, XContainerClass* pClass, const XFieldDeclaration* pDecl);
  uint32_t ValueSize() const;

  XSFKind m_eKind;
  XString m_strDefault;
};

#define XCTR_DECLARE_SF(Name, Kind)                                                            \
  class Name final : public XSFPrimitiveDescriptor {                                           \
   public:                                                                                     \
    Name() : XSFPrimitiveDescriptor(XSFKind::Kind) {}                                          \
    static XSFDescriptor* Create(XContainerClass* pClass, const XFieldDeclaration* pDecl) {    \
      return CreateKind(XSFKind::Kind, pClass, pDecl);                                         \
    }                                                                                          \
  }

XCTR_DECLARE_SF(XSFBoolDescriptor, kBool);
XCTR_DECLARE_SF(XSFUint8Descriptor, kUint8);
XCTR_DECLARE_SF(XSFInt8Descriptor, kInt8);
XCTR_DECLARE_SF(XSFUint16Descriptor, kUint16);
XCTR_DECLARE_SF(XSFInt16Descriptor, kInt16);
XCTR_DECLARE_SF(XSFUint32Descriptor, kUint32);
XCTR_DECLARE_SF(XSFInt32Descriptor, kInt32);
XCTR_DECLARE_SF(XSFFourCCDescriptor, kFourCC);
XCTR_DECLARE_SF(XSFEnumDescriptor, kEnum);
XCTR_DECLARE_SF(XSFUint64Descriptor, kUint64);
XCTR_DECLARE_SF(XSFInt64Descriptor, kInt64);
XCTR_DECLARE_SF(XSFFloat32Descriptor, kFloat32);
XCTR_DECLARE_SF(XSFFloat64Descriptor, kFloat64);
XCTR_DECLARE_SF(XSFBitfield32Descriptor, kBitfield32);
XCTR_DECLARE_SF(XSFBitfield64Descriptor, kBitfield64);
XCTR_DECLARE_SF(XSFPointerDescriptor, kPointer);
XCTR_DECLARE_SF(XSFCtrDescriptor, kCtr);
XCTR_DECLARE_SF(XSFInterfaceDescriptor, kInterface);
XCTR_DECLARE_SF(XSFStringDescriptor, kString);

#undef XCTR_DECLARE_SF

namespace XCtr {

// The type of container references ("Container", pointer-sized values).
class ContainerTypeInfo final : public XBase::PrimitiveTypeInfo {
 public:
  static ContainerTypeInfo c_Instance;
  const QebClassInfo* GetClassInfo() const override;
  HRESULT SerialiseOut(IXObjectOutputStream* pStream, const void* pAddress, const char* pszName, uint32_t uCount,
                       uint32_t uFlags) const override;
  HRESULT SerialiseIn(IXObjectInputStream* pStream, void* pAddress, const char* pszName, uint32_t uCount,
                      uint32_t uFlags) const override;
  // Not supported: 0, nothing produced.
  HRESULT ToString(XString& strOut, const void* pAddress, const void* pExtra) const override;
  // Only "0" (null) is accepted; any other text is refused with E_FAIL (a
  // number is never turned into a reference).
  HRESULT FromString(void* pAddress, const char* pszText, const char* const* ppNames) const override;
  HRESULT WriteText(XTextStream& stream, const void* pAddress, const void* pExtra) const override;
};

}  // namespace XCtr
