// The crate manager: its pool and tweak file, the turn's random drop, crates
// placed by level data, who may collect a crate, vital crates, and the
// health and cog crates' contents.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/equipment/ExplosionDesc.h"
#include "game/match/BaseTurnStats.h"
#include "game/matchspec/MatchSpec.h"
#include "game/matchspec/MatchSpecDebug.h"
#include "game/teams/TeamLogic.h"
#include "game/vehicles/CogCrate.h"
#include "game/vehicles/CrateMan.h"
#include "game/vehicles/HealthCrate.h"
#include "game/vehicles/VehicleCrate.h"
#include "game/world/LandscapeCollisionMask.h"
#include "game/world/LandscapeMan.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/xapp/TaskManager.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebPtr.h"
#include "tests/game/vehicles/VehicleTestSupport.h"
#include "tests/game/world/PhysicsWorldTestSupport.h"
#include "tests/support/MatchSpecSetup.h"

namespace {

// Filled by position: crates per turn, then the chances of kinds 1 to 5 in the manager's order,
// then the craft value. {1, 25, 0, 0, 0, 0, 2} is one crate a turn, weapon crates alone, craft
// value 2.
struct CrateManTestChances {
  uint8_t uPerTurn, uWeapon, uUtility, uHealth, uCog, uVehicle;
  uint32_t uCraftValue = 1;
};

void CrateManTestSpec(const CrateManTestChances& c) {
  matchspec_test::OpenRepairedForEdit();
  MatchSpec::SetNumCratesPerTurn(c.uPerTurn);
  MatchSpec::SetCrateWeaponChance(c.uWeapon);
  MatchSpec::SetCrateUtilityChance(c.uUtility);
  MatchSpec::SetCrateHealthChance(c.uHealth);
  MatchSpec::SetCrateCogChance(c.uCog);
  MatchSpec::SetCrateVehicleChance(c.uVehicle);
  MatchSpec::SetCraftValue(c.uCraftValue);
  MatchSpec::SetNumTeams(2);
  for (uint32_t t = 0; t < 2; ++t) MatchSpec::SetTeamZarnCount(t, 1);
  MatchSpec::SetCrateHealthValue(25);
  // The scheme lets every plain piece of equipment come in crates.
  MatchSpec::ResetSchemeEquip();
  for (int32_t e = 0; e < 35; ++e) MatchSpec::SetEquipCrateSpawn(e, true);
  MatchSpecDebug::EndHack();
  MatchSpec::LockMatch();
}

// Flat land: solid below world y 0.
bool CrateManTestIsSolid(float, float y) { return y < 0.0f; }

// A creature of a team and alliance, standing at a world point.
class CrateManTestCreature : public physics_world_test::WorldTestEntity {
 public:
  int32_t GetTeamIndex() override { return m_iTeam; }
  int32_t GetAlliance() override { return m_iAlliance; }
  int32_t m_iTeam = 0;
  int32_t m_iAlliance = 0;
};

// A small tweak tree: two weapon contents, one utility, health, the four
// ingredients, with amounts per crafting setting.
const char* const kCrateManTestTweak = R"(Crates =
{
    MaxCratesOnLandscape = 30;
    CrateDropAvoidRadius_AddOn = 4;
    PostProcess = true;
    Health = 40;
    PickupRadius = 20.0;
    ParachuteSpawnHeight = 900.0;
    ParachuteDropSpeed = 2.0;
    Interest = { Spawning = "medium"; Collecting = "Low"; Exploding = "nonsense"; }
    RepeatHitTimer = 1.5;
    MaxRepeatDamage = 45.0;
    LimitDamage = true;
    DegradeDamage = true;
    SpawnEffect = "Spawn_Fx";
    LandParticle = "Land_Fx";
    CollectParticle = "Collect_Fx";
    VitalFxParticle = "Vital_Fx";
    VitalFxLocator = "Top";
    WeaponCrate =
    {
        Weightings = { Bazooka = 10; Grenade = 10; NotAContent = 50; }
        Frequency =
        {
            Few = { Bazooka = { Min = 1; Max = 1; } }
            Some = { Bazooka = { Min = 2; Max = 4; } Grenade = { Min = 3; Max = 3; } }
            Lots = { Bazooka = { Min = 5; Max = 9; } }
        }
        Sounds = { Collect = "Weapon_Collect"; }
    }
    UtilityCrate = { Weightings = { Girder = 5; } }
    HealthCrate = { Weightings = { ZarnHealth = 1; } }
    CogCrate = { Weightings = { TumpysSpecialSauce = 50; TearsOfAZarn = 20; } }
}
)";

// SetUp builds the world, land, teams and turn state, but not the manager: a test calls Make with
// its own chances, because the spec is filled in before the manager is created.
class CrateManTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vehicletest::RegisterCrateClasses();
    m_pWorld = std::make_unique<physics_world_test::PhysicsWorld>();
    m_pWorld->AddLandEntity();  // dropped crates settle on the land
    LandscapeCollisionMask::LandState land;
    // The point test and the rectangle test have to describe the same land: both call it solid
    // below y 0.
    land.pfnIsSolid = &CrateManTestIsSolid;
    land.pfnAnySolidIn = [](const CollisionRect& r) { return r.bottom < 0.0f; };
    LandscapeCollisionMask::SetLandState(land);
    m_pStats = new BaseTurnStats;
    m_pStats->SetWaterLevel(-400.0f, false);
    m_pTeams = new TeamLogic;
    m_pTeams->Initialize();
    m_pLand = new LandscapeMan;
    // The bounds reach up to y 1000, so the parachute height of 900 in the tweak tree lies inside
    // the world.
    m_pLand->SetWorldBounds(-500.0f, 1000.0f, 500.0f, -500.0f);
  }
  // Lets go of the objects in the reverse of the order SetUp made them, starting with the manager,
  // while the world still exists. MatchSpec is global, so Kill keeps one test's settings out of
  // the next.
  void TearDown() override {
    m_pMan = nullptr;
    m_pLand = nullptr;
    m_pTeams = nullptr;
    m_pStats = nullptr;
    LandscapeCollisionMask::SetLandState({});
    m_pWorld.reset();
    MatchSpec::Kill();
  }
  // A manager with its pool, reading the test's tweak tree.
  void Make(const CrateManTestChances& c, const char* pszTweak = kCrateManTestTweak) {
    // Order matters: the spec is locked, then the manager is created and initialised, then it
    // reads the tweak tree. A test that calls Make again first clears m_pMan and calls
    // MatchSpec::Kill.
    CrateManTestSpec(c);
    m_pMan = new CrateMan;
    m_pMan->Initialize();
    // A std::string must not be built from a null pointer, so a null tweak becomes empty text and
    // a null tree, which stands for having no tweak file.
    const std::string text = pszTweak != nullptr ? pszTweak : "";
    QebPtr<QebScript::Datum> pTree =
        pszTweak != nullptr ? QebScript::Datum::Parse("crates", text.data(), text.data() + text.size()) : nullptr;
    m_pMan->ApplyTweakData(pTree.Get());
  }
  CrateManTestCreature* Creature(float x, float y, int32_t iTeam, int32_t iAlliance) {
    QebPtr<CrateManTestCreature> p = new CrateManTestCreature;
    // y is negated: a creature at world height 10 is handed to Place as -10.
    p->Place(TaskType_Zarn, CollisionMask_SmallBox, x, -y, 0);
    p->m_iTeam = iTeam;
    p->m_iAlliance = iAlliance;
    // The vector holds a reference, so the raw pointer returned here stays valid for the whole
    // test.
    m_Creatures.push_back(p);
    return p.Get();
  }
  BaseCrate* Put(int32_t iType, float x, int32_t iContent = 0, uint32_t uAmount = 1, int32_t iAlliance = -1,
                 bool bVital = false) {
    // Height and the literal arguments are fixed; a null result means that the manager refused the
    // crate. Alliance -1 leaves it open to everyone.
    return m_pMan->PlaceCrate(iType, {x, 10.0f}, false, iContent, uAmount, bVital, true, false, false, false, -1.0f,
                              iAlliance, 0xFFFFFFFFu);
  }
  // The logical draws made since the seed.
  static uint32_t DrawsSince(uint32_t uSeed) {
    // Draws one marker value, replays from the seed and counts the values before it. 5000 means
    // that the marker was not met. The generator is left moved on, so seed again before the next
    // measurement.
    const uint32_t uNext = QebLogicalRandom();
    QebLogicalRandomSeed(uSeed);
    for (uint32_t n = 0; n < 5000; ++n)
      if (QebLogicalRandom() == uNext) return n;
    return 5000;
  }

  // (The world's capture takes the reports: logical draws outside a tick,
  // and the manager's own.)
  std::unique_ptr<physics_world_test::PhysicsWorld> m_pWorld;
  QebPtr<BaseTurnStats> m_pStats;
  QebPtr<TeamLogic> m_pTeams;
  QebPtr<LandscapeMan> m_pLand;
  QebPtr<CrateMan> m_pMan;
  std::vector<QebPtr<CrateManTestCreature>> m_Creatures;
};

TEST_F(CrateManTest, ThePoolHoldsTwentyCratesOfEachKindAndTheBlockIs28Bytes) {
  Make({1, 25, 25, 25, 25, 25});
  // Indexed by kind. Weapon and utility crates share the class BaseCrate, so GetKind is what tells
  // them apart.
  const QebClass* const kClasses[] = {nullptr, &BaseCrate::c_class, &BaseCrate::c_class, &HealthCrate::c_class,
                                      &CogCrate::c_class, &VehicleCrate::c_class};
  for (int32_t k = 0; k < CrateMan::kNumCrateTypes; ++k)
    for (int32_t s = 0; s < CrateMan::kPerKind; ++s) {
      BaseCrate* p = m_pMan->GetCrate(k, s);
      // Kind 0 is the draw's answer for no crate, so it owns no pool entries.
      if (k == 0) {
        EXPECT_EQ(p, nullptr);
        continue;
      }
      ASSERT_NE(p, nullptr);
      EXPECT_EQ(p->GetClass(), kClasses[k]) << k;
      EXPECT_EQ(p->GetKind(), k);
      EXPECT_FALSE(p->IsActive());
      EXPECT_TRUE(p->GetPostProcess());
    }
  EXPECT_EQ(m_pMan->CountLiveCrates(), 0u);
  EXPECT_EQ(sizeof(CrateMan::CrateData), 28u);
  // The saved data is the base manager's part plus the 28 bytes of CrateData, so a field added
  // there changes the size of saved blocks.
  EXPECT_EQ(m_pMan->GetDataSize(), BaseManager().GetDataSize() + 28u);
  // The tweak values reach every kind; sounds get their folder.
  EXPECT_EQ(m_pMan->GetCrateLimit(), 30u);
  EXPECT_EQ(m_pMan->GetParams(3).m_Health, 40);
  EXPECT_EQ(m_pMan->GetParams(1).m_SpawningInterest, 5);  // "medium", any letter case
  EXPECT_EQ(m_pMan->GetParams(1).m_ExplodingInterest, 11);  // unknown: kInterest_Max
  EXPECT_EQ(m_pMan->GetParams(1).m_SoundNames[4], "Zarns/Weapons/Weapon_Collect");
  EXPECT_EQ(m_pMan->GetParams(2).m_MaskId, 20);
}

// The explosion of a destroyed crate keeps the file's repeat-hit rules, and
// every kind gets the effect names; without the keys the explosion has no
// repeat timer and no limit.
TEST_F(CrateManTest, ACratesExplosionCarriesTheRepeatHitRulesAndEveryKindItsEffectNames) {
  Make({1, 25, 25, 25, 25, 25});
  for (int32_t k = 1; k < CrateMan::kNumCrateTypes; ++k) {
    const CrateDesc& desc = m_pMan->GetParams(k);
    EXPECT_EQ(desc.m_SpawnEffect, "Spawn_Fx") << k;
    EXPECT_EQ(desc.m_LandParticle, "Land_Fx") << k;
    EXPECT_EQ(desc.m_CollectParticle, "Collect_Fx") << k;
    EXPECT_EQ(desc.m_VitalFxParticle, "Vital_Fx") << k;
    EXPECT_EQ(desc.m_VitalFxLocator, "Top") << k;
  }
  ExplosionDesc blast;
  ASSERT_TRUE(m_pMan->GetCrate(CrateMan::kWeaponCrate, 0)->GetExplosionDesc(blast, {0.0f, 0.0f}));
  EXPECT_FLOAT_EQ(blast.m_RepeatHitTimer, 1.5f);
  EXPECT_FLOAT_EQ(blast.m_MaxRepeatDamage, 45.0f);
  EXPECT_TRUE(blast.m_LimitDamage);
  EXPECT_TRUE(blast.m_DegradeDamage);
  // The first manager and its spec go before Make runs again, this time with a tree that holds
  // none of the explosion or effect keys.
  m_pMan = nullptr;
  MatchSpec::Kill();
  Make({1, 25, 25, 25, 25, 25}, "Crates = { MaxCratesOnLandscape = 5; }");
  ExplosionDesc plain;
  ASSERT_TRUE(m_pMan->GetCrate(CrateMan::kHealthCrate, 3)->GetExplosionDesc(plain, {0.0f, 0.0f}));
  EXPECT_LT(plain.m_RepeatHitTimer, 0.0f);
  EXPECT_FALSE(plain.m_LimitDamage);
  EXPECT_FALSE(plain.m_DegradeDamage);
  EXPECT_TRUE(m_pMan->GetParams(CrateMan::kHealthCrate).m_CollectParticle.empty());
}

TEST_F(CrateManTest, TheCraftSettingPicksTheAmountsAndUnknownNamesAreSkipped) {
  struct Case {
    uint32_t uCraftValue, uMin, uMax;
  };
  // Craft values 0, 1 and 2 select Few, Some and Lots: with 1 the bazooka gets Min 2 and Max 4.
  for (const Case c : {Case{0, 1, 1}, Case{1, 2, 4}, Case{2, 5, 9}}) {
    Make({1, 25, 0, 0, 0, 0, c.uCraftValue});
    const CrateContentList& list = m_pMan->GetConfiguredContents(CrateMan::kWeaponCrate);
    // Bazooka 10 plus Grenade 10. The 50 of NotAContent is not counted, since the name matches no
    // content.
    EXPECT_EQ(list.GetTotalWeight(), 20u);
    uint32_t uMin = 0, uMax = 0;
    list.GetAmountRange(0, uMin, uMax);
    EXPECT_EQ(uMin, c.uMin) << c.uCraftValue;
    EXPECT_EQ(uMax, c.uMax) << c.uCraftValue;
    m_pMan = nullptr;
    MatchSpec::Kill();
  }
  // 7 selects no Frequency block: it is reported, and the range keeps its minimum of 1.
  Make({1, 25, 0, 0, 0, 0, 7});
  EXPECT_TRUE(m_pWorld->m_Asserts.HasExpression("Unhandled craft value setting"));
  uint32_t uMin = 0, uMax = 0;
  m_pMan->GetConfiguredContents(CrateMan::kWeaponCrate).GetAmountRange(0, uMin, uMax);
  EXPECT_EQ(uMin, 1u);  // no amounts read: the constructed range
}

TEST_F(CrateManTest, TheDrawSplitsTheChancesAndABoundaryGoesToTheLowerKind) {
  struct Case {
    float afChances[6];
    float r;
    int32_t iExpected;
  };
  const Case kCases[] = {
      {{100, 0, 0, 0, 0, 0}, 50.0f, 0},    // every chance 0: nothing drops
      {{0, 25, 25, 25, 25, 25}, 124.9f, 5},  // 125: no share for nothing
      {{0, 25, 25, 25, 25, 25}, 25.0f, 1},   // the boundary between kinds 1 and 2
      {{0, 25, 25, 25, 25, 25}, 25.01f, 2},
      {{50, 0, 25, 0, 25, 0}, 60.0f, 2},     // an empty kind leaves the sum
      {{0, 0, 0, 0, 0, 0}, 0.0f, 0},
  };
  // The pick is the first kind whose running sum reaches r. For {50, 0, 25, 0, 25, 0} and r = 60
  // the sums are 50, 50 and then 75, so kind 2 is chosen. With all chances at 0 the answer is 0.
  for (const Case& c : kCases) EXPECT_EQ(CrateMan::PickWeightedIndex(c.afChances, 6, c.r), c.iExpected) << c.r;
}

TEST_F(CrateManTest, NoChanceOrNoContentsMeansNoCrate) {
  Make({3, 0, 0, 0, 0, 0});
  QebLogicalRandomSeed(3);
  EXPECT_EQ(m_pMan->DropCratesForTurn(), 0u);
  EXPECT_EQ(DrawsSince(3), 3u);  // one draw per attempt, nothing placed
  m_pMan = nullptr;
  MatchSpec::Kill();
  // Only the weapon crate has a chance, but the team on turn holds
  // unlimited ammunition of both its contents: its list is empty.
  Make({3, 100, 0, 0, 0, 0});
  m_pTeams->SetAmmo(0, 0, TeamLogic::kAmmo_Unlimited);
  // Ammo is kept by equipment id, where the grenade is 1; the contents list knows it as content 2.
  m_pTeams->SetAmmo(0, 1, TeamLogic::kAmmo_Unlimited);
  EXPECT_EQ(m_pMan->DropCratesForTurn(), 0u);
  EXPECT_EQ(m_pMan->GetEffectiveContents(CrateMan::kWeaponCrate).GetTotalWeight(), 0u);
  // A limited stock of 3 brings the grenade back with its full configured weight of 10, while the
  // bazooka, still unlimited, stays out at 0.
  m_pTeams->SetAmmo(0, 1, 3);
  EXPECT_EQ(m_pMan->DropCratesForTurn(), 3u);
  EXPECT_EQ(m_pMan->GetEffectiveContents(CrateMan::kWeaponCrate).GetWeight(2), 10u);  // the grenade
  EXPECT_EQ(m_pMan->GetEffectiveContents(CrateMan::kWeaponCrate).GetWeight(0), 0u);
}

TEST_F(CrateManTest, DroppedCratesParachuteOntoTheLandAndTheSameSeedDropsTheSame) {
  // Builds a fresh manager on each call, so that the two runs share no crates, and sums up the
  // drop as text: kind and target x of each live crate.
  const auto run = [&] {
    Make({3, 25, 25, 25, 25, 0});
    // Set after Make, so draws made while building the manager cannot shift the sequence.
    QebLogicalRandomSeed(1234);
    EXPECT_EQ(m_pMan->DropCratesForTurn(), 3u);
    std::string out;
    for (int32_t k = 1; k < CrateMan::kNumCrateTypes; ++k)
      for (int32_t s = 0; s < CrateMan::kPerKind; ++s)
        if (BaseCrate* p = m_pMan->GetCrate(k, s); p->IsActive()) {
          EXPECT_EQ(p->GetCrateState(), BaseCrate::kCrateState_ParachuteSpawn);
          EXPECT_FLOAT_EQ(p->GetPosition().y, 900.0f);  // the parachute starts high
          EXPECT_GT(p->GetDropTarget().y, 0.0f);       // and lands on the ground
          EXPECT_LT(p->GetDropTarget().y, 40.0f);
          out += std::to_string(k) + "@" + std::to_string(p->GetDropTarget().x) + ";";
        }
    EXPECT_FALSE(m_pMan->AreAllCratesSettled());
    m_pMan = nullptr;
    MatchSpec::Kill();
    return out;
  };
  const std::string first = run();
  EXPECT_EQ(run(), first);
  // Two empty strings would also compare equal.
  EXPECT_FALSE(first.empty());
}

TEST_F(CrateManTest, AFullPoolOrLandscapeLimitsTheDrop) {
  Make({3, 0, 100, 0, 0, 0});
  for (int32_t i = 0; i < CrateMan::kPerKind; ++i) ASSERT_NE(Put(CrateMan::kUtilityCrate, -400.0f + 20.0f * i), nullptr);
  EXPECT_EQ(Put(CrateMan::kUtilityCrate, 0.0f), nullptr);  // the kind's pool is used up
  // Utility has the only chance and no free crate in its pool, so the draw has no kind left.
  EXPECT_EQ(m_pMan->DropRandomCrate(), CrateMan::kNone);
  EXPECT_EQ(m_pMan->CountLiveCrates(), 20u);
  // Live = limit - 1 and three crates a turn: one attempt.
  for (int32_t i = 0; i < 9; ++i) ASSERT_NE(Put(CrateMan::kWeaponCrate, -400.0f + 20.0f * i), nullptr);
  ASSERT_EQ(m_pMan->CountLiveCrates(), 29u);
  QebLogicalRandomSeed(8);
  m_pMan->DropCratesForTurn();
  EXPECT_EQ(DrawsSince(8), 1u);  // one draw: the utility pool has no crate left
  ASSERT_NE(Put(CrateMan::kHealthCrate, 0.0f), nullptr);
  // Nineteen health crates are still unused, so this refusal comes from the limit of 30 and not
  // from the pool.
  EXPECT_EQ(Put(CrateMan::kHealthCrate, 20.0f), nullptr);  // the landscape holds its limit
  EXPECT_EQ(m_pMan->DropCratesForTurn(), 0u);
}

TEST_F(CrateManTest, LevelDataOutsideItsRangesIsRefusedBeforeAnyTableIsIndexed) {
  Make({1, 25, 25, 25, 25, 25});
  // Kinds 1 to 5 can be placed; 0 is the kind for nothing and 6 is the first past the end.
  for (const int32_t iType : {0, 6, -1, 1000}) EXPECT_EQ(Put(iType, 0.0f), nullptr) << iType;
  // The accepted range is -1, for no alliance, up to 5.
  for (const int32_t iAlliance : {-2, 6, 99}) EXPECT_EQ(Put(1, 0.0f, 0, 1, iAlliance), nullptr) << iAlliance;
  for (const int32_t iKind : {0, 10, -3}) EXPECT_EQ(m_pMan->SpawnVehicleCrate(iKind, {0.0f, 0.0f}, true, 1), nullptr);
  EXPECT_EQ(m_pMan->CountLiveCrates(), 0u);
  // A vital crate without an alliance is reported and placed unmarked.
  BaseCrate* p = Put(1, 0.0f, 0, 1, -1, true);
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(m_pWorld->m_Asserts.HasExpression("Vital crate requires a valid alliance index"));
  for (uint32_t a = 0; a < 6; ++a) EXPECT_FALSE(m_pMan->HasVitalCrate(a));
}

TEST_F(CrateManTest, ACrateOfAnotherAllianceIsRefusedAndNoOtherIsTriedThatTick) {
  Make({1, 25, 25, 25, 25, 0});
  // Reserved for alliance 2, while the creature belongs to alliance 1. Both crates lie well inside
  // the pickup radius of 20: 2 and 3 units away along x.
  BaseCrate* pReserved = Put(CrateMan::kWeaponCrate, 0.0f, 0, 2, 2);
  BaseCrate* pFree = Put(CrateMan::kWeaponCrate, 5.0f, 2, 3);
  CrateManTestCreature* pZarn = Creature(2.0f, 10.0f, 0, 1);
  m_pMan->CollectCratesInReach(pZarn);
  EXPECT_TRUE(pReserved->IsActive());
  EXPECT_TRUE(pFree->IsActive());  // in reach, but only the first is handled
  EXPECT_FALSE(m_pMan->TryCollectCrate(pZarn, pReserved, true));
  EXPECT_TRUE(m_pMan->TryCollectCrate(pZarn, pFree, false));  // may, but was not asked to
  EXPECT_TRUE(pFree->IsActive());
  EXPECT_TRUE(m_pMan->TryCollectCrate(pZarn, pFree, true));
  EXPECT_FALSE(pFree->IsActive());
  EXPECT_EQ(m_pTeams->GetAmmo(0, 1), 3);  // the grenades, with the crate's own amount
  // The same creature of alliance 2 takes the reserved one.
  pZarn->m_iAlliance = 2;
  m_pMan->CollectCratesInReach(pZarn);
  EXPECT_FALSE(pReserved->IsActive());
  EXPECT_EQ(m_pTeams->GetAmmo(0, 0), 2);
  // A crate already collected is inactive: the call answers false and reports it rather than
  // paying out twice.
  EXPECT_FALSE(m_pMan->TryCollectCrate(pZarn, pReserved, true));
  EXPECT_TRUE(m_pWorld->m_Asserts.HasExpression("collecting"));
}

TEST_F(CrateManTest, VitalCratesArePerAlliance) {
  Make({1, 25, 25, 25, 25, 0});
  BaseCrate* p = Put(CrateMan::kUtilityCrate, 0.0f, 28, 1, 2, true);
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(m_pMan->HasVitalCrate(2));
  EXPECT_FALSE(m_pMan->HasVitalCrate(1));
  EXPECT_FALSE(m_pMan->AreVitalCratesCollected(2));
  // An alliance with no vital crate has nothing outstanding and counts as finished.
  EXPECT_TRUE(m_pMan->AreVitalCratesCollected(1));
  p->FinishCollection();
  EXPECT_TRUE(m_pMan->AreVitalCratesCollected(2));
  // A loss outweighs the collection: alliance 2 had just counted as finished and no longer does
  // once a crate is marked destroyed.
  m_pMan->OnVitalCrateDestroyed(2);
  EXPECT_TRUE(m_pMan->HasLostVitalCrate(2));
  EXPECT_FALSE(m_pMan->AreVitalCratesCollected(2));
  // 6 is the first index past the six alliances; it is reported and answered with false.
  EXPECT_FALSE(m_pMan->HasVitalCrate(6));
  EXPECT_TRUE(m_pWorld->m_Asserts.HasExpression("uAllianceIndex < kMaxTeamsPerRound"));
}

TEST_F(CrateManTest, WithoutTheTweakFileNothingDrops) {
  Make({3, 100, 100, 100, 100, 100}, nullptr);
  EXPECT_FALSE(m_pMan->HasTweakData());
  EXPECT_EQ(m_pMan->DropCratesForTurn(), 0u);
  EXPECT_EQ(m_pMan->CountLiveCrates(), 0u);
}

TEST_F(CrateManTest, TheBlockRoundTripsAndABadOneIsRefused) {
  Make({1, 25, 25, 25, 25, 0});
  Put(CrateMan::kWeaponCrate, 0.0f, 0, 1, 3, true);
  std::vector<uint8_t> saved(m_pMan->GetDataSize());
  m_pMan->SaveData(saved.data());
  // Changes the state after the save, so that the restore has something to undo.
  m_pMan->OnVitalCrateDestroyed(4);
  m_pMan->RestoreData(saved.data());
  EXPECT_FALSE(m_pMan->HasLostVitalCrate(4));
  EXPECT_TRUE(m_pMan->HasVitalCrate(3));
  std::vector<uint8_t> bad = saved;
  bad[16 + 1] = 7;  // a vital flag that is neither 0 nor 1
  // Marks the loss again: had the bad block been accepted, this mark would be gone, as it was
  // after the good restore.
  m_pMan->OnVitalCrateDestroyed(4);
  m_pMan->RestoreData(bad.data());
  EXPECT_TRUE(m_pMan->HasLostVitalCrate(4));  // left as it was
}

TEST(HealthCrateTest, TheCratesAmountOrTheSchemesHealsUpToTheMaximum) {
  // A positive amount on the crate wins; 0 or less falls back to the scheme's value.
  EXPECT_EQ(HealthCrate::HealingAmount(40, 25), 40);
  EXPECT_EQ(HealthCrate::HealingAmount(0, 25), 25);
  EXPECT_EQ(HealthCrate::HealingAmount(-1, 25), 25);
  struct Case {
    int32_t iHealth, iMax, iAmount, iExpected;
  };
  // 90 + 25 = 115 is cut to the maximum of 100. Health already over the maximum is not pulled
  // down, so 1000 stays. A maximum of 0 means no cap, which gives 115.
  for (const Case c : {Case{90, 100, 25, 100}, Case{50, 100, 25, 75}, Case{1000, 100, 25, 1000},
                       Case{90, 0, 25, 115}, Case{5, 100, 0, 5}})
    EXPECT_EQ(HealthCrate::HealedHealth(c.iHealth, c.iMax, c.iAmount), c.iExpected) << c.iHealth;
}

TEST_F(CrateManTest, AHealthCrateHealsItsCollector) {
  Make({1, 25, 25, 25, 25, 0});
  CrateManTestCreature* pZarn = Creature(0.0f, 10.0f, 0, 0);
  pZarn->SetMaxHealth(100);
  pZarn->SetHealth(90);
  // Amount 0 makes the crate use the scheme's 25, set in CrateManTestSpec: 90 + 25 is cut to 100.
  BaseCrate* p = Put(CrateMan::kHealthCrate, 0.0f, 36, 0);
  ASSERT_TRUE(m_pMan->TryCollectCrate(pZarn, p, true));
  EXPECT_EQ(pZarn->GetHealth(), 100);
  pZarn->SetHealth(10);
  // The first crate is used up, so another is placed; its own 40 replaces the 25, and 10 + 40 =
  // 50.
  p = Put(CrateMan::kHealthCrate, 0.0f, 36, 40);
  ASSERT_TRUE(m_pMan->TryCollectCrate(pZarn, p, true));
  EXPECT_EQ(pZarn->GetHealth(), 50);
}

TEST_F(CrateManTest, ACogCrateGivesEachIngredientByItsOwnChance) {
  Make({1, 25, 25, 25, 25, 0});
  CrateManTestCreature* pZarn = Creature(0.0f, 10.0f, 1, 0);
  // The cast holds because the pool for kCogCrate is made of CogCrate objects.
  auto* pCog = static_cast<CogCrate*>(Put(CrateMan::kCogCrate, 0.0f, 37, 0));
  ASSERT_NE(pCog, nullptr);
  pCog->AddContents(37, 2);  // replaces the placed content's range
  pCog->AddContents(38, 3);
  pCog->AddContents(39, 4);
  pCog->AddContents(40, 5);
  ASSERT_TRUE(m_pMan->TryCollectCrate(pZarn, pCog, true));
  uint32_t a[4];
  m_pTeams->GetCraftingIngredients(1, a);
  // Contents 37 to 40 fill ingredient slots 0 to 3 in order, for team 1.
  EXPECT_EQ(std::vector<uint32_t>(a, a + 4), (std::vector<uint32_t>{2, 3, 4, 5}));
  EXPECT_EQ(pCog->GetCogData().m_SoundPending, 1);
  EXPECT_EQ(pCog->GetCogData().m_SoundType, 3);
  // Weights 0 on all four: nothing, but the crate is still collected and
  // every draw is made (pick and chance, for each ingredient).
  pCog = static_cast<CogCrate*>(Put(CrateMan::kCogCrate, 0.0f, 37, 0));
  ASSERT_NE(pCog, nullptr);
  CrateContentList none;
  // Places the live crate a second time with an empty list, which replaces the contents that the
  // placement above gave it.
  pCog->PlaceCrate({0.0f, 10.0f}, &none, -1, false, true, false, false, false, -1.0f, -1, 0xFFFFFFFFu);
  // Seeded after the placement, so that the count covers the collection alone: 4 ingredients with
  // 2 draws each make 8.
  QebLogicalRandomSeed(11);
  ASSERT_TRUE(m_pMan->TryCollectCrate(pZarn, pCog, true));
  EXPECT_EQ(DrawsSince(11), 8u);
  m_pTeams->GetCraftingIngredients(1, a);
  EXPECT_EQ(std::vector<uint32_t>(a, a + 4), (std::vector<uint32_t>{2, 3, 4, 5}));
  EXPECT_FALSE(pCog->IsActive());
}

}  // namespace
