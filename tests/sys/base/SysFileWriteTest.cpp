/*
 * Exercises file writing and path resolution against real files, links, a FIFO and a killed child
 * process, in a scratch folder that SetUp makes anew and TearDown removes. Replacing writes go
 * through a sibling named like the target plus ".tmp", so the tests plant or look for that name to
 * see how a leftover affects the next write. Results are judged by reading the files back with a
 * plain stream, and refusals also by the reason text or by an output that must stay as it was.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "sys/base/SysFileAccess.h"
#include "sys/base/SysFileWrite.h"

namespace SysFileWriteTestDetail {

namespace fs = std::filesystem;

class SysFileWriteTest : public ::testing::Test {
 protected:
  // Clears first, because a run that was killed never reached TearDown. The name is fixed and
  // relative to the working directory, so two runs started in one directory would share the
  // folder.
  void SetUp() override {
    m_Dir = fs::absolute("sysfilewrite_scratch");
    fs::remove_all(m_Dir);
    fs::create_directories(m_Dir);
  }
  void TearDown() override { fs::remove_all(m_Dir); }
  // A file that cannot be opened reads as an empty string, so a comparison with non-empty text
  // fails for a missing file too.
  std::string Read(const fs::path& path) const {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  fs::path m_Dir;
};

TEST_F(SysFileWriteTest, AReplacingWriteIsWholeOrLeavesThePreviousFile) {
  const std::string strPath = (m_Dir / "file.bin").string();
  std::string strWhy;
  const std::string a = "first part ", b = "second part";
  // Two pieces of 11 bytes each must land in order as one file of 22 bytes.
  ASSERT_TRUE(sys::WriteFileReplacing(strPath.c_str(), {{a.data(), a.size()}, {b.data(), b.size()}}, strWhy))
      << strWhy;
  EXPECT_EQ(Read(strPath), a + b);
  EXPECT_FALSE(fs::exists(strPath + ".tmp"));

  // A stale temporary of our own is replaced; a symlink in its place is
  // refused and not followed, and the previous file stays.
  std::ofstream(strPath + ".tmp") << "stale";
  ASSERT_TRUE(sys::WriteFileReplacing(strPath.c_str(), {{b.data(), b.size()}}, strWhy)) << strWhy;
  EXPECT_EQ(Read(strPath), b);
  std::ofstream(m_Dir / "victim") << "precious";
  // Possible only because the write before left no temporary: create_symlink throws when the name
  // is taken.
  fs::create_symlink(m_Dir / "victim", strPath + ".tmp");
  EXPECT_FALSE(sys::WriteFileReplacing(strPath.c_str(), {{a.data(), a.size()}}, strWhy));
  // rfind from position 0 tests for a prefix, which leaves the system's error text after it open.
  EXPECT_EQ(strWhy.rfind("cannot create '" + strPath + ".tmp': ", 0), 0u) << strWhy;
  EXPECT_EQ(Read(m_Dir / "victim"), "precious");
  EXPECT_EQ(Read(strPath), b);
  EXPECT_TRUE(fs::is_symlink(strPath + ".tmp"));

  // A folder that does not exist: the reason names the temporary.
  const std::string strMissing = (m_Dir / "none" / "file.bin").string();
  EXPECT_FALSE(sys::WriteFileReplacing(strMissing.c_str(), {{a.data(), a.size()}}, strWhy));
  EXPECT_EQ(strWhy, "cannot create '" + strMissing + ".tmp': No such file or directory");
}

// A writer killed at any moment leaves the file whole, as one of the two
// versions it was writing, and at most a temporary that the clean-up takes.
TEST_F(SysFileWriteTest, AKilledWriterLeavesOneWholeVersionAndATemporaryToRemove) {
  const std::string strPath = (m_Dir / "replay.pqxr").string();
  const std::string first(1 << 20, 'a'), second(1 << 20, 'b');
  std::string strWhy;
  // A whole version has to exist before the first fork, since a child killed early may not have
  // finished a write.
  ASSERT_TRUE(sys::WriteFileReplacing(strPath.c_str(), {{first.data(), first.size()}}, strWhy));
  for (int iDelayMs : {1, 7, 23}) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      std::string strChildWhy;
      // The child leaves this loop only by SIGKILL, so it never runs on into the test framework.
      // It starts with the version of 'b's, so its first finished write already changes the file.
      for (int i = 0;; ++i) {
        const std::string& version = (i % 2) ? first : second;
        sys::WriteFileReplacing(strPath.c_str(), {{version.data(), version.size()}}, strChildWhy);
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(iDelayMs));
    ::kill(pid, SIGKILL);
    // Reaping the child before the read makes sure it can no longer change the file.
    int iStatus = 0;
    ::waitpid(pid, &iStatus, 0);
    const std::string strNow = Read(strPath);
    EXPECT_TRUE(strNow == first || strNow == second)
        << "a mixed or cut file of " << strNow.size() << " bytes";
    // Ends in ".tmp" but not in ".pqxr.tmp", so the clean-up has to leave it.
    std::ofstream(m_Dir / "notes.tmp") << "not a replay's";
    sys::RemoveStaleTemporaries(m_Dir.c_str(), ".pqxr.tmp");
    EXPECT_FALSE(fs::exists(strPath + ".tmp"));
    EXPECT_TRUE(fs::exists(m_Dir / "notes.tmp"));
  }
}

TEST_F(SysFileWriteTest, AnAppendFileNeverFollowsASymlinkAndWritesEachLineWhole) {
  const std::string strLog = (m_Dir / "log.txt").string();
  std::ofstream(strLog) << "old";
  sys::AppendFile log;
  std::string strWhy;
  ASSERT_TRUE(log.Open(strLog.c_str(), true, strWhy)) << strWhy;
  EXPECT_TRUE(log.Append("one\n", 4));
  EXPECT_TRUE(log.Append("two\n", 4));
  EXPECT_EQ(Read(strLog), "one\ntwo\n");
  // Opened again without a Close in between: false keeps the 8 bytes already there, where true
  // above emptied the file of "old".
  ASSERT_TRUE(log.Open(strLog.c_str(), false, strWhy));  // kept, appended to
  EXPECT_TRUE(log.Append("three\n", 6));
  EXPECT_EQ(Read(strLog), "one\ntwo\nthree\n");
  log.Close();
  EXPECT_FALSE(log.Append("lost\n", 5));

  std::ofstream(m_Dir / "victim") << "precious";
  fs::create_symlink(m_Dir / "victim", m_Dir / "link.txt");
  EXPECT_FALSE(log.Open((m_Dir / "link.txt").c_str(), true, strWhy));
  EXPECT_EQ(strWhy, "it is a symbolic link");
  EXPECT_EQ(Read(m_Dir / "victim"), "precious");
  // Opening a FIFO for writing normally waits for a reader, and there is none here, so a plain
  // open would hang the test.
  ASSERT_EQ(::mkfifo((m_Dir / "fifo").c_str(), 0600), 0);
  EXPECT_FALSE(log.Open((m_Dir / "fifo").c_str(), true, strWhy));  // never blocks
  EXPECT_FALSE(log.IsOpen());
}

TEST_F(SysFileWriteTest, APathResolvesInsideItsRootOnlyWhenEveryLinkStaysThere) {
  fs::create_directories(m_Dir / "www" / "sub");
  // "www2" begins with "www", so comparing the paths as bare text would take it for something
  // inside the root.
  fs::create_directories(m_Dir / "www2");
  std::ofstream(m_Dir / "www" / "sub" / "page.html") << "p";
  std::ofstream(m_Dir / "www2" / "other.html") << "o";
  fs::create_symlink(m_Dir / "www" / "sub" / "page.html", m_Dir / "www" / "inside.html");
  fs::create_symlink(m_Dir / "www2" / "other.html", m_Dir / "www" / "outside.html");
  const std::string strRoot = (m_Dir / "www").string();
  const struct {
    const char* pszRel;
    const char* pszReal;  // null: refused
  } cases[] = {
      {"www/sub/page.html", "www/sub/page.html"},
      {"www/inside.html", "www/sub/page.html"},
      {"www/outside.html", nullptr},
      {"www/../www2/other.html", nullptr},
      {"www/missing.html", nullptr},
      {"www", "www"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pszRel);
    std::string strReal = "untouched";
    const bool bInside = sys::ResolveInsideRoot(strRoot.c_str(), (m_Dir / c.pszRel).c_str(), strReal);
    EXPECT_EQ(bInside, c.pszReal != nullptr);
    // The expected path is made canonical too, because the scratch folder may itself lie below a
    // symlink.
    EXPECT_EQ(strReal, c.pszReal ? fs::canonical(m_Dir / c.pszReal).string() : "untouched");
  }
}

}  // namespace SysFileWriteTestDetail
