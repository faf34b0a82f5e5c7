// The local account's key file: made once, read back the same at every
// start, never readable by others, and a damaged one kept aside.
#include "sys/store/SysStoreAccount.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

class SysStoreAccountTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_Root = fs::temp_directory_path() / ("sys_store_account_" + std::to_string(getpid()));
    fs::remove_all(m_Root);
    m_Folder = m_Root / "user" / "zarns";  // made by the first read
  }
  void TearDown() override { fs::remove_all(m_Root); }
  fs::path KeyFile() const { return m_Folder / sys::kStoreAccountFileName; }
  std::string ReadKeyFile() const {
    std::ifstream file(KeyFile(), std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
  }
  fs::path m_Root, m_Folder;
};

TEST_F(SysStoreAccountTest, TheKeyIsMadeOnceOnlyForItsOwnerAndReadBackTheSame) {
  std::string strKey, strWhy;
  ASSERT_TRUE(sys::ReadOrMakeStoreAccountKey(m_Folder.string(), strKey, strWhy)) << strWhy;
  EXPECT_EQ(strKey.size(), 64u);
  EXPECT_EQ(strKey.find_first_not_of("0123456789abcdef"), std::string::npos) << strKey;
  EXPECT_EQ(ReadKeyFile(), sys::FormatStoreAccountFile(strKey));
  struct stat st;
  ASSERT_EQ(stat(KeyFile().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0077, 0u) << std::oct << st.st_mode;
  std::string strAgain;
  ASSERT_TRUE(sys::ReadOrMakeStoreAccountKey(m_Folder.string(), strAgain, strWhy)) << strWhy;
  EXPECT_EQ(strAgain, strKey);
  // Nothing of the making is left beside it.
  size_t uFiles = 0;
  for (const auto& entry : fs::directory_iterator(m_Folder)) uFiles += entry.is_regular_file() ? 1 : 0;
  EXPECT_EQ(uFiles, 1u);
  // Another folder is another account.
  std::string strOther;
  ASSERT_TRUE(sys::ReadOrMakeStoreAccountKey((m_Root / "other").string(), strOther, strWhy)) << strWhy;
  EXPECT_NE(strOther, strKey);
}

TEST_F(SysStoreAccountTest, ADamagedKeyIsKeptAsideAndReplaced) {
  const std::string strGood = sys::FormatStoreAccountFile(std::string(64, '7'));
  std::string strKey;
  ASSERT_TRUE(sys::ParseStoreAccountFile(strGood, strKey));
  EXPECT_EQ(strKey, std::string(64, '7'));
  for (const std::string& strBad :
       {std::string(), strGood.substr(0, strGood.size() - 1), strGood + "\n",
        sys::FormatStoreAccountFile(std::string(64, 'A')), sys::FormatStoreAccountFile(std::string(63, '7')),
        "zarns store account 2\n" + std::string(64, '7') + "\n"})
    EXPECT_FALSE(sys::ParseStoreAccountFile(strBad, strKey)) << strBad;

  fs::create_directories(m_Folder);
  std::ofstream(KeyFile()) << "zarns store account 1\nnot a key\n";
  std::string strWhy;
  ASSERT_TRUE(sys::ReadOrMakeStoreAccountKey(m_Folder.string(), strKey, strWhy)) << strWhy;
  EXPECT_EQ(ReadKeyFile(), sys::FormatStoreAccountFile(strKey));
  std::ifstream kept(KeyFile().string() + ".damaged");
  std::string strKept((std::istreambuf_iterator<char>(kept)), {});
  EXPECT_EQ(strKept, "zarns store account 1\nnot a key\n");
}

TEST_F(SysStoreAccountTest, NoKeyWhereNoneCanBeKept) {
  std::string strKey, strWhy;
  EXPECT_FALSE(sys::ReadOrMakeStoreAccountKey("", strKey, strWhy));
  EXPECT_FALSE(strWhy.empty());
  // A folder where the key goes, and a file where the folder goes.
  fs::create_directories(KeyFile());
  strWhy.clear();
  EXPECT_FALSE(sys::ReadOrMakeStoreAccountKey(m_Folder.string(), strKey, strWhy));
  EXPECT_NE(strWhy.find(sys::kStoreAccountFileName), std::string::npos) << strWhy;
  fs::create_directories(m_Root / "plain");
  std::ofstream(m_Root / "plain" / "zarns") << "a file";
  strWhy.clear();
  EXPECT_FALSE(sys::ReadOrMakeStoreAccountKey((m_Root / "plain" / "zarns").string(), strKey, strWhy));
  EXPECT_FALSE(strWhy.empty());
  EXPECT_TRUE(strKey.empty());
}

}  // namespace
