#include <gtest/gtest.h>

#include <vector>

#include "game/render/CameraMan.h"
#include "game/tasktree/TaskMan.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebPtr.h"

namespace {

// Logic updates until the intro stops animating; the count, or -1.
int TicksUntilIntroEnds(CameraMan& camera, int iBudget) {
  for (int i = 1; i <= iBudget; ++i) {
    camera.LogicUpdate(0.0f);
    if (!camera.IsIntroCameraAnimating()) return i;
  }
  return -1;
}

TEST(CameraManTest, TheIntroHoldsThenMovesOnLogicTimeAndWaitsWhilePaused) {
  QebPtr<CameraMan> pCamera(new CameraMan);
  EXPECT_EQ(CameraMan::GetInstance(), pCamera.Get());
  const float afStart[2] = {100.0f, -50.0f};
  const float afTarget[2] = {300.0f, 150.0f};
  // Half a second of hold and one second of movement.
  pCamera->SetIntroCameraAnimation(afStart, 1, 0.5f, afTarget, 2, 1.0f, 0.75f, true);
  EXPECT_TRUE(pCamera->IsIntroCameraPaused());
  for (int i = 0; i < 200; ++i) pCamera->LogicUpdate(0.0f);
  EXPECT_TRUE(pCamera->IsIntroCameraAnimating());  // paused: nothing moves
  float afPos[3];
  pCamera->GetPosition(afPos);
  EXPECT_EQ(afPos[0], 100.0f);
  EXPECT_EQ(afPos[1], -50.0f);

  pCamera->ResumeIntroCam();
  for (int i = 0; i < 29; ++i) pCamera->LogicUpdate(0.0f);
  pCamera->GetPosition(afPos);
  EXPECT_EQ(afPos[0], 100.0f) << "still holding after 29 ticks";
  for (int i = 0; i < 31; ++i) pCamera->LogicUpdate(0.0f);
  pCamera->GetPosition(afPos);
  EXPECT_NEAR(afPos[0], 200.0f, 4.0f) << "half-way after 60 ticks";
  EXPECT_NEAR(afPos[1], 50.0f, 4.0f);
  const int iRest = TicksUntilIntroEnds(*pCamera, 100);
  EXPECT_GE(iRest, 29);
  EXPECT_LE(iRest, 31);
  pCamera->GetPosition(afPos);
  EXPECT_EQ(afPos[0], 300.0f);
  EXPECT_EQ(afPos[1], 150.0f);
  EXPECT_EQ(pCamera->GetIntroAnimation().m_CustomZoom, 0.75f);
  EXPECT_EQ(pCamera->GetIntroAnimation().m_TargetZoom, 2);
}

TEST(CameraManTest, AnIntroWithoutHoldOrTimeEndsOnTheFirstUpdateAfterResuming) {
  QebPtr<CameraMan> pCamera(new CameraMan);
  const float afAt[2] = {0.0f, 0.0f};
  pCamera->SetIntroCameraAnimation(afAt, 0, 0.0f, afAt, 0, 0.0f, 0.0f, false);
  EXPECT_TRUE(pCamera->IsIntroCameraAnimating());
  EXPECT_EQ(TicksUntilIntroEnds(*pCamera, 5), 1);
}

TEST(CameraManTest, FollowingTracksTheTargetAndCentringMovesTheGoal) {
  QebPtr<CameraMan> pCamera(new CameraMan);
  pCamera->SetTarget(10.0f, 20.0f);
  float afGoal[2];
  pCamera->GetGoal(afGoal);
  EXPECT_EQ(afGoal[0], 0.0f);  // not following: the goal stays
  pCamera->CentreOnTarget();
  pCamera->GetGoal(afGoal);
  EXPECT_EQ(afGoal[0], 10.0f);
  float afPos[3];
  pCamera->LogicUpdate(0.0f);
  pCamera->GetPosition(afPos);
  EXPECT_EQ(afPos[0], 0.0f);  // the position moves only while following
  pCamera->SetFollow(true);
  pCamera->SetTarget(-5.0f, 7.0f);
  pCamera->LogicUpdate(0.0f);
  pCamera->GetPosition(afPos);
  EXPECT_EQ(afPos[0], -5.0f);
  EXPECT_EQ(afPos[1], 7.0f);
}

TEST(CameraManTest, AShakeLastsItsDurationAndFadeOff) {
  QebPtr<CameraMan> pCamera(new CameraMan);
  pCamera->StartShake(3.0f, 4.0f, 10.0f, 12.0f, 0.5f, 0.25f);
  EXPECT_EQ(pCamera->GetShake().m_Magnitude[1], 4.0f);
  EXPECT_EQ(pCamera->GetShake().m_Frequency[0], 10.0f);
  int iTicks = 0;
  while (pCamera->IsShaking() && iTicks < 1000) {
    pCamera->LogicUpdate(0.0f);
    ++iTicks;
  }
  EXPECT_GE(iTicks, 44);
  EXPECT_LE(iTicks, 46);
}

TEST(CameraManTest, TheHistoryKeepsTheLatestCallsInOrder) {
  QebPtr<CameraMan> pCamera(new CameraMan);
  pCamera->OnRoundBuilt();
  pCamera->OnRoundOpen();
  for (int i = 0; i < 100; ++i) pCamera->OnTurnStart();
  pCamera->ShowWaterRise();
  EXPECT_TRUE(pCamera->IsShowingWaterRise());
  EXPECT_EQ(pCamera->GetCallCount(CameraMan::kCall_OnTurnStart), 100u);
  EXPECT_EQ(pCamera->GetCallCount(CameraMan::kCall_OnRoundBuilt), 1u);
  std::vector<CameraMan::Call> history(CameraMan::kHistorySize + 5);
  const uint32_t n = pCamera->GetHistory(history.data(), static_cast<uint32_t>(history.size()));
  ASSERT_EQ(n, CameraMan::kHistorySize);
  EXPECT_EQ(history[n - 1], CameraMan::kCall_ShowWaterRise);
  EXPECT_EQ(history[0], CameraMan::kCall_OnTurnStart);  // the round calls fell out of the ring
  EXPECT_EQ(pCamera->FindLastCall(CameraMan::kCall_OnRoundBuilt), -1);
  EXPECT_EQ(pCamera->FindLastCall(CameraMan::kCall_ShowWaterRise), static_cast<int32_t>(n - 1));
  pCamera->OnTurnStart();  // a new turn hides the water rise
  EXPECT_FALSE(pCamera->IsShowingWaterRise());
}

TEST(CameraManTest, ASecondManagerIsReportedAndTakesOver) {
  QebPtr<CameraMan> pFirst(new CameraMan);
  QebAssertCapture capture;
  QebPtr<CameraMan> pSecond(new CameraMan);
  EXPECT_TRUE(capture.HasExpression("c_pTheInstance == 0"));
  EXPECT_EQ(CameraMan::GetInstance(), pSecond.Get());
  pSecond = nullptr;
  EXPECT_EQ(CameraMan::GetInstance(), nullptr);
}

}  // namespace

#include "game/render/NinjaRopeGraphicsMan.h"

namespace {

TEST(NinjaRopeGraphicsManTest, DrawsWhatTheRopeTableHoldsAtEachFrame) {
  QebPtr<NinjaRopeGraphicsMan> pRopes(new NinjaRopeGraphicsMan);
  EXPECT_EQ(NinjaRopeGraphicsMan::GetInstance(), pRopes.Get());
  g_RopePoints.Clear();
  ASSERT_TRUE(g_RopePoints.Add(1.0f, 2.0f));
  ASSERT_TRUE(g_RopePoints.Add(3.0f, 4.0f));
  pRopes->GraphicalUpdate(0.0f);
  EXPECT_EQ(pRopes->GetPolyline(), (std::vector<float>{1.0f, 2.0f, 3.0f, 4.0f}));
  for (uint32_t i = 2; i < RopePoints::kMaxRopePoints; ++i) ASSERT_TRUE(g_RopePoints.Add(0.0f, 0.0f));
  EXPECT_FALSE(g_RopePoints.Add(9.0f, 9.0f));  // the table holds 129 points
  pRopes->GraphicalUpdate(0.0f);
  EXPECT_EQ(pRopes->GetPolyline().size(), 2u * RopePoints::kMaxRopePoints);
  g_RopePoints.Clear();
  pRopes->GraphicalUpdate(0.0f);
  EXPECT_TRUE(pRopes->GetPolyline().empty());
}

}  // namespace
