#include "qeb/qebhelp/QebConfigFile.h"

#include <gtest/gtest.h>

#include <string>

#include "qeb/xbase/QebAssertCapture.h"

namespace {

std::string Normalised(const char* pszText) {
  std::string s(pszText);
  s.push_back('\0');
  QebConfigFile::Normalise(s.data());
  return std::string(s.c_str());
}

}  // namespace

TEST(QebConfigFileTest, NormaliseFoldsBreaksAndCommentsOutOneToken) {
  struct Case {
    const char* pszIn;
    const char* pszOut;
  };
  const Case cases[] = {
      {"/FS\r\n//WIN\r\n/W:1280", "/FS /W:1280"},
      // Breaks at the start and after a blank vanish; real blanks stay.
      {"\r\n\t/A\t\t/B  /C", "/A /B  /C"},
      // A quoted value spanning a line break keeps one blank for it.
      {"/NAME:\"a\r\nb\"", "/NAME:\"a b\""},
      // Quotes inside a commented-out token keep its blanks in the token.
      {"//\"x y\" /K", " /K"},
      // "//" inside quotes drops up to the closing quote, which stays.
      {"\"a//b c\" /K", "\"a\" /K"},
      // A single slash is an ordinary character.
      {"/a/b", "/a/b"},
      {"", ""},
      {"//", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Normalised(c.pszIn), c.pszOut) << c.pszIn;
}

TEST(QebConfigFileTest, LoadRemembersOptionLinesAndKeepsTheRest) {
  QebConfigFile file;
  file.Load("root:/Default.cfg",
            "/FS\r\n//WIN\r\n  /W:1280  \r\n\"/NAME:a b\"\r\n// free text here\r\n/A /B\r\n\r\n+connect_lobby\r\n");
  EXPECT_STREQ(file.GetPath().c_str(), "root:/Default.cfg");
  EXPECT_EQ(file.GetNumUsedLines(), 4u);
  const QebConfigFile::Line* pWin = file.FindLine("/WIN");
  ASSERT_NE(pWin, nullptr);
  EXPECT_TRUE(pWin->bDisabled);
  ASSERT_NE(file.FindLine("/W"), nullptr);
  EXPECT_STREQ(file.FindLine("/W")->strValue.c_str(), "1280");
  EXPECT_STREQ(file.FindLine("/NAME")->strValue.c_str(), "a b");
  // Written back unchanged apart from trimming, in the same order.
  EXPECT_STREQ(file.FormatFile().c_str(),
               "/FS\r\n//WIN\r\n/W:1280\r\n\"/NAME:a b\"\r\n// free text here\r\n/A /B\r\n+connect_lobby\r\n");
}

TEST(QebConfigFileTest, SetValueReenablesAndRewritesTheLine) {
  QebConfigFile file;
  file.Load("a.cfg", "//WIN\r\n/W:800\r\n");
  EXPECT_TRUE(file.SetValue("/WIN", ""));
  EXPECT_TRUE(file.SetValue("/W", "1024"));
  EXPECT_STREQ(file.FormatFile().c_str(), "/WIN\r\n/W:1024\r\n");
  EXPECT_TRUE(file.Disable("/W"));
  EXPECT_FALSE(file.Disable("/W"));       // already disabled
  EXPECT_FALSE(file.Disable("/NOPE"));    // absent
  EXPECT_STREQ(file.FormatFile().c_str(), "/WIN\r\n//W:1024\r\n");
}

TEST(QebConfigFileTest, NewKeysAreParsedAndLimitedToNineteenLines) {
  QebConfigFile file;
  file.Reset("b.cfg");
  // Quotes go, leading slashes are skipped (two mark the line disabled),
  // and the value given replaces any value in the key text.
  EXPECT_TRUE(file.SetValue("\"//Opt:ignored\"", "v w"));
  const QebConfigFile::Line* pLine = file.FindLine("/Opt");
  ASSERT_NE(pLine, nullptr);
  EXPECT_TRUE(pLine->bDisabled);
  EXPECT_STREQ(QebConfigFile::FormatLine(*pLine).c_str(), "\"//Opt:v w\"");

  for (int i = 1; i < 19; ++i) EXPECT_TRUE(file.SetValue(("/K" + std::to_string(i)).c_str(), "1"));
  EXPECT_EQ(file.GetNumUsedLines(), 19u);
  QebAssertCapture capture;
  EXPECT_FALSE(file.SetValue("/K19", "1"));
  EXPECT_TRUE(capture.HasExpression("m_uNumUsedLines < kMaxConfigLines-1"));
  EXPECT_EQ(file.GetNumUsedLines(), 19u);
  EXPECT_EQ(file.FindLine("/K19"), nullptr);
  // An existing key can still change.
  EXPECT_TRUE(file.SetValue("/K3", "2"));
}

TEST(QebConfigFileTest, OptionLinesBeyondTheLimitStayInTheFile) {
  std::string text;
  for (int i = 0; i < 25; ++i) text += "/O" + std::to_string(i) + ":" + std::to_string(i) + "\r\n";
  QebConfigFile file;
  QebAssertCapture capture;
  file.Load("c.cfg", text.c_str());
  EXPECT_EQ(capture.Count(), 1u);
  EXPECT_EQ(file.GetNumUsedLines(), 19u);
  EXPECT_EQ(file.FindLine("/O20"), nullptr);
  EXPECT_EQ(std::string(file.FormatFile().c_str()), text);
}
