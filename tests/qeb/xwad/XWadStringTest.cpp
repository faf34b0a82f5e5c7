#include <gtest/gtest.h>

#include <string>

#include "qeb/xwad/XWadString.h"

namespace {

std::string S(const XWadString& s) { return s.c_str(); }

}  // namespace

TEST(XWadStringTest, AnEmptyStringIsNullAndEqualsOnlyNullTextsAndEmptyStrings) {
  XWadString s;
  s = "";
  EXPECT_EQ(s.GetRaw(), nullptr);
  EXPECT_TRUE(s == static_cast<const char*>(nullptr));
  EXPECT_TRUE(s == XWadString());
  EXPECT_FALSE(s == "");  // the empty string equals no text, not even an empty one
  EXPECT_TRUE(s == '\0');
  // A text given to the constructor is copied even when empty.
  XWadString fromEmpty("");
  EXPECT_NE(fromEmpty.GetRaw(), nullptr);
  EXPECT_TRUE(fromEmpty == s);
  EXPECT_TRUE(XWadString("a") == 'a');
  EXPECT_FALSE(XWadString("ab") == 'a');

  // Deep copies: changing a copy leaves the original alone.
  XWadString original("abc");
  XWadString copy(original);
  copy.SetAt(0, 'x');
  EXPECT_EQ(S(original), "abc");
  EXPECT_EQ(S(copy), "xbc");

  EXPECT_EQ(XWadString().CompareNoCase(""), 0);
  EXPECT_EQ(XWadString().CompareNoCase("a"), 1);
  EXPECT_EQ(XWadString("UI/Front").CompareNoCase("ui/front"), 0);
  EXPECT_EQ(XWadString("a").CompareNoCase('A'), 0);
  EXPECT_NE(XWadString("ab").CompareNoCase('a'), 0);
}

TEST(XWadStringTest, EditsAndSubstringsFollowTheirLimits) {
  XWadString s("/////");
  EXPECT_EQ(s.Replace("//", "/"), 2);
  EXPECT_EQ(S(s), "///");  // left to right, without overlap
  XWadString gone("aaaa");
  EXPECT_EQ(gone.Replace("a", ""), 4);
  EXPECT_EQ(gone.GetRaw(), nullptr);

  const XWadString abc("abcdef");
  EXPECT_EQ(S(abc.Mid(10, 2)), "");
  EXPECT_EQ(S(abc.Mid(2)), "cdef");
  EXPECT_EQ(S(abc.Mid(2, 100)), "cdef");
  EXPECT_EQ(S(abc.Mid(1, 2)), "bc");
  EXPECT_EQ(S(abc.Left(-1)), "abcdef");
  EXPECT_EQ(S(abc.Left(2)), "ab");
  EXPECT_EQ(S(abc.Right(2)), "ef");
  EXPECT_EQ(S(abc.Right(99)), "abcdef");

  XWadString ins("abc");
  ins.Insert(1, 'X');
  EXPECT_EQ(S(ins), "aXbc");
  ins.Insert(99, "YZ");
  EXPECT_EQ(S(ins), "aXbcYZ");
  ins.Insert(2, '\0');
  EXPECT_EQ(S(ins), "aX");
  ins.Insert(0, '\0');
  EXPECT_TRUE(ins.IsEmpty());

  XWadString key(" it's a.b, c ");
  key.MakeKey();
  EXPECT_EQ(S(key), "_ITS_AB_C_");
  XWadString trimmed("\t\r\n ab \n");
  trimmed.TrimLeft();
  trimmed.TrimRight();
  EXPECT_EQ(S(trimmed), "ab");
  XWadString rev("abc");
  rev.Reverse();
  EXPECT_EQ(S(rev), "cba");
  char szSpaces[] = "a b  c";
  EXPECT_EQ(XWadString::ReplaceSpaces(szSpaces), 3);
  EXPECT_STREQ(szSpaces, "a_b__c");

  XWadString f;
  f.Format("%s-%d", "x", 7);
  EXPECT_EQ(S(f), "x-7");
  char szOut[4];
  EXPECT_EQ(XWadString("abcdef").CopyTo(szOut, 3), 3);
  EXPECT_STREQ(szOut, "abc");
  EXPECT_EQ(XWadString("a.b/c.d").ReverseFind("."), 5);
  EXPECT_EQ(XWadString("../:x").FindFirstNotOf(-3), 4);
  EXPECT_EQ(XWadString("ab").FindFirstNotOf(5), -1);
}

TEST(XWadStringTest, TheHashIsTheSignedFoldByOneHundredAndTwentyEight) {
  EXPECT_EQ(XWadString().GetHash(), 0);
  EXPECT_EQ(XWadString("a").GetHash(), 'a');
  EXPECT_EQ(XWadString("\xE9").GetHash(), -23);  // a byte of 0x80 or more counts as negative
  // "ab": 97 * 128 + 98.
  EXPECT_EQ(XWadString("ab").GetHash(), 97 * 128 + 98);
  // Worked by hand: the remainder keeps the dividend's sign.
  auto reference = [](const char* p) {
    int32_t h = static_cast<signed char>(p[0]);
    for (++p; *p; ++p)
      h = static_cast<int32_t>(static_cast<uint32_t>(h) * 128u + static_cast<uint32_t>(static_cast<signed char>(*p))) %
          937908721;
    return h;
  };
  for (const char* pszName : {"ui/front/legal_logo.png", "\xff\xfe\xfd\xfc\xfb", "a\x80z\x90\xa0", "zzzzzzzzzz"})
    EXPECT_EQ(XWadString(pszName).GetHash(), reference(pszName)) << pszName;
  EXPECT_LT(XWadString("\xff\xfe\xfd\xfc\xfb").GetHash(), 0);
  EXPECT_GT(937908721, XWadString("zzzzzzzzzzzzzzzzzzzz").GetHash());
}

TEST(XWadStringTest, PathOperations) {
  struct Case {
    const char* pszIn;
    const char* pszDirectory;
    const char* pszFileName;
    const char* pszExtension;
    const char* pszWithoutExtension;
    const char* pszTitle;
    const char* pszChanged;  // ChangeExtension("d")
  };
  const Case kCases[] = {
      {"a.b.c", "", "a.b.c", "c", "a.b", "a.b", "a.b.d"},
      {"name", "", "name", "", "name", "name", "name.d"},
      {"ui/front/", "ui/front", "ui/front/", "", "ui/front/", "ui/front/", "ui/front/.d"},
      {"ui\\x/pic.png", "ui", "pic.png", "png", "ui\\x/pic", "pic", "ui\\x/pic.d"},
      {"dir.\\file", "dir.", "file", "\\file", "dir", "file", "dir.\\file.d"},
      {"dir.v\\file", "dir.v", "file", "v\\file", "dir", "file", "dir.d"},
  };
  for (const Case& c : kCases) {
    XWadString in(c.pszIn), out;
    in.GetDirectory(out);
    EXPECT_EQ(S(out), c.pszDirectory) << c.pszIn;
    in.GetFileName(out);
    EXPECT_EQ(S(out), c.pszFileName) << c.pszIn;
    in.GetExtension(out);
    EXPECT_EQ(S(out), c.pszExtension) << c.pszIn;
    in.GetWithoutExtension(out);
    EXPECT_EQ(S(out), c.pszWithoutExtension) << c.pszIn;
    in.GetFileTitle(out);
    EXPECT_EQ(S(out), c.pszTitle) << c.pszIn;
    in.ChangeExtension("d", out);
    EXPECT_EQ(S(out), c.pszChanged) << c.pszIn;
  }

  XWadString sep("\\\\a\\\\b//c\\d");
  sep.NormaliseSeparators();
  EXPECT_EQ(S(sep), "/a/b/c/d");
  XWadString out;
  XWadString("x/y/pic.png").GetRebased("base//", out);
  EXPECT_EQ(S(out), "base/pic.png");
  XWadString("x/y/pic.png").GetRebased("", out);
  EXPECT_EQ(S(out), "pic.png");
  XWadString("c:\\\\dir\\f").GetWithoutDrive(out);
  EXPECT_EQ(S(out), "dir\\f");
  XWadString("a/b/c").GetTruncatedAfterSeparator(out);
  EXPECT_EQ(S(out), "a/b/");
  EXPECT_TRUE(XWadString("ui:/x").HasAlias());
  EXPECT_FALSE(XWadString(":x").HasAlias());
  EXPECT_TRUE(XWadString("ui:/x").GetAlias(out));
  EXPECT_EQ(S(out), "ui:");
  XWadString alias(":nothing");
  EXPECT_FALSE(alias.StripToAlias());
  EXPECT_TRUE(alias.IsEmpty());
  XWadString("uidata:/menus/sub/boot.scn").GetRelativeDirectory(out);
  EXPECT_EQ(S(out), "menus/sub");
  XWadString("file").GetRelativeDirectory(out);
  EXPECT_EQ(S(out), "");
}

TEST(XWadStringTest, LinesAndRelativeDirectoriesStopAtTheirLimits) {
  XWadString text("one\ntwo\r\nthree");
  XWadString line;
  text.GetLine(4, line);
  EXPECT_EQ(S(line), "two");
  text.GetLine(99, line);
  EXPECT_TRUE(line.IsEmpty());
  XWadString longLine(std::string(5000, 'x').c_str());
  longLine.GetLine(0, line);
  EXPECT_EQ(line.GetLength(), XWadString::kMaxLine);

  XWadString longDir(("a:/" + std::string(300, 'd') + "/f").c_str());
  longDir.GetRelativeDirectory(line);
  EXPECT_EQ(line.GetLength(), XWadString::kMaxRelativeDirectory);

  // Format prints a text longer than any shared buffer would hold, cut at
  // its own buffer.
  XWadString big;
  big.Format("%s", std::string(20000, 'y').c_str());
  EXPECT_EQ(big.GetLength(), 10239);
}
