// The screen unit's set-up runs once: a second one is reported and leaves
// the first one's areas and modes as they were.
#include <gtest/gtest.h>

#include "game/gui/GuiScreen.h"
#include "qeb/xbase/QebAssertCapture.h"

TEST(GuiScreenInitTest, ASecondSetUpIsReportedAndChangesNothing) {
  if (Gui::ScreenInited()) Gui::GuiScreenShutdown();
  Gui::GuiScreenInit(Gui::Point(1280.0f, 720.0f), Gui::Point(640.0f, 360.0f));
  ASSERT_TRUE(Gui::ScreenInited());
  {
    QebAssertCapture asserts;
    Gui::GuiScreenInit(Gui::Point(800.0f, 600.0f), Gui::Point(400.0f, 300.0f));
    EXPECT_TRUE(asserts.HasExpression("!g_GuiScreenImplInit"));
  }
  EXPECT_EQ(Gui::GetScreenSize().x, 1280.0f);
  EXPECT_EQ(Gui::GetGuiSize().y, 360.0f);
  EXPECT_EQ(Gui::GetModeCount(), 1);
  Gui::GuiScreenShutdown();
  EXPECT_FALSE(Gui::ScreenInited());
  // Set up again after a shut-down: no report.
  QebAssertCapture asserts;
  Gui::GuiScreenInit(Gui::Point(800.0f, 600.0f), Gui::Point(400.0f, 300.0f));
  EXPECT_EQ(asserts.Count(), 0u);
  EXPECT_EQ(Gui::GetScreenSize().x, 800.0f);
  Gui::GuiScreenShutdown();
}
