// The program's anti-aliasing option ("/AA:Fxaa" or "/AA:None") as `zarns`
// takes it: the boot chain applies the mode and logs what it took, and the
// first match's frame of tick 900 is drawn through the two FXAA passes (a
// golden picture of its own, within 2 a channel) or, with "None", is the
// plain frame of the tick (the tick-screenshot test's golden picture).
// The FXAA frame differs from the plain one only along edges. Drawing
// changes no logic: the run's tick sums up to the picture are the first
// match's pinned ones. Off screen (EGL), and in a window (Xvfb) when an X
// server can be started.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/shell/GoldenPicture.h"
#include "tests/shell/ShellLoadFactor.h"
#include "tests/shell/ZarnsProcessSupport.h"
#include "tests/support/XvfbServer.h"

namespace {

namespace fs = std::filesystem;

constexpr uint32_t kTick = 900;
constexpr const char* kPicture = "Tick000900.png";

struct AARun {
  zarnstest::RunResult run;
  fs::path picture;
  std::string strTickSums;
};

// A run of the first match with the mode, asked to stop once the tick's
// picture and its tick sum are written.
AARun RunWithMode(const zarnstest::ScratchData& data, const char* pszMode, std::vector<std::string> env,
                  std::vector<std::string> args) {
  AARun result;
  data.Write("Default.cfg", "/RUNMODE:GAME_ONLY /QUITAFTER:" + shelltest::ScaledSeconds(600.0) + "\n");
  const fs::path user = data.Root() / "user";
  const fs::path sums = data.Root() / "ticksums.txt";
  result.picture = user / "zarns" / "Screenshots" / kPicture;
  env.push_back("XDG_DATA_HOME=" + user.string());
  env.push_back("LP_NUM_THREADS=2");
  args.insert(args.end(), {std::string("/AA:") + pszMode, "/SCREENSHOTTICKS:" + std::to_string(kTick),
                           "/TICKSUMS:" + sums.string()});
  const std::string strTickLine = "\n1 " + std::to_string(kTick) + " ";
  auto readSums = [&sums]() {
    std::ifstream file(sums, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
  };
  result.run = data.RunUntil(args, env, 900.0, [&](const std::string& strOutput) {
    return strOutput.find(std::string("as ") + kPicture) != std::string::npos &&
           readSums().find(strTickLine) != std::string::npos;
  });
  result.strTickSums = readSums();
  return result;
}

void ExpectRun(const AARun& aa, const char* pszLogLine) {
  ASSERT_FALSE(aa.run.bHung) << aa.run.strOutput;
  ASSERT_TRUE(fs::is_regular_file(aa.picture)) << aa.run.strOutput;
  EXPECT_NE(aa.run.strOutput.find(pszLogLine), std::string::npos) << aa.run.strOutput;
  // Every creation callback the bundles name has its builder.
  EXPECT_EQ(aa.run.strOutput.find("creation callbacks registered (the name table lacks the others)"),
            std::string::npos);
  goldentest::ExpectFirstMatchTickSums(aa.strTickSums, kTick);
}

constexpr const char* kFxaaLine = "Anti-aliasing: Fxaa asked, FXAA on (supported modes 0x3)";
constexpr const char* kNoneLine = "Anti-aliasing: None asked, off (supported modes 0x3)";

TEST(ZarnsAntiAliasRunTest, FxaaDrawsTheFrameThroughItsPassesAndNoneLeavesThemOff) {
  zarnstest::ScratchData fxaaData("aa_fxaa");
  zarnstest::ScratchData noneData("aa_none");
  const AARun fxaa = RunWithMode(fxaaData, "Fxaa", {}, {});
  ExpectRun(fxaa, kFxaaLine);
  const AARun none = RunWithMode(noneData, "None", {}, {});
  ExpectRun(none, kNoneLine);
  if (HasFatalFailure()) return;
  // With the passes off the frame is the plain one (the tick-screenshot
  // test's golden picture, at that test's tolerance; read here, never
  // written).
  goldentest::Picture a, b, plain;
  ASSERT_TRUE(goldentest::ReadPicture(fxaa.picture, a));
  ASSERT_TRUE(goldentest::ReadPicture(none.picture, b));
  ASSERT_TRUE(goldentest::ReadPicture(goldentest::GoldenFolder() / "FirstMatchTick000900.png", plain));
  ASSERT_EQ(b.uWidth, plain.uWidth);
  ASSERT_EQ(b.uHeight, plain.uHeight);
  EXPECT_LE(goldentest::CountDifferingPixels(b, plain, 8), static_cast<size_t>(b.uWidth) * b.uHeight / 100);
  // FXAA changes the picture, and only along its edges.
  ASSERT_EQ(a.uWidth, b.uWidth);
  ASSERT_EQ(a.uHeight, b.uHeight);
  const size_t uDiffering = goldentest::CountDifferingPixels(a, b, 2);
  EXPECT_GT(uDiffering, 500u);
  EXPECT_LT(uDiffering, static_cast<size_t>(a.uWidth) * a.uHeight / 5) << "more than the edges changed";
  goldentest::ExpectGoldenPicture(fxaa.picture, "FirstMatchFxaaTick000900.png", "fxaa off screen", 2, 0.0);
}

// In a window the FXAA frame is the same golden picture.
TEST(ZarnsAntiAliasRunTest, InAWindowTheFxaaFrameIsTheSame) {
  test_support::XvfbServer server;
  if (!server.IsRunning()) GTEST_SKIP() << "no X server could be started (/usr/bin/Xvfb)";
  zarnstest::ScratchData data("aa_fxaa_window");
  const AARun fxaa = RunWithMode(data, "Fxaa", {"QT_QPA_PLATFORM=xcb", "DISPLAY=" + server.GetDisplay(), "WAYLAND_DISPLAY"},
                                 {"/WIN", "/W:800", "/H:600"});
  ExpectRun(fxaa, kFxaaLine);
  if (HasFatalFailure()) return;
  EXPECT_NE(fxaa.run.strOutput.find("Qt started on platform \"xcb\""), std::string::npos);
  goldentest::ExpectGoldenPicture(fxaa.picture, "FirstMatchFxaaTick000900.png", "fxaa in a window", 2, 0.0);
}

}  // namespace
