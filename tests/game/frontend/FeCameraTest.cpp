/*
 * Checks the camera numbers behind the frontend: a layout index, a GUI screen size and a display
 * aspect go in, and a frustum, camera points and GUI corners come out. The bool result says
 * whether the index is known, so the tests assert it before they read the fields of the shared
 * output struct. Reported assertions are collected by a capture object, which lets a test go on
 * after one. The last test covers the frame that decides whether a screen or world point counts as
 * inside.
 */
#include "game/frontend/FeCamera.h"

#include <gtest/gtest.h>

#include "game/frontend/CameraFrame.h"
#include "game/render/CoordinateTransformation.h"
#include "qeb/xbase/QebAssertCapture.h"

namespace {

TEST(FeCameraTest, LayoutSevenFitsTheFrustumAndGuiAreaToTheScreen) {
  QebAssertCapture capture;
  FeCameraLayout L;
  ASSERT_TRUE(FeComputeCameraLayout(7, Gui::Point(1920.0f, 1080.0f), 1920.0f / 1080.0f, L));
  // The GUI plane at z = 0 lies 750 in front of the camera and the near plane lies at 1, so half
  // the screen height projects to 540 / 750 = 0.72 and half the width to 960 / 750 = 1.28.
  EXPECT_NEAR(L.m_Projection[3], 0.72f, 1e-5f);
  EXPECT_NEAR(L.m_Projection[1], 1.28f, 1e-5f);
  EXPECT_NEAR(L.m_Projection[0], -1.28f, 1e-5f);
  EXPECT_NEAR(L.m_Projection[2], -0.72f, 1e-5f);
  EXPECT_EQ(L.m_Projection[4], 1.0f);
  EXPECT_EQ(L.m_Projection[5], 12500.0f);
  EXPECT_FALSE(L.m_bOrthographic);
  EXPECT_NEAR(L.m_GuiBottomRight.x, 1920.0f, 0.05f);
  EXPECT_EQ(L.m_GuiBottomRight.y, 1080.0f);
  EXPECT_NEAR(L.m_GuiTopLeft.x, -1920.0f, 0.05f);
  EXPECT_EQ(L.m_Position[0], 960.0f);
  EXPECT_EQ(L.m_Position[2], 750.0f);
  EXPECT_EQ(L.m_LookAt[2], 0.0f);
  EXPECT_EQ(capture.Count(), 0u);

  // A display wider than the GUI screen keeps the GUI's aspect; a narrower
  // one (above 4:3) uses its own.
  ASSERT_TRUE(FeComputeCameraLayout(7, Gui::Point(1920.0f, 1080.0f), 2.5f, L));
  EXPECT_NEAR(L.m_Projection[1], 1.28f, 1e-5f);
  ASSERT_TRUE(FeComputeCameraLayout(7, Gui::Point(1920.0f, 1080.0f), 1.6f, L));
  // At 1.6 the height keeps its 0.72 and the width shrinks to 1.6 x 0.72 = 1.152.
  EXPECT_NEAR(L.m_Projection[1], 1.6f * 0.72f, 1e-5f);
}

TEST(FeCameraTest, AFourByThreeGuiScreenIsReportedAndComputedAllTheSame) {
  QebAssertCapture capture;
  FeCameraLayout L;
  // The display aspect of 1.25 enters neither expected edge below.
  ASSERT_TRUE(FeComputeCameraLayout(7, Gui::Point(1024.0f, 768.0f), 1.25f, L));
  EXPECT_TRUE(capture.HasExpression(
      "(fGuiAspect > fMinAspect) && \"this case isn't handled below - someone needs to implement it\""));
  const float t = 384.0f * 0.0013333333f;
  EXPECT_NEAR(L.m_Projection[3], t, 1e-6f);
  EXPECT_NEAR(L.m_Projection[1], 512.0f * 0.0013333333f / 1.333f, 1e-6f);
  // A zero-sized screen is reported too and leaves no infinity behind.
  ASSERT_TRUE(FeComputeCameraLayout(7, Gui::Point(0.0f, 0.0f), 0.0f, L));
  EXPECT_EQ(L.m_GuiBottomRight.x, 0.0f);
}

TEST(FeCameraTest, FixedLayoutsAndOnlyEightOfThem) {
  FeCameraLayout L;
  ASSERT_TRUE(FeComputeCameraLayout(0, Gui::Point(), 0.0f, L));
  EXPECT_TRUE(L.m_bOrthographic);
  EXPECT_EQ(L.m_Projection[1], 384.0f);
  EXPECT_EQ(L.m_GuiTopLeft.x, 128.0f);
  // The corners span 896 - 128 = 768, twice the orthographic half extent of 384.
  EXPECT_EQ(L.m_GuiBottomRight.x, 896.0f);
  ASSERT_TRUE(FeComputeCameraLayout(3, Gui::Point(), 0.0f, L));
  EXPECT_FALSE(L.m_bOrthographic);
  EXPECT_NEAR(L.m_Position[1], 144.0f - 325.0f * 0.500035f, 0.5f);
  EXPECT_NEAR(L.m_LookAt[1], 144.0f - 100.0f * 0.500035f, 0.2f);
  ASSERT_TRUE(FeComputeCameraLayout(6, Gui::Point(), 0.0f, L));
  EXPECT_EQ(L.m_Projection[5], 5000.0f);
  EXPECT_EQ(L.m_GuiTopLeft.x, -512.0f);
  // Valid layouts run from 0 to 7, so the first index on either side is refused through the return
  // value.
  EXPECT_FALSE(FeComputeCameraLayout(8, Gui::Point(), 0.0f, L));
  EXPECT_FALSE(FeComputeCameraLayout(-1, Gui::Point(), 0.0f, L));
  const Gui::Point p = FeBlendPoints(Gui::Point(0.0f, 10.0f), Gui::Point(4.0f, 20.0f), 0.25f);
  EXPECT_EQ(p.x, 1.0f);
  EXPECT_EQ(p.y, 12.5f);
}

TEST(CameraFrameTest, TheDefaultFrameIsTheWholeScreenAndTheBlendSetsTheMargins) {
  const CameraFrame whole;
  for (float x : {0.0f, 0.5f, 1.0f})
    for (float y : {0.0f, 0.3f, 1.0f}) EXPECT_TRUE(whole.ContainsScreen(x, y)) << x << "," << y;
  EXPECT_FALSE(whole.ContainsScreen(-0.01f, 0.5f));
  EXPECT_FALSE(whole.ContainsScreen(0.5f, 1.01f));

  const CameraFrame blended(1.0f, 1.0f, 0.5f, 1.0f, 0.5f);
  // A width midway between 1 and 0.5 is 0.75; the 0.25 left over is split between two sides,
  // giving 0.125. The frame then spans x from 0.125 to 0.875, with the left edge itself inside.
  EXPECT_FLOAT_EQ(blended.GetMarginX(), 0.125f);
  EXPECT_TRUE(blended.ContainsScreen(0.125f, 0.5f));
  EXPECT_FALSE(blended.ContainsScreen(0.12f, 0.5f));
  EXPECT_FALSE(blended.ContainsScreen(0.88f, 0.5f));
  EXPECT_TRUE(blended == CameraFrame(blended));
  EXPECT_TRUE(blended != whole);

  // A world point through an orthographic view looking straight down z.
  CameraView view = {{0.0f, 0.0f, 100.0f}, {0.0f, 0.0f, 0.0f}, -50.0f, 50.0f, -50.0f, 50.0f, true};
  // The origin lies on the view axis, so it lands in the middle of the screen, well within the
  // margins.
  const float afCentre[2] = {0.0f, 0.0f};
  EXPECT_TRUE(blended.Contains(view, afCentre));
}

}  // namespace
