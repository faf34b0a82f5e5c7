// Targets: IsPixelSolid <= 3 ns; IsMaskTouchingLand with a 32 x 32 mask
// <= 2 us; FindFirstSolidOnLine over 1,000 px <= 5 us; loading a terrain
// section whose middle layer fills all 8 cells, with the packed land state
// over 33.5 M cells, <= 150 ms.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "common/worldsystem/WS_System.h"
#include "qeb/stream/XMemoryStream.h"

namespace {

// Land below y = 0 everywhere, with a hole pattern so that nothing is uniform.
void CollisionBenchFill(WS_CollisionManager& collision) {
  uint8_t* pBytes = collision.GetLandState();
  for (uint32_t r = 0; r < 2048; ++r)
    std::memset(pBytes + r * 1024, r % 7 == 0 ? 0xF7 : 0xFF, 1024);
}

void BM_IsPixelSolid(benchmark::State& state) {
  WS_CollisionManager collision;
  CollisionBenchFill(collision);
  int32_t x = -4096;
  uint32_t uSum = 0;
  for (auto _ : state) {
    uSum += collision.IsPixelSolid(x, (x & 1023) - 512);
    x = x < 4095 ? x + 13 : -4096;
  }
  benchmark::DoNotOptimize(uSum);
}
BENCHMARK(BM_IsPixelSolid);

void BM_IsMaskTouchingLand32(benchmark::State& state) {
  WS_CollisionManager collision;
  CollisionBenchFill(collision);
  // A round mask in the air just above the land: every byte is tested.
  std::vector<uint8_t> mask(32 * 32, 0);
  for (int32_t y = 0; y < 32; ++y)
    for (int32_t x = 0; x < 32; ++x) mask[y * 32 + x] = (x - 16) * (x - 16) + (y - 16) * (y - 16) < 256 ? 1 : 0;
  for (auto _ : state) benchmark::DoNotOptimize(collision.IsMaskTouchingLand(100, 40, mask.data(), 32, 32, 16, 0));
}
BENCHMARK(BM_IsMaskTouchingLand32);

void BM_FindFirstSolidOnLine1000(benchmark::State& state) {
  WS_CollisionManager collision;
  CollisionBenchFill(collision);
  // 1,000 pixels of air before the land.
  for (auto _ : state) benchmark::DoNotOptimize(collision.FindFirstSolidOnLine(0.0f, 1000.0f, 0.0f, -100.0f));
}
BENCHMARK(BM_FindFirstSolidOnLine1000);

void BM_LoadTerrainSection(benchmark::State& state) {
  WS_System* pWorld = WS_System::GetInstance();
  pWorld->Initialise(WS_System::WS_MODE_RUNTIME, "", false);
  WS_Baker* pBaker = pWorld->GetBaker();
  std::vector<uint8_t> picture(static_cast<size_t>(8192) * 4096 * 4, 0);
  for (size_t i = 0; i < picture.size(); i += 4) {
    picture[i] = 100;
    picture[i + 3] = 255;
  }
  for (uint32_t r = 0; r < 2048; ++r)
    for (uint32_t c = 0; c < 8192; ++c) pBaker->GetStates().SetCell(c, r, true, c % 64 == 0, 0);
  IXMemoryMappedStream* pSection = QebCreateMemoryStream(false);
  const uint8_t* const apPictures[3] = {nullptr, picture.data(), nullptr};
  pBaker->SerialiseOutBakedWorld(pSection, apPictures);
  for (auto _ : state) {
    pSection->Seek(0, XSTREAM_SEEK_SET, nullptr);
    benchmark::DoNotOptimize(pWorld->SerialiseInBakedWorld(pSection));
  }
  pSection->Release();
  WS_System::DestroyInstance();
}
BENCHMARK(BM_LoadTerrainSection)->Unit(benchmark::kMillisecond);

}  // namespace
