/*
 * Exercises the process-wide default storage, which is made on the first request, can be replaced
 * or released, and may come from a preset. Quiet file failures are checked as a nesting depth.
 * This state outlives a test, so the first test releases the default at both ends and the second
 * measures from the depth it finds.
 */
#include "qeb/xbase/QebStorageAccess.h"

#include <gtest/gtest.h>

#include "qeb/stream/XDefaultFileSystemStorage.h"
#include "qeb/stream/XFileSystemStorage.h"
#include "qeb/xbase/QebPtr.h"

TEST(QebStorageAccessTest, TheDefaultStorageIsMadeOnceAndReplaceable) {
  QebReleaseDefaultFileSystem();
  IXStorage* pFirst = QebGetDefaultFileSystem();
  ASSERT_NE(pFirst, nullptr);
  EXPECT_EQ(QebGetDefaultFileSystem(), pFirst);
  EXPECT_EQ(XDefaultFileSystemStorage::GetExisting(), pFirst);

  // Setting another storage releases the first (the accessor held its only
  // reference, so it goes).
  QebPtr<IXStorage> pOther = new XFileSystemStorage("other/");
  QebSetDefaultFileSystem(pOther);
  EXPECT_EQ(QebGetDefaultFileSystem(), pOther.Get());
  EXPECT_EQ(XDefaultFileSystemStorage::GetExisting(), nullptr);

  // Without a current storage the preset one is adopted.
  QebReleaseDefaultFileSystem();
  QebSetPresetDefaultFileSystem(pOther);
  EXPECT_EQ(QebGetPresetDefaultFileSystem(), pOther.Get());
  EXPECT_EQ(QebGetDefaultFileSystem(), pOther.Get());
  // The preset is cleared as well, or the next request for the default would adopt pOther again.
  QebSetPresetDefaultFileSystem(nullptr);
  QebReleaseDefaultFileSystem();
  EXPECT_EQ(XDefaultFileSystemStorage::GetExisting(), nullptr);
}

TEST(QebStorageAccessTest, QuietFailuresNest) {
  const int32_t nBefore = QebGetQuietFileFailureDepth();
  QebQuietFileFailures(true);
  QebQuietFileFailures(true);
  EXPECT_EQ(QebGetQuietFileFailureDepth(), nBefore + 2);
  QebQuietFileFailures(false);
  QebQuietFileFailures(false);
  EXPECT_EQ(QebGetQuietFileFailureDepth(), nBefore);
}
