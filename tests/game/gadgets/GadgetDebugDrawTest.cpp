// The gadgets' debug drawing through the render manager's line records: the
// circles and crosses themselves, the launcher's launch and shell points
// while the option is on, and the punch's target cross with "DebugLines".
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "GadgetTestSupport.h"
#include "game/equipment/EquipEnum.h"
#include "game/gadgets/GadgetDebugDraw.h"
#include "game/gadgets/ProjectileGadget.h"
#include "game/gadgets/PunchGadget.h"
#include "tests/game/effects/ProgramSceneScript.h"

namespace {

using namespace GadgetInputEvents;

class GadgetDebugDrawTest : public gadgettest::GadgetManFixture {
 protected:
  void SetUp() override {
    GadgetManFixture::SetUp();
    // The debug layer takes primitives, as the world system registers it.
    m_pScript = std::make_unique<effectstest::ProgramSceneScript>();
    m_pDebug = m_pScript->Layer(GadgetDebugDraw::kDebugLayer, true);
    ASSERT_NE(m_pDebug, nullptr);
  }
  void TearDown() override {
    m_pScript.reset();
    GadgetManFixture::TearDown();
  }
  test_support::PrimitiveRecordView Lines() const { return m_pScript->Records(m_pDebug); }
  void Clear() { m_pScript->Primitives().ResetLayers(); }
  // Every line of the records from index uFirst on forms one closed ring of
  // n lines of the radius around (x, y) at depth z, in the colour.
  void ExpectRing(size_t uFirst, size_t n, float x, float y, float z, float r, const float afColour[4]) const {
    const auto lines = Lines();
    ASSERT_GE(lines.size(), uFirst + n);
    for (size_t i = uFirst; i < uFirst + n; ++i) {
      const XPrimitive& p = lines[i];
      EXPECT_EQ(p.uKind, 3u);
      for (const float* pt : {p.afPointA, p.afPointB}) {
        EXPECT_NEAR(std::hypot(pt[0] - x, pt[1] - y), r, 1e-3f) << i;
        EXPECT_FLOAT_EQ(pt[2], z);
      }
      for (int c = 0; c < 4; ++c) EXPECT_FLOAT_EQ(p.aafCornerColours[0][c], afColour[c]) << i;
      // Each line starts where the one before ended.
      const float* pPrev = i == uFirst ? lines[uFirst + n - 1].afPointB : lines[i - 1].afPointB;
      EXPECT_FLOAT_EQ(p.afPointA[0], pPrev[0]) << i;
      EXPECT_FLOAT_EQ(p.afPointA[1], pPrev[1]) << i;
    }
  }

  std::unique_ptr<effectstest::ProgramSceneScript> m_pScript;
  const SceneLayer* m_pDebug = nullptr;
};

TEST_F(GadgetDebugDrawTest, CirclesAreClosedRingsAndNothingIsQueuedWithoutALayer) {
  EXPECT_EQ(GadgetDebugDraw::Circle(GadgetDebugDraw::kDebugLayer, 40.0f, -20.0f, 10.0f, 10.0f, 16, 2.0f,
                                    GadgetDebugDraw::kGreen),
            16);
  ASSERT_EQ(Lines().size(), 16u);
  ExpectRing(0, 16, 40.0f, -20.0f, 10.0f, 10.0f, GadgetDebugDraw::kGreen);
  EXPECT_FLOAT_EQ(Lines()[0].fWidth, 2.0f);
  Clear();
  struct Case {
    const char* pszLayer;
    int32_t iSegments;
  };
  // Too few or too many segments, and a layer the script lacks.
  const Case kCases[] = {{GadgetDebugDraw::kDebugLayer, 2},
                         {GadgetDebugDraw::kDebugLayer, 257},
                         {"NoPass:NoLayer", 16}};
  for (const Case& c : kCases)
    EXPECT_EQ(GadgetDebugDraw::Circle(c.pszLayer, 0.0f, 0.0f, 0.0f, 5.0f, c.iSegments, 1.0f, GadgetDebugDraw::kRed), 0)
        << c.pszLayer << " " << c.iSegments;
  EXPECT_EQ(GadgetDebugDraw::Cross(nullptr, 0.0f, 0.0f, 5.0f, 5.0f, 1.0f, GadgetDebugDraw::kRed), 0);
  EXPECT_TRUE(Lines().empty());
  // Without a render manager (a headless run) nothing is drawn.
  XOpenGLRenderManager* const pRm = XOpenGLRenderManager::c_pTheInstance;
  XOpenGLRenderManager::c_pTheInstance = nullptr;
  EXPECT_EQ(GadgetDebugDraw::Cross(GadgetDebugDraw::kDebugLayer, 0.0f, 0.0f, 5.0f, 5.0f, 1.0f, GadgetDebugDraw::kRed), 0);
  XOpenGLRenderManager::c_pTheInstance = pRm;
  EXPECT_TRUE(Lines().empty());
}

TEST_F(GadgetDebugDrawTest, ASelectedLauncherMarksItsLaunchAndShellPointsWhileTheOptionIsOn) {
  QebPtr<QebScript::Datum> pDatum = gadgettest::ParseEquip(
      "DropRadialOffset = { x = 0.0; y = 12.0; } DropOriginOffset = { x = 0.0; y = 0.0; }");
  ASSERT_TRUE(pDatum);
  auto* pLauncher = static_cast<ProjectileGadget*>(m_pMan->GetGadget(GadgetMan::kGadget_Projectile));
  pLauncher->SetUp(EquipEnum::kEquip_Bazooka, pDatum.Get());
  GadgetParams params = gadgettest::StandingParams();
  pLauncher->Select(&params);
  gadgettest::TickOwner(*pLauncher, params, false);
  // The points follow the owner (world y up) and differ from each other.
  const XVector2f launch = pLauncher->GetDebugLaunchPoint();
  const XVector2f shell = pLauncher->GetDebugShellPoint();
  EXPECT_NEAR(std::hypot(launch.x - 100.0f, launch.y + 200.0f), 12.0f, 1e-3f);
  EXPECT_GT(std::hypot(launch.x - shell.x, launch.y - shell.y), 1.0f);
  // Off (the option's default): nothing.
  pLauncher->GraphicalUpdate(0.0f);
  EXPECT_TRUE(Lines().empty());
  pLauncher->SetDebugDrawing(true);
  pLauncher->GraphicalUpdate(0.0f);
  ASSERT_EQ(Lines().size(), 32u);
  ExpectRing(0, 16, launch.x, launch.y, 10.0f, 10.0f, GadgetDebugDraw::kGreen);
  ExpectRing(16, 16, shell.x, shell.y, 10.0f, 10.0f, GadgetDebugDraw::kRed);
  // Put away, it draws no more.
  Clear();
  pLauncher->Deselect(&params);
  pLauncher->GraphicalUpdate(0.0f);
  EXPECT_TRUE(Lines().empty());
  pLauncher->SetDebugDrawing(false);
}

TEST_F(GadgetDebugDrawTest, AReadyPunchWithDebugLinesCrossesItsTargetArea) {
  for (const bool bDebug : {false, true}) {
    QebPtr<QebScript::Datum> pDatum = gadgettest::ParseEquip(
        std::string("CanPunchSelf = false; TargetOffset = { x = 30.0; y = 10.0; } TargetSize = { x = 20.0; y = 15.0; } "
                    "ObjectHeightOffset_Punch = 50.0; TargetOutwardForce = false; PlaysFanfare = false; "
                    "PrePunchLength = 0.1; BackFlipLength = 0.2; NumOfPunches = 1; FixedOffset = false; DebugLines = ") +
        (bDebug ? "true;" : "false;"));
    ASSERT_TRUE(pDatum);
    auto* pPunch = static_cast<PunchGadget*>(m_pMan->GetGadget(GadgetMan::kGadget_Punch));
    pPunch->SetUp(EquipEnum::kEquip_BaseballBat, pDatum.Get());
    GadgetParams params = gadgettest::StandingParams();
    pPunch->Select(&params);
    Clear();
    gadgettest::TickOwner(*pPunch, params, false);
    if (!bDebug) {
      EXPECT_TRUE(Lines().empty());
    } else {
      const XVector2f c = pPunch->GetTargetCentreFor(params);
      ASSERT_EQ(Lines().size(), 2u);
      const XPrimitive& across = Lines()[0];
      const XPrimitive& up = Lines()[1];
      EXPECT_FLOAT_EQ(across.fWidth, 4.0f);
      EXPECT_FLOAT_EQ(across.afPointA[0], c.x - 20.0f);
      EXPECT_FLOAT_EQ(across.afPointB[0], c.x + 20.0f);
      EXPECT_FLOAT_EQ(across.afPointA[1], c.y);
      EXPECT_FLOAT_EQ(up.afPointA[1], c.y + 15.0f);
      EXPECT_FLOAT_EQ(up.afPointB[1], c.y - 15.0f);
      EXPECT_FLOAT_EQ(up.afPointA[0], c.x);
      EXPECT_FLOAT_EQ(up.aafCornerColours[0][0], 1.0f);
      EXPECT_FLOAT_EQ(up.aafCornerColours[0][1], 0.0f);
    }
    pPunch->Deselect(&params);
  }
}

}  // namespace
