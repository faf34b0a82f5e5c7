// Targets: Add (blast) <= 100 ns; the submission walk of 100 new records
// <= 20 us (BM_SubmissionWalk100; BM_HandOver100 adds the CPU damage pass);
// SerialiseOutState of 5,000 records <= 0.5 ms; SerialiseInState of 5,000
// records <= 1 ms.
#include <benchmark/benchmark.h>

#include <vector>

#include "common/worldsystem/WS_DestructionManager.h"
#include "qeb/stream/StreamReader.h"
#include "qeb/stream/StreamWriter.h"
#include "qeb/stream/XMemoryStream.h"

namespace {

void DestructionBenchFill(WS_DestructionManager& dm, uint32_t uCount) {
  for (uint32_t i = 0; i < uCount; ++i)
    dm.Add(0.0f, static_cast<float>(i % 8000) - 4000.0f, static_cast<float>(i % 300), 0.0f, 20.0f, 0.5f, true);
}

void BM_AddBlast(benchmark::State& state) {
  WS_DestructionManager dm;
  dm.LoadThemeTextures();
  uint32_t i = 0;
  for (auto _ : state) {
    if (dm.GetBlastCount() >= WS_DestructionManager::kMaxBlasts) {
      state.PauseTiming();
      dm.Reset();
      state.ResumeTiming();
    }
    benchmark::DoNotOptimize(dm.Add(0.0f, static_cast<float>(i % 8000) - 4000.0f, 10.0f, 0.0f, 20.0f, 0.5f, true));
    ++i;
  }
}
BENCHMARK(BM_AddBlast);

void BM_HandOver100(benchmark::State& state) {
  WS_DestructionManager dm;
  dm.LoadThemeTextures();
  dm.SetBuilding(0, 1, 0.0f, 100.0f, 100.0f, 100.0f, XMatrix4f());
  dm.m_uBuildingCount = 1;
  for (auto _ : state) {
    state.PauseTiming();
    if (dm.GetBlastCount() + 100 > WS_DestructionManager::kMaxBlasts) dm.Reset();
    DestructionBenchFill(dm, 100);
    dm.m_bLogicTicked = 1;
    state.ResumeTiming();
    dm.Update();
  }
}
BENCHMARK(BM_HandOver100)->Unit(benchmark::kMicrosecond);

// The walk alone: Update also runs the CPU damage pass over what it handed
// over, whose cost grows with the blasts' area. Blasts of half a pixel leave
// that pass next to nothing, so this measures the submission walk itself.
void BM_SubmissionWalk100(benchmark::State& state) {
  WS_DestructionManager dm;
  dm.LoadThemeTextures();
  dm.SetBuilding(0, 1, 0.0f, 100.0f, 100.0f, 100.0f, XMatrix4f());
  dm.m_uBuildingCount = 1;
  for (auto _ : state) {
    state.PauseTiming();
    if (dm.GetBlastCount() + 100 > WS_DestructionManager::kMaxBlasts) dm.Reset();
    for (uint32_t i = 0; i < 100; ++i)
      dm.Add(0.0f, static_cast<float>(i % 8000) - 4000.0f, static_cast<float>(i % 300), 0.0f, 0.5f, 0.5f, true);
    dm.m_bLogicTicked = 1;
    state.ResumeTiming();
    dm.Update();
  }
}
BENCHMARK(BM_SubmissionWalk100)->Unit(benchmark::kMicrosecond);

std::vector<uint8_t> DestructionBenchSave(const WS_DestructionManager& dm) {
  IXMemoryMappedStream* pStream = QebCreateMemoryStream(false);
  {
    StreamWriter writer;
    writer.Attach(pStream, false);
    dm.SerialiseOutState(writer);
  }
  XStreamBuffer buffer;
  pStream->GetBuffer(&buffer);
  XStreamStats stats;
  pStream->Stat(&stats);
  std::vector<uint8_t> bytes(buffer.pData, buffer.pData + stats.uSize);
  pStream->Release();
  return bytes;
}

void BM_SerialiseOut5000(benchmark::State& state) {
  WS_DestructionManager dm;
  dm.LoadThemeTextures();
  DestructionBenchFill(dm, 5000);
  for (auto _ : state) benchmark::DoNotOptimize(DestructionBenchSave(dm));
}
BENCHMARK(BM_SerialiseOut5000)->Unit(benchmark::kMillisecond);

void BM_SerialiseIn5000(benchmark::State& state) {
  WS_DestructionManager dm;
  dm.LoadThemeTextures();
  DestructionBenchFill(dm, 5000);
  const std::vector<uint8_t> bytes = DestructionBenchSave(dm);
  for (auto _ : state) {
    IXMemoryMappedStream* pIn = QebCreateMemoryStream(bytes.data(), static_cast<uint32_t>(bytes.size()));
    StreamReader reader;
    reader.Attach(pIn);
    benchmark::DoNotOptimize(dm.SerialiseInState(reader));
    reader.Detach();
    pIn->Release();
  }
}
BENCHMARK(BM_SerialiseIn5000)->Unit(benchmark::kMillisecond);

}  // namespace
