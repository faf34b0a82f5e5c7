#include "common/ui/cVUZ_Paths.h"

#include <gtest/gtest.h>

#include <string>

#include "VUZTestSupport.h"
#include "qeb/xbase/XConfigDb.h"

namespace cVUZ_PathsTestCases {

class CVUZPathsTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(m_pPaths->Initialise("./WorldSystemPaths.txt")); }
  vuztest::ScratchDir m_Dir{"vuz_paths", true};  // the info log goes to the working folder
  cVUZ_Paths* m_pPaths = cVUZ_Paths::GetInstance();
};

TEST_F(CVUZPathsTest, DefaultAliasesResolveBelowTheRoot) {
  EXPECT_TRUE(m_pPaths->IsInitialised());
  EXPECT_STREQ(m_pPaths->GetRoot(), "root:/UIData/");
  EXPECT_EQ(m_pPaths->GetDeveloperMode(), 0);
  EXPECT_EQ(m_pPaths->GetGroupCount(), 16u);
  struct Case {
    const char* pszGroup;
    const char* pszAlias;
    bool bFound;
    const char* pszPath;
  } const kCases[] = {
      {"[MENU]", "<MENU>", true, "root:/UIData//menus/"},  // the doubled slash is the file layer's to fold
      {"[menu]", "<MENU>", true, "root:/UIData//menus/"},  // groups are matched upper-cased
      {"[MENU]", "<menu>", false, ""},                     // aliases exactly
      {"[ROOT]", "<WAD>", true, ""},
      {"[ROOT]", "<ROOT>", true, "root:/UIData/"},
      {"[root]", "<WAD>", true, "root:/UIData/"},  // only "[ROOT]" as written skips the root
      {"[ANIMATIONS]", "<ANIMATION>", true, "root:/UIData//ui_qeb/"},
      {"[HEADERS]", "<HEADERS>", false, ""},
      {nullptr, "<MENU>", false, ""},
      {"[MENU]", nullptr, false, ""},
  };
  for (const Case& c : kCases) {
    cVUZ_String strOut("stale");
    EXPECT_EQ(m_pPaths->GetPath(c.pszGroup, c.pszAlias, strOut), c.bFound) << c.pszGroup << c.pszAlias;
    EXPECT_STREQ(strOut.c_str(), c.pszPath) << c.pszGroup << c.pszAlias;
  }
}

TEST_F(CVUZPathsTest, TheBufferFormCutsToItsSizeAndGivesTheRootForTheRootGroup) {
  m_pPaths->SetRoot("uidata:");
  char szPath[64];
  ASSERT_TRUE(m_pPaths->GetPath("[FONT]", "<FONT>", szPath));
  EXPECT_STREQ(szPath, "uidata:/ui_fonts/");
  ASSERT_TRUE(m_pPaths->GetPath("[ROOT]", "<ROOT>", szPath));
  EXPECT_STREQ(szPath, "uidata:");
  char szSmall[8];
  ASSERT_TRUE(m_pPaths->GetPath("[FONT]", "<FONT>", szSmall));
  EXPECT_STREQ(szSmall, "uidata:");
  EXPECT_FALSE(m_pPaths->GetPath("[FONT]", "<NONE>", szPath));
  EXPECT_STREQ(szPath, "");
}

TEST_F(CVUZPathsTest, RootChangesAndAliasRulesFollowTheTable) {
  m_pPaths->SetRoot("uidata:");
  cVUZ_String strOut;
  ASSERT_TRUE(m_pPaths->GetPath("[FONT]", "<FONT>", strOut));
  EXPECT_STREQ(strOut.c_str(), "uidata:/ui_fonts/");
  ASSERT_TRUE(m_pPaths->GetPath("[ROOT]", "<ROOT>", strOut));
  EXPECT_STREQ(strOut.c_str(), "root:/UIData/");
  m_pPaths->SetRoot("");
  EXPECT_STREQ(m_pPaths->GetRoot(), ".");
  m_pPaths->SetRoot(m_pPaths->GetRoot());
  EXPECT_STREQ(m_pPaths->GetRoot(), ".");

  EXPECT_TRUE(m_pPaths->AddAlias("[MENU]", "<MENU>", "/other/"));  // an alias keeps its path
  ASSERT_TRUE(m_pPaths->GetPath("[MENU]", "<MENU>", strOut));
  EXPECT_STREQ(strOut.c_str(), "./menus/");

  EXPECT_TRUE(m_pPaths->AddAlias("[X]", "<A>", "c:\\data\\x"));  // absolute: used without the root
  ASSERT_TRUE(m_pPaths->GetPath("[X]", "<A>", strOut));
  EXPECT_STREQ(strOut.c_str(), "c:/data/x");

  m_pPaths->SetRoot("base");
  m_pPaths->ApplyRoot();  // every group but the root's gets the root in front, absolute ones too
  ASSERT_TRUE(m_pPaths->GetPath("[X]", "<A>", strOut));
  EXPECT_STREQ(strOut.c_str(), "basec:/data/x");
  ASSERT_TRUE(m_pPaths->GetPath("[ROOT]", "<ROOT>", strOut));
  EXPECT_STREQ(strOut.c_str(), "root:/UIData/");
}

TEST_F(CVUZPathsTest, GroupsAreLimitedTo99AndLowerCaseGroupsAreNeverFound) {
  EXPECT_TRUE(m_pPaths->AddAlias("[lower]", "<A>", "/a/"));
  cVUZ_String strOut;
  EXPECT_FALSE(m_pPaths->GetPath("[lower]", "<A>", strOut));
  const uint32_t uBefore = m_pPaths->GetGroupCount();
  uint32_t uAdded = 0;
  for (int i = 0; i < 120; ++i) {
    const std::string strGroup = "[G" + std::to_string(i) + "]";
    if (m_pPaths->AddAlias(strGroup.c_str(), "<A>", "/g/")) ++uAdded;
  }
  EXPECT_EQ(uBefore + uAdded, 99u);
  EXPECT_EQ(m_pPaths->GetGroupCount(), 99u);
  ASSERT_NE(m_pPaths->FindGroup("[G0]"), nullptr);
  const uint32_t uHandle = m_pPaths->FindGroup("[G0]")->uHandle;
  EXPECT_EQ(uHandle >> 16, cVUZ_Paths::kTableTag);
  EXPECT_EQ(m_pPaths->GetGroup(uHandle), m_pPaths->FindGroup("[G0]"));
  EXPECT_EQ(m_pPaths->GetGroup(uHandle & 0xffffu), nullptr);  // the tag must match

  ASSERT_TRUE(m_pPaths->Initialise("./WorldSystemPaths.txt"));  // a second initialisation rebuilds
  EXPECT_EQ(m_pPaths->GetGroupCount(), 16u);
  EXPECT_EQ(m_pPaths->FindGroup("[G0]"), nullptr);
}

TEST_F(CVUZPathsTest, InitialiseWithoutAnAliasFileOnlyOpensTheLog) {
  m_pPaths->SetRoot("kept:");
  EXPECT_TRUE(m_pPaths->Initialise(nullptr));
  EXPECT_STREQ(m_pPaths->GetRoot(), "kept:");
  EXPECT_EQ(m_pPaths->GetInfoLog().GetLevel(), cVUZ_InfoLog::kLevelVerbose);
  ASSERT_TRUE(m_pPaths->Initialise("./WorldSystemPaths.txt", "given:"));
  EXPECT_STREQ(m_pPaths->GetRoot(), "root:/UIData/");  // the defaults give the root
}

TEST_F(CVUZPathsTest, TheDeveloperModeSettingStartsFromTheWorkingFolder) {
  vuztest::OutputCapture capture;
  static const QebConfigEntry kDeveloper[] = {{"UI.DeveloperMode", "1"}, {nullptr, nullptr}};
  const QebConfigEntry* pPrevious = QebConfigSetTable(kDeveloper);
  const bool bOk = m_pPaths->Initialise("./WorldSystemPaths.txt");
  QebConfigSetTable(pPrevious);
  ASSERT_TRUE(bOk);
  EXPECT_EQ(m_pPaths->GetDeveloperMode(), 1);
  EXPECT_STREQ(m_pPaths->GetRoot(), ".");
  ASSERT_FALSE(vuztest::OutputCapture::Lines().empty());
  EXPECT_EQ(vuztest::OutputCapture::Lines().back(), "Setting Root to [ . ]");

  static const QebConfigEntry kOutOfRange[] = {{"UI.DeveloperMode", "7"}, {nullptr, nullptr}};
  pPrevious = QebConfigSetTable(kOutOfRange);
  ASSERT_TRUE(m_pPaths->Initialise("./WorldSystemPaths.txt"));
  QebConfigSetTable(pPrevious);
  EXPECT_EQ(m_pPaths->GetDeveloperMode(), 0);
  EXPECT_STREQ(m_pPaths->GetRoot(), "root:/UIData/");
}

TEST(CVUZPathsTokenTest, TokensSkipFillerAndEndAtTheLineEnd) {
  const char* pszText = "  \t= [MENU] <MENU> /menus/\r\nnext";
  const unsigned uEnd = static_cast<unsigned>(std::char_traits<char>::length(pszText));
  unsigned uPos = 0;
  char szToken[64];
  cVUZ_Paths::ReadToken(pszText, uPos, uEnd, szToken, sizeof(szToken));
  EXPECT_STREQ(szToken, "[MENU] <MENU> /menus/");
  EXPECT_EQ(pszText[uPos], '\n');
  cVUZ_Paths::ReadToken(pszText, uPos, uEnd, szToken, sizeof(szToken));
  EXPECT_STREQ(szToken, "next");
  EXPECT_EQ(uPos, uEnd);
  uPos = 0;
  char szSmall[5];
  cVUZ_Paths::ReadToken(pszText, uPos, uEnd, szSmall, sizeof(szSmall));
  EXPECT_STREQ(szSmall, "[MEN");
}

}  // namespace cVUZ_PathsTestCases
