#include "game/render/OglGameRenderEventHandler.h"

#include <string>
#include <vector>

#include "common/worldsystem/WS_System.h"
#include "game/app/GameApp.h"
#include "game/render/AntiAliasing.h"
#include "game/render/DeferredRenderer.h"
#include "game/render/PostProcessor.h"
#include "game/render/SceneScriptMan.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xbase/QebSystemReport.h"
#include "qeb/xbase/StandardWrappers.h"
#include "qeb/xrm/SceneLayer.h"
#include "qeb/xrm/ScenePass.h"
#include "qeb/xrm/SceneScript.h"
#include "qeb/xs/XCamera.h"
#include "qeb/xs/XImage.h"
#include "qeb/xs/XTextureStage.h"
#include "qeb/xsogl/XDisplaySettings.h"
#include "qeb/xsogl/XOglContext.h"
#include "qeb/xsogl/XOpenGLRenderManager.h"
#include "qeb/xsogl/XPrimitiveCapture.h"
#include "qeb/xsogl/XPrimitiveSystem.h"

const char* const OglGameRenderEventHandler::kKeptSurfaces[kKeptSurfaceCount] = {"AmbientMap", "SheepProxy"};

OglGameRenderEventHandler::~OglGameRenderEventHandler() {
  Shutdown();
  DropHeldSurfaces();
}

void OglGameRenderEventHandler::DropHeldSurfaces() {
  for (XTextureMap*& p : m_apHeld) {
    if (p) p->Release();
    p = nullptr;
  }
}

HRESULT OglGameRenderEventHandler::OnDisplayChanging(const XDisplaySettings&) {
  if (m_pfnBeforeDisplayChange != nullptr) m_pfnBeforeDisplayChange();
  WS_System::GetInstance();
  XOpenGLRenderManager* pRenderManager = QebGetOpenGLRenderManager();
  XOglContext* pContext = pRenderManager ? pRenderManager->GetContext() : nullptr;
  for (uint32_t i = 0; i < kKeptSurfaceCount; ++i) {
    XTextureMap* pSurface = pContext ? pContext->FindRenderSurface(kKeptSurfaces[i]) : nullptr;
    // A name the context lacks answers its fallback surface: that one is
    // the context's own, not a kept surface.
    if (pSurface && (!pSurface->m_Texture || !(pSurface->m_Texture->m_Name == kKeptSurfaces[i]))) pSurface = nullptr;
    if (pSurface) pSurface->AddRef();
    if (m_apHeld[i]) m_apHeld[i]->Release();
    m_apHeld[i] = pSurface;
  }
  // The world rectangle the ambient map covers goes over with it.
  for (int i = 0; i < 4; ++i) m_aHeldAmbientRect[i] = pContext ? pContext->GetAmbientMapRect()[i] : 0.0f;
  return 0;
}

HRESULT OglGameRenderEventHandler::QueryInterface(const GUID&, void** ppOut) {
  if (ppOut) *ppOut = nullptr;
  return E_NOTIMPL;
}

uint32_t OglGameRenderEventHandler::Release() {
  // A release the count does not cover is refused: the object went at 0
  // already, or was never counted; deleting again would free it twice.
  if (m_uRefs == 0) {
    QebAssertFailed(QebAssertFileName(__FILE__, __BASE_FILE__), __LINE__, "m_uRefs > 0 && \"Release below zero\"");
    return 0;
  }
  const uint32_t uLeft = --m_uRefs;
  if (uLeft == 0) delete this;
  return uLeft;
}

HRESULT OglGameRenderEventHandler::Register() {
  XOpenGLRenderManager* pRenderManager = QebGetOpenGLRenderManager();
  return pRenderManager ? pRenderManager->AddRenderEventHandler(this) : E_FAIL;
}

HRESULT OglGameRenderEventHandler::Shutdown() {
  // The deferred renderer and the post-processor go with the game's
  // rendering.
  if (CDeferredRenderer* pDeferred = CDeferredRenderer::PeekInstance(); pDeferred && pDeferred->IsEnabled()) {
    pDeferred->Reset();
    CDeferredRenderer::DestroyInstance();
  }
  if (PostProcessor* pPost = PostProcessor::PeekInstance(); pPost && pPost->IsEnabled()) {
    pPost->Reset();
    PostProcessor::DestroyInstance();
  }
  XOpenGLRenderManager* pRenderManager = QebGetOpenGLRenderManager();
  // Without a render manager there is nothing to leave: 0.
  return pRenderManager ? pRenderManager->RemoveRenderEventHandler(this) : 0;
}

namespace {

// The cameras of a script's passes and layers, by name, each held while
// the script is loaded again.
struct BoundCamera {
  std::string strName;
  bool bPass = false;
  QebPtr<IXUnknown> pCamera;
};

std::vector<BoundCamera> CollectBoundCameras(const SceneScript* pScript) {
  std::vector<BoundCamera> bound;
  if (pScript == nullptr) return bound;
  for (uint32_t p = 0; p < pScript->GetNumPasses(); ++p)
    if (const ScenePass* pPass = pScript->GetPass(p); pPass && pPass->GetAttachment())
      bound.push_back(BoundCamera{pPass->GetName(), true, QebPtr<IXUnknown>(pPass->GetAttachment())});
  for (uint32_t i = 0; i < pScript->GetNumLayers(); ++i)
    if (const SceneLayer* pLayer = pScript->GetLayer(i); pLayer && pLayer->GetAttachment())
      bound.push_back(BoundCamera{pLayer->GetName(), false, QebPtr<IXUnknown>(pLayer->GetAttachment())});
  return bound;
}

// Gives each pass and layer of the new script that has no camera the one
// its namesake had; the game's own set-ups have bound theirs already.
uint32_t RebindCameras(SceneScript* pScript, const std::vector<BoundCamera>& bound) {
  uint32_t uRebound = 0;
  if (pScript == nullptr) return 0;
  for (const BoundCamera& b : bound) {
    if (b.bPass) {
      ScenePass* pPass = pScript->FindPass(b.strName.c_str());
      if (pPass && !pPass->GetAttachment()) {
        pPass->SetAttachment(b.pCamera.Get());
        ++uRebound;
      }
    } else {
      SceneLayer* pLayer = pScript->FindLayer(b.strName.c_str());
      if (pLayer && !pLayer->GetAttachment()) {
        pLayer->SetAttachment(b.pCamera.Get());
        ++uRebound;
      }
    }
  }
  return uRebound;
}

}  // namespace

HRESULT OglGameRenderEventHandler::OnDisplayReset(const XDisplaySettings& rCurrent) {
  ++m_uResets;
  XOpenGLRenderManager* pRenderManager = QebGetOpenGLRenderManager();
  const std::vector<BoundCamera> bound =
      CollectBoundCameras(pRenderManager ? pRenderManager->GetSceneScript() : nullptr);
  // The world system redraws its view after a display change.
  WS_System::GetInstance()->SetViewDirty(true);
  // 1. The scene script again, with the layers' contents carried over.
  if (SceneScriptMan* pScenes = SceneScriptMan::GetInstance()) {
    pScenes->SaveLayers();
    pScenes->Load();
  }
  // The new display's primitive system captures into the new script's
  // scratch pass, as the application's start-up set it up on the first
  // script: without it every capture fails and the HUD draws its plates
  // and labels straight, where it laid them out to be captured.
  if (pRenderManager && pRenderManager->GetSceneScript() &&
      pRenderManager->GetSceneScript()->FindPass("Pass_PrimScratch") &&
      !pRenderManager->GetPrimitiveSystem().GetCapture().IsInitialised())
    pRenderManager->InitialiseCapture();
  GameApp* pApp = GameApp::GetInstance();
  if (!pApp) {
    RebindCameras(pRenderManager ? pRenderManager->GetSceneScript() : nullptr, bound);
    if (m_pfnAfterDisplayReset != nullptr) m_pfnAfterDisplayReset(rCurrent);
    return 0;
  }
  // 2-4. The cameras for the display's size; the main camera keeps where
  //      it was and what it looked at.
  bool bCamera = false;
  XVector3f position{0.0f, 0.0f, 0.0f}, target{0.0f, 0.0f, 0.0f};
  IXCamera* pCamera = pApp->GetCamera();
  if (pCamera && pCamera->GetClass() == &XCamera::c_class) {
    position = pCamera->GetPosition();
    target = pCamera->GetLookAt();
    bCamera = true;
  }
  pApp->SetUpCameras(pApp->GetWidth(), pApp->GetHeight());
  // 3. The anti-aliasing's frame constants and layer cameras.
  if (AntiAliasing* pAA = AntiAliasing::GetInstance()) pAA->Refresh();
  if (bCamera) {
    if (IXCamera* pNewCamera = pApp->GetCamera()) {
      pNewCamera->SetPosition(position);
      pNewCamera->SetLookAt(target);
    }
  }
  // 5. The front end's cameras and GUI areas for the new display.
  if (m_pfnFrontEndCameras != nullptr) m_pfnFrontEndCameras();
  // 6. The deferred side and the post-processing chain are built again for
  //    the display's size.
  CDeferredRenderer* pDeferred = CDeferredRenderer::PeekInstance();
  if (pDeferred && pDeferred->IsEnabled()) {
    pDeferred->RequestRebuild();
    pDeferred->SetScreenSize(rCurrent.iWidth, rCurrent.iHeight, rCurrent.bFullscreen);
  }
  if (PostProcessor* pPost = PostProcessor::PeekInstance(); pPost && pPost->IsEnabled()) {
    pPost->RequestRebuild();
    pPost->SetScreenSize(rCurrent.iWidth, rCurrent.iHeight, rCurrent.bFullscreen);
  }
  // The cameras bound once, at their owners' start, go on.
  m_uCamerasRebound = RebindCameras(pRenderManager ? pRenderManager->GetSceneScript() : nullptr, bound);
  // 7. The new context uploads its proxy textures again.
  XOglContext* pContext = pRenderManager ? pRenderManager->GetContext() : nullptr;
  if (pContext) pContext->InvalidateProxyTextures();
  // 8. The main window minimised, when the game asks for it.
  if (pApp->GetMinimiseOnReset() && m_pfnShowMinimised != nullptr) m_pfnShowMinimised(QebGetMainWindowHandle());
  // 9. The game's shader arguments reach the new context.
  void* pOgl = nullptr;
  if (pContext && SUCCEEDED(pContext->QueryInterface(IID_IXOglRenderContext, &pOgl)) && pOgl) {
    pContext->SetCompilerArguments(pApp->GetCompilerArguments());
    static_cast<IXUnknown*>(pOgl)->Release();
  }
  // 10. The anti-alias mode again.
  if (AntiAliasing* pAA = AntiAliasing::GetInstance()) pAA->SetMode(pApp->GetAntiAliasMode());
  // 11. The held surfaces given to the new context (replacing any of the
  //     same name).
  //     The ambient map's world rectangle with them.
  if (pContext) {
    for (XTextureMap* pSurface : m_apHeld)
      if (pSurface) pContext->AddRenderSurface(pSurface);
    const float* r = m_aHeldAmbientRect;
    if (r[2] > 0.0f && r[3] > 0.0f) pContext->SetAmbientMapRect(r[0], r[1], r[2], r[3]);
  }
  DropHeldSurfaces();
  // 12. A deferred renderer that was off starts on the new context.
  if (!pDeferred || !pDeferred->IsEnabled()) {
    pDeferred = CDeferredRenderer::GetInstance();
    if (pDeferred) {
      pDeferred->Initialise();
      pDeferred->SetContextOption(1);
    }
  }
  // What the reset left, as the frames after it will draw it.
  SceneScript* pScript = pRenderManager ? pRenderManager->GetSceneScript() : nullptr;
  const ScenePass* pAAPass = pScript ? pScript->FindPass("AAPass") : nullptr;
  QebPrintf("OglGameRenderEventHandler: display reset %u done (%d x %d, full screen %u): the scene script loaded "
            "again, %u cameras bound again, the post-processing asked to rebuild, anti-aliasing mode %d applied "
            "again (the FXAA pass %s)\n",
            m_uResets, rCurrent.iWidth, rCurrent.iHeight, static_cast<uint32_t>(rCurrent.bFullscreen),
            m_uCamerasRebound, pApp->GetAntiAliasMode(),
            pAAPass == nullptr ? "missing" : pAAPass->IsEnabled() ? "on" : "off");
  if (m_pfnAfterDisplayReset != nullptr) m_pfnAfterDisplayReset(rCurrent);
  return 0;
}
