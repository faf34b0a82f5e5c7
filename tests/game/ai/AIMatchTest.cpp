// Computer teams play their turns in a headless round of the program: the
// plan selects, turns, aims, powers up and fires through the "AI" input
// source, walks its creature along movement nodes, lets go of everything
// when its creature dies, and the turn logic ends the turn. Whole matches
// of computer teams play to their end the same way on every run and with
// any number of job workers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "game/ai/AICommands.h"
#include "game/ai/AIDebug.h"
#include "game/ai/AIInfluenceMap.h"
#include "game/ai/AIMan.h"
#include "game/ai/AIEquipPriorityList.h"
#include "game/ai/AINodeMan.h"
#include "game/match/BaseFlowLogic.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/qebscript/DatumAccess.h"
#include "game/ai/AINodeSearchJob.h"
#include "game/ai/AIPayloadMan.h"
#include "game/ai/AIProcessor.h"
#include "game/ai/AIShotMan.h"
#include "game/ai/AIShotSimData.h"
#include "game/ai/AIShotTestJob.h"
#include "game/ai/AISimulationManager.h"
#include "game/ai/AISimulationState.h"
#include "game/ai/AIZarnMan.h"
#include "game/app/GameJobPool.h"
#include "game/app/GameOptions.h"
#include "game/creatures/Zarn.h"
#include "game/creatures/ZarnMan.h"
#include "game/creatures/ZarnState.h"
#include "game/equipment/CraftingMan.h"
#include "game/vehicles/CrateMan.h"
#include "game/world/BaseCrate.h"
#include "game/vehicles/CraftingRecipe.h"
#include "game/vehicles/CraftingIngredients.h"
#include "game/equipment/BasePayload.h"
#include "game/equipment/ElectromagnetPayload.h"
#include "game/equipment/EquipData.h"
#include "game/equipment/MinePayload.h"
#include "game/equipment/EquipEnum.h"
#include "game/equipment/ExplosionMan.h"
#include "game/equipment/PayloadEnum.h"
#include "game/equipment/PayloadMan.h"
#include "game/equipment/SentryGunPayload.h"
#include "game/gadgets/BaseGadget.h"
#include "game/gadgets/GadgetEntityScan.h"
#include "game/gadgets/GadgetMan.h"
#include "game/gadgets/ProjectileGadget.h"
#include "game/gadgets/ZarnSelectHelper.h"
#include "game/input/UserMan.h"
#include "game/match/BaseRoundStats.h"
#include "game/match/BaseTurnStats.h"
#include "game/match/TurnLogic.h"
#include "game/matchspec/MatchSpec.h"
#include "game/matchspec/MatchSpecDebug.h"
#include "game/teams/TeamLogic.h"
#include "game/vehicles/BaseVehicle.h"
#include "game/vehicles/HelicopterVehicle.h"
#include "game/vehicles/MechVehicle.h"
#include "game/vehicles/MobileVehicle.h"
#include "game/vehicles/VehicleMan.h"
#include "game/vehicles/VehiclePart.h"
#include "game/world/LegacyLandscape.h"
#include "game/world/PhysicsMan.h"
#include "qeb/xapp/TaskManager.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/XRandom.h"
#include "qeb/xmath/XMath.h"
#include "tests/game/gadgets/GadgetMatchLand.h"
#include "tests/game/gadgets/GadgetTestSupport.h"
#include "tests/game/match/MatchFlowHarness.h"
#include "tests/game/match/MatchFlowTestSupport.h"
#include "tests/game/vehicles/VehicleTestSupport.h"

namespace {

using namespace matchflow_test;

std::vector<std::string>& Trace() {
  static std::vector<std::string> s;
  return s;
}
void TraceSink(const char* psz) { Trace().push_back(psz); }
bool Traced(const std::string& text) {
  return std::any_of(Trace().begin(), Trace().end(),
                     [&](const std::string& s) { return s.find(text) != std::string::npos; });
}

constexpr float kTop = 500.0f;  // the land's top, well above the water

// The computer player's options as the game's option file gives them, with
// the number of shot simulations and whether their steps use the job pool.
void SetAIOptions(uint32_t uShotSims, bool bThreaded, uint32_t uTraversalSims = 1) {
  GameOptions::SetUint("AIMaxSimulations.Traversal", uTraversalSims);
  GameOptions::SetUint("AIMaxSimulations.Shot", uShotSims);
  GameOptions::SetUint("AIMaxSimulations.Legacy", 1);
  GameOptions::SetBool("AIThreadedSimEnabled.Traversal", bThreaded && uTraversalSims > 1);
  GameOptions::SetBool("AIThreadedSimEnabled.Shot", bThreaded);
  GameOptions::SetBool("AIThreadedSimEnabled.Legacy", false);
  GameOptions::SetFloat("AIEquipSwapDelay", 0.5f);
  GameOptions::SetFloat("AIHotSeatTimeOut", 2.0f);
}

// Creatures that walk at the given speed, jump forwards and flip backwards
// (a flip leaves against the facing).
void SetMoverOptions(float fWalkSpeed) {
  GameOptions::SetFloat("ZarnJumpForward.x", 2.5f);
  GameOptions::SetFloat("ZarnJumpForward.y", 4.0f);
  GameOptions::SetFloat("ZarnJumpBackflip.x", -1.0f);
  GameOptions::SetFloat("ZarnJumpBackflip.y", 5.5f);
  GameOptions::SetFloat("ZarnWalkSpeed", fWalkSpeed);
}

// The creatures 600 apart on a long slab; with bFirstNearEnemy the first
// creature stands 250 from the first enemy, so that it is the one its team
// would choose to play.
void PlaceCreatures(bool bFirstNearEnemy = false) {
  ZarnMan* pZarns = ZarnMan::GetInstance();
  for (int32_t i = 0; i < pZarns->GetNumZarns(); ++i) {
    if (Zarn* p = pZarns->GetZarnEntity(i)) {
      float x = -300.0f + 600.0f * static_cast<float>(i);
      if (bFirstNearEnemy && i == 0) x = 650.0f;
      p->SetLegacyPositionXY(x, -kTop - 20.0f);
      p->SetVelocityXY(0.0f, 0.0f);
      p->Wake();
    }
  }
}

class AIMatchTest : public gadgettest::LandMatchTest {
 protected:
  void SetUp() override {
    Trace().clear();
    m_pOldHook = AIDebug::SetTraceHook(&TraceSink);
    // As the program's start-up does: a shot simulation's explosions reach
    // that simulation (and the shot planner's record of it).
    ExplosionMan::SetSimulationHook(&AISimulationManager::ApplyExplosionToSimulation);
  }
  void TearDown() override {
    AIDebug::SetTraceHook(m_pOldHook);
    LandMatchTest::TearDown();
  }
  // A computer team (0) with bazookas against a human team, one creature
  // each on land; ticks until the computer team's hot seat.
  void StartMatch(bool bZarnSelect = false, uint32_t uTraversalSims = 1, float fWalkSpeed = 1.0f) {
    StartMatchWith({EquipEnum::kEquip_Bazooka}, bZarnSelect, uTraversalSims, fWalkSpeed);
  }
  // The same with other equipment; fGap > 0 puts the enemy that far to the
  // right of the computer team's creature instead.
  void StartMatchWith(const std::vector<int32_t>& equip, bool bZarnSelect = false,
                      uint32_t uTraversalSims = 1, float fWalkSpeed = 1.0f, float fGap = 0.0f) {
    gadgettest::PrepareOnce();
    gadgettest::ClearMatchLand();
    gadgettest::SetMatchCreatureOptions();
    if (m_bDeathExplosion) gadgettest::SetMatchDeathExplosion();
    SetMoverOptions(fWalkSpeed);
    SetAIOptions(2, uTraversalSims > 1, uTraversalSims);
    SpecOptions o;
    o.aiTeams = {true, false};
    o.uTurnTimeSecs = 30;
    o.uHotSeatTimeSecs = 5;
    o.uZarnsPerTeam = bZarnSelect ? 2 : 1;
    o.bZarnSelect = bZarnSelect;
    o.equip = equip;
    if (!m_strCharacter.empty()) o.aiCharacters = {m_strCharacter, ""};
    // Guns the level lays need the land as the round opens.
    if (!m_Sentries.empty() || !m_OilBarrels.empty()) m_pMasks = gadgettest::BuildMatchLand(kTop, 0.0f, 3000.0f);
    Start(o, [&] {
      if (m_bCrafting) MatchSpec::SetCraftingEnabled(true);
      if (!m_bWind) MatchSpec::SetIsWindEnabled(false);
      if (!m_Sentries.empty()) {
        MatchSpecDebug::BeginHack();
        MatchSpec::SetNumSentryGuns(static_cast<uint32_t>(m_Sentries.size()));
        for (uint32_t i = 0; i < m_Sentries.size(); ++i)
          MatchSpec::SetSentryGun(i, m_Sentries[i].first, XVector2f{m_Sentries[i].second, kTop + 100.0f}, true);
        MatchSpecDebug::EndHack();
      }
      if (!m_OilBarrels.empty()) {
        MatchSpecDebug::BeginHack();
        MatchSpec::SetRandomBarrelCount(0);
        MatchSpec::SetNumOilBarrels(static_cast<uint32_t>(m_OilBarrels.size()));
        for (uint32_t i = 0; i < m_OilBarrels.size(); ++i)
          MatchSpec::SetOilBarrel(i, XVector2f{m_OilBarrels[i], kTop + 100.0f}, true);
        MatchSpecDebug::EndHack();
      }
      if (m_iVehicleKind == 0) return;
      MatchSpec::SetNumVehicles(1);
      MatchSpec::SetVehicleID(0, static_cast<uint32_t>(m_iVehicleKind));
      MatchSpec::SetVehiclePosition(0, XVector2f{m_fVehicleX, kTop + 5.0f});
      MatchSpec::SetVehicleFacing(0, kFacing_Right);
      MatchSpec::SetVehicleHealth(0, 100);
      MatchSpec::SetVehicleMaxHealth(0, 0);
    });
    if (m_fLedgeHeight > 0.0f) {
      // A tower 200 wide under the computer team's creature, its top
      // m_fLedgeHeight above the slab.
      const float h = m_fLedgeHeight;
      m_pMasks = gadgettest::BuildMatchLand([h](WS_CollisionManager& collision) {
        collision.FillGirder(0.0f, kTop - 20.0f, 3000.0f, 20.0f, 0.0f);
        collision.FillGirder(-300.0f, kTop + h * 0.5f - 20.0f, 100.0f, h * 0.5f + 20.0f, 0.0f);
      });
    } else if (m_BuildLand) {
      m_pMasks = gadgettest::BuildMatchLand(m_BuildLand);
    } else if (!m_pMasks) {
      m_pMasks = gadgettest::BuildMatchLand(kTop, 0.0f, 3000.0f);
    }
    PlaceCreatures(bZarnSelect);
    if (m_fLedgeHeight > 0.0f) {
      Me()->SetLegacyPositionXY(-300.0f, -kTop - m_fLedgeHeight - 20.0f);
      Me()->Wake();
    }
    if (m_bOnCrate) {
      // A health crate on the land at -300 (open to every alliance), the
      // computer team's creature let down onto it; out of the crate's
      // pick-up reach, only a touch takes it.
      ASSERT_TRUE(vehicletest::ApplyGameCratesWithPickupReach(CrateMan::GetInstance(), 1.0f));
      m_pCrate = CrateMan::GetInstance()->PlaceCrate(CrateMan::kHealthCrate, {-300.0f, kTop + 12.0f}, true, 0, 1,
                                                     false, true, false, false, false, -1.0f, -1, 0xFFFFFFFFu);
      ASSERT_NE(m_pCrate, nullptr);
      Me()->SetLegacyPositionXY(-300.0f, -kTop - 60.0f);
      Me()->Wake();
    }
    if (fGap > 0.0f) {
      // The computer team's creature stands at -300.
      Zarn* pEnemy = ZarnMan::GetInstance()->GetZarnEntity(1);
      pEnemy->SetLegacyPositionXY(-300.0f + fGap, -kTop - 20.0f);
      pEnemy->Wake();
    }
    ASSERT_TRUE(TickUntil([&] { return State() == TurnLogic::kMainState_HotSeat; }));
    ASSERT_EQ(BaseTurnStats::GetInstance()->GetCurrentTeamIndex(), 0u);
  }
  TurnLogic* Turn() const { return static_cast<TurnLogic*>(m_pRound->GetTurnLogic()); }
  int32_t State() const { return Turn()->GetMainState(); }
  // The sentry guns the level laid, in pool order.
  static std::vector<SentryGunPayload*> LaidSentryGuns() {
    std::vector<SentryGunPayload*> out;
    PayloadMan* pPayloads = PayloadMan::GetInstance();
    const int32_t iKind = PayloadEnum::kPayload_SentryGun;
    for (uint32_t i = 0; pPayloads != nullptr && i < pPayloads->GetPoolSize(iKind); ++i) {
      BasePayload* p = pPayloads->GetPayloadByHandle(static_cast<uint32_t>(iKind) * PayloadMan::kMaxPerPool + i);
      if (p != nullptr && p->IsInPlay(false, false) && p->GetClass()->IsKindOf(&SentryGunPayload::c_class))
        out.push_back(static_cast<SentryGunPayload*>(p));
    }
    return out;
  }
  static AIProcessor& Processor() { return AIMan::GetInstance()->GetProcessor(); }
  static int32_t Top() {
    const AICommandStack& s = Processor().GetStack();
    return s.IsEmpty() ? -1 : s.Peek(0);
  }
  static Zarn* Me() { return ZarnMan::GetInstance()->GetZarnEntity(0); }
  // Ticks until the plan has nothing left to do, the creature stands in
  // its turn, and the plan is emptied for a test's own commands.
  void TakeOverInTurn() {
    ASSERT_TRUE(TickUntil([&] { return State() == TurnLogic::kMainState_InTurn; }));
    Processor().Abort();
    ASSERT_TRUE(TickUntil([&] { return Me()->IsReadyForInput() && Me()->IsAtRest(); }));
  }

  // Seats a creature in a tank the way a player boards it (standing on the
  // tank, the tank nearby, the enter key), lets the tank settle, empties the
  // plan and gives the settled tank's checksum text.
  std::string SeatInTank(Zarn* pZarn, BaseVehicle* pTank) {
    std::string strChecksum;
    pZarn->SetLegacyPositionXY(pTank->GetPosition().x, -pTank->GetPosition().y);
    pZarn->SetNearbyVehicleIndex(pTank->GetVehicleIndex());
    EXPECT_TRUE(pZarn->EnterVehicle(true, -1));
    EXPECT_TRUE(TickUntil([&] { return pTank->IsSettled(); }));
    Processor().Abort();
    pTank->GetChecksumText(strChecksum);
    return strChecksum;
  }
  // The tank the MatchSpec placed, in play (null, with a failure, when the
  // match has none).
  static BaseVehicle* LiveTank() {
    BaseVehicle* p = VehicleMan::GetInstance()->FindVehicleOfKind(kVehicle_Tank, true);
    EXPECT_NE(p, nullptr) << "the match placed no tank";
    return p;
  }
  // A match (as StartMatchWith starts it) with a tank beside the computer
  // team's creature, taken over in its turn: the live tank (null, with a
  // failure, when any step failed).
  BaseVehicle* StartTakenOverBesideATank(const std::vector<int32_t>& equip = {EquipEnum::kEquip_Bazooka},
                                         bool bZarnSelect = false, uint32_t uTraversalSims = 1,
                                         float fWalkSpeed = 1.0f, float fGap = 0.0f) {
    m_iVehicleKind = kVehicle_Tank;
    StartMatchWith(equip, bZarnSelect, uTraversalSims, fWalkSpeed, fGap);
    if (HasFailure()) return nullptr;
    TakeOverInTurn();
    return HasFailure() ? nullptr : LiveTank();
  }
  // The same with the creature seated in the tank: the tank and its
  // settled checksum text.
  BaseVehicle* StartSeatedInTank(std::string& strTankBefore, uint32_t uTraversalSims = 1, float fWalkSpeed = 1.0f) {
    BaseVehicle* pTank = StartTakenOverBesideATank({EquipEnum::kEquip_Bazooka}, false, uTraversalSims, fWalkSpeed);
    if (pTank == nullptr) return nullptr;
    strTankBefore = SeatInTank(Me(), pTank);
    return HasFailure() ? nullptr : pTank;
  }

  AIDebug::TraceHook m_pOldHook = nullptr;
  int32_t m_iVehicleKind = 0;  // a vehicle the MatchSpec places beside the computer's creature
  float m_fVehicleX = -300.0f;  // where it stands
  bool m_bCrafting = false;    // the match lets teams craft
  bool m_bWind = true;         // the match has wind
  std::string m_strCharacter;  // the computer team's CPU character; empty: the harness's
  bool m_bDeathExplosion = false;  // creatures go off as they die
  // With a height: the computer team's creature starts on a tower that
  // high.
  float m_fLedgeHeight = 0.0f;
  // The computer team's creature starts on a health crate (m_pCrate).
  bool m_bOnCrate = false;
  BaseCrate* m_pCrate = nullptr;
  // Land of the test's own shape in place of the long slab.
  std::function<void(WS_CollisionManager&)> m_BuildLand;
  // Sentry guns the level lays: (owning team, x).
  std::vector<std::pair<int32_t, float>> m_Sentries;
  // Oil drums the level lays: x.
  std::vector<float> m_OilBarrels;
  // Simulation 1's record of a blast of the given damage at a world point
  // that reaches 10 units and pushes nothing.
  static void NarrowBlastAt(AIShotSimData& d, const CollisionVec2& at, float fDamage) {
    ExplosionDesc blast = AIShotMan::GadgetExplosionAt(EquipEnum::kEquip_Bazooka, 1, at.x, at.y);
    blast.m_ShockRangeMin = 0.0f;
    blast.m_ShockRangeMax = 10.0f;
    blast.m_ShockDamageMin = blast.m_ShockDamageMax = fDamage;
    blast.m_PushRangeMin = blast.m_PushRangeMax = 0.0f;
    blast.m_PushForceMin = blast.m_PushForceMax = 0.0f;
    blast.CalculateRange();
    d.Reset();
    d.m_SimID = 1;
    AIShotMan::ExplodeInto(d, blast);
  }
  // A bazooka shot from the computer's creature (launch node 0) that struck
  // the world point, scored on the simulation's record without being kept.
  static AIShot ScoredBazookaShot(AIShotSimData& d, float x, float y) {
    AIShot shot;
    shot.Reset();
    shot.EquipID = EquipEnum::kEquip_Bazooka;
    shot.uLaunchStartNode = 0;
    shot.fLaunchPos[0] = Me()->GetPosition().x;
    shot.fLaunchPos[1] = Me()->GetPosition().y;
    shot.fImpactPos[0] = shot.fTargetPos[0] = x;
    shot.fImpactPos[1] = shot.fTargetPos[1] = y;
    Processor().GetShotMan()->ScoreShot(d, shot, true);
    return shot;
  }
  // The level's oil drums in play, in pool order.
  static std::vector<BasePayload*> LaidOilDrums() {
    std::vector<BasePayload*> out;
    PayloadMan* pPayloads = PayloadMan::GetInstance();
    const int32_t iKind = PayloadEnum::kPayload_OilBarrel;
    for (uint32_t i = 0; pPayloads != nullptr && i < pPayloads->GetPoolSize(iKind); ++i) {
      BasePayload* p = pPayloads->GetPayloadByHandle(static_cast<uint32_t>(iKind) * PayloadMan::kMaxPerPool + i);
      if (p != nullptr && p->IsInPlay(false, false)) out.push_back(p);
    }
    return out;
  }
};

TEST_F(AIMatchTest, AComputerTeamEndsItsHotSeatThenSelectsTurnsAimsPowersUpAndFiresItsBazooka) {
  StartMatch();
  // The plan cancels the five-second hot seat as soon as it has searched
  // where to go and has its shot.
  uint32_t uTicks = 0;
  ASSERT_TRUE(TickUntil([&] { return ++uTicks, State() == TurnLogic::kMainState_InTurn; }));
  EXPECT_LT(uTicks, 5u * 60u);
  EXPECT_GT(Processor().GetNodeMan()->GetNumNodes(), 1u);
  std::vector<int32_t> seen;
  uint32_t uFireHeld = 0, uTurnTicks = 0;
  float fLastHeldPower = -1.0f, fWanted = 2.0f, fClockLeft = 0.0f;
  AIZarnMan* pHands = Processor().GetZarnMan();
  ASSERT_TRUE(TickUntil(
      [&] {
        ++uTurnTicks;
        const int32_t c = Top();
        if (c != -1 && (seen.empty() || seen.back() != c)) seen.push_back(c);
        if (State() == TurnLogic::kMainState_InTurn) fClockLeft = BaseTurnStats::GetInstance()->GetTurnTime();
        if (c == kAICommand_Shot_PowerUp && pHands->GetInputValue(AIZarnMan::kInput_FireWeapon) != 0.0f) {
          ++uFireHeld;
          fLastHeldPower = Me()->GetFirePower();
          fWanted = Processor().GetShotMan()->GetSelectedShot()->fPower;
        }
        return State() == TurnLogic::kMainState_EndingTurn;
      },
      30 * 60));
  // The bazooka's sequence ran in its order, turning the creature on the
  // way; the quick retreat's search (2 s of moves at most) came last.
  const std::vector<int32_t> kSequence = {
      kAICommand_Shot_TakeShot,    kAICommand_Move_ShotWalk,          kAICommand_Shot_SelectEquip,
      kAICommand_Shot_SetFuseTime, kAICommand_Shot_FaceShotDirection, kAICommand_Shot_Aim,
      kAICommand_Shot_PowerUp,     kAICommand_Wait_EquipDeployed,     kAICommand_Wait_OneUpdate};
  size_t k = 0;
  for (int32_t c : seen)
    if (k < kSequence.size() && c == kSequence[k]) ++k;
  EXPECT_EQ(k, kSequence.size()) << "stopped before command " << std::hex
                                 << (k < kSequence.size() ? kSequence[k] : 0);
  EXPECT_TRUE(Traced("tMaxMoveSecs was: 2.000secs"));
  const AIShot& shot = Processor().GetShotMan()->GetLastChosenShot();
  EXPECT_EQ(shot.EquipID, EquipEnum::kEquip_Bazooka);
  EXPECT_EQ(AIProcessor::UnitFacing(Me()), shot.uFacing);
  // The presses came through the creature's input, and the rocket left.
  EXPECT_GT(Me()->GetInputEventCount(), 0u);
  EXPECT_EQ(GadgetMan::GetInstance()->GetGadget(GadgetMan::kGadget_Projectile)->GetDeploymentCount(), 1u);
  // Fire was held over several ticks, until the power reached the shot's
  // (its power error applied).
  EXPECT_GT(uFireHeld, 2u);
  EXPECT_GE(fLastHeldPower, std::min(fWanted, 1.0f));
  EXPECT_EQ(Processor().GetShotsTaken(), 1u);
  EXPECT_EQ(Processor().GetPlansRedone(), 0u);
  // The turn logic ended the turn after the shot, with time left on its
  // 30 s clock (the walk and jumps to a far launch node take their time).
  EXPECT_GT(fClockLeft, 1.0f);
}

// What a computer turn with one weapon did: the shot it chose, how often
// its gadget went off, whether it hit the enemy, and the enemy's health
// after the turn.
struct WeaponTurn {
  AIShot shot;
  uint32_t uDeployments = 0;
  uint32_t uShotsTaken = 0;
  int32_t iEnemyHealth = 0;
  bool bHitEnemy = false;
  float fShooterX = 0.0f;
  // Candidates whose gadget the planner fired on the phantom in the shot
  // simulations, and those that hanged.
  uint32_t uGadgetFires = 0;
  uint32_t uGadgetHangs = 0;
};

class AIWeaponTurnTest : public AIMatchTest {
 protected:
  // A computer team carrying only the equipment, the enemy fGap to the
  // right; the first turn is played to its end.
  WeaponTurn PlayTurn(int32_t iEquip, float fGap) {
    WeaponTurn t;
    // The program's start-up routes the explosions to the world's physics.
    PhysicsMan::InstallStartUpHooks(nullptr);
    StartMatchWith({iEquip}, false, 1, 1.0f, fGap);
    if (HasFatalFailure()) return t;
    EXPECT_TRUE(TickUntil([&] { return State() == TurnLogic::kMainState_EndingTurn; }, 40 * 60));
    // Whatever the shot did has been dealt when the turn is over.
    EXPECT_TRUE(TickUntil([&] { return State() != TurnLogic::kMainState_EndingTurn; }, 20 * 60));
    t.shot = Processor().GetShotMan()->GetLastChosenShot();
    BaseGadget* pGadget =
        GadgetMan::GetInstance()->GetGadget(static_cast<int32_t>(EquipEnum::GetGadgetType(iEquip)));
    t.uDeployments = pGadget != nullptr ? pGadget->GetDeploymentCount() : 0u;
    t.uShotsTaken = Processor().GetShotsTaken();
    Zarn* pEnemy = ZarnMan::GetInstance()->GetZarnEntity(1);
    t.iEnemyHealth = pEnemy->GetHealth() - pEnemy->GetPendingDamage(0) - pEnemy->GetPendingDamage(1);
    // The bullet or the blow hurt it.
    t.bHitEnemy = t.iEnemyHealth < 100;
    t.fShooterX = Me()->GetPosition().x;
    t.uGadgetFires = Processor().GetShotMan()->GetGadgetFireTests();
    t.uGadgetHangs = Processor().GetShotMan()->GetGadgetFireHangs();
    return t;
  }
  // Twice, from a fresh round each time: both turns must agree.
  void ExpectSameTurnTwice(int32_t iEquip, float fGap) {
    const WeaponTurn a = PlayTurn(iEquip, fGap);
    TearDown();
    SetUp();
    const WeaponTurn b = PlayTurn(iEquip, fGap);
    EXPECT_EQ(a.shot.EquipID, iEquip);
    EXPECT_GE(a.uDeployments, 1u);
    EXPECT_EQ(a.uShotsTaken, 1u);
    EXPECT_TRUE(a.bHitEnemy);
    EXPECT_EQ(a.shot.EquipID, b.shot.EquipID);
    EXPECT_EQ(a.shot.uLaunchStartNode, b.shot.uLaunchStartNode);
    EXPECT_EQ(a.shot.uFacing, b.shot.uFacing);
    EXPECT_EQ(a.shot.fAimAngle, b.shot.fAimAngle);
    EXPECT_EQ(a.shot.fScore, b.shot.fScore);
    EXPECT_EQ(a.uDeployments, b.uDeployments);
    EXPECT_EQ(a.iEnemyHealth, b.iEnemyHealth);
    EXPECT_EQ(a.fShooterX, b.fShooterX);
    // Guns, melee weapons and air raids are planned by firing their own
    // gadget in the simulations; the others never fire one there.
    const int32_t iKind = static_cast<int32_t>(EquipEnum::GetGadgetType(iEquip));
    const bool bFired = iKind == GadgetMan::kGadget_DirectFire || iKind == GadgetMan::kGadget_Punch ||
                        iKind == GadgetMan::kGadget_BombDrop;
    if (bFired) {
      EXPECT_GT(a.uGadgetFires, 0u);
    } else {
      EXPECT_EQ(a.uGadgetFires, 0u);
    }
    EXPECT_EQ(a.uGadgetHangs, 0u);
    EXPECT_EQ(a.uGadgetFires, b.uGadgetFires);
  }
};

TEST_F(AIWeaponTurnTest, AComputerTeamWithOnlyAShotgunAimsAtTheEnemyAndFiresTheSameWayOnEveryRun) {
  ExpectSameTurnTwice(EquipEnum::kEquip_Shotgun, 300.0f);
}

TEST_F(AIWeaponTurnTest, AComputerTeamWithOnlyABaseballBatSwingsAtTheEnemyBesideItTheSameWayOnEveryRun) {
  ExpectSameTurnTwice(EquipEnum::kEquip_BaseballBat, 25.0f);
}

TEST_F(AIWeaponTurnTest, AComputerTeamWithOnlyDynamiteDropsItBesideTheEnemyTheSameWayOnEveryRun) {
  ExpectSameTurnTwice(EquipEnum::kEquip_Dynamite, 25.0f);
}

TEST_F(AIWeaponTurnTest, AComputerTeamWithOnlyAnAirStrikeBombsTheEnemyTheSameWayOnEveryRun) {
  ExpectSameTurnTwice(EquipEnum::kEquip_AirStrike, 400.0f);
}

// A computer creature whose turn finds it at rest on a crate (out of the
// crate's pick-up reach; at rest it does not touch it) swings its bat from
// there as from land: its blows from where it stands are planned and
// struck in the simulations, none refused, and it hits the enemy beside
// it, the same way on every run.
TEST_F(AIWeaponTurnTest, AComputerCreatureOnACrateSwingsItsBatFromWhereItStands) {
  m_bOnCrate = true;
  const WeaponTurn a = PlayTurn(EquipEnum::kEquip_BaseballBat, 25.0f);
  ASSERT_NE(m_pCrate, nullptr);
  // Struck from the start node, on the crate, which it never touched.
  EXPECT_EQ(a.shot.uLaunchStartNode, 0);
  EXPECT_TRUE(m_pCrate->IsActive());
  EXPECT_EQ(a.shot.EquipID, EquipEnum::kEquip_BaseballBat);
  EXPECT_EQ(a.uShotsTaken, 1u);
  EXPECT_TRUE(a.bHitEnemy);
  EXPECT_GT(a.uGadgetFires, 0u);
  EXPECT_EQ(a.uGadgetHangs, 0u);
  EXPECT_EQ(Processor().GetShotMan()->GetMeleeBlowsUnswung(), 0u);
  TearDown();
  SetUp();
  m_bOnCrate = true;
  const WeaponTurn b = PlayTurn(EquipEnum::kEquip_BaseballBat, 25.0f);
  EXPECT_EQ(a.shot.uLaunchStartNode, b.shot.uLaunchStartNode);
  EXPECT_EQ(a.shot.fAimAngle, b.shot.fAimAngle);
  EXPECT_EQ(a.iEnemyHealth, b.iEnemyHealth);
  EXPECT_EQ(a.fShooterX, b.fShooterX);
}

// The rocket leaves from the muzzle the planner simulated, 12 units along
// the barrel, so the shot flies as planned: it hurts the enemy and leaves
// the shooter whole. (The launcher's turn of the muzzle offset and the
// planner's once differed: rockets aimed to the right were born inside the
// land at the shooter's feet and blew up there.)
TEST_F(AIWeaponTurnTest, ABazookaRocketLeavesFromTheMuzzleThePlannerSimulatedAndHitsTheEnemyNotTheShooter) {
  const WeaponTurn t = PlayTurn(EquipEnum::kEquip_Bazooka, 300.0f);
  ASSERT_EQ(t.shot.EquipID, EquipEnum::kEquip_Bazooka);
  const auto* pLauncher = static_cast<const ProjectileGadget*>(
      GadgetMan::GetInstance()->GetGadget(GadgetMan::kGadget_Projectile));
  ASSERT_EQ(pLauncher->GetDeploymentCount(), 1u);
  // The real launch point (landscape coordinates) against the planner's
  // effective launch point; the aim error moves the muzzle a little.
  const CollisionVec2 planned =
      LegacyLandscape::WorldToLegacy(t.shot.EffectiveLaunchX(), t.shot.EffectiveLaunchY());
  EXPECT_NEAR(pLauncher->GetLastLaunchPosition().x, planned.x, 2.0f);
  EXPECT_NEAR(pLauncher->GetLastLaunchPosition().y, planned.y, 2.0f);
  // The muzzle is along the barrel: 12 units from the launch position.
  const float ox = t.shot.fLaunchOffset[0], oy = t.shot.fLaunchOffset[1];
  EXPECT_NEAR(std::sqrt(ox * ox + oy * oy), 12.0f, 0.01f);
  float s = 0.0f, c = 1.0f;
  XMath::FastSinCos(t.shot.fAimAngle * 3.14159265f / 180.0f, &s, &c);
  EXPECT_NEAR(ox, 12.0f * s, 0.05f);
  EXPECT_NEAR(oy, 12.0f * c, 0.05f);
  EXPECT_TRUE(t.bHitEnemy);
  EXPECT_EQ(Me()->GetHealth() - Me()->GetPendingDamage(0) - Me()->GetPendingDamage(1), 100);
}

TEST_F(AIMatchTest, ATeamThatChoosesItsCreatureConfirmsTheCurrentOneWithASelectPressWhenItIsTheBest) {
  StartMatch(true);
  const int32_t iFirst = ZarnMan::GetInstance()->GetCurrentZarn(-1);
  std::vector<int32_t> seen;
  bool bSelecting = false;
  ASSERT_TRUE(TickUntil(
      [&] {
        const int32_t c = Top();
        if (c != -1 && (seen.empty() || seen.back() != c)) seen.push_back(c);
        bSelecting = bSelecting || State() == TurnLogic::kMainState_ZarnSelect;
        return Top() == kAICommand_Shot_TakeShot || Top() == kAICommand_Move_ShotWalk;
      },
      20 * 60));
  // The hot seat ends, the turn logic's selection starts, and the current
  // creature is confirmed with a select press.
  const std::vector<int32_t> kSequence = {
      kAICommand_Pad_CancelHotseat, kAICommand_Wait_ZarnSelectReady,
      kAICommand_Wait_OneSecond,    kAICommand_Pad_PressZarnSelectSelect,
      kAICommand_Wait_OneSecond,    kAICommand_Pad_ReleaseZarnSelectSelect,
      kAICommand_Wait_OneSecond};
  size_t k = 0;
  for (int32_t c : seen)
    if (k < kSequence.size() && c == kSequence[k]) ++k;
  EXPECT_EQ(k, kSequence.size()) << "stopped before command " << std::hex
                                 << (k < kSequence.size() ? kSequence[k] : 0);
  EXPECT_TRUE(bSelecting);
  EXPECT_FALSE(Processor().IsZarnSwitched());
  EXPECT_EQ(ZarnMan::GetInstance()->GetCurrentZarn(-1), iFirst);
  EXPECT_EQ(State(), TurnLogic::kMainState_InTurn);
}

// The creature selection steps through the team on turn in index order
// with wrap-around, over units that cannot be selected; the computer counts
// its cycle presses with the same step.
TEST_F(AIMatchTest, TheSelectionStepsToTheNextSelectableUnitOfTheTeamOnTurnWithWrapAround) {
  StartMatch(true);
  TeamLogic* pTeams = TeamLogic::GetInstance();
  ASSERT_NE(pTeams, nullptr);
  struct Case {
    uint32_t uTeam;
    int32_t iFrom;
    bool bLockSecond;
    int32_t iNext;
  };
  const Case kCases[] = {
      {0, 0, false, 1}, {0, 1, false, 0},  // wrap-around
      {0, -1, false, 0},                   // none highlighted yet: the first
      {0, 7, false, 0},                    // beyond the team: from the start
      {1, 0, false, -1},                   // not the team on turn
      {0, 0, true, -1},                    // the only other unit is locked
      {0, 1, true, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.uTeam << " from " << c.iFrom << (c.bLockSecond ? " locked" : ""));
    pTeams->SetUnitSelectLocked(c.bLockSecond, 0, 1);
    EXPECT_EQ(ZarnSelectHelper::NextSelectableUnit(c.uTeam, c.iFrom), c.iNext);
  }
  pTeams->SetUnitSelectLocked(false, 0, 1);
}

TEST_F(AIMatchTest, AChainOfWalksKeepsTheKeyDownAcrossNodesAndTheLastSnapsOntoItsNode) {
  StartMatch();
  TakeOverInTurn();
  const CollisionVec2 at = Me()->GetPosition();
  AINodeMan& nodes = *Processor().GetNodeMan();
  nodes.StartSearch(at.x, at.y, -1, -1, 0.0f, 0.0f);
  ASSERT_EQ(
      nodes.AddNode(at.x + 30.0f, at.y, 0, 1, 1.0f, -1.0f, 0, -1, -1, 0.0f, false, false, 0.0f, 0.0f, 1, -1),
      1);
  ASSERT_EQ(
      nodes.AddNode(at.x + 60.0f, at.y, 1, 1, 1.0f, -1.0f, 0, -1, -1, 0.0f, false, false, 0.0f, 0.0f, 1, -1),
      2);
  Processor().BuildMovePath(2);
  ASSERT_EQ(Processor().GetStack().Count(), 4);
  AIZarnMan* pHands = Processor().GetZarnMan();
  bool bSawSecond = false, bReleasedBetween = false;
  ASSERT_TRUE(TickUntil(
      [&] {
        const AICommandStack& s = Processor().GetStack();
        if (s.Count() == 2) {
          bSawSecond = true;
          // Walking on into the second node: the key was never let go.
          if (pHands->GetInputValue(AIZarnMan::kInput_MoveRight) == 0.0f && !Me()->IsAtRest())
            bReleasedBetween = true;
        }
        return s.IsEmpty();
      },
      600));
  EXPECT_TRUE(bSawSecond);
  EXPECT_FALSE(bReleasedBetween);
  EXPECT_EQ(pHands->GetInputValue(AIZarnMan::kInput_MoveRight), 0.0f);
  // The last walk waited for stillness, then snapped onto its node.
  EXPECT_FLOAT_EQ(Me()->GetPosition().x, at.x + 60.0f);
  EXPECT_FLOAT_EQ(Me()->GetPosition().y, at.y);
  EXPECT_EQ(Processor().GetPlansRedone(), 0u);
}

TEST_F(AIMatchTest, AWalkThatOvershootsItsNodeOrTakesMoreThanEightySteps) {
  struct Case {
    float dx, dy;
    const char* pszTrace;
  };
  // A node above the land is passed under; one far along is not reached in
  // 80 steps.
  const Case kCases[] = {{5.0f, 100.0f, "AI RedoPlan [Walk]: overshot target (at "},
                         {200.0f, 0.0f, "AI RedoPlan [Walk]: got stuck (81 updates)"}};
  StartMatch();
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.pszTrace);
    TakeOverInTurn();
    Trace().clear();
    const uint32_t uRedone = Processor().GetPlansRedone();
    const CollisionVec2 at = Me()->GetPosition();
    AINodeMan& nodes = *Processor().GetNodeMan();
    nodes.StartSearch(at.x, at.y, -1, -1, 0.0f, 0.0f);
    ASSERT_EQ(nodes.AddNode(at.x + c.dx, at.y + c.dy, 0, 1, 1.0f, -1.0f, 0, -1, -1, 0.0f, false, false, 0.0f,
                            0.0f, 1, -1),
              1);
    Processor().BuildMovePath(1);
    ASSERT_TRUE(TickUntil([&] { return Processor().GetPlansRedone() > uRedone; }, 300));
    EXPECT_TRUE(Traced(c.pszTrace));
    EXPECT_LT(Me()->GetPosition().x, at.x + c.dx + 2.0f * AINodeMan::kGroundRadius);
  }
}

TEST_F(AIMatchTest, AJumpThatNeverLeavesTheGroundReplansAndAnIdleWaitOnAWalkingCreatureGivesUpAfter15s) {
  StartMatch();
  TakeOverInTurn();
  // No jump was pressed: after a second on the ground the plan is made
  // again.
  const uint32_t uRedone = Processor().GetPlansRedone();
  Processor().PushCommand(kAICommand_Wait_ZarnLeftGround_ReleaseInputs, "test");
  uint32_t uTicks = 0;
  ASSERT_TRUE(TickUntil([&] { return ++uTicks, Processor().GetPlansRedone() > uRedone; }, 120));
  EXPECT_GE(uTicks, 60u);
  EXPECT_TRUE(Traced("Timeout while waiting for zarn/vehicle to get off the ground"));
  // A creature that keeps walking never counts as still: the idle wait
  // moves on after 15 s.
  TakeOverInTurn();
  Processor().GetZarnMan()->SetInputValue(AIZarnMan::kInput_MoveRight, 1.0f);
  Processor().PushCommand(kAICommand_Wait_ZarnIdle, "test");
  uTicks = 0;
  ASSERT_TRUE(TickUntil([&] { return ++uTicks, Processor().GetStack().IsEmpty(); }, 20 * 60));
  EXPECT_GE(uTicks, 15u * 60u);
  EXPECT_LE(uTicks, 15u * 60u + 3u);
  EXPECT_TRUE(Me()->IsWalking());
}

TEST_F(AIMatchTest, WhenTheCreatureDiesMidPlanThePlanEmptiesAndEveryInputIsLetGo) {
  StartMatch();
  ASSERT_TRUE(
      TickUntil([&] { return Top() == kAICommand_Shot_PowerUp && Me()->GetFirePower() > 0.0f; }, 30 * 60));
  AIZarnMan* pHands = Processor().GetZarnMan();
  ASSERT_EQ(pHands->GetInputValue(AIZarnMan::kInput_FireWeapon), 1.0f);
  Me()->SetState(ZarnState_LandDieing);
  m_pHarness->Tick();
  EXPECT_TRUE(Processor().GetStack().IsEmpty());
  for (int32_t i = 0; i < AIZarnMan::kNumInputs; ++i) EXPECT_EQ(pHands->GetInputValue(i), 0.0f) << i;
}

// Per turn, the whole task tree's checksum (team logic, influence map and
// its AI stream among it), and the winner.
struct ComputerMatch {
  std::vector<uint32_t> turnChecksums;
  int32_t iWinner = -2;
  uint32_t uShots = 0;
  uint32_t uMoves = 0;  // paths to searched nodes that were played
  bool bDead = false;
  // What the candidates' simulations set off: oil drums, and creatures or
  // vehicles whose own blast went off there.
  uint32_t uDrumsSetOff = 0;
  uint32_t uUnitsBlasted = 0;
};

// With bBlasts the match is one the shot simulations set things off in: two
// creatures a team of 30 health, each with oil drums at its side, creatures
// that go off as they die, and the live world's physics stepped on the job pool beside
// the simulations (as the program steps it).
ComputerMatch PlayComputerMatch(uint32_t uWorkers, bool bBlasts = false) {
  ComputerMatch out;
  GameJobPool::InstallTickHook(true);
  GameJobPool::SetWorkerCount(uWorkers);
  gadgettest::PrepareOnce();
  gadgettest::ClearMatchLand();
  gadgettest::SetMatchCreatureOptions();
  if (bBlasts) {
    gadgettest::SetMatchDeathExplosion();
    GameOptions::SetBool("ThreadedCollision", true);
  }
  SetMoverOptions(1.6f);
  // Four search simulations and two shot simulations, on the job pool.
  SetAIOptions(2, true, 4);
  SpecOptions o;
  o.aiTeams = {true, true};
  o.aiCharacters = {"Dadedize", "Zizodar"};  // CPU levels 0 and 4
  o.uZarnsPerTeam = bBlasts ? 2 : 1;
  o.uTurnTimeSecs = 15;
  o.uHotSeatTimeSecs = 5;
  o.uRoundTimeMins = 1;
  o.equip = {EquipEnum::kEquip_Bazooka};
  BuildMatchSpec(o);
  if (bBlasts) {
    // Creatures a bazooka blast can kill, and two drums beside each
    // creature's place (see PlaceCreatures).
    MatchSpecDebug::BeginHack();
    for (uint32_t t = 0; t < 2; ++t)
      for (uint32_t z = 0; z < o.uZarnsPerTeam; ++z) MatchSpec::SetZarnHealth(t, z, 30);
    MatchSpec::SetRandomBarrelCount(0);
    MatchSpec::SetNumOilBarrels(8);
    for (uint32_t i = 0; i < 8; ++i)
      MatchSpec::SetOilBarrel(i, XVector2f{-300.0f + 600.0f * static_cast<float>(i / 2) + (i % 2 ? 30.0f : -30.0f),
                                           kTop + 100.0f},
                              true);
    MatchSpecDebug::EndHack();
  }
  {
    FlowHarness harness;
    for (uint32_t t = 0; t < 2; ++t) {
      UserMan::GetInstance()->SetPeep(t, true, Sibling());
      UserMan::GetInstance()->SetTeamPeep(t, t);
    }
    QebPtr<CollisionMasks> pMasks = gadgettest::BuildMatchLand(kTop, 0.0f, 3000.0f);
    bool bPlaced = false;
    int32_t iTurn = -1;
    auto onTick = [&](uint32_t) {
      ZarnMan* pZarns = ZarnMan::GetInstance();
      if (!bPlaced && pZarns != nullptr && pZarns->GetNumZarns() == static_cast<int32_t>(2 * o.uZarnsPerTeam)) {
        PlaceCreatures();
        bPlaced = true;
      }
      if (const BaseTurnStats* pStats = BaseTurnStats::GetInstance();
          pStats != nullptr && pStats->GetTurnCount() != iTurn) {
        iTurn = pStats->GetTurnCount();
        out.turnChecksums.push_back(harness.TreeChecksum());
      }
      if (AIMan* pAI = AIMan::GetInstance(); pAI != nullptr) {
        out.uShots = std::max(out.uShots, pAI->GetProcessor().GetShotsTaken());
        out.uMoves = std::max(out.uMoves, pAI->GetProcessor().GetMovePathsBuilt());
        if (const AIShotMan* pShots = pAI->GetProcessor().GetShotMan(); pShots != nullptr) {
          out.uDrumsSetOff = std::max(out.uDrumsSetOff, pShots->GetDrumsSetOff());
          out.uUnitsBlasted = std::max(out.uUnitsBlasted, pShots->GetUnitsBlasted());
        }
      }
    };
    const MatchRun run = RunMatch(harness, 60 * 60 * 3, false, onTick);
    out.iWinner = run.iWinner;
    out.bDead = run.bDead;
  }
  GameJobPool::InstallTickHook(false);
  GameJobPool::SetWorkerCount(1);
  gadgettest::ClearMatchLand();
  gadgettest::EndMatchRun();
  return out;
}

TEST_F(AIMatchTest, AMatchOfComputerTeamsPlaysToItsEndAlikeOnEveryRunAndWithOneWorkerOrFour) {
  const ComputerMatch first = PlayComputerMatch(1);
  ASSERT_TRUE(first.bDead) << "the match did not end";
  EXPECT_GE(first.turnChecksums.size(), 3u);
  EXPECT_GE(first.uShots, 2u);  // both teams fired
  EXPECT_GE(first.uMoves, 1u);  // and moved to nodes they had searched
  for (const uint32_t uWorkers : {1u, 4u}) {
    SCOPED_TRACE(uWorkers);
    const ComputerMatch again = PlayComputerMatch(uWorkers);
    EXPECT_EQ(again.turnChecksums, first.turnChecksums);
    EXPECT_EQ(again.iWinner, first.iWinner);
    EXPECT_EQ(again.uShots, first.uShots);
    EXPECT_EQ(again.uMoves, first.uMoves);
  }
}

// The shot simulations set oil drums off and destroy creatures whose death
// blasts go off in them, while the live world's physics steps on the same
// pool: the match plays turn for turn alike on one worker and on four.
TEST_F(AIMatchTest, AMatchWhoseShotSimulationsSetOffDrumsAndKillCreaturesPlaysAlikeWithOneWorkerOrFour) {
  const ComputerMatch one = PlayComputerMatch(1, true);
  ASSERT_TRUE(one.bDead) << "the match did not end";
  EXPECT_GE(one.turnChecksums.size(), 3u);
  EXPECT_GT(one.uDrumsSetOff, 0u);
  EXPECT_GT(one.uUnitsBlasted, 0u);
  const ComputerMatch four = PlayComputerMatch(4, true);
  EXPECT_EQ(four.turnChecksums, one.turnChecksums);
  EXPECT_EQ(four.iWinner, one.iWinner);
  EXPECT_EQ(four.uShots, one.uShots);
  EXPECT_EQ(four.uDrumsSetOff, one.uDrumsSetOff);
  EXPECT_EQ(four.uUnitsBlasted, one.uUnitsBlasted);
}

}  // namespace

namespace {

// The node tree of a search from the acting creature, as a list of
// (parent, kind, x, y) and its destination.
// The round's shot simulations have their payload pools: a grenade thrown
// into one falls onto the land, comes to rest and goes off there at once,
// while nothing of the live match moves or is hurt.
// Each simulation's gadgets work in that simulation's own physics (its
// gravity, its entities), never the match's; a simulation id the manager
// does not have finds none.
TEST_F(AIMatchTest, EachSimulationsGadgetsWorkInThatSimulationsOwnPhysics) {
  StartMatch();
  TakeOverInTurn();
  AISimulationManager* pSims = Processor().GetSimulationManager();
  ASSERT_GT(pSims->GetMaxSimulations(), 0u);
  std::set<PhysicsMan*> seen;
  for (int32_t i = 0; i < static_cast<int32_t>(pSims->GetMaxSimulations()); ++i) {
    AISimulationState* pState = pSims->GetSimState(i);
    ASSERT_NE(pState, nullptr) << i;
    for (int32_t iKind : {GadgetMan::kGadget_Parachute, GadgetMan::kGadget_JetPack, GadgetMan::kGadget_Punch}) {
      BaseGadget* pGadget = pState->GetSimGadgetMan()->GetGadget(iKind);
      ASSERT_NE(pGadget, nullptr) << i << " " << iKind;
      EXPECT_EQ(pGadget->GetSimulationID(), i);
      EXPECT_EQ(pGadget->GetOwnerPhysicsMan(), pState->GetSimPhysicsMan()) << i << " " << iKind;
    }
    EXPECT_NE(pState->GetSimPhysicsMan(), PhysicsMan::GetMainInstance()) << i;
    // The same gravity as the match's.
    EXPECT_EQ(pState->GetSimPhysicsMan()->GetData().WorldGravity, PhysicsMan::GetMainInstance()->GetData().WorldGravity);
    seen.insert(pState->GetSimPhysicsMan());
  }
  EXPECT_EQ(seen.size(), pSims->GetMaxSimulations());
  EXPECT_EQ(GadgetEntityScan::GetPhysicsMan(static_cast<int32_t>(pSims->GetMaxSimulations())), nullptr);
  EXPECT_EQ(GadgetEntityScan::GetPhysicsMan(-1), PhysicsMan::GetMainInstance());
}

// A round restarted in a computer team's first turn plays again tick for
// tick: at every logical frame both playings reach, the logical generator
// has made the same draws and the tree is the same. The simulations live
// outside the round's start snapshot: their gadgets and pooled payloads
// drew their random latches while the team thought, and the processor ran
// its think commands in a simulation mode.
class AIRoundRestartTest : public AIMatchTest {
 protected:
  struct Look {
    uint32_t uDraws = 0;  // the generator's draws, wrapping at 65536
    uint32_t uWords = 0;  // its state words, mixed
    uint32_t uTree = 0;
    bool operator==(const Look&) const = default;
  };
  Look LookNow() {
    XRandom random;
    TaskManager::GetInstance()->GetLogicalRandomState(&random);
    Look look;
    look.uDraws = random.GetDrawCount();
    for (int i = 0; i < 4; ++i) look.uWords = look.uWords * 16777619u ^ random.GetWord(i);
    look.uTree = m_pHarness->TreeChecksum();
    return look;
  }
  // Restarts the round and ticks until it is back at its start: the
  // logical frame goes back past the given one and past the frame of the
  // restart (a restart asked before the given frame is carried out all the
  // same, not taken as done at once).
  void Restart(uint32_t uBefore) {
    const uint32_t uUntil = std::min(uBefore, m_pHarness->GetTaskMan()->GetLogicalFrame());
    m_pEnder->Signal(BaseFlowEnder::kEnd_Restart);
    ASSERT_TRUE(TickUntil([&] { return m_pHarness->GetTaskMan()->GetLogicalFrame() < uUntil; }, 400));
  }
  // Plays from the computer team's hot seat until its turn is over and
  // restarts the round; plays it again, restarting it once more when
  // bRestartAgain first answers true (when given), and requires the same
  // look at every frame the first playing reached.
  void PlayRestartAndPlayAgain(const std::function<bool()>& bRestartAgain = nullptr) {
    StartMatch();
    TaskMan* pTaskMan = m_pHarness->GetTaskMan();
    const int32_t iTurns = BaseTurnStats::GetInstance()->GetTurnCount();
    std::map<uint32_t, Look> first;
    for (uint32_t i = 0; i < 3000 && BaseTurnStats::GetInstance()->GetTurnCount() == iTurns; ++i) {
      m_pHarness->Tick();
      first[pTaskMan->GetLogicalFrame()] = LookNow();
    }
    ASSERT_GT(BaseTurnStats::GetInstance()->GetTurnCount(), iTurns) << "the computer's turn never ended";
    ASSERT_NE(first.begin()->second.uDraws, first.rbegin()->second.uDraws);
    const uint32_t uFirstFrame = first.begin()->first;
    const uint32_t uLastFrame = first.rbegin()->first;
    Restart(uFirstFrame);
    if (HasFatalFailure()) return;
    bool bAgain = static_cast<bool>(bRestartAgain);
    std::map<uint32_t, uint32_t> compared;  // frame -> times
    for (uint32_t i = 0; i < 9000 && pTaskMan->GetLogicalFrame() < uLastFrame; ++i) {
      m_pHarness->Tick();
      const uint32_t uFrame = pTaskMan->GetLogicalFrame();
      if (const auto it = first.find(uFrame); it != first.end()) {
        const Look again = LookNow();
        ASSERT_EQ(again, it->second) << "frame " << uFrame << ": " << again.uDraws << " draws against "
                                     << it->second.uDraws << " in the first playing";
        ++compared[uFrame];
      }
      if (bAgain && bRestartAgain()) {
        bAgain = false;
        Restart(uFirstFrame);
        if (HasFatalFailure()) return;
      }
    }
    EXPECT_FALSE(bAgain) << "the moment to restart again never came";
    EXPECT_EQ(compared.size(), first.size());
  }
};

// After the team has thought out, aimed and fired its shot and its turn is
// over: the simulations' gadgets hold their latches (and the bazooka) from
// the first playing.
TEST_F(AIRoundRestartTest, ARoundRestartedAfterAComputerTurnPlaysThatTurnAgainTickForTick) {
  PlayRestartAndPlayAgain();
}

// Restarted again while the replayed turn tests its shots: the next
// playing's shot tests start from simulations as the first playing had them.
TEST_F(AIRoundRestartTest, ARoundRestartedWhileTheShotsAreTestedTestsThemAgainTickForTick) {
  uint32_t uTicks = 0;
  PlayRestartAndPlayAgain([&] {
    return Processor().GetSimulationManager()->GetSimMode() == AISimMode::kShot && ++uTicks == 5;
  });
}

// Restarted again on the first tick of the replayed turn's first think
// command: the command and the simulation mode it had entered belong to the
// playing that was cut short, and the next playing enters them afresh.
TEST_F(AIRoundRestartTest, ARoundRestartedAsTheReplayedTurnStartsThinkingThinksItAgainTickForTick) {
  PlayRestartAndPlayAgain([&] { return AICommandGroupOf(Processor().GetCurrentCommand()) == kAIGroup_Think; });
}

TEST_F(AIMatchTest,
       AGrenadeDroppedInAShotSimulationFallsToTheLandAndGoesOffWhenItRestsWithoutTouchingTheMatch) {
  StartMatch();
  TakeOverInTurn();
  AISimulationManager* pSims = Processor().GetSimulationManager();
  ASSERT_EQ(pSims->GetNumSimulations(AISimMode::kShot), 2u);
  for (int32_t i = 0; i < 2; ++i) ASSERT_NE(pSims->GetSimPayloadMan(i), nullptr) << i;
  Zarn* pEnemy = ZarnMan::GetInstance()->GetZarnEntity(1);
  const CollisionVec2 enemyAt = pEnemy->GetPosition();
  const int32_t iEnemyHealth = pEnemy->GetHealth();
  pSims->EndSimMode(false);
  pSims->SetSimMode(AISimMode::kShot);
  pSims->BeginMainUpdate();
  // Thrown through the live payload manager, as a simulated gadget would.
  const float afPosVel[4] = {300.0f, -kTop - 150.0f, 0.5f, 0.0f};
  PayloadDrop drop(PayloadEnum::kPayload_Grenade, afPosVel, 1);
  drop.m_SpawnTime = 0.0f;
  BasePayload* pGrenade = PayloadMan::GetInstance()->SpawnPayloadAndGet(drop);
  ASSERT_NE(pGrenade, nullptr);
  AIPayloadMan* pPayloads = pSims->GetSimPayloadMan(1);
  EXPECT_EQ(pGrenade, pPayloads->GetPooled(PayloadEnum::kPayload_Grenade, 0));
  AIShotSimData d;
  d.Reset();
  d.m_SimID = 1;
  d.m_PayloadPos[0] = 300.0f;
  d.m_PayloadPos[1] = kTop + 150.0f;
  bool bOver = false;
  uint32_t uSteps = 0;
  CollisionVec2 last = pGrenade->GetPosition();
  while (!bOver && uSteps < 21u * 60u) {
    last = pGrenade->GetPosition();
    pSims->SimulatePhysics(1);
    d.m_ElapsedTime += 1.0f / 60.0f;
    bOver = pPayloads->PumpSimulation(d);
    ++uSteps;
  }
  pSims->EndMainUpdate();
  EXPECT_TRUE(bOver);
  EXPECT_FALSE(pGrenade->IsInPlay(false, false));
  // It came to rest on the land's top, long before the 20 s cut.
  EXPECT_LT(d.m_ElapsedTime, 20.0f);
  EXPECT_NEAR(last.y, kTop, 40.0f);
  EXPECT_GT(d.m_TravelDistance, 100.0f);
  pSims->EndSimMode(false);
  EXPECT_EQ(pPayloads->CountInPlay(), 0u);
  EXPECT_EQ(pEnemy->GetPosition().x, enemyAt.x);
  EXPECT_EQ(pEnemy->GetPosition().y, enemyAt.y);
  EXPECT_EQ(pEnemy->GetHealth(), iEnemyHealth);
  for (uint32_t i = 0; i < PayloadMan::GetInstance()->GetPoolSize(PayloadEnum::kPayload_Grenade); ++i)
    EXPECT_FALSE(PayloadMan::GetInstance()->GetPayloadByHandle(2u * 256u + i)->IsInPlay(true, false)) << i;
}

// The planner's bazooka candidates fly as real shells in the shot
// simulations' payload pools: each shell leaves its launch node, meets the
// enemy's box and goes off there, and its explosion is recorded for the
// candidate (the enemy hurt by its shock, and its phantom followed as the
// push carries it off until it rests); the match itself keeps its
// creatures where they stand, unhurt, with no payload of its own in play.
// Planned twice from the same state, the candidates and their scores agree.
TEST_F(AIMatchTest, BazookaCandidatesFlyAsPooledShellsAndTheirExplosionsHurtTheEnemyOnlyInTheRecord) {
  StartMatch();
  TakeOverInTurn();
  AISimulationManager* pSims = Processor().GetSimulationManager();
  AIShotMan* pShots = Processor().GetShotMan();
  Zarn* pEnemy = ZarnMan::GetInstance()->GetZarnEntity(1);
  const CollisionVec2 enemyAt = pEnemy->GetPosition();
  const int32_t iEnemyHealth = pEnemy->GetHealth();
  struct Plan {
    std::vector<float> scores;
    uint32_t uHurting = 0;
    uint32_t uFollowed = 0, uFlown = 0;  // blasted enemies followed, and moved
  };
  auto plan = [&] {
    Plan out;
    pSims->EndSimMode(false);
    pSims->SetSimMode(AISimMode::kShot);
    pSims->BeginMainUpdate();
    // The AI stream as it stands, so that the second plan draws the same.
    AIInfluenceMap* pMap = AIInfluenceMap::GetInstance();
    std::vector<uint8_t> stream(pMap->GetDataSize());
    pMap->SaveData(stream.data());
    const uint32_t uFollowedBefore = pShots->GetBlastTestsStarted(), uFlownBefore = pShots->GetBlastedMoved();
    EXPECT_TRUE(pShots->BuildTargets(Me()));
    pShots->ResetShots();
    bool bDone = pShots->StartEquipmentTest(EquipEnum::kEquip_Bazooka);
    for (int i = 0; i < 5000 && !bDone; ++i) {
      for (uint32_t j = 0; j < pShots->GetNumJobs(); ++j) {
        const AIShotSimData& d = pShots->GetJob(j)->GetSimData();
        // Never the point flight of a kind without pooled payloads.
        EXPECT_FALSE(d.m_PayloadsLaunched && d.m_PointFlight);
      }
      bDone = pShots->UpdateEquipmentTest(EquipEnum::kEquip_Bazooka, true);
    }
    EXPECT_TRUE(bDone);
    pSims->EndMainUpdate();
    out.uFollowed = pShots->GetBlastTestsStarted() - uFollowedBefore;
    out.uFlown = pShots->GetBlastedMoved() - uFlownBefore;
    for (uint32_t i = 0; i < pShots->GetNumGoodShots(); ++i) {
      const AIShot& g = pShots->GetGoodShots()[i];
      out.scores.push_back(g.fScore);
      if (g.Score.ZarnDamageScore + g.Score.ZarnDiedScore <= 0.0f) continue;
      ++out.uHurting;
      // The shell went off against the enemy, having flown from its node.
      EXPECT_NEAR(g.fImpactPos[0], enemyAt.x, 40.0f);
      EXPECT_GT(g.fTravelDistance, 200.0f);
    }
    pMap->PreRestoreSnapshot();
    pMap->RestoreData(stream.data());
    pMap->PostRestoreSnapshot();
    return out;
  };
  const Plan first = plan();
  EXPECT_GT(first.uHurting, 0u);
  EXPECT_GT(first.uFollowed, 0u);
  EXPECT_GT(first.uFlown, 0u);
  const Plan again = plan();
  EXPECT_EQ(again.scores, first.scores);
  EXPECT_EQ(again.uFollowed, first.uFollowed);
  pSims->EndSimMode(false);
  EXPECT_EQ(pEnemy->GetPosition().x, enemyAt.x);
  EXPECT_EQ(pEnemy->GetPosition().y, enemyAt.y);
  EXPECT_EQ(pEnemy->GetHealth(), iEnemyHealth);
  EXPECT_EQ(pEnemy->GetPendingDamage(0) + pEnemy->GetPendingDamage(1), 0);
  for (uint32_t i = 0; i < PayloadMan::GetInstance()->GetPoolSize(PayloadEnum::kPayload_Bazooka); ++i)
    EXPECT_FALSE(PayloadMan::GetInstance()->GetPayloadByHandle(1u * 256u + i)->IsInPlay(true, false)) << i;
}

// A creature a candidate shot blasts away is followed in the simulation: a
// phantom of it flies with the shot's push until it rests, drowns or 3 s
// have passed (the 181st step at the latest); the live creature stays.
TEST_F(AIMatchTest, ABlastedCreaturesPhantomFliesWithThePushAndTheTestEndsByItsHundredAndEightyFirstStep) {
  StartMatch();
  TakeOverInTurn();
  AISimulationManager* pSims = Processor().GetSimulationManager();
  Zarn* pEnemy = ZarnMan::GetInstance()->GetZarnEntity(1);
  const CollisionVec2 enemyAt = pEnemy->GetPosition();
  struct Case {
    float fPushX, fPushY;
    bool bCut;  // flies for the whole 3 s
  };
  for (const Case& c : {Case{4.0f, 6.0f, false}, Case{0.0f, 60.0f, true}}) {
    pSims->EndSimMode(false);
    pSims->SetSimMode(AISimMode::kShot);
    pSims->BeginMainUpdate();
    AIShotSimData d;
    d.Reset();
    d.m_SimID = 0;
    d.m_Affected[0].m_pEntity = pEnemy;
    d.m_Affected[0].m_Damage = 20.0f;
    d.m_Affected[0].m_Push[0] = c.fPushX;
    d.m_Affected[0].m_Push[1] = c.fPushY;
    d.m_BlastedIndex = 0;
    AIZarnMan::StartBlastTest(d);
    ASSERT_EQ(d.m_BlastedPhantomIndex, 1);  // phantom 0 is the creature on turn
    Zarn* pPhantom = d.GetBlastedSimZarn();
    ASSERT_NE(pPhantom, nullptr);
    EXPECT_EQ(pPhantom->GetZarnIndex(), 1);
    EXPECT_TRUE(pPhantom->IsBlasted());
    uint32_t uSteps = 0;
    bool bDone = false;
    while (!bDone && uSteps < 400) {
      bDone = AIZarnMan::UpdateBlastTest(d);
      ++uSteps;
    }
    pSims->EndMainUpdate();
    EXPECT_TRUE(bDone);
    if (c.bCut) {
      EXPECT_EQ(uSteps, 181u);
      EXPECT_GT(d.m_BlastedEnd[1], enemyAt.y + 100.0f);
    } else {
      EXPECT_LT(uSteps, 181u);
      EXPECT_GT(d.m_BlastedEnd[0], enemyAt.x + 10.0f);
    }
    pSims->EndSimMode(false);
    EXPECT_EQ(pEnemy->GetPosition().x, enemyAt.x);
    EXPECT_EQ(pEnemy->GetPosition().y, enemyAt.y);
    EXPECT_FALSE(pEnemy->IsBlasted());
  }
}

// A simulation has three phantom creatures; when a fourth creature needs
// one, the third phantom is taken again and the creature it stood for gets
// its live entity back in the simulation's table. Left there, the phantom
// stood at both creatures' ids, met itself in contact tests and sped up
// without end (a blast test's creature reached a position that is not a
// number).
TEST_F(AIMatchTest, APhantomTakenAgainForAnotherCreatureLeavesTheFirstCreaturesIdToItsLiveSelf) {
  StartMatch(true);
  TakeOverInTurn();
  AISimulationManager* pSims = Processor().GetSimulationManager();
  ZarnMan* pZarns = ZarnMan::GetInstance();
  ASSERT_EQ(pZarns->GetNumZarns(), 4);
  std::vector<Zarn*> others;
  for (int32_t i = 0; i < 4; ++i)
    if (Zarn* p = pZarns->GetZarnEntity(i); p != nullptr && !p->IsCurrent()) others.push_back(p);
  ASSERT_EQ(others.size(), 3u);
  pSims->EndSimMode(false);
  pSims->SetSimMode(AISimMode::kShot);
  const PhysicsMan* pSimPhysics = pSims->GetSimPhysicsMan(0);
  ASSERT_NE(pSimPhysics, nullptr);
  auto At = [&](Zarn* p) {
    return pSimPhysics->PeekEntity(static_cast<uint32_t>(p->GetCollisionID(0)));
  };
  EXPECT_EQ(pSims->AddPhantomZarn(others[0], 0), 1);
  EXPECT_EQ(pSims->AddPhantomZarn(others[1], 0), 2);
  Zarn* pThird = pSims->GetPhantomZarn(0, 2);
  ASSERT_NE(pThird, nullptr);
  EXPECT_EQ(At(others[1]), pThird);
  // The fourth creature takes the third phantom.
  EXPECT_EQ(pSims->AddPhantomZarn(others[2], 0), 2);
  EXPECT_EQ(pThird->GetZarnIndex(), others[2]->GetZarnIndex());
  EXPECT_EQ(At(others[2]), pThird);
  EXPECT_EQ(At(others[1]), others[1]);
  EXPECT_EQ(At(others[0]), pSims->GetPhantomZarn(0, 1));
  // Asked again, the creature whose phantom was taken gets it back.
  EXPECT_EQ(pSims->AddPhantomZarn(others[1], 0), 2);
  EXPECT_EQ(At(others[1]), pThird);
  EXPECT_EQ(At(others[2]), others[2]);
  pSims->EndSimMode(false);
}

// A plan made again lets a helicopter the creature sits in go of the
// position it was steered to hold.
TEST_F(AIMatchTest, APlanMadeAgainLetsTheCreaturesHelicopterGoOfItsHeldPosition) {
  m_iVehicleKind = kVehicle_Helicopter;
  StartMatch();
  TakeOverInTurn();
  VehicleMan* pVehicles = VehicleMan::GetInstance();
  ASSERT_NE(pVehicles, nullptr);
  HelicopterVehicle* pHeli = nullptr;
  for (int32_t k = 0; k < VehicleMan::kVehiclesPerKind && pHeli == nullptr; ++k) {
    BaseVehicle* p = pVehicles->GetVehicle((kVehicle_Helicopter - 1) * VehicleMan::kVehiclesPerKind + k);
    if (p != nullptr && p->IsInPlay(false, false)) pHeli = static_cast<HelicopterVehicle*>(p);
  }
  ASSERT_NE(pHeli, nullptr);
  Me()->SetNearbyVehicleIndex(pHeli->GetVehicleIndex());
  ASSERT_TRUE(Me()->EnterVehicle(true, -1));
  ASSERT_EQ(Me()->GetVehicle(), pHeli);
  pHeli->StartFlyTo(CollisionVec2{0.0f, kTop + 200.0f});
  ASSERT_NE(pHeli->GetHeliData().m_Flags & HelicopterVehicle::kHeli_FlyTo, 0);
  Processor().RedoPlan();
  EXPECT_EQ(pHeli->GetHeliData().m_Flags & HelicopterVehicle::kHeli_FlyTo, 0);
  EXPECT_FALSE(Processor().GetStack().IsEmpty());  // in its turn: a new plan
}

// Where a node stands beside a weak vehicle its creature would be hurt by
// the blast; a sound vehicle is worth its health to its occupant unless an
// enemy stands close enough to take it, and a weak one costs its occupant.
TEST_F(AIMatchTest, AWeakVehicleEndangersTheNodesBesideItAndASoundOneIsWorthBoarding) {
  BaseVehicle* pTank = StartTakenOverBesideATank();
  ASSERT_NE(pTank, nullptr);
  VehicleMan* pVehicles = VehicleMan::GetInstance();
  ASSERT_NE(pVehicles, nullptr);
  pTank->SetMaxHealth(100);
  AINodeMan& nodes = *Processor().GetNodeMan();
  AISimulationManager* pSims = Processor().GetSimulationManager();
  const AINodeScore& T = nodes.CurrentTweaks();
  const float fUnsafe = T[AINodeScore::kVehicleUnsafeHealth];
  ASSERT_GT(fUnsafe, 0.0f);
  ASSERT_LT(fUnsafe, T[AINodeScore::kVehicleSafeHealth]);
  ASSERT_GT(T[AINodeScore::kVehicleSafeTheftRadius], 50.0f);
  Zarn* pEnemy = ZarnMan::GetInstance()->GetZarnEntity(1);
  const CollisionVec2 at = Me()->GetUnitPosition();
  struct Case {
    const char* pszWhat;
    int32_t iHealth;
    bool bInTank, bEnemyBeside;
    bool bRisk, bOccupantPenalty, bSafeBonus;
  };
  const Case kCases[] = {
      {"on foot beside a sound tank", 100, false, false, false, false, false},
      {"on foot beside a weak tank", 10, false, false, true, false, false},
      {"in a sound tank", 100, true, false, false, false, true},
      {"in a sound tank an enemy could take", 100, true, true, false, false, false},
      {"in a weak tank", 10, true, false, true, true, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.pszWhat);
    pTank->SetHealth(c.iHealth);
    const float fEnemyX = c.bEnemyBeside ? pTank->GetPosition().x + 50.0f : 300.0f;
    pEnemy->SetLegacyPositionXY(fEnemyX, -kTop - 20.0f);
    pEnemy->SetPositionXY(fEnemyX, kTop + 20.0f);
    pSims->SetSimMode(AISimMode::kTraversal);
    pSims->BeginMainUpdate();
    nodes.StartSearch(at.x, at.y, -1, c.bInTank ? pTank->GetVehicleIndex() : -1, 0.0f, 0.0f);
    pSims->EndMainUpdate();
    pSims->EndSimMode(false);
    ASSERT_EQ(nodes.GetNumNodes(), 1u);
    nodes.ScoreFullRetreat();
    const AINode& n = *nodes.GetNode(0);
    const float fRisk = pVehicles->GetWeakVehicleDamage(
        c.bInTank ? static_cast<DestructibleEntity*>(pTank) : Me(), at, fUnsafe);
    if (c.bRisk) {
      EXPECT_GE(fRisk, 1.0f);
      EXPECT_FLOAT_EQ(n.m_Details[AINodeScore::kVehicleUnsafeRiskPenalty],
                      T[AINodeScore::kVehicleUnsafeRiskPenalty] * fRisk);
    } else {
      EXPECT_EQ(n.m_Details[AINodeScore::kVehicleUnsafeRiskPenalty], 0.0f);
    }
    EXPECT_EQ(n.m_Details[AINodeScore::kVehicleUnsafeOccupantPenalty],
              c.bOccupantPenalty ? T[AINodeScore::kVehicleUnsafeOccupantPenalty] : 0.0f);
    const float fBonus = static_cast<float>(c.iHealth) * T[AINodeScore::kVehicleSafeOccupantBonus] *
                         (1.0f - pTank->GetOccupantDamage());
    if (c.bSafeBonus) {
      EXPECT_GT(fBonus, 0.0f);
    }
    EXPECT_FLOAT_EQ(n.m_Details[AINodeScore::kVehicleSafeOccupantBonus], c.bSafeBonus ? fBonus : 0.0f);
  }
}

// Damage dealt straight to a vehicle part inside a shot simulation (a beam,
// a shock) is noted in that simulation's record against the live vehicle
// the part belongs to, never against the part; the live vehicle takes
// none of it.
TEST_F(AIMatchTest, DamageOnAVehiclePartInASimulationIsNotedAgainstTheLiveVehicle) {
  BaseVehicle* pTank = StartTakenOverBesideATank();
  ASSERT_NE(pTank, nullptr);
  const int32_t iHealth = pTank->GetHealth();
  AIShotMan* pShots = Processor().GetShotMan();
  ASSERT_NE(pShots, nullptr);
  ASSERT_GT(pShots->GetNumJobs(), 0u);
  // A shot test of the first shot simulation under way, as its job starts
  // one.
  AIShotSimData& d = pShots->GetJob(0)->GetSimData();
  d.Reset();
  d.m_SimID = 0;
  AISimulationManager* pSims = Processor().GetSimulationManager();
  pSims->SetSimMode(AISimMode::kShot);
  pSims->BeginMainUpdate();
  const PhysicsMan* pSimPhysics = pSims->GetSimPhysicsMan(d.m_SimID);
  ASSERT_NE(pSimPhysics, nullptr);
  VehiclePart* pLivePart = pTank->GetPart(0);
  ASSERT_NE(pLivePart, nullptr);
  // The part as the simulation holds it.
  auto* pPart = dynamic_cast<VehiclePart*>(
      pSimPhysics->PeekEntity(static_cast<uint32_t>(pLivePart->GetCollisionID(0))));
  ASSERT_NE(pPart, nullptr);
  auto noted = [&d](const void* pEntity) {
    float f = 0.0f;
    for (const AIShotSimData::Affected& a : d.m_Affected)
      if (a.m_pEntity == pEntity) f += a.m_Damage;
    return f;
  };
  EXPECT_FALSE(pPart->TakeDamage(30, 0, d.m_SimID));
  EXPECT_FLOAT_EQ(noted(pTank), 30.0f);
  EXPECT_EQ(noted(pPart), 0.0f);
  EXPECT_EQ(noted(pLivePart), 0.0f);
  // Another simulation's damage is not this record's.
  const float fAfter = noted(pTank);
  EXPECT_FALSE(pPart->TakeDamage(30, 0, d.m_SimID + 100));
  EXPECT_EQ(noted(pTank), fAfter);
  pSims->EndMainUpdate();
  pSims->EndSimMode(false);
  EXPECT_EQ(pTank->GetHealth(), iHealth);
  EXPECT_EQ(pTank->GetTotalPendingDamage(), 0);
}

// Every shot candidate meets the tank where and as the live match has it.
// An earlier candidate of the simulation took a phantom of the tank (it
// boarded it, or a blast moved it) and left it far off, hurt and with its
// driver's phantom in it: as the next candidate starts, the live tank's part
// stands in the simulation's table again, the simulation answers for the
// tank with the live one, and a candidate that boards it gets a fresh copy
// of the live tank, not the leftover.
TEST_F(AIMatchTest, EachShotCandidateMeetsTheTankWhereTheLiveMatchHasIt) {
  for (const bool bDriven : {false, true}) {
    SCOPED_TRACE(bDriven ? "driven by the enemy" : "empty");
    if (bDriven) {
      TearDown();
      SetUp();
    }
    BaseVehicle* pTank = StartTakenOverBesideATank();
    ASSERT_NE(pTank, nullptr);
    Zarn* pDriver = ZarnMan::GetInstance()->GetZarnEntity(1);
    if (bDriven) {
      SeatInTank(pDriver, pTank);
      ASSERT_FALSE(HasFailure());
    }
    const int32_t iTank = pTank->GetVehicleIndex();
    const CollisionVec2 liveAt = pTank->GetPosition();
    const int32_t iLiveHealth = pTank->GetHealth();
    VehiclePart* pLivePart = pTank->GetPart(0);
    ASSERT_NE(pLivePart, nullptr);
    const uint32_t uPartID = static_cast<uint32_t>(pLivePart->GetCollisionID(0));
    AIShotMan* pShots = Processor().GetShotMan();
    AIShotSimData& d = pShots->GetJob(0)->GetSimData();
    d.Reset();
    d.m_SimID = 0;
    AISimulationManager* pSims = Processor().GetSimulationManager();
    pSims->SetSimMode(AISimMode::kShot);
    pSims->BeginMainUpdate();
    AISimulationState* pState = pSims->GetSimState(0);
    const PhysicsMan* pSimPhysics = pSims->GetSimPhysicsMan(0);
    ASSERT_NE(pState, nullptr);
    ASSERT_NE(pSimPhysics, nullptr);
    VehicleMan* pVehicles = VehicleMan::GetInstance();
    // The leftover of an earlier candidate.
    ASSERT_EQ(pSims->AddPhantomVehicle(pTank, 0), 0);
    BaseVehicle* pLeftover = pVehicles->GetVehicle(iTank, 0);
    ASSERT_NE(pLeftover, pTank);
    pLeftover->SetPositionXY(liveAt.x + 300.0f, liveAt.y + 80.0f);
    pLeftover->SetHealth(iLiveHealth / 2);
    ASSERT_EQ(pSimPhysics->PeekEntity(uPartID), pLeftover->GetPart(0));
    if (bDriven) {
      Zarn* pPhantomDriver = pState->GetZarn(pDriver->GetZarnIndex());
      ASSERT_NE(pPhantomDriver, pDriver);
      pPhantomDriver->SetHealth(1);
    }
    // The next candidate starts (an item without candidates: nothing else
    // is placed).
    AIShot shot;
    pShots->StartShotTest(EquipEnum::kEquip_Nothing, d, shot);
    EXPECT_EQ(pSimPhysics->PeekEntity(uPartID), pLivePart);
    EXPECT_EQ(pVehicles->GetVehicle(iTank, 0), pTank);
    EXPECT_EQ(pState->GetZarn(pDriver->GetZarnIndex()), pDriver);
    // A candidate that boards it takes the live tank as it stands.
    ASSERT_EQ(pSims->AddPhantomVehicle(pTank, 0), 0);
    BaseVehicle* pBoarded = pVehicles->GetVehicle(iTank, 0);
    ASSERT_NE(pBoarded, pTank);
    EXPECT_EQ(pBoarded->GetPosition().x, liveAt.x);
    EXPECT_EQ(pBoarded->GetPosition().y, liveAt.y);
    EXPECT_EQ(pBoarded->GetHealth(), iLiveHealth);
    EXPECT_EQ(pSimPhysics->PeekEntity(uPartID), pBoarded->GetPart(0));
    if (bDriven) {
      Zarn* pPhantomDriver = pState->GetZarn(pDriver->GetZarnIndex());
      ASSERT_NE(pPhantomDriver, pDriver);
      EXPECT_EQ(pPhantomDriver->GetHealth(), pDriver->GetHealth());
      EXPECT_EQ(pPhantomDriver->GetVehicle(), pBoarded);
    }
    pSims->EndMainUpdate();
    pSims->EndSimMode(false);
    // The live tank is as it was.
    EXPECT_EQ(pTank->GetPosition().x, liveAt.x);
    EXPECT_EQ(pTank->GetHealth(), iLiveHealth);
  }
}

struct SearchTree {
  std::vector<int32_t> parents, kinds;
  std::vector<float> xs, ys;
  int32_t iDestination = -1;
  bool operator==(const SearchTree&) const = default;
};

SearchTree RunSearch(AIProcessor& proc, float fLimit) {
  AISimulationManager* pSims = proc.GetSimulationManager();
  AINodeMan& nodes = *proc.GetNodeMan();
  pSims->SetSimMode(AISimMode::kTraversal);
  Zarn* pMe = ZarnMan::GetInstance()->GetCurrentZarnEntity(-1);
  const CollisionVec2 at = pMe->GetUnitPosition();
  pSims->BeginMainUpdate();
  bool bDone = nodes.StartSearch(at.x, at.y, -1, pMe->GetVehicleIndex(), 0.0f, fLimit);
  pSims->EndMainUpdate();
  for (uint32_t u = 0; u < 20000 && !bDone; ++u) {
    pSims->BeginMainUpdate();
    bDone = nodes.UpdateSearch(-1.0f);
    pSims->EndMainUpdate();
    GameJobPool::RunAll();
  }
  nodes.ScoreNodes();
  pSims->EndSimMode(false);
  SearchTree t;
  for (uint32_t i = 0; i < nodes.GetNumNodes(); ++i) {
    const AINode* p = nodes.GetNode(static_cast<int32_t>(i));
    t.parents.push_back(p->m_Parent);
    t.kinds.push_back(p->m_Kind);
    t.xs.push_back(p->m_X);
    t.ys.push_back(p->m_Y);
  }
  t.iDestination = nodes.ChooseDestinationNode();
  return t;
}

// The same search with its simulations' steps on four pool workers.
SearchTree RunSearchOnFourWorkers(AIProcessor& proc, float fLimit) {
  GameJobPool::SetWorkerCount(4);
  GameJobPool::InstallTickHook(true);
  const SearchTree t = RunSearch(proc, fLimit);
  GameJobPool::InstallTickHook(false);
  GameJobPool::SetWorkerCount(1);
  return t;
}

TEST_F(AIMatchTest, ASearchFromTheCreatureFindsWalksJumpsAndFlipsAndTheSameTreeWithOneWorkerOrFour) {
  // Four search simulations on the job pool: the first serves the moves on
  // foot, the others the moves in vehicles. The creatures walk fast enough
  // to leave a node's square and settle within a search walk's 60 steps.
  StartMatch(false, 4, 1.6f);
  TakeOverInTurn();
  const SearchTree first = RunSearch(Processor(), 2.0f);
  AINodeMan& nodes = *Processor().GetNodeMan();
  std::string kinds;
  for (int32_t k : first.kinds) kinds += std::to_string(k) + " ";
  ASSERT_GT(first.kinds.size(), 4u) << kinds;
  EXPECT_EQ(first.kinds[0], AINodeMan::kNone);
  bool bWalk = false, bJump = false;
  for (size_t i = 1; i < first.kinds.size(); ++i) {
    bWalk = bWalk || first.kinds[i] == AINodeMan::kWalkLeft || first.kinds[i] == AINodeMan::kWalkRight;
    bJump = bJump || (first.kinds[i] >= AINodeMan::kJumpLeft && first.kinds[i] <= AINodeMan::kFlipRight);
    // Every node stands off the start node's square and within the limit.
    EXPECT_FALSE(nodes.IsAtNode(0, first.xs[i], first.ys[i], -1, first.kinds[i])) << i;
    EXPECT_LE(nodes.GetPathTime(static_cast<int32_t>(i)), 2.0f + 1.0f / 60.0f) << i;
  }
  EXPECT_TRUE(bWalk) << kinds;
  EXPECT_TRUE(bJump) << kinds;
  EXPECT_EQ(RunSearchOnFourWorkers(Processor(), 2.0f), first);
}

// With the jet pack in the team's kit the search also flies: within the
// same 2 s it takes off from the start node and climbs and steers on from
// there; given longer, its flights come down and land, each landing a place
// reached with one jet pack and one to fire from. Scored with the third
// level's weights, the tree and its destination are the same with one
// worker or four. (A take-off used to stand still: the test steered by the
// creature's motion, none at rest, and read that motion upside down.)
TEST_F(AIMatchTest, ASearchWithTheJetPackTakesOffFliesAndLandsAndGivesTheSameTreeOnFourWorkers) {
  m_strCharacter = "Earthzarn";  // the third level
  StartMatchWith({EquipEnum::kEquip_Bazooka, EquipEnum::kEquip_JetPack}, false, 4, 1.6f);
  TakeOverInTurn();
  ASSERT_EQ(AIMan::GetInstance()->GetCPUCharacterId(), 2);
  AINodeMan& nodes = *Processor().GetNodeMan();
  struct Found {
    bool bWalk = false, bJump = false, bTakeOff = false, bFlight = false, bLanding = false;
    std::string kinds;
  };
  const auto found = [&](const SearchTree& t) {
    Found f;
    for (size_t i = 1; i < t.kinds.size(); ++i) {
      const int32_t k = t.kinds[i];
      f.kinds += std::to_string(k) + " ";
      f.bWalk = f.bWalk || k == AINodeMan::kWalkLeft || k == AINodeMan::kWalkRight;
      f.bJump = f.bJump || (k >= AINodeMan::kJumpLeft && k <= AINodeMan::kFlipRight);
      f.bTakeOff = f.bTakeOff || k == AINodeMan::kFlyStart;
      f.bFlight = f.bFlight || (k > AINodeMan::kFlyStart && k < AINodeMan::kFlyLand);
      if (k != AINodeMan::kFlyLand) continue;
      f.bLanding = true;
      const int32_t iNode = static_cast<int32_t>(i);
      EXPECT_EQ(nodes.GetJetPacksUsed(iNode), 1u) << i;
      EXPECT_TRUE(nodes.CanFireFromNode(iNode, EquipEnum::kEquip_Bazooka)) << i;
    }
    return f;
  };
  const SearchTree first = RunSearch(Processor(), 2.0f);
  const Found f = found(first);
  EXPECT_TRUE(f.bWalk && f.bJump) << f.kinds;
  EXPECT_TRUE(f.bTakeOff) << f.kinds;
  EXPECT_TRUE(f.bFlight) << f.kinds;
  EXPECT_EQ(RunSearchOnFourWorkers(Processor(), 2.0f), first);
  const SearchTree longer = RunSearch(Processor(), 8.0f);
  EXPECT_TRUE(found(longer).bLanding) << found(longer).kinds;
  EXPECT_EQ(RunSearchOnFourWorkers(Processor(), 8.0f), longer);
}

// The creature's own tank, taken into the creature's seat in a search
// simulation: the phantom stands in the simulation's physics table for the
// live tank's parts, answers for its index there only, is copied once per
// mode, and the live tank and its table entries are left alone.
TEST_F(AIMatchTest, ASimulationTakesAPhantomOfTheCreaturesTankThatAnswersForItsIndexThereOnly) {
  BaseVehicle* pTank = StartTakenOverBesideATank({EquipEnum::kEquip_Bazooka}, false, 4, 1.6f);
  ASSERT_NE(pTank, nullptr);
  VehicleMan* pVehicles = VehicleMan::GetInstance();
  const int32_t iTank = pTank->GetVehicleIndex();
  const int32_t iOther = iTank == 0 ? 1 : 0;
  const uint32_t uPartID = static_cast<uint32_t>(pTank->GetPart(0)->GetCollisionID(0));
  AISimulationManager* pSims = Processor().GetSimulationManager();
  pSims->SetSimMode(AISimMode::kTraversal);
  PhysicsMan* pSimPhysics = pSims->GetSimPhysicsMan(1);
  ASSERT_EQ(pSimPhysics->PeekEntity(uPartID), pTank->GetPart(0));
  EXPECT_EQ(pVehicles->GetVehicle(iTank, 1), pTank);  // no phantom taken yet
  ASSERT_EQ(pSims->AddPhantomVehicle(pTank, 1), 0);
  BaseVehicle* pPhantom = pVehicles->GetVehicle(iTank, 1);
  ASSERT_NE(pPhantom, pTank);
  ASSERT_NE(pPhantom, nullptr);
  EXPECT_TRUE(pPhantom->IsSimulationCopy());
  EXPECT_EQ(pPhantom->GetVehicleIndex(), iTank);
  EXPECT_EQ(pPhantom->GetHealth(), pTank->GetHealth());
  EXPECT_EQ(pPhantom->GetPosition().x, pTank->GetPosition().x);
  EXPECT_EQ(pSims->GetSimState(1)->GetPhantomVehicle(0), pPhantom);
  EXPECT_EQ(pSims->GetSimState(1)->GetPhantomVehicle(1), nullptr);  // only the one in use is reachable
  EXPECT_EQ(pVehicles->GetVehicle(iOther, 1), pVehicles->GetVehicle(iOther, -1));
  EXPECT_EQ(pVehicles->GetVehicle(iTank, 2), pTank);  // another simulation keeps the live one
  EXPECT_EQ(pVehicles->GetVehicle(iTank, -1), pTank);
  EXPECT_EQ(pSimPhysics->PeekEntity(uPartID), pPhantom->GetPart(0));
  EXPECT_EQ(PhysicsMan::GetMainInstance()->PeekEntity(uPartID), pTank->GetPart(0));
  // The vehicle already in use is not copied again.
  const float fX = pTank->GetPosition().x;
  pPhantom->SetPositionXY(fX + 40.0f, pPhantom->GetPosition().y);
  EXPECT_EQ(pSims->AddPhantomVehicle(pTank, 1), 0);
  EXPECT_EQ(pPhantom->GetPosition().x, fX + 40.0f);
  EXPECT_EQ(pTank->GetPosition().x, fX);
  pSims->EndSimMode(false);
  // The mode's end gives the live tank its place back.
  EXPECT_EQ(pSimPhysics->PeekEntity(uPartID), pTank->GetPart(0));
  EXPECT_EQ(pVehicles->GetVehicle(iTank, 1), pTank);
  EXPECT_EQ(pSims->GetSimState(1)->GetPhantomVehicle(0), nullptr);
}

// A tank driven by a creature that is not the turn's: taking the tank into
// a simulation seats a phantom of that occupant in the phantom tank, at the
// seat and come to rest on the land, while the live occupant and tank stay.
TEST_F(AIMatchTest, ATankOccupiedByAnotherTeamsCreatureTakesAPhantomOfItsDriverIntoItsSeat) {
  BaseVehicle* pTank = StartTakenOverBesideATank();
  ASSERT_NE(pTank, nullptr);
  const int32_t iTank = pTank->GetVehicleIndex();
  Zarn* pDriver = ZarnMan::GetInstance()->GetZarnEntity(1);
  ASSERT_NE(pDriver, nullptr);
  ASSERT_NE(pDriver->GetTeamIndex(), Me()->GetTeamIndex());
  const std::string strTankBefore = SeatInTank(pDriver, pTank);
  ASSERT_FALSE(HasFailure());
  ASSERT_EQ(pTank->GetOccupantIndex(), pDriver->GetZarnIndex());
  const CollisionVec2 driverAt = pDriver->GetPosition();

  AISimulationManager* pSims = Processor().GetSimulationManager();
  pSims->SetSimMode(AISimMode::kTraversal);
  pSims->BeginMainUpdate();
  AISimulationState* pState = pSims->GetSimState(0);
  ASSERT_NE(pState, nullptr);
  ASSERT_TRUE(pState->IsSimulationRunning());
  const uint32_t uPhantomsBefore = pState->GetNumPhantomZarns();
  ASSERT_EQ(pSims->AddPhantomVehicle(pTank, 0), 0);
  BaseVehicle* pSimTank = VehicleMan::GetInstance()->GetVehicle(iTank, 0);
  ASSERT_NE(pSimTank, pTank);
  ASSERT_NE(pSimTank, nullptr);
  EXPECT_EQ(pState->GetNumPhantomZarns(), uPhantomsBefore + 1);
  Zarn* pSimDriver = pState->GetZarn(pDriver->GetZarnIndex());
  ASSERT_NE(pSimDriver, pDriver);
  ASSERT_NE(pSimDriver, nullptr);
  EXPECT_TRUE(pSimDriver->IsInSimulation());
  EXPECT_TRUE(pSimDriver->IsInVehicle());
  EXPECT_EQ(pSimDriver->GetVehicle(), pSimTank);
  EXPECT_EQ(pSimTank->GetOccupantIndex(), pDriver->GetZarnIndex());
  const CollisionVec2 seat{pSimTank->GetPosition().x + pSimTank->GetOccupantOffset().x,
                           pSimTank->GetPosition().y + pSimTank->GetOccupantOffset().y};
  EXPECT_NEAR(pSimDriver->GetPosition().x, seat.x, 1.0f);
  EXPECT_NEAR(pSimDriver->GetPosition().y, seat.y, 1.0f);
  EXPECT_TRUE(pSimDriver->IsUnitAtRest());
  EXPECT_FALSE(pSimDriver->IsUnitJumping());
  // The live driver and tank are left as they were.
  EXPECT_EQ(pDriver->GetVehicle(), pTank);
  EXPECT_EQ(pDriver->GetPosition().x, driverAt.x);
  EXPECT_EQ(pDriver->GetPosition().y, driverAt.y);
  std::string strTankAfter;
  pTank->GetChecksumText(strTankAfter);
  EXPECT_EQ(strTankAfter, strTankBefore);
  pSims->EndSimMode(false);
  EXPECT_EQ(VehicleMan::GetInstance()->GetVehicle(iTank, 0), pTank);
}

// A computer creature seated in its tank: the search tests leaving the tank
// from the start node on a phantom put out of its seat (the live tank and
// creature stay as they were) and finds the same tree with one worker or
// four. Played, the turn takes the creature out of the tank instead of
// leaving it in its seat with nothing planned (a creature in a vehicle used
// to find no node and no shot, and skipped every turn).
TEST_F(AIMatchTest, ACreatureInATankSearchesAWayOutOnFootAndItsTurnTakesItOut) {
  std::string strTankBefore;
  BaseVehicle* pTank = StartSeatedInTank(strTankBefore, 4, 1.6f);
  ASSERT_NE(pTank, nullptr);
  const int32_t iTank = pTank->GetVehicleIndex();
  std::string strMeBefore;
  Me()->GetChecksumText(strMeBefore);

  const SearchTree first = RunSearch(Processor(), 2.0f);
  AINodeMan& nodes = *Processor().GetNodeMan();
  std::string kinds;
  for (int32_t k : first.kinds) kinds += std::to_string(k) + " ";
  ASSERT_GT(first.kinds.size(), 1u) << kinds;
  EXPECT_EQ(nodes.GetNode(0)->m_VehicleIndex, iTank);
  int32_t iExit = -1;
  for (size_t i = 1; i < first.kinds.size(); ++i)
    if (first.kinds[i] == AINodeMan::kExitVehicle && first.parents[i] == 0) iExit = static_cast<int32_t>(i);
  ASSERT_NE(iExit, -1) << kinds;
  const AINode* pExit = nodes.GetNode(iExit);
  EXPECT_EQ(pExit->m_VehicleIndex, -1);
  EXPECT_FALSE(nodes.IsAtNode(0, pExit->m_X, pExit->m_Y, -1, AINodeMan::kExitVehicle));
  std::string strTankAfter, strMeAfter;
  pTank->GetChecksumText(strTankAfter);
  Me()->GetChecksumText(strMeAfter);
  EXPECT_EQ(strTankAfter, strTankBefore);
  EXPECT_EQ(strMeAfter, strMeBefore);
  EXPECT_EQ(Me()->GetVehicle(), pTank);
  EXPECT_EQ(RunSearchOnFourWorkers(Processor(), 2.0f), first);

  // The whole turn, planned from the seat.
  Processor().StartTurn();
  bool bLeft = false, bExitPressed = false;
  ASSERT_TRUE(TickUntil(
      [&] {
        bExitPressed = bExitPressed || Top() == kAICommand_Pad_PressZarnEnterExitVehicle;
        bLeft = bLeft || Me()->GetVehicleIndex() == -1;
        return bLeft || State() == TurnLogic::kMainState_EndingTurn;
      },
      40 * 60));
  EXPECT_TRUE(bExitPressed);
  EXPECT_TRUE(bLeft);
  EXPECT_EQ(pTank->GetOccupantIndex(), -1);
}

// The scan around a place reports an attracting electromagnet only from
// the ring just outside its field (the field's radius plus the creature's
// size); a repelling one never, and nothing once the place is out of reach.
TEST_F(AIMatchTest, AnAttractingMagnetIsSensedJustOutsideItsFieldAndARepellingOneNever) {
  StartMatch();
  TakeOverInTurn();
  AINodeMan& nodes = *Processor().GetNodeMan();
  PayloadMan* pPayloads = PayloadMan::GetInstance();
  const float fSize = 1.1f * 0.5f * Me()->GetCollisionSize().x;
  ASSERT_GT(fSize, 1.0f);
  for (const bool bAttract : {true, false}) {
    SCOPED_TRACE(bAttract ? "attracting" : "repelling");
    const float afPosVel[4] = {900.0f, -kTop - 30.0f, 0.0f, 0.0f};
    PayloadDrop drop(PayloadEnum::kPayload_Electromagnet, afPosVel, -1);
    drop.m_MagnetByte1 = bAttract ? 1 : 0;
    drop.m_SpawnTime = TaskMan::GetInstance()->GetLogicalTime();
    auto* pMagnet = static_cast<ElectromagnetPayload*>(pPayloads->SpawnPayloadAndGet(drop));
    ASSERT_NE(pMagnet, nullptr);
    ASSERT_TRUE(pMagnet->IsActive());
    const float r = pMagnet->GetTuning().m_MaxRange;
    ASSERT_GT(r, 0.0f);
    const CollisionVec2 m = pMagnet->GetPosition();
    const struct {
      const char* pszWhere;
      float fDistance;
      bool bSensed;
    } kPlaces[] = {{"inside the field", r - 5.0f, false},
                   {"just outside the field", r + 0.5f * fSize, bAttract},
                   {"out of reach", r + fSize + 80.0f, false}};
    for (const auto& place : kPlaces) {
      uint32_t uFlags = 0;
      int32_t iZarn = 7;
      nodes.ScanProximity(m.x - place.fDistance, m.y, 0.0f, false, uFlags, iZarn, -1);
      EXPECT_EQ((uFlags & AINodeMan::kProx_MagnetOn) != 0, place.bSensed) << place.pszWhere;
      EXPECT_EQ(uFlags & AINodeMan::kProx_MagnetOff, 0u) << place.pszWhere;
      EXPECT_EQ(iZarn, -1);
    }
    pMagnet->RemoveFromPlay();
  }
}

// A phantom creature seated in the simulation's phantom of its tank
// (SimEnterVehicle) drives it with the tank's own inputs as the simulation
// steps, while the live tank stays; put back on foot (SimPlaceUnit) it
// stands at its new place and the phantom tank, still kept, is placed
// apart. The mode's end leaves the creature in its live tank.
TEST_F(AIMatchTest, APhantomSeatedInThePhantomTankDrivesItAndIsPutBackOnFootWhileTheLiveTankStays) {
  std::string strTankBefore;
  BaseVehicle* pTank = StartSeatedInTank(strTankBefore);
  ASSERT_NE(pTank, nullptr);
  const int32_t iTank = pTank->GetVehicleIndex();
  const CollisionVec2 tankAt = pTank->GetPosition();
  AISimulationManager* pSims = Processor().GetSimulationManager();
  pSims->SetSimMode(AISimMode::kTraversal);
  pSims->BeginMainUpdate();
  Zarn* pPhantom = pSims->GetCurrentZarn(0);
  ASSERT_NE(pPhantom, nullptr);
  ASSERT_NE(pPhantom, Me());
  EXPECT_FALSE(Me()->SimEnterVehicle(tankAt, {0.0f, 0.0f}, AINodeMan::kKind_None, 0, iTank));  // live: refused
  ASSERT_TRUE(pPhantom->SimEnterVehicle({tankAt.x + 30.0f, tankAt.y}, {0.0f, 0.0f}, AINodeMan::kKind_None,
                                        BaseVehicle::kFacing_Left, iTank));
  BaseVehicle* pSimTank = VehicleMan::GetInstance()->GetVehicle(iTank, 0);
  ASSERT_NE(pSimTank, pTank);
  ASSERT_TRUE(pSimTank->GetClass()->IsKindOf(&MobileVehicle::c_class));
  EXPECT_EQ(pPhantom->GetVehicle(), pSimTank);
  EXPECT_EQ(pSimTank->GetOccupantIndex(), Me()->GetZarnIndex());
  EXPECT_NEAR(pSimTank->GetPosition().x, tankAt.x + 30.0f, 1.0f);
  EXPECT_EQ(pSimTank->GetFacingDir(), BaseVehicle::kFacing_Left);
  // Driven left for a second of simulated time.
  auto* pDriven = static_cast<MobileVehicle*>(pSimTank);
  pDriven->SetInputValue(MobileVehicle::kInput_Left, 1.0f);
  const float fStartX = pSimTank->GetPosition().x;
  float fTime = 0.0f;
  for (int i = 0; i < 60; ++i, fTime += 1.0f / 60.0f) {
    pSims->SimulatePhysics(0);
    pSims->UpdateSimulation(0, fTime);
  }
  pDriven->ClearInputValue(MobileVehicle::kInput_Left);
  EXPECT_LT(pSimTank->GetPosition().x, fStartX - 5.0f);
  EXPECT_NEAR(pPhantom->GetUnitPosition().x, pSimTank->GetPosition().x, 0.01f);
  // Out on foot, to the right, with the phantom tank put behind it.
  ASSERT_TRUE(pPhantom->SimPlaceUnit({tankAt.x + 80.0f, tankAt.y + 2.0f}, {0.0f, 0.0f}, 0, 1, iTank,
                                     {tankAt.x - 20.0f, tankAt.y}, BaseVehicle::kFacing_Right));
  EXPECT_EQ(pPhantom->GetVehicleIndex(), -1);
  EXPECT_EQ(pPhantom->GetStateOrPending(), ZarnState_Standing);
  EXPECT_NEAR(pPhantom->GetPosition().x, tankAt.x + 80.0f, 0.01f);
  EXPECT_GT(pPhantom->GetFacing(), 0);
  EXPECT_EQ(VehicleMan::GetInstance()->GetVehicle(iTank, 0), pSimTank);
  EXPECT_EQ(pSimTank->GetOccupantIndex(), -1);
  EXPECT_NEAR(pSimTank->GetPosition().x, tankAt.x - 20.0f, 1.0f);
  EXPECT_EQ(pSimTank->GetFacingDir(), BaseVehicle::kFacing_Right);
  pSims->EndMainUpdate();
  pSims->EndSimMode(false);
  std::string strTankAfter;
  pTank->GetChecksumText(strTankAfter);
  EXPECT_EQ(strTankAfter, strTankBefore);
  EXPECT_EQ(Me()->GetVehicle(), pTank);
  EXPECT_EQ(pTank->GetOccupantIndex(), Me()->GetZarnIndex());
}

// A shot simulation's explosion at the tank, beside the computer's
// creature: the record holds the tank (a vehicle hit, so the test makes no
// crater of its own) and the creature, which is the turn's own (a launch
// that reached its shooter). The live tank is left alone.
TEST_F(AIMatchTest, AShotSimulationsBlastAtATankRecordsTheTankAndTheShooterItReached) {
  BaseVehicle* pTank = StartTakenOverBesideATank();
  ASSERT_NE(pTank, nullptr);
  const int32_t iTankHealth = pTank->GetHealth();
  const CollisionVec2 tankAt = pTank->GetPosition();
  AISimulationManager* pSims = Processor().GetSimulationManager();
  pSims->EndSimMode(false);
  pSims->SetSimMode(AISimMode::kShot);
  pSims->BeginMainUpdate();
  AIShotSimData d;
  d.Reset();
  d.m_SimID = 1;
  AIShotMan::ExplodeInto(d, AIShotMan::GadgetExplosionAt(EquipEnum::kEquip_Bazooka, 1, tankAt.x, tankAt.y));
  pSims->EndMainUpdate();
  pSims->EndSimMode(false);
  int32_t iTankSlot = -1, iMeSlot = -1;
  for (uint32_t i = 0; i < d.CountAffected(); ++i) {
    if (d.m_Affected[i].m_pEntity == pTank) iTankSlot = static_cast<int32_t>(i);
    if (d.m_Affected[i].m_pEntity == Me()) iMeSlot = static_cast<int32_t>(i);
  }
  ASSERT_NE(iTankSlot, -1);
  EXPECT_GT(d.m_Affected[iTankSlot].m_Damage, 0.0f);
  ASSERT_NE(iMeSlot, -1);
  EXPECT_TRUE(d.m_LaunchDone);
  EXPECT_TRUE(d.m_CraterAssessed);
  EXPECT_FALSE(d.m_CraterMade);
  EXPECT_EQ(d.m_FirstCraterRadius, 0.0f);
  EXPECT_EQ(pTank->GetHealth(), iTankHealth);
}

// A simulation's blast records the crates, oil drums and sentry guns it
// reaches (the live ones, left untouched) and an occupied vehicle, but not
// the creature inside it: that one is hurt through its vehicle, and the
// scorer weighs the vehicle, its occupant's share and the guns.
TEST_F(AIMatchTest, ASimulationsBlastRecordsTheObjectsItReachesAndTheScorerWeighsThem) {
  // Within the blast's reach of the second gun (20 units).
  m_Sentries = {{0, 726.0f}, {1, 740.0f}};
  m_OilBarrels = {754.0f, 1800.0f};
  BaseVehicle* pTank = StartTakenOverBesideATank();
  ASSERT_NE(pTank, nullptr);
  const std::vector<SentryGunPayload*> guns = LaidSentryGuns();
  const std::vector<BasePayload*> drums = LaidOilDrums();
  ASSERT_EQ(guns.size(), 2u);
  ASSERT_EQ(drums.size(), 2u);
  // The computer's creature well away; the enemy seated in the tank.
  Me()->SetLegacyPositionXY(-1200.0f, -kTop - 20.0f);
  Me()->Wake();
  Zarn* pEnemy = ZarnMan::GetInstance()->GetZarnEntity(1);
  SeatInTank(pEnemy, pTank);
  ASSERT_TRUE(pEnemy->IsInVehicle());
  const int32_t iDrumHealth = drums[0]->GetHealth();

  AIShotMan& shots = *Processor().GetShotMan();
  AISimulationManager* pSims = Processor().GetSimulationManager();
  pSims->EndSimMode(false);
  pSims->SetSimMode(AISimMode::kShot);
  pSims->BeginMainUpdate();
  auto slotOf = [](const AIShotSimData& d, const DestructibleEntity* p) {
    for (uint32_t i = 0; i < d.CountAffected(); ++i)
      if (d.m_Affected[i].m_pEntity == p) return static_cast<int32_t>(i);
    return -1;
  };
  // Among the guns and the near drum.
  AIShotSimData d;
  d.Reset();
  d.m_SimID = 1;
  const CollisionVec2 gunAt = guns[1]->GetPosition();
  AIShotMan::ExplodeInto(d, AIShotMan::GadgetExplosionAt(EquipEnum::kEquip_Bazooka, 1, gunAt.x, gunAt.y));
  for (DestructibleEntity* p : {static_cast<DestructibleEntity*>(guns[0]), static_cast<DestructibleEntity*>(guns[1]),
                                static_cast<DestructibleEntity*>(drums[0])}) {
    const int32_t i = slotOf(d, p);
    ASSERT_NE(i, -1) << p->GetClass()->GetName();
    EXPECT_GT(d.m_Affected[i].m_Damage, 0.0f) << p->GetClass()->GetName();
  }
  EXPECT_EQ(slotOf(d, drums[1]), -1);
  EXPECT_EQ(drums[0]->GetHealth(), iDrumHealth);

  // At the tank: the tank, not its occupant.
  AIShotSimData t;
  t.Reset();
  t.m_SimID = 1;
  const CollisionVec2 tankAt = pTank->GetPosition();
  AIShotMan::ExplodeInto(t, AIShotMan::GadgetExplosionAt(EquipEnum::kEquip_Bazooka, 1, tankAt.x, tankAt.y));
  const int32_t iTank = slotOf(t, pTank);
  ASSERT_NE(iTank, -1);
  EXPECT_EQ(slotOf(t, pEnemy), -1);
  // As a target, the seated enemy is as wide as the tank's body.
  ASSERT_TRUE(shots.BuildTargets(Me()));
  ASSERT_EQ(shots.GetTargetZarn(0), pEnemy);
  EXPECT_EQ(shots.GetTargetWidth(0), pTank->GetPart(0)->GetCollisionSize().x);
  EXPECT_NE(shots.GetTargetWidth(0), pEnemy->GetCollisionSize().x);
  const float v = t.m_Affected[iTank].m_Damage;
  ASSERT_GT(v, 0.0f);
  ASSERT_LT(v, static_cast<float>(pTank->GetHealth()));

  AIShotScore& T = shots.EditCPUScore(shots.GetCurrentCPULevel());
  T.VehicleHitBonus = 15.0f;
  T.SentryGunHitBonus = 20.0f;
  T.BarrelHitBonus = 5.0f;
  T.NearMissScore = 0.0f;
  auto scored = [&](AIShotSimData& data, float x, float y) { return ScoredBazookaShot(data, x, y); };
  const AIShot atTank = scored(t, tankAt.x, tankAt.y);
  EXPECT_FLOAT_EQ(atTank.Score.VehicleDamageScore, v);
  EXPECT_EQ(atTank.Score.VehicleHitBonus, 15.0f);
  EXPECT_EQ(atTank.Score.FriendlyVehiclePenalty, 0.0f);
  EXPECT_FLOAT_EQ(atTank.Score.ZarnDamageScore, std::trunc(v * pTank->GetOccupantDamage()));
  // One enemy gun and one of its own: they cancel; the drum counts for
  // the enemy hits only, of which there are none.
  const AIShot atGuns = scored(d, gunAt.x, gunAt.y);
  EXPECT_EQ(atGuns.Score.SentryGunHitBonus, 0.0f);
  EXPECT_EQ(atGuns.Score.BarrelHitBonus, 0.0f);
  pSims->EndMainUpdate();
  pSims->EndSimMode(false);
}

// A crate that a simulated blast destroys bursts open in that simulation:
// its own explosion reaches the enemy beside it (out of the blast's own
// reach). A crate the blast only dents, and one that cannot be destroyed,
// stay shut. The live crate and the live enemy are never touched.
TEST_F(AIMatchTest, ACrateASimulatedBlastDestroysBurstsOpenInThatSimulationOnly) {
  StartMatch();
  TakeOverInTurn();
  CrateMan* pCrates = CrateMan::GetInstance();
  ASSERT_NE(pCrates, nullptr);
  ASSERT_TRUE(pCrates->HasTweakData());
  Zarn* pEnemy = ZarnMan::GetInstance()->GetZarnEntity(1);
  const CollisionVec2 enemyAt = pEnemy->GetPosition();
  const int32_t iEnemyHealth = pEnemy->GetHealth();
  AISimulationManager* pSims = Processor().GetSimulationManager();
  pSims->EndSimMode(false);
  pSims->SetSimMode(AISimMode::kShot);
  pSims->BeginMainUpdate();
  struct Case {
    float fBlastDamage;
    bool bIndestructible;
    bool bOpens;
  };
  for (const Case& c : {Case{100.0f, false, true}, Case{10.0f, false, false}, Case{100.0f, true, false}}) {
    SCOPED_TRACE(testing::Message() << c.fBlastDamage << (c.bIndestructible ? " indestructible" : ""));
    BaseCrate* pCrate = pCrates->PlaceCrate(CrateMan::kWeaponCrate, {enemyAt.x - 40.0f, enemyAt.y}, false, 0, 1,
                                            false, true, false, c.bIndestructible, false, 0.0f, -1, 0);
    ASSERT_NE(pCrate, nullptr);
    const CollisionVec2 crateAt = pCrate->GetPosition();
    const int32_t iCrateHealth = pCrate->GetHealth();
    const int32_t iCrateState = pCrate->GetCrateState();
    ASSERT_GT(iCrateHealth, 10);
    ASSERT_LT(iCrateHealth, 100);
    // A blast that reaches only the crate.
    AIShotSimData d;
    NarrowBlastAt(d, crateAt, c.fBlastDamage);
    ASSERT_EQ(d.CountAffected(), c.bIndestructible ? 0u : 1u) << "the blast reached more than the crate";
    const uint32_t uBurstBefore = Processor().GetShotMan()->GetCratesBurst();
    Processor().GetShotMan()->ApplyLethalResults(d);
    EXPECT_EQ(Processor().GetShotMan()->GetCratesBurst() - uBurstBefore, c.bOpens ? 1u : 0u);
    int32_t iEnemySlot = -1;
    for (uint32_t i = 0; i < d.CountAffected(); ++i) {
      if (d.m_Affected[i].m_pEntity == pEnemy) iEnemySlot = static_cast<int32_t>(i);
      if (d.m_Affected[i].m_pEntity == pCrate) {
        EXPECT_EQ(d.m_Affected[i].m_Destroyed, c.bOpens);
      }
    }
    if (c.bOpens) {
      ASSERT_NE(iEnemySlot, -1) << "the crate stayed shut";
      EXPECT_GT(d.m_Affected[iEnemySlot].m_Damage, 0.0f);
    } else {
      EXPECT_EQ(iEnemySlot, -1) << "a crate that was not destroyed went off";
    }
    EXPECT_TRUE(pCrate->IsActive());
    EXPECT_EQ(pCrate->GetCrateState(), iCrateState);
    EXPECT_EQ(pCrate->GetHealth(), iCrateHealth);
    EXPECT_EQ(pEnemy->GetHealth(), iEnemyHealth);
    pCrate->RemoveFromPlay();
  }
  pSims->EndMainUpdate();
  pSims->EndSimMode(false);
}

// A creature a candidate kills goes off with its death blast in that
// simulation: the enemy beside it, out of the shot's own reach, is hurt by
// the blast, and the scorer weighs that hurt beside the kill. The live
// creatures are never touched.
TEST_F(AIMatchTest, ACreatureACandidateKillsGoesOffInItsSimulationAndItsBlastHurtsTheEnemyBesideIt) {
  m_bDeathExplosion = true;
  StartMatch(true);  // two creatures a team
  TakeOverInTurn();
  std::vector<Zarn*> enemies;
  ZarnMan* pZarns = ZarnMan::GetInstance();
  for (int32_t i = 0; i < pZarns->GetNumZarns(); ++i)
    if (Zarn* p = pZarns->GetZarnEntity(i); p != nullptr && AIMan::AreEntitiesEnemies(Me(), p)) enemies.push_back(p);
  ASSERT_EQ(enemies.size(), 2u);
  Zarn* pKilled = enemies[0];
  Zarn* pBeside = enemies[1];
  // The second enemy 30 units beside the first, within the death blast's
  // reach (50) and out of the narrow blast's (10).
  const CollisionVec2 killedAt = pKilled->GetPosition();
  pBeside->SetLegacyPositionXY(killedAt.x + 30.0f, -killedAt.y);
  pBeside->SetVelocityXY(0.0f, 0.0f);
  pBeside->Wake();
  uint32_t uTicks = 0;
  ASSERT_TRUE(TickUntil([&] { return ++uTicks > 10 && pBeside->IsAtRest(); }));
  ASSERT_NEAR(pBeside->GetPosition().x, killedAt.x + 30.0f, 2.0f);
  const int32_t iKilledHealth = pKilled->GetHealth(), iBesideHealth = pBeside->GetHealth();
  ExplosionDesc deathBlast;
  ASSERT_TRUE(pKilled->GetExplosionDesc(deathBlast, LegacyLandscape::WorldToLegacy(killedAt.x, killedAt.y)));

  AIShotMan& shots = *Processor().GetShotMan();
  AISimulationManager* pSims = Processor().GetSimulationManager();
  pSims->EndSimMode(false);
  pSims->SetSimMode(AISimMode::kShot);
  pSims->BeginMainUpdate();
  AIShotSimData d;
  NarrowBlastAt(d, killedAt, static_cast<float>(iKilledHealth) + 50.0f);
  ASSERT_EQ(d.CountAffected(), 1u) << "the blast reached more than the first enemy";
  ASSERT_EQ(d.m_Affected[0].m_pEntity, pKilled);
  const uint32_t uBlastedBefore = shots.GetUnitsBlasted();
  shots.ApplyLethalResults(d);
  EXPECT_TRUE(d.m_Affected[0].m_Destroyed);
  EXPECT_EQ(shots.GetUnitsBlasted() - uBlastedBefore, 1u);
  int32_t iBeside = -1;
  for (uint32_t i = 0; i < d.CountAffected(); ++i)
    if (d.m_Affected[i].m_pEntity == pBeside) iBeside = static_cast<int32_t>(i);
  ASSERT_NE(iBeside, -1) << "the killed creature did not go off";
  const float fBesideDamage = d.m_Affected[iBeside].m_Damage;
  EXPECT_GT(fBesideDamage, 0.0f);
  EXPECT_LT(fBesideDamage, static_cast<float>(iBesideHealth));

  const AIShot shot = ScoredBazookaShot(d, killedAt.x, killedAt.y);
  EXPECT_GT(shot.Score.ZarnDiedScore, 0.0f);
  // The death blast's hurt on the second enemy is weighed as any hurt.
  EXPECT_FLOAT_EQ(shot.Score.ZarnDamageScore, fBesideDamage);
  pSims->EndMainUpdate();
  pSims->EndSimMode(false);
  EXPECT_EQ(pKilled->GetHealth(), iKilledHealth);
  EXPECT_EQ(pBeside->GetHealth(), iBesideHealth);
  EXPECT_TRUE(pKilled->IsInPlay(false, false));
}

// A vehicle a simulated blast destroys is wrecked in that simulation where
// it stands, and its own explosion is recorded on the shooter beside it
// (out of the first blast's reach); a vehicle the blast only dents sets
// nothing off. The live tank and creature are never touched.
TEST_F(AIMatchTest, AVehicleASimulatedBlastDestroysGoesOffInThatSimulationOnly) {
  BaseVehicle* pTank = StartTakenOverBesideATank();
  ASSERT_NE(pTank, nullptr);
  const CollisionVec2 tankAt = pTank->GetPosition();
  Me()->SetLegacyPositionXY(tankAt.x - 50.0f, -kTop - 20.0f);
  Me()->SetVelocityXY(0.0f, 0.0f);
  Me()->Wake();
  const int32_t iMyHealth = Me()->GetHealth(), iTankHealth = pTank->GetHealth();
  ExplosionDesc wreck;
  ASSERT_TRUE(pTank->GetExplosionDesc(wreck, LegacyLandscape::WorldToLegacy(tankAt.x, tankAt.y)));
  ASSERT_GT(wreck.m_Range, 60.0f);
  AISimulationManager* pSims = Processor().GetSimulationManager();
  for (const bool bDestroyed : {true, false}) {
    SCOPED_TRACE(bDestroyed ? "destroyed" : "dented");
    pSims->EndSimMode(false);
    pSims->SetSimMode(AISimMode::kShot);
    pSims->BeginMainUpdate();
    AIShotSimData d;
    NarrowBlastAt(d, tankAt, bDestroyed ? static_cast<float>(iTankHealth) + 50.0f : 10.0f);
    ASSERT_EQ(d.CountAffected(), 1u) << "the blast reached more than the tank";
    ASSERT_EQ(d.m_Affected[0].m_pEntity, pTank);
    Processor().GetShotMan()->ApplyLethalResults(d);
    EXPECT_EQ(d.m_Affected[0].m_Destroyed, bDestroyed);
    int32_t iMine = -1;
    for (uint32_t i = 0; i < d.CountAffected(); ++i)
      if (d.m_Affected[i].m_pEntity == Me()) iMine = static_cast<int32_t>(i);
    if (bDestroyed) {
      ASSERT_NE(iMine, -1) << "the tank was destroyed without its explosion";
      EXPECT_GT(d.m_Affected[iMine].m_Damage, 0.0f);
    } else {
      EXPECT_EQ(iMine, -1);
    }
    pSims->EndMainUpdate();
    pSims->EndSimMode(false);
    EXPECT_EQ(Me()->GetHealth(), iMyHealth);
    EXPECT_EQ(pTank->GetHealth(), iTankHealth);
    EXPECT_TRUE(pTank->IsInPlay(false, false));
  }
}

// An explosion's clearance to the shooter and its friends is measured to
// where they stand, and a creature in a vehicle stands where its vehicle
// does: a teammate in the live tank, the shooter's phantom in the
// simulation's tank on the launch node.
TEST_F(AIMatchTest, AnExplosionsClearanceToACreatureInAVehicleIsMeasuredToItsVehicle) {
  BaseVehicle* pTank = StartTakenOverBesideATank({EquipEnum::kEquip_Bazooka}, true);  // two creatures a team
  ASSERT_NE(pTank, nullptr);
  ZarnMan* pZarns = ZarnMan::GetInstance();
  Zarn* pShooter = pZarns->GetCurrentZarnEntity();
  ASSERT_NE(pShooter, nullptr);
  Zarn* pMate = nullptr;
  for (int32_t i = 0; i < pZarns->GetNumZarns(); ++i) {
    Zarn* p = pZarns->GetZarnEntity(i);
    if (p != pShooter && p->GetTeamIndex() == pShooter->GetTeamIndex()) pMate = p;
  }
  ASSERT_NE(pMate, nullptr);
  AIShotMan& shots = *Processor().GetShotMan();
  AISimulationManager* pSims = Processor().GetSimulationManager();
  // A bazooka's blast 40 beyond its own reach to the right of a point.
  auto blastBeside = [](const CollisionVec2& at, int32_t iSimID) {
    ExplosionDesc probe = AIShotMan::GadgetExplosionAt(EquipEnum::kEquip_Bazooka, iSimID, at.x, at.y);
    return AIShotMan::GadgetExplosionAt(EquipEnum::kEquip_Bazooka, iSimID, at.x + probe.m_Range + 40.0f, at.y);
  };
  // The clearances simulation iSimID records for that blast beside a
  // point, and the clearance expected to the point itself.
  auto measured = [&](const CollisionVec2& at, int32_t iSimID, float& rExpected) {
    const ExplosionDesc blast = blastBeside(at, iSimID);
    const XVector2f e = blast.GetWorldPosition();
    const float v = (at.x - e.x) * (at.x - e.x) + (at.y - e.y) * (at.y - e.y) - blast.m_Range * blast.m_Range;
    rExpected = v > 0.0f ? v : 0.0f;
    AIShotSimData d;
    d.Reset();
    d.m_SimID = iSimID;
    AIShotMan::RecordClearanceInto(d, blast);
    return d;
  };

  // The teammate in the live tank; the shooter on foot far away.
  pShooter->SetLegacyPositionXY(-1500.0f, -kTop - 20.0f);
  pShooter->Wake();
  SeatInTank(pMate, pTank);
  ASSERT_TRUE(pMate->IsInVehicle());
  const CollisionVec2 tankAt = pTank->GetPosition();
  ASSERT_NE(pMate->GetPosition().y, tankAt.y) << "the seat is where the tank is: nothing to tell apart";
  pSims->EndSimMode(false);
  pSims->SetSimMode(AISimMode::kShot);
  pSims->BeginMainUpdate();
  {
    float fExpected = 0.0f;
    const AIShotSimData d = measured(tankAt, 1, fExpected);
    EXPECT_FLOAT_EQ(d.m_ClosestToFriend, fExpected);
  }
  pSims->EndMainUpdate();
  pSims->EndSimMode(false);

  // The shooter seated in the tank instead, its shot from its start node:
  // in the simulation its phantom sits in the simulation's tank.
  ASSERT_TRUE(pMate->LeaveVehicle(ZarnState_Standing));
  pMate->SetLegacyPositionXY(-1500.0f, -kTop - 20.0f);
  pMate->Wake();
  SeatInTank(pShooter, pTank);
  ASSERT_TRUE(pShooter->IsInVehicle());
  AINodeMan* pOldNodes = shots.GetNodeMan();
  AINodeMan nodes;
  const CollisionVec2 seatedAt = pTank->GetPosition();
  ASSERT_EQ(nodes.AddNode(seatedAt.x, seatedAt.y, AINodeMan::kInvalidAINodeID, AINodeMan::kNone, 1.0f, -1.0f, 0, -1,
                          pTank->GetVehicleIndex(), 0.0f, false, false, 0.0f, 0.0f, 1, -1),
            0);
  shots.SetNodeMan(&nodes);
  pSims->SetSimMode(AISimMode::kShot);
  pSims->BeginMainUpdate();
  AIShot shot;
  shot.Reset();
  shot.EquipID = EquipEnum::kEquip_TankGun;
  shot.uLaunchStartNode = 0;
  shot.uFacing = 1;
  shot.fLaunchPos[0] = nodes.GetNode(0)->m_X;
  shot.fLaunchPos[1] = nodes.GetNode(0)->m_Y;
  shots.PlacePhantomForShot(0, shot);
  Zarn* pPhantom = pSims->GetCurrentZarn(0);
  ASSERT_NE(pPhantom, nullptr);
  ASSERT_TRUE(pPhantom->IsSimulationCopy());
  BaseVehicle* pSimTank = pPhantom->GetVehicle();
  ASSERT_NE(pSimTank, nullptr);
  ASSERT_TRUE(pSimTank->IsSimulationCopy());
  const CollisionVec2 simTankAt = pSimTank->GetPosition();
  ASSERT_NE(pPhantom->GetPosition().y, simTankAt.y) << "the seat is where the tank is: nothing to tell apart";
  {
    float fExpected = 0.0f;
    const AIShotSimData d = measured(simTankAt, 0, fExpected);
    EXPECT_FLOAT_EQ(d.m_ClosestToCurrent, fExpected);
  }
  pSims->EndMainUpdate();
  pSims->EndSimMode(false);
  shots.SetNodeMan(pOldNodes);
}

// The helicopter's gun is tried from a helicopter that holds its launch
// position in the air, as the live one hovers there while it fires; one on
// the ground is left as it stands.
TEST_F(AIMatchTest, AHelicopterGunsSimulationHoldsThePhantomHelicopterAtItsLaunchPositionInTheAir) {
  m_iVehicleKind = kVehicle_Helicopter;
  StartMatch();
  TakeOverInTurn();
  BaseVehicle* pLive = VehicleMan::GetInstance()->FindVehicleOfKind(kVehicle_Helicopter, true);
  ASSERT_NE(pLive, nullptr);
  SeatInTank(Me(), pLive);
  ASSERT_TRUE(Me()->IsInVehicle());
  const int32_t h = pLive->GetVehicleIndex();
  const CollisionVec2 at = pLive->GetPosition();
  AIShotMan& shots = *Processor().GetShotMan();
  AINodeMan* pOldNodes = shots.GetNodeMan();
  AINodeMan nodes;
  auto add = [&](float dx, float dy, int32_t iParent, int32_t iKind, float vx, float vy) {
    return nodes.AddNode(at.x + dx, at.y + dy, iParent, iKind, 1.0f, -1.0f, 0, -1, h, 0.0f, false, true, vx, vy, 1,
                         -1);
  };
  const int32_t n0 = add(0.0f, 0.0f, AINodeMan::kInvalidAINodeID, AINodeMan::kNone, 0.0f, 0.0f);
  const int32_t n1 = add(0.0f, 60.0f, n0, AINodeMan::kFlyStart, 0.0f, 2.0f);
  const int32_t n2 = add(150.0f, 200.0f, n1, AINodeMan::kFlyUp, 3.0f, 1.0f);
  ASSERT_TRUE(n0 >= 0 && n1 >= 0 && n2 >= 0);
  shots.SetNodeMan(&nodes);
  AISimulationManager* pSims = Processor().GetSimulationManager();
  const uint8_t kFlyTo = HelicopterVehicle::kHeli_FlyTo;
  struct Case {
    int32_t iNode;
    bool bHeld;
  };
  for (const Case& c : {Case{n2, true}, Case{n0, false}}) {
    SCOPED_TRACE(c.iNode);
    pSims->EndSimMode(false);
    pSims->SetSimMode(AISimMode::kShot);
    pSims->BeginMainUpdate();
    AIShot shot;
    shot.Reset();
    shot.EquipID = EquipEnum::kEquip_HelicopterGun;
    shot.uLaunchStartNode = c.iNode;
    shot.uFacing = 1;
    shot.fLaunchPos[0] = nodes.GetNode(c.iNode)->m_X;
    shot.fLaunchPos[1] = nodes.GetNode(c.iNode)->m_Y;
    shots.PlacePhantomForShot(0, shot);
    Zarn* pPhantom = pSims->GetCurrentZarn(0);
    ASSERT_NE(pPhantom, nullptr);
    auto* pHeli = dynamic_cast<HelicopterVehicle*>(pPhantom->GetVehicle());
    ASSERT_NE(pHeli, nullptr);
    ASSERT_TRUE(pHeli->IsSimulationCopy());
    EXPECT_NEAR(pHeli->GetPosition().x, shot.fLaunchPos[0], 1.0f);
    EXPECT_NEAR(pHeli->GetPosition().y, shot.fLaunchPos[1], 1.0f);
    EXPECT_EQ((pHeli->GetHeliData().m_Flags & kFlyTo) != 0, c.bHeld);
    if (c.bHeld) {
      EXPECT_EQ(pHeli->GetHeliData().m_FlyToTarget[0], shot.fLaunchPos[0]);
      EXPECT_EQ(pHeli->GetHeliData().m_FlyToTarget[1], shot.fLaunchPos[1]);
      // Two seconds of the simulation: it keeps near the launch position
      // instead of flying on with the node's speed.
      float t = 0.0f;
      for (int i = 0; i < 120; ++i, t += 1.0f / 60.0f) pSims->UpdateSimulation(0, t);
      EXPECT_NEAR(pHeli->GetPosition().x, shot.fLaunchPos[0], 60.0f);
      EXPECT_NEAR(pHeli->GetPosition().y, shot.fLaunchPos[1], 100.0f);
    }
    pSims->EndMainUpdate();
  }
  pSims->EndSimMode(false);
  shots.SetNodeMan(pOldNodes);
  // The live helicopter is where it was.
  EXPECT_EQ(pLive->GetPosition().x, at.x);
}

// Whose a hit vehicle is, and what it is worth: an enemy's by its damage or
// its destruction; the shooter's own (its occupant an ally, or the launch
// node's vehicle whoever sits in it) by the same weighed by the friendly
// penalty; an empty vehicle not at all; a vehicle whose occupant cannot be
// found is reported and its occupant skipped. Sentry guns count by their
// owners' alliances.
TEST_F(AIMatchTest, AHitVehicleOrSentryGunIsWeighedByWhoseItIs) {
  m_Sentries = {{0, 700.0f}, {1, 740.0f}, {1, 780.0f}};
  BaseVehicle* pTank = StartTakenOverBesideATank();
  ASSERT_NE(pTank, nullptr);
  const std::vector<SentryGunPayload*> guns = LaidSentryGuns();
  ASSERT_EQ(guns.size(), 3u);
  AIShotMan& shots = *Processor().GetShotMan();
  AINodeMan* pOldNodes = shots.GetNodeMan();
  AINodeMan nodes;
  nodes.BuildStartNode(Me());
  shots.SetNodeMan(&nodes);
  AISimulationManager* pSims = Processor().GetSimulationManager();
  pSims->EndSimMode(false);
  pSims->SetSimMode(AISimMode::kShot);
  pSims->BeginMainUpdate();
  AIShotScore& T = shots.EditCPUScore(shots.GetCurrentCPULevel());
  T.VehicleDestroyedScore = 60.0f;
  T.FriendlyVehiclePenalty = -1.5f;
  T.VehicleHitBonus = 15.0f;
  T.SentryGunHitBonus = 20.0f;
  T.NearMissScore = 0.0f;
  const float fHealth = static_cast<float>(pTank->GetHealth());
  const ExplosionDesc blast;
  constexpr int32_t kNone = -1, kMissing = 40;
  struct Case {
    const char* pszWhat;
    int32_t iOccupant;
    bool bFromTank;  // a tank-gun shot from a node with the tank
    float fDamage;
    float fDamageSlot, fDestroyedSlot, fFriendlySlot, fHitBonus;
    bool bReported;
  } kCases[] = {
      {"an enemy's, damaged", 1, false, 30.0f, 30.0f, 0.0f, 0.0f, 15.0f, false},
      {"an enemy's, destroyed", 1, false, fHealth, 0.0f, 60.0f, 0.0f, 15.0f, false},
      {"its own, damaged", 0, false, 30.0f, 30.0f, 0.0f, -45.0f, -15.0f, false},
      {"an enemy in the launch node's tank", 1, true, 30.0f, 30.0f, 0.0f, -45.0f, -15.0f, false},
      {"empty", kNone, false, 30.0f, 0.0f, 0.0f, 0.0f, 0.0f, false},
      {"untouched", 1, false, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, false},
      {"its occupant missing", kMissing, false, 30.0f, 30.0f, 0.0f, 0.0f, 15.0f, true},
  };
  for (const Case& c : kCases) {
    if (pTank->HasOccupantZarn()) pTank->ClearOccupant();
    if (c.iOccupant != kNone) pTank->SetOccupant(c.iOccupant);
    const_cast<AINode*>(nodes.GetNode(0))->m_VehicleIndex = c.bFromTank ? pTank->GetVehicleIndex() : -1;
    m_Asserts.Clear();
    AIShotSimData d;
    d.Reset();
    d.m_SimID = 1;
    if (c.fDamage > 0.0f) d.RecordHit(pTank, blast, c.fDamage);
    else d.RecordHit(pTank, blast, 0.0f, 0.0f, 1.0f);
    AIShot shot;
    shot.Reset();
    shot.EquipID = c.bFromTank ? EquipEnum::kEquip_TankGun : EquipEnum::kEquip_Bazooka;
    shot.uLaunchStartNode = 0;
    shot.fLaunchPos[0] = Me()->GetPosition().x;
    shot.fLaunchPos[1] = Me()->GetPosition().y;
    shot.fImpactPos[0] = shot.fTargetPos[0] = 300.0f;
    shot.fImpactPos[1] = shot.fTargetPos[1] = kTop;
    shots.ScoreShot(d, shot, true);
    const AIShotScore& S = shot.Score;
    EXPECT_FLOAT_EQ(S.VehicleDamageScore, c.fDamageSlot) << c.pszWhat;
    EXPECT_FLOAT_EQ(S.VehicleDestroyedScore, c.fDestroyedSlot) << c.pszWhat;
    EXPECT_FLOAT_EQ(S.FriendlyVehiclePenalty, c.fFriendlySlot) << c.pszWhat;
    EXPECT_FLOAT_EQ(S.VehicleHitBonus, c.fHitBonus) << c.pszWhat;
    EXPECT_EQ(m_Asserts.HasExpression("Vehicle with occupant team index but occupant zarn is null?!"), c.bReported)
        << c.pszWhat;
    // The occupant takes the tank's share, as a friend or an enemy.
    const float fShare = std::trunc(c.fDamage * pTank->GetOccupantDamage());
    const bool bOccupantScored = c.iOccupant == 0 || c.iOccupant == 1;
    if (bOccupantScored && c.fDamage > 0.0f && fShare > 0.0f) {
      if (c.iOccupant == 1 && fShare < static_cast<float>(ZarnMan::GetInstance()->GetZarnEntity(1)->GetHealth())) {
        EXPECT_FLOAT_EQ(S.ZarnDamageScore, fShare) << c.pszWhat;
      }
      EXPECT_EQ(S.FriendlyHitCount, c.iOccupant == 0 ? 1 : 0) << c.pszWhat;
    } else {
      EXPECT_EQ(S.ZarnDamageScore, 0.0f) << c.pszWhat;
      EXPECT_EQ(S.FriendlyHitCount, 0) << c.pszWhat;
    }
  }
  pTank->ClearOccupant();
  // Two enemy guns and one of its own, each hurt or only pushed.
  AIShotSimData d;
  d.Reset();
  d.m_SimID = 1;
  d.RecordHit(guns[0], blast, 10.0f);
  d.RecordHit(guns[1], blast, 10.0f);
  d.RecordHit(guns[2], blast, 0.0f, 0.0f, 1.0f);
  AIShot shot;
  shot.Reset();
  shot.EquipID = EquipEnum::kEquip_Bazooka;
  shot.uLaunchStartNode = 0;
  shot.fImpactPos[0] = shot.fTargetPos[0] = 740.0f;
  shot.fImpactPos[1] = shot.fTargetPos[1] = kTop;
  shots.ScoreShot(d, shot, true);
  EXPECT_EQ(shot.Score.SentryGunHitBonus, 20.0f);
  pSims->EndMainUpdate();
  pSims->EndSimMode(false);
  shots.SetNodeMan(pOldNodes);
}

// In a campaign or a bonus match a creature sitting in a vehicle takes its
// shot from that vehicle when any good shot is fired from it; in other
// matches, or with no such shot, every good shot is drawn from.
TEST_F(AIMatchTest, InACampaignACreatureInAVehicleDrawsOnlyFromItsVehiclesShots) {
  std::string strUnused;
  BaseVehicle* pTank = StartSeatedInTank(strUnused);
  ASSERT_NE(pTank, nullptr);
  ASSERT_EQ(Me()->GetVehicleIndex(), pTank->GetVehicleIndex());
  AIShotMan& shots = *Processor().GetShotMan();
  AINodeMan* pOldNodes = shots.GetNodeMan();
  AINodeMan nodes;
  const CollisionVec2 at = Me()->GetPosition();
  const int32_t iInTank = nodes.AddNode(at.x, at.y, AINodeMan::kInvalidAINodeID, AINodeMan::kNone, 0.0f, -1.0f, 0,
                                        -1, pTank->GetVehicleIndex(), 0.0f, false, false, 0.0f, 0.0f, 2, -1);
  const int32_t iOnFoot = nodes.AddNode(at.x + 200.0f, at.y, AINodeMan::kInvalidAINodeID, AINodeMan::kNone, 0.0f,
                                        -1.0f, 0, -1, -1, 0.0f, false, false, 0.0f, 0.0f, 2, -1);
  ASSERT_NE(iInTank, -1);
  ASSERT_NE(iOnFoot, -1);
  shots.SetNodeMan(&nodes);
  for (uint32_t u = 0; u < AIShotMan::kNumCPULevels; ++u) {
    shots.EditCPUScore(u).MinShotScoreRange = 1.0f;
    shots.EditCPUScore(u).MaxShotScoreRange = 1.0f;
  }
  auto good = [](int32_t iEquip, int32_t iNode, float fScore) {
    AIShot shot;
    shot.Reset();
    shot.EquipID = iEquip;
    shot.uLaunchStartNode = iNode;
    shot.fScore = fScore;
    return shot;
  };
  struct Case {
    eMatchType eType;
    bool bTankShots;
    float fChosen;
  } kCases[] = {
      {kMatchType_Normal, true, 50.0f},  {kMatchType_Campaign, true, 30.0f}, {kMatchType_Bonus, true, 30.0f},
      {kMatchType_Campaign, false, 50.0f},
  };
  for (const Case& c : kCases) {
    MatchSpecDebug::BeginHack();
    MatchSpec::SetType(c.eType);
    MatchSpecDebug::EndHack();
    shots.SetTurnState(AIShotMan::kFirstShot);
    shots.ResetShots();
    ASSERT_TRUE(shots.AddShotResult(good(EquipEnum::kEquip_Bazooka, iOnFoot, 50.0f)));
    if (c.bTankShots) {
      ASSERT_TRUE(shots.AddShotResult(good(EquipEnum::kEquip_TankGun, iInTank, 20.0f)));
      ASSERT_TRUE(shots.AddShotResult(good(EquipEnum::kEquip_TankGun, iInTank, 30.0f)));
    }
    shots.ChooseShot(false);
    ASSERT_NE(shots.GetSelectedShot(), nullptr) << c.eType;
    EXPECT_EQ(shots.GetSelectedShot()->fScore, c.fChosen) << c.eType << " " << c.bTankShots;
  }
  MatchSpecDebug::BeginHack();
  MatchSpec::SetType(kMatchType_Normal);
  MatchSpecDebug::EndHack();
  shots.SetNodeMan(pOldNodes);
}

// A helicopter-gun shot is launched from a flight node over which the gun
// is clear, and keeps the landing node its flight ends at; a flight that
// ends at no registered landing launches nothing.
TEST_F(AIMatchTest, AHelicopterGunShotKeepsTheLandingNodeOfItsFlight) {
  m_iVehicleKind = kVehicle_Helicopter;
  StartMatch();
  TakeOverInTurn();
  VehicleMan* pVehicles = VehicleMan::GetInstance();
  BaseVehicle* pHeli = pVehicles->FindVehicleOfKind(kVehicle_Helicopter, true);
  ASSERT_NE(pHeli, nullptr);
  ASSERT_EQ(pHeli->GetVehicleWeapon(), EquipEnum::kEquip_HelicopterGun);
  const int32_t h = pHeli->GetVehicleIndex();
  AIShotMan& shots = *Processor().GetShotMan();
  AINodeMan* pOldNodes = shots.GetNodeMan();
  AINodeMan nodes;
  const CollisionVec2 at = pHeli->GetPosition();
  // The helicopter tilts in flight.
  auto add = [&](float dx, float dy, int32_t iParent, int32_t iKind, bool bClear) {
    return nodes.AddNode(at.x + dx, at.y + dy, iParent, iKind, 1.0f, -1.0f, 0, -1, h, 0.3f, false, bClear, 0.0f,
                         0.0f, 1, -1);
  };
  const int32_t n0 = add(0.0f, 0.0f, AINodeMan::kInvalidAINodeID, AINodeMan::kNone, false);
  const int32_t n1 = add(0.0f, 60.0f, n0, AINodeMan::kFlyStart, true);
  const int32_t n2 = add(100.0f, 160.0f, n1, AINodeMan::kFlyUp, true);
  const int32_t n3 = add(200.0f, 0.0f, n2, AINodeMan::kFlyLand, false);
  const int32_t n4 = add(210.0f, 0.0f, n3, AINodeMan::kWalkRight, false);  // registers the landing
  const int32_t n5 = add(-100.0f, 160.0f, n1, AINodeMan::kFlyUp, true);     // lands nowhere
  ASSERT_TRUE(n0 >= 0 && n1 >= 0 && n2 >= 0 && n3 >= 0 && n4 >= 0 && n5 >= 0);
  ASSERT_EQ(nodes.GetLandingNodeFor(n2), n3);
  shots.SetNodeMan(&nodes);
  for (int iRun = 0; iRun < 4; ++iRun) {
    AIShot shot;
    shot.Reset();
    shot.EquipID = EquipEnum::kEquip_HelicopterGun;
    ASSERT_TRUE(shots.ChooseLaunchNode(-1, shot, -1, 2)) << iRun;
    EXPECT_TRUE(shot.uLaunchStartNode == n1 || shot.uLaunchStartNode == n2) << shot.uLaunchStartNode;
    EXPECT_EQ(shot.iLandingNode, n3) << iRun;
    EXPECT_EQ(shot.bIsFixedDirection, 1) << iRun;
    EXPECT_EQ(shot.fVehicleAngle, 0.0f) << iRun;  // its gun aims level
  }
  // Scored, the shot earns the height the helicopter gains over its
  // landing node (the landing 120 above it here, the most counted 200).
  nodes.LoadNodeScoreTweaks(QebScript::Datum::Load(AINodeMan::kCpuCharacterPath).Get());
  const float fMax = nodes.CurrentTweaks()[AINodeScore::kFlyingVehicleHeightGainMax];
  const float fBonus = nodes.CurrentTweaks()[AINodeScore::kFlyingVehicleHeightGainBonus];
  ASSERT_GT(fMax, 120.0f);
  const_cast<AINode*>(nodes.GetNode(n3))->m_Y = at.y + 120.0f;
  AISimulationManager* pSims = Processor().GetSimulationManager();
  pSims->EndSimMode(false);
  pSims->SetSimMode(AISimMode::kShot);
  pSims->BeginMainUpdate();
  for (const bool bLanding : {true, false}) {
    AIShot scored;
    scored.Reset();
    scored.EquipID = EquipEnum::kEquip_HelicopterGun;
    ASSERT_TRUE(shots.ChooseLaunchNode(-1, scored, n2, 2));
    if (!bLanding) scored.iLandingNode = -1;
    AIShotSimData d;
    d.Reset();
    d.m_SimID = 1;
    shots.ScoreShot(d, scored, true);
    EXPECT_FLOAT_EQ(scored.Score.HelicopterNodeScore, bLanding ? 120.0f / fMax * fBonus : 0.0f) << bLanding;
  }
  pSims->EndMainUpdate();
  pSims->EndSimMode(false);
  AIShot shot;
  shot.Reset();
  shot.EquipID = EquipEnum::kEquip_HelicopterGun;
  EXPECT_FALSE(shots.ChooseLaunchNode(-1, shot, n5, 2));
  EXPECT_EQ(shot.uLaunchStartNode, -1);
  EXPECT_EQ(shot.iLandingNode, -1);
  // Any other equipment has no landing node.
  shot.Reset();
  shot.EquipID = EquipEnum::kEquip_Bazooka;
  Me()->SetLegacyPositionXY(at.x - 300.0f, -kTop - 20.0f);
  AINodeMan foot;
  foot.BuildStartNode(Me());
  shots.SetNodeMan(&foot);
  ASSERT_TRUE(shots.ChooseLaunchNode(-1, shot, 0, 1));
  EXPECT_EQ(shot.iLandingNode, -1);
  shots.SetNodeMan(pOldNodes);
}

}  // namespace

// Commands carried out from a vehicle the computer team's creature boards.
class AIVehicleCommandTest : public AIMatchTest {
 protected:
  // Boards the match's vehicle of the kind and starts a plan's nodes from
  // where it stands.
  BaseVehicle* Board(int32_t iKind) {
    BaseVehicle* pVehicle = VehicleMan::GetInstance()->FindVehicleOfKind(iKind, true);
    EXPECT_NE(pVehicle, nullptr);
    if (pVehicle == nullptr) return nullptr;
    if (Me()->GetVehicle() == pVehicle) {
      // Already aboard.
    } else if (iKind == kVehicle_Tank) {
      SeatInTank(Me(), pVehicle);
    } else {
      Me()->SetNearbyVehicleIndex(pVehicle->GetVehicleIndex());
      EXPECT_TRUE(Me()->EnterVehicle(true, -1));
    }
    EXPECT_EQ(Me()->GetVehicle(), pVehicle);
    const CollisionVec2 at = pVehicle->GetPosition();
    Processor().GetNodeMan()->StartSearch(at.x, at.y, -1, pVehicle->GetVehicleIndex(), pVehicle->GetTiltAngle(),
                                          0.0f);
    return pVehicle;
  }
  // A match whose computer creature stands aboard the vehicle of the kind,
  // in its turn with an empty plan.
  BaseVehicle* StartAboard(int32_t iKind) {
    m_iVehicleKind = iKind;
    StartMatch();
    TakeOverInTurn();
    return Board(iKind);
  }
  // A node of the vehicle beside the start node.
  int32_t AddVehicleNode(BaseVehicle* pVehicle, float dx, float dy, int32_t iKind, float fAirControl,
                         float vx = 0.0f, float vy = 0.0f) {
    const CollisionVec2 at = pVehicle->GetPosition();
    return Processor().GetNodeMan()->AddNode(at.x + dx, at.y + dy, 0, iKind, 1.0f, fAirControl, 0, -1,
                                             pVehicle->GetVehicleIndex(), 0.0f, false, false, vx, vy, 1, -1);
  }
  // The shot the plan takes: the equipment from the node.
  void SelectShot(int32_t iEquip, int32_t iNode, float fVehicleAngle) {
    AIShotMan& shots = *Processor().GetShotMan();
    AIShot shot;
    shot.Reset();
    shots.AssignShotID(shot);
    shot.EquipID = iEquip;
    shot.uLaunchStartNode = iNode;
    shot.iLandingNode = -1;
    shot.uFacing = 1;
    shot.fAimAngle = 30.0f;
    shot.fVehicleAngle = fVehicleAngle;
    shot.fPower = 1.0f;
    shot.fScore = 10.0f;
    ASSERT_TRUE(shots.AddShotResult(shot));
    shots.ChooseShot(true);
    ASSERT_NE(shots.GetSelectedShot(), nullptr);
  }
  // One pass of the acting path with the command (and its node) on top.
  void Act(int32_t iCommand, int32_t iNode = -1) {
    if (iNode != -1) Processor().PushCommand(iNode, "node");
    Processor().PushCommand(iCommand, "test");
    Processor().RealtimeUpdate();
  }
  static CollisionVec2 HeldAt(const HelicopterVehicle* pHeli) {
    return {pHeli->GetHeliData().m_FlyToTarget[0], pHeli->GetHeliData().m_FlyToTarget[1]};
  }
};

// Hover mode holds the helicopter where it hovers; for its gun's shot it
// holds the launch node instead, and letting go there places it on the node
// and drives on with the node's flight.
TEST_F(AIVehicleCommandTest, AHelicopterHoldsWhereItHoversOrAtItsGunsLaunchNodeAndDrivesOnFromThere) {
  auto* pHeli = static_cast<HelicopterVehicle*>(StartAboard(kVehicle_Helicopter));
  ASSERT_NE(pHeli, nullptr);
  const CollisionVec2 at = pHeli->GetPosition();
  AIZarnMan* pHands = Processor().GetZarnMan();
  const uint8_t kFlyTo = HelicopterVehicle::kHeli_FlyTo;

  // No gun shot: it holds its own place, and is let go where it is.
  Act(kAICommand_Move_StartHoverMode);
  EXPECT_TRUE(Processor().GetStack().IsEmpty());
  ASSERT_NE(pHeli->GetHeliData().m_Flags & kFlyTo, 0);
  EXPECT_FLOAT_EQ(HeldAt(pHeli).x, at.x);
  EXPECT_FLOAT_EQ(HeldAt(pHeli).y, at.y);
  Act(kAICommand_Move_StopHoverMode);
  EXPECT_EQ(pHeli->GetHeliData().m_Flags & kFlyTo, 0);
  EXPECT_FLOAT_EQ(pHeli->GetPosition().x, at.x);
  EXPECT_EQ(pHands->GetInputValue(AIZarnMan::kInput_MoveRight), 0.0f);

  // The gun's shot from a node up and to the right (flying up and on).
  const int32_t iLaunch = AddVehicleNode(pHeli, 40.0f, 80.0f, 19, -1.0f, 1.5f, 0.5f);
  ASSERT_EQ(iLaunch, 1);
  SelectShot(EquipEnum::kEquip_HelicopterGun, iLaunch, 0.0f);
  Act(kAICommand_Move_StartHoverMode);
  ASSERT_NE(pHeli->GetHeliData().m_Flags & kFlyTo, 0);
  EXPECT_FLOAT_EQ(HeldAt(pHeli).x, at.x + 40.0f);
  EXPECT_FLOAT_EQ(HeldAt(pHeli).y, at.y + 80.0f);
  Act(kAICommand_Move_StopHoverMode);
  EXPECT_EQ(pHeli->GetHeliData().m_Flags & kFlyTo, 0);
  EXPECT_NEAR(pHeli->GetPosition().x, at.x + 40.0f, 1.0f);
  EXPECT_NEAR(pHeli->GetPosition().y, at.y + 80.0f, 1.0f);
  EXPECT_EQ(pHands->GetInputValue(AIZarnMan::kInput_MoveRight), 1.0f);
  EXPECT_EQ(pHands->GetInputValue(AIZarnMan::kInput_MoveOrAimUp), 1.0f);
  EXPECT_EQ(pHands->GetInputValue(AIZarnMan::kInput_MoveLeft), 0.0f);
  EXPECT_EQ(Me()->GetVehicle(), pHeli);
  // Once the plan has moved on to its retreat, the gun's node is no longer
  // held.
  Processor().GetShotMan()->SetTurnState(AIShotMan::kRetreat);
  const CollisionVec2 now = pHeli->GetPosition();
  Act(kAICommand_Move_StartHoverMode);
  EXPECT_FLOAT_EQ(HeldAt(pHeli).x, now.x);
  EXPECT_FLOAT_EQ(HeldAt(pHeli).y, now.y);
}

// A flight segment that lands carries the vehicle, not only its occupant,
// onto the landing node.
TEST_F(AIVehicleCommandTest, AFlightLandingInAVehiclePlacesTheVehicleWithItsOccupantOnTheNode) {
  BaseVehicle* pHeli = StartAboard(kVehicle_Helicopter);
  ASSERT_NE(pHeli, nullptr);
  ASSERT_TRUE(TickUntil([&] { return Me()->IsUnitAtRest(); }));
  Processor().Abort();
  Board(kVehicle_Helicopter);
  const CollisionVec2 at = pHeli->GetPosition();
  const int32_t iLand = AddVehicleNode(pHeli, 20.0f, 0.0f, AINodeMan::kKind_FlyLand, -1.0f);
  ASSERT_EQ(iLand, 1);
  Act(kAICommand_Move_Fly, iLand);
  EXPECT_TRUE(Processor().GetStack().IsEmpty());
  EXPECT_EQ(Processor().GetPlansRedone(), 0u);
  EXPECT_NEAR(pHeli->GetPosition().x, at.x + 20.0f, 1.0f);
  EXPECT_EQ(Me()->GetVehicle(), pHeli);
}

// A glide release waits out the node's air-control time while the vehicle
// is in the air; a vehicle on the ground has stopped gliding and the wait
// ends at once with its trace.
TEST_F(AIVehicleCommandTest, AGlideReleaseWaitsOutTheAirControlTimeOnlyWhileTheVehicleIsInTheAir) {
  BaseVehicle* pTank = StartAboard(kVehicle_Tank);
  ASSERT_NE(pTank, nullptr);
  const float kAirControl = 0.5f;
  const int32_t iNode = AddVehicleNode(pTank, 60.0f, 0.0f, 14 /* glide forwards left */, kAirControl);
  ASSERT_EQ(iNode, 1);
  const char* kStopped = "[kAICommand_Wait_GlideRelease] Stopped gliding unexpectedly!";

  ASSERT_TRUE(pTank->IsLanded());
  Trace().clear();
  Act(kAICommand_Wait_GlideRelease, iNode);
  EXPECT_TRUE(Processor().GetStack().IsEmpty());
  EXPECT_TRUE(Traced(kStopped));

  // High above the land: the wait lasts from 4/60 s to the air-control time.
  const CollisionVec2 at = pTank->GetPosition();
  pTank->PlaceAt({at.x, at.y + 1500.0f}, {0.0f, 0.0f}, AINodeMan::kKind_None, BaseVehicle::kFacing_None);
  ASSERT_TRUE(TickUntil([&] { return !pTank->IsLanded(); }, 5));
  Trace().clear();
  Processor().PushCommand(iNode, "node");
  Processor().PushCommand(kAICommand_Wait_GlideRelease, "test");
  uint32_t uTicks = 0;
  ASSERT_TRUE(TickUntil([&] { return ++uTicks, Processor().GetStack().IsEmpty(); }, 120));
  EXPECT_FALSE(pTank->IsLanded());
  EXPECT_FALSE(Traced(kStopped));
  // About 26 ticks: neither at once nor the 15 s limit.
  const uint32_t uExpected = static_cast<uint32_t>((kAirControl - 4.0f / 60.0f) * 60.0f);
  EXPECT_GE(uTicks, uExpected);
  EXPECT_LE(uTicks, uExpected + 4u);
}

// Aiming from a vehicle whose tilt is not the one the shot was planned at
// sets the tilt first and presses no aim key; a matching tilt aims at once.
TEST_F(AIVehicleCommandTest, AimingFromAVehicleTiltedOtherThanPlannedForcesTheTiltAndPressesNoAimKey) {
  struct Case {
    float fTilt;
    bool bForced;
  };
  const Case kCases[] = {{0.25f, true}, {0.0f, false}};
  BaseVehicle* pTank = StartAboard(kVehicle_Tank);
  ASSERT_NE(pTank, nullptr);
  AIZarnMan* pHands = Processor().GetZarnMan();
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.fTilt);
    Processor().Abort();
    Act(kAICommand_Wait_OneUpdate);  // the aim below starts afresh
    Board(kVehicle_Tank);
    pTank->SetTiltAngle(c.fTilt);
    SelectShot(EquipEnum::kEquip_Bazooka, 0, 0.0f);
    Trace().clear();
    Act(kAICommand_Shot_Aim);
    EXPECT_EQ(Traced("[kAICommand_Shot_Aim] WARNING: vehicle angle [0.25] didn't match shot offset [0.00] - forcing it!"),
              c.bForced);
    EXPECT_EQ(pTank->GetTiltAngle(), 0.0f);
    ASSERT_EQ(Processor().GetStack().Count(), 1);
    const bool bPressed = pHands->GetInputValue(AIZarnMan::kInput_MoveOrAimUp) != 0.0f ||
                          pHands->GetInputValue(AIZarnMan::kInput_MoveOrAimDown) != 0.0f;
    EXPECT_EQ(bPressed, !c.bForced);
  }
}

// A computer team in a match that lets teams craft, in its turn with an
// empty plan and no tokens.
class AICraftingTest : public AIMatchTest {
 protected:
  void StartCrafting() {
    m_bCrafting = true;
    StartMatch();
    TakeOverInTurn();
    ASSERT_TRUE(CraftingMan::GetInstance()->IsCraftingEnabledForTeam(0));
    Shots().SetCraftingTokens({});
  }
  static AIShotMan& Shots() { return *Processor().GetShotMan(); }
  // Every CPU level crafts and dismantles with these chances.
  static void SetChances(float fCraft, float fDismantle) {
    for (uint32_t u = 0; u < AIShotMan::kNumCPULevels; ++u) {
      Shots().EditCPUScore(u).ChanceToCraft = fCraft;
      Shots().EditCPUScore(u).ChanceToDismantle = fDismantle;
    }
  }
  static CraftingIngredients Held(uint32_t uTeam) {
    uint32_t a[TeamLogic::kIngredientTypes] = {};
    TeamLogic::GetInstance()->GetCraftingIngredients(uTeam, a);
    return CraftingIngredients(a[0], a[1], a[2], a[3]);
  }
  static void Give(uint32_t uTeam, uint32_t uEach) {
    const uint32_t a[TeamLogic::kIngredientTypes] = {uEach, uEach, uEach, uEach};
    TeamLogic::GetInstance()->AddIngredients(uTeam, a);
  }
  static void TakeAll(uint32_t uTeam) {
    uint32_t a[TeamLogic::kIngredientTypes] = {};
    TeamLogic::GetInstance()->GetCraftingIngredients(uTeam, a);
    TeamLogic::GetInstance()->SubtractIngredients(uTeam, a);
  }
  static int32_t Turn() { return BaseTurnStats::GetInstance()->GetTurnCount(); }
};

// A crafted variant's shot is refused while the acting team's crafting is
// busy; its base equipment is not, nor is a variant while only another
// team crafts.
TEST_F(AICraftingTest, AVariantsShotIsRefusedWhileTheActingTeamsCraftingIsBusy) {
  StartCrafting();
  CraftingMan* pCrafting = CraftingMan::GetInstance();
  const int32_t iVariant = EquipEnum::kEquip_BazookaPie;
  ASSERT_TRUE(EquipEnum::IsCraftedVariant(iVariant));
  ASSERT_FALSE(EquipEnum::IsCraftedVariant(EquipEnum::kEquip_Bazooka));
  const int32_t iMine = ZarnMan::GetInstance()->GetCurrentZarnEntity(-1)->GetTeamIndex();
  const int32_t iOther = iMine == 0 ? 1 : 0;
  Give(0, 50);
  Give(1, 50);
  struct Case {
    const char* pszName;
    int32_t iCrafter;  // -1: nobody crafts
    int32_t iEquip;
    bool bKept;
  };
  const Case kCases[] = {
      {"variant, nobody crafts", -1, iVariant, true},
      {"variant, own team crafts", iMine, iVariant, false},
      {"variant, another team crafts", iOther, iVariant, true},
      {"base equipment, own team crafts", iMine, EquipEnum::kEquip_Bazooka, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.pszName);
    Shots().ResetShots();
    if (c.iCrafter >= 0) {
      pCrafting->CraftWeapon(c.iCrafter, iVariant, false);
      ASSERT_TRUE(pCrafting->IsTaskActive(c.iCrafter));
    }
    AIShot shot;
    shot.Reset();
    shot.EquipID = c.iEquip;
    shot.uLaunchStartNode = 0;
    shot.fScore = 20.0f;
    EXPECT_EQ(Shots().AddShotResult(shot), c.bKept);
    EXPECT_EQ(Shots().IsEquipInGoodShots(c.iEquip), c.bKept);
    if (c.iCrafter >= 0) pCrafting->CancelCraftingTask(c.iCrafter, false);
    ASSERT_FALSE(pCrafting->IsTaskActive(0));
    ASSERT_FALSE(pCrafting->IsTaskActive(1));
  }
}

// With no chance to dismantle and every chance to craft, a team richer
// than the reference recipe saves one token a turn start, noting its turn,
// team and riches, and never dismantles; a team no richer than the recipe
// saves none.
TEST_F(AICraftingTest, ARichTeamSavesATokenEachTurnStartAndAPoorOneSavesNone) {
  StartCrafting();
  SetChances(1.0f, 0.0f);
  Give(0, 50);
  const CraftingIngredients have = Held(0);
  const uint8_t uBazookas = TeamLogic::GetInstance()->GetAmmo(0, EquipEnum::kEquip_Bazooka);
  for (int32_t i = 0; i < 3; ++i) Shots().PerformCrafting(0);
  ASSERT_EQ(Shots().GetCraftingTokens().size(), 3u);
  for (const AICraftingToken& t : Shots().GetCraftingTokens()) {
    EXPECT_EQ(t.m_Team, 0);
    EXPECT_EQ(t.m_Turn, Turn());
    EXPECT_EQ(t.m_Ingredients, have);
  }
  EXPECT_EQ(Held(0), have);
  EXPECT_EQ(TeamLogic::GetInstance()->GetAmmo(0, EquipEnum::kEquip_Bazooka), uBazookas);
  TakeAll(0);
  Shots().PerformCrafting(0);
  EXPECT_EQ(Shots().GetCraftingTokens().size(), 3u);
}

// The computer's turn start is where its team crafts: with every chance to
// craft, a rich team saves a token as its turn's plan begins.
TEST_F(AICraftingTest, AComputerTurnStartCraftsForItsTeam) {
  StartCrafting();
  Give(0, 50);
  SetChances(1.0f, 0.0f);
  Processor().StartTurn();
  ASSERT_EQ(Shots().GetCraftingTokens().size(), 1u);
  EXPECT_EQ(Shots().GetCraftingTokens()[0].m_Team, 0);
  EXPECT_EQ(Shots().GetCraftingTokens()[0].m_Turn, Turn());
  EXPECT_FALSE(Processor().GetStack().IsEmpty());
}

// A token old enough pays for the chosen shot's variant: the shot takes
// the variant, the token goes and the team's later token is lowered by the
// cost, never below 0. A token saved this turn is too young, and another
// team's never pays. A plan made again gives the spent token back.
TEST_F(AICraftingTest, AnOldEnoughTokenTurnsTheShotIntoAVariantAndARedonePlanGivesItBack) {
  StartCrafting();
  CraftingMan* pCrafting = CraftingMan::GetInstance();
  const CraftingRecipe& recipe = pCrafting->GetRecipe(EquipEnum::kEquip_Bazooka);
  ASSERT_EQ(recipe.GetVariationCount(), 1u);
  const int32_t iVariant = recipe.GetVariation(0);
  ASSERT_EQ(iVariant, EquipEnum::kEquip_BazookaPie);
  // The base equipment's cost is what a token pays.
  const CraftingIngredients cost = recipe.GetIngredients();
  const int32_t iOld = Turn() - static_cast<int32_t>(pCrafting->GetRecipe(iVariant).GetTurnsToCraft());
  const CraftingIngredients rich(100, 100, 100, 100);
  const CraftingIngredients poor(0, 1, 0, 2);
  struct Case {
    const char* pszName;
    std::vector<AICraftingToken> tokens;
    int32_t iEquip;
    size_t uTokensLeft;
  };
  const Case kCases[] = {
      {"old and rich", {{iOld, 0, rich}, {iOld, 0, poor}, {iOld, 1, rich}}, iVariant, 2},
      {"too young", {{Turn(), 0, rich}}, EquipEnum::kEquip_Bazooka, 1},
      {"another team's", {{iOld, 1, rich}}, EquipEnum::kEquip_Bazooka, 1},
  };
  SetChances(0.0f, 0.0f);
  Give(0, 50);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.pszName);
    Shots().SetCraftingTokens(c.tokens);
    Shots().PerformCrafting(0);  // keeps them as the plan's starting point
    AIShot shot;
    shot.Reset();
    shot.EquipID = EquipEnum::kEquip_Bazooka;
    shot.uLaunchStartNode = 0;
    Shots().ChooseCraftedVariant(&shot);
    EXPECT_EQ(shot.EquipID, c.iEquip);
    ASSERT_EQ(Shots().GetCraftingTokens().size(), c.uTokensLeft);
    EXPECT_EQ(Shots().IsCraftingTokenUsed(), c.iEquip == iVariant);
    if (c.iEquip == iVariant) {
      // The team's later token is lowered by the cost, never below 0; the
      // other team's is untouched.
      CraftingIngredients lowered = poor;
      lowered -= cost;
      EXPECT_EQ(Shots().GetCraftingTokens()[0].m_Ingredients, lowered);
      EXPECT_EQ(Shots().GetCraftingTokens()[1].m_Ingredients, rich);
      Processor().RedoPlan();
      EXPECT_FALSE(Shots().IsCraftingTokenUsed());
      EXPECT_EQ(Shots().GetCraftingTokens().size(), c.tokens.size());
      Processor().Abort();
    }
  }
}

// As its equipment is selected, the chosen variant is crafted at once: the
// team holds one more of it without waiting turns.
TEST_F(AICraftingTest, SelectingAVariantShotCraftsTheVariantAtOnce) {
  StartCrafting();
  Give(0, 50);
  const int32_t iVariant = EquipEnum::kEquip_BazookaPie;
  const uint8_t uBefore = TeamLogic::GetInstance()->GetAmmo(0, iVariant);
  AIShot shot;
  shot.Reset();
  Shots().AssignShotID(shot);
  shot.EquipID = iVariant;
  shot.uLaunchStartNode = 0;
  shot.iLandingNode = -1;
  shot.fScore = 10.0f;
  Processor().GetNodeMan()->StartSearch(Me()->GetPosition().x, Me()->GetPosition().y, -1, -1, 0.0f, 0.0f);
  Shots().SetCraftingTokens({});
  ASSERT_TRUE(Shots().AddShotResult(shot));
  Shots().ChooseShot(true);
  ASSERT_NE(Shots().GetSelectedShot(), nullptr);
  ASSERT_EQ(Shots().GetSelectedShot()->EquipID, iVariant);
  Processor().PushCommand(kAICommand_Shot_SelectEquip, "test");
  Processor().RealtimeUpdate();
  EXPECT_EQ(TeamLogic::GetInstance()->GetAmmo(0, iVariant), uBefore + 1);
  // Not again for a later shot of the turn.
  Shots().SetTurnState(AIShotMan::kNextShot);
  Shots().CraftSelectedShotVariant();
  EXPECT_EQ(TeamLogic::GetInstance()->GetAmmo(0, iVariant), uBefore + 1);
}

namespace {

// A creature seated in a tank, with no weapon of its own but skip go: the
// search drives the simulation's phantom of the tank both ways (nodes in
// the tank, off its square), the tank's gun is planned from those nodes and
// its shells fly from the gun's mount at the enemy, and the turn fires the
// gun from the seat. The live tank stays as it was while planning.
// A creature seated in a tank: the search's test of leaving it starts from
// the seat (the tank's place moved by its occupant offset), so that the
// creature stands beside the tank and the search goes on from there on
// foot, walking and jumping away; from the tank's own place, on the ground
// under its body, the creature could not move at all.
TEST_F(AIMatchTest, LeavingATankStartsFromItsSeatAndTheSearchGoesOnOnFoot) {
  BaseVehicle* pTank = StartTakenOverBesideATank({EquipEnum::kEquip_SkipGo}, false, 4, 1.6f, 220.0f);
  ASSERT_NE(pTank, nullptr);
  SeatInTank(Me(), pTank);
  ASSERT_FALSE(HasFailure());
  const CollisionVec2 tank = pTank->GetPosition(), seat = pTank->GetOccupantOffset();
  ASSERT_GT(seat.x * seat.x + seat.y * seat.y, 0.0f) << "the tank's data give its seat no offset";
  const SearchTree tree = RunSearch(Processor(), 3.0f);
  const AINodeMan& nodes = *Processor().GetNodeMan();
  int32_t iExit = -1;
  for (size_t i = 1; i < tree.kinds.size() && iExit == -1; ++i)
    if (tree.kinds[i] == AINodeMan::kExitVehicle && tree.parents[i] == 0) iExit = static_cast<int32_t>(i);
  ASSERT_NE(iExit, -1) << "no test left the tank";
  EXPECT_EQ(nodes.GetNode(iExit)->m_VehicleIndex, -1);
  EXPECT_NEAR(tree.xs[static_cast<size_t>(iExit)], tank.x + seat.x, 2.0f);
  EXPECT_NEAR(tree.ys[static_cast<size_t>(iExit)], tank.y + seat.y, 2.0f);
  // Walks and jumps on foot from the place beside the tank.
  std::set<int32_t> kinds;
  for (size_t i = 1; i < tree.kinds.size(); ++i) {
    int32_t a = tree.parents[i];
    while (a > 0 && a != iExit) a = tree.parents[static_cast<size_t>(a)];
    if (a != iExit) continue;
    EXPECT_EQ(nodes.GetNode(static_cast<int32_t>(i))->m_VehicleIndex, -1) << i;
    EXPECT_FALSE(nodes.IsAtNode(iExit, tree.xs[i], tree.ys[i], -1, tree.kinds[i])) << i;
    kinds.insert(tree.kinds[i]);
  }
  EXPECT_TRUE(kinds.count(AINodeMan::kWalkLeft) == 1 && kinds.count(AINodeMan::kWalkRight) == 1);
  EXPECT_TRUE(kinds.count(AINodeMan::kJumpLeft) == 1 || kinds.count(AINodeMan::kJumpRight) == 1);
  EXPECT_EQ(RunSearchOnFourWorkers(Processor(), 3.0f), tree);
}

// One move test of search job 0 from the start node (the computer team's
// creature seated in its vehicle, or on foot for iVehicle -1), stepped to
// its end: per step the test's x, whether the vehicle's Up input is held
// for the next step and whether it glides; and the job's step count at the
// end.
struct VehicleMoveSteps {
  std::vector<float> xs;
  std::vector<bool> up, gliding;
  AINodeTestResult result{};
  uint32_t uStepCount = 0;
  bool bStarted = false, bOver = false;
};

VehicleMoveSteps RunVehicleMoveTest(AIProcessor& proc, int32_t iVehicle, int32_t iKind) {
  VehicleMoveSteps out;
  AISimulationManager* pSims = proc.GetSimulationManager();
  AINodeMan& nodes = *proc.GetNodeMan();
  pSims->SetSimMode(AISimMode::kTraversal);
  Zarn* pMe = ZarnMan::GetInstance()->GetCurrentZarnEntity(-1);
  const CollisionVec2 at = pMe->GetUnitPosition();
  pSims->BeginMainUpdate();
  nodes.StartSearch(at.x, at.y, -1, iVehicle, 0.0f, 100.0f);
  AINodeSearchJob* pJob = nodes.GetSearchJob(0);
  pJob->Reset();
  out.bStarted = !pJob->StartNodeTest(0, 0, iKind);
  pSims->EndMainUpdate();
  BaseVehicle* pPhantom = pSims->GetSimulationVehicle(0, iVehicle);
  MobileVehicle* pMobile = pPhantom != nullptr && pPhantom->GetClass()->IsKindOf(&MobileVehicle::c_class)
                               ? static_cast<MobileVehicle*>(pPhantom)
                               : nullptr;
  MechVehicle* pMech = pPhantom != nullptr && pPhantom->GetClass()->IsKindOf(&MechVehicle::c_class)
                           ? static_cast<MechVehicle*>(pPhantom)
                           : nullptr;
  for (uint32_t u = 0; out.bStarted && (pMobile != nullptr || iVehicle == -1) && u < 3000 && !out.bOver;
       ++u) {
    out.bOver = pJob->StepNodeTest();
    out.xs.push_back(pJob->GetResult().m_X);
    out.up.push_back(pMobile != nullptr && pMobile->GetInputValue(MobileVehicle::kInput_Up) > 0.5f);
    out.gliding.push_back(pMech != nullptr && pMech->IsGliding());
  }
  out.result = pJob->GetResult();
  out.uStepCount = pJob->GetStepCount();
  pJob->Reset();
  pSims->EndSimMode(false);
  return out;
}

// The computer team's creature seated in a mech 15 units from the left rim
// of a pit 200 deep whose far side is at x fPitRight; the enemy stands
// beyond it.
class AIMechGlideTest : public AIMatchTest {
 protected:
  static constexpr float kPitLeft = -200.0f, kNarrowPitRight = -60.0f, kPitFloor = kTop - 200.0f;
  // fGap > 0 puts the enemy that far to the right of x -300 instead; with
  // bWallBehind a cliff 300 high stands 115 units left of the mech, so that
  // its drives and jumps find no way on that side.
  BaseVehicle* StartSeatedInMechAtThePit(uint32_t uTraversalSims, float fPitRight, float fGap = 0.0f,
                                         bool bWallBehind = false) {
    // A glide goes with the wind: still air, so that only the steering
    // carries the mech.
    m_bWind = false;
    m_iVehicleKind = kVehicle_Mech;
    m_fVehicleX = kPitLeft - 15.0f;
    m_BuildLand = [fPitRight, bWallBehind](WS_CollisionManager& collision) {
      const float fFar = 3000.0f;
      collision.FillGirder(-1600.0f, kTop - 100.0f, 1400.0f, 100.0f, 0.0f);
      if (bWallBehind) collision.FillGirder(-630.0f, kTop + 150.0f, 300.0f, 150.0f, 0.0f);
      collision.FillGirder((kPitLeft + fPitRight) * 0.5f, kPitFloor - 20.0f, (fPitRight - kPitLeft) * 0.5f, 20.0f,
                           0.0f);
      collision.FillGirder((fPitRight + fFar) * 0.5f, kTop - 100.0f, (fFar - fPitRight) * 0.5f, 100.0f, 0.0f);
    };
    StartMatchWith({EquipEnum::kEquip_SkipGo}, false, uTraversalSims, 1.6f, fGap);
    if (HasFailure()) return nullptr;
    TakeOverInTurn();
    BaseVehicle* pMech = VehicleMan::GetInstance()->FindVehicleOfKind(kVehicle_Mech, true);
    EXPECT_NE(pMech, nullptr);
    if (pMech == nullptr || HasFailure()) return nullptr;
    SeatInTank(Me(), pMech);
    return HasFailure() ? nullptr : pMech;
  }
};

// A mech's flips and glides draw the distance to hold the glide (between
// the CPU character's least and greatest, signed by the side); the glide is
// pressed from the top of the jump, where the mech first comes down, and
// held only until the mech has come that far from there: over a pit too
// wide to cross it then falls in.
TEST_F(AIMechGlideTest, AFlipOrGlideHoldsTheGlideFromTheTopOfTheJumpForTheDrawnDistance) {
  BaseVehicle* pMech = StartSeatedInMechAtThePit(1, 600.0f);
  ASSERT_NE(pMech, nullptr);
  const AINodeMan& nodes = *Processor().GetNodeMan();
  const float fMin = nodes.GetMechGlideMinDist(), fMax = nodes.GetMechGlideMaxDist();
  ASSERT_GT(fMin, 0.0f) << "the CPU character gives no glide distances";
  ASSERT_GT(fMax, fMin);
  constexpr float kStep = 1.0f / 60.0f;
  for (const int32_t iKind : {AINodeMan::kFlipRight, AINodeMan::kGlideFwdRight, AINodeMan::kFlipLeft}) {
    SCOPED_TRACE(iKind);
    const VehicleMoveSteps m = RunVehicleMoveTest(Processor(), pMech->GetVehicleIndex(), iKind);
    ASSERT_TRUE(m.bStarted);
    ASSERT_TRUE(m.bOver);
    const AINodeTestResult& r = m.result;
    const bool bRight = iKind != AINodeMan::kFlipLeft;
    EXPECT_GE(std::fabs(r.m_GlideDistance), fMin);
    EXPECT_LE(std::fabs(r.m_GlideDistance), fMax);
    EXPECT_EQ(r.m_GlideDistance > 0.0f, bRight);
    ASSERT_NE(r.m_GlideStartX, FLT_MAX) << "the mech never came down in the air";
    ASSERT_NE(r.m_InputStartTime, -1.0f);
    ASSERT_NE(r.m_InputEndTime, -1.0f);
    EXPECT_GT(r.m_InputEndTime - r.m_InputStartTime, kStep);
    // Up is held for one unbroken stretch, only while the mech has not yet
    // come the distance, and the mech glides in it.
    const auto passed = [&](float x) {
      return bRight ? x >= r.m_GlideStartX + r.m_GlideDistance : x <= r.m_GlideStartX + r.m_GlideDistance;
    };
    const auto first = std::find(m.up.begin(), m.up.end(), true);
    ASSERT_NE(first, m.up.end());
    const size_t iFirst = static_cast<size_t>(first - m.up.begin());
    size_t iLast = iFirst;
    while (iLast + 1 < m.up.size() && m.up[iLast + 1]) ++iLast;
    EXPECT_EQ(std::count(m.up.begin(), m.up.end(), true), static_cast<std::ptrdiff_t>(iLast - iFirst + 1));
    for (size_t i = iFirst; i <= iLast; ++i) EXPECT_FALSE(passed(m.xs[i])) << i;
    EXPECT_GT(std::count(m.gliding.begin() + static_cast<std::ptrdiff_t>(iFirst),
                         m.gliding.begin() + static_cast<std::ptrdiff_t>(iLast + 1), true),
              (static_cast<std::ptrdiff_t>(iLast - iFirst) + 1) / 2);
    if (!bRight) continue;
    // To the right the glide ends because the mech came the distance (in
    // the air, short of the far side), and it drops into the pit.
    ASSERT_LT(iLast + 3, m.xs.size());
    EXPECT_TRUE(passed(m.xs[iLast + 1]));
    // The mech's part lets go of the glide as the released input reaches
    // it, and glides no more.
    EXPECT_EQ(std::count(m.gliding.begin() + static_cast<std::ptrdiff_t>(iLast + 3), m.gliding.end(), true), 0);
    EXPECT_EQ(r.m_Success, 1);
    EXPECT_LT(r.m_Y, kPitFloor + 20.0f);
  }
  const VehicleMoveSteps jump = RunVehicleMoveTest(Processor(), pMech->GetVehicleIndex(), AINodeMan::kJumpRight);
  EXPECT_EQ(jump.result.m_GlideDistance, FLT_MAX);
  EXPECT_EQ(std::count(jump.up.begin(), jump.up.end(), true), 0);
  EXPECT_LT(jump.result.m_Y, kPitFloor + 20.0f) << "a plain jump falls into the pit";
}

// The search from the mech at the rim plans a glide across the pit: a flip
// or glide from the start node whose glide input lasted, ending on the far
// side, where a plain jump falls into it.
TEST_F(AIMechGlideTest, TheSearchPlansTheMechAcrossThePitOnAGlide) {
  BaseVehicle* pMech = StartSeatedInMechAtThePit(4, kNarrowPitRight);
  ASSERT_NE(pMech, nullptr);
  const SearchTree tree = RunSearch(Processor(), 3.0f);
  const AINodeMan& nodes = *Processor().GetNodeMan();
  bool bGlidedAcross = false, bJumpedIn = false;
  for (size_t i = 1; i < tree.kinds.size(); ++i) {
    if (tree.parents[i] != 0) continue;
    const AINode* p = nodes.GetNode(static_cast<int32_t>(i));
    const int32_t k = tree.kinds[i];
    const bool bGlideKind = k == AINodeMan::kFlipRight || k == AINodeMan::kGlideFwdRight;
    if (bGlideKind && p->m_AirControlTime > 1e-9f && tree.xs[i] > kNarrowPitRight - 1.0f && tree.ys[i] > kTop - 5.0f) {
      EXPECT_EQ(p->m_VehicleIndex, pMech->GetVehicleIndex());
      // The node is one the planner reports as reached on a glide.
      EXPECT_TRUE(nodes.IsGlideNode(static_cast<int32_t>(i))) << i;
      bGlidedAcross = true;
    }
    if (k == AINodeMan::kJumpRight || k == AINodeMan::kWalkRight || k == AINodeMan::kWalkLeft) {
      EXPECT_FALSE(nodes.IsGlideNode(static_cast<int32_t>(i))) << i;
    }
    if (k == AINodeMan::kJumpRight && tree.ys[i] < kPitFloor + 20.0f) bJumpedIn = true;
  }
  std::string kinds;
  for (size_t i = 0; i < tree.kinds.size(); ++i)
    kinds += std::to_string(tree.kinds[i]) + "@" + std::to_string(static_cast<int>(tree.xs[i])) + "," +
             std::to_string(static_cast<int>(tree.ys[i])) + " ";
  EXPECT_TRUE(bGlidedAcross) << kinds;
  EXPECT_TRUE(bJumpedIn) << kinds;
}

// A computer team whose weights let it try the mech's slam: the searches
// from the seat hold the slam and plan glides; with nothing else that
// reaches the enemy beyond the pit, the turn's blow is the slam struck
// after a glide over the pit, and the mech glides over to strike it.
TEST_F(AIMechGlideTest, WithOnlyItsSlamToReachTheEnemyTheComputerGlidesOverThePitToStrike) {
  BaseVehicle* pMech = StartSeatedInMechAtThePit(4, -100.0f, 300.0f, true);
  ASSERT_NE(pMech, nullptr);
  AIEquipPriorityList* pList = AIEquipPriorityList::GetInstance();
  ASSERT_NE(pList, nullptr);
  const std::string strWeights = "W = { Used = { MechSlamWeight = 15.0; } Kept = { } }";
  const QebPtr<QebScript::Datum> weights =
      QebScript::Datum::Parse("weights", strWeights.data(), strWeights.data() + strWeights.size());
  ASSERT_TRUE(weights);
  pList->LoadWeights(weights.Get());
  pList->BuildList();
  EXPECT_TRUE(pList->IsEquipAllowed(EquipEnum::kEquip_MechSlam));
  Zarn* pEnemy = ZarnMan::GetInstance()->GetZarnEntity(1);
  const int32_t iHealth = pEnemy->GetHealth();
  // The match's flow lines, shown with a failure.
  static std::string s_Flow;
  s_Flow.clear();
  struct FlowLines {
    MatchFlowLogSink pfnOld = SetMatchFlowLogSink([](const char* psz) { s_Flow += std::string(psz) + "\n"; });
    ~FlowLines() { SetMatchFlowLogSink(pfnOld); }
  } flow;
  Processor().StartTurn();
  // The mech's tests run one simulated step a tick: the turn gives it time
  // to think through its drives, jumps and glides.
  Processor().SetMoveThinkingBudget(14.0f);
  ASSERT_TRUE(TickUntil([&] { return State() == TurnLogic::kMainState_EndingTurn || Processor().GetShotsTaken() > 0; },
                        40 * 60));
  const AIShot& shot = Processor().GetShotMan()->GetLastChosenShot();
  const AINodeMan& nodes = *Processor().GetNodeMan();
  EXPECT_EQ(shot.EquipID, EquipEnum::kEquip_MechSlam) << s_Flow;
  EXPECT_NE(nodes.FindGlideOnPath(shot.uLaunchStartNode), -1) << "the slam's path does not glide\n" << s_Flow;
  // The blow is struck and the turn ends (the retreat may leave the mech
  // where it struck); the enemy's wounds are counted once the turn has closed.
  ASSERT_TRUE(TickUntil([&] { return State() == TurnLogic::kMainState_EndingTurn; }, 40 * 60));
  EXPECT_GT(pMech->GetPosition().x, -100.0f) << "the mech did not cross the pit\n" << s_Flow;
  EXPECT_GT(pMech->GetPosition().y, kTop - 20.0f) << "the mech fell into the pit\n" << s_Flow;
  ASSERT_TRUE(TickUntil([&] { return State() == TurnLogic::kMainState_HotSeat; }, 40 * 60));
  EXPECT_LT(pEnemy->GetHealth(), iHealth) << "the slam did not reach the enemy\n" << s_Flow;
}

TEST_F(AIMatchTest, ACreatureInATankDrivesItInTheSearchAndFiresItsGunAtTheEnemy) {
  BaseVehicle* pTank = StartTakenOverBesideATank({EquipEnum::kEquip_SkipGo}, false, 4, 1.6f, 220.0f);
  ASSERT_NE(pTank, nullptr);
  const std::string strTankBefore = SeatInTank(Me(), pTank);
  ASSERT_FALSE(HasFailure());
  const int32_t iTank = pTank->GetVehicleIndex();

  const SearchTree first = RunSearch(Processor(), 3.0f);
  AINodeMan& nodes = *Processor().GetNodeMan();
  bool bLeft = false, bRight = false;
  for (size_t i = 1; i < first.kinds.size(); ++i) {
    const AINode* p = nodes.GetNode(static_cast<int32_t>(i));
    if (p->m_VehicleIndex != iTank) continue;
    EXPECT_FALSE(nodes.IsAtNode(0, p->m_X, p->m_Y, iTank, p->m_Kind)) << i;
    bLeft = bLeft || p->m_X < first.xs[0] - 20.0f;
    bRight = bRight || p->m_X > first.xs[0] + 20.0f;
  }
  EXPECT_TRUE(bLeft && bRight);
  EXPECT_EQ(RunSearchOnFourWorkers(Processor(), 3.0f), first);
  std::string strTankAfter;
  pTank->GetChecksumText(strTankAfter);
  EXPECT_EQ(strTankAfter, strTankBefore);

  // The tank gun's candidates, from nodes in the tank only.
  AISimulationManager* pSims = Processor().GetSimulationManager();
  AIShotMan* pShots = Processor().GetShotMan();
  Zarn* pEnemy = ZarnMan::GetInstance()->GetZarnEntity(1);
  pSims->SetSimMode(AISimMode::kShot);
  pSims->BeginMainUpdate();
  ASSERT_TRUE(pShots->BuildTargets(Me()));
  pShots->ResetShots();
  bool bDone = pShots->StartEquipmentTest(EquipEnum::kEquip_TankGun);
  for (int i = 0; i < 5000 && !bDone; ++i) bDone = pShots->UpdateEquipmentTest(EquipEnum::kEquip_TankGun, true);
  pSims->EndMainUpdate();
  pSims->EndSimMode(false);
  EXPECT_TRUE(bDone);
  ASSERT_GT(pShots->GetNumGoodShots(), 0u);
  uint32_t uHurting = 0;
  for (uint32_t i = 0; i < pShots->GetNumGoodShots(); ++i) {
    const AIShot& g = pShots->GetGoodShots()[i];
    EXPECT_EQ(nodes.GetVehicle(g.uLaunchStartNode), iTank) << i;
    if (g.Score.ZarnDamageScore + g.Score.ZarnDiedScore <= 0.0f) continue;
    ++uHurting;
    EXPECT_NEAR(g.fImpactPos[0], pEnemy->GetPosition().x, 40.0f) << i;
  }
  EXPECT_GT(uHurting, 0u);
  pTank->GetChecksumText(strTankAfter);
  EXPECT_EQ(strTankAfter, strTankBefore);

  // The turn, planned from the seat: the gun fires and the creature stays in.
  const uint32_t uFired = GadgetMan::GetInstance()
                              ->GetGadget(EquipEnum::GetGadgetType(EquipEnum::kEquip_TankGun))
                              ->GetDeploymentCount();
  Processor().StartTurn();
  float fWanted = -1.0f;
  ASSERT_TRUE(TickUntil(
      [&] {
        if (Top() == kAICommand_Shot_PowerUp) fWanted = Processor().GetShotMan()->GetSelectedShot()->fPower;
        return State() == TurnLogic::kMainState_EndingTurn;
      },
      40 * 60));
  const AIShot& shot = Processor().GetShotMan()->GetLastChosenShot();
  EXPECT_EQ(shot.EquipID, EquipEnum::kEquip_TankGun);
  EXPECT_EQ(Processor().GetShotsTaken(), 1u);
  EXPECT_GT(GadgetMan::GetInstance()
                ->GetGadget(EquipEnum::GetGadgetType(EquipEnum::kEquip_TankGun))
                ->GetDeploymentCount(),
            uFired);
  EXPECT_EQ(Me()->GetVehicle(), pTank);
  // Fire was held until the gun's power reached the chosen shot's (its
  // power error applied): the shell left along the planned aim at that
  // power (the tank gun's full power is 10 units a tick), not at none.
  auto* pGun = static_cast<ProjectileGadget*>(
      GadgetMan::GetInstance()->GetGadget(EquipEnum::GetGadgetType(EquipEnum::kEquip_TankGun)));
  const XVector2f v = pGun->GetLastLaunchVelocity();
  ASSERT_GT(fWanted, 0.0f);
  EXPECT_NEAR(std::sqrt(v.x * v.x + v.y * v.y) / 10.0f, std::min(fWanted, 1.0f), 0.04f);
  EXPECT_NEAR(std::atan2(v.x, -v.y) * 57.29578f, shot.fAimAngle, 3.0f);
}

// A launcher whose wedge is a single angle fires only where its direction
// is fixed (here a static mortar, set up facing right): each node in the
// gun is tried once, at angle 0, when the target lies within 600 across of
// the launch either way; a node on foot is never tried, nor a target
// further across.
TEST_F(AIMatchTest, AFixedAngleLauncherTriesEachNodeInItsGunOnceAtAngleZeroWithinSixHundredAcross) {
  m_iVehicleKind = kVehicle_StaticMortar;
  StartMatchWith({EquipEnum::kEquip_SkipGo});
  TakeOverInTurn();
  BaseVehicle* pGun = VehicleMan::GetInstance()->FindVehicleOfKind(kVehicle_StaticMortar, true);
  ASSERT_NE(pGun, nullptr);
  ASSERT_EQ(pGun->GetVehicleWeapon(), EquipEnum::kEquip_StaticMortarGun);
  // The mortar's wedge made one angle (the data is the process's: put back
  // on the way out).
  QebScript::Datum* pGadget = const_cast<QebScript::Datum*>(
                                  EquipData::GetDatum(EquipEnum::kEquip_StaticMortarGun))
                                  ->FindChild("Gadget");
  ASSERT_NE(pGadget, nullptr);
  const char* kMin = "AimAngleHelper.Wedges.Wedge0.Min";
  const char* kMax = "AimAngleHelper.Wedges.Wedge0.Max";
  float fOldMin = 0.0f, fOldMax = 0.0f;
  ASSERT_TRUE(SUCCEEDED(QebScript::ToNumber(pGadget, kMin, fOldMin)));
  ASSERT_TRUE(SUCCEEDED(QebScript::ToNumber(pGadget, kMax, fOldMax)));
  struct Restore {
    QebScript::Datum* p;
    const char *pszMin, *pszMax;
    float fMin, fMax;
    ~Restore() {
      QebScript::SetNumber(p, pszMin, fMin);
      QebScript::SetNumber(p, pszMax, fMax);
    }
  } restore{pGadget, kMin, kMax, fOldMin, fOldMax};
  ASSERT_TRUE(SUCCEEDED(QebScript::SetNumber(pGadget, kMin, 40.0f)));
  ASSERT_TRUE(SUCCEEDED(QebScript::SetNumber(pGadget, kMax, 40.0f)));

  // Two nodes in the gun with one on foot between them.
  const CollisionVec2 at = pGun->GetPosition();
  const int32_t iGun = pGun->GetVehicleIndex();
  AINodeMan nodes;
  const int32_t n0 = nodes.AddNode(at.x, at.y, AINodeMan::kInvalidAINodeID, AINodeMan::kNone, 1.0f, -1.0f, 0, -1,
                                   iGun, 0.0f, false, false, 0.0f, 0.0f, 1, -1);
  const int32_t n1 = nodes.AddNode(at.x + 40.0f, at.y, n0, AINodeMan::kWalkRight, 1.0f, -1.0f, 0, -1, -1, 0.0f,
                                   false, false, 0.0f, 0.0f, 1, -1);
  const int32_t n2 = nodes.AddNode(at.x, at.y, n1, AINodeMan::kNone, 1.0f, -1.0f, 0, -1, iGun, 0.0f, false, false,
                                   0.0f, 0.0f, 1, -1);
  ASSERT_TRUE(n0 >= 0 && n1 >= 0 && n2 >= 0);
  AIShotMan& shots = *Processor().GetShotMan();
  AINodeMan* pOldNodes = shots.GetNodeMan();
  shots.SetNodeMan(&nodes);
  AISimulationManager* pSims = Processor().GetSimulationManager();
  Zarn* pEnemy = ZarnMan::GetInstance()->GetZarnEntity(1);
  const int32_t iEquip = EquipEnum::kEquip_StaticMortarGun;
  struct Case {
    float fAcross;  // the enemy's x less the gun's
    bool bTried;
  } kCases[] = {{450.0f, true}, {-450.0f, true}, {800.0f, false}, {-800.0f, false}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.fAcross);
    pEnemy->SetLegacyPositionXY(at.x + c.fAcross, -at.y);
    pEnemy->SetPositionXY(at.x + c.fAcross, at.y);
    QebAssertCapture asserts;
    pSims->SetSimMode(AISimMode::kShot);
    pSims->BeginMainUpdate();
    ASSERT_TRUE(shots.BuildTargets(Me()));
    ASSERT_EQ(shots.GetNumTargets(), 1u);
    shots.ResetShots();
    shots.ResetTestCursors();
    std::vector<int32_t> tried;
    for (int n = 0; n < 20; ++n) {
      AIShotSimData d;
      d.Reset();
      d.m_SimID = 0;
      AIShot s;
      s.Reset();
      if (shots.StartShotTest(iEquip, d, s)) break;
      tried.push_back(s.uLaunchStartNode);
      EXPECT_EQ(s.fAimAngle, 0.0f);
      EXPECT_TRUE(s.bIsFixedDirection);
      EXPECT_EQ(s.uFacing, 1);
      EXPECT_LE(std::fabs(s.fTargetPos[0] - s.EffectiveLaunchX()), AIShotMan::kFixedAngleReach);
      for (int k = 0; k < 5000 && !shots.UpdateShotTest(iEquip, d, s); ++k) {
      }
    }
    pSims->EndMainUpdate();
    pSims->EndSimMode(false);
    EXPECT_EQ(tried, c.bTried ? (std::vector<int32_t>{n0, n2}) : std::vector<int32_t>{});
    EXPECT_FALSE(asserts.HasExpression("Unsupported fixed-angle weapon without fixed direction!"));
  }
  shots.SetNodeMan(pOldNodes);
}

// A helicopter's gun may fire from a flight node only when the gun's whole
// spread box (200 either side, 150 above and below) is free of land: the
// land's top lies at 500 here.
TEST_F(AIMatchTest, TheHelicopterGunsSpreadBoxIsClearOnlyWhereNoLandReachesIt) {
  StartMatch();
  struct Case {
    float x, y;
    bool bClear;
  };
  const Case kCases[] = {
      {0.0f, kTop + 151.0f, true},    // just above the land's reach
      {0.0f, kTop + 400.0f, true},    // high up
      {0.0f, kTop + 149.0f, false},   // the box's bottom row in the land
      {0.0f, kTop + 20.0f, false},    // hovering low
      {0.0f, kTop - 50.0f, false},    // inside the land
  };
  for (const Case& c : kCases) EXPECT_EQ(AINodeSearchJob::IsHeliGunBoxClear(c.x, c.y), c.bClear) << c.y;
}

}  // namespace


// An enemy sentry gun (the other team's) is sensed where it would shoot
// the computer's creature: within its sight, not through land, never for
// a gun of the creature's own team. The search keeps no node but the start
// where an enemy gun would fire.
TEST_F(AIMatchTest, AnEnemySentryGunIsSensedWhereItWouldFireAndTheSearchKeepsNoNodeThere) {
  m_Sentries = {{1, 200.0f}, {0, -900.0f}};
  StartMatch();
  ASSERT_TRUE(TickUntil([&] { return State() == TurnLogic::kMainState_InTurn; }));
  const std::vector<SentryGunPayload*> guns = LaidSentryGuns();
  ASSERT_EQ(guns.size(), 2u);
  SentryGunPayload* pEnemyGun = guns[0]->GetSentryBlock().m_Team == 1 ? guns[0] : guns[1];
  SentryGunPayload* pOwnGun = pEnemyGun == guns[0] ? guns[1] : guns[0];
  ASSERT_EQ(pOwnGun->GetSentryBlock().m_Team, 0);
  const AINodeMan& nodes = *Processor().GetNodeMan();
  ASSERT_GT(nodes.GetNumNodes(), 1u);
  const CollisionVec2 enemy = pEnemyGun->GetPosition(), own = pOwnGun->GetPosition();
  const float r = pEnemyGun->GetArmedRadius();
  ASSERT_GT(r, 100.0f);
  const float y = Me()->GetPosition().y;
  const struct {
    const char* pszWhere;
    float x, y;
    bool bSensed;
  } kPlaces[] = {
      {"beside the enemy gun", enemy.x - 100.0f, y, true},
      {"just inside its sight", enemy.x - r + 40.0f, y, true},
      {"out of its sight", enemy.x - r - 60.0f, y, false},
      {"under the slab, below the enemy gun", enemy.x - 100.0f, kTop - 60.0f, false},
      {"beside the team's own gun", own.x + 100.0f, y, false},
  };
  for (const auto& place : kPlaces) {
    uint32_t uFlags = 0;
    int32_t iZarn = 7;
    nodes.ScanProximity(place.x, place.y, 0.0f, false, uFlags, iZarn, -1);
    EXPECT_EQ((uFlags & AINodeMan::kProx_SentryGun) != 0, place.bSensed) << place.pszWhere;
  }
  for (uint32_t i = 1; i < nodes.GetNumNodes(); ++i) {
    const AINode* n = nodes.GetNode(static_cast<int32_t>(i));
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->m_ProximityFlags & AINodeMan::kProx_SentryGun, 0u) << "node " << i;
    uint32_t uFlags = 0;
    int32_t iZarn = -1;
    nodes.ScanProximity(n->m_X, n->m_Y, 0.0f, false, uFlags, iZarn, -1);
    EXPECT_EQ(uFlags & AINodeMan::kProx_SentryGun, 0u) << "node " << i << " at " << n->m_X << ", " << n->m_Y;
  }
}

// Enemy guns on both sides of the creature whose sight covers every place
// its moves can reach: each of them is refused and counted, the search
// keeps the start node alone (which carries the gun's bit), no move path is
// built, and the turn still fires its bazooka from where the creature
// stands. (A level whose guns see the whole island plays this way.)
TEST_F(AIMatchTest, EnemyGunsThatSeeEveryReachablePlaceLeaveTheStartNodeAloneAndTheTurnFiresFromThere) {
  m_Sentries = {{1, -500.0f}, {1, -100.0f}};
  StartMatch();
  ASSERT_TRUE(TickUntil([&] { return State() == TurnLogic::kMainState_InTurn; }));
  ASSERT_EQ(LaidSentryGuns().size(), 2u);
  const AINodeMan& nodes = *Processor().GetNodeMan();
  EXPECT_EQ(nodes.GetNumNodes(), 1u);
  EXPECT_GT(nodes.GetNumSentryRefusals(), 0u);
  const AINode* pStart = nodes.GetNode(0);
  ASSERT_NE(pStart, nullptr);
  EXPECT_NE(pStart->m_ProximityFlags & AINodeMan::kProx_SentryGun, 0u);
  const float fStartX = Me()->GetPosition().x;
  ASSERT_TRUE(TickUntil([&] { return State() == TurnLogic::kMainState_EndingTurn; }, 30 * 60));
  EXPECT_EQ(Processor().GetMovePathsBuilt(), 0u);
  EXPECT_EQ(Processor().GetShotsTaken(), 1u);
  EXPECT_EQ(GadgetMan::GetInstance()->GetGadget(GadgetMan::kGadget_Projectile)->GetDeploymentCount(), 1u);
  EXPECT_NEAR(Me()->GetPosition().x, fStartX, 20.0f);
}

// A creature on a high tower with parachutes in its team's stock: its jumps
// off the tower open the parachute on the way down and reach the ground
// below as nodes that count the parachute; the path's count never exceeds
// the team's stock.
TEST_F(AIMatchTest, JumpsOffAHighTowerOpenTheParachuteAndLandBelow) {
  m_fLedgeHeight = 400.0f;
  StartMatchWith({EquipEnum::kEquip_Bazooka, EquipEnum::kEquip_Parachute});
  ASSERT_TRUE(TickUntil([&] { return State() == TurnLogic::kMainState_InTurn; }));
  const AINodeMan& nodes = *Processor().GetNodeMan();
  const AINode* pStart = nodes.GetNode(0);
  ASSERT_NE(pStart, nullptr);
  ASSERT_GT(pStart->m_Y, kTop + 300.0f) << "the creature starts on the tower";
  const uint32_t uStock = TeamLogic::GetInstance()->GetAmmo(0, EquipEnum::kEquip_Parachute);
  ASSERT_GT(uStock, 0u);
  uint32_t uBelow = 0;
  for (uint32_t i = 1; i < nodes.GetNumNodes(); ++i) {
    const AINode* n = nodes.GetNode(static_cast<int32_t>(i));
    ASSERT_NE(n, nullptr);
    const AINode* pParent = nodes.GetNode(n->m_Parent);
    ASSERT_NE(pParent, nullptr);
    EXPECT_EQ(n->m_ParachutesUsed, pParent->m_ParachutesUsed + n->m_ParachuteOpened) << "node " << i;
    EXPECT_LE(n->m_ParachutesUsed, uStock) << "node " << i;
    if (n->m_ParachuteOpened != 0) {
      // Only a jump opens it, and it carries the creature down off the
      // tower without a fall.
      EXPECT_TRUE(n->m_Kind == AINodeMan::kJumpLeft || n->m_Kind == AINodeMan::kJumpRight) << "node " << i;
      EXPECT_EQ(n->m_HazardFlags & 4, 0) << "node " << i;
    }
    if (n->m_Y < kTop + 100.0f) {
      ++uBelow;
      EXPECT_GT(n->m_ParachutesUsed, 0u) << "node " << i << " reached the ground without a parachute";
    }
  }
  EXPECT_GT(uBelow, 0u) << "no jump came down off the tower";
}

// A search walk on foot that never leaves its start square (a creature too
// slow to get anywhere) gives up, with no node, after its 60th step.
TEST_F(AIMatchTest, ASearchWalkOnFootGivesUpAfterSixtySteps) {
  StartMatch(false, 1, 0.01f);
  TakeOverInTurn();
  const float x0 = Me()->GetUnitPosition().x;
  const VehicleMoveSteps walk = RunVehicleMoveTest(Processor(), -1, AINodeMan::kWalkRight);
  ASSERT_TRUE(walk.bStarted);
  EXPECT_TRUE(walk.bOver);
  EXPECT_EQ(walk.uStepCount, 61u);
  EXPECT_EQ(walk.xs.size(), 61u);
  EXPECT_EQ(walk.result.m_Success, 0);
  ASSERT_FALSE(walk.xs.empty());
  EXPECT_LT(std::fabs(walk.xs.back() - x0), 5.0f);
}

// A driven walk has 80 steps, not the 60 of a walk on foot. The computer
// team's creature sits in a tank on the long slab with a cliff 15 units
// left of the tank's reach of a walk's start square: driving left, the tank
// runs into the cliff inside the square and the test gives up, with no
// node, after its 80th step, the same on every run; driving right, the tank
// needs more than 60 steps to leave the square and roll to rest, and that
// walk finds its node.
TEST_F(AIMatchTest, ADrivenSearchWalkGivesUpAfterEightyStepsNotSixty) {
  m_BuildLand = [](WS_CollisionManager& collision) {
    collision.FillGirder(0.0f, kTop - 20.0f, 3000.0f, 20.0f, 0.0f);
    // x -445 .. -325, from inside the slab to 300 above it.
    collision.FillGirder(-385.0f, kTop + 130.0f, 60.0f, 170.0f, 0.0f);
  };
  std::string strTankBefore;
  BaseVehicle* pTank = StartSeatedInTank(strTankBefore);
  ASSERT_NE(pTank, nullptr);
  const int32_t iTank = pTank->GetVehicleIndex();
  const float x0 = Me()->GetUnitPosition().x;
  ASSERT_NEAR(x0, m_fVehicleX, 5.0f);
  static_assert(AINodeMan::kTestWalkStepLimit == 60 && AINodeMan::kTestCruiseStepLimit == 80);
  const VehicleMoveSteps blocked = RunVehicleMoveTest(Processor(), iTank, AINodeMan::kWalkLeft);
  ASSERT_TRUE(blocked.bStarted);
  EXPECT_TRUE(blocked.bOver);
  EXPECT_EQ(blocked.result.m_InputVehicle, iTank) << "the walk did not drive the tank";
  EXPECT_EQ(blocked.result.m_Vehicle, iTank);
  EXPECT_EQ(blocked.uStepCount, 81u);
  EXPECT_EQ(blocked.xs.size(), 81u);
  EXPECT_EQ(blocked.result.m_Success, 0);
  ASSERT_GT(blocked.xs.size(), 60u);
  // It did drive, up to the cliff, and stayed in the start square.
  EXPECT_LT(blocked.xs[60], x0 - 10.0f);
  for (size_t i = 0; i < blocked.xs.size(); ++i)
    EXPECT_LT(std::fabs(blocked.xs[i] - x0), AINodeMan::kGroundRadius) << "step " << i;
  const VehicleMoveSteps again = RunVehicleMoveTest(Processor(), iTank, AINodeMan::kWalkLeft);
  EXPECT_EQ(again.uStepCount, blocked.uStepCount);
  EXPECT_EQ(again.xs, blocked.xs);
  const VehicleMoveSteps open = RunVehicleMoveTest(Processor(), iTank, AINodeMan::kWalkRight);
  ASSERT_TRUE(open.bStarted);
  EXPECT_TRUE(open.bOver);
  EXPECT_EQ(open.result.m_Success, 1);
  EXPECT_GT(open.uStepCount, 61u);
  EXPECT_LE(open.uStepCount, 80u);
  EXPECT_GT(open.result.m_X, x0 + AINodeMan::kGroundRadius);
  // Planning moved only the phantom: the live tank is as it was.
  std::string strTankAfter;
  pTank->GetChecksumText(strTankAfter);
  EXPECT_EQ(strTankAfter, strTankBefore);
}

// A search whose node table fills ends on the update that adds the last
// node, though tests are still queued: the queues are emptied and the job
// is left idle.
TEST_F(AIMatchTest, ASearchEndsWithEmptyQueuesOnTheUpdateThatFillsTheNodeTable) {
  StartMatch();
  TakeOverInTurn();
  AISimulationManager* pSims = Processor().GetSimulationManager();
  AINodeMan& nodes = *Processor().GetNodeMan();
  pSims->SetSimMode(AISimMode::kTraversal);
  const CollisionVec2 at = Me()->GetUnitPosition();
  pSims->BeginMainUpdate();
  ASSERT_FALSE(nodes.StartSearch(at.x, at.y, -1, -1, 0.0f, 3.0f));
  // All the table but its last node, far from the creature (their own
  // tests queue behind the start node's).
  for (uint32_t i = 1; i + 1 < AINodeMan::kMaxNodes; ++i)
    ASSERT_EQ(
        nodes.AddNode(at.x + 4000.0f + 60.0f * static_cast<float>(i), at.y + 3000.0f, 0,
                      AINodeMan::kWalkRight, 0.5f, -1.0f, 0, -1, -1, 0.0f, false, false, 0.0f, 0.0f, 1, -1),
        static_cast<int32_t>(i));
  pSims->EndMainUpdate();
  const auto Queued = [&] {
    uint32_t n = 0;
    for (uint32_t q = 0; q < AINodeMan::kNumQueues; ++q) n += nodes.GetQueuedCount(q);
    return n;
  };
  bool bDone = false;
  uint32_t uQueuedBefore = 0;
  for (uint32_t u = 0; u < 20000 && !bDone; ++u) {
    uQueuedBefore = Queued();
    pSims->BeginMainUpdate();
    bDone = nodes.UpdateSearch(-1.0f);
    pSims->EndMainUpdate();
    GameJobPool::RunAll();
  }
  pSims->EndSimMode(false);
  EXPECT_TRUE(bDone);
  ASSERT_EQ(nodes.GetNumNodes(), AINodeMan::kMaxNodes);
  EXPECT_GT(uQueuedBefore, 0u) << "the queues ran dry before the table filled";
  EXPECT_EQ(Queued(), 0u);
  EXPECT_EQ(nodes.GetSearchJob(0)->GetNode(), AINodeMan::kInvalidAINodeID);
  // The last node is a move from the creature's own place.
  EXPECT_EQ(nodes.GetNode(static_cast<int32_t>(AINodeMan::kMaxNodes) - 1)->m_Parent, 0);
}
// A mine laid in the match keeps its equipment's arming reach, and the
// scan around a place senses it within that reach (from the live world and
// from a simulation's): the node search refuses a node there and keeps one
// out of reach.
TEST_F(AIMatchTest, ALaidMineIsSensedWithinItsArmingReachAndRefusesANodeThere) {
  StartMatch();
  TakeOverInTurn();
  PayloadMan* pPayloads = PayloadMan::GetInstance();
  const CollisionVec2 me = Me()->GetPosition();
  const float afPosVel[4] = {me.x + 100.0f, -kTop - 10.0f, 0.0f, 0.0f};
  PayloadDrop drop(PayloadEnum::kPayload_Mine, afPosVel, -1);
  drop.m_PlacedObjectID = 0;  // laid: armed at once
  drop.m_SpawnTime = TaskMan::GetInstance()->GetLogicalTime();
  auto* pMine = static_cast<MinePayload*>(pPayloads->SpawnPayloadAndGet(drop));
  ASSERT_NE(pMine, nullptr);
  const float r = pMine->GetArmRadius();
  ASSERT_EQ(r, 30.0f);  // the equipment data's "MineArmRadius"
  ASSERT_GE(pPayloads->PeekMaxArmedRadius(), r);
  const CollisionVec2 m = pMine->GetPosition();
  AINodeMan& nodes = *Processor().GetNodeMan();
  AISimulationManager* pSims = Processor().GetSimulationManager();
  pSims->SetSimMode(AISimMode::kTraversal);
  pSims->BeginMainUpdate();
  const struct {
    const char* pszWhere;
    float fDistance;
    bool bSensed;
  } kPlaces[] = {{"on the mine", 0.0f, true}, {"within reach", 0.5f * r, true}, {"out of reach", r + 50.0f, false}};
  for (const int32_t iSimID : {-1, 0}) {
    for (const auto& place : kPlaces) {
      SCOPED_TRACE(std::string(place.pszWhere) + (iSimID == -1 ? ", live" : ", simulation"));
      uint32_t uFlags = 0;
      int32_t iZarn = 7;
      nodes.ScanProximity(m.x - place.fDistance, m.y, 0.0f, false, uFlags, iZarn, iSimID);
      EXPECT_EQ((uFlags & AINodeMan::kProx_Mine) != 0, place.bSensed);
      nodes.StartSearch(me.x, me.y, -1, -1, 0.0f, 0.0f);
      const int32_t iNode = nodes.AddNode(m.x - place.fDistance, m.y, 0, AINodeMan::kWalkRight, 0.5f, -1.0f, 0u,
                                          -1, -1, 0.0f, false, false, 0.0f, 0.0f, 1, iSimID);
      EXPECT_EQ(iNode == AINodeMan::kInvalidAINodeID, place.bSensed);
    }
  }
  pSims->EndMainUpdate();
  pMine->RemoveFromPlay();
}
