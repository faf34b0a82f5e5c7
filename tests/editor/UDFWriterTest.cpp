// The resource-group script of an asset archive: the level script dumped
// byte for byte as pinned, the further block writers, and the refusal of
// texts that would end their value early.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "editor/UDFWriter.h"
#include "tests/editor/WE_FileText.h"
#include "tests/support/SourceData.h"

namespace {

namespace fs = std::filesystem;

// Gives a test its own folder, named after the process ID so that parallel runs of the binary
// don't collide. The destructor removes it, so the next test in the same process, which gets the
// same path, starts without an old script.
class UDFWriterTest : public ::testing::Test {
 protected:
  UDFWriterTest() : m_Folder(fs::temp_directory_path() / ("udf_writer_test_" + std::to_string(::getpid()))) {
    fs::create_directories(m_Folder);
  }
  ~UDFWriterTest() override { fs::remove_all(m_Folder); }
  std::string Path() const { return (m_Folder / "CustomUGC.udf").string(); }
  fs::path m_Folder;
};

TEST_F(UDFWriterTest, TheLevelScriptIsWrittenAsPinned) {
  UDFWriter writer;
  // ASSERT rather than EXPECT, since the comparisons below would read a missing or stale file if
  // the write had failed.
  ASSERT_EQ(writer.WriteTo(Path().c_str(), "Island", "Sand\r\nand sea", "Landscape_1a2b3c.bkw",
                           UDFWriter::kKind_Level, "1a2b3c", 76561197960287930ull),
            S_OK);
  const fs::path golden =
      fs::path(test_support::SourceDataFolder()).parent_path() / "tests/editor/golden/CustomUGC_1a2b3c.udf";
  // With this variable set, to whatever value, the fresh output replaces the golden file before
  // the comparison, which then holds by construction. Use it to pin an intended change of format
  // and check the difference by eye.
  if (std::getenv("ZARNS_WRITE_GOLDEN")) fs::copy_file(Path(), golden, fs::copy_options::overwrite_existing);
  EXPECT_EQ(wetest::FileText(Path()), wetest::FileText(golden));

  // A second write replaces the tree and the file.
  ASSERT_EQ(writer.WriteTo(Path().c_str(), "Other", "", "Landscape_ff.bkw", UDFWriter::kKind_Level, "ff", 1),
            S_OK);
  const std::string text = wetest::FileText(Path());
  // The first write's id must be gone from the text, which shows that the same writer starts a new
  // tree instead of adding to the old one.
  EXPECT_EQ(text.find("1a2b3c"), std::string::npos);
  EXPECT_NE(text.find("RootMappedPath = \"UGCPath_ff\";"), std::string::npos);
  EXPECT_NE(text.find("MappedPath = \"UGCPath_ff:/\";"), std::string::npos);
}

// A quote closes a value in the script, so this description would end after "a" and the rest would
// be read as a Type field of its own. Description and title are both tried.
TEST_F(UDFWriterTest, AQuoteInATextIsRefusedAndNothingIsWritten) {
  UDFWriter writer;
  EXPECT_EQ(writer.WriteTo(Path().c_str(), "Island", "a\";Type = \"GraveStone", "L_1.bkw",
                           UDFWriter::kKind_Level, "1", 0),
            E_INVALIDARG);
  EXPECT_EQ(writer.WriteTo(Path().c_str(), "Say \"hi\"", "", "L_1.bkw", UDFWriter::kKind_Level, "1", 0),
            E_INVALIDARG);
  // No file exists after two refusals, so the texts are checked before the target is opened.
  EXPECT_FALSE(fs::exists(Path()));
  // An unwritable folder is the dump's failure.
  EXPECT_TRUE(FAILED(writer.WriteTo((m_Folder / "no/such/CustomUGC.udf").c_str(), "T", "", "L_1.bkw",
                                    UDFWriter::kKind_Level, "1", 0)));
}

TEST_F(UDFWriterTest, TheFurtherBlocksCarryTheirFields) {
  UDFWriter writer;
  writer.GetRoot()->SetName("UGCResourceGroup");
  // Floats are written with six decimals: 1.5f becomes "1.500000" and the last argument, -1.f,
  // becomes "z = -1.000000".
  writer.WriteGravestoneBlock("7", "ugc:/Stone.bdl", "UGCPath_7:/", 1.5f, 0.f, 2.f, -1.f);
  writer.WriteSpeechBlock("8");
  UDFWriter::StoreRecord record;
  record.uPublishedFileId = 1001;
  // This is 2^64 - 1, the largest unsigned 64-bit value. A conversion through a signed type would
  // print it as -1, and the check for the handle's text would fail.
  record.uFile = 18446744073709551615ull;
  record.Title = "Island";
  record.uVisibility = 2;
  writer.WriteStoreRecordBlock(record);
  const std::string text = writer.GetRoot()->ToText().c_str();
  // These are substring checks on the whole dump, so they prove that the fields are present but
  // not their order or nesting. The record's title shows up in its block name, "UGCSteam_Island".
  for (const char* pszPart : {"Gravestone_7 =", "Type = \"GraveStone\";", "Name = \"FEText.G01.Name\";",
                              "FEScaleMultiplier = 1.500000;", "z = -1.000000;", "Speech_8 =",
                              "SpeechBankName = \"TEST\";", "UGCSteam_Island =", "PFileID_t = \"1001\";",
                              "UGCHandle_t = \"18446744073709551615\";", "Visibility = 2;"}) {
    EXPECT_NE(text.find(pszPart), std::string::npos) << pszPart << "\n" << text;
  }
}

}  // namespace
