/*
 * Exercises the static theme queries and resource loading of ThemeMan against small theme
 * descriptions built in memory. The fixture registers two themes, collects debug output in a
 * shared list and puts global state back after each test. The query tests look up land types,
 * variations and theme info by name. The loading tests pass resource flags and a theme's name
 * hash, then read the effects off the sound manager, the audio output, the post-processor and the
 * one loaded record. That record outlives a single test, so tests that load successfully end by
 * unloading everything.
 */
#include "game/world/ThemeMan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/worldsystem/WS_System.h"
#include "game/audio/SoundResourceMan.h"
#include "tests/game/audio/MusicOutputStub.h"
#include "game/render/PP_Effect.h"
#include "game/render/PostProcessor.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/qebscript/DatumAccess.h"
#include "qeb/qebscript/Token.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/XLog.h"
#include "tests/support/MatchSpecSetup.h"
#include "tests/support/ThemeGroups.h"

namespace {

// The debug sink is a lambda without captures, so it reaches its list through this function's
// static rather than through a fixture member.
std::vector<std::string>& ThemeManTestLines() {
  static std::vector<std::string> s_Lines;
  return s_Lines;
}

uint32_t ThemeManTestHash(const char* pszName) { return QebScript::Token::CalcHash(pszName); }

// The Datum pointers are borrowed from m_Themes and are not freed here. Adding a theme of the same
// name again makes lookups return the new Datum, so m_pJungle may stop being the one ThemeMan
// finds.
class ThemeManTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The outer list holds land types, the inner lists their variations: Jungle has type 0 with
    // two templates and type 1 with three. Jungle is added before Beach, which fixes their group
    // indices at 0 and 1.
    m_pJungle = m_Themes.Add("Jungle", {{"jungle_cave", "jungle_isle"}, {"jungle_hills", "jungle_cave2", "jungle_ridge"}});
    m_pBeach = m_Themes.Add("Beach", {{"beach_a"}});
    ThemeManTestLines().clear();
    m_pfnOldSink = QebSetDebugPrintfSink([](uint32_t, const char* pszText) { ThemeManTestLines().push_back(pszText); });
  }
  void TearDown() override {
    // Without this, output from later tests would still be appended to the list.
    QebSetDebugPrintfSink(m_pfnOldSink);
    // Drops the world info, so a theme name set by one test is not seen by the next.
    WS_System::DestroyInstance();
  }
  // Writes the name straight into the world info, which is enough for the current-theme queries;
  // no world has to be loaded.
  static void SetWorldTheme(const char* pszTheme) {
    WS_System::GetInstance()->GetWorldInfo().m_ThemeName = pszTheme;
  }
  // Each value spells out its theme and key, for example "J" with "MusicTrack" gives
  // "J.MusicTrack", so a value taken from the wrong theme or key shows in the comparison.
  static void AddSoundKeys(QebScript::Datum* pTheme, const char* pszPrefix) {
    const std::string prefix(pszPrefix);
    for (const char* pszKey : {"MusicTrack", "MusicTrackBoss", "MusicSoundGroup", "AmbientTrack", "AmbientReverb",
                               "WaterSound", "AmbientSoundGroup", "PhysicsSoundGroup", "BundleName"})
      pTheme->Insert(pszKey, (prefix + "." + pszKey).c_str());
  }

  theme_test::ThemeGroups m_Themes;
  QebScript::Datum* m_pJungle = nullptr;
  QebScript::Datum* m_pBeach = nullptr;
  QebDebugPrintfSink m_pfnOldSink = nullptr;
};

// Uses no fixture and has to run before any test that loads a theme, because the record is shared
// by the whole process.
TEST(ThemeManStartTest, NothingIsLoadedAtStart) {
  const ThemeMan::CurrentThemeRecord& loaded = ThemeMan::GetLoadedRecord();
  EXPECT_TRUE(loaded.Name.IsEmpty());
  // The name hash of "" is the hash's start value.
  for (uint32_t uHash : loaded.NameHashes) EXPECT_EQ(uHash, 5381u);
  // Both calls give the same object, which lets the loading test keep one reference and watch it
  // change across loads.
  EXPECT_EQ(&ThemeMan::GetLoadedRecord(), &loaded);
}

TEST_F(ThemeManTest, TemplateQueriesReadTheRandomTemplates) {
  QebAssertCapture asserts;
  EXPECT_EQ(ThemeMan::GetLandTypeCount("jungle"), 2u);
  EXPECT_EQ(ThemeMan::GetVariationCount("Jungle", 0), 2u);
  EXPECT_EQ(ThemeMan::GetVariationCount("Jungle", 1), 3u);
  // Variation 0 is the first "Template", never the type's front-end title.
  EXPECT_STREQ(ThemeMan::GetSeedTemplateName("Jungle", 0, 0).c_str(), "jungle_cave");
  EXPECT_STREQ(ThemeMan::GetSeedTemplateName("Jungle", 1, 2).c_str(), "jungle_ridge");
  EXPECT_STREQ(ThemeMan::GetLandTypeTitle("Jungle", 1).c_str(), "Jungle.Type1");
  // "jungle_cave2" is the second template of the second type, so its type index is 1 and its
  // variation index is also 1, not 3 as a count running across types would give.
  EXPECT_EQ(ThemeMan::FindLandTypeIndex("Jungle", "jungle_cave2"), 1);
  // The variation count restarts in every type.
  EXPECT_EQ(ThemeMan::FindVariationIndex("Jungle", "jungle_cave2"), 1);
  EXPECT_EQ(ThemeMan::FindVariationIndex("Beach", "beach_a"), 0);
  EXPECT_EQ(asserts.Count(), 0u);

  // Template names compare exactly.
  EXPECT_EQ(ThemeMan::FindLandTypeIndex("Jungle", "Jungle_Cave"), -1);
  EXPECT_EQ(ThemeMan::FindVariationIndex("Jungle", "nowhere"), -1);
  EXPECT_EQ(asserts.Count(), 0u);

  struct Case {
    uint32_t uLandType, uVariation;
    const char* pszAssert;
  };
  // The cases are type 2 of two, variation 2 of two, and the largest index. For the last, adding 1
  // in 32 bits wraps to 0, so a bound tested on the sum alone would let it through.
  const Case aCases[] = {{2, 0, "landscapeTypeIndex <= pTemplateTypes->GetCount()"},
                         {0, 2, "typeVariationIndex+1 <= pSeedTemplate->GetCount()"},
                         {0, 0xFFFFFFFFu, "typeVariationIndex+1 <= pSeedTemplate->GetCount()"}};
  for (const Case& c : aCases) {
    // A fresh capture for each case keeps an assert raised by an earlier case from satisfying a
    // later one.
    QebAssertCapture one;
    EXPECT_TRUE(ThemeMan::GetSeedTemplateName("Jungle", c.uLandType, c.uVariation).IsEmpty());
    EXPECT_TRUE(one.HasExpression(c.pszAssert)) << c.uLandType << "/" << c.uVariation;
  }
}

TEST_F(ThemeManTest, OnlyTypeChildrenAreLandTypesForTheSearch) {
  QebScript::Datum* pOdd = m_Themes.Add("Odd", {});
  QebScript::Datum* pKind = pOdd->FindChild("RandomTemplates")->Insert("Kind", "");
  pKind->Insert("FETitle", "Odd.Kind");
  pKind->Insert("Template", "odd_a");
  QebAssertCapture asserts;
  // The count takes in the "Kind" child, while the two searches below pass over it and report -1
  // without an assert.
  EXPECT_EQ(ThemeMan::GetLandTypeCount("Odd"), 1u);
  EXPECT_EQ(ThemeMan::FindLandTypeIndex("Odd", "odd_a"), -1);
  EXPECT_EQ(ThemeMan::FindVariationIndex("Odd", "odd_a"), -1);
  EXPECT_EQ(asserts.Count(), 0u);

  // A theme without templates, and no theme at all.
  pOdd->RemoveChild("RandomTemplates");
  EXPECT_EQ(ThemeMan::GetLandTypeCount("Odd"), 0u);
  EXPECT_TRUE(asserts.HasExpression("pTemplateTypes != NULL"));
  EXPECT_EQ(ThemeMan::FindLandTypeIndex("Desert", "odd_a"), -1);
  EXPECT_TRUE(asserts.HasExpression("Could not find the theme group"));
  EXPECT_TRUE(asserts.HasExpression("pTheme != NULL"));
}

TEST_F(ThemeManTest, TheCurrentThemeIsTheWorldsTheme) {
  QebAssertCapture asserts;
  SetWorldTheme("beach");
  EXPECT_EQ(ThemeMan::GetCurrentTheme(), m_pBeach);
  EXPECT_STREQ(ThemeMan::GetCurrentThemeName().c_str(), "Beach");
  EXPECT_EQ(ThemeMan::GetCurrentThemeHash(), ThemeManTestHash("Beach"));
  EXPECT_EQ(ThemeMan::GetTheme(""), m_pBeach);  // the one last looked up
  EXPECT_EQ(ThemeMan::GetTheme("JUNGLE"), m_pJungle);
  // The world still names beach here, so the hash follows the latest lookup and not the world's
  // theme.
  EXPECT_EQ(ThemeMan::GetCurrentThemeHash(), ThemeManTestHash("jungle"));
  EXPECT_EQ(asserts.Count(), 0u);

  // A description read again replaces the one looked up before.
  QebScript::Datum* pJungle2 = m_Themes.Add("Jungle", {{"other"}});
  EXPECT_EQ(ThemeMan::GetTheme("Jungle"), pJungle2);
  EXPECT_STREQ(ThemeMan::GetSeedTemplateName("Jungle", 0, 0).c_str(), "other");

  // "NoName" is treated as no world being loaded, with its own assert. "China" below is a real
  // name without a registered group, so it fails in the lookup instead.
  SetWorldTheme("NoName");
  EXPECT_EQ(ThemeMan::GetCurrentTheme(), nullptr);
  EXPECT_TRUE(asserts.HasExpression("WS_System not loaded World yet!"));
  SetWorldTheme("China");
  EXPECT_EQ(ThemeMan::GetCurrentTheme(), nullptr);
  EXPECT_TRUE(ThemeMan::GetCurrentThemeName().IsEmpty());
  EXPECT_TRUE(asserts.HasExpression("Could not find the theme group"));
}

TEST_F(ThemeManTest, ThemeInfoPointsIntoTheDescription) {
  m_pBeach->Insert("Title", "FE.Theme.Beach");
  m_pBeach->Insert("FrontendResource", "FE_Beach");
  m_pBeach->Insert("LoadingScreen", "Load_Beach");
  ThemeMan::ThemeInfo info;
  ASSERT_EQ(ThemeMan::GetThemeInfo("beach", &info), S_OK);
  EXPECT_STREQ(info.name, "Beach");
  EXPECT_EQ(info.nameHash, ThemeManTestHash("Beach"));
  EXPECT_EQ(info.groupIndex, 1u);
  EXPECT_STREQ(info.title, "FE.Theme.Beach");
  EXPECT_STREQ(info.frontendResource, "FE_Beach");
  EXPECT_STREQ(info.loadingScreen, "Load_Beach");
  // A key the description lacks gives a null pointer, not an empty string.
  EXPECT_EQ(info.resultsBanner, nullptr);
  EXPECT_STREQ(ThemeMan::GetThemeTitle("Beach").c_str(), "FE.Theme.Beach");

  // The struct still holds Beach's values from the call above, so the null checks show that a
  // failed call clears them.
  EXPECT_EQ(ThemeMan::GetThemeInfo("Desert", &info), E_FAIL);
  EXPECT_EQ(info.name, nullptr);
  EXPECT_EQ(info.title, nullptr);
  EXPECT_EQ(info.nameHash, 0u);
}

TEST_F(ThemeManTest, LoadingSwitchesTracksOncePerTheme) {
  // The choice of music track depends on the match spec's boss flag, so a spec is opened before
  // the loads.
  matchspec_test::OpenRepaired();
  // The tracks' instances, and the themes' physics groups and reverbs.
  musictest::MusicOutput output({"J.PhysicsSoundGroup", "B.PhysicsSoundGroup", "J.MusicSoundGroup",
                                 "B.MusicSoundGroup", "J.AmbientSoundGroup", "B.AmbientSoundGroup"},
                                R"("J.AmbientReverb": "CAVE", "B.AmbientReverb": "PLAIN")");
  QebPtr<SoundResourceMan> pSound = new SoundResourceMan();
  AddSoundKeys(m_pJungle, "J");
  AddSoundKeys(m_pBeach, "B");
  const uint32_t uJungle = ThemeManTestHash("Jungle");
  const uint32_t uBeach = ThemeManTestHash("Beach");
  QebAssertCapture asserts;

  // Flags combine in one call and the theme is given by its name hash. Track types 0, 1 and 2 then
  // carry the music, the ambient track and the water sound, the last in the ambient sound group.
  ASSERT_EQ(ThemeMan::LoadResources(ThemeMan::kResource_Music | ThemeMan::kResource_Ambient, uJungle), S_OK);
  EXPECT_STREQ(pSound->GetMusicTrackEvent(0, 0), "J.MusicTrack");
  EXPECT_STREQ(pSound->GetTrack(0, 0)->m_Group.c_str(), "J.MusicSoundGroup");
  EXPECT_STREQ(pSound->GetMusicTrackEvent(1, 0), "J.AmbientTrack");
  EXPECT_STREQ(pSound->GetMusicTrackEvent(2, 0), "J.WaterSound");
  EXPECT_STREQ(pSound->GetTrack(2, 0)->m_Group.c_str(), "J.AmbientSoundGroup");
  const ThemeMan::CurrentThemeRecord& loaded = ThemeMan::GetLoadedRecord();
  // Name receives the theme's reverb, not the theme's own name; which theme is loaded is told by
  // the hashes.
  EXPECT_STREQ(loaded.Name.c_str(), "J.AmbientReverb");
  EXPECT_TRUE(output.Audio()->IsGroupLoaded("J.PhysicsSoundGroup"));
  EXPECT_EQ(output.Audio()->GetAmbientReverb(), "J.AmbientReverb");
  // Slots follow the resource flags: slot 2 is music, slot 3 ambient. Slot 0 is the bundle, which
  // was not requested and so keeps the hash of "".
  EXPECT_EQ(loaded.NameHashes[2], uJungle);
  EXPECT_EQ(loaded.NameHashes[3], uJungle);
  EXPECT_EQ(loaded.NameHashes[0], ThemeManTestHash(""));

  // Loading what is loaded already does nothing.
  m_pJungle->FindChild("MusicTrack")->SetValueText("J.Changed");
  ThemeManTestLines().clear();
  ASSERT_EQ(ThemeMan::LoadResources(ThemeMan::kResource_Music, uJungle), S_OK);
  // The description now says "J.Changed", so a repeated load would show up here as well as in the
  // debug lines.
  EXPECT_STREQ(pSound->GetMusicTrackEvent(0, 0), "J.MusicTrack");
  EXPECT_TRUE(ThemeManTestLines().empty());

  // Another theme's music stops the old theme's first.
  ASSERT_EQ(ThemeMan::LoadResources(ThemeMan::kResource_Music, uBeach), S_OK);
  ASSERT_FALSE(ThemeManTestLines().empty());
  // The 4 is the music flag, bit 2, matching slot 2 of the hashes; the number after it is the old
  // theme's hash in decimal.
  EXPECT_EQ(ThemeManTestLines()[0], "ThemeMan::UnloadResources: 4 " + std::to_string(uJungle) + "\n");
  EXPECT_STREQ(pSound->GetMusicTrackEvent(0, 0), "B.MusicTrack");
  EXPECT_EQ(loaded.NameHashes[2], uBeach);
  EXPECT_EQ(asserts.Count(), 0u);

  // The bloom and vignette defaults of the theme reach the post-processor.
  QebScript::Datum* pBloom = m_pBeach->Insert("BloomDefaults", "");
  QebScript::InsertFloat(pBloom, "BlurSize", 2.5f);
  QebScript::InsertFloat(pBloom, "Intensity", 1.5f);
  QebScript::InsertFloat(pBloom, "Threshold", 0.75f);
  QebScript::InsertFloat(m_pBeach, "VignetteIntensity", 0.25f);
  // Only the music was switched to Beach above, so the ambient slot still holds Jungle and this
  // call does a real switch. The defaults must be inserted before it, since they are read during
  // the load.
  ASSERT_EQ(ThemeMan::LoadResources(ThemeMan::kResource_Ambient, uBeach), S_OK);
  EXPECT_STREQ(pSound->GetMusicTrackEvent(2, 0), "B.WaterSound");
  // The old theme's physics sounds go before the new theme's come.
  EXPECT_FALSE(output.Audio()->IsGroupLoaded("J.PhysicsSoundGroup"));
  EXPECT_TRUE(output.Audio()->IsGroupLoaded("B.PhysicsSoundGroup"));
  EXPECT_EQ(output.Audio()->GetAmbientReverb(), "B.AmbientReverb");
  PostProcessor* pPost = PostProcessor::GetInstance();
  EXPECT_FLOAT_EQ(pPost->GetBloom().m_BlurMin, 2.5f);
  EXPECT_FLOAT_EQ(pPost->GetBloom().m_MultMax, 1.5f);
  EXPECT_FLOAT_EQ(pPost->GetBloom().m_ThreshMin, 0.75f);
  EXPECT_FLOAT_EQ(pPost->GetVignette(), 0.25f);
  PostProcessor::DestroyInstance();

  // Everything goes.
  ThemeMan::UnloadResources(ThemeMan::kResource_All, uBeach);
  // Unloading asks the tracks to stop; the track objects can still be reached afterwards.
  EXPECT_TRUE(pSound->GetTrack(0, 0)->m_bStopRequested);
  EXPECT_TRUE(pSound->GetTrack(1, 0)->m_bStopRequested);
  EXPECT_TRUE(pSound->GetTrack(2, 0)->m_bStopRequested);
  for (uint32_t uHash : loaded.NameHashes) EXPECT_EQ(uHash, ThemeManTestHash(""));
  EXPECT_FALSE(output.Audio()->IsGroupLoaded("B.PhysicsSoundGroup"));
}

TEST_F(ThemeManTest, BossMatchesPlayTheBossTrack) {
  matchspec_test::OpenRepairedForEdit();
  // With the flag set, the same music request reads "MusicTrackBoss" in place of "MusicTrack".
  MatchSpec::SetIsBossLevel(true);
  QebPtr<SoundResourceMan> pSound = new SoundResourceMan();
  AddSoundKeys(m_pJungle, "J");
  ASSERT_EQ(ThemeMan::LoadResources(ThemeMan::kResource_Music, ThemeManTestHash("Jungle")), S_OK);
  EXPECT_STREQ(pSound->GetMusicTrackEvent(0, 0), "J.MusicTrackBoss");
  ThemeMan::UnloadResources(ThemeMan::kResource_All, ThemeManTestHash("Jungle"));
  // The flag is put back before EndHack, so later tests get the ordinary track.
  MatchSpec::SetIsBossLevel(false);
  MatchSpecDebug::EndHack();
}

TEST_F(ThemeManTest, AFailedBundleLoadLeavesNoBundleRecorded) {
  AddSoundKeys(m_pJungle, "J");  // "J.BundleName" is no bundle
  QebAssertCapture asserts;
  // Music is requested along with the bundle so that slot 2 can show whether loading went on after
  // the failure.
  EXPECT_EQ(ThemeMan::LoadResources(ThemeMan::kResource_Bundle | ThemeMan::kResource_Music,
                                    ThemeManTestHash("Jungle")),
            E_FAIL);
  EXPECT_EQ(ThemeMan::GetLoadedRecord().NameHashes[0], ThemeManTestHash(""));
  // Loading stopped at the bundle.
  EXPECT_EQ(ThemeMan::GetLoadedRecord().NameHashes[2], ThemeManTestHash(""));
  // An unknown theme loads nothing.
  EXPECT_EQ(ThemeMan::LoadResources(ThemeMan::kResource_Music, ThemeManTestHash("Desert")), E_FAIL);
}

}  // namespace
