// Instant replays: the evaluation of a busy turn's events, and the input
// stream of a recorded turn written and read back a tick at a time.
#include <benchmark/benchmark.h>

#include <array>

#include "game/app/GameOptions.h"
#include "game/netplay/ReplayMan.h"
#include "game/netplay/ReplaySeg.h"
#include "qeb/xbase/QebPtr.h"

namespace {

// 1,000 events of every scored kind over 48 creatures, none of which earns
// a replay, so that the evaluation reads them all and checks every rule.
void BM_InstantReplayEvaluate1000Events(benchmark::State& state) {
  GameOptions::Create();
  GameOptions::SetBool("Replay_EnableAutoReplays", true);
  GameOptions::SetUint("Replay_MinNumKilledZarns", 1000);
  GameOptions::SetInt("Replay_HighValueDamage", 1000000);
  GameOptions::SetFloat("Replay_ZarnBlastedTheshold", 1000.0f);
  GameOptions::SetFloat("Replay_WeaponTravelTheshold", 0.001f);
  GameOptions::SetInt("Replay_WeaponTravelDamage", 1000000);
  {
    QebPtr<ReplayMan> pReplay(new ReplayMan);
    ReplaySeg& seg = pReplay->GetCurrentSegment();
    const uint32_t auKinds[4] = {ReplaySeg::kType_ZarnDamage, ReplaySeg::kType_ZarnBlasted,
                                 ReplaySeg::kType_WeaponTravel, ReplaySeg::kType_ZarnKilled};
    for (uint32_t i = 0; i < 1000; ++i)
      seg.AddEvent(auKinds[i % 4], 0.01f * static_cast<float>(i), 0.0f, 0.0f, i % 48, 0, i % 4 == 3 ? 0 : 7);
    for (auto _ : state) benchmark::DoNotOptimize(pReplay->EvaluateAutoReplay(0));
  }
  GameOptions::Release();
}
BENCHMARK(BM_InstantReplayEvaluate1000Events);

// A tick of 16 channel changes (alternating values and references) and its
// end, written into a segment and read back.
void BM_InstantReplayInputTick16Changes(benchmark::State& state) {
  ReplaySeg seg;
  std::array<float, 32> values{};
  uint32_t uTicks = 0;
  for (auto _ : state) {
    if (uTicks++ % 1000 == 0) {
      state.PauseTiming();
      seg.FreeBuffers();
      state.ResumeTiming();
    }
    for (uint32_t c = 0; c < 16; ++c) {
      if (c % 2 == 0) ReplayInput::AppendValue(seg, c, 0.25f * static_cast<float>(c));
      else ReplayInput::AppendReference(seg, c, c - 1);
    }
    ReplayInput::AppendFrameEnd(seg);
  }
  seg.Seal();
  benchmark::DoNotOptimize(ReplayInput::ReadFrame(seg, values.data(), 32));
}
BENCHMARK(BM_InstantReplayInputTick16Changes);

}  // namespace
