// The random landscape's preview as the world system drives it, on the
// render manager with the program's scene script (llvmpipe through EGL):
// the output of a generation sets the previewer up once and asks for a
// redraw; the next render puts the level's texture nodes, by tier, into
// the three layers of "RandomGenerationPreview" and switches the pass on;
// once a frame has drawn it the pass goes off again.
#include <gtest/gtest.h>

#include <vector>

#include <string>

#include "common/worldsystem/WSRM_System.h"
#include "common/worldsystem/WSRM_Texture.h"
#include "common/worldsystem/WS_RandomGeneratorPreviewer.h"
#include "common/worldsystem/WS_SGNodePrefab.h"
#include "common/worldsystem/WS_SGNodeTexture.h"
#include "common/worldsystem/WS_System.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xs/XCamera.h"
#include "tests/common/worldsystem/WS_ProgramRenderManager.h"

namespace {

class WSRandomGeneratorPreviewerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WS_START_PROGRAM_RENDER_MANAGER(m_Rm);
    m_pWorld = WS_System::GetInstance();
    m_pWorld->Initialise(WS_System::WS_MODE_RUNTIME, "", false);
    m_pResources = WSRM_System::GetInstance();
    m_pResources->InitialiseTables(2, "/base", false, false);
    WSRM_Resource* pResource = m_pResources->CreateResource(XID(RM_TYPE_TEXTURE, 1).ToU32(), "land.png");
    ASSERT_NE(pResource, nullptr);
    m_TextureID = pResource->GetID();
    m_pTexture = dynamic_cast<WSRM_Texture*>(pResource);
    ASSERT_NE(m_pTexture, nullptr);
    m_pTexture->SetSize(16, 16);
    m_pTexture->SetTextureHandle(7);  // as a prepared texture has; no frame draws it
  }
  void TearDown() override {
    if (m_pTexture) m_pTexture->SetTextureHandle(0);
    WS_System::DestroyInstance();
    WSRM_System::DestroyInstance();
    m_Rm.Stop();
  }
  WS_SGNodeTexture* AddTexture(WS_SceneGraph& graph, int32_t iTier) {
    auto* pNode = static_cast<WS_SGNodeTexture*>(graph.CreateNode(WS_TYPE_NODE_TEXTURE, XID(), XID(), true, true));
    pNode->SetResID(m_TextureID);
    pNode->SetTier(iTier);
    return pNode;
  }
  // Records in the preview layer k (0 to 2) since the last frame.
  int32_t Records(int32_t k) {
    const SceneLayer* pLayer = m_Rm.GetScript()->FindLayer(WS_RandomGeneratorPreviewer::kLayers[k]);
    const XPrimitiveLayer* pRecords = pLayer ? m_Rm.Get()->GetPrimitiveSystem().GetLayer(pLayer->GetIndex()) : nullptr;
    return pRecords ? pRecords->m_Count : -1;
  }
  WS_RandomGeneratorPreviewer& Previewer() { return *m_pWorld->GetRandomPreviewer(); }
  bool PassOn() { return m_Rm.GetScript()->IsPassEnabled(WS_RandomGeneratorPreviewer::kPass); }

  wstest::ProgramRenderManager m_Rm;
  WS_System* m_pWorld = nullptr;
  WSRM_System* m_pResources = nullptr;
  WSRM_Texture* m_pTexture = nullptr;
  XID m_TextureID;
};

// The first output sets the previewer up (an orthographic camera over the
// whole world on the pass and its layers, the layers in slots 14 to 16, the
// pass's size) and asks for a redraw; a second only asks again.
TEST_F(WSRandomGeneratorPreviewerTest, TheFirstOutputSetsUpAndEveryOutputAsksForARedraw) {
  WS_RandomGeneratorPreviewer& previewer = Previewer();
  EXPECT_FALSE(previewer.IsSetUp());
  EXPECT_FALSE(previewer.IsBusy());
  m_pWorld->SetRandomGenOutputPending();
  ASSERT_TRUE(m_pWorld->Update(1.0f / 60.0f));
  EXPECT_FALSE(m_pWorld->IsRandomGenOutputPending());
  EXPECT_TRUE(previewer.IsSetUp());
  EXPECT_TRUE(previewer.IsRedrawRequested());
  EXPECT_TRUE(m_pWorld->IsRandomPreviewBusy(&previewer));
  EXPECT_STREQ(previewer.GetOutputName().c_str(), "OUT_RANDOM_GEN_FILE");
  EXPECT_EQ(previewer.GetWidth(), 1024);
  EXPECT_EQ(previewer.GetHeight(), 512);
  XCamera* pCamera = previewer.GetCamera();
  ASSERT_NE(pCamera, nullptr);
  const XCameraFrustum& frustum = pCamera->GetFrustum();
  EXPECT_EQ(frustum.fLeft, -4096.0f);
  EXPECT_EQ(frustum.fRight, 4096.0f);
  EXPECT_EQ(frustum.fBottom, -2048.0f);
  EXPECT_EQ(frustum.fTop, 2048.0f);
  EXPECT_NE(frustum.bOrthographic, 0);
  SceneScript* pScript = m_Rm.GetScript();
  EXPECT_EQ(pScript->FindPass(WS_RandomGeneratorPreviewer::kPass)->GetAttachment(), static_cast<IXUnknown*>(pCamera));
  for (int32_t k = 0; k < 3; ++k) {
    SceneLayer* pLayer = pScript->FindLayer(WS_RandomGeneratorPreviewer::kLayers[k]);
    EXPECT_EQ(m_pWorld->GetSceneLayer(WS_RandomGeneratorPreviewer::kFirstSlot + k), pLayer) << k;
    EXPECT_EQ(pLayer->GetAttachment(), static_cast<IXUnknown*>(pCamera)) << k;
  }
  // A second output: no new set-up (the slot moved elsewhere stays).
  m_pWorld->SetSceneLayer(WS_RandomGeneratorPreviewer::kFirstSlot, nullptr);
  previewer.SetOutput("AGAIN");
  EXPECT_TRUE(previewer.IsRedrawRequested());
  EXPECT_EQ(previewer.GetCamera(), pCamera);
  EXPECT_EQ(m_pWorld->GetSceneLayer(WS_RandomGeneratorPreviewer::kFirstSlot), nullptr);
}

// Only active, visible texture nodes draw, each in its tier's layer (tier 0
// asserts and takes the middle one); an inactive node's active child still
// draws; a prefab draws its own graph's nodes. The pass is on for the frame
// after and goes off once that frame drew it.
TEST_F(WSRandomGeneratorPreviewerTest, TheTexturesDrawByTierIntoThePreviewLayersOnce) {
  WS_SceneGraph& level = m_pWorld->GetLevelSceneGraph();
  AddTexture(level, WS_TIER_BG);
  AddTexture(level, WS_TIER_FG);
  AddTexture(level, WS_TIER_FG)->SetInvisible(true);
  WS_SGNodeTexture* pOff = AddTexture(level, WS_TIER_MID);
  pOff->SetActive(false);
  WS_SGNodeTexture* pChild = AddTexture(level, WS_TIER_MID);
  pChild->SetParent(pOff, true);
  WS_SGNodeTexture* pOffChild = AddTexture(level, WS_TIER_FG);
  pOffChild->SetParent(pChild, true);
  pOffChild->SetActive(false);
  AddTexture(level, WS_TIER_NONE);
  level.CreateNode(WS_TYPE_NODE_GROUP, XID(), XID(), true, true);
  auto* pPrefab = static_cast<WS_SGNodePrefab*>(level.CreateNode(WS_TYPE_NODE_PREFAB, XID(), XID(), true, true));
  pPrefab->GetLocalSceneGraph().Initialise();
  AddTexture(pPrefab->GetLocalSceneGraph(), WS_TIER_FG);
  AddTexture(pPrefab->GetLocalSceneGraph(), WS_TIER_FG)->SetActive(false);
  const uint32_t uFlags = 0;
  level.UpdateAll(&uFlags, true, XMatrix4f::c_Identity, 0.0f);

  Previewer().SetOutput("OUT_RANDOM_GEN_FILE");
  EXPECT_FALSE(PassOn());
  QebAssertCapture asserts;
  Previewer().RenderStep();
  EXPECT_TRUE(asserts.HasExpression("false"));
  EXPECT_FALSE(Previewer().IsRedrawRequested());
  EXPECT_TRUE(PassOn());
  EXPECT_FALSE(Previewer().IsBusy());  // the pass has not drawn yet, no redraw is asked for
  EXPECT_EQ(Records(0), 1);  // the background texture
  EXPECT_EQ(Records(1), 2);  // the inactive node's child and the tier-0 texture
  EXPECT_EQ(Records(2), 2);  // the visible foreground texture and the prefab's
  // The level's own tier slots are given back.
  EXPECT_EQ(m_pWorld->GetSceneLayer(0), nullptr);
  EXPECT_EQ(m_pWorld->GetSceneLayer(1), nullptr);

  ASSERT_EQ(m_Rm.Get()->Render(1.0f / 60.0f, -1, -1), 0);
  EXPECT_TRUE(PassOn());
  EXPECT_TRUE(Previewer().IsBusy());
  Previewer().RenderStep();
  EXPECT_FALSE(PassOn());
  EXPECT_FALSE(Previewer().IsBusy());
  // Nothing more is drawn without a new output.
  const int32_t iBefore = Records(2);
  Previewer().RenderStep();
  EXPECT_EQ(Records(2), iBefore);
  EXPECT_FALSE(PassOn());
}

// Each drawn preview is read back once for whoever listens, at the pass's
// size: an empty level's picture is the cleared target, every byte 0.
TEST_F(WSRandomGeneratorPreviewerTest, EachDrawnPreviewIsHandedOutOnceAtThePassesSize) {
  struct Heard {
    int32_t iWidth = 0;
    int32_t iHeight = 0;
    bool bAllClear = false;
  };
  std::vector<Heard> heard;
  Previewer().SetPictureListener([&heard](const uint8_t* pRGBA, int32_t iWidth, int32_t iHeight) {
    Heard h{iWidth, iHeight, true};
    for (size_t i = 0; i < static_cast<size_t>(iWidth) * static_cast<size_t>(iHeight) * 4u; ++i)
      h.bAllClear = h.bAllClear && pRGBA[i] == 0;
    heard.push_back(h);
  });
  for (uint32_t uOutput = 1; uOutput <= 2; ++uOutput) {
    Previewer().SetOutput("OUT_RANDOM_GEN_FILE");
    Previewer().RenderStep();  // draws the level into the layers
    EXPECT_EQ(heard.size(), uOutput - 1u) << "nothing before the pass has drawn";
    ASSERT_EQ(m_Rm.Get()->Render(1.0f / 60.0f, -1, -1), 0);
    Previewer().RenderStep();
    Previewer().RenderStep();
    ASSERT_EQ(heard.size(), uOutput);
    EXPECT_EQ(heard.back().iWidth, 1024);
    EXPECT_EQ(heard.back().iHeight, 512);
    EXPECT_TRUE(heard.back().bAllClear);
    EXPECT_EQ(Previewer().GetPicturesDrawn(), uOutput);
  }
}

}  // namespace
