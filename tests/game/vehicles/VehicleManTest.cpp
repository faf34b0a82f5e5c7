// The vehicle pool, pending damage and death sequences.
#include <gtest/gtest.h>

#include <vector>

#include "game/match/ActivityMan.h"
#include "game/matchspec/MatchSpec.h"
#include "game/matchspec/MatchSpecDebug.h"
#include "game/vehicles/VehicleEnum.h"
#include "game/vehicles/VehicleMan.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebPtr.h"
#include "tests/support/MatchSpecSetup.h"

namespace {

// A MatchSpec with the given vehicles: (kind, health).
void BuildSpec(const std::vector<std::pair<uint32_t, uint32_t>>& vehicles) {
  matchspec_test::OpenRepairedForEdit();
  MatchSpec::SetNumVehicles(static_cast<uint32_t>(vehicles.size()));
  for (uint32_t i = 0; i < vehicles.size(); ++i) {
    MatchSpec::SetVehicleID(i, vehicles[i].first);
    MatchSpec::SetVehicleHealth(i, vehicles[i].second);
  }
  MatchSpecDebug::EndHack();
  MatchSpec::LockMatch();
}

class VehicleManTest : public ::testing::Test {
 protected:
  void TearDown() override { MatchSpec::Kill(); }
  QebAssertCapture m_Asserts;
};

TEST_F(VehicleManTest, TheMatchSpecsVehiclesArePutInPlayFromTheirKindsPools) {
  BuildSpec({{kVehicle_Tank, 150}, {kVehicle_Mech, 0}, {kVehicle_Tank, 80}});
  QebPtr<VehicleMan> pMan = new VehicleMan;
  pMan->Initialize();
  EXPECT_EQ(pMan->CountInPlay(), 3);
  // Tanks fill slots 0.., mechs 12..; no health in the MatchSpec gives 100.
  ASSERT_NE(pMan->GetVehicle(0), nullptr);
  EXPECT_EQ(pMan->GetVehicle(0)->m_Health, 150);
  EXPECT_EQ(pMan->GetVehicle(1)->m_Health, 80);
  ASSERT_NE(pMan->GetVehicle(12), nullptr);
  EXPECT_EQ(pMan->GetVehicle(12)->m_Health, 100);
  EXPECT_EQ(VehicleMan::GetType(12), static_cast<int32_t>(kVehicle_Mech));
  EXPECT_EQ(pMan->GetFreeVehicle(kVehicle_Tank), 2);
  EXPECT_EQ(pMan->GetVehicle(2), nullptr);
  EXPECT_EQ(pMan->GetVehicle(-1), nullptr);
  EXPECT_EQ(pMan->GetVehicle(54), nullptr);
  // Bad kinds are reported; a full pool has nothing free.
  m_Asserts.Clear();
  EXPECT_EQ(pMan->GetFreeVehicle(0), -1);
  EXPECT_EQ(pMan->GetFreeVehicle(10), -1);
  EXPECT_EQ(m_Asserts.Count(), 2u);
  for (int32_t i = 2; i < 6; ++i) ASSERT_TRUE(pMan->SetUpVehicle(i, 10));
  EXPECT_EQ(pMan->GetFreeVehicle(kVehicle_Tank), -1);
  EXPECT_FALSE(pMan->SetUpVehicle(3, 10));
}

TEST_F(VehicleManTest, DamageWaitsForTheTurnLogicAndDeathsHoldAnActivity) {
  BuildSpec({{kVehicle_Tank, 50}, {kVehicle_Helicopter, 50}});
  QebPtr<ActivityMan> pActivities = new ActivityMan;
  pActivities->Initialize();
  QebPtr<VehicleMan> pMan = new VehicleMan;
  pMan->Initialize();
  pMan->AddPendingDamage(6, 80);  // the helicopter
  EXPECT_EQ(pMan->GetVehicle(6)->m_Health, 50);
  EXPECT_EQ(pMan->FindDyingVehicle(), -1);
  pMan->ApplyPendingDamage();
  EXPECT_EQ(pMan->GetVehicle(6)->m_Health, 0);
  EXPECT_EQ(pMan->FindDyingVehicle(), 6);
  pMan->StartVehicleDeath(6);
  EXPECT_EQ(pMan->FindDyingVehicle(), -1);
  EXPECT_TRUE(ActivityMan::IsAnyActivity());
  EXPECT_EQ(pMan->GetDeathCount(), 1u);
  // Damage to a vehicle that is dying is refused.
  pMan->AddPendingDamage(6, 10);
  EXPECT_EQ(pMan->GetVehicle(6)->m_PendingDamage, 0);
  for (int32_t i = 0; i < VehicleMan::kDeathTicks; ++i) pMan->LogicUpdate(0.0f);
  EXPECT_NE(pMan->GetVehicle(6), nullptr);
  pMan->LogicUpdate(0.0f);
  EXPECT_EQ(pMan->GetVehicle(6), nullptr);  // out of play, back in the pool
  EXPECT_FALSE(ActivityMan::IsAnyActivity());
  EXPECT_EQ(pMan->GetFreeVehicle(kVehicle_Helicopter), 6);
  EXPECT_EQ(pMan->CountInPlay(), 1);
}

TEST_F(VehicleManTest, TheDrivenVehicleIsUnparkedForItsTurn) {
  BuildSpec({{kVehicle_Tank, 50}});
  QebPtr<VehicleMan> pMan = new VehicleMan;
  pMan->Initialize();
  EXPECT_EQ(pMan->GetVehicle(0)->m_Parked, 1);
  pMan->PrepareTurn(1);  // vehicle 0 + 1
  EXPECT_EQ(pMan->GetCurrentVehicle(), 0);
  EXPECT_EQ(pMan->GetVehicle(0)->m_Parked, 0);
  pMan->EndTurn();
  EXPECT_EQ(pMan->GetVehicle(0)->m_Parked, 1);
  pMan->OnTurnEnd();
  EXPECT_EQ(pMan->GetCurrentVehicle(), -1);
  pMan->PrepareTurn(0);  // on foot
  EXPECT_EQ(pMan->GetCurrentVehicle(), -1);
  pMan->PrepareTurn(40);  // a vehicle not in play
  EXPECT_EQ(pMan->GetCurrentVehicle(), -1);
}

}  // namespace
