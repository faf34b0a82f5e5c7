// The shot meshes of a gun fired from a vehicle, in the program's headless
// round driven by the logical input feed: the muzzle flash hangs at the
// vehicle mesh's muzzle locator and the spent cartridge shows where the
// vehicle mesh's cartridge locator lies, not at a creature. The meshes are
// the test's own (the shipped vehicles name none), with the engine's
// resource manager.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "game/creatures/Zarn.h"
#include "game/creatures/ZarnMan.h"
#include "game/equipment/EquipData.h"
#include "game/equipment/EquipEnum.h"
#include "game/gadgets/AngledGadget.h"
#include "game/gadgets/GadgetMan.h"
#include "game/render/BaseMesh.h"
#include "game/render/SceneScriptMan.h"
#include "game/vehicles/BaseVehicle.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/xrm/SceneLayer.h"
#include "qeb/xrm/XResourceInstance.h"
#include "tests/game/render/LocatorTestMesh.h"
#include "tests/game/vehicles/VehicleMatchSupport.h"
#include "tests/game/vehicles/VehicleTestSupport.h"
#include "tests/qeb/xrm/XrmBundleTestSupport.h"
#include "tests/qeb/xrm/XrmTestKind.h"

namespace {

using namespace GadgetInputEvents;

class VehicleMuzzleMatchTest : public vehicletest::VehicleMatchTest {
 protected:
  void SetUp() override {
    xrmbundletest::StartClasses();
    XGraphicalResourceManager::RegisterKindPool(kRDT_Mesh, &XMeshDescriptor::GetPool());
    m_Grm.pGrm->SetMaxInstances(kRDT_Mesh, 64);
    m_Grm.Start();
    for (const char* pszLayer :
         {SceneLayerNames[AngledGadget::kShotMeshLayer], "FWDP_Transparent:WS_RenderGeometry_GameMID"}) {
      auto* pLayer = new SceneLayer;
      pLayer->SetName(pszLayer);
      m_Grm.pScript->AddLayer(pLayer);
    }
    m_Grm.pScript->RenumberLayers();
    m_Meshes = {LocatorTestMesh("ClipTestVehicle",
                                {{"muzzleLocator", {30.0f, 8.0f, 0.0f}}, {"cartridgeLocator", {-6.0f, 4.0f, 0.0f}}}),
                LocatorTestMesh("Flash", {}, {"Go"}), LocatorTestMesh("Shell", {}, {"Go"})};
    for (const QebPtr<XMeshDescriptor>& p : m_Meshes) m_Grm.pGrm->RegisterDescriptor(p);
  }
  void TearDown() override {
    if (m_pOwnGadget != nullptr && m_pGun != nullptr) m_pGun->ReplaceChild(m_pOwnGadget.Get(), m_pSharedGadget.Get());
    m_pOwnGadget = nullptr;
    m_pSharedGadget = nullptr;
    VehicleMatchTest::TearDown();
    m_Grm.pGrm->FlushPendingFrees();
  }
  // The tank gun gets a "Gadget" block of its own naming the shot meshes
  // (it shares the defaults' block, which every kind without one uses).
  bool GiveTheTankGunShotMeshes() {
    m_pGun = const_cast<QebScript::Datum*>(EquipData::GetDatum(EquipEnum::kEquip_TankGun));
    if (m_pGun == nullptr) return false;
    m_pSharedGadget = m_pGun->FindChild("Gadget");
    if (m_pSharedGadget == nullptr) return false;
    m_pOwnGadget = m_pSharedGadget->Clone(true);
    const std::pair<const char*, const char*> keys[] = {{"MuzzleQeb.Mesh", "Flash"},
                                                        {"MuzzleQeb.Locator", "muzzleLocator"},
                                                        {"CartridgeQeb.Mesh", "Shell"},
                                                        {"CartridgeQeb.Locator", "cartridgeLocator"}};
    for (const auto& [pszKey, pszValue] : keys) {
      QebScript::Datum* p = m_pOwnGadget->Find(pszKey);
      if (p == nullptr) return false;
      p->SetValueText(pszValue);
    }
    m_pGun->ReplaceChild(m_pSharedGadget.Get(), m_pOwnGadget.Get());
    return true;
  }

  xrmtest::GrmTestScope m_Grm;
  std::vector<QebPtr<XMeshDescriptor>> m_Meshes;
  QebScript::Datum* m_pGun = nullptr;
  QebPtr<QebScript::Datum> m_pSharedGadget, m_pOwnGadget;
};

// Fired from the tank, the gun's muzzle flash hangs at the tank mesh's
// "muzzleLocator" (30 along and 8 up) and its cartridge shows where the
// tank mesh's "cartridgeLocator" lies; no creature holds either.
TEST_F(VehicleMuzzleMatchTest, AGunFiredFromAVehicleShowsItsShotMeshesAtTheVehiclesLocators) {
  vehicletest::NamedVehicleMesh named("ClipTestVehicle", kVehicle_Tank);
  ASSERT_TRUE(named.IsNamed());
  BaseVehicle* pTank = StartWithVehicle(kVehicle_Tank);
  ASSERT_NE(pTank, nullptr);
  ASSERT_TRUE(GiveTheTankGunShotMeshes());
  BaseMesh* pTankMesh = pTank->GetCurrentMesh();
  ASSERT_NE(pTankMesh, nullptr);
  Zarn* pZarn = ZarnMan::GetInstance()->GetCurrentZarnEntity();
  WalkUpTo(pZarn, pTank);
  Tick(60);
  PressEnterExit();
  ASSERT_TRUE(TickUntil([&] { return pTank->GetOccupantIndex() == pZarn->GetZarnIndex(); }, 60));
  GadgetMan* pGadgets = GadgetMan::GetInstance();
  ASSERT_TRUE(TickUntil([&] { return pGadgets->GetCurrentGadget() != nullptr; }, 60));
  auto* pGun = static_cast<AngledGadget*>(pGadgets->GetCurrentGadget());
  ASSERT_TRUE(pGun->GetClass()->IsKindOf(&AngledGadget::c_class));
  const auto frame = [&] {
    pTankMesh->GraphicalUpdate(0.0f);
    pGun->GraphicalUpdate(0.0f);
  };
  frame();
  ASSERT_NE(pTankMesh->GetInstance(), nullptr);
  const AngledGadget::ShotMesh& flash = pGun->GetMuzzleMesh();
  ASSERT_TRUE(flash.m_bLoaded);
  ASSERT_NE(flash.m_pInstance, nullptr);
  EXPECT_FALSE(flash.m_pInstance->IsVisible());

  Feed(kPositive, "ZarnFireWeapon", 1.0f);
  Tick();
  Feed(kZero, "ZarnFireWeapon", 0.0f);
  bool bShown = false;
  for (int32_t i = 0; i < 300 && !bShown; ++i) {
    Tick();
    frame();
    bShown = flash.m_pInstance->IsVisible();
  }
  ASSERT_TRUE(bShown) << "the shot showed its flash";
  EXPECT_EQ(pGun->GetAngledData().m_MuzzleVehicle, pTank->GetVehicleIndex());
  EXPECT_EQ(flash.m_pInstance->GetOwner(), pTankMesh->GetInstance()) << "hung on the tank, not a creature";
  EXPECT_NE(flash.m_pInstance->GetOwner(), pZarn->GetPoser()->GetCreatureMeshInstance());
  const AngledGadget::ShotMesh& shell = pGun->GetCartridgeMesh(0);
  ASSERT_NE(shell.m_pInstance, nullptr);
  EXPECT_TRUE(shell.m_pInstance->IsVisible());
  float afAt[3] = {0.0f, 0.0f, 0.0f};
  ASSERT_TRUE(pTankMesh->GetLocatorPosition("cartridgeLocator", afAt));
  EXPECT_EQ(shell.m_pInstance->GetPosition(), (XVector3f{afAt[0], afAt[1], afAt[2]}));
  EXPECT_EQ(pGun->GetCartridgeRingPosition(), 1);
}

}  // namespace
