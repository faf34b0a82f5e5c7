// The turn's crate drop.
#include <gtest/gtest.h>

#include "game/matchspec/MatchSpec.h"
#include "game/matchspec/MatchSpecDebug.h"
#include "game/vehicles/CrateMan.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/xapp/TaskManager.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebPtr.h"
#include "tests/support/MatchSpecSetup.h"

namespace {

struct Chances {
  uint8_t uPerTurn, uWeapon, uUtility, uHealth, uCog, uVehicle;
};

void BuildSpec(const Chances& c) {
  matchspec_test::OpenRepairedForEdit();
  MatchSpec::SetNumCratesPerTurn(c.uPerTurn);
  MatchSpec::SetCrateWeaponChance(c.uWeapon);
  MatchSpec::SetCrateUtilityChance(c.uUtility);
  MatchSpec::SetCrateHealthChance(c.uHealth);
  MatchSpec::SetCrateCogChance(c.uCog);
  MatchSpec::SetCrateVehicleChance(c.uVehicle);
  MatchSpecDebug::EndHack();
  MatchSpec::LockMatch();
}

bool PlaceAtOrigin(float, float, float& fX, float& fY) {
  fX = 1.0f;
  fY = -2.0f;
  return true;
}

class CrateManTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QebLogicalRandomSeed(77);
    m_pMan = new CrateMan;
    m_pMan->Initialize();
  }
  void TearDown() override {
    CrateMan::SetPlacementHook(nullptr);
    m_pMan = nullptr;
    MatchSpec::Kill();
  }
  // The logical random numbers drawn since SetUp.
  static uint32_t DrawsSinceSeed() {
    const uint32_t uNext = QebLogicalRandom();
    QebLogicalRandomSeed(77);
    for (uint32_t n = 0; n < 1000; ++n)
      if (QebLogicalRandom() == uNext) return n;
    return 1000;
  }
  QebAssertCapture m_Asserts;  // draws outside a logic tick are reported
  QebPtr<CrateMan> m_pMan;
};

TEST_F(CrateManTest, WithoutALandscapeNothingDropsButEachDropDrawsItsNumber) {
  BuildSpec({3, 100, 0, 0, 0, 0});
  m_pMan->SetKindWeight(CrateMan::kKind_Weapon, 10);
  m_pMan->EnterCrateDrop();
  EXPECT_EQ(m_pMan->DropCrates(), 0u);
  EXPECT_TRUE(m_pMan->IsCrateDropDone());
  EXPECT_EQ(m_pMan->CountLiveCrates(), 0u);
  m_pMan->LeaveCrateDrop();
  EXPECT_FALSE(m_pMan->IsInDropMode());
  EXPECT_EQ(DrawsSinceSeed(), 3u);
}

TEST_F(CrateManTest, DroppedCratesFallUntilTheNextUpdateAndTheLimitHolds) {
  BuildSpec({2, 100, 0, 0, 0, 0});
  CrateMan::SetPlacementHook(&PlaceAtOrigin);
  m_pMan->SetKindWeight(CrateMan::kKind_Weapon, 10);
  m_pMan->SetCrateLimit(3);
  EXPECT_EQ(m_pMan->DropCrates(), 2u);
  EXPECT_FALSE(m_pMan->IsCrateDropDone());
  // Weapon crates take the weapon pool's first slots.
  ASSERT_EQ(m_pMan->GetCrate(0)->m_State, CrateMan::kState_Falling);
  EXPECT_FLOAT_EQ(m_pMan->GetCrate(1)->m_Y, -2.0f);
  m_pMan->LogicUpdate(0.0f);
  EXPECT_TRUE(m_pMan->IsCrateDropDone());
  EXPECT_EQ(m_pMan->GetCrate(0)->m_State, CrateMan::kState_Landed);
  EXPECT_EQ(m_pMan->DropCrates(), 1u);  // only one more fits under the limit
  EXPECT_EQ(m_pMan->DropCrates(), 0u);
  EXPECT_EQ(m_pMan->CountLiveCrates(), 3u);
  EXPECT_EQ(m_pMan->GetDroppedCount(), 3u);
}

TEST_F(CrateManTest, KindsWithoutContentsHaveNoChance) {
  struct Case {
    Chances chances;
    int32_t iWeightedKind;
    int32_t iExpected;
  };
  const Case kCases[] = {
      {{1, 100, 0, 0, 0, 0}, CrateMan::kKind_Health, CrateMan::kKind_None},   // weapon has no contents
      {{1, 50, 0, 100, 0, 0}, CrateMan::kKind_Health, CrateMan::kKind_Health},  // weapon's 50 drops out
      {{1, 0, 0, 0, 100, 0}, CrateMan::kKind_Cog, CrateMan::kKind_Cog},
  };
  CrateMan::SetPlacementHook(&PlaceAtOrigin);
  for (const Case& c : kCases) {
    BuildSpec(c.chances);
    m_pMan = nullptr;  // one crate manager at a time
    QebPtr<CrateMan> pMan = new CrateMan;
    pMan->Initialize();
    pMan->SetKindWeight(c.iWeightedKind, 5);
    EXPECT_EQ(pMan->DropRandomCrate(), c.iExpected) << c.iWeightedKind;
  }
}

TEST_F(CrateManTest, VitalCrateLossIsPerAllianceAndBadAlliancesAreReported) {
  m_pMan->SetVitalCrateLost(2);
  EXPECT_TRUE(m_pMan->HasCrateObjectiveFailed(2));
  EXPECT_FALSE(m_pMan->HasCrateObjectiveFailed(1));
  m_Asserts.Clear();
  m_pMan->SetVitalCrateLost(6);
  EXPECT_FALSE(m_pMan->HasCrateObjectiveFailed(6));
  EXPECT_TRUE(m_Asserts.HasExpression("uAllianceIndex < kMaxTeamsPerRound"));
}

// A vital crate gives its alliance a crate objective: collected once none of
// its vital crates is left and none was lost, failed once one is destroyed.
TEST_F(CrateManTest, VitalCratesMakeTheirAlliancesObjective) {
  enum End { kStays, kCollected, kDestroyed };
  struct Case {
    const char* pszWhat;
    End end;
    bool bObjectiveMet;
    bool bFailed;
  };
  const Case kCases[] = {
      {"still in play", kStays, false, false},
      {"collected", kCollected, true, false},
      {"destroyed", kDestroyed, false, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.pszWhat);
    m_pMan = nullptr;
    m_pMan = new CrateMan;
    m_pMan->Initialize();
    // Two vital crates of alliance 1 and an ordinary one.
    const int32_t iFirst = m_pMan->PlaceCrate(CrateMan::kKind_Utility, 10.0f, 20.0f, true, 1);
    const int32_t iSecond = m_pMan->PlaceCrate(CrateMan::kKind_Health, 30.0f, 20.0f, true, 1);
    const int32_t iPlain = m_pMan->PlaceCrate(CrateMan::kKind_Weapon, 50.0f, 20.0f, false, -1);
    ASSERT_GE(iFirst, 0);
    ASSERT_GE(iSecond, 0);
    ASSERT_GE(iPlain, 0);
    EXPECT_EQ(m_pMan->GetCrate(iFirst)->m_State, CrateMan::kState_Landed);
    EXPECT_FLOAT_EQ(m_pMan->GetCrate(iFirst)->m_X, 10.0f);
    EXPECT_TRUE(m_pMan->HasCrateObjective(1));
    EXPECT_FALSE(m_pMan->HasCrateObjective(0));
    m_pMan->CollectCrate(iFirst);
    m_pMan->CollectCrate(iPlain);
    EXPECT_FALSE(m_pMan->AreObjectiveCratesCollected(1));  // the second is still out there
    if (c.end == kCollected) m_pMan->CollectCrate(iSecond);
    if (c.end == kDestroyed) m_pMan->DestroyCrate(iSecond);
    EXPECT_EQ(m_pMan->AreObjectiveCratesCollected(1), c.bObjectiveMet);
    EXPECT_EQ(m_pMan->HasCrateObjectiveFailed(1), c.bFailed);
    EXPECT_TRUE(m_pMan->HasCrateObjective(1));
    EXPECT_EQ(m_pMan->CountLiveCrates(), c.end == kStays ? 1u : 0u);
  }
}

TEST_F(CrateManTest, PlacedCratesKeepToThePoolsAndTheLimit) {
  // A vital crate without an alliance is reported and placed as an ordinary one.
  const int32_t iNoAlliance = m_pMan->PlaceCrate(CrateMan::kKind_Cog, 0.0f, 0.0f, true, -1);
  ASSERT_GE(iNoAlliance, 0);
  EXPECT_TRUE(m_Asserts.HasExpression("0 && \"Vital crate requires a valid alliance index!!!\""));
  EXPECT_EQ(m_pMan->GetCrate(iNoAlliance)->m_Vital, 0u);
  for (uint32_t a = 0; a < 6; ++a) EXPECT_FALSE(m_pMan->HasCrateObjective(a)) << a;
  // No kind, and the limit of live crates.
  EXPECT_EQ(m_pMan->PlaceCrate(CrateMan::kKind_None, 0.0f, 0.0f, false, -1), -1);
  m_pMan->SetCrateLimit(2);
  EXPECT_GE(m_pMan->PlaceCrate(CrateMan::kKind_Cog, 0.0f, 0.0f, false, -1), 0);
  EXPECT_EQ(m_pMan->PlaceCrate(CrateMan::kKind_Cog, 0.0f, 0.0f, false, -1), -1);
  // A kind's pool of 20.
  m_pMan->SetCrateLimit(100);
  int32_t iPlaced = 0;
  while (m_pMan->PlaceCrate(CrateMan::kKind_Weapon, 0.0f, 0.0f, false, -1) >= 0 && iPlaced < 100) ++iPlaced;
  EXPECT_EQ(iPlaced, CrateMan::kPerKind);
  m_Asserts.Clear();
  EXPECT_FALSE(m_pMan->HasCrateObjective(6));
  EXPECT_TRUE(m_Asserts.HasExpression("uAllianceIndex < kMaxTeamsPerRound"));
}

}  // namespace
