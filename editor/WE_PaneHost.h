// What a pane of the editor reaches of the window that hosts it: the
// editor window (the shell's, else the main window the pane sits in), its
// world-changed mark, its scene pane, environment pane and 3-D view. Each
// is looked up when needed and skipped while the window does not have it
// (panes made on their own, or a run mode that leaves a pane out).
//
// The window's parts are found by what the window gives them: the scene
// pane by its object name "SceneGraph_Widget", the environment pane by its
// class, the 3-D view as the child that offers the invokable
// UpdateCavernWorldNodes(), and the world-changed mark as the window's
// OnWorldChanged() slot.
#pragma once

class QWidget;
class WE_EnvironmentView;
class WS_SceneGraph;

class WE_PaneHost {
 public:
  // The editor window of the pane, or null.
  static QWidget* GetEditorWindow(const QWidget* pPane);
  // The editor window of a dialog: the shell's, else the main window the
  // dialog's parent is or sits in; null for a dialog without one.
  static QWidget* GetDialogEditorWindow(const QWidget* pDialog);
  // The world was edited: the 3-D view repaints and the window marks the
  // world changed (and records an undo step where it keeps them).
  static void MarkWorldChanged(QWidget* pWindow);
  // The scene pane rebuilt without a selection list; false without one.
  static bool PrimeSceneView(QWidget* pWindow);
  static WE_EnvironmentView* GetEnvironmentView(QWidget* pWindow);
  // The 3-D view's cavern borders brought in line with the world's theme
  // and cavern flag; false without a view that does this.
  static bool UpdateCavernWorldNodes(QWidget* pWindow);
  // The restricted user editor (run mode "USER_EDITOR").
  static bool IsRestrictedUserEditor();
  // The scene graph the world edits now, or null without a world.
  static WS_SceneGraph* GetCurrentSceneGraph();
};
