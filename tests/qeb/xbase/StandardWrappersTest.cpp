/*
 * Checks wrappers around the C string, memory, conversion, file and time functions, mostly at the
 * points where their results are a contract of their own, such as -1 for cut output or numbers
 * held to 32 bits. Invalid arguments are expected to raise an assertion and still return a neutral
 * value, so a QebAssertCapture is put in scope before such calls and its records are examined
 * afterwards. The entropy sink is shared by the whole process; the test that replaces it puts the
 * previous one back.
 */
#include "qeb/xbase/StandardWrappers.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "qeb/xbase/QebAssertCapture.h"

namespace {

TEST(StandardWrappersTest, StrcmpByUnsignedBytes) {
  QebAssertCapture capture;
  EXPECT_EQ(QebStrcmp("a", "b"), -1);
  EXPECT_EQ(QebStrcmp("b", "a"), 1);
  EXPECT_EQ(QebStrcmp("abc", "abc"), 0);
  EXPECT_EQ(QebStrcmp("ab", "abc"), -1);
  EXPECT_EQ(QebStrcmp("abcd", "abc"), 1);
  EXPECT_EQ(QebStrcmp("\xE9", "z"), 1);  // 0xE9 sorts after z
  EXPECT_EQ(QebStrcmp("", ""), 0);
  EXPECT_EQ(capture.Count(), 0u);
  EXPECT_EQ(QebStrcmp(nullptr, "a"), 0);
  EXPECT_TRUE(capture.HasExpression("pszStr1 && pszStr2 && \"QebStrcmp does not handle NULL strings\""));
}

TEST(StandardWrappersTest, CaseInsensitiveComparisons) {
  EXPECT_EQ(QebStrnicmp("ABCx", "abcy", 3), 0);
  // Unlike QebStrcmp, this returns the difference of the folded characters, not just a sign.
  EXPECT_EQ(QebStrnicmp("ABCx", "abcy", 4), 'x' - 'y');
  EXPECT_EQ(QebStrnicmp("ABCx", "abcy", 0), 0);
  // The count reaches past the shorter string, so its terminator is compared with 'c': 0 - 99 =
  // -99.
  EXPECT_EQ(QebStrnicmp("ab", "abc", 5), -'c');
  EXPECT_EQ(QebStricmp("HeLLo", "hello"), 0);
  EXPECT_LT(QebStricmp("apple", "BANANA"), 0);
  // Letter case is folded by ASCII only.
  EXPECT_NE(QebStricmp("\xC9", "\xE9"), 0);
}

TEST(StandardWrappersTest, MemcmpAndCopies) {
  QebAssertCapture capture;
  // The arrays differ only in their seventh byte, so a length of 7 must find the difference and a
  // length of 6 must not. Seven is no multiple of four, which also covers the bytes left over
  // after whole words.
  unsigned char a[7] = {1, 2, 3, 4, 5, 6, 7};
  unsigned char b[7] = {1, 2, 3, 4, 5, 6, 9};
  EXPECT_EQ(QebMemcmp(a, b, 7), -1);
  EXPECT_EQ(QebMemcmp(b, a, 7), 1);
  EXPECT_EQ(QebMemcmp(a, b, 6), 0);
  unsigned char c[5] = {1, 2, 3, 0x80, 5};
  // As signed bytes 0x80 would be -128 and sort before 0x7F; the expected 1 holds only for an
  // unsigned comparison.
  unsigned char d[5] = {1, 2, 3, 0x7F, 5};
  EXPECT_EQ(QebMemcmp(c, d, 5), 1);  // unsigned, inside the first word
  EXPECT_EQ(QebMemcmp(nullptr, nullptr, 0), 0);
  EXPECT_EQ(QebMemcpy(nullptr, nullptr, 0), nullptr);
  EXPECT_EQ(capture.Count(), 0u);  // null with a count of 0 is allowed

  EXPECT_EQ(QebMemcmp(a, nullptr, 3), 0);
  EXPECT_TRUE(capture.HasExpression("((pBuff1 && pBuff2) || (nBytes==0))"));
  // The destination comes back even when the copy is refused, as memcpy returns it on success.
  EXPECT_EQ(QebMemcpy(a, nullptr, 3), a);
  EXPECT_TRUE(capture.HasExpression("((pDest && pSrc) || nBytes==0) && \"QebMemcpy does not handle NULL buffers\""));
}

TEST(StandardWrappersTest, SnprintfKeepsTheWindowsContract) {
  char buf[8];
  // With the buffer full of Z, a terminator found later must have been written by the call.
  std::memset(buf, 'Z', sizeof buf);
  // Eight characters and a terminator need nine bytes. Standard snprintf would return 8 here; the
  // wrapper returns -1 and still leaves the first seven characters, terminated.
  EXPECT_EQ(QebSnprintf(buf, 8, "%s", "abcdefgh"), -1);
  EXPECT_STREQ(buf, "abcdefg");
  EXPECT_EQ(QebSnprintf(buf, 8, "%s", "abcdefg"), 7);
  EXPECT_STREQ(buf, "abcdefg");
  EXPECT_EQ(QebSnprintf(buf, 8, "%d", 42), 2);
  EXPECT_STREQ(buf, "42");
  EXPECT_EQ(buf[7], '\0');  // the last byte is cleared in every case

  QebAssertCapture capture;
  EXPECT_EQ(QebSnprintf(buf, 0, "%d", 1), -1);
  EXPECT_TRUE(capture.HasExpression("iMaxSize > 0"));
  EXPECT_EQ(QebSnprintf(nullptr, 8, "x"), -1);
  EXPECT_TRUE(capture.HasExpression("QebSnprintf does not accept a NULL buffer"));
}

TEST(StandardWrappersTest, StrcpySafeCutsAndReports) {
  QebAssertCapture capture;
  char buf[4];
  // A size of 4 holds three characters and the terminator, so "abcdef" is cut to "abc" and one
  // assertion is recorded.
  EXPECT_EQ(QebStrcpy_safe(buf, "abcdef", 4), buf);
  EXPECT_STREQ(buf, "abc");
  ASSERT_EQ(capture.Count(), 1u);
  EXPECT_EQ(capture.Records()[0].strExpression,
            "QebStrlen(pszSource)<iMaxSize && \"QebStrcpy_safe destination truncated.\"");
  capture.Clear();
  // The longest text that fits: its length 3 is below the size 4, so nothing is reported.
  QebStrcpy_safe(buf, "abc", 4);
  EXPECT_STREQ(buf, "abc");
  EXPECT_EQ(capture.Count(), 0u);
  QebStrcpy_safe(nullptr, "abc", 4);
  EXPECT_TRUE(capture.HasExpression("QebStrcpy_safe does not handle NULL buffers"));
}

TEST(StandardWrappersTest, CaseChangesLeaveHighBytesAlone) {
  // An array and not a pointer to a literal, because the case functions change the text in place.
  // The '-' also ends the hex escape before it, since it is no hex digit.
  char sz[] = "aZ\xC9\xE9-q";
  EXPECT_STREQ(QebStrlwr(sz), "az\xC9\xE9-q");
  EXPECT_STREQ(QebStrupr(sz), "AZ\xC9\xE9-Q");
  char16_t wide[] = u"aZ\u00C9\u00E9";
  QebStrupr(wide);
  EXPECT_EQ(std::u16string(wide), u"AZ\u00C9\u00E9");
  QebStrlwr(wide);
  EXPECT_EQ(std::u16string(wide), u"az\u00C9\u00E9");
}

TEST(StandardWrappersTest, NumberConversions) {
  // The longest possible result is 32 binary digits and a terminator, 33 bytes.
  char buf[40];
  struct Case {
    int32_t iValue;
    int iRadix;
    const char* pszText;
  };
  // Only radix 10 is expected to give a minus sign; other radixes show the 32-bit pattern. So -7
  // in octal is 4294967296 - 7 = 4294967289, written 37777777771. The smallest value is spelled as
  // a subtraction because 2147483648 does not fit an int.
  const Case cases[] = {{0, 10, "0"},          {-2147483647 - 1, 10, "-2147483648"},
                        {255, 16, "ff"},       {-1, 16, "ffffffff"},
                        {5, 2, "101"},         {35, 36, "z"},
                        {-7, 8, "37777777771"}};
  for (const Case& c : cases) EXPECT_STREQ(QebItoa(c.iValue, buf, c.iRadix), c.pszText) << c.iValue;
  EXPECT_STREQ(QebUltoa(4294967295u, buf, 10), "4294967295");

  EXPECT_EQ(QebAtoi("123abc"), 123);
  EXPECT_EQ(QebAtoi("99999999999"), INT32_MAX);  // the 32-bit range
  // Clamped at the lower end too, although a 64-bit long could hold the number.
  EXPECT_EQ(QebStrtol("-99999999999", nullptr, 10), INT32_MIN);
  EXPECT_EQ(QebStrtol("0x1F", nullptr, 16), 31);
  EXPECT_EQ(QebAtoi64("-9223372036854775807"), -9223372036854775807LL);
  EXPECT_EQ(QebStrtoui64("18446744073709551615", nullptr, 10), UINT64_MAX);
  EXPECT_FLOAT_EQ(QebAtof("1.25"), 1.25f);
}

TEST(StandardWrappersTest, SearchWrappers) {
  const char* psz = "hello world";
  EXPECT_EQ(QebStrstr(psz, "wor"), psz + 6);
  EXPECT_EQ(QebStrchr(psz, 'o'), psz + 4);
  EXPECT_EQ(QebStrRchr(psz, 'o'), psz + 7);
  EXPECT_EQ(QebStrlen(psz), 11u);
  QebAssertCapture capture;
  EXPECT_EQ(QebStrstr(static_cast<const char*>(nullptr), "a"), nullptr);
  EXPECT_EQ(QebStrlen(nullptr), 0u);
  EXPECT_EQ(capture.Count(), 2u);
  char* pszCopy = QebStrdup(psz);
  EXPECT_STREQ(pszCopy, psz);
  // The copy belongs to the caller and is released with free.
  std::free(pszCopy);
}

std::vector<uint8_t> g_EntropyBytes;
void EntropySink(const void* pData, uint32_t uSize) {
  const uint8_t* p = static_cast<const uint8_t*>(pData);
  // Samples are appended, so the size of the vector is the running total over all calls.
  g_EntropyBytes.insert(g_EntropyBytes.end(), p, p + uSize);
}

TEST(StandardWrappersTest, FileOpenAndCloseStirEntropy) {
  g_EntropyBytes.clear();
  const QebEntropySink pfnPrevious = QebGetEntropySink();
  QebSetEntropySink(&EntropySink);
  char szPath[] = "/tmp/qeb_wrappers_XXXXXX";
  // mkstemp fills in the X characters and creates the file. Only the name is needed, so the
  // descriptor is closed at once.
  int fd = ::mkstemp(szPath);
  ASSERT_GE(fd, 0);
  ::close(fd);
  FILE* pFile = QebFopen(szPath, "wb");
  ASSERT_NE(pFile, nullptr);
  EXPECT_EQ(g_EntropyBytes.size(), 12u);  // three 4-byte samples
  EXPECT_EQ(QebFwrite("abc", 1, 3, pFile), 3u);
  EXPECT_EQ(QebFclose(pFile), 0);
  // Closing the file hands on another 12 bytes, which brings the total to 24.
  EXPECT_EQ(g_EntropyBytes.size(), 24u);
  // A null sink switches the sampling off, so the second open and close must leave the total at
  // 24.
  QebSetEntropySink(nullptr);
  pFile = QebFopen(szPath, "rb");
  ASSERT_NE(pFile, nullptr);
  char buf[8] = {};
  // Eight bytes are asked for and three exist. The zeroed buffer supplies the terminator for the
  // string comparison.
  EXPECT_EQ(QebFread(buf, 1, 8, pFile), 3u);
  EXPECT_STREQ(buf, "abc");
  EXPECT_EQ(QebFseek(pFile, 1, SEEK_SET), 0);
  EXPECT_EQ(QebFtell(pFile), 1);
  QebFclose(pFile);
  EXPECT_EQ(g_EntropyBytes.size(), 24u);  // no sink, nothing handed on
  QebSetEntropySink(pfnPrevious);
  ::unlink(szPath);

  QebAssertCapture capture;
  EXPECT_EQ(QebFclose(nullptr), EOF);
  EXPECT_TRUE(capture.HasExpression("QebFclose does not accept a NULL file handle"));
}

TEST(StandardWrappersTest, ClosingStandardOutputSaysSo) {
  // In a child process: standard output goes to a file, which is closed.
  char szPath[] = "/tmp/qeb_stdout_XXXXXX";
  int fd = ::mkstemp(szPath);
  ASSERT_GE(fd, 0);
  ::close(fd);
  // The child reports by exit code: 2 if the redirection failed, 1 if the close failed, 0 for
  // success. _Exit does not promise to flush stdio buffers, so the message has to reach the file
  // through the QebFclose call itself.
  EXPECT_EXIT(
      {
        if (!std::freopen(szPath, "w", stdout)) std::_Exit(2);
        std::_Exit(QebFclose(stdout) == 0 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
  FILE* pFile = std::fopen(szPath, "rb");
  ASSERT_NE(pFile, nullptr);
  char buf[64] = {};
  size_t n = std::fread(buf, 1, sizeof buf - 1, pFile);
  std::fclose(pFile);
  ::unlink(szPath);
  EXPECT_EQ(std::string(buf, n), "Qeb closing stdout\n");
}

TEST(StandardWrappersTest, TimeWrappers) {
  // 1970 has 365 days, so this lands exactly on the next New Year; tm_year counts from 1900, which
  // gives 71.
  const int64_t t = 86400 * 365;  // 1971-01-01 00:00:00 UTC
  struct tm* pTm = QebGmtime(&t);
  ASSERT_NE(pTm, nullptr);
  EXPECT_EQ(pTm->tm_year, 71);
  EXPECT_EQ(pTm->tm_yday, 0);
  EXPECT_STREQ(QebAsctime(pTm), "Fri Jan  1 00:00:00 1971\n");
  QebAssertCapture capture;
  EXPECT_EQ(QebGmtime(nullptr), nullptr);
  EXPECT_EQ(capture.Count(), 1u);
}

}  // namespace
