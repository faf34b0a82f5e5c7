#include <benchmark/benchmark.h>

#include "qeb/xbase/XString.h"
#include "qeb/xbase/XtsString.h"

namespace {

// One copy and one destruction of a shared string.
void BM_XStringCopyDestroy(benchmark::State& state) {
  XString source("a moderately long engine string");
  for (auto _ : state) {
    XString copy(source);
    benchmark::DoNotOptimize(copy.c_str());
  }
}
BENCHMARK(BM_XStringCopyDestroy);

// n one-character appends to one string; the time per append must not grow
// with n.
void BM_XStringAppendChars(benchmark::State& state) {
  const int64_t n = state.range(0);
  for (auto _ : state) {
    XString s;
    for (int64_t i = 0; i < n; ++i) s += 'x';
    benchmark::DoNotOptimize(s.c_str());
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_XStringAppendChars)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

void BM_XStringFormat(benchmark::State& state) {
  XString s;
  for (auto _ : state) {
    s.Format("%s:%d:%f", "name", 12345, 2.5);
    benchmark::DoNotOptimize(s.c_str());
  }
}
BENCHMARK(BM_XStringFormat);

// A thread-safe copy: one locked count change each way.
void BM_XtsStringCopyDestroy(benchmark::State& state) {
  XtsString source("a moderately long engine string");
  for (auto _ : state) {
    XtsString copy(source);
    benchmark::DoNotOptimize(copy.GetText());
  }
}
BENCHMARK(BM_XtsStringCopyDestroy);

}  // namespace
