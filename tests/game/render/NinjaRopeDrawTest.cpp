// The rope drawn on a real driver (Mesa's llvmpipe through EGL's surfaceless
// platform) with the program's scene script and the rope's own programs: a
// frame of one flat colour shows the rope's texture along the rope, 5
// either side of it, and nothing elsewhere; without points it is gone.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "game/render/NinjaRopeGraphicsMan.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/Qebmo.h"
#include "qeb/xrm/XBitmapDescriptor.h"
#include "qeb/xrm/XGraphicalResourceManager.h"
#include "qeb/xrm/XMeshDescriptor.h"
#include "qeb/xs/XCullSortAction.h"
#include "qeb/xs/XGraphSet.h"
#include "qeb/xs/XPsTexture.h"
#include "qeb/xs/XTextureStage.h"
#include "tests/game/render/DrawnFrameTest.h"
#include "tests/game/render/FlatBitmap.h"
#include "tests/game/render/LocatorTestMesh.h"
#include "tests/qeb/xrm/XrmBundleTestSupport.h"

namespace {

class NinjaRopeDrawTest : public DrawnFrameTest {
 protected:
  void SetUp() override {
    DrawnFrameTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    xrmbundletest::StartClasses();
    XGraphicalResourceManager::RegisterKindPool(kRDT_Mesh, &XMeshDescriptor::GetPool());
    m_pKeepGrm = XGraphicalResourceManager::c_class.CreateInstance();
    m_pGrm = XGraphicalResourceManager::c_pTheInstance;
    ASSERT_NE(m_pGrm, nullptr);
    m_pGrm->SetMaxInstances(kRDT_Mesh, 16);
    m_pGrm->Initialise(&m_CullSort, nullptr);
    m_pGrm->SetSceneScript(m_pScript);
    ASSERT_NE(m_pScript->FindLayer(NinjaRopeGraphicsMan::kRopeLayer), nullptr);
    // The rope lies in front of the land, at depths up to 4.32.
    const float h = kSize * 0.5f;
    m_pCamera->SetFrustum(-h, h, -h, h, -10.0f, 10.0f, true);
    // Every kind's meshes, and its texture: opaque white.
    for (int32_t i = 0; i < kRopeGraphics_RopeMax; ++i) {
      const RopeKindNames& names = NinjaRopeGraphicsMan::KindResources(i);
      m_Meshes.push_back(LocatorTestMesh(names.pszGrappleMesh, {}));
      QebPtr<XGraphSet> pSet = new XGraphSet();
      ASSERT_EQ(NinjaRopeGraphicsMan::CreateRopeMesh(static_cast<IXGraphSet*>(pSet.Get())), S_OK);
      QebPtr<XMeshDescriptor> pRope = new XMeshDescriptor();
      pRope->SetResourceId(names.pszRopeMesh);
      pRope->SetGraphSet(pSet);
      pRope->CopyFrom(pRope);
      m_Meshes.push_back(pRope);
      QebPtr<XBitmapDescriptor> pBitmap = rendertest::MakeFlatBitmap(names.pszRopeTexture, 32, 64, 0xFF);
      ASSERT_TRUE(pBitmap);
      m_pGrm->RegisterDescriptor(pBitmap.Get());
      m_Bitmaps.push_back(pBitmap);
    }
    for (const QebPtr<XMeshDescriptor>& p : m_Meshes) m_pGrm->RegisterDescriptor(p);
    g_RopePoints.Clear();
    m_pMan = new NinjaRopeGraphicsMan();
    m_pMan->Initialize();
  }
  void TearDown() override {
    if (m_pEgl) {
      g_RopePoints.Clear();
      if (m_pMan) m_pMan->ReleaseGraphics();
      m_pMan = nullptr;
      if (m_pGrm != nullptr) {
        m_pGrm->FlushPendingFrees();
        m_pGrm->Shutdown();
        m_pGrm->SetSceneScript(nullptr);
      }
      m_Meshes.clear();
      m_Bitmaps.clear();
      m_pKeepGrm = nullptr;
      if (Qebmo* pQebmo = Qebmo::PeekInstance()) pQebmo->ReleaseObject(CLSID_XGraphicalResourceManager);
    }
    DrawnFrameTest::TearDown();
  }

  XCullSortAction m_CullSort;
  QebPtr<IXUnknown> m_pKeepGrm;
  XGraphicalResourceManager* m_pGrm = nullptr;
  std::vector<QebPtr<XMeshDescriptor>> m_Meshes;
  std::vector<QebPtr<XBitmapDescriptor>> m_Bitmaps;
  QebPtr<NinjaRopeGraphicsMan> m_pMan;
};

TEST_F(NinjaRopeDrawTest, TheRopesTextureIsDrawnAlongTheRopeAndNowhereElse) {
  SetFlatColour(200.0f / 255.0f, 100.0f / 255.0f, 50.0f / 255.0f);
  Update();
  const std::vector<int> kClear = {200, 100, 50};
  const std::vector<int> kWhite = {255, 255, 255};
  // Across the picture through its middle (landscape y is the world's -y).
  g_RopePoints.Add(-24.0f, 0.0f);
  g_RopePoints.Add(24.0f, 0.0f);
  {
    // With the render manager up, a drawn rope reports nothing.
    QebAssertCapture asserts;
    m_pMan->GraphicalUpdate(0.0f);
    EXPECT_EQ(asserts.Count(), 0u);
  }
  ASSERT_TRUE(m_pMan->IsInitialised());
  const std::vector<uint8_t> rope = DrawFrame();
  const int c = kSize / 2;
  for (const auto& [x, y] : {std::pair{c, c}, std::pair{c - 20, c + 3}, std::pair{c + 20, c - 3}})
    EXPECT_EQ(Pixel(rope, x, y), kWhite) << x << ", " << y;
  // Beyond its half width, and past its ends.
  for (const auto& [x, y] : {std::pair{c, c + 8}, std::pair{c, c - 8}, std::pair{2, c}, std::pair{kSize - 3, c}})
    EXPECT_EQ(Pixel(rope, x, y), kClear) << x << ", " << y;

  // A frame without points: the rope is gone.
  m_pMan->GraphicalUpdate(0.0f);
  EXPECT_EQ(Pixel(DrawFrame(), c, c), kClear);
}

}  // namespace
