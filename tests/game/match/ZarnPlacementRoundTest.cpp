// The creature placer in a headless round of the program: creatures placed
// automatically stand on the land apart from one another, the same in two
// runs; creatures with a given position stand there; teleported ones wait
// suspended until the teleport placement; and a match without land stops
// at the first creature that cannot be placed.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/creatures/BaseZarnPlacerLogic.h"
#include "game/creatures/Zarn.h"
#include "game/creatures/ZarnMan.h"
#include "game/match/BaseTurnStats.h"
#include "game/matchspec/MatchSpec.h"
#include "game/matchspec/MatchSpecDebug.h"
#include "game/tasktree/TaskObject.h"
#include "game/teams/TeamLogic.h"
#include "tests/game/gadgets/GadgetMatchLand.h"
#include "tests/game/match/MatchFlowTestSupport.h"

namespace {

using namespace matchflow_test;

class ZarnPlacementRoundTest : public gadgettest::LandMatchTest {
 protected:
  static constexpr float kHalfWidth = 600.0f;

  // A round of two teams of three on one slab, every creature placed in
  // the given mode (the adjust may change single creatures).
  void StartOnSlab(uint32_t uMode, const std::function<void()>& adjust = {}, bool bLand = true) {
    gadgettest::StartMatchRun();
    BuildSlab(kHalfWidth, bLand);
    SpecOptions o;
    o.uZarnsPerTeam = 3;
    o.uPlacementMode = uMode;
    Start(o, adjust);
  }
  static std::vector<Zarn*> Creatures() {
    std::vector<Zarn*> out;
    ZarnMan* pZarns = ZarnMan::GetInstance();
    for (int32_t i = 0; pZarns != nullptr && i < pZarns->GetNumZarns(); ++i)
      out.push_back(pZarns->GetZarnEntity(i));
    return out;
  }
  static bool IsSuspended(Zarn* p) { return (p->GetFlags() & TaskObject::kSuspended) != 0; }
  // Where every creature stands (legacy), once the placement is done and
  // the creatures have come to rest.
  std::vector<float> PlaceAndSettle() {
    m_pHarness->Tick(120);
    std::vector<float> out;
    for (Zarn* p : Creatures()) {
      out.push_back(p->GetLegacyPosition().x);
      out.push_back(p->GetLegacyPosition().y);
    }
    return out;
  }
};

TEST_F(ZarnPlacementRoundTest, AutomaticPlacementPutsEveryCreatureOnTheLandApartAndTheSameInTwoRuns) {
  std::vector<float> runs[2];
  for (std::vector<float>& run : runs) {
    StartOnSlab(BaseZarnPlacerLogic::kMode_Automatic);
    const BaseZarnPlacerLogic* pPlacer = BaseZarnPlacerLogic::GetInstance();
    ASSERT_NE(pPlacer, nullptr);
    EXPECT_EQ(pPlacer->GetNumZarnsToPlace(), 0u);
    EXPECT_EQ(pPlacer->GetFailedSearches(), 0u);
    run = PlaceAndSettle();
    const std::vector<Zarn*> creatures = Creatures();
    ASSERT_EQ(creatures.size(), 6u);
    for (size_t i = 0; i < creatures.size(); ++i) {
      Zarn* p = creatures[i];
      const CollisionVec2 at = p->GetLegacyPosition();
      EXPECT_FALSE(IsSuspended(p)) << i;
      EXPECT_GT(at.x, -kHalfWidth) << i;
      EXPECT_LT(at.x, kHalfWidth) << i;
      // Resting on the slab: still, blocked one unit lower, the slab's top
      // not far below.
      EXPECT_FALSE(p->IsMoving(0.01f)) << i;
      EXPECT_TRUE(p->IsBlockedAt(at.x, at.y + 1.0f)) << i;
      EXPECT_LT(-at.y, kTop + 40.0f) << i;
      EXPECT_GT(-at.y, kTop) << i;
      for (size_t j = 0; j < i; ++j)
        EXPECT_GT(std::fabs(at.x - creatures[j]->GetLegacyPosition().x), 10.0f) << i << " " << j;
    }
    TearDown();
  }
  EXPECT_EQ(runs[0], runs[1]);
}

TEST_F(ZarnPlacementRoundTest, AGivenPositionIsKeptAndTeleportedCreaturesWaitForTheirTeleport) {
  StartOnSlab(BaseZarnPlacerLogic::kMode_Position, [] {
    MatchSpecDebug::BeginHack();
    for (uint32_t u = 0; u < 3; ++u) {
      MatchSpec::SetZarnPosition(0, u, XVector2f{-300.0f + 100.0f * static_cast<float>(u), kTop + 30.0f});
      // The second team teleports in.
      MatchSpec::SetZarnPlacementMode(1, u,
                                      static_cast<eZarnPlacementMode>(BaseZarnPlacerLogic::kMode_Teleport));
    }
    MatchSpecDebug::EndHack();
  });
  const std::vector<Zarn*> creatures = Creatures();
  ASSERT_EQ(creatures.size(), 6u);
  BaseZarnPlacerLogic* pPlacer = BaseZarnPlacerLogic::GetInstance();
  ASSERT_NE(pPlacer, nullptr);
  // The round has opened: the static placement put the first team where the
  // set-up says; the teleport placement then places the second.
  for (uint32_t u = 0; u < 3; ++u) {
    EXPECT_FLOAT_EQ(creatures[u]->GetPosition().x, -300.0f + 100.0f * static_cast<float>(u)) << u;
  }
  // Until then the second team waits out of play.
  if (pPlacer->GetData().m_MainState != BaseZarnPlacerLogic::kMain_Teleport) {
    EXPECT_EQ(pPlacer->GetNumZarnsToPlace(), 3u);
    for (uint32_t i = 3; i < 6; ++i) EXPECT_TRUE(IsSuspended(creatures[i])) << i;
  }
  // Nobody plays the second team's placement turns: each creature's hot
  // seat and target clock run out, and it is placed automatically.
  EXPECT_TRUE(TickUntil(
      [&] {
        return pPlacer->GetData().m_MainState == BaseZarnPlacerLogic::kMain_Teleport &&
               pPlacer->IsTeleportPlacementDone();
      },
      6000));
  EXPECT_EQ(pPlacer->GetNumZarnsToPlace(), 0u);
  for (uint32_t i = 3; i < 6; ++i) {
    EXPECT_FALSE(IsSuspended(creatures[i])) << i;
    EXPECT_EQ(pPlacer->GetData().m_Teleported[i], 1u) << i;
    EXPECT_LT(std::fabs(creatures[i]->GetLegacyPosition().x), kHalfWidth) << i;
  }
}

// A creature that starts hidden, placed at its position or by search, is
// not available: its unit takes no turn, while every other unit does.
TEST_F(ZarnPlacementRoundTest, AHiddenCreatureIsPlacedWithoutTakingTurns) {
  StartOnSlab(BaseZarnPlacerLogic::kMode_Automatic, [] {
    MatchSpecDebug::BeginHack();
    MatchSpec::SetZarnPlacementMode(0, 1,
                                    static_cast<eZarnPlacementMode>(BaseZarnPlacerLogic::kMode_Position));
    MatchSpec::SetZarnPosition(0, 1, XVector2f{-200.0f, kTop + 30.0f});
    MatchSpec::SetZarnStartsHidden(0, 1, true);
    MatchSpec::SetZarnStartsHidden(1, 2, true);
    MatchSpecDebug::EndHack();
  });
  const TeamLogic* pTeams = TeamLogic::GetInstance();
  ASSERT_NE(pTeams, nullptr);
  for (uint32_t t = 0; t < 2; ++t)
    for (uint32_t u = 0; u < 3; ++u) {
      const bool bHidden = (t == 0 && u == 1) || (t == 1 && u == 2);
      EXPECT_EQ(pTeams->GetUnitTakesTurns(t, u), !bHidden) << t << " " << u;
    }
  // Turns pass over the hidden units.
  const BaseTurnStats* pStats = BaseTurnStats::GetInstance();
  ASSERT_NE(pStats, nullptr);
  int32_t iTurns = 0;
  for (uint32_t i = 0; i < 60 * 60 && iTurns < 6; ++i) {
    const int32_t iTurn = pStats->GetTurnCount();
    m_pHarness->Tick();
    if (pStats->GetTurnCount() == iTurn) continue;
    ++iTurns;
    const uint32_t t = pStats->GetCurrentTeamIndex(), u = pStats->GetCurrentUnitIndex();
    EXPECT_FALSE((t == 0 && u == 1) || (t == 1 && u == 2)) << t << " " << u;
  }
  EXPECT_EQ(iTurns, 6);
}

TEST_F(ZarnPlacementRoundTest, WithoutTeleportedCreaturesTheTeleportPlacementIsDoneAtOnce) {
  StartOnSlab(BaseZarnPlacerLogic::kMode_NotPlaced);
  const BaseZarnPlacerLogic* pPlacer = BaseZarnPlacerLogic::GetInstance();
  ASSERT_NE(pPlacer, nullptr);
  EXPECT_TRUE(pPlacer->IsStaticPlacementComplete() ||
              pPlacer->GetData().m_MainState == BaseZarnPlacerLogic::kMain_Teleport);
  EXPECT_EQ(pPlacer->GetData().m_TeleportState, 0u);
  EXPECT_TRUE(pPlacer->IsTeleportPlacementDone());
  EXPECT_EQ(pPlacer->GetNumZarnsToPlace(), 0u);
  // Mode 3 leaves the creatures where the creature manager spread them.
  for (Zarn* p : Creatures()) EXPECT_FALSE(IsSuspended(p));
}

TEST_F(ZarnPlacementRoundTest, ACreatureThatCannotBePlacedStopsTheLaterOnes) {
  // No land: every search fails, and the random method finds no ground.
  StartOnSlab(BaseZarnPlacerLogic::kMode_Automatic, {}, false);
  const BaseZarnPlacerLogic* pPlacer = BaseZarnPlacerLogic::GetInstance();
  ASSERT_NE(pPlacer, nullptr);
  EXPECT_TRUE(pPlacer->IsStaticPlacementComplete() ||
              pPlacer->GetData().m_MainState == BaseZarnPlacerLogic::kMain_Teleport);
  // A hundred failed searches, then the random method, at the first one.
  EXPECT_EQ(pPlacer->GetFailedSearches(), 100u);
  EXPECT_EQ(pPlacer->GetNumZarnsToPlace(), 6u);
  const std::vector<Zarn*> creatures = Creatures();
  ASSERT_EQ(creatures.size(), 6u);
  for (size_t i = 1; i < creatures.size(); ++i) EXPECT_TRUE(IsSuspended(creatures[i])) << i;
}

}  // namespace
