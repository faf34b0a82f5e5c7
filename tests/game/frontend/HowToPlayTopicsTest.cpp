// The how-to-play topics: read once from their script file, counted and
// read by index, every missing value an empty text.
#include "game/frontend/HowToPlayTopics.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "tests/game/frontend/FeTestSupport.h"
#include "tests/support/SourceData.h"

namespace {

constexpr const char* kThreeTopics =
    "HowToPlay = {\n"
    "  First = { Title = \"FE.HTP.One.Title\"; Text = \"FE.HTP.One.Text\"; Image = \"Pic_One\"; }\n"
    "  Second = { Title = \"FE.HTP.Two.Title\"; Text = \"FE.HTP.Two.Text\"; }\n"
    "  First = { Title = \"Third\"; Image = \"Pic_Three\"; }\n"
    "}\n";

class HowToPlayTopicsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QebScript::Datum::InitSystem();
    HowToPlayTopics::Shutdown();
  }
  void TearDown() override { HowToPlayTopics::Shutdown(); }

  static void Load(const char* pszText) {
    HowToPlayTopics::InitialiseFromText("HowToPlay.txt", pszText, static_cast<uint32_t>(std::strlen(pszText)));
  }
};

// Every block of the file's root is a topic in file order, whatever its name (two of
// the same name are two topics); a missing key reads empty; an index at the
// count is reported and reads empty.
TEST_F(HowToPlayTopicsTest, TopicsAreTheFilesBlocksInOrderAndAMissingValueIsEmpty) {
  QebAssertCapture asserts;
  Load(kThreeTopics);
  EXPECT_EQ(asserts.Count(), 0u);
  ASSERT_EQ(HowToPlayTopics::GetTopicCount(), 3u);
  EXPECT_EQ(HowToPlayTopics::GetTopicTitle(0), "FE.HTP.One.Title");
  EXPECT_EQ(HowToPlayTopics::GetTopicText(0), "FE.HTP.One.Text");
  EXPECT_EQ(HowToPlayTopics::GetTopicImage(0), "Pic_One");
  EXPECT_EQ(HowToPlayTopics::GetTopicTitle(1), "FE.HTP.Two.Title");
  EXPECT_EQ(HowToPlayTopics::GetTopicImage(1), "");
  EXPECT_EQ(HowToPlayTopics::GetTopicTitle(2), "Third");
  EXPECT_EQ(HowToPlayTopics::GetTopicText(2), "");
  EXPECT_EQ(HowToPlayTopics::GetTopicImage(2), "Pic_Three");
  EXPECT_EQ(asserts.Count(), 0u);

  for (const uint32_t uIndex : {3u, 0xFFFFFFFFu}) {
    asserts.Clear();
    EXPECT_EQ(HowToPlayTopics::GetTopicTitle(uIndex), "");
    EXPECT_EQ(HowToPlayTopics::GetTopicText(uIndex), "");
    EXPECT_EQ(HowToPlayTopics::GetTopicImage(uIndex), "");
    EXPECT_EQ(asserts.Count(), 3u);
    EXPECT_TRUE(asserts.HasExpression("!\"Cann't find the topic in data\""));
  }
}

// A second Initialise is reported and keeps the first load.
TEST_F(HowToPlayTopicsTest, ASecondInitialiseKeepsTheFirstLoad) {
  Load(kThreeTopics);
  QebAssertCapture asserts;
  Load("HowToPlay = { Only = { Title = \"Other\"; } }\n");
  EXPECT_TRUE(asserts.HasExpression("!bInitialised"));
  asserts.Clear();
  HowToPlayTopics::Initialise();
  EXPECT_TRUE(asserts.HasExpression("!bInitialised"));
  EXPECT_EQ(HowToPlayTopics::GetTopicCount(), 3u);
  EXPECT_EQ(HowToPlayTopics::GetTopicTitle(0), "FE.HTP.One.Title");
}

// Before a load, and after a load that failed, there are no topics: the
// count is 0 (a caller's loop over it ends at once) and every value is
// empty. The failed load is reported once and not tried again.
TEST_F(HowToPlayTopicsTest, WithoutAFileTheCountIsZeroAndEveryValueEmpty) {
  EXPECT_EQ(HowToPlayTopics::GetTopicCount(), 0u);
  EXPECT_EQ(HowToPlayTopics::GetTopicTitle(0), "");
  EXPECT_FALSE(HowToPlayTopics::IsInitialised());

  QebAssertCapture asserts;
  Load("HowToPlay = { Broken = { Title = \"x\"; ");
  EXPECT_TRUE(asserts.HasExpression("Failed to load HowToPlay.txt!"));
  EXPECT_TRUE(HowToPlayTopics::IsInitialised());
  EXPECT_EQ(HowToPlayTopics::GetTopicCount(), 0u);
  asserts.Clear();
  EXPECT_EQ(HowToPlayTopics::GetTopicTitle(0), "");
  EXPECT_EQ(HowToPlayTopics::GetTopicImage(5), "");
  EXPECT_EQ(asserts.Count(), 0u);
}

// A topic whose key holds a block rather than a text reads as empty.
TEST_F(HowToPlayTopicsTest, AKeyHoldingABlockReadsEmpty) {
  Load("HowToPlay = { T = { Title = { Nested = \"deep\"; } Text = \"Body\"; } }\n");
  ASSERT_EQ(HowToPlayTopics::GetTopicCount(), 1u);
  EXPECT_EQ(HowToPlayTopics::GetTopicTitle(0), "");
  EXPECT_EQ(HowToPlayTopics::GetTopicText(0), "Body");
}

// The game's own file, through the boot scripts' folder: every topic has a
// title and a text key of the how-to-play screen, each a text of the
// English language file.
TEST_F(HowToPlayTopicsTest, TheGamesTopicsFileIsReadFromTheBootScripts) {
  const FeTestSupport::ScopedBootScripts bootScripts;
  {
    QebAssertCapture asserts;
    HowToPlayTopics::Initialise();
    EXPECT_EQ(asserts.Count(), 0u);
    ASSERT_GE(HowToPlayTopics::GetTopicCount(), 3u);
    std::ifstream in(test_support::SourceDataFolder() + "/Gui/GuiSource.txt", std::ios::binary);
    const std::string strSource((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t uEnglish = strSource.find("[language AllTextEng]");
    ASSERT_NE(uEnglish, std::string::npos);
    const std::string strEnglish = strSource.substr(uEnglish, strSource.find("\n[", uEnglish + 1) - uEnglish);
    for (uint32_t u = 0; u < HowToPlayTopics::GetTopicCount(); ++u) {
      for (const std::string& strKey : {HowToPlayTopics::GetTopicTitle(u), HowToPlayTopics::GetTopicText(u)}) {
        EXPECT_EQ(strKey.rfind("FE.HowToPlay.", 0), 0u) << u;
        EXPECT_NE(strEnglish.find("\n" + strKey + " = "), std::string::npos) << strKey;
      }
    }
  }
  HowToPlayTopics::Shutdown();
}

}  // namespace
