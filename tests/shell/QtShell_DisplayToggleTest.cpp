#include <gtest/gtest.h>

#include "shell/QtShell_DisplayToggle.h"

namespace {

XDisplaySettings Display(int32_t iWidth, int32_t iHeight, bool bFullscreen) {
  XDisplaySettings settings;
  settings.iWidth = iWidth;
  settings.iHeight = iHeight;
  settings.bFullscreen = bFullscreen ? 1 : 0;
  return settings;
}

// Toggles in turn, each a display that goes (noted) and the one the render
// manager makes again with the full-screen byte flipped and the size it had;
// the window then takes the screen's size, or the windowed size it had.
TEST(QtShellDisplayToggleTest, TheWindowCoversTheScreenAndComesBackAtItsWindowedSize) {
  struct Step {
    const char* pszWhat;
    XDisplaySettings before;
    int32_t iScreenWidth, iScreenHeight;
    int32_t iWidth, iHeight;
  };
  const auto run = [](QtShell_DisplayToggle& toggle, std::initializer_list<Step> steps) {
    for (const Step& step : steps) {
      SCOPED_TRACE(step.pszWhat);
      toggle.NoteDisplayBefore(step.before);
      EXPECT_EQ(toggle.GetBeforeWidth(), step.before.iWidth);
      EXPECT_EQ(toggle.GetBeforeHeight(), step.before.iHeight);
      XDisplaySettings now = step.before;
      now.bFullscreen = step.before.bFullscreen ? 0 : 1;
      const XDisplaySettings after = toggle.Follow(now, step.iScreenWidth, step.iScreenHeight);
      EXPECT_EQ(after.iWidth, step.iWidth);
      EXPECT_EQ(after.iHeight, step.iHeight);
      EXPECT_EQ(after.bFullscreen, now.bFullscreen);
    }
  };
  {
    // A windowed start: on, off, and on again.
    QtShell_DisplayToggle toggle;
    toggle.SetWindowedSize(800, 600);
    run(toggle, {{"on", Display(800, 600, false), 1280, 1024, 1280, 1024},
                 {"off", Display(1280, 1024, true), 1280, 1024, 800, 600},
                 {"on again", Display(800, 600, false), 1280, 1024, 1280, 1024},
                 {"off again", Display(1280, 1024, true), 1280, 1024, 800, 600}});
  }
  {
    // A full-screen start comes back at the start-up's windowed size; a
    // window whose size changed in between comes back at the new one.
    QtShell_DisplayToggle toggle;
    toggle.SetWindowedSize(1024, 768);
    run(toggle, {{"off", Display(1920, 1080, true), 1920, 1080, 1024, 768},
                 {"on from a resized window", Display(640, 360, false), 1920, 1080, 1920, 1080},
                 {"off", Display(1920, 1080, true), 1920, 1080, 640, 360}});
  }
  {
    // Sizes that are not known keep the display's own.
    QtShell_DisplayToggle toggle;
    toggle.SetWindowedSize(0, 600);
    EXPECT_EQ(toggle.GetWindowedWidth(), 0);
    EXPECT_EQ(toggle.GetWindowedHeight(), 0);
    run(toggle, {{"off, no windowed size", Display(1280, 1024, true), 1280, 1024, 1280, 1024},
                 {"on, no screen", Display(800, 600, false), 0, 0, 800, 600},
                 {"on, a screen of no height", Display(800, 600, false), 1280, -1, 800, 600}});
  }
}

TEST(QtShellDisplayToggleTest, OnlyTheSizeChanges) {
  QtShell_DisplayToggle toggle;
  toggle.SetWindowedSize(800, 600);
  XDisplaySettings now = Display(800, 600, true);
  now.uRefreshA = now.uRefreshB = 75;
  now.uPixelValueB = 16;
  now.uVerticalSync = 0;
  now.uFlagA = 1;
  const XDisplaySettings after = toggle.Follow(now, 1280, 1024);
  EXPECT_EQ(after.iWidth, 1280);
  EXPECT_EQ(after.uRefreshA, 75u);
  EXPECT_EQ(after.uRefreshB, 75u);
  EXPECT_EQ(after.uPixelValueB, 16u);
  EXPECT_EQ(after.uVerticalSync, 0u);
  EXPECT_EQ(after.uFlagA, 1);
  EXPECT_EQ(after.bFullscreen, 1);
}

}  // namespace
