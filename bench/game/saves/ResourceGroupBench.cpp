// The resource groups: reading every boot descriptor of the game's data
// (the source tree's data folder, tests/support/SourceData.h), completing ten vehicle trees
// from their defaults, and finding a group by name hash among 500.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "game/app/GameFlow.h"
#include "game/registry/QebRegisterAllModules.h"
#include "game/saves/ResourceGroupMan.h"
#include "game/vehicles/VehicleData.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/qebscript/Token.h"
#include "qeb/stream/XMultiStorage.h"
#include "qeb/xbase/QebClassManager.h"
#include "qeb/xbase/QebStorageAccess.h"
#include "tests/support/SourceData.h"

namespace {

// Times three jobs on the resource data: reading descriptor files into a group manager, merging
// defaults into vehicle trees, and finding a group by hash. Each benchmark first calls the mount,
// whose static flag lets the work happen once per process, so the benchmarks can run alone, in any
// order or repeatedly. The mount puts a multi-storage over the default file system and points the
// "scripts" and "bootScripts" aliases at the source data folder, which is how the "scripts:/"
// paths below resolve. The global registration and the new default file system stay in place
// afterwards, while managers and trees belong to each benchmark.
void ResourceGroupBenchMount() {
  static bool s_bMounted = false;
  if (s_bMounted) return;
  s_bMounted = true;
  QebRegisterAllModules();
  QebClassManager::Start();
  QebScript::Datum::InitSystem();
  const std::string folder = test_support::SourceDataFolder();
  IXStorage* pFiles = QebGetDefaultFileSystem();
  pFiles->AddRef();
  XMultiStorage* pRoot = XMultiStorage::Create();
  pRoot->AddRef();
  pRoot->AddStorage(pFiles);
  pRoot->AddAlias("scripts", folder.c_str(), nullptr);
  pRoot->AddAlias("bootScripts", folder.c_str(), nullptr);
  QebSetDefaultFileSystem(pRoot);
  pRoot->Release();
}

void BM_ReadEveryBootDescriptor(benchmark::State& state) {
  ResourceGroupBenchMount();
  uint32_t uCount = 0;
  const char* const* ppScripts = GameFlow::GetResourceGroupScripts(false, &uCount);
  uint32_t uThemes = 0;
  for (auto _ : state) {
    // A fresh manager for each pass, so that the theme count is one pass's and not a running sum.
    // pMan only keeps it alive, as the reads go through GetInstance; making and destroying it are
    // part of the measured time.
    QebPtr<ResourceGroupMan> pMan = new ResourceGroupMan();
    ResourceGroupMan* pInstance = ResourceGroupMan::GetInstance();
    pInstance->ReadResourceGroupFile("scripts:/Scripts/Schemes/", "SchemeList.txt");
    for (uint32_t i = 0; i < uCount; ++i) {
      const std::string strPath = ppScripts[i];
      // The last slash stays with the folder: "x:/A/B.txt" has it at 4, giving the folder "x:/A/"
      // and the file "B.txt".
      const size_t uSlash = strPath.rfind('/');
      pInstance->ReadResourceGroupFile(strPath.substr(0, uSlash + 1).c_str(), strPath.c_str() + uSlash + 1);
    }
    // Taken inside the loop because the manager is gone once the pass ends; the check after the
    // loop needs the figure.
    uThemes = pInstance->GetResourceGroupCount(kResourceType_Theme);
    benchmark::DoNotOptimize(uThemes);
  }
  // A run that read no theme measured reading nothing.
  if (uThemes == 0) state.SkipWithError(("no theme was read below " + test_support::SourceDataFolder()).c_str());
}
BENCHMARK(BM_ReadEveryBootDescriptor)->Unit(benchmark::kMillisecond);

// The files are loaded once, outside the timing, and each pass merges into clones, since a merge
// changes the tree it is given and a second one would find the defaults already there.
void BM_MergeDefaultsForTenVehicles(benchmark::State& state) {
  ResourceGroupBenchMount();
  QebPtr<QebScript::Datum> pDefaults = QebScript::Datum::Load("scripts:/Scripts/Vehicles/defaults.txt");
  QebPtr<QebScript::Datum> apSource[VehicleData::kVehicleTypeCount];
  for (uint32_t id = 0; id < VehicleData::kVehicleTypeCount; ++id)
    apSource[id] = QebScript::Datum::Load(
        (std::string("scripts:/Scripts/Vehicles/") + VehicleData::GetVehicleName(id) + ".txt").c_str());
  // Without the game's files there is nothing to merge: say which is missing.
  if (!pDefaults) {
    state.SkipWithError((test_support::SourceDataFolder() + "/Scripts/Vehicles/defaults.txt did not load").c_str());
    return;
  }
  // Every source is checked here because the timed loop dereferences them all without looking.
  for (uint32_t id = 0; id < VehicleData::kVehicleTypeCount; ++id) {
    if (!apSource[id]) {
      state.SkipWithError((test_support::SourceDataFolder() + "/Scripts/Vehicles/" + VehicleData::GetVehicleName(id) +
                           ".txt did not load")
                              .c_str());
      return;
    }
  }
  for (auto _ : state) {
    // Cloning is kept out of the figure. The trees are destroyed at the end of the pass, with the
    // clock running again, so their release is counted.
    state.PauseTiming();
    QebPtr<QebScript::Datum> apTrees[VehicleData::kVehicleTypeCount];
    for (uint32_t id = 0; id < VehicleData::kVehicleTypeCount; ++id)
      apTrees[id] = apSource[id]->Clone(false);
    state.ResumeTiming();
    for (QebPtr<QebScript::Datum>& pTree : apTrees) VehicleData::MergeDefaults(pTree.Get(), pDefaults.Get());
    benchmark::DoNotOptimize(apTrees[1]->GetChildCount());
  }
}
BENCHMARK(BM_MergeDefaultsForTenVehicles)->Unit(benchmark::kMicrosecond);

void BM_GroupLookupByNameHash500(benchmark::State& state) {
  ResourceGroupBenchMount();
  QebPtr<ResourceGroupMan> pMan = new ResourceGroupMan();
  ResourceGroupMan* pInstance = ResourceGroupMan::GetInstance();
  std::string strText = "D = {";
  for (int i = 0; i < 500; ++i) strText += " Theme" + std::to_string(i) + " = { Type = \"Theme\"; }";
  strText += " }";
  // The parser gets a begin and an end pointer into strText, one block D holding Theme0 to
  // Theme499.
  QebPtr<QebScript::Datum> pDescriptor =
      QebScript::Datum::Parse("bench", strText.data(), strText.data() + strText.size());
  pInstance->ProcessDescriptor("bench:/", pDescriptor.Get());
  // Hashed before the loop so that only the look-up is timed. Alternating between entries 250 and
  // 499, the middle one first, keeps the figure from resting on a single position in the list.
  const uint32_t uLast = QebScript::Token::CalcHash("Theme499");
  const uint32_t uMiddle = QebScript::Token::CalcHash("Theme250");
  uint32_t uIndex = 0;
  bool bLast = false;
  for (auto _ : state) {
    benchmark::DoNotOptimize(pInstance->FindResourceGroupIndexByHash(kResourceType_Theme, bLast ? uLast : uMiddle, &uIndex));
    bLast = !bLast;
  }
}
BENCHMARK(BM_GroupLookupByNameHash500);

}  // namespace
