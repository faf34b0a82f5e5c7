// The creature's legacy weapon layer: the equipment hook, the aiming entry
// and aim steps, and the firing sequences from a press to the hand-over.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/app/GameOptions.h"
#include "game/creatures/Zarn.h"
#include "game/equipment/EquipEnum.h"
#include "game/equipment/PayloadMan.h"
#include "game/match/BaseTurnStats.h"
#include "game/tasktree/Property.h"
#include "game/world/LegacyWeaponData.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebPtr.h"
#include "tests/game/creatures/ZarnWorldTestSupport.h"

namespace {

class LegacyTestZarn : public Zarn {
 public:
  Data& Ld() { return m_ZarnLd; }
};

class ZarnLegacyWeaponTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GameOptions::Create();
    GameOptions::SetFloat("WorldGravity", 0.25f);
    GameOptions::SetFloat("ZarnWalkStep", 8.0f);
    GameOptions::SetFloat("ZarnPreJumpSecs", 0.5f);
    GameOptions::SetFloat("ZarnPrawnVelY", 10.0f);
    GameOptions::SetFloat("NinjaRopeAimAngleMin", 0.3f);
    GameOptions::SetFloat("NinjaRopeAimAngleMax", 0.7f);
    m_pWorld = std::make_unique<physics_world_test::PhysicsWorld>();
    m_pWeapons = new LegacyWeaponData;
    m_pWeapons->Initialize();
  }
  void TearDown() override {
    m_Zarns.clear();
    m_pWeapons = nullptr;
    m_pWorld.reset();
  }
  // The current creature, standing on a floor.
  LegacyTestZarn* MakeCurrent() {
    zarn_world_test::AddFloor(*m_pWorld, 100.0f, 100.0f);
    QebPtr<LegacyTestZarn> p = new LegacyTestZarn;
    p->Initialize();
    p->SetUp(0, 0, 0, 100.0f, 0.0f);
    p->SetMaxHealth(100);
    p->SetHealth(100);
    p->SetCollisionTypeMask(0x7FFFFFF);
    float y = 0.0f;
    while (!p->IsBlockedAt(100.0f, y + 1.0f) && y < 200.0f) y += 1.0f;
    p->SetLegacyPositionXY(100.0f, y);
    p->SetCurrent(true);
    m_Zarns.push_back(p);
    return p.Get();
  }
  // One tick: the logic update (pending state, randoms) and the job step.
  void Tick(LegacyTestZarn* p) {
    const float t = static_cast<float>(m_iTick++) / 60.0f;
    p->LogicUpdate(t);
    p->JobStep(t);
  }
  std::unique_ptr<physics_world_test::PhysicsWorld> m_pWorld;
  QebPtr<LegacyWeaponData> m_pWeapons;
  std::vector<QebPtr<LegacyTestZarn>> m_Zarns;
  int32_t m_iTick = 0;
};

TEST_F(ZarnLegacyWeaponTest, TheHookMapsEquipmentToLegacyWeapons) {
  const struct {
    int32_t iEquip;
    int32_t iHook;
  } kCases[] = {{0, 1},
                {102, 1},
                {1, 4},
                {117, 10},
                {103, 18},
                {25, 21},
                {7, 32},
                {124, 40},
                {125, 42},
                {28, Zarn::kLegacyHook_Clear},
                {29, Zarn::kLegacyHook_Clear},
                {56, Zarn::kLegacyHook_Clear},
                {35, Zarn::kLegacyHook_Keep},
                {36, Zarn::kLegacyHook_Missing},
                {-1, Zarn::kLegacyHook_Missing},
                {126, Zarn::kLegacyHook_Missing}};
  for (const auto& c : kCases) EXPECT_EQ(Zarn::GetLegacyHookForEquip(c.iEquip), c.iHook) << c.iEquip;
}

TEST_F(ZarnLegacyWeaponTest, TakingEquipmentSelectsItsWeaponNothingKeepsItAndSkipGoClearsIt) {
  LegacyTestZarn* p = MakeCurrent();
  // Taken through the equipment request's hook flag, served by LogicUpdate.
  p->SetCurrentEquip(0);
  p->Ld().m_ZarnFlags |= Zarn::kZarn_HookLegacyWeapon;
  Tick(p);
  EXPECT_EQ(p->GetLegacyWeaponIndex(), 1);
  EXPECT_EQ(p->GetState(), ZarnState_Aiming);
  EXPECT_EQ(p->Ld().m_ZarnFlags & Zarn::kZarn_HookLegacyWeapon, 0);
  p->SetCurrentEquip(Zarn::kEquip_Nothing);
  p->HookLegacyWeapon();
  EXPECT_EQ(p->GetLegacyWeaponIndex(), 1);
  // The jet pack moves the creature as a moving task; SkipGo puts it back.
  p->SetState(ZarnState_Standing);
  p->SetCurrentEquip(7);
  p->HookLegacyWeapon();
  EXPECT_EQ(p->GetLegacyWeaponIndex(), 32);
  EXPECT_EQ(p->GetState(), ZarnState_Standing);  // a jet pack does not aim
  p->SetTaskType(TaskType_ZarnMoving);
  p->SetCurrentEquip(29);
  p->HookLegacyWeapon();
  EXPECT_EQ(p->GetLegacyWeaponIndex(), Zarn::kWeaponIndex_None);
  EXPECT_EQ(p->GetPendingTaskType(), TaskType_Zarn);
  // Equipment without a legacy weapon is reported and changes nothing.
  QebAssertCapture capture;
  p->SetCurrentEquip(36);
  p->HookLegacyWeapon();
  EXPECT_TRUE(capture.HasExpression("hook missing"));
  EXPECT_EQ(p->GetLegacyWeaponIndex(), Zarn::kWeaponIndex_None);
}

TEST_F(ZarnLegacyWeaponTest, SelectingWhileAimingEntersAimingAgain) {
  LegacyTestZarn* p = MakeCurrent();
  p->SelectLegacyWeapon(1);
  ASSERT_EQ(p->GetState(), ZarnState_Aiming);
  p->Ld().m_AimState[1] = 0.3f + 0.001f;  // off the 1/128 grid
  p->Ld().m_LegacyAnim.m_Number = 3;
  p->SelectLegacyWeapon(4);
  EXPECT_EQ(p->GetState(), ZarnState_Aiming);
  EXPECT_FLOAT_EQ(p->GetLegacyAimAngle(), 38.0f / 128.0f);
  EXPECT_EQ(p->GetLegacyAnim().m_Number, 85);
}

TEST_F(ZarnLegacyWeaponTest, ASpecialOfKindFiveAimsOnlyAtThreeFourOrFiveEighths) {
  const struct {
    float fAim;
    float fExpected;
  } kCases[] = {{0.0f, 0.375f}, {0.2f, 0.375f}, {0.5f, 0.5f}, {0.56f, 0.5f}, {0.57f, 0.625f}, {1.0f, 0.625f}};
  for (const auto& c : kCases) {
    LegacyTestZarn* p = MakeCurrent();
    p->Ld().m_AimState[1] = c.fAim;
    p->SelectLegacyWeapon(18);  // the blow torch
    EXPECT_EQ(p->GetState(), ZarnState_Aiming);
    EXPECT_FLOAT_EQ(p->GetLegacyAimAngle(), c.fExpected) << c.fAim;
  }
}

TEST_F(ZarnLegacyWeaponTest, AimStepsStayOnTheGridWithinRangeAndTheRopeKeepsItsOwnRange) {
  LegacyTestZarn* p = MakeCurrent();
  p->Ld().m_AimState[1] = 0.25f + 0.003f;
  p->SelectLegacyWeapon(1);
  auto step = [&](int32_t iRequest, int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
      p->SetMoveRequest(iRequest, true);
      p->UpdateMoveRequests(0.0f);
      const float a = p->GetLegacyAimAngle();
      ASSERT_GE(a, 0.0f);
      ASSERT_LE(a, 1.0f);
      ASSERT_FLOAT_EQ(a * 128.0f, std::trunc(a * 128.0f)) << a;
    }
  };
  step(0, 1);
  EXPECT_FLOAT_EQ(p->GetLegacyAimAngle(), 33.0f / 128.0f);
  step(0, 200);
  EXPECT_FLOAT_EQ(p->GetLegacyAimAngle(), 1.0f);
  step(1, 300);
  EXPECT_FLOAT_EQ(p->GetLegacyAimAngle(), 0.0f);
  // Up and down together cancel; a gun does not aim with them.
  p->SetMoveRequest(0, true);
  p->SetMoveRequest(1, true);
  p->UpdateMoveRequests(0.0f);
  EXPECT_FLOAT_EQ(p->GetLegacyAimAngle(), 0.0f);
  p->SelectLegacyWeapon(13);  // the mine
  step(0, 10);
  EXPECT_FLOAT_EQ(p->GetLegacyAimAngle(), 0.0f);
  // The rope, aimed from standing, is held in its own range.
  p->SetState(ZarnState_Standing);
  p->SelectLegacyWeapon(21);
  EXPECT_FLOAT_EQ(p->GetLegacyAimAngle(), 38.0f / 128.0f);  // 0.3 on the grid
  EXPECT_EQ(p->GetLegacyAnim().m_Number, 85);
  step(1, 20);
  EXPECT_GE(p->GetLegacyAimAngle(), 0.29f);
  step(0, 100);
  EXPECT_LE(p->GetLegacyAimAngle(), 0.7f);
}

TEST_F(ZarnLegacyWeaponTest, APowerUpWeaponChargesThenHandsControlToItsGadget) {
  LegacyTestZarn* p = MakeCurrent();
  p->SelectLegacyWeapon(4);  // the grenade: launched, charged by hand
  EXPECT_EQ(p->GetState(), ZarnState_Aiming);
  p->LegacyFirePress();
  EXPECT_EQ(p->GetState(), ZarnState_Powerup);
  EXPECT_EQ(p->GetPendingTaskType(), TaskType_ZarnMoving);
  p->LegacyFireRelease();
  EXPECT_EQ(p->GetState(), ZarnState_PreFiring);
  EXPECT_EQ(p->GetLegacyAnim().m_Number, 22);  // the grenade's aiming animation
  // One tick of countdown, then the shot: a threaded random is drawn and the
  // gadget takes over.
  Tick(p);
  EXPECT_EQ(p->GetStateOrPending(), ZarnState_PreFiring);
  QebAssertCapture capture;
  p->JobStep(1.0f);
  EXPECT_EQ(p->GetPendingState(), ZarnState_GadgetControl);
  EXPECT_EQ(capture.Count(), 0u);
  // A release outside the power-up changes nothing.
  p->SetState(ZarnState_Aiming);
  p->LegacyFireRelease();
  EXPECT_EQ(p->GetState(), ZarnState_Aiming);
}

TEST_F(ZarnLegacyWeaponTest, ABurstFiresEachShotThroughPreAndPostFiringThenStands) {
  LegacyTestZarn* p = MakeCurrent();
  p->SelectLegacyWeapon(9);  // the uzi: ten shots
  p->LegacyFirePress();
  ASSERT_EQ(p->GetState(), ZarnState_PreFiring);
  EXPECT_EQ(p->GetZarnData().m_repeat_max, 10);
  std::vector<int32_t> states;
  for (int32_t i = 0; i < 200 && p->GetState() != ZarnState_Standing; ++i) {
    Tick(p);
    if (states.empty() || states.back() != p->GetState()) states.push_back(p->GetState());
  }
  ASSERT_EQ(p->GetState(), ZarnState_Standing);
  int32_t iPreFiring = 0;
  for (size_t i = 0; i + 1 < states.size(); ++i) {
    if (states[i] == ZarnState_PreFiring) {
      ++iPreFiring;
      EXPECT_EQ(states[i + 1], ZarnState_PostFiring);
    }
    if (states[i] == ZarnState_PostFiring) {
      EXPECT_EQ(states[i + 1], ZarnState_RepeatFiring);
    }
  }
  EXPECT_EQ(iPreFiring, 10);
  EXPECT_EQ(p->GetZarnData().m_repeat_pos, 10);
}

// The end of a burst is noted with the payload manager, which marks the
// turn's equipment as used; equipment without a payload kind notes nothing.
TEST_F(ZarnLegacyWeaponTest, TheEndOfABurstMarksTheTurnsEquipmentUsedThroughThePayloadManager) {
  ASSERT_GT(EquipEnum::GetPayloadID(EquipEnum::kEquip_Grenade), 0u);
  ASSERT_EQ(EquipEnum::GetPayloadID(EquipEnum::kEquip_Uzi), 0u);  // bullets are no payload
  QebPtr<BaseTurnStats> pStats = new BaseTurnStats;
  QebPtr<PayloadMan> pPayloads = new PayloadMan;
  LegacyTestZarn* p = MakeCurrent();
  for (const int32_t iEquip : {EquipEnum::kEquip_Uzi, EquipEnum::kEquip_Grenade}) {
    pStats->SetEquipInUse(false);
    p->Ld().m_CurrentEquip = iEquip;
    p->SelectLegacyWeapon(9);  // the uzi's ten shots, whatever the equipment
    p->LegacyFirePress();
    ASSERT_EQ(p->GetState(), ZarnState_PreFiring);
    for (int32_t i = 0; i < 200 && p->GetState() != ZarnState_Standing; ++i) {
      Tick(p);
      if (p->GetZarnData().m_repeat_pos < p->GetZarnData().m_repeat_max) {
        EXPECT_FALSE(pStats->IsEquipInUse()) << "before the last shot";
      }
    }
    ASSERT_EQ(p->GetState(), ZarnState_Standing);
    EXPECT_EQ(pStats->IsEquipInUse(), iEquip == EquipEnum::kEquip_Grenade) << iEquip;
  }
  // A kind outside 1..81 is reported; a simulation notes nothing.
  pStats->SetEquipInUse(false);
  {
    QebAssertCapture asserts;
    pPayloads->NoteLegacyFire(82);
    EXPECT_TRUE(asserts.HasExpression("payloadType > kPayload_None && payloadType < kPayload_Max"));
  }
  Property::SetSimulationUpdate(true);
  pPayloads->NoteLegacyFire(1);
  Property::SetSimulationUpdate(false);
  EXPECT_FALSE(pStats->IsEquipInUse());
  pPayloads->NoteLegacyFire(1);
  EXPECT_TRUE(pStats->IsEquipInUse());
}

TEST_F(ZarnLegacyWeaponTest, AGunFiresAtItsFixedPowerWithoutAPowerUp) {
  // A placed mine (0.05 for its kind), dynamite (its launch power of 5).
  for (const int32_t iIndex : {13, 12}) {
    LegacyTestZarn* p = MakeCurrent();
    p->SelectLegacyWeapon(iIndex);
    p->Ld().m_AimState[0] = 0.7f;
    p->LegacyFirePress();
    EXPECT_EQ(p->GetState(), ZarnState_PreFiring) << iIndex;
    EXPECT_FLOAT_EQ(p->GetFirePower(), 0.05f) << iIndex;
    Tick(p);
    Tick(p);
    EXPECT_EQ(p->GetStateOrPending(), ZarnState_GadgetControl) << iIndex;
    EXPECT_FLOAT_EQ(p->GetFirePower(), 0.05f) << iIndex;
  }
}

TEST_F(ZarnLegacyWeaponTest, DroppingTheWeaponInGadgetControlStandsAndPrintsTheForcingLineOnce) {
  LegacyTestZarn* p = MakeCurrent();
  p->SelectLegacyWeapon(4);
  p->SetState(ZarnState_GadgetControl);
  testing::internal::CaptureStdout();
  p->DropLegacyWeapon();
  p->DropLegacyWeapon();  // nothing held any more: silent
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, "  forcing zarn out of aiming/firing state\n");
  EXPECT_EQ(p->GetPendingState(), ZarnState_Standing);
  EXPECT_EQ(p->GetLegacyWeaponIndex(), Zarn::kWeaponIndex_None);
}

TEST_F(ZarnLegacyWeaponTest, AStillCreatureWithAWeaponBringsUpAimingAfter25Ticks) {
  LegacyTestZarn* p = MakeCurrent();
  p->SetCurrentEquip(1);
  p->HookLegacyWeapon();
  p->SetState(ZarnState_Standing);  // as after a turn's start
  for (int32_t i = 0; i < 24; ++i) {
    p->JobStep(0.0f);
    ASSERT_EQ(p->GetStateOrPending(), ZarnState_Standing) << i;
  }
  p->JobStep(0.0f);
  EXPECT_EQ(p->GetPendingState(), ZarnState_Aiming);
  // The parachute (a special of kind 6) never aims.
  LegacyTestZarn* q = MakeCurrent();
  q->SelectLegacyWeapon(22);
  for (int32_t i = 0; i < 30; ++i) q->JobStep(0.0f);
  EXPECT_EQ(q->GetStateOrPending(), ZarnState_Standing);
}

TEST_F(ZarnLegacyWeaponTest, TheTurnEndDropsTheWeaponAndTheFirePressInTheAirFiresAnInstantSpecial) {
  LegacyTestZarn* p = MakeCurrent();
  p->SelectLegacyWeapon(4);
  p->LegacyFirePress();
  p->EndTurn();
  EXPECT_EQ(p->GetState(), ZarnState_Standing);
  EXPECT_EQ(p->GetLegacyWeaponIndex(), Zarn::kWeaponIndex_None);
  // The fire punch pressed while jumping fires at once and is dropped.
  LegacyTestZarn* q = MakeCurrent();
  q->SelectLegacyWeapon(10);
  q->SetState(ZarnState_Jumping);
  testing::internal::CaptureStdout();
  q->LegacyFirePress();
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(q->GetLegacyWeaponIndex(), Zarn::kWeaponIndex_None);
  EXPECT_EQ(q->GetPendingState(), ZarnState_Standing);
}

}  // namespace
