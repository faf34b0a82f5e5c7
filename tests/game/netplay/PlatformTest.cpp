#include "game/netplay/Platform.h"

#include <gtest/gtest.h>

#include "qeb/qebplatform/QebPlatformRealm.h"
#include "qeb/xbase/QebAssertCapture.h"

TEST(PlatformInviteCoda, CountsOpenMatchesAndNeverGoesBelowZero) {
  g_InviteCodaCount = 0;
  Platform::AddInviteCoda();
  Platform::AddInviteCoda();
  EXPECT_EQ(g_InviteCodaCount, 2);
  {
    QebAssertCapture capture;
    Platform::RemoveInviteCoda();
    Platform::RemoveInviteCoda();
    EXPECT_EQ(g_InviteCodaCount, 0);
    EXPECT_FALSE(capture.HasExpression("g_InviteCodaCount > 0"));
  }
  QebAssertCapture capture;
  Platform::RemoveInviteCoda();
  EXPECT_TRUE(capture.HasExpression("g_InviteCodaCount > 0"));
  EXPECT_EQ(g_InviteCodaCount, 0);
  Platform::AddInviteCoda();  // still counts from 0 after the report
  EXPECT_EQ(g_InviteCodaCount, 1);
  g_InviteCodaCount = 0;
}

TEST(PlatformConfab, EmptyUntilSetAndSharedBetweenCopies) {
  using QebPlatform::Confab;
  Platform::SetConfab(Confab());
  Confab empty = Platform::GetConfab();
  EXPECT_FALSE(empty.IsValid());
  EXPECT_FALSE(empty.IsActive());
  EXPECT_EQ(empty.GetResult(), QebPlatform::kResult_Failure);
  empty.SetResult(QebPlatform::kResult_Running);  // nothing to change
  EXPECT_FALSE(empty.IsActive());

  Platform::SetConfab(Confab::Open(QebPlatform::kResult_Pending));
  Confab copy = Platform::GetConfab();
  ASSERT_TRUE(copy.IsValid());
  struct Row {
    QebPlatform::Result eResult;
    bool bActive;
  };
  const Row kRows[] = {{QebPlatform::kResult_Pending, true},
                       {QebPlatform::kResult_Running, true},
                       {QebPlatform::kResult_Success, false},
                       {QebPlatform::kResult_Failure, false},
                       {QebPlatform::kResult_Aborted, false}};
  for (const Row& row : kRows) {
    SCOPED_TRACE(QebPlatform::GetResultName(row.eResult));
    copy.SetResult(row.eResult);
    EXPECT_EQ(Platform::GetConfab().GetResult(), row.eResult);
    EXPECT_EQ(Platform::GetConfab().IsActive(), row.bActive);
  }
  copy.Release();
  EXPECT_FALSE(copy.IsValid());
  EXPECT_TRUE(Platform::GetConfab().IsValid());  // the global handle keeps it
  Platform::SetConfab(Confab());
  EXPECT_FALSE(Platform::GetConfab().IsValid());
}

namespace {

int32_t LevelOf(const char* pszRealm) {
  return QebPlatform::RealmGetLevel(QebPlatform::RealmRegister(pszRealm));
}

}  // namespace

TEST(PlatformLifeCycle, StartsWithItsTraceLevelsAndGoesOfflineWithoutAPlatformCore) {
  QebPlatform::RealmSetAllLevels(0);
  Platform::SetLaunchLobbyId(77);
  g_InviteCodaCount = 3;
  {
    // No storage alias leads to Platform.txt here: reported, start-up goes on.
    QebAssertCapture capture;
    Platform::Initialise();
    EXPECT_TRUE(capture.HasExpression("g_Config != 0"));
  }
  EXPECT_EQ(Platform::GetConfig(), nullptr);

  struct Row {
    const char* pszRealm;
    int32_t nLevel;
  } const kRows[] = {
      {"QebPlatform::Finder", 0}, {"NetGame", 2}, {"NetSync", 2},   {"ProgressTracking", 3}, {"Network", 1},
      {"QebPlatform::Matron", 1}, {"NetTime", 1}, {"CameraMan", 3}, {"SaveGameMan", 3}};
  for (const Row& row : kRows) EXPECT_EQ(LevelOf(row.pszRealm), row.nLevel) << row.pszRealm;

  // A fresh layer: no launch lobby and no open matches; the first step ran
  // and found nothing to open the platform with.
  EXPECT_EQ(Platform::GetLaunchLobbyId(), 0u);
  EXPECT_EQ(g_InviteCodaCount, 0);
  EXPECT_TRUE(Platform::IsOffline());
  EXPECT_TRUE(Platform::IsPumpIdle());

  // The lobby of the command line is kept after the start.
  Platform::SetLaunchLobbyId(109775240951347235ull);
  Platform::Pump(true);
  EXPECT_EQ(Platform::GetLaunchLobbyId(), 109775240951347235ull);

  // Shutdown: the caller's pump loop ends at once.
  Platform::Shutdown();
  uint32_t uPumps = 0;
  while (!Platform::IsPumpIdle() && uPumps < 10) {
    Platform::Pump(false);
    ++uPumps;
  }
  EXPECT_TRUE(Platform::IsPumpIdle());
  EXPECT_EQ(uPumps, 0u);
  QebPlatform::RealmSetAllLevels(0);
}

TEST(PlatformUiLock, PairsAreReportedWhenBrokenAndAStartClearsTheLock) {
  QebAssertCapture capture;
  Platform::LockUi();
  EXPECT_TRUE(Platform::IsUiLocked());
  Platform::LockUi();  // a transition inside a transition
  EXPECT_TRUE(capture.HasExpression("!g_UiLock"));
  EXPECT_TRUE(Platform::IsUiLocked());
  Platform::UnlockUi();
  EXPECT_FALSE(Platform::IsUiLocked());
  Platform::UnlockUi();
  EXPECT_EQ(capture.Count(), 2u);  // the unmatched unlock too
  EXPECT_FALSE(Platform::IsUiLocked());

  Platform::LockUi();
  Platform::Initialise();  // a fresh layer
  EXPECT_FALSE(Platform::IsUiLocked());
  Platform::Shutdown();
}
