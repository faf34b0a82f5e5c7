// Giblet pools: loading a giblet file into suspended pieces, the spawn
// count rules and the 64-piece cap, the launch's direction, start and
// speed, the flight (spent, impacts, bounces, leaving the world, the sea),
// and the blocks the snapshots keep.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/audio/SoundMan.h"
#include "game/effects/Giblet.h"
#include "game/effects/GibletMan.h"
#include "game/effects/GibletPool.h"
#include "game/effects/WaterMan.h"
#include "game/render/BaseMesh.h"
#include "game/tasktree/BaseEntity.h"
#include "game/tasktree/TaskMan.h"
#include "game/tasktree/TickSums.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/stream/IXStorage.h"
#include "qeb/stream/XMultiStorage.h"
#include "qeb/xapp/TaskManager.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebStorageAccess.h"
#include "qeb/xbase/Qebmo.h"
#include "tests/game/effects/GibletTestTree.h"
#include "tests/game/world/PhysicsWorldTestSupport.h"

namespace {

// One description block of a giblet file.
std::string GibletPoolDesc(uint32_t uMaxBounces, const char* pszSpeed = "Min = 4.0; Max = 6.0;") {
  return std::string(
             "P = {\n GibletName = \"Bolt\"; MeshName = \"Giblet_Bolt\";\n"
             " ExpiryTime = { Min = 3.0; Max = 5.0; }\n MaxBounces = ") +
         std::to_string(uMaxBounces) + ";\n InitialSpeed = { " + pszSpeed +
         " }\n SpinRate = 2.0; Mass = 0.5; BounceLevel = 0.5; BounceFriction = 0.5; AirFriction = 1.0;\n"
         " WindResponse = 0.0; GravityResponse = 1.0; ImpactSound = \"Zarns/Giblets/Clank\";\n"
         " CollisionMask = \"MediumGiblet\";\n}\n";
}

std::string GibletPoolFile(uint32_t uDescs, uint32_t uMin, uint32_t uMax, uint32_t uMaxBounces = 5) {
  // A giblet file is one statement whose block holds the keys.
  std::string text = "Giblets = {\nNumberToSpawn = { Min = " + std::to_string(uMin) +
                     "; Max = " + std::to_string(uMax) + "; }\nGibletList = {\n";
  for (uint32_t i = 0; i < uDescs; ++i) text += GibletPoolDesc(uMaxBounces);
  return text + "}\n}\n";
}

class GibletPoolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_pTree = std::make_unique<giblettest::GibletTestTree>();
    m_pSounds = m_pTree->m_pSounds.Get();
    m_pWater = m_pTree->m_pWater.Get();
    m_pGiblets = m_pTree->m_pGiblets.Get();
    m_pTaskMan = m_pTree->m_pTaskMan.Get();
    m_pPhysics = m_pTree->m_pPhysics.get();
    m_pAsserts = std::make_unique<QebAssertCapture>();
  }
  void TearDown() override {
    m_pAsserts.reset();
    m_pTree.reset();
  }
  GibletPool* MakePool(const std::string& strName, const std::string& text) {
    return m_pTree->MakePool(strName, text);
  }
  void Tick(int iTicks = 1) {
    m_pTree->Tick(iTicks);
    m_fTime = m_pTree->m_fTime;
  }
  // A request, carried out by the next tick (the pools' latches are filled
  // by the tick before).
  void Request(const char* pszPool, float x, float y, float dx, float dy, float fScale = 1.0f) {
    m_pTree->Request(pszPool, x, y, dx, dy, fScale);
  }
  std::vector<Giblet*> Flying(GibletPool* pPool) const {
    std::vector<Giblet*> out;
    for (uint32_t d = 0; d < pPool->GetDescriptionCount(); ++d)
      for (uint32_t c = 0; c < GibletPool::kGibletsPerDescription; ++c)
        if (Giblet* p = pPool->GetGiblet(d, c); p != nullptr && p->IsActive()) out.push_back(p);
    return out;
  }
  // Reports other than the logical draws of a tick run without the engine's
  // own logic pass.
  uint32_t OwnReports() const {
    uint32_t n = 0;
    for (const QebAssertRecord& r : m_pAsserts->Records())
      n += r.strReport.find("GetUpdateType") == std::string::npos;
    return n;
  }
  uint32_t Reports(const char* pszText) const {
    uint32_t n = 0;
    for (const QebAssertRecord& r : m_pAsserts->Records())
      n += r.strReport.find(pszText) != std::string::npos;
    return n;
  }

  std::unique_ptr<giblettest::GibletTestTree> m_pTree;
  SoundMan* m_pSounds = nullptr;
  WaterMan* m_pWater = nullptr;
  GibletMan* m_pGiblets = nullptr;
  TaskMan* m_pTaskMan = nullptr;
  physics_world_test::PhysicsWorld* m_pPhysics = nullptr;
  std::unique_ptr<QebAssertCapture> m_pAsserts;
  float m_fTime = 0.0f;
};

TEST_F(GibletPoolTest, APoolMakesTenSuspendedPiecesPerDescription) {
  GibletPool* pPool = MakePool("Farm", GibletPoolFile(3, 2, 4));
  ASSERT_NE(pPool, nullptr);
  EXPECT_EQ(pPool->GetName(), "Farm");
  EXPECT_EQ(pPool->GetIndex(), 0);
  EXPECT_EQ(pPool->GetDescriptionCount(), 3u);
  EXPECT_EQ(pPool->GetChildCount(), 30);
  uint32_t uSerial = 0;
  for (uint32_t d = 0; d < 3; ++d)
    for (uint32_t c = 0; c < GibletPool::kGibletsPerDescription; ++c) {
      Giblet* p = pPool->GetGiblet(d, c);
      ASSERT_NE(p, nullptr);
      EXPECT_EQ(p->GetSerial(), uSerial++);
      EXPECT_FALSE(p->IsActive());
      EXPECT_EQ(p->getTaskType(), TaskType_Giblet);
      EXPECT_EQ(p->GetMaskId(), 26);
      ASSERT_NE(p->GetMesh(), nullptr);
      EXPECT_FALSE(p->GetMesh()->IsVisible());
    }
  EXPECT_EQ(pPool->GetGiblet(3, 0), nullptr);
  // A second pool of the same name is the same pool; an empty name makes none.
  m_pGiblets->CreateGibletPool("Farm");
  m_pGiblets->CreateGibletPool("");
  EXPECT_EQ(m_pGiblets->GetPoolCount(), 1u);
  EXPECT_EQ(OwnReports(), 0u);
}

TEST_F(GibletPoolTest, BadFilesGivePoolsThatLaunchNothing) {
  // No file: reported, no spawn counts. Fifty descriptions: none kept, and
  // each round of a spawn finds ten empty entries in row 0.
  GibletPool* pNone = MakePool("Crowded", GibletPoolFile(50, 2, 3));
  GibletPool* pMissing2 = nullptr;
  m_pGiblets->CreateGibletPool("ReallyMissing");
  pMissing2 = m_pGiblets->FindGibletPool("ReallyMissing");
  ASSERT_NE(pNone, nullptr);
  ASSERT_NE(pMissing2, nullptr);
  EXPECT_EQ(Reports("m_tweakFile != nullptr"), 1u);
  EXPECT_EQ(pMissing2->GetSpawnMin(), 0u);
  EXPECT_EQ(pMissing2->GetSpawnMax(), 0u);
  EXPECT_EQ(pNone->GetDescriptionCount(), 0u);
  EXPECT_EQ(pNone->GetChildCount(), 0);
  Tick();
  Request("ReallyMissing", 100.0f, 100.0f, 0.0f, 0.0f);
  Request("Crowded", 100.0f, 100.0f, 0.0f, 0.0f);
  Tick();
  EXPECT_EQ(m_pGiblets->GetActiveGibletCount(), 0u);
  EXPECT_EQ(Reports("Ran out of giblets!"), 20u);  // 2 rounds x 10 empty entries
  // An unknown pool is reported and dropped; an empty name or a disabled
  // manager do nothing and say nothing.
  m_pAsserts->Clear();
  GibletSpawnRequest request{};
  std::strcpy(request.m_szPoolName, "Unknown");
  EXPECT_FALSE(m_pGiblets->SpawnGiblets(request));
  EXPECT_EQ(Reports("unable to find giblet pool"), 1u);
  m_pAsserts->Clear();
  request.m_szPoolName[0] = '\0';
  EXPECT_TRUE(m_pGiblets->SpawnGiblets(request));
  m_pGiblets->SetEnabled(false);
  std::strcpy(request.m_szPoolName, "Unknown");
  EXPECT_TRUE(m_pGiblets->SpawnGiblets(request));
  EXPECT_EQ(OwnReports(), 0u);
}

TEST_F(GibletPoolTest, SpawnCountsFollowTheRangeTheScaleAndTheCap) {
  GibletPool* pBig = MakePool("Big", GibletPoolFile(40, 60, 61));
  GibletPool* pSmall = MakePool("Small", GibletPoolFile(2, 8, 10));
  GibletPool* pHalf = MakePool("Half", GibletPoolFile(1, 3, 4));
  ASSERT_TRUE(pBig && pSmall && pHalf);
  Tick();
  // A range of one draws its Min; half of 3 is 1.5, which launches 1.
  Request("Half", 200.0f, 100.0f, 0.0f, 0.0f, 0.5f);
  Tick();
  EXPECT_EQ(Flying(pHalf).size(), 1u);
  Request("Big", 200.0f, 100.0f, 0.0f, 0.0f);
  Tick();
  EXPECT_EQ(Flying(pBig).size(), 60u);
  EXPECT_EQ(m_pGiblets->GetActiveGibletCount(), 61u);
  // 61 fly: Min 8, Max 10 launch at most the 3 left under the cap; then none.
  Request("Small", 200.0f, 100.0f, 0.0f, 0.0f);
  Request("Small", 200.0f, 100.0f, 0.0f, 0.0f);
  Tick();
  EXPECT_EQ(Flying(pSmall).size(), 3u);
  EXPECT_EQ(m_pGiblets->GetActiveGibletCount(), 64u);
  EXPECT_EQ(OwnReports(), 0u);
}

// A scale read from data may be anything: a negative or not-a-number scale
// launches nothing, and a huge one launches what the pool holds and ends.
TEST_F(GibletPoolTest, ANegativeOrNotANumberScaleLaunchesNothingAndAHugeOneEnds) {
  GibletPool* pSmall = MakePool("Small", GibletPoolFile(2, 3, 4));
  ASSERT_NE(pSmall, nullptr);
  Tick();
  for (float fScale : {-1.0f, std::numeric_limits<float>::quiet_NaN(), 0.0f}) {
    Request("Small", 200.0f, 100.0f, 0.0f, 0.0f, fScale);
    Tick();
    EXPECT_TRUE(Flying(pSmall).empty()) << fScale;
  }
  Request("Small", 200.0f, 100.0f, 0.0f, 0.0f, 3.0e38f);
  Tick();
  EXPECT_EQ(Flying(pSmall).size(), 20u);  // every piece of its two descriptions
}

TEST_F(GibletPoolTest, SixtyActiveLeaveRoomForFourAndLongNamesAreCut) {
  // A 40-character name in a request looks up its first 31 characters.
  const std::string strName(31, 'g');
  GibletPool* pBig = MakePool("Big", GibletPoolFile(40, 60, 61));
  GibletPool* pCut = MakePool(strName, GibletPoolFile(2, 8, 10));
  ASSERT_TRUE(pBig && pCut);
  Tick();
  Request("Big", 200.0f, 100.0f, 0.0f, 0.0f);
  Tick();
  ASSERT_EQ(m_pGiblets->GetActiveGibletCount(), 60u);
  Request((strName + "123456789").c_str(), 200.0f, 100.0f, 0.0f, 0.0f);
  Tick();
  EXPECT_EQ(Flying(pCut).size(), 4u);
  EXPECT_EQ(OwnReports(), 0u);
}

TEST_F(GibletPoolTest, ALaunchLeavesWithinFortyFiveDegreesOfTheWayAwayFromTheDirection) {
  GibletPool* pPool = MakePool("Farm", GibletPoolFile(4, 9, 10));
  ASSERT_NE(pPool, nullptr);
  struct Case {
    float dx, dy;  // the request's direction (world)
    float ux, uy;  // the way the pieces should fly (world)
  };
  const Case kCases[] = {{0.0f, 0.0f, 0.0f, -1.0f}, {1.0f, 0.0f, -1.0f, 0.0f}, {0.0f, -3.0f, 0.0f, 1.0f}};
  for (const Case& c : kCases) {
    m_pGiblets->RemoveAllGiblets();
    Tick(2);
    ASSERT_EQ(m_pGiblets->GetActiveGibletCount(), 0u);
    const float fNow = m_fTime + TaskMan::kLogicStep;
    Request("Farm", 300.0f, 200.0f, c.dx, c.dy);
    m_pGiblets->LogicUpdate(fNow);  // the spawn alone, before any flight step
    const std::vector<Giblet*> flying = Flying(pPool);
    ASSERT_EQ(flying.size(), 9u);
    for (Giblet* p : flying) {
      const CollisionVec2 v = p->GetWorldVelocity();
      const float fSpeed = std::sqrt(v.x * v.x + v.y * v.y);
      EXPECT_GE(fSpeed, 4.0f - 1e-4f);
      EXPECT_LE(fSpeed, 6.0f + 1e-4f);
      const float fCos = (v.x * c.ux + v.y * c.uy) / fSpeed;
      EXPECT_GE(fCos, std::cos(3.1415927f / 4.0f) - 1e-4f) << c.dx << "," << c.dy;
      // From the centre: 8 across and 20 up or down along the launch angle.
      const CollisionVec2 at = p->GetLegacyPosition();
      EXPECT_NEAR(at.x, 300.0f + 8.0f * v.x / fSpeed, 1e-3f);
      EXPECT_NEAR(at.y, 200.0f + 20.0f * v.y / fSpeed, 1e-3f);
      EXPECT_EQ(p->GetState(), Giblet::kState_Flying);
      EXPECT_EQ(p->GetCollisionTypeMask(), Giblet::kFilter_Flying);
      EXPECT_TRUE(p->IsCollisionActive());
      EXPECT_TRUE(p->GetMesh()->IsVisible());
      const Giblet::Data& d = p->GetGibletData();
      EXPECT_GE(d.m_ExpiryTime, m_pTaskMan->GetLogicalTime() + 3.0f - 1e-4f);
      EXPECT_LE(d.m_ExpiryTime, m_pTaskMan->GetLogicalTime() + 5.0f + 1e-4f);
      EXPECT_GE(d.m_DepthSpeed, 0.0f);
      EXPECT_LT(d.m_DepthSpeed, 20.0f);
    }
  }
  EXPECT_EQ(OwnReports(), 0u);
}

TEST_F(GibletPoolTest, FlightImpactsBouncesAndTheEnd) {
  GibletPool* pNoBounce = MakePool("Brittle", GibletPoolFile(1, 1, 2, 0));
  GibletPool* pPool = MakePool("Farm", GibletPoolFile(1, 1, 2, 5));
  ASSERT_TRUE(pNoBounce && pPool);
  Tick();
  Request("Brittle", 300.0f, 200.0f, 0.0f, 0.0f);
  Request("Farm", 300.0f, 200.0f, 0.0f, 0.0f);
  Tick();
  ASSERT_EQ(Flying(pNoBounce).size(), 1u);
  ASSERT_EQ(Flying(pPool).size(), 1u);
  // MaxBounces 0: spent at its first update, falling through the land.
  Giblet* pBrittle = Flying(pNoBounce)[0];
  EXPECT_EQ(pBrittle->GetState(), Giblet::kState_Spent);
  EXPECT_EQ(pBrittle->GetCollisionTypeMask(), Giblet::kFilter_Spent);

  Giblet* p = Flying(pPool)[0];
  EXPECT_EQ(p->GetState(), Giblet::kState_Flying);
  // The per-tick checksums read a flying giblet whole, and one back in its
  // pool (a free entry) as its flags and state alone.
  const auto summed = [p] {
    std::vector<uint8_t> bytes(p->GetDataSize()), full(p->GetDataSize());
    bytes.resize(p->SaveSummedData(bytes.data()));
    full.resize(p->SaveData(full.data()));
    return std::make_pair(bytes, full);
  };
  EXPECT_EQ(summed().first, summed().second);
  physics_world_test::WorldTestEntity* pLand = m_pPhysics->Add(TaskType_Land, 2, 0.0f, 0.0f);
  // Impacts: speed 30 is full strength; exactly 2 is none. Bounces in the
  // first second are not counted.
  p->SetVelocityXY(0.0f, 30.0f);
  p->Collide(pLand, 3);
  EXPECT_EQ(p->GetGibletData().m_ImpactPending, 1);
  EXPECT_FLOAT_EQ(p->GetGibletData().m_ImpactStrength, 1.0f);
  EXPECT_EQ(p->GetGibletData().m_BounceCount, 0u);
  const uint32_t uFired = m_pSounds->GetFiredEventCount();
  Tick();
  EXPECT_EQ(p->GetGibletData().m_ImpactPending, 0);
  EXPECT_EQ(m_pSounds->GetFiredEventCount(), uFired + 1);
  p->SetVelocityXY(2.0f, 0.0f);
  p->Collide(pLand, 2);
  EXPECT_EQ(p->GetGibletData().m_ImpactPending, 0);
  Tick(60);
  p->SetVelocityXY(0.0f, 10.0f);
  p->Collide(pLand, 3);
  EXPECT_EQ(p->GetGibletData().m_BounceCount, 1u);
  EXPECT_FLOAT_EQ(p->GetGibletData().m_ImpactStrength, 0.5f);
  // Into the sea: a splash request for the water manager.
  const uint32_t uQueued = m_pWater->GetQueuedCount();
  p->OnEnteredSea();
  EXPECT_EQ(m_pWater->GetQueuedCount(), uQueued + 1);
  // Out of the world: out of play, back in the pool at the next update.
  p->SetLegacyPositionXY(300.0f, 1.0e6f);
  Tick();
  EXPECT_EQ(p->GetState(), Giblet::kState_Idle);
  Tick();
  EXPECT_FALSE(p->IsActive());
  EXPECT_FALSE(p->IsCollisionActive());
  EXPECT_EQ(Flying(pPool).size(), 0u);
  EXPECT_EQ(summed().first, (std::vector<uint8_t>{p->GetFlags(), 0, 0, 0, 0}));
  EXPECT_EQ(OwnReports(), 0u);
}

// A giblet out of play keeps its per-tick checksum hash: its summed form is
// its flags and state, and each write of either marks it. Through a launch,
// the flight, the end and a second launch (when the pool's spare rule no
// longer keeps it), the kept hashes give the fresh hash every tick and the
// check finds no stale one.
TEST_F(GibletPoolTest, AGibletOutOfPlayKeepsItsTickSumsHashThroughEachLaunch) {
  GibletPool* pPool = MakePool("Farm", GibletPoolFile(1, 1, 2, 5));
  ASSERT_NE(pPool, nullptr);
  TaskObject* pRoot = m_pTaskMan->GetRoot();
  uint32_t uTick = 0;
  const auto check = [&](const std::string& strWhat) {
    const uint32_t uFresh = TickSums::StateHash(uTick, pRoot);
    EXPECT_EQ(TickSums::KeptStateHash(uTick, pRoot), uFresh) << strWhat;
    uint32_t uStale = 0;
    TickSums::KeptStateHash(uTick, pRoot, true, &uStale);
    EXPECT_EQ(uStale, 0u) << strWhat;
    ++uTick;
  };
  const auto tick = [&](const std::string& strWhat, int iTicks) {
    for (int i = 0; i < iTicks; ++i) {
      Tick();
      check(strWhat + ", tick " + std::to_string(i));
    }
  };
  tick("in the pool", 2);
  for (int iLaunch = 0; iLaunch < 2; ++iLaunch) {
    const std::string strLaunch = "launch " + std::to_string(iLaunch);
    Request("Farm", 300.0f, 200.0f, 0.0f, 0.0f);
    tick(strLaunch, 2);
    ASSERT_EQ(Flying(pPool).size(), 1u) << strLaunch;
    Giblet* p = Flying(pPool)[0];
    EXPECT_FALSE(p->MarksLogicalWrites()) << strLaunch;
    tick(strLaunch + " flying", 3);
    p->SetLegacyPositionXY(300.0f, 1.0e6f);
    tick(strLaunch + " out of the world", 3);
    EXPECT_FALSE(p->IsActive()) << strLaunch;
    EXPECT_TRUE(p->MarksLogicalWrites()) << strLaunch;
    tick(strLaunch + " back in the pool", 2);
  }
  EXPECT_EQ(OwnReports(), 0u);
}

TEST_F(GibletPoolTest, BlocksRoundTripAndBadOnesAreRefused) {
  GibletPool* pPool = MakePool("Farm", GibletPoolFile(1, 1, 2));
  ASSERT_NE(pPool, nullptr);
  Tick();
  Request("Farm", 300.0f, 200.0f, 0.0f, 0.0f);
  Tick(3);
  Giblet* p = Flying(pPool)[0];
  ASSERT_EQ(p->GetDataSize(), Giblet::kOwnDataSize + p->PhysicsEntity::GetDataSize());
  std::vector<uint8_t> saved(p->GetDataSize());
  p->SaveData(saved.data());
  const Giblet::Data kept = p->GetGibletData();
  Tick(5);
  EXPECT_NE(std::memcmp(&kept, &p->GetGibletData(), sizeof(kept)), 0);
  p->RestoreData(saved.data());
  EXPECT_EQ(std::memcmp(&kept, &p->GetGibletData(), sizeof(kept)), 0);
  EXPECT_EQ(p->GetDataMemberName(4), "Giblet");
  // A state past "spent" is refused whole.
  std::vector<uint8_t> bad = saved;
  bad[0] = 3;
  const Giblet::Data before = p->GetGibletData();
  p->RestoreData(bad.data());
  EXPECT_EQ(std::memcmp(&before, &p->GetGibletData(), sizeof(before)), 0);
  EXPECT_EQ(Reports("IsValidData(restored)"), 1u);
  // The pool's block is its 256 latches; a ready flag other than 0 or 1 is refused.
  ASSERT_EQ(pPool->GetDataSize(), GibletPool::kOwnDataSize + 1u);
  std::vector<uint8_t> latches(pPool->GetDataSize());
  pPool->SaveData(latches.data());
  EXPECT_EQ(pPool->GetReadyLatchCount(), GibletPool::kMaxThreadedRands);
  latches[8] = 2;
  pPool->RestoreData(latches.data());
  EXPECT_EQ(Reports("IsValidLatches(restored)"), 1u);
}

// A request still waiting when a snapshot is restored was raised by the
// state being left (a blast's giblets, a piece entering the sea in the last
// tick before the restore): the tick after the restore follows from the
// restored state alone, as on a device that restored the same snapshot with
// nothing waiting. A network repair restores on each device at its own tick.
TEST_F(GibletPoolTest, ARestoreDropsTheRequestsWaitingForTheNextTick) {
  ASSERT_NE(MakePool("Farm", GibletPoolFile(1, 1, 2)), nullptr);
  Tick();
  const auto Save = [this] {
    std::vector<uint8_t> bytes(m_pTaskMan->GetSavedSnapshotSize());
    EXPECT_EQ(m_pTaskMan->SaveSnapshot(bytes.data(), static_cast<uint32_t>(bytes.size())) +
                  TaskMan::kSnapshotHeaderSize,
              bytes.size());
    return bytes;
  };
  const std::vector<uint8_t> snapshot = Save();
  const auto Restore = [&] {
    return m_pTaskMan->RestoreSnapshot(snapshot.data(), static_cast<uint32_t>(snapshot.size()));
  };
  ASSERT_TRUE(Restore());
  Tick();
  const std::vector<uint8_t> restoredAlone = Save();
  const struct {
    const char* pszWhat;
    std::function<void()> raise;
  } cases[] = {
      {"giblets", [&] { Request("Farm", 300.0f, 200.0f, 0.0f, 0.0f); }},
      {"a splash", [&] { m_pWater->SplashAt(300.0f, 20.0f, 0.0f, -10.0f, 10.0f); }},
      {"both", [&] {
         Request("Farm", 300.0f, 200.0f, 0.0f, 0.0f);
         m_pWater->SplashAt(300.0f, 20.0f, 0.0f, -10.0f, 10.0f);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pszWhat);
    Tick(3);
    c.raise();
    ASSERT_GT(m_pGiblets->GetQueuedCount() + m_pWater->GetQueuedCount(), 0u);
    ASSERT_TRUE(Restore());
    EXPECT_EQ(m_pGiblets->GetQueuedCount(), 0u);
    EXPECT_EQ(m_pWater->GetQueuedCount(), 0u);
    Tick();
    EXPECT_TRUE(Save() == restoredAlone) << "the tick after the restore carried out what waited before it";
  }
  // What is asked after the restore is carried out as ever.
  Request("Farm", 300.0f, 200.0f, 0.0f, 0.0f);
  m_pWater->SplashAt(300.0f, 20.0f, 0.0f, -10.0f, 10.0f);
  Tick();
  EXPECT_FALSE(Save() == restoredAlone);
  EXPECT_EQ(m_pWater->GetActiveCount(), 1u);
}

}  // namespace
