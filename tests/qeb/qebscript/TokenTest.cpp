/*
 * Checks the script token, a type with text, through its hash, its shared storage and its
 * conversions to bool, GUID, numbers and strings. The fixture runs the message spool around each
 * test, and Last fetches the newest message so that a failed conversion can be tied to its exact
 * wording. The type given to Make matters as much as the text, because it decides whether a number
 * conversion is allowed at all. The number cases also pin down how the integer widths differ at
 * their limits and in what they write on failure.
 */
#include "qeb/qebscript/Token.h"

#include <gtest/gtest.h>

#include <string>

#include "qeb/qebscript/Spool.h"
#include "qeb/xbase/XString.h"
#include "qeb/xbase/XtsString.h"

using namespace QebScript;

namespace {

class TokenTest : public ::testing::Test {
 protected:
  void SetUp() override { Spool::Start(); }
  void TearDown() override { Spool::Stop(); }
  static Token Make(uint32_t type, const char* text) {
    Token t;
    t.Set(type, text);
    return t;
  }
  // Returns the newest spool message. The count is tested first because n - 1 would wrap around on
  // an empty spool.
  static std::string Last() {
    const uint32_t n = Spool::GetCount();
    return n ? Spool::Get(n - 1).c_str() : "";
  }
};

TEST_F(TokenTest, EmptyToken) {
  Token t;
  EXPECT_STREQ(t.GetText(), "");
  EXPECT_EQ(t.GetLength(), 0u);
  EXPECT_EQ(t.GetType(), kToken_None);
  EXPECT_EQ(t.GetHash(), 5381u);

  // Empty and null text both discard the requested type and fall back to the representation that a
  // default token uses.
  Token a = Make(kToken_Text, "");
  Token b = Make(kToken_Text, nullptr);
  EXPECT_TRUE(a.SharesRep(t));
  EXPECT_TRUE(b.SharesRep(t));
  EXPECT_EQ(a.GetType(), kToken_None);

  Token c;
  EXPECT_STREQ(c.Alloc(kToken_Real, 0), "");
  EXPECT_EQ(c.GetType(), kToken_None);
}

TEST_F(TokenTest, HashIsCaseInsensitiveAndSignExtendsHighBytes) {
  EXPECT_EQ(Token::CalcHash(""), 5381u);
  // The hash starts at 5381 and for each lowered character multiplies by 33, then XORs the
  // character in: 'a' gives 177604, 'b' 5860902 and 'c' 193409669.
  EXPECT_EQ(Token::CalcHash("abc"), 193409669u);
  EXPECT_EQ(Token::CalcHash("ABC"), 193409669u);
  EXPECT_EQ(Token::CalcHash("abcdef", 3), 193409669u);
  // A byte of 0x80 and above enters sign-extended, and is never lowered.
  EXPECT_EQ(Token::CalcHash("\xE9"), (5381u * 33u) ^ 0xFFFFFFE9u);
  EXPECT_EQ(Token::CalcHash("\xC9"), (5381u * 33u) ^ 0xFFFFFFC9u);
  // These two bytes differ only in bit 0x20, the ASCII case bit. Names with such bytes are
  // therefore case-sensitive.
  EXPECT_NE(Token::CalcHash("\xE9"), Token::CalcHash("\xC9"));
  EXPECT_EQ(Make(kToken_Ident, "Speed").GetHash(), Token::CalcHash("speed"));
}

TEST_F(TokenTest, Comparisons) {
  const Token speed = Make(kToken_Ident, "Speed");
  // An identifier equals a text with the same letters: the token type takes no part in the
  // comparison.
  EXPECT_TRUE(speed == Make(kToken_Text, "SPEED"));
  EXPECT_TRUE(speed == Make(kToken_Text, "speed"));
  EXPECT_TRUE(speed == "SPEED");
  EXPECT_FALSE(speed != "speed");
  EXPECT_FALSE(speed == Make(kToken_Text, "Speed "));
  EXPECT_TRUE(speed != "Speed ");
  // Name order: by unsigned hash first ("a" hashes above "b" here).
  const Token a = Make(kToken_Text, "a"), b = Make(kToken_Text, "b");
  EXPECT_EQ(Token::CompareNames(a, b) < 0, a.GetHash() < b.GetHash());
  EXPECT_EQ(Token::CompareNames(speed, Make(kToken_Text, "SPEED")), 0);
}

TEST_F(TokenTest, CopiesShareTheirText) {
  Token a = Make(kToken_Ident, "Name");
  const char* text = a.GetText();
  Token b(a);
  Token c;
  c = b;
  const Token& same = c;
  c = same;  // self-assignment keeps it
  // Comparing the pointers, not the characters, proves that no copy of the text was made.
  EXPECT_EQ(b.GetText(), text);
  EXPECT_EQ(c.GetText(), text);
  a.Set(kToken_Text, "Other");
  EXPECT_STREQ(b.GetText(), "Name");
  EXPECT_STREQ(c.GetText(), "Name");
  // a has moved on to "Other", so after this b is the last holder of "Name". That makes the Set
  // below the hard case: releasing the old text first would pull it away while it is being read.
  c.Clear();
  EXPECT_STREQ(c.GetText(), "");
  // Setting a token from its own text keeps the text alive until copied.
  b.Set(kToken_Text, b.GetText() + 1);
  EXPECT_STREQ(b.GetText(), "ame");
}

TEST_F(TokenTest, PrintFLimit) {
  Token t;
  // 2047 characters and the NUL make 2048, the most that PrintF takes. One character more fails
  // and leaves the token empty instead of truncated.
  const std::string fits(2047, 'a');
  EXPECT_EQ(t.PrintF(kToken_Text, "%s", fits.c_str()), S_OK);
  EXPECT_EQ(t.GetLength(), 2047u);
  EXPECT_EQ(t.GetType(), kToken_Text);

  const std::string tooLong(2048, 'a');
  EXPECT_EQ(t.PrintF(kToken_Text, "%s", tooLong.c_str()), E_FAIL);
  EXPECT_EQ(t.GetLength(), 0u);
  EXPECT_EQ(Last(), "QebScript::Token::PrintF : *** FAILURE ***\n\t...token buffer overflow\n");

  EXPECT_EQ(t.PrintF(kToken_Unsigned, "%u", 42u), S_OK);
  EXPECT_STREQ(t.GetText(), "42");
  EXPECT_EQ(t.GetType(), kToken_Unsigned);
}

TEST_F(TokenTest, ToBool) {
  bool b = true;
  EXPECT_EQ(Make(kToken_Ident, "False").ToBool(b), S_OK);
  EXPECT_FALSE(b);
  EXPECT_EQ(Make(kToken_Text, "TRUE").ToBool(b), S_OK);
  EXPECT_TRUE(b);
  // Only the words true and false convert here. Value::GetBool is more generous and also takes 1
  // and yes.
  for (const char* bad : {"1", "yes", ""}) {
    // Set again for each text, so that a failing call which still wrote false would be noticed.
    b = true;
    EXPECT_EQ(Make(kToken_Text, bad).ToBool(b), E_FAIL) << bad;
    EXPECT_TRUE(b);
    EXPECT_EQ(Last(), std::string("QebScript::Token::ToBool : *** FAILURE ***\n\t...Invalid boolean value in token '") +
                          bad + "'\n");
  }
}

TEST_F(TokenTest, ToGuid) {
  GUID g{};
  // The groups have 8, 4, 4 and 16 digits. The last one has no inner dash and fills Data4 in
  // reading order, two digits to a byte.
  ASSERT_EQ(Make(kToken_Text, "{01234567-89AB-CDEF-0123456789ABCDEF}").ToGuid(g), S_OK);
  EXPECT_EQ(g.Data1, 0x01234567u);
  EXPECT_EQ(g.Data2, 0x89ABu);
  EXPECT_EQ(g.Data3, 0xCDEFu);
  const uint8_t bytes[8] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(g.Data4[i], bytes[i]);

  ASSERT_EQ(Make(kToken_Text, "{abcdef01-2345-6789-abcdef0123456789}").ToGuid(g), S_OK);
  EXPECT_EQ(g.Data1, 0xABCDEF01u);
  EXPECT_EQ(g.Data4[7], 0x89);

  const char* bad[] = {
      "01234567-89AB-CDEF-0123456789ABCDEF",    // no braces
      "{01234567-89AB-CDEF-0123456789ABCDE}",   // 36-character body
      "{01234567-89AB-CDEF-0123-456789ABCDEF}", // the usual five-group form
      "{FFFFFFFF-89AB-CDEF-0123456789ABCDEF}",  // a first group of 0xFFFFFFFF
      "{0x234567-89AB-CDEF-0123456789ABCDEF}",  // prefixes are not hex digits here
      "{ 1234567-89AB-CDEF-0123456789ABCDEF}",
      "{01234567-89AB-CDEF-0123456789ABCDEG}",
      "{01234567+89AB-CDEF-0123456789ABCDEF}",
  };
  for (const char* text : bad) {
    EXPECT_EQ(Make(kToken_Text, text).ToGuid(g), E_FAIL) << text;
    // This message has no space before its first colon, unlike those of ToBool and ToNumber, and
    // the whole string is compared.
    EXPECT_EQ(Last(), std::string("QebScript::Token::ToGuid: *** FAILURE ***\n\t...Invalid GUID value in token '") +
                          text + "'\n");
  }
}

TEST_F(TokenTest, ToNumberConversions) {
  const std::string kSigned = "QebScript::Token::ToNumber : *** FAILURE ***\n\t...Invalid signed value in token '";
  const std::string kUnsigned = "QebScript::Token::ToNumber : *** FAILURE ***\n\t...Invalid unsigned value in token '";
  const std::string kFloat = "QebScript::Token::ToNumber : *** FAILURE ***\n\t...Invalid float value in token '";

  struct U32Case {
    uint32_t type;
    const char* text;
    HRESULT hr;
    uint32_t value;
  } u32[] = {
      {kToken_Unsigned, "4294967295", S_OK, 0xFFFFFFFFu}, {kToken_Unsigned, "0xffffffff", S_OK, 0xFFFFFFFFu},
      {kToken_Unsigned, "4294967296", E_FAIL, 0xFFFFFFFFu},  // saturates, then fails; written first
      {kToken_Signed, "+7", S_OK, 7u},                       {kToken_Unsigned, "017", S_OK, 15u},
      {kToken_Unsigned, "0x1F", S_OK, 31u},
  };
  for (const auto& c : u32) {
    // 123 is none of the expected results, so a conversion that writes nothing is caught. Prefixes
    // count in this overload: "017" is octal, 1 * 8 + 7 = 15, and "0x1F" is 31.
    uint32_t v = 123;
    EXPECT_EQ(Make(c.type, c.text).ToNumber(v), c.hr) << c.text;
    EXPECT_EQ(v, c.value) << c.text;
  }
  uint32_t v = 9;
  // A minus sign is refused before anything is written, so v keeps its 9.
  EXPECT_EQ(Make(kToken_Signed, "-7").ToNumber(v), E_FAIL);
  EXPECT_EQ(v, 9u);
  EXPECT_EQ(Last(), kUnsigned + "-7'\n");
  EXPECT_EQ(Make(kToken_Text, "5").ToNumber(v), E_FAIL);  // quoted text never converts

  uint64_t v64 = 0;
  EXPECT_EQ(Make(kToken_Unsigned, "4000000000").ToNumber(v64), S_OK);
  EXPECT_EQ(v64, 4000000000ull);
  // The 64-bit target does not widen the accepted range: 4000000000 still fits in 32 bits,
  // 5000000000 does not.
  EXPECT_EQ(Make(kToken_Unsigned, "5000000000").ToNumber(v64), E_FAIL);

  int32_t i32 = 0;
  // Both ends of the 32-bit range are refused, so -2147483647 is the lowest value that passes.
  // Success is S_FALSE in this overload, which SUCCEEDED accepts but a comparison with S_OK does
  // not.
  EXPECT_EQ(Make(kToken_Unsigned, "2147483647").ToNumber(i32), E_FAIL);
  EXPECT_EQ(Make(kToken_Signed, "-2147483648").ToNumber(i32), E_FAIL);
  EXPECT_EQ(Make(kToken_Signed, "-2147483647").ToNumber(i32), S_FALSE);
  EXPECT_EQ(i32, -2147483647);
  EXPECT_EQ(Make(kToken_Unsigned, "0x1F").ToNumber(i32), S_FALSE);  // base 10: stops at the x
  EXPECT_EQ(i32, 0);
  EXPECT_EQ(Make(kToken_Signed, "99999999999").ToNumber(i32), E_FAIL);  // saturates on a 64-bit long too
  EXPECT_EQ(i32, 2147483647);  // written before the range test

  int8_t i8 = 0;
  // The 8-bit and 16-bit targets accept their full range, return S_OK and stay unwritten on
  // failure, unlike the 32-bit signed one.
  EXPECT_EQ(Make(kToken_Signed, "-128").ToNumber(i8), S_OK);
  EXPECT_EQ(i8, -128);
  EXPECT_EQ(Make(kToken_Unsigned, "128").ToNumber(i8), E_FAIL);
  EXPECT_EQ(i8, -128);
  int16_t i16 = 0;
  EXPECT_EQ(Make(kToken_Unsigned, "32767").ToNumber(i16), S_OK);
  EXPECT_EQ(Make(kToken_Signed, "-32769").ToNumber(i16), E_FAIL);

  uint16_t u16 = 1;
  EXPECT_EQ(Make(kToken_Unsigned, "70000").ToNumber(u16), E_FAIL);
  EXPECT_EQ(u16, 1);
  // The narrow unsigned targets report with the signed wording, hence kSigned here.
  EXPECT_EQ(Last(), kSigned + "70000'\n");
  uint8_t u8 = 0;
  EXPECT_EQ(Make(kToken_Unsigned, "255").ToNumber(u8), S_OK);
  EXPECT_EQ(u8, 255);
  EXPECT_EQ(Make(kToken_Unsigned, "256").ToNumber(u8), E_FAIL);
  EXPECT_EQ(Last(), kSigned + "256'\n");

  float f = 0;
  EXPECT_EQ(Make(kToken_Real, "1.5").ToNumber(f), S_OK);
  EXPECT_EQ(f, 1.5f);
  // A float takes signed and unsigned tokens as well as real ones.
  EXPECT_EQ(Make(kToken_Signed, "-2").ToNumber(f), S_OK);
  EXPECT_EQ(f, -2.0f);
  EXPECT_EQ(Make(kToken_Unsigned, "7").ToNumber(f), S_OK);
  EXPECT_EQ(f, 7.0f);
  EXPECT_EQ(Make(kToken_Real, "1e999").ToNumber(f), E_FAIL);
  EXPECT_EQ(Last(), kFloat + "1e999'\n");
  EXPECT_EQ(Make(kToken_Ident, "x").ToNumber(f), E_FAIL);
}

TEST_F(TokenTest, ToString) {
  const Token t = Make(kToken_Text, "hello");
  XString s;
  EXPECT_EQ(t.ToString(s), S_OK);
  EXPECT_STREQ(s.c_str(), "hello");
  XtsString ts;
  EXPECT_EQ(t.ToString(ts), S_OK);
  EXPECT_STREQ(ts.GetText(), "hello");
}

}  // namespace
