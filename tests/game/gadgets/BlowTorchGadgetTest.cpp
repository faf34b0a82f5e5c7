// The blow torch: uses and their ends, the advance and what stops it, the
// blocked owner under water, and a bad block.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "GadgetTestSupport.h"
#include "game/equipment/EquipEnum.h"
#include "game/gadgets/AimAngleHelper.h"
#include "game/gadgets/BlowTorchGadget.h"
#include "game/gadgets/GadgetEntityScan.h"
#include "game/gadgets/GadgetMan.h"
#include "game/effects/BaseParticleEffect.h"
#include "game/effects/GibletMan.h"
#include "game/match/BaseTurnStats.h"
#include "game/matchspec/MatchSpec.h"
#include "game/matchspec/MatchSpecDebug.h"
#include "game/world/LandscapeMan.h"
#include "tests/game/effects/EffectsTestSupport.h"
#include "tests/support/MatchSpecSetup.h"
#include "tests/game/world/PhysicsWorldTestSupport.h"

namespace {

using namespace GadgetInputEvents;

class BlowTorchGadgetTest : public gadgettest::GadgetManFixture {
 protected:
  void TearDown() override {
    if (m_pGadget != nullptr && m_pGadget->IsSelected()) m_pGadget->Deselect(&m_Params);
    GadgetManFixture::TearDown();
  }
  void Start(const std::string& strExtra = " NumberOfUses = 1;", float fAim = 90.0f, float fBurnSpeed = 60.0f,
             const char* pszGiblets = "GibletSpawnInterval = 0.0;") {
    m_pDatum = gadgettest::ParseEquip(std::string(kKeys) + pszGiblets + strExtra + " BurnSpeed = " +
                                      std::to_string(fBurnSpeed) + ";");
    ASSERT_TRUE(m_pDatum);
    m_pGadget = static_cast<BlowTorchGadget*>(m_pMan->GetGadget(GadgetMan::kGadget_BlowTorch));
    ASSERT_TRUE(m_pGadget->GetClass()->IsKindOf(&BlowTorchGadget::c_class));
    m_pGadget->SetUp(EquipEnum::kEquip_BlowTorch, m_pDatum.Get());
    m_pGadget->Select(&m_Params);
    m_pMan->GetAimAngleHelper()->SetAimAngle(1, fAim);
  }
  // One tick; the owner follows the velocity request as the creature does.
  void Tick() { gadgettest::TickOwner(*m_pGadget, m_Params, m_bFollow); }
  void Press() {
    gadgettest::Send(kPositive, "ZarnFireWeapon");
    Tick();
  }

  // 60 units a second: 1 unit a tick, for two seconds.
  static constexpr const char* kKeys =
      "CanPunchSelf = false; CanPunchMoving = true; TargetOffset = { x = 10.0; y = 0.0; } "
      "TargetSize = { x = 10.0; y = 10.0; } Duration = 2.0; DebugLines = false; "
      "FixedOffset = false; NumOfPunches = 1; ReleaseSound = \"\"; TorchSound = \"\"; "
      "ShockRangeMax = 15.0; ShockDamageMax = 5.0; PushRangeMax = 15.0; "
      "PushForceMax = 1.0; ";
  QebPtr<QebScript::Datum> m_pDatum;
  BlowTorchGadget* m_pGadget = nullptr;
  bool m_bFollow = true;  // the owner follows the velocity request
  GadgetParams m_Params = gadgettest::StandingParams();
};

TEST_F(BlowTorchGadgetTest, OneUseAdvancesUntilFireIsPressedAgainAndThenCompletesTheTurn) {
  Start();
  Press();
  EXPECT_EQ(m_pGadget->GetTorchState(), BlowTorchGadget::kTorch_FirstBurn);
  EXPECT_EQ(m_pGadget->GetTorchData().m_UsesMade, 1u);
  Tick();
  EXPECT_EQ(m_pGadget->GetTorchState(), BlowTorchGadget::kTorch_Burning);
  for (int i = 0; i < 20; ++i) Tick();
  EXPECT_NEAR(m_Params.m_PosX, 121.0f, 1e-3f);
  EXPECT_FLOAT_EQ(m_Params.m_PosY, 200.0f);
  // Fire while burning ends the use; the last use goes to ending, the next
  // tick is done.
  Press();
  EXPECT_EQ(m_pGadget->GetTorchState(), BlowTorchGadget::kTorch_Ending);
  EXPECT_TRUE(m_Params.m_RequestFlags.Get(6));
  EXPECT_FLOAT_EQ(m_Params.m_OutVelX, 0.0f);
  Tick();
  EXPECT_EQ(m_pGadget->GetTorchState(), BlowTorchGadget::kTorch_Done);
}

TEST_F(BlowTorchGadgetTest, WithTwoUsesTheFirstEndsAtItsDurationAndTheNextMayFollow) {
  Start(" NumberOfUses = 2;");
  Press();
  for (int i = 0; i < 130 && m_pGadget->GetTorchState() != BlowTorchGadget::kTorch_Ready; ++i) Tick();
  EXPECT_EQ(m_pGadget->GetTorchState(), BlowTorchGadget::kTorch_Ready);
  Press();
  EXPECT_EQ(m_pGadget->GetTorchState(), BlowTorchGadget::kTorch_FirstBurn);
  EXPECT_EQ(m_pGadget->GetTorchData().m_UsesMade, 2u);
}

// A use that blasted something counts as the turn's damage: while that is
// still to be shown the ready torch holds its owner (no moves, the turn
// clock stopped, no second use), and the turn ending finishes it; once the
// damage is gone the owner moves again and may use the torch again.
TEST_F(BlowTorchGadgetTest, AfterAUseThatBlastedTheOwnerIsHeldWhileTheTurnsDamageIsPending) {
  QebPtr<BaseTurnStats> pStats = new BaseTurnStats;
  pStats->SetWaterLevel(-5000.0f, false);
  physics_world_test::PhysicsWorld world;
  world.Add(TaskType_Mine, CollisionMask_SmallBox, 125.0f, 200.0f, 0xFFFFFFFFu);
  for (const bool bTurnEnds : {false, true}) {
    SCOPED_TRACE(bTurnEnds ? "the turn ends" : "the damage is shown");
    pStats->SetDamagePending(false);
    m_Params = gadgettest::StandingParams();
    Start(" NumberOfUses = 2;");
    Press();
    for (int i = 0; i < 130 && m_pGadget->GetTorchState() != BlowTorchGadget::kTorch_Ready; ++i) Tick();
    ASSERT_EQ(m_pGadget->GetTorchState(), BlowTorchGadget::kTorch_Ready);
    ASSERT_EQ(m_pGadget->GetTorchData().m_DamageDealt, 1);
    EXPECT_TRUE(pStats->IsDamagePending());
    pStats->SetTurnTimerRunning(true);
    for (int32_t iFlag : {GadgetParams::kInput_MoveA, GadgetParams::kInput_MoveB, GadgetParams::kInput_MoveC})
      m_Params.m_InputFlags.Set(iFlag, true);
    Press();
    EXPECT_EQ(m_pGadget->GetTorchState(), BlowTorchGadget::kTorch_Ready);
    EXPECT_EQ(m_pGadget->GetTorchData().m_UsesMade, 1u);
    EXPECT_FALSE(pStats->IsTurnTimerRunning());
    for (int32_t iFlag : {GadgetParams::kInput_MoveA, GadgetParams::kInput_MoveB, GadgetParams::kInput_MoveC})
      EXPECT_FALSE(m_Params.m_InputFlags.Get(iFlag)) << iFlag;
    if (bTurnEnds) {
      m_Params.m_OwnerFlags.Set(16, true);
      Tick();
      EXPECT_EQ(m_pGadget->GetTorchState(), BlowTorchGadget::kTorch_Ending);
      Tick();
      EXPECT_EQ(m_pGadget->GetTorchState(), BlowTorchGadget::kTorch_Done);
      m_Params.m_OwnerFlags.Set(16, false);
      m_pGadget->Deselect(&m_Params);
      continue;
    }
    pStats->SetDamagePending(false);
    Tick();
    EXPECT_EQ(m_pGadget->GetTorchData().m_DamageDealt, 0);
    EXPECT_TRUE(pStats->IsTurnTimerRunning());
    for (int32_t iFlag : {GadgetParams::kInput_MoveA, GadgetParams::kInput_MoveB, GadgetParams::kInput_MoveC})
      EXPECT_TRUE(m_Params.m_InputFlags.Get(iFlag)) << iFlag;
    Press();
    EXPECT_EQ(m_pGadget->GetTorchState(), BlowTorchGadget::kTorch_FirstBurn);
    EXPECT_EQ(m_pGadget->GetTorchData().m_UsesMade, 2u);
    m_pGadget->Deselect(&m_Params);
  }
  pStats = nullptr;
}

TEST_F(BlowTorchGadgetTest, AVehicleAheadStopsTheAdvanceButIsBlastedEveryTick) {
  physics_world_test::PhysicsWorld world;
  world.Add(TaskType_Vehicle, CollisionMask_SmallBox, 125.0f, 200.0f, 0xFFFFFFFFu);
  world.Add(TaskType_Mine, CollisionMask_SmallBox, 300.0f, 200.0f, 0xFFFFFFFFu);  // out of reach
  Start();
  Press();
  float fLast = m_Params.m_PosX;
  int iStill = 0;
  for (int i = 0; i < 40; ++i) {
    Tick();
    if (m_pGadget->GetLastBlastCount() == 1u) {
      EXPECT_FLOAT_EQ(m_Params.m_PosX, fLast) << i;
      ++iStill;
    }
    fLast = m_Params.m_PosX;
  }
  // It reaches x 105 (centre 115, the vehicle's area edge) and stays there
  // blasting it.
  EXPECT_GT(iStill, 20);
  EXPECT_NEAR(m_Params.m_PosX, 105.0f, 1.0f);
}

int s_BlowTorchTestCrates = 0;       // collected for creature 0, the owner
int s_BlowTorchTestOthersCrates = 0;  // collected for anyone else
void BlowTorchTestCollect(PhysicsEntity*, int32_t iZarn) { ++(iZarn == 0 ? s_BlowTorchTestCrates : s_BlowTorchTestOthersCrates); }

// The torch cuts into a crate in its path: the real one collects it for its
// owner; a thinking player's torch, run through the same crate in its
// simulation, collects nothing of the real match.
TEST_F(BlowTorchGadgetTest, ACrateInThePathIsCollectedForTheOwnerButNeverFromAnAISimulation) {
  physics_world_test::PhysicsWorld world;
  world.Add(TaskType_Crate, CollisionMask_SmallBox, 125.0f, 200.0f, 0xFFFFFFFFu);
  GadgetEntityScan::EntityHooks hooks;
  hooks.pfnCollectCrate = &BlowTorchTestCollect;
  GadgetEntityScan::SetEntityHooks(hooks);
  QebPtr<GadgetMan> pSimMan = new GadgetMan;
  pSimMan->SetSimulationID(3);
  pSimMan->Initialize();
  const struct {
    const char* pszWhat;
    GadgetMan* pMan;
    bool bCollects;
  } cases[] = {{"the match", m_pMan.Get(), true}, {"a simulation", pSimMan.Get(), false}};
  for (const auto& c : cases) {
    s_BlowTorchTestCrates = s_BlowTorchTestOthersCrates = 0;
    m_Params = gadgettest::StandingParams();
    auto* pTorch = static_cast<BlowTorchGadget*>(c.pMan->GetGadget(GadgetMan::kGadget_BlowTorch));
    ASSERT_NE(pTorch, nullptr) << c.pszWhat;
    m_pDatum = gadgettest::ParseEquip(std::string(kKeys) +
                                      "GibletSpawnInterval = 0.0; NumberOfUses = 1; BurnSpeed = 60.0;");
    pTorch->SetUp(EquipEnum::kEquip_BlowTorch, m_pDatum.Get());
    pTorch->Select(&m_Params);
    c.pMan->GetAimAngleHelper()->SetAimAngle(1, 90.0f);
    // The match's torch hears the fire key; a thinking player's is pressed
    // by the player's plan.
    if (c.pMan == m_pMan.Get())
      gadgettest::Send(kPositive, "ZarnFireWeapon");
    else
      pTorch->SetInputValue(BaseGadget::kInput_Fire, 1.0f);
    for (int i = 0; i < 40; ++i) gadgettest::TickOwner(*pTorch, m_Params, true);
    EXPECT_GT(m_Params.m_PosX, 110.0f) << c.pszWhat << ": the torch reached the crate";
    EXPECT_EQ(s_BlowTorchTestCrates > 0, c.bCollects) << c.pszWhat;
    EXPECT_EQ(s_BlowTorchTestOthersCrates, 0) << c.pszWhat;
    pTorch->Deselect(&m_Params);
  }
  GadgetEntityScan::SetEntityHooks(GadgetEntityScan::EntityHooks{});
  pSimMan->OnRemoved();
}

TEST_F(BlowTorchGadgetTest, ItNeverAdvancesOutOfTheWorldOrBelowTheWater) {
  QebPtr<BaseTurnStats> pStats = new BaseTurnStats;
  pStats->SetWaterLevel(-210.0f, false);  // world y -210: landscape 210
  // Aiming straight down from landscape y 200: the torch stops above the
  // water, the owner stays where it is while the torch burns on.
  Start(" NumberOfUses = 1;", 180.0f);
  Press();
  for (int i = 0; i < 30; ++i) Tick();
  EXPECT_EQ(m_pGadget->GetTorchState(), BlowTorchGadget::kTorch_Burning);
  EXPECT_LE(m_Params.m_PosY, 210.0f);
  EXPECT_GT(m_Params.m_PosY, 205.0f);
  const float fY = m_Params.m_PosY;
  Tick();
  EXPECT_FLOAT_EQ(m_Params.m_PosY, fY);
  m_pGadget->Deselect(&m_Params);
  pStats = nullptr;
}

TEST_F(BlowTorchGadgetTest, BlockedUnderWaterTheUseEndsAfterOneTickOrFiveWhenSinkingStraightDown) {
  QebPtr<BaseTurnStats> pStats = new BaseTurnStats;
  pStats->SetWaterLevel(-100.0f, false);  // the owner at landscape y 200 is under water
  struct Case {
    float fBurnSpeed;
    float fSink;  // landscape units a tick
    int iBlockedTicks;
  };
  // Held in place: the first blocked tick ends the use. Sinking straight
  // down (the torch keeps up with its owner, so its centre drops with the
  // same x): five.
  // The owner is held where the test puts it (its moves are refused).
  m_bFollow = false;
  for (const Case& c : {Case{60.0f, 0.0f, 1}, Case{0.6f, 1.0f, 5}}) {
    m_Params = gadgettest::StandingParams();
    Start(" NumberOfUses = 1;", 90.0f, c.fBurnSpeed);
    Press();
    m_Params.m_OwnerFlags.Set(GadgetParams::kOwner_OnGround, false);
    for (int i = 0; i < 2; ++i) {
      m_Params.m_PosY += c.fSink;
      Tick();
    }
    ASSERT_EQ(m_pGadget->GetTorchState(), BlowTorchGadget::kTorch_Burning);
    m_Params.m_OwnerFlags.Set(BlowTorchGadget::kOwner_PositionRefused, true);
    int iTicks = 0;
    while (m_pGadget->GetTorchState() == BlowTorchGadget::kTorch_Burning && iTicks < 20) {
      m_Params.m_PosY += c.fSink;
      m_Params.m_VelY = c.fSink;
      Tick();
      ++iTicks;
    }
    EXPECT_EQ(m_pGadget->GetTorchState(), BlowTorchGadget::kTorch_Ending) << c.fSink;
    EXPECT_EQ(iTicks, c.iBlockedTicks) << c.fSink;
    // The owner's velocity is turned back as the use ends.
    EXPECT_TRUE(m_Params.m_RequestFlags.Get(7));
    m_pGadget->Deselect(&m_Params);
  }
  pStats = nullptr;
}

TEST_F(BlowTorchGadgetTest, TheCutThrowsLandGibletsAwayFromTheTorchOncePerInterval) {
  QebPtr<GibletMan> pGiblets = new GibletMan;
  QebPtr<LandscapeMan> pLand = new LandscapeMan;
  struct Case {
    float fAim;      // 90 right, 180 straight down
    float fDirX, fDirY;  // the unit direction from the torch to the cut (landscape)
  };
  for (const Case& c : {Case{90.0f, 1.0f, 0.0f}, Case{180.0f, 0.0f, 1.0f}}) {
    m_Params = gadgettest::StandingParams();
    m_pGadget = nullptr;
    Start(" NumberOfUses = 1;", c.fAim, 60.0f,
          "GibletSpawnInterval = 0.25; GibletVelocityScale = 3.0; GibletFrequencyScale = 2.0; ");
    m_Params.m_Input.m_Facing = 1;
    Press();
    // One second of burning at 60 ticks a second: a burst on the first
    // burning tick, then one every quarter second.
    for (int i = 0; i < 59; ++i) Tick();
    const std::vector<GibletSpawnRequest> queue = pGiblets->CopyQueue();
    EXPECT_EQ(queue.size(), 4u) << c.fAim;
    for (const GibletSpawnRequest& r : queue) {
      EXPECT_STREQ(r.m_szPoolName, pLand->GetGibletSetName().c_str());
      EXPECT_NEAR(r.m_Direction[0], 3.0f * c.fDirX, 1e-2f) << c.fAim;
      EXPECT_NEAR(r.m_Direction[1], 3.0f * c.fDirY, 1e-2f) << c.fAim;
      EXPECT_FLOAT_EQ(r.m_Scale, 2.0f);
    }
    // Each burst starts at the cut: ten units ahead of where the torch was.
    if (!queue.empty() && c.fAim == 90.0f) {
      EXPECT_NEAR(queue[0].m_Position[0], 101.0f + 10.0f, 1.5f);
      EXPECT_NEAR(queue[0].m_Position[1], 200.0f, 1e-3f);
    }
    pGiblets->ProcessSpawnRequests();
    m_pGadget->Deselect(&m_Params);
  }
  // Without an interval nothing is thrown.
  m_Params = gadgettest::StandingParams();
  Start();
  Press();
  for (int i = 0; i < 30; ++i) Tick();
  EXPECT_EQ(pGiblets->GetQueuedCount(), 0u);
  m_pGadget->Deselect(&m_Params);
  pLand = nullptr;
  pGiblets = nullptr;
}

// The flame is part of the logical data, except over the network, where the
// devices need not agree on it.
TEST_F(BlowTorchGadgetTest, TheFlameIsLeftOutOfTheLogicalDataOnlyInANetworkGame) {
  effectstest::ScopedLibrary library;
  const effectstest::Catalogue catalogue = {{"Trail.txt", "File = trail.xml\n"}};
  effectstest::EffectsTree tree(catalogue);
  for (bool bNetwork : {false, true}) {
    matchspec_test::OpenRepairedForEdit();
    MatchSpec::SetIsNetworkGame(bNetwork);
    MatchSpecDebug::EndHack();
    m_Params = gadgettest::StandingParams();
    Start(" NumberOfUses = 1; TrailEffect = \"Trail\";");
    Press();
    Tick();
    tree.Tick(false);
    const int32_t h = m_pGadget->GetLogicalData().m_TrailHandle;
    ASSERT_GE(h, 0) << bNetwork;
    ASSERT_NE(tree.Effects().GetEffect(h), nullptr);
    EXPECT_EQ(tree.Effects().GetEffect(h)->HasLogicalData(), !bNetwork);
    m_pGadget->Deselect(&m_Params);
    tree.Tick(false);
    MatchSpec::Kill();
  }
}

TEST_F(BlowTorchGadgetTest, ABadTorchBlockIsRefusedWhole) {
  Start();
  gadgettest::ExpectRefusedWhole(*m_pGadget,
                                 {{0, 5},
                                  {offsetof(BlowTorchGadget::TorchData, m_UsesMade), 9},
                                  {offsetof(BlowTorchGadget::TorchData, m_PosY), 0x7FC00000},
                                  {offsetof(BlowTorchGadget::TorchData, m_Blocked), 2},
                                  {BlowTorchGadget::kOwnDataSize, -2}},
                                 [&] {
                                   gadgettest::Send(kPositive, "ZarnFireWeapon");
                                   Tick();
                                   Tick();
                                 });
}

}  // namespace
