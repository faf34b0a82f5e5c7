// Virtual machine dispatch and fibre switches.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "qeb/qebscript/ScriptSystem.h"
#include "qeb/qebscript/Vmach.h"
#include "qeb/stream/StreamReader.h"
#include "qeb/stream/XMemoryStream.h"
#include "tests/qeb/qebscript/ChunkAssembler.h"

using QebScript::Vmach;
using QebScriptTest::ChunkAssembler;
using QebScriptTest::ValueSpec;

namespace {

bool LoadChunk(const char* pszName, const ChunkAssembler& a) {
  const std::vector<uint8_t> bytes = a.Build();
  IXMemoryMappedStream* pStream = QebCreateMemoryStream(bytes.data(), uint32_t(bytes.size()));
  StreamReader reader;
  reader.Attach(pStream);
  pStream->Release();
  return SUCCEEDED(QebScript::Load(pszName, reader));
}

// Runs the script system for the life of a benchmark.
struct System {
  System() { QebScript::Initialise(&QebScript::RegisterSystemNatives); }
  ~System() { QebScript::Shutdown(&QebScript::UnregisterSystemNatives); }
};

// A loop of simple instructions: two pushes, an unsigned add, a pop into
// the static segment, a bp-relative push and drop, and the branch back.
void BM_VmachDispatch(benchmark::State& state) {
  System sys;
  ChunkAssembler a;
  a.Static(ValueSpec::Uint(0));
  auto top = a.NewLabel();
  a.Bind(top);
  a.Op(Vmach::kOp_PushU0);
  a.Op(Vmach::kOp_PushU1);
  a.Op(Vmach::kOp_AddU);
  a.Op(Vmach::kOp_PopSsr, 0);
  a.Op(Vmach::kOp_Nop);
  a.Op(Vmach::kOp_PushTrue);
  a.Op(Vmach::kOp_SubSp, 1);
  a.Branch(Vmach::kOp_Bru, top);
  if (!LoadChunk("dispatch", a)) {
    state.SkipWithError("chunk did not load");
    return;
  }
  Vmach vm(QebScript::GetStore(), QebScript::FindChunk("dispatch"));
  constexpr uint32_t kBudget = 1000000;
  for (auto _ : state) {
    if (FAILED(vm.Exec(kBudget))) {
      state.SkipWithError("run failed");
      break;
    }
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kBudget);
}
BENCHMARK(BM_VmachDispatch)->Unit(benchmark::kMillisecond);

// One logic tick over N fibres that each count and yield: every fibre is
// switched in and out once per update.
void BM_FibreSwitch(benchmark::State& state) {
  System sys;
  if (!LoadChunk("fibre", ChunkAssembler::RunCounter())) {
    state.SkipWithError("chunk did not load");
    return;
  }
  const int64_t n = state.range(0);
  for (int64_t i = 0; i < n; ++i) QebScript::Exec("fibre");
  for (auto _ : state) QebScript::Update(1.0f / 60.0f);
  state.SetItemsProcessed(int64_t(state.iterations()) * n);
}
BENCHMARK(BM_FibreSwitch)->Arg(1)->Arg(64)->Arg(1024);

}  // namespace
