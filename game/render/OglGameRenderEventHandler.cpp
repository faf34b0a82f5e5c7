#include "game/render/OglGameRenderEventHandler.h"

#include "common/worldsystem/WS_System.h"
#include "game/app/GameApp.h"
#include "game/render/SceneScriptMan.h"
#include "qeb/xs/XCamera.h"
#include "qeb/xsogl/XOpenGLRenderManager.h"

OglGameRenderEventHandler::~OglGameRenderEventHandler() { Shutdown(); }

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
  return 0;
}
