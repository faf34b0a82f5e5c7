// A flip-book mesh drawn in the match as `zarns` draws it, in a window
// under Xvfb. The in-game bundle is made again from a copy of the sources
// with a second clip on "PaperPuppet" (four flat textured pieces and a head
// locator, converted to a paper-clip library by the bundle tool): "Breathe",
// the clip a BaseMesh on a flip-book shows when its instance is made. The
// game option "PaperMesh" has the round make such a BaseMesh in the sky
// over the island. The frame of logic tick 900 ("/SCREENSHOTTICKS") is cut
// to the puppet's rectangle and compared with
// tests/shell/golden/PaperMeshTick000900.png: the four pieces' quads where
// the clip's frame puts them (torso, arms, head; the locator draws nothing),
// among the blended shapes of the game's middle layer, each showing its
// picture of the clip's page (the draw action's textured program of plain
// shapes).
// (GoldenPicture.h says how a golden picture is refreshed.)
#include <gtest/gtest.h>
#include <lodepng.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/shell/DrawnTicksRun.h"
#include "tests/shell/GoldenPicture.h"
#include "tests/shell/ShellLoadFactor.h"
#include "tests/shell/ZarnsProcessSupport.h"
#include "tests/support/XvfbServer.h"

namespace {

using zarnstest::RunResult;
using zarnstest::ScratchData;
namespace fs = std::filesystem;

constexpr uint32_t kTick = 900;
// The rectangle of the 800 x 600 frame the puppet stands in (where the
// camera, following the first match's opening, shows it at that tick).
constexpr unsigned kCutX = 344, kCutY = 86, kCutWidth = 192, kCutHeight = 160;

// The cut of a picture, written as a PNG beside it.
bool CutPicture(const fs::path& from, const fs::path& to) {
  goldentest::Picture picture;
  if (!goldentest::ReadPicture(from, picture) || picture.uWidth < kCutX + kCutWidth ||
      picture.uHeight < kCutY + kCutHeight)
    return false;
  std::vector<unsigned char> cut;
  cut.reserve(static_cast<size_t>(kCutWidth) * kCutHeight * 4);
  for (unsigned y = kCutY; y < kCutY + kCutHeight; ++y) {
    const auto* pRow = &picture.rgba[(static_cast<size_t>(y) * picture.uWidth + kCutX) * 4];
    cut.insert(cut.end(), pRow, pRow + static_cast<size_t>(kCutWidth) * 4);
  }
  return lodepng::encode(to.string(), cut, kCutWidth, kCutHeight) == 0;
}

TEST(ZarnsPaperMeshTest, ABaseMeshShowsThePuppetsPaperClipInAWindow) {
  test_support::XvfbServer server;
  if (!server.IsRunning()) GTEST_SKIP() << "no X server could be started (/usr/bin/Xvfb)";
  ScratchData data("paper_mesh", ScratchData::Copy::kHardLinks);
  // The in-game bundle made again with a second paper clip on the puppet,
  // "Breathe", the clip a BaseMesh on a flip-book shows when it is made.
  const fs::path source = zarnstest::MakeSourceCopy(data.Root());
  ASSERT_TRUE(zarnstest::InsertAfter(source / "Bundles" / "In-Game.bdl.txt", "clip PaperPuppet Wave 1.0\n",
                                     "clip PaperPuppet Breathe 1.0\n"));
  std::string strTool;
  ASSERT_EQ(zarnstest::RunBundleTool({source.string(), (data.Data() / "DataPC" / "Bundles").string()},
                                     data.Root() / "tool.txt", strTool),
            0)
      << strTool;

  ASSERT_TRUE(zarnstest::AddGameOptions(
      data, "PaperMesh = \"PaperPuppet\";\n    PaperMeshAt = { x = 560.0; y = 100.0; z = 0.0; }"));
  data.Write("Default.cfg", "/RUNMODE:GAME_ONLY /QUITAFTER:" + shelltest::ScaledSeconds(600.0) + "\n");

  const fs::path user = data.Root() / "user";
  const std::string strPicture = "Tick000900.png";
  const fs::path shot = user / "zarns" / "Screenshots" / strPicture;
  const std::string strWritten = "as " + strPicture;
  const RunResult run = data.RunUntil(
      {"/WIN", "/W:800", "/H:600", "/SCREENSHOTTICKS:" + std::to_string(kTick),
       "/DRAWNBEFORESHOTS:" + std::to_string(shelltest::kDrawnBeforePictures)},
      {"QT_QPA_PLATFORM=xcb", "DISPLAY=" + server.GetDisplay(), "WAYLAND_DISPLAY", "XDG_DATA_HOME=" + user.string(),
       "LP_NUM_THREADS=2"},
      900.0, [&](const std::string& strOutput) { return strOutput.find(strWritten) != std::string::npos; });
  ASSERT_FALSE(run.bHung) << run.strOutput;
  ASSERT_TRUE(fs::is_regular_file(shot)) << run.strOutput;
  EXPECT_NE(run.strOutput.find("Qt started on platform \"xcb\""), std::string::npos) << run.strOutput;
  EXPECT_NE(run.strOutput.find("PaperMesh: a BaseMesh on PaperPuppet in FWDP_Transparent:WS_RenderGeometry_GameMID "
                               "at 560, 100, 0"),
            std::string::npos)
      << run.strOutput;
  EXPECT_EQ(run.strOutput.find("There is no PaperClipLibrary"), std::string::npos) << run.strOutput;
  const fs::path cut = data.Root() / "PaperMeshTick000900.png";
  ASSERT_TRUE(CutPicture(shot, cut));
  goldentest::ExpectGoldenPicture(cut, "PaperMeshTick000900.png", "in_a_window", 2, 0.0);
}

}  // namespace
