// The resource-group manager: descriptors (header, paths, zips, versions,
// kinds, date windows), its queries, and the limits on descriptors that
// other players wrote.
#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include "ResourceGroupTestSupport.h"
#include "game/app/GameApp.h"
#include "game/gui/GuiFileWriter.h"
#include "game/gui/GuiHash.h"
#include "game/gui/GuiTextLibImpl.h"
#include "game/saves/ResourceGroupControllers.h"
#include "game/saves/ResourceGroupMan.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/qebscript/DatumAccess.h"
#include "qeb/qebscript/Token.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xnet/IXCryptSymKey.h"
#include "qeb/xnet/XCryptSymKeyFile.h"
#include "tests/qeb/xrm/ZipTestSupport.h"

using QebScript::Datum;

namespace {

// Each test runs against a fresh manager and a folder of its own. m_Root is built in the
// constructor, before SetUp makes the manager, so the aliases exist by the time a descriptor is
// read. It is also declared first, so it outlives m_pMan.
class ResourceGroupManTest : public ::testing::Test {
 protected:
  // The scratch folder carries the running test's name, which keeps tests of different names
  // apart. current_test_info() is set here because gtest builds the fixture while its test is
  // already current.
  ResourceGroupManTest() : m_Root(::testing::UnitTest::GetInstance()->current_test_info()->name()) {}
  void SetUp() override {
    m_pMan = new ResourceGroupMan();
    ASSERT_EQ(ResourceGroupMan::GetInstance(), m_pMan.Get());
  }
  // Drops the fixture's reference, so the next SetUp does not meet a manager that is still
  // registered and set off the "m_pTheInstance == 0" report.
  void TearDown() override { m_pMan = nullptr; }

  // Writes boot/<file> and reads it from "bootScripts:/".
  void Read(const std::string& strFile, const std::string& strText) {
    m_Root.Write("boot/" + strFile, strText);
    // Reading adds to the controllers and does not start them afresh, so groups from several calls
    // within one test pile up in order.
    m_pMan->ReadResourceGroupFile("bootScripts:/", strFile.c_str());
  }
  // The controller is used without a null check, so ask only for kinds that have one;
  // kResourceType_Fort, for example, has none.
  uint32_t Count(RGM_ResourceTypeEnum eType) { return m_pMan->GetController(eType)->GetCount(); }

  rgtest::ScratchRoot m_Root;
  QebPtr<ResourceGroupMan> m_pMan;
};

TEST_F(ResourceGroupManTest, StartsTheSixteenControllersOnFirstUseAndOneInstanceAtATime) {
  int nControllers = 0;
  for (uint32_t u = 0; u < kResourceType_Max; ++u)
    if (m_pMan->GetController(static_cast<RGM_ResourceTypeEnum>(u))) ++nControllers;
  EXPECT_EQ(nControllers, 16);
  EXPECT_EQ(m_pMan->GetController(kResourceType_Fort), nullptr);
  EXPECT_EQ(m_pMan->GetController(static_cast<RGM_ResourceTypeEnum>(29)), nullptr);
  EXPECT_EQ(RGCampaign::GetController()->GetResourceType(), kResourceType_Missions);
  QebAssertCapture asserts;
  {
    // A second manager is reported but still takes over as the instance. When it goes, the
    // instance becomes null and does not return to the first manager, so releasing the first one
    // afterwards gives the opposite report.
    QebPtr<ResourceGroupMan> pSecond = new ResourceGroupMan();
    EXPECT_TRUE(asserts.HasExpression("m_pTheInstance == 0"));
    EXPECT_EQ(ResourceGroupMan::GetInstance(), pSecond.Get());
  }
  EXPECT_EQ(ResourceGroupMan::GetInstance(), nullptr);
  EXPECT_EQ(RGScheme::GetController(), nullptr);
  m_pMan = nullptr;
  EXPECT_TRUE(asserts.HasExpression("m_pTheInstance != 0"));
}

TEST_F(ResourceGroupManTest, TheHeaderCountsOnlyAsTheFirstBlock) {
  QebAssertCapture asserts;
  Read("First.txt", "D = { Header = { Version = 2; } A = { Type = \"Theme\"; } }");
  ASSERT_EQ(Count(kResourceType_Theme), 1u);
  EXPECT_EQ(RGTheme::GetController()->m_List[0].group.uVersion, 2u);
  // Any report from the first file is a failure. This has to run before Later.txt is read, because
  // that file is meant to cause one and the capture keeps everything.
  for (const QebAssertRecord& r : asserts.Records()) ADD_FAILURE() << r.strExpression;
  // A header further down: the first block is not read, the header is read
  // as a group and skipped for its missing Type.
  Read("Later.txt", "D = { B = { Type = \"Theme\"; } Header = { Version = 1; } C = { Type = \"Theme\"; } }");
  EXPECT_TRUE(asserts.HasExpression(
      "Type Not Defined how am I supposed to know what resource group it should be part of"));
  // One theme from each file. B stood where a header belongs and did not become a group, otherwise
  // the count would be 3.
  ASSERT_EQ(Count(kResourceType_Theme), 2u);
  EXPECT_STREQ(RGTheme::GetController()->m_List[1].record.GroupName.c_str(), "C");
  EXPECT_EQ(RGTheme::GetController()->m_List[1].group.uVersion, 1u);
}

TEST_F(ResourceGroupManTest, TheHigherVersionStaysAndAnEqualVersionReplacesAndIsReadAgain) {
  struct Case {
    uint32_t uFirst, uSecond;
    const char* pszKept;
  };
  // With 2 then 1 the second file loses; with 1 then 2 it wins. With 3 then 3 it wins too, which
  // shows that the comparison lets an equal version through. "Pro" and "PRO" count as one name,
  // hence a single group each time.
  for (const Case& c : {Case{2, 1, "one.txt"}, Case{1, 2, "two.txt"}, Case{3, 3, "two.txt"}}) {
    // Without this the version 2 group kept by the first case would still be there to outrank the
    // version 1 file that opens the second.
    m_pMan->ClearResourceGroups(kResourceType_Scheme);
    Read("A.txt", "D = { Header = { Version = " + std::to_string(c.uFirst) +
                      "; } Pro = { Type = \"Scheme\"; SchemeFile = \"one.txt\"; } }");
    Read("B.txt", "D = { Header = { Version = " + std::to_string(c.uSecond) +
                      "; } PRO = { Type = \"Scheme\"; SchemeFile = \"two.txt\"; } }");
    ASSERT_EQ(Count(kResourceType_Scheme), 1u);
    // The record is checked besides the version, because a replacement has to parse the kind's own
    // fields again and not just swap the datum.
    EXPECT_STREQ(RGScheme::GetController()->m_List[0].record.SchemeFile.c_str(), c.pszKept)
        << c.uFirst << " then " << c.uSecond;
    EXPECT_EQ(RGScheme::GetController()->m_List[0].group.uVersion, c.uFirst > c.uSecond ? c.uFirst : c.uSecond);
  }
}

TEST_F(ResourceGroupManTest, TypesMatchWithoutCaseAndKindsWithoutControllerAreSkipped) {
  QebAssertCapture asserts;
  Read("Kinds.txt",
       "D = { T = { Type = \"theme\"; } F = { Type = \"Fort\"; } H = { Type = \"Help\"; } "
       "U = { Type = \"Nonsense\"; } N = { Other = 1; } V = { Type = \"VEHICLEENABLED\"; Enabled = true; } }");
  EXPECT_EQ(Count(kResourceType_Theme), 1u);
  EXPECT_EQ(Count(kResourceType_VehicleEnabled), 1u);
  // The reports are counted, not merely looked for, since two groups must fail in each way: F and
  // H name kinds without a controller, while U has an unknown Type and N has none at all.
  uint32_t uNotNull = 0;
  uint32_t uNotDefined = 0;
  for (const QebAssertRecord& r : asserts.Records()) {
    if (r.strExpression == "pController != NULL") ++uNotNull;
    if (r.strExpression == "Type Not Defined how am I supposed to know what resource group it should be part of")
      ++uNotDefined;
  }
  EXPECT_EQ(uNotNull, 2u);
  EXPECT_EQ(uNotDefined, 2u);
  // Group names are matched without case as well. kResourceType_Max is the answer for a name that
  // was not stored, as with F, which was skipped.
  EXPECT_EQ(m_pMan->FindResourceTypeOfGroup("t"), kResourceType_Theme);
  EXPECT_EQ(m_pMan->FindResourceTypeOfGroup("F"), kResourceType_Max);
}

// Noon local time on a day, so that daylight-saving shifts do not move it.
int64_t LocalNoon(int iYear, int iMonth, int iDay) {
  struct tm t {};
  // struct tm counts years from 1900 and months from 0, so 9 January 2026 becomes 126, 0, 9.
  t.tm_year = iYear - 1900;
  t.tm_mon = iMonth - 1;
  t.tm_mday = iDay;
  t.tm_hour = 12;
  // A negative value lets mktime work out whether daylight saving applies on that day; a fixed 0
  // would give times an hour off in summer.
  t.tm_isdst = -1;
  return static_cast<int64_t>(mktime(&t));
}

TEST_F(ResourceGroupManTest, DateWindowsRunAcrossTheNewYear) {
  ResourceGroupMan::AvailableDates window;
  window.Month = 12;
  window.Day = 20;
  window.NumDays = 20;
  struct Case {
    int iYear, iMonth, iDay;
    uint16_t uDays;
    bool bOpen;
  };
  // The last open day is the start plus NumDays. From 20 December, the 31st is 11 days in and 9
  // January is 20, both open; 10 January is 21 and closed. With 0 days only the start day itself
  // is open. The window holds no year, so a January date has to be measured from the December
  // before it.
  for (const Case& c : {Case{2025, 12, 19, 20, false}, Case{2025, 12, 20, 20, true}, Case{2025, 12, 31, 20, true},
                        Case{2026, 1, 9, 20, true}, Case{2026, 1, 10, 20, false}, Case{2026, 6, 1, 20, false},
                        Case{2025, 12, 20, 0, true}, Case{2025, 12, 21, 0, false}}) {
    window.NumDays = c.uDays;
    EXPECT_EQ(ResourceGroupMan::IsWithinAvailableDates(window, LocalNoon(c.iYear, c.iMonth, c.iDay)), c.bOpen)
        << c.iYear << "-" << c.iMonth << "-" << c.iDay << " days " << c.uDays;
  }
  // The descriptor's window, judged by the run's time.
  const std::string strDated =
      "D = { Xmas = { Type = \"Theme\"; AvailableDates = { Month = 12; Day = 20; NumDays = 20; } } "
      "Partial = { Type = \"Theme\"; AvailableDates = { Month = 12; } } }";
  // The time must be set before the read, because the window is judged while the descriptor is
  // read: a group outside it is not stored at all.
  m_pMan->SetWindowTime(LocalNoon(2026, 1, 10));
  Read("Dated.txt", strDated);
  EXPECT_EQ(Count(kResourceType_Theme), 0u);
  m_pMan->SetWindowTime(LocalNoon(2026, 1, 9));
  // The file has to be read again, since moving the time alone does not bring back a group that
  // was left out. Partial gives a month without day or length and is not added at either time.
  Read("Dated.txt", strDated);
  ASSERT_EQ(Count(kResourceType_Theme), 1u);
  EXPECT_STREQ(RGTheme::GetController()->m_List[0].record.GroupName.c_str(), "Xmas");
}

TEST_F(ResourceGroupManTest, RootMappedPathBindsTheDescriptorsFolder) {
  m_Root.Write("boot/Packs/Extra/Inside.txt", "Inside = { Value = 7; }");
  m_Root.Write("boot/Packs/Extra/Pack.txt",
               "D = { Header = { Paths = { RootMappedPath = \"extraPack\"; DataZip = \"\"; ZipMappedPath = \"\"; } } }");
  // Called directly because the Read helper handles only files at the top of "boot", and here the
  // folder argument matters: it is the folder the new alias is bound to.
  m_pMan->ReadResourceGroupFile("bootScripts:/Packs/Extra/", "Pack.txt");
  // The path names no Packs/Extra, so the load can succeed only if "extraPack" leads to the
  // descriptor's own folder.
  QebPtr<Datum> pInside = Datum::Load("extraPack:/Inside.txt");
  ASSERT_TRUE(pInside);
  EXPECT_STREQ(pInside->GetNameText(), "Inside");
  EXPECT_EQ(m_pMan->GetZipMountCount(), 0u);
}

TEST_F(ResourceGroupManTest, AZipIsMountedOncePerPathTextAndAMissingOneIsTriedAgain) {
  const std::string strZip = ziptest::ZipBuilder().Add("Zipped.txt", "Zipped = { Value = 1; }").Build();
  m_Root.Write("boot/Packs/pack.zip", strZip);
  // The three places are filled in the order alias for the folder, zip path, alias for the zip.
  // Each descriptor below uses names of its own, so it is clear whose alias was bound.
  const char* pszHeader = "D = { Header = { Paths = { RootMappedPath = \"%s\"; DataZip = \"%s\"; ZipMappedPath = \"%s\"; } } }";
  char szText[512];
  std::snprintf(szText, sizeof(szText), pszHeader, "packA", "bootScripts:/Packs/pack.zip", "zipA");
  Read("A.txt", szText);
  std::snprintf(szText, sizeof(szText), pszHeader, "packB", "bootScripts:/Packs/pack.zip", "zipB");
  Read("B.txt", szText);
  // Both descriptors name the zip with the same text, so the second request finds the first entry
  // and adds none. It therefore binds nothing either: "zipA" opens the file and "zipB" does not.
  ASSERT_EQ(m_pMan->GetZipMountCount(), 1u);
  EXPECT_EQ(m_pMan->GetZipMountHash(0), ResourceGroupMan::PathHash("bootScripts:/Packs/pack.zip"));
  EXPECT_TRUE(Datum::Load("zipA:/Zipped.txt"));
  EXPECT_FALSE(Datum::Load("zipB:/Zipped.txt"));
  // Another letter case is another path text: mounted again.
  std::snprintf(szText, sizeof(szText), pszHeader, "packC", "bootScripts:/Packs/PACK.zip", "zipC");
  Read("C.txt", szText);
  EXPECT_EQ(m_pMan->GetZipMountCount(), 2u);
  // A zip that is not there keeps hash 0 and is tried on every request.
  std::snprintf(szText, sizeof(szText), pszHeader, "packD", "bootScripts:/Packs/none.zip", "zipD");
  Read("D.txt", szText);
  Read("D.txt", szText);
  // Two entries from before plus one for each read of D.txt. A failed entry holds hash 0 and so
  // does not match the path's hash on the next request, which then adds another.
  ASSERT_EQ(m_pMan->GetZipMountCount(), 4u);
  EXPECT_EQ(m_pMan->GetZipMountHash(3), 0u);
  // The hash tells letter case apart, which is why PACK.zip did not match the entry for pack.zip.
  EXPECT_NE(ResourceGroupMan::PathHash("a"), ResourceGroupMan::PathHash("A"));
  EXPECT_EQ(ResourceGroupMan::PathHash(""), 5381u);
}

TEST_F(ResourceGroupManTest, QueriesReportUnservedKindsAndBadIndices) {
  Read("Q.txt",
       "D = { Alpha = { Type = \"Theme\"; } Beta = { Type = \"Theme\"; } "
       "Bazooka = { Type = \"EquipEnabled\"; Enabled = true; } }");
  // Only the start of a longer condition that lists the served kinds. The helper below compares it
  // as a prefix, so the remaining kinds need not be repeated here.
  const char* pszServed = "eType == kResourceType_Theme || eType == kResourceType_Speech";
  auto HasServedReport = [pszServed](const QebAssertCapture& a) {
    for (const QebAssertRecord& r : a.Records())
      if (r.strExpression.rfind(pszServed, 0) == 0) return true;
    return false;
  };
  {
    // Each block has a capture of its own, so a report from one query cannot satisfy the check of
    // the next.
    QebAssertCapture asserts;
    EXPECT_EQ(m_pMan->GetResourceGroupCount(kResourceType_Help), 0u);
    EXPECT_TRUE(HasServedReport(asserts));
  }
  {
    QebAssertCapture asserts;
    // EquipEnabled has a controller but is not among the served kinds: the query complains and
    // still returns the true count. Help, without a controller, gives 0.
    EXPECT_EQ(m_pMan->GetResourceGroupCount(kResourceType_EquipEnabled), 1u);
    EXPECT_TRUE(HasServedReport(asserts));
  }
  QebAssertCapture asserts;
  EXPECT_EQ(m_pMan->GetResourceGroupCount(kResourceType_Theme), 2u);
  // This check for silence works because the capture is new. From here on the capture gathers
  // reports to the end of the test, so each later check looks for a different expression.
  EXPECT_FALSE(HasServedReport(asserts));
  EXPECT_STREQ(m_pMan->GetResourceGroupDatum(kResourceType_Theme, 1)->GetNameText(), "Beta");
  EXPECT_EQ(m_pMan->GetResourceGroupDatum(kResourceType_Theme, 2), nullptr);
  EXPECT_TRUE(asserts.HasExpression("uResourceGroupIndex < pController->GetCount()"));
  // The script token hash ignores case, so "ALPHA" matches the group written as Alpha.
  EXPECT_EQ(m_pMan->GetResourceGroupNameHash(kResourceType_Theme, 0), QebScript::Token::CalcHash("ALPHA"));
  EXPECT_EQ(m_pMan->GetResourceGroupNameHash(kResourceType_Theme, 5), 0u);
  EXPECT_TRUE(asserts.HasExpression("pController->GetCount() > uResourceGroupIndex"));
  EXPECT_EQ(m_pMan->GetResourceGroupNameHash(kResourceType_Script, 0), 0u);
  EXPECT_TRUE(asserts.HasExpression("pController != NULL"));
  uint32_t uIndex = 99;
  EXPECT_EQ(m_pMan->FindResourceGroupIndex(kResourceType_Theme, "beta", &uIndex), S_OK);
  EXPECT_EQ(uIndex, 1u);
  // The index pointer may be null when the caller only wants to know whether the group exists.
  EXPECT_EQ(m_pMan->FindResourceGroupIndex(kResourceType_Theme, "Gamma", nullptr), E_FAIL);
  EXPECT_EQ(m_pMan->GetResourceGroupDatumByHash(kResourceType_Theme, 12345u, &uIndex), nullptr);
  EXPECT_TRUE(asserts.HasExpression("hash parameter doesn't match name hash of any entry in specified resource group"));
  EXPECT_EQ(m_pMan->FindResourceGroupIndexByGuiHash(kResourceType_Theme, Gui::Hash("Beta"), &uIndex), S_OK);
  EXPECT_EQ(uIndex, 1u);
  // Unlike the lookups by name and by token hash, the GUI hash is case-sensitive: "Beta" is found
  // and "beta" is not.
  EXPECT_EQ(m_pMan->FindResourceGroupIndexByGuiHash(kResourceType_Theme, Gui::Hash("beta"), &uIndex), E_FAIL);
  EXPECT_TRUE(asserts.HasExpression("Couldn't find resource group!"));
  EXPECT_EQ(m_pMan->GetResourceGroupDatum(static_cast<RGM_ResourceTypeEnum>(40), 0), nullptr);
  m_pMan->RemoveResourceGroup(kResourceType_Theme, 7);
  EXPECT_TRUE(asserts.HasExpression("uGroupIndex < pController->GetCount()"));
  // Removing a group closes the gap, so Beta moves from index 1 to 0. An index kept from before a
  // removal may then point at another group or past the end.
  m_pMan->RemoveResourceGroup(kResourceType_Theme, 0);
  ASSERT_EQ(m_pMan->GetResourceGroupCount(kResourceType_Theme), 1u);
  EXPECT_STREQ(m_pMan->GetResourceGroupDatum(kResourceType_Theme, 0)->GetNameText(), "Beta");
  m_pMan->ClearResourceGroups(kResourceType_Theme);
  EXPECT_EQ(m_pMan->GetResourceGroupCount(kResourceType_Theme), 0u);
  m_pMan->AddResourceGroup(static_cast<RGM_ResourceTypeEnum>(31), nullptr);
  EXPECT_TRUE(asserts.HasExpression("eType < RGM_ResourceTypeEnum::kResourceType_Max"));
}

TEST_F(ResourceGroupManTest, OtherPlayersDescriptorsStayInTheirFolderAndCannotDisplaceTheGamesGroups) {
  Read("Own.txt", "D = { Farm = { Type = \"Theme\"; Own = 1; } }");
  m_Root.Write("ugc/Inside.txt", "Inside = { Value = 1; }");
  // The file tries everything at once: a version above that of the game's group, the game's own
  // aliases for its folder and its zip, and a group named like the game's.
  m_Root.Write("ugc/CustomUGC.udf",
               "D = { Header = { Version = 9; Paths = { RootMappedPath = \"bootScripts\"; DataZip = "
               "\"bootScripts:/Own.txt\"; ZipMappedPath = \"bootData\"; } } "
               "Farm = { Type = \"Theme\"; Own = 0; } Meadow = { Type = \"Theme\"; } }");
  // The "currentUGC:/" path is what sets this read apart from the game's own files; the manager
  // call is the same.
  m_pMan->ReadResourceGroupFile("currentUGC:/", "CustomUGC.udf");
  // The game's aliases still lead where they did, nothing was mounted, and
  // the game's own theme stayed.
  EXPECT_TRUE(Datum::Load("bootScripts:/Own.txt"));
  EXPECT_EQ(m_pMan->GetZipMountCount(), 0u);
  ASSERT_EQ(Count(kResourceType_Theme), 2u);
  // Own tells the two Farm groups apart: 1 is the game's, 0 the newcomer's. Version 9 would have
  // won between two files of the game.
  EXPECT_EQ(QebScript::GetUint32(RGTheme::GetController()->m_List[0].group.pDatum.Get(), "Own"), 1u);
  EXPECT_STREQ(RGTheme::GetController()->m_List[1].record.GroupName.c_str(), "Meadow");
  // A new alias of its own is fine, and its own group may be replaced by it.
  m_Root.Write("ugc/Second.udf",
               "D = { Header = { Version = 9; Paths = { RootMappedPath = \"myLevel\"; DataZip = \"\"; "
               "ZipMappedPath = \"\"; } } Meadow = { Type = \"Theme\"; Again = 1; } }");
  m_pMan->ReadResourceGroupFile("currentUGC:/", "Second.udf");
  EXPECT_TRUE(Datum::Load("myLevel:/Inside.txt"));
  // Meadow came from the same folder with the same version 9, so the usual rule for equal versions
  // applies. The replacement keeps its place at index 1.
  EXPECT_EQ(QebScript::GetUint32(RGTheme::GetController()->m_List[1].group.pDatum.Get(), "Again"), 1u);
}

TEST_F(ResourceGroupManTest, TranslationTablesFollowTheLanguage) {
  struct Case {
    uint32_t uLanguage;
    const char* pszPath;
  };
  // Languages 1, 3, 4 and 10 each have a suffix of their own, while 0 and 2 get the "Eng" table.
  // The result is the alias, "/language/", the pack name, "_AllText" and that suffix.
  for (const Case& c : {Case{1, "bootData:/language/Pack_AllTextUsa.bin"}, Case{3, "bootData:/language/Pack_AllTextFra.bin"},
                        Case{4, "bootData:/language/Pack_AllTextGer.bin"}, Case{10, "bootData:/language/Pack_AllTextPor.bin"},
                        Case{0, "bootData:/language/Pack_AllTextEng.bin"}, Case{2, "bootData:/language/Pack_AllTextEng.bin"}}) {
    XString strPath;
    ResourceGroupMan::GetLanguageFilePath(c.uLanguage, "bootData", "Pack", strPath);
    EXPECT_STREQ(strPath.c_str(), c.pszPath) << c.uLanguage;
  }
}

// A descriptor's "Translations" adds that pack's text table for the game's
// language to the text library; the game's own texts still win.
TEST_F(ResourceGroupManTest, TheHeadersTranslationsJoinTheTextLibrary) {
  if (!Gui::TextLibImpl::IsInited()) Gui::TextLibImpl::TextLibImplInit();
  // The text library is static and shared by the whole test program, so it is shut down both
  // before and after this test to keep its texts apart from those of other tests.
  Gui::TextLibImpl::TextLibShutdown();
  auto textFile = [](const std::vector<std::pair<std::string, std::string>>& texts) {
    std::vector<uint8_t> bytes;
    std::string strWhy;
    // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and so cannot be
    // used in a lambda that returns one.
    EXPECT_TRUE(Gui::WriteTextFile(texts, false, bytes, strWhy)) << strWhy;
    return bytes;
  };
  const std::vector<uint8_t> main = textFile({{"Shared", "game"}});
  ASSERT_TRUE(Gui::TextLibImpl::SetLanguageImage(0, main.data(), static_cast<uint32_t>(main.size()), "main"));
  const std::vector<uint8_t> pack = textFile({{"Shared", "pack"}, {"Pack.Title", "Winter Pack"}});
  // The name has to match what GetLanguageFilePath builds from "bootData" and "Winter", as "data"
  // is the folder behind that alias.
  m_Root.Write("data/language/Winter_AllTextEng.bin", std::string(pack.begin(), pack.end()));
  // No game application here: the language is 0, whose table is "...Eng.bin".
  Read("Winter.txt", "D = { Header = { Translations = \"Winter\"; } A = { Type = \"Theme\"; } }");
  EXPECT_STREQ(Gui::TextLibImpl::Lookup("Pack.Title"), "Winter Pack");
  EXPECT_STREQ(Gui::TextLibImpl::Lookup("Shared"), "game");
  // A pack whose table is missing adds nothing and the groups still read.
  QebAssertCapture asserts;
  Read("Spring.txt", "D = { Header = { Translations = \"Spring\"; } B = { Type = \"Theme\"; } }");
  EXPECT_EQ(Count(kResourceType_Theme), 2u);
  Gui::TextLibImpl::TextLibShutdown();
}

TEST_F(ResourceGroupManTest, AnEncipheredPackWithoutTheKeySettingIsNotRead) {
  ::unsetenv("ZARNS_SCRIPT_ARCHIVE_PASSWORD");
  // The file has to exist: a pack that is not there adds no groups either and would give the same
  // count.
  m_Root.Write("boot/DLC.rpg", "not enciphered");
  m_pMan->ReadEncryptedResourceGroupFile("bootScripts:/", "DLC.rpg");
  EXPECT_EQ(Count(kResourceType_DLC), 0u);
}

TEST_F(ResourceGroupManTest, AnEncipheredPackIsReadWithTheKeySetting) {
  ::setenv("ZARNS_SCRIPT_ARCHIVE_PASSWORD", "pack-password", 1);
  uint8_t aKey[32] = {};
  // The key is asked for only once the setting is in place, and the read further down has to
  // arrive at the same key while the setting still stands.
  ASSERT_TRUE(GameApp::GetDataFileKey(aKey));
  const std::string strPlain = "DLC = { PackOne = { Type = \"DLC\"; DLC = { Prerequisite = \"Base\"; } } }";
  {
    XCryptSymKeyFile file;
    ASSERT_EQ(file.Open("bootScripts:/DLC.rpg", kOpen_Write, aKey), 0);
    uint32_t uWritten = 0;
    ASSERT_EQ(file.Write(strPlain.data(), static_cast<uint32_t>(strPlain.size()), &uWritten), 0);
    // Closed before the read, so that the whole enciphered file is written by the time the manager
    // opens it.
    file.Close();
  }
  m_pMan->ReadEncryptedResourceGroupFile("bootScripts:/", "DLC.rpg");
  ::unsetenv("ZARNS_SCRIPT_ARCHIVE_PASSWORD");
  ASSERT_EQ(Count(kResourceType_DLC), 1u);
  // "DLC" stands at three levels of the text: the root, the group's Type and the block inside the
  // group. Prerequisite comes from that innermost block.
  EXPECT_STREQ(RGDlc::GetController()->m_List[0].record.Prerequisite.c_str(), "Base");
  // A pack that is not there is quietly not read.
  QebAssertCapture asserts;
  m_pMan->ReadEncryptedResourceGroupFile("bootScripts:/", "Missing.rpg");
  EXPECT_EQ(asserts.Count(), 0u);
}

}  // namespace
