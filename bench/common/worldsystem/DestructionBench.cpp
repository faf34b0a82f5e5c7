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

void DestructionBenchFill(WS_DestructionManager& dm, uint32_t uCount, float fRadius = 20.0f) {
  for (uint32_t i = 0; i < uCount; ++i)
    dm.Add(0.0f, static_cast<float>(i % 8000) - 4000.0f, static_cast<float>(i % 300), 0.0f, fRadius, 0.5f, true);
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

// Hands 100 new blasts of the given radius over per iteration.
void DestructionBenchHandOver(benchmark::State& state, float fRadius) {
  WS_DestructionManager dm;
  dm.LoadThemeTextures();
  dm.SetBuilding(0, 1, 0.0f, 100.0f, 100.0f, 100.0f, XMatrix4f());
  dm.m_uBuildingCount = 1;
  for (auto _ : state) {
    state.PauseTiming();
    if (dm.GetBlastCount() + 100 > WS_DestructionManager::kMaxBlasts) dm.Reset();
    DestructionBenchFill(dm, 100, fRadius);
    dm.m_bLogicTicked = 1;
    state.ResumeTiming();
    dm.Update();
  }
}

// The walk and the CPU damage pass that carves what it handed over.
void BM_HandOver100(benchmark::State& state) { DestructionBenchHandOver(state, 20.0f); }
BENCHMARK(BM_HandOver100)->Unit(benchmark::kMicrosecond);

// The walk alone: blasts of half a pixel leave the CPU damage pass, whose
// cost grows with the blasts' area, next to nothing.
void BM_SubmissionWalk100(benchmark::State& state) { DestructionBenchHandOver(state, 0.5f); }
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
