/*
 * Checks XtsString, a string whose copies share one counted text block, including from several
 * threads at once. A null string owns no text and differs from an empty one, though both have
 * length 0 and read as "". Equality looks at sizes first and then at the text.
 */
#include "qeb/xbase/XtsString.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebRefmem.h"
#include "qeb/xbase/XString.h"

namespace {

TEST(XtsStringTest, NullDiffersFromEmpty) {
  XtsString a(nullptr);
  XtsString b;
  XtsString c("");
  EXPECT_EQ(a.GetLength(), 0u);
  EXPECT_EQ(c.GetLength(), 0u);
  EXPECT_TRUE(a == b);
  EXPECT_TRUE(a.IsNull());
  EXPECT_FALSE(c.IsNull());
  EXPECT_FALSE(a == c);  // the sizes differ
  EXPECT_TRUE(a != c);
  EXPECT_STREQ(a, "");
}

TEST(XtsStringTest, CopiesShareAndCompare) {
  XtsString a("hello");
  XtsString b(a);
  EXPECT_EQ(static_cast<const char*>(a), static_cast<const char*>(b));
  XtsString c("hello");
  EXPECT_TRUE(a == c);
  EXPECT_TRUE(a == "hello");
  EXPECT_TRUE(a != "help");
  // Same length and a different last letter, so the sizes can't settle it and the text has to be
  // compared.
  EXPECT_FALSE(a == XtsString("hellp"));
  EXPECT_EQ(a.GetLength(), 5u);
  c = XtsString("x");
  EXPECT_STREQ(c, "x");

  XtsString fromX(XString("abc"));
  EXPECT_TRUE(fromX == "abc");
  EXPECT_TRUE(XtsString(XString()).IsNull());

  QebAssertCapture capture;
  EXPECT_FALSE(XtsString() == "abc");  // a null string has no text to compare
  EXPECT_TRUE(capture.HasExpression("pszStr1 && pszStr2"));
}

TEST(XtsStringTest, FormattingIsNotLimited) {
  XtsString s;
  s.Format("%d:%s", 12, "ab");
  EXPECT_TRUE(s == "12:ab");
  // Far longer than a typical fixed formatting buffer, so a cut result would show in the length.
  const std::string strLong(10000, 'k');
  s.Format("%s", strLong.c_str());
  EXPECT_EQ(s.GetLength(), 10000u);
  EXPECT_EQ(std::string(s), strLong);
}

TEST(XtsStringTest, SharedAcrossThreads) {
  XtsString s("shared text");
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    // Capturing by value gives each thread its own string object on the one shared block. The
    // threads then only contend for the block's reference count; a lost update there could free
    // the text while s still uses it.
    threads.emplace_back([s] {
      for (int i = 0; i < 5000; ++i) {
        XtsString copy(s);
        XtsString other;
        other = copy;
        EXPECT_TRUE(other == "shared text");
      }
    });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_TRUE(s == "shared text");
}

}  // namespace
