// The shot planner: scoring one simulated candidate, choosing among a
// realistic set of scored candidates, a whole first-shot plan over four
// weapons with a fixed seed (one creature on each side of a
// flat test landscape), and the generators that walk the nodes over a table
// of 20 nodes.
#include <benchmark/benchmark.h>

#include <cstddef>

#include "game/ai/AIShotMan.h"
#include "game/equipment/EquipEnum.h"
#include "game/equipment/ExplosionDesc.h"
#include "game/equipment/PayloadMan.h"
#include "tests/game/ai/AIShotTestWorld.h"

namespace {

// A planner with the shipped data on the world's turn.
struct ShotPlanBenchPlanner {
  ShotPlanBenchPlanner(ai_shot_test::ShotWorld& world, uint32_t uJobs) : man(false, uJobs) {
    man.LoadShotScoreTweaks(QebScript::Datum::Load(AIShotMan::kCpuCharacterPath).Get());
    world.StartTurn(man, nodes);
  }
  AIEquipPriorityList list;
  AIShotMan man;
  AINodeMan nodes;
};

// Two creatures a side on the flat land (the shooter at 100 with a friend
// beside it, the enemies at 400 and 700), one shot simulation, and a
// planner on the world's turn.
struct TwoASideBench {
  static bool PlaceCreatures(ai_shot_test::ShotWorld& w) {
    w.Place(0, 100.0f, 12.0f);
    w.Place(1, 150.0f, 12.0f);
    w.Place(2, 400.0f, 12.0f);
    w.Place(3, 700.0f, 12.0f);
    return true;
  }
  ai_shot_test::ShotWorld world{2, 2, 1};
  bool bPlaced = PlaceCreatures(world);
  ShotPlanBenchPlanner planner{world, 1};
};

void BM_ScoreOneSimulatedCandidate(benchmark::State& state) {
  TwoASideBench bench;
  ai_shot_test::ShotWorld& world = bench.world;
  AIShotMan& man = bench.planner.man;
  AIShot shot;
  shot.Reset();
  shot.EquipID = EquipEnum::kEquip_Bazooka;
  shot.uLaunchStartNode = 0;
  shot.uFacing = 1;
  shot.fAimAngle = 45.0f;
  shot.fLaunchPos[0] = 100.0f;
  shot.fLaunchPos[1] = 12.0f;
  shot.fTargetPos[0] = shot.fImpactPos[0] = 400.0f;
  shot.fTargetPos[1] = shot.fImpactPos[1] = 12.0f;
  shot.fTravelDistance = 420.0f;
  AIShotSimData data;
  data.Reset();
  data.m_SimID = 0;
  data.m_LandVolume = 900.0f;
  // The bazooka's blast as the simulation recorded it on the enemy and,
  // a little, on the friend beside the shooter.
  const ExplosionDesc blast = AIShotMan::GadgetExplosionAt(EquipEnum::kEquip_Bazooka, 0, 400.0f, 12.0f);
  data.RecordHit(world.m_pZarns->GetZarnEntity(2), blast, 40.0f);
  data.RecordHit(world.m_pZarns->GetZarnEntity(1), blast, 5.0f);
  for (auto _ : state) {
    AIShot s = shot;
    man.ScoreShot(data, s, true);
    benchmark::DoNotOptimize(s.fScore);
  }
}
BENCHMARK(BM_ScoreOneSimulatedCandidate);

// The choice at the end of a first-shot plan: 48 scored candidates of four
// weapons from a dozen nodes (most of them good, some bad, a few that hurt
// a friend) offered to the tables, the shot drawn from the ranked good
// shots and its aim and power errors added.
void BM_ChooseAmongScoredCandidates(benchmark::State& state) {
  TwoASideBench bench;
  AIShotMan& man = bench.planner.man;
  const int32_t kWeapons[] = {EquipEnum::kEquip_Bazooka, EquipEnum::kEquip_Grenade, EquipEnum::kEquip_ClusterBomb,
                              EquipEnum::kEquip_Shotgun};
  AIShot candidates[48];
  uint32_t uSeed = 12345u;
  auto next = [&uSeed] {
    uSeed = uSeed * 1664525u + 1013904223u;
    return static_cast<float>(uSeed >> 8) / 16777216.0f;
  };
  for (uint32_t i = 0; i < 48; ++i) {
    AIShot& shot = candidates[i];
    shot.Reset();
    man.AssignShotID(shot);
    shot.EquipID = kWeapons[i % 4];
    shot.uLaunchStartNode = static_cast<int32_t>(i / 4);
    shot.uFacing = 1;
    shot.fAimAngle = 20.0f + 50.0f * next();
    shot.fPower = 0.3f + 0.7f * next();
    shot.fLaunchPos[0] = 100.0f + 10.0f * static_cast<float>(i / 4);
    shot.fLaunchPos[1] = 12.0f;
    shot.fTargetPos[0] = shot.fImpactPos[0] = 400.0f + 60.0f * (next() - 0.5f);
    shot.fTargetPos[1] = shot.fImpactPos[1] = 12.0f;
    shot.fTravelDistance = 300.0f + 200.0f * next();
    shot.bScored = 1;
    shot.fScore = i % 7 == 6 ? -10.0f * next() : 6.0f + 60.0f * next();
    if (i % 11 == 10) {
      shot.Score.FriendlyHitCount = 1;
      shot.Score.FriendlyZarnPenalty = -25.0f - 20.0f * next();
    }
  }
  for (auto _ : state) {
    man.ResetShots();
    for (const AIShot& shot : candidates) man.AddShotResult(shot);
    man.ChooseShot(false);
    const int32_t iChosen = man.GetChosenShotIndex();
    if (iChosen < 0 || man.GetSelectedShot() == nullptr) {
      state.SkipWithError("no shot was chosen");
      break;
    }
    AIShot chosen = *man.GetSelectedShot();
    man.ApplyShotErrors(chosen);
    benchmark::DoNotOptimize(chosen.fPower);
  }
}
BENCHMARK(BM_ChooseAmongScoredCandidates);

// Tests every weapon in turn, then chooses.
template <size_t N>
void PlanAndChoose(AIShotMan& man, const int32_t (&weapons)[N]) {
  man.ResetShots();
  for (const int32_t iEquip : weapons) {
    bool bDone = man.StartEquipmentTest(iEquip);
    for (int i = 0; i < 1000 && !bDone; ++i) bDone = man.UpdateEquipmentTest(iEquip, true);
  }
  man.ChooseShot(false);
  benchmark::DoNotOptimize(man.GetChosenShotIndex());
}

void BM_FirstShotPlanFourWeapons(benchmark::State& state) {
  const int32_t kWeapons[] = {EquipEnum::kEquip_Bazooka, EquipEnum::kEquip_Grenade,
                              EquipEnum::kEquip_ClusterBomb, EquipEnum::kEquip_Donkey};
  for (auto _ : state) {
    ai_shot_test::ShotWorld world(1, 1, 2);
    world.Place(0, 100.0f, 12.0f);
    world.Place(1, 400.0f, 12.0f);
    ShotPlanBenchPlanner planner(world, 2);
    PlanAndChoose(planner.man, kWeapons);
  }
}
BENCHMARK(BM_FirstShotPlanFourWeapons)->Unit(benchmark::kMillisecond);

// A shotgun from every node at both targets, an air strike over each, and
// skip go scored at every node. The gun and the strike fire their gadgets
// on the phantom, which stands on the land (the land is in the physics);
// the strike's bombs go through the match's payload manager into the
// simulation's pools. A run in which a gadget hanged measured the hang, not
// the planner: it is refused.
void BM_NodeGeneratorsOverTwentyNodes(benchmark::State& state) {
  const int32_t kWeapons[] = {EquipEnum::kEquip_Shotgun, EquipEnum::kEquip_AirStrike,
                              EquipEnum::kEquip_SkipGo};
  for (auto _ : state) {
    ai_shot_test::ShotWorld world(1, 2, 2, false, true);
    QebPtr<PayloadMan> pPayloads = new PayloadMan;
    world.Place(0, 100.0f, 12.0f);
    world.Place(1, 400.0f, 12.0f);
    world.Place(2, -300.0f, 12.0f);
    ShotPlanBenchPlanner planner(world, 2);
    for (int32_t i = 1; i < 20; ++i)
      planner.nodes.AddNode(100.0f + 10.0f * static_cast<float>(i), 12.0f, i - 1, AINodeMan::kWalkRight, 1.0f,
                            -1.0f, 0, -1, -1, 0.0f, false, false, 0.0f, 0.0f, 1, -1);
    PlanAndChoose(planner.man, kWeapons);
    if (planner.man.GetGadgetFireTests() == 0 || planner.man.GetGadgetFireHangs() != 0) {
      state.SkipWithError("no gadget fired in the simulations, or one hanged");
      break;
    }
  }
}
BENCHMARK(BM_NodeGeneratorsOverTwentyNodes)->Unit(benchmark::kMillisecond);

}  // namespace
