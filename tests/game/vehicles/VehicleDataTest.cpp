// The vehicle data: each type's tree completed from the shared defaults,
// and the load count that Shutdown balances.
#include <gtest/gtest.h>

#include <string>

#include "game/vehicles/VehicleData.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/qebscript/DatumAccess.h"
#include "qeb/xbase/QebPtr.h"

using QebScript::Datum;

namespace {

QebPtr<Datum> VehicleDataParse(const std::string& strText) {
  static const bool s_bStarted = [] {
    Datum::InitSystem();
    return true;
  }();
  (void)s_bStarted;
  return Datum::Parse("test", strText.data(), strText.data() + strText.size());
}

TEST(VehicleDataTest, DefaultsFillWhatTheVehicleLacksAtEveryDepthAndItsOwnValuesWin) {
  QebPtr<Datum> pTank = VehicleDataParse(
      "Tank = { health = 150; Weapon = { Ammo = 6; } Weapon = { Name = \"Second\"; } Own = 1; }");
  QebPtr<Datum> pDefaults = VehicleDataParse(
      "Defaults = { Health = 100; Speed = 4; Weapon = { Ammo = 10; Reload = 60; Deep = { A = 1; } } "
      "Camera = { Distance = 600; } }");
  VehicleData::MergeDefaults(pTank.Get(), pDefaults.Get());
  ASSERT_EQ(pTank->GetChildCount(), 6u);
  // Own children first, then what the defaults added, in their order.
  const char* const kOrder[] = {"health", "Weapon", "Weapon", "Own", "Speed", "Camera"};
  for (uint32_t i = 0; i < 6; ++i) EXPECT_STREQ(pTank->GetChild(i)->GetNameText(), kOrder[i]);
  EXPECT_EQ(QebScript::GetUint32(pTank.Get(), "health"), 150u);
  // Both same-named blocks gained what they lacked, below as well.
  EXPECT_EQ(QebScript::GetUint32(pTank->GetChild(1u), "Ammo"), 6u);
  EXPECT_EQ(QebScript::GetUint32(pTank->GetChild(1u), "Reload"), 60u);
  EXPECT_EQ(QebScript::GetUint32(pTank->GetChild(2u), "Ammo"), 10u);
  EXPECT_EQ(QebScript::GetUint32(pTank->GetChild(2u), "Deep", "A"), 1u);
  // An attached block is the defaults' own node, shared.
  EXPECT_EQ(pTank->GetChild(5u), pDefaults->FindChild("Camera"));
  QebPtr<Datum> pMech = VehicleDataParse("Mech = { }");
  VehicleData::MergeDefaults(pMech.Get(), pDefaults.Get());
  EXPECT_EQ(pMech->FindChild("Camera"), pTank->FindChild("Camera"));
  pDefaults->FindChild("Camera")->FindChild("Distance")->SetValueText("700");
  EXPECT_STREQ(QebScript::Lookup(pMech.Get(), "Camera", "Distance")->GetValueText(), "700");
  // A missing tree is left alone.
  VehicleData::MergeDefaults(nullptr, pDefaults.Get());
  VehicleData::MergeDefaults(pMech.Get(), nullptr);
}

TEST(VehicleDataTest, ASecondSameNamedDefaultMergesIntoTheFirstOneAttached) {
  QebPtr<Datum> pTank = VehicleDataParse("Tank = { }");
  QebPtr<Datum> pDefaults = VehicleDataParse("Defaults = { Block = { A = 1; } Block = { A = 2; B = 3; } }");
  VehicleData::MergeDefaults(pTank.Get(), pDefaults.Get());
  ASSERT_EQ(pTank->GetChildCount(), 1u);
  Datum* pBlock = pTank->GetChild(0u);
  EXPECT_EQ(pBlock, pDefaults->GetChild(0u));
  EXPECT_EQ(QebScript::GetUint32(pBlock, "A"), 1u);
  EXPECT_EQ(QebScript::GetUint32(pBlock, "B"), 3u);
}

TEST(VehicleDataTest, ShutdownOnlyReleasesWhenTheCountReturnsToZero) {
  ASSERT_EQ(VehicleData::GetInitialiseCount(), 0);
  VehicleData::Shutdown();
  EXPECT_EQ(VehicleData::GetInitialiseCount(), 0);
  // No data root here: the files are missing and reported, the count still moves.
  VehicleData::Initialise();
  VehicleData::Initialise();
  EXPECT_EQ(VehicleData::GetInitialiseCount(), 2);
  VehicleData::Shutdown();
  EXPECT_EQ(VehicleData::GetInitialiseCount(), 1);
  VehicleData::Shutdown();
  EXPECT_EQ(VehicleData::GetInitialiseCount(), 0);
  EXPECT_EQ(VehicleData::GetData(1), nullptr);
  EXPECT_STREQ(VehicleData::GetVehicleName(1), "Tank");
}

}  // namespace
