// Bullet tracers: a segment running from the muzzle to the target at its
// speed, a short path drawn once, a tracer at speed 0 held in place, the
// sixty-fifth tracer dropped, the buck-fire fan, shots queued from the
// logic tick, nothing while the AI simulates, and the segments drawn as
// line records of the game's middle layer. Everything runs inside a
// graphical pass of the engine, as the tracers' random draws require.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "game/effects/BulletTracers.h"
#include "game/tasktree/Property.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/xapp/Entity.h"
#include "qeb/xapp/TaskManager.h"
#include "qeb/xapp/XAppUnit.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebClassManager.h"
#include "tests/game/effects/ProgramSceneScript.h"

namespace {

// Runs the test's step inside the engine's graphical pass.
class BulletTracersFrame : public Entity {
 public:
  uint32_t GetUpdateFlags() override { return BaseTask::kWantsGraphicalUpdates; }
  float GraphicalUpdate(float) override {
    if (m_fnStep) m_fnStep();
    return BaseTask::kUpdateNextFrame;
  }
  std::function<void()> m_fnStep;
};

class BulletTracersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static const bool s_bRegistered = [] {
      QebAppRegisterClasses();
      QebClassManager::Start();
      return true;
    }();
    (void)s_bRegistered;
    QebScript::Datum::InitSystem();
    m_pEngine = new TaskManager;
    ASSERT_EQ(m_pEngine->Initialise(), 0);
    m_pFrame = new BulletTracersFrame;
    m_pEngine->AddTask(m_pFrame.Get(), kRootTaskId);
  }
  void TearDown() override {
    m_pFrame->m_fnStep = nullptr;
    m_pEngine->Shutdown();
    m_pEngine.Release();
    m_pFrame = nullptr;
  }
  // One frame running the step.
  void Frame(const std::function<void()>& fnStep) {
    m_pFrame->m_fnStep = fnStep;
    m_fTime += 1.0f / 60.0f;
    m_pEngine->Update(&m_fTime);
    m_pFrame->m_fnStep = nullptr;
  }
  void Load(BulletTracers& tracers, const std::string& strKeys) {
    const std::string strText = "Gadget = { " + strKeys + " }";
    m_pDatum = QebScript::Datum::Parse("Gadget.txt", strText.data(), strText.data() + strText.size());
    ASSERT_TRUE(m_pDatum);
    tracers.LoadSettings(m_pDatum.Get());
  }
  static std::string Keys(float fSpeed, float fLength, const char* pszBuck = "BuckFire = false;") {
    return "TracerColour = { red = 1.0; green = 0.5; blue = 0.25; alpha = 1.0; } "
           "TracerColourVariation = { red = 0.0; green = 0.0; blue = 0.0; alpha = 0.0; } TracerThickness = "
           "2.0; "
           "TracerThicknessVariation = 0.0; TracerSpeed = " +
           std::to_string(fSpeed) +
           "; TracerSpeedVariation = 0.0; TracerLength = " + std::to_string(fLength) +
           "; TracerLengthVariation = 0.0; " + pszBuck;
  }

  QebPtr<TaskManager> m_pEngine;
  QebPtr<BulletTracersFrame> m_pFrame;
  QebPtr<QebScript::Datum> m_pDatum;
  float m_fTime = 1.0f;
};

TEST_F(BulletTracersTest, ATracerRunsAtItsSpeedToTheTargetAndRetiresThere) {
  BulletTracers tracers;
  QebAssertCapture capture;
  Load(tracers, Keys(40.0f, 30.0f));
  Frame([&] { tracers.AddShot({0.0f, 0.0f}, {100.0f, 0.0f}); });
  ASSERT_EQ(tracers.CountActive(), 1);
  // Segments from travelled = 40 x steps to that plus 30, the last one cut
  // at the target.
  const float kStarts[] = {0.0f, 40.0f, 80.0f};
  const float kEnds[] = {30.0f, 70.0f, 100.0f};
  for (int i = 0; i < 3; ++i) {
    Frame([&] { tracers.Update(); });
    ASSERT_EQ(tracers.GetSegmentCount(), 1) << i;
    const BulletTracers::Segment& s = tracers.GetSegment(0);
    EXPECT_FLOAT_EQ(s.m_X1, kStarts[i]);
    EXPECT_FLOAT_EQ(s.m_X2, kEnds[i]);
    EXPECT_FLOAT_EQ(s.m_Y1, 0.0f);
    EXPECT_FLOAT_EQ(s.m_Thickness, 2.0f);
    EXPECT_FLOAT_EQ(s.m_Colour.g, 0.5f);
  }
  EXPECT_EQ(tracers.CountActive(), 0);
  Frame([&] { tracers.Update(); });
  EXPECT_EQ(tracers.GetSegmentCount(), 0);

  // A path shorter than the tracer is drawn once, origin to target.
  Frame([&] { tracers.AddShot({10.0f, 10.0f}, {10.0f, 30.0f}); });
  Frame([&] { tracers.Update(); });
  ASSERT_EQ(tracers.GetSegmentCount(), 1);
  EXPECT_FLOAT_EQ(tracers.GetSegment(0).m_Y1, 10.0f);
  EXPECT_FLOAT_EQ(tracers.GetSegment(0).m_Y2, 30.0f);
  EXPECT_EQ(tracers.CountActive(), 0);
  EXPECT_EQ(capture.Count(), 0u);
}

TEST_F(BulletTracersTest, AtSpeedZeroATracerStaysInPlaceUntilResetAndASixtyFifthIsDropped) {
  BulletTracers tracers;
  Load(tracers, Keys(0.0f, 5.0f));
  QebAssertCapture capture;
  Frame([&] {
    for (int i = 0; i < BulletTracers::kMaxTracers; ++i) tracers.AddShot({0.0f, 0.0f}, {0.0f, 100.0f});
  });
  EXPECT_EQ(tracers.CountActive(), BulletTracers::kMaxTracers);
  EXPECT_EQ(capture.Count(), 0u);
  Frame([&] { tracers.AddShot({0.0f, 0.0f}, {0.0f, 100.0f}); });
  EXPECT_TRUE(capture.HasExpression("tracerAdded"));
  for (int i = 0; i < 5; ++i) Frame([&] { tracers.Update(); });
  EXPECT_EQ(tracers.CountActive(), BulletTracers::kMaxTracers);
  EXPECT_FLOAT_EQ(tracers.GetSegment(0).m_Y1, 0.0f);
  EXPECT_FLOAT_EQ(tracers.GetSegment(0).m_Y2, 5.0f);
  tracers.Reset();
  EXPECT_EQ(tracers.CountActive(), 0);
}

TEST_F(BulletTracersTest, BuckFireWithOneTracerAimsHalfTheSpreadAcrossTheShot) {
  BulletTracers tracers;
  Load(tracers, Keys(1000.0f, 10.0f, "BuckFire = true; Spread = 40.0; BuckNo = 1;"));
  ASSERT_TRUE(tracers.IsBuckFire());
  // A shot to the right along x: the perpendicular offset is -20 in y.
  Frame([&] { tracers.AddShot({0.0f, 0.0f}, {100.0f, 0.0f}); });
  ASSERT_EQ(tracers.CountActive(), 1);
  const BulletTracers::TracerRecord& r = tracers.GetRecord(0);
  const float fLen = std::sqrt(100.0f * 100.0f + 20.0f * 20.0f);
  EXPECT_NEAR(r.m_DirX, 100.0f / fLen, 1e-5f);
  EXPECT_NEAR(r.m_DirY, -20.0f / fLen, 1e-5f);
  EXPECT_FLOAT_EQ(r.m_PathLength, 100.0f);  // to the target itself

  // Three tracers: offsets (0.5 N - N + i) / N x Spread = -15, -5, 5.
  BulletTracers fan;
  Load(fan, Keys(1000.0f, 10.0f, "BuckFire = true; Spread = 30.0; BuckNo = 3;"));
  Frame([&] { fan.AddShot({0.0f, 0.0f}, {100.0f, 0.0f}); });
  ASSERT_EQ(fan.CountActive(), 3);
  const float kOffsets[] = {-15.0f, -5.0f, 5.0f};
  for (int i = 0; i < 3; ++i)
    EXPECT_NEAR(fan.GetRecord(i).m_DirY / fan.GetRecord(i).m_DirX, kOffsets[i] / 100.0f, 1e-5f);
}

TEST_F(BulletTracersTest, ShotsQueuedInTheLogicTickAreAddedByTheNextUpdateAndTheAISimulationAddsNothing) {
  BulletTracers tracers;
  Load(tracers, Keys(10.0f, 5.0f));
  QebAssertCapture capture;
  tracers.QueueShot({0.0f, 0.0f}, {50.0f, 0.0f});
  tracers.QueueShot({0.0f, 0.0f}, {0.0f, 50.0f});
  EXPECT_EQ(tracers.GetQueuedCount(), 2);
  EXPECT_EQ(tracers.CountActive(), 0);
  Frame([&] { tracers.Update(); });
  EXPECT_EQ(tracers.GetQueuedCount(), 0);
  EXPECT_EQ(tracers.CountActive(), 2);
  EXPECT_EQ(tracers.GetSegmentCount(), 2);
  EXPECT_EQ(capture.Count(), 0u);

  Property::SetSimulationUpdate(true);
  tracers.QueueShot({0.0f, 0.0f}, {50.0f, 0.0f});
  Frame([&] {
    tracers.AddShot({0.0f, 0.0f}, {50.0f, 0.0f});
    tracers.Update();
  });
  Property::SetSimulationUpdate(false);
  EXPECT_EQ(tracers.GetQueuedCount(), 0);
  EXPECT_EQ(tracers.CountActive(), 2);
  EXPECT_FLOAT_EQ(tracers.GetRecord(0).m_Speed * tracers.GetRecord(0).m_Steps, 10.0f);  // not advanced
}

// The program's scene script; the tracers' layer takes primitives once the
// test registers it.
class BulletTracersDrawTest : public BulletTracersTest {
 protected:
  void SetUp() override {
    BulletTracersTest::SetUp();
    m_pLayer = m_Script.Layer(BulletTracers::kLayer, false);
    ASSERT_NE(m_pLayer, nullptr);
  }
  test_support::PrimitiveRecordView Lines() const { return m_Script.Records(m_pLayer); }

  effectstest::ProgramSceneScript m_Script;
  const SceneLayer* m_pLayer = nullptr;
};

TEST_F(BulletTracersDrawTest, EachSegmentIsALineOfTheMiddleLayerAtTheTracersDepthWithItsThicknessAndColour) {
  BulletTracers tracers;
  QebAssertCapture capture;
  // A base colour outside 0..1 reaches the line clamped.
  Load(tracers,
       "TracerColour = { red = 1.5; green = 0.5; blue = -0.5; alpha = 0.75; } "
       "TracerColourVariation = { red = 0.0; green = 0.0; blue = 0.0; alpha = 0.0; } TracerThickness = 3.0; "
       "TracerThicknessVariation = 0.0; TracerSpeed = 25.0; TracerSpeedVariation = 0.0; TracerLength = 10.0; "
       "TracerLengthVariation = 0.0; BuckFire = true; Spread = 20.0; BuckNo = 2;");
  tracers.QueueShot({-40.0f, 5.0f}, {60.0f, 5.0f});
  Frame([&] { tracers.Update(); });
  EXPECT_EQ(tracers.GetSegmentCount(), 2);

  ASSERT_EQ(m_Script.Layer(BulletTracers::kLayer, true), m_pLayer);
  m_Script.Primitives().ResetLayers();
  Frame([&] { tracers.Update(); });
  // The fan's two tracers, each from travelled 25 to 35 along its own line.
  ASSERT_EQ(tracers.GetSegmentCount(), 2);
  ASSERT_EQ(Lines().size(), 2u);
  for (int i = 0; i < 2; ++i) {
    const XPrimitive& line = Lines()[static_cast<size_t>(i)];
    const BulletTracers::Segment& s = tracers.GetSegment(i);
    const BulletTracers::TracerRecord& r = tracers.GetRecord(i);
    EXPECT_EQ(line.uKind, 3u);
    EXPECT_FLOAT_EQ(line.afPointA[0], s.m_X1) << i;
    EXPECT_FLOAT_EQ(line.afPointA[1], s.m_Y1) << i;
    EXPECT_FLOAT_EQ(line.afPointB[0], s.m_X2) << i;
    EXPECT_FLOAT_EQ(line.afPointB[1], s.m_Y2) << i;
    EXPECT_NEAR(line.afPointA[0], -40.0f + r.m_DirX * 25.0f, 1e-4f) << i;
    EXPECT_NEAR(line.afPointB[1], 5.0f + r.m_DirY * 35.0f, 1e-4f) << i;
    EXPECT_FLOAT_EQ(line.afPointA[2], BulletTracers::kDrawDepth);
    EXPECT_FLOAT_EQ(line.afPointB[2], BulletTracers::kDrawDepth);
    EXPECT_FLOAT_EQ(line.fWidth, 3.0f);
    const float afWant[4] = {1.0f, 0.5f, 0.0f, 0.75f};
    for (int c = 0; c < 4; ++c) EXPECT_FLOAT_EQ(line.aafCornerColours[0][c], afWant[c]) << c;
  }
  // Offsets of -10 and 0 across the shot: the first line leans below the
  // shot's line, the second runs along it.
  EXPECT_LT(Lines()[0].afPointB[1], 5.0f);
  EXPECT_FLOAT_EQ(Lines()[1].afPointB[1], 5.0f);

  // A simulation update draws nothing.
  m_Script.Primitives().ResetLayers();
  Property::SetSimulationUpdate(true);
  Frame([&] { tracers.Update(); });
  Property::SetSimulationUpdate(false);
  EXPECT_TRUE(Lines().empty());
  EXPECT_EQ(capture.Count(), 0u);
}

}  // namespace
