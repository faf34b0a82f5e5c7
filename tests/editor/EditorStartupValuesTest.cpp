// What the shell and editor units hold before the program's entry runs:
// the meta-object links of the program's Qt classes, the editor's globals.

#include <gtest/gtest.h>

#include <QDialog>
#include <QMainWindow>
#include <QMetaMethod>
#include <QObject>
#include <QOpenGLWidget>
#include <QTreeWidget>
#include <json/value.h>

#include "editor/WE_BaseTreeView.h"
#include "editor/WE_EditorView.h"
#include "editor/WE_HelpDialog.h"
#include "editor/WE_UndoState.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "shell/QtShell_App.h"
#include "shell/QtShell_Logging.h"
#include "shell/QtSystem_GLView.h"
#include "shell/QtSystem_GameWindow.h"

namespace {

// Each row pairs a class's static meta-object with the name and parent that moc recorded for it.
// The parent is the nearest base that has a meta-object of its own, so a C++ base without one is
// skipped and the link goes straight to the Qt class.
TEST(EditorStartupValuesTest, QtClassesLinkToTheirNearestQtBase) {
  struct Link {
    const QMetaObject* pClass;
    const char* pszName;
    const QMetaObject* pBase;
  };
  const Link links[] = {
      {&QtShell_App::staticMetaObject, "QtShell_App", &QObject::staticMetaObject},
      {&QtShell_Logging::staticMetaObject, "QtShell_Logging", &QObject::staticMetaObject},
      // The shell's window base carries no meta-object of its own.
      {&QtSystem_GameWindow::staticMetaObject, "QtSystem_GameWindow", &QMainWindow::staticMetaObject},
      // The shell draws through Qt's current OpenGL widget.
      {&QtSystem_GLView::staticMetaObject, "QtSystem_GLView", &QOpenGLWidget::staticMetaObject},
      {&WE_BaseTreeView::staticMetaObject, "WE_BaseTreeView", &QTreeWidget::staticMetaObject},
      {&WE_HelpDialog::staticMetaObject, "WE_HelpDialog", &QDialog::staticMetaObject},
  };
  for (const Link& l : links) {
    SCOPED_TRACE(l.pszName);
    EXPECT_STREQ(l.pClass->className(), l.pszName);
    // Compares addresses: a meta-object is a single static object per class, so an equal pointer
    // means the very same parent class.
    EXPECT_EQ(l.pClass->superClass(), l.pBase);
  }
}

// Pins the signatures in meta-object index order, so adding, renaming or moving a slot of the tree
// view makes the comparison fail.
TEST(EditorStartupValuesTest, TreeViewSlotsInDeclarationOrder) {
  const QMetaObject& meta = WE_BaseTreeView::staticMetaObject;
  std::vector<std::string> methods;
  // methodCount() includes the inherited methods. Starting at methodOffset() leaves out those of
  // QTreeWidget and its bases, so the list holds just what the class declares itself.
  for (int i = meta.methodOffset(); i < meta.methodCount(); ++i)
    methods.push_back(meta.method(i).methodSignature().toStdString());
  const std::vector<std::string> expected = {
      "Prime(const QList<XIDFull>*)", "Prime()", "AddItem()", "DeleteSelected()", "Apply()",
      "OnItemActivated(QTreeWidgetItem*,int)", "OnItemChanged(QTreeWidgetItem*,int)", "OnSelectionChanged()",
      "ScheduleApply()", "ScheduleDeleteSelected()"};
  EXPECT_EQ(methods, expected);
}

// These globals belong to the whole process, so the test holds as long as nothing run before it in
// the same binary has saved a state. Index 0 goes with an empty list here and therefore points at
// no state.
TEST(EditorStartupValuesTest, EditorGlobalsStartEmpty) {
  EXPECT_TRUE(WE_UndoState::GetSavedStates().isEmpty());
  EXPECT_EQ(WE_UndoState::GetCurrentIndex(), 0);
  EXPECT_FALSE(WE_UndoState::CanUndo());
  EXPECT_FALSE(WE_UndoState::CanRedo());
  EXPECT_EQ(WE_UndoState::s_maxUndoStates, 256);
  EXPECT_TRUE(g_EditorViewValue.isNull());
}

// A row with a null pszBroken must raise no assert; the others must raise at least the named
// expression. For example, editing a prefab with an empty prefab ID has to report
// "m_curPrefabID.IsValid()".
TEST(EditorStartupValuesTest, UndoStepChecksItsInvariants) {
  auto pWorld = std::make_shared<Json::Value>(Json::objectValue);
  auto pPrefab = std::make_shared<Json::Value>(Json::objectValue);
  struct Case {
    bool bEditingPrefab;
    bool bWorld;
    XIDFull prefabID;
    bool bPrefab;
    const char* pszBroken;  // null: a sound step
  };
  const Case cases[] = {
      {false, true, XIDFull(), false, nullptr},
      {true, true, XIDFull(3008, 4), true, nullptr},
      {false, true, XIDFull(3008, 4), true, nullptr},  // prefab kept, world edited
      {false, false, XIDFull(), false, "m_pWorldRoot != nullptr"},
      {false, true, XIDFull(3008, 4), false, "m_pCurPrefabRoot != nullptr"},
      {true, true, XIDFull(), false, "m_curPrefabID.IsValid()"},
  };
  for (const Case& c : cases) {
    // The capture must exist before the step is built, because the checks run in the constructor.
    // A new one per row keeps an earlier row's asserts out of the count.
    QebAssertCapture capture;
    WE_UndoState step(c.bEditingPrefab, false, c.bWorld ? pWorld : nullptr, c.prefabID,
                      c.bPrefab ? pPrefab : nullptr);
    if (c.pszBroken) {
      EXPECT_TRUE(capture.HasExpression(c.pszBroken)) << c.pszBroken;
    } else {
      EXPECT_EQ(capture.Count(), 0u);
      EXPECT_EQ(step.GetWorldRoot(), pWorld);  // shared, not copied
    }
  }
}

}  // namespace
