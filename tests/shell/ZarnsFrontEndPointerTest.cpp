// The pointer as `zarns` reads it in a window on an X server without a
// window manager (the test's own Xvfb): the game's window takes the focus
// as it opens, so the X pointer is read from the start. The normal start,
// whose start screen Enter passes (the primary user joins, and with it GUI
// user 0), shows the front end's home scene. The first picture, before the
// pointer has moved, shows the cursor where the X pointer stood from the
// start (the screen's centre), read long before the input chain was up.
// Then the test moves the X pointer as a person's mouse would, over the
// home panel, and again, once that picture is written, to the band below
// it. Each move is made 2,400 frames before the picture that is to show it:
// the frames between the pictures go undrawn, as fast as the program can run
// them, and the test moves the pointer on the wall clock only once it reads
// that the picture before was written, so a move made closer to its picture
// came too late on a loaded machine. Each picture shows the GUI's "PointerCursor" arrow with its tip at the
// X pointer, over the front end's panels, and none where the pointer was
// before; the last picture is the golden picture
// tests/shell/golden/FrontEndPointerFrame006300.png.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/shell/CursorArrow.h"
#include "tests/shell/GoldenPicture.h"
#include "tests/shell/NormalStart.h"
#include "tests/shell/StartScreenKeys.h"
#include "tests/shell/ZarnsProcessSupport.h"
#include "tests/support/XvfbPointer.h"
#include "tests/support/XvfbServer.h"

namespace zarns_front_end_pointer_test {
namespace {

using zarnstest::RunResult;
using zarnstest::ScratchData;
namespace fs = std::filesystem;

// The window's size (RunInAWindowToFrames's) and the two points of it the
// pointer is moved to, in pixels from its top left corner: on the home
// scene beside its buttons (below "Workshop", left of "Credits"), and in
// the band below the panel. Neither is over a button: once, on a loaded
// machine, the button under the first point was lit in the last picture,
// which then depends on more than the pointer.
constexpr unsigned kWidth = 800, kHeight = 600;
constexpr int kFirstX = 150, kFirstY = 400, kSecondX = 600, kSecondY = 550;

TEST(ZarnsFrontEndPointerTest, TheCursorFollowsTheXPointerOverTheHomeScene) {
  test_support::XvfbServer server;
  if (!server.IsRunning()) GTEST_SKIP() << "no X server could be started (/usr/bin/Xvfb)";
  test_support::XvfbPointer pointer(server.GetDisplay());
  ASSERT_TRUE(pointer.IsOpen());
  ScratchData data("front_end_pointer_window", ScratchData::Copy::kHardLinks);
  // Enter at the start screen; nothing else is pressed.
  shelltest::PrepareNormalStart(data, "# tick key state\n" ZARNS_START_SCREEN_KEYS);
  data.Write("Default.cfg",
             "/RUNMODE:GAME_ONLY /QUITAFTER:900 /FRONTENDKEYS:" + (data.Data() / "keys.txt").string() + "\n");
  const fs::path shots = data.Root() / "user" / "zarns" / "Screenshots";
  const std::string strStartWritten = "as Frame001500.png", strFirstWritten = "as Frame003900.png",
                    strLastWritten = "as Frame006300.png";
  bool bFirstMove = false, bSecondMove = false, bSent = false;
  int iLeft = 0, iTop = 0, iStartX = 0, iStartY = 0;
  ASSERT_TRUE(pointer.Position(iStartX, iStartY));
  const RunResult run =
      data.Run({"/WIN", "/W:800", "/H:600", "/SCREENSHOTFRAMES:1500,3900,6300",
                "/DRAWNBEFORESHOTS:" + std::to_string(zarnstest::kDrawnBeforeFramePictures)},
               {"QT_QPA_PLATFORM=xcb", "DISPLAY=" + server.GetDisplay(), "WAYLAND_DISPLAY",
                "XDG_DATA_HOME=" + (data.Root() / "user").string(), "LP_NUM_THREADS=2"},
               600.0, [&](pid_t pid, const std::string& strOutput) {
                 // Once the home scene's first picture is written, and again
                 // after the next.
                 if (!bFirstMove && strOutput.find("UICB_Scene_Home: entered") != std::string::npos &&
                     strOutput.find(strStartWritten) != std::string::npos &&
                     pointer.FindWindow(kWidth, kHeight, iLeft, iTop))
                   bFirstMove = pointer.MoveTo(iLeft + kFirstX, iTop + kFirstY);
                 if (bFirstMove && !bSecondMove && strOutput.find(strFirstWritten) != std::string::npos)
                   bSecondMove = pointer.MoveTo(iLeft + kSecondX, iTop + kSecondY);
                 if (!bSent && strOutput.find(strLastWritten) != std::string::npos) {
                   ::kill(pid, SIGTERM);
                   bSent = true;
                 }
               });
  ASSERT_FALSE(run.bHung) << run.strOutput;
  ASSERT_TRUE(bSent) << run.strOutput;
  ASSERT_TRUE(bFirstMove && bSecondMove);
  // The window became active by itself: no window manager gave it the focus.
  EXPECT_NE(run.strOutput.find("ActivationChange On"), std::string::npos) << run.strOutput;
  EXPECT_NE(run.strOutput.find("UICB_Scene_Home: entered"), std::string::npos) << run.strOutput;
  EXPECT_EQ(run.strOutput.find("AddressSanitizer"), std::string::npos) << run.strOutput;

  EXPECT_LT(run.strOutput.find("UICB_Scene_Home: entered"), run.strOutput.find(strStartWritten)) << run.strOutput;

  goldentest::Picture start, first, second;
  ASSERT_TRUE(goldentest::ReadPicture(shots / "Frame001500.png", start));
  ASSERT_TRUE(goldentest::ReadPicture(shots / "Frame003900.png", first));
  ASSERT_TRUE(goldentest::ReadPicture(shots / "Frame006300.png", second));
  ASSERT_EQ(first.uWidth, kWidth);
  ASSERT_EQ(first.uHeight, kHeight);
  // The tip may stand a pixel off the pointer as the GUI's modes round.
  const auto at = [](const goldentest::Picture& picture, int iX, int iY) {
    return goldentest::CountCursorArrow(picture, static_cast<unsigned>(iX - 2), static_cast<unsigned>(iY - 2));
  };
  struct Expectation {
    const goldentest::Picture* pPicture;
    int iX, iY;
    bool bArrow;
  };
  // Where the X pointer stood, in the window.
  const int iStartInX = iStartX - iLeft, iStartInY = iStartY - iTop;
  ASSERT_GT(iStartInX, 40);
  ASSERT_LT(iStartInX, static_cast<int>(kWidth) - 40);
  ASSERT_GT(iStartInY, 40);
  ASSERT_LT(iStartInY, static_cast<int>(kHeight) - 40);
  const Expectation expectations[] = {{&start, iStartInX, iStartInY, true},
                                      {&start, static_cast<int>(kWidth / 2), static_cast<int>(kHeight / 2), false},
                                      {&start, kFirstX, kFirstY, false},
                                      {&first, kFirstX, kFirstY, true},
                                      {&first, iStartInX, iStartInY, false},
                                      {&first, kSecondX, kSecondY, false},
                                      {&first, kFirstX + 200, kFirstY, false},
                                      {&second, kSecondX, kSecondY, true},
                                      {&second, kFirstX, kFirstY, false}};
  for (const Expectation& e : expectations) {
    SCOPED_TRACE(testing::Message() << (e.pPicture == &start ? "start" : e.pPicture == &first ? "first" : "second")
                                    << " picture at " << e.iX << ", " << e.iY);
    const goldentest::CursorPixels pixels = at(*e.pPicture, e.iX, e.iY);
    if (e.bArrow) {
      EXPECT_GT(pixels.uOutline, 100u) << "no cursor outline at the X pointer";
      EXPECT_GT(pixels.uFill, 60u) << "no cursor fill at the X pointer";
      EXPECT_GT(pixels.uEdge, 40u) << "no cursor edge at the X pointer";
    } else {
      // The menu's background scene may show white and dark pixels here;
      // only the arrow puts its outline against its fill.
      EXPECT_LT(pixels.uEdge, 10u);
    }
  }
  goldentest::ExpectGoldenPicture(shots / "Frame006300.png", "FrontEndPointerFrame006300.png", "in_a_window", 3,
                                  0.005);
}

}  // namespace
}  // namespace zarns_front_end_pointer_test
