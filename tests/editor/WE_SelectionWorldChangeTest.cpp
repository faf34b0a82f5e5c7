// A selection in the 3-D view holds nodes of the world's graph: a new
// world, an opened one, an undo and a redo replace that graph, and the
// selection goes first. A selection kept over the change pointed at deleted
// nodes, which the next frame's drag read (and a held button moved).
#include <gtest/gtest.h>

#include <functional>

#include "common/worldsystem/WS_SGNodeBase.h"
#include "common/worldsystem/WS_SceneGraph.h"
#include "common/worldsystem/WS_System.h"
#include "editor/WE_EditorView.h"
#include "editor/WE_EditorWindow.h"
#include "editor/WE_UndoState.h"
#include "shell/QtShell_CmdLine.h"
#include "tests/editor/WE_IslandSession.h"
#include "tests/editor/WE_MenuAnswer.h"

namespace {

class WE_SelectionWorldChangeTest : public wetest::IslandSession {
 protected:
  WE_SelectionWorldChangeTest()
      : IslandSession("zarns /RUNMODE:EDITOR", QtShell_CmdLine::EDITOR_MODE, "we_selection_world_change_test") {}
  WE_EditorView* View() const { return qobject_cast<WE_EditorView*>(m_pWindow->GetGLView()); }
  // The island's land selected in the view, with the left button held
  // down and the mouse moved since the press.
  WS_SGNodeBase* SelectLand() {
    WS_SGNodeBase* pLand = WS_System::GetInstance()->GetCurrentSceneGraph()->FindNodeByName("IslandLand");
    if (!pLand) return nullptr;
    View()->SelectNode(pLand);
    View()->SetMousePositions(QPointF(100, 100), QPointF(140, 80));
    View()->SetButtons(true, false);
    return pLand;
  }
};

TEST_F(WE_SelectionWorldChangeTest, ANewOpenedUndoneOrRedoneWorldDropsTheSelectionFirst) {
  const QString island = QString::fromStdString((m_Scratch / "IslandWorld.wld").string());
  struct Case {
    const char* pszChange;
    std::function<void(WE_EditorWindow&)> change;
  } const kCases[] = {
      {"new",
       [](WE_EditorWindow& w) {
         // The changes are not kept.
         wetest::QuestionAnswer answer(QMessageBox::No);
         w.OnFileNew();
       }},
      {"open", [&island](WE_EditorWindow& w) { ASSERT_TRUE(w.OpenWorld(island)); }},
      {"undo", [](WE_EditorWindow& w) { w.OnEditUndo(); }},
      // The redo with the land of the undone world selected.
      {"redo",
       [this](WE_EditorWindow& w) {
         w.OnEditUndo();
         ASSERT_NE(SelectLand(), nullptr);
         w.OnEditRedo();
       }},
  };
  for (const Case& c : kCases) {
    ASSERT_TRUE(m_pWindow->OpenWorld(island)) << c.pszChange;
    // One edit, so that there is a step to undo.
    WS_SGNodeBase* pLand = WS_System::GetInstance()->GetCurrentSceneGraph()->FindNodeByName("IslandLand");
    ASSERT_NE(pLand, nullptr);
    pLand->SetPosition3D(XVector3f{pLand->GetPosition3D().x + 10.0f, pLand->GetPosition3D().y, 0.0f});
    m_pWindow->OnWorldChanged();
    ASSERT_EQ(WE_UndoState::GetSavedStates().size(), 2) << c.pszChange;
    ASSERT_NE(SelectLand(), nullptr) << c.pszChange;
    ASSERT_EQ(View()->GetSelection().size(), 1u) << c.pszChange;
    c.change(*m_pWindow);
    EXPECT_TRUE(View()->GetSelection().empty()) << c.pszChange;
    // The next frame's drag reads nothing that went with the old graph.
    View()->UpdateSelectionDrag();
    View()->SetButtons(false, false);
  }
}

}  // namespace
