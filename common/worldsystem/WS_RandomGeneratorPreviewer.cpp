/*
 * Turns a request for a picture of the landscape into one drawing of the current scene graph and,
 * once the engine has rendered it, one read-back of the pixels. SetOutput raises the redraw flag
 * after a one-time Setup has tied the camera to the pass and put the preview layers into the world
 * system's slots. RenderStep moves the work on: it first collects a finished picture and disables
 * the pass, then serves a waiting request through DrawLevel and DrawNode. DrawNode borrows one of
 * the world's own layer slots for each draw and puts it back afterwards.
 */
#include "common/worldsystem/WS_RandomGeneratorPreviewer.h"

#include <algorithm>
#include <string>
#include <vector>

#include "common/worldsystem/WS_SGNodePrefab.h"
#include "common/worldsystem/WS_SceneGraph.h"
#include "common/worldsystem/WS_ShaderProgram.h"
#include "common/worldsystem/WS_System.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xrm/SceneScript.h"
#include "qeb/xs/XCamera.h"
#include "qeb/xsogl/XGLWindows.h"
#include "qeb/xsogl/XOpenGLRenderManager.h"

namespace WS_RandomGeneratorPreviewerImpl {

SceneScript* CurrentScript() {
  XOpenGLRenderManager* pRenderManager = QebGetOpenGLRenderManager();
  return pRenderManager ? pRenderManager->GetSceneScript() : nullptr;
}

// Every live node of the graph without a parent, in table order.
template <class F>
void ForEachRoot(const WS_SceneGraph& graph, F&& fn) {
  // Children are left out because DrawNode reaches them from their parent; visiting them here as
  // well would draw them twice.
  const uint32_t uHighest = graph.GetHighestIndex();
  for (uint32_t i = 0; i <= uHighest && i < WS_SceneGraph::kMaxNodes; ++i)
    if (WS_SGNodeBase* pNode = graph.FindNode(i))
      if (pNode->GetParent() == nullptr) fn(pNode);
}

}  // namespace WS_RandomGeneratorPreviewerImpl

WS_RandomGeneratorPreviewer::~WS_RandomGeneratorPreviewer() {
  Reset();
  m_OutputName = XString();
  if (m_pCamera) m_pCamera->Release();
  m_pCamera = nullptr;
}

void WS_RandomGeneratorPreviewer::Reset() {
  m_bSetUp = false;
  m_bRedraw = false;
}

void WS_RandomGeneratorPreviewer::SetOutput(const char* pszName) {
  m_OutputName = XString(pszName ? pszName : "");
  if (m_bSetUp) {
    m_bRedraw = true;
    return;
  }
  // Reached by the first call and by the first one after Reset; in between, a new name only asks
  // for another drawing.
  Setup();
  m_bSetUp = m_bRedraw = true;
}

void WS_RandomGeneratorPreviewer::SetupOnce() {
  Setup();
  m_bSetUp = true;
}

bool WS_RandomGeneratorPreviewer::Setup() {
  using namespace WS_RandomGeneratorPreviewerImpl;
  // The camera outlives Reset, so a repeated Setup reuses it and the destructor releases the one
  // reference held.
  if (m_pCamera == nullptr) m_pCamera = WS_ShaderProgram::CreatePassCamera(8192.0f, 4096.0f);
  QEB_ASSERT(m_pCamera != NULL && "m_pCamera != NULL");
  SceneScript* pScript = CurrentScript();
  QEB_ASSERT(pScript != NULL && "pScript != NULL");
  m_pScenePass = pScript ? pScript->FindPass(kPass) : nullptr;
  QEB_ASSERT(m_pScenePass != NULL && "m_pScenePass != NULL");
  if (pScript == nullptr || m_pScenePass == nullptr) return true;
  float afViewport[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  m_pScenePass->GetViewport(afViewport);
  // Clamping comes before the cast because converting a float outside the integer's range is
  // undefined. A width of 40000 is stored as 32767, and fractions are cut off.
  m_iWidth = static_cast<int32_t>(std::clamp(afViewport[2], -32768.0f, 32767.0f));
  m_iHeight = static_cast<int32_t>(std::clamp(afViewport[3], -32768.0f, 32767.0f));
  if (m_pCamera) {
    // The whole world, whatever the target's size.
    m_pCamera->SetFrustum(-4096.0f, 4096.0f, -2048.0f, 2048.0f, -1.0f, 1.0f, true);
    m_pScenePass->SetAttachment(m_pCamera);
  }
  WS_System* pWorld = WS_System::PeekInstance();
  for (int32_t i = 0; i < 3; ++i) {
    SceneLayer* pLayer = pScript->FindLayer(kLayers[i]);
    QEB_ASSERT(pLayer != NULL && "pSceneLayer != NULL");
    if (pLayer == nullptr) continue;
    pLayer->SetAttachment(m_pCamera);
    if (pWorld) pWorld->SetSceneLayer(kFirstSlot + i, pLayer);
  }
  return true;
}

bool WS_RandomGeneratorPreviewer::HasDrawn() const {
  XOpenGLRenderManager* pRenderManager = QebGetOpenGLRenderManager();
  SceneScript* pScript = WS_RandomGeneratorPreviewerImpl::CurrentScript();
  // The enabled test keeps a picture from being handed out twice: after RenderStep disables the
  // pass, the last frame's list can still name it.
  if (pRenderManager == nullptr || pScript == nullptr || !pScript->IsPassEnabled(kPass)) return false;
  const std::vector<std::string>& drawn = pRenderManager->GetLastFramePasses();
  return std::find(drawn.begin(), drawn.end(), kPass) != drawn.end();
}

bool WS_RandomGeneratorPreviewer::IsBusy() const { return HasDrawn() || m_bRedraw; }

void WS_RandomGeneratorPreviewer::HandOutPicture() {
  // Counted before the checks, so the number also rises when there is no listener or no readable
  // target.
  ++m_uPicturesDrawn;
  XOpenGLRenderManager* pRenderManager = QebGetOpenGLRenderManager();
  SceneScript* pScript = WS_RandomGeneratorPreviewerImpl::CurrentScript();
  ScenePass* pPass = pScript ? pScript->FindPass(kPass) : nullptr;
  XOpenGLRenderManager::PassTarget target;
  if (!m_PictureListener || pRenderManager == nullptr || pPass == nullptr ||
      !pRenderManager->GetPassTarget(pPass, &target) || target.uTexture == 0 || target.iWidth <= 0 ||
      target.iHeight <= 0)
    return;
  // Four bytes a pixel; the factors are widened first so that the product is not computed in
  // 32-bit int.
  std::vector<uint8_t> pixels(static_cast<size_t>(target.iWidth) * static_cast<size_t>(target.iHeight) * 4u);
  XGLWindows* gl = XGLWindows::GetInstance();
  gl->BindTexture(XGL_TEXTURE_2D, target.uTexture);
  // Rows must be packed without padding to fit the buffer. With an alignment of 8, a row of 3
  // pixels (12 bytes) would take 16 and the read would run past the end.
  gl->PixelStorei(XGL_PACK_ALIGNMENT, 1);
  gl->GetTexImage(XGL_TEXTURE_2D, 0, XGL_RGBA, XGL_UNSIGNED_BYTE, pixels.data());
  gl->BindTexture(XGL_TEXTURE_2D, 0);
  // The pixels belong to this call's local buffer, so a listener that needs them later has to copy
  // them.
  m_PictureListener(pixels.data(), target.iWidth, target.iHeight);
}

void WS_RandomGeneratorPreviewer::RenderStep() {
  // Collecting comes before redrawing. The other way round, the pass that DrawLevel has just
  // enabled for the new picture would be switched off again here. HasDrawn is true only with a
  // script, hence the unchecked use of it below.
  if (HasDrawn()) {
    HandOutPicture();
    WS_RandomGeneratorPreviewerImpl::CurrentScript()->SetPassEnabled(kPass, false);
  }
  if (m_bRedraw) {
    DrawLevel();
    m_bRedraw = false;
  }
}

void WS_RandomGeneratorPreviewer::DrawLevel() {
  if (SceneScript* pScript = WS_RandomGeneratorPreviewerImpl::CurrentScript()) pScript->SetPassEnabled(kPass, true);
  WS_System* pWorld = WS_System::PeekInstance();
  WS_SceneGraph* pGraph = pWorld ? pWorld->GetCurrentSceneGraph() : nullptr;
  QEB_ASSERT(pGraph && "pSceneGraph");
  if (pGraph == nullptr) return;
  WS_RandomGeneratorPreviewerImpl::ForEachRoot(*pGraph, [this](WS_SGNodeBase* pNode) { DrawNode(pNode); });
}

void WS_RandomGeneratorPreviewer::DrawNode(WS_SGNodeBase* pNode) {
  if (pNode == nullptr) return;
  // A prefab is represented by its local graph: the active, visible roots there are drawn in its
  // place, and the prefab's own child list is not walked.
  if (auto* pPrefab = dynamic_cast<WS_SGNodePrefab*>(pNode)) {
    WS_RandomGeneratorPreviewerImpl::ForEachRoot(pPrefab->GetLocalSceneGraph(), [this](WS_SGNodeBase* pLocal) {
      if (pLocal->IsActive() && !pLocal->IsInvisible()) DrawNode(pLocal);
    });
    return;
  }
  // Tiers 1 to 3 map to layers 0 to 2, so tier 3 uses layer 2 and preview slot 16. Any other tier
  // is reported and falls back to layer 1.
  const int32_t iTier = pNode->GetTier();
  int32_t iLayer = 1;
  if (iTier >= 1 && iTier <= 3)
    iLayer = iTier - 1;
  else
    QEB_ASSERT(false && "false");
  WS_System* pWorld = WS_System::PeekInstance();
  SceneLayer* pOwn = pWorld->GetSceneLayer(iLayer);
  // The node draws into the world's layer for its tier, so the preview layer takes that slot for
  // the length of the draw; pOwn keeps the real one.
  pWorld->SetSceneLayer(iLayer, pWorld->GetSceneLayer(kFirstSlot + iLayer));
  if (pNode->IsActive() && !pNode->IsInvisible() && pNode->GetID().Type == WS_TYPE_NODE_TEXTURE) {
    // A node finds its layer by its tier: one of no landscape tier draws
    // as a middle one for this draw.
    const bool bOutside = iTier < 1 || iTier > 3;
    if (bOutside) pNode->SetTier(iLayer + 1);
    pNode->Render();
    if (bOutside) pNode->SetTier(iTier);
  }
  pWorld->SetSceneLayer(iLayer, pOwn);
  // Children are walked even when this node is invisible or not a texture, since only their own
  // active flag decides here. Each picks its layer from its own tier.
  for (WS_SGNodeBase* pChild = pNode->GetFirstChild(); pChild; pChild = pChild->GetNextSibling())
    if (pChild->IsActive()) DrawNode(pChild);
}
