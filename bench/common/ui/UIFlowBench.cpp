// The flow graph and item events: the flow's logic and render passes with
// three live scenes and three dialogs (headless, into the null sink), event
// stepping of 50 running events of 10 commands each, and the parse of 30
// scene documents as the preload does it.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "common/ui/cVI2_2DAni.h"
#include "common/ui/cVI2_2DEventSys.h"
#include "common/ui/cVI2_2DP.h"
#include "common/ui/cVI2_2DScene.h"
#include "common/ui/cVI2_2DSystem.h"
#include "common/ui/cVI2_RFlowScene.h"
#include "common/ui/cVI2_RFlowSystem.h"

namespace UIFlowBench {

// Packs type and index into the single 32-bit number that the JSON texts below write as "m_id".
uint32_t Id(uint16_t uType, uint16_t uIndex) { return XID(uType, uIndex).ToU32(); }

// A scene file of n items.
std::string SceneText(uint32_t n) {
  // The keys start at 2, so loopMax is one past the last key: 40 items use keys 2 to 41 and a
  // loopMax of 42.
  std::string s = "{\"scene\": {\"loopMax\": " + std::to_string(n + 2) + ", \"list\": {";
  for (uint32_t i = 2; i < n + 2; ++i) {
    if (i > 2) s += ", ";
    const std::string strIndex = std::to_string(i);
    s += "\"";
    s += strIndex;
    s += "\": {\"general\": {\"m_id\": ";
    s += std::to_string(Id(7003, static_cast<uint16_t>(i)));
    s += ", \"m_Name\": \"Item";
    s += strIndex;
    s += "\"}, \"flags\": {\"m_bActive\": true, \"m_bParentActive\": true}}";
  }
  return s + "}}, \"system\": {\"version\": 1.0}}";
}

// Start -> six scenes; the last three are dialogs.
std::string FlowText() {
  // The start item sits under key 0 and its single link names scene 2 alone; loopMax 7 covers keys
  // 0 to 6.
  std::string s = "{\"system\": {\"version\": 1.0, \"loopMax\": 7}, \"list\": {\"0\": {\"m_id\": " +
                  std::to_string(Id(10003, 1)) + ", \"linkLoopMax\": 1, \"links\": {\"0\": {\"m_id\": " +
                  std::to_string(Id(10004, 1)) + ", \"m_Plug\": {\"m_ConnectedToID\": " + std::to_string(Id(10001, 2)) +
                  "}}}}";
  // Key and index differ by one: scene 2 is under key 1 and scene 7 under key 6. The test i > 4
  // makes 5, 6 and 7 the dialogs.
  for (uint16_t i = 2; i <= 7; ++i)
    s += ", \"" + std::to_string(i - 1) + "\": {\"m_id\": " + std::to_string(Id(10001, i)) +
         ", \"m_MenuFilename\": \"s" + std::to_string(i) + ".scn\", \"m_bIsDialog\": " +
         (i > 4 ? "true" : "false") + "}";
  return s + "}}";
}

void BM_FlowUpdateAndRender3Scenes3Dialogs(benchmark::State& state) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "uiflowbench";
  std::filesystem::create_directories(folder);
  // Each stream is a temporary that closes at the end of its statement, so the six files, named as
  // in FlowText, are complete before the flow looks for them.
  for (int i = 2; i <= 7; ++i) std::ofstream(folder / ("s" + std::to_string(i) + ".scn")) << SceneText(40);
  // Scene files are found by file name below the menu folder: here, the
  // working folder.
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(folder);
  cVI2_2DSystem* p2D = cVI2_2DSystem::GetInstance();
  p2D->Initialise({}, {}, false, nullptr, nullptr);
  cVI2_RFlowSystem flow;
  flow.InitialiseFromText(FlowText(), "bench.flw");
  // The start's link already names scene 2, so only 3 to 7 are entered by hand: two more scenes,
  // then the three dialogs on top.
  for (uint16_t i = 3; i <= 7; ++i) flow.EnterItem(XID(10001, i), nullptr, XID());
  for (auto _ : state) {
    flow.Update(0.0f, 1.0f, 0);
    flow.Render(1.0f, 0);
  }
  // The counters are read before Shutdown, while the processor still has its scenes; "loaded"
  // becomes 0 if there is no top scene.
  state.counters["live"] = static_cast<double>(flow.GetProcessor().GetLiveCount());
  state.counters["loaded"] = flow.GetProcessor().GetTopScene() && flow.GetProcessor().GetTopScene()->IsLoaded();
  flow.Shutdown();
  // The folder is left before it is deleted, since some platforms refuse to remove a process's
  // current folder.
  std::filesystem::current_path(previous);
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_FlowUpdateAndRender3Scenes3Dialogs);

void BM_EventStepping50EventsOf10Commands(benchmark::State& state) {
  std::vector<std::unique_ptr<cVI2_2DEventSys>> tables;
  for (int i = 0; i < 50; ++i) {
    tables.push_back(std::make_unique<cVI2_2DEventSys>(nullptr));
    cVI2_2DEvent* pEvent = tables.back()->GetOrCreateEvent(9);
    for (int c = 0; c < 10; ++c) {
      auto* pCommand = new cVI2_2DAni();
      // The ten commands of an event differ only in the first value, 0 to 9; the second is the
      // same for all.
      pCommand->SetWindow(static_cast<float>(c), 1.0e6f);
      pEvent->AddCommand(pCommand);
    }
    tables.back()->StartEvent(0.0f, 9);
  }
  // One pass steps all 50 tables, so the reported time covers 500 commands, not one event.
  for (auto _ : state)
    for (auto& pTable : tables) benchmark::DoNotOptimize(pTable->UpdateEvents(1.0f));
}
BENCHMARK(BM_EventStepping50EventsOf10Commands);

void BM_PreloadParse30SceneDocuments(benchmark::State& state) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "uiflowbench_preload";
  std::filesystem::create_directories(folder);
  for (int i = 0; i < 30; ++i) std::ofstream(folder / ("p" + std::to_string(i) + ".scn")) << SceneText(60);
  // The result is unused; the call comes before the loop so that any first-use cost of the system
  // stays out of the timing.
  cVI2_2DSystem::GetInstance();
  for (auto _ : state) {
    // A new flow in every pass keeps documents held by an earlier flow object from serving this
    // one; its construction and destruction are timed too.
    cVI2_RFlowSystem flow;
    for (int i = 0; i < 30; ++i)
      benchmark::DoNotOptimize(flow.LoadSceneJson((folder / ("p" + std::to_string(i) + ".scn")).string().c_str()));
  }
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_PreloadParse30SceneDocuments);

}  // namespace UIFlowBench
