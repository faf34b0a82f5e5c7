#include <gtest/gtest.h>

#include "game/app/LoadingHooks.h"
#include "qeb/xrm/XGraphicalResourceManager.h"

TEST(LoadingHooksTest, ModesZeroAndOneSwitchTheInstalledCallbacksAndOthersChangeNothing) {
  LoadingHooks::DestroyInstance();
  XGraphicalResourceManager* pGrm = QebGetGraphicalResourceManager();
  ASSERT_NE(pGrm, nullptr);
  pGrm->SetLoadingProgressHook(nullptr, nullptr);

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

  // First use installs callbacks that do nothing.
  const XLoadingProgressHook pfnFirst = pGrm->GetLoadingProgressHook();
  ASSERT_NE(pfnFirst, nullptr);
  ASSERT_NE(LoadingHooks::GetProgramCallback(), nullptr);
  EXPECT_EQ(LoadingHooks::GetProgramCallback()(nullptr), 0);
  pfnFirst(pGrm->GetLoadingProgressContext());

  EXPECT_EQ(pHooks->SetMode(1), -1);
  const XLoadingProgressHook pfnModeOne = pGrm->GetLoadingProgressHook();
  const LoadingHooks::LoadingCallback pfnProgramOne = LoadingHooks::GetProgramCallback();
  EXPECT_NE(pfnModeOne, pfnFirst);
  EXPECT_EQ(pfnProgramOne(nullptr), 0);

  EXPECT_EQ(pHooks->SetMode(0), 1);
  EXPECT_EQ(pGrm->GetLoadingProgressHook(), pfnFirst);
  EXPECT_NE(LoadingHooks::GetProgramCallback(), pfnProgramOne);

  for (int32_t iMode : {2, -1, 16}) {
    EXPECT_EQ(pHooks->SetMode(iMode), 0) << iMode;
    EXPECT_EQ(pHooks->GetMode(), 0) << iMode;
    EXPECT_EQ(pGrm->GetLoadingProgressHook(), pfnFirst) << iMode;
  }

  // Going away takes its callbacks along.
  LoadingHooks::DestroyInstance();
  EXPECT_EQ(pGrm->GetLoadingProgressHook(), nullptr);
  EXPECT_EQ(LoadingHooks::GetProgramCallback(), nullptr);
}
