#include "qeb/xutil/XReadDirectoryChanges.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "qeb/xbase/QebDefs.h"
#include "qeb/xbase/QebTimer.h"
#include "sys/base/SysClock.h"

namespace {

namespace fs = std::filesystem;

std::atomic<int> g_iCallbacks{0};
void CountCallback(const char*, uint32_t, void* pUser) {
  ++g_iCallbacks;
  EXPECT_EQ(pUser, &g_iCallbacks);
}

class XReadDirectoryChangesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = fs::temp_directory_path() / ("qeb_rdc_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root);
    fs::create_directories(root / "sub");
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(root, ec);
  }

  // The watchers look every kCheckMs here (the product's kCheckIntervalMs
  // is longer); a hold counts their looks, so that a loaded machine holds
  // as many looks as a quiet one. kQuietLooks looks span more than the
  // quiet time whatever the load.
  static constexpr uint32_t kCheckMs = 20;
  static constexpr uint32_t kQuietLooks = 2 * XReadDirectoryChanges::kQuietMs / kCheckMs;

  // Pops everything that arrives until the watcher has looked uLooks more
  // times (a minute at most).
  static std::vector<std::pair<uint32_t, std::string>> CollectOverLooks(XReadDirectoryChanges& w,
                                                                        uint32_t uLooks) {
    std::vector<std::pair<uint32_t, std::string>> out;
    const uint32_t uUntil = w.GetCheckCount() + uLooks;
    for (int i = 0; i < 60000 && static_cast<int32_t>(uUntil - w.GetCheckCount()) > 0; ++i) {
      uint32_t action;
      std::string path;
      while (w.Pop(action, path)) out.emplace_back(action, path);
      sys::SleepMillis(1);
    }
    uint32_t action;
    std::string path;
    while (w.Pop(action, path)) out.emplace_back(action, path);
    return out;
  }

  fs::path root;
};

TEST_F(XReadDirectoryChangesTest, RepeatedWritesGiveOneReportAfterTheQuietTime) {
  XReadDirectoryChanges w(1000, kCheckMs);
  g_iCallbacks = 0;
  ASSERT_EQ(w.AddDirectory(root.c_str(), true, 0x51, &CountCallback, &g_iCallbacks, 0, 16384), S_OK);
  const fs::path file = root / "sub" / "Tex.dds";
  // The time just before the last write: the change the watcher records
  // for it comes after.
  uint64_t lastWrite = 0;
  for (int i = 0; i < 3; ++i) {
    if (i > 0) sys::SleepMillis(30);
    lastWrite = QebGetTimeMs();
    std::ofstream(file) << "pass " << i;
  }
  uint32_t action = 0;
  std::string path;
  uint64_t reported = 0;
  for (int i = 0; i < 300 && !reported; ++i) {
    if (w.Pop(action, path)) reported = QebGetTimeMs();
    else sys::SleepMillis(10);
  }
  ASSERT_NE(reported, 0u);
  EXPECT_GE(reported - lastWrite, XReadDirectoryChanges::kQuietMs);
  EXPECT_EQ(path, file.string());
  EXPECT_TRUE(action == 1 || action == 3);
  EXPECT_TRUE(CollectOverLooks(w, kQuietLooks).empty());  // once only
  EXPECT_EQ(g_iCallbacks.load(), 1);
}

TEST_F(XReadDirectoryChangesTest, PathsDifferingInCaseAreOneEntry) {
  EXPECT_EQ(XReadDirectoryChanges::PathKey("/Data/A.TXT"), XReadDirectoryChanges::PathKey("/data/a.txt"));
  EXPECT_NE(XReadDirectoryChanges::PathKey("/data/a.txt"), XReadDirectoryChanges::PathKey("/data/b.txt"));
  XReadDirectoryChanges w(1000, kCheckMs);
  ASSERT_EQ(w.AddDirectory(root.c_str(), false, 0x51, nullptr, nullptr, 0, 16384), S_OK);
  std::ofstream(root / "Mixed.TXT") << "a";
  std::ofstream(root / "mixed.txt") << "b";
  // The first report, then as many looks again for a second one.
  std::vector<std::pair<uint32_t, std::string>> reports;
  for (int i = 0; i < 300 && reports.empty(); ++i) {
    const auto looked = CollectOverLooks(w, 1);
    reports.insert(reports.end(), looked.begin(), looked.end());
  }
  const auto more = CollectOverLooks(w, kQuietLooks);
  reports.insert(reports.end(), more.begin(), more.end());
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].second, (root / "mixed.txt").string());
}

TEST_F(XReadDirectoryChangesTest, FullQueueSetsTheOverflowFlag) {
  XReadDirectoryChanges w(1, kCheckMs);
  EXPECT_EQ(w.AddDirectory((root / "missing").c_str(), true, 0x51, nullptr, nullptr, 0, 16384), E_FAIL);
  ASSERT_EQ(w.AddDirectory(root.c_str(), true, 0x51, nullptr, nullptr, 0, 16384), S_OK);
  std::ofstream(root / "one.txt") << "1";
  std::ofstream(root / "two.txt") << "2";
  bool overflow = false;
  for (int i = 0; i < 300 && !overflow; ++i) {
    overflow = w.CheckOverflow();
    if (!overflow) sys::SleepMillis(10);
  }
  EXPECT_TRUE(overflow);
  uint32_t action;
  std::string path;
  EXPECT_FALSE(w.Pop(action, path));  // emptied
  EXPECT_FALSE(w.CheckOverflow());
}

}  // namespace
