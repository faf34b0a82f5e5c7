/*
 * Checks the records that describe primitive types: their fixed data, conversion from and to text,
 * and serialisation. Values are handed over as untyped pointers, so the record alone decides how
 * many bytes are read or written and how they are interpreted. Text goes out by two routes,
 * ToString into an XString and WriteText into a text stream, and these differ for some types.
 * Serialisation runs against TestObjectStream, which logs the calls and keeps the bytes or
 * objects, so a test can write, rewind and read back. Integers that don't fit their type show up
 * as captured assert reports rather than as error results.
 */
#include "qeb/xbase/XPrimitiveTypes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>

#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebObject.h"
#include "qeb/xbase/XAutoInit.h"
#include "qeb/xbase/XString.h"
#include "qeb/xbase/XStringStream.h"
#include "qeb/xbase/XTextStream.h"
#include "tests/qeb/xbase/TestObjectStream.h"

using namespace XBase;

namespace {

// Returns what ToString leaves behind. The starting text would show up in the result if a type
// didn't touch the string; the HRESULT is not looked at.
std::string Text(const TypeInfo& type, const void* p, const void* pExtra = nullptr) {
  XString s = "unchanged";
  type.ToString(s, p, pExtra);
  return s.c_str();
}

// Chains a text stream onto a string stream onto s, so the result is what WriteText sends through
// the formatting layer. The returned std::string is built before the streams and s are destroyed.
std::string Written(const PrimitiveTypeInfo& type, const void* p, const void* pExtra = nullptr) {
  XString s;
  XStringStream out(&s);
  XTextStream text(&out);
  type.WriteText(text, p, pExtra);
  return s.c_str();
}

TEST(XPrimitiveTypes, Records) {
  struct Row {
    const PrimitiveTypeInfo* type;
    const char* name;
    uint32_t number;
    uint32_t size;
    const GUID* id;
  };
  // Rows must stay in the order GetPrimitiveType uses, because the loop compares by row index. The
  // index isn't the type number: numbers have gaps, so Int8 is index 2 but number 3.
  const Row rows[] = {
      {&VoidTypeInfo::c_Instance, "Void", 0, 0, &TYPEID_Void},
      {&BooleanTypeInfo::c_Instance, "Boolean", 1, 1, &TYPEID_Boolean},
      {&Int8TypeInfo::c_Instance, "Int8", 3, 1, &TYPEID_Int8},
      {&Uint8TypeInfo::c_Instance, "Uint8", 4, 1, &TYPEID_Uint8},
      {&Int16TypeInfo::c_Instance, "Int16", 5, 2, &TYPEID_Int16},
      {&Uint16TypeInfo::c_Instance, "Uint16", 6, 2, &TYPEID_Uint16},
      {&Int32TypeInfo::c_Instance, "Int32", 7, 4, &TYPEID_Int32},
      {&Uint32TypeInfo::c_Instance, "Uint32", 8, 4, &TYPEID_Uint32},
      {&XFourCCTypeInfo::c_Instance, "XFourCC", 9, 4, &TYPEID_XFourCC},
      {&Int64TypeInfo::c_Instance, "Int64", 10, 8, &TYPEID_Int64},
      {&Uint64TypeInfo::c_Instance, "Uint64", 11, 8, &TYPEID_Uint64},
      {&Float32TypeInfo::c_Instance, "Float32", 12, 4, &TYPEID_Float32},
      {&Float64TypeInfo::c_Instance, "Float64", 13, 8, &TYPEID_Float64},
      {&StringTypeInfo::c_Instance, "String", 16, sizeof(XString), &TYPEID_String},
      {&PointerTypeInfo::c_Instance, "Pointer", 22, sizeof(void*), &TYPEID_Pointer},
      {&EnumTypeInfo::c_Instance, "Enum", 23, 4, &TYPEID_Enum},
      {&InterfaceTypeInfo::c_Instance, "Interface", 24, sizeof(void*), &TYPEID_Interface},
      {&Bitfield32TypeInfo::c_Instance, "Bitfield32", 26, 4, &TYPEID_Bitfield32},
      {&Bitfield64TypeInfo::c_Instance, "Bitfield64", 27, 8, &TYPEID_Bitfield64},
  };
  uint32_t i = 0;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_STREQ(r.type->GetName(), r.name);
    EXPECT_EQ(r.type->GetValueTypeNumber(), r.number);
    EXPECT_EQ(r.type->GetSize(), r.size);
    EXPECT_EQ(r.type->GetAlignment(), r.size);
    EXPECT_TRUE(*r.type->GetTypeId() == *r.id);
    EXPECT_TRUE(r.type->IsPrimitive());
    EXPECT_EQ(r.type->GetTypeFlags() & 7u, 3u);
    // The shift leaves exactly 7 when bits 13 to 15 are set and no higher bit is.
    EXPECT_EQ(r.type->GetTypeFlags() >> 13, 7u);
    EXPECT_STREQ(r.type->GetUnit()->m_pszName, "XBase");
    EXPECT_EQ(r.type->GetRecordFieldCount(), 0u);
    EXPECT_EQ(r.type->GetNamedValues(), nullptr);
    EXPECT_EQ(const_cast<PrimitiveTypeInfo*>(r.type)->GetClass(), nullptr);
    EXPECT_EQ(const_cast<PrimitiveTypeInfo*>(r.type)->AddRef(), 1u);
    EXPECT_EQ(GetPrimitiveType(i++), r.type);
  }
  EXPECT_EQ(GetPrimitiveType(kPrimitiveTypeCount), nullptr);
}

TEST(XPrimitiveTypes, BooleanText) {
  uint8_t b = 0;
  const BooleanTypeInfo& t = BooleanTypeInfo::c_Instance;
  // Letter case is ignored, but yes and the digit 1 are refused below.
  EXPECT_EQ(t.FromString(&b, "TRUE", nullptr), S_OK);
  EXPECT_EQ(b, 1);
  EXPECT_EQ(t.FromString(&b, "False", nullptr), S_OK);
  EXPECT_EQ(b, 0);
  b = 1;
  EXPECT_EQ(t.FromString(&b, "yes", nullptr), E_FAIL);
  EXPECT_EQ(b, 1) << "kept";
  EXPECT_EQ(t.FromString(&b, "1", nullptr), E_FAIL);
  EXPECT_EQ(Text(t, &b), "true");
  // A byte other than 0 and 1 still reads as true, so the type tests for nonzero rather than for
  // 1.
  uint8_t two = 2;
  EXPECT_EQ(Text(t, &two), "true");
  b = 0;
  EXPECT_EQ(Text(t, &b), "false");
  EXPECT_EQ(Written(t, &two), "true");
  QebAssertCapture capture;
  EXPECT_NE(t.FromString(nullptr, "true", nullptr), S_OK);
  EXPECT_TRUE(capture.HasExpression("pData"));
  EXPECT_EQ(t.FromString(&b, nullptr, nullptr), E_FAIL);
  EXPECT_EQ(b, 0);
}

TEST(XPrimitiveTypes, NarrowIntegersReportTheirRange) {
  struct Case {
    const TypeInfo* type;
    const char* text;
    uint32_t expect;  // the stored bits
    const char* report;
  };
  // Values that don't fit are reported and then cut to the low bits: 300 is 256 + 44, so 44 is
  // stored; -129 is 0xFF7F in 16 bits, so 0x7F; 4294967296 is 2^32, whose low 16 bits are 0.
  // Leading blanks are skipped and parsing stops at the first character that isn't a digit, so
  // -42xyz gives -42, or 0xFFD6, and abc gives 0 without a report.
  const Case cases[] = {
      {&Uint8TypeInfo::c_Instance, "300", 44, "n <= uint(std::numeric_limits<T>::max())"},
      {&Uint8TypeInfo::c_Instance, "-1", 255, "n <= uint(std::numeric_limits<T>::max())"},
      {&Uint8TypeInfo::c_Instance, "255", 255, nullptr},
      {&Uint16TypeInfo::c_Instance, "-1", 65535, "n <= uint(std::numeric_limits<T>::max())"},
      {&Uint16TypeInfo::c_Instance, "65535", 65535, nullptr},
      {&Uint16TypeInfo::c_Instance, "4294967296", 0, "n <= uint(std::numeric_limits<T>::max())"},
      {&Int8TypeInfo::c_Instance, "128", 0x80, "n <= int(std::numeric_limits<T>::max())"},
      {&Int8TypeInfo::c_Instance, "-129", 0x7F, "n >= int(std::numeric_limits<T>::min())"},
      {&Int8TypeInfo::c_Instance, "-128", 0x80, nullptr},
      {&Int16TypeInfo::c_Instance, "32768", 0x8000, "n <= int(std::numeric_limits<T>::max())"},
      {&Int16TypeInfo::c_Instance, "  -42xyz", 0xFFD6, nullptr},
      {&Int16TypeInfo::c_Instance, "abc", 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type->GetName()) + " " + c.text);
    uint8_t buf[8] = {0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC};
    QebAssertCapture capture;
    EXPECT_EQ(c.type->FromString(buf, c.text, nullptr), S_OK);
    uint32_t v = 0;
    // Copies just the stored bytes into a zeroed v, so negative numbers aren't sign-extended: -128
    // as Int8 compares as 0x80, not 0xFFFFFF80.
    std::memcpy(&v, buf, c.type->GetSize());
    EXPECT_EQ(v, c.expect);
    EXPECT_EQ(buf[c.type->GetSize()], 0xCC) << "nothing written beyond the value";
    if (c.report)
      EXPECT_TRUE(capture.HasExpression(c.report));
    else
      EXPECT_EQ(capture.Count(), 0u);
  }
}

TEST(XPrimitiveTypes, WideIntegersParseTheirFullRange) {
  uint32_t u32 = 7;
  QebAssertCapture capture;
  EXPECT_EQ(Uint32TypeInfo::c_Instance.FromString(&u32, "4294967295", nullptr), S_OK);
  EXPECT_EQ(u32, 4294967295u);
  EXPECT_EQ(XFourCCTypeInfo::c_Instance.FromString(&u32, "3000000000", nullptr), S_OK);
  EXPECT_EQ(u32, 3000000000u);
  EXPECT_EQ(Bitfield32TypeInfo::c_Instance.FromString(&u32, "2147483648", nullptr), S_OK);
  EXPECT_EQ(u32, 2147483648u);
  EXPECT_EQ(capture.Count(), 0u);
  EXPECT_EQ(Uint32TypeInfo::c_Instance.FromString(&u32, "4294967296", nullptr), S_OK);
  EXPECT_EQ(capture.Count(), 1u) << "beyond 32 bits is reported";
  // The minus sign is accepted and the value wraps to 0xFFFFFFFF, with a report of its own; the
  // count runs on from 1 to 2.
  EXPECT_EQ(Uint32TypeInfo::c_Instance.FromString(&u32, "-1", nullptr), S_OK);
  EXPECT_EQ(capture.Count(), 2u);
  EXPECT_EQ(u32, 0xFFFFFFFFu);
  capture.Clear();

  int64_t i64 = 0;
  EXPECT_EQ(Int64TypeInfo::c_Instance.FromString(&i64, "-5", nullptr), S_OK);
  EXPECT_EQ(i64, -5);
  EXPECT_EQ(Int64TypeInfo::c_Instance.FromString(&i64, "-9223372036854775808", nullptr), S_OK);
  EXPECT_EQ(i64, std::numeric_limits<int64_t>::min());
  EXPECT_EQ(Int64TypeInfo::c_Instance.FromString(&i64, "9223372036854775807", nullptr), S_OK);
  EXPECT_EQ(i64, std::numeric_limits<int64_t>::max());
  EXPECT_EQ(capture.Count(), 0u);
  // One above the maximum: the 64-bit parse stops at the limit, whereas the narrow types above
  // keep the low bits.
  EXPECT_EQ(Int64TypeInfo::c_Instance.FromString(&i64, "9223372036854775808", nullptr), S_OK);
  EXPECT_EQ(i64, std::numeric_limits<int64_t>::max()) << "clamped";
  EXPECT_EQ(capture.Count(), 1u);
  capture.Clear();

  uint64_t u64 = 0;
  EXPECT_EQ(Uint64TypeInfo::c_Instance.FromString(&u64, "18446744073709551615", nullptr), S_OK);
  EXPECT_EQ(u64, std::numeric_limits<uint64_t>::max());
  EXPECT_EQ(Bitfield64TypeInfo::c_Instance.FromString(&u64, "4294967296", nullptr), S_OK);
  EXPECT_EQ(u64, 4294967296ull);
  EXPECT_EQ(capture.Count(), 0u);
  EXPECT_EQ(Uint64TypeInfo::c_Instance.FromString(&u64, "18446744073709551616", nullptr), S_OK);
  EXPECT_EQ(u64, std::numeric_limits<uint64_t>::max());
  // -2 wraps to 2^64 - 2 instead of being clamped. Together with the overflow before it that makes
  // the two reports counted below.
  EXPECT_EQ(Uint64TypeInfo::c_Instance.FromString(&u64, "-2", nullptr), S_OK);
  EXPECT_EQ(u64, 0xFFFFFFFFFFFFFFFEull);
  EXPECT_EQ(capture.Count(), 2u);

  int32_t i32 = 0;
  EXPECT_EQ(Int32TypeInfo::c_Instance.FromString(&i32, "-2147483648", nullptr), S_OK);
  EXPECT_EQ(i32, std::numeric_limits<int32_t>::min());
}

TEST(XPrimitiveTypes, NumberTexts) {
  const int64_t i64 = -1;
  const uint64_t u64 = 4294967296ull;
  const uint64_t big = 18446744073709551615ull;
  EXPECT_EQ(Text(Int64TypeInfo::c_Instance, &i64), "-1");
  EXPECT_EQ(Text(Uint64TypeInfo::c_Instance, &u64), "4294967296");
  EXPECT_EQ(Text(Bitfield64TypeInfo::c_Instance, &big), "18446744073709551615");
  const int8_t i8 = -5;
  const uint8_t u8 = 250;
  const int16_t i16 = -300;
  const uint16_t u16 = 65000;
  const int32_t i32 = -7;
  const uint32_t u32 = 4000000000u;
  // The unsigned values have their top bit set, so a signed reading would show: 250 would print as
  // -6, 65000 as -536 and 4000000000 as -294967296. In the same way 4294967296 above would print
  // as 0 if cut to 32 bits.
  EXPECT_EQ(Text(Int8TypeInfo::c_Instance, &i8), "-5");
  EXPECT_EQ(Text(Uint8TypeInfo::c_Instance, &u8), "250");
  EXPECT_EQ(Text(Int16TypeInfo::c_Instance, &i16), "-300");
  EXPECT_EQ(Text(Uint16TypeInfo::c_Instance, &u16), "65000");
  EXPECT_EQ(Text(Int32TypeInfo::c_Instance, &i32), "-7");
  EXPECT_EQ(Text(Uint32TypeInfo::c_Instance, &u32), "4000000000");
  EXPECT_EQ(Text(XFourCCTypeInfo::c_Instance, &u32), "4000000000");
  const float f = 1.5f;
  const double d = -2.25;
  EXPECT_EQ(Text(Float32TypeInfo::c_Instance, &f), "1.500000");
  EXPECT_EQ(Text(Float64TypeInfo::c_Instance, &d), "-2.250000");
  EXPECT_EQ(Text(VoidTypeInfo::c_Instance, nullptr), "<nil>");
  // Written into text streams with the stream's own forms.
  EXPECT_EQ(Written(Int8TypeInfo::c_Instance, &i8), "-5");
  EXPECT_EQ(Written(Uint16TypeInfo::c_Instance, &u16), "65000");
  EXPECT_EQ(Written(Uint32TypeInfo::c_Instance, &u32), "4000000000");
  EXPECT_EQ(Written(Uint64TypeInfo::c_Instance, &u64), "4294967296");
  EXPECT_EQ(Written(Int64TypeInfo::c_Instance, &i64), "-1");
  EXPECT_EQ(Written(VoidTypeInfo::c_Instance, &i64), "");
}

TEST(XPrimitiveTypes, FloatsParseInTheCLocale) {
  float f = 0;
  // The leading blank is skipped and parsing ends at x, leaving 2.5e1, which is 25.
  EXPECT_EQ(Float32TypeInfo::c_Instance.FromString(&f, " 2.5e1x", nullptr), S_OK);
  EXPECT_EQ(f, 25.0f);
  double d = 0;
  EXPECT_EQ(Float64TypeInfo::c_Instance.FromString(&d, "-0.125", nullptr), S_OK);
  EXPECT_EQ(d, -0.125);
  // Text without a number still succeeds and stores 0, replacing the -0.125 from before; success
  // alone doesn't prove that a number was found.
  EXPECT_EQ(Float64TypeInfo::c_Instance.FromString(&d, "junk", nullptr), S_OK);
  EXPECT_EQ(d, 0.0);
  QebAssertCapture capture;
  f = 3;
  EXPECT_EQ(Float32TypeInfo::c_Instance.FromString(&f, nullptr, nullptr), E_POINTER);
  EXPECT_EQ(f, 3.0f);
  EXPECT_EQ(capture.Count(), 1u);
}

TEST(XPrimitiveTypes, StringsCopyAndAssign) {
  XString s = "hello";
  EXPECT_EQ(Text(StringTypeInfo::c_Instance, &s), "hello");
  EXPECT_EQ(StringTypeInfo::c_Instance.FromString(&s, "world", nullptr), S_OK);
  EXPECT_STREQ(s.c_str(), "world");
  QebAssertCapture capture;
  EXPECT_EQ(StringTypeInfo::c_Instance.FromString(nullptr, "x", nullptr), E_POINTER);
  EXPECT_TRUE(capture.HasExpression("pData"));
  XString esc = "<a&b>";
  XString out;
  XStringStream ss(&out);
  XTextStream text(&ss);
  // Escaping is switched on in the text stream, not in the type: the same WriteText call then
  // turns the angle brackets and the ampersand into entities.
  text.SetEscaping(true);
  StringTypeInfo::c_Instance.WriteText(text, &esc, nullptr);
  EXPECT_STREQ(out.c_str(), "&lt;a&amp;b&gt;");
}

TEST(XPrimitiveTypes, EnumerationsByName) {
  // The extra pointer carries the names: a null-terminated array in which the position is the
  // value. The shared start kBlend, 6 characters, is cut off on output, so 2 gives Alpha.
  const char* const names[] = {"kBlendZero", "kBlendOne", "kBlendAlpha", nullptr};
  uint32_t v = 2;
  EXPECT_EQ(Written(EnumTypeInfo::c_Instance, &v, names), "Alpha");
  v = 3;
  EXPECT_EQ(Written(EnumTypeInfo::c_Instance, &v, names), "Invalid enum value (3)");
  EXPECT_EQ(EnumTypeInfo::c_Instance.FromString(&v, "kBlendOne", names), S_OK);
  EXPECT_EQ(v, 1u);
  // 9 is no valid value, so a parse that stored nothing would be noticed. The name is also
  // accepted without the common prefix.
  v = 9;
  EXPECT_EQ(EnumTypeInfo::c_Instance.FromString(&v, "One", names), S_OK);
  EXPECT_EQ(v, 1u);
  // Digits are taken as a position and must lie within the list: 2 works, 3 and -1 fail and leave
  // v at 2.
  EXPECT_EQ(EnumTypeInfo::c_Instance.FromString(&v, "2", names), S_OK);
  EXPECT_EQ(v, 2u);
  EXPECT_EQ(EnumTypeInfo::c_Instance.FromString(&v, "3", names), E_FAIL);
  EXPECT_EQ(EnumTypeInfo::c_Instance.FromString(&v, "-1", names), E_FAIL) << "a negative index names nothing";
  EXPECT_EQ(v, 2u);
  // ToString isn't available for enumerations and leaves the string alone; WriteText is the route
  // to their text.
  XString s = "kept";
  EXPECT_EQ(EnumTypeInfo::c_Instance.ToString(s, &v, names), E_NOTIMPL);
  EXPECT_STREQ(s.c_str(), "kept");

  // One name: the common prefix is the whole name.
  const char* const single[] = {"kOnly", nullptr};
  v = 0;
  EXPECT_EQ(Written(EnumTypeInfo::c_Instance, &v, single), "");
  v = 5;
  EXPECT_EQ(EnumTypeInfo::c_Instance.FromString(&v, "", single), S_OK);
  EXPECT_EQ(v, 0u);
  EXPECT_EQ(EnumCommonPrefixLength(names), 6u);

  QebAssertCapture capture;
  const char* const none[] = {nullptr};
  EXPECT_EQ(EnumTypeInfo::c_Instance.FromString(&v, "x", none), E_FAIL);
  EXPECT_TRUE(capture.HasExpression("ppIt[0]"));
  EXPECT_EQ(Written(EnumTypeInfo::c_Instance, &v, nullptr), "Invalid enum value (0)");
}

TEST(XPrimitiveTypes, PointersNeverComeFromOutside) {
  int anchor = 0;
  void* ptrs[2] = {&anchor, &anchor};
  TestObjectStream stream;
  // No address is stored: each pointer goes out as a 32-bit zero whatever sizeof(void*) is, so two
  // of them take 8 bytes.
  EXPECT_EQ(PointerTypeInfo::c_Instance.SerialiseOut(&stream, ptrs, "p", 2, 0), S_OK);
  EXPECT_EQ(stream.bytes, std::vector<uint8_t>(8, 0)) << "two 32-bit zeros";
  EXPECT_EQ(stream.CountOps("WriteUint32"), 2u);
  // Whatever the stream holds, the pointers read back as null.
  stream.bytes = {1, 2, 3, 4, 5, 6, 7, 8};
  stream.Rewind();
  EXPECT_EQ(PointerTypeInfo::c_Instance.SerialiseIn(&stream, ptrs, "p", 2, 0), S_OK);
  EXPECT_EQ(ptrs[0], nullptr);
  EXPECT_EQ(ptrs[1], nullptr);
  EXPECT_EQ(stream.uReadPos, 8u) << "the stored numbers are read past";
  // A short stream fails.
  stream.Rewind();
  // 6 bytes hold the first 4-byte number and half of the second, so the run fails at the second
  // pointer.
  stream.bytes.resize(6);
  EXPECT_EQ(PointerTypeInfo::c_Instance.SerialiseIn(&stream, ptrs, "p", 2, 0), E_FAIL);

  // From text only "0".
  void* p = &anchor;
  EXPECT_EQ(PointerTypeInfo::c_Instance.FromString(&p, "12345", nullptr), E_FAIL);
  EXPECT_EQ(p, &anchor);
  EXPECT_EQ(InterfaceTypeInfo::c_Instance.FromString(&p, "0x10", nullptr), E_FAIL);
  EXPECT_EQ(p, &anchor);
  EXPECT_EQ(PointerTypeInfo::c_Instance.FromString(&p, "0", nullptr), S_OK);
  EXPECT_EQ(p, nullptr);
  p = &anchor;
  EXPECT_EQ(InterfaceTypeInfo::c_Instance.FromString(&p, "0", nullptr), S_OK);
  EXPECT_EQ(p, nullptr);

  XString s = "kept";
  // S_OK here doesn't mean that text was produced: the string stays as it was. WriteText does give
  // the value, as 0x and eight digits, and interfaces print the digits without 0x.
  EXPECT_EQ(PointerTypeInfo::c_Instance.ToString(s, &p, nullptr), S_OK);
  EXPECT_STREQ(s.c_str(), "kept");
  EXPECT_EQ(Written(PointerTypeInfo::c_Instance, &p), "0x00000000");
  EXPECT_EQ(Text(InterfaceTypeInfo::c_Instance, &p), "00000000");
}

// A serialisable object counting its references.
class CountedThing : public IXSerializable {
 public:
  uint32_t refs = 1;
  HRESULT QueryInterface(const GUID& iid, void** ppOut) override {
    if (QebIsEqualGUID(iid, IID_IXSerializable) || QebIsEqualGUID(iid, IID_IXUnknown)) {
      *ppOut = static_cast<IXSerializable*>(this);
      // A successful query hands out a reference that the caller must release, which the a.refs
      // check below relies on.
      ++refs;
      return S_OK;
    }
    *ppOut = nullptr;
    return E_NOINTERFACE;
  }
  uint32_t AddRef() override { return refs++; }
  // Nothing is deleted at 0, because the tests keep these objects on the stack and read refs
  // afterwards.
  uint32_t Release() override { return --refs; }
  QebClass* GetClass() override { return nullptr; }
  HRESULT SerialiseOut(IXObjectOutputStream*) override { return S_OK; }
  HRESULT SerialiseIn(IXObjectInputStream*) override { return S_OK; }
};

TEST(XPrimitiveTypes, InterfacesTravelAsObjectReferences) {
  CountedThing a, b;
  // The null in the middle is written as an object reference of its own, so three slots make three
  // WriteObject calls and positions are kept on reading.
  IXUnknown* slots[3] = {&a, nullptr, &b};
  TestObjectStream stream;
  EXPECT_EQ(InterfaceTypeInfo::c_Instance.SerialiseOut(&stream, slots, "ifc", 3, 0), S_OK);
  EXPECT_EQ(stream.CountOps("WriteObject"), 3u);
  ASSERT_EQ(stream.objects.size(), 3u);
  EXPECT_EQ(stream.objects[0], static_cast<IXUnknown*>(&a));
  EXPECT_EQ(stream.objects[1], nullptr);
  EXPECT_EQ(a.refs, 1u) << "the queried reference is released";

  // Reading: each slot gets the object the stream hands out, the old
  // reference is released.
  CountedThing old;
  // One reference for each of the two slots that hold old. Both are dropped, also where null comes
  // in, so the count ends at 0.
  old.refs = 2;
  IXUnknown* in[3] = {&old, &old, nullptr};
  stream.Rewind();
  EXPECT_EQ(InterfaceTypeInfo::c_Instance.SerialiseIn(&stream, in, "ifc", 3, 0), S_OK);
  EXPECT_EQ(in[0], static_cast<IXUnknown*>(&a));
  EXPECT_EQ(in[1], nullptr);
  EXPECT_EQ(in[2], static_cast<IXUnknown*>(&b));
  EXPECT_EQ(old.refs, 0u);
  EXPECT_EQ(a.refs, 2u);

  // The first failing write stops the run.
  TestObjectStream failing;
  failing.hrFailWrites = E_FAIL;
  EXPECT_EQ(InterfaceTypeInfo::c_Instance.SerialiseOut(&failing, slots, "ifc", 3, 0), E_FAIL);
  // The refused call is logged too, so a count of 1 shows that the other slots weren't tried.
  EXPECT_EQ(failing.CountOps("WriteObject"), 1u);
}

TEST(XPrimitiveTypes, StreamWidthsAndSlots) {
  struct Case {
    const PrimitiveTypeInfo* type;
    const char* writeOp;
    const char* readOp;
    size_t width;
  };
  const Case cases[] = {
      {&BooleanTypeInfo::c_Instance, "WriteBools", "ReadBools", 1},
      {&Int8TypeInfo::c_Instance, "WriteInt8s", "ReadInt8s", 1},
      {&Uint8TypeInfo::c_Instance, "WriteUint8s", "ReadUint8s", 1},
      {&Int16TypeInfo::c_Instance, "WriteInt16s", "ReadInt16s", 2},
      {&Uint16TypeInfo::c_Instance, "WriteUint16s", "ReadUint16s", 2},
      {&Int32TypeInfo::c_Instance, "WriteInt32s", "ReadInt32s", 4},
      {&Uint32TypeInfo::c_Instance, "WriteUint32s", "ReadUint32s", 4},
      {&XFourCCTypeInfo::c_Instance, "WriteUint32s", "ReadUint32s", 4},
      {&EnumTypeInfo::c_Instance, "WriteUint32s", "ReadUint32s", 4},
      {&Bitfield32TypeInfo::c_Instance, "WriteUint32s", "ReadUint32s", 4},
      {&Int64TypeInfo::c_Instance, "WriteInt64s", "ReadInt64s", 8},
      {&Uint64TypeInfo::c_Instance, "WriteUint64s", "ReadUint64s", 8},
      {&Bitfield64TypeInfo::c_Instance, "WriteUint64s", "ReadUint64s", 8},
      {&Float32TypeInfo::c_Instance, "WriteFloat32s", "ReadFloat32s", 4},
      {&Float64TypeInfo::c_Instance, "WriteFloat64s", "ReadFloat64s", 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type->GetName());
    uint8_t src[24];
    // Gives 1, 8, 15 up to 162: all different and below 256, so swapped or lost bytes would show
    // in the comparison.
    for (int i = 0; i < 24; ++i) src[i] = static_cast<uint8_t>(i * 7 + 1);
    TestObjectStream stream;
    EXPECT_EQ(c.type->SerialiseOut(&stream, src, "v", 3, 0), S_OK);
    ASSERT_EQ(stream.calls.size(), 1u);
    EXPECT_EQ(stream.calls[0].op, c.writeOp);
    EXPECT_EQ(stream.calls[0].uCount, 3u);
    EXPECT_EQ(stream.calls[0].name, "v");
    EXPECT_EQ(stream.bytes.size(), 3 * c.width);
    uint8_t dst[24] = {};
    stream.Rewind();
    EXPECT_EQ(c.type->SerialiseIn(&stream, dst, "v", 3, 0), S_OK);
    // Rewind also clears the call log, so index 0 is now the read.
    EXPECT_EQ(stream.calls[0].op, c.readOp);
    // Booleans too come back byte for byte; their source bytes 1, 8 and 15 aren't reduced to 1.
    EXPECT_EQ(std::memcmp(src, dst, 3 * c.width), 0);
  }
  XString strings[2] = {"ab", ""};
  TestObjectStream stream;
  EXPECT_EQ(StringTypeInfo::c_Instance.SerialiseOut(&stream, strings, "s", 2, 0), S_OK);
  XString back[2];
  stream.Rewind();
  EXPECT_EQ(StringTypeInfo::c_Instance.SerialiseIn(&stream, back, "s", 2, 0), S_OK);
  EXPECT_STREQ(back[0].c_str(), "ab");
  EXPECT_STREQ(back[1].c_str(), "");
  // Void has size 0, so null data is accepted even with a count of 5.
  EXPECT_EQ(VoidTypeInfo::c_Instance.SerialiseOut(&stream, nullptr, "v", 5, 0), S_OK);
}

}  // namespace
