// A computer creature plans a real shot: candidates are generated, played
// in the shot simulations, scored and ranked, and one is chosen and spoilt
// by its character's errors, the same way on every run.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "game/ai/AIMan.h"
#include "game/ai/AIShotMan.h"
#include "game/ai/AIShotTestJob.h"
#include "game/app/GameJobPool.h"
#include "game/equipment/EquipEnum.h"
#include "game/gadgets/FuseTimeHelper.h"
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

// A thrown payload whose data give it no fuse of its own (0) takes the
// launcher's, the fuse helper's first time: the simulations throw it with
// the same, never with none.
TEST(AIShotPlanTest, AThrownPayloadWithoutAFuseOfItsOwnIsSimulatedWithTheLaunchersFuse) {
  ai_shot_test::ShotWorld world(1, 1, 1);
  world.Place(0, 100.0f, 12.0f);
  world.Place(1, 400.0f, 12.0f);
  AIEquipPriorityList list;
  AIShotMan man(false, 1);
  AINodeMan nodes;
  world.StartTurn(man, nodes);
  EXPECT_FALSE(man.StartEquipmentTest(EquipEnum::kEquip_UnwantedPresent));
  const AIShot& lob = man.GetJob(0)->GetShot();
  EXPECT_EQ(lob.EquipID, EquipEnum::kEquip_UnwantedPresent);
  EXPECT_EQ(lob.fFuseTime, FuseTimeHelper::kInitialFuseTime);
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
  // Guns need a target; equipment without a generator has no candidate.
  EXPECT_TRUE(man.StartEquipmentTest(EquipEnum::kEquip_Shotgun));
  EXPECT_TRUE(man.StartEquipmentTest(EquipEnum::kEquip_SuperSheep));
  EXPECT_TRUE(man.StartEquipmentTest(EquipEnum::kEquip_Girder));
}

}  // namespace

namespace {

// A planner on the world's turn, with the shipped weights and settings.
struct ShotPlanPlanner {
  explicit ShotPlanPlanner(ai_shot_test::ShotWorld& world) : man(false, 1) {
    man.LoadShotScoreTweaks(QebScript::Datum::Load(AIShotMan::kCpuCharacterPath).Get());
    world.StartTurn(man, nodes);
  }
  AIEquipPriorityList list;
  AIShotMan man;
  AINodeMan nodes;
};

TEST(AIShotPlanTest, TargetDrivenGeneratorsAreDoneAtOnceWithoutTargets) {
  ai_shot_test::ShotWorld world(1, 1, 1);
  world.Place(0, 100.0f, 12.0f);
  world.Place(1, 400.0f, 12.0f);
  world.m_pZarns->GetZarnEntity(1)->SetHealth(0);
  ShotPlanPlanner p(world);
  EXPECT_EQ(p.man.GetNumTargets(), 0u);
  for (const int32_t iEquip : {EquipEnum::kEquip_Donkey, EquipEnum::kEquip_BunkerBuster,
                               EquipEnum::kEquip_AirStrike, EquipEnum::kEquip_Shotgun})
    EXPECT_TRUE(p.man.StartEquipmentTest(iEquip)) << iEquip;
}

TEST(AIShotPlanTest, AnAngryDonkeyIsTestedAsTheDonkeyAndHitsTheTargetsColumn) {
  ai_shot_test::ShotWorld world(1, 1, 1);
  world.Place(0, 100.0f, 12.0f);
  world.Place(1, 400.0f, 12.0f);
  ShotPlanPlanner p(world);
  EXPECT_TRUE(p.man.StartEquipmentTest(EquipEnum::kEquip_AngryDonkey));  // complete at once, and scored
  const AIShot& shot = p.man.GetJob(0)->GetShot();
  EXPECT_EQ(shot.EquipID, EquipEnum::kEquip_Donkey);
  EXPECT_TRUE(shot.bScored);
  EXPECT_EQ(shot.Score.ZarnDamageScore, 50.0f);  // the donkey's shock damage
  EXPECT_EQ(p.man.GetNumGoodShots(), 1u);
}

TEST(AIShotPlanTest, ABunkerBusterBoresToABuriedTargetUnlessAFriendStandsAbove) {
  ai_shot_test::ShotWorld world(2, 1, 1);
  world.Place(0, 100.0f, 12.0f);
  world.Place(1, -300.0f, 12.0f);   // the friend, far away
  world.Place(2, 400.0f, -100.0f);  // the enemy, 100 deep in the land
  ShotPlanPlanner p(world);
  EXPECT_TRUE(p.man.StartEquipmentTest(EquipEnum::kEquip_BunkerBuster));
  const AIShot& shot = p.man.GetJob(0)->GetShot();
  EXPECT_TRUE(shot.bScored);
  EXPECT_EQ(p.man.GetJob(0)->GetSimData().m_Bore, 99.0f);
  EXPECT_GT(shot.Score.ZarnDamageScore, 0.0f);
  // The bore term: bore / BoreDist x the character's carve bonus.
  EXPECT_FLOAT_EQ(shot.Score.BunkerBusterLandCarveBonus,
                  99.0f / 250.0f * p.man.GetCPUScore(2).BunkerBusterLandCarveBonus);
  // A friend standing over the target: no candidate is scored.
  world.Place(1, 420.0f, 12.0f);
  p.man.ResetShots();
  EXPECT_TRUE(p.man.StartEquipmentTest(EquipEnum::kEquip_BunkerBuster));
  EXPECT_EQ(p.man.GetNumGoodShots(), 0u);
  EXPECT_EQ(p.man.GetJob(0)->GetShot().uLaunchStartNode, -1);
}

TEST(AIShotPlanTest, TheRoundsAIManagerCarriesALoadedPlanner) {
  ai_shot_test::ShotWorld world(1, 1, 1);
  if (Qebmo::GetInstance()->FindClass(CLSID_AIMan) == nullptr)
    Qebmo::GetInstance()->RegisterClass(&AIMan::c_class);
  AIMan* pAI = AIMan::Create();
  ASSERT_NE(pAI, nullptr);
  AIShotMan* pShots = pAI->GetProcessor().GetShotMan();
  ASSERT_NE(pShots, nullptr);
  EXPECT_EQ(AIShotMan::GetInstance(), pShots);
  EXPECT_EQ(pShots->GetNumJobs(), 1u);  // the Shot mode's simulations
  EXPECT_GT(pShots->GetCPUScore(0).MaxAimError, pShots->GetCPUScore(4).MaxAimError);
  EXPECT_EQ(pShots->GetNodeMan(), pAI->GetProcessor().GetNodeMan());
  AIEquipPriorityList* pList = pAI->GetProcessor().GetEquipPriorityList();
  ASSERT_NE(pList, nullptr);
  EXPECT_GT(pList->GetWeight(0, EquipEnum::kEquip_Bazooka), 0.0f);
  // The start-up log names what the planner cannot do yet, and nothing of
  // the node search or the presses, which are whole.
  static std::vector<std::string> s_Lines;
  AIMan::InstallStartUpHooks([](const char* pszLine) { s_Lines.push_back(pszLine); });
  bool bShots = false, bNodes = false, bPresses = false;
  for (const std::string& s : s_Lines) {
    bShots = bShots || s.rfind("AIShotMan: least form", 0) == 0;
    bNodes = bNodes || s.rfind("AINodeMan: least form", 0) == 0;
    bPresses = bPresses || s.rfind("AIZarnMan: least form", 0) == 0;
  }
  EXPECT_TRUE(bShots);
  EXPECT_FALSE(bNodes);
  EXPECT_FALSE(bPresses);
  AIMan::Destroy();
  EXPECT_EQ(AIShotMan::GetInstance(), nullptr);
}

}  // namespace

namespace {

TEST(AIShotPlanTest, HomingCandidatesAreRandomLobsInTheHomingMissilesWedge) {
  ai_shot_test::ShotWorld world(1, 1, 1);
  world.Place(0, 100.0f, 12.0f);
  world.Place(1, 400.0f, 12.0f);
  ShotPlanPlanner p(world);
  for (const int32_t iEquip : {EquipEnum::kEquip_HomingMissile, EquipEnum::kEquip_HomingClustile}) {
    EXPECT_FALSE(p.man.StartEquipmentTest(iEquip));
    const AIShot& shot = p.man.GetJob(0)->GetShot();
    EXPECT_EQ(shot.EquipID, iEquip);
    EXPECT_EQ(shot.pTarget, nullptr);
    EXPECT_EQ(shot.fTargetPos[0], 400.0f);
    EXPECT_LE(std::fabs(shot.fAimAngle), 90.0f);
    EXPECT_GE(shot.fPower, 0.0f);
    EXPECT_LT(shot.fPower, 1.0f);
    AIShot wedge;
    wedge.Reset();
    wedge.EquipID = EquipEnum::kEquip_HomingMissile;
    AIShotMan::ReadWedge(wedge);
    EXPECT_EQ(shot.fMinAimAngle, wedge.fMinAimAngle);
    EXPECT_EQ(shot.fMaxAimAngle, wedge.fMaxAimAngle);
  }
}

TEST(AIShotPlanTest, TheAimErrorLeavesTheAIStreamAlone) {
  ai_shot_test::ShotWorld world(1, 1, 1);
  world.Place(0, 100.0f, 12.0f);
  world.Place(1, 400.0f, 12.0f);
  ShotPlanPlanner p(world);
  AIShot shot;
  shot.Reset();
  shot.EquipID = EquipEnum::kEquip_Bazooka;
  shot.fAimAngle = 45.0f;
  shot.uFacing = 1;
  shot.bVariablePower = 1;
  shot.fPower = 0.9f;
  shot.fTravelDistance = 100.0f;
  AIShotMan::ReadWedge(shot);
  // The AI stream moves for the power error, not for the aim error.
  const uint16_t uBefore = world.m_pMap->GetRandom().GetDrawCount();
  AIShot aim = shot;
  p.man.AddAimError(aim);
  EXPECT_NE(aim.fAimAngle, 45.0f);
  EXPECT_EQ(world.m_pMap->GetRandom().GetDrawCount(), uBefore);
  AIShot power = shot;
  p.man.AddPowerError(power);
  EXPECT_NE(power.fPower, 0.9f);
  EXPECT_GT(world.m_pMap->GetRandom().GetDrawCount(), uBefore);
  // The choice draws from the AI stream too.
  p.man.ResetShots();
  for (const float fScore : {10.0f, 20.0f, 30.0f}) {
    AIShot good = shot;
    good.fScore = fScore;
    good.uLaunchStartNode = 0;
    good.uCPULevel = 2;
    ASSERT_TRUE(p.man.AddShotResult(good));
  }
  const uint16_t uBeforeChoice = world.m_pMap->GetRandom().GetDrawCount();
  p.man.ChooseShot(false);
  ASSERT_NE(p.man.GetSelectedShot(), nullptr);
  EXPECT_GT(world.m_pMap->GetRandom().GetDrawCount(), uBeforeChoice);
}

}  // namespace
