// The world resource manager's start-up from a data folder, its look-ups,
// and the resource list writer.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "common/worldsystem/WSRM_File.h"
#include "common/worldsystem/WSRM_Paths.h"
#include "common/worldsystem/WSRM_Prefab.h"
#include "common/worldsystem/WSRM_System.h"
#include "common/worldsystem/WSRM_Texture.h"
#include "common/worldsystem/WSRM_Theme.h"
#include "common/worldsystem/WSRM_ThemeManager.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/Qebmo.h"
#include "qeb/xwad/XWadSystem.h"
#include "tests/qeb/xwad/WadTestSupport.h"
#include "tests/common/worldsystem/WSRM_TestSupport.h"

namespace {

// Hands the text over directly, so tests of the list format need no file in the data folder.
bool ReadList(WSRM_System* pSystem, const std::string& strList) {
  return pSystem->ReadResourceList(strList.data(), strList.size());
}

// The ids hold the type 2007 in the upper 16 bits: 2007 * 65536 = 131530752, so the two themes
// have the indexes 1 and 2.
constexpr const char* kThemes = R"({"system": {"loopCount": 3}, "list": {
    "Theme_[1]": {"WSIDBase": {"m_ID": 131530753}, "WSRM_Theme": {"m_Name": "Farm"}},
    "Theme_[2]": {"WSIDBase": {"m_ID": 131530754}, "WSRM_Theme": {"m_Name": "Arctic"}}}})";

// A system file removed and the start-up's report of it.
struct MissingFile {
  // The name is relative to UIData/system.
  const char* pszRemove;
  const char* pszReport;
};

// A data folder mounted as "root:", with the system folder's files.
class WSRMStartUpTest : public ::testing::Test {
 protected:
  // TearDown runs before the fixture's members are destroyed, so the singleton goes while the
  // "root:" folder is still there.
  void TearDown() override { WSRM_System::DestroyInstance(); }
  void WriteSystemFile(const char* pszName, const std::string& strText) {
    data.Write(std::string("UIData/system/") + pszName, strText);
  }
  wsrmtest::AliasFolder data{"root"};
};

TEST_F(WSRMStartUpTest, StartUpReadsTheThemesAndBothListsAndCarriesThemeAndDomainAcross) {
  // The lists name their themes, so the theme file has to be loaded before them for "arctic" to be
  // found.
  WriteSystemFile("wsthemes.thm", kThemes);
  WriteSystemFile("system_reslist.txt",
                  "[DOMAIN] UGC_Public\n[DIR] /textures/rock/\n[THEME] arctic\n[TEXTURE] 12 \"cliff.png\"\n");
  // Texture 13 has no domain, directory or theme of its own in this list; it must take over what
  // the system list last set. "shared" then ends the theme for texture 14.
  WriteSystemFile("reslist.txt", "[TEXTURE] 13 \"ledge.png\"\n[THEME] shared\n[TEXTURE] 14 \"sand.png\"\n");
  wsrmtest::Reports reports;
  WSRM_System* pSystem = WSRM_System::GetInstance();
  ASSERT_TRUE(pSystem->Initialise(2, "/games/zarns", false, false));
  EXPECT_TRUE(pSystem->IsInitialised());
  EXPECT_EQ(pSystem->GetThemeManager().GetThemeCount(), 2u);
  WSRM_Resource* pLedge = pSystem->GetResourceByID(XID(RM_TYPE_TEXTURE, 13).ToU32());
  ASSERT_NE(pLedge, nullptr);
  EXPECT_EQ(pLedge->GetDomain(), 1);
  // Index 2 is Arctic, found although the list writes it in lower case.
  EXPECT_EQ(pLedge->GetThemeID().ToU32(), XID(2007, 2).ToU32());
  // The leading slash of [DIR] is gone because the root used for loose files ends in a slash
  // itself.
  EXPECT_STREQ(pLedge->GetRelativePath().c_str(), "textures/rock/ledge.png");
  EXPECT_EQ(pSystem->GetResourceByID(XID(RM_TYPE_TEXTURE, 14).ToU32())->GetThemeID().ToU32(), 0u);
  // The sum accepts either a count for each list or a running total, but there must be exactly two
  // reports, one for each list.
  EXPECT_EQ(reports.Count("3 resources") + reports.Count("1 resources") + reports.Count("2 resources"), 2u);

  // Each missing file stops the start-up with its report.
  const MissingFile kMissing[] = {
      {"reslist.txt", "Cannot initialise the World Resource System --> Could not open reslist.txt"},
      {"system_reslist.txt", "Cannot initialise the World Resource System --> Could not open system_reslist.txt"},
      {"wsthemes.thm", "Cannot initialise the World Resource System --> Theme Manager Load Issue"},
  };
  // The files stay removed from round to round, and the last one read goes first. Start-up stops
  // at the first file it cannot load, so each round reaches the newly removed file before those
  // already missing, and each report appears just once.
  for (const MissingFile& c : kMissing) {
    std::filesystem::remove(data.folder / "UIData/system" / c.pszRemove);
    EXPECT_FALSE(pSystem->Initialise(2, "/games/zarns", false, false)) << c.pszRemove;
    EXPECT_FALSE(pSystem->IsInitialised());
    EXPECT_EQ(reports.Count(c.pszReport), 1u) << c.pszRemove;
  }
  // After a failed start nothing can be prepared.
  EXPECT_FALSE(pSystem->PrepareAll(RM_TYPE_PREFAB));
}

// With the demo's lists the demo's theme file stands in for the normal one,
// whose themes it does not see, and the demo's resource list follows
// reslist.txt, taking its theme and domain over; without them neither demo
// file is read. A demo list that is missing stops the demo's start-up.
TEST_F(WSRMStartUpTest, TheDemosListsReadItsOwnThemeFileAndItsResourcesAfterTheOthers) {
  WriteSystemFile("wsthemes.thm", kThemes);
  // Differs from the normal theme file in a way the test can see: Arctic is missing and England
  // has index 3.
  WriteSystemFile("wsthemesDemo.thm", R"({"system": {"loopCount": 4}, "list": {
    "Theme_[1]": {"WSIDBase": {"m_ID": 131530753}, "WSRM_Theme": {"m_Name": "Farm"}},
    "Theme_[3]": {"WSIDBase": {"m_ID": 131530755}, "WSRM_Theme": {"m_Name": "England"}}}})");
  WriteSystemFile("system_reslist.txt", "[DOMAIN] UGC_Public\n[DIR] /textures/\n[TEXTURE] 12 \"cliff.png\"\n");
  WriteSystemFile("reslist.txt", "[DOMAIN] DEV_Private\n[THEME] shared\n[TEXTURE] 13 \"ledge.png\"\n");
  // Chalk comes before any [THEME] line, so its theme and domain can only come from the end of
  // reslist.txt; downs names a theme that only the demo's file has.
  WriteSystemFile("reslistDemo.txt", "[TEXTURE] 14 \"chalk.png\"\n[THEME] England\n[TEXTURE] 15 \"downs.png\"\n");
  wsrmtest::Reports reports;
  WSRM_System* pSystem = WSRM_System::GetInstance();
  const uint32_t uChalk = XID(RM_TYPE_TEXTURE, 14).ToU32(), uDowns = XID(RM_TYPE_TEXTURE, 15).ToU32();
  // The demo runs first, so the normal round also shows that nothing of the demo is left in the
  // tables.
  for (const bool bDemo : {true, false}) {
    SCOPED_TRACE(bDemo ? "demo" : "normal");
    // The previous round has to be shut down before the choice of lists is changed and the system
    // started again.
    pSystem->Shutdown();
    pSystem->SetDemoLists(bDemo);
    ASSERT_TRUE(pSystem->Initialise(2, "/games/zarns", false, false));
    const WSRM_ThemeManager& themes = pSystem->GetThemeManager();
    EXPECT_EQ(themes.GetThemeCount(), 2u);
    // Theme names are found whatever their case, and -1 means that there is no such theme.
    EXPECT_EQ(themes.FindThemeIndexByName("england"), bDemo ? 3 : -1);
    EXPECT_EQ(themes.FindThemeIndexByName("arctic"), bDemo ? -1 : 2);
    EXPECT_NE(pSystem->GetResourceByID(XID(RM_TYPE_TEXTURE, 13).ToU32()), nullptr);
    ASSERT_EQ(pSystem->GetResourceByID(uChalk) != nullptr, bDemo);
    ASSERT_EQ(pSystem->GetResourceByID(uDowns) != nullptr, bDemo);
    // The checks below dereference the demo's resources, which do not exist in the normal round.
    if (!bDemo) continue;
    EXPECT_EQ(pSystem->GetResourceByID(uChalk)->GetDomain(), pSystem->GetResourceByID(XID(RM_TYPE_TEXTURE, 13).ToU32())->GetDomain());
    EXPECT_EQ(pSystem->GetResourceByID(uChalk)->GetThemeID().ToU32(), 0u);
    EXPECT_EQ(pSystem->GetResourceByID(uDowns)->GetThemeID().ToU32(), XID(2007, 3).ToU32());
    EXPECT_STREQ(pSystem->GetResourceByID(uDowns)->GetRelativePath().c_str(), "textures/downs.png");
  }
  // Each demo file missing stops the demo's start-up, not the normal one's.
  const MissingFile kMissing[] = {
      {"reslistDemo.txt", "Cannot initialise the World Resource System --> Could not open reslistDemo.txt"},
      {"wsthemesDemo.thm", "Cannot initialise the World Resource System --> Theme Manager Load Issue"},
  };
  // In the second round both demo files are missing. The theme file is read before the lists, so
  // its failure is the one reported and the count for reslistDemo.txt is not touched.
  for (const MissingFile& c : kMissing) {
    SCOPED_TRACE(c.pszRemove);
    std::filesystem::remove(data.folder / "UIData/system" / c.pszRemove);
    pSystem->Shutdown();
    pSystem->SetDemoLists(true);
    EXPECT_FALSE(pSystem->Initialise(2, "/games/zarns", false, false));
    EXPECT_EQ(reports.Count(c.pszReport), 1u);
    pSystem->Shutdown();
    pSystem->SetDemoLists(false);
    // The normal start succeeds with the demo's files gone and straight after a failed start.
    EXPECT_TRUE(pSystem->Initialise(2, "/games/zarns", false, false));
  }
}

TEST_F(WSRMStartUpTest, LookUpsByIdNameAndSourceId) {
  WSRM_System* pSystem = WSRM_System::GetInstance();
  // Sets up the tables without reading any system file; the list below is handed over as text.
  ASSERT_TRUE(pSystem->InitialiseTables(2, "/games/zarns", false, false));
  // This root has no trailing slash, so the slash that begins the directory stays in the relative
  // path: "/textures/rock/cliff.png".
  pSystem->GetPaths().SetRoot("uidata:");
  ASSERT_TRUE(ReadList(pSystem, std::string("[DIR] /textures/rock/\n[TEXTURE] 12 \"cliff.png\"\n"
                                        "[DIR] \\textures\\sea\\\n[TEXTURE] 3 \"Wave.png\"\n")));
  WSRM_Resource* pCliff = pSystem->GetResourceByID(XID(RM_TYPE_TEXTURE, 12).ToU32());
  ASSERT_NE(pCliff, nullptr);
  EXPECT_STREQ(pCliff->GetFilePath().c_str(), "uidata:/textures/rock/cliff.png");
  EXPECT_STREQ(pCliff->GetRelativePath().c_str(), "/textures/rock/cliff.png");
  EXPECT_EQ(pSystem->FindResourceByName("/textures/rock/cliff.png"), pCliff);
  // Names given with backslashes find the same resource, and a directory listed with backslashes
  // is found by slashes below.
  EXPECT_EQ(pSystem->FindResourceByName("\\textures\\rock\\cliff.png", RM_TYPE_TEXTURE), pCliff);
  EXPECT_EQ(pSystem->FindResourceByName("/textures/rock/Cliff.png"), nullptr);  // case matters
  EXPECT_EQ(pSystem->FindResourceByName("/textures/rock/cliff"), nullptr);      // no known extension
  EXPECT_NE(pSystem->FindResourceByName("/textures/sea/Wave.png"), nullptr);
  // An id is refused with null when its index is 0 or 40002, when its type is 0, or when its type
  // is 2999 or RM_TYPE_MAX.
  for (const uint32_t uID : {XID(RM_TYPE_TEXTURE, 0).ToU32(), XID(0, 12).ToU32(), XID(RM_TYPE_TEXTURE, 40002).ToU32(),
                             XID(RM_TYPE_MAX, 1).ToU32(), XID(2999, 1).ToU32()})
    EXPECT_EQ(pSystem->GetResourceByID(uID), nullptr) << std::hex << uID;
  // RM_TYPE_BASE is the answer for a type that cannot take callbacks.
  for (const uint16_t uType : {uint16_t{2999}, static_cast<uint16_t>(RM_TYPE_MAX)})
    EXPECT_EQ(pSystem->RegisterCallbacks(uType, nullptr, nullptr, nullptr, false), RM_TYPE_BASE) << uType;
  // The extension is matched whatever its case; a name without a point gives type 0.
  EXPECT_EQ(WSRM_System::GetTypeFromExtension("Rock.PNG"), RM_TYPE_TEXTURE);
  EXPECT_EQ(WSRM_System::GetTypeFromExtension("map.sgr"), RM_TYPE_PREFAB_WORLD);
  EXPECT_EQ(WSRM_System::GetTypeFromExtension("nopoint"), 0);

  pCliff->SetSourceID(XID(RM_TYPE_TEXTURE, 900));
  EXPECT_EQ(pSystem->FindResourceBySourceID(XID(RM_TYPE_TEXTURE, 900).ToU32()), pCliff);
  // Index 0 in a source id means "none" and must not match the texture whose source id was never
  // set.
  EXPECT_EQ(pSystem->FindResourceBySourceID(XID(RM_TYPE_TEXTURE, 0).ToU32()), nullptr);
  pSystem->RemoveResourceByID(XID(RM_TYPE_TEXTURE, 12).ToU32());
  EXPECT_EQ(pSystem->FindResourceByName("/textures/rock/cliff.png"), nullptr);
  // Removal also frees the index, so that 12 can be given out again.
  EXPECT_FALSE(pSystem->GetManager(RM_TYPE_TEXTURE).GetUID().IsUsed(12));
  pSystem->RemoveResourceByID(XID(RM_TYPE_TEXTURE, 0).ToU32());  // ignored
}

TEST_F(WSRMStartUpTest, KindsSharingThePrefabTableReplaceOneAnotherWithAReport) {
  WSRM_System* pSystem = WSRM_System::GetInstance();
  ASSERT_TRUE(pSystem->InitialiseTables(2, "/games/zarns", false, false));
  // World and land prefabs are kept in one table by index alone, so two different ids with index 5
  // meet in the same slot.
  ASSERT_NE(pSystem->CreateResource(XID(RM_TYPE_PREFAB_WORLD, 5).ToU32(), "w/one.wld"), nullptr);
  // Both captures are in place before the duplicate is made, so its assert and report do not
  // escape the test.
  QebAssertCapture asserts;
  wsrmtest::Reports reports;
  WSRM_Resource* pLand = pSystem->CreateResource(XID(RM_TYPE_PREFAB_LAND, 5).ToU32(), "l/two.lnd");
  ASSERT_NE(pLand, nullptr);
  // The report names the index and the newcomer's file, not the one that is replaced.
  EXPECT_EQ(reports.Count("Resource Manager ERROR: Duplicate ID [5] --> l/two.lnd"), 1u);
  EXPECT_EQ(pSystem->GetResourceByID(XID(RM_TYPE_PREFAB_LAND, 5).ToU32()), pLand);
  EXPECT_EQ(pSystem->FindResourceByName("w/one.wld"), nullptr);  // the earlier one is gone
  EXPECT_EQ(pSystem->GetManager(RM_TYPE_PREFAB).GetCount(), 1u);
  // The same file is not stored twice.
  EXPECT_EQ(pSystem->CreateResource(XID(RM_TYPE_PREFAB_LAND, 6).ToU32(), "l/two.lnd"), nullptr);
}

TEST_F(WSRMStartUpTest, TheRemappingModeFoldsIdFamilies) {
  struct Case {
    // Each row sits at an edge of a family: 2999 folds to 2000, a step of 1000, while 4499 folds
    // to 4000 and 8999 to 8500, steps of 500. 1999 and 9000 lie outside and keep their index.
    uint16_t uIndex, uRemapped;
  } const kCases[] = {{1999, 1999}, {2000, 2000}, {2999, 2000}, {3000, 3000}, {4000, 4000},
                      {4499, 4000}, {4500, 4500}, {8999, 8500}, {9000, 9000}};
  for (const Case& c : kCases)
    EXPECT_EQ(WSRM_System::RemapID(XID(RM_TYPE_TEXTURE, c.uIndex).ToU32()), XID(RM_TYPE_TEXTURE, c.uRemapped).ToU32())
        << c.uIndex;
  WSRM_System* pSystem = WSRM_System::GetInstance();
  // The third argument switches the remapping on.
  ASSERT_TRUE(pSystem->InitialiseTables(2, "/games/zarns", true, false));
  ASSERT_NE(pSystem->CreateResource(XID(RM_TYPE_TEXTURE, 4500).ToU32(), "t/family.png"), nullptr);
  // 4777 folds to 4500, so both look-ups end at the one resource that was made.
  EXPECT_EQ(pSystem->GetResourceByID(XID(RM_TYPE_TEXTURE, 4777).ToU32()),
            pSystem->GetResourceByID(XID(RM_TYPE_TEXTURE, 4500).ToU32()));
  EXPECT_TRUE(pSystem->IsRemapMode());
  EXPECT_STREQ(WSRM_System::RemapName("t/family.png").c_str(), "t/family.png");
}

TEST_F(WSRMStartUpTest, ListKeywordsMarksAndUnsafeDirectories) {
  WSRM_System* pSystem = WSRM_System::GetInstance();
  ASSERT_TRUE(pSystem->InitialiseTables(2, "/games/zarns", false, false));
  pSystem->GetPaths().SetRoot("uidata:");
  // The theme must be known before the list names it; as the first one added it gets index 1.
  pSystem->GetThemeManager().AddTheme("Farm");
  wsrmtest::Reports reports;
  // Longer than the 2047 characters a line may have, so the entry for texture 9 is cut.
  const std::string strLong(3000, 'x');
  // The order matters: the prefab stands between the mark and texture 3 to use the mark up, and
  // each refused directory is followed by an entry that must not be made.
  ASSERT_TRUE(ReadList(pSystem, std::string("[DIR] /t/\n[THEME] Farm\n[Texture2D] 1 \"flat.png\"\n"
                                        "[POINTSAMPLE]\n[PREFAB] 2 3010 0 \"Hut\" \"hut.bld\"\n[TEXTURE] 3 \"soft.png\"\n"
                                        "[THEME] shared\n[ICON] 4 \"icon.png\"\n"
                                        "[VIRTUAL_FOLDER] Rocks/Big\n[TEXTURE] 5 \"big.png\"\n[TEXTURE] 6 \"plain.png\"\n"
                                        "[DIR] /t/../../etc/\n[TEXTURE] 7 \"passwd.png\"\n"
                                        "[DIR] C:/windows/\n[TEXTURE] 8 \"win.png\"\n"
                                        "[DIR] /t/\n[TEXTURE] 9 \"" +
                                        strLong + "\"\n[TEXTURE] 10 \"after.png\"\n")));
  // Gives null both for an unused id and for a resource that is no texture.
  auto Texture = [&](uint16_t uIndex) {
    return dynamic_cast<WSRM_Texture*>(pSystem->GetResourceByID(XID(RM_TYPE_TEXTURE, uIndex).ToU32()));
  };
  ASSERT_NE(Texture(1), nullptr);
  EXPECT_TRUE(Texture(1)->Is2D());
  EXPECT_EQ(Texture(1)->GetThemeID().GetIndex(), 1);
  WSRM_Resource* pHut = pSystem->GetResourceByID(XID(RM_TYPE_PREFAB_BUILDING, 2).ToU32());
  ASSERT_NE(pHut, nullptr);
  EXPECT_STREQ(pHut->GetName(), "Hut");
  ASSERT_NE(Texture(3), nullptr);
  EXPECT_FALSE(Texture(3)->IsPointSample());  // the mark went to the prefab
  EXPECT_EQ(Texture(4)->GetThemeID().ToU32(), 0u);
  EXPECT_TRUE(Texture(4)->IsIcon());
  EXPECT_STREQ(Texture(5)->GetVirtualFolder().c_str(), "Rocks/Big");
  // A virtual folder, like a mark, holds for one entry; directory and theme stay until changed.
  EXPECT_TRUE(Texture(6)->GetVirtualFolder().IsEmpty());
  // "/t/../../etc/" climbs above the root and "C:/windows/" names a drive. Entries behind such a
  // directory are dropped rather than placed in the directory before it.
  EXPECT_EQ(Texture(7), nullptr);
  EXPECT_EQ(Texture(8), nullptr);
  EXPECT_EQ(reports.Count("leaves the data folders"), 2u);
  EXPECT_EQ(reports.Count("is cut to 2047"), 1u);
  ASSERT_NE(Texture(10), nullptr);  // the list goes on after the long line

  // Under the domain filter 1 a private entry is not made.
  pSystem->SetDomainFilter(1);
  ASSERT_TRUE(ReadList(pSystem, std::string("[DOMAIN] DEV_Private\n[TEXTURE] 20 \"p.png\"\n"
                                        "[DOMAIN] UGC_Public\n[TEXTURE] 21 \"u.png\"\n")));
  EXPECT_EQ(Texture(20), nullptr);
  EXPECT_NE(Texture(21), nullptr);
}

TEST_F(WSRMStartUpTest, AWrittenListReadsBackToTheSameResources) {
  WSRM_System* pSystem = WSRM_System::GetInstance();
  ASSERT_TRUE(pSystem->InitialiseTables(2, "/games/zarns", false, false));
  pSystem->GetPaths().SetRoot("uidata:");
  pSystem->GetThemeManager().AddTheme("Farm");
  // Each state that the writer must restore occurs here: domain, directory, theme, mark and
  // virtual folder, each changing or ending within the list.
  const std::string strList =
      "[DOMAIN] UGC_Public\n[DIR] /t/rock/\n[THEME] Farm\n[POINTSAMPLE]\n[TEXTURE] 12 \"cliff.png\"\n"
      "[VIRTUAL_FOLDER] Walls\n[TEXTURE] 13 \"wall.png\"\n[ICON] 14 \"icon.png\"\n"
      "[DOMAIN] DEV_Private\n[THEME] shared\n[DIR] /themes/shared/buildings/\n"
      "[PREFAB] 7 3010 0 \"Hut\" \"hut.bld\"\n";
  ASSERT_TRUE(ReadList(pSystem, strList));
  // Creates the file empty and keeps its path on the host, which is opened for writing below.
  const std::string strHost = data.Write("UIData/system/saved_reslist.txt", "");
  {
    WSRM_File file;
    ASSERT_NE(file.Open(strHost.c_str(), WSRM_FILE_WRITE_TEXT), nullptr);
    ASSERT_TRUE(pSystem->WriteResourceList(file));
    // The list has to be closed before it is read back through the stream.
    EXPECT_EQ(file.Close(), 0);
  }
  std::ifstream in(strHost, std::ios::binary);
  // The extra parentheses keep the line from being read as the declaration of a function.
  const std::string strSaved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string strSeparator = "#" + std::string(95, '-') + "\n";
  // With a start position of 0, rfind can match only at the front, so this asks whether the text
  // begins with the header.
  EXPECT_EQ(strSaved.rfind(strSeparator + "#-- WS Resource File --> Generated by the World Editor --> DO NOT MODIFY", 0), 0u);
  EXPECT_NE(strSaved.find("#-- Resource Type: [ Resource --> Texture ]\n"), std::string::npos);
  EXPECT_NE(strSaved.find("#-- Resource Type: [ Resource --> Prefab ]\n"), std::string::npos);
  EXPECT_NE(strSaved.find("[DIR] /t/rock/\n"), std::string::npos);
  EXPECT_NE(strSaved.find("Type [RM_TYPE_PREFAB_BUILDING]"), std::string::npos);
  EXPECT_NE(strSaved.find("[PREFAB] 7 3010 0 \"Hut\" \"hut.bld\"\n"), std::string::npos);
  EXPECT_EQ(strSaved.find("icon.png"), std::string::npos);  // icons are not written
  // First and last position agree, so the theme is not repeated for the second texture that has
  // it.
  EXPECT_EQ(strSaved.find("[THEME] Farm\n"), strSaved.rfind("[THEME] Farm\n"));  // only on change
  EXPECT_NE(strSaved.find("#-- END OF SCRIPT\n"), std::string::npos);
  // A file that does not exist counts as not writable.
  EXPECT_FALSE(pSystem->IsSystemFileWritable("none.txt"));

  // Read back into fresh tables.
  pSystem->InitialiseTables(2, "/games/zarns", false, false);
  pSystem->GetPaths().SetRoot("uidata:");
  // Farm is added again because the list refers to it by name, and it must get index 1 once more.
  pSystem->GetThemeManager().AddTheme("Farm");
  ASSERT_TRUE(ReadList(pSystem, strSaved));
  auto* pCliff = dynamic_cast<WSRM_Texture*>(pSystem->GetResourceByID(XID(RM_TYPE_TEXTURE, 12).ToU32()));
  ASSERT_NE(pCliff, nullptr);
  EXPECT_STREQ(pCliff->GetFilePath().c_str(), "uidata:/t/rock/cliff.png");
  EXPECT_TRUE(pCliff->IsPointSample());
  EXPECT_EQ(pCliff->GetDomain(), 1);
  EXPECT_EQ(pCliff->GetThemeID().GetIndex(), 1);
  auto* pWall = dynamic_cast<WSRM_Texture*>(pSystem->GetResourceByID(XID(RM_TYPE_TEXTURE, 13).ToU32()));
  ASSERT_NE(pWall, nullptr);
  EXPECT_STREQ(pWall->GetVirtualFolder().c_str(), "Walls");
  // The mark was written for the cliff alone and must not reach the next entry when read back.
  EXPECT_FALSE(pWall->IsPointSample());
  EXPECT_EQ(pSystem->GetResourceByID(XID(RM_TYPE_TEXTURE, 14).ToU32()), nullptr);
  WSRM_Resource* pHut = pSystem->GetResourceByID(XID(RM_TYPE_PREFAB_BUILDING, 7).ToU32());
  ASSERT_NE(pHut, nullptr);
  EXPECT_STREQ(pHut->GetRelativePath().c_str(), "/themes/shared/buildings/hut.bld");
  // DEV_Private is domain 0, UGC_Public domain 1.
  EXPECT_EQ(pHut->GetDomain(), 0);
  EXPECT_EQ(pHut->GetThemeID().ToU32(), 0u);
  EXPECT_STREQ(pHut->GetName(), "Hut");
}

}  // namespace

// With archives mounted the start-up serves the world system from them:
// the alias "worldsystem", the root "uidata:" for every resource path, and
// prefab paths joined to the alias without its slash.
TEST_F(WSRMStartUpTest, MountedArchivesMoveTheRootToTheArchiveAlias) {
  // The archive system's class, as the program's module registry adds it.
  const bool bAdded = !Qebmo::GetInstance()->FindClass(CLSID_XWadSystem) &&
                      SUCCEEDED(Qebmo::GetInstance()->RegisterClass(&XWadSystem::c_class));
  // Needs the class registered above to find or create the archive system.
  XWadSystem* pWad = WSRM_System::FindArchiveSystem();
  ASSERT_NE(pWad, nullptr);
  // Clears any archives still mounted, so that the first set-up below sees loose files only.
  pWad->UnmountAll();
  WSRM_System* pSystem = WSRM_System::GetInstance();
  QebAssertCapture asserts;
  ASSERT_TRUE(pSystem->InitialiseTables(2, "/games/zarns", false, false));
  EXPECT_FALSE(pSystem->IsArchiveMode());  // loose files: the root stays
  // The base path and "root:/UIData/" are joined without a separator. StoragePathOf undoes this by
  // dropping everything before the alias.
  EXPECT_STREQ(pSystem->GetPaths().GetRoot().c_str(), "/games/zarnsroot:/UIData/");
  // A loose file is opened through the root's storage alias alone.
  EXPECT_EQ(WSRM_System::StoragePathOf("/games/zarnsroot:/UIData/worlds/buildings/hut.bld"),
            "root:/UIData/worlds/buildings/hut.bld");
  // A path that already begins with its alias is left as it is.
  EXPECT_EQ(WSRM_System::StoragePathOf("common:/Worlds/hut.bld"), "common:/Worlds/hut.bld");

  // One small file is enough to have an archive mounted; the test never asks for its content.
  ASSERT_EQ(wadtest::MountBytes(*pWad, wadtest::MakeWad({wadtest::File("textures", "a.png", "a")}), "uidata_0.wad"),
            S_OK);
  // The system files stay in the data folder.
  WriteSystemFile("wsthemes.thm", kThemes);
  WriteSystemFile("system_reslist.txt", "[DIR] /textures/rock/\n[TEXTURE] 12 \"cliff.png\"\n");
  WriteSystemFile("reslist.txt", "[TEXTURE] 13 \"ledge.png\"\n");
  // The mode is settled here from what is mounted, so the archive has to be mounted first.
  EXPECT_TRUE(pSystem->Initialise(2, "/games/zarns", false, false));
  // Unmounting at once leaves the shared archive system empty for others. Archive mode stays on
  // regardless, as the next check shows.
  pWad->UnmountAll();
  EXPECT_TRUE(pSystem->IsArchiveMode());
  EXPECT_STREQ(pSystem->GetPaths().GetRoot().c_str(), "uidata:");
  // The archives' paths are opened as they are.
  EXPECT_EQ(WSRM_System::StoragePathOf("uidata:/worlds/buildings/hut.bld"), "uidata:/worlds/buildings/hut.bld");
  WSRM_Resource* pLedge = pSystem->GetResourceByID(XID(RM_TYPE_TEXTURE, 13).ToU32());
  ASSERT_NE(pLedge, nullptr);
  EXPECT_STREQ(pLedge->GetFilePath().c_str(), "uidata:/textures/rock/ledge.png");
  // The root is now "uidata:" without a slash, so the relative path keeps its leading one.
  EXPECT_STREQ(pLedge->GetRelativePath().c_str(), "/textures/rock/ledge.png");
  std::string strFull, strRelative;
  ASSERT_TRUE(pSystem->BuildPrefabFileName("Cliff", RM_TYPE_PREFAB_LAND, 0, strFull, strRelative));
  // Made of the alias, "themes/shared/land/" for theme 0 and a land prefab, the name and ".lnd".
  // Unlike texture paths it has no slash behind the colon.
  EXPECT_EQ(strFull, "uidata:themes/shared/land/Cliff.lnd");
  EXPECT_EQ(asserts.Count(), 0u);
  // Only a registration made by this test is taken back; one that was there before must stay.
  if (bAdded) Qebmo::GetInstance()->UnregisterClass(&XWadSystem::c_class);
}
