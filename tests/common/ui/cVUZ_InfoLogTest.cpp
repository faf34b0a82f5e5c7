#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "VUZTestSupport.h"
#include "common/ui/cVUZ_InfoLog.h"
#include "common/ui/cVUZ_Paths.h"
#include "common/ui/cVUZ_Report.h"

namespace cVUZ_InfoLogTestCases {

std::vector<std::string> g_Echoed;
void Echo(const char* pszLine) { g_Echoed.emplace_back(pszLine); }

class CVUZInfoLogTest : public ::testing::Test {
 protected:
  // The user's data folder is the scratch folder's "user": the log goes to
  // "user/zarns/VUZ_Info.txt", and the scratch folder itself is the folder
  // the program was started from.
  void SetUp() override {
    g_Echoed.clear();
    if (const char* pszData = std::getenv("XDG_DATA_HOME")) m_strOldData = pszData;
    m_bHadData = std::getenv("XDG_DATA_HOME") != nullptr;
    setenv("XDG_DATA_HOME", m_Dir.Path("user").c_str(), 1);
  }
  // Initialise installs the standard-output echo; the tests listen instead.
  void StartLog() {
    cVUZ_InfoLog::SetEchoHook(&Echo);
    ASSERT_TRUE(cVUZ_Paths::GetInstance()->Initialise("./WorldSystemPaths.txt"));
    cVUZ_InfoLog::SetEchoHook(&Echo);
  }
  void TearDown() override {
    cVUZ_Paths::GetInstance()->GetInfoLog().Stop();
    cVUZ_InfoLog::SetEchoHook(nullptr);
    if (m_bHadData)
      setenv("XDG_DATA_HOME", m_strOldData.c_str(), 1);
    else
      unsetenv("XDG_DATA_HOME");
  }
  static constexpr const char* kUserLog = "user/zarns/VUZ_Info.txt";
  vuztest::ScratchDir m_Dir{"vuz_info", true};
  std::string m_strOldData;
  bool m_bHadData = false;
};

TEST_F(CVUZInfoLogTest, ALogThatIsOffEchoesOnlyWarningsAndErrors) {
  cVUZ_InfoLog log;
  cVUZ_InfoLog::SetEchoHook(&Echo);
  log.Info("Loaded", nullptr, -1);
  log.Debug("dbg", nullptr, -1);
  log.InfoF("n=%d", 1);
  log.Warning("x");
  log.Error("bad", "f.cpp", 12);
  EXPECT_EQ(g_Echoed, (std::vector<std::string>{"WARNING: x\n", "ERROR: File: f.cpp [ 12 ]\n ERROR MESSAGE: bad\n"}));
  EXPECT_EQ(log.GetCounter(), 2);
  EXPECT_FALSE(std::filesystem::exists(m_Dir.Path(kUserLog)));  // no file touched
}

TEST_F(CVUZInfoLogTest, AnOpenLogAppendsStampedLinesToItsFileInTheUsersFolder) {
  StartLog();
  cVUZ_InfoLog& log = cVUZ_Paths::GetInstance()->GetInfoLog();
  EXPECT_EQ(log.GetLevel(), cVUZ_InfoLog::kLevelVerbose);
  EXPECT_EQ(log.GetOutput(), cVUZ_InfoLog::kOutputFile);
  EXPECT_STREQ(log.GetFileName().c_str(), m_Dir.Path(kUserLog).c_str());
  log.Info("Loaded", nullptr, -1);
  log.Info("", nullptr, -1);  // nothing, not even counted
  EXPECT_EQ(log.GetCounter(), 1);
  log.Info("At", "scene.cpp", 7);
  log.Debug("dbg", nullptr, -1);
  log.InfoF("%d items", 3);
  log.Print("100%d literal\n");
  const std::string strFile = m_Dir.Read(kUserLog);
  const std::string strStamp = vuztest::StampPattern();
  const std::regex expected("INFO: " + strStamp + R"( --> \[Loaded\]\n)" + "INFO: " + strStamp +
                            R"( --> File: scene\.cpp \[ 7 \]\n INFO MESSAGE: At\n)" +
                            R"(DEBUG: dbg\nINFO: 3 items\n100%d literal\n)");
  EXPECT_TRUE(std::regex_match(strFile, expected)) << strFile;
  ASSERT_EQ(g_Echoed.size(), 5u);
  EXPECT_EQ(g_Echoed[0] + g_Echoed[1] + g_Echoed[2] + g_Echoed[3] + g_Echoed[4], strFile);
  // The folder the program was started from holds no log.
  EXPECT_FALSE(std::filesystem::exists(m_Dir.Path(cVUZ_InfoLog::kFileName)));

  StartLog();  // a second initialisation empties the file again
  EXPECT_EQ(m_Dir.Read(kUserLog), "");
  EXPECT_EQ(log.GetCounter(), 0);
  log.Stop();
  log.Info("dropped", nullptr, -1);
  EXPECT_EQ(m_Dir.Read(kUserLog), "");
}

// A symlink in the start folder is never touched, and one planted where the
// log goes is not followed: its target keeps its bytes, and the log says
// once that it only echoes.
TEST_F(CVUZInfoLogTest, ASymlinkWhereTheLogWouldGoIsNeverFollowed) {
  const std::string strVictim = m_Dir.Write("victim.txt", "precious");
  std::filesystem::create_symlink(strVictim, m_Dir.Path(cVUZ_InfoLog::kFileName));
  std::filesystem::create_directories(m_Dir.Path("user/zarns"));
  std::filesystem::create_symlink(strVictim, m_Dir.Path(kUserLog));
  StartLog();
  cVUZ_InfoLog& log = cVUZ_Paths::GetInstance()->GetInfoLog();
  EXPECT_EQ(log.GetOutput(), cVUZ_InfoLog::kOutputEcho);
  ASSERT_EQ(g_Echoed.size(), 1u);
  EXPECT_NE(g_Echoed[0].find("The UI info log '" + m_Dir.Path(kUserLog) + "' cannot be written"),
            std::string::npos)
      << g_Echoed[0];
  log.Warning("still said");
  EXPECT_EQ(g_Echoed.back(), "WARNING: still said\n");
  EXPECT_EQ(m_Dir.Read("victim.txt"), "precious");
  EXPECT_TRUE(std::filesystem::is_symlink(m_Dir.Path(kUserLog)));
}

TEST(CVUZReportTest, ReportsAreStampedAndHandedToTheOutputHook) {
  vuztest::OutputCapture capture;
  VUZ_Error("bad %d", 3);
  VUZ_Warning("%s", "100%d");  // a message holding '%' stays literal
  VUZ_ErrorAt("f.cpp", 9, "why");
  VUZ_Print("Setting Root to [ %s ]", "x:");
  VUZ_PrintString(cVUZ_String("plain"));
  VUZ_Error("%s", std::string(5000, 'e').c_str());  // cut, never overrun
  const std::vector<std::string> lines = vuztest::OutputCapture::Lines();
  ASSERT_EQ(lines.size(), 6u);
  const std::string strStamp = vuztest::StampPattern();
  EXPECT_TRUE(std::regex_match(lines[0], std::regex(strStamp + R"( --> ### ERROR ### --> \[ bad 3 \])"))) << lines[0];
  EXPECT_TRUE(std::regex_match(lines[1], std::regex(strStamp + R"( --> ### WARNING ### --> \[ 100%d \])")))
      << lines[1];
  EXPECT_TRUE(std::regex_match(lines[2], std::regex(strStamp + " --> ### ERROR ### File: f\\.cpp Line: 9\nComment: why")))
      << lines[2];
  EXPECT_EQ(lines[3], "Setting Root to [ x: ]");
  EXPECT_EQ(lines[4], "plain");
  EXPECT_NE(lines[5].find(std::string(4095, 'e') + " ]"), std::string::npos);
  EXPECT_EQ(lines[5].find(std::string(4096, 'e')), std::string::npos);
}

TEST(CVUZReportTest, ReportsFromTwoThreadsKeepTheirOwnText) {
  vuztest::OutputCapture capture;
  std::vector<std::thread> threads;
  for (int t = 0; t < 2; ++t)
    threads.emplace_back([t] {
      for (int i = 0; i < 300; ++i) VUZ_Warning("thread %d report %d", t, i);
    });
  for (std::thread& th : threads) th.join();
  const std::vector<std::string> lines = vuztest::OutputCapture::Lines();
  ASSERT_EQ(lines.size(), 600u);
  const std::regex form(vuztest::StampPattern() + R"( --> ### WARNING ### --> \[ thread [01] report [0-9]+ \])");
  for (const std::string& line : lines) EXPECT_TRUE(std::regex_match(line, form)) << line;
}

TEST(CVUZReportTest, TheStatusLineKeepsTheLastText) {
  cVUZ_ShowStatus("UI System --> Loading Textures");
  EXPECT_EQ(cVUZ_GetStatus(), "UI System --> Loading Textures");
  cVUZ_ShowStatus(nullptr);
  EXPECT_EQ(cVUZ_GetStatus(), "");
}

}  // namespace cVUZ_InfoLogTestCases
