/*
 * Checks the text library by building language files in memory, loading them and looking texts up
 * by key. A file goes from key and text pairs through the writer into bytes, may be damaged or
 * altered on the way, and then becomes either the library's language or an additional file. The
 * library's state is static and shared by the whole process, so the fixture empties it before and
 * after each test. An additional file needs a language loaded first, and takes its byte order from
 * that language.
 */
#include "game/gui/GuiTextLibImpl.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/gui/GuiFileBytes.h"
#include "game/gui/GuiFileWriter.h"
#include "qeb/xbase/QebAssertCapture.h"

namespace {

class GuiTextLibImplTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Init runs only once per process, because a second call is reported. The shutdown that
    // follows drops the texts but leaves the library inited, which the last test relies on.
    if (!Gui::TextLibImpl::IsInited()) Gui::TextLibImpl::TextLibImplInit();
    Gui::TextLibImpl::TextLibShutdown();
  }
  void TearDown() override { Gui::TextLibImpl::TextLibShutdown(); }

  // Uses EXPECT rather than ASSERT because the fatal form can only return from a void function. If
  // writing fails, the reason is printed and the test goes on with whatever bytes there are.
  static std::vector<uint8_t> File(const std::vector<std::pair<std::string, std::string>>& texts, bool bSwap) {
    std::vector<uint8_t> bytes;
    std::string strWhy;
    EXPECT_TRUE(Gui::WriteTextFile(texts, bSwap, bytes, strWhy)) << strWhy;
    return bytes;
  }
  static bool Load(int32_t iLanguage, const std::vector<uint8_t>& bytes) {
    return Gui::TextLibImpl::SetLanguageImage(iLanguage, bytes.data(), static_cast<uint32_t>(bytes.size()), "test");
  }
};

TEST_F(GuiTextLibImplTest, FileInTheOtherByteOrderLoadsWithCorrectKeysAndTexts) {
  const std::vector<uint8_t> bytes = File({{"Hello", "Hallo"}, {"Bye", "Tschüss"}, {"A", "a"}}, true);
  // The marker reads 0x01000000 here.
  EXPECT_EQ(Gui::ReadFileU32(bytes.data(), false), 0x01000000u);
  ASSERT_TRUE(Load(3, bytes));
  EXPECT_TRUE(Gui::TextLibImpl::IsSwapped());
  EXPECT_STREQ(Gui::TextLibImpl::Lookup("Hello"), "Hallo");
  EXPECT_STREQ(Gui::TextLibImpl::Lookup("Bye"), "Tschüss");
  EXPECT_STREQ(Gui::TextLibImpl::Lookup("A"), "a");
  EXPECT_EQ(Gui::TextLibImpl::GetLanguage(), 3);
}

TEST_F(GuiTextLibImplTest, TheLanguageFileWinsOverAnAdditionalFile) {
  // The file's bytes are a temporary that is gone after this statement, so the lookups below hold
  // only if the library does not read from the caller's buffer.
  ASSERT_TRUE(Load(1, File({{"Shared", "main"}, {"OnlyMain", "m"}}, false)));
  const std::vector<uint8_t> extra = File({{"Shared", "extra"}, {"OnlyExtra", "e"}}, false);
  ASSERT_TRUE(Gui::TextLibImpl::AddTextImage(1, extra.data(), static_cast<uint32_t>(extra.size()), "extra"));
  EXPECT_STREQ(Gui::TextLibImpl::Lookup("Shared"), "main");
  EXPECT_STREQ(Gui::TextLibImpl::Lookup("OnlyExtra"), "e");
  EXPECT_EQ(Gui::TextLibImpl::Lookup("Nowhere"), nullptr);
  // Text from an additional file counts as library text too, not just text from the language file.
  EXPECT_TRUE(Gui::TextLibImpl::Contains(Gui::TextLibImpl::Lookup("OnlyExtra")));
}

TEST_F(GuiTextLibImplTest, AnAdditionalFileIsTakenInTheLanguageFilesOrder) {
  ASSERT_TRUE(Load(1, File({{"Main", "m"}}, true)));
  // Its own marker says "not swapped"; it is read swapped all the same.
  std::vector<uint8_t> extra = File({{"Extra", "e"}}, true);
  // Only the first four bytes change. The size, offsets and keys stay swapped, so going by this
  // marker would misread them all.
  Gui::WriteFileU32(extra.data(), 1, false);
  ASSERT_TRUE(Gui::TextLibImpl::AddTextImage(1, extra.data(), static_cast<uint32_t>(extra.size()), "extra"));
  EXPECT_STREQ(Gui::TextLibImpl::Lookup("Extra"), "e");
}

TEST_F(GuiTextLibImplTest, AddingAFileOfAnotherLanguageIsReported) {
  ASSERT_TRUE(Load(1, File({{"Main", "m"}}, false)));
  const std::vector<uint8_t> extra = File({{"Extra", "e"}}, false);
  // The capture must exist before the call to record its assertion. What the call returns for the
  // wrong language is left open here.
  QebAssertCapture capture;
  Gui::TextLibImpl::AddTextImage(2, extra.data(), static_cast<uint32_t>(extra.size()), "extra");
  EXPECT_TRUE(capture.HasExpression("g_Lang==Language"));
}

TEST_F(GuiTextLibImplTest, NothingIsFoundWithoutALanguageFile) {
  EXPECT_EQ(Gui::TextLibImpl::Lookup("Main"), nullptr);
  const std::vector<uint8_t> extra = File({{"Extra", "e"}}, false);
  // Passing the current language rules out a language mismatch, so the lookup fails only because
  // no language file is loaded.
  Gui::TextLibImpl::AddTextImage(Gui::TextLibImpl::GetLanguage(), extra.data(), static_cast<uint32_t>(extra.size()),
                                 "extra");
  EXPECT_EQ(Gui::TextLibImpl::Lookup("Extra"), nullptr);
}

TEST_F(GuiTextLibImplTest, ContainsIsFalseForABlocksFirstByteAndForOutsidePointers) {
  const std::vector<uint8_t> bytes = File({{"Key", "text"}}, false);
  ASSERT_TRUE(Load(0, bytes));
  const char* pText = Gui::TextLibImpl::Lookup("Key");
  ASSERT_NE(pText, nullptr);
  EXPECT_TRUE(Gui::TextLibImpl::Contains(pText));
  // The text is the block's last bytes; the block starts 8 + 8 bytes earlier.
  EXPECT_FALSE(Gui::TextLibImpl::Contains(pText - 16));
  EXPECT_TRUE(Gui::TextLibImpl::Contains(pText - 15));
  // The characters equal the loaded text but the address differs: Contains judges the pointer, not
  // the content.
  EXPECT_FALSE(Gui::TextLibImpl::Contains("text"));
  EXPECT_FALSE(Gui::TextLibImpl::Contains(nullptr));
}

TEST_F(GuiTextLibImplTest, ABadFileIsRefusedAndTheLibraryStaysEmpty) {
  const std::vector<uint8_t> good = File({{"A", "a"}, {"B", "b"}}, false);
  // Each case overwrites one field of a file that is otherwise good. The huge count is chosen for
  // its arithmetic: with 8 bytes an entry, 0x40000000 entries make 2^33 bytes, which wraps to 0 in
  // 32 bits and would pass a careless bounds check.
  struct Case {
    const char* pszWhat;
    uint32_t uOffset;  // where a 32-bit value is written; ~0u: truncate instead
    uint32_t uValue;
  };
  // File: marker 0, size 4, count 8, table 12, entries 16.., texts.
  const Case cases[] = {
      {"block size past the end", 4, 1000},
      {"count past the table", 8, 3},
      {"huge count", 8, 0x40000000},
      {"table offset in the header", 12, 4},
      {"table offset past the block", 12, 1000},
      {"text offset past the block", 20, 1000},
      {"text offset in the header", 20, 0},
      {"keys out of order", 16, 0xFFFFFFFFu},
      {"truncated", ~0u, 6},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bad = good;
    if (c.uOffset == ~0u)
      bad.resize(c.uValue);
    else
      Gui::WriteFileU32(bad.data() + c.uOffset, c.uValue, false);
    // Loading the good file first shows that a refused file also drops the language that was
    // there, instead of leaving the old texts in place.
    ASSERT_TRUE(Load(0, good));
    EXPECT_FALSE(Load(0, bad)) << c.pszWhat;
    EXPECT_EQ(Gui::TextLibImpl::Lookup("A"), nullptr) << c.pszWhat;
  }
  // A text that is not terminated inside the block.
  std::vector<uint8_t> bad = good;
  bad.back() = 'x';
  EXPECT_FALSE(Load(0, bad));
}

TEST_F(GuiTextLibImplTest, ASecondInitIsReported) {
  QebAssertCapture capture;
  Gui::TextLibImpl::TextLibImplInit();
  EXPECT_TRUE(capture.HasExpression("Already inited."));
}

}  // namespace
