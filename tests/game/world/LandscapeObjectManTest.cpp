// The round's landscape objects: the order of placing, the limits of the
// listed objects, duds, the weighted vehicle draw and its spacing.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "common/eventsystem/ES_EntityManager.h"
#include "common/eventsystem/ES_System.h"
#include "game/app/GameOptions.h"
#include "game/equipment/PayloadEnum.h"
#include "game/equipment/PayloadMan.h"
#include "game/matchspec/MatchSpec.h"
#include "game/matchspec/MatchSpecDebug.h"
#include "game/vehicles/CrateContentList.h"
#include "game/vehicles/BaseVehicle.h"
#include "game/vehicles/CrateMan.h"
#include "game/vehicles/VehicleEnum.h"
#include "game/vehicles/VehicleMan.h"
#include "tests/game/vehicles/VehicleTestSupport.h"
#include "game/world/DestructibleEntity.h"
#include "game/world/LandscapeObjectMan.h"
#include "qeb/xapp/TaskManager.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xmath/XVector2.h"
#include "tests/support/MatchSpecSetup.h"

namespace {

// What was placed, in order: payload kinds, or "Vehicle"/"StaticGun"
// searches.
std::vector<std::string> g_LandscapeObjectLog;
// Whole requests are kept beside the log's labels, so a test can check the spacing and the check
// flags that the placing asked for. Both lists are global because the search is a plain function
// that has no fixture to write to, so SetUp clears them before each test.
std::vector<LandscapeObjectMan::PlacementRequest> g_LandscapeObjectRequests;

// Stands in for the landscape's search and finds a place at the origin at the first try. The
// number of requests therefore follows from the vehicle and static gun counts and weights, not
// from the shape of any land.
bool LandscapeObjectTestSearch(const LandscapeObjectMan::PlacementRequest& request, CollisionVec2& out) {
  g_LandscapeObjectLog.push_back(request.label);
  g_LandscapeObjectRequests.push_back(request);
  out = {0.0f, 0.0f};
  return true;
}

// The first and third values give a width of 1500 - (-1500) = 3000, the number behind the spacing
// of 375 tested below. Changing these bounds changes that expected spacing.
bool LandscapeObjectTestBounds(CollisionRect& out) {
  out = {-1500.0f, 1000.0f, 1500.0f, -1000.0f};
  return true;
}

// The payload manager as the placing sees it: each spawn request, in order.
class LandscapeObjectTestPayloads : public PayloadMan {
 public:
  struct Call {
    SpawnParams params;
    bool bOnGround, bRandom;
    uint32_t uCount;
  };
  // Nothing is spawned; the request is recorded and reported as placed. The kind goes into the
  // same log as the vehicle searches, written as a decimal number, so one comparison covers the
  // order across both.
  bool PlaceLandscapePayload(const SpawnParams& params, bool bOnGround, bool bRandom, uint32_t uCount) override {
    m_Calls.push_back({params, bOnGround, bRandom, uCount});
    g_LandscapeObjectLog.push_back(std::to_string(params.m_Kind));
    return true;
  }
  std::vector<Call> m_Calls;
};

// Each test changes options and the match first, then calls Place() once, then reads the recorded
// calls and the managers.
class LandscapeObjectManTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_LandscapeObjectLog.clear();
    g_LandscapeObjectRequests.clear();
    GameOptions::Create();
    // The match stays open for changes from here until Place() ends the editing and locks it, so a
    // test makes its MatchSpec settings before calling Place().
    matchspec_test::OpenRepairedForEdit();
    LandscapeObjectMan::SetPlacementSearch(&LandscapeObjectTestSearch);
    DestructibleEntity::SetWorldBoundsQuery(&LandscapeObjectTestBounds);
    m_pPayloads = new LandscapeObjectTestPayloads;
    // The vehicle pool as the round builds it (no physics here: the parts
    // report that they have no manager).
    vehicletest::RegisterVehicleClasses();
    m_pVehicles = new VehicleMan;
    m_pVehicles->Initialize();
    // Crates follow the same steps as the vehicles: classes registered, manager made, then
    // initialized. The tweak comes last because it is applied to the finished manager.
    vehicletest::RegisterCrateClasses();
    m_pCrates = new CrateMan;
    m_pCrates->Initialize();
    vehicletest::ApplyMinimalCrateTweak(m_pCrates.Get());
  }
  // The object manager is let go before the managers it placed things through. The two hooks are
  // static and would carry over into later tests, so they are set back to null; the match and the
  // options go last.
  void TearDown() override {
    m_pObjects = nullptr;
    m_pCrates = nullptr;
    m_pVehicles = nullptr;
    m_pPayloads = nullptr;
    DestructibleEntity::SetWorldBoundsQuery(nullptr);
    LandscapeObjectMan::SetPlacementSearch(nullptr);
    MatchSpec::Kill();
    GameOptions::Release();
  }
  // The object manager is made after the match is locked, so it reads the finished settings. It is
  // kept in m_pObjects so that the tests can ask for its counts and weight tables afterwards.
  void Place() {
    MatchSpecDebug::EndHack();
    MatchSpec::LockMatch();
    m_pObjects = new LandscapeObjectMan;
    m_pObjects->Initialize();
    m_pObjects->PlaceLandscapeObjects();
  }
  // Returns copies in the order the requests came in. The dud tests rely on that order to pair
  // each mine with its random number.
  std::vector<LandscapeObjectTestPayloads::Call> CallsOf(int32_t iKind) const {
    std::vector<LandscapeObjectTestPayloads::Call> out;
    for (const auto& c : m_pPayloads->m_Calls)
      if (c.params.m_Kind == iKind) out.push_back(c);
    return out;
  }

  QebAssertCapture m_Asserts;  // the logical draws report outside a logic tick
  QebPtr<LandscapeObjectTestPayloads> m_pPayloads;
  QebPtr<VehicleMan> m_pVehicles;
  QebPtr<CrateMan> m_pCrates;
  // Null until Place() has run.
  QebPtr<LandscapeObjectMan> m_pObjects;
};

TEST_F(LandscapeObjectManTest, ObjectsArePlacedVehiclesFirstAndCratesLast) {
  // With a single weighted type in each table the draw can have just one result, so the test needs
  // no seed.
  GameOptions::SetUint("VehicleSpawnWeightings.Tank", 1);
  GameOptions::SetUint("VehicleSpawnWeightings.StaticSniper", 1);
  MatchSpec::SetRandomVehicleCount(1);
  MatchSpec::SetRandomStaticGunCount(1);
  MatchSpec::SetNumSentryGuns(1);
  MatchSpec::SetSentryGun(0, -3, XVector2f{10.0f, 20.0f}, true);
  MatchSpec::SetNumElectromagnets(1);
  MatchSpec::SetElectromagnet(0, true, true, XVector2f{30.0f, 40.0f}, false);
  MatchSpec::SetRandomBarrelCount(1);
  MatchSpec::SetNumMines(1);
  MatchSpec::SetMine(0, XVector2f{50.0f, 60.0f}, false, true);
  MatchSpec::SetRandomTankMineCount(1);
  MatchSpec::SetNumCrates(1);
  MatchSpec::SetCrate(0, XVector2f{70.0f, 80.0f}, false, 1, 3, 4, false, false);
  Place();
  // The numbers are payload kinds: 25 sentry gun, 29 electromagnet, 21 oil barrel, 19 mine, 48
  // tank mine. The crate goes to CrateMan and leaves no entry here, so the live crate count below
  // checks it.
  EXPECT_EQ(g_LandscapeObjectLog, (std::vector<std::string>{"Vehicle", "StaticGun", "25", "29", "21", "19", "48"}));
  // The static gun counts as a placed vehicle too: 1 driven + 1 static = 2.
  EXPECT_EQ(m_pObjects->GetPlacedVehicleCount(), 2u);
  EXPECT_EQ(m_pVehicles->CountVehiclesInPlay(), 2);
  // The driven vehicle lands quietly; the static gun does not ask for that.
  const BaseVehicle* pTank = m_pVehicles->FindVehicleOfKind(kVehicle_Tank, true);
  const BaseVehicle* pSniper = m_pVehicles->FindVehicleOfKind(kVehicle_StaticSniper, true);
  ASSERT_NE(pTank, nullptr);
  ASSERT_NE(pSniper, nullptr);
  EXPECT_TRUE(pTank->GetFlag(BaseVehicle::kFlag_QuietImpact));
  EXPECT_FALSE(pSniper->GetFlag(BaseVehicle::kFlag_QuietImpact));
  const auto sentries = CallsOf(PayloadEnum::kPayload_SentryGun);
  ASSERT_EQ(sentries.size(), 1u);
  EXPECT_EQ(sentries[0].params.m_OwnerTeam, -1);  // a negative owner is none
  EXPECT_TRUE(sentries[0].bOnGround);
  EXPECT_FALSE(sentries[0].bRandom);
  const auto magnets = CallsOf(PayloadEnum::kPayload_Electromagnet);
  ASSERT_EQ(magnets.size(), 1u);
  EXPECT_EQ(magnets[0].params.m_Attract, 1);
  EXPECT_EQ(magnets[0].params.m_Everlasting, 1);
  const auto barrels = CallsOf(PayloadEnum::kPayload_OilBarrel);
  ASSERT_EQ(barrels.size(), 1u);
  EXPECT_TRUE(barrels[0].bRandom);
  // A random object has no listed position. It is requested with bRandom set and a provisional y
  // of -2000, which lies outside the bounds of -1000 to 1000.
  EXPECT_EQ(barrels[0].params.m_fY, -2000.0f);
  EXPECT_EQ(m_pCrates->CountLiveCrates(), 1u);
}

TEST_F(LandscapeObjectManTest, AListedCrateTakesItsFurtherContentsAndIsInTheObjectMap) {
  // The entity manager belongs to a singleton that outlives this test, so its enabled state is
  // remembered here and put back at the end.
  ES_EntityManager& entities = ES_System::GetInstance()->GetEntityManager();
  const bool bWasEnabled = entities.IsEnabled();
  entities.SetEnabled(true);
  MatchSpec::SetNumCrates(1);
  MatchSpec::SetCrate(0, XVector2f{70.0f, 80.0f}, false, CrateMan::kCogCrate, CrateContentList::kFirstIngredient, 2,
                      false, false);
  // The second content, no third (-1), a fourth without an amount.
  MatchSpec::SetCrateExtraContents(0, CrateContentList::kFirstIngredient + 1, 3, 0xFFFFFFFFu, 5,
                                   CrateContentList::kFirstIngredient + 2, 0);
  Place();
  BaseCrate* pCrate = nullptr;
  // The slot the crate took is not assumed; the scan stops at the first active crate of the kind.
  // The match lists one crate, so that is the one.
  for (int32_t i = 0; i < CrateMan::kPerKind && pCrate == nullptr; ++i)
    if (BaseCrate* p = m_pCrates->GetCrate(CrateMan::kCogCrate, i); p != nullptr && p->IsActive()) pCrate = p;
  ASSERT_NE(pCrate, nullptr);
  const CrateContentList& contents = pCrate->GetContents();
  // A further content that is accepted gets weight 100, and its single amount becomes both ends of
  // the range: amount 3 gives 3 to 3.
  EXPECT_EQ(contents.GetWeight(CrateContentList::kFirstIngredient + 1), 100u);
  uint32_t uMin = 0, uMax = 0;
  contents.GetAmountRange(CrateContentList::kFirstIngredient + 1, uMin, uMax);
  EXPECT_EQ(uMin, 3u);
  EXPECT_EQ(uMax, 3u);
  // This content was listed with amount 0, so it was not added and its weight stays 0.
  EXPECT_EQ(contents.GetWeight(CrateContentList::kFirstIngredient + 2), 0u);
  // Found by the event system under the crate type and the crate's id.
  EXPECT_EQ(entities.GetEntity(XID::FromU32(pCrate->GetEventId())), pCrate);
  // Taken out by hand while the manager is still enabled: the crate goes away in TearDown, and the
  // singleton must not keep an entry for it.
  entities.UnregisterEntity(XID::FromU32(pCrate->GetEventId()));
  entities.SetEnabled(bWasEnabled);
}

TEST_F(LandscapeObjectManTest, ListedMinesStopAtSixteen) {
  // The match holds at most sixteen: a list of twenty never reaches the placing.
  MatchSpec::SetNumMines(20);
  // A count past the limit is refused, not cut down to sixteen, so the old count of 0 remains.
  EXPECT_EQ(MatchSpec::GetNumMines(), 0u);
  MatchSpec::SetNumMines(16);
  for (uint32_t i = 0; i < 16; ++i) MatchSpec::SetMine(i, XVector2f{static_cast<float>(i), 0.0f}, false, false);
  Place();
  EXPECT_EQ(CallsOf(PayloadEnum::kPayload_Mine).size(), LandscapeObjectMan::kMaxListedMines);
}

TEST_F(LandscapeObjectManTest, AListedDudInAMatchWithoutDudsIsReportedAndLive) {
  MatchSpec::SetAreDudMinesEnabled(false);
  MatchSpec::SetNumMines(1);
  MatchSpec::SetMine(0, XVector2f{0.0f, 0.0f}, true, false);
  Place();
  const auto mines = CallsOf(PayloadEnum::kPayload_Mine);
  ASSERT_EQ(mines.size(), 1u);
  // The mine is still placed, but its dud mark is dropped.
  EXPECT_EQ(mines[0].params.m_Dud, 0);
  // This is the text of the failed expression itself, so rewording the assertion in the placing
  // code breaks the test.
  EXPECT_TRUE(m_Asserts.HasExpression(
      "false && \"This placed mine is marked as a dud, but duds aren't allowed in this match\""));
}

// The chance is compared inclusively: with a chance of 0, a draw from 0 to 99 still gives a dud
// when it is 0, about one mine in a hundred.
TEST_F(LandscapeObjectManTest, RandomDudsDrawOnlyWhenEnabledAndChanceZeroIsADudOnZero) {
  GameOptions::SetUint("ChanceOfDudMine", 0);
  MatchSpec::SetRandomMineCount(40);
  MatchSpec::SetAreDudMinesEnabled(true);
  QebLogicalRandomSeed(99);
  Place();
  // The same draws again: a dud exactly where the number was 0.
  QebLogicalRandomSeed(99);
  const auto mines = CallsOf(PayloadEnum::kPayload_Mine);
  ASSERT_EQ(mines.size(), 40u);
  // The loop must take exactly one number per mine, in placing order. A further logical draw
  // anywhere in the placing would shift the sequence and make the two runs disagree.
  for (const auto& m : mines) EXPECT_EQ(m.params.m_Dud, QebLogicalRandomIndex(100) == 0 ? 1 : 0);
}

TEST_F(LandscapeObjectManTest, WithoutDudsNoNumberIsDrawn) {
  MatchSpec::SetRandomMineCount(5);
  MatchSpec::SetAreDudMinesEnabled(false);
  QebLogicalRandomSeed(7);
  // Takes the first number of the seed and then seeds again. If the next number after Place() is
  // this same one, the placing drew nothing.
  const uint32_t uFirst = QebLogicalRandom();
  QebLogicalRandomSeed(7);
  Place();
  EXPECT_EQ(QebLogicalRandom(), uFirst);
  for (const auto& m : CallsOf(PayloadEnum::kPayload_Mine)) EXPECT_EQ(m.params.m_Dud, 0);
}

TEST_F(LandscapeObjectManTest, WeightsThatSumToZeroPlaceNothingAndDrawNothing) {
  // Vehicles and static guns are asked for but no weight is set, so neither table has a type to
  // draw. The requested counts alone must not cause a search or use up a random number.
  MatchSpec::SetRandomVehicleCount(3);
  MatchSpec::SetRandomStaticGunCount(2);
  QebLogicalRandomSeed(5);
  const uint32_t uFirst = QebLogicalRandom();
  QebLogicalRandomSeed(5);
  Place();
  EXPECT_EQ(QebLogicalRandom(), uFirst);
  EXPECT_TRUE(g_LandscapeObjectLog.empty());
  EXPECT_EQ(m_pVehicles->CountVehiclesInPlay(), 0);
}

TEST_F(LandscapeObjectManTest, ThreeVehiclesOnAWorld3000WideStartWithSpacing375) {
  GameOptions::SetUint("VehicleSpawnWeightings.Tank", 2);
  GameOptions::SetUint("VehicleSpawnWeightings.Helicopter", 1);
  MatchSpec::SetRandomVehicleCount(3);
  Place();
  // The search succeeds at once, so there is one request per vehicle.
  ASSERT_EQ(g_LandscapeObjectRequests.size(), 3u);
  for (const auto& r : g_LandscapeObjectRequests) {
    // 375 is an eighth of the world's width of 3000.
    EXPECT_EQ(r.spacingRadius, 375.0f);
    EXPECT_TRUE(r.checkBuildingSpawn);
    EXPECT_FALSE(r.checkStaticGunRays);
  }
  // Driven kinds only in the vehicle table, the rest in the static guns'.
  EXPECT_EQ(m_pObjects->GetVehicleWeights()[LandscapeObjectMan::kVehicle_Tank], 2u);
  EXPECT_EQ(m_pObjects->GetStaticGunWeights()[LandscapeObjectMan::kVehicle_Tank], 0u);
}

// The weights act as lengths laid end to end in type order. Mech 3 and BrumballCar 1 sum to 4, so
// the draws 0, 1 and 2 give Mech and 3 gives BrumballCar.
TEST_F(LandscapeObjectManTest, TheWeightedDrawGivesEachTypeAsManyNumbersAsItsWeight) {
  uint32_t weights[LandscapeObjectMan::kNumVehicleTypes] = {};
  // With a sum of zero there is nothing to choose from, and -1 says so. A caller must check for it
  // before using the result as an index.
  EXPECT_EQ(LandscapeObjectMan::DrawType(weights), -1);
  weights[LandscapeObjectMan::kVehicle_Mech] = 3;
  weights[LandscapeObjectMan::kVehicle_BrumballCar] = 1;
  QebLogicalRandomSeed(3);
  std::vector<uint32_t> draws;
  // The same seed is replayed below, so each DrawType call has to use one number out of the sum of
  // the weights, here 4.
  for (int i = 0; i < 50; ++i) draws.push_back(QebLogicalRandomIndex(4));
  QebLogicalRandomSeed(3);
  for (uint32_t r : draws)
    EXPECT_EQ(LandscapeObjectMan::DrawType(weights),
              r < 3 ? LandscapeObjectMan::kVehicle_Mech : LandscapeObjectMan::kVehicle_BrumballCar);
  // The last type with weight 1 is drawn too (Tank 2, Helicopter 1).
  uint32_t tankAndHelicopter[LandscapeObjectMan::kNumVehicleTypes] = {};
  tankAndHelicopter[LandscapeObjectMan::kVehicle_Tank] = 2;
  tankAndHelicopter[LandscapeObjectMan::kVehicle_Helicopter] = 1;
  int32_t aCounts[LandscapeObjectMan::kNumVehicleTypes] = {};
  QebLogicalRandomSeed(11);
  for (int i = 0; i < 300; ++i) {
    const int32_t t = LandscapeObjectMan::DrawType(tankAndHelicopter);
    // Stops the test before the count below is indexed with a wrong type such as -1.
    ASSERT_TRUE(t == LandscapeObjectMan::kVehicle_Tank || t == LandscapeObjectMan::kVehicle_Helicopter) << t;
    ++aCounts[t];
  }
  // With weights 2 and 1, 300 draws give about 200 and 100. The limits are wide, and the fixed
  // seed makes the outcome repeatable.
  EXPECT_GT(aCounts[LandscapeObjectMan::kVehicle_Helicopter], 60);
  EXPECT_GT(aCounts[LandscapeObjectMan::kVehicle_Tank], 140);
}

// The pinned list shows the rules together. Listed objects keep their own positions, while random
// ones of a kind start at x 0, 200, 400 and so on, at y -2000. With the dud chance at 30, this
// seed makes the third random mine a dud.
TEST_F(LandscapeObjectManTest, OneSeedPlacesEverythingIdenticallyAndTheListIsPinned) {
  GameOptions::SetUint("ChanceOfDudMine", 30);
  MatchSpec::SetAreDudMinesEnabled(true);
  MatchSpec::SetNumMines(2);
  MatchSpec::SetMine(0, XVector2f{-120.0f, 40.0f}, false, true);
  MatchSpec::SetMine(1, XVector2f{260.0f, 75.5f}, false, false);
  MatchSpec::SetNumOilBarrels(1);
  MatchSpec::SetOilBarrel(0, XVector2f{15.0f, -30.0f}, true);
  MatchSpec::SetRandomElectromagnetCount(2);
  MatchSpec::SetRandomMineCount(3);
  MatchSpec::SetRandomTankMineCount(1);
  MatchSpec::SetNumCrates(1);
  MatchSpec::SetCrate(0, XVector2f{70.0f, 80.0f}, false, 2, 3, 4, false, false);
  // Turns the placing into one string, payloads in order and then the active crates. A crate is
  // numbered kind * kPerKind + slot, so no two crates share a number.
  auto describe = [this]() {
    std::string out;
    char sz[96];
    for (const auto& c : m_pPayloads->m_Calls) {
      std::snprintf(sz, sizeof(sz), "%d@%g,%g d%d a%d r%d;", c.params.m_Kind, c.params.m_fX, c.params.m_fY,
                    c.params.m_Dud, c.params.m_Attract, c.bRandom ? 1 : 0);
      out += sz;
    }
    for (int32_t k = 0; k < CrateMan::kNumCrateTypes; ++k)
      for (int32_t i = 0; i < CrateMan::kPerKind; ++i)
        if (BaseCrate* p = m_pCrates->GetCrate(k, i); p != nullptr && p->IsActive()) {
          std::snprintf(sz, sizeof(sz), "crate%d@%g,%g;", k * CrateMan::kPerKind + i, p->GetPosition().x,
                        p->GetPosition().y);
          out += sz;
        }
    return out;
  };
  QebLogicalRandomSeed(2024);
  Place();
  const std::string strFirst = describe();
  // The second run needs empty lists and fresh crate slots, or the old crate would still be
  // described. The vehicles are not rebuilt because this match asks for none.
  m_pPayloads->m_Calls.clear();
  m_pObjects = nullptr;
  m_pCrates = nullptr;
  m_pCrates = new CrateMan;
  m_pCrates->Initialize();
  vehicletest::ApplyMinimalCrateTweak(m_pCrates.Get());
  QebLogicalRandomSeed(2024);
  // These steps repeat the end of Place() without calling it, as the match's editing has already
  // been ended and the match locked.
  m_pObjects = new LandscapeObjectMan;
  m_pObjects->Initialize();
  m_pObjects->PlaceLandscapeObjects();
  EXPECT_EQ(describe(), strFirst);
  // Random objects keep their provisional places until the landscape's search
  // places them.
  EXPECT_EQ(strFirst,
            "29@0,-2000 d0 a1 r1;29@200,-2000 d0 a1 r1;21@15,-30 d0 a0 r0;19@-120,40 d0 a0 r0;"
            "19@260,75.5 d0 a0 r0;19@0,-2000 d0 a0 r1;19@200,-2000 d0 a0 r1;19@400,-2000 d1 a0 r1;"
            "48@0,-2000 d0 a0 r1;crate40@70,80;");
}

}  // namespace
