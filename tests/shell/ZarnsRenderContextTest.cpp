// The render context as `zarns` makes it, in a game view of the size the
// command line asks for: the program says once what its
// window's buffer holds, as the driver (Mesa's llvmpipe, off screen) reports
// it, and with "/TEXDEBUG" the frame's end shows the textures the render
// surfaces were made as.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <string>

#include "tests/shell/ZarnsProcessSupport.h"

namespace {

using zarnstest::RunResult;
using zarnstest::ScratchData;

TEST(ZarnsRenderContextTest, TheProgramReportsItsWindowsBufferAndShowsItsSurfacesWithTheTextureDebugSwitch) {
  ScratchData data("render_context");
  // The time limit is only a ceiling: every line below is told by the
  // time the match's first turn begins, with the view drawn at every frame
  // before it, so the run is asked to end there. Played on to the limit,
  // a loaded machine would draw frames no check reads for as long as its
  // load stretches the limit.
  data.Write("Default.cfg",
             "/RUNMODE:GAME_ONLY /QUITAFTER:" + shelltest::ScaledSeconds(4.0) + " /W:640 /H:360 /WIN\n");
  const RunResult run = data.RunUntil({"/TEXDEBUG"}, {}, 240.0, [](const std::string& strOutput) {
    const size_t uView = strOutput.find("XOglContext: the texture debug view shows ");
    return uView != std::string::npos && strOutput.find("TurnLogic: turn 1,", uView) != std::string::npos;
  });
  ASSERT_FALSE(run.bHung) << run.HowFar() << run.strOutput;
  // Ended as asked, through the program's clean shutdown.
  ASSERT_EQ(run.iExitCode, 128 + SIGTERM) << run.strOutput;
  EXPECT_NE(run.strOutput.find("QtShell_Main: Clean shutdown"), std::string::npos) << run.strOutput;

  // The game view is made at the mode the render manager was given and
  // applied at start-up.
  EXPECT_NE(run.strOutput.find("The game view is 640 x 360 (windowed)"), std::string::npos) << run.strOutput;

  // The window's buffer, as the driver answers for it: the off-screen
  // context draws into an RGBA8 target with depth and stencil, one buffer.
  const std::string strFormat = "XOglContext: the window's buffer has ";
  const size_t uAt = run.strOutput.find(strFormat);
  ASSERT_NE(uAt, std::string::npos) << run.strOutput;
  EXPECT_EQ(run.strOutput.find(strFormat, uAt + 1), std::string::npos) << "told more than once";
  unsigned r = 0, g = 0, b = 0, a = 0, depth = 0, stencil = 0, buffers = 0, index = 0;
  ASSERT_EQ(std::sscanf(run.strOutput.c_str() + uAt + strFormat.size(),
                        "red %u, green %u, blue %u, alpha %u, depth %u, stencil %u bits, %u buffer(s), pixel format %u",
                        &r, &g, &b, &a, &depth, &stencil, &buffers, &index),
            8)
      << run.strOutput.substr(uAt, 200);
  EXPECT_EQ(r, 8u);
  EXPECT_EQ(g, 8u);
  EXPECT_EQ(b, 8u);
  EXPECT_EQ(a, 8u);
  EXPECT_GE(depth, 16u);
  EXPECT_EQ(stencil, 8u);
  EXPECT_EQ(buffers, 1u);

  // The texture debug view was made and draws at least one surface.
  const std::string strView = "XOglContext: the texture debug view shows ";
  const size_t uView = run.strOutput.find(strView);
  ASSERT_NE(uView, std::string::npos) << run.strOutput;
  unsigned uTextures = 0;
  EXPECT_EQ(std::sscanf(run.strOutput.c_str() + uView + strView.size(), "%u", &uTextures), 1);
  EXPECT_GE(uTextures, 1u);
  EXPECT_NE(run.strOutput.find("TurnLogic: turn 1,", uView), std::string::npos) << run.strOutput;
  EXPECT_EQ(run.strOutput.find("the texture debug view cannot be drawn"), std::string::npos) << run.strOutput;
  EXPECT_EQ(run.strOutput.find("a shader program did not link"), std::string::npos) << run.strOutput;
}

}  // namespace
