// Images: the alpha analysis of a 2048 x 2048 32-bit image (target 5 ms)
// and a Lanczos3 rescale from 1024 x 1024 to 512 x 512 (target 50 ms).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>

#include "bench/qeb/xs/XImageBenchSupport.h"
#include "qeb/xs/XImage.h"

namespace {

void BM_AnalyseAlpha2048(benchmark::State& state) {
  XImageRef pImage = XImageBenchMake(2048);
  for (auto _ : state) {
    pImage->AnalyseAlpha();
    benchmark::DoNotOptimize(pImage->m_Flags);
  }
}
BENCHMARK(BM_AnalyseAlpha2048)->Unit(benchmark::kMillisecond);

void BM_RescaleLanczos1024To512(benchmark::State& state) {
  XImageRef pSource = XImageBenchMake(1024);
  for (auto _ : state) {
    state.PauseTiming();
    XImageRef pImage(XImage::Create());
    pImage->CopyFrom(pSource.get());
    state.ResumeTiming();
    pImage->Rescale(512, 512);
    benchmark::DoNotOptimize(pImage->GetData());
  }
}
BENCHMARK(BM_RescaleLanczos1024To512)->Unit(benchmark::kMillisecond);

}  // namespace
