// The influence map: its grid over the landscape, the scores its passes
// compute over the logic ticks, heat from explosions, the blur, darkside
// pairs, the AI's random stream and the checks on restored blocks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "game/ai/AIInfluenceMap.h"
#include "game/ai/AIInfluenceMapCell.h"
#include "game/ai/AIInfluenceMapData.h"
#include "game/app/InGameTime.h"
#include "game/equipment/ExplosionDesc.h"
#include "game/equipment/ExplosionMan.h"
#include "game/match/BaseTurnStats.h"
#include "game/tasktree/LogicalData.h"
#include "game/world/DestructibleEntity.h"
#include "game/world/LandscapeCollisionMask.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xbase/Qebmo.h"
#include "qeb/xbase/XRandom.h"

namespace {

using D = AIInfluenceMapData;
using Cell = AIInfluenceMapCell;

// A landscape 4900 wide and 2500 high with its bottom-left corner at
// (-2000, -1000).
bool AIInfluenceMapTestBounds(CollisionRect& r) {
  r = {-2000.0f, 1500.0f, 2900.0f, -1000.0f};
  return true;
}

// Land in the lower-left 30% of every fine square: one of its nine probes.
bool AIInfluenceMapTestCorners(float x, float y) {
  const float fx = (x + 2000.0f) / 100.0f;
  const float fy = (y + 1000.0f) / 100.0f;
  return fx - std::floor(fx) < 0.3f && fy - std::floor(fy) < 0.3f;
}
bool AIInfluenceMapTestSolid(float, float) { return true; }
// Land below y = 0 in the left half.
bool AIInfluenceMapTestHill(float x, float y) { return x < 450.0f && y < 0.0f; }

class AIInfluenceMapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (Qebmo::GetInstance()->FindClass(CLSID_AIInfluenceMapCell) == nullptr)
      Qebmo::GetInstance()->RegisterClass(&Cell::c_class);
    DestructibleEntity::SetWorldBoundsQuery(&AIInfluenceMapTestBounds);
  }
  void TearDown() override {
    m_pMap = nullptr;
    LandscapeCollisionMask::SetLandState({});
    DestructibleEntity::SetWorldBoundsQuery(nullptr);
  }
  void SetLand(bool (*pfn)(float, float)) {
    LandscapeCollisionMask::LandState state;
    state.pfnIsSolid = pfn;
    LandscapeCollisionMask::SetLandState(state);
  }
  // A manager set up over the landscape.
  AIInfluenceMap* Make() {
    m_pMap = nullptr;
    m_pMap = new AIInfluenceMap;
    m_pMap->Initialize();
    m_pMap->LogicUpdate(0.0f);  // takes the geometry
    return m_pMap.Get();
  }
  uint32_t TickUntilIdle(uint32_t uMax, std::vector<uint32_t>* pKinds = nullptr) {
    uint32_t n = 0;
    while (n < uMax && (m_pMap->GetKind() != 0 || m_pMap->GetPending() & 0xAEu)) {
      m_pMap->LogicUpdate(0.0f);
      ++n;
      if (pKinds != nullptr && m_pMap->GetKind() != 0 && (pKinds->empty() || pKinds->back() != m_pMap->GetKind()))
        pKinds->push_back(m_pMap->GetKind());
    }
    return n;
  }
  Cell* Child(int32_t x, int32_t y) { return m_pMap->GetRoot()->GetChild(x, y); }
  // The checksum of the map: the manager's block and the 36 cells' blocks.
  uint32_t MapChecksum() {
    uint32_t u = m_pMap->GetDataChecksum();
    u = u * 31u + m_pMap->GetRoot()->GetDataChecksum();
    for (int32_t x = 0; x < 7; ++x)
      for (int32_t y = 0; y < 5; ++y) u = u * 31u + Child(x, y)->GetDataChecksum();
    return u;
  }
  QebAssertCapture m_Asserts;
  QebPtr<AIInfluenceMap> m_pMap;
};

TEST_F(AIInfluenceMapTest, APositionMapsToItsChildAndSquare) {
  Make();
  int32_t x = 0, y = 0, sx = 0, sy = 0;
  Cell::GetGridCoords(-2000.0f + 2450.0f, -1000.0f + 1250.0f, &x, &y, &sx, &sy);
  EXPECT_EQ((std::vector<int32_t>{x, y, sx, sy}), (std::vector<int32_t>{3, 2, 3, 2}));
  EXPECT_EQ(Child(3, 2)->GetFineIndex(2 * 7 + 3), 12 * 49 + 24);
  // Outside the grid nothing is read.
  EXPECT_EQ(m_pMap->GetScoreAt(-2500.0f, 0.0f, Cell::kScore_LandCover), 0);
  EXPECT_TRUE(m_Asserts.HasExpression("(*x >= 0) && (*x < kNumGridDivisionsX) && \"x out of bounds\""));
}

TEST_F(AIInfluenceMapTest, ATurnStartRunsKindsFiveThreeNineAndOneIn249Ticks) {
  SetLand(&AIInfluenceMapTestSolid);
  Make();
  m_pMap->MarkAllDirty();
  std::vector<uint32_t> kinds;
  EXPECT_EQ(TickUntilIdle(1000, &kinds), 249u);
  EXPECT_EQ(kinds, (std::vector<uint32_t>{5, 3, 9, 1}));
  // Land everywhere: full cover, full density, no surface.
  EXPECT_EQ(m_pMap->GetScoreAt(0.0f, 0.0f, Cell::kScore_LandCover), 100);
  EXPECT_GE(m_pMap->GetScoreAt(0.0f, 0.0f, Cell::kScore_LandDensity), 90);
  EXPECT_EQ(m_pMap->GetScoreAt(0.0f, 0.0f, Cell::kScore_Surface), 0);
  // Pending 0x0A: kind 5 first (clearing 0x08 and 0x04), then kind 1.
  m_pMap->GetRoot()->OrDirtyAll(0x0A);
  m_pMap->SetPendingBits(0x0A);
  kinds.clear();
  TickUntilIdle(1000, &kinds);
  EXPECT_EQ(kinds, (std::vector<uint32_t>{5, 1}));
}

TEST_F(AIInfluenceMapTest, LandCoverCountsTheProbesInLand) {
  struct Case {
    bool (*pfnLand)(float, float);
    uint8_t uCover;
  };
  for (const Case& c : {Case{&AIInfluenceMapTestSolid, 100}, Case{&AIInfluenceMapTestCorners, 11}}) {
    SetLand(c.pfnLand);
    Make();
    m_pMap->GetRoot()->OrDirtyAll(Cell::kDirty_LandCover);
    m_pMap->SetPendingBits(Cell::kDirty_LandCover);
    EXPECT_EQ(TickUntilIdle(100), 35u);
    for (int32_t x = 0; x < 7; ++x)
      for (int32_t y = 0; y < 5; ++y) {
        EXPECT_EQ(Child(x, y)->GetScore(0, 0, Cell::kScore_LandCover), c.uCover);
        EXPECT_EQ(Child(x, y)->GetScore(6, 4, Cell::kScore_LandCover), c.uCover);
      }
  }
}

TEST_F(AIInfluenceMapTest, ExplosionsHeatTheirSquareAndHeatDecays) {
  Make();
  Cell* pChild = Child(3, 2);
  pChild->SetScore(3, 2, Cell::kScore_Heat, 70);
  pChild->SetScore(4, 2, Cell::kScore_Heat, 2);
  pChild->SetScore(5, 2, Cell::kScore_Heat, 50);
  m_pMap->AddExplosionHeat(-2000.0f + 2450.0f, -1000.0f + 1250.0f);
  EXPECT_EQ(pChild->GetScore(3, 2, Cell::kScore_Heat), 100);
  const float fX5 = -2000.0f + 26.5f * 100.0f;
  m_pMap->AddExplosionHeat(fX5, 250.0f);
  EXPECT_EQ(pChild->GetScore(5, 2, Cell::kScore_Heat), 80);
  m_pMap->AddExplosionHeat(fX5, 250.0f);
  EXPECT_EQ(pChild->GetScore(5, 2, Cell::kScore_Heat), 100);
  // Outside the landscape nothing changes.
  m_pMap->AddExplosionHeat(3000.0f, 0.0f);
  // The explosion manager tells the map of every real explosion that cuts
  // land, at its world position (the record's y grows downwards).
  {
    QebPtr<ExplosionMan> pExplosions = new ExplosionMan;
    ExplosionDesc desc;
    desc.m_X = -2000.0f + 0.5f * 100.0f;
    desc.m_Y = -(-1000.0f + 0.5f * 100.0f);
    pExplosions->AddExplosion(desc);
    EXPECT_EQ(Child(0, 0)->GetScore(0, 0, Cell::kScore_Heat), 30);
  }
  // Pass 3 lowers heat by 3, to 0 below 4.
  m_pMap->GetRoot()->OrDirtyAll(Cell::kDirty_Heat);
  m_pMap->SetPendingBits(Cell::kDirty_Heat);
  for (int i = 0; i < 35; ++i) m_pMap->LogicUpdate(0.0f);
  EXPECT_EQ(m_pMap->GetLastPhase(), 3u);
  EXPECT_EQ(pChild->GetScore(3, 2, Cell::kScore_Heat), 97);
  EXPECT_EQ(pChild->GetScore(4, 2, Cell::kScore_Heat), 0);
}

TEST_F(AIInfluenceMapTest, AnExplosionOnTheRightOrTopEdgeHeatsTheEdgeSquareOnly) {
  Make();
  m_pMap->AddExplosionHeat(2900.0f, 1500.0f);
  m_pMap->AddExplosionHeat(2900.0f, -1000.0f);
  m_pMap->AddExplosionHeat(-2000.0f, 1500.0f);
  uint32_t uHot = 0;
  for (int32_t x = 0; x < 7; ++x)
    for (int32_t y = 0; y < 5; ++y)
      for (int32_t sx = 0; sx < 7; ++sx)
        for (int32_t sy = 0; sy < 5; ++sy)
          if (Child(x, y)->GetScore(sx, sy, Cell::kScore_Heat) != 0) ++uHot;
  EXPECT_EQ(uHot, 3u);
  EXPECT_EQ(Child(6, 4)->GetScore(6, 4, Cell::kScore_Heat), 30);
  EXPECT_EQ(Child(6, 0)->GetScore(6, 0, Cell::kScore_Heat), 30);
  EXPECT_EQ(Child(0, 4)->GetScore(0, 4, Cell::kScore_Heat), 30);
}

TEST_F(AIInfluenceMapTest, AUniformGridBlursDownByTruncation) {
  struct Case {
    int32_t r;
    uint16_t uHalf, uFull;
  };
  for (const Case& c : {Case{2, 98, 97}, Case{3, 97, 95}}) {
    for (uint16_t& v : D::s_Fine) v = 100;
    BlurInfluenceGrid(c.r);
    EXPECT_EQ(D::s_Blur[0], c.uHalf) << c.r;
    EXPECT_EQ(D::s_Blur[D::kFineCount - 1], c.uHalf) << c.r;
    EXPECT_EQ(D::Fine(24, 12), c.uFull) << c.r;
    EXPECT_EQ(D::Fine(0, 0), c.uFull) << c.r;
  }
}

TEST_F(AIInfluenceMapTest, DarksidePairsMarkPeaksStayAboveWaterAndStopAt512) {
  Make();
  Cell* pRoot = m_pMap->GetRoot();
  // A block of nine 90s: its last element becomes the peak.
  std::memset(D::s_Fine, 0, sizeof(D::s_Fine));
  for (int32_t c = 10; c < 13; ++c)
    for (int32_t r = 10; r < 13; ++r) D::Fine(c, r) = 90;
  pRoot->BuildDarksidePairs();
  EXPECT_EQ(D::Fine(12, 12), 100);
  EXPECT_EQ(D::Fine(10, 10), 89);
  EXPECT_EQ(D::Fine(12, 11), 89);
  EXPECT_EQ(D::Fine(9, 10), 0);  // an empty neighbour stays empty
  EXPECT_EQ(pRoot->GetDarksidePairCount(), 9u);
  // Squares whose centre is below the water give no pair.
  QebPtr<BaseTurnStats> pStats = new BaseTurnStats;
  pStats->SetWaterLevel(-1000.0f + 12.0f * 100.0f, false);
  pRoot->BuildDarksidePairs();
  EXPECT_EQ(pRoot->GetDarksidePairCount(), 3u);
  for (uint16_t k = 0; k < pRoot->GetDarksidePairCount(); ++k) EXPECT_EQ(pRoot->GetDarksidePair(k).m_Row, 12);
  pStats = nullptr;
  // Land everywhere: the list keeps its first 512.
  for (uint16_t& v : D::s_Fine) v = 100;
  pRoot->BuildDarksidePairs();
  EXPECT_EQ(pRoot->GetDarksidePairCount(), Cell::kMaxDarksidePairs);
  // Every pair behind the creature: pair 0.
  float fX = 0.0f, fY = 0.0f;
  EXPECT_TRUE(m_pMap->FindDarksidePoint(3000.0f, 0.0f, &fX, &fY, 1, 1));
  EXPECT_EQ(fX, pRoot->GetDarksidePair(0).m_X);
  EXPECT_EQ(fY, pRoot->GetDarksidePair(0).m_Y);
}

TEST_F(AIInfluenceMapTest, TwoManagersDrawTheSameStreamBelowOne) {
  std::vector<float> first;
  Make();
  for (int i = 0; i < 300; ++i) first.push_back(m_pMap->GetRandomFloat());
  Make();
  for (int i = 0; i < 300; ++i) {
    const float f = m_pMap->GetRandomFloat();
    ASSERT_EQ(f, first[static_cast<size_t>(i)]) << i;
    ASSERT_LT(f, 1.0f);
  }
  EXPECT_EQ(XRandom::ToUnitFloat(0xFFFFFFFFu), 16777214.0f / 16777215.0f);
  EXPECT_EQ(XRandom::ToUnitFloat(0x01000001u), 0.0f);  // the lowest bit and the top eight are ignored
  // An integer draw outside the simulation manager's main update is reported
  // and made all the same.
  m_Asserts.Clear();
  const uint16_t uDraws = m_pMap->GetRandom().GetDrawCount();
  m_pMap->GetRandomInt();
  EXPECT_TRUE(m_Asserts.HasExpression("AISimulationManager::GetInstance()->IsInMainUpdate()"));
  EXPECT_EQ(m_pMap->GetRandom().GetDrawCount(), uDraws + 1);
}

TEST_F(AIInfluenceMapTest, WhilePausedAKindKeepsItsPhaseAndPosition) {
  SetLand(&AIInfluenceMapTestHill);
  Make();
  m_pMap->MarkAllDirty();
  for (int i = 0; i < 10; ++i) m_pMap->LogicUpdate(0.0f);
  std::vector<uint8_t> before(m_pMap->GetDataSize());
  m_pMap->SaveData(before.data());
  InGameTime::Pause();
  for (int i = 0; i < 10; ++i) m_pMap->LogicUpdate(0.0f);
  InGameTime::Unpause();
  std::vector<uint8_t> after(m_pMap->GetDataSize());
  m_pMap->SaveData(after.data());
  EXPECT_EQ(before, after);
}

TEST_F(AIInfluenceMapTest, ARestoredBlockOutOfRangeIsRefusedWhole) {
  Make();
  m_pMap->MarkAllDirty();
  for (int i = 0; i < 20; ++i) m_pMap->LogicUpdate(0.0f);
  std::vector<uint8_t> good(m_pMap->GetDataSize());
  m_pMap->SaveData(good.data());
  struct Case {
    uint32_t uOffset;
    uint8_t uValue;
  };
  const Case kCases[] = {
      {4, 5},    // level-0 row past 4
      {6, 7},    // level-0 column past 6
      {16, 3},   // level past 2
      {17, 2},   // resume flag not 0 or 1
      {20, 4},   // no kind 4
      {24, 8},   // no phase 8 in kind 5
      {34, 4},   // word index past 3
      {36, 65},  // count-down past 64
  };
  for (const Case& c : kCases) {
    std::vector<uint8_t> bad = good;
    bad[c.uOffset] = c.uValue;
    m_pMap->RestoreData(bad.data());
    std::vector<uint8_t> now(m_pMap->GetDataSize());
    m_pMap->SaveData(now.data());
    EXPECT_EQ(now, good) << c.uOffset;
  }
  // A cell with more than 512 pairs, or a pair off the grid, is refused.
  Cell* pRoot = m_pMap->GetRoot();
  std::vector<uint8_t> cell(pRoot->GetDataSize());
  pRoot->SaveData(cell.data());
  std::vector<uint8_t> bad = cell;
  const uint16_t uTooMany = 513;
  std::memcpy(&bad[offsetof(Cell::CellData, m_PairCount)], &uTooMany, 2);
  pRoot->RestoreData(bad.data());
  EXPECT_EQ(pRoot->GetDarksidePairCount(), 0u);
  bad = cell;
  const uint16_t uOne = 1, uColumn = 49;
  std::memcpy(&bad[offsetof(Cell::CellData, m_PairCount)], &uOne, 2);
  std::memcpy(&bad[offsetof(Cell::CellData, m_Pairs) + 8], &uColumn, 2);
  pRoot->RestoreData(bad.data());
  EXPECT_EQ(pRoot->GetDarksidePairCount(), 0u);
}

// The map's whole logical state after a turn start over a hill, pinned: a
// change to it must be intended.
TEST_F(AIInfluenceMapTest, AFullUpdateOverAHillGivesThePinnedChecksum) {
  SetLand(&AIInfluenceMapTestHill);
  uint32_t auSums[2] = {0, 0};
  for (uint32_t& u : auSums) {
    Make();
    m_pMap->AddExplosionHeat(0.0f, 0.0f);
    m_pMap->MarkAllDirty();
    TickUntilIdle(1000);
    for (int i = 0; i < 7; ++i) m_pMap->GetRandomFloat();
    u = MapChecksum();
  }
  EXPECT_EQ(auSums[0], auSums[1]);
  EXPECT_GT(m_pMap->GetRoot()->GetDarksidePairCount(), 0u);
  EXPECT_EQ(auSums[0], 1830602886u) << auSums[0];
}

}  // namespace
