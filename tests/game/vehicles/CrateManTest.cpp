// The turn's crate drop.
#include <gtest/gtest.h>

#include "game/matchspec/MatchSpec.h"
#include "game/matchspec/MatchSpecDebug.h"
#include "game/vehicles/CrateMan.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/xapp/TaskManager.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebPtr.h"

namespace {

struct Chances {
  uint8_t uPerTurn, uWeapon, uUtility, uHealth, uCog, uVehicle;
};

void BuildSpec(const Chances& c) {
  MatchSpecDebug::ResetWalkState();
  MatchSpec::Kill();
  MatchSpec::Initialise();
  MatchSpec::OpenMatch();
  QebPtr<QebScript::Datum> pErrors;
  MatchSpec::DebugRepair(pErrors);
  MatchSpecDebug::BeginHack();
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

}  // namespace
