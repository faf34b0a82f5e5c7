// A tank in a headless match of the program's round, driven only by the
// logical input feed the program routes each tick: the current creature
// gets in, drives right, jumps and fires the tank gun; the shell flies, goes
// off on a creature of the other team and hurts it. Two runs give the same
// checksum of the whole tree on every tick.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "game/gadgets/BaseGadget.h"
#include "game/app/GameOptions.h"
#include "game/creatures/Zarn.h"
#include "game/creatures/ZarnMan.h"
#include "game/creatures/ZarnSpeechMan.h"
#include "game/equipment/EquipEnum.h"
#include "game/equipment/ExplosionMan.h"
#include "game/equipment/PayloadEnum.h"
#include "game/equipment/PayloadMan.h"
#include "game/frontend/ZarnHUDMan.h"
#include "game/gadgets/GadgetMan.h"
#include "game/gadgets/ProjectileGadget.h"
#include "game/frontend/ZarnHUDPanel.h"
#include "game/input/InputSystem.h"
#include "game/input/LogicalGuiInput.h"
#include "game/match/TurnLogic.h"
#include "game/matchspec/MatchSpec.h"
#include "game/netplay/NetSetup.h"
#include "game/saves/PlayerProfile.h"
#include "game/saves/ProfileMan.h"
#include "game/teams/TeamLogic.h"
#include "game/vehicles/VehicleMan.h"
#include "game/world/PhysicsMan.h"
#include "tests/game/gadgets/GadgetMatchLand.h"
#include "tests/game/gadgets/GadgetTestSupport.h"
#include "tests/game/vehicles/VehicleMatchSupport.h"
#include "tests/game/vehicles/VehicleTestSupport.h"

namespace {

using namespace GadgetInputEvents;

class TankMatchTest : public vehicletest::VehicleMatchTest {
 protected:
  // The driven tank collects a crate that one of its parts overlaps for its
  // occupant, even out of the creature's own pickup reach; the creature
  // then speaks of its find.
  void CollectACrateWithTheFarthestPart(BaseVehicle* pTank, Zarn* pZarn) {
    CrateMan* pCrates = CrateMan::GetInstance();
    ASSERT_NE(pCrates, nullptr);
    if (!pCrates->HasTweakData()) vehicletest::ApplyMinimalCrateTweak(pCrates);
    const CollisionVec2 seat = pZarn->GetPosition();
    VehiclePart* pFar = nullptr;
    float fFarSq = 0.0f;
    for (uint32_t i = 0; i < pTank->GetNumParts(); ++i) {
      VehiclePart* pPart = pTank->GetPart(i);
      const float dx = pPart->GetPosition().x - seat.x, dy = pPart->GetPosition().y - seat.y;
      if (pPart->HasCollisionMask() && dx * dx + dy * dy > fFarSq) {
        fFarSq = dx * dx + dy * dy;
        pFar = pPart;
      }
    }
    ASSERT_NE(pFar, nullptr);
    const float fReach = pCrates->GetParams(CrateMan::kWeaponCrate).m_PickupRadius;
    ASSERT_GT(fFarSq, (fReach + 1.0f) * (fReach + 1.0f));
    const int32_t iEquip = EquipEnum::kEquip_Bazooka;
    CrateContentList::ID content = CrateContentList::kNone;
    for (CrateContentList::ID id = 0; id < CrateContentList::kCount && content == CrateContentList::kNone;
         ++id)
      if (CrateContentList::GetEquipID(id) == iEquip) content = id;
    ASSERT_NE(content, CrateContentList::kNone);
    const uint32_t uTeam = static_cast<uint32_t>(pZarn->GetTeamIndex());
    TeamLogic* pTeams = TeamLogic::GetInstance();
    pTeams->SetAmmo(uTeam, iEquip, 2);
    ZarnSpeechMan::Line line;
    while (ZarnSpeechMan::GetInstance()->TakeLine(line)) {
    }
    BaseCrate* pCrate = pCrates->PlaceCrate(CrateMan::kWeaponCrate, pFar->GetPosition(), false, content, 1,
                                            false, true, false, false, false, -1.0f, -1, 0xFFFFFFFFu);
    ASSERT_NE(pCrate, nullptr);
    EXPECT_TRUE(TickUntil([&] { return pCrate->GetCrateState() == BaseCrate::kCrateState_Inactive; }, 5));
    EXPECT_EQ(pTeams->GetAmmo(uTeam, iEquip), 3);
    EXPECT_FALSE(m_Asserts.HasExpression("collecting"));
    EXPECT_FALSE(m_Asserts.HasExpression("pCollectingZarn"));
    bool bSpoke = false;
    while (ZarnSpeechMan::GetInstance()->TakeLine(line))
      bSpoke = bSpoke || (line.m_Zarn == pZarn->GetZarnIndex() && line.m_Kind == "Crate");
    EXPECT_TRUE(bSpoke);
  }

  // One whole run; the per-tick checksums of the tree.
  std::vector<uint32_t> Run() {
    KeepSums();
    auto* pTank = static_cast<TankVehicle*>(StartWithVehicle(kVehicle_Tank));
    if (pTank == nullptr) return m_Sums;
    EXPECT_TRUE(pTank->GetClass()->IsKindOf(&TankVehicle::c_class));
    ZarnMan* pZarns = ZarnMan::GetInstance();
    Zarn* pZarn = pZarns->GetCurrentZarnEntity();
    // The current creature walks up beside the tank.
    const CollisionVec2 tankAt = pTank->GetPosition();
    WalkUpTo(pZarn, pTank);
    Tick(60);
    // Its plate offers the tank: kind, place and the data's prompt height.
    const ZarnHUDMan* pHud = ZarnHUDMan::GetInstance();
    EXPECT_NE(pHud, nullptr);
    if (pHud == nullptr) return m_Sums;
    const ZarnHUDPanel* pPanel = pHud->GetPanel(pZarn->GetZarnIndex());
    EXPECT_TRUE(pPanel->IsPromptShown());
    EXPECT_EQ(pPanel->GetEnterableVehicle(), pTank->GetVehicleIndex());
    EXPECT_EQ(pPanel->GetPromptVehicleKind(), static_cast<uint32_t>(kVehicle_Tank));
    EXPECT_EQ(pPanel->GetPromptPosition()[0], pTank->GetPosition().x);
    EXPECT_EQ(pPanel->GetPromptOffset(), 60.0f);
    for (int32_t i = 0; i < pZarns->GetNumZarns(); ++i)
      if (i != pZarn->GetZarnIndex() && pHud->GetPanel(i) != nullptr) {
        EXPECT_FALSE(pHud->GetPanel(i)->IsPromptShown()) << "creature " << i;
      }

    // In: the tank's weapon becomes the active gadget and takes the input.
    PressEnterExit();
    EXPECT_TRUE(TickUntil([&] { return pZarn->IsInVehicle() && pTank->IsInputEnabled(); }, 30));
    EXPECT_EQ(pTank->GetOccupantIndex(), pZarn->GetZarnIndex());
    // Inside, nothing is offered and the plate hangs over the seat.
    Tick();
    // The tank's weapon names the tank as its owner, where the tank stands.
    if (BaseGadget* pWeapon = GadgetMan::GetInstance()->GetCurrentGadget(); pWeapon != nullptr) {
      EXPECT_EQ(pWeapon->GetVehicleIndex(), pTank->GetVehicleIndex());
      EXPECT_EQ(pWeapon->GetOwner(), static_cast<DestructibleEntity*>(pTank));
      EXPECT_EQ(pWeapon->GetOwnerPosition().x, pTank->GetPosition().x);
      EXPECT_EQ(pWeapon->GetOwnerPosition().y, pTank->GetPosition().y);
    } else {
      ADD_FAILURE() << "no weapon in the tank";
    }
    EXPECT_FALSE(pPanel->IsPromptShown());
    EXPECT_EQ(pPanel->GetPosition()[0], pTank->GetPosition().x + pTank->GetOccupantOffset().x);
    EXPECT_EQ(pPanel->GetPosition()[1], pTank->GetPosition().y + pTank->GetOccupantOffset().y);

    // Right on the stick: the tank rolls right along the land.
    const float x0 = pTank->GetPosition().x;
    Feed(kPositive, "ZarnRight", 1.0f);
    // Rolling along the land the tank is not settled, yet its driver is on
    // the ground and not jumping; driving, the unit is not at rest.
    int32_t iRollingTicks = 0;
    for (int32_t i = 0; i < 90; ++i) {
      Tick();
      if (i < 10 || pTank->IsSettled()) continue;
      ++iRollingTicks;
      EXPECT_FALSE(pZarn->IsUnitJumping()) << "tick " << i;
      EXPECT_TRUE(pZarn->IsUnitOnGround()) << "tick " << i;
      EXPECT_FALSE(pZarn->IsUnitAtRest()) << "tick " << i;
    }
    EXPECT_GT(iRollingTicks, 30);
    EXPECT_GT(pTank->GetPosition().x, x0 + 30.0f);
    EXPECT_EQ(pTank->GetFacingDir(), BaseVehicle::kFacing_Right);
    EXPECT_NEAR(pTank->GetPosition().y, tankAt.y, 10.0f);
    Feed(kZero, "ZarnRight", 0.0f);
    Tick(60);
    CollectACrateWithTheFarthestPart(pTank, pZarn);

    // A jump press: after the pre-jump the tank leaves the land and comes
    // down again.
    const float fGroundY = pTank->GetPosition().y;
    Feed(kPositive, "ZarnJumpPrimary", 1.0f);
    Tick();
    Feed(kZero, "ZarnJumpPrimary", 0.0f);
    EXPECT_TRUE(pZarn->IsUnitJumping());  // the pre-jump counts
    EXPECT_TRUE(TickUntil([&] { return pTank->GetPosition().y > fGroundY + 5.0f; }, 60));
    // In the air the driver is jumping and off the ground.
    EXPECT_TRUE(TickUntil([&] { return pTank->GetPosition().y > fGroundY + 15.0f; }, 30));
    EXPECT_TRUE(pZarn->IsUnitJumping());
    EXPECT_FALSE(pZarn->IsUnitOnGround());
    EXPECT_TRUE(TickUntil([&] { return !pTank->GetFlag(BaseVehicle::kFlag_PartJumping); }, 600));
    Tick(60);
    EXPECT_FALSE(pZarn->IsUnitJumping());
    EXPECT_TRUE(pZarn->IsUnitOnGround());

    // A creature of the other team hangs above the gun (the aim starts
    // upwards); the gun fires on the release of a held fire.
    Zarn* pTarget = nullptr;
    for (int32_t i = 0; i < pZarns->GetNumZarns() && pTarget == nullptr; ++i) {
      Zarn* p = pZarns->GetZarnEntity(i);
      if (p != nullptr && p->GetTeamIndex() != pZarn->GetTeamIndex()) pTarget = p;
    }
    EXPECT_NE(pTarget, nullptr);
    if (pTarget == nullptr) return m_Sums;
    const CollisionVec2 gunAt = pTank->GetPosition();
    pTarget->SetLegacyPositionXY(gunAt.x, -gunAt.y - 50.0f);
    pTarget->SetGravityResponse(0.0f);
    const int32_t iHealth = pTarget->GetHealth();
    Feed(kPositive, "ZarnFireWeapon", 1.0f);
    Tick(55);
    Feed(kZero, "ZarnFireWeapon", 0.0f);
    EXPECT_TRUE(TickUntil([] { return Exploded(PayloadEnum::kPayload_TankGun); }, 240));
    EXPECT_TRUE(TickUntil(
        [&] { return pTarget->GetTotalPendingDamage() > 0 || pTarget->GetHealth() < iHealth; }, 60));
    return m_Sums;
  }
};

// Out of its tank by the enter/exit control, a creature stands on the
// ground beside it, not perched on the hull, and its launcher fires there.
TEST_F(TankMatchTest, ACreatureLeavingItsTankStandsOnTheGroundAndItsLauncherFires) {
  BaseVehicle* pTank = StartWithVehicle(kVehicle_Tank);
  ASSERT_NE(pTank, nullptr);
  Zarn* pZarn = ZarnMan::GetInstance()->GetCurrentZarnEntity();
  WalkUpTo(pZarn, pTank);
  Tick(60);
  PressEnterExit();
  ASSERT_TRUE(TickUntil([&] { return pZarn->IsInVehicle(); }, 30));
  Tick(30);
  PressEnterExit();
  ASSERT_TRUE(TickUntil([&] { return !pZarn->IsInVehicle(); }, 30));
  EXPECT_EQ(pTank->GetOccupantIndex(), -1);
  EXPECT_TRUE(TickUntil([&] { return pZarn->IsUnitOnGround(true) && pZarn->IsUnitAtRest(true); }, 180))
      << "at " << pZarn->GetPosition().x << ", " << pZarn->GetPosition().y << " state "
      << pZarn->GetStateOrPending();
  ASSERT_TRUE(pZarn->RequestAndServeEquip(EquipEnum::kEquip_Bazooka));
  GadgetMan* pGadgets = GadgetMan::GetInstance();
  ASSERT_EQ(pGadgets->GetCurrentGadgetType(), GadgetMan::kGadget_Projectile);
  auto* pLauncher = static_cast<ProjectileGadget*>(pGadgets->GetCurrentGadget());
  ASSERT_TRUE(TickUntil([&] { return pLauncher->GetState() == AngledGadget::kDeploying; }, 60));
  Feed(kPositive, "ZarnFireWeapon", 1.0f);
  Tick(30);
  Feed(kZero, "ZarnFireWeapon", 0.0f);
  EXPECT_TRUE(TickUntil([&] { return pLauncher->GetPayloadsLaunched() == 1; }, 60));
}

// The signed-in player's web profile counts the time a person drives the
// tank and a kill made with its gun from inside it; the computer's turns
// and a kill with a creature's own weapon count nothing.
TEST_F(TankMatchTest, APersonsTimeAtTheControlsAndAKillWithTheTanksGunReachTheWebProfile) {
  BaseVehicle* pTank = StartWithVehicle(kVehicle_Tank);
  ASSERT_NE(pTank, nullptr);
  QebPtr<ProfileMan> pProfiles = new ProfileMan;
  pProfiles->SetCurrentProfile(std::make_unique<PlayerProfile>(70, 7000));
  PlayerProfile* pWeb = pProfiles->GetWebProfile();
  const bool bOwnSetUp = NetSetup::GetInstance() == nullptr;
  if (bOwnSetUp) NetSetup::Create();
  ZarnMan* pZarns = ZarnMan::GetInstance();
  Zarn* pZarn = pZarns->GetCurrentZarnEntity();
  const uint32_t uTeam = static_cast<uint32_t>(pZarn->GetTeamIndex());
  ASSERT_FALSE(MatchSpec::IsAITeam(uTeam)) << "the test drives the team itself";
  ASSERT_TRUE(pProfiles->IsUsersTeam(static_cast<int32_t>(uTeam)));
  WalkUpTo(pZarn, pTank);
  Tick(60);
  EXPECT_EQ(pWeb->GetVehicleTime(kVehicle_Tank), 0.0f);
  PressEnterExit();
  ASSERT_TRUE(TickUntil([&] { return pZarn->IsInVehicle(); }, 30));
  Tick(120);
  const float fDriven = pWeb->GetVehicleTime(kVehicle_Tank);
  EXPECT_GT(fDriven, 1.9f);
  EXPECT_LT(fDriven, 2.6f);
  EXPECT_EQ(pWeb->GetVehicleTime(kVehicle_Helicopter), 0.0f);

  Zarn* pVictim = nullptr;
  for (int32_t i = 0; i < pZarns->GetNumZarns() && pVictim == nullptr; ++i)
    if (Zarn* p = pZarns->GetZarnEntity(i); p != nullptr && p->GetTeamIndex() != pZarn->GetTeamIndex()) pVictim = p;
  ASSERT_NE(pVictim, nullptr);
  const uint32_t uKiller = static_cast<uint32_t>(pZarn->GetZarnIndex());
  const uint32_t uVictim = static_cast<uint32_t>(pVictim->GetZarnIndex());
  pProfiles->OnZarnKilled(uVictim, uKiller, EquipEnum::kEquip_Bazooka);  // not a vehicle's weapon
  EXPECT_EQ(pWeb->GetVehicleKills(kVehicle_Tank), 0u);
  pProfiles->OnZarnKilled(uKiller, uKiller, EquipEnum::kEquip_TankGun);  // its own creature
  EXPECT_EQ(pWeb->GetVehicleKills(kVehicle_Tank), 0u);
  pProfiles->OnZarnKilled(uVictim, uKiller, EquipEnum::kEquip_TankGun);
  EXPECT_EQ(pWeb->GetVehicleKills(kVehicle_Tank), 1u);
  // A killer outside a vehicle counts nothing.
  pProfiles->OnZarnKilled(uKiller, uVictim, EquipEnum::kEquip_TankGun);
  EXPECT_EQ(pWeb->GetVehicleKills(kVehicle_Tank), 1u);
  // Without a web profile nothing is counted.
  pProfiles->SetCurrentProfile(nullptr);
  Tick(30);
  EXPECT_FALSE(pProfiles->IsUsersTeam(static_cast<int32_t>(uTeam)));
  if (bOwnSetUp) NetSetup::Destroy();
}

TEST_F(TankMatchTest, ACreatureDrivesJumpsAndFiresATankWhoseShellHurtsAndTwoRunsAgreeOnEveryTick) {
  const std::vector<uint32_t> first = Run();
  ASSERT_FALSE(HasFailure());
  OpenRoundTest::TearDown();
  const std::vector<uint32_t> second = Run();
  ASSERT_FALSE(HasFailure());
  gadgettest::ExpectSameTicks(first, second);
}

}  // namespace
