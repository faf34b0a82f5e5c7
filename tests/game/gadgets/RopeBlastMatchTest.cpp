// The ninja rope hit by an explosion in a headless match of the program's
// round: the current creature fires the rope up at a ceiling and hangs from
// it above the ground; an explosion that reaches the rope blows the creature off it (the
// rope lets go, the creature tumbles as one blown off a rope) even when it
// hurts nobody, while the ceiling the hook holds stays whole. Two runs
// agree tick by tick.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "GadgetMatchLand.h"
#include "GadgetTestSupport.h"
#include "game/creatures/Zarn.h"
#include "game/creatures/ZarnMan.h"
#include "game/creatures/ZarnPoser.h"
#include "game/equipment/EquipEnum.h"
#include "game/equipment/ExplosionDesc.h"
#include "game/equipment/ExplosionMan.h"
#include "game/gadgets/AimAngleHelper.h"
#include "game/gadgets/GadgetMan.h"
#include "game/gadgets/NinjaRopeGadget.h"
#include "game/match/TurnLogic.h"
#include "game/world/NinjaRopePhysics.h"
#include "game/world/PhysicsMan.h"
#include "tests/game/match/MatchFlowTestSupport.h"

namespace {

using namespace GadgetInputEvents;
using namespace matchflow_test;

class RopeBlastMatchTest : public gadgettest::FedLandMatchTest {
 protected:
  static constexpr float kCeiling = kTop + 160.0f;  // the ceiling's underside

  // A blast that pushes within 30 units, hurts nobody and leaves the land
  // alone: only its reaching the rope can take the creature off it (any
  // damage would end the rope by itself).
  static ExplosionDesc Blast(float x, float y) {
    ExplosionDesc desc(x, y);
    desc.SetSimulationID(-1);
    desc.m_ShockRangeMax = 30.0f;
    desc.m_ShockDamageMin = 0.0f;
    desc.m_ShockDamageMax = 0.0f;
    desc.m_PushRangeMax = 30.0f;
    desc.m_PushForceMin = 1.0f;
    desc.m_PushForceMax = 2.0f;
    desc.m_LandGougeRadius = 0.0f;
    desc.CalculateRange();
    return desc;
  }
  TurnLogic* Turn() const { return static_cast<TurnLogic*>(m_pRound->GetTurnLogic()); }

  // One run: the current creature hangs from the ceiling, then the blast
  // (at the offset from the creature, when bBlast) goes off. Answers whether
  // the creature is still on its rope after it.
  bool Run(bool bBlast) {
    gadgettest::PrepareOnce();
    // The program's start-up routes the explosions to the world's physics.
    PhysicsMan::InstallStartUpHooks(nullptr);
    gadgettest::StartMatchRun();
    SpecOptions o;
    o.uTurnTimeSecs = 60;
    o.uZarnsPerTeam = 1;
    o.equip = {EquipEnum::kEquip_NinjaRope};
    Start(o);
    m_pMasks = gadgettest::BuildMatchLand([](WS_CollisionManager& collision) {
      collision.FillGirder(0.0f, kTop - 20.0f, 3000.0f, 20.0f, 0.0f);
      collision.FillGirder(0.0f, kCeiling + 10.0f, 3000.0f, 10.0f, 0.0f);
    });
    gadgettest::StandZarnsInARow(-1000.0f, 800.0f, kTop);
    ZarnMan* pZarns = ZarnMan::GetInstance();
    EXPECT_TRUE(TickUntil([&] { return Turn()->GetMainState() == TurnLogic::kMainState_InTurn; }, 3000));
    Zarn* pRoper = pZarns->GetCurrentZarnEntity();
    EXPECT_NE(pRoper, nullptr);
    if (pRoper == nullptr) return false;
    Tick(60);
    EXPECT_TRUE(pRoper->RequestAndServeEquip(EquipEnum::kEquip_NinjaRope));
    GadgetMan* pGadgets = GadgetMan::GetInstance();
    auto* pRope = static_cast<NinjaRopeGadget*>(pGadgets->GetCurrentGadget());
    EXPECT_TRUE(pRope != nullptr && pRope->GetClass()->IsKindOf(&NinjaRopeGadget::c_class));
    if (pRope == nullptr || !pRope->GetClass()->IsKindOf(&NinjaRopeGadget::c_class)) return false;
    // The headless round reads no equipment files: the rope takes the
    // game's own settings of the rope (data/Scripts/equip/NinjaRope.txt).
    pRope->GetRope()->SetSettings(10.0f, 300.0f, 20.0f, 2.0f, 5.0f);
    Tick();
    // Fired from 100 units above the ground: it hangs well clear of it.
    const CollisionVec2 start = pRoper->GetLegacyPosition();
    pRoper->SetLegacyPositionXY(start.x, -kTop - 100.0f);
    pRoper->SetVelocityXY(0.0f, 0.0f);
    pGadgets->GetAimAngleHelper()->SetAimAngle(1, 0.0f);  // straight up
    gadgettest::Send(kPositive, "ZarnFireWeapon");
    Tick();
    gadgettest::Send(kZero, "ZarnFireWeapon", 0.0f);
    EXPECT_TRUE(TickUntil([&] { return pRoper->IsOnRope(); }, 120));
    EXPECT_EQ(pRope->GetRopeState(), NinjaRopePhysics::kState_Attached);
    Tick(30);
    EXPECT_TRUE(pRoper->IsOnRope());
    if (bBlast) {
      const CollisionVec2 at = pRoper->GetLegacyPosition();
      ExplosionMan::GetInstance()->AddExplosion(Blast(at.x + 15.0f, at.y));
      // Off the rope within a few ticks: the rope has let go (with the
      // match's one rope, that ends the tool) and the creature flies as one
      // blown off a rope.
      EXPECT_TRUE(TickUntil([&] { return !pRoper->IsOnRope(); }, 10));
      EXPECT_NE(pRope->GetRopeState(), NinjaRopePhysics::kState_Attached);
      EXPECT_NE(pRope->GetRopeState(), NinjaRopePhysics::kState_Idle);
      EXPECT_EQ(pRoper->GetStateOrPending(), ZarnState_RopePrawning);
      EXPECT_EQ(pRoper->GetTotalPendingDamage(), 0);
    }
    Tick(10);
    return pRoper->IsOnRope();
  }
};

TEST_F(RopeBlastMatchTest, AnExplosionReachingTheRopeBlowsTheCreatureOffItTheSameInTwoRuns) {
  KeepSums();
  EXPECT_FALSE(Run(true));
  const std::vector<uint32_t> first = m_Sums;
  OpenRoundTest::TearDown();
  m_Sums.clear();
  EXPECT_FALSE(Run(true));
  gadgettest::ExpectSameTicks(first, m_Sums);
}

TEST_F(RopeBlastMatchTest, WithoutAnExplosionTheCreatureKeepsHanging) { EXPECT_TRUE(Run(false)); }

// Hanging, the body lies along the rope: a quarter turn from upright less
// the creature's own turn, half a turn more when the rope was fired facing
// left. Let go, the body stands upright again once the use ends.
TEST_F(RopeBlastMatchTest, TheHangingBodyLiesAlongTheRopeAndStandsUprightWhenTheUseEnds) {
  ASSERT_TRUE(Run(false));
  Zarn* pRoper = ZarnMan::GetInstance()->GetCurrentZarnEntity();
  ASSERT_NE(pRoper, nullptr);
  auto* pRope = static_cast<NinjaRopeGadget*>(GadgetMan::GetInstance()->GetCurrentGadget());
  ASSERT_TRUE(pRope != nullptr && pRope->GetClass()->IsKindOf(&NinjaRopeGadget::c_class));
  const ZarnPoser* pPoser = pRoper->GetPoser();
  ASSERT_NE(pPoser, nullptr);
  constexpr float kPi = 3.14159265f;
  const int32_t iFacing = pRope->GetRopeGadgetData().m_RopeFacing;
  ASSERT_TRUE(iFacing == 0 || iFacing == 1);
  float fExpected = kPi / 2.0f - pRoper->GetAngle() * 2.0f * kPi;
  if (iFacing == 0) fExpected += kPi;
  EXPECT_NEAR(pPoser->GetData().m_MeshRot[2], fExpected, 0.05f);
  EXPECT_GT(std::fabs(pPoser->GetData().m_MeshRot[2]), 1.0f);
  // Fire lets go; the creature drops to the ground, which ends the use.
  gadgettest::Send(kPositive, "ZarnFireWeapon");
  Tick();
  gadgettest::Send(kZero, "ZarnFireWeapon", 0.0f);
  EXPECT_TRUE(TickUntil([&] { return pRope->GetRopeGadgetData().m_EndingState == 5; }, 600));
  EXPECT_FALSE(pRoper->IsOnRope());
  EXPECT_EQ(pPoser->GetData().m_MeshRot[2], 0.0f);
}

}  // namespace
