/*
 * Checks WSRM_String from the outside: null against empty text, editing, path handling, hashing,
 * formatting on several threads and heap accounting. Most checks go through Text, which hides
 * whether a buffer is null, so tests that care about that read GetBuffer directly. The heap test
 * works on counters shared by the whole process and therefore compares against readings taken at
 * its own start.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "common/worldsystem/WSRM_String.h"
#include "common/worldsystem/WS_Report.h"

namespace {

// Building a std::string from a null pointer is undefined, so a string without text is turned into
// an empty one first.
std::string Text(const WSRM_String& s) { return s.IsEmpty() ? std::string() : std::string(s.GetBuffer()); }

TEST(WSRMStringTest, EmptyAndNullTextsAreAlike) {
  const WSRM_String empty("");
  EXPECT_NE(empty.GetBuffer(), nullptr);  // a C string always allocates
  EXPECT_TRUE(empty.IsEmpty());
  EXPECT_TRUE(empty == WSRM_String());
  EXPECT_TRUE(empty == '\0');
  EXPECT_EQ(WSRM_String().CompareNoCase(""), 0);
  EXPECT_EQ(WSRM_String("a").CompareNoCase(""), 1);
  EXPECT_EQ(WSRM_String("Rock").CompareNoCase("rOCK"), 0);
  EXPECT_EQ(WSRM_String("x").CompareNoCase('X'), 0);
  WSRM_String copy;
  copy = "";
  EXPECT_EQ(copy.GetBuffer(), nullptr);  // assignment of nothing leaves null
  copy = 'q';
  EXPECT_EQ(Text(copy), "q");
  // Appending nothing, as text or as a zero character, leaves the string alone, unlike inserting a
  // zero character, which shortens it.
  copy += "";
  copy += '\0';
  EXPECT_EQ(Text(copy), "q");
  EXPECT_EQ(Text(WSRM_String("ab") + "cd" + 'e'), "abcde");
}

TEST(WSRMStringTest, SearchingAndEditing) {
  const WSRM_String abc("abc");
  // A start equal to the length leaves nothing to search, a negative start counts as 0, and an
  // empty search text is never found.
  EXPECT_EQ(abc.Find("b", 3), -1);
  EXPECT_EQ(abc.Find("b", -4), 1);
  EXPECT_EQ(abc.Find("", 0), -1);
  EXPECT_EQ(WSRM_String("abab").ReverseFind("ab"), 2);
  // Index 1 starts at the point; the point, colon and both slashes at 1 to 4 are skipped, giving
  // the b at 5.
  EXPECT_EQ(WSRM_String("a.:\\/b").FindFirstNotOf(1), 5);
  // A negative count means the whole text, not an empty one.
  EXPECT_EQ(Text(abc.Left(-1)), "abc");
  EXPECT_EQ(Text(abc.Left(100)), "abc");
  EXPECT_EQ(Text(abc.Mid(5, 2)), "");
  EXPECT_EQ(Text(abc.Mid(1, 100)), "bc");  // clamped to the text
  EXPECT_EQ(Text(abc.Mid(1)), "bc");
  EXPECT_EQ(Text(abc.Right(2)), "bc");

  WSRM_String s("ab");
  EXPECT_EQ(s.Replace("ab", ""), 1);
  // Replacing away the whole text leaves a null buffer, not an allocated empty string.
  EXPECT_EQ(s.GetBuffer(), nullptr);
  s = "a-b-c";
  // Inserted text is not searched again, so a replacement may contain the search text. Two matches
  // become four dashes, which Remove then counts.
  EXPECT_EQ(s.Replace("-", "--"), 2);
  EXPECT_EQ(Text(s), "a--b--c");
  EXPECT_EQ(s.Remove('-'), 4);
  EXPECT_EQ(Text(s), "abc");
  s.SetAt(10, 'x');  // outside: nothing
  s.SetAt(-1, 'x');
  s.SetAt(1, 'X');
  EXPECT_EQ(Text(s), "aXc");
  EXPECT_EQ(s.GetAt(3), 0);
  s.Insert(1, "12");
  EXPECT_EQ(Text(s), "a12Xc");
  // A position past the end appends.
  s.Insert(99, '!');
  EXPECT_EQ(Text(s), "a12Xc!");
  s.Insert(2, '\0');  // cuts
  EXPECT_EQ(Text(s), "a1");
  s = "  my key, it's.  ";
  // Spaces turn into underscores, including the outer ones since nothing is trimmed; the comma,
  // apostrophe and point are dropped and letters become upper case.
  s.MakeKey();
  EXPECT_EQ(Text(s), "__MY_KEY_ITS__");
  s = " \t trim\r\n";
  s.TrimLeft();
  s.TrimRight();
  EXPECT_EQ(Text(s), "trim");
  s.Reverse();
  EXPECT_EQ(Text(s), "mirt");
  WSRM_String line;
  // The 4 is a character offset, not a line number: "one" and its line break fill 0 to 3.
  WSRM_String("one\ntwo").GetLine(4, line);
  EXPECT_EQ(Text(line), "two");
}

TEST(WSRMStringTest, PathOperations) {
  // Captureless lambdas convert to plain function pointers, so methods that edit in place and
  // methods that fill an output share one loop. Note the second row: four backslashes give two
  // slashes, because pairs are merged once and the result is not merged again. A dot in a
  // directory part, as in "..\rock", does not count as an extension.
  struct Case {
    const char* pszIn;
    WSRM_String (*pfn)(const WSRM_String&);
    const char* pszOut;
  } const kCases[] = {
      {"a\\\\b//c\\d", [](const WSRM_String& s) { WSRM_String r(s); r.NormaliseSlashes(); return r; }, "a/b/c/d"},
      {"\\\\\\\\", [](const WSRM_String& s) { WSRM_String r(s); r.NormaliseSlashes(); return r; }, "//"},
      {"tex/rock.png", [](const WSRM_String& s) { WSRM_String r; s.ChangeExtension("tco", r); return r; },
       "tex/rock.tco"},
      {"rock", [](const WSRM_String& s) { WSRM_String r; s.ChangeExtension("tco", r); return r; }, "rock.tco"},
      {"..\\rock", [](const WSRM_String& s) { WSRM_String r; s.ChangeExtension("tco", r); return r; },
       "..\\rock.tco"},
      {"a/b\\c/d", [](const WSRM_String& s) { WSRM_String r(s); r.StripFileName(); return r; }, "a/b"},
      {"a/b/c", [](const WSRM_String& s) { WSRM_String r(s); r.StripFileName(); return r; }, "a/b"},
      {"a/b\\c/d", [](const WSRM_String& s) { WSRM_String r(s); r.StripPath(); return r; }, "d"},
      {"dir/file.tar.gz", [](const WSRM_String& s) { WSRM_String r; s.GetExtension(r); return r; }, "gz"},
      {"dir/file.png", [](const WSRM_String& s) { WSRM_String r; s.GetFileTitle(r); return r; }, "file"},
      {"dir/sub/file.png", [](const WSRM_String& s) { WSRM_String r; s.GetDirectoryWithSlash(r); return r; },
       "dir/sub/"},
      {"worldsystem:./tex\\rock.png",
       [](const WSRM_String& s) { WSRM_String r; s.GetDirectoryNoDrive(r); return r; }, "tex"},
      {"C:\\\\dir\\f", [](const WSRM_String& s) { WSRM_String r; s.GetWithoutDrive(r); return r; }, "dir\\f"},
      {"alias:rest", [](const WSRM_String& s) { WSRM_String r; s.GetAlias(r); return r; }, "alias:"},
      {"old/dir/f.png", [](const WSRM_String& s) { WSRM_String r(s); r.ReplaceDirectory("new//"); return r; },
       "new/f.png"},
  };
  for (const Case& c : kCases) EXPECT_EQ(Text(c.pfn(WSRM_String(c.pszIn))), c.pszOut) << c.pszIn;
  WSRM_String none("noext");
  EXPECT_EQ(none.StripToExtension(), 0);
  EXPECT_EQ(none.GetBuffer(), nullptr);
  WSRM_String out("stale");
  // A failing call still clears its output, so the stale text must not survive.
  EXPECT_EQ(WSRM_String().ChangeExtension("tco", out), 0);
  EXPECT_TRUE(out.IsEmpty());
}

TEST(WSRMStringTest, HashIsStableAndDefinedForLongTexts) {
  EXPECT_EQ(WSRM_String().Hash(), 0);
  // Each character is added after multiplying the running value by 128: 97 * 128 + 98 = 12514.
  EXPECT_EQ(WSRM_String("ab").Hash(), 97 * 128 + 98);
  // Long texts wrap in 32 bits; the sanitizers would catch signed overflow.
  const WSRM_String longText(std::string(300, '\xF7').c_str());
  EXPECT_EQ(longText.Hash(), WSRM_String(std::string(300, '\xF7').c_str()).Hash());
  // The hash may be negative, so both bounds are checked.
  EXPECT_LT(longText.Hash(), 937908721);
  EXPECT_GT(longText.Hash(), -937908721);
}

TEST(WSRMStringTest, FormatIsBoundedAndPerThread) {
  WSRM_String s;
  EXPECT_EQ(s.Format("%s-%d", "node", 7), 6);
  EXPECT_EQ(Text(s), "node-7");
  const std::string big(WSRM_String::kFormatBufferSize + 10, 'x');
  EXPECT_EQ(s.Format("%s", big.c_str()), -1);  // cut
  // One byte of the buffer is kept for the terminator.
  EXPECT_EQ(s.GetLength(), WSRM_String::kFormatBufferSize - 1);
  std::vector<std::thread> threads;
  std::vector<std::string> results(4);
  // Each thread writes only its own element and the vector is never resized meanwhile, so no lock
  // is needed; the results are read after the joins.
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([t, &results] {
      WSRM_String local;
      for (int i = 0; i < 200; ++i) local.Format("thread %d pass %d", t, i);
      results[t] = local.GetBuffer();
    });
  for (std::thread& th : threads) th.join();
  for (int t = 0; t < 4; ++t) EXPECT_EQ(results[t], "thread " + std::to_string(t) + " pass 199");
}

// The report callback captures nothing, so it needs storage that outlives the test body.
std::vector<std::string> s_HeapReports;
TEST(WSRMStringTest, AFullHeapFallsBackToTheGeneralAllocatorWithAReport) {
  WS_SetReportCallback([](int32_t, const char* pszText) { s_HeapReports.push_back(pszText); });
  const uint32_t uFallbacks = WSRM_String::GetFallbackCount();
  const uint32_t uInUse = WSRM_String::GetHeapBytesInUse();
  {
    const std::string huge(WSRM_String::kHeapBudget, 'h');
    // The text alone fills the budget and the terminator no longer fits, so the fallback count
    // rises by one while the heap's bytes stay unchanged.
    WSRM_String big(huge.c_str());  // more than the whole budget
    EXPECT_EQ(big.GetLength(), static_cast<int32_t>(WSRM_String::kHeapBudget));
    EXPECT_EQ(WSRM_String::GetFallbackCount(), uFallbacks + 1);
    EXPECT_EQ(WSRM_String::GetHeapBytesInUse(), uInUse);
    // One fallback does not switch the heap off for later strings.
    WSRM_String small("still from the heap");
    EXPECT_GT(WSRM_String::GetHeapBytesInUse(), uInUse);
  }
  EXPECT_EQ(WSRM_String::GetHeapBytesInUse(), uInUse);
  // The report is checked only if no fallback came before this test in the process.
  if (uFallbacks == 0) {
    ASSERT_EQ(s_HeapReports.size(), 1u);
    EXPECT_NE(s_HeapReports[0].find("string heap"), std::string::npos);
  }
  WS_SetReportCallback(nullptr);
}

}  // namespace
