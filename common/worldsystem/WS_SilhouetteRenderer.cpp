/*
 * Finds the node under the mouse by drawing each node's silhouette in a colour made from its
 * selection UID and reading back the pixel there. RequestPick or Resize only raises a flag; the
 * next Update enables the selection pass and submits the silhouettes, and the Update after that
 * reads the picture, looks the UID up and runs the callback. Resize must have run before a pick
 * can succeed, since it allocates the pixel buffer. The cached pass belongs to one scene script
 * and is looked up again when the script changes.
 */
#include "common/worldsystem/WS_SilhouetteRenderer.h"

#include <cstring>
#include <string>

#include "common/worldsystem/WS_BakedLayer.h"
#include "common/worldsystem/WS_Baker.h"
#include "common/worldsystem/WS_SGNodePrefab.h"
#include "common/worldsystem/WS_SceneGraph.h"
#include "common/worldsystem/WS_System.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xrm/SceneScript.h"
#include "qeb/xsogl/XGLWindows.h"
#include "qeb/xsogl/XOglContext.h"
#include "qeb/xsogl/XOpenGLRenderManager.h"

namespace WS_SilhouetteRendererImpl {

SceneScript* CurrentScript() {
  XOpenGLRenderManager* pRenderManager = QebGetOpenGLRenderManager();
  return pRenderManager ? pRenderManager->GetSceneScript() : nullptr;
}

// The slot of a tier's layer: 1, 2, 3 give 0, 1, 2; any other counts as
// the middle tier.
int32_t TierSlot(int32_t iTier) {
  if (iTier >= 1 && iTier <= 3) return iTier - 1;
  QEB_ASSERT(false && "false");
  return 1;
}

// Every live node of the graph without a parent, in slot order.
template <class F>
void ForEachRoot(const WS_SceneGraph& graph, F&& fn) {
  // Freed indices leave gaps, so empty slots are stepped over up to the highest one in use. The
  // walk ends as soon as fn returns true.
  const uint32_t uHighest = graph.GetHighestIndex();
  for (uint32_t i = 0; i <= uHighest && i < WS_SceneGraph::kMaxNodes; ++i)
    if (WS_SGNodeBase* pNode = graph.FindNode(i))
      if (pNode->GetParent() == nullptr && fn(pNode)) return;
}

}  // namespace WS_SilhouetteRendererImpl

// Packs the low 16 bits into red and green: 0x1234 gives red 52/255 and green 18/255, which an
// 8-bit target stores as bytes 52 and 18. ReadBackAndPick joins them in the same order, so both
// must change together.
WS_Colour WS_SilhouetteRenderer::ColourOf(uint32_t uSelectionUID) {
  const uint32_t u = uSelectionUID & 0xFFFFu;
  return {static_cast<float>(u & 255u) / 255.0f, static_cast<float>(u >> 8) / 255.0f, 1.0f, 1.0f};
}

ScenePass* WS_SilhouetteRenderer::FindSelectionPass() {
  // A pass not found yet is looked for again: the editor adds its passes
  // to the game's script at the view's first draw, after Qt may have
  // resized the view (and so asked for the pass) already.
  const SceneScript* pScript = WS_SilhouetteRendererImpl::CurrentScript();
  if (!m_bPassFound || pScript != m_pPassScript || m_pSelectionPass == nullptr) {
    m_pSelectionPass = pScript ? pScript->FindPass(kSelectionPass) : nullptr;
    m_pPassScript = pScript;
    // Set even when the lookup gave null; the null test on the pass above is what makes the next
    // call search again.
    m_bPassFound = true;
  }
  return m_pSelectionPass;
}

// Still busy while the pass is enabled, because a drawn picture is then waiting for Update to read
// it. Uses the cached pass and does not search.
bool WS_SilhouetteRenderer::IsIdle() const {
  return !m_bRenderRequested && !(m_bPassFound && m_pSelectionPass && m_pSelectionPass->IsEnabled());
}

void WS_SilhouetteRenderer::Resize() {
  using namespace WS_SilhouetteRendererImpl;
  XOpenGLRenderManager* pRenderManager = QebGetOpenGLRenderManager();
  SceneScript* pScript = CurrentScript();
  ScenePass* pSelection = FindSelectionPass();
  ScenePass* pEditor = pScript ? pScript->FindPass(kEditorPass) : nullptr;
  QEB_ASSERT(pScript && "pScript");
  QEB_ASSERT(pEditor && "mainScenePass");
  if (pSelection && pEditor) {
    // The engine keeps a viewport as corner and size.
    float afViewport[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    pEditor->GetViewport(afViewport);
    pSelection->SetViewport(afViewport[0], afViewport[1], afViewport[2], afViewport[3]);
    // Sizes from 32768 up would not fit the surface's 16-bit fields; they, NaN and non-positive
    // sizes become 0, which skips remaking the target below.
    m_uWidth = afViewport[2] > 0.0f && afViewport[2] < 32768.0f ? static_cast<uint32_t>(afViewport[2]) : 0u;
    m_uHeight = afViewport[3] > 0.0f && afViewport[3] < 32768.0f ? static_cast<uint32_t>(afViewport[3]) : 0u;
    XOglContext* pContext = pRenderManager ? pRenderManager->GetContext() : nullptr;
    QEB_ASSERT(pContext && "context");
    SceneCanvas* pCanvas =
        pSelection->GetCanvas() >= 0 ? pScript->GetCanvas(static_cast<uint32_t>(pSelection->GetCanvas())) : nullptr;
    QEB_ASSERT(pCanvas && "sceneCanvas");
    SceneSurface* pSurface =
        pCanvas && pCanvas->iColour >= 0 ? pScript->GetSurface(static_cast<uint32_t>(pCanvas->iColour)) : nullptr;
    if (pContext && pSurface && m_uWidth > 0 && m_uHeight > 0) {
      // The target is made anew at the view's size at its next draw.
      pSurface->iWidth = static_cast<int16_t>(m_uWidth);
      pSurface->iHeight = static_cast<int16_t>(m_uHeight);
      pRenderManager->RemakeCanvasTargets(pSelection->GetCanvas());
    }
    // The selection layer is the one the nodes' tier slots take while they
    // draw their silhouettes.
    if (WS_System* pWorld = WS_System::PeekInstance())
      if (SceneLayer* pLayer = pScript->FindLayer(kSelectionLayer)) pWorld->SetSceneLayer(kSelectionSlot, pLayer);
  }
  // Four zeroed bytes per pixel: 800 x 600 takes 1,920,000 bytes. The buffer has to match the
  // target's size, or ReadBackAndPick will not read into it.
  m_pPixels.reset(new uint8_t[static_cast<size_t>(m_uWidth) * m_uHeight * 4u]());
  // Replaces a pick still waiting, whose callback will then not run.
  m_Request = WS_SilhouettePickRequest{0.0f, 0.0f, [](WS_SGNodeBase*) {}};
  m_bRenderRequested = true;
}

// One request is held at a time: a second call before the picture is read replaces the first, and
// the first callback does not run.
void WS_SilhouetteRenderer::RequestPick(const WS_SilhouettePickRequest& request) {
  m_Request = request;
  FindSelectionPass();
  m_bRenderRequested = true;
}

// Reading comes before drawing: a pass enabled by DrawSilhouettes must be rendered before its
// target holds the picture, so it is read one Update later. The pass is switched off even when the
// read gave no result.
void WS_SilhouetteRenderer::Update() {
  ScenePass* pPass = FindSelectionPass();
  if (pPass && pPass->IsEnabled()) {
    ReadBackAndPick();
    pPass->SetEnabled(false);
  }
  if (m_bRenderRequested) {
    DrawSilhouettes();
    m_bRenderRequested = false;
  }
}

void WS_SilhouetteRenderer::Reset() {
  // The cached pass is touched only while its script is still the current one; after a script
  // change the pointer may no longer be valid.
  if (m_bPassFound && m_pSelectionPass && m_pPassScript == WS_SilhouetteRendererImpl::CurrentScript())
    m_pSelectionPass->SetEnabled(false);
  m_bPassFound = false;
  m_bRenderRequested = false;
  m_pSelectionPass = nullptr;
  m_pPassScript = nullptr;
  m_pPixels.reset();
  m_Request.m_Callback = nullptr;
}

// The pass is enabled before the graph is looked for, so the next Update attempts a read even when
// nothing was drawn.
void WS_SilhouetteRenderer::DrawSilhouettes() {
  ScenePass* pPass = FindSelectionPass();
  if (pPass == nullptr) return;
  pPass->SetEnabled(true);
  WS_System* pWorld = WS_System::PeekInstance();
  WS_SceneGraph* pGraph = pWorld ? pWorld->GetCurrentSceneGraph() : nullptr;
  QEB_ASSERT(pGraph && "pSceneGraph");
  if (pGraph == nullptr) return;
  // The silhouettes are seen as the view sees the level.
  SceneLayer* pSelection = pWorld->GetSceneLayer(kSelectionSlot);
  const SceneLayer* pLevelLayer = pWorld->GetSceneLayer(0);
  // Gives the selection layer the same attachment as the layer in slot 0, so the silhouettes line
  // up with the picture being clicked.
  if (pSelection && pLevelLayer && pSelection->GetAttachment() != pLevelLayer->GetAttachment())
    pSelection->SetAttachment(pLevelLayer->GetAttachment());
  WS_SilhouetteRendererImpl::ForEachRoot(*pGraph, [this](WS_SGNodeBase* pNode) {
    DrawNode(pNode);
    return false;
  });
}

// A prefab node is drawn through the roots of its own graph, and its child nodes are not visited.
// For other nodes an inactive child cuts off its subtree, while an inactive root is skipped but
// its active children are still drawn.
void WS_SilhouetteRenderer::DrawNode(WS_SGNodeBase* pNode) {
  if (auto* pPrefab = dynamic_cast<WS_SGNodePrefab*>(pNode)) {
    WS_SilhouetteRendererImpl::ForEachRoot(pPrefab->GetLocalSceneGraph(), [this](WS_SGNodeBase* pLocal) {
      if (pLocal->IsActive() && !pLocal->IsInvisible()) DrawNode(pLocal);
      return false;
    });
    return;
  }
  WS_System* pWorld = WS_System::PeekInstance();
  const int32_t iSlot = WS_SilhouetteRendererImpl::TierSlot(pNode->GetTier());
  SceneLayer* pOwn = pWorld->GetSceneLayer(iSlot);
  // The node draws into whichever layer its tier slot holds, so the selection layer is lent to
  // that slot for one draw. The slot is given back before the children are visited, so each of
  // them saves the real layer and not the borrowed one.
  pWorld->SetSceneLayer(iSlot, pWorld->GetSceneLayer(kSelectionSlot));
  if (pNode->IsActive()) pNode->RenderWithColour(ColourOf(pNode->GetSelectionUID()), false, false);
  pWorld->SetSceneLayer(iSlot, pOwn);
  for (WS_SGNodeBase* pChild = pNode->GetFirstChild(); pChild; pChild = pChild->GetNextSibling())
    if (pChild->IsActive()) DrawNode(pChild);
}

// A match inside a prefab's graph answers the prefab node itself. With nested prefabs each level
// does the same, so the caller gets the outermost one in the searched graph.
WS_SGNodeBase* WS_SilhouetteRenderer::Search(WS_SGNodeBase* pNode, uint32_t uID) {
  if (auto* pPrefab = dynamic_cast<WS_SGNodePrefab*>(pNode)) {
    bool bInside = false;
    WS_SilhouetteRendererImpl::ForEachRoot(pPrefab->GetLocalSceneGraph(), [&](WS_SGNodeBase* pLocal) {
      bInside = Search(pLocal, uID) != nullptr;
      return bInside;
    });
    if (bInside) return pNode;
  }
  if (uID != 0 && uID == pNode->GetSelectionUID()) return pNode;
  for (WS_SGNodeBase* pChild = pNode->GetFirstChild(); pChild; pChild = pChild->GetNextSibling())
    if (WS_SGNodeBase* pFound = Search(pChild, uID)) return pFound;
  return nullptr;
}

WS_SGNodeBase* WS_SilhouetteRenderer::FindBySelectionID(const WS_SceneGraph& graph, uint32_t uID) {
  if (uID == 0) return nullptr;
  WS_SGNodeBase* pFound = nullptr;
  WS_SilhouetteRendererImpl::ForEachRoot(graph, [&](WS_SGNodeBase* pNode) {
    pFound = Search(pNode, uID);
    return pFound != nullptr;
  });
  return pFound;
}

// Each early return leaves the callback uncalled, so a caller must not wait for an answer to every
// request. When a pixel is read but no node matches, the callback runs with null.
void WS_SilhouetteRenderer::ReadBackAndPick() {
  using namespace WS_SilhouetteRendererImpl;
  XOpenGLRenderManager* pRenderManager = QebGetOpenGLRenderManager();
  SceneScript* pScript = CurrentScript();
  QEB_ASSERT(pScript && "pScript");
  ScenePass* pPass = FindSelectionPass();
  const bool bCanvas = pScript && pPass && pPass->GetCanvas() >= 0 &&
                       pScript->GetCanvas(static_cast<uint32_t>(pPass->GetCanvas())) != nullptr;
  QEB_ASSERT(bCanvas && "pCanvas");
  XOpenGLRenderManager::PassTarget target;
  const bool bSurface = bCanvas && pRenderManager && pRenderManager->GetPassTarget(pPass, &target) && target.uTexture;
  QEB_ASSERT(bSurface && "pSceneSurface");
  if (!bSurface || !m_pPixels) return;
  // A target of another size than the buffer (a resize since the draw) is
  // not read.
  if (target.iWidth != static_cast<int32_t>(m_uWidth) || target.iHeight != static_cast<int32_t>(m_uHeight)) return;
  XGLWindows* gl = XGLWindows::GetInstance();
  gl->BindTexture(XGL_TEXTURE_2D, target.uTexture);
  // Tightly packed rows are what the index y * width + x below relies on.
  gl->PixelStorei(XGL_PACK_ALIGNMENT, 1);
  gl->GetTexImage(XGL_TEXTURE_2D, 0, XGL_RGBA, XGL_UNSIGNED_BYTE, m_pPixels.get());
  gl->BindTexture(XGL_TEXTURE_2D, 0);
  const int32_t x = static_cast<int32_t>(m_Request.m_fMouseX);
  // Texture rows count from the bottom and the mouse from the top: with a height of 600, a mouse y
  // of 10 reads row 590.
  const int32_t y = static_cast<int32_t>(static_cast<float>(m_uHeight) - m_Request.m_fMouseY);
  if (x < 0 || y < 0 || x >= target.iWidth || y >= target.iHeight) return;
  uint8_t* pPixel = m_pPixels.get() + (static_cast<size_t>(y) * m_uWidth + static_cast<size_t>(x)) * 4u;
  // Must be read before the marking below overwrites these bytes. Bytes 52 and 18 give 52 + 18 *
  // 256 = 4660, which is 0x1234 again.
  const uint32_t uID = static_cast<uint32_t>(pPixel[0]) | (static_cast<uint32_t>(pPixel[1]) << 8);
  WS_System* pWorld = WS_System::PeekInstance();
  WS_SceneGraph* pGraph = pWorld ? pWorld->GetCurrentSceneGraph() : nullptr;
  QEB_ASSERT(pGraph && "pSceneGraph");
  WS_SGNodeBase* pFound = pGraph ? FindBySelectionID(*pGraph, uID) : nullptr;
  // The picture with the picked pixel marked goes to the user's debug
  // folder, never the working directory.
  std::memset(pPixel, 254, 4);
  std::string strFolder;
  if (WS_Baker::GetDebugFolder(strFolder))
    WS_BakedLayer::WriteDebugBitmap((strFolder + kDebugFileName).c_str(), m_pPixels.get(), m_uWidth, m_uHeight,
                                    m_uWidth * m_uHeight * 4u);
  QEB_ASSERT(m_Request.m_Callback && "m_Callback");
  if (m_Request.m_Callback) m_Request.m_Callback(pFound);
}
