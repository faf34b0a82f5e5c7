#include "game/render/CameraMan.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <cstring>
#include <string>
#include <vector>

#include "game/app/CameraProxy.h"
#include "common/worldsystem/WS_System.h"
#include "game/app/GameApp.h"
#include "game/app/GameOptions.h"
#include "game/input/InputSystem.h"
#include "tests/game/input/LogicalGuiInputFeed.h"
#include "game/world/LandscapeMan.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "game/world/LegacyLandscape.h"
#include "game/match/ActivityMan.h"
#include "game/match/BaseTurnStats.h"
#include "game/world/BackgroundMan.h"
#include "game/matchspec/MatchSpec.h"
#include "qeb/xbase/QebPtr.h"
#include "tests/support/PositionThing.h"

namespace {

constexpr float kCameraManTestStep = 1.0f / 60.0f;

// A camera with fixed tweaks over a world of +-5000 x +-3000, standing at
// distance 1000, and an activity manager the test fills.
class CameraManTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_fTime = 1.0f;
    GameOptions::Create();
    GameOptions::SetFloat("Camera.TrackingMinLookTimeEqualInterest", 2.0f);
    GameOptions::SetFloat("Camera.TrackingMinLookTimeGreaterInterest", 0.5f);
    GameOptions::SetFloat("Camera.TrackingMinLookTimeInactiveInterest", 1.0f);
    GameOptions::SetFloat("Camera.ManualControlTimeout.ZarnAiming", 4.0f);
    GameOptions::SetFloat("Camera.CentreDeadZoneRadius", 50.0f);
    GameOptions::SetFloat("Camera.Zoom.CloseDistance", 500.0f);
    GameOptions::SetFloat("Camera.Zoom.FarDistance", 3000.0f);
    GameOptions::SetFloat("Camera.Zoom.AnimTime", 0.5f);
    m_pActivities = new ActivityMan;
    m_pActivities->Initialize();
    m_pCamera = new CameraMan;
    const float afMin[2] = {-5000.0f, -3000.0f}, afMax[2] = {5000.0f, 3000.0f};
    m_pCamera->SetBorders(afMin, afMax);
    const float afStart[3] = {0.0f, 0.0f, 1000.0f};
    m_pCamera->SetGoal(afStart);
  }
  void TearDown() override {
    m_pCamera = nullptr;
    m_pActivities = nullptr;
    GameOptions::Release();
    MatchSpec::SetForceNetworkGame(false);
  }
  void Tick(int n = 1) {
    for (int i = 0; i < n; ++i) {
      m_fTime += kCameraManTestStep;
      m_pActivities->LogicUpdate(m_fTime);
      m_pCamera->LogicUpdate(m_fTime);
    }
  }
  int32_t Add(PositionThing& thing, int32_t iInterest) {
    const int32_t h = m_pActivities->AddActivity(ActivityOwner{thing.GetHandle(), 0});
    m_pActivities->SetInterest(h, iInterest);
    return h;
  }
  static int32_t Key(const PositionThing& thing) { return static_cast<int32_t>((thing.GetHandle() & 0xFFFF) * 256); }
  void Goal(float afOut[3]) const { m_pCamera->GetGoalPosition(afOut); }

  QebPtr<ActivityMan> m_pActivities;
  QebPtr<CameraMan> m_pCamera;
  float m_fTime = 1.0f;
};

TEST_F(CameraManTest, TheLaterOfTwoTopActivitiesIsFollowedAndKept) {
  PositionThing first(100.0f, 0.0f), second(-100.0f, 0.0f);
  Add(first, Interest::kInterest_High);
  Tick(5);
  EXPECT_EQ(m_pCamera->GetTrackedKey(), Key(first));
  Add(second, Interest::kInterest_High);
  Tick(2);  // the look timer is below the equal-interest minimum
  EXPECT_EQ(m_pCamera->GetTrackedKey(), Key(first));
  Tick(150);  // past it: the one that became interesting later takes over
  EXPECT_EQ(m_pCamera->GetTrackedKey(), Key(second));
  const float fTimer = m_pCamera->GetLookTimer();
  Tick(300);  // and keeps the camera while both hold their levels
  EXPECT_EQ(m_pCamera->GetTrackedKey(), Key(second));
  EXPECT_GT(m_pCamera->GetLookTimer(), fTimer);
}

TEST_F(CameraManTest, ALostActivityIsReplacedAfterTheInactiveMinimumWithTheTimerAtZero) {
  PositionThing first(10.0f, 0.0f), second(20.0f, 0.0f);
  const int32_t hFirst = Add(first, Interest::kInterest_High);
  Tick(3);
  Add(second, Interest::kInterest_High);
  Tick(1);
  ASSERT_EQ(m_pCamera->GetTrackedKey(), Key(first));
  m_pActivities->RemoveActivity(hFirst);
  int iTicks = 0;
  while (m_pCamera->GetTrackedKey() == Key(first) && iTicks < 600) {
    Tick(1);
    ++iTicks;
  }
  EXPECT_EQ(m_pCamera->GetTrackedKey(), Key(second));
  // The look timer had run 4 ticks; the switch waits for it to pass 1 s.
  EXPECT_NEAR(iTicks, 60 - 4 + 1, 2);
  EXPECT_EQ(m_pCamera->GetLookTimer(), 0.0f);
  // After ResetLookTimer a better activity is taken at the next tick.
  PositionThing third(30.0f, 0.0f);
  Add(third, Interest::kInterest_Max);
  m_pCamera->ResetLookTimer();
  Tick(1);
  EXPECT_EQ(m_pCamera->GetTrackedKey(), Key(third));
}

TEST_F(CameraManTest, BorderModeTurnsToCentreOffScreenAndBackInsideTheDeadZone) {
  PositionThing thing(0.0f, 0.0f);
  Add(thing, Interest::kInterest_High);
  Tick(2);
  EXPECT_EQ(m_pCamera->GetTrackingMode(), CameraMan::kTrack_Border);
  thing.m_X = 4000.0f;  // far off the screen
  Tick(1);
  EXPECT_EQ(m_pCamera->GetTrackingMode(), CameraMan::kTrack_Centre);
  EXPECT_TRUE(m_pCamera->IsOffScreen(&thing.m_X));
  int iTicks = 0;
  while (m_pCamera->GetTrackingMode() == CameraMan::kTrack_Centre && iTicks < 2000) {
    Tick(1);
    ++iTicks;
  }
  EXPECT_EQ(m_pCamera->GetTrackingMode(), CameraMan::kTrack_Border);
  float afGoal[3];
  Goal(afGoal);
  EXPECT_LE(std::fabs(afGoal[0] - 4000.0f), 50.0f + 1.0f);
}

TEST_F(CameraManTest, ManualControlResumesAfterTheInterestsTimeOutOrTheOverride) {
  struct Case {
    int32_t iInterest;
    float fOverride;
    int iResumeTicks;  // -1: never
  };
  const Case kCases[] = {{Interest::kInterest_ZarnAiming, 0.0f, 240},
                         {Interest::kInterest_High, 7.0f, 420},
                         {Interest::kInterest_None, 0.0f, -1}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.iInterest);
    TearDown();
    SetUp();
    PositionThing thing(0.0f, 0.0f);
    const int32_t h = Add(thing, c.iInterest);
    if (c.fOverride > 0.0f) m_pActivities->SetActivityValue(h, c.fOverride);
    Tick(2);
    m_pCamera->SetManualControl(true);
    Tick(1);
    ASSERT_EQ(m_pCamera->GetTrackingMode(), CameraMan::kTrack_Manual);
    m_pCamera->SetManualControl(false);
    int iTicks = 0;
    while (m_pCamera->GetTrackingMode() == CameraMan::kTrack_Manual && iTicks < 1200) {
      Tick(1);
      ++iTicks;
    }
    if (c.iResumeTicks < 0)
      EXPECT_EQ(m_pCamera->GetTrackingMode(), CameraMan::kTrack_Manual);
    else
      EXPECT_NEAR(iTicks, c.iResumeTicks, 2);
  }
}

// The activity border blends from its smallest to its largest size with the
// zoom while the level has a background: near the close distance a payload
// in flight moves the camera well before it reaches the screen's edge. With
// no background the border keeps its largest size, and an activity that
// far out (85% across the view) is left alone.
TEST_F(CameraManTest, ABackgroundsZoomNarrowsTheActivityBorderFollowed) {
  QebAssertCapture asserts;  // no world or theme behind the background manager
  GameOptions::SetFloat("Camera.ActivityBorder.Min.Horizontal", 50.0f);
  GameOptions::SetFloat("Camera.ActivityBorder.Min.Vertical", 50.0f);
  GameOptions::SetFloat("Camera.ActivityBorder.Max.Horizontal", 80.0f);
  GameOptions::SetFloat("Camera.ActivityBorder.Max.Vertical", 80.0f);
  for (const bool bBackground : {false, true}) {
    SCOPED_TRACE(bBackground ? "with a background" : "without a background");
    m_pCamera = nullptr;  // one camera at a time; this one reads the border above
    m_pCamera = new CameraMan;
    const float afMin[2] = {-5000.0f, -3000.0f}, afMax[2] = {5000.0f, 3000.0f};
    m_pCamera->SetBorders(afMin, afMax);
    const float afStart[3] = {0.0f, 0.0f, 1000.0f};
    m_pCamera->SetGoal(afStart);
    QebPtr<BackgroundMan> pBackground = bBackground ? new BackgroundMan : nullptr;
    float afLo[2], afHi[2];
    ASSERT_TRUE(m_pCamera->GetViewBounds(afLo, afHi));
    PositionThing thing(afLo[0] + 0.85f * (afHi[0] - afLo[0]), 0.5f * (afLo[1] + afHi[1]));
    Add(thing, Interest::kInterest_High);
    Tick(120);
    float afGoal[3];
    Goal(afGoal);
    EXPECT_EQ(m_pCamera->GetTrackedKey(), Key(thing));
    EXPECT_EQ(m_pCamera->GetTrackingMode(), CameraMan::kTrack_Border);
    if (!bBackground) {
      EXPECT_EQ(afGoal[0], 0.0f);
      continue;
    }
    // Zoom fraction (1000 - 500) / (3000 - 500) = 0.2: the border covers
    // 50% + 30% x 0.2 = 56% of the view, so the camera comes to rest with
    // the activity on its edge, 78% across (the last steps, a tenth of the
    // distance left each tick, end once they would be shorter than 1, the
    // nearest tracking result the camera takes: a few units short of it).
    ASSERT_TRUE(m_pCamera->GetViewBounds(afLo, afHi));
    const float fAcross = (thing.m_X - afLo[0]) / (afHi[0] - afLo[0]);
    EXPECT_GT(afGoal[0], 0.0f);
    EXPECT_GE(fAcross, 0.775f);
    EXPECT_LE(fAcross, 0.82f);
  }
}

TEST_F(CameraManTest, GoalsAreWholeAndNearPointsAreIgnored) {
  const float afPoint[2] = {100.5f, -2.5f};
  m_pCamera->MoveTo(afPoint);
  float afGoal[3];
  Goal(afGoal);
  EXPECT_EQ(afGoal[0], 100.0f);  // halves towards zero
  EXPECT_EQ(afGoal[1], -2.0f);
  const float afNear[2] = {100.9f, -2.0f};
  m_pCamera->MoveTo(afNear);  // less than 1.0 from the last applied point
  Goal(afGoal);
  EXPECT_EQ(afGoal[0], 100.0f);
  // An empty clamp range gives its midpoint.
  const float afMin[2] = {10.0f, 20.0f}, afMax[2] = {10.0f, 20.0f};
  m_pCamera->SetBorders(afMin, afMax);
  float afClamp[3] = {500.0f, -500.0f, 1000.0f};
  m_pCamera->ClampToBorders(afClamp);
  EXPECT_EQ(afClamp[0], 10.0f);
  EXPECT_EQ(afClamp[1], 20.0f);
}

TEST_F(CameraManTest, MovesFollowTheCubicAndEndAtRest) {
  const float afFrom[3] = {0.0f, 0.0f, 1000.0f}, afTo[3] = {600.0f, -300.0f, 2000.0f};
  m_pCamera->StartCameraMove(afFrom, afTo, 1.0f, 0.0f);
  const CameraMan::MoveAxis& x = m_pCamera->GetMoveAxis(0);
  EXPECT_FLOAT_EQ(x.m_Quadratic, -(3.0f * (0.0f - 600.0f)));
  EXPECT_FLOAT_EQ(x.m_Cubic, 2.0f * (0.0f - 600.0f));
  // Speed at the end: v + 2q d + 3c d^2 = 0.
  EXPECT_NEAR(x.m_StartVelocity + 2.0f * x.m_Quadratic + 3.0f * x.m_Cubic, 0.0f, 1e-3f);
  Tick(62);  // the move runs from the tick after it was requested
  float afGoal[3];
  Goal(afGoal);
  EXPECT_EQ(afGoal[0], 600.0f);
  EXPECT_EQ(afGoal[1], -300.0f);
  EXPECT_EQ(afGoal[2], 2000.0f);
  EXPECT_EQ(m_pCamera->GetMoveMode(), 0);
  // A tiny move is applied at once.
  const float afTiny[3] = {600.2f, -300.0f, 2000.0f};
  m_pCamera->StartCameraMove(afGoal, afTiny, 1.0f, 0.0f);
  EXPECT_EQ(m_pCamera->GetMoveMode(), 0);
  EXPECT_FALSE(m_pCamera->GetMoveAxis(0).m_Active);
  // A move of no duration is applied at once too, never NaN.
  const float afFar[3] = {0.0f, 0.0f, 1000.0f};
  m_pCamera->StartCameraMove(afGoal, afFar, 0.0f, 0.0f);
  Goal(afGoal);
  EXPECT_EQ(afGoal[0], 0.0f);
  EXPECT_EQ(m_pCamera->GetMoveMode(), 0);
}

TEST_F(CameraManTest, SetZoomMovesOnlyTheDistanceOverAnimTime) {
  m_pCamera->SetZoom(2000.0f);
  EXPECT_FALSE(m_pCamera->GetMoveAxis(0).m_Active);
  EXPECT_FALSE(m_pCamera->GetMoveAxis(1).m_Active);
  EXPECT_TRUE(m_pCamera->GetMoveAxis(2).m_Active);
  EXPECT_EQ(m_pCamera->GetMoveAxis(2).m_Duration, 0.5f);
  Tick(32);
  float afGoal[3];
  Goal(afGoal);
  EXPECT_EQ(afGoal[0], 0.0f);
  EXPECT_EQ(afGoal[2], 2000.0f);
  m_pCamera->SetZoom(1e9f);  // clamped to the far distance
  Tick(32);
  Goal(afGoal);
  EXPECT_EQ(afGoal[2], 3000.0f);
}

// While the water rises the camera frames the whole water line: the
// landscape's middle, the distance at which its width fits the view (held
// to far), following the level up; when the rise ends it moves back to the
// target and distance it had and follows the same activity again. A watch
// whose rise never starts ends at the next tick and moves nothing.
TEST_F(CameraManTest, TheRisingWaterIsFramedWholeAndTheCameraHandsBackToWhatItFollowed) {
  QebAssertCapture asserts;  // no world or theme behind the background manager
  GameOptions::SetFloat("WaterRiseSpeed", 60.0f);
  GameOptions::SetFloat("WaterRiseAmount_Medium", 90.0f);
  QebPtr<BaseTurnStats> pStats = new BaseTurnStats;
  QebPtr<BackgroundMan> pBackground = new BackgroundMan;
  pBackground->Initialize();
  auto TickAll = [&](int n) {
    for (int i = 0; i < n; ++i) {
      m_fTime += kCameraManTestStep;
      m_pActivities->LogicUpdate(m_fTime);
      pBackground->LogicUpdate(m_fTime);
      m_pCamera->LogicUpdate(m_fTime);
    }
  };
  PositionThing thing(1200.0f, 400.0f);
  Add(thing, Interest::kInterest_High);
  TickAll(400);
  ASSERT_EQ(m_pCamera->GetTrackedKey(), Key(thing));
  float afBefore[3];
  Goal(afBefore);

  // No rise: the watch ends and the camera stays.
  m_pCamera->ShowWaterRise();
  EXPECT_EQ(m_pCamera->GetWaterWatch(), 1);
  TickAll(1);
  EXPECT_EQ(m_pCamera->GetWaterWatch(), 0);
  EXPECT_EQ(m_pCamera->GetMoveMode(), 0);

  pStats->SetWaterLevel(-300.0f, false);
  pStats->SetTargetWaterLevel(-300.0f);
  m_pCamera->ShowWaterRise();
  pBackground->StartWaterRise(2);
  ASSERT_TRUE(pBackground->IsWaterRising());
  TickAll(40);  // the swing out over the zoom's time
  EXPECT_EQ(m_pCamera->GetWaterWatch(), 2);
  float afGoal[3];
  Goal(afGoal);
  const CameraMan::CameraLd& d = m_pCamera->GetData();
  const float fFit = 10000.0f / (d.m_ViewWindow[1] - d.m_ViewWindow[0]);
  EXPECT_EQ(afGoal[0], 0.0f) << "the landscape's middle";
  EXPECT_EQ(afGoal[2], std::round(fFit < 3000.0f ? fFit : 3000.0f));
  float afFrame[3];
  m_pCamera->GetWaterFrame(pStats->GetWaterLevel(false), afFrame);
  EXPECT_EQ(afGoal[1], afFrame[1]);
  // It follows the line up.
  const float fLow = afGoal[1];
  TickAll(30);
  ASSERT_TRUE(pBackground->IsWaterRising());
  Goal(afGoal);
  EXPECT_GT(afGoal[1], fLow + 20.0f);
  m_pCamera->GetWaterFrame(pStats->GetWaterLevel(false), afFrame);
  EXPECT_EQ(afGoal[1], afFrame[1]);

  // The rise ends: back to where the camera was, the same activity.
  TickAll(30);
  ASSERT_FALSE(pBackground->IsWaterRising());
  EXPECT_EQ(m_pCamera->GetWaterWatch(), 0);
  TickAll(120);
  Goal(afGoal);
  EXPECT_EQ(m_pCamera->GetTrackedKey(), Key(thing));
  // Tracking takes it up from the middle of the view: within the centre's
  // dead zone of where the activity was followed from.
  EXPECT_NEAR(afGoal[0], afBefore[0], 50.0f);
  EXPECT_NEAR(afGoal[1], afBefore[1], 50.0f);
  EXPECT_EQ(afGoal[2], afBefore[2]);
  EXPECT_EQ(m_pCamera->GetMoveMode(), 0);
  pBackground = nullptr;
}

TEST_F(CameraManTest, AShakeStaysInsideTheBordersAndFadesToZero) {
  const float afMin[2] = {-600.0f, -400.0f}, afMax[2] = {600.0f, 400.0f};
  m_pCamera->SetBorders(afMin, afMax);
  m_pCamera->StartShake(10.0f, 5.0f, 8.0f, 6.0f, 0.5f, 0.5f);
  for (int i = 0; i < 60; ++i) {
    Tick(1);
    float afGoal[3], afOff[3];
    Goal(afGoal);
    m_pCamera->GetShakeOffset(afOff);
    float afShaken[3] = {afGoal[0] + afOff[0], afGoal[1] + afOff[1], afGoal[2]};
    float afClamped[3] = {afShaken[0], afShaken[1], afShaken[2]};
    m_pCamera->ClampToBorders(afClamped);
    EXPECT_EQ(afClamped[0], afShaken[0]);
    EXPECT_EQ(afClamped[1], afShaken[1]);
    EXPECT_LE(std::fabs(afOff[0]), 2.0f * 10.0f + 1.0f);
  }
  float afOff[3];
  m_pCamera->GetShakeOffset(afOff);
  EXPECT_EQ(afOff[0], 0.0f);
  EXPECT_EQ(afOff[1], 0.0f);
  EXPECT_EQ(m_pCamera->GetShake().m_Phase, 0);
  // A z kick of 10 falls to about 9.333 in one tick.
  m_pCamera->SetZoomKick(10.0f);
  Tick(1);
  m_pCamera->GetShakeOffset(afOff);
  EXPECT_NEAR(afOff[2], -9.3333f, 1e-3f);
}

TEST_F(CameraManTest, NoiseHashesInThirtyTwoBitArithmetic) {
  // n(0) = 1 - ((0 - 771171059) & 0x7fffffff) / 2^30.
  EXPECT_NEAR(CameraMan::Noise(0.0f, 1.0f, 1.0f), 1.0f - 1376312589.0f / 1073741824.0f, 1e-6f);
  // At whole x the noise is n(i); i = 1: h = 8193.
  const uint32_t h = (1u << 13) ^ 1u;
  const uint32_t m = (h * (h * h * 15731u + 789221u) - 771171059u) & 0x7fffffffu;
  EXPECT_NEAR(CameraMan::Noise(1.0f, 2.0f, 1.0f), 2.0f * (1.0f - static_cast<float>(m) / 1073741824.0f), 1e-5f);
  // Half-way the two neighbours are blended equally.
  const float fHalf = CameraMan::Noise(0.5f, 1.0f, 1.0f);
  EXPECT_NEAR(fHalf, 0.5f * (CameraMan::Noise(0.0f, 1.0f, 1.0f) + CameraMan::Noise(1.0f, 1.0f, 1.0f)), 2e-3f);
}

TEST_F(CameraManTest, ANetworkIntroStartedPausedStaysActiveUntilResumedAndPastItsEnd) {
  MatchSpec::SetForceNetworkGame(true);
  m_pCamera->SetIntroCameraAnimation(0.0f, 0.0f, CameraMan::kZoom_Far, 0.0f, 800.0f, 0.0f, CameraMan::kZoom_Close,
                                     1.0f, 0.0f, true);
  Tick(300);
  EXPECT_TRUE(m_pCamera->IsIntroCamActive());
  m_pCamera->SkipIntro();  // does nothing while paused
  EXPECT_TRUE(m_pCamera->IsIntroCamPaused());
  EXPECT_TRUE(m_pCamera->IsIntroCamActive());
  m_pCamera->ResumeIntroCam();
  Tick(30);
  EXPECT_TRUE(m_pCamera->IsIntroCamActive());
  Tick(40);
  EXPECT_FALSE(m_pCamera->IsIntroCamActive());
  float afGoal[3];
  Goal(afGoal);
  EXPECT_EQ(afGoal[0], 800.0f);
  EXPECT_EQ(afGoal[2], 500.0f);
}

// Snapshots hold what the turn flow waits on: a restored intro ends on the
// same tick as the original did; a bad block is refused whole.
TEST_F(CameraManTest, ARestoredSnapshotEndsTheIntroOnTheSameTick) {
  m_pCamera->SetIntroCameraAnimation(0.0f, 0.0f, CameraMan::kZoom_Far, 0.25f, 800.0f, 0.0f, CameraMan::kZoom_Close,
                                     1.0f, 0.0f, false);
  Tick(20);
  std::vector<uint8_t> saved(m_pCamera->GetDataSize());
  ASSERT_EQ(m_pCamera->SaveData(saved.data()), saved.size());
  const uint32_t uSum = m_pCamera->GetDataChecksum();
  auto ticksToEnd = [&] {
    int n = 0;
    while (m_pCamera->IsIntroCamActive() && n < 1000) {
      Tick(1);
      ++n;
    }
    return n;
  };
  const int iFirst = ticksToEnd();
  ASSERT_GT(iFirst, 30);
  EXPECT_NE(m_pCamera->GetDataChecksum(), uSum);
  m_pCamera->RestoreData(saved.data());
  EXPECT_EQ(m_pCamera->GetDataChecksum(), uSum);
  EXPECT_TRUE(m_pCamera->IsIntroCamActive());
  EXPECT_EQ(ticksToEnd(), iFirst);
  // A bad block (move mode 7) is refused whole.
  std::vector<uint8_t> bad = saved;
  const int32_t iBadMode = 7;
  std::memcpy(bad.data() + offsetof(CameraMan::CameraFlowLd, m_MoveMode), &iBadMode, sizeof(iBadMode));
  const uint32_t uNow = m_pCamera->GetDataChecksum();
  m_pCamera->RestoreData(bad.data());
  EXPECT_EQ(m_pCamera->GetDataChecksum(), uNow);
}

// Drawing reads the camera and never changes it: a run drawn every tick, one
// drawn every third tick and a headless one place the camera identically.
TEST_F(CameraManTest, TheCameraIsTheSameTickByTickWhetherDrawnOrHeadless) {
  std::vector<std::vector<uint8_t>> runs[3];
  PositionThing walker(0.0f, 0.0f), shell(0.0f, 0.0f);  // the same handles in every run
  for (int iRun = 0; iRun < 3; ++iRun) {
    TearDown();
    SetUp();
    walker.m_X = 0.0f, walker.m_Y = 0.0f;
    shell.m_X = -300.0f, shell.m_Y = 100.0f;
    Add(walker, Interest::kInterest_ZarnMoving);
    const int32_t hShell = Add(shell, Interest::kInterest_VeryLow);
    m_pCamera->StartShake(10.0f, 5.0f, 8.0f, 6.0f, 1.0f, 1.0f);
    for (int i = 0; i < 600; ++i) {
      walker.m_X += 7.0f;
      shell.m_Y -= 3.0f;
      if (i == 200) m_pActivities->SetInterest(hShell, Interest::kInterest_Max);
      if (i == 400) m_pCamera->SetZoom(2500.0f);
      Tick(1);
      if ((iRun == 1) || (iRun == 2 && i % 3 == 2)) m_pCamera->GraphicalUpdate(0.0f);
      const auto* pBytes = reinterpret_cast<const uint8_t*>(&m_pCamera->GetData());
      runs[iRun].emplace_back(pBytes, pBytes + sizeof(CameraMan::CameraLd));
    }
  }
  // The first byte where a drawn run differs, or -1.
  auto firstDifference = [](const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    for (size_t j = 0; j < a.size(); ++j)
      if (a[j] != b[j]) return static_cast<int>(j);
    return -1;
  };
  for (int i = 0; i < 600; ++i) {
    ASSERT_EQ(firstDifference(runs[1][i], runs[0][i]), -1) << "tick " << i;
    ASSERT_EQ(firstDifference(runs[2][i], runs[0][i]), -1) << "tick " << i;
  }
}

// An instant replay saves the shake and modes, plays over them, and puts
// back either the saved state or the state it interrupted.
TEST_F(CameraManTest, TheReplaySaveAreasSwapTheShakeAndModes) {
  m_pCamera->StartShake(10.0f, 5.0f, 8.0f, 6.0f, 1.0f, 1.0f);
  m_pCamera->SaveReplayState();
  m_pCamera->StartShake(1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f);
  m_pCamera->SetTrackingSelection(2);
  m_pCamera->RestoreReplayState();
  EXPECT_EQ(m_pCamera->GetShake().m_Magnitude[0], 10.0f);
  EXPECT_EQ(m_pCamera->GetTrackingSelection(), 1);
  m_pCamera->RestoreReplayShake();
  EXPECT_EQ(m_pCamera->GetShake().m_Magnitude[0], 1.0f);
  EXPECT_EQ(m_pCamera->GetTrackingSelection(), 2);
}

// In a cavern the view also stays inside the landscape's sides and top,
// measured on the view the last tick placed; from below the borders alone
// bound it, as in the open.
TEST_F(CameraManTest, ACavernKeepsTheViewInsideTheLandscapesSidesAndTop) {
  WS_WorldInfo& info = WS_System::GetInstance()->GetWorldInfo();
  const bool bSavedFlag = info.m_bIsCavern, bSavedOverride = info.m_bIsCavernOverridden;
  float afSavedBounds[4];
  std::memcpy(afSavedBounds, info.m_WorldBounds, sizeof(afSavedBounds));
  const float afLand[4] = {-1000.0f, 800.0f, 1000.0f, -600.0f};  // left, top, right, bottom
  std::memcpy(info.m_WorldBounds, afLand, sizeof(afLand));
  float w00[2], w11[2], wc[2];
  const float n00[2] = {0.0f, 0.0f}, n11[2] = {1.0f, 1.0f}, nc[2] = {0.5f, 0.5f};
  const CameraView view = m_pCamera->GetLogicalView();
  ASSERT_TRUE(CCoordinateTransformation::NormalisedToWorld(view, n00, w00));
  ASSERT_TRUE(CCoordinateTransformation::NormalisedToWorld(view, n11, w11));
  ASSERT_TRUE(CCoordinateTransformation::NormalisedToWorld(view, nc, wc));
  const float fMaxX = afLand[2] - (w11[0] - wc[0]), fMinX = afLand[0] + (wc[0] - w00[0]);
  const float fMaxY = afLand[1] - (w11[1] - wc[1]);
  ASSERT_GT(fMaxX, fMinX);
  struct Case {
    bool bCavern;
    float afIn[2];
    float afWant[2];  // NaN: as the open clamp gives it
  };
  const float kOpen = std::nanf("");
  const Case kCases[] = {
      {true, {4000.0f, 0.0f}, {fMaxX, 0.0f}},     {true, {-4000.0f, 0.0f}, {fMinX, 0.0f}},
      {true, {0.0f, 2900.0f}, {0.0f, fMaxY}},     {true, {0.0f, -2900.0f}, {0.0f, kOpen}},
      {true, {100.0f, -100.0f}, {100.0f, -100.0f}}, {false, {4000.0f, 2900.0f}, {kOpen, kOpen}},
  };
  for (const Case& c : kCases) {
    info.m_bIsCavernOverridden = true;
    info.m_bIsCavern = c.bCavern;
    QebPtr<LandscapeMan> pLand = new LandscapeMan;
    pLand->Initialize();
    ASSERT_EQ(pLand->IsCavern(), c.bCavern);
    float afPoint[3] = {c.afIn[0], c.afIn[1], 1000.0f};
    m_pCamera->ClampToBorders(afPoint);
    pLand = nullptr;
    float afOpen[3] = {c.afIn[0], c.afIn[1], 1000.0f};
    m_pCamera->ClampToBorders(afOpen);  // no landscape manager: the borders only
    for (int i = 0; i < 2; ++i) {
      const float fWant = std::isnan(c.afWant[i]) ? afOpen[i] : c.afWant[i];
      EXPECT_NEAR(afPoint[i], fWant, 0.5f) << c.afIn[0] << ", " << c.afIn[1] << " axis " << i;
      EXPECT_EQ(afPoint[i], std::round(afPoint[i]));
    }
  }
  info.m_bIsCavern = bSavedFlag;
  info.m_bIsCavernOverridden = bSavedOverride;
  std::memcpy(info.m_WorldBounds, afSavedBounds, sizeof(afSavedBounds));
}

// Fitted to a world, the close distance shows the view width's worth of
// landscape pixels; without a legacy landscape the tweak stays.
TEST_F(CameraManTest, TheWorldSetsTheCloseDistanceFromTheLandscapesScale) {
  m_pCamera->SetUpWorld();
  EXPECT_EQ(m_pCamera->GetCloseDistance(), 500.0f);
  QebPtr<LegacyLandscape> pLegacy = new LegacyLandscape;
  pLegacy->Initialize();
  m_pCamera->SetUpWorld();
  const float fWant = GameApp::kViewWidth * pLegacy->GetScaleX() * 0.5f / std::tan(GameApp::kFrustumHalfWidth);
  EXPECT_NEAR(m_pCamera->GetCloseDistance(), fWant, 1e-2f);
  EXPECT_NEAR(m_pCamera->GetCloseDistance(), 2171.9f, 1.0f);
  pLegacy = nullptr;
}

TEST_F(CameraManTest, BadTweaksAreReplacedByTheNearestSaneValue) {
  GameOptions::SetFloat("Camera.Zoom.CloseDistance", 900.0f);
  GameOptions::SetFloat("Camera.Zoom.FarDistance", 800.0f);
  GameOptions::SetFloat("Camera.Zoom.AnimTime", 0.0f);
  GameOptions::SetFloat("Camera.LerpSpeed.BorderTracking", std::nanf(""));
  CameraMan::Tweaks t;
  EXPECT_GE(CameraMan::ReadTweaks(t), 3u);
  EXPECT_GT(t.m_FarDistance, t.m_CloseDistance);
  EXPECT_GT(t.m_AnimTime, 0.0f);
  EXPECT_TRUE(std::isfinite(t.m_LerpBorder));
}

}  // namespace

namespace {

// The camera proxy runs the camera's updates only while the camera is active.
TEST_F(CameraManTest, TheCameraProxyForwardsOnlyWhileTheCameraIsActive) {
  QebPtr<CameraProxy> pProxy(new CameraProxy);
  PositionThing thing(100.0f, 0.0f);
  Add(thing, Interest::kInterest_High);
  m_pCamera->Suspend();  // task flag bit 0 clear
  ASSERT_EQ(m_pCamera->GetFlags() & TaskObject::kActive, 0);
  for (int i = 0; i < 5; ++i) {
    m_fTime += kCameraManTestStep;
    m_pActivities->LogicUpdate(m_fTime);
    pProxy->LogicUpdate(m_fTime);
    pProxy->GraphicalUpdate(m_fTime);
  }
  EXPECT_NE(m_pCamera->GetTrackedKey(), Key(thing));
  m_pCamera->Resume();
  for (int i = 0; i < 5; ++i) {
    m_fTime += kCameraManTestStep;
    m_pActivities->LogicUpdate(m_fTime);
    pProxy->LogicUpdate(m_fTime);
  }
  EXPECT_EQ(m_pCamera->GetTrackedKey(), Key(thing));
}

}  // namespace

namespace {

// The player's inputs, fed as the logical input tree delivers them, with
// device settings that make the speeds easy to read: full blends, and no
// growth of the speed with the distance.
class CameraManInputTest : public CameraManTest {
 protected:
  void SetUp() override {
    CameraManTest::SetUp();
    for (const char* psz : CameraMan::kInputNames)
      if (InputSystem::FindChannel(psz) < 0) InputSystem::AddChannel(psz);
    GameOptions::SetFloat("Camera.Zoom.TrackMultiplier", 0.0f);
    GameOptions::SetFloat("Camera.Zoom.InputFactorPC", 2.0f);
    GameOptions::SetFloat("Camera.Zoom.ToggleThresholdDistance", 800.0f);
    GameOptions::SetFloat("Camera.IntroCameraInputIgnoreTime", 0.5f);
    for (const char* pszDevice : {"Mouse", "StickPC", "Keyboard"}) {
      const std::string strBase = std::string("Camera.Input.") + pszDevice + ".";
      GameOptions::SetFloat((strBase + "MoveSpeed").c_str(), 40.0f);
      GameOptions::SetFloat((strBase + "AccelerationFactor").c_str(), 1.0f);
      GameOptions::SetFloat((strBase + "DecelerationFactor").c_str(), 1.0f);
    }
    m_pCamera = nullptr;
    m_pCamera = new CameraMan;
    const float afMin[2] = {-5000.0f, -3000.0f}, afMax[2] = {5000.0f, 3000.0f};
    m_pCamera->SetBorders(afMin, afMax);
    const float afStart[3] = {0.0f, 0.0f, 1000.0f};
    m_pCamera->SetGoal(afStart);
  }
  void Send(int32_t iKind, const char* pszInput, float fValue = 0.0f) {
    LogicalGuiInput::Event e;
    e.m_Kind = iKind;
    e.m_Channel = pszInput != nullptr ? InputSystem::FindChannel(pszInput) : -1;
    e.m_Value = fValue;
    m_pCamera->HandleInputEvent(e);
  }
  // One routed tick: the events sent so far belong to it; the next input
  // frame starts after it.
  void Frame(int n = 1) {
    for (int i = 0; i < n; ++i) {
      Tick();
      Send(-1, nullptr);
    }
  }
  const CameraMan::CameraLd& Data() const { return m_pCamera->GetData(); }
};

TEST_F(CameraManInputTest, EventKindsMarkTheirStateBitsAndANewFrameKeepsOnlyTheLevels) {
  struct Case {
    int32_t iKind;
    uint8_t uFrom, uAfter;
  };
  const Case kCases[] = {
      {16, 0x00, 0x21}, {15, 0x00, 0x42}, {14, 0x00, 0x84}, {17, 0x00, 0x10},
      {18, 0x00, 0x08}, {16, 0x84, 0xA1}, {15, 0x21, 0x62}, {14, 0x42, 0xC4},
  };
  const int32_t iZoomIn = CameraMan::kIn_ZoomIn;
  for (const Case& c : kCases) {
    Send(-2, nullptr);
    // Reach the starting state through events, as the tree would.
    for (int32_t iKind : {14, 15, 16})
      if ((c.uFrom & 0x07) == (iKind == 14 ? 0x04 : iKind == 15 ? 0x02 : 0x01)) Send(iKind, "CameraZoomIn", 0.5f);
    ASSERT_EQ(m_pCamera->GetInputStateBits(iZoomIn), c.uFrom) << c.iKind;
    Send(c.iKind, "CameraZoomIn", 0.75f);
    EXPECT_EQ(m_pCamera->GetInputStateBits(iZoomIn), c.uAfter) << c.iKind << " from " << int(c.uFrom);
    EXPECT_EQ(m_pCamera->GetInputValue(iZoomIn), 0.75f);
    Send(-1, nullptr);
    EXPECT_EQ(m_pCamera->GetInputStateBits(iZoomIn), c.uAfter & 0x07);
  }
  // A plain value event leaves the state; a reset brings back the defaults,
  // the pointer at the middle of the view.
  Send(13, "PointerPosNormalisedX", 0.9f);
  EXPECT_EQ(m_pCamera->GetInputValue(CameraMan::kIn_PointerX), 0.9f);
  Send(-2, nullptr);
  EXPECT_EQ(m_pCamera->GetInputValue(CameraMan::kIn_PointerX), 0.5f);
  EXPECT_EQ(m_pCamera->GetInputValue(iZoomIn), 0.0f);
  EXPECT_EQ(m_pCamera->GetInputStateBits(iZoomIn), 0);
}

TEST_F(CameraManInputTest, ChannelsPastTheTableAndIndicesPastTheBlockReportAndTouchNothing) {
  EXPECT_EQ(CameraMan::MapChannel(InputSystem::FindChannel("CameraZoomOut")), CameraMan::kIn_ZoomOut);
  EXPECT_EQ(CameraMan::MapChannel(InputSystem::FindChannel("AnyInput")), CameraMan::kIn_AnyInput);
  Send(-2, nullptr);
  const CameraMan::CameraInput before = Data().m_Input;
  QebAssertCapture asserts;
  for (int32_t iChannel : {124, 125, 126, -1}) {
    LogicalGuiInput::Event e;
    e.m_Kind = 16;
    e.m_Channel = iChannel;
    e.m_Value = 1.0f;
    m_pCamera->HandleInputEvent(e);
  }
  EXPECT_EQ(std::memcmp(&before, &Data().m_Input, sizeof(before)), 0);
  EXPECT_EQ(asserts.Count(), 4u);
  EXPECT_TRUE(asserts.HasExpression("Invalid Channel"));
  asserts.Clear();
  EXPECT_EQ(m_pCamera->GetInputValue(CameraMan::kNumInputs), 0.0f);
  EXPECT_EQ(m_pCamera->GetInputStateBits(-1), 0);
  EXPECT_EQ(asserts.Count(), 2u);
}

// Input values arrive from devices, the computer player and replays: one
// off the number line or past any device's reach is held, so the camera's
// speed and goal stay finite.
TEST_F(CameraManInputTest, InputValuesOffTheNumberLineOrPastAnyDeviceAreHeld) {
  const float kInf = std::numeric_limits<float>::infinity();
  struct Case {
    float fSent, fHeld;
  };
  const Case kCases[] = {{std::nanf(""), 0.0f}, {kInf, 0.0f}, {-kInf, 0.0f},
                         {1.0e30f, 65536.0f},  {-1.0e30f, -65536.0f}, {0.75f, 0.75f}};
  for (const Case& c : kCases) {
    Send(-2, nullptr);
    Send(13, "CameraAxisX", c.fSent);
    EXPECT_EQ(m_pCamera->GetInputValue(CameraMan::kIn_AxisX), c.fHeld) << c.fSent;
    Frame();
    float afGoal[3];
    m_pCamera->GetGoalPosition(afGoal);
    EXPECT_TRUE(std::isfinite(afGoal[0]) && std::isfinite(Data().m_Velocity[0])) << c.fSent;
  }
}

TEST_F(CameraManInputTest, AStickMovesPastTheDeadZoneAtAnEighthOfItsSpeed) {
  struct Case {
    float fAxis, fVelocity;
  };
  // MoveSpeed 40 at the resting ramp factor 1/8.
  const Case kCases[] = {{0.2f, 0.0f}, {-0.2f, 0.0f}, {0.21f, 40.0f * 0.21f * 0.125f}, {-0.45f, 40.0f * -0.45f * 0.125f}};
  for (const Case& c : kCases) {
    Send(-2, nullptr);
    Send(13, "CameraAxisX", 0.0f);
    Frame(2);  // the ramp settles at rest
    Send(13, "CameraAxisX", c.fAxis);
    Frame();
    EXPECT_FLOAT_EQ(Data().m_Velocity[0], c.fVelocity) << c.fAxis;
    EXPECT_EQ(Data().m_StickControl, c.fVelocity != 0.0f ? 1 : 0) << c.fAxis;
  }
  EXPECT_EQ(m_pCamera->GetInputDevice(), CameraMan::kDevice_Stick);
}

TEST_F(CameraManInputTest, TheStickRampSpansAThousandSecondsOfLogicalTimeAndReversesFromWhereItIs) {
  Send(13, "CameraAxisY", 0.6f);
  Frame(2);
  EXPECT_EQ(Data().m_StickState, 1);
  EXPECT_FLOAT_EQ(Data().m_StickFactor, 0.125f);
  Frame(500 * 60);
  EXPECT_NEAR(Data().m_StickFactor, 0.5625f, 0.005f);
  // Released half-way: the factor falls from where it stood.
  Send(13, "CameraAxisY", 0.0f);
  Frame(2);
  EXPECT_EQ(Data().m_StickState, -1);
  EXPECT_NEAR(Data().m_StickFactor, 0.5625f, 0.005f);
  Frame(100 * 60);
  EXPECT_NEAR(Data().m_StickFactor, 0.475f, 0.005f);
  // Deflected again, it rises to full after the rest of the span.
  Send(13, "CameraAxisY", 0.6f);
  Frame(610 * 60);
  EXPECT_EQ(Data().m_StickState, 2);
  EXPECT_EQ(Data().m_StickFactor, 1.0f);
  EXPECT_FLOAT_EQ(Data().m_Velocity[1], 40.0f * 0.6f);
}

TEST_F(CameraManInputTest, AMouseDragIsSmoothedAndASmallOneEndsManualControl) {
  Send(13, "PointerDeltaX", 10.0f);
  Send(13, "PointerDeltaY", 5.0f);
  Frame();
  EXPECT_EQ(Data().m_ManualControl, 1);
  EXPECT_EQ(m_pCamera->GetInputDevice(), CameraMan::kDevice_Mouse);
  // 0.19999999 of the delta (the stored delta is 0), y up the screen.
  EXPECT_FLOAT_EQ(Data().m_Velocity[0], 40.0f * 10.0f * 0.19999999f);
  EXPECT_FLOAT_EQ(Data().m_Velocity[1], -40.0f * 5.0f * 0.19999999f);
  float afGoal[3];
  Goal(afGoal);
  EXPECT_NEAR(afGoal[0], 80.0f, 1.0f);
  Send(13, "PointerDeltaX", 4.0f);
  Send(13, "PointerDeltaY", 0.0f);
  Frame();
  EXPECT_EQ(Data().m_ManualControl, 0);
}

TEST_F(CameraManInputTest, HoldingZoomInHalvesTheTargetEachTickDownToClose) {
  Send(14, "CameraZoomIn", 1.0f);
  const float kTargets[] = {1500.0f, 750.0f, 500.0f, 500.0f};
  for (float fTarget : kTargets) {
    Frame();
    EXPECT_EQ(Data().m_Requested[2], fTarget);
    // A zoom request is the player's control of the camera.
    if (fTarget == kTargets[0]) {
      EXPECT_EQ(Data().m_ManualControl, 1);
    }
  }
  Send(14, "CameraZoomIn", 0.0f);
  Send(14, "CameraZoomOut", 1.0f);
  Frame();
  EXPECT_EQ(Data().m_Requested[2], 1000.0f);
}

TEST_F(CameraManInputTest, TheZoomToggleGoesToCloseAboveTheThresholdElseToFarAndConsumesTheInputs) {
  Send(13, "CameraAxisX", 0.9f);
  Send(16, "CameraZoomToggle", 1.0f);
  Frame();
  EXPECT_EQ(Data().m_Requested[2], 500.0f);
  EXPECT_EQ(m_pCamera->GetInputValue(CameraMan::kIn_AxisX), 0.0f);
  EXPECT_EQ(m_pCamera->GetInputStateBits(CameraMan::kIn_ZoomToggle), 0);
  EXPECT_EQ(m_pCamera->GetMoveAxis(2).m_Duration, 0.5f);
  Frame(40);
  float afGoal[3];
  Goal(afGoal);
  EXPECT_EQ(afGoal[2], 500.0f);
  Send(16, "CameraZoomToggle", 1.0f);
  Frame();
  EXPECT_EQ(Data().m_Requested[2], 3000.0f);
}

// "AnyInput" once the ignore time has run: in a local game it skips the
// intro (the replay carries the skip), so the turn can open at once; in a
// network game, whose input frame does not carry the skip, it takes only the
// intro's view from logic (never a paused intro's): the camera stops where it
// stands, and the intro, which the turn's opening waits on, runs out as logic
// has it.
TEST_F(CameraManInputTest, AnyInputSkipsALocalIntroAndTakesANetworkIntrosViewOnceTheIgnoreTimeHasRun) {
  for (bool bNetwork : {false, true}) {
    SCOPED_TRACE(bNetwork ? "network" : "local");
    MatchSpec::SetForceNetworkGame(bNetwork);
    m_pCamera->SetIntroCameraAnimation(0.0f, 0.0f, CameraMan::kZoom_Far, 0.0f, 800.0f, 0.0f, CameraMan::kZoom_Close,
                                       20.0f, 0.0f, bNetwork);
    m_pCamera->StartIntroInputIgnore();
    Send(16, "AnyInput", 1.0f);
    Frame();
    EXPECT_FALSE(m_pCamera->IsMoveAxisHeld(0)) << "inside the ignore time";
    EXPECT_TRUE(m_pCamera->IsIntroCamActive()) << "inside the ignore time";
    Frame(30);
    Send(16, "AnyInput", 1.0f);
    Frame();
    if (!bNetwork) {
      EXPECT_FALSE(m_pCamera->IsIntroCamActive()) << "a local intro is skipped";
      for (int a = 0; a < 3; ++a) EXPECT_FALSE(m_pCamera->IsMoveAxisHeld(a)) << a;
      continue;
    }
    EXPECT_TRUE(m_pCamera->IsIntroCamActive());
    for (int a = 0; a < 3; ++a) EXPECT_FALSE(m_pCamera->IsMoveAxisHeld(a)) << "a paused network intro: " << a;
    m_pCamera->ResumeIntroCam();
    Send(16, "AnyInput", 1.0f);
    Frame();
    EXPECT_TRUE(m_pCamera->IsMoveAxisHeld(2)) << "a running network intro's view is the player's";
    float afHeld[3], afLater[3];
    Goal(afHeld);
    Frame(60);
    Goal(afLater);
    for (int a = 0; a < 3; ++a) EXPECT_EQ(afLater[a], afHeld[a]) << a;
    EXPECT_TRUE(m_pCamera->IsIntroCamActive());
    // Logic's skip ends the move (a network intro's end is its end time).
    m_pCamera->SkipIntro();
    Frame();
    EXPECT_TRUE(m_pCamera->IsIntroCamActive());
    EXPECT_FALSE(m_pCamera->IsMoveAxisHeld(0)) << "the move's end gives the view back";
  }
  MatchSpec::SetForceNetworkGame(false);
}

// A zoom during a local intro skips it as a key does, once the ignore time
// has run; the zoom itself is then the player's own.
TEST_F(CameraManInputTest, AZoomDuringALocalIntroSkipsIt) {
  MatchSpec::SetForceNetworkGame(false);
  for (const char* pszZoom : {"CameraZoomIn", "CameraZoomOut"}) {
    SCOPED_TRACE(pszZoom);
    m_pCamera->SetIntroCameraAnimation(0.0f, 0.0f, CameraMan::kZoom_Far, 0.0f, 800.0f, 0.0f, CameraMan::kZoom_Close,
                                       20.0f, 0.0f, false);
    m_pCamera->StartIntroInputIgnore();
    Send(14, pszZoom, 1.0f);
    Frame();
    EXPECT_TRUE(m_pCamera->IsIntroCamActive()) << "inside the ignore time";
    Send(13, pszZoom, 0.0f);
    Frame(30);
    EXPECT_TRUE(m_pCamera->IsIntroCamActive());
    Send(14, pszZoom, 1.0f);
    Frame();
    EXPECT_FALSE(m_pCamera->IsIntroCamActive());
    Send(13, pszZoom, 0.0f);
  }
}

// The player's camera input reaches neither replays nor peers, so what
// snapshots carry of a move logic started (its mode, axes and timing, and the
// intro's flags) never changes from it: a drag during logic's move, "AnyInput"
// and a zoom during the intro each leave the block tick for tick as a run
// without input has it, and the move ends on the same tick. Only the view is
// the player's.
class CameraManLogicMoveTest : public CameraManInputTest {
 protected:
  void Fresh() {
    m_pCamera = nullptr;
    m_pCamera = new CameraMan;
    const float afMin[2] = {-5000.0f, -3000.0f}, afMax[2] = {5000.0f, 3000.0f};
    m_pCamera->SetBorders(afMin, afMax);
    const float afStart[3] = {0.0f, 0.0f, 1000.0f};
    m_pCamera->SetGoal(afStart);
    m_fTime = 1.0f;
  }
  struct Trace {
    std::vector<uint32_t> sums;
    std::vector<std::vector<uint8_t>> blocks;
    std::vector<bool> intro;
    std::vector<std::array<float, 3>> goals;
  };
};

TEST_F(CameraManLogicMoveTest, ThePlayersInputDuringLogicsMoveLeavesTheSnapshotAsLogicHasIt) {
  enum Start { kMove, kIntro };
  struct Case {
    const char* pszWhat;
    Start eStart;
    const char* pszInput;
    int32_t iKind;
    float fValue;
    bool bHoldsAll;  // else x and y
    bool bStands;    // the view stops where it is
    // A key or a zoom skips a local intro (the replay carries that); only a
    // network game leaves it to logic.
    bool bNetwork = false;
  } const kCases[] = {
      {"a drag during logic's move", kMove, "PointerDeltaX", 13, 30.0f, false, false},
      {"a drag during the intro", kIntro, "PointerDeltaX", 13, 30.0f, true, false},
      {"AnyInput during a network intro", kIntro, "AnyInput", 16, 1.0f, true, true, true},
      {"a zoom during a network intro", kIntro, "CameraZoomIn", 14, 1.0f, true, true, true},
      {"a zoom during logic's move", kMove, "CameraZoomOut", 14, 1.0f, true, true},
      {"the zoom toggle during logic's move", kMove, "CameraZoomToggle", 16, 1.0f, true, true},
  };
  constexpr int kInputTick = 40, kInputTicks = 10, kTicks = 200;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.pszWhat);
    Trace traces[2];
    MatchSpec::SetForceNetworkGame(c.bNetwork);
    for (int iRun = 0; iRun < 2; ++iRun) {
      Fresh();
      if (c.eStart == kMove) {
        const float afFrom[3] = {0.0f, 0.0f, 1000.0f}, afTo[3] = {800.0f, 400.0f, 1500.0f};
        m_pCamera->StartCameraMove(afFrom, afTo, 2.0f, 0.0f);
      } else {
        m_pCamera->SetIntroCameraAnimation(0.0f, 0.0f, CameraMan::kZoom_Far, 0.25f, 800.0f, 400.0f,
                                           CameraMan::kZoom_Close, 2.0f, 0.0f, false);
        m_pCamera->StartIntroInputIgnore();
      }
      Trace& t = traces[iRun];
      for (int i = 0; i < kTicks; ++i) {
        const bool bInput = iRun == 1 && i >= kInputTick && i < kInputTick + kInputTicks;
        if (bInput) Send(c.iKind, c.pszInput, c.fValue);
        if (iRun == 1 && i == kInputTick + kInputTicks) Send(13, c.pszInput, 0.0f);
        Frame();
        std::vector<uint8_t> block(m_pCamera->GetDataSize());
        m_pCamera->SaveData(block.data());
        t.blocks.push_back(std::move(block));
        t.sums.push_back(m_pCamera->GetDataChecksum());
        t.intro.push_back(m_pCamera->IsIntroCamActive());
        float afGoal[3];
        Goal(afGoal);
        t.goals.push_back({afGoal[0], afGoal[1], afGoal[2]});
        if (iRun == 1 && i == kInputTick + kInputTicks - 1) {
          ASSERT_NE(m_pCamera->GetMoveMode(), 0) << "the move outlasts the input";
          for (int a = 0; a < 3; ++a) EXPECT_EQ(m_pCamera->IsMoveAxisHeld(a), a < 2 || c.bHoldsAll) << a;
        }
      }
      EXPECT_EQ(m_pCamera->GetMoveMode(), 0) << "the move has ended";
      EXPECT_FALSE(m_pCamera->IsMoveAxisHeld(0));
    }
    for (int i = 0; i < kTicks; ++i) {
      ASSERT_EQ(traces[1].sums[i], traces[0].sums[i]) << "tick " << i;
      ASSERT_EQ(traces[1].blocks[i], traces[0].blocks[i]) << "tick " << i;
      ASSERT_EQ(traces[1].intro[i], traces[0].intro[i]) << "tick " << i;
    }
    // The view was the player's: it left logic's path with the input, and
    // stood still where the input stops it.
    const int iHeld = kInputTick + kInputTicks - 1;
    EXPECT_NE(traces[1].goals[iHeld], traces[0].goals[iHeld]);
    if (c.bStands) {
      EXPECT_EQ(traces[1].goals[iHeld + 20], traces[1].goals[iHeld]);
    } else {
      EXPECT_GT(traces[1].goals[iHeld][0], traces[0].goals[iHeld][0] + 100.0f) << "dragged to the right";
      // Logic's zoom goes on when the player holds only x and y.
      EXPECT_EQ(traces[1].goals[iHeld + 20][2], c.bHoldsAll ? traces[1].goals[iHeld][2] : traces[0].goals[iHeld + 20][2]);
    }
  }
}

TEST_F(CameraManInputTest, InputSettingsTakeTheSensitivityAndReplaceBadValuesWithTheirDefaults) {
  GameOptions::SetFloat("?PadCameraSensitivity04", 2.0f);
  GameOptions::SetFloat("?MouseCameraSensitivity04", 0.5f);
  EXPECT_EQ(m_pCamera->ReadInputSettings(), 0u);
  EXPECT_EQ(m_pCamera->GetDeviceSettings(CameraMan::kDevice_Stick).m_MoveSpeed, 80.0f);
  EXPECT_EQ(m_pCamera->GetDeviceSettings(CameraMan::kDevice_Mouse).m_MoveSpeed, 20.0f);
  EXPECT_EQ(m_pCamera->GetDeviceSettings(CameraMan::kDevice_Keyboard).m_MoveSpeed, 40.0f);
  // Each bad value is reported once and replaced by the built-in default.
  GameOptions::SetFloat("Camera.Input.Keyboard.MoveSpeed", std::nanf(""));
  GameOptions::SetFloat("Camera.Input.Keyboard.AccelerationFactor", 0.0f);
  GameOptions::SetFloat("Camera.Input.Keyboard.DecelerationFactor", -1.0f);
  GameOptions::SetFloat("Camera.Input.Mouse.AccelerationFactor", 3.0f);
  GameOptions::SetFloat("?PadCameraSensitivity04", -2.0f);
  EXPECT_EQ(m_pCamera->ReadInputSettings(), 5u);
  const CameraMan::DeviceSettings& k = m_pCamera->GetDeviceSettings(CameraMan::kDevice_Keyboard);
  EXPECT_GT(k.m_MoveSpeed, 0.0f);
  EXPECT_GT(k.m_AccelerationFactor, 0.0f);
  EXPECT_LE(k.m_AccelerationFactor, 1.0f);
  EXPECT_GT(k.m_DecelerationFactor, 0.0f);
  EXPECT_LE(m_pCamera->GetDeviceSettings(CameraMan::kDevice_Mouse).m_AccelerationFactor, 1.0f);
  EXPECT_EQ(m_pCamera->GetDeviceSettings(CameraMan::kDevice_Stick).m_MoveSpeed, 40.0f);
  // Driving with the replaced values keeps the camera finite.
  Send(14, "CameraTrackRight", 1.0f);
  Frame(10);
  EXPECT_TRUE(std::isfinite(Data().m_Goal[0]));
  EXPECT_GT(Data().m_Goal[0], 0.0f);
}

}  // namespace

namespace {

// The camera joins the camera node of the logical input tree: an input
// event entering the tree where the GUI delivers it climbs to the camera.
TEST_F(CameraManInputTest, InputEnteringTheTreeReachesTheCameraThroughItsNode) {
  LogicalGuiInput::Initialise();
  m_pCamera = nullptr;
  m_pCamera = new CameraMan;
  EXPECT_TRUE(LogicalGuiInput::IsInNode(LogicalGuiInput::kNode_CameraMan, "CameraMan", 0));
  // The camera reads the event and leaves it to the receivers above it.
  EXPECT_FALSE(logicalinputtest::SendInput(14, InputSystem::FindChannel("CameraZoomIn"), 1.0f));
  EXPECT_EQ(m_pCamera->GetInputValue(CameraMan::kIn_ZoomIn), 1.0f);
  EXPECT_EQ(m_pCamera->GetInputStateBits(CameraMan::kIn_ZoomIn), 0x84);
  logicalinputtest::SendToEveryNode(LogicalGuiInput::kLogicalEvent_Update);
  EXPECT_EQ(m_pCamera->GetInputStateBits(CameraMan::kIn_ZoomIn), 0x04);
  // A manager that goes leaves no handler behind.
  m_pCamera = nullptr;
  EXPECT_FALSE(LogicalGuiInput::IsRegistered("CameraMan", 0));
  LogicalGuiInput::Shutdown();
  m_pCamera = new CameraMan;
}

}  // namespace

namespace {

// The player's camera input is this machine's own (replays and peers do
// not carry it): the move a zoom starts leaves the snapshot's move fields
// as logic had them, through the move and after it, until logic starts a
// move of its own, which snapshots hold again. A restore gives the logic's
// move back.
class CameraManPlayerMoveTest : public CameraManInputTest {
 protected:
  std::vector<uint8_t> Block() {
    std::vector<uint8_t> v(m_pCamera->GetDataSize());
    m_pCamera->SaveData(v.data());
    return v;
  }
};

TEST_F(CameraManPlayerMoveTest, ThePlayersZoomLeavesTheSnapshotAsLogicHadIt) {
  Tick(2);
  const uint32_t uBefore = m_pCamera->GetDataChecksum();
  const std::vector<uint8_t> before = Block();
  Send(14, "CameraZoomIn", 1.0f);
  Frame();
  Send(14, "CameraZoomIn", 0.0f);
  ASSERT_TRUE(m_pCamera->IsPlayerMove());
  ASSERT_NE(m_pCamera->GetMoveMode(), 0);
  for (int i = 0; i < 60; ++i) {
    Tick(1);
    EXPECT_EQ(m_pCamera->GetDataChecksum(), uBefore) << i;
  }
  float afGoal[3];
  Goal(afGoal);
  EXPECT_EQ(afGoal[2], 1500.0f) << "the zoom moved the view";
  EXPECT_EQ(m_pCamera->GetMoveMode(), 0);
  EXPECT_EQ(Block(), before);

  // Logic's own move is in the snapshot again.
  const float afTo[3] = {800.0f, 0.0f, 1000.0f};
  m_pCamera->StartCameraMove(afGoal, afTo, 1.0f, 0.0f);
  EXPECT_FALSE(m_pCamera->IsPlayerMove());
  Tick(5);
  EXPECT_NE(m_pCamera->GetDataChecksum(), uBefore);
  EXPECT_EQ(m_pCamera->GetFlowData().m_MoveMode, 2);

  // A zoom during logic's move takes only its view; a restore of the
  // logic's block gives the view back.
  const std::vector<uint8_t> logic = Block();
  Send(14, "CameraZoomIn", 1.0f);
  Frame();
  Send(14, "CameraZoomIn", 0.0f);
  EXPECT_FALSE(m_pCamera->IsPlayerMove());
  EXPECT_TRUE(m_pCamera->IsMoveAxisHeld(2));
  m_pCamera->RestoreData(logic.data());
  EXPECT_FALSE(m_pCamera->IsMoveAxisHeld(2));
  EXPECT_EQ(Block(), logic);

  // Logic's move started while the player's zoom runs takes the move
  // machinery back: the block is the one logic had before the zoom, with
  // the new move in it, as without the zoom.
  Frame(120);
  ASSERT_EQ(m_pCamera->GetMoveMode(), 0);
  const std::vector<uint8_t> rest = Block();
  Send(14, "CameraZoomOut", 1.0f);
  Frame();
  Send(14, "CameraZoomOut", 0.0f);
  ASSERT_TRUE(m_pCamera->IsPlayerMove());
  EXPECT_EQ(Block(), rest);
  m_pCamera->ZoomOut(1.0f);
  EXPECT_FALSE(m_pCamera->IsPlayerMove());
  const CameraMan::CameraFlowLd flow = m_pCamera->GetFlowData();
  EXPECT_EQ(flow.m_MoveMode, 1);
  EXPECT_EQ(flow.m_AxisActive[0], 0);
  EXPECT_EQ(flow.m_AxisActive[2], 1);
  EXPECT_EQ(flow.m_AxisElapsed[2], 0.0f);
  EXPECT_EQ(flow.m_AxisDuration[2], 1.0f);
}

}  // namespace
