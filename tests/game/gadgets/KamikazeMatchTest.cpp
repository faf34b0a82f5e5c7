// The kamikaze in a headless match of the program's round: the input feed
// aims level and fires; the flight gouges the land along its path, blasts
// an enemy in its way, and the creature dies with its own explosion. Two
// runs give the same checksum of the whole tree on every tick.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "GadgetMatchLand.h"
#include "GadgetTestSupport.h"
#include "game/effects/EffectsMan.h"
#include "game/render/PostEffectDesc.h"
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
#include "tests/game/match/MatchFlowTestSupport.h"

namespace {

using namespace GadgetInputEvents;
using namespace matchflow_test;

struct KamikazeMatchResult {
  std::vector<uint32_t> sums;
  uint32_t uGouges = 0;
  int32_t iEnemyHealthBefore = 0;
  int32_t iEnemyHealthAfter = 0;
};

class KamikazeMatchTest : public gadgettest::LandMatchTest {
 protected:
  // One slab of land whose top is at world y kTop.
  void BuildLand() { BuildSlab(3000.0f); }
  KamikazeMatchResult Run() {
    KamikazeMatchResult result;
    gadgettest::PrepareOnce();
    gadgettest::StartMatchRun();
    SpecOptions o;
    o.uTurnTimeSecs = 60;
    o.uZarnsPerTeam = 2;
    Start(o);
    const auto tick = [&] {
      m_pHarness->Tick();
      result.sums.push_back(m_pHarness->TreeChecksum());
    };
    const auto until = [&](const std::function<bool()>& done, int iBudget) {
      for (int i = 0; i < iBudget && !done(); ++i) tick();
      return done();
    };
    BuildLand();
    gadgettest::StandZarnsInARow(-2000.0f, 100.0f, kTop);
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
    // The flight stopped at the enemy, not at the world's edge.
    EXPECT_NEAR(pKamikaze->GetKamikazeData().m_PosX * fSide, 420.0f, 4.0f);
    EXPECT_EQ(pFlyer->GetHealth(), 0);
    EXPECT_EQ(pFlyer->GetState(), ZarnState_Dead);
    // The blast is the enemy's damage of this turn, taken in its damage
    // phase.
    result.iEnemyHealthAfter = pEnemy->GetHealth() - pEnemy->GetTotalPendingDamage();
    for (int i = 0; i < 120; ++i) tick();
    return result;
  }
  TurnLogic* Turn() const { return static_cast<TurnLogic*>(m_pRound->GetTurnLogic()); }
};

TEST_F(KamikazeMatchTest, TheFeedFliesAKamikazeThatGougesBlastsAnEnemyAndDiesAndTwoRunsMatchTickByTick) {
  const KamikazeMatchResult first = Run();
  EXPECT_GT(first.uGouges, 50u);
  EXPECT_LT(first.iEnemyHealthAfter, first.iEnemyHealthBefore);
  OpenRoundTest::TearDown();
  const KamikazeMatchResult second = Run();
  ASSERT_EQ(first.sums.size(), second.sums.size());
  for (size_t i = 0; i < first.sums.size(); ++i) ASSERT_EQ(first.sums[i], second.sums[i]) << "tick " << i;
  EXPECT_EQ(first.uGouges, second.uGouges);
}

}  // namespace
