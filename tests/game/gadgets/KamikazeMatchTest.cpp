// The kamikaze in a headless match of the program's round: the input feed
// aims level and fires; the flight gouges the land along its path, blasts
// an enemy in its way, and the creature dies with its own explosion. Two
// runs give the same checksum of the whole tree on every tick. A wall of
// the baked land-state grid across the path ends the flight early only
// when its cells are indestructible, or with the indestructible-land option.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "GadgetMatchLand.h"
#include "GadgetTestSupport.h"
#include "game/effects/EffectsMan.h"
#include "game/render/PostEffectDesc.h"
#include "common/worldsystem/WS_BakedLayer.h"
#include "common/worldsystem/WS_Baker.h"
#include "common/worldsystem/WS_BakingStates.h"
#include "common/worldsystem/WS_System.h"
#include "game/app/GameOptions.h"
#include "game/creatures/Zarn.h"
#include "game/creatures/ZarnMan.h"
#include "game/creatures/ZarnPoser.h"
#include "game/equipment/EquipEnum.h"
#include "game/equipment/ExplosionMan.h"
#include "game/gadgets/AimAngleHelper.h"
#include "game/gadgets/GadgetMan.h"
#include "game/gadgets/KamikazeGadget.h"
#include "game/match/TurnLogic.h"
#include "game/world/CollisionMasks.h"
#include "game/world/LandscapeCollisionMask.h"
#include "tests/common/worldsystem/WS_BakedTestSupport.h"
#include "tests/game/match/MatchFlowTestSupport.h"

namespace {

using namespace GadgetInputEvents;
using namespace matchflow_test;

struct KamikazeMatchResult {
  std::vector<uint32_t> sums;
  uint32_t uGouges = 0;
  int32_t iEnemyHealthBefore = 0;
  int32_t iEnemyHealthAfter = 0;
  // Where the flight ended, along its direction from the flyer's start.
  float fEndAlong = 0.0f;
};

// What stands across the flight's path, 200 to 216 units ahead, in the
// baked land-state grid.
enum class KamikazeWall { kNone, kLand, kIndestructible };

class KamikazeMatchTest : public gadgettest::LandMatchTest {
 protected:
  // One slab of land whose top is at world y kTop.
  void BuildLand() { BuildSlab(3000.0f); }
  void TearDown() override {
    ClearBakedGrid();
    gadgettest::LandMatchTest::TearDown();
    // A world system this test set up for its baked layer goes with it.
    if (m_bWorldInitialised) WS_System::DestroyInstance();
  }
  static void ClearBakedGrid() {
    if (WS_System* pWorld = WS_System::PeekInstance(); pWorld != nullptr && pWorld->GetBaker() != nullptr) {
      pWorld->GetBaker()->GetStates().Clear();
      if (WS_BakedLayer* pMid = pWorld->GetBaker()->GetBakedLayer(WS_BakedLayer::WS_BAKEDLAYER_MID))
        pMid->GetGrid().Clear();
    }
  }
  // The wall as a loaded baked world gives it: the world system set up as
  // the program's (with its baker), a middle layer over the whole area and
  // the wall's cells in the land-state grid.
  void BuildWall(KamikazeWall eWall, float fSide) {
    if (eWall == KamikazeWall::kNone) return;
    bool bSetUp = false;
    WS_BakingStates* pStates = bakedtest::PrepareBakedGrid(&bSetUp);
    m_bWorldInitialised = m_bWorldInitialised || bSetUp;
    ASSERT_NE(pStates, nullptr);
    WS_BakingStates& states = *pStates;
    for (int32_t i = 200; i < 216; ++i)
      for (int32_t y = static_cast<int32_t>(kTop); y < static_cast<int32_t>(kTop) + 80; ++y)
        states.SetCell(static_cast<uint32_t>(static_cast<int32_t>(fSide) * i + 4096), static_cast<uint32_t>(y + 2048),
                       true, eWall == KamikazeWall::kIndestructible, 0);
  }
  // The round of two teams of two standing on the slab.
  void StartRound(bool bIndestructibleLand) {
    gadgettest::PrepareOnce();
    gadgettest::StartMatchRun();
    ClearBakedGrid();
    if (bIndestructibleLand) GameOptions::SetBool("AllIndestructableLand", true);
    SpecOptions o;
    o.uTurnTimeSecs = 60;
    o.uZarnsPerTeam = 2;
    Start(o);
    BuildLand();
    gadgettest::StandZarnsInARow(-2000.0f, 100.0f, kTop);
  }
  // With bSums, the tree's checksum after every tick, for a comparison of
  // two runs (a snapshot of the whole tree a tick: kept only where read).
  KamikazeMatchResult Run(KamikazeWall eWall = KamikazeWall::kNone, bool bIndestructibleLand = false,
                          bool bSums = false) {
    KamikazeMatchResult result;
    StartRound(bIndestructibleLand);
    const auto tick = [&] {
      m_pHarness->Tick();
      if (bSums) result.sums.push_back(m_pHarness->TreeChecksum());
    };
    const auto until = [&](const std::function<bool()>& done, int iBudget) {
      for (int i = 0; i < iBudget && !done(); ++i) tick();
      return done();
    };
    ZarnMan* pZarns = ZarnMan::GetInstance();
    EXPECT_TRUE(until([&] { return Turn()->GetMainState() == TurnLogic::kMainState_InTurn; }, 3000));
    Zarn* pFlyer = pZarns->GetCurrentZarnEntity();
    EXPECT_NE(pFlyer, nullptr);
    if (pFlyer == nullptr) return result;
    // An enemy stands in the flight's path, 450 units ahead of the flyer at
    // its height: the flight (360 units of it before its end) reaches it
    // after its end, blasts it and stops there.
    Zarn* pEnemy = nullptr;
    for (int32_t i = 0; i < pZarns->GetNumZarns() && pEnemy == nullptr; ++i) {
      Zarn* p = pZarns->GetZarnEntity(i);
      if (p != nullptr && p->GetTeamIndex() != pFlyer->GetTeamIndex()) pEnemy = p;
    }
    EXPECT_NE(pEnemy, nullptr);
    if (pEnemy == nullptr) return result;
    const float fSide = pFlyer->GetFacing() < 0 ? -1.0f : 1.0f;
    pFlyer->SetLegacyPositionXY(0.0f, -kTop - 20.0f);
    pEnemy->SetLegacyPositionXY(450.0f * fSide, -kTop - 20.0f);
    BuildWall(eWall, fSide);
    for (int i = 0; i < 60; ++i) tick();
    result.iEnemyHealthBefore = pEnemy->GetHealth();

    EXPECT_TRUE(pFlyer->RequestAndServeEquip(EquipEnum::kEquip_Kamikaze));
    GadgetMan* pGadgets = GadgetMan::GetInstance();
    auto* pKamikaze = static_cast<KamikazeGadget*>(pGadgets->GetCurrentGadget());
    EXPECT_TRUE(pKamikaze->GetClass()->IsKindOf(&KamikazeGadget::c_class));
    tick();
    // Level (the angle is given as for a creature facing right).
    pGadgets->GetAimAngleHelper()->SetAimAngle(1, 90.0f);
    gadgettest::Send(kPositive, "ZarnFireWeapon");
    tick();
    gadgettest::Send(kZero, "ZarnFireWeapon", 0.0f);
    EXPECT_EQ(pKamikaze->GetKamikazeState(), KamikazeGadget::kKamikaze_Flying);
    // In flight the whole body is turned along the aim (a quarter turn for
    // a level flight) ...
    const ZarnPoser* pPoser = pFlyer->GetPoser();
    EXPECT_NE(pPoser, nullptr);
    EXPECT_TRUE(until([&] { return pKamikaze->GetKamikazeData().m_TickCounter > 2; }, 120));
    // The game's own data gives the flight its flame trail and its flash.
    const int32_t iTrail = pKamikaze->GetLogicalData().m_TrailHandle;
    EXPECT_GE(iTrail, 0);
    EXPECT_NE(EffectsMan::GetInstance()->GetEffect(iTrail), nullptr);
    EXPECT_EQ(pKamikaze->GetScreenEffects()[0].m_Type, kPostEffect_Vivid);
    EXPECT_EQ(pKamikaze->GetScreenEffects()[0].m_Style, kPostEffectStyle_Flash);
    const float fBody = pKamikaze->GetKamikazeData().m_BodyRotation;
    EXPECT_NEAR(std::fabs(fBody), 3.1415927f / 2.0f, 1e-4f);
    if (pPoser != nullptr) {
      EXPECT_EQ(pPoser->GetData().m_MeshRot[0], 0.0f);
      EXPECT_EQ(pPoser->GetData().m_MeshRot[2], fBody);
    }
    EXPECT_TRUE(until([&] { return pKamikaze->GetKamikazeState() == KamikazeGadget::kKamikaze_Done; }, 600));
    // ... and stands upright again when the flight ends.
    if (pPoser != nullptr) {
      EXPECT_EQ(pPoser->GetData().m_MeshRot[2], 0.0f);
    }
    EXPECT_EQ(pKamikaze->GetLogicalData().m_TrailHandle, -1);
    result.uGouges = pKamikaze->GetGougeCount();
    result.fEndAlong = pKamikaze->GetKamikazeData().m_PosX * fSide;
    EXPECT_EQ(pFlyer->GetHealth(), 0);
    EXPECT_EQ(pFlyer->GetState(), ZarnState_Dead);
    // The blast is the enemy's damage of this turn, taken in its damage
    // phase.
    result.iEnemyHealthAfter = pEnemy->GetHealth() - pEnemy->GetTotalPendingDamage();
    for (int i = 0; i < 120; ++i) tick();
    return result;
  }
  bool m_bWorldInitialised = false;
  TurnLogic* Turn() const { return static_cast<TurnLogic*>(m_pRound->GetTurnLogic()); }
};

TEST_F(KamikazeMatchTest, TheFeedFliesAKamikazeThatGougesBlastsAnEnemyAndDiesAndTwoRunsMatchTickByTick) {
  const KamikazeMatchResult first = Run(KamikazeWall::kNone, false, true);
  EXPECT_GT(first.uGouges, 50u);
  // The flight stopped at the enemy, not at the world's edge.
  EXPECT_NEAR(first.fEndAlong, 420.0f, 4.0f);
  EXPECT_LT(first.iEnemyHealthAfter, first.iEnemyHealthBefore);
  OpenRoundTest::TearDown();
  const KamikazeMatchResult second = Run(KamikazeWall::kNone, false, true);
  gadgettest::ExpectSameTicks(first.sums, second.sums);
  EXPECT_EQ(first.uGouges, second.uGouges);
}

TEST_F(KamikazeMatchTest, LandEndsTheFlightEarlyOnlyOnIndestructibleCellsOrWithTheIndestructibleLandOption) {
  struct Case {
    const char* pszName;
    KamikazeWall eWall;
    bool bOption;
    bool bStopsAtTheWall;
  };
  const Case kCases[] = {
      {"a wall of plain land is flown through", KamikazeWall::kLand, false, false},
      {"indestructible cells end the flight", KamikazeWall::kIndestructible, false, true},
      {"with the option plain land ends it", KamikazeWall::kLand, true, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.pszName);
    const KamikazeMatchResult r = Run(c.eWall, c.bOption);
    if (c.bStopsAtTheWall) {
      // Before the wall's far side, long before the flight's end (360).
      EXPECT_GT(r.fEndAlong, 100.0f);
      EXPECT_LT(r.fEndAlong, 216.0f);
      EXPECT_EQ(r.iEnemyHealthAfter, r.iEnemyHealthBefore);
    } else {
      EXPECT_NEAR(r.fEndAlong, 420.0f, 4.0f);
      EXPECT_LT(r.iEnemyHealthAfter, r.iEnemyHealthBefore);
    }
    ClearBakedGrid();
    OpenRoundTest::TearDown();
  }
}

// A thinking computer player tries the kamikaze in a simulation of its own:
// the flight ends, but the real creature it stands for lives on.
TEST_F(KamikazeMatchTest, AThinkingPlayersKamikazeEndsWithoutKillingTheRealCreature) {
  StartRound(false);
  ASSERT_TRUE(TickUntil([&] { return Turn()->GetMainState() == TurnLogic::kMainState_InTurn; }, 3000));
  Zarn* pFlyer = ZarnMan::GetInstance()->GetCurrentZarnEntity();
  ASSERT_NE(pFlyer, nullptr);
  const int32_t iHealth = pFlyer->GetHealth();
  ASSERT_GT(iHealth, 0);

  QebPtr<GadgetMan> pSimMan = new GadgetMan;
  pSimMan->SetSimulationID(3);
  pSimMan->Initialize();
  auto* pSim = static_cast<KamikazeGadget*>(pSimMan->GetGadget(GadgetMan::kGadget_Kamikaze));
  ASSERT_NE(pSim, nullptr);
  const QebPtr<QebScript::Datum> pDatum = gadgettest::ParseEquip(
      "CanPunchSelf = false; CanPunchMoving = true; TargetOffset = { x = 10.0; y = 0.0; } "
      "TargetSize = { x = 20.0; y = 20.0; } PrePunchLength = 0.0; Duration = 0.25; BurnSpeed = 240.0; "
      "VehicleStopAngle = 30.0; DebugLines = false; FixedOffset = false; NumOfPunches = 1; ");
  ASSERT_TRUE(pDatum);
  pSim->SetUp(EquipEnum::kEquip_Kamikaze, pDatum.Get());
  GadgetParams params = gadgettest::StandingParams();
  params.m_CreatureIndex = pFlyer->GetZarnIndex();
  params.m_OwnerFlags.Set(GadgetParams::kOwner_OnGround, false);
  pSim->Select(&params);
  // A simulation's gadget joins no input tree: the player presses for it.
  ASSERT_TRUE(pSim->SetInputValue(BaseGadget::kInput_Fire, 1.0f));
  gadgettest::TickOwner(*pSim, params, true);
  pSim->SetInputZero(BaseGadget::kInput_Fire);
  ASSERT_EQ(pSim->GetKamikazeState(), KamikazeGadget::kKamikaze_Flying);
  for (int i = 0; i < 3000 && pSim->GetKamikazeState() != KamikazeGadget::kKamikaze_Done; ++i)
    gadgettest::TickOwner(*pSim, params, true);
  EXPECT_EQ(pSim->GetKamikazeState(), KamikazeGadget::kKamikaze_Done);
  m_pHarness->Tick();
  EXPECT_EQ(pFlyer->GetHealth(), iHealth);
  EXPECT_NE(pFlyer->GetState(), ZarnState_Dead);
  pSimMan->OnRemoved();
}

}  // namespace
