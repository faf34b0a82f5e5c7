// The object pane in the full editor as a person uses it, on the offscreen
// platform and on an X server of its own (Xvfb): the island opened, one of
// its nodes selected in the 3-D view, its sheets shown in the
// "ObjectProperties" dock, a new X typed into the position's row, which
// moves the node, marks the window's title and records one undo step that
// the Undo command takes back; the dock pictured for a texture node and a
// random-start node with two chains.
#include <gtest/gtest.h>

#include <QAction>
#include <QDockWidget>
#include <QDoubleSpinBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QStyleFactory>
#include <QTest>
#include <QTreeWidget>
#include <filesystem>

#include "common/worldsystem/WS_SceneGraph.h"
#include "common/worldsystem/WS_System.h"
#include "editor/WE_EditorView.h"
#include "editor/WE_EditorWindow.h"
#include "editor/WE_PropertiesView.h"
#include "editor/propertybrowser/QtBrowserItem.h"
#include "editor/propertybrowser/QtProperty.h"
#include "tests/editor/WE_IslandSession.h"
#include "tests/editor/WE_PanePictures.h"
#include "tests/editor/WE_PaneProbes.h"
#include "shell/QtShell_CmdLine.h"

namespace {

class WE_PropertiesSessionTest : public wetest::IslandSession,
                                  public ::testing::WithParamInterface<wetest::Display> {
 protected:
  WE_PropertiesSessionTest()
      : IslandSession("zarns /RUNMODE:EDITOR", QtShell_CmdLine::EDITOR_MODE, "we_properties_session_test",
                      GetParam()) {}

  // The pane's dock shown, and the node of the island's first root
  // selected in the 3-D view.
  WE_PropertiesView* SelectFirstRoot(WS_SGNodeBase** ppNode, uint32_t* pIndex) {
    WE_EditorWindow& w = *m_pWindow;
    if (!w.OpenWorld(QString::fromStdString((m_Scratch / "IslandWorld.wld").string()))) return nullptr;
    auto* pDock = w.findChild<QDockWidget*>(QStringLiteral("ObjectProperties_Dock"));
    if (!pDock) return nullptr;
    pDock->show();
    pDock->raise();
    WS_SceneGraph* pGraph = WS_System::GetInstance()->GetCurrentSceneGraph();
    *ppNode = pGraph ? pGraph->GetFirstRoot(pIndex) : nullptr;
    auto* pView = qobject_cast<WE_EditorView*>(w.GetGLView());
    if (!*ppNode || !pView || !pView->SelectNode(*ppNode)) return nullptr;
    return qobject_cast<WE_PropertiesView*>(pDock->widget());
  }
};

TEST_P(WE_PropertiesSessionTest, ANodeSelectedInTheViewIsEditedInTheObjectDockAndTheEditIsUndone) {
  WE_EditorWindow& w = *m_pWindow;
  ASSERT_TRUE(w.OpenWorld(QString::fromStdString((m_Scratch / "IslandWorld.wld").string())));
  auto* pDock = w.findChild<QDockWidget*>(QStringLiteral("ObjectProperties_Dock"));
  ASSERT_NE(pDock, nullptr);
  auto* pPane = qobject_cast<WE_PropertiesView*>(pDock->widget());
  ASSERT_NE(pPane, nullptr);
  EXPECT_EQ(pPane, w.GetPropertiesView());
  EXPECT_TRUE(pPane->properties().isEmpty());
  pDock->show();
  pDock->raise();

  WS_SceneGraph* pGraph = WS_System::GetInstance()->GetCurrentSceneGraph();
  ASSERT_NE(pGraph, nullptr);
  uint32_t uIndex = 0;
  WS_SGNodeBase* pNode = pGraph->GetFirstRoot(&uIndex);
  ASSERT_NE(pNode, nullptr);
  const float fOldX = pNode->GetPosition3D().x, fOldY = pNode->GetPosition3D().y;
  auto* pView = qobject_cast<WE_EditorView*>(w.GetGLView());
  ASSERT_NE(pView, nullptr);
  ASSERT_TRUE(pView->SelectNode(pNode));
  EXPECT_EQ(pPane->GetObject(), pNode);
  QStringList groups;
  for (const QtProperty* p : pPane->properties()) groups.append(p->propertyName());
  EXPECT_TRUE(groups.startsWith(QStringLiteral("Base Information")));
  EXPECT_TRUE(groups.contains(QStringLiteral("Transformations"))) << groups.join(", ").toStdString();
  EXPECT_EQ(pPane->FindRow(QStringLiteral("Name"))->valueText(), QString::fromLocal8Bit(pNode->GetName()));
  const int iSteps = static_cast<int>(WE_UndoState::GetSavedStates().size());
  EXPECT_FALSE(w.IsWorldModified());

  // The position opened and its X row clicked in the value column.
  QtProperty* pPosition = pPane->FindRow(QStringLiteral("Position"));
  ASSERT_NE(pPosition, nullptr);
  pPane->setExpanded(pPane->items(pPosition).front(), true);
  QtProperty* pX = pPane->FindRow(QStringLiteral("X"), pPosition);
  ASSERT_NE(pX, nullptr);
  auto* pEdit = wetest::OpenRowEditor<QDoubleSpinBox>(*pPane, pX);
  ASSERT_NE(pEdit, nullptr);
  pEdit->selectAll();
  QTest::keyClicks(pEdit, QStringLiteral("321.5"));
  QTest::keyClick(pEdit, Qt::Key_Return);
  QCoreApplication::processEvents();
  EXPECT_FLOAT_EQ(pNode->GetPosition3D().x, 321.5f);
  EXPECT_FLOAT_EQ(pNode->GetPosition3D().y, fOldY);
  EXPECT_TRUE(w.IsWorldModified());
  EXPECT_TRUE(w.windowTitle().startsWith(QLatin1Char('*')));
  EXPECT_EQ(static_cast<int>(WE_UndoState::GetSavedStates().size()), iSteps + 1);
  ASSERT_TRUE(w.GetUndoAction()->isEnabled());

  // Undo brings the world back as it was; the pane lets the old node go.
  w.GetUndoAction()->trigger();
  EXPECT_EQ(pPane->GetObject(), nullptr);
  pGraph = WS_System::GetInstance()->GetCurrentSceneGraph();
  ASSERT_NE(pGraph->FindNode(uIndex), nullptr);
  EXPECT_FLOAT_EQ(pGraph->FindNode(uIndex)->GetPosition3D().x, fOldX);
}

// A node's new name typed into its Name row is one edit: nothing is
// written while the keys go in, Return writes it, and the focus leaving the
// editor afterwards writes nothing more. One undo step, which Undo takes back.
TEST_P(WE_PropertiesSessionTest, ATypedNameIsOneEditTakenOnReturn) {
  WS_SGNodeBase* pNode = nullptr;
  uint32_t uIndex = 0;
  WE_PropertiesView* pPane = SelectFirstRoot(&pNode, &uIndex);
  ASSERT_NE(pPane, nullptr);
  const std::string strOldName = pNode->GetName();
  ASSERT_NE(strOldName, "Shore Two");
  const int iSteps = static_cast<int>(WE_UndoState::GetSavedStates().size());
  QtProperty* pName = pPane->FindRow(QStringLiteral("Name"));
  ASSERT_NE(pName, nullptr);
  auto* pEdit = wetest::OpenRowEditor<QLineEdit>(*pPane, pName);
  ASSERT_NE(pEdit, nullptr);
  pEdit->setFocus();
  pEdit->selectAll();
  QTest::keyClicks(pEdit, QStringLiteral("Shore Two"));
  EXPECT_EQ(pNode->GetName(), strOldName);
  EXPECT_FALSE(m_pWindow->IsWorldModified());
  QTest::keyClick(pEdit, Qt::Key_Return);
  QCoreApplication::processEvents();
  EXPECT_STREQ(pNode->GetName(), "Shore Two");
  EXPECT_TRUE(m_pWindow->windowTitle().startsWith(QLatin1Char('*')));
  EXPECT_EQ(static_cast<int>(WE_UndoState::GetSavedStates().size()), iSteps + 1);
  // The focus goes elsewhere: the same text is not a second edit.
  QFocusEvent focusOut(QEvent::FocusOut, Qt::OtherFocusReason);
  QCoreApplication::sendEvent(pEdit, &focusOut);
  QCoreApplication::processEvents();
  EXPECT_EQ(static_cast<int>(WE_UndoState::GetSavedStates().size()), iSteps + 1);

  m_pWindow->GetUndoAction()->trigger();
  WS_SceneGraph* pGraph = WS_System::GetInstance()->GetCurrentSceneGraph();
  ASSERT_NE(pGraph->FindNode(uIndex), nullptr);
  EXPECT_EQ(std::string(pGraph->FindNode(uIndex)->GetName()), strOldName);
}

// The dock as the window shows it, at the golden pictures' size and style,
// for a texture node and a random-start node with two chains selected in
// the 3-D view.
TEST_P(WE_PropertiesSessionTest, TheDockOfATextureAndOfARandomStartLooksLikeItsGolden) {
  WE_EditorWindow& w = *m_pWindow;
  ASSERT_TRUE(w.OpenWorld(QString::fromStdString((m_Scratch / "IslandWorld.wld").string())));
  WS_SceneGraph* pGraph = WS_System::GetInstance()->GetCurrentSceneGraph();
  ASSERT_NE(pGraph, nullptr);
  WS_SGNodeBase* pTexture = nullptr;
  WS_SGNodeRandomStart* pStart = nullptr;
  ASSERT_TRUE(wetest::AddPictureNodes(*pGraph, &pTexture, &pStart));
  auto* pDock = w.findChild<QDockWidget*>(QStringLiteral("ObjectProperties_Dock"));
  ASSERT_NE(pDock, nullptr);
  auto* pPane = qobject_cast<WE_PropertiesView*>(pDock->widget());
  ASSERT_NE(pPane, nullptr);
  auto* pView = qobject_cast<WE_EditorView*>(w.GetGLView());
  ASSERT_NE(pView, nullptr);
  const std::unique_ptr<QStyle> pStyle(QStyleFactory::create(QStringLiteral("Fusion")));
  wetest::FloatForPicture(*pDock, *pPane, pStyle.get());
  struct Case {
    WS_SGNodeBase* pNode;
    const char* pszGolden;
  } const cases[] = {{pTexture, "ObjectPropertiesTexture"}, {pStart, "ObjectPropertiesRandomStart"}};
  // On the X server the platform's own fonts and indentation: goldens of
  // its own.
  const std::string strDisplay = GetParam() == wetest::Display::kXvfb ? "Xvfb" : "";
  for (const Case& c : cases) {
    ASSERT_TRUE(pView->SelectNode(c.pNode)) << c.pszGolden;
    ASSERT_EQ(pPane->GetObject(), c.pNode);
    wetest::UnfoldForPicture(*pPane, c.pNode == pStart);
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    ASSERT_EQ(pPane->size(), QSize(360, 440)) << c.pszGolden;
    wetest::ExpectLikeGolden(pPane->grab().toImage().convertToFormat(QImage::Format_RGB32),
                             (c.pszGolden + strDisplay).c_str());
  }
  pPane->Clear();
  pPane->setStyle(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Displays, WE_PropertiesSessionTest,
                         ::testing::Values(wetest::Display::kOffscreen, wetest::Display::kXvfb),
                         [](const ::testing::TestParamInfo<wetest::Display>& info) {
                           return info.param == wetest::Display::kOffscreen ? "Offscreen" : "Xvfb";
                         });

}  // namespace
