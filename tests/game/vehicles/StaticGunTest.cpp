// The static guns: their blocks, the firing flash's times and rhythm, the
// laser-sight flag during a take-over, the part's fall and landing, and the
// sniper's sway.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/app/GameOptions.h"
#include "game/matchspec/MatchSpec.h"
#include "game/vehicles/StaticVehiclePart.h"
#include "game/vehicles/VehicleMan.h"
#include "tests/game/equipment/EquipTestSupport.h"
#include "tests/game/match/MatchFlowTestSupport.h"
#include "tests/game/vehicles/VehicleTestSupport.h"

namespace {

// Each fixture test runs one static gun, placed high in an otherwise empty world, through a
// headless round, while the plain tests build their objects directly. StartWith writes the match
// spec, starts the round and hands back the gun it finds in play, or null, so a test asserts the
// pointer before using it. The tests then set flags, occupant, velocity or phases by hand and call
// a single update step, so that a changed result can be put down to that step. Times are passed in
// as arguments where the rhythm matters.
class StaticGunTest : public matchflow_test::OpenRoundTest {
 protected:
  void TearDown() override {
    // The round is taken down first, then fresh options replace the ones StartWith changed, so its
    // gravity of 0.25 does not reach the next test.
    OpenRoundTest::TearDown();
    GameOptions::Create();
  }
  StaticGun* StartWith(int32_t iKind) {
    equiptest::MountScripts();
    GameOptions::Create();
    GameOptions::SetFloat("WorldGravity", 0.25f);
    Start(matchflow_test::SpecOptions(), [&] {
      MatchSpec::SetNumVehicles(1);
      MatchSpec::SetVehicleID(0, static_cast<uint32_t>(iKind));
      MatchSpec::SetVehiclePosition(0, XVector2f{0.0f, 800.0f});
      MatchSpec::SetVehicleFacing(0, kFacing_Right);
      MatchSpec::SetVehicleHealth(0, 100);
      MatchSpec::SetVehicleMaxHealth(0, 0);
    });
    VehicleMan* pMan = VehicleMan::GetInstance();
    if (pMan == nullptr) return nullptr;
    for (int32_t k = 0; k < VehicleMan::kVehiclesPerKind; ++k) {
      // Kinds count from 1 and each owns a run of kVehiclesPerKind slots, so kind 3 would start at
      // slot 2 * kVehiclesPerKind. Only the slot the spec filled is in play.
      BaseVehicle* p = pMan->GetVehicle((iKind - 1) * VehicleMan::kVehiclesPerKind + k);
      if (p->IsInPlay(false, false)) return static_cast<StaticGun*>(p);
    }
    return nullptr;
  }
};

TEST(StaticGunBlocks, TheGunKeepsItsTakeOverCountTheSniperItsSwayAndThePartItsState) {
  vehicletest::RegisterVehicleClasses();
  QebPtr<BaseVehicle> pBase = new BaseVehicle;
  QebPtr<StaticMachineGun> pGun = new StaticMachineGun;
  QebPtr<StaticSniper> pSniper = new StaticSniper;
  QebPtr<StaticVehiclePart> pPart = new StaticVehiclePart;
  QebPtr<VehiclePart> pPlain = new VehiclePart;
  // Sizes are compared as differences from the parent class, so growth in a parent alone does not
  // fail these checks.
  EXPECT_EQ(pGun->GetDataSize() - pBase->GetDataSize(), 4u);
  EXPECT_EQ(pSniper->GetDataSize() - pGun->GetDataSize(), 20u);
  EXPECT_EQ(pPart->GetDataSize() - pPlain->GetDataSize(), 4u);
  EXPECT_STREQ(pPart->GetStateName(), "Standing");
  // 7 is a state without a name; the lookup must answer with a fixed text.
  pPart->SetStaticState(7);
  EXPECT_STREQ(pPart->GetStateName(), "INVALID");
}

TEST(StaticGunFlash, TheFlashIsOnForAFifthOfTheDelayAtMostATenthOfASecond) {
  const struct {
    float fDelay, fOn, fOff;
  } kCases[] = {{0.5f, 0.1f, 0.4f}, {0.1f, 0.05f, 0.05f}, {0.0f, 0.0f, 0.0f}};
  for (const auto& c : kCases) {
    // Starting from -1 makes an output left unwritten fail, even in the row that expects zeros.
    float fOn = -1.0f, fOff = -1.0f;
    StaticGun::FlashTimes(c.fDelay, fOn, fOff);
    EXPECT_FLOAT_EQ(fOn, c.fOn) << c.fDelay;
    EXPECT_FLOAT_EQ(fOff, c.fOff) << c.fDelay;
  }
}

TEST_F(StaticGunTest, WhileFiringTheFlashAlternatesOnAndOffByItsTimesAndStopsWithTheFire) {
  StaticGun* pGun = StartWith(kVehicle_StaticMachineGun);
  ASSERT_NE(pGun, nullptr);
  ASSERT_FALSE(pGun->IsManualFireOfBullets());
  const float fOn = pGun->GetFlashOnTime(), fOff = pGun->GetFlashOffTime();
  // With an on time of zero the checks at t0 and at t0 + fOn would fall on the same instant.
  ASSERT_GT(fOn, 0.0f);
  pGun->SetFlag(BaseVehicle::kFlag_GunLoop, false);
  pGun->GetGadgetParams().m_StateFlags.Set(6, true);
  const float t0 = 10.0f;
  EXPECT_TRUE(pGun->UpdateFiringFlash(t0));
  // The sound update keeps the gun loop in step with the firing.
  pGun->SetFlag(BaseVehicle::kFlag_GunLoop, true);
  EXPECT_TRUE(pGun->UpdateFiringFlash(t0 + fOn * 0.5f));
  // The ends are exclusive: at exactly t0 + fOn the flash is already off, and at t0 + fOn + fOff
  // the next one has begun.
  EXPECT_FALSE(pGun->UpdateFiringFlash(t0 + fOn));
  EXPECT_FALSE(pGun->UpdateFiringFlash(t0 + fOn + fOff * 0.5f));
  EXPECT_TRUE(pGun->UpdateFiringFlash(t0 + fOn + fOff));
  pGun->GetGadgetParams().m_StateFlags.Set(6, false);
  EXPECT_FALSE(pGun->UpdateFiringFlash(t0 + fOn + fOff + 0.01f));
}

TEST_F(StaticGunTest, TheLaserSightFlagIsClearedWhileEmptyAndOnTheFourUpdatesAfterACreatureTakesTheGun) {
  StaticGun* pGun = StartWith(kVehicle_StaticMachineGun);
  ASSERT_NE(pGun, nullptr);
  std::vector<bool> cleared;
  const auto update = [&] {
    // The flag is raised before every tick, so finding it down afterwards means that this tick
    // cleared it.
    pGun->GetGadgetParams().m_OwnerFlags.Set(StaticGun::kOwnerFlag_LaserSight, true);
    m_pHarness->Tick();
    cleared.push_back(!pGun->GetGadgetParams().m_OwnerFlags.Get(StaticGun::kOwnerFlag_LaserSight));
  };
  update();
  update();
  // Index 0 is a real occupant, not an empty gun.
  pGun->SetOccupant(0);
  for (int32_t i = 0; i < 7; ++i) update();
  // Two updates while empty, four after the take-over, then three that leave the flag alone.
  const std::vector<bool> kExpected = {true, true, true, true, true, true, false, false, false};
  EXPECT_EQ(cleared, kExpected);
  EXPECT_EQ(pGun->GetTakeOverCount(), StaticGun::kTakeOverUpdates + 1);
}

TEST_F(StaticGunTest, PushedOffItsGroundThePartFallsAndAHitFromBelowLandsIt) {
  StaticGun* pGun = StartWith(kVehicle_StaticMortar);
  ASSERT_NE(pGun, nullptr);
  auto* pPart = static_cast<StaticVehiclePart*>(pGun->GetPart(0));
  ASSERT_TRUE(pPart->GetClass()->IsKindOf(&StaticVehiclePart::c_class));
  EXPECT_EQ(pPart->getTaskType(), TaskType_StaticGun);
  // Nothing under it in this world: moving, it falls.
  const CollisionVec2 at = pPart->GetLegacyPosition();
  // Legacy y points down and the physics y up, hence the sign change.
  pPart->MakeDynamic({at.x, -at.y});
  pPart->EnableGravity(true);
  pPart->SetVelocityXY(1.0f, 2.0f);
  // Standing is forced so that Falling can only come from the update that follows.
  pPart->SetStaticState(StaticVehiclePart::kStaticState_Standing);
  pPart->PartUpdate(0.0f);
  EXPECT_EQ(pPart->GetStaticState(), StaticVehiclePart::kStaticState_Falling);
  EXPECT_TRUE(pPart->IsFalling());
  // A hit from another direction leaves it falling; from below it lands.
  pPart->CollideAsPart(true, nullptr, 2);
  EXPECT_EQ(pPart->GetStaticState(), StaticVehiclePart::kStaticState_Falling);
  pPart->CollideAsPart(true, nullptr, 3);
  EXPECT_EQ(pPart->GetStaticState(), StaticVehiclePart::kStaticState_Landing);
  // Landing lasts until the next update, even one of zero length.
  pPart->PartUpdate(0.0f);
  EXPECT_EQ(pPart->GetStaticState(), StaticVehiclePart::kStaticState_Standing);
}

TEST_F(StaticGunTest, ADamagedSnipersAimIsSteadyExactlyWhenItsTwoSwaysAddUpToNoLessThanZero) {
  auto* pSniper = static_cast<StaticSniper*>(StartWith(kVehicle_StaticSniper));
  ASSERT_NE(pSniper, nullptr);
  ASSERT_TRUE(pSniper->GetClass()->IsKindOf(&StaticSniper::c_class));
  // Undamaged: always steady, the phases untouched.
  pSniper->SetSwayPhases(0.0f, 0.0f);
  EXPECT_TRUE(pSniper->StepSway(0.25f));
  EXPECT_EQ(pSniper->GetSwayData().m_Phase[0], 0.0f);
  // Mesh 1 is the damaged one. The step of 0.25 that was steady above is unsteady in the second
  // case below.
  pSniper->SwitchMesh(1);
  // Rates 3 and 4: the phases after one step from 0 at time t are 3t and
  // 4t (4t = 4 is not above the rate, so it is kept).
  const struct {
    float t;
    bool bSteady;  // sin(2 pi 3t) + sin(2 pi 4t) >= 0
  } kCases[] = {
      {1.0f / 12.0f, true},  // phases 1/4 and 1/3: 1 + 0.87
      {0.25f, false},        // 3/4 and 1: -1 + 0
      {0.125f, true},        // 3/8 and 1/2: 0.71 + 0
      {0.2f, false},         // 0.6 and 0.8: -0.59 - 0.95
  };
  for (const auto& c : kCases) {
    // Steps add to the phases, so each case has to start again from 0.
    pSniper->SetSwayPhases(0.0f, 0.0f);
    EXPECT_EQ(pSniper->StepSway(c.t), c.bSteady) << c.t;
  }
  // A phase past its rate loses the rate once.
  pSniper->SetSwayPhases(2.5f, 0.0f);
  pSniper->StepSway(0.5f);
  // 2.5 + 3 * 0.5 = 4, which is above 3, so 1 remains; the excess is carried over, not dropped to
  // 0.
  EXPECT_FLOAT_EQ(pSniper->GetSwayData().m_Phase[0], 1.0f);
}

}  // namespace
