/*
 * Checks conversions between normalised window coordinates, world positions and GUI units, then
 * the rectangle type Rect4f. The world conversions work from a CameraView passed in, whereas the
 * GUI ones read metrics that SetMetrics or a running GUI screen leaves in shared state, so a test
 * sets them before converting. Two tests also swap the process-wide assertion hook for a counting
 * one and put the old one back at the end.
 */
#include "game/render/CoordinateTransformation.h"

#include "game/gui/GuiScreen.h"

#include <gtest/gtest.h>

#include <cmath>

#include "qeb/xbase/QebAssert.h"

namespace {

// The target lies 30 units above the position in y, so a conversion that centred on the target
// instead of the position would give 80 rather than 50. The orthographic extents are plain world
// offsets from the position.
CameraView CoordinateTransformationTestView(bool bOrtho) {
  CameraView v;
  v.m_Position[0] = 100.0f;
  v.m_Position[1] = 50.0f;
  v.m_Position[2] = 1000.0f;
  v.m_Target[0] = 100.0f;
  v.m_Target[1] = 80.0f;
  v.m_Target[2] = 0.0f;
  if (bOrtho) {
    v.m_Left = -320.0f, v.m_Right = 320.0f, v.m_Bottom = -180.0f, v.m_Top = 180.0f;
  } else {
    v.m_Left = -0.18f, v.m_Right = 0.18f, v.m_Bottom = -0.1f, v.m_Top = 0.1f;
  }
  v.m_bOrthographic = bOrtho;
  return v;
}

TEST(CoordinateTransformationTest, AnOrthographicCameraMapsTheWindowAroundItsPosition) {
  const CameraView v = CoordinateTransformationTestView(true);
  const float afCentre[2] = {0.5f, 0.5f}, afCorner[2] = {0.0f, 0.0f}, afOutside[2] = {2.0f, -1.0f};
  float w[2];
  ASSERT_TRUE(CCoordinateTransformation::NormalisedToWorld(v, afCentre, w));
  EXPECT_EQ(w[0], 100.0f);
  EXPECT_EQ(w[1], 50.0f);
  ASSERT_TRUE(CCoordinateTransformation::NormalisedToWorld(v, afCorner, w));
  // The corner is the position plus the left and bottom extents: 100 - 320 = -220 and 50 - 180 =
  // -130.
  EXPECT_EQ(w[0], -220.0f);
  EXPECT_EQ(w[1], -130.0f);
  ASSERT_TRUE(CCoordinateTransformation::NormalisedToWorld(v, afOutside, w));  // not clamped
  EXPECT_EQ(w[0], 100.0f - 320.0f + 1280.0f);
}

TEST(CoordinateTransformationTest, PerspectiveConversionsAreInverse) {
  const CameraView v = CoordinateTransformationTestView(false);
  // The last case has unequal, off-centre x and y, so mixing up the axes in just one direction
  // would show.
  const float afCases[][2] = {{0.5f, 0.5f}, {0.0f, 0.0f}, {1.0f, 1.0f}, {0.25f, 0.8f}};
  for (const auto& n : afCases) {
    float w[2], back[2];
    ASSERT_TRUE(CCoordinateTransformation::NormalisedToWorld(v, n, w));
    ASSERT_TRUE(CCoordinateTransformation::WorldToNormalised(v, w, back));
    EXPECT_NEAR(back[0], n[0], 1e-4f);
    EXPECT_NEAR(back[1], n[1], 1e-4f);
  }
}

TEST(CoordinateTransformationTest, DegenerateViewsAreReportedAndLeaveTheOutput) {
  // The hook lambda captures nothing, so its counter has to be static. A static keeps its value
  // when the test is repeated in one process, hence the reset before use.
  static int s_iReports = 0;
  QebAssertHook pfnOld = QebSetAssertHook([](const char*, const char*, int32_t, const char*) { ++s_iReports; });
  s_iReports = 0;
  CameraView lookingNowhere = CoordinateTransformationTestView(false);
  // With target and position equal there is no viewing direction to build a camera basis from.
  lookingNowhere.m_Target[0] = lookingNowhere.m_Position[0];
  lookingNowhere.m_Target[1] = lookingNowhere.m_Position[1];
  lookingNowhere.m_Target[2] = lookingNowhere.m_Position[2];
  CameraView flat = CoordinateTransformationTestView(false);
  // Zero width leaves nothing to divide by when a position is turned into a fraction of the
  // window.
  flat.m_Right = flat.m_Left;
  CameraView parallel = CoordinateTransformationTestView(false);
  parallel.m_Target[2] = parallel.m_Position[2];  // looks along the plane
  const float n[2] = {0.5f, 0.5f};
  struct Case {
    const CameraView* pView;
    bool bToWorld;
  };
  const Case kCases[] = {{&lookingNowhere, true}, {&lookingNowhere, false}, {&flat, false}, {&parallel, true}};
  for (const Case& c : kCases) {
    // Arbitrary marker values: finding them unchanged shows that a failed conversion did not write
    // to its output.
    float out[2] = {7.0f, 8.0f};
    const bool bOk = c.bToWorld ? CCoordinateTransformation::NormalisedToWorld(*c.pView, n, out)
                                : CCoordinateTransformation::WorldToNormalised(*c.pView, n, out);
    EXPECT_FALSE(bOk);
    EXPECT_EQ(out[0], 7.0f);
    EXPECT_EQ(out[1], 8.0f);
  }
  // One report for each of the four cases, so a failure is neither silent nor reported twice.
  EXPECT_EQ(s_iReports, 4);
  QebSetAssertHook(pfnOld);
}

TEST(CoordinateTransformationTest, GuiConversionsUseTheGuiRectangle) {
  CCoordinateTransformation::SetMetrics(1920.0f, 1080.0f, 1280.0f, 720.0f);
  const float one[2] = {1.0f, 1.0f};
  float g[2];
  CCoordinateTransformation::NormalisedToGui(one, g);
  // The GUI rectangle is centred on the origin, so normalised 1 lands on its edge: 1280 / 2 = 640
  // and 720 / 2 = 360.
  EXPECT_EQ(g[0], 640.0f);
  EXPECT_EQ(g[1], 360.0f);
  static int s_iWarnings = 0;
  QebAssertHook pfnOld = QebSetAssertHook([](const char*, const char*, int32_t, const char* pszExpr) {
    // Comparing the whole text keeps unrelated reports out of the count.
    if (std::string(pszExpr) == "Coordinate conversion probably wrong - see NormalisedToGui") ++s_iWarnings;
  });
  s_iWarnings = 0;
  const float gui[2] = {640.0f, -360.0f};
  float n[2];
  CCoordinateTransformation::GuiToNormalised(gui, n);  // warns and still computes
  EXPECT_EQ(s_iWarnings, 1);
  // The position is divided by the full GUI size without an offset: 640 / 1280 = 0.5 and -360 /
  // 720 = -0.5.
  EXPECT_EQ(n[0], 0.5f);
  EXPECT_EQ(n[1], -0.5f);
  CCoordinateTransformation::NormalisedToScreen(one, g);
  EXPECT_EQ(s_iWarnings, 2);
  EXPECT_EQ(g[0], 1280.0f);
  QebSetAssertHook(pfnOld);
  EXPECT_EQ(CCoordinateTransformation::GetScreenToGuiScale()[0], 1.5f);
}

// While the GUI screen runs its metrics are the conversions' own, and the
// two area setters reach it.
TEST(CoordinateTransformationTest, TheGuiScreensMetricsAreTheOnesUsedWhileItRuns) {
  // These differ from the metrics given to the GUI screen below, so using the stale ones would
  // give 640 instead of 960.
  CCoordinateTransformation::SetMetrics(1920.0f, 1080.0f, 1280.0f, 720.0f);
  Gui::GuiScreenInit(Gui::Point(2560.0f, 1440.0f), Gui::Point(1920.0f, 1080.0f));
  const float one[2] = {1.0f, 1.0f};
  float g[2];
  CCoordinateTransformation::NormalisedToGui(one, g);
  EXPECT_EQ(g[0], 960.0f);
  EXPECT_EQ(g[1], 540.0f);
  EXPECT_EQ(CCoordinateTransformation::GetScreenSize()[0], 2560.0f);
  EXPECT_FLOAT_EQ(CCoordinateTransformation::GetScreenToGuiScale()[1], 1440.0f / 1080.0f);
  // The arguments are centre and size: x runs from 100 - 400 = -300 to 100 + 400 = 500. The second
  // area goes to the safe rectangle in the same way, giving -500 and 250.
  CCoordinateTransformation::SetGuiArea(Gui::Point(100.0f, 0.0f), Gui::Point(800.0f, 600.0f));
  CCoordinateTransformation::SetGuiArea2(Gui::Point(0.0f, 0.0f), Gui::Point(1000.0f, 500.0f));
  EXPECT_EQ(Gui::GetScreenRect().left, -300.0f);
  EXPECT_EQ(Gui::GetSafeRect().bottom, 250.0f);
  EXPECT_EQ(CCoordinateTransformation::GetGuiRect()[2], 500.0f);
  EXPECT_EQ(CCoordinateTransformation::GetGuiRect2()[0], -500.0f);
  CCoordinateTransformation::NormalisedToGui(one, g);
  // The centre of the area does not enter the result; adding its x of 100 would have given 500.
  EXPECT_EQ(g[0], 400.0f);  // half the new rectangle's width
  Gui::GuiScreenShutdown();
  // Without the screen the last metrics stay.
  CCoordinateTransformation::NormalisedToGui(one, g);
  EXPECT_EQ(g[0], 400.0f);
  // The metrics outlive the test, so the usual ones are put back for whatever runs next.
  CCoordinateTransformation::SetMetrics(1920.0f, 1080.0f, 1280.0f, 720.0f);
}

}  // namespace

#include <cstring>
#include <cstdint>

#include "game/render/Rect4f.h"

namespace {

TEST(Rect4fTest, ContainsIsHalfOpenAndDeflatingPastTheMiddleCollapsesToIt) {
  Rect4f r(0.0f, 0.0f, 10.0f, 4.0f);
  EXPECT_TRUE(r.Contains({0.0f, 0.0f}));
  EXPECT_FALSE(r.Contains({10.0f, 2.0f}));
  EXPECT_FALSE(r.Contains({5.0f, 4.0f}));
  r.Inflate(1.0f);
  EXPECT_EQ(r.x0, -1.0f);
  EXPECT_EQ(r.y1, 5.0f);
  r.Deflate(4.0f);  // x: 3..7 stays, y: 3..1 crosses
  EXPECT_EQ(r.x0, 3.0f);
  EXPECT_EQ(r.x1, 7.0f);
  // The crossed edges 3 and 1 both become their midpoint, 2. The rectangle is then empty in y but
  // still counts as valid, unlike one whose right edge lies left of its left edge.
  EXPECT_EQ(r.y0, 2.0f);
  EXPECT_EQ(r.y1, 2.0f);
  EXPECT_TRUE(r.IsValid());
  EXPECT_FALSE(Rect4f(1.0f, 0.0f, 0.0f, 0.0f).IsValid());
  // Moving places the minimum corner and keeps the size: 100 + 4 = 104.
  r.MoveTo({100.0f, 50.0f});
  EXPECT_EQ(r.Width(), 4.0f);
  EXPECT_EQ(r.x1, 104.0f);
  EXPECT_EQ(r.Centre().x, 102.0f);
}

TEST(Rect4fTest, SetRelativeClipsToTheParentAndSaysWhetherAnythingIsLeft) {
  const Rect4f parent(100.0f, 100.0f, 200.0f, 150.0f);
  Rect4f r;
  // Both points are corners relative to the parent's minimum corner, not a position and a size: y
  // ends at 100 + 20 = 120, and x would end at 400 but stops at the parent's 200.
  EXPECT_TRUE(r.SetRelative(parent, {10.0f, 10.0f}, {300.0f, 20.0f}));
  EXPECT_EQ(r.x0, 110.0f);
  EXPECT_EQ(r.x1, 200.0f);  // clipped
  EXPECT_EQ(r.y1, 120.0f);
  EXPECT_FALSE(r.SetRelative(parent, {150.0f, 0.0f}, {160.0f, 10.0f}));  // starts past the parent
}

TEST(Rect4fTest, ReadTakesPositionAndSizeInTheDatasByteOrder) {
  const float afStored[4] = {10.0f, 20.0f, 30.0f, 40.0f};
  for (const bool bSwap : {false, true}) {
    uint8_t aBytes[16];
    std::memcpy(aBytes, afStored, sizeof(aBytes));
    // Reversing the four bytes of each float makes data of the opposite byte order on whichever
    // machine runs the test.
    if (bSwap)
      for (int i = 0; i < 4; ++i) {
        std::swap(aBytes[i * 4], aBytes[i * 4 + 3]);
        std::swap(aBytes[i * 4 + 1], aBytes[i * 4 + 2]);
      }
    Gui::Data data;
    data.OpenBytes(aBytes, sizeof(aBytes), bSwap);
    Rect4f r;
    r.Read(data);
    EXPECT_EQ(r.x0, 10.0f) << bSwap;
    EXPECT_EQ(r.y0, 20.0f);
    // The stored third and fourth values are width and height: 10 + 30 = 40 and 20 + 40 = 60.
    EXPECT_EQ(r.x1, 40.0f);
    EXPECT_EQ(r.y1, 60.0f);
  }
}

}  // namespace
