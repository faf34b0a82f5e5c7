// "/UPLOADMODEL:<name>" as `zarns` takes it, in a window (Xvfb): once the
// match runs, the court's compressed twin ("CourtCompressed", a model no
// level places) has its stone picture go to the driver as a compressed
// texture with its whole chain of levels, the driver takes every level,
// and the shell says each of the model's maps was uploaded. A name the
// loaded bundles lack is said to be one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/shell/ShellLoadFactor.h"
#include "tests/shell/ZarnsProcessSupport.h"
#include "tests/support/XvfbServer.h"

namespace {

using zarnstest::RunResult;
using zarnstest::ScratchData;

constexpr const char* kSummary = "QtShell_ModelUpload: The model \"";

// The program in a small window, the match straight away, until the shell
// has said what it made of the model.
RunResult RunUploadingModel(const std::string& strScratch, const std::string& strDisplay,
                            const std::string& strModel) {
  ScratchData data(strScratch, ScratchData::Copy::kHardLinks);
  data.Write("Default.cfg", "/RUNMODE:GAME_ONLY /QUITAFTER:" + shelltest::ScaledSeconds(600.0) + "\n");
  return data.RunUntil(
      {"/WIN", zarnstest::kSmallViewWidth, zarnstest::kSmallViewHeight, "/UPLOADMODEL:" + strModel},
      {"QT_QPA_PLATFORM=xcb", "DISPLAY=" + strDisplay, "WAYLAND_DISPLAY",
       "XDG_DATA_HOME=" + (data.Root() / "user").string(), "LP_NUM_THREADS=2"},
      900.0, [](const std::string& strOutput) {
        const size_t uAt = strOutput.find(kSummary);
        return uAt != std::string::npos && strOutput.find('\n', uAt) != std::string::npos;
      });
}

TEST(ZarnsModelUploadTest, TheCourtsCompressedPictureReachesTheDriverWithEveryLevel) {
  test_support::XvfbServer server;
  if (!server.IsRunning()) GTEST_SKIP() << "no X server could be started (/usr/bin/Xvfb)";
  const RunResult run = RunUploadingModel("model_upload_court", server.GetDisplay(), "CourtCompressed");
  ASSERT_FALSE(run.bHung) << run.HowFar();
  const std::string& strOut = run.strOutput;
  ASSERT_NE(strOut.find("Qt started on platform \"xcb\""), std::string::npos) << strOut;
  // The bundle tool made the stone picture DXT5 16 x 16 with 5 levels; the
  // driver got all five.
  EXPECT_NE(strOut.find("compressed texture 'CourtStone.png' uploaded: DXT5 16x16, 5 level(s)"),
            std::string::npos)
      << strOut;
  EXPECT_NE(strOut.find("QtShell_ModelUpload: The model \"CourtCompressed\": "), std::string::npos) << strOut;
  unsigned uMaps = 0;
  const size_t uSummary = strOut.find(kSummary);
  ASSERT_NE(uSummary, std::string::npos) << strOut;
  EXPECT_EQ(std::sscanf(strOut.c_str() + uSummary,
                        "QtShell_ModelUpload: The model \"CourtCompressed\": %u texture "
                        "map(s) uploaded",
                        &uMaps),
            1)
      << strOut.substr(uSummary, 200);
  EXPECT_GE(uMaps, 1u);
  EXPECT_EQ(strOut.find("upload failed"), std::string::npos) << strOut;
  EXPECT_EQ(strOut.find("could not be uploaded"), std::string::npos) << strOut;
  EXPECT_EQ(strOut.find("has no driver"), std::string::npos) << strOut;
}

TEST(ZarnsModelUploadTest, AModelTheBundlesLackIsNamedAsSuch) {
  test_support::XvfbServer server;
  if (!server.IsRunning()) GTEST_SKIP() << "no X server could be started (/usr/bin/Xvfb)";
  const RunResult run = RunUploadingModel("model_upload_unknown", server.GetDisplay(), "NoSuchModel");
  ASSERT_FALSE(run.bHung) << run.HowFar();
  EXPECT_NE(
      run.strOutput.find("The model \"NoSuchModel\" (/UPLOADMODEL:) is not a model of the loaded bundles"),
      std::string::npos)
      << run.strOutput;
  EXPECT_EQ(run.strOutput.find("compressed texture '"), std::string::npos) << run.strOutput;
}

}  // namespace
