// Instant replays: the evaluation of a busy turn's events, a recorded tick
// of input changes, and the viewing sequence's own work per tick.
#include <benchmark/benchmark.h>

#include <string>

#include "game/app/GameOptions.h"
#include "game/app/InGameTime.h"
#include "game/input/UserMan.h"
#include "game/netplay/Replay.h"
#include "game/netplay/ReplayMan.h"
#include "game/netplay/ReplaySeg.h"
#include "game/tasktree/DataSnapshot.h"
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

// A recorded tick of 16 channel changes through the replay manager (each
// looks for another channel holding its value first) and its end.
void BM_InstantReplayRecordTick16Changes(benchmark::State& state) {
  GameOptions::Create();
  int32_t aiChannel[16];
  for (int i = 0; i < 16; ++i)
    aiChannel[i] = UserMan::RegisterAction(("BenchReplayChannel" + std::to_string(i)).c_str(), true, false);
  {
    QebPtr<ReplayMan> pReplay(new ReplayMan);
    pReplay->Begin(0, ReplayMan::kMode_Record);
    DataSnapshot::ProcessToDos();  // the start is taken (here: refused) and the segment is free
    ReplaySeg& seg = pReplay->GetCurrentSegment();
    uint32_t uTicks = 0;
    for (auto _ : state) {
      if (++uTicks % 1000 == 0) {
        state.PauseTiming();
        seg.FreeBuffers();
        state.ResumeTiming();
      }
      // Half the channels take a value of their own, half repeat one.
      const float fBase = static_cast<float>(uTicks % 97);
      for (int i = 0; i < 16; ++i)
        pReplay->RecordChange(static_cast<uint32_t>(aiChannel[i]), fBase + static_cast<float>(i / 2));
      ReplayInput::AppendFrameEnd(seg);
    }
    pReplay->EndTurn();
  }
  GameOptions::Release();
}
BENCHMARK(BM_InstantReplayRecordTick16Changes);

float g_fBenchNow = 0.0f;
float BenchNow() { return g_fBenchNow; }

// The viewing sequence's own work per tick: whole sequences back to back,
// a tick at a time, without a fade service or a match to capture (the
// snapshot work is refused at once, so capture and restore cost nothing).
void BM_InstantReplaySequenceTick(benchmark::State& state) {
  GameOptions::Create();
  Replay::SetClock(&BenchNow);
  {
    QebPtr<ReplayMan> pReplay(new ReplayMan);
    for (auto _ : state) {
      g_fBenchNow += 1.0f / 60.0f;
      if (!Replay::IsActive()) Replay::Start(Replay::kNoPeep);
      // The replayed turn is over as soon as it plays.
      if (Replay::GetStep() == 7) Replay::Skip();
      Replay::Pump();
      DataSnapshot::ProcessToDos();
    }
    Replay::Abort();
  }
  Replay::SetClock(nullptr);
  InGameTime::ResetClock();
  GameOptions::Release();
}
BENCHMARK(BM_InstantReplaySequenceTick);

}  // namespace
