// Mouse picking as the world editor drives it: the world system in the
// editor's run mode renders through the render manager with the program's
// scene script and the editor's passes on llvmpipe (EGL, no X); the
// silhouette renderer draws the level's nodes into "EditorMouseSelection"
// in their key colours, reads the picture back one frame later and hands
// the node under the mouse to the requester.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/worldsystem/WSRM_System.h"
#include "common/worldsystem/WSRM_Texture.h"
#include "common/worldsystem/WS_RenderData.h"
#include "common/worldsystem/WS_SGNodePrefab.h"
#include "common/worldsystem/WS_SGNodeTexture.h"
#include "common/worldsystem/WS_ShaderProgram.h"
#include "common/worldsystem/WS_SilhouetteRenderer.h"
#include "common/worldsystem/WS_System.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xctr/QebArray.h"
#include "qeb/xs/XNode.h"
#include "qeb/xrm/SceneLayer.h"
#include "qeb/xs/XCamera.h"
#include "qeb/xsogl/XGLWindows.h"
#include "qeb/xsogl/XOglContext.h"
#include "tests/common/worldsystem/WS_EditorViewSupport.h"
#include "tests/common/worldsystem/WS_ProgramRenderManager.h"
#include "tests/support/SourceData.h"

namespace {

constexpr int32_t kViewWidth = 256;
constexpr int32_t kViewHeight = 128;

// The graph search alone: no drawing needed.
TEST(WSSilhouetteRendererSearchTest, AnIdFindsItsNodeAndANodeInsideAPrefabGivesThePrefab) {
  WS_System* pWorld = WS_System::GetInstance();
  pWorld->Initialise(WS_System::WS_MODE_BOTH, "", false);
  WS_SceneGraph& level = pWorld->GetLevelSceneGraph();
  WS_SGNodeBase* pPlain = level.CreateNode(WS_TYPE_NODE_TEXTURE, XID(), XID(), true, true);
  WS_SGNodeBase* pChild = level.CreateNode(WS_TYPE_NODE_TEXTURE, XID(), XID(), true, true);
  pChild->SetParent(pPlain, true);
  auto* pPrefab = static_cast<WS_SGNodePrefab*>(level.CreateNode(WS_TYPE_NODE_PREFAB, XID(), XID(), true, true));
  pPrefab->GetLocalSceneGraph().Initialise();
  WS_SGNodeBase* pInner = pPrefab->GetLocalSceneGraph().CreateNode(WS_TYPE_NODE_TEXTURE, XID(), XID(), true, true);
  for (WS_SGNodeBase* p : {pPlain, pChild, static_cast<WS_SGNodeBase*>(pPrefab), pInner}) p->AcquireSelectionUID();
  ASSERT_NE(pInner->GetSelectionUID(), 0u);
  EXPECT_EQ(WS_SilhouetteRenderer::FindBySelectionID(level, pPlain->GetSelectionUID()), pPlain);
  EXPECT_EQ(WS_SilhouetteRenderer::FindBySelectionID(level, pChild->GetSelectionUID()), pChild);
  EXPECT_EQ(WS_SilhouetteRenderer::FindBySelectionID(level, pInner->GetSelectionUID()), pPrefab);
  EXPECT_EQ(WS_SilhouetteRenderer::FindBySelectionID(level, 0), nullptr);
  EXPECT_EQ(WS_SilhouetteRenderer::FindBySelectionID(level, 0xFFFFu), nullptr);
  const WS_Colour key = WS_SilhouetteRenderer::ColourOf(0x0102u);
  EXPECT_EQ(key.r, 2.0f / 255.0f);
  EXPECT_EQ(key.g, 1.0f / 255.0f);
  EXPECT_EQ(key.b, 1.0f);
  EXPECT_EQ(key.a, 1.0f);
  WS_System::DestroyInstance();
}

class WSSilhouetteRendererTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WS_START_PROGRAM_RENDER_MANAGER(m_Rm);
    std::string strWhy;
    ASSERT_TRUE(wstest::StartEditorDrawing(m_Rm, strWhy, EditorPassesFromTheStart())) << strWhy;
    m_Home = std::filesystem::absolute("ws_silhouette_home");
    std::filesystem::remove_all(m_Home);
    const char* pszOld = std::getenv("XDG_DATA_HOME");
    m_strOldHome = pszOld ? pszOld : "";
    m_bHadHome = pszOld != nullptr;
    setenv("XDG_DATA_HOME", m_Home.c_str(), 1);

    m_pWorld = WS_System::GetInstance();
    m_pWorld->Initialise(WS_System::WS_MODE_BOTH, "", false);
    m_pResources = WSRM_System::GetInstance();
    m_pResources->InitialiseTables(2, "/base", false, false);
    // The editor view's set-up: its pass at the view's size, the level's
    // layers in the tier slots, seen by one camera; one opaque white
    // picture for every texture node.
    if (EditorPassesFromTheStart()) {
      ASSERT_TRUE(wstest::SetUpEditorView(*m_pWorld, *m_Rm.GetScript(), kViewWidth, kViewHeight, m_pCamera));
    }
    m_uTexture = wstest::MakeWhiteTexture();
    ASSERT_NE(m_uTexture, 0u);
    WSRM_Resource* pResource = m_pResources->CreateResource(XID(RM_TYPE_TEXTURE, 1).ToU32(), "white.png");
    ASSERT_NE(pResource, nullptr);
    m_TextureID = pResource->GetID();
    auto* pTexture = dynamic_cast<WSRM_Texture*>(pResource);
    ASSERT_NE(pTexture, nullptr);
    pTexture->SetSize(16, 16);
    pTexture->SetTextureHandle(m_uTexture);
  }
  void TearDown() override {
    if (m_pResources) {
      if (auto* pTexture =
              dynamic_cast<WSRM_Texture*>(m_pResources->GetManager(RM_TYPE_TEXTURE).GetByID(m_TextureID.ToU32())))
        pTexture->SetTextureHandle(0);
    }
    WS_System::DestroyInstance();
    WSRM_System::DestroyInstance();
    if (m_uTexture) XGLWindows::GetInstance()->DeleteTextures(1, &m_uTexture);
    if (m_pCamera) m_pCamera->Release();
    m_Rm.Stop();
    if (m_bHadHome)
      setenv("XDG_DATA_HOME", m_strOldHome.c_str(), 1);
    else
      unsetenv("XDG_DATA_HOME");
    std::filesystem::remove_all(m_Home);
  }
  WS_SGNodeTexture* AddTexture(WS_SceneGraph& graph, float x, float y, int32_t iTier) {
    auto* pNode = static_cast<WS_SGNodeTexture*>(graph.CreateNode(WS_TYPE_NODE_TEXTURE, XID(), XID(), true, true));
    pNode->SetResID(m_TextureID);
    pNode->GetTexture();  // takes the picture's size
    pNode->SetPosition2D(x, y);
    pNode->SetTier(iTier);
    return pNode;
  }
  // One editor frame: the level updated, then the world system's render.
  void Frame() {
    const uint32_t uFlags = 0;
    m_pWorld->GetLevelSceneGraph().UpdateAll(&uFlags, true, XMatrix4f::c_Identity, 0.0f);
    bool bRendered = false;
    ASSERT_TRUE(m_pWorld->Render(&bRendered));
  }
  // A pick at the view position (y from the top), run to its answer.
  struct Answer {
    bool bCalled = false;
    WS_SGNodeBase* pNode = nullptr;
  };
  Answer Pick(float x, float y) {
    Answer answer;
    WS_SilhouettePickRequest request;
    request.m_fMouseX = x;
    request.m_fMouseY = y;
    request.m_Callback = [&answer](WS_SGNodeBase* pNode) {
      answer.bCalled = true;
      answer.pNode = pNode;
    };
    Renderer().RequestPick(request);
    Frame();
    EXPECT_FALSE(answer.bCalled) << "a pick answers one frame after it was asked for";
    Frame();
    return answer;
  }
  WS_SilhouetteRenderer& Renderer() { return *m_pWorld->GetSilhouetteRenderer(); }
  virtual bool EditorPassesFromTheStart() const { return true; }
  const uint8_t* PixelAt(int32_t x, int32_t yFromBottom) {
    return Renderer().GetPixels() + (static_cast<size_t>(yFromBottom) * kViewWidth + x) * 4;
  }
  std::filesystem::path DebugPicture() const { return m_Home / "zarns" / "Debug" / "DEBUG_MOUSE_SELECTION.bmp"; }

  wstest::ProgramRenderManager m_Rm;
  WS_System* m_pWorld = nullptr;
  WSRM_System* m_pResources = nullptr;
  XCamera* m_pCamera = nullptr;
  uint32_t m_uTexture = 0;
  XID m_TextureID;
  std::filesystem::path m_Home;
  std::string m_strOldHome;
  bool m_bHadHome = false;
};

// After a resize the first update draws, the next reads back; the request
// installed by the resize lands on row m_uHeight, outside the picture, and
// neither calls back nor writes the debug picture. The picture holds each
// node in its key colour: id 0x0102 reads red 2, green 1.
TEST_F(WSSilhouetteRendererTest, AfterAResizeTheFirstUpdateDrawsAndTheNextReadsTheKeysBack) {
  WS_SceneGraph& level = m_pWorld->GetLevelSceneGraph();
  // Ids 1 to 0x101 are someone else's: the node's is 0x0102.
  for (uint32_t i = 1; i < 0x0102u; ++i) ASSERT_EQ(m_pWorld->AllocateSelectionUID(), i);
  WS_SGNodeTexture* pNode = AddTexture(level, -64.0f, 0.0f, WS_TIER_MID);
  pNode->AcquireSelectionUID();
  ASSERT_EQ(pNode->GetSelectionUID(), 0x0102u);
  WS_SilhouetteRenderer& renderer = Renderer();
  EXPECT_TRUE(renderer.IsIdle());
  renderer.Resize();
  EXPECT_EQ(renderer.GetWidth(), static_cast<uint32_t>(kViewWidth));
  EXPECT_EQ(renderer.GetHeight(), static_cast<uint32_t>(kViewHeight));
  EXPECT_TRUE(renderer.IsRenderRequested());
  EXPECT_FALSE(renderer.IsIdle());
  Frame();
  EXPECT_FALSE(renderer.IsRenderRequested());
  EXPECT_TRUE(m_Rm.GetScript()->IsPassEnabled(WS_SilhouetteRenderer::kSelectionPass));
  Frame();
  EXPECT_FALSE(m_Rm.GetScript()->IsPassEnabled(WS_SilhouetteRenderer::kSelectionPass));
  EXPECT_TRUE(renderer.IsIdle());
  EXPECT_FALSE(std::filesystem::exists(DebugPicture()));
  // The node covers x 56..71, y 56..71 of the view (world -72..-56, -8..7).
  const uint8_t* pInside = PixelAt(64, 64);
  EXPECT_EQ(pInside[0], 2);
  EXPECT_EQ(pInside[1], 1);
  EXPECT_EQ(pInside[2], 255);
  const uint8_t* pOutside = PixelAt(100, 64);
  EXPECT_EQ(pOutside[0] | pOutside[1], 0);
}

// A click on a node gives the node, inside a prefab the prefab node, on
// empty background null; each pick writes the picture, the picked pixel
// marked, into the user's debug folder.
TEST_F(WSSilhouetteRendererTest, AClickGivesTheNodeUnderItThePrefabForItsInsideAndNullForBackground) {
  WS_SceneGraph& level = m_pWorld->GetLevelSceneGraph();
  WS_SGNodeTexture* pPlain = AddTexture(level, -64.0f, 0.0f, WS_TIER_BG);
  auto* pPrefab = static_cast<WS_SGNodePrefab*>(level.CreateNode(WS_TYPE_NODE_PREFAB, XID(), XID(), true, true));
  pPrefab->GetLocalSceneGraph().Initialise();
  AddTexture(pPrefab->GetLocalSceneGraph(), 0.0f, 0.0f, WS_TIER_FG);
  pPrefab->SetPosition2D(64.0f, 0.0f);
  Renderer().Resize();
  Frame();
  Frame();
  // View x = world x + 128; y from the top = 64 - world y.
  const Answer plain = Pick(64.0f, 64.0f);
  EXPECT_TRUE(plain.bCalled);
  EXPECT_EQ(plain.pNode, pPlain);
  ASSERT_TRUE(std::filesystem::exists(DebugPicture()));
  EXPECT_EQ(std::filesystem::file_size(DebugPicture()), 54u + kViewWidth * kViewHeight * 4u);
  const uint8_t* pMarked = PixelAt(64, 64);
  EXPECT_EQ(pMarked[0] & pMarked[1] & pMarked[2] & pMarked[3], 254);
  const Answer inside = Pick(192.0f, 64.0f);
  EXPECT_TRUE(inside.bCalled);
  EXPECT_EQ(inside.pNode, pPrefab);
  const Answer empty = Pick(10.0f, 10.0f);
  EXPECT_TRUE(empty.bCalled);
  EXPECT_EQ(empty.pNode, nullptr);
  // Below the view's bottom row: nothing is called.
  const Answer outside = Pick(64.0f, 300.0f);
  EXPECT_FALSE(outside.bCalled);
}

// A target whose size no longer matches the buffer (the script resized its
// screen-sized surfaces since the draw) is not read: no callback.
TEST_F(WSSilhouetteRendererTest, ATargetOfAnotherSizeSkipsThePick) {
  AddTexture(m_pWorld->GetLevelSceneGraph(), -64.0f, 0.0f, WS_TIER_MID);
  Renderer().Resize();
  Frame();
  Frame();
  bool bCalled = false;
  WS_SilhouettePickRequest request;
  request.m_fMouseX = 64.0f;
  request.m_fMouseY = 64.0f;
  request.m_Callback = [&bCalled](WS_SGNodeBase*) { bCalled = true; };
  Renderer().RequestPick(request);
  Frame();
  SceneScript* pScript = m_Rm.GetScript();
  SceneSurface* pSurface = pScript->FindSurface("DRS_MouseSelection");
  ASSERT_NE(pSurface, nullptr);
  pSurface->iWidth = 64;
  pSurface->iHeight = 64;
  ScenePass* pPass = pScript->FindPass(WS_SilhouetteRenderer::kSelectionPass);
  pPass->SetCanvas(pPass->GetCanvas());
  m_Rm.Get()->GetContext()->RemoveRenderCanvas("DRC_MouseSelection");
  m_Rm.Get()->GetContext()->RemoveRenderSurface("DRS_MouseSelection");
  Frame();
  EXPECT_FALSE(bCalled);
  EXPECT_TRUE(Renderer().IsIdle());
}

// An object of the editor's joins the selection layer, which takes the
// caller's reference; the world keeps the layer's primitive list.
TEST_F(WSSilhouetteRendererTest, ASelectionObjectJoinsTheSelectionLayerWhichTakesTheCallersReference) {
  SceneLayer* pLayer = m_Rm.GetScript()->FindLayer(WS_SilhouetteRenderer::kSelectionLayer);
  ASSERT_NE(pLayer, nullptr);
  EXPECT_EQ(m_pWorld->GetSelectionPrimitiveList(), -1);
  XInteriorNode* pRoot = pLayer->GetRootNode();
  ASSERT_NE(pRoot, nullptr);
  const uint32_t uBefore = pRoot->m_Children ? pRoot->m_Children->GetElementCount() : 0u;
  auto* pObject = WS_NewContainer<XGroup>();  // the caller's reference
  ASSERT_NE(pObject, nullptr);
  pObject->AddRef();  // the test's own, to look at it afterwards
  EXPECT_TRUE(m_pWorld->AddSelectionObject(pObject));
  EXPECT_EQ(m_pWorld->GetSelectionPrimitiveList(), pLayer->GetIndex());
  ASSERT_NE(pRoot->m_Children, nullptr);
  ASSERT_EQ(pRoot->m_Children->GetElementCount(), uBefore + 1u);
  // The layer's reference is the one left.
  EXPECT_EQ(pObject->Release(), 1u);
}

// The editor adds its passes to the game's script at its view's first
// draw, and Qt may resize the view (so the renderer asks for its pass)
// before that: the pass, missing at the first look, is found once it is
// there, and picks work.
class WSSilhouetteRendererLateScriptTest : public WSSilhouetteRendererTest {
 protected:
  bool EditorPassesFromTheStart() const override { return false; }
};

TEST_F(WSSilhouetteRendererLateScriptTest, ASelectionPassAddedAfterTheFirstLookIsFoundAndPicks) {
  WS_SGNodeTexture* pNode = AddTexture(m_pWorld->GetLevelSceneGraph(), -64.0f, 0.0f, WS_TIER_MID);
  {
    QebAssertCapture asserts;
    Renderer().Resize();
    EXPECT_TRUE(asserts.HasExpression("mainScenePass"));
  }
  Frame();
  // No selection layer yet: an object is not added, its reference goes.
  {
    QebAssertCapture asserts;
    auto* pObject = WS_NewContainer<XGroup>();
    ASSERT_NE(pObject, nullptr);
    pObject->AddRef();
    EXPECT_FALSE(m_pWorld->AddSelectionObject(pObject));
    EXPECT_TRUE(asserts.HasExpression("pLayer"));
    EXPECT_EQ(m_pWorld->GetSelectionPrimitiveList(), -1);
    EXPECT_EQ(pObject->Release(), 0u);
  }
  const std::string strEditor = wstest::EditorScriptText();
  ASSERT_FALSE(strEditor.empty());
  const HRESULT hr = m_Rm.GetScript()->Parse(strEditor.c_str());
  EXPECT_EQ(hr, 0) << m_Rm.GetScript()->GetErrorLineBefore() << " >>> " << m_Rm.GetScript()->GetErrorLineAfter();
  ASSERT_NE(m_Rm.GetScript()->FindPass(WS_SilhouetteRenderer::kSelectionPass), nullptr);
  ASSERT_TRUE(wstest::SetUpEditorView(*m_pWorld, *m_Rm.GetScript(), kViewWidth, kViewHeight, m_pCamera));
  Renderer().Resize();
  Frame();
  Frame();
  EXPECT_TRUE(Renderer().IsIdle());
  const Answer answer = Pick(64.0f, 64.0f);
  EXPECT_TRUE(answer.bCalled);
  EXPECT_EQ(answer.pNode, pNode);
}

}  // namespace
