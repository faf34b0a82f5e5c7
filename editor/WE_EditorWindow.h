// The world editor's main window, shown in the editor run modes once the
// shell's editor part is set up: its file commands open a world file into
// the editor's world tools and save the world back, and its title names the
// world being edited.
//
// Least form: the window opens, saves and names worlds; it has no 3-D view,
// tree or property panes, no baking and no undo.
#pragma once

#include <QMainWindow>
#include <QString>

class QAction;
class QtShell_Editor;

class WE_EditorWindow : public QMainWindow {
  Q_OBJECT

 public:
  static constexpr const char* kTitle = "Zarns PQX World Editor";
  static const char* GetLeastFormNote() {
    return "WE_EditorWindow: least form, the window opens, saves and names world files; it has no 3-D view, "
           "tree or property panes, baking or undo";
  }

  explicit WE_EditorWindow(QtShell_Editor& editor, QWidget* pParent = nullptr);
  // The shell's factory: a new window for its editor part.
  static QMainWindow* Create(QtShell_Editor& editor);

  // The file commands without their dialogs: true when the world was read
  // or written; the title and the status line say what happened.
  // (Invokable: the shell's scripted commands reach them by name.)
  Q_INVOKABLE bool OpenWorld(const QString& path);
  Q_INVOKABLE bool SaveWorld(const QString& path);

  QAction* GetOpenAction() const { return m_pOpen; }
  // True from an edit of the world until it is saved or another is opened.
  bool IsWorldChanged() const { return m_bWorldChanged; }
  QAction* GetSaveAsAction() const { return m_pSaveAs; }
  const QString& GetWorldPath() const { return m_WorldPath; }

 public slots:
  // Marks the edited world as changed: the title carries "*" and the world
  // may be saved.
  void OnWorldChanged();

 private slots:
  void OnFileOpen();
  void OnFileSaveAs();

 private:
  void UpdateTitle();

  QtShell_Editor& m_Editor;
  QAction* m_pOpen = nullptr;
  QAction* m_pSaveAs = nullptr;
  QString m_WorldPath;
  bool m_bWorldChanged = false;
};
