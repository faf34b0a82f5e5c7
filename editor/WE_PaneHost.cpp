/*
 * Finds the window, panes and world state that editor panes work with, looking them up anew on
 * each call instead of keeping pointers. The shell's editor window comes first and the widget's
 * own surroundings second; a part that is absent gives null or false, so callers can run without
 * it.
 */
#include "editor/WE_PaneHost.h"

#include <QMainWindow>
#include <QMetaObject>

#include "common/worldsystem/WS_System.h"
#include "editor/WE_BaseTreeView.h"
#include "editor/WE_EnvironmentView.h"
#include "shell/QtShell_App.h"
#include "shell/QtShell_CmdLine.h"
#include "shell/QtSystem_GLView.h"

QWidget* WE_PaneHost::GetEditorWindow(const QWidget* pPane) {
  if (QtShell_App* pApp = QtShell_App::PeekInstance()) {
    if (QMainWindow* pWindow = pApp->GetEditorWindow()) return pWindow;
  }
  if (!pPane) return nullptr;
  QWidget* pTop = pPane->window();
  // A pane that is its own top-level window has no host, hence null and not the pane itself.
  return pTop != pPane ? qobject_cast<QMainWindow*>(pTop) : nullptr;
}

QWidget* WE_PaneHost::GetDialogEditorWindow(const QWidget* pDialog) {
  if (QtShell_App* pApp = QtShell_App::PeekInstance()) {
    if (QMainWindow* pWindow = pApp->GetEditorWindow()) return pWindow;
  }
  QWidget* pParent = pDialog ? pDialog->parentWidget() : nullptr;
  // A dialog is a window itself, so its own window() would return the dialog; the search has to
  // start at its parent.
  return pParent ? qobject_cast<QMainWindow*>(pParent->window()) : nullptr;
}

void WE_PaneHost::MarkWorldChanged(QWidget* pWindow) {
  if (!pWindow) return;
  for (QtSystem_GLView* pView : pWindow->findChildren<QtSystem_GLView*>()) pView->Refresh(true);
  // The slot is looked up by name because any QWidget may be passed; one without it is skipped.
  // The direct call finishes before this returns.
  if (pWindow->metaObject()->indexOfMethod("OnWorldChanged()") >= 0) {
    QMetaObject::invokeMethod(pWindow, "OnWorldChanged", Qt::DirectConnection);
  }
}

bool WE_PaneHost::PrimeSceneView(QWidget* pWindow) {
  auto* pScene = pWindow ? pWindow->findChild<WE_BaseTreeView*>(QStringLiteral("SceneGraph_Widget")) : nullptr;
  if (!pScene) return false;
  pScene->Prime();
  return true;
}

WE_EnvironmentView* WE_PaneHost::GetEnvironmentView(QWidget* pWindow) {
  return pWindow ? pWindow->findChild<WE_EnvironmentView*>() : nullptr;
}

bool WE_PaneHost::UpdateCavernWorldNodes(QWidget* pWindow) {
  if (!pWindow) return false;
  for (QObject* pChild : pWindow->findChildren<QObject*>()) {
    if (pChild->metaObject()->indexOfMethod("UpdateCavernWorldNodes()") < 0) continue;
    // The first child offering the method settles the result; later ones are not asked.
    return QMetaObject::invokeMethod(pChild, "UpdateCavernWorldNodes", Qt::DirectConnection);
  }
  return false;
}

bool WE_PaneHost::IsRestrictedUserEditor() {
  const QtShell_CmdLine* pCmdLine = QtShell_CmdLine::GetInstance();
  return pCmdLine && pCmdLine->GetRunMode() == QtShell_CmdLine::USER_EDITOR;
}

WS_SceneGraph* WE_PaneHost::GetCurrentSceneGraph() {
  WS_System* pWorld = WS_System::PeekInstance();
  return pWorld ? pWorld->GetCurrentSceneGraph() : nullptr;
}
