/*
 * Checks that a refused archive open leaves no stale pointer behind, and that the resource manager
 * reports itself initialised only once Initialise has run.
 */
#include <gtest/gtest.h>

#include "qeb/xbase/QebPtr.h"

#include "qeb/stream/IXStorage.h"
#include "qeb/xrm/XDataResourceManager.h"
#include "qeb/xrm/XZipManager.h"

TEST(XZipManagerTest, ReportsThatItCannotOpenArchives) {
  QebPtr<XZipManager> pZip = new XZipManager;
  // The value 1 is just a non-null marker, so the null check below proves the call wrote to it.
  IXStorage* pStorage = reinterpret_cast<IXStorage*>(1);
  EXPECT_EQ(pZip->OpenArchive("data.zip", &pStorage), E_NOTIMPL);
  EXPECT_EQ(pStorage, nullptr);
}

TEST(XDataResourceManagerTest, InitialiseReadsItsSizes) {
  QebPtr<XDataResourceManager> pDrm = new XDataResourceManager;
  EXPECT_FALSE(pDrm->IsInitialised());
  EXPECT_EQ(pDrm->Initialise(), 0);
  EXPECT_TRUE(pDrm->IsInitialised());
  EXPECT_EQ(pDrm->GetMaxInstances(), 6050);  // the program's table
  EXPECT_EQ(pDrm->GetMaxHooks(), 128);
}
