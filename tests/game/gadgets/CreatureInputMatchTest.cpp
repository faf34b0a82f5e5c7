// The current creature in a headless match of the program's round, driven
// only by the logical input feed the program routes each tick: it walks,
// jumps, takes the jet pack, lights it, rises and flies sideways on the
// pack's requests, and comes down again when the pack is put out (two runs
// give the same checksum of the whole tree on every tick); under an open
// parachute it falls slowly and drifts where it is steered; with the uzi,
// the fire press runs its legacy burst through the firing states.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "GadgetMatchLand.h"
#include "GadgetTestSupport.h"
#include "game/app/GameOptions.h"
#include "game/creatures/Zarn.h"
#include "game/creatures/ZarnMan.h"
#include "game/creatures/ZarnPoser.h"
#include "game/equipment/EquipEnum.h"
#include "game/frontend/ZarnHUDMan.h"
#include "game/frontend/ZarnHUDPanel.h"
#include "game/gadgets/AimAngleHelper.h"
#include "game/gadgets/BlowTorchGadget.h"
#include "game/gadgets/GadgetMan.h"
#include "game/gadgets/JetPackGadget.h"
#include "game/gadgets/MagnetTossGadget.h"
#include "game/gadgets/ParachuteGadget.h"
#include "game/gadgets/ProjectileGadget.h"
#include "game/gadgets/SkipGoGadget.h"
#include "game/input/InputSystem.h"
#include "game/input/LogicalGuiInput.h"
#include "game/match/BaseTurnStats.h"
#include "game/match/TurnLogic.h"
#include "game/matchspec/MatchSpec.h"
#include "game/matchspec/MatchSpecDebug.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "tests/game/match/MatchFlowTestSupport.h"

namespace {

using namespace GadgetInputEvents;
using namespace matchflow_test;

class CreatureInputMatchTest : public gadgettest::FedLandMatchTest {
 protected:
  // The round in its first turn, every creature on the left slab; answers
  // the current creature (null on failure) and where it stands.
  Zarn* StartInTurn(float& fGroundY) {
    gadgettest::PrepareOnce();
    if (InputSystem::FindChannel("ZarnJumpSecondary") < 0) InputSystem::AddChannel("ZarnJumpSecondary");
    gadgettest::ClearMatchLand();
    gadgettest::SetMatchCreatureOptions();
    GameOptions::SetFloat("ZarnPreJumpSecs", 0.25f);
    GameOptions::SetFloat("ControlDeadZones.Left", 0.2f);
    GameOptions::SetFloat("ControlDeadZones.Right", 0.2f);
    SpecOptions o;
    o.uTurnTimeSecs = 60;
    o.uZarnsPerTeam = 2;
    Start(o, [] {
      MatchSpecDebug::BeginHack();
      MatchSpec::SetJetPackFuel(100);
      MatchSpec::SetJetPackInfiniteFuel(false);
      MatchSpecDebug::EndHack();
    });
    m_pMasks = gadgettest::BuildMatchLand(kTop, 61.0f, 3000.0f);
    gadgettest::StandZarnsInARow(-1000.0f, -150.0f, kTop);
    ZarnMan* pZarns = ZarnMan::GetInstance();
    EXPECT_TRUE(TickUntil([&] { return Turn()->GetMainState() == TurnLogic::kMainState_InTurn; }, 3000));
    Zarn* pZarn = pZarns->GetCurrentZarnEntity();
    EXPECT_NE(pZarn, nullptr);
    if (pZarn == nullptr) return nullptr;
    Tick(60);
    fGroundY = pZarn->GetLegacyPosition().y;
    EXPECT_GT(fGroundY, -kTop - 20.0f);
    return pZarn;
  }
  // Takes the equipment on the creature's next update; answers its gadget.
  BaseGadget* Equip(Zarn* pZarn, int32_t iEquip) {
    pZarn->RequestCurrentEquip(iEquip, true);
    EXPECT_TRUE(pZarn->IsEquipRequestPending());
    Tick();
    EXPECT_FALSE(pZarn->IsEquipRequestPending());
    EXPECT_EQ(pZarn->GetCurrentEquip(), iEquip);
    return GadgetMan::GetInstance()->GetCurrentGadget();
  }
  // One whole run; the per-tick checksums of the tree.
  std::vector<uint32_t> Run() {
    KeepSums();
    m_Sums.clear();
    float fGroundY = 0.0f;
    Zarn* pZarn = StartInTurn(fGroundY);
    if (pZarn == nullptr) return m_Sums;

    // Walking left on the stick, then letting go.
    const float x0 = pZarn->GetLegacyPosition().x;
    Feed(kPositive, "ZarnLeft", 1.0f);
    Tick(60);
    EXPECT_LT(pZarn->GetLegacyPosition().x, x0 - 20.0f);
    EXPECT_EQ(pZarn->GetFacing(), -1);
    EXPECT_NEAR(pZarn->GetLegacyPosition().y, fGroundY, 6.0f);
    Feed(kZero, "ZarnLeft", 0.0f);
    EXPECT_TRUE(TickUntil([&] { return pZarn->GetState() == ZarnState_Standing; }, 60));

    // A jump press makes the creature crouch for its jump and land again.
    Feed(kPositive, "ZarnJumpPrimary", 1.0f);
    EXPECT_TRUE(TickUntil([&] { return pZarn->GetState() == ZarnState_PreJump; }, 5));
    Feed(kZero, "ZarnJumpPrimary", 0.0f);
    EXPECT_TRUE(TickUntil([&] { return pZarn->GetState() == ZarnState_Standing; }, 300));

    // The jet pack: taken on the creature's next update, lit by fire.
    auto* pJet = static_cast<JetPackGadget*>(Equip(pZarn, EquipEnum::kEquip_JetPack));
    EXPECT_NE(pJet, nullptr);
    if (pJet == nullptr || !pJet->GetClass()->IsKindOf(&JetPackGadget::c_class)) return m_Sums;
    Feed(kPositive, "ZarnFireWeapon", 1.0f);
    EXPECT_TRUE(TickUntil([&] { return pJet->GetState() == JetPackGadget::kJetPackState_Flying; }, 10));
    Feed(kZero, "ZarnFireWeapon", 0.0f);
    // Thrust up: the pack lifts the creature off the ground and up.
    const float fStartX = pZarn->GetLegacyPosition().x;
    Feed(kPositive, "ZarnUp", 1.0f);
    Tick(45);
    EXPECT_TRUE(pZarn->IsJetpackBoosting());
    EXPECT_LT(pZarn->GetLegacyPosition().y, fGroundY - 20.0f);
    // The creature's poser holds the pack's posing data and flies in its
    // loop pose (before-loop 6 or loop 7; turning is 8).
    const ZarnPoser* pPoser = pZarn->GetPoser();
    EXPECT_NE(pPoser, nullptr);
    if (pPoser != nullptr) {
      EXPECT_NE(pPoser->GetData().m_RequestedPose, 0u);
      EXPECT_EQ(pPoser->GetData().m_RequestedPose,
                static_cast<uint32_t>(pJet->GetLogicalData().m_PoserTweak));
      const uint32_t uPhase = pPoser->GetData().m_GadgetPhase;
      EXPECT_TRUE(uPhase == ZarnPoser::kPreLoop || uPhase == ZarnPoser::kLoop) << uPhase;
      // Thrusting, the poser knows it.
      EXPECT_TRUE(pPoser->IsJetThrust());
    }
    // The fuel left is the creature's HUD number; its plate shows it, cut
    // towards zero, in place of the health.
    const float fFuel = pJet->GetJetPackData().m_Fuel;
    EXPECT_GT(fFuel, 0.0f);
    EXPECT_LT(fFuel, 100.0f);
    EXPECT_NEAR(pZarn->GetHUDNumber(), fFuel, 1e-4f);
    const ZarnHUDPanel* pPanel = ZarnHUDMan::GetInstance() != nullptr
                                     ? ZarnHUDMan::GetInstance()->GetPanel(pZarn->GetZarnIndex())
                                     : nullptr;
    EXPECT_NE(pPanel, nullptr);  // the round's HUD manager gives each creature its plate
    if (pPanel != nullptr) {
      Tick();
      EXPECT_EQ(pPanel->GetState(), static_cast<uint32_t>(ZarnHUDPanel::kState_HUDNumber));
      EXPECT_EQ(pPanel->GetShownHealth(), static_cast<uint32_t>(pZarn->GetHUDNumber()));
    }
    Feed(kZero, "ZarnUp", 0.0f);
    // Thrust right: it flies right and faces right.
    Feed(kPositive, "ZarnRight", 1.0f);
    Tick(45);
    EXPECT_GT(pZarn->GetLegacyPosition().x, fStartX + 10.0f);
    EXPECT_EQ(pZarn->GetFacing(), 1);
    Feed(kZero, "ZarnRight", 0.0f);
    // Coasting on no stick, the pack does not thrust.
    Tick();
    if (pPoser != nullptr) {
      EXPECT_FALSE(pPoser->IsJetThrust());
    }
    // Fire again puts the pack out; the creature comes down to the ground.
    Feed(kPositive, "ZarnFireWeapon", 1.0f);
    Tick();
    Feed(kZero, "ZarnFireWeapon", 0.0f);
    EXPECT_TRUE(TickUntil([&] { return pJet->GetState() != JetPackGadget::kJetPackState_Flying; }, 10));
    EXPECT_TRUE(TickUntil([&] { return pZarn->GetLegacyPosition().y > fGroundY - 3.0f; }, 600));
    EXPECT_FALSE(pZarn->IsJetpackBoosting());
    // The pack put away, the poser holds no gadget pose any more.
    if (pPoser != nullptr) {
      EXPECT_EQ(pPoser->GetData().m_RequestedPose, 0u);
    }
    // The pack out, no number is shown: the plate parks with the health.
    EXPECT_EQ(pZarn->GetHUDNumber(), -1.0f);
    if (pPanel != nullptr) {
      EXPECT_NE(pPanel->GetState(), static_cast<uint32_t>(ZarnHUDPanel::kState_HUDNumber));
      EXPECT_EQ(pPanel->GetShownHealth(), static_cast<uint32_t>(pZarn->GetHealth()));
    }
    return m_Sums;
  }
  TurnLogic* Turn() const { return static_cast<TurnLogic*>(m_pRound->GetTurnLogic()); }
};

TEST_F(CreatureInputMatchTest, AnOpenParachuteSlowsTheCurrentCreaturesFallAndTheStickSteersIt) {
  float fGroundY = 0.0f;
  Zarn* pZarn = StartInTurn(fGroundY);
  ASSERT_NE(pZarn, nullptr);
  auto* pChute = static_cast<ParachuteGadget*>(Equip(pZarn, EquipEnum::kEquip_Parachute));
  ASSERT_NE(pChute, nullptr);
  ASSERT_TRUE(pChute->GetClass()->IsKindOf(&ParachuteGadget::c_class));
  // Stepped off a height of 400: the fire press opens the canopy.
  const CollisionVec2 at = pZarn->GetLegacyPosition();
  pZarn->SetLegacyPositionXY(at.x, fGroundY - 400.0f);
  pZarn->Wake();
  Tick();
  Feed(kPositive, "ZarnFireWeapon", 1.0f);
  Tick();
  Feed(kZero, "ZarnFireWeapon", 0.0f);
  ASSERT_TRUE(TickUntil([&] { return pChute->GetState() == ParachuteGadget::kParachuteState_Open; }, 10));
  // The opening is announced on the turn record until the front end has
  // acknowledged it and the record has run once more.
  BaseTurnStats* pStats = BaseTurnStats::GetInstance();
  ASSERT_NE(pStats, nullptr);
  EXPECT_TRUE(pStats->IsParachuteToggled());
  Tick();
  EXPECT_TRUE(pStats->IsParachuteToggled());
  pStats->AcknowledgeParachuteToggled();
  Tick();
  EXPECT_FALSE(pStats->IsParachuteToggled());
  // A free fall would have reached the ground within a second; under the
  // canopy the creature is still high up, and the stick steers it against
  // the wind: steered right it drifts further right than steered left.
  // Under the open canopy the creature hangs in the loop pose.
  if (const ZarnPoser* pPoser = pZarn->GetPoser(); pPoser != nullptr) {
    const uint32_t uPhase = pPoser->GetData().m_GadgetPhase;
    EXPECT_TRUE(uPhase == ZarnPoser::kPreLoop || uPhase == ZarnPoser::kLoop) << uPhase;
  } else {
    ADD_FAILURE() << "the current creature has no poser";
  }
  Feed(kPositive, "ZarnRight", 1.0f);
  Tick(30);
  EXPECT_TRUE(pZarn->IsGadgetMoving());
  const float fRightVx = pZarn->GetVelocity().x;
  Feed(kZero, "ZarnRight", 0.0f);
  Feed(kPositive, "ZarnLeft", 1.0f);
  Tick(30);
  EXPECT_LT(pZarn->GetVelocity().x, fRightVx);
  Feed(kZero, "ZarnLeft", 0.0f);
  EXPECT_LT(pZarn->GetLegacyPosition().y, fGroundY - 200.0f);
  EXPECT_LT(pZarn->GetVelocity().y, 5.0f);
  EXPECT_TRUE(pZarn->IsGadgetMoving());
  // On the ground the canopy closes, announced as the opening was.
  EXPECT_FALSE(pStats->IsParachuteToggled());
  EXPECT_TRUE(TickUntil([&] { return pChute->GetState() == ParachuteGadget::kParachuteState_Done; }, 1800));
  EXPECT_TRUE(pStats->IsParachuteToggled());
}

// While the torch burns the creature's body aims it: the aim, held to 45..135
// degrees either way (90 on its side beyond that). When the use ends and
// the torch is put out, the body stops aiming.
TEST_F(CreatureInputMatchTest, TheBurningTorchAimsTheCreaturesBodyUntilTheTorchIsPutOut) {
  float fGroundY = 0.0f;
  Zarn* pZarn = StartInTurn(fGroundY);
  ASSERT_NE(pZarn, nullptr);
  auto* pTorch = static_cast<BlowTorchGadget*>(Equip(pZarn, EquipEnum::kEquip_BlowTorch));
  ASSERT_NE(pTorch, nullptr);
  ASSERT_TRUE(pTorch->GetClass()->IsKindOf(&BlowTorchGadget::c_class));
  const ZarnPoser* pPoser = pZarn->GetPoser();
  ASSERT_NE(pPoser, nullptr);
  EXPECT_EQ(pPoser->GetData().m_TorchOn, 0);
  Feed(kPositive, "ZarnFireWeapon", 1.0f);
  Tick();
  Feed(kZero, "ZarnFireWeapon", 0.0f);
  ASSERT_TRUE(TickUntil([&] { return pTorch->GetTorchState() == BlowTorchGadget::kTorch_Burning; }, 60));
  const AimAngleHelper* pAim = GadgetMan::GetInstance()->GetAimAngleHelper();
  int iBurning = 0;
  for (int i = 0; i < 20; ++i) {
    Tick();
    if (pTorch->GetTorchState() != BlowTorchGadget::kTorch_Burning) break;
    ++iBurning;
    const int32_t iFacing = pZarn->GetFacing() > 0 ? 1 : 0;
    float fExpected = pAim->GetAimVector(iFacing, nullptr);
    if (!(std::fabs(fExpected) >= 45.0f && std::fabs(fExpected) <= 135.0f))
      fExpected = fExpected > 0.0f ? 90.0f : -90.0f;
    EXPECT_EQ(pPoser->GetData().m_TorchOn, 1) << i;
    EXPECT_FLOAT_EQ(pPoser->GetData().m_TorchAngle, fExpected) << i;
  }
  // (The headless round reads no equipment files: the use is short.)
  EXPECT_GT(iBurning, 0);
  ASSERT_TRUE(TickUntil([&] { return pTorch->GetTorchState() == BlowTorchGadget::kTorch_Done; }, 60 * 8));
  EXPECT_EQ(pPoser->GetData().m_TorchOn, 0);
}

TEST_F(CreatureInputMatchTest, TheFirePressRunsTheCurrentCreaturesLegacyFiringStatesInTheMatch) {
  float fGroundY = 0.0f;
  Zarn* pZarn = StartInTurn(fGroundY);
  ASSERT_NE(pZarn, nullptr);
  QebAssertCapture capture;
  // Taking the uzi hooks its legacy weapon, and the creature aims.
  Equip(pZarn, EquipEnum::kEquip_Uzi);
  ASSERT_TRUE(TickUntil([&] { return pZarn->GetState() == ZarnState_Aiming; }, 30));
  EXPECT_EQ(pZarn->GetLegacyWeaponIndex(), 9);
  // The fire press runs the burst: each shot through PreFiring, PostFiring
  // and RepeatFiring, then the creature stands again.
  std::vector<int32_t> states;
  Feed(kPositive, "ZarnFireWeapon", 1.0f);
  Tick();
  Feed(kZero, "ZarnFireWeapon", 0.0f);
  EXPECT_TRUE(TickUntil(
      [&] {
        if (states.empty() || states.back() != pZarn->GetState()) states.push_back(pZarn->GetState());
        return pZarn->GetState() == ZarnState_Standing;
      },
      600));
  int32_t iPostFiring = 0;
  for (size_t i = 0; i + 1 < states.size(); ++i) {
    if (states[i] != ZarnState_PostFiring) continue;
    ++iPostFiring;
    EXPECT_EQ(states[i + 1], ZarnState_RepeatFiring);
  }
  EXPECT_EQ(iPostFiring, 10);
  // The legacy layer found its records and states as it expected them.
  for (const QebAssertRecord& r : capture.Records()) EXPECT_NE(r.strFile, "Zarn2") << r.strExpression;
  // The turn's end drops the legacy weapon.
  pZarn->EndTurn();
  EXPECT_EQ(pZarn->GetLegacyWeaponIndex(), Zarn::kWeaponIndex_None);
}

// While the creature waits to skip, the skip gadget keeps the equipment's
// pose on it every tick; the fire press then skips in its own tick.
TEST_F(CreatureInputMatchTest, ACreatureWaitingToSkipKeepsTheSkipPoseUntilItsPressSkips) {
  float fGroundY = 0.0f;
  Zarn* pZarn = StartInTurn(fGroundY);
  ASSERT_NE(pZarn, nullptr);
  auto* pSkip = static_cast<SkipGoGadget*>(Equip(pZarn, EquipEnum::kEquip_SkipGo));
  ASSERT_NE(pSkip, nullptr);
  ASSERT_TRUE(pSkip->GetClass()->IsKindOf(&SkipGoGadget::c_class));
  ZarnPoser* pPoser = pZarn->GetPoser();
  ASSERT_NE(pPoser, nullptr);
  const uint32_t uSkipPose = static_cast<uint32_t>(pSkip->GetLogicalData().m_PoserTweak);
  constexpr uint32_t kOtherPose = 0xDEADu;
  ASSERT_NE(uSkipPose, kOtherPose);
  for (int i = 0; i < 3; ++i) {
    pPoser->SetGadgetPose(kOtherPose, false);  // as another gadget would have left it
    Tick();
    EXPECT_EQ(pPoser->GetData().m_RequestedPose, uSkipPose) << i;
  }
  EXPECT_EQ(pSkip->GetDeploymentCount(), 0u);
  Feed(kPositive, "ZarnFireWeapon", 1.0f);
  Tick();
  Feed(kZero, "ZarnFireWeapon", 0.0f);
  EXPECT_EQ(pSkip->GetDeploymentCount(), 1u);
}

// A launcher waiting for the fire press starts its aim clip's blend again
// while the creature's poser is not holding the weapon (in a looping pose,
// say: the headless round's draw ends within its tick), and leaves the
// blend running once it holds it.
TEST_F(CreatureInputMatchTest, ALauncherRestartsTheAimBlendWhileTheCreatureIsNotHoldingIt) {
  float fGroundY = 0.0f;
  Zarn* pZarn = StartInTurn(fGroundY);
  ASSERT_NE(pZarn, nullptr);
  auto* pLauncher = static_cast<ProjectileGadget*>(Equip(pZarn, EquipEnum::kEquip_Bazooka));
  ASSERT_NE(pLauncher, nullptr);
  ASSERT_TRUE(pLauncher->GetClass()->IsKindOf(&ProjectileGadget::c_class));
  ASSERT_TRUE(TickUntil([&] { return pLauncher->GetState() == AngledGadget::kDeploying; }, 30));
  ZarnPoser* pPoser = pZarn->GetPoser();
  ASSERT_NE(pPoser, nullptr);
  const AimAngleHelper* pAim = GadgetMan::GetInstance()->GetAimAngleHelper();
  const auto blendEnd = [&] { return pAim->GetData().m_BlendEndTime; };
  pPoser->GadgetHold();
  Tick();
  ASSERT_TRUE(pPoser->IsHoldingPhase());
  float fBefore = blendEnd();
  Tick();
  ASSERT_EQ(pLauncher->GetState(), AngledGadget::kDeploying);
  EXPECT_EQ(blendEnd(), fBefore);  // held and standing: the blend runs on
  for (int i = 0; i < 3; ++i) {
    pPoser->GadgetLoop();
    fBefore = blendEnd();
    Tick();
    ASSERT_EQ(pLauncher->GetState(), AngledGadget::kDeploying);
    ASSERT_FALSE(pPoser->IsHoldingPhase()) << i;
    EXPECT_GT(blendEnd(), fBefore) << i;  // started again this tick
  }
}

// A magnet's mode picks the creature's pose: the attract pose from the
// selection, the repel pose from the tick "FuseNext" flips it.
TEST_F(CreatureInputMatchTest, TheMagnetsModeShowsInTheCreaturesPoseFromTheTickItFlips) {
  float fGroundY = 0.0f;
  Zarn* pZarn = StartInTurn(fGroundY);
  ASSERT_NE(pZarn, nullptr);
  auto* pMagnet = static_cast<MagnetTossGadget*>(Equip(pZarn, EquipEnum::kEquip_Electromagnet));
  ASSERT_NE(pMagnet, nullptr);
  ASSERT_TRUE(pMagnet->GetClass()->IsKindOf(&MagnetTossGadget::c_class));
  const ZarnPoser* pPoser = pZarn->GetPoser();
  ASSERT_NE(pPoser, nullptr);
  const uint32_t uAttract = static_cast<uint32_t>(pMagnet->GetMagnetData().m_AttractPose);
  const uint32_t uRepel = static_cast<uint32_t>(pMagnet->GetMagnetData().m_RepelPose);
  ASSERT_NE(uAttract, uRepel);  // the data's one "Poser" block: attract has it, repel none
  Tick(5);
  ASSERT_TRUE(pMagnet->IsAttract());
  EXPECT_EQ(pPoser->GetData().m_RequestedPose, uAttract);
  Feed(kLeftPositive, "FuseNext", 0.0f);
  Tick();
  ASSERT_FALSE(pMagnet->IsAttract());
  EXPECT_EQ(pPoser->GetData().m_RequestedPose, uRepel);
  Tick(3);
  EXPECT_EQ(pPoser->GetData().m_RequestedPose, uRepel);
}

TEST_F(CreatureInputMatchTest, TheInputFeedWalksJumpsAndFliesTheCurrentCreatureOnItsJetPackAlikeInTwoRuns) {
  const std::vector<uint32_t> first = Run();
  OpenRoundTest::TearDown();
  const std::vector<uint32_t> second = Run();
  gadgettest::ExpectSameTicks(first, second);
}

}  // namespace
