// A headless round of the program whose level lays a mine with an oil
// barrel beside it: the current creature walks, on the logical input feed,
// into the mine's arm radius; the mine lights and explodes, the barrel
// beside it goes off in its turn and its burning oil burns on. Two runs, and
// runs whose job pool has one and four worker threads, give the same
// checksum of the whole tree on every tick.
#include <gtest/gtest.h>

#include <vector>

#include "GadgetMatchLand.h"
#include "GadgetTestSupport.h"
#include "game/app/GameJobPool.h"
#include "game/app/GameOptions.h"
#include "game/creatures/Zarn.h"
#include "game/creatures/ZarnMan.h"
#include "game/equipment/BasePayload.h"
#include "game/equipment/ExplosionMan.h"
#include "game/equipment/MinePayload.h"
#include "game/equipment/PayloadEnum.h"
#include "game/equipment/PayloadMan.h"
#include "game/input/InputSystem.h"
#include "game/input/PropertyInput.h"
#include "game/match/TurnLogic.h"
#include "game/matchspec/MatchSpec.h"
#include "game/matchspec/MatchSpecDebug.h"
#include "game/world/PhysicsMan.h"
#include "tests/game/match/MatchFlowTestSupport.h"

namespace {

using namespace GadgetInputEvents;
using namespace matchflow_test;

class MineChainMatchTest : public gadgettest::FedLandMatchTest {
 protected:
  static constexpr float kMineX = 200.0f;
  static constexpr float kBarrelX = 225.0f;

  static std::vector<BasePayload*> InPlay(int32_t iKind) {
    std::vector<BasePayload*> out;
    PayloadMan* pPayloads = PayloadMan::GetInstance();
    for (uint32_t i = 0; pPayloads != nullptr && i < pPayloads->GetPoolSize(iKind); ++i) {
      BasePayload* p = pPayloads->GetPayloadByHandle(static_cast<uint32_t>(iKind) * PayloadMan::kMaxPerPool + i);
      if (p != nullptr && p->IsInPlay(false, false)) out.push_back(p);
    }
    return out;
  }
  TurnLogic* Turn() const { return static_cast<TurnLogic*>(m_pRound->GetTurnLogic()); }

  // One whole run with the job pool as the program installs it, on uWorkers
  // threads; the per-tick checksums of the tree.
  std::vector<uint32_t> Run(uint32_t uWorkers) {
    KeepSums();
    m_Sums.clear();
    m_uMostJobThreads = 0;
    GameJobPool::InstallTickHook(true);
    GameJobPool::SetWorkerCount(uWorkers);
    std::vector<uint32_t> sums = Play();
    GameJobPool::InstallTickHook(false);
    GameJobPool::SetWorkerCount(1);
    return sums;
  }

  std::vector<uint32_t> Play() {
    gadgettest::PrepareOnce();
    gadgettest::StartMatchRun();
    // Every entity's physics step is a job of the pool, as the program's
    // options have it.
    GameOptions::SetBool("ThreadedCollision", true);
    // Explosions reach the physics entities and cut the land as the
    // program's start-up wires them.
    PhysicsMan::InstallStartUpHooks(nullptr);
    ExplosionMan::InstallStartUpHooks(nullptr);
    BuildSlab(1500.0f);
    SpecOptions o;
    o.uTurnTimeSecs = 60;
    o.uZarnsPerTeam = 1;
    Start(o, [] {
      MatchSpecDebug::BeginHack();
      MatchSpec::SetAreDudMinesEnabled(false);
      MatchSpec::SetRandomMineCount(0);
      MatchSpec::SetRandomBarrelCount(0);
      MatchSpec::SetNumMines(1);
      MatchSpec::SetMine(0, XVector2f{kMineX, kTop + 150.0f}, false, true);
      MatchSpec::SetNumOilBarrels(1);
      MatchSpec::SetOilBarrel(0, XVector2f{kBarrelX, kTop + 150.0f}, true);
      MatchSpecDebug::EndHack();
    });
    EXPECT_TRUE(TickUntil([&] { return Turn()->GetMainState() == TurnLogic::kMainState_InTurn; }, 3000));
    ZarnMan* pZarns = ZarnMan::GetInstance();
    Zarn* pWalker = pZarns != nullptr ? pZarns->GetCurrentZarnEntity() : nullptr;
    EXPECT_NE(pWalker, nullptr);
    if (pWalker == nullptr) return m_Sums;
    // The walker a little left of the mine, everyone else far away.
    for (int32_t i = 0; i < pZarns->GetNumZarns(); ++i) {
      Zarn* p = pZarns->GetZarnEntity(i);
      if (p == nullptr) continue;
      p->SetLegacyPositionXY(p == pWalker ? kMineX - 90.0f : -1000.0f - 150.0f * static_cast<float>(i),
                             -kTop - 20.0f);
      p->SetVelocityXY(0.0f, 0.0f);
      p->Wake();
    }
    Tick(60);
    const std::vector<BasePayload*> mines = InPlay(PayloadEnum::kPayload_Mine);
    const std::vector<BasePayload*> barrels = InPlay(PayloadEnum::kPayload_OilBarrel);
    EXPECT_EQ(mines.size(), 1u);
    EXPECT_EQ(barrels.size(), 1u);
    if (mines.size() != 1u || barrels.size() != 1u) return m_Sums;
    auto* pMine = static_cast<MinePayload*>(mines[0]);
    BasePayload* pBarrel = barrels[0];
    // Laid by the level: armed at once, resting on the slab, not lit.
    EXPECT_NE(pMine->GetMineBlock().m_Armed, 0);
    EXPECT_EQ(pMine->GetMineBlock().m_FuseLit, 0);
    Tick(60);
    EXPECT_EQ(pMine->GetMineBlock().m_FuseLit, 0);

    // Walking right into the arm radius lights the fuse.
    Feed(kPositive, "ZarnRight", 1.0f);
    EXPECT_TRUE(TickUntil([&] { return pMine->GetMineBlock().m_FuseLit != 0; }, 600));
    Feed(kZero, "ZarnRight", 0.0f);
    EXPECT_GT(pWalker->GetLegacyPosition().x, kMineX - 90.0f);
    EXPECT_LT(pWalker->GetLegacyPosition().x, kMineX);
    // The mine goes off, then the barrel beside it, which sprays its
    // burning oil; the flames are still burning a second later.
    EXPECT_TRUE(TickUntil([&] { return !pMine->IsInPlay(false, false); }, 900));
    EXPECT_TRUE(pBarrel->IsInPlay(false, false));
    EXPECT_TRUE(TickUntil([&] { return !pBarrel->IsInPlay(false, false); }, 300));
    EXPECT_TRUE(TickUntil([&] { return !InPlay(PayloadEnum::kPayload_OilFire).empty(); }, 60));
    Tick(60);
    EXPECT_FALSE(InPlay(PayloadEnum::kPayload_OilFire).empty());
    return m_Sums;
  }
};

TEST_F(MineChainMatchTest, AWalkIntoALaidMineSetsOffItAndTheBarrelBesideItWhoseOilBurnsOnTheSameInTwoRuns) {
  const std::vector<uint32_t> first = Run(1);
  ASSERT_FALSE(HasFailure());
  EXPECT_EQ(m_uMostJobThreads, 1u);
  TearDown();
  const std::vector<uint32_t> second = Run(1);
  gadgettest::ExpectSameTicks(first, second);
}

TEST_F(MineChainMatchTest, OneAndFourJobThreadsGiveTheSameChecksumOnEveryTick) {
  const std::vector<uint32_t> one = Run(1);
  ASSERT_FALSE(HasFailure());
  TearDown();
  const std::vector<uint32_t> four = Run(4);
  ASSERT_FALSE(HasFailure());
  // The physics jobs of the chain really were shared out among threads.
  EXPECT_GT(m_uMostJobThreads, 1u);
  gadgettest::ExpectSameTicks(one, four);
}

}  // namespace
