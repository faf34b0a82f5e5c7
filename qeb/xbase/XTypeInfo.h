// Reflection core: the static descriptions of types, members and fields.
//
// Every description of data in the engine derives from XBase::MemberInfo:
// the primitive types, the compound value types (vectors, matrices...), the
// fields of compound value types and the class records (QebClass). A type
// description (XBase::TypeInfo) offers one uniform set of operations on
// values of the type held in memory: list its fields, write and read values
// through object streams, convert values to and from text.
//
// Descriptions are static objects built during static initialisation; their
// AddRef and Release return 1 and count nothing. Every description reads its
// constant record (QebClassInfo) through GetClassInfo.
//
// The operations of XBase::TypeInfo are defaults that a concrete type
// overrides for what it supports; a default is a programming error when it is
// reached, and answers E_NOTIMPL (or 0 / null) as documented on each one.
#pragma once

#include <cstdint>

#include "qeb/xbase/QebDefs.h"

class XString;
class XTextStream;
struct XAutoInitUnit;

namespace XBase {
class TypeInfo;
class FieldInfo;
}  // namespace XBase

// ---------------------------------------------------------------------------
// Constant records
// ---------------------------------------------------------------------------

// One named value of a type (enumerations, flags): a table of these ends with
// an entry whose name is null.
struct QebNamedValue {
  const char* pszName;
  uint32_t uValue;
};

// One field of a compound value type: its name, its byte offset inside the
// value and the description of its type.
struct QebFieldEntry {
  const char* pszName;
  uint16_t uReserved;  // 0 for every field
  uint16_t uOffset;
  XBase::TypeInfo* pType;
};

// Kind of a described type, bits 3..5 of the type flags.
enum QebTypeKind : uint32_t {
  kTypeKindClass = 0,
  kTypeKindCompound = 2,   // compound value type (vectors, matrices...)
  kTypeKindPrimitive = 3,  // one of the primitive types
};

// Type flags of a type description: bits 0..2 hold 3, bits 3..5 the kind,
// bits 6..10 the value type number, bits 13..15 hold 7. Class records use 0.
constexpr uint16_t QebMakeTypeFlags(uint32_t uKind, uint32_t uValueTypeNumber) {
  return static_cast<uint16_t>(0xE003u | ((uKind & 0x7u) << 3) | ((uValueTypeNumber & 0x1Fu) << 6));
}

// The constant record of a class or a type. One per class or type, static
// data, never changed. Unused fields are 0 / null.
struct QebClassInfo {
  const char* pszName;         // the name by which classes are found
  uint16_t uTypeFlags;         // 0 for classes; QebMakeTypeFlags for types
  uint16_t uSize;              // bytes of one object or one value
  const GUID* pClassId;        // class or type id; null: cannot be created by id
  XAutoInitUnit* pUnit;        // the library unit that owns the class
  uint8_t uAlignment;          // types: alignment in bytes; classes: 0
  uint8_t uFieldCount;         // compound value types: number of fields
  uint8_t uStreamType;         // data version written by object streams
  const QebNamedValue* pNamedValues;  // null-name terminated table, or null
  const QebFieldEntry* pFields;       // compound value types: uFieldCount entries
};

namespace XBase {

// ---------------------------------------------------------------------------
// MemberInfo: base of every description
// ---------------------------------------------------------------------------

class MemberInfo : public IXTypedObject {
 public:
  MemberInfo() = default;
  MemberInfo(const MemberInfo&) = delete;
  MemberInfo& operator=(const MemberInfo&) = delete;
  ~MemberInfo() override = default;

  // Descriptions answer no interface: E_NOTIMPL, *ppOut set to null.
  HRESULT QueryInterface(const GUID& iid, void** ppOut) override;
  // Descriptions are static: no count.
  uint32_t AddRef() override { return 1; }
  uint32_t Release() override { return 1; }
  // The class record of the description's own class; type and field
  // descriptions answer null.
  QebClass* GetClass() override { return nullptr; }

  // The description's constant record; null for field descriptions, which
  // answer their field entry through FieldInfo::GetFieldEntry.
  virtual const QebClassInfo* GetClassInfo() const { return nullptr; }
};

// ---------------------------------------------------------------------------
// FieldInfo: one named member of a compound value type
// ---------------------------------------------------------------------------

class FieldInfo : public MemberInfo {
 public:
  // The field's entry in its type's field table; null in this base.
  virtual const QebFieldEntry* GetFieldEntry() const { return nullptr; }
};

// ---------------------------------------------------------------------------
// TypeInfo: base of every type description and class record
// ---------------------------------------------------------------------------

class TypeInfo : public MemberInfo {
 public:
  // Takes the next type id (1 for the first description of the process).
  // When the 16-bit counter wraps the description gets 0 and
  // "l_uNextId != 0" is reported.
  TypeInfo();
  ~TypeInfo() override = default;

 protected:
  // Builds a description without an id: its owner gives it one later with
  // AssignTypeInfoId. Class records are built this way, and the class manager
  // numbers them when they are registered, so that their ids follow the
  // program's registration order rather than the order in which the linker
  // happened to run the static initialisers. A description asked for its id
  // before then takes the next one at that moment and keeps it.
  struct DeferredTypeId {};
  explicit TypeInfo(DeferredTypeId);

 public:

  // -- Reflection operations (defaults: see each) ---------------------------

  // The type's field descriptions and their number (*pCount). Default: null
  // and a count of 0. The array belongs to the type.
  virtual FieldInfo** GetFields(uint32_t* pCount) const;
  // Default 0.
  virtual uint32_t GetFieldCount() const;
  // Three further member kinds of the same shape; no type implements them.
  // Default null / 0.
  virtual MemberInfo** GetMembersA(uint32_t* pCount) const;
  virtual uint32_t GetMemberCountA() const;
  virtual MemberInfo** GetMembersB(uint32_t* pCount) const;
  virtual uint32_t GetMemberCountB() const;
  virtual MemberInfo** GetMembersC(uint32_t* pCount) const;
  virtual uint32_t GetMemberCountC() const;

  // Writes uCount consecutive values found at pAddress into an object output
  // stream under pszName. Default E_NOTIMPL.
  virtual HRESULT SerialiseOut(IXObjectOutputStream* pStream, const void* pAddress, const char* pszName,
                               uint32_t uCount, uint32_t uFlags) const;
  // Reads uCount values from an object input stream into pAddress.
  // Default E_NOTIMPL.
  virtual HRESULT SerialiseIn(IXObjectInputStream* pStream, void* pAddress, const char* pszName, uint32_t uCount,
                              uint32_t uFlags) const;
  // The text of the value at pAddress (pExtra: type-specific, usually null).
  // Default E_NOTIMPL, strOut unchanged.
  virtual HRESULT ToString(XString& strOut, const void* pAddress, const void* pExtra) const;
  // Parses pszText into the value at pAddress; ppNames is the null-terminated
  // list of enumerator names for enumerations. Default E_NOTIMPL.
  virtual HRESULT FromString(void* pAddress, const char* pszText, const char* const* ppNames) const;
  // Two further operations that no type implements. Default E_NOTIMPL.
  virtual HRESULT ReservedOperationA(void* pArg1, void* pArg2, void* pArg3, void* pArg4) const;
  virtual HRESULT ReservedOperationB(void* pArg1, void* pArg2, void* pArg3) const;

  // -- Accessors of the constant record ------------------------------------

  const char* GetName() const;
  const GUID* GetTypeId() const;
  uint32_t GetSize() const;
  uint32_t GetAlignment() const;
  // The field count written in the record (compound value types).
  uint32_t GetRecordFieldCount() const;
  XAutoInitUnit* GetUnit() const;
  uint32_t GetStreamType() const;
  uint32_t GetTypeFlags() const;
  // Bits 6..10 of the type flags.
  uint32_t GetValueTypeNumber() const;
  // Bits 3..5 of the type flags.
  uint32_t GetTypeKind() const;
  bool IsPrimitive() const { return GetTypeKind() == kTypeKindPrimitive; }
  bool IsCompoundValueType() const { return GetTypeKind() == kTypeKindCompound; }
  const QebNamedValue* GetNamedValues() const;
  // The first named value whose name equals the text exactly, or null.
  const QebNamedValue* FindNamedValue(const char* pszName) const;
  // Entries before the terminator; 0 without a table.
  uint32_t GetNamedValueCount() const;

  // The 16-bit id given at construction (or, for a description built
  // without one, when it was first assigned or asked for).
  uint16_t GetTypeInfoId() const { return m_bIdDeferred ? AssignTypeInfoId() : m_uTypeId; }
  // Gives a description built without an id the next id of the counter, once;
  // any other description keeps its id. Returns the id. Same counter, same
  // wrap report as construction.
  uint16_t AssignTypeInfoId() const;

  // The link through which the class manager chains class records; other
  // descriptions leave it null.
  TypeInfo* m_pNext = nullptr;

 private:
  mutable uint16_t m_uTypeId = 0;
  mutable bool m_bIdDeferred = false;  // built without an id and none given yet
};

}  // namespace XBase
