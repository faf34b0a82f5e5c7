// The editor's mouse pick on llvmpipe (EGL surfaceless): a full graph of texture nodes (1,499)
// drawn as silhouettes into "EditorMouseSelection" at 1280 x 720, the pass
// drawn, the picture read back and the node under the mouse found.
// Target (1,500 nodes): <= 30 ms for the whole pick.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "common/worldsystem/WSRM_System.h"
#include "common/worldsystem/WSRM_Texture.h"
#include "common/worldsystem/WS_SGNodeTexture.h"
#include "common/worldsystem/WS_SilhouetteRenderer.h"
#include "common/worldsystem/WS_System.h"
#include "tests/common/worldsystem/WS_EditorViewSupport.h"

namespace {

constexpr int32_t kWidth = 1280;
constexpr int32_t kHeight = 720;

struct SilhouetteBenchWorld {
  wstest::ProgramRenderManager rm;
  WS_System* pWorld = nullptr;
  XCamera* pCamera = nullptr;
  uint32_t uTexture = 0;
  bool bReady = false;

  SilhouetteBenchWorld() {
    std::string strWhy;
    if (!rm.Start(strWhy)) return;
    if (!wstest::StartEditorDrawing(rm, strWhy)) return;
    pWorld = WS_System::GetInstance();
    pWorld->Initialise(WS_System::WS_MODE_BOTH, "", false);
    WSRM_System* pResources = WSRM_System::GetInstance();
    pResources->InitialiseTables(2, "/base", false, false);
    if (!wstest::SetUpEditorView(*pWorld, *rm.GetScript(), kWidth, kHeight, pCamera)) return;
    uTexture = wstest::MakeWhiteTexture();
    auto* pTexture = dynamic_cast<WSRM_Texture*>(pResources->CreateResource(XID(RM_TYPE_TEXTURE, 1).ToU32(), "w.png"));
    if (pTexture == nullptr) return;
    pTexture->SetSize(16, 16);
    pTexture->SetTextureHandle(uTexture);
    // Every index the graph holds but 0, on a grid of 50 x 30, 24 units apart, over the three tiers.
    WS_SceneGraph& level = pWorld->GetLevelSceneGraph();
    for (int32_t i = 0; i < 1499; ++i) {
      auto* pNode = static_cast<WS_SGNodeTexture*>(level.CreateNode(WS_TYPE_NODE_TEXTURE, XID(), XID(), true, true));
      if (pNode == nullptr) return;
      pNode->SetResID(pTexture->GetID());
      pNode->GetTexture();
      pNode->SetPosition2D(-600.0f + 24.0f * static_cast<float>(i % 50), -350.0f + 24.0f * static_cast<float>(i / 50));
      pNode->SetTier(1 + i % 3);
      pNode->AcquireSelectionUID();
    }
    const uint32_t uFlags = 0;
    level.UpdateAll(&uFlags, true, XMatrix4f::c_Identity, 0.0f);
    pWorld->GetSilhouetteRenderer()->Resize();
    bReady = true;
  }
};

void BM_SilhouettePick1500(benchmark::State& state) {
  static SilhouetteBenchWorld* s_pWorld = new SilhouetteBenchWorld;
  if (!s_pWorld->bReady) {
    state.SkipWithError("no OpenGL through EGL, or the editor's passes cannot be set up");
    return;
  }
  WS_SilhouetteRenderer& renderer = *s_pWorld->pWorld->GetSilhouetteRenderer();
  uint32_t uFound = 0;
  for (auto _ : state) {
    WS_SilhouettePickRequest request;
    request.m_fMouseX = 640.0f + 24.0f * static_cast<float>(uFound % 10);
    request.m_fMouseY = 374.0f;  // world y -14, a row of nodes
    request.m_Callback = [&uFound](WS_SGNodeBase* pNode) { uFound += pNode != nullptr; };
    renderer.RequestPick(request);
    renderer.Update();  // the silhouettes drawn
    s_pWorld->rm.Get()->RenderPassNow(WS_SilhouetteRenderer::kSelectionPass);
    renderer.Update();  // read back and picked
  }
  state.counters["found"] = static_cast<double>(uFound);
}
BENCHMARK(BM_SilhouettePick1500)->Unit(benchmark::kMillisecond);

}  // namespace
