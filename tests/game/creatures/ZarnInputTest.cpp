// The creature's input, equipment and gadget link: the input channels reach
// the current creature's slots, its input walks and jumps it within the
// turn's rules, equipment requests and crate touches are recorded, and the
// requests a gadget writes back into the parameters move the creature.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "game/app/GameOptions.h"
#include "game/creatures/Zarn.h"
#include "game/gadgets/GadgetParams.h"
#include "game/input/InputSystem.h"
#include "game/input/LogicalGuiInput.h"
#include "game/match/ActivityMan.h"
#include "game/match/BaseTurnStats.h"
#include "game/matchspec/MatchSpec.h"
#include "game/vehicles/CrateMan.h"
#include "game/world/BaseCrate.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebPtr.h"
#include "tests/game/creatures/ZarnWorldTestSupport.h"
#include "tests/game/input/LogicalGuiInputFeed.h"
#include "tests/game/vehicles/VehicleTestSupport.h"

namespace {

using physics_world_test::PhysicsWorld;

// Reaches the creature's block for the few states a test sets up by hand.
class ZarnInputTestZarn : public Zarn {
 public:
  Data& Ld() { return m_ZarnLd; }
  Tunables& Tun() { return m_Tun; }
};

class ZarnInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GameOptions::Create();
    GameOptions::SetFloat("WorldGravity", 0.25f);
    GameOptions::SetFloat("ZarnWalkStep", 8.0f);
    GameOptions::SetFloat("ZarnWalkSpeed", 1.0f);
    GameOptions::SetFloat("ZarnPreJumpSecs", 0.5f);
    GameOptions::SetFloat("ZarnAirDrag", 1.0f);
    GameOptions::SetFloat("ControlDeadZones.Left", 0.25f);
    GameOptions::SetFloat("ControlDeadZones.Right", 0.25f);
    for (const char* psz : {"ZarnLeft", "ZarnRight", "ZarnJumpPrimary", "ZarnJumpSecondary", "ZarnUp", "ZarnDown",
                            "ZarnFireWeapon", "ZarnEnterExitVehicle", "SomethingElse"})
      if (InputSystem::FindChannel(psz) < 0) InputSystem::AddChannel(psz);
    LogicalGuiInput::Initialise();
    m_pWorld = std::make_unique<PhysicsWorld>();
    m_pStats = new BaseTurnStats;
    m_pStats->Initialize();
    m_pStats->SetTurnTime(30.0f);
  }
  void TearDown() override {
    for (auto& p : m_Zarns) p->LinkInput(false);
    m_Zarns.clear();
    m_pCrates = nullptr;
    m_pStats = nullptr;
    m_pWorld.reset();
    GameOptions::Create();
  }
  // A current creature stood on a floor under x, its input linked.
  ZarnInputTestZarn* MakeCurrent(float x) {
    zarn_world_test::AddFloor(*m_pWorld, x, 100.0f);
    QebPtr<ZarnInputTestZarn> p =
        zarn_world_test::MakeStandingZarn<ZarnInputTestZarn>(static_cast<int32_t>(m_Zarns.size()), 0,
                                                              static_cast<int32_t>(m_Zarns.size()), x, 0x7FFFFFF);
    p->RegisterInput();
    p->SetIsCurrent(true);
    m_Zarns.push_back(p);
    return p.Get();
  }
  // A weapon crate for anyone at a world point, from the crate manager's
  // pool (made on first use).
  BaseCrate* PlaceCrate(float x, float y) {
    if (!m_pCrates) {
      vehicletest::RegisterCrateClasses();
      m_pCrates = new CrateMan;
      m_pCrates->Initialize();
      vehicletest::ApplyMinimalCrateTweak(m_pCrates.Get());
    }
    return m_pCrates->PlaceCrate(CrateMan::kWeaponCrate, {x, y}, false, 0, 1, false, true, false, false, false, -1.0f,
                                 -1, 0xFFFFFFFFu);
  }
  static void Send(int32_t iKind, const char* pszChannel, float fValue = 1.0f) {
    logicalinputtest::Send(iKind, InputSystem::FindChannel(pszChannel), fValue);
  }
  std::unique_ptr<PhysicsWorld> m_pWorld;
  QebPtr<BaseTurnStats> m_pStats;
  std::vector<QebPtr<ZarnInputTestZarn>> m_Zarns;
  QebPtr<CrateMan> m_pCrates;
};

TEST_F(ZarnInputTest, EachCreatureChannelReachesItsSlotWithItsStateBits) {
  ZarnInputTestZarn* p = MakeCurrent(100.0f);
  const Zarn::InputBlock& in = p->GetInputBlock();
  struct Case {
    int32_t iKind;
    const char* pszChannel;
    int32_t iSlot;
    uint8_t uState;
  };
  const Case kCases[] = {
      {14, "ZarnLeft", Zarn::kInput_Left, 0x84},         {16, "ZarnRight", Zarn::kInput_Right, 0x21},
      {14, "ZarnJumpPrimary", Zarn::kInput_JumpPrimary, 0x84},
      {14, "ZarnJumpSecondary", Zarn::kInput_JumpSecondary, 0x84},
      {14, "ZarnUp", Zarn::kInput_Up, 0x84},             {15, "ZarnDown", Zarn::kInput_Down, 0x42},
      {17, "ZarnFireWeapon", Zarn::kInput_Fire, 0x10},   {18, "ZarnEnterExitVehicle", Zarn::kInput_EnterExit, 0x08},
  };
  for (const Case& c : kCases) {
    Send(c.iKind, c.pszChannel, 0.75f);
    EXPECT_EQ(in.m_States[c.iSlot], c.uState) << c.pszChannel;
    EXPECT_FLOAT_EQ(p->GetInput(c.iSlot), 0.75f) << c.pszChannel;
  }
  // A value change leaves the state; the end of an update drops the events.
  Send(13, "ZarnLeft", 0.5f);
  EXPECT_EQ(in.m_States[Zarn::kInput_Left], 0x84);
  EXPECT_FLOAT_EQ(p->GetInput(Zarn::kInput_Left), 0.5f);
  logicalinputtest::SendToEveryNode(LogicalGuiInput::kLogicalEvent_Update);
  EXPECT_EQ(in.m_States[Zarn::kInput_Left], 0x04);
  EXPECT_EQ(in.m_States[Zarn::kInput_Right], 0x01);
  // A channel that is no creature slot changes nothing; a reset takes the
  // defaults.
  Send(14, "SomethingElse", 1.0f);
  for (int32_t i = 0; i < Zarn::kNumInputs; ++i) EXPECT_NE(in.m_Values[i], 1.0f) << i;
  logicalinputtest::SendToEveryNode(LogicalGuiInput::kLogicalEvent_Removed);
  for (int32_t i = 0; i < Zarn::kNumInputs; ++i) {
    EXPECT_EQ(in.m_States[i], 0) << i;
    EXPECT_EQ(p->GetInput(i), 0.0f) << i;
  }
  EXPECT_EQ(in.m_Mask, 0xFF);
}

TEST_F(ZarnInputTest, OnlyTheLinkedCreatureHearsInputAndABadChannelIsReported) {
  ZarnInputTestZarn* p = MakeCurrent(100.0f);
  ZarnInputTestZarn* q = MakeCurrent(400.0f);
  q->SetIsCurrent(false);
  EXPECT_EQ(q->GetZarnData().m_EventFlags & Zarn::kEvent_InputLinked, 0);
  EXPECT_NE(p->GetZarnData().m_EventFlags & Zarn::kEvent_InputLinked, 0);
  Send(14, "ZarnRight");
  EXPECT_FLOAT_EQ(p->GetInput(Zarn::kInput_Right), 1.0f);
  EXPECT_FLOAT_EQ(q->GetInput(Zarn::kInput_Right), 0.0f);
  // A key held as the turn ends does not walk the creature afterwards.
  p->SetIsCurrent(false);
  p->ProcessInput();
  EXPECT_EQ(p->GetZarnData().m_MoveRequests[3], 0);
  EXPECT_FLOAT_EQ(p->GetInput(Zarn::kInput_Right), 0.0f);
  p->SetIsCurrent(true);
  QebAssertCapture asserts;
  logicalinputtest::SendInput(14, 124, 0.0f);
  EXPECT_TRUE(asserts.HasExpression("Channel < LOGICAL_GUI_INPUT_LIMIT && \"Invalid Channel\""));
  p->GetInput(8);
  EXPECT_TRUE(asserts.HasExpression("(0 <= Input) && (Input < size)"));
}

TEST_F(ZarnInputTest, ALeftValueAtTheDeadZoneDoesNotWalkAndASlightlyLargerOneDoes) {
  ZarnInputTestZarn* p = MakeCurrent(100.0f);
  p->SetInput(Zarn::kInput_Left, 0.25f);
  p->ProcessInput();
  EXPECT_EQ(p->GetZarnData().m_MoveRequests[2], 0);
  EXPECT_FALSE(p->HasMoved());
  p->SetInput(Zarn::kInput_Left, 0.2501f);
  p->ProcessInput();
  EXPECT_EQ(p->GetZarnData().m_MoveRequests[2], 1);
  EXPECT_EQ(p->GetFacing(), -1);
  EXPECT_TRUE(p->HasMoved());
  EXPECT_FLOAT_EQ(p->GetZarnData().m_Walk.m_SpeedFactor, 0.2501f);
  // Walking the job step takes the creature left.
  const float x0 = p->GetLegacyPosition().x;
  for (int32_t i = 0; i < 30; ++i) {
    p->ProcessInput();
    p->JobStep(static_cast<float>(i) / 60.0f);
  }
  EXPECT_LT(p->GetLegacyPosition().x, x0);
}

// (A creature is current in the hot seat when its team is the computer's,
// or once a placement has made it so.)
TEST_F(ZarnInputTest, DuringTheHotSeatTimeJumpFireAndVehiclePressesAreDroppedButMovementWorks) {
  ZarnInputTestZarn* p = MakeCurrent(100.0f);
  m_pStats->SetInHotSeatTime(true);
  // The dropped presses alone neither act nor end the hot seat.
  for (int32_t iSlot : {Zarn::kInput_JumpPrimary, Zarn::kInput_JumpSecondary, Zarn::kInput_Fire,
                        Zarn::kInput_EnterExit})
    p->PressInput(iSlot);
  p->ProcessInput();
  EXPECT_EQ(p->GetState(), ZarnState_Standing);
  EXPECT_FALSE(p->HasMoved());
  EXPECT_FALSE(m_pStats->IsEndOfHotSeatRequested());
  EXPECT_FALSE(m_pStats->HasPlayerActed());
  for (int32_t iSlot : {Zarn::kInput_JumpPrimary, Zarn::kInput_JumpSecondary, Zarn::kInput_Fire,
                        Zarn::kInput_EnterExit})
    EXPECT_EQ(p->GetInputBlock().m_States[iSlot], 0) << iSlot;
  // A move, with the same presses again, walks and ends the hot seat early.
  for (int32_t iSlot : {Zarn::kInput_JumpPrimary, Zarn::kInput_Fire, Zarn::kInput_EnterExit, Zarn::kInput_Right})
    p->PressInput(iSlot);
  p->ProcessInput();
  EXPECT_EQ(p->GetState(), ZarnState_Standing);
  EXPECT_EQ(p->GetInputBlock().m_States[Zarn::kInput_Fire], 0);
  EXPECT_EQ(p->GetInputBlock().m_States[Zarn::kInput_EnterExit], 0);
  EXPECT_EQ(p->GetZarnData().m_MoveRequests[3], 1);
  EXPECT_TRUE(p->HasMoved());
  EXPECT_TRUE(m_pStats->IsEndOfHotSeatRequested());
  EXPECT_TRUE(m_pStats->HasPlayerActed());
  // After the hot seat a held jump (even pulled back) jumps.
  m_pStats->SetInHotSeatTime(false);
  p->SetInput(Zarn::kInput_JumpPrimary, -1.0f);
  p->ProcessInput();
  EXPECT_EQ(p->GetState(), ZarnState_PreJump);
  EXPECT_EQ(p->GetInputBlock().m_States[Zarn::kInput_JumpPrimary], 0);
}

TEST_F(ZarnInputTest, AtATurnClockOfExactlyZeroNoInputIsReadExceptInMatchType1) {
  ZarnInputTestZarn* p = MakeCurrent(100.0f);
  m_pStats->SetTurnTime(0.0f);
  p->SetInput(Zarn::kInput_Right, 1.0f);
  p->ProcessInput();
  EXPECT_EQ(p->GetZarnData().m_MoveRequests[3], 0);
  matchspec_test::OpenRepairedForEdit();
  MatchSpec::SetType(static_cast<eMatchType>(1));
  MatchSpecDebug::EndHack();
  p->ProcessInput();
  EXPECT_EQ(p->GetZarnData().m_MoveRequests[3], 1);
  MatchSpec::Kill();
}

TEST_F(ZarnInputTest, HostileValuesNeverMakeAWalkOrAJumpOutOfRange) {
  ZarnInputTestZarn* p = MakeCurrent(100.0f);
  const float kBad[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), 1e30f,
                        -1e30f};
  for (float f : kBad) {
    for (int32_t i = 0; i < Zarn::kNumInputs; ++i) p->SetInput(i, f);
    p->ProcessInput();
    p->JobStep(0.0f);
    EXPECT_TRUE(Zarn::IsValidData(p->GetZarnData())) << f;
    EXPECT_LE(std::fabs(p->GetZarnData().m_Walk.m_SpeedFactor), 1.0f) << f;
    EXPECT_LE(std::fabs(p->GetZarnData().m_AftertouchInput), 1.0f) << f;
  }
}

TEST_F(ZarnInputTest, RequestingNothingLeavesTheInterestAndTheMovedFlagAndTheSeaDropsARequest) {
  ZarnInputTestZarn* p = MakeCurrent(100.0f);
  p->Ld().m_ZarnFlags = static_cast<uint8_t>(p->Ld().m_ZarnFlags & ~Zarn::kZarn_Moved);
  const int32_t iInterest = p->GetActivityInterest();
  p->RequestCurrentEquip(Zarn::kEquip_Nothing, true);
  EXPECT_TRUE(p->IsEquipRequestPending());
  EXPECT_FALSE(p->HasMoved());
  EXPECT_EQ(p->GetActivityInterest(), iInterest);
  p->RequestCurrentEquip(3, true);
  EXPECT_TRUE(p->HasMoved());
  // In the sea the request is spent and nothing is taken.
  p->Ld().m_InSea = 1;
  EXPECT_FALSE(p->ServeEquipRequest());
  EXPECT_FALSE(p->IsEquipRequestPending());
  EXPECT_EQ(p->GetCurrentEquip(), Zarn::kEquip_Nothing);
}

TEST_F(ZarnInputTest, OfThreeCratesTouchedInOneTickTwoAreRecordedAndARepeatOnce) {
  ZarnInputTestZarn* p = MakeCurrent(100.0f);
  std::vector<BaseCrate*> crates;
  for (int32_t i = 0; i < 3; ++i) {
    BaseCrate* c = PlaceCrate(600.0f + 300.0f * static_cast<float>(i), -50.0f);
    ASSERT_NE(c, nullptr);
    crates.push_back(c);
  }
  EXPECT_TRUE(p->TouchCrate(crates[0], false, true));
  EXPECT_TRUE(p->TouchCrate(crates[0], false, true));
  EXPECT_EQ(p->GetZarnData().m_TouchedCrateCount, 1);
  EXPECT_TRUE(p->TouchCrate(crates[1], false, true));
  EXPECT_TRUE(p->TouchCrate(crates[2], false, true));
  EXPECT_EQ(p->GetZarnData().m_TouchedCrateCount, 2);
  EXPECT_EQ(p->GetZarnData().m_TouchedCrates[0], crates[0]->GetCollisionID(0));
  EXPECT_EQ(p->GetZarnData().m_TouchedCrates[1], crates[1]->GetCollisionID(0));
  // Recording a touch collects nothing yet.
  for (BaseCrate* c : crates) EXPECT_TRUE(c->IsActive());
  // Not a crate, or a creature that is not current: nothing.
  p->SetIsCurrent(false);
  EXPECT_FALSE(p->TouchCrate(crates[2], false, true));
  p->SetIsCurrent(true);
  // The update collects the two it recorded, and only those.
  p->ServeTouchedCrates();
  EXPECT_EQ(p->GetZarnData().m_TouchedCrateCount, 0);
  EXPECT_EQ(p->GetZarnData().m_TouchedCrates[0], -1);
  EXPECT_FALSE(crates[0]->IsActive());
  EXPECT_FALSE(crates[1]->IsActive());
  EXPECT_TRUE(crates[2]->IsActive());
  // A taken crate is no longer there to touch.
  EXPECT_FALSE(p->TouchCrate(crates[0], false, true));
  for (BaseCrate* c : crates)
    if (c->IsActive()) c->RemoveFromPlay();
}

TEST_F(ZarnInputTest, TheCreatureCarriesOutTheRequestsItsGadgetWritesBack) {
  ZarnInputTestZarn* p = MakeCurrent(100.0f);
  const CollisionVec2 start = p->GetLegacyPosition();
  {
    GadgetParams params;
    p->FillGadgetParams(params);
    EXPECT_TRUE(params.m_OwnerFlags.Get(GadgetParams::kOwner_OnGround));
    EXPECT_FALSE(params.m_OwnerFlags.Get(GadgetParams::kOwner_InSea));
    EXPECT_EQ(params.m_CreatureIndex, p->GetZarnIndex());
    EXPECT_FLOAT_EQ(params.m_PosX, start.x);
    EXPECT_FLOAT_EQ(params.m_PosY, start.y);
    params.m_RequestFlags.Set(3, true);  // facing left
    params.m_OutFacing = 0;
    params.m_RequestFlags.Set(7, true);  // put 30 higher at once
    params.m_RequestFlags.Set(9, true);
    params.m_OutPosX = start.x;
    params.m_OutPosY = start.y - 30.0f;
    params.m_RequestFlags.Set(6, true);  // velocity
    params.m_OutVelX = 1.5f;
    params.m_OutVelY = -2.0f;
    params.m_RequestFlags.Set(5, true);  // and a push on top
    params.m_OutForceX = 0.5f;
    params.m_OutForceY = 0.0f;
    params.m_StateFlags.Set(7, false);  // gravity off
    params.m_RequestFlags.Set(19, true);
    params.m_StateFlags.Set(10, true);  // boosting
    p->ApplyGadgetRequests(params);
  }
  EXPECT_EQ(p->GetFacing(), -1);
  EXPECT_FLOAT_EQ(p->GetLegacyPosition().y, start.y - 30.0f);
  EXPECT_FLOAT_EQ(p->GetVelocity().x, 1.5f + 0.5f / p->GetMass());
  EXPECT_FLOAT_EQ(p->GetVelocity().y, -2.0f);
  EXPECT_FLOAT_EQ(p->GetGravityResponse(), 0.0f);
  EXPECT_TRUE(p->IsJetpackBoosting());
  EXPECT_NE(p->GetGadgetStatus() & (1u << 11), 0u);
  // A tested move into the floor is refused; a spot test answers in bit 10.
  {
    GadgetParams params;
    p->FillGadgetParams(params);
    params.m_RequestFlags.Set(7, true);
    params.m_RequestFlags.Set(8, true);
    params.m_OutPosX = start.x;
    params.m_OutPosY = 110.0f;  // inside the floor
    params.m_RequestFlags.Set(22, true);
    params.m_OutVecX = start.x;
    params.m_OutVecY = start.y - 60.0f;
    p->ApplyGadgetRequests(params);
  }
  EXPECT_FLOAT_EQ(p->GetLegacyPosition().y, start.y - 30.0f);
  EXPECT_NE(p->GetGadgetStatus() & (1u << 5), 0u);
  EXPECT_NE(p->GetGadgetStatus() & (1u << 10), 0u);
  EXPECT_FLOAT_EQ(p->GetGravityResponse(), 1.0f);  // the defaults again
  EXPECT_FALSE(p->IsJetpackBoosting());
  // The turn's end puts the flags back to the record's defaults.
  p->EndTurn();
  EXPECT_EQ(p->GetZarnData().m_GadgetParams.m_InputFlags, GadgetParams().m_InputFlags.m_Bits);
  EXPECT_EQ(p->GetGadgetStatus(), 0u);
}

// A rope swung into a crate: the current creature records the crate for
// pick-up and keeps its swing; any other contact rebounds, reversing the
// velocity scaled by the rope's bounce.
TEST_F(ZarnInputTest, ARopeSwungIntoACrateRecordsItForPickUpInsteadOfRebounding) {
  GameOptions::SetFloat("NinjaRopeBounce", 0.5f);
  struct Case {
    const char* pszWhat;
    bool bCurrent;
    int32_t iOtherType;
    bool bPickedUp;
  };
  for (const Case& c : {Case{"current, crate", true, TaskType_Crate, true},
                        Case{"not current, crate", false, TaskType_Crate, false},
                        Case{"current, not a crate", true, TaskType_Zarn, false}}) {
    SCOPED_TRACE(c.pszWhat);
    const float x = 100.0f + 300.0f * static_cast<float>(m_Zarns.size());
    ZarnInputTestZarn* p = MakeCurrent(x);
    p->SetIsCurrent(c.bCurrent);
    QebPtr<physics_world_test::WorldTestEntity> pBody = new physics_world_test::WorldTestEntity;
    PhysicsEntity* pOther = nullptr;
    if (c.iOtherType == TaskType_Crate) {
      pOther = PlaceCrate(x + 100.0f, -50.0f);
      ASSERT_NE(pOther, nullptr);
    } else {
      pBody->Place(c.iOtherType, CollisionMask_WideBox, x + 100.0f, 50.0f, 0);
      pBody->SetCollisionActive(true);
      pOther = pBody.Get();
    }
    p->SetVelocityXY(3.0f, -4.0f);
    p->Rebound(pOther);
    if (c.bPickedUp) {
      EXPECT_EQ(p->GetZarnData().m_TouchedCrateCount, 1);
      EXPECT_EQ(p->GetZarnData().m_TouchedCrates[0], pOther->GetCollisionID(0));
      EXPECT_FLOAT_EQ(p->GetVelocity().x, 3.0f);
      EXPECT_FLOAT_EQ(p->GetVelocity().y, -4.0f);
    } else {
      EXPECT_EQ(p->GetZarnData().m_TouchedCrateCount, 0);
      EXPECT_FLOAT_EQ(p->GetVelocity().x, -1.5f);
      EXPECT_FLOAT_EQ(p->GetVelocity().y, 2.0f);
    }
    pOther->SetCollisionActive(false);
  }
}

// A gadget's move request names a spot in the legacy frame (y down), where
// the creature's collision lives: the spot is tested there, and the drawn
// position is its mirror (x, -y), as for every legacy body. A spot inside
// the floor is refused although its mirror is open air; a free spot above
// the floor is taken in both frames.
TEST_F(ZarnInputTest, AGadgetsMoveIsTestedAndTakenInTheLegacyFrameAndDrawnAtItsMirror) {
  struct Case {
    const char* pszWhat;
    std::vector<int> bits;  // request bits besides 7 (move)
    bool bTested;           // a blocked spot is refused
  };
  for (const Case& c : {Case{"plain move", {}, true}, Case{"tested move", {8}, true},
                        Case{"forced move", {9}, false}}) {
    SCOPED_TRACE(c.pszWhat);
    ZarnInputTestZarn* p = MakeCurrent(100.0f + 200.0f * static_cast<float>(m_Zarns.size()));
    const CollisionVec2 start = p->GetLegacyPosition();
    const auto Move = [&](float y) {
      GadgetParams params;
      p->FillGadgetParams(params);
      params.m_RequestFlags.Set(7, true);
      for (int iBit : c.bits) params.m_RequestFlags.Set(iBit, true);
      params.m_OutPosX = start.x;
      params.m_OutPosY = y;
      p->ApplyGadgetRequests(params);
    };
    // Into the floor (the floor's top is at y 100).
    ASSERT_TRUE(p->IsBlockedAt(start.x, 110.0f));
    ASSERT_FALSE(p->IsBlockedAt(start.x, -110.0f));
    Move(110.0f);
    if (c.bTested) {
      EXPECT_FLOAT_EQ(p->GetLegacyPosition().y, start.y);
      EXPECT_EQ(p->GetGadgetStatus() & (1u << 11), 0u);
    } else {
      EXPECT_FLOAT_EQ(p->GetLegacyPosition().y, 110.0f);
      EXPECT_FLOAT_EQ(p->GetPosition().y, -110.0f);
    }
    // Free air 40 above the floor's top.
    ASSERT_FALSE(p->IsBlockedAt(start.x, 60.0f));
    Move(60.0f);
    EXPECT_FLOAT_EQ(p->GetLegacyPosition().x, start.x);
    EXPECT_FLOAT_EQ(p->GetLegacyPosition().y, 60.0f);
    EXPECT_FLOAT_EQ(p->GetPosition().x, start.x);
    EXPECT_FLOAT_EQ(p->GetPosition().y, -60.0f);
    EXPECT_NE(p->GetGadgetStatus() & (1u << 11), 0u);
  }
}

}  // namespace
