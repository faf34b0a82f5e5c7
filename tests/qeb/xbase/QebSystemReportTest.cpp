/*
 * Checks how the system describes itself: version texts, the platform name, captured call stacks
 * and a few process-wide settings. The formatter is fed a table of version numbers with exact
 * expected texts, while the string of the running system is checked mainly by its form, since its
 * values differ between machines.
 */
#include "qeb/xbase/QebSystemReport.h"

#include <gtest/gtest.h>

#include <string>

#include "qeb/xbase/XString.h"

TEST(QebSystemReportTest, WindowsVersionTexts) {
  // The workstation flag separates systems with equal numbers, such as Windows 7 and Server 2008
  // R2 at 6.1, but 5.1 is Win XP even without it. An unlisted minor number falls back to a text
  // for its major one, as 6.9 does.
  const struct {
    uint32_t uPlatform, uMajor, uMinor;
    bool bWorkstation;
    const char* pszExpected;
  } cases[] = {
      {2, 6, 1, true, "Windows 7 Os Version 6.1 Service Pack 1"},
      {2, 6, 1, false, "Windows Server 2008 R2 Os Version 6.1 Service Pack 1"},
      {2, 6, 3, true, "Windows 8.1Os Version 6.3 Service Pack 1"},
      {2, 6, 3, false, "Windows Server 2012 R2Os Version 6.3 Service Pack 1"},
      {2, 5, 1, false, "Win XP Os Version 5.1 Service Pack 1"},
      {2, 5, 7, true, "Unknown V5 Os Version 5.7 Service Pack 1"},
      {2, 6, 9, true, "Unknown V6 Workstation Os Version 6.9 Service Pack 1"},
      {2, 6, 9, false, "Unknown V6 Server Os Version 6.9 Service Pack 1"},
      {2, 10, 0, true, "Windows 10Os Version 10.0 Service Pack 1"},
      {2, 4, 0, true, "Win NT Os Version 4.0 Service Pack 1"},
      {0, 3, 1, true, "Win 3.1x Os Version 3.1 Service Pack 1"},
      {1, 4, 10, true, "Win 9x (Win32) Os Version 4.10 Service Pack 1"},
      {7, 1, 0, true, "Unknown version Os Version 1.0 Service Pack 1"},
  };
  for (const auto& c : cases) {
    XString str;
    QebFormatWindowsVersionString(c.uPlatform, c.uMajor, c.uMinor, c.bWorkstation, "Service Pack 1", str);
    EXPECT_STREQ(str, c.pszExpected);
  }
  XString str;
  // Without a service pack text, the blank after the version number remains.
  QebFormatWindowsVersionString(2, 6, 2, true, nullptr, str);
  EXPECT_STREQ(str, "Windows 8 Os Version 6.2 ");
}

TEST(QebSystemReportTest, TheSystemDescribesItself) {
  XString str;
  QebGetOSVersionString(str);
  // "<system> Os Version <major>.<minor> <release>"
  const std::string text(str);
  const size_t nAt = text.find(" Os Version ");
  ASSERT_NE(nAt, std::string::npos) << text;
  EXPECT_GT(nAt, 0u);
  // 12 is the length of the searched text, blanks included, so rest begins at the major number.
  const std::string rest = text.substr(nAt + 12);
  const size_t nDot = rest.find('.');
  const size_t nBlank = rest.find(' ');
  ASSERT_NE(nDot, std::string::npos);
  ASSERT_NE(nBlank, std::string::npos);
  EXPECT_LT(nDot, nBlank);
  // The first character that is neither digit nor dot has to be the blank; in "6.1 x" both
  // positions are 3.
  EXPECT_EQ(rest.find_first_not_of("0123456789."), nBlank);
  EXPECT_GT(rest.size(), nBlank + 1);
  EXPECT_EQ(std::string(str).find("Win XP"), std::string::npos);
  QebGetPlatformName(str);
  EXPECT_STREQ(str, "Steam");
}

namespace {

// Has to keep a stack frame of its own: inlined into the test, its return address would no longer
// be the one the test expects in the record.
__attribute__((noinline)) uintptr_t CaptureHere(QebCallStack* pRecord, uint32_t uSkip) {
  const uintptr_t uReturn = reinterpret_cast<uintptr_t>(__builtin_return_address(0));
  QebCaptureCallStack(pRecord, uSkip);
  asm volatile("" ::: "memory");  // no tail call
  return uReturn;
}

}  // namespace

TEST(QebSystemReportTest, CallStacksStartAtTheCaller) {
  QebCallStack record = {};
  const uintptr_t uReturn = CaptureHere(&record, 0);
  ASSERT_GE(record.uCount, 2u);
  EXPECT_LE(record.uCount, QebCallStack::kMaxFrames);
  // The first address lies in CaptureHere, the second is where it returns to.
  EXPECT_EQ(record.auAddresses[1], uReturn);
  EXPECT_NE(record.auAddresses[0], uReturn);

  QebCallStack skipped = {};
  // Skipping one frame leaves out CaptureHere itself, so the record starts with the address it
  // returns to.
  const uintptr_t uReturnSkipped = CaptureHere(&skipped, 1);
  ASSERT_GE(skipped.uCount, 1u);
  EXPECT_EQ(skipped.auAddresses[0], uReturnSkipped);
  EXPECT_EQ(QebCaptureCallStack(nullptr, 0), S_OK);
}

TEST(QebSystemReportTest, ProcessWideSettings) {
  int iWindow = 0;
  EXPECT_EQ(QebGetMainWindowHandle(), nullptr);
  QebSetMainWindowHandle(&iWindow);
  EXPECT_EQ(QebGetMainWindowHandle(), &iWindow);
  // The handle is the address of a local variable, so it is taken back before that variable goes.
  QebSetMainWindowHandle(nullptr);

  QebSetToolMode();
  QebSetToolMode();
  EXPECT_TRUE(QebIsToolMode());

  EXPECT_EQ(QebAcquireGlobalMutex(-1), S_OK);
  EXPECT_EQ(QebAcquireGlobalMutex(-1), S_OK);  // no lock: a second acquire does not wait
  QebReleaseGlobalMutex();
  QebReleaseGlobalMutex();
}
