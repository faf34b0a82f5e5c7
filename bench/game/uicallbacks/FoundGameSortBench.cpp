// Target: the found-game list of 200 games built in each sort mode (the
// games' keys read and upper-cased once per game, then a stable sort):
// < 1 ms a mode.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "game/netplay/NetSetup.h"
#include "game/uicallbacks/nds_network_game.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "tests/support/FoundGames.h"

namespace {

constexpr uint32_t kGames = 200;

void BM_FoundGameListSortedInMode(benchmark::State& state) {
  QebAssertCapture asserts;
  NetSetup* pNet = NetSetup::Create();
  static const char* const kSchemes[] = {"Beginner", "intermediate", "PRO", "Custom Fort", "Sudden Death"};
  static const char* const kMaps[] = {"Arctic", "desert", "Farm", "Beach", "Spooky"};
  std::vector<QebPlatform::Match> games;
  for (uint32_t i = 0; i < kGames; ++i) {
    const uint32_t uSlots = 2 + (i * 7) % 5;
    const std::string strHost = "Host" + std::to_string(i);
    games.push_back(test_support::FoundGame((i * 13) % uSlots, uSlots, strHost.c_str(), kSchemes[(i * 3) % 5],
                                            kMaps[(i * 11) % 5]));
  }
  pNet->SetFoundMatches(games);
  const uint32_t uMode = static_cast<uint32_t>(state.range(0));
  for (auto _ : state) {
    std::vector<uint32_t> order = NDSInterface_network_game::OrderFoundGames(*pNet, uMode);
    benchmark::DoNotOptimize(order.data());
  }
  NetSetup::Destroy();
}
BENCHMARK(BM_FoundGameListSortedInMode)->DenseRange(0, 6)->Unit(benchmark::kMicrosecond);

}  // namespace
