// Animation: the value of one curve channel (Hermite and weighted, eight
// keys), and a scheduler update for 48 instances playing four clips each,
// two of them cross-fading.
#include <benchmark/benchmark.h>

#include <vector>

#include "tests/qeb/xsanim/XSAnimTestRig.h"

namespace {

using namespace xsanimtest;

XAnimChannelRecord BenchCurve(bool bWeighted) {
  XAnimChannelRecord ch;
  ch.uFlags = static_cast<uint8_t>(XAnimChannelRecord::kMustContribute |
                                   (bWeighted ? XAnimChannelRecord::kIsWeighted : 0));
  for (int k = 0; k < 8; ++k) {
    const float t = static_cast<float>(k);
    // Tangents of differing lengths: weighted segments need their cubic solved.
    ch.keys.push_back(XAnimKey{t, (k % 3) * 1.5f, 0.8f, 0.5f, 1.2f, -0.4f});
  }
  ch.SetInfinity(kInfinityCycle, kInfinityOscillate);
  return ch;
}

void BenchChannel(benchmark::State& state, bool bWeighted) {
  const XAnimChannelRecord ch = BenchCurve(bWeighted);
  AnimCurveSegment segment;
  float t = 0.0f;
  for (auto _ : state) {
    benchmark::DoNotOptimize(XAnimCurve::Evaluate(ch, t, segment));
    t += 0.37f;
    if (t > 20.0f) t -= 23.0f;
  }
}

void BM_CurveHermiteChannel(benchmark::State& state) { BenchChannel(state, false); }
void BM_CurveWeightedChannel(benchmark::State& state) { BenchChannel(state, true); }
BENCHMARK(BM_CurveHermiteChannel);
BENCHMARK(BM_CurveWeightedChannel);

// 48 instances, each a transform driven by four clips over its nine
// components: "Idle" and "Walk" share translation and rotation and
// cross-fade into each other every two seconds over half a second; "Wave"
// (scale x and y) and "Nod" (scale z) loop beside them.
void BM_SchedulerUpdate48x4(benchmark::State& state) {
  const uint8_t f = TranslateField();
  std::vector<XAnimAttribute> attributes;
  for (uint8_t field = 0; field < 3; ++field)
    for (uint8_t sub = 0; sub < 3; ++sub)
      attributes.push_back({"Arm", static_cast<uint8_t>(f + field), sub, 0});
  std::vector<ChannelSpec> body;
  for (uint16_t a = 0; a < 6; ++a) body.push_back({a, Line(0.0f, a + 1.0f)});
  enum : uint32_t { kIdle, kNod, kWalk, kWave };
  XAnimClipLibrary* pLibrary = NewLibrary(attributes, {{"Idle", 2.0f, body},
                                                       {"Nod", 0.5f, {{8, Line(1, 2)}}},
                                                       {"Walk", 1.0f, body},
                                                       {"Wave", 1.5f, {{6, Line(1, 2)}, {7, Line(2, 1)}}}});
  constexpr int kInstances = 48;
  std::vector<XTransform*> targets;
  std::vector<XAnimInstance*> instances;
  std::vector<XAnimScheduler*> schedulers;
  for (int i = 0; i < kInstances; ++i) {
    targets.push_back(XSNewContainer<XTransform>());
    instances.push_back(NewObject<XAnimInstance>());
    instances.back()->SetClipLibrary(pLibrary);
    instances.back()->BindDirect(targets.back());
    schedulers.push_back(NewObject<XAnimScheduler>());
    schedulers.back()->SetInstance(instances.back());
    schedulers.back()->Play(kIdle, true, false, 0.0f, 1.0f, 0.0f, false);
    schedulers.back()->Play(kWave, true, false, 0.0f, 1.0f, 0.0f, false);
    schedulers.back()->Play(kNod, true, false, 0.0f, 1.0f, 0.0f, false);
  }
  uint32_t uFrame = 0;
  float t = 0.0f;
  for (auto _ : state) {
    t += 1.0f / 60.0f;
    if (++uFrame % 120 == 0)
      for (XAnimScheduler* p : schedulers)
        p->Play((uFrame / 120) % 2 ? kWalk : kIdle, true, false, 0.0f, 1.0f, 0.5f, false);
    for (XAnimScheduler* p : schedulers) {
      p->SetTime(t);
      p->Update();
    }
  }
  state.SetItemsProcessed(state.iterations() * kInstances);
  for (int i = 0; i < kInstances; ++i) {
    schedulers[i]->Release();
    instances[i]->Release();
    targets[i]->Release();
  }
  static_cast<IXAnimClipLibrary*>(pLibrary)->Release();
}
BENCHMARK(BM_SchedulerUpdate48x4);

}  // namespace
