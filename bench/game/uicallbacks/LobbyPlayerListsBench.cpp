// Target: filling the online lobby's remote rival list and its chat player
// list over a session of six rivals (this device's player and five others,
// each on a device of its own), <= 20 us, no allocation after the first
// call (the lists' stores and rows are kept from one fill to the next).
#include <benchmark/benchmark.h>

#include <cstdint>

#define BENCH_ALLOCATION_COUNT_READ_ONLY
#include "bench/support/BenchAllocationCount.h"
#include "common/ui/cNDS_Query.h"
#include "common/ui/cNDS_Store.h"
#include "common/ui/cVUZ_Filter.h"
#include "game/netplay/Platform.h"
#include "game/uicallbacks/nds_game_lobby_chat.h"
#include "game/uicallbacks/nds_rivals.h"
#include "qeb/qebscript/Datum.h"
#include "tests/game/netplay/LobbyDeviceSupport.h"

namespace {

// The query a list item asks with: its store, kept from one fill to the
// next (a query's own making allocates its default texts: not the fill's).
struct ListQuery {
  cNDS_Store store;
  cNDS_Query query;
  ListQuery() { query.m_pStore = &store; }
};

void BM_RivalAndChatPlayerListFillSixRivals(benchmark::State& state) {
  QebScript::Datum::InitSystem();
  lobby_support::Devices devices({1, 1, 1, 1, 1, 1});
  if (!devices.bStarted || !devices.AllKnow()) {
    state.SkipWithError("the six devices' session did not start");
    return;
  }
  devices.Play(0);
  ListQuery remote;
  ListQuery chat;
  // The first fills make the stores and their rows.
  const int iRemote = NDSInterface_rivals::NDSPRIMER_RemoteRivalList(&remote.query);
  const int iChat = NDSInterface_game_lobby_chat::NDSPRIMER_LobbyChatPlayerList(&chat.query);
  if (iRemote != 5 || iChat != 6) {
    state.SkipWithError("the lists do not hold the five remote rivals and the six chat players");
    return;
  }
  const uint64_t uBefore = BenchAllocationCount();
  int64_t iRows = 0;
  for (auto _ : state) {
    iRows += NDSInterface_rivals::NDSPRIMER_RemoteRivalList(&remote.query);
    iRows += NDSInterface_game_lobby_chat::NDSPRIMER_LobbyChatPlayerList(&chat.query);
  }
  benchmark::DoNotOptimize(iRows);
  state.counters["allocations_after_first_fill"] = static_cast<double>(BenchAllocationCount() - uBefore);
  if (iRows != 11 * static_cast<int64_t>(state.iterations()))
    state.SkipWithError("a fill lost rows between calls");
  Platform::SetConfab(QebPlatform::Confab());
}
BENCHMARK(BM_RivalAndChatPlayerListFillSixRivals)->Unit(benchmark::kMicrosecond);

}  // namespace
