/*
 * Checks that XTempString formats into a buffer inside the object and reports text that does not
 * fit.
 */
#include "qeb/xbase/XTempString.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstring>
#include <string>

#include "qeb/xbase/QebAssertCapture.h"

namespace {

TEST(XTempStringTest, FormatsAndCuts) {
  QebAssertCapture capture;
  XTempString<24> big("%" PRId64, INT64_MAX);
  EXPECT_STREQ(big, "9223372036854775807");
  EXPECT_EQ(capture.Count(), 0u);

  const std::string strText(30, 'c');
  // Of 24 bytes one is the terminator, so 30 characters are cut to 23 and one assertion is
  // recorded.
  XTempString<24> cut("%s", strText.c_str());
  EXPECT_EQ(std::strlen(cut), 23u);
  ASSERT_EQ(capture.Count(), 1u);
  EXPECT_EQ(capture.Records()[0].strExpression, "n != -1");

  XTempString<64> t;
  EXPECT_STREQ(t, "");
  EXPECT_EQ(t.Format("%s-%d", "a", 1), 3);
  EXPECT_STREQ(t, "a-1");
  EXPECT_EQ(sizeof(XTempString<512>), 512u);
}

}  // namespace
