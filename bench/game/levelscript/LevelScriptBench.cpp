/*
 * Times the level script event system in two ways: an update with fifty sequences waiting on
 * querists, and the reading of a thousand events from binary data. Each run starts with
 * FreshSystem, which replaces the single ES_System instance, and ends by destroying it. Events are
 * made by the system's avatar registry from a family type and an index, then handed over to
 * sequences. The two reading benchmarks share one body and differ only in the mix of events.
 */
#include <benchmark/benchmark.h>

#include <string>

#include "common/eventsystem/ES_EventBase.h"
#include "common/eventsystem/ES_EventSequence.h"
#include "common/eventsystem/ES_System.h"
#include "game/levelscript/ES_AvatarsQuerists.h"
#include "game/levelscript/ES_LevelScriptFunctions.h"
#include "qeb/stream/XMemoryStream.h"
#include "qeb/xbase/QebAssert.h"

namespace {

void Quiet(const char*, const char*, int32_t, const char*) {}

// Destroys any earlier instance so that sequences from a previous run do not add to this one. The
// pointer belongs to the system's own instance handling: callers finish with DestroyInstance and
// never delete it.
ES_System* FreshSystem() {
  QebSetAssertHook(&Quiet);
  ES_LevelScriptFunctions::Install();
  ES_System::DestroyInstance();
  ES_System* pSystem = ES_System::GetInstance();
  pSystem->Initialise();
  return pSystem;
}

// 50 sequences, each held on a querist that asks every tick, one of each
// kind in turn (no match running: each is given the comparison its answer
// about nothing never meets, so it waits for good): a level's scripts at
// their busiest between events. The delay waits on time and is left out.
void BM_LevelScriptFiftySequencesOfQuerists(benchmark::State& state) {
  ES_System* pSystem = FreshSystem();
  for (int i = 0; i < 50; ++i) {
    ES_EventSequence* pSequence = pSystem->AddSequence("Querying");
    // Yields 1 to 4 and 6 to 20, stepping over 5, the delay. For example i = 4 gives 5 and becomes
    // 6, i = 18 gives 20, and i = 19 starts again at 1.
    uint16_t uIndex = static_cast<uint16_t>(1 + i % 19);
    if (uIndex >= 5) ++uIndex;
    auto pQuerist = pSystem->GetAvatarRegistry().CreateFunction(ES_Types::ES_TYPE_FUNC_QUERIST, uIndex);
    auto* p = static_cast<ES_QueristFunction*>(pQuerist.get());
    const float a = p->GetValue(), b = p->GetCompareValue();
    // Must happen before the move below, which gives the querist away. A value of 5 against 3
    // takes index 2; equal values take index 0.
    p->SetOperatorIndex(a > b ? 2 : 0);
    pSequence->AddEvent(std::move(pQuerist));
  }
  float fTime = 0.0f;
  pSystem->Update(fTime, ES_EVENT_IN_TURN);
  // A completed querist would move its sequence on from position 0, and the loop would then time
  // less work than intended.
  for (uint32_t i = 0; i < pSystem->GetSequenceCount(); ++i)
    if (pSystem->GetSequence(i)->GetPosition() != 0) state.SkipWithError("a querist completed");
  for (auto _ : state) {
    pSystem->Update(fTime, ES_EVENT_IN_TURN);
    fTime += 1.0f / 60.0f;
    benchmark::ClobberMemory();
  }
  ES_System::DestroyInstance();
}
BENCHMARK(BM_LevelScriptFiftySequencesOfQuerists)->Unit(benchmark::kMicrosecond);

// Reading 1,000 events: of all 47 kinds in turn, against the same count of
// jumps.
void ReadThousandEvents(benchmark::State& state, bool bAllKinds) {
  ES_System* pSystem = FreshSystem();
  // Each family with its number of kinds: 5 + 2 + 20 + 20 = 47.
  static const uint16_t s_Families[4][2] = {
      {ES_Types::ES_TYPE_FUNC_SPAWNER, 5}, {ES_Types::ES_TYPE_FUNC_FLOW, 2}, {ES_Types::ES_TYPE_FUNC_ACTOR, 20},
      {ES_Types::ES_TYPE_FUNC_QUERIST, 20}};
  // Runs on across the sequences, so 1,000 events give every kind 21 times and the first 13 kinds
  // once more.
  uint32_t uKind = 0;
  for (int s = 0; s < 20; ++s) {
    ES_EventSequence* pSequence = pSystem->AddSequence("Fifty events");
    for (int e = 0; e < 50; ++e, ++uKind) {
      uint16_t uFamily = ES_Types::ES_TYPE_FUNC_FLOW, uIndex = 1;
      if (bAllKinds) {
        // Walks the families, taking off each one's count until k falls inside one. With k = 30,
        // 5, 2 and 20 come off, leaving 3, which is querist 4 because indexes start at 1.
        uint32_t k = uKind % 47;
        for (const auto& f : s_Families) {
          if (k < f[1]) {
            uFamily = f[0];
            uIndex = static_cast<uint16_t>(k + 1);
            break;
          }
          k -= f[1];
        }
      }
      pSequence->AddEvent(pSystem->GetAvatarRegistry().CreateFunction(uFamily, uIndex));
    }
  }
  XLocalMemoryStream block;
  pSystem->SerialiseOutBinary(&block);
  // An own copy of the bytes, which outlives every stream opened on it in the loop.
  const std::string strBytes(reinterpret_cast<const char*>(block.GetData()), block.GetDataSize());
  for (auto _ : state) {
    IXMemoryMappedStream* pIn = QebCreateMemoryStream(strBytes.data(), static_cast<uint32_t>(strBytes.size()));
    pSystem->SerialiseInBinary(pIn);
    pIn->Release();
    benchmark::DoNotOptimize(pSystem->GetSequenceCount());
  }
  state.counters["bytes"] = static_cast<double>(strBytes.size());
  ES_System::DestroyInstance();
}
void BM_LevelScriptReadThousandEventsOfAllKinds(benchmark::State& state) { ReadThousandEvents(state, true); }
void BM_LevelScriptReadThousandJumps(benchmark::State& state) { ReadThousandEvents(state, false); }
BENCHMARK(BM_LevelScriptReadThousandEventsOfAllKinds)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LevelScriptReadThousandJumps)->Unit(benchmark::kMillisecond);

}  // namespace
