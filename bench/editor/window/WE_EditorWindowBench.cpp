// The editor's undo steps and world files. Targets: AddStep on a world of
// 1,500 nodes and 200 resources <= 30 ms; Restore of that step <= 100 ms;
// 256 steps of that world resident in memory <= 512 MB; the save of
// IslandWorld.wld (its land, without the hut prefab) <= 200 ms.
#include <benchmark/benchmark.h>
#include <json/json.h>

#include <QApplication>
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "bench/support/BenchSceneGraph.h"
#include "common/worldsystem/WSRM_System.h"
#include "common/worldsystem/WS_Report.h"
#include "common/worldsystem/WS_SceneGraph.h"
#include "common/worldsystem/WS_System.h"
#include "editor/WE_EditorWindow.h"
#include "editor/WE_UndoState.h"
#include "qeb/stream/XMultiStorage.h"
#include "qeb/xbase/QebStorageAccess.h"
#include "shell/QtShell_Editor.h"

namespace {

QApplication& App() {
  static int s_iArgc = 1;
  static char s_szName[] = "bench_editor_window";
  static char* s_aArgv[] = {s_szName, nullptr};
  static QApplication* s_pApp = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    WS_SetReportCallback(nullptr);
    return new QApplication(s_iArgc, s_aArgv);
  }();
  return *s_pApp;
}

// The level graph filled to its limit (1,500 nodes with its root) and 200
// texture resources.
void FillWorld() {
  WS_System* pWorld = WS_System::GetInstance();
  pWorld->Initialise(1, ".", false);
  WSRM_System* pResources = WSRM_System::GetInstance();
  pResources->InitialiseTables(2, "/base", false, false);
  char szPath[64];
  for (uint16_t i = 1; i <= 200; ++i) {
    std::snprintf(szPath, sizeof(szPath), "textures/set%02u/tex%05u.png", i % 40u, static_cast<unsigned>(i));
    pResources->CreateResource(XID(RM_TYPE_TEXTURE, i).ToU32(), szPath);
  }
  benchsupport::FillLevelGraph(pWorld->GetLevelSceneGraph());
}

// One edit: a seed no step has had.
void Edit(uint32_t uSeed) { WS_System::GetInstance()->GetWorldInfo().m_uSeed = uSeed; }

long ResidentBytes() {
  FILE* pFile = std::fopen("/proc/self/statm", "r");
  long lSize = 0, lResident = 0;
  if (pFile) {
    if (std::fscanf(pFile, "%ld %ld", &lSize, &lResident) != 2) lResident = 0;
    std::fclose(pFile);
  }
  return lResident * 4096;
}

void BM_AddStepOf1500Nodes(benchmark::State& state) {
  FillWorld();
  uint32_t uSeed = 1;
  WE_UndoState::Reset(true);
  for (auto _ : state) {
    Edit(++uSeed);
    benchmark::DoNotOptimize(WE_UndoState::AddStep());
  }
  state.counters["nodes"] = static_cast<double>(WS_System::GetInstance()->GetLevelSceneGraph().GetNodeCount());
  WE_UndoState::Clear();
}
BENCHMARK(BM_AddStepOf1500Nodes)->Unit(benchmark::kMillisecond);

void BM_RestoreOf1500Nodes(benchmark::State& state) {
  FillWorld();
  WE_UndoState::Reset(true);
  const WE_UndoState* pStep = WE_UndoState::GetSavedStates().front();
  for (auto _ : state) benchmark::DoNotOptimize(pStep->Restore());
  WE_UndoState::Clear();
}
BENCHMARK(BM_RestoreOf1500Nodes)->Unit(benchmark::kMillisecond);

// A step away from the cursor keeps its world packed: an undo reads it
// back and restores it, and packs the step it leaves. One iteration is an
// undo and a redo, each through a packed step.
void BM_UndoRedoThroughPackedSteps(benchmark::State& state) {
  FillWorld();
  WE_UndoState::Reset(true);
  // A seed unlike the last run's world, which the reset recorded.
  Edit(WS_System::GetInstance()->GetWorldInfo().m_uSeed + 1);
  if (!WE_UndoState::AddStep()) state.SkipWithError("the edit recorded no step");
  for (auto _ : state) {
    if (!WE_UndoState::Undo() || !WE_UndoState::Redo()) state.SkipWithError("an undo or redo failed");
  }
  WE_UndoState::Clear();
}
BENCHMARK(BM_UndoRedoThroughPackedSteps)->Unit(benchmark::kMillisecond);

// The whole list of distinct steps; the counter is the growth of the
// process's resident memory.
void BM_256StepsResident(benchmark::State& state) {
  FillWorld();
  uint32_t uSeed = 1000;
  for (auto _ : state) {
    WE_UndoState::Clear();
    const long lBefore = ResidentBytes();
    WE_UndoState::Reset(true);
    for (int i = 1; i < WE_UndoState::s_maxUndoStates; ++i) {
      Edit(++uSeed);
      WE_UndoState::AddStep();
    }
    state.counters["resident_MB"] = static_cast<double>(ResidentBytes() - lBefore) / (1024.0 * 1024.0);
    state.counters["steps"] = static_cast<double>(WE_UndoState::GetSavedStates().size());
  }
  WE_UndoState::Clear();
}
BENCHMARK(BM_256StepsResident)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_SaveIslandWorld(benchmark::State& state) {
  App();
  const char* pszSource = std::getenv("QEB_SOURCE_DIR");
  const std::string strData = std::string(pszSource ? pszSource : ".") + "/data";
  // The storage root the editor's metadata is read through, as the
  // program mounts it.
  static XMultiStorage* s_pMulti = [&strData] {
    XMultiStorage* pMulti = XMultiStorage::Create();
    pMulti->AddRef();
    pMulti->AddStorage(QebGetDefaultFileSystem());
    pMulti->SetWriteStorage(QebGetDefaultFileSystem());
    QebSetDefaultFileSystem(pMulti);
    pMulti->AddAlias("root", (strData + "/").c_str(), nullptr);
    return pMulti;
  }();
  (void)s_pMulti;
  QtShell_Editor editor;
  if (!editor.Initialise(1, strData, false)) {
    state.SkipWithError("the editor's world tools did not start (set QEB_SOURCE_DIR)");
    return;
  }
  {
    WE_EditorWindow window(editor);
    window.Initialise();
    window.CreateDocks();
    window.RefreshAfterLoad();
    const std::filesystem::path target = std::filesystem::temp_directory_path() / "bench_editor_window.wld";
    // The island without its hut, a building prefab that the world tools
    // here would read from a file of its own.
    const std::filesystem::path source = std::filesystem::temp_directory_path() / "bench_editor_island.wld";
    {
      std::ifstream in(strData + "/UIData/worlds/IslandWorld.wld");
      Json::Value island;
      Json::Reader().parse(in, island);
      island["World"]["scenegraph"].removeMember("Node_[4]");
      std::ofstream(source) << Json::writeString(Json::StreamWriterBuilder(), island);
    }
    if (!window.OpenWorld(QString::fromStdString(source.string()))) {
      state.SkipWithError("IslandWorld.wld did not open");
    } else {
      for (auto _ : state) benchmark::DoNotOptimize(window.SaveWorld(QString::fromStdString(target.string())));
    }
    std::filesystem::remove(target);
    std::filesystem::remove(source);
  }
  editor.Shutdown();
}
BENCHMARK(BM_SaveIslandWorld)->Unit(benchmark::kMillisecond);

}  // namespace
