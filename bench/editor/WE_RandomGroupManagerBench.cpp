// The editor's random groups: adding a group over 30 themes, which writes
// and registers one prefab per theme and rewrites the resource list and the
// groups' file (target: at most 200 ms).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "bench/support/BenchDataRoot.h"
#include "common/worldsystem/WSRM_System.h"
#include "common/worldsystem/WSRM_ThemeManager.h"
#include "common/worldsystem/WS_Report.h"
#include "editor/WE_RandomGroupManager.h"

namespace {

// Adds one group per iteration (removed again outside the timing).
void AddGroups(benchmark::State& state) {
  WSRM_ThemeManager& themes = WSRM_System::GetInstance()->GetThemeManager();
  for (int i = 0; i < 30; ++i) themes.AddTheme(("theme" + std::to_string(i)).c_str());
  WE_RandomGroupManager* pManager = WE_RandomGroupManager::GetInstance();
  pManager->ClearRandomGroups();
  int iGroup = 0;
  for (auto _ : state) {
    const std::string strName = "Group" + std::to_string(iGroup++);
    const WE_RandomGroupResult result = pManager->AddRandomGroup(strName.c_str(), "None");
    if (!result.m_bSuccessful) state.SkipWithError(result.m_ErrorMessage.c_str());
    state.PauseTiming();
    pManager->RemoveRandomGroup(strName.c_str());
    state.ResumeTiming();
  }
  state.counters["themes"] = static_cast<double>(themes.GetThemeCount());
  pManager->ClearRandomGroups();
}

void BM_AddRandomGroupOver30Themes(benchmark::State& state) {
  namespace fs = std::filesystem;
  WS_SetReportCallback(nullptr);
  // A scratch data folder with a writable resource list.
  const fs::path root = fs::temp_directory_path() / "bench_random_groups";
  fs::remove_all(root);
  fs::create_directories(root / "UIData" / "system");
  std::ofstream(root / "UIData" / "system" / "reslist.txt") << "#-- empty\n";
  {
    const benchsupport::DataRoot storage(root.string());
    WSRM_System::GetInstance()->InitialiseTables(2, root.c_str(), false, true);
    AddGroups(state);
    WSRM_System::DestroyInstance();
  }
  fs::remove_all(root);
}
BENCHMARK(BM_AddRandomGroupOver30Themes)->Unit(benchmark::kMillisecond);

}  // namespace
