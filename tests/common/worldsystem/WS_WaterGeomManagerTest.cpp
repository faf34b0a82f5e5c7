#include <gtest/gtest.h>

#include "common/worldsystem/WS_WaterGeomManager.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xs/XCamera.h"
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

TEST(WSWaterGeomManagerTest, BackgroundObjectsSortIntoTheReflectionSlotsByScreenLevel) {
  struct Case {
    const char* pszWhat;
    float afLevel[4];
    float afDepth[4];
    float afSortedLevel[4];
    float afSortedDepth[4];
    int32_t aiIndex[4];
  };
  const Case cases[] = {
      {"ascending levels, whatever the object order",
       {0.7f, 0.2f, 0.9f, 0.4f},
       {0.17f, 0.12f, 0.19f, 0.14f},
       {0.2f, 0.4f, 0.7f, 0.9f},
       {0.12f, 0.14f, 0.17f, 0.19f},
       {1, 3, 0, 2}},
      {"equal levels keep the objects' order",
       {0.5f, 0.3f, 0.5f, 0.3f},
       {0.1f, 0.2f, 0.3f, 0.4f},
       {0.3f, 0.3f, 0.5f, 0.5f},
       {0.2f, 0.4f, 0.1f, 0.3f},
       {1, 3, 0, 2}},
      {"objects without an instance count as level 0 and sort first",
       {0.6f, 0.0f, 0.0f, 0.25f},
       {0.5f, 0.0f, 0.0f, 0.5f},
       {0.0f, 0.0f, 0.25f, 0.6f},
       {0.0f, 0.0f, 0.5f, 0.5f},
       {1, 2, 3, 0}},
      {"levels of 1 or more never enter: the slots keep level and depth 1",
       {1.0f, 0.5f, 1.5f, 3.0f},
       {0.3f, 0.25f, 0.3f, 0.3f},
       {0.5f, 1.0f, 1.0f, 1.0f},
       {0.25f, 1.0f, 1.0f, 1.0f},
       {1, -1, -1, -1}},
  };
  for (const Case& c : cases) {
    XVector4f levels, depths;
    int32_t aiIndex[4];
    WS_WaterGeomManager::SortReflectionLevels(c.afLevel, c.afDepth, levels, depths, aiIndex);
    const float afLevels[4] = {levels.x, levels.y, levels.z, levels.w};
    const float afDepths[4] = {depths.x, depths.y, depths.z, depths.w};
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(afLevels[i], c.afSortedLevel[i]) << c.pszWhat << " slot " << i;
      EXPECT_EQ(afDepths[i], c.afSortedDepth[i]) << c.pszWhat << " slot " << i;
      EXPECT_EQ(aiIndex[i], c.aiIndex[i]) << c.pszWhat << " slot " << i;
    }
  }
}

// Where the water line and the background objects are on screen, through a
// perspective camera at the origin looking down -z, 10 to 1000 deep, its
// view as high as it is deep (slopes of 1 up and down).
TEST(WSWaterGeomManagerTest, ScreenLevelsAndDepthsFollowTheCamera) {
  QebPtr<XCamera> pCamera = new XCamera;
  pCamera->SetFrustum(-1.0f, 1.0f, -1.0f, 1.0f, 10.0f, 1000.0f, false);
  struct Case {
    float fY, fZ, fLevel;
  };
  const Case cases[] = {
      {0.0f, -100.0f, 0.5f},    // on the axis: the middle of the screen
      {10.0f, -100.0f, 0.55f},  // above it, a tenth of the half height
      {-100.0f, -1000.0f, 0.45f},
      {100.0f, -1000.0f, 0.55f},
      {100.0f, -100.0f, 1.0f},  // at the top edge
  };
  for (const Case& c : cases)
    EXPECT_NEAR(WS_WaterGeomManager::ScreenLevel(pCamera.Get(), c.fY, c.fZ), c.fLevel, 1e-5f) << c.fY << " " << c.fZ;
  // Depth 0 at the near plane, 1 at the far one, nearer than half way at a
  // tenth of the way (the depth buffer's spread).
  EXPECT_NEAR(WS_WaterGeomManager::NormalizedDepth(pCamera.Get(), -10.0f), 0.0f, 1e-5f);
  EXPECT_NEAR(WS_WaterGeomManager::NormalizedDepth(pCamera.Get(), -1000.0f), 1.0f, 1e-5f);
  const float fTenth = WS_WaterGeomManager::NormalizedDepth(pCamera.Get(), -109.0f);
  EXPECT_GT(fTenth, 0.9f);
  EXPECT_LT(fTenth, 1.0f);
  // No camera, or a point in the camera's own plane: 0.
  EXPECT_EQ(WS_WaterGeomManager::ScreenLevel(nullptr, 5.0f, -100.0f), 0.0f);
  EXPECT_EQ(WS_WaterGeomManager::NormalizedDepth(nullptr, -100.0f), 0.0f);
  EXPECT_EQ(WS_WaterGeomManager::NormalizedDepth(pCamera.Get(), 0.0f), 0.0f);
  EXPECT_EQ(WS_WaterGeomManager::ScreenLevel(pCamera.Get(), 5.0f, 0.0f), 0.0f);
}

}  // namespace
