#include <gtest/gtest.h>

#include "game/app/GameApp.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "shell/QtShell_Game.h"
#include "tests/qeb/qebhelp/AppTestSupport.h"

TEST(QtShellGameTest, AGameApplicationThatCannotStartFailsTheGamePart) {
  apptest::RegisterClassesOnce();
  QebAssertCapture asserts;
  QtShell_Game game;
  // No render manager: the engine would run half started.
  EXPECT_FALSE(game.Initialise(0, nullptr, 0));
  EXPECT_FALSE(game.IsInitialised());
  EXPECT_EQ(game.GetGameApp(), nullptr);
  EXPECT_EQ(GameApp::GetInstance(), nullptr);
  EXPECT_TRUE(game.Frame());  // nothing to run
  game.Shutdown();
}

TEST(QtShellGameTest, RunModesMapToTheWorldSystemsModes) {
  EXPECT_EQ(QtShell_Game::WorldSystemRunMode(0), 2);
  EXPECT_EQ(QtShell_Game::WorldSystemRunMode(1), 3);
  EXPECT_EQ(QtShell_Game::WorldSystemRunMode(3), 3);
  QebAssertCapture asserts;
  EXPECT_EQ(QtShell_Game::WorldSystemRunMode(9), 3);
  EXPECT_GE(asserts.Count(), 1u);  // reported (the critical log line may report too)
}

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "common/ui/cVUZ_InfoLog.h"
#include "common/worldsystem/WS_System.h"
#include "shell/QtShell_App.h"
#include "common/ui/cVI2_RFlowSystem.h"
#include "shell/QtShell_Logging.h"
#include "tests/shell/ShellProgramRun.h"

namespace {

// Runs the whole program headless on a copy of the data folder whose
// configuration ends the run after the given seconds, with the UI flow
// file's text given; answers the exit code and the log.
constexpr const char* kScratch = "shellgame_data";
int RunProgram(const std::string& strFlow, const char* pszSeconds, std::string& strLog) {
  return shelltest::RunProgramOnDataCopy(kScratch, pszSeconds, strFlow.c_str(), strLog);
}

// Whether the texts appear in the log in this order.
::testing::AssertionResult InOrder(const std::string& strLog, const std::vector<std::string>& texts) {
  size_t uAt = 0;
  for (const std::string& strText : texts) {
    const size_t uFound = strLog.find(strText, uAt);
    if (uFound == std::string::npos)
      return ::testing::AssertionFailure() << "missing or out of order: " << strText;
    uAt = uFound + strText.size();
  }
  return ::testing::AssertionSuccess();
}

// Each start-up runs in a process of its own: the engine starts once per
// process. The child reports whether the log held the texts in order and
// exits with the program's code.
// A start-up that succeeds runs on for kStartUpRunTicks logic steps (two
// seconds of the program's time, however slow the machine) before its exit.
constexpr uint32_t kStartUpRunTicks = 120;
void RunAndCheck(const std::string& strFlow, const char* pszSeconds, const std::vector<std::string>& texts) {
  std::string strLog;
  shelltest::InstallExitAfterTicks(kStartUpRunTicks);
  const int iExit = RunProgram(strFlow, pszSeconds, strLog);
  const ::testing::AssertionResult order = InOrder(strLog, texts);
  // The game application gave the world system its game time.
  const WS_System* pWorld = WS_System::PeekInstance();
  const bool bTimeSource = pWorld && pWorld->GetAbsoluteTimeProvider() != nullptr;
  // The shell told the game application the desktop's mode.
  const GameApp::DesktopDisplayMode& desktop = GameApp::GetDesktopDisplayMode();
  const bool bDesktop = desktop.bValid && desktop.iWidth > 0 && desktop.iHeight > 0;
  // The UI start-up opened its info log in the user's data folder (the
  // run's own: the test's is back in place by now, and other test programs
  // share it), and left the working folder alone.
  const bool bInfoLog = std::filesystem::is_regular_file(shelltest::RunUserFolder(kScratch) /
                                                         cVUZ_InfoLog::kProgramFolder / cVUZ_InfoLog::kFileName) &&
                        !std::filesystem::exists(cVUZ_InfoLog::kFileName);
  // The task manager's logic tick ran the 2-D system, which ran the flow.
  const bool bUITicks = gRFlowSystem.GetUpdateCount() > 0;
  std::fprintf(stderr, "%s %s %s %s %s\n", order ? "ORDER-OK" : order.message(),
               bTimeSource ? "TIME-SOURCE" : "NO-TIME-SOURCE", bDesktop ? "DESKTOP" : "NO-DESKTOP",
               bInfoLog ? "INFO-LOG" : "NO-INFO-LOG", bUITicks ? "UI-TICKS" : "NO-UI-TICKS");
  std::fflush(stderr);
  std::_Exit(iExit);
}

TEST(QtShellGameStartUpTest, EngineSupportUIWorldAndBootBundlesComeInTheirOrder) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::vector<std::string> texts = {
      // Engine support: name table, callbacks, start-up bundles, shader library.
      "The name table WSBundles:/BundleStrings.qeb loaded: 25 callback names",
      "The bundle WSBundles:/WorldSystem.bdl loaded: 33 resources",
      // The match's bundle: its own entries, its effects and a mesh for every
      // row of its family tables (the equipment's with the repelling
      // magnets' and the batteries' sparks, the giblets', the 45 of the
      // vehicles and the 5 of the crates) and the court's culled model.
      "The bundle WSBundles:/In-Game.bdl loaded: 317 resources",
      "The shader program library WSBundles:/ShaderProgLibrary.qeb loaded: 32 programs",
      // The game application started the event system.
      "ES_System: its debug overlay (\"?ESDebug\") draws into UIPass:PPL_NEWGUI_1",
      // The game part: the UI after the game application, then the world.
      "Setting Root to [ root:/UIData/ ]",
      // The archive's twelve pictures and pages (the legal, loading and
      // level pictures), and the weapon icons' and the UI art's 6 pages,
      // 276 icons, 45 pictures and their list by id.
      "Mounted the UI archive wadsystem:uidata_0.wad: 345 files",
      "The UI resource list uidata:/system/ui_reslist.txt was read",
      "The icon list uidata:/system/ui_iconlist.txt was read",
      "UI flow graph uidata:/system/system.flw: 2 items",
      // Its resources come from the mounted UI archive's alias.
      "The world resources read from the archives under uidata:",
      "The destruction passes draw into the logical display after each logic tick",
      // The game flow's first boot bundles go to the resource manager, in the
      // order of their flags 0x2, 0x40000, 0x20000.
      "The boot bundle bootBundles:/Startup.bdl loaded: 1 resources",
      "The boot bundle bootBundles:/Core.bdl loaded: 21 resources",
      "The boot bundle bootBundles:/Font.bdl loaded: 1 resources",
      "Clean shutdown",
  };
  EXPECT_EXIT(RunAndCheck(R"({"system": {"version": 1.0, "loopMax": 2},
                              "list": {"0": {"m_id": 655556609}, "1": {"m_id": 655425538}}})",
                          "2", texts),
              ::testing::ExitedWithCode(0), "ORDER-OK TIME-SOURCE DESKTOP INFO-LOG UI-TICKS");
}

// Runs the program on the data folder's own flow file and reports whether
// the log held the texts in order.
void RunDataFlowAndCheck(const char* pszSeconds, const std::vector<std::string>& texts) {
  std::string strLog;
  shelltest::InstallExitAfterTicks(kStartUpRunTicks);
  const int iExit = shelltest::RunProgramOnDataCopy(kScratch, pszSeconds, nullptr, strLog);
  const ::testing::AssertionResult order = InOrder(strLog, texts);
  const bool bSceneFailed = strLog.find("Bad filename for loading a scene") != std::string::npos;
  std::fprintf(stderr, "%s %s\n", order ? "ORDER-OK" : order.message(), bSceneFailed ? "SCENE-FAILED" : "SCENE-OK");
  std::fflush(stderr);
  std::_Exit(iExit);
}

TEST(QtShellGameStartUpTest, TheBootEntersTheStartUpSceneOfTheDataFlow) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(RunDataFlowAndCheck("2", {"UI flow graph uidata:/system/system.flw: 81 items",
                                        "UI start-up scene: Legal",
                                        "The boot bundle bootBundles:/Startup.bdl loaded: 1 resources", "Clean shutdown"}),
              ::testing::ExitedWithCode(0), "ORDER-OK SCENE-OK");
}

TEST(QtShellGameStartUpTest, AFlowFileThatDoesNotLoadStopsTheStartUp) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(RunAndCheck(R"({"system": {"version": 2.0, "loopMax": 0}, "list": {}})", "0.2",
                          {"Problem Initialising the UI Flow System", "Scenefile is too new for this Game",
                           "WS_App::Initialise --> Problem Initialising the UI System",
                           "Problem Initialising the GameApp", "Bailing out!"}),
              ::testing::ExitedWithCode(1), "ORDER-OK");
}

}  // namespace

#include "qeb/xrm/XGraphicalResourceManager.h"

namespace {

TEST(QtShellGameBundleTest, TheGameFlowsBundlesBecomeRecordsOfTheResourceManager) {
  XGraphicalResourceManager* pGrm = QebGetGraphicalResourceManager();
  ASSERT_NE(pGrm, nullptr);
  QebAssertCapture asserts;
  const char* pszBundle = "nowhere:/Startup.bdl";
  EXPECT_TRUE(FAILED(QtShell_Game::LoadBundleAction(pszBundle)));  // no such file
  EXPECT_TRUE(pGrm->FindBundleRecord(pszBundle));                  // its record stays
  EXPECT_TRUE(FAILED(QtShell_Game::LoadBundleAction(pszBundle)));  // and refuses a second load
  EXPECT_EQ(QtShell_Game::UnloadBundleAction(pszBundle), 0);
  EXPECT_FALSE(pGrm->FindBundleRecord(pszBundle));
  EXPECT_EQ(QtShell_Game::UnloadBundleAction(pszBundle), E_FAIL);  // not loaded
  EXPECT_EQ(QtShell_Game::LoadBundleAction(nullptr), E_FAIL);
  pGrm->ReleaseResources();
}

}  // namespace

#include <lodepng.h>

namespace {

// The UI start-up on data with its fonts (DejaVu Sans under the seventeen
// faces' file names), a resource list naming one picture, or without its
// flow graph.
void RunUIDataAndCheck(bool bWithFlow, const std::vector<std::string>& texts) {
  std::string strLog;
  const int iExit = shelltest::RunProgramOnDataCopy(
      "shellui_data", "0.5", nullptr, strLog, [bWithFlow](const std::filesystem::path& root) {
        namespace fs = std::filesystem;
        const fs::path fonts = root / "UIData" / "ui_fonts";
        for (const char* pszFile : {"arial.ttf", "blitzkrieg nf.ttf", "pqx-serifbold.ttf", "duvuzizazaravu-virovud.ttf"})
          fs::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", fonts / pszFile,
                        fs::copy_options::overwrite_existing);
        fs::create_directories(root / "UIData" / "textures");
        std::vector<unsigned char> png;
        lodepng::encode(png, std::vector<unsigned char>(2 * 2 * 4, 200), 2, 2);
        lodepng::save_file(png, (root / "UIData" / "textures" / "dot.png").string());
        std::ofstream(root / "UIData" / "system" / "ui_reslist.txt") << "[DIR] textures/\n[TEXTURE] 5 dot.png\n";
        if (!bWithFlow) fs::remove(root / "UIData" / "system" / "system.flw");
      });
  const ::testing::AssertionResult order = InOrder(strLog, texts);
  const bool bListFailed = strLog.find("Problem Loading file list assets") != std::string::npos;
  std::fprintf(stderr, "%s %s\n", order ? "ORDER-OK" : order.message(), bListFailed ? "LIST-FAILED" : "LIST-OK");
  std::fflush(stderr);
  std::_Exit(iExit);
}

TEST(QtShellUIStartUpTest, TheSeventeenFontsRegisterAndTheResourceListLoads) {
  if (!std::filesystem::exists("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")) GTEST_SKIP() << "no DejaVu";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(RunUIDataAndCheck(true, {"17 of 17 UI fonts registered", "UI start-up scene: Legal", "Clean shutdown"}),
              ::testing::ExitedWithCode(0), "ORDER-OK LIST-OK");
}

TEST(QtShellUIStartUpTest, WithoutItsFlowGraphTheUIDoesNotStart) {
  if (!std::filesystem::exists("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")) GTEST_SKIP() << "no DejaVu";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(RunUIDataAndCheck(false, {"Problem Initialising the UI Flow System",
                                        "WS_App::Initialise --> Problem Initialising the UI System", "Bailing out!"}),
              ::testing::ExitedWithCode(1), "ORDER-OK LIST-OK");
}

}  // namespace

namespace {

// The three land-state pictures, each the world's 8192 x 4096 pixels as a
// 32-bit BMP.
constexpr const char* kLandStatePictures[] = {"FirstWorld_INPUT_COLLISION.bmp", "FirstWorld_COLLIDABLE_NEW.bmp",
                                              "FirstWorld_COLLIDABLE_OLD.bmp"};
constexpr uint64_t kLandStatePictureBytes = 54u + 8192u * 4096u * 4u;
std::filesystem::path g_LandStateDebugFolder;

// The dump is all this test looks at: the run quits a second of frames
// after the three pictures are whole, instead of playing on into the match.
bool LandStateDumped() {
  static unsigned s_uFramesSinceDumped = 0;
  if (s_uFramesSinceDumped == 0)
    for (const char* pszName : kLandStatePictures) {
      std::error_code error;
      if (std::filesystem::file_size(g_LandStateDebugFolder / pszName, error) != kLandStatePictureBytes || error)
        return false;
    }
  return ++s_uFramesSinceDumped > 60;
}

// The program with the option DumpLandState naming a picture: the match's
// baked world, once loaded, is written as the three land-state pictures
// into the user's debug folder (a scratch folder here), red where the land
// is solid.
void RunWithLandStateDumpAndCheck() {
  namespace fs = std::filesystem;
  // The run's own user data folder is the one the harness gives it, beside
  // its data copy.
  static fs::path s_Home;
  QtShell_App::SetQuitQuery(&LandStateDumped);
  std::string strLog;
  const int iExit = shelltest::RunProgramOnDataCopy(
      "shelldump_data", "12", nullptr, strLog, [](const fs::path& root) {
        s_Home = root.string() + "_user";
        g_LandStateDebugFolder = s_Home / "zarns" / "Debug";
        const fs::path options = root / "Scripts" / "GameOptions.txt";
        std::ifstream in(options);
        std::stringstream text;
        text << in.rdbuf();
        std::string strText = text.str();
        const std::string strLevel = "AutoLoadLevel = \"FirstWorld\";";
        const size_t uAt = strText.find(strLevel);
        if (uAt != std::string::npos)
          strText.insert(uAt + strLevel.size(), "\n    DumpLandState = \"../FirstWorld\";");
        std::ofstream(options, std::ios::trunc) << strText;
      });
  QtShell_App::SetQuitQuery(nullptr);
  std::string strMarks;
  if (strLog.find("FirstWorld_*.bmp' are in the user's debug folder") ==
      std::string::npos)
    strMarks += "NO-DUMP-LOG ";
  // The land the load counted.
  uint64_t uLand = 0;
  const size_t uLoaded = strLog.find("baked level '");
  const size_t uCount = uLoaded == std::string::npos ? uLoaded : strLog.find("loaded (", uLoaded);
  if (uCount != std::string::npos) uLand = std::strtoull(strLog.c_str() + uCount + 8, nullptr, 10);
  if (uLand == 0) strMarks += "NO-LAND-COUNT ";
  for (const char* pszName : kLandStatePictures) {
    const fs::path path = g_LandStateDebugFolder / pszName;
    std::error_code error;
    const uint64_t uSize = fs::file_size(path, error);
    if (error || uSize != kLandStatePictureBytes) {
      strMarks += std::string("BAD-FILE:") + pszName + " ";
      continue;
    }
    std::vector<uint8_t> bytes(uSize);
    std::ifstream(path, std::ios::binary).read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(uSize));
    uint64_t uRed = 0;
    for (size_t i = 54 + 2; i < bytes.size(); i += 4) uRed += bytes[i] == 254;
    // Every counted land pixel is solid (the grid lines come on top).
    if (bytes[0] != 'B' || bytes[1] != 'M' || uRed < uLand) strMarks += std::string("BAD-PICTURE:") + pszName + " ";
  }
  // The name's folder part was dropped: nothing beside the debug folder.
  if (fs::exists(s_Home / "zarns" / "FirstWorld_INPUT_COLLISION.bmp")) strMarks += "OUTSIDE ";
  fs::remove_all(s_Home);
  std::fprintf(stderr, "%s\n", strMarks.empty() ? "DUMPS-OK" : strMarks.c_str());
  std::fflush(stderr);
  std::_Exit(iExit);
}

TEST(QtShellGameStartUpTest, TheLandStateDumpOptionWritesTheLoadedWorldsPicturesToTheDebugFolder) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(RunWithLandStateDumpAndCheck(), ::testing::ExitedWithCode(0), "DUMPS-OK");
}

}  // namespace
