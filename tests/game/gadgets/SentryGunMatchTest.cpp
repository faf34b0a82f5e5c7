// A headless round of the program whose level lays a sentry gun: the gun
// boots, sweeps, picks up a moving creature of another alliance in its
// sight and fires at it; it ignores creatures that stand still and its own
// alliance, land and barrels hide targets, it clicks empty once its turn's
// bullets are gone and gets them back at the next turn, and the sea
// switches it off for good. The computer player's question whether the gun
// covers a point answers by the same rules.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "GadgetMatchLand.h"
#include "GadgetTestSupport.h"
#include "game/creatures/Zarn.h"
#include "game/creatures/ZarnMan.h"
#include "game/equipment/BasePayload.h"
#include "game/equipment/ExplosionMan.h"
#include "game/equipment/PayloadEnum.h"
#include "game/equipment/PayloadMan.h"
#include "game/equipment/SentryGunPayload.h"
#include "game/match/BaseTurnStats.h"
#include "game/match/TurnLogic.h"
#include "game/matchspec/MatchSpec.h"
#include "game/matchspec/MatchSpecDebug.h"
#include "game/tasktree/TaskMan.h"
#include "game/world/PhysicsMan.h"
#include "tests/game/match/MatchFlowTestSupport.h"

namespace {

using namespace matchflow_test;
using Gun = SentryGunPayload;

class SentryGunMatchTest : public gadgettest::FedLandMatchTest {
 protected:
  static constexpr float kGunX = 0.0f;

  // A round of two teams (one creature each, alliances 0 and 1) with one
  // gun of iOwner's team laid on the slab; the creatures stand at those x
  // and have come to rest.
  void Play(int32_t iOwner, bool bBarrel = false, float fEnemyX = -1200.0f, float fOwnX = -1300.0f) {
    gadgettest::PrepareOnce();
    gadgettest::StartMatchRun();
    PhysicsMan::InstallStartUpHooks(nullptr);
    ExplosionMan::InstallStartUpHooks(nullptr);
    BuildSlab(1500.0f);
    SpecOptions o;
    o.uTurnTimeSecs = 60;
    o.uZarnsPerTeam = 1;
    Start(o, [&] {
      MatchSpecDebug::BeginHack();
      MatchSpec::SetRandomMineCount(0);
      MatchSpec::SetRandomBarrelCount(0);
      MatchSpec::SetRandomSentryGunCount(0);
      MatchSpec::SetNumSentryGuns(1);
      MatchSpec::SetSentryGun(0, iOwner, XVector2f{kGunX, kTop + 100.0f}, true);
      if (bBarrel) {
        MatchSpec::SetNumOilBarrels(1);
        MatchSpec::SetOilBarrel(0, XVector2f{kGunX + 60.0f, kTop + 100.0f}, true);
      }
      MatchSpecDebug::EndHack();
    });
    ASSERT_TRUE(TickUntil([&] { return Turn()->GetMainState() == TurnLogic::kMainState_InTurn; }, 3000));
    Place(0, fEnemyX);
    Place(1, fOwnX);
    Tick(90);
    std::vector<Gun*> guns;
    PayloadMan* pPayloads = PayloadMan::GetInstance();
    const int32_t iKind = PayloadEnum::kPayload_SentryGun;
    for (uint32_t i = 0; i < pPayloads->GetPoolSize(iKind); ++i) {
      BasePayload* p = pPayloads->GetPayloadByHandle(static_cast<uint32_t>(iKind) * PayloadMan::kMaxPerPool + i);
      if (p != nullptr && p->IsInPlay(false, false)) guns.push_back(static_cast<Gun*>(p));
    }
    ASSERT_EQ(guns.size(), 1u);
    ASSERT_TRUE(guns[0]->GetClass()->IsKindOf(&Gun::c_class));
    EXPECT_EQ(guns[0]->GetSentryBlock().m_Team, iOwner);
    EXPECT_NE(guns[0]->GetSentryBlock().m_Flags & Gun::kFlag_TargetingEnabled, 0)
        << "the round's start enables targeting";
    // The creatures have come to rest: the gun is set down again in the
    // same place, facing right, and boots anew (it keeps its targeting).
    const CollisionVec2 at = guns[0]->GetLegacyPosition();
    guns[0]->RemoveFromPlay();
    Tick();
    const float afPosVel[4] = {at.x, at.y, 0.0f, 0.0f};
    PayloadDrop drop(iKind, afPosVel, -1);
    drop.m_OwnerTeam = iOwner;
    drop.m_Facing = 1;
    drop.m_SpawnTime = TaskMan::GetInstance()->GetLogicalTime();
    m_pGun = static_cast<Gun*>(pPayloads->SpawnPayloadAndGet(drop));
    ASSERT_NE(m_pGun, nullptr);
    ASSERT_TRUE(m_pGun->GetClass()->IsKindOf(&Gun::c_class));
    EXPECT_EQ(m_pGun->GetSentryBlock().m_State, Gun::kSentryState_Booting);
    const int32_t iBarrels = PayloadEnum::kPayload_OilBarrel;
    for (uint32_t i = 0; bBarrel && i < pPayloads->GetPoolSize(iBarrels); ++i) {
      BasePayload* p = pPayloads->GetPayloadByHandle(static_cast<uint32_t>(iBarrels) * PayloadMan::kMaxPerPool + i);
      if (p != nullptr && p->IsInPlay(false, false)) m_pBarrel = p;
    }
  }
  TurnLogic* Turn() const { return static_cast<TurnLogic*>(m_pRound->GetTurnLogic()); }
  static ZarnMan* Zarns() { return ZarnMan::GetInstance(); }
  static Zarn* Creature(int32_t i) { return Zarns()->GetZarnEntity(i); }
  static void Place(int32_t i, float x) {
    Zarn* p = Creature(i);
    p->SetLegacyPositionXY(x, -kTop - 20.0f);
    p->SetVelocityXY(0.0f, 0.0f);
    p->Wake();
  }
  int32_t State() const { return m_pGun->GetSentryBlock().m_State; }
  // Ticks until the gun scans (booted) and returns the ticks it took.
  int32_t UntilScanning() {
    int32_t n = 0;
    while (State() == Gun::kSentryState_Booting && n < 600) {
      Tick();
      ++n;
    }
    return n;
  }
  // The creature steps a few units each tick at x (so that the tracker
  // sees it move) for n ticks.
  void Wiggle(int32_t iZarn, float x, int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
      Creature(iZarn)->SetLegacyPositionXY(x + ((i & 1) != 0 ? 2.0f : -2.0f), -kTop - 20.0f);
      Tick();
    }
  }

  Gun* m_pGun = nullptr;
  BasePayload* m_pBarrel = nullptr;
};

// Laid by the level for team 1: it boots, sweeps, ignores a creature that
// stands in its sight, takes the moving creature of the other alliance,
// turns to it and fires one shot per DelayBetweenBullets, hurting it.
TEST_F(SentryGunMatchTest, ItBootsSweepsAndFiresAtAMovingEnemyOnly) {
  // Both creatures stand in front of it from the start.
  Play(1, false, kGunX + 150.0f, kGunX + 120.0f);
  ASSERT_FALSE(HasFailure());
  const Gun::SentryBlock& s = m_pGun->GetSentryBlock();
  EXPECT_EQ(s.m_Team, 1);
  EXPECT_NE(s.m_Flags & Gun::kFlag_TargetingEnabled, 0) << "a gun dropped later targets at once";
  EXPECT_NEAR(UntilScanning(), 120, 1) << "BootTime 2 s";
  ASSERT_EQ(State(), Gun::kSentryState_Scanning);
  // Facing right (the level gives no facing): the sweep is 0 +- 30.
  EXPECT_FLOAT_EQ(s.m_SweepLimits[0], -30.0f);
  EXPECT_FLOAT_EQ(s.m_SweepLimits[1], 30.0f);
  // The enemy (creature 0, team 0) stands still in front all along: the
  // gun sweeps on without a target.
  float fLow = 1e9f, fHigh = -1e9f;
  for (int32_t i = 0; i < 300; ++i) {
    Tick();
    fLow = std::fmin(fLow, s.m_BarrelAngle);
    fHigh = std::fmax(fHigh, s.m_BarrelAngle);
    ASSERT_EQ(s.m_TargetZarn, -1) << "tick " << i;
  }
  EXPECT_NEAR(fLow, -30.0f, 1.0f);
  EXPECT_NEAR(fHigh, 30.0f, 1.0f);
  EXPECT_EQ(State(), Gun::kSentryState_Scanning);
  // The gun's own team's creature moving in front: never a target.
  Wiggle(1, kGunX + 120.0f, 120);
  EXPECT_EQ(s.m_TargetZarn, -1);
  EXPECT_EQ(State(), Gun::kSentryState_Scanning);
  // (Out of the line of fire: a bullet stops at the first creature.)
  Place(1, -1300.0f);
  // The enemy moves: locked, turned, firing.
  const int32_t iHealth = Creature(0)->GetHealth();
  const int32_t iAmmo = s.m_Ammo;
  ASSERT_GT(iAmmo, 1);
  int32_t iLockTick = -1, iFireTick = -1, iFirstShotTick = -1;
  for (int32_t i = 0; i < 600 && iFirstShotTick < 0; ++i) {
    Creature(0)->SetLegacyPositionXY(kGunX + 150.0f + ((i & 1) != 0 ? 2.0f : -2.0f), -kTop - 20.0f);
    Tick();
    if (iLockTick < 0 && s.m_TargetZarn == 0) iLockTick = i;
    if (iFireTick < 0 && State() == Gun::kSentryState_Firing) iFireTick = i;
    if (s.m_Ammo < iAmmo) iFirstShotTick = i;
  }
  ASSERT_GE(iLockTick, 0);
  ASSERT_GE(iFireTick, iLockTick);
  // The first shot comes DelayBetweenBullets (0.2 s) after firing starts.
  EXPECT_NEAR(iFirstShotTick - iFireTick, 12, 1);
  Tick(30);
  EXPECT_GT(Creature(0)->GetTotalPendingDamage(), 0) << "the bullets hurt the creature";
  EXPECT_EQ(Creature(0)->GetHealth(), iHealth) << "(its health falls as the turn ends)";
}

// Its bullets run out: empty clicks, then it keeps sweeping without
// looking; the next turn refills them.
TEST_F(SentryGunMatchTest, ItClicksEmptyWhenItsTurnsBulletsAreGoneAndTheNextTurnRefillsThem) {
  Play(1);
  ASSERT_FALSE(HasFailure());
  const Gun::SentryBlock& s = m_pGun->GetSentryBlock();
  UntilScanning();
  Place(0, kGunX + 150.0f);
  bool bOut = false;
  for (int32_t i = 0; i < 1800 && !bOut; ++i) {
    Creature(0)->SetLegacyPositionXY(kGunX + 150.0f + ((i & 1) != 0 ? 2.0f : -2.0f), -kTop - 20.0f);
    Tick();
    bOut = State() == Gun::kSentryState_OutOfAmmo;
  }
  ASSERT_TRUE(bOut);
  EXPECT_EQ(s.m_Ammo, 0);
  ASSERT_TRUE(TickUntil([&] { return State() == Gun::kSentryState_LostTarget; }, 300));
  EXPECT_GE(s.m_EmptyClicks, 3);
  // Out of bullets it finds nobody, moving or not.
  Wiggle(0, kGunX + 150.0f, 240);
  EXPECT_EQ(s.m_TargetZarn, -1);
  m_pGun->OnTurnStart();
  EXPECT_GT(s.m_Ammo, 0);
}

// The computer's question: land in the way, a barrel in the way (unless
// it is the one to ignore), the range and the gun's own alliance.
TEST_F(SentryGunMatchTest, LandABarrelAndTheRangeHideAPointFromTheComputersQuestion) {
  Play(1, true);
  ASSERT_FALSE(HasFailure());
  UntilScanning();
  const CollisionVec2 m = m_pGun->GetMuzzle();
  const int32_t iEnemy = 0, iOwn = 1;
  ASSERT_NE(m_pBarrel, nullptr);
  // Just beyond the barrel's middle, on the line through it.
  const CollisionVec2 b = m_pBarrel->GetPosition();
  const CollisionVec2 behind{m.x + 1.05f * (b.x - m.x), m.y + 1.05f * (b.y - m.y)};
  struct Case {
    const char* pszWhere;
    CollisionVec2 at;
    int32_t iAlliance;
    bool bCovered;
  };
  const Case kCases[] = {
      {"in front, another alliance", {m.x - 150.0f, m.y + 5.0f}, iEnemy, true},
      {"in front, the gun's alliance", {m.x - 150.0f, m.y + 5.0f}, iOwn, false},
      {"beyond its sight", {m.x - m_pGun->GetArmedRadius() - 5.0f, m.y}, iEnemy, false},
      {"under the slab", {m.x - 150.0f, kTop - 60.0f}, iEnemy, false},
      {"behind the barrel", behind, iEnemy, false},
  };
  for (const Case& c : kCases)
    EXPECT_EQ(m_pGun->CanShootPoint(c.at, c.iAlliance, -1), c.bCovered) << c.pszWhere;
  // A barrel whose collision id is the one to ignore hides nothing.
  EXPECT_TRUE(m_pGun->CanShootPoint(behind, iEnemy, m_pBarrel->GetCollisionID(0)));
}

// The computer's question whether a gun it would set down at a point hits
// a creature: within 750 units whatever the gun's own sight, no land
// between, and the creature the first object on the line; the creature
// setting the gun down stands where it goes and is walked through when it
// is named.
TEST_F(SentryGunMatchTest, TheComputersPlacementQuestionSeesACreatureFirstOnTheLineWithinItsReach) {
  Play(1, true, -1200.0f, -1300.0f);
  ASSERT_FALSE(HasFailure());
  ASSERT_NE(m_pBarrel, nullptr);
  const int32_t iEnemy = Creature(0)->GetZarnIndex(), iPlacer = Creature(1)->GetZarnIndex();
  const CollisionVec2 enemy = Creature(0)->GetPosition(), placer = Creature(1)->GetPosition();
  const CollisionVec2 barrel = m_pBarrel->GetPosition();
  ASSERT_LT(placer.x, enemy.x);
  struct Case {
    const char* pszWhere;
    CollisionVec2 target, sentry;
    int32_t iIgnored;
    bool bHits;
  };
  const Case kCases[] = {
      {"open slab, 100 to the right", enemy, {enemy.x + 100.0f, enemy.y}, -1, true},
      {"749 to the right (the gun's own sight is 400)", enemy, {enemy.x + 749.0f, enemy.y}, -1, true},
      {"750 to the right", enemy, {enemy.x + 750.0f, enemy.y}, -1, false},
      {"from under the slab", enemy, {enemy.x + 100.0f, kTop - 60.0f}, -1, false},
      {"the placer first on the line", enemy, placer, -1, false},
      {"the placer named and walked through", enemy, placer, iPlacer, true},
      {"another creature first on the line", enemy, {placer.x - 60.0f, placer.y}, -1, false},
      {"a point beyond the barrel", {barrel.x + 80.0f, barrel.y}, {barrel.x - 60.0f, barrel.y}, -1, false},
  };
  for (const Case& c : kCases)
    EXPECT_EQ(Gun::CanHitFrom(iEnemy, c.target, c.sentry, c.iIgnored), c.bHits) << c.pszWhere;
  // The creature itself, first on the line, with nothing else there.
  EXPECT_TRUE(Gun::CanHitFrom(iPlacer, placer, {placer.x - 60.0f, placer.y}));
  // An object first on the line is never taken for a creature.
  EXPECT_FALSE(Gun::CanHitFrom(-1, {barrel.x + 80.0f, barrel.y}, {barrel.x - 60.0f, barrel.y}));
}

// The sea switches a gun off for good.
TEST_F(SentryGunMatchTest, ASentryGunInTheSeaIsDisabledForGood) {
  Play(1);
  ASSERT_FALSE(HasFailure());
  UntilScanning();
  const BaseTurnStats* pTurn = BaseTurnStats::GetInstance();
  ASSERT_NE(pTurn, nullptr);
  m_pGun->SetLegacyPositionXY(2500.0f, -pTurn->GetWaterLevel(false) + 40.0f);
  m_pGun->Wake();
  ASSERT_TRUE(TickUntil([&] { return State() == Gun::kSentryState_Disabled; }, 600));
  Place(0, 2450.0f);
  Wiggle(0, 2450.0f, 120);
  EXPECT_EQ(State(), Gun::kSentryState_Disabled);
  EXPECT_EQ(m_pGun->GetSentryBlock().m_TargetZarn, -1);
}

}  // namespace
