// Targets: FastSinCos <= 3 ns, InvSqrt <= 3 ns, 4x4 matrix product <= 10 ns.
#include <benchmark/benchmark.h>

#include "qeb/xmath/XMath.h"
#include "qeb/xmath/XMatrix4f.h"
#include "qeb/xmath/XTranscendental.h"

namespace {

// Times single calls of the maths routines, with results passed to DoNotOptimize so that the calls
// are not removed. The scalar benchmarks step their inputs every iteration, so the answer cannot
// be folded into a constant. Both sine and cosine runs use the same start, step and range, one in
// float and one in double.
void BM_FastSinCos(benchmark::State& state) {
  float angle = 0.1f, s = 0, c = 0;
  for (auto _ : state) {
    XMath::FastSinCos(angle, &s, &c);
    benchmark::DoNotOptimize(s);
    benchmark::DoNotOptimize(c);
    angle += 0.37f;
    if (angle > 100.0f) angle = -100.0f;
  }
}
BENCHMARK(BM_FastSinCos);

void BM_InvSqrt(benchmark::State& state) {
  float x = 0.5f;
  for (auto _ : state) {
    benchmark::DoNotOptimize(XMath::InvSqrt(x));
    x += 1.25f;
    if (x > 1e6f) x = 0.5f;
  }
}
BENCHMARK(BM_InvSqrt);

void BM_Matrix4fProduct(benchmark::State& state) {
  XMatrix4f a, b, r;
  a.SetRotation(XVector3f{0.6f, 0.0f, 0.8f}, 0.7f);
  b.SetTranslation(1.0f, 2.0f, 3.0f);
  for (auto _ : state) {
    // The inputs never change, so exposing their addresses stops the compiler from moving the
    // product out of the loop.
    benchmark::DoNotOptimize(&a);
    benchmark::DoNotOptimize(&b);
    r.SetProduct(a, b);
    benchmark::DoNotOptimize(&r);
  }
}
BENCHMARK(BM_Matrix4fProduct);

// The deterministic transcendentals, for reference against the C library.
void BM_DeterministicSinCos(benchmark::State& state) {
  double angle = 0.1, s = 0, c = 0;
  for (auto _ : state) {
    XMath::SinCos(angle, &s, &c);
    benchmark::DoNotOptimize(s);
    benchmark::DoNotOptimize(c);
    angle += 0.37;
    if (angle > 100.0) angle = -100.0;
  }
}
BENCHMARK(BM_DeterministicSinCos);

void BM_DeterministicAtan2(benchmark::State& state) {
  double y = 0.1, x = -3.0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(XMath::Atan2(y, x));
    // Unequal steps with separate wraps take the pair through all four quadrants, given enough
    // iterations.
    y += 0.37;
    x += 0.11;
    if (y > 100.0) y = -100.0;
    if (x > 100.0) x = -100.0;
  }
}
BENCHMARK(BM_DeterministicAtan2);

}  // namespace
