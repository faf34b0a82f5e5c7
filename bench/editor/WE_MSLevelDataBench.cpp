// The editor's level set-up: reading the fullest default set-up from the
// world file's member (target: at most 20 ms), and loading the shipped
// set-up metadata (target: at most 10 ms).
#include <benchmark/benchmark.h>
#include <json/json.h>

#include <string>

#include "bench/support/BenchDataRoot.h"
#include "common/worldsystem/WSRM_System.h"
#include "editor/WE_MSLevelData.h"
#include "editor/WE_MSLevelMetaData.h"
#include "editor/WE_WorldToolsHost.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/XString.h"
#include "tests/support/SourceData.h"

namespace {

void BM_ReadFromJsonOfTheFullDefault(benchmark::State& state) {
  // The program starts the script data system before any set-up is read.
  QebScript::Datum::InitSystem();
  WE_MSLevelData* pLevel = WE_MSLevelData::GetInstance();
  const XString text = pLevel->GetDefaultFull()->ToText();
  const Json::Value member(std::string(text.c_str(), text.GetLength()));
  for (auto _ : state) benchmark::DoNotOptimize(pLevel->ReadFromJson(member));
  if (!pLevel->ReadFromJson(member)) state.SkipWithError("the full default did not read");
  state.counters["bytes"] = static_cast<double>(text.GetLength());
  QebScript::Datum::ShutdownSystem();
}
BENCHMARK(BM_ReadFromJsonOfTheFullDefault)->Unit(benchmark::kMillisecond);

void BM_LoadMetaDataOfTheShippedFiles(benchmark::State& state) {
  // "root" at the source data folder, in a storage of aliases as the
  // program has.
  QebScript::Datum::InitSystem();
  const benchsupport::DataRoot root(test_support::SourceDataFolder());
  WSRM_System::GetInstance()->InitialiseTables(2, "/base", false, false);
  WE_WorldToolsHost::SetLogSink([](int, const char*, const char*) {});
  WE_MSLevelMetaData* pMeta = WE_MSLevelMetaData::GetInstance();
  for (auto _ : state) benchmark::DoNotOptimize(pMeta->LoadMetaData());
  if (!pMeta->LoadMetaData()) state.SkipWithError("the shipped metadata did not load");
  state.counters["items"] = pMeta->GetRootItemDef() ? pMeta->GetRootItemDef()->GetChildCount() : 0;
  pMeta->Clear();
  WE_WorldToolsHost::SetLogSink(nullptr);
  WSRM_System::DestroyInstance();
  QebScript::Datum::ShutdownSystem();
}
BENCHMARK(BM_LoadMetaDataOfTheShippedFiles)->Unit(benchmark::kMillisecond);

}  // namespace
