// The in-game helper's menu lock and round state.
#include <gtest/gtest.h>

#include "game/equipment/InGameHelper.h"
#include "qeb/xbase/QebAssertCapture.h"

namespace {

TEST(InGameHelperTest, TheMenuLockCountsAndNeverGoesBelowZero) {
  QebAssertCapture asserts;
  InGameHelper::OnRoundStart();
  EXPECT_EQ(InGameHelper::GetInGameMenuLockCount(), 1);
  EXPECT_FALSE(InGameHelper::IsRoundEnded());
  InGameHelper::LockInGameMenu();
  EXPECT_EQ(InGameHelper::GetInGameMenuLockCount(), 2);
  InGameHelper::UnlockInGameMenu();
  InGameHelper::UnlockInGameMenu();
  EXPECT_FALSE(InGameHelper::IsInGameMenuLocked());
  EXPECT_EQ(asserts.Count(), 0u);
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

}  // namespace
