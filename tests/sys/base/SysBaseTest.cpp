/*
 * Checks result codes, byte order, GUIDs, the clock, threads, the numeric locale and paths against
 * fixed expected values. Tests that alter a thread's name or rounding mode do it inside a
 * short-lived thread and join it, so the runner's own thread keeps its state. The locale test has
 * no such shelter: setlocale acts on the whole process. The path lookups run on a real folder tree
 * that a fixture builds before each of its tests and removes afterwards.
 */
#include <gtest/gtest.h>

#include <cfenv>
#include <clocale>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#if defined(__x86_64__)
#include <xmmintrin.h>
#endif

#include "sys/base/SysByteOrder.h"
#include "sys/base/SysClock.h"
#include "sys/base/SysGuid.h"
#include "sys/base/SysLocale.h"
#include "sys/base/SysPath.h"
#include "sys/base/SysThread.h"
#include "sys/base/SysTypes.h"

namespace {

TEST(SysTypes, ResultCodesFromUnsignedSpellingAreNegative) {
  // The top bit of 0x80004005 becomes the sign bit of the 32-bit result, and the sign alone
  // separates failure from success.
  const HRESULT eFail = SysResult(0x80004005u);
  EXPECT_LT(eFail, 0);
  EXPECT_TRUE(SysFailed(eFail));
  EXPECT_TRUE(SysSucceeded(1));  // S_FALSE is a success
  EXPECT_TRUE(SysSucceeded(0));
}

TEST(SysByteOrder, StoresAndLoadsBothOrders) {
  uint8_t b[8];
  sys::StoreLE32(b, 0x11223344u);
  EXPECT_EQ(b[0], 0x44);
  EXPECT_EQ(b[3], 0x11);
  EXPECT_EQ(sys::LoadLE32(b), 0x11223344u);
  sys::StoreBE32(b, 0x11223344u);
  EXPECT_EQ(b[0], 0x11);
  EXPECT_EQ(sys::LoadBE32(b), 0x11223344u);
  sys::StoreLE64(b, 0x0102030405060708ull);
  EXPECT_EQ(b[0], 0x08);
  EXPECT_EQ(sys::LoadLE64(b), 0x0102030405060708ull);
  sys::StoreBE16(b, 0xABCD);
  EXPECT_EQ(sys::LoadBE16(b), 0xABCD);
  // The bytes in memory are AB CD, so reading them low byte first gives 0xCDAB.
  EXPECT_EQ(sys::LoadLE16(b), 0xCDAB);
  EXPECT_EQ(sys::FloatBits(1.0f), 0x3F800000u);
  EXPECT_EQ(sys::BitsDouble(sys::DoubleBits(-2.5)), -2.5);
}

TEST(SysGuid, TextAndBytesRoundTrip) {
  GUID g;
  ASSERT_TRUE(sys::GuidFromString("{E5B71E46-7A76-4972-828C-31C9A5E1211F}", g));
  EXPECT_EQ(g.Data1, 0xE5B71E46u);
  EXPECT_EQ(g.Data2, 0x7A76);
  EXPECT_EQ(g.Data3, 0x4972);
  EXPECT_EQ(g.Data4[0], 0x82);
  EXPECT_EQ(g.Data4[7], 0x1F);
  EXPECT_EQ(sys::GuidToString(g), "{E5B71E46-7A76-4972-828C-31C9A5E1211F}");

  uint8_t bytes[16];
  sys::GuidToBytes(g, bytes);
  // Data1, Data2 and Data3 are each stored low byte first (E5B71E46 becomes 46 1E B7 E5), while
  // the eight bytes of Data4 keep their order from byte 8 on.
  EXPECT_EQ(bytes[0], 0x46);  // little-endian first word
  EXPECT_EQ(bytes[4], 0x76);
  EXPECT_EQ(bytes[8], 0x82);
  EXPECT_TRUE(sys::GuidFromBytes(bytes) == g);

  GUID lower;
  ASSERT_TRUE(sys::GuidFromString("e5b71e46-7a76-4972-828c-31c9a5e1211f", lower));
  EXPECT_TRUE(lower == g);
  GUID other = g;
  // One bit in the very last byte differs, so a comparison that stops early would fail here.
  other.Data4[7] ^= 1;
  EXPECT_FALSE(other == g);
}

TEST(SysGuid, RejectsMalformedText) {
  GUID g{};
  // Each text breaks one thing: nothing at all, braces without content, one digit short, no
  // closing brace, a character too many, a digit that is not hexadecimal, a missing hyphen.
  for (const char* bad : {"", "{}", "{E5B71E46-7A76-4972-828C-31C9A5E1211}", "{E5B71E46-7A76-4972-828C-31C9A5E1211F",
                          "E5B71E46-7A76-4972-828C-31C9A5E1211FX", "{G5B71E46-7A76-4972-828C-31C9A5E1211F}",
                          "{E5B71E467A76-4972-828C-31C9A5E1211F}"}) {
    EXPECT_FALSE(sys::GuidFromString(bad, g)) << bad;
  }
  EXPECT_FALSE(sys::GuidFromString(nullptr, g));
}

TEST(SysGuid, CreatedGuidsDifferAndCarryVersion4) {
  GUID a = sys::GuidCreate(), b = sys::GuidCreate();
  EXPECT_FALSE(a == b);
  EXPECT_EQ(a.Data3 >> 12, 4);
  // The top two bits of this byte hold the variant, binary 10 for standard GUIDs; the other six
  // are random.
  EXPECT_EQ(a.Data4[0] & 0xC0, 0x80);
}

TEST(SysClock, MonotonicAtFixedFrequency) {
  static_assert(sys::kClockFrequency == 1000000);
  const int64_t t0 = sys::ClockTicks();
  sys::SleepMillis(2);
  const int64_t t1 = sys::ClockTicks();
  // At a million ticks a second, 2 ms are 2000 ticks. Only the lower bound is checked, because a
  // busy machine may sleep longer.
  EXPECT_GE(t1 - t0, 2000);
  // Days of ticks converted to microseconds stay far from overflow.
  const int64_t tenDays = 10LL * 86400 * sys::kClockFrequency;
  // Ten days are 864,000,000,000 ticks and the limit is about 9,223,372,036,854, so multiplying by
  // a million before dividing still fits in 64 bits.
  EXPECT_LT(tenDays, INT64_MAX / 1000000);
}

TEST(SysThread, NamesAreCutToFifteenCharacters) {
  std::string seen, set;
  std::thread t([&] {
    set = sys::SetCurrentThreadName("XT-Logical-Worker-Long");
    seen = sys::GetCurrentThreadName();
  });
  // The join must come before the strings are read, since the thread writes both by reference.
  t.join();
  EXPECT_EQ(set, "XT-Logical-Work");
  EXPECT_EQ(seen, "XT-Logical-Work");
}

TEST(SysThread, RoundToNearestIsRestored) {
  std::thread t([] {
    std::fesetround(FE_UPWARD);
    EXPECT_FALSE(sys::IsFloatRoundToNearest());
    EXPECT_TRUE(sys::SetFloatRoundToNearest());
    // volatile makes the division happen at run time, under the thread's current mode, instead of
    // being folded by the compiler.
    volatile float a = 1.0f, b = 3.0f;
    EXPECT_EQ(sys::FloatBits(a / b), 0x3EAAAAABu);  // 1/3 rounded to nearest
  });
  t.join();
  EXPECT_GE(sys::HardwareThreadCount(), 1u);
}

#if defined(__x86_64__)
// The x87 and the SSE control words carry a rounding mode each (bits 10-11
// and 13-14; 0 is to nearest): whichever of them rounds otherwise, both
// round to nearest afterwards, and the other bits of both stay.
TEST(SysThread, RoundToNearestIsRestoredInBothControlWords) {
  struct Case {
    uint16_t uX87Mode;
    uint32_t uSseMode;
  };
  // Modes are 1 down, 2 up and 3 toward zero. The rows cover neither unit changed, one changed
  // alone, and both changed in different directions.
  const Case cases[] = {{0, 0}, {1, 0}, {0, 2}, {3, 0}, {0, 3}, {2, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.uX87Mode) + " " + std::to_string(c.uSseMode));
    std::thread t([&c] {
      uint16_t uX87 = 0;
      __asm__ volatile("fnstcw %0" : "=m"(uX87));
      const uint16_t uX87Set = static_cast<uint16_t>((uX87 & ~0x0C00u) | (c.uX87Mode << 10));
      __asm__ volatile("fldcw %0" : : "m"(uX87Set));
      const uint32_t uSseSet = (_mm_getcsr() & ~0x6000u) | (c.uSseMode << 13);
      _mm_setcsr(uSseSet);
      EXPECT_TRUE(sys::SetFloatRoundToNearest());
      uint16_t uX87After = 0;
      __asm__ volatile("fnstcw %0" : "=m"(uX87After));
      // Only the two rounding bits may differ; the precision and exception mask bits must survive.
      EXPECT_EQ(uX87After, uX87Set & ~0x0C00u);
      EXPECT_EQ(_mm_getcsr() & ~0x3Fu, uSseSet & ~0x603Fu);  // (not the sticky flags)
      volatile float a = 1.0f, b = 3.0f;
      EXPECT_EQ(sys::FloatBits(a / b), 0x3EAAAAABu);
      // On x86-64 Linux long double is computed by the x87 unit and float by SSE, so the two
      // divisions exercise both control words.
      volatile long double la = 2.0L, lb = 3.0L;
      EXPECT_EQ(la / lb, 2.0L / 3.0L);  // (the constant is rounded to nearest)
    });
    t.join();
  }
}
#endif

TEST(SysThread, RecursiveLockReenters) {
  sys::RecursiveLock lock;
  std::lock_guard<sys::RecursiveLock> a(lock);
  EXPECT_TRUE(lock.try_lock());
  // Balances the try_lock; the guard then releases the remaining level.
  lock.unlock();
}

TEST(SysLocale, NumbersStayInTheCForm) {
  // Whatever locale is installed, after the call the decimal point is '.'.
  std::setlocale(LC_ALL, "");
  sys::ForceNumericCLocale();
  EXPECT_TRUE(sys::IsNumericCLocale());
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", 3.25);
  EXPECT_STREQ(buf, "3.25");
  EXPECT_DOUBLE_EQ(std::strtod("2.5", nullptr), 2.5);
}

// For a refused path only the return value is compared, so its out is not used.
struct NormaliseCase {
  const char* in;
  bool ok;
  const char* out;
};

TEST(SysPath, NormalisesAndRefusesEscapes) {
  const NormaliseCase cases[] = {
      {"Data\\Themes\\Sky.png", true, "Data/Themes/Sky.png"},
      {"./a//b/./c", true, "a/b/c"},
      {"", true, ""},
      {"a/", true, "a"},
      {"../etc/passwd", false, ""},
      {"a/../../b", false, ""},
      {"a\\..\\b", false, ""},
      {"/etc/passwd", false, ""},
      {"\\\\server\\share", false, ""},
      {"C:\\Windows", false, ""},
      {"./C:dsd\\cc", false, ""},  // a drive letter behind "./"
      {"a/C:b", true, "a/C:b"},      // only the leading component can be a drive
      {"..", false, ""},
      {"a/..b/c", true, "a/..b/c"},  // only a whole ".." component is refused
  };
  for (const auto& c : cases) {
    // The starting text matches no expected result, so the empty path passes only if the function
    // really writes an empty string.
    std::string out = "unchanged";
    EXPECT_EQ(sys::NormaliseRelativePath(c.in, out), c.ok) << c.in;
    if (c.ok) {
      EXPECT_EQ(out, c.out) << c.in;
    }
  }
  // The explicit length keeps the NUL and the b; without it the string would end at "a".
  std::string withNul("a\0b", 3), out;
  EXPECT_FALSE(sys::NormaliseRelativePath(withNul, out));
}

class SysPathTree : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = std::filesystem::temp_directory_path() /
            ("zarns-path-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
             std::to_string(sys::ClockTicks()));
    std::filesystem::create_directories(root_ / "Data" / "Themes");
    std::ofstream(root_ / "Data" / "Themes" / "Sky.PNG") << "x";
    std::ofstream(root_ / "Data" / "readme.txt") << "y";
    // Two names differing only in case need a case-sensitive file system to exist side by side.
    std::ofstream(root_ / "Data" / "README.txt") << "z";
  }
  void TearDown() override { std::filesystem::remove_all(root_); }
  std::filesystem::path root_;
};

TEST_F(SysPathTree, FindsFilesWhateverTheirLetterCase) {
  std::string out;
  ASSERT_TRUE(sys::ResolveCaseInsensitive(root_.string(), "data\\THEMES\\sky.png", out));
  EXPECT_EQ(out, (root_ / "Data" / "Themes" / "Sky.PNG").string());
  // An exact match wins; otherwise the smallest name in byte order.
  ASSERT_TRUE(sys::ResolveCaseInsensitive(root_.string(), "Data/readme.txt", out));
  EXPECT_EQ(out, (root_ / "Data" / "readme.txt").string());
  // Neither file matches exactly, and 'R' (0x52) sorts before 'r' (0x72), so README.txt is chosen.
  ASSERT_TRUE(sys::ResolveCaseInsensitive(root_.string(), "Data/ReadMe.txt", out));
  EXPECT_EQ(out, (root_ / "Data" / "README.txt").string());
  EXPECT_FALSE(sys::ResolveCaseInsensitive(root_.string(), "Data/missing.txt", out));
  // Refused although the path would end up inside the root again.
  EXPECT_FALSE(sys::ResolveCaseInsensitive(root_.string(), "Data/../Data/readme.txt", out));
}

TEST_F(SysPathTree, WritePathsKeepNewComponentsAsWritten) {
  std::string out;
  // Data and Themes exist and take their spelling from the disk; New and File.txt do not exist yet
  // and stay as given.
  ASSERT_TRUE(sys::ResolveForWrite(root_.string(), "DATA/themes/New/File.txt", out));
  EXPECT_EQ(out, (root_ / "Data" / "Themes" / "New" / "File.txt").string());
  EXPECT_FALSE(sys::ResolveForWrite(root_.string(), "../outside.txt", out));
}

}  // namespace
