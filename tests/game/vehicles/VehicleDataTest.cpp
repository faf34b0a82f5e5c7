// The vehicle data: each type's tree completed from the shared defaults,
// and the load count that Shutdown balances.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "game/vehicles/VehicleData.h"
#include "game/vehicles/VehicleEnum.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "tests/game/equipment/EquipTestSupport.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/qebscript/DatumAccess.h"
#include "qeb/xbase/QebPtr.h"

using QebScript::Datum;

namespace {

// Returns the named outer block itself, not a wrapper around it: for "Mech = { }" the result is
// Mech with no children, so the tests below can count and index the block's entries directly.
QebPtr<Datum> VehicleDataParse(const std::string& strText) {
  // A static local set by a lambda runs InitSystem once, on the first call and before the first
  // Parse, however many tests use this helper.
  static const bool s_bStarted = [] {
    Datum::InitSystem();
    return true;
  }();
  (void)s_bStarted;
  return Datum::Parse("test", strText.data(), strText.data() + strText.size());
}

TEST(VehicleDataTest, DefaultsFillWhatTheVehicleLacksAtEveryDepthAndItsOwnValuesWin) {
  // The lower-case "health" is deliberate input: it must match the defaults' "Health", or the tank
  // would end up with a seventh child. Four own entries plus Speed and Camera make the six
  // expected below.
  QebPtr<Datum> pTank = VehicleDataParse(
      "Tank = { health = 150; Weapon = { Ammo = 6; } Weapon = { Name = \"Second\"; } Own = 1; }");
  QebPtr<Datum> pDefaults = VehicleDataParse(
      "Defaults = { Health = 100; Speed = 4; Weapon = { Ammo = 10; Reload = 60; Deep = { A = 1; } } "
      "Camera = { Distance = 600; } }");
  VehicleData::MergeDefaults(pTank.Get(), pDefaults.Get());
  // Fatal on a mismatch, because the loop and the checks after it index the children directly.
  ASSERT_EQ(pTank->GetChildCount(), 6u);
  // Own children first, then what the defaults added, in their order.
  const char* const kOrder[] = {"health", "Weapon", "Weapon", "Own", "Speed", "Camera"};
  for (uint32_t i = 0; i < 6; ++i) EXPECT_STREQ(pTank->GetChild(i)->GetNameText(), kOrder[i]);
  EXPECT_EQ(QebScript::GetUint32(pTank.Get(), "health"), 150u);
  // Both same-named blocks gained what they lacked, below as well.
  EXPECT_EQ(QebScript::GetUint32(pTank->GetChild(1u), "Ammo"), 6u);
  EXPECT_EQ(QebScript::GetUint32(pTank->GetChild(1u), "Reload"), 60u);
  // The second Weapon held only a Name, so it takes Ammo = 10 from the defaults, while the first
  // keeps its own 6.
  EXPECT_EQ(QebScript::GetUint32(pTank->GetChild(2u), "Ammo"), 10u);
  EXPECT_EQ(QebScript::GetUint32(pTank->GetChild(2u), "Deep", "A"), 1u);
  // An attached block is the defaults' own node, shared.
  EXPECT_EQ(pTank->GetChild(5u), pDefaults->FindChild("Camera"));
  QebPtr<Datum> pMech = VehicleDataParse("Mech = { }");
  VehicleData::MergeDefaults(pMech.Get(), pDefaults.Get());
  EXPECT_EQ(pMech->FindChild("Camera"), pTank->FindChild("Camera"));
  // Written through the defaults and read back through the mech: a block a kind took whole from
  // the defaults is one node for all its holders, so changing it for one kind changes it for the
  // others too.
  pDefaults->FindChild("Camera")->FindChild("Distance")->SetValueText("700");
  EXPECT_STREQ(QebScript::Lookup(pMech.Get(), "Camera", "Distance")->GetValueText(), "700");
  // A missing tree is left alone.
  VehicleData::MergeDefaults(nullptr, pDefaults.Get());
  VehicleData::MergeDefaults(pMech.Get(), nullptr);
}

// The empty tank takes the first Block as a shared node. The second Block then finds that name
// present and only fills gaps: A stays 1, B = 3 is added.
TEST(VehicleDataTest, ASecondSameNamedDefaultMergesIntoTheFirstOneAttached) {
  QebPtr<Datum> pTank = VehicleDataParse("Tank = { }");
  QebPtr<Datum> pDefaults = VehicleDataParse("Defaults = { Block = { A = 1; } Block = { A = 2; B = 3; } }");
  VehicleData::MergeDefaults(pTank.Get(), pDefaults.Get());
  ASSERT_EQ(pTank->GetChildCount(), 1u);
  Datum* pBlock = pTank->GetChild(0u);
  // Same node as in the defaults, so the B merged in afterwards has also been added to the
  // defaults' own first Block.
  EXPECT_EQ(pBlock, pDefaults->GetChild(0u));
  EXPECT_EQ(QebScript::GetUint32(pBlock, "A"), 1u);
  EXPECT_EQ(QebScript::GetUint32(pBlock, "B"), 3u);
}

TEST(VehicleDataTest, ShutdownOnlyReleasesWhenTheCountReturnsToZero) {
  // The count is shared by the whole process, so this holds only if tests that ran earlier
  // balanced their loads.
  ASSERT_EQ(VehicleData::GetLoadCount(), 0);
  // An Unload without a Load must not take the count below zero, or the next Load would not bring
  // it to one.
  VehicleData::Unload();
  EXPECT_EQ(VehicleData::GetLoadCount(), 0);
  // No data root here: the files are missing and reported, the count still moves.
  VehicleData::Load();
  VehicleData::Load();
  EXPECT_EQ(VehicleData::GetLoadCount(), 2);
  VehicleData::Unload();
  EXPECT_EQ(VehicleData::GetLoadCount(), 1);
  VehicleData::Unload();
  EXPECT_EQ(VehicleData::GetLoadCount(), 0);
  EXPECT_EQ(VehicleData::GetDatum(1), nullptr);
  // The name does not depend on the loaded trees: it is answered while GetDatum for the same kind
  // gives null.
  EXPECT_STREQ(VehicleData::GetVehicleName(1), "Tank");
}

}  // namespace

namespace {

// A scripts folder of the test's own with only some of the vehicle files.
class VehicleDataFilesTest : public ::testing::Test {
 protected:
  // The folder carries the running test's name, so tests do not share files, and clearing it first
  // drops what an interrupted run may have left.
  void SetUp() override {
    m_strFolder = ::testing::TempDir() + "vehicledata_" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::remove_all(m_strFolder);
  }
  void TearDown() override {
    while (VehicleData::GetLoadCount() > 0) VehicleData::Unload();
    // Remounted before the folder is deleted, so that later tests do not inherit a mount on a
    // directory that is gone.
    equiptest::MountScripts();
    std::filesystem::remove_all(m_strFolder);
  }
  void Write(const std::string& strName, const std::string& strText) {
    equiptest::WriteFile(m_strFolder, "scripts/vehicles/" + strName, strText);
  }
  std::string m_strFolder;
};

TEST_F(VehicleDataFilesTest, AMissingKindFileIsReportedAndTheKindTakesTheDefaults) {
  Write("defaults.txt", "Defaults = { MaxHealth = 100; EntryDistance = 40; }");
  Write("Tank.txt", "Tank = { MaxHealth = 150; }");
  equiptest::MountScripts(m_strFolder);
  // Has to exist before Load, since the reports checked below are raised while loading.
  QebAssertCapture asserts;
  VehicleData::Load();
  const Datum* pTank = VehicleData::GetDatum(kVehicle_Tank);
  ASSERT_NE(pTank, nullptr);
  EXPECT_EQ(QebScript::GetUint32(pTank, "MaxHealth"), 150u);
  EXPECT_EQ(QebScript::GetUint32(pTank, "EntryDistance"), 40u);
  // The mech has no file: reported, and its tree is the defaults.
  const Datum* pMech = VehicleData::GetDatum(kVehicle_Mech);
  ASSERT_NE(pMech, nullptr);
  // The tree made from the defaults still carries the kind's own name, not "Defaults".
  EXPECT_STREQ(pMech->GetNameText(), "Mech");
  EXPECT_EQ(QebScript::GetUint32(pMech, "MaxHealth"), 100u);
  EXPECT_TRUE(asserts.HasExpression("g_Data[VehicleID] != 0"));
  EXPECT_FALSE(asserts.HasExpression("pDefaults != 0"));
  // The count is the first index past the last kind; this call raises the range report that the
  // next line looks for.
  EXPECT_EQ(VehicleData::GetDatum(kVehicleTypeCount), nullptr);
  EXPECT_TRUE(asserts.HasExpression("(0 <= VehicleID) && (VehicleID < kVehicleTypeCount)"));
}

TEST_F(VehicleDataFilesTest, WithoutTheDefaultsEveryKindKeepsItsOwnTree) {
  // Starts at 0, so the None kind gets a file and is expected to have a tree like the others.
  for (int32_t k = 0; k < kVehicleTypeCount; ++k)
    Write(std::string(VehicleEnum::GetName(k)) + ".txt", std::string(VehicleEnum::GetName(k)) + " = { Own = 7; }");
  equiptest::MountScripts(m_strFolder);
  QebAssertCapture asserts;
  VehicleData::Load();
  EXPECT_TRUE(asserts.HasExpression("pDefaults != 0"));
  for (int32_t k = 0; k < kVehicleTypeCount; ++k) {
    const Datum* p = VehicleData::GetDatum(k);
    ASSERT_NE(p, nullptr) << k;
    EXPECT_EQ(QebScript::GetUint32(p, "Own"), 7u);
    // One child means that nothing was merged in beside Own.
    EXPECT_EQ(p->GetChildCount(), 1u);
  }
}

TEST_F(VehicleDataFilesTest, TheShippedFilesGiveEveryKindItsOwnValuesOverTheDefaults) {
  equiptest::MountScripts();
  QebAssertCapture asserts;
  VehicleData::Load();
  // Neither report may appear: one stands for missing defaults, the other for a kind without a
  // tree.
  EXPECT_FALSE(asserts.HasExpression("pDefaults != 0"));
  EXPECT_FALSE(asserts.HasExpression("g_Data[VehicleID] != 0"));
  EXPECT_EQ(QebScript::GetUint32(VehicleData::GetDatum(kVehicle_Tank), "MaxHealth"), 150u);
  EXPECT_EQ(QebScript::GetUint32(VehicleData::GetDatum(kVehicle_Mech), "MaxHealth"), 100u);
}

}  // namespace
