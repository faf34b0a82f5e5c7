#include "qeb/qebhelp/XCmdLine.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/XString.h"

namespace {

std::vector<std::string> Args(const XCmdLine& cmd) {
  std::vector<std::string> out;
  for (uint32_t i = 0; i < cmd.GetArgCount(); ++i) out.emplace_back(cmd.GetArg(i).c_str());
  return out;
}

std::vector<std::string> ParseText(const char* pszText) {
  XCmdLine cmd;
  EXPECT_EQ(cmd.Parse(pszText), 0);
  return Args(cmd);
}

// Extract returns a malloc'd copy (or null); turn it into an optional text.
struct Extracted {
  bool bFound;
  std::string strValue;
};
Extracted DoExtract(XCmdLine& cmd, const char* pszPrefix) {
  char* p = cmd.Extract(pszPrefix);
  Extracted e{p != nullptr, p ? p : ""};
  std::free(p);
  return e;
}

}  // namespace

TEST(XCmdLineTest, ParseSplitsAtWhiteSpaceAndQuotes) {
  struct Case {
    const char* pszText;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"/W:800 \"/NAME:a b\"", {"/W:800", "/NAME:a b"}},
      {"", {}},
      {" \t\r\n\v\f ", {}},
      {"a\tb\nc\rd\ve\ff", {"a", "b", "c", "d", "e", "f"}},
      // An opening quote without a closing one takes the rest of the text.
      {"/A \"rest of  the text", {"/A", "rest of  the text"}},
      // A quote in the middle of an unquoted word is an ordinary character.
      {"/NAME:\"x y\"", {"/NAME:\"x", "y\""}},
      // Empty quoted arguments are dropped; no escape character exists.
      {"\"\" a \"\"", {"a"}},
      {"\"a\"\"b\"", {"a", "b"}},
      {"\"a b\"c", {"a b", "c"}},
      {"  lead  trail  ", {"lead", "trail"}},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseText(c.pszText), c.expected) << c.pszText;
}

TEST(XCmdLineTest, ParseReplacesTheListAndNullGivesNone) {
  XCmdLine cmd;
  cmd.Parse("a b c");
  cmd.Parse("d");
  EXPECT_EQ(Args(cmd), std::vector<std::string>{"d"});
  cmd.Parse(nullptr);
  EXPECT_EQ(cmd.GetArgCount(), 0u);
}

TEST(XCmdLineTest, SetArgsCopiesTheVector) {
  const char* argv[] = {"/W:1", "two words", ""};
  XCmdLine cmd;
  EXPECT_EQ(cmd.SetArgs(3, argv), 0);
  EXPECT_EQ(Args(cmd), (std::vector<std::string>{"/W:1", "two words", ""}));
  cmd.SetArgs(0, nullptr);
  EXPECT_EQ(cmd.GetArgCount(), 0u);
}

TEST(XCmdLineTest, GetArgOutOfRangeReportsAndGivesEmpty) {
  XCmdLine cmd;
  cmd.Parse("only");
  QebAssertCapture capture;
  EXPECT_STREQ(cmd.GetArg(1).c_str(), "");
  EXPECT_TRUE(capture.HasExpression("uIndex < m_pImpl->m_Args.size()"));
}

TEST(XCmdLineTest, ExtractCutsPrefixAndValueOutOfTheFirstMatch) {
  XCmdLine cmd;
  cmd.Parse("/W:1280");
  Extracted e = DoExtract(cmd, "/W:");
  EXPECT_TRUE(e.bFound);
  EXPECT_EQ(e.strValue, "1280");
  EXPECT_EQ(Args(cmd), std::vector<std::string>{""});

  cmd.Parse("\"/W:1280 /H:720\"");
  e = DoExtract(cmd, "/W:");
  EXPECT_EQ(e.strValue, "1280");
  EXPECT_EQ(Args(cmd), std::vector<std::string>{" /H:720"});

  // A flag option yields an empty text, not null.
  cmd.Parse("/FS");
  e = DoExtract(cmd, "/FS");
  EXPECT_TRUE(e.bFound);
  EXPECT_EQ(e.strValue, "");

  // Only the first matching argument, and only one occurrence, is touched.
  cmd.Parse("x/A:1y /A:2 /A:3");
  e = DoExtract(cmd, "/A:");
  EXPECT_EQ(e.strValue, "1y");
  EXPECT_EQ(Args(cmd), (std::vector<std::string>{"x", "/A:2", "/A:3"}));

  // Case-sensitive; nothing found gives null and changes nothing.
  cmd.Parse("/w:5");
  e = DoExtract(cmd, "/W:");
  EXPECT_FALSE(e.bFound);
  EXPECT_EQ(Args(cmd), std::vector<std::string>{"/w:5"});
}

TEST(XCmdLineTest, TheProcessWideCommandLineIsStoredNotOwned) {
  XCmdLine cmd;
  XCmdLine* pPrevious = QebHelp::GetCommandLine();
  QebHelp::SetCommandLine(&cmd);
  EXPECT_EQ(QebHelp::GetCommandLine(), &cmd);
  QebHelp::SetCommandLine(pPrevious);
}
