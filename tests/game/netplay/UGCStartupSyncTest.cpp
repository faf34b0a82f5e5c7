/*
 * Runs the start-up synchronisation on top of the content manager, with an in-memory workshop and
 * real files in a scratch folder. The sync follows the manager's state, so the manager is updated
 * first and the sync after it, between deliveries of store answers. The argument of Start decides
 * whether missing items are downloaded before packages no longer subscribed are removed. A failed
 * listing must leave the installed files untouched.
 */
#include "game/netplay/UGCStartupSync.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "game/netplay/UGCDownloadHandler.h"
#include "game/netplay/UGCManager.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "tests/game/netplay/UGCTestSupport.h"

namespace fs = std::filesystem;

namespace {

class UGCStartupSyncTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_Root = ugctest::MakeScratchFolders(m_Man, "ugcsync_");
    m_Man.SetStore(&m_Store);
    // Installed: level 10, current, subscribed; level 20, no longer
    // subscribed, with its folder. Item 11 is subscribed, never installed.
    std::ofstream(Levels() / "10.ugc") << "x";
    std::ofstream(Levels() / "20.ugc") << "x";
    fs::create_directories(Levels() / "20");
    std::ofstream(Levels() / "20" / "CustomUGC.udf") << "x";
    m_Store.Items[10].Tags = "Level";
    m_Store.Items[10].uUpdated = 1;  // older than its package
    m_Store.Items[11].Tags = "Level";
    m_Store.Items[11].Package = ugctest::StoredZip({{"CustomUGC.udf", "Header = { }"}});
    m_Store.Subscribed = {10, 11};
  }
  void TearDown() override {
    m_Man.Reset();
    fs::remove_all(m_Root);
  }
  fs::path Levels() const { return m_Root / "levels"; }
  // Store answers delivered, applied and followed until none is left.
  void Settle() {
    // Both updates come before the first delivery, so requests made by either are already queued
    // when Deliver looks for them. It returns false once nothing was waiting, and the last pair
    // below lets the sync follow the final state.
    do {
      m_Man.Update();
      m_Sync.Update();
    } while (m_Store.Deliver());
    m_Man.Update();
    m_Sync.Update();
  }

  fs::path m_Root;
  ugctest::MemoryWorkshop m_Store;
  UGCManager m_Man;
  // Declared after the manager it refers to, so it is built later and destroyed earlier.
  UGCStartupSync m_Sync{m_Man};
  QebAssertCapture m_Asserts;
};

TEST_F(UGCStartupSyncTest, AtStartUpTheUnsubscribedLevelsGoOnceTheListIsCompleteAndNothingIsDownloaded) {
  m_Sync.Start(false);
  // Without a delivery the list request stays unanswered.
  m_Sync.Update();
  // Still listing: nothing is removed yet.
  EXPECT_EQ(m_Sync.GetState(), UGCStartupSync::kState_Listing);
  EXPECT_TRUE(fs::exists(Levels() / "20.ugc"));
  Settle();
  EXPECT_EQ(m_Sync.GetState(), UGCStartupSync::kState_Done);
  EXPECT_FALSE(fs::exists(Levels() / "20.ugc"));
  EXPECT_FALSE(fs::exists(Levels() / "20"));
  EXPECT_TRUE(fs::exists(Levels() / "10.ugc"));
  EXPECT_EQ(m_Store.iDownloads, 0);
  EXPECT_FALSE(fs::exists(Levels() / "11.ugc"));
}

TEST_F(UGCStartupSyncTest, TheWorkshopSyncDownloadsWhatNeedsItBeforeTheRemoval) {
  m_Sync.Start(true);
  Settle();
  EXPECT_EQ(m_Sync.GetState(), UGCStartupSync::kState_Done);
  // Only item 11 is fetched: item 10 is current, and item 11 has no preview that would add a
  // second download.
  EXPECT_EQ(m_Store.iDownloads, 1);
  EXPECT_TRUE(fs::exists(Levels() / "11.ugc"));
  EXPECT_TRUE(fs::exists(Levels() / "11" / "CustomUGC.udf"));
  EXPECT_TRUE(m_Man.AreAllItemsFinished());
  EXPECT_FALSE(fs::exists(Levels() / "20.ugc"));
  EXPECT_TRUE(fs::exists(Levels() / "10.ugc"));
}

TEST_F(UGCStartupSyncTest, AListThatFailsRemovesNothing) {
  // Set before Start, because the workshop copies the code into the answer at the moment of the
  // request.
  m_Store.iEnumResult = 2;
  m_Sync.Start(true);
  Settle();
  EXPECT_EQ(m_Sync.GetState(), UGCStartupSync::kState_Failed);
  EXPECT_TRUE(fs::exists(Levels() / "20.ugc"));
  EXPECT_TRUE(fs::exists(Levels() / "20" / "CustomUGC.udf"));
  EXPECT_EQ(m_Store.iDownloads, 0);
}

}  // namespace
