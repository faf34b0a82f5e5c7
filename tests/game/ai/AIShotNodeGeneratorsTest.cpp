// The candidate generators that walk the movement nodes: guns aimed from
// every node at every target, melee blows and placed explosives beside an
// enemy, air raids over each target, and the shots scored by their node.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <iterator>
#include <set>
#include <vector>

#include "game/ai/AIInfluenceMap.h"
#include "game/ai/AIInfluenceMapCell.h"
#include "game/ai/AINodeMan.h"
#include "game/ai/AIPayloadMan.h"
#include "game/ai/AIShotMan.h"
#include "game/ai/AISimulationManager.h"
#include "game/equipment/BasePayload.h"
#include "game/ai/AIShotTestJob.h"
#include "game/equipment/EquipData.h"
#include "game/equipment/EquipEnum.h"
#include "game/equipment/ExplosionDesc.h"
#include "game/equipment/PayloadMan.h"
#include "game/gadgets/BaseGadget.h"
#include "game/gadgets/GadgetEntityScan.h"
#include "game/gadgets/GadgetMan.h"
#include "game/world/PhysicsMan.h"
#include "game/ai/AIDebug.h"
#include "game/world/DestructibleEntity.h"
#include "game/world/LandscapeCollisionMask.h"
#include "game/world/LandscapeMan.h"
#include "qeb/qebscript/DatumAccess.h"
#include "qeb/xapp/TaskManager.h"
#include "qeb/xbase/Qebmo.h"
#include "tests/game/world/PhysicsWorldTestSupport.h"
#include "tests/game/ai/AIShotTestWorld.h"

namespace {

// A planner on the world's turn with the shipped weights and settings.
struct Planner {
  explicit Planner(ai_shot_test::ShotWorld& world) : man(false, 1) {
    man.LoadShotScoreTweaks(QebScript::Datum::Load(AIShotMan::kCpuCharacterPath).Get());
    world.StartTurn(man, nodes);
  }
  // Every candidate the generator makes in one pass, each played to its
  // end and scored (and offered to the tables), in the order made; with
  // pData, each kept candidate's simulation record beside it.
  std::vector<AIShot> TestAll(int32_t iEquip, std::vector<AIShotSimData>* pData = nullptr) {
    std::vector<AIShot> shots;
    man.ResetShots();
    man.ResetTestCursors();
    for (int n = 0; n < 400; ++n) {
      AIShotSimData d;
      d.Reset();
      d.m_SimID = 0;
      AIShot s;
      s.Reset();
      if (man.StartShotTest(iEquip, d, s)) return shots;
      for (int k = 0; k < 5000 && !man.UpdateShotTest(iEquip, d, s); ++k) {
      }
      man.ScoreShot(d, s, false);
      if (s.uLaunchStartNode < 0) continue;
      shots.push_back(s);
      if (pData != nullptr) pData->push_back(d);
    }
    ADD_FAILURE() << "the generator never ran out";
    return shots;
  }
  // The first candidate of a fresh pass, in simulation 0; true when the
  // generator had none.
  bool StartFirst(int32_t iEquip, AIShotSimData& d, AIShot& s) {
    man.ResetShots();
    man.ResetTestCursors();
    d.Reset();
    d.m_SimID = 0;
    s.Reset();
    return man.StartShotTest(iEquip, d, s);
  }
  // A walk node beside the start node.
  int32_t AddNode(float x, float y) {
    return nodes.AddNode(x, y, 0, AINodeMan::kWalkRight, 1.0f, -1.0f, 0, -1, -1, 0.0f, false, false, 0.0f,
                         0.0f, 1, -1);
  }
  AIEquipPriorityList list;
  AIShotMan man;
  AINodeMan nodes;
};

float DamageTo(const AIShotSimData& d, Zarn* p) {
  float f = 0.0f;
  for (const AIShotSimData::Affected& a : d.m_Affected)
    if (a.m_pEntity == p) f += a.m_Damage;
  return f;
}

TEST(AIShotNodeGenerators, AGunAimsLevelAtTheEnemyFromEveryNodeAndHitsIt) {
  ai_shot_test::ShotWorld world(1, 1, 1, false, true);
  world.Place(0, 100.0f, 12.0f);
  world.Place(1, 400.0f, 12.0f);
  Planner p(world);
  ASSERT_EQ(p.AddNode(160.0f, 12.0f), 1);
  const std::vector<AIShot> shots = p.TestAll(EquipEnum::kEquip_Shotgun);
  // One candidate a (node, target) pair.
  ASSERT_EQ(shots.size(), 2u);
  std::set<int32_t> nodes;
  for (const AIShot& s : shots) {
    nodes.insert(s.uLaunchStartNode);
    EXPECT_EQ(s.uFacing, 1);
    EXPECT_NEAR(s.fAimAngle, 90.0f, 1.0f);  // level, to the right
    EXPECT_EQ(s.pTarget, world.m_pZarns->GetZarnEntity(1));
    // The bullet stopped at the enemy, within the gun's hit tolerance.
    EXPECT_LT(std::fabs(s.fImpactPos[0] - 400.0f), 98.0f);
    EXPECT_GT(s.Score.ZarnDamageScore, 0.0f);
    EXPECT_TRUE(s.bScored);
  }
  EXPECT_EQ(nodes, (std::set<int32_t>{0, 1}));
  EXPECT_EQ(shots[1].fLaunchPos[0], 160.0f);
  EXPECT_EQ(p.man.GetNumGoodShots(), 2u);
}

TEST(AIShotNodeGenerators, AGunWithoutAClearLineOrOutOfReachHasNoGoodShot) {
  struct Case {
    const char* pszWhat;
    float fEnemyX, fEnemyY;
  };
  // Behind a rise of land; beyond the gun's 1000 units.
  const Case kCases[] = {{"buried", 400.0f, -60.0f}, {"far", 1300.0f, 12.0f}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.pszWhat);
    ai_shot_test::ShotWorld world(1, 1, 1);
    world.Place(0, 100.0f, 12.0f);
    world.Place(1, c.fEnemyX, c.fEnemyY);
    Planner p(world);
    p.TestAll(EquipEnum::kEquip_Shotgun);
    EXPECT_EQ(p.man.GetNumGoodShots(), 0u);
  }
}

TEST(AIShotNodeGenerators, ExtraBulletsFollowTheFirstHitOnlyAndGoOnAlongItsWay) {
  ai_shot_test::ShotWorld world(1, 2, 1, false, true);
  world.Place(0, 100.0f, 12.0f);
  world.Place(1, 400.0f, 12.0f);
  world.Place(2, 420.0f, 12.0f);
  Planner p(world);
  AIShotSimData d;
  d.Reset();
  d.m_SimID = 0;
  d.m_EquipID = EquipEnum::kEquip_Uzi;
  d.m_ExtraBullets = 2;
  // No hit recorded: nothing happens, and the count is spent.
  AIShotMan::ApplyExtraBullets(d);
  EXPECT_EQ(d.CountAffected(), 0u);
  EXPECT_EQ(d.m_ExtraBullets, 0u);
  // A hit at 400 going right, spaced 10: the extra hits land at 420 and 430.
  d.m_ExtraBullets = 2;
  d.m_HasGunHit = true;
  d.m_GunHitPos[0] = 400.0f;
  d.m_GunHitPos[1] = 12.0f;
  d.m_GunHitSpacing = 10.0f;
  d.m_GunHitDir[0] = 1.0f;
  d.m_GunHitDir[1] = 0.0f;
  AIShotMan::ApplyExtraBullets(d);
  Zarn* pFar = world.m_pZarns->GetZarnEntity(2);
  EXPECT_GT(DamageTo(d, pFar), DamageTo(d, world.m_pZarns->GetZarnEntity(1)));
  // The shooter is never hurt by its own bullets.
  EXPECT_EQ(DamageTo(d, world.m_pZarns->GetZarnEntity(0)), 0.0f);
}

TEST(AIShotNodeGenerators, AnAirRaidTriesBothDirectionsOverEachTargetAndBombsIt) {
  ai_shot_test::ShotWorld world(1, 2, 1, false, true);
  world.Place(0, 100.0f, 12.0f);
  world.Place(1, 400.0f, 12.0f);
  world.Place(2, 800.0f, 12.0f);
  // The match's payload manager: the strike's bombs go through it into the
  // simulation's pools.
  QebPtr<PayloadMan> pPayloads = new PayloadMan;
  Planner p(world);
  const std::vector<AIShot> shots = p.TestAll(EquipEnum::kEquip_AirStrike);
  ASSERT_EQ(shots.size(), 4u);
  const float kTargets[] = {400.0f, 400.0f, 800.0f, 800.0f};
  for (size_t i = 0; i < shots.size(); ++i) {
    EXPECT_EQ(shots[i].uStrikeDirection, i % 2);
    EXPECT_EQ(shots[i].fTargetPos[0], kTargets[i]);
    EXPECT_EQ(shots[i].fLaunchPos[0], 100.0f);  // from where the creature stands
    // The shot follows the first bomb the strike's gadget dropped: the
    // leading end of the line, on the side the plane comes from, down on
    // the land.
    EXPECT_NE(shots[i].fImpactPos[0], kTargets[i]);
    EXPECT_NEAR(shots[i].fImpactPos[0], kTargets[i], 100.0f);
    EXPECT_LT(shots[i].fImpactPos[1], 30.0f);
    if (i % 2 == 1) {
      EXPECT_FLOAT_EQ(shots[i].fImpactPos[0] - kTargets[i], -(shots[i - 1].fImpactPos[0] - kTargets[i]));
    }
    // Five bombs around a creature of 100 health kill it.
    EXPECT_GT(shots[i].Score.ZarnDiedScore, 0.0f);
  }
  // Every candidate fired the strike from the phantom's hand; the live
  // enemies were never touched.
  EXPECT_EQ(p.man.GetGadgetFireTests(), 4u);
  EXPECT_EQ(p.man.GetGadgetFireHangs(), 0u);
  for (int32_t i : {1, 2}) {
    EXPECT_EQ(world.m_pZarns->GetZarnEntity(i)->GetHealth(), 100);
    EXPECT_FALSE(world.m_pZarns->GetZarnEntity(i)->HasPendingDamage());
  }
}

// The guns fire in the simulation from the phantom's hand: the gadget's
// first bullet is the recorded hit, with the way it flew, and the extra
// bullets of a burst follow it; nothing of the live match is hurt.
TEST(AIShotNodeGenerators, AGunFiresItsGadgetInTheSimulationAndItsFirstBulletLeadsTheRest) {
  for (const int32_t iEquip : {EquipEnum::kEquip_Shotgun, EquipEnum::kEquip_Uzi}) {
    SCOPED_TRACE(EquipEnum::GetEquipName(iEquip));
    ai_shot_test::ShotWorld world(1, 1, 1, false, true);
    world.Place(0, 100.0f, 12.0f);
    world.Place(1, 400.0f, 12.0f);
    Planner p(world);
    AIShotSimData d;
    AIShot s;
    ASSERT_FALSE(p.StartFirst(iEquip, d, s));
    EXPECT_EQ(p.man.GetGadgetFireTests(), 1u);
    EXPECT_EQ(p.man.GetGadgetFireHangs(), 0u);
    EXPECT_GT(p.man.GetSimulationWatcher().m_FireSteps, 0u);
    EXPECT_LE(p.man.GetSimulationWatcher().m_FireSteps, AIShotMan::kRespondSteps);
    // The first bullet met the enemy, flying level to the right.
    ASSERT_TRUE(d.m_HasGunHit);
    EXPECT_NEAR(d.m_GunHitPos[0], 400.0f, 15.0f);
    EXPECT_NEAR(d.m_GunHitDir[0], 1.0f, 1e-3f);
    EXPECT_NEAR(d.m_GunHitDir[1], 0.0f, 1e-3f);
    // Our guns fire one bullet a shot: no extra bullets follow.
    EXPECT_EQ(d.m_ExtraBullets, 0u);
    const float fFirst = DamageTo(d, world.m_pZarns->GetZarnEntity(1));
    EXPECT_GT(fFirst, 0.0f);
    // A gun of three bullets: the two after the first are the gadget's
    // bullet hits along the recorded way, once the test ends.
    d.m_ExtraBullets = 2;
    for (int k = 0; k < 5000 && !p.man.UpdateShotTest(iEquip, d, s); ++k) {
    }
    EXPECT_EQ(d.m_ExtraBullets, 0u);
    EXPECT_GT(DamageTo(d, world.m_pZarns->GetZarnEntity(1)), fFirst);
    EXPECT_EQ(DamageTo(d, world.m_pZarns->GetZarnEntity(0)), 0.0f);
    for (int32_t i : {0, 1}) {
      EXPECT_EQ(world.m_pZarns->GetZarnEntity(i)->GetHealth(), 100);
      EXPECT_FALSE(world.m_pZarns->GetZarnEntity(i)->HasPendingDamage());
    }
    // The gadget forgot the watcher once the sequence ended.
    const GadgetMan* pGadgets = world.m_pSims->GetSimGadgetMan(0);
    ASSERT_NE(pGadgets, nullptr);
    EXPECT_EQ(pGadgets->GetCurrentEquip(), iEquip);
    EXPECT_EQ(pGadgets->GetCurrentGadget()->GetWatcher(), nullptr);
  }
}

std::vector<std::string>& FireTraces() {
  static std::vector<std::string> s_Lines;
  return s_Lines;
}
void FireTraceSink(const char* pszLine) { FireTraces().emplace_back(pszLine); }

// A gadget that never responds (the simulation's gadgets switched off) is
// pressed for 200 steps, then given up with the generator's warning; the
// candidate is scored on what the simulation holds: nothing.
TEST(AIShotNodeGenerators, AGunWhoseGadgetNeverRespondsIsGivenUpAfterTwoHundredSteps) {
  ai_shot_test::ShotWorld world(1, 1, 1, false, true);
  world.Place(0, 100.0f, 12.0f);
  world.Place(1, 400.0f, 12.0f);
  Planner p(world);
  world.m_pSims->EnableSimGadgets(false);
  FireTraces().clear();
  const AIDebug::TraceHook pOld = AIDebug::SetTraceHook(&FireTraceSink);
  AIShotSimData d;
  AIShot s;
  const bool bDone = p.StartFirst(EquipEnum::kEquip_Shotgun, d, s);
  AIDebug::SetTraceHook(pOld);
  ASSERT_FALSE(bDone);
  EXPECT_EQ(p.man.GetSimulationWatcher().m_FireSteps, AIShotMan::kRespondSteps + 1);
  EXPECT_EQ(p.man.GetGadgetFireHangs(), 1u);
  char szWant[160];
  std::snprintf(szWant, sizeof(szWant),
                "[StartNextGunTest] WARNING: Shot[%d] (Shotgun) simulation hanged while waiting to respond!\n",
                s.uShotID);
  EXPECT_NE(std::find(FireTraces().begin(), FireTraces().end(), std::string(szWant)), FireTraces().end());
  EXPECT_FALSE(d.m_HasGunHit);
  for (int k = 0; k < 5000 && !p.man.UpdateShotTest(EquipEnum::kEquip_Shotgun, d, s); ++k) {
  }
  p.man.ScoreShot(d, s, false);
  EXPECT_EQ(s.Score.ZarnDamageScore, 0.0f);
  EXPECT_EQ(p.man.GetNumGoodShots(), 0u);
}

// A gadget that takes the press but never finishes (a hand-fired gun with
// no bullets waits for presses the test never gives) is stepped 100 more
// steps once it responded, then given up with the generator's warning and
// its inputs and watcher let go; the candidate scores nothing.
TEST(AIShotNodeGenerators, AGunThatRespondsButNeverCompletesIsGivenUpAfterAHundredMoreSteps) {
  ai_shot_test::ShotWorld world(1, 1, 1, false, true);
  world.Place(0, 100.0f, 12.0f);
  world.Place(1, 400.0f, 12.0f);
  QebScript::Datum* pGadget =
      const_cast<QebScript::Datum*>(EquipData::GetDatum(EquipEnum::kEquip_Shotgun))->FindChild("Gadget");
  ASSERT_NE(pGadget, nullptr);
  ASSERT_TRUE(SUCCEEDED(QebScript::SetBool(pGadget, "ManualFireOfBullets", true)));
  ASSERT_TRUE(SUCCEEDED(QebScript::SetNumber(pGadget, "NumBullets", 0u)));
  Planner p(world);
  FireTraces().clear();
  const AIDebug::TraceHook pOld = AIDebug::SetTraceHook(&FireTraceSink);
  AIShotSimData d;
  AIShot s;
  const bool bDone = p.StartFirst(EquipEnum::kEquip_Shotgun, d, s);
  AIDebug::SetTraceHook(pOld);
  ASSERT_FALSE(bDone);
  const AIShotMan::SimulationWatcher& w = p.man.GetSimulationWatcher();
  EXPECT_TRUE(w.HasResponded());
  EXPECT_FALSE(w.HasCompleted());
  // The steps to the response (a few) and the hundred after it.
  EXPECT_GT(w.m_FireSteps, AIShotMan::kCompleteSteps);
  EXPECT_LE(w.m_FireSteps, AIShotMan::kCompleteSteps + 5u);
  EXPECT_EQ(p.man.GetGadgetFireTests(), 1u);
  EXPECT_EQ(p.man.GetGadgetFireHangs(), 1u);
  char szWant[160];
  std::snprintf(szWant, sizeof(szWant),
                "[StartNextGunTest] WARNING: Shot[%d] (Shotgun) simulation hanged while waiting to complete!\n",
                s.uShotID);
  EXPECT_NE(std::find(FireTraces().begin(), FireTraces().end(), std::string(szWant)), FireTraces().end());
  const GadgetMan* pGadgets = world.m_pSims->GetSimGadgetMan(0);
  ASSERT_NE(pGadgets, nullptr);
  ASSERT_EQ(pGadgets->GetCurrentEquip(), EquipEnum::kEquip_Shotgun);
  EXPECT_EQ(pGadgets->GetCurrentGadget()->GetWatcher(), nullptr);
  EXPECT_FALSE(d.m_HasGunHit);
  for (int k = 0; k < 5000 && !p.man.UpdateShotTest(EquipEnum::kEquip_Shotgun, d, s); ++k) {
  }
  p.man.ScoreShot(d, s, false);
  EXPECT_EQ(s.Score.ZarnDamageScore, 0.0f);
  EXPECT_EQ(p.man.GetNumGoodShots(), 0u);
  EXPECT_EQ(world.m_pZarns->GetZarnEntity(1)->GetHealth(), 100);
}

// The shot's lethal results: a creature its damage killed is gone from the
// simulation, so the test follows the first blasted creature that lives.
TEST(AIShotNodeGenerators, ACreatureTheShotKilledIsGoneFromTheSimulationAndNeverFollowed) {
  struct Case {
    const char* pszWhat;
    float fFirstDamage;
    int32_t iFollowed;  // the entry the test follows
  };
  const Case kCases[] = {{"the first lives", 99.0f, 0}, {"the first dies", 100.0f, 1}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.pszWhat);
    ai_shot_test::ShotWorld world(1, 2, 1, false, true);
    world.Place(0, 100.0f, 12.0f);
    world.Place(1, 400.0f, 12.0f);
    world.Place(2, 430.0f, 12.0f);
    Planner p(world);
    AIShotSimData d;
    d.Reset();
    d.m_SimID = 0;
    d.m_EquipID = EquipEnum::kEquip_Bazooka;
    d.m_FollowBlasted = true;
    d.m_Phase = 1;
    const ExplosionDesc blast = AIShotMan::GadgetExplosionAt(EquipEnum::kEquip_Bazooka, 0, 415.0f, 12.0f);
    ASSERT_TRUE(d.RecordHit(world.m_pZarns->GetZarnEntity(1), blast, c.fFirstDamage, -3.0f, 4.0f));
    ASSERT_TRUE(d.RecordHit(world.m_pZarns->GetZarnEntity(2), blast, 30.0f, 3.0f, 4.0f));
    AIShot s;
    s.Reset();
    s.EquipID = EquipEnum::kEquip_Bazooka;
    EXPECT_FALSE(p.man.UpdateShotSimulation(d, s));
    EXPECT_EQ(d.m_Phase, 2);
    EXPECT_EQ(d.m_Affected[0].m_Destroyed, c.fFirstDamage >= 100.0f);
    EXPECT_FALSE(d.m_Affected[1].m_Destroyed);
    EXPECT_FALSE(p.man.UpdateShotSimulation(d, s));
    EXPECT_EQ(d.m_Phase, 3);
    EXPECT_EQ(d.m_BlastedIndex, c.iFollowed);
    // Nothing of the live match was destroyed.
    EXPECT_TRUE(world.m_pZarns->GetZarnEntity(1)->IsInPlay(false, false));
    EXPECT_EQ(world.m_pZarns->GetZarnEntity(1)->GetHealth(), 100);
  }
}

// While the shot's payloads fly and what they left runs on, the phantom
// shooter is held where the shot left from; the live creature never moves.
TEST(AIShotNodeGenerators, ThePhantomIsHeldAtTheLaunchPositionWhilePayloadsAndWhatTheyLeftRunOn) {
  struct Case {
    const char* pszWhat;
    bool bChained;  // the chained run after the hits, else the payload flight
  };
  const Case kCases[] = {{"payload flight", false}, {"chained run", true}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.pszWhat);
    ai_shot_test::ShotWorld world(1, 1, 1);
    world.Place(0, 100.0f, 12.0f);
    world.Place(1, 400.0f, 12.0f);
    Planner p(world);
    Zarn* pPhantom = world.m_pSims->GetCurrentZarn(0);
    ASSERT_NE(pPhantom, nullptr);
    Zarn* pMe = world.m_pZarns->GetZarnEntity(0);
    ASSERT_NE(pPhantom, pMe);
    AIShot s;
    s.Reset();
    s.EquipID = EquipEnum::kEquip_Bazooka;
    s.fLaunchPos[0] = 160.0f;
    s.fLaunchPos[1] = 30.0f;
    s.fAimAngle = 45.0f;
    s.fPower = 0.5f;
    s.uFacing = 1;
    AIShotSimData d;
    d.Reset();
    d.m_SimID = 0;
    p.man.StartPayloadSimulation(d, s);
    // Blasted away from it (a blast test left it elsewhere, moving).
    pPhantom->SetPositionXY(260.0f, 90.0f);
    pPhantom->SetVelocityXY(3.0f, -2.0f);
    if (c.bChained) {
      d.m_Phase = 4;
      p.man.UpdateShotSimulation(d, s);
    } else {
      p.man.SimulateWeaponPayloads(&d, &s);
    }
    EXPECT_EQ(pPhantom->GetPosition().x, 160.0f);
    EXPECT_EQ(pPhantom->GetPosition().y, 30.0f);
    EXPECT_EQ(pPhantom->GetVelocity().x, 0.0f);
    EXPECT_EQ(pPhantom->GetVelocity().y, 0.0f);
    EXPECT_EQ(pMe->GetPosition().x, 100.0f);
    EXPECT_EQ(pMe->GetPosition().y, 12.0f);
  }
}

// A shot's aim angle is the world angle its payload leaves along, as the
// launcher fires it: the aim helper takes the angle relative to the tilt of
// the vehicle it stands on and turns it back by that tilt. A payload the
// simulation launched along the angle relative to the tilt flew elsewhere
// than the real shell from any tilted vehicle.
TEST(AIShotNodeGenerators, APayloadLeavesAlongTheShotsAimAngleWhateverTheLaunchersTilt) {
  struct Case {
    float fAimAngle;
    uint32_t uFacing;
    float fTilt;  // radians
  };
  const Case kCases[] = {{45.0f, 1, 0.0f}, {45.0f, 1, 0.3f}, {45.0f, 1, -0.3f}, {-60.0f, 0, 0.2f}, {-60.0f, 0, -0.25f}};
  // With land in the simulation's physics the shell flies from its pool;
  // without, it is followed as a point.
  for (const bool bLand : {true, false}) {
    for (const Case& c : kCases) {
      SCOPED_TRACE(testing::Message() << (bLand ? "pooled" : "point") << " flight, aim " << c.fAimAngle << ", tilt "
                                      << c.fTilt);
      ai_shot_test::ShotWorld world(1, 1, 1, false, bLand);
      world.Place(0, 100.0f, 12.0f);
      world.Place(1, 400.0f, 12.0f);
      Planner p(world);
      AIShot s;
      s.Reset();
      s.EquipID = EquipEnum::kEquip_Bazooka;
      s.fLaunchPos[0] = 160.0f;
      s.fLaunchPos[1] = 30.0f;
      s.fAimAngle = c.fAimAngle;
      s.fVehicleAngle = c.fTilt;
      s.fPower = 0.5f;
      s.uFacing = c.uFacing;
      AIShotSimData d;
      d.Reset();
      d.m_SimID = 0;
      p.man.StartPayloadSimulation(d, s);
      ASSERT_EQ(d.m_PointFlight, !bLand);
      // The velocity in world terms after the one step the simulation
      // took, which gravity bends by a degree at most.
      float vx = d.m_PayloadVel[0], vy = d.m_PayloadVel[1];
      if (bLand) {
        AIPayloadMan* pPayloads = world.m_pSims->GetSimPayloadMan(0);
        ASSERT_NE(pPayloads, nullptr);
        const int32_t iKind = static_cast<int32_t>(EquipEnum::GetPayloadID(s.EquipID));
        BasePayload* pShell = nullptr;
        for (uint32_t i = 0; i < pPayloads->GetPoolSize(iKind) && pShell == nullptr; ++i)
          if (BasePayload* pAt = pPayloads->GetPooled(iKind, i); pAt != nullptr && pAt->IsInPlay(true, false))
            pShell = pAt;
        ASSERT_NE(pShell, nullptr) << "no shell in flight";
        // Legacy y points down.
        vx = pShell->GetVelocity().x;
        vy = -pShell->GetVelocity().y;
      }
      EXPECT_NEAR(std::atan2(vx, vy) * 57.29578f, c.fAimAngle, 3.0f);
    }
  }
}

// A simulation's gadgets see its own physics manager (never the live
// one); without the AI's simulations they see none.
TEST(AIShotNodeGenerators, TheGadgetsOfASimulationSeeItsOwnPhysics) {
  {
    ai_shot_test::ShotWorld world(1, 1, 2);
    EXPECT_EQ(GadgetEntityScan::GetPhysicsMan(-1), PhysicsMan::GetMainInstance());
    for (int32_t iSim : {0, 1}) {
      PhysicsMan* pSim = GadgetEntityScan::GetPhysicsMan(iSim);
      ASSERT_NE(pSim, nullptr);
      EXPECT_EQ(pSim, world.m_pSims->GetSimPhysicsMan(iSim));
      EXPECT_NE(pSim, PhysicsMan::GetMainInstance());
    }
    EXPECT_EQ(GadgetEntityScan::GetPhysicsMan(2), nullptr);
  }
  EXPECT_EQ(GadgetEntityScan::GetPhysicsMan(0), nullptr);
}

TEST(AIShotNodeGenerators, SkipGoAndRagnavorAreScoredByEachNodeWithoutASimulation) {
  ai_shot_test::ShotWorld world(1, 1, 1);
  world.Place(0, 100.0f, 12.0f);
  world.Place(1, 400.0f, 12.0f);
  Planner p(world);
  ASSERT_EQ(p.AddNode(160.0f, 12.0f), 1);
  for (const int32_t iEquip : {EquipEnum::kEquip_SkipGo, EquipEnum::kEquip_Ragnavor}) {
    SCOPED_TRACE(iEquip);
    const std::vector<AIShot> shots = p.TestAll(iEquip);
    ASSERT_EQ(shots.size(), 2u);
    for (size_t i = 0; i < shots.size(); ++i) {
      EXPECT_EQ(shots[i].uLaunchStartNode, static_cast<int32_t>(i));
      EXPECT_TRUE(shots[i].bScored);
      EXPECT_EQ(shots[i].fScore, shots[i].Score.TotalNodeScore);
      EXPECT_EQ(shots[i].fTargetPos[0], p.nodes.GetNode(static_cast<int32_t>(i))->m_X);
      EXPECT_EQ(shots[i].uCPULevel, static_cast<int32_t>(p.man.GetCurrentCPULevel()));
    }
    // Skip go keeps its best node in the first slot alone.
    if (iEquip == EquipEnum::kEquip_SkipGo) {
      EXPECT_EQ(p.man.GetNumGoodShots(), 1u);
      EXPECT_EQ(p.man.GetGoodShots()[0].EquipID, EquipEnum::kEquip_SkipGo);
    }
  }
}

TEST(AIShotNodeGenerators, CreatureSelectOffersEachOtherSelectableTeammate) {
  ai_shot_test::ShotWorld world(3, 1, 1);
  world.Place(0, 100.0f, 12.0f);
  world.Place(1, -200.0f, 12.0f);
  world.Place(2, 300.0f, 12.0f);
  world.Place(3, 400.0f, 12.0f);
  Planner p(world);
  const std::vector<AIShot> shots = p.TestAll(EquipEnum::kEquip_ZarnSelect);
  ASSERT_EQ(shots.size(), 2u);
  EXPECT_EQ(shots[0].pTarget, world.m_pZarns->GetZarnEntity(1));
  EXPECT_EQ(shots[1].pTarget, world.m_pZarns->GetZarnEntity(2));
  for (const AIShot& s : shots) {
    EXPECT_TRUE(s.bScored);
    EXPECT_EQ(s.uLaunchStartNode, 0);
    EXPECT_EQ(s.fLaunchPos[0], 100.0f);
  }
}

TEST(AIShotNodeGenerators, TheShooterStandsOnTheLaunchNodeWhenItsShotIsSimulated) {
  ai_shot_test::ShotWorld world(1, 1, 1);
  world.Place(0, 100.0f, 12.0f);
  world.Place(1, 400.0f, 12.0f);
  Planner p(world);
  ASSERT_EQ(p.AddNode(250.0f, 12.0f), 1);
  AIShot shot;
  shot.Reset();
  shot.EquipID = EquipEnum::kEquip_Bazooka;
  ASSERT_TRUE(p.man.ChooseLaunchNode(0, shot, 1, 1));
  p.man.PlacePhantomForShot(0, shot);
  float x = 0.0f, y = 0.0f;
  ASSERT_TRUE(AIShotMan::GetShooterPosition(0, x, y));
  EXPECT_EQ(x, 250.0f);
  EXPECT_EQ(y, 12.0f);
  EXPECT_EQ(world.m_pSims->GetCurrentZarn(0)->GetFacing(), 1);
  // The live creature stays where it is.
  EXPECT_EQ(world.m_pZarns->GetZarnEntity(0)->GetPosition().x, 100.0f);
  // An explosion beside the node is close to the shooter; one beside the
  // live creature is not.
  AIShotSimData d;
  d.Reset();
  d.m_SimID = 0;
  d.m_EquipID = EquipEnum::kEquip_Bazooka;
  AIShotMan::ExplodeInto(d, AIShotMan::GadgetExplosionAt(EquipEnum::kEquip_Bazooka, 0, 260.0f, 12.0f));
  EXPECT_GT(DamageTo(d, world.m_pZarns->GetZarnEntity(0)), 0.0f);
  EXPECT_LT(d.m_ClosestToCurrent, 1.0f);
  AIShotSimData e;
  e.Reset();
  e.m_SimID = 0;
  AIShotMan::ExplodeInto(e, AIShotMan::GadgetExplosionAt(EquipEnum::kEquip_Bazooka, 0, 100.0f, 12.0f));
  EXPECT_EQ(DamageTo(e, world.m_pZarns->GetZarnEntity(0)), 0.0f);
}

}  // namespace

namespace {

TEST(AIShotNodeGenerators, CandidatesCompleteAtOnceDoNotEndThePassOfTheirJob) {
  ai_shot_test::ShotWorld world(1, 1, 1);
  world.Place(0, 100.0f, 12.0f);
  world.Place(1, 400.0f, 12.0f);
  Planner p(world);
  ASSERT_EQ(p.AddNode(160.0f, 12.0f), 1);
  ASSERT_EQ(p.AddNode(220.0f, 12.0f), 2);
  // One job: every node's skip go is scored in the one pass, and the job
  // keeps the last candidate.
  const int32_t iBefore = p.man.GetShotsAssigned();
  EXPECT_TRUE(p.man.StartEquipmentTest(EquipEnum::kEquip_SkipGo));
  EXPECT_EQ(p.man.GetShotsAssigned() - iBefore, 3);
  EXPECT_EQ(p.man.GetJob(0)->GetShot().uLaunchStartNode, 2);
  EXPECT_TRUE(p.man.GetJob(0)->GetShot().bScored);
}

}  // namespace

namespace {

// A sentry gun is set down on each node where it can stand, without a
// simulation: half its weight, and its weight again when the enemy is in
// its sight (then it faces the enemy); a node in the air has no candidate.
TEST(AIShotNodeGenerators, ASentryGunIsPlacedOnEachNodeItCanStandOnAndWeighsTheEnemiesInItsSight) {
  ai_shot_test::ShotWorld world(1, 1, 1);
  world.Place(0, 100.0f, 12.0f);
  world.Place(1, 400.0f, 12.0f);
  Planner p(world);
  const float w = p.man.CurrentTweaks().SentryGunScore;
  ASSERT_GT(w, 0.0f);
  // Node, place, whether it can stand there, its worth in weights, and the
  // facing it takes (-1: none in sight, the node's own).
  struct Case {
    float x, y;
    bool bPlaced;
    float fWeights;
    int32_t iFacing;
  };
  const Case kCases[] = {
      {100.0f, 12.0f, true, 1.5f, 1},     // the start node, 300 from the enemy
      {160.0f, 12.0f, true, 1.5f, 1},     // 240 away, in sight
      {1300.0f, 12.0f, true, 0.5f, -1},   // 900 away: beyond its sight
      {250.0f, 200.0f, false, 0.0f, -1},  // no land below to stand on
  };
  for (size_t i = 1; i < std::size(kCases); ++i) p.AddNode(kCases[i].x, kCases[i].y);
  const std::vector<AIShot> shots = p.TestAll(EquipEnum::kEquip_SentryGun);
  size_t k = 0;
  for (size_t i = 0; i < std::size(kCases); ++i) {
    if (!kCases[i].bPlaced) continue;
    SCOPED_TRACE(i);
    ASSERT_LT(k, shots.size());
    const AIShot& s = shots[k++];
    EXPECT_EQ(s.uLaunchStartNode, static_cast<int32_t>(i));
    EXPECT_FLOAT_EQ(s.Score.SentryGunScore, kCases[i].fWeights * w);
    if (kCases[i].iFacing >= 0) {
      EXPECT_EQ(s.uFacing, kCases[i].iFacing);
    }
  }
  EXPECT_EQ(k, shots.size());
  for (const AIShot& s : shots) EXPECT_FLOAT_EQ(s.Score.TotalDamageScore, s.Score.SentryGunScore);
}

// An electromagnet is thrown down on each node and comes to rest on the
// land without going off; beside the enemy alone it pulls enemies (polarity
// 0), beside the shooter alone friends (polarity 1), and under water it is
// worth nothing.
TEST(AIShotNodeGenerators, AnElectromagnetRestsBesideItsNodeAndPullsEnemiesOrFriendsByWhoIsNear) {
  ai_shot_test::ShotWorld world(1, 1, 1);
  world.Place(0, 100.0f, 12.0f);
  world.Place(1, 400.0f, 12.0f);
  Planner p(world);
  ASSERT_NE(p.man.CurrentTweaks().ElectromagnetScore, 0.0f);
  p.AddNode(380.0f, 12.0f);
  const std::vector<AIShot> shots = p.TestAll(EquipEnum::kEquip_Electromagnet);
  ASSERT_EQ(shots.size(), 2u);
  for (const AIShot& s : shots) {
    // It lay down on the land near its node and hurt nobody.
    EXPECT_NEAR(s.fImpactPos[1], 0.0f, 2.0f);
    EXPECT_NEAR(s.fImpactPos[0], s.fLaunchPos[0], 60.0f);
    EXPECT_EQ(s.Score.ZarnDamageScore + s.Score.FriendlyZarnPenalty, 0.0f);
    EXPECT_NE(s.Score.ElectromagnetScore, 0.0f);
  }
  EXPECT_EQ(shots[0].uMagnetPolarity, 1u);  // the shooter alone beside it
  EXPECT_EQ(shots[1].uMagnetPolarity, 0u);  // the enemy alone
  world.m_pTurn->SetWaterLevel(50.0f, false);
  for (const AIShot& s : p.TestAll(EquipEnum::kEquip_Electromagnet))
    EXPECT_EQ(s.Score.ElectromagnetScore, 0.0f);
}

// Animals leave every third node facing left, then right; each lands and
// walks on in its facing until it goes off: a sheep at its run time of
// 3 to 6 s, an old lady at her fuse.
TEST(AIShotNodeGenerators, AnimalsWalkFromEveryThirdNodeBothWaysAndGoOffAtTheirTime) {
  ai_shot_test::ShotWorld world(1, 1, 1);
  world.Place(0, 100.0f, 12.0f);
  world.Place(1, 2000.0f, 12.0f);
  Planner p(world);
  for (int32_t i = 1; i <= 3; ++i) p.AddNode(100.0f + 20.0f * static_cast<float>(i), 12.0f);
  for (const int32_t iEquip : {EquipEnum::kEquip_Sheep, EquipEnum::kEquip_OldLady}) {
    SCOPED_TRACE(iEquip);
    const std::vector<AIShot> shots = p.TestAll(iEquip);
    ASSERT_EQ(shots.size(), 4u);
    const int32_t aiNodes[4] = {0, 0, 3, 3};
    for (size_t i = 0; i < shots.size(); ++i) {
      const AIShot& s = shots[i];
      EXPECT_EQ(s.uLaunchStartNode, aiNodes[i]);
      EXPECT_EQ(s.uFacing, static_cast<int32_t>(i % 2));
      const float fWalked = s.fImpactPos[0] - s.fLaunchPos[0];
      EXPECT_GT(s.uFacing == 1 ? fWalked : -fWalked, 60.0f);
      EXPECT_NEAR(s.fImpactPos[1], 0.0f, 2.0f);
      if (iEquip == EquipEnum::kEquip_Sheep) {
        EXPECT_GE(s.fRunTime, 3.0f);
        EXPECT_LE(s.fRunTime, 6.0f);
      } else {
        EXPECT_EQ(s.fRunTime, 0.0f);
      }
    }
  }
}

}  // namespace

// A melee candidate beside an enemy is kept only where the weapon in the
// phantom's hand strikes at the candidate's aim: a bat's strike area turns
// with its swing, up to straight up or down, so an enemy a little beyond
// arm's length is reached by the swings near level only; the fire punch's
// area stays above its fist whatever the aim. Every kept candidate's blow
// reaches the enemy in its simulation.
TEST(AIShotNodeGenerators, AMeleeBlowIsKeptOnlyWhereTheWeaponStrikesAtItsAimAndReachesTheEnemy) {
  const struct {
    int32_t iEquip;
    float fEnemyDx;
    bool bEveryAimReaches;
  } kCases[] = {{EquipEnum::kEquip_BaseballBat, 32.0f, false}, {EquipEnum::kEquip_FirePunch, 14.0f, true}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(EquipEnum::GetEquipName(c.iEquip));
    ai_shot_test::ShotWorld world(1, 1, 1, false, true);
    world.Place(0, 100.0f, 12.0f);
    Zarn* pEnemy = world.Place(1, 100.0f + c.fEnemyDx, 12.0f);
    Planner p(world);
    // Eight nodes where the creature stands, the enemy beside each as the
    // search found it: sixteen blows at random aims.
    for (int i = 0; i < 7; ++i) ASSERT_GT(p.AddNode(100.0f, 12.0f), 0);
    const uint32_t uNodes = p.nodes.GetNumNodes();
    for (uint32_t i = 0; i < uNodes; ++i) {
      AINode& node = const_cast<AINode&>(*p.nodes.GetNode(static_cast<int32_t>(i)));
      node.m_ProximityFlags |= AINodeMan::kProx_Zarn;
      node.m_ProximityZarn = pEnemy->GetZarnIndex();
    }
    std::vector<AIShotSimData> data;
    const std::vector<AIShot> shots = p.TestAll(c.iEquip, &data);
    // Each blow is counted in or out of reach; the bat's steep swings are
    // refused, the punch's none.
    ASSERT_FALSE(shots.empty());
    EXPECT_EQ(p.man.GetMeleeBlowsInReach(), shots.size());
    EXPECT_EQ(p.man.GetMeleeBlowsOutOfReach(), 2u * uNodes - shots.size());
    EXPECT_EQ(p.man.GetMeleeBlowsUnswung(), 0u);
    if (c.bEveryAimReaches)
      EXPECT_EQ(shots.size(), 2u * uNodes);
    else
      EXPECT_LT(shots.size(), 2u * uNodes);
    for (size_t i = 0; i < shots.size(); ++i) {
      SCOPED_TRACE(shots[i].fAimAngle);
      EXPECT_EQ(shots[i].pTarget, pEnemy);
      EXPECT_EQ(shots[i].uFacing, 1);
      if (!c.bEveryAimReaches) {
        EXPECT_GT(shots[i].fAimAngle, 30.0f);
        EXPECT_LT(shots[i].fAimAngle, 150.0f);
      }
      bool bReached = false;
      for (const AIShotSimData::Affected& a : data[i].m_Affected) bReached = bReached || a.m_pEntity == pEnemy;
      EXPECT_TRUE(bReached);
    }
    EXPECT_EQ(p.man.GetGadgetFireHangs(), 0u);
  }
}

// The candidates run one after another in the same simulation, and each
// meets the other creatures where the live match has them: an enemy that an
// earlier candidate blasted far away in the simulation stands beside the
// node again, so every blow from there strikes it alike and follows it from
// where it stands; the live enemy is never touched.
TEST(AIShotNodeGenerators, EachCandidateMeetsTheEnemyWhereTheLiveMatchHasIt) {
  const struct {
    int32_t iEquip;
    float fEnemyDx;
  } kCases[] = {{EquipEnum::kEquip_BaseballBat, 20.0f}, {EquipEnum::kEquip_FirePunch, 14.0f}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(EquipEnum::GetEquipName(c.iEquip));
    ai_shot_test::ShotWorld world(1, 1, 1, false, true);
    world.Place(0, 100.0f, 12.0f);
    Zarn* pEnemy = world.Place(1, 100.0f + c.fEnemyDx, 12.0f);
    const CollisionVec2 live = pEnemy->GetPosition();
    Planner p(world);
    for (int i = 0; i < 3; ++i) ASSERT_GT(p.AddNode(100.0f, 12.0f), 0);
    for (uint32_t i = 0; i < p.nodes.GetNumNodes(); ++i) {
      AINode& node = const_cast<AINode&>(*p.nodes.GetNode(static_cast<int32_t>(i)));
      node.m_ProximityFlags |= AINodeMan::kProx_Zarn;
      node.m_ProximityZarn = pEnemy->GetZarnIndex();
    }
    // An earlier candidate of simulation 0 left the enemy's phantom where
    // its blast carried it, far off.
    {
      const int32_t iPhantom = world.m_pSims->AddPhantomZarn(pEnemy, 0);
      Zarn* pLeftover = world.m_pSims->GetPhantomZarn(0, iPhantom);
      ASSERT_NE(pLeftover, nullptr);
      ASSERT_NE(pLeftover, pEnemy);
      pLeftover->SetLegacyPositionXY(live.x + 300.0f, -live.y - 80.0f);
      pLeftover->SetPositionXY(live.x + 300.0f, live.y + 80.0f);
      pLeftover->SaveLastMotion();
    }
    std::vector<AIShotSimData> data;
    const std::vector<AIShot> shots = p.TestAll(c.iEquip, &data);
    ASSERT_GE(shots.size(), 2u);
    const float fFirst = DamageTo(data[0], pEnemy);
    EXPECT_GT(fFirst, 0.0f);
    for (size_t i = 0; i < shots.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(DamageTo(data[i], pEnemy), fFirst);
      ASSERT_GE(data[i].m_BlastedIndex, 0);
      EXPECT_EQ(data[i].m_Affected[data[i].m_BlastedIndex].m_pEntity, pEnemy);
      EXPECT_EQ(data[i].m_BlastedStart[0], live.x);
      EXPECT_EQ(data[i].m_BlastedStart[1], live.y);
    }
    EXPECT_EQ(pEnemy->GetPosition().x, live.x);
    EXPECT_EQ(pEnemy->GetPosition().y, live.y);
    EXPECT_EQ(pEnemy->GetHealth(), 100);
  }
}

// A creature that stands where its phantom finds no ground (in the air)
// cannot swing a bat there: no bat candidate is made from that node, and
// none hangs waiting for a swing that never comes. The fire punch, used in
// the air as well, still is.
TEST(AIShotNodeGenerators, NoMeleeCandidateIsMadeWhereThePhantomCannotUseTheWeapon) {
  const struct {
    int32_t iEquip;
    bool bUsableInTheAir;
  } kCases[] = {{EquipEnum::kEquip_BaseballBat, false}, {EquipEnum::kEquip_FirePunch, true}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(EquipEnum::GetEquipName(c.iEquip));
    ai_shot_test::ShotWorld world(1, 1, 1, false, true);
    // Ten units above the land, the enemy level with it and in reach of
    // both weapons.
    world.Place(0, 100.0f, 22.0f);
    Zarn* pEnemy = world.Place(1, 114.0f, 22.0f);
    Planner p(world);
    AINode& start = const_cast<AINode&>(*p.nodes.GetNode(0));
    start.m_ProximityFlags |= AINodeMan::kProx_Zarn;
    start.m_ProximityZarn = pEnemy->GetZarnIndex();
    std::vector<AIShotSimData> data;
    const std::vector<AIShot> shots = p.TestAll(c.iEquip, &data);
    EXPECT_EQ(p.man.GetGadgetFireHangs(), 0u);
    if (!c.bUsableInTheAir) {
      EXPECT_TRUE(shots.empty());
      EXPECT_EQ(p.man.GetMeleeBlowsUnswung(), 2u);
      EXPECT_EQ(p.man.GetMeleeBlowsInReach() + p.man.GetMeleeBlowsOutOfReach(), 0u);
      continue;
    }
    EXPECT_EQ(p.man.GetMeleeBlowsUnswung(), 0u);
    ASSERT_EQ(shots.size(), 2u);
    for (const AIShotSimData& d : data) {
      bool bReached = false;
      for (const AIShotSimData::Affected& a : d.m_Affected) bReached = bReached || a.m_pEntity == pEnemy;
      EXPECT_TRUE(bReached);
    }
  }
}

namespace {

// A crate (anyone's) that stands up to just below the feet of a creature
// placed ten units above the land at x 100, as one it came to rest on.
QebPtr<physics_world_test::WorldTestEntity> CrateUnderTheStandingCreature() {
  QebPtr<physics_world_test::WorldTestEntity> pCrate = new physics_world_test::WorldTestEntity;
  pCrate->Place(TaskType_Crate, CollisionMask_SmallBox, 100.0f, -2.5f, 0);
  pCrate->SetCollisionActive(true);
  return pCrate;
}

}  // namespace

// A creature at rest on a crate it may collect, about to use any weapon on
// foot: its phantom, placed there for the shot, stands on the crate and
// stays on it while the simulation runs, whatever the weapon.
TEST(AIShotNodeGenerators, APhantomPlacedOnACrateStandsOnItWhateverTheWeapon) {
  for (const int32_t iEquip : {EquipEnum::kEquip_Bazooka, EquipEnum::kEquip_Grenade, EquipEnum::kEquip_Shotgun,
                               EquipEnum::kEquip_Dynamite}) {
    SCOPED_TRACE(EquipEnum::GetEquipName(iEquip));
    ai_shot_test::ShotWorld world(1, 1, 1, false, true);
    world.Place(0, 100.0f, 22.0f);
    world.Place(1, 400.0f, 12.0f);
    QebPtr<physics_world_test::WorldTestEntity> pCrate = CrateUnderTheStandingCreature();
    Planner p(world);
    AIShot shot;
    shot.Reset();
    shot.EquipID = iEquip;
    ASSERT_TRUE(p.man.ChooseLaunchNode(0, shot, 0, 1));
    p.man.PlacePhantomForShot(0, shot);
    AISimulationManager* pSims = AISimulationManager::GetInstance();
    Zarn* pPhantom = pSims->GetCurrentZarn(0);
    ASSERT_NE(pPhantom, nullptr);
    ASSERT_TRUE(pPhantom->IsSimulationCopy());
    EXPECT_TRUE(pPhantom->IsOnGround(true));
    const float fY = pPhantom->GetPosition().y;
    for (int k = 1; k <= 60; ++k) {
      pSims->SimulatePhysics(0);
      pSims->UpdateSimulation(0, static_cast<float>(k) / 60.0f);
    }
    EXPECT_NEAR(pPhantom->GetPosition().y, fY, 0.5f) << "fell through the crate";
    pCrate->SetCollisionActive(false);
  }
}

// A creature at rest on a crate it may collect (at rest it does not touch
// what it stands on) swings its bat from the crate: its phantom, placed
// there for the blow, stands on that crate, although it passes the crates
// it may collect as it moves. Every blow is struck, none hangs, and the
// enemy is reached.
TEST(AIShotNodeGenerators, ACreatureAtRestOnACrateItMayCollectSwingsItsBatFromIt) {
  ai_shot_test::ShotWorld world(1, 1, 1, false, true);
  // Ten units above the land, on a crate; the enemy level with it and in
  // reach.
  world.Place(0, 100.0f, 22.0f);
  Zarn* pEnemy = world.Place(1, 114.0f, 22.0f);
  QebPtr<physics_world_test::WorldTestEntity> pCrate = CrateUnderTheStandingCreature();
  ASSERT_EQ(pCrate->GetAlliance(), -1);
  Planner p(world);
  AINode& start = const_cast<AINode&>(*p.nodes.GetNode(0));
  start.m_ProximityFlags |= AINodeMan::kProx_Zarn;
  start.m_ProximityZarn = pEnemy->GetZarnIndex();
  std::vector<AIShotSimData> data;
  const std::vector<AIShot> shots = p.TestAll(EquipEnum::kEquip_BaseballBat, &data);
  EXPECT_EQ(p.man.GetMeleeBlowsUnswung(), 0u);
  EXPECT_EQ(p.man.GetGadgetFireHangs(), 0u);
  ASSERT_FALSE(shots.empty());
  bool bReached = false;
  for (const AIShotSimData& d : data)
    for (const AIShotSimData::Affected& a : d.m_Affected) bReached = bReached || a.m_pEntity == pEnemy;
  EXPECT_TRUE(bReached);
  pCrate->SetCollisionActive(false);
}

// A node's slam target names an entry of the target table (not a creature
// index): the candidate aims at that enemy where the table holds it, leaves
// from the slam's end on its side, at its hit time. A slam not marked valid
// or naming no entry gives no candidate.
TEST(AIShotNodeGenerators, ANodesSlamTargetAimsAtItsEntryOfTheTargetTable) {
  ai_shot_test::ShotWorld world(2, 2, 1, false, true);
  world.Place(0, 100.0f, 12.0f);
  world.Place(1, -300.0f, 12.0f);
  Zarn* pNear = world.Place(2, 400.0f, 12.0f);
  Zarn* pFar = world.Place(3, 700.0f, 12.0f);
  Planner p(world);
  ASSERT_EQ(p.man.GetNumTargets(), 2u);
  ASSERT_EQ(p.man.GetTargetZarn(0), pNear);
  ASSERT_EQ(p.man.GetTargetZarn(1), pFar);
  ASSERT_EQ(p.AddNode(160.0f, 12.0f), 1);
  // The search found slams from node 1: onto the far enemy (table entry 1)
  // and onto the near one (entry 0); then one past the table's entries and
  // one not valid.
  AINode& node = const_cast<AINode&>(*p.nodes.GetNode(1));
  ASSERT_EQ(node.m_ProximityZarn, -1);
  const struct {
    int32_t iTarget;
    float fEndX, fHitTime;
    int32_t iSide;
    uint8_t uValid;
  } kSlams[] = {{1, 680.0f, 1.5f, 1, 1}, {0, 420.0f, 0.75f, 0, 1}, {2, 500.0f, 1.0f, 1, 1}, {1, 680.0f, 1.5f, 1, 0}};
  for (const auto& slam : kSlams) {
    AINodeSlamTarget& t = node.m_SlamTargets[node.m_NumSlamTargets++];
    t.Reset();
    t.m_TargetId = slam.iTarget;
    t.m_Equip = EquipEnum::kEquip_BaseballBat;
    t.m_HitTime = slam.fHitTime;
    t.m_EndX = slam.fEndX;
    t.m_EndY = 12.0f;
    t.m_Side = slam.iSide;
    t.m_Valid = slam.uValid;
  }
  const std::vector<AIShot> shots = p.TestAll(EquipEnum::kEquip_BaseballBat);
  ASSERT_EQ(shots.size(), 2u);
  for (size_t i = 0; i < shots.size(); ++i) {
    const AIShot& s = shots[i];
    Zarn* pTarget = p.man.GetTargetZarn(static_cast<uint32_t>(kSlams[i].iTarget));
    EXPECT_EQ(s.uLaunchStartNode, 1);
    EXPECT_EQ(s.pTarget, pTarget);
    EXPECT_EQ(s.fTargetPos[0], pTarget->GetPosition().x);
    EXPECT_EQ(s.fLaunchPos[0], kSlams[i].fEndX);
    EXPECT_EQ(s.fLaunchPos[1], 12.0f);
    EXPECT_EQ(s.uFacing, kSlams[i].iSide);
    EXPECT_EQ(s.fSlamHitTime, kSlams[i].fHitTime);
  }
}

namespace {

// Flat land below y = 0 and a thin wall 60 high at x 200..210.
bool FlatLandAndWall(float x, float y) { return y < 0.0f || (x >= 200.0f && x <= 210.0f && y < 60.0f); }

void RaiseWall() {
  LandscapeCollisionMask::LandState land;
  land.pfnIsSolid = &FlatLandAndWall;
  land.pfnAnySolidIn = &ai_shot_test::NoLandIn;
  LandscapeCollisionMask::SetLandState(land);
}

// A shot scored by its node, fired from the start node (the acting creature
// at (100, 12)) but leaving from the given position.
AIShot NodeShot(int32_t iEquip, float fLaunchX, float fLaunchY) {
  AIShot s;
  s.Reset();
  s.EquipID = iEquip;
  s.uLaunchStartNode = 0;
  s.fLaunchPos[0] = fLaunchX;
  s.fLaunchPos[1] = fLaunchY;
  return s;
}

TEST(AIShotNodeScore, ALaunchPositionThatSeesATargetHiddenFromItsNodeGainsByTheTargetsDistance) {
  struct Case {
    const char* pszWhat;
    float fEnemyX, fLaunchX, fLaunchY;
    bool bNew;
  };
  // The wall hides an enemy beyond it from the node at (100, 12).
  const Case kCases[] = {
      {"far, seen over the wall", 400.0f, 100.0f, 200.0f, true},
      {"near, seen over the wall", 300.0f, 150.0f, 150.0f, true},
      {"seen from the node too", 180.0f, 100.0f, 200.0f, false},
      {"hidden from both", 400.0f, 100.0f, 30.0f, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.pszWhat);
    ai_shot_test::ShotWorld world(1, 1, 1);
    world.Place(0, 100.0f, 12.0f);
    world.Place(1, c.fEnemyX, 12.0f);
    Planner p(world);
    const AINodeScore& T = p.nodes.CurrentTweaks();
    ASSERT_GT(T[AINodeScore::kNewVisibleTargetDangerDist], 0.0f);
    // No sudden death here: the plain weight applies.
    ASSERT_LE(AINodeMan::GetSuddenDeathRisk(c.fLaunchY), 1e-9f);
    AIShot open = NodeShot(EquipEnum::kEquip_ZarnSelect, c.fLaunchX, c.fLaunchY);
    p.nodes.ScoreShotNode(open);
    RaiseWall();
    AIShot walled = NodeShot(EquipEnum::kEquip_ZarnSelect, c.fLaunchX, c.fLaunchY);
    p.nodes.ScoreShotNode(walled);
    const float d = std::hypot(c.fEnemyX - c.fLaunchX, 12.0f - c.fLaunchY);
    const float f = std::min(1.0f, d / T[AINodeScore::kNewVisibleTargetDangerDist]);
    const float fTerm = c.bNew ? T[AINodeScore::kNewVisibleTargetScore] * f : 0.0f;
    if (c.bNew) {
      EXPECT_NE(fTerm, 0.0f);
    }
    EXPECT_FLOAT_EQ(walled.NodeScoreDetails[AINodeScore::kNewVisibleTargetScore], fTerm);
    EXPECT_EQ(walled.NodeScoreDetails[AINodeScore::kNewVisibleTargetScore_SuddenDeath], 0.0f);
    // Seen from both ends without the wall: nothing new.
    EXPECT_EQ(open.NodeScoreDetails[AINodeScore::kNewVisibleTargetScore], 0.0f);
    EXPECT_FLOAT_EQ(walled.fScore - open.fScore, fTerm);
  }
}

TEST(AIShotNodeScore, ATeammateWhoCanSeeAnEnemyIsTheBetterCreatureToSelect) {
  for (const bool bWall : {false, true}) {
    SCOPED_TRACE(bWall ? "the wall hides the enemy from the first teammate" : "open land");
    // Both teammates are within sight range of the enemy, neither close.
    ai_shot_test::ShotWorld world(3, 1, 1);
    world.Place(0, 100.0f, 12.0f);
    world.Place(1, 180.0f, 12.0f);
    world.Place(2, 300.0f, 12.0f);
    world.Place(3, 700.0f, 12.0f);
    Planner p(world);
    if (bWall) RaiseWall();
    const std::vector<AIShot> shots = p.TestAll(EquipEnum::kEquip_ZarnSelect);
    ASSERT_EQ(shots.size(), 2u);
    ASSERT_EQ(shots[0].pTarget, world.m_pZarns->GetZarnEntity(1));
    ASSERT_EQ(shots[1].pTarget, world.m_pZarns->GetZarnEntity(2));
    const AINodeScore& T = p.nodes.CurrentTweaks();
    ASSERT_NE(T[AINodeScore::kZarnSelectTargetVisibleScore], 0.0f);
    EXPECT_FLOAT_EQ(shots[1].fScore - shots[0].fScore,
                    bWall ? T[AINodeScore::kZarnSelectTargetVisibleScore] : 0.0f);
  }
}

TEST(AIShotNodeScore, ATeleportDestinationCountsTheTeammatesAroundIt) {
  struct Case {
    const char* pszWhat;
    float fDestX;
    int iTeammates;
  };
  // Teammates at 500 and 530, the enemy at 700, the acting creature at 100.
  const Case kCases[] = {
      {"between both teammates", 515.0f, 2},
      {"beside one", 560.0f, 1},
      {"clear of both", 600.0f, 0},
      {"beside the enemy", 690.0f, 0},
      {"beside the acting creature", 110.0f, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.pszWhat);
    ai_shot_test::ShotWorld world(3, 1, 1);
    world.Place(0, 100.0f, 12.0f);
    world.Place(1, 500.0f, 12.0f);
    world.Place(2, 530.0f, 12.0f);
    world.Place(3, 700.0f, 12.0f);
    Planner p(world);
    const AINodeScore& T = p.nodes.CurrentTweaks();
    ASSERT_GT(T[AINodeScore::kCloseToTeammateDist], 30.0f);
    ASSERT_LT(T[AINodeScore::kCloseToTeammateDist], 60.0f);
    AIShot s = NodeShot(EquipEnum::kEquip_Teleport, 100.0f, 12.0f);
    s.fTargetPos[0] = c.fDestX;
    s.fTargetPos[1] = 12.0f;
    p.nodes.ScoreShotNode(s);
    EXPECT_FLOAT_EQ(s.NodeScoreDetails[AINodeScore::kCloseToTeammateScore],
                    static_cast<float>(c.iTeammates) * T[AINodeScore::kCloseToTeammateScore]);
  }
}

// Flat land below 0 and a plateau up to 200 between 400 and 1200.
bool TeleportPlateau(float x, float y) { return y < 0.0f || (x >= 400.0f && x <= 1200.0f && y < 200.0f); }
bool TeleportPlateauIn(const CollisionRect& r) {
  const float fLow = std::min(r.top, r.bottom);
  return fLow < 0.0f || (r.right >= 400.0f && r.left <= 1200.0f && fLow < 200.0f);
}

// A teleport goes where the landscape's own placement search finds room,
// only where sudden death is further off than where the creature stands,
// more than 80 away and above the water; the search never leaves the
// creature (or its phantom) moved, and the same seed finds the same place.
TEST(AIShotNodeScore, ATeleportGoesToAFreeSpotOfThePlacementSearchThatIsSaferFromTheRisingWater) {
  struct Case {
    const char* pszWhat;
    uint32_t uRise;    // the match's water rise setting
    float fWater;      // the water level
    bool bFound;
  };
  const Case kCases[] = {
      {"the water rises: up on the plateau", 2, -100.0f, true},
      {"no rising water: nowhere is safer", 0, -100.0f, false},
      {"the water nearly covers the plateau", 2, 195.0f, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.pszWhat);
    float afFirst[2] = {0.0f, 0.0f};
    for (int iRun = 0; iRun < 2; ++iRun) {
      ai_shot_test::ShotWorld world(2, 1, 1, false, true);
      LandscapeCollisionMask::LandState land;
      land.pfnIsSolid = &TeleportPlateau;
      land.pfnAnySolidIn = &TeleportPlateauIn;
      LandscapeCollisionMask::SetLandState(land);
      world.SetRisingWater(c.uRise, 50.0f, c.fWater);
      world.m_pRound->SetRoundTime(100.0f);
      QebPtr<LandscapeMan> pLand = new LandscapeMan;
      pLand->SetWorldBounds(-1500.0f, 1000.0f, 1500.0f, -500.0f);
      // On a ledge above the plain: only the plateau is further from the water.
      world.Place(0, 0.0f, 40.0f);
      world.Place(1, -600.0f, 12.0f);
      world.Place(2, -1200.0f, 12.0f);
      Planner p(world);
      Zarn* pMe = world.m_pZarns->GetZarnEntity(0);
      const CollisionVec2 before = pMe->GetLegacyPosition();
      Zarn* pPhantom = world.m_pSims->GetCurrentZarn(0);
      const CollisionVec2 phantomBefore = pPhantom != nullptr ? pPhantom->GetLegacyPosition() : before;
      QebLogicalRandomSeed(7);
      AIShotSimData d;
      d.Reset();
      d.m_SimID = 0;
      float afPoint[2] = {0.0f, 0.0f};
      EXPECT_EQ(!p.man.FindTeleportDestination(d, afPoint), c.bFound);
      EXPECT_EQ(pMe->GetLegacyPosition().x, before.x);
      EXPECT_EQ(pMe->GetLegacyPosition().y, before.y);
      if (pPhantom != nullptr) {
        EXPECT_EQ(pPhantom->GetLegacyPosition().x, phantomBefore.x);
        EXPECT_EQ(pPhantom->GetLegacyPosition().y, phantomBefore.y);
      }
      if (!c.bFound) continue;
      // On the plateau's top, free where it stands.
      EXPECT_GE(afPoint[0], 400.0f);
      EXPECT_LE(afPoint[0], 1200.0f);
      EXPECT_GT(afPoint[1], 200.0f);
      EXPECT_LT(afPoint[1], 240.0f);
      EXPECT_FALSE(TeleportPlateau(afPoint[0], afPoint[1]));
      EXPECT_LT(AINodeMan::GetSuddenDeathRisk(afPoint[1]), AINodeMan::GetSuddenDeathRisk(40.0f));
      if (iRun == 0) {
        afFirst[0] = afPoint[0];
        afFirst[1] = afPoint[1];
      } else {
        EXPECT_EQ(afPoint[0], afFirst[0]);
        EXPECT_EQ(afPoint[1], afFirst[1]);
      }
    }
  }
}

// Flat land below 0 and a slab of land two units thick at y 30..32 over
// x 600..700.
bool LandAndSlab(float x, float y) {
  return y < 0.0f || (x >= 600.0f && x <= 700.0f && y >= 30.0f && y <= 32.0f);
}
bool LandAndSlabIn(const CollisionRect& r) {
  const float fLow = std::min(r.top, r.bottom), fHigh = std::max(r.top, r.bottom);
  return fLow < 0.0f || (r.right >= 600.0f && r.left <= 700.0f && fLow <= 32.0f && fHigh >= 30.0f);
}

// A teleport's destination must be free for the phantom by its own
// physics: neither land anywhere in its shape (a slab between a few sample
// points counts) nor another creature.
TEST(AIShotNodeScore, ATeleportDestinationMustBeFreeForThePhantomsWholeShape) {
  ai_shot_test::ShotWorld world(1, 1, 1, false, true);
  LandscapeCollisionMask::LandState land;
  land.pfnIsSolid = &LandAndSlab;
  land.pfnAnySolidIn = &LandAndSlabIn;
  LandscapeCollisionMask::SetLandState(land);
  world.Place(0, 100.0f, 12.0f);
  world.Place(1, 400.0f, 12.0f);
  Planner p(world);
  Zarn* pPhantom = world.m_pSims->GetCurrentZarn(0);
  ASSERT_NE(pPhantom, nullptr);
  ASSERT_NE(pPhantom, world.m_pZarns->GetZarnEntity(0));
  const CollisionVec2 size = pPhantom->GetCollisionSize();
  ASSERT_GT(size.y, 8.0f);
  struct Case {
    const char* pszWhat;
    float x, y;
    bool bFree;
  };
  // The slab lies between the middle and the top of a creature centred
  // 7 units above it, where no row of a 3 x 3 sample of its box falls.
  const float fSlabY = 31.0f - size.y * 0.25f;
  const Case kCases[] = {
      {"in the open air", 250.0f, 60.0f, true},         {"in the land", 250.0f, -20.0f, false},
      {"on the enemy", 400.0f, 12.0f, false},           {"across the slab", 650.0f, fSlabY, false},
      {"above the slab", 650.0f, 33.0f + size.y, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.pszWhat);
    EXPECT_EQ(AIShotMan::IsPhantomFreeAt(pPhantom, c.x, c.y, size), c.bFree);
  }
}

bool AIShotNodeScoreBounds(CollisionRect& r) {
  r = {-2000.0f, 1500.0f, 2900.0f, -1000.0f};
  return true;
}

// The landscape bounds for the influence map while it lives.
struct WorldBounds {
  WorldBounds() { DestructibleEntity::SetWorldBoundsQuery(&AIShotNodeScoreBounds); }
  ~WorldBounds() { DestructibleEntity::SetWorldBoundsQuery(nullptr); }
};

TEST(AIShotNodeScore, ABlowTorchShotGainsByTheDensityOfTheLandItDigsInto) {
  ai_shot_test::ShotWorld world(1, 1, 1);
  world.Place(0, 100.0f, 12.0f);
  world.Place(1, 400.0f, 12.0f);
  Planner p(world);
  // The influence map over the world's land, fully worked out.
  if (Qebmo::GetInstance()->FindClass(CLSID_AIInfluenceMapCell) == nullptr)
    Qebmo::GetInstance()->RegisterClass(&AIInfluenceMapCell::c_class);
  const WorldBounds bounds;
  AIInfluenceMap& map = *world.m_pMap;
  map.Initialize();
  map.LogicUpdate(0.0f);
  map.MarkAllDirty();
  for (int i = 0; i < 1000 && (map.GetKind() != 0 || (map.GetPending() & 0xAEu) != 0); ++i)
    map.LogicUpdate(0.0f);
  const AINodeScore& T = p.nodes.CurrentTweaks();
  ASSERT_GT(T[AINodeScore::kDarksidingScore], 0.0f);
  struct Case {
    const char* pszWhat;
    float fLaunchY;
    bool bDense;
  };
  const Case kCases[] = {{"deep in the land", -300.0f, true}, {"in the open air", 500.0f, false}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.pszWhat);
    const float v =
        static_cast<float>(map.GetScoreAt(100.0f, c.fLaunchY, AIInfluenceMapCell::kScore_LandDensity));
    if (c.bDense) {
      EXPECT_GE(v, 90.0f);
    } else {
      EXPECT_EQ(v, 0.0f);
    }
    const float fTerm = T[AINodeScore::kDarksidingScore] * v * 0.01f;
    for (const int32_t iEquip : {EquipEnum::kEquip_BlowTorch, EquipEnum::kEquip_FullBlowTorch}) {
      AIShot dig = NodeShot(iEquip, 100.0f, c.fLaunchY);
      dig.bDigShot = 1;
      p.nodes.ScoreShotNode(dig);
      AIShot none = NodeShot(iEquip, 100.0f, c.fLaunchY);
      p.nodes.ScoreShotNode(none);
      EXPECT_FLOAT_EQ(dig.NodeScoreDetails[AINodeScore::kDarksidingScore], fTerm);
      // Stored either way; only a dig shot counts it.
      EXPECT_FLOAT_EQ(none.NodeScoreDetails[AINodeScore::kDarksidingScore], fTerm);
      EXPECT_FLOAT_EQ(dig.fScore - none.fScore, fTerm);
    }
  }
}

}  // namespace

namespace {

// A sentry gun's sight stops at the first creature on its line: an enemy
// behind another is out of sight; the creature placing it never blocks.
TEST(AIShotNodeGenerators, ASentryGunSeesNoEnemyBehindAnotherCreature) {
  struct Case {
    const char* pszWhat;
    float fFirstX, fSecondX;
    float fWeights;
  };
  const Case kCases[] = {
      {"one enemy behind the other", 250.0f, 400.0f, 1.5f},
      {"on either side", 250.0f, -50.0f, 2.5f},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.pszWhat);
    ai_shot_test::ShotWorld world(1, 2, 1);
    // Stood where a physics step would have left them.
    world.Place(0, 100.0f, 12.0f)->SaveLastMotion();
    world.Place(1, c.fFirstX, 12.0f)->SaveLastMotion();
    world.Place(2, c.fSecondX, 12.0f)->SaveLastMotion();
    Planner p(world);
    const float w = p.man.CurrentTweaks().SentryGunScore;
    ASSERT_GT(w, 0.0f);
    const std::vector<AIShot> shots = p.TestAll(EquipEnum::kEquip_SentryGun);
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_FLOAT_EQ(shots[0].Score.SentryGunScore, c.fWeights * w);
  }
}

}  // namespace


// Every strike the computer plans with (the laser strike and each bomb
// drop of the equipment table the planner can test) hurts the creature
// under its target in its simulation and never the shooter; those it
// fires from the phantom's hand run to their end there, none given up as
// hanged (the donkeys and the bunker buster are scored from their
// explosion alone).
TEST(AIShotNodeGenerators, EveryStrikeThePlannerFiresCompletesInItsSimulation) {
  std::vector<int32_t> strikes = {EquipEnum::kEquip_VEVEvivud};
  for (int32_t i = 0; i < EquipEnum::kEquip_Max; ++i)
    if (EquipEnum::GetGadgetType(i) == GadgetMan::kGadget_BombDrop && AIShotMan::IsTestableEquip(i))
      strikes.push_back(i);

  // The air strike, carpet bomb, demon strike, bunker buster and donkeys.
  ASSERT_GE(strikes.size(), 7u);
  const std::set<int32_t> kFiredFromTheHand = {EquipEnum::kEquip_AirStrike, EquipEnum::kEquip_CarpetBomb,
                                               EquipEnum::kEquip_VEVEvivud, EquipEnum::kEquip_DemonStrike};
  for (const int32_t iEquip : strikes) {
    SCOPED_TRACE(EquipEnum::GetEquipName(iEquip));
    const bool bFired = kFiredFromTheHand.count(iEquip) != 0;
    ai_shot_test::ShotWorld world(1, 2, 1, false, true);
    // The shooter stands well beyond the reach of a carpet's bombs, which
    // hop at random along the land.
    world.Place(0, -200.0f, 12.0f);
    world.Place(1, 400.0f, 12.0f);
    world.Place(2, 800.0f, 12.0f);
    QebPtr<PayloadMan> pPayloads = new PayloadMan;
    // The round's shared numbers, which the simulated payloads draw from
    // (a carpet bomb's hops among them), as a match's start draws them.
    {
      const TaskManager::LogicalUpdateScope logical;
      pPayloads->Initialize();
    }
    Planner p(world);
    FireTraces().clear();
    const AIDebug::TraceHook pOld = AIDebug::SetTraceHook(&FireTraceSink);
    std::vector<AIShotSimData> records;
    const std::vector<AIShot> shots = p.TestAll(iEquip, &records);
    AIDebug::SetTraceHook(pOld);
    ASSERT_EQ(records.size(), shots.size());
    std::set<uint32_t> targets;
    for (size_t i = 0; i < shots.size(); ++i) {
      const uint32_t uTarget = shots[i].fTargetPos[0] < 600.0f ? 1u : 2u;
      SCOPED_TRACE(uTarget);
      targets.insert(uTarget);
      EXPECT_GT(DamageTo(records[i], world.m_pZarns->GetZarnEntity(uTarget)), 0.0f);
      EXPECT_EQ(DamageTo(records[i], world.m_pZarns->GetZarnEntity(0)), 0.0f);
    }
    EXPECT_EQ(targets.size(), 2u);
    if (!bFired) {
      EXPECT_EQ(p.man.GetGadgetFireTests(), 0u);
      continue;
    }
    // Two candidates over each of the two targets, each fired once.
    ASSERT_EQ(shots.size(), 4u);
    EXPECT_EQ(p.man.GetGadgetFireTests(), 4u);
    EXPECT_EQ(p.man.GetGadgetFireHangs(), 0u);
    for (const std::string& strLine : FireTraces()) EXPECT_EQ(strLine.find("hanged"), std::string::npos) << strLine;
    const GadgetMan* pGadgets = world.m_pSims->GetSimGadgetMan(0);
    ASSERT_NE(pGadgets, nullptr);
    ASSERT_NE(pGadgets->GetCurrentGadget(), nullptr);
    EXPECT_EQ(pGadgets->GetCurrentGadget()->GetWatcher(), nullptr);
  }
}

// The laser strike in the simulation: the satellite arrives at once, the
// select fires it, its beam hurts the creature under the target with the
// strike's damage (noted against the live creature, which keeps its
// health) and never the shooter, and the satellite leaves within the
// completion steps.
TEST(AIShotNodeGenerators, ALaserStrikeFiresInTheSimulationHurtsItsTargetAndCompletes) {
  ai_shot_test::ShotWorld world(1, 1, 1, false, true);
  world.Place(0, 100.0f, 12.0f);
  world.Place(1, 400.0f, 12.0f);
  Planner p(world);
  AIShotSimData d;
  AIShot s;
  ASSERT_FALSE(p.StartFirst(EquipEnum::kEquip_VEVEvivud, d, s));
  EXPECT_EQ(s.fTargetPos[0], 400.0f);
  EXPECT_EQ(p.man.GetGadgetFireTests(), 1u);
  EXPECT_EQ(p.man.GetGadgetFireHangs(), 0u);
  EXPECT_TRUE(p.man.GetSimulationWatcher().HasResponded());
  EXPECT_TRUE(p.man.GetSimulationWatcher().HasCompleted());
  uint32_t uObjectDamage = 0;
  ASSERT_EQ(QebScript::ToNumber(EquipData::GetDatum(EquipEnum::kEquip_VEVEvivud), "Gadget.ObjectDamage", uObjectDamage),
            S_OK);
  ASSERT_GT(uObjectDamage, 0u);
  const float fObjectDamage = static_cast<float>(uObjectDamage);
  Zarn* pEnemy = world.m_pZarns->GetZarnEntity(1);
  EXPECT_EQ(DamageTo(d, pEnemy), fObjectDamage);
  EXPECT_EQ(DamageTo(d, world.m_pZarns->GetZarnEntity(0)), 0.0f);
  EXPECT_EQ(pEnemy->GetHealth(), 100);
  EXPECT_FALSE(pEnemy->HasPendingDamage());
  // The test is complete with the strike; scored on the beam's damage.
  EXPECT_TRUE(p.man.UpdateShotTest(EquipEnum::kEquip_VEVEvivud, d, s));
  p.man.ScoreShot(d, s, false);
  EXPECT_GT(s.Score.ZarnDamageScore, 0.0f);
}
