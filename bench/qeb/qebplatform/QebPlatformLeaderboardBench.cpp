// The store target's leaderboard component: its idle update (three free
// slots, nothing cached), which the online part runs on every pump pass.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "qeb/qebplatform/QebPlatformDataDictImpl.h"
#include "qeb/qebplatform/QebPlatformOnlineSteamLeaderboard.h"
#include "qeb/qebscript/Datum.h"
#include "tests/qeb/qebplatform/QebPlatformStackFiles.h"

namespace {

// Times one idle update of the leaderboard component. The text below is parsed into the
// configuration that the result codes, the pumpless switch and the board are all set up from. The
// board's cache is created before the loop, so the iterations find it present and empty.
constexpr char kBenchBoards[] =
    "Target = { LeaderboardInfo = { LeaderboardIds = {\n"
    "  Ranked = { id = 1; sort = 1; displayType = \"Numeric\"; resetType = \"None\"; always = 1; }\n"
    "  Training1 = { id = 2; sort = -1; displayType = \"MilliSeconds\"; resetType = \"Monthly\"; always = 0; } }\n"
    "  ColumnsIds = { Points = -1; } Leaderboards = { Ranked = { Columns = { Points; } } } } }\n";

void BM_LeaderboardIdleUpdateWithThreeFreeSlots(benchmark::State& state) {
  QebScript::Datum::InitSystem();
  {
    // The inner block ends before ShutdownSystem, so the board, the switch and the parsed
    // configuration are destroyed while the Datum system is still up.
    QebPlatform::ImplPtr<QebPlatform::DataDictImpl> dict = new QebPlatform::DataDictImpl;
    QebPtr<QebScript::Datum> config =
        QebScript::Datum::Parse("target.txt", kBenchBoards, kBenchBoards + sizeof(kBenchBoards) - 1);
    if (!config) std::abort();
    QebPlatform::ImplPtr<QebPlatform::CommonImpl> codes = new QebPlatform::CommonImpl;
    codes->Initialise(config.Get(), dict.Get());
    QebPlatform::ImplPtr<QebPlatformTest::PumplessSwitch> sw = new QebPlatformTest::PumplessSwitch(config.Get(), dict.Get());
    QebPlatform::OnlineSteamLeaderboard board;
    board.Initialise(config.Get(), codes.Get(), sw.Get());
    uint32_t uSize = 0;
    board.GetCache(uSize);  // the cache exists, nothing in it is pending
    for (auto _ : state) {
      // Enabling is repeated in each iteration and counts towards the measured time.
      board.SetEnabled(true);
      board.Update();
      benchmark::ClobberMemory();
    }
  }
  QebScript::Datum::ShutdownSystem();
}
BENCHMARK(BM_LeaderboardIdleUpdateWithThreeFreeSlots);

}  // namespace
