#include "shell/QtShell_CmdLine.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "qeb/qebhelp/XCmdLine.h"
#include "shell/QtShell_Logging.h"

namespace {

// A data root of our own with a Default.cfg and another file.
class CommandLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char szTemplate[] = "/tmp/zarns_cmdline_XXXXXX";
    ASSERT_NE(mkdtemp(szTemplate), nullptr);
    m_Root = szTemplate;
    std::ofstream(m_Root + "/Default.cfg") << "/W:1024 /H:768";
    std::ofstream(m_Root + "/my.cfg") << "/NOSOUND";
    setenv("ZARNS_DATA_ROOT", m_Root.c_str(), 1);
  }
  void TearDown() override {
    std::remove((m_Root + "/Default.cfg").c_str());
    std::remove((m_Root + "/my.cfg").c_str());
    std::remove(m_Root.c_str());
    unsetenv("ZARNS_DATA_ROOT");
    QebHelp::SetCommandLine(nullptr);
  }
  std::string m_Root;
};

std::string Args(const XCmdLine& cmdLine) {
  std::string str;
  for (uint32_t i = 0; i < cmdLine.GetArgCount(); ++i) str += std::string(cmdLine.GetArg(i).c_str()) + "|";
  return str;
}

TEST_F(CommandLineTest, FileTextThenArgumentsOrConfigAlone) {
  struct Case {
    std::vector<const char*> argv;
    const char* expected;
  };
  const Case kCases[] = {
      {{"zarns"}, "/W:1024|/H:768|"},
      {{"zarns", "/W:800"}, "/W:1024|/H:768|/W:800|"},
      {{"zarns", "/CONFIG:my.cfg", "/W:800"}, "/NOSOUND|"},
  };
  for (const Case& c : kCases) {
    XCmdLine cmdLine;
    EXPECT_TRUE(QtShell::BuildCommandLine(static_cast<int>(c.argv.size()), c.argv.data(), cmdLine));
    EXPECT_EQ(Args(cmdLine), c.expected);
    EXPECT_EQ(QebHelp::GetCommandLine(), &cmdLine);
  }
}

TEST_F(CommandLineTest, MissingFileLeavesAnEmptyCurrentCommandLine) {
  const std::string strLong = "/CONFIG:" + std::string(400, 'x') + ".cfg";
  const char* argv[] = {"zarns", strLong.c_str()};
  XCmdLine cmdLine;
  std::string strError;
  EXPECT_FALSE(QtShell::BuildCommandLine(2, argv, cmdLine, &strError));
  EXPECT_EQ(cmdLine.GetArgCount(), 0u);
  EXPECT_EQ(QebHelp::GetCommandLine(), &cmdLine);
  EXPECT_LE(strError.size(), 255u);
  EXPECT_EQ(strError.rfind("Error - configuration file (", 0), 0u);
}

// A configuration file with nothing in it gives the command line alone and
// says so; one with a control byte is damaged and refused with where.
TEST_F(CommandLineTest, AnEmptyFileIsSaidAndADamagedOneIsRefused) {
  const char* argv[] = {"zarns", "/W:800"};
  struct Case {
    std::string strText;
    bool bOk;
    const char* pszArgs;
    const char* pszSays;
  };
  const Case kCases[] = {
      {"", true, "/W:800|", ") is empty: only the command line's options are used"},
      {" \r\n\t\n", true, "/W:800|", ") is empty: only the command line's options are used"},
      {std::string("/W:1024\0/H:768", 15), false, "",
       "cannot be used: it is not a text of options (a control byte 0x00 at byte 7)"},
      {"/W:1024 \x1b[2J", false, "", "cannot be used: it is not a text of options (a control byte 0x1B at byte 8)"},
      {"/W:1024\t/H:768\r\n", true, "/W:1024|/H:768|/W:800|", nullptr},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.strText);
    std::ofstream(m_Root + "/Default.cfg", std::ios::binary) << c.strText;
    QtShell::CommandLineBuild build;
    EXPECT_EQ(QtShell::BuildCommandLineText(2, argv, build), c.bOk);
    std::string strSaid = c.bOk ? std::string() : QtShell::ConfigErrorMessage(build);
    for (const std::string& strNote : build.notes) strSaid += strNote + "\n";
    if (c.pszSays != nullptr) {
      EXPECT_NE(strSaid.find(c.pszSays), std::string::npos) << strSaid;
    } else {
      EXPECT_TRUE(build.notes.empty()) << strSaid;
    }
    if (c.bOk) {
      XCmdLine cmdLine;
      cmdLine.Parse(build.strText.c_str());
      EXPECT_EQ(Args(cmdLine), c.pszArgs);
    }
  }
}

TEST(RunModeTest, DecodesIgnoringCaseAndKeepsModeOnBadValues) {
  QtShell_Logging* pLog = QtShell_Logging::GetInstance();
  std::vector<std::string> lines;
  QObject::connect(pLog, &QtShell_Logging::LogWrite,
                   [&](int iLevel, QString cat, QString msg) {
                     lines.push_back(std::to_string(iLevel) + " " + cat.toStdString() + " " + msg.toStdString());
                   });
  struct Case {
    const char* text;
    QtShell_CmdLine::RunMode mode;
  };
  const Case kCases[] = {
      {"", QtShell_CmdLine::GAME_ONLY},
      {"/RUNMODE:user_editor", QtShell_CmdLine::USER_EDITOR},
      {"/runmode:USER_EDITOR /RUNMODE:game_only", QtShell_CmdLine::GAME_ONLY},
      {"/RUNMODE:FOO", QtShell_CmdLine::GAME_ONLY},
      {"/RUNMODE:USER_EDITOR /RUNMODE", QtShell_CmdLine::USER_EDITOR},
  };
  for (const Case& c : kCases) {
    XCmdLine cmdLine;
    cmdLine.Parse(c.text);
    EXPECT_EQ(QtShell_CmdLine::DecodeRunMode(cmdLine), c.mode) << c.text;
  }
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "40 QtShell_CmdLine Invalid runmode provided: \"FOO\"");
  pLog->disconnect();
}

// "/DRAWNBEFORESHOTS:" takes one whole count of frames; any other value stops
// the run before it starts (a run told to draw fewer frames must not quietly
// draw all of them, nor none), with the option's own message.
TEST(DrawnBeforeShotsTest, TakesOneCountOfFramesAndRefusesEveryOtherValue) {
  struct Case {
    const char* pszValue;
    uint32_t uFrames;  // 0: refused
  };
  const Case kCases[] = {{"1", 1},    {"30", 30},  {"100000000", 100000000}, {"007", 7},   {"", 0},
                         {"0", 0},    {"-1", 0},   {"+2", 0},                {"2,3", 0},   {"3,", 0},
                         {"100000001", 0},         {"99999999999999999999", 0},            {"1e3", 0},
                         {"0x10", 0}, {" 5", 0},   {"few", 0}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.pszValue);
    uint32_t uFrames = 12345;
    EXPECT_EQ(QtShell::ParseFrameCount(c.pszValue, uFrames), c.uFrames != 0);
    EXPECT_EQ(uFrames, c.uFrames != 0 ? c.uFrames : 12345u) << "a refused value leaves the count alone";
    const std::string strArg = std::string("/DRAWNBEFORESHOTS:") + c.pszValue;
    XCmdLine cmdLine;
    cmdLine.Parse(("/SCREENSHOTTICKS:300 \"" + strArg + "\"").c_str());
    std::string strMessage;
    EXPECT_EQ(QtShell::FindRefusedArgument(cmdLine, strMessage), c.uFrames == 0) << strMessage;
    if (c.uFrames == 0) {
      EXPECT_EQ(strMessage, "The argument \"" + strArg +
                                "\" cannot be used: its value must be a number of frames from 1 to 100000000 "
                                "(for example /DRAWNBEFORESHOTS:30)");
    }
  }
}

}  // namespace
