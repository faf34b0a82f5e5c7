// The editor window that hosts the panes in their tests: the editor's main
// window with a scene pane (counting its primes, named as the window names
// it) and a 3-D view stand-in, over a world system in the editing mode.
#pragma once

#include <json/value.h>

#include <QCoreApplication>
#include <QStringList>
#include <memory>

#include "common/worldsystem/WS_Report.h"
#include "common/worldsystem/WS_System.h"
#include "editor/WE_BaseTreeView.h"
#include "editor/WE_EditorWindow.h"
#include "qeb/qebhelp/XCmdLine.h"
#include "shell/QtShell_CmdLine.h"
#include "shell/QtShell_Editor.h"
#include "shell/QtShell_Logging.h"
#include "tests/editor/support/WE_RecordingEditorView.h"
#include "tests/shell/ShellTestSupport.h"

namespace wetest {

class CountingSceneView : public WE_BaseTreeView {
 public:
  explicit CountingSceneView(QWidget* pParent) : WE_BaseTreeView(pParent) {
    setObjectName(QStringLiteral("SceneGraph_Widget"));
  }
  void AddItem() override {}
  void DeleteSelected() override {}
  void Apply() override {}
  void OnItemActivated(QTreeWidgetItem*, int) override {}
  void OnItemChanged(QTreeWidgetItem*, int) override {}
  void __Prime(const QList<XIDFull>*) override {
    ++m_iPrimes;
    if (m_OnPrime) m_OnPrime();
  }
  int m_iPrimes = 0;
  std::function<void()> m_OnPrime;
};

// Every debug line of one log source, in order.
class LogLines {
 public:
  explicit LogLines(const char* pszSource) : m_Source(QString::fromLatin1(pszSource)) {
    m_Connection = QObject::connect(QtShell_Logging::GetInstance(), &QtShell_Logging::LogWrite,
                                    [this](int, const QString& category, const QString& message) {
                                      if (category == m_Source) m_Lines.append(message);
                                    });
  }
  ~LogLines() { QObject::disconnect(m_Connection); }
  QStringList m_Lines;

 private:
  QString m_Source;
  QMetaObject::Connection m_Connection;
};

// The run mode as the program's command line gives it.
struct RunMode {
  explicit RunMode(const char* pszArgs) {
    XCmdLine cmdLine;
    cmdLine.Parse(pszArgs);
    QtShell_CmdLine::Create(cmdLine);
  }
  ~RunMode() { QtShell_CmdLine::DestroyInstance(); }
};

struct PaneHost {
  shelltest::OffscreenApp qt;
  QtShell_Editor editor;
  std::unique_ptr<WE_EditorWindow> pWindow;
  CountingSceneView* pScene = nullptr;
  WE_RecordingEditorView* pView = nullptr;

  PaneHost() {
    WS_SetReportCallback(nullptr);
    WS_System::GetInstance()->Initialise(1, ".", false);
    pWindow = std::make_unique<WE_EditorWindow>(editor);
    pScene = new CountingSceneView(pWindow.get());
    pView = new WE_RecordingEditorView(pWindow.get());
  }
  ~PaneHost() { pWindow.reset(); }
};

}  // namespace wetest
