#include "qeb/xsogl/XOpenGLRenderManager.h"

#include "qeb/xrm/SceneScript.h"

#include <algorithm>

#include "qeb/xbase/QebPtr.h"
#include "qeb/xbase/XLog.h"
#include "qeb/xs/XDisplayManager.h"
#include "qeb/xs/XImage.h"
#include "qeb/xs/XImageFiles.h"
#include "qeb/xsogl/IXRenderEventHandler.h"
#include "qeb/xsogl/XGLDisplay.h"
#include "qeb/xsogl/XGLWindows.h"
#include "qeb/xsogl/XOglContext.h"
#include "qeb/xsogl/XOglDisplayMode.h"
#include "qeb/xsogl/XOglDrawAction.h"
#include "qeb/xctr/XContainer.h"
#include "qeb/xsogl/XOglScreen.h"
#include "qeb/xsogl/XOglWindow.h"
#include "qeb/xsogl/XSOglUnit.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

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
  ReleaseDisplayObjects();
  for (XContainer* p : m_SceneRoots) p->Release();
  m_SceneRoots.clear();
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
  const HRESULT hr = CreateDisplayObjects(pInit->uWindowId);
  static bool s_bToldOnce = false;
  if (!s_bToldOnce) {
    s_bToldOnce = true;
    if (FAILED(hr)) {
      QebPrintf("XOpenGLRenderManager: no window or render context could be made (0x%08X): nothing is drawn or "
                "captured\n",
                static_cast<uint32_t>(hr));
    } else {
      QebPrintf("XOpenGLRenderManager: least form, its frame draws the scene roots it is given whole through its "
                "draw action, without culling, sorting or the scene script's passes; its render context is on %s "
                "(display %u), and screenshots and captures read it\n",
                m_pWindow->OwnsWindow() ? "an own window" : "the host's game display", m_pWindow->GetDisplayId());
    }
  }
  return hr;
}

int32_t XOpenGLRenderManager::ChooseDisplayMode(const DisplaySettings& rRequested, QebPtr<XOglDisplayMode>* pModes,
                                               uint32_t uCount) {
  int32_t iBest = -1;
  int32_t iBestScore = -1;
  for (uint32_t i = 0; pModes && i < uCount; ++i) {
    XOglDisplayMode* pMode = pModes[i].Get();
    if (!pMode) continue;
    int32_t w = 0, h = 0;
    pMode->GetSize(&w, &h);
    const uint32_t uBits = pMode->GetBitsPerPixel();
    const uint32_t uRate = pMode->GetRefreshRate();
    int32_t iScore = 0;
    if (w == rRequested.iWidth) iScore += 3;
    if (h == rRequested.iHeight) iScore += 3;
    if (uBits >= rRequested.uPixelValueA) iScore += 2;
    if (rRequested.uPixelValueB >= uBits) iScore += 2;
    if (uRate >= rRequested.uRefreshA) iScore += 1;
    if (rRequested.uRefreshB >= uRate) iScore += 1;
    if (iScore > iBestScore) {
      iBestScore = iScore;
      iBest = static_cast<int32_t>(i);
    }
  }
  return iBest;
}

QebPtr<XOglDisplayMode>* XOpenGLRenderManager::GetDisplayModes(uint32_t* puCount) {
  if (puCount) *puCount = 0;
  if (!m_pScreen) return nullptr;
  int32_t iCount = 0;
  QebPtr<XOglDisplayMode>* pModes = m_pScreen->GetDisplayModes(&iCount);
  if (puCount) *puCount = static_cast<uint32_t>(iCount);
  return pModes;
}

HRESULT XOpenGLRenderManager::CreateDisplayObjects(uint32_t uDisplayId) {
  ReleaseDisplayObjects();
  // 1. The screen.
  m_pScreen = new XOglScreen();
  m_pScreen->AddRef();

  // The host's game display, when it registered one, is the external
  // window: by the id given, else by its name.
  XDisplayManager* pDisplays = XDisplayManager::GetInstance();
  XGLDisplay* pHost = nullptr;
  if (pDisplays) {
    if (uDisplayId != 0) pHost = dynamic_cast<XGLDisplay*>(pDisplays->Get(uDisplayId));
    if (!pHost) {
      pHost = dynamic_cast<XGLDisplay*>(pDisplays->FindByName("Game"));
      uDisplayId = pHost ? pHost->GetId() : 0;
    }
    if (pHost && !pHost->GetHWND()) pHost = nullptr;
  }

  // 2. A full-screen mode, only for an own window.
  if (m_Settings.bFullscreen && !pHost) {
    uint32_t uCount = 0;
    QebPtr<XOglDisplayMode>* pModes = GetDisplayModes(&uCount);
    const int32_t iMode = ChooseDisplayMode(m_Settings, pModes, uCount);
    if (iMode >= 0) {
      XOglDisplayMode* pMode = pModes[iMode].Get();
      pMode->GetSize(&m_Settings.iWidth, &m_Settings.iHeight);
      m_Settings.uPixelValueA = m_Settings.uPixelValueB = pMode->GetBitsPerPixel();
      m_Settings.uRefreshA = m_Settings.uRefreshB = pMode->GetRefreshRate();
      m_pScreen->ChangeDisplayMode(pMode);
    }
  }

  // 3-4. The window.
  m_pWindow = new XOglWindow();
  m_pWindow->AddRef();
  HRESULT hr = 0;
  if (pHost) {
    m_pWindow->SetDisplayId(uDisplayId);
    hr = m_pWindow->Attach(m_pScreen, pHost->GetHWND());
  } else {
    int32_t iScreenWidth = 0, iScreenHeight = 0;
    m_pScreen->GetResolution(&iScreenWidth, &iScreenHeight);
    const int32_t x = iScreenWidth / 2 - m_Settings.iWidth / 2 + 10;
    const int32_t y = iScreenHeight / 2 - m_Settings.iHeight / 2;
    hr = m_pWindow->Create(m_pScreen, "Zarns", x, y, m_Settings.iWidth, m_Settings.iHeight, nullptr,
                           m_Settings.bFullscreen, 0, nullptr);
  }
  if (FAILED(hr)) {
    ReleaseDisplayObjects();
    return hr;
  }

  // 5. The render context on the window.
  m_pContext = new XOglContext();
  m_pContext->AddRef();
  hr = m_pContext->Initialise(m_pWindow);
  if (FAILED(hr)) {
    ReleaseDisplayObjects();
    return hr;
  }
  m_pContext->SetViewport(0, 0, m_Settings.iWidth, m_Settings.iHeight);
  // 6. The draw action on the context.
  if (IXUnknown* pAction = XOglDrawAction::c_class.CreateInstance()) {
    pAction->AddRef();
    m_pDrawAction = static_cast<XOglDrawAction*>(static_cast<IXAction*>(pAction));
    m_pDrawAction->SetRenderContext(m_pContext);
    m_pDrawAction->SetScreenSize(m_Settings.iWidth, m_Settings.iHeight);
    m_pContext->AttachDrawAction(pAction);
  }
  // The frame begins the display again; between frames none is current, so
  // the host's own drawing can begin it.
  m_pContext->End();

  // 7-8. The swap interval, and the settings become current.
  if (XGLWindows* pGl = XGLWindows::PeekInstance()) pGl->SwapInterval(static_cast<int32_t>(m_Settings.uVerticalSync));
  m_CurrentSettings = m_Settings;
  return 0;
}

void XOpenGLRenderManager::ReleaseDisplayObjects() {
  if (m_pScreen && m_CurrentSettings.bFullscreen && m_pWindow && m_pWindow->OwnsWindow()) m_pScreen->RestoreDisplayMode();
  if (m_pContext) m_pContext->AttachDrawAction(nullptr);
  if (m_pDrawAction) m_pDrawAction->Release();
  m_pDrawAction = nullptr;
  // The context first: it lets go of what it made on the window's driver.
  if (m_pContext) m_pContext->Release();
  if (m_pWindow) m_pWindow->Release();
  if (m_pScreen) m_pScreen->Release();
  m_pContext = nullptr;
  m_pWindow = nullptr;
  m_pScreen = nullptr;
}

HRESULT XOpenGLRenderManager::ApplyDisplayMode(const DisplaySettings* pSettings) {
  if (!pSettings) return E_POINTER;
  if (pSettings->uVerticalSync != m_CurrentSettings.uVerticalSync) {
    if (XGLWindows* pGl = XGLWindows::PeekInstance()) pGl->SwapInterval(static_cast<int32_t>(pSettings->uVerticalSync));
    ++m_uSwapIntervalChanges;
  }
  m_CurrentSettings = *pSettings;
  return 0;
}

HRESULT XOpenGLRenderManager::SaveScreenshot(const char* pszName, IXStorage* pStorage) {
  return m_pContext ? m_pContext->SaveScreenshot(pszName, pStorage) : E_FAIL;
}

XImage* XOpenGLRenderManager::CaptureScreen(XImage** ppOut) {
  if (ppOut) *ppOut = nullptr;
  int32_t iWidth = 0, iHeight = 0;
  if (!m_pWindow || FAILED(m_pWindow->GetSize(&iWidth, &iHeight))) return nullptr;
  XImage* pImage = XImage::Create();
  if (!pImage) return nullptr;
  if (FAILED(m_pWindow->ReadPixels(0, 0, iWidth, iHeight, pImage))) {
    pImage->Release();
    return nullptr;
  }
  if (ppOut) *ppOut = pImage;
  return pImage;
}

HRESULT XOpenGLRenderManager::CaptureScreenPng(void** ppData, int32_t* pSize) {
  if (ppData) *ppData = nullptr;
  if (pSize) *pSize = 0;
  if (!ppData || !pSize) return E_POINTER;
  XImage* pImage = CaptureScreen(nullptr);
  if (!pImage) return E_FAIL;
  uint8_t* pBlock = nullptr;
  uint32_t uBytes = 0;
  const HRESULT hr = WritePNGToMemory(pImage, &pBlock, &uBytes);
  pImage->Release();
  if (FAILED(hr)) return hr;
  *ppData = pBlock;
  *pSize = static_cast<int32_t>(uBytes);
  return 0;
}

HRESULT XOpenGLRenderManager::LoadPngImage(XImage* pImage, const void* pData, int32_t iSize) {
  if (iSize <= 0) return E_FAIL;
  return ReadPNGFromMemory(pImage, static_cast<const uint8_t*>(pData), static_cast<uint32_t>(iSize));
}

HRESULT XOpenGLRenderManager::ReadScreenPixels(void* pBuffer, int32_t iWidth, int32_t iHeight) {
  return m_pContext ? m_pContext->ReadTargetPixels(pBuffer, iWidth, iHeight) : E_FAIL;
}

HRESULT XOpenGLRenderManager::Shutdown() {
  ReleaseDisplayObjects();
  for (XContainer* p : m_SceneRoots) p->Release();
  m_SceneRoots.clear();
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

HRESULT XOpenGLRenderManager::Render(float fStep, int32_t, int32_t) {
  const std::vector<IXRenderEventHandler*> handlers(m_Handlers);
  for (IXRenderEventHandler* p : handlers) p->OnBeginFrame();
  ++m_uFrames;
  if (std::isfinite(fStep) && fStep > 0.0f) m_fTime += fStep;
  if (m_pDrawAction && m_pContext && !m_SceneRoots.empty() && SUCCEEDED(m_pContext->Begin())) {
    // The frame's time and no lights or shadow matrix left from the last one.
    m_pDrawAction->SetTime(m_fTime);
    m_pDrawAction->SetLightRecords(nullptr);
    m_pDrawAction->SetShadowMatrix(XMatrix4f::c_Identity, XMatrix4f::c_Identity, false);
    ClearFrame();
    for (XContainer* pRoot : std::vector<XContainer*>(m_SceneRoots)) {
      m_pDrawAction->Apply(pRoot);
      ++m_uDraws;
    }
    m_pContext->End();
  }
  // The frame's primitives are handed to the back-end, which draws nothing
  // in this build; they are spent either way.
  m_PrimitiveSystem.ClearPrimitives();
  for (IXRenderEventHandler* p : handlers) p->OnEndFrame();
  return 0;
}

void XOpenGLRenderManager::SetFrameClear(const float* pColour, bool bDepth) {
  m_bFrameClear = pColour != nullptr;
  for (int i = 0; i < 4; ++i) m_aFrameClearColour[i] = pColour ? pColour[i] : 0.0f;
  m_bFrameClearDepth = bDepth;
}

void XOpenGLRenderManager::ClearFrame() {
  XGLWindows* gl = XGLWindows::GetInstance();
  if (!m_bFrameClear || !gl->IsInitialised()) return;
  const float* c = m_aFrameClearColour;
  gl->ClearColor(c[0], c[1], c[2], c[3]);
  gl->DepthMask(1);
  gl->Clear(XGL_COLOR_BUFFER_BIT | (m_bFrameClearDepth ? XGL_DEPTH_BUFFER_BIT : 0u));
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

HRESULT XOpenGLRenderManager::AddSceneRoot(XContainer* pRoot) {
  if (!pRoot) return E_POINTER;
  if (std::find(m_SceneRoots.begin(), m_SceneRoots.end(), pRoot) != m_SceneRoots.end()) return S_FALSE;
  pRoot->AddRef();
  m_SceneRoots.push_back(pRoot);
  return 0;
}

HRESULT XOpenGLRenderManager::RemoveSceneRoot(XContainer* pRoot) {
  auto it = std::find(m_SceneRoots.begin(), m_SceneRoots.end(), pRoot);
  if (it == m_SceneRoots.end()) return E_FAIL;
  m_SceneRoots.erase(it);
  pRoot->Release();
  return 0;
}
