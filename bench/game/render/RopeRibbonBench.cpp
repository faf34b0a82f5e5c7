// The rope's ribbon walk, once a frame while a rope is out: 128 segments
// with five folds, the vertex sets filled.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "game/render/RopePoints.h"
#include "game/render/RopeRibbon.h"

namespace {

void BM_RibbonWalkOf128SegmentsWithFiveFolds(benchmark::State& state) {
  RopePoints points;
  // A swinging arc with five doublings back near the anchor.
  for (uint32_t i = 0; i < RopePoints::kMaxRopePoints; ++i) {
    if (i >= 1 && i <= 6) {
      points.Add(i % 2 == 0 ? 0.0f : 40.0f, 0.0f);
      continue;
    }
    const float fAngle = 0.02f * static_cast<float>(i);
    points.Add(40.0f + 300.0f * std::sin(fAngle), 300.0f * (1.0f - std::cos(fAngle)));
  }
  auto pRibbon = std::make_unique<RopeRibbon>();
  for (auto _ : state) {
    benchmark::DoNotOptimize(pRibbon->Walk(points));
    benchmark::ClobberMemory();
  }
  state.counters["quads"] = static_cast<double>(pRibbon->m_QuadCount);
  state.counters["folds"] = static_cast<double>(pRibbon->m_FoldCount);
}
BENCHMARK(BM_RibbonWalkOf128SegmentsWithFiveFolds);

}  // namespace
