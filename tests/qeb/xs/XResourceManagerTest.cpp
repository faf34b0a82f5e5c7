#include <gtest/gtest.h>

#include "qeb/xbase/QebPtr.h"

#include "qeb/xs/XCamera.h"
#include "qeb/xs/XDisplayManager.h"
#include "qeb/xs/XResourceManager.h"

TEST(XResourceManagerTest, TheLockNestsAndReportsAnUnmatchedUnlock) {
  QebPtr<IXUnknown> pKeep = XResourceManager::c_class.CreateInstance();
  XResourceManager* pManager = XResourceManager::c_pTheInstance;
  ASSERT_NE(pManager, nullptr);
  EXPECT_FALSE(pManager->IsLocked());
  pManager->Lock();
  pManager->Lock();
  EXPECT_EQ(pManager->GetLockDepth(), 2u);
  EXPECT_EQ(pManager->Unlock(), 0);
  EXPECT_EQ(pManager->Unlock(), 0);
  EXPECT_FALSE(pManager->IsLocked());
  EXPECT_EQ(pManager->Unlock(), E_FAIL);
}

TEST(XDisplayManagerTest, LogicalDisplaysFollowTheLogicClock) {
  XDisplayManager manager(2);
  const int32_t iView = manager.AddDisplay("view", false);
  const int32_t iLogic = manager.AddDisplay("logic", true);
  EXPECT_EQ(manager.AddDisplay("third", false), -1);  // full
  manager.SetLogicalTime(3.5f);
  EXPECT_EQ(manager.GetDisplay(iLogic)->fLogicalTime, 3.5f);
  EXPECT_EQ(manager.GetDisplay(iView)->fLogicalTime, 0.0f);
  EXPECT_TRUE(manager.SetCurrentDisplay(iView));
  EXPECT_TRUE(manager.RemoveDisplay(iView));
  EXPECT_EQ(manager.GetCurrentDisplay(), -1);
  EXPECT_FALSE(manager.RemoveDisplay(iView));
  EXPECT_EQ(manager.GetDisplayCount(), 1u);
  EXPECT_EQ(XDisplayManager::GetInstance()->GetMaxDisplays(), 100u);
  XDisplayManager::ReleaseInstance();
}

TEST(XCameraTest, KeepsWhatItIsGiven) {
  QebPtr<XCamera> pCamera = new XCamera;
  EXPECT_EQ(pCamera->SetPosition(XVector3f{1.0f, 2.0f, 3.0f}), 0);
  EXPECT_EQ(pCamera->SetProjection(-1.0f, 1.0f, -0.5f, 0.5f, 0.1f, 50.0f, true), 0);
  EXPECT_EQ(pCamera->GetPosition().z, 3.0f);
  EXPECT_TRUE(pCamera->GetProjection().bOrthographic);
  EXPECT_EQ(pCamera->GetProjection().fNear, 0.1f);
}
