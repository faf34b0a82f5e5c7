#include <gtest/gtest.h>

#include "qeb/xbase/QebPtr.h"

#include "qeb/xrm/XDataResourceManager.h"

TEST(XDataResourceManagerTest, InitialiseReadsItsSizes) {
  QebPtr<XDataResourceManager> pDrm = new XDataResourceManager;
  EXPECT_FALSE(pDrm->IsInitialised());
  EXPECT_EQ(pDrm->Initialise(), 0);
  EXPECT_TRUE(pDrm->IsInitialised());
  EXPECT_EQ(pDrm->GetMaxInstances(), 6050);  // the program's table
  EXPECT_EQ(pDrm->GetMaxHooks(), 128);
  EXPECT_EQ(pDrm->GetFreeSlotCount(), 6050);
  EXPECT_EQ(pDrm->Shutdown(), 0);
  EXPECT_FALSE(pDrm->IsInitialised());
  EXPECT_EQ(pDrm->GetFreeSlotCount(), 6050);
  EXPECT_EQ(pDrm->Initialise(), 0);  // it can start again
  EXPECT_TRUE(pDrm->IsInitialised());
}
