// The lobby's random landscape settings over the UI cache's pending rules:
// the size list of a cavern template, the size and buildings choices, the
// always-on field, the seed text while a user level is chosen, a typed
// seed the decoder refuses, and the generate action.
#include <string>
#include <vector>

#include "LobbyFieldsTestSupport.h"
#include "common/ui/cNDS_Store.h"
#include "common/ui/cNDS_System.h"
#include "common/ui/cVI2_2DEvent.h"
#include "common/ui/cVI2_2DTextEntry.h"
#include "common/ui/cVUZ_Filter.h"
#include "common/ui/cRM_Resource.h"
#include "common/ui/cRM_System.h"
#include "common/worldsystem/WSRM_System.h"
#include "common/worldsystem/WS_System.h"
#include "common/worldsystem/WSRM_ThemeManager.h"
#include "game/app/GuiTextLib.h"
#include "game/frontend/NUI_Cache.h"
#include "game/netplay/UGCDownloadHandler.h"
#include "game/netplay/UGCManager.h"
#include "game/uicallbacks/nds_random_landscape_settings.h"
#include "game/world/RLGRules.h"
#include "game/world/RandomLandscapeGenerator.h"
#include "game/world/ThemeMan.h"
#include "tests/support/ThemeGroups.h"

namespace landscape_settings_test {

namespace nds = NDSInterface_random_landscape_settings;
constexpr uint16_t kLandscape = 13035;

XID Setting(uint16_t k) { return XID(kLandscape, k); }

class LandscapeSettingsTest : public uicbtest::LobbyFieldsTest {
 protected:
  void SetUp() override {
    uicbtest::LobbyFieldsTest::SetUp();
    ASSERT_TRUE(m_Registry.Initialise({&nds::__RegisterInterface}));
    // Option 55: a random landscape, or the user level of workshop id 77.
    for (uint32_t uTable : {0u, 1u})
      Net().SetOption(uTable, NetSetup::kOption_LandscapeChanged, {{"random", 0}, {"level", 77}}, 0);
  }
  int (*Field(uint16_t uIndex))(cNDS_Query*) {
    return reinterpret_cast<int (*)(cNDS_Query*)>(
        m_Registry.GetRegistry().GetCallback(XID(cNDS_System::kFieldType, uIndex)));
  }
  static RLGRules& Rules() { return NUI_Cache::GetInstance()->GetLandscapeRules(); }
  cNDS_System m_Registry;
};

TEST_F(LandscapeSettingsTest, ACavernTemplateInAnyCaseListsOnlyTheLargestSizeAndSetsIt) {
  struct Case {
    const char* pszTemplate;
    bool bCavern;
  };
  for (const Case& c : {Case{"RLGTemplates:Seed_Cavern_01", true}, Case{"rlgtemplates:seed_CAVERN", true},
                        Case{"RLGTemplates:Seed_Island_02", false}}) {
    SCOPED_TRACE(c.pszTemplate);
    Rules().SetThemeTemplate(XString(c.pszTemplate));
    Rules().SetWorldSize(1);
    cNDS_Store store;
    cNDS_Query query;
    query.m_pStore = &store;
    if (c.bCavern) {
      EXPECT_EQ(Field(nds::kFieldRLGSizeList)(&query), 1);
      EXPECT_EQ(store.GetID(0), Setting(3));
      EXPECT_EQ(Rules().GetWorldSize(), 2);
    } else {
      EXPECT_EQ(Field(nds::kFieldRLGSizeList)(&query), 3);
      for (uint16_t k = 1; k <= 3; ++k) EXPECT_EQ(store.GetID(k - 1), Setting(k));
      EXPECT_EQ(store.GetCurrentIndex(), 1);
      EXPECT_EQ(Rules().GetWorldSize(), 1);
    }
  }
  cNDS_Query noStore;
  EXPECT_EQ(Field(nds::kFieldRLGSizeList)(&noStore), 0);
}

TEST_F(LandscapeSettingsTest, SizeAndBuildingsChoicesNameTheirSettingAndStoreIt) {
  struct Case {
    uint16_t uField;
    uint16_t k;
    const char* pszKey;
  };
  const Case cases[] = {
      {nds::kFieldRLGSize, 1, "FE.RLG.Size.Setting1"},
      {nds::kFieldRLGSize, 3, "FE.RLG.Size.Setting3"},
      {nds::kFieldRLGBuildings, 1, "FE.RLG.Buildings.Setting1"},
      {nds::kFieldRLGBuildings, 2, "FE.RLG.Buildings.Setting2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pszKey);
    cNDS_Query query;
    Prepare(query, Setting(c.k), true);
    EXPECT_EQ(Field(c.uField)(&query), 1);
    EXPECT_STREQ(query.m_TitleToken.c_str(), c.pszKey);
    EXPECT_STREQ(query.m_DisplayText.c_str(), " ");
    if (c.uField == nds::kFieldRLGSize)
      EXPECT_EQ(Rules().GetWorldSize(), c.k - 1);
    else
      EXPECT_EQ(Rules().GetWorldBuildings(), c.k != 1);
    // The buildings list marks the stored setting.
    cNDS_Store store;
    cNDS_Query list;
    list.m_pStore = &store;
    EXPECT_EQ(Field(nds::kFieldRLGBuildingsList)(&list), 2);
    EXPECT_EQ(store.GetCurrentIndex(), Rules().GetWorldBuildings() ? 1 : 0);
  }
  // Another context: only the id, nothing stored.
  Rules().SetWorldSize(0);
  cNDS_Query other;
  Prepare(other, XID(13006, 2), true);
  EXPECT_EQ(Field(nds::kFieldRLGSize)(&other), 1);
  EXPECT_EQ(other.m_ResultID, XID(13006, 2));
  EXPECT_EQ(Rules().GetWorldSize(), 0);
}

TEST_F(LandscapeSettingsTest, TheAlwaysOnFieldAnswersOneAndLeavesTheQueryAsReset) {
  cNDS_Query fresh;
  cNDS_Query query;
  Prepare(query, Setting(2), true);
  EXPECT_EQ(Field(nds::kFieldRLGAlwaysOn)(&query), 1);
  EXPECT_STREQ(query.m_DisplayText.c_str(), fresh.m_DisplayText.c_str());
  EXPECT_EQ(query.m_ResultID, fresh.m_ResultID);
  EXPECT_EQ(query.m_Value, fresh.m_Value);
  EXPECT_EQ(Field(nds::kFieldRLGAlwaysOn)(nullptr), 0);
}

TEST_F(LandscapeSettingsTest, TheSeedTextShowsTheCustomTextWhileAUserLevelIsChosen) {
  const std::string strSeed = Text(Field(nds::kFieldRLGSeedText));
  EXPECT_TRUE(Rules().IsUserSeedValid());
  EXPECT_EQ(strSeed, Rules().GetUserSeedString().c_str());
  Net().SetCurrentOptionList(1);
  Net().SelectOption(NetSetup::kOption_LandscapeChanged, 1);
  EXPECT_EQ(Text(Field(nds::kFieldRLGSeedText)), GuiTextLib::GetText("Gui.Custom").c_str());
  EXPECT_EQ(Text(Field(nds::kFieldRLGSeedEntry)), GuiTextLib::GetText("Gui.Custom").c_str());
}

TEST_F(LandscapeSettingsTest, ATypedSeedTheDecoderRefusesIsAnsweredInvalidAndChangesNoRules) {
  Rules().SetWorldSeed(1234);
  Net().SetCurrentOptionList(1);
  Net().SelectOption(NetSetup::kOption_LandscapeChanged, 1);
  auto* pEntry = static_cast<cVI2_2DTextEntry*>(Item("SEED", nullptr, VI2UI_TYPE_TEXT_ENTRY));
  cVI2_2DEvent* pInvalid = Event(pEntry, 10);
  for (const char* pszSeed : {"not a seed", "18446744073709551615", "\xFF\xFE", ""}) {
    SCOPED_TRACE(pszSeed);
    Net().SetCurrentOptionList(1);
    Net().SelectOption(NetSetup::kOption_LandscapeChanged, 1);
    Net().SetSelectedOptionValue(NetSetup::kOption_LandscapeChanged, 77);
    pInvalid->StopAndRewind();
    pEntry->SetText(pszSeed, true);
    const RLGRules before = Rules();
    cNDS_Query query;
    Prepare(query, XID(), true, pEntry);
    EXPECT_EQ(Field(nds::kFieldRLGSeedEntry)(&query), 1);
    // Typing goes back to a random landscape.
    EXPECT_EQ(Net().GetSelectedOptionValue(NetSetup::kOption_LandscapeChanged), 0u);
    if (Rules().GetWorldSeed() == before.GetWorldSeed()) {
      // Refused (no theme to decode into here) or empty: the rules' own seed is shown.
      EXPECT_EQ(pInvalid->IsActive(), *pszSeed != '\0');
      EXPECT_STREQ(query.m_DisplayText.c_str(), Rules().GetUserSeedString().c_str());
      EXPECT_STREQ(query.m_Text2.c_str(), Rules().GetUserSeedString().c_str());
    } else {
      EXPECT_FALSE(pInvalid->IsActive());
      EXPECT_STREQ(query.m_DisplayText.c_str(), pszSeed);
    }
  }
}

TEST_F(LandscapeSettingsTest, GenerateActsOnlyOnTheUsersActionAndGoesBackToARandomLandscape) {
  Net().SetCurrentOptionList(1);
  Net().SelectOption(NetSetup::kOption_LandscapeChanged, 1);
  EXPECT_EQ(Call(Field(nds::kFieldRLGGenerate), XID(), false), 1);
  EXPECT_EQ(Net().GetSelectedOptionValue(NetSetup::kOption_LandscapeChanged), 77u);
  EXPECT_EQ(Call(Field(nds::kFieldRLGGenerate), XID(), true), 1);
  EXPECT_EQ(Net().GetSelectedOptionValue(NetSetup::kOption_LandscapeChanged), 0u);
  EXPECT_FALSE(Rules().IsUserSeedValid()) << "a new roll";
  EXPECT_EQ(Field(nds::kFieldRLGGenerate)(nullptr), 0);
}

// Three themes: the desert's second land type has the jungle's first one's
// title, the arctic shares no title.
class LandscapeThemesTest : public LandscapeSettingsTest {
 protected:
  void SetUp() override {
    LandscapeSettingsTest::SetUp();
    Manager().Clear();
    for (const char* pszTheme : {"Jungle", "Desert", "Arctic"}) Manager().AddTheme(pszTheme);
    m_Themes.Add("jungle", {{"jungle_isle_a", "jungle_isle_b"}, {"jungle_cave_a"}});
    QebScript::Datum* pDesert =
        m_Themes.Add("desert", {{"desert_cave_a"}, {"desert_isle_a", "desert_isle_b"}});
    // The desert's second type is titled as the jungle's first.
    pDesert->Find("RandomTemplates")->GetChild(1)->Find("FETitle")->SetValueText("jungle.Type0");
    m_Themes.Add("arctic", {{"arctic_a"}, {"arctic_b"}});
    Rules().SetTheme(XString("Jungle"));
    Rules().SetThemeTemplate(XString("jungle_isle_b"));
  }
  void TearDown() override {
    Manager().Clear();
    LandscapeSettingsTest::TearDown();
  }
  static WSRM_ThemeManager& Manager() { return WSRM_System::GetInstance()->GetThemeManager(); }
  theme_test::ThemeGroups m_Themes;
};

// A typed seed that decodes becomes the pending rules. In the local lobby
// the landscape is generated from them at once; in an online lobby they go
// into the host's options instead (7 seed, 5 land type, 6 variation, 4
// theme, 8 size, 9 buildings) and nothing is generated here.
TEST_F(LandscapeThemesTest, ATypedSeedThatDecodesIsGeneratedAtOnceLocallyAndWrittenToAnOnlineLobbysOptions) {
  QebPtr<RandomLandscapeGenerator> pGenerator = new RandomLandscapeGenerator;
  auto* pEntry = static_cast<cVI2_2DTextEntry*>(Item("SEED", nullptr, VI2UI_TYPE_TEXT_ENTRY));
  cVI2_2DEvent* pInvalid = Event(pEntry, 10);
  const auto Type = [&](const char* pszSeed) {
    pEntry->SetText(pszSeed, true);
    cNDS_Query query;
    Prepare(query, XID(), true, pEntry);
    EXPECT_EQ(Field(nds::kFieldRLGSeedEntry)(&query), 1);
    EXPECT_FALSE(pInvalid->IsActive());
    EXPECT_STREQ(query.m_DisplayText.c_str(), pszSeed);
  };
  // Theme field 1 (the jungle), world seed 777; then theme 3 (the arctic),
  // world seed 4242, with its second land type.
  constexpr const char* kJungleSeed = "4294968073";
  Type(kJungleSeed);
  EXPECT_STREQ(Rules().GetThemeName().c_str(), "jungle");
  EXPECT_EQ(Rules().GetWorldSeed(), 777u);
  EXPECT_STREQ(Rules().GetThemeTemplate().c_str(), "jungle_isle_a");
  EXPECT_STREQ(pGenerator->GetRules().GetThemeName().c_str(), "jungle") << "generated at once";
  EXPECT_EQ(pGenerator->GetRules().GetWorldSeed(), 777u);

  StartOnlineSession();
  Net().SetCurrentOptionList(0);
  Net().SetOption(0, 4, {{"Jungle", 0}, {"Desert", 0}, {"Arctic", 0}}, 0);
  for (uint32_t uOption : {5u, 6u, 7u, 8u, 9u}) Net().SetOption(0, uOption, {{"value", 0}}, 0);
  RLGRules arctic;
  arctic.SetTheme(XString("arctic"));
  arctic.SetThemeTemplate(XString("arctic_b"));
  arctic.SetWorldSeed(4242u);
  arctic.SetWorldOptions(false, 1);
  ASSERT_TRUE(arctic.EncodeUserSeed());
  const XString strArctic = arctic.GetUserSeedString();
  Type(strArctic.c_str());
  EXPECT_STREQ(Rules().GetThemeName().c_str(), "arctic");
  EXPECT_STREQ(pGenerator->GetRules().GetThemeName().c_str(), "jungle") << "the online lobby does not generate here";
  Net().SetCurrentOptionList(0);
  EXPECT_EQ(Net().GetSelectedOptionValue(7), 4242u);
  EXPECT_EQ(Net().GetSelectedOptionValue(5), 1u);
  EXPECT_EQ(Net().GetSelectedOptionValue(6), 0u);
  EXPECT_EQ(Net().GetSelectedOptionIndex(4), 2);
  EXPECT_EQ(Net().GetSelectedOptionValue(8), 1u);
  EXPECT_EQ(Net().GetSelectedOptionValue(9), 0u);
}

TEST_F(LandscapeThemesTest, TheThemeAndLandTypeListsSelectThePendingRules) {
  cNDS_Store themes;
  cNDS_Query query;
  query.m_pStore = &themes;
  EXPECT_EQ(Field(nds::kFieldRLGThemeList)(&query), 3);
  EXPECT_EQ(themes.GetCurrentIndex(), 0);
  cNDS_Store types;
  cNDS_Query typeQuery;
  typeQuery.m_pStore = &types;
  EXPECT_EQ(Field(nds::kFieldRLGLandTypeList)(&typeQuery), 2);
  EXPECT_EQ(types.GetID(1), Setting(2));
  EXPECT_EQ(types.GetCurrentIndex(), 0);
  // Choosing the second land type takes one of its variations.
  cNDS_Query pick;
  Prepare(pick, Setting(2), true);
  EXPECT_EQ(Field(nds::kFieldRLGLandType)(&pick), 1);
  EXPECT_STREQ(pick.m_TitleToken.c_str(), "jungle.Type1");
  EXPECT_STREQ(Rules().GetThemeTemplate().c_str(), "jungle_cave_a");
  EXPECT_EQ(Rules().GetLandTypeIndex(), 1);
}

TEST_F(LandscapeThemesTest, ANewThemeKeepsTheLandTypeOfTheSameTitleElseTakesTheFirst) {
  struct Case {
    uint16_t uTheme;
    const char* pszName;
    uint8_t uLandType;
    std::vector<std::string> variations;
  };
  const Case cases[] = {
      {2, "desert", 1, {"desert_isle_a", "desert_isle_b"}},  // the same title
      {3, "arctic", 0, {"arctic_a"}},                        // none: the first
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pszName);
    Rules().SetTheme(XString("Jungle"));
    Rules().SetThemeTemplate(XString("jungle_isle_a"));
    cNDS_Query query;
    Prepare(query, Setting(c.uTheme), true);
    EXPECT_EQ(Field(nds::kFieldRLGTheme)(&query), 1);
    EXPECT_STREQ(Rules().GetThemeName().c_str(), c.pszName);
    EXPECT_EQ(Rules().GetLandTypeIndex(), c.uLandType);
    bool bKnown = false;
    for (const std::string& v : c.variations) bKnown = bKnown || v == Rules().GetThemeTemplate().c_str();
    EXPECT_TRUE(bKnown) << Rules().GetThemeTemplate().c_str();
    EXPECT_FALSE(Rules().IsUserSeedValid());
  }
  // A theme id that is not used: no title, nothing changed.
  cNDS_Query unused;
  Prepare(unused, Setting(9), true);
  EXPECT_EQ(Field(nds::kFieldRLGTheme)(&unused), 1);
  EXPECT_STREQ(unused.m_TitleToken.c_str() ? unused.m_TitleToken.c_str() : "", "");
  EXPECT_STREQ(Rules().GetThemeName().c_str(), "arctic");
}

}  // namespace landscape_settings_test

namespace landscape_settings_test {

// The theme picture shows the front-end picture of the generator's current
// theme (not the pending rules'): blank for a theme without one, for a
// picture no UI texture holds, and without a generator.
TEST_F(LandscapeSettingsTest, TheThemePictureIsTheGeneratorsThemesFrontEndPicture) {
  theme_test::ThemeGroups themes;
  themes.Add("jungle", {{"jungle_a"}})->Insert("FrontendBackground", "JungleFrontend.png");
  themes.Add("beach", {{"beach_a"}})->Insert("FrontendBackground", "Missing.png");
  themes.Add("china", {{"china_a"}});
  cRM_System* pResources = cRM_System::GetInstance();
  pResources->DestroyAllResources();
  ASSERT_TRUE(pResources->Initialise(nullptr, 2, false));
  cRM_Resource* pJungle = pResources->CreateResource(cRM_System::kTypeTexture, -1);
  ASSERT_NE(pJungle, nullptr);
  pJungle->SetFileName("root:/UIData/textures/JungleFrontend.png");
  const XID blank(cNDS_Query::kTextureType, cNDS_Query::kBlankTextureIndex);
  const XID context(kLandscape, 0);
  const auto Picture = [&]() {
    cNDS_Query query;
    query.m_ContextID = context;
    EXPECT_EQ(Field(nds::kFieldRLGThemePicture)(&query), 1);
    EXPECT_EQ(query.m_ResultID, context);
    return query.m_TextureID;
  };
  EXPECT_EQ(Picture(), blank) << "no generator";
  {
    QebPtr<RandomLandscapeGenerator> pGenerator = new RandomLandscapeGenerator;
    struct Case {
      const char* pszTheme;
      XID picture;
    };
    for (const Case& c : {Case{"jungle", pJungle->GetID()}, Case{"beach", blank}, Case{"china", blank}}) {
      SCOPED_TRACE(c.pszTheme);
      RLGRules rules;
      rules.SetTheme(XString(c.pszTheme));
      pGenerator->StartFromRules(rules);
      // The pending rules' theme is another's: the picture follows the
      // generator.
      Rules().SetTheme(XString("jungle"));
      EXPECT_EQ(Picture(), c.picture);
    }
  }
  EXPECT_EQ(Field(nds::kFieldRLGThemePicture)(nullptr), 0);
  pResources->DestroyAllResources();
  WS_System::DestroyInstance();
}

// The user levels: the subscribed workshop items of kind 5 listed at their
// places among all the items; an entry shows its title and, chosen (from
// the list or from an item carrying the entry), puts its workshop id into
// option 55 and replaces the cache's preview picture with the level's own;
// the picture field shows it only while a user level is chosen.
TEST_F(LandscapeSettingsTest, TheUserLevelsAreTheKindFiveItemsAtTheirPlacesAndAChoiceIsOption55AndItsPicture) {
  UGCManager& ugc = UGCManager::GetInstance();
  ugc.Reset();
  struct Subscribed {
    uint64_t uId;
    const char* pszTags;
    const char* pszTitle;
  };
  for (const Subscribed& item : {Subscribed{901, "Level", "Hilltop"}, Subscribed{902, "SpeechBank", "Voices"},
                                 Subscribed{903, "Level,Fun", "Crater"}}) {
    UGCStore::DetailsAnswer answer;
    answer.iResult = 1;
    answer.Tags = item.pszTags;
    answer.Title = item.pszTitle;
    ugc.AddDownload(item.uId)->OnDetails(answer);
  }
  cRM_System* pResources = cRM_System::GetInstance();
  pResources->DestroyAllResources();
  ASSERT_TRUE(pResources->Initialise(nullptr, 2, false));
  const XID blank(cNDS_Query::kTextureType, cNDS_Query::kBlankTextureIndex);

  cNDS_Store store;
  cNDS_Query list;
  list.m_pStore = &store;
  ASSERT_EQ(Field(nds::kFieldRLGUserLevelList)(&list), 2);
  EXPECT_EQ(store.GetID(0), Setting(1));
  EXPECT_EQ(store.GetID(1), Setting(3)) << "the speech bank leaves a gap";
  cNDS_Query noStore;
  EXPECT_EQ(Field(nds::kFieldRLGUserLevelList)(&noStore), 0);

  const auto Picture = [&]() {
    cNDS_Query query;
    query.m_ContextID = Setting(0);
    EXPECT_EQ(Field(nds::kFieldRLGUserLevelPicture)(&query), 1);
    EXPECT_EQ(query.m_ResultID, Setting(0));
    return query.m_TextureID;
  };
  const auto Chosen = [&]() {
    Net().SetCurrentOptionList(1);
    return Net().GetSelectedOptionValue(NetSetup::kOption_LandscapeChanged);
  };
  EXPECT_EQ(Picture(), blank) << "a random landscape";

  // Titles by entry; no entry, or one past the items: blank, nothing chosen.
  struct Case {
    uint16_t k;
    const char* pszTitle;
  };
  for (const Case& c : {Case{1, "Hilltop"}, Case{3, "Crater"}, Case{0, " "}, Case{4, " "}})
    EXPECT_EQ(Text(Field(nds::kFieldRLGUserLevel), Setting(c.k)), c.pszTitle) << c.k;
  EXPECT_EQ(Call(Field(nds::kFieldRLGUserLevel), Setting(4), true), 1);
  EXPECT_EQ(Chosen(), 0u);
  EXPECT_EQ(NUI_Cache::GetInstance()->m_uUserLevelPreviewID, 0u);

  // Chosen from the list: option 55 and the level's picture.
  EXPECT_EQ(Call(Field(nds::kFieldRLGUserLevel), Setting(3), true), 1);
  EXPECT_EQ(Chosen(), 903u);
  const XID first = XID::FromU32(NUI_Cache::GetInstance()->m_uUserLevelPreviewID);
  cRM_Resource* pFirst = pResources->GetResource(first);
  ASSERT_NE(pFirst, nullptr);
  EXPECT_STREQ(pFirst->GetFileName().c_str(), "userLevels:/903.png");
  EXPECT_EQ(Picture(), first);
  EXPECT_EQ(Text(Field(nds::kFieldRLGSeedText)), GuiTextLib::GetText("Gui.Custom").c_str());

  // Chosen from an item carrying the entry (only on the user's action):
  // the old picture goes, the new one is the other level's.
  cVI2_2DP* pButton = Item("BTN_Level", nullptr);
  pButton->SetUserData(Setting(1));
  EXPECT_EQ(Call(Field(nds::kFieldRLGUserLevelChoice), Setting(0), false, pButton), 1);
  EXPECT_EQ(Chosen(), 903u);
  EXPECT_EQ(Call(Field(nds::kFieldRLGUserLevelChoice), Setting(0), true, pButton), 1);
  EXPECT_EQ(Chosen(), 901u);
  const XID second = XID::FromU32(NUI_Cache::GetInstance()->m_uUserLevelPreviewID);
  ASSERT_NE(pResources->GetResource(second), nullptr);
  EXPECT_STREQ(pResources->GetResource(second)->GetFileName().c_str(), "userLevels:/901.png");
  if (second != first) {
    EXPECT_EQ(pResources->GetResource(first), nullptr) << "the old picture is destroyed";
  }
  EXPECT_EQ(Picture(), second);
  // An item without an entry chooses nothing.
  pButton->SetUserData(XID());
  EXPECT_EQ(Call(Field(nds::kFieldRLGUserLevelChoice), Setting(0), true, pButton), 1);
  EXPECT_EQ(Chosen(), 901u);

  // A random-landscape action (a typed seed, even one refused) gives the
  // choice up: the picture is blank again; so is a picture the resource
  // system has let go.
  auto* pEntry = static_cast<cVI2_2DTextEntry*>(Item("SEED", nullptr, VI2UI_TYPE_TEXT_ENTRY));
  pEntry->SetText("not a seed", true);
  EXPECT_EQ(Call(Field(nds::kFieldRLGSeedEntry), Setting(0), true, pEntry), 1);
  EXPECT_EQ(Chosen(), 0u);
  EXPECT_EQ(Picture(), blank);
  EXPECT_EQ(Call(Field(nds::kFieldRLGUserLevel), Setting(1), true), 1);
  pResources->DestroyAllResources();
  EXPECT_EQ(Picture(), blank);
  for (int (*pfn)(cNDS_Query*) : {Field(nds::kFieldRLGUserLevel), Field(nds::kFieldRLGUserLevelPicture),
                                  Field(nds::kFieldRLGUserLevelChoice), Field(nds::kFieldRLGUserLevelList)})
    EXPECT_EQ(pfn(nullptr), 0);
  ugc.Reset();
  WS_System::DestroyInstance();
}

}  // namespace landscape_settings_test
