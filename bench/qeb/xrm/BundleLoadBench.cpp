// Loading a bundle of 500 descriptors (measured): the graph set is read from
// memory, every descriptor is loaded, registered by name and completed; the
// bundle is unloaded again outside the timing.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "qeb/xrm/XGraphicalResourceManager.h"
#include "tests/qeb/xrm/XrmBundleTestSupport.h"

namespace {

void BM_LoadBundleOf500Descriptors(benchmark::State& state) {
  using namespace xrmbundletest;
  std::vector<QebPtr<XBaseResourceDescriptor>> held;
  std::vector<std::pair<GUID, IXUnknown*>> items;
  for (int i = 0; i < 500; ++i) {
    char szName[32];
    std::snprintf(szName, sizeof(szName), "Bench.Resource_%04d", i);
    QebPtr<XBaseResourceDescriptor> p;
    if (i % 2) {
      p.Attach(NewNull(szName));
    } else {
      p.Attach(NewCustom(szName, -1, -1, -1, -1));
    }
    items.emplace_back(GUID_GraphicalResource, static_cast<IXBaseResourceDescriptor*>(p.Get()));
    held.push_back(p);
  }
  const std::vector<uint8_t> bytes = WriteGraphSet(items);
  QebPtr<XGraphicalResourceManager> pGrm = new XGraphicalResourceManager;
  for (auto _ : state) {
    const HRESULT hr = pGrm->LoadBundleFile("Bench.bdl", bytes.data(), static_cast<uint32_t>(bytes.size()));
    benchmark::DoNotOptimize(hr);
    state.PauseTiming();
    pGrm->UnloadBundleByName("Bench.bdl");
    state.ResumeTiming();
  }
  state.counters["descriptors"] = 500;
}
BENCHMARK(BM_LoadBundleOf500Descriptors)->Unit(benchmark::kMicrosecond);

}  // namespace
