#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "common/eventsystem/ES_BaseFunction.h"
#include "common/eventsystem/ES_EventBase.h"
#include "common/eventsystem/ES_System.h"
#include "qeb/stream/XMemoryStream.h"

namespace {

// One event type raised over 50 sequences that have nothing to do (each at
// the end of its events): the cost every logic tick pays per type.
void BM_ES_SystemUpdateFiftyIdleSequences(benchmark::State& state) {
  ES_System::DestroyInstance();
  ES_System* pSystem = ES_System::GetInstance();
  pSystem->Initialise();
  for (int i = 0; i < 50; ++i) {
    ES_EventSequence* pSequence = pSystem->AddSequence("Idle");
    pSequence->AddEvent(pSystem->GetAvatarRegistry().CreateFunction(ES_Types::ES_TYPE_FUNC_FLOW, 2));
    pSequence->SetPosition(0.0f, 1);
  }
  pSystem->SetUpdateEnabled(true);
  float fTime = 0.0f;
  for (auto _ : state) {
    pSystem->Update(fTime, ES_EVENT_EVERY_UPDATE);
    fTime += 1.0f / 60.0f;
    benchmark::ClobberMemory();
  }
  ES_System::DestroyInstance();
}
BENCHMARK(BM_ES_SystemUpdateFiftyIdleSequences)->Unit(benchmark::kMicrosecond);

// Reading a baked event-system block of about 1 MB: 500 sequences of
// jumps with their argument data, parsed and built.
void BM_ES_SystemReadOneMegabyteText(benchmark::State& state) {
  ES_System::DestroyInstance();
  ES_System* pSystem = ES_System::GetInstance();
  pSystem->Initialise();
  for (int s = 0; s < 500; ++s) {
    ES_EventSequence* pSequence = pSystem->AddSequence("A sequence of jumps");
    for (int e = 0; e < 8; ++e) {
      ES_EventBase* pEvent =
          pSequence->AddEvent(pSystem->GetAvatarRegistry().CreateFunction(ES_Types::ES_TYPE_FUNC_FLOW, 1));
      pEvent->SetEventType(ES_EVENT_TURN_START);
    }
  }
  XLocalMemoryStream block;
  pSystem->SerialiseOutBinary(&block);
  const std::string strBytes(reinterpret_cast<const char*>(block.GetData()), block.GetDataSize());
  for (auto _ : state) {
    IXMemoryMappedStream* pIn = QebCreateMemoryStream(strBytes.data(), static_cast<uint32_t>(strBytes.size()));
    pSystem->SerialiseInBinary(pIn);
    pIn->Release();
    benchmark::DoNotOptimize(pSystem->GetSequenceCount());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(strBytes.size()));
  state.counters["bytes"] = static_cast<double>(strBytes.size());
  ES_System::DestroyInstance();
}
BENCHMARK(BM_ES_SystemReadOneMegabyteText)->Unit(benchmark::kMillisecond);

}  // namespace
