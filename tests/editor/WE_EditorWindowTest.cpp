// The editor's main window on a real world system, with the offscreen
// platform: its form, menus and docks; the title and Save following the
// unsaved changes; the File commands on world files (member order and
// header, names taken from the path, refused versions, read-only targets,
// a load that fails part-way); closing with changes; baking refusals and
// the progress text.
#include <gtest/gtest.h>
#include <json/json.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QThread>
#include <QTimer>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "common/eventsystem/ES_System.h"
#include "common/worldsystem/WSRM_System.h"
#include "common/worldsystem/WS_RSGNodeTrigger.h"
#include "common/worldsystem/WS_RandomResourceManager.h"
#include "common/worldsystem/WS_SceneGraph.h"
#include "common/worldsystem/WS_Report.h"
#include "common/worldsystem/WS_System.h"
#include "editor/WE_EditorWindow.h"
#include "editor/WE_EnvironmentView.h"
#include "editor/WE_LogView.h"
#include "editor/WE_WorldInfoView.h"
#include "game/app/GameOptions.h"
#include "game/render/PostProcessor.h"
#include "common/worldsystem/WS_BakingStates.h"
#include "common/worldsystem/WS_CollisionManager.h"
#include "editor/WE_UndoState.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebStorageAccess.h"
#include "qeb/stream/IXStorage.h"
#include "qeb/stream/IXStream.h"
#include "game/app/BakedFile.h"
#include "shell/QtShell_Editor.h"
#include "shell/QtShell_Logging.h"
#include "tests/common/worldsystem/WS_RandomTestSupport.h"
#include "tests/editor/WE_BoxAnswerer.h"
#include "tests/editor/WE_MSTestSupport.h"
#include "tests/shell/ShellTestSupport.h"
#include "tests/support/SourceData.h"

namespace {

namespace fs = std::filesystem;
using wetest::BoxAnswerer;

constexpr const char* kSetUp = "g_Ms = MatchSpec {}";

Json::Value ReadWorldJson(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  Json::Value value;
  Json::CharReaderBuilder builder;
  std::string strErrors;
  EXPECT_TRUE(Json::parseFromStream(builder, in, &value, &strErrors)) << path << strErrors;
  return value;
}

std::string WorldFileText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class WE_EditorWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WS_SetReportCallback(nullptr);
    m_pData = std::make_unique<wemstest::DataRoot>();
    ASSERT_TRUE(m_Editor.Initialise(1, test_support::SourceDataFolder(), false));
    m_Folder = fs::temp_directory_path() / ("we_editor_window_test_" + std::to_string(::getpid()));
    fs::remove_all(m_Folder);
    fs::create_directories(m_Folder);
    m_pWindow = std::make_unique<WE_EditorWindow>(m_Editor);
    m_pWindow->Initialise();
    m_pWindow->ApplyGameLanguage();
    m_pWindow->CreateDocks();
    m_pWindow->RefreshAfterLoad();
  }
  void TearDown() override {
    m_pWindow.reset();
    WE_UndoState::Clear();
    m_Editor.Shutdown();
    m_pData.reset();
    fs::permissions(m_Folder, fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(m_Folder);
  }
  fs::path Write(const std::string& strName, const std::string& strText) {
    const fs::path path = m_Folder / strName;
    std::ofstream(path, std::ios::binary) << strText;
    return path;
  }
  static std::string World(const std::string& strMaster, const std::string& strSetUp = kSetUp) {
    return "{" + strMaster + R"("MatchSpec": ")" + strSetUp +
           R"(", "World": {"system": {}, "scenegraph": {}}, "EventSystem": {}})";
  }
  WE_EditorWindow& Window() { return *m_pWindow; }

  shelltest::OffscreenApp m_Qt;
  std::unique_ptr<wemstest::DataRoot> m_pData;
  QtShell_Editor m_Editor;
  std::unique_ptr<WE_EditorWindow> m_pWindow;
  fs::path m_Folder;
};

TEST_F(WE_EditorWindowTest, TheFormMenusAndDocksAreThoseOfTheEditor) {
  WE_EditorWindow& w = Window();
  EXPECT_EQ(w.objectName(), QStringLiteral("WE_EditorWindow"));
  EXPECT_EQ(w.size(), QSize(1024, 768));
  EXPECT_EQ(w.dockOptions(), QMainWindow::AllowTabbedDocks);
  EXPECT_EQ(w.corner(Qt::TopLeftCorner), Qt::LeftDockWidgetArea);
  EXPECT_EQ(w.corner(Qt::BottomRightCorner), Qt::RightDockWidgetArea);
  // Outside the user editor the Edit menu comes after File.
  std::vector<std::string> titles;
  QList<QAction*> menuActions = static_cast<QMainWindow&>(w).menuBar()->actions();
  for (QAction* pAction : menuActions) titles.push_back(pAction->text().toStdString());
  EXPECT_EQ(titles, (std::vector<std::string>{"Editor.Menu.File", "Editor.Menu.Edit", "Editor.Menu.View",
                                              "Editor.Menu.Render", "Editor.Menu.Help"}));
  std::vector<std::string> file;
  for (QAction* pAction : menuActions[0]->menu()->actions()) file.push_back(pAction->text().toStdString());
  EXPECT_EQ(file, (std::vector<std::string>{"&New", "&Open", "&Save", "Save &As...", "&Import Landscape...",
                                            "&Publish...", "E&xit"}));
  // "Test Landscape" is in no menu, but its shortcut works on the window.
  for (QAction* pMenu : menuActions)
    for (QAction* pAction : pMenu->menu()->actions()) EXPECT_NE(pAction, w.GetBakeAndTestAction());
  EXPECT_TRUE(w.actions().contains(w.GetBakeAndTestAction()));
  EXPECT_EQ(w.GetBakeAndTestAction()->shortcut(), QKeySequence(QKeySequence::Refresh));
  // The View menu toggles every dock; each dock and pane carries its name.
  const QList<QDockWidget*> docks = w.findChildren<QDockWidget*>();
  EXPECT_EQ(docks.size(), 10);
  EXPECT_EQ(menuActions[2]->menu()->actions().size(), 1 + docks.size());
  for (const char* pszName : {"ResourceTree", "MainLogView", "SceneGraph", "ObjectProperties", "MatchSpecTree",
                              "MatchSpecProperties", "EnvironmentInfo", "Message View", "Event View"}) {
    QDockWidget* pDock = w.findChild<QDockWidget*>(QString::fromLatin1(pszName) + "_Dock");
    ASSERT_NE(pDock, nullptr) << pszName;
    EXPECT_EQ(pDock->widget()->objectName(), QString::fromLatin1(pszName) + "_Widget");
  }
  EXPECT_TRUE(w.tabifiedDockWidgets(w.findChild<QDockWidget*>("ObjectProperties_Dock"))
                  .contains(w.findChild<QDockWidget*>("MatchSpecProperties_Dock")));
  EXPECT_NE(w.GetEditorView(), nullptr);
  // The panes that are part of this build sit in their docks; outside the
  // user editor the world-information dock is "WorldInfo".
  EXPECT_NE(qobject_cast<WE_WorldInfoView*>(w.GetWorldInfoView()), nullptr);
  EXPECT_EQ(w.GetWorldInfoView()->objectName(), QStringLiteral("WorldInfo_Widget"));
  EXPECT_NE(qobject_cast<WE_EnvironmentView*>(w.GetEnvironmentView()), nullptr);
  EXPECT_NE(qobject_cast<WE_LogView*>(w.GetLogView()), nullptr);
  // The first world is shown, and the world system knows it is edited.
  EXPECT_NE(static_cast<WE_WorldInfoView*>(w.GetWorldInfoView())->FindRow(QStringLiteral("Name")), nullptr);
  EXPECT_TRUE(WS_System::GetInstance()->GetUserEditorFlag(0));
  EXPECT_TRUE(WS_System::GetInstance()->GetUserEditorFlag(1));
  // The render toggles: the environment starts on; the grid starts as the
  // world's flag and two toggles restore it.
  EXPECT_TRUE(w.GetRenderEnvironmentAction()->isChecked());
  const bool bGrid = WS_System::GetInstance()->GetShowGrid();
  EXPECT_EQ(w.GetRenderGridAction()->isChecked(), bGrid);
  w.GetRenderGridAction()->trigger();
  EXPECT_NE(WS_System::GetInstance()->GetShowGrid(), bGrid);
  w.GetRenderGridAction()->trigger();
  EXPECT_EQ(WS_System::GetInstance()->GetShowGrid(), bGrid);
  EXPECT_EQ(w.GetRenderGridAction()->isChecked(), bGrid);
  // Publishing without a ready workshop says so.
  BoxAnswerer boxes;
  w.OnFileUGCPublish();
  EXPECT_TRUE(boxes.Saw("Could not find Steam. Please make sure that it is running and restart the application."));
}

TEST_F(WE_EditorWindowTest, TheTitleAndSaveFollowTheUnsavedChanges) {
  WE_EditorWindow& w = Window();
  EXPECT_EQ(w.windowTitle(), QStringLiteral("Editor.Window.UntitledTitle"));
  EXPECT_FALSE(w.GetSaveAction()->isEnabled());
  w.OnWorldChanged();
  EXPECT_EQ(w.windowTitle(), QStringLiteral("*Editor.Window.UntitledTitle"));
  EXPECT_TRUE(w.GetSaveAction()->isEnabled());
  const fs::path target = m_Folder / "level.txt";
  ASSERT_TRUE(w.SaveWorld(QString::fromStdString(target.string())));
  EXPECT_FALSE(fs::exists(target));
  EXPECT_TRUE(fs::exists(m_Folder / "level.wld"));
  EXPECT_EQ(w.GetCurrentWorldName(), QStringLiteral("level"));
  EXPECT_EQ(w.windowTitle(), QStringLiteral("Editor.Window.UpdateTitle"));
  EXPECT_FALSE(w.GetSaveAction()->isEnabled());

  // Closing with changes: Cancel keeps the window open.
  w.show();
  w.OnWorldChanged();
  {
    BoxAnswerer cancel(QMessageBox::Cancel);
    EXPECT_FALSE(w.close());
    EXPECT_EQ(cancel.Texts().size(), 1u);
  }
  EXPECT_TRUE(w.isVisible());
  EXPECT_TRUE(w.IsWorldModified());
  BoxAnswerer discard(QMessageBox::No);
  EXPECT_TRUE(w.close());
}

TEST_F(WE_EditorWindowTest, ASavedWorldHasItsMembersInOrderAndOpensAgainTheSame) {
  WE_EditorWindow& w = Window();
  const fs::path first = m_Folder / "level.backup.wld";
  WS_System::GetInstance()->GetWorldInfo().m_uSeed = 1234;
  ASSERT_TRUE(w.SaveWorld(QString::fromStdString(first.string())));
  EXPECT_EQ(w.GetCurrentWorldName(), QStringLiteral("level.backup"));
  const std::string strText = WorldFileText(first);
  const size_t uEvents = strText.find("\"EventSystem\""), uMaster = strText.find("\"Master\""),
               uSpec = strText.find("\"MatchSpec\""), uWorld = strText.find("\"World\"");
  ASSERT_NE(uWorld, std::string::npos);
  EXPECT_LT(uEvents, uMaster);
  EXPECT_LT(uMaster, uSpec);
  EXPECT_LT(uSpec, uWorld);
  const Json::Value saved = ReadWorldJson(first);
  EXPECT_EQ(saved["Master"]["Version"], Json::Value(1));
  Json::Value application(Json::objectValue);
  application["title"] = "Zarns PQX World Editor File";
  application["version"] = 1;
  EXPECT_EQ(saved["World"]["application"], application);

  WS_System::GetInstance()->GetWorldInfo().m_uSeed = 0;
  ASSERT_TRUE(w.OpenWorld(QString::fromStdString(first.string())));
  EXPECT_EQ(WS_System::GetInstance()->GetWorldInfo().m_uSeed, 1234u);
  const fs::path second = m_Folder / "again.wld";
  ASSERT_TRUE(w.SaveWorld(QString::fromStdString(second.string())));
  EXPECT_EQ(ReadWorldJson(second), saved);
}

TEST_F(WE_EditorWindowTest, FilesThatAreNoWorldOfThisVersionAreNotLoaded) {
  WE_EditorWindow& w = Window();
  ASSERT_TRUE(w.SaveWorld(QString::fromStdString((m_Folder / "Current.wld").string())));
  QebAssertCapture asserts;
  struct Case {
    const char* pszName;
    std::string strText;
  };
  const std::vector<Case> cases = {
      {"NoMaster.wld", World("")},
      {"Version2.wld", World(R"("Master": {"Version": 2}, )")},
      {"Broken.wld", R"({"Master": {"Version": 1}, "World": )"},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(w.OpenWorld(QString::fromStdString(Write(c.pszName, c.strText).string()))) << c.pszName;
    // Nothing changed: the world is still the one saved last.
    EXPECT_EQ(w.GetCurrentWorldName(), QStringLiteral("Current")) << c.pszName;
  }
  // A file that reads but whose set-up does not leaves an untitled world,
  // not a half-loaded one under the file's name.
  EXPECT_FALSE(w.OpenWorld(
      QString::fromStdString(Write("BadSetUp.wld", World(R"("Master": {"Version": 1}, )", "no set-up")).string())));
  EXPECT_TRUE(w.GetCurrentWorldName().isEmpty());
  EXPECT_EQ(w.windowTitle(), QStringLiteral("Editor.Window.UntitledTitle"));
  // Another suffix is reported and the world loads all the same.
  EXPECT_TRUE(w.OpenWorld(QString::fromStdString(Write("level.old.wld", World(R"("Master": {"Version": 1}, )")).string())));
  EXPECT_EQ(w.GetCurrentWorldName(), QStringLiteral("level.old"));
}

TEST_F(WE_EditorWindowTest, AReadOnlyWorldIsNotOverwritten) {
  WE_EditorWindow& w = Window();
  const fs::path target = Write("Locked.wld", "keep me");
  fs::permissions(target, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  w.OnWorldChanged();
  EXPECT_FALSE(w.SaveWorld(QString::fromStdString(target.string())));
  EXPECT_EQ(WorldFileText(target), "keep me");
  EXPECT_TRUE(w.IsWorldModified());
  fs::permissions(target, fs::perms::owner_write, fs::perm_options::add);
}

// A landscape whose random pieces are resolved (placed in the world) is
// not saved: a box asks to unresolve it first, and the file on disk and the
// changed mark stay as they were.
TEST_F(WE_EditorWindowTest, AResolvedRandomLandscapeIsNotSaved) {
  WE_EditorWindow& w = Window();
  const fs::path target = m_Folder / "Random.wld";
  ASSERT_TRUE(w.SaveWorld(QString::fromStdString(target.string())));
  const std::string strSaved = WorldFileText(target);
  WS_RandomResourceManager& pieces = WS_System::GetInstance()->GetRandomGenerator().GetResourceManager();
  pieces.StoreGroup("Farm", randomtest::Def("Strip"), randomtest::MakeTemplate({randomtest::Variant{}}));
  ASSERT_NE(pieces.CreateRandomNode("Farm", randomtest::Def("Strip"), false, false, false), nullptr);
  ASSERT_GT(pieces.GetPlacedCount(), 0u);
  WS_System::GetInstance()->GetWorldInfo().m_WorldName = "Changed";
  w.OnWorldChanged();
  BoxAnswerer boxes;
  w.OnFileSave();
  EXPECT_TRUE(boxes.Saw("Cannot save a resolved random landscape. Please Unresolve the landscape first."));
  EXPECT_EQ(WorldFileText(target), strSaved);
  EXPECT_TRUE(w.IsWorldModified());
}

TEST_F(WE_EditorWindowTest, BakingRefusalsLeaveNoFileAndTheProgressReadsInWholePercent) {
  WE_EditorWindow& w = Window();
  EXPECT_EQ(w.BakeWorldToPath(QString(), [](XString, bool) { ADD_FAILURE(); }).GetLength(), 0u);
  w.OnBakeProgress(0.999f, true, false);
  EXPECT_EQ(w.GetProgressBar().format(), QStringLiteral("Baking in progress. Please wait. 99%"));
  EXPECT_EQ(w.GetProgressBar().value(), 99);
  // A world without land: no file, and the caller hears false.
  BoxAnswerer boxes;
  QebAssertCapture asserts;
  EXPECT_FALSE(w.ValidateWorld());
  EXPECT_TRUE(boxes.Saw("There must be at least some land within the world bounds!"));
}

// A bake of the shipped island in these world tools, which draw no land
// without the program's engine: it starts under the baked name, refuses a
// second bake meanwhile, ends once on the GUI thread with false, and leaves
// no file, complete or partial.
TEST_F(WE_EditorWindowTest, ABakeThatFindsNoLandEndsOnceWithFalseAndLeavesNoFile) {
  WE_EditorWindow& w = Window();
  Json::Value island = ReadWorldJson(fs::path(test_support::SourceDataFolder()) / "UIData" / "worlds" /
                                     "IslandWorld.wld");
  // The hut is a building prefab, which these world tools would read from a
  // file of its own.
  ASSERT_TRUE(island["World"]["scenegraph"].isMember("Node_[4]"));
  island["World"]["scenegraph"].removeMember("Node_[4]");
  const fs::path source = Write("Island.wld", Json::writeString(Json::StreamWriterBuilder(), island));
  ASSERT_TRUE(w.OpenWorld(QString::fromStdString(source.string())));
  BoxAnswerer boxes;
  QebAssertCapture asserts;
  int iCalls = 0;
  bool bResult = true;
  XString strName;
  const XString strStarted = w.BakeWorldToPath(
      QString::fromStdString((m_Folder / "Cave.level.wld").string()), [&](XString name, bool bDone) {
        ++iCalls;
        strName = name;
        bResult = bDone;
        EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
      });
  EXPECT_STREQ(strStarted.c_str(), "Cave.level");
  EXPECT_TRUE(w.GetProgressBar().isVisible());
  EXPECT_TRUE(fs::exists(m_Folder / "Cave.level.bkw.part"));
  // One bake at a time.
  EXPECT_EQ(w.BakeWorldToPath(QString::fromStdString((m_Folder / "Other.wld").string()), [](XString, bool) {
              ADD_FAILURE() << "a refused bake calls back";
            }).GetLength(), 0u);
  EXPECT_TRUE(boxes.Saw("Could not start baking"));
  EXPECT_FALSE(fs::exists(m_Folder / "Other.bkw"));
  EXPECT_FALSE(fs::exists(m_Folder / "Other.bkw.part"));
  for (int i = 0; i < 60000 && iCalls == 0; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  ASSERT_EQ(iCalls, 1);
  QCoreApplication::processEvents();
  EXPECT_EQ(iCalls, 1);
  EXPECT_FALSE(bResult);
  EXPECT_STREQ(strName.c_str(), "Cave.level");
  EXPECT_TRUE(boxes.Saw("There must be at least some land within the world bounds!"));
  EXPECT_FALSE(w.GetProgressBar().isVisible());
  EXPECT_FALSE(fs::exists(m_Folder / "Cave.level.bkw"));
  EXPECT_FALSE(fs::exists(m_Folder / "Cave.level.bkw.part"));
}

// The end of a bake over land: the later chunks follow the baker's in the
// order they are written, and the file takes the baked name only then.
// A trigger that notes the world's loading flag each time it is copied.
class FlagProbeTrigger : public WS_RSGNodeTrigger {
 public:
  static std::vector<bool>& Seen() {
    static std::vector<bool> s_Seen;
    return s_Seen;
  }
  XIDBase* Clone() const override {
    Seen().push_back(WS_System::GetInstance()->IsLoading());
    return WS_RSGNodeTrigger::Clone();
  }
};

TEST_F(WE_EditorWindowTest, AValidatedBakeWritesItsChunksInOrderUnderTheBakedName) {
  WE_EditorWindow& w = Window();
  auto pStates = std::make_unique<WS_BakingStates>();
  for (uint32_t uRow = 0; uRow < 2048; ++uRow)
    for (uint32_t uColumn = 0; uColumn < WS_BakingStates::kWidth; ++uColumn)
      pStates->SetCell(uColumn, uRow, true, false, 0);
  WS_CollisionManager& collision = WS_System::GetInstance()->GetCollisionManager();
  collision.ResetLandState();
  collision.BuildFromStates(*pStates);
  const fs::path part = m_Folder / "Cave.level.bkw.part";
  const fs::path baked = m_Folder / "Cave.level.bkw";
  WE_BakeRequest request;
  request.m_pWindow = &w;
  request.m_pBakedFile = new BakedFile();
  IXStream* pStream = nullptr;
  ASSERT_TRUE(SUCCEEDED(QebGetDefaultFileSystem()->OpenStreamDirect(part.string().c_str(), kOpen_Write, &pStream)));
  ASSERT_TRUE(request.m_pBakedFile->OpenStream(pStream, BakedFile::kMode_Write));
  pStream->Release();
  const char szTerrain[] = "terrain";
  ASSERT_TRUE(SUCCEEDED(request.m_pBakedFile->GetChunkForWriting(1)->Write(szTerrain, sizeof(szTerrain), nullptr)));
  request.m_strPath = XString(baked.string().c_str());
  request.m_strTempPath = XString(part.string().c_str());
  request.m_strName = "Cave.level";
  int iCalls = 0;
  request.onBakeFinishedOps = [&](XString name, bool bDone) {
    ++iCalls;
    EXPECT_STREQ(name.c_str(), "Cave.level");
    EXPECT_TRUE(bDone);
  };
  // A trigger of the level, entered as an entity as the game enters it:
  // the temporary runtime graph written into chunk 4 holds a copy under
  // the same id, which must neither replace the level's entry nor take it
  // away when the copy goes.
  WS_SceneGraph& level = WS_System::GetInstance()->GetLevelSceneGraph();
  ASSERT_TRUE(level.Initialise());
  auto* pTrigger =
      dynamic_cast<WS_RSGNodeTrigger*>(level.CreateNode(WS_TYPE_NODE_TRIGGER, XID(), XID(), true, true));
  ASSERT_NE(pTrigger, nullptr);
  pTrigger->SetESID(XID(ES_Types::ES_TYPE_EVENT, 9).ToU32());
  ES_EntityManager& entities = ES_System::GetInstance()->GetEntityManager();
  ASSERT_TRUE(entities.IsEnabled());
  entities.RegisterEntity(pTrigger->GetEventID(), pTrigger);
  // The world's chunks are written with its loading flag raised: the
  // temporary graph's copies are made under it, and it is lowered after.
  ASSERT_TRUE(level.AddNode(new FlagProbeTrigger, XID(WS_TYPE_NODE_TRIGGER, level.GetFreeIndex()), false));
  FlagProbeTrigger::Seen().clear();
  BoxAnswerer boxes;
  EXPECT_FALSE(fs::exists(baked));
  w.OnBakeFinished(request, true);
  EXPECT_EQ(FlagProbeTrigger::Seen(), std::vector<bool>(1, true));
  EXPECT_FALSE(WS_System::GetInstance()->IsLoading());
  EXPECT_EQ(entities.GetEntity(pTrigger->GetEventID()), pTrigger);
  EXPECT_TRUE(entities.IsEnabled());
  entities.UnregisterEntity(pTrigger->GetEventID());
  EXPECT_EQ(iCalls, 1);
  EXPECT_TRUE(boxes.Texts().empty()) << boxes.Texts().front();
  EXPECT_FALSE(fs::exists(part));
  ASSERT_TRUE(fs::exists(baked));
  // The header: version 3, table count 7, then (id, offset) for ids 1 to 6.
  const std::string strBytes = WorldFileText(baked);
  ASSERT_GE(strBytes.size(), 56u + sizeof(szTerrain));
  auto word = [&](size_t uAt) {
    uint32_t u = 0;
    std::memcpy(&u, strBytes.data() + uAt, 4);
    return u;
  };
  EXPECT_EQ(word(0), 3u);
  EXPECT_EQ(word(4), 7u);
  uint32_t auOffsets[7] = {};
  for (uint32_t i = 0; i < 6; ++i) {
    EXPECT_EQ(word(8 + 8 * i), i + 1);
    auOffsets[i + 1] = word(12 + 8 * i);
  }
  EXPECT_EQ(auOffsets[1], 56u);
  EXPECT_EQ(std::string(strBytes.data() + 56), "terrain");
  for (const auto& [uBefore, uAfter] : {std::pair{1, 2}, {2, 3}, {3, 5}, {5, 4}, {4, 6}})
    EXPECT_LT(auOffsets[uBefore], auOffsets[uAfter]) << "chunk " << uBefore << " before chunk " << uAfter;
  EXPECT_LT(auOffsets[6], strBytes.size());
}

// The land check over a given share of land and the options' limits.
TEST_F(WE_EditorWindowTest, TheLandCheckWarnsOutsideItsLimitsAndRepairsLimitsThatCross) {
  struct Case {
    const char* pszCase;
    uint32_t uLandPixels;
    float fMin, fMax;  // negative: the option is not set
    bool bResult;
    const char* pszBox;  // null: no box
    bool bAsserts;
  } const cases[] = {
      {"half a percent", WE_EditorWindow::kWorldPixels / 200, -1.0f, -1.0f, true,
       "Less than 1% of the world is land! If you proceed, you may experience long load times and have trouble "
       "safely placing zarns at the start of a game.",
       false},
      {"half the world", WE_EditorWindow::kWorldPixels / 2, -1.0f, -1.0f, true, nullptr, false},
      {"all of it", WE_EditorWindow::kWorldPixels, -1.0f, -1.0f, true, "More than 99% of the world is land!",
       false},
      // Min 50 above max 40: both are 40, so 45 % is too much, not too little.
      {"crossed limits", WE_EditorWindow::kWorldPixels / 100 * 45, 50.0f, 40.0f, true,
       "More than 40% of the world is land!", true},
      {"no land", 0, -1.0f, -1.0f, false, "There must be at least some land within the world bounds!", false},
  };
  WE_EditorWindow& w = Window();
  WS_CollisionManager& collision = WS_System::GetInstance()->GetCollisionManager();
  auto pStates = std::make_unique<WS_BakingStates>();
  for (const Case& c : cases) {
    GameOptions::Create();
    if (c.fMin >= 0.0f) GameOptions::SetFloat("UserEditorMinPercentCollidable", c.fMin);
    if (c.fMax >= 0.0f) GameOptions::SetFloat("UserEditorMaxPercentCollidable", c.fMax);
    pStates->Clear();
    for (uint32_t i = 0; i < c.uLandPixels; ++i)
      pStates->SetCell(i % WS_BakingStates::kWidth, i / WS_BakingStates::kWidth, true, false, 0);
    collision.ResetLandState();
    collision.BuildFromStates(*pStates);
    ASSERT_EQ(collision.GetSolidPixelCount(), c.uLandPixels) << c.pszCase;
    BoxAnswerer boxes;
    QebAssertCapture asserts;
    EXPECT_EQ(w.ValidateWorld(), c.bResult) << c.pszCase;
    QCoreApplication::processEvents();
    EXPECT_EQ(boxes.Texts().size(), c.pszBox ? 1u : 0u) << c.pszCase;
    if (c.pszBox) {
      EXPECT_TRUE(boxes.Saw(c.pszBox)) << c.pszCase;
    }
    EXPECT_EQ(asserts.Count() > 0, c.bAsserts) << c.pszCase;
    GameOptions::Release();
  }
}

// The editor's shut-down of the world tools: the post-processor's effects
// go with it and the world system is down; a second call finds nothing to
// do.
TEST_F(WE_EditorWindowTest, ShuttingTheWorldDownEndsThePostProcessorAndTheWorldSystem) {
  PostProcessor* pPost = PostProcessor::GetInstance();
  ASSERT_NE(pPost, nullptr);
  pPost->Enable();
  ASSERT_TRUE(WS_System::GetInstance()->IsInitialised());
  WE_EditorWindow::ShutdownWorld();
  EXPECT_EQ(PostProcessor::PeekInstance(), nullptr);
  EXPECT_FALSE(WS_System::GetInstance()->IsInitialised());
  WE_EditorWindow::ShutdownWorld();
  EXPECT_EQ(PostProcessor::PeekInstance(), nullptr);
}

}  // namespace
