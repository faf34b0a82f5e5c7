// The editor's panes: rebuilding the environment pane (19 rows; target: at
// most 5 ms), rebuilding the world-info pane over 30 themes (target: at
// most 5 ms), appending 10,000 lines to the log pane (target: at most
// 1 s) and showing a random-start node with 10 chains of 10 steps in the
// object pane (target: at most 20 ms); rebuilding the scene pane over a
// full scene graph of 1,500 nodes (target: at most 30 ms) and the resource
// pane over 30 themes holding 3,000 resources (target: at most 50 ms);
// refreshing the event pane over 50 sequences of 50 events (target: at most
// 30 ms) and the message pane over a trigger with 20 messages (target: at
// most 5 ms); the theme manager's Apply over 30 themes, which writes
// "wsthemes.thm" whole (target: at most 100 ms).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <cstdlib>
#include <string>

#include "common/eventsystem/ES_BaseFunction.h"
#include "common/eventsystem/ES_EventSequence.h"
#include "common/eventsystem/ES_System.h"
#include "common/worldsystem/WSRM_Resource.h"
#include "common/worldsystem/WSRM_System.h"
#include "common/worldsystem/WSRM_Theme.h"
#include "common/worldsystem/WSRM_ThemeManager.h"
#include "common/worldsystem/WS_RSGNodeTrigger.h"
#include "common/worldsystem/WS_Report.h"
#include "common/worldsystem/WS_SGNodeRandomStart.h"
#include "common/worldsystem/WS_SceneGraph.h"
#include "common/worldsystem/WS_System.h"
#include "bench/support/BenchDataRoot.h"
#include "editor/WE_EnvironmentView.h"
#include "editor/WE_EventSystemSequenceView.h"
#include "editor/WE_EventSystemView.h"
#include "editor/WE_LogView.h"
#include "editor/WE_MessageView.h"
#include "editor/WE_PropertiesView.h"
#include "editor/WE_ResourceTreeView.h"
#include "editor/WE_SceneGraphView.h"
#include "editor/WE_ThemeDialogs.h"
#include "editor/WE_WorldInfoView.h"

namespace {

QApplication& App() {
  static int s_iArgc = 1;
  static char s_szName[] = "bench_editor_panes";
  static char* s_aArgv[] = {s_szName, nullptr};
  static QApplication* s_pApp = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    WS_SetReportCallback(nullptr);
    WS_System::GetInstance()->Initialise(1, ".", false);
    return new QApplication(s_iArgc, s_aArgv);
  }();
  return *s_pApp;
}

void BM_AddGeneralProperties(benchmark::State& state) {
  App();
  WE_EnvironmentView view(nullptr);
  for (auto _ : state) view.AddGeneralProperties();
  state.counters["rows"] = static_cast<double>(view.properties().size());
}
BENCHMARK(BM_AddGeneralProperties)->Unit(benchmark::kMillisecond);

void BM_BuildPropertiesWith30Themes(benchmark::State& state) {
  App();
  WSRM_ThemeManager& themes = WSRM_System::GetInstance()->GetThemeManager();
  themes.Shutdown();
  themes.Initialise();
  for (int i = 0; i < 30; ++i) themes.AddTheme(("theme" + std::to_string(i)).c_str());
  WE_WorldInfoView view(nullptr);
  for (auto _ : state) view.BuildProperties();
  state.counters["themes"] = static_cast<double>(themes.GetThemeCount());
  themes.Shutdown();
}
BENCHMARK(BM_BuildPropertiesWith30Themes)->Unit(benchmark::kMillisecond);

void BM_AddLine10000(benchmark::State& state) {
  App();
  for (auto _ : state) {
    WE_LogView view(nullptr);
    for (int i = 0; i < 10000; ++i) {
      view.AddLine(10 * (i % 6), QStringLiteral("Bench"), QStringLiteral("line %1 of the log").arg(i));
    }
    benchmark::DoNotOptimize(view.document()->blockCount());
  }
}
BENCHMARK(BM_AddLine10000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ShowPropertiesOfARandomStartWith10ChainsOf10Steps(benchmark::State& state) {
  App();
  WS_SGNodeRandomStart node;
  node.SetID(XID(2013, 1));
  node.SetNumberOfChains(10);
  for (uint32_t i = 0; i < 10; ++i) {
    node.SetChainEnabled(i, true);
    node.SetChainNumberOfSteps(i, 10);
  }
  WE_PropertiesView view(nullptr);
  for (auto _ : state) benchmark::DoNotOptimize(view.ShowProperties(&node));
  state.counters["rows"] = static_cast<double>(view.GetVariantManager().properties().size());
  view.ShowProperties(nullptr);
}
BENCHMARK(BM_ShowPropertiesOfARandomStartWith10ChainsOf10Steps)->Unit(benchmark::kMillisecond);

void BM_PrimeScenePaneWith1500Nodes(benchmark::State& state) {
  App();
  WSRM_System::GetInstance();
  WS_SceneGraph* pGraph = WS_System::GetInstance()->GetCurrentSceneGraph();
  pGraph->RemoveAll();
  // Fifteen top-level groups of 99 nodes, each a chain of three deep.
  for (uint32_t i = 1; i < WS_SceneGraph::kMaxNodes; ++i) {
    WS_SGNodeBase* pNode = pGraph->CreateNode(WS_TYPE_NODE_PLACEMENT, XID(), XID(), true, false);
    if (!pNode) break;
    pNode->SetName(("Node" + std::to_string(i)).c_str());
    if (i % 100 != 1) pNode->SetParent(pGraph->FindNode(i % 3 == 0 ? i - 1 : (i - 1) / 100 * 100 + 1), true);
  }
  WE_SceneGraphView view(nullptr);
  for (auto _ : state) view.Prime();
  state.counters["nodes"] = static_cast<double>(pGraph->GetNodeCount());
  pGraph->RemoveAll();
}
BENCHMARK(BM_PrimeScenePaneWith1500Nodes)->Unit(benchmark::kMillisecond);

void BM_PrimeResourcePaneWith30ThemesOf3000Resources(benchmark::State& state) {
  App();
  WSRM_System* pResources = WSRM_System::GetInstance();
  pResources->InitialiseTables(2, "/base", false, false);
  WSRM_ThemeManager& themes = pResources->GetThemeManager();
  themes.Shutdown();
  themes.Initialise();
  for (int i = 0; i < 30; ++i) themes.AddTheme(("theme" + std::to_string(i)).c_str());
  // Half textures, half prefabs of two kinds (the prefab table holds 2,000).
  const uint16_t aTypes[] = {RM_TYPE_TEXTURE, RM_TYPE_PREFAB_LAND, RM_TYPE_TEXTURE, RM_TYPE_PREFAB_BUILDING};
  int iMade = 0;
  for (int i = 0; i < 3000; ++i) {
    const uint16_t uType = aTypes[i % 4];
    const std::string strPath = "root:/UIData/themes/t/" + std::to_string(i) + ".res";
    WSRM_Resource* pResource = pResources->CreateResource(XID(uType, 0).ToU32(), strPath.c_str());
    if (!pResource) continue;
    const WSRM_Theme* pTheme = themes.GetTheme(static_cast<uint32_t>(1 + i % 30));
    pResource->SetThemeID(pTheme ? pTheme->GetID() : XID());
    ++iMade;
  }
  if (iMade != 3000) state.SkipWithError("the tables took fewer than 3,000 resources");
  WE_ResourceTreeView view(nullptr);
  for (auto _ : state) view.Prime();
  state.counters["resources"] = static_cast<double>(iMade);
  state.counters["themes"] = static_cast<double>(themes.GetThemeCount());
  themes.Shutdown();
  WSRM_System::DestroyInstance();
}
BENCHMARK(BM_PrimeResourcePaneWith30ThemesOf3000Resources)->Unit(benchmark::kMillisecond);

// A fresh event system of 50 sequences of 50 "Jump" events.
void FillEventSystem() {
  ES_System::DestroyInstance();
  ES_System* pEvents = ES_System::GetInstance();
  pEvents->Initialise();
  for (int i = 0; i < 50; ++i) {
    ES_EventSequence* pSequence = pEvents->AddSequence(("Sequence " + std::to_string(i)).c_str());
    for (int j = 0; j < 50; ++j) pSequence->AddEvent(pEvents->CreateFunction(14006, 1));
  }
}

// The tabs made again (the count changed) and refilled; the event loop's
// work between two refreshes (the old tabs' deletion, layouts) is not
// counted.
void BM_EventSystemViewRefresh50Sequences50Events(benchmark::State& state) {
  App();
  FillEventSystem();
  WE_EventSystemView view(nullptr);
  for (auto _ : state) {
    state.PauseTiming();
    view.clear();
    state.ResumeTiming();
    view.Refresh();
    state.PauseTiming();
    // What the event loop does between two refreshes.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    state.ResumeTiming();
  }
  state.counters["tabs"] = static_cast<double>(view.count());
  ES_System::DestroyInstance();
}
BENCHMARK(BM_EventSystemViewRefresh50Sequences50Events)->Unit(benchmark::kMillisecond);

// The same count: every tab re-reads its sequence.
void BM_EventSystemViewRefreshUnchanged(benchmark::State& state) {
  App();
  FillEventSystem();
  WE_EventSystemView view(nullptr);
  for (auto _ : state) view.Refresh();
  state.counters["tabs"] = static_cast<double>(view.count());
  ES_System::DestroyInstance();
}
BENCHMARK(BM_EventSystemViewRefreshUnchanged)->Unit(benchmark::kMillisecond);

void BM_MessageViewRefresh20Messages(benchmark::State& state) {
  App();
  WS_SceneGraph* pGraph = WS_System::GetInstance()->GetCurrentSceneGraph();
  auto* pTrigger = dynamic_cast<WS_RSGNodeTrigger*>(
      pGraph->CreateNode(WS_TYPE_NODE_TRIGGER, XID(WS_TYPE_NODE_TRIGGER, 0), XID(), true, false));
  for (int i = 0; i < 20; ++i) {
    RT_Message message;
    message.SetName("Message " + std::to_string(i));
    message.m_bEnabled = i % 2 == 0;
    message.m_eEntityType = i % 11;
    message.m_MessageType = static_cast<uint32_t>(i % 6);
    pTrigger->AddRTMessage(message);
  }
  WE_MessageView view(nullptr);
  for (auto _ : state) view.Refresh(pTrigger);
  int iShown = 0;
  for (int i = 0; i < view.rowCount(); ++i) iShown += view.isRowHidden(i) ? 0 : 1;
  state.counters["rows"] = iShown;
  view.Refresh(nullptr);
  pGraph->RemoveAll();
}
BENCHMARK(BM_MessageViewRefresh20Messages)->Unit(benchmark::kMillisecond);

// The dialog's Apply, reached as OK reaches it.
class ThemeManagerBench : public WE_ThemeManagerDialog {
 public:
  using WE_ThemeManagerDialog::WE_ThemeManagerDialog;
  bool RunApply() { return Apply(); }
};

void BM_ThemeManagerApplyWith30Themes(benchmark::State& state) {
  namespace fs = std::filesystem;
  App();
  const fs::path folder = fs::temp_directory_path() / ("bench_theme_manager_" + std::to_string(::getpid()));
  fs::create_directories(folder / "UIData" / "system");
  std::ofstream(folder / "UIData" / "system" / "wsthemes.thm") << "{}\n";
  {
    benchsupport::DataRoot root(folder.string());
    WSRM_System::GetInstance()->InitialiseTables(2, folder.string().c_str(), false, false);
    WSRM_ThemeManager& themes = WSRM_System::GetInstance()->GetThemeManager();
    for (int i = 0; i < 30; ++i) themes.AddTheme(("theme" + std::to_string(i)).c_str());
    ThemeManagerBench dialog(nullptr);
    for (auto _ : state) dialog.RunApply();
    state.counters["bytes"] = static_cast<double>(fs::file_size(folder / "UIData" / "system" / "wsthemes.thm"));
    themes.Shutdown();
    themes.Initialise();
  }
  fs::remove_all(folder);
}
BENCHMARK(BM_ThemeManagerApplyWith30Themes)->Unit(benchmark::kMillisecond);

}  // namespace
