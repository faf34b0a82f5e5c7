// The parachute and the balloon: opening by hand and by the fall, steering
// and the rising pull, what closes the canopy, and its block.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "GadgetTestSupport.h"
#include "game/app/GameOptions.h"
#include "game/equipment/EquipEnum.h"
#include "game/gadgets/GadgetEntityScan.h"
#include "game/gadgets/ParachuteGadget.h"
#include "game/match/BaseTurnStats.h"
#include "game/world/PhysicsMan.h"

namespace {

using namespace GadgetInputEvents;

// Drives the parachute and the balloon, which share one gadget class, with a turn clock and a main
// physics manager behind them. Tests set the owner's flags, speed and steering in m_Params, tick,
// and read forces and flags back from the same object.
class ParachuteGadgetTest : public gadgettest::GadgetManFixture {
 protected:
  void SetUp() override {
    GadgetManFixture::SetUp();
    m_pStats = new BaseTurnStats;
    m_pStats->SetTurnTime(30.0f);
    GameOptions::Create();
    // Set after Create, which would wipe it, and before the physics manager is initialised, since
    // that is when it takes the gravity.
    GameOptions::SetFloat("WorldGravity", 0.25f);
    m_pPhysics = new PhysicsMan;
    m_pPhysics->Initialize();
    PhysicsMan::SetMainInstance(m_pPhysics.Get());
  }
  void TearDown() override {
    // The canopy is put away while the physics and the turn stats are still there.
    if (m_pGadget != nullptr && m_pGadget->IsSelected()) m_pGadget->Deselect(&m_Params);
    m_pPhysics = nullptr;
    m_pStats = nullptr;
    GameOptions::Create();  // the options this test set go with it
    GadgetManFixture::TearDown();
  }
  // bFalls picks the data, the gadget slot and the equipment kind together; the three have to
  // agree. True gives the parachute, false the balloon that rises.
  void Start(bool bFalls) {
    m_pDatum = gadgettest::ParseEquip(
        std::string("Falls = ") + (bFalls ? "true" : "false") +
        "; ParachuteControl = 1.0; ParachuteUpControl = 1.0; ParachuteDownControl = 0.5; ParachuteDrag = "
        "0.9; "
        "ParachuteWindFactor = 0.5; AutoDeployFallSpeed = 3.0; RiseSpeed = 2.0; OpenSound = \"\"; "
        "CloseSound = \"\"; OnCompletion = \"Nothing\";");
    ASSERT_TRUE(m_pDatum);
    m_pGadget = static_cast<ParachuteGadget*>(
        m_pMan->GetGadget(bFalls ? GadgetMan::kGadget_Parachute : GadgetMan::kGadget_Balloon));
    ASSERT_TRUE(m_pGadget->GetClass()->IsKindOf(&ParachuteGadget::c_class));
    m_pGadget->SetUp(bFalls ? EquipEnum::kEquip_Parachute : EquipEnum::kEquip_Balloon, m_pDatum.Get());
    m_pGadget->Select(&m_Params);
  }
  // Advances 1/60 s. Output is cleared before the update and input after it, so a press sent just
  // before reaches the gadget and the forces read afterwards are this tick's own.
  void Tick() {
    m_Params.m_Time += 1.0f / 60.0f;
    m_Params.ResetOutput();
    m_pGadget->UpdateGadget(m_Params);
    gadgettest::Send(kClear, nullptr, 0.0f);
  }
  void PressFire() {
    gadgettest::Send(kPositive, "ZarnFireWeapon");
    Tick();
  }
  // Replaces all the owner's flags, so the on-ground bit goes too. Tests that want ground or sea
  // add that bit afterwards.
  void InAir() { m_Params.m_OwnerFlags.m_Bits = 1u << GadgetParams::kOwner_FirePermitted; }
  // The slots run left, right, up, down; the table of steering cases relies on the same order.
  void Steer(float fLeft, float fRight, float fUp, float fDown) {
    m_Params.m_OwnerValues[0] = fLeft, m_Params.m_OwnerValues[1] = fRight;
    m_Params.m_OwnerValues[2] = fUp, m_Params.m_OwnerValues[3] = fDown;
  }
  // Must match the WorldGravity set in SetUp, as the expected forces are worked out from it.
  static constexpr float G = 0.25f;

  QebPtr<BaseTurnStats> m_pStats;
  QebPtr<PhysicsMan> m_pPhysics;
  QebPtr<QebScript::Datum> m_pDatum;
  ParachuteGadget* m_pGadget = nullptr;
  GadgetParams m_Params = gadgettest::StandingParams();
};

TEST_F(ParachuteGadgetTest, AFallingCanopyCannotBeOpenedOnTheGroundButARisingOneCan) {
  Start(true);
  PressFire();
  EXPECT_EQ(m_pGadget->GetState(), ParachuteGadget::kParachuteState_Closed);
  EXPECT_EQ(m_pGadget->GetDeploymentCount(), 0u);
  // A refused press is used up, not kept, so leaving the ground later does not open the canopy
  // without a new one.
  EXPECT_EQ(m_pGadget->GetInputState(BaseGadget::kInput_Fire), 0);  // the press is spent
  InAir();
  PressFire();
  EXPECT_EQ(m_pGadget->GetState(), ParachuteGadget::kParachuteState_Open);
  EXPECT_EQ(m_pGadget->GetDeploymentCount(), 1u);
  EXPECT_EQ(m_pGadget->GetParachuteData().m_OpenSoundPending, 1);

  // Start is about to point m_pGadget at the balloon, and TearDown deselects only the gadget it
  // points at. Fresh parameters put the owner back on the ground.
  m_pGadget->Deselect(&m_Params);
  m_Params = gadgettest::StandingParams();
  Start(false);
  PressFire();
  EXPECT_EQ(m_pGadget->GetState(), ParachuteGadget::kParachuteState_Open);
  // A rising canopy does not close on the ground; with no input it pulls
  // up with G x rise speed, with full up input twice that.
  Tick();
  EXPECT_EQ(m_pGadget->GetState(), ParachuteGadget::kParachuteState_Open);
  // Up is negative: 0.25 x 2 gives -0.5 with no input, and full up input makes it -1.0.
  EXPECT_FLOAT_EQ(m_Params.m_OutForceY, -G * 2.0f);
  Steer(0.0f, 0.0f, 1.0f, 0.0f);
  Tick();
  EXPECT_FLOAT_EQ(m_Params.m_OutForceY, -2.0f * G * 2.0f);
}

// The physics of the AI's simulation with id 3, as its manager answers.
PhysicsMan* s_pParachuteTestSimPhysics = nullptr;
// The hook is a plain function pointer, so the manager it answers with is kept in a static. The 3
// has to match the number given to both managers in the test.
PhysicsMan* ParachuteTestSimPhysics(int32_t iSimID) { return iSimID == 3 ? s_pParachuteTestSimPhysics : nullptr; }

// A thinking player's canopy pulls with its own simulation's gravity (here
// twice the match's), never the match's; with no simulation to answer for
// it, it takes nothing of the match either.
TEST_F(ParachuteGadgetTest, AThinkingPlayersCanopyPullsWithItsOwnSimulationsGravity) {
  // The match's physics took 0.25 when SetUp initialised it and keeps it; only the manager
  // initialised below gets 0.5. That tells the sources apart: the simulation gives -0.5 x 2 =
  // -1.0, the match would give -0.5, and no manager gives 0.
  GameOptions::SetFloat("WorldGravity", 2.0f * G);
  QebPtr<PhysicsMan> pSimPhysics = new PhysicsMan;
  pSimPhysics->Initialize();
  pSimPhysics->SetSimulationID(3);
  s_pParachuteTestSimPhysics = pSimPhysics.Get();
  QebPtr<GadgetMan> pSimMan = new GadgetMan;
  pSimMan->SetSimulationID(3);
  pSimMan->Initialize();
  m_pDatum = gadgettest::ParseEquip(
      "Falls = false; ParachuteControl = 1.0; ParachuteUpControl = 1.0; ParachuteDownControl = 0.5; "
      "ParachuteDrag = 0.9; ParachuteWindFactor = 0.5; AutoDeployFallSpeed = 3.0; RiseSpeed = 2.0; OpenSound = "
      "\"\"; CloseSound = \"\"; OnCompletion = \"Nothing\";");
  ASSERT_TRUE(m_pDatum);
  const struct {
    const char* pszWhat;
    bool bSimulationManager;
    float fForceY;
  } kCases[] = {{"its simulation answers", true, -2.0f * G * 2.0f}, {"no simulation manager", false, 0.0f}};
  for (const auto& c : kCases) {
    // Fresh hooks for each case, so the second one does not inherit the first one's physics
    // manager.
    GadgetEntityScan::SimulationHooks hooks;
    if (c.bSimulationManager) hooks.pfnPhysicsMan = &ParachuteTestSimPhysics;
    GadgetEntityScan::SetSimulationHooks(hooks);
    auto* pCanopy = static_cast<ParachuteGadget*>(pSimMan->GetGadget(GadgetMan::kGadget_Balloon));
    ASSERT_NE(pCanopy, nullptr);
    EXPECT_EQ(pCanopy->GetOwnerPhysicsMan(), c.bSimulationManager ? pSimPhysics.Get() : nullptr) << c.pszWhat;
    GadgetParams params = gadgettest::StandingParams();
    pCanopy->SetUp(EquipEnum::kEquip_Balloon, m_pDatum.Get());
    pCanopy->Select(&params);
    // The player's plan presses fire, then lets go.
    pCanopy->SetInputValue(BaseGadget::kInput_Fire, 1.0f);
    // The first pass sees the press and opens the canopy; the second, with fire let go, runs it
    // open, and its force is the one checked.
    for (int i = 0; i < 2; ++i) {
      params.m_Time += 1.0f / 60.0f;
      params.ResetOutput();
      pCanopy->UpdateGadget(params);
      pCanopy->SetInputZero(BaseGadget::kInput_Fire);
    }
    EXPECT_EQ(pCanopy->GetState(), ParachuteGadget::kParachuteState_Open) << c.pszWhat;
    EXPECT_FLOAT_EQ(params.m_OutForceY, c.fForceY) << c.pszWhat;
    // The parameters live only for this round, and the next one sets up the same gadget again.
    pCanopy->Deselect(&params);
  }
  // The hook goes before the static it reads is cleared and before the local physics manager ends,
  // so later tests cannot reach either.
  GadgetEntityScan::SetSimulationHooks({});
  s_pParachuteTestSimPhysics = nullptr;
  pSimMan->OnRemoved();
}

TEST_F(ParachuteGadgetTest, OffTheGroundItOpensByItselfAboveTheAutoDeploySpeed) {
  Start(true);
  InAir();
  m_Params.m_VelY = 3.0f;  // equal: not above
  Tick();
  EXPECT_EQ(m_pGadget->GetState(), ParachuteGadget::kParachuteState_Closed);
  // Falling speed is positive. Equal to AutoDeployFallSpeed stays closed, 3.5 against 3.0 opens
  // without a press.
  m_Params.m_VelY = 3.5f;
  Tick();
  EXPECT_EQ(m_pGadget->GetState(), ParachuteGadget::kParachuteState_Open);
  // The tick that opens the canopy is followed by one that begins open, and the flags and factors
  // are read from that one.
  Tick();
  EXPECT_TRUE(m_Params.m_RequestFlags.Get(27));
  EXPECT_TRUE(m_Params.m_StateFlags.Get(8));
  EXPECT_TRUE(m_Params.m_RequestFlags.Get(0));
  // These are ParachuteDrag and ParachuteWindFactor from the data; once the canopy is done they go
  // back to 1 and 0.
  EXPECT_FLOAT_EQ(m_Params.m_OutVecX, 0.9f);
  EXPECT_FLOAT_EQ(m_Params.m_OutVecY, 0.5f);
  // Landing closes it.
  m_Params.m_OwnerFlags.m_Bits |= 1u << GadgetParams::kOwner_OnGround;
  Tick();
  EXPECT_EQ(m_pGadget->GetState(), ParachuteGadget::kParachuteState_Closing);
  // Closing lasts one tick of its own before the canopy counts as done.
  Tick();
  EXPECT_EQ(m_pGadget->GetState(), ParachuteGadget::kParachuteState_Done);
  EXPECT_EQ(m_Params.m_OutVecX, 1.0f);
  EXPECT_EQ(m_Params.m_OutVecY, 0.0f);
}

TEST_F(ParachuteGadgetTest, OpposingInputsCancelAndSteeringFollowsTheControls) {
  Start(true);
  InAir();
  PressFire();
  ASSERT_EQ(m_pGadget->GetState(), ParachuteGadget::kParachuteState_Open);
  struct Case {
    float afIn[4];
    float fForceX, fForceY;
  };
  // With G at 0.25, right 0.8 gives 0.5 x 0.25 x 0.8 = 0.1, and full down gives 0.125. An input of
  // 0.25 gives nothing, while 0.6 counts in full, with no threshold taken off it.
  const Case kCases[] = {{{1.0f, 1.0f, 1.0f, 1.0f}, 0.0f, 0.0f},
                         {{0.0f, 0.8f, 0.0f, 0.0f}, 0.5f * G * 0.8f, 0.0f},
                         {{0.6f, 0.0f, 0.0f, 1.0f}, -0.5f * G * 0.6f, 0.5f * G},
                         {{0.0f, 0.0f, 0.9f, 0.0f}, 0.0f, -0.9f * G},
                         {{0.25f, 0.0f, 0.0f, 0.0f}, 0.0f, 0.0f}};
  // One canopy stays open through all the rows, so a force carried over from the row before would
  // show.
  for (const Case& c : kCases) {
    Steer(c.afIn[0], c.afIn[1], c.afIn[2], c.afIn[3]);
    Tick();
    EXPECT_FLOAT_EQ(m_Params.m_OutForceX, c.fForceX) << c.afIn[0] << c.afIn[1] << c.afIn[2] << c.afIn[3];
    EXPECT_FLOAT_EQ(m_Params.m_OutForceY, c.fForceY) << c.afIn[0] << c.afIn[1] << c.afIn[2] << c.afIn[3];
  }
}

TEST_F(ParachuteGadgetTest, TheSeaClosesItInAnyStateAndABadBlockIsRefusedWhole) {
  Start(true);
  InAir();
  m_Params.m_OwnerFlags.m_Bits |= 1u << GadgetParams::kOwner_InSea;
  // The canopy was never opened, yet one tick in the sea takes it from closed straight to done,
  // without the closing state a landing goes through.
  Tick();
  EXPECT_EQ(m_pGadget->GetState(), ParachuteGadget::kParachuteState_Done);
  Tick();
  EXPECT_EQ(m_pGadget->GetState(), ParachuteGadget::kParachuteState_Done);
  EXPECT_TRUE(m_Params.m_RequestFlags.Get(0));  // the closing work ran again
  const uint32_t kState = offsetof(ParachuteGadget::ParachuteData, m_State);
  const uint32_t kFalls = offsetof(ParachuteGadget::ParachuteData, m_Falls);
  // The states -1 and 4 lie on either side of the valid ones, and the falls field is a yes or no,
  // so 2 is refused.
  gadgettest::ExpectRefusedWhole(*m_pGadget, {{kState, 4}, {kState, -1}, {kFalls, 2}}, [&] { Tick(); });
}

}  // namespace
