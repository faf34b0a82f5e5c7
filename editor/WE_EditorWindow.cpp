#include "editor/WE_EditorWindow.h"

#include <QAction>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>

#include "shell/QtShell_Editor.h"
#include "shell/QtShell_Logging.h"

WE_EditorWindow::WE_EditorWindow(QtShell_Editor& editor, QWidget* pParent)
    : QMainWindow(pParent), m_Editor(editor) {
  QMenu* pFile = menuBar()->addMenu(tr("&File"));
  m_pOpen = pFile->addAction(tr("&Open..."), this, &WE_EditorWindow::OnFileOpen);
  m_pOpen->setShortcut(QKeySequence::Open);
  m_pOpen->setStatusTip(tr("Open a world file"));
  m_pSaveAs = pFile->addAction(tr("Save &As..."), this, &WE_EditorWindow::OnFileSaveAs);
  m_pSaveAs->setShortcut(QKeySequence::SaveAs);
  m_pSaveAs->setStatusTip(tr("Save the world into a world file"));
  // Nothing to save until a world is open.
  m_pSaveAs->setEnabled(false);
  pFile->addSeparator();
  QAction* pExit = pFile->addAction(tr("E&xit"), this, &QWidget::close);
  pExit->setShortcut(QKeySequence::Quit);
  statusBar()->showMessage(tr("No world open"));
  resize(1024, 640);
  UpdateTitle();
}

QMainWindow* WE_EditorWindow::Create(QtShell_Editor& editor) {
  QtShell_Logging::GetInstance()->Log20("WE_EditorWindow", "%s", GetLeastFormNote());
  return new WE_EditorWindow(editor);
}

void WE_EditorWindow::UpdateTitle() {
  const QString title = QString::fromLatin1(kTitle);
  const QString changed = m_bWorldChanged ? QStringLiteral("*") : QString();
  setWindowTitle(m_WorldPath.isEmpty() ? title + changed
                                       : title + QStringLiteral(" - ") + QFileInfo(m_WorldPath).fileName() + changed);
}

bool WE_EditorWindow::OpenWorld(const QString& path) {
  if (!m_Editor.OpenWorldFile(path.toUtf8().constData())) {
    statusBar()->showMessage(tr("The world file %1 could not be opened").arg(path));
    return false;
  }
  m_WorldPath = path;
  m_bWorldChanged = false;
  m_pSaveAs->setEnabled(true);
  statusBar()->showMessage(tr("Opened %1").arg(path));
  UpdateTitle();
  return true;
}

bool WE_EditorWindow::SaveWorld(const QString& path) {
  if (!m_Editor.SaveWorldFile(path.toUtf8().constData())) {
    statusBar()->showMessage(tr("The world could not be saved into %1").arg(path));
    return false;
  }
  m_WorldPath = path;
  m_bWorldChanged = false;
  statusBar()->showMessage(tr("Saved %1").arg(path));
  UpdateTitle();
  return true;
}

void WE_EditorWindow::OnWorldChanged() {
  m_bWorldChanged = true;
  m_pSaveAs->setEnabled(true);
  UpdateTitle();
}

void WE_EditorWindow::OnFileOpen() {
  const QString path =
      QFileDialog::getOpenFileName(this, tr("Open World"), QString(), tr("World files (*.wld)"));
  if (!path.isEmpty()) OpenWorld(path);
}

void WE_EditorWindow::OnFileSaveAs() {
  const QString path =
      QFileDialog::getSaveFileName(this, tr("Save World"), m_WorldPath, tr("World files (*.wld)"));
  if (!path.isEmpty()) SaveWorld(path);
}
