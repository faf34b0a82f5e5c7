#include <gtest/gtest.h>

#include "common/ui/cVUZ_Paths.h"

namespace {

class CVUZPathsTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(m_pPaths->Initialise("./WorldSystemPaths.txt")); }
  cVUZ_Paths* m_pPaths = cVUZ_Paths::GetInstance();
};

TEST_F(CVUZPathsTest, DefaultAliasesResolveBelowTheRoot) {
  EXPECT_TRUE(m_pPaths->IsInitialised());
  EXPECT_EQ(m_pPaths->GetRoot(), "root:/UIData/");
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
      {"[SYSTEM]", "<SYSTEM>", true, "root:/UIData//system/"},
      {"[HEADERS]", "<HEADERS>", false, ""},
  };
  for (const Case& c : kCases) {
    std::string strOut = "stale";
    EXPECT_EQ(m_pPaths->GetPath(c.pszGroup, c.pszAlias, strOut), c.bFound) << c.pszGroup << c.pszAlias;
    EXPECT_EQ(strOut, c.pszPath) << c.pszGroup << c.pszAlias;
  }
}

TEST_F(CVUZPathsTest, RootChangesAndAliasRulesFollowTheTable) {
  m_pPaths->SetRoot("uidata:");
  std::string strOut;
  ASSERT_TRUE(m_pPaths->GetPath("[FONT]", "<FONT>", strOut));
  EXPECT_EQ(strOut, "uidata:/ui_fonts/");
  ASSERT_TRUE(m_pPaths->GetPath("[ROOT]", "<ROOT>", strOut));
  EXPECT_EQ(strOut, "root:/UIData/");
  m_pPaths->SetRoot("");
  EXPECT_EQ(m_pPaths->GetRoot(), ".");

  EXPECT_TRUE(m_pPaths->AddAlias("[MENU]", "<MENU>", "/other/"));  // an alias keeps its path
  ASSERT_TRUE(m_pPaths->GetPath("[MENU]", "<MENU>", strOut));
  EXPECT_EQ(strOut, "./menus/");

  EXPECT_TRUE(m_pPaths->AddAlias("[X]", "<A>", "c:\\data\\x"));  // absolute: used without the root
  ASSERT_TRUE(m_pPaths->GetPath("[X]", "<A>", strOut));
  EXPECT_EQ(strOut, "c:/data/x");
}

TEST(CVUZCleanPathTest, FoldsDoubledAndBackSlashes) {
  EXPECT_EQ(cVUZ_CleanPath("root:/UIData//system//system.flw"), "root:/UIData/system/system.flw");
  EXPECT_EQ(cVUZ_CleanPath("a\\\\b\\c"), "a/b/c");
  EXPECT_EQ(cVUZ_CleanPath(""), "");
}

}  // namespace
