// The pause menu's buttons: each acts only on the user's action; resume
// gives back one pause reference of the clock; restart ends the round for a
// restart from no checkpoint, queues the effects' reset and resets the
// mission's message; surrender makes the current
// team give up at once in a local match; quit asks the scene to leave.
#include <gtest/gtest.h>

#include "common/ui/cNDS_Query.h"
#include "common/worldsystem/WS_System.h"
#include "game/app/InGameTime.h"
#include "game/effects/EffectsMan.h"
#include "game/equipment/InGameHelper.h"
#include "game/netplay/CheckpointFunctions.h"
#include "game/netplay/NetSetup.h"
#include "game/uicallbacks/nds_pause.h"
#include "tests/game/uicallbacks/fields/PanelFieldsTestSupport.h"

namespace {

using namespace NDSInterface_pause;
using panelfields_test::PanelFieldsTest;

class PauseFieldsTest : public PanelFieldsTest {
 protected:
  void TearDown() override {
    while (InGameHelper::IsPaused()) InGameHelper::SetPaused(false);
    WS_System::DestroyInstance();
    NetSetup::Destroy();
    PanelFieldsTest::TearDown();
  }
  static int Press(int (*pfn)(cNDS_Query*)) {
    cNDS_Query query;
    query.m_Flags = cNDS_Query::NDSQUERY_USER_ACTION;
    return pfn(&query);
  }
  // The scene's pause as the HUD takes it: the cache's, the world's and one
  // reference of the clock.
  static void TakePause() {
    NUI_Cache::GetInstance()->Pause();
    WS_System::GetInstance()->SetPaused(true);
    InGameHelper::SetPaused(true);
  }
  static bool IsWorldPaused() { return WS_System::GetInstance()->IsPaused(); }
};

TEST_F(PauseFieldsTest, WithoutTheUsersActionNothingHappens) {
  TakePause();
  for (int (*pfn)(cNDS_Query*) :
       {&NDSPRIMER_PauseResume, &NDSPRIMER_PauseRestart, &NDSPRIMER_PauseSurrender, &NDSPRIMER_PauseQuit}) {
    cNDS_Query query;
    EXPECT_EQ(pfn(&query), pfn == &NDSPRIMER_PauseRestart ? 0 : 1);
    EXPECT_EQ(pfn(nullptr), 1);
  }
  EXPECT_TRUE(InGameHelper::IsPaused());
  EXPECT_TRUE(NUI_Cache::GetInstance()->m_bPaused);
  EXPECT_TRUE(IsWorldPaused());
  EXPECT_TRUE(m_pTeams->IsTeamInPlay(0));
  EXPECT_FALSE(NUI_Cache::GetInstance()->m_bQuitRequested);
}

TEST_F(PauseFieldsTest, ResumeReleasesOnePauseReferenceSoAnotherHolderKeepsTheClockStopped) {
  InGameHelper::SetPaused(true);  // another holder
  TakePause();
  EXPECT_EQ(InGameTime::GetPauseRefs(), 2);
  EXPECT_EQ(Press(&NDSPRIMER_PauseResume), 1);
  EXPECT_EQ(InGameTime::GetPauseRefs(), 1);
  EXPECT_FALSE(NUI_Cache::GetInstance()->m_bPaused);
  EXPECT_FALSE(IsWorldPaused());
  EXPECT_EQ(Press(&NDSPRIMER_PauseResume), 1);
  EXPECT_FALSE(InGameHelper::IsPaused());
}

TEST_F(PauseFieldsTest, RestartOfAMissionEndsTheRoundForARestartAndSetsTheFailureTitleBack) {
  NetSetup::Create()->SetLobbyKind(NetSetup::kLobbyType_None);
  m_pEnder = new BaseRoundEnder;
  NUI_Cache* pCache = NUI_Cache::GetInstance();
  pCache->SetMissionName("Training1");
  pCache->SetFailureTitle("FE.Other");
  pCache->m_bRoundFinished = true;
  // A checkpoint held and the effects' queue empty.
  QebPtr<EffectsMan> pEffects = new EffectsMan;
  CheckpointFunctions::Reset();
  CheckpointFunctions::Take();
  ASSERT_TRUE(CheckpointFunctions::IsEntryValid(0));
  const size_t uQueued = pEffects->GetQueuedCount();
  TakePause();
  WS_System::GetInstance()->SetPaused(false);
  EXPECT_EQ(Press(&NDSPRIMER_PauseRestart), 0);
  // The world is marked paused over the restart.
  EXPECT_TRUE(IsWorldPaused());
  // The round starts again from no checkpoint, and the one-shot effects go
  // at the effects' next update.
  EXPECT_FALSE(CheckpointFunctions::IsEntryValid(0));
  EXPECT_EQ(CheckpointFunctions::GetCurrentIndex(), 2u);
  EXPECT_EQ(pEffects->GetQueuedCount(), uQueued + 1);
  EXPECT_EQ(m_pEnder->GetEndSignal(), BaseFlowEnder::kEnd_Restart);
  EXPECT_EQ(pCache->GetMissionEndMessage(), kRestartFailureTitle);
  EXPECT_TRUE(pCache->m_bNewRoundPending);
  EXPECT_FALSE(pCache->m_bRoundFinished);
  EXPECT_FALSE(pCache->m_bPaused);
  EXPECT_FALSE(InGameHelper::IsPaused());
}

TEST_F(PauseFieldsTest, SurrenderInALocalMatchTakesTheCurrentTeamOutAtOnceAndReleasesThePause) {
  m_pTurn->SetCurrentTeamIndex(1);
  TakePause();
  ASSERT_TRUE(m_pTeams->IsTeamInPlay(1));
  EXPECT_EQ(Press(&NDSPRIMER_PauseSurrender), 1);
  EXPECT_FALSE(m_pTeams->IsTeamInPlay(1));
  EXPECT_TRUE(m_pTeams->IsTeamInPlay(0));
  EXPECT_FALSE(InGameHelper::IsPaused());
  EXPECT_FALSE(IsWorldPaused());
}

TEST_F(PauseFieldsTest, QuitAsksTheSceneToLeaveTheMatch) {
  TakePause();
  EXPECT_EQ(Press(&NDSPRIMER_PauseQuit), 1);
  EXPECT_TRUE(NUI_Cache::GetInstance()->m_bQuitRequested);
  EXPECT_FALSE(IsWorldPaused());
}

}  // namespace
