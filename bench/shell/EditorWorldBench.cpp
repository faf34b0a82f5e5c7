// The editor part's world write: the shell's editor part set up on the
// build's data folder (mounted as the engine storage's "root:"), the
// program's island world opened, then WriteWorld filling a "World" object
// again and again. Beside it, the start-up work of the event and world
// units: a unit's table of the four querist operators, the runtime type
// ids' reset and the generation context's reset.
#include <benchmark/benchmark.h>
#include <json/json.h>

#include <cstdio>
#include <string>

#include "common/eventsystem/ES_QueriestOperator.h"
#include "common/eventsystem/XID_TypeIDSystem.h"
#include "common/worldsystem/WS_RandomGenInfo.h"
#include "common/worldsystem/WS_Report.h"
#include "qeb/stream/XMultiStorage.h"
#include "qeb/xbase/QebStorageAccess.h"
#include "shell/QtShell_CmdLine.h"
#include "shell/QtShell_Editor.h"
#include "tests/support/SourceData.h"

namespace {

void BM_EditorWriteWorld(benchmark::State& state) {
  const std::string strData = test_support::DataFolder();
  // What stops the set-up is said on the error stream.
  WS_SetReportCallback([](int32_t iLevel, const char* pszText) {
    if (iLevel >= 30) std::fprintf(stderr, "%s\n", pszText);
  });
  IXStorage* pOld = QebGetDefaultFileSystem();
  pOld->AddRef();
  XMultiStorage* pRoot = XMultiStorage::Create();
  pRoot->AddRef();
  pRoot->AddStorage(pOld);
  pRoot->AddAlias("root", (strData + "/").c_str(), pOld);
  QebSetDefaultFileSystem(pRoot);
  {
    QtShell_Editor editor;
    const std::string strWorld = strData + "/UIData/worlds/IslandWorld.wld";
    // The prefabs a world names lie below the data folder's UIData.
    if (!editor.Initialise(QtShell_CmdLine::USER_EDITOR, strData + "/UIData", false) ||
        !editor.OpenWorldFile(strWorld.c_str())) {
      state.SkipWithError("the editor part or the world did not start");
    } else {
      for (auto _ : state) {
        Json::Value world(Json::objectValue);
        benchmark::DoNotOptimize(editor.WriteWorld(world));
        benchmark::DoNotOptimize(world);
      }
    }
  }
  WS_SetReportCallback(nullptr);
  QebSetDefaultFileSystem(pOld);
  pOld->Release();
  pRoot->Release();
}
BENCHMARK(BM_EditorWriteWorld)->Unit(benchmark::kMillisecond);

void BM_EventAndWorldUnitsStartUp(benchmark::State& state) {
  for (auto _ : state) {
    const ES_QueriestOperator* const apTable[ES_QueriestOperators::kCount] = {
        new ES_GraterThan, new ES_EqualTo, new ES_LessThan, new ES_DifferentThan};
    benchmark::DoNotOptimize(apTable);
    XID_ResetRuntimeTypeIds();
    WS_RandomGenInfo::Reset();
    for (const ES_QueriestOperator* p : apTable) delete p;
  }
}
BENCHMARK(BM_EventAndWorldUnitsStartUp)->Unit(benchmark::kMicrosecond);

}  // namespace
