// Gadgets in a headless match of the program's round: the current creature
// takes Skip Go and the fire press ends the turn in the same tick; the
// selection utility lets a team choose another creature.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "GadgetMatchLand.h"
#include "GadgetTestSupport.h"
#include "game/match/ActivityMan.h"
#include "game/app/GameOptions.h"
#include "game/creatures/ZarnMan.h"
#include "game/equipment/EquipEnum.h"
#include "game/equipment/BasePayload.h"
#include "game/creatures/Zarn.h"
#include "game/world/CollisionMasks.h"
#include "game/world/PhysicsMan.h"
#include "game/equipment/ExplosionMan.h"
#include "game/equipment/PayloadEnum.h"
#include "game/equipment/PayloadMan.h"
#include "game/gadgets/GadgetMan.h"
#include "game/matchspec/MatchSpec.h"
#include "game/render/CameraMan.h"
#include "game/gadgets/ProjectileGadget.h"
#include "game/gadgets/DirectFireGadget.h"
#include "game/effects/BulletTracers.h"
#include "game/creatures/ZarnPoser.h"
#include "game/render/BaseMesh.h"
#include "game/progression/StatsMan.h"
#include "game/gadgets/SkipGoGadget.h"
#include "game/gadgets/BombDropGadget.h"
#include "game/gadgets/TargetHelper.h"
#include "game/frontend/ZarnHUDMan.h"
#include "game/frontend/ZarnHUDSelect.h"
#include "game/gadgets/ZarnSelectGadget.h"
#include "game/gadgets/ZarnSelectHelper.h"
#include "game/match/BaseTurnEnder.h"
#include "game/match/BaseTurnStats.h"
#include "game/match/TurnLogic.h"
#include "game/teams/TeamLogic.h"
#include "tests/game/match/MatchFlowTestSupport.h"
#include "qeb/xbase/QebAssertCapture.h"

namespace {

using namespace GadgetInputEvents;
using namespace matchflow_test;

class GadgetMatchTest : public gadgettest::LandMatchTest {
 protected:
  // The round with its creatures standing on land: a gadget deploys only
  // from a creature on the ground.
  void StartMatch(uint8_t uTurnSecs) {
    gadgettest::PrepareOnce();
    gadgettest::ClearMatchLand();
    gadgettest::SetMatchCreatureOptions();
    SpecOptions o;
    o.uTurnTimeSecs = uTurnSecs;
    o.uZarnsPerTeam = 3;
    Start(o);
    m_pMasks = gadgettest::BuildMatchLand(kTop, 61.0f, 3000.0f);
    gadgettest::StandZarnsInARow(-2500.0f, 300.0f, kTop);
    ASSERT_TRUE(TickUntil([&] { return State() == TurnLogic::kMainState_InTurn; }));
  }
  TurnLogic* Turn() const { return static_cast<TurnLogic*>(m_pRound->GetTurnLogic()); }
  int32_t State() const { return Turn()->GetMainState(); }
  static uint32_t CurrentTeam() { return BaseTurnStats::GetInstance()->GetCurrentTeamIndex(); }
  // The current creature takes the selection utility and presses fire once;
  // *piFirst is the creature that was current.
  void ArmTheSelectionAndPressFire(int32_t* piFirst) {
    *piFirst = ZarnMan::GetInstance()->GetCurrentZarn(-1);
    ASSERT_TRUE(ZarnMan::GetInstance()->GetCurrentZarnEntity()->RequestAndServeEquip(EquipEnum::kEquip_ZarnSelect));
    gadgettest::Send(kPositive, "ZarnFireWeapon");
    m_pHarness->Tick();
  }
};

TEST_F(GadgetMatchTest, SkipGoAndAFirePressEndTheTurnInThatTickAndTheNextTeamPlays) {
  StartMatch(20);
  const uint32_t uFirstTeam = CurrentTeam();
  ASSERT_TRUE(ZarnMan::GetInstance()->GetCurrentZarnEntity()->RequestAndServeEquip(EquipEnum::kEquip_SkipGo));
  GadgetMan* pGadgets = GadgetMan::GetInstance();
  EXPECT_EQ(pGadgets->GetCurrentGadgetType(), GadgetMan::kGadget_SkipGo);
  m_pHarness->Tick();
  EXPECT_FALSE(BaseTurnEnder::GetInstance()->IsSignalled(3));
  // The input feed: fire goes down.
  EXPECT_GT(gadgettest::Send(kPositive, "ZarnFireWeapon"), 0u);
  m_pHarness->Tick();
  EXPECT_TRUE(BaseTurnEnder::GetInstance()->IsSignalled(3));
  EXPECT_EQ(pGadgets->GetGadget(GadgetMan::kGadget_SkipGo)->GetDeploymentCount(), 1u);
  // The turn ends and the next team's creature becomes current.
  ASSERT_TRUE(TickUntil([&] { return State() == TurnLogic::kMainState_EndingTurn; }, 10));
  ASSERT_TRUE(TickUntil([&] { return State() == TurnLogic::kMainState_InTurn; }));
  EXPECT_NE(CurrentTeam(), uFirstTeam);
  const int32_t iZarn = ZarnMan::GetInstance()->GetCurrentZarn(-1);
  EXPECT_EQ(TeamLogic::GetInstance()->GetTeamOfZarn(iZarn), static_cast<int32_t>(CurrentTeam()));
  EXPECT_FALSE(pGadgets->IsGadgetActive());
}

// The gadget the current creature holds answers for its owner: the
// creature itself as the match sees it, where it stands, its alliance and
// the match's physics; a gadget put away has no owner and says so when
// asked where it is.
TEST_F(GadgetMatchTest, TheHeldGadgetFindsItsOwnerCreatureWhereItStandsAndItsAlliance) {
  StartMatch(20);
  Zarn* pZarn = ZarnMan::GetInstance()->GetCurrentZarnEntity();
  ASSERT_NE(pZarn, nullptr);
  ASSERT_TRUE(pZarn->RequestAndServeEquip(EquipEnum::kEquip_Bazooka));
  m_pHarness->Tick();
  GadgetMan* pGadgets = GadgetMan::GetInstance();
  BaseGadget* pGadget = pGadgets->GetCurrentGadget();
  ASSERT_NE(pGadget, nullptr);
  QebAssertCapture asserts;
  EXPECT_EQ(pGadget->GetOwner(), static_cast<DestructibleEntity*>(pZarn));
  const CollisionVec2 at = pZarn->GetPosition();
  const XVector2f owner = pGadget->GetOwnerPosition();
  EXPECT_EQ(owner.x, at.x);
  EXPECT_EQ(owner.y, at.y);
  // Standing on the land's top, in world coordinates (y up).
  EXPECT_NEAR(owner.y, kTop, 40.0f);
  const int32_t iTeam = TeamLogic::GetInstance()->GetTeamOfZarn(pZarn->GetZarnIndex());
  ASSERT_GE(iTeam, 0);
  EXPECT_EQ(pGadget->GetOwnerAlliance(), MatchSpec::GetTeamAlliance(static_cast<uint32_t>(iTeam)));
  EXPECT_EQ(pGadget->GetOwnerPhysicsMan(), PhysicsMan::GetMainInstance());
  EXPECT_EQ(asserts.Count(), 0u);
  // Put away: no owner any more.
  pGadget->Deselect(nullptr);
  EXPECT_EQ(pGadget->GetOwner(), nullptr);
  EXPECT_EQ(pGadget->GetOwnerAlliance(), -1);
  const XVector2f none = pGadget->GetOwnerPosition();
  EXPECT_EQ(none.x, 0.0f);
  EXPECT_EQ(none.y, 0.0f);
  EXPECT_TRUE(asserts.HasExpression("!\"BaseGadget with no owner set\""));
  // The gadget's own world stays the match's.
  EXPECT_EQ(pGadget->GetOwnerPhysicsMan(), PhysicsMan::GetMainInstance());
}

TEST_F(GadgetMatchTest, TheSelectionUtilityCyclesToAnotherCreatureAndCommitsOnTheSecondRelease) {
  StartMatch(20);
  const uint32_t uTeam = CurrentTeam();
  const int32_t iFirst = ZarnMan::GetInstance()->GetCurrentZarn(-1);
  const uint32_t uFirstUnit = BaseTurnStats::GetInstance()->GetCurrentUnitIndex();
  ASSERT_TRUE(ZarnMan::GetInstance()->GetCurrentZarnEntity()->RequestAndServeEquip(EquipEnum::kEquip_ZarnSelect));
  GadgetMan* pGadgets = GadgetMan::GetInstance();
  ASSERT_EQ(pGadgets->GetCurrentGadgetType(), GadgetMan::kGadget_ZarnSelect);
  ZarnSelectHelper* pHelper = pGadgets->GetZarnSelectHelper();
  EXPECT_EQ(pHelper->GetState(), ZarnSelectHelper::kState_Armed);
  ASSERT_NE(ZarnHUDMan::GetInstance(), nullptr);
  const ZarnHUDSelect* pMarker = ZarnHUDMan::GetInstance()->GetSelect();
  ASSERT_NE(pMarker, nullptr);
  EXPECT_FALSE(pMarker->IsVisible());
  // The press begins the selection; its own release commits nothing. The
  // HUD's marker shows over the highlighted creature.
  gadgettest::Send(kPositive, "ZarnFireWeapon");
  m_pHarness->Tick();
  EXPECT_TRUE(pGadgets->IsZarnSelectionActive());
  EXPECT_TRUE(pMarker->IsVisible());
  EXPECT_EQ(pMarker->GetTargetZarn(), iFirst);
  gadgettest::Send(kZero, "ZarnFireWeapon", 0.0f);
  m_pHarness->Tick();
  EXPECT_TRUE(pGadgets->IsZarnSelectionActive());
  // "FuseNext" moves on to the next unit of the team, and the marker with it.
  gadgettest::Send(kPositive, "FuseNext");
  m_pHarness->Tick();
  EXPECT_EQ(static_cast<uint32_t>(pHelper->GetHighlightedUnit()), (uFirstUnit + 1) % 3);
  EXPECT_EQ(pMarker->GetTargetZarn(), TeamLogic::GetInstance()->GetZarnIndex(
                                         static_cast<int32_t>(uTeam), static_cast<int32_t>((uFirstUnit + 1) % 3)));
  // Press and release: the highlighted creature becomes current; the
  // marker goes.
  gadgettest::Send(kPositive, "ZarnFireWeapon");
  m_pHarness->Tick();
  gadgettest::Send(kZero, "ZarnFireWeapon", 0.0f);
  m_pHarness->Tick();
  EXPECT_FALSE(pGadgets->IsZarnSelectionActive());
  EXPECT_FALSE(pMarker->IsVisible());
  const int32_t iNow = ZarnMan::GetInstance()->GetCurrentZarn(-1);
  EXPECT_NE(iNow, iFirst);
  EXPECT_EQ(TeamLogic::GetInstance()->GetTeamOfZarn(iNow), static_cast<int32_t>(uTeam));
  EXPECT_EQ(BaseTurnStats::GetInstance()->GetCurrentUnitIndex(), (uFirstUnit + 1) % 3);
  m_pHarness->Tick();
  EXPECT_EQ(static_cast<ZarnSelectGadget*>(pGadgets->GetGadget(GadgetMan::kGadget_ZarnSelect))->GetState(),
            ZarnSelectGadget::kState_Done);
}

// A weapon picked for the highlighted creature while the selection runs
// makes that creature current and hands the weapon to it.
TEST_F(GadgetMatchTest, AWeaponPickedDuringTheSelectionGoesToTheChosenCreature) {
  StartMatch(20);
  int32_t iFirst = -1;
  ASSERT_NO_FATAL_FAILURE(ArmTheSelectionAndPressFire(&iFirst));
  GadgetMan* pGadgets = GadgetMan::GetInstance();
  gadgettest::Send(kZero, "ZarnFireWeapon", 0.0f);
  m_pHarness->Tick();
  gadgettest::Send(kPositive, "FuseNext");
  m_pHarness->Tick();
  ASSERT_TRUE(pGadgets->IsZarnSelectionActive());
  const int32_t iChosen = pGadgets->GetSelectedZarn();
  ASSERT_NE(iChosen, iFirst);
  Zarn* pChosen = ZarnMan::GetInstance()->GetZarnEntity(iChosen);
  ASSERT_NE(pChosen, nullptr);
  pChosen->RequestCurrentEquip(EquipEnum::kEquip_Bazooka, true);
  EXPECT_EQ(ZarnMan::GetInstance()->GetCurrentZarn(-1), iChosen) << "the pick commits the selection";
  EXPECT_TRUE(TickUntil([&] { return pGadgets->GetCurrentEquip() == EquipEnum::kEquip_Bazooka; }, 10))
      << "the weapon never reached the chosen creature";
  EXPECT_EQ(pGadgets->GetCurrentGadgetType(), GadgetMan::kGadget_Projectile);
  EXPECT_EQ(ZarnMan::GetInstance()->GetCurrentZarn(-1), iChosen);
}

TEST_F(GadgetMatchTest, WithASecondOrLessOnTheClockTheSelectionEndsAtOnce) {
  StartMatch(20);
  int32_t iFirst = -1;
  ASSERT_NO_FATAL_FAILURE(ArmTheSelectionAndPressFire(&iFirst));
  GadgetMan* pGadgets = GadgetMan::GetInstance();
  ASSERT_TRUE(pGadgets->IsZarnSelectionActive());
  BaseTurnStats::GetInstance()->SetTurnTime(1.0f);
  m_pHarness->Tick();
  auto* pGadget = static_cast<ZarnSelectGadget*>(pGadgets->GetGadget(GadgetMan::kGadget_ZarnSelect));
  EXPECT_EQ(pGadget->GetState(), ZarnSelectGadget::kState_Done);
  EXPECT_EQ(ZarnMan::GetInstance()->GetCurrentZarn(-1), iFirst);
}

// A person's current creature aiming with its gadget out holds the camera's
// aiming control (the camera keeps following it rather than give way to
// the player's own camera moves); standing, or without a gadget, it does not.
TEST_F(GadgetMatchTest, APersonsCreatureAimingItsGadgetHoldsTheCamerasAimingControl) {
  StartMatch(30);
  CameraMan* pCamera = CameraMan::GetInstance();
  ASSERT_NE(pCamera, nullptr);
  Zarn* pCurrent = ZarnMan::GetInstance()->GetCurrentZarnEntity();
  ASSERT_NE(pCurrent, nullptr);
  ASSERT_FALSE(MatchSpec::IsAITeam(CurrentTeam()));
  const auto aiming = [&] {
    pCamera->LogicUpdate(0.0f);
    return pCamera->GetData().m_AimingControl;
  };
  pCurrent->SetState(ZarnState_Aiming);
  EXPECT_EQ(aiming(), 0);  // no gadget out
  ASSERT_TRUE(pCurrent->RequestAndServeEquip(EquipEnum::kEquip_Bazooka));
  ASSERT_TRUE(GadgetMan::GetInstance()->IsGadgetActive());
  pCurrent->SetState(ZarnState_Aiming);
  EXPECT_EQ(aiming(), 1);
  pCurrent->SetState(ZarnState_Standing);
  EXPECT_EQ(aiming(), 0);
}

TEST_F(GadgetMatchTest, TheBazookaPowersUpOnTheHeldFireLaunchesOnTheReleaseAndTheRocketExplodesThenTheRetreatStarts) {
  StartMatch(30);
  ASSERT_TRUE(ZarnMan::GetInstance()->GetCurrentZarnEntity()->RequestAndServeEquip(EquipEnum::kEquip_Bazooka));
  GadgetMan* pGadgets = GadgetMan::GetInstance();
  ASSERT_EQ(pGadgets->GetCurrentGadgetType(), GadgetMan::kGadget_Projectile);
  auto* pLauncher = static_cast<ProjectileGadget*>(pGadgets->GetCurrentGadget());
  ASSERT_TRUE(pLauncher->GetClass()->IsKindOf(&ProjectileGadget::c_class));
  ASSERT_TRUE(TickUntil([&] { return pLauncher->GetState() == AngledGadget::kDeploying; }, 60));
  // The headless round cannot load the "Masks" picture: the entities get
  // the masks the physics tests build, so that the rocket can hit one.
  QebPtr<CollisionMasks> pMasks = gadgettest::EnsureMatchMasks();
  ZarnMan* pZarns = ZarnMan::GetInstance();
  Zarn* pShooter = pZarns->GetCurrentZarnEntity();
  ASSERT_NE(pShooter, nullptr);
  // The aim starts level; "ZarnUp" held raises it a degree a tick until it
  // points straight up, where it stops.
  // The creature faces -1 or +1; gadgets take 0 for left and 1 for right.
  const int32_t iFacing = pShooter->GetFacing() < 0 ? 0 : 1;
  XVector2f aim{0.0f, 0.0f};
  pGadgets->GetAimVector(iFacing, &aim);
  EXPECT_NEAR(aim.y, 0.0f, 1e-3f);
  gadgettest::Send(kPositive, "ZarnUp");
  for (int i = 0; i < 45; ++i) m_pHarness->Tick();
  pGadgets->GetAimVector(iFacing, &aim);
  EXPECT_GT(aim.y, 0.6f);
  EXPECT_LT(aim.y, 0.8f);
  for (int i = 0; i < 60; ++i) m_pHarness->Tick();
  gadgettest::Send(kZero, "ZarnUp", 0.0f);
  m_pHarness->Tick();
  pGadgets->GetAimVector(iFacing, &aim);
  EXPECT_NEAR(aim.x, 0.0f, 1e-3f);
  EXPECT_NEAR(aim.y, 1.0f, 1e-3f);
  // A creature of another team hangs in the line of fire, straight above
  // the shooter, held there so that it does not fall before the rocket
  // reaches it.
  Zarn* pTarget = nullptr;
  for (int32_t i = 0; i < 6 && pTarget == nullptr; ++i) {
    Zarn* p = pZarns->GetZarnEntity(i);
    if (p != nullptr && p->GetTeamIndex() != pShooter->GetTeamIndex()) pTarget = p;
  }
  ASSERT_NE(pTarget, nullptr);
  const CollisionVec2 shooterAt = pShooter->GetLegacyPosition();
  pTarget->SetLegacyPositionXY(shooterAt.x, shooterAt.y - 120.0f);
  pTarget->SetGravityResponse(0.0f);
  // The input feed: fire held for half a second, then let go.
  gadgettest::Send(kPositive, "ZarnFireWeapon");
  for (int i = 0; i < 30; ++i) m_pHarness->Tick();
  EXPECT_EQ(pLauncher->GetState(), AngledGadget::kPowerUp);
  const float fPower = pLauncher->GetPower();
  EXPECT_GT(fPower, 0.25f);
  EXPECT_LT(fPower, 0.5f);
  gadgettest::Send(kZero, "ZarnFireWeapon", 0.0f);
  ASSERT_TRUE(TickUntil([&] { return pLauncher->GetPayloadsLaunched() == 1; }, 60));
  EXPECT_EQ(pLauncher->GetDeploymentCount(), 1u);
  // The launch speed follows the power: MinShotPower 4, MaxShotPower 18.
  const XVector2f v = pLauncher->GetLastLaunchVelocity();
  EXPECT_NEAR(std::sqrt(v.x * v.x + v.y * v.y), 14.0f * fPower + 4.0f, 1e-3f);
  // It leaves from the muzzle, 12 units along the barrel: straight above
  // the shooter (landscape y grows downwards).
  EXPECT_NEAR(pLauncher->GetLastLaunchPosition().x, shooterAt.x, 1e-3f);
  EXPECT_NEAR(pLauncher->GetLastLaunchPosition().y, shooterAt.y - 12.0f, 1e-3f);
  // The rocket flies under the physics step and goes off on the creature in
  // its path: its explosion reaches the explosion manager and it leaves play.
  PayloadMan* pPayloads = PayloadMan::GetInstance();
  ExplosionMan* pExplosions = ExplosionMan::GetInstance();
  ASSERT_NE(pExplosions, nullptr);
  const auto rocketInPlay = [&] {
    for (uint32_t i = 0; i < 8; ++i)
      if (pPayloads->IsHandleInPlay(PayloadEnum::kPayload_Bazooka * 256 + i)) return true;
    return false;
  };
  EXPECT_TRUE(rocketInPlay());
  // In flight the rocket holds a camera activity of its kind's interest,
  // registered under its payload handle; the turn flow waits on it.
  BasePayload* pRocket = nullptr;
  for (uint32_t i = 0; i < 8 && pRocket == nullptr; ++i)
    if (pPayloads->IsHandleInPlay(PayloadEnum::kPayload_Bazooka * 256 + i))
      pRocket = pPayloads->GetPayloadByHandle(PayloadEnum::kPayload_Bazooka * 256 + i);
  ASSERT_NE(pRocket, nullptr);
  const ActivityOwner rocketOwner = ActivityOwner::Of(kActivitySource_Payload, pRocket->GetHandle());
  ActivityMan* pActivities = ActivityMan::GetInstance();
  ASSERT_NE(pActivities, nullptr);
  EXPECT_TRUE(pRocket->HasActivity());
  EXPECT_TRUE(pActivities->GetFlagByOwner(rocketOwner));
  EXPECT_EQ(pActivities->GetInterestByOwner(rocketOwner), pRocket->GetActivityInterest());
  EXPECT_TRUE(ActivityMan::IsAnyActivity());
  const auto bazookaExploded = [&] {
    for (uint32_t i = 0; i < pExplosions->GetCount(); ++i)
      if (pExplosions->GetEntry(i).m_Desc.m_Cause == PayloadEnum::kPayload_Bazooka) return true;
    return false;
  };
  ASSERT_TRUE(TickUntil(bazookaExploded, 120));
  EXPECT_FALSE(rocketInPlay());
  EXPECT_FALSE(pRocket->HasActivity());
  EXPECT_FALSE(pActivities->GetFlagByOwner(rocketOwner));
  const ExplosionDesc* pBlast = nullptr;
  for (uint32_t i = 0; i < pExplosions->GetCount(); ++i)
    if (pExplosions->GetEntry(i).m_Desc.m_Cause == PayloadEnum::kPayload_Bazooka) pBlast = &pExplosions->GetEntry(i).m_Desc;
  ASSERT_NE(pBlast, nullptr);
  EXPECT_NEAR(pBlast->m_X, shooterAt.x, 2.0f);
  EXPECT_LT(pBlast->m_Y, shooterAt.y - 90.0f);
  // The burst is over: the completion starts the retreat.
  ASSERT_TRUE(TickUntil([&] { return BaseTurnStats::GetInstance()->IsRetreating(); }, 120));
  EXPECT_FLOAT_EQ(BaseTurnStats::GetInstance()->GetRetreatTime(), 3.0f);
}

TEST_F(GadgetMatchTest, ASuperBananaBombGoesOffAtTheNextFirePressAndItsBananasAtTheOneAfter) {
  StartMatch(60);
  QebPtr<CollisionMasks> pMasks = gadgettest::EnsureMatchMasks();
  Zarn* pShooter = ZarnMan::GetInstance()->GetCurrentZarnEntity();
  ASSERT_NE(pShooter, nullptr);
  ASSERT_TRUE(pShooter->RequestAndServeEquip(EquipEnum::kEquip_SuperBananaBomb));
  GadgetMan* pGadgets = GadgetMan::GetInstance();
  auto* pLauncher = static_cast<AngledGadget*>(pGadgets->GetCurrentGadget());
  ASSERT_NE(pLauncher, nullptr);
  ASSERT_TRUE(pLauncher->GetClass()->IsKindOf(&AngledGadget::c_class));
  ASSERT_TRUE(TickUntil([&] { return pLauncher->GetState() == AngledGadget::kDeploying; }, 60));
  // Aimed straight up, thrown with a short press.
  gadgettest::Send(kPositive, "ZarnUp");
  for (int i = 0; i < 100; ++i) m_pHarness->Tick();
  gadgettest::Send(kZero, "ZarnUp", 0.0f);
  gadgettest::Send(kPositive, "ZarnFireWeapon");
  for (int i = 0; i < 10; ++i) m_pHarness->Tick();
  gadgettest::Send(kZero, "ZarnFireWeapon", 0.0f);
  PayloadMan* pPayloads = PayloadMan::GetInstance();
  const auto inPlay = [&](int32_t iKind) {
    uint32_t n = 0;
    for (uint32_t i = 0; i < pPayloads->GetPoolSize(iKind); ++i)
      if (pPayloads->IsHandleInPlay(static_cast<uint32_t>(iKind) * 256 + i)) ++n;
    return n;
  };
  ASSERT_TRUE(TickUntil([&] { return inPlay(PayloadEnum::kPayload_SuperBananaBomb) == 1; }, 120));
  for (int i = 0; i < 10; ++i) m_pHarness->Tick();
  EXPECT_EQ(inPlay(PayloadEnum::kPayload_SuperBananaBomb), 1u);
  // The player's next press sets it off in flight and the bananas fly.
  gadgettest::Send(kPositive, "ZarnFireWeapon");
  m_pHarness->Tick();
  m_pHarness->Tick();
  gadgettest::Send(kZero, "ZarnFireWeapon", 0.0f);
  EXPECT_EQ(inPlay(PayloadEnum::kPayload_SuperBananaBomb), 0u);
  EXPECT_EQ(inPlay(PayloadEnum::kPayload_SuperBananaFragment), 5u);
  ExplosionMan* pExplosions = ExplosionMan::GetInstance();
  const auto blasts = [&](int32_t iCause) {
    uint32_t n = 0;
    for (uint32_t i = 0; i < pExplosions->GetCount(); ++i)
      if (pExplosions->GetEntry(i).m_Desc.m_Cause == iCause) ++n;
    return n;
  };
  EXPECT_EQ(blasts(PayloadEnum::kPayload_SuperBananaBomb), 1u);
  for (int i = 0; i < 5; ++i) m_pHarness->Tick();
  const uint32_t uStillFlying = inPlay(PayloadEnum::kPayload_SuperBananaFragment);
  EXPECT_GT(uStillFlying, 0u);
  // The next press sets off every banana still in play.
  gadgettest::Send(kPositive, "ZarnFireWeapon");
  m_pHarness->Tick();
  m_pHarness->Tick();
  EXPECT_EQ(inPlay(PayloadEnum::kPayload_SuperBananaFragment), 0u);
  EXPECT_GE(blasts(PayloadEnum::kPayload_SuperBananaFragment), uStillFlying);
}

// The input feed targets an air strike at an enemy: the plane crosses, the
// bombs fall, explode and hurt it. Returns the tree's checksum after every
// tick from the equip on, and the enemy's damage.
struct AirStrikeRun {
  std::vector<uint32_t> checksums;
  int32_t iDamage = 0;
  uint32_t uBlasts = 0;
};

// The program's own data: the laser-sighted shotgun's laser reaches along
// the aim while its creature walks, and the dubstep gun sets every other
// creature dancing while it fires and stops them when it is done.
TEST_F(GadgetMatchTest, TheLaserSightedShotgunShowsItsLaserAndTheDubstepGunSetsTheCreaturesDancing) {
  StartMatch(30);
  ZarnMan* pZarns = ZarnMan::GetInstance();
  Zarn* pShooter = pZarns->GetCurrentZarnEntity();
  ASSERT_NE(pShooter, nullptr);
  ASSERT_TRUE(pShooter->RequestAndServeEquip(EquipEnum::kEquip_LaserSightedShotgun));
  GadgetMan* pGadgets = GadgetMan::GetInstance();
  ASSERT_EQ(pGadgets->GetCurrentGadgetType(), GadgetMan::kGadget_DirectFire);
  EXPECT_TRUE(pGadgets->HasLaserSight(EquipEnum::kEquip_LaserSightedShotgun));
  auto* pGun = static_cast<DirectFireGadget*>(pGadgets->GetCurrentGadget());
  BaseMesh* pLaser = pGun->GetLaserMesh();
  ASSERT_NE(pLaser, nullptr);
  EXPECT_STREQ(pLaser->GetLogicalData().m_Resource, "LaserSight");
  EXPECT_STREQ(pGun->GetFlareMesh(1)->GetLogicalData().m_Resource, "LaserFlare");
  // Walking, the creature shows the sight: it reaches to what the aim meets
  // or across the world.
  gadgettest::Send(kPositive, "ZarnLeft");
  ASSERT_TRUE(TickUntil([&] { return pLaser->IsVisible(); }, 60));
  EXPECT_GT(pGun->GetDirectData().m_LaserLength, 0.0f);
  gadgettest::Send(kZero, "ZarnLeft", 0.0f);
  ASSERT_TRUE(TickUntil([&] { return !pLaser->IsVisible(); }, 120));

  // The dubstep gun: everyone but no one is spared while it fires.
  ASSERT_TRUE(pShooter->RequestAndServeEquip(EquipEnum::kEquip_StaticDubstepGun));
  ASSERT_EQ(pGadgets->GetCurrentGadgetType(), GadgetMan::kGadget_TimedDirectFire);
  auto* pDubstep = static_cast<DirectFireGadget*>(pGadgets->GetCurrentGadget());
  ASSERT_TRUE(TickUntil([&] { return pDubstep->GetState() == AngledGadget::kReady; }, 60));
  const auto dancers = [&] {
    int32_t n = 0;
    for (int32_t i = 0; i < pZarns->GetNumZarns(); ++i)
      if (Zarn* p = pZarns->GetZarnEntity(i); p != nullptr && p->GetPoser() != nullptr)
        n += p->GetPoser()->GetAction() == ZarnPoser::kDance ? 1 : 0;
    return n;
  };
  EXPECT_EQ(dancers(), 0);
  gadgettest::Send(kPositive, "ZarnFireWeapon");
  ASSERT_TRUE(TickUntil([&] { return dancers() == pZarns->GetNumZarns(); }, 30));
  gadgettest::Send(kZero, "ZarnFireWeapon", 0.0f);
  ASSERT_TRUE(TickUntil([&] { return pDubstep->GetState() == AngledGadget::kDead; }, 300));
  EXPECT_EQ(dancers(), 0);
}

TEST_F(GadgetMatchTest, TheShotgunsBulletsLeaveTracersFromTheBarrelAndTheTripleBarrelFansThem) {
  StartMatch(30);
  Zarn* pShooter = ZarnMan::GetInstance()->GetCurrentZarnEntity();
  ASSERT_NE(pShooter, nullptr);
  GadgetMan* pGadgets = GadgetMan::GetInstance();
  // The program's gun data turns the tracers on and fans the triple barrel's.
  ASSERT_TRUE(pShooter->RequestAndServeEquip(EquipEnum::kEquip_TripleBarrelShotgun));
  ASSERT_EQ(pGadgets->GetCurrentGadgetType(), GadgetMan::kGadget_DirectFire);
  EXPECT_TRUE(static_cast<DirectFireGadget*>(pGadgets->GetCurrentGadget())->GetTracers().IsBuckFire());
  ASSERT_TRUE(pShooter->RequestAndServeEquip(EquipEnum::kEquip_Shotgun));
  auto* pGun = static_cast<DirectFireGadget*>(pGadgets->GetCurrentGadget());
  ASSERT_EQ(pGadgets->GetCurrentGadgetType(), GadgetMan::kGadget_DirectFire);
  EXPECT_FALSE(pGun->GetTracers().IsBuckFire());
  ASSERT_TRUE(TickUntil([&] { return pGun->GetState() == AngledGadget::kReady; }, 60));
  EXPECT_EQ(pGun->GetTracers().GetQueuedCount(), 0);
  gadgettest::Send(kPositive, "ZarnFireWeapon");
  ASSERT_TRUE(TickUntil([&] { return pGun->GetBulletsFired() > 0; }, 120));
  gadgettest::Send(kZero, "ZarnFireWeapon", 0.0f);
  // The shot waits for the next frame's tracer update: from the barrel's
  // end to where the bullet stopped.
  const BulletTracers& tracers = pGun->GetTracers();
  ASSERT_EQ(tracers.GetQueuedCount(), static_cast<int32_t>(pGun->GetBulletsFired()));
  const XVector2f* pShot = tracers.GetQueuedShot(0);
  EXPECT_FLOAT_EQ(pShot[0].x, pGun->GetBarrelEnd().x);
  EXPECT_FLOAT_EQ(pShot[0].y, pGun->GetBarrelEnd().y);
  EXPECT_GT((pShot[1] - pShot[0]).Length(), 1.0f);
}

class AirStrikeMatchTest : public GadgetMatchTest {
 protected:
  AirStrikeRun RunAirStrike() {
    AirStrikeRun run;
    // The program's start-up routes the explosions to the world's physics.
    PhysicsMan::InstallStartUpHooks(nullptr);
    StartMatch(60);
    if (HasFatalFailure()) return run;
    ZarnMan* pZarns = ZarnMan::GetInstance();
    Zarn* pShooter = pZarns->GetCurrentZarnEntity();
    Zarn* pTarget = nullptr;
    for (int32_t i = 0; i < 6 && pTarget == nullptr; ++i) {
      Zarn* p = pZarns->GetZarnEntity(i);
      if (p != nullptr && pShooter != nullptr && p->GetTeamIndex() != pShooter->GetTeamIndex()) pTarget = p;
    }
    EXPECT_NE(pTarget, nullptr);
    if (pTarget == nullptr) return run;
    // The headless round has no "Masks" picture: the masks the physics
    // tests build let the bombs meet the creature.
    QebPtr<CollisionMasks> pMasks = gadgettest::EnsureMatchMasks();
    const CollisionVec2 shooterAt = pShooter->GetLegacyPosition();
    pTarget->SetLegacyPositionXY(shooterAt.x + 150.0f, shooterAt.y);
    const int32_t iHealth = pTarget->GetHealth();
    const auto tick = [&] {
      m_pHarness->Tick();
      run.checksums.push_back(m_pHarness->TreeChecksum());
    };
    EXPECT_TRUE(ZarnMan::GetInstance()->GetCurrentZarnEntity()->RequestAndServeEquip(EquipEnum::kEquip_AirStrike));
    GadgetMan* pGadgets = GadgetMan::GetInstance();
    EXPECT_EQ(pGadgets->GetCurrentGadgetType(), GadgetMan::kGadget_BombDrop);
    auto* pStrike = static_cast<BombDropGadget*>(pGadgets->GetGadget(GadgetMan::kGadget_BombDrop));
    TargetHelper* pHelper = pGadgets->GetTargetHelper();
    for (int i = 0; i < 3; ++i) tick();
    EXPECT_EQ(pStrike->GetState(), BombDropGadget::kState_Targeting);
    // The feed: the cursor right until it is over the enemy, then select.
    gadgettest::Send(kPositive, "TargetRight");
    for (int i = 0; i < 200 && pHelper->GetTargetX() < shooterAt.x + 147.0f; ++i) tick();
    gadgettest::Send(kZero, "TargetRight", 0.0f);
    EXPECT_NEAR(pHelper->GetTargetX(), shooterAt.x + 150.0f, 6.0f);
    gadgettest::Send(kPositive, "TargetSelect");
    tick();
    gadgettest::Send(kZero, "TargetSelect", 0.0f);
    tick();
    EXPECT_EQ(pStrike->GetState(), BombDropGadget::kState_PlaneArriving);
    // The plane crosses and the bombs fall: each goes off where it meets
    // the creature or leaves the world.
    ExplosionMan* pExplosions = ExplosionMan::GetInstance();
    const auto blasts = [&] {
      uint32_t n = 0;
      for (uint32_t i = 0; i < pExplosions->GetCount(); ++i)
        if (pExplosions->GetEntry(i).m_Desc.m_Cause == PayloadEnum::kPayload_AirStrike) ++n;
      return n;
    };
    for (int i = 0; i < 1500; ++i) {
      tick();
      run.uBlasts = std::max(run.uBlasts, blasts());
      if (pTarget->GetHealth() != iHealth || pTarget->HasPendingDamage()) break;
    }
    EXPECT_EQ(pStrike->GetBombData().m_BombsDropped, 5u);
    for (int i = 0; i < 30; ++i) tick();
    run.iDamage = iHealth - pTarget->GetHealth() + pTarget->GetTotalPendingDamage();
    return run;
  }
};

TEST_F(AirStrikeMatchTest, AnAirStrikeTargetedAtAnEnemyDropsBombsThatExplodeOnItAndTwoRunsGiveEqualChecksums) {
  const AirStrikeRun first = RunAirStrike();
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_GT(first.uBlasts, 0u);
  EXPECT_GT(first.iDamage, 0);
  TearDown();
  const AirStrikeRun second = RunAirStrike();
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(second.iDamage, first.iDamage);
  ASSERT_EQ(second.checksums.size(), first.checksums.size());
  for (size_t i = 0; i < first.checksums.size(); ++i) ASSERT_EQ(second.checksums[i], first.checksums[i]) << i;
}

}  // namespace
