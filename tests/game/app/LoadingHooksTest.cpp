#include <gtest/gtest.h>

#include "game/app/LoadingHooks.h"
#include "qeb/xbase/XTThread.h"
#include "qeb/xrm/XGraphicalResourceManager.h"

TEST(LoadingHooksTest, ModesZeroAndOneSwitchTheInstalledCallbacksAndOthersChangeNothing) {
  LoadingHooks::DestroyInstance();
  XGraphicalResourceManager* pGrm = QebGetGraphicalResourceManager();
  ASSERT_NE(pGrm, nullptr);
  pGrm->SetProgressCallback(nullptr, nullptr);
  QebSetBusyCallback(nullptr);

  LoadingHooks* pHooks = LoadingHooks::GetInstance();
  ASSERT_NE(pHooks, nullptr);
  EXPECT_EQ(LoadingHooks::GetInstance(), pHooks);
  // The starting values.
  EXPECT_EQ(pHooks->GetVersion(), 1u);
  EXPECT_EQ(pHooks->GetLoaded(), 0u);
  EXPECT_EQ(pHooks->GetTotal(), 0u);
  EXPECT_EQ(pHooks->GetSegments(), 16u);
  EXPECT_EQ(pHooks->GetMode(), -1);
  EXPECT_EQ(pHooks->GetLastMode(), -1);

  // First use installs callbacks that do nothing; the program-wide one is
  // the engine's busy callback that long loading loops call.
  const XLoadingProgressHook pfnFirst = pGrm->GetProgressCallback();
  ASSERT_NE(pfnFirst, nullptr);
  const QebBusyCallback pfnBusyFirst = QebGetBusyCallback();
  ASSERT_NE(pfnBusyFirst, nullptr);
  pfnBusyFirst(0, 0);
  pfnFirst(pGrm->GetProgressContext(), 0, 0);

  EXPECT_EQ(pHooks->SetMode(1), -1);
  const XLoadingProgressHook pfnModeOne = pGrm->GetProgressCallback();
  const QebBusyCallback pfnBusyOne = QebGetBusyCallback();
  EXPECT_NE(pfnModeOne, pfnFirst);
  ASSERT_NE(pfnBusyOne, nullptr);
  EXPECT_NE(pfnBusyOne, pfnBusyFirst);
  pfnBusyOne(0, 0);

  EXPECT_EQ(pHooks->SetMode(0), 1);
  EXPECT_EQ(pGrm->GetProgressCallback(), pfnFirst);
  EXPECT_EQ(QebGetBusyCallback(), pfnBusyFirst);

  for (int32_t iMode : {2, -1, 16}) {
    EXPECT_EQ(pHooks->SetMode(iMode), 0) << iMode;
    EXPECT_EQ(pHooks->GetMode(), 0) << iMode;
    EXPECT_EQ(pGrm->GetProgressCallback(), pfnFirst) << iMode;
    EXPECT_EQ(QebGetBusyCallback(), pfnBusyFirst) << iMode;
  }

  // Going away takes its callbacks along.
  LoadingHooks::DestroyInstance();
  EXPECT_EQ(pGrm->GetProgressCallback(), nullptr);
  EXPECT_EQ(QebGetBusyCallback(), nullptr);
}

// A busy callback someone else installed after the hooks is theirs: the
// hooks going away leave it in place.
TEST(LoadingHooksTest, GoingAwayLeavesAnotherBusyCallbackInstalled) {
  LoadingHooks::DestroyInstance();
  LoadingHooks::GetInstance();
  const QebBusyCallback pfnOther = [](int32_t, int32_t) {};
  QebSetBusyCallback(pfnOther);
  LoadingHooks::DestroyInstance();
  EXPECT_EQ(QebGetBusyCallback(), pfnOther);
  QebSetBusyCallback(nullptr);
}
