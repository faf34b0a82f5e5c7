// The in-game helper's menu lock, round state, pause and fast-forward
// wrappers and its two menu requests.
#include <gtest/gtest.h>

#include "game/app/GameState.h"
#include "game/app/InGameTime.h"
#include "game/equipment/InGameHelper.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "tests/qeb/xapp/RecordingApp.h"

namespace {

// Drives the static in-game helper through the state it shares across tests: the menu lock count,
// the round flag, the pause and fast-forward counts and the pair of menu requests. That state
// outlives a test, so a test first resets or asserts the part it reads. Requests are counted, so a
// setting ends when its last holder lets go.
TEST(InGameHelperTest, TheMenuLockCountsAndNeverGoesBelowZero) {
  QebAssertCapture asserts;
  InGameHelper::OnRoundStart();
  // Starting a round itself holds one lock. The explicit lock below makes it 2, so two unlocks are
  // needed to reach 0.
  EXPECT_EQ(InGameHelper::GetInGameMenuLockCount(), 1);
  EXPECT_FALSE(InGameHelper::IsRoundEnded());
  InGameHelper::LockInGameMenu();
  EXPECT_EQ(InGameHelper::GetInGameMenuLockCount(), 2);
  InGameHelper::UnlockInGameMenu();
  InGameHelper::UnlockInGameMenu();
  EXPECT_FALSE(InGameHelper::IsInGameMenuLocked());
  EXPECT_EQ(asserts.Count(), 0u);
  // One unlock too many: the count comes back as 0, not -1, and the captured assert shows that the
  // extra call was noticed.
  InGameHelper::UnlockInGameMenu();
  EXPECT_EQ(InGameHelper::GetInGameMenuLockCount(), 0);
  EXPECT_TRUE(asserts.HasExpression("g_InGameMenuLock >= 0"));
}

TEST(InGameHelperTest, RoundState) {
  InGameHelper::OnRoundStart();
  InGameHelper::OnRoundEnd();
  EXPECT_TRUE(InGameHelper::IsRoundEnded());
  InGameHelper::ClearRoundState();
  EXPECT_FALSE(InGameHelper::IsRoundEnded());
}

TEST(InGameHelperTest, PauseWrapsTheInGameClock) {
  ASSERT_FALSE(InGameHelper::IsPaused());
  InGameHelper::SetPaused(true);
  EXPECT_TRUE(InGameHelper::IsPaused());
  InGameHelper::SetPaused(true);
  InGameHelper::SetPaused(false);
  EXPECT_TRUE(InGameHelper::IsPaused());  // counted: one pause is still held
  InGameHelper::SetPaused(false);
  EXPECT_FALSE(InGameHelper::IsPaused());
}

TEST(InGameHelperTest, FastForwardCountsRequestsAndTheTimeScaleFollows) {
  RecordingApp app;
  // The time scale is written to the registered application, so one must be set before any
  // fast-forward. It is a local, so it is unregistered before the test returns.
  QebSetApplication(&app);
  InGameTime::ResetClock();
  EXPECT_FALSE(InGameHelper::IsFastForwarding());
  EXPECT_FLOAT_EQ(InGameHelper::GetFastForwardScale(), 2.0f);
  InGameHelper::SetFastForward(true);
  EXPECT_TRUE(InGameHelper::IsFastForwarding());
  EXPECT_FLOAT_EQ(app.timeScale, 2.0f);
  InGameHelper::SetFastForward(true);
  InGameHelper::SetFastForward(false);
  EXPECT_TRUE(InGameHelper::IsFastForwarding());  // one request is still held
  EXPECT_FLOAT_EQ(app.timeScale, 2.0f);
  InGameHelper::SetFastForward(false);
  EXPECT_FALSE(InGameHelper::IsFastForwarding());
  EXPECT_FLOAT_EQ(app.timeScale, 1.0f);
  InGameTime::ResetClock();
  QebSetApplication(nullptr);
}

TEST(InGameHelperTest, TheTwoMenuRequestsClearEachOtherAndTheSignOutOneOnlyComesInAMatch) {
  GameState* pState = GameState::GetInstance();
  pState->Reset();
  InGameHelper::ClearMenuRequests();
  InGameHelper::RequestMenuFromGame();
  EXPECT_TRUE(InGameHelper::IsGameMenuRequested());
  EXPECT_FALSE(InGameHelper::IsPlatformMenuRequested());
  // Outside the match state a sign-out changes nothing.
  InGameHelper::OnPlatformSignOut();
  EXPECT_TRUE(InGameHelper::IsGameMenuRequested());
  EXPECT_FALSE(InGameHelper::IsPlatformMenuRequested());
  // RequestState leaves the current state alone until ApplyRequestedState runs, so both calls are
  // needed before a sign-out counts.
  pState->RequestState(kGameState_InMatch);
  pState->ApplyRequestedState();
  ASSERT_TRUE(pState->IsCurrentState(kGameState_InMatch));
  InGameHelper::OnPlatformSignOut();
  EXPECT_TRUE(InGameHelper::IsPlatformMenuRequested());
  EXPECT_FALSE(InGameHelper::IsGameMenuRequested());
  InGameHelper::RequestMenuFromGame();
  EXPECT_TRUE(InGameHelper::IsGameMenuRequested());
  EXPECT_FALSE(InGameHelper::IsPlatformMenuRequested());
  InGameHelper::ClearMenuRequests();
  EXPECT_FALSE(InGameHelper::IsGameMenuRequested() || InGameHelper::IsPlatformMenuRequested());
  // Still in the match, so this raises the platform request again and gives ResetMenuRequests
  // something to clear.
  InGameHelper::OnPlatformSignOut();
  InGameHelper::ResetMenuRequests();
  EXPECT_FALSE(InGameHelper::IsGameMenuRequested() || InGameHelper::IsPlatformMenuRequested());
  pState->Reset();
}

}  // namespace
