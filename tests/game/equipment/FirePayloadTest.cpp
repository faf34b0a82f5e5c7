// Flames: the pools and their random sets, ageing only on the ground, land
// burns (at once on the ground, held until the next land contact in the
// air), area burns of one entity at a time after the harmless period,
// contact burns that do not wait, going out in the sea, restored blocks,
// and the flame manager's groups and fire sounds.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "PayloadTestWorld.h"
#include "game/audio/BaseSound.h"
#include "game/effects/FlameMan.h"
#include "game/equipment/EquipData.h"
#include "game/equipment/FirePayload.h"
#include "game/equipment/FlameThrowerPayload.h"
#include "game/equipment/OilFirePayload.h"
#include "game/equipment/StaticFlameThrowerPayload.h"
#include "game/equipment/PayloadEnum.h"
#include "game/world/EntityBoxTable.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/Qebmo.h"

namespace {

using payload_test_world::PayloadTestWorld;

void FirePayloadTestRegister() {
  QebClass* const kClasses[] = {&FlameMan::c_class, &BaseSound::c_class};
  for (QebClass* p : kClasses)
    if (Qebmo::GetInstance()->FindClass(*p->GetClassId()) == nullptr) Qebmo::GetInstance()->RegisterClass(p);
}

class FirePayloadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FirePayloadTestRegister();
    m_pWorld = std::make_unique<PayloadTestWorld>();
  }
  void TearDown() override { m_pWorld.reset(); }
  // A fresh world for the next case of a table (the old one goes first:
  // the managers are single instances).
  void Renew() {
    m_pWorld.reset();
    m_pWorld = std::make_unique<PayloadTestWorld>();
  }

  static FirePayload::Tuning Tuned(float fLifetime, float fHarmless) {
    FirePayload::Tuning t{};
    t.m_DriftMin = 0.0f;
    t.m_DriftMax = 0.0f;
    t.m_DamageDelayMin = t.m_DamageDelayMax = 0.5f;
    t.m_BurnPeriodFactor = 1.0f;
    t.m_BurnRadius[0] = 6;
    t.m_BurnRadius[1] = 5;
    t.m_BurnRadius[2] = 4;
    t.m_BurnRadius[3] = 3;
    t.m_LifetimeMin = t.m_LifetimeMax = fLifetime;
    t.m_HarmlessPeriod = fHarmless;
    return t;
  }
  FirePayload* SpawnFlame(const FirePayload::Tuning& t, float x, float y,
                          int32_t iKind = PayloadEnum::kPayload_FlameThrower) {
    auto* p = static_cast<FirePayload*>(m_pWorld->m_pMan->FindFreePayload(iKind));
    if (p == nullptr) return nullptr;
    p->SetTuning(t);
    return static_cast<FirePayload*>(m_pWorld->Spawn(iKind, x, y));
  }
  // A piece of land right under a legacy point (the flame stands on it).
  void AddGroundUnder(float x, float y) { m_pWorld->AddEntity(TaskType_Land, x, y + 9.0f); }
  const std::vector<LandDamageEvent>& LandQueue() const {
    return m_pWorld->m_pExplosions->GetLandDamageQueue();
  }

  std::unique_ptr<PayloadTestWorld> m_pWorld;
};

TEST_F(FirePayloadTest, TheFlamePoolsAreRegisteredWithTheirRandomSets) {
  FlameMan* pFlames = FlameMan::GetInstance();
  ASSERT_NE(pFlames, nullptr);
  EXPECT_EQ(pFlames->GetNumFlames(), FlameMan::kFlameMax);  // flame thrower, oil and the static gun's flames
  const QebScript::Datum* pOil = EquipData::GetDatum(47);
  ASSERT_NE(pOil, nullptr);
  struct Case {
    int32_t iKind;
    uint32_t uIndex;
    uint32_t uSet;
  };
  for (const Case& c :
       {Case{PayloadEnum::kPayload_FlameThrower, 0, 0}, Case{PayloadEnum::kPayload_FlameThrower, 5, 5},
        Case{PayloadEnum::kPayload_OilFire, 0, 0}, Case{PayloadEnum::kPayload_OilFire, 63, 63},
        Case{PayloadEnum::kPayload_StaticFlameThrower, 0, 0},
        Case{PayloadEnum::kPayload_StaticFlameThrower, 63, 63}}) {
    auto* p = static_cast<FirePayload*>(m_pWorld->m_pMan->GetPayloadByHandle(
        static_cast<uint32_t>(c.iKind) * PayloadMan::kMaxPerPool + c.uIndex));
    ASSERT_NE(p, nullptr);
    for (uint32_t i = 0; i < FirePayload::kNumRandoms; ++i) {
      float fExpected = -1.0f;
      const std::string strKey = "RandomNumbers.r" + std::to_string(c.uSet * 16 + i);
      ASSERT_TRUE(p->GetNumberParam(strKey.c_str(), fExpected));
      EXPECT_FLOAT_EQ(p->GetFireBlock().m_Randoms[i], fExpected) << c.iKind << " " << c.uIndex << " r" << i;
    }
  }
  auto* pThrower = m_pWorld->m_pMan->FindFreePayload(PayloadEnum::kPayload_FlameThrower);
  auto* pOilFire = m_pWorld->m_pMan->FindFreePayload(PayloadEnum::kPayload_OilFire);
  EXPECT_TRUE(pThrower->GetClass()->IsKindOf(&FlameThrowerPayload::c_class));
  EXPECT_TRUE(pOilFire->GetClass()->IsKindOf(&OilFirePayload::c_class));
  auto* pStatic = m_pWorld->m_pMan->FindFreePayload(PayloadEnum::kPayload_StaticFlameThrower);
  ASSERT_NE(pStatic, nullptr);
  EXPECT_TRUE(pStatic->GetClass()->IsKindOf(&StaticFlameThrowerPayload::c_class));
  EXPECT_EQ(pThrower->GetEquipID(), 40);
  EXPECT_EQ(pOilFire->GetEquipID(), 47);
  EXPECT_EQ(pStatic->GetEquipID(), 123);
  EXPECT_EQ(pStatic->getTaskType(), TaskType_Flames);
  EXPECT_EQ(pThrower->getTaskType(), TaskType_Flames);
  EXPECT_EQ(pOilFire->getTaskType(), TaskType_BarrelFlames);
  EXPECT_FALSE(m_pWorld->Reported("Over the fire limit!"));
}

TEST_F(FirePayloadTest, TheRandomSetIsWalkedCyclicallyFromItsSecondNumber) {
  auto* p = static_cast<FirePayload*>(m_pWorld->m_pMan->FindFreePayload(PayloadEnum::kPayload_FlameThrower));
  float afSet[16];
  for (int i = 0; i < 16; ++i) afSet[i] = static_cast<float>(i) / 16.0f;
  p->SetRandomSet(afSet);
  p->Initialize();
  for (int i = 1; i <= 32; ++i) EXPECT_FLOAT_EQ(p->GetNextRandom(), afSet[i % 16]) << i;
}

TEST_F(FirePayloadTest, AnAirborneFlameNeverAgesAndOneOnTheGroundDiesAfterItsLifetime) {
  FirePayload* pAir = SpawnFlame(Tuned(1.0f, 0.0f), 100.0f, 30.0f);
  ASSERT_NE(pAir, nullptr);
  m_pWorld->Tick(90);
  EXPECT_TRUE(pAir->IsInPlay(false, false));
  EXPECT_FLOAT_EQ(pAir->GetFireBlock().m_Life, 1.0f);

  AddGroundUnder(300.0f, 30.0f);
  FirePayload* pGround = SpawnFlame(Tuned(1.0f, 0.0f), 300.0f, 30.0f);
  ASSERT_NE(pGround, nullptr);
  m_pWorld->Tick(30);
  EXPECT_NEAR(pGround->GetFireBlock().m_Life, 0.5f, 1e-4f);
  EXPECT_EQ(pGround->GetFireBlock().m_BurnStage, 1);
  int iTicks = 30;
  while (pGround->IsInPlay(false, false) && iTicks < 100) {
    m_pWorld->Tick();
    ++iTicks;
  }
  EXPECT_NEAR(iTicks, 60, 1);  // a lifetime of one second, to rounding
}

TEST_F(FirePayloadTest, ABurnDueOnTheGroundCutsTheLandAtOnceWithTwiceTheBandRadius) {
  physics_world_test::WorldTestEntity* pLand = m_pWorld->AddEntity(TaskType_Land, 300.0f, 39.0f);
  FirePayload* p = SpawnFlame(Tuned(10.0f, 0.0f), 300.0f, 30.0f);
  ASSERT_NE(p, nullptr);
  // Landing burns the pending burn of the drop.
  p->Collide(pLand, 3);
  m_pWorld->Tick();
  ASSERT_EQ(LandQueue().size(), 1u);
  EXPECT_EQ(LandQueue().front().m_Radius, 12u);  // band 1 at life 0.75 or more: 2 x 6
  EXPECT_EQ(LandQueue().front().m_Strength, 0u);
  EXPECT_EQ(LandQueue().front().m_X, 300);
  // The next burn falls due 1 / life seconds on, and on the ground it cuts
  // at once, without another contact.
  int iTicks = 0;
  do {
    m_pWorld->Tick();
    ++iTicks;
  } while (LandQueue().empty() && iTicks < 200);
  EXPECT_NEAR(iTicks, 61, 2);
  EXPECT_EQ(p->GetFireBlock().m_Flags & FirePayload::kFlag_BurnPending, 0);  // nothing held for a contact
}

TEST_F(FirePayloadTest, ABurnDueInTheAirWaitsForTheNextLandContact) {
  FirePayload* p = SpawnFlame(Tuned(10.0f, 0.0f), 100.0f, 30.0f);
  ASSERT_NE(p, nullptr);
  // Airborne: the pending burn of the drop stays pending, nothing is cut.
  m_pWorld->Tick(120);
  EXPECT_TRUE(LandQueue().empty());
  EXPECT_NE(p->GetFireBlock().m_Flags & FirePayload::kFlag_BurnPending, 0);
  physics_world_test::WorldTestEntity* pLand = m_pWorld->AddEntity(TaskType_Land, 100.0f, 39.0f);
  p->Collide(pLand, 3);
  EXPECT_NE(p->GetFireBlock().m_Flags & FirePayload::kFlag_LandContact, 0);
  m_pWorld->Tick();
  ASSERT_EQ(LandQueue().size(), 1u);
  EXPECT_EQ(p->GetFireBlock().m_Flags & FirePayload::kFlag_LandContact, 0);
}

TEST_F(FirePayloadTest, AreaBurnsWaitForTheHarmlessPeriodAndBurnOneEntityAtATime) {
  AddGroundUnder(300.0f, 30.0f);
  physics_world_test::WorldTestEntity* pFirst = m_pWorld->AddEntity(TaskType_Zarn, 304.0f, 30.0f);
  physics_world_test::WorldTestEntity* pSecond = m_pWorld->AddEntity(TaskType_Zarn, 296.0f, 30.0f);
  FirePayload* p = SpawnFlame(Tuned(10.0f, 0.5f), 300.0f, 30.0f);
  ASSERT_NE(p, nullptr);
  m_pWorld->Tick(29);
  EXPECT_EQ(pFirst->GetPendingDamage(0) + pSecond->GetPendingDamage(0), 0);
  m_pWorld->Tick(2);
  // The first entity of the physics manager's order is burned, alone.
  EXPECT_GT(pFirst->GetPendingDamage(0), 0);
  EXPECT_EQ(pSecond->GetPendingDamage(0), 0);
  // Then the damage delay (0.5 s) runs before the next burn.
  EXPECT_GT(p->GetFireBlock().m_DamageDelayTimer, 0.45f);
}

// The flames share one copy of the affected entities' boxes within a tick.
// Whatever changes between two flames' scans of the same tick (an entity
// moved, retyped, newly registered or restored into reach) is seen by the
// second: it burns what a walk of the whole table would burn.
TEST_F(FirePayloadTest, AnAreaBurnSeesEveryChangeMadeSinceTheLastFlamesScan) {
  using physics_world_test::WorldTestEntity;
  enum Change { kMove, kRetype, kRegister, kRestore };
  struct Case {
    const char* pszName;
    Change eChange;
    int32_t iType;  // of the entity at first
    float x;        // where it stands at first
  };
  const Case kCases[] = {
      {"moved into reach", kMove, TaskType_Zarn, 400.0f},
      {"retyped into the set", kRetype, TaskType_Gravestone, 304.0f},
      {"registered in reach", kRegister, TaskType_Gravestone, 400.0f},
      {"restored into reach", kRestore, TaskType_Zarn, 400.0f},
  };
  for (const Case& c : kCases) {
    Renew();
    AddGroundUnder(300.0f, 30.0f);
    WorldTestEntity* pEntity = m_pWorld->AddEntity(c.iType, c.x, 30.0f);
    // For the restore: a block of the entity standing in reach.
    std::vector<uint8_t> near(pEntity->GetDataSize());
    pEntity->SetLegacyPositionXY(304.0f, 30.0f);
    pEntity->SaveLastMotion();
    pEntity->SaveData(near.data());
    pEntity->SetLegacyPositionXY(c.x, 30.0f);
    pEntity->SaveLastMotion();
    FirePayload* pFirst = SpawnFlame(Tuned(10.0f, 0.0f), 300.0f, 30.0f);
    FirePayload* pSecond = SpawnFlame(Tuned(10.0f, 0.0f), 300.0f, 30.0f);
    ASSERT_NE(pSecond, nullptr) << c.pszName;
    m_pWorld->Tick();  // both flames land and scan; nobody in reach
    ASSERT_EQ(pEntity->GetPendingDamage(0), 0) << c.pszName;
    // The next tick's scans, by hand, with the change between them.
    const float t = m_pWorld->m_fTime + TaskMan::kLogicStep;
    pFirst->LogicUpdate(t);
    const EntityBoxTable& table = m_pWorld->m_pPhysics->Man().GetBoxTable(FirePayload::kAffectedSet);
    const uint32_t uBuilds = table.GetBuildCount();
    ASSERT_EQ(pEntity->GetPendingDamage(0), 0) << c.pszName;
    switch (c.eChange) {
      case kMove:
        pEntity->SetLegacyPositionXY(304.0f, 30.0f);
        pEntity->SaveLastMotion();
        break;
      case kRetype:
        m_pWorld->m_pPhysics->Man().ChangeTaskType(pEntity, TaskType_Zarn);
        break;
      case kRegister:
        pEntity = m_pWorld->AddEntity(TaskType_Zarn, 304.0f, 30.0f);
        break;
      case kRestore:
        pEntity->RestoreData(near.data());
        break;
    }
    pSecond->LogicUpdate(t);
    EXPECT_GT(pEntity->GetPendingDamage(0), 0) << c.pszName;
    EXPECT_GT(table.GetBuildCount(), uBuilds) << c.pszName;
    EXPECT_FALSE(m_pWorld->Reported("refused")) << c.pszName;
  }
}

// Nothing that concerns the affected entities changed: the second flame's
// scan reads the first one's copy, and a new tick makes a new one.
TEST_F(FirePayloadTest, FlamesOfOneTickShareOneCopyOfTheBoxesAndANewTickMakesAnother) {
  AddGroundUnder(300.0f, 30.0f);
  m_pWorld->AddEntity(TaskType_Zarn, 400.0f, 30.0f);
  std::vector<FirePayload*> flames;
  for (int i = 0; i < 3; ++i) flames.push_back(SpawnFlame(Tuned(10.0f, 0.0f), 300.0f, 30.0f));
  ASSERT_NE(flames.back(), nullptr);
  m_pWorld->Tick();
  const float t = m_pWorld->m_fTime + TaskMan::kLogicStep;
  flames[0]->LogicUpdate(t);
  const EntityBoxTable& table = m_pWorld->m_pPhysics->Man().GetBoxTable(FirePayload::kAffectedSet);
  const uint32_t uBuilds = table.GetBuildCount();
  // Flames move (they are not among the affected types): still one copy.
  flames[1]->SetLegacyPositionXY(301.0f, 30.0f);
  flames[1]->SaveLastMotion();
  flames[1]->LogicUpdate(t);
  flames[2]->LogicUpdate(t);
  EXPECT_EQ(table.GetBuildCount(), uBuilds);
  m_pWorld->Tick();
  EXPECT_GT(table.GetBuildCount(), uBuilds);
}

TEST_F(FirePayloadTest, EachLifeBandCutsTheLandWithTwiceItsRadiusTheLastBelowAQuarter) {
  struct Case {
    float fLife;
    uint32_t uRadius;  // the land hole: twice the band's radius (6, 5, 4, 3)
  };
  const Case kCases[] = {{0.9f, 12}, {0.6f, 10}, {0.3f, 8}, {0.2f, 6}, {0.05f, 6}};
  for (const Case& c : kCases) {
    Renew();
    AddGroundUnder(300.0f, 30.0f);
    // A long life: ageing in the tick is too small to change the band.
    FirePayload* p = SpawnFlame(Tuned(1000.0f, 100.0f), 300.0f, 30.0f);
    ASSERT_NE(p, nullptr);
    m_pWorld->Tick();
    // (The explosion manager empties its land queue each tick, first.)
    // The flame at that life, its burn falling due in the next tick.
    std::vector<uint8_t> block(p->GetDataSize());
    p->SaveData(block.data());
    FirePayload::FireBlock fire;
    std::memcpy(&fire, block.data(), sizeof(fire));
    fire.m_Life = c.fLife;
    fire.m_Flags = 0;
    fire.m_BurnTimer = 0.5f * TaskMan::kLogicStep;
    std::memcpy(block.data(), &fire, sizeof(fire));
    p->RestoreData(block.data());
    ASSERT_FALSE(m_pWorld->Reported("refused")) << c.fLife;
    m_pWorld->Tick();
    ASSERT_EQ(LandQueue().size(), 1u) << c.fLife;
    EXPECT_EQ(LandQueue().front().m_Radius, c.uRadius) << c.fLife;
    EXPECT_EQ(p->GetFireBlock().m_BurnStage, c.fLife >= 0.25f ? (c.fLife >= 0.5f ? (c.fLife >= 0.75f ? 0 : 1) : 2) : 3)
        << c.fLife;
  }
}

TEST_F(FirePayloadTest, CratesBurnWithoutBeingPushedAndOtherTypesNotAtAll) {
  struct Case {
    int32_t iType;
    bool bBurned;
  };
  const Case kCases[] = {
      {TaskType_Crate, true}, {TaskType_Vehicle, true}, {TaskType_Mine, false}, {TaskType_Gravestone, false}};
  for (const Case& c : kCases) {
    Renew();
    AddGroundUnder(300.0f, 30.0f);
    physics_world_test::WorldTestEntity* pEntity = m_pWorld->AddEntity(c.iType, 304.0f, 30.0f);
    pEntity->SetPushedByExplosions(true);
    FirePayload* p = SpawnFlame(Tuned(10.0f, 0.0f), 300.0f, 30.0f);
    ASSERT_NE(p, nullptr);
    m_pWorld->Tick();
    EXPECT_EQ(pEntity->GetPendingDamage(0) > 0, c.bBurned) << c.iType;
    const CollisionVec2 v = pEntity->GetVelocity();
    EXPECT_EQ(v.x, 0.0f) << c.iType;  // never pushed
  }
}

TEST_F(FirePayloadTest, AContactBurnDoesNotWaitForTheDamageDelay) {
  physics_world_test::WorldTestEntity* pZarn = m_pWorld->AddEntity(TaskType_Zarn, 110.0f, 30.0f);
  FirePayload* p = SpawnFlame(Tuned(10.0f, 5.0f), 100.0f, 30.0f);
  ASSERT_NE(p, nullptr);
  m_pWorld->Tick();
  EXPECT_EQ(pZarn->GetPendingDamage(0), 0);
  p->Collide(pZarn, 2);
  EXPECT_EQ(p->GetFireBlock().m_ContactEntity, pZarn->GetCollisionID(0));
  EXPECT_FLOAT_EQ(p->GetFireBlock().m_ContactDirection[0], -1.0f);
  m_pWorld->Tick();
  EXPECT_GT(pZarn->GetPendingDamage(0), 0);
  EXPECT_EQ(p->GetFireBlock().m_ContactEntity, -1);
  EXPECT_FLOAT_EQ(p->GetFireBlock().m_TimeSinceContact, 0.0f);
}

TEST_F(FirePayloadTest, AFlameInTheSeaGoesOut) {
  FirePayload* p = SpawnFlame(Tuned(10.0f, 0.0f), 100.0f, 30.0f);
  ASSERT_NE(p, nullptr);
  p->SetInSea(true);
  m_pWorld->Tick();
  EXPECT_FALSE(p->IsInPlay(false, false));
  EXPECT_EQ(p->GetFireBlock().m_Sinking, 1);
}

TEST_F(FirePayloadTest, BadLifetimeBoundsAreReportedAndPutRight) {
  FirePayload::Tuning t = Tuned(0.0f, 0.0f);
  FirePayload* p = SpawnFlame(t, 100.0f, 30.0f);
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(m_pWorld->Reported("FlameLifetimeSecs_Min > (1.0e-9f)"));
  EXPECT_TRUE(std::isfinite(p->GetFireBlock().m_LifeStep));
  EXPECT_FLOAT_EQ(p->GetFireBlock().m_LifeStep, 1.0f);
  t = Tuned(2.0f, 0.0f);
  t.m_LifetimeMax = 1.0f;
  m_pWorld->ClearReports();
  p = SpawnFlame(t, 200.0f, 30.0f);
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(m_pWorld->Reported("FlameLifetimeSecs_Max >= FlameLifetimeSecs_Min"));
  EXPECT_FLOAT_EQ(p->GetFireBlock().m_LifeStep, 1.0f / 120.0f);
}

TEST_F(FirePayloadTest, ARestoredBlockIsCheckedAndABadOneRefusedWhole) {
  FirePayload* p = SpawnFlame(Tuned(10.0f, 0.0f), 100.0f, 30.0f);
  ASSERT_NE(p, nullptr);
  m_pWorld->Tick(3);
  std::vector<uint8_t> good(p->GetDataSize());
  p->SaveData(good.data());
  const float fNaN = std::nanf("");
  struct Bad {
    uint32_t uAt;
    std::vector<uint8_t> bytes;
  };
  auto floatBytes = [](float f) {
    std::vector<uint8_t> b(4);
    std::memcpy(b.data(), &f, 4);
    return b;
  };
  auto intBytes = [](int32_t i) {
    std::vector<uint8_t> b(4);
    std::memcpy(b.data(), &i, 4);
    return b;
  };
  const Bad kBad[] = {
      {0, {0x04}},  // unknown flag
      {offsetof(FirePayload::FireBlock, m_Life), floatBytes(2.0f)},
      {offsetof(FirePayload::FireBlock, m_BurnTimer), floatBytes(fNaN)},
      {offsetof(FirePayload::FireBlock, m_BurnStage), intBytes(5)},
      {offsetof(FirePayload::FireBlock, m_RandomIndex), intBytes(16)},
      {offsetof(FirePayload::FireBlock, m_ContactEntity), intBytes(-2)},
      {offsetof(FirePayload::FireBlock, m_Sinking), {2}},
  };
  const FirePayload::FireBlock before = p->GetFireBlock();
  for (const Bad& b : kBad) {
    std::vector<uint8_t> bad = good;
    std::memcpy(bad.data() + b.uAt, b.bytes.data(), b.bytes.size());
    m_pWorld->ClearReports();
    p->RestoreData(bad.data());
    EXPECT_TRUE(m_pWorld->Reported("restored FirePayload block refused")) << b.uAt;
    EXPECT_EQ(std::memcmp(&p->GetFireBlock(), &before, sizeof(before)), 0) << b.uAt;
  }
  m_pWorld->ClearReports();
  p->RestoreData(good.data());
  EXPECT_FALSE(m_pWorld->Reported("refused"));
}

TEST_F(FirePayloadTest, AnExplodingOilBarrelSpraysBurningOil) {
  BasePayload* pBarrel = m_pWorld->Spawn(PayloadEnum::kPayload_OilBarrel, 100.0f, 30.0f);
  ASSERT_NE(pBarrel, nullptr);
  pBarrel->SpawnChainedPayloads(0.0f, pBarrel->GetLegacyPosition(), -1);
  uint32_t uBurning = 0;
  for (uint32_t i = 0; i < m_pWorld->m_pMan->GetPoolSize(PayloadEnum::kPayload_OilFire); ++i) {
    BasePayload* p =
        m_pWorld->m_pMan->GetPayloadByHandle(PayloadEnum::kPayload_OilFire * PayloadMan::kMaxPerPool + i);
    if (p != nullptr && p->IsInPlay(false, false)) ++uBurning;
  }
  EXPECT_EQ(uBurning, 6u);
  EXPECT_FALSE(m_pWorld->Reported("not built yet"));
}

// --- the flame manager ---

class FlameManTest : public FirePayloadTest {
 protected:
  // Burning flames at world points (legacy y is the world's negated).
  std::vector<FirePayload*> Burn(const std::vector<std::pair<float, float>>& points) {
    std::vector<FirePayload*> out;
    for (const auto& pt : points) out.push_back(SpawnFlame(Tuned(100.0f, 100.0f), pt.first, -pt.second));
    return out;
  }
  static const FlameMan& Man() { return *FlameMan::GetInstance(); }
};

TEST_F(FlameManTest, ASingleFlameMakesOneGroupWithItsSoundAboveIt) {
  auto flames = Burn({{100.0f, -30.0f}});
  ASSERT_NE(flames[0], nullptr);
  m_pWorld->Tick();
  const CollisionVec2 at = flames[0]->GetPosition();
  ASSERT_EQ(Man().GetGroupCount(), 1u);
  const FlameMan::FireGroup& g = Man().GetGroup(0);
  EXPECT_FLOAT_EQ(g.m_MinX, at.x - 1.0f);
  EXPECT_FLOAT_EQ(g.m_MaxX, at.x + 1.0f);
  EXPECT_FLOAT_EQ(g.m_MinY, at.y);
  EXPECT_FLOAT_EQ(g.m_MaxY, at.y + 4.0f);
  EXPECT_EQ(g.m_Count, 1);
  EXPECT_TRUE(g.m_bPlaying);
  BaseSound* pSound = Man().GetGroupSound(0);
  ASSERT_NE(pSound, nullptr);
  EXPECT_STREQ(pSound->GetSoundID(), "Zarns/Weapons/Fire");
  m_pWorld->Tick();  // the sound runs its queued operations in its own update
  EXPECT_TRUE(pSound->IsPlaying());
  EXPECT_FLOAT_EQ(pSound->GetData().m_Position.x, at.x);
  EXPECT_FLOAT_EQ(pSound->GetData().m_Position.y, at.y + 2.0f);
  EXPECT_STREQ(pSound->GetData().m_ParameterName, "Size");
  EXPECT_FLOAT_EQ(pSound->GetData().m_fParameterValue, 0.015625f);
}

TEST_F(FlameManTest, FlamesTwentyUnitsApartShareAGroupAndFartherOnesDoNot) {
  struct Case {
    float fGap;
    uint32_t uGroups;
  };
  for (const Case& c : {Case{20.0f, 1u}, Case{20.01f, 2u}}) {
    Renew();
    auto flames = Burn({{100.0f, -30.0f}, {100.0f + c.fGap, -30.0f}});
    m_pWorld->Tick();
    EXPECT_EQ(Man().GetGroupCount(), c.uGroups) << c.fGap;
    if (c.uGroups == 1) {
      EXPECT_EQ(Man().GetGroup(0).m_Count, 2);
      EXPECT_FLOAT_EQ(Man().GetGroup(0).m_MaxX, flames[1]->GetPosition().x);
    }
  }
}

// A chain of neighbours is one group whatever the slots' order: the first
// flame's neighbour pulls in the one beyond it, which lies in an earlier
// slot than the neighbour; a flame far off keeps its own group.
TEST_F(FlameManTest, AChainOfNeighboursInAnySlotOrderIsOneGroup) {
  auto flames = Burn({{100.0f, -30.0f}, {136.0f, -30.0f}, {118.0f, -30.0f}, {400.0f, -30.0f}, {154.0f, -30.0f}});
  m_pWorld->Tick();
  ASSERT_EQ(Man().GetGroupCount(), 2u);
  EXPECT_EQ(Man().GetGroup(0).m_Count, 4);
  EXPECT_FLOAT_EQ(Man().GetGroup(0).m_MinX, flames[0]->GetPosition().x - 1.0f);
  EXPECT_FLOAT_EQ(Man().GetGroup(0).m_MaxX, flames[4]->GetPosition().x);
  EXPECT_EQ(Man().GetGroup(1).m_Count, 1);
  for (size_t i : {0u, 1u, 2u, 4u}) EXPECT_EQ(flames[i]->GetFlameGroup(), 0) << i;
  EXPECT_EQ(flames[3]->GetFlameGroup(), 1);
}

TEST_F(FlameManTest, PastEightGroupsTheRestJoinTheLastWithoutMovingItsBox) {
  std::vector<std::pair<float, float>> points;
  for (int i = 0; i < 8; ++i) points.push_back({100.0f + 100.0f * static_cast<float>(i), -30.0f});
  // The ninth cluster: two flames 10 apart.
  points.push_back({950.0f, -30.0f});
  points.push_back({960.0f, -30.0f});
  auto flames = Burn(points);
  m_pWorld->Tick();
  ASSERT_EQ(Man().GetGroupCount(), 8u);
  const FlameMan::FireGroup& g7 = Man().GetGroup(7);
  // The ninth cluster's first flame joins without counting; the flame it
  // pulls in counts and stretches the box.
  EXPECT_EQ(g7.m_Count, 2);
  EXPECT_FLOAT_EQ(g7.m_MinX, flames[7]->GetPosition().x - 1.0f);
  EXPECT_FLOAT_EQ(g7.m_MaxX, flames[9]->GetPosition().x);
  EXPECT_EQ(flames[8]->GetFlameGroup(), 7);
  EXPECT_EQ(flames[9]->GetFlameGroup(), 7);
}

TEST_F(FlameManTest, AGroupThatGoesOutStopsItsSound) {
  auto flames = Burn({{100.0f, -30.0f}});
  m_pWorld->Tick(2);
  BaseSound* pSound = Man().GetGroupSound(0);
  ASSERT_TRUE(pSound->IsPlaying());
  flames[0]->RemoveFromPlay();
  m_pWorld->Tick(2);
  EXPECT_EQ(Man().GetGroupCount(), 0u);
  EXPECT_FALSE(Man().GetGroup(0).m_bPlaying);
  EXPECT_FALSE(pSound->IsPlaying());
}

}  // namespace
