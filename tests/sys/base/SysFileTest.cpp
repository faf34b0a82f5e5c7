#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>

#include "sys/base/SysFile.h"
#include "sys/base/SysSignal.h"

namespace {

namespace fs = std::filesystem;

class SysFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_Dir = fs::absolute("sysfile_scratch");
    fs::remove_all(m_Dir);
    fs::create_directories(m_Dir);
  }
  void TearDown() override { fs::remove_all(m_Dir); }
  fs::path m_Dir;
};

TEST_F(SysFileTest, OnlyRegularFilesUnderTheCapAreRead) {
  std::ofstream(m_Dir / "ten.txt") << "0123456789";
  fs::create_directories(m_Dir / "folder");
  ASSERT_EQ(::mkfifo((m_Dir / "fifo").c_str(), 0600), 0);
  struct Row {
    const char* pszName;
    uint64_t uCap;
    bool bOk;
    sys::DataFileError eError;
  };
  const Row kRows[] = {
      {"ten.txt", 10, true, sys::DataFileError::kNone},
      {"ten.txt", 9, false, sys::DataFileError::kTooLarge},
      {"folder", 100, false, sys::DataFileError::kNotRegular},
      // A FIFO without a writer: refused at once instead of blocking.
      {"fifo", 100, false, sys::DataFileError::kNotRegular},
      {"missing.txt", 100, false, sys::DataFileError::kNotFound},
      {"missing/x.txt", 100, false, sys::DataFileError::kNotFound},
      {"/dev/zero", 100, false, sys::DataFileError::kNotRegular},
  };
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.pszName);
    const std::string strPath = row.pszName[0] == '/' ? row.pszName : (m_Dir / row.pszName).string();
    std::string strText;
    sys::DataFileError eError = sys::DataFileError::kUnreadable;
    EXPECT_EQ(sys::ReadDataFile(strPath.c_str(), row.uCap, strText, eError), row.bOk);
    EXPECT_EQ(eError, row.eError);
    if (row.bOk) {
      EXPECT_EQ(strText, "0123456789");
      EXPECT_EQ(sys::GetLastDataFileFailure().eError, sys::DataFileError::kNone);
    } else {
      EXPECT_TRUE(strText.empty());
      EXPECT_EQ(sys::GetLastDataFileFailure().strPath, strPath);
      EXPECT_EQ(sys::GetLastDataFileFailure().eError, row.eError);
    }
  }
  EXPECT_STREQ(sys::DescribeDataFileError(sys::DataFileError::kNotRegular), "not a regular file");
}

TEST_F(SysFileTest, RelativePathsAreMadeAbsolute) {
  const std::string strCwd = fs::current_path().string();
  EXPECT_EQ(sys::AbsoluteHostPath("./a/b.txt"), strCwd + "/a/b.txt");
  EXPECT_EQ(sys::AbsoluteHostPath("/x/y"), "/x/y");
  EXPECT_EQ(sys::AbsoluteHostPath(""), "");
}

TEST_F(SysFileTest, FoldersAreMadeWithEveryMissingParent) {
  std::string strWhy;
  const fs::path deep = m_Dir / "a" / "b" / "c";
  ASSERT_TRUE(sys::CreateFolders(deep.c_str(), strWhy)) << strWhy;
  EXPECT_TRUE(fs::is_directory(deep));
  // Existing folders are no failure, with or without a closing slash.
  EXPECT_TRUE(sys::CreateFolders((deep.string() + "/").c_str(), strWhy)) << strWhy;
  // A file on the way is named in the reason.
  std::ofstream(m_Dir / "file") << "x";
  EXPECT_FALSE(sys::CreateFolders((m_Dir / "file" / "sub").c_str(), strWhy));
  EXPECT_NE(strWhy.find((m_Dir / "file").string()), std::string::npos) << strWhy;
  EXPECT_FALSE(sys::CreateFolders("", strWhy));
  EXPECT_FALSE(sys::CreateFolders(nullptr, strWhy));
}

// In a child process: the first SIGTERM is only recorded, the second ends
// the process at once with 128 + 15.
TEST(SysSignalTest, FirstStopSignalIsRecordedSecondEndsAtOnce) {
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    sys::InstallStopSignalHandlers();
    if (sys::GetStopSignal() != 0) ::_exit(1);
    ::raise(SIGTERM);
    if (sys::GetStopSignal() != SIGTERM) ::_exit(2);
    ::raise(SIGINT);
    ::_exit(3);  // not reached
  }
  int iStatus = 0;
  ASSERT_EQ(::waitpid(pid, &iStatus, 0), pid);
  ASSERT_TRUE(WIFEXITED(iStatus));
  EXPECT_EQ(WEXITSTATUS(iStatus), 128 + SIGINT);
  sys::RemoveStopSignalHandlers();
  EXPECT_EQ(sys::GetStopSignal(), 0);
}

// In a child process: while the handlers are installed a write into a pipe
// whose reader went fails with EPIPE and the process goes on; once they are
// removed the same write ends the process by SIGPIPE, as by default.
TEST(SysSignalTest, AWriteWhoseReaderWentFailsWhileTheHandlersAreInstalled) {
  for (const bool bInstalled : {true, false}) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      sys::InstallStopSignalHandlers();
      if (!bInstalled) sys::RemoveStopSignalHandlers();
      int aiPipe[2] = {-1, -1};
      if (::pipe(aiPipe) != 0) ::_exit(1);
      ::close(aiPipe[0]);
      const char c = 'x';
      if (::write(aiPipe[1], &c, 1) != -1 || errno != EPIPE) ::_exit(2);
      ::_exit(0);
    }
    int iStatus = 0;
    ASSERT_EQ(::waitpid(pid, &iStatus, 0), pid);
    if (bInstalled) {
      ASSERT_TRUE(WIFEXITED(iStatus)) << "ended by signal " << WTERMSIG(iStatus);
      EXPECT_EQ(WEXITSTATUS(iStatus), 0);
    } else {
      ASSERT_TRUE(WIFSIGNALED(iStatus)) << "exited with " << WEXITSTATUS(iStatus);
      EXPECT_EQ(WTERMSIG(iStatus), SIGPIPE);
    }
  }
}

// In a child process stuck where it never polls: the first SIGTERM's grace
// time ends it with 128 + 15 and a line on its error output. Without the
// grace time the child would sleep on until the test kills it.
TEST(SysSignalTest, AShutdownStuckPastItsGraceTimeEndsAsASecondSignalWould) {
  int aiPipe[2] = {-1, -1};
  ASSERT_EQ(::pipe(aiPipe), 0);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::dup2(aiPipe[1], STDERR_FILENO);
    sys::InstallStopSignalHandlers(1);
    ::raise(SIGTERM);
    for (;;) ::pause();
  }
  ::close(aiPipe[1]);
  int iStatus = 0;
  pid_t ended = 0;
  // A generous ceiling: the child should end a second after its signal.
  for (int i = 0; i < 600 && ended == 0; ++i) {
    ended = ::waitpid(pid, &iStatus, WNOHANG);
    if (ended == 0) ::usleep(50 * 1000);
  }
  if (ended == 0) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &iStatus, 0);
  }
  std::string strError;
  char acBuffer[256];
  for (ssize_t n; (n = ::read(aiPipe[0], acBuffer, sizeof(acBuffer))) > 0;) strError.append(acBuffer, n);
  ::close(aiPipe[0]);
  ASSERT_EQ(ended, pid) << "the child still ran 30 s after its stop signal";
  ASSERT_TRUE(WIFEXITED(iStatus));
  EXPECT_EQ(WEXITSTATUS(iStatus), 128 + SIGTERM);
  EXPECT_NE(strError.find("did not end within its grace time after a stop signal"), std::string::npos) << strError;
}

}  // namespace
