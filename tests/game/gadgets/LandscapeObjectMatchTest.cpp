// Landscape objects in a headless round of the program: the match's random
// mines and oil barrels are put on the land by the landscape's placement
// search while the round is set up, apart from one another and resting, at
// the same places in two runs; a listed mine set on the ground falls to the
// land; an object that finds no land leaves play; random and listed
// electromagnets lie on the land in their modes and pull.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "GadgetMatchLand.h"
#include "game/equipment/BasePayload.h"
#include "game/equipment/ElectromagnetPayload.h"
#include "game/equipment/EquipData.h"
#include "game/equipment/PayloadEnum.h"
#include "game/equipment/PayloadMan.h"
#include "game/matchspec/MatchSpec.h"
#include "game/matchspec/MatchSpecDebug.h"
#include "game/world/PhysicsMan.h"
#include "tests/game/equipment/EquipTestSupport.h"
#include "tests/game/match/MatchFlowTestSupport.h"

namespace {

using namespace matchflow_test;

class LandscapeObjectMatchTest : public gadgettest::LandMatchTest {
 protected:
  static constexpr float kHalfWidth = 1500.0f;
  static constexpr float kListedMineX = 300.0f;

  // A round of two teams of one on one slab (none with bLand false), with
  // the random mines and barrels and one listed mine above the slab that is
  // set on the ground.
  void StartRound(bool bLand, uint32_t uRandomMines, uint32_t uRandomBarrels) {
    gadgettest::StartMatchRun();
    BuildSlab(kHalfWidth, bLand);
    SpecOptions o;
    o.uZarnsPerTeam = 1;
    Start(o, [uRandomMines, uRandomBarrels] {
      MatchSpecDebug::BeginHack();
      MatchSpec::SetAreDudMinesEnabled(false);
      MatchSpec::SetRandomMineCount(uRandomMines);
      MatchSpec::SetRandomBarrelCount(uRandomBarrels);
      MatchSpec::SetNumMines(1);
      MatchSpec::SetMine(0, XVector2f{kListedMineX, kTop + 150.0f}, false, true);
      MatchSpecDebug::EndHack();
    });
  }
  // The payloads of a kind in play.
  static std::vector<BasePayload*> InPlay(int32_t iKind) {
    std::vector<BasePayload*> out;
    PayloadMan* pPayloads = PayloadMan::GetInstance();
    for (uint32_t i = 0; pPayloads != nullptr && i < pPayloads->GetPoolSize(iKind); ++i) {
      BasePayload* p =
          pPayloads->GetPayloadByHandle(static_cast<uint32_t>(iKind) * PayloadMan::kMaxPerPool + i);
      if (p != nullptr && p->IsInPlay(false, false)) out.push_back(p);
    }
    return out;
  }
  // Every object rests on the slab: within its width, its place blocked one
  // unit lower, the slab's top just below. Answers the places (legacy).
  std::vector<float> ExpectOnTheSlab(const std::vector<BasePayload*>& objects) {
    std::vector<float> out;
    PhysicsMan* pPhysics = PhysicsMan::GetMainInstance();
    for (size_t i = 0; i < objects.size(); ++i) {
      BasePayload* p = objects[i];
      const CollisionVec2 at = p->GetLegacyPosition();
      EXPECT_GT(at.x, -kHalfWidth) << i;
      EXPECT_LT(at.x, kHalfWidth) << i;
      EXPECT_GT(-at.y, kTop) << i;
      EXPECT_LT(-at.y, kTop + 30.0f) << i;
      EXPECT_NE(pPhysics->CheckEntityCollision(p, at.x, at.y + 1.0f, false), nullptr) << i;
      EXPECT_EQ(pPhysics->CheckEntityCollision(p, at.x, at.y, false), nullptr) << i;
      out.push_back(at.x);
      out.push_back(at.y);
    }
    return out;
  }
};

TEST_F(LandscapeObjectMatchTest, RandomMinesAndBarrelsLandApartOnTheLandTheSameInTwoRuns) {
  std::vector<float> runs[2];
  for (std::vector<float>& run : runs) {
    StartRound(true, 3, 2);
    const std::vector<BasePayload*> mines = InPlay(PayloadEnum::kPayload_Mine);
    const std::vector<BasePayload*> barrels = InPlay(PayloadEnum::kPayload_OilBarrel);
    ASSERT_EQ(mines.size(), 4u);
    ASSERT_EQ(barrels.size(), 2u);
    run = ExpectOnTheSlab(mines);
    const std::vector<float> barrelPlaces = ExpectOnTheSlab(barrels);
    run.insert(run.end(), barrelPlaces.begin(), barrelPlaces.end());
    // The listed mine fell straight down onto the land.
    bool bListed = false;
    for (BasePayload* p : mines) bListed = bListed || p->GetLegacyPosition().x == kListedMineX;
    EXPECT_TRUE(bListed);
    // Spread over the slab, never on top of one another: the search starts
    // from a spacing of the world's width over four, halved, and gives up
    // width by width only where the slab has no room left.
    for (size_t i = 0; i < mines.size(); ++i)
      for (size_t j = 0; j < i; ++j)
        EXPECT_GT(std::fabs(mines[i]->GetLegacyPosition().x - mines[j]->GetLegacyPosition().x), 100.0f)
            << i << " " << j;
    // Still at rest a second later.
    m_pHarness->Tick(60);
    std::vector<float> later = ExpectOnTheSlab(mines);
    const std::vector<float> barrelsLater = ExpectOnTheSlab(barrels);
    later.insert(later.end(), barrelsLater.begin(), barrelsLater.end());
    EXPECT_EQ(later, run);
    TearDown();
  }
  EXPECT_EQ(runs[0], runs[1]);
}

TEST_F(LandscapeObjectMatchTest, WithoutLandRandomObjectsFindNoPlaceAndLeavePlay) {
  // (A search without land tries every spacing down to none: one object
  // is enough.)
  StartRound(false, 0, 1);
  EXPECT_TRUE(InPlay(PayloadEnum::kPayload_OilBarrel).empty());
  // The listed mine, which needs no search, fell to the world's bottom.
  for (BasePayload* p : InPlay(PayloadEnum::kPayload_Mine)) EXPECT_EQ(p->GetLegacyPosition().x, kListedMineX);
}

TEST_F(LandscapeObjectMatchTest, ElectromagnetsLieOnTheLandInTheirModesAndPull) {
  // The program loads the equipment data at start-up, before any round
  // makes its payload pools.
  equiptest::MountScripts();
  EquipData::Load();
  gadgettest::StartMatchRun();
  BuildSlab(kHalfWidth, true);
  SpecOptions o;
  o.uZarnsPerTeam = 1;
  Start(o, [] {
    MatchSpecDebug::BeginHack();
    MatchSpec::SetRandomMineCount(0);
    MatchSpec::SetRandomBarrelCount(0);
    MatchSpec::SetRandomElectromagnetCount(1);
    MatchSpec::SetNumElectromagnets(1);
    // Listed: repelling, everlasting, set on the ground.
    MatchSpec::SetElectromagnet(0, false, true, XVector2f{-600.0f, kTop + 120.0f}, true);
    MatchSpecDebug::EndHack();
  });
  const std::vector<BasePayload*> magnets = InPlay(PayloadEnum::kPayload_Electromagnet);
  ASSERT_EQ(magnets.size(), 2u);
  ExpectOnTheSlab(magnets);
  int iListed = 0;
  for (BasePayload* p : magnets) {
    auto* pMagnet = static_cast<ElectromagnetPayload*>(p);
    EXPECT_TRUE(pMagnet->IsActive());
    if (pMagnet->GetLegacyPosition().x == -600.0f) {
      ++iListed;
      EXPECT_FALSE(pMagnet->IsAttract());
      EXPECT_EQ(pMagnet->GetMagnetBlock().m_ExpiryTurn, ElectromagnetPayload::kNeverExpires);
    }
    // Its force reaches a point above it within its range.
    const CollisionVec2 at = pMagnet->GetPosition();
    const CollisionVec2 f = pMagnet->GetPullAt({at.x, at.y + pMagnet->GetTuning().m_MaxRange * 0.5f});
    EXPECT_NE(f.y, 0.0f);
    EXPECT_LT(f.y * (pMagnet->IsAttract() ? 1.0f : -1.0f), 0.0f);
  }
  EXPECT_EQ(iListed, 1);
  // Still lying there a second later.
  m_pHarness->Tick(60);
  EXPECT_EQ(InPlay(PayloadEnum::kPayload_Electromagnet).size(), 2u);
  ExpectOnTheSlab(magnets);
  TearDown();
  EquipData::Unload();
}

}  // namespace
