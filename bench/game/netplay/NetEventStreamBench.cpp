// The receiver's tick over a full event list: the passed frames purged, the
// sequence advanced and the fifty events of the tick's frame handed out,
// with the other 10,190 waiting for later frames.
#include <benchmark/benchmark.h>

#include "game/netplay/NetEventStream.h"

namespace {

class CountingSink final : public NetEventStream::Sink {
 public:
  void ApplyEvent(int32_t, const uint8_t*, uint32_t) override { ++uApplied; }
  uint64_t uApplied = 0;
};

void BM_EventStreamReceiveFullListFiftyDue(benchmark::State& state) {
  NetEventStream stream;
  constexpr uint32_t kDue = 50;
  constexpr int32_t kFrame = 100;
  uint32_t uSequence = 0;
  for (uint32_t i = kDue; i < NetEventList::kCapacity; ++i)
    stream.StoreSmall(NetEventPacket::MakeSmallHeader(NetEventPacket::kType_EndOfHotSeat, kFrame + 1 + i % 500,
                                                      1000000 + i));
  CountingSink sink;
  for (auto _ : state) {
    state.PauseTiming();
    for (uint32_t i = 0; i < kDue; ++i)
      stream.StoreSmall(NetEventPacket::MakeSmallHeader(NetEventPacket::kType_EndOfHotSeat, kFrame, uSequence++));
    state.ResumeTiming();
    benchmark::DoNotOptimize(stream.Receive(kFrame, sink));
  }
  if (sink.uApplied != kDue * static_cast<uint64_t>(state.iterations())) state.SkipWithError("not every due event was handed out");
}
BENCHMARK(BM_EventStreamReceiveFullListFiftyDue);

}  // namespace
