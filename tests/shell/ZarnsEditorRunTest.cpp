// The program in its user editor run mode ("/RUNMODE:USER_EDITOR"), as
// `zarns` runs: the editor part sets up its world tools, the editor window
// opens, its commands open a world file ("/EDITWORLD:") and save it
// ("/SAVEWORLD:"), the world-info dock shows the opened world, clicks on
// the 3-D view ("/EDITORCLICK:") select what it shows there, and the run
// ends by itself. A world file that cannot be opened stops the run with its
// path named and nothing written.
#include <gtest/gtest.h>
#include <json/json.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/shell/GoldenPicture.h"
#include "tests/shell/ZarnsProcessSupport.h"
#include "tests/support/XvfbServer.h"

namespace {

namespace fs = std::filesystem;
using zarnstest::RunResult;
using zarnstest::ScratchData;

std::string EditorFileText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

Json::Value EditorFileJson(const fs::path& path) {
  Json::Value value;
  std::istringstream in(EditorFileText(path));
  Json::CharReaderBuilder builder;
  std::string strErrors;
  EXPECT_TRUE(Json::parseFromStream(builder, in, &value, &strErrors)) << path << ": " << strErrors;
  return value;
}

bool EditorSays(const RunResult& run, const std::string& strText) {
  return run.strOutput.find(strText) != std::string::npos;
}

RunResult RunEditorOn(const ScratchData& data, const std::vector<std::string>& env, const fs::path& open,
                      const fs::path& save, const std::vector<std::string>& more = {}) {
  std::vector<std::string> args = {"/RUNMODE:USER_EDITOR", "/EDITWORLD:" + open.string(),
                                   "/SAVEWORLD:" + save.string()};
  args.insert(args.end(), more.begin(), more.end());
  return data.Run(args, env, 120.0);
}

TEST(ZarnsEditorRunTest, TheUserEditorOpensAWorldSavesItAndEnds) {
  test_support::XvfbServer server;
  std::vector<std::string> env;
  if (server.IsRunning()) env = {"QT_QPA_PLATFORM=xcb", "DISPLAY=" + server.GetDisplay(), "WAYLAND_DISPLAY"};
  ScratchData data("editor_round_trip", ScratchData::Copy::kHardLinks);
  const fs::path source = data.Data() / "UIData" / "worlds" / "IslandWorld.wld";
  const fs::path first = data.Root() / "saved" / "First.wld";
  const fs::path second = data.Root() / "saved" / "Second.wld";
  fs::create_directories(first.parent_path());
  const std::string strSourceBefore = EditorFileText(source);

  const RunResult run = RunEditorOn(data, env, source, first);
  ASSERT_FALSE(run.bHung) << run.strOutput;
  EXPECT_EQ(run.iExitCode, 0) << run.strOutput;
  for (const char* pszLine :
       {"run mode 2", "loading and parsing matchspec meta-data",
        "parsing metadata from data_dir:/TreeViewDefs_Setup.txt", "parsing metadata from data_dir:/PresetTypes.txt",
        "parsing metadata from data_dir:/PropertyViewDefs.txt",
        "The editor's world tools are set up (world mode 1)",
        "The store is not running: nothing can be published", "It's alive!!!",
        "The editor window \"Zarns PQX World Editor - Untitled\" is shown", "The editor opened the world file",
        "The editor saved the world file", "Clean shutdown"})
    EXPECT_TRUE(EditorSays(run, pszLine)) << pszLine << "\n" << run.strOutput;
  // The world-info dock, in the window once it is shown, shows the world
  // the window opens in the user editor's four rows.
  const size_t uWindow = run.strOutput.find("is shown");
  const size_t uShown = run.strOutput.find("WE_WorldInfoView: world ", uWindow == std::string::npos ? 0 : uWindow);
  ASSERT_NE(uShown, std::string::npos) << run.strOutput;
  EXPECT_NE(run.strOutput.find("shown in 4 rows: Name, Description, Theme, Is Cavern", uShown), std::string::npos)
      << run.strOutput.substr(uShown, 200);
  EXPECT_FALSE(EditorSays(run, "Problem Initialising the Editor")) << run.strOutput;
  EXPECT_FALSE(EditorSays(run, "Unable to load Match Spec file")) << run.strOutput;
  EXPECT_FALSE(EditorSays(run, "is skipped")) << run.strOutput;  // the shipped metadata is whole
  EXPECT_FALSE(EditorSays(run, "the editor shows their keys")) << run.strOutput;
  if (server.IsRunning()) {
    EXPECT_TRUE(EditorSays(run, "Qt started on platform \"xcb\"")) << run.strOutput;
  }
  ASSERT_TRUE(fs::exists(first)) << run.strOutput;
  EXPECT_EQ(EditorFileText(source), strSourceBefore) << "the opened world changed";

  const Json::Value original = EditorFileJson(source);
  const Json::Value written = EditorFileJson(first);
  const Json::Value& application = written["World"]["application"];
  EXPECT_EQ(application.getMemberNames(), (std::vector<std::string>{"title", "version"}));
  EXPECT_EQ(application["title"].asString(), "Zarns PQX World Editor File");
  EXPECT_TRUE(application["version"].isInt());
  EXPECT_EQ(application["version"].asInt(), 1);
  // The rest of the file is kept as it was opened; the level set-up is the
  // one opened, written out whole by the editor's level data.
  for (const char* pszMember : {"Master", "EventSystem"})
    EXPECT_EQ(written[pszMember], original[pszMember]) << pszMember;
  ASSERT_TRUE(written["MatchSpec"].isString());
  const std::string strSetUp = written["MatchSpec"].asString();
  EXPECT_EQ(strSetUp.rfind("g_Ms = MatchSpec\r\n", 0), 0u) << strSetUp.substr(0, 200);
  for (const char* pszValue : {"Value = \"Custom Match\";", "Value = \"Red Team\";", "Value = \"Boggy\";"})
    EXPECT_NE(strSetUp.find(pszValue), std::string::npos) << pszValue;
  EXPECT_EQ(written["World"]["system"], original["World"]["system"]);
  EXPECT_TRUE(written["World"]["scenegraph"].isObject());
  // Every node of the island came through the open: its land and its hut,
  // with their names and resources.
  const Json::Value& graph = original["World"]["scenegraph"];
  for (const std::string& strNode : graph.getMemberNames()) {
    if (!graph[strNode].isObject()) continue;
    const Json::Value& base = graph[strNode]["WS_SGNodeBase"];
    const Json::Value& saved = written["World"]["scenegraph"][strNode]["WS_SGNodeBase"];
    EXPECT_EQ(saved["m_Name"], base["m_Name"]) << strNode;
    EXPECT_EQ(saved["m_ResID"], base["m_ResID"]) << strNode;
  }
  EXPECT_FALSE(EditorSays(run, "doesn't exist in this user workspace")) << run.strOutput;
  EXPECT_FALSE(EditorSays(run, "Problem Loading")) << run.strOutput;
  // The island's sea keeps its waves through the editor.
  ASSERT_TRUE(original["World"]["WS_Environment"].isObject());
  EXPECT_EQ(written["World"]["WS_Environment"], original["World"]["WS_Environment"]);
  // A run that takes no picture is a person's: its waves go by the clock.
  EXPECT_FALSE(EditorSays(run, "steps the water's waves")) << run.strOutput;

  // The rest of "World" is the world system's own output: the saved world,
  // opened and saved again, is the same file (a repeatable run this time,
  // whose waves step by the view's frames).
  const RunResult again = RunEditorOn(data, env, first, second, {"/FIXEDSTEP"});
  ASSERT_FALSE(again.bHung) << again.strOutput;
  EXPECT_EQ(again.iExitCode, 0) << again.strOutput;
  EXPECT_TRUE(EditorSays(again, "The editor's view steps the water's waves by its frames"))
      << again.strOutput;
  EXPECT_FALSE(EditorSays(again, "version inconsistency")) << again.strOutput;
  EXPECT_EQ(EditorFileText(second), EditorFileText(first));
}

// The window as the user first sees it with the island opened: the
// world-info dock with the world's rows beside the 3-D view, compared with
// its golden picture.
TEST(ZarnsEditorRunTest, TheWindowShowsTheOpenedWorld) {
  test_support::XvfbServer server;
  if (!server.IsRunning()) GTEST_SKIP() << "no X server (Xvfb) to show the window on";
  const std::vector<std::string> env = {"QT_QPA_PLATFORM=xcb", "DISPLAY=" + server.GetDisplay(), "WAYLAND_DISPLAY",
                                        "LIBGL_ALWAYS_SOFTWARE=1"};
  ScratchData data("editor_window_picture", ScratchData::Copy::kHardLinks);
  const fs::path picture = data.Root() / "EditorWindow.png";
  const fs::path saved = data.Root() / "Saved.wld";
  const RunResult run =
      data.Run({"/RUNMODE:USER_EDITOR", "/EDITWORLD:" + (data.Data() / "UIData" / "worlds" / "IslandWorld.wld").string(),
                "/EDITORPICTURE:" + picture.string(), "/SAVEWORLD:" + saved.string()},
               env, 120.0);
  ASSERT_FALSE(run.bHung) << run.strOutput;
  EXPECT_EQ(run.iExitCode, 0) << run.strOutput;
  EXPECT_TRUE(EditorSays(run, "The editor wrote a picture of its window")) << run.strOutput;
  // The picture is taken after the open and before the save.
  EXPECT_LT(run.strOutput.find("The editor opened the world file"), run.strOutput.find("wrote a picture"));
  EXPECT_LT(run.strOutput.find("wrote a picture"), run.strOutput.find("The editor saved the world file"));
  ASSERT_TRUE(fs::exists(picture)) << run.strOutput;
  goldentest::ExpectGoldenPicture(picture, "EditorWindowIslandWorld.png", "editor window", 8, 0.005);
  // The island's sea moves; a picture's waves stand where the view's frames
  // put them, 1/60 s a frame from a second in, whatever the wall clock read.
  EXPECT_LT(run.strOutput.find("steps the water's waves by its frames"),
            run.strOutput.find("wrote a picture"))
      << run.strOutput;
  const size_t uWaves = run.strOutput.find("The editor's picture has the waves at ");
  ASSERT_NE(uWaves, std::string::npos) << run.strOutput;
  unsigned long long uMs = 0;
  unsigned int uFrames = 0;
  ASSERT_EQ(std::sscanf(run.strOutput.c_str() + uWaves,
                        "The editor's picture has the waves at %llu ms, %u frames", &uMs, &uFrames),
            2)
      << run.strOutput.substr(uWaves, 120);
  EXPECT_GE(uFrames, 1u) << "the picture drew no frame of the view";
  EXPECT_EQ(uMs, 1000u + uFrames * 1000ull / 60u) << uFrames << " frames";

  // A picture that cannot be written stops the run with the path named.
  const fs::path nowhere = data.Root() / "missing-folder" / "Picture.png";
  const RunResult refused = data.Run({"/RUNMODE:USER_EDITOR", "/EDITORPICTURE:" + nowhere.string(),
                                      "/SAVEWORLD:" + saved.string()},
                                     env, 120.0);
  ASSERT_FALSE(refused.bHung) << refused.strOutput;
  EXPECT_NE(refused.iExitCode, 0) << refused.strOutput;
  EXPECT_TRUE(EditorSays(refused, "could not write a picture of its window to \"" + nowhere.string() + "\""))
      << refused.strOutput;
}

// A person's clicks on the 3-D view pick what it shows there: the island's
// hut is a prefab building, so a click on its wall selects the prefab node,
// not the picture inside it; a click on the land selects that texture; a
// click on the sky finds nothing and leaves nothing selected. Each of a
// click's two picks (press and release) answers, and each writes its
// picture into the user's debug folder, never the working directory.
TEST(ZarnsEditorRunTest, ClicksOnTheViewSelectWhatItShowsThere) {
  test_support::XvfbServer server;
  if (!server.IsRunning()) GTEST_SKIP() << "no X server (Xvfb) to show the window on";
  const std::vector<std::string> env = {"QT_QPA_PLATFORM=xcb", "DISPLAY=" + server.GetDisplay(), "WAYLAND_DISPLAY",
                                        "LIBGL_ALWAYS_SOFTWARE=1"};
  ScratchData data("editor_clicks", ScratchData::Copy::kHardLinks);
  const fs::path saved = data.Root() / "Saved.wld";
  const fs::path debugPicture = data.User() / "zarns" / "Debug" / "DEBUG_MOUSE_SELECTION.bmp";
  const fs::path strayPicture = fs::current_path() / "DEBUG_MOUSE_SELECTION.bmp";
  fs::remove(strayPicture);
  // The hut's walls, the land under it, the sky far to the left.
  const RunResult run = data.Run({"/RUNMODE:USER_EDITOR",
                                  "/EDITWORLD:" + (data.Data() / "UIData" / "worlds" / "IslandWorld.wld").string(),
                                  "/EDITORCLICK:1150,-60", "/EDITORCLICK:800,-200", "/EDITORCLICK:-3000,1500",
                                  "/SAVEWORLD:" + saved.string()},
                                 env, 120.0);
  ASSERT_FALSE(run.bHung) << run.strOutput;
  EXPECT_EQ(run.iExitCode, 0) << run.strOutput;
  EXPECT_TRUE(EditorSays(run, "The editor saved the world file")) << run.strOutput;

  // Each click's place in the view, then what its two picks found, in order.
  struct Click {
    const char* pszWorld;
    const char* pszFound;
    int iSelected;
  } const kClicks[] = {
      {"(1150, -60)", "\"IslandHut\"", 1},  // the prefab, not its "HutWalls"
      {"(800, -200)", "\"IslandLand\"", 1},
      {"(-3000, 1500)", "nothing", 0},
  };
  size_t uAt = run.strOutput.find("The editor opened the world file");
  ASSERT_NE(uAt, std::string::npos) << run.strOutput;
  int iLastX = -1;
  int iLastY = -1;
  for (const Click& click : kClicks) {
    const std::string strClick = std::string("A click at the world point ") + click.pszWorld + ", the view position (";
    uAt = run.strOutput.find(strClick, uAt);
    ASSERT_NE(uAt, std::string::npos) << strClick << "\n" << run.strOutput;
    ASSERT_EQ(std::sscanf(run.strOutput.c_str() + uAt + strClick.size(), "%d, %d", &iLastX, &iLastY), 2);
    const std::string strPick = "The pick at (" + std::to_string(iLastX) + ", " + std::to_string(iLastY) +
                                ") found " + click.pszFound + "; " + std::to_string(click.iSelected) +
                                " node(s) selected";
    for (const char* pszButton : {"press", "release"}) {
      uAt = run.strOutput.find(strPick, uAt);
      ASSERT_NE(uAt, std::string::npos) << pszButton << ": " << strPick << "\n" << run.strOutput;
      ++uAt;
    }
  }
  // The editor's own passes read whole (a check of the game's script that
  // fails after them is reported as such, not as their text).
  EXPECT_FALSE(EditorSays(run, "EditorSceneScript.xss: the definition at")) << run.strOutput;
  EXPECT_FALSE(EditorSays(run, "HutWalls")) << run.strOutput;
  EXPECT_FALSE(EditorSays(run, "gave no answer")) << run.strOutput;

  // The last pick's picture, in the user's debug folder: the nodes in their
  // key colours (blue 255) over a clear background, the sky's pixel marked.
  EXPECT_FALSE(fs::exists(strayPicture)) << "the picture went to the working directory";
  ASSERT_TRUE(fs::exists(debugPicture)) << run.strOutput;
  const std::string strBmp = EditorFileText(debugPicture);
  ASSERT_GE(strBmp.size(), 54u);
  uint32_t uWidth = 0;
  uint32_t uHeight = 0;
  std::memcpy(&uWidth, strBmp.data() + 18, 4);
  std::memcpy(&uHeight, strBmp.data() + 22, 4);
  ASSERT_EQ(strBmp.size(), 54u + static_cast<size_t>(uWidth) * uHeight * 4u);
  ASSERT_LT(static_cast<uint32_t>(iLastX), uWidth);
  ASSERT_LE(static_cast<uint32_t>(iLastY), uHeight);
  const auto pixel = [&](uint32_t x, uint32_t yFromBottom) {
    return reinterpret_cast<const uint8_t*>(strBmp.data() + 54 + (static_cast<size_t>(yFromBottom) * uWidth + x) * 4);
  };
  const uint8_t* pMarked = pixel(static_cast<uint32_t>(iLastX), uHeight - static_cast<uint32_t>(iLastY));
  EXPECT_EQ(pMarked[0] & pMarked[1] & pMarked[2] & pMarked[3], 254);
  size_t uKeyed = 0;
  for (uint32_t y = 0; y < uHeight; ++y)
    for (uint32_t x = 0; x < uWidth; ++x) uKeyed += pixel(x, y)[2] == 255 ? 1u : 0u;
  // The island covers about 110 x 20 pixels of the view.
  EXPECT_GT(uKeyed, 1000u);
  EXPECT_LT(uKeyed, 20000u);
}

// A click that names no world point, or one the view does not show, stops
// the run and says so.
TEST(ZarnsEditorRunTest, AClickThatIsNoPointOfTheViewStopsTheRun) {
  test_support::XvfbServer server;
  std::vector<std::string> env;
  if (server.IsRunning()) env = {"QT_QPA_PLATFORM=xcb", "DISPLAY=" + server.GetDisplay(), "WAYLAND_DISPLAY",
                                 "LIBGL_ALWAYS_SOFTWARE=1"};
  ScratchData data("editor_bad_clicks", ScratchData::Copy::kHardLinks);
  const fs::path saved = data.Root() / "Saved.wld";
  struct Case {
    const char* pszClick;
    const char* pszSaid;
    bool bNeedsTheView;  // read only once the view draws, in a window
  } const kCases[] = {
      {"1,2,3", "The editor's click \"1,2,3\" is not a world point x,y", false},
      {"north,0", "The editor's click \"north,0\" is not a world point x,y", false},
      {"99999,0", "The world point (99999, 0) is not in the view", true},
  };
  for (const Case& c : kCases) {
    if (c.bNeedsTheView && !server.IsRunning()) continue;
    const RunResult run = data.Run({"/RUNMODE:USER_EDITOR", std::string("/EDITORCLICK:") + c.pszClick,
                                    "/SAVEWORLD:" + saved.string()},
                                   env, 120.0);
    EXPECT_FALSE(run.bHung) << c.pszClick << "\n" << run.strOutput;
    EXPECT_NE(run.iExitCode, 0) << c.pszClick << "\n" << run.strOutput;
    EXPECT_LT(run.iExitCode, 128) << c.pszClick << ": ended by a signal\n" << run.strOutput;
    EXPECT_TRUE(EditorSays(run, c.pszSaid)) << c.pszClick << "\n" << run.strOutput;
    EXPECT_FALSE(fs::exists(saved)) << c.pszClick;
  }
}

TEST(ZarnsEditorRunTest, AWorldFileThatCannotBeOpenedStopsTheRunWithItsName) {
  ScratchData data("editor_bad_world", ScratchData::Copy::kHardLinks);
  const std::string strGood = EditorFileText(data.Data() / "UIData" / "worlds" / "IslandWorld.wld");
  struct Case {
    const char* pszCase;
    const char* pszFile;
    std::string strBytes;  // none: nothing made
    bool bFolder;
  } const kCases[] = {
      {"missing", "Missing.wld", "", false},
      {"a folder", "Folder.wld", "", true},
      {"empty", "Empty.wld", "", false},
      {"not JSON", "Noise.wld", zarnstest::RandomBytes(3000, 11), false},
      {"truncated", "Truncated.wld", strGood.substr(0, strGood.size() / 2), false},
      {"a list", "List.wld", "[1, 2, 3]", false},
      {"World not an object", "WorldText.wld", R"({"Master": {"Version": 1}, "World": "island"})", false},
      {"another format version", "Version2.wld", R"({"Master": {"Version": 2}, "World": {}})", false},
      {"no format version", "NoMaster.wld", R"({"World": {}})", false},
  };
  for (const Case& c : kCases) {
    const fs::path file = data.Root() / c.pszFile;
    if (c.bFolder)
      fs::create_directories(file);
    else if (std::string(c.pszCase) != "missing")
      std::ofstream(file, std::ios::binary) << c.strBytes;
    const fs::path save = data.Root() / (std::string("Saved") + c.pszFile);
    // Off screen: no box waits for somebody to close it.
    const RunResult run = RunEditorOn(data, {}, file, save);
    EXPECT_FALSE(run.bHung) << c.pszCase << "\n" << run.strOutput;
    EXPECT_NE(run.iExitCode, 0) << c.pszCase << "\n" << run.strOutput;
    EXPECT_LT(run.iExitCode, 128) << c.pszCase << ": ended by a signal\n" << run.strOutput;
    EXPECT_TRUE(EditorSays(run, "[" + file.string() + "]")) << c.pszCase << "\n"
                                                                           << run.strOutput;
    EXPECT_TRUE(EditorSays(run, "Problem Initialising the Editor")) << c.pszCase;
    EXPECT_FALSE(fs::exists(save)) << c.pszCase;
  }
}

// The editor cannot work without the metadata that describes a level
// set-up: with one of its files gone, the start stops and says why.
TEST(ZarnsEditorRunTest, MissingSetUpMetadataStopsTheEditorsStart) {
  ScratchData data("editor_no_metadata", ScratchData::Copy::kHardLinks);
  const fs::path source = data.Data() / "UIData" / "worlds" / "IslandWorld.wld";
  const fs::path save = data.Root() / "Saved.wld";
  ASSERT_TRUE(fs::remove(data.Data() / "UIData" / "system" / "TreeViewDefs_Setup.txt"));
  const RunResult run = RunEditorOn(data, {}, source, save);
  EXPECT_FALSE(run.bHung) << run.strOutput;
  EXPECT_NE(run.iExitCode, 0) << run.strOutput;
  EXPECT_LT(run.iExitCode, 128) << "ended by a signal\n" << run.strOutput;
  EXPECT_TRUE(EditorSays(run, "Cannot Initialise the Editor --> Level (Match Spec) Metadata Loading Issue"))
      << run.strOutput;
  EXPECT_TRUE(EditorSays(run, "TreeViewDefs_Setup.txt")) << run.strOutput;
  EXPECT_FALSE(EditorSays(run, "parsing metadata from")) << run.strOutput;
  EXPECT_FALSE(fs::exists(save));
}

}  // namespace
