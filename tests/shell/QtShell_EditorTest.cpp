// The shell's editor part in process: the world system's mode by run mode,
// the world root, the world file header it reads and writes around the
// world system's serialisers, its failures, the publishing step and the
// editor's texts.
#include <gtest/gtest.h>
#include <json/json.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/eventsystem/ES_System.h"
#include "common/worldsystem/WSRM_System.h"
#include "common/worldsystem/WS_Report.h"
#include "common/worldsystem/WS_System.h"
#include "editor/WE_MSLevelData.h"
#include "editor/WE_MSLevelMetaData.h"
#include "editor/WE_UGCManager.h"
#include "qeb/stream/IXStorage.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebStorageAccess.h"
#include "shell/QtShell_CmdLine.h"
#include "shell/QtShell_Editor.h"
#include "tests/common/worldsystem/WSRM_TestSupport.h"
#include "tests/support/SourceData.h"

namespace {

std::vector<std::string>& EditorReports() {
  static std::vector<std::string> s_EditorReports;
  return s_EditorReports;
}

std::string EditorReportText() {
  std::string str;
  for (const std::string& strLine : EditorReports()) str += "\n" + strLine;
  return str;
}

// Catches the world system's report line for one test.
class EditorReportCapture {
 public:
  EditorReportCapture() : m_pfnPrevious(WS_GetReportCallback()) {
    EditorReports().clear();
    WS_SetReportCallback([](int32_t, const char* pszText) { EditorReports().push_back(pszText); });
  }
  ~EditorReportCapture() { WS_SetReportCallback(m_pfnPrevious); }
  bool Has(const std::string& strText) const {
    for (const std::string& str : EditorReports())
      if (str.find(strText) != std::string::npos) return true;
    return false;
  }

 private:
  WS_ReportCallback m_pfnPrevious;
};

Json::Value EditorJson(const char* pszText) {
  Json::Value value;
  Json::Reader().parse(pszText, value);
  return value;
}

// A data folder as "root:" with the world resource manager's system files.
class EditorDataFolder {
 public:
  EditorDataFolder() {
    m_Root.Write("UIData/system/wsthemes.thm", R"({"system": {"loopCount": 2}, "list": {
        "Theme_[1]": {"WSIDBase": {"m_ID": 131530753}, "WSRM_Theme": {"m_Name": "Farm"}}}})");
    m_Root.Write("UIData/system/system_reslist.txt", "[DOMAIN] UGC_Public\n");
    m_Root.Write("UIData/system/reslist.txt", "[DOMAIN] UGC_Public\n");
    // "root" as the program has it: a folder of the host, not bound to one
    // storage, so that the aliases the editor sets through it keep the
    // folder's absolute path.
    QebGetDefaultFileSystem()->AddAlias("root", (m_Root.folder.string() + "/").c_str(), nullptr);
    // The level set-up's metadata as the game ships it.
    for (const char* pszName : {"TreeViewDefs_Setup.txt", "PresetTypes.txt", "PropertyViewDefs.txt"}) {
      std::ifstream in(test_support::SourceDataFolder() + "/UIData/system/" + pszName, std::ios::binary);
      std::ostringstream text;
      text << in.rdbuf();
      m_Root.Write(std::string("UIData/system/") + pszName, text.str());
    }
  }
  std::string Path() const { return m_Root.folder.string(); }

 private:
  wsrmtest::AliasFolder m_Root{"root"};
};

// The world system the header is read around, set up to edit.
class QtShellEditorWorldTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(WS_System::GetInstance()->Initialise(1, ".", false)); }
};

}  // namespace

TEST(QtShellEditorTest, RunModesChooseTheWorldSystemsMode) {
  EditorReportCapture reports;
  QebAssertCapture asserts;
  EXPECT_EQ(QtShell_Editor::WorldSystemMode(QtShell_CmdLine::EDITOR_MODE), 1);
  EXPECT_EQ(QtShell_Editor::WorldSystemMode(QtShell_CmdLine::USER_EDITOR), 1);
  EXPECT_TRUE(EditorReports().empty());
  EXPECT_EQ(asserts.Count(), 0u);
  // The game mode is reported as the resource manager's error, and runs.
  EXPECT_EQ(QtShell_Editor::WorldSystemMode(QtShell_CmdLine::GAME_ONLY), 2);
  EXPECT_TRUE(reports.Has("Problem with the Mode Trying to initialise the World System for Game / Headless When "
                          "calling Editor Systems"));
  EXPECT_EQ(asserts.Count(), 1u);
  EXPECT_EQ(QtShell_Editor::WorldSystemMode(QtShell_CmdLine::BAKER_MODE), 1);
  EXPECT_TRUE(asserts.HasExpression("Missing or unsupported QtShell run mode!"));
  EXPECT_TRUE(reports.Has("Problem with the Mode for initialising the World Editor"));
}

TEST(QtShellEditorTest, AWorkingFolderThatDoesNotFitTheRootIsRefusedNotCut) {
  struct Case {
    size_t uLength;
    bool bTaken;
  } const kCases[] = {{1, true}, {259, true}, {260, false}, {4000, false}};
  for (const Case& c : kCases) {
    const std::string strDir = "/" + std::string(c.uLength - 1, 'd');
    std::string strRoot = "before";
    EXPECT_EQ(QtShell_Editor::TakeWorldRoot(strDir, strRoot), c.bTaken) << c.uLength;
    EXPECT_EQ(strRoot, c.bTaken ? strDir : "before") << c.uLength;
  }
  std::string strRoot;
  EXPECT_FALSE(QtShell_Editor::TakeWorldRoot("", strRoot));

  // The editor part stops at the world system's step with its own text.
  EditorReportCapture reports;
  QtShell_Editor editor;
  EXPECT_FALSE(editor.Initialise(QtShell_CmdLine::USER_EDITOR, "/" + std::string(300, 'x'), false));
  EXPECT_FALSE(editor.IsInitialised());
  EXPECT_EQ(editor.GetUGCManager(), nullptr);
}

TEST(QtShellEditorTest, AResourceManagerThatCannotStartFailsTheEditorPart) {
  QebAssertCapture asserts;
  EditorReportCapture reports;
  QtShell_Editor editor;
  // A folder without the world system's files.
  EXPECT_FALSE(editor.Initialise(QtShell_CmdLine::USER_EDITOR, "/nonexistent-editor-root", false));
  EXPECT_TRUE(reports.Has("Theme Manager Load Issue")) << EditorReportText();
  EXPECT_FALSE(editor.IsInitialised());
  EXPECT_EQ(editor.GetUGCManager(), nullptr);
  // What went before it is set up: the world system edits.
  EXPECT_EQ(WS_System::GetInstance()->GetRunMode(), 1);
  editor.Update();  // nothing to step
  WSRM_System::GetInstance()->Shutdown();
}

TEST(QtShellEditorTest, TheEditorRunModesSetUpTheWorldToolsOnceAndOneWorkshopManager) {
  const EditorDataFolder data;
  const std::string strData = data.Path();
  QebAssertCapture asserts;
  EditorReportCapture reports;
  {
    QtShell_Editor editor;
    ASSERT_TRUE(editor.Initialise(QtShell_CmdLine::USER_EDITOR, strData, false))
        << strData << EditorReportText();
    EXPECT_TRUE(editor.IsInitialised());
    EXPECT_EQ(WS_System::GetInstance()->GetRunMode(), 1);
    ASSERT_NE(ES_System::PeekInstance(), nullptr);
    EXPECT_TRUE(ES_System::PeekInstance()->IsInitialised());
    WSRM_System* pResources = WSRM_System::GetInstance();
    EXPECT_TRUE(pResources->IsInitialised());
    EXPECT_EQ(pResources->GetMode(), 2);
    EXPECT_TRUE(pResources->IsEditorRunMode());
    EXPECT_FALSE(pResources->GetManager(RM_TYPE_TEXTURE).GetLoadRawFirst());
    EXPECT_NE(pResources->GetManager(RM_TYPE_TEXTURE).GetPrepare(), nullptr);
    EXPECT_NE(pResources->GetManager(RM_TYPE_TEXTURE).GetCollision(), nullptr);
    // The level set-up's metadata is loaded and the set-up is the default.
    ASSERT_NE(WE_MSLevelMetaData::GetInstance()->GetRootItemDef(), nullptr);
    EXPECT_GT(WE_MSLevelMetaData::GetInstance()->GetRootItemDef()->GetChildCount(), 0);
    ASSERT_NE(WE_MSLevelData::GetInstance()->GetRootDatum().Get(), nullptr);
    EXPECT_STREQ(WE_MSLevelData::GetInstance()->GetRootDatum()->ToText().c_str(),
                 WE_MSLevelData::GetInstance()->GetDefault()->ToText().c_str());
    WE_UGCManager* pManager = editor.GetUGCManager();
    ASSERT_NE(pManager, nullptr);
    EXPECT_FALSE(pManager->IsReady());

    // A second start changes nothing.
    EXPECT_TRUE(editor.Initialise(QtShell_CmdLine::GAME_ONLY, "/elsewhere", true));
    EXPECT_EQ(editor.GetUGCManager(), pManager);
    EXPECT_EQ(WS_System::GetInstance()->GetRunMode(), 1);

    // One publishing step a pass of the shell's timer.
    const uint32_t uBefore = pManager->GetUpdateCount();
    editor.Update();
    editor.Update();
    EXPECT_EQ(pManager->GetUpdateCount(), uBefore + 2);

    editor.Shutdown();
    EXPECT_FALSE(editor.IsInitialised());
    EXPECT_EQ(WE_MSLevelMetaData::GetInstance()->GetRootItemDef(), nullptr);
    EXPECT_EQ(editor.GetUGCManager(), nullptr);
    EXPECT_EQ(ES_System::PeekInstance(), nullptr);
    EXPECT_FALSE(WSRM_System::GetInstance()->IsInitialised());
    EXPECT_FALSE(WS_System::GetInstance()->IsInitialised());
    editor.Update();  // after shut-down: nothing
  }
  // In the game run mode: warned, the world system runs, no workshop.
  {
    QtShell_Editor editor;
    EditorReports().clear();
    ASSERT_TRUE(editor.Initialise(QtShell_CmdLine::GAME_ONLY, strData, false));
    EXPECT_EQ(WS_System::GetInstance()->GetRunMode(), 2);
    EXPECT_TRUE(
        reports.Has("Problem with the Mode Trying to initialise the World System for Game / Headless"));
    EXPECT_EQ(editor.GetUGCManager(), nullptr);
    EXPECT_FALSE(WSRM_System::GetInstance()->IsEditorRunMode());
  }
  // Its destruction took the tools down.
  EXPECT_FALSE(WSRM_System::GetInstance()->IsInitialised());
}

TEST_F(QtShellEditorWorldTest, TheHeaderVersionIsReadWithDefaultOneAndOtherValuesOnlyWarn) {
  struct Case {
    const char* pszCase;
    const char* pszWorld;
    bool bMismatch;   // the two version lines
    bool bMalformed;  // the header's own line
  } const kCases[] = {
      {"no header", R"({"system": {"m_GridUnit": 32}, "scenegraph": {"nodeloop": 1}})", false, false},
      {"version 1", R"({"application": {"title": "x", "version": 1}, "scenegraph": {}})", false, false},
      {"version 1.0", R"({"application": {"version": 1.0}, "scenegraph": {}})", false, false},
      {"version 2", R"({"application": {"version": 2}, "scenegraph": {}})", true, false},
      {"version 0.5", R"({"application": {"version": 0.5}, "scenegraph": {}})", true, false},
      {"header text", R"({"application": "Zarns", "scenegraph": {}})", false, true},
      {"header list", R"({"application": [1], "scenegraph": {}})", false, true},
      {"header without version", R"({"application": {"title": "Zarns"}, "scenegraph": {}})", false, true},
      {"version text", R"({"application": {"version": "2"}, "scenegraph": {}})", false, true},
      {"header null", R"({"application": null, "scenegraph": {}})", false, true},
  };
  QtShell_Editor editor;
  for (const Case& c : kCases) {
    EditorReportCapture reports;
    QebAssertCapture asserts;
    EXPECT_TRUE(editor.ReadWorld(EditorJson(c.pszWorld))) << c.pszCase;
    EXPECT_EQ(reports.Has("Warning World File version inconsistency"), c.bMismatch) << c.pszCase;
    EXPECT_EQ(reports.Has("Warning World File application header"), c.bMalformed) << c.pszCase;
    EXPECT_EQ(EditorReports().empty(), !c.bMismatch && !c.bMalformed) << c.pszCase;
    EXPECT_EQ(asserts.Count(), 0u) << c.pszCase;
  }
  EditorReportCapture reports;
  // The level's node is read with the world system's loading flag raised.
  static bool s_bReadWhileLoading = false;
  s_bReadWhileLoading = false;
  WS_System::GetInstance()->SetNodeLoadNotify(
      [] { s_bReadWhileLoading = WS_System::GetInstance()->IsLoading(); });
  EXPECT_TRUE(editor.ReadWorld(EditorJson(R"({"application": {"version": 2}, "system": {"m_GridUnit": 16},
      "scenegraph": {"nodeloop": 2, "Node_[1]": {"WSIDBase": {"m_ID": 131792897}, "WS_SGNodeBase": {},
      "WS_SGNodeGroup": {}}}})")));
  WS_System::GetInstance()->SetNodeLoadNotify(nullptr);
  EXPECT_TRUE(s_bReadWhileLoading);
  EXPECT_TRUE(reports.Has("Current Version [1.000000] --> Loaded Version [2.000000]"));
  // It still loaded, and the world system's flag is down again.
  EXPECT_EQ(WS_System::GetInstance()->GetGridUnit(), 16);
  EXPECT_FALSE(WS_System::GetInstance()->IsLoading());
}

TEST_F(QtShellEditorWorldTest, TheWrittenHeaderHasExactlyTheTitleAndTheIntegerVersion) {
  QtShell_Editor editor;
  {
    // Not set up: refused, and the world is left alone.
    QebAssertCapture asserts;
    Json::Value world(Json::objectValue);
    EXPECT_FALSE(editor.WriteWorld(world));
    EXPECT_TRUE(asserts.HasExpression("m_bInitialised == true"));
    EXPECT_TRUE(world.empty());
  }
  const EditorDataFolder data;
  ASSERT_TRUE(editor.Initialise(QtShell_CmdLine::USER_EDITOR, data.Path(), false)) << EditorReportText();
  ASSERT_TRUE(editor.ReadWorld(EditorJson(R"({"application": {"title": "old", "version": 7, "extra": 1},
                                             "system": {"m_GridUnit": 48}, "scenegraph": {}})")));
  Json::Value world = EditorJson(R"({"application": {"stale": true}})");
  ASSERT_TRUE(editor.WriteWorld(world));
  const Json::Value& application = world["application"];
  ASSERT_TRUE(application.isObject());
  EXPECT_EQ(application.getMemberNames(), (std::vector<std::string>{"title", "version"}));
  EXPECT_EQ(application["title"].asString(), "Zarns PQX World Editor File");
  EXPECT_TRUE(application["version"].isInt());
  EXPECT_EQ(application["version"].asInt(), 1);
  // The rest is the world system's own output.
  Json::Value expected(Json::objectValue);
  ASSERT_TRUE(WS_System::GetInstance()->SerialiserOut(expected));
  world.removeMember("application");
  EXPECT_EQ(world, expected);
  EXPECT_EQ(world["system"]["m_GridUnit"].asInt(), 48);
  EXPECT_FALSE(WS_System::GetInstance()->IsLoading());
  editor.Shutdown();
}

TEST(QtShellEditorTest, EditorTextsTurnEachBackslashNIntoALineBreak) {
  // Keys without a text show as themselves.
  EXPECT_EQ(QtShell_Editor::GetEditorText("Line one\\nLine two"), QStringLiteral("Line one\nLine two"));
  EXPECT_EQ(QtShell_Editor::GetEditorText("\\n\\n"), QStringLiteral("\n\n"));
  EXPECT_EQ(QtShell_Editor::GetEditorText("a\\\\nb"), QStringLiteral("a\\\nb"));
  EXPECT_EQ(QtShell_Editor::GetEditorText("no\\tbreak\\"), QStringLiteral("no\\tbreak\\"));
  EXPECT_EQ(QtShell_Editor::GetEditorText(""), QString());
}
