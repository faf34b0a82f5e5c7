// Where the melee gadgets' meshes and flames hang, in a headless match of
// the program's round with the program's own equipment data: the flaming
// bat's flame at the tip of the bat the creature holds, and the blow
// torch's flame at the torch's nozzle. The meshes are the test's own, with
// the locators the game's bundle gives them (the headless round loads no
// bundle).
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "GadgetMatchLand.h"
#include "GadgetTestSupport.h"
#include "game/creatures/Zarn.h"
#include "game/creatures/ZarnMan.h"
#include "game/creatures/ZarnPoser.h"
#include "game/effects/BaseParticleEffect.h"
#include "game/effects/EffectsMan.h"
#include "game/equipment/EquipEnum.h"
#include "game/gadgets/AngledGadget.h"
#include "game/gadgets/BlowTorchGadget.h"
#include "game/gadgets/FirePunchGadget.h"
#include "game/gadgets/GadgetMan.h"
#include "game/gadgets/PunchGadget.h"
#include "game/match/TurnLogic.h"
#include "game/render/BaseMesh.h"
#include "qeb/xrm/SceneLayer.h"
#include "qeb/xrm/XGraphBasedInstance.h"
#include "qeb/xrm/XResourceInstance.h"
#include "qeb/xs/XMatrix.h"
#include "tests/game/match/MatchFlowTestSupport.h"
#include "tests/game/render/LocatorTestMesh.h"
#include "tests/qeb/xrm/XrmBundleTestSupport.h"
#include "tests/qeb/xrm/XrmTestKind.h"

namespace {

using namespace GadgetInputEvents;

class MeleeMeshMatchTest : public gadgettest::FedLandMatchTest {
 protected:
  void SetUp() override {
    xrmbundletest::StartClasses();
    XGraphicalResourceManager::RegisterKindPool(kRDT_Mesh, &XMeshDescriptor::GetPool());
    m_Grm.pGrm->SetMaxInstances(kRDT_Mesh, 64);
    m_Grm.Start();
    for (const char* pszLayer : {PunchGadget::kSecondaryMeshLayer, ZarnPoser::kGameMidLayer}) {
      auto* pLayer = new SceneLayer;
      pLayer->SetName(pszLayer);
      m_Grm.pScript->AddLayer(pLayer);
    }
    m_Grm.pScript->RenumberLayers();
    m_Meshes = {LocatorTestMesh("Zarn", {{"Hand_R", {5.0f, 6.0f, 0.0f}},
                                         {"Head", {0.0f, 14.0f, 0.0f}},
                                         {"FireLocator", {4.0f, 0.0f, 0.0f}, "Hand_R"}}),
                LocatorTestMesh("BaseballBat", {{"batTipLocator", {18.0f, 3.0f, 0.0f}}}),
                LocatorTestMesh("BatFlame", {}, {"Burn"}),
                LocatorTestMesh("BlowTorch", {{"muzzleLocator", {10.0f, 0.0f, 0.0f}}}),
                LocatorTestMesh("FirePunchFlame", {}, {"BurnLoop", "Lifetime"})};
    for (const QebPtr<XMeshDescriptor>& p : m_Meshes) m_Grm.pGrm->RegisterDescriptor(p);
  }
  void TearDown() override {
    FedLandMatchTest::TearDown();
    m_Grm.pGrm->FlushPendingFrees();
  }
  // The round with its creatures standing in a row on the land.
  void StartMatch() {
    gadgettest::PrepareOnce();
    gadgettest::ClearMatchLand();
    gadgettest::SetMatchCreatureOptions();
    matchflow_test::SpecOptions o;
    o.uTurnTimeSecs = 60;
    o.uZarnsPerTeam = 2;
    Start(o);
    m_pMasks = gadgettest::BuildMatchLand(kTop, 61.0f, 3000.0f);
    gadgettest::StandZarnsInARow(-2500.0f, 300.0f, kTop);
    auto* pTurn = static_cast<TurnLogic*>(m_pRound->GetTurnLogic());
    ASSERT_TRUE(TickUntil([&] { return pTurn->GetMainState() == TurnLogic::kMainState_InTurn; }, 3000));
    m_pZarn = ZarnMan::GetInstance()->GetCurrentZarnEntity();
    ASSERT_NE(m_pZarn, nullptr);
    ASSERT_NE(m_pZarn->GetPoser(), nullptr);
  }
  // Takes the equipment and waits until the creature holds it.
  void Hold(int32_t iEquip) {
    ASSERT_TRUE(m_pZarn->RequestAndServeEquip(iEquip));
    const ZarnPoser* pPoser = m_pZarn->GetPoser();
    const uint32_t uBefore = pPoser->GetData().m_ShownPose;
    ASSERT_TRUE(TickUntil(
        [&] { return pPoser->GetData().m_ShownPose != uBefore && pPoser->GetData().m_ShownPose != 0; }, 60));
    ASSERT_TRUE(TickUntil([&] { return pPoser->IsHoldingPhase(); }, 120));
  }
  XVector3f Locator(const char* pszName) const {
    float af[3] = {0.0f, 0.0f, 0.0f};
    EXPECT_TRUE(m_pZarn->GetPoser()->GetLocatorPosition(pszName, af)) << pszName;
    return {af[0], af[1], af[2]};
  }
  // The locator's offset from the creature's hand, unmirrored.
  XVector3f FromHand(const char* pszName) const {
    const XVector3f at = Locator(pszName), hand = Locator("Hand_R");
    const float fSide = m_pZarn->GetPoser()->GetData().m_Facing == 1 ? 1.0f : -1.0f;
    return {(at.x - hand.x) * fSide, at.y - hand.y, at.z - hand.z};
  }

  static XVector3f Position(const BaseMesh* pMesh) {
    const float* p = pMesh->GetLogicalData().m_Position;
    return {p[0], p[1], p[2]};
  }

  xrmtest::GrmTestScope m_Grm;
  std::vector<QebPtr<XMeshDescriptor>> m_Meshes;
  Zarn* m_pZarn = nullptr;
};

// The flaming bat names its flame, the flame's locator and its clip: on
// selection the flame is made, hidden; while the creature holds the bat it
// shows at the bat's tip (18 along and 3 up from the hand it hangs in); put
// away, its instance goes. The plain bat names none, and its secondary mesh
// stays empty and hidden.
TEST_F(MeleeMeshMatchTest, TheFlamingBatsFlameBurnsAtTheBatsTipOnlyWhileTheBatIsHeld) {
  StartMatch();
  GadgetMan* pGadgets = GadgetMan::GetInstance();
  Hold(EquipEnum::kEquip_FlamingBaseballBat);
  ASSERT_EQ(pGadgets->GetCurrentGadgetType(), GadgetMan::kGadget_Punch);
  auto* pBat = static_cast<PunchGadget*>(pGadgets->GetCurrentGadget());
  BaseMesh* pFlame = pBat->GetSecondaryMesh();
  ASSERT_NE(pFlame, nullptr);
  EXPECT_STREQ(pFlame->GetLogicalData().m_Resource, "BatFlame");
  // A frame: the flame's mesh makes its instance, then the bat places it.
  const auto frame = [&] {
    pFlame->GraphicalUpdate(0.0f);
    pBat->GraphicalUpdate(0.0f);
  };
  frame();
  ASSERT_TRUE(pFlame->HasMeshInstance());
  EXPECT_TRUE(pFlame->IsVisible()) << "held";
  const XVector3f tip = Locator("batTipLocator");
  EXPECT_EQ(Position(pFlame), tip);
  const XVector3f fromHand = FromHand("batTipLocator");
  EXPECT_NEAR(fromHand.x, 18.0f, 1e-3f);
  EXPECT_NEAR(fromHand.y, 3.0f, 1e-3f);
  // It follows the creature.
  m_pZarn->SetLegacyPositionXY(m_pZarn->GetLegacyPosition().x + 40.0f, m_pZarn->GetLegacyPosition().y);
  Tick(2);
  frame();
  EXPECT_EQ(Position(pFlame), Locator("batTipLocator"));
  EXPECT_NE(Position(pFlame), tip);

  // Put away: hidden.
  Hold(EquipEnum::kEquip_BaseballBat);
  ASSERT_EQ(pGadgets->GetCurrentGadget(), pBat) << "the bats share the melee gadget";
  frame();
  EXPECT_FALSE(pFlame->IsVisible()) << "the plain bat has no flame";
  EXPECT_FALSE(pFlame->HasMeshInstance()) << "put away, the flame's instance went with the flaming bat";
  EXPECT_EQ(pBat->GetSecondaryMesh(), pFlame);
}

// The blow torch's flame burns at the nozzle of the torch the creature
// holds (the torch's "muzzleLocator", 10 along from the hand), not at the
// creature's centre.
TEST_F(MeleeMeshMatchTest, TheBlowTorchsFlameBurnsAtTheNozzleOfTheHeldTorch) {
  StartMatch();
  GadgetMan* pGadgets = GadgetMan::GetInstance();
  Hold(EquipEnum::kEquip_BlowTorch);
  auto* pTorch = static_cast<BlowTorchGadget*>(pGadgets->GetCurrentGadget());
  ASSERT_TRUE(pTorch->GetClass()->IsKindOf(&BlowTorchGadget::c_class));
  gadgettest::Send(kPositive, "ZarnFireWeapon");
  Tick();
  gadgettest::Send(kZero, "ZarnFireWeapon", 0.0f);
  EffectsMan* pEffects = EffectsMan::GetInstance();
  ASSERT_NE(pEffects, nullptr);
  const auto flame = [&]() -> const BaseParticleEffect* {
    const int32_t iHandle = pTorch->GetLogicalData().m_TrailHandle;
    return iHandle >= 0 ? pEffects->GetEffect(iHandle) : nullptr;
  };
  ASSERT_TRUE(TickUntil([&] { return flame() != nullptr; }, 120));
  Tick();
  const XVector3f nozzle = Locator("muzzleLocator");
  const float* pAt = flame()->GetLogicalBlock().m_Position;
  EXPECT_EQ(pAt[0], nozzle.x);
  EXPECT_EQ(pAt[1], nozzle.y);
  EXPECT_EQ(pAt[2], nozzle.z);
  const XVector3f fromHand = FromHand("muzzleLocator");
  EXPECT_NEAR(fromHand.x, 10.0f, 1e-3f);
  EXPECT_NEAR(fromHand.y, 0.0f, 1e-3f);
}

// The fire punch's burning fist: selected, its flame hangs from the
// creature's own "FireLocator" (4 beyond the hand, under it in the
// creature's mesh), where the engine places it; once the punch is done it
// comes off the creature.
TEST_F(MeleeMeshMatchTest, TheFirePunchsFlameHangsAtTheCreaturesFistUntilThePunchIsDone) {
  StartMatch();
  GadgetMan* pGadgets = GadgetMan::GetInstance();
  Hold(EquipEnum::kEquip_FirePunch);
  auto* pPunch = static_cast<FirePunchGadget*>(pGadgets->GetCurrentGadget());
  ASSERT_TRUE(pPunch->GetClass()->IsKindOf(&FirePunchGadget::c_class));
  BaseMesh* pFlame = pPunch->GetFireMesh();
  ASSERT_NE(pFlame, nullptr);
  EXPECT_STREQ(pFlame->GetLogicalData().m_Resource, "FirePunchFlame");
  ZarnPoser* pPoser = m_pZarn->GetPoser();
  const auto frame = [&] {
    pPoser->GraphicalUpdate(0.0f);
    pFlame->GraphicalUpdate(0.0f);
    pPunch->GraphicalUpdate(0.0f);
  };
  frame();
  XResourceInstance* pZarnMesh = pPoser->GetCreatureMeshInstance();
  ASSERT_NE(pZarnMesh, nullptr);
  ASSERT_NE(pFlame->GetInstance(), nullptr);
  EXPECT_EQ(pFlame->GetInstance()->GetOwner(), pZarnMesh);
  const auto* pGraph = static_cast<const XGraphBasedInstance*>(pZarnMesh);
  bool bAtFist = false;
  for (uint32_t i = 0; pGraph->GetAttachPoint(i) != nullptr; ++i)
    bAtFist = bAtFist || pGraph->GetAttachPoint(i)->m_Name == "FireLocator";
  EXPECT_TRUE(bAtFist);
  const XVector3f fist = Locator("FireLocator");
  const XMatrix43f& mAt = pFlame->GetInstance()->GetParentMatrix();
  EXPECT_NEAR(mAt.m41, fist.x, 1e-3f);
  EXPECT_NEAR(mAt.m42, fist.y, 1e-3f);
  const XVector3f fromHand = FromHand("FireLocator");
  EXPECT_NEAR(fromHand.x, 4.0f, 1e-3f);
  EXPECT_NEAR(fromHand.y, 0.0f, 1e-3f);
  EXPECT_TRUE(pFlame->GetInstance()->IsVisible()) << "standing with the fist ready";

  EXPECT_EQ(pZarnMesh->GetNumChildren(), 1u);

  // The punch: up, down, done; then the flame is off the creature (its
  // instance made anew as the fist came down).
  gadgettest::Send(kPositive, "ZarnFireWeapon");
  Tick();
  gadgettest::Send(kZero, "ZarnFireWeapon", 0.0f);
  ASSERT_TRUE(TickUntil([&] { return pPunch->GetFirePunchState() == FirePunchGadget::kFirePunch_Done; }, 900));
  frame();
  frame();
  EXPECT_EQ(pZarnMesh->GetNumChildren(), 0u);
  const XResourceInstance* pNew = pFlame->GetInstance();
  EXPECT_TRUE(pNew == nullptr || pNew->GetOwner() == nullptr);
}

}  // namespace
