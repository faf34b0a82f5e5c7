// Voice chat's codec: a tenth of a second of voice (1,103 samples at
// 11,025 Hz) compressed as mu-law and decompressed as the online part does
// with a peer's packet (target: 20 us for both).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "qeb/qebplatform/QebPlatformOnlineSteamVoice.h"
#include "sys/store/SysStoreMuLaw.h"
#include "sys/store/SysStoreVoice.h"

namespace {

void BM_VoiceEncodeAndDecodeATenthOfASecond(benchmark::State& state) {
  std::vector<int16_t> samples(1103);
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<int16_t>((i * 2654435761u) >> 16);
  std::vector<uint8_t> packed(samples.size());
  std::vector<uint8_t> pcm(QebPlatform::OnlineSteamVoice::kDecompressSize);
  for (auto _ : state) {
    sys::EncodeMuLaw(samples.data(), samples.size(), packed.data());
    uint32_t uWritten = 0;
    sys::DecompressStoreVoice(packed.data(), static_cast<uint32_t>(packed.size()), pcm.data(),
                              static_cast<uint32_t>(pcm.size()), &uWritten, sys::kStoreVoiceSampleRate);
    benchmark::DoNotOptimize(uWritten);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_VoiceEncodeAndDecodeATenthOfASecond)->Unit(benchmark::kMicrosecond);

}  // namespace
