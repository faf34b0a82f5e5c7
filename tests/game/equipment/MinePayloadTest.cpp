// Mines and tank mines: arming, lighting and the fuse, duds, the sea, what
// sets each kind off, the resting spin and restored blocks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "PayloadTestWorld.h"
#include "game/equipment/MinePayload.h"
#include "game/equipment/PayloadEnum.h"
#include "game/equipment/SentryGunPayload.h"
#include "game/equipment/TankMinePayload.h"
#include "game/vehicles/BaseVehicle.h"
#include "game/vehicles/VehicleMan.h"
#include "game/vehicles/VehiclePart.h"
#include "tests/game/vehicles/VehicleTestSupport.h"

namespace {

using payload_test_world::PayloadTestWorld;

// Lays mines and tank mines in a small test world, moves creatures and vehicles around them and
// reads the result from each payload's MineBlock. A drop takes a payload from the pool, ticks then
// arm it, light it and burn its fuse, and explosions are counted in the world's explosion list.
// Each fixture test gets a new world, but the fuse and dud settings are static in MatchSpec, so a
// test that depends on them sets them first. The queries at the end build their own worlds and ask
// the payload manager for radii, reach and damage by equipment id.
class MinePayloadTest : public ::testing::Test {
 protected:
  void SetUp() override { m_pWorld = std::make_unique<PayloadTestWorld>(); }
  void TearDown() override {
    // The fixture's own reference to the vehicle manager goes first, so it does not keep the
    // manager alive after the world it was added to.
    m_pVehicles = nullptr;
    m_pWorld.reset();
  }
  // Drops a motionless mine at legacy (100, 30). With bPlaced it carries a placed object id, which
  // arms it at the drop; without, it has to wait for its arming delay. A failed drop comes back as
  // null through the cast, so tests that may meet one assert on the result.
  MinePayload* SpawnMine(int32_t iKind = PayloadEnum::kPayload_Mine, bool bPlaced = true, uint8_t uDud = 0) {
    const float afPosVel[4] = {100.0f, 30.0f, 0.0f, 0.0f};
    PayloadDrop drop(iKind, afPosVel, -1);
    if (bPlaced) drop.m_PlacedObjectID = 7;
    drop.m_Dud = uDud;
    return static_cast<MinePayload*>(m_pWorld->SpawnDrop(drop));
  }
  // Saving the motion after the move makes the new place the start of the next step, so the jump
  // does not look like travel from the old place.
  static void MoveTo(PhysicsEntity* p, float x, float y) {
    p->SetLegacyPositionXY(x, y);
    p->SaveLastMotion();
  }
  static void SetFuse(uint8_t uSecs, bool bDuds) {
    MatchSpec::SetMineFuseSecs(uSecs);
    MatchSpec::SetAreDudMinesEnabled(bDuds);
  }

  std::unique_ptr<PayloadTestWorld> m_pWorld;
  QebPtr<VehicleMan> m_pVehicles;
};

TEST_F(MinePayloadTest, TheKindsHaveTheirClassesAndReadTheirEquipmentData) {
  MinePayload* pMine = SpawnMine();
  ASSERT_NE(pMine, nullptr);
  EXPECT_TRUE(pMine->GetClass()->IsKindOf(&MinePayload::c_class));
  EXPECT_EQ(pMine->GetEquipID(), 16);
  EXPECT_FLOAT_EQ(pMine->GetArmRadius(), 30.0f);
  EXPECT_EQ(pMine->GetTriggerMask(), MinePayload::kMineTriggerMask);
  EXPECT_EQ(pMine->getTaskType(), TaskType_Mine);
  MinePayload* pTank = SpawnMine(PayloadEnum::kPayload_TankMine);
  ASSERT_NE(pTank, nullptr);
  EXPECT_TRUE(pTank->GetClass()->IsKindOf(&TankMinePayload::c_class));
  EXPECT_EQ(pTank->GetEquipID(), 76);
  EXPECT_EQ(pTank->GetTriggerMask(), TankMinePayload::kTankTriggerMask);
  EXPECT_EQ(pTank->GetMaskId(), 31);
  EXPECT_TRUE(PayloadMan::IsKindBuilt(PayloadEnum::kPayload_Mine));
  EXPECT_TRUE(PayloadMan::IsKindBuilt(PayloadEnum::kPayload_TankMine));
  EXPECT_FALSE(m_pWorld->Reported("XSUCCEEDED"));
}

TEST_F(MinePayloadTest, ArmingAtTheDropOrAfterTheDelay) {
  struct Case {
    const char* pszWhat;
    float fDelay;
    int32_t iPlacedID;
    uint32_t uArmAtOnce;
    bool bArmedAtDrop;
  };
  // Each of the last three rows has one reason to arm at the drop: no delay, a placed id other
  // than -1, or a nonzero flag word. The first row has none of them and must wait.
  const Case kCases[] = {
      {"creature's mine with a delay", 2.0f, -1, 0, false},
      {"delay 0 arms on the drop tick", 0.0f, -1, 0, true},
      {"laid by the match", 2.0f, 3, 0, true},
      {"arm-at-once flag", 2.0f, -1, 0x01000000u, true},
  };
  for (const Case& c : kCases) {
    // The free payload is fetched before the drop so that its arm delay can be tuned. The drop
    // must then pick this same object, which the ASSERT_EQ below checks; otherwise the tuning
    // would sit on a different mine.
    MinePayload* p = static_cast<MinePayload*>(m_pWorld->m_pMan->FindFreePayload(PayloadEnum::kPayload_Mine));
    ASSERT_NE(p, nullptr);
    p->SetTuning(30.0f, 40.0f, c.fDelay);
    const float afPosVel[4] = {100.0f, 30.0f, 0.0f, 0.0f};
    PayloadDrop drop(PayloadEnum::kPayload_Mine, afPosVel, -1);
    drop.m_PlacedObjectID = c.iPlacedID;
    drop.m_ArmAtOnceWord = c.uArmAtOnce;
    ASSERT_EQ(m_pWorld->SpawnDrop(drop), p) << c.pszWhat;
    EXPECT_EQ(p->GetMineBlock().m_Armed != 0, c.bArmedAtDrop) << c.pszWhat;
    if (!c.bArmedAtDrop) {
      // Two seconds at 60 ticks a second are 120 ticks. After 119 the mine is still unarmed, and
      // after 121 it must be armed, which leaves one tick for rounding in the countdown.
      m_pWorld->Tick(119);
      EXPECT_EQ(p->GetMineBlock().m_Armed, 0) << c.pszWhat;
      m_pWorld->Tick(2);
      EXPECT_EQ(p->GetMineBlock().m_Armed, 1) << c.pszWhat;
    }
    p->RemoveFromPlay();
    m_pWorld->Tick();
  }
}

TEST_F(MinePayloadTest, AMineThatKeepsMovingNeverArms) {
  MinePayload* p = SpawnMine(PayloadEnum::kPayload_Mine, false);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->GetMineBlock().m_Armed, 0);
  // Ten seconds of ticks, with the speed set again before each one so that the mine is never found
  // at rest. The countdown runs out meanwhile, but arming also needs the mine to lie still.
  for (int i = 0; i < 600; ++i) {
    p->SetVelocityXY(12.0f, 0.0f);
    m_pWorld->Tick();
  }
  EXPECT_EQ(p->GetMineBlock().m_Armed, 0);
  EXPECT_LE(p->GetMineBlock().m_ArmCountdown, 0.0f);
  p->SetVelocityXY(0.0f, 0.0f);
  m_pWorld->Tick();
  // The delay was already used up while moving, so the first tick at rest arms the mine without
  // starting a new countdown.
  EXPECT_EQ(p->GetMineBlock().m_Armed, 1);
}

TEST_F(MinePayloadTest, AFuseOfNoSecondsExplodesOnTheTickAfterLighting) {
  SetFuse(0, false);
  MinePayload* p = SpawnMine();
  // Ten units from the mine, well inside its arm radius of 30.
  m_pWorld->AddEntity(TaskType_Zarn, 110.0f, 30.0f);
  m_pWorld->Tick();
  EXPECT_EQ(p->GetMineBlock().m_FuseLit, 1);
  EXPECT_TRUE(p->IsInPlay(false, false));
  EXPECT_EQ(m_pWorld->m_pExplosions->GetCount(), 0u);
  // Lighting and burning happen on separate ticks. Even with a fuse of 0 seconds the mine is still
  // in play on the tick that lights it and goes off on the next.
  m_pWorld->Tick();
  EXPECT_FALSE(p->IsInPlay(false, false));
  ASSERT_EQ(m_pWorld->m_pExplosions->GetCount(), 1u);
  EXPECT_EQ(m_pWorld->m_pExplosions->GetEntry(0).m_Desc.m_Cause, PayloadEnum::kPayload_Mine);
}

TEST_F(MinePayloadTest, NobodyNearLeavesTheMineUnlitAndTheFuseDoesNotBurnInTheSea) {
  SetFuse(1, false);
  MinePayload* p = SpawnMine();
  physics_world_test::WorldTestEntity* pZarn = m_pWorld->AddEntity(TaskType_Zarn, 300.0f, 30.0f);
  m_pWorld->Tick(30);
  EXPECT_EQ(p->GetMineBlock().m_FuseLit, 0);
  // From 200 units away to 20, which is inside the arm radius of 30, so the next tick lights the
  // fuse.
  MoveTo(pZarn, 120.0f, 30.0f);
  m_pWorld->Tick();
  ASSERT_EQ(p->GetMineBlock().m_FuseLit, 1);
  p->SetInSea(true);
  // 180 ticks are three times the one-second fuse, so a fuse that still burned in the sea would
  // have gone off long before the checks.
  m_pWorld->Tick(180);
  EXPECT_TRUE(p->IsInPlay(false, false));
  EXPECT_EQ(p->GetMineBlock().m_EnteredSea, 1);
  EXPECT_TRUE(p->IsDrowning());
  EXPECT_EQ(static_cast<uint32_t>(p->GetCollisionTypeMask()), MinePayload::kOceanOnly);
  EXPECT_EQ(m_pWorld->m_pExplosions->GetCount(), 0u);
}

TEST_F(MinePayloadTest, ADudFizzlesWithSomeoneNearAndExplodesWithNobodyThere) {
  // Both runs lay a dud, and only the creature's place when the fuse runs out differs. At 10 units
  // the dud fizzles; moved to 300 units away after lighting, it leaves nobody in reach and the
  // mine explodes.
  for (const bool bStay : {true, false}) {
    SetFuse(1, true);
    MinePayload* p = SpawnMine(PayloadEnum::kPayload_Mine, true, 1);
    physics_world_test::WorldTestEntity* pZarn = m_pWorld->AddEntity(TaskType_Zarn, 110.0f, 30.0f);
    m_pWorld->Tick();
    ASSERT_EQ(p->GetMineBlock().m_FuseLit, 1);
    if (!bStay) MoveTo(pZarn, 400.0f, 30.0f);
    // 70 ticks carry the fuse past its 60 ticks, whichever way it ends.
    m_pWorld->Tick(70);
    if (bStay) {
      EXPECT_TRUE(p->IsInPlay(false, false));
      EXPECT_EQ(p->GetMineBlock().m_Active, 0);
      EXPECT_EQ(p->GetMineBlock().m_FuseLit, 0);
      EXPECT_EQ(p->GetMineBlock().m_DudShown, 1);
      // Walking past it later does nothing.
      MoveTo(pZarn, 400.0f, 30.0f);
      // The creature leaves for some ticks and comes back to 5 units, so the mine sees a new
      // approach. Having gone inactive, it must not light a second time.
      m_pWorld->Tick(10);
      MoveTo(pZarn, 105.0f, 30.0f);
      m_pWorld->Tick(200);
      EXPECT_TRUE(p->IsInPlay(false, false));
      EXPECT_EQ(p->GetMineBlock().m_FuseLit, 0);
      EXPECT_EQ(m_pWorld->m_pExplosions->GetCount(), 0u);
      pZarn->RemoveFromPlay();
      p->RemoveFromPlay();
    } else {
      EXPECT_FALSE(p->IsInPlay(false, false));
      // Exactly one, because the dud of the first run added no explosion to the same world.
      EXPECT_EQ(m_pWorld->m_pExplosions->GetCount(), 1u);
    }
    m_pWorld->Tick();
  }
}

TEST_F(MinePayloadTest, TankMinesAnswerOnlyOccupiedVehiclesAndEmptyVehiclesSetOffNeither) {
  SetFuse(3, false);
  vehicletest::RegisterVehicleClasses();
  m_pVehicles = new VehicleMan;
  m_pWorld->m_pRoot->AddChild(m_pVehicles.Get());
  MinePayload* pMine = SpawnMine(PayloadEnum::kPayload_Mine);
  MinePayload* pTank = SpawnMine(PayloadEnum::kPayload_TankMine);
  // Both mines share one spot, so a difference in their answers comes from their kinds and not
  // from distance.
  MoveTo(pTank, 100.0f, 30.0f);
  // A tank of the pool beside the mines (world y is the legacy y negated).
  BaseVehicle* pVehicle = m_pVehicles->FindVehicleOfKind(kVehicle_Tank, false);
  ASSERT_NE(pVehicle, nullptr);
  // World (115, -30) is legacy (115, 30), 15 units to the right of both mines.
  pVehicle->SetUpVehicle({115.0f, -30.0f}, BaseVehicle::kFacing_Right, 0, 0);
  pVehicle->SetSettling(false);
  PhysicsEntity* pPart = pVehicle->GetPart(0);
  ASSERT_NE(pPart, nullptr);
  // An empty vehicle sets off neither kind.
  EXPECT_EQ(pMine->FindTriggerEntity(pMine->GetArmRadius()), nullptr);
  EXPECT_EQ(pTank->FindTriggerEntity(pTank->GetArmRadius()), nullptr);
  // A creature on foot sets off only the plain mine.
  physics_world_test::WorldTestEntity* pZarn = m_pWorld->AddEntity(TaskType_Zarn, 90.0f, 30.0f);
  EXPECT_EQ(pMine->FindTriggerEntity(pMine->GetArmRadius()), pZarn);
  EXPECT_EQ(pTank->FindTriggerEntity(pTank->GetArmRadius()), nullptr);
  pZarn->RemoveFromPlay();
  // Occupying the vehicle is the one change since the first check, and now both kinds answer. The
  // trigger entity is the vehicle's part 0, not the vehicle object itself.
  pVehicle->SetOccupant(2);
  EXPECT_EQ(pMine->FindTriggerEntity(pMine->GetArmRadius()), pPart);
  EXPECT_EQ(pTank->FindTriggerEntity(pTank->GetArmRadius()), pPart);
  m_pWorld->Tick();
  EXPECT_EQ(pTank->GetMineBlock().m_FuseLit, 1);
  // For the AI: a creature on foot would not light the tank mine.
  EXPECT_FALSE(pTank->WouldTrigger(pZarn, {100.0f, -30.0f}));
  // The position passed in decides, not where the creature stands: it has left play, yet it would
  // trigger the mine at x 100 and not at x 300, 200 units off.
  EXPECT_TRUE(pMine->WouldTrigger(pZarn, {100.0f, -30.0f}));
  EXPECT_FALSE(pMine->WouldTrigger(pZarn, {300.0f, -30.0f}));
}

TEST_F(MinePayloadTest, ARestingMineTurnsBackUprightAfterFoldingItsTurns) {
  // Rotation is measured in whole turns and folded to the nearest upright first: 1.7 loses two
  // turns and becomes -0.3, -0.8 gains one and becomes 0.2. The mine then takes the short way back
  // instead of unwinding every turn.
  const struct {
    float fStart, fFolded;
  } kCases[] = {{0.5f, 0.5f}, {1.7f, -0.3f}, {-0.8f, 0.2f}, {0.1f, 0.1f}};
  // The factor is about 0.9333, so a rotation folded to -0.3 is expected at -0.28 after one tick.
  const float k = 1.0f - 4.0f / 60.0f;  // "MineUprightSpeed" 4 for one tick
  MinePayload* p = SpawnMine();
  for (const auto& c : kCases) {
    p->SetRotation(c.fStart);
    m_pWorld->Tick();
    EXPECT_NEAR(p->GetRotation(), c.fFolded * k, 1e-5f) << c.fStart;
  }
}

TEST_F(MinePayloadTest, ARestoredBlockIsCheckedAndABadOneRefusedWhole) {
  MinePayload* p = SpawnMine();
  // The saved bytes begin with the MineBlock, so offsetof on that struct can be used to index them
  // directly.
  std::vector<uint8_t> saved(p->GetDataSize());
  ASSERT_EQ(p->SaveData(saved.data()), saved.size());
  const MinePayload::MineBlock before = p->GetMineBlock();
  struct Bad {
    size_t uAt;
    uint8_t uValue;
  };
  // The first two rows put values other than 0 and 1 into flag bytes, and the third an interest
  // that is out of range. The last sets the field's fourth byte, the top one of a four-byte value
  // on a little-endian machine, which pushes the interest far out of range.
  const Bad kBad[] = {{offsetof(MinePayload::MineBlock, m_Active), 2},
                      {offsetof(MinePayload::MineBlock, m_FuseLit), 7},
                      {offsetof(MinePayload::MineBlock, m_CurrentInterest), 13},
                      {offsetof(MinePayload::MineBlock, m_CurrentInterest) + 3, 0x80}};
  for (const Bad& b : kBad) {
    std::vector<uint8_t> block = saved;
    block[offsetof(MinePayload::MineBlock, m_Armed)] = 0;  // a change that must not land
    block[b.uAt] = b.uValue;
    m_pWorld->ClearReports();
    p->RestoreData(block.data());
    EXPECT_TRUE(m_pWorld->Reported("restored MinePayload block refused")) << b.uAt;
    // The whole block is compared, so a restore that copied the changed m_Armed before finding the
    // bad byte would show up here.
    EXPECT_EQ(std::memcmp(&before, &p->GetMineBlock(), sizeof(before)), 0) << b.uAt;
  }
  // The same change to m_Armed without a bad byte is accepted, which shows that the refusals above
  // came from the bad bytes and not from this edit.
  std::vector<uint8_t> good = saved;
  good[offsetof(MinePayload::MineBlock, m_Armed)] = 0;
  p->RestoreData(good.data());
  EXPECT_EQ(p->GetMineBlock().m_Armed, 0);
}

}  // namespace

namespace {

// What the AI's hazard map asks of the pools: the arming reach of the mine
// kinds and the sentry guns' sight, and the reach and strength of a kind's
// explosion.
TEST(PayloadManQueries, TheMineAndSentryKindsAnswerTheirArmedRadiiAndOtherEquipmentIsRefused) {
  PayloadTestWorld world;
  PayloadMan& man = *world.m_pMan;
  // Pooled payloads can be asked for their tuning without being dropped, since it is already there
  // once the world is built.
  auto* pMine = static_cast<MinePayload*>(man.GetFirstOfKind(PayloadEnum::kPayload_Mine));
  auto* pTank = static_cast<MinePayload*>(man.GetFirstOfKind(PayloadEnum::kPayload_TankMine));
  auto* pGun = static_cast<SentryGunPayload*>(man.GetFirstOfKind(PayloadEnum::kPayload_SentryGun));
  auto* pLite = static_cast<SentryGunPayload*>(man.GetFirstOfKind(PayloadEnum::kPayload_SentryGunLite));
  ASSERT_NE(pMine, nullptr);
  ASSERT_NE(pTank, nullptr);
  ASSERT_NE(pGun, nullptr);
  ASSERT_NE(pLite, nullptr);
  ASSERT_TRUE(pGun->GetClass()->IsKindOf(&SentryGunPayload::c_class));
  ASSERT_TRUE(pLite->GetClass()->IsKindOf(&SentryGunLitePayload::c_class));
  EXPECT_EQ(pGun->GetEquipID(), EquipEnum::kEquip_SentryGun);
  EXPECT_EQ(pLite->GetEquipID(), EquipEnum::kEquip_SentryGunLite);
  ASSERT_GT(pMine->GetArmRadius(), 0.0f);
  // Each kind reads its own equipment's sight.
  EXPECT_FLOAT_EQ(pGun->GetArmedRadius(), 400.0f);
  EXPECT_FLOAT_EQ(pLite->GetArmedRadius(), 300.0f);
  world.ClearReports();
  // Compared exactly, because the manager should pass on the payload's own number. Mines give it
  // as their arm radius and sentry guns as their sight.
  EXPECT_EQ(man.GetArmedRadius(EquipEnum::kEquip_Mine), pMine->GetArmRadius());
  EXPECT_EQ(man.GetArmedRadius(EquipEnum::kEquip_TankMine), pTank->GetArmRadius());
  EXPECT_EQ(man.GetArmedRadius(EquipEnum::kEquip_SentryGun), pGun->GetArmedRadius());
  EXPECT_EQ(man.GetArmedRadius(EquipEnum::kEquip_SentryGunLite), pLite->GetArmedRadius());
  EXPECT_FALSE(world.Reported("GetArmedRadius"));
  // The largest of the four radii. The full gun's 400 already exceeds the lite gun's 300.
  EXPECT_EQ(man.GetMaxArmedRadius(), std::max({pMine->GetArmRadius(), pTank->GetArmRadius(), pGun->GetArmedRadius(),
                                               pLite->GetArmedRadius()}));
  EXPECT_FALSE(world.Reported("m_fMaxArmedRadius"));
  // Refused equipment gets the largest finite float along with the report, not 0, so a caller that
  // compares distances with it would find everything in reach.
  EXPECT_EQ(man.GetArmedRadius(EquipEnum::kEquip_Bazooka), 3.4028235e38f);
  EXPECT_TRUE(world.Reported("Invalid equip passed to PayloadMan::GetArmedRadius"));
}

TEST(PayloadManQueries, ExplosionReachAndShockDamageComeFromTheKindsFirstPooledPayload) {
  PayloadTestWorld world;
  PayloadMan& man = *world.m_pMan;
  struct Case {
    int32_t iEquip;
    int32_t iKind;
  };
  const Case kCases[] = {{EquipEnum::kEquip_Grenade, PayloadEnum::kPayload_Grenade},
                         {EquipEnum::kEquip_Mine, PayloadEnum::kPayload_Mine},
                         {EquipEnum::kEquip_Dynamite, PayloadEnum::kPayload_Dynamite}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.iEquip);
    BasePayload* p = man.GetFirstOfKind(c.iKind);
    ASSERT_NE(p, nullptr);
    const ExplosionDesc& e = p->GetExplosion();
    ASSERT_GT(e.m_ShockDamageMax, 0.0f);
    // The reach is the larger of the shock and push ranges: with a shock range of 50 and a push
    // range of 75 it would be 75, even though shock damage ends sooner.
    EXPECT_EQ(man.GetExplosionRange(c.iEquip), std::max(e.m_ShockRangeMax, e.m_PushRangeMax));
    EXPECT_EQ(man.GetMaxShockDamage(c.iEquip), e.m_ShockDamageMax);
  }
  // Equipment without a payload of its own has no explosion to ask about.
  EXPECT_EQ(man.GetExplosionRange(EquipEnum::kEquip_Nothing), 0.0f);
  EXPECT_EQ(man.GetMaxShockDamage(EquipEnum::kEquip_Nothing), 0.0f);
}

}  // namespace
