// The 3-D transform of a GUI drawing mode: its rotate orders against the
// products of single-axis turns, composition order, the inverse, and the
// lift of a 2-D placement.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "game/gui/GuiScreenMode.h"
#include "qeb/xbase/QebAssertCapture.h"

namespace {

// A turn about one axis (0 x, 1 y, 2 z) by the right-hand rule.
GuiScreenMode AxisTurn(int iAxis, float fAngle) {
  const float c = std::cos(fAngle), s = std::sin(fAngle);
  GuiScreenMode r;
  const int i = (iAxis + 1) % 3, j = (iAxis + 2) % 3;
  r.m[i * 3 + i] = c;
  r.m[i * 3 + j] = -s;
  r.m[j * 3 + i] = s;
  r.m[j * 3 + j] = c;
  return r;
}

void ExpectSameMatrix(const GuiScreenMode& a, const GuiScreenMode& b, const char* pszWhat) {
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(a.m[i], b.m[i], 1e-5f) << pszWhat << " element " << i;
}

}  // namespace

// Each supported order is the product of the three axis turns in its own
// sequence; the last of the sequence turns the point first.
TEST(GuiScreenModeTest, EachRotateOrderComposesTheAxisTurnsInItsSequence) {
  const struct {
    int32_t iOrder;
    int aAxes[3];  // left to right in the product
  } kOrders[] = {{2, {1, 0, 2}}, {3, {1, 2, 0}}, {5, {0, 1, 2}}};
  const float kAngles[][3] = {{0.3f, -0.7f, 1.1f}, {1.5707964f, 0.0f, 0.0f}, {-2.0f, 0.4f, -0.9f}};
  for (const auto& order : kOrders) {
    for (const auto& angles : kAngles) {
      GuiScreenMode mode;
      mode.iRotateOrder = order.iOrder;
      mode.t[0] = 7.0f;
      mode.SetRotation(angles[0], angles[1], angles[2]);
      const GuiScreenMode expected = AxisTurn(order.aAxes[0], angles[order.aAxes[0]]) *
                                     AxisTurn(order.aAxes[1], angles[order.aAxes[1]]) *
                                     AxisTurn(order.aAxes[2], angles[order.aAxes[2]]);
      ExpectSameMatrix(mode, expected, std::to_string(order.iOrder).c_str());
      EXPECT_EQ(mode.t[0], 7.0f) << "the translation is kept";
      float afLengths[3];
      mode.RowLengths(afLengths);
      for (float fLength : afLengths) EXPECT_NEAR(fLength, 1.0f, 1e-5f);
    }
  }
  // The default order turns (1, 0, 0) by 90 degrees about z onto (0, 1, 0).
  GuiScreenMode mode;
  mode.SetRotation(0.0f, 0.0f, 1.5707964f);
  const Gui::Point p = mode.Apply(Gui::Point(1.0f, 0.0f));
  EXPECT_NEAR(p.x, 0.0f, 1e-6f);
  EXPECT_NEAR(p.y, 1.0f, 1e-6f);
}

TEST(GuiScreenModeTest, AnUnsupportedRotateOrderIsReportedAndLeavesTheMatrix) {
  for (int32_t iOrder : {0, 1, 4, 6, -1}) {
    QebAssertCapture capture;
    GuiScreenMode mode = GuiScreenMode::Scale(2.0f, 3.0f, 4.0f);
    mode.iRotateOrder = iOrder;
    mode.SetRotation(0.5f, 0.5f, 0.5f);
    EXPECT_TRUE(capture.HasExpression("0 && \"Unsupported rotate order\"")) << iOrder;
    ExpectSameMatrix(mode, GuiScreenMode::Scale(2.0f, 3.0f, 4.0f), "unchanged");
  }
}

// A o B applies B first, a lifted placement composes as the 2-D product
// would, and the inverse takes a point back.
TEST(GuiScreenModeTest, ProductsApplyTheRightOperandFirstAndTheInverseUndoesAMode) {
  GuiScreenMode a = GuiScreenMode::Scale(2.0f, 3.0f, 1.0f);
  a.Translate(10.0f, 20.0f, 5.0f);
  GuiScreenMode b;
  b.iRotateOrder = 5;
  b.SetRotation(0.2f, -0.4f, 0.9f);
  b.Translate(-1.0f, 2.0f, 3.0f);
  const float afPoint[3] = {4.0f, -5.0f, 6.0f};
  float afViaB[3], afThenA[3], afComposed[3];
  b.Transform(afPoint, afViaB);
  a.Transform(afViaB, afThenA);
  (a * b).Transform(afPoint, afComposed);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(afComposed[i], afThenA[i], 1e-4f) << i;

  Gui::Placement turn;
  turn.a = 0.0f;
  turn.b = -1.0f;
  turn.c = 1.0f;
  turn.d = 0.0f;
  turn.tx = 3.0f;
  Gui::Placement shift;
  shift.ty = 8.0f;
  const Gui::Point q(2.0f, 1.0f);
  const Gui::Point expected = (turn * shift).Apply(q);
  const Gui::Point got = (GuiScreenMode::Lift(turn) * shift).Apply(q);
  EXPECT_FLOAT_EQ(got.x, expected.x);
  EXPECT_FLOAT_EQ(got.y, expected.y);

  const GuiScreenMode ab = a * b;
  float afBack[3];
  ab.Inverse().Transform(afComposed, afBack);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(afBack[i], afPoint[i], 1e-4f) << i;
  // A flat mode has no inverse and stays as it was.
  GuiScreenMode flat = GuiScreenMode::Scale(1.0f, 1.0f, 0.0f);
  flat.t[1] = 4.0f;
  EXPECT_FALSE(flat.Invert());
  ExpectSameMatrix(flat, GuiScreenMode::Scale(1.0f, 1.0f, 0.0f), "flat");
  EXPECT_EQ(flat.t[1], 4.0f);
  // Scaling the columns scales the point before the turn.
  GuiScreenMode scaled = b;
  scaled.ScaleColumns(2.0f, 0.5f, 3.0f);
  const float afScaledPoint[3] = {afPoint[0] * 2.0f, afPoint[1] * 0.5f, afPoint[2] * 3.0f};
  float afA[3], afB[3];
  scaled.Transform(afPoint, afA);
  b.Transform(afScaledPoint, afB);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(afA[i], afB[i], 1e-4f) << i;
}
