// The event and message panes in the full editor as a person uses them, on
// the offscreen platform and on an X server of its own (Xvfb): the island
// opened, a sequence added from the event dock's menu, a "Jump" and a
// "Restart" added from the tab's menu and moved, a trigger node selected in
// the 3-D view and two messages added to it from the message dock; the
// saved world holds the sequence and the messages, and the game's loading
// scene reads the scripts back. The two docks are compared with goldens.
#include <gtest/gtest.h>
#include <json/json.h>

#include <QDockWidget>
#include <QStyleFactory>
#include <filesystem>
#include <fstream>
#include <functional>

#include "common/eventsystem/ES_BaseFunction.h"
#include "common/eventsystem/ES_EventBase.h"
#include "common/eventsystem/ES_EventSequence.h"
#include "common/eventsystem/ES_System.h"
#include "common/worldsystem/WS_RSGNodeTrigger.h"
#include "common/worldsystem/WS_SceneGraph.h"
#include "common/worldsystem/WS_System.h"
#include "editor/WE_EditorView.h"
#include "editor/WE_EditorWindow.h"
#include "editor/WE_EventSystemSequenceView.h"
#include "editor/WE_EventSystemView.h"
#include "editor/WE_MessageView.h"
#include "game/uicallbacks/UICB_Scene_LoadingScreen.h"
#include "shell/QtShell_CmdLine.h"
#include "tests/editor/WE_IslandSession.h"
#include "tests/editor/WE_MenuAnswer.h"
#include "tests/editor/WE_PanePictures.h"

namespace {

class WE_EventSessionTest : public wetest::IslandSession, public ::testing::WithParamInterface<wetest::Display> {
 protected:
  WE_EventSessionTest()
      : IslandSession("zarns /RUNMODE:EDITOR", QtShell_CmdLine::EDITOR_MODE, "we_event_session_test", GetParam()) {}

  static void Choose(QWidget* pPane, const QStringList& path) {
    const wetest::MenuAnswer answer(path);
    QMetaObject::invokeMethod(pPane, "ShowContextMenu", Qt::DirectConnection, Q_ARG(QPoint, QPoint(10, 10)));
    EXPECT_TRUE(answer.m_bFound) << path.join(QLatin1Char('/')).toStdString();
  }
  QDockWidget* Dock(const char* pszName) const {
    auto* pDock = m_pWindow->findChild<QDockWidget*>(QString::fromLatin1(pszName) + QStringLiteral("_Dock"));
    if (pDock) {
      pDock->show();
      pDock->raise();
    }
    return pDock;
  }
  // The dock floating with its pane at the goldens' size, in a fixed style.
  void ExpectDockLikeGolden(QDockWidget& dock, QWidget& pane, const char* pszGolden) {
    const std::unique_ptr<QStyle> pStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    pane.setStyle(pStyle.get());
    for (QWidget* pChild : pane.findChildren<QWidget*>()) pChild->setStyle(pStyle.get());
    dock.setFloating(true);
    dock.show();
    QCoreApplication::processEvents();
    dock.resize(QSize(480, 200) + (dock.size() - pane.size()));
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    ASSERT_EQ(pane.size(), QSize(480, 200)) << pszGolden;
    const std::string strDisplay = GetParam() == wetest::Display::kXvfb ? "Xvfb" : "";
    wetest::ExpectLikeGolden(pane.grab().toImage().convertToFormat(QImage::Format_RGB32),
                             (pszGolden + strDisplay).c_str());
    for (QWidget* pChild : pane.findChildren<QWidget*>()) pChild->setStyle(nullptr);
    pane.setStyle(nullptr);
    dock.setFloating(false);
  }
};

TEST_P(WE_EventSessionTest, ASequenceAndATriggersMessagesMadeInTheDocksAreSavedAndReadByTheGame) {
  WE_EditorWindow& w = *m_pWindow;
  ASSERT_TRUE(w.OpenWorld(QString::fromStdString((m_Scratch / "IslandWorld.wld").string())));
  ES_System& events = *ES_System::GetInstance();
  const uint32_t uBefore = events.GetSequenceCount();

  // The event dock: a sequence from its menu, two events from the tab's.
  QDockWidget* pEventDock = Dock("Event View");
  ASSERT_NE(pEventDock, nullptr);
  auto* pEvents = qobject_cast<WE_EventSystemView*>(pEventDock->widget());
  ASSERT_NE(pEvents, nullptr);
  EXPECT_EQ(pEvents->count(), static_cast<int>(uBefore));
  Choose(pEvents, {QStringLiteral("Add Sequence")});
  ASSERT_EQ(events.GetSequenceCount(), uBefore + 1);
  EXPECT_TRUE(w.windowTitle().startsWith(QLatin1Char('*')));
  auto* pTab = qobject_cast<WE_EventSystemSequenceView*>(pEvents->widget(static_cast<int>(uBefore)));
  ASSERT_NE(pTab, nullptr);
  pEvents->setCurrentWidget(pTab);
  Choose(pTab, {QStringLiteral("Add"), QStringLiteral("Flow"), QStringLiteral("Jump")});
  Choose(pTab, {QStringLiteral("Add"), QStringLiteral("Flow"), QStringLiteral("Restart")});
  pTab->setCurrentCell(1, 0);
  Choose(pTab, {QStringLiteral("Move Up")});
  ES_EventSequence* pSequence = events.GetSequence(uBefore);
  ASSERT_EQ(pSequence->GetEventCount(), 2u);
  EXPECT_STREQ(pSequence->GetEvent(0)->GetFunction()->GetFunctionName().c_str(), "Restart");
  EXPECT_STREQ(pSequence->GetEvent(1)->GetFunction()->GetFunctionName().c_str(), "Jump");
  EXPECT_EQ(pTab->item(0, 1)->text(), QStringLiteral("Restart"));

  // A trigger selected in the 3-D view; two messages from the message dock.
  WS_SceneGraph* pGraph = WS_System::GetInstance()->GetCurrentSceneGraph();
  ASSERT_NE(pGraph, nullptr);
  auto* pTrigger = dynamic_cast<WS_RSGNodeTrigger*>(
      pGraph->CreateNode(WS_TYPE_NODE_TRIGGER, XID(WS_TYPE_NODE_TRIGGER, 0), XID(), true, true));
  ASSERT_NE(pTrigger, nullptr);
  pTrigger->SetName("Session Trigger");
  auto* pView = qobject_cast<WE_EditorView*>(w.GetGLView());
  ASSERT_NE(pView, nullptr);
  ASSERT_TRUE(pView->SelectNode(pTrigger));
  QDockWidget* pMessageDock = Dock("Message View");
  ASSERT_NE(pMessageDock, nullptr);
  auto* pMessages = qobject_cast<WE_MessageView*>(pMessageDock->widget());
  ASSERT_NE(pMessages, nullptr);
  ASSERT_EQ(pMessages->GetTrigger(), pTrigger);
  Choose(pMessages, {QStringLiteral("Add Message")});
  Choose(pMessages, {QStringLiteral("Add Message")});
  ASSERT_EQ(pTrigger->GetRTMessageCount(), 2u);
  pMessages->item(0, WE_MessageView::kName)->setText(QStringLiteral("Opened"));
  pMessages->item(1, WE_MessageView::kName)->setText(QStringLiteral("Closed"));
  pMessages->item(1, WE_MessageView::kWidth)->setText(QStringLiteral("64"));

  ExpectDockLikeGolden(*pEventDock, *pEvents, "EventViewSession");
  ExpectDockLikeGolden(*pMessageDock, *pMessages, "MessageViewSession");

  // Saved: the world file holds the scripts and the trigger's messages.
  const std::filesystem::path saved = m_Scratch / "worlds" / "EventSession.wld";
  ASSERT_TRUE(w.SaveWorld(QString::fromStdString(saved.string())));
  Json::Value document;
  {
    std::ifstream in(saved);
    ASSERT_TRUE(Json::Reader().parse(in, document));
  }
  const Json::Value& system = document["EventSystem"]["ES_System"];
  ASSERT_EQ(system["EventSequencesCount"].asUInt(), uBefore + 1);
  const std::string strKey = "EventSequence[" + std::to_string(uBefore) + "]";
  EXPECT_EQ(system[strKey]["Name"].asString(), "Sequence [" + std::to_string(uBefore + 1) + "]");
  EXPECT_EQ(system[strKey]["ES_EventSequence"]["EventCount"].asUInt(), 2u);
  bool bFoundTrigger = false;
  const std::function<void(const Json::Value&)> visit = [&](const Json::Value& value) {
    if (!value.isObject() && !value.isArray()) return;
    if (value.isObject() && value.isMember("m_Messages")) {
      const Json::Value& m = value["m_Messages"];
      if (m["m_uLastMessageIndex"].asUInt() == 2u && m["m_Messages[0]"]["RT_Message"]["m_Name"].asString() == "Opened" &&
          m["m_Messages[1]"]["RT_Message"]["m_Name"].asString() == "Closed")
        bFoundTrigger = true;
    }
    for (const Json::Value& child : value) visit(child);
  };
  visit(document["World"]);
  EXPECT_TRUE(bFoundTrigger) << "no trigger with the two messages in the saved world";

  // The game's loading scene reads the scripts of the saved world.
  ES_System::DestroyInstance();
  ES_System::GetInstance()->Initialise();
  gUICB_LoadingScreen_DATA.m_pWorldDocument = std::make_unique<Json::Value>(document);
  UICB_Scene_LoadingScreen::SetUpBakedWorld();
  gUICB_LoadingScreen_DATA.m_pWorldDocument.reset();
  ES_System& read = *ES_System::GetInstance();
  ASSERT_EQ(read.GetSequenceCount(), uBefore + 1);
  const ES_EventSequence* pRead = read.GetSequence(uBefore);
  ASSERT_EQ(pRead->GetEventCount(), 2u);
  EXPECT_STREQ(pRead->GetEvent(0)->GetFunction()->GetFunctionName().c_str(), "Restart");
  EXPECT_STREQ(pRead->GetEvent(1)->GetFunction()->GetFunctionName().c_str(), "Jump");
  w.RefreshViews();
}

INSTANTIATE_TEST_SUITE_P(Displays, WE_EventSessionTest,
                         ::testing::Values(wetest::Display::kOffscreen, wetest::Display::kXvfb),
                         [](const ::testing::TestParamInfo<wetest::Display>& info) {
                           return info.param == wetest::Display::kOffscreen ? "Offscreen" : "Xvfb";
                         });

}  // namespace
