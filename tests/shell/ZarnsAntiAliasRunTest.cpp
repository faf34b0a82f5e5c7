// The program's anti-aliasing option ("/AA:Fxaa" or "/AA:None") as `zarns`
// takes it (AntiAliasedFrame.h says what its frames are). Off screen, the
// FXAA frame of tick 900 is held against the plain frame of the
// tick-screenshot test's off-screen run, which asks for "None" and is
// drawn beside it (ZarnsTickScreenshotTest.cpp); here the FXAA frame in a
// window (Xvfb), when an X server can be started.
#include <gtest/gtest.h>

#include <string>

#include "tests/shell/AntiAliasedFrame.h"
#include "tests/shell/DrawnTicksRun.h"
#include "tests/shell/GoldenPicture.h"
#include "tests/shell/ZarnsProcessSupport.h"
#include "tests/support/XvfbServer.h"

namespace {

// In a window the FXAA frame is the same golden picture.
TEST(ZarnsAntiAliasRunTest, InAWindowTheFxaaFrameIsTheSame) {
  test_support::XvfbServer server;
  if (!server.IsRunning()) GTEST_SKIP() << "no X server could be started (/usr/bin/Xvfb)";
  zarnstest::ScratchData data("aa_fxaa_window");
  const shelltest::DrawnTicksRun fxaa = shelltest::RunDrawnToTicks(
      data, {"QT_QPA_PLATFORM=xcb", "DISPLAY=" + server.GetDisplay(), "WAYLAND_DISPLAY"},
      {"/WIN", "/W:800", "/H:600", "/AA:Fxaa"}, {shelltest::kAntiAliasTick});
  shelltest::ExpectTheModesRun(fxaa, shelltest::kFxaaLine);
  if (HasFatalFailure()) return;
  EXPECT_NE(fxaa.run.strOutput.find("Qt started on platform \"xcb\""), std::string::npos);
  goldentest::ExpectGoldenPicture(fxaa.pictures / shelltest::TickPictureName(shelltest::kAntiAliasTick),
                                  "FirstMatchFxaaTick000900.png", "fxaa in a window", 2, 0.0);
}

}  // namespace
