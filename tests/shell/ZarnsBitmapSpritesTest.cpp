// A bitmap resource drawn as sprites in a window under Xvfb: the bundle
// tool cuts a test picture of 4 x 2 frames into a bitmap of In-Game (a
// manifest line of a copy of the sources), and "?BitmapSprites" has the
// program show three sprites of it over the legal screen (frame 0 as it is,
// frame 5 tinted and turned, the last frame twice the size). The picture of
// frame 40 is compared with tests/shell/golden/BitmapSpritesFrame000040.png.
#include <gtest/gtest.h>
#include <lodepng.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/shell/GoldenPicture.h"
#include "tests/shell/ZarnsProcessSupport.h"
#include "tests/support/XvfbServer.h"

namespace {

using zarnstest::RunResult;
using zarnstest::ScratchData;
namespace fs = std::filesystem;

constexpr unsigned kFrame = 32;  // pixels a side of a frame

// Frame i of the 4 x 2 sheet: a square of its own colour inside a clear
// border, with a white bar along its top so that a turn shows.
std::vector<unsigned char> SheetPixels() {
  static const unsigned char kColours[8][3] = {{220, 40, 40}, {40, 200, 60},  {50, 80, 230},  {230, 200, 40},
                                               {200, 60, 200}, {40, 200, 200}, {240, 130, 30}, {120, 120, 120}};
  const unsigned uWidth = 4 * kFrame, uHeight = 2 * kFrame;
  std::vector<unsigned char> rgba(static_cast<size_t>(uWidth) * uHeight * 4, 0);
  for (unsigned y = 0; y < uHeight; ++y)
    for (unsigned x = 0; x < uWidth; ++x) {
      const unsigned fx = x % kFrame, fy = y % kFrame, i = (y / kFrame) * 4 + x / kFrame;
      if (fx < 2 || fy < 2 || fx >= kFrame - 2 || fy >= kFrame - 2) continue;
      unsigned char* p = &rgba[(static_cast<size_t>(y) * uWidth + x) * 4];
      const bool bBar = fy < 8;
      for (int c = 0; c < 3; ++c) p[c] = bBar ? 255 : kColours[i][c];
      p[3] = 255;
    }
  return rgba;
}

TEST(ZarnsBitmapSpritesTest, ThreeSpritesOfABitmapAreDrawnInAWindow) {
  test_support::XvfbServer server;
  if (!server.IsRunning()) GTEST_SKIP() << "no X server could be started (/usr/bin/Xvfb)";
  ScratchData data("bitmap_sprites", ScratchData::Copy::kHardLinks);
  const fs::path source = zarnstest::MakeSourceCopy(data.Root());
  ASSERT_EQ(lodepng::encode((source / "Bundles" / "SpriteSheet.png").string(), SheetPixels(), 4 * kFrame, 2 * kFrame),
            0u);
  std::ofstream(source / "Bundles" / "In-Game.bdl.txt", std::ios::app)
      << "bitmap SpriteSheet Bundles/SpriteSheet.png 4 2\n";
  std::string strTool;
  ASSERT_EQ(zarnstest::RunBundleTool({source.string(), (data.Data() / "DataPC" / "Bundles").string()},
                                     data.Root() / "tool.txt", strTool),
            0)
      << strTool;

  ASSERT_TRUE(zarnstest::AddGameOptions(data, "BitmapSprites = \"SpriteSheet\";"));
  data.Write("Default.cfg", "/RUNMODE:GAME_ONLY /QUITAFTER:600\n");

  const fs::path shot = data.Root() / "user" / "zarns" / "Screenshots" / "Frame000040.png";
  bool bSent = false;
  const RunResult run = zarnstest::RunInAWindowToFrames(data, server.GetDisplay(), "40", "Frame000040.png", bSent);
  ASSERT_FALSE(run.bHung) << run.strOutput;
  ASSERT_TRUE(bSent) << run.strOutput;
  EXPECT_NE(run.strOutput.find("BitmapSprites: 3 sprites of SpriteSheet (4 x 2 frames of 32 x 32) in "
                               "UIPass:PPL_NEWGUI_7"),
            std::string::npos)
      << run.strOutput;
  goldentest::ExpectGoldenPicture(shot, "BitmapSpritesFrame000040.png", "in_a_window", 3, 0.005);
}

}  // namespace
