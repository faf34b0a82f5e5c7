#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <memory>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "common/worldsystem/WS_Baker.h"
#include "common/worldsystem/WS_BuildingManager.h"
#include "common/worldsystem/WS_CollisionManager.h"
#include "common/worldsystem/WS_DestructionManager.h"
#include "common/worldsystem/WS_Report.h"
#include "qeb/xbase/QebAssertCapture.h"
#include <json/json.h>
#include "tests/common/worldsystem/WS_BakeTestSupport.h"
#include "tests/common/worldsystem/WS_BakedTestSupport.h"

namespace {

constexpr uint8_t kOpaque[4] = {200, 120, 40, 255};

struct BakeRun {
  std::vector<std::pair<float, bool>> divisions;  // fraction, state pass done
  uint32_t uPings = 0;                            // the state pass's (0, true, false)
  std::vector<bool> finished;
  uint32_t uFrames = 0;
};

class WSBakeProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_pLevel = std::make_unique<baketest::Level>();
    m_Land = m_pLevel->AddTexture("land.png", baketest::MakePicture(40, 20, kOpaque));
    // The right half is transparent: only the left 10 columns are land.
    m_Half = m_pLevel->AddTexture("half.png", baketest::MakePicture(20, 20, kOpaque, 10));
  }
  void TearDown() override { m_pLevel.reset(); }
  WS_Baker& Baker() { return *m_pLevel->m_pWorld->GetBaker(); }
  void ReadyTarget() {
    for (int i = 0; i < 3; ++i) Baker().UpdateBakeTarget();
  }
  // Runs a bake to its end, a frame at a time (at most 30).
  BakeRun Bake(IXStream* pStream = nullptr) {
    BakeRun run;
    m_pLevel->Update();
    EXPECT_TRUE(Baker().BeginBake(
        pStream,
        [&run](float fFraction, bool /*bGood*/, bool bStateDone) {
          if (fFraction == 0.0f && !bStateDone)
            ++run.uPings;
          else
            run.divisions.emplace_back(fFraction, bStateDone);
        },
        [&run](bool bGood) { run.finished.push_back(bGood); }));
    while (Baker().HasQueuedWork() && run.uFrames < 30) {
      Baker().RenderStep();
      ++run.uFrames;
    }
    return run;
  }
  uint8_t Cell(int32_t x, int32_t y) { return Baker().GetStates().Cell(x + 4096, y + 2048); }

  std::unique_ptr<baketest::Level> m_pLevel;
  XID m_Land, m_Half;
};

TEST_F(WSBakeProcessTest, ABakeBeforeTheTargetIsReadyIsRefusedAndQueuesNothing) {
  baketest::Level::AddTextureNode(m_pLevel->Graph(), m_Land, 0, 0, WS_TIER_MID);
  Baker().UpdateBakeTarget();
  Baker().UpdateBakeTarget();
  EXPECT_FALSE(Baker().BeginBake(nullptr, nullptr, nullptr));
  EXPECT_FALSE(Baker().IsBakeInProgress());
  EXPECT_TRUE(Baker().GetDivisions().empty());
  Baker().UpdateBakeTarget();
  EXPECT_TRUE(Baker().IsBakeTargetReady());
  ASSERT_TRUE(Baker().BeginBake(nullptr, nullptr, nullptr));
  const std::vector<uint32_t> kinds = {3, 1, 3, 2, 3, 2, 3, 2, 3}, layers = {3, 4, 3, 1, 3, 2, 3, 3, 3};
  ASSERT_EQ(Baker().GetDivisions().size(), 9u);
  for (size_t i = 0; i < 9; ++i) {
    const WS_BakeDivision& d = Baker().GetDivisions()[i];
    EXPECT_EQ(d.uKind, kinds[i]) << i;
    EXPECT_EQ(d.uBakedLayer, layers[i]) << i;
    EXPECT_EQ(d.uWidth, 8192u);
    EXPECT_EQ(d.uHeight, 4096u);
  }
}

TEST_F(WSBakeProcessTest, TheLevelsTexturesBecomeTheLandStateTheBuildingsAndTheLayersInThirteenFrames) {
  ReadyTarget();
  WS_SceneGraph& level = m_pLevel->Graph();
  baketest::Level::AddTextureNode(level, m_Land, -1000.0f, 300.0f, WS_TIER_MID);
  baketest::Level::AddTextureNode(level, m_Land, 500.0f, -200.0f, WS_TIER_MID, true);
  baketest::Level::AddTextureNode(level, m_Land, 0.0f, 0.0f, WS_TIER_BG);
  baketest::Level::AddTextureNode(level, m_Half, 2000.0f, 0.0f, WS_TIER_MID)->SetAngle(90.0f);
  WS_SGNodePrefabBuilding* pBuilding = m_pLevel->AddBuilding(m_Land, 1500.0f, 100.0f);
  m_pLevel->m_pWorld->GetWaterGeomManager().SetEnabled(false);  // as between levels
  const BakeRun run = Bake();

  EXPECT_EQ(run.uFrames, 13u);
  ASSERT_EQ(run.divisions.size(), 9u);
  for (size_t i = 0; i < 9; ++i) {
    EXPECT_FLOAT_EQ(run.divisions[i].first, static_cast<float>(i + 1) / 9.0f);
    EXPECT_EQ(run.divisions[i].second, i == 1) << i;
  }
  // The state pass pings once every 100,001 cells (its counter carries
  // over from earlier bakes), each layer's conversion every 101 pixel rows
  // of its eight cells.
  const uint32_t uStatePings = 8192u * 4096u / 100001u, uLayerPings = 3u * (8u * 2048u / 101u);
  EXPECT_GE(run.uPings, uStatePings + uLayerPings);
  EXPECT_LE(run.uPings, uStatePings + 1u + uLayerPings);
  EXPECT_EQ(run.finished, std::vector<bool>{true});
  EXPECT_FALSE(Baker().IsBakeInProgress());
  EXPECT_TRUE(Baker().IsBakedWorldReady());
  // Baked in memory, the level is played at once: its water shows.
  EXPECT_TRUE(m_pLevel->m_pWorld->GetWaterGeomManager().IsEnabled());

  // Middle land: the cells whose centres the texture covers.
  EXPECT_EQ(Cell(-1020, 290), WS_BakingStates::kLandBit);  // first column, bottom row
  EXPECT_EQ(Cell(-981, 309), WS_BakingStates::kLandBit);   // last column, top row
  EXPECT_EQ(Cell(-1021, 300), 0);
  EXPECT_EQ(Cell(-980, 300), 0);
  EXPECT_EQ(Cell(-1000, 310), 0);
  EXPECT_EQ(Cell(500, -200), WS_BakingStates::kLandBit | WS_BakingStates::kIndestructibleBit);
  // Background art is no land.
  EXPECT_EQ(Cell(0, 0), 0);
  // Turned a quarter: the opaque left half lies below the centre.
  EXPECT_EQ(Cell(2000, -5), WS_BakingStates::kLandBit);
  EXPECT_EQ(Cell(2000, 5), 0);
  // The building's wall: land with building id 1, its region registered.
  EXPECT_EQ(Cell(1500, 100), WS_BakingStates::kLandBit | (1u << 3));
  EXPECT_EQ(Baker().GetBuildingIds(), std::vector<uint8_t>{1});
  EXPECT_EQ(pBuilding->GetBuildingID(), 1u);
  const WS_Building* pRecord = m_pLevel->m_pWorld->GetBuildingManager().Get(1);
  ASSERT_NE(pRecord, nullptr);
  EXPECT_TRUE(pRecord->m_bAllowVehicleSpawn);
  const WS_DestructionManager& destruction = m_pLevel->m_pWorld->GetDestructionManager();
  ASSERT_EQ(destruction.GetBuildingCount(), 1u);
  EXPECT_EQ(destruction.GetBuilding(0).key, 1u);
  // The collision manager's land state: every land cell, packed.
  const WS_CollisionManager& collision = m_pLevel->m_pWorld->GetCollisionManager();
  EXPECT_EQ(collision.GetSolidPixelCount(), 3u * 40u * 20u + 10u * 20u);
  EXPECT_TRUE(collision.IsPixelSolid(500, -200));
  EXPECT_FALSE(collision.IsPixelSolid(0, 0));
  // The draw flags the bake gave go back to 0.
  WS_VisitNodesOfType(WS_TYPE_NODE_TEXTURE, &level, [](WS_SGNodeBase* pNode) {
    EXPECT_EQ(static_cast<WS_SGNodeTexture*>(pNode)->GetDrawFlags(), 0u);
  });
  // Each layer was built from its picture.
  for (uint32_t uLayer = 1; uLayer <= 3; ++uLayer) {
    EXPECT_TRUE(Baker().GetBakedLayer(uLayer)->GetGrid().isInitialised()) << uLayer;
    EXPECT_EQ(Baker().GetBakedLayer(uLayer)->GetDivision().uBakedLayer, uLayer);
  }
}

TEST_F(WSBakeProcessTest, ABakeToAStreamWritesTheTerrainSectionThatLoadsBackToTheSameLand) {
  ReadyTarget();
  WS_SceneGraph& level = m_pLevel->Graph();
  baketest::Level::AddTextureNode(level, m_Land, -300.0f, -40.0f, WS_TIER_MID);
  baketest::Level::AddTextureNode(level, m_Land, 0.0f, 0.0f, WS_TIER_FG);
  m_pLevel->AddBuilding(m_Land, 700.0f, 60.0f, m_Land);
  bakedtest::Stream out;
  const BakeRun run = Bake(out.p);
  ASSERT_EQ(run.finished, std::vector<bool>{true});
  const std::vector<uint8_t> bytes = out.Bytes();
  ASSERT_GT(bytes.size(), 8u + 3u * 28u + 5u);
  EXPECT_EQ(bakedtest::GetU32(bytes, 0), 6u);
  EXPECT_EQ(bakedtest::GetU32(bytes, 4), 3u);
  // The first layer record: marker 1, division version 3, 8192 x 4096,
  // reserved 0, layer 1, kind 2.
  const std::vector<uint32_t> record = {1, 3, 8192, 4096, 0, 1, 2};
  for (size_t i = 0; i < record.size(); ++i) EXPECT_EQ(bakedtest::GetU32(bytes, 8 + 4 * i), record[i]) << i;
  // The building list ends the section: one building, id 1.
  EXPECT_EQ(bakedtest::GetU32(bytes, bytes.size() - 5), 1u);
  EXPECT_EQ(bytes.back(), 1u);
  // With a stream only the file is written: the layers stay empty.
  EXPECT_FALSE(Baker().GetBakedLayer(2)->GetGrid().isInitialised());

  const std::vector<uint8_t> baked(Baker().GetStates().GetData(),
                                   Baker().GetStates().GetData() + WS_BakingStates::kWidth * WS_BakingStates::kHeight);
  bakedtest::Stream in(bytes);
  ASSERT_TRUE(m_pLevel->m_pWorld->SerialiseInBakedWorld(in.p));
  EXPECT_EQ(std::memcmp(baked.data(), Baker().GetStates().GetData(), baked.size()), 0);
  EXPECT_EQ(Cell(-300, -40), WS_BakingStates::kLandBit);
  EXPECT_EQ(Cell(700, 60), WS_BakingStates::kLandBit | (1u << 3));
  EXPECT_EQ(m_pLevel->m_pWorld->GetDestructionManager().GetBuildingCount(), 1u);
}

TEST_F(WSBakeProcessTest, ALevelWithoutBuildingsWritesACountOfZeroAndRegistersNone) {
  ReadyTarget();
  baketest::Level::AddTextureNode(m_pLevel->Graph(), m_Land, 0.0f, 0.0f, WS_TIER_MID);
  bakedtest::Stream out;
  ASSERT_EQ(Bake(out.p).finished, std::vector<bool>{true});
  const std::vector<uint8_t> bytes = out.Bytes();
  EXPECT_EQ(bakedtest::GetU32(bytes, bytes.size() - 4), 0u);
  EXPECT_EQ(m_pLevel->m_pWorld->GetDestructionManager().GetBuildingCount(), 0u);
}

// Baking the open level again: a building keeps the id the first bake gave
// it, is listed once and held by the building manager again, and a building
// without one gets an id no kept one holds.
TEST_F(WSBakeProcessTest, ABakeAgainKeepsEachBuildingsIdAndListsItOnce) {
  ReadyTarget();
  WS_SGNodePrefabBuilding* pA = m_pLevel->AddBuilding(m_Land, -500.0f, 0.0f);
  WS_SGNodePrefabBuilding* pB = m_pLevel->AddBuilding(m_Land, 500.0f, 0.0f);
  ASSERT_EQ(Bake().finished, std::vector<bool>{true});
  // The one the bake meets first got 1.
  WS_SGNodePrefabBuilding* pEarly = pA->GetBuildingID() == 1 ? pA : pB;
  WS_SGNodePrefabBuilding* pLate = pEarly == pA ? pB : pA;
  ASSERT_EQ(pLate->GetBuildingID(), 2u);
  const int32_t iEarlyX = pEarly == pA ? -500 : 500;
  // The early one is new again (as a prefab put in since); the late one
  // keeps 1, which the early one, met first, must not be given.
  pEarly->SetBuildingID(0);
  pLate->SetBuildingID(1);
  bakedtest::Stream out;
  ASSERT_EQ(Bake(out.p).finished, std::vector<bool>{true});
  EXPECT_EQ(pLate->GetBuildingID(), 1u);
  EXPECT_EQ(pEarly->GetBuildingID(), 2u);
  EXPECT_EQ(Baker().GetBuildingIds(), (std::vector<uint8_t>{2, 1}));
  const WS_BuildingManager& buildings = m_pLevel->m_pWorld->GetBuildingManager();
  EXPECT_EQ(buildings.GetCount(), 2u);
  EXPECT_NE(buildings.Get(1), nullptr);
  EXPECT_NE(buildings.Get(2), nullptr);
  EXPECT_EQ(Cell(iEarlyX, 0), WS_BakingStates::kLandBit | (2u << 3));
  EXPECT_EQ(Cell(-iEarlyX, 0), WS_BakingStates::kLandBit | (1u << 3));
  // The file lists each once: count 2, then 2 and 1.
  const std::vector<uint8_t> bytes = out.Bytes();
  EXPECT_EQ(bakedtest::GetU32(bytes, bytes.size() - 6), 2u);
  EXPECT_EQ(bytes[bytes.size() - 2], 2u);
  EXPECT_EQ(bytes.back(), 1u);
  // A third bake with nothing changed lists the same.
  ASSERT_EQ(Bake().finished, std::vector<bool>{true});
  EXPECT_EQ(Baker().GetBuildingIds(), (std::vector<uint8_t>{2, 1}));
  EXPECT_EQ(m_pLevel->m_pWorld->GetDestructionManager().GetBuildingCount(), 2u);
}

// The grid holds building ids 1 to 6: a seventh building gets none (it is
// reported), stays out of the land's ids, the list and the destruction
// manager's regions; the six others are baked as ever.
TEST_F(WSBakeProcessTest, ABuildingPastTheSixTheGridHoldsIsReportedAndNotRegistered) {
  ReadyTarget();
  std::vector<WS_SGNodePrefabBuilding*> buildings;
  for (int i = 0; i < 7; ++i) buildings.push_back(m_pLevel->AddBuilding(m_Land, -3000.0f + 500.0f * i, 0.0f));
  QebAssertCapture asserts;
  ASSERT_EQ(Bake().finished.size(), 1u);
  EXPECT_TRUE(asserts.HasExpression("uIo < WS_BUILDINGS_MAX"));
  std::vector<uint8_t> listed = Baker().GetBuildingIds();
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(listed, (std::vector<uint8_t>{1, 2, 3, 4, 5, 6}));
  uint32_t uRefused = 0, uSeen = 0;
  for (int i = 0; i < 7; ++i) {
    const uint32_t uID = buildings[i]->GetBuildingID();
    EXPECT_EQ(Cell(-3000 + 500 * i, 0), WS_BakingStates::kLandBit | (uID << 3)) << i;
    if (uID == 0) ++uRefused;
    uSeen |= 1u << uID;
  }
  EXPECT_EQ(uRefused, 1u);
  EXPECT_EQ(uSeen, 0x7Fu);  // 0 (the refused one) and 1 to 6
  EXPECT_EQ(m_pLevel->m_pWorld->GetBuildingManager().Get(7), nullptr);
  const WS_DestructionManager& destruction = m_pLevel->m_pWorld->GetDestructionManager();
  ASSERT_EQ(destruction.GetBuildingCount(), 6u);
  uint32_t uKeys = 0;
  for (uint32_t i = 0; i < 6; ++i) uKeys |= 1u << destruction.GetBuilding(i).key;
  EXPECT_EQ(uKeys, 0x7Eu);
}

TEST_F(WSBakeProcessTest, ATextureOutsideTheThreeTiersSpoilsTheBakeWhichStillEnds) {
  for (const int32_t iTier : {0, 4}) {
    SCOPED_TRACE(iTier);
    TearDown();
    SetUp();
    ReadyTarget();
    baketest::Level::AddTextureNode(m_pLevel->Graph(), m_Land, 0.0f, 0.0f, WS_TIER_MID);
    baketest::Level::AddTextureNode(m_pLevel->Graph(), m_Land, 100.0f, 0.0f, iTier);
    QebAssertCapture asserts;
    const BakeRun run = Bake();
    EXPECT_EQ(run.finished, std::vector<bool>{false});
    EXPECT_EQ(run.uFrames, 13u);
    EXPECT_FALSE(Baker().IsBakeInProgress());
    EXPECT_TRUE(asserts.HasExpression("m_bStatusGood"));
    // The good texture is land all the same.
    EXPECT_EQ(Cell(0, 0), WS_BakingStates::kLandBit);
  }
}

// The state pass's workers as the baker starts them: how many it asked
// for, and from the how-manieth on none can be made.
struct WorkerStarts {
  static inline uint32_t s_uAsked = 0;
  static inline uint32_t s_uFailFrom = UINT32_MAX;
  static bool Start(std::thread& rHandle, std::function<void()> work) {
    if (s_uAsked++ >= s_uFailFrom) return false;
    return WS_Baker::StartThread(rHandle, std::move(work));
  }
  WorkerStarts(uint32_t uFailFrom) {
    s_uAsked = 0;
    s_uFailFrom = uFailFrom;
    WS_Baker::SetWorkerStarter(&Start);
  }
  ~WorkerStarts() { WS_Baker::SetWorkerStarter(nullptr); }
};

TEST_F(WSBakeProcessTest, TheStatePassRunsOnFourWorkersAndAWorkerThatCannotStartFailsTheBakeWithoutAWait) {
  ReadyTarget();
  baketest::Level::AddTextureNode(m_pLevel->Graph(), m_Land, -1000.0f, 300.0f, WS_TIER_MID);
  baketest::Level::AddTextureNode(m_pLevel->Graph(), m_Land, 500.0f, 1500.0f, WS_TIER_MID);  // in the top band
  {
    WorkerStarts starts(UINT32_MAX);
    const BakeRun run = Bake();
    EXPECT_EQ(run.finished, std::vector<bool>{true});
    EXPECT_EQ(WorkerStarts::s_uAsked, WS_Baker::kStateWorkers);
    EXPECT_EQ(Cell(-1020, 290), WS_BakingStates::kLandBit);
    EXPECT_EQ(Cell(500, 1500), WS_BakingStates::kLandBit);
    EXPECT_EQ(m_pLevel->m_pWorld->GetCollisionManager().GetSolidPixelCount(), 2u * 40u * 20u);
  }
  // The third worker cannot start: the two that did are joined, the fourth
  // is never asked for, and the bake ends with its failure.
  for (const uint32_t uFailFrom : {0u, 2u}) {
    SCOPED_TRACE(uFailFrom);
    WorkerStarts starts(uFailFrom);
    QebAssertCapture asserts;
    const BakeRun run = Bake();
    EXPECT_EQ(run.finished, std::vector<bool>{false});
    EXPECT_EQ(run.uFrames, 13u);
    EXPECT_EQ(WorkerStarts::s_uAsked, uFailFrom + 1);
    EXPECT_TRUE(asserts.HasExpression("m_threadHandle > 0"));
    EXPECT_FALSE(Baker().IsBakeInProgress());
  }
  // Every handle is empty again: the next bake starts its four and succeeds.
  WorkerStarts starts(UINT32_MAX);
  EXPECT_EQ(Bake().finished, std::vector<bool>{true});
  EXPECT_EQ(WorkerStarts::s_uAsked, WS_Baker::kStateWorkers);
}

}  // namespace

namespace loadedbuildings {

std::vector<std::string> s_Reports;
void CollectReport(int32_t /*iLevel*/, const char* pszText) { s_Reports.emplace_back(pszText); }

// A texture node entry of a prefab document.
Json::Value TextureEntry(uint32_t uID, uint32_t uParent, XID texture, float fHalfW, float fHalfH, float y) {
  Json::Value node;
  node["WSIDBase"]["m_ID"] = uID;
  Json::Value& base = node["WS_SGNodeBase"];
  base["ParentID"] = uParent;
  base["m_Bounds"]["Left"] = -fHalfW;
  base["m_Bounds"]["Right"] = fHalfW;
  base["m_Bounds"]["Top"] = fHalfH;
  base["m_Bounds"]["Bottom"] = -fHalfH;
  base["m_Name"] = uParent == 0 ? "Walls" : "Roof";
  base["m_ResID"] = texture.ToU32();
  base["m_Tier"] = WS_TIER_MID;
  base["m_Translation"]["x"] = 0;
  base["m_Translation"]["y"] = y;
  base["m_Translation"]["z"] = 0;
  base["m_bActive"] = true;
  base["m_bBakeable"] = true;
  base["m_bInvisible"] = false;
  base["m_bAllowVehicleSpawns"] = uParent == 0;
  node["WS_SGNodeTexture"]["m_bIndestructible"] = false;
  return node;
}

}  // namespace loadedbuildings

// A level's buildings as the game bakes it at load and as the game loads it
// from the baked file: the same shapes registered with the destruction
// manager. The file keeps only the ids and the cells; the hut's prefab (a
// resource with its document in memory) covers its cells exactly and is
// registered by its own bounds and matrix, as the bake registers it, with
// its vehicle-spawn permission. Its land has no background part under it,
// so its cells come back from the middle layer. A building made of no
// prefab resource is registered by its cells' rectangle, and the log says
// so.
TEST_F(WSBakeProcessTest, ALoadedWorldRegistersItsBuildingsByTheirPrefabsAsTheBakeAtLoadDoes) {
  using namespace loadedbuildings;
  s_Reports.clear();
  WS_SetReportCallback(&CollectReport);
  ReadyTarget();
  const XID walls = m_pLevel->AddTexture("walls.png", baketest::MakePicture(80, 48, kOpaque));
  // A roof whose two top corners are clear: the land is not a rectangle.
  WS_BakeTarget::Picture roof = baketest::MakePicture(96, 20, kOpaque);
  for (uint32_t y = 0; y < 6; ++y)
    for (uint32_t x = 0; x < 96; ++x)
      if (x < 6 - y || x >= 90 + y) roof.pixels[(y * 96 + x) * 4 + 3] = 0;
  const XID roofTexture = m_pLevel->AddTexture("roof.png", roof);
  Json::Value prefab;
  prefab["prefab"]["name"] = "Hut";
  prefab["prefab"]["type"] = RM_TYPE_PREFAB_BUILDING;
  const uint32_t uRoot = XID(WS_TYPE_NODE_TEXTURE, 1).ToU32();
  prefab["scenegraph"]["Node_[0]"] = TextureEntry(uRoot, 0, walls, 40.0f, 24.0f, 0.0f);
  prefab["scenegraph"]["Node_[1]"] = TextureEntry(XID(WS_TYPE_NODE_TEXTURE, 2).ToU32(), uRoot, roofTexture, 48.0f,
                                                  10.0f, 34.0f);
  prefab["scenegraph"]["nodeloop"] = 2;
  const std::string strPrefab = Json::FastWriter().write(prefab);
  WSRM_Resource* pHut = m_pLevel->m_pResources->CreateResource(XID(RM_TYPE_PREFAB_BUILDING, 1).ToU32(), "hut.bld");
  ASSERT_NE(pHut, nullptr);
  auto* pBytes = new uint8_t[strPrefab.size()];
  std::memcpy(pBytes, strPrefab.data(), strPrefab.size());
  pHut->AdoptRawData(pBytes, static_cast<uint32_t>(strPrefab.size()));
  // A land prefab of the other building's very picture shares the prefab
  // table: it is land, never a building's prefab.
  Json::Value land;
  land["prefab"]["name"] = "Patch";
  land["prefab"]["type"] = RM_TYPE_PREFAB_LAND;
  land["scenegraph"]["Node_[0]"] = TextureEntry(uRoot, 0, m_Land, 20.0f, 10.0f, 0.0f);
  land["scenegraph"]["nodeloop"] = 1;
  const std::string strLand = Json::FastWriter().write(land);
  WSRM_Resource* pPatch = m_pLevel->m_pResources->CreateResource(XID(RM_TYPE_PREFAB_LAND, 2).ToU32(), "patch.lnd");
  ASSERT_NE(pPatch, nullptr);
  auto* pLandBytes = new uint8_t[strLand.size()];
  std::memcpy(pLandBytes, strLand.data(), strLand.size());
  pPatch->AdoptRawData(pLandBytes, static_cast<uint32_t>(strLand.size()));

  WS_SceneGraph& level = m_pLevel->Graph();
  baketest::Level::AddTextureNode(level, m_Land, -300.0f, -40.0f, WS_TIER_MID);
  baketest::Level::AddTextureNode(level, m_Land, -300.0f, -40.0f, WS_TIER_BG);
  auto* pBuilding =
      static_cast<WS_SGNodePrefabBuilding*>(level.CreateNode(WS_TYPE_NODE_PREFAB_BUILDING, XID(), XID(), true, true));
  ASSERT_TRUE(pBuilding->LoadLocal(pHut->GetID()));
  pBuilding->SetPosition2D(1150.0f, -76.0f);
  m_pLevel->AddBuilding(m_Land, -900.0f, 300.0f, m_Land);
  const uint32_t uFlags = 63;
  level.UpdateAll(&uFlags, true, XMatrix4f::c_Identity, 0.0f);

  WS_DestructionManager& destruction = m_pLevel->m_pWorld->GetDestructionManager();
  const auto registered = [&destruction]() {
    std::map<uint32_t, WS_DMBuilding> byKey;
    for (uint32_t i = 0; i < destruction.GetBuildingCount(); ++i) byKey[destruction.GetBuilding(i).key] = destruction.GetBuilding(i);
    return byKey;
  };
  ASSERT_EQ(Bake().finished, std::vector<bool>{true});
  const std::map<uint32_t, WS_DMBuilding> atLoad = registered();
  ASSERT_EQ(atLoad.size(), 2u);
  const uint32_t uHut = pBuilding->GetBuildingID();
  const uint32_t uOther = uHut == 1 ? 2 : 1;
  const std::vector<uint8_t> grid(Baker().GetStates().GetData(),
                                  Baker().GetStates().GetData() + WS_BakingStates::kWidth * WS_BakingStates::kHeight);
  bakedtest::Stream out;
  ASSERT_EQ(Bake(out.p).finished, std::vector<bool>{true});

  // The saved world loaded into a fresh one.
  destruction.SetBuildingCount(0);
  m_pLevel->m_pWorld->ResetWorld();
  s_Reports.clear();
  bakedtest::Stream in(out.Bytes());
  ASSERT_TRUE(m_pLevel->m_pWorld->SerialiseInBakedWorld(in.p));
  EXPECT_EQ(std::memcmp(grid.data(), Baker().GetStates().GetData(), grid.size()), 0) << "the land-state grid";
  EXPECT_EQ(Cell(1150, -100), WS_BakingStates::kLandBit | (uHut << 3));
  const std::map<uint32_t, WS_DMBuilding> loaded = registered();
  ASSERT_EQ(loaded.size(), 2u);
  const WS_DMBuilding& baked = atLoad.at(uHut);
  const WS_DMBuilding& read = loaded.at(uHut);
  EXPECT_EQ(read.x0, baked.x0);
  EXPECT_EQ(read.y0, baked.y0);
  EXPECT_EQ(read.width, baked.width);
  EXPECT_EQ(read.height, baked.height);
  EXPECT_EQ(std::memcmp(&read.transform, &baked.transform, sizeof(XMatrix4f)), 0) << "the hut's matrix";
  EXPECT_EQ(read.transform.m41, 1150.0f);
  // Blasts meet the hut alike in both worlds: about it, and at its corners.
  for (const float fX : {1102.0f, 1150.0f, 1196.0f, 1300.0f})
    for (const float fY : {-110.0f, -76.0f, -44.0f, -20.0f}) {
      WS_DMExplosionBlast blast{};
      blast.x = fX;
      blast.y = fY;
      blast.size = 24.0f;
      blast.cutOut = 0.5f;
      EXPECT_EQ(WS_DestructionManager::BlastHitsBuilding(blast, read),
                WS_DestructionManager::BlastHitsBuilding(blast, baked))
          << fX << ", " << fY;
    }
  // Measured where the hut stands, not about the world's origin.
  for (const auto& [fX, fY, bHits] : {std::tuple{1150.0f, -100.0f, true}, std::tuple{0.0f, 0.0f, false}}) {
    WS_DMExplosionBlast blast{};
    blast.x = fX;
    blast.y = fY;
    blast.size = 24.0f;
    blast.cutOut = 0.5f;
    EXPECT_EQ(WS_DestructionManager::BlastHitsBuilding(blast, read), bHits) << fX << ", " << fY;
  }
  const WS_Building* pRecord = m_pLevel->m_pWorld->GetBuildingManager().Get(uHut);
  ASSERT_NE(pRecord, nullptr);
  {
    QebAssertCapture asserts;
    EXPECT_TRUE(pRecord->GetAllowVehicleSpawn()) << "the prefab's root allows vehicles";
    EXPECT_FALSE(asserts.HasExpression("m_bAllowVehicleSpawnSet"));
  }
  // The other building has no prefab resource: the rectangle its cells
  // cover, top-left corner, upright.
  const WS_DMBuilding& other = loaded.at(uOther);
  EXPECT_EQ(other.x0, -920.0f);
  EXPECT_EQ(other.y0, 310.0f);
  EXPECT_EQ(other.width, 40.0f);
  EXPECT_EQ(other.height, 20.0f);
  const auto logged = [](const std::string& strStart) {
    return std::any_of(s_Reports.begin(), s_Reports.end(),
                       [&strStart](const std::string& str) { return str.rfind(strStart, 0) == 0; });
  };
  EXPECT_TRUE(logged("WS_Baker: building " + std::to_string(uHut) +
                     " of the loaded world is the building prefab hut.bld placed at (1150, -76)"));
  EXPECT_TRUE(logged("WS_Baker: building " + std::to_string(uOther) +
                     " of the loaded world is registered as the rectangle its cells cover (-920, 310, 40 x 20): no "
                     "building prefab covers exactly its cells"));
  WS_SetReportCallback(nullptr);
}
