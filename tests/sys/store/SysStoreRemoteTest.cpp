#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "sys/store/SysStoreRemote.h"

namespace {

// The user's data folder is a scratch folder for each test.
class SysStoreRemoteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* p = std::getenv("XDG_DATA_HOME")) m_strOld = p, m_bHadOld = true;
    m_Root = std::filesystem::temp_directory_path() /
             ("sys-store-remote-" + std::to_string(getpid()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(m_Root);
    std::filesystem::create_directories(m_Root);
    setenv("XDG_DATA_HOME", m_Root.c_str(), 1);
  }
  void TearDown() override {
    if (m_bHadOld)
      setenv("XDG_DATA_HOME", m_strOld.c_str(), 1);
    else
      unsetenv("XDG_DATA_HOME");
    std::filesystem::remove_all(m_Root);
  }
  std::filesystem::path m_Root;
  std::string m_strOld;
  bool m_bHadOld = false;
};

TEST(SysStoreRemoteNames, OnlyPlainNamesNameAFile) {
  struct Row {
    const char* pszName;
    bool bPlain;
  };
  const std::string strLong(256, 'a');
  const std::string strLongest(255, 'a');
  const Row rows[] = {{"MainData.dat", true}, {"version.dat", true}, {"a b", true}, {strLongest.c_str(), true},
                      {"", false},           {nullptr, false},      {".hidden", false}, {"..", false},
                      {"a/b", false},        {"a\\b", false},       {"tab\tname", false}, {strLong.c_str(), false},
                      {"del\x7f", false},    {"a..b", false},       {"MainData.dat.tmp", false},
                      {"tmp", true},         {"x.tmp2", true}};
  for (const Row& row : rows)
    EXPECT_EQ(sys::IsStoreRemoteName(row.pszName), row.bPlain) << (row.pszName ? row.pszName : "(null)");
}

TEST_F(SysStoreRemoteTest, AFileWrittenReadsBackWholeInTheUsersOwnFolder) {
  std::string strFolder;
  ASSERT_TRUE(sys::GetStoreRemoteFolder(77, strFolder));
  EXPECT_EQ(strFolder, (m_Root / "zarns/users/77/remote").string());
  EXPECT_FALSE(sys::StoreRemoteExists(77, "MainData.dat"));
  std::string strWhy;
  std::vector<uint8_t> bytes;
  EXPECT_FALSE(sys::StoreRemoteRead(77, "MainData.dat", bytes, strWhy));
  EXPECT_FALSE(strWhy.empty());
  const std::vector<uint8_t> data = {0, 1, 2, 0xFF, 0};
  ASSERT_TRUE(sys::StoreRemoteWrite(77, "MainData.dat", data.data(), data.size(), strWhy)) << strWhy;
  EXPECT_TRUE(sys::StoreRemoteExists(77, "MainData.dat"));
  EXPECT_FALSE(sys::StoreRemoteExists(78, "MainData.dat"));  // another user's folder
  ASSERT_TRUE(sys::StoreRemoteRead(77, "MainData.dat", bytes, strWhy));
  EXPECT_EQ(bytes, data);
  // Replaced whole; no temporary stays behind.
  ASSERT_TRUE(sys::StoreRemoteWrite(77, "MainData.dat", "xy", 2, strWhy));
  ASSERT_TRUE(sys::StoreRemoteRead(77, "MainData.dat", bytes, strWhy));
  EXPECT_EQ(bytes, (std::vector<uint8_t>{'x', 'y'}));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(strFolder), std::filesystem::directory_iterator()), 1);
  // A name that is not plain reaches nothing, not even outside the folder.
  EXPECT_FALSE(sys::StoreRemoteWrite(77, "../escape", "z", 1, strWhy));
  EXPECT_FALSE(std::filesystem::exists(m_Root / "zarns/users/77/escape"));
}

TEST_F(SysStoreRemoteTest, AFileAboveTheCapOrNotAFileIsNotRead) {
  std::string strFolder, strWhy;
  ASSERT_TRUE(sys::GetStoreRemoteFolder(5, strFolder));
  std::filesystem::create_directories(strFolder + "/folder.dat");
  std::vector<uint8_t> bytes{1};
  EXPECT_FALSE(sys::StoreRemoteRead(5, "folder.dat", bytes, strWhy));
  EXPECT_TRUE(bytes.empty());
  {
    std::ofstream big(strFolder + "/big.dat", std::ios::binary);
    big.seekp(static_cast<std::streamoff>(sys::kStoreRemoteMaxRead));
    big.put('x');  // sparse: one byte above the cap
  }
  EXPECT_FALSE(sys::StoreRemoteRead(5, "big.dat", bytes, strWhy));
  EXPECT_NE(strWhy.find("larger"), std::string::npos);
}

TEST_F(SysStoreRemoteTest, TheLocalFolderKeepsItsQuotaListsItsFilesAndDeletes) {
  const sys::StoreRemoteFolder folder((m_Root / "f").string(), 10);
  std::string strWhy;
  EXPECT_EQ(folder.GetAvailable(), 10u);
  ASSERT_TRUE(folder.Write("b.dat", "123456", 6, strWhy)) << strWhy;
  ASSERT_TRUE(folder.Write("a.dat", "12", 2, strWhy)) << strWhy;
  EXPECT_EQ(folder.GetAvailable(), 2u);
  // Three more bytes pass it; the file named stays as it was.
  EXPECT_FALSE(folder.Write("a.dat", "12345", 5, strWhy));
  EXPECT_NE(strWhy.find("quota"), std::string::npos) << strWhy;
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(folder.Read("a.dat", bytes, strWhy));
  EXPECT_EQ(bytes, (std::vector<uint8_t>{'1', '2'}));
  // Replacing counts only the new size.
  ASSERT_TRUE(folder.Write("a.dat", "1234", 4, strWhy)) << strWhy;
  EXPECT_EQ(folder.List(), (std::vector<sys::StoreRemoteEntry>{{"a.dat", 4}, {"b.dat", 6}}));
  bool bMissing = true;
  ASSERT_TRUE(folder.Delete("b.dat", bMissing, strWhy));
  EXPECT_FALSE(bMissing);
  ASSERT_TRUE(folder.Delete("b.dat", bMissing, strWhy));
  EXPECT_TRUE(bMissing);
  EXPECT_FALSE(folder.Delete("../f", bMissing, strWhy));
  EXPECT_EQ(folder.GetAvailable(), 6u);
  // The store layer's local form: size, list and delete of a user's files.
  ASSERT_TRUE(sys::StoreRemoteWrite(9, "x.dat", "abc", 3, strWhy)) << strWhy;
  uint64_t uSize = 0;
  EXPECT_TRUE(sys::StoreRemoteSize(9, "x.dat", uSize));
  EXPECT_EQ(uSize, 3u);
  std::vector<sys::StoreRemoteEntry> entries;
  ASSERT_TRUE(sys::StoreRemoteList(9, entries));
  EXPECT_EQ(entries, (std::vector<sys::StoreRemoteEntry>{{"x.dat", 3}}));
  uint64_t uTotal = 0, uAvailable = 0;
  ASSERT_TRUE(sys::StoreRemoteQuota(9, uTotal, uAvailable));
  EXPECT_EQ(uTotal - uAvailable, 3u);
  ASSERT_TRUE(sys::StoreRemoteDelete(9, "x.dat", strWhy)) << strWhy;
  EXPECT_FALSE(sys::StoreRemoteExists(9, "x.dat"));
}

}  // namespace
