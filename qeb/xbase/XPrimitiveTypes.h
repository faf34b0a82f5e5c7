// The nineteen primitive type descriptions.
//
// Each primitive type is described by one static object of a
// XBase::PrimitiveTypeInfo subclass (its c_Instance). Field descriptors,
// compound value types, object streams and the type converter use them to
// write and read values, to turn values into text and back, and to write
// values into text streams.
//
// Text forms: integers in decimal ("%d" / "%u", 64-bit values in full),
// floats "%f", Boolean "true" / "false", Void "<nil>". Parsing takes leading
// blanks, an optional sign and decimal digits up to the first other character
// (text without digits gives 0), in the C locale. Values outside a type's
// range are reported and stored cut to the type's width; unsigned and 64-bit
// types parse their full range. Pointer and interface members never take a
// value from outside data: from text only "0" (null) is accepted, and
// pointers read from object streams are null.
//
// The record sizes are the sizes of the values in this program's memory
// (pointers and strings are pointer-sized); object streams write pointers as
// 32-bit zeros whatever their size.
#pragma once

#include <cstdint>

#include "qeb/xbase/XTypeInfo.h"

class XTextStream;

namespace XBase {

inline constexpr GUID TYPEID_Void = {0xCE61C954, 0xF17C, 0x4D5F, {0xB7, 0xF7, 0xF9, 0xE2, 0x32, 0xA0, 0x8E, 0x26}};
inline constexpr GUID TYPEID_Boolean = {0xFC53F81E, 0xCCD0, 0x4FC4, {0xAB, 0x84, 0xA2, 0x16, 0xBC, 0x8E, 0xA2, 0xDE}};
inline constexpr GUID TYPEID_Int8 = {0x8C42ED17, 0xBA15, 0x420F, {0x91, 0x62, 0x30, 0x3B, 0xEB, 0x06, 0x7B, 0x97}};
inline constexpr GUID TYPEID_Uint8 = {0xB552DFA8, 0xDBC0, 0x463D, {0xB6, 0xB2, 0x16, 0x81, 0x18, 0xE3, 0x95, 0x3E}};
inline constexpr GUID TYPEID_Int16 = {0x7B950678, 0x0A90, 0x4147, {0x81, 0x1A, 0x1E, 0x63, 0x5E, 0x99, 0x56, 0x1D}};
inline constexpr GUID TYPEID_Uint16 = {0x06850F61, 0x4543, 0x409C, {0x92, 0x03, 0xE6, 0xDF, 0x78, 0xA8, 0x51, 0x26}};
inline constexpr GUID TYPEID_Int32 = {0x5636F1D3, 0x91E6, 0x4E21, {0xA0, 0xA0, 0x24, 0xDA, 0x20, 0xF9, 0xB0, 0xC8}};
inline constexpr GUID TYPEID_Uint32 = {0xFB4DC887, 0x9EDB, 0x41D8, {0x94, 0xF2, 0x21, 0x95, 0x26, 0xAC, 0xF3, 0xBF}};
inline constexpr GUID TYPEID_XFourCC = {0xC67EA0CF, 0xBF2D, 0x4180, {0xAF, 0xF8, 0xA0, 0x0D, 0x72, 0x74, 0xBF, 0xEA}};
inline constexpr GUID TYPEID_Int64 = {0xEFF6A261, 0x142A, 0x4B70, {0x96, 0xB0, 0x27, 0x39, 0x3F, 0x42, 0x14, 0xC9}};
inline constexpr GUID TYPEID_Uint64 = {0xC083C1A3, 0x3CBB, 0x4268, {0x85, 0x23, 0x74, 0x6B, 0x03, 0x8F, 0xE1, 0x24}};
inline constexpr GUID TYPEID_Float32 = {0x74CDDA86, 0xDFBB, 0x47C5, {0xA1, 0xB3, 0x18, 0x36, 0x60, 0x87, 0x28, 0xE9}};
inline constexpr GUID TYPEID_Float64 = {0x126A9E43, 0xABDC, 0x4152, {0xAD, 0xDF, 0xF0, 0xD5, 0xCC, 0xCE, 0xBD, 0x20}};
inline constexpr GUID TYPEID_String = {0x8E9BDCB0, 0x84B8, 0x40A7, {0xBA, 0x17, 0xE4, 0x9F, 0x22, 0x42, 0x58, 0x80}};
inline constexpr GUID TYPEID_Pointer = {0xDC17C8D5, 0x55BF, 0x4805, {0x86, 0x87, 0x57, 0x12, 0x70, 0xFE, 0xF7, 0xAB}};
inline constexpr GUID TYPEID_Enum = {0xD9FDBD94, 0xB5EF, 0x4675, {0xA8, 0x60, 0x57, 0x1F, 0xBC, 0xFA, 0x5D, 0x85}};
inline constexpr GUID TYPEID_Interface = {0xF0DF85A7, 0x1311, 0x42E3, {0xB4, 0xD2, 0x9F, 0xE3, 0xDF, 0xF7, 0x29, 0x9F}};
inline constexpr GUID TYPEID_Bitfield32 = {0x4609155A, 0xB354, 0x49E0, {0x9D, 0xF7, 0xA9, 0xFE, 0xF3, 0xF8, 0xDE, 0xCE}};
inline constexpr GUID TYPEID_Bitfield64 = {0xDB3DCD95, 0xC3CF, 0x4C4F, {0xB0, 0xB7, 0x00, 0x2B, 0xA1, 0x04, 0x08, 0x7B}};

// Value type numbers of the primitive types (bits 6..10 of the type flags).
enum PrimitiveTypeNumber : uint32_t {
  kTypeVoid = 0,
  kTypeBoolean = 1,
  kTypeInt8 = 3,
  kTypeUint8 = 4,
  kTypeInt16 = 5,
  kTypeUint16 = 6,
  kTypeInt32 = 7,
  kTypeUint32 = 8,
  kTypeXFourCC = 9,
  kTypeInt64 = 10,
  kTypeUint64 = 11,
  kTypeFloat32 = 12,
  kTypeFloat64 = 13,
  kTypeString = 16,
  kTypePointer = 22,
  kTypeEnum = 23,
  kTypeInterface = 24,
  kTypeBitfield32 = 26,
  kTypeBitfield64 = 27,
};

class PrimitiveTypeInfo : public TypeInfo {
 public:
  // Writes the value at pAddress into a text stream, with the stream's own
  // layout (radix, width, precision, escaping). pExtra: the null-terminated
  // enumerator names for Enum, else unused. Default E_NOTIMPL.
  virtual HRESULT WriteText(XTextStream& stream, const void* pAddress, const void* pExtra) const;
};

// Declares one primitive type class with its static instance.
#define XBASE_DECLARE_PRIMITIVE_TYPE(Name)                                                                      \
  class Name final : public PrimitiveTypeInfo {                                                                 \
   public:                                                                                                      \
    static Name c_Instance;                                                                                     \
    const QebClassInfo* GetClassInfo() const override;                                                          \
    HRESULT SerialiseOut(IXObjectOutputStream* pStream, const void* pAddress, const char* pszName,             \
                         uint32_t uCount, uint32_t uFlags) const override;                                      \
    HRESULT SerialiseIn(IXObjectInputStream* pStream, void* pAddress, const char* pszName, uint32_t uCount,    \
                        uint32_t uFlags) const override;                                                        \
    HRESULT ToString(XString& strOut, const void* pAddress, const void* pExtra) const override;                 \
    HRESULT FromString(void* pAddress, const char* pszText, const char* const* ppNames) const override;        \
    HRESULT WriteText(XTextStream& stream, const void* pAddress, const void* pExtra) const override;           \
  }

XBASE_DECLARE_PRIMITIVE_TYPE(VoidTypeInfo);
XBASE_DECLARE_PRIMITIVE_TYPE(BooleanTypeInfo);
XBASE_DECLARE_PRIMITIVE_TYPE(Int8TypeInfo);
XBASE_DECLARE_PRIMITIVE_TYPE(Uint8TypeInfo);
XBASE_DECLARE_PRIMITIVE_TYPE(Int16TypeInfo);
XBASE_DECLARE_PRIMITIVE_TYPE(Uint16TypeInfo);
XBASE_DECLARE_PRIMITIVE_TYPE(Int32TypeInfo);
XBASE_DECLARE_PRIMITIVE_TYPE(Uint32TypeInfo);
XBASE_DECLARE_PRIMITIVE_TYPE(XFourCCTypeInfo);
XBASE_DECLARE_PRIMITIVE_TYPE(Int64TypeInfo);
XBASE_DECLARE_PRIMITIVE_TYPE(Uint64TypeInfo);
XBASE_DECLARE_PRIMITIVE_TYPE(Float32TypeInfo);
XBASE_DECLARE_PRIMITIVE_TYPE(Float64TypeInfo);
XBASE_DECLARE_PRIMITIVE_TYPE(StringTypeInfo);
XBASE_DECLARE_PRIMITIVE_TYPE(PointerTypeInfo);
XBASE_DECLARE_PRIMITIVE_TYPE(EnumTypeInfo);
XBASE_DECLARE_PRIMITIVE_TYPE(InterfaceTypeInfo);
XBASE_DECLARE_PRIMITIVE_TYPE(Bitfield32TypeInfo);
XBASE_DECLARE_PRIMITIVE_TYPE(Bitfield64TypeInfo);

#undef XBASE_DECLARE_PRIMITIVE_TYPE

// The nineteen instances in the order of their value type numbers.
constexpr uint32_t kPrimitiveTypeCount = 19;
PrimitiveTypeInfo* GetPrimitiveType(uint32_t uIndex);

// The length of the common prefix of a null-terminated name list: the first
// name's length, shortened by every further name to what it shares with the
// first. An empty (or null) list is reported ("ppIt[0]") and gives 0.
uint32_t EnumCommonPrefixLength(const char* const* ppNames);

}  // namespace XBase
