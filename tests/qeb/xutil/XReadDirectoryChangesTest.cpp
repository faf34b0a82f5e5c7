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

  // Pops everything that arrives within the time.
  static std::vector<std::pair<uint32_t, std::string>> Collect(XReadDirectoryChanges& w, uint32_t uMs) {
    std::vector<std::pair<uint32_t, std::string>> out;
    for (uint32_t t = 0; t < uMs; t += 20) {
      uint32_t action;
      std::string path;
      while (w.Pop(action, path)) out.emplace_back(action, path);
      sys::SleepMillis(20);
    }
    return out;
  }

  fs::path root;
};

TEST_F(XReadDirectoryChangesTest, RepeatedWritesGiveOneReportAfterTheQuietTime) {
  XReadDirectoryChanges w(1000);
  g_iCallbacks = 0;
  ASSERT_EQ(w.AddDirectory(root.c_str(), true, 0x51, &CountCallback, &g_iCallbacks, 0, 16384), S_OK);
  const fs::path file = root / "sub" / "Tex.dds";
  for (int i = 0; i < 3; ++i) {
    std::ofstream(file) << "pass " << i;
    sys::SleepMillis(30);
  }
  const uint64_t lastWrite = QebGetTimeMs();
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
  EXPECT_TRUE(Collect(w, 1200).empty());  // once only
  EXPECT_EQ(g_iCallbacks.load(), 1);
}

TEST_F(XReadDirectoryChangesTest, PathsDifferingInCaseAreOneEntry) {
  EXPECT_EQ(XReadDirectoryChanges::PathKey("/Data/A.TXT"), XReadDirectoryChanges::PathKey("/data/a.txt"));
  EXPECT_NE(XReadDirectoryChanges::PathKey("/data/a.txt"), XReadDirectoryChanges::PathKey("/data/b.txt"));
  XReadDirectoryChanges w(1000);
  ASSERT_EQ(w.AddDirectory(root.c_str(), false, 0x51, nullptr, nullptr, 0, 16384), S_OK);
  std::ofstream(root / "Mixed.TXT") << "a";
  std::ofstream(root / "mixed.txt") << "b";
  auto reports = Collect(w, 1500);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].second, (root / "mixed.txt").string());
}

TEST_F(XReadDirectoryChangesTest, FullQueueSetsTheOverflowFlag) {
  XReadDirectoryChanges w(1);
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
