// The receiver's tick over a full event list: the passed frames purged, the
// sequence advanced and the fifty events of the tick's frame handed out,
// with the other 10,190 waiting for later frames; and the state repair's
// block checksums of a large snapshot.
#include <benchmark/benchmark.h>

#include <vector>

#include "game/netplay/NetEventStream.h"
#include "game/netplay/NetSyncBlocks.h"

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

namespace {

// The block checksums of a 4 MiB snapshot, as a "BuffHash" carries them.
void BM_BlockHashesOfFourMegabytes(benchmark::State& state) {
  std::vector<uint8_t> data(4u << 20);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 31 + (i >> 11));
  for (auto _ : state) benchmark::DoNotOptimize(NetSyncBlocks::BlockHashes(data.data(), static_cast<uint32_t>(data.size())));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(data.size()));
}
BENCHMARK(BM_BlockHashesOfFourMegabytes);

}  // namespace
