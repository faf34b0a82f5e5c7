// One logic tick of the weapon hot keys with keyboard lighting on: every
// section's state is worked out from the team's stock, and every tick one
// section changes so the three key lists are rebuilt too (the worst tick).
#include <benchmark/benchmark.h>

#include "game/audio/ChromaMan.h"
#include "game/equipment/EquipEnum.h"
#include "game/match/BaseTurnStats.h"
#include "game/teams/TeamLogic.h"
#include "game/world/LegacyWeapons.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebPtr.h"
#include "tests/support/MatchSpecSetup.h"
#include "tests/support/RecordingLightingLibrary.h"

namespace {

void BM_LegacyWeaponsLogicUpdateLit(benchmark::State& state) {
  QebAssertCapture asserts;
  matchspec_test::OpenRepaired();
  test_support::RecordingLightingLibrary library;
  ChromaMan::Create();
  {
    QebPtr<BaseTurnStats> pStats = new BaseTurnStats;
    pStats->SetCurrentTeamIndex(0);
    QebPtr<TeamLogic> pTeams = new TeamLogic;
    for (int32_t e = 0; e < 35; e += 3) pTeams->SetAmmo(0, e, 2);
    pTeams->SetEquipDelay(0, EquipEnum::kEquip_Shotgun, 1);
    QebPtr<LegacyWeapons> pWeapons = new LegacyWeapons;
    pWeapons->Initialize();
    uint8_t uToggle = 0;
    for (auto _ : state) {
      pTeams->SetAmmo(0, EquipEnum::kEquip_Bazooka, uToggle ^= 1);
      benchmark::DoNotOptimize(pWeapons->LogicUpdate(0.0f));
    }
    pWeapons = nullptr;
  }
  ChromaMan::Destroy();
}
BENCHMARK(BM_LegacyWeaponsLogicUpdateLit);

}  // namespace
