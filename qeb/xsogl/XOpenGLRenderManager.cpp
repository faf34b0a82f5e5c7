#include "qeb/xsogl/XOpenGLRenderManager.h"

#include <algorithm>

#include "qeb/xsogl/IXRenderEventHandler.h"
#include "qeb/xsogl/XSOglUnit.h"

static const QebClassInfo s_XOpenGLRenderManagerInfo = {"XOpenGLRenderManager",
                                                        0,
                                                        sizeof(XOpenGLRenderManager),
                                                        &CLSID_XOpenGLRenderManager,
                                                        &g_XRenderUnit,
                                                        0,
                                                        0,
                                                        0,
                                                        nullptr,
                                                        nullptr};
QebSingletonClass XOpenGLRenderManager::c_class(&s_XOpenGLRenderManagerInfo, &XOpenGLRenderManager::c_class,
                                                &QebSingleton<XOpenGLRenderManager>::CreateSingleton,
                                                kCategorySingleton, nullptr);

XOpenGLRenderManager* QebGetOpenGLRenderManager() { return XOpenGLRenderManager::c_pTheInstance; }

XOpenGLRenderManager::~XOpenGLRenderManager() {
  ClearLayers();
  std::vector<IXRenderEventHandler*> handlers;
  handlers.swap(m_Handlers);
  for (IXRenderEventHandler* p : handlers) p->Release();
}

HRESULT XOpenGLRenderManager::Initialise(const XRenderInit* pInit, const uint16_t* pValue, const uint8_t* pFlag) {
  if (!pInit) return E_POINTER;
  m_Init = *pInit;
  m_uInitValue = pValue ? *pValue : 0;
  m_uInitFlag = pFlag ? *pFlag : 0;
  m_bInitialised = true;
  return 0;
}

HRESULT XOpenGLRenderManager::Shutdown() {
  ClearLayers();
  m_bInitialised = false;
  m_bStarted = false;
  return 0;
}

HRESULT XOpenGLRenderManager::ResetDisplay() {
  ++m_uResets;
  for (IXRenderEventHandler* p : std::vector<IXRenderEventHandler*>(m_Handlers)) p->OnDisplayReset();
  return 0;
}

HRESULT XOpenGLRenderManager::SetFullscreen(bool bFullscreen) {
  m_Settings.bFullscreen = bFullscreen ? 1 : 0;
  return 0;
}

HRESULT XOpenGLRenderManager::Render(float, int32_t, int32_t) {
  const std::vector<IXRenderEventHandler*> handlers(m_Handlers);
  for (IXRenderEventHandler* p : handlers) p->OnBeginFrame();
  ++m_uFrames;
  for (IXRenderEventHandler* p : handlers) p->OnEndFrame();
  return 0;
}

HRESULT XOpenGLRenderManager::InitialiseDisplay(const DisplaySettings* pSettings) {
  if (!pSettings) return E_POINTER;
  m_Settings = *pSettings;
  return 0;
}

HRESULT XOpenGLRenderManager::SetDisplaySettings(const DisplaySettings* pSettings) {
  if (!pSettings) return E_POINTER;
  m_Settings = *pSettings;
  return 0;
}

HRESULT XOpenGLRenderManager::Start() {
  m_bStarted = true;
  return 0;
}

HRESULT XOpenGLRenderManager::SetRenderFlag(bool bFlag) {
  m_uFlags = bFlag ? (m_uFlags | 1u) : (m_uFlags & ~1u);
  return 0;
}

HRESULT XOpenGLRenderManager::AddRenderEventHandler(IXRenderEventHandler* pHandler) {
  if (!pHandler) return E_POINTER;
  if (std::find(m_Handlers.begin(), m_Handlers.end(), pHandler) != m_Handlers.end()) return S_FALSE;
  pHandler->AddRef();
  m_Handlers.push_back(pHandler);
  return 0;
}

HRESULT XOpenGLRenderManager::RemoveRenderEventHandler(IXRenderEventHandler* pHandler) {
  auto it = std::find(m_Handlers.begin(), m_Handlers.end(), pHandler);
  if (it == m_Handlers.end()) return E_FAIL;
  m_Handlers.erase(it);
  pHandler->Release();
  return 0;
}

HRESULT XOpenGLRenderManager::SetLayerCamera(const char* pszLayer, IXUnknown* pCamera) {
  if (!pszLayer || !*pszLayer) return E_INVALIDARG;
  if (m_LayerBindLog.size() < 4096) m_LayerBindLog.emplace_back(pszLayer);
  if (pCamera) pCamera->AddRef();
  for (auto& layer : m_Layers) {
    if (layer.first == pszLayer) {
      if (layer.second) layer.second->Release();
      layer.second = pCamera;
      return 0;
    }
  }
  m_Layers.emplace_back(pszLayer, pCamera);
  return 0;
}

IXUnknown* XOpenGLRenderManager::FindLayerCamera(const char* pszLayer) const {
  if (!pszLayer) return nullptr;
  for (const auto& layer : m_Layers)
    if (layer.first == pszLayer) return layer.second;
  return nullptr;
}

void XOpenGLRenderManager::ClearLayers() {
  std::vector<std::pair<std::string, IXUnknown*>> layers;
  layers.swap(m_Layers);
  for (auto& layer : layers)
    if (layer.second) layer.second->Release();
  m_LayerBindLog.clear();
}
