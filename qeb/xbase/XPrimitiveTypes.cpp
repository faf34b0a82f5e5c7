/*
 * Implements the primitive kinds of the type system. Each kind describes itself with a
 * QebClassInfo and moves values, known only by an untyped address, between memory, object streams
 * and text. The stream operations of similar kinds come from macros, while the Store helpers turn
 * text into integers: they report a number out of range and still store something, so FromString
 * of those kinds succeeds. Pointers and interfaces are special, as an address is not taken from a
 * stream or from text. GetPrimitiveType hands out the one shared instance of each kind by index.
 */
#include "qeb/xbase/XPrimitiveTypes.h"

#include <cinttypes>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <locale.h>

#include "qeb/stream/IXObjectStream.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/StandardWrappers.h"
#include "qeb/xbase/XAutoInit.h"
#include "qeb/xbase/XString.h"
#include "qeb/xbase/XTextStream.h"

namespace XBase {

namespace {

using uint = unsigned int;

// Fills in the descriptor fields that differ between primitives: the number is combined with the
// primitive kind into one flags value, and size and alignment are narrowed to 16 and 8 bits. Every
// descriptor points to g_XBaseUnit.
constexpr QebClassInfo MakeInfo(const char* pszName, uint32_t uNumber, uint32_t uSize, uint32_t uAlign,
                                 const GUID* pId) {
  return QebClassInfo{pszName,
                      QebMakeTypeFlags(kTypeKindPrimitive, uNumber),
                      static_cast<uint16_t>(uSize),
                      pId,
                      &g_XBaseUnit,
                      static_cast<uint8_t>(uAlign),
                      0,
                      0,
                      nullptr,
                      nullptr};
}

// Size and alignment are 0 because there is no value; the Void operations succeed without touching
// the address they get.
const QebClassInfo s_VoidInfo = MakeInfo("Void", kTypeVoid, 0, 0, &TYPEID_Void);
// One byte, matching the uint8_t that the Boolean operations load and store.
const QebClassInfo s_BooleanInfo = MakeInfo("Boolean", kTypeBoolean, 1, 1, &TYPEID_Boolean);
const QebClassInfo s_Int8Info = MakeInfo("Int8", kTypeInt8, 1, 1, &TYPEID_Int8);
const QebClassInfo s_Uint8Info = MakeInfo("Uint8", kTypeUint8, 1, 1, &TYPEID_Uint8);
const QebClassInfo s_Int16Info = MakeInfo("Int16", kTypeInt16, 2, 2, &TYPEID_Int16);
const QebClassInfo s_Uint16Info = MakeInfo("Uint16", kTypeUint16, 2, 2, &TYPEID_Uint16);
const QebClassInfo s_Int32Info = MakeInfo("Int32", kTypeInt32, 4, 4, &TYPEID_Int32);
const QebClassInfo s_Uint32Info = MakeInfo("Uint32", kTypeUint32, 4, 4, &TYPEID_Uint32);
const QebClassInfo s_XFourCCInfo = MakeInfo("XFourCC", kTypeXFourCC, 4, 4, &TYPEID_XFourCC);
const QebClassInfo s_Int64Info = MakeInfo("Int64", kTypeInt64, 8, 8, &TYPEID_Int64);
const QebClassInfo s_Uint64Info = MakeInfo("Uint64", kTypeUint64, 8, 8, &TYPEID_Uint64);
const QebClassInfo s_Float32Info = MakeInfo("Float32", kTypeFloat32, 4, 4, &TYPEID_Float32);
const QebClassInfo s_Float64Info = MakeInfo("Float64", kTypeFloat64, 8, 8, &TYPEID_Float64);
// Measured by the compiler, since the size of a string object or a pointer depends on the build.
// The fixed sizes in this table have to agree with the number of bytes that the operations below
// copy.
const QebClassInfo s_StringInfo =
    MakeInfo("String", kTypeString, sizeof(XString), alignof(XString), &TYPEID_String);
const QebClassInfo s_PointerInfo =
    MakeInfo("Pointer", kTypePointer, sizeof(void*), alignof(void*), &TYPEID_Pointer);
// An enum value takes exactly 4 bytes. The operations copy that many, so an enum member with a
// smaller underlying type must not be described by this kind.
const QebClassInfo s_EnumInfo = MakeInfo("Enum", kTypeEnum, 4, 4, &TYPEID_Enum);
const QebClassInfo s_InterfaceInfo =
    MakeInfo("Interface", kTypeInterface, sizeof(IXUnknown*), alignof(IXUnknown*), &TYPEID_Interface);
const QebClassInfo s_Bitfield32Info = MakeInfo("Bitfield32", kTypeBitfield32, 4, 4, &TYPEID_Bitfield32);
const QebClassInfo s_Bitfield64Info = MakeInfo("Bitfield64", kTypeBitfield64, 8, 8, &TYPEID_Bitfield64);

// --- parsing ---------------------------------------------------------------------

// Leading blanks, an optional sign, decimal digits up to the first other
// character. The magnitude saturates at the largest 64-bit value.
struct ParsedNumber {
  // Set by any minus sign, also in front of 0 or of no digits at all.
  bool bNegative = false;
  bool bOverflow = false;  // the magnitude did not fit 64 bits
  uint64_t uMagnitude = 0;
};

// Reads "  -42abc" as negative with magnitude 42 and ignores the rest. Text without digits gives
// 0, and the result does not tell that apart from a written zero. The pointer must not be null;
// the callers replace null text by a default ParsedNumber or a plain 0.
ParsedNumber ParseDecimal(const char* p) {
  ParsedNumber n;
  while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
  // Steps past either sign and remembers whether it was the minus.
  if (*p == '+' || *p == '-') n.bNegative = (*p++ == '-');
  for (; *p >= '0' && *p <= '9'; ++p) {
    const uint64_t d = static_cast<uint64_t>(*p - '0');
    // Tested before multiplying, so the sum cannot wrap. After 1844674407370955161, a digit 5
    // gives the limit 1844674407370955161 and is accepted, which makes the largest 64-bit value; a
    // digit 6 lowers the limit to 1844674407370955160 and counts as overflow.
    if (n.uMagnitude > (std::numeric_limits<uint64_t>::max() - d) / 10) {
      n.bOverflow = true;
      // From this maximum every further digit fails the test above too, so an overflow is not
      // undone by the rest of the number.
      n.uMagnitude = std::numeric_limits<uint64_t>::max();
    } else if (!n.bOverflow) {
      n.uMagnitude = n.uMagnitude * 10 + d;
    }
  }
  return n;
}

// The two's-complement pattern of the parsed value, saturated at the 64-bit
// signed range.
int64_t ToInt64Saturated(const ParsedNumber& n) {
  constexpr uint64_t kMaxPos = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
  if (n.bNegative) {
    // The negative side reaches one further than the positive one. A magnitude of
    // 9223372036854775808 is the minimum when negative, but without the sign it is cut to
    // 9223372036854775807.
    if (n.uMagnitude > kMaxPos + 1) return std::numeric_limits<int64_t>::min();
    // The negation is done unsigned, where wrapping is defined, and also covers the minimum, whose
    // magnitude has no positive signed form.
    return static_cast<int64_t>(0 - n.uMagnitude);
  }
  if (n.uMagnitude > kMaxPos) return std::numeric_limits<int64_t>::max();
  return static_cast<int64_t>(n.uMagnitude);
}

// Narrow signed types: the checked atoi, the two range reports, the low bits.
template <typename T>
void StoreNarrowSigned(void* pAddress, const char* pszText) {
  const int n = QebAtoi(pszText);
  QEB_ASSERT(n <= int(std::numeric_limits<T>::max()));
  QEB_ASSERT(n >= int(std::numeric_limits<T>::min()));
  // The report does not clamp the number. For int8_t, 300 is 0x12C, so its low byte 0x2C is kept
  // and 44 is stored.
  const auto v = static_cast<T>(static_cast<uint32_t>(n));
  std::memcpy(pAddress, &v, sizeof(T));
}

// Narrow unsigned types: the range report on the value read as unsigned
// (negative numbers included), the low bits.
template <typename T>
void StoreNarrowUnsigned(void* pAddress, const char* pszText) {
  QEB_ASSERT(pszText && "QebAtoi does not handle NULL strings");
  // Parsed in 64 bits, so that a sign or an excess is still visible when the range is judged. Null
  // text is reported above and then counts as 0.
  const int64_t v = pszText ? ToInt64Saturated(ParseDecimal(pszText)) : 0;
  // Used for the range report only. A negative or very large number becomes the largest unsigned
  // value, which exceeds the limit of the 8-bit and 16-bit types, so "-1" is reported as well.
  const uint n = (v < 0 || v > int64_t(std::numeric_limits<uint>::max())) ? std::numeric_limits<uint>::max()
                                                                          : static_cast<uint>(v);
  QEB_ASSERT(n <= uint(std::numeric_limits<T>::max()));
  // Takes the low bits of v and not of n. For uint8_t, "-1" stores 255 and "256" stores 0, both
  // after a report.
  const auto t = static_cast<T>(static_cast<uint64_t>(v));
  std::memcpy(pAddress, &t, sizeof(T));
}

// 32-bit unsigned types over their full range.
void StoreUint32(void* pAddress, const char* pszText) {
  QEB_ASSERT(pszText && "QebAtoi does not handle NULL strings");
  // Null text yields the default ParsedNumber, which is 0 and in range, so only the null report is
  // made and 0 is stored.
  const ParsedNumber num = pszText ? ParseDecimal(pszText) : ParsedNumber{};
  const int64_t v = ToInt64Saturated(num);
  // Compared as 64-bit numbers, because after narrowing nothing could be seen to exceed the type.
  // "4294967295" passes, while "4294967296" and "-1" do not.
  const bool bInRange = !num.bOverflow && v >= 0 && v <= int64_t(std::numeric_limits<uint32_t>::max());
  QEB_ASSERT(bInRange && "Uint32 text out of range");
  // A number out of range is still stored by its low 32 bits: "4294967296" becomes 0 and "-1"
  // becomes 4294967295.
  const auto u = static_cast<uint32_t>(static_cast<uint64_t>(v));
  std::memcpy(pAddress, &u, 4);
}

void StoreInt64(void* pAddress, const char* pszText) {
  QEB_ASSERT(pszText && "QebAtoi64 does not accept a NULL string");
  const ParsedNumber num = pszText ? ParseDecimal(pszText) : ParsedNumber{};
  constexpr uint64_t kMaxPos = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
  // The extra 1 for a minus sign admits "-9223372036854775808", the one value whose magnitude is
  // above the positive limit.
  const bool bInRange = !num.bOverflow && num.uMagnitude <= kMaxPos + (num.bNegative ? 1u : 0u);
  QEB_ASSERT(bInRange && "Int64 text out of range");
  // Here a number out of range is clamped to the nearest end, unlike the narrower types, which
  // keep the low bits.
  const int64_t v = ToInt64Saturated(num);
  std::memcpy(pAddress, &v, 8);
}

void StoreUint64(void* pAddress, const char* pszText) {
  QEB_ASSERT(pszText && "QebAtoi64 does not accept a NULL string");
  const ParsedNumber num = pszText ? ParseDecimal(pszText) : ParsedNumber{};
  // A minus sign is tolerated only in front of zero, so "-0" is in range and "-1" is not.
  const bool bInRange = !num.bOverflow && (!num.bNegative || num.uMagnitude == 0);
  QEB_ASSERT(bInRange && "Uint64 text out of range");
  // An overflowing number stays at the largest 64-bit value whatever its sign; the next line
  // leaves it alone. A smaller negative one wraps, so "-1" stores 18446744073709551615.
  uint64_t v = num.uMagnitude;
  if (num.bNegative && !num.bOverflow) v = 0 - num.uMagnitude;  // the two's-complement pattern
  std::memcpy(pAddress, &v, 8);
}

// The C library's decimal float conversion, always in the C locale.
double ParseFloat(const char* pszText) {
  // Created on the first call and kept for the life of the process; the language makes this
  // initialisation happen once even with several threads. The fixed locale matters because under
  // one with a decimal comma the conversion would stop at the point and read "1.5" as 1.
  static const locale_t s_CLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  // No end pointer is requested, so trailing characters are ignored and text that holds no number
  // gives 0.
  if (s_CLocale) return strtod_l(pszText, nullptr, s_CLocale);
  // Reached only when the locale object could not be created; this form follows the current locale
  // of the process.
  return std::strtod(pszText, nullptr);
}

// Reports a null address and also returns the result, so the caller can leave with E_POINTER where
// the assert lets execution go on.
bool CheckAddress(const void* pData) {
  QEB_ASSERT(pData);
  return pData != nullptr;
}

bool CheckStream(const void* pStream) {
  QEB_ASSERT(pStream);
  return pStream != nullptr;
}

template <typename T>
T Load(const void* p) {
  T v;
  // Copying the bytes avoids a typed read through the untyped address, which therefore need not be
  // aligned for T or point to an object declared as T.
  std::memcpy(&v, p, sizeof(T));
  return v;
}

// Pointer and interface members from text: only "0" (null).
HRESULT ParseNullPointer(void* pAddress, const char* pszText) {
  if (!CheckAddress(pAddress)) return E_POINTER;
  QEB_ASSERT(pszText && "QebAtoi does not handle NULL strings");
  // The match is exact: "00", " 0" and "null" all fail and leave the destination as it was. Text
  // can thus clear a pointer but not give it an address.
  if (!pszText || std::strcmp(pszText, "0") != 0) return E_FAIL;
  void* pNull = nullptr;
  std::memcpy(pAddress, &pNull, sizeof(pNull));
  return S_OK;
}

}  // namespace

// The default for a kind without a text form of its own. Every kind defined below overrides it.
HRESULT PrimitiveTypeInfo::WriteText(XTextStream&, const void*, const void*) const { return E_NOTIMPL; }

// Counts the leading characters shared by all names of a null-terminated list, so that enumerators
// can be read and written in short form. "MODE_OFF" and "MODE_ON" share the 6 characters "MODE_O",
// which leaves "FF" and "N": the cut falls where the names differ, not at a word boundary. A
// single name is its own prefix, so nothing is left of it.
uint32_t EnumCommonPrefixLength(const char* const* ppNames) {
  const char* const* ppIt = ppNames;
  if (!ppIt || !ppIt[0]) {
    // A null list and a list without names both end here, with the same report and a length of 0.
    QebAssertFailed(QebAssertFileName(__FILE__, __BASE_FILE__), __LINE__, "ppIt[0]");
    return 0;
  }
  uint32_t uLength = static_cast<uint32_t>(std::strlen(ppIt[0]));
  for (const char* const* pp = ppIt + 1; *pp; ++pp) {
    // The name's own length needs no check. A shorter name reaches its terminating zero first,
    // which differs from the first name's character there and ends the loop.
    uint32_t i = 0;
    while (i < uLength && (*pp)[i] == ppIt[0][i]) ++i;
    // The length can only shrink from name to name, so the order of the list does not matter. No
    // name is shorter than the final value.
    uLength = i;
  }
  return uLength;
}

// --- Void ------------------------------------------------------------------------

VoidTypeInfo VoidTypeInfo::c_Instance;
const QebClassInfo* VoidTypeInfo::GetClassInfo() const { return &s_VoidInfo; }
HRESULT VoidTypeInfo::SerialiseOut(IXObjectOutputStream*, const void*, const char*, uint32_t, uint32_t) const {
  return S_OK;
}
HRESULT VoidTypeInfo::SerialiseIn(IXObjectInputStream*, void*, const char*, uint32_t, uint32_t) const { return S_OK; }
HRESULT VoidTypeInfo::ToString(XString& strOut, const void*, const void*) const {
  strOut = "<nil>";
  return S_OK;
}
// Any text is accepted, null included, because there is nothing to store.
HRESULT VoidTypeInfo::FromString(void*, const char*, const char* const*) const { return S_OK; }
HRESULT VoidTypeInfo::WriteText(XTextStream&, const void*, const void*) const { return S_OK; }

// --- Boolean -----------------------------------------------------------------------

BooleanTypeInfo BooleanTypeInfo::c_Instance;
const QebClassInfo* BooleanTypeInfo::GetClassInfo() const { return &s_BooleanInfo; }
HRESULT BooleanTypeInfo::SerialiseOut(IXObjectOutputStream* pStream, const void* pAddress, const char* pszName,
                                      uint32_t uCount, uint32_t) const {
  // Only the stream is checked here. The address and the count go to the stream as they are, so
  // the caller has to provide uCount bytes.
  if (!CheckStream(pStream)) return E_POINTER;
  return pStream->WriteBools(static_cast<const uint8_t*>(pAddress), uCount, pszName);
}
HRESULT BooleanTypeInfo::SerialiseIn(IXObjectInputStream* pStream, void* pAddress, const char* pszName,
                                     uint32_t uCount, uint32_t) const {
  if (!CheckStream(pStream)) return E_POINTER;
  return pStream->ReadBools(static_cast<uint8_t*>(pAddress), uCount, pszName);
}
HRESULT BooleanTypeInfo::ToString(XString& strOut, const void* pAddress, const void*) const {
  if (!CheckAddress(pAddress)) return E_POINTER;
  // Any non-zero byte counts as true. Loading it as uint8_t keeps a byte such as 2 well defined,
  // which loading it as bool would not.
  strOut = Load<uint8_t>(pAddress) ? "true" : "false";
  return S_OK;
}
HRESULT BooleanTypeInfo::FromString(void* pAddress, const char* pszText, const char* const*) const {
  // The address is reported at once, but the text decides the first result: a bad text returns
  // E_FAIL even with a null address, and E_POINTER follows only when the text was good.
  void* pData = pAddress;
  QEB_ASSERT(pData);
  if (!pszText) {
    QebStricmp(pszText, "true");  // the wrapper's null-string report
    return E_FAIL;
  }
  // Filled in from one of two words; numbers such as "1" are refused. On every failing path the
  // destination keeps its old value.
  uint8_t v;
  if (QebStricmp(pszText, "true") == 0)
    v = 1;
  else if (QebStricmp(pszText, "false") == 0)
    v = 0;
  else
    return E_FAIL;
  if (!pData) return E_POINTER;
  std::memcpy(pData, &v, 1);
  return S_OK;
}
HRESULT BooleanTypeInfo::WriteText(XTextStream& stream, const void* pAddress, const void*) const {
  if (!CheckAddress(pAddress)) return E_POINTER;
  stream << (Load<uint8_t>(pAddress) ? "true" : "false");
  return S_OK;
}

// --- integers -------------------------------------------------------------------------

// The stream and text operations of one integer type.
#define XBASE_INTEGER_STREAM_OPS(Name, T, Write, Read)                                                     \
  HRESULT Name::SerialiseOut(IXObjectOutputStream* pStream, const void* pAddress, const char* pszName,   \
                             uint32_t uCount, uint32_t) const {                                          \
    if (!CheckStream(pStream)) return E_POINTER;                                                         \
    return pStream->Write(static_cast<const T*>(pAddress), uCount, pszName);                             \
  }                                                                                                      \
  HRESULT Name::SerialiseIn(IXObjectInputStream* pStream, void* pAddress, const char* pszName,           \
                            uint32_t uCount, uint32_t) const {                                           \
    if (!CheckStream(pStream)) return E_POINTER;                                                         \
    return pStream->Read(static_cast<T*>(pAddress), uCount, pszName);                                    \
  }

Int8TypeInfo Int8TypeInfo::c_Instance;
const QebClassInfo* Int8TypeInfo::GetClassInfo() const { return &s_Int8Info; }
// Generates SerialiseOut and SerialiseIn for a contiguous array of uCount values. The untyped
// address is cast to the element type, so unlike the text operations these need properly aligned
// storage. A null stream returns E_POINTER, while the address is passed on unchecked.
XBASE_INTEGER_STREAM_OPS(Int8TypeInfo, int8_t, WriteInt8s, ReadInt8s)
HRESULT Int8TypeInfo::ToString(XString& strOut, const void* pAddress, const void*) const {
  if (!CheckAddress(pAddress)) return E_POINTER;
  // Replaces the previous content of strOut; a stored byte 0xFB gives "-5".
  strOut.Format("%d", static_cast<int>(Load<int8_t>(pAddress)));
  return S_OK;
}
HRESULT Int8TypeInfo::FromString(void* pAddress, const char* pszText, const char* const*) const {
  if (!CheckAddress(pAddress)) return E_POINTER;
  // The helper returns nothing, so a number out of range is reported but the result is still S_OK.
  // Callers cannot learn from the return value that the number was cut.
  StoreNarrowSigned<int8_t>(pAddress, pszText);
  return S_OK;
}
HRESULT Int8TypeInfo::WriteText(XTextStream& stream, const void* pAddress, const void*) const {
  if (!CheckAddress(pAddress)) return E_POINTER;
  // The value keeps its 8-bit type here, so the text stream's overload for that type decides how
  // it looks.
  stream << Load<int8_t>(pAddress);
  return S_OK;
}

Uint8TypeInfo Uint8TypeInfo::c_Instance;
const QebClassInfo* Uint8TypeInfo::GetClassInfo() const { return &s_Uint8Info; }
XBASE_INTEGER_STREAM_OPS(Uint8TypeInfo, uint8_t, WriteUint8s, ReadUint8s)
HRESULT Uint8TypeInfo::ToString(XString& strOut, const void* pAddress, const void*) const {
  if (!CheckAddress(pAddress)) return E_POINTER;
  strOut.Format("%u", static_cast<unsigned>(Load<uint8_t>(pAddress)));
  return S_OK;
}
HRESULT Uint8TypeInfo::FromString(void* pAddress, const char* pszText, const char* const*) const {
  if (!CheckAddress(pAddress)) return E_POINTER;
  // As with the signed form, S_OK does not prove that the number fitted: "300" is reported and
  // leaves 44.
  StoreNarrowUnsigned<uint8_t>(pAddress, pszText);
  return S_OK;
}
HRESULT Uint8TypeInfo::WriteText(XTextStream& stream, const void* pAddress, const void*) const {
  if (!CheckAddress(pAddress)) return E_POINTER;
  // Widened to a 32-bit integer, which holds 0 to 255 without change, so the value goes to the
  // integer output and not to one for 8-bit types.
  stream << static_cast<int32_t>(Load<uint8_t>(pAddress));
  return S_OK;
}

Int16TypeInfo Int16TypeInfo::c_Instance;
const QebClassInfo* Int16TypeInfo::GetClassInfo() const { return &s_Int16Info; }
XBASE_INTEGER_STREAM_OPS(Int16TypeInfo, int16_t, WriteInt16s, ReadInt16s)
HRESULT Int16TypeInfo::ToString(XString& strOut, const void* pAddress, const void*) const {
  if (!CheckAddress(pAddress)) return E_POINTER;
  strOut.Format("%d", static_cast<int>(Load<int16_t>(pAddress)));
  return S_OK;
}
HRESULT Int16TypeInfo::FromString(void* pAddress, const char* pszText, const char* const*) const {
  if (!CheckAddress(pAddress)) return E_POINTER;
  // Works like the 8-bit kind with wider limits: "70000" is reported and stored as 70000 - 65536 =
  // 4464.
  StoreNarrowSigned<int16_t>(pAddress, pszText);
  return S_OK;
}
HRESULT Int16TypeInfo::WriteText(XTextStream& stream, const void* pAddress, const void*) const {
  if (!CheckAddress(pAddress)) return E_POINTER;
  stream << Load<int16_t>(pAddress);
  return S_OK;
}

Uint16TypeInfo Uint16TypeInfo::c_Instance;
const QebClassInfo* Uint16TypeInfo::GetClassInfo() const { return &s_Uint16Info; }
XBASE_INTEGER_STREAM_OPS(Uint16TypeInfo, uint16_t, WriteUint16s, ReadUint16s)
HRESULT Uint16TypeInfo::ToString(XString& strOut, const void* pAddress, const void*) const {
  if (!CheckAddress(pAddress)) return E_POINTER;
  strOut.Format("%u", static_cast<unsigned>(Load<uint16_t>(pAddress)));
  return S_OK;
}
HRESULT Uint16TypeInfo::FromString(void* pAddress, const char* pszText, const char* const*) const {
  if (!CheckAddress(pAddress)) return E_POINTER;
  // A negative number is reported and wraps: "-1" is stored as 65535.
  StoreNarrowUnsigned<uint16_t>(pAddress, pszText);
  return S_OK;
}
HRESULT Uint16TypeInfo::WriteText(XTextStream& stream, const void* pAddress, const void*) const {
  if (!CheckAddress(pAddress)) return E_POINTER;
  // The signed type is wide enough for 0 to 65535, so no value turns negative on the way.
  stream << static_cast<int32_t>(Load<uint16_t>(pAddress));
  return S_OK;
}

Int32TypeInfo Int32TypeInfo::c_Instance;
const QebClassInfo* Int32TypeInfo::GetClassInfo() const { return &s_Int32Info; }
XBASE_INTEGER_STREAM_OPS(Int32TypeInfo, int32_t, WriteInt32s, ReadInt32s)
HRESULT Int32TypeInfo::ToString(XString& strOut, const void* pAddress, const void*) const {
  if (!CheckAddress(pAddress)) return E_POINTER;
  strOut.Format("%d", Load<int32_t>(pAddress));
  return S_OK;
}
HRESULT Int32TypeInfo::FromString(void* pAddress, const char* pszText, const char* const*) const {
  if (!CheckAddress(pAddress)) return E_POINTER;
  // The result of QebAtoi already has the width of the member, so there is nothing to narrow and
  // no further range check here.
  const int32_t v = QebAtoi(pszText);
  std::memcpy(pAddress, &v, 4);
  return S_OK;
}
HRESULT Int32TypeInfo::WriteText(XTextStream& stream, const void* pAddress, const void*) const {
  if (!CheckAddress(pAddress)) return E_POINTER;
  stream << Load<int32_t>(pAddress);
  return S_OK;
}

// The 32-bit unsigned kinds share their forms.
#define XBASE_UINT32_KIND(Name, Info)                                                                         \
  Name Name::c_Instance;                                                                                      \
  const QebClassInfo* Name::GetClassInfo() const { return &Info; }                                           \
  XBASE_INTEGER_STREAM_OPS(Name, uint32_t, WriteUint32s, ReadUint32s)                                        \
  HRESULT Name::ToString(XString& strOut, const void* pAddress, const void*) const {                         \
    if (!CheckAddress(pAddress)) return E_POINTER;                                                            \
    strOut.Format("%u", Load<uint32_t>(pAddress));                                                            \
    return S_OK;                                                                                              \
  }                                                                                                           \
  HRESULT Name::FromString(void* pAddress, const char* pszText, const char* const*) const {                  \
    if (!CheckAddress(pAddress)) return E_POINTER;                                                            \
    StoreUint32(pAddress, pszText);                                                                           \
    return S_OK;                                                                                              \
  }                                                                                                           \
  HRESULT Name::WriteText(XTextStream& stream, const void* pAddress, const void*) const {                    \
    if (!CheckAddress(pAddress)) return E_POINTER;                                                            \
    stream << Load<uint32_t>(pAddress);                                                                       \
    return S_OK;                                                                                              \
  }

// Three kinds with the same 32-bit form, differing in their descriptor alone. XFourCC and
// Bitfield32 values therefore also appear in text as one decimal number, not as characters or as
// separate bits, and FromString expects the same. Numbers out of range are handled by StoreUint32:
// reported, cut to 32 bits and answered with S_OK.
XBASE_UINT32_KIND(Uint32TypeInfo, s_Uint32Info)
XBASE_UINT32_KIND(XFourCCTypeInfo, s_XFourCCInfo)
XBASE_UINT32_KIND(Bitfield32TypeInfo, s_Bitfield32Info)

Int64TypeInfo Int64TypeInfo::c_Instance;
const QebClassInfo* Int64TypeInfo::GetClassInfo() const { return &s_Int64Info; }
XBASE_INTEGER_STREAM_OPS(Int64TypeInfo, int64_t, WriteInt64s, ReadInt64s)
HRESULT Int64TypeInfo::ToString(XString& strOut, const void* pAddress, const void*) const {
  if (!CheckAddress(pAddress)) return E_POINTER;
  // The macro supplies the length modifier for a 64-bit argument, which differs between platforms
  // where int64_t is long and those where it is long long.
  strOut.Format("%" PRId64, Load<int64_t>(pAddress));
  return S_OK;
}
HRESULT Int64TypeInfo::FromString(void* pAddress, const char* pszText, const char* const*) const {
  if (!CheckAddress(pAddress)) return E_POINTER;
  // Out-of-range text is reported and clamped, and the call still returns S_OK.
  StoreInt64(pAddress, pszText);
  return S_OK;
}
HRESULT Int64TypeInfo::WriteText(XTextStream& stream, const void* pAddress, const void*) const {
  if (!CheckAddress(pAddress)) return E_POINTER;
  stream << Load<int64_t>(pAddress);
  return S_OK;
}

#define XBASE_UINT64_KIND(Name, Info)                                                                         \
  Name Name::c_Instance;                                                                                      \
  const QebClassInfo* Name::GetClassInfo() const { return &Info; }                                           \
  XBASE_INTEGER_STREAM_OPS(Name, uint64_t, WriteUint64s, ReadUint64s)                                        \
  HRESULT Name::ToString(XString& strOut, const void* pAddress, const void*) const {                         \
    if (!CheckAddress(pAddress)) return E_POINTER;                                                            \
    strOut.Format("%" PRIu64, Load<uint64_t>(pAddress));                                                      \
    return S_OK;                                                                                              \
  }                                                                                                           \
  HRESULT Name::FromString(void* pAddress, const char* pszText, const char* const*) const {                  \
    if (!CheckAddress(pAddress)) return E_POINTER;                                                            \
    StoreUint64(pAddress, pszText);                                                                           \
    return S_OK;                                                                                              \
  }                                                                                                           \
  HRESULT Name::WriteText(XTextStream& stream, const void* pAddress, const void*) const {                    \
    if (!CheckAddress(pAddress)) return E_POINTER;                                                            \
    stream << Load<uint64_t>(pAddress);                                                                       \
    return S_OK;                                                                                              \
  }

// The 64-bit counterpart of the group above: Uint64 and Bitfield64 share the decimal text form and
// the array serialisation. StoreUint64 reports bad ranges, and FromString returns S_OK all the
// same.
XBASE_UINT64_KIND(Uint64TypeInfo, s_Uint64Info)
XBASE_UINT64_KIND(Bitfield64TypeInfo, s_Bitfield64Info)

// --- floats ---------------------------------------------------------------------------

Float32TypeInfo Float32TypeInfo::c_Instance;
const QebClassInfo* Float32TypeInfo::GetClassInfo() const { return &s_Float32Info; }
// The macro is not tied to integers; it only needs an element type and the matching pair of stream
// methods.
XBASE_INTEGER_STREAM_OPS(Float32TypeInfo, float, WriteFloat32s, ReadFloat32s)
HRESULT Float32TypeInfo::ToString(XString& strOut, const void* pAddress, const void*) const {
  if (!CheckAddress(pAddress)) return E_POINTER;
  // The format gives six decimals, so 1.5 becomes "1.500000" and smaller digits are lost. Reading
  // this text back need not give the same value.
  strOut.Format("%f", static_cast<double>(Load<float>(pAddress)));
  return S_OK;
}
HRESULT Float32TypeInfo::FromString(void* pAddress, const char* pszText, const char* const*) const {
  if (!CheckAddress(pAddress)) return E_POINTER;
  QEB_ASSERT(pszText && "QebAtof does not handle NULL strings");
  // Null text fails and leaves the value alone, whereas the unsigned and 64-bit integer kinds
  // store 0 for it.
  if (!pszText) return E_POINTER;
  // Converted as a double first and then rounded to float. Text that holds no number stores 0 and
  // still returns S_OK.
  const float v = static_cast<float>(ParseFloat(pszText));
  std::memcpy(pAddress, &v, 4);
  return S_OK;
}
HRESULT Float32TypeInfo::WriteText(XTextStream& stream, const void* pAddress, const void*) const {
  if (!CheckAddress(pAddress)) return E_POINTER;
  stream << Load<float>(pAddress);
  return S_OK;
}

Float64TypeInfo Float64TypeInfo::c_Instance;
const QebClassInfo* Float64TypeInfo::GetClassInfo() const { return &s_Float64Info; }
XBASE_INTEGER_STREAM_OPS(Float64TypeInfo, double, WriteFloat64s, ReadFloat64s)
HRESULT Float64TypeInfo::ToString(XString& strOut, const void* pAddress, const void*) const {
  if (!CheckAddress(pAddress)) return E_POINTER;
  // Six decimals here too, which is far less than a double can hold; 0.125 becomes "0.125000".
  strOut.Format("%f", Load<double>(pAddress));
  return S_OK;
}
HRESULT Float64TypeInfo::FromString(void* pAddress, const char* pszText, const char* const*) const {
  if (!CheckAddress(pAddress)) return E_POINTER;
  QEB_ASSERT(pszText && "QebAtof does not handle NULL strings");
  if (!pszText) return E_POINTER;
  // Same rules as for Float32, without the rounding to a narrower type.
  const double v = ParseFloat(pszText);
  std::memcpy(pAddress, &v, 8);
  return S_OK;
}
HRESULT Float64TypeInfo::WriteText(XTextStream& stream, const void* pAddress, const void*) const {
  if (!CheckAddress(pAddress)) return E_POINTER;
  stream << Load<double>(pAddress);
  return S_OK;
}

// --- String ---------------------------------------------------------------------------

StringTypeInfo StringTypeInfo::c_Instance;
const QebClassInfo* StringTypeInfo::GetClassInfo() const { return &s_StringInfo; }
// The elements are XString objects and not raw characters, so reading requires uCount constructed
// strings at the address.
XBASE_INTEGER_STREAM_OPS(StringTypeInfo, XString, WriteStrings, ReadStrings)
HRESULT StringTypeInfo::ToString(XString& strOut, const void* pAddress, const void*) const {
  if (!CheckAddress(pAddress)) return E_POINTER;
  // A normal assignment between string objects. Strings are not copied bytewise like the numeric
  // kinds, because XString is a class with its own copy rules.
  strOut = *static_cast<const XString*>(pAddress);
  return S_OK;
}
// Assigns to the string at the address, which must already be constructed. Null text is reported
// and replaced by the literal fallback, so only a null address makes this call fail.
HRESULT StringTypeInfo::FromString(void* pAddress, const char* pszText, const char* const*) const {
  void* pData = pAddress;
  QEB_ASSERT(pData);
  if (!pData) return E_POINTER;
  QEB_ASSERT(pszText);
  *static_cast<XString*>(pData) = pszText ? pszText : "";
  return S_OK;
}
HRESULT StringTypeInfo::WriteText(XTextStream& stream, const void* pAddress, const void*) const {
  if (!CheckAddress(pAddress)) return E_POINTER;
  stream << *static_cast<const XString*>(pAddress);
  return S_OK;
}

// --- Pointer --------------------------------------------------------------------------

PointerTypeInfo PointerTypeInfo::c_Instance;
const QebClassInfo* PointerTypeInfo::GetClassInfo() const { return &s_PointerInfo; }
// Writes one 32-bit zero for each pointer and never looks at the address. SerialiseIn reads one
// 32-bit number for each slot, so the two have to change together or the data after a pointer
// would be read from the wrong place.
HRESULT PointerTypeInfo::SerialiseOut(IXObjectOutputStream* pStream, const void*, const char* pszName,
                                      uint32_t uCount, uint32_t) const {
  if (!CheckStream(pStream)) return E_POINTER;
  HRESULT hr = S_OK;
  for (uint32_t i = 0; i < uCount; ++i) {
    hr = pStream->WriteUint32(0, pszName, 0);  // pointers are never persisted
    // Stops at the first failing write; a count of 0 writes nothing and returns S_OK.
    if (FAILED(hr)) return hr;
  }
  return hr;
}
HRESULT PointerTypeInfo::SerialiseIn(IXObjectInputStream* pStream, void* pAddress, const char* pszName,
                                     uint32_t uCount, uint32_t) const {
  if (!CheckStream(pStream)) return E_POINTER;
  auto* pSlots = static_cast<unsigned char*>(pAddress);
  HRESULT hr = S_OK;
  for (uint32_t i = 0; i < uCount; ++i) {
    // The stored number is read past and never becomes a pointer.
    uint32_t uIgnored = 0;
    // Read even when there are no slots to fill, which keeps the stream in step with what
    // SerialiseOut wrote.
    hr = pStream->ReadUint32s(&uIgnored, 1, pszName);
    if (FAILED(hr)) return hr;
    if (pSlots) {
      void* pNull = nullptr;
      // Slots lie sizeof(void*) apart in memory although each took only 32 bits in the stream. If
      // a later read fails, the slots before it are already null and the rest keep their old
      // values.
      std::memcpy(pSlots + i * sizeof(void*), &pNull, sizeof(void*));
    }
  }
  return hr;
}
// Reports success without touching the string, so whatever it held before the call is still there.
// WriteText is the operation that shows the address.
HRESULT PointerTypeInfo::ToString(XString&, const void*, const void*) const { return S_OK; }
HRESULT PointerTypeInfo::FromString(void* pAddress, const char* pszText, const char* const*) const {
  return ParseNullPointer(pAddress, pszText);
}
HRESULT PointerTypeInfo::WriteText(XTextStream& stream, const void* pAddress, const void*) const {
  if (!CheckAddress(pAddress)) return E_POINTER;
  stream << Load<const void*>(pAddress);
  return S_OK;
}

// --- Enum -----------------------------------------------------------------------------

EnumTypeInfo EnumTypeInfo::c_Instance;
const QebClassInfo* EnumTypeInfo::GetClassInfo() const { return &s_EnumInfo; }
// In a stream an enum is its 32-bit number. The names matter for text only, so renaming
// enumerators leaves serialised data readable, whereas renumbering them does not.
XBASE_INTEGER_STREAM_OPS(EnumTypeInfo, uint32_t, WriteUint32s, ReadUint32s)
HRESULT EnumTypeInfo::ToString(XString&, const void*, const void*) const { return E_NOTIMPL; }
// Accepts a full name, a name without the common prefix, or the position as a number, in that
// order. With the names "MODE_OFF" and "MODE_ON", the texts "MODE_ON", "N" and "1" all store 1.
HRESULT EnumTypeInfo::FromString(void* pAddress, const char* pszText, const char* const* ppNames) const {
  // A null or empty list is reported in this call. It leaves uNames at 0, so every text then ends
  // in E_FAIL.
  const uint32_t uPrefix = EnumCommonPrefixLength(ppNames);
  if (!CheckAddress(pAddress)) return E_POINTER;
  QEB_ASSERT(pszText && "QebAtoi does not handle NULL strings");
  if (!pszText) return E_FAIL;
  uint32_t uNames = 0;
  if (ppNames) {
    // uNames is the position of the current name during the search and the number of names once
    // the loop ends without a match, which the numeric case below relies on.
    for (const char* const* pp = ppNames; *pp; ++pp, ++uNames) {
      const char* pszName = *pp;
      const bool bWhole = std::strcmp(pszName, pszText) == 0;
      // The length test guards the pointer arithmetic; a name shorter than the prefix must not be
      // compared past its end.
      const bool bShort = std::strlen(pszName) >= uPrefix && std::strcmp(pszName + uPrefix, pszText) == 0;
      if (bWhole || bShort) {
        // The position in the list is stored as the value. The list must therefore follow the
        // enum's values from 0 upwards without gaps.
        std::memcpy(pAddress, &uNames, 4);
        return S_OK;
      }
    }
  }
  // A number names the enumerator by its index; a negative one names none.
  const int32_t n = QebAtoi(pszText);
  // With two names, "0" and "1" are accepted while "2" and "-1" fail and leave the value
  // unchanged.
  if (n >= 0 && static_cast<uint32_t>(n) < uNames) {
    const uint32_t v = static_cast<uint32_t>(n);
    std::memcpy(pAddress, &v, 4);
    return S_OK;
  }
  return E_FAIL;
}
HRESULT EnumTypeInfo::WriteText(XTextStream& stream, const void* pAddress, const void* pExtra) const {
  // The extra pointer carries the name list, the same null-terminated form that FromString takes.
  const auto* ppNames = static_cast<const char* const*>(pExtra);
  const uint32_t uPrefix = EnumCommonPrefixLength(ppNames);
  if (!CheckAddress(pAddress)) return E_POINTER;
  const uint32_t v = Load<uint32_t>(pAddress);
  uint32_t uNames = 0;
  // Without a list the count stays 0, so every value takes the invalid branch.
  if (ppNames)
    while (ppNames[uNames]) ++uNames;
  if (v < uNames) {
    const char* pszName = ppNames[v];
    // Writes the short form, which FromString accepts again: value 0 of "MODE_OFF" and "MODE_ON"
    // appears as "FF".
    stream << (std::strlen(pszName) >= uPrefix ? pszName + uPrefix : "");
  } else {
    // The number is shown as signed, so 0xFFFFFFFF reads as -1. The call still returns S_OK,
    // because the message is the text form of such a value.
    stream.Printf("Invalid enum value (%d)", static_cast<int32_t>(v));
  }
  return S_OK;
}

// --- Interface ------------------------------------------------------------------------

InterfaceTypeInfo InterfaceTypeInfo::c_Instance;
const QebClassInfo* InterfaceTypeInfo::GetClassInfo() const { return &s_InterfaceInfo; }
HRESULT InterfaceTypeInfo::SerialiseOut(IXObjectOutputStream* pStream, const void* pAddress, const char* pszName,
                                        uint32_t uCount, uint32_t) const {
  if (!CheckStream(pStream)) return E_POINTER;
  // A null address is allowed when there is nothing to write.
  if (uCount && !CheckAddress(pAddress)) return E_POINTER;
  const auto* pSlots = static_cast<const unsigned char*>(pAddress);
  for (uint32_t i = 0; i < uCount; ++i) {
    IXUnknown* pObject = Load<IXUnknown*>(pSlots + i * sizeof(IXUnknown*));
    IXSerializable* pSerializable = nullptr;
    // An object that does not offer IXSerializable is written as null, just like an empty slot.
    // The stream thus receives one entry for each slot, and reading stays aligned.
    if (pObject && FAILED(pObject->QueryInterface(IID_IXSerializable, reinterpret_cast<void**>(&pSerializable))))
      pSerializable = nullptr;
    const HRESULT hr = pStream->WriteObject(pSerializable, pszName);
    // Gives back the reference that QueryInterface added. This stands before the failure check so
    // that a failed write releases it too.
    if (pSerializable) pSerializable->Release();
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}
HRESULT InterfaceTypeInfo::SerialiseIn(IXObjectInputStream* pStream, void* pAddress, const char* pszName,
                                       uint32_t uCount, uint32_t) const {
  if (!CheckStream(pStream)) return E_POINTER;
  auto* pSlots = static_cast<unsigned char*>(pAddress);
  for (uint32_t i = 0; i < uCount; ++i) {
    // Only objects that the stream itself made: never a stored address.
    IXUnknown* pObject = nullptr;
    const HRESULT hr = pStream->ReadObjectReference(&pObject, pszName);
    if (FAILED(hr)) {
      // A reader may have delivered an object together with a failure; its reference is dropped
      // here. Slots filled by earlier rounds keep their new objects.
      if (pObject) pObject->Release();
      return hr;
    }
    if (!pSlots) {
      // Without slots the object is still read, to move the stream on, and is then released
      // because nobody will hold it.
      if (pObject) pObject->Release();
      continue;
    }
    unsigned char* pSlot = pSlots + i * sizeof(IXUnknown*);
    // The slot must hold null or a valid counted pointer before the call, since the old content is
    // released below. Uninitialised memory would be treated as an object.
    IXUnknown* pOld = Load<IXUnknown*>(pSlot);
    std::memcpy(pSlot, &pObject, sizeof(pObject));  // the reader's reference is kept
    // Released only after the slot holds the new object, so code run by the old object's
    // destruction does not find a dying pointer there. If both are the same object, the reader's
    // reference keeps it alive.
    if (pOld) pOld->Release();
  }
  return S_OK;
}
HRESULT InterfaceTypeInfo::ToString(XString& strOut, const void* pAddress, const void*) const {
  if (!CheckAddress(pAddress)) return E_POINTER;
  // Shows the address in hexadecimal with at least 8 digits: null gives "00000000" and 0x1234
  // gives "00001234". Larger addresses take as many digits as they need.
  strOut.Format("%08" PRIxPTR, reinterpret_cast<uintptr_t>(Load<const void*>(pAddress)));
  return S_OK;
}
HRESULT InterfaceTypeInfo::FromString(void* pAddress, const char* pszText, const char* const*) const {
  return ParseNullPointer(pAddress, pszText);
}
HRESULT InterfaceTypeInfo::WriteText(XTextStream& stream, const void* pAddress, const void*) const {
  if (!CheckAddress(pAddress)) return E_POINTER;
  stream << Load<const void*>(pAddress);
  return S_OK;
}

PrimitiveTypeInfo* GetPrimitiveType(uint32_t uIndex) {
  // The position in this table is the index callers use: 0 is Void, 6 is Int32, 13 is String and
  // 18 is Bitfield64. Inserting or reordering entries changes what existing indices mean, so the
  // table and the index constants have to move together.
  static PrimitiveTypeInfo* const s_apTypes[kPrimitiveTypeCount] = {
      &VoidTypeInfo::c_Instance,    &BooleanTypeInfo::c_Instance,    &Int8TypeInfo::c_Instance,
      &Uint8TypeInfo::c_Instance,   &Int16TypeInfo::c_Instance,      &Uint16TypeInfo::c_Instance,
      &Int32TypeInfo::c_Instance,   &Uint32TypeInfo::c_Instance,     &XFourCCTypeInfo::c_Instance,
      &Int64TypeInfo::c_Instance,   &Uint64TypeInfo::c_Instance,     &Float32TypeInfo::c_Instance,
      &Float64TypeInfo::c_Instance, &StringTypeInfo::c_Instance,     &PointerTypeInfo::c_Instance,
      &EnumTypeInfo::c_Instance,    &InterfaceTypeInfo::c_Instance,  &Bitfield32TypeInfo::c_Instance,
      &Bitfield64TypeInfo::c_Instance};
  // An index past the table gives null, which the caller has to check before using the type.
  return uIndex < kPrimitiveTypeCount ? s_apTypes[uIndex] : nullptr;
}

}  // namespace XBase
