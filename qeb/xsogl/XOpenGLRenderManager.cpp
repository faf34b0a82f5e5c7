#include "qeb/xsogl/XOpenGLRenderManager.h"

#include "qeb/xrm/SceneScript.h"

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
  SetSceneScript(nullptr);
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
  m_LayerValues.clear();
  m_PrimitiveSystem.Reset();
  m_ShaderDefines.clear();
  m_ContextCommands.clear();
  m_SceneCommands.clear();
  m_PassRects.clear();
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
  // The frame's primitives are handed to the back-end, which draws nothing
  // in this build; they are spent either way.
  m_PrimitiveSystem.ClearPrimitives();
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

int32_t XOpenGLRenderManager::FindLayerIndex(const char* pszLayer) const {
  if (!pszLayer) return -1;
  for (size_t i = 0; i < m_Layers.size(); ++i)
    if (m_Layers[i].first == pszLayer) return static_cast<int32_t>(i);
  return -1;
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

HRESULT XOpenGLRenderManager::SetLayerValues(const char* pszLayer, int32_t iFirst, int32_t iSecond) {
  if (!pszLayer || !*pszLayer) return E_INVALIDARG;
  for (LayerValues& values : m_LayerValues) {
    if (values.strLayer == pszLayer) {
      values.iFirst = iFirst;
      values.iSecond = iSecond;
      return 0;
    }
  }
  m_LayerValues.push_back({pszLayer, iFirst, iSecond});
  return 0;
}

bool XOpenGLRenderManager::GetLayerValues(const char* pszLayer, int32_t* pFirst, int32_t* pSecond) const {
  if (!pszLayer) return false;
  for (const LayerValues& values : m_LayerValues) {
    if (values.strLayer == pszLayer) {
      if (pFirst) *pFirst = values.iFirst;
      if (pSecond) *pSecond = values.iSecond;
      return true;
    }
  }
  return false;
}

HRESULT XOpenGLRenderManager::SetShaderDefines(const std::vector<std::string>& defines) {
  if (!HasRenderContext()) return E_FAIL;
  m_ShaderDefines = defines;
  return 0;
}

bool XOpenGLRenderManager::SendContextCommand(uint32_t uCommand, const char* pszName) {
  if (!pszName || !*pszName || !HasRenderContext()) return false;
  // The context works the requests off frame by frame; a flood of them
  // between frames must not grow without bound.
  static constexpr size_t kMaxPendingCommands = 1024;
  if (m_ContextCommands.size() >= kMaxPendingCommands) return false;
  m_ContextCommands.emplace_back(uCommand, pszName);
  return true;
}

HRESULT XOpenGLRenderManager::RegisterSceneCommand(const char* pszName, SceneCommand pfnCommand) {
  if (!pszName || !*pszName || !pfnCommand) return E_INVALIDARG;
  for (auto& command : m_SceneCommands) {
    if (command.first == pszName) {
      command.second = pfnCommand;
      return S_FALSE;
    }
  }
  m_SceneCommands.emplace_back(pszName, pfnCommand);
  return 0;
}

HRESULT XOpenGLRenderManager::SetSceneScript(SceneScript* pScript) {
  // Counted through the script's own interface: the script's class lives in
  // the resource layer, above this one.
  IXUnknown* pNew = pScript;
  IXUnknown* pOld = m_pSceneScript;
  if (pNew) pNew->AddRef();
  m_pSceneScript = pScript;
  if (pOld) pOld->Release();
  return 0;
}

bool XOpenGLRenderManager::HasSceneCommand(const char* pszName) const {
  if (!pszName) return false;
  for (const auto& command : m_SceneCommands)
    if (command.first == pszName) return true;
  return false;
}

bool XOpenGLRenderManager::RunSceneCommand(const char* pszName, const char* pszArgument) const {
  if (!pszName) return false;
  for (const auto& command : m_SceneCommands)
    if (command.first == pszName) return command.second(pszArgument);
  return false;
}

bool XOpenGLRenderManager::NotifyContextDisplayChanged() {
  if (!HasRenderContext()) return false;
  ++m_uContextDisplayChanges;
  return true;
}

void XOpenGLRenderManager::SetSceneSize(int32_t iWidth, int32_t iHeight, bool bFullscreen) {
  m_uSceneWidth = static_cast<uint16_t>(std::clamp(iWidth, 0, 65535));
  m_uSceneHeight = static_cast<uint16_t>(std::clamp(iHeight, 0, 65535));
  m_bSceneFullscreen = bFullscreen;
}

HRESULT XOpenGLRenderManager::SetPassRect(const char* pszPass, const PassRect& rect) {
  if (!pszPass || !*pszPass) return E_INVALIDARG;
  for (auto& pass : m_PassRects) {
    if (pass.first == pszPass) {
      pass.second = rect;
      return 0;
    }
  }
  m_PassRects.emplace_back(pszPass, rect);
  return 0;
}

bool XOpenGLRenderManager::GetPassRect(const char* pszPass, PassRect* pRect) const {
  if (!pszPass) return false;
  for (const auto& pass : m_PassRects) {
    if (pass.first == pszPass) {
      if (pRect) *pRect = pass.second;
      return true;
    }
  }
  return false;
}
