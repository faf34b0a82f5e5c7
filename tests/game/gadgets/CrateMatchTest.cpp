// Crates in a headless match of the program's round: the turn's crate drop
// puts a weapon crate on the land by the scheme's chances, it parachutes
// down and rests before the turn goes on, and the current creature that
// reaches it collects its contents for its team. Two runs drop the same
// crate at the same place.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GadgetMatchLand.h"
#include "GadgetTestSupport.h"
#include "common/worldsystem/WS_System.h"
#include "game/app/GameOptions.h"
#include "game/creatures/Zarn.h"
#include "game/creatures/ZarnMan.h"
#include "game/equipment/DronePayload.h"
#include "game/equipment/MinionPayload.h"
#include "game/equipment/PayloadEnum.h"
#include "game/equipment/PayloadMan.h"
#include "game/equipment/SuperSheepPayload.h"
#include "game/world/PhysicsMan.h"
#include "game/frontend/ZarnHUDDamage.h"
#include "game/frontend/ZarnHUDMan.h"
#include "game/match/BaseTurnStats.h"
#include "game/match/TurnLogic.h"
#include "game/matchspec/MatchSpec.h"
#include "game/matchspec/MatchSpecDebug.h"
#include "game/tasktree/TaskMan.h"
#include "game/teams/TeamLogic.h"
#include "game/vehicles/CrateMan.h"
#include "game/world/CollisionMasks.h"
#include "game/world/LandscapeCollisionMask.h"
#include "game/world/LegacyLandscape.h"
#include "game/world/LandscapeMan.h"
#include "tests/game/match/MatchFlowTestSupport.h"
#include "tests/game/vehicles/VehicleTestSupport.h"

namespace {

using namespace matchflow_test;

class CrateMatchTest : public gadgettest::LandMatchTest {
 protected:
  // One slab of land across the world.
  void BuildLand() { BuildSlab(2000.0f); }
  // One run: the dropped crate's place, or "" when none dropped.
  // A round whose scheme drops one crate a turn, always of one kind (every
  // plain weapon allowed in weapon crates), with its creatures standing.
  void StartWithCrates(bool bHealth, uint8_t uPerTurn = 1) {
    gadgettest::PrepareOnce();
    gadgettest::StartMatchRun();
    SpecOptions o;
    o.uTurnTimeSecs = 60;
    o.uZarnsPerTeam = 1;
    Start(o, [bHealth, uPerTurn] {
      MatchSpecDebug::BeginHack();
      MatchSpec::SetNumCratesPerTurn(uPerTurn);
      MatchSpec::SetCrateWeaponChance(bHealth ? 0 : 100);
      MatchSpec::SetCrateUtilityChance(0);
      MatchSpec::SetCrateHealthChance(bHealth ? 100 : 0);
      MatchSpec::SetCrateCogChance(0);
      MatchSpec::SetCrateVehicleChance(0);
      MatchSpec::ResetSchemeEquip();
      for (int32_t e = 0; e < 35; ++e) MatchSpec::SetEquipCrateSpawn(e, true);
      MatchSpecDebug::EndHack();
    });
    BuildLand();
    gadgettest::StandZarnsInARow(-1500.0f, 100.0f, kTop);
  }
  // Ticks until the first turn is in play; whether it is.
  bool TickIntoTheTurn() {
    const auto inTurn = [&] { return Turn()->GetMainState() == TurnLogic::kMainState_InTurn; };
    for (int i = 0; i < 6000 && !inTurn(); ++i) m_pHarness->Tick();
    return inTurn();
  }
  std::string Run() {
    StartWithCrates(false);
    ZarnMan* pZarns = ZarnMan::GetInstance();
    CrateMan* pCrates = CrateMan::GetInstance();
    EXPECT_NE(pCrates, nullptr);
    EXPECT_NE(LandscapeMan::GetInstance(), nullptr);
    if (pCrates == nullptr) return "";
    EXPECT_TRUE(pCrates->HasTweakData());  // the game's own crates.txt
    EXPECT_TRUE(TickIntoTheTurn());
    // The crate came down during the drop and rests on the land.
    BaseCrate* pCrate = nullptr;
    for (int32_t s = 0; s < CrateMan::kPerKind; ++s)
      if (BaseCrate* p = pCrates->GetCrate(CrateMan::kWeaponCrate, s); p != nullptr && p->IsActive()) pCrate = p;
    EXPECT_EQ(pCrates->CountLiveCrates(), 1u);
    EXPECT_NE(pCrate, nullptr);
    if (pCrate == nullptr) return "";
    EXPECT_TRUE(pCrates->AreAllCratesSettled());
    EXPECT_EQ(pCrate->GetCrateState(), BaseCrate::kCrateState_Resting);
    const CollisionVec2 at = pCrate->GetPosition();
    EXPECT_GT(at.y, kTop - 5.0f);
    EXPECT_LT(at.y, kTop + 40.0f);

    // The current creature steps onto it and its team gets the contents.
    Zarn* pZarn = pZarns->GetCurrentZarnEntity();
    EXPECT_NE(pZarn, nullptr);
    if (pZarn == nullptr) return "";
    const uint32_t uTeam = static_cast<uint32_t>(pZarn->GetTeamIndex());
    uint32_t uBefore = 0;
    for (int32_t e = 0; e < 35; ++e) uBefore += TeamLogic::GetInstance()->GetAmmo(uTeam, e);
    // (Placed in the world as well as in the legacy layer: a creature
    // already at rest is not stepped, so its world position would not
    // follow a legacy one alone.)
    pZarn->SetPositionXY(at.x, at.y);
    pZarn->SetVelocityXY(0.0f, 0.0f);
    for (int i = 0; i < 5 && pCrate->IsActive(); ++i) m_pHarness->Tick();
    EXPECT_FALSE(pCrate->IsActive());
    uint32_t uAfter = 0;
    for (int32_t e = 0; e < 35; ++e) uAfter += TeamLogic::GetInstance()->GetAmmo(uTeam, e);
    EXPECT_GT(uAfter, uBefore);
    EXPECT_GE(pCrate->GetContentIndex(), 0);
    EXPECT_LT(pCrate->GetContentIndex(), 36);
    return std::to_string(static_cast<int>(at.x)) + "," + std::to_string(static_cast<int>(at.y)) + ":" +
           std::to_string(pCrate->GetContentIndex()) + "+" + std::to_string(uAfter - uBefore);
  }
  TurnLogic* Turn() const { return static_cast<TurnLogic*>(m_pRound->GetTurnLogic()); }

  // The first turn's resting weapon crate, its legacy point, and the
  // current creature, its team and its equipment count then.
  struct RestingCrate {
    BaseCrate* pCrate = nullptr;  // null when the match is not so
    CollisionVec2 at{0.0f, 0.0f};
    Zarn* pZarn = nullptr;
    uint32_t uTeam = 0, uAmmo = 0;
  };
  RestingCrate TheRestingCrate() {
    RestingCrate c;
    StartWithCrates(false);
    CrateMan* pCrates = CrateMan::GetInstance();
    if (pCrates == nullptr || !TickIntoTheTurn()) return c;
    for (int32_t s = 0; s < CrateMan::kPerKind; ++s)
      if (BaseCrate* p = pCrates->GetCrate(CrateMan::kWeaponCrate, s); p != nullptr && p->IsActive()) c.pCrate = p;
    c.pZarn = ZarnMan::GetInstance()->GetCurrentZarnEntity();
    if (c.pCrate == nullptr || c.pZarn == nullptr) return RestingCrate();
    c.uTeam = static_cast<uint32_t>(c.pZarn->GetTeamIndex());
    c.uAmmo = TeamAmmo(c.uTeam);
    c.at = LegacyLandscape::WorldToLegacy(c.pCrate->GetPosition().x, c.pCrate->GetPosition().y);
    return c;
  }
  // Within 20 ticks the crate is gone and its contents are the team's.
  void ExpectCollectedForTheTeam(const RestingCrate& c) {
    for (int i = 0; i < 20 && c.pCrate->IsActive(); ++i) m_pHarness->Tick();
    EXPECT_FALSE(c.pCrate->IsActive());
    EXPECT_GT(TeamAmmo(c.uTeam), c.uAmmo);
  }
  static uint32_t TeamAmmo(uint32_t uTeam) {
    uint32_t uSum = 0;
    for (int32_t e = 0; e < 35; ++e) uSum += TeamLogic::GetInstance()->GetAmmo(uTeam, e);
    return uSum;
  }
  // An animal of the kind launched by the creature, at a legacy point,
  // facing right (1) or left (0).
  static BasePayload* Launched(int32_t iKind, Zarn* pZarn, float x, float y, int32_t iFacing = 1) {
    const float afPosVel[4] = {x, y, 0.0f, 0.0f};
    PayloadDrop drop(iKind, afPosVel, -1);
    drop.m_Launcher = pZarn->GetCollisionID(0);
    drop.m_OwnerZarn = pZarn->GetZarnIndex();
    drop.m_OwnerTeam = pZarn->GetTeamIndex();
    drop.m_Facing = iFacing;
    drop.m_SpawnTime = TaskMan::GetInstance()->GetLogicalTime();
    return PayloadMan::GetInstance()->SpawnPayloadAndGet(drop);
  }
};

// A health crate heals the creature that collects it, and the gain rises
// over the creature in the healing colour on the HUD.
TEST_F(CrateMatchTest, AHealthCrateHealsItsCollectorAndTheHudShowsTheGain) {
  StartWithCrates(true);
  CrateMan* pCrates = CrateMan::GetInstance();
  ZarnHUDMan* pHud = ZarnHUDMan::GetInstance();
  ASSERT_NE(pCrates, nullptr);
  ASSERT_NE(pHud, nullptr);
  ASSERT_TRUE(TickIntoTheTurn());
  BaseCrate* pCrate = nullptr;
  for (int32_t s = 0; s < CrateMan::kPerKind; ++s)
    if (BaseCrate* p = pCrates->GetCrate(CrateMan::kHealthCrate, s); p != nullptr && p->IsActive()) pCrate = p;
  ASSERT_NE(pCrate, nullptr);
  Zarn* pZarn = ZarnMan::GetInstance()->GetCurrentZarnEntity();
  ASSERT_NE(pZarn, nullptr);
  pZarn->SetHealth(20);
  const auto showing = [&] {
    int32_t iShowing = 0;
    for (int32_t i = 0; i < ZarnHUDMan::kNumDamageNumbers; ++i)
      if (const ZarnHUDDamage* p = pHud->GetDamageNumber(i); p != nullptr && !p->IsIdle()) ++iShowing;
    return iShowing;
  };
  EXPECT_EQ(showing(), 0);
  const CollisionVec2 at = pCrate->GetPosition();
  pZarn->SetPositionXY(at.x, at.y);
  pZarn->SetVelocityXY(0.0f, 0.0f);
  for (int i = 0; i < 5 && pCrate->IsActive(); ++i) m_pHarness->Tick();
  ASSERT_FALSE(pCrate->IsActive());
  const int32_t iGain = pZarn->GetHealth() - 20;
  EXPECT_GT(iGain, 0);
  // One number, green, reading the gain.
  ASSERT_EQ(showing(), 1);
  const ZarnHUDDamage* pNumber = pHud->GetDamageNumber(0);
  ASSERT_NE(pNumber, nullptr);
  EXPECT_EQ(pNumber->GetText(), std::to_string(iGain));
  EXPECT_EQ(pNumber->GetBlock().m_Colour[0], 0.0f);
  EXPECT_EQ(pNumber->GetBlock().m_Colour[1], 1.0f);
}

// A creature let down onto a crate, out of the crate's pick-up reach: the
// current creature takes the crate it lands on by the touch (the crate
// goes, the creature is healed and comes down onto the land below); a
// crate kept for another alliance holds it up, and so does any crate under
// a creature whose turn it is not.
TEST_F(CrateMatchTest, TheCurrentCreatureTakesACrateItLandsOnAndComesDownOntoTheLand) {
  StartWithCrates(true, 0);
  CrateMan* pCrates = CrateMan::GetInstance();
  ASSERT_NE(pCrates, nullptr);
  ASSERT_TRUE(TickIntoTheTurn());
  ASSERT_EQ(pCrates->CountLiveCrates(), 0u);
  // Out of the crate's pick-up reach: only the touch can take it.
  ASSERT_TRUE(vehicletest::ApplyGameCratesWithPickupReach(pCrates, 1.0f));
  ZarnMan* pZarns = ZarnMan::GetInstance();
  Zarn* pCurrent = pZarns->GetCurrentZarnEntity();
  ASSERT_NE(pCurrent, nullptr);
  Zarn* pWaiting = nullptr;
  for (int32_t i = 0; i < pZarns->GetNumZarns(); ++i)
    if (Zarn* p = pZarns->GetZarnEntity(i); p != nullptr && p != pCurrent) pWaiting = p;
  ASSERT_NE(pWaiting, nullptr);
  // Where a creature stands on the bare land.
  const float fLandY = pCurrent->GetPosition().y;
  const int32_t iOtherAlliance = pWaiting->GetAlliance();
  ASSERT_NE(iOtherAlliance, pCurrent->GetAlliance());
  const struct {
    const char* pszName;
    bool bCurrent;     // the turn's creature comes to rest on it
    int32_t iAlliance; // the crate's
    bool bTaken;
  } kCases[] = {{"the current creature on a crate for anyone", true, -1, true},
                {"the current creature on a crate kept for the other alliance", true, iOtherAlliance, false},
                {"a creature whose turn it is not", false, -1, false}};
  float x = -900.0f;
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.pszName);
    x += 300.0f;
    BaseCrate* pCrate = pCrates->PlaceCrate(CrateMan::kHealthCrate, {x, kTop + 12.0f}, true, 0, 1, false, true,
                                            false, false, false, -1.0f, c.iAlliance, 0xFFFFFFFFu);
    ASSERT_NE(pCrate, nullptr);
    for (int i = 0; i < 300 && !pCrate->IsLanded(); ++i) m_pHarness->Tick();
    const float fCrateY = pCrate->GetPosition().y;
    Zarn* pZarn = c.bCurrent ? pCurrent : pWaiting;
    pZarn->SetHealth(20);
    // Let down onto the crate from a little above it.
    pZarn->SetLegacyPositionXY(x, -(fCrateY + 50.0f));
    pZarn->SetPositionXY(x, fCrateY + 50.0f);
    pZarn->SetVelocityXY(0.0f, 0.0f);
    pZarn->Wake();
    // Long enough to land, rest and be stepped again after its rest.
    for (int i = 0; i < 180; ++i) m_pHarness->Tick();
    const float fZarnY = pZarn->GetPosition().y;
    EXPECT_EQ(pCrate->IsActive(), !c.bTaken);
    if (c.bTaken) {
      EXPECT_GT(pZarn->GetHealth(), 20);
      EXPECT_NEAR(fZarnY, fLandY, 0.5f) << "not down on the land";
    } else {
      // It rests on the crate (which stands out of the land a little).
      EXPECT_EQ(pZarn->GetHealth(), 20);
      EXPECT_GT(fZarnY, fLandY + 0.5f) << "not standing on the crate";
      EXPECT_LT(fZarnY, fCrateY + 50.0f);
    }
    EXPECT_FALSE(m_Asserts.HasExpression("collecting"));
    EXPECT_FALSE(m_Asserts.HasExpression("kPickedUp"));
    if (pCrate->IsActive()) pCrate->RemoveFromPlay();
    pZarn->SetLegacyPositionXY(-1500.0f, -kTop - 20.0f);
    pZarn->SetPositionXY(-1500.0f, kTop + 20.0f);
    pZarn->Wake();
  }
}

// A drone over a resting crate collects it for its owner: the owner's team
// (not the team whose turn it is) gets the contents; a crate kept for the
// other alliance, or one just outside the drone's collecting box, stays.
TEST_F(CrateMatchTest, ADroneOverACrateCollectsItForItsOwnersTeam) {
  // Made by class, as a launcher makes them, while the round is built: the
  // physics table takes no entity once the round has begun.
  std::vector<QebPtr<DronePayload>> drones;
  m_OnRoundBuilding = [&drones] {
    for (int i = 0; i < 3; ++i) {
      QebPtr<DronePayload> pDrone = new DronePayload;
      PayloadMan::GetInstance()->AddChild(pDrone.Get());
      if (pDrone->GetPhysicsMan() == nullptr) pDrone->Initialize();
      drones.push_back(pDrone);
    }
  };
  StartWithCrates(false, 0);
  ASSERT_EQ(drones.size(), 3u);
  for (const QebPtr<DronePayload>& p : drones) ASSERT_NE(p->GetPhysicsMan(), nullptr);
  CrateMan* pCrates = CrateMan::GetInstance();
  ASSERT_NE(pCrates, nullptr);
  ASSERT_TRUE(TickIntoTheTurn());
  ZarnMan* pZarns = ZarnMan::GetInstance();
  Zarn* pCurrent = pZarns->GetCurrentZarnEntity();
  ASSERT_NE(pCurrent, nullptr);
  int32_t iOwner = -1;
  for (int32_t i = 0; i < pZarns->GetNumZarns() && iOwner < 0; ++i)
    if (Zarn* p = pZarns->GetZarnEntity(i); p != nullptr && p != pCurrent) iOwner = i;
  ASSERT_GE(iOwner, 0);
  Zarn* pOwner = pZarns->GetZarnEntity(iOwner);
  const uint32_t uOwnerTeam = static_cast<uint32_t>(pOwner->GetTeamIndex());
  const uint32_t uCurrentTeam = static_cast<uint32_t>(pCurrent->GetTeamIndex());
  ASSERT_NE(uOwnerTeam, uCurrentTeam);
  const auto ammo = [](uint32_t uTeam) {
    uint32_t n = 0;
    for (int32_t e = 0; e < 35; ++e) n += TeamLogic::GetInstance()->GetAmmo(uTeam, e);
    return n;
  };
  const struct {
    const char* pszName;
    float fDx;          // the drone's offset from the crate, legacy units
    bool bOtherAlliance;  // the crate is kept for the owner's foes
    bool bTaken;
  } kCases[] = {{"over a crate for anyone", 3.0f, false, true},
                {"over a crate kept for the other alliance", 3.0f, true, false},
                {"just beside the collecting box", 14.0f, false, false}};
  float x = -900.0f;
  size_t uDrone = 0;
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.pszName);
    x += 300.0f;
    const int32_t iAlliance = c.bOtherAlliance ? pCurrent->GetAlliance() : -1;
    ASSERT_NE(pCurrent->GetAlliance(), pOwner->GetAlliance());
    BaseCrate* pCrate = pCrates->PlaceCrate(CrateMan::kWeaponCrate, {x, kTop + 12.0f}, true, 0, 2, false, true,
                                            false, false, false, -1.0f, iAlliance, 0xFFFFFFFFu);
    ASSERT_NE(pCrate, nullptr);
    for (int i = 0; i < 300 && !pCrate->IsLanded(); ++i) m_pHarness->Tick();
    ASSERT_TRUE(pCrate->IsActive());
    const uint32_t uOwnerBefore = ammo(uOwnerTeam);
    const uint32_t uCurrentBefore = ammo(uCurrentTeam);
    // Launched hovering just over the crate.
    DronePayload* pDrone = drones[uDrone++].Get();
    const CollisionVec2 crate = pCrate->GetLegacyPosition();
    const float afPosVel[4] = {crate.x + c.fDx, crate.y - 4.0f, 0.0f, 0.0f};
    PayloadDrop drop(0, afPosVel, -1);
    drop.m_OwnerZarn = iOwner;
    drop.m_OwnerTeam = static_cast<int32_t>(uOwnerTeam);
    drop.m_SpawnTime = TaskMan::GetInstance()->GetLogicalTime();
    pDrone->Drop(drop);
    pDrone->Resume();
    ASSERT_EQ(pDrone->GetOwnerZarnIndex(), iOwner);
    for (int i = 0; i < 3; ++i) m_pHarness->Tick();
    EXPECT_EQ(pCrate->IsActive(), !c.bTaken);
    if (c.bTaken)
      EXPECT_GT(ammo(uOwnerTeam), uOwnerBefore);
    else
      EXPECT_EQ(ammo(uOwnerTeam), uOwnerBefore);
    EXPECT_EQ(ammo(uCurrentTeam), uCurrentBefore);
    EXPECT_FALSE(m_Asserts.HasExpression("collecting"));
    if (pDrone->IsInPlay(false, false)) pDrone->RemoveFromPlay();
    if (pCrate->IsActive()) pCrate->RemoveFromPlay();
    m_pHarness->Tick();
  }
}

TEST_F(CrateMatchTest, TheTurnDropsAWeaponCrateThatTheCreatureCollectsAndTwoRunsAgree) {
  const std::string first = Run();
  EXPECT_FALSE(first.empty());
  OpenRoundTest::TearDown();
  EXPECT_EQ(Run(), first);
}

// A super sheep that flies into a crate collects it for its launcher's team
// and flies on.
TEST_F(CrateMatchTest, ASuperSheepFlyingIntoACrateCollectsItForItsLaunchersTeamAndFliesOn) {
  const RestingCrate c = TheRestingCrate();
  ASSERT_NE(c.pCrate, nullptr);
  // Level with the crate, 40 to its left, heading right (a quarter turn).
  auto* p = static_cast<SuperSheepPayload*>(
      Launched(PayloadEnum::kPayload_SuperSheep, c.pZarn, c.at.x - 40.0f, c.at.y - 4.0f));
  ASSERT_NE(p, nullptr);
  p->Launch();
  ASSERT_EQ(p->GetSuperSheepBlock().m_FlightMode, SuperSheepPayload::kMode_Flying);
  const_cast<float&>(p->GetSuperSheepBlock().m_Heading) = 0.25f;
  ExpectCollectedForTheTeam(c);
  EXPECT_TRUE(p->IsInPlay(false, false));
  EXPECT_FALSE(p->IsExplodeRequested());
  EXPECT_EQ(p->GetSuperSheepBlock().m_FlightMode, SuperSheepPayload::kMode_Flying);
}

// A minion launched beside a crate (within its reach, walking away from
// it) collects it for its launcher's team and never punches it open.
TEST_F(CrateMatchTest, AMinionBesideACrateCollectsItForItsLaunchersTeamInsteadOfPunchingIt) {
  const RestingCrate c = TheRestingCrate();
  ASSERT_NE(c.pCrate, nullptr);
  auto* p = static_cast<MinionPayload*>(
      Launched(PayloadEnum::kPayload_SmallMinion, c.pZarn, c.at.x - 14.0f, c.at.y - 4.0f, 0));
  ASSERT_NE(p, nullptr);
  ExpectCollectedForTheTeam(c);
  EXPECT_EQ(p->GetMinionBlock().m_Hits, 0u);  // nothing was punched
}

}  // namespace
