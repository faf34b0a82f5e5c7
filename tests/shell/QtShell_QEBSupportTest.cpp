#include <gtest/gtest.h>

#include <cstring>

#include "qeb/qebhelp/XCmdLine.h"
#include "shell/QtShell_QEBSupport.h"

TEST(QtShellQEBSupportTest, TheDisplayModeFollowsTheWindowTheSavedStateAndTheCommandLine) {
  struct Case {
    const char* pszArgs;
    bool bWindow, bSaved, bSavedFull;
    int32_t iWidth, iHeight;
    uint8_t bFull;
  } const kCases[] = {
      {"", true, false, false, 1280, 720, 1},  // first start: full screen at the window's size
      {"", true, true, false, 1280, 720, 0},   // a saved windowed state
      {"", true, true, true, 1280, 720, 1},
      {"/W:1024 /H:768 /WIN", true, false, false, 1024, 768, 0},
      {"/FS /WIN", true, true, false, 1280, 720, 1},            // /FS wins over /WIN
      {"", false, false, false, 800, 600, 1},                   // no game window
      {"/W:0 /H:-5 /W:abc", true, false, false, 1280, 720, 1},  // nonsense sizes are ignored
      {"/W:99999999999", true, false, false, 1280, 720, 1},
  };
  for (const Case& c : kCases) {
    XCmdLine cmd;
    cmd.Parse(c.pszArgs);
    const DisplaySettings s =
        QtShell_QEBSupport::ComputeDisplaySettings(cmd, c.bWindow, 1280, 720, c.bSaved, c.bSavedFull);
    EXPECT_EQ(s.iWidth, c.iWidth) << c.pszArgs;
    EXPECT_EQ(s.iHeight, c.iHeight) << c.pszArgs;
    EXPECT_EQ(s.bFullscreen, c.bFull) << c.pszArgs;
    EXPECT_EQ(s.uPixelValueB, 32u);
    EXPECT_EQ(s.uVerticalSync, 1u);
  }
}

TEST(QtShellQEBSupportTest, TheCallbacksAreTheEighteenNamesInTheirOrder) {
  uint32_t uCount = 0;
  const char* const* ppNames = QtShell_QEBSupport::GetCallbackNames(uCount);
  ASSERT_EQ(uCount, 18u);
  EXPECT_STREQ(ppNames[0], "CreateRootNode");
  EXPECT_STREQ(ppNames[13], "NinjaRopeCreate");
  EXPECT_STREQ(ppNames[17], "CreateBloomBlurH");
  for (uint32_t i = 0; i < uCount; ++i)
    for (uint32_t j = i + 1; j < uCount; ++j) EXPECT_STRNE(ppNames[i], ppNames[j]);
}

TEST(QtShellQEBSupportTest, ShutdownWithoutAStartIsHarmlessAndRepeatable) {
  QtShell_QEBSupport support;
  EXPECT_TRUE(support.Shutdown());
  EXPECT_TRUE(support.Shutdown());
  EXPECT_FALSE(support.IsEngineRunning());
  EXPECT_FALSE(support.IsQuitRequested());
}
