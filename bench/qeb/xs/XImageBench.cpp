// Images: the alpha analysis of a 2048 x 2048 32-bit image (target 5 ms)
// and a Lanczos3 rescale from 1024 x 1024 to 512 x 512 (target 50 ms).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>

#include "qeb/xs/XImage.h"

namespace {

XImageRef XImageBenchMake(uint16_t uEdge) {
  XImageRef pImage(XImage::Create());
  pImage->m_Format = XImage::kImageFormat_A8R8G8B8;
  pImage->m_Width = uEdge;
  pImage->m_Height = uEdge;
  pImage->AllocateLevels(true);
  uint8_t* pData = pImage->GetWritableData();
  // Opaque everywhere but the last pixel: the scan runs to the end.
  for (uint32_t i = 0; i < pImage->GetDataSize(); ++i) pData[i] = i % 4 == 3 ? 255 : static_cast<uint8_t>(i * 7);
  pData[pImage->GetDataSize() - 1] = 0;
  return pImage;
}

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
