#include "game/render/OglGameRenderEventHandler.h"

#include "common/worldsystem/WS_System.h"
#include "game/app/GameApp.h"
#include "game/render/SceneScriptMan.h"
#include "qeb/xs/XCamera.h"
#include "qeb/xs/XImage.h"
#include "qeb/xs/XTextureStage.h"
#include "qeb/xsogl/XOglContext.h"
#include "qeb/xsogl/XOpenGLRenderManager.h"

const char* const OglGameRenderEventHandler::kKeptSurfaces[kKeptSurfaceCount] = {"AmbientMap", "SheepProxy",
                                                                                  "DRS_FullSurfaceColor"};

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

HRESULT OglGameRenderEventHandler::OnDisplayChanging(const DisplaySettings&) {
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
  return 0;
}

HRESULT OglGameRenderEventHandler::QueryInterface(const GUID&, void** ppOut) {
  if (ppOut) *ppOut = nullptr;
  return E_NOTIMPL;
}

uint32_t OglGameRenderEventHandler::Release() {
  const uint32_t uLeft = --m_uRefs;
  if (uLeft == 0) delete this;
  return uLeft;
}

HRESULT OglGameRenderEventHandler::Register() {
  XOpenGLRenderManager* pRenderManager = QebGetOpenGLRenderManager();
  return pRenderManager ? pRenderManager->AddRenderEventHandler(this) : E_FAIL;
}

HRESULT OglGameRenderEventHandler::Shutdown() {
  XOpenGLRenderManager* pRenderManager = QebGetOpenGLRenderManager();
  return pRenderManager ? pRenderManager->RemoveRenderEventHandler(this) : E_FAIL;
}

HRESULT OglGameRenderEventHandler::OnDisplayReset() {
  ++m_uResets;
  // The world system redraws its view after a display change.
  WS_System::GetInstance()->SetViewDirty(true);
  // 1. The scene script again, with the layers' contents carried over.
  if (SceneScriptMan* pScenes = SceneScriptMan::GetInstance()) {
    pScenes->SaveLayers();
    pScenes->Load();
  }
  GameApp* pApp = GameApp::GetInstance();
  if (!pApp) return 0;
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
  if (bCamera) {
    if (IXCamera* pNewCamera = pApp->GetCamera()) {
      pNewCamera->SetPosition(position);
      pNewCamera->SetLookAt(target);
    }
  }
  // 5. The front end's cameras and GUI areas for the new display.
  if (m_pfnFrontEndCameras != nullptr) m_pfnFrontEndCameras();
  // The new context: proxy textures uploaded again, the held surfaces
  // given to it (replacing any of the same name).
  XOpenGLRenderManager* pRenderManager = QebGetOpenGLRenderManager();
  if (XOglContext* pContext = pRenderManager ? pRenderManager->GetContext() : nullptr) {
    pContext->InvalidateProxyTextures();
    for (XTextureMap* pSurface : m_apHeld)
      if (pSurface) pContext->AddRenderSurface(pSurface);
  }
  DropHeldSurfaces();
  return 0;
}
