// A kill tally without criteria (every creature's death reports one) and the
// awards worked out for six teams (the results screen asks per team).
#include <benchmark/benchmark.h>

#include "game/matchspec/MatchSpec.h"
#include "game/matchspec/MatchSpecDebug.h"
#include "game/progression/StatsMan.h"
#include "game/progression/TallyMan.h"
#include "game/teams/TeamLogic.h"
#include "qeb/qebscript/Datum.h"
#include "tests/support/MatchSpecSetup.h"

namespace {

bool ProgressionBenchNoPlayback() { return false; }

void BM_KillTallyWithoutCriteria(benchmark::State& state) {
  TallyMan::SetPlaybackQuery(&ProgressionBenchNoPlayback);
  QebPtr<TallyMan> pTally(new TallyMan);
  QebPtr<StatsMan> pStats(new StatsMan);
  ZarnEventInfo kill;
  kill.m_infoType = ZarnEventInfo::kKilled;
  kill.m_Zarn = 3;
  kill.m_Team = 1;
  for (auto _ : state) {
    pTally->TallyZarnEvent(kill);
    benchmark::DoNotOptimize(pStats->GetTurnStats());
  }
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
  for (auto _ : state) {
    pStats->ComputeAwards();
    benchmark::DoNotOptimize(pStats->GetAwardResultCount());
  }
  pTeams = nullptr;
  MatchSpec::Kill();
}
BENCHMARK(BM_ComputeAwardsSixTeams);

}  // namespace
