#include "game/netplay/Platform.h"

#include <gtest/gtest.h>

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
    SCOPED_TRACE(static_cast<int>(row.eResult));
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
