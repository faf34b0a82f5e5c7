// Compound value types of the reflection layer (vectors, matrices, colours,
// bounds...): one generic type description that works entirely from the
// type's constant record (name, size, GUID and member table).
//
// Values are written member by member through the members' own type
// descriptions, between the stream's begin- and end-element calls (which
// binary streams ignore: a value is its members at their primitive widths).
// Reading mirrors writing, except that binary streams read a run of values
// whose members are contiguous and of one type in a single request. The text
// form is "(x = 1.000000, y = 2.000000)" unless the engine's type converter
// can turn the type into a String. Value types are not parsed from text.
//
// The field infos and the layout flags are built on first use without a
// lock: use a type info from one thread first (the engine does, at start-up).
#pragma once

#include <cstdint>
#include <memory>

#include "qeb/xbase/XTypeInfo.h"

class IXTypeConverter;

namespace XBase {

// One member of a compound value type: answers its member record.
class ValueTypeFieldInfo final : public FieldInfo {
 public:
  explicit ValueTypeFieldInfo(const QebFieldEntry* pEntry) : m_pEntry(pEntry) {}
  const QebFieldEntry* GetFieldEntry() const override { return m_pEntry; }

 private:
  const QebFieldEntry* m_pEntry;
};

class ValueTypeInfo : public TypeInfo {
 public:
  // Layout flags.
  static constexpr uint8_t kLayoutContiguous = 0x01;  // member i at offset i x size of the first member's type
  static constexpr uint8_t kLayoutOneType = 0x02;     // every member has the first member's type
  static constexpr uint8_t kLayoutComputed = 0x04;

  explicit ValueTypeInfo(const QebClassInfo* pInfo);
  ~ValueTypeInfo() override;

  const QebClassInfo* GetClassInfo() const override { return m_pInfo; }
  // One field info per member, made on the first call; the array belongs to
  // the type info.
  FieldInfo** GetFields(uint32_t* pCount) const override;
  uint32_t GetFieldCount() const override;
  HRESULT SerialiseOut(IXObjectOutputStream* pStream, const void* pAddress, const char* pszName, uint32_t uCount,
                       uint32_t uFlags) const override;
  HRESULT SerialiseIn(IXObjectInputStream* pStream, void* pAddress, const char* pszName, uint32_t uCount,
                      uint32_t uFlags) const override;
  HRESULT ToString(XString& strOut, const void* pAddress, const void* pExtra) const override;
  // Value types are not parsed by their type info: E_NOTIMPL.
  HRESULT FromString(void* pAddress, const char* pszText, const char* const* ppNames) const override;

  // Computes the layout flags when not yet done, and returns them.
  uint8_t GetLayoutFlags() const;

  // The engine's type converter as the start-up module "ValueType" hands it
  // over (one reference kept; null releases it).
  static void SetTypeConverter(IXTypeConverter* pConverter);
  static IXTypeConverter* GetTypeConverter();

 private:
  const QebClassInfo* m_pInfo;
  mutable std::unique_ptr<FieldInfo*[]> m_pFields;
  mutable uint8_t m_uLayoutFlags = 0;
};

}  // namespace XBase
