/*
 * Checks the text class, which holds its characters in one of two ways: in a reference-counted
 * block shared between copies, or as a bare pointer into the text library with no count at all.
 * The fixture loads a small language file so that both kinds can be made. The tests then follow
 * sharing, token replacement, filling by key, resizing and the length limits. Where a limit is
 * hit, the text is cut and an assertion is reported.
 */
#include "game/gui/GuiText.h"

#include <gtest/gtest.h>

#include <string>

#include "game/gui/GuiData.h"
#include "game/gui/GuiFileWriter.h"
#include "game/gui/GuiTextLibImpl.h"
#include "qeb/xbase/QebAssertCapture.h"

namespace {

class GuiTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!Gui::TextLibImpl::IsInited()) Gui::TextLibImpl::TextLibImplInit();
    std::vector<uint8_t> bytes;
    std::string strWhy;
    // The greeting carries one token in each marker style, so filling it by key exercises both.
    ASSERT_TRUE(Gui::WriteTextFile({{"Greeting", "Hello #name#, %what%!"}, {"Plain", "plain"}}, false, bytes, strWhy));
    ASSERT_TRUE(Gui::TextLibImpl::SetLanguageImage(0, bytes.data(), static_cast<uint32_t>(bytes.size()), "test"));
  }
  // A test's local texts are destroyed before this runs, so none still points into the library
  // when its language goes.
  void TearDown() override { Gui::TextLibImpl::TextLibShutdown(); }
};

TEST_F(GuiTextTest, CountedTextsAreSharedByCountAndFreedOnce) {
  Gui::Text a("counted");
  EXPECT_EQ(a.GetRefCount(), 1);
  {
    Gui::Text b(a);
    EXPECT_EQ(a.GetRefCount(), 2);
    EXPECT_EQ(b.c_str(), a.c_str());
  }
  EXPECT_EQ(a.GetRefCount(), 1);
  a.Clear();
  EXPECT_TRUE(a.IsEmpty());
  EXPECT_EQ(a.GetLength(), 0u);
  // The sanitizer build reports the block if a second release freed it again.
}

TEST_F(GuiTextTest, LibraryTextIsNeverCopiedOrCounted) {
  const char* pszLibrary = Gui::TextLibImpl::Lookup("Plain");
  // The constructor recognises the pointer as library memory and keeps it as it is, which is why
  // the count below is 0 and not 1.
  Gui::Text a(pszLibrary);
  Gui::Text b(a);
  EXPECT_EQ(a.c_str(), pszLibrary);
  EXPECT_EQ(b.c_str(), pszLibrary);
  EXPECT_TRUE(a.IsLibraryText());
  EXPECT_EQ(a.GetRefCount(), 0);
  EXPECT_EQ(a.GetLength(), 5u);
  a.Clear();
  b.Clear();
  EXPECT_STREQ(pszLibrary, "plain");
}

TEST_F(GuiTextTest, TheCountNeverWraps) {
  Gui::Text a("shared");
  // The original and 32766 copies reach the limit of 32767; the other 7234 copies cannot share its
  // block.
  std::vector<Gui::Text> copies(40000, a);
  // Past the 16-bit count's limit copies get blocks of their own.
  EXPECT_EQ(a.GetRefCount(), 0x7FFF);
  EXPECT_EQ(copies.back(), a);
  EXPECT_NE(copies.back().c_str(), a.c_str());
  copies.clear();
  // The count returns to exactly 1 only if the copies with their own blocks did not lower this one
  // when they were destroyed.
  EXPECT_EQ(a.GetRefCount(), 1);
}

TEST_F(GuiTextTest, TokensAreReplacedOnlyBetweenMatchingMarkers) {
  // A token is its name between two equal markers, either # or %. Every match is replaced in one
  // call, so "#a##a#%a%" with "1" gives "111". An empty name matches two adjacent markers, and the
  // result tells whether anything was replaced.
  struct Case {
    const char* pszText;
    const char* pszName;
    const char* pszValue;
    const char* pszResult;
    bool bReplaced;
  };
  const Case cases[] = {
      {"Hello #name#!", "name", "Bob", "Hello Bob!", true},
      {"Hello %name%!", "name", "Bob", "Hello Bob!", true},
      {"Hello #name%!", "name", "Bob", "Hello #name%!", false},
      {"#a#", "a", "xyz", "xyz", true},
      {"#a", "a", "xyz", "#a", false},
      {"#a##a#%a%", "a", "1", "111", true},
      {"##", "", "v", "v", true},
  };
  for (const Case& c : cases) {
    Gui::Text text(c.pszText);
    EXPECT_EQ(text.ReplaceToken(c.pszName, c.pszValue), c.bReplaced) << c.pszText;
    EXPECT_STREQ(text.c_str(), c.pszResult) << c.pszText;
  }
}

TEST_F(GuiTextTest, ReplacementStopsAtTheBufferAndReports) {
  Gui::Text text("#x##x#");
  // Two values of 3000 characters need 6000, more than the 4096 the buffer holds, so the result is
  // cut there and the call still returns true.
  const std::string strValue(3000, 'v');
  QebAssertCapture capture;
  EXPECT_TRUE(text.ReplaceToken("x", strValue.c_str()));
  EXPECT_TRUE(capture.HasExpression("Head < &Buff[kBuff_Size]"));
  EXPECT_EQ(text.GetLength(), 4096u);
}

TEST_F(GuiTextTest, KeysFillTextsFromTheLibrary) {
  Gui::Text text("old");
  // The empty key is a valid request for an empty text and succeeds, while an unknown key fails.
  EXPECT_TRUE(text.SetFromKey(Gui::Hash("")));
  EXPECT_TRUE(text.IsEmpty());
  EXPECT_FALSE(text.SetFromKey(Gui::Hash("Unknown")));
  EXPECT_TRUE(text.IsEmpty());
  EXPECT_TRUE(text.SetFromKey(Gui::Hash("Greeting"), "name", "Ann", "what", "there"));
  EXPECT_STREQ(text.c_str(), "Hello Ann, there!");
  EXPECT_TRUE(text.SetFromKey(Gui::Hash("Plain")));
  EXPECT_TRUE(text.IsLibraryText());

  // From a description: the key is a 32-bit field.
  Gui::DescriptionWriter writer(false);
  writer.HashField(Gui::Hash("Plain"));
  Gui::Data reader;
  reader.OpenBytes(writer.Bytes().data(), static_cast<uint32_t>(writer.Bytes().size()), false);
  Gui::Text fromDescription;
  EXPECT_TRUE(fromDescription.ReadFromDescription(reader));
  EXPECT_STREQ(fromDescription.c_str(), "plain");
}

TEST_F(GuiTextTest, AssignResizeConcatenateAndCompare) {
  Gui::Text a;
  a.Assign("abcdef", 3);
  EXPECT_STREQ(a.c_str(), "abc");
  char* p = a.Resize(3);
  EXPECT_EQ(p, a.c_str());  // sole owner, same length: kept
  Gui::Text shared(a);
  // The block now has two owners, so Resize has to hand out a different one; writing into the old
  // one would change the other text as well.
  p = a.Resize(3);
  EXPECT_NE(p, shared.c_str());
  // Three characters are copied without a terminator, so the comparison below relies on Resize
  // having set one.
  std::memcpy(p, "xyz", 3);
  EXPECT_STREQ(a.c_str(), "xyz");
  EXPECT_STREQ(shared.c_str(), "abc");

  // The target is also the first source, so its old characters must be read before its block is
  // let go.
  a.Concatenate(a, shared);
  EXPECT_STREQ(a.c_str(), "xyzabc");
  EXPECT_EQ(a.Compare(Gui::Text("XYZABC"), true), 0);
  EXPECT_NE(a.Compare(Gui::Text("XYZABC"), false), 0);
  EXPECT_TRUE(a == Gui::Text("xyzabc"));
  EXPECT_TRUE(a != "xyz");

  QebAssertCapture capture;
  EXPECT_TRUE(a != nullptr);
  // The longest text is 65535 characters; the rest of the 70000 is cut off and reported.
  const std::string strLong(70000, 'l');
  a.Assign(strLong.c_str());
  EXPECT_TRUE(capture.HasExpression("Size < 65536"));
  EXPECT_EQ(a.GetLength(), 65535u);
}

TEST_F(GuiTextTest, FormatMakesACountedCopy) {
  Gui::Text text;
  text.Format("%d-%s", 42, "x");
  EXPECT_STREQ(text.c_str(), "42-x");
  EXPECT_EQ(text.GetRefCount(), 1);
  EXPECT_EQ(text.GetHash(), Gui::Hash("42-x"));
}

}  // namespace
