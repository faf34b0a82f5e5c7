#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <tuple>

#include "common/worldsystem/WS_WaterGeomManager.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xctr/QebArray.h"
#include "qeb/xctr/XFieldDescriptor.h"
#include "qeb/xctr/XMFImpl.h"
#include "qeb/xrm/SceneLayer.h"
#include "qeb/xrm/XMeshDescriptor.h"
#include "qeb/xrm/XMeshInstance.h"
#include "qeb/xs/XAttribute.h"
#include "qeb/xs/XCamera.h"
#include "qeb/xs/XGraphSet.h"
#include "qeb/xs/XNode.h"
#include "qeb/xs/XPsProg.h"
#include "qeb/xs/XSActionMethods.h"
#include "qeb/xs/XPsShaderInstance.h"
#include "qeb/xs/XPsShape.h"
#include "qeb/xs/XSearchAction.h"
#include "qeb/xs/XSpriteSet.h"
#include "qeb/xs/XUniform.h"
#include "qeb/xs/XVertexDataSet.h"
#include "qeb/xsanim/XAnimClipLibrary.h"
#include "qeb/xrm/XCustomInstance.h"
#include "tests/common/worldsystem/WS_MeshTestSupport.h"
#include "tests/common/worldsystem/WS_ResourceTestSupport.h"
#include "tests/qeb/xrm/XrmBundleTestSupport.h"
#include "tests/qeb/xrm/XrmTestKind.h"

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
  wstest::WorldResourceScope resources;
  ASSERT_TRUE(resources.IsReady());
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
    // Each record is a custom instance of its layer's resource.
    ASSERT_NE(r.m_pInstance, nullptr);
    EXPECT_STREQ(r.m_pInstance->GetDescriptor()->GetId(), e.pszName);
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
  const XCustomInstance* pFirstInstance = water.GetRecord(true, 0).m_pInstance;
  EXPECT_TRUE(water.CreateWaterInstances());
  EXPECT_EQ(water.GetRecord(true, 0).m_pGeomSet, pFirst);
  EXPECT_EQ(water.GetRecord(true, 0).m_pInstance, pFirstInstance);
  // Released, they go back to the manager's pool.
  const uint32_t uFree = resources.scope.pGrm->GetNumFreeInstances(kRDT_Custom);
  water.Reset();
  resources.scope.pGrm->FlushPendingFrees();
  EXPECT_EQ(resources.scope.pGrm->GetNumFreeInstances(kRDT_Custom), uFree + 4);
}

// The world's update makes the water before any level has initialised the
// manager (the front end's water): its shut-down gives those records back
// all the same, while the resource manager that takes them is there. Kept
// past it, they were destroyed by their pool's static destructor at exit,
// after the container classes had stopped or started again.
TEST(WSWaterGeomManagerTest, WaterMadeBeforeAnyInitialiseGoesBackAtTheShutdown) {
  wstest::WorldResourceScope resources;
  ASSERT_TRUE(resources.IsReady());
  WS_WaterGeomManager water;
  const uint32_t uFree = resources.scope.pGrm->GetNumFreeInstances(kRDT_Custom);
  ASSERT_TRUE(water.CreateWaterInstances());
  ASSERT_FALSE(water.IsInitialised());
  EXPECT_EQ(resources.scope.pGrm->GetNumFreeInstances(kRDT_Custom), uFree - 4);
  EXPECT_TRUE(water.Shutdown());
  resources.scope.pGrm->FlushPendingFrees();
  EXPECT_EQ(resources.scope.pGrm->GetNumFreeInstances(kRDT_Custom), uFree);
  EXPECT_FALSE(water.HasWaterGeometry());
  for (int32_t i = 0; i < 2; ++i) {
    EXPECT_EQ(water.GetRecord(true, i).m_pInstance, nullptr);
    EXPECT_EQ(water.GetRecord(false, i).m_pInstance, nullptr);
  }
}

// Without a started resource manager, or without the water's resources,
// no record is made and the next try may still make them.
TEST(WSWaterGeomManagerTest, WithoutTheWatersResourcesThereIsNoWaterUntilTheyCome) {
  xrmbundletest::StartClasses();
  xrmtest::GrmTestScope scope;
  wstest::SizeWorldResourcePools(scope.pGrm);
  WS_WaterGeomManager water;
  EXPECT_FALSE(water.CreateWaterInstances());  // not started
  scope.Start();
  {
    QebAssertCapture asserts;
    EXPECT_FALSE(water.CreateWaterInstances());  // no resources
    EXPECT_TRUE(asserts.HasExpression("XSUCCEEDED(result)"));
  }
  EXPECT_FALSE(water.HasWaterGeometry());
  for (int32_t i = 0; i < 2; ++i) {
    EXPECT_EQ(water.GetRecord(true, i).m_pInstance, nullptr);
    EXPECT_EQ(water.GetRecord(false, i).m_pInstance, nullptr);
  }
  ASSERT_TRUE(wstest::AddWorldResources(scope.pGrm));
  EXPECT_TRUE(water.CreateWaterInstances());
  EXPECT_TRUE(water.HasWaterGeometry());
  water.Reset();
}

TEST(WSWaterGeomManagerTest, TheQualityShowsOneRecordPairAndTheSetsTakeTheSettings) {
  wstest::WorldResourceScope resources;
  ASSERT_TRUE(resources.IsReady());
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

// --- the meshes: fish tank, sky box, background objects ----------------------------

// A resource manager whose script holds the layers the meshes go into,
// with a sky box "Skybox", a second one "Dusk", the background mesh "Hill"
// (fog shader) and no fish tank.
class WSWaterMeshesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    xrmbundletest::StartClasses();
    wstest::SizeWorldResourcePools(m_Scope.pGrm);
    m_Scope.pGrm->SetMaxInstances(kRDT_Mesh, 8);
    m_Scope.Start();
    ASSERT_TRUE(wstest::AddWorldResources(m_Scope.pGrm));
    for (const char* pszLayer : {WS_WaterGeomManager::kSkyboxLayer, WS_WaterGeomManager::kBackgroundLayer,
                                 WS_WaterGeomManager::kFishTankBackLayer, WS_WaterGeomManager::kFishTankFrontLayer}) {
      auto* pLayer = new SceneLayer;
      pLayer->SetName(pszLayer);
      m_Scope.pScript->AddLayer(pLayer);
    }
    m_Scope.pScript->RenumberLayers();
    m_Scope.pGrm->RegisterDescriptor(wstest::WaterTestMesh("Skybox", &WS_WaterGeomManager::CreateSkyboxMesh, false));
    m_Scope.pGrm->RegisterDescriptor(wstest::WaterTestMesh("Dusk", &WS_WaterGeomManager::CreateSkyboxMesh, false));
    m_Scope.pGrm->RegisterDescriptor(wstest::WaterTestMesh("Hill", nullptr, true));
  }
  void TearDown() override { m_Water.Reset(); }

  static std::string LayersOf(XMeshInstance* pInstance) {
    XString names;
    return pInstance ? pInstance->GetLayerNames(names).c_str() : "";
  }
  static XMeshInstance* InstanceOf(const WS_BackgroundObject& object) {
    return static_cast<XMeshInstance*>(static_cast<IXResourceInstance*>(object.m_pInstance.Get()));
  }

  xrmtest::GrmTestScope m_Scope;
  WS_WaterGeomManager m_Water;
};

TEST_F(WSWaterMeshesTest, TheSkyBoxIsABoxAboutTheOriginDrawnOnTheFarPlaneWithoutDepth) {
  QebPtr<XMeshDescriptor> pMesh = wstest::WaterTestMesh("Box", &WS_WaterGeomManager::CreateSkyboxMesh, false);
  XContainer* pShape = XSearchAction::FindNamed(pMesh->GetGraphRootNode(), "XSkyboxShape");
  ASSERT_NE(pShape, nullptr);
  auto* pPsShape = static_cast<XPsShape*>(pShape);
  auto* pShader = static_cast<XPsShaderInstance*>(pPsShape->m_pShader);
  ASSERT_NE(pShader, nullptr);
  ASSERT_NE(pShader->m_Prototype, nullptr);
  ASSERT_EQ(XSListCount(pShader->m_Prototype->m_Programs), 2u);
  EXPECT_STREQ(static_cast<XPsProgReference*>(XSListEntry(pShader->m_Prototype->m_Programs, 0))->m_Name.c_str(),
               WS_WaterGeomManager::kSkyboxVertexProgram);
  EXPECT_STREQ(static_cast<XPsProgReference*>(XSListEntry(pShader->m_Prototype->m_Programs, 1))->m_Name.c_str(),
               WS_WaterGeomManager::kSkyboxFragmentProgram);
  // No depth test, no depth write, no culling: seen from inside, behind all.
  bool bDepthOff = false, bWriteOff = false, bCullOff = false;
  for (uint32_t i = 0; i < XSListCount(pShader->m_ShaderAttributes); ++i) {
    XContainer* p = XSListEntry(pShader->m_ShaderAttributes, i);
    if (p->GetClass()->IsKindOf(&XDepthTest::c_class)) bDepthOff = static_cast<XDepthTest*>(p)->m_Enable == 0;
    if (p->GetClass()->IsKindOf(&XZBufferWriteEnable::c_class))
      bWriteOff = static_cast<XZBufferWriteEnable*>(p)->m_Enable == 0;
    if (p->GetClass()->IsKindOf(&XCullFace::c_class))
      bCullOff = static_cast<XCullFace*>(p)->m_CullMode == kCullModeOff;
  }
  EXPECT_TRUE(bDepthOff && bWriteOff && bCullOff);
  // Twelve triangles over eight corners at +-16000, each face two
  // triangles in one plane.
  auto* pSet = static_cast<XPsGeoSet*>(pPsShape->m_pGeometry);
  ASSERT_NE(pSet, nullptr);
  EXPECT_EQ(pSet->m_PrimitiveCount, 12u);
  ASSERT_EQ(XSListCount(pSet->m_VertexData), 1u);
  auto* pPositions = static_cast<XPsVertexDataSet*>(XSListEntry(pSet->m_VertexData, 0));
  ASSERT_EQ(pPositions->m_Data->GetElementCount(), 8u * 3u * 4u);
  const auto* pCorner = reinterpret_cast<const float*>(pPositions->m_Data->GetElements());
  for (uint32_t i = 0; i < 24; ++i) EXPECT_EQ(std::fabs(pCorner[i]), WS_WaterGeomManager::kSkyboxHalfSize) << i;
  auto* pIndices = static_cast<XIndexSet*>(pSet->m_IndexSet);
  ASSERT_EQ(pIndices->m_Index->GetElementCount(), 36u);
  const auto* pIndex = reinterpret_cast<const uint16_t*>(pIndices->m_Index->GetElements());
  uint32_t auFaces[6] = {};
  for (uint32_t t = 0; t < 12; ++t) {
    // The three corners share one coordinate at one sign: that face.
    for (uint32_t k = 0; k < 3; ++k) {
      const float f = pCorner[3 * pIndex[3 * t] + k];
      if (pCorner[3 * pIndex[3 * t + 1] + k] == f && pCorner[3 * pIndex[3 * t + 2] + k] == f) {
        ++auFaces[2 * k + (f > 0.0f ? 1 : 0)];
      }
    }
  }
  for (uint32_t f = 0; f < 6; ++f) EXPECT_EQ(auFaces[f], 2u) << "face " << f;
  // A graph set without a root node gets nothing.
  QebPtr<XGraphSet> pEmpty = new XGraphSet();
  EXPECT_LT(WS_WaterGeomManager::CreateSkyboxMesh(static_cast<IXGraphSet*>(pEmpty.Get())), 0);
  EXPECT_LT(WS_WaterGeomManager::CreateSkyboxMesh(nullptr), 0);
}

TEST_F(WSWaterMeshesTest, ALoadMakesTheMeshesThereAreInTheirLayersAndAReleaseLetsThemGo) {
  m_Water.GetEnvironment().m_BackgroundObjects[2].m_MeshName = "Hill";
  {
    QebAssertCapture asserts;  // no fish tank among the resources
    m_Water.LoadResources();
  }
  ASSERT_NE(m_Water.GetSkybox(), nullptr);
  EXPECT_EQ(LayersOf(m_Water.GetSkybox()), WS_WaterGeomManager::kSkyboxLayer);
  EXPECT_TRUE(m_Water.GetSkybox()->IsVisible());
  EXPECT_EQ(m_Water.GetSkybox()->CheckPlayingCount(1, 1), 0) << "its \"Go\" clip plays";
  EXPECT_EQ(m_Water.GetFishTankBack(), nullptr);
  EXPECT_EQ(m_Water.GetFishTankFront(), nullptr);
  // Only the object whose mesh exists has an instance ("Silhouette", the
  // others' default, is no resource here).
  for (uint32_t i = 0; i < 4; ++i)
    EXPECT_EQ(m_Water.GetEnvironment().m_BackgroundObjects[i].m_pInstance.Get() != nullptr, i == 2) << i;
  XMeshInstance* pHill = InstanceOf(m_Water.GetEnvironment().m_BackgroundObjects[2]);
  EXPECT_EQ(LayersOf(pHill), WS_WaterGeomManager::kBackgroundLayer);

  // A second load keeps what is there.
  XMeshInstance* pSky = m_Water.GetSkybox();
  {
    QebAssertCapture asserts;
    m_Water.LoadResources();
  }
  EXPECT_EQ(m_Water.GetSkybox(), pSky);
  EXPECT_EQ(InstanceOf(m_Water.GetEnvironment().m_BackgroundObjects[2]), pHill);

  // Another sky box replaces it at once and leaves the background alone; a
  // name that is no mesh leaves none.
  {
    QebAssertCapture asserts;
    m_Water.SetSkyboxName(XString("Dusk"));
  }
  ASSERT_NE(m_Water.GetSkybox(), nullptr);
  EXPECT_STREQ(m_Water.GetSkybox()->GetDescriptor()->GetId(), "Dusk");
  EXPECT_EQ(InstanceOf(m_Water.GetEnvironment().m_BackgroundObjects[2]), pHill);
  {
    QebAssertCapture asserts;
    m_Water.SetSkyboxName(XString("NoSuchSky"));
    EXPECT_GT(asserts.Count(), 0u);
  }
  EXPECT_EQ(m_Water.GetSkybox(), nullptr);

  // A background object's mesh by name: made at once, or none.
  EXPECT_TRUE(m_Water.SetBackgroundObjectMesh(0, XString("Hill")));
  EXPECT_NE(m_Water.GetEnvironment().m_BackgroundObjects[0].m_pInstance.Get(), nullptr);
  EXPECT_FALSE(m_Water.SetBackgroundObjectMesh(0, XString("Nothing")));
  EXPECT_EQ(m_Water.GetEnvironment().m_BackgroundObjects[0].m_pInstance.Get(), nullptr);
  EXPECT_FALSE(m_Water.SetBackgroundObjectMesh(4, XString("Hill")));

  m_Water.ReleaseResources();
  EXPECT_EQ(m_Water.GetSkybox(), nullptr);
  for (const WS_BackgroundObject& object : m_Water.GetEnvironment().m_BackgroundObjects) {
    EXPECT_EQ(object.m_pInstance.Get(), nullptr);
    EXPECT_FALSE(object.m_bUniformsReady);
  }
}

TEST_F(WSWaterMeshesTest, TheBackgroundFollowsTheWaterLevelAndTakesTheWatersFog) {
  WS_BackgroundObject& hill = m_Water.GetEnvironment().m_BackgroundObjects[1];
  hill.m_MeshName = "Hill";
  hill.m_DefaultPosition = XVector4f{100.0f, 50.0f, -3000.0f, 1.0f};
  hill.m_DefaultScale = XVector3f{2.0f, 3.0f, 1.0f};
  hill.m_bVisible = true;
  {
    QebAssertCapture asserts;
    m_Water.LoadResources();
  }
  ASSERT_TRUE(m_Water.CreateWaterInstances());
  m_Water.GetEnvironment().m_FogColor = XVector3f{0.25f, 0.5f, 0.75f};
  m_Water.GetEnvironment().m_FogStart = 10.0f;
  m_Water.GetEnvironment().m_FogEnd = -9000.0f;
  m_Water.m_fWaterLevel = -1500.0f;
  m_Water.UpdateWaterSets();
  m_Water.UpdateMeshes();
  XMeshInstance* pHill = InstanceOf(hill);
  ASSERT_NE(pHill, nullptr);
  // Its place through the water matrix: lifted by the water level.
  EXPECT_EQ(pHill->GetPosition().x, 100.0f);
  EXPECT_EQ(pHill->GetPosition().y, 50.0f - 1500.0f);
  EXPECT_EQ(pHill->GetPosition().z, -3000.0f);
  EXPECT_EQ(pHill->GetScale().y, 3.0f);
  EXPECT_TRUE(pHill->IsVisible());
  ASSERT_TRUE(hill.m_bUniformsReady);
  ASSERT_NE(hill.m_pFogColorUniform.Get(), nullptr);
  ASSERT_NE(hill.m_pFogParamsUniform.Get(), nullptr);
  const XVector4f& colour = static_cast<XUniformVector4f*>(XContainerFromUnknown(hill.m_pFogColorUniform.Get()))->m_Value;
  const XVector4f& params =
      static_cast<XUniformVector4f*>(XContainerFromUnknown(hill.m_pFogParamsUniform.Get()))->m_Value;
  EXPECT_EQ(std::tuple(colour.x, colour.y, colour.z, colour.w), std::tuple(0.25f, 0.5f, 0.75f, 1.0f));
  EXPECT_EQ(std::tuple(params.x, params.y, params.z, params.w), std::tuple(-9000.0f, 10.0f, 1.0f, 1.0f));
  // The water rises: the hill with it. Hidden objects and the sky box
  // follow their flags.
  m_Water.m_fWaterLevel = -1000.0f;
  m_Water.UpdateWaterSets();
  hill.m_bVisible = false;
  m_Water.SetBackgroundVisible(false);
  m_Water.UpdateMeshes();
  EXPECT_EQ(pHill->GetPosition().y, 50.0f - 1000.0f);
  EXPECT_FALSE(pHill->IsVisible());
  ASSERT_NE(m_Water.GetSkybox(), nullptr);
  EXPECT_FALSE(m_Water.GetSkybox()->IsVisible());
  EXPECT_EQ(m_Water.GetSkybox()->GetPosition().y, 0.0f);

  // A mesh without the fog shader is warned about once and still placed.
  m_Water.GetEnvironment().m_BackgroundObjects[3].m_MeshName = "Dusk";
  {
    QebAssertCapture asserts;
    m_Water.LoadResources();
  }
  m_Water.UpdateMeshes();
  const WS_BackgroundObject& dusk = m_Water.GetEnvironment().m_BackgroundObjects[3];
  ASSERT_NE(dusk.m_pInstance.Get(), nullptr);
  EXPECT_TRUE(dusk.m_bUniformsReady);
  EXPECT_EQ(dusk.m_pFogColorUniform.Get(), nullptr);
}

}  // namespace
