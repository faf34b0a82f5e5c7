#include "shell/QtShell_CmdLine.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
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
    // The user's folder is ours too: its copies are read over the files.
    if (const char* pszUser = std::getenv("XDG_DATA_HOME")) m_strUserBefore = pszUser;
    m_bUserBefore = std::getenv("XDG_DATA_HOME") != nullptr;
    setenv("XDG_DATA_HOME", (m_Root + "/user").c_str(), 1);
  }
  void TearDown() override {
    std::error_code error;
    std::filesystem::remove_all(m_Root, error);
    unsetenv("ZARNS_DATA_ROOT");
    if (m_bUserBefore)
      setenv("XDG_DATA_HOME", m_strUserBefore.c_str(), 1);
    else
      unsetenv("XDG_DATA_HOME");
    QebHelp::SetCommandLine(nullptr);
    QtShell::ClearConfigSource();
  }
  std::string m_Root;
  std::string m_strUserBefore;
  bool m_bUserBefore = false;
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

// The user's copy of the configuration file (the file's name in the user's
// folder) is read in place of the file when it is usable; otherwise it is
// said why and the file is read. Either way the copy is where settings go.
TEST_F(CommandLineTest, TheUsersCopyIsReadOverTheFileOrPassedOverWithWhy) {
  const std::string strUser = m_Root + "/user/zarns";
  std::filesystem::create_directories(strUser);
  struct Case {
    const char* pszName;
    std::vector<const char*> argv;
    std::string strCopy;  // "-": none there
    const char* pszArgs;
    bool bFromCopy;
    const char* pszSays;  // in a note (a passed-over copy), or null for none
  };
  const Case kCases[] = {
      {"no copy yet", {"zarns", "/W:800"}, "-", "/W:1024|/H:768|/W:800|", false, nullptr},
      {"a copy", {"zarns", "/W:800"}, "/W:1280\r\n/H:1024\r\n", "/W:1280|/H:1024|/W:800|", true, nullptr},
      {"a named file's copy", {"zarns", "/CONFIG:my.cfg"}, "/NOMUSIC\r\n", "/NOMUSIC|", true, nullptr},
      {"an empty copy", {"zarns"}, " \r\n", "/W:1024|/H:768|", false, "cannot be used (it is empty)"},
      {"a damaged copy", {"zarns"}, std::string("/W:1280\0", 8), "/W:1024|/H:768|", false,
       "cannot be used (it is not a text of options (a control byte 0x00 at byte 7))"},
      {"a folder in its place", {"zarns"}, "/", "/W:1024|/H:768|", false, "cannot be used ("},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.pszName);
    const std::string strName = std::string(c.argv.size() > 1 && std::string(c.argv[1]).find("/CONFIG:") == 0
                                                ? "my.cfg"
                                                : "Default.cfg");
    const std::string strCopy = strUser + "/" + strName;
    std::filesystem::remove_all(strCopy);
    if (c.strCopy == "/")
      std::filesystem::create_directories(strCopy);
    else if (c.strCopy != "-")
      std::ofstream(strCopy, std::ios::binary) << c.strCopy;
    XCmdLine cmdLine;
    ASSERT_TRUE(QtShell::BuildCommandLine(static_cast<int>(c.argv.size()), c.argv.data(), cmdLine));
    EXPECT_EQ(Args(cmdLine), c.pszArgs);
    const QtShell::ConfigSource& rSource = QtShell::GetConfigSource();
    ASSERT_TRUE(rSource.bSet);
    EXPECT_EQ(rSource.strCopyPath, strCopy);
    EXPECT_EQ(rSource.strReadPath, c.bFromCopy ? strCopy : m_Root + "/" + strName);
    // The text kept for writing back is the file's alone, without the
    // arguments.
    EXPECT_EQ(rSource.strText.find("/W:800"), std::string::npos) << rSource.strText;

    QtShell::CommandLineBuild build;
    ASSERT_TRUE(QtShell::BuildCommandLineText(static_cast<int>(c.argv.size()), c.argv.data(), build,
                                              (m_Root + "/user/zarns").c_str()));
    EXPECT_EQ(build.bFromCopy, c.bFromCopy);
    std::string strNotes;
    for (const std::string& strNote : build.notes) strNotes += strNote + "\n";
    if (c.pszSays != nullptr) {
      EXPECT_NE(strNotes.find("The user's copy of the configuration " + strCopy + " " + c.pszSays), std::string::npos)
          << strNotes;
      EXPECT_NE(strNotes.find("the shipped " + m_Root + "/" + strName + " is read instead"), std::string::npos)
          << strNotes;
    } else {
      EXPECT_TRUE(build.notes.empty()) << strNotes;
    }
    std::filesystem::remove_all(strCopy);
  }
  // Without a user folder there is no copy, and the file is read.
  QtShell::CommandLineBuild build;
  const char* argv[] = {"zarns"};
  ASSERT_TRUE(QtShell::BuildCommandLineText(1, argv, build));
  EXPECT_TRUE(build.strCopyPath.empty());
  EXPECT_EQ(build.strConfigText, "/W:1024 /H:768");
  // A user folder that is the data folder holds no copy: the data folder is
  // only read.
  ASSERT_TRUE(QtShell::BuildCommandLineText(1, argv, build, m_Root.c_str()));
  EXPECT_FALSE(build.bFromCopy);
  EXPECT_TRUE(build.strCopyPath.empty());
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

// A headless run draws only the land's passes unless an argument asks for
// a picture, every frame, a key script (its Print Screen) or the texture
// debug view, wherever it stands among the others.
TEST(DrawsOnlyTheLandPassesTest, AnyArgumentThatLooksAtAFrameCounts) {
  struct Case {
    const char* pszText;
    bool bOnlyLand;
  };
  const Case kCases[] = {
      {"", true},
      {"/NOSOUND /TICKSUMS:sums.txt /W:1280 /H:720 /QUITAFTER:30", true},
      {"/SCREENSHOTTICKS:900", false},
      {"/NOSOUND /SCREENSHOTFRAMES:10,20", false},
      {"/SCREENSHOTAFTER:5 /NOSOUND", false},
      {"/KEYSCRIPT:keys.txt", false},
      {"/DRAWHEADLESS", false},
      {"/W:640 /TEXDEBUG", false},
      {"/DRAWNBEFORESHOTS:30", true},
  };
  for (const Case& c : kCases) {
    XCmdLine cmdLine;
    cmdLine.Parse(c.pszText);
    EXPECT_EQ(QtShell::DrawsOnlyTheLandPasses(cmdLine), c.bOnlyLand) << c.pszText;
  }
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

// "/UNSEENFRAMES" stands alone: with a value, or beside an argument that
// runs the frames on a fixed step or chooses which of them are drawn, the
// run stops before it starts, naming the argument; what leaves the frames'
// clock and drawing to it is taken.
TEST(UnseenFramesTest, RefusesAValueAndEveryArgumentThatChoosesTheFramesAnotherWay) {
  struct Case {
    const char* pszText;
    const char* pszRefused;  // the argument named, or nullptr: taken
    const char* pszWhy;
  };
  constexpr const char* kFixed = "one logic tick a frame as fast as the frames go";
  constexpr const char* kDrawn = "it chooses which frames are drawn";
  const Case kCases[] = {
      {"/UNSEENFRAMES", nullptr, nullptr},
      {"/WIN /W:320 /H:240 /UNSEENFRAMES /QUITAFTER:30 /SCREENSHOTAFTER:5 /KEYSCRIPT:keys.txt", nullptr,
       nullptr},
      {"/FIXEDSTEP /SCREENSHOTTICKS:300 /DRAWNBEFORESHOTS:2 /UNDRAWNAFTERSHOTS", nullptr, nullptr},
      {"/UNSEENFRAMES:1", "/UNSEENFRAMES:1", "/UNSEENFRAMES takes no value"},
      {"/UNSEENFRAMES:", "/UNSEENFRAMES:", "/UNSEENFRAMES takes no value"},
      {"/W:320 /UNSEENFRAMESX", "/UNSEENFRAMESX", "/UNSEENFRAMES takes no value"},
      {"/UNSEENFRAMES /FIXEDSTEP", "/FIXEDSTEP", kFixed},
      {"/FIXEDSTEP /UNSEENFRAMES", "/FIXEDSTEP", kFixed},
      {"/UNSEENFRAMES /SCREENSHOTTICKS:300", "/SCREENSHOTTICKS:300", kFixed},
      {"/SCREENSHOTFRAMES:40,80 /UNSEENFRAMES", "/SCREENSHOTFRAMES:40,80", kFixed},
      {"/UNSEENFRAMES /DRAWNBEFORESHOTS:2", "/DRAWNBEFORESHOTS:2", kDrawn},
      {"/UNSEENFRAMES /UNDRAWNAFTERSHOTS", "/UNDRAWNAFTERSHOTS", kDrawn},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.pszText);
    XCmdLine cmdLine;
    cmdLine.Parse(c.pszText);
    std::string strMessage;
    EXPECT_EQ(QtShell::FindRefusedArgument(cmdLine, strMessage), c.pszRefused != nullptr) << strMessage;
    if (c.pszRefused == nullptr) continue;
    EXPECT_EQ(strMessage.rfind(std::string("The argument \"") + c.pszRefused + "\" cannot be used", 0), 0u)
        << strMessage;
    EXPECT_NE(strMessage.find(c.pszWhy), std::string::npos) << strMessage;
  }
}

}  // namespace
