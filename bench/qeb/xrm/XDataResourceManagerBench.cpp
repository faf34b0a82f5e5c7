// The data resource manager: GetFloat by the same name pointer, answered by
// the name cache (target at most 20 ns); GetFloat by a new pointer to an
// existing name among 3,000 resources, hashed and probed (target at most
// 200 ns); SetFloatResource with a change and four hooks, measured against
// the same call with no hook in the same run.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "qeb/xbase/QebClassManager.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xbase/XConfigDb.h"
#include "qeb/xrm/XDataResourceManager.h"
#include "qeb/xrm/XrmUnit.h"
#include "qeb/xs/XSUnit.h"

namespace {

constexpr int kResources = 3000;

// A manager sized by the program's own settings ("DRM.MaxInstances" 6,050)
// holding 3,000 floats.
XDataResourceManager* FullManager() {
  static XDataResourceManager* s_p = [] {
    XS_RegisterClasses();
    QebResourceRegisterClasses();
    QebClassManager::Start();
    const QebConfigEntry* pPrevious = QebConfigSetTable(QebConfigGetDefaultTable());
    auto* p = new XDataResourceManager();
    QebConfigSetTable(pPrevious);
    p->AddRef();
    p->Initialise();
    static std::vector<std::string> s_Names;
    s_Names.reserve(kResources);
    for (int i = 0; i < kResources; ++i) s_Names.push_back("Game.Tuning.Value" + std::to_string(i));
    for (const std::string& s : s_Names) {
      const char* psz = s.c_str();
      p->SetFloatResource(&psz, 1.0f, 0, 0);
    }
    return p;
  }();
  return s_p;
}

void BM_GetFloatSamePointer(benchmark::State& state) {
  XDataResourceManager* p = FullManager();
  static const char* const kName = "Game.Tuning.Value1234";
  float f = 0;
  p->GetFloat(&kName, &f);  // fills the cache entry
  for (auto _ : state) {
    benchmark::DoNotOptimize(p->GetFloat(&kName, &f));
    benchmark::DoNotOptimize(f);
  }
}
BENCHMARK(BM_GetFloatSamePointer);

void BM_GetFloatNewPointer(benchmark::State& state) {
  XDataResourceManager* p = FullManager();
  // Copies of existing names at 4,096 addresses 32 bytes apart: 16 of them
  // share each of the 256 cache entries, so by the time a copy comes round
  // again its entry holds another one and the call hashes and probes.
  constexpr size_t kCopies = 4096, kStride = 32;
  std::vector<char> buffer(kCopies * kStride, '\0');
  for (size_t i = 0; i < kCopies; ++i) {
    const std::string s = "Game.Tuning.Value" + std::to_string((i * 7) % kResources);
    s.copy(buffer.data() + i * kStride, kStride - 1);
  }
  size_t u = 0;
  float f = 0;
  for (auto _ : state) {
    const char* psz = buffer.data() + u * kStride;
    benchmark::DoNotOptimize(p->GetFloat(&psz, &f));
    u = (u + 1) % kCopies;
  }
  state.counters["resources"] = static_cast<double>(p->GetResourceCount());
  state.counters["slots"] = static_cast<double>(p->GetMaxInstances());
}
BENCHMARK(BM_GetFloatNewPointer);

HRESULT CountingHook(XDataResourceDescriptor*, uintptr_t uUser) {
  ++*reinterpret_cast<uint64_t*>(uUser);
  return S_OK;
}

void BM_SetFloatWithHooks(benchmark::State& state) {
  XDataResourceManager* p = FullManager();
  static const char* const kName = "Game.Tuning.Value42";
  const int iHooks = static_cast<int>(state.range(0));
  uint64_t uCalls = 0;
  std::vector<UpdateHookInfo*> hooks(iHooks, nullptr);
  for (UpdateHookInfo*& pHook : hooks)
    p->AddUpdateHook(&kName, &CountingHook, reinterpret_cast<uintptr_t>(&uCalls), &pHook);
  // Two values in turn: every call is a change.
  float fValue = 1.0f;
  for (auto _ : state) {
    fValue = 3.0f - fValue;
    benchmark::DoNotOptimize(p->SetFloatResource(&kName, fValue, 0, kDRF_Update));
  }
  for (UpdateHookInfo* pHook : hooks) pHook->Release();
  state.counters["hook_calls_per_set"] =
      state.iterations() != 0 ? static_cast<double>(uCalls) / static_cast<double>(state.iterations()) : 0.0;
}
BENCHMARK(BM_SetFloatWithHooks)->Arg(0)->Arg(4);

}  // namespace
