#include "common/ui/cVUZ_Script.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "VUZTestSupport.h"
#include "common/ui/cVUZ_ScriptLine.h"
#include "qeb/xbase/QebAssertCapture.h"

namespace cVUZ_ScriptTestCases {

std::vector<std::string> LinesOf(const std::string& strData) {
  cVUZ_Script script;
  script.Parse(reinterpret_cast<const uint8_t*>(strData.data()), static_cast<uint32_t>(strData.size()));
  std::vector<std::string> lines;
  for (unsigned i = 0; i < script.GetLineCount(); ++i) lines.emplace_back(script.GetLine(i)->GetText().c_str());
  return lines;
}

TEST(CVUZScriptTest, FillerCommentsAndLineEndsAreDropped) {
  using Lines = std::vector<std::string>;
  struct Case {
    const char* pszData;
    Lines lines;
  } const kCases[] = {
      {"a\r\n\r\n  // note\r\n\tb c  // tail\r\n", {"a", "b c  "}},
      {"/menus/x\nx/y\nx // y\n", {"menus/x", "x/y", "x "}},
      {"\"word\"\n", {"word\""}},
      {"#tag\n;x\n", {"tag", "x"}},
      {"// only\n//comments\r\n", {}},
      {"//\nnext\n", {"next"}},
      {"\n\r\r\nlast", {"last"}},
      {"a\n\xC9\x80z\n", {"a", "z"}},
      {"x/", {"x/"}},
      {"", {}},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(LinesOf(c.pszData), c.lines) << c.pszData;
  }
  EXPECT_EQ(LinesOf(std::string("a\0b\n", 4)), Lines{"a"});  // a NUL ends the text
}

TEST(CVUZScriptTest, OverlongLinesAreCutInsideTheirBuffer) {
  const std::string strData = std::string(3000, 'x') + "\nnext\n";
  cVUZ_Script script;
  EXPECT_EQ(script.Parse(reinterpret_cast<const uint8_t*>(strData.data()), static_cast<uint32_t>(strData.size())), 1u);
  ASSERT_EQ(script.GetLineCount(), 2u);
  EXPECT_EQ(script.GetLine(0)->GetText().GetLength(), static_cast<int>(cVUZ_Script::kMaxLineLength));
  EXPECT_STREQ(script.GetLine(1)->GetText().c_str(), "next");
  QebAssertCapture asserts;
  EXPECT_EQ(script.GetLine(2), nullptr);
  EXPECT_TRUE(asserts.HasExpression("line < m_LineList.size()"));
}

TEST(CVUZScriptTest, LoadingReportsFailuresAndAddsToEarlierLines) {
  vuztest::ScratchDir dir("vuz_script");
  const std::string strFile = dir.Write("special.txt", "one\r\ntwo // comment\r\n");
  vuztest::OutputCapture capture;
  cVUZ_Script script;
  script.Clear();
  ASSERT_TRUE(script.Load(strFile.c_str()));
  EXPECT_TRUE(script.IsLoaded());
  EXPECT_EQ(script.GetLineCount(), 2u);
  ASSERT_TRUE(script.Load(strFile.c_str()));  // without Clear the lines double
  EXPECT_EQ(script.GetLineCount(), 4u);
  EXPECT_STREQ(script.GetLine(3)->GetText().c_str(), "two ");

  EXPECT_FALSE(script.Load(dir.Path("missing.txt").c_str()));
  EXPECT_FALSE(script.Load(""));
  EXPECT_EQ(script.GetLineCount(), 4u);  // the earlier lines stay
  const std::vector<std::string> lines = vuztest::OutputCapture::Lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find("### WARNING ### --> [ Cannot Load script file [" + dir.Path("missing.txt") + "] ]"),
            std::string::npos);
  EXPECT_NE(lines[1].find("### WARNING ### --> [ Bad Inputs Parsing Script [] ]"), std::string::npos);

  dir.Write("long.txt", std::string(2100, 'l') + "\n");
  vuztest::OutputCapture::Clear();
  script.Clear();
  EXPECT_FALSE(script.IsLoaded());
  ASSERT_TRUE(script.Load(dir.Path("long.txt").c_str()));
  ASSERT_EQ(vuztest::OutputCapture::Lines().size(), 1u);
  EXPECT_NE(vuztest::OutputCapture::Lines()[0].find("1 lines longer than 2047 bytes were cut"), std::string::npos);
}

}  // namespace cVUZ_ScriptTestCases
