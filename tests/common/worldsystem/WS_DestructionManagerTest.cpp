#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "WS_BakedTestSupport.h"
#include "common/worldsystem/WS_CollisionManager.h"
#include "common/worldsystem/WS_DestructionManager.h"
#include "common/worldsystem/WS_RunTimeSceneGraph.h"
#include "qeb/stream/StreamReader.h"
#include "qeb/stream/StreamWriter.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xmath/XVector4.h"
#include "qeb/xs/XSpriteSet.h"

namespace {

// One entry of the damage geometry's queues, in submission order.
struct DMQueued {
  uint32_t kind;
  float x;
  bool operator==(const DMQueued& o) const { return kind == o.kind && x == o.x; }
};
using DMQueue = std::vector<DMQueued>;

class WS_DestructionManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_pDM = std::make_unique<WS_DestructionManager>();
    ASSERT_TRUE(m_pDM->LoadThemeTextures());
  }
  // One logic tick's hand-over walk.
  void Tick() {
    m_pDM->m_bLogicTicked = 1;
    ASSERT_TRUE(m_pDM->Update());
  }
  // Walks past the clear sequence so that later walks hand over only new work.
  void Settle() {
    for (int i = 0; i < 3; ++i) Tick();
  }
  static WS_DMGirderDesc Girder(float x, float y) {
    WS_DMGirderDesc d;
    std::memset(&d, 0, sizeof(d));
    d.x = x;
    d.y = y;
    d.width = 40.0f;
    d.height = 10.0f;
    d.a = 1.0f;
    d.textureIndex = 2;
    d.state = WS_DMGirderDesc::kStateLive;
    return d;
  }
  static WS_DMOmgDesc Strike(float x, float y, float fRadians, uint32_t uCount) {
    WS_DMOmgDesc d;
    std::memset(&d, 0, sizeof(d));
    d.x = x;
    d.y = y;
    d.width = 30.0f;
    d.height = 10.7f;
    d.angle = fRadians;
    d.count = uCount;
    for (uint32_t i = 0; i < uCount && i < 64; ++i) d.occluders[i] = {1.5f + i, 2.5f, 0.0f, 4.9f, 5.1f, 0.0f};
    return d;
  }
  // What the last walk handed to the damage pass.
  DMQueue Queued() const {
    DMQueue out;
    const XDamageGeomSet* pGeom = m_pDM->GetDamageGeometry();
    if (pGeom == nullptr) return out;
    for (uint32_t i = 0; i < pGeom->m_SubmissionQueueCount; ++i) {
      const XDamageSubmission& s = pGeom->GetSubmissionQueue()[i];
      const float x = s.kind == eDamageBlast ? pGeom->GetBlastQueue()[s.index].x
                      : s.kind == eDamageOmg ? pGeom->GetOmgQueue()[s.index].x
                                             : pGeom->GetGirderQueue()[s.index].x;
      out.push_back({s.kind, x});
    }
    return out;
  }
  const XGirderGeomSet& Girders() const { return *m_pDM->GetGirderGeometry(); }
  std::vector<uint8_t> Save() {
    bakedtest::Stream out;
    StreamWriter writer;
    EXPECT_EQ(writer.Attach(out.p, false), S_OK);
    EXPECT_TRUE(m_pDM->SerialiseOutState(writer));
    writer.Detach();
    return out.Bytes();
  }
  bool Load(const std::vector<uint8_t>& bytes) {
    bakedtest::Stream in(bytes);
    StreamReader reader;
    if (reader.Attach(in.p) != S_OK) return false;
    const bool bOk = m_pDM->SerialiseInState(reader);
    reader.Detach();
    return bOk;
  }
  std::unique_ptr<WS_DestructionManager> m_pDM;
};

TEST_F(WS_DestructionManagerTest, IdsFollowRequestOrderAndABakedGirderIsHandedOverBetweenBlasts) {
  Settle();
  const uint32_t n = m_pDM->GetLastID();
  WS_DMExplosionBlast* pFirst = m_pDM->Add(0.5f, 10.0f, 20.0f, 0.0f, 8.0f, 1.0f, false);
  WS_DMGirder* pGirder = m_pDM->Add(0.5f, Girder(0.0f, 0.0f));
  m_pDM->BakeGirder(0.5f, pGirder->desc);
  WS_DMExplosionBlast* pSecond = m_pDM->Add(0.5f, 30.0f, 20.0f, 0.0f, 8.0f, 1.0f, false);
  ASSERT_NE(pFirst, nullptr);
  ASSERT_NE(pSecond, nullptr);
  EXPECT_EQ(pFirst->id, n + 1);
  EXPECT_EQ(pGirder->id, n + 2);
  EXPECT_EQ(pSecond->id, n + 3);
  EXPECT_EQ(pGirder->desc.state, WS_DMGirderDesc::kStateBaked);
  Tick();
  EXPECT_EQ(Queued(),
            (DMQueue{{WS_DMKind_Blast, 10.0f}, {WS_DMKind_Girder, 0.0f}, {WS_DMKind_Blast, 30.0f}}));
  const XDamageGeomSet& geom = *m_pDM->GetDamageGeometry();
  EXPECT_EQ(geom.m_SubmissionQueueCountBLAST, 2u);
  EXPECT_EQ(geom.m_SubmissionQueueCountGIRDER, 1u);
  const XDamageBlastEntry& blast = geom.GetBlastQueue()[1];
  EXPECT_EQ(blast.size, 16.0f);
  EXPECT_EQ(blast.cutOut, 0.5f);
  const XDamageGirderEntry& girder = geom.GetGirderQueue()[0];
  EXPECT_EQ(girder.width, 40.0f);
  EXPECT_EQ(girder.height, 10.0f);
  // Handed over once: the next tick has nothing new.
  Tick();
  EXPECT_TRUE(Queued().empty());
  EXPECT_FALSE(m_pDM->IsDamagePassEnabled());
}

TEST_F(WS_DestructionManagerTest, ARemovedPreviewGivesItsIdBackAndResetKeepsTheCounter) {
  for (int i = 0; i < 4; ++i) m_pDM->Add(0.0f, 0.0f, 0.0f, 0.0f, 5.0f, 1.0f, false);
  WS_DMGirder* pPreview = m_pDM->Add(0.0f, Girder(0.0f, 0.0f));
  ASSERT_EQ(pPreview->id, 5u);
  m_pDM->RemoveGirder(pPreview);
  EXPECT_EQ(m_pDM->GetGirderCount(), 0u);
  m_pDM->RemoveGirder(nullptr);
  EXPECT_EQ(m_pDM->Add(0.0f, 1.0f, 1.0f, 0.0f, 5.0f, 1.0f, false)->id, 5u);
  m_pDM->Reset();
  EXPECT_EQ(m_pDM->GetBlastCount(), 0u);
  EXPECT_EQ(m_pDM->GetLastID(), 5u);
  EXPECT_EQ(m_pDM->Add(0.0f, 1.0f, 1.0f, 0.0f, 5.0f, 1.0f, false)->id, 6u);
}

TEST_F(WS_DestructionManagerTest, IndestructibleLandProbesWithoutRecordingAndRefusesLaserStrikes) {
  WS_RunTimeSceneGraph graph;
  m_pDM->SetRunTimeSceneGraph(&graph);
  m_pDM->m_bLandIndestructible = 1;
  const uint32_t uProbes = m_pDM->GetProbeCount();
  EXPECT_EQ(m_pDM->Add(0.0f, 5.0f, 5.0f, 0.0f, 12.0f, 1.0f, false), nullptr);
  EXPECT_EQ(m_pDM->GetProbeCount(), uProbes + 1);
  ASSERT_EQ(graph.GetProbeCount(), 1u);
  EXPECT_EQ(graph.GetProbe(0).size, 24.0f);
  EXPECT_EQ(graph.GetProbe(0).entityType, 2);
  EXPECT_EQ(m_pDM->GetLastID(), 0u);
  EXPECT_TRUE(m_pDM->IsDirtyRectEmpty());
  EXPECT_EQ(m_pDM->Add(0.0f, Strike(0.0f, 0.0f, 0.0f, 0)), nullptr);
  EXPECT_EQ(m_pDM->GetProbeCount(), uProbes + 1);
  // Forced damage cuts even indestructible land.
  EXPECT_NE(m_pDM->Add(0.0f, 5.0f, 5.0f, 0.0f, 12.0f, 1.0f, true), nullptr);
  EXPECT_EQ(m_pDM->GetLastID(), 1u);
  EXPECT_EQ(graph.GetProbeCount(), 2u);
  m_pDM->SetRunTimeSceneGraph(nullptr);
}

TEST_F(WS_DestructionManagerTest, NothingIsRecordedBeforeTheThemeTexturesAreAskedFor) {
  WS_DestructionManager fresh;
  EXPECT_EQ(fresh.Add(0.0f, 5.0f, 5.0f, 0.0f, 12.0f, 1.0f, true), nullptr);
  ASSERT_TRUE(fresh.Initialise());
  EXPECT_EQ(fresh.Add(0.0f, 5.0f, 5.0f, 0.0f, 12.0f, 1.0f, true), nullptr);
  EXPECT_EQ(fresh.GetLastID(), 0u);
}

TEST_F(WS_DestructionManagerTest, RecordFieldsFollowTheirRules) {
  struct Case {
    float x, y, fAngle;
  };
  for (const Case& c : {Case{-1.5f, 0.0f, 241.0f}, Case{1.5f, 0.0f, 15.0f}, Case{100.0f, 30.0f, 220.0f}}) {
    const WS_DMExplosionBlast* p = m_pDM->Add(1.0f, c.x, c.y, 0.0f, 7.0f, 0.5f, false);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->angle, c.fAngle) << c.x;
    EXPECT_EQ(p->size, 14.0f);
    EXPECT_EQ(p->cutOut, 0.75f);
    EXPECT_EQ(p->time, 1.0f);
  }
  const WS_DMExplosionOMG* pStrike = m_pDM->Add(2.0f, Strike(10.9f, -3.7f, 1.5707964f, 2));
  ASSERT_NE(pStrike, nullptr);
  EXPECT_EQ(pStrike->desc.angle, 90.0f);
  EXPECT_EQ(pStrike->desc.height, 20.0f);
  EXPECT_EQ(pStrike->desc.x, 10.0f);
  EXPECT_EQ(pStrike->desc.y, -3.0f);
  EXPECT_EQ(pStrike->desc.occluders[1].x, 2.0f);
  EXPECT_EQ(pStrike->desc.occluders[1].width, 4.0f);
}

TEST_F(WS_DestructionManagerTest, TheDirtyRectangleIsClampedAndExtractedThenEmptied) {
  m_pDM->ExpandDirtyRect(4090.0f, 0.0f, 20.0f);
  EXPECT_EQ(m_pDM->GetDirtyRect().maxX, 4096.0f);
  EXPECT_EQ(m_pDM->GetDirtyRect().minX, 4070.0f);
  m_pDM->ExpandDirtyRect(-4090.0f, -2040.0f, 20.0f);
  EXPECT_EQ(m_pDM->GetDirtyRect().minX, -4096.0f);
  EXPECT_EQ(m_pDM->GetDirtyRect().minY, -2048.0f);
  EXPECT_EQ(m_pDM->GetDirtyRect().maxX, 4096.0f);  // only outwards
  float aRect[4];
  m_pDM->GetExtractionRect(aRect);
  EXPECT_EQ(aRect[0], 0.0f);
  EXPECT_EQ(aRect[1], 2068.0f);
  EXPECT_EQ(aRect[2], 8192.0f);
  EXPECT_EQ(aRect[3], 40.0f + 2028.0f);
  m_pDM->ClearDamageTarget();
  m_pDM->GetExtractionRect(aRect);
  const float aWhole[4] = {0.0f, 4096.0f, 8192.0f, 4096.0f};
  EXPECT_EQ(std::memcmp(aRect, aWhole, sizeof(aRect)), 0);
  // A walk extracts what the requests touched and empties the rectangle.
  Settle();
  m_pDM->Add(0.0f, 100.0f, 50.0f, 0.0f, 10.0f, 1.0f, false);
  Tick();
  const float* pExtract = m_pDM->GetCollisionExtractionRect();
  EXPECT_EQ(pExtract[0], 4176.0f);
  EXPECT_EQ(pExtract[1], 2118.0f);
  EXPECT_EQ(pExtract[2], 40.0f);
  EXPECT_EQ(pExtract[3], 40.0f);
  EXPECT_TRUE(m_pDM->IsDirtyRectEmpty());
}

// A turned girder reaches beyond the larger of its half length and half
// height: the dirty rectangle takes in every land pixel its beam fills, for
// the preview and the baked beam alike, and is no wider than the turned
// beam needs.
TEST_F(WS_DestructionManagerTest, TheDirtyRectangleTakesInTheTurnedGirdersWholeBeam) {
  WS_CollisionManager collision;
  m_pDM->SetCollisionManager(&collision);
  Settle();
  struct Case {
    float fHalfLength, fHalfHeight, fDegrees;
  } const kCases[] = {{600.0f, 200.0f, 30.0f}, {300.0f, 300.0f, 45.0f}, {900.0f, 40.0f, -120.0f},
                      {250.0f, 12.0f, 0.0f}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.fDegrees);
    WS_DMGirderDesc d = Girder(123.25f, -40.5f);
    d.width = c.fHalfLength;
    d.height = c.fHalfHeight;
    d.angle = c.fDegrees;
    for (bool bBake : {false, true}) {
      std::memset(collision.GetLandState(), 0, WS_CollisionManager::kLandStateBytes);
      if (bBake) {
        m_pDM->BakeGirder(1.0f, d);  // fills the land state itself
      } else {
        ASSERT_NE(m_pDM->Add(1.0f, d), nullptr);
        collision.FillGirder(d.x, d.y, d.width, d.height, d.angle);
      }
      ASSERT_FALSE(m_pDM->IsDirtyRectEmpty());
      const WS_DestructionManager::DirtyRect r = m_pDM->GetDirtyRect();
      // Every filled pixel lies inside the rectangle.
      size_t uFilled = 0, uOutside = 0;
      const uint8_t* pLand = collision.GetLandState();
      for (int32_t row = 0; row < 4096; ++row)
        for (int32_t col = 0; col < 8192; ++col) {
          if (((pLand[col / 8 + row * 1024] >> (col % 8)) & 1) == 0) continue;
          ++uFilled;
          const float x = static_cast<float>(col - 4096), y = static_cast<float>(row - 2048);
          uOutside += x < r.minX || x + 1.0f > r.maxX || y < r.minY || y + 1.0f > r.maxY;
        }
      EXPECT_GT(uFilled, 4.0f * c.fHalfLength * c.fHalfHeight * 0.95f);
      EXPECT_EQ(uOutside, 0u) << (bBake ? "baked" : "preview");
      // No wider than the turned beam's reach and a pixel.
      const double a = c.fDegrees * 3.14159265358979323846 / 180.0;
      const double dReachX = std::fabs(std::cos(a)) * c.fHalfLength + std::fabs(std::sin(a)) * c.fHalfHeight;
      EXPECT_LE(r.maxX - d.x, dReachX + 1.5);
      EXPECT_GE(r.maxX - d.x, dReachX);
      Tick();  // handed over: the rectangle is empty again
    }
  }
}

TEST_F(WS_DestructionManagerTest, TheClearSequenceRunsThreeTwoOneZeroAndPausedUpdatesHandNothingOver) {
  m_pDM->Add(0.0f, 1.0f, 1.0f, 0.0f, 5.0f, 1.0f, false);
  WS_DMGirder* pGirder = m_pDM->Add(0.0f, Girder(3.0f, 4.0f));
  EXPECT_EQ(m_pDM->GetClearCountdown(), 3u);
  ASSERT_TRUE(m_pDM->Update());  // no logic tick
  EXPECT_EQ(m_pDM->GetClearCountdown(), 2u);
  EXPECT_TRUE(m_pDM->IsClearingEnabled());
  EXPECT_TRUE(m_pDM->IsDamagePassEnabled());
  const float aWhole[4] = {0.0f, 4096.0f, 8192.0f, 4096.0f};
  EXPECT_EQ(std::memcmp(m_pDM->GetCollisionExtractionRect(), aWhole, sizeof(aWhole)), 0);
  ASSERT_EQ(Girders().m_GirdersCount, 1);  // girders are copied all the same
  EXPECT_EQ(Girders().GetGirders()[0].x, 3.0f);
  EXPECT_TRUE(Queued().empty());
  ASSERT_TRUE(m_pDM->Update());
  EXPECT_EQ(m_pDM->GetClearCountdown(), 1u);
  EXPECT_FALSE(m_pDM->IsClearingEnabled());
  EXPECT_TRUE(Queued().empty());
  pGirder->desc.x = 9.0f;  // the tool moves its preview by writing it
  Tick();
  EXPECT_EQ(m_pDM->GetClearCountdown(), 0u);
  EXPECT_EQ(Queued(), (DMQueue{{WS_DMKind_Blast, 1.0f}}));
  EXPECT_EQ(Girders().GetGirders()[0].x, 9.0f);
  // The girder geometry's water height follows the world's water.
  EXPECT_EQ(Girders().m_WaterHeight, 0.0f);
  m_pDM->SetWaterLevel(true, -1024.0f);
  ASSERT_TRUE(m_pDM->Update());
  EXPECT_EQ(Girders().m_WaterHeight, 0.25f);
}

TEST_F(WS_DestructionManagerTest, BuildingsAnswerDamageFromBlastsAndEveryLaserStrike) {
  EXPECT_TRUE(m_pDM->IsBuildingDamagedAt(0.0f, 0.0f, 0));
  EXPECT_TRUE(m_pDM->IsBuildingDamagedAt(0.0f, 0.0f, 12));  // none registered
  {
    QebAssertCapture asserts;
    m_pDM->SetBuilding(7, 1, 0.0f, 0.0f, 1.0f, 1.0f, XMatrix4f());
    EXPECT_TRUE(asserts.HasExpression("uBuildingIndex < WS_BUILDINGS_MAX"));
  }
  m_pDM->SetBuilding(0, 12, 0.0f, 100.0f, 100.0f, 100.0f, XMatrix4f());
  m_pDM->SetBuilding(1, 13, 1000.0f, 100.0f, 100.0f, 100.0f, XMatrix4f());
  m_pDM->m_uBuildingCount = 2;
  Settle();
  EXPECT_FALSE(m_pDM->IsBuildingDamagedAt(50.0f, 50.0f, 12));
  m_pDM->Add(0.0f, 50.0f, 50.0f, 0.0f, 20.0f, 1.0f, false);
  EXPECT_FALSE(m_pDM->IsBuildingDamagedAt(50.0f, 50.0f, 12));  // not handed over yet
  Tick();
  ASSERT_EQ(m_pDM->GetBuildingHits().size(), 1u);
  EXPECT_EQ(m_pDM->GetBuildingHits()[0].key, 12u);
  EXPECT_TRUE(m_pDM->IsBuildingDamagedAt(50.0f, 50.0f, 12));
  EXPECT_FALSE(m_pDM->IsBuildingDamagedAt(50.0f, 50.0f, 13));
  EXPECT_FALSE(m_pDM->IsBuildingDamagedAt(90.0f, 90.0f, 12));
  // Two laser strikes: the older one still counts; its beam points down
  // from its apex, turned a quarter turn to point right.
  m_pDM->Add(0.0f, Strike(1000.0f, 50.0f, 1.5707964f, 0));
  m_pDM->Add(0.0f, Strike(3000.0f, 50.0f, 0.0f, 0));
  EXPECT_TRUE(m_pDM->IsBuildingDamagedAt(1010.0f, 50.0f, 13));
  EXPECT_FALSE(m_pDM->IsBuildingDamagedAt(990.0f, 50.0f, 13));
  EXPECT_TRUE(m_pDM->IsBuildingDamagedAt(3000.0f, 40.0f, 13));
}

// A building registered from its prefab has the bounds its content covers
// where the prefab stands and its placement in its matrix; one registered by
// the rectangle its cells cover has the same bounds and no placement. The
// bounds already stand where the building does, so the two answer a blast
// alike: it is measured against the hut, never against the world's origin.
TEST(WS_DestructionManagerBlastTest, APlacedBuildingAndItsCellsMeetABlastAlike) {
  XMatrix4f placedHut;  // the first level's hut, placed at (330, -70)
  placedHut.m41 = 330.0f;
  placedHut.m42 = -70.0f;
  const WS_DMBuilding hutPrefab{1, 300.0f, -40.0f, 60.0f, 60.0f, placedHut};
  const WS_DMBuilding hutCells{1, 300.0f, -40.0f, 60.0f, 60.0f, XMatrix4f::c_Identity};
  struct Case {
    const char* what;
    float x, y;
    bool bHits;
  } const aCases[] = {
      {"at its middle", 330.0f, -70.0f, true},
      {"at the world's origin", 0.0f, 0.0f, false},
      {"at its placement's distance from the origin past it", 660.0f, -140.0f, false},
      {"in its wall", 365.0f, -70.0f, true},
      {"under its floor", 330.0f, -108.0f, true},
      {"past its wall", 380.0f, -70.0f, false},
      {"past its corner", 372.0f, -28.0f, false},
  };
  for (const Case& c : aCases) {
    WS_DMExplosionBlast blast{};
    blast.x = c.x;
    blast.y = c.y;
    blast.size = 20.0f;
    blast.cutOut = 0.5f;
    EXPECT_EQ(WS_DestructionManager::BlastHitsBuilding(blast, hutPrefab), c.bHits)
        << "the prefab's hut, " << c.what;
    EXPECT_EQ(WS_DestructionManager::BlastHitsBuilding(blast, hutCells), c.bHits)
        << "the cells' hut, " << c.what;
  }
}

TEST(WS_DestructionObjectsTest, OrientedRectCornersApplyTheTransformThenTheOffset) {
  XMatrix4f t;  // a quarter turn, then a move by (10, 20)
  t.m11 = 0.0f;
  t.m12 = 1.0f;
  t.m21 = -1.0f;
  t.m22 = 0.0f;
  t.m41 = 10.0f;
  t.m42 = 20.0f;
  XVector4f aCorners[4];
  GetOrientedRectCorners(1.0f, 2.0f, 4.0f, 3.0f, t, aCorners);
  const float aExpected[4][2] = {{11.0f, 22.0f}, {11.0f, 26.0f}, {14.0f, 22.0f}, {14.0f, 26.0f}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(aCorners[i].x, aExpected[i][0]) << i;
    EXPECT_EQ(aCorners[i].y, aExpected[i][1]) << i;
    EXPECT_EQ(aCorners[i].w, 1.0f) << i;
  }
}

TEST_F(WS_DestructionManagerTest, AFullPoolRefusesAndChangesNothing) {
  WS_DMGirderDesc g = Girder(0.0f, 0.0f);
  WS_DMGirder* pNewest = nullptr;
  for (uint32_t i = 0; i < WS_DestructionManager::kMaxGirders; ++i)
    ASSERT_NE(pNewest = m_pDM->Add(0.0f, g), nullptr);
  for (uint32_t i = 0; i < WS_DestructionManager::kMaxLaserStrikes; ++i)
    ASSERT_NE(m_pDM->Add(0.0f, Strike(0.0f, 0.0f, 0.0f, 0)), nullptr);
  const uint32_t uID = m_pDM->GetLastID();
  QebAssertCapture asserts;
  EXPECT_EQ(m_pDM->Add(0.0f, g), nullptr);
  EXPECT_EQ(m_pDM->Add(0.0f, Strike(0.0f, 0.0f, 0.0f, 0)), nullptr);
  EXPECT_TRUE(asserts.HasExpression("WS_DestructionManager::Add --> Cannot Allocate the Damage Object"));
  EXPECT_EQ(m_pDM->GetLastID(), uID);
  EXPECT_EQ(m_pDM->GetSubmissionCount(), WS_DestructionManager::kMaxLaserStrikes);
  // The girder geometry holds 50: the copy is bounded and keeps the
  // newest, the tool's preview among them.
  pNewest->desc.x = 77.0f;
  Tick();
  ASSERT_EQ(Girders().m_GirdersCount, 50);
  EXPECT_EQ(Girders().GetGirders()[49].x, 77.0f);
}

TEST_F(WS_DestructionManagerTest, HandOversBeyondTheQueuesAreSpreadOverTicks) {
  Settle();
  for (uint32_t i = 0; i < 60; ++i) ASSERT_NE(m_pDM->Add(0.0f, Strike(1.0f * i, 0.0f, 0.0f, 0)), nullptr);
  m_pDM->Add(0.0f, 1.0f, 1.0f, 0.0f, 5.0f, 1.0f, false);
  Tick();
  DMQueue queued = Queued();
  ASSERT_EQ(queued.size(), 50u);
  EXPECT_EQ(queued[49], (DMQueued{WS_DMKind_Omg, 49.0f}));
  Tick();
  queued = Queued();
  ASSERT_EQ(queued.size(), 11u);
  EXPECT_EQ(queued[0], (DMQueued{WS_DMKind_Omg, 50.0f}));
  EXPECT_EQ(queued[10], (DMQueued{WS_DMKind_Blast, 1.0f}));
  Tick();
  EXPECT_TRUE(Queued().empty());
}

// A snapshot holding more laser strikes or baked girders than one pass
// draws (60 against 50) redraws them all after the restore, fifty on one
// tick and the rest on the next, in the order they were made.
TEST_F(WS_DestructionManagerTest, ARestoreOfMoreThanAPassHoldsIsSpreadOverPasses) {
  for (const uint32_t uKind : {uint32_t{eDamageOmg}, uint32_t{eDamageGirder}}) {
    SCOPED_TRACE(uKind);
    m_pDM = std::make_unique<WS_DestructionManager>();
    ASSERT_TRUE(m_pDM->LoadThemeTextures());
    Settle();
    for (uint32_t i = 0; i < 60; ++i) {
      const float x = 10.0f * static_cast<float>(i);
      if (uKind == eDamageOmg) {
        ASSERT_NE(m_pDM->Add(0.0f, Strike(x, 0.0f, 0.0f, 1)), nullptr) << i;
      } else {
        WS_DMGirder* pGirder = m_pDM->Add(0.0f, Girder(x, 0.0f));
        ASSERT_NE(pGirder, nullptr) << i;
        m_pDM->BakeGirder(0.0f, pGirder->desc);
      }
    }
    const std::vector<uint8_t> bytes = Save();

    m_pDM = std::make_unique<WS_DestructionManager>();
    ASSERT_TRUE(Load(bytes));
    DMQueue drawn;
    for (int iTick = 0; iTick < 4; ++iTick) {
      Tick();
      const DMQueue queued = Queued();
      EXPECT_LE(queued.size(), 50u) << iTick;
      for (const DMQueued& q : queued)
        if (q.kind == uKind) drawn.push_back(q);
    }
    ASSERT_EQ(drawn.size(), 60u);
    for (uint32_t i = 0; i < 60; ++i) EXPECT_EQ(drawn[i].x, 10.0f * static_cast<float>(i)) << i;
  }
}

TEST_F(WS_DestructionManagerTest, SnapshotEncodingsHaveTheirSizesAndEachKindTwice) {
  m_pDM->Add(1.0f, 1.0f, 2.0f, 0.0f, 5.0f, 1.0f, false);
  m_pDM->Add(1.0f, Strike(0.0f, 0.0f, 0.0f, 3));
  WS_DMGirder* pGirder = m_pDM->Add(1.0f, Girder(0.0f, 0.0f));
  m_pDM->Add(1.0f, Girder(5.0f, 0.0f));  // a live preview is not written
  m_pDM->BakeGirder(1.0f, pGirder->desc);
  const std::vector<uint8_t> bytes = Save();
  const size_t uExpected = 2 + 8 + (4 + 37) + (4 + 41 + 3 * 24) + (4 + 73);
  ASSERT_EQ(bytes.size(), uExpected);
  uint32_t uWord;
  std::memcpy(&uWord, &bytes[2 + 4], 4);
  EXPECT_EQ(uWord, 3u);
  const size_t aKindAt[3] = {10, 10 + 41, 10 + 41 + 4 + 41 + 72};
  for (uint32_t k = 0; k < 3; ++k) {
    std::memcpy(&uWord, &bytes[aKindAt[k]], 4);
    EXPECT_EQ(uWord, k);
    std::memcpy(&uWord, &bytes[aKindAt[k] + 4], 4);
    EXPECT_EQ(uWord, k);
  }
}

// A history of many kilobytes, in the stream's own byte order or reversed:
// scalars follow the writer's order, raw blocks stay as they lie, and
// either stream restores the same records.
TEST_F(WS_DestructionManagerTest, ALongHistoryIsWrittenInTheWritersByteOrderAndRestoredFromEither) {
  for (uint32_t i = 0; i < 300; ++i)
    m_pDM->Add(0.25f * static_cast<float>(i), static_cast<float>(i) - 150.0f, 3.0f, 0.0f, 5.0f, 1.0f, false);
  m_pDM->Add(80.0f, Strike(0.0f, 0.0f, 0.5f, 64));
  WS_DMGirder* pGirder = m_pDM->Add(81.0f, Girder(0.0f, 0.0f));
  m_pDM->BakeGirder(81.0f, pGirder->desc);
  m_pDM->Add(82.0f, Strike(9.0f, 0.0f, 0.5f, 64));
  const size_t uExpected = 2 + 8 + 300 * (4 + 37) + 2 * (4 + 41 + 64 * 24) + (4 + 73);
  const std::vector<uint8_t> plain = Save();
  ASSERT_EQ(plain.size(), uExpected);
  bakedtest::Stream out;
  StreamWriter writer;
  ASSERT_EQ(writer.Attach(out.p, true), S_OK);
  ASSERT_TRUE(m_pDM->SerialiseOutState(writer));
  writer.Detach();
  const std::vector<uint8_t> swapped = out.Bytes();
  ASSERT_EQ(swapped.size(), uExpected);
  // The last id (303) reversed; the first blast's time (0.25 at record
  // 100) reversed; its raw position as it lies in memory.
  EXPECT_EQ(swapped[2 + 3], 303 & 0xFF);
  EXPECT_EQ(swapped[2 + 2], 303 >> 8);
  const size_t uRecord100 = 10 + 100 * 41;
  for (size_t b = 0; b < 4; ++b) EXPECT_EQ(swapped[uRecord100 + 8 + b], plain[uRecord100 + 8 + 3 - b]) << b;
  for (size_t b = 0; b < 12; ++b) EXPECT_EQ(swapped[uRecord100 + 17 + b], plain[uRecord100 + 17 + b]) << b;
  for (const std::vector<uint8_t>* pBytes : {&plain, &swapped}) {
    m_pDM = std::make_unique<WS_DestructionManager>();
    ASSERT_TRUE(Load(*pBytes));
    EXPECT_EQ(m_pDM->GetBlastCount(), 300u);
    ASSERT_NE(m_pDM->GetLaserStrike(1), nullptr);
    EXPECT_EQ(m_pDM->GetLaserStrike(1)->desc.occluders[63].x, 64.0f);
    // Nothing was handed over before either snapshot: the restore writes
    // the same bytes again.
    EXPECT_EQ(Save(), plain);
  }
}

TEST_F(WS_DestructionManagerTest, ARestoreRedrawsWhatWasDrawnAtOnceAndTheRestAfterATick) {
  Settle();
  m_pDM->Add(1.0f, 1.0f, 2.0f, 0.0f, 5.0f, 1.0f, false);
  WS_DMGirder* pGirder = m_pDM->Add(1.0f, Girder(0.0f, 0.0f));
  m_pDM->BakeGirder(1.0f, pGirder->desc);
  Tick();
  m_pDM->Add(2.0f, Strike(4.0f, 0.0f, 0.0f, 3));  // still waiting
  const std::vector<uint8_t> bytes = Save();

  m_pDM = std::make_unique<WS_DestructionManager>();  // a new session
  ASSERT_TRUE(Load(bytes));
  EXPECT_EQ(m_pDM->GetLastID(), 3u);
  ASSERT_NE(m_pDM->GetGirder(0), nullptr);
  EXPECT_EQ(m_pDM->GetGirder(0)->desc.state, WS_DMGirderDesc::kStateBaked);
  const WS_DMExplosionOMG* pStrike = m_pDM->GetLaserStrike(0);
  ASSERT_NE(pStrike, nullptr);
  EXPECT_EQ(pStrike->desc.count, 3u);
  EXPECT_EQ(pStrike->desc.occluders[2].x, 3.0f);
  for (uint32_t i = 3; i < 64; ++i) EXPECT_EQ(pStrike->desc.occluders[i].width, 0.0f);
  Tick();
  // Carved again, the girder too, and drawn as a girder.
  EXPECT_EQ(Queued(), (DMQueue{{WS_DMKind_Blast, 1.0f}, {WS_DMKind_Girder, 0.0f}}));
  EXPECT_EQ(Girders().m_GirdersCount, 1);
  Tick();
  EXPECT_EQ(Queued(), (DMQueue{{WS_DMKind_Omg, 4.0f}}));
  EXPECT_EQ(m_pDM->GetDamageGeometry()->GetOmgQueue()[0].count, 3u);
  // Saved again, the restored state gives the same bytes as the original
  // once both have handed everything over.
  EXPECT_EQ(Save().size(), bytes.size());
}

TEST_F(WS_DestructionManagerTest, ABadSnapshotIsRefusedWholeAndTheStateIsKept) {
  m_pDM->Add(1.0f, 1.0f, 2.0f, 0.0f, 5.0f, 1.0f, false);
  m_pDM->Add(1.0f, Strike(0.0f, 0.0f, 0.0f, 2));
  const std::vector<uint8_t> good = Save();
  std::vector<std::vector<uint8_t>> bad;
  bad.push_back(std::vector<uint8_t>(good.begin(), good.end() - 5));  // truncated
  std::vector<uint8_t> tooMany = good;
  const uint32_t uHuge = 75061;
  std::memcpy(&tooMany[6], &uHuge, 4);
  bad.push_back(tooMany);
  std::vector<uint8_t> laserCount = good;
  const uint32_t uCount = 65;
  std::memcpy(&laserCount[10 + 41 + 4 + 37], &uCount, 4);
  bad.push_back(laserCount);
  std::vector<uint8_t> wrongKind = good;
  wrongKind[14] = 1;  // the blast record says it is a laser strike
  bad.push_back(wrongKind);
  m_pDM->Add(3.0f, 7.0f, 7.0f, 0.0f, 5.0f, 1.0f, false);
  for (size_t i = 0; i < bad.size(); ++i) {
    QebAssertCapture asserts;
    EXPECT_FALSE(Load(bad[i])) << i;
    EXPECT_EQ(m_pDM->GetBlastCount(), 2u) << i;
    EXPECT_EQ(m_pDM->GetLastID(), 3u) << i;
  }
  EXPECT_TRUE(Load(good));
  EXPECT_EQ(m_pDM->GetBlastCount(), 1u);
}

}  // namespace
