/*
 * Checks the compiler that turns gui source text into binary files, one for each language followed
 * by one for the item and record descriptions. A fresh compile is compared with what the build
 * produced, small sources are compiled and fed to the runtime loaders, and bad sources must fail
 * with an exact message. The text library is started if it is not yet running and stays up for
 * later tests, while the foundation is started and shut down inside the test that builds an item.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "game/gui/GuiBaseItem.h"
#include "game/gui/GuiData.h"
#include "game/gui/GuiFoundation.h"
#include "game/gui/GuiSource.h"
#include "game/gui/GuiTextLibImpl.h"
#include "tests/support/SourceData.h"

namespace {

// Binary mode keeps every byte as stored, which the comparison below depends on. A file that
// cannot be opened reads as an empty string.
std::string GuiSourceTestRead(const std::string& strPath) {
  std::ifstream in(strPath, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(GuiSourceTest, TheBuildsGuiFilesMatchTheirSource) {
  const std::string strSource =
      GuiSourceTestRead(test_support::SourceDataFolder() + "/" + Gui::kGuiSourcePath);
  // Stops here when the source could not be read, since the reader gives no other sign of it.
  ASSERT_FALSE(strSource.empty());
  Gui::GuiSourceFiles files;
  std::string strWhy;
  ASSERT_TRUE(Gui::CompileGuiSource(strSource, files, strWhy)) << strWhy;
  ASSERT_GE(files.files.size(), 2u);
  for (const auto& file : files.files) {
    const std::string strPath =
        test_support::DataFolder() + "/" + Gui::kGuiSourceOutputFolder + "/" + file.first;
    const std::string strBuilt = GuiSourceTestRead(strPath);
    // Comparing inside EXPECT_TRUE keeps the binary contents out of the failure message. A file
    // the build did not write reads as empty and so differs.
    EXPECT_TRUE(strBuilt == std::string(file.second.begin(), file.second.end()))
        << strPath << " differs from data/" << Gui::kGuiSourcePath
        << ": the build's zarns_data step did not run";
  }
}

TEST(GuiSourceTest, TheCompiledFilesLoadAndBuildTheirItems) {
  Gui::GuiSourceFiles files;
  std::string strWhy;
  // The doubled backslash puts the two characters \n into the source, and the compiler turns them
  // into a real line break; #name# passes through unchanged.
  ASSERT_TRUE(
      Gui::CompileGuiSource("[language L]\nGreeting = Hi\\n#name#\n"
                            "[item Panel]\nfactory = BaseItemImpl\nflags = 0x17\nsize = 320 48\n"
                            "prompt = Greeting\nu32 = 9\n[record Settings]\nu32 = 7\nu8 = 3\n",
                            files, strWhy))
      << strWhy;
  ASSERT_EQ(files.files.size(), 2u);
  EXPECT_EQ(files.files[0].first, "Language/L.bin");
  if (!Gui::TextLibImpl::IsInited()) Gui::TextLibImpl::TextLibImplInit();
  const auto& text = files.files[0].second;
  ASSERT_TRUE(Gui::TextLibImpl::SetLanguageImage(0, text.data(), static_cast<uint32_t>(text.size()), "L"));
  EXPECT_STREQ(Gui::TextLibImpl::Lookup("Greeting"), "Hi\n#name#");

  Gui::FoundationInit();
  const auto& gui = files.files[1].second;
  ASSERT_TRUE(Gui::DataLib::LoadImage(gui.data(), static_cast<uint32_t>(gui.size()), "gui"));
  Gui::BaseItem item;
  ASSERT_TRUE(item.Create("Panel"));
  // The item takes its name from its section title, as the source has no name field.
  EXPECT_EQ(item.GetName(), Gui::Hash("Panel"));
  EXPECT_TRUE(item->HasPrompt());
  // The prompt field gives the key Greeting, so this text comes from the language image loaded
  // above.
  EXPECT_STREQ(item.GetPrompt().c_str(), "Hi\n#name#");
  EXPECT_EQ(item.GetSize(), Gui::Point(320.0f, 48.0f));
  // The kind's own data follows the header.
  Gui::Data reader;
  ASSERT_TRUE(reader.Open("Panel"));
  uint8_t header[30];
  // Reads past the 30-byte item header, so the next four bytes are the u32 field, 9. GetSize
  // counts the bytes still unread and is then 0.
  reader.ReadRaw(header, sizeof(header));
  EXPECT_EQ(reader.ReadU32(), 9u);
  EXPECT_EQ(reader.GetSize(), 0u);
  // A record holds its key, then its fields, and no item header.
  ASSERT_TRUE(reader.Open("Settings"));
  // Four bytes of key, four of u32 and one of u8 make 9.
  EXPECT_EQ(reader.GetSize(), 9u);
  EXPECT_EQ(reader.ReadHash(), Gui::Hash("Settings"));
  EXPECT_EQ(reader.ReadU32(), 7u);
  EXPECT_EQ(reader.ReadU8(), 3u);
  // The handle would otherwise keep the item alive until the end of the test, after the foundation
  // has shut down.
  item.Release();
  Gui::FoundationShutdown();
}

// A language made like an earlier one starts with its texts; its own lines
// add to them, and a key it gives again takes its text.
TEST(GuiSourceTest, ALanguageLikeAnEarlierOneStartsWithItsTexts) {
  Gui::GuiSourceFiles files;
  std::string strWhy;
  ASSERT_TRUE(Gui::CompileGuiSource("[language E]\nA = One\nB = Two\n[language G like E]\nB = Zwei\nC = Drei\n",
                                    files, strWhy))
      << strWhy;
  // Two languages and the description file, which is written even though the source has no item or
  // record.
  ASSERT_EQ(files.files.size(), 3u);
  EXPECT_EQ(files.files[1].first, "Language/G.bin");
  if (!Gui::TextLibImpl::IsInited()) Gui::TextLibImpl::TextLibImplInit();
  const auto& text = files.files[1].second;
  // Only G's image is loaded here, so finding "One" shows that E's texts were copied into G's own
  // file.
  ASSERT_TRUE(Gui::TextLibImpl::SetLanguageImage(4, text.data(), static_cast<uint32_t>(text.size()), "G"));
  EXPECT_STREQ(Gui::TextLibImpl::Lookup("A"), "One");
  EXPECT_STREQ(Gui::TextLibImpl::Lookup("B"), "Zwei");
  EXPECT_STREQ(Gui::TextLibImpl::Lookup("C"), "Drei");
}

TEST(GuiSourceTest, ABadSourceSaysWhereAndWhy) {
  const struct {
    const char* pszSource;
    const char* pszWhy;
  } cases[] = {
      {"Key = outside\n", "line 1: a line outside any section"},
      {"[language L]\n\nno equals sign\n", "line 3: expected \"key = value\""},
      {"[item X]\nfactory = BaseItemImpl\nflags = lots\n", "line 3: flags must be a 32-bit number"},
      {"[item X]\ncursor = 256\n", "line 2: cursor must be a byte"},
      {"[item X]\nsize = 1\n", "line 2: size must be two numbers"},
      {"[item X]\ncolour = red\n", "line 2: unknown field \"colour\""},
      {"[widget X]\n", "line 1: unknown section \"widget\""},
      {"[language ../x]\n", "line 1: a section needs a plain name"},
      {"[item X]\nflags = 1\n", "item X has no factory"},
      {"[item X]\nfactory = A\n[item X]\nfactory = A\n", "FrontEnd.gui: two descriptions share an id"},
      {"[language L]\nA = \\q\n", "line 2: bad escape in the text"},
      {"[language G like E]\n", "line 1: no earlier language \"E\""},
      {"[language G like G]\n", "line 1: no earlier language \"G\""},
      {"[record R]\nu32 = 1\nsize = 1 2\n",
       "line 3: a record holds only u32, hash, float, u8 and bytes fields"},
  };
  for (const auto& c : cases) {
    // Fresh outputs for each case, so a message cannot carry over from the one before.
    Gui::GuiSourceFiles files;
    std::string strWhy;
    EXPECT_FALSE(Gui::CompileGuiSource(c.pszSource, files, strWhy)) << c.pszSource;
    EXPECT_EQ(strWhy, c.pszWhy) << c.pszSource;
  }
}

}  // namespace
