// The instant replay's viewing sequence, tick by tick: its steps in order,
// the in-game clock it holds, the temporary peep and the menu lock it takes
// and gives back, and the ways a replay ends.
#include <gtest/gtest.h>

#include <vector>

#include "game/app/GameOptions.h"
#include "game/app/InGameTime.h"
#include "game/equipment/InGameHelper.h"
#include "game/frontend/NUI_Cache.h"
#include "game/input/UserMan.h"
#include "game/netplay/Replay.h"
#include "game/netplay/ReplayMan.h"
#include "game/render/FadeMan.h"
#include "game/tasktree/DataSnapshot.h"
#include "game/tasktree/TaskMan.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebPtr.h"

namespace {

float g_fNow = 0.0f;
float FakeNow() { return g_fNow; }

class ReplaySequenceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GameOptions::Create();
    g_fNow = 100.0f;
    FadeMan::SetClock(&FakeNow);
    Replay::SetClock(&FakeNow);
    NUI_Cache::Create();
    m_pTasks = new TaskMan;
    m_pTasks->OnTaskBirth();
    TaskMan::SetPausedQuery(&InGameTime::IsPaused);
    TaskMan::SetTickHook(TaskMan::kStep_ReplayController, &Replay::PumpStep);
    m_pFade = new FadeMan;
    m_pReplay = new ReplayMan;
    UserMan::SetPeep(kTeamPeep, true, Sibling());
    UserMan::SetTeamPeep(0, kTeamPeep);
    if (UserMan::GetPeepBinder(kTeamPeep) == nullptr) UserMan::PushBinder(kTeamPeep, false);
    // A recorded turn to play.
    ASSERT_EQ(m_pReplay->Begin(0, ReplayMan::kMode_Record), S_OK);
    for (int i = 0; i < 4; ++i) Tick();
    m_pReplay->EndTurn();
    m_iMenuLocks = InGameHelper::GetInGameMenuLockCount();
  }
  void TearDown() override {
    Replay::Abort();
    m_pReplay = nullptr;
    m_pFade = nullptr;
    TaskMan::SetTickHook(TaskMan::kStep_ReplayController, nullptr);
    TaskMan::SetPausedQuery(nullptr);
    m_pTasks = nullptr;
    NUI_Cache::Destroy();
    UserMan::Clear();
    InGameTime::ResetClock();
    FadeMan::SetClock(nullptr);
    Replay::SetClock(nullptr);
    GameOptions::Release();
  }
  // One frame: a logic tick (the sequence's step runs in it, then the
  // tick's snapshot work) and the fade's graphical update.
  void Tick() {
    g_fNow += TaskMan::kLogicStep;
    m_fEngineTime += TaskMan::kLogicStep;
    m_pTasks->LogicalUpdate(m_fEngineTime);
    DataSnapshot::ProcessToDos();
    m_pFade->GraphicalUpdate(g_fNow);
    const uint32_t uStep = Replay::GetStep();
    if (m_Steps.empty() || m_Steps.back() != uStep) m_Steps.push_back(uStep);
    // The clock runs only from the release to the fade out, and again once
    // the match put back has been checked: a tick that ran between the
    // restore and the check would make the two states differ.
    if ((uStep >= 2 && uStep <= 6) || uStep == 11 || uStep == 12) {
      EXPECT_TRUE(InGameTime::IsPaused()) << "step " << uStep;
    }
    if (uStep == 7) {
      EXPECT_FALSE(InGameTime::IsPaused());
      EXPECT_TRUE(m_pReplay->IsPlayingBack());
    }
  }
  // Ticks until the step is reached (at most a few seconds' worth).
  bool TickUntilStep(uint32_t uStep) {
    for (int i = 0; i < 1000 && Replay::GetStep() != uStep; ++i) Tick();
    return Replay::GetStep() == uStep;
  }
  void ExpectFinished() {
    EXPECT_FALSE(Replay::IsActive());
    EXPECT_EQ(Replay::GetStep(), 0u);
    EXPECT_FALSE(Replay::IsClockHeld());
    EXPECT_FALSE(InGameTime::IsPaused());
    EXPECT_FALSE(m_pReplay->IsPlayingBack());
    EXPECT_EQ(Replay::GetTempPeep(), Replay::kNoPeep);
    EXPECT_EQ(Replay::GetPreReplaySnapshot().GetSnapSize(), 0u);
    EXPECT_EQ(Replay::GetPreReplaySnapshot().GetLandSize(), 0u);
    EXPECT_EQ(InGameHelper::GetInGameMenuLockCount(), m_iMenuLocks);
    EXPECT_TRUE(NUI_Cache::GetInstance()->IsInGameShown());
    EXPECT_FALSE(UserMan::IsPlaybackRunning() && UserMan::IsPeepInPlayback(kTeamPeep));
  }

  static constexpr PeepIndex kTeamPeep = 0;
  float m_fEngineTime = 0.0f;
  int32_t m_iMenuLocks = 0;
  std::vector<uint32_t> m_Steps;
  QebPtr<TaskMan> m_pTasks;
  QebPtr<FadeMan> m_pFade;
  QebPtr<ReplayMan> m_pReplay;
};

// Ended by an interrupt (the platform's page pump, the front end's wait
// scene) or by the turn logic's skip when the replayed turn is over: every
// step runs once and in order, and everything the sequence took is given
// back.
TEST_F(ReplaySequenceTest, TheStepsRunInOrderAndEverythingIsGivenBack) {
  for (bool bInterrupt : {true, false}) {
    SCOPED_TRACE(bInterrupt ? "interrupted" : "skipped");
    m_Steps.clear();
    Replay::Start(kTeamPeep);
    EXPECT_TRUE(Replay::IsActive());
    EXPECT_TRUE(InGameTime::IsPaused());
    ASSERT_TRUE(TickUntilStep(7));
    // The viewer has a peep of their own with the team's controls; the menu
    // is locked and the in-game interface hidden while the replay plays.
    EXPECT_NE(Replay::GetTempPeep(), Replay::kNoPeep);
    EXPECT_TRUE(UserMan::IsPeepActive(Replay::GetTempPeep()));
    EXPECT_EQ(InGameHelper::GetInGameMenuLockCount(), m_iMenuLocks + 1);
    EXPECT_FALSE(NUI_Cache::GetInstance()->IsInGameShown());
    for (int i = 0; i < 30; ++i) Tick();
    EXPECT_EQ(Replay::GetStep(), 7u);  // it plays until something ends it
    if (bInterrupt)
      m_pReplay->Interrupt();
    else
      Replay::Skip();
    ASSERT_TRUE(TickUntilStep(0));
    // Step 1 runs in the first tick; every later step is where some tick
    // ended.
    EXPECT_EQ(m_Steps, (std::vector<uint32_t>{2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 0}));
    ExpectFinished();
  }
}

// The fades take their half seconds from and to black, and the replayed
// turn starts moving only half a second after it has faded in.
TEST_F(ReplaySequenceTest, TheClockIsHeldUntilTheTurnHasFadedInAndHalfASecondPassed) {
  Replay::Start(kTeamPeep);
  const float fStart = g_fNow;
  ASSERT_TRUE(TickUntilStep(3));
  EXPECT_GE(g_fNow - fStart, Replay::kFadeSeconds);  // faded to black first
  EXPECT_TRUE(m_pFade->IsColour(0.0f, 0.0f, 0.0f, 1.0f));
  ASSERT_TRUE(TickUntilStep(5));
  const float fFadedIn = g_fNow;
  ASSERT_TRUE(TickUntilStep(7));
  EXPECT_GE(g_fNow - fFadedIn, Replay::kHoldSeconds);
  EXPECT_FALSE(InGameTime::IsPaused());
  Replay::Skip();
  ASSERT_TRUE(TickUntilStep(0));
  ExpectFinished();
}

// A second start while a sequence runs is reported and changes nothing;
// a skip before anything plays still winds the sequence down.
TEST_F(ReplaySequenceTest, MisuseIsReportedAndAnEarlySkipStillFinishes) {
  QebAssertCapture asserts;
  Replay::Start(kTeamPeep);
  Tick();
  Replay::Start(kTeamPeep);
  EXPECT_TRUE(asserts.HasExpression("g_pump == 0"));
  Replay::Skip();
  Replay::Skip();  // a second skip is nothing
  ASSERT_TRUE(TickUntilStep(0));
  ExpectFinished();
}

}  // namespace
