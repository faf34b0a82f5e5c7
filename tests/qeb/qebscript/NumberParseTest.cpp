// The fixed-point writer gives the C library's "%f" with a point whatever
// the program's locale, cut to the buffer it is given.
#include "qeb/qebscript/NumberParse.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(NumberParseTest, FixedPointTextsHaveSixDigitsAfterAPointAndReadBack) {
  const struct {
    double dValue;
    const char* pszText;
  } kCases[] = {{-1.0, "-1.000000"}, {0.0, "0.000000"}, {1.0, "1.000000"}, {0.5, "0.500000"}, {-0.25, "-0.250000"}};
  for (const auto& c : kCases) {
    char szText[64];
    EXPECT_EQ(QebScript::FormatFixedC(szText, sizeof(szText), c.dValue), static_cast<int>(std::string(c.pszText).size()));
    EXPECT_STREQ(szText, c.pszText);
    const char* pEnd = nullptr;
    EXPECT_EQ(QebScript::StrtodC(szText, &pEnd), c.dValue);
    EXPECT_EQ(*pEnd, '\0');
  }
  char szShort[4];
  QebScript::FormatFixedC(szShort, sizeof(szShort), -1.0);
  EXPECT_STREQ(szShort, "-1.");
  EXPECT_EQ(QebScript::FormatFixedC(nullptr, 8, 1.0), 0);
}

}  // namespace
