#include "game/world/RandomLandscapeGenerator.h"

#include <gtest/gtest.h>

#include "common/worldsystem/WSRM_Theme.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/ui/cVUZ_Paths.h"
#include "common/worldsystem/WSRM_System.h"
#include "common/worldsystem/WSRM_ThemeManager.h"
#include "common/worldsystem/WS_Environment.h"
#include "common/worldsystem/WS_Report.h"
#include "common/worldsystem/WS_System.h"
#include "common/worldsystem/WS_WorldComponents.h"
#include "game/app/GameOptions.h"
#include "game/audio/ChromaMan.h"
#include "tests/support/ThemeGroups.h"
#include "qeb/stream/IXStorage.h"
#include "qeb/stream/IXStream.h"
#include "qeb/stream/XMultiStorage.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xbase/QebStorageAccess.h"
#include "tests/support/RecordingLightingLibrary.h"
#include "tests/support/SourceData.h"

namespace {

std::vector<std::string>& RandomLandscapeGeneratorTestReports() {
  static std::vector<std::string> s_Reports;
  return s_Reports;
}

class RandomLandscapeGeneratorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    (&WSRM_System::GetInstance()->GetThemeManager())->Clear();
    for (const char* pszTheme : {"Jungle", "Beach"}) (&WSRM_System::GetInstance()->GetThemeManager())->AddTheme(pszTheme);
    m_Themes.Add("jungle", {{"RLGTemplates:jungle_a.json"}});
    m_Themes.Add("beach", {{"RLGTemplates:beach_a.json"}});
    RandomLandscapeGeneratorTestReports().clear();
    m_pfnOldReport = WS_GetReportCallback();
    WS_SetReportCallback([](int32_t, const char* pszText) { RandomLandscapeGeneratorTestReports().push_back(pszText); });
    m_pService = new RandomLandscapeGenerator;
    RandomLandscapeGeneratorTestReports().clear();  // the folder it found
  }
  void TearDown() override {
    m_pService = nullptr;
    RandomLandscapeGenerator::SetUserSeedSource(nullptr);
    WS_SetReportCallback(m_pfnOldReport);
    WS_System::DestroyInstance();
    (&WSRM_System::GetInstance()->GetThemeManager())->Clear();
  }
  static WS_RandomGenerator& Generator() { return WS_System::GetInstance()->GetRandomGenerator(); }
  // The first preload, run to its end on the generator's worker.
  static void ReadyGenerator() {
    Generator().Initialise();
    Generator().WaitForRun();
    ASSERT_EQ(Generator().GetState(), WS_RandomGenerator::WS_RG_IDLE);
  }
  // One frame: the service's update, then the world system's step of the
  // generator, each worker run waited for.
  void Frame() {
    m_pService->GraphicalUpdate(0.0f);
    Generator().WaitForRun();
    Generator().Update();
    Generator().WaitForRun();
  }
  static RLGRules Rules(const char* pszSeed) {
    RLGRules rules;
    EXPECT_TRUE(rules.SetFromUserSeed(XString(pszSeed)));
    return rules;
  }

  theme_test::ThemeGroups m_Themes;
  QebPtr<RandomLandscapeGenerator> m_pService;
  WS_ReportCallback m_pfnOldReport = nullptr;
};

TEST_F(RandomLandscapeGeneratorTest, IsASingletonWithNoLightingOn) {
  EXPECT_EQ(RandomLandscapeGenerator::GetInstance(), m_pService.Get());
  EXPECT_EQ(m_pService->GetUpdateFlags(), 3u);
  EXPECT_FALSE(m_pService->CheckGeneratorState());
}

TEST_F(RandomLandscapeGeneratorTest, RulesOfTheCurrentThemeServeTheTemplateThenTheGenerationOnTwoFrames) {
  ReadyGenerator();
  Generator().SetTheme("Jungle");  // the theme list's own name
  EXPECT_EQ(Generator().GetState(), WS_RandomGenerator::WS_RG_LOADING_THEME);
  Generator().Update();  // no texture to finish
  ASSERT_EQ(Generator().GetState(), WS_RandomGenerator::WS_RG_IDLE);
  // "1" decodes as theme 1 (jungle) with world seed 1.
  m_pService->StartFromRules(Rules("1"));
  EXPECT_FALSE(m_pService->HasThemeRequest());
  EXPECT_TRUE(m_pService->CheckGeneratorState());
  // The front end's cache holds the rules being generated.
  EXPECT_EQ(RLGRules::GetInstance()->GetDescription(), m_pService->GetRules().GetDescription());

  QebAssertCapture capture;  // the template file is not there
  m_pService->GraphicalUpdate(0.0f);
  EXPECT_FALSE(m_pService->HasTemplateRequest());
  EXPECT_TRUE(m_pService->HasGenerateRequest());
  EXPECT_EQ(Generator().GetGenerationCount(), 0u);
  EXPECT_EQ(capture.Count(), 1u);

  for (int i = 0; i < 5; ++i) m_pService->LogicalUpdate(0.0f);
  m_pService->GraphicalUpdate(0.0f);
  EXPECT_FALSE(m_pService->HasGenerateRequest());
  EXPECT_EQ(Generator().GetState(), WS_RandomGenerator::WS_RG_GENERATE_REQUESTED);
  EXPECT_EQ(WS_System::GetInstance()->GetWorldInfo().m_uSeed, 1u);
  EXPECT_EQ(m_pService->GetTicksSinceGenerate(), 0u);
  EXPECT_TRUE(m_pService->CheckGeneratorState());
  m_pService->LogicalUpdate(0.0f);
  EXPECT_EQ(m_pService->GetTicksSinceGenerate(), 1u);
  // The world system's step starts the worker; the service reports the
  // finished generation once, on its next frame.
  Generator().Update();
  Generator().WaitForRun();
  EXPECT_EQ(Generator().GetGenerationCount(), 1u);
  EXPECT_TRUE(m_pService->CheckGeneratorState());
  EXPECT_FALSE(m_pService->HasGeneratedWorld());
  m_pService->GraphicalUpdate(0.0f);
  EXPECT_TRUE(m_pService->HasGeneratedWorld());
  EXPECT_EQ(m_pService->GetPiecesPlaced(), 0u);  // an empty level grows nothing
  EXPECT_FALSE(m_pService->CheckGeneratorState());
  m_pService->RequestCommit();
  EXPECT_TRUE(m_pService->HasCommittedWorld());
}

TEST_F(RandomLandscapeGeneratorTest, ANewThemeIsServedFirstAfterTheFirstPreload) {
  m_pService->StartFromRules(Rules("beach-seed"));
  const std::string strTheme = m_pService->GetRules().GetThemeName().c_str();
  EXPECT_TRUE(m_pService->HasThemeRequest());
  // The generator was never initialised: the preload runs first.
  m_pService->GraphicalUpdate(0.0f);
  EXPECT_TRUE(Generator().IsInitialised());
  EXPECT_TRUE(m_pService->HasThemeRequest());
  Generator().WaitForRun();
  m_pService->GraphicalUpdate(0.0f);
  // The generator keeps the theme under the theme list's own name (the
  // rules keep it in lower case).
  const WSRM_Theme* pTheme = WSRM_System::GetInstance()->GetThemeManager().FindThemeByName(strTheme.c_str());
  ASSERT_NE(pTheme, nullptr);
  EXPECT_STRNE(pTheme->GetName(), strTheme.c_str());
  EXPECT_STREQ(Generator().GetCurrentTheme().c_str(), pTheme->GetName());
  EXPECT_FALSE(m_pService->HasThemeRequest());
  EXPECT_TRUE(m_pService->HasTemplateRequest());
}

TEST_F(RandomLandscapeGeneratorTest, ACancelClearsPendingRequestsAndPausingHoldsThem) {
  m_pService->SetPaused(true);
  m_pService->StartFromRules(Rules("1"));
  for (int i = 0; i < 3; ++i) Frame();
  EXPECT_TRUE(m_pService->HasThemeRequest());
  EXPECT_TRUE(m_pService->HasTemplateRequest());
  EXPECT_TRUE(Generator().GetCurrentTheme().IsEmpty());
  m_pService->SetPaused(false);
  Frame();  // the preload
  Frame();  // the theme
  EXPECT_STREQ(Generator().GetCurrentTheme().c_str(), "Jungle");
  EXPECT_EQ(Generator().GetState(), WS_RandomGenerator::WS_RG_IDLE);

  m_pService->Cancel();
  EXPECT_FALSE(m_pService->HasTemplateRequest());
  EXPECT_FALSE(m_pService->HasGenerateRequest());
  EXPECT_TRUE(m_pService->HasCancelRequest());
  m_pService->GraphicalUpdate(0.0f);
  EXPECT_FALSE(m_pService->HasCancelRequest());
  EXPECT_EQ(Generator().GetState(), WS_RandomGenerator::WS_RG_UNLOAD_THEME);
  EXPECT_STREQ(Generator().GetPreviousTheme().c_str(), "Jungle");
  EXPECT_TRUE(m_pService->CheckGeneratorState());
  // While the generator unloads nothing is served.
  m_pService->GraphicalUpdate(0.0f);
  Generator().Update();
  EXPECT_EQ(Generator().GetState(), WS_RandomGenerator::WS_RG_IDLE);
  for (int i = 0; i < 3; ++i) Frame();
  EXPECT_EQ(Generator().GetGenerationCount(), 0u);
  EXPECT_FALSE(m_pService->CheckGeneratorState());
}

TEST_F(RandomLandscapeGeneratorTest, TheUserSeedOptionWinsOverEveryStart) {
  RandomLandscapeGenerator::SetUserSeedSource([](XString& out) {
    out = XString("12345");
    return true;
  });
  m_pService->StartFromRules(Rules("99"));
  EXPECT_EQ(m_pService->GetRules().GetWorldSeed(), 12345u);
  m_pService->StartRandom();
  EXPECT_EQ(m_pService->GetRules().GetWorldSeed(), 12345u);
  EXPECT_EQ(RLGRules::GetInstance()->GetWorldSeed(), 12345u);
}

// Under "?DemoMode" a random start grows the demo's theme, England, when the
// world resources know it; without it (the normal theme file) or outside the
// demo the draw ranges over every theme. A user seed still wins.
TEST_F(RandomLandscapeGeneratorTest, TheDemosRandomStartsGrowEnglandWhenTheThemesKnowIt) {
  m_Themes.Add("england", {{"RLGTemplates:england_a.json"}});
  const struct {
    bool bDemo;
    bool bEnglandListed;
    bool bAlwaysEngland;
  } kCases[] = {{true, true, true}, {true, false, false}, {false, true, false}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << "demo " << c.bDemo << ", England listed " << c.bEnglandListed);
    GameOptions::SetBool("?DemoMode", c.bDemo);
    WSRM_ThemeManager& themes = WSRM_System::GetInstance()->GetThemeManager();
    themes.Clear();
    for (const char* pszTheme : {"Jungle", "Beach", "England"})
      if (c.bEnglandListed || std::string(pszTheme) != "England") themes.AddTheme(pszTheme);
    uint32_t uEngland = 0;
    for (int i = 0; i < 24; ++i) {
      m_pService->StartRandom();
      uEngland += m_pService->GetRules().GetThemeName() == XString("england") ? 1u : 0u;
    }
    if (c.bAlwaysEngland)
      EXPECT_EQ(uEngland, 24u);
    else
      EXPECT_LT(uEngland, 24u);
  }
  GameOptions::SetBool("?DemoMode", true);
  RandomLandscapeGenerator::SetUserSeedSource([](XString& out) {
    out = XString("4294967297");  // theme field 1, world seed 1
    return true;
  });
  m_pService->StartRandom();
  EXPECT_EQ(m_pService->GetRules().GetThemeName(), XString("jungle"));
  GameOptions::SetBool("?DemoMode", false);
}

// Rules the match's devices share are grown as they are: a device whose
// "UserSeed" option replaced them would never grow the host's landscape (an
// online guest asked for it again and again). The option gives way, said
// once; the device's own starts still take it.
TEST_F(RandomLandscapeGeneratorTest, SharedRulesAreGrownAsTheyAreWhateverTheUserSeedOption) {
  RandomLandscapeGenerator::SetUserSeedSource([](XString& out) {
    out = XString("12345");
    return true;
  });
  for (int iStart = 0; iStart < 2; ++iStart) {
    m_pService->StartFromSharedRules(Rules("99"));
    EXPECT_EQ(m_pService->GetRules().GetWorldSeed(), 99u);
    EXPECT_EQ(RLGRules::GetInstance()->GetWorldSeed(), 99u);
  }
  size_t uSaid = 0;
  for (const std::string& strLine : RandomLandscapeGeneratorTestReports())
    if (strLine.find("\"UserSeed\" option ('12345') gives way") != std::string::npos) ++uSaid;
  EXPECT_EQ(uSaid, 1u);
  m_pService->StartFromRules(Rules("99"));
  EXPECT_EQ(m_pService->GetRules().GetWorldSeed(), 12345u);
}

// A landscape the player chose in the landscape settings (a typed seed,
// their lists, "Generate") is grown as chosen: the player's own choice wins
// over the developer's "UserSeed" option, which gives way as it does to
// shared rules (said once); the device's own starts still take it.
TEST_F(RandomLandscapeGeneratorTest, RulesChosenInTheSettingsAreGrownAsTheyAreWhateverTheUserSeedOption) {
  RandomLandscapeGenerator::SetUserSeedSource([](XString& out) {
    out = XString("12345");
    return true;
  });
  struct Chosen {
    const char* pszSeed;
    uint32_t uWorldSeed;
  };
  for (const Chosen& c : {Chosen{"99", 99u}, Chosen{"4242", 4242u}}) {
    m_pService->StartFromChosenRules(Rules(c.pszSeed));
    EXPECT_EQ(m_pService->GetRules().GetWorldSeed(), c.uWorldSeed) << c.pszSeed;
    EXPECT_EQ(RLGRules::GetInstance()->GetWorldSeed(), c.uWorldSeed) << c.pszSeed;
  }
  size_t uSaid = 0;
  for (const std::string& strLine : RandomLandscapeGeneratorTestReports())
    if (strLine.find("\"UserSeed\" option ('12345') gives way to the landscape chosen in the landscape settings") !=
        std::string::npos)
      ++uSaid;
  EXPECT_EQ(uSaid, 1u);
  m_pService->StartRandom();
  EXPECT_EQ(m_pService->GetRules().GetWorldSeed(), 12345u);
}

TEST_F(RandomLandscapeGeneratorTest, TemplatesResolveInTheWorldsFolder) {
  cVUZ_Paths* pPaths = cVUZ_Paths::GetInstance();
  ASSERT_TRUE(pPaths->AddAlias("[WORLDS]", "<WORLDS>", "/worlds/"));
  m_pService->Initialise();
  const std::string strFolder = m_pService->GetTemplateFolder().c_str();
  ASSERT_GE(strFolder.size(), 23u);
  EXPECT_EQ(strFolder.substr(strFolder.size() - 23), "/worlds/Seed_Templates/");
  EXPECT_EQ(std::string(m_pService->ResolveTemplatePath(XString("RLGTemplates:a.json")).c_str()), strFolder + "a.json");
  EXPECT_STREQ(m_pService->ResolveTemplatePath(XString("other/a.json")).c_str(), "other/a.json");
  EXPECT_TRUE(m_pService->ResolveTemplatePath(XString("RLGTemplates:../x.json")).IsEmpty());
}

TEST_F(RandomLandscapeGeneratorTest, AnOlderTemplateVersionIsLoggedAndStillRead) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "RandomLandscapeGeneratorTest";
  std::filesystem::create_directories(dir);
  const std::string strPath = (dir / "v2.json").string();
  if (FILE* pFile = std::fopen(strPath.c_str(), "wb")) {
    std::fputs("{\"Master\":{\"Version\":1},\"World\":{\"application\":{\"version\":2}}}", pFile);
    std::fclose(pFile);
  }
  m_pService->LoadWorldTemplate(XString(strPath.c_str()));
  const std::vector<std::string>& reports = RandomLandscapeGeneratorTestReports();
  ASSERT_GE(reports.size(), 2u);
  EXPECT_EQ(reports[0], "Warning World File version inconsistency");
  EXPECT_EQ(reports[1], "Current Version [1.000000] --> Loaded Version [2.000000]");
  std::filesystem::remove_all(dir);

  // Other shapes are refused or read without throwing, nesting too deep for
  // the parser included.
  EXPECT_FALSE(RandomLandscapeGenerator::LoadWorldTemplateText(std::string(5000, '[').c_str(), 5000, "deep"));
  for (const char* pszText : {"", "[1,2]", "{\"application\":\"x\",\"World\":3}", "{\"application\":{\"version\":\"1\"}}",
                              "{\"application\":{\"version\":1},\"World\":{}}"})
    RandomLandscapeGenerator::LoadWorldTemplateText(pszText, std::string(pszText).size(), "case");
}

// Every shipped theme's seed template, and every shipped level's world
// file (the island and the two missions made from it), gives its sea its
// waves: the bump map's two wave offsets move (a speed and a scale both
// non-zero), and the rest of the environment is a reset one's, so the
// object is whole (a member left out would read as 0: the fog's end at the
// camera, the ripples' tiling gone).
TEST_F(RandomLandscapeGeneratorTest, EveryShippedTemplateAndLevelGivesItsSeaWavesAndAWholeEnvironment) {
  // A template is loaded as the generator loads it; a level's world file is
  // read by the environment's own reader from the file's world object.
  struct World {
    const char* pszFile;
    bool bTemplate;
  };
  for (const World& world : {World{"Seed_Templates/BeachSeed", true}, World{"Seed_Templates/ChinaSeed", true},
                             World{"Seed_Templates/EnglandSeed", true}, World{"Seed_Templates/FarmSeed", true},
                             World{"IslandWorld", false}, World{"ScriptedMission", false},
                             World{"TargetPractice", false}}) {
    SCOPED_TRACE(world.pszFile);
    const std::string strPath = test_support::SourceDataFolder() + "/UIData/worlds/" + world.pszFile + ".wld";
    WS_Environment& environment = WS_System::GetInstance()->GetWaterGeomManager().GetEnvironment();
    // The environment of the world loaded before is no help.
    environment = WS_Environment();
    if (world.bTemplate) {
      ASSERT_TRUE(m_pService->LoadWorldTemplate(XString(strPath.c_str())));
    } else {
      std::ifstream in(strPath);
      Json::Value file;
      ASSERT_TRUE(Json::Reader().parse(in, file));
      ASSERT_TRUE(environment.SerialiserIn(file["World"]));
    }
    EXPECT_TRUE(environment.m_WaveScale.z * environment.m_WaveSpeed.z != 0.0f ||
                environment.m_WaveScale.w * environment.m_WaveSpeed.w != 0.0f)
        << "the bump map's ripples stand still";
    WS_Environment reset;
    reset.m_WaveScale = environment.m_WaveScale;
    reset.m_WaveSpeed = environment.m_WaveSpeed;
    Json::Value loaded, expected;
    environment.SerialiserOut(loaded);
    reset.SerialiserOut(expected);
    EXPECT_EQ(loaded.toStyledString(), expected.toStyledString());
  }
}

TEST_F(RandomLandscapeGeneratorTest, TheTemplateAliasOpensThroughTheDefaultStorage) {
  namespace fs = std::filesystem;
  const fs::path root = fs::temp_directory_path() / "RandomLandscapeGeneratorAlias";
  fs::remove_all(root);
  // The program's root storage is a multi-storage, which takes aliases.
  IXStorage* pFiles = QebGetDefaultFileSystem();
  pFiles->AddRef();
  QebPtr<XMultiStorage> pRoot = XMultiStorage::Create();
  pRoot->AddStorage(pFiles);
  QebSetDefaultFileSystem(pRoot.Get());
  cVUZ_Paths* pPaths = cVUZ_Paths::GetInstance();
  const std::string strOldRoot = pPaths->GetRoot();
  pPaths->SetRoot(root.c_str());
  pPaths->AddAlias("[WORLDS]", "<WORLDS>", "/worlds/");
  m_pService = nullptr;
  m_pService = new RandomLandscapeGenerator;  // Initialise runs once, at construction
  pPaths->SetRoot(strOldRoot.c_str());
  const fs::path folder = fs::path(m_pService->GetTemplateFolder().c_str());
  ASSERT_EQ(folder.lexically_normal(), (root / "worlds" / "Seed_Templates" / "").lexically_normal());
  fs::create_directories(folder);
  if (FILE* pFile = std::fopen((folder / "a.json").c_str(), "wb")) {
    std::fputs("{}", pFile);
    std::fclose(pFile);
  }
  IXStorage* pStorage = QebGetDefaultFileSystem();
  ASSERT_NE(pStorage, nullptr);
  QebPtr<IXStream> pStream;
  ASSERT_EQ(pStorage->OpenStream("RLGTemplates:a.json", kOpen_Read, pStream.GetAddressOf()), S_OK);
  char text[4] = {};
  uint32_t uRead = 0;
  pStream->Read(text, 3, &uRead);
  EXPECT_EQ(std::string(text, uRead), "{}");
  pStream = nullptr;
  QebSetDefaultFileSystem(pFiles);
  pFiles->Release();
  fs::remove_all(root);
}

TEST_F(RandomLandscapeGeneratorTest, TheTickCounterStopsAtItsMaximum) {
  struct CounterAtTheEnd : RandomLandscapeGenerator {
    CounterAtTheEnd() { m_uTicksSinceGenerate = 0xFFFFFFFEu; }
  };
  m_pService = nullptr;
  QebPtr<CounterAtTheEnd> pService = new CounterAtTheEnd;
  pService->LogicalUpdate(0.0f);
  EXPECT_EQ(pService->GetTicksSinceGenerate(), 0xFFFFFFFFu);
  pService->LogicalUpdate(0.0f);
  EXPECT_EQ(pService->GetTicksSinceGenerate(), 0xFFFFFFFFu);
}

TEST_F(RandomLandscapeGeneratorTest, AGenerationLightsEveryDeviceUntilTheGeneratorIsIdle) {
  // Without a lighting device nothing starts.
  m_pService->StartRandom();
  EXPECT_FALSE(m_pService->IsLightingOn());
  m_pService->Cancel();
  for (int i = 0; i < 3; ++i) Frame();

  test_support::RecordingLightingLibrary lighting;
  ChromaMan* pChroma = ChromaMan::Create();
  ASSERT_NE(pChroma, nullptr);
  ReadyGenerator();
  Generator().SetTheme("Jungle");  // the theme list's own name
  Generator().Update();
  m_pService->StartFromRules(Rules("1"));
  ASSERT_TRUE(m_pService->IsLightingOn());
  ASSERT_EQ(pChroma->GetPendingCount(), 3);
  const int32_t aiTargets[] = {ChromaHardwareData::kKeyboardArray, ChromaHardwareData::kMouseLEDs,
                               ChromaHardwareData::kMouseMatStrip};
  for (int32_t i = 0; i < 3; ++i) {
    const ChromaEffect* pEffect = pChroma->FindEffect(i);
    ASSERT_NE(pEffect, nullptr);
    EXPECT_EQ(pEffect->GetDescription()->GetKind(), ChromaEffectData::kRandomColors);
    EXPECT_EQ(pEffect->GetDescription()->GetLayer(), 7);
    EXPECT_FLOAT_EQ(static_cast<const ChromaRandomColorsData*>(pEffect->GetDescription())->m_Interval, 0.05f);
    EXPECT_EQ(pEffect->GetTarget()->GetKind(), aiTargets[i]);
  }
  // A second start while the show runs adds nothing.
  m_pService->StartFromRules(Rules("1"));
  EXPECT_EQ(pChroma->GetPendingCount(), 3);
  pChroma->Update(1.0f / 60.0f);
  EXPECT_EQ(pChroma->GetActiveCount(), 3);
  // While requests are pending the show goes on; once served and idle the
  // effects are removed.
  m_pService->LogicalUpdate(0.0f);
  EXPECT_TRUE(m_pService->IsLightingOn());
  for (int i = 0; i < 10 && m_pService->CheckGeneratorState(); ++i) Frame();
  ASSERT_FALSE(m_pService->CheckGeneratorState());
  m_pService->LogicalUpdate(0.0f);
  EXPECT_FALSE(m_pService->IsLightingOn());
  pChroma->Update(1.0f / 60.0f);
  EXPECT_EQ(pChroma->GetActiveCount(), 0);
  ChromaMan::Destroy();
}

}  // namespace
