// The driven vehicles: the mobile vehicle's inputs, drive vector and jump
// sequence, the walking part's ground steps and jumps, the tank's hull tilt
// and the car's boost, on a tank or car taken from the program's pool in a
// headless round.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "game/app/GameOptions.h"
#include "game/input/PropertyInput.h"
#include "game/input/InputSystem.h"
#include "game/match/BaseTurnStats.h"
#include "game/matchspec/MatchSpec.h"
#include "game/tasktree/TaskMan.h"
#include "game/vehicles/AIMoveKind.h"
#include "game/vehicles/MechVehiclePart.h"
#include "game/vehicles/VehicleMan.h"
#include "tests/game/equipment/EquipTestSupport.h"
#include "tests/game/gadgets/GadgetMatchLand.h"
#include "tests/game/vehicles/VehicleTestSupport.h"

namespace {

using namespace GadgetInputEvents;

constexpr float kDt = TaskMan::kLogicStep;

class DrivenVehicleTest : public gadgettest::LandMatchTest {
 protected:
  // One vehicle of the kind at the world point, in a round with a slab of
  // land whose top is at kTop; the vehicle is ready to be driven (its
  // weapon active, input on, every input permission given).
  TankVehicle* StartWith(int32_t iKind, float x, float y) {
    equiptest::MountScripts();
    GameOptions::Create();
    GameOptions::SetFloat("WorldGravity", 0.25f);
    for (const char* psz :
         {"ZarnUp", "ZarnDown", "ZarnLeft", "ZarnRight", "ZarnJumpPrimary", "ZarnJumpSecondary"})
      if (InputSystem::FindChannel(psz) < 0) InputSystem::AddChannel(psz);
    Start(matchflow_test::SpecOptions(), [&] {
      MatchSpec::SetNumVehicles(1);
      MatchSpec::SetVehicleID(0, static_cast<uint32_t>(iKind));
      MatchSpec::SetVehiclePosition(0, XVector2f{x, y});
      MatchSpec::SetVehicleFacing(0, kFacing_Right);
      MatchSpec::SetVehicleHealth(0, 100);
      MatchSpec::SetVehicleMaxHealth(0, 0);
    });
    BuildSlab(2000.0f);
    VehicleMan* pMan = VehicleMan::GetInstance();
    if (pMan == nullptr) return nullptr;
    for (int32_t k = 0; k < VehicleMan::kVehiclesPerKind; ++k) {
      BaseVehicle* p = pMan->GetVehicle((iKind - 1) * VehicleMan::kVehiclesPerKind + k);
      if (p->IsInPlay(false, false)) {
        m_pTank = static_cast<TankVehicle*>(p);
        break;
      }
    }
    if (m_pTank == nullptr) return nullptr;
    m_pWalker = static_cast<WalkingVehiclePart*>(m_pTank->GetPrimaryPartConst());
    Permit();
    return m_pTank;
  }
  // What the weapon's gadget gives a driven vehicle while its turn runs.
  void Permit() {
    GadgetParams& gp = m_pTank->GetGadgetParams();
    for (int32_t i : {MobileVehicle::kPermit_Move, MobileVehicle::kPermit_Jump, MobileVehicle::kPermit_Turn})
      gp.m_InputFlags.Set(i, true);
    m_pTank->SetFlag(BaseVehicle::kFlag_WeaponActive, true);
    m_pTank->OnTurnStart();
    // Time on the clock, as in a turn.
    if (BaseTurnStats* pStats = BaseTurnStats::GetInstance(); pStats != nullptr) pStats->SetTurnTime(60.0f);
  }
  void Event(int32_t iKind, const char* pszChannel, float fValue) {
    LogicalGuiInput::Event e;
    e.m_Kind = iKind;
    e.m_Channel = InputSystem::FindChannel(pszChannel);
    e.m_Value = fValue;
    m_pTank->HandleInputEvent(e);
  }
  CollisionVec2 Drive() { return m_pWalker->GetDriveVelocity(); }
  // The walker resting on the slab, standing.
  void SettleOnLand() {
    for (int32_t i = 0; i < 240 && m_pWalker->GetWalkerState() != WalkingVehiclePart::kWalkerState_Standing;
         ++i)
      m_pHarness->Tick();
    ASSERT_EQ(m_pWalker->GetWalkerState(), WalkingVehiclePart::kWalkerState_Standing);
    // An empty vehicle's weapon is switched off by its updates: give the
    // permissions back.
    Permit();
  }

  TankVehicle* m_pTank = nullptr;
  WalkingVehiclePart* m_pWalker = nullptr;
};

TEST(DrivenVehicleBlocks, EachKindAddsItsBlockInFrontOfItsBase) {
  vehicletest::RegisterVehicleClasses();
  QebPtr<BaseVehicle> pBase = new BaseVehicle;
  QebPtr<MobileVehicle> pMobile = new MobileVehicle;
  QebPtr<TankVehicle> pTank = new TankVehicle;
  QebPtr<BrumballCarVehicle> pCar = new BrumballCarVehicle;
  QebPtr<MechVehicle> pMech = new MechVehicle;
  EXPECT_EQ(pMobile->GetDataSize() - pBase->GetDataSize(), 104u);
  EXPECT_EQ(pTank->GetDataSize() - pMobile->GetDataSize(), 36u);
  EXPECT_EQ(pCar->GetDataSize() - pTank->GetDataSize(), 1u);
  EXPECT_EQ(pMech->GetDataSize() - pMobile->GetDataSize(), 20u);
  // The car's own byte is never written: every machine saves the same fill.
  std::vector<uint8_t> bytes(pCar->GetDataSize());
  pCar->SaveData(bytes.data());
  EXPECT_EQ(bytes[0], BrumballCarVehicle::kUnwrittenFill);
}

TEST(DrivenVehicleBlocks, ABadBlockIsRefusedWholeAndAGoodOneRestores) {
  vehicletest::RegisterVehicleClasses();
  QebPtr<TankVehicle> pTank = new TankVehicle;
  std::vector<uint8_t> good(pTank->GetDataSize());
  pTank->SaveData(good.data());
  // Restoring what was saved is accepted and leaves the same bytes.
  EXPECT_EQ(pTank->RestoreData(good.data()), pTank->GetDataSize());
  std::vector<uint8_t> again(pTank->GetDataSize());
  pTank->SaveData(again.data());
  EXPECT_EQ(good, again);
  struct Corruption {
    const char* pszWhat;
    uint32_t uOffset;
    int32_t iValue;
  };
  const uint32_t uMobile = TankVehicle::kOwnDataSize;
  const Corruption kCases[] = {
      {"tank settled byte", offsetof(TankVehicle::TankData, m_Settled), 7},
      {"mobile jump state", uMobile + offsetof(MobileVehicle::MobileData, m_JumpState), 9},
      {"mobile drive facing", uMobile + offsetof(MobileVehicle::MobileData, m_DriveFacing), -4},
      {"mobile flags", uMobile + offsetof(MobileVehicle::MobileData, m_Flags), 0xE0},
      {"vehicle base facing", uMobile + MobileVehicle::kOwnDataSize + offsetof(BaseVehicle::Data, m_Facing),
       17},
  };
  for (const Corruption& c : kCases) {
    std::vector<uint8_t> bad = good;
    if (std::strstr(c.pszWhat, "byte") != nullptr || std::strstr(c.pszWhat, "flags") != nullptr)
      bad[c.uOffset] = static_cast<uint8_t>(c.iValue);
    else
      std::memcpy(&bad[c.uOffset], &c.iValue, sizeof(c.iValue));
    pTank->RestoreData(bad.data());
    std::vector<uint8_t> after(pTank->GetDataSize());
    pTank->SaveData(after.data());
    EXPECT_EQ(after, good) << c.pszWhat;
  }
}

TEST_F(DrivenVehicleTest, OpposedKeysCancelAndASingleKeyDrivesFullyAlongItsAxis) {
  ASSERT_NE(StartWith(kVehicle_Tank, 0.0f, 560.0f), nullptr);
  struct Case {
    float fLeft, fRight, fUp, fDown;
    float fX, fY;
  };
  const Case kCases[] = {
      {1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f},
      {0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f}, {1.0f, 0.0f, 0.0f, 0.0f, -1.0f, 0.0f},
      {0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 1.0f, 0.0f, -1.0f},
  };
  for (const Case& c : kCases) {
    const float afValues[4] = {c.fUp, c.fDown, c.fLeft, c.fRight};
    for (int32_t i = 0; i < 4; ++i) m_pTank->SetInputValue(i, afValues[i]);
    m_pTank->UpdateDriving(0.0f);
    EXPECT_FLOAT_EQ(Drive().x, c.fX) << c.fLeft << " " << c.fRight << " " << c.fUp << " " << c.fDown;
    EXPECT_FLOAT_EQ(Drive().y, c.fY) << c.fLeft << " " << c.fRight << " " << c.fUp << " " << c.fDown;
  }
  // Without the turn permission only the facing's direction counts.
  m_pTank->SetFacing(BaseVehicle::kFacing_Right);
  m_pTank->GetGadgetParams().m_InputFlags.Set(MobileVehicle::kPermit_Turn, false);
  for (int32_t i = 0; i < 4; ++i) m_pTank->ClearInputValue(i);
  m_pTank->SetInputValue(MobileVehicle::kInput_Left, 1.0f);
  m_pTank->UpdateDriving(0.0f);
  EXPECT_FLOAT_EQ(Drive().x, 0.0f);
}

TEST_F(DrivenVehicleTest, TheComputersMoveKindsSteerAndPlaceTheVehicleByTheirOwnDirectionAndFacing) {
  ASSERT_NE(StartWith(kVehicle_Tank, 0.0f, 560.0f), nullptr);
  SettleOnLand();
  // Driven by a move kind: cruising left and right, flying up and back,
  // down; a walk has no vehicle direction and releases every key.
  struct Case {
    int32_t iKind;
    float fX, fY;
  };
  const Case kCases[] = {{12, -1.0f, 0.0f}, {13, 1.0f, 0.0f}, {18, -1.0f, 1.0f}, {22, 0.0f, -1.0f}, {0, 0.0f, 0.0f}};
  for (const Case& c : kCases) {
    m_pTank->DriveInDirection(0.0f, c.iKind);
    EXPECT_FLOAT_EQ(Drive().x, c.fX) << c.iKind;
    EXPECT_FLOAT_EQ(Drive().y, c.fY) << c.iKind;
    EXPECT_EQ(m_pTank->GetInputValue(MobileVehicle::kInput_Left), c.fX < 0.0f ? 1.0f : 0.0f) << c.iKind;
    EXPECT_EQ(m_pTank->GetInputValue(MobileVehicle::kInput_Right), c.fX > 0.0f ? 1.0f : 0.0f) << c.iKind;
  }
  // A cruise starts at full speed at once.
  m_pTank->DriveInDirection(0.0f, 13);
  EXPECT_EQ(m_pWalker->GetWalkerState(), WalkingVehiclePart::kWalkerState_Walking);
  ASSERT_GT(m_pWalker->GetDriveMaxSpeed(), 0.0f);
  EXPECT_FLOAT_EQ(m_pWalker->GetMoveVelocity().x, m_pWalker->GetDriveMaxSpeed());

  // Placed for a cruise to the left while told to face right: a vehicle that
  // faces its drive takes the move's own facing and drives its way.
  const CollisionVec2 at = m_pTank->GetPosition();
  m_pTank->PlaceAt(at, {}, 12, BaseVehicle::kFacing_Right);
  EXPECT_EQ(m_pTank->GetFacingDir(), BaseVehicle::kFacing_Left);
  EXPECT_EQ(m_pTank->GetMobileData().m_DriveFacing, BaseVehicle::kFacing_Left);
  EXPECT_FLOAT_EQ(Drive().x, -1.0f);
  EXPECT_LT(m_pTank->GetDriveVelocity().x, 0.0f);
  // A move without a facing of its own keeps the given one and stops.
  m_pTank->PlaceAt(at, {}, AIMoveKind::kNone, BaseVehicle::kFacing_Right);
  EXPECT_EQ(m_pTank->GetFacingDir(), BaseVehicle::kFacing_Right);
  EXPECT_FLOAT_EQ(Drive().x, 0.0f);
  EXPECT_FLOAT_EQ(m_pTank->GetDriveVelocity().x, 0.0f);
  // A jump to the left puts every part into the air, facing left.
  m_pTank->PlaceAt(at, {}, 2, BaseVehicle::kFacing_Right);
  EXPECT_EQ(m_pTank->GetFacingDir(), BaseVehicle::kFacing_Left);
  EXPECT_EQ(m_pWalker->GetWalkerState(), WalkingVehiclePart::kWalkerState_Jumping);
}

TEST_F(DrivenVehicleTest, PendingDamageAnEmptyClockOrInputSwitchedOffLeaveTheDriveAtZero) {
  ASSERT_NE(StartWith(kVehicle_Tank, 0.0f, 560.0f), nullptr);
  m_pTank->SetInputValue(MobileVehicle::kInput_Right, 1.0f);
  m_pTank->UpdateDriving(0.0f);
  ASSERT_FLOAT_EQ(Drive().x, 1.0f);
  m_pTank->AddPendingDamage(5, 0);
  m_pTank->UpdateDriving(0.0f);
  EXPECT_FLOAT_EQ(Drive().x, 0.0f);
  m_pTank->ClearPendingDamage();
  m_pTank->UpdateDriving(0.0f);
  EXPECT_FLOAT_EQ(Drive().x, 1.0f);
  m_pTank->SetGadgetActive(false);
  m_pTank->SetFlag(BaseVehicle::kFlag_WeaponActive, true);
  m_pTank->UpdateDriving(0.0f);
  EXPECT_FLOAT_EQ(Drive().x, 0.0f) << "input disabled with the gadget";
  m_pTank->OnTurnStart();
  BaseTurnStats* pStats = BaseTurnStats::GetInstance();
  ASSERT_NE(pStats, nullptr);
  const float fTime = pStats->GetTurnTimeRemaining();
  pStats->SetTurnTime(0.0f);
  m_pTank->UpdateDriving(0.0f);
  EXPECT_FLOAT_EQ(Drive().x, 0.0f);
  pStats->SetTurnTime(fTime > 1.0f ? fTime : 30.0f);
  m_pTank->UpdateDriving(0.0f);
  EXPECT_FLOAT_EQ(Drive().x, 1.0f);
}

TEST_F(DrivenVehicleTest, InputEventsSetValuesAndEdgesAndAChannelPastTheTableIsDropped) {
  ASSERT_NE(StartWith(kVehicle_Tank, 0.0f, 560.0f), nullptr);
  Event(kPositive, "ZarnRight", 0.75f);
  EXPECT_FLOAT_EQ(m_pTank->GetInputValue(MobileVehicle::kInput_Right), 0.75f);
  EXPECT_EQ(m_pTank->GetInputState(MobileVehicle::kInput_Right), 0x84);
  Event(kZero, "ZarnRight", 0.0f);
  EXPECT_EQ(m_pTank->GetInputState(MobileVehicle::kInput_Right), 0xC2);
  Event(kNegative, "ZarnUp", -1.0f);
  EXPECT_EQ(m_pTank->GetInputState(MobileVehicle::kInput_Up), 0x21);
  Event(kClear, "ZarnUp", 0.0f);
  EXPECT_EQ(m_pTank->GetInputState(MobileVehicle::kInput_Up), 0x01);
  // Channels outside 0..123 and non-finite values never reach the block.
  const std::vector<uint8_t> before = [&] {
    std::vector<uint8_t> v(m_pTank->GetDataSize());
    m_pTank->SaveData(v.data());
    return v;
  }();
  for (int32_t iChannel : {124, 126, 100000, -1}) {
    LogicalGuiInput::Event e;
    e.m_Kind = kPositive;
    e.m_Channel = iChannel;
    e.m_Value = 1.0f;
    m_pTank->HandleInputEvent(e);
  }
  std::vector<uint8_t> after(m_pTank->GetDataSize());
  m_pTank->SaveData(after.data());
  EXPECT_EQ(before, after);
  Event(kPositive, "ZarnLeft", std::nanf(""));
  EXPECT_FLOAT_EQ(m_pTank->GetInputValue(MobileVehicle::kInput_Left), 0.0f);
}

TEST_F(DrivenVehicleTest, APreJumpOfZeroJumpsOnTheNextTickAndASecondPressMakesItAnUpJump) {
  ASSERT_NE(StartWith(kVehicle_Tank, 0.0f, 560.0f), nullptr);
  SettleOnLand();
  ASSERT_GT(m_pTank->GetPreJumpSecs(), 0.0f);
  // A second press inside the pre-jump time turns the forward jump into
  // an up jump.
  Event(kPositive, "ZarnJumpPrimary", 1.0f);
  m_pTank->UpdateDriving(0.0f);
  EXPECT_TRUE(m_pTank->IsPreJumping());
  EXPECT_EQ(m_pTank->GetMobileData().m_JumpKind, MobileVehicle::kJumpKind_Forward);
  m_pTank->ClearInputEdges();
  Event(kPositive, "ZarnJumpPrimary", 1.0f);
  m_pTank->UpdateDriving(0.0f);
  EXPECT_EQ(m_pTank->GetMobileData().m_JumpKind, MobileVehicle::kJumpKind_Up);
  m_pTank->ClearInputEdges();
  // The logic updates run the timer out: the up jump asks the walker for
  // its up jump.
  for (int32_t i = 0; i < 60 && m_pTank->IsPreJumping(); ++i) m_pHarness->Tick();
  EXPECT_EQ(m_pTank->GetMobileData().m_JumpState, MobileVehicle::kJumpState_Jumping);
  EXPECT_EQ(m_pWalker->GetWalkerState(), WalkingVehiclePart::kWalkerState_PreJump);
  EXPECT_FLOAT_EQ(m_pWalker->GetWalkerData().m_JumpForce[0], 0.0f);
  EXPECT_GT(m_pWalker->GetWalkerData().m_JumpForce[1], 0.0f);
}

TEST_F(DrivenVehicleTest, FiringDuringThePreJumpCancelsItUnlessTheKindMayJumpWhenFiring) {
  ASSERT_NE(StartWith(kVehicle_Tank, 0.0f, 560.0f), nullptr);
  SettleOnLand();
  Event(kPositive, "ZarnJumpPrimary", 1.0f);
  m_pTank->UpdateDriving(0.0f);
  m_pTank->ClearInputEdges();
  ASSERT_TRUE(m_pTank->IsPreJumping());
  m_pTank->GetGadgetParams().m_StateFlags.Set(6, true);
  ASSERT_TRUE(m_pTank->IsFiring());
  m_pTank->UpdateDriving(0.0f);
  EXPECT_EQ(m_pTank->GetMobileData().m_JumpState, MobileVehicle::kJumpState_None);
  EXPECT_EQ(m_pTank->GetMobileData().m_JumpKind, MobileVehicle::kJumpKind_None);
}

TEST_F(DrivenVehicleTest, AZeroPreJumpMakesTheForwardJumpOnTheNextTick) {
  ASSERT_NE(StartWith(kVehicle_Tank, 0.0f, 560.0f), nullptr);
  SettleOnLand();
  m_pTank->SetPreJumpSecs(0.0f);
  Event(kPositive, "ZarnJumpPrimary", 1.0f);
  m_pTank->UpdateDriving(0.0f);
  m_pTank->ClearInputEdges();
  ASSERT_TRUE(m_pTank->IsPreJumping());
  m_pTank->UpdateDriving(0.0f);
  EXPECT_EQ(m_pTank->GetMobileData().m_JumpState, MobileVehicle::kJumpState_Jumping);
  EXPECT_EQ(m_pWalker->GetWalkerState(), WalkingVehiclePart::kWalkerState_PreJump);
  // Facing right the forward jump pushes right.
  EXPECT_GT(m_pWalker->GetWalkerData().m_JumpForce[0], 0.0f);
  // The walker makes it on its next update: it leaves the ground.
  const float fY = m_pWalker->GetLegacyPosition().y;
  for (int32_t i = 0; i < 10; ++i) m_pHarness->Tick();
  EXPECT_LT(m_pWalker->GetLegacyPosition().y, fY - 1.0f);
  EXPECT_TRUE(m_pWalker->IsJumping());
}

TEST_F(DrivenVehicleTest, TheWalkerSpeedsUpByItsAccelerationAndSlowsToExactlyZero) {
  ASSERT_NE(StartWith(kVehicle_Tank, 0.0f, 560.0f), nullptr);
  SettleOnLand();
  const float fMax = m_pWalker->GetDriveMaxSpeed();
  const float fInc = fMax * kDt / m_pWalker->GetDriveAccel();
  ASSERT_GT(fMax, 0.0f);
  const int32_t iTicksToFull = static_cast<int32_t>(std::lround(fMax / fInc));
  // The first step from standing only starts the walk.
  const float x0 = m_pWalker->GetLegacyPosition().x;
  m_pWalker->UpdateWalking(0.0f, 1.0f);
  EXPECT_EQ(m_pWalker->GetWalkerState(), WalkingVehiclePart::kWalkerState_Walking);
  EXPECT_FLOAT_EQ(m_pWalker->GetLegacyPosition().x, x0);
  EXPECT_NEAR(m_pWalker->GetMoveVelocity().x, fInc, 1e-6f);
  m_pWalker->UpdateWalking(0.0f, 1.0f);
  EXPECT_NEAR(m_pWalker->GetLegacyPosition().x, x0 + 2.0f * fInc, 1e-4f);
  for (int32_t i = 2; i < iTicksToFull; ++i) m_pWalker->UpdateWalking(0.0f, 1.0f);
  EXPECT_NEAR(m_pWalker->GetMoveVelocity().x, fMax, 1e-4f);
  m_pWalker->UpdateWalking(0.0f, 1.0f);
  EXPECT_FLOAT_EQ(m_pWalker->GetMoveVelocity().x, fMax) << "never past the maximum";
  for (int32_t i = 0; i < 1000 && m_pWalker->GetMoveVelocity().x != 0.0f; ++i) {
    const float fBefore = m_pWalker->GetMoveVelocity().x;
    m_pWalker->UpdateWalking(0.0f, 0.0f);
    ASSERT_GE(m_pWalker->GetMoveVelocity().x, 0.0f);
    ASSERT_LT(m_pWalker->GetMoveVelocity().x, fBefore);
  }
  EXPECT_EQ(m_pWalker->GetMoveVelocity().x, 0.0f);
}

TEST_F(DrivenVehicleTest, TippedPastUprightTheWalkerCrawlsAtATenthAndUphillNeverBelowATenth) {
  ASSERT_NE(StartWith(kVehicle_Tank, 0.0f, 560.0f), nullptr);
  SettleOnLand();
  struct Case {
    float fTilt;
    float fFactor;
  };
  const float a = 0.8f;
  const Case kCases[] = {
      {2.0f, 0.1f},
      {-2.0f, 0.1f},
      {-a, 1.0f},  // downhill: full step
      {a, std::fmax(0.1f, 1.0f - 0.4967f * a * a + 0.03705f * a * a * a * a)},
      {1.5f, 0.1f},  // the polynomial falls below a tenth near upright
  };
  for (const Case& c : kCases) {
    m_pTank->SetTiltAngle(c.fTilt);
    m_pWalker->SetWalkerState(WalkingVehiclePart::kWalkerState_Walking);
    const float x0 = m_pWalker->GetLegacyPosition().x;
    m_pWalker->UpdateWalking(0.0f, 1.0f);
    const float fSpeed = m_pWalker->GetMoveVelocity().x;
    EXPECT_NEAR(m_pWalker->GetLegacyPosition().x - x0, fSpeed * c.fFactor, 1e-4f) << c.fTilt;
  }
  m_pTank->SetTiltAngle(0.0f);
}

TEST_F(DrivenVehicleTest, ADoubleJumpIsUsedUpForTheWalkerButNotForTheMechsPart) {
  ASSERT_NE(StartWith(kVehicle_Tank, 0.0f, 1400.0f), nullptr);
  // High in the air, under physics.
  const CollisionVec2 at = m_pWalker->GetLegacyPosition();
  m_pWalker->MakeDynamic({at.x, -at.y});
  m_pWalker->EnableGravity(true);
  m_pWalker->SetWalkerState(WalkingVehiclePart::kWalkerState_Jumping);
  EXPECT_TRUE(m_pWalker->StartJump(true, BaseVehicle::kFacing_Left));
  EXPECT_EQ(m_pWalker->GetWalkerState(), WalkingVehiclePart::kWalkerState_DoubleJumping);
  // Facing left the push is to the left.
  EXPECT_LT(m_pWalker->GetVelocity().x, 0.0f);
  m_pWalker->PartUpdate(0.0f);
  EXPECT_EQ(m_pWalker->GetWalkerData().m_DoubleJumpAvailable, 0);
  EXPECT_TRUE(m_pWalker->StartJump(false, BaseVehicle::kFacing_None));
  EXPECT_EQ(m_pWalker->GetWalkerState(), WalkingVehiclePart::kWalkerState_Jumping);
  EXPECT_FALSE(m_pWalker->StartJump(true, BaseVehicle::kFacing_Right));
  EXPECT_FALSE(m_pWalker->RequestJump(false));
  EXPECT_EQ(m_pWalker->GetWalkerState(), WalkingVehiclePart::kWalkerState_Jumping);

  // The mech's part may double-jump again and again.
  QebPtr<MechVehiclePart> pMechPart = new MechVehiclePart;
  pMechPart->SetWalkerState(WalkingVehiclePart::kWalkerState_Jumping);
  EXPECT_TRUE(pMechPart->StartJump(true, BaseVehicle::kFacing_Right));
  EXPECT_TRUE(pMechPart->StartJump(false, BaseVehicle::kFacing_None));
  EXPECT_TRUE(pMechPart->StartJump(true, BaseVehicle::kFacing_Right));
}

TEST_F(DrivenVehicleTest, AtRestOnFlatLandTheTiltDithersAtMostThreeTimesThenFreezesUntilMoved15) {
  ASSERT_NE(StartWith(kVehicle_Tank, 0.0f, 560.0f), nullptr);
  SettleOnLand();
  for (int32_t i = 0; i < 300 && !m_pTank->IsTiltSettled(); ++i) m_pHarness->Tick();
  ASSERT_TRUE(m_pTank->IsTiltSettled());
  // Moved 20 units: the tilt is worked out again.
  const CollisionVec2 at = m_pTank->GetPosition();
  m_pTank->SetPositionXY(at.x + 20.0f, at.y);
  int32_t iReversals = 0;
  float fPrev = 0.0f;
  int32_t iTicks = 0;
  for (; iTicks < 300; ++iTicks) {
    m_pHarness->Tick();
    const float fRate = m_pTank->GetTankData().m_TiltRate;
    if (fRate * fPrev < 0.0f) ++iReversals;
    if (fRate != 0.0f) fPrev = fRate;
    const float fTilt = m_pTank->GetTiltAngle();
    ASSERT_LE(std::fabs(fTilt), 1.5707964f);
    if (m_pTank->IsTiltSettled()) break;
  }
  EXPECT_TRUE(m_pTank->IsTiltSettled());
  EXPECT_LE(iReversals, 3);
  const float fFrozen = m_pTank->GetTiltAngle();
  for (int32_t i = 0; i < 60; ++i) m_pHarness->Tick();
  EXPECT_EQ(m_pTank->GetTiltAngle(), fFrozen);
  EXPECT_TRUE(m_pTank->IsTiltSettled());
}

TEST_F(DrivenVehicleTest, DuringAnUpJumpTheHullRightsItselfAndSnapsLevelBelowAHundredthRadian) {
  ASSERT_NE(StartWith(kVehicle_Tank, 0.0f, 1400.0f), nullptr);
  const CollisionVec2 at = m_pWalker->GetLegacyPosition();
  m_pWalker->MakeDynamic({at.x, -at.y});
  m_pWalker->EnableGravity(true);
  m_pWalker->SetWalkerState(WalkingVehiclePart::kWalkerState_Jumping);
  m_pTank->SetTiltAngle(0.6f);
  // Falling unsettles the tilt once the tank has gone 15 units.
  bool bRighted = false;
  float fPrev = 0.6f;
  for (int32_t i = 0; i < 240 && !bRighted; ++i) {
    m_pTank->SetFlag(BaseVehicle::kFlag_JustJumped, true);
    m_pHarness->Tick();
    const float fTilt = m_pTank->GetTiltAngle();
    ASSERT_LE(fTilt, fPrev);
    ASSERT_GE(fTilt, 0.0f);
    fPrev = fTilt;
    bRighted = fTilt == 0.0f;
  }
  EXPECT_TRUE(bRighted);
}

// In the air: whether Up, and whether a jump press, starts a double jump.
class DoubleJumpInputTest : public DrivenVehicleTest {
 protected:
  void Check(int32_t iKind, bool bUpBoosts, bool bPressBoosts) {
    ASSERT_NE(StartWith(iKind, 0.0f, 1400.0f), nullptr);
    const CollisionVec2 at = m_pWalker->GetLegacyPosition();
    m_pWalker->MakeDynamic({at.x, -at.y});
    m_pWalker->EnableGravity(true);
    m_pWalker->SetWalkerState(WalkingVehiclePart::kWalkerState_Jumping);
    m_pTank->SetFlag(BaseVehicle::kFlag_PartJumping, true);  // as the parts update sets it
    m_pTank->SetInputValue(MobileVehicle::kInput_Up, 1.0f);
    m_pTank->UpdateDriving(0.0f);
    EXPECT_EQ(m_pWalker->IsDoubleJumping(), bUpBoosts);
    m_pTank->ClearInputValue(MobileVehicle::kInput_Up);
    m_pTank->ClearInputEdges();
    m_pWalker->SetWalkerState(WalkingVehiclePart::kWalkerState_Jumping);
    Event(kPositive, "ZarnJumpPrimary", 1.0f);
    m_pTank->UpdateDriving(0.0f);
    EXPECT_EQ(m_pWalker->IsDoubleJumping(), bPressBoosts);
  }
};

TEST_F(DoubleJumpInputTest, TheCarBoostsOnAJumpPressInTheAirNotOnUp) {
  Check(kVehicle_BrumballCar, false, true);
}

// The tank may not jump while in the air at all: neither starts one.
TEST_F(DoubleJumpInputTest, TheTankNeverDoubleJumps) { Check(kVehicle_Tank, false, false); }

}  // namespace
