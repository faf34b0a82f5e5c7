// The UI archive as `zarns` uses it: the build packs data/UIArchives/uidata_0
// into wads/uidata_0.wad, the UI start-up mounts it ("wadsystem:uidata_%d.wad",
// key 1) and says so once with its file count, and the legal screen's name
// plate is cut from the archive's atlas page, as the loading screen's
// "LOADING" plate is from its own. In a window (the test's own X server)
// frame 40 of the run is the golden picture
// tests/shell/golden/LegalScreenFrame000040.png and frame 400, once the legal
// screen has left for the loading screen and shows the level's name,
// tests/shell/golden/LoadingSceneFrame000400.png ("/SCREENSHOTFRAMES:40,400",
// which fixes the step); off screen frame 400 is the same picture. Without
// the archive the
// log says that none was mounted, the plate's texture is reported missing,
// and the run still reaches the match.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/shell/FirstMatchRun.h"
#include "tests/shell/GoldenPicture.h"
#include "tests/shell/ShellProgramRun.h"
#include "tests/shell/ZarnsProcessSupport.h"
#include "tests/support/XvfbServer.h"

namespace {

using shelltest::CountIn;
using zarnstest::RunResult;
using zarnstest::ScratchData;
namespace fs = std::filesystem;

// Its twelve files of the legal and loading screens and of the computer
// players' level pictures (three pages, nine pictures), and the weapon
// icons' and the UI art's 6 pages, 276 icons, 45 pictures (with the two
// rewards' pictures and the six default portraits) and their list.
constexpr const char* kMounted = "Mounted the UI archive wadsystem:uidata_0.wad: 345 files";
// The page's colours (tools/wad/LegalPage.cpp): the plate and the lettering.
constexpr unsigned kPlate = 0x182858;
constexpr unsigned kLetters = 0xFAF4E2;

bool Near(unsigned a, unsigned b, int iTolerance) {
  for (int iShift = 0; iShift <= 16; iShift += 8) {
    const int d = static_cast<int>((a >> iShift) & 0xFF) - static_cast<int>((b >> iShift) & 0xFF);
    if (d > iTolerance || d < -iTolerance) return false;
  }
  return true;
}

// The share of the middle tenth of a picture each way in the plate's and in
// the lettering's colour.
void ExpectAPlateInTheMiddle(const fs::path& picture) {
  goldentest::Picture shot;
  ASSERT_TRUE(goldentest::ReadPicture(picture, shot)) << picture;
  ASSERT_GT(shot.uWidth, 100u);
  ASSERT_GT(shot.uHeight, 100u);
  const unsigned cx = shot.uWidth / 2, cy = shot.uHeight / 2;
  EXPECT_FALSE(Near(shot.RGB(2, 2), kPlate, 8));
  size_t uPlate = 0, uLetters = 0;
  for (unsigned y = cy - shot.uHeight / 20; y < cy + shot.uHeight / 20; ++y)
    for (unsigned x = cx - shot.uWidth / 10; x < cx + shot.uWidth / 10; ++x) {
      uPlate += Near(shot.RGB(x, y), kPlate, 8);
      uLetters += Near(shot.RGB(x, y), kLetters, 8);
    }
  EXPECT_GT(uPlate, 200u) << "no plate in the middle of " << picture;
  EXPECT_GT(uLetters, 200u) << "no lettering on the plate in " << picture;
}

TEST(ZarnsUIArchiveTest, TheLegalAndLoadingScreensDrawTheirPlatesFromTheArchivesAtlasPages) {
  test_support::XvfbServer server;
  if (!server.IsRunning()) GTEST_SKIP() << "no X server could be started (/usr/bin/Xvfb)";
  ScratchData data("ui_archive");
  data.Write("Default.cfg", "/RUNMODE:GAME_ONLY /QUITAFTER:600\n");
  ASSERT_TRUE(fs::is_regular_file(data.Data() / "wads" / "uidata_0.wad"));
  const fs::path shots = data.Root() / "user" / "zarns" / "Screenshots";
  const fs::path legal = shots / "Frame000040.png";
  const fs::path loading = shots / "Frame000400.png";
  const std::string strWritten = "as Frame000400.png";
  bool bSent = false;
  const RunResult run =
      zarnstest::RunInAWindowToFrames(data, server.GetDisplay(), "40,400", "Frame000400.png", bSent);
  ASSERT_FALSE(run.bHung) << run.strOutput;
  ASSERT_TRUE(bSent) << run.strOutput;
  EXPECT_EQ(CountIn(run.strOutput, kMounted), 1u) << run.strOutput;
  EXPECT_EQ(run.strOutput.find("No UI archive was mounted"), std::string::npos) << run.strOutput;
  EXPECT_EQ(run.strOutput.find("Cannot Load Asset"), std::string::npos) << run.strOutput;
  EXPECT_NE(run.strOutput.find("The UI resource list uidata:/system/ui_reslist.txt was read"), std::string::npos)
      << run.strOutput;

  // Frame 400 is the loading screen's: the legal screen has left by then.
  const size_t uLeft = run.strOutput.find("Triggering OnLeave for scene: Legal");
  ASSERT_NE(uLeft, std::string::npos) << run.strOutput;
  EXPECT_LT(uLeft, run.strOutput.find(strWritten)) << run.strOutput;
  EXPECT_EQ(run.strOutput.find("Missing Texture"), std::string::npos) << run.strOutput;
  // Every item of the shipped scenes is of a kind the scene loader makes,
  // and the buttons find their look in the shipped style guide.
  EXPECT_EQ(run.strOutput.find("Unable to create Node"), std::string::npos) << run.strOutput;
  EXPECT_EQ(run.strOutput.find("styleguide.txt]"), std::string::npos) << run.strOutput;

  // Without the golden files: each plate sits in the middle of the view
  // with its lettering, on the screen's clear colour.
  ExpectAPlateInTheMiddle(legal);
  ExpectAPlateInTheMiddle(loading);
  goldentest::ExpectGoldenPicture(legal, "LegalScreenFrame000040.png", "in_a_window", 3, 0.005);
  goldentest::ExpectGoldenPicture(loading, "LoadingSceneFrame000400.png", "in_a_window", 3, 0.005);
}

// The first match played without a window to its end (the suite's shared
// run: the unchanged data, off screen) ends with exit 0, and none of its
// UI's assets, textures or scene nodes failed to load on the way.
TEST(ZarnsUIArchiveTest, WithoutAWindowTheWholeFirstMatchLoadsEveryAssetAndSceneNode) {
  const shelltest::FirstMatchRun run = shelltest::ReadFirstMatchRun();
  ASSERT_EQ(run.strError, "");
  EXPECT_EQ(run.iManyExit, 0) << run.strManyLog;
  EXPECT_NE(run.strManyLog.find("The game display draws off screen"), std::string::npos) << run.strManyLog;
  EXPECT_NE(run.strManyLog.find("BaseMatchLogic: match over"), std::string::npos) << run.strManyLog;
  for (const char* pszFailure : {"Cannot Load Asset", "Cannot Prepare Asset", "Unable to create Node"})
    EXPECT_EQ(run.strManyLog.find(pszFailure), std::string::npos) << pszFailure << "\n" << run.strManyLog;
}

TEST(ZarnsUIArchiveTest, WithoutTheArchiveTheUIReadsItsLooseFolderAndTheMatchStillRuns) {
  ScratchData data("ui_archive_none");
  data.Write("Default.cfg", "/RUNMODE:GAME_ONLY /QUITAFTER:900\n");
  fs::remove(data.Data() / "wads" / "uidata_0.wad");
  bool bSent = false;
  const RunResult run = zarnstest::RunToTheFirstRound(data, bSent);
  ASSERT_TRUE(bSent) << "the first round never ran\n" << run.strOutput;
  ASSERT_FALSE(run.bHung) << run.strOutput;
  // Ended by the signal, through the clean shutdown: 128 + SIGTERM.
  EXPECT_EQ(run.iExitCode, 128 + SIGTERM) << run.strOutput;
  EXPECT_EQ(run.strOutput.find(kMounted), std::string::npos) << run.strOutput;
  EXPECT_EQ(CountIn(run.strOutput, "No UI archive was mounted: the UI reads its loose folder root:/UIData/"), 1u)
      << run.strOutput;
  EXPECT_NE(run.strOutput.find("The UI resource list root:/UIData/system/ui_reslist.txt was read"),
            std::string::npos)
      << run.strOutput;
  // The icons come with the archive: without it there are none, said once.
  EXPECT_EQ(CountIn(run.strOutput, "No icon list root:/UIData/system/ui_iconlist.txt: equipment draws no icons"), 1u)
      << run.strOutput;
  // The plate's picture is not there: said, and not fatal.
  EXPECT_NE(run.strOutput.find("root:/UIData/textures/legal_logo.png"), std::string::npos) << run.strOutput;
}

// What the run's log says the frame pictured as strPicture drew: the
// primitive records by kind of the line said just before the picture's.
std::string RecordsOfThePicture(const std::string& strOutput, const std::string& strPicture) {
  const std::string strRecords = "The frame pictured drew ";
  const size_t uWritten = strOutput.find("as " + strPicture);
  if (uWritten == std::string::npos) return {};
  const size_t uAt = strOutput.rfind(strRecords, uWritten);
  if (uAt == std::string::npos) return {};
  const size_t uEnd = strOutput.find('\n', uAt);
  return strOutput.substr(uAt + strRecords.size(), uEnd == std::string::npos ? uEnd : uEnd - uAt - strRecords.size());
}

// The loading screen's frame in a window and without one: each run says
// what the frame pictured drew, by kind, and both drew the same records,
// the level's name among them, into the same picture (the golden one);
// the run without a window makes its UI pictures as the window's does and
// ends cleanly, exit 0, in the frame that writes its picture
// (/QUITAFTERSHOTS). The window run's time to the picture sets the other's
// time limit, generously. (The whole match played without a window, to its
// end, is the suite's shared first match: the case below reads its log.)
TEST(ZarnsUIArchiveTest, WithoutAWindowTheLoadingScreensFrameDrawsWhatTheWindowsDoes) {
  test_support::XvfbServer server;
  if (!server.IsRunning()) GTEST_SKIP() << "no X server could be started (/usr/bin/Xvfb)";
  ScratchData window("ui_records_window");
  window.Write("Default.cfg", "/RUNMODE:GAME_ONLY /QUITAFTER:600\n");
  bool bSent = false;
  const RunResult seen =
      zarnstest::RunInAWindowToFrames(window, server.GetDisplay(), "400", "Frame000400.png", bSent);
  ASSERT_FALSE(seen.bHung) << seen.strOutput;
  ASSERT_TRUE(bSent) << seen.strOutput;
  // The screen's clear, the plate, the button and the bar as quads, and
  // the level's name ("FirstWorld") as glyphs: no other kind.
  const std::string strSeen = RecordsOfThePicture(seen.strOutput, "Frame000400.png");
  EXPECT_NE(strSeen.find(" primitive records (quad "), std::string::npos) << strSeen;
  EXPECT_NE(strSeen.find(", glyph 10)"), std::string::npos) << strSeen;
  EXPECT_EQ(CountIn(strSeen, ","), 1u) << strSeen;

  ScratchData headless("ui_records_headless");
  const int iQuitAfter = 60 + 2 * static_cast<int>(seen.dSeconds);
  headless.Write("Default.cfg", "/RUNMODE:GAME_ONLY /QUITAFTER:" + std::to_string(iQuitAfter) + "\n");
  const RunResult unseen = headless.Run({"/SCREENSHOTFRAMES:400", "/QUITAFTERSHOTS"},
                                        {"XDG_DATA_HOME=" + (headless.Root() / "user").string(), "LP_NUM_THREADS=2"},
                                        iQuitAfter + 300.0);
  ASSERT_FALSE(unseen.bHung) << unseen.strOutput;
  EXPECT_EQ(unseen.iExitCode, 0) << unseen.strOutput;
  EXPECT_NE(unseen.strOutput.find("(/QUITAFTERSHOTS)"), std::string::npos) << unseen.strOutput;
  EXPECT_NE(unseen.strOutput.find("The game display draws off screen"), std::string::npos) << unseen.strOutput;
  EXPECT_EQ(unseen.strOutput.find("Cannot Load Asset"), std::string::npos) << unseen.strOutput;
  EXPECT_EQ(unseen.strOutput.find("Cannot Prepare Asset"), std::string::npos) << unseen.strOutput;
  EXPECT_EQ(RecordsOfThePicture(unseen.strOutput, "Frame000400.png"), strSeen) << unseen.strOutput;
  EXPECT_EQ(unseen.strOutput.find("Unable to create Node"), std::string::npos) << unseen.strOutput;
  goldentest::ExpectGoldenPicture(headless.Root() / "user" / "zarns" / "Screenshots" / "Frame000400.png",
                                  "LoadingSceneFrame000400.png", "off_screen", 3, 0.005);
}

// A "/SCREENSHOTFRAMES:" whose value is no list of frames stops the run
// before it starts: a picture asked for must not silently never come.
TEST(ZarnsUIArchiveTest, AFrameListThatIsNoListStopsTheRunWithExitTwo) {
  ScratchData data("frame_screenshot_bad");
  data.Write("Default.cfg", "/RUNMODE:GAME_ONLY /QUITAFTER:8\n");
  const fs::path user = data.Root() / "user";
  for (const char* pszValue : {"", "0", "-40", "40,", "40;80", "100000001", "forty"}) {
    const std::string strArg = std::string("/SCREENSHOTFRAMES:") + pszValue;
    const RunResult run = data.Run({strArg}, {"XDG_DATA_HOME=" + user.string()}, 120.0);
    ASSERT_FALSE(run.bHung) << strArg << "\n" << run.strOutput;
    EXPECT_EQ(run.iExitCode, 2) << strArg << "\n" << run.strOutput;
    EXPECT_NE(run.strOutput.find("The argument \"" + strArg +
                                 "\" cannot be used: its value must be frames of the run from 1 to 100000000"),
              std::string::npos)
        << strArg << "\n" << run.strOutput;
    EXPECT_EQ(run.strOutput.find("Qt started"), std::string::npos) << strArg << "\n" << run.strOutput;
    EXPECT_FALSE(fs::exists(user / "zarns" / "Screenshots")) << strArg;
  }
}

}  // namespace
