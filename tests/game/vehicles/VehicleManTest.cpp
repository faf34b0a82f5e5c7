// The vehicle pool in the program's headless round: 54 parked vehicles, the
// MatchSpec's vehicles taken from it, the parts, the damage they gather and
// the vehicle's answers to it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "game/app/GameOptions.h"
#include "game/audio/BaseSound.h"
#include "game/audio/CommentaryMan.h"
#include "game/audio/SoundMan.h"
#include "game/creatures/BaseZarnPlacerLogic.h"
#include "game/creatures/Zarn.h"
#include "game/creatures/ZarnMan.h"
#include "game/creatures/ZarnPoser.h"
#include "game/creatures/ZarnSpeechMan.h"
#include "game/creatures/ZarnState.h"
#include "game/effects/GibletMan.h"
#include "game/equipment/ExplosionDesc.h"
#include "game/equipment/ExplosionMan.h"
#include "game/equipment/MissilePayload.h"
#include "game/equipment/PayloadEnum.h"
#include "game/equipment/PayloadMan.h"
#include "game/gadgets/GadgetMan.h"
#include "game/gadgets/GadgetParams.h"
#include "game/match/ActivityMan.h"
#include "game/match/BaseTurnEnder.h"
#include "game/match/BaseTurnStats.h"
#include "game/match/TurnLogic.h"
#include "game/matchspec/MatchSpec.h"
#include "game/matchspec/MatchSpecDebug.h"
#include "game/progression/StatsMan.h"
#include "game/render/CameraMan.h"
#include "game/render/PostEffectDesc.h"
#include "game/render/PostProcessor.h"
#include "game/tasktree/GameUnit.h"
#include "game/tasktree/TaskMan.h"
#include "game/tasktree/TickSums.h"
#include "game/teams/TeamLogic.h"
#include "game/vehicles/BaseVehicle.h"
#include "game/vehicles/CraftingRecipe.h"
#include "game/vehicles/CraftingTask.h"
#include "game/vehicles/VehicleData.h"
#include "game/vehicles/VehicleMan.h"
#include "game/vehicles/VehiclePart.h"
#include "game/world/PhysicsMan.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/qebscript/DatumAccess.h"
#include "qeb/qebscript/Spool.h"
#include "qeb/xbase/Qebmo.h"
#include "qeb/xsound/XSoundInstance.h"
#include "tests/game/equipment/EquipTestSupport.h"
#include "tests/game/match/MatchFlowTestSupport.h"
#include "tests/game/vehicles/VehicleTestSupport.h"
#include "tests/support/SummedBytes.h"

// A part that moves under physics, as the walking and hover parts do.
inline constexpr GUID CLSID_VehicleManTestPhysicalPart = {
    0x7A61D0E2, 0x4B3C, 0x4F58, {0x9E, 0x21, 0x0C, 0x55, 0x6B, 0x90, 0x3D, 0x14}};
class VehicleManTestPhysicalPart : public VehiclePart {
  QEB_DECLARE_CLASS_RECORD(VehicleManTestPhysicalPart, XEntityClass)

 public:
  bool GetIsDummy() override { return false; }
};
static const QebClassInfo s_VehicleManTestPhysicalPartInfo = {
    "VehicleManTestPhysicalPart", 0, sizeof(VehicleManTestPhysicalPart), &CLSID_VehicleManTestPhysicalPart,
    &g_GameUnit, 0, 0, 0, nullptr, nullptr};
XEntityClass VehicleManTestPhysicalPart::c_class(&s_VehicleManTestPhysicalPartInfo, &VehiclePart::c_class,
                                                 &QebCreateTracked<VehicleManTestPhysicalPart>, kCategoryEntity,
                                                 nullptr);

namespace {

using namespace matchflow_test;

// Text keys of a kind's tree set for a while: a key the tree holds (its own
// or the shared defaults') takes the value and gets its own back; a key it
// lacks is added and removed again.
class KindKeys {
 public:
  KindKeys(QebScript::Datum* pTree, std::initializer_list<std::pair<const char*, const char*>> keys)
      : m_pTree(pTree) {
    for (const auto& k : keys) {
      if (QebScript::Datum* p = pTree->Find(k.first); p != nullptr) {
        m_Held.push_back({p, p->GetValueText()});
        p->SetValueText(k.second);
      } else {
        pTree->Insert(k.first, k.second);
        m_Added.push_back(k.first);
      }
    }
  }
  ~KindKeys() { Restore(); }
  void Restore() {
    for (const auto& h : m_Held) h.first->SetValueText(h.second.c_str());
    for (const char* psz : m_Added) m_pTree->RemoveChild(psz);
    m_Held.clear();
    m_Added.clear();
  }

 private:
  QebScript::Datum* m_pTree;
  std::vector<std::pair<QebScript::Datum*, std::string>> m_Held;
  std::vector<const char*> m_Added;
};

struct VehicleManTestSpec {
  int32_t iKind;
  float x, y;
  uint32_t uHealth;
};

class VehicleManTest : public OpenRoundTest {
 protected:
  void StartWith(const std::vector<VehicleManTestSpec>& vehicles) {
    equiptest::MountScripts();
    Start(SpecOptions(), [&] {
      MatchSpec::SetNumVehicles(static_cast<uint32_t>(vehicles.size()));
      for (uint32_t i = 0; i < vehicles.size(); ++i) {
        MatchSpec::SetVehicleID(i, static_cast<uint32_t>(vehicles[i].iKind));
        MatchSpec::SetVehiclePosition(i, XVector2f{vehicles[i].x, vehicles[i].y});
        MatchSpec::SetVehicleFacing(i, kFacing_Right);
        MatchSpec::SetVehicleHealth(i, vehicles[i].uHealth);
        MatchSpec::SetVehicleMaxHealth(i, 0);
      }
    });
    m_pMan = VehicleMan::GetInstance();
    ASSERT_NE(m_pMan, nullptr);
  }
  TurnLogic* Turn() const { return static_cast<TurnLogic*>(m_pRound->GetTurnLogic()); }
  bool ToTurn() { return TickUntil([&] { return Turn()->GetMainState() == TurnLogic::kMainState_InTurn; }); }
  BaseVehicle* Placed(int32_t iKind, int32_t n = 0) const {
    for (int32_t k = 0; k < VehicleMan::kVehiclesPerKind; ++k) {
      BaseVehicle* p = m_pMan->GetVehicle((iKind - 1) * VehicleMan::kVehiclesPerKind + k);
      if (p->IsInPlay(false, false) && n-- == 0) return p;
    }
    return nullptr;
  }
  static Zarn* CurrentZarn() { return ZarnMan::GetInstance()->GetCurrentZarnEntity(); }

  VehicleMan* m_pMan = nullptr;
};

TEST_F(VehicleManTest, AnEmptySpecStillBuildsFiftyFourParkedVehiclesSixOfEachKind) {
  StartWith({});
  for (int32_t i = 0; i < VehicleMan::kMaxVehiclesCreated; ++i) {
    BaseVehicle* p = m_pMan->GetVehicle(i);
    ASSERT_NE(p, nullptr) << i;
    EXPECT_EQ(p->GetVehicleIndex(), i);
    EXPECT_EQ(p->GetVehicleID(), i / 6 + 1);
    EXPECT_EQ(m_pMan->GetVehicleIDAt(i), i / 6 + 1);
    EXPECT_FALSE(p->IsInPlay(false, false)) << i;
    // The tank and the car run on four parts; the other kinds on one.
    const bool bTracked = p->GetVehicleID() == kVehicle_Tank || p->GetVehicleID() == kVehicle_BrumballCar;
    EXPECT_EQ(p->GetNumParts(), bTracked ? 4u : 1u) << i;
  }
  EXPECT_EQ(m_pMan->CountVehiclesInPlay(), 0);
  EXPECT_EQ(m_pMan->FindVehicleOfKind(kVehicle_BrumballCar, false)->GetVehicleIndex(), 48);
  EXPECT_EQ(m_pMan->FindVehicleOfKind(kVehicle_Tank, true), nullptr);
  EXPECT_EQ(m_pMan->GetVehicleIDAt(-1), kVehicle_None);
  EXPECT_FALSE(m_Asserts.HasExpression("OUT-OF-BOUNDS vehicle index"));
  // Indices outside the pool are reported and answer nothing.
  EXPECT_EQ(m_pMan->GetVehicle(54), nullptr);
  EXPECT_EQ(m_pMan->GetVehicle(-1), nullptr);
  EXPECT_FALSE(m_pMan->ScheduleVehicleDeath(54));
  EXPECT_TRUE(m_Asserts.HasExpression("OUT-OF-BOUNDS vehicle index"));
  // Without AI simulations a simulation id sees the real vehicle (the
  // phantoms are the AI's tests').
  EXPECT_EQ(m_pMan->GetVehicle(5, 2), m_pMan->GetVehicle(5));
  // The kinds' class ids, and none outside 1..9.
  GUID clsid;
  EXPECT_TRUE(VehicleMan::GetVehicleClassID(kVehicle_Tank, clsid));
  EXPECT_EQ(clsid.Data1, 0xEEC5ECFDu);
  EXPECT_TRUE(VehicleMan::GetVehicleClassID(kVehicle_BrumballCar, clsid));
  EXPECT_EQ(clsid.Data1, 0xDFCE50D3u);
  EXPECT_FALSE(VehicleMan::GetVehicleClassID(kVehicle_None, clsid));
  EXPECT_FALSE(VehicleMan::GetVehicleClassID(kVehicleTypeCount, clsid));
}

// A parked vehicle and its parts keep their per-tick checksum hashes while
// they rest, and every way the round reaches a parked vehicle marks what it
// writes: the turn hooks the pool runs over every vehicle, damage and a
// move. After each, the kept hashes give the fresh state's hash and the
// check finds no write behind them.
TEST_F(VehicleManTest, ParkedVehiclesKeepTheirTickSumHashesAndEachWriteToThemMarksIt) {
  StartWith({});
  for (int i = 0; i < 2; ++i) m_pHarness->Tick();
  std::vector<BaseVehicle*> parked;
  for (int32_t i = 0; i < VehicleMan::kMaxVehiclesCreated; ++i) {
    BaseVehicle* p = m_pMan->GetVehicle(i);
    ASSERT_NE(p, nullptr);
    ASSERT_FALSE(p->IsInPlay(false, false)) << i;
    EXPECT_TRUE(p->KeepsDataWhileResting()) << i;
    for (uint32_t u = 0; u < p->GetNumParts(); ++u) EXPECT_TRUE(p->GetPart(u)->KeepsDataWhileResting()) << i;
    parked.push_back(p);
  }
  // Each vehicle's subtree (the vehicle and its parts) hashed on its own:
  // the kept hashes must give the fresh hash of every vehicle after each
  // write, and the writes must have changed some.
  uint32_t uTick = 100;
  for (BaseVehicle* p : parked) TickSums::KeptStateHash(uTick, p);
  auto Expect = [&](const std::string& strWhat, const std::function<void()>& write) {
    ++uTick;
    std::vector<uint32_t> before;
    for (BaseVehicle* p : parked) before.push_back(TickSums::StateHash(uTick, p));
    write();
    uint32_t uChanged = 0;
    for (size_t i = 0; i < parked.size(); ++i) {
      const uint32_t uFresh = TickSums::StateHash(uTick, parked[i]);
      if (uFresh != before[i]) ++uChanged;
      EXPECT_EQ(TickSums::KeptStateHash(uTick, parked[i]), uFresh)
          << strWhat << ": " << VehicleEnum::GetName(parked[i]->GetVehicleID()) << " " << i;
    }
    EXPECT_GT(uChanged, 0u) << strWhat << ": nothing written";
  };
  // The pool's hooks, over every vehicle.
  Expect("turn start", [&] { m_pMan->OnTurnStart(); });
  Expect("turn end", [&] { m_pMan->OnTurnEnd(); });
  Expect("reset after the turn", [&] { m_pMan->ResetVehiclesAfterTurn(); });
  Expect("frozen", [&] { m_pMan->FreezeAllVehicles(); });
  // What reaches one parked vehicle of each kind.
  for (int32_t iKind = kVehicle_Tank; iKind < kVehicleTypeCount; ++iKind) {
    BaseVehicle* p = m_pMan->GetVehicle((iKind - 1) * VehicleMan::kVehiclesPerKind);
    const std::string strKind = VehicleEnum::GetName(iKind);
    Expect(strKind + " damaged", [&] { p->TakeDamage(7, 0, -1); });
    Expect(strKind + ", a part hit", [&] { p->GetPart(0)->TakeDamage(9, 0, -1); });
    Expect(strKind + " moved", [&] { p->SetPositionXY(123.0f + static_cast<float>(iKind), 45.0f); });
    Expect(strKind + " turned", [&] {
      p->SetFacing(p->GetFacingDir() == BaseVehicle::kFacing_Left ? BaseVehicle::kFacing_Right
                                                                  : BaseVehicle::kFacing_Left);
    });
  }
}

// The pool sets every vehicle up from the shipped data without one report of
// a missing entry (each report is a line of the program's start-up log):
// the shared defaults name every key a kind may leave out, empty where a
// kind has no sound, giblets or particles.
TEST_F(VehicleManTest, EveryPooledVehicleSetsUpFromTheShippedDataWithoutReportingAMissingEntry) {
  QebScript::Spool::HoldForwarding();
  StartWith({{kVehicle_Tank, 0.0f, 50.0f, 0}, {kVehicle_Helicopter, 200.0f, 50.0f, 0},
             {kVehicle_Mech, 400.0f, 50.0f, 0}, {kVehicle_BrumballCar, 600.0f, 50.0f, 0},
             {kVehicle_StaticSniper, 800.0f, 50.0f, 0}});
  for (int i = 0; i < 2; ++i) m_pHarness->Tick();
  const std::string strHeld = QebScript::Spool::ReleaseForwarding().c_str();
  ASSERT_NE(m_pMan, nullptr);
  EXPECT_EQ(m_pMan->CountVehiclesInPlay(), 5);
  for (int32_t iKind = kVehicle_Tank; iKind < kVehicleTypeCount; ++iKind) {
    const std::string strKind = std::string("in '") + VehicleEnum::GetName(iKind) + "'";
    EXPECT_EQ(strHeld.find(strKind), std::string::npos) << strHeld;
  }
}

TEST_F(VehicleManTest, SevenTanksPlaceSixAndStopAtTheSeventhWithTheirHealth) {
  std::vector<VehicleManTestSpec> spec;
  const uint32_t kHealth[6] = {0, 60, 500, 150, 1, 149};
  for (int i = 0; i < 6; ++i) spec.push_back({kVehicle_Tank, 100.0f * static_cast<float>(i), 50.0f, kHealth[i]});
  spec.push_back({kVehicle_Tank, 700.0f, 50.0f, 0});
  spec.push_back({kVehicle_StaticMortar, 800.0f, 50.0f, 0});  // after the stop: not placed
  StartWith(spec);
  EXPECT_EQ(m_pMan->CountVehiclesInPlay(), 6);
  EXPECT_EQ(m_pMan->CountVehiclesInPlayByMobility(true), 6);
  EXPECT_EQ(m_pMan->CountVehiclesInPlayByMobility(false), 0);
  EXPECT_TRUE(m_Asserts.HasExpression("false"));
  // Health 0 or above the kind's maximum (150 for the tank) starts full.
  const int32_t kExpected[6] = {150, 60, 150, 150, 1, 149};
  for (int32_t i = 0; i < 6; ++i) {
    BaseVehicle* p = m_pMan->GetVehicle(i);
    EXPECT_TRUE(p->IsInPlay(false, false));
    EXPECT_EQ(p->GetMaxHealth(), 150);
    EXPECT_EQ(p->GetHealth(), kExpected[i]) << i;
    EXPECT_FLOAT_EQ(p->GetPosition().x, 100.0f * static_cast<float>(i));
    EXPECT_FALSE(p->IsSettling());
  }
  EXPECT_EQ(m_pMan->FindVehicleOfKind(kVehicle_Tank, false), nullptr);
  EXPECT_EQ(m_pMan->FindVehicleOfKind(kVehicle_StaticMortar, true), nullptr);
}

TEST_F(VehicleManTest, TheVehicleToEnterIsTheNearestAheadBeforeANearerOneBehind) {
  StartWith({{kVehicle_Tank, 30.0f, 0.0f, 0}, {kVehicle_Helicopter, -10.0f, 0.0f, 0}, {kVehicle_Mech, 200.0f, 0.0f, 0}});
  BaseVehicle* pTank = Placed(kVehicle_Tank);
  BaseVehicle* pHeli = Placed(kVehicle_Helicopter);
  ASSERT_NE(pTank, nullptr);
  ASSERT_NE(pHeli, nullptr);
  EXPECT_EQ(m_pMan->FindVehicleToEnter({0.0f, 0.0f}, 1), pTank);
  EXPECT_EQ(m_pMan->FindVehicleToEnter({0.0f, 0.0f}, 0), pHeli);
  // Facing right with nothing ahead in reach: the one behind.
  EXPECT_EQ(m_pMan->FindVehicleToEnter({35.0f, 0.0f}, 1), pTank);
  EXPECT_EQ(m_pMan->FindVehicleToEnter({100.0f, 0.0f}, 1), nullptr);
}

TEST_F(VehicleManTest, PartsAnswerForTheirVehicleInCollisionQuestions) {
  // Helicopters: one part each.
  StartWith({{kVehicle_Helicopter, 0.0f, 0.0f, 0}, {kVehicle_Helicopter, 300.0f, 0.0f, 0}});
  BaseVehicle* pA = Placed(kVehicle_Helicopter, 0);
  BaseVehicle* pB = Placed(kVehicle_Helicopter, 1);
  VehiclePart* pPartA = pA->GetPart(0);
  EXPECT_EQ(pPartA->GetCollisionIDCount(), 1);
  EXPECT_EQ(pPartA->GetCollisionID(0), pPartA->GetPhysicsData().m_CollisionID);
  EXPECT_EQ(pPartA->GetCollisionID(1), -1);
  EXPECT_TRUE(m_Asserts.HasExpression("[VehiclePart::GetCollisionID] Out-of-bounds index provided"));
  EXPECT_EQ(m_pMan->GetVehicleOfPart(pPartA->GetCollisionID(0)), pA->GetVehicleIndex());
  // A second part: its ids follow the first's, in part order.
  VehiclePart* pSecond = pA->AddPart(CLSID_VehiclePart, TaskType_Vehicle, 7, 20.0f, 0.0f);
  ASSERT_NE(pSecond, nullptr);
  EXPECT_EQ(pPartA->GetCollisionIDCount(), 2);
  EXPECT_EQ(pPartA->GetCollisionID(1), pSecond->GetCollisionID(0));
  EXPECT_EQ(pSecond->GetCollisionID(1), pPartA->GetCollisionID(0));
  EXPECT_EQ(pSecond->GetVehicleIndex(), pA->GetVehicleIndex());
  // Two parts of one vehicle never collide; two vehicles do, unless either
  // one's ignore timer runs.
  VehiclePart* pPartB = pB->GetPart(0);
  EXPECT_TRUE(pPartA->IgnoresCollisionWith(pSecond));
  EXPECT_FALSE(pPartA->IgnoresCollisionWith(pPartB));
  pB->StartCollisionIgnore(0.5f);
  EXPECT_TRUE(pPartA->IgnoresCollisionWith(pPartB));
  EXPECT_TRUE(pPartB->IgnoresCollisionWith(pPartA));
  // The timer runs out with the logical time.
  for (int i = 0; i < 40; ++i) m_pHarness->Tick();
  EXPECT_FALSE(pPartA->IgnoresCollisionWith(pPartB));
  // A part's team is its vehicle's: none while empty.
  EXPECT_EQ(pPartA->GetTeamIndex(), -1);
}

TEST_F(VehicleManTest, DirectDamageOnAPartBecomesOneExplosionOfTheVehicleAndThePartKeepsItsHealth) {
  StartWith({{kVehicle_Helicopter, 0.0f, 0.0f, 0}});
  BaseVehicle* p = Placed(kVehicle_Helicopter);
  VehiclePart* pPart = p->GetPart(0);
  const int32_t iPartHealth = pPart->GetHealth();
  EXPECT_TRUE(pPart->TakeDamage(30, 0, -1));
  const BaseVehicle::Data& d = p->GetVehicleData();
  EXPECT_FLOAT_EQ(d.m_ExplosionWeights[0], 30.0f);
  EXPECT_FLOAT_EQ(d.m_Explosions[0].m_ShockDamageMax, 30.0f);
  EXPECT_FLOAT_EQ(d.m_Explosions[0].m_X, pPart->GetLegacyPosition().x);
  EXPECT_FLOAT_EQ(d.m_Explosions[0].m_Y, pPart->GetLegacyPosition().y);
  EXPECT_FLOAT_EQ(d.m_ExplosionWeights[1], 0.0f);
  EXPECT_EQ(pPart->GetHealth(), iPartHealth);
  m_pHarness->Tick();
  EXPECT_EQ(p->GetTotalPendingDamage(), 30);
  EXPECT_EQ(pPart->GetTotalPendingDamage(), 0);
  EXPECT_FLOAT_EQ(p->GetVehicleData().m_ExplosionWeights[0], 0.0f);
}

// Inside a simulation a part's direct damage goes to the simulation's
// damage note with the part and the whole damage at the part, stamped with
// the simulation; the vehicle counts nothing and keeps its health.
struct NotedPartDamage {
  int iCalls = 0;
  PhysicsEntity* pEntity = nullptr;
  ExplosionDesc damage;
};
NotedPartDamage& PartDamageNotes() {
  static NotedPartDamage s;
  return s;
}
void NotePartDamage(PhysicsEntity* pEntity, const ExplosionDesc& damage) {
  NotedPartDamage& n = PartDamageNotes();
  ++n.iCalls;
  n.pEntity = pEntity;
  n.damage = damage;
}

TEST_F(VehicleManTest, DirectDamageOnAPartInASimulationIsOnlyNotedForTheSimulation) {
  StartWith({{kVehicle_Helicopter, 0.0f, 0.0f, 0}});
  BaseVehicle* p = Placed(kVehicle_Helicopter);
  VehiclePart* pPart = p->GetPart(0);
  const PhysicsEntity::SimulationDamageHook pOld = PhysicsEntity::GetSimulationDamageHook();
  for (const bool bHook : {true, false}) {
    SCOPED_TRACE(bHook ? "with a note" : "without one");
    PartDamageNotes() = NotedPartDamage{};
    PhysicsEntity::SetSimulationDamageHook(bHook ? &NotePartDamage : nullptr);
    EXPECT_FALSE(pPart->TakeDamage(30, 0, 2));
    const NotedPartDamage& n = PartDamageNotes();
    if (bHook) {
      ASSERT_EQ(n.iCalls, 1);
      EXPECT_EQ(n.pEntity, pPart);
      EXPECT_EQ(n.damage.m_SimulationID, 2);
      EXPECT_FLOAT_EQ(n.damage.m_X, pPart->GetLegacyPosition().x);
      EXPECT_FLOAT_EQ(n.damage.m_Y, pPart->GetLegacyPosition().y);
      EXPECT_FLOAT_EQ(n.damage.GetShockDamageAt(0.0f), 30.0f);
    } else {
      EXPECT_EQ(n.iCalls, 0);
    }
    EXPECT_FLOAT_EQ(p->GetVehicleData().m_ExplosionWeights[0], 0.0f);
    m_pHarness->Tick();
    EXPECT_EQ(p->GetTotalPendingDamage(), 0);
  }
  PhysicsEntity::SetSimulationDamageHook(pOld);
}

// A blast at the origin that only hurts: up to 50 within 100 units, no push.
ExplosionDesc VehicleManTestBlast() {
  ExplosionDesc blast(0.0f, 0.0f);
  blast.m_ShockRangeMin = 0.0f;
  blast.m_ShockRangeMax = 100.0f;
  blast.m_ShockDamageMin = 0.0f;
  blast.m_ShockDamageMax = 50.0f;
  blast.m_PushForceMin = blast.m_PushForceMax = 0.0f;
  blast.SetSimulationID(-1);
  blast.CalculateRange();
  return blast;
}

TEST_F(VehicleManTest, OneExplosionOverTwoPartsDamagesTheVehicleOnceByTheLargerHit) {
  StartWith({{kVehicle_Helicopter, 0.0f, 0.0f, 0}});
  BaseVehicle* p = Placed(kVehicle_Helicopter);
  VehiclePart* pNear = p->GetPart(0);
  VehiclePart* pFar = p->AddPart(CLSID_VehiclePart, TaskType_Vehicle, 9, 30.0f, 0.0f);
  ASSERT_NE(pFar, nullptr);
  p->SetPositionXY(0.0f, 0.0f);
  const ExplosionDesc blast = VehicleManTestBlast();
  ASSERT_TRUE(blast.HasHandle());
  const float fNear = blast.GetShockDamageAt(pNear->GetDistanceSqTo({0.0f, 0.0f}));
  const float fFar = blast.GetShockDamageAt(pFar->GetDistanceSqTo({0.0f, 0.0f}));
  ASSERT_GT(fNear, fFar);
  // The weaker hit first, then the stronger one replaces it; another
  // weaker one changes nothing.
  p->AccumulateExplosion(pFar, blast);
  p->AccumulateExplosion(pNear, blast);
  p->AccumulateExplosion(pFar, blast);
  const BaseVehicle::Data& d = p->GetVehicleData();
  EXPECT_FLOAT_EQ(d.m_ExplosionWeights[0], fNear);
  EXPECT_FLOAT_EQ(d.m_ExplosionWeights[1], 0.0f);
  m_pHarness->Tick();
  EXPECT_EQ(p->GetTotalPendingDamage(), static_cast<int32_t>(std::floor(fNear + 0.5f)));
}

// What the per-tick checksums read of the vehicle's block (TickSums::Summing)
// leaves out the gathered explosions' entries past the first empty one and
// the hit history's free records, and nothing a rule reads.
TEST_F(VehicleManTest, TheSummedBlockLeavesOutOnlyEntriesNoRuleReads) {
  StartWith({{kVehicle_Helicopter, 0.0f, 0.0f, 0}});
  BaseVehicle* p = Placed(kVehicle_Helicopter);
  const ExplosionDesc blast = VehicleManTestBlast();
  ASSERT_TRUE(blast.HasHandle());
  p->AccumulateExplosion(p->GetPart(0), blast);
  auto& d = const_cast<BaseVehicle::Data&>(p->GetVehicleData());
  ASSERT_FALSE(BaseVehicle::IsEmptyExplosion(d, 0));
  ASSERT_TRUE(BaseVehicle::IsEmptyExplosion(d, 1));
  d.m_HitHistory.m_Records[0].m_Group = 17;
  const uint32_t uSize = p->GetDataSize();
  const auto summed = [p] { return test_support::SummedBytes(*p); };
  const BaseVehicle::Data kGood = d;
  const std::vector<uint8_t> kSummed = summed();
  EXPECT_LT(kSummed.size(), uSize);
  // A snapshot keeps the whole block.
  std::vector<uint8_t> whole(uSize);
  EXPECT_EQ(p->SaveData(whole.data()), uSize);
  struct Case {
    const char* pszWhat;
    void (*pfnChange)(BaseVehicle::Data&);
    bool bSame;
  };
  const Case kCases[] = {
      {"the first empty entry's damage",
       [](BaseVehicle::Data& v) { v.m_Explosions[1].m_ShockDamageMax = 9.0f; }, true},
      {"the last entry's weight", [](BaseVehicle::Data& v) { v.m_ExplosionWeights[15] = 3.0f; }, true},
      {"a free hit record", [](BaseVehicle::Data& v) { v.m_HitHistory.m_Records[1].m_HitCount = 3; }, true},
      {"the gathered entry's damage", [](BaseVehicle::Data& v) { v.m_Explosions[0].m_ShockDamageMax = 9.0f; },
       false},
      {"the gathered entry's weight", [](BaseVehicle::Data& v) { v.m_ExplosionWeights[0] += 1.0f; }, false},
      {"a second entry gathered", [](BaseVehicle::Data& v) { v.m_ExplosionWeights[1] = 3.0f; }, false},
      {"the hit record in use", [](BaseVehicle::Data& v) { v.m_HitHistory.m_Records[0].m_HitCount = 3; },
       false},
      {"the shared hit record", [](BaseVehicle::Data& v) { v.m_HitHistory.m_Records[25].m_HitCount = 3; },
       false},
      {"before the explosions", [](BaseVehicle::Data& v) { v.m_MeshDepth += 1.0f; }, false},
      {"between weights and hits", [](BaseVehicle::Data& v) { v.m_SettleTimer += 1.0f; }, false},
      {"after the hits", [](BaseVehicle::Data& v) { v.m_TeamColour += 1; }, false},
  };
  for (const Case& c : kCases) {
    c.pfnChange(d);
    EXPECT_EQ(summed() == kSummed, c.bSame) << c.pszWhat;
    d = kGood;
  }
}

TEST_F(VehicleManTest, TheOccupantSharesTheDamageByTheKindsFactor) {
  StartWith({{kVehicle_Helicopter, 0.0f, 0.0f, 0}, {kVehicle_Helicopter, 200.0f, 0.0f, 0}});
  ASSERT_TRUE(ToTurn());
  BaseVehicle* pShared = Placed(kVehicle_Helicopter, 0);
  Zarn* pZarn = ZarnMan::GetInstance()->GetZarnEntity(1);
  ASSERT_NE(pZarn, nullptr);
  pShared->SetOccupant(1);
  const int32_t iBefore = pZarn->GetTotalPendingDamage();
  pShared->AddPendingDamage(100, 0);
  EXPECT_EQ(pZarn->GetTotalPendingDamage(), iBefore + 25);  // "OccupantDamage" 0.25
  EXPECT_EQ(pShared->GetTotalPendingDamage(), 100);
  pShared->ClearOccupant();
  // A kind whose factor is 0 keeps everything to itself.
  QebScript::Datum* pHeli = const_cast<QebScript::Datum*>(VehicleData::GetDatum(kVehicle_Helicopter));
  QebScript::Datum* pFactor = pHeli->Find("OccupantDamage");
  ASSERT_NE(pFactor, nullptr);
  const QebScript::Token kept = pFactor->GetValue();
  const std::string strZero = "Zero = { OccupantDamage = 0.0; }";
  QebPtr<QebScript::Datum> pZero = QebScript::Datum::Parse("zero", strZero.data(), strZero.data() + strZero.size());
  pFactor->SetValue(pZero->Find("OccupantDamage")->GetValue());
  BaseVehicle* pArmoured = Placed(kVehicle_Helicopter, 1);
  pArmoured->SetUpVehicle({200.0f, 0.0f}, BaseVehicle::kFacing_Right, 0, 0);
  pFactor->SetValue(kept);
  EXPECT_FLOAT_EQ(pArmoured->GetOccupantDamage(), 0.0f);
  pArmoured->SetOccupant(1);
  pArmoured->AddPendingDamage(100, 0);
  EXPECT_EQ(pZarn->GetTotalPendingDamage(), iBefore + 25);
}

TEST_F(VehicleManTest, DamageWhileTheWeaponIsActiveEndsTheTurnAndSwitchesTheWeaponOff) {
  StartWith({{kVehicle_Tank, 0.0f, 0.0f, 0}});
  ASSERT_TRUE(ToTurn());
  BaseVehicle* p = Placed(kVehicle_Tank);
  p->SetOccupant(2);
  p->SetGadgetActive(true);
  ASSERT_TRUE(p->GetFlag(BaseVehicle::kFlag_WeaponActive));
  ASSERT_FALSE(BaseTurnEnder::GetInstance()->IsSignalled(3));
  ASSERT_FALSE(BaseTurnStats::GetInstance()->IsZarnDamagePending());
  ASSERT_EQ(ZarnSpeechMan::GetInstance()->GetSpeechData().m_DamageThisTurn, 0);
  p->AddPendingDamage(10, 0);
  EXPECT_TRUE(BaseTurnEnder::GetInstance()->IsSignalled(3));
  EXPECT_FALSE(p->GetFlag(BaseVehicle::kFlag_WeaponActive));
  // The turn statistics note that damage ended the turn, and the speech
  // hears of a hurt vehicle.
  EXPECT_TRUE(BaseTurnStats::GetInstance()->IsZarnDamagePending());
  EXPECT_EQ(ZarnSpeechMan::GetInstance()->GetSpeechData().m_DamageThisTurn, 1);
}

// Taking a seat or leaving it marks every equipment kind of the occupant's
// team as changed, so its lists are read again; other teams are untouched.
TEST_F(VehicleManTest, TheOccupantsTeamSeesItsEquipmentChangedWhenItEntersOrLeaves) {
  StartWith({{kVehicle_Tank, 0.0f, 100.0f, 0}});
  ASSERT_TRUE(ToTurn());
  BaseVehicle* pTank = Placed(kVehicle_Tank);
  Zarn* pZarn = CurrentZarn();
  TeamLogic* pTeams = TeamLogic::GetInstance();
  ASSERT_NE(pTeams, nullptr);
  const uint32_t uTeam = static_cast<uint32_t>(pZarn->GetTeamIndex());
  const uint32_t uOther = uTeam == 0 ? 1u : 0u;
  auto clearAll = [&] {
    for (uint32_t t = 0; t < 2; ++t)
      for (int32_t e = 0; e < EquipEnum::kEquip_Max; ++e) pTeams->ClearEquipNew(t, e);
  };
  auto countNew = [&](uint32_t t) {
    int32_t n = 0;
    for (int32_t e = 0; e < EquipEnum::kEquip_Max; ++e) n += pTeams->IsEquipNew(t, e) ? 1 : 0;
    return n;
  };
  clearAll();
  pZarn->SetNearbyVehicleIndex(pTank->GetVehicleIndex());
  ASSERT_TRUE(pZarn->EnterVehicle(true, -1));
  EXPECT_EQ(countNew(uTeam), EquipEnum::kEquip_Max);
  EXPECT_EQ(countNew(uOther), 0);
  clearAll();
  ASSERT_TRUE(pZarn->LeaveVehicle(ZarnState_Standing));
  EXPECT_EQ(countNew(uTeam), EquipEnum::kEquip_Max);
  EXPECT_EQ(countNew(uOther), 0);
}

// While the vehicle's weapon fires in an active turn it holds its
// occupant: a plain exit is refused and changes nothing; a blast still
// throws the creature out.
TEST_F(VehicleManTest, AFiringVehicleHoldsItsOccupantUnlessItIsBlastedOut) {
  StartWith({{kVehicle_Tank, 0.0f, 100.0f, 0}});
  ASSERT_TRUE(ToTurn());
  BaseVehicle* pTank = Placed(kVehicle_Tank);
  Zarn* pZarn = CurrentZarn();
  pZarn->SetNearbyVehicleIndex(pTank->GetVehicleIndex());
  ASSERT_TRUE(pZarn->EnterVehicle(true, -1));
  ASSERT_TRUE(pTank->GetFlag(BaseVehicle::kFlag_TurnActive));
  EXPECT_FALSE(pTank->IsOccupantLocked());
  pTank->GetGadgetParams().m_StateFlags.Set(6, true);
  ASSERT_TRUE(pTank->IsOccupantLocked());
  EXPECT_FALSE(pZarn->LeaveVehicle(ZarnState_Standing));
  EXPECT_EQ(pZarn->GetState(), ZarnState_InVehicle);
  EXPECT_EQ(pZarn->GetVehicleIndex(), pTank->GetVehicleIndex());
  EXPECT_EQ(pTank->GetOccupantIndex(), pZarn->GetZarnIndex());
  // Without the active turn the same firing state holds nobody.
  pTank->SetFlag(BaseVehicle::kFlag_TurnActive, false);
  EXPECT_FALSE(pTank->IsOccupantLocked());
  pTank->SetFlag(BaseVehicle::kFlag_TurnActive, true);
  ASSERT_TRUE(pZarn->LeaveVehicle(ZarnState_Blasted));
  EXPECT_EQ(pZarn->GetVehicleIndex(), -1);
  EXPECT_FALSE(pTank->HasOccupantZarn());
}

// A vehicle's explosion makes its destruction sound at the vehicle and
// throws its own giblets and the land's; one that went down in the sea
// throws none of the land's.
TEST_F(VehicleManTest, AnExplodingVehiclePlaysItsSoundAndThrowsItsGibletsAndTheLands) {
  StartWith({{kVehicle_Tank, 0.0f, 100.0f, 0}, {kVehicle_Tank, 300.0f, 100.0f, 0}});
  ASSERT_TRUE(ToTurn());
  // The round has no sound manager of its own here: one takes the events.
  ASSERT_EQ(SoundMan::GetInstance(), nullptr);
  QebPtr<SoundMan> pSounds(new SoundMan);
  GibletMan* pGiblets = GibletMan::GetInstance();
  ASSERT_NE(pGiblets, nullptr);
  QebScript::Datum* pTankTree = const_cast<QebScript::Datum*>(VehicleData::GetDatum(kVehicle_Tank));
  KindKeys keys(pTankTree, {{"GibletName", "BazookaGiblets"}, {"DestructionSound", "Zarns/Weapons/TankDestroyed"}});
  BaseVehicle* pTank = Placed(kVehicle_Tank, 0);
  BaseVehicle* pSunk = Placed(kVehicle_Tank, 1);
  for (BaseVehicle* p : {pTank, pSunk}) p->SetUpVehicle(p->GetPosition(), BaseVehicle::kFacing_Right, 0, 0);
  keys.Restore();
  EXPECT_EQ(pTank->GetGibletName(), "BazookaGiblets");
  EXPECT_NE(pGiblets->FindGibletPool("BazookaGiblets"), nullptr);  // made at set-up
  while (!pSounds->TakeFiredEvent().m_Event.empty()) {
  }
  const size_t uQueued = pGiblets->GetQueuedCount();
  const CollisionVec2 at{pTank->GetPosition().x, -pTank->GetPosition().y};
  pTank->Explode(at);
  FiredSoundEvent fired = pSounds->TakeFiredEvent();
  while (!fired.m_Event.empty() && fired.m_Event != "Zarns/Weapons/TankDestroyed")
    fired = pSounds->TakeFiredEvent();
  EXPECT_EQ(fired.m_Event, "Zarns/Weapons/TankDestroyed");
  EXPECT_FLOAT_EQ(fired.m_Position.x, at.x);
  EXPECT_FLOAT_EQ(fired.m_Position.y, -at.y);
  EXPECT_EQ(pGiblets->GetQueuedCount(), uQueued + 2);  // its own kind and the land's
  pSunk->Sink();
  pSunk->Explode({pSunk->GetPosition().x, -pSunk->GetPosition().y});
  EXPECT_EQ(pGiblets->GetQueuedCount(), uQueued + 3);
}

// An exploding vehicle hands the kind's "PostProcess" entry to the
// post-processor, whose explosion slots then wait to play; a kind without
// the entry leaves them alone.
TEST_F(VehicleManTest, AnExplodingVehicleLoadsTheScreenEffectsOfItsKind) {
  StartWith({{kVehicle_Tank, 0.0f, 100.0f, 0}, {kVehicle_Tank, 300.0f, 100.0f, 0}});
  ASSERT_TRUE(ToTurn());
  PostProcessor::DestroyInstance();
  PostProcessor* pPost = PostProcessor::GetInstance();
  BaseVehicle* pPlain = Placed(kVehicle_Tank, 1);
  pPlain->Explode({pPlain->GetPosition().x, -pPlain->GetPosition().y});
  for (uint32_t u = 0; u < PostProcessor::kMaxLoadedEffects; ++u)
    EXPECT_FALSE(pPost->GetSlot(u).GetPending()) << u;

  QebScript::Datum* pTankTree = const_cast<QebScript::Datum*>(VehicleData::GetDatum(kVehicle_Tank));
  QebScript::Datum* pEntry = QebScript::InsertText(pTankTree, "PostProcess", "");
  QebScript::InsertNumber(pEntry, "NumOfEffects", 2u);
  for (const char* pszName : {"ExplosionEffect1", "ExplosionEffect2"}) {
    QebScript::Datum* pRecord = QebScript::InsertText(pEntry, pszName, "");
    QebScript::InsertText(pRecord, "Type", "Vivid");
    QebScript::InsertText(pRecord, "Style", "Flash");
    QebScript::InsertFloat(pRecord, "InDuration", 0.5f);
    QebScript::InsertFloat(pRecord, "OutDuration", 0.5f);
  }
  BaseVehicle* pTank = Placed(kVehicle_Tank, 0);
  pTank->Explode({pTank->GetPosition().x, -pTank->GetPosition().y});
  pTankTree->RemoveChild("PostProcess");
  for (uint32_t u = 0; u < 2; ++u) {
    EXPECT_TRUE(pPost->GetSlot(u).GetPending()) << u;
    EXPECT_EQ(pPost->GetSlot(u).m_Type, kPostEffect_Vivid) << u;
  }
  EXPECT_FALSE(pPost->GetSlot(2).GetPending());
  PostProcessor::DestroyInstance();
}

// The vehicle's sounds are objects of its own, each started only when it is
// not already playing: getting in starts the enter sound and stops the exit
// sound, firing runs the gun loop, which ends with its tail, and getting
// out plays the exit sound.
void RegisterSounds() {
  if (Qebmo::GetInstance()->FindClass(*BaseSound::c_class.GetClassId()) == nullptr)
    Qebmo::GetInstance()->RegisterClass(&BaseSound::c_class);
}
bool Playing(const BaseVehicle* p, int32_t iSlot) {
  const BaseSound* pSound = p->GetSoundObject(iSlot);
  return pSound != nullptr && pSound->IsPlaying();
}

TEST_F(VehicleManTest, TheVehiclesSoundsFollowGettingInFiringAndGettingOut) {
  RegisterSounds();
  StartWith({{kVehicle_Tank, 0.0f, 100.0f, 0}});
  ASSERT_TRUE(ToTurn());
  QebScript::Datum* pTankTree = const_cast<QebScript::Datum*>(VehicleData::GetDatum(kVehicle_Tank));
  KindKeys keys(pTankTree,
                {{"EnterSound", "In"}, {"ExitSound", "Out"}, {"GunLoopSound", "Loop"}, {"GunLoopEndSound", "LoopEnd"}});
  BaseVehicle* pTank = Placed(kVehicle_Tank);
  pTank->SetUpVehicle(pTank->GetPosition(), BaseVehicle::kFacing_Right, 0, 0);
  keys.Restore();
  for (const int32_t i : {BaseVehicle::kSound_Enter, BaseVehicle::kSound_Exit, BaseVehicle::kSound_GunLoop,
                          BaseVehicle::kSound_GunLoopEnd})
    ASSERT_NE(pTank->GetSoundObject(i), nullptr) << i;
  // A sound its data does not name has no object.
  EXPECT_EQ(pTank->GetSoundObject(BaseVehicle::kSound_Aim), nullptr);
  m_pHarness->Tick();
  Zarn* pZarn = CurrentZarn();
  pZarn->SetNearbyVehicleIndex(pTank->GetVehicleIndex());
  ASSERT_TRUE(pZarn->EnterVehicle(true, -1));
  m_pHarness->Tick();
  EXPECT_TRUE(Playing(pTank, BaseVehicle::kSound_Enter));
  EXPECT_FALSE(Playing(pTank, BaseVehicle::kSound_Exit));
  pTank->GetGadgetParams().m_StateFlags.Set(6, true);
  pTank->UpdateSounds();
  EXPECT_TRUE(Playing(pTank, BaseVehicle::kSound_GunLoop));
  pTank->GetGadgetParams().m_StateFlags.Set(6, false);
  pTank->UpdateSounds();
  EXPECT_TRUE(Playing(pTank, BaseVehicle::kSound_GunLoopEnd));
  m_pHarness->Tick();
  EXPECT_FALSE(Playing(pTank, BaseVehicle::kSound_GunLoop));
  ASSERT_TRUE(pZarn->LeaveVehicle(ZarnState_Standing));
  m_pHarness->Tick();
  m_pHarness->Tick();
  EXPECT_TRUE(Playing(pTank, BaseVehicle::kSound_Exit));
  EXPECT_FALSE(Playing(pTank, BaseVehicle::kSound_Enter));
}

// An empty vehicle hums its empty sound while the current creature is near
// and says when the creature comes near or goes off (the proximity changed
// this tick); each starts only when it is not already playing.
TEST_F(VehicleManTest, AnEmptyVehiclesProximitySoundsFollowTheCurrentCreatureComingAndGoing) {
  RegisterSounds();
  StartWith({{kVehicle_Tank, 0.0f, 100.0f, 0}});
  ASSERT_TRUE(ToTurn());
  QebScript::Datum* pTankTree = const_cast<QebScript::Datum*>(VehicleData::GetDatum(kVehicle_Tank));
  KindKeys keys(pTankTree, {{"EmptySound", "Hum"}, {"EnterProximitySound", "Near"}, {"LeaveProximitySound", "Far"}});
  BaseVehicle* pTank = Placed(kVehicle_Tank);
  pTank->SetUpVehicle(pTank->GetPosition(), BaseVehicle::kFacing_Right, 0, 0);
  keys.Restore();
  for (const int32_t i : {BaseVehicle::kSound_Empty, BaseVehicle::kSound_EnterProximity,
                          BaseVehicle::kSound_LeaveProximity})
    ASSERT_NE(pTank->GetSoundObject(i), nullptr) << i;
  struct Step {
    bool bNear, bChanged;
    bool bEmpty, bEnter, bLeave;
  };
  // The queued starts and stops run in the sounds' own update; a one-shot
  // is done with before the next step.
  auto RunSounds = [&] {
    for (const int32_t i : {BaseVehicle::kSound_Empty, BaseVehicle::kSound_EnterProximity,
                            BaseVehicle::kSound_LeaveProximity})
      pTank->GetSoundObject(i)->LogicUpdate(0.0f);
  };
  const Step kSteps[] = {{true, true, true, true, false},
                         {true, false, true, false, false},
                         {false, true, false, false, true},
                         {false, false, false, false, false}};
  for (const Step& step : kSteps) {
    pTank->SetFlag(BaseVehicle::kFlag_CurrentNear, step.bNear);
    pTank->SetFlag(BaseVehicle::kFlag_ProximityChanged, step.bChanged);
    pTank->UpdateSounds();
    RunSounds();
    EXPECT_EQ(Playing(pTank, BaseVehicle::kSound_Empty), step.bEmpty) << step.bNear << step.bChanged;
    EXPECT_EQ(Playing(pTank, BaseVehicle::kSound_EnterProximity), step.bEnter) << step.bNear << step.bChanged;
    EXPECT_EQ(Playing(pTank, BaseVehicle::kSound_LeaveProximity), step.bLeave) << step.bNear << step.bChanged;
    for (const int32_t i : {BaseVehicle::kSound_EnterProximity, BaseVehicle::kSound_LeaveProximity})
      if (Playing(pTank, i)) pTank->GetSoundObject(i)->Stop(XSoundInstance::kStopImmediate);
    RunSounds();
  }
}

// The aim sound starts when the weapon's aim moves and runs while it keeps
// moving; when the aim rests it stops and the stop sound plays once. A
// vehicle without either sound, or a weapon that wrote no aim, is silent.
TEST_F(VehicleManTest, TheAimSoundRunsWhileTheAimMovesAndTheStopSoundMarksWhereItComesToRest) {
  RegisterSounds();
  StartWith({{kVehicle_Tank, 0.0f, 100.0f, 0}});
  ASSERT_TRUE(ToTurn());
  QebScript::Datum* pTankTree = const_cast<QebScript::Datum*>(VehicleData::GetDatum(kVehicle_Tank));
  BaseVehicle* pTank = Placed(kVehicle_Tank);
  GadgetParams& gp = pTank->GetGadgetParams();
  // What plays after the update at the aim: the aim sound, the stop sound.
  auto aimAt = [&](bool bWritten, float fAim) {
    gp.m_RequestFlags.Set(GadgetParams::kRequest_AimPosition, bWritten);
    gp.m_OutAimPosition = fAim;
    pTank->UpdateSounds();
    // The queued stops and starts run in the sounds' own update.
    for (const int32_t i : {BaseVehicle::kSound_Aim, BaseVehicle::kSound_AimStop})
      if (BaseSound* pSound = pTank->GetSoundObject(i)) pSound->LogicUpdate(0.0f);
    return std::pair<bool, bool>{Playing(pTank, BaseVehicle::kSound_Aim), Playing(pTank, BaseVehicle::kSound_AimStop)};
  };
  using Heard = std::pair<bool, bool>;
  // Without the sounds nothing plays, whatever the aim does.
  EXPECT_EQ(aimAt(true, 0.25f), (Heard{false, false}));
  EXPECT_EQ(aimAt(true, 0.5f), (Heard{false, false}));

  KindKeys keys(pTankTree, {{"AimSound", "Aim"}, {"AimStopSound", "AimStop"}});
  pTank->SetUpVehicle(pTank->GetPosition(), BaseVehicle::kFacing_Right, 0, 0);
  keys.Restore();
  const struct {
    bool bWritten;
    float fAim;
    Heard expected;
  } kSteps[] = {
      {true, 0.6f, {true, false}},   // moves: the aim sound starts
      {true, 0.7f, {true, false}},   // keeps moving: it runs on
      {false, 0.9f, {true, false}},  // no aim written: nothing changes
      {true, 0.7f, {false, true}},   // rests: stopped, the stop sound
      {true, 0.1f, {true, false}},   // moves again
  };
  for (size_t i = 0; i < std::size(kSteps); ++i)
    EXPECT_EQ(aimAt(kSteps[i].bWritten, kSteps[i].fAim), kSteps[i].expected) << "step " << i;
  EXPECT_TRUE(pTank->GetFlag(BaseVehicle::kFlag_AimSound));
}

// A driven vehicle's landing shakes the camera by its kind's "LandingShake";
// a kind without a duration or without a magnitude shakes nothing.
TEST_F(VehicleManTest, ALandingShakesTheCameraByTheKindsLandingShake) {
  StartWith({{kVehicle_Tank, 0.0f, 100.0f, 0}});
  ASSERT_TRUE(ToTurn());
  QebPtr<CameraMan> pCamera = new CameraMan;
  QebScript::Datum* pTankTree = const_cast<QebScript::Datum*>(VehicleData::GetDatum(kVehicle_Tank));
  BaseVehicle* pTank = Placed(kVehicle_Tank);
  ASSERT_NE(pTank, nullptr);
  const struct {
    float fDuration, fMagnitudeX, fMagnitudeY;
    bool bShakes;
  } kCases[] = {{0.5f, 0.0f, 6.0f, true}, {0.0f, 0.0f, 6.0f, false}, {0.5f, 0.0f, 0.0f, false}};
  for (const auto& c : kCases) {
    pCamera->StopShake();
    QebScript::Datum* pShake = QebScript::InsertText(pTankTree, "LandingShake", "");
    QebScript::InsertFloat(pShake, "ShakeDuration", c.fDuration);
    QebScript::InsertFloat(pShake, "ShakeFadeOffDuration", 0.25f);
    QebScript::InsertFloat(pShake, "ShakeMagnitudeX", c.fMagnitudeX);
    QebScript::InsertFloat(pShake, "ShakeMagnitudeY", c.fMagnitudeY);
    QebScript::InsertFloat(pShake, "ShakeFrequencyX", 0.0f);
    QebScript::InsertFloat(pShake, "ShakeFrequencyY", 30.0f);
    pTank->SetUpVehicle(pTank->GetPosition(), BaseVehicle::kFacing_Right, 0, 0);
    pTankTree->RemoveChild("LandingShake");
    pTank->OnSettleImpact();
    const CameraMan::ShakeState& shake = pCamera->GetShake();
    EXPECT_EQ(shake.m_Phase == 1, c.bShakes) << c.fDuration << " " << c.fMagnitudeY;
    if (!c.bShakes) continue;
    EXPECT_FLOAT_EQ(shake.m_Duration, c.fDuration);
    EXPECT_FLOAT_EQ(shake.m_FadeDuration, 0.25f);
    EXPECT_FLOAT_EQ(shake.m_Magnitude[1], c.fMagnitudeY);
    EXPECT_FLOAT_EQ(shake.m_Frequency[1], 30.0f);
  }
}

// A vehicle destroyed with an occupant of another team than the one on
// turn: the occupant says its line (the static-gun line for a gun) and the
// commentary queues a destroyed-vehicle line.
TEST_F(VehicleManTest, ADestroyedOccupiedVehicleHasItsOccupantSpeakAndTheCommentaryReportIt) {
  StartWith({{kVehicle_Tank, 0.0f, 100.0f, 0}, {kVehicle_StaticMortar, 300.0f, 100.0f, 0}});
  ASSERT_TRUE(ToTurn());
  ZarnSpeechMan* pSpeech = ZarnSpeechMan::GetInstance();
  CommentaryMan* pCommentary = CommentaryMan::GetInstance();
  ASSERT_NE(pSpeech, nullptr);
  ASSERT_NE(pCommentary, nullptr);
  const int32_t iCurrentTeam = static_cast<int32_t>(BaseTurnStats::GetInstance()->GetCurrentTeamIndex());
  std::vector<Zarn*> others;
  for (int32_t i = 0; i < 16; ++i)
    if (Zarn* z = ZarnMan::GetInstance()->GetZarnEntity(i); z != nullptr && z->GetTeamIndex() != iCurrentTeam)
      others.push_back(z);
  ASSERT_GE(others.size(), 2u);
  ZarnSpeechMan::Line line;
  while (pSpeech->TakeLine(line)) {
  }
  while (pCommentary->HasMessages()) pCommentary->PopMessage();
  struct Case {
    BaseVehicle* pVehicle;
    Zarn* pOccupant;
    const char* pszLine;
  } cases[] = {{Placed(kVehicle_Tank), others[0], "OccupiedVehicleDestroyed"},
               {Placed(kVehicle_StaticMortar), others[1], "OccupiedStaticGunDestroyed"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pszLine);
    c.pVehicle->SetOccupant(c.pOccupant->GetZarnIndex());
    c.pVehicle->SetHealth(0);
    ASSERT_TRUE(c.pVehicle->ScheduleDeath());
    ASSERT_TRUE(pSpeech->TakeLine(line));
    EXPECT_EQ(line.m_Zarn, c.pOccupant->GetZarnIndex());
    EXPECT_EQ(line.m_Kind, c.pszLine);
    EXPECT_FALSE(pSpeech->TakeLine(line));
    ASSERT_EQ(pCommentary->GetQueueSize(), 1u);
    const std::string strText = pCommentary->PopMessage().m_Text.c_str();
    EXPECT_FALSE(strText.empty());
    EXPECT_EQ(strText.find("VehicleType"), std::string::npos) << strText;
  }
  // An empty vehicle's end is commented on, but nobody speaks.
  BaseVehicle* pEmpty = m_pMan->FindVehicleOfKind(kVehicle_Tank, false);
  pEmpty->SetUpVehicle({600.0f, 100.0f}, BaseVehicle::kFacing_Right, 0, 0);
  pEmpty->SetHealth(0);
  ASSERT_TRUE(pEmpty->ScheduleDeath());
  EXPECT_FALSE(pSpeech->TakeLine(line));
  EXPECT_EQ(pCommentary->GetQueueSize(), 1u);
}

TEST_F(VehicleManTest, TheDamageLevelMeshFollowsTheDamageWhenItIsAddedBeforeItIsApplied) {
  StartWith({{kVehicle_Helicopter, 0.0f, 0.0f, 0}});
  BaseVehicle* p = Placed(kVehicle_Helicopter);
  // "HealthFactor" 1.0, 0.75, 0.5, 0.25 for meshes 0..3.
  ASSERT_FLOAT_EQ(p->GetHealthFactor(1), 0.75f);
  ASSERT_EQ(p->GetHealth(), 100);
  p->AddPendingDamage(40, 0);
  EXPECT_EQ(p->GetMeshIndex(), 1);
  EXPECT_EQ(p->GetHealth(), 100);
  p->ApplyPendingDamage();
  EXPECT_EQ(p->GetHealth(), 60);
  EXPECT_EQ(p->GetMeshIndex(), 1);
  // A tenth left: the last damage level; none left: the wreck's mesh is
  // never chosen by damage, the mesh stays.
  p->AddPendingDamage(50, 0);
  EXPECT_EQ(p->GetMeshIndex(), 3);
  p->ApplyPendingDamage();
  p->SwitchMesh(1);
  p->AddPendingDamage(10, 0);
  EXPECT_EQ(p->GetMeshIndex(), 1);
}

TEST_F(VehicleManTest, ANonAmphibiousPartBelowTheWaterSinksTheVehicleAndAnAmphibiousOneDoesNot) {
  StartWith({{kVehicle_Tank, 0.0f, -100.0f, 0}, {kVehicle_BrumballCar, 200.0f, -100.0f, 0}});
  BaseVehicle* pTank = Placed(kVehicle_Tank);
  BaseVehicle* pCar = Placed(kVehicle_BrumballCar);
  ASSERT_FALSE(pCar->GetPart(0)->IsInSea());
  BaseTurnStats::GetInstance()->SetWaterLevel(-50.0f, false);
  m_pHarness->Tick();
  EXPECT_TRUE(pTank->IsSinking());
  EXPECT_FALSE(pCar->IsSinking());
  // Not chosen for destruction while sinking.
  pTank->SetHealth(0);
  EXPECT_NE(m_pMan->FindVehicleToDestroy(), pTank->GetVehicleIndex());
}

TEST_F(VehicleManTest, AGrenadeBesideATankInAHeadlessMatchLeavesAWreckThatIsNeverOfferedAgain) {
  // Explosions reach the physics entities as the program's start-up wires them.
  PhysicsMan::InstallStartUpHooks(nullptr);
  ExplosionMan::InstallStartUpHooks(nullptr);
  StartWith({{kVehicle_Tank, 0.0f, 100.0f, 20}});
  ASSERT_TRUE(ToTurn());
  BaseVehicle* pTank = Placed(kVehicle_Tank);
  ASSERT_NE(pTank, nullptr);
  ASSERT_EQ(pTank->GetHealth(), 20);
  // A grenade goes off twenty units beside the tank (legacy y is the world
  // y negated).
  const float afPosVel[4] = {20.0f, -100.0f, 0.0f, 0.0f};
  PayloadDrop drop(PayloadEnum::kPayload_Grenade, afPosVel, -1);
  drop.m_SpawnTime = TaskMan::GetInstance()->GetLogicalTime();
  auto* pGrenade = static_cast<MissilePayload*>(PayloadMan::GetInstance()->SpawnPayloadAndGet(drop));
  ASSERT_NE(pGrenade, nullptr);
  pGrenade->SetFuse(2.0f * TaskMan::kLogicStep);
  ASSERT_NE(pTank->GetPart(0)->GetPhysicsMan(), nullptr);
  ASSERT_TRUE(pTank->GetPart(0)->IsCollisionActive());
  ASSERT_TRUE(pTank->GetPart(0)->IsInPlay(false, true));
  ASSERT_TRUE(TickUntil([&] { return pTank->GetTotalPendingDamage() > 0; }, 30));
  // The damage waits for the turn logic's damage phase.
  EXPECT_EQ(pTank->GetHealth(), 20);
  ASSERT_TRUE(TickUntil([&] { return pTank->GetHealth() == 0; }));
  ASSERT_TRUE(TickUntil([&] { return pTank->GetMeshIndex() == BaseVehicle::kDestroyedMesh; }));
  // A wreck: still in play as an obstacle, but out of play for everything
  // else, not enterable and never taken from the pool again.
  for (int i = 0; i < 10; ++i) m_pHarness->Tick();
  EXPECT_TRUE(pTank->IsInPlay(false, false));
  EXPECT_TRUE(pTank->IsOutOfPlay());
  EXPECT_FALSE(pTank->IsDeathScheduled());
  EXPECT_FALSE(pTank->IsWithinEntryDistance(pTank->GetPosition()));
  EXPECT_EQ(m_pMan->FindVehicleToEnter(pTank->GetPosition(), 1), nullptr);
  EXPECT_EQ(m_pMan->FindVehicleToDestroy(), -1);
  for (int32_t k = 0; k < VehicleMan::kVehiclesPerKind; ++k) {
    BaseVehicle* pFree = m_pMan->FindVehicleOfKind(kVehicle_Tank, false);
    ASSERT_NE(pFree, nullptr);
    EXPECT_NE(pFree, pTank);
    pFree->SetUpVehicle({500.0f + 50.0f * static_cast<float>(k), 100.0f}, BaseVehicle::kFacing_Right, 0, 0);
    if (k == VehicleMan::kVehiclesPerKind - 2) break;
  }
  EXPECT_EQ(m_pMan->FindVehicleOfKind(kVehicle_Tank, false), nullptr);
}

TEST_F(VehicleManTest, AMoveRequestWithNothingBelowTheGoalLeavesTheVehicleAndReportsOwnerFlag5) {
  if (Qebmo::GetInstance()->FindClass(CLSID_VehicleManTestPhysicalPart) == nullptr)
    Qebmo::GetInstance()->RegisterClass(&VehicleManTestPhysicalPart::c_class);
  StartWith({{kVehicle_Tank, 0.0f, 100.0f, 0}});
  ASSERT_TRUE(ToTurn());
  BaseVehicle* p = Placed(kVehicle_Tank);
  VehiclePart* pBody = p->AddPart(CLSID_VehicleManTestPhysicalPart, TaskType_Vehicle, 7, 0.0f, 0.0f);
  ASSERT_NE(pBody, nullptr);
  pBody->SetUp();
  Zarn* pCurrent = CurrentZarn();
  ASSERT_NE(pCurrent, nullptr);
  p->SetOccupant(pCurrent->GetZarnIndex());
  // No gadget answers here: the request flags the weapon left stand.
  GadgetMan* pGadgets = GadgetMan::GetInstance();
  GadgetMan::SetMainInstance(nullptr);
  GadgetParams& params = p->GetGadgetParams();
  params.m_RequestFlags.Set(7, true);
  params.m_RequestFlags.Set(8, true);
  params.m_OutPosX = 400.0f;
  params.m_OutPosY = -5000.0f;
  const CollisionVec2 before = pBody->GetLegacyPosition();
  p->SetGadgetActive(true);
  p->UpdateWeapon(1.0f);
  GadgetMan::SetMainInstance(pGadgets);
  EXPECT_TRUE(p->GetGadgetParams().m_OwnerFlags.Get(5));
  EXPECT_FALSE(p->GetGadgetParams().m_RequestFlags.Get(7));
  EXPECT_FALSE(p->GetGadgetParams().m_RequestFlags.Get(8));
  EXPECT_FLOAT_EQ(pBody->GetLegacyPosition().x, before.x);
  EXPECT_FLOAT_EQ(pBody->GetLegacyPosition().y, before.y);
  EXPECT_FLOAT_EQ(p->GetPosition().x, 0.0f);
}

TEST_F(VehicleManTest, ARestingVehicleWakesItsPhysicalPartsOnEverySixteenthUpdate) {
  if (Qebmo::GetInstance()->FindClass(CLSID_VehicleManTestPhysicalPart) == nullptr)
    Qebmo::GetInstance()->RegisterClass(&VehicleManTestPhysicalPart::c_class);
  // A static gun: one carried part, and the test's body beside it.
  StartWith({{kVehicle_StaticMachineGun, 0.0f, 100.0f, 0}});
  BaseVehicle* p = Placed(kVehicle_StaticMachineGun);
  VehiclePart* pBody = p->AddPart(CLSID_VehicleManTestPhysicalPart, TaskType_Vehicle, 7, 0.0f, 0.0f);
  ASSERT_NE(pBody, nullptr);
  pBody->SetUp();
  // The gun's own part moves under physics too: both rest.
  VehiclePart* pOwn = p->GetPart(0);
  const auto restAndCount = [&] {
    pOwn->PlaceFixed({pOwn->GetLegacyPosition().x, -pOwn->GetLegacyPosition().y});
    pBody->PlaceFixed({pBody->GetLegacyPosition().x, -pBody->GetLegacyPosition().y});
    p->SetFlag(BaseVehicle::kFlag_Settled, true);
    int32_t iUpdates = 0;
    while (pBody->IsFixed() && iUpdates < 40) {
      p->UpdatePartsPhysics(0.0f);
      ++iUpdates;
      // Still resting: the settle test holds for a fixed part at its place.
      if (pBody->IsFixed()) {
        EXPECT_TRUE(p->IsResting()) << iUpdates;
      }
    }
    return iUpdates;
  };
  const int32_t iFirst = restAndCount();  // wherever the countdown stood
  EXPECT_LE(iFirst, 16);
  EXPECT_TRUE(pBody->HasGravity());
  EXPECT_EQ(restAndCount(), 16);
  EXPECT_EQ(restAndCount(), 16);
}

TEST_F(VehicleManTest, APartMoreThanFortyUnitsFromItsIdealPlaceKeepsTheVehicleUnsettled) {
  if (Qebmo::GetInstance()->FindClass(CLSID_VehicleManTestPhysicalPart) == nullptr)
    Qebmo::GetInstance()->RegisterClass(&VehicleManTestPhysicalPart::c_class);
  // A static gun: one carried part, and the test's body beside it.
  StartWith({{kVehicle_StaticMachineGun, 0.0f, 100.0f, 0}});
  BaseVehicle* p = Placed(kVehicle_StaticMachineGun);
  VehiclePart* pBody = p->AddPart(CLSID_VehicleManTestPhysicalPart, TaskType_Vehicle, 7, 0.0f, 0.0f);
  ASSERT_NE(pBody, nullptr);
  pBody->SetUp();
  // The ideal place is the centre of both parts: moving the body by d puts
  // it d/2 from it. A fixed, still part: only the distance decides.
  for (const float fMove : {70.0f, 90.0f}) {
    p->SetPositionXY(0.0f, 100.0f);
    p->GetPart(0)->PlaceFixed({0.0f, 100.0f});  // the gun's own part rests where it stands
    pBody->PlaceFixed({fMove, 100.0f});
    p->UpdatePartsPhysics(0.0f);
    EXPECT_EQ(p->IsSettled(), fMove < 80.0f) << fMove;
  }
}

TEST_F(VehicleManTest, AVehicleFallenOutOfTheWorldGoesBackToThePoolNotToAWreck) {
  StartWith({{kVehicle_Mech, 0.0f, 100.0f, 0}});
  BaseVehicle* p = Placed(kVehicle_Mech);
  ASSERT_NE(p, nullptr);
  p->SetPositionXY(0.0f, -100000.0f);
  for (int i = 0; i < 3; ++i) m_pHarness->Tick();
  EXPECT_FALSE(p->IsInPlay(false, false));
  EXPECT_NE(p->GetMeshIndex(), BaseVehicle::kDestroyedMesh);
  EXPECT_EQ(m_pMan->FindVehicleOfKind(kVehicle_Mech, false), p);
  // A crate or a script can bring the same object back.
  p->SetUpVehicle({50.0f, 100.0f}, BaseVehicle::kFacing_Left, 0, 0);
  EXPECT_TRUE(p->IsInPlay(false, false));
  EXPECT_EQ(p->GetHealth(), p->GetMaxHealth());
  EXPECT_EQ(p->GetFacingDir(), BaseVehicle::kFacing_Left);
}

TEST_F(VehicleManTest, EnteringAnOccupiedVehiclePutsTheOldOccupantOutFirst) {
  StartWith({{kVehicle_Tank, 0.0f, 100.0f, 0}});
  ASSERT_TRUE(ToTurn());
  BaseVehicle* pTank = Placed(kVehicle_Tank);
  Zarn* pCurrent = CurrentZarn();
  ASSERT_NE(pCurrent, nullptr);
  Zarn* pOther = nullptr;
  for (int32_t i = 0; i < 4 && pOther == nullptr; ++i)
    if (Zarn* z = ZarnMan::GetInstance()->GetZarnEntity(i); z != nullptr && z != pCurrent) pOther = z;
  ASSERT_NE(pOther, nullptr);
  // The set-up search: no current flag, no speech.
  pOther->SetNearbyVehicleIndex(pTank->GetVehicleIndex());
  ASSERT_TRUE(pOther->EnterVehicle(true, -1));
  EXPECT_EQ(pOther->GetState(), ZarnState_InVehicle);
  EXPECT_TRUE(pOther->IsInVehicle());
  EXPECT_EQ(pOther->GetVehicleIndex(), pTank->GetVehicleIndex());
  EXPECT_EQ(pTank->GetOccupantIndex(), pOther->GetZarnIndex());
  EXPECT_EQ(pOther->GetZarnData().m_SpeechEvents & 0x3000, 0);
  EXPECT_EQ(pOther->GetZarnData().m_HadOccupant, 0);
  // The current creature takes the tank over.
  pCurrent->SetNearbyVehicleIndex(pTank->GetVehicleIndex());
  // Entering by input needs the gadget's leave to move (input flag 1); the
  // gadget exchange hands the record's defaults, which give it, to the
  // creature's block.
  EXPECT_TRUE(pCurrent->GetZarnData().m_GadgetParams.IsInputFlagSet(1));
  ASSERT_EQ(pCurrent->GetEnterableVehicleIndex(false), pTank->GetVehicleIndex());
  ASSERT_TRUE(pCurrent->EnterVehicle(false, -1));
  EXPECT_EQ(pOther->GetState(), ZarnState_Standing);
  EXPECT_EQ(pOther->GetVehicleIndex(), -1);
  EXPECT_EQ(pTank->GetOccupantIndex(), pCurrent->GetZarnIndex());
  EXPECT_EQ(pCurrent->GetZarnData().m_HadOccupant, 1);
  EXPECT_EQ(pCurrent->GetZarnData().m_SpeechEvents & 0x3000, 0x1000);
  // The creature follows its vehicle.
  m_pHarness->Tick();
  EXPECT_FLOAT_EQ(pCurrent->GetPosition().x, pTank->GetPosition().x + pTank->GetOccupantOffset().x);
  EXPECT_FLOAT_EQ(pCurrent->GetPosition().y, pTank->GetPosition().y + pTank->GetOccupantOffset().y);
  EXPECT_EQ(pCurrent->GetUnitPosition().x, pTank->GetPosition().x);
}

// The match statistics time the current creature's stay in a vehicle (the
// helicopter's own timer only for a helicopter); the end of the turn stops
// the timers and gives the whole seconds to the creature's team.
TEST_F(VehicleManTest, TheCurrentCreaturesTimeInAVehicleGoesToItsTeamAtTheEndOfTheTurn) {
  StartWith({{kVehicle_Tank, 0.0f, 100.0f, 0}});
  ASSERT_TRUE(ToTurn());
  StatsMan* pStats = StatsMan::GetInstance();
  ASSERT_NE(pStats, nullptr);
  BaseVehicle* pTank = Placed(kVehicle_Tank);
  Zarn* pCurrent = CurrentZarn();
  ASSERT_NE(pTank, nullptr);
  ASSERT_NE(pCurrent, nullptr);
  const uint32_t uTeam = BaseTurnStats::GetInstance()->GetCurrentTeamIndex();
  m_pHarness->Tick();
  EXPECT_FALSE(pStats->IsTimerRunning(StatsMan::kTimer_Vehicle));
  pCurrent->SetNearbyVehicleIndex(pTank->GetVehicleIndex());
  ASSERT_TRUE(pCurrent->EnterVehicle(true, -1));
  m_pHarness->Tick();
  EXPECT_TRUE(pStats->IsTimerRunning(StatsMan::kTimer_Vehicle));
  EXPECT_FALSE(pStats->IsTimerRunning(StatsMan::kTimer_Helicopter));
  // The turn's two seconds run out with the creature inside.
  ASSERT_TRUE(TickUntil([&] { return Turn()->GetMainState() != TurnLogic::kMainState_InTurn; }));
  ASSERT_TRUE(TickUntil([&] { return !pStats->IsTimerRunning(StatsMan::kTimer_Vehicle); }));
  EXPECT_GE(pStats->GetTeamStats(uTeam).Get(TeamStats::kVehicleSeconds), 1u);
  EXPECT_LE(pStats->GetTeamStats(uTeam).Get(TeamStats::kVehicleSeconds), 2u);
  EXPECT_EQ(pStats->GetTeamStats(uTeam).Get(TeamStats::kHelicopterSeconds), 0u);
}

// The set-up vehicle search ("SpawnInVehicle") enters the vehicle at the
// creature's place in its next update: it needs neither the current flag
// nor the gadget's leave to move, and nothing is said.
TEST_F(VehicleManTest, TheSetUpSearchSeatsANonCurrentCreatureInTheVehicleAtItsPlaceWithoutSpeech) {
  StartWith({{kVehicle_Tank, 0.0f, 100.0f, 0}});
  ASSERT_TRUE(ToTurn());
  BaseVehicle* pTank = Placed(kVehicle_Tank);
  Zarn* pCurrent = CurrentZarn();
  Zarn* pOther = nullptr;
  for (int32_t i = 0; i < 4 && pOther == nullptr; ++i)
    if (Zarn* z = ZarnMan::GetInstance()->GetZarnEntity(i); z != nullptr && z != pCurrent) pOther = z;
  ASSERT_NE(pOther, nullptr);
  ASSERT_FALSE(pOther->IsCurrent());
  pOther->SetLegacyPositionXY(pTank->GetPosition().x, -pTank->GetPosition().y);
  pOther->SetPositionXY(pTank->GetPosition().x, pTank->GetPosition().y);
  pOther->Wake();
  Zarn::Data& d = pOther->GetZarnDataForTest();
  d.m_GadgetParams.m_InputFlags &= ~(1u << 1);
  d.m_SpeechEvents = 0;
  // Without the search nothing happens to a creature that is not current.
  m_pHarness->Tick();
  EXPECT_EQ(pOther->GetVehicleIndex(), -1);
  d.m_VehicleSearch = 1;
  m_pHarness->Tick();
  EXPECT_EQ(d.m_VehicleSearch, 0);
  EXPECT_TRUE(pOther->IsInVehicle());
  EXPECT_EQ(pOther->GetVehicleIndex(), pTank->GetVehicleIndex());
  EXPECT_EQ(pTank->GetOccupantIndex(), pOther->GetZarnIndex());
  EXPECT_EQ(d.m_SpeechEvents & 0x3000, 0);
}

// A creature the match places at a vehicle's position and starts inside it
// is seated in that vehicle for the first turn: its search waits for the
// round's placer, which puts it there after it was made elsewhere. The
// other creatures, not asked to, stay on foot.
TEST_F(VehicleManTest, ACreatureTheMatchStartsInAVehicleIsSeatedWhereThePlacerPutsIt) {
  equiptest::MountScripts();
  const XVector2f at{0.0f, 100.0f};
  Start(SpecOptions(), [&] {
    MatchSpec::SetNumVehicles(1);
    MatchSpec::SetVehicleID(0, static_cast<uint32_t>(kVehicle_Tank));
    MatchSpec::SetVehiclePosition(0, at);
    MatchSpec::SetVehicleFacing(0, kFacing_Right);
    MatchSpec::SetVehicleHealth(0, 100);
    MatchSpec::SetVehicleMaxHealth(0, 0);
    MatchSpecDebug::BeginHack();
    for (uint32_t t = 0; t < 2; ++t)
      for (uint32_t u = 0; u < 2; ++u) MatchSpec::SetZarnSpawnInVehicle(t, u, t == 1 && u == 0);
    MatchSpec::SetZarnPlacementMode(1, 0, static_cast<eZarnPlacementMode>(BaseZarnPlacerLogic::kMode_Position));
    MatchSpec::SetZarnPosition(1, 0, at);
    MatchSpecDebug::EndHack();
  });
  m_pMan = VehicleMan::GetInstance();
  ASSERT_NE(m_pMan, nullptr);
  ASSERT_TRUE(ToTurn());
  BaseVehicle* pTank = Placed(kVehicle_Tank);
  ASSERT_NE(pTank, nullptr);
  ZarnMan* pZarns = ZarnMan::GetInstance();
  for (int32_t i = 0; i < pZarns->GetNumZarns(); ++i) {
    Zarn* z = pZarns->GetZarnEntity(i);
    ASSERT_NE(z, nullptr);
    const bool bSeated = z->GetTeamIndex() == 1 && z->GetUnitIndex() == 0;
    EXPECT_EQ(z->IsInVehicle(), bSeated) << i;
    if (!bSeated) continue;
    EXPECT_EQ(z->GetVehicleIndex(), pTank->GetVehicleIndex());
    EXPECT_EQ(pTank->GetOccupantIndex(), z->GetZarnIndex());
  }
}

// A finished craft is shown by the current creature when it plays for the
// task's team, else by that team's next creature in turn: it recovers
// (action 12); the other creatures keep what they do.
TEST_F(VehicleManTest, AFinishedCraftPutsTheCreatureThatShowsItIntoTheRecoverPose) {
  StartWith({});
  ASSERT_TRUE(ToTurn());
  Zarn* pCurrent = CurrentZarn();
  ASSERT_NE(pCurrent, nullptr);
  const int32_t iOwnTeam = pCurrent->GetTeamIndex();
  const int32_t iOtherTeam = iOwnTeam == 0 ? 1 : 0;
  static const char kIngredients[] = "Ingredients = { TumpysSpecialSauce = 1; TurnsToCraft = 1; }";
  QebPtr<QebScript::Datum> pIngredients =
      QebScript::Datum::Parse("test", kIngredients, kIngredients + sizeof(kIngredients) - 1);
  CraftingRecipe recipe;
  recipe.SetEquipID(EquipEnum::kEquip_StickyGrenade);
  recipe.Load(pIngredients.Get());
  ASSERT_TRUE(recipe.IsLoaded());
  ASSERT_EQ(recipe.GetTurnsToCraft(), 1u);
  for (const int32_t iTeam : {iOwnTeam, iOtherTeam}) {
    const int32_t iNext = TeamLogic::GetInstance()->GetNextTurnZarn(static_cast<uint32_t>(iTeam));
    Zarn* pShows = iTeam == iOwnTeam ? pCurrent : ZarnMan::GetInstance()->GetZarnEntity(iNext);
    ASSERT_NE(pShows, nullptr) << iTeam;
    ASSERT_NE(pShows->GetPoser()->GetAction(), ZarnPoser::kRecover) << iTeam;
    std::vector<uint32_t> before;
    for (int32_t i = 0; i < ZarnMan::GetInstance()->GetNumZarns(); ++i) {
      Zarn* z = ZarnMan::GetInstance()->GetZarnEntity(i);
      before.push_back(z != nullptr ? z->GetPoser()->GetAction() : 0u);
    }
    CraftingTask task;
    task.SetTeam(iTeam);
    task.Start(CraftingTask::kType_Craft, recipe, true);
    task.AdvanceTurn();
    EXPECT_FALSE(task.IsActive()) << iTeam;
    for (int32_t i = 0; i < ZarnMan::GetInstance()->GetNumZarns(); ++i) {
      Zarn* z = ZarnMan::GetInstance()->GetZarnEntity(i);
      if (z == nullptr) continue;
      EXPECT_EQ(z->GetPoser()->GetAction(), z == pShows ? static_cast<uint32_t>(ZarnPoser::kRecover) : before[i])
          << "team " << iTeam << ", creature " << i;
    }
  }
}

TEST_F(VehicleManTest, AnEntryIndexOutsideThePoolFailsAndLeavesTheCreatureAsItWas) {
  StartWith({{kVehicle_Tank, 0.0f, 100.0f, 0}});
  ASSERT_TRUE(ToTurn());
  Zarn* pZarn = CurrentZarn();
  const int32_t iState = pZarn->GetState();
  pZarn->SetNearbyVehicleIndex(54);
  EXPECT_FALSE(pZarn->EnterVehicle(true, -1));
  EXPECT_TRUE(m_Asserts.HasExpression("uVehicleIndex == kInvalidObjIndex"));
  EXPECT_EQ(pZarn->GetState(), iState);
  EXPECT_EQ(pZarn->GetVehicleIndex(), -1);
  EXPECT_FALSE(pZarn->LeaveVehicle(ZarnState_Standing));
  // A parked vehicle is not in play: no entry either.
  pZarn->SetNearbyVehicleIndex(1);
  EXPECT_FALSE(pZarn->EnterVehicle(true, -1));
  EXPECT_TRUE(m_Asserts.HasExpression("Unexpected not-in-play vehicle"));
  EXPECT_EQ(pZarn->GetVehicleIndex(), -1);
}

TEST_F(VehicleManTest, BlastedOutACreatureKeepsItsVelocityAndAnyOtherExitTakesTheVehicles) {
  StartWith({{kVehicle_StaticMortar, 0.0f, 100.0f, 0}});
  ASSERT_TRUE(ToTurn());
  BaseVehicle* pGun = Placed(kVehicle_StaticMortar);
  Zarn* pZarn = CurrentZarn();
  pZarn->SetNearbyVehicleIndex(pGun->GetVehicleIndex());
  ASSERT_TRUE(pZarn->EnterVehicle(true, -1));
  EXPECT_EQ(pZarn->GetState(), ZarnState_UsingStaticGun);
  EXPECT_TRUE(pZarn->IsUsingStaticGun());
  EXPECT_FALSE(pZarn->IsInVehicle());
  pZarn->SetVelocityXY(3.0f, -4.0f);
  ASSERT_TRUE(pZarn->LeaveVehicle(ZarnState_Blasted));
  EXPECT_FLOAT_EQ(pZarn->GetVelocity().x, 3.0f);
  EXPECT_FLOAT_EQ(pZarn->GetVelocity().y, -4.0f);
  EXPECT_FALSE(pGun->HasOccupantZarn());
  pZarn->SetState(ZarnState_Standing);
  pZarn->SetNearbyVehicleIndex(pGun->GetVehicleIndex());
  ASSERT_TRUE(pZarn->EnterVehicle(true, -1));
  pZarn->SetVelocityXY(3.0f, -4.0f);
  ASSERT_TRUE(pZarn->LeaveVehicle(ZarnState_Standing));
  EXPECT_FLOAT_EQ(pZarn->GetVelocity().x, 0.0f);  // the gun stands still
  EXPECT_FLOAT_EQ(pZarn->GetVelocity().y, 0.0f);
  EXPECT_EQ(pZarn->GetVehicleIndex(), -1);
  EXPECT_FALSE(pGun->HasOccupantZarn());
}

// A tank in the air at (0, 100), in the first turn, and its camera activity.
class VehicleCameraTest : public VehicleManTest {
 protected:
  void StartWithTank() {
    StartWith({{kVehicle_Tank, 0.0f, 100.0f, 0}});
    ASSERT_TRUE(ToTurn());
    m_pTank = Placed(kVehicle_Tank);
    ASSERT_NE(m_pTank, nullptr);
    m_pActivities = ActivityMan::GetInstance();
    ASSERT_NE(m_pActivities, nullptr);
    m_Owner = m_pTank->GetActivityOwner();
  }
  BaseVehicle* m_pTank = nullptr;
  ActivityMan* m_pActivities = nullptr;
  ActivityOwner m_Owner{};
};

// The camera watches a driven vehicle: with its occupant and its weapon out
// and not yet settled the activity is locked at the driving level; settled
// without the weapon it is let go; a firing vehicle and a dying one lock it
// again at their own levels.
TEST_F(VehicleCameraTest, TheCameraLocksADrivenFiringOrDyingVehicleAndLetsASettledOneGo) {
  ASSERT_NO_FATAL_FAILURE(StartWithTank());
  BaseVehicle* pTank = m_pTank;
  ActivityMan* pActivities = m_pActivities;
  const ActivityOwner owner = m_Owner;
  auto Watched = [&] {
    return std::pair<bool, int32_t>{pActivities->GetFlagByOwner(owner), pActivities->GetInterestByOwner(owner)};
  };
  using Seen = std::pair<bool, int32_t>;
  // The levels come from the game options at set-up.
  const int32_t iDriving = Interest::kInterest_ZarnMoving, iDying = Interest::kInterest_High;
  GameOptions::SetInt("VehicleCurrentMoving", iDriving);
  GameOptions::SetInt("VehicleDying", iDying);
  pTank->SetUpVehicle(pTank->GetPosition(), BaseVehicle::kFacing_Right, 0, 0);
  EXPECT_EQ(pTank->GetCameraLevel(BaseVehicle::kCamera_CurrentMoving), iDriving);
  EXPECT_EQ(pTank->GetCameraLevel(BaseVehicle::kCamera_Dying), iDying);
  // A level the options lack is none.
  EXPECT_EQ(pTank->GetCameraLevel(BaseVehicle::kCamera_Drowning), Interest::kInterest_None);
  // An empty vehicle is of no interest.
  pTank->UpdateCameraInterest();
  EXPECT_EQ(Watched(), (Seen{false, Interest::kInterest_None}));

  Zarn* pZarn = CurrentZarn();
  pZarn->SetNearbyVehicleIndex(pTank->GetVehicleIndex());
  ASSERT_TRUE(pZarn->EnterVehicle(true, -1));
  pTank->SetFlag(BaseVehicle::kFlag_WeaponActive, true);
  pTank->SetFlag(BaseVehicle::kFlag_Settled, false);
  pTank->UpdateCameraInterest();
  EXPECT_EQ(Watched(), (Seen{true, iDriving}));
  // Settled with the weapon put away: let go.
  pTank->SetFlag(BaseVehicle::kFlag_WeaponActive, false);
  pTank->SetFlag(BaseVehicle::kFlag_Settled, true);
  if (pTank->GetPrimaryPartConst()->IsOnGround(true)) {
    pTank->UpdateCameraInterest();
    EXPECT_EQ(Watched(), (Seen{false, Interest::kInterest_None}));
  }
  // Firing.
  pTank->SetFlag(BaseVehicle::kFlag_TurnActive, true);
  pTank->GetGadgetParams().m_StateFlags.Set(6, true);
  pTank->UpdateCameraInterest();
  EXPECT_EQ(Watched(), (Seen{true, iDriving}));
  pTank->GetGadgetParams().m_StateFlags.Set(6, false);
  // Dying.
  ASSERT_TRUE(pTank->ScheduleDeath());
  pTank->UpdateCameraInterest();
  EXPECT_EQ(Watched(), (Seen{true, iDying}));
}

// The settle watch: a manned tank the camera watches is locked while it
// wants watching, and once it has stood within SettleMaxDist for
// SettleMaxSecs (3 s) the watch ends until the next turn.
TEST_F(VehicleCameraTest, AWatchedMannedVehicleThatStandsStillIsLetGoOnceItsSettleTimeRunsOut) {
  ASSERT_NO_FATAL_FAILURE(StartWithTank());
  BaseVehicle* pTank = m_pTank;
  ActivityMan* pActivities = m_pActivities;
  const ActivityOwner owner = m_Owner;
  GameOptions::SetInt("VehicleCurrentMoving", Interest::kInterest_ZarnMoving);
  GameOptions::SetInt("VehicleNotCurrentMoving", Interest::kInterest_Medium);
  pTank->SetUpVehicle(pTank->GetPosition(), BaseVehicle::kFacing_Right, 0, 0);
  ASSERT_TRUE(pTank->GetFlag(BaseVehicle::kFlag_Watched));
  Zarn* pZarn = CurrentZarn();
  pZarn->SetNearbyVehicleIndex(pTank->GetVehicleIndex());
  ASSERT_TRUE(pZarn->EnterVehicle(true, -1));
  ASSERT_TRUE(TickUntil([&] { return pActivities->GetFlagByOwner(owner); }, 60)) << "never watched";
  int32_t iWatchedTicks = 0;
  ASSERT_TRUE(TickUntil(
      [&] {
        if (pActivities->GetFlagByOwner(owner)) ++iWatchedTicks;
        return pTank->GetFlag(BaseVehicle::kFlag_SettledAfterWatch);
      },
      60 * 10));
  // It stood still from the start: let go after about the settle time.
  EXPECT_GE(iWatchedTicks, 3 * 60 - 2);
  EXPECT_LE(iWatchedTicks, 3 * 60 + 2);
  EXPECT_FALSE(pTank->GetFlag(BaseVehicle::kFlag_Watched));
  EXPECT_FALSE(pActivities->GetFlagByOwner(owner));
  EXPECT_EQ(pActivities->GetInterestByOwner(owner), Interest::kInterest_None);
  // This test's tank never touches the ground, so the next update
  // wants it again, at the level of a vehicle driven without its weapon,
  // but without the watch: no settle time runs for it until the next turn.
  int32_t iTicks = 0;
  EXPECT_TRUE(TickUntil([&] { return ++iTicks >= 30; }, 60));
  ASSERT_FALSE(pTank->GetPrimaryPartConst()->IsOnGround(false));
  EXPECT_TRUE(pActivities->GetFlagByOwner(owner));
  EXPECT_EQ(pActivities->GetInterestByOwner(owner), Interest::kInterest_Medium);
  EXPECT_FALSE(pTank->GetFlag(BaseVehicle::kFlag_Watched));
  EXPECT_TRUE(pTank->GetFlag(BaseVehicle::kFlag_SettledAfterWatch));
}

}  // namespace
