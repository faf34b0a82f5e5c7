// The world editor's main window, in the editor run modes: the editor's
// 3-D view as its central widget, its docks (the world-information pane in
// every editor mode; outside the restricted user editor also the resource,
// log, scene, object and match-spec property, match-spec tree, environment,
// message and event panes), its menus, a status bar and the progress bar
// of a bake. It owns the name and folder of the current world file and its
// unsaved-changes state, runs the File commands on world files (".wld"),
// bakes the world into a baked world (".bkw") and records undo steps.
//
// The shell drives its start-up: construction, Initialise (actions, view,
// window settings), the engine and game, ApplyGameLanguage and CreateDocks
// (docks, status bar, title, menus), then RefreshAfterLoad.
#pragma once

#include <QProgressBar>
#include <QString>
#include <functional>

#include "qeb/xbase/XString.h"
#include "shell/QtSystem_Window.h"

class BakedFile;
class QAction;
class QDockWidget;
class QMenuBar;
class QStatusBar;
class QTimer;
class QtShell_Editor;
class WE_PropertiesView;

// A pane and its dock: the pane's object name is the holder name followed
// by "_Widget", the dock's the holder name followed by "_Dock".
struct WE_EditorDock {
  WE_EditorDock(QMainWindow* pParent, QWidget* pWidget, Qt::DockWidgetArea eArea, const QString& name);
  QDockWidget* m_pDock = nullptr;
  QWidget* m_pWidget = nullptr;
};

// What travels from the start of a bake to its end.
struct WE_BakeRequest {
  QWidget* m_pWindow = nullptr;
  BakedFile* m_pBakedFile = nullptr;
  XString m_strPath;      // the baked file's final path
  XString m_strTempPath;  // where it is written until it is complete
  std::function<void(XString, bool)> onBakeFinishedOps;
  XString m_strName;
};

class WE_EditorWindow : public QtSystem_Window {
  Q_OBJECT

 public:
  static constexpr int kCurrentWorldVersion = 1;
  // The world measures 8192 x 4096 collision pixels.
  static constexpr uint32_t kWorldPixels = 8192u * 4096u;

  explicit WE_EditorWindow(QtShell_Editor& editor, QWidget* pParent = nullptr);
  ~WE_EditorWindow() override;
  // The shell's factory: a new window for its editor part.
  static QMainWindow* Create(QtShell_Editor& editor);
  // The editor window hosting a pane (WE_PaneHost::GetEditorWindow), and
  // its properties pane; null where there is none.
  static WE_EditorWindow* OfPane(const QWidget* pPane);
  static WE_PropertiesView* PropertiesViewOfPane(const QWidget* pPane);

  // The start-up steps the shell runs, in this order.
  // (Invokable: the shell reaches them by name.)
  Q_INVOKABLE void Initialise();
  Q_INVOKABLE void ApplyGameLanguage();
  Q_INVOKABLE void CreateDocks();
  Q_INVOKABLE void RefreshAfterLoad();

  // Whether this window leaves out everything but the world-information
  // pane and records no undo (the user editor).
  bool IsRestricted() const;

  // The file commands without their dialogs (the shell's scripted
  // commands reach them by name): true when the world was read or written.
  Q_INVOKABLE bool OpenWorld(const QString& path);
  Q_INVOKABLE bool SaveWorld(const QString& path);
  // The scripted bake: bakes the world into the baked file of the path and
  // ends the run when the bake ends (exit code 0 for a complete file);
  // false when no bake started.
  Q_INVOKABLE bool BakeWorldAndEnd(const QString& path);
  // "Test Landscape", scripted: saves the world into its file, then bakes
  // it into the missions folder under its name and ends the run as the
  // scripted bake does; false when the world has no file to be saved into
  // or no bake started.
  Q_INVOKABLE bool TestLandscapeAndEnd();
  // A left click of the user's on the 3-D view at the world point, scripted:
  // both of its picks run to their answers (the view's ClickAtWorldPoint).
  Q_INVOKABLE bool ClickWorldPoint(double x, double y);
  bool ConfirmDiscardChanges();
  bool GetCurrentWorldFile(QString& rPath) const;
  bool CanWriteWorldFile(const QString& path);
  const QString& GetCurrentWorldName() const { return m_qCurWorldName; }
  const QString& GetCurrentWorldPath() const { return m_qCurWorldPath; }
  bool IsWorldModified() const { return m_bWorldModified; }
  // The panes' name for the same mark.
  bool IsWorldChanged() const { return m_bWorldModified; }

  // Baking: starts a bake of the current world into the baked file named
  // after the path (its extension replaced) and answers the baked world's
  // name, empty when nothing started. The completion runs once, later, on
  // the GUI thread, with the name and whether the file was completed.
  XString BakeWorldToPath(const QString& qFilePath, std::function<void(XString, bool)> onBakeFinishedOps,
                          QWidget* pProgBarParent = nullptr);
  XString BakeWorldToMissions(const XString& strName, std::function<void(XString, bool)> onBakeFinishedOps);
  static QString GetMissionsFolder();
  // The baked file of the name in the missions folder, which is made when
  // missing.
  static QString MissionsPathFor(const XString& strName);
  void OnBakeProgress(float fProgress, bool bStatus, bool bIgnored);
  void OnBakeFinished(WE_BakeRequest& request, bool bStatus);
  bool ValidateWorld();
  void WriteBakedChunks(BakedFile* pBakedFile, const XString& strPath, bool bStatus);
  void CloseBakedFile(BakedFile* pBakedFile);
  QProgressBar& GetProgressBar() { return m_ProgressBar; }

  void ShowStatusMessage(const XString& text, int iTimeout);
  void UpdateTitle();
  void RefreshViews();
  void ApplyThemeEnvironment();

  // The panes (null when the run mode leaves the dock out). Panes whose
  // classes are not part of this build are empty holders in their docks.
  QtSystem_GLView* GetEditorView() const;
  QWidget* GetWorldInfoView() const;
  QWidget* GetResourceView() const;
  QWidget* GetSceneView() const;
  QWidget* GetPropertiesView() const;
  QWidget* GetMSTreeWidget() const;
  QWidget* GetMSPropertiesWidget() const;
  QWidget* GetEnvironmentView() const;
  QWidget* GetMessageView() const;
  QWidget* GetEventSystemView() const;
  QWidget* GetLogView() const;

  QAction* GetSaveAction() const { return m_pSaveAct; }
  QAction* GetPublishAction() const { return m_pPublishAct; }
  // The publish dialog while it is open, else null.
  QWidget* GetPublishDialog() const { return m_pPublishDlg; }
  QAction* GetUndoAction() const { return m_pUndoAct; }
  QAction* GetRedoAction() const { return m_pRedoAct; }
  QAction* GetBakeAndTestAction() const { return m_pBakeAndTestAct; }
  QAction* GetRenderEnvironmentAction() const { return m_pRenderEnvAct; }
  QAction* GetRenderGridAction() const { return m_pRenderGridAct; }

  // The editor-side shut-down of the world tools, in every run mode.
  static void ShutdownWorld();

 public slots:
  void OnWorldChanged();
  void OnFileNew();
  void OnFileOpen();
  void OnFileSave();
  void OnFileSaveAs();
  void OnFileImportLandscape();
  void OnFileUGCPublish();
  void OnBakeAndTest();
  void OnEditUndo();
  void OnEditRedo();
  void ToggleEnvironmentRendering();
  void ToggleGridRendering();
  void ShowHelp();
  void ShowThemeManager();
  void ShowRandomGroupManager();
  void ChooseNodeParent();

 protected:
  void closeEvent(QCloseEvent* pEvent) override;

 private:
  void CreateActions();
  void InitViews();
  QAction* MakeAction(const QString& text, const QString& tip, QKeySequence shortcut, int iIcon,
                      void (WE_EditorWindow::*pfnSlot)());
  WE_EditorDock* MakeDock(const char* pszName, const char* pszTitleKey, Qt::DockWidgetArea eArea,
                          QWidget* pPane = nullptr);
  // A load that stopped part-way: an untitled new world, so that the half
  // read one cannot be saved under the chosen name.
  void ResetToNewWorld();
  // Empties the 3-D view's selection while its nodes are still there: done
  // before the world's graph is emptied, replaced or restored.
  void DropViewSelection();
  void Report(const char* pszChannel, const QString& text);
  void SetWorldModified();
  void UpdateUndoActions();
  void DriveBaker();

  QtShell_Editor& m_Editor;
  QWidget* centralWidget = nullptr;
  QMenuBar* menuBar = nullptr;
  WE_EditorDock* m_pResourceDock = nullptr;
  WE_EditorDock* m_pSceneDock = nullptr;
  WE_EditorDock* m_pPropsDock = nullptr;
  WE_EditorDock* m_pMSTreeDock = nullptr;
  WE_EditorDock* m_pMSPropsDock = nullptr;
  WE_EditorDock* m_pWorldInfoDock = nullptr;
  WE_EditorDock* m_pEnvironmentInfoDock = nullptr;
  WE_EditorDock* m_pMessageViewDock = nullptr;
  WE_EditorDock* m_pEventViewDock = nullptr;
  WE_EditorDock* m_pLogDock = nullptr;
  QAction* m_pNewAct = nullptr;
  QAction* m_pOpenAct = nullptr;
  QAction* m_pSaveAct = nullptr;
  QAction* m_pSaveAsAct = nullptr;
  QAction* m_pImportAct = nullptr;
  QAction* m_pPublishAct = nullptr;
  QAction* m_pBakeAndTestAct = nullptr;
  QAction* m_pExitAct = nullptr;
  QAction* m_pRenderEnvAct = nullptr;
  QAction* m_pRenderGridAct = nullptr;
  QAction* m_pHelpAct = nullptr;
  QAction* m_pUndoAct = nullptr;
  QAction* m_pRedoAct = nullptr;
  QAction* m_pThemeManagerAct = nullptr;
  QAction* m_pRandomGroupsAct = nullptr;
  QWidget* m_pPublishDlg = nullptr;
  QProgressBar m_ProgressBar;
  QStatusBar* m_pStatusBar = nullptr;
  QTimer* m_pBakeTimer = nullptr;
  QString m_qCurWorldName;
  QString m_qCurWorldPath;
  bool m_bWorldModified = false;
  bool m_bMenusBuilt = false;
};
