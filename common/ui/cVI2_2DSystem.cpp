#include "common/ui/cVI2_2DSystem.h"

#include "qeb/xbase/QebAssert.h"
#include "qeb/xs/XCamera.h"
#include "qeb/xsogl/XOpenGLRenderManager.h"

namespace {
cVI2_2DSystem* s_pInstance = nullptr;
}

cVI2_2DSystem* cVI2_2DSystem::GetInstance() { return s_pInstance; }

bool cVI2_2DSystem::Initialise(const std::vector<Registrar>& callbackRegistrars,
                               const std::vector<Registrar>& dataRegistrars, bool bEditor,
                               TextCallback pfnText, SceneLoadHook pfnSceneLoad) {
  if (s_pInstance) return true;
  IXUnknown* pObject = XCamera::c_class.CreateInstance();
  if (!pObject) return false;
  auto* pSystem = new cVI2_2DSystem();
  pSystem->m_pCamera = static_cast<XCamera*>(static_cast<IXCamera*>(pObject));
  pSystem->m_pCamera->AddRef();
  // The UI canvas: 1920 wide, y down from the top left corner.
  pSystem->m_pCamera->SetProjection(0.0f, kCanvasWidth, -1080.0f, 0.0f, -1.0f, 1.0f, true);
  pSystem->m_bEditor = bEditor;
  pSystem->m_pfnText = pfnText;
  pSystem->m_pfnSceneLoad = pfnSceneLoad;
  for (Registrar pfn : callbackRegistrars)
    if (pfn) pfn();
  for (Registrar pfn : dataRegistrars)
    if (pfn) pfn();
  s_pInstance = pSystem;
  return true;
}

void cVI2_2DSystem::Destroy() {
  delete s_pInstance;
  s_pInstance = nullptr;
}

cVI2_2DSystem::~cVI2_2DSystem() {
  if (m_pCamera) m_pCamera->Release();
}

bool cVI2_2DSystem::SetUpUIPasses(const char* const* ppLayers, uint32_t uCount,
                                  XOpenGLRenderManager* pRenderManager) {
  if (!pRenderManager || (!ppLayers && uCount)) return false;
  for (uint32_t i = 0; i < uCount; ++i) {
    const HRESULT hr = pRenderManager->SetLayerCamera(
        ppLayers[i], static_cast<IXUnknown*>(static_cast<IXCamera*>(m_pCamera)));
    QEB_ASSERT(SUCCEEDED(hr) && "pLayer");
    if (FAILED(hr)) return false;
    m_Passes.emplace_back(ppLayers[i]);
  }
  return true;
}

void cVI2_2DSystem::LogicUpdate(float, float, int32_t) { ++m_uLogicUpdates; }
void cVI2_2DSystem::GraphicalUpdate(float, float, int32_t) { ++m_uGraphicalUpdates; }
