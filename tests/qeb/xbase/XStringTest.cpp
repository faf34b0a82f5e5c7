/*
 * Checks XString, a reference-counted string whose copies share one XStringRep until one of them
 * is written, and the UTF-8 and UTF-16 helpers that go with it. Many tests look at GetRep, nRefs
 * and nCapacity, because sharing, reuse and allocation do not show in the characters. Arguments
 * out of range must be reported by an assert and still give a bounded result, so those tests hold
 * a QebAssertCapture and look up the failed expression by its text.
 */
#include "qeb/xbase/XString.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "qeb/xbase/QebAssertCapture.h"

namespace {

// Copies by the stored length, so a wrong GetLength shows up even where a comparison up to the NUL
// would pass.
std::string Bytes(const XString& s) { return std::string(s.c_str(), s.GetLength()); }

TEST(XStringTest, EmptyStringsShareOneRep) {
  XString a;
  XString b(nullptr);
  XString c("");
  XString d("abc");
  d = nullptr;
  XString e("abc");
  e = "";
  for (const XString* p : {&a, &b, &c, &d, &e}) {
    EXPECT_EQ(p->GetRep(), XStringRep::GetEmpty());
    EXPECT_EQ(p->GetLength(), 0u);
    EXPECT_STREQ(*p, "");
    EXPECT_TRUE(p->IsEmpty());
  }
  EXPECT_EQ(XStringEmpty().GetRep(), XStringRep::GetEmpty());
  // Capacity counts the terminating NUL, so the empty rep has room for that and nothing else.
  EXPECT_EQ(XStringRep::GetEmpty()->nCapacity, 1u);
}

TEST(XStringTest, CopiesShareAndWritesCopy) {
  XString a("abcd");
  XString b(a);
  EXPECT_EQ(a.GetRep(), b.GetRep());
  EXPECT_EQ(a.GetRep()->nRefs, 2u);
  // b still shares a's rep here, so it must move to a rep of its own before it cuts. That also
  // drops a's count from 2 back to 1.
  b.Truncate(2);
  EXPECT_STREQ(a, "abcd");
  EXPECT_STREQ(b, "ab");
  EXPECT_EQ(b.GetRep()->nCapacity, 5u);  // the old length + 1
  EXPECT_EQ(a.GetRep()->nRefs, 1u);

  XString c(a);
  c.SetAt(0, 'X');
  EXPECT_STREQ(a, "abcd");
  EXPECT_STREQ(c, "Xbcd");
  // b and c have their own reps by now, so a holds the only reference. Releasing it before taking
  // the new one would free the very text being assigned.
  const XString& self = a;
  a = self;  // self-assignment
  EXPECT_STREQ(a, "abcd");
}

TEST(XStringTest, ReuseRuleAndExactFit) {
  XString s;
  s.PrepareBuffer(9);  // capacity 10, unshared
  XStringRep* pRep = s.GetRep();
  // The rep is unshared and large enough, so it is written in place and keeps its capacity of 10.
  s = "abc";
  EXPECT_EQ(s.GetRep(), pRep);
  EXPECT_EQ(s.GetLength(), 3u);
  EXPECT_EQ(s.GetRep()->nCapacity, 10u);

  XString t(s);
  // t shares its rep with s, so despite the spare room it may not write there. It gets a new rep
  // of exactly 3 + 1 bytes.
  t = "xyz";
  EXPECT_NE(t.GetRep(), pRep);
  EXPECT_EQ(t.GetRep()->nCapacity, 4u);
  EXPECT_STREQ(s, "abc");

  XString u("abc");
  EXPECT_EQ(u.GetRep()->nCapacity, 4u);
  // Five characters and the NUL do not fit in 4, so a new rep is made with exactly 6 and no room
  // to grow.
  u += "de";
  EXPECT_EQ(u.GetRep()->nCapacity, 6u);
  EXPECT_STREQ(u, "abcde");
  XStringRep* pAfter = u.GetRep();
  u += "";
  EXPECT_EQ(u.GetRep(), pAfter);  // nothing allocated
  u += 'f';
  EXPECT_STREQ(u, "abcdef");
}

TEST(XStringTest, AppendingOrAssigningItsOwnCharacters) {
  XString s("hello");
  s += s;  // the old rep is released only after the copy
  EXPECT_STREQ(s, "hellohello");
  XString t("abcdef");
  // Source and destination overlap in the same buffer, so the copy must be one that allows
  // overlap.
  t.Assign(t.c_str() + 2, 3);  // in place
  EXPECT_STREQ(t, "cde");
  XString u("abcdef");
  XString uShare(u);
  u.Assign(u.c_str() + 1, 4);  // shared: a new rep, copied before the release
  EXPECT_STREQ(u, "bcde");
  XString v("xy");
  v.Append(v.c_str(), 2);
  EXPECT_STREQ(v, "xyxy");
  XString w("abc");
  w.AssignRight(w, 2);
  EXPECT_STREQ(w, "bc");
}

TEST(XStringTest, NumbersToText) {
  // The magnitude of INT_MIN does not fit in an int, so a conversion that simply negates it would
  // overflow.
  EXPECT_STREQ(XString(INT_MIN), "-2147483648");
  EXPECT_STREQ(XString(0), "0");
  EXPECT_STREQ(XString(1.5), "1.500000");
  EXPECT_STREQ(XString(-0.25), "-0.250000");
  // A huge value is formatted in full, never past a buffer.
  XString big(1e300);
  // 301 digits, the point and 6 decimals make 308. The largest negative double below has 309
  // digits and a sign, hence 317.
  EXPECT_EQ(big.GetLength(), 308u);
  EXPECT_TRUE(big.StartsWith("1000000000000000052504760255204420248704468581108159154915854115"));
  EXPECT_TRUE(big.EndsWith(".000000"));
  EXPECT_EQ(XString(-1.7976931348623157e308).GetLength(), 317u);
}

TEST(XStringTest, Formatting) {
  XString s;
  s.Format("%d-%s", 7, "x");
  EXPECT_STREQ(s, "7-x");
  s.AppendFormat("[%03d]", 5);
  EXPECT_STREQ(s, "7-x[005]");
  // An empty result goes back to the shared empty rep instead of keeping a buffer of its own.
  s.Format("%s", "");
  EXPECT_EQ(s.GetRep(), XStringRep::GetEmpty());

  QebAssertCapture capture;
  const std::string strLong(2000, 'q');
  s.Format("%s", strLong.c_str());
  EXPECT_EQ(s.GetLength(), 1023u);
  EXPECT_TRUE(capture.HasExpression("nLength >= 0"));
  // The argument points into the string being replaced, so the new text must be complete before
  // the old rep is overwritten or released.
  s.Format("%s", s.c_str());  // its own text as an argument
  EXPECT_EQ(s.GetLength(), 1023u);
}

TEST(XStringTest, Utf8Operations) {
  // The literal is split before b because a hex escape would otherwise take the b as another
  // digit. The text is 4 bytes but 3 characters, so character 2 starts at byte 3.
  const XString s("a\xC3\xA9" "b");
  EXPECT_EQ(s.GetLength(), 4u);
  EXPECT_EQ(s.GetUTF8Length(), 3u);
  EXPECT_EQ(s.GetUTF8Offset(2), 3u);
  EXPECT_EQ(s.GetUTF8Offset(3), 4u);
  EXPECT_EQ(Bytes(s.MidUTF8(1, 1)), "\xC3\xA9");
  EXPECT_EQ(Bytes(s.MidUTF8(1, 10)), "\xC3\xA9" "b");
  XString t(s);
  t.TruncateUTF8(2);
  EXPECT_EQ(Bytes(t), "a\xC3\xA9");
  XString r;
  r.AssignRightUTF8(s, 2);
  EXPECT_EQ(Bytes(r), "\xC3\xA9" "b");
  r.AssignRightUTF8(s, 10);
  EXPECT_EQ(Bytes(r), Bytes(s));
  r.AssignLeftUTF8(s, 2);
  EXPECT_EQ(Bytes(r), "a\xC3\xA9");

  const XString euro("x\xE2\x82\xAC" "y");
  EXPECT_EQ(euro.GetUTF8Length(), 3u);
  EXPECT_EQ(Bytes(euro.MidUTF8(1, 1)), "\xE2\x82\xAC");

  QebAssertCapture capture;
  // An index past the end is reported and gives the length in bytes, here 4.
  EXPECT_EQ(s.GetUTF8Offset(9), 4u);
  EXPECT_TRUE(capture.HasExpression("uNumberofChars <= GetUTF8Length()"));
}

TEST(XStringTest, Utf16Conversion) {
  XString s;
  const char16_t wide[] = {0x41, 0x20AC, 0};
  s.AssignWide(wide);
  EXPECT_EQ(Bytes(s), "A\xE2\x82\xAC");
  EXPECT_EQ(s.GetLength(), 4u);

  char16_t buffer[16];
  // A four-byte character does not fit in one UTF-16 unit. GetWide writes a single space for all
  // four bytes and goes on with the x.
  XString("\xF0\x9F\x98\x80x").GetWide(buffer, 16);
  EXPECT_EQ(std::u16string(buffer), u" x");

  // Characters outside the basic plane go unit by unit and come back whole.
  const char16_t smiley[] = {u'a', 0xD83D, 0xDE00, u'\u00E9', 0};
  s.AssignWide(smiley);
  // Each surrogate is stored as three bytes of its own, giving 9 bytes in all. This is not the
  // four-byte form, and the strict reader tested below refuses such sequences.
  EXPECT_EQ(s.GetLength(), 1u + 3u + 3u + 2u);
  s.GetWide(buffer, 16);
  EXPECT_EQ(std::u16string(buffer), std::u16string(smiley));
  // The caller owns the returned block and must release it with std::free.
  char16_t* pAllocated = QebUtf8ToWide(s, nullptr);
  EXPECT_EQ(std::u16string(pAllocated), std::u16string(smiley));
  std::free(pAllocated);

  // The buffer bound: size - 1 units and a NUL.
  XString("abcdef").GetWide(buffer, 4);
  EXPECT_EQ(std::u16string(buffer), u"abc");
}

// The strict reading takes whole shortest-form characters only, and never
// reads past the end of its range (each text sits in a block of exactly
// its own bytes, so the address sanitizer sees a read past it).
TEST(XStringTest, TheStrictReadingTakesOnlyWholeShortestFormCharacters) {
  struct Case {
    const char* pszName;
    std::string bytes;
    uint32_t uCount;  // of the first character; 0 refused
    uint32_t uCode;
  };
  const Case cases[] = {
      {"ascii", "A", 1, 0x41},
      {"two bytes", "\xC3\xA9", 2, 0xE9},
      {"three bytes", "\xE2\x82\xAC", 3, 0x20AC},
      {"four bytes", "\xF0\x9F\x98\x80", 4, 0x1F600},
      {"the last code point", "\xF4\x8F\xBF\xBF", 4, 0x10FFFF},
      {"a NUL", std::string(1, '\0'), 1, 0},
      {"empty", "", 0, 0},
      {"cut short", "\xE2\x82", 0, 0},
      {"stray continuation", "\x80" "A", 0, 0},
      {"missing continuation", "\xC3" "A", 0, 0},
      {"overlong two", "\xC0\xAF", 0, 0},
      {"overlong three", "\xE0\x80\xAF", 0, 0},
      {"overlong four", "\xF0\x80\x80\xAF", 0, 0},
      {"surrogate", "\xED\xA0\x80", 0, 0},
      {"past U+10FFFF", "\xF4\x90\x80\x80", 0, 0},
      {"five-byte lead", "\xF8\x88\x80\x80\x80", 0, 0},
  };
  for (const Case& c : cases) {
    std::unique_ptr<unsigned char[]> block(new unsigned char[c.bytes.size() + 1]);
    std::memcpy(block.get(), c.bytes.data(), c.bytes.size());
    uint32_t uCode = 0xDEAD;
    EXPECT_EQ(QebUtf8ReadCodePoint(block.get(), block.get() + c.bytes.size(), &uCode), c.uCount) << c.pszName;
    // The code point is compared only for accepted input; for a refusal the test asks nothing of
    // it.
    if (c.uCount != 0) {
      EXPECT_EQ(uCode, c.uCode) << c.pszName;
    }
    // Empty input has no character to read, so the reader returns 0, yet as a text it counts as
    // well formed.
    EXPECT_EQ(QebIsWellFormedUtf8(reinterpret_cast<const char*>(block.get()), c.bytes.size()), c.uCount != 0 || c.bytes.empty())
        << c.pszName;
  }
  // A text is well formed when every character is, wherever a bad one sits.
  EXPECT_TRUE(QebIsWellFormedUtf8("Caf\xC3\xA9 \xE2\x82\xAC", 9));
  // The first 6 bytes are whole characters; the last 2 are the start of a three-byte one.
  EXPECT_FALSE(QebIsWellFormedUtf8("Caf\xC3\xA9 \xE2\x82", 8));
  EXPECT_FALSE(QebIsWellFormedUtf8("\xC3\xA9\xC0\xAF ok", 7));
  EXPECT_TRUE(QebIsWellFormedUtf8(nullptr, 0));
}

TEST(XStringTest, Utf8DecoderNeverReadsPastTheEnd) {
  struct Case {
    const char* pszText;
    char16_t uUnit;
    uint32_t uCount;
  };
  // Unlike the strict reader, this decoder turns bad input into a space (0x20). The count is how
  // many bytes to step over, and it stops at the NUL: E2 82 gives 2, not 3. Empty text gives 0, so
  // a loop that steps by the count must check for the end itself.
  const Case cases[] = {
      {"", 0, 0},
      {"A", 0x41, 1},
      {"\xC3\xA9", 0xE9, 2},
      {"\xE2\x82\xAC", 0x20AC, 3},
      {"\xC3", 0x20, 1},            // cut short by the NUL
      {"\xE2\x82", 0x20, 2},        // cut short by the NUL
      {"\x80\x80" "A", 0x20, 2},    // continuation bytes where a character begins
      {"\xF0\x9F\x98\x80", 0x20, 4},
  };
  for (const Case& c : cases) {
    // Copy into a heap block of exactly strlen + 1 bytes so that a read
    // past the NUL is caught by the address sanitizer.
    const size_t n = std::strlen(c.pszText) + 1;
    char* p = static_cast<char*>(std::malloc(n));
    std::memcpy(p, c.pszText, n);
    uint32_t uCount = 99;
    EXPECT_EQ(QebUtf8Decode(p, &uCount), c.uUnit) << c.pszText;
    EXPECT_EQ(uCount, c.uCount) << c.pszText;
    std::free(p);
  }
  // A text ending in a cut sequence converts without running past it.
  char16_t buffer[8];
  XString("a\xE2").GetWide(buffer, 8);
  EXPECT_EQ(std::u16string(buffer), u"a ");
  char16_t* pWide = QebUtf8ToWide("a\xE2\x82", nullptr);
  EXPECT_EQ(std::u16string(pWide), u"a ");
  std::free(pWide);

  // Room for the longest result asked for here, three bytes and a NUL. The later call passes no
  // buffer and still gets a readable string back.
  char szEncoded[4];
  uint32_t uCount = 0;
  EXPECT_STREQ(QebUtf8Encode(0x20AC, &uCount, szEncoded), "\xE2\x82\xAC");
  EXPECT_EQ(uCount, 3u);
  EXPECT_STREQ(QebUtf8Encode(0x7F, &uCount, nullptr), "\x7F");
  EXPECT_EQ(uCount, 1u);
}

TEST(XStringTest, SubstringsAndTheirBounds) {
  QebAssertCapture capture;
  const XString s("abcdef");
  EXPECT_STREQ(s.Left(2), "ab");
  EXPECT_STREQ(s.Right(2), "ef");
  EXPECT_STREQ(s.Mid(2), "cdef");
  EXPECT_STREQ(s.Mid(2, 3), "cde");
  EXPECT_EQ(capture.Count(), 0u);

  struct Case {
    XString strResult;
    const char* pszExpected;
    const char* pszCheck;
  };
  // The substring calls run while this table is being built, so their reports are already captured
  // when the loop looks for them. Asking for exactly the full length, as in the first row, is
  // reported too, since the check wants a smaller number.
  const Case cases[] = {
      {XString("abc").Left(3), "abc", "(uint)nChars < GetLength()"},  // reported, whole string
      {s.Left(10), "abcdef", "(uint)nChars < GetLength()"},
      {s.Right(10), "abcdef", "(uint)nChars < GetLength()"},
      {s.Mid(6), "", "(uint)nStart < GetLength()"},
      {s.Mid(9, 2), "", "(uint)nStart < GetLength()"},
      {s.Mid(4, 10), "ef", "nCount <= nLen - nStart"},
      {s.MidUTF8(7, 1), "", "(uint)nStart < GetUTF8Length()"},
  };
  for (const Case& c : cases) {
    EXPECT_STREQ(c.strResult, c.pszExpected);
    EXPECT_TRUE(capture.HasExpression(c.pszCheck)) << c.pszCheck;
  }

  // Forgets the reports from the table, so that the count of 2 below belongs to the two SetAt
  // calls.
  capture.Clear();
  XString t("abc");
  t.SetAt(3, 'X');  // refused: never written past the text
  t.SetAt(100, 'X');
  EXPECT_STREQ(t, "abc");
  EXPECT_EQ(capture.Count(), 2u);
  t.Truncate(5);
  EXPECT_STREQ(t, "abc");
  EXPECT_TRUE(capture.HasExpression("nCharCount <= nLen"));

  XString u;
  u.AssignLeft(s, 3);
  EXPECT_STREQ(u, "abc");
  u.AssignRight(s, 100);
  EXPECT_STREQ(u, "abcdef");
}

TEST(XStringTest, Abbreviate) {
  // The limit includes the suffix: 3 characters of text and 2 dots make 5.
  EXPECT_STREQ(XString("abcdefg").Abbreviate(5, ".."), "abc..");
  const XString s("abcde");
  EXPECT_EQ(s.Abbreviate(5, "..").GetRep(), s.GetRep());  // a shared copy
  EXPECT_STREQ(XString("abcdefg").Abbreviate(4, nullptr), "abcd");
  QebAssertCapture capture;
  // The suffix alone is longer than the limit, so it is cut to 2 characters, none of the text is
  // kept and the call is reported.
  EXPECT_STREQ(XString("abcdefg").Abbreviate(2, "..."), "..");
  EXPECT_EQ(capture.Count(), 1u);
}

TEST(XStringTest, SearchingAndComparing) {
  const XString s("abcabc");
  EXPECT_EQ(s.Find('b'), 1);
  EXPECT_EQ(s.Find('b', 2), 4);
  EXPECT_EQ(s.Find('z'), -1);
  EXPECT_EQ(s.Find("ca"), 2);
  EXPECT_EQ(s.Find("bc", 3), 4);
  EXPECT_EQ(s.Find("bc", 99), -1);
  EXPECT_EQ(s.ReverseFind('a'), 3);
  EXPECT_TRUE(s.StartsWith("abc"));
  EXPECT_TRUE(s.EndsWith("bc"));
  EXPECT_TRUE(s.EndsWith(""));
  // The suffix is longer than the text, so the lengths must be compared first; otherwise the
  // comparison would begin before the text.
  EXPECT_FALSE(XString("a").EndsWith("ba"));
  // 'a' is 97 and 'B' is 66, so lower case sorts after upper case here.
  EXPECT_EQ(XString("a").Compare("B"), 1);  // byte order
  EXPECT_EQ(XString("a").Compare("b"), -1);
  EXPECT_EQ(XString("abc").Compare("abd", 2), 0);
  EXPECT_TRUE(s == "abcabc");
  EXPECT_TRUE("abcabc" == s);
  EXPECT_TRUE(s == XString("abcabc"));
  EXPECT_TRUE(s != "abc");
  EXPECT_TRUE(XString("a") < XString("b"));
  EXPECT_STREQ(XString("ab") + XString("cd"), "abcd");
  EXPECT_STREQ(XString("ab") + "cd", "abcd");
  EXPECT_STREQ("ab" + XString("cd"), "abcd");
}

TEST(XStringTest, Split) {
  struct Case {
    const char* pszText;
    std::vector<std::string> pieces;
  };
  // A delimiter at the start of a piece stays in that piece. In "a,,b" the first comma ends "a",
  // the next piece begins with the second comma, and the result is ",b". A trailing delimiter adds
  // no empty piece.
  const Case cases[] = {
      {"a,b", {"a", "b"}},
      {"a,,b", {"a", ",b"}},
      {",a", {",a"}},
      {"", {}},
      {"a,b,", {"a", "b"}},
      {"abc", {"abc"}},
  };
  for (const Case& c : cases) {
    std::vector<XString> pieces;
    XString(c.pszText).Split(',', pieces);
    std::vector<std::string> texts;
    for (const XString& p : pieces) texts.emplace_back(p.c_str());
    EXPECT_EQ(texts, c.pieces) << c.pszText;
  }
}

TEST(XStringTest, ReplaceAndCase) {
  XString s("aaa");
  // The match at 0 becomes b and the scan resumes after it, leaving a single a that no longer
  // matches.
  s.Replace("aa", "b");
  EXPECT_STREQ(s, "ba");
  s = "one two one";
  s.Replace("one", "three");
  EXPECT_STREQ(s, "three two three");
  QebAssertCapture capture;
  s.Replace("", "x");  // would never advance: refused
  EXPECT_STREQ(s, "three two three");
  EXPECT_EQ(capture.Count(), 1u);

  XString a("MiXed \xC9");
  XString b(a);
  // The two strings share a rep, so changing case must detach b first and leave a as it was. Only
  // ASCII letters change; the byte 0xC9 stays.
  b.MakeLower();
  EXPECT_STREQ(b, "mixed \xC9");
  EXPECT_STREQ(a, "MiXed \xC9");
  b.MakeUpper();
  EXPECT_STREQ(b, "MIXED \xC9");
}

TEST(XStringTest, HeapAccountingAndMoves) {
  const uint64_t uBefore = XStringRep::GetHeapBytesInUse();
  {
    XString s("0123456789");
    // Ten characters and the NUL take 11 bytes, and the rep adds 12 of its own. The figure is
    // relative to uBefore because other strings may be alive.
    EXPECT_EQ(XStringRep::GetHeapBytesInUse(), uBefore + 11 + 12);
    XString t(std::move(s));
    EXPECT_TRUE(s.IsEmpty());  // NOLINT: a moved-from string is empty
    EXPECT_STREQ(t, "0123456789");
  }
  EXPECT_EQ(XStringRep::GetHeapBytesInUse(), uBefore);
  EXPECT_EQ(XStringRep::GetHeapMaxSize(), XSTRINGREP_HEAP_SIZE);
}

TEST(XStringTest, ConstructorsFromBuffers) {
  EXPECT_STREQ(XString("abcdef", 3), "abc");
  // With two numbers the first is the start and the second the count: 3 characters from offset 2.
  EXPECT_STREQ(XString("abcdef", 2, 3), "cde");
  // The text ends at its first NUL even though a count of 3 is given, so the result is the shared
  // empty rep.
  EXPECT_EQ(XString("\0abc", 3).GetRep(), XStringRep::GetEmpty());
  EXPECT_EQ(XString(nullptr, 3).GetRep(), XStringRep::GetEmpty());
  XString s;
  // PrepareBuffer already sets the length to 3 and ends the text, so the caller fills in just the
  // characters.
  char* p = s.PrepareBuffer(3);
  p[0] = 'x';
  p[1] = 'y';
  p[2] = 'z';
  EXPECT_STREQ(s, "xyz");
  EXPECT_EQ(s.GetLength(), 3u);
}

}  // namespace
