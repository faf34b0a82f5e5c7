/*
 * Checks the typed script value: conversion between kinds, shared text and GUID storage,
 * references and streaming. Getters for plain data convert the value in place, so a successful
 * call changes its kind and the tests confirm that with GetType; methods and references are handed
 * out without conversion. Small helpers build values of one kind for the case tables. Failures are
 * matched against the spool, which keeps the messages of a whole test, so some checks come after
 * the loop that caused them.
 */
#include "qeb/qebscript/Value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "tests/qeb/qebscript/ScriptFixture.h"

using QebScript::NameKey;
using QebScript::Value;
using namespace QebScriptTest;

namespace {

class ValueTest : public SpoolFixture {};

// kGuidText below spells this same GUID, and the conversion tests compare the two in both
// directions, so they have to change together.
constexpr GUID kGuid = {0x01234567, 0x89AB, 0xCDEF, {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}};
constexpr const char* kGuidText = "{01234567-89AB-CDEF-0123456789ABCDEF}";

// Never called here: the tests need only its address to make a value of the method kind.
HRESULT DummyTrap(QebScript::Stack&, QebScript::Store&) { return S_OK; }

Value Text(const char* s) {
  Value v;
  v.SetText(s);
  return v;
}
Value Uint(uint32_t u) {
  Value v;
  v.SetUint(u);
  return v;
}
Value Sint(int32_t s) {
  Value v;
  v.SetSint(s);
  return v;
}
Value Float(float f) {
  Value v;
  v.SetFloat(f);
  return v;
}
Value Bool(bool b) {
  Value v;
  v.SetBool(b);
  return v;
}

TEST_F(ValueTest, NameKeyIsTheCaseInsensitiveTokenHash) {
  EXPECT_EQ(NameKey("").GetHash(), 5381u);
  EXPECT_EQ(NameKey("abc").GetHash(), 193409669u);
  EXPECT_EQ(NameKey("ABC"), NameKey("abc"));
  // The key has to agree with the assembler's own hash, or assembled code and the store would look
  // up different entries for one name.
  EXPECT_EQ(NameKey("Fibre").GetHash(), ChunkAssembler::Hash("Fibre"));
}

TEST_F(ValueTest, TextToUintIsStickyAndConvertsBack) {
  Value v = Text("0x10");
  uint32_t u = 0;
  ASSERT_EQ(v.GetUint(u), S_OK);
  EXPECT_EQ(u, 16u);
  EXPECT_EQ(v.GetType(), Value::kType_Uint);
  const char* s = nullptr;
  // Converting back formats the number and not the original spelling, so "0x10" returns as "16".
  ASSERT_EQ(v.GetText(s), S_OK);
  EXPECT_STREQ(s, "16");
  EXPECT_EQ(v.GetType(), Value::kType_Text);
}

TEST_F(ValueTest, UintConversions) {
  // Text is refused from 4294967295 upwards, although that number itself still fits in 32 bits.
  // Floats convert only when they are whole and in range: 3.0 passes, while 3.5, -1.0 and
  // 4294967296.0 do not.
  struct Case {
    Value v;
    bool ok;
    uint32_t expected;
    const char* message;
  } cases[] = {
      {Bool(true), true, 1, nullptr},
      {Text("017"), true, 15, nullptr},
      {Text("4294967295"), false, 0, "cannot convert '4294967295' to an unsigned integer"},
      {Text("4294967296"), false, 0, "cannot convert '4294967296' to an unsigned integer"},
      {Text("12x"), false, 0, "cannot convert '12x' to an unsigned integer"},
      {Sint(-1), false, 0, "'-1' cannot be converted to an unsigned integer"},
      {Sint(7), true, 7, nullptr},
      {Float(3.0f), true, 3, nullptr},
      {Float(3.5f), false, 0, "'3.500000' cannot be converted to an unsigned integer"},
      {Float(4294967296.0f), false, 0, "cannot be converted to an unsigned integer"},
      {Float(-1.0f), false, 0, "cannot be converted to an unsigned integer"},
      {Value(), false, 0, "GetUint : *** FAILURE ***\n\t...cannot convert from uninitialised type\n"},
  };
  // Taken by non-const reference, because GetUint rewrites the value it is called on.
  for (auto& c : cases) {
    uint32_t u = 0;
    HRESULT hr = c.v.GetUint(u);
    EXPECT_EQ(SUCCEEDED(hr), c.ok) << SpoolDump();
    if (c.ok) {
      EXPECT_EQ(u, c.expected);
      EXPECT_EQ(c.v.GetType(), Value::kType_Uint);
    } else {
      EXPECT_EQ(hr, E_FAIL);
      EXPECT_TRUE(SpoolHas(c.message)) << c.message << "\n" << SpoolDump();
    }
  }
  // GUIDs and methods have no helper that builds them in one expression, so they are checked
  // outside the table.
  Value g;
  g.SetGuid(&kGuid);
  uint32_t u = 0;
  EXPECT_EQ(g.GetUint(u), E_FAIL);
  EXPECT_TRUE(SpoolHas("'{01234567-89AB-CDEF-0123456789ABCDEF}' cannot be converted to an unsigned integer"));
  Value t;
  t.SetMethod(&DummyTrap);
  EXPECT_EQ(t.GetUint(u), E_FAIL);
  EXPECT_TRUE(SpoolHas("cannot convert from '[method]' to an unsigned integer"));
}

TEST_F(ValueTest, SintConversions) {
  // The float limits are uneven because the range is: -2147483648 fits and 2147483648 is one too
  // many. As text, both 2147483647 and -2147483648 are refused, though the same maximum passes as
  // an unsigned value.
  struct Case {
    Value v;
    bool ok;
    int32_t expected;
  } cases[] = {
      {Float(3.5f), false, 0},
      {Float(-2147483648.0f), true, INT32_MIN},
      {Float(2147483648.0f), false, 0},
      {Text("-12"), true, -12},
      {Text("2147483647"), false, 0},
      {Text("-2147483648"), false, 0},
      {Text("0x1F"), true, 31},
      {Uint(0x7FFFFFFFu), true, INT32_MAX},
      {Uint(0x80000000u), false, 0},
      {Bool(false), true, 0},
  };
  for (auto& c : cases) {
    int32_t s = 0;
    HRESULT hr = c.v.GetSint(s);
    EXPECT_EQ(SUCCEEDED(hr), c.ok);
    if (c.ok) {
      EXPECT_EQ(s, c.expected);
    }
  }
  EXPECT_TRUE(SpoolHas("'3.500000' cannot be converted to a signed integer"));
  // This comes from Uint(0x80000000), which is one above INT32_MAX.
  EXPECT_TRUE(SpoolHas("'2147483648' cannot be converted to a signed integer"));
}

TEST_F(ValueTest, FloatConversions) {
  float f = 0.0f;
  // 16777217 is 2^24 + 1, the first whole number that a float cannot hold. The conversion fails
  // instead of rounding, while 16777216 passes exactly.
  Value big = Uint(16777217u);
  EXPECT_EQ(big.GetFloat(f), E_FAIL);
  EXPECT_TRUE(SpoolHas("'16777217' cannot be converted to a float"));
  Value exact = Uint(16777216u);
  EXPECT_EQ(exact.GetFloat(f), S_OK);
  EXPECT_EQ(f, 16777216.0f);
  Value neg = Sint(-16777217);
  EXPECT_EQ(neg.GetFloat(f), E_FAIL);
  Value text = Text("1.5");
  EXPECT_EQ(text.GetFloat(f), S_OK);
  EXPECT_EQ(f, 1.5f);
  // Beyond the float range: the Value may never hold an infinity.
  for (const char* bad : {"1e999", "1e39", "nan", "1.5x"}) {
    Value v = Text(bad);
    EXPECT_EQ(v.GetFloat(f), E_FAIL) << bad;
    EXPECT_EQ(v.GetType(), Value::kType_Text);
  }
}

TEST_F(ValueTest, SetFloatRefusesNonFiniteAndLeavesUninitialised) {
  Value v = Uint(3);
  EXPECT_EQ(v.SetFloat(std::numeric_limits<float>::infinity()), E_FAIL);
  // The refusal does not bring back the old 3: the previous content is gone and the value is
  // uninitialised.
  EXPECT_EQ(v.GetType(), Value::kType_Undef);
  EXPECT_TRUE(SpoolHas("QebScript::Value::SetFloat : *** FAILURE ***\n\t...non-finite value specified\n"));
  EXPECT_EQ(v.SetFloat(std::nanf("")), E_FAIL);
}

TEST_F(ValueTest, BoolConversions) {
  bool b = false;
  Value yes = Text("Yes");
  ASSERT_EQ(yes.GetBool(b), S_OK);
  EXPECT_TRUE(b);
  EXPECT_EQ(yes.GetType(), Value::kType_Bool);
  for (const char* t : {"1", "ON", "true"}) {
    Value v = Text(t);
    EXPECT_EQ(v.GetBool(b), S_OK);
    EXPECT_TRUE(b) << t;
  }
  for (const char* t : {"0", "No", "off", "FALSE"}) {
    Value v = Text(t);
    EXPECT_EQ(v.GetBool(b), S_OK);
    EXPECT_FALSE(b) << t;
  }
  Value maybe = Text("maybe");
  EXPECT_EQ(maybe.GetBool(b), E_FAIL);
  EXPECT_TRUE(SpoolHas("cannot convert from 'maybe' to bool"));
  const char* s = nullptr;
  // The failed GetBool left the text untouched, so it can still be read in full.
  ASSERT_EQ(maybe.GetText(s), S_OK);
  EXPECT_STREQ(s, "maybe");
  // Anything but zero is true. Going through an integer would turn 0.5 into 0 and give false.
  Value f = Float(0.5f);
  EXPECT_EQ(f.GetBool(b), S_OK);
  EXPECT_TRUE(b);
  Value g;
  g.SetGuid(&kGuid);
  EXPECT_EQ(g.GetBool(b), S_OK);
  EXPECT_TRUE(b);
  Value u;
  EXPECT_EQ(u.GetBool(b), E_FAIL);
}

TEST_F(ValueTest, TextForms) {
  const char* s = nullptr;
  Value f = Float(1.5f);
  ASSERT_EQ(f.GetText(s), S_OK);
  // Floats are written with six decimals, whatever the number needs.
  EXPECT_STREQ(s, "1.500000");
  Value b = Bool(false);
  ASSERT_EQ(b.GetText(s), S_OK);
  EXPECT_STREQ(s, "false");
  Value i = Sint(-3);
  ASSERT_EQ(i.GetText(s), S_OK);
  EXPECT_STREQ(s, "-3");
  Value g;
  g.SetGuid(nullptr);
  ASSERT_EQ(g.GetText(s), S_OK);
  EXPECT_STREQ(s, "{00000000-0000-0000-0000000000000000}");
  Value t;
  t.SetMethod(&DummyTrap);
  EXPECT_EQ(t.GetText(s), E_FAIL);
  EXPECT_TRUE(SpoolHas("cannot convert from '[method]' to text"));
}

TEST_F(ValueTest, GuidFromText) {
  const GUID* pg = nullptr;
  Value v = Text(kGuidText);
  ASSERT_EQ(v.GetGuid(pg), S_OK);
  // GetGuid hands out a pointer, not a copy, so the GUID is compared before GetText turns the
  // value back into text.
  EXPECT_TRUE(*pg == kGuid);
  EXPECT_EQ(v.GetType(), Value::kType_Guid);
  const char* s = nullptr;
  ASSERT_EQ(v.GetText(s), S_OK);
  EXPECT_STREQ(s, kGuidText);

  Value lower = Text("{01234567-89ab-cdef-0123456789abcdef}");
  ASSERT_EQ(lower.GetGuid(pg), S_OK);
  EXPECT_TRUE(*pg == kGuid);

  for (const char* bad : {"{01234567-89AB-CDEF-0123456789ABCDE}", "{01234567-89AB-CDEF-0123456789ABCDEF0}",
                          "01234567-89AB-CDEF-0123456789ABCDEF", "{FFFFFFFF-89AB-CDEF-0123456789ABCDEF}",
                          "{01234567-89AB-CDEF-0123456789ABCDEG}"}) {
    Value b = Text(bad);
    EXPECT_EQ(b.GetGuid(pg), E_FAIL) << bad;
    EXPECT_EQ(b.GetType(), Value::kType_Text);
  }
  // A text that fails to parse is reported without a space before the colon. Kinds that cannot
  // become a GUID, such as the 5 below, are reported with one.
  EXPECT_TRUE(SpoolHas("QebScript::Value::GetGuid: *** FAILURE ***\n\t...cannot convert '"));
  Value u = Uint(5);
  EXPECT_EQ(u.GetGuid(pg), E_FAIL);
  EXPECT_TRUE(SpoolHas("QebScript::Value::GetGuid : *** FAILURE ***\n\t...cannot convert '5' to a GUID\n"));
}

TEST_F(ValueTest, MethodAndXrefAreNotSticky) {
  QebScript::Trap pfn = nullptr;
  Value t;
  t.SetMethod(&DummyTrap);
  ASSERT_EQ(t.GetMethod(pfn), S_OK);
  EXPECT_EQ(pfn, &DummyTrap);
  Value u = Uint(4);
  EXPECT_EQ(u.GetMethod(pfn), E_FAIL);
  EXPECT_TRUE(SpoolHas("cannot convert '4' to a method"));
  // A failed GetMethod leaves the kind alone. The '4' in the message is only a printed form of the
  // value.
  EXPECT_EQ(u.GetType(), Value::kType_Uint);
  Value* px = nullptr;
  EXPECT_EQ(u.GetXref(px), E_FAIL);
  EXPECT_TRUE(SpoolHas("cannot convert '4' to [xref]"));
  EXPECT_EQ(t.GetXref(px), E_FAIL);
  EXPECT_TRUE(SpoolHas("cannot convert 'method' to [xref]"));
}

TEST_F(ValueTest, EnumerantLookupLeavesText) {
  static const char* const kNames[] = {"red", "Green", "blue"};
  Value v = Text("GREEN");
  uint32_t u = 99;
  // The name is looked up without regard to case and its index returned, so "GREEN" gives 1. The
  // value stays text and can be looked up again in another list.
  ASSERT_EQ(v.GetUint(u, 3, kNames), S_OK);
  EXPECT_EQ(u, 1u);
  EXPECT_EQ(v.GetType(), Value::kType_Text);
  Value n = Uint(2);
  // 2 would be a valid index, but only names count. The number is turned into the text "2" for the
  // lookup and stays that way after the failure.
  EXPECT_EQ(n.GetUint(u, 3, kNames), E_FAIL);
  EXPECT_TRUE(SpoolHas("'2' is not a valid enumerant"));
  EXPECT_EQ(n.GetType(), Value::kType_Text);
}

TEST_F(ValueTest, SharedBlocks) {
  Value a = Text("hello");
  // Five characters and the NUL.
  EXPECT_EQ(a.GetBlockSize(), 6u);
  EXPECT_EQ(a.GetBlockRefs(), 1u);
  {
    // Each copy adds a holder to the same block, giving 3. When the scope ends both are released
    // and the count returns to 1.
    Value b = a;
    Value c(b);
    EXPECT_EQ(a.GetBlockRefs(), 3u);
    EXPECT_EQ(b.RawText(), a.RawText());
  }
  EXPECT_EQ(a.GetBlockRefs(), 1u);

  Value e1 = Text("");
  Value e2;
  e2.SetText(nullptr);
  Value g;
  g.SetGuid(nullptr);
  // Empty text, null text and a null GUID share one common block, whose size reads as 0.
  EXPECT_TRUE(e1.UsesEmptyBlock());
  EXPECT_TRUE(e2.UsesEmptyBlock());
  EXPECT_TRUE(g.UsesEmptyBlock());
  EXPECT_EQ(e1.GetBlockSize(), 0u);
  EXPECT_STREQ(e1.RawText(), "");
  e1.Clear();
  e2.Clear();
  g.Clear();
  // All three users above have been cleared. The common block must survive that, or this new empty
  // text would point at released memory.
  Value again = Text("");
  EXPECT_STREQ(again.RawText(), "");
  GUID zero{};
  Value z;
  z.SetGuid(&zero);
  EXPECT_TRUE(z.UsesEmptyBlock());
}

TEST_F(ValueTest, ReferencesReadAndWriteTheirTarget) {
  Value target = Text("42");
  Value ref(&target, true);
  Value refref;
  refref.SetXref(&ref);  // a reference to a reference refers to its target
  Value* px = nullptr;
  ASSERT_EQ(refref.GetXref(px), S_OK);
  EXPECT_EQ(px, &target);
  // Is looks through the reference at the target's kind, while GetType further down reports the
  // reference itself.
  EXPECT_TRUE(ref.Is(Value::kType_Text));
  EXPECT_FALSE(ref.Is(Value::kType_Xref));
  uint32_t u = 0;
  ASSERT_EQ(ref.GetUint(u), S_OK);
  EXPECT_EQ(u, 42u);
  EXPECT_EQ(target.GetType(), Value::kType_Uint);
  EXPECT_EQ(ref.GetType(), Value::kType_Xref);
  // Setters on a reference write to the target and leave the reference in place.
  ref.SetSint(-5);
  EXPECT_EQ(target.GetType(), Value::kType_Sint);
  EXPECT_EQ(target.RawSint(), -5);
  ref.AssignThrough(Text("x"));
  EXPECT_STREQ(target.RawText(), "x");
  // A reference cycle built by hand ends the walk instead of hanging.
  Value a, b;
  a.SetXref(&b);
  b.SetXref(&a);
  EXPECT_FALSE(a.Is(Value::kType_Uint));
}

TEST_F(ValueTest, StreamRoundTripInBothByteOrders) {
  GUID g = kGuid;
  Value values[] = {Value(), Bool(true), Text("abc"), Text(""), Uint(0xDEADBEEF), Sint(-7), Float(-2.25f), Value()};
  // The last element was only a placeholder, since a GUID needs a separate call.
  values[7].SetGuid(&g);
  for (bool swap : {false, true}) {
    MemoryWriter w(swap);
    for (const Value& v : values) ASSERT_EQ(v.Write(w.Get()), S_OK);
    // The reader is not told which byte order was used, so it has to find that out from the
    // stream.
    MemoryReader r(w.Bytes());
    for (const Value& v : values) {
      // Starts as another kind, so that a Read that changes nothing fails the comparison, even for
      // an uninitialised value.
      Value back = Uint(1);
      ASSERT_EQ(back.Read(r.Get()), S_OK);
      EXPECT_EQ(back.GetType(), v.GetType());
      EXPECT_EQ(back.GetBlockSize(), v.GetBlockSize());
      if (v.GetType() == Value::kType_Text) {
        EXPECT_STREQ(back.RawText(), v.RawText());
      } else if (v.GetType() == Value::kType_Guid) {
        const GUID* pg = nullptr;
        back.GetGuid(pg);
        EXPECT_TRUE(*pg == g);
      } else {
        // Scalars are compared by their raw 32 bits, which makes the float check exact.
        EXPECT_EQ(back.RawUint(), v.RawUint());
      }
    }
  }
  // The exact bytes of a text: kind, count with the NUL, the characters.
  MemoryWriter w;
  Text("ab").Write(w.Get());
  // After the two leading bytes come kind 2 and count 3, both as four bytes with the lowest first,
  // then 'a', 'b' and the NUL.
  const std::vector<uint8_t> expected = {0xFF, 0x00, 2, 0, 0, 0, 3, 0, 0, 0, 'a', 'b', 0};
  EXPECT_EQ(w.Bytes(), expected);
}

TEST_F(ValueTest, ReadRefusesBadInput) {
  // Each body starts with a four-byte kind. The float case carries 0x7F800000, which is infinity,
  // and the long text claims 0x000FFFFF characters but brings one.
  struct Case {
    const char* what;
    std::vector<uint8_t> body;
  } cases[] = {
      {"native", {7, 0, 0, 0, 0, 0, 0, 0}},
      {"reference", {8, 0, 0, 0}},
      {"unknown kind", {9, 0, 0, 0}},
      {"text without NUL", {2, 0, 0, 0, 2, 0, 0, 0, 'a', 'b'}},
      {"text longer than the stream", {2, 0, 0, 0, 0xFF, 0xFF, 0x0F, 0, 'a'}},
      {"text count past the cap", {2, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}},
      {"infinite float", {5, 0, 0, 0, 0x00, 0x00, 0x80, 0x7F}},
      {"short scalar", {3, 0, 0, 0, 1, 2}},
      {"short guid", {6, 0, 0, 0, 1, 2, 3, 4, 5, 6}},
  };
  for (const auto& c : cases) {
    // The same two bytes that Write puts first. Without them every case would fail at the start
    // and not at the defect it names.
    std::vector<uint8_t> bytes = {0xFF, 0x00};
    bytes.insert(bytes.end(), c.body.begin(), c.body.end());
    MemoryReader r(bytes);
    Value v = Uint(3);
    EXPECT_TRUE(FAILED(v.Read(r.Get()))) << c.what;
    // A failed read leaves no trace of the earlier 3: the value ends uninitialised.
    EXPECT_EQ(v.GetType(), Value::kType_Undef) << c.what;
  }
}

TEST_F(ValueTest, WritingANativeOrReferenceFails) {
  MemoryWriter w;
  Value t;
  t.SetMethod(&DummyTrap);
  EXPECT_EQ(t.Write(w.Get()), E_FAIL);
  Value x;
  x.SetXref(&t);
  EXPECT_EQ(x.Write(w.Get()), E_FAIL);
}

}  // namespace
