// A kill tally without criteria (every creature's death reports one) and the
// awards worked out for six teams (the results screen asks per team). Each
// reports the heap allocations its loop made per iteration: both must make
// none.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "game/matchspec/MatchSpec.h"
#include "game/matchspec/MatchSpecDebug.h"
#include "game/progression/StatsMan.h"
#include "game/progression/TallyMan.h"
#include "game/teams/TeamLogic.h"
#include "qeb/qebscript/Datum.h"
#include "tests/support/MatchSpecSetup.h"

namespace {
std::atomic<uint64_t> g_uProgressionBenchAllocs{0};
}  // namespace

// Counts every allocation of the program; the loops read the count around
// themselves.
void* operator new(std::size_t uSize) {
  g_uProgressionBenchAllocs.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(uSize != 0 ? uSize : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

bool ProgressionBenchNoPlayback() { return false; }

// The allocations made since uStart, per iteration of the state's loop.
void ReportAllocations(benchmark::State& state, uint64_t uStart) {
  const uint64_t uAllocs = g_uProgressionBenchAllocs.load(std::memory_order_relaxed) - uStart;
  state.counters["allocs_per_iter"] =
      benchmark::Counter(static_cast<double>(uAllocs), benchmark::Counter::kAvgIterations);
}

void BM_KillTallyWithoutCriteria(benchmark::State& state) {
  TallyMan::SetPlaybackQuery(&ProgressionBenchNoPlayback);
  QebPtr<TallyMan> pTally(new TallyMan);
  QebPtr<StatsMan> pStats(new StatsMan);
  ZarnEventInfo kill;
  kill.m_infoType = ZarnEventInfo::kKilled;
  kill.m_Zarn = 3;
  kill.m_Team = 1;
  const uint64_t uStart = g_uProgressionBenchAllocs.load(std::memory_order_relaxed);
  for (auto _ : state) {
    pTally->TallyZarnEvent(kill);
    benchmark::DoNotOptimize(pStats->GetTurnStats());
  }
  ReportAllocations(state, uStart);
  TallyMan::SetPlaybackQuery(nullptr);
}
BENCHMARK(BM_KillTallyWithoutCriteria);

void BM_ComputeAwardsSixTeams(benchmark::State& state) {
  QebScript::Datum::InitSystem();
  matchspec_test::OpenRepairedForEdit();
  MatchSpec::SetNumTeams(6);
  MatchSpec::SetNumAlliances(6);
  for (uint32_t t = 0; t < 6; ++t) {
    MatchSpec::SetTeamZarnCount(t, 1);
    MatchSpec::SetNumAllianceTeams(t, 1);
    MatchSpec::SetAllianceTeam(t, 0, t);
  }
  MatchSpecDebug::EndHack();
  MatchSpec::LockMatch();
  QebPtr<TeamLogic> pTeams(new TeamLogic);
  QebPtr<StatsMan> pStats(new StatsMan);
  for (uint32_t t = 0; t < 6; ++t) {
    TeamStats turn;
    for (uint32_t s = 0; s < TeamStats::kNumStats; ++s) turn.m_auStats[s] = (t + 1) * (s + 3);
    pStats->AddTurnToTeam(t, turn);
  }
  const uint64_t uStart = g_uProgressionBenchAllocs.load(std::memory_order_relaxed);
  for (auto _ : state) {
    pStats->ComputeAwards();
    benchmark::DoNotOptimize(pStats->GetAwardResultCount());
  }
  ReportAllocations(state, uStart);
  pTeams = nullptr;
  MatchSpec::Kill();
}
BENCHMARK(BM_ComputeAwardsSixTeams);

}  // namespace
