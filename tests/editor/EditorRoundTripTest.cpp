// The world editor round trip, through the program as it starts: the shell
// in the full editor's run mode (which no command line reaches, so set
// through the command-line object's test seam) on an X server of its own,
// on a scratch copy of the data folder, driven through its real menus, file
// dialogs, panes, keys, mouse and wheel: the shipped island opened and saved
// under a new name, a picture imported through the "Import Landscape"
// dialog, the imported land dragged in the 3-D view and the island's cliffs
// turned through the properties view, two edits undone and redone (each
// step the world recorded there), the world saved and baked with F5, a new
// world, the saved world opened again with the same nodes and saved under
// another name byte for byte, a truncated copy refused, the view zoomed,
// panned with Shift and the mouse, reset and shown with and without its
// grid. The 3-D view is pictured along the way; the editor's bake and the
// game's own bake of the saved world then play the same match to a winner,
// tick for tick.
#include <gtest/gtest.h>
#include <json/json.h>

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDockWidget>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QKeySequence>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QWheelEvent>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/worldsystem/WS_Baker.h"
#include "common/worldsystem/WS_SGNodeBase.h"
#include "common/worldsystem/WS_SceneGraph.h"
#include "common/worldsystem/WS_System.h"
#include "common/worldsystem/WS_WorldInfo.h"
#include "editor/WE_EditorView.h"
#include "editor/WE_EditorWindow.h"
#include "editor/WE_ImportLandscapeDialog.h"
#include "editor/WE_PropertiesView.h"
#include "editor/WE_RandomGroupDialogs.h"
#include "editor/WE_RandomGroupManager.h"
#include "editor/WE_UndoState.h"
#include "editor/WE_WorldInfoView.h"
#include "qeb/xsogl/XOpenGLRenderManager.h"
#include "shell/QtShell_App.h"
#include "shell/QtShell_CmdLine.h"
#include "shell/QtShell_Logging.h"
#include "tests/editor/WE_DialogAnswer.h"
#include "tests/editor/WE_PanePictures.h"
#include "tests/editor/WE_PaneProbes.h"
#include "tests/editor/WE_XInput.h"
#include "tests/editor/WE_ProgramRun.h"
#include "tests/shell/ShellLoadFactor.h"
#include "tests/shell/ShellProgramRun.h"
#include "tests/shell/TickSumLines.h"
#include "tests/shell/ZarnsProcessSupport.h"
#include "tests/support/FileBytes.h"
#include "tests/support/SourceData.h"
#include "tests/support/XvfbServer.h"

namespace {

namespace fs = std::filesystem;

std::string FileBytes(const fs::path& path) { return test_support::FileBytes(path); }

// --- the session, run by the program's own timer -----------------------------

struct Session {
  fs::path data;  // the program's data copy
  fs::path out;   // pictures, findings and the log
  std::vector<std::string> findings;
  std::vector<std::string> boxes;  // every message box that opened: "title|text"
  bool bRunning = false;
  bool bDone = false;
};
Session g_Session;

void Finding(const std::string& strWhat) { g_Session.findings.push_back(strWhat); }

WE_EditorWindow* FindWindow() {
  for (QWidget* pWidget : QApplication::topLevelWidgets())
    if (auto* pWindow = qobject_cast<WE_EditorWindow*>(pWidget); pWindow && pWindow->isVisible()) return pWindow;
  return nullptr;
}

QAction* MenuEntry(WE_EditorWindow& window, int iMenu, const char* pszText) {
  QMenu* pMenu = static_cast<QMainWindow&>(window).menuBar()->actions().at(iMenu)->menu();
  for (QAction* pAction : pMenu->actions())
    if (pAction->text() == QLatin1String(pszText)) return pAction;
  Finding(std::string("no menu entry ") + pszText);
  return nullptr;
}

// Runs the command; the answer fills and closes the first modal dialog of
// its type that opens. False when none opened; a dialog left open is a
// finding.
template <typename Dialog>
bool Answer(const std::function<void()>& command, const std::function<void(Dialog&)>& answer) {
  return wetest::AnswerDialog<Dialog>(command, answer, [](QWidget& modal) {
    Finding(std::string("a dialog stayed open: ") + modal.metaObject()->className() + " \"" +
            modal.windowTitle().toStdString() + "\"");
  });
}

// A path typed into the file dialog's name field, then Return.
bool ChooseFile(const std::function<void()>& command, const fs::path& path) {
  return Answer<QFileDialog>(command, [&path](QFileDialog& dialog) {
    auto* pEdit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (!pEdit) {
      Finding("the file dialog has no name field");
      dialog.reject();
      return;
    }
    // The whole path at once: typed key by key, the field's completer
    // would take the Return.
    pEdit->setFocus();
    pEdit->setText(QString::fromStdString(path.string()));
    QTest::keyClick(pEdit, Qt::Key_Return);
  });
}

// A key with its modifiers to the window, made the active one first (a
// dialog that closed may have left no window active, and there is no
// window manager to activate it again): its shortcuts take it.
void Key(QWidget& window, Qt::Key eKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QApplication::setActiveWindow(&window);
  QTest::keyClick(&window, eKey, modifiers);
}

// Lets the view run at least the given number of frames more.
void WaitFrames(const WE_EditorView& view, uint32_t uFrames) {
  const uint32_t uUntil = view.GetFramesRun() + uFrames;
  for (int i = 0; i < 200 && view.GetFramesRun() < uUntil; ++i) QTest::qWait(20);
}

// Lets the shown window's 3-D view draw the given number of frames more:
// the frames, not the time they take, place the nodes and draw the
// picture, so a quiet machine waits no longer than they need and a loaded
// one as long as they take.
void Frames(uint32_t uFrames) {
  const WE_EditorWindow* pWindow = FindWindow();
  const auto* pView = pWindow ? qobject_cast<const WE_EditorView*>(pWindow->GetGLView()) : nullptr;
  if (!pView) return Finding("no 3-D view to draw frames in");
  WaitFrames(*pView, uFrames);
}

// Lets the view draw a few frames, then writes its picture.
void SaveViewPicture(QWidget& view, const char* pszFile) {
  Frames(4);
  const QImage picture = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
  if (!picture.save(QString::fromStdString((g_Session.out / pszFile).string())))
    Finding(std::string("could not save ") + pszFile);
}

// The world once the frames have placed its nodes (their final places
// and bounds are worked out as they draw).
Json::Value WorldJson() {
  Frames(3);
  Json::Value world;
  if (!WS_System::GetInstance()->SerialiserOut(world)) Finding("the world does not serialise");
  return world;
}

// The world without the nodes' selection flags: the selection goes with
// the graph an undo or redo replaces.
Json::Value WithoutSelection(Json::Value value) {
  if (!value.isObject()) return value;
  value.removeMember("m_bSelected");
  for (const std::string& strMember : value.getMemberNames()) value[strMember] = WithoutSelection(value[strMember]);
  return value;
}

// The world as recorded; else both are written beside the findings.
void ExpectWorld(const Json::Value& expected, const std::string& strStep) {
  const Json::Value world = WorldJson();
  if (WithoutSelection(world) == WithoutSelection(expected)) return;
  Finding(strStep + " gave another world");
  std::ofstream(g_Session.out / (strStep + "_expected.json")) << expected.toStyledString();
  std::ofstream(g_Session.out / (strStep + "_got.json")) << world.toStyledString();
}

std::vector<std::string> SceneRows(WE_EditorWindow& window) {
  std::vector<std::string> rows;
  auto* pTree = qobject_cast<QTreeWidget*>(window.GetSceneView());
  if (!pTree) return rows;
  for (QTreeWidgetItemIterator it(pTree); *it; ++it) rows.push_back((*it)->text(0).toStdString());
  return rows;
}

WS_SGNodeBase* ImportedNode() {
  WS_SceneGraph* pGraph = WS_System::GetInstance()->GetCurrentSceneGraph();
  return pGraph ? pGraph->FindNodeByName("ImportedLandscape") : nullptr;
}

void Expect(bool bHolds, const std::string& strWhat) {
  if (!bHolds) Finding(strWhat);
}

void ExpectUndoCursor(int iStates, int iIndex, const char* pszWhen) {
  Expect(WE_UndoState::GetSavedStates().size() == iStates && WE_UndoState::GetCurrentIndex() == iIndex,
         std::string(pszWhen) + ": the undo list has " + std::to_string(WE_UndoState::GetSavedStates().size()) +
             " steps at " + std::to_string(WE_UndoState::GetCurrentIndex()) + ", not " + std::to_string(iStates) +
             " at " + std::to_string(iIndex));
}

// The island's texture node the session turns, and its turn (NaN when
// the current world has no such node).
constexpr const char* kTurnedNode = "IslandCliffs";

float TurnOf(const char* pszName) {
  WS_SceneGraph* pGraph = WS_System::GetInstance()->GetCurrentSceneGraph();
  const WS_SGNodeBase* pNode = pGraph ? pGraph->FindNodeByName(pszName) : nullptr;
  return pNode ? pNode->GetAngle() : std::nanf("");
}

// The node's row clicked in the scene pane, as a person chooses it, and
// the text typed into the properties view's "Rotation", then Return; the
// node's turn afterwards.
float TypeRotation(WE_EditorWindow& w, const char* pszName, const char* pszText) {
  auto* pSceneDock = w.findChild<QDockWidget*>(QStringLiteral("SceneGraph_Dock"));
  auto* pObjectDock = w.findChild<QDockWidget*>(QStringLiteral("ObjectProperties_Dock"));
  auto* pTree = qobject_cast<QTreeWidget*>(w.GetSceneView());
  auto* pPane = pObjectDock ? qobject_cast<WE_PropertiesView*>(pObjectDock->widget()) : nullptr;
  if (!pSceneDock || !pTree || !pPane) {
    Finding("no scene pane or properties view to turn a node with");
    return std::nanf("");
  }
  // Each dock to the front of its tabs, as a click on its tab does.
  for (QDockWidget* pDock : {pSceneDock, pObjectDock}) {
    pDock->show();
    pDock->raise();
  }
  QCoreApplication::processEvents();
  const QList<QTreeWidgetItem*> rows = pTree->findItems(QString::fromLatin1(pszName), Qt::MatchExactly | Qt::MatchRecursive);
  if (rows.isEmpty()) {
    Finding(std::string("the scene pane lists no ") + pszName);
    return std::nanf("");
  }
  pTree->scrollToItem(rows.front());
  QCoreApplication::processEvents();
  QTest::mouseClick(pTree->viewport(), Qt::LeftButton, Qt::NoModifier, pTree->visualItemRect(rows.front()).center());
  QCoreApplication::processEvents();
  const WS_SGNodeBase* pShown = dynamic_cast<const WS_SGNodeBase*>(pPane->GetObject());
  if (!pShown || std::string(pShown->GetName()) != pszName) {
    Finding(std::string("choosing ") + pszName + " in the scene pane did not show it in the properties view");
    return std::nanf("");
  }
  auto* pEdit = wetest::OpenRowEditor<QDoubleSpinBox>(*pPane, pPane->FindRow(QStringLiteral("Rotation")));
  if (!pEdit) {
    Finding("the properties view has no Rotation row to type into");
    return std::nanf("");
  }
  pEdit->selectAll();
  QTest::keyClicks(pEdit, QString::fromLatin1(pszText));
  QTest::keyClick(pEdit, Qt::Key_Return);
  QCoreApplication::processEvents();
  return TurnOf(pszName);
}

// Shift + left drag through the window system's own path (the events go
// to the window as the X server's would, so the application's keyboard
// state holds Shift as a real key does): the camera follows the drag's
// world distance while the button is held, glides on after the release
// while Shift stays down, and stops once Shift is let go.
void ShiftDragPan(WE_EditorWindow& w, WE_EditorView& view) {
  QWindow* pWindow = w.windowHandle();
  if (!pWindow) return Finding("the editor window has no window of the window system");
  QApplication::setActiveWindow(&w);
  const QPoint start(view.width() / 2, view.height() / 2);
  const QPoint end = start + QPoint(80, -40);
  QPointF from(start), to(end);
  view.ScreenToWorld(from);
  view.ScreenToWorld(to);
  const float fStartX = view.GetCameraPos()[0], fStartY = view.GetCameraPos()[1];
  const auto at = [&view, &w](QPoint p) { return view.mapTo(&w, p); };
  QTest::keyPress(pWindow, Qt::Key_Shift, Qt::ShiftModifier);
  Expect(QGuiApplication::keyboardModifiers() == Qt::ShiftModifier, "Shift down is not the application's state");
  QTest::mouseEvent(QTest::MouseMove, pWindow, Qt::NoButton, Qt::ShiftModifier, at(start), -1);
  QTest::mousePress(pWindow, Qt::LeftButton, Qt::ShiftModifier, at(start));
  WaitFrames(view, 2);
  for (int i = 1; i <= 4; ++i) {
    QTest::mouseEvent(QTest::MouseMove, pWindow, Qt::NoButton, Qt::ShiftModifier, at(start + (end - start) * i / 4),
                      -1);
    WaitFrames(view, 2);
  }
  // Held: the camera has moved by the drag's world distance.
  const float fHeldX = view.GetCameraPos()[0], fHeldY = view.GetCameraPos()[1];
  Expect(std::fabs((fHeldX - fStartX) - static_cast<float>(to.x() - from.x())) < 0.01f &&
             std::fabs((fHeldY - fStartY) - static_cast<float>(to.y() - from.y())) < 0.01f &&
             std::fabs(fHeldX - fStartX) > 1.0f,
         "a Shift drag of 80, -40 pixels moved the camera by " + std::to_string(fHeldX - fStartX) + ", " +
             std::to_string(fHeldY - fStartY) + " instead of " + std::to_string(to.x() - from.x()) + ", " +
             std::to_string(to.y() - from.y()));
  Expect(view.GetSelection().empty() || !view.IsSelectionMoved(), "the Shift drag moved the selection");
  QTest::mouseRelease(pWindow, Qt::LeftButton, Qt::ShiftModifier, at(end));
  WaitFrames(view, 3);
  const float fGlideX = view.GetCameraPos()[0];
  Expect((fGlideX - fHeldX) * (fHeldX - fStartX) > 0.0f,
         "released with Shift held, the camera did not glide on: " + std::to_string(fHeldX) + " then " +
             std::to_string(fGlideX));
  QTest::keyRelease(pWindow, Qt::Key_Shift, Qt::NoModifier);
  Expect(QGuiApplication::keyboardModifiers() == Qt::NoModifier, "Shift up is not the application's state");
  WaitFrames(view, 1);
  const float fStoppedX = view.GetCameraPos()[0], fStoppedY = view.GetCameraPos()[1];
  WaitFrames(view, 4);
  Expect(view.GetCameraPos()[0] == fStoppedX && view.GetCameraPos()[1] == fStoppedY,
         "with Shift let go the camera still moved from " + std::to_string(fStoppedX) + " to " +
             std::to_string(view.GetCameraPos()[0]));
  Expect(!w.IsWorldModified(), "panning marked the world changed");
}

// The level's picture as the publish dialog takes it (2048 x 1024, at
// most 1 MiB), into a folder that is not there yet, from a view the user
// has zoomed, panned and gridded with a node selected: the capture is the
// baked level from the default camera, and the view is given back as it
// was. Then again with a limit no picture meets: 128 pixels less high each
// time until the height falls below 256. A folder that cannot be made is
// refused with the error box, the view untouched.
void CaptureLevel(WE_EditorView& view) {
  WS_System* pWorld = WS_System::GetInstance();
  view.SetZoom(4.0f);
  view.SetCameraPos(300.0f, -200.0f, 0.0f);
  pWorld->SetShowGrid(true);
  if (WS_SGNodeBase* pNode = ImportedNode()) view.SelectNode(pNode);
  Frames(3);
  const QSize size = view.size();
  // The picture is drawn into the water front pass's target at the
  // capture's size; afterwards the target is made again at the view's size.
  const auto frontTarget = [&view] {
    XOpenGLRenderManager::PassTarget target;
    XOpenGLRenderManager* pRender = QebGetOpenGLRenderManager();
    if (pRender)
      pRender->GetPassTarget(view.GetScenePass(WE_EditorView::eRenderingPasses::eWaterFront), &target);
    return QSize(target.iWidth, target.iHeight);
  };
  Expect(!frontTarget().isEmpty(), "the water front pass has no target");
  const auto expectGivenBack = [&view, pWorld, size, frontTarget](const std::string& strWhen) {
    Expect(view.GetZoom() == 4.0f && view.GetCameraPos()[0] == 300.0f && view.GetCameraPos()[1] == -200.0f &&
               pWorld->GetShowGrid() && !pWorld->GetShowBakeableOnly() && view.size() == size,
           strWhen + ", the view is not as it was: zoom " + std::to_string(view.GetZoom()) + ", size " +
               std::to_string(view.width()) + " x " + std::to_string(view.height()));
    Expect(frontTarget() == size, strWhen + ", the water front pass's target is " +
                                      std::to_string(frontTarget().width()) + " x " +
                                      std::to_string(frontTarget().height()) + ", not the view's " +
                                      std::to_string(size.width()) + " x " + std::to_string(size.height()));
  };
  const fs::path capture = g_Session.out / "captures" / "Level.png";
  Expect(view.SaveImage(QString::fromStdString(capture.string()), 2048, 1024, 1048576), "the capture failed");
  Expect(view.GetSelection().empty(), "the capture kept the selection");
  expectGivenBack("captured");
  const QImage picture(QString::fromStdString(capture.string()));
  Expect(picture.size() == QSize(2048, 1024) && fs::file_size(capture) <= 1048576,
         "the capture is " + std::to_string(picture.width()) + " x " + std::to_string(picture.height()));

  const fs::path small = g_Session.out / "captures" / "Small.png";
  Expect(view.SaveImage(QString::fromStdString(small.string()), 2048, 1024, 1), "the capture over its limit failed");
  const QImage shrunk(QString::fromStdString(small.string()));
  Expect(shrunk.size() == QSize(256, 128), "the capture over its limit is " + std::to_string(shrunk.width()) + " x " +
                                               std::to_string(shrunk.height()) + ", not 256 x 128");
  expectGivenBack("captured small");

  const fs::path blocker = g_Session.out / "not_a_folder";
  std::ofstream(blocker) << "a file\n";
  const size_t uBoxes = g_Session.boxes.size();
  Expect(!view.SaveImage(QString::fromStdString((blocker / "Level.png").string()), 2048, 1024, 1048576),
         "a capture into a folder that cannot be made succeeded");
  const std::string kBox = "Error|Failed to create output directory '" + blocker.string() + "'.";
  Expect(g_Session.boxes.size() == uBoxes + 1 && g_Session.boxes.back() == kBox,
         "a folder that cannot be made gave no error box: " +
             (g_Session.boxes.size() > uBoxes ? g_Session.boxes.back() : std::string("none")));
  if (g_Session.boxes.size() > uBoxes) g_Session.boxes.pop_back();
  expectGivenBack("refused");
  pWorld->SetShowGrid(false);
  view.ResetCamera();
}

// Edit > "&Random Groups": a group added through the manager's "Add Random
// Group" (its name and description typed, then "Create"), listed by the
// manager, then OK. The manager writes the groups' file and one prefab per
// theme into the data; both are kept beside the pictures (the random-group
// readers' fuzz seeds are taken from them).
constexpr const char* kRandomGroupName = "RoundTripRocks";

void AddRandomGroup(WE_EditorWindow& w) {
  QAction* pGroups = MenuEntry(w, 1, "&Random Groups");
  if (!pGroups) return;
  bool bListed = false;
  const bool bShown = Answer<WE_RandomGroupManagerDialog>(
      [pGroups] { pGroups->trigger(); },
      [&bListed](WE_RandomGroupManagerDialog& manager) {
        const bool bAdded = Answer<WE_RandomAddGroupDialog>(
            [&manager] { manager.GetAddButton()->click(); },
            [](WE_RandomAddGroupDialog& add) {
              QTest::keyClicks(add.GetNameInput(), QString::fromLatin1(kRandomGroupName));
              QTest::keyClicks(add.GetDescriptionInput(), QStringLiteral("Rocks of the round trip"));
              add.GetCreateButton()->click();
            });
        Expect(bAdded, "the random group manager's add button opened no add dialog");
        bListed = !manager.GetList()->findItems(QString::fromLatin1(kRandomGroupName), Qt::MatchExactly).isEmpty();
        manager.GetButtonBox()->button(QDialogButtonBox::Ok)->click();
      });
  Expect(bShown, "Edit > Random Groups opened no manager");
  Expect(bListed, "the manager does not list the added group");
  const std::vector<WE_RandomGroup>& groups = WE_RandomGroupManager::GetInstance()->GetRandomGroups();
  Expect(groups.size() == 1 && std::string(groups.front().m_Name.c_str()) == kRandomGroupName &&
             !groups.front().m_ThemeElements.empty(),
         "the manager holds " + std::to_string(groups.size()) + " groups, not the one added with its themes");
  // The groups' file and a prefab of the group, as the editor wrote them.
  std::error_code error;
  fs::create_directories(g_Session.out / "random_groups", error);
  bool bFile = false, bPrefab = false;
  for (const auto& entry : fs::recursive_directory_iterator(g_Session.data, error)) {
    const std::string strName = entry.path().filename().string();
    if (strName == WE_RandomGroupManager::kFileName && !bFile) {
      bFile = FileBytes(entry.path()).find(kRandomGroupName) != std::string::npos;
      fs::copy_file(entry.path(), g_Session.out / "random_groups" / strName, fs::copy_options::overwrite_existing,
                    error);
    } else if (!bPrefab && entry.path().extension() == ".rgr" &&
               strName.find(kRandomGroupName) != std::string::npos) {
      bPrefab = fs::copy_file(entry.path(), g_Session.out / "random_groups" / strName, error);
    }
  }
  Expect(bFile, std::string("no ") + WE_RandomGroupManager::kFileName + " naming the added group in the data");
  Expect(bPrefab, "no prefab of the added group in the data");
}

void RunSession(WE_EditorWindow& w) {
  const fs::path worlds = g_Session.data / "UIData" / "worlds";
  const fs::path roundTrip = worlds / "RoundTrip.wld";
  w.resize(1024, 768);
  // The window active, so that its shortcuts take the keys (there is no
  // window manager to activate it).
  QApplication::setActiveWindow(&w);
  auto* pView = qobject_cast<WE_EditorView*>(w.GetGLView());
  if (!pView) return Finding("no 3-D view");

  // The full editor: every dock, the untitled title.
  for (const char* pszDock : {"WorldInfo", "ResourceTree", "MainLogView", "SceneGraph", "ObjectProperties",
                              "MatchSpecTree", "MatchSpecProperties", "EnvironmentInfo", "Message View", "Event View"})
    Expect(w.findChild<QDockWidget*>(QString::fromLatin1(pszDock) + QStringLiteral("_Dock")) != nullptr,
           std::string("no dock ") + pszDock);
  Expect(w.windowTitle() == QStringLiteral("Zarns PQX World Editor - Untitled"),
         "the first title is " + w.windowTitle().toStdString());

  // File > Open the island, then Save As "RoundTrip".
  QAction* pOpen = MenuEntry(w, 0, "&Open");
  QAction* pSaveAs = MenuEntry(w, 0, "Save &As...");
  QAction* pNew = MenuEntry(w, 0, "&New");
  QAction* pImport = MenuEntry(w, 0, "&Import Landscape...");
  if (!pOpen || !pSaveAs || !pNew || !pImport) return;
  Expect(ChooseFile([pOpen] { pOpen->trigger(); }, worlds / "IslandWorld.wld"), "no open dialog");
  Expect(w.windowTitle().contains(QStringLiteral("IslandWorld.wld")), "opened: " + w.windowTitle().toStdString());
  Expect(ChooseFile([pSaveAs] { pSaveAs->trigger(); }, roundTrip), "no save dialog");
  Expect(fs::exists(roundTrip), "Save As wrote no RoundTrip.wld");
  Expect(w.windowTitle().contains(QStringLiteral("RoundTrip.wld")) && !w.windowTitle().startsWith(QLatin1Char('*')),
         "saved as: " + w.windowTitle().toStdString());
  ExpectUndoCursor(1, 0, "after the open");
  const Json::Value afterOpen = WorldJson();
  // Shown, the view keeps drawing by itself, at most one frame in each
  // 1/60 s (an X server without a display refresh never holds a swap).
  {
    const auto start = std::chrono::steady_clock::now();
    const uint32_t uFrom = pView->GetFramesRun();
    WaitFrames(*pView, 30);
    const double dSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const uint32_t uDrawn = pView->GetFramesRun() - uFrom;
    Expect(uDrawn > 0 && uDrawn <= static_cast<uint32_t>(dSeconds * 60.0) + 2,
           "left alone, the view drew " + std::to_string(uDrawn) + " frames in " + std::to_string(dSeconds) +
               " s");
  }
  SaveViewPicture(*pView, "ViewAfterOpen.png");

  // File > Import Landscape... with a 512 x 256 picture: land with a
  // darker grid, under a clear sky; then saved under a name of its own.
  QImage picture(512, 256, QImage::Format_ARGB32);
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x) {
      const bool bLand = y > 64 + (x % 128 < 64 ? x % 64 : 63 - x % 64);
      const bool bLine = x % 32 == 0 || y % 32 == 0;
      picture.setPixel(x, y, bLand ? (bLine ? qRgb(80, 20, 90) : qRgb(200, 60, 170)) : qRgba(0, 0, 0, 0));
    }
  const fs::path source = g_Session.out / "Import.png";
  picture.save(QString::fromStdString(source.string()));
  Expect(Answer<WE_ImportLandscapeDialog>([pImport] { pImport->trigger(); },
                                          [&source](WE_ImportLandscapeDialog& dialog) {
                                            QTest::keyClicks(dialog.GetFileInput(),
                                                             QString::fromStdString(source.string()));
                                            QTest::mouseClick(dialog.GetButtonBox()->button(QDialogButtonBox::Ok),
                                                              Qt::LeftButton);
                                          }),
         "no import dialog");
  WS_SGNodeBase* pNode = ImportedNode();
  if (!pNode) return Finding("no ImportedLandscape node after the import");
  Expect(pNode->GetPosition3D().x == 0.0f && pNode->GetPosition3D().y == 0.0f, "the imported land is not at 0, 0");
  Expect(w.windowTitle().startsWith(QLatin1Char('*')), "imported, the title is " + w.windowTitle().toStdString());
  ExpectUndoCursor(2, 1, "after the import");
  for (const char* pszQuadrant : {"TL", "TR", "BR", "BL"})
    Expect(fs::file_size(g_Session.data / "UIData/themes/shared/textures" /
                         (std::string("ImportedLandscape_") + pszQuadrant + ".png")) > 0,
           std::string("no quadrant ") + pszQuadrant);
  const Json::Value afterImport = WorldJson();
  SaveViewPicture(*pView, "ViewAfterImport.png");

  // The imported land dragged 40 pixels right and 20 up in the view, from
  // a point of its picture (near the bottom of the world, in the middle).
  QPointF origin(0.0, 0.0), unit(100.0, 100.0);
  pView->ScreenToWorld(origin);
  pView->ScreenToWorld(unit);
  const float* pBounds = WS_System::GetInstance()->GetWorldInfo().m_WorldBounds;
  const double dBottom = std::min(pBounds[1], pBounds[3]);
  const double dHeight = std::fabs(pBounds[3] - pBounds[1]);
  const double dWorldX = (pBounds[0] + pBounds[2]) / 2.0;
  const double dWorldY = dBottom + dHeight * 40.0 / 4096.0;
  const QPoint start(static_cast<int>(std::lround((dWorldX - origin.x()) * 100.0 / (unit.x() - origin.x()))),
                     static_cast<int>(std::lround((dWorldY - origin.y()) * 100.0 / (unit.y() - origin.y()))));
  const QPoint end = start + QPoint(40, -20);
  // The moves as the window system gives them with the button held (a
  // warped pointer would carry no button).
  const auto move = [pView](QPoint at, Qt::MouseButtons buttons) {
    QMouseEvent event(QEvent::MouseMove, at, pView->mapToGlobal(at), Qt::NoButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(pView, &event);
  };
  move(start, Qt::NoButton);
  QTest::mousePress(pView, Qt::LeftButton, Qt::NoModifier, start);
  Frames(3);
  const auto& selection = pView->GetSelection();
  Expect(selection.size() == 1 && selection[0].pNode == pNode,
         "the press at " + std::to_string(start.x()) + ", " + std::to_string(start.y()) +
             " did not pick the imported land: " + std::to_string(selection.size()) + " selected" +
             (selection.empty() ? std::string() : std::string(", ") + selection[0].pNode->GetName()));
  for (int i = 1; i <= 4; ++i) {
    move(start + (end - start) * i / 4, Qt::LeftButton);
    Frames(2);
  }
  QTest::mouseRelease(pView, Qt::LeftButton, Qt::NoModifier, end);
  Frames(3);
  QPointF from(start), to(end);
  pView->ScreenToWorld(from);
  pView->ScreenToWorld(to);
  const XVector3f placed = pNode->GetPosition3D();
  Expect(std::fabs(placed.x - static_cast<float>(to.x() - from.x())) < 0.01f &&
             std::fabs(placed.y - static_cast<float>(to.y() - from.y())) < 0.01f && placed.x > 0.0f &&
             placed.y > 0.0f,
         "dragged to " + std::to_string(placed.x) + ", " + std::to_string(placed.y) + " instead of " +
             std::to_string(to.x() - from.x()) + ", " + std::to_string(to.y() - from.y()));
  Expect(w.windowTitle().startsWith(QLatin1Char('*')), "dragged, the title is " + w.windowTitle().toStdString());
  const Json::Value afterDrag = WorldJson();
  ExpectUndoCursor(3, 2, "after the drag");
  SaveViewPicture(*pView, "ViewAfterDrag.png");

  // The island's cliffs chosen in the scene pane, and a new "Rotation"
  // typed into the properties view: the cliffs turn in the view. They are
  // a background picture, so the land the game plays on stays as it was.
  const float fTurned = TypeRotation(w, kTurnedNode, "20");
  Expect(fTurned == 20.0f, std::string("typed, the rotation of ") + kTurnedNode + " is " + std::to_string(fTurned));
  Expect(w.windowTitle().startsWith(QLatin1Char('*')), "turned, the title is " + w.windowTitle().toStdString());
  ExpectUndoCursor(4, 3, "after the rotation");
  const Json::Value afterRotation = WorldJson();
  SaveViewPicture(*pView, "ViewAfterRotation.png");

  // Undo twice, then redo twice, with the platform's keys (Ctrl+Z; Ctrl+Y
  // on Windows, Ctrl+Shift+Z here): each step gives back the world
  // recorded there, one step an edit.
  const Json::Value* const kUndone[] = {&afterDrag, &afterImport};
  for (int i = 0; i < 2; ++i) {
    Key(w, Qt::Key_Z, Qt::ControlModifier);
    ExpectWorld(*kUndone[i], "undo " + std::to_string(i + 1));
    ExpectUndoCursor(4, 2 - i, "after an undo");
  }
  pNode = ImportedNode();
  Expect(pNode && pNode->GetPosition3D().x == 0.0f && pNode->GetPosition3D().y == 0.0f && TurnOf(kTurnedNode) == 0.0f,
         "two undos did not give back the land at 0, 0 and the cliffs unturned");
  SaveViewPicture(*pView, "ViewAfterUndos.png");
  const Json::Value* const kRedone[] = {&afterDrag, &afterRotation};
  for (int i = 0; i < 2; ++i) {
    const int iRedo = QKeySequence(QKeySequence::Redo)[0];
    Key(w, static_cast<Qt::Key>(iRedo & ~Qt::KeyboardModifierMask),
        Qt::KeyboardModifiers(iRedo & Qt::KeyboardModifierMask));
    ExpectWorld(*kRedone[i], "redo " + std::to_string(i + 1));
    ExpectUndoCursor(4, 2 + i, "after a redo");
  }
  Expect(TurnOf(kTurnedNode) == 20.0f, "two redos did not turn the cliffs again");
  SaveViewPicture(*pView, "ViewAfterRedos.png");
  pNode = ImportedNode();
  if (!pNode) return Finding("no imported land after the redos");

  // Ctrl+S, then "Test Landscape" (F5) bakes the missions' RoundTrip.
  Key(w, Qt::Key_S, Qt::ControlModifier);
  Expect(!w.windowTitle().startsWith(QLatin1Char('*')), "saved, the title is " + w.windowTitle().toStdString());
  const std::string strSaved = FileBytes(roundTrip);
  Expect(strSaved.find("ImportedLandscape") != std::string::npos, "the saved world has no imported land");
  const fs::path baked = g_Session.data / "CommonData" / "Missions" / "RoundTrip.bkw";
  const auto bakeStart = std::chrono::steady_clock::now();
  Key(w, Qt::Key_F5);
  WS_Baker* pBaker = WS_System::GetInstance()->GetBaker();
  const int iWaits = static_cast<int>(std::atof(shelltest::ScaledSeconds(300.0).c_str()) * 10.0);
  for (int i = 0; i < iWaits && (!fs::exists(baked) || (pBaker && pBaker->IsBakeInProgress())); ++i) {
    // A bake that never started is not waited for.
    if (i == 50 && !(pBaker && pBaker->IsBakeInProgress()) && !fs::exists(baked)) break;
    QTest::qWait(100);
  }
  // How long the bake took (to the nearest wait), for the record.
  QtShell_Logging::GetInstance()->Log20(
      "EditorRoundTripTest", "The editor's bake (F5 to completion) took %.1f s",
      std::chrono::duration<double>(std::chrono::steady_clock::now() - bakeStart).count());
  Frames(3);
  Expect(fs::exists(baked), "F5 baked no RoundTrip.bkw");
  // The shipped island is less than the least share of land the options
  // ask for: the bake warns, and goes on once the box is closed.
  const std::string kFewLand = "Warning!|Less than 1% of the world is land!";
  Expect(!g_Session.boxes.empty() && g_Session.boxes.back().rfind(kFewLand, 0) == 0, "the bake gave no land warning");
  if (!g_Session.boxes.empty() && g_Session.boxes.back().rfind(kFewLand, 0) == 0) g_Session.boxes.pop_back();
  Expect(FileBytes(roundTrip) == strSaved, "the bake's save changed the saved world");

  // File > New, then the saved world opened again: the same nodes, the
  // imported land where it was; saved under another name, the same bytes.
  const std::vector<std::string> rows = SceneRows(w);
  pNew->trigger();
  Expect(ImportedNode() == nullptr && w.windowTitle() == QStringLiteral("Zarns PQX World Editor - Untitled"),
         "New kept the world: " + w.windowTitle().toStdString());
  Expect(ChooseFile([pOpen] { pOpen->trigger(); }, roundTrip), "no open dialog for the reopen");
  Expect(SceneRows(w) == rows, "the reopened world lists other nodes");
  const WS_SGNodeBase* pReopened = ImportedNode();
  Expect(pReopened && pReopened->GetPosition3D().x == placed.x && pReopened->GetPosition3D().y == placed.y,
         "the reopened land is not where it was dragged");
  Expect(TurnOf(kTurnedNode) == 20.0f, "the reopened cliffs are not turned");
  SaveViewPicture(*pView, "ViewAfterReopen.png");
  const fs::path again = worlds / "RoundTripAgain.wld";
  Expect(ChooseFile([pSaveAs] { pSaveAs->trigger(); }, again), "no save dialog for the second save");
  Expect(FileBytes(again) == strSaved, "saved again, the world file differs");

  // A truncated copy is refused: the box names it, the world is untitled
  // and the good file still opens; the truncated file is left as it was.
  const fs::path truncated = worlds / "Truncated.wld";
  std::ofstream(truncated, std::ios::binary) << strSaved.substr(0, strSaved.size() / 2);
  const size_t uBoxes = g_Session.boxes.size();
  const QString titleBefore = w.windowTitle();
  Expect(ChooseFile([pOpen] { pOpen->trigger(); }, truncated), "no open dialog for the truncated file");
  Expect(g_Session.boxes.size() == uBoxes + 1 &&
             g_Session.boxes.back().find("Unable to load world file [") != std::string::npos,
         "the truncated file gave no box naming it");
  if (g_Session.boxes.size() > uBoxes) g_Session.boxes.pop_back();
  // A file that does not read as a world file leaves the world as it was.
  Expect(w.windowTitle() == titleBefore && ImportedNode() != nullptr && !w.IsWorldModified(),
         "the refused file left " + w.windowTitle().toStdString());
  Expect(FileBytes(truncated) == strSaved.substr(0, strSaved.size() / 2), "the truncated file was written");
  Expect(ChooseFile([pOpen] { pOpen->trigger(); }, roundTrip) && ImportedNode() != nullptr,
         "the good file does not open after the refused one");

  // The camera: 15 wheel steps in from the default zoom reach 8, 22 reach
  // 1; Home puts the camera back. The grid: Render > Render Grid shows it and hides it
  // again. Neither changes the world.
  const QPoint centre(pView->width() / 2, pView->height() / 2);
  const auto wheel = [pView, &centre](int iSteps) {
    for (int i = 0; i < iSteps; ++i) {
      QWheelEvent event(centre, pView->mapToGlobal(centre), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                        Qt::NoScrollPhase, false);
      QApplication::sendEvent(pView, &event);
    }
  };
  // At 8 the island and the imported land fill more of the view.
  wheel(15);
  Expect(pView->GetZoom() == 8.0f, "15 wheel steps zoomed to " + std::to_string(pView->GetZoom()));
  SaveViewPicture(*pView, "ViewZoomed.png");
  wheel(7);
  Expect(pView->GetZoom() == 1.0f, "22 wheel steps zoomed to " + std::to_string(pView->GetZoom()));
  ShiftDragPan(w, *pView);
  QApplication::setActiveWindow(&w);
  QTest::keyRelease(pView, Qt::Key_Home);
  Expect(pView->GetZoom() == WE_EditorView::c_fDefaultZoom && pView->GetCameraPos()[0] == 0.0f &&
             pView->GetCameraPos()[1] == 0.0f,
         "Home left the zoom at " + std::to_string(pView->GetZoom()));
  QMenu* pRender = static_cast<QMainWindow&>(w).menuBar()->actions().at(3)->menu();
  QAction* pGrid = nullptr;
  for (QAction* pAction : pRender->actions())
    if (pAction->text() == QLatin1String("&Render Grid")) pGrid = pAction;
  if (!pGrid) return Finding("no Render Grid entry");
  Expect(!WS_System::GetInstance()->GetShowGrid(), "the island's grid is shown");
  pGrid->trigger();
  Expect(WS_System::GetInstance()->GetShowGrid() && pGrid->isChecked(), "Render Grid did not show the grid");
  SaveViewPicture(*pView, "ViewGrid.png");
  pGrid->trigger();
  Expect(!WS_System::GetInstance()->GetShowGrid(), "Render Grid did not hide the grid again");
  SaveViewPicture(*pView, "ViewNoGrid.png");
  CaptureLevel(*pView);
  AddRandomGroup(w);
  Expect(!w.IsWorldModified(), "the session ends with unsaved changes");
}

// The shell's quit query: the session runs once, when the editor window is
// shown and the shell ready; the program then ends.
bool DriveOnce(void (*pRun)(WE_EditorWindow&)) {
  if (g_Session.bDone) return true;
  if (g_Session.bRunning) return false;
  const QtShell_App* pApp = QtShell_App::PeekInstance();
  WE_EditorWindow* pWindow = FindWindow();
  if (!pApp || !pApp->IsShellReady() || !pWindow) return false;
  g_Session.bRunning = true;
  wetest::HoldTheWaves();
  // Any message box is written down and closed.
  QTimer boxes;
  boxes.setInterval(20);
  QObject::connect(&boxes, &QTimer::timeout, [] {
    auto* pBox = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!pBox) return;
    g_Session.boxes.push_back(pBox->windowTitle().toStdString() + "|" + pBox->text().toStdString());
    QAbstractButton* pButton = pBox->defaultButton();
    if (!pButton && !pBox->buttons().isEmpty()) pButton = pBox->buttons().first();
    if (pButton) pButton->click();
  });
  boxes.start();
  pRun(*pWindow);
  boxes.stop();
  for (const std::string& strBox : g_Session.boxes) Finding("a message box opened: " + strBox);
  g_Session.bRunning = false;
  g_Session.bDone = true;
  return true;
}

bool DriveSession() { return DriveOnce(&RunSession); }

// In a child of its own (the engine starts once a process): the program on
// a data copy, on the X server the parent started, driven by the session.
[[noreturn]] void RunEditorSession(const fs::path& root, const fs::path& out) {
  g_Session.data = root;
  g_Session.out = out;
  QtShell_CmdLine::SetTestRunMode(QtShell_CmdLine::EDITOR_MODE);
  QtShell_App::SetEditorWindowFactory(&WE_EditorWindow::Create);
  QtShell_App::SetQuitQuery(&DriveSession);
  const int iExit = wetest::RunProgramOnDataCopy(root, out, 900.0, {});
  std::ofstream findings(out / "findings.txt");
  if (!g_Session.bDone) findings << "the session never ran\n";
  for (const std::string& str : g_Session.findings) findings << str << "\n";
  findings.close();
  std::fprintf(stderr, "EDITOR-ROUND-TRIP-%s\n", iExit == 0 ? "OK" : "FAILED");
  std::fflush(stderr);
  std::_Exit(iExit);
}

// --- the user editor pass ----------------------------------------------------

// The user editor ("zarns /RUNMODE:USER_EDITOR", the real command line) on
// a data copy of its own: the round trip's saved world and the imported
// pictures are put into its data, then opened through its File menu (a
// user's workspace lacks the full editor's resources, so the nodes made of
// them are left out, as the log says). A person's input reaches the window
// through the X server (xdotool): the File menu and its entries clicked,
// the path typed into the file dialog, Ctrl+Z, the world's name typed into
// the world-info pane, Ctrl+S. Only the world-info dock is there; Ctrl+Z
// changes and records nothing; the name is saved; the window pictured; then
// closed through File > Exit with nothing left to save, no question asked.
struct UserPass {
  fs::path from;  // the round trip's data, with its saved world
  fs::path saved; // where the saved world is copied for the game
};
UserPass g_User;

constexpr const char* kUserWorldName = "Round Trip Isle";

// A File menu entry chosen with the pointer: the menu's title in the bar,
// then the entry in the menu that opens. An entry that opens a modal
// dialog returns once the dialog has closed.
bool XChooseFileEntry(WE_EditorWindow& w, QAction& entry) {
  QMenuBar* pBar = static_cast<QMainWindow&>(w).menuBar();
  QAction* pFile = pBar->actions().at(0);
  QMenu* pMenu = pFile->menu();
  if (!wetest::XClick(*pBar, pBar->actionGeometry(pFile).center())) return false;
  if (!wetest::XWaitFor([pMenu] { return pMenu->isVisible(); })) return false;
  return wetest::XClick(*pMenu, pMenu->actionGeometry(&entry).center());
}

// The open dialog answered through the X server once it shows: a click in
// its name field, the path typed, Return (again while the field's
// completer takes it). False when no dialog came or it stayed open.
bool XOpenThroughTheFileDialog(WE_EditorWindow& w, QAction& open, const fs::path& path) {
  bool bShown = false, bClosed = false;
  QTimer answer;
  answer.setInterval(50);
  QObject::connect(&answer, &QTimer::timeout, [&] {
    QPointer<QFileDialog> pDialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!pDialog || !pDialog->isVisible()) return;
    answer.stop();
    bShown = true;
    auto* pEdit = pDialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (!pEdit) return Finding("the file dialog has no name field");
    wetest::XClick(*pEdit, pEdit->rect().center());
    wetest::XKeys(*pEdit, "ctrl+a");
    if (!wetest::XType(*pEdit, path.string())) return Finding("the path cannot be typed: " + path.string());
    for (int i = 0; i < 3 && pDialog && pDialog->isVisible(); ++i) {
      wetest::XKeys(*pDialog, "Return");
      wetest::XWaitFor([&pDialog] { return !pDialog || !pDialog->isVisible(); }, 1500);
    }
    bClosed = !pDialog || !pDialog->isVisible();
    if (!bClosed) pDialog->reject();
  });
  answer.start();
  if (!XChooseFileEntry(w, open)) Finding("the File menu's Open could not be clicked");
  wetest::XWaitFor([&bShown, &bClosed] { return bShown && bClosed; }, 10000);
  answer.stop();
  return bShown && bClosed;
}

void RunUserPass(WE_EditorWindow& w) {
  w.resize(1024, 768);
  QApplication::setActiveWindow(&w);
  if (!wetest::HasXInput()) return Finding("no input through the X server: xdotool is not installed");
  // One dock: the world-info pane's.
  const QList<QDockWidget*> docks = w.findChildren<QDockWidget*>();
  Expect(docks.size() == 1 && docks.front()->widget() == w.GetWorldInfoView() &&
             qobject_cast<WE_WorldInfoView*>(w.GetWorldInfoView()) != nullptr,
         "the user editor has " + std::to_string(docks.size()) + " docks, not the world-info pane's alone");

  // The round trip's world and its imported pictures, as a user would
  // have them.
  const fs::path worlds = g_Session.data / "UIData" / "worlds";
  const fs::path world = worlds / "RoundTrip.wld";
  std::error_code error;
  fs::copy_file(g_User.from / "UIData" / "worlds" / "RoundTrip.wld", world, fs::copy_options::overwrite_existing, error);
  for (const char* pszQuadrant : {"TL", "TR", "BR", "BL"}) {
    const fs::path quadrant =
        fs::path("UIData/themes/shared/textures") / (std::string("ImportedLandscape_") + pszQuadrant + ".png");
    fs::copy_file(g_User.from / quadrant, g_Session.data / quadrant, fs::copy_options::overwrite_existing, error);
  }
  if (error) return Finding("the round trip's world could not be put into the user editor's data: " + error.message());

  QAction* pOpen = MenuEntry(w, 0, "&Open");
  QAction* pExit = MenuEntry(w, 0, "E&xit");
  if (!pOpen || !pExit) return;
  Expect(XOpenThroughTheFileDialog(w, *pOpen, world), "no open dialog in the user editor, or it stayed open");
  // The user editor makes only the nodes whose resources its workspace
  // holds (the imported land's and the creatures' are the full editor's).
  wetest::XWaitFor([&w] { return w.windowTitle().contains(QStringLiteral("RoundTrip.wld")); });
  Expect(w.windowTitle().contains(QStringLiteral("RoundTrip.wld")) && !w.windowTitle().startsWith(QLatin1Char('*')) &&
             TurnOf(kTurnedNode) == 20.0f,
         "the user editor did not open the round trip's world: " + w.windowTitle().toStdString());
  const auto uSteps = WE_UndoState::GetSavedStates().size();
  const Json::Value opened = WorldJson();
  SaveViewPicture(w, "UserEditor.png");

  // Ctrl+Z: nothing changes, nothing is recorded.
  wetest::XKeys(w, "ctrl+z");
  Expect(WorldJson() == opened && WE_UndoState::GetSavedStates().size() == uSteps &&
             !w.windowTitle().startsWith(QLatin1Char('*')),
         "Ctrl+Z changed the user editor's world or its undo list");

  // The name typed into the world-info pane, as a person does, then saved.
  auto* pInfo = qobject_cast<WE_WorldInfoView*>(w.GetWorldInfoView());
  QtProperty* pName = pInfo ? pInfo->FindRow(QStringLiteral("Name")) : nullptr;
  if (!pName || pInfo->items(pName).isEmpty()) return Finding("the world-info pane has no Name row to type into");
  QTreeWidget* pTree = pInfo->treeWidget();
  QTreeWidgetItem* pItem = pInfo->treeItem(pInfo->items(pName).front());
  pTree->scrollToItem(pItem);
  QCoreApplication::processEvents();
  const QRect row = pTree->visualItemRect(pItem);
  wetest::XClick(*pTree->viewport(), QPoint(pTree->header()->sectionPosition(1) + 5, row.center().y()));
  QLineEdit* pEdit = nullptr;
  wetest::XWaitFor([&] { return (pEdit = pTree->viewport()->findChild<QLineEdit*>()) != nullptr && pEdit->hasFocus(); });
  if (!pEdit) return Finding("a click on the Name row opened no editor");
  wetest::XKeys(*pEdit, "ctrl+a");
  wetest::XType(*pEdit, kUserWorldName);
  wetest::XKeys(*pEdit, "Return");
  wetest::XWaitFor([] { return std::string(WS_System::GetInstance()->GetWorldInfo().m_WorldName.c_str()) == kUserWorldName; });
  Expect(std::string(WS_System::GetInstance()->GetWorldInfo().m_WorldName.c_str()) == kUserWorldName &&
             w.windowTitle().startsWith(QLatin1Char('*')),
         "the typed name did not reach the world: " + w.windowTitle().toStdString());
  Expect(WE_UndoState::GetSavedStates().size() == uSteps, "the user editor recorded an undo step for the name");
  wetest::XKeys(w, "ctrl+s");
  wetest::XWaitFor([&w] { return !w.windowTitle().startsWith(QLatin1Char('*')); });
  Expect(!w.windowTitle().startsWith(QLatin1Char('*')), "saved, the title is " + w.windowTitle().toStdString());
  Expect(FileBytes(world).find(kUserWorldName) != std::string::npos, "the saved world has not the typed name");
  fs::copy_file(world, g_User.saved, fs::copy_options::overwrite_existing, error);

  // Closed with nothing to save: no question, the window goes.
  const size_t uBoxes = g_Session.boxes.size();
  XChooseFileEntry(w, *pExit);
  wetest::XWaitFor([&w] { return !w.isVisible(); });
  Expect(g_Session.boxes.size() == uBoxes && !w.isVisible(), "File > Exit with nothing to save did not just close");
}

[[noreturn]] void RunUserEditorPass(const fs::path& from, const fs::path& root, const fs::path& out) {
  g_Session.data = root;
  g_Session.out = out;
  g_User.from = from;
  g_User.saved = out / "UserSaved.wld";
  QtShell_App::SetEditorWindowFactory(&WE_EditorWindow::Create);
  QtShell_App::SetQuitQuery([] { return DriveOnce(&RunUserPass); });
  const int iExit = wetest::RunProgramOnDataCopy(root, out, 600.0, {"/RUNMODE:USER_EDITOR"});
  std::ofstream findings(out / "findings.txt");
  if (!g_Session.bDone) findings << "the user editor pass never ran\n";
  for (const std::string& str : g_Session.findings) findings << str << "\n";
  findings.close();
  std::fprintf(stderr, "USER-EDITOR-PASS-%s\n", iExit == 0 ? "OK" : "FAILED");
  std::fflush(stderr);
  std::_Exit(iExit);
}

std::string Tail(const std::string& str) { return str.substr(str.size() > 4000 ? str.size() - 4000 : 0); }

// The pictures of the 3-D view the session takes and the golden each is
// held to: the undos come back to the import's land without its selection
// (the selection goes with the graph an undo, a redo or an open replaces);
// the redos and the reopen to the turned cliffs, without their selection,
// as does the view once its grid was shown and hidden again. The window's
// panes hold the scratch folder's paths, so the view is pictured alone.
// The level's capture is held to its own golden.
struct SessionPicture {
  const char* pszFile;
  const char* pszGolden;
};
constexpr SessionPicture kPictures[] = {
    {"ViewAfterOpen.png", "RoundTripViewAfterOpen"},         {"ViewAfterImport.png", "RoundTripViewAfterImport"},
    {"ViewAfterDrag.png", "RoundTripViewAfterDrag"},         {"ViewAfterRotation.png", "RoundTripViewAfterRotation"},
    {"ViewAfterUndos.png", "RoundTripViewImported"},         {"ViewAfterRedos.png", "RoundTripViewTurned"},
    {"ViewAfterReopen.png", "RoundTripViewTurned"},          {"ViewZoomed.png", "RoundTripViewZoomed"},
    {"ViewGrid.png", "RoundTripViewGrid"},                   {"ViewNoGrid.png", "RoundTripViewTurned"},
    {"captures/Level.png", "RoundTripCapture"},
};

// The game plays a world of the round trip to a winner, writing each
// tick's checksums to ticks: the editor's bake from its missions, or the
// saved world baked by the game at load with the pictures the import
// wrote, as the editor left them in root.
void PlayRoundTrip(const fs::path& root, const fs::path& world, bool bBakeAtLoad, const char* pszScratch,
                   const fs::path& ticks) {
  const std::string strRun = std::string(pszScratch) + (bBakeAtLoad ? ", baked at load" : ", the editor's bake");
  zarnstest::ScratchData data(pszScratch, zarnstest::ScratchData::Copy::kHardLinks);
  if (bBakeAtLoad) {
    fs::copy_file(world, data.Data() / "UIData" / "worlds" / "RoundTrip.wld");
    for (const char* pszQuadrant : {"TL", "TR", "BR", "BL"}) {
      const fs::path quadrant =
          fs::path("UIData/themes/shared/textures") / (std::string("ImportedLandscape_") + pszQuadrant + ".png");
      fs::remove(data.Data() / quadrant);
      fs::copy_file(root / quadrant, data.Data() / quadrant);
    }
  } else {
    fs::copy_file(root / "CommonData" / "Missions" / "RoundTrip.bkw", data.Data() / "Missions" / "RoundTrip.bkw");
  }
  std::string strOptions = FileBytes(data.Data() / "Scripts" / "GameOptions.txt");
  for (const auto& [from, to] :
       {std::pair<std::string, std::string>{"AutoLoadLevel = \"FirstWorld\";", "AutoLoadLevel = \"RoundTrip\";"},
        {"AutoBakeWorld = false;", bBakeAtLoad ? "AutoBakeWorld = true;" : "AutoBakeWorld = false;"}}) {
    const size_t uAt = strOptions.find(from);
    ASSERT_NE(uAt, std::string::npos) << from;
    strOptions.replace(uAt, from.size(), to);
  }
  fs::remove(data.Data() / "Scripts" / "GameOptions.txt");
  std::ofstream(data.Data() / "Scripts" / "GameOptions.txt", std::ios::binary) << strOptions;
  fs::remove(data.Data() / "Default.cfg");
  std::ofstream(data.Data() / "Default.cfg") << "/RUNMODE:GAME_ONLY /QUITAFTER:" << shelltest::ScaledSeconds("400")
                                             << " /TICKSUMS:" << ticks.string() << "\n";
  const auto start = std::chrono::steady_clock::now();
  const zarnstest::RunResult run = data.Run({}, {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}, 900.0);
  const double dWall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  ASSERT_FALSE(run.bHung) << strRun << "\n" << run.strOutput.substr(0, 4000);
  // The run's pace, for the record: simulated seconds (60 ticks each) per
  // wall second of the whole run, start-up and load included.
  const double dSimulated = static_cast<double>(shelltest::ReadTickLines(ticks.string()).size()) / 60.0;
  std::printf("%s: %.0f simulated s in %.1f wall s, %.1f simulated s per wall s\n", strRun.c_str(), dSimulated, dWall,
              dSimulated / dWall);
  EXPECT_EQ(run.iExitCode, 0) << strRun << "\n" << Tail(run.strOutput);
  EXPECT_EQ(shelltest::WinnerAndCleanShutdownMarks(run.strOutput), "") << strRun << "\n" << Tail(run.strOutput);
  EXPECT_NE(run.strOutput.find("RoundTrip"), std::string::npos) << strRun << "\n" << Tail(run.strOutput);
  // Headless: no window system, the game drawn off screen through EGL's
  // surfaceless display (the only display the off-screen context is made
  // on), on Mesa's software rasteriser.
  EXPECT_NE(run.strOutput.find("Qt started on platform \"offscreen\""), std::string::npos) << strRun;
  const size_t uDrawn = run.strOutput.find("The game display draws off screen: OpenGL ");
  ASSERT_NE(uDrawn, std::string::npos) << strRun << "\n" << run.strOutput.substr(0, 4000);
  const std::string strDrawn = run.strOutput.substr(uDrawn, run.strOutput.find('\n', uDrawn) - uDrawn);
  EXPECT_NE(strDrawn.find(" on llvmpipe"), std::string::npos) << strRun << ": " << strDrawn;
  EXPECT_EQ(strDrawn.find(" in a window"), std::string::npos) << strRun << ": " << strDrawn;
  EXPECT_FALSE(FileBytes(ticks).empty()) << strRun;
}

TEST(EditorRoundTripTest, TheFullEditorEditsUndoesBakesAndSavesTheIslandAndTheGamePlaysIt) {
  // One X server for the sessions; each session's own process (a death
  // test's child, which runs this body again up to its own session) uses
  // the one started here.
  const bool bChild = std::getenv("EDITOR_ROUND_TRIP_CHILD") != nullptr;
  std::unique_ptr<test_support::XvfbServer> pServer;
  if (const char* pszDisplay = std::getenv("EDITOR_ROUND_TRIP_DISPLAY"); pszDisplay && *pszDisplay) {
    setenv("DISPLAY", pszDisplay, 1);
  } else {
    pServer = std::make_unique<test_support::XvfbServer>();
    if (!pServer->IsRunning()) GTEST_SKIP() << "no X server (Xvfb) to show the window on";
    setenv("EDITOR_ROUND_TRIP_DISPLAY", pServer->GetDisplay().c_str(), 1);
    setenv("DISPLAY", pServer->GetDisplay().c_str(), 1);
  }
  const fs::path root = fs::absolute("editor_round_trip_data");
  const fs::path out = fs::absolute("editor_round_trip_out");
  const fs::path userRoot = fs::absolute("editor_round_trip_user_data");
  const fs::path userOut = fs::absolute("editor_round_trip_user_out");
  if (!bChild) {
    fs::remove_all(out);
    fs::remove_all(userOut);
  }
  setenv("EDITOR_ROUND_TRIP_CHILD", "1", 1);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(RunEditorSession(root, out), ::testing::ExitedWithCode(0), "EDITOR-ROUND-TRIP-OK");
  if (!bChild) {
    const std::string strLog = FileBytes(out / "log.txt");
    EXPECT_EQ(FileBytes(out / "findings.txt"), "") << Tail(strLog);
    for (const char* pszLine : {"The run mode is 1, set by a test", "It's alive!!!", "[ValidateWorld]: Collision is ",
                                "Clean shutdown"})
      EXPECT_NE(strLog.find(pszLine), std::string::npos) << pszLine << "\n" << Tail(strLog);
    for (const char* pszLine : {"Problem Loading"})
      EXPECT_EQ(strLog.find(pszLine), std::string::npos) << pszLine << "\n" << Tail(strLog);
    // F5's bake drew its three layer pictures on the GPU, through the bake
    // pass on the view's render context.
    EXPECT_EQ(zarnstest::BakeLine(strLog).first, "3") << Tail(strLog);
    for (const SessionPicture& picture : kPictures) {
      const QImage taken(QString::fromStdString((out / picture.pszFile).string()));
      EXPECT_FALSE(taken.isNull()) << picture.pszFile;
      if (!taken.isNull()) wetest::ExpectLikeGolden(taken.convertToFormat(QImage::Format_RGB32), picture.pszGolden, 8);
    }
  }
  // The user editor on the saved world.
  EXPECT_EXIT(RunUserEditorPass(root, userRoot, userOut), ::testing::ExitedWithCode(0), "USER-EDITOR-PASS-OK");
  unsetenv("EDITOR_ROUND_TRIP_CHILD");
  unsetenv("DISPLAY");
  unsetenv("EDITOR_ROUND_TRIP_DISPLAY");
  if (const size_t uAt = FileBytes(out / "log.txt").find("The editor's bake (F5"); uAt != std::string::npos) {
    const std::string strLog = FileBytes(out / "log.txt");
    std::printf("%s\n", strLog.substr(uAt, strLog.find('\n', uAt) - uAt).c_str());
  }
  const std::string strUserLog = FileBytes(userOut / "log.txt");
  EXPECT_EQ(FileBytes(userOut / "findings.txt"), "") << Tail(strUserLog);
  EXPECT_NE(strUserLog.find("Clean shutdown"), std::string::npos) << Tail(strUserLog);
  const QImage userPicture(QString::fromStdString((userOut / "UserEditor.png").string()));
  EXPECT_FALSE(userPicture.isNull());
  if (!userPicture.isNull())
    wetest::ExpectLikeGolden(userPicture.convertToFormat(QImage::Format_RGB32), "RoundTripUserEditor", 8);

  // The game plays the editor's bake of the saved world to a winner, and
  // the saved world baked by the game at load plays the same match, tick
  // for tick; the world the user editor renamed and saved plays to a
  // winner too.
  ASSERT_TRUE(fs::exists(root / "CommonData" / "Missions" / "RoundTrip.bkw"));
  const fs::path ticks[] = {out / "TicksEditorBake.txt", out / "TicksBakedAtLoad.txt", out / "TicksUserSaved.txt"};
  PlayRoundTrip(root, fs::path(), false, "editor_round_trip_play", ticks[0]);
  PlayRoundTrip(root, root / "UIData" / "worlds" / "RoundTrip.wld", true, "editor_round_trip_bake_at_load", ticks[1]);
  ASSERT_TRUE(fs::exists(userOut / "UserSaved.wld"));
  PlayRoundTrip(root, userOut / "UserSaved.wld", true, "editor_round_trip_user_saved", ticks[2]);
  // Every sixtieth tick and the round's last are pinned: a change to them
  // is a change to the game's logic, and the golden is taken again with it
  // (ZARNS_WRITE_GOLDEN=1).
  shelltest::ExpectTheSameSharedTicks(ticks[0].string(), ticks[1].string(), 60);
  EXPECT_TRUE(FileBytes(ticks[0]) == FileBytes(ticks[1]))
      << "the editor's bake and the game's bake at load played differently";
  const char* pszSource = std::getenv("QEB_SOURCE_DIR");
  const std::string strGolden =
      (fs::path(pszSource ? pszSource : ".") / "tests/editor/golden/RoundTripTickSums.txt").string();
  const std::vector<std::string> pinned = shelltest::Pinned(shelltest::ReadTickLines(ticks[0].string()));
  if (!shelltest::WriteTickGoldenWhenAsked(
          strGolden, pinned,
          "# The round trip's match (the island with the imported land, baked by the editor and by the game\n"
          "# at load), its per-tick logical checksums (zarns /TICKSUMS:<file>): round, tick, the tick's hash,\n"
          "# the chain over the round's ticks so far; every sixtieth tick and the round's last.\n"
          "# Written by EditorRoundTripTest with ZARNS_WRITE_GOLDEN=1.\n"))
    shelltest::ExpectTickGolden(strGolden, pinned);

  // A failed session's folders stay for a look.
  if (HasFailure()) return;
  std::error_code error;
  for (const fs::path& folder : {root, userRoot}) {
    fs::remove_all(folder, error);
    fs::remove_all(folder.string() + "_config", error);
    fs::remove_all(folder.string() + "_user", error);
  }
  fs::remove_all(out, error);
  fs::remove_all(userOut, error);
}

}  // namespace
