/*
 * Checks how rules for a random landscape turn into a user seed and back. A text becomes a 64-bit
 * number whose low half is the world seed and whose upper half holds bit fields for theme, land
 * type, variation, size and buildings; these fields are then fitted to the registered themes and
 * their templates. The fixture tests run on three small made-up themes, and the last test runs on
 * the shipped data files. The theme registry, the template groups and the random seed source are
 * shared by the whole process, so tests set them up first and clear them afterwards.
 */
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/worldsystem/WSRM_System.h"
#include "common/worldsystem/WSRM_ThemeManager.h"
#include "game/saves/ResourceGroupMan.h"
#include "game/world/RLGRules.h"
#include "game/world/ThemeMan.h"
#include "qeb/xapp/TaskManager.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "tests/support/ThemeGroups.h"

namespace {

// Three themes; "jungle" has two land types, its land type 0 a cavern
// template first; "beach" one land type; "arctic" two.
class RLGRulesTestFixture : public ::testing::Test {
 protected:
  // The registry outlives a test, so it is emptied before the themes are added. Theme indexes
  // start at 1 and follow the order of adding: jungle 1, beach 2, arctic 3.
  void SetUp() override {
    (&WSRM_System::GetInstance()->GetThemeManager())->Clear();
    RLGRules::SetRandomSeedSource(nullptr);
    for (const char* pszTheme : {"Jungle", "Beach", "Arctic"})
      (&WSRM_System::GetInstance()->GetThemeManager())->AddTheme(pszTheme);
    // The outer list is the land types and each inner list the variations of one, so
    // "jungle_hills_a" is land type 1, variation 0.
    m_Themes.Add("jungle", {{"jungle_cavern_a", "jungle_island_b", "jungle_island_c"}, {"jungle_hills_a"}});
    m_Themes.Add("beach", {{"beach_a", "beach_b"}});
    m_Themes.Add("arctic", {{"arctic_a"}, {"arctic_b", "arctic_c"}});
  }
  void TearDown() override {
    (&WSRM_System::GetInstance()->GetThemeManager())->Clear();
    // The source is static, so one left in place would decide the world seeds of later tests too.
    RLGRules::SetRandomSeedSource(nullptr);
  }

  // Adding a theme name again replaces its lists, which tests use to change the templates midway.
  theme_test::ThemeGroups m_Themes;

  // Matches part of the asserted expression, so a test can count one kind of report while others
  // land in the same capture.
  static uint32_t CountAsserts(const QebAssertCapture& capture, const char* pszExpression) {
    uint32_t n = 0;
    for (const QebAssertRecord& record : capture.Records())
      if (record.strExpression.find(pszExpression) != std::string::npos) ++n;
    return n;
  }
  static std::string Decimal(uint64_t u) {
    char sz[32];
    std::snprintf(sz, sizeof sz, "%" PRIu64, u);
    return sz;
  }
  // Builds a seed by hand: world seed in bits 0 to 31, theme 32 to 35, land type 36 and 37,
  // variation 38 to 42, size 43 and 44, buildings 45. Each value is widened before its shift, as a
  // 32-bit value can't be shifted that far. Nothing is masked here, so arguments must fit their
  // fields. Pack(1, 2, 3, 0, 0, 0) gives 214748364801.
  static uint64_t Pack(uint32_t uSeed, uint32_t uTheme, uint32_t uLand, uint32_t uVar, uint32_t uSize,
                       uint32_t uBuild) {
    return uint64_t{uSeed} | (uint64_t{uTheme} << 32) | (uint64_t{uLand} << 36) | (uint64_t{uVar} << 38) |
           (uint64_t{uSize} << 43) | (uint64_t{uBuild} << 45);
  }
};

TEST_F(RLGRulesTestFixture, AShortDecimalSeedIsRepeatedInTheUpperHalf) {
  RLGRules rules;
  ASSERT_TRUE(rules.SetFromUserSeed(XString("12345")));
  // A number that fits in 32 bits would leave all the upper fields zero, so it is copied there as
  // well: 12345 * 2^32 + 12345. The text still reads back as typed.
  EXPECT_EQ(rules.GetUserSeed(), 53021371281465ull);
  EXPECT_EQ(rules.GetWorldSeed(), 12345u);
  EXPECT_TRUE(rules.IsUserSeedValid());
  EXPECT_STREQ(rules.GetUserSeedString().c_str(), "12345");
  // 12345 = 0x3039: theme field 9 -> (9 mod 3) + 1 = 1 "jungle"; land type
  // field 3 mod 2 = 1; variation field 0; size field 2; buildings 1.
  EXPECT_STREQ(rules.GetThemeName().c_str(), "jungle");
  EXPECT_EQ(rules.GetThemeIndex(), 1u);
  EXPECT_EQ(rules.GetLandTypeIndex(), 1u);
  EXPECT_EQ(rules.GetVariation(), 0u);
  EXPECT_STREQ(rules.GetThemeTemplate().c_str(), "jungle_hills_a");
  EXPECT_EQ(rules.GetWorldSize(), 2);
  EXPECT_TRUE(rules.GetWorldBuildings());
}

TEST_F(RLGRulesTestFixture, TextWithANonDigitIsHashedCaseSensitively) {
  struct Case {
    const char* pszText;
    uint64_t uHash;
  };
  // h = 5381, h = h * 33 xor byte, 64-bit.
  const Case aCases[] = {{"abc", 193409669ull},
                         {"ABC", 193443493ull},
                         {"-5", 5859005ull},
                         {"a much longer seed text", 3870462898451115488ull}};
  for (const Case& c : aCases) {
    RLGRules rules;
    ASSERT_TRUE(rules.SetFromUserSeed(XString(c.pszText))) << c.pszText;
    // Hashes follow the same rule as decimals: the three short texts fit in 32 bits and are
    // repeated in the upper half, while the long text's hash is used unchanged.
    const uint64_t uExpected = c.uHash <= 0xFFFFFFFFull ? (c.uHash << 32) + c.uHash : c.uHash;
    EXPECT_EQ(rules.GetUserSeed(), uExpected) << c.pszText;
    EXPECT_EQ(rules.GetWorldSeed(), static_cast<uint32_t>(uExpected)) << c.pszText;
  }
  // Decimal text wraps modulo 2^64.
  RLGRules rules;
  // This is 2^64 + 1, which wraps to 1 and is then repeated as a short seed.
  ASSERT_TRUE(rules.SetFromUserSeed(XString("18446744073709551617")));
  EXPECT_EQ(rules.GetUserSeed(), (uint64_t{1} << 32) + 1);
}

TEST_F(RLGRulesTestFixture, TheEmptyTextDecodesAsZero) {
  RLGRules rules;
  ASSERT_TRUE(rules.SetFromUserSeed(XString("")));
  EXPECT_EQ(rules.GetUserSeed(), 0u);
  EXPECT_EQ(rules.GetThemeIndex(), 1u);
  EXPECT_EQ(rules.GetLandTypeIndex(), 0u);
  EXPECT_EQ(rules.GetVariation(), 0u);
  EXPECT_EQ(rules.GetWorldSeed(), 0u);
  EXPECT_FALSE(rules.GetWorldBuildings());
  // Theme 1's first template is a cavern: its size is always 2.
  EXPECT_STREQ(rules.GetThemeTemplate().c_str(), "jungle_cavern_a");
  EXPECT_EQ(rules.GetWorldSize(), 2);

  // Without the cavern the size field (0) holds.
  m_Themes.Add("jungle", {{"jungle_plain_a", "jungle_island_b", "jungle_island_c"}, {"jungle_hills_a"}});
  // The forced size came from "cavern" in the template's name. The same text decodes to another
  // size once that template is gone, because each decode looks the templates up afresh.
  ASSERT_TRUE(rules.SetFromUserSeed(XString("")));
  EXPECT_EQ(rules.GetWorldSize(), 0);
}

TEST_F(RLGRulesTestFixture, ThemeFieldsOutsideTheRegistryWrapToAValidTheme) {
  struct Case {
    uint32_t uField;
    uint8_t uTheme;
  };
  // Fields 1 to 3 name a theme directly; others become (field mod 3) + 1, so 4 gives 2 and 15
  // gives 1. The size and buildings bits keep the upper half nonzero even for field 0. Without
  // them the number would be just 7, which would be repeated and give theme field 7, hence theme
  // 2.
  const Case aCases[] = {{0, 1}, {1, 1}, {2, 2}, {3, 3}, {4, 2}, {5, 3}, {6, 1}, {15, 1}};
  for (const Case& c : aCases) {
    RLGRules rules;
    // World seed 7 with a size field of 1 and a theme above the short range.
    ASSERT_TRUE(rules.SetFromUserSeed(XString(Decimal(Pack(7, c.uField, 0, 0, 1, 1)).c_str()))) << c.uField;
    EXPECT_EQ(rules.GetThemeIndex(), c.uTheme) << c.uField;
    EXPECT_EQ(rules.GetWorldSeed(), 7u);
  }
}

TEST_F(RLGRulesTestFixture, SettersClampTheSizeAndInvalidateTheSeed) {
  RLGRules rules;
  ASSERT_TRUE(rules.SetFromUserSeed(XString("42")));
  // Sizes run from 0 to 2. A changed field no longer matches the stored seed, so the seed is
  // marked invalid until it is encoded or decoded again.
  rules.SetWorldSize(3);
  EXPECT_EQ(rules.GetWorldSize(), 2);
  EXPECT_FALSE(rules.IsUserSeedValid());
  {
    // Reading a stale seed text still returns the old text but asserts once. The inner scope keeps
    // that expected report in its own capture.
    QebAssertCapture capture;
    EXPECT_STREQ(rules.GetUserSeedString().c_str(), "42");
    EXPECT_EQ(CountAsserts(capture, "m_userSeedValid"), 1u);
  }
  rules.SetWorldOptions(false, 3);
  EXPECT_EQ(rules.GetWorldSize(), 2);
  EXPECT_FALSE(rules.GetWorldBuildings());
  // The theme is found whatever its letter case, and its name reads back in lower case.
  rules.SetTheme(XString("BEACH"));
  EXPECT_STREQ(rules.GetThemeName().c_str(), "beach");
  EXPECT_EQ(rules.GetThemeIndex(), 2u);
  // Naming a template also sets the land type and variation from its place in the theme's lists;
  // "beach_b" is the second entry of the only land type.
  rules.SetThemeTemplate(XString("beach_b"));
  EXPECT_EQ(rules.GetLandTypeIndex(), 0u);
  EXPECT_EQ(rules.GetVariation(), 1u);
  // A copy holds every field.
  const RLGRules copy(rules);
  EXPECT_EQ(copy.GetDescription(), rules.GetDescription());
}

TEST_F(RLGRulesTestFixture, EncodedRandomRulesDecodeToTheSameRules) {
  QebAssertCapture capture;  // the draws outside a logical update report
  // Fixed seeds for both generators make the sixty draws the same on each run.
  QebLogicalRandomSeed(11);
  QebGraphicalRandomSeed(13);
  for (int i = 0; i < 60; ++i) {
    RLGRules rules;
    // Odd rounds draw the theme as well; even rounds alternate between jungle (0, 4, 8) and arctic
    // (2, 6, 10).
    if (i % 2)
      rules.Randomise();
    else
      rules.RandomiseForTheme(XString(i % 4 ? "Arctic" : "jungle"));
    ASSERT_TRUE(rules.EncodeUserSeed());
    const XString text = rules.GetUserSeedString();
    // The theme index is at least 1 and sits at bit 32, so an encoded seed never looks like a
    // short one. Otherwise decoding would repeat its low half over the fields.
    EXPECT_GE(rules.GetUserSeed(), uint64_t{1} << 32);
    RLGRules decoded;
    ASSERT_TRUE(decoded.SetFromUserSeed(text));
    EXPECT_EQ(decoded.GetThemeName(), rules.GetThemeName());
    EXPECT_EQ(decoded.GetThemeIndex(), rules.GetThemeIndex());
    EXPECT_EQ(decoded.GetLandTypeIndex(), rules.GetLandTypeIndex());
    EXPECT_EQ(decoded.GetVariation(), rules.GetVariation());
    EXPECT_EQ(decoded.GetThemeTemplate(), rules.GetThemeTemplate());
    EXPECT_EQ(decoded.GetWorldSeed(), rules.GetWorldSeed());
    EXPECT_LT(rules.GetWorldSeed(), 32767u);
    EXPECT_EQ(decoded.GetWorldSize(), rules.GetWorldSize());
    EXPECT_EQ(decoded.GetWorldBuildings(), rules.GetWorldBuildings());
    EXPECT_EQ(decoded.GetUserSeedString(), text);
    // Find gives a negative result when the text is absent, so position 0 counts as found.
    if (rules.GetThemeTemplate().Find("cavern") >= 0) {
      EXPECT_EQ(rules.GetWorldSize(), 2);
    }
  }
  // The capture also holds the reports of the draws themselves, so only these two expressions are
  // checked, not the total.
  EXPECT_EQ(CountAsserts(capture, "pThemeClass"), 0u);
  EXPECT_EQ(CountAsserts(capture, "landTypeCount"), 0u);
}

// Decoding applies the cavern rule whatever size was set, so a size of 0 chosen by hand does not
// survive the round trip.
TEST_F(RLGRulesTestFixture, AHandSetSizeOnACavernDecodesAsTwo) {
  RLGRules rules;
  rules.SetTheme(XString("jungle"));
  rules.SetThemeTemplate(XString("jungle_cavern_a"));
  rules.SetWorldSize(0);
  ASSERT_TRUE(rules.EncodeUserSeed());
  RLGRules decoded;
  ASSERT_TRUE(decoded.SetFromUserSeed(rules.GetUserSeedString()));
  EXPECT_EQ(decoded.GetWorldSize(), 2);
}

TEST_F(RLGRulesTestFixture, EncodingMasksEachFieldAndRefusesASixteenthTheme) {
  // A variation beyond its 5 bits does not spill into the size field.
  std::vector<std::string> wide(40, "beach_a");
  // Forty entries come first, so this template is variation 40.
  wide.push_back("beach_wide");
  m_Themes.Add("beach", {wide});
  RLGRules rules;
  rules.SetTheme(XString("beach"));
  rules.SetThemeTemplate(XString("beach_wide"));
  rules.SetWorldOptions(false, 1);
  rules.SetWorldSeed(0xFFFFFFFFu);
  ASSERT_TRUE(rules.EncodeUserSeed());
  // 40 & 31 = 8, so encoding succeeds but the seed names variation 8, not this template. The
  // all-ones world seed fills the low half without touching the theme field.
  EXPECT_EQ(rules.GetUserSeed(), Pack(0xFFFFFFFFu, 2, 0, 40 & 31, 1, 0));

  // With the three from SetUp this makes sixteen themes. The theme field has four bits and ends at
  // 15; 16 would be cut to 0, so encoding is refused with one assert and leaves no valid seed.
  for (uint32_t i = 4; i <= 16; ++i)
    (&WSRM_System::GetInstance()->GetThemeManager())->AddTheme(("theme" + std::to_string(i)).c_str());
  RLGRules sixteenth;
  sixteenth.SetTheme(XString("theme16"));
  ASSERT_EQ(sixteenth.GetThemeIndex(), 16u);
  QebAssertCapture capture;
  EXPECT_FALSE(sixteenth.EncodeUserSeed());
  EXPECT_EQ(capture.Count(), 1u);
  EXPECT_FALSE(sixteenth.IsUserSeedValid());
  EXPECT_EQ(sixteenth.GetUserSeed(), 0u);
}

TEST_F(RLGRulesTestFixture, DecodingWithoutThemesLandTypesOrVariationsIsRefused) {
  RLGRules rules;
  ASSERT_TRUE(rules.SetFromUserSeed(XString("12345")));
  // The description prints the seed and the decoded fields, so comparing it shows that a refused
  // decode changed none of them.
  const XString before = rules.GetDescription();
  {
    // A theme with no templates.
    (&WSRM_System::GetInstance()->GetThemeManager())->Clear();
    (&WSRM_System::GetInstance()->GetThemeManager())->AddTheme("Desert");
    m_Themes.Add("desert", {});
    QebAssertCapture capture;
    EXPECT_FALSE(rules.SetFromUserSeed(XString("999")));
    EXPECT_EQ(capture.Count(), 1u);
    EXPECT_EQ(rules.GetDescription(), before);
    EXPECT_TRUE(rules.IsUserSeedValid());
  }
  {
    (&WSRM_System::GetInstance()->GetThemeManager())->Clear();
    // With no themes at all there is nothing to wrap the theme field to. The rules must again stay
    // as the first decode left them.
    QebAssertCapture capture;
    EXPECT_FALSE(rules.SetFromUserSeed(XString("999")));
    EXPECT_EQ(rules.GetDescription(), before);
  }
}

TEST_F(RLGRulesTestFixture, TheLandTypeDrawFollowsTheWeights) {
  struct Case {
    uint32_t r, uCount, uLandType;
  };
  // Draws 0 to 45 give type 0, 46 to 55 type 1 and 56 to 99 type 2, so the weights are 46, 10 and
  // 44. A count above three acts as three, and a count of zero gives type 0.
  const Case aCases[] = {{0, 3, 0},  {45, 3, 0}, {46, 3, 1}, {55, 3, 1}, {56, 3, 2},
                         {99, 3, 2}, {44, 1, 0}, {54, 2, 1}, {0, 0, 0},  {99, 7, 2}};
  for (const Case& c : aCases)
    EXPECT_EQ(RLGRules::PickWeightedLandType(c.r, c.uCount), c.uLandType) << c.r << " of " << c.uCount;
}

TEST_F(RLGRulesTestFixture, AFourthLandTypeIsNeverDrawn) {
  m_Themes.Add("beach", {{"beach_a", "beach_b"}, {}, {}, {"beach_fourth"}});
  QebAssertCapture capture;
  QebGraphicalRandomSeed(5);
  for (int i = 0; i < 40; ++i) {
    RLGRules rules;
    rules.RandomiseForTheme(XString("beach"));
    EXPECT_LT(rules.GetLandTypeIndex(), 3u);
  }
  // Each draw reports the surplus land type once, hence one assert for each of the 40 rounds.
  EXPECT_EQ(CountAsserts(capture, "landTypeCount <= kLandscapeTypeCount"), 40u);
  // The seed still reaches it.
  RLGRules rules;
  // The land type field is two bits wide, so it can hold 3, and 3 mod 4 land types stays 3.
  ASSERT_TRUE(rules.SetFromUserSeed(XString(Decimal(Pack(1, 2, 3, 0, 0, 0)).c_str())));
  EXPECT_STREQ(rules.GetThemeTemplate().c_str(), "beach_fourth");
}

TEST_F(RLGRulesTestFixture, TheRandomSeedOptionOverridesTheDraw) {
  QebAssertCapture capture;
  // The source replaces only the world seed; a template is still picked for the theme.
  RLGRules::SetRandomSeedSource([](uint32_t) { return 777u; });
  RLGRules rules;
  rules.SetTheme(XString("arctic"));
  rules.RandomiseVariation();
  EXPECT_EQ(rules.GetWorldSeed(), 777u);
  EXPECT_FALSE(rules.GetThemeTemplate().IsEmpty());
}

TEST_F(RLGRulesTestFixture, TheDescriptionPrintsEveryField) {
  RLGRules rules;
  ASSERT_TRUE(rules.SetFromUserSeed(XString("12345")));
  EXPECT_STREQ(rules.GetDescription().c_str(),
               "UserSeedString='12345' UserSeed=53021371281465 WorldSeed=12345 Theme=jungle[1] "
               "ThemeTemplate=jungle_hills_a LandTypeIndex=1[Variation=0]");
}

}  // namespace

namespace {

// The shipped files together: the world resource manager's themes
// (wsthemes.thm) and the game's theme table (Themes.txt) agree, and every
// theme has random templates, so a user seed is accepted for each; each of
// a theme's templates is found again at its own land type and variation
// (the search counts only land types named "Type").
TEST(RLGRulesShippedThemesTest, EveryShippedThemeAcceptsASeedAndFindsEachOfItsTemplates) {
  const char* pszSource = std::getenv("QEB_SOURCE_DIR");
  ASSERT_NE(pszSource, nullptr);
  const std::string strData = std::string(pszSource) + "/data/";
  QebPtr<ResourceGroupMan> pGroups;
  // The manager is made only if none exists yet. The pointer keeps it until the end of the test,
  // so the clean-up below can still use it.
  if (ResourceGroupMan::GetInstance() == nullptr) pGroups = new ResourceGroupMan();
  ResourceGroupMan::GetInstance()->ClearResourceGroups(kResourceType_Theme);
  ResourceGroupMan::GetInstance()->ReadResourceGroupFile((strData + "Scripts/").c_str(), "Themes.txt");
  WSRM_ThemeManager& themes = WSRM_System::GetInstance()->GetThemeManager();
  // The normal start's theme file and the demo's, which adds England.
  const struct {
    const char* pszFile;
    std::vector<std::string> seedTemplates;
  } kFiles[] = {{"wsthemes.thm", {"FarmSeed.wld", "BeachSeed.wld", "ChinaSeed.wld"}},
                {"wsthemesDemo.thm", {"FarmSeed.wld", "BeachSeed.wld", "ChinaSeed.wld", "EnglandSeed.wld"}}};
  for (const auto& file : kFiles) {
    SCOPED_TRACE(file.pszFile);
    themes.Clear();
    std::ifstream in(strData + "UIData/system/" + file.pszFile, std::ios::binary);
    const std::string strFile((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_TRUE(themes.ReadThemes(strFile.data(), strFile.size(), file.pszFile));
    // The expected list is indexed by theme number less one below, so the counts must agree before
    // the loop starts.
    ASSERT_EQ(themes.GetThemeCount(), file.seedTemplates.size());
    for (uint32_t uTheme = 1; uTheme <= themes.GetThemeCount(); ++uTheme) {
      RLGRules rules;
      QebAssertCapture asserts;
      // The theme field (bits 32 to 35) picks the theme.
      const uint64_t uSeed = (uint64_t{uTheme} << 32) | 777u;
      ASSERT_TRUE(rules.SetFromUserSeed(XString(std::to_string(uSeed).c_str()))) << uTheme;
      // Each theme grows from a seed template of its own, which is shipped.
      const std::string strTemplate = file.seedTemplates[uTheme - 1];
      EXPECT_EQ(std::string(rules.GetThemeTemplate().c_str()), "RLGTemplates:" + strTemplate) << uTheme;
      EXPECT_TRUE(std::filesystem::is_regular_file(strData + "UIData/worlds/Seed_Templates/" + strTemplate))
          << strTemplate;
      const char* pszTheme = rules.GetThemeName().c_str();
      ASSERT_GT(ThemeMan::GetLandTypeCount(pszTheme), 0u) << pszTheme;
      for (uint32_t uType = 0; uType < ThemeMan::GetLandTypeCount(pszTheme); ++uType) {
        ASSERT_GT(ThemeMan::GetVariationCount(pszTheme, uType), 0u) << pszTheme << " " << uType;
        for (uint32_t uVariation = 0; uVariation < ThemeMan::GetVariationCount(pszTheme, uType);
             ++uVariation) {
          const XString name = ThemeMan::GetSeedTemplateName(pszTheme, uType, uVariation);
          // Looks each template up by name and expects the indexes it was read from. A name used
          // twice within a theme could not satisfy this for both places.
          EXPECT_EQ(ThemeMan::FindLandTypeIndex(pszTheme, name.c_str()), static_cast<int32_t>(uType))
              << name.c_str();
          EXPECT_EQ(ThemeMan::FindVariationIndex(pszTheme, name.c_str()), static_cast<int32_t>(uVariation))
              << name.c_str();
        }
      }
      EXPECT_EQ(asserts.Count(), 0u) << uTheme;
    }
  }
  themes.Clear();
  ResourceGroupMan::GetInstance()->ClearResourceGroups(kResourceType_Theme);
  // Comes last because the themes reference above belongs to this instance.
  WSRM_System::DestroyInstance();
}

}  // namespace
