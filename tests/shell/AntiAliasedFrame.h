// The anti-aliasing option's frame as `zarns` draws it ("/AA:Fxaa" or
// "/AA:None"): the boot chain applies the mode and logs what it took, and
// the first match's frame of tick 900 is drawn through the two FXAA passes
// (a golden picture of its own, within 2 a channel) or, with "None", is the
// plain frame of the tick (the tick-screenshot test's golden picture). The
// FXAA frame differs from the plain one only along edges. Drawing changes
// no logic: a run's tick sums up to the picture are the first match's
// pinned ones.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "tests/shell/DrawnTicksRun.h"
#include "tests/shell/GoldenPicture.h"

namespace shelltest {

constexpr uint32_t kAntiAliasTick = 900;
constexpr const char* kFxaaLine = "Anti-aliasing: Fxaa asked, FXAA on (supported modes 0x3)";
constexpr const char* kNoneLine = "Anti-aliasing: None asked, off (supported modes 0x3)";

// A run that took the mode (its log line) and drew the tick's picture
// without changing the match.
inline void ExpectTheModesRun(const DrawnTicksRun& aa, const char* pszLogLine) {
  ASSERT_FALSE(aa.run.bHung) << aa.run.strOutput;
  ASSERT_TRUE(std::filesystem::is_regular_file(aa.pictures / TickPictureName(kAntiAliasTick))) << aa.run.strOutput;
  EXPECT_NE(aa.run.strOutput.find(pszLogLine), std::string::npos) << aa.run.strOutput;
  // Every creation callback the bundles name has its builder.
  EXPECT_EQ(aa.run.strOutput.find("creation callbacks registered (the name table lacks the others)"),
            std::string::npos);
  ExpectTheFirstMatchsTickSumsUpTo(aa.tickSums, kAntiAliasTick);
}

// The FXAA run's frame of the tick against a plain run's ("/AA:None") of
// the same tick, off screen: the plain one is the tick-screenshot golden
// picture (at that test's tolerance; read here, never written), the FXAA
// one changes it along its edges only and is its own golden picture.
inline void ExpectTheAntiAliasedFrame(const DrawnTicksRun& fxaa, const DrawnTicksRun& none) {
  ExpectTheModesRun(fxaa, kFxaaLine);
  ExpectTheModesRun(none, kNoneLine);
  if (::testing::Test::HasFatalFailure()) return;
  const std::string strPicture = TickPictureName(kAntiAliasTick);
  goldentest::Picture a, b, plain;
  ASSERT_TRUE(goldentest::ReadPicture(fxaa.pictures / strPicture, a));
  ASSERT_TRUE(goldentest::ReadPicture(none.pictures / strPicture, b));
  ASSERT_TRUE(goldentest::ReadPicture(goldentest::GoldenFolder() / ("FirstMatch" + strPicture), plain));
  ASSERT_EQ(b.uWidth, plain.uWidth);
  ASSERT_EQ(b.uHeight, plain.uHeight);
  EXPECT_LE(goldentest::CountDifferingPixels(b, plain, 8), static_cast<size_t>(b.uWidth) * b.uHeight / 100);
  // FXAA changes the picture, and only along its edges.
  ASSERT_EQ(a.uWidth, b.uWidth);
  ASSERT_EQ(a.uHeight, b.uHeight);
  const size_t uDiffering = goldentest::CountDifferingPixels(a, b, 2);
  EXPECT_GT(uDiffering, 500u);
  EXPECT_LT(uDiffering, static_cast<size_t>(a.uWidth) * a.uHeight / 5) << "more than the edges changed";
  goldentest::ExpectGoldenPicture(fxaa.pictures / strPicture, "FirstMatchFxaaTick000900.png", "fxaa off screen", 2,
                                  0.0);
}

}  // namespace shelltest
