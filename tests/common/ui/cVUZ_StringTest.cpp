/*
 * Checks cVUZ_String through its public interface, keeping a null text and an allocated empty text
 * apart throughout. Most tests build a string, call one operation and compare the outcome through
 * Text, which makes both kinds of emptiness visible; tables of cases drive the replace, path and
 * extension checks. The heap counters are static and shared by the strings of the whole process,
 * so tests that watch them take a reading first and compare against it. The formatting test also
 * runs two threads at once, each with strings of its own.
 */
#include "common/ui/cVUZ_String.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>


namespace cVUZ_StringTestCases {

// A null pointer is turned into "<null>" because std::string must not be built from one. An
// expected "" therefore means an allocated empty text, and "<null>" means that no text is held.
std::string Text(const cVUZ_String& s) { return s.GetString() ? std::string(s.GetString()) : std::string("<null>"); }

TEST(CVUZStringTest, NullAndAllocatedEmptyTextsCompareAsTheyAreSpecified) {
  const cVUZ_String fromEmpty("");
  cVUZ_String assigned("x");
  assigned = "";
  EXPECT_NE(fromEmpty.GetString(), nullptr);  // constructed from "": an allocated empty text
  EXPECT_EQ(assigned.GetString(), nullptr);   // assigned "": null
  EXPECT_TRUE(fromEmpty.IsEmpty());
  EXPECT_TRUE(assigned.IsEmpty());
  // Two strings compare equal when both are empty, whichever kind of empty each is. The comparison
  // with a plain "" below is stricter and does tell the kinds apart.
  EXPECT_TRUE(fromEmpty == assigned);

  const cVUZ_String empty;
  EXPECT_FALSE(empty == "");  // an empty string is unequal to ""
  EXPECT_TRUE(empty != "");
  EXPECT_TRUE(empty == static_cast<const char*>(nullptr));
  EXPECT_FALSE(empty != static_cast<const char*>(nullptr));
  // NUL stands for the empty text in a character comparison, so a null text equals it.
  EXPECT_TRUE(empty == '\0');
  EXPECT_TRUE(cVUZ_String("a") == 'a');
  // A character equals only a text of exactly that one character; a matching first letter is not
  // enough.
  EXPECT_FALSE(cVUZ_String("ab") == 'a');
  EXPECT_TRUE("abc" == cVUZ_String("abc"));

  // The same split as for ==: a null text differs from "", giving 1, but matches a null pointer
  // and another null string, giving 0.
  EXPECT_EQ(empty.CompareNoCase(""), 1);
  EXPECT_EQ(empty.CompareNoCase(static_cast<const char*>(nullptr)), 0);
  EXPECT_EQ(empty.CompareNoCase(cVUZ_String()), 0);
  EXPECT_EQ(cVUZ_String("x").CompareNoCase(cVUZ_String()), 1);
  EXPECT_EQ(cVUZ_String("Menu").CompareNoCase("mENU"), 0);
  // With case folded, "a" sorts before "b", so the result is negative. The sign is the reverse of
  // strcmp called with the string first, which matters to code that sorts by it.
  EXPECT_LT(cVUZ_String("b").CompareNoCase("A"), 0);  // the argument against the string
  EXPECT_EQ(cVUZ_String("Q").CompareNoCase('q'), 0);
  EXPECT_EQ(cVUZ_String("Qq").CompareNoCase('q'), 1);
  EXPECT_EQ(empty.CompareNoCase('q'), 1);
}

// A text as long as the one held is written into its block (no new
// allocation); another length, and the held text's own tail, get a block of
// their own.
TEST(CVUZStringTest, ATextOfTheSameLengthTakesTheHeldBlock) {
  cVUZ_String clock("04:53");
  // Kept only to compare addresses after the assignment. Both clock texts have five characters, so
  // the block must stay where it is.
  const char* pBlock = clock.GetString();
  const size_t uUsed = cVUZ_String::GetHeapUsed();
  clock = "04:52";
  EXPECT_EQ(clock.GetString(), pBlock);
  EXPECT_EQ(Text(clock), "04:52");
  EXPECT_EQ(cVUZ_String::GetHeapUsed(), uUsed);
  // Source and destination are the same bytes here, so the copy has to survive a complete overlap.
  clock = clock.GetString();  // itself
  EXPECT_EQ(Text(clock), "04:52");
  // The first three pairs change the length (2 to 1, 1 to 2, 2 to 0) and need the block replaced
  // or dropped; the last keeps it at 3 and overwrites in place.
  const struct {
    const char* pszFrom;
    const char* pszTo;
  } kCases[] = {{"05", "4"}, {"9", "10"}, {"ab", ""}, {"abc", "xyz"}};
  for (const auto& c : kCases) {
    cVUZ_String s(c.pszFrom);
    s = c.pszTo;
    // Assigning "" leaves a null text, so an empty target is expected as "<null>".
    EXPECT_EQ(Text(s), *c.pszTo ? c.pszTo : "<null>") << c.pszFrom << " -> " << c.pszTo;
    EXPECT_EQ(s.GetLength(), static_cast<int>(std::string(c.pszTo).size())) << c.pszFrom << " -> " << c.pszTo;
  }
  cVUZ_String tail("abcdef");
  // The source starts three bytes into the held block. The old block may be released only after
  // "def" has been copied out of it.
  tail = tail.GetString() + 3;  // a shorter text inside the block
  EXPECT_EQ(Text(tail), "def");
}

TEST(CVUZStringTest, ConcatenationAndCharactersFollowTheEmptyRules) {
  cVUZ_String s("");
  s += "";
  EXPECT_NE(s.GetString(), nullptr);  // both empty: nothing changes
  cVUZ_String t;
  // Appending NUL adds nothing, so a null text stays null and gets no block.
  t += '\0';
  EXPECT_EQ(t.GetString(), nullptr);
  t += 'a';
  t += "bc";
  t += cVUZ_String("d");
  EXPECT_EQ(Text(t), "abcd");
  t += '\0';
  EXPECT_EQ(Text(t), "abcd");
  // operator+ leaves its left side alone: t is still "abcd" afterwards, which is why the next line
  // expects "abcdef" and not "abcdeef".
  EXPECT_EQ(Text(t + 'e'), "abcde");
  EXPECT_EQ(Text(t + "ef"), "abcdef");
  EXPECT_EQ(Text(cVUZ_String('z')), "z");
  cVUZ_String self("same");
  // The reference makes the next line a true self-assignment, which must not free the text before
  // reading it.
  const cVUZ_String& same = self;
  self = same;
  EXPECT_EQ(Text(self), "same");
  self = self.GetFrom(2);  // the source lies inside the block being replaced
  EXPECT_EQ(Text(self), "me");
}

TEST(CVUZStringTest, SubstringsAndSearches) {
  const cVUZ_String abc("abc");
  EXPECT_EQ(abc.Left(0).GetString(), nullptr);
  EXPECT_EQ(Text(abc.Left(5)), "abc");
  // A negative count is taken as "everything", not as zero; Left(0) above gives a null text.
  EXPECT_EQ(Text(abc.Left(-1)), "abc");
  EXPECT_EQ(Text(abc.Left(2)), "ab");
  EXPECT_EQ(Text(abc.Right(2)), "bc");
  EXPECT_EQ(Text(abc.Right(0)), "<null>");
  // For Mid a count of 0 means "up to the end", so this gives "bc", whereas Left(0) and Right(0)
  // give a null text.
  EXPECT_EQ(Text(abc.Mid(1, 0)), "bc");
  EXPECT_EQ(abc.Mid(3, 1).GetString(), nullptr);
  // Outside the text: clipped, never read past it.
  EXPECT_EQ(Text(abc.Mid(1, 50)), "bc");
  // A negative start is moved to 0 and the count is kept: Mid(-4, 2) still yields two characters.
  EXPECT_EQ(Text(abc.Mid(-4, 2)), "ab");
  EXPECT_EQ(abc.GetAt(3), '\0');
  EXPECT_EQ(abc.GetAt(-1), '\0');
  EXPECT_EQ(abc[1], 'b');
  EXPECT_EQ(abc.GetLast(), 'c');
  // An offset past the end falls back to the start of the text. Comparing pointers also shows that
  // GetFrom returns a place inside the string's own block, not a copy.
  EXPECT_EQ(abc.GetFrom(9), abc.GetString());

  // The dots sit at 1 and 3 and the double slash at 5, which the positions below refer to.
  const cVUZ_String text("a.b.c//d");
  EXPECT_EQ(text.Find('.'), 1);
  EXPECT_EQ(text.Find('.', 2), 3);
  // A negative start searches from the front, while a start past the end finds nothing.
  EXPECT_EQ(text.Find('.', -5), 1);
  EXPECT_EQ(text.Find('.', 99), -1);
  EXPECT_EQ(text.Find("//"), 5);
  EXPECT_EQ(text.Find("b", 99), -1);
  EXPECT_EQ(text.Find(static_cast<const char*>(nullptr)), -1);
  EXPECT_EQ(text.Find(cVUZ_String()), -1);
  EXPECT_EQ(text.ReverseFind('.'), 3);
  EXPECT_EQ(text.ReverseFind("."), 3);
  // An empty or null search text is never found, so callers get -1 instead of a match at some
  // position.
  EXPECT_EQ(text.ReverseFind(""), -1);
  EXPECT_EQ(text.ReverseFind(cVUZ_String("a.")), 0);
  // Behind the colon at 1, the characters at 2 to 4 are a backslash, a dot and a slash; they are
  // passed over and 'x' at 5 is the start. With nothing behind the colon the result is -1.
  EXPECT_EQ(cVUZ_String("c:\\./x").FindPathStart(1), 5);
  EXPECT_EQ(cVUZ_String("c:").FindPathStart(1), -1);
}

TEST(CVUZStringTest, ReplaceCountsAndRebuilds) {
  struct Case {
    const char* pszText;
    const char* pszSearch;
    const char* pszWith;
    int iCount;
    const char* pszResult;
  } const kCases[] = {
      {"banana", "a", "xy", 3, "bxynxynxy"},
      {"abab", "ab", "", 2, "<null>"},
      {"abc", "", "x", 0, "abc"},
      {"aaa", "aa", "b", 1, "ba"},  // no overlaps
      {"abc", "z", "y", 0, "abc"},
      {"a\\\\b//c\\d", "\\\\", "\\", 1, "a\\b//c\\d"},
  };
  // The search goes on behind each match: in "aaa" the pair at 0 and 1 becomes "b" and the single
  // "a" left over cannot match again, giving "ba" and a count of 1. A text replaced down to
  // nothing ends as null.
  for (const Case& c : kCases) {
    cVUZ_String s(c.pszText);
    EXPECT_EQ(s.Replace(c.pszSearch, c.pszWith), c.iCount) << c.pszText;
    EXPECT_EQ(Text(s), c.pszResult) << c.pszText;
  }
  cVUZ_String s("abc");
  // A null search or replacement text changes nothing, so s is still "abc" when 'b' is replaced
  // below.
  EXPECT_EQ(s.Replace(static_cast<const char*>(nullptr), "x"), 0);
  EXPECT_EQ(s.Replace("a", nullptr), 0);
  EXPECT_EQ(s.Replace('b', 'B'), 1);
  EXPECT_EQ(Text(s), "aBc");
  cVUZ_String r("a.b,c'd");
  EXPECT_EQ(r.Remove('.'), 1);
  // NUL matches no character of the text; the terminator is not up for removal.
  EXPECT_EQ(r.Remove('\0'), 0);
  EXPECT_EQ(Text(r), "ab,c'd");
}

TEST(CVUZStringTest, InsertTrimAndCaseChanges) {
  cVUZ_String ab("ab");
  // Insert returns the new length, not the position: two characters plus one is 3.
  EXPECT_EQ(ab.Insert(1, 'X'), 3);
  EXPECT_EQ(Text(ab), "aXb");
  cVUZ_String empty;
  EXPECT_EQ(empty.Insert(0, 'X'), 1);
  EXPECT_EQ(Text(empty), "X");
  cVUZ_String cd("ab");
  // A position past the end counts as the end, so 9 appends to the two characters and gives length
  // 4.
  EXPECT_EQ(cd.Insert(9, "cd"), 4);
  EXPECT_EQ(Text(cd), "abcd");
  EXPECT_EQ(cd.Insert(0, ">"), 5);
  EXPECT_EQ(cd.Insert(-3, "<"), 6);  // a negative position counts as the front
  EXPECT_EQ(Text(cd), "<>abcd");
  EXPECT_EQ(cd.Insert(2, '\0'), 2);  // NUL ends the text where it is placed
  EXPECT_EQ(Text(cd), "<>");
  EXPECT_EQ(cd.Insert(0, '\0'), 0);
  EXPECT_EQ(cd.GetString(), nullptr);

  cVUZ_String t("  a ");
  t.TrimLeft();
  EXPECT_EQ(Text(t), "a ");
  cVUZ_String u("  a ");
  u.TrimRight();
  EXPECT_EQ(Text(u), "  a");
  cVUZ_String blanks("   ");
  // Trimming a text of blanks keeps the block and leaves it empty, unlike assigning "", which
  // leaves null.
  blanks.TrimRight();
  EXPECT_NE(blanks.GetString(), nullptr);
  EXPECT_EQ(Text(blanks), "");

  cVUZ_String id(" my.menu, it's ");
  // Blanks become underscores, the dot, comma and apostrophe are dropped, and letters are made
  // upper case.
  id.MakeIdentifier();
  EXPECT_EQ(Text(id), "_MYMENU_ITS_");
  cVUZ_String rev("abc");
  rev.Reverse();
  EXPECT_EQ(Text(rev), "cba");
  // An array rather than a pointer to a literal, because ToLower writes into the text it is given.
  char szBuffer[] = "MiXeD\xC9";
  cVUZ_String::ToLower(szBuffer);
  EXPECT_STREQ(szBuffer, "mixed\xC9");  // ASCII only
}

TEST(CVUZStringTest, HashesAreSignedAndStable) {
  EXPECT_EQ(cVUZ_String("a").GetHash(), 97);
  // The value equals 97 * 128 + 98, with 97 and 98 being the codes of 'a' and 'b'.
  EXPECT_EQ(cVUZ_String("ab").GetHash(), 12514);
  EXPECT_EQ(cVUZ_String().GetHash(), 0);
  EXPECT_EQ(cVUZ_String::GetHash(""), 0);
  EXPECT_EQ(cVUZ_String::GetHash(nullptr), 0);
  EXPECT_EQ(cVUZ_String::GetHash("\xff"), -1);  // bytes are signed
  // Long names wrap in 32 bits and stay within the modulus.
  const int32_t iLong = cVUZ_String::GetHash("[ANIMATIONS]<ANIMATION>/ui_qeb/longer/name");
  EXPECT_EQ(iLong, -320262299);
  EXPECT_EQ(iLong, cVUZ_String("[ANIMATIONS]<ANIMATION>/ui_qeb/longer/name").GetHash());
  EXPECT_EQ(cVUZ_String::GetHash("\xff\xfe\x80\x81zZ~\x90\xa0\xb0\xc0\xd0\xe0\xf0"), 237803007);
  EXPECT_EQ(cVUZ_String::SwapBytes16(0x1234), 0x3412);
  EXPECT_TRUE(cVUZ_String::IsAscii("a"));
  EXPECT_FALSE(cVUZ_String::IsAscii("\x80"));
}

TEST(CVUZStringTest, LinesAndCopiesStayInsideTheirBuffers) {
  const cVUZ_String text("one\r\ntwo");
  cVUZ_String out("stale");
  // The first argument is a character offset, not a line number. In "one\r\ntwo" the CR is at 3,
  // the LF at 4 and "two" starts at 5. Only the LF ends a line, so the CR stays in the result.
  text.GetLine(0, out);
  EXPECT_EQ(Text(out), "one\r");
  text.GetLine(5, out);
  EXPECT_EQ(Text(out), "two");
  text.GetLine(4, out);
  EXPECT_EQ(out.GetString(), nullptr);  // a line that starts with LF
  text.GetLine(99, out);
  EXPECT_EQ(out.GetString(), nullptr);

  const cVUZ_String longLine(std::string(5000, 'x').c_str());
  longLine.GetLine(0, out);
  // An overlong line is cut, with the last byte of the buffer left for the terminator.
  EXPECT_EQ(out.GetLength(), cVUZ_String::kLineBufferSize - 1);

  char szSmall[4];
  // The bound is the array's size of 4, so three characters and the terminator fit.
  EXPECT_EQ(cVUZ_String("abcdef").CopyTo(szSmall), 3);
  EXPECT_STREQ(szSmall, "abc");
  EXPECT_EQ(cVUZ_String().CopyTo(szSmall), 0);
  EXPECT_STREQ(szSmall, "");
  EXPECT_EQ(cVUZ_String("ab").CopyTo(nullptr, 10), 0);

  cVUZ_String s("ab");
  // Positions outside the text are ignored; SetAt does not lengthen it.
  s.SetAt(5, 'x');
  s.SetAt(-1, 'x');
  s.SetAt(1, 'B');
  EXPECT_EQ(Text(s), "aB");
}

TEST(CVUZStringTest, PathOperations) {
  // Folder rows: with a backslash present the cut is made there even if a slash follows, so
  // "a/b\c/d.txt" gives "a/b". Drive rows: RemoveDrive takes backslashes behind the colon along,
  // but keeps a slash.
  struct Case {
    const char* pszText;
    bool (cVUZ_String::*pfn)();
    // True does not promise a change: "file." and "c:" report success and stay as they are. In the
    // rows with false the text ends up null.
    bool bResult;
    const char* pszResult;
  } const kCases[] = {
      {"file.txt", &cVUZ_String::ExtractExtension, true, "txt"},
      {"file.", &cVUZ_String::ExtractExtension, true, "file."},
      {"file", &cVUZ_String::ExtractExtension, false, "<null>"},
      {"a/b\\c/d.txt", &cVUZ_String::ExtractFolder, true, "a/b"},  // the backslash wins
      {"a/b/d.txt", &cVUZ_String::ExtractFolder, true, "a/b"},
      {"d.txt", &cVUZ_String::ExtractFolder, true, "<null>"},
      {"a/b\\c/d.txt", &cVUZ_String::ExtractFileName, true, "d.txt"},
      {"a/b/", &cVUZ_String::ExtractFileName, true, "a/b/"},
      {"a/b\\c.d/e", &cVUZ_String::RemoveFileName, true, "a/b\\c.d/"},
      {"a/b.c/e", &cVUZ_String::RemoveExtension, true, "a/b"},
      {"a/b/c.tga", &cVUZ_String::ExtractFileTitle, true, "c"},
      {"c:\\\\dir\\f", &cVUZ_String::RemoveDrive, true, "dir\\f"},
      {"root:/UIData/", &cVUZ_String::RemoveDrive, true, "/UIData/"},
      {"c:", &cVUZ_String::RemoveDrive, true, "c:"},
      {"uidata:/x", &cVUZ_String::ExtractDrive, true, "uidata:"},
      {"x", &cVUZ_String::ExtractDrive, false, "<null>"},
      {"a\\\\b//c\\d", &cVUZ_String::NormaliseSlashes, true, "a/b/c/d"},
      {"", &cVUZ_String::ExtractFolder, false, "<null>"},
  };
  for (const Case& c : kCases) {
    // The constructor would make an allocated empty text from "", so the empty row passes a null
    // pointer to start from a null text.
    cVUZ_String s(c.pszText[0] ? c.pszText : nullptr);
    EXPECT_EQ((s.*c.pfn)(), c.bResult) << c.pszText;
    EXPECT_EQ(Text(s), c.pszResult) << c.pszText;
  }

  const cVUZ_String path("a/b\\c/d.txt");
  cVUZ_String out("stale");
  EXPECT_TRUE(path.GetFileName(out));
  EXPECT_EQ(Text(out), "d.txt");
  EXPECT_TRUE(path.GetFolder(out));
  EXPECT_EQ(Text(out), "a/b");
  EXPECT_EQ(Text(path), "a/b\\c/d.txt");  // the copy forms leave the string alone
  // A failed copy form clears the output, so no earlier result is left in it.
  EXPECT_FALSE(cVUZ_String().GetFileName(out));
  EXPECT_EQ(out.GetString(), nullptr);
  EXPECT_FALSE(cVUZ_String("x").GetDrive(out));
  EXPECT_TRUE(cVUZ_String("c:\\x").GetDrive(out));
  EXPECT_EQ(Text(out), "c:");

  struct ExtCase {
    const char* pszText;
    const char* pszResult;
  } const kExt[] = {{"pic.tga", "pic.png"}, {"pic", "pic.png"}, {".\\pic", ".\\pic.png"}};
  // In ".\pic" the dot stands before the backslash and is no extension, so ".png" is added instead
  // of replacing "\pic".
  for (const ExtCase& c : kExt) {
    cVUZ_String s(c.pszText);
    EXPECT_TRUE(s.SetExtension("png"));
    EXPECT_EQ(Text(s), c.pszResult);
  }
  EXPECT_FALSE(cVUZ_String().SetExtension("png"));
  EXPECT_FALSE(cVUZ_String("a").SetExtension(nullptr));

  EXPECT_TRUE(cVUZ_String("c:\\data\\menus\\x.jsn").GetFolderWithoutDrive(out));
  EXPECT_EQ(Text(out), "data\\menus");
  EXPECT_TRUE(cVUZ_String("c:\\\\").GetFolderWithoutDrive(out));  // nothing behind the drive
  EXPECT_EQ(out.GetString(), nullptr);
  // A folder of 300 characters is cut to what the buffer holds, and the call still returns true.
  EXPECT_TRUE(cVUZ_String((std::string(300, 'f') + "/x").c_str()).GetFolderWithoutDrive(out));
  EXPECT_EQ(out.GetLength(), cVUZ_String::kFolderBufferSize - 1);

  cVUZ_String moved("old/dir/file.txt");
  // The file name is kept; the new folder's doubled slash is folded into one and its trailing
  // slash is not doubled.
  EXPECT_TRUE(moved.ChangeFolder("new//place/"));
  EXPECT_EQ(Text(moved), "new/place/file.txt");
  EXPECT_TRUE(moved.ChangeFolder(nullptr));
  EXPECT_EQ(Text(moved), "file.txt");
}

TEST(CVUZStringTest, FormatIsBoundedAndPerThread) {
  cVUZ_String s;
  EXPECT_EQ(s.Format("%s-%d", "a", 3), 3);
  EXPECT_EQ(Text(s), "a-3");
  EXPECT_EQ(s.Format("%s", ""), 0);
  EXPECT_EQ(s.GetString(), nullptr);
  const std::string strHuge(20000, 'h');
  // A cut text is signalled by -1, yet the string still holds the part that fitted.
  EXPECT_EQ(s.Format("%s", strHuge.c_str()), -1);
  EXPECT_EQ(s.GetLength(), cVUZ_String::kFormatBufferSize - 1);

  // Two threads formatting at once each get their own text.
  std::vector<std::string> results(2);
  // results has its two elements before any thread starts, and each thread writes only its own, so
  // no lock is needed.
  std::vector<std::thread> threads;
  for (int t = 0; t < 2; ++t)
    threads.emplace_back([t, &results] {
      bool bSame = true;
      for (int i = 0; i < 2000; ++i) {
        cVUZ_String str;
        str.Format("thread %d line %d", t, i);
        // The expected text is built without Format; a buffer shared by both threads would show up
        // here as the other's text.
        bSame = bSame && str == (std::string("thread ") + std::to_string(t) + " line " + std::to_string(i)).c_str();
      }
      results[t] = bSame ? "ok" : "mixed";
    });
  // The results may be read only after both threads have ended.
  for (std::thread& th : threads) th.join();
  EXPECT_EQ(results[0], "ok");
  EXPECT_EQ(results[1], "ok");
}

TEST(CVUZStringTest, ASpentHeapBudgetFallsBackToTheGeneralHeap) {
  const size_t uBefore = cVUZ_String::GetHeapUsed();
  const uint32_t uFallbacksBefore = cVUZ_String::GetHeapFallbackCount();
  {
    // The inner scope destroys these strings before the counter is compared with its first reading
    // below.
    const std::string strMiB(1 << 20, 'm');
    std::vector<cVUZ_String> strings;
    for (int i = 0; i < 4; ++i) strings.emplace_back(strMiB.c_str());  // 4 MiB of text
    for (const cVUZ_String& s : strings) EXPECT_EQ(s.GetLength(), 1 << 20);
    // Blocks from the general heap are not counted as used, so the figure stays within the budget
    // although more text than that is held.
    EXPECT_LE(cVUZ_String::GetHeapUsed(), size_t{cVUZ_String::kHeapBudget});
    EXPECT_GT(cVUZ_String::GetHeapFallbackCount(), uFallbacksBefore);
    cVUZ_String more("still works");
    more += " past the budget";
    EXPECT_EQ(Text(more), "still works past the budget");
  }
  EXPECT_EQ(cVUZ_String::GetHeapUsed(), uBefore);  // freed blocks give their bytes back
  // The heap has long been in use at this point; asking for it again still reports success.
  EXPECT_TRUE(cVUZ_String::CreateHeap());
}

}  // namespace cVUZ_StringTestCases
