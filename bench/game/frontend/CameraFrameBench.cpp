// A camera frame's test of a world point through a view.
#include <benchmark/benchmark.h>

#include "game/frontend/CameraFrame.h"
#include "game/render/CoordinateTransformation.h"

namespace {

void CameraFrameBenchContains(benchmark::State& state) {
  const CameraFrame frame(1.0f, 1.0f, 0.5f, 0.6f, 0.5f);
  const CameraView view = {{0.0f, 200.0f, 1500.0f}, {0.0f, 0.0f, 0.0f}, -0.7f, 0.7f, -0.4f, 0.4f, false};
  float afPoint[2] = {100.0f, 50.0f};
  for (auto _ : state) {
    afPoint[0] += 0.01f;
    benchmark::DoNotOptimize(frame.Contains(view, afPoint));
  }
}
BENCHMARK(CameraFrameBenchContains);

}  // namespace
