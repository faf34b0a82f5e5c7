/*
 * Checks the packing of a data folder into a final folder, in which one zip archive holds most
 * files and the loose ones stand beside it as links. The layout rule is tested alone on a table of
 * names. The writer is then run on a small folder made for the test, and its archive is read back
 * through the engine's own reader instead of the code that wrote it. The last two tests write
 * nothing: they walk the final folder the build has already made, so that folder must exist before
 * they run.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "qeb/stream/IXStorage.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xrm/XZipManager.h"
#include "tests/support/SourceData.h"
#include "tools/datazip/DataZipLayout.h"
#include "tools/datazip/DataZipWriter.h"

namespace {

namespace fs = std::filesystem;

// Copies the whole stream buffer in binary, so two results can be compared byte for byte. A file
// that cannot be opened gives the same empty string as an empty file.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Makes the missing parent folders first, as opening an ofstream creates none. The stream is a
// temporary, so it is flushed and closed by the end of its statement and the bytes can be read
// back at once.
void WriteFile(const fs::path& path, const std::string& strBytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << strBytes;
}

// Text that compresses, of the length.
std::string Text(size_t uLength, const std::string& strWord) {
  std::string s;
  while (s.size() < uLength) s += strWord + " ";
  // The loop stops at or past the length, so the surplus is cut here: 50000 of "bundle" takes 7143
  // repeats of 7 characters, 50001 in all, and loses one.
  s.resize(uLength);
  return s;
}

// The entry read back through the engine's zip reader, or "<no entry>".
std::string ReadEntry(IXStorage* pArchive, const char* pszName) {
  QebPtr<IXStream> pStream;
  // Success with a null stream counts as no entry too. An entry that exists but is empty gives "",
  // which stays distinct from "<no entry>".
  if (FAILED(pArchive->OpenStream(pszName, kOpen_Read, pStream.GetAddressOf())) || !pStream)
    return "<no entry>";
  std::string out;
  char buffer[4096];
  uint32_t uRead = 0;
  while (SUCCEEDED(pStream->Read(buffer, sizeof(buffer), &uRead)) && uRead > 0) out.append(buffer, uRead);
  return out;
}

// Gives each test a folder of its own under the system's temporary folder. SetUp creates only the
// root; the data and final folders appear when a test or the writer makes them.
class DataZipWriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name together keep tests that run at the same time in separate
    // processes out of each other's folders.
    m_Root = fs::temp_directory_path() / ("datazip_" + std::to_string(::getpid()) + "_" +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Process ids are reused, so a run that ended before its TearDown may have left files under
    // this very name.
    fs::remove_all(m_Root);
    fs::create_directories(m_Root);
  }
  void TearDown() override {
    std::error_code ec;
    // The error_code form reports a failure without throwing, so a failed clean-up does not fail
    // the test. Links are removed as links, and their targets are not followed.
    fs::remove_all(m_Root, ec);
  }
  fs::path Data() const { return m_Root / "data"; }
  fs::path Final() const { return m_Root / "final"; }

  fs::path m_Root;
};

}  // namespace

TEST(DataZipLayoutTest, EachFileGoesWhereTheGameLooksForIt) {
  using Place = DataZipLayout::Place;
  // Rows come in near pairs that pin the rule's edges. "ScriptsExtra" is packed though "Scripts"
  // is loose, so whole folder names count, not prefixes. "datapc/bundles/..." becomes
  // "DataPC/bundles/...": the platform folder is matched in any case and respelled, while the rest
  // keeps its spelling. A path already under "commondata" gets no second prefix.
  const struct {
    const char* pszRelative;
    Place ePlace;
    const char* pszEntry;
  } kCases[] = {
      // The platform folder keeps its name; the rest is the common folder.
      {"DataPC/Bundles/Core.bdl", Place::kArchive, "DataPC/Bundles/Core.bdl"},
      {"DataPC/Language/AllTextEng.bin", Place::kArchive, "DataPC/Language/AllTextEng.bin"},
      {"Missions/FirstWorld.bkw", Place::kArchive, "commondata/Missions/FirstWorld.bkw"},
      {"Particles/ParticleList.txt", Place::kArchive, "commondata/Particles/ParticleList.txt"},
      {"commondata/icons/a.png", Place::kArchive, "commondata/icons/a.png"},
      {"ScriptsExtra/a.txt", Place::kArchive, "commondata/ScriptsExtra/a.txt"},
      // Read through aliases no data archive serves.
      {"Scripts/GameOptions.txt", Place::kLoose, ""},
      {"scripts/Equip/Bazooka.txt", Place::kLoose, ""},
      {"UIData/ui_fonts/arial.ttf", Place::kLoose, ""},
      {"wads/uidata_0.wad", Place::kLoose, ""},
      {"Audio/Banks/a.ogg", Place::kLoose, ""},
      {"Default.cfg", Place::kLoose, ""},
      // The shell's start-up files: served from the archive too.
      {"DataPC/Bundles/In-Game.bdl", Place::kArchive, "DataPC/Bundles/In-Game.bdl"},
      {"datapc/bundles/BUNDLESTRINGS.qeb", Place::kArchive, "DataPC/bundles/BUNDLESTRINGS.qeb"},
      {"DataPC/Bundles/In-Game.bdl.old", Place::kArchive, "DataPC/Bundles/In-Game.bdl.old"},
      // Never packed: the archive itself, and names no archive may hold.
      {"DataPC/data.zip", Place::kLeftOut, ""},
      {"DATAPC/Data.Zip", Place::kLeftOut, ""},
      {"", Place::kLeftOut, ""},
      {"/etc/passwd", Place::kLeftOut, ""},
      {"Missions/../../x", Place::kLeftOut, ""},
      {"Missions//x", Place::kLeftOut, ""},
      {"Missions\\x", Place::kLeftOut, ""},
      {"./Missions/x", Place::kLeftOut, ""},
  };
  for (const auto& c : kCases) {
    // Starts non-empty so that the loose and left-out rows prove that PlaceOf clears the entry
    // name rather than leaving it untouched.
    std::string strEntry = "stale";
    EXPECT_EQ(DataZipLayout::PlaceOf(c.pszRelative, strEntry), c.ePlace) << c.pszRelative;
    EXPECT_EQ(strEntry, c.pszEntry) << c.pszRelative;
  }
}

// A data folder like the build's (made files beside links to sources, a
// stale archive of its own) gives an archive of the packed files, read back
// by the game's zip reader, and links to the loose ones; a final folder's
// old contents go, and the same data gives the same archive.
TEST_F(DataZipWriterTest, TheFinalFolderHoldsTheArchiveAndLinksToTheLooseFiles) {
  const std::string strBundle = Text(50000, "bundle");
  WriteFile(Data() / "DataPC/Bundles/Core.bdl", strBundle);
  WriteFile(Data() / "DataPC/Bundles/In-Game.bdl", "boot bundle");
  WriteFile(Data() / "DataPC/data.zip", "an old archive");
  WriteFile(Data() / "Missions/FirstWorld.bkw", Text(200000, "level"));
  WriteFile(Data() / "Scripts/GameOptions.txt", "GameOptions = { }");
  WriteFile(Data() / "Default.cfg", "/RUNMODE:GAME_ONLY");
  // Stands outside the data folder, so the packer can reach it only through the two links made
  // below.
  WriteFile(m_Root / "sources/Particles/ParticleList.txt", "the source");
  fs::create_directories(Data() / "Particles");
  fs::create_symlink(m_Root / "sources/Particles/ParticleList.txt", Data() / "Particles/ParticleList.txt");
  // The same source file is now reachable under two names, Particles/ParticleList.txt and
  // Linked/ParticleList.txt, and is expected in the archive under both.
  fs::create_directory_symlink(m_Root / "sources/Particles", Data() / "Linked");
  WriteFile(Final() / "old.txt", "from an earlier build");

  DataZipWriter writer;
  std::string strError;
  ASSERT_TRUE(writer.Write(Data().string(), Final().string(), strError)) << strError;
  // The five are Core.bdl, In-Game.bdl, FirstWorld.bkw and ParticleList.txt under its two names.
  // The old data.zip is in neither count.
  EXPECT_EQ(writer.GetArchivedCount(), 5u);
  EXPECT_EQ(writer.GetLooseCount(), 2u);
  EXPECT_EQ(writer.GetLooseBytes(), 17u + 18u);
  // Sizes before compression: 50000 + 200000 + 2 * 10 for "the source" under both names + 11 for
  // "boot bundle" = 250031.
  EXPECT_EQ(writer.GetArchivedBytes(), 50000u + 200000u + 2 * 10u + std::string("boot bundle").size());
  EXPECT_EQ(writer.GetArchiveSize(), fs::file_size(Final() / "DataPC/data.zip"));
  EXPECT_LT(writer.GetArchiveSize(), 20000u);  // deflated
  EXPECT_FALSE(fs::exists(Final() / "old.txt"));

  QebPtr<IXStorage> pArchive;
  ASSERT_EQ(XZipManager::GetInstance()->OpenArchive((Final() / "DataPC/data.zip").string().c_str(),
                                                    pArchive.GetAddressOf()),
            S_OK);
  EXPECT_EQ(ReadEntry(pArchive, "DataPC/Bundles/Core.bdl"), strBundle);
  EXPECT_EQ(ReadEntry(pArchive, "commondata/Missions/FirstWorld.bkw"), Text(200000, "level"));
  EXPECT_EQ(ReadEntry(pArchive, "commondata/Particles/ParticleList.txt"), "the source");
  EXPECT_EQ(ReadEntry(pArchive, "commondata/Linked/ParticleList.txt"), "the source");
  EXPECT_EQ(ReadEntry(pArchive, "DataPC/Bundles/In-Game.bdl"), "boot bundle");
  // The loose files are tried with and without the common folder's prefix, and the last name makes
  // sure that the old archive was not packed into the new one.
  for (const char* pszLoose : {"commondata/Scripts/GameOptions.txt", "Scripts/GameOptions.txt",
                               "commondata/Default.cfg", "DataPC/data.zip"})
    EXPECT_EQ(ReadEntry(pArchive, pszLoose), "<no entry>") << pszLoose;

  for (const char* pszLoose : {"Scripts/GameOptions.txt", "Default.cfg"}) {
    EXPECT_TRUE(fs::is_symlink(Final() / pszLoose)) << pszLoose;
    EXPECT_EQ(ReadFile(Final() / pszLoose), ReadFile(Data() / pszLoose)) << pszLoose;
  }
  // Not even an empty folder may remain for what was packed. DataPC itself is not listed, since
  // the archive lies in it.
  for (const char* pszPacked : {"Missions", "Particles", "DataPC/Bundles", "Linked"})
    EXPECT_FALSE(fs::exists(Final() / pszPacked)) << pszPacked;

  // Kept in memory because the second Write replaces the file.
  const std::string strFirst = ReadFile(Final() / "DataPC/data.zip");
  // Drops this test's hold on the open archive before the file under it is written again.
  pArchive = nullptr;
  // The same writer now runs over a final folder that already holds its own archive and links.
  // Comparing whole files means that anything varying between runs, such as the time of writing or
  // the order of entries, would show.
  ASSERT_TRUE(writer.Write(Data().string(), Final().string(), strError)) << strError;
  EXPECT_EQ(ReadFile(Final() / "DataPC/data.zip"), strFirst);
}

TEST_F(DataZipWriterTest, AMissingOrUnreadableDataFolderIsReportedAndTheFinalFolderKept) {
  // Not a real zip: this test only compares its bytes and never opens it.
  WriteFile(Final() / "DataPC/data.zip", "the last good archive");
  DataZipWriter writer;
  std::string strError;
  EXPECT_FALSE(writer.Write((m_Root / "absent").string(), Final().string(), strError));
  EXPECT_NE(strError.find("absent: no such folder"), std::string::npos) << strError;
  WriteFile(m_Root / "a_file", "not a folder");
  // Emptied so that the text checked and printed next can come only from the second call.
  strError.clear();
  EXPECT_FALSE(writer.Write((m_Root / "a_file").string(), Final().string(), strError));
  EXPECT_NE(strError.find("a_file: no such folder"), std::string::npos) << strError;
  // Holds only if both calls fail before anything in the final folder is cleared.
  EXPECT_EQ(ReadFile(Final() / "DataPC/data.zip"), "the last good archive");
}

// The build's own final folder (zarns_final_data) against the data folder
// it was packed from: every file is in the archive under its name, or
// linked beside it, with the same bytes; nothing else is beside it.
TEST(DataZipFinalFolderTest, TheBuildsFinalFolderHoldsEveryFileOfItsDataFolder) {
  const fs::path data = test_support::DataFolder();
  // The build's final folder is looked for beside the data folder, under the same parent.
  const fs::path finalFolder = data.parent_path() / "final";
  ASSERT_TRUE(fs::is_regular_file(finalFolder / DataZipLayout::kArchivePath)) << finalFolder;
  QebPtr<IXStorage> pArchive;
  ASSERT_EQ(XZipManager::GetInstance()->OpenArchive(
                (finalFolder / DataZipLayout::kArchivePath).string().c_str(), pArchive.GetAddressOf()),
            S_OK);
  uint32_t uArchived = 0, uLoose = 0;
  // Linked folders must be entered, or the files below them would never be compared.
  for (auto it = fs::recursive_directory_iterator(data, fs::directory_options::follow_directory_symlink);
       it != fs::recursive_directory_iterator(); ++it) {
    if (!fs::is_regular_file(it->path())) continue;
    // Worked out from the text of the path without resolving links, so a linked file keeps its
    // name in the data folder and not that of its source. The generic form has forward slashes, as
    // the layout's names do.
    const std::string strRelative = it->path().lexically_relative(data).generic_string();
    std::string strEntry;
    switch (DataZipLayout::PlaceOf(strRelative, strEntry)) {
      case DataZipLayout::Place::kArchive:
        EXPECT_EQ(ReadEntry(pArchive, strEntry.c_str()), ReadFile(it->path())) << strRelative;
        EXPECT_FALSE(fs::exists(finalFolder / strRelative)) << strRelative << " is loose as well";
        ++uArchived;
        break;
      case DataZipLayout::Place::kLoose:
        EXPECT_EQ(ReadFile(finalFolder / strRelative), ReadFile(it->path())) << strRelative;
        ++uLoose;
        break;
      // Nothing to compare here; the walk over the final folder below fails if such a file turns
      // up there, since its place is not kLoose.
      case DataZipLayout::Place::kLeftOut:
        break;
    }
  }
  // The level, the bundles and the scripts are all there is to play.
  EXPECT_GT(uArchived, 100u);
  // These floors also keep a nearly empty data folder from passing with hardly a file compared.
  EXPECT_GT(uLoose, 100u);
  for (auto it = fs::recursive_directory_iterator(finalFolder); it != fs::recursive_directory_iterator();
       ++it) {
    // symlink_status looks at the link itself, so a link to a folder is not skipped as a folder
    // but has its own name checked like a file's.
    if (fs::is_directory(it->symlink_status())) continue;
    const std::string strRelative = it->path().lexically_relative(finalFolder).generic_string();
    if (strRelative == DataZipLayout::kArchivePath) continue;
    std::string strEntry;
    EXPECT_EQ(DataZipLayout::PlaceOf(strRelative, strEntry), DataZipLayout::Place::kLoose) << strRelative;
    EXPECT_TRUE(fs::exists(data / strRelative)) << strRelative << " is not in the data folder";
  }
}

// The final folder as it ships (links followed): the archive and the loose
// files beside it stay within the content budget of 12 MB (of 2^20 bytes).
// The figures are printed: the archive, the loose files and the heaviest.
TEST(DataZipFinalFolderTest, TheBuildsFinalFolderStaysWithinTheContentBudget) {
  constexpr uint64_t kMegabyte = 1024u * 1024u;
  constexpr uint64_t kContentBudget = 12u * kMegabyte;
  const fs::path finalFolder = fs::path(test_support::DataFolder()).parent_path() / "final";
  ASSERT_TRUE(fs::is_regular_file(finalFolder / DataZipLayout::kArchivePath)) << finalFolder;
  uint64_t uWhole = 0, uHeaviest = 0;
  std::string strHeaviest;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(finalFolder, fs::directory_options::follow_directory_symlink, ec),
       end;
       !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    // Gives the size of a link's target, which is what the folder weighs once links are followed.
    const uint64_t uBytes = it->file_size(ec);
    if (ec) continue;
    uWhole += uBytes;
    // The archive counts towards the whole but not as the heaviest, which is meant to name a loose
    // file.
    if (uBytes > uHeaviest && it->path().lexically_relative(finalFolder) != DataZipLayout::kArchivePath) {
      uHeaviest = uBytes;
      strHeaviest = it->path().lexically_relative(finalFolder).generic_string();
    }
  }
  const uint64_t uArchive = fs::file_size(finalFolder / DataZipLayout::kArchivePath);
  std::printf(
      "The final folder: %.2f MB (the archive %.2f MB, the loose files %.2f MB; the heaviest %s, %.2f MB)\n",
      double(uWhole) / kMegabyte, double(uArchive) / kMegabyte, double(uWhole - uArchive) / kMegabyte,
      strHeaviest.c_str(), double(uHeaviest) / kMegabyte);
  // The limit itself is allowed: 12 * 1048576 = 12582912 bytes pass, one more fails.
  EXPECT_LE(uWhole, kContentBudget) << "the final folder is " << double(uWhole) / kMegabyte << " MB";
}
