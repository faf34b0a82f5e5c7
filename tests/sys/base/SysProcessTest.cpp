/*
 * Checks what the process can learn about its system, user, data folder, call stack, random source
 * and processor. The answers differ between machines, so most checks test a relation, such as a
 * prefix or a minimum, rather than a fixed value. The data folder test is the exception: it sets
 * the environment itself, row by row, and puts it back at the end.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "sys/base/SysCpu.h"
#include "sys/base/SysProcess.h"
#include "sys/base/SysRandom.h"

TEST(SysProcessTest, TheSystemAndTheUserHaveNames) {
  sys::OsVersion version;
  ASSERT_TRUE(sys::GetOsVersion(version));
  EXPECT_FALSE(version.strSystem.empty());
  // The numbers are the leading numbers of the release text.
  const std::string strLead = std::to_string(version.uMajor) + "." + std::to_string(version.uMinor);
  // With major 6 and minor 8, for example, the release text has to start with "6.8"; what follows
  // is not checked.
  EXPECT_EQ(version.strRelease.compare(0, strLead.size(), strLead), 0) << version.strRelease;

  std::string strUser;
  // Having no user name is accepted; only a reported success must come with text.
  if (sys::GetUserName(strUser)) {
    EXPECT_FALSE(strUser.empty());
  }
}

// The user's data folder follows XDG_DATA_HOME when it is absolute, and
// HOME's ".local/share" otherwise.
TEST(SysProcessTest, TheUserDataFolderFollowsTheEnvironment) {
  const char* pszData = std::getenv("XDG_DATA_HOME");
  const char* pszHome = std::getenv("HOME");
  // Copied because setenv and unsetenv may invalidate what getenv returned. Afterwards the old
  // pointers serve only to tell unset from empty.
  const std::string strData = pszData != nullptr ? pszData : "";
  const std::string strHome = pszHome != nullptr ? pszHome : "";
  struct Row {
    const char* pszData;  // null: unset
    const char* pszHome;
    const char* pszProgram;
    const char* pszFolder;  // null: none
  };
  // An empty HOME counts like an unset one, and a program name that is empty or holds a slash is
  // refused even when the folder variables are good.
  const Row kRows[] = {
      {"/data", "/home/u", "zarns", "/data/zarns"},
      {"relative", "/home/u", "zarns", "/home/u/.local/share/zarns"},
      {nullptr, "/home/u", "zarns", "/home/u/.local/share/zarns"},
      {nullptr, nullptr, "zarns", nullptr},
      {nullptr, "", "zarns", nullptr},
      {"/data", "/home/u", "", nullptr},
      {"/data", "/home/u", "a/b", nullptr},
  };
  for (const Row& row : kRows) {
    SCOPED_TRACE(std::string(row.pszData ? row.pszData : "(unset)") + " " +
                 (row.pszHome ? row.pszHome : "(unset)"));
    if (row.pszData)
      setenv("XDG_DATA_HOME", row.pszData, 1);
    else
      unsetenv("XDG_DATA_HOME");
    if (row.pszHome)
      setenv("HOME", row.pszHome, 1);
    else
      unsetenv("HOME");
    std::string strFolder = "untouched";
    EXPECT_EQ(sys::GetUserDataFolder(row.pszProgram, strFolder), row.pszFolder != nullptr);
    EXPECT_EQ(strFolder, row.pszFolder != nullptr ? row.pszFolder : "untouched");
  }
  // The environment belongs to the whole process, so later tests would see the last row's values
  // without this.
  if (pszData != nullptr)
    setenv("XDG_DATA_HOME", strData.c_str(), 1);
  else
    unsetenv("XDG_DATA_HOME");
  if (pszHome != nullptr)
    setenv("HOME", strHome.c_str(), 1);
  else
    unsetenv("HOME");
}

namespace {
// Must stay a real frame of its own: inlined, it would have no separate return address to compare
// with frames[1].
__attribute__((noinline)) uint32_t CaptureFromHere(void** ppFrames, uint32_t uMax, void** ppReturn) {
  *ppReturn = __builtin_return_address(0);
  const uint32_t n = sys::CaptureStack(ppFrames, uMax);
  // Work after the call keeps it from becoming a tail call, which would drop this frame from the
  // stack.
  asm volatile("" ::: "memory");
  return n;
}
}  // namespace

TEST(SysProcessTest, StacksStartInTheCaller) {
  void* frames[8] = {};
  void* pReturn = nullptr;
  const uint32_t n = CaptureFromHere(frames, 8, &pReturn);
  ASSERT_GE(n, 2u);
  EXPECT_LE(n, 8u);
  EXPECT_EQ(frames[1], pReturn);  // frames[0] lies in CaptureFromHere
  // Room for 0 frames gives 0, and room for 1 cuts the stack to its innermost frame.
  EXPECT_EQ(sys::CaptureStack(frames, 0), 0u);
  EXPECT_EQ(CaptureFromHere(frames, 1, &pReturn), 1u);
}

TEST(SysProcessTest, RandomBytesVary) {
  unsigned char a[32] = {}, b[32] = {};
  ASSERT_TRUE(sys::FillRandomBytes(a, sizeof(a)));
  ASSERT_TRUE(sys::FillRandomBytes(b, sizeof(b)));
  // Two honest draws of 32 bytes are equal with a chance of 1 in 2^256, so equality means the
  // bytes are not random.
  EXPECT_NE(std::memcmp(a, b, sizeof(a)), 0);
  EXPECT_TRUE(sys::FillRandomBytes(a, 0));
}

TEST(SysProcessTest, CpuidAnswersLeafZero) {
  uint32_t a = 0, b = 0, c = 0, d = 0;
#if defined(__x86_64__) || defined(__i386__)
  ASSERT_TRUE(sys::Cpuid(0, 0, a, b, c, d));
  EXPECT_GE(a, 1u);  // the highest leaf
#else
  // Processors without the CPUID instruction must report failure rather than made-up registers.
  EXPECT_FALSE(sys::Cpuid(0, 0, a, b, c, d));
#endif
}
