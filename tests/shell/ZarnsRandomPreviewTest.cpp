// The random landscape's preview as `zarns` draws it in a window: with
// "UserSeed" set the generator grows the farm's landscape, the world
// system asks its previewer for a redraw, the level's textures are drawn
// once by tier into the off-screen pass "RandomGenerationPreview", seen
// over the whole world, and the pass's picture is read back
// ("/RANDOMPREVIEWPICTURE:") and compared with its golden picture.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/shell/GoldenPicture.h"
#include "tests/shell/ShellProgramRun.h"
#include "tests/shell/ZarnsProcessSupport.h"
#include "tests/support/XvfbServer.h"

namespace {

using zarnstest::RunResult;
using zarnstest::ScratchData;

// The farm (theme field 1) with world seed 777, baked at load.
bool GrowTheFarmAtLoad(const ScratchData& data) {
  std::string s = data.Read("Scripts/GameOptions.txt");
  const bool bChanged =
      shelltest::ReplaceFirst(s, "AutoBakeWorld = false;", "AutoBakeWorld = true;\n    UserSeed = \"4294968073\";") &&
      shelltest::ReplaceFirst(s, "AutoLoadLevel = \"FirstWorld\";", "AutoLoadLevel = \"IslandWorld\";");
  data.Write("Scripts/GameOptions.txt", s);
  return bChanged;
}

TEST(ZarnsRandomPreviewTest, TheGeneratedLandscapesPreviewIsDrawnAsTheGoldenPictureShowsIt) {
  test_support::XvfbServer server(test_support::XvfbServer::kSmallScreen);
  if (!server.IsRunning()) GTEST_SKIP() << "no X server could be started (/usr/bin/Xvfb)";
  ScratchData data("random_preview", ScratchData::Copy::kHardLinks);
  ASSERT_TRUE(GrowTheFarmAtLoad(data));
  data.Write("Default.cfg", "/RUNMODE:GAME_ONLY /QUITAFTER:" + shelltest::ScaledSeconds(600.0) + "\n");
  const std::filesystem::path picture = data.Root() / "Preview.png";
  const std::string strWritten = "The random landscape's preview (";
  const RunResult run = data.RunUntil(
      {"/RANDOMPREVIEWPICTURE:" + picture.string()},
      {"QT_QPA_PLATFORM=xcb", "DISPLAY=" + server.GetDisplay(), "WAYLAND_DISPLAY", "LP_NUM_THREADS=2"}, 900.0,
      [&](const std::string& strOutput) { return strOutput.find(strWritten) != std::string::npos; });
  ASSERT_FALSE(run.bHung) << run.strOutput;
  // The generation came first, then one preview at the pass's size.
  const size_t uGenerated = run.strOutput.find("generated seed");
  const size_t uPreview = run.strOutput.find(strWritten);
  ASSERT_NE(uGenerated, std::string::npos) << run.strOutput;
  ASSERT_NE(uPreview, std::string::npos) << run.strOutput;
  EXPECT_LT(uGenerated, uPreview);
  EXPECT_NE(run.strOutput.find("The random landscape's preview (1024 x 512) was written to"), std::string::npos)
      << run.strOutput;
  ASSERT_TRUE(std::filesystem::exists(picture)) << run.strOutput;
  // Something of the landscape is in it, over a clear background.
  goldentest::Picture image;
  ASSERT_TRUE(goldentest::ReadPicture(picture, image));
  ASSERT_EQ(image.uWidth, 1024u);
  ASSERT_EQ(image.uHeight, 512u);
  size_t uCovered = 0;
  for (size_t i = 3; i < image.rgba.size(); i += 4) uCovered += image.rgba[i] != 0 ? 1u : 0u;
  EXPECT_GT(uCovered, 1000u);
  EXPECT_LT(uCovered, image.rgba.size() / 4);
  goldentest::ExpectGoldenPicture(picture, "RandomPreviewFarm777.png", "random_preview", 3, 0.005);
}

}  // namespace
