// The camera: GetViewMatrix after a move (target at most 100 ns).
#include <benchmark/benchmark.h>

#include "qeb/xbase/QebPtr.h"
#include "qeb/xs/XCamera.h"

namespace {

void BM_XCameraViewMatrixAfterAMove(benchmark::State& state) {
  QebPtr<XCamera> pCamera = new XCamera;
  pCamera->SetLookAt(XVector3f{0.0f, 0.0f, 0.0f});
  float x = 0.0f;
  for (auto _ : state) {
    x += 0.25f;
    pCamera->SetPosition(XVector3f{x, 10.0f, 500.0f});
    benchmark::DoNotOptimize(pCamera->GetViewMatrix().m41);
  }
}
BENCHMARK(BM_XCameraViewMatrixAfterAMove);

}  // namespace
