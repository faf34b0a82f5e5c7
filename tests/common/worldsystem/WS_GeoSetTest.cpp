// The landscape layers' geometry and the water's shapes as the world puts
// them into its scene root, without a GPU: the layer names, the cell quads,
// the drawn tiles and their textures, one creation only, and the water
// shapes of the quality in use.
#include <gtest/gtest.h>
#include <algorithm>
#include <array>

#include <memory>
#include <string>
#include <vector>

#include "common/worldsystem/WS_Baker.h"
#include "common/worldsystem/WS_DestructionManager.h"
#include "common/worldsystem/WS_Geometry.h"
#include "common/worldsystem/WS_LayerGrid.h"
#include "common/worldsystem/WS_RenderData.h"
#include "common/worldsystem/WS_Report.h"
#include "common/worldsystem/WS_ShaderProgram.h"
#include "common/worldsystem/WS_System.h"
#include "common/worldsystem/WS_WaterGeomManager.h"
#include "qeb/xs/XAttribute.h"
#include "qeb/xs/XPsTexture.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xrm/SceneLayer.h"
#include "qeb/xrm/SceneScript.h"
#include "qeb/xs/XCamera.h"
#include "qeb/xs/XNode.h"
#include "qeb/xs/XPsProg.h"
#include "qeb/xs/XPsShaderInstance.h"
#include "qeb/xs/XPsShape.h"
#include "qeb/xs/XSActionMethods.h"
#include "qeb/xs/XSpriteSet.h"
#include "qeb/xsogl/XOpenGLRenderManager.h"
#include "qeb/xrm/XCustomInstance.h"
#include "tests/common/worldsystem/WS_ResourceTestSupport.h"
#include "tests/support/SceneLibraryStart.h"

namespace {

std::vector<std::string> g_WSGeoSetReports;
void WSGeoSetTestReport(int32_t, const char* pszText) { g_WSGeoSetReports.emplace_back(pszText); }

class WSGeoSetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StartSceneLibraryOnce();
    WS_RenderData::SetDrawingEnabled(true);
    // The landscape layers are custom instances of the resource manager.
    m_pResources = std::make_unique<wstest::WorldResourceScope>();
    ASSERT_TRUE(m_pResources->IsReady());
  }
  void TearDown() override {
    WS_System::DestroyInstance();
    WS_RenderData::Get().Release();
    WS_RenderData::SetDrawingEnabled(false);
    m_pResources.reset();
  }
  static uint32_t LayerSize(const char* pszLayer) {
    return XSListCount(WS_RenderData::Get().FindLayer(pszLayer)->m_Children);
  }
  // The names of the shader instance's two programs.
  static std::string Programs(XContainer* pShaderInstance) {
    auto* pInstance = static_cast<XPsShaderInstance*>(pShaderInstance);
    std::string strOut;
    for (uint32_t i = 0; pInstance && i < XSListCount(pInstance->m_Prototype->m_Programs); ++i)
      strOut +=
          std::string(i ? " " : "") +
          static_cast<XPsProgReference*>(XSListEntry(pInstance->m_Prototype->m_Programs, i))->m_Name.c_str();
    return strOut;
  }
  std::unique_ptr<wstest::WorldResourceScope> m_pResources;
};

TEST_F(WSGeoSetTest, EachLayerHasItsSceneLayerShapeAndProgramsAndOnlyThreeLayersExist) {
  struct Row {
    int32_t iLayer;
    const char* pszSceneLayer;
    const char* pszShape;
    const char* pszPrograms;
  };
  const Row rows[] = {
      {1, "FWDP_Transparent:WS_LandscapeBG", "WSLandscapeBGShape",
       "Root.System.WSLandscapeBGV.Vert Root.System.WSLandscapeBGF.Frag"},
      {2, "FWDP_Transparent:WS_LandscapeMID", "WSLandscapeMIDShape",
       "Root.System.WSLandscapeV.Vert Root.System.WSLandscapeF.Frag"},
      {3, "FWDP_Transparent:WS_LandscapeFG", "WSLandscapeFGShape",
       "Root.System.WSLandscapeFGV.Vert Root.System.WSLandscapeFGF.Frag"},
  };
  ASSERT_TRUE(WS_System::GetInstance()->Initialise(WS_System::WS_MODE_RUNTIME, "", false));
  WS_Baker* pBaker = WS_System::GetInstance()->GetBaker();
  for (const Row& row : rows) {
    WS_LayerGrid& grid = pBaker->GetBakedLayer(static_cast<uint32_t>(row.iLayer))->GetGrid();
    ASSERT_TRUE(grid.Initialise(8192, 4096));
    WS_Geometry& geometry = grid.GetGeometry();
    EXPECT_TRUE(geometry.Create(&grid, row.iLayer));
    EXPECT_TRUE(geometry.Create(&grid, row.iLayer));  // the second time does nothing
    const WS_GeoSet& set = geometry.GetGeoSet();
    ASSERT_TRUE(set.IsCreated()) << row.iLayer;
    EXPECT_STREQ(set.GetShape()->m_Name.c_str(), row.pszShape);
    EXPECT_STREQ(set.GetShaderInstance()->m_Name.c_str(), "WSLandscapeShader");
    EXPECT_EQ(Programs(set.GetShaderInstance()), row.pszPrograms);
    // The render states (no culling, depth "always", blending one / zero)
    // and the damaged land's sampler.
    const XPsShaderInstance* pShader = set.GetShaderInstance();
    ASSERT_EQ(XSListCount(pShader->m_ShaderAttributes), 3u) << row.iLayer;
    auto* pCull = static_cast<XCullFace*>(XSListEntry(pShader->m_ShaderAttributes, 0));
    auto* pDepth = static_cast<XDepthTest*>(XSListEntry(pShader->m_ShaderAttributes, 1));
    auto* pBlend = static_cast<XBlendModeGL*>(XSListEntry(pShader->m_ShaderAttributes, 2));
    ASSERT_TRUE(pCull->GetClass()->IsKindOf(&XCullFace::c_class));
    ASSERT_TRUE(pDepth->GetClass()->IsKindOf(&XDepthTest::c_class));
    ASSERT_TRUE(pBlend->GetClass()->IsKindOf(&XBlendModeGL::c_class));
    EXPECT_EQ(pCull->m_CullMode, 0);
    EXPECT_EQ(pDepth->m_CompareFunction, 7);
    EXPECT_EQ(pBlend->m_SourceFactor, 1);
    EXPECT_EQ(pBlend->m_DestFactor, 0);
    ASSERT_EQ(XSListCount(pShader->m_Textures), 1u);
    EXPECT_EQ(static_cast<const XPsTextureReference*>(XSListEntry(pShader->m_Textures, 0))->m_PsParameterName,
              XString("sDamagedLand"));
    // The layer's custom instance stands in the scene layer, its shape
    // below the instance's root group.
    XCustomInstance* pInstance = set.GetInstance();
    ASSERT_NE(pInstance, nullptr) << row.iLayer;
    EXPECT_STREQ(pInstance->GetDescriptor()->GetId(), WS_GeoSet::GetLayerNames(row.iLayer)->pszResource);
    EXPECT_EQ(LayerSize(row.pszSceneLayer), 1u) << row.pszSceneLayer;
    EXPECT_TRUE(WS_RenderData::Get().IsInLayer(row.pszSceneLayer, pInstance->GetRootNode()));
    EXPECT_EQ(set.GetContainer(), pInstance->GetRootNode());
    EXPECT_EQ(static_cast<XContainer*>(pInstance->GetCustomNode()), static_cast<XContainer*>(set.GetShape()));
    EXPECT_STREQ(
        WS_GeoSet::GetLayerNames(row.iLayer)->pszCallback,
        row.iLayer == 1 ? "CreateWSLayerBG" : (row.iLayer == 2 ? "CreateWSLayerMID" : "CreateWSLayerFG"));
  }
  // Between worlds the shapes leave their layers with the geometry.
  pBaker->ReleaseLayers();
  for (const Row& row : rows) EXPECT_EQ(LayerSize(row.pszSceneLayer), 0u) << row.pszSceneLayer;

  // Layers 0 and 4 are no landscape layer: nothing is created, and the
  // log says so once for each.
  for (int32_t iLayer : {0, 4}) {
    EXPECT_EQ(WS_GeoSet::GetLayerNames(iLayer), nullptr);
    WS_LayerGrid grid;
    ASSERT_TRUE(grid.Initialise(8192, 4096));
    WS_Geometry& geometry = grid.GetGeometry();
    g_WSGeoSetReports.clear();
    const WS_ReportCallback pfnOld = WS_GetReportCallback();
    WS_SetReportCallback(&WSGeoSetTestReport);
    geometry.Create(&grid, iLayer);
    WS_SetReportCallback(pfnOld);
    EXPECT_EQ(g_WSGeoSetReports, std::vector<std::string>{"WS_GeoSet::Create --> Cannot Identify Baked Layer Layer"})
        << iLayer;
    EXPECT_FALSE(geometry.GetGeoSet().IsCreated()) << iLayer;
    EXPECT_EQ(geometry.GetGeoSet().GetShape(), nullptr);
  }
  for (const Row& row : rows) EXPECT_EQ(LayerSize(row.pszSceneLayer), 0u);
}

// Without its resource the layer has no instance and is not drawn; the
// layers' callbacks build only for a custom instance they are handed.
TEST_F(WSGeoSetTest, ALayerWithoutItsResourceIsNotDrawnAndTheCallbacksBuildOnlyForACustomInstance) {
  m_pResources.reset();
  xrmtest::GrmTestScope bare;
  wstest::SizeWorldResourcePools(bare.pGrm);
  bare.Start();
  ASSERT_TRUE(WS_System::GetInstance()->Initialise(WS_System::WS_MODE_RUNTIME, "", false));
  WS_LayerGrid& grid = WS_System::GetInstance()->GetBaker()->GetBakedLayer(2)->GetGrid();
  ASSERT_TRUE(grid.Initialise(8192, 4096));
  EXPECT_TRUE(grid.GetGeometry().Create(&grid, 2));
  const WS_GeoSet& set = grid.GetGeometry().GetGeoSet();
  EXPECT_FALSE(set.IsCreated());
  EXPECT_EQ(set.GetInstance(), nullptr);
  EXPECT_EQ(set.GetShape(), nullptr);
  EXPECT_EQ(LayerSize("FWDP_Transparent:WS_LandscapeMID"), 0u);

  // Handed no instance, a descriptor or the instance of another kind, each
  // of the world's instance callbacks fails the creation and builds nothing.
  ASSERT_TRUE(wstest::AddWorldResources(bare.pGrm));
  XBaseResourceDescriptor* pDescriptor = bare.pGrm->FindDescriptor("WSLandscapeMID");
  ASSERT_NE(pDescriptor, nullptr);
  bare.AddDescriptor("NullThing");
  XResourceInstance* pNull = bare.Create("NullThing");
  ASSERT_NE(pNull, nullptr);
  for (IXUnknown* pTarget : {static_cast<IXUnknown*>(nullptr), static_cast<IXUnknown*>(pDescriptor),
                             static_cast<IXUnknown*>(pNull)})
    for (XResourceCallback pfn :
         {&WS_CreationCallbacks::CreateWSLayerBG, &WS_CreationCallbacks::CreateWSLayerMID,
          &WS_CreationCallbacks::CreateWSLayerFG, &WS_CreationCallbacks::CreateWSWaterGeometryBack,
          &WS_CreationCallbacks::CreateWSWaterGeometryFront, &WS_CreationCallbacks::CreateGirderGeometry,
          &WS_CreationCallbacks::CreateDamageGeometry, &WS_CreationCallbacks::CreateCollisionGeometry})
      EXPECT_EQ(pfn(pTarget), E_FAIL);
  EXPECT_FALSE(set.IsCreated());
  const WS_WaterGeomManager& water = WS_System::GetInstance()->GetWaterGeomManager();
  EXPECT_EQ(water.GetRecord(true, 0).m_pGeomSet, nullptr);
  EXPECT_EQ(water.GetRecord(true, 1).m_pGeomSet, nullptr);
  EXPECT_EQ(WS_System::GetInstance()->GetDestructionManager().GetGirderShape(), nullptr);
  // The names the world system does not build yet are left to the shell's
  // stand-in, which reports that it cannot build.
  for (const char* pszName : {"CreateRootNode"})
    EXPECT_EQ(WS_CreationCallbacks::Find(pszName), nullptr) << pszName;
  EXPECT_EQ(WS_CreationCallbacks::Find("CreateCollisionGeometry"), &WS_CreationCallbacks::CreateCollisionGeometry);
  EXPECT_EQ(WS_CreationCallbacks::Find("CreateDamageGeometry"), &WS_CreationCallbacks::CreateDamageGeometry);
  if (pNull) pNull->Release();
  WS_System::DestroyInstance();
}

TEST_F(WSGeoSetTest, TheMiddleLayerDrawsItsStoredCellsOverTheBackgroundsTextures) {
  ASSERT_TRUE(WS_System::GetInstance()->Initialise(WS_System::WS_MODE_RUNTIME, "", false));
  WS_Baker* pBaker = WS_System::GetInstance()->GetBaker();
  WS_LayerGrid& back = pBaker->GetBakedLayer(1)->GetGrid();
  WS_LayerGrid& middle = pBaker->GetBakedLayer(2)->GetGrid();
  ASSERT_TRUE(back.Initialise(8192, 4096));
  ASSERT_TRUE(middle.Initialise(8192, 4096));
  // Middle cells (1, 0) and (3, 1) hold pixels; the background has a
  // texture behind (1, 0) only; cell (2, 0) has a texture but no pixels.
  middle.GetCell(1, 0)->m_uPixelCount = 10;
  middle.GetCell(1, 0)->m_uTexture = 21;
  middle.GetCell(3, 1)->m_uPixelCount = 5;
  middle.GetCell(3, 1)->m_uTexture = 22;
  middle.GetCell(2, 0)->m_uTexture = 23;
  back.GetCell(1, 0)->m_uTexture = 11;
  WS_Geometry& geometry = middle.GetGeometry();
  ASSERT_TRUE(geometry.Create(&middle, 2));
  const XLandscapeGeomSet& set = *geometry.GetGeoSet().GetGeomSet();
  EXPECT_EQ(set.m_Tiles, (std::vector<uint32_t>{1, 7}));
  EXPECT_EQ(set.m_TileTextures[1], 21u);
  EXPECT_EQ(set.m_TileTextures[7], 22u);
  EXPECT_EQ(set.m_BackTileTextures[1], 11u);  // the background's cell
  EXPECT_EQ(set.m_BackTileTextures[7], 22u);  // its own, the background has none
  EXPECT_EQ(set.m_Vertices.size(), 8u * 20u);
  EXPECT_EQ(set.m_Indices, (std::vector<uint16_t>{2, 1, 0, 3, 2, 0}));
  // Cell 7 is (3, 1): x 2048..4096, y 0..2048; top left first.
  const float aCell7[20] = {2048, 2048, 0, 0, 1, 2048, 0, 0, 0, 0, 4096, 0, 0, 1, 0, 4096, 2048, 0, 1, 1};
  for (int i = 0; i < 20; ++i) EXPECT_EQ(set.m_Vertices[7 * 20 + i], aCell7[i]) << i;
  // Cell 0 starts at the world's bottom left.
  EXPECT_EQ(set.m_Vertices[0], -4096.0f);
  EXPECT_EQ(set.m_Vertices[1], -2048.0f + 2048.0f);
  EXPECT_EQ(set.m_Vertices[6], -2048.0f);
  // The water value follows the level while the water is set up.
  geometry.Update(true, 0.0f);
  EXPECT_FLOAT_EQ(geometry.GetGeoSet().GetWaterHeight(), 0.5f);
  geometry.Update(false, 0.0f);
  EXPECT_EQ(geometry.GetGeoSet().GetWaterHeight(), 0.0f);
}

// A cell's quad covers only the rectangle of its pixels that draw (alpha
// level above 0; the state bits above it draw nothing), with the texture
// coordinates of that rectangle, so that the rasteriser skips the rest of
// the cell the shaders would discard. A cell whose pixels were never
// measured keeps its whole quad.
TEST_F(WSGeoSetTest, ACellsQuadCoversOnlyItsDrawnPixels) {
  constexpr uint32_t kSide = WS_LayerGrid::WS_CELL_PIXEL_RESOLUTION;
  struct Case {
    const char* pszName;
    std::vector<std::array<uint32_t, 3>> pixels;  // column, row, alpha byte
    std::array<uint32_t, 4> drawn;                // x0, y0, x1, y1
  };
  const Case kCases[] = {
      {"empty", {}, {0, 0, 0, 0}},
      {"state bits alone", {{7, 9, 0xF8}}, {0, 0, 0, 0}},
      {"one pixel", {{5, 7, 0x81}}, {5, 7, 6, 8}},
      {"two corners", {{0, kSide - 1, 7}, {kSide - 1, 0, 1}}, {0, 0, kSide, kSide}},
      {"a row's ends and a lone row", {{10, 3, 2}, {900, 3, 2}, {400, 1200, 0x43}}, {10, 3, 901, 1201}},
  };
  std::vector<uint8_t> pixels(static_cast<size_t>(kSide) * kSide * 4);
  for (const Case& c : kCases) {
    std::fill(pixels.begin(), pixels.end(), uint8_t{0});
    for (const auto& p : c.pixels) pixels[(static_cast<size_t>(p[1]) * kSide + p[0]) * 4 + 3] = static_cast<uint8_t>(p[2]);
    WS_LayerGridCell cell;
    cell.MeasureDrawnPixels(pixels.data(), kSide);
    EXPECT_EQ((std::array<uint32_t, 4>{cell.m_uDrawnX0, cell.m_uDrawnY0, cell.m_uDrawnX1, cell.m_uDrawnY1}), c.drawn)
        << c.pszName;
  }

  ASSERT_TRUE(WS_System::GetInstance()->Initialise(WS_System::WS_MODE_RUNTIME, "", false));
  WS_LayerGrid& middle = WS_System::GetInstance()->GetBaker()->GetBakedLayer(2)->GetGrid();
  ASSERT_TRUE(middle.Initialise(8192, 4096));
  // Cell 7, (3, 1): x 2048..4096, y 0..2048, drawn in columns 100..300 and
  // rows 1024..2048; cell 1 was never measured.
  WS_LayerGridCell* pCell = middle.GetCell(3, 1);
  pCell->m_uPixelCount = 5;
  pCell->m_uTexture = 22;
  pCell->m_uDrawnX0 = 100;
  pCell->m_uDrawnX1 = 300;
  pCell->m_uDrawnY0 = 1024;
  pCell->m_uDrawnY1 = kSide;
  middle.GetCell(1, 0)->m_uPixelCount = 10;
  middle.GetCell(1, 0)->m_uTexture = 21;
  WS_Geometry& geometry = middle.GetGeometry();
  ASSERT_TRUE(geometry.Create(&middle, 2));
  const XLandscapeGeomSet& set = *geometry.GetGeoSet().GetGeomSet();
  const float aCell7[20] = {2148, 2048, 0, 100.0f / 2048, 1, 2148, 1024, 0, 100.0f / 2048, 0.5f,
                            2348, 1024, 0, 300.0f / 2048, 0.5f, 2348, 2048, 0, 300.0f / 2048, 1};
  for (int i = 0; i < 20; ++i) EXPECT_EQ(set.m_Vertices[7 * 20 + i], aCell7[i]) << i;
  // Cell 1, (1, 0): x -2048..0, y -2048..0, whole.
  const float aCell1[20] = {-2048, 0, 0, 0, 1, -2048, -2048, 0, 0, 0, 0, -2048, 0, 1, 0, 0, 0, 0, 1, 1};
  for (int i = 0; i < 20; ++i) EXPECT_EQ(set.m_Vertices[1 * 20 + i], aCell1[i]) << i;
}

TEST_F(WSGeoSetTest, OnlyTheEnabledWatersShapesOfTheQualityInUseAreDrawn) {
  const char* const kBack = "WaterPassBack:DRL_WaterLayer";
  const char* const kFront = "WaterPassFront:DRL_WaterLayer";
  {
    WS_WaterGeomManager water;
    ASSERT_TRUE(water.CreateWaterInstances());
    // Outside the editor the manager disables itself after creating them.
    EXPECT_EQ(LayerSize(kBack) + LayerSize(kFront), 0u);
    water.SetEnabled(true);
    for (int32_t i = 0; i < 2; ++i) {
      const char* pszLayer = i == 0 ? kBack : kFront;
      const WS_WaterGeomRecord& high = water.GetRecord(true, i);
      const WS_WaterGeomRecord& low = water.GetRecord(false, i);
      // The instance of the quality in use stands in the layer, its shape
      // below its root group.
      ASSERT_NE(high.m_pInstance, nullptr);
      ASSERT_NE(low.m_pInstance, nullptr);
      EXPECT_TRUE(WS_RenderData::Get().IsInLayer(pszLayer, high.m_pInstance->GetRootNode()));
      EXPECT_FALSE(WS_RenderData::Get().IsInLayer(pszLayer, low.m_pInstance->GetRootNode()));
      EXPECT_EQ(static_cast<XContainer*>(high.m_pInstance->GetCustomNode()), high.m_pShape);
      EXPECT_EQ(static_cast<XContainer*>(low.m_pInstance->GetCustomNode()), low.m_pShape);
      EXPECT_STREQ(static_cast<XPsShaderInstance*>(high.m_pShaderInstance)->m_Name.c_str(),
                   i == 0 ? "WSWaterBack" : "WSWaterFront");
      EXPECT_STREQ(static_cast<XPsShape*>(high.m_pShape)->m_Name.c_str(), "XWaterShape");
      EXPECT_EQ(static_cast<XPsShape*>(high.m_pShape)->m_pGeometry, high.m_pGeomSet);
    }
    EXPECT_EQ(Programs(water.GetRecord(true, 0).m_pShaderInstance),
              "Root.System.WSWaterV.Vert Root.System.WSWaterF.Frag");
    EXPECT_EQ(Programs(water.GetRecord(false, 0).m_pShaderInstance),
              "Root.System.WSWaterLowV.Vert Root.System.WSWaterLowF.Frag");
    water.SetHighQuality(false);
    water.ApplyQuality();
    EXPECT_FALSE(WS_RenderData::Get().IsInLayer(kBack, water.GetRecord(true, 0).m_pInstance->GetRootNode()));
    EXPECT_TRUE(WS_RenderData::Get().IsInLayer(kBack, water.GetRecord(false, 0).m_pInstance->GetRootNode()));
    EXPECT_EQ(LayerSize(kBack), 1u);
    EXPECT_EQ(LayerSize(kFront), 1u);
  }
  // The manager's end takes its shapes out.
  EXPECT_EQ(LayerSize(kBack) + LayerSize(kFront), 0u);

  // Where nothing is drawn the records get no shapes.
  WS_RenderData::SetDrawingEnabled(false);
  WS_WaterGeomManager quiet;
  ASSERT_TRUE(quiet.CreateWaterInstances());
  EXPECT_EQ(quiet.GetRecord(true, 0).m_pShape, nullptr);
  EXPECT_NE(quiet.GetRecord(true, 0).m_pGeomSet, nullptr);
  EXPECT_EQ(quiet.GetRecord(true, 0).m_pInstance->GetCustomNode(), nullptr);
}

// The world's shut-down takes its shapes out of the layers after the render
// data let its scene go: that must not build a scene nobody releases.
TEST_F(WSGeoSetTest, TakingAShapeOutOfAReleasedSceneBuildsNoScene) {
  XGroup* pNode = WS_NewContainer<XGroup>();
  ASSERT_NE(pNode, nullptr);
  ASSERT_TRUE(WS_RenderData::Get().SetInLayer("FWDP_Transparent:WS_LandscapeMID", pNode, true));
  EXPECT_TRUE(WS_RenderData::Get().IsInLayer("FWDP_Transparent:WS_LandscapeMID", pNode));
  WS_RenderData::Get().Release();
  EXPECT_TRUE(WS_RenderData::Get().SetInLayer("FWDP_Transparent:WS_LandscapeMID", pNode, false));
  EXPECT_FALSE(WS_RenderData::Get().HasSceneRoot());
  pNode->Release();
}

namespace {

SceneScript* WSGeoSetTestScript(const char* pszText) {
  auto* pScript = new SceneScript(640, 360);
  pScript->AddRef();
  EXPECT_EQ(pScript->Parse(pszText), 0) << pScript->GetErrorLineBefore() << ">>>" << pScript->GetErrorLineAfter();
  return pScript;
}

bool WSGeoSetTestHolds(SceneScript* pScript, const char* pszLayer, const XContainer* pNode) {
  SceneLayer* pLayer = pScript->FindLayer(pszLayer);
  XInteriorNode* pRoot = pLayer ? pLayer->GetRootNode() : nullptr;
  for (uint32_t i = 0; pRoot && i < XSListCount(pRoot->m_Children); ++i)
    if (XSListEntry(pRoot->m_Children, i) == pNode) return true;
  return false;
}
}  // namespace

// The world's layer groups go into the render manager's script, and move
// into a script installed later; each layer sees the application's camera
// when it has one, the world camera otherwise.
TEST_F(WSGeoSetTest, TheLayerGroupsFollowTheInstalledScriptAndItsCameras) {
  QebPtr<XOpenGLRenderManager> pRm = new XOpenGLRenderManager;
  XOpenGLRenderManager::c_pTheInstance = pRm.Get();
  WS_RenderData& data = WS_RenderData::Get();
  EXPECT_FALSE(data.AttachToRenderManager());  // no script yet

  SceneScript* pFirst = WSGeoSetTestScript(
      "Define Pass 'WaterPassBack' Using Canvas None Transparent { 'DRL_WaterLayer' }\n"
      "Define Pass 'FWDP_Transparent' Using Canvas None Transparent { 'WS_LandscapeBG' 'WS_LandscapeMID' "
      "'WS_LandscapeFG' }\n"
      "Define Pass 'WaterPassFront' Using Canvas None Transparent { 'DRL_WaterLayer' }\n");
  QebPtr<XCamera> pGameCamera = new XCamera;
  pRm->SetSceneScript(pFirst);
  pRm->SetLayerCamera("FWDP_Transparent:WS_LandscapeMID", pGameCamera.Get());
  auto childCount = [](SceneScript* pScript, const char* pszLayer) {
    return XSListCount(pScript->FindLayer(pszLayer)->GetRootNode()->m_Children);
  };
  const uint32_t uOwn = childCount(pFirst, "FWDP_Transparent:WS_LandscapeBG");  // the layer's own nodes
  ASSERT_TRUE(data.AttachToRenderManager());
  for (const char* pszLayer : WS_RenderData::kLayerNames) {
    EXPECT_TRUE(WSGeoSetTestHolds(pFirst, pszLayer, data.FindLayer(pszLayer))) << pszLayer;
    EXPECT_EQ(pRm->FindLayerCamera(pszLayer), std::string(pszLayer) == "FWDP_Transparent:WS_LandscapeMID"
                                                  ? static_cast<IXUnknown*>(pGameCamera.Get())
                                                  : static_cast<IXUnknown*>(data.GetCamera()))
        << pszLayer;
  }
  // Attaching again to the same script adds nothing.
  ASSERT_TRUE(data.AttachToRenderManager());
  EXPECT_EQ(childCount(pFirst, "FWDP_Transparent:WS_LandscapeBG"), uOwn + 1);

  // A script without the front water: the rest moves over, the missing
  // layer is reported once.
  SceneScript* pSecond = WSGeoSetTestScript(
      "Define Pass 'FWDP_Transparent' Using Canvas None Transparent { 'WS_LandscapeBG' 'WS_LandscapeMID' "
      "'WS_LandscapeFG' }\n"
      "Define Pass 'WaterPassBack' Using Canvas None Transparent { 'DRL_WaterLayer' }\n");
  pRm->SetSceneScript(pSecond);
  // The new script's layers start without cameras: the application binds
  // its own again, as after a display reset.
  EXPECT_EQ(pRm->FindLayerCamera("FWDP_Transparent:WS_LandscapeMID"), nullptr);
  pRm->SetLayerCamera("FWDP_Transparent:WS_LandscapeMID", pGameCamera.Get());
  g_WSGeoSetReports.clear();
  const WS_ReportCallback pfnOld = WS_GetReportCallback();
  WS_SetReportCallback(&WSGeoSetTestReport);
  ASSERT_TRUE(data.AttachToRenderManager());
  data.AttachToRenderManager();
  WS_SetReportCallback(pfnOld);
  size_t uMissing = 0;
  for (const std::string& strReport : g_WSGeoSetReports)
    uMissing += strReport.find("no layer WaterPassFront:DRL_WaterLayer") != std::string::npos ? 1 : 0;
  EXPECT_EQ(uMissing, 1u);
  EXPECT_EQ(data.GetAttachedScript(), pSecond);
  for (const char* pszLayer : WS_RenderData::kLayerNames) {
    EXPECT_FALSE(WSGeoSetTestHolds(pFirst, pszLayer, data.FindLayer(pszLayer))) << pszLayer;
    EXPECT_EQ(WSGeoSetTestHolds(pSecond, pszLayer, data.FindLayer(pszLayer)),
              std::string(pszLayer) != "WaterPassFront:DRL_WaterLayer")
        << pszLayer;
  }
  // Releasing the render data takes the groups out and its camera off the
  // layers; the application's camera stays.
  data.Release();
  EXPECT_EQ(childCount(pSecond, "FWDP_Transparent:WS_LandscapeBG"), uOwn);
  EXPECT_EQ(childCount(pFirst, "FWDP_Transparent:WS_LandscapeBG"), uOwn);
  EXPECT_EQ(pRm->FindLayerCamera("FWDP_Transparent:WS_LandscapeBG"), nullptr);
  EXPECT_EQ(pRm->FindLayerCamera("FWDP_Transparent:WS_LandscapeMID"), static_cast<IXUnknown*>(pGameCamera.Get()));
  pRm->SetSceneScript(nullptr);
  pFirst->Release();
  pSecond->Release();
  XOpenGLRenderManager::c_pTheInstance = nullptr;
}

TEST_F(WSGeoSetTest, TextureAndProgramNamesStayInsideTheShaderFolder) {
  const std::string strRoot = WS_ShaderProgram::GetSourceRoot();
  EXPECT_EQ(WS_RenderData::TexturePath("DamagedLand"), strRoot + "System/Textures/DamagedLand.png");
  EXPECT_EQ(WS_RenderData::TexturePath("Water Fresnel_RGB"),
            strRoot + "System/Textures/Water Fresnel_RGB.png");
  for (const char* pszBad : {"", "../DamagedLand", "a/b", "a\\b", "c:d", "x.png", "tab\tname"})
    EXPECT_EQ(WS_RenderData::TexturePath(pszBad), "") << pszBad;
  EXPECT_EQ(WS_RenderData::TexturePath(nullptr), "");
  EXPECT_EQ(WS_RenderData::TexturePath(std::string(65, 'a').c_str()), "");
  // Without a context no texture is made; a name that is no program, or a
  // program without its file, finds nothing.
  EXPECT_EQ(WS_RenderData::FindTexture("DamagedLand"), 0u);
  EXPECT_EQ(WS_RenderData::FindProgram("NotAProgram"), nullptr);
  WS_ShaderProgram::SetSourceReader([](const char*, std::string&) { return false; });
  EXPECT_EQ(WS_RenderData::FindProgram("Root.System.NoSuchV.Vert"), nullptr);
  WS_ShaderProgram::SetSourceReader([](const char*, std::string& rText) {
    rText = "#version 330 compatibility\nvoid main() {}\n";
    return true;
  });
  XPsProg* pProgram = WS_RenderData::FindProgram("Root.System.SomeV.Vert");
  ASSERT_NE(pProgram, nullptr);
  EXPECT_TRUE(pProgram->GetClass()->IsKindOf(&XPsVertProg::c_class));
  EXPECT_EQ(WS_RenderData::FindProgram("Root.System.SomeV.Vert"), pProgram);  // made once
  XPsProg* pFragment = WS_RenderData::FindProgram("Root.System.SomeF.Frag");
  ASSERT_NE(pFragment, nullptr);
  EXPECT_TRUE(pFragment->GetClass()->IsKindOf(&XPsFragProg::c_class));
  WS_ShaderProgram::SetSourceReader(nullptr);
}

}  // namespace
