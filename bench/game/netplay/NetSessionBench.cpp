// The lock-step layer over one session of two devices in this process: how
// many event pages of a turn's size go from the turn player's device to the
// other per second, and how many ticks the state repair takes to copy 100
// differing blocks of a 4 MiB state.
#include <benchmark/benchmark.h>

#include <vector>

#include "game/netplay/NetEventStream.h"
#include "game/netplay/NetSyncRepair.h"
#include "tests/game/netplay/ByteSnapshot.h"
#include "tests/game/netplay/LobbyDeviceSupport.h"

namespace {

// A tick's input of three channel changes, sent as one "EventData" page and
// taken out on the other device (and the sender's own copy dropped).
void BM_SessionEventPagesBetweenTwoDevices(benchmark::State& state) {
  lobby_support::Devices devices({1, 1});
  NetEventStream sender;
  sender.SetConfab(devices.confabs[0]);
  NetEventStream receiver;
  receiver.SetConfab(devices.confabs[1]);
  int32_t iFrame = 0;
  uint64_t uKept = 0;
  for (auto _ : state) {
    for (uint32_t c = 0; c < 3; ++c) sender.OnLocalInput(c, static_cast<float>(iFrame + 1 + c), true);
    sender.SendInputFrame(iFrame);
    receiver.StoreWaiting();
    sender.DropWaiting();
    uKept = receiver.GetList().GetActiveCount();
    ++iFrame;
    // The list is emptied now and then, as passing frames would.
    if (uKept >= 1000) {
      state.PauseTiming();
      receiver.Reset();
      state.ResumeTiming();
    }
  }
  if (receiver.GetPacketsDropped() != 0) state.SkipWithError("a page was dropped");
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_SessionEventPagesBetweenTwoDevices);

// Two devices whose 4 MiB states differ in 100 blocks: one repair run, its
// ticks counted (each tick one update of each device, the snapshots' work
// done at the end of the tick).
void BM_RepairOfFourMegabytesWithAHundredDifferingBlocks(benchmark::State& state) {
  lobby_support::Devices devices({1, 1});
  lobby_support::ByteSnapshot snapshots[2];
  std::vector<NetSyncRepair> repairs;
  for (lobby_support::ByteSnapshot& s : snapshots) repairs.emplace_back(s, NetSyncRepair::Hooks());
  std::vector<uint8_t> master(4u << 20);
  for (size_t i = 0; i < master.size(); ++i) master[i] = static_cast<uint8_t>(i * 7 + (i >> 12));
  int64_t iTicks = 0;
  int64_t iRuns = 0;
  for (auto _ : state) {
    state.PauseTiming();
    snapshots[0].state = master;
    snapshots[1].state = master;
    for (uint32_t b = 0; b < 100; ++b) snapshots[1].state[static_cast<size_t>(b) * 37 * 1024 + 5] ^= 0x5A;
    const uint32_t uSentBefore = repairs[0].GetBlocksSent();
    state.ResumeTiming();
    repairs[0].Start(devices.confabs[0], true);
    repairs[1].Start(devices.confabs[1], false);
    int iTick = 0;
    while (iTick < 1000 && !(repairs[0].IsIdle() && repairs[1].IsIdle())) {
      repairs[0].Update();
      repairs[1].Update();
      for (lobby_support::ByteSnapshot& s : snapshots) s.EndOfTick();
      ++iTick;
    }
    iTicks += iTick;
    ++iRuns;
    if (snapshots[1].state != master || repairs[0].GetBlocksSent() - uSentBefore != 100) {
      state.SkipWithError("the repair did not copy the 100 blocks");
      break;
    }
  }
  state.counters["ticks"] = iRuns != 0 ? static_cast<double>(iTicks) / static_cast<double>(iRuns) : 0.0;
}
BENCHMARK(BM_RepairOfFourMegabytesWithAHundredDifferingBlocks)->Unit(benchmark::kMillisecond);

}  // namespace
