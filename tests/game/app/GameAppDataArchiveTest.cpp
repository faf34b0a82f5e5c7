// The game's data archive: started the way zarns starts, the application
// mounts DataPC/data.zip under the data aliases, or the loose folders when
// there is none.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "game/app/GameApp.h"
#include "qeb/stream/XFile.h"
#include "qeb/xbase/QebStorageAccess.h"
#include "tests/game/app/GameAppTestSupport.h"
#include "tests/qeb/xrm/ZipTestSupport.h"

namespace {

class GameAppDataArchiveTest : public GameAppFixture {
 protected:
  void SetUp() override {
    PrepareRoot("gameapp_zip");
    apptest::WriteFile(m_strRoot + "/Scripts/GameOptions.txt", "GameOptions = { }\n");
    std::filesystem::create_directories(m_strRoot + "/DataPC/Bundles");
  }

  // The whole file read through the search path, or "<missing>".
  static std::string ReadThroughSearchPath(const char* pszName) {
    XFile file;
    if (FAILED(file.Open(pszName, kOpen_Read | kOpen_NoFileEvent))) return "<missing>";
    std::string out;
    char buffer[512];
    uint32_t uRead = 0;
    while (file.Read(buffer, sizeof(buffer), &uRead) == S_OK && uRead > 0) out.append(buffer, uRead);
    return out;
  }
};

}  // namespace

TEST_F(GameAppDataArchiveTest, TheDataAliasesServeTheArchive) {
  const std::string bundle = ziptest::TextBytes(50000);
  apptest::WriteFile(m_strRoot + "/DataPC/data.zip", ziptest::ZipBuilder()
                                                         .Add("DataPC/Bundles/x.bdl", bundle)
                                                         .Add("DataPC/a", "level data", 0)
                                                         .Add("DataPC/Objects/o.qeb", "object")
                                                         .Build());
  ASSERT_EQ(StartApp(""), 0);
  ASSERT_NE(m_pApp->GetDataArchive(), nullptr);
  EXPECT_FALSE(Logged("NO ZIP"));
  EXPECT_EQ(ReadThroughSearchPath("bundles:/x.bdl"), bundle);
  EXPECT_EQ(ReadThroughSearchPath("bootBundles:/x.bdl"), bundle);
  EXPECT_EQ(ReadThroughSearchPath("bootBundles:/X.BDL"), bundle);
  EXPECT_EQ(ReadThroughSearchPath("levels7Data:/a"), "level data");
  EXPECT_EQ(ReadThroughSearchPath("data:/a"), "level data");
  EXPECT_EQ(ReadThroughSearchPath("objects:/o.qeb"), "object");
  // The archive's names cannot be left through "..".
  EXPECT_EQ(ReadThroughSearchPath("bundles:/../a"), "<missing>");
}

// The baked levels live in the common folder's missions ("common:/Missions",
// where the loading screen points "level"): with an archive, the archive
// serves them.
TEST_F(GameAppDataArchiveTest, TheCommonFoldersMissionsAreServedByTheArchive) {
  apptest::WriteFile(m_strRoot + "/DataPC/data.zip",
                     ziptest::ZipBuilder().Add("commondata/Missions/Packed.bkw", "packed level").Build());
  ASSERT_EQ(StartApp(""), 0);
  ASSERT_NE(m_pApp->GetDataArchive(), nullptr);
  EXPECT_EQ(ReadThroughSearchPath("common:/Missions/Packed.bkw"), "packed level");
  EXPECT_EQ(ReadThroughSearchPath("common:/Missions/packed.BKW"), "packed level");
}

// What the archive lacks is read from the loose data folder (not from
// folders of the archive's names below the working folder), and the level
// folder, set up through "common" as the loading screen does, reads both.
TEST_F(GameAppDataArchiveTest, WhatTheArchiveLacksIsReadFromTheLooseDataFolder) {
  apptest::WriteFile(m_strRoot + "/DataPC/data.zip", ziptest::ZipBuilder()
                                                         .Add("commondata/Missions/Packed.bkw", "packed level")
                                                         .Add("DataPC/Bundles/x.bdl", "zipped bundle")
                                                         .Build());
  std::filesystem::create_directories(m_strRoot + "/Missions");
  std::filesystem::create_directories(m_strRoot + "/DataPC/Objects");
  apptest::WriteFile(m_strRoot + "/Missions/Loose.bkw", "loose level");
  apptest::WriteFile(m_strRoot + "/DataPC/Bundles/y.bdl", "loose bundle");
  apptest::WriteFile(m_strRoot + "/DataPC/Objects/o.qeb", "loose object");
  ASSERT_EQ(StartApp(""), 0);
  ASSERT_NE(m_pApp->GetDataArchive(), nullptr);
  IXStorage* pStorage = QebGetDefaultFileSystem();
  ASSERT_NE(pStorage, nullptr);
  ASSERT_EQ(pStorage->AddAlias("level", "common:/Missions", nullptr), S_OK);
  const struct {
    const char* pszName;
    const char* pszBytes;
  } kCases[] = {
      {"common:/Missions/Packed.bkw", "packed level"}, {"level:/Packed.bkw", "packed level"},
      {"common:/Missions/Loose.bkw", "loose level"},   {"level:/Loose.bkw", "loose level"},
      {"bundles:/x.bdl", "zipped bundle"},             {"bundles:/y.bdl", "loose bundle"},
      {"objects:/o.qeb", "loose object"},              {"level:/Absent.bkw", "<missing>"},
  };
  for (const auto& c : kCases) EXPECT_EQ(ReadThroughSearchPath(c.pszName), c.pszBytes) << c.pszName;
}

TEST_F(GameAppDataArchiveTest, WithoutAnArchiveTheLooseFoldersServe) {
  apptest::WriteFile(m_strRoot + "/DataPC/Bundles/x.bdl", "loose bundle");
  apptest::WriteFile(m_strRoot + "/DataPC/a", "loose level");
  ASSERT_EQ(StartApp(""), 0);
  EXPECT_EQ(m_pApp->GetDataArchive(), nullptr);
  EXPECT_TRUE(Logged("**** FINAL BUILD AND NO ZIP ****"));
  EXPECT_EQ(ReadThroughSearchPath("bundles:/x.bdl"), "loose bundle");
  EXPECT_EQ(ReadThroughSearchPath("levels7Data:/a"), "loose level");
}

TEST_F(GameAppDataArchiveTest, ADamagedArchiveIsReportedAndTheLooseFoldersServe) {
  std::string damaged = ziptest::ZipBuilder().Add("DataPC/Bundles/x.bdl", "zipped").Build();
  damaged.resize(damaged.size() - 10);  // the end record is cut
  apptest::WriteFile(m_strRoot + "/DataPC/data.zip", damaged);
  apptest::WriteFile(m_strRoot + "/DataPC/Bundles/x.bdl", "loose bundle");
  ASSERT_EQ(StartApp(""), 0);
  EXPECT_EQ(m_pApp->GetDataArchive(), nullptr);
  EXPECT_TRUE(Logged("zips:/data.zip could not be opened (0x80004005)"));
  EXPECT_TRUE(Logged("**** FINAL BUILD AND NO ZIP ****"));
  EXPECT_EQ(ReadThroughSearchPath("bundles:/x.bdl"), "loose bundle");
}
