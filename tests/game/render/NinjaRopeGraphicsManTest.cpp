// The rope manager: its kinds by name, the table it empties each frame, and
// its drawing side against a running resource manager (the kinds' meshes,
// shapes and geometry, the ribbon copied in each frame, the grapple at the
// anchor, what is shown and hidden, a missing texture).
#include "game/render/NinjaRopeGraphicsMan.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xctr/QebArray.h"
#include "qeb/xctr/XMFImpl.h"
#include "qeb/xrm/SceneLayer.h"
#include "qeb/xrm/SceneScript.h"
#include "qeb/xrm/XBitmapDescriptor.h"
#include "qeb/xrm/XMeshDescriptor.h"
#include "qeb/xrm/XMeshInstance.h"
#include "qeb/xs/XAttribute.h"
#include "qeb/xs/XGraphSet.h"
#include "qeb/xs/XNode.h"
#include "qeb/xs/XPsShaderInstance.h"
#include "qeb/xs/XPsShape.h"
#include "qeb/xs/XPsTexture.h"
#include "qeb/xs/XTextureStage.h"
#include "qeb/xs/XUniform.h"
#include "qeb/xs/XVertexDataSet.h"
#include "tests/game/render/LocatorTestMesh.h"
#include "tests/qeb/xrm/XrmBundleTestSupport.h"
#include "tests/qeb/xrm/XrmTestKind.h"

namespace {

TEST(NinjaRopeGraphicsManTest, KindsAreFoundByNameInAnyCase) {
  struct Case {
    const char* pszName;
    int32_t iKind;
  };
  const Case kCases[] = {
      {"kRopeGraphics_EasyModeRope", kRopeGraphics_EasyModeRope},
      {"KROPEGRAPHICS_EASYMODEROPE", kRopeGraphics_EasyModeRope},
      {"krOpegraphics_goattongue", kRopeGraphics_GoatTongue},
      {"kRopeGraphics_NinjaRopePro", kRopeGraphics_NinjaRopePro},
      {"kRopeGraphics_RopeMax", kRopeGraphics_NinjaRope},  // the count is no kind
      {"kRopeGraphics_EasyModeRope ", kRopeGraphics_NinjaRope},
      {"", kRopeGraphics_NinjaRope},
      {nullptr, kRopeGraphics_NinjaRope},
  };
  for (const Case& c : kCases)
    EXPECT_EQ(NinjaRopeGraphicsMan::KindFromName(c.pszName), c.iKind) << (c.pszName ? c.pszName : "null");
  EXPECT_STREQ(NinjaRopeGraphicsMan::KindName(kRopeGraphics_GoatTongue), "kRopeGraphics_GoatTongue");
  QebAssertCapture asserts;
  EXPECT_STREQ(NinjaRopeGraphicsMan::KindName(9), "[unknown graphics]");
  EXPECT_EQ(asserts.Count(), 1u);
}

TEST(NinjaRopeGraphicsManTest, EachFrameDrawsWhatTheRopeCodeWroteAndEmptiesTheTable) {
  NinjaRopeGraphicsMan man;
  man.Initialize();
  // Drawing only: the logic tick has nothing to do with it.
  EXPECT_EQ(man.GetUpdateFlags(), TaskObject::kUpdateGraphical);
  man.SetCurrentKind(NinjaRopeGraphicsMan::KindFromName("kRopeGraphics_GoatTongue"));
  g_RopePoints.Clear();
  man.GraphicalUpdate(0.0f);
  EXPECT_EQ(man.GetShownKind(), kRopeGraphics_NinjaRope);  // nothing out: nothing shown
  EXPECT_FALSE(man.IsRopeVisible());
  g_RopePoints.Add(1.0f, 2.0f);
  g_RopePoints.Add(3.0f, 4.0f);
  man.GraphicalUpdate(0.0f);
  EXPECT_EQ(man.GetShownKind(), kRopeGraphics_GoatTongue);
  EXPECT_TRUE(man.IsRopeVisible());
  EXPECT_EQ(man.GetPolyline(), (std::vector<float>{1.0f, 2.0f, 3.0f, 4.0f}));
  EXPECT_EQ(g_RopePoints.m_Count, 0u);
  // A frame in which the rope code wrote nothing hides the rope.
  man.GraphicalUpdate(0.0f);
  EXPECT_FALSE(man.IsRopeVisible());
  EXPECT_TRUE(man.GetPolyline().empty());
  // A single point is no rope either; switching the look shows the new one.
  g_RopePoints.Add(5.0f, 6.0f);
  man.GraphicalUpdate(0.0f);
  EXPECT_FALSE(man.IsRopeVisible());
  man.SetCurrentKind(kRopeGraphics_NinjaRopePro);
  g_RopePoints.Add(5.0f, 6.0f);
  g_RopePoints.Add(7.0f, 8.0f);
  g_RopePoints.Add(9.0f, 8.0f);
  man.GraphicalUpdate(0.0f);
  EXPECT_EQ(man.GetShownKind(), kRopeGraphics_NinjaRopePro);
  EXPECT_EQ(man.GetPolyline().size(), 6u);
  // Released graphics: nothing shown until the rope code writes again.
  man.ReleaseGraphics();
  EXPECT_FALSE(man.IsRopeVisible());
  EXPECT_TRUE(man.GetPolyline().empty());
  g_RopePoints.Clear();
}

}  // namespace

namespace {

// A started manager with the game's middle layer, every kind's grapple and
// rope mesh (the ropes' with the empty root their callback gives), and the
// rope textures but those left out.
struct RopeResources {
  explicit RopeResources(const char* pszMissingTexture = nullptr) {
    xrmbundletest::StartClasses();
    XGraphicalResourceManager::RegisterKindPool(kRDT_Mesh, &XMeshDescriptor::GetPool());
    scope.pGrm->SetMaxInstances(kRDT_Mesh, 16);
    scope.Start();
    auto* pLayer = new SceneLayer;
    pLayer->SetName(NinjaRopeGraphicsMan::kRopeLayer);
    scope.pScript->AddLayer(pLayer);
    scope.pScript->RenumberLayers();
    for (int32_t i = 0; i < kRopeGraphics_RopeMax; ++i) {
      const RopeKindNames& names = NinjaRopeGraphicsMan::KindResources(i);
      meshes.push_back(LocatorTestMesh(names.pszGrappleMesh, {}));
      meshes.push_back(RopeMesh(names.pszRopeMesh));
      if (pszMissingTexture != nullptr && std::string(pszMissingTexture) == names.pszRopeTexture) continue;
      QebPtr<XBitmapDescriptor> pBitmap = new XBitmapDescriptor();
      pBitmap->SetResourceId(names.pszRopeTexture);
      XPsTexFont* pSheet = xrmbundletest::NewSheetShader();
      pBitmap->SetSpriteShader(pSheet);
      pSheet->Release();
      pBitmap->Load();
      scope.pGrm->RegisterDescriptor(pBitmap.Get());
      bitmaps.push_back(pBitmap);
    }
    for (const QebPtr<XMeshDescriptor>& p : meshes) scope.pGrm->RegisterDescriptor(p);
  }
  // A rope mesh as its bundle makes it: a graph set that the creation
  // callback gives its root.
  static QebPtr<XMeshDescriptor> RopeMesh(const char* pszName) {
    QebPtr<XGraphSet> pSet = new XGraphSet();
    EXPECT_EQ(NinjaRopeGraphicsMan::CreateRopeMesh(static_cast<IXGraphSet*>(pSet.Get())), S_OK);
    QebPtr<XMeshDescriptor> pMesh = new XMeshDescriptor();
    pMesh->SetResourceId(pszName);
    pMesh->SetGraphSet(pSet);
    pMesh->CopyFrom(pMesh);
    return pMesh;
  }
  xrmtest::GrmTestScope scope;
  std::vector<QebPtr<XMeshDescriptor>> meshes;
  std::vector<QebPtr<XBitmapDescriptor>> bitmaps;
};

template <class T>
T* FindAttribute(XPsShaderInstance* pShader) {
  for (uint32_t i = 0; i < XSListCount(pShader->m_ShaderAttributes); ++i) {
    XContainer* p = XSListEntry(pShader->m_ShaderAttributes, i);
    if (p != nullptr && p->GetClass()->IsKindOf(&T::c_class)) return static_cast<T*>(p);
  }
  return nullptr;
}

const float* Floats(XPsVertexDataSet* pData) { return reinterpret_cast<const float*>(pData->m_Data->GetElements()); }

class NinjaRopeGraphicsManDrawnTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_RopePoints.Clear();
    m_pMan = new NinjaRopeGraphicsMan();
    m_pMan->Initialize();
  }
  void TearDown() override {
    // The instances go back to their pools before the resources stop.
    m_pMan->ReleaseGraphics();
    m_pMan = nullptr;
    if (m_pResources) m_pResources->scope.pGrm->FlushPendingFrees();
    m_pResources.reset();
    g_RopePoints.Clear();
  }
  RopeResources& StartResources(const char* pszMissingTexture = nullptr) {
    m_pResources = std::make_unique<RopeResources>(pszMissingTexture);
    return *m_pResources;
  }
  QebPtr<NinjaRopeGraphicsMan> m_pMan;
  std::unique_ptr<RopeResources> m_pResources;
};

// Every kind's resources, made at the first frame: hidden meshes on the
// middle layer, the kind's shape below the rope mesh's root (programs,
// uniforms, the repeating texture, render states), and a geometry set of
// every quad's vertices and indices.
TEST_F(NinjaRopeGraphicsManDrawnTest, TheFirstFrameBuildsEveryKindsRopeShapeAndGeometry) {
  RopeResources& resources = StartResources();
  EXPECT_EQ(m_pMan->GraphicalUpdate(0.0f), 0.0f);
  ASSERT_TRUE(m_pMan->IsInitialised());
  for (int32_t iKind = 0; iKind < kRopeGraphics_RopeMax; ++iKind) {
    const RopeKindNames& names = NinjaRopeGraphicsMan::KindResources(iKind);
    SCOPED_TRACE(names.pszRopeShape);
    XMeshInstance* pRope = m_pMan->GetRopeMesh(iKind);
    XMeshInstance* pGrapple = m_pMan->GetGrappleMesh(iKind);
    ASSERT_NE(pRope, nullptr);
    ASSERT_NE(pGrapple, nullptr);
    EXPECT_FALSE(pRope->IsVisible());
    EXPECT_FALSE(pGrapple->IsVisible());
    XString strLayers;
    EXPECT_EQ(std::string(pRope->GetLayerNames(strLayers).c_str()), NinjaRopeGraphicsMan::kRopeLayer);
    XPsShape* pShape = m_pMan->GetRopeShape(iKind);
    ASSERT_NE(pShape, nullptr);
    EXPECT_EQ(pShape->m_Name, XString(names.pszRopeShape));
    // Hung below the rope mesh's own root.
    XGroup* pRoot = pRope->GetRootGroup();
    bool bHung = false;
    for (uint32_t i = 0; i < XSListCount(pRoot->m_Children); ++i)
      bHung = bHung || XSListEntry(pRoot->m_Children, i) == pShape;
    EXPECT_TRUE(bHung);

    auto* pShader = static_cast<XPsShaderInstance*>(pShape->m_pShader);
    ASSERT_NE(pShader, nullptr);
    std::vector<std::string> uniforms;
    for (uint32_t i = 0; i < XSListCount(pShader->m_Uniforms); ++i) {
      auto* pWrapper = static_cast<XUniformInstance*>(XSListEntry(pShader->m_Uniforms, i));
      uniforms.push_back(static_cast<XUniform*>(pWrapper->m_Contents)->m_Name.c_str());
    }
    EXPECT_EQ(uniforms, (std::vector<std::string>{"xWorldView", "xWorldViewProjection"}));
    ASSERT_EQ(XSListCount(pShader->m_Textures), 1u);
    auto* pTexture = static_cast<XPsTextureReference*>(XSListEntry(pShader->m_Textures, 0));
    EXPECT_EQ(pTexture->m_PsParameterName, XString("Emissive1"));
    XOglTextureMap* pMap = resources.bitmaps[iKind]->GetImage();
    EXPECT_EQ(pTexture->m_TextureMap, pMap);
    EXPECT_EQ(pMap->m_AddressModeS, 1);
    EXPECT_EQ(pMap->m_AddressModeT, 1);
    ASSERT_NE(FindAttribute<XCullFace>(pShader), nullptr);
    EXPECT_EQ(FindAttribute<XCullFace>(pShader)->m_CullMode, 0);
    ASSERT_NE(FindAttribute<XDepthTest>(pShader), nullptr);
    EXPECT_EQ(FindAttribute<XDepthTest>(pShader)->m_CompareFunction, 7);
    EXPECT_EQ(FindAttribute<XDepthTest>(pShader)->m_Enable, 1);
    ASSERT_NE(FindAttribute<XBlendModeGL>(pShader), nullptr);
    EXPECT_EQ(FindAttribute<XBlendModeGL>(pShader)->m_SourceFactor, 6);
    EXPECT_EQ(FindAttribute<XBlendModeGL>(pShader)->m_DestFactor, 7);

    XPsGeoSet* pGeometry = m_pMan->GetRopeGeometry(iKind);
    ASSERT_EQ(pShape->m_pGeometry, pGeometry);
    EXPECT_EQ(pGeometry->m_PrimitiveCount, 514u);
    ASSERT_EQ(XSListCount(pGeometry->m_VertexData), 2u);
    const struct {
      const char* pszName;
      int32_t iDimensions;
    } kSets[] = {{"INvert.Position", 3}, {"INvert.TexCoord1", 2}};
    for (uint32_t i = 0; i < 2; ++i) {
      auto* pData = static_cast<XPsVertexDataSet*>(XSListEntry(pGeometry->m_VertexData, i));
      EXPECT_EQ(pData->m_PsParameterName, XString(kSets[i].pszName));
      EXPECT_EQ(pData->m_Dimensions, kSets[i].iDimensions);
      EXPECT_EQ(pData->m_ElementCount, 1028);
      EXPECT_EQ(pData->m_Data->GetElementCount(), 1028u * static_cast<uint32_t>(kSets[i].iDimensions) * 4u);
    }
    auto* pTexCoords = static_cast<XPsVertexDataSet*>(XSListEntry(pGeometry->m_VertexData, 1));
    const float kFirstQuad[8] = {1, 1, 0, 1, 1, 0, 0, 0};
    for (uint32_t i = 0; i < 8; ++i) EXPECT_EQ(Floats(pTexCoords)[8 * 256 + i], kFirstQuad[i]);
    auto* pIndices = static_cast<XIndexSet*>(pGeometry->m_IndexSet);
    ASSERT_NE(pIndices, nullptr);
    ASSERT_EQ(pIndices->m_Index->GetElementCount(), 1542u);
    const auto* pIndex = reinterpret_cast<const uint16_t*>(pIndices->m_Index->GetElements());
    const uint16_t kLastQuad[6] = {1024, 1025, 1026, 1025, 1027, 1026};
    for (uint32_t i = 0; i < 6; ++i) EXPECT_EQ(pIndex[1536 + i], kLastQuad[i]);
  }
}

// A rope out: the current kind's rope and grapple shown, the ribbon in its
// geometry (marked changed), the grapple at the anchor turned to the rope,
// the table emptied; the next frame without points hides them; another
// kind hides the first and draws from the same points.
TEST_F(NinjaRopeGraphicsManDrawnTest, ARopeIsDrawnInItsKindAndGoesWhenTheTableIsEmpty) {
  RopeResources& resources = StartResources();
  g_RopePoints.Add(0.0f, 0.0f);
  g_RopePoints.Add(100.0f, 0.0f);
  EXPECT_EQ(m_pMan->GraphicalUpdate(0.0f), 0.0f);
  EXPECT_EQ(g_RopePoints.m_Count, 0u);
  XMeshInstance* pRope = m_pMan->GetRopeMesh(0);
  XMeshInstance* pGrapple = m_pMan->GetGrappleMesh(0);
  ASSERT_NE(pRope, nullptr);
  EXPECT_TRUE(pRope->IsVisible());
  EXPECT_TRUE(pGrapple->IsVisible());
  XPsGeoSet* pGeometry = m_pMan->GetRopeGeometry(0);
  EXPECT_EQ(pGeometry->m_PrimitiveCount, 2u);
  EXPECT_TRUE(pGeometry->IsChanged());
  auto* pPositions = static_cast<XPsVertexDataSet*>(XSListEntry(pGeometry->m_VertexData, 0));
  auto* pTexCoords = static_cast<XPsVertexDataSet*>(XSListEntry(pGeometry->m_VertexData, 1));
  EXPECT_TRUE(pPositions->IsChanged());
  EXPECT_TRUE(pTexCoords->IsChanged());
  const float kFar[2][3] = {{100.0f, -5.0f, 4.32f}, {100.0f, 5.0f, 4.32f}};
  for (uint32_t v = 0; v < 2; ++v)
    for (uint32_t k = 0; k < 3; ++k) EXPECT_NEAR(Floats(pPositions)[3 * (2 + v) + k], kFar[v][k], 1e-4f);
  EXPECT_NEAR(Floats(pTexCoords)[2 * 2 + 1], 2.5f, 1e-5f);
  EXPECT_EQ(pGrapple->GetPosition().x, 0.0f);
  EXPECT_EQ(pGrapple->GetPosition().y, 0.0f);
  EXPECT_NEAR(pGrapple->GetRotation().z, std::atan2(1.0f, 0.0f), 1e-6f);

  // No points this frame.
  EXPECT_EQ(m_pMan->GraphicalUpdate(0.0f), 0.0f);
  EXPECT_FALSE(pRope->IsVisible());
  EXPECT_FALSE(pGrapple->IsVisible());

  // The ninja rope out again, then the goat's tongue from the same points.
  for (int32_t iKind : {0, 3}) {
    m_pMan->SetCurrentKind(iKind);
    g_RopePoints.Add(0.0f, 0.0f);
    g_RopePoints.Add(0.0f, 50.0f);
    g_RopePoints.Add(40.0f, 80.0f);
    m_pMan->GraphicalUpdate(0.0f);
  }
  EXPECT_EQ(m_pMan->GetShownKind(), 3);
  EXPECT_FALSE(pRope->IsVisible());
  EXPECT_FALSE(pGrapple->IsVisible());
  EXPECT_TRUE(m_pMan->GetRopeMesh(3)->IsVisible());
  EXPECT_TRUE(m_pMan->GetGrappleMesh(3)->IsVisible());
  EXPECT_EQ(m_pMan->GetRopeGeometry(3)->m_PrimitiveCount, 4u);
  // Hanging straight down from the anchor: the grapple is not turned.
  EXPECT_NEAR(m_pMan->GetGrappleMesh(3)->GetRotation().z, 0.0f, 1e-6f);

  // A rope of one repeated point makes no quad: hidden, as without points.
  g_RopePoints.Add(10.0f, 10.0f);
  g_RopePoints.Add(10.0f, 10.0f);
  m_pMan->GraphicalUpdate(0.0f);
  EXPECT_FALSE(m_pMan->GetRopeMesh(3)->IsVisible());
  EXPECT_FALSE(m_pMan->IsRopeVisible());

  // Released at a round's end; the next frame builds them again.
  m_pMan->ReleaseGraphics();
  EXPECT_FALSE(m_pMan->IsInitialised());
  EXPECT_EQ(m_pMan->GetRopeMesh(3), nullptr);
  resources.scope.pGrm->FlushPendingFrees();  // as the frame does
  m_pMan->GraphicalUpdate(0.0f);
  EXPECT_TRUE(m_pMan->IsInitialised());
  EXPECT_NE(m_pMan->GetRopeMesh(3), nullptr);
}

// A rope drawn in a frame without a render manager is reported once a
// frame, and drawn all the same (the manager is not used further); a frame
// without a rope asks nothing of it.
TEST_F(NinjaRopeGraphicsManDrawnTest, ARopeDrawnWithoutARenderManagerIsReported) {
  StartResources();
  QebAssertCapture asserts;
  m_pMan->GraphicalUpdate(0.0f);
  ASSERT_TRUE(m_pMan->IsInitialised());
  EXPECT_EQ(asserts.Count(), 0u);
  g_RopePoints.Add(0.0f, 0.0f);
  g_RopePoints.Add(100.0f, 0.0f);
  m_pMan->GraphicalUpdate(0.0f);
  EXPECT_EQ(asserts.Count(), 1u);
  EXPECT_TRUE(asserts.HasExpression("pRenderManager"));
  EXPECT_TRUE(m_pMan->GetRopeMesh(0)->IsVisible());
  EXPECT_EQ(m_pMan->GetRopeGeometry(0)->m_PrimitiveCount, 2u);
}

TEST_F(NinjaRopeGraphicsManDrawnTest, AMissingRopeTextureFailsTheBuildWithItsReports) {
  StartResources("WE_NinjaRope_05");
  QebAssertCapture asserts;
  g_RopePoints.Add(0.0f, 0.0f);
  g_RopePoints.Add(100.0f, 0.0f);
  EXPECT_EQ(m_pMan->GraphicalUpdate(0.0f), 1.0f);
  EXPECT_FALSE(m_pMan->IsInitialised());
  EXPECT_TRUE(asserts.HasExpression("Could not find rope texture resource"));
  EXPECT_TRUE(asserts.HasExpression("Problem Initialising the Rope Graphics"));
  EXPECT_EQ(g_RopePoints.m_Count, 0u);
  EXPECT_EQ(m_pMan->GetRopeMesh(0), nullptr);  // nothing half made is kept
}

// The ropes' creation callback: an empty interior root for a graph set
// without one, a root it has kept when it is interior, and nothing to work
// on refused.
TEST_F(NinjaRopeGraphicsManDrawnTest, TheRopeMeshCallbackGivesTheGraphSetAnInteriorRoot) {
  xrmbundletest::StartClasses();
  QebPtr<XGraphSet> pEmpty = new XGraphSet();
  ASSERT_EQ(NinjaRopeGraphicsMan::CreateRopeMesh(static_cast<IXGraphSet*>(pEmpty.Get())), S_OK);
  IXUnknown* pRoot = nullptr;
  ASSERT_EQ(pEmpty->GetGraphOfType(&GUID_MeshRootNode, 0, &pRoot), S_OK);
  XContainer* pNode = XContainerFromUnknown(pRoot);
  ASSERT_NE(pNode, nullptr);
  EXPECT_TRUE(pNode->GetClass()->IsKindOf(&XInteriorNode::c_class));
  pRoot->Release();
  // Again: the root it has is kept.
  ASSERT_EQ(NinjaRopeGraphicsMan::CreateRopeMesh(static_cast<IXGraphSet*>(pEmpty.Get())), S_OK);
  ASSERT_EQ(pEmpty->GetGraphOfType(&GUID_MeshRootNode, 0, &pRoot), S_OK);
  EXPECT_EQ(XContainerFromUnknown(pRoot), pNode);
  pRoot->Release();
  EXPECT_EQ(pEmpty->GetGraphOfType(&GUID_MeshRootNode, 1, &pRoot) == S_OK && pRoot != nullptr, false);
  EXPECT_EQ(NinjaRopeGraphicsMan::CreateRopeMesh(nullptr), E_FAIL);
}

}  // namespace
