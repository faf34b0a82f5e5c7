/*
 * Writes values through a text stream into a string stream and compares the resulting string, then
 * tests the string stream by itself. Layout settings stay in force until they are changed, so
 * within a test each expected text depends on the setters called before it. The string stream
 * writes at a position of its own, and its tests follow that position through reads, seeks and
 * size changes.
 */
#include "qeb/xbase/XTextStream.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <string>

#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/XString.h"
#include "qeb/xbase/XStringStream.h"

namespace {

// Declaration order matters: each member takes the address of the one before it. GoogleTest builds
// a new fixture for each test, so settings do not carry over.
class XTextStreamTest : public ::testing::Test {
 protected:
  XString m_strText;
  XStringStream m_Stream{&m_strText};
  XTextStream m_Text{&m_Stream};

  // Returns the text written since the last call and empties the string. The target is set again
  // because the string was changed without the stream, whose position would otherwise lie behind
  // the new end.
  std::string Take() {
    std::string s(m_strText.c_str(), m_strText.GetLength());
    m_strText = "";
    m_Stream.SetTarget(&m_strText);
    return s;
  }
};

TEST_F(XTextStreamTest, Defaults) {
  EXPECT_EQ(m_Text.GetRadix(), 10u);
  EXPECT_EQ(m_Text.GetWidth(), 0u);
  EXPECT_EQ(m_Text.GetPrecision(), 6u);
  EXPECT_FALSE(m_Text.IsEscaping());
  m_Text << 1.5f;
  EXPECT_EQ(Take(), "1.500000");
  m_Text << -0.25;
  EXPECT_EQ(Take(), "-0.250000");
  m_Text << false << true;
  EXPECT_EQ(Take(), "falsetrue");
  m_Text << reinterpret_cast<const void*>(uintptr_t(255));
  EXPECT_EQ(Take(), "0x000000ff");
  m_Text << int32_t(-42) << ' ' << uint32_t(4294967295u);
  EXPECT_EQ(Take(), "-42" "32" "4294967295");  // a char goes out as its code
}

TEST_F(XTextStreamTest, IntegersWithRadixAndWidth) {
  m_Text.SetRadix(16);
  m_Text.SetWidth(6);
  m_Text << int32_t(255);
  EXPECT_EQ(Take(), "    ff");
  // Eight digits are two more than the width of 6, which pads short values only.
  m_Text << int8_t(-1);  // the 32-bit pattern, as the C library writes it
  EXPECT_EQ(Take(), "ffffffff");
  m_Text.SetRadix(10);
  m_Text.SetWidth(200);
  m_Text << int16_t(-7);
  const std::string s = Take();
  EXPECT_EQ(s.size(), 200u);
  // From index 197 three characters are left: the last padding blank and the two of the number.
  EXPECT_EQ(s.substr(197), " -7");
  m_Text.SetWidth(3);
  m_Text << int32_t(12345);
  EXPECT_EQ(Take(), "12345");  // never cut
}

TEST_F(XTextStreamTest, FloatsWithWidthAndPrecision) {
  m_Text.SetWidth(8);
  m_Text.SetPrecision(2);
  m_Text << 3.14159;
  EXPECT_EQ(Take(), "    3.14");
  m_Text.SetWidth(0);
  m_Text.SetPrecision(0);
  m_Text << 2.5f;
  // 2.5 is held exactly, so it is a true tie and goes to the even digit 2, not to 3.
  EXPECT_EQ(Take(), "2");
  m_Text.SetPrecision(6);
  m_Text << 1e100;  // longer than the short buffer: still written in full
  const std::string s = Take();
  // 101 digits stand before the point; the point and six decimals make the other 7. Just the
  // leading digits are compared below, as a double cannot hold 1e100 exactly.
  EXPECT_EQ(s.size(), 101u + 7u);
  EXPECT_EQ(s.substr(0, 2), "10");
}

TEST_F(XTextStreamTest, SixtyFourBitValues) {
  // On 64-bit Linux int64_t is long, which makes the LL and ULL literals separate types that must
  // be accepted too.
  m_Text << int64_t(INT64_MIN) << "|" << uint64_t(UINT64_MAX) << "|" << 5LL << "|" << 6ULL;
  EXPECT_EQ(Take(), "-9223372036854775808|18446744073709551615|5|6");
}

TEST_F(XTextStreamTest, EscapedText) {
  const char* pszText = "a<b & \"c\" 'd' >";
  m_Text << pszText;
  EXPECT_EQ(Take(), pszText);
  m_Text.SetEscaping(true);
  m_Text << pszText;
  EXPECT_EQ(Take(), "a&lt;b &amp; &quot;c&quot; &apos;d&apos; &gt;");
  m_Text << XString("x&y") << "plain";
  EXPECT_EQ(Take(), "x&amp;yplain");
  QebAssertCapture capture;
  // The cast selects the text operator. A null is reported and adds nothing to the output.
  m_Text << static_cast<const char*>(nullptr);
  EXPECT_TRUE(capture.HasExpression("pszText"));
  EXPECT_EQ(Take(), "");
}

// The HTML switch is bit 0 of the second settings word: off at first, it
// changes no other setting and none of the text stream's own operators.
TEST_F(XTextStreamTest, HtmlSwitch) {
  EXPECT_FALSE(m_Text.IsHtml());
  EXPECT_EQ(m_Text.GetWord(), 0u);
  m_Text.SetRadix(16);
  m_Text.SetWidth(4);
  m_Text.SetEscaping(true);
  const uint32_t uLayout = m_Text.GetLayout();
  m_Text.SetHtml(true);
  EXPECT_TRUE(m_Text.IsHtml());
  EXPECT_EQ(m_Text.GetWord(), 1u);
  EXPECT_EQ(m_Text.GetRadix(), 16u);
  EXPECT_EQ(m_Text.GetLayout(), uLayout);
  EXPECT_TRUE(m_Text.IsEscaping());
  // Width 4 pads ff with two blanks, while the eight characters of 0.500000 already exceed it, and
  // the radix leaves the float alone.
  m_Text << int32_t(255) << "<a>" << 0.5f;
  EXPECT_EQ(Take(), "  ff&lt;a&gt;0.500000");
  m_Text.SetHtml(false);
  EXPECT_FALSE(m_Text.IsHtml());
  EXPECT_EQ(m_Text.GetWord(), 0u);
}

TEST_F(XTextStreamTest, PrintfAndPadding) {
  m_Text.Printf("%s=%d", "k", 5);
  EXPECT_EQ(Take(), "k=5");
  const std::string strLong(5000, 'w');
  m_Text.Printf("[%s]", strLong.c_str());
  EXPECT_EQ(Take(), "[" + strLong + "]");
  // The last argument is the number of blanks to add, not a total width: 2 characters and 3 blanks
  // give 5.
  m_Text.WriteAndPad("ab", 2, 3);
  EXPECT_EQ(Take(), "ab   ");
}

TEST(XStringStreamTest, WritesReplaceAfterThePosition) {
  XString str;
  XStringStream stream(&str);
  uint32_t uWritten = 0;
  EXPECT_EQ(stream.Write("abc", 3, &uWritten), S_OK);
  EXPECT_EQ(uWritten, 3u);
  uint32_t uPrevious = 0;
  EXPECT_EQ(stream.Seek(1, XSTREAM_SEEK_SET, &uPrevious), S_OK);
  EXPECT_EQ(uPrevious, 3u);
  // Writing at position 1 drops everything behind it, so abc becomes aX and not aXc.
  EXPECT_EQ(stream.Write("X", 1, nullptr), S_OK);
  EXPECT_STREQ(str, "aX");
}

TEST(XStringStreamTest, ReadSeekAndStat) {
  XString str("hello");
  XStringStream stream(&str);
  char buf[8] = {};
  uint32_t uRead = 0;
  EXPECT_EQ(stream.Read(buf, 3, &uRead), S_OK);
  EXPECT_EQ(uRead, 3u);
  EXPECT_EQ(std::string(buf, 3), "hel");
  // Eight bytes are asked for and two are left: a short read still succeeds, and only the returned
  // count tells.
  EXPECT_EQ(stream.Read(buf, 8, &uRead), S_OK);
  EXPECT_EQ(uRead, 2u);
  EXPECT_EQ(stream.Seek(0, XSTREAM_SEEK_END, nullptr), S_OK);  // to the length: fine
  EXPECT_EQ(stream.Seek(1, XSTREAM_SEEK_END, nullptr), SysResult(0x90000003u));
  // The refused seek left the position at 5, from which the next step of -2 reaches 3.
  EXPECT_EQ(stream.GetPosition(), 5u);
  EXPECT_EQ(stream.Seek(-2, XSTREAM_SEEK_CUR, nullptr), S_OK);
  EXPECT_EQ(stream.GetPosition(), 3u);
  EXPECT_EQ(stream.Seek(-1, XSTREAM_SEEK_SET, nullptr), SysResult(0x90000003u));
  {
    QebAssertCapture capture;
    EXPECT_LT(stream.Seek(0, 7, nullptr), 0);
    EXPECT_TRUE(capture.HasExpression("Internal error"));
    EXPECT_EQ(stream.GetPosition(), 3u);
  }
  XStreamStats stats;
  EXPECT_EQ(stream.Stat(&stats), S_OK);
  EXPECT_EQ(stats.uSize, 5u);
  EXPECT_STREQ(stats.pszName, "XStringStream");
  EXPECT_FALSE(stream.QueryFlag());
  // Shrinking to 2 also pulls the position back from 3, so it never lies beyond the text.
  EXPECT_EQ(stream.SetSize(2), S_OK);
  EXPECT_STREQ(str, "he");
  EXPECT_EQ(stream.GetPosition(), 2u);
  EXPECT_EQ(stream.SetSize(10), E_NOTIMPL);
}

TEST(XStringStreamTest, MissingTargetIsReported) {
  XStringStream stream;
  QebAssertCapture capture;
  EXPECT_LT(stream.Write("a", 1, nullptr), 0);
  EXPECT_TRUE(capture.HasExpression("QebIsValidAddress((m_pTargetString), sizeof(XString), false)"));
}

TEST(XStringStreamTest, ReferenceCountingAndInterfaces) {
  XString str;
  XStringStream* pStream = XStringStream::Create(&str);
  IXSequentialStream* pSequential = nullptr;
  EXPECT_EQ(pStream->QueryInterface(IID_IXSequentialStream, reinterpret_cast<void**>(&pSequential)), S_OK);
  EXPECT_EQ(pSequential->Write("q", 1, nullptr), S_OK);
  // Create gave one reference and QueryInterface a second, so one is left here and the last
  // release below returns 0.
  EXPECT_EQ(pSequential->Release(), 1u);
  // Starts as non-null to show that a failed query clears the pointer.
  void* pOther = reinterpret_cast<void*>(1);
  EXPECT_EQ(pStream->QueryInterface(IID_IXSerializable, &pOther), E_NOINTERFACE);
  EXPECT_EQ(pOther, nullptr);
  EXPECT_EQ(pStream->Release(), 0u);
  EXPECT_STREQ(str, "q");
}

}  // namespace
