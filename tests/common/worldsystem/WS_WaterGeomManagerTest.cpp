#include <gtest/gtest.h>

#include "common/worldsystem/WS_WaterGeomManager.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xs/XSpriteSet.h"

namespace {

TEST(WSWaterGeomManagerTest, TheWindSettlesOnItsTargetHeldAwayFromZeroBySign) {
  struct Case {
    float fTarget;
    bool bBlend;
    float fSettled;
  };
  // From the reset wind 1.0, a minimum of 0.5, sixty steps a second.
  const Case cases[] = {
      {0.0f, true, 0.5f},    // no wind counts as the weakest positive wind
      {-0.2f, true, -0.5f},  // the sign is kept
      {3.0f, true, 1.0f},    // at most full strength
      {0.75f, true, 0.75f},  // inside the range: the target itself
      {-0.9f, true, -0.9f},  //
      {-0.9f, false, 1.0f},  // the editor does not blend: the reset value stays
  };
  for (const Case& c : cases) {
    float fWind = 1.0f;
    for (int i = 0; i < 2000; ++i)
      fWind = WS_WaterGeomManager::SmoothWind(fWind, c.fTarget, 1.0f / 60.0f, 0.5f, c.bBlend);
    EXPECT_NEAR(fWind, c.fSettled, 1e-4f) << c.fTarget << " " << c.bBlend;
  }
  // A step of a whole second takes the target at once.
  EXPECT_FLOAT_EQ(WS_WaterGeomManager::SmoothWind(1.0f, 0.6f, 0.0f, 0.5f, true), 0.6f);
}

TEST(WSWaterGeomManagerTest, AFrameStepIsHeldBetweenZeroAndOneSecond) {
  struct Case {
    float fLast, fNow, fStep;
  };
  const Case cases[] = {
      {0.0f, 5.0f, 0.0f},    // the first update only takes the time
      {1.0f, 3.5f, 1.0f},    // over a second counts as one
      {2.0f, 1.0f, 0.0f},    // the clock went back
      {1.0f, 1.25f, 0.25f},  //
  };
  for (const Case& c : cases)
    EXPECT_FLOAT_EQ(WS_WaterGeomManager::FrameStep(c.fLast, c.fNow), c.fStep) << c.fNow;
}

TEST(WSWaterGeomManagerTest, TheFirstRecordOfEachLayerIsFullQualityAndTheMeshesSpanTheirDepths) {
  WS_WaterGeomManager water;
  EXPECT_FALSE(water.HasWaterGeometry());
  ASSERT_TRUE(water.CreateWaterInstances());
  EXPECT_TRUE(water.HasWaterGeometry());
  struct Expected {
    bool bHigh;
    int32_t iLayer;
    const char* pszName;
    const char* pszVertex;
    const char* pszFragment;
    float fNearZ, fFarZ;
  };
  const Expected expected[] = {
      {true, 0, "WSWaterBack", "Root.System.WSWaterV.Vert", "Root.System.WSWaterF.Frag", 0.0f, -10000.0f},
      {true, 1, "WSWaterFront", "Root.System.WSWaterV.Vert", "Root.System.WSWaterF.Frag", 2500.0f, 0.0f},
      {false, 0, "WSWaterBack", "Root.System.WSWaterLowV.Vert", "Root.System.WSWaterLowF.Frag", 0.0f,
       -10000.0f},
      {false, 1, "WSWaterFront", "Root.System.WSWaterLowV.Vert", "Root.System.WSWaterLowF.Frag", 2500.0f,
       0.0f},
  };
  for (const Expected& e : expected) {
    const WS_WaterGeomRecord& r = water.GetRecord(e.bHigh, e.iLayer);
    ASSERT_NE(r.m_pGeomSet, nullptr);
    EXPECT_STREQ(r.m_pszName, e.pszName);
    EXPECT_STREQ(r.m_pszVertexProgram, e.pszVertex);
    EXPECT_STREQ(r.m_pszFragmentProgram, e.pszFragment);
    const XWaterGeomSet& s = *r.m_pGeomSet;
    // One quad 26000 wide: four vertices of eight floats, two triangles.
    EXPECT_EQ(s.m_NumQuads, 1u);
    ASSERT_EQ(s.m_Vertices.size(), 32u);
    EXPECT_EQ(s.m_Indices, (std::vector<uint32_t>{0, 1, 2, 2, 3, 1}));
    const float(*v)[8] = reinterpret_cast<const float(*)[8]>(s.m_Vertices.data());
    EXPECT_EQ(v[0][0], -13000.0f);
    EXPECT_EQ(v[2][0], 13000.0f);
    EXPECT_EQ(v[0][1], 0.0f);
    EXPECT_EQ(v[0][2], e.fNearZ);
    EXPECT_EQ(v[1][2], e.fFarZ);
    EXPECT_EQ(v[3][2], e.fFarZ);
    EXPECT_EQ(s.m_TileA.x, 65.0f);
    EXPECT_EQ(s.m_TileA.y, 10.0f);
  }
  // Making them again changes nothing.
  const XWaterGeomSet* pFirst = water.GetRecord(true, 0).m_pGeomSet;
  EXPECT_TRUE(water.CreateWaterInstances());
  EXPECT_EQ(water.GetRecord(true, 0).m_pGeomSet, pFirst);
}

TEST(WSWaterGeomManagerTest, TheQualityShowsOneRecordPairAndTheSetsTakeTheSettings) {
  WS_WaterGeomManager water;
  ASSERT_TRUE(water.CreateWaterInstances());
  water.m_bHighQuality = false;
  water.ApplyQuality();
  for (int32_t i = 0; i < 2; ++i) {
    EXPECT_TRUE(water.GetRecord(true, i).m_bHidden);
    EXPECT_FALSE(water.GetRecord(true, i).m_bVisible);
    EXPECT_FALSE(water.GetRecord(false, i).m_bHidden);
    EXPECT_TRUE(water.GetRecord(false, i).m_bVisible);
  }
  EXPECT_EQ(&water.GetActiveRecord(0), &water.GetRecord(false, 0));
  water.m_fWind = -0.5f;
  water.m_fWaterLevel = 300.0f;
  water.GetEnvironment().m_TileMultA = 2.0f;
  water.GetEnvironment().m_NormalMapMult = 4.0f;
  water.UpdateWaterSets();
  const XWaterGeomSet& s = *water.GetActiveRecord(0).m_pGeomSet;
  EXPECT_EQ(s.m_ModelMatrix.m42, 300.0f);
  EXPECT_EQ(s.m_TileA.x, 130.0f);
  EXPECT_EQ(s.m_TileA.y, 20.0f);
  EXPECT_EQ(s.m_NormalMapMultA.x, 2.0f);  // the wind's strength, not its sign
  EXPECT_FLOAT_EQ(s.m_SpeedA.x, -0.5f * 0.05f);
  // The full-quality sets are not written while hidden.
  EXPECT_EQ(water.GetRecord(true, 0).m_pGeomSet->m_ModelMatrix.m42, 0.0f);
}

TEST(WSWaterGeomManagerTest, WithoutASceneScriptTheUpdateCannotFindItsPasses) {
  WS_WaterGeomManager water;
  QebAssertCapture asserts;
  EXPECT_FALSE(water.Update());
  EXPECT_FALSE(water.IsInitialised());
}

}  // namespace
