/*
 * Drives an application's frames: elapsed time becomes a step, the step drives the update, then a
 * waiting display request is served and the frame is drawn. Messages and display requests only set
 * flags and fields, which Tick and the run loop act on later. A render manager must come from Init
 * or CreateRenderManager before PrepareRun, which starts it. The resource manager's lock surrounds
 * the full-screen switch and is held after Run ends until Shutdown or the destructor gives it
 * back.
 */
#include "qeb/qebhelp/Qeb3dAppBase.h"

#include <algorithm>

#include "qeb/qebhelp/FrameRateMeter.h"
#include "qeb/qebhelp/QebHelpUnit.h"
#include "qeb/xapp/Message.h"
#include "qeb/xapp/TaskManager.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/XFrameProfiler.h"
#include "qeb/xbase/QebTimer.h"
#include "qeb/xbase/Qebmo.h"
#include "qeb/xbase/XTThreadPoolLocal.h"
#include "qeb/xbase/XTThreadPoolManager.h"
#include "qeb/xrm/XGraphicalResourceManager.h"
#include "qeb/xs/XCamera.h"
#include "qeb/xs/XResourceManager.h"
#include "qeb/xsogl/XOpenGLRenderManager.h"
#include "sys/base/SysThread.h"

namespace QebHelp {

static const QebClassInfo s_Qeb3dAppBaseInfo = {
    "Qeb3dAppBase", 0, sizeof(Qeb3dAppBase), nullptr, &g_QebHelpUnit, 0, 0, 0, nullptr, nullptr};
QebClass Qeb3dAppBase::c_class(&s_Qeb3dAppBaseInfo, &QebAppBase::c_class, nullptr, kCategoryObject, nullptr);

namespace {

// Asks the object system only while the static pointer is unset, then reads that pointer again, so
// the answer can still be null.
XResourceManager* ResourceManager() {
  if (!XResourceManager::c_pTheInstance) {
    if (Qebmo* pQebmo = Qebmo::GetInstance()) pQebmo->GetObject(CLSID_XResourceManager);
  }
  return XResourceManager::c_pTheInstance;
}

}  // namespace

void LockResourceManager() {
  if (XResourceManager* p = ResourceManager()) p->UnlockGraphicalResources();  // takes the lock: resource work may run
}

void UnlockResourceManager() {
  if (XResourceManager* p = XResourceManager::c_pTheInstance) p->LockGraphicalResources();  // gives the lock back
}

Qeb3dAppBase::Qeb3dAppBase() : m_RenderTask(this) {
  m_pFrameProfiler = new XFrameProfiler;
  m_pFrameProfiler->EnableProfiling(false);
}

Qeb3dAppBase::~Qeb3dAppBase() {
  delete m_pFrameProfiler;
  m_pFrameProfiler = nullptr;
  // Clearing the flag along with the unlock keeps the lock from being given back twice: after
  // Shutdown this branch is skipped.
  if (m_bHoldsRunLock) {
    m_bHoldsRunLock = false;
    UnlockResourceManager();
  }
  // The engine's thread pools go with the application.
  XTThreadPoolManager::Release();
  m_pRenderMgr.Release();
  m_pCamera.Release();
}

HRESULT Qeb3dAppBase::OnMessage(Message* pMsg) {
  if (!pMsg) return 1;
  switch (pMsg->GetType()) {
    case kMsgWindowClosed:
    case kMsgAltF4:
      m_bRunning = false;
      return 0;
    case kMsgAppWindowed:
      m_bFullscreen = false;
      return 1;
    case kMsgAppFullScreen:
      m_bFullscreen = true;
      return 1;
    // The full-screen field is left alone here because Tick flips it when it serves the request;
    // flipping it twice would cancel out.
    case kMsgAltEnter:
      m_bToggleFullscreenRequest = true;
      return 1;
    default:
      return 1;
  }
}

float Qeb3dAppBase::SetTimeScale(float fScale) {
  const float fPrevious = m_fTimeScale;
  m_fTimeScale = fScale;
  return fPrevious;
}

HRESULT Qeb3dAppBase::RequestQuit() {
  m_bRunning = false;
  return 0;
}

HRESULT Qeb3dAppBase::Run() {
  PrepareRun();
  while (m_bRunning) Step();
  // The run ends with the resource manager locked: no resource work follows.
  if (!m_bHoldsRunLock) {
    LockResourceManager();
    // Taking the lock does nothing when no manager could be had, so the flag follows the pointer
    // and records only a lock that was really asked for.
    m_bHoldsRunLock = XResourceManager::c_pTheInstance != nullptr;
  }
  return 0;
}

HRESULT Qeb3dAppBase::Init(const DefaultQebAppInit_t& rInit) {
  XOpenGLRenderManager* pRenderManager = rInit.renderInit.m_pRenderManager;
  QEB_ASSERT(rInit.renderInit.m_pRenderManager != NULL && "You Must Create your own Render Manager with QT");
  m_pRenderMgr = pRenderManager;

  m_pCamera = nullptr;
  if (IXUnknown* pObject = QebCreateObject(CLSID_XCamera)) {
    // This temporary reference holds the object across the query; Attach takes over the one
    // QueryInterface hands out, so the release below leaves m_pCamera's own.
    pObject->AddRef();
    void* pOut = nullptr;
    if (SUCCEEDED(pObject->QueryInterface(IID_IXCamera, &pOut))) m_pCamera.Attach(static_cast<IXCamera*>(pOut));
    pObject->Release();
  }
  QEB_ASSERT(m_pCamera != 0);
  if (m_pCamera) {
    m_pCamera->SetPosition(XVector3f{7.0f, 10.0f, 4.0f});
    m_pCamera->SetLookAt(XVector3f{0.0f, 0.0f, 0.0f});
    m_pCamera->SetUpVector(XVector3f{0.0f, 1.0f, 0.0f});
    m_pCamera->SetFrustum(XCameraFrustum{-0.64f, 0.64f, -0.48f, 0.48f, 1.0f, 1000.0f, false});
  }
  return 0;
}

HRESULT Qeb3dAppBase::Shutdown() {
  if (m_pRenderMgr) m_pRenderMgr->Shutdown();
  m_pRenderMgr.Release();
  if (m_bHoldsRunLock) {
    m_bHoldsRunLock = false;
    UnlockResourceManager();
  }
  return 0;
}

HRESULT Qeb3dAppBase::RequestDisplayReset() {
  m_bDisplayResetRequest = true;
  return 0;
}

void Qeb3dAppBase::PrepareRun() {
  PrepareRenderManager();
  // The clocks are read after the render manager's start, so its start-up time does not count
  // towards the first frame.
  const float fNow = QebGetTimeSeconds();
  FrameRateMeter::GetInstance().Restart(fNow);
  m_fLastFrameTime = QebGetTimeSeconds();
}

bool Qeb3dAppBase::Step() {
  if (!m_bRunning) return false;
  // Read before Tick, so the time Tick takes falls into the next frame's elapsed time; the meter
  // is fed this same reading.
  const float fNow = QebGetTimeSeconds();
  const float fElapsed = fNow - m_fLastFrameTime;
  m_fLastFrameTime = fNow;
  if (m_bRunning) Tick(fElapsed);
  FrameRateMeter::GetInstance().Feed(fNow);
  return m_bRunning;
}

// The order decides the result. An elapsed 0.4 s is cut to 0.15 and at scale 0.5 gives 0.075,
// while a fixed step replaces the cut value and is scaled without that limit. A scale of 0 gives
// 0.001; the pause test comes last so that its 0 is not raised to 0.001 too.
float Qeb3dAppBase::ComputeStep(float fElapsed) const {
  float fStep = std::min(fElapsed, kMaxFrameStep);
  if (IsFixedStepEnabled()) fStep = m_fFixedStep;
  fStep = m_fTimeScale * fStep;
  if (fStep == 0.0f) fStep = kZeroScaleStep;
  if (TaskManager* pManager = TaskManager::GetInstance(); pManager && pManager->IsPaused()) fStep = 0.0f;
  return fStep;
}

HRESULT Qeb3dAppBase::Tick(float fElapsed) {
  ++m_uFrameCount;
  const float fStep = ComputeStep(fElapsed);

  // Display requests are served inside this branch, so they stay pending while updates are off.
  // One not reached keeps its flag: a toggle and a new mode asked for together take two frames,
  // the toggle first.
  if (m_bUpdateEnabled && m_bRunning) {
    const uint64_t t0 = QebGetTicks();
    Update(fStep);
    const uint64_t t1 = QebGetTicks();
    m_uLastUpdateTime = QebTicksToMicroseconds(t1 - t0);
    OnPostUpdate();

    // Display requests: only the first that applies, one per frame.
    if (m_bToggleFullscreenRequest) {
      m_bFullscreen = !m_bFullscreen;
      LockResourceManager();
      if (m_pRenderMgr) m_pRenderMgr->SetFullScreen(m_bFullscreen ? 1 : 0);
      UnlockResourceManager();
      m_bToggleFullscreenRequest = false;
    } else if (m_bDisplayModeRequest) {
      QEB_ASSERT(m_pRenderMgr);
      if (m_pRenderMgr) {
        // Copied before anything is applied, since the comparisons below need the old settings;
        // the record starts from the copy, so fields not assigned here keep their values.
        const XDisplaySettings current = *m_pRenderMgr->GetCurrentSettings();
        XDisplaySettings record = current;
        record.iWidth = m_iWidth;
        record.iHeight = m_iHeight;
        record.bFullscreen = m_bFullscreen ? 1 : 0;
        record.uFlagA = m_uDisplayFlagA;
        record.uFlagB = m_uDisplayFlagB;
        record.uPixelValueA = m_uPixelValueA;
        record.uPixelValueB = m_uPixelValueB;
        record.uRefreshA = m_uRefreshA;
        record.uRefreshB = m_uRefreshB;
        record.uVerticalSync = m_uVerticalSync;
        FitDisplayRequest(record, current);
        // FitDisplayRequest may have altered the size, so the fields take the final one and a
        // later BuildDisplaySettings asks for the same.
        m_iWidth = record.iWidth;
        m_iHeight = record.iHeight;
        // Going from 800x600 to 1280x720 resets the display and calls the hook; switching full
        // screen at an unchanged size calls the hook without the reset; a change of refresh or
        // vertical sync alone is applied with neither.
        const bool bChanged = record.iWidth != current.iWidth || record.iHeight != current.iHeight ||
                              (record.bFullscreen != 0) != (current.bFullscreen != 0);
        // Requested and applied alike, so that a later display creation
        // (a full-screen switch) is made with the same mode.
        m_pRenderMgr->SetDisplayMode(&record);
        m_pRenderMgr->ApplyDisplayMode(&record);
        // A new size keeps the display but not what was made for the old
        // one: the display's reset makes it again for the new size, as a
        // full-screen switch's new display does.
        if (record.iWidth != current.iWidth || record.iHeight != current.iHeight) m_pRenderMgr->ResetDisplay();
        if (bChanged) OnDisplaySettingsChanged(record);
      }
      m_bDisplayModeRequest = false;
    } else if (m_bDisplayResetRequest) {
      if (m_pRenderMgr) m_pRenderMgr->ResetDisplay();
      m_bDisplayResetRequest = false;
    }
  }

  // Runs even when updates are off: the graphical pool is waited for before the render hooks and
  // the drawing start.
  if (XTThreadPoolLocal* pPool = XTThreadPoolManager::GetInstance()->GetPool(XTThreadPoolManager::kGraphical))
    pPool->Wait();

  if (m_bRenderEnabled) {
    OnPreRender();
    // With external rendering nothing is drawn here; the loading-progress hook, if one is set, is
    // called instead, still between the two render hooks.
    if (!m_bExternalRender) {
      if (m_pRenderMgr) m_pRenderMgr->Render(fStep, -1, -1);
    } else if (XGraphicalResourceManager* pGrm = QebGetGraphicalResourceManager()) {
      if (XLoadingProgressHook pfnHook = pGrm->GetProgressCallback()) pfnHook(pGrm->GetProgressContext(), 0, 0);
    }
    OnPostRender();
  }
  return 0;
}

// Other code may have changed the mode since the last frame, so an override has to call this one
// to keep the check.
HRESULT Qeb3dAppBase::Update(float) {
  // Logic runs with round-to-nearest; the low-power display time-out of the
  // original has no counterpart here.
  if (!sys::IsFloatRoundToNearest()) sys::SetFloatRoundToNearest();
  return 0;
}

HRESULT Qeb3dAppBase::PrepareRenderManager() { return m_pRenderMgr ? m_pRenderMgr->Start() : E_FAIL; }

HRESULT Qeb3dAppBase::OnDisplaySettingsChanged(const XDisplaySettings&) { return 0; }

// Nothing is applied until Tick serves the request. Refresh and pixel value are kept in 8 bits, so
// they must lie in 0 to 255: 300 would be stored as 44.
void Qeb3dAppBase::SetDisplaySettings(int iWidth, int iHeight, int iRefresh, int iPixelValue, bool bFullscreen,
                                      int iVSync) {
  m_iWidth = iWidth;
  m_iHeight = iHeight;
  m_uRefreshA = m_uRefreshB = static_cast<uint8_t>(iRefresh);
  m_uPixelValueA = m_uPixelValueB = static_cast<uint8_t>(iPixelValue);
  m_bFullscreen = bFullscreen;
  m_uVerticalSync = static_cast<uint32_t>(iVSync);
  m_bDisplayModeRequest = true;
}

XDisplaySettings Qeb3dAppBase::BuildDisplaySettings() const {
  XDisplaySettings record;
  record.iWidth = m_iWidth;
  record.iHeight = m_iHeight;
  record.uRefreshA = m_uRefreshA;
  record.uRefreshB = m_uRefreshB;
  record.uPixelValueA = m_uPixelValueA;
  record.uPixelValueB = m_uPixelValueB;
  record.uVerticalSync = m_uVerticalSync;
  record.bFullscreen = m_bFullscreen ? 1 : 0;
  record.uFlagA = m_uDisplayFlagA;
  record.uFlagB = m_uDisplayFlagB;
  return record;
}

HRESULT Qeb3dAppBase::SetLayerCamera(const char* pszLayer, IXCamera* pCamera) {
  return m_pRenderMgr ? m_pRenderMgr->SetLayerCamera(pszLayer, pCamera) : E_FAIL;
}

IXCamera* Qeb3dAppBase::GetLayerCamera(const char* pszLayer) const {
  return m_pRenderMgr ? m_pRenderMgr->GetLayerCamera<IXCamera>(pszLayer) : nullptr;
}

HRESULT Qeb3dAppBase::RebuildScene() { return m_pRenderMgr ? m_pRenderMgr->RebuildScene() : E_FAIL; }

HRESULT Qeb3dAppBase::SaveScreenshot(const char* pszName, IXStorage* pStorage) {
  return m_pRenderMgr ? m_pRenderMgr->SaveScreenshot(pszName, pStorage) : E_FAIL;
}

XImage* Qeb3dAppBase::CaptureScreen(XImage** ppOut) {
  if (m_pRenderMgr) return m_pRenderMgr->CaptureScreen(ppOut);
  if (ppOut) *ppOut = nullptr;
  return nullptr;
}

HRESULT Qeb3dAppBase::CaptureScreenPng(void** ppData, int32_t* pSize) {
  if (m_pRenderMgr) return m_pRenderMgr->CaptureScreenPng(ppData, pSize);
  if (ppData) *ppData = nullptr;
  if (pSize) *pSize = 0;
  return E_FAIL;
}

HRESULT Qeb3dAppBase::LoadObjectFile(const char* pszFileName, IXUnknown** ppOut) {
  if (!ppOut) return E_POINTER;
  *ppOut = nullptr;
  // pObj holds the load's reference and drops it on every way out, while the caller's comes from
  // QueryInterface. The out pointer stays null until the last step, so a failure hands out
  // nothing.
  QebPtr<IXUnknown> pObj;
  const HRESULT hr = QebLoadObject(pszFileName, pObj.GetAddressOf(), nullptr);
  if (FAILED(hr)) return hr;
  QEB_ASSERT(pObj != 0);
  if (!pObj) return E_FAIL;
  void* pOut = nullptr;
  if (FAILED(pObj->QueryInterface(IID_IXLoadedObject, &pOut))) return E_FAIL;
  *ppOut = static_cast<IXUnknown*>(pOut);
  return 0;
}

HRESULT Qeb3dAppBase::CreateRenderManager() {
  switch (m_uRenderManagerKind) {
    case kRenderManagerOpenGL: {
      // An earlier manager is let go first, so a failed creation ends at the null test below
      // instead of going on with the old one.
      m_pRenderMgr = nullptr;
      if (IXUnknown* pObject = QebCreateObject(CLSID_XOpenGLRenderManager))
        m_pRenderMgr = static_cast<XOpenGLRenderManager*>(static_cast<IXRenderManager*>(pObject));
      break;
    }
    case 1:
    case 7:
      QEB_ASSERT(false);
      break;
    default:
      QEB_ASSERT(false && "unknown render manager kind");
      break;
  }
  if (!m_pRenderMgr) return E_FAIL;
  const XDisplaySettings record = BuildDisplaySettings();
  return m_pRenderMgr->SetDisplayMode(&record);
}

}  // namespace QebHelp
