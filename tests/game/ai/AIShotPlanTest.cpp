// A computer creature plans a real shot: candidates are generated, played
// in the shot simulations, scored and ranked, and one is chosen and spoilt
// by its character's errors, the same way on every run.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "game/ai/AIShotMan.h"
#include "game/ai/AIShotTestJob.h"
#include "game/app/GameJobPool.h"
#include "game/equipment/EquipEnum.h"
#include "tests/game/ai/AIShotTestWorld.h"

namespace {

struct ShotPlanResult {
  uint32_t uGoodShots = 0;
  AIShot chosen;
  AIShot spoilt;
  float fEnemyDamage = 0.0f;
};

// One creature on each side on flat land, the enemy 300 to the right; the
// planner tests the equipment with the given number of jobs and chooses.
// uWorkers 0 runs the jobs inline; otherwise they run on the game job pool
// with that many workers.
ShotPlanResult PlanShot(int32_t iEquip, uint32_t uJobs, uint32_t uWorkers = 0) {
  ShotPlanResult r;
  ai_shot_test::ShotWorld world(1, 1, uJobs, uWorkers > 0);
  if (uWorkers > 0) {
    GameJobPool::SetWorkerCount(uWorkers);
    GameJobPool::InstallTickHook(true);
  }
  world.Place(0, 100.0f, 12.0f);
  world.Place(1, 400.0f, 12.0f);
  AIEquipPriorityList list;
  AIShotMan man(false, uJobs);
  man.LoadShotScoreTweaks(QebScript::Datum::Load(AIShotMan::kCpuCharacterPath).Get());
  AINodeMan nodes;
  world.StartTurn(man, nodes);
  man.ResetShots();
  bool bDone = man.StartEquipmentTest(iEquip);
  uint32_t uPooled = 0;
  for (int i = 0; i < 1000 && !bDone; ++i) {
    if (uWorkers > 0) {
      // The jobs queued by the last update run between planner updates.
      world.m_pSims->EndMainUpdate();
      uPooled += GameJobPool::RunAll();
      world.m_pSims->BeginMainUpdate();
    }
    bDone = man.UpdateEquipmentTest(iEquip, true);
  }
  if (uWorkers > 0) {
    EXPECT_EQ(GameJobPool::GetQueuedCount(), 0u);
    EXPECT_GT(uPooled, 0u);
    GameJobPool::InstallTickHook(false);
    GameJobPool::SetWorkerCount(1);
  }
  EXPECT_TRUE(bDone);
  r.uGoodShots = man.GetNumGoodShots();
  man.ChooseShot(false);
  if (man.GetSelectedShot() == nullptr) return r;
  r.chosen = *man.GetSelectedShot();
  // Played again from its record, the chosen shot hurts the enemy.
  AIShotSimData d;
  d.Reset();
  d.m_SimID = 0;
  AIShot replay = r.chosen;
  man.StartPayloadSimulation(d, replay);
  for (int i = 0; i < 3000 && !man.SimulateWeaponPayloads(&d, &replay); ++i) {
  }
  for (const AIShotSimData::Affected& a : d.m_Affected)
    if (a.m_pEntity == world.m_pZarns->GetZarnEntity(1)) r.fEnemyDamage += a.m_Damage;
  r.spoilt = r.chosen;
  man.ApplyShotErrors(r.spoilt);
  return r;
}

void ExpectSameShotPlan(const ShotPlanResult& a, const ShotPlanResult& b) {
  EXPECT_EQ(a.uGoodShots, b.uGoodShots);
  EXPECT_EQ(a.chosen.EquipID, b.chosen.EquipID);
  EXPECT_EQ(a.chosen.fAimAngle, b.chosen.fAimAngle);
  EXPECT_EQ(a.chosen.fPower, b.chosen.fPower);
  EXPECT_EQ(a.chosen.fScore, b.chosen.fScore);
  EXPECT_EQ(a.spoilt.fAimAngle, b.spoilt.fAimAngle);
  EXPECT_EQ(a.spoilt.fPower, b.spoilt.fPower);
}

TEST(AIShotPlanTest, ABazookaShotAtTheEnemyIsFoundAndHurtsIt) {
  const ShotPlanResult r = PlanShot(EquipEnum::kEquip_Bazooka, 2);
  EXPECT_GT(r.uGoodShots, 0u);
  EXPECT_EQ(r.chosen.EquipID, EquipEnum::kEquip_Bazooka);
  EXPECT_GT(r.chosen.fScore, 5.0f);
  EXPECT_GT(r.chosen.Score.ZarnDamageScore + r.chosen.Score.ZarnDiedScore, 0.0f);
  EXPECT_GT(r.chosen.fPower, 0.0f);
  EXPECT_LE(r.chosen.fPower, 1.0f);
  EXPECT_GT(r.chosen.fAimAngle, 0.0f);  // to the right, towards the enemy
  EXPECT_EQ(r.chosen.fTargetPos[0], 400.0f);
  EXPECT_GT(r.fEnemyDamage, 0.0f);
  EXPECT_TRUE(r.spoilt.bErrorsApplied);
}

TEST(AIShotPlanTest, TheSamePlanComesInlineAndWithOneWorkerOrSeveral) {
  const ShotPlanResult inlined = PlanShot(EquipEnum::kEquip_Bazooka, 3);
  const ShotPlanResult again = PlanShot(EquipEnum::kEquip_Bazooka, 3);
  const ShotPlanResult one = PlanShot(EquipEnum::kEquip_Bazooka, 3, 1);
  const ShotPlanResult four = PlanShot(EquipEnum::kEquip_Bazooka, 3, 4);
  EXPECT_GT(inlined.uGoodShots, 0u);
  ExpectSameShotPlan(inlined, again);
  ExpectSameShotPlan(inlined, one);
  ExpectSameShotPlan(inlined, four);
}

TEST(AIShotPlanTest, OneJobStillCompletesTheTestOneCandidateAtATime) {
  const ShotPlanResult r = PlanShot(EquipEnum::kEquip_Bazooka, 1);
  EXPECT_GT(r.uGoodShots, 0u);
  EXPECT_EQ(r.chosen.EquipID, EquipEnum::kEquip_Bazooka);
}

TEST(AIShotPlanTest, GrenadesLobEvenWithoutTargets) {
  ai_shot_test::ShotWorld world(1, 1, 1);
  world.Place(0, 100.0f, 12.0f);
  world.Place(1, 400.0f, 12.0f);
  AIEquipPriorityList list;
  AIShotMan man(false, 1);
  AINodeMan nodes;
  world.StartTurn(man, nodes);
  world.m_pZarns->GetZarnEntity(1)->SetHealth(0);
  EXPECT_FALSE(man.BuildTargets(world.m_pZarns->GetCurrentZarnEntity(-1)));
  // Launchers need a target; grenades still lob.
  EXPECT_TRUE(man.StartEquipmentTest(EquipEnum::kEquip_Bazooka));
  EXPECT_FALSE(man.StartEquipmentTest(EquipEnum::kEquip_Grenade));
  const AIShot& lob = man.GetJob(0)->GetShot();
  EXPECT_EQ(lob.EquipID, EquipEnum::kEquip_Grenade);
  EXPECT_EQ(lob.pTarget, nullptr);
  EXPECT_LT(lob.fPower, 0.7f);
  EXPECT_EQ(lob.fFuseTime, 3.0f);
  // Equipment without a generator in this build has no candidate.
  EXPECT_TRUE(man.StartEquipmentTest(EquipEnum::kEquip_Shotgun));
}

}  // namespace
