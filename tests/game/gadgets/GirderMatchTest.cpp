// The girder in a headless match of the program's round: the input feed
// turns the beam level and confirms it across a gap in the land, the beam
// is baked into the world's land state, and the creature walks over it.
// Two runs give the same checksum of the whole tree on every tick.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "GadgetMatchLand.h"
#include "GadgetTestSupport.h"
#include "common/worldsystem/WS_System.h"
#include "game/app/GameOptions.h"
#include "game/creatures/Zarn.h"
#include "game/creatures/ZarnMan.h"
#include "game/equipment/EquipEnum.h"
#include "game/gadgets/GadgetMan.h"
#include "game/gadgets/GirderGadget.h"
#include "game/gadgets/TargetHelper.h"
#include "game/match/BaseTurnStats.h"
#include "game/match/TurnLogic.h"
#include "game/world/CollisionMasks.h"
#include "game/world/LandscapeCollisionMask.h"
#include "tests/game/match/MatchFlowTestSupport.h"

namespace {

using namespace GadgetInputEvents;
using namespace matchflow_test;

class GirderMatchTest : public gadgettest::LandMatchTest {
 protected:
  static constexpr float kGapHalf = 61.0f;  // the gap runs from x -61 to 61, the beam from -60 to 60
  static constexpr float kSlabEnd = 3000.0f;
  // A world of two slabs of land, their tops at y 0, with a gap between.
  void BuildLand() { m_pMasks = gadgettest::BuildMatchLand(kTop, kGapHalf, kSlabEnd); }
  // One whole run; the per-tick checksums of the tree.
  std::vector<uint32_t> Run() {
    std::vector<uint32_t> sums;
    gadgettest::PrepareOnce();
    gadgettest::StartMatchRun();
    SpecOptions o;
    o.uTurnTimeSecs = 60;
    o.uZarnsPerTeam = 2;
    Start(o);
    const auto tick = [&] {
      m_pHarness->Tick();
      sums.push_back(m_pHarness->TreeChecksum());
    };
    const auto until = [&](const std::function<bool()>& done, int iBudget) {
      for (int i = 0; i < iBudget && !done(); ++i) tick();
      return done();
    };
    // Every creature stands on the left slab, the first one near the gap.
    BuildLand();
    ZarnMan* pZarns = ZarnMan::GetInstance();
    for (int32_t i = 0; i < pZarns->GetNumZarns(); ++i) {
      Zarn* p = pZarns->GetZarnEntity(i);
      if (p == nullptr) continue;
      p->SetLegacyPositionXY(i == 0 ? -120.0f : -2000.0f - 100.0f * static_cast<float>(i), -kTop - 20.0f);
      p->SetVelocityXY(0.0f, 0.0f);
      p->Wake();
    }
    EXPECT_TRUE(until([&] { return Turn()->GetMainState() == TurnLogic::kMainState_InTurn; }, 3000));
    Zarn* pWalker = pZarns->GetCurrentZarnEntity();
    EXPECT_NE(pWalker, nullptr);
    if (pWalker == nullptr) return sums;
    EXPECT_EQ(pWalker, pZarns->GetZarnEntity(0));
    for (int i = 0; i < 60; ++i) tick();
    const float fGroundY = pWalker->GetLegacyPosition().y;
    EXPECT_LT(fGroundY, -kTop);
    EXPECT_GT(fGroundY, -kTop - 20.0f);

    // The girder: turned level with the rotate input, the cursor over the
    // gap, the select input confirms.
    EXPECT_TRUE(ZarnMan::GetInstance()->GetCurrentZarnEntity()->RequestAndServeEquip(EquipEnum::kEquip_Girder));
    GadgetMan* pGadgets = GadgetMan::GetInstance();
    auto* pGirder = static_cast<GirderGadget*>(pGadgets->GetCurrentGadget());
    EXPECT_TRUE(pGirder->GetClass()->IsKindOf(&GirderGadget::c_class));
    EXPECT_TRUE(until([&] { return pGirder->GetState() == GirderGadget::kGirderState_Targeting; }, 10));
    const uint32_t uLevel = pGirder->GetGirderData().m_AngleSteps;
    for (uint32_t i = 1; i < uLevel; ++i) {
      gadgettest::Send(kPositive, "GirderRotateLeft");
      tick();
      gadgettest::Send(kZero, "GirderRotateLeft", 0.0f);
      tick();
    }
    EXPECT_NEAR(pGirder->GetGirderData().m_Angle, 180.0f, 1e-3f);
    // The gap is empty until the beam is placed.
    EXPECT_FALSE(LandscapeCollisionMask::IsSolidAtWorld(0.0f, kTop - 5.0f));
    pGadgets->GetTargetHelper()->SetTargetPosition(0.0f, kTop - 5.0f);
    tick();
    tick();
    EXPECT_TRUE(pGirder->IsPlacementValid());
    gadgettest::Send(kPositive, "TargetSelect");
    EXPECT_TRUE(until([&] { return pGirder->GetDeploymentCount() == 1; }, 10));
    gadgettest::Send(kZero, "TargetSelect", 0.0f);
    const WS_DMGirder* pBaked = WS_System::GetInstance()->GetDestructionManager().GetGirder(0);
    EXPECT_NE(pBaked, nullptr);
    if (pBaked != nullptr) {
      EXPECT_EQ(pBaked->desc.state, WS_DMGirderDesc::kStateBaked);
    }
    EXPECT_TRUE(LandscapeCollisionMask::IsSolidAtWorld(0.0f, kTop - 5.0f));

    // The creature walks right, over the beam, to the far slab.
    for (int i = 0; i < 1500 && pWalker->GetLegacyPosition().x < 150.0f; ++i) {
      pWalker->SetWalkSpeedFactor(1.0f);
      pWalker->SetMoveRequest(3, true);
      tick();
      EXPECT_LT(std::fabs(pWalker->GetLegacyPosition().y - fGroundY), 6.0f) << i;
    }
    EXPECT_GE(pWalker->GetLegacyPosition().x, 150.0f);
    return sums;
  }
  TurnLogic* Turn() const { return static_cast<TurnLogic*>(m_pRound->GetTurnLogic()); }
};

TEST_F(GirderMatchTest, TheFeedPlacesAGirderAcrossAGapTheCreatureWalksOverAndTwoRunsMatchTickByTick) {
  const std::vector<uint32_t> first = Run();
  OpenRoundTest::TearDown();
  const std::vector<uint32_t> second = Run();
  gadgettest::ExpectSameTicks(first, second);
}

}  // namespace
