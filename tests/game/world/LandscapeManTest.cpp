#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "common/worldsystem/WS_System.h"
#include "game/app/GameOptions.h"
#include "game/match/BaseTurnStats.h"
#include "game/world/LandscapeCollisionMask.h"
#include "game/world/LandscapeMan.h"
#include "qeb/xapp/TaskManager.h"
#include "qeb/xbase/QebPtr.h"
#include "tests/game/world/PhysicsWorldTestSupport.h"

namespace {

// The land of a test, as a function of the integer world pixel (y up).
std::function<bool(int32_t, int32_t)> g_LandscapeManTestLand;

bool LandscapeManTestIsSolid(float x, float y) {
  return g_LandscapeManTestLand &&
         g_LandscapeManTestLand(static_cast<int32_t>(std::floor(x)), static_cast<int32_t>(std::floor(y)));
}

bool LandscapeManTestAnySolidIn(const CollisionRect& r) {
  if (!g_LandscapeManTestLand) return false;
  for (int32_t y = static_cast<int32_t>(std::floor(r.bottom)); y <= static_cast<int32_t>(std::floor(r.top));
       ++y)
    for (int32_t x = static_cast<int32_t>(std::floor(r.left)); x <= static_cast<int32_t>(std::floor(r.right));
         ++x)
      if (g_LandscapeManTestLand(x, y)) return true;
  return false;
}

// The logical draws made since the generator was seeded with uSeed.
uint32_t DrawsSince(uint32_t uSeed) {
  const uint32_t uNext = QebLogicalRandom();
  QebLogicalRandomSeed(uSeed);
  for (uint32_t n = 0; n < 100000; ++n)
    if (QebLogicalRandom() == uNext) return n;
  return 100000;
}

class LandscapeManTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_pWorld = std::make_unique<physics_world_test::PhysicsWorld>();
    m_pWorld->AddLandEntity();
    LandscapeCollisionMask::LandState land;
    land.pfnIsSolid = &LandscapeManTestIsSolid;
    land.pfnAnySolidIn = &LandscapeManTestAnySolidIn;
    LandscapeCollisionMask::SetLandState(land);
    m_pLand = new LandscapeMan;
    m_pLand->SetWorldBounds(-500.0f, 1000.0f, 500.0f, -500.0f);
    QebLogicalRandomSeed(kSeed);
  }
  void TearDown() override {
    m_pLand = nullptr;
    m_pStats = nullptr;
    g_LandscapeManTestLand = nullptr;
    LandscapeCollisionMask::SetLandState({});
    m_pWorld.reset();
    GameOptions::Create();
  }
  void SetLand(std::function<bool(int32_t, int32_t)> land) { g_LandscapeManTestLand = std::move(land); }
  // Land below y = 100: the top land row is 99.
  void SetFlatLand() {
    SetLand([](int32_t, int32_t y) { return y < 100; });
  }
  void SetWater(float fLevel) {
    m_pStats = new BaseTurnStats;
    m_pStats->SetWaterLevel(fLevel, false);
  }
  bool Search(LandscapeMan::PlacementParams& params, CollisionVec2& position, bool& bClear) {
    return m_pLand->FindPlacementPosition(params, position, bClear, "Test");
  }

  static constexpr uint32_t kSeed = 4321;
  std::unique_ptr<physics_world_test::PhysicsWorld> m_pWorld;  // (its capture takes the draws' reports)
  QebPtr<LandscapeMan> m_pLand;
  QebPtr<BaseTurnStats> m_pStats;
};

TEST_F(LandscapeManTest, TheBlockIsTwelveBytesWithItsPaddingLeftAtTheFill) {
  std::vector<uint8_t> bytes(m_pLand->GetDataSize(), 0);
  ASSERT_GE(bytes.size(), 12u);
  m_pLand->SaveData(bytes.data());
  for (int i = 0; i < 9; ++i) EXPECT_EQ(bytes[i], 0u) << i;  // two zero words, no cavern
  for (int i = 9; i < 12; ++i) EXPECT_EQ(bytes[i], 0xCDu) << i;
  EXPECT_EQ(m_pLand->GetDataMemberName(10), "LandscapeMan");
  // A restored cavern flag comes back whole.
  bytes[8] = 1;
  m_pLand->RestoreData(bytes.data());
  EXPECT_TRUE(m_pLand->IsCavern());
}

TEST_F(LandscapeManTest, TheSurfaceIsTheFirstLandBelowOrTheFirstFreePointAbove) {
  SetFlatLand();
  struct Case {
    float x, y, fRange, fSurface;
  } const kCases[] = {
      {0.5f, 150.5f, 100.0f, 99.0f},     // from the air: in the top land row
      {0.0f, 50.0f, 100.0f, 100.0f},     // from the land: the first free row
      {0.5f, 5000.5f, 0.0f, 99.0f},      // a range of 0 is the unlimited length
      {0.5f, 5000.5f, -3.0f, 99.0f},     // and so is a negative one
      {0.5f, 5000.5f, 100.0f, -500.0f},  // nothing within range: the world's bottom
  };
  // (the line walks measure from a pixel's centre to a pixel's corner: a
  // hair more than the rows between them)
  for (const Case& c : kCases)
    EXPECT_NEAR(m_pLand->FindSurfaceY({c.x, c.y}, c.fRange), c.fSurface, 0.01f) << c.y;
  // A bottomless column.
  SetLand([](int32_t x, int32_t y) { return x != 7 && y < 100; });
  EXPECT_FLOAT_EQ(m_pLand->FindSurfaceY({7.5f, 150.5f}, 0.0f), -500.0f);
}

TEST_F(LandscapeManTest, HeadroomIsTheFreeHeightUpToAnOverhangAboveTheWater) {
  // Land below 100 and a roof from 160 up.
  SetLand([](int32_t, int32_t y) { return y < 100 || y >= 160; });
  SetWater(-400.0f);
  const float fHeadroom = m_pLand->GetHeadroom({0.5f, 120.5f}, 200.0f);
  EXPECT_GT(fHeadroom, 55.0f);
  EXPECT_LT(fHeadroom, 62.0f);
  EXPECT_FLOAT_EQ(m_pLand->GetHeadroom({0.5f, 120.5f}, 30.0f), -1.0f);  // the roof is out of range
  SetWater(99.0f);                                                      // the surface at the water
  EXPECT_FLOAT_EQ(m_pLand->GetHeadroom({0.5f, 120.5f}, 200.0f), -1.0f);
}

TEST_F(LandscapeManTest, RaysClipAndMeasureAlongTheLand) {
  SetFlatLand();
  CollisionVec2 end{0.5f, -100.5f};
  EXPECT_TRUE(m_pLand->ClipRayToLand({0.5f, 150.5f}, end));
  EXPECT_FLOAT_EQ(end.x, 0.5f);
  EXPECT_NEAR(end.y, 99.0f, 0.01f);
  CollisionVec2 up{0.5f, 900.5f};
  EXPECT_FALSE(m_pLand->ClipRayToLand({0.5f, 150.5f}, up));
  EXPECT_FLOAT_EQ(up.y, 900.5f);  // unchanged
  EXPECT_NEAR(m_pLand->GetRayDistanceToLand({0.5f, 150.5f}, {0.0f, -1.0f}, 0.0f), 51.5f, 0.01f);
  EXPECT_FLOAT_EQ(m_pLand->GetRayDistanceToLand({0.5f, 150.5f}, {0.0f, 1.0f}, 0.0f), -1.0f);
  EXPECT_FLOAT_EQ(m_pLand->GetRayDistanceToAir({0.0f, 50.0f}, {0.0f, 1.0f}, 0.0f), 50.0f);
  // Two layers above the point, 10 and 20 thick.
  SetLand([](int32_t, int32_t y) { return (y >= 100 && y < 110) || (y >= 200 && y < 220); });
  float fYAfter = 0.0f;
  const float fLand = m_pLand->MeasureLandAbove({0.0f, 50.0f}, 400.0f, fYAfter);
  EXPECT_NEAR(fLand, 30.0f, 2.0f);
  EXPECT_NEAR(fYAfter, 220.0f, 2.0f);
  EXPECT_FLOAT_EQ(m_pLand->MeasureLandAbove({0.0f, 50.0f}, 0.0f, fYAfter), 0.0f);
  EXPECT_FLOAT_EQ(fYAfter, 50.0f);
}

TEST_F(LandscapeManTest, MaskLinesStepInLegacyCoordinatesAndAZeroStepEnds) {
  SetFlatLand();  // legacy: land from y = -99 down
  EXPECT_FLOAT_EQ(m_pLand->GetMaskLineDistance(0.0f, -200.0f, 0.0f, 1.0f, 1.0e6f), 101.0f);
  EXPECT_FLOAT_EQ(m_pLand->GetMaskLineDistance(0.0f, -200.0f, 0.0f, 1.0f, 50.0f * 50.0f), -1.0f);
  EXPECT_FLOAT_EQ(m_pLand->GetMaskLineDistance(0.0f, -200.0f, 0.0f, 0.0f, 1.0e6f), -1.0f);
  EXPECT_EQ(m_pLand->FindMaskStepIndex(0.0f, -200.0f, 0.0f, 10.0f, 20), 11);
  EXPECT_EQ(m_pLand->FindMaskStepIndex(0.0f, -200.0f, 0.0f, 10.0f, 5), -1);
  EXPECT_EQ(m_pLand->FindMaskStepIndex(0.0f, 0.0f, 0.0f, 10.0f, -1), -1);
  EXPECT_TRUE(m_pLand->IsLegacyLandAt(0, -99));
  EXPECT_FALSE(m_pLand->IsLegacyLandAt(0, -100));
}

TEST_F(LandscapeManTest, LandAtTheTopRowOrInsideTheSideColumnsMakesACavern) {
  WS_WorldInfo& info = WS_System::GetInstance()->GetWorldInfo();
  const bool bSavedFlag = info.m_bIsCavern, bSavedOverride = info.m_bIsCavernOverridden;
  float afSavedBounds[4];
  std::memcpy(afSavedBounds, info.m_WorldBounds, sizeof(afSavedBounds));
  const float afBounds[4] = {-500.0f, 1000.0f, 500.0f, -500.0f};
  std::memcpy(info.m_WorldBounds, afBounds, sizeof(afBounds));
  struct Case {
    const char* pszName;
    std::function<bool(int32_t, int32_t)> land;
    bool bOverridden, bFlag, bCavern;
  } const kCases[] = {
      {"open", [](int32_t x, int32_t y) { return y < 0 && x > -400 && x < 400; }, false, false, false},
      {"roof", [](int32_t, int32_t y) { return y < 0 || y == 999; }, false, false, true},
      {"left wall", [](int32_t x, int32_t y) { return y < 0 || (x == -499 && y > 500); }, false, false, true},
      {"right wall", [](int32_t x, int32_t y) { return y < 0 || (x == 499 && y > 500); }, false, false, true},
      {"flag without land", [](int32_t, int32_t) { return false; }, false, true, true},
      {"ground to the edges", [](int32_t, int32_t y) { return y < 0; }, false, false, true},
      {"explicitly open", [](int32_t, int32_t y) { return y < 0 || y == 999; }, true, false, false},
  };
  for (const Case& c : kCases) {
    SetLand(c.land);
    info.m_bIsCavernOverridden = c.bOverridden;
    info.m_bIsCavern = c.bFlag;
    m_pLand = nullptr;
    m_pLand = new LandscapeMan;
    m_pLand->Initialize();
    EXPECT_EQ(m_pLand->IsCavern(), c.bCavern) << c.pszName;
  }
  info.m_bIsCavern = bSavedFlag;
  info.m_bIsCavernOverridden = bSavedOverride;
  std::memcpy(info.m_WorldBounds, afSavedBounds, sizeof(afSavedBounds));
}

TEST_F(LandscapeManTest, AFailedSearchTriesEachRadiusWithTwoDrawsPerCandidate) {
  // No land at all: every candidate fails at once.
  SetLand([](int32_t, int32_t) { return false; });
  struct Case {
    float fSpacing, fMinSpacing, fWidth;
    uint32_t uAttempts, uCandidates;
  } const kCases[] = {
      {-1.0f, -1.0f, 1.0f, 100, 101},                                  // the defaults: one radius
      {300.0f, 100.0f, 40.0f, 100, 606},                               // 300, 260, 220, 180, 140, 100
      {300.0f, 290.0f, 40.0f, 0, 2},                                   // 300, then straight to the smallest
      {100.0f, 100.0f, 40.0f, 100, 101},                               // already at the smallest
      {20.0f, 0.0f, 0.0f, 0, 21},                                      // no width: one unit a round
      {20.0f, 0.0f, -5.0f, 0, 21},       {20.0f, 0.0f, 0.25f, 0, 21},  // nor less for a sliver
  };
  for (const Case& c : kCases) {
    LandscapeMan::PlacementParams params;
    params.spacingRadius = c.fSpacing;
    params.minSpacingRadius = c.fMinSpacing;
    params.width = c.fWidth;
    params.attemptsPerRadius = c.uAttempts;
    QebLogicalRandomSeed(kSeed);
    CollisionVec2 position{123.0f, 456.0f};
    bool bClear = false;
    EXPECT_FALSE(Search(params, position, bClear));
    EXPECT_EQ(m_pLand->GetLastSearchCandidates(), c.uCandidates) << c.fSpacing << " " << c.fWidth;
    EXPECT_EQ(DrawsSince(kSeed), 2 * c.uCandidates);
    // A failed search leaves its outputs alone.
    EXPECT_FLOAT_EQ(position.x, 123.0f);
    EXPECT_FALSE(bClear);
  }
}

TEST_F(LandscapeManTest, ABoxLandsOnTheSurfaceAboveTheWaterWithTheAreaAboveClear) {
  SetFlatLand();
  SetWater(-400.0f);
  LandscapeMan::PlacementParams params;
  params.width = 10.0f;
  params.height = 20.0f;
  CollisionVec2 position;
  bool bClear = false;
  ASSERT_TRUE(Search(params, position, bClear));
  EXPECT_TRUE(bClear);
  EXPECT_GE(position.x, -484.0f);
  EXPECT_LE(position.x, 484.0f);
  // The box's bottom rests just above the top land row.
  const float fBottom = position.y - params.height * 0.5f;
  EXPECT_GE(fBottom, 100.0f);
  EXPECT_LE(fBottom, 104.0f);
  // Land under the water is no place.
  SetWater(150.0f);
  EXPECT_FALSE(Search(params, position, bClear));
  // Under a roof that reaches past the world's top, the area above is not
  // clear.
  SetWater(-400.0f);
  SetLand([](int32_t, int32_t y) { return y < 100 || y >= 300; });
  ASSERT_TRUE(Search(params, position, bClear));
  EXPECT_LT(position.y, 300.0f);
  EXPECT_FALSE(bClear);
}

TEST_F(LandscapeManTest, AnEntityIsSettledOnTheLandAndKeepsItsCollisionMask) {
  SetFlatLand();
  physics_world_test::WorldTestEntity* pEntity =
      m_pWorld->Add(TaskType_Zarn, CollisionMask_SmallBox, 0.0f, -600.0f, 0x6u);
  LandscapeMan::PlacementParams params;
  params.pEntity = pEntity;
  params.spacingRadius = 50.0f;
  params.minSpacingRadius = 0.0f;
  CollisionVec2 position;
  bool bClear = false;
  ASSERT_TRUE(Search(params, position, bClear));
  // The request took the entity's own fields.
  EXPECT_EQ(params.taskType, TaskType_Zarn);
  EXPECT_EQ(params.collisionMask, 0x6u);
  EXPECT_FLOAT_EQ(params.width, static_cast<float>(pEntity->GetCollisionMask()->GetWidth()));
  EXPECT_EQ(pEntity->GetCollisionTypeMask(), 0x6);
  // The entity stands where the search answered, on the land: free there,
  // blocked one unit lower.
  EXPECT_FLOAT_EQ(pEntity->GetLegacyPosition().x, position.x);
  EXPECT_FLOAT_EQ(-pEntity->GetLegacyPosition().y, position.y);
  EXPECT_FALSE(pEntity->IsBlockedAt(position.x, -position.y));
  EXPECT_TRUE(pEntity->IsBlockedAt(position.x, -position.y + 1.0f));
}

// A creature whose mask did not load (its game data is missing) cannot be
// tested anywhere: the search refuses it before any candidate, with a
// report, leaving the outputs, the entity and the draws alone.
TEST_F(LandscapeManTest, AnEntityWithoutACollisionMaskIsRefusedBeforeAnyCandidate) {
  SetFlatLand();
  physics_world_test::WorldTestEntity* pEntity =
      m_pWorld->Add(TaskType_Zarn, CollisionMask_SmallBox, 10.0f, -600.0f, 0x6u);
  m_pWorld->m_pMasks = nullptr;  // the masks' picture never loaded
  ASSERT_EQ(pEntity->GetCollisionMask(), nullptr);
  LandscapeMan::PlacementParams params;
  params.pEntity = pEntity;
  params.spacingRadius = 50.0f;
  params.minSpacingRadius = 0.0f;
  CollisionVec2 position{123.0f, 456.0f};
  bool bClear = false;
  const uint32_t uReports = m_pWorld->m_Asserts.Count();
  QebLogicalRandomSeed(kSeed);
  EXPECT_FALSE(Search(params, position, bClear));
  EXPECT_EQ(m_pLand->GetLastSearchCandidates(), 0u);
  EXPECT_EQ(DrawsSince(kSeed), 0u);
  EXPECT_GT(m_pWorld->m_Asserts.Count(), uReports);
  EXPECT_FLOAT_EQ(position.x, 123.0f);
  EXPECT_FALSE(bClear);
  EXPECT_FLOAT_EQ(pEntity->GetLegacyPosition().x, 10.0f);
  EXPECT_FLOAT_EQ(pEntity->GetLegacyPosition().y, -600.0f);
}

TEST_F(LandscapeManTest, SpacingKeepsObjectsOfTheSameKindApart) {
  SetFlatLand();
  // Candidates only over x -484..-452, where one creature already stands.
  m_pLand->SetWorldBounds(-500.0f, 1000.0f, -436.0f, -500.0f);
  physics_world_test::WorldTestEntity* pOther =
      m_pWorld->Add(TaskType_Zarn, CollisionMask_SmallBox, -468.0f, -105.0f, 0x6u);
  LandscapeMan::PlacementParams params;
  params.taskType = TaskType_Zarn;
  params.width = 4.0f;
  params.height = 4.0f;
  params.spacingRadius = 100.0f;
  params.minSpacingRadius = 60.0f;
  params.attemptsPerRadius = 5;
  CollisionVec2 position;
  bool bClear = false;
  EXPECT_FALSE(Search(params, position, bClear));
  // Shrinking towards 0 finds a place as far from it as the spacing then was.
  params.minSpacingRadius = 0.0f;
  ASSERT_TRUE(Search(params, position, bClear));
  EXPECT_GT(std::fabs(position.x - pOther->GetLegacyPosition().x), 0.0f);
}

TEST_F(LandscapeManTest, ACreatureRequestAtSpacingZeroGivesUpAvoidingCreaturesForGood) {
  SetFlatLand();
  m_pLand->SetWorldBounds(-500.0f, 1000.0f, -436.0f, -500.0f);
  m_pWorld->Add(TaskType_Zarn, CollisionMask_SmallBox, -468.0f, -105.0f, 0x6u);
  struct Case {
    int32_t iTaskType;
    float fSpacing, fMinSpacing;
    bool bPlaced;
    uint32_t uAvoidAfter;
  } const kCases[] = {
      {TaskType_Zarn, 100.0f, 60.0f, false, 0xA04u},  // the spacing never reaches 0
      {TaskType_Zarn, 100.0f, 0.0f, true, 0xA00u},    // it does: the creature bit goes
      {TaskType_Zarn, -1.0f, -1.0f, true, 0xA00u},    // no spacing at all
      {TaskType_Crate, -1.0f, -1.0f, false, 0xA04u},  // only creature requests give it up
  };
  for (const Case& c : kCases) {
    LandscapeMan::PlacementParams params;
    params.taskType = c.iTaskType;
    params.width = 4.0f;
    params.height = 4.0f;
    params.avoidMask = 0xA04u;
    params.avoidRadius = 500.0f;
    params.spacingRadius = c.fSpacing;
    params.minSpacingRadius = c.fMinSpacing;
    params.attemptsPerRadius = 5;
    CollisionVec2 position;
    bool bClear = false;
    EXPECT_EQ(Search(params, position, bClear), c.bPlaced) << c.fSpacing;
    EXPECT_EQ(params.avoidMask, c.uAvoidAfter) << c.fSpacing;
  }
}

TEST_F(LandscapeManTest, SlopesUpToFortyFiveDegreesCarryAnObject) {
  struct Case {
    int32_t iRise;  // units up per unit right
    bool bPlaced;
  } const kCases[] = {{0, true}, {1, true}, {3, false}};
  for (const Case& c : kCases) {
    const int32_t iRise = c.iRise;
    SetLand([iRise](int32_t x, int32_t y) { return y < 100 + iRise * x; });
    m_pLand->SetWorldBounds(-60.0f, 1000.0f, 60.0f, -500.0f);
    LandscapeMan::PlacementParams params;
    params.width = 4.0f;
    params.height = 30.0f;
    params.attemptsPerRadius = 30;
    CollisionVec2 position;
    bool bClear = false;
    EXPECT_EQ(Search(params, position, bClear), c.bPlaced) << iRise;
  }
}

TEST_F(LandscapeManTest, AStaticGunNeedsALineOfFireTowardsTheMiddle) {
  GameOptions::SetFloat("LandscapeObjects.StaticGuns.RayCastLength", 200.0f);
  struct Case {
    float fLeft, fRight;  // where candidates fall
    int32_t iWallX;       // a high wall beside them
    bool bPlaced;
  } const kCases[] = {
      {-100.0f, -36.0f, 20, false},   // left half: faces right, into the wall
      {-100.0f, -36.0f, -130, true},  // the wall behind it
      {36.0f, 100.0f, -20, false},    // right half: faces left
      {36.0f, 100.0f, 130, true},
  };
  for (const Case& c : kCases) {
    const int32_t iWall = c.iWallX;
    SetLand([iWall](int32_t x, int32_t y) { return y < 100 || (x >= iWall && x < iWall + 4); });
    m_pLand->SetWorldBounds(c.fLeft, 1000.0f, c.fRight, -500.0f);
    LandscapeMan::PlacementParams params;
    params.taskType = TaskType_StaticGun;
    params.width = 8.0f;
    params.height = 8.0f;
    params.checkStaticGunRays = true;
    params.attemptsPerRadius = 20;
    CollisionVec2 position;
    bool bClear = false;
    EXPECT_EQ(Search(params, position, bClear), c.bPlaced) << c.fLeft << " " << iWall;
  }
}

TEST_F(LandscapeManTest, AnOpenSideIsFreeLandToTheLeftRightOrAbove) {
  // A shaft 40 wide under a roof: nothing is open for 150 units.
  SetLand([](int32_t x, int32_t y) { return y < 100 || y >= 140 || x < -20 || x >= 20; });
  m_pLand->SetWorldBounds(-36.0f, 1000.0f, 36.0f, -500.0f);
  LandscapeMan::PlacementParams params;
  params.width = 4.0f;
  params.height = 10.0f;
  params.requireOpenSide = true;
  params.attemptsPerRadius = 30;
  CollisionVec2 position;
  bool bClear = false;
  EXPECT_FALSE(Search(params, position, bClear));
  params.openSideLength = 10.0f;  // a short look finds room
  EXPECT_TRUE(Search(params, position, bClear));
}

TEST_F(LandscapeManTest, TheSearchIsTheSameForTheSameSeed) {
  SetLand([](int32_t x, int32_t y) { return y < 100 + (x / 37) * 5; });
  std::vector<float> runs[2];
  for (auto& run : runs) {
    QebLogicalRandomSeed(kSeed);
    for (int i = 0; i < 5; ++i) {
      LandscapeMan::PlacementParams params;
      params.width = 6.0f;
      params.height = 12.0f;
      CollisionVec2 position;
      bool bClear = false;
      ASSERT_TRUE(Search(params, position, bClear));
      run.push_back(position.x);
      run.push_back(position.y);
    }
  }
  EXPECT_EQ(runs[0], runs[1]);
}

bool LandscapeManTestQueryBounds(CollisionRect& out) {
  out = CollisionRect{-10.0f, 20.0f, 30.0f, -40.0f};
  return true;
}

// Falling out of the world is measured from the bottom of these bounds.
TEST_F(LandscapeManTest, EntitiesTakeTheManagersBoundsATestQueryWinsAndWithoutAManagerTheMaskRectangleStands) {
  physics_world_test::WorldTestEntity* pEntity = m_pWorld->Add(TaskType_Crate, CollisionMask_SmallBox, 0.0f, 0.0f);
  struct Case {
    const char* pszName;
    bool bQuery;
    bool bManager;
    CollisionRect want;
  };
  const Case cases[] = {
      {"the manager's", false, true, {-500.0f, 1000.0f, 500.0f, -500.0f}},
      {"a query over the manager", true, true, {-10.0f, 20.0f, 30.0f, -40.0f}},
      {"a query alone", true, false, {-10.0f, 20.0f, 30.0f, -40.0f}},
      {"neither", false, false, {-4096.0f, 2047.0f, 4095.0f, -2048.0f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pszName);
    if (!c.bManager) m_pLand = nullptr;
    DestructibleEntity::SetWorldBoundsQuery(c.bQuery ? &LandscapeManTestQueryBounds : nullptr);
    const CollisionRect r = DestructibleEntity::GetWorldBounds();
    EXPECT_EQ(r.left, c.want.left);
    EXPECT_EQ(r.top, c.want.top);
    EXPECT_EQ(r.right, c.want.right);
    EXPECT_EQ(r.bottom, c.want.bottom);
    EXPECT_TRUE(pEntity->IsBelowWorld(800.0f - c.want.bottom));
    EXPECT_FALSE(pEntity->IsBelowWorld(799.5f - c.want.bottom));
  }
  DestructibleEntity::SetWorldBoundsQuery(nullptr);
}

}  // namespace
