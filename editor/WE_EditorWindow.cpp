/*
 * Runs the main window of a world editor: its menus, dock panes and GL view, the open, save and
 * undo of worlds, and the bake into a game file. Initialise makes the actions and the view, and
 * CreateDocks then builds the panes and the menus that hold those actions. Edits arrive at
 * OnWorldChanged, which raises m_bWorldModified and takes an undo step; a new or opened world ends
 * in RefreshAfterLoad, which lowers the flag and refills the panes. BakeWorldToPath starts a bake,
 * DriveBaker steps it from a timer, and OnBakeFinished checks the world, writes the remaining
 * chunks and renames the temporary file. A restricted editor has just the world info pane and no
 * undo, so much of the code copes with null docks and actions.
 */
#include "editor/WE_EditorWindow.h"

#include <json/json.h>

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QDockWidget>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "common/eventsystem/ES_System.h"
#include "common/worldsystem/WSRM_Paths.h"
#include "common/worldsystem/WSRM_System.h"
#include "common/worldsystem/WSRM_Theme.h"
#include "common/worldsystem/WSRM_ThemeManager.h"
#include "common/worldsystem/WS_Baker.h"
#include "common/worldsystem/WS_RandomGenerator.h"
#include "common/worldsystem/WS_RunTimeSceneGraph.h"
#include "common/worldsystem/WS_SGNodeBase.h"
#include "common/worldsystem/WS_System.h"
#include "editor/WE_BaseTreeView.h"
#include "editor/WE_EditorView.h"
#include "editor/WE_EnvironmentView.h"
#include "editor/WE_EventSystemView.h"
#include "editor/WE_HelpDialog.h"
#include "editor/WE_ImportLandscapeDialog.h"
#include "editor/WE_LogView.h"
#include "editor/WE_MSLevelData.h"
#include "editor/WE_MSPropertiesWidget.h"
#include "editor/WE_MSTreeWidget.h"
#include "editor/WE_MessageView.h"
#include "editor/WE_NodeParentDialog.h"
#include "editor/WE_PaneHost.h"
#include "editor/WE_PropertiesView.h"
#include "editor/WE_RandomGroupDialogs.h"
#include "editor/WE_RandomGroupManager.h"
#include "editor/WE_ResourceTreeView.h"
#include "editor/WE_SceneGraphView.h"
#include "editor/WE_ThemeDialogs.h"
#include "editor/WE_UGCManager.h"
#include "editor/WE_UGCPublishDialog.h"
#include "editor/WE_UndoState.h"
#include "editor/WE_WorldInfoView.h"
#include "game/app/BakedFile.h"
#include "game/app/GameApp.h"
#include "game/app/GameFlow.h"
#include "game/app/GameOptions.h"
#include "game/app/GuiTextLib.h"
#include "game/render/PostProcessor.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/stream/IXStorage.h"
#include "qeb/stream/IXStream.h"
#include "qeb/stream/XMemoryStream.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/QebStorageAccess.h"
#include "qeb/xbase/Qebmo.h"
#include "qeb/xbase/XTextStream.h"
#include "qeb/xrm/SceneLayer.h"
#include "qeb/xrm/SceneScript.h"
#include "qeb/xs/XResourceManager.h"
#include "qeb/xsogl/XOpenGLRenderManager.h"
#include "shell/QtShell_App.h"
#include "shell/QtShell_CmdLine.h"
#include "shell/QtShell_Editor.h"
#include "shell/QtShell_Logging.h"
#include "shell/QtSystem_GLView.h"

namespace {

// Collapses doubled separators first and turns backslashes into slashes last, so
// C:\\Data//Worlds\Isle comes out as C:/Data/Worlds/Isle.
QString Normalised(QString path) {
  path.replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
  path.replace(QStringLiteral("//"), QStringLiteral("/"));
  path.replace(QStringLiteral("\\"), QStringLiteral("/"));
  return path;
}

// The worlds folder: "<WORLDS>" through the resource manager's path table.
QString WorldsFolder() {
  // Without a resource manager, or when the expansion fails, the answer is an empty string; Qt's
  // file dialogs then start in the current directory.
  WSRM_System* pResources = WSRM_System::PeekInstance();
  WSRM_String folder;
  if (!pResources || !pResources->GetPaths().Expand("[WORLDS]", "<WORLDS>", folder)) return QString();
  return Normalised(QString::fromLocal8Bit(folder.c_str()));
}

// A scripted run has nobody to answer a box: its boxes are logged.
bool g_bBoxesLogged = false;

// Shows a box with an OK button and waits for it in a nested event loop, so timers and posted
// calls can run before it returns. With g_bBoxesLogged set it logs the text and returns at once.
void OkBox(QMessageBox::Icon eIcon, QWidget* pParent, const QString& title, const QString& text) {
  if (g_bBoxesLogged) {
    QtShell_Logging::GetInstance()->Log30("WE_EditorWindow", "%s %s", title.toUtf8().constData(),
                                          text.toUtf8().constData());
    return;
  }
  QMessageBox box(eIcon, title, text, QMessageBox::Ok, pParent);
  box.exec();
}

}  // namespace

// Puts a pane into a new dock and adds that to the main window. The two object names are built
// from one stem: "SceneGraph" gives SceneGraph_Widget and SceneGraph_Dock. Qt's saveState and
// restoreState tell docks apart by object name, so stems have to stay distinct and a changed one
// no longer matches a stored layout.
WE_EditorDock::WE_EditorDock(QMainWindow* pParent, QWidget* pWidget, Qt::DockWidgetArea eArea, const QString& name) {
  QEB_ASSERT(pParent != NULL && "pParent != NULL");
  QEB_ASSERT(pWidget != NULL && "pWidget != NULL");
  if (!pParent || !pWidget) return;
  m_pWidget = pWidget;
  m_pWidget->setObjectName(name + QStringLiteral("_Widget"));
  m_pDock = new QDockWidget(pParent);
  m_pDock->setWidget(pWidget);
  m_pDock->setObjectName(name + QStringLiteral("_Dock"));
  pParent->addDockWidget(eArea, m_pDock);
}

// Builds just the empty frame. Actions, view and docks come later through Initialise and
// CreateDocks, so a fresh window has neither panes nor menu entries.
WE_EditorWindow::WE_EditorWindow(QtShell_Editor& editor, QWidget* pParent)
    : QtSystem_Window(pParent), m_Editor(editor) {
  if (objectName().isEmpty()) setObjectName(QStringLiteral("WE_EditorWindow"));
  resize(1024, 768);
  setWindowIcon(QIcon(QStringLiteral(":/QtSystem_MainWindow/Zarns.ico")));
  // centralWidget and menuBar are data members here and hide QMainWindow's functions of the same
  // names; inside this class the bare names mean the pointers.
  centralWidget = new QWidget(this);
  centralWidget->setObjectName(QStringLiteral("centralWidget"));
  setCentralWidget(centralWidget);
  menuBar = new QMenuBar(this);
  menuBar->setObjectName(QStringLiteral("menuBar"));
  menuBar->setGeometry(QRect(0, 0, 1024, 21));
  setMenuBar(menuBar);
  setWindowTitle(QString());
  // Qt looks for slots named after child objects that exist at this moment, so this call has to
  // follow the creation of the children above.
  QMetaObject::connectSlotsByName(this);
}

// In a restricted editor all docks but the world info one are null, which delete accepts.
WE_EditorWindow::~WE_EditorWindow() {
  for (WE_EditorDock* pDock : {m_pResourceDock, m_pSceneDock, m_pPropsDock, m_pMSTreeDock, m_pMSPropsDock,
                               m_pWorldInfoDock, m_pEnvironmentInfoDock, m_pMessageViewDock, m_pEventViewDock,
                               m_pLogDock})
    delete pDock;
  // The undo steps are this window's edits: they go with it.
  WE_UndoState::Clear();
}

// The window is made without a parent, so no Qt parent will delete it. The caller still has to run
// Initialise and CreateDocks before it is usable.
QMainWindow* WE_EditorWindow::Create(QtShell_Editor& editor) {
  return new WE_EditorWindow(editor);
}

// Gives null when the pane's host window is null or of another class, because qobject_cast answers
// null in both cases; callers have to test the result.
WE_EditorWindow* WE_EditorWindow::OfPane(const QWidget* pPane) {
  return qobject_cast<WE_EditorWindow*>(WE_PaneHost::GetEditorWindow(pPane));
}

// Null has two causes here: the pane belongs to no editor window, or that window has no properties
// pane, as in a restricted editor.
WE_PropertiesView* WE_EditorWindow::PropertiesViewOfPane(const QWidget* pPane) {
  WE_EditorWindow* pWindow = OfPane(pPane);
  return pWindow ? qobject_cast<WE_PropertiesView*>(pWindow->GetPropertiesView()) : nullptr;
}

// With no command line object the editor counts as unrestricted. CreateActions, CreateDocks and
// the undo code each ask this separately, so the answer must not change while the window lives:
// the menus of an unrestricted editor expect actions that a restricted one never makes.
bool WE_EditorWindow::IsRestricted() const {
  const QtShell_CmdLine* pCmdLine = QtShell_CmdLine::GetInstance();
  return pCmdLine && pCmdLine->GetRestrictedUserEditor();
}

// --- start-up ----------------------------------------------------------------

void WE_EditorWindow::Initialise() {
  // The actions have to be there before CreateDocks, which hands their pointers to the menus.
  CreateActions();
  InitViews();
  RestoreWindowSettings();
  QtShell_Logging::GetInstance()->Log20("EditorWindow", "It's alive!!!");
}

// Makes an action owned by the window. A negative iIcon means no icon, since 0 is a valid
// QStyle::StandardPixmap; an empty shortcut and a null slot are likewise left out.
QAction* WE_EditorWindow::MakeAction(const QString& text, const QString& tip, QKeySequence shortcut, int iIcon,
                                     void (WE_EditorWindow::*pfnSlot)()) {
  auto* pAction = new QAction(text, this);
  pAction->setStatusTip(tip);
  if (!shortcut.isEmpty()) pAction->setShortcut(shortcut);
  if (iIcon >= 0) pAction->setIcon(style()->standardIcon(static_cast<QStyle::StandardPixmap>(iIcon)));
  if (pfnSlot) connect(pAction, &QAction::triggered, this, pfnSlot);
  return pAction;
}

void WE_EditorWindow::CreateActions() {
  // m_pNewAct stands for the whole set: once it is made, a second call does nothing, so no
  // shortcut gets registered twice.
  if (m_pNewAct) return;
  m_pNewAct = MakeAction(tr("&New"), tr("Create a new world"), QKeySequence::New, -1, &WE_EditorWindow::OnFileNew);
  m_pOpenAct = MakeAction(tr("&Open"), tr("Open an existing world"), QKeySequence::Open,
                          QStyle::SP_DialogOpenButton, &WE_EditorWindow::OnFileOpen);
  m_pSaveAct = MakeAction(tr("&Save"), tr("Save the active world"), QKeySequence::Save, QStyle::SP_DialogSaveButton,
                          &WE_EditorWindow::OnFileSave);
  m_pSaveAsAct = MakeAction(tr("Save &As..."), tr("Save the active world to a particular file"),
                            QKeySequence::SaveAs, QStyle::SP_DialogSaveButton, &WE_EditorWindow::OnFileSaveAs);
  m_pImportAct = MakeAction(tr("&Import Landscape..."), tr("Import a full landscape from an image file"),
                            QKeySequence(), QStyle::SP_FileIcon, &WE_EditorWindow::OnFileImportLandscape);
  m_pPublishAct = MakeAction(tr("&Publish..."), tr("Publish this world to Steam Workshop"), QKeySequence(),
                             QStyle::SP_ComputerIcon, &WE_EditorWindow::OnFileUGCPublish);
  // In no menu: the test run of a landscape is reached by its shortcut.
  m_pBakeAndTestAct = MakeAction(tr("Test Landscape"), tr("Test this landscape in-game."), QKeySequence::Refresh,
                                 QStyle::SP_BrowserReload, &WE_EditorWindow::OnBakeAndTest);
  // A shortcut works only when its action has been added to some widget. The other actions get
  // that from their menus; this one gets it from the window itself.
  addAction(m_pBakeAndTestAct);
  m_pExitAct = MakeAction(tr("E&xit"), tr("Exit the application"), QKeySequence::Quit, QStyle::SP_DialogCloseButton,
                          nullptr);
  // QWidget::close returns bool and is no WE_EditorWindow method, so it does not fit MakeAction's
  // pointer type and is connected by hand. It leads to closeEvent, so Exit asks about unsaved
  // changes just as the window's close button does.
  connect(m_pExitAct, &QAction::triggered, this, &QWidget::close);
  m_pRenderEnvAct = MakeAction(tr("&Render Environment"), tr("Enable/Disables rendering of sky and water."),
                               QKeySequence(), -1, &WE_EditorWindow::ToggleEnvironmentRendering);
  // Qt flips a checkable action before it emits triggered. The slots of the two render actions
  // therefore set the check mark again from the real state instead of relying on the flip.
  m_pRenderEnvAct->setCheckable(true);
  m_pRenderEnvAct->setChecked(true);
  m_pRenderGridAct = MakeAction(tr("&Render Grid"), tr("Enable/Disables rendering of the editor grid."),
                                QKeySequence(), -1, &WE_EditorWindow::ToggleGridRendering);
  m_pRenderGridAct->setCheckable(true);
  WS_System* pWorld = WS_System::PeekInstance();
  m_pRenderGridAct->setChecked(pWorld && pWorld->GetShowGrid());
  m_pHelpAct = MakeAction(tr("Editor &Help"), tr("Get help using the Zarns P.Q.X Editor."),
                          QKeySequence::HelpContents, QStyle::SP_DialogHelpButton, &WE_EditorWindow::ShowHelp);
  // From here on the actions are for the unrestricted editor. In a restricted one the four
  // pointers stay null, which UpdateUndoActions tests for and CreateDocks avoids by leaving out
  // the Edit menu.
  if (IsRestricted()) return;
  m_pUndoAct = MakeAction(tr("&Undo"), QString(), QKeySequence::Undo, -1, &WE_EditorWindow::OnEditUndo);
  m_pRedoAct = MakeAction(tr("&Redo"), QString(), QKeySequence::Redo, -1, &WE_EditorWindow::OnEditRedo);
  m_pThemeManagerAct = MakeAction(tr("&Theme Manager"), tr("Open the Theme Manager dialog"), QKeySequence(), -1,
                                  &WE_EditorWindow::ShowThemeManager);
  m_pRandomGroupsAct =
      MakeAction(tr("&Random Groups"), QString(), QKeySequence(), -1, &WE_EditorWindow::ShowRandomGroupManager);
  UpdateUndoActions();
}

void WE_EditorWindow::InitViews() {
  // This replaces Qt's default options instead of adding to them: docks can be tabbed, but
  // animation and nested docks are off.
  setDockOptions(QMainWindow::AllowTabbedDocks);
  // With the corners given to the left and right areas, the side docks run the full height of the
  // window and the bottom docks fit between them.
  setCorner(Qt::TopLeftCorner, Qt::LeftDockWidgetArea);
  setCorner(Qt::BottomLeftCorner, Qt::LeftDockWidgetArea);
  setCorner(Qt::TopRightCorner, Qt::RightDockWidgetArea);
  setCorner(Qt::BottomRightCorner, Qt::RightDockWidgetArea);
  if (m_pGLView) return;
  // The editor runs without a game window: there is no GL widget to share.
  QtShell_Logging::GetInstance()->Log40(
      "WE_EditorWindow::InitViews", "%s",
      QtShell_Editor::GetEditorText("Editor.Error.GameWindowGL").toUtf8().constData());
  SetGLView(new WE_EditorView(this, nullptr));
}

// Has to run before CreateDocks, which reads dock and menu titles once and keeps the strings. A
// failed load is logged and the editor carries on.
void WE_EditorWindow::ApplyGameLanguage() {
  // The editor runs no front end, so nothing else loads the text table of
  // the game's language: the titles read from here on are in it.
  const GameApp* pApp = GameApp::GetInstance();
  if (!pApp) return;
  QEB_ASSERT(pApp->IsLanguageSet() && "m_bLanguageIsSet");
  // A table can load and still lack the editor's texts, so one key that the editor uses is looked
  // up as a probe.
  if (FAILED(GameFlowInitLanguage()) || !GuiTextLib::HasText("Editor.Welcome"))
    QtShell_Logging::GetInstance()->Log30("WE_EditorWindow", "The game's text table has no editor texts: the "
                                                             "editor shows their keys");
}

// pszName is the fixed stem of the object names, while pszTitleKey is looked up in the text table
// for the visible title. The two are independent, so a translated title does not disturb the
// object names.
WE_EditorDock* WE_EditorWindow::MakeDock(const char* pszName, const char* pszTitleKey, Qt::DockWidgetArea eArea,
                                         QWidget* pPane) {
  // A pane whose class is not part of this build is an empty holder under
  // the pane's name.
  if (!pPane) pPane = new QWidget(this);
  auto* pDock = new WE_EditorDock(this, pPane, eArea, QString::fromLatin1(pszName));
  pDock->m_pDock->setWindowTitle(QtShell_Editor::GetEditorText(pszTitleKey));
  return pDock;
}

// May be called again: each part tests its own member first, so existing docks, status bar and
// menus are kept.
void WE_EditorWindow::CreateDocks() {
  const bool bRestricted = IsRestricted();
  // The restricted editor names this dock "MatchSpecTree", the stem the match spec tree has in the
  // unrestricted one. They cannot meet in one window, because that tree is made in the
  // unrestricted branch below.
  if (!m_pWorldInfoDock)
    m_pWorldInfoDock = MakeDock(bRestricted ? "MatchSpecTree" : "WorldInfo", "Editor.WorldInfo",
                                Qt::RightDockWidgetArea, new WE_WorldInfoView(this));
  // m_pResourceDock answers for all nine docks of this block. A dock added here is made together
  // with them or not at all.
  if (!bRestricted && !m_pResourceDock) {
    m_pResourceDock =
        MakeDock("ResourceTree", "Editor.Resources", Qt::LeftDockWidgetArea, new WE_ResourceTreeView(this));
    m_pLogDock = MakeDock("MainLogView", "Editor.Logs", Qt::BottomDockWidgetArea, new WE_LogView(this));
    m_pSceneDock = MakeDock("SceneGraph", "Editor.Scene", Qt::LeftDockWidgetArea, new WE_SceneGraphView(this));
    m_pPropsDock = MakeDock("ObjectProperties", "Editor.ObjectProperties", Qt::RightDockWidgetArea,
                            new WE_PropertiesView(this));
    auto* pMSTree = new WE_MSTreeWidget(this);
    auto* pMSProps = new WE_MSPropertiesWidget(this);
    m_pMSTreeDock = MakeDock("MatchSpecTree", "Editor.MatchSpecTree", Qt::LeftDockWidgetArea, pMSTree);
    m_pMSPropsDock = MakeDock("MatchSpecProperties", "Editor.MatchSpecProperties", Qt::RightDockWidgetArea, pMSProps);
    // The SIGNAL and SLOT strings are matched at run time, so a renamed signal, slot or parameter
    // type still compiles and merely logs a warning when the connection fails.
    connect(pMSTree, SIGNAL(signal_item_changed(WE_MSTreeWidgetItem*)), pMSProps,
            SLOT(tree_item_changed(WE_MSTreeWidgetItem*)));
    // Direct connections run in the order they were made. The tree's slot is connected ahead of
    // OnWorldChanged, so the tree has taken in the changed property by the time the undo step is
    // added.
    connect(pMSProps, SIGNAL(signal_property_modified()), pMSTree, SLOT(current_item_properties_changed()));
    connect(pMSProps, SIGNAL(signal_property_modified()), this, SLOT(OnWorldChanged()));
    connect(pMSTree, SIGNAL(signal_tree_modified()), this, SLOT(OnWorldChanged()));
    m_pEnvironmentInfoDock = MakeDock("EnvironmentInfo", "Editor.EnvironmentInfo", Qt::RightDockWidgetArea,
                                      new WE_EnvironmentView(this));
    m_pMessageViewDock =
        MakeDock("Message View", "Editor.MessageView", Qt::BottomDockWidgetArea, new WE_MessageView(this));
    m_pEventViewDock =
        MakeDock("Event View", "Editor.EventView", Qt::BottomDockWidgetArea, new WE_EventSystemView(this));
    // Tabbing needs both docks in the window already, and lays the second over the first in the
    // same place.
    tabifyDockWidget(m_pPropsDock->m_pDock, m_pMSPropsDock->m_pDock);
    // The random groups' file is read now, so that what it says of itself
    // is logged at the editor's start rather than at the first sheet.
    WE_RandomGroupManager::GetInstance();
    tabifyDockWidget(m_pSceneDock->m_pDock, m_pMSTreeDock->m_pDock);
  }
  if (!m_pStatusBar) {
    m_pStatusBar = new QStatusBar(this);
    // A timeout of 0 keeps the greeting until another message replaces it.
    m_pStatusBar->showMessage(QtShell_Editor::GetEditorText("Editor.Welcome"), 0);
    setStatusBar(m_pStatusBar);
  }
  UpdateTitle();
  // The menus are built once and the View menu lists the docks present at that time, so this has
  // to stay below the creation of the docks.
  if (m_bMenusBuilt) return;
  m_bMenusBuilt = true;
  QMenu* pFile = menuBar->addMenu(QtShell_Editor::GetEditorText("Editor.Menu.File"));
  for (QAction* pAction : {m_pNewAct, m_pOpenAct, m_pSaveAct, m_pSaveAsAct, m_pImportAct, m_pPublishAct, m_pExitAct})
    pFile->addAction(pAction);
  if (!bRestricted) {
    QMenu* pEdit = menuBar->addMenu(QtShell_Editor::GetEditorText("Editor.Menu.Edit"));
    pEdit->addAction(m_pUndoAct);
    pEdit->addAction(m_pRedoAct);
    pEdit->addSeparator();
    pEdit->addAction(m_pThemeManagerAct);
    pEdit->addAction(m_pRandomGroupsAct);
  }
  QMenu* pView = menuBar->addMenu(QtShell_Editor::GetEditorText("Editor.Menu.View"));
  pView->addSeparator();
  // Qt's toggleViewAction belongs to the dock and keeps its check mark in step with the dock's
  // visibility, so no slot is needed here. Docks that a restricted editor lacks are skipped.
  for (WE_EditorDock* pDock : {m_pWorldInfoDock, m_pResourceDock, m_pLogDock, m_pSceneDock, m_pPropsDock,
                               m_pMSTreeDock, m_pMSPropsDock, m_pEnvironmentInfoDock, m_pMessageViewDock,
                               m_pEventViewDock})
    if (pDock) pView->addAction(pDock->m_pDock->toggleViewAction());
  QMenu* pRender = menuBar->addMenu(QtShell_Editor::GetEditorText("Editor.Menu.Render"));
  pRender->addAction(m_pRenderEnvAct);
  pRender->addAction(m_pRenderGridAct);
  QMenu* pHelp = menuBar->addMenu(QtShell_Editor::GetEditorText("Editor.Menu.Help"));
  pHelp->addAction(m_pHelpAct);
}

// The common last step of ResetToNewWorld and OpenWorld. Both must have set m_qCurWorldPath and
// m_qCurWorldName before, because the title is built from them.
void WE_EditorWindow::RefreshAfterLoad() {
  // The editor's first world is the first undo step.
  if (WE_UndoState::GetSavedStates().isEmpty()) WE_UndoState::Reset(!IsRestricted());
  // Lowered ahead of UpdateTitle, which puts an asterisk before the title while the flag is up.
  m_bWorldModified = false;
  if (m_pSaveAct) m_pSaveAct->setEnabled(false);
  if (WS_System* pWorld = WS_System::PeekInstance()) pWorld->SetUserEditorFlags(true);
  // Comes before RefreshViews so that the panes are refilled after the theme has had its say on
  // the environment.
  ApplyThemeEnvironment();
  RefreshViews();
  UpdateTitle();
}

// Looks up the theme named in the world info and feeds its environment description to the world's
// environment. A missing world, resource manager or theme, or a description that is no JSON
// object, leaves the environment untouched and is not reported.
void WE_EditorWindow::ApplyThemeEnvironment() {
  WS_System* pWorld = WS_System::PeekInstance();
  WSRM_System* pResources = WSRM_System::PeekInstance();
  if (!pWorld || !pResources) return;
  const XString name = pWorld->GetWorldInfo().GetThemeName();
  const WSRM_Theme* pTheme = pResources->GetThemeManager().FindThemeByName(name.c_str());
  if (!pTheme) return;  // a world of a theme this install does not have keeps its own environment
  const Json::Value& value = pTheme->GetEnvironmentInfo();
  if (!value.isObject()) return;
  pWorld->GetWaterGeomManager().GetEnvironment().SerialiserIn(value);
}

// Brings every pane in line with the current world after a load, an undo or a redo. A getter gives
// null for a dock that was not made, and qobject_cast passes null on and also answers null for an
// empty holder widget, so panes that are absent are simply skipped.
void WE_EditorWindow::RefreshViews() {
  QEB_ASSERT(m_pGLView && "m_pGLView");
  if (m_pGLView) m_pGLView->update();
  for (QWidget* pPane : {GetResourceView(), GetSceneView()})
    if (auto* pTree = qobject_cast<WE_BaseTreeView*>(pPane)) pTree->Prime();
  // The object shown before may be gone after a load or an undo, so the pane is emptied instead of
  // refreshed. The match spec properties below are emptied with null in the same way.
  if (auto* pProperties = qobject_cast<WE_PropertiesView*>(GetPropertiesView())) pProperties->ShowProperties(nullptr);
  if (auto* pInfo = qobject_cast<WE_WorldInfoView*>(GetWorldInfoView())) pInfo->BuildProperties();
  if (auto* pEnvironment = qobject_cast<WE_EnvironmentView*>(GetEnvironmentView())) pEnvironment->AddGeneralProperties();
  if (auto* pMSTree = qobject_cast<WE_MSTreeWidget*>(GetMSTreeWidget())) pMSTree->Rebuild();
  if (auto* pMessages = qobject_cast<WE_MessageView*>(GetMessageView())) pMessages->Refresh(nullptr);
  if (auto* pEvents = qobject_cast<WE_EventSystemView*>(GetEventSystemView())) pEvents->Refresh();
  if (auto* pMSProps = qobject_cast<WE_MSPropertiesWidget*>(GetMSPropertiesWidget())) pMSProps->Populate(nullptr);
  UpdateUndoActions();
}

// Nothing calls this by itself: code that changes the modified flag, the folder or the name of the
// world has to call it afterwards.
void WE_EditorWindow::UpdateTitle() {
  QString path;
  const QString base = GetCurrentWorldFile(path)
                           ? QtShell_Editor::GetEditorText("Editor.Window.UpdateTitle").arg(path)
                           : QtShell_Editor::GetEditorText("Editor.Window.UntitledTitle");
  setWindowTitle(m_bWorldModified ? QStringLiteral("*") + base : base);
}

// The text is read as Latin-1, one character for each byte. The timeout is in milliseconds, and 0
// leaves the message standing.
void WE_EditorWindow::ShowStatusMessage(const XString& text, int iTimeout) {
  if (m_pStatusBar) m_pStatusBar->showMessage(QString::fromLatin1(text.c_str()), iTimeout);
}

// --- panes -------------------------------------------------------------------

QtSystem_GLView* WE_EditorWindow::GetEditorView() const {
  QEB_ASSERT(m_pGLView && "m_pGLView");
  return m_pGLView;
}

// Writes out the pane getters. Each gives null while its dock does not exist and the pane itself
// otherwise; #Member puts the member's name into the assert text. The panes come back as plain
// QWidget pointers, so callers cast them with qobject_cast.
#define WE_DOCK_GETTER(Getter, Member)                          \
  QWidget* WE_EditorWindow::Getter() const {                    \
    if (!Member) return nullptr;                                \
    QEB_ASSERT(Member->m_pWidget != NULL && #Member "->m_pWidget != NULL"); \
    return Member->m_pWidget;                                   \
  }
WE_DOCK_GETTER(GetWorldInfoView, m_pWorldInfoDock)
WE_DOCK_GETTER(GetResourceView, m_pResourceDock)
WE_DOCK_GETTER(GetSceneView, m_pSceneDock)
WE_DOCK_GETTER(GetPropertiesView, m_pPropsDock)
WE_DOCK_GETTER(GetMSTreeWidget, m_pMSTreeDock)
WE_DOCK_GETTER(GetMSPropertiesWidget, m_pMSPropsDock)
WE_DOCK_GETTER(GetEnvironmentView, m_pEnvironmentInfoDock)
WE_DOCK_GETTER(GetMessageView, m_pMessageViewDock)
WE_DOCK_GETTER(GetEventSystemView, m_pEventViewDock)
WE_DOCK_GETTER(GetLogView, m_pLogDock)
#undef WE_DOCK_GETTER

// --- changes and undo --------------------------------------------------------

void WE_EditorWindow::SetWorldModified() {
  // Once the flag is up, the Save action and the title are already right, so later edits cost
  // nothing here.
  if (m_bWorldModified) return;
  m_bWorldModified = true;
  if (m_pSaveAct) m_pSaveAct->setEnabled(true);
  UpdateTitle();
}

// The entry point for edits. Undo and redo call SetWorldModified directly instead, since going
// through here would record the step back as a new step.
void WE_EditorWindow::OnWorldChanged() {
  SetWorldModified();
  if (!IsRestricted() && WE_UndoState::AddStep()) UpdateUndoActions();
}

// The null tests are for the restricted editor, where the two actions are never made.
void WE_EditorWindow::UpdateUndoActions() {
  if (m_pUndoAct) m_pUndoAct->setEnabled(WE_UndoState::CanUndo());
  if (m_pRedoAct) m_pRedoAct->setEnabled(WE_UndoState::CanRedo());
}

// Called before the world's contents are replaced, so that the view lets go of its selection while
// the selected things still exist. A view that is no WE_EditorView is left alone.
void WE_EditorWindow::DropViewSelection() {
  if (auto* pView = qobject_cast<WE_EditorView*>(m_pGLView)) pView->ResetSelection();
}

// The selection goes before the state changes, so it is lost even if the undo then fails. A world
// stepped back to its saved state still counts as modified. RefreshViews ends by updating the two
// actions, which makes Redo available.
void WE_EditorWindow::OnEditUndo() {
  if (!WE_UndoState::CanUndo()) return;
  DropViewSelection();
  if (!WE_UndoState::Undo()) return;
  SetWorldModified();
  RefreshViews();
}

void WE_EditorWindow::OnEditRedo() {
  if (!WE_UndoState::CanRedo()) return;
  DropViewSelection();
  if (!WE_UndoState::Redo()) return;
  SetWorldModified();
  RefreshViews();
}

// --- render toggles and dialogs ---------------------------------------------

void WE_EditorWindow::ToggleEnvironmentRendering() {
  XOpenGLRenderManager* pManager = QebGetOpenGLRenderManager();
  SceneScript* pScript = pManager ? pManager->GetSceneScript() : nullptr;
  QEB_ASSERT(pScript && "pScript");
  if (!pScript) {
    // Qt has already flipped the check mark by now; with no script to act on, it is flipped back.
    m_pRenderEnvAct->setChecked(!m_pRenderEnvAct->isChecked());
    return;
  }
  // Tries the full name first, then the part after the colon: "FishTankPass:FishTank" falls back
  // to "FishTank". A name without a colon gets one try, and the result may be null.
  auto find = [pScript](const char* pszName) {
    SceneLayer* pLayer = pScript->FindLayer(pszName);
    const char* pszColon = std::strchr(pszName, ':');
    return pLayer || !pszColon ? pLayer : pScript->FindLayer(pszColon + 1);
  };
  SceneLayer* pGameBG = find("DRL_RenderGeometry_GameBG");
  // One layer decides for all. If GameBG is there and enabled, the whole group goes off; if it is
  // off or missing, the group goes on. Layers that had drifted apart are thereby brought back into
  // step.
  const bool bEnabled = !(pGameBG && pGameBG->IsEnabled());
  for (const char* pszName : {"DRL_RenderGeometry_GameBG", "WaterPassFront:DRL_WaterLayer", "FishTankPass:FishTank",
                              "WaterPassFront:DRL_FishTank", "WaterPassBack:DRL_WaterLayer"})
    if (SceneLayer* pLayer = find(pszName)) pLayer->SetEnabled(bEnabled);
  m_pRenderEnvAct->setChecked(bEnabled);
}

void WE_EditorWindow::ToggleGridRendering() {
  WS_System* pWorld = WS_System::PeekInstance();
  if (!pWorld) return;
  // The world holds the flag and the check mark is read back from it, so the menu shows what the
  // world really has.
  pWorld->SetShowGrid(!pWorld->GetShowGrid());
  m_pRenderGridAct->setChecked(pWorld->GetShowGrid());
}

void WE_EditorWindow::ShowHelp() {
  WE_HelpDialog dialog(this);
  dialog.exec();
}

void WE_EditorWindow::OnFileImportLandscape() {
  WE_ImportLandscapeDialog dialog(this);
  dialog.exec();
}

void WE_EditorWindow::ShowThemeManager() {
  WE_ThemeManagerDialog dialog(this);
  dialog.exec();
}

void WE_EditorWindow::ShowRandomGroupManager() {
  {
    // The inner block destroys the dialog before the resource tree is primed again, so the tree is
    // filled after the dialog has finished with the groups.
    WE_RandomGroupManagerDialog dialog(this);
    dialog.exec();
  }
  if (auto* pResources = qobject_cast<WE_BaseTreeView*>(GetResourceView())) pResources->Prime();
}

void WE_EditorWindow::ChooseNodeParent() {
  auto* pProperties = qobject_cast<WE_PropertiesView*>(GetPropertiesView());
  QEB_ASSERT(pProperties != NULL && "pPropsView != NULL");
  if (!pProperties) return;
  // The properties pane can show objects that are no scene nodes; for those the cast gives null
  // and nothing opens.
  auto* pNode = dynamic_cast<WS_SGNodeBase*>(pProperties->GetObject());
  if (!pNode) return;
  // The dialog gets a pointer to this local copy. Being declared first, the copy is destroyed
  // after the dialog, so the pointer holds for the dialog's whole life.
  const XIDFull nodeID = pNode->GetID();
  WE_NodeParentDialog dialog(this, &nodeID);
  dialog.exec();
}

void WE_EditorWindow::OnFileUGCPublish() {
  WE_UGCManager* pManager = m_Editor.GetUGCManager();
  if (pManager && pManager->IsReady()) {
    QEB_ASSERT(m_pPublishDlg == nullptr && "m_pPublishDlg == nullptr");
    auto* pDialog = new WE_UGCPublishDialog(this, pManager, nullptr);
    // Set just while exec runs its nested event loop, so that code called from there can reach the
    // dialog. It is cleared before the delete so that it never points to a dead dialog.
    m_pPublishDlg = pDialog;
    pDialog->exec();
    m_pPublishDlg = nullptr;
    delete pDialog;
    return;
  }
  OkBox(QMessageBox::Critical, this, tr("Error"),
        tr("Could not find Steam. Please make sure that it is running and restart the application."));
}

void WE_EditorWindow::closeEvent(QCloseEvent* pEvent) {
  // An ignored close event keeps the window open; this is how Cancel in the unsaved changes box
  // stops Exit as well.
  if (!ConfirmDiscardChanges()) {
    pEvent->ignore();
    return;
  }
  pEvent->accept();
  QtSystem_Window::closeEvent(pEvent);
}

void WE_EditorWindow::ShutdownWorld() {
  // The resource manager drops every image and graph set the world's
  // scenes held; one that was never made is not made now.
  if (Qebmo::PeekInstance() && XResourceManager::c_pTheInstance) XResourceManager::c_pTheInstance->Purge(true);
  // The post processor is reset before it is destroyed, and the world is shut down last. Instances
  // that do not exist are passed over.
  if (PostProcessor* pPost = PostProcessor::PeekInstance()) {
    pPost->Reset();
    PostProcessor::DestroyInstance();
  }
  if (WS_System* pWorld = WS_System::PeekInstance()) pWorld->Shutdown();
}

// --- world files -------------------------------------------------------------

void WE_EditorWindow::Report(const char* pszChannel, const QString& text) {
  // The log gets the text in any case. The box waits for a ready shell, so a message from start-up
  // is found in the log alone.
  QtShell_Logging::GetInstance()->Log30(pszChannel, "%s", text.toUtf8().constData());
  const QtShell_App* pApp = QtShell_App::PeekInstance();
  if (pApp && pApp->IsShellReady()) OkBox(QMessageBox::Warning, this, QString(), text);
}

// A world with no folder or no name is untitled: the answer is false and rPath keeps its value.
// Otherwise "D:/Worlds" and "Isle" give "D:/Worlds/Isle.wld". The two-argument arg fills both
// places in one pass, so a folder whose name contains "%2" is not expanded again.
bool WE_EditorWindow::GetCurrentWorldFile(QString& rPath) const {
  if (m_qCurWorldPath.isEmpty() || m_qCurWorldName.isEmpty()) return false;
  rPath = QStringLiteral("%1/%2.wld").arg(m_qCurWorldPath, m_qCurWorldName);
  return true;
}

// A file that does not exist yet passes; whether its folder accepts it shows when the file is
// written.
bool WE_EditorWindow::CanWriteWorldFile(const QString& path) {
  const QFileInfo info(path);
  // The owner's write bit: a file marked read-only stays so even for a user
  // whom the system would let write it.
  if (!info.exists() || (info.isWritable() && info.permission(QFileDevice::WriteOwner))) return true;
  Report("WE_EditorWindow::OnFileSave", QStringLiteral("Cannot save file [%1] as it is read-only.").arg(path));
  return false;
}

// True means the caller may replace or close the world. An unmodified world passes without a
// question, and No passes without saving. Cancel, which is the default button and also what Escape
// gives, answers false, and the callers then leave the world as it is.
bool WE_EditorWindow::ConfirmDiscardChanges() {
  if (!m_bWorldModified) return true;
  QString file;
  const QString list =
      GetCurrentWorldFile(file)
          ? QStringLiteral("\n") + QtShell_Editor::GetEditorText("Editor.UnsavedChanges.WorldFile").arg(file)
          : QStringLiteral("\n") + QtShell_Editor::GetEditorText("Editor.UnsavedChanges.Untitled");
  const QMessageBox::StandardButton eAnswer =
      QMessageBox::question(this, QtShell_Editor::GetEditorText("Editor.UnsavedChanges.Title"),
                            QtShell_Editor::GetEditorText("Editor.UnsavedChanges.Message").arg(list),
                            QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Cancel);
  if (eAnswer == QMessageBox::Yes) {
    OnFileSave();
    return true;
  }
  return eAnswer == QMessageBox::No;
}

// Also the way out of a failed load in OpenWorld, so it cannot assume that the world is whole or
// that its file name is valid.
void WE_EditorWindow::ResetToNewWorld() {
  ES_System::GetInstance()->Initialise();
  bool bSuccess = WE_MSLevelData::GetInstance()->ResetToDefault();
  QEB_ASSERT(bSuccess == true && "bSuccess == true");
  // The selection has to go before the level's scene graph is emptied.
  DropViewSelection();
  if (WS_System* pWorld = WS_System::PeekInstance()) {
    pWorld->EditWorld();
    pWorld->EmptyLevelSceneGraph();
    pWorld->GetWorldInfo().ResetToDefaults();
    pWorld->GetWaterGeomManager().GetEnvironment().Reset();
  }
  // The undo list starts again after the emptying, so its first step is the empty world and undo
  // cannot reach back into the previous one.
  bSuccess = WE_UndoState::Reset(!IsRestricted());
  QEB_ASSERT(bSuccess == true && "bSuccess == true");
  // An empty name marks the world as untitled, which makes the next save ask for a file. Both are
  // cleared before RefreshAfterLoad builds the title.
  m_qCurWorldName.clear();
  m_qCurWorldPath.clear();
  RefreshAfterLoad();
}

void WE_EditorWindow::OnFileNew() {
  if (!ConfirmDiscardChanges()) return;
  ResetToNewWorld();
}

void WE_EditorWindow::OnFileOpen() {
  if (!ConfirmDiscardChanges()) return;
  const QString path = QFileDialog::getOpenFileName(this, tr("Open World"), WorldsFolder(),
                                                    tr("World Files (*.wld)"), nullptr,
                                                    QFileDialog::DontUseNativeDialog);
  if (path.isEmpty() || !QFileInfo::exists(path)) return;
  OpenWorld(path);
}

// Loads in two stages. ReadWorldDocument reads the file without touching the current world;
// LoadWorldDocument then changes it. A failure in the first stage keeps the old world, while one
// in the second may leave a half loaded world, so a new one takes its place. True means the world
// was loaded, even from a read-only file.
bool WE_EditorWindow::OpenWorld(const QString& path) {
  const QFileInfo info(path);
  if (info.completeSuffix() != QStringLiteral("wld"))
    Report("WE_EditorWindow::OnFileOpen", QStringLiteral("Invalid world file [%1]").arg(path));
  // Kept in a variable because constData points into it, and both calls below use the pointer.
  const QByteArray local = path.toLocal8Bit();
  Json::Value document;
  QString error;
  const char* pszChannel = "";
  // A file that is no world file of this version leaves everything as it is.
  if (!m_Editor.ReadWorldDocument(local.constData(), document, error, pszChannel)) {
    Report(pszChannel, error);
    return false;
  }
  if (WS_System* pWorld = WS_System::PeekInstance()) {
    WS_RandomGenerator& generator = pWorld->GetRandomGenerator();
    generator.Reset();
  }
  // Taken over once the document has been read. If the load then fails, ResetToNewWorld clears
  // both again.
  m_qCurWorldPath = info.absolutePath();
  m_qCurWorldName = info.completeBaseName();
  DropViewSelection();
  if (!m_Editor.LoadWorldDocument(document, local.constData(), error, pszChannel)) {
    Report(pszChannel, error);
    ResetToNewWorld();
    return false;
  }
  // Reset without a condition, since RefreshAfterLoad does so just for an empty undo list and
  // would otherwise keep the previous world's steps.
  WE_UndoState::Reset(!IsRestricted());
  RefreshAfterLoad();
  // QFileInfo caches what it has read, so a new one asks the file system again.
  const QFileInfo written(path);
  if (!written.isWritable() || !written.permission(QFileDevice::WriteOwner))
    Report("WE_EditorWindow::OnFileSave", QStringLiteral("WARNING: Opened world file [%1] is read-only!").arg(path));
  return true;
}

// Returns nothing: the sign of success is that m_bWorldModified is lowered, and every early return
// leaves the flag as it was. SaveWorld and TestLandscapeAndEnd read their result from it.
void WE_EditorWindow::OnFileSave() {
  WS_System* pWorld = WS_System::PeekInstance();
  if (pWorld && pWorld->GetRandomGenerator().GetResourceManager().GetPlacedCount() > 0) {
    OkBox(QMessageBox::Information, this, tr("ERROR!"),
          tr("Cannot save a resolved random landscape. Please Unresolve the landscape first."));
    return;
  }
  // OnFileSaveAs sets folder and name and calls back here, so the write itself is done in this one
  // place.
  if (m_qCurWorldName.isEmpty()) {
    OnFileSaveAs();
    return;
  }
  QEB_ASSERT(m_qCurWorldPath.isEmpty() == false && "m_qCurWorldPath.isEmpty() == false");
  QString path;
  if (!GetCurrentWorldFile(path) || !CanWriteWorldFile(path)) return;
  const QByteArray local = path.toLocal8Bit();
  Json::Value document;
  QString error;
  const char* pszChannel = "";
  // A failed build skips the write, so the file on disk is then untouched. Whichever step fails
  // supplies the text and the channel for Report.
  if (!m_Editor.BuildWorldDocument(document, local.constData(), error, pszChannel) ||
      !QtShell_Editor::WriteWorldDocument(local.constData(), document, error, pszChannel)) {
    Report(pszChannel, error);
    return;
  }
  m_bWorldModified = false;
  if (m_pSaveAct) m_pSaveAct->setEnabled(false);
  UpdateTitle();
}

// Saves under the given path without a dialog. "D:/Out/Isle.v2.txt" gives the folder D:/Out and
// the name "Isle.v2", since completeBaseName drops the last extension alone.
bool WE_EditorWindow::SaveWorld(const QString& path) {
  const QFileInfo info(path);
  const QString oldPath = m_qCurWorldPath;
  const QString oldName = m_qCurWorldName;
  m_qCurWorldPath = info.absolutePath();
  // Whatever extension was typed goes: the file is a ".wld".
  m_qCurWorldName = info.completeBaseName();
  const bool bWasModified = m_bWorldModified;
  // Raised on purpose, even for an unchanged world: OnFileSave lowers it on success, so a flag
  // that is still up tells that the save failed. The old folder, name and flag are then put back.
  m_bWorldModified = true;
  OnFileSave();
  if (!m_bWorldModified) return true;
  m_qCurWorldPath = oldPath;
  m_qCurWorldName = oldName;
  m_bWorldModified = bWasModified;
  UpdateTitle();
  return false;
}

void WE_EditorWindow::OnFileSaveAs() {
  QString start = WorldsFolder();
  start.remove(QLatin1Char('.'));
  const QString answer = QFileDialog::getSaveFileName(this, tr("Save World"), Normalised(start),
                                                      tr("World Files (*.wld)"), nullptr,
                                                      QFileDialog::DontUseNativeDialog);
  // A cancelled dialog gives an empty string, and the world keeps its present folder and name.
  if (answer.isEmpty()) return;
  const QFileInfo info(answer);
  m_qCurWorldPath = info.absolutePath();
  m_qCurWorldName = info.completeBaseName();
  OnFileSave();
}

// --- baking ------------------------------------------------------------------

QString WE_EditorWindow::GetMissionsFolder() {
  WSRM_System* pResources = WSRM_System::PeekInstance();
  const std::string strRoot = pResources ? pResources->GetBaseDir() : std::string();
  // A base folder that already ends in a slash makes a doubled one here, which Normalised removes:
  // "C:/Game/" gives "C:/Game/CommonData/Missions/".
  return Normalised(QString::fromLocal8Bit(strRoot.c_str()) + QStringLiteral("/CommonData/Missions/"));
}

void WE_EditorWindow::OnBakeAndTest() {
  // Comes before the name is read, because saving an untitled world can give it one.
  OnFileSave();
  BakeWorldToMissions(XString(m_qCurWorldName.toLocal8Bit().constData()), [](XString, bool) {});
}

QString WE_EditorWindow::MissionsPathFor(const XString& strName) {
  // A data folder without missions gets its missions folder with the
  // first bake into it.
  QDir().mkpath(GetMissionsFolder());
  return GetMissionsFolder() + QString::fromLocal8Bit(strName.c_str()) + QStringLiteral(".bkw");
}

// With an empty name the built path is replaced by the one chosen in a dialog. Cancelling gives an
// empty path, for which BakeWorldToPath answers an empty string without starting anything.
XString WE_EditorWindow::BakeWorldToMissions(const XString& strName,
                                             std::function<void(XString, bool)> onBakeFinishedOps) {
  QString path = MissionsPathFor(strName);
  if (strName.GetLength() == 0)
    path = QFileDialog::getSaveFileName(this, tr("Bake World"), GetMissionsFolder() + QStringLiteral(".bkw"),
                                        tr("Baked World Files (*.%1)").arg(QStringLiteral("bkw")), nullptr,
                                        QFileDialog::DontUseNativeDialog);
  return BakeWorldToPath(path, std::move(onBakeFinishedOps), nullptr);
}

// One tick of the bake timer. It takes a single step, so the event loop can repaint the window and
// the progress bar between steps.
void WE_EditorWindow::DriveBaker() {
  WS_System* pWorld = WS_System::PeekInstance();
  WS_Baker* pBaker = pWorld ? pWorld->GetBaker() : nullptr;
  if (pBaker && pBaker->HasQueuedWork()) {
    // The bake draws its layer pictures on the view's render context.
    if (m_pGLView) m_pGLView->makeCurrent();
    pBaker->RenderStep();
  }
  // Tested after the step, so the tick that ends the bake also stops the timer. BakeWorldToPath
  // starts the same timer again for the next bake.
  if (!pBaker || !pBaker->IsBakeInProgress()) m_pBakeTimer->stop();
}

// Starts a bake and returns at once: the baked name if it began, an empty string if not. The
// outcome comes later through onBakeFinishedOps, which is not called when the bake never began.
XString WE_EditorWindow::BakeWorldToPath(const QString& qFilePath,
                                         std::function<void(XString, bool)> onBakeFinishedOps,
                                         QWidget* pProgBarParent) {
  if (qFilePath.isEmpty()) return XString();
  const QFileInfo info(qFilePath);
  const XString strName(info.completeBaseName().toLocal8Bit().constData());
  // The extension typed by the user is replaced by the baker's own.
  const QString finalPath = info.absolutePath() + QStringLiteral("/") + info.completeBaseName() +
                            QStringLiteral(".") + QString::fromLatin1(WS_Baker::GetBakedWorldExtension());
  // The bake writes beside its target, so a bake that is cut short leaves an earlier baked file
  // intact, and the final rename stays within one folder.
  const QString tempPath = finalPath + QStringLiteral(".part");

  // With a null parent the bar becomes a window of its own, with a fixed size and visible text;
  // with a parent it fills that widget and shows no text.
  m_ProgressBar.setParent(pProgBarParent);
  m_ProgressBar.setRange(0, 100);
  m_ProgressBar.setValue(0);
  m_ProgressBar.setAcceptDrops(false);
  if (pProgBarParent) {
    m_ProgressBar.setFixedSize(pProgBarParent->size());
    m_ProgressBar.setTextVisible(false);
  } else {
    m_ProgressBar.setFixedSize(500, 40);
    m_ProgressBar.setTextVisible(true);
  }
  // setParent hides a widget, so the bar has to be shown again for each bake.
  m_ProgressBar.show();
  if (!pProgBarParent) {
    m_ProgressBar.raise();
    m_ProgressBar.setFocus();
  }

  WS_System* pWorld = WS_System::PeekInstance();
  WS_Baker* pBaker = pWorld ? pWorld->GetBaker() : nullptr;
  // The bake target is made over the first updates of the editor: its pass
  // is turned on, drawn in a frame of the view (which makes the pass's
  // target) and then bound. A bake asked for before the view drew those
  // frames draws them here; where the view draws none, the steps are taken
  // without it and the bake draws on the CPU.
  auto* pView = dynamic_cast<WE_EditorView*>(m_pGLView);
  // The limit of eight rounds keeps a baker that never gets ready from hanging the editor; the
  // start below then fails.
  for (int i = 0; pBaker && !pBaker->IsReady() && i < 8; ++i) {
    const int32_t iState = pBaker->GetBakeState();
    if (pView) pView->DrawFrame();
    // If drawing the frame has already moved the state on, that was this round's step. Otherwise,
    // or without a view, the step is taken by hand.
    if (pBaker->GetBakeState() == iState) pBaker->UpdateBakeTarget();
  }
  // The baked file is a file of the machine (chosen in a file dialog or in
  // the missions folder), not a path of the engine's storage aliases.
  auto* pFile = new BakedFile();
  bool bOpened = false;
  if (IXStorage* pStorage = QebGetDefaultFileSystem()) {
    IXStream* pStream = nullptr;
    if (SUCCEEDED(pStorage->OpenStreamDirect(tempPath.toLocal8Bit().constData(), kOpen_Write, &pStream)) && pStream)
      bOpened = pFile->OpenStream(pStream, BakedFile::kMode_Write);
    // The local reference is given back whether or not the baked file could be opened on the
    // stream.
    if (pStream) pStream->Release();
  }
  bool startBakingResult = false;
  // The world has a single baker, so a second bake is refused while one is running.
  if (bOpened && pBaker && pBaker->IsReady() && !pBaker->IsBakeInProgress()) {
    // Shared, because the finish callback and the posted call below each hold a copy. The request
    // lives until the last of them is gone, long after this method has returned. From here it also
    // carries pFile, which is closed and deleted at the end of the bake.
    auto pRequest = std::make_shared<WE_BakeRequest>();
    pRequest->m_pWindow = this;
    pRequest->m_pBakedFile = pFile;
    pRequest->m_strPath = XString(finalPath.toLocal8Bit().constData());
    pRequest->m_strTempPath = XString(tempPath.toLocal8Bit().constData());
    pRequest->onBakeFinishedOps = std::move(onBakeFinishedOps);
    pRequest->m_strName = strName;
    // The baker calls back from its steps, which this window's timer runs
    // on the GUI thread; the end is handled from the event loop, once.
    auto finished = [this, pRequest](bool bStatus) {
      // With this window as the context object, Qt drops the posted call if the window is
      // destroyed first.
      QTimer::singleShot(0, this, [this, pRequest, bStatus]() { OnBakeFinished(*pRequest, bStatus); });
    };
    auto progress = [this](float fProgress, bool bStatus, bool bFlag) { OnBakeProgress(fProgress, bStatus, bFlag); };
    // The baker writes chunk 1 while it runs; WriteBakedChunks adds chunks 2 to 6 at the end.
    startBakingResult = pBaker->BeginBake(pFile->GetChunkForWriting(1), progress, finished);
    if (startBakingResult) {
      if (!m_pBakeTimer) {
        m_pBakeTimer = new QTimer(this);
        connect(m_pBakeTimer, &QTimer::timeout, this, &WE_EditorWindow::DriveBaker);
      }
      // An interval of 0 fires whenever the event loop has no other events waiting, so the bake
      // runs as fast as the GUI allows.
      m_pBakeTimer->start(0);
      return strName;
    }
  }
  QEB_ASSERT(startBakingResult && "startBakingResult");
  OkBox(QMessageBox::Information, this, tr("ERROR!"), tr("Could not start baking"));
  // The file is closed before it is removed, because Windows does not delete a file that is open.
  // This call also puts the progress bar away.
  CloseBakedFile(pFile);
  QFile::remove(tempPath);
  return XString();
}

bool WE_EditorWindow::TestLandscapeAndEnd() {
  // Never lowered again here: from now on the boxes made through OkBox go to the log for the rest
  // of the run.
  g_bBoxesLogged = true;
  // Scripted, nobody answers the save dialog of an untitled world.
  QString path;
  if (!GetCurrentWorldFile(path)) return false;
  OnFileSave();
  // OnFileSave has no return value; a flag that is still raised shows that the world was not
  // written, and then nothing is baked.
  if (m_bWorldModified || m_qCurWorldName.isEmpty()) return false;
  return BakeWorldAndEnd(MissionsPathFor(XString(m_qCurWorldName.toLocal8Bit().constData())));
}

// True tells merely that the bake has begun. Its result is the exit code set by the callback, 0
// for a complete bake and 1 otherwise, so the event loop must keep running until then.
bool WE_EditorWindow::BakeWorldAndEnd(const QString& path) {
  g_bBoxesLogged = true;
  const XString strName = BakeWorldToPath(path, [](XString strBaked, bool bDone) {
    QtShell_Logging::GetInstance()->Log(bDone ? 20 : 50, "WE_EditorWindow", "The bake of \"%s\" %s",
                                        strBaked.c_str(), bDone ? "is complete" : "did not complete");
    QCoreApplication::exit(bDone ? 0 : 1);
  });
  return strName.GetLength() > 0;
}

bool WE_EditorWindow::ClickWorldPoint(double x, double y) {
  auto* pView = qobject_cast<WE_EditorView*>(m_pGLView);
  // The view's frames bound the wait; the clock only a view that never
  // paints.
  return pView && pView->ClickAtWorldPoint(static_cast<float>(x), static_cast<float>(y), 120.0);
}

void WE_EditorWindow::OnBakeProgress(float fProgress, bool bStatus, bool) {
  if (!bStatus) {
    QEB_ASSERT(bStatus && "status");
    OkBox(QMessageBox::Critical, this, tr("Error"), tr("Error During Baking!"));
  }
  // fProgress is a fraction of the whole: 0.755 puts the bar, with its maximum of 100, at 75 and
  // shows 75%, as the casts cut off the rest.
  m_ProgressBar.setValue(static_cast<int>(static_cast<float>(m_ProgressBar.maximum()) * fProgress));
  m_ProgressBar.setFormat(
      QStringLiteral("Baking in progress. Please wait. %1%").arg(static_cast<int>(fProgress * 100.0f)));
}

// Runs from the event loop after the baker's last step. Both branches close and delete the baked
// file, so the pointer in the request is cleared afterwards. The callback comes last, when the
// files on disk have their final names.
void WE_EditorWindow::OnBakeFinished(WE_BakeRequest& request, bool bStatus) {
  const bool bValid = ValidateWorld();
  const QString tempPath = QString::fromLocal8Bit(request.m_strTempPath.c_str());
  const QString finalPath = QString::fromLocal8Bit(request.m_strPath.c_str());
  bool bCompleted = false;
  if (bValid) {
    // This also closes the file, which has to happen before the rename.
    WriteBakedChunks(request.m_pBakedFile, request.m_strPath, bStatus);
    // Only a complete file takes the baked world's name.
    QFile::remove(finalPath);
    // QFile::rename does not overwrite, which is why the old baked file is removed first. If the
    // rename fails, the callback is told false.
    bCompleted = QFile::rename(tempPath, finalPath);
  } else {
    CloseBakedFile(request.m_pBakedFile);
    QFile::remove(tempPath);
  }
  request.m_pBakedFile = nullptr;
  if (request.onBakeFinishedOps) request.onBakeFinishedOps(request.m_strName, bValid && bCompleted);
}

// False stops the bake result from being kept; that happens for a pixel count that is impossible
// or zero. Too little or too much land brings up a warning and still answers true.
bool WE_EditorWindow::ValidateWorld() {
  float fMin = 1.0f;
  float fMax = 99.0f;
  // The default is set again on failure, so the limit does not depend on what a failed call leaves
  // in the variable.
  if (FAILED(GameOptions::GetFloat("?UserEditorMinPercentCollidable", fMin))) fMin = 1.0f;
  if (FAILED(GameOptions::GetFloat("?UserEditorMaxPercentCollidable", fMax))) fMax = 99.0f;
  // The options are percentages, the comparison below uses fractions: 1 becomes 0.01 and 99
  // becomes 0.99.
  fMin /= 100.0f;
  fMax /= 100.0f;
  if (fMin > fMax) {
    QEB_ASSERT(!"Invalid UserEditorMinCollidable/UserEditorMaxCollidable values provided in GameOptions!");
    // Crossed limits are drawn together to the upper one, so the range is never inverted.
    fMin = fMax;
  }
  WS_System* pWorld = WS_System::PeekInstance();
  // A missing world counts as zero pixels and so fails the test for land below.
  const uint32_t uCount = pWorld ? pWorld->GetCollisionManager().GetSolidPixelCount() : 0;
  QtShell_Logging::GetInstance()->Log20("[ValidateWorld]", "Collision is %u/%u pixels.", kWorldPixels, uCount);
  if (uCount > kWorldPixels) {
    OkBox(QMessageBox::Warning, this, tr("ERROR!"), tr("There was a problem validating the landscape!"));
    return false;
  }
  if (uCount == 0) {
    OkBox(QMessageBox::Warning, this, tr("ERROR!"), tr("There must be at least some land within the world bounds!"));
    return false;
  }
  // The count as a fraction of 33554432 pixels: 16777216 gives 0.5, which passes the default
  // limits, while 300000 gives about 0.009, under the default minimum of 0.01, and brings the
  // first warning.
  const float fFraction = static_cast<float>(uCount) * (1.0f / 33554432.0f);
  if (fMin > fFraction)
    OkBox(QMessageBox::Warning, this, tr("Warning!"),
          tr("Less than %1% of the world is land! If you proceed, you may experience long load times and have "
             "trouble safely placing zarns at the start of a game.")
              .arg(static_cast<double>(fMin) * 100.0, 0, 'g', 6));
  else if (fFraction > fMax)
    OkBox(QMessageBox::Warning, this, tr("Warning!"),
          tr("More than %1% of the world is land! If you proceed, you may experience long load times and some "
             "objects not spawning. Holes may be cut out to place zarns.")
              .arg(static_cast<double>(fMax) * 100.0, 0, 'g', 6));
  return true;
}

// Takes over the baked file: it is closed and deleted on the way out. A chunk that fails is
// reported and the later chunks are still written, so one run can show several messages.
void WE_EditorWindow::WriteBakedChunks(BakedFile* pBakedFile, const XString&, bool bStatus) {
  if (!pBakedFile) {
    QEB_ASSERT(pBakedFile && "aBakedFile");
    CloseBakedFile(nullptr);
    return;
  }
  if (!bStatus) {
    QEB_ASSERT(bStatus && "status");
    OkBox(QMessageBox::Critical, this, tr("Error"), tr("Error during bake ending"));
  }
  auto fail = [this](QMessageBox::Icon eIcon, const char* pszTitle, const char* pszText) {
    QEB_ASSERT(!"result");
    OkBox(eIcon, this, tr(pszTitle), tr(pszText));
  };
  // Chunk 2: the set-up as script text, read back and compiled.
  bool result = false;
  // The set-up goes from text to a parsed tree to bytes, and a failure at any stage leaves result
  // false. The stream is released on both routes.
  if (IXMemoryMappedStream* pText = QebCreateMemoryStream(false)) {
    XTextStream out(pText);
    if (WE_MSLevelData::GetInstance()->WriteText(out)) {
      const std::vector<uint8_t> text = QebMemoryStreamBytes(pText);
      const char* pBegin = reinterpret_cast<const char*>(text.data());
      QebPtr<QebScript::Datum> pTree = QebScript::Datum::Parse("", pBegin, pBegin + text.size());
      std::vector<uint8_t> bytes;
      IXStream* pChunk = pBakedFile->GetChunkForWriting(2);
      result = pTree && pChunk && WE_MSLevelData::SerialiseSetUp(pTree.Get(), bytes) &&
               SUCCEEDED(pChunk->Write(bytes.data(), static_cast<uint32_t>(bytes.size()), nullptr));
    }
    pText->Release();
  }
  if (!result) fail(QMessageBox::Critical, "Error", "Serialising world out binary");
  WS_System* pWorld = WS_System::PeekInstance();
  // Start as false and are reported below the block, so a missing world shows up as three failed
  // chunks.
  bool bInfoWritten = false, bEnvironmentWritten = false;
  result = false;
  if (pWorld) {
    // The world's chunks are written with its loading flag raised (the
    // triggers of the temporary graph below stay quiet); it is lowered
    // before any message box opens.
    WS_System::LoadingScope baking(pWorld);
    bInfoWritten = pWorld->GetWorldInfo().SerialiseOutBinary(pBakedFile->GetChunkForWriting(3));
    bEnvironmentWritten =
        pWorld->GetWaterGeomManager().GetEnvironment().SerialiseOutBinary(pBakedFile->GetChunkForWriting(5));
    // The spawners' registration is off for the whole life of the
    // temporary graph: its copies of the level's triggers carry the
    // level's ids, and neither entering them nor letting them go may touch
    // the entities the level has under those ids.
    ES_EntityManager& entities = ES_System::GetInstance()->GetEntityManager();
    // The earlier state is remembered and put back, not simply switched on, in case registration
    // was already off.
    const bool bSpawnersEnabled = entities.IsEnabled();
    entities.SetEnabled(false);
    auto pGraph = std::make_unique<WS_RunTimeSceneGraph>();
    pGraph->BuildFromSceneGraph(&pWorld->GetLevelSceneGraph());
    result = pGraph->SerialiseOutBinary(pBakedFile->GetChunkForWriting(4));
    // Destroys the temporary graph by hand: left to the end of the block, it would go after the
    // registration had been switched on again.
    pGraph.reset();
    entities.SetEnabled(bSpawnersEnabled);
  }
  if (!bInfoWritten) fail(QMessageBox::Critical, "Error", "Serialising world info out binary");
  if (!bEnvironmentWritten) fail(QMessageBox::Critical, "ERROR!", "Serialising world info out binary");
  if (!result) fail(QMessageBox::Information, "Error", "Serialising real time scenegraph out binary");
  if (!ES_System::GetInstance()->SerialiseOutBinary(pBakedFile->GetChunkForWriting(6)))
    fail(QMessageBox::Information, "Error", "Serialising Event System out binary");
  CloseBakedFile(pBakedFile);
}

// Ends every bake that got as far as making a file, whether it started, failed or completed. The
// progress bar is put away even when the pointer is null.
void WE_EditorWindow::CloseBakedFile(BakedFile* pBakedFile) {
  if (pBakedFile) {
    pBakedFile->Close();
    delete pBakedFile;
  } else {
    QEB_ASSERT(pBakedFile != nullptr && "aBakedFile != nullptr");
  }
  m_ProgressBar.hide();
  m_ProgressBar.reset();
  m_ProgressBar.clearFocus();
  // The bar is a member of this window, not a heap object. Left under a foreign parent, it would
  // be deleted along with that widget, so it is taken out again after each bake.
  m_ProgressBar.setParent(nullptr);
}
