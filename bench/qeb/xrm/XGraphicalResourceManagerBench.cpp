// The graphical resource manager: a trie look-up of a 32-character name
// among 2,000 (target at most 200 ns, no allocation), an update pass over
// 1,000 instances that do nothing (target at most 100 us of overhead), and
// SetPosition of an instance with 0 and with 3 children (targets 0.3 us and
// 3 us).
//
// BM_UpdatePassOfAnimatingInstances: an update pass over N instances, each
// doing about the work of one of the first match's animated meshes (0.62 us
// a mesh, the median over a drawn headless match's passes, which hold 19 to
// 55 instances). Wall time, and the CPU time of the whole process: the
// workers' wake-ups and sleeps included. "instance_ns" is one instance's
// update on the calling thread, "threads" the threads the pass used. With
// threads:0 the manager sizes the pass itself (as the program runs it);
// otherwise the pass is made to use that many threads, the calling thread
// included (1: no worker woken), which is how the least instances worth a
// thread (XGraphicalResourceManager::kMinInstancesPerUpdateThread) and the
// most threads worth using were measured.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "qeb/xrm/XResourceTrie.h"
#include "tests/qeb/xrm/XrmTestKind.h"

namespace {

struct GrmBenchValue {
  std::string name;
  const char* GetId() const { return name.c_str(); }
};

std::string GrmBenchName(int i) {
  char sz[40];
  std::snprintf(sz, sizeof(sz), "Effects.Explosion.Debris_%07d", i);  // 32 characters
  return sz;
}

void BM_TrieLookUp2000Names(benchmark::State& state) {
  std::vector<GrmBenchValue> values(2000);
  XResourceTrie<GrmBenchValue> trie;
  for (int i = 0; i < 2000; ++i) {
    values[static_cast<size_t>(i)].name = GrmBenchName(i * 7919);
    trie.Insert(&values[static_cast<size_t>(i)]);
  }
  std::vector<std::string> probes;
  for (int i = 0; i < 64; ++i) probes.push_back(GrmBenchName((i * 31 % 2000) * 7919));
  size_t k = 0;
  for (auto _ : state) {
    GrmBenchValue* p = nullptr;
    trie.Find(probes[k++ & 63].c_str(), &p);
    benchmark::DoNotOptimize(p);
  }
}
BENCHMARK(BM_TrieLookUp2000Names);

void BM_UpdatePass1000NoOpInstances(benchmark::State& state) {
  static const QebConfigEntry config[] = {{"GRM.MaxNulls", "1000"}, {nullptr, nullptr}};
  xrmtest::GrmTestScope scope(config);
  scope.Start();
  scope.AddDescriptor("Blob");
  std::vector<xrmtest::TestInstance*> all;
  for (int i = 0; i < 1000; ++i) {
    all.push_back(scope.Create("Blob"));
    scope.pGrm->RegisterForUpdate(all.back());
  }
  for (auto _ : state) scope.pGrm->Update(0.0f);
  for (auto* p : all) {
    scope.pGrm->UnregisterForUpdate(p);
    p->Release();
  }
}
BENCHMARK(BM_UpdatePass1000NoOpInstances)->Unit(benchmark::kMicrosecond);

// Rounds of TestInstance work that take about fNanoseconds on this machine.
uint32_t GrmBenchWorkFor(xrmtest::TestInstance& rInstance, double dNanoseconds) {
  constexpr uint32_t kProbeRounds = 4000;
  constexpr int kProbeUpdates = 2000;
  rInstance.uWork = kProbeRounds;
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < kProbeUpdates; ++i) rInstance.Update(0.0f);
  const double dProbe =
      std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() /
      kProbeUpdates;
  return dProbe > 0.0 ? static_cast<uint32_t>(kProbeRounds * dNanoseconds / dProbe) : kProbeRounds;
}

constexpr double kMatchMeshUpdateNs = 620.0;

void BM_UpdatePassOfAnimatingInstances(benchmark::State& state) {
  const int iCount = static_cast<int>(state.range(0));
  const int iThreads = static_cast<int>(state.range(1));
  const QebConfigEntry config[] = {{"GRM.MaxNulls", "4096"}, {nullptr, nullptr}};
  xrmtest::GrmTestScope scope(config);
  scope.Start();
  scope.AddDescriptor("Blob");
  std::vector<xrmtest::TestInstance*> all;
  for (int i = 0; i < iCount; ++i) {
    all.push_back(scope.Create("Blob"));
    scope.pGrm->RegisterForUpdate(all.back());
  }
  const uint32_t uWork = GrmBenchWorkFor(*all.front(), kMatchMeshUpdateNs);
  for (auto* p : all) p->uWork = uWork;
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 200; ++i) all.front()->Update(0.0f);
  state.counters["instance_ns"] =
      std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() / 200.0;
  if (iThreads > 0) scope.pGrm->SetMinInstancesPerUpdateThread(static_cast<uint32_t>(iCount / iThreads));
  scope.pGrm->Update(0.0f);  // the pool's workers made
  for (auto _ : state) scope.pGrm->Update(0.0f);
  state.counters["threads"] = scope.pGrm->GetLastPassThreads();
  state.SetItemsProcessed(state.iterations() * iCount);
  for (auto* p : all) {
    scope.pGrm->UnregisterForUpdate(p);
    p->Release();
  }
}
BENCHMARK(BM_UpdatePassOfAnimatingInstances)
    ->ArgNames({"instances", "threads"})
    ->ArgsProduct({{8, 32, 55, 128, 256, 512, 2048}, {0, 1, 2, 3, 4, 7}})
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

void BM_SetPositionWithChildren(benchmark::State& state) {
  xrmtest::GrmTestScope scope;
  scope.Start();
  scope.AddDescriptor("Blob");
  xrmtest::TestInstance* pParent = scope.Create("Blob");
  std::vector<xrmtest::TestInstance*> children;
  for (int i = 0; i < state.range(0); ++i) {
    children.push_back(scope.Create("Blob"));
    pParent->AttachChild(children.back(), nullptr);
  }
  float x = 0.0f;
  for (auto _ : state) {
    x += 1.0f;
    pParent->SetPosition(XVector3f{x, 1.0f, 2.0f}, false);
  }
  for (auto* p : children) p->Release();
  pParent->Release();
}
BENCHMARK(BM_SetPositionWithChildren)->Arg(0)->Arg(3);

}  // namespace
