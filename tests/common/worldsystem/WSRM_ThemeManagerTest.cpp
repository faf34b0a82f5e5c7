/*
 * Checks how the theme manager finds, creates, removes, reads and writes themes, working through
 * the manager that the world system singleton holds. Themes come in either by direct calls or as
 * JSON text through the fixture's Read, and are then looked up by index or by name. A Reports
 * scope collects the warnings raised on the way, and its counts cover everything reported since
 * that scope began. The last two tests close the circle by comparing the writer's text with the
 * text it was read from.
 */
#include <gtest/gtest.h>
#include <json/json.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "common/worldsystem/WSRM_Paths.h"
#include "common/worldsystem/WSRM_System.h"
#include "common/worldsystem/WSRM_Theme.h"
#include "common/worldsystem/WSRM_ThemeManager.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "tests/common/worldsystem/WSRM_TestSupport.h"

namespace {

// Googletest builds a new fixture for each test, so pThemes starts null and is set again from that
// test's own world system.
class WSRMThemeManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The tables must stand before the manager is fetched. A fatal failure here makes googletest
    // skip the test body, so pThemes is not used while null.
    ASSERT_TRUE(WSRM_System::GetInstance()->InitialiseTables(2, "/base", false, false));
    pThemes = &WSRM_System::GetInstance()->GetThemeManager();
  }
  void TearDown() override { WSRM_System::DestroyInstance(); }
  // The name passed last is the one the parse report shows in brackets, which a later count looks
  // for.
  bool Read(const std::string& strText) { return pThemes->ReadThemes(strText.data(), strText.size(), "test.thm"); }
  WSRM_ThemeManager* pThemes = nullptr;
};

TEST_F(WSRMThemeManagerTest, NamesAreFoundInAnyCaseAndSharedNamesNoTheme) {
  const uint32_t uArctic = pThemes->AddTheme("Arctic");
  ASSERT_NE(uArctic, 0u);
  wsrmtest::Reports reports;
  EXPECT_EQ(pThemes->FindThemeByName("SHARED"), nullptr);
  // The shared name gives null like an unknown one, but without a report; only the lookup of
  // Desert below is reported.
  EXPECT_EQ(reports.Count("Could not find theme"), 0u);
  ASSERT_NE(pThemes->FindThemeByName("arctic"), nullptr);
  // A theme's ID holds the type 2007 in the upper 16 bits and the slot index in the lower 16:
  // index 5 gives 2007 * 65536 + 5 = 131530757.
  EXPECT_EQ(pThemes->FindThemeByName("aRCTIC")->GetID().ToU32(), (2007u << 16) | uArctic);
  EXPECT_EQ(pThemes->GetThemeIDByName("Arctic"), (2007u << 16) | uArctic);
  EXPECT_EQ(pThemes->FindThemeByName("Desert"), nullptr);
  EXPECT_EQ(reports.Count("Could not find theme with provided name [Desert]"), 1u);
  EXPECT_EQ(pThemes->FindThemeIndexByName("shared"), -1);
  EXPECT_STREQ(pThemes->GetThemeName(uArctic), "Arctic");
  EXPECT_EQ(pThemes->GetThemeName(uArctic + 1), nullptr);
  // A theme made by index starts with no rim colour and the empty
  // environment; indices past the slots are refused.
  const WSRM_Theme* pNew = pThemes->CreateTheme(XID(2007, 7).ToU32());
  ASSERT_NE(pNew, nullptr);
  EXPECT_EQ(pNew->GetRimColor().r + pNew->GetRimColor().g + pNew->GetRimColor().b + pNew->GetRimColor().a, 0.0f);
  EXPECT_EQ(pNew->GetEnvironmentInfo(), Json::Value(""));
  for (const uint16_t uIndex : {1000, 1001, 4000}) EXPECT_EQ(pThemes->CreateTheme(XID(2007, uIndex).ToU32()), nullptr);
  // Arctic and the theme at index 7; the refused indices added nothing.
  EXPECT_EQ(pThemes->GetThemeCount(), 2u);
  EXPECT_TRUE(pThemes->RemoveTheme(pThemes->GetTheme(7)));
  EXPECT_EQ(pThemes->GetTheme(7), nullptr);
  EXPECT_FALSE(pThemes->RemoveTheme(nullptr));
}

TEST_F(WSRMThemeManagerTest, TheFileGivesThemesAtTheirOwnIndices) {
  wsrmtest::Reports reports;
  ASSERT_TRUE(Read(R"({
    // comments are allowed
    "system": {"version": 2, "loopCount": 3},
    "list": {
      "Theme_[0]": {"WSIDBase": {"m_ID": 131530757}, "WSRM_Theme": {"m_Name": "Jungle", "m_RimColor": {"g": 0.5}}},
      "Theme_[1]": {"WSIDBase": {"m_ID": 0}, "WSRM_Theme": {"m_Name": "Skipped"}},
      "Theme_[2]": {"WSIDBase": {"m_ID": 131530761}, "WSRM_Theme": {"m_Name": "Desert"}},
      "Theme_[3]": {"WSIDBase": {"m_ID": 131530762}, "WSRM_Theme": {"m_Name": "PastTheCount"}},
      "Theme_[4": {"WSIDBase": {"m_ID": 131530763}, "WSRM_Theme": {"m_Name": "NoKey"}}
    }})"));
  // With a loopCount of 3 only the keys 0 to 2 are read. Key 1 has ID 0 and is passed over, which
  // leaves 131530757 at index 5 and 131530761 at index 9.
  EXPECT_EQ(pThemes->GetThemeCount(), 2u);
  ASSERT_NE(pThemes->GetTheme(5), nullptr);
  EXPECT_STREQ(pThemes->GetTheme(5)->GetName(), "Jungle");
  EXPECT_STREQ(pThemes->GetTheme(5)->GetDescription(), "NULL");
  EXPECT_FLOAT_EQ(pThemes->GetTheme(5)->GetRimColor().g, 0.5f);
  EXPECT_STREQ(pThemes->GetTheme(9)->GetName(), "Desert");
  // Another version is only warned about: the read above still answered true and kept its themes.
  EXPECT_EQ(reports.Count("Warning ThemeManager File version inconsistency"), 1u);
  EXPECT_EQ(reports.Count("Current Version [1.000000] --> Loaded Version [2.000000]"), 1u);

  // A member of another type still makes a theme; a member without its
  // fields stops the read with the themes so far kept.
  pThemes->Clear();
  EXPECT_FALSE(Read(R"({"system": {"loopCount": 3}, "list": {
      "Theme_[0]": {"WSIDBase": {"m_ID": 196609}, "WSRM_Theme": {"m_Name": "Foreign"}},
      "Theme_[1]": {"WSIDBase": {"m_ID": 131530754}},
      "Theme_[2]": {"WSIDBase": {"m_ID": 131530755}, "WSRM_Theme": {"m_Name": "After"}}}})"));
  ASSERT_NE(pThemes->GetTheme(1), nullptr);
  // 196609 is 3 * 65536 + 1, so the file's type is 3. Only the index 1 is taken from it, and the
  // theme gets type 2007.
  EXPECT_EQ(pThemes->GetTheme(1)->GetID().GetType(), 2007);
  EXPECT_EQ(pThemes->GetTheme(3), nullptr);
  // Texts that are no theme file.
  for (const char* pszText : {"", "not json", "[1, 2", R"({"system": {"loopCount": "many"}, "list": 5})"})
    EXPECT_EQ(Read(pszText), std::string(pszText).find("system") != std::string::npos) << pszText;
  // One for each of the three texts that do not parse. The scope has been open since the start of
  // the test, so this also shows that the read stopped by a missing field is not reported as a
  // parsing problem.
  EXPECT_EQ(reports.Count("Problem Parsing Theme JSON File [test.thm]"), 3u);
}

// The numbers used here, such as 0.75 and -300.5, are exact in binary, so the trip through text
// cannot round them.
TEST_F(WSRMThemeManagerTest, WritingAndReadingBackKeepsEveryFieldAndCloneCopiesTheNameOnly) {
  WSRM_Theme* pTheme = pThemes->CreateTheme(XID(2007, 4).ToU32());
  pTheme->SetName("Volcano");
  pTheme->SetDescription("Hot");
  pTheme->SetSoilTextureFileName("soil.png");
  pTheme->SetSongFileName("song");
  pTheme->SetSkyboxFileName("sky");
  pTheme->SetWaterFileName("lava");
  pTheme->SetBundleName(XString("bootBundles:/Volcano.bdl"));
  pTheme->SetRimColor({0.25f, 0.5f, 0.75f, 1.0f});
  Json::Value environment;
  environment["m_fWaterLevel"] = -300.5;
  pTheme->SetEnvironmentInfo(environment);
  std::string strText;
  ASSERT_TRUE(pThemes->WriteThemes(strText));
  Json::Value written;
  ASSERT_TRUE(Json::Reader().parse(strText, written));
  EXPECT_EQ(written["system"]["title"].asString(), "Zarns P.Q.X ThemeManager System File");
  // The count is not the number of themes: one theme at index 4 gives 5, and the list holds a
  // single member. Reading this text back succeeds, so gaps in the list do not stop a read.
  EXPECT_EQ(written["system"]["loopCount"].asInt(), 5);
  EXPECT_EQ(written["list"].size(), 1u);

  // Emptied first, so that what is found at index 4 afterwards can only come from the text.
  pThemes->Clear();
  ASSERT_TRUE(Read(strText));
  const WSRM_Theme* pBack = pThemes->GetTheme(4);
  ASSERT_NE(pBack, nullptr);
  EXPECT_STREQ(pBack->GetName(), "Volcano");
  EXPECT_STREQ(pBack->GetDescription(), "Hot");
  EXPECT_STREQ(pBack->GetSoilTextureFileName(), "soil.png");
  EXPECT_STREQ(pBack->GetSongFileName(), "song");
  EXPECT_STREQ(pBack->GetSkyboxFileName(), "sky");
  EXPECT_STREQ(pBack->GetWaterFileName(), "lava");
  EXPECT_STREQ(pBack->GetBundleName(), "bootBundles:/Volcano.bdl");
  EXPECT_FLOAT_EQ(pBack->GetRimColor().b, 0.75f);
  EXPECT_EQ(pBack->GetEnvironmentInfo(), environment);
  std::string strAgain;
  ASSERT_TRUE(pThemes->WriteThemes(strAgain));
  EXPECT_EQ(strAgain, strText);

  // Clone hands back a new object that the caller must delete, hence the unique_ptr. The copy has
  // the name and the description, but its song is blank and its ID is 0, so it has no slot of its
  // own yet.
  std::unique_ptr<WSRM_Theme> pClone(static_cast<WSRM_Theme*>(pBack->Clone()));
  EXPECT_STREQ(pClone->GetName(), "Volcano");
  EXPECT_STREQ(pClone->GetDescription(), "Hot");
  EXPECT_STREQ(pClone->GetSongFileName(), "");
  EXPECT_EQ(pClone->GetID().ToU32(), 0u);
}

// The shipped theme file: the themes the game's theme table names, and
// exactly the bytes the manager's writer makes of them.
TEST_F(WSRMThemeManagerTest, TheShippedThemeFileIsTheWritersOwnText) {
  const char* pszSource = std::getenv("QEB_SOURCE_DIR");
  // Stops here when the variable is not set, since building a std::string from a null pointer is
  // undefined.
  ASSERT_NE(pszSource, nullptr);
  const std::string strPath = std::string(pszSource) + "/data/UIData/system/wsthemes.thm";
  // Binary mode keeps line ends as they are on disk; the comparison below is byte for byte.
  std::ifstream in(strPath, std::ios::binary);
  const std::string strFile((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_TRUE(Read(strFile));
  // Together with the three names below this pins the exact set: adding a theme to the file means
  // changing both.
  EXPECT_EQ(pThemes->GetThemeCount(), 3u);
  for (const char* pszName : {"Farm", "Beach", "China"}) EXPECT_NE(pThemes->FindThemeByName(pszName), nullptr);
  std::string strWritten;
  ASSERT_TRUE(pThemes->WriteThemes(strWritten));
  // Only a mismatch leaves this file, in the working directory of the run, so that it can be
  // compared with the shipped one.
  if (strWritten != strFile) std::ofstream("wsthemes.thm.written", std::ios::binary) << strWritten;
  EXPECT_EQ(strWritten, strFile) << "the writer's text is in wsthemes.thm.written";
}

}  // namespace
