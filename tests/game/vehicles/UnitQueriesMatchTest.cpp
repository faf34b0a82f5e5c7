// What a creature answers about the unit it controls, in a headless match
// of the program's round driven by the logical input feed: on foot the
// creature answers for itself, seated in a driven vehicle the vehicle
// answers (parked, rolling, in a jump, powering its gun), and a helicopter
// driver flies only while the rotor lifts the helicopter.
#include <gtest/gtest.h>

#include <cmath>

#include "game/creatures/Zarn.h"
#include "game/creatures/ZarnMan.h"
#include "game/equipment/EquipEnum.h"
#include "game/gadgets/GadgetMan.h"
#include "game/gadgets/GadgetParams.h"
#include "game/gadgets/ProjectileGadget.h"
#include "game/vehicles/HelicopterVehicle.h"
#include "game/vehicles/MobileVehicle.h"
#include "game/vehicles/VehicleMan.h"
#include "game/vehicles/VehiclePart.h"
#include "qeb/xmath/XVector3.h"
#include "tests/game/vehicles/VehicleMatchSupport.h"

namespace {

using namespace GadgetInputEvents;

class UnitQueriesMatchTest : public vehicletest::VehicleMatchTest {
 protected:
  static float Length(const CollisionVec2& v) { return std::sqrt(v.x * v.x + v.y * v.y); }
};

TEST_F(UnitQueriesMatchTest, ADriverAnswersFromItsTankAndOnFootForItself) {
  auto* pTank = static_cast<MobileVehicle*>(StartWithVehicle(kVehicle_Tank));
  ASSERT_NE(pTank, nullptr);
  Zarn* pZarn = ZarnMan::GetInstance()->GetCurrentZarnEntity();
  WalkUpTo(pZarn, pTank);
  Tick(60);

  // On foot, standing beside the tank: the creature's own answers.
  EXPECT_EQ(pZarn->GetUnitPosition().x, pZarn->GetPosition().x);
  const XVector3f foot = pZarn->GetUnitPosition3();
  EXPECT_EQ(foot.x, pZarn->GetPosition().x);
  EXPECT_EQ(foot.y, pZarn->GetPosition().y);
  EXPECT_EQ(foot.z, 0.0f);
  EXPECT_TRUE(pZarn->IsUnitAtRest(true));
  EXPECT_TRUE(pZarn->IsUnitStanding(true));
  EXPECT_TRUE(pZarn->IsUnitOnGround(true));
  EXPECT_FALSE(pZarn->IsUnitFlying());
  EXPECT_FALSE(pZarn->IsUnitJumping());
  EXPECT_EQ(pZarn->GetVehiclePower(), 0.0f);
  EXPECT_EQ(pZarn->GetUnitVelocity().x, pZarn->GetWorldVelocity().x);
  EXPECT_EQ(pZarn->GetUnitPartVelocity().y, pZarn->GetWorldVelocity().y);

  // Seated and parked: the tank answers; the seat is drawn in front.
  PressEnterExit();
  ASSERT_TRUE(TickUntil([&] { return pZarn->IsInVehicle() && pTank->IsInputEnabled(); }, 30));
  Tick(30);
  const XVector3f seat = pZarn->GetUnitPosition3();
  EXPECT_EQ(seat.x, pTank->GetPosition().x + pTank->GetOccupantOffset().x);
  EXPECT_EQ(seat.y, pTank->GetPosition().y + pTank->GetOccupantOffset().y);
  EXPECT_EQ(seat.z, pTank->GetVehicleData().m_MeshDepth);
  EXPECT_GT(seat.z, 0.0f);
  EXPECT_EQ(pZarn->GetUnitPosition().x, pTank->GetPosition().x);
  EXPECT_TRUE(pZarn->IsUnitAtRest(false));
  EXPECT_TRUE(pZarn->IsUnitAtRest(true));
  EXPECT_TRUE(pZarn->IsUnitStanding(false));
  EXPECT_FALSE(pZarn->IsUnitFlying());
  EXPECT_EQ(Length(pZarn->GetUnitVelocity()), 0.0f);
  // The tank gun's aim: a unit vector ahead, for the tank's facing (right).
  const CollisionVec2 aim = pZarn->GetUnitAimVector();
  EXPECT_NEAR(Length(aim), 1.0f, 1e-4f);
  EXPECT_GT(aim.x, 0.9f);
  EXPECT_EQ(aim.y, pTank->GetAimVector().y);

  // Rolling right: on the ground and standing, but not at rest; the unit's
  // velocity is the drive, its part's velocity the middle wheel's.
  Feed(kPositive, "ZarnRight", 1.0f);
  int32_t iRolling = 0;
  for (int32_t i = 0; i < 60; ++i) {
    Tick();
    if (i < 10 || pTank->IsSettled()) continue;
    ++iRolling;
    EXPECT_FALSE(pZarn->IsUnitAtRest(false)) << "tick " << i;
    EXPECT_TRUE(pZarn->IsUnitStanding(false)) << "tick " << i;
    EXPECT_TRUE(pZarn->IsUnitOnGround()) << "tick " << i;
    EXPECT_GT(pZarn->GetUnitVelocity().x, 0.0f) << "tick " << i;
    const CollisionVec2 part = pTank->GetPrimaryPartConst()->GetWorldVelocity();
    EXPECT_EQ(pZarn->GetUnitPartVelocity().x, part.x) << "tick " << i;
    EXPECT_EQ(pZarn->GetUnitPartVelocity().y, part.y) << "tick " << i;
  }
  EXPECT_GT(iRolling, 20);
  Feed(kZero, "ZarnRight", 0.0f);
  EXPECT_TRUE(TickUntil([&] { return pZarn->IsUnitAtRest(false); }, 120));
  EXPECT_EQ(Length(pZarn->GetUnitVelocity()), 0.0f);

  // A jump: from the pre-jump on the unit is jumping and not at rest.
  const float fGroundY = pTank->GetPosition().y;
  Feed(kPositive, "ZarnJumpPrimary", 1.0f);
  Tick();
  Feed(kZero, "ZarnJumpPrimary", 0.0f);
  EXPECT_TRUE(pZarn->IsUnitJumping());
  EXPECT_FALSE(pZarn->IsUnitAtRest(false));
  EXPECT_TRUE(TickUntil([&] { return pTank->GetPosition().y > fGroundY + 15.0f; }, 90));
  EXPECT_FALSE(pZarn->IsUnitOnGround());
  EXPECT_FALSE(pZarn->IsUnitStanding(false));
  EXPECT_TRUE(TickUntil([&] { return pZarn->IsUnitAtRest(false); }, 600));
  EXPECT_FALSE(pZarn->IsUnitJumping());

  // Fire held: the gun's power, as the vehicle reports it, grows.
  Feed(kPositive, "ZarnFireWeapon", 1.0f);
  Tick(15);
  const float fEarly = pZarn->GetVehiclePower();
  Tick(15);
  const float fLater = pZarn->GetVehiclePower();
  EXPECT_GT(fEarly, 0.0f);
  EXPECT_GT(fLater, fEarly);
  EXPECT_EQ(fLater, pTank->GetPower());
  Feed(kZero, "ZarnFireWeapon", 0.0f);
  Tick();
}

TEST_F(UnitQueriesMatchTest, AHelicopterDriverFliesOnlyWhileTheRotorLiftsIt) {
  auto* pHeli = static_cast<MobileVehicle*>(StartWithVehicle(kVehicle_Helicopter));
  ASSERT_NE(pHeli, nullptr);
  ASSERT_TRUE(pHeli->GetClass()->IsKindOf(&HelicopterVehicle::c_class));
  Zarn* pZarn = ZarnMan::GetInstance()->GetCurrentZarnEntity();
  WalkUpTo(pZarn, pHeli);
  Tick(60);
  PressEnterExit();
  ASSERT_TRUE(TickUntil([&] { return pZarn->IsInVehicle() && pHeli->IsInputEnabled(); }, 30));
  Tick(30);
  EXPECT_FALSE(pZarn->IsUnitFlying());
  EXPECT_TRUE(pZarn->IsUnitStanding(false));
  // Up held: the helicopter takes off and flies; its driver is flying and
  // no longer standing.
  const float fGroundY = pHeli->GetPosition().y;
  Feed(kPositive, "ZarnUp", 1.0f);
  EXPECT_TRUE(TickUntil([&] { return pHeli->GetPosition().y > fGroundY + 20.0f; }, 240));
  EXPECT_TRUE(pZarn->IsUnitFlying());
  EXPECT_FALSE(pZarn->IsUnitStanding(false));
  EXPECT_FALSE(pZarn->IsUnitAtRest(false));
  EXPECT_GT(pZarn->GetUnitPartVelocity().y, 0.0f);
  // Released: no thrust, it falls back, lands and stands.
  Feed(kZero, "ZarnUp", 0.0f);
  EXPECT_TRUE(TickUntil([&] { return !pZarn->IsUnitFlying(); }, 60));
  EXPECT_TRUE(TickUntil([&] { return pZarn->IsUnitStanding(false); }, 600));
  EXPECT_FALSE(pZarn->IsUnitFlying());
}

// On foot, the jet pack flies only with its top-speed request and flag
// together; the creature's input edges go and their levels stay; a power
// set for the gadget is the power its next launch is made with.
TEST_F(UnitQueriesMatchTest, OnFootTheJetPackFliesWithItsTopSpeedRequestAndFlagInputEdgesClearAndAGadgetPowerLaunches) {
  ASSERT_NE(StartWithVehicle(kVehicle_Tank), nullptr);
  Zarn* pZarn = ZarnMan::GetInstance()->GetCurrentZarnEntity();
  Zarn::Data& d = pZarn->GetZarnDataForTest();
  const Zarn::Data kept = d;
  struct Case {
    int32_t iEquip;
    uint32_t uCommands, uStateFlags;
    bool bFlying;
  };
  const Case cases[] = {
      {EquipEnum::kEquip_JetPack, 1u << 18, 1u << 9, true},
      {EquipEnum::kEquip_JetPack, 0u, (1u << 18) | (1u << 9), false},
      {EquipEnum::kEquip_JetPack, 1u << 18, 0u, false},
      {EquipEnum::kEquip_JetPack, 1u << 19, 1u << 9, false},
      {EquipEnum::kEquip_Bazooka, 1u << 18, 1u << 9, false},
  };
  for (const Case& c : cases) {
    d.m_CurrentEquip = c.iEquip;
    d.m_GadgetParams.m_Commands = c.uCommands;
    d.m_GadgetParams.m_StateFlags = c.uStateFlags;
    EXPECT_EQ(pZarn->IsUnitFlying(), c.bFlying) << c.iEquip << " " << c.uCommands << " " << c.uStateFlags;
  }
  d.m_CurrentEquip = kept.m_CurrentEquip;
  d.m_GadgetParams = kept.m_GadgetParams;

  pZarn->SetInput(Zarn::kInput_Up, 1.0f);
  pZarn->ClearInput(Zarn::kInput_Left);
  const uint8_t uUp = pZarn->GetInputBlock().GetState(Zarn::kInput_Up);
  ASSERT_NE(uUp & ~0x07u, 0u);
  pZarn->ClearInputEdges();
  EXPECT_EQ(pZarn->GetInputBlock().GetState(Zarn::kInput_Up), uUp & 0x07u);
  EXPECT_EQ(pZarn->GetInputBlock().GetState(Zarn::kInput_Left) & ~0x07u, 0u);
  EXPECT_EQ(pZarn->GetInput(Zarn::kInput_Up), 1.0f);
  pZarn->ClearInput(Zarn::kInput_Up);
  Tick();

  // A short press alone would launch near the least power; the power set
  // for the gadget replaces it (speed 14 x power + 4 for the bazooka).
  ASSERT_TRUE(pZarn->RequestAndServeEquip(EquipEnum::kEquip_Bazooka));
  auto* pLauncher = static_cast<ProjectileGadget*>(GadgetMan::GetInstance()->GetCurrentGadget());
  ASSERT_NE(pLauncher, nullptr);
  ASSERT_TRUE(pLauncher->GetClass()->IsKindOf(&ProjectileGadget::c_class));
  ASSERT_TRUE(TickUntil([&] { return pLauncher->GetState() == AngledGadget::kDeploying; }, 60));
  pZarn->SetGadgetPower(0.8f);
  EXPECT_FLOAT_EQ(pZarn->GetGadgetPower(), 0.8f);
  Feed(kPositive, "ZarnFireWeapon", 1.0f);
  Tick(3);
  Feed(kZero, "ZarnFireWeapon", 0.0f);
  ASSERT_TRUE(TickUntil([&] { return pLauncher->GetPayloadsLaunched() == 1; }, 60));
  const XVector2f v = pLauncher->GetLastLaunchVelocity();
  EXPECT_NEAR(std::sqrt(v.x * v.x + v.y * v.y), 14.0f * 0.8f + 4.0f, 1e-3f);
}

}  // namespace
