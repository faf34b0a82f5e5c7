#include "qeb/xbase/QebCpu.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <csignal>

#include "sys/base/SysCpu.h"

TEST(QebCpuTest, FeatureBitsComeFromCpuidLeafOne) {
  EXPECT_EQ(QebCpuFeaturesFromEdx(1u << 25), kQebCpuSSE);
  EXPECT_EQ(QebCpuFeaturesFromEdx(1u << 26), kQebCpuSSE2);
  EXPECT_EQ(QebCpuFeaturesFromEdx(1u << 31), kQebCpuBit31);
  EXPECT_EQ(QebCpuFeaturesFromEdx(1u << 30), kQebCpuBit30);
  EXPECT_EQ(QebCpuFeaturesFromEdx(0x0FFFFFFFu & ~(3u << 25)), 0u);

  EXPECT_EQ(QebDetectCpuFeatures(), S_OK);
  uint32_t a = 0, b = 0, c = 0, d = 0;
  if (QebCpuid(1, 0, &a, &b, &c, &d)) {
    EXPECT_EQ(QebGetCpuFeatures() & QebCpuFeaturesFromEdx(d), QebCpuFeaturesFromEdx(d));
#if defined(__x86_64__)
    // Every 64-bit x86 processor has SSE and SSE2.
    EXPECT_EQ(QebGetCpuFeatures() & (kQebCpuSSE | kQebCpuSSE2), kQebCpuSSE | kQebCpuSSE2);
#endif
  }
  // Leaf 0 names the vendor in EBX, EDX, ECX.
  if (QebCpuid(0, 0, &a, &b, &c, &d)) {
    EXPECT_GE(a, 1u);
  }
}

TEST(QebCpuTest, DivideByZeroTrapsOnlyWhenEnabled) {
  EXPECT_FALSE(QebGetFloatExceptions());
  QebSetFloatExceptions(false);
  volatile float fZero = 0.0f;
  volatile float fResult = 1.0f / fZero;  // masked: infinity, no trap
  EXPECT_TRUE(fResult > 1e30f);
#if defined(__GLIBC__) && (defined(__x86_64__) || defined(__i386__))
  QebSetFloatExceptions(true);
  EXPECT_TRUE(QebGetFloatExceptions());
  EXPECT_TRUE(sys::IsFloatDivideByZeroTrapped());
  QebSetFloatExceptions(false);
  EXPECT_FALSE(sys::IsFloatDivideByZeroTrapped());
  // A division by zero now stops the process (by the signal, or by the
  // sanitizer's report of it).
  EXPECT_EXIT(
      {
        QebSetFloatExceptions(true);
        volatile float fDivisor = 0.0f;
        volatile float fQuotient = 1.0f / fDivisor;
        (void)fQuotient;
        std::_Exit(0);
      },
      [](int iStatus) { return !(WIFEXITED(iStatus) && WEXITSTATUS(iStatus) == 0); }, "");
#endif
  QebSetFloatExceptions(false);
  EXPECT_FALSE(QebGetFloatExceptions());
}
