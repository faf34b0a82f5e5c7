// The loading scene on baked levels: the level is chosen, its match set-up
// (chunk 2) read and locked, then its world (chunks 3, 1, 4, 5, 6) read from
// the same file in the render pass, and the match asked for; each failure
// stops the load where it happened and goes back to the front end.
#include <json/json.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "UICBSceneTestSupport.h"
#include "common/ui/cRM_Resource.h"
#include "common/ui/cRM_System.h"
#include "common/ui/cVI2_2DTex.h"
#include "common/ui/cVI2_2DTxt.h"
#include "common/ui/cVI2_RFlowScene.h"
#include "game/uicallbacks/UICB_Scene_LoadingScreen.h"
#include "common/worldsystem/WSRM_Texture.h"
#include "common/worldsystem/WSRM_System.h"
#include "common/worldsystem/WS_BakeTarget.h"
#include "common/worldsystem/WS_BakedStream.h"
#include "common/worldsystem/WS_Baker.h"
#include "common/worldsystem/WS_RunTimeSceneGraph.h"
#include "common/worldsystem/WS_SGNodeTexture.h"
#include "common/worldsystem/WS_System.h"
#include "common/worldsystem/WS_WorldInfo.h"
#include "game/app/BakedFile.h"
#include "game/matchspec/MatchSpec.h"
#include "game/saves/ResourceGroupMan.h"
#include "game/input/Sibling.h"
#include "game/input/UserMan.h"
#include "game/world/ThemeMan.h"
#include "qeb/qebplatform/QebPlatformGamerImpl.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/qebscript/Token.h"
#include "qeb/stream/IXStorage.h"
#include "qeb/stream/StreamWriter.h"
#include "qeb/stream/XMemoryStream.h"
#include "qeb/stream/XMultiStorage.h"
#include "qeb/xbase/QebStorageAccess.h"
#include "tests/game/saves/SaveTestSupport.h"
#include "tests/support/SourceData.h"
#include "tests/support/ThemeGroups.h"

namespace {

using namespace UICB_Scene_LoadingScreen;

// "common:" of the storage names the folder given; its Missions folder holds
// the levels.
void LoadingTestMountCommon(const std::string& strFolder) {
  static XMultiStorage* s_pRoot = nullptr;
  if (!s_pRoot) {
    IXStorage* pFiles = QebGetDefaultFileSystem();
    pFiles->AddRef();
    s_pRoot = XMultiStorage::Create();
    s_pRoot->AddRef();
    s_pRoot->AddStorage(pFiles);
    QebSetDefaultFileSystem(s_pRoot);
  }
  s_pRoot->RemoveAlias("common");
  s_pRoot->AddAlias("common", strFolder.c_str(), nullptr);
}

std::vector<uint8_t> LoadingTestBytes(IXMemoryMappedStream* pStream) {
  XStreamBuffer buffer;
  XStreamStats stats;
  pStream->GetBuffer(&buffer);
  pStream->Stat(&stats);
  return std::vector<uint8_t>(buffer.pData, buffer.pData + stats.uSize);
}

// Small levels that fail at a given point, in a scratch Missions folder:
// "Stale" (chunk 2 is no match set-up) and "NoTerrain" (chunks 2 and 3 good,
// no chunk 1).
std::string LoadingTestScratchLevels() {
  const std::filesystem::path root = std::filesystem::temp_directory_path() / "uicb_loading_levels";
  std::filesystem::create_directories(root / "Missions");
  for (const char* pszName : {"Stale", "NoTerrain"}) {
    IXMemoryMappedStream* pStream = QebCreateMemoryStream(false);
    {
      BakedFile file;
      EXPECT_TRUE(file.OpenStream(pStream, BakedFile::kMode_Write));
      if (std::string(pszName) == "Stale") {
        WS_BakedStream::WriteU32(file.GetChunkForWriting(2), 0xDEADBEEFu);
        WS_BakedStream::WriteU32(file.GetChunkForWriting(2), 0xDEADBEEFu);
      } else {
        MatchSpec::Kill();
        MatchSpec::Initialise();
        MatchSpec::OpenMatch();
        MatchSpec::SetNumTeams(2);
        MatchSpec::LockMatch();
        StreamWriter writer;
        EXPECT_TRUE(SUCCEEDED(writer.Attach(file.GetChunkForWriting(2), false)));
        EXPECT_TRUE(SUCCEEDED(MatchSpec::Serialise(writer)));
        writer.Detach();
        MatchSpec::Kill();
        WS_WorldInfo info;
        EXPECT_TRUE(info.SerialiseOutBinary(file.GetChunkForWriting(3)));
      }
      EXPECT_TRUE(file.Close());
    }
    const std::vector<uint8_t> bytes = LoadingTestBytes(pStream);
    pStream->Release();
    std::ofstream out(root / "Missions" / (std::string(pszName) + ".bkw"),
                      std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  return root.string();
}

class UICBLoadingScreenTest : public uicbtest::SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    ASSERT_TRUE(WS_System::GetInstance()->Initialise(WS_System::WS_MODE_RUNTIME, "", false));
    m_pFade = Item("Fade_Poly");
    Event(m_pFade, 9);
    Event(m_pFade, 10);
    m_pAbort = Item("Fade_Abort", m_pFade);
    Event(m_pAbort, 11);
    m_pAbortText = Item("Fade_AbortText", m_pAbort);
    Event(m_pAbortText, 11);
    m_pLoadingPicture = static_cast<cVI2_2DTex*>(Item("TEX_Loading_01", nullptr, VI2UI_TYPE_TEXTURE));
    GameOptions::SetBool("AutoBakeWorld", false);
    UICB_Scene_LoadingScreen::Reset();
  }
  void TearDown() override {
    UICB_Scene_LoadingScreen::Reset();
    MatchSpec::Kill();
    WS_System::GetInstance()->Shutdown();
    WS_System::DestroyInstance();
    SceneTest::TearDown();
  }
  // Enter, let the fade-in cover the screen and step the logic until the
  // loading state stops moving (at most a few updates).
  void EnterAndLoadLevel() {
    UICallback_Loading(1);
    m_pFade->GetEventSystem()->HandlerGet(9)->SetTimes(110.0f, 109.0f);
    for (int i = 0; i < 4; ++i) UICallback_Loading(2);
  }
  void Render(int iFrames) {
    for (int i = 0; i < iFrames; ++i) UICallback_Loading(6);
  }
  void UICallback_Loading(int32_t iMessage) {
    EXPECT_EQ(UICBInterface_ALL_SCENE::UICallback_LoadingScreen(Caller(), iMessage), 1);
  }

  cVI2_2DP* m_pFade = nullptr;
  cVI2_2DP* m_pAbort = nullptr;
  cVI2_2DP* m_pAbortText = nullptr;  // below the abort panel
  cVI2_2DTex* m_pLoadingPicture = nullptr;
};

TEST_F(UICBLoadingScreenTest, ABakedLevelLoadsItsMatchSetUpThenItsWorldAndAsksForTheMatch) {
  LoadingTestMountCommon(test_support::DataFolder());
  GameOptions::SetText("AutoLoadLevel", "FirstWorld");
  UICallback_Loading(1);
  EXPECT_EQ(Cache()->GetLoadingState(), NUI_Cache::kLoading_Started);
  // The scene starts the fade-in its data has not started.
  EXPECT_TRUE(m_pFade->GetEventSystem()->HandlerGet(9)->IsActive());
  // Nothing loads while the fade-in is short of 110.
  m_pFade->GetEventSystem()->HandlerGet(9)->SetTimes(108.0f, 107.0f);
  UICallback_Loading(2);
  Render(3);
  EXPECT_EQ(Cache()->GetLoadingState(), NUI_Cache::kLoading_Started);
  m_pFade->GetEventSystem()->HandlerGet(9)->SetTimes(110.0f, 109.0f);
  for (int i = 0; i < 3; ++i) UICallback_Loading(2);
  // Chunk 2 read and locked: the level's own two-team match.
  EXPECT_EQ(Cache()->GetLoadingState(), NUI_Cache::kLoading_WaitRound);
  EXPECT_EQ(gUICB_LoadingScreen_DATA.m_BakedLevelPath, "level:/FirstWorld.bkw");
  EXPECT_EQ(MatchSpec::GetState(), static_cast<uint32_t>(MatchSpec::kState_Match_Lock));
  EXPECT_EQ(MatchSpec::GetNumTeams(), 2u);
  EXPECT_TRUE(Cache()->IsGameLogicActive());
  // A match of type 0 has no mission values: the fill reports it.
  bool bTypeReported = false;
  for (const QebAssertRecord& record : m_Asserts.Records()) bTypeReported |= record.strExpression == "false";
  EXPECT_TRUE(bTypeReported);
  EXPECT_FALSE(Requested(kGameState_InMatch));
  // The first frame releases the old water; the next builds the world.
  Render(1);
  EXPECT_EQ(WS_System::GetInstance()->GetCollisionManager().GetSolidPixelCount(), 0u);
  Render(1);
  EXPECT_EQ(WS_System::GetInstance()->GetCollisionManager().GetSolidPixelCount(), 248400u);
  EXPECT_EQ(WS_System::GetInstance()->GetBuildingFadeSpeed(), 0.1f);
  EXPECT_TRUE(Requested(kGameState_InMatch));
  // The world is built once.
  GameState::GetInstance()->RequestState(kGameState_FrontEnd);
  Render(2);
  EXPECT_TRUE(Requested(kGameState_FrontEnd));
  // The round opens: the fade-off runs and the loading ends past 110.
  UICallback_Loading(2);
  EXPECT_EQ(Cache()->GetLoadingState(), NUI_Cache::kLoading_WaitRound);
  Cache()->m_bRoundReady = true;
  UICallback_Loading(2);
  EXPECT_EQ(Cache()->GetLoadingState(), NUI_Cache::kLoading_FadingOut);
  cVI2_2DEvent* pFadeOff = m_pFade->GetEventSystem()->HandlerGet(10);
  EXPECT_TRUE(pFadeOff->IsActive());
  pFadeOff->SetTimes(110.0f, 109.0f);
  UICallback_Loading(2);
  EXPECT_EQ(Cache()->GetLoadingState(), NUI_Cache::kLoading_FadingOut);
  pFadeOff->SetTimes(110.5f, 110.0f);
  UICallback_Loading(2);
  EXPECT_EQ(Cache()->GetLoadingState(), NUI_Cache::kLoading_Loaded);
  UICallback_Loading(3);
  EXPECT_EQ(gUICB_LoadingScreen_DATA.m_LevelName, XString(kDefaultLevelName));
  EXPECT_TRUE(gUICB_LoadingScreen_DATA.m_BakedLevelPath.empty());
  EXPECT_FALSE(m_Asserts.HasExpression("Level needs baking again"));
}

TEST_F(UICBLoadingScreenTest, TheLevelNameComesFromTheOverrideElseTheOptionElseStaysTheDefault) {
  struct Case {
    const char* pszOverride;
    const char* pszAutoLoad;
    bool bAutoBake;
    const char* pszPath;
    const char* pszName;  // shown by the scene's text item
  };
  // The override is loaded from its baked file whatever "AutoBakeWorld" says.
  const Case cases[] = {{"Missing", "FirstWorld", true, "level:/Missing.bkw", "Missing"},
                        {nullptr, "Other", false, "level:/Other.bkw", "Other"},
                        {nullptr, nullptr, false, "level:/Zoru2Zarovu.bkw", "Zoru2Zarovu"}};
  LoadingTestMountCommon(test_support::DataFolder());
  // The scene's text item shows the name from the scene's entry on, before
  // the load has started, and through the text table after it.
  auto* pName = static_cast<cVI2_2DTxt*>(Item("TXT_LevelName", nullptr, VI2UI_TYPE_TEXT));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pszPath);
    GameOptions::Release();
    GameOptions::Create();
    GameState::GetInstance()->Reset();
    Cache()->ResetMatchValues();
    UICB_Scene_LoadingScreen::Reset();
    GameOptions::SetBool("AutoBakeWorld", c.bAutoBake);
    if (c.pszOverride) GameOptions::SetText("LoadLandscapeOverride", c.pszOverride);
    if (c.pszAutoLoad) GameOptions::SetText("AutoLoadLevel", c.pszAutoLoad);
    pName->SetText("", false);
    const std::string strName = c.pszName;
    UICallback_Loading(1);
    EXPECT_EQ(std::string(pName->GetText().c_str()), strName);
    EXPECT_EQ(Cache()->GetLoadingState(), NUI_Cache::kLoading_Started);
    m_pFade->GetEventSystem()->HandlerGet(9)->SetTimes(110.0f, 109.0f);
    for (int i = 0; i < 4; ++i) UICallback_Loading(2);
    EXPECT_EQ(gUICB_LoadingScreen_DATA.m_BakedLevelPath, c.pszPath);
    EXPECT_EQ(std::string(pName->GetText().c_str()), strName);
    EXPECT_EQ(std::string(pName->GetLocaliseToken().c_str()), strName);
    // None of these files exists: the load stops there, back to the front end.
    EXPECT_EQ(Cache()->GetLoadingState(), NUI_Cache::kLoading_Match);
    EXPECT_TRUE(gUICB_LoadingScreen_DATA.m_bLoadFailed);
    EXPECT_TRUE(Requested(kGameState_FrontEnd));
    EXPECT_TRUE(m_pAbort->GetEventSystem()->HandlerGet(11)->IsActive());
    EXPECT_TRUE(m_pAbortText->GetEventSystem()->HandlerGet(11)->IsActive());
    if (c.pszOverride) {
      XString strAutoLoad;
      GameOptions::GetText("AutoLoadLevel", strAutoLoad);
      EXPECT_EQ(strAutoLoad, XString(c.pszOverride));
    }
    UICallback_Loading(3);
  }
}

TEST_F(UICBLoadingScreenTest, AStaleMatchSetUpOrAMissingTerrainStopsTheLoad) {
  LoadingTestMountCommon(LoadingTestScratchLevels());
  GameOptions::SetText("AutoLoadLevel", "Stale");
  EnterAndLoadLevel();
  EXPECT_TRUE(m_Asserts.HasExpression("0 && \"Level needs baking again\""));
  EXPECT_EQ(Cache()->GetLoadingState(), NUI_Cache::kLoading_Match);
  EXPECT_TRUE(Requested(kGameState_FrontEnd));
  Render(3);
  EXPECT_FALSE(Requested(kGameState_InMatch));
  UICallback_Loading(3);

  GameState::GetInstance()->Reset();
  Cache()->ResetMatchValues();
  m_Asserts.Clear();
  GameOptions::SetText("AutoLoadLevel", "NoTerrain");
  EnterAndLoadLevel();
  EXPECT_FALSE(m_Asserts.HasExpression("Level needs baking again"));
  EXPECT_EQ(Cache()->GetLoadingState(), NUI_Cache::kLoading_WaitRound);
  Render(2);
  // Chunk 1 is read from the same file: it has none, so the world fails.
  EXPECT_TRUE(gUICB_LoadingScreen_DATA.m_bLoadFailed);
  EXPECT_TRUE(Requested(kGameState_FrontEnd));
  EXPECT_FALSE(Requested(kGameState_InMatch));
  // A failed load no longer waits for a round that never opens.
  Cache()->m_bRoundReady = true;
  UICallback_Loading(2);
  EXPECT_EQ(Cache()->GetLoadingState(), NUI_Cache::kLoading_WaitRound);
  UICallback_Loading(3);

  // After the failed terrain a good level loads in full.
  GameState::GetInstance()->Reset();
  Cache()->ResetMatchValues();
  Cache()->m_bRoundReady = false;
  m_Asserts.Clear();
  LoadingTestMountCommon(test_support::DataFolder());
  GameOptions::SetText("AutoLoadLevel", "FirstWorld");
  EnterAndLoadLevel();
  EXPECT_FALSE(m_Asserts.HasExpression("Level needs baking again"));
  EXPECT_EQ(Cache()->GetLoadingState(), NUI_Cache::kLoading_WaitRound);
  Render(2);
  EXPECT_FALSE(gUICB_LoadingScreen_DATA.m_bLoadFailed);
  EXPECT_EQ(WS_System::GetInstance()->GetCollisionManager().GetSolidPixelCount(), 248400u);
  EXPECT_TRUE(WS_System::GetInstance()->IsWorldReady());
  EXPECT_TRUE(Requested(kGameState_InMatch));
  UICallback_Loading(3);
}

TEST_F(UICBLoadingScreenTest, WithoutFadePolyOrItsLoadingTextureTheLevelStillLoads) {
  // Without Fade_Poly the scene is reported and still loads.
  m_pScene = std::make_unique<cVI2_2DScene>();
  m_pScene->Initialise(0);
  LoadingTestMountCommon(test_support::DataFolder());
  GameOptions::SetText("AutoLoadLevel", "FirstWorld");
  UICallback_Loading(1);
  EXPECT_TRUE(m_Asserts.HasExpression("Missing Fade_Poly from Loading Screen"));
  EXPECT_TRUE(m_Asserts.HasExpression("Missing TEX_Loading_01 from Loading Screen"));
  for (int i = 0; i < 4; ++i) UICallback_Loading(2);
  EXPECT_EQ(Cache()->GetLoadingState(), NUI_Cache::kLoading_WaitRound);
  Render(2);
  EXPECT_TRUE(Requested(kGameState_InMatch));
  Cache()->m_bRoundReady = true;
  UICallback_Loading(2);
  UICallback_Loading(2);
  EXPECT_EQ(Cache()->GetLoadingState(), NUI_Cache::kLoading_Loaded);
  UICallback_Loading(3);
}

}  // namespace

namespace {

// The loaded level's theme: the scene asks for its bundle and its ambient
// sounds once the world is read. This test has no graphical resource
// manager, so the bundle cannot load: the failure is reported and nothing
// of the theme counts as loaded (its sounds come with the round).
TEST_F(UICBLoadingScreenTest, TheLevelsThemeIsLoadedWithTheWorldAndAFailureIsReported) {
  const uint32_t uNothing = QebScript::Token::CalcHash("");
  ThemeMan::UnloadResources(ThemeMan::kResource_All, uNothing);
  theme_test::ThemeGroups themes;
  QebScript::Datum* pTheme = themes.Add(WS_System::GetInstance()->GetWorldInfo().m_ThemeName.c_str(), {});
  for (const char* pszKey :
       {"AmbientTrack", "AmbientReverb", "WaterSound", "AmbientSoundGroup", "PhysicsSoundGroup"})
    pTheme->Insert(pszKey, pszKey);
  pTheme->Insert("BundleName", "bootBundles:/Missing.bdl");
  LoadingTestMountCommon(test_support::DataFolder());
  GameOptions::SetText("AutoLoadLevel", "FirstWorld");
  EnterAndLoadLevel();
  EXPECT_FALSE(m_Asserts.HasExpression("0 && \"Failed to load theme resources!\""));
  Render(2);
  ASSERT_TRUE(Requested(kGameState_InMatch));
  EXPECT_TRUE(m_Asserts.HasExpression("0 && \"Failed to load theme resources!\""));
  for (uint32_t uKind : {0u, 3u}) EXPECT_EQ(ThemeMan::GetLoadedRecord().NameHashes[uKind], uNothing) << uKind;
}

// The cache's mission values filled for a new match of the type whose
// set-up names the mission given.
void FillForMatch(uint32_t uType, const char* pszMission) {
  MatchSpec::Kill();
  MatchSpec::Initialise();
  MatchSpec::OpenMatch();
  MatchSpec::SetType(static_cast<eMatchType>(uType));
  MatchSpec::SetMissionName(XString(pszMission));
  MatchSpec::LockMatch();
  UICB_Scene_LoadingScreen::FillMissionCache(false);
}

void ExpectMissionValues(const float (&afTimes)[3], int32_t iNumber) {
  const NUI_Cache* pCache = NUI_Cache::GetInstance();
  ASSERT_NE(pCache, nullptr);
  EXPECT_EQ(pCache->m_GoldTime, afTimes[0]);
  EXPECT_EQ(pCache->m_SilverTime, afTimes[1]);
  EXPECT_EQ(pCache->m_BronzeTime, afTimes[2]);
  EXPECT_EQ(pCache->m_MissionNumber, iNumber);
}

// What the cache takes from the mission record the flow item's context
// names depends on the match type: a training match its medal times (whole
// seconds, as floats) besides the number, title and key; the other mission
// kinds all but the times; another type nothing, reported. A training match
// without a mission is reported outside the developer start mode.
TEST_F(UICBLoadingScreenTest, TheMatchTypeDecidesWhatTheCacheTakesFromTheMission) {
  theme_test::ThemeGroups groups;  // makes sure a resource-group manager exists
  ResourceGroupMan* pGroups = ResourceGroupMan::GetInstance();
  ASSERT_NE(pGroups, nullptr);
  pGroups->ClearResourceGroups(kResourceType_Missions);
  QebPtr<QebScript::Datum> pOther = new QebScript::Datum();
  pOther->SetName("Training01");
  pGroups->AddResourceGroup(kResourceType_Missions, pOther.Get());
  const auto number = [](const char* pszDigits) {
    QebScript::Token token;
    token.Set(QebScript::kToken_Unsigned, pszDigits);
    return token;
  };
  QebPtr<QebScript::Datum> pMission = new QebScript::Datum();
  pMission->SetName("Training02");
  pMission->Insert("Index", number("7"));
  pMission->Insert("Title", "FE.Training02.Title");
  QebScript::Datum* pTimes = pMission->Insert("MedalTimes", "");
  pTimes->Insert("Gold", number("45"));
  pTimes->Insert("Silver", number("90"));
  pTimes->Insert("Bronze", number("150"));
  pGroups->AddResourceGroup(kResourceType_Missions, pMission.Get());
  cVI2_RFlowScene flowScene;
  gUICB_LoadingScreen_DATA.m_pFlowScene = &flowScene;

  struct Case {
    uint32_t uType;
    uint16_t uContext;  // the mission's 1-based position; 0 names none
    const char* pszUIMode;
    float afTimes[3];
    int32_t iNumber;
    const char* pszReport;  // null: nothing reported
  };
  const Case cases[] = {
      {1, 2, "DEVELOPER", {45.0f, 90.0f, 150.0f}, 7, nullptr},
      {3, 2, "DEVELOPER", {1.0f, 10.0f, 3600.0f}, 7, nullptr},
      {4, 2, "DEVELOPER", {1.0f, 10.0f, 3600.0f}, 7, nullptr},
      {5, 2, "DEVELOPER", {1.0f, 10.0f, 3600.0f}, 0, "false"},
      {1, 0, "developer", {1.0f, 10.0f, 3600.0f}, 0, nullptr},
      {1, 0, "RETAIL", {1.0f, 10.0f, 3600.0f}, 0, "Failed to find medal times for training mission!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.uType << ", context " << c.uContext << ", " << c.pszUIMode);
    Cache()->ResetMatchValues();
    Cache()->m_MissionNumber = 0;
    m_Asserts.Clear();
    GameOptions::SetText("UIMode", c.pszUIMode);
    flowScene.m_CameFrom = XID(13002, c.uContext);
    FillForMatch(c.uType, "");
    ExpectMissionValues(c.afTimes, c.iNumber);
    if (c.iNumber != 0) {
      EXPECT_EQ(Cache()->GetMissionName(), "Training02");
    }
    if (c.pszReport) {
      EXPECT_TRUE(m_Asserts.HasExpression(c.pszReport));
    } else {
      EXPECT_EQ(m_Asserts.Count(), 0u);
    }
  }
  gUICB_LoadingScreen_DATA.m_pFlowScene = nullptr;
  pGroups->ClearResourceGroups(kResourceType_Missions);
}

// A mission's loading reports a screen named by its kind, which the
// record's "?Type" names as text, in any case ("training" ...); any other
// text, a number or none is an unknown kind. (Before, the text was read as
// a number: every mission, the shipped training too, was unknown.)
TEST_F(UICBLoadingScreenTest, AMissionsScreenNameFollowsTheKindItsTypeTextNames) {
  struct Case {
    const char* pszRecord;
    const char* pszName;
  };
  for (const Case& c :
       {Case{"Type = \"training\";", "Training_4"}, Case{"Type = \"Campaign\";", "Campaign_4"},
        Case{"Type = \"CHALLENGE\";", "Challenge_4"}, Case{"Type = \"bonus\";", "Bonus_4"},
        Case{"Type = \"versus\";", "UnknownMissionType_4"}, Case{"Type = 0;", "UnknownMissionType_4"},
        Case{"Index = 4;", "UnknownMissionType_4"}}) {
    SCOPED_TRACE(c.pszRecord);
    QebPtr<QebScript::Datum> pMission =
        savetest::ParseTree((std::string("Mission = { ") + c.pszRecord + " }").c_str());
    ASSERT_NE(pMission.Get(), nullptr);
    // The parse's root is the block, or holds it.
    const QebScript::Datum* pBlock = pMission->FindChild("Mission");
    if (pBlock == nullptr) pBlock = pMission.Get();
    EXPECT_EQ(UICB_Scene_LoadingScreen::MissionScreenName(pBlock, 4), c.pszName);
  }
}

// The shipped missions table keeps each record in its group's "Mission"
// block: a training match takes its number, title and medal times from
// there (before, the times were looked for on the group itself, found
// missing and taken as 0, so the round clock failed the level at once).
// A level started without a mission screen (the flow's context names
// none) takes the record its match set-up names, as the developer's
// headless start loads one; a name of no record leaves the defaults.
TEST_F(UICBLoadingScreenTest, ATrainingMatchTakesTheMedalTimesOfItsMissionsRecordBlock) {
  theme_test::ThemeGroups groups;
  ResourceGroupMan* pGroups = ResourceGroupMan::GetInstance();
  ASSERT_NE(pGroups, nullptr);
  pGroups->ClearResourceGroups(kResourceType_Missions);
  QebPtr<QebScript::Datum> pTable = savetest::ParseTree(
      "Campaigns = { Campaign1 = { Type = \"Mission\"; Mission = { Index = 1; Name = \"Campaign1\"; } }\n"
      "  Training1 = { Type = \"Mission\"; Mission = { Index = 4; Name = \"Training1\"; Title = \"FE.T1\";"
      " MedalTimes = { Gold = 60; Silver = 90; Bronze = 120; } } } }");
  ASSERT_TRUE(pTable);
  const QebScript::Datum* pRoot = pTable->GetChildCount() == 1 ? pTable->GetChild(0u) : pTable.Get();
  for (uint32_t i = 0; i < pRoot->GetChildCount(); ++i)
    pGroups->AddResourceGroup(kResourceType_Missions, const_cast<QebScript::Datum*>(pRoot->GetChild(i)));
  cVI2_RFlowScene flowScene;
  gUICB_LoadingScreen_DATA.m_pFlowScene = &flowScene;
  GameOptions::SetText("UIMode", "DEVELOPER");
  struct Case {
    uint16_t uContext;
    const char* pszMatchMission;
    float afTimes[3];
    int32_t iNumber;
    const char* pszName;
  };
  const Case cases[] = {
      {2, "", {60.0f, 90.0f, 120.0f}, 4, "Training1"},
      {0, "Training1", {60.0f, 90.0f, 120.0f}, 4, "Training1"},
      {0, "Nothing", {1.0f, 10.0f, 3600.0f}, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "context " << c.uContext << ", " << c.pszMatchMission);
    Cache()->ResetMatchValues();
    Cache()->m_MissionNumber = 0;
    Cache()->SetMissionName("");
    flowScene.m_CameFrom = XID(13002, c.uContext);
    FillForMatch(1, c.pszMatchMission);
    ExpectMissionValues(c.afTimes, c.iNumber);
    EXPECT_EQ(Cache()->GetMissionName(), c.pszName);
  }
  gUICB_LoadingScreen_DATA.m_pFlowScene = nullptr;
  pGroups->ClearResourceGroups(kResourceType_Missions);
}

// Entering the scene for a mission whose theme names a loading picture puts
// that UI texture on "TEX_Loading_01"; a theme without one, a mission
// without a theme or no mission at all leave the scene's own picture.
TEST_F(UICBLoadingScreenTest, TheMissionsThemeShowsItsOwnLoadingPicture) {
  theme_test::ThemeGroups themes;
  themes.Add("Farm", {})->Insert("LoadingScreen", "Loading_Farm.png");
  themes.Add("Beach", {});
  ResourceGroupMan* pGroups = ResourceGroupMan::GetInstance();
  ASSERT_NE(pGroups, nullptr);
  pGroups->ClearResourceGroups(kResourceType_Missions);
  for (const char* pszTheme : {"Farm", "Beach", ""}) {
    QebPtr<QebScript::Datum> pMission = new QebScript::Datum();
    pMission->SetName((std::string("Mission") + pszTheme).c_str());
    if (pszTheme[0]) pMission->Insert("Theme", pszTheme);
    pGroups->AddResourceGroup(kResourceType_Missions, pMission.Get());
  }
  cRM_System* pResources = cRM_System::GetInstance();
  pResources->DestroyAllResources();
  ASSERT_TRUE(pResources->Initialise(nullptr, 2, false));
  cRM_Resource* pFarm = pResources->CreateResource(cRM_System::kTypeTexture, -1);
  ASSERT_NE(pFarm, nullptr);
  pFarm->SetFileName("root:/UIData/textures/Loading_Farm.png");
  const uint32_t uScenePicture = XID(cRM_System::kTypeTexture, 77).ToU32();
  cVI2_RFlowScene flowScene;

  struct Case {
    uint16_t uMission;  // 1-based; 0: none
    bool bFarmPicture;
  };
  const Case cases[] = {{1, true}, {2, false}, {3, false}, {0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mission " << c.uMission);
    UICB_Scene_LoadingScreen::Reset();
    m_pLoadingPicture->SetResID(uScenePicture);
    flowScene.m_CameFrom = XID(13002, c.uMission);
    m_pScene->SetFlowNode(&flowScene);
    UICallback_Loading(1);
    EXPECT_EQ(m_pLoadingPicture->GetResID(), c.bFarmPicture ? pFarm->GetID().ToU32() : uScenePicture);
  }
  m_pScene->SetFlowNode(nullptr);
  UICB_Scene_LoadingScreen::Reset();
  pGroups->ClearResourceGroups(kResourceType_Missions);
  pResources->DestroyAllResources();
  pResources->Reset();
}

// While the loading scene is up the primary user's gamer is marked as
// loading; a user without a gamer, or no primary user, changes nothing.
TEST_F(UICBLoadingScreenTest, ThePrimaryGamerIsMarkedLoadingWhileTheSceneIsUp) {
  const QebPlatform::Gamer gamer = QebPlatform::Gamer::CreateLocal(0x5151);
  const PeepIndex uPlayer = UserMan::AddPeepForSibling(Sibling(gamer, 0));
  ASSERT_NE(uPlayer, UserMan::kInvalidPeep);
  UserMan::SetPrimaryPeep(uPlayer);
  gamer.GetImpl()->InsertInvolved(QebPlatform::kInvolvedType_Active);
  UICallback_Loading(1);
  EXPECT_EQ(gamer.GetImpl()->GetInvolvedMask(),
            (1u << QebPlatform::kInvolvedType_Active) | (1u << QebPlatform::kInvolvedType_LoadingScreen));
  UICallback_Loading(3);
  EXPECT_EQ(gamer.GetImpl()->GetInvolvedMask(), 1u << QebPlatform::kInvolvedType_Active);
  UserMan::SetPrimaryPeep(UserMan::kInvalidPeep);
  UICallback_Loading(1);
  UICallback_Loading(3);
  EXPECT_EQ(gamer.GetImpl()->GetInvolvedMask(), 1u << QebPlatform::kInvolvedType_Active);
  UserMan::RemovePeep(uPlayer);
}

}  // namespace

namespace {
// A 40 x 20 opaque picture for every texture of the bake.
bool LoadingTestPicture(const WSRM_Texture& /*texture*/, WS_BakeTarget::Picture& rPicture) {
  rPicture = WS_BakeTarget::Picture{40, 20, std::vector<uint8_t>(40 * 20 * 4, 255)};
  return true;
}
}  // namespace

TEST_F(UICBLoadingScreenTest, AWorldFileIsBakedWhileTheSceneIsUpAndTheMatchIsAskedForWhenTheBakeEnds) {
  WSRM_System* pResources = WSRM_System::GetInstance();
  ASSERT_TRUE(pResources->InitialiseTables(2, "/base", false, false));
  WS_BakeTarget::SetPictureReader(&LoadingTestPicture);
  const XID texture = pResources->CreateResource(XID(RM_TYPE_TEXTURE, 1).ToU32(), "land.png")->GetID();
  // The level's world object: one middle texture and one trigger.
  WS_System* pWorld = WS_System::GetInstance();
  WS_SceneGraph& level = pWorld->GetLevelSceneGraph();
  auto* pLand = static_cast<WS_SGNodeTexture*>(level.CreateNode(WS_TYPE_NODE_TEXTURE, XID(), XID(), true, true));
  pLand->SetResID(texture);
  pLand->SetPosition2D(100.0f, -50.0f);
  ASSERT_NE(level.CreateNode(WS_TYPE_NODE_TRIGGER, XID(), XID(), true, true), nullptr);
  auto pDocument = std::make_unique<Json::Value>();
  ASSERT_TRUE(pWorld->SerialiserOut((*pDocument)["World"]));
  level.RemoveAll();
  GameOptions::SetBool("AutoBakeWorld", true);
  gUICB_LoadingScreen_DATA.m_pWorldDocument = std::move(pDocument);

  // Until the baker's target is set up the step waits (and says so).
  EXPECT_TRUE(UICB_Scene_LoadingScreen::BakeWorldFromDocument());
  EXPECT_FALSE(gUICB_LoadingScreen_DATA.m_bLevelLoadStarted);
  for (int i = 0; i < 3; ++i) pWorld->Update(1.0f / 60.0f);
  ASSERT_TRUE(pWorld->GetBaker()->IsReady());
  ASSERT_TRUE(UICB_Scene_LoadingScreen::BakeWorldFromDocument());
  EXPECT_TRUE(pWorld->GetBaker()->IsBakeInProgress());
  EXPECT_FALSE(Requested(kGameState_InMatch));
  int iFrames = 0;
  for (; iFrames < 30 && pWorld->GetBaker()->IsBakeInProgress(); ++iFrames) {
    pWorld->Update(1.0f / 60.0f);
    pWorld->Render(nullptr);
  }
  EXPECT_EQ(iFrames, 13);
  EXPECT_TRUE(Requested(kGameState_InMatch));
  EXPECT_EQ(pWorld->GetCollisionManager().GetSolidPixelCount(), 40u * 20u);
  EXPECT_TRUE(pWorld->GetCollisionManager().IsPixelSolid(100, -50));
  // The runtime graph was built from the level, and the document let go.
  EXPECT_EQ(pWorld->GetRunTimeSceneGraph()->GetTriggerNodes().GetCount(), 1u);
  EXPECT_EQ(gUICB_LoadingScreen_DATA.m_pWorldDocument, nullptr);
  WS_BakeTarget::SetPictureReader(nullptr);
  WSRM_System::DestroyInstance();
}

TEST_F(UICBLoadingScreenTest, AWorldThatDoesNotReadOrDoesNotBakeStopsTheLoadWithoutAMatch) {
  UICallback_Loading(1);  // the scene is up: its abort plays on Fade_Poly
  WSRM_System* pResources = WSRM_System::GetInstance();
  ASSERT_TRUE(pResources->InitialiseTables(2, "/base", false, false));
  WS_BakeTarget::SetPictureReader(&LoadingTestPicture);
  WS_System* pWorld = WS_System::GetInstance();
  for (int i = 0; i < 3; ++i) pWorld->Update(1.0f / 60.0f);
  ASSERT_TRUE(pWorld->GetBaker()->IsReady());
  // Documents whose "World" cannot be read: none, not an object, no scene
  // graph in it.
  for (const char* pszDocument : {R"({"MatchSpec": ""})", R"({"World": 5})", R"({"World": {"system": {}}})"}) {
    SCOPED_TRACE(pszDocument);
    UICB_Scene_LoadingScreen::Reset();
    GameState::GetInstance()->RequestState(kGameState_InMatch);
    auto pDocument = std::make_unique<Json::Value>();
    ASSERT_TRUE(Json::Reader().parse(pszDocument, *pDocument));
    gUICB_LoadingScreen_DATA.m_pWorldDocument = std::move(pDocument);
    EXPECT_FALSE(UICB_Scene_LoadingScreen::BakeWorldFromDocument());
    EXPECT_TRUE(gUICB_LoadingScreen_DATA.m_bLoadFailed);
    EXPECT_TRUE(Requested(kGameState_FrontEnd));
    EXPECT_FALSE(pWorld->GetBaker()->IsBakeInProgress());
  }
  // A world whose bake goes bad (a texture on no tier) ends the load when
  // the bake ends, and no match is asked for.
  const XID texture = pResources->CreateResource(XID(RM_TYPE_TEXTURE, 1).ToU32(), "land.png")->GetID();
  WS_SceneGraph& level = pWorld->GetLevelSceneGraph();
  auto* pLand = static_cast<WS_SGNodeTexture*>(level.CreateNode(WS_TYPE_NODE_TEXTURE, XID(), XID(), true, true));
  pLand->SetResID(texture);
  pLand->SetTier(0);
  auto pDocument = std::make_unique<Json::Value>();
  ASSERT_TRUE(pWorld->SerialiserOut((*pDocument)["World"]));
  level.RemoveAll();
  UICB_Scene_LoadingScreen::Reset();
  GameState::GetInstance()->RequestState(kGameState_FrontEnd);
  gUICB_LoadingScreen_DATA.m_pWorldDocument = std::move(pDocument);
  ASSERT_TRUE(UICB_Scene_LoadingScreen::BakeWorldFromDocument());
  EXPECT_FALSE(gUICB_LoadingScreen_DATA.m_bLoadFailed);
  for (int i = 0; i < 30 && pWorld->GetBaker()->IsBakeInProgress(); ++i) pWorld->Render(nullptr);
  EXPECT_FALSE(pWorld->GetBaker()->IsBakeInProgress());
  EXPECT_TRUE(gUICB_LoadingScreen_DATA.m_bLoadFailed);
  EXPECT_FALSE(Requested(kGameState_InMatch));
  WS_BakeTarget::SetPictureReader(nullptr);
  WSRM_System::DestroyInstance();
}

// The record as static storage builds it at start-up: the default world,
// nothing found, nothing started, no world document.
TEST(UICB_LoadingScreenDataTest, StartsWithTheDefaultWorldAndNothingElse) {
  const UICB_LoadingScreenData data;
  EXPECT_STREQ(data.m_LevelName.c_str(), "Zoru2Zarovu");
  EXPECT_EQ(data.m_pFlowScene, nullptr);
  EXPECT_EQ(data.m_pScene, nullptr);
  EXPECT_EQ(data.m_pCaller, nullptr);
  EXPECT_EQ(data.m_pFadePoly, nullptr);
  EXPECT_EQ(data.m_pLoadingTexture, nullptr);
  EXPECT_FALSE(data.m_bLevelLoadStarted || data.m_bLoadFailed || data.m_bWaterReleased ||
               data.m_bGeneratorCommitRequested);
  EXPECT_TRUE(data.m_BakedLevelPath.empty());
  EXPECT_EQ(data.m_pWorldDocument, nullptr);
}
