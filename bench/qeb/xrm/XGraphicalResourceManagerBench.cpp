// The graphical resource manager: a trie look-up of a 32-character name
// among 2,000 (target at most 200 ns, no allocation), an update pass over
// 1,000 instances that do nothing (target at most 100 us of overhead), and
// SetPosition of an instance with 0 and with 3 children (targets 0.3 us and
// 3 us).
#include <benchmark/benchmark.h>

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

