/*
 * Checks the text the time formatter gives for styles 0 to 8 and whether it asserts on the way.
 * The table test takes a new string and assert capture for each row, while the second test keeps
 * one string, so its checks rest on the order of the calls.
 */
#include "game/gui/StringFormatHelper.h"

#include <gtest/gtest.h>

#include "qeb/xbase/QebAssertCapture.h"

namespace {

TEST(StringFormatHelperTest, EachStyleShowsItsUnits) {
  struct Case {
    uint32_t uMs;
    int32_t iStyle;
    const char* pszText;
    // Hundredths are cut, not rounded: 456 ms shows as 45. A report is due when a style drops
    // units: 3723456 ms is 62 minutes, which style 7 shows as 02.
    bool bReported;
  };
  const Case cases[] = {
      {3723456, 0, "00:01:02:03.45", false},
      {3723456, 1, "01:02:03.45", false},
      {3723456, 5, "00:01:02:03", false},
      {3723456, 6, "01:02:03", false},
      {90061000, 6, "25:01:01", false},
      {3600000, 7, "60:00", false},
      {3600000, 2, "60:00.00", false},
      {86400000, 1, "24:00:00.00", false},
      {60000, 8, "60", false},
      {60000, 3, "60.00", false},
      {123, 4, "12", false},
      {12345, 8, "12", false},
      {3723456, 7, "02:03", true},
      {90000000, 2, "60:00.00", false},  // 25 hours count as 1 hour
      {3723456, 2, "02:03.45", true},
      {1500, 4, "50", true},
  };
  for (const Case& c : cases) {
    XString strOut;
    QebAssertCapture capture;
    StringFormatHelper::FormatTime(c.uMs, strOut, c.iStyle);
    EXPECT_STREQ(strOut.c_str(), c.pszText) << c.uMs << " style " << c.iStyle;
    EXPECT_EQ(capture.Count() != 0, c.bReported) << c.uMs << " style " << c.iStyle;
  }
}

TEST(StringFormatHelperTest, SecondsAndFloatFormsShareTheStyles) {
  XString strOut("unchanged");
  // A style outside the table leaves the old text in place.
  StringFormatHelper::FormatTime(1000u, strOut, 9);
  EXPECT_STREQ(strOut.c_str(), "unchanged");
  StringFormatHelper::FormatTimeSeconds(3723u, strOut, 6);
  EXPECT_STREQ(strOut.c_str(), "01:02:03");
  StringFormatHelper::FormatTimeSeconds(2.5f, strOut, 3);
  EXPECT_STREQ(strOut.c_str(), "02.50");
  StringFormatHelper::FormatTime(1234.9f, strOut, 3);
  EXPECT_STREQ(strOut.c_str(), "01.23");
  // A negative float counts as zero.
  StringFormatHelper::FormatTime(-5.0f, strOut, 0);
  EXPECT_STREQ(strOut.c_str(), "00:00:00:00.00");
}

}  // namespace
