/*
 * Draws a scene script's frames through OpenGL. Render is the frame's entry: it culls the script's
 * layers into sorted bins, then walks the passes in script order, binding each one's target,
 * setting its viewport and clear, and sending out bins, primitives and callbacks layer by layer.
 * In the shared cull action layer i owns bins 2i and 2i+1, and scene flags pick the bins that the
 * next DrawCulled sends, so a change of draw state has to be preceded by a DrawCulled.
 * CreateDisplayObjects builds screen, window, context and draw action in that order and
 * ReleaseDisplayObjects takes them down; start, shutdown and full-screen switches go through these
 * two. RenderPassNow and the capture pass of an unseen frame reuse the per-layer code for a single
 * pass, after culling that pass alone.
 */
#include "qeb/xsogl/XOpenGLRenderManager.h"

#include "qeb/xrm/SceneScript.h"

#include <algorithm>
#include <cstring>

#include "qeb/xbase/QebPtr.h"
#include "qeb/xbase/QebTimer.h"
#include "qeb/xbase/Qebmo.h"
#include "qeb/xbase/XLog.h"
#include "qeb/xbase/QebSystemReport.h"
#include "qeb/xs/XDisplayManager.h"
#include "qeb/xs/XImage.h"
#include "qeb/xs/XImageFiles.h"
#include "qeb/xsogl/IXRenderEventHandler.h"
#include "qeb/xsogl/XGLDisplay.h"
#include "qeb/xsogl/XGLWindows.h"
#include "qeb/xsogl/XOglContext.h"
#include "qeb/xsogl/XOglDebugText.h"
#include "qeb/xbase/XTextStream.h"
#include "qeb/xsogl/XOglDisplayMode.h"
#include "qeb/xsogl/XOglDrawAction.h"
#include "qeb/xctr/XContainer.h"
#include "qeb/xsogl/XOglScreen.h"
#include "qeb/xsogl/XOglWindow.h"
#include "qeb/xbase/QebRenderGate.h"
#include "qeb/xsogl/XSOglUnit.h"
#include "qeb/xs/XBoundAction.h"
#include "qeb/xs/XCullSortAction.h"
#include "qeb/xsogl/XOglApiResourceManager.h"
#include "qeb/xs/XCamera.h"
#include "qeb/xs/XGatherSceneAction.h"
#include "qeb/xs/XScene.h"
#include "qeb/xs/XNode.h"
#include "qeb/xs/XRenderCanvas.h"
#include "qeb/xs/XTextureStage.h"
#include "qeb/xsogl/XOglDrawHandlers.h"
#include "qeb/xs/XSelector.h"
#include "qeb/xs/XDisplayBase.h"
#include "qeb/xctr/QebArray.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/XTMutex.h"
#include "qeb/xrm/XGraphicalResourceManager.h"
#include "qeb/xs/XResourceManager.h"
#include "qeb/xs/XAttribute.h"
#include "qeb/xs/XGeometry.h"
#include "qeb/xs/XPsShaderInstance.h"
#include "qeb/xs/XPsShape.h"
#include "qeb/xctr/XFieldDescriptor.h"
#include "qeb/xctr/XMFImpl.h"
#include <initializer_list>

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

// Hands out the singleton pointer as it stands; asking does not make the manager.
XOpenGLRenderManager* QebGetOpenGLRenderManager() { return XOpenGLRenderManager::c_pTheInstance; }

// A wave clock that was set takes the place of the engine's timer; null falls back to the timer.
uint64_t XOpenGLRenderManager::GetWaveTimeMs() const {
  return m_pfnWaveClock != nullptr ? m_pfnWaveClock() : QebGetTimeMs();
}

// The layers are set up here already, so that primitives can be added before a display exists. The
// drawer captures this; the primitive system holding it is a member and does not outlive the
// manager.
XOpenGLRenderManager::XOpenGLRenderManager() {
  InitialisePrimitives();
  m_PrimitiveSystem.SetCaptureSceneDrawer(
      [this](SceneLayer* pLayer, XCamera* pCamera, const int32_t aViewport[4], const int32_t aScissor[4]) {
        return DrawCaptureScene(pLayer, pCamera, aViewport, aScissor);
      });
}

// Draws one capture layer's scene into a rectangle of the current target. It culls with an action
// of its own, because it runs in the middle of a pass, while m_pCullSort still holds the bins of
// the layers yet to be drawn; a Reset of that one would lose them. The early return comes before
// any state is touched.
bool XOpenGLRenderManager::DrawCaptureScene(SceneLayer* pLayer, XCamera* pCamera, const int32_t aViewport[4],
                                            const int32_t aScissor[4]) {
  XInteriorNode* pRoot = pLayer ? pLayer->GetRootNode() : nullptr;
  if (!pRoot || !pCamera || !m_pDrawAction || !m_pContext) return false;
  // Made at the first 3-D capture and kept until the destructor. It has a single pair of bins,
  // since it holds one layer at a time: geometry class 0 goes to bin 0 and class 1 to bin 1.
  if (!m_pCaptureCull) {
    m_pCaptureCull = new XCullSortAction();
    m_pCaptureCull->AddRef();
    m_pCaptureCull->SetBinCount(2);
    m_pCaptureCull->SetGeomClassBin(0, 0);
    m_pCaptureCull->SetGeomClassBin(1, 1);
  }
  XCullSortAction* pCull = m_pCaptureCull;
  pCull->SetTime(m_fTime);
  pCull->Reset();
  pCull->SetFrameStamp(m_uFrames);
  int32_t iOpaque = 0, iTransparent = 0;
  pLayer->GetSortOrders(&iOpaque, &iTransparent);
  pCull->SetBinSortMode(0, static_cast<uint32_t>(iOpaque));
  pCull->SetBinSortMode(1, static_cast<uint32_t>(iTransparent));
  pCull->Apply(pRoot);
  pCull->SetBinsCamera(0, 1, static_cast<IXCamera*>(pCamera));
  pCull->SetSceneFlags(0, 1, true);
  int32_t aSavedViewport[4] = {0, 0, 0, 0}, aSavedScissor[4] = {0, 0, 0, 0};
  m_pContext->GetViewport(&aSavedViewport[0], &aSavedViewport[1], &aSavedViewport[2], &aSavedViewport[3]);
  m_pContext->GetScissor(&aSavedScissor[0], &aSavedScissor[1], &aSavedScissor[2], &aSavedScissor[3]);
  m_pContext->SetViewport(aViewport[0], aViewport[1], aViewport[2], aViewport[3]);
  m_pContext->SetScissor(aScissor[0], aScissor[1], aScissor[2], aScissor[3]);
  // The depth of this rectangle only: the capture pass leaves the whole
  // surface's uncleared, and the rectangles of one frame do not overlap.
  XGLWindows* gl = XGLWindows::PeekInstance();
  // glClear is bounded by the scissor box only while the scissor test is on. Without it the clear
  // would wipe the depth of the whole surface, other rectangles included. The test is left as it
  // was found.
  const bool bScissor = gl->QueryInteger(XGL_SCISSOR_TEST) != 0;
  if (!bScissor) gl->Enable(XGL_SCISSOR_TEST);
  m_pContext->Clear(XOglContext::kClearDepth);
  if (!bScissor) gl->Disable(XGL_SCISSOR_TEST);
  bool bDrawn = false;
  XDisplayList* pList = pCull->SortBins();
  if (pList && pList->m_Children && pList->m_Children->GetElementCount() != 0) {
    // The captured scene is lit by the lights its own culling found. The frame's list is put back
    // right after, or the rest of the pass would be lit by the capture's lights.
    m_pDrawAction->SetLightList(pCull->GetLightRecords());
    m_pDrawAction->Apply(pList);
    m_pDrawAction->SetLightList(m_pCullSort ? m_pCullSort->GetLightRecords() : nullptr);
    ++m_uDraws;
    bDrawn = true;
  }
  // The batches that follow in the same layer count on the viewport and scissor they had before
  // the capture.
  m_pContext->SetViewport(aSavedViewport[0], aSavedViewport[1], aSavedViewport[2], aSavedViewport[3]);
  m_pContext->SetScissor(aSavedScissor[0], aSavedScissor[1], aSavedScissor[2], aSavedScissor[3]);
  return bDrawn;
}

void XOpenGLRenderManager::InitialisePrimitives() {
  // The programs are made when a primitive layer is first drawn on the
  // context (DrawPrimitiveLayer): the manager's start, its display's making
  // and its shutdown all come back here, and a start that draws no
  // primitive compiles none.
  m_PrimitiveSystem.InitialiseLayers(m_PrimitiveSystem.GetMaxLayersLimit(), m_PrimitiveSystem.GetMaxItemsLimit(),
                                     m_bPrimitiveEditorMode);
}

// False for a null layer or when the primitive system gives back no record for the line. The
// record lasts for the frame at most: Render empties the layers at its end, so a lasting line is
// added again each frame.
bool XOpenGLRenderManager::AddLine(const SceneLayer* pLayer, const float afPointA[3], const float afPointB[3],
                                   float fWidth, int32_t iOrder, const float afColour[4], uint32_t uFlags) {
  return pLayer && m_PrimitiveSystem.AddLine(pLayer->GetIndex(), afPointA, afPointB, fWidth, iOrder, afColour,
                                             uFlags) != nullptr;
}

// Gives -1 without a script, for a null name and for an unknown one. The index belongs to the
// script set now and must be asked for again after SetSceneScript.
int32_t XOpenGLRenderManager::FindDrawLayer(const char* pszName) const {
  const SceneLayer* pLayer = m_pSceneScript && pszName ? m_pSceneScript->FindLayer(pszName) : nullptr;
  return pLayer ? pLayer->GetIndex() : -1;
}

bool XOpenGLRenderManager::InitialiseCapture() { return m_PrimitiveSystem.InitialiseCapture(); }

XOpenGLRenderManager::~XOpenGLRenderManager() {
  // The writer first: it writes through the overlay's stream.
  m_pTextWriter.reset();
  m_pTextOverlay.reset();
  for (XContainer* p :
       std::initializer_list<XContainer*>{m_pQuadCullFace, m_pQuadDepthTest, m_pQuadDepthWrite, m_pNamedQuad})
    if (p) p->Release();
  // Before ReleaseDisplayObjects, because the primitive system's programs live on the context that
  // call releases.
  m_PrimitiveSystem.Shutdown();
  ReleaseDisplayObjects();
  // Through the setters, not by a bare Release: the script has also been given to the primitive
  // system and the graphical resource manager, and this takes it back from both.
  SetSceneScript(nullptr);
  SetCullSortAction(nullptr);
  if (m_pCaptureCull) m_pCaptureCull->Release();
  m_pCaptureCull = nullptr;
  if (m_pGatherAction) m_pGatherAction->Release();
  m_pGatherAction = nullptr;
  if (m_pScene) m_pScene->Release();
  m_pScene = nullptr;
  if (m_pBoundAction) m_pBoundAction->Release();
  m_pBoundAction = nullptr;
  // The list is emptied before the first Release, so that a handler which calls
  // RemoveRenderEventHandler while it goes finds nothing and is not released twice.
  std::vector<IXRenderEventHandler*> handlers;
  handlers.swap(m_Handlers);
  for (IXRenderEventHandler* p : handlers) p->Release();
}

// May run again on a live manager: the locks and the cull action are kept, the bound action and
// the scene are replaced, and the display is built anew. The result is that of
// CreateDisplayObjects. m_bInitialised is set before the display is tried, so code that needs a
// display also has to look at m_pWindow or m_pContext.
HRESULT XOpenGLRenderManager::Initialise(const XRenderInit* pInit, const uint16_t* pValue, const uint8_t* pFlag) {
  if (!pInit) return E_POINTER;
  m_Init = *pInit;
  // The primitive layers' limits and the editor flag; display creation
  // initialises the primitive system with them.
  m_PrimitiveSystem.SetLimits(static_cast<int32_t>(pInit->uValueA), static_cast<int32_t>(pInit->uValueB));
  m_bPrimitiveEditorMode = pInit->uFlag != 0;
  m_uInitValue = pValue ? *pValue : 0;
  m_uInitFlag = pFlag ? *pFlag : 0;
  m_bInitialised = true;
  // Made once and kept: HeldLock stores the bare pointer, so replacing a mutex that a running
  // frame holds would leave it unlocking a destroyed object.
  if (!m_pRenderLock) m_pRenderLock = std::make_unique<XTMutex>();
  if (!m_pUpdateLock) m_pUpdateLock = std::make_unique<XTMutex>();
  // A bound action and a scene of its own, made anew; a gather action made
  // before gathers into the new scene.
  if (IXUnknown* p = XBoundAction::c_class.CreateInstance()) {
    p->AddRef();
    if (m_pBoundAction) m_pBoundAction->Release();
    m_pBoundAction = static_cast<XBoundAction*>(static_cast<IXAction*>(p));
  }
  auto* pScene = new XScene;
  pScene->AddRef();
  if (m_pScene) m_pScene->Release();
  m_pScene = pScene;
  if (m_pGatherAction) m_pGatherAction->SetScene(m_pScene);
  if (!m_pCullSort) {
    if (IXUnknown* p = XCullSortAction::c_class.CreateInstance()) {
      p->AddRef();
      m_pCullSort = static_cast<XCullSortAction*>(static_cast<IXAction*>(p));
      // Two bins for each of the script's layers (80 at most) and a last
      // one that takes nothing.
      m_pCullSort->SetBinCount(161);
      // Layer i has bins 2i and 2i+1, so layer 79 takes 158 and 159, and 160 is left over.
      // CullLayer replaces these sort modes with the layer's own whenever it culls one.
      for (uint32_t i = 0; i < 160; ++i) m_pCullSort->SetBinSortMode(i, XCullSortAction::kSortNone);
      m_pCullSort->SetBinSortMode(160, XCullSortAction::kSortOff);
    }
  }
  const HRESULT hr = CreateDisplayObjects(pInit->uWindowId);
  // Said once per process, for whichever result came first. In the success branch m_pWindow is
  // set, since CreateDisplayObjects returns 0 only with a window and a context.
  static bool s_bToldOnce = false;
  if (!s_bToldOnce) {
    s_bToldOnce = true;
    if (FAILED(hr)) {
      QebPrintf("XOpenGLRenderManager: no window or render context could be made (0x%08X): nothing is drawn or "
                "captured\n",
                static_cast<uint32_t>(hr));
    } else {
      QebPrintf("XOpenGLRenderManager: its frame culls and sorts the scene script's layers (with their lights, "
                "skins and particle effects) and draws its passes; its render context is on %s (display %u), and "
                "screenshots and captures read it\n",
                m_pWindow->OwnsWindow() ? "an own window" : "the host's game display", m_pWindow->GetDisplayId());
    }
  }
  return hr;
}

// Scores each mode, 12 at best: 3 each for the exact width and height, 2 for each side of the bit
// depth range that holds, 1 for each side of the refresh range. Asked for 1920x1080, 32 bits, 60
// Hz, a mode of 1920x1080x32 at 60 gets 12, at 75 gets 11, and 1280x720x32 at 60 gets 6.
int32_t XOpenGLRenderManager::ChooseDisplayMode(const XDisplaySettings& rRequested, QebPtr<XOglDisplayMode>* pModes,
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
    // Strictly greater, so the first of equal modes wins. The best score starts at -1, so a mode
    // that scores 0 can still be chosen; -1 comes back only when the list is null, empty or holds
    // nothing but null entries.
    if (iScore > iBestScore) {
      iBestScore = iScore;
      iBest = static_cast<int32_t>(i);
    }
  }
  return iBest;
}

// The count is 0 and the result null while there is no screen. The list comes from the screen
// object and is not freed by the code that uses it here.
QebPtr<XOglDisplayMode>* XOpenGLRenderManager::GetDisplayModes(uint32_t* puCount) {
  if (puCount) *puCount = 0;
  if (!m_pScreen) return nullptr;
  int32_t iCount = 0;
  QebPtr<XOglDisplayMode>* pModes = m_pScreen->GetDisplayModes(&iCount);
  if (puCount) *puCount = static_cast<uint32_t>(iCount);
  return pModes;
}

// Builds the display from m_RequestedSettings, each object needing the one before it. What was
// there is released first, and when the window or the context fails the half-built set is released
// too, so on an error all four members are null. m_CurrentSettings changes only on success.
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
    // An id that names no display, or one of another type, gives null and falls through to the
    // search by name. The id found there replaces the one passed in, because the window is told it
    // below.
    if (uDisplayId != 0) pHost = dynamic_cast<XGLDisplay*>(pDisplays->Get(uDisplayId));
    if (!pHost) {
      pHost = dynamic_cast<XGLDisplay*>(pDisplays->FindByName("Game"));
      uDisplayId = pHost ? pHost->GetId() : 0;
    }
    // A host display without a window handle cannot be attached to, so it counts as no host and an
    // own window is made.
    if (pHost && !pHost->GetHWND()) pHost = nullptr;
  }

  // 2. A full-screen mode, only for an own window.
  if (m_RequestedSettings.bFullscreen && !pHost && m_uExternalWindow == 0) {
    uint32_t uCount = 0;
    QebPtr<XOglDisplayMode>* pModes = GetDisplayModes(&uCount);
    const int32_t iMode = ChooseDisplayMode(m_RequestedSettings, pModes, uCount);
    if (iMode >= 0) {
      // The request takes over the numbers of the mode found, so that the window, the viewport and
      // the settings made current below agree with what the screen switches to, even when no mode
      // matched exactly.
      XOglDisplayMode* pMode = pModes[iMode].Get();
      pMode->GetSize(&m_RequestedSettings.iWidth, &m_RequestedSettings.iHeight);
      m_RequestedSettings.uPixelValueA = m_RequestedSettings.uPixelValueB = pMode->GetBitsPerPixel();
      m_RequestedSettings.uRefreshA = m_RequestedSettings.uRefreshB = pMode->GetRefreshRate();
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
    // Centres the window, 10 pixels to the right. On a 1920x1080 screen a 1280x720 window gets x =
    // 960 - 640 + 10 = 330 and y = 540 - 360 = 180.
    const int32_t x = iScreenWidth / 2 - m_RequestedSettings.iWidth / 2 + 10;
    const int32_t y = iScreenHeight / 2 - m_RequestedSettings.iHeight / 2;
    // The window is titled with the application's name.
    XString strTitle;
    if (Qebmo* pQebmo = Qebmo::PeekInstance()) pQebmo->GetApplicationName(strTitle);
    hr = m_pWindow->Create(m_pScreen, strTitle.c_str(), x, y, m_RequestedSettings.iWidth, m_RequestedSettings.iHeight,
                           nullptr, m_RequestedSettings.bFullscreen, 0, nullptr);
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
  m_pContext->SetViewport(0, 0, m_RequestedSettings.iWidth, m_RequestedSettings.iHeight);
  // 6. The draw action on the context.
  if (IXUnknown* pAction = XOglDrawAction::c_class.CreateInstance()) {
    pAction->AddRef();
    m_pDrawAction = static_cast<XOglDrawAction*>(static_cast<IXAction*>(pAction));
    m_pDrawAction->SetRenderContext(m_pContext);
    m_pDrawAction->SetScreenSize(m_RequestedSettings.iWidth, m_RequestedSettings.iHeight);
    m_pContext->AttachDrawAction(pAction);
    // Writes to the context and to the draw action, so it waits until both exist. The draw action
    // is new with each display, which is why the defaults are pushed again here.
    SetDefaultRenderState();
  }
  // The frame begins the display again; between frames none is current, so
  // the host's own drawing can begin it.
  m_pContext->End();

  // 7-8. The swap interval, and the settings become current.
  if (XGLWindows* pGl = XGLWindows::PeekInstance()) pGl->SwapInterval(static_cast<int32_t>(m_RequestedSettings.uVerticalSync));
  // ReleaseDisplayObjects reads bFullscreen from these settings to decide whether the screen's
  // mode must be put back.
  m_CurrentSettings = m_RequestedSettings;
  // 9. The primitive system, with its limits and editor flag, on the new
  // context.
  InitialisePrimitives();
  return 0;
}

void XOpenGLRenderManager::SetDefaultRenderState() {
  // Frames start from opaque black, and every shape that leaves them out
  // is drawn with back faces culled, smooth shading, filled polygons and
  // its vertices' alpha.
  const float aBlack[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  m_pContext->SetClearColour(aBlack);
  auto* pCull = XSNewContainer<XCullFace>();
  auto* pShade = XSNewContainer<XShadeMode>();
  auto* pFill = XSNewContainer<XFillMode>();
  auto* pVertexAlpha = XSNewContainer<XIgnoreVertexAlpha>();
  if (pCull) pCull->SetCullMode(kCullModeBack);
  if (pShade) pShade->SetShadeMode(kShadeModeSmooth);
  if (pFill) pFill->SetFillMode(kFillModeSolid);
  if (pVertexAlpha) pVertexAlpha->SetEnable(false);
  // The references made above are dropped in this loop. After it the attributes live as long as
  // the draw action holds them.
  for (XAttribute* p : {static_cast<XAttribute*>(pCull), static_cast<XAttribute*>(pShade),
                        static_cast<XAttribute*>(pFill), static_cast<XAttribute*>(pVertexAlpha)}) {
    if (!p) continue;
    m_pDrawAction->PushOverrideAttribute(p);
    p->Release();
  }
}

// Each member is tested and then set to null, so this works on a half-built display and may be
// called again. The screen's mode is restored while the screen and window are still there, and
// only for an own full-screen window; a host's window is left alone.
void XOpenGLRenderManager::ReleaseDisplayObjects() {
  if (m_pScreen && m_CurrentSettings.bFullscreen && m_pWindow && m_pWindow->OwnsWindow()) m_pScreen->RestoreDisplayMode();
  // Detached first, so that the context does not keep pointing at the draw action released next.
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

// Acts on the vertical sync alone, and only when it differs from the current one. The other
// settings are recorded as current without resizing or remaking anything; SetDisplayMode and
// SetFullScreen are the way to a different display.
HRESULT XOpenGLRenderManager::ApplyDisplayMode(const XDisplaySettings* pSettings) {
  if (!pSettings) return E_POINTER;
  if (pSettings->uVerticalSync != m_CurrentSettings.uVerticalSync) {
    if (XGLWindows* pGl = XGLWindows::PeekInstance()) pGl->SwapInterval(static_cast<int32_t>(pSettings->uVerticalSync));
  }
  m_CurrentSettings = *pSettings;
  return 0;
}

HRESULT XOpenGLRenderManager::SaveScreenshot(const char* pszName, IXStorage* pStorage) {
  return m_pContext ? m_pContext->SaveScreenshot(pszName, pStorage) : E_FAIL;
}

// Reads the window's pixels into a new image. The caller owns one reference, however the pointer
// is taken: ppOut and the result are the same image, so it is released once, not twice. Null
// without a window or when the read fails.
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

// Both outputs are emptied before the arguments are checked, so a failing call leaves null and 0
// in whichever was given. The image is released on success and failure alike; the PNG block is
// handed to the caller and not freed here.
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
  // Refused before the cast: as an unsigned value a size of -1 would read as 4294967295 bytes.
  if (iSize <= 0) return E_FAIL;
  return ReadPNGFromMemory(pImage, static_cast<const uint8_t*>(pData), static_cast<uint32_t>(iSize));
}

HRESULT XOpenGLRenderManager::ReadScreenPixels(void* pBuffer, int32_t iWidth, int32_t iHeight) {
  return m_pContext ? m_pContext->ReadTargetPixels(pBuffer, iWidth, iHeight) : E_FAIL;
}

// Takes down the display and the requests kept for it. The scene script, the event handlers, the
// scene and the cull action stay, so Initialise can start again with them; they go in the
// destructor.
HRESULT XOpenGLRenderManager::Shutdown() {
  // The primitive programs go while their context is still there; the
  // layers come back empty so that callers keep adding safely.
  m_PrimitiveSystem.Shutdown();
  InitialisePrimitives();
  ReleaseDisplayObjects();
  m_ShaderDefines.clear();
  m_ContextCommands.clear();
  m_PassRects.clear();
  m_bInitialised = false;
  m_bStarted = false;
  return 0;
}

// Tells the handlers the current settings without touching a display object. The loop runs over a
// copy, so a handler that adds or removes one while it is called does not invalidate the loop.
HRESULT XOpenGLRenderManager::ResetDisplay() {
  ++m_uResets;
  for (IXRenderEventHandler* p : std::vector<IXRenderEventHandler*>(m_Handlers)) p->OnDisplayReset(m_CurrentSettings);
  return 0;
}

HRESULT XOpenGLRenderManager::SetFullScreen(uint8_t uFullScreen) {
  m_RequestedSettings.bFullscreen = uFullScreen;
  // Without a display (not initialised, or none could be made) only the
  // request changes.
  if (!m_bInitialised || !m_pWindow) return 0;
  // One copy of the list serves the whole switch, so the same handlers hear each step: changing
  // while the old display still exists, lost once it is gone, then the new window and the reset.
  // When no display can be made they hear the first two only.
  const std::vector<IXRenderEventHandler*> handlers(m_Handlers);
  for (IXRenderEventHandler* p : handlers) p->OnDisplayChanging(m_RequestedSettings);
  ReleaseDisplayObjects();
  for (IXRenderEventHandler* p : handlers) p->OnDisplayLost();
  // The new display: the host's game display again when there is one. An
  // own window that cannot cover the screen is made as a window instead, so
  // that the game keeps a display to draw on.
  // The request stays as asked; the settings the display was made with say
  // what it is.
  HRESULT hr = CreateDisplayObjects(0);
  if (FAILED(hr) && m_RequestedSettings.bFullscreen) {
    QebPrintf("XOpenGLRenderManager: no full-screen display could be made (0x%08X): the display is made as a "
              "window\n",
              static_cast<uint32_t>(hr));
    // CreateDisplayObjects reads the flag from the request and copies it into the current
    // settings. Lowering it for this call alone leaves the current settings saying window, while
    // the request says full screen again afterwards.
    m_RequestedSettings.bFullscreen = 0;
    hr = CreateDisplayObjects(0);
    m_RequestedSettings.bFullscreen = uFullScreen;
  }
  if (FAILED(hr)) {
    QebPrintf("XOpenGLRenderManager: the display could not be made again after a full-screen switch (0x%08X): "
              "nothing is drawn\n",
              static_cast<uint32_t>(hr));
    return hr;
  }
  for (IXRenderEventHandler* p : handlers) p->OnWindowChanged(static_cast<IXUnknown*>(m_pWindow));
  for (IXRenderEventHandler* p : handlers) p->OnDisplayReset(m_CurrentSettings);
  return 0;
}

namespace {
// Holds a lock that may not exist yet (before Initialise).
class HeldLock {
 public:
  explicit HeldLock(XTMutex* pLock) : m_pLock(pLock) {
    if (m_pLock) m_pLock->Lock();
  }
  ~HeldLock() {
    if (m_pLock) m_pLock->Unlock();
  }
  // A copy would unlock the same mutex a second time.
  HeldLock(const HeldLock&) = delete;
  HeldLock& operator=(const HeldLock&) = delete;

 private:
  XTMutex* m_pLock;
};
}  // namespace

// Updates the graphical resources, then renders. Passing iLayer as both ends of the range draws
// that one layer, and -1 draws the whole script. The update lock is held while Render takes the
// render lock, so code that needs both has to take them in this order.
HRESULT XOpenGLRenderManager::UpdateAndRender(float fStep, int32_t iLayer) {
  const HeldLock lock(m_pUpdateLock.get());
  if (XGraphicalResourceManager* pGrm = QebGetGraphicalResourceManager()) {
    // While loading holds the resources, the update opens them for its
    // writes and gives them back after.
    XResourceManager* pResources = XResourceManager::GetInstance();
    const bool bLocked = pResources && pResources->IsGraphicalResourceLocked();
    if (bLocked) pResources->UnlockGraphicalResources();
    pGrm->Update(fStep);
    if (bLocked) pResources->LockGraphicalResources();
  }
  return Render(fStep, iLayer, iLayer);
}

// One frame under the render lock. A frame that cannot draw (rendering disabled, gate closed,
// context not begun) still counts up m_uFrames, advances the primitive system, empties its layers
// and calls the handlers' begin and end. The result is 0 in each of these cases, so it does not
// tell whether something was drawn.
HRESULT XOpenGLRenderManager::Render(float fStep, int32_t iFirstLayer, int32_t iLastLayer) {
  const HeldLock lock(m_pRenderLock.get());
  // The same copy is used for OnBeginFrame and OnEndFrame: a handler added during the frame does
  // not get an end without its begin.
  const std::vector<IXRenderEventHandler*> handlers(m_Handlers);
  for (IXRenderEventHandler* p : handlers) p->OnBeginFrame();
  ++m_uFrames;
  // The primitive system's frame, drawn or not: its time, and the capture
  // surface's clear in the first frame after a reset only.
  m_PrimitiveSystem.Update(std::isfinite(fStep) ? fStep : 0.0f, static_cast<int32_t>(m_uFrames));
  if (m_pCullSort) m_pCullSort->Reset();
  if (m_pDrawAction) m_pDrawAction->SetLightList(nullptr);
  m_LastFramePasses.clear();
  // A frame draws only while the engine's render gate is open; it counts
  // as a render in progress until it ends, so the engine's shut-down waits
  // for it.
  const QebRenderGateScope gate;
  if (!m_uRenderingDisabled && gate.IsEntered()) {
    // A step that is NaN, infinite, zero or negative leaves the time where it is. A single NaN
    // added to m_fTime would stay in it for all later frames.
    if (std::isfinite(fStep) && fStep > 0.0f) m_fTime += fStep;
    if (m_pDrawAction && m_pContext && SUCCEEDED(m_pContext->Begin())) {
      // The frame's time and no lights or shadow matrix left from the last one.
      m_pDrawAction->SetTime(m_fTime);
      m_pDrawAction->SetLightProjection(XMatrix4f::c_Identity, XMatrix4f::c_Identity, false);
      // An unseen frame draws nothing; it ends as a drawn one does.
      const bool bUnseen = !IsFrameSeen();
      const bool bScript = m_pSceneScript && m_pCullSort && !bUnseen;
      if (bScript) {
        // The passes set their own viewports and scissors; the window's are
        // put back for what is drawn after them.
        int32_t aViewport[4] = {0, 0, 0, 0}, aScissor[4] = {0, 0, 0, 0};
        m_pContext->GetViewport(&aViewport[0], &aViewport[1], &aViewport[2], &aViewport[3]);
        m_pContext->GetScissor(&aScissor[0], &aScissor[1], &aScissor[2], &aScissor[3]);
        DrawScript(fStep, iFirstLayer, iLastLayer);
        // Needed when the last pass drew into a canvas: the viewport and scissor put back below
        // are the window's and would otherwise apply to that canvas.
        if (m_pContext->GetCanvasBound() != XOglContext::kBoundWindow) m_pContext->SetRenderTarget(nullptr);
        m_pContext->SetViewport(aViewport[0], aViewport[1], aViewport[2], aViewport[3]);
        m_pContext->SetScissor(aScissor[0], aScissor[1], aScissor[2], aScissor[3]);
      }
      // A capture asked for in a frame nobody sees still has to be drawn: its records are emptied
      // by ResetLayers below and would not come again by themselves.
      if (bUnseen && m_pSceneScript && m_pCullSort) DrawCapturePassOfUnseenFrame();
      m_pContext->End();
    }
  }
  // Records of layers that no pass drew this frame (an unseen frame, a
  // layer outside the script) are spent too: records are added afresh
  // every frame.
  m_PrimitiveSystem.ResetLayers();
  m_PrimitiveSystem.EndFrameTally();
  for (IXRenderEventHandler* p : handlers) p->OnEndFrame();
  return 0;
}

bool XOpenGLRenderManager::IsFrameWatchedByTheContext() {
  // The texture debug view shows the surfaces the passes draw into, and the
  // frame capture copies a pass's canvas: both need the passes drawn.
  if (QebIsTextureDebug()) return true;
  return m_pContext && m_pContext->GetContextImpl()->IsCapturing();
}

// Null for a null attachment or for one that is no camera. The pointer is borrowed: it is good
// only while the attachment lives, and the caller must not release it.
IXCamera* XOpenGLRenderManager::CameraOf(IXUnknown* pAttachment) {
  if (!pAttachment) return nullptr;
  // The attachment keeps the reference; the interface is asked for to be
  // sure the object is a camera.
  void* pCamera = nullptr;
  if (FAILED(pAttachment->QueryInterface(IID_IXCamera, &pCamera)) || !pCamera) return nullptr;
  static_cast<IXCamera*>(pCamera)->Release();
  return static_cast<IXCamera*>(pCamera);
}

// Sends the bins flagged at this moment as one sorted list, under the layer code and user value
// the draw action has now. An empty list is a success and is not counted in m_uDraws. The flags
// are not cleared here: a caller that goes on flagging bins calls ClearSceneFlags after it, or the
// same bins would be drawn again.
HRESULT XOpenGLRenderManager::DrawCulled() {
  if (!m_pCullSort || !m_pDrawAction) return E_FAIL;
  XDisplayList* pList = m_pCullSort->SortBins();
  QEB_ASSERT(pList != 0 && "pCtr != 0");
  if (pList && pList->m_Children && pList->m_Children->GetElementCount() != 0) {
    m_pDrawAction->Apply(pList);
    ++m_uDraws;
  }
  return 0;
}

namespace {
// The sampling a pass surface's definition asks for, on the surface the
// context just made (which starts clamped): wrap modes repeat unless the
// definition clamps; each filter nearest or linear as named, a value that
// is neither giving a colour surface nearest and a depth surface linear. A
// colour surface's image also carries the definition's "Linear" layout
// (0x400) and "CPUAlloc" (0x800) keywords.
void ApplySurfaceSampling(XTextureMap* pMap, const SceneSurface& rDef, bool bColour) {
  if (!rDef.bClamp) pMap->m_AddressModeS = pMap->m_AddressModeT = kAddressModeRepeat;
  // For example, a value that is neither nearest nor linear becomes nearest on a colour surface
  // and linear on a depth surface, while the two known values pass through unchanged.
  const auto filter = [bColour](int32_t iValue) {
    if (iValue == kFilterModeNearest || iValue == kFilterModeLinear) return iValue;
    return static_cast<int32_t>(bColour ? kFilterModeNearest : kFilterModeLinear);
  };
  pMap->m_MagFilter = filter(rDef.iMagFilter);
  pMap->m_MinFilter = filter(rDef.iMinFilter);
  if (bColour && pMap->m_Texture) {
    if (rDef.iTiled == 0) pMap->m_Texture->m_Flags = static_cast<uint16_t>(pMap->m_Texture->m_Flags | 0x400u);
    if (rDef.iCPUAlloc != 0) pMap->m_Texture->m_Flags = static_cast<uint16_t>(pMap->m_Texture->m_Flags | 0x800u);
  }
}
}  // namespace

// Finds or makes the canvas a pass draws into. Canvases and surfaces are looked up by name before
// they are made, so passes on one canvas share it, and canvases naming the same surface share that
// surface. The caller makes sure that there is a context, a script and a canvas index of 0 or
// more.
HRESULT XOpenGLRenderManager::CreatePassTargets(ScenePass* pPass) {
  SceneCanvas* pCanvas = m_pSceneScript->GetCanvas(static_cast<uint32_t>(pPass->GetCanvas()));
  if (!pCanvas) return E_FAIL;
  if (XRenderCanvas* pExisting = m_pContext->FindRenderCanvas(pCanvas->strName.c_str())) {
    pPass->SetRenderCanvas(pExisting);
    return 0;
  }
  // Colour, depth, and for a deferred canvas its second colour surface and
  // its emissive surface.
  enum { kColour, kDepth, kSecondColour, kEmissive, kSurfaceKinds };
  const char* apNames[kSurfaceKinds] = {nullptr, nullptr, nullptr, nullptr};
  const int32_t aiIndex[kSurfaceKinds] = {pCanvas->iColour, pCanvas->iDepth,
                                          pCanvas->bDeferred ? pCanvas->iNormal : -1,
                                          pCanvas->bDeferred ? pCanvas->iEmissive : -1};
  static const char* const kFailures[kSurfaceKinds] = {
      "Failed to create a colour render surface", "Failed to create a depth render surface",
      "Failed to create a colour render surface", "Failed to create a DR Emissive render surface"};
  const auto find = [this](const char* pszName) { return m_pContext->FindNamedRenderSurface(pszName); };
  for (int i = 0; i < kSurfaceKinds; ++i) {
    SceneSurface* pSurface = aiIndex[i] >= 0 ? m_pSceneScript->GetSurface(static_cast<uint32_t>(aiIndex[i])) : nullptr;
    if (!pSurface) continue;
    // Noted before the surface is made, so that the canvas below gets the name even when making a
    // colour surface fails.
    apNames[i] = pSurface->strName.c_str();
    if (find(apNames[i])) continue;
    const HRESULT hr = m_pContext->CreateRenderSurface(apNames[i], pSurface->iWidth, pSurface->iHeight, pSurface->iFormat);
    if (FAILED(hr)) {
      // Without a colour surface the canvas is still made, with what the
      // context finds under the name; without its depth surface the pass
      // keeps no target, and the next frame tries again.
      QebAssertFailed(__FILE__, __LINE__, kFailures[i]);
      if (i == kDepth) return hr;
      continue;
    }
    XTextureMap* pMade = find(apNames[i]);
    if (!pMade) {
      QebAssertFailed(__FILE__, __LINE__, "This surface was just created - it should exist!");
      continue;
    }
    ApplySurfaceSampling(pMade, *pSurface, i != kDepth);
    // A target is drawn into before anything draws from it: its texture is
    // made now, with the sampling above.
    m_pContext->MakeSurfaceTexture(apNames[i]);
  }
  const HRESULT hr = m_pContext->CreateRenderCanvas(
      pCanvas->strName.c_str(), apNames[kColour], pCanvas->bResolveColour ? 1 : 0, apNames[kDepth],
      pCanvas->bResolveDepth ? 1 : 0, apNames[kSecondColour] ? apNames[kSecondColour] : "",
      apNames[kEmissive] ? apNames[kEmissive] : "");
  if (FAILED(hr)) {
    QebAssertFailed(__FILE__, __LINE__, "Failed to create a render canvas");
    return hr;
  }
  XRenderCanvas* pMade = m_pContext->FindRenderCanvas(pCanvas->strName.c_str());
  if (!pMade) return E_FAIL;
  OnPassCanvasCreated(pMade);
  pPass->SetRenderCanvas(pMade);
  return 0;
}

// Takes the canvas and its colour and depth surfaces out of the context. CreatePassTargets then no
// longer finds them by name and makes them from the script's definitions as they are now. The
// passes on this canvas are given its index again before the old objects go. An index that names
// no canvas, or a missing context, changes nothing.
void XOpenGLRenderManager::RemakeCanvasTargets(int32_t iCanvas) {
  SceneCanvas* pCanvas =
      m_pSceneScript && iCanvas >= 0 ? m_pSceneScript->GetCanvas(static_cast<uint32_t>(iCanvas)) : nullptr;
  if (!pCanvas || !m_pContext) return;
  for (uint32_t p = 0; p < m_pSceneScript->GetNumPasses(); ++p)
    if (ScenePass* pPass = m_pSceneScript->GetPass(p); pPass && pPass->GetCanvas() == iCanvas)
      pPass->SetCanvas(iCanvas);
  m_pContext->RemoveRenderCanvas(pCanvas->strName.c_str());
  for (const int32_t iSurface : {pCanvas->iColour, pCanvas->iDepth})
    if (SceneSurface* pSurface =
            iSurface >= 0 ? m_pSceneScript->GetSurface(static_cast<uint32_t>(iSurface)) : nullptr)
      m_pContext->RemoveRenderSurface(pSurface->strName.c_str());
}

// Checks what CreatePassTargets takes for granted, for callers outside the frame's walk.
HRESULT XOpenGLRenderManager::CreatePassTargetsFor(ScenePass* pPass) {
  if (!pPass || !m_pContext || !m_pSceneScript || pPass->GetCanvas() < 0) return E_FAIL;
  return CreatePassTargets(pPass);
}

// Replaces the draw action; null takes it away. An object that is an action of another type is
// turned down, which leaves none set, and the result is 0 even then.
HRESULT XOpenGLRenderManager::SetDrawAction(IXUnknown* pAction) {
  if (m_pDrawAction) {
    if (m_pContext) m_pContext->AttachDrawAction(nullptr);
    m_pDrawAction->Release();
    m_pDrawAction = nullptr;
  }
  void* pOut = nullptr;
  // The query adds a reference. It is kept as this manager's own when the type fits and given back
  // when it does not; otherwise the object would leak.
  if (pAction && SUCCEEDED(pAction->QueryInterface(IID_IXAction, &pOut)) && pOut) {
    auto* pDraw = dynamic_cast<XOglDrawAction*>(static_cast<IXAction*>(pOut));
    if (pDraw) {
      m_pDrawAction = pDraw;  // keeps the query's reference
      if (m_pContext) m_pContext->AttachDrawAction(static_cast<IXAction*>(pDraw));
    } else {
      static_cast<IXAction*>(pOut)->Release();
    }
  }
  return 0;
}

uint32_t XOpenGLRenderManager::GetDrawStatistic() const {
  return m_pDrawAction ? m_pDrawAction->GetDrawStatistic() : 0u;
}

// The setting is kept by the draw action, not by the manager. Without a draw action it is dropped,
// and a display made anew brings a new draw action that has not heard of it. The same holds for
// the options below.
HRESULT XOpenGLRenderManager::SetTextureSizeView(uint8_t uOn) {
  if (m_pDrawAction) m_pDrawAction->SetTextureSizeView(uOn != 0);
  return 0;
}
uint8_t XOpenGLRenderManager::IsTextureSizeView() const {
  return m_pDrawAction && m_pDrawAction->IsTextureSizeView() ? 1 : 0;
}
HRESULT XOpenGLRenderManager::SetShowBounds(uint8_t uOn) {
  if (m_pDrawAction) m_pDrawAction->SetShowBounds(uOn != 0);
  return 0;
}
uint8_t XOpenGLRenderManager::IsShowBounds() const { return m_pDrawAction && m_pDrawAction->IsShowBounds() ? 1 : 0; }
HRESULT XOpenGLRenderManager::SetDrawOptionA(uint8_t uValue) {
  if (m_pDrawAction) m_pDrawAction->SetDrawOptionA(uValue);
  return 0;
}
uint8_t XOpenGLRenderManager::GetDrawOptionA() const { return m_pDrawAction ? m_pDrawAction->GetDrawOptionA() : 0; }
HRESULT XOpenGLRenderManager::SetDrawOptionB(uint8_t uValue) {
  if (m_pDrawAction) m_pDrawAction->SetDrawOptionB(uValue);
  return 0;
}
uint8_t XOpenGLRenderManager::GetDrawOptionB() const { return m_pDrawAction ? m_pDrawAction->GetDrawOptionB() : 0; }

HRESULT XOpenGLRenderManager::Present() { return m_pWindow ? m_pWindow->Present() : 0; }

XGraphicalResourceManager* XOpenGLRenderManager::GetResourceManager() const { return QebGetGraphicalResourceManager(); }

// Gives the texture and size of the surface a pass draws its colour into. pOut is cleared first,
// so a failing call leaves it empty. A pass that has not drawn yet gets its targets made here, so
// asking can create GL objects. False for a pass on the window and for a canvas without a colour
// texture.
bool XOpenGLRenderManager::GetPassTarget(ScenePass* pPass, PassTarget* pOut) {
  if (pOut) *pOut = PassTarget{};
  if (!pPass || !pOut || !m_pContext || !m_pSceneScript || pPass->GetCanvas() < 0) return false;
  if (!pPass->GetRenderCanvas()) CreatePassTargets(pPass);
  auto* pCanvas = static_cast<XRenderCanvas*>(XContainerFromUnknown(pPass->GetRenderCanvas()));
  auto* pSurface = pCanvas ? static_cast<XTextureMap*>(pCanvas->m_pColorBuffer) : nullptr;
  if (!pSurface || !pSurface->m_Texture) return false;
  pOut->uTexture = XOglTextureName(pSurface);
  pOut->iWidth = pSurface->m_Texture->m_Width;
  pOut->iHeight = pSurface->m_Texture->m_Height;
  return true;
}

// Draws the script's part of a frame. The layers are culled before the first pass draws, because
// decisions about a pass read the bins: whether it is only a copy, and whether its depth clear
// would be seen. For the copy rules that can even be the bins of a later pass.
void XOpenGLRenderManager::DrawScript(float, int32_t iFirstLayer, int32_t iLastLayer) {
  SceneScript* pScript = m_pSceneScript;
  XCullSortAction* pCull = m_pCullSort;
  pCull->SetTime(m_fTime);
  pCull->Reset();
  pCull->SetFrameStamp(m_uFrames);

  // 1. Culling: each layer in range whose pass is for this display.
  const uint32_t uLayers = pScript->GetNumLayers();
  const uint32_t uFirst = iFirstLayer == -1 ? 0u : static_cast<uint32_t>(iFirstLayer);
  // In a script without layers this wraps to 4294967295, and the test t < uLayers ends the loop at
  // once.
  const uint32_t uLast = iLastLayer == -1 ? uLayers - 1 : static_cast<uint32_t>(iLastLayer);
  // These start crossed over: when no layer is culled, each index is below uLowest and the passes
  // draw no layer.
  uint32_t uLowest = 1000000, uHighest = 0;
  XDisplayManager* pDisplays = XDisplayManager::GetInstance();
  XDisplayBase* pDisplay = pDisplays ? pDisplays->GetCurrent() : nullptr;
  m_iFrameDisplay = pDisplay ? static_cast<int32_t>(pDisplay->GetId()) : 0;
  auto forThisDisplay = [this](const ScenePass* pPass) { return IsPassForFrameDisplay(pPass); };
  for (uint32_t t = uFirst; t <= uLast && t < uLayers; ++t) {
    SceneLayer* pLayer = pScript->GetLayer(t);
    if (!pLayer) {
      QebAssertFailed(__FILE__, __LINE__, "The layer's gone missing!");
      continue;
    }
    if (!forThisDisplay(pLayer->GetPass()) || !CullLayer(pLayer)) continue;
    // The layer's own index counts, not t, because it is what the bins and the primitive layers go
    // by.
    const auto i = static_cast<uint32_t>(pLayer->GetIndex());
    uLowest = std::min(uLowest, i);
    uHighest = std::max(uHighest, i);
  }
  // Render took the list away at the start of the frame. The lights were gathered by the culling
  // above, so they are handed over here, before the first pass needs them.
  m_pDrawAction->SetLightList(pCull->GetLightRecords());
  m_pContext->BeginFrame();

  // 2. The passes, in script order.
  bool bShadow = false;
  for (uint32_t p = 0; p < pScript->GetNumPasses(); ++p) {
    ScenePass* pPass = pScript->GetPass(p);
    m_pCurrentPass = pPass;
    if (!pPass || !forThisDisplay(pPass) || !pPass->IsEnabled()) {
      TellPassOff(pPass);
      continue;
    }
    m_pContext->SetCompositable(pPass->IsCompositable() ? 1 : 0);
    if (!pPass->GetRenderCanvas() && pPass->GetCanvas() >= 0) CreatePassTargets(pPass);
    // Comes after the culling, whose items it looks through, and before any target is bound. A
    // pass left out leaves no trace on the context, and its readers have heard of it before they
    // draw.
    if (LeavesOutAsACopy(pPass, p)) continue;
    // A pass with a shadow source draws with that source pass's camera as the light's view and
    // projection. bShadow remembers that the matrices are set, so the first later pass without a
    // source puts the identity back and the ones after it skip the call.
    if (ScenePass* pSource = pPass->GetShadowSource()) {
      if (IXCamera* pLight = CameraOf(pSource->GetAttachment())) {
        m_pDrawAction->SetLightProjection(pLight->GetViewMatrix(), pLight->GetProjectionMatrix(), true);
        bShadow = true;
      }
    } else if (bShadow) {
      m_pDrawAction->SetLightProjection(XMatrix4f::c_Identity, XMatrix4f::c_Identity, false);
      bShadow = false;
    }
    pCull->ClearSceneFlags();
    auto* pCanvas = static_cast<XRenderCanvas*>(XContainerFromUnknown(pPass->GetRenderCanvas()));
    // A pass on the window leaves the window's buffer bound as the host
    // bound it (an off-screen host draws the window into its own target).
    if ((pPass->GetRenderCanvas() || m_pContext->GetCanvasBound() != XOglContext::kBoundWindow) &&
        FAILED(m_pContext->SetRenderTarget(pPass->GetRenderCanvas() ? pCanvas : nullptr)))
      continue;
    if (FAILED(SetPassViewportAndClear(pPass, IsDepthClearUnseen(pPass, p, uLowest, uHighest)))) continue;
    const uint32_t uPassCode = pPass->GetCode();
    m_pDrawAction->SetLayer(&uPassCode);
    m_pDrawAction->SetShadowCompare(pPass->IsShadowCaster());
    m_LastFramePasses.emplace_back(pPass->GetName());
    ++m_uPassesDrawn;

    int32_t iMarker = 0;
    uint32_t uPassFlags = 0;
    // Reads the viewport back from the context, so it has to follow SetPassViewportAndClear.
    NoteCoveredPrimitiveLayers(pPass, p, uLowest, uHighest);
    for (uint32_t k = 0; k < pPass->GetNumLayers(); ++k) {
      SceneLayer* pLayer = pScript->GetPassLayer(p, k);
      if (!pLayer) {
        QebAssertFailed(__FILE__, __LINE__, "The layer's gone missing!");
        continue;
      }
      const auto i = static_cast<uint32_t>(pLayer->GetIndex());
      // Leaves out layers outside the culled span, with their primitives and callbacks. When
      // Render is given one layer, the enabled passes of this display are still bound and cleared,
      // but only that layer draws in them.
      if (i < uLowest || i > uHighest) continue;
      DrawLayerPass(pPass, pLayer, uPassCode, &iMarker, &uPassFlags);
    }
    m_bPassViewportWhole = false;
    m_CoveredPrimitiveLayers.clear();
    static bool s_bCoverTold = false;
    if (!s_bCoverTold && m_PrimitiveSystem.GetBatchesLeftCovered() != 0) {
      s_bCoverTold = true;
      QebPrintf("XOpenGLRenderManager: primitives drawn before an opaque cover of their pass's whole target are "
                "left out (first in the pass \"%s\")\n",
                pPass->GetName());
    }
    // Layers that needed no state of their own have only flagged their bins so far; what is still
    // waiting is drawn here, while the pass's target is bound.
    DrawCulled();
    m_pContext->EndPass();
  }
  m_pCurrentPass = nullptr;
  // A rule whose pass this frame did not reach hears that its pass drew as
  // ever (its readers read the pass's own canvas again).
  for (NamedPassCopyRule& rRule : m_PassCopyRules) {
    if (!rRule.bTold) rRule.rule.pfnTold(rRule.rule.pUser, false);
    rRule.bTold = false;
    // An answer that DecideLaterPassNow gave in advance holds for this frame only.
    rRule.iDecided = -1;
  }
  // The overlay's text goes over the finished frame, with the texts the
  // render context puts on screen itself.
  if (m_pTextOverlay) {
    m_pContext->GetTextEntries(&m_TextEntries);
    for (const XOglTextEntry& rEntry : m_TextEntries) {
      if (rEntry.bPositioned) m_pTextOverlay->BeginBlock(rEntry.fX, rEntry.fY);
      m_pTextOverlay->Write(rEntry.strText.data(), static_cast<uint32_t>(rEntry.strText.size()));
      if (rEntry.bPositioned) m_pTextOverlay->EndBlock();
    }
    m_pTextOverlay->Flush(m_pDrawAction);
  }
  m_pContext->EndFrame();
  // The first frame that draws passes says which, in order.
  static bool s_bPassesTold = false;
  if (!s_bPassesTold && !m_LastFramePasses.empty()) {
    s_bPassesTold = true;
    std::string strPasses;
    for (const std::string& strPass : m_LastFramePasses) strPasses += (strPasses.empty() ? "" : ", ") + strPass;
    QebPrintf("XOpenGLRenderManager: the first frame drew %u passes of the scene script: %s\n",
              static_cast<uint32_t>(m_LastFramePasses.size()), strPasses.c_str());
  }
}

// Sets, replaces or removes the copy rule of a pass. A rule that lacks either pfnIsCopy or pfnTold
// counts as a removal, so the code that calls these two need not test them.
void XOpenGLRenderManager::SetPassCopyRule(const char* pszPass, const PassCopyRule& rule) {
  if (!pszPass) return;
  auto it = FindPassCopyRule(pszPass);
  if (!rule.pfnIsCopy || !rule.pfnTold) {
    // The pass draws again from the next frame: its readers hear so now.
    if (it != m_PassCopyRules.end()) {
      // Copied and erased before the call, because the callback may set or remove rules itself,
      // and that can move the list in memory.
      const PassCopyRule old = it->rule;
      m_PassCopyRules.erase(it);
      old.pfnTold(old.pUser, false);
    }
    return;
  }
  // The iterator comes from insert, since growing the list invalidates the old one. A rule
  // replaced in place keeps its bLogged, so the message about leaving the pass out is not printed
  // again.
  if (it == m_PassCopyRules.end()) it = m_PassCopyRules.insert(m_PassCopyRules.end(), NamedPassCopyRule{pszPass, rule, false});
  it->rule = rule;
  it->bTold = false;
}

std::vector<XOpenGLRenderManager::NamedPassCopyRule>::iterator XOpenGLRenderManager::FindPassCopyRule(
    const char* pszPass) {
  return std::find_if(m_PassCopyRules.begin(), m_PassCopyRules.end(),
                      [pszPass](const NamedPassCopyRule& r) { return r.strPass == pszPass; });
}

// A display of -1 or -2 fits whichever display is current. A null pass counts as -1 and so gives
// true: a layer without a pass is still culled, and callers about to use the pass test it for null
// themselves.
bool XOpenGLRenderManager::IsPassForFrameDisplay(const ScenePass* pPass) const {
  const int32_t id = pPass ? pPass->GetDisplay() : -1;
  return id == -1 || id == -2 || id == m_iFrameDisplay;
}

// Tells a rule that its pass does not run this frame. bTold is set before the call, so the readers
// hear once a frame and the sweep at the end of DrawScript passes this rule by.
void XOpenGLRenderManager::TellPassOff(ScenePass* pPass) {
  if (m_PassCopyRules.empty() || !pPass) return;
  auto it = FindPassCopyRule(pPass->GetName());
  if (it == m_PassCopyRules.end() || it->bTold) return;
  it->bTold = true;
  const PassCopyRule rule = it->rule;
  rule.pfnTold(rule.pUser, false);
}

// Settles, ahead of the walk, whether a later pass will be left out. It takes the first pass of
// that name after uAfter; one that is disabled, for another display or without a rule gives false.
// Only the copy test is made: the later pass's own pszThenLeftOut is not followed.
bool XOpenGLRenderManager::DecideLaterPassNow(const char* pszPass, uint32_t uAfter) {
  SceneScript* pScript = m_pSceneScript;
  for (uint32_t q = uAfter + 1; pScript && q < pScript->GetNumPasses(); ++q) {
    ScenePass* pLater = pScript->GetPass(q);
    if (!pLater || std::strcmp(pLater->GetName(), pszPass) != 0) continue;
    if (!IsPassForFrameDisplay(pLater) || !pLater->IsEnabled()) return false;
    auto it = FindPassCopyRule(pszPass);
    if (it == m_PassCopyRules.end()) return false;
    // iDecided is -1 while open, 0 for a pass that draws and 1 for one left out. The answer is
    // stored, so the later pass is not tested again when the walk reaches it and both passes act
    // on the same result.
    if (it->iDecided < 0) {
      if (!pLater->GetRenderCanvas() && pLater->GetCanvas() >= 0) CreatePassTargets(pLater);
      const PassCopyRule rule = it->rule;  // the check may not change the rules, but is kept apart from them
      const bool bLeftOut = IsPassOnlyACopy(pLater, q, rule);
      it = FindPassCopyRule(pszPass);
      if (it == m_PassCopyRules.end()) return false;
      it->iDecided = bLeftOut ? 1 : 0;
    }
    return it->iDecided == 1;
  }
  return false;
}

// Decides whether a pass can be skipped and tells its rule either way. With pszThenLeftOut the two
// passes go together: if A names B and both are only copies, A is left out and B follows when its
// turn comes; if B has something else to draw, A is drawn too.
bool XOpenGLRenderManager::LeavesOutAsACopy(ScenePass* pPass, uint32_t uPassIndex) {
  if (m_PassCopyRules.empty()) return false;
  auto it = FindPassCopyRule(pPass->GetName());
  if (it == m_PassCopyRules.end()) return false;
  bool bLeftOut = false;
  if (it->iDecided >= 0) {
    bLeftOut = it->iDecided == 1;
  } else {
    const PassCopyRule rule = it->rule;
    bLeftOut = IsPassOnlyACopy(pPass, uPassIndex, rule) &&
               (rule.pszThenLeftOut == nullptr || DecideLaterPassNow(rule.pszThenLeftOut, uPassIndex));
    // (Deciding the later pass may have moved the rules in memory.)
    it = FindPassCopyRule(pPass->GetName());
    if (it == m_PassCopyRules.end()) return false;
  }
  it->bTold = true;
  it->iDecided = -1;
  const bool bFirst = bLeftOut && !it->bLogged;
  if (bLeftOut) it->bLogged = true;
  // The rule may be taken off by its own callback: copied first.
  const PassCopyRule rule = it->rule;
  rule.pfnTold(rule.pUser, bLeftOut);
  if (bLeftOut) ++m_uPassesLeftOut;
  if (bFirst)
    QebPrintf("XOpenGLRenderManager: the pass \"%s\" is left out of frames in which the passes after it do its "
              "work themselves\n",
              pPass->GetName());
  return bLeftOut;
}

bool XOpenGLRenderManager::IsPassOnlyACopy(ScenePass* pPass, uint32_t uPassIndex, const PassCopyRule& rule) {
  // What the pass would leave in its canvas besides the copy: a clear, the
  // part outside its viewport, anything else in its layers. The texture
  // debug view shows the canvas itself.
  if (pPass->ClearsColour() || pPass->ClearsDepth() || QebIsTextureDebug()) return false;
  PassTarget target;
  if (!GetPassTarget(pPass, &target)) return false;
  float aViewport[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  pPass->GetViewport(aViewport);
  // The floats are compared exactly, which works because a full viewport is written in whole
  // pixels. On a 1280x720 target 0, 0, 1280, 720 passes, while 0, 0, 1279, 720 keeps the pass.
  if (aViewport[0] != 0.0f || aViewport[1] != 0.0f || aViewport[2] != static_cast<float>(target.iWidth) ||
      aViewport[3] != static_cast<float>(target.iHeight))
    return false;
  uint32_t uCopies = 0;
  for (uint32_t k = 0; k < pPass->GetNumLayers(); ++k) {
    SceneLayer* pLayer = m_pSceneScript->GetPassLayer(uPassIndex, k);
    if (!pLayer) continue;
    for (uint32_t c = 0; c < pLayer->GetNumCallbacks(); ++c) {
      const SceneCallRecord* pCall = pLayer->GetCallback(c);
      if (pCall && pCall->bEnabled && pCall->pfnFunction) return false;
    }
    const auto i = static_cast<uint32_t>(pLayer->GetIndex());
    if (m_PrimitiveSystem.LayerHasPrimitives(static_cast<int32_t>(i))) return false;
    // Tested after the callbacks, since DrawLayerPass runs those even for a layer that is off.
    // Only the items in the bins are passed over with the layer.
    if (!pLayer->IsEnabled()) continue;
    for (uint32_t uBin = 2 * i; uBin <= 2 * i + 1; ++uBin) {
      const uint32_t uItems = m_pCullSort->GetBinItemCount(uBin);
      for (uint32_t u = 0; u < uItems; ++u)
        if (!rule.pfnIsCopy(rule.pUser, m_pCullSort->GetBinItem(uBin, u))) return false;
      uCopies += uItems;
    }
  }
  // A pass with no items is no copy: it is drawn as ever, and its readers keep to its canvas.
  return uCopies != 0;
}

// Draws one layer's share of a pass. A plain layer only flags its bins, which wait for the next
// DrawCulled, so that neighbouring layers go out in one list. A layer with a marker, a code or
// primitives of its own first sends out what is waiting under the old state, then draws its own
// bins at once and puts the pass's code back.
void XOpenGLRenderManager::DrawLayerPass(ScenePass* pPass, SceneLayer* pLayer, uint32_t uPassCode,
                                         int32_t* piMarker, uint32_t* puFlags) {
  XCullSortAction* pCull = m_pCullSort;
  const auto i = static_cast<uint32_t>(pLayer->GetIndex());
  if (pLayer->IsEnabled()) {
    bool bFlushed = false;
    const uint32_t uLayerCode = pLayer->GetCode();
    // The marker carries over from layer to layer and starts each pass at 0. With markers 0, 2, 2,
    // 0 the user value is set at the second and the fourth layer only.
    if (pLayer->GetDRMarker() != *piMarker) {
      DrawCulled();
      *piMarker = pLayer->GetDRMarker();
      pCull->ClearSceneFlags();
      const auto uMarker = static_cast<uint32_t>(*piMarker);
      m_pDrawAction->SetUserValue(&uMarker);
      m_pDrawAction->SetLayer(&uLayerCode);
      bFlushed = true;
    }
    // A code with a low byte of 0, or one equal to the pass's, asks for no switch. For any other,
    // the items waiting from earlier layers have to go out before the draw action's code changes.
    if ((uLayerCode & 0xFFu) != 0 && uLayerCode != uPassCode) {
      DrawCulled();
      pCull->ClearSceneFlags();
      m_pDrawAction->SetLayer(&uLayerCode);
      bFlushed = true;
    }
    // Primitives are drawn directly, not through the bins. The waiting items of earlier layers go
    // first to keep the script's order, and this layer's own items are flagged only afterwards, so
    // they land on top of its primitives.
    if (m_PrimitiveSystem.LayerHasPrimitives(static_cast<int32_t>(i))) {
      DrawCulled();
      DrawLayerPrimitives(pPass, pLayer);
      pCull->ClearSceneFlags();
      m_pDrawAction->SetLayer(&uLayerCode);
      bFlushed = true;
    }
    // For the culled items the pass's camera goes before the layer's. PrimitiveViewProjection asks
    // the other way round, so primitives and items of one layer can use different cameras.
    IXCamera* pCamera = CameraOf(pPass->GetAttachment());
    if (!pCamera) pCamera = CameraOf(pLayer->GetAttachment());
    pCull->SetBinsCamera(2 * i, 2 * i + 1, pCamera);
    // Bin 2i holds the opaque items and 2i+1 the transparent ones. For layer 5 a transparent pass
    // flags 11 and not 10, an opaque pass 10 and not 11, and other kinds flag both.
    switch (pPass->GetKind()) {
      case ScenePass::kKind_Transparent:
        pCull->SetSceneFlag(2 * i, false);
        pCull->SetSceneFlag(2 * i + 1, true);
        break;
      case ScenePass::kKind_Opaque:
        pCull->SetSceneFlag(2 * i, true);
        pCull->SetSceneFlag(2 * i + 1, false);
        break;
      default:
        pCull->SetSceneFlags(2 * i, 2 * i + 1, true);
        break;
    }
    // This layer ran with state of its own, so its bins are drawn now; left waiting, they would go
    // out under the code of the pass or of a later layer.
    if (bFlushed) {
      DrawCulled();
      pCull->ClearSceneFlags();
      m_pDrawAction->SetLayer(&uPassCode);
    }
  }
  // The layer's callbacks run even when the layer itself is off. The draw
  // context is the pass's flag word: a callback asking for a depth clear
  // gets it at once.
  bool bFirst = true;
  for (uint32_t c = 0; c < pLayer->GetNumCallbacks(); ++c) {
    SceneCallRecord* pCall = pLayer->GetCallback(c);
    if (!pCall || !pCall->bEnabled || !pCall->pfnFunction) continue;
    // What waits is drawn before the first callback, so that the callback draws over it. The later
    // callbacks of this layer find nothing new waiting.
    if (bFirst) {
      DrawCulled();
      pCull->ClearSceneFlags();
      bFirst = false;
    }
    // Copied, because the callback also gets the record and may change the argument while it reads
    // it.
    const std::string strArgument = pCall->strArgument;
    pCall->pfnFunction(pCall, strArgument.c_str(), puFlags);
    // The bit is taken back once served, or the next callback would clear the depth again. Other
    // bits stay set for the rest of the pass.
    if (*puFlags & XOglContext::kClearDepth) {
      m_pContext->Clear(XOglContext::kClearDepth);
      *puFlags &= ~XOglContext::kClearDepth;
    }
  }
}

HRESULT XOpenGLRenderManager::DrawLayerPrimitives(ScenePass* pPass, SceneLayer* pLayer) {
  QEB_ASSERT(pPass && "pPass != NULL");
  QEB_ASSERT(pLayer && "pLayer != NULL");
  if (!pPass || !pLayer) return 0;
  const int32_t iLayer = pLayer->GetIndex();
  XPrimitiveSystem::Cover eCover = XPrimitiveSystem::Cover::kNone;
  // The notes of NoteCoveredPrimitiveLayers hold only for the pass being walked. Without them, as
  // in DrawPassNow, which takes none, the layer is drawn with no cover assumed.
  if (m_bPassViewportWhole && pPass == m_pCurrentPass)
    eCover = std::find(m_CoveredPrimitiveLayers.begin(), m_CoveredPrimitiveLayers.end(), iLayer) !=
                     m_CoveredPrimitiveLayers.end()
                 ? XPrimitiveSystem::Cover::kLaterLayer
                 : XPrimitiveSystem::Cover::kInLayer;
  DrawPrimitiveLayer(iLayer, PrimitiveViewProjection(pPass, pLayer), eCover);
  return 0;
}

// The layer's camera goes first and the pass's stands in for it. With neither, the matrix stays as
// its constructor made it.
XMatrix4f XOpenGLRenderManager::PrimitiveViewProjection(ScenePass* pPass, SceneLayer* pLayer) const {
  IXCamera* pCamera = CameraOf(pLayer->GetAttachment());
  if (!pCamera) pCamera = CameraOf(pPass->GetAttachment());
  XMatrix4f viewProjection;
  if (pCamera) viewProjection.SetProduct(pCamera->GetViewMatrix(), pCamera->GetProjectionMatrix());
  return viewProjection;
}

// Finds primitive layers that a later layer of the same pass hides completely, so that their
// batches need not be drawn. With primitive layers 4, 7 and 9 and a cover in 7, layer 9 is tried
// first, then 7, and layer 4 is noted. Both results are reset at the top, so each early return
// before m_bPassViewportWhole is set means that nothing may be left out.
void XOpenGLRenderManager::NoteCoveredPrimitiveLayers(ScenePass* pPass, uint32_t uPassIndex, uint32_t uLowest,
                                                      uint32_t uHighest) {
  m_bPassViewportWhole = false;
  m_CoveredPrimitiveLayers.clear();
  if (!m_pContext || !m_pSceneScript) return;
  // The viewport must be the whole target: a draw outside it would not be
  // hidden by a cover inside it.
  int32_t aViewport[4] = {0, 0, 0, 0};
  m_pContext->GetViewport(&aViewport[0], &aViewport[1], &aViewport[2], &aViewport[3]);
  PassTarget target;
  if (!pPass->GetRenderCanvas()) {
    if (!m_pWindow || FAILED(m_pWindow->GetSize(&target.iWidth, &target.iHeight))) return;
  } else if (!GetPassTarget(pPass, &target)) {
    return;
  }
  if (aViewport[0] != 0 || aViewport[1] != 0 || aViewport[2] != target.iWidth || aViewport[3] != target.iHeight ||
      target.iWidth <= 0 || target.iHeight <= 0)
    return;
  // Set before the layers are looked at and kept by the returns below: a cover inside a single
  // layer needs only the whole viewport, even when no layer covers another.
  m_bPassViewportWhole = true;
  // The layers that draw primitives in this pass, in order; each draws them
  // at its one place in the pass. A layer's callback could change what a
  // later layer draws: a pass with one covers nothing.
  std::vector<SceneLayer*> layers;
  for (uint32_t k = 0; k < pPass->GetNumLayers(); ++k) {
    SceneLayer* pLayer = m_pSceneScript->GetPassLayer(uPassIndex, k);
    if (!pLayer) continue;
    for (uint32_t c = 0; c < pLayer->GetNumCallbacks(); ++c) {
      const SceneCallRecord* pCall = pLayer->GetCallback(c);
      if (pCall && pCall->bEnabled && pCall->pfnFunction) return;
    }
    const auto i = static_cast<uint32_t>(pLayer->GetIndex());
    if (std::find(layers.begin(), layers.end(), pLayer) != layers.end()) return;
    if (i < uLowest || i > uHighest || !pLayer->IsEnabled() ||
        !m_PrimitiveSystem.LayerHasPrimitives(static_cast<int32_t>(i)))
      continue;
    layers.push_back(pLayer);
  }
  // A cover is told by the programs it would draw with: on a context that
  // has drawn no primitive yet they are made here, as the pass's first
  // primitive layer would make them a moment later.
  if (layers.size() < 2 || !m_PrimitiveSystem.EnsureShaders()) return;
  const auto fWidth = static_cast<float>(target.iWidth), fHeight = static_cast<float>(target.iHeight);
  // Goes from the last layer down to the second; the first has none before it to hide. With three
  // layers k is 2, then 1. The latest cover hides the most layers, so the search ends at the first
  // one found.
  for (size_t k = layers.size(); k-- > 1;) {
    if (!m_PrimitiveSystem.LayerHasOpaqueCover(layers[k]->GetIndex(), PrimitiveViewProjection(pPass, layers[k]),
                                               fWidth, fHeight))
      continue;
    for (size_t j = 0; j < k; ++j) m_CoveredPrimitiveLayers.push_back(layers[j]->GetIndex());
    return;
  }
}

// Draws one pass by name outside a frame, without waiting for Render. The result is 0 when it was
// drawn, E_FAIL when the pass or something it needs is missing, and S_FALSE when drawing is not
// possible at the moment. S_FALSE passes a SUCCEEDED test, so a caller that wants the pixels
// compares with 0.
HRESULT XOpenGLRenderManager::RenderPassNow(const char* pszPass) {
  const HeldLock lock(m_pRenderLock.get());
  // Inside the frame's walk the pass would land between another pass's
  // layers: refused.
  if (m_pCurrentPass != nullptr) return E_FAIL;
  SceneScript* pScript = m_pSceneScript;
  if (!pScript || !pszPass || !m_pContext || !m_pDrawAction || !m_pCullSort) return E_FAIL;
  uint32_t uPassIndex = 0;
  ScenePass* pPass = nullptr;
  for (; uPassIndex < pScript->GetNumPasses(); ++uPassIndex) {
    ScenePass* pCandidate = pScript->GetPass(uPassIndex);
    if (pCandidate && std::strcmp(pCandidate->GetName(), pszPass) == 0) {
      pPass = pCandidate;
      break;
    }
  }
  if (!pPass) return E_FAIL;
  const QebRenderGateScope gate;
  if (m_uRenderingDisabled || !gate.IsEntered()) return S_FALSE;
  if (FAILED(m_pContext->Begin())) return S_FALSE;
  int32_t aViewport[4] = {0, 0, 0, 0}, aScissor[4] = {0, 0, 0, 0};
  m_pContext->GetViewport(&aViewport[0], &aViewport[1], &aViewport[2], &aViewport[3]);
  m_pContext->GetScissor(&aScissor[0], &aScissor[1], &aScissor[2], &aScissor[3]);
  // What is bound now counts as the window's buffer, so that going back to
  // the window below binds it again.
  m_pContext->BeginFrame();
  CullPassLayers(uPassIndex);
  const bool bDrawn = DrawPassNow(pPass, uPassIndex);
  m_pContext->SetRenderTarget(nullptr);
  m_pContext->SetViewport(aViewport[0], aViewport[1], aViewport[2], aViewport[3]);
  m_pContext->SetScissor(aScissor[0], aScissor[1], aScissor[2], aScissor[3]);
  m_pContext->End();
  return bDrawn ? 0 : E_FAIL;
}

// Draws the capture pass alone when the rest of the frame is skipped. It runs between the Begin
// and End of Render and so calls neither itself. The target, viewport and scissor it changes are
// put back before it returns.
void XOpenGLRenderManager::DrawCapturePassOfUnseenFrame() {
  XPrimitiveCapture& rCapture = m_PrimitiveSystem.GetCapture();
  ScenePass* pPass = rCapture.GetPass();
  if (!rCapture.IsInitialised() || !pPass || !pPass->IsEnabled()) return;
  // With no colour to clear and no records in either capture layer, the surface would come out as
  // it is already, so nothing is bound or culled.
  if (!pPass->ClearsColour() && !m_PrimitiveSystem.LayerHasPrimitives(rCapture.GetLayer2DIndex()) &&
      !m_PrimitiveSystem.LayerHasPrimitives(rCapture.GetLayer3DIndex()))
    return;
  uint32_t uPassIndex = 0;
  while (uPassIndex < m_pSceneScript->GetNumPasses() && m_pSceneScript->GetPass(uPassIndex) != pPass) ++uPassIndex;
  // The capture's pass is looked up by pointer; one that is not in the present script has no index
  // to draw by.
  if (uPassIndex == m_pSceneScript->GetNumPasses()) return;
  int32_t aViewport[4] = {0, 0, 0, 0}, aScissor[4] = {0, 0, 0, 0};
  m_pContext->GetViewport(&aViewport[0], &aViewport[1], &aViewport[2], &aViewport[3]);
  m_pContext->GetScissor(&aScissor[0], &aScissor[1], &aScissor[2], &aScissor[3]);
  m_pContext->BeginFrame();
  CullPassLayers(uPassIndex);
  DrawPassNow(pPass, uPassIndex);
  m_pContext->SetRenderTarget(nullptr);
  m_pContext->SetViewport(aViewport[0], aViewport[1], aViewport[2], aViewport[3]);
  m_pContext->SetScissor(aScissor[0], aScissor[1], aScissor[2], aScissor[3]);
}

// Fills the shared bins with one pass's layers and hands over their lights. The Reset throws away
// what was culled before, so this must not run between a frame's culling and the end of its
// passes.
void XOpenGLRenderManager::CullPassLayers(uint32_t uPassIndex) {
  SceneScript* pScript = m_pSceneScript;
  XCullSortAction* pCull = m_pCullSort;
  ScenePass* pPass = pScript->GetPass(uPassIndex);
  // The bins hold only this pass's layers; the next frame starts its own.
  pCull->SetTime(m_fTime);
  pCull->Reset();
  pCull->SetFrameStamp(m_uFrames);
  for (uint32_t k = 0; k < pPass->GetNumLayers(); ++k)
    if (SceneLayer* pLayer = pScript->GetPassLayer(uPassIndex, k)) CullLayer(pLayer);
  m_pDrawAction->SetLightRecords(pCull->GetLightRecords());
}

// Sorts one layer's scene into its two bins. The result says whether the layer has bins, not
// whether it holds items: a layer without a root node gives true, because its callbacks and
// primitives must still fall inside the span DrawScript draws.
bool XOpenGLRenderManager::CullLayer(SceneLayer* pLayer) {
  XCullSortAction* pCull = m_pCullSort;
  const auto i = static_cast<uint32_t>(pLayer->GetIndex());
  // With 161 bins layer 79 needs bin 159 and fits, while layer 80 would need 161 and is turned
  // down.
  if (2 * i + 1 >= pCull->GetBinCount()) return false;
  int32_t iOpaque = 0, iTransparent = 0;
  pLayer->GetSortOrders(&iOpaque, &iTransparent);
  pCull->SetBinSortMode(2 * i, static_cast<uint32_t>(iOpaque));
  pCull->SetBinSortMode(2 * i + 1, static_cast<uint32_t>(iTransparent));
  if (XInteriorNode* pRoot = pLayer->GetRootNode()) {
    pCull->SetGeomClassBin(0, 2 * i);
    // When both sort orders are 3 the two geometry classes share the first bin, so their items are
    // ordered among each other. For layer 5 everything goes to bin 10 and 11 stays empty.
    pCull->SetGeomClassBin(1, iOpaque == 3 && iTransparent == 3 ? 2 * i : 2 * i + 1);
    pCull->SetName(pLayer->GetName());
    pCull->Apply(pRoot);
  }
  return true;
}

// Tells whether a pass's depth clear can be dropped because nothing would use the result. It reads
// the bins and the culled span, so it is good only after the frame's culling. In doubt the answer
// is false: a clear too many costs time, while a missing one would let old depth hide new items.
bool XOpenGLRenderManager::IsDepthClearUnseen(ScenePass* pPass, uint32_t uPassIndex, uint32_t uLowest,
                                              uint32_t uHighest) {
  // A depth buffer another pass draws with (or the texture debug view or a
  // frame capture shows) is cleared as the script says.
  if (!pPass->ClearsDepth() || pPass->ClearsColour() || pPass->GetCanvas() < 0 ||
      IsFrameWatchedByTheContext())
    return false;
  const SceneCanvas* pCanvas = m_pSceneScript->GetCanvas(static_cast<uint32_t>(pPass->GetCanvas()));
  if (!pCanvas || pCanvas->iDepth < 0) return false;
  for (uint32_t q = 0; q < m_pSceneScript->GetNumPasses(); ++q) {
    const ScenePass* pOther = m_pSceneScript->GetPass(q);
    if (q == uPassIndex || !pOther || pOther->GetCanvas() < 0) continue;
    const SceneCanvas* pOtherCanvas = m_pSceneScript->GetCanvas(static_cast<uint32_t>(pOther->GetCanvas()));
    // Compared by surface and not by canvas, since two canvases may draw with one depth surface.
    if (pOtherCanvas && pOtherCanvas->iDepth == pCanvas->iDepth) return false;
  }
  // Anything the pass's layers would draw or run keeps the clear.
  for (uint32_t k = 0; k < pPass->GetNumLayers(); ++k) {
    SceneLayer* pLayer = m_pSceneScript->GetPassLayer(uPassIndex, k);
    if (!pLayer) continue;
    const auto i = static_cast<uint32_t>(pLayer->GetIndex());
    if (i < uLowest || i > uHighest) continue;
    for (uint32_t c = 0; c < pLayer->GetNumCallbacks(); ++c) {
      const SceneCallRecord* pCall = pLayer->GetCallback(c);
      if (pCall && pCall->bEnabled && pCall->pfnFunction) return false;
    }
    // Primitives draw without depth, but for the 3-D captures of the
    // capture pass, which clear the depth of their own rectangles.
    if (m_PrimitiveSystem.LayerHasPrimitives(static_cast<int32_t>(i)) &&
        pPass != m_PrimitiveSystem.GetCapture().GetPass())
      return false;
    if (pLayer->IsEnabled() && 2 * i + 1 < m_pCullSort->GetBinCount() &&
        (m_pCullSort->GetBinItemCount(2 * i) != 0 || m_pCullSort->GetBinItemCount(2 * i + 1) != 0))
      return false;
  }
  return true;
}

// Sets the pass's rectangle as viewport and scissor, then clears what the script asks for in one
// call. The script's floats are cut to whole pixels, 1279.9 becoming 1279. With nothing to clear
// the result is 0 and the context's clear colour stays as it was.
HRESULT XOpenGLRenderManager::SetPassViewportAndClear(ScenePass* pPass, bool bLeaveDepth) {
  float aViewport[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  pPass->GetViewport(aViewport);
  const auto x = static_cast<int32_t>(aViewport[0]), y = static_cast<int32_t>(aViewport[1]);
  const auto w = static_cast<int32_t>(aViewport[2]), h = static_cast<int32_t>(aViewport[3]);
  m_pContext->SetViewport(x, y, w, h);
  m_pContext->SetScissor(x, y, w, h);
  const uint32_t uClear = (pPass->ClearsColour() ? XOglContext::kClearColour : 0u) |
                          (pPass->ClearsDepth() && !bLeaveDepth ? XOglContext::kClearDepth : 0u);
  if (!uClear) return 0;
  m_pContext->SetClearColour(pPass->GetClearColour());
  return m_pContext->Clear(uClear);
}

// Draws a single pass as one turn of DrawScript's loop does, but without what needs a whole frame:
// copy rules, shadow source, layer range, covers and dropped depth clears. The caller has begun
// the context and run CullPassLayers, and puts the target, viewport and scissor back afterwards.
bool XOpenGLRenderManager::DrawPassNow(ScenePass* pPass, uint32_t uPassIndex) {
  XCullSortAction* pCull = m_pCullSort;
  m_pCurrentPass = pPass;
  m_pContext->SetCompositable(pPass->IsCompositable() ? 1 : 0);
  if (!pPass->GetRenderCanvas() && pPass->GetCanvas() >= 0) CreatePassTargets(pPass);
  m_pDrawAction->SetLightProjection(XMatrix4f::c_Identity, XMatrix4f::c_Identity, false);
  pCull->ClearSceneFlags();
  auto* pCanvas = static_cast<XRenderCanvas*>(XContainerFromUnknown(pPass->GetRenderCanvas()));
  if (FAILED(m_pContext->SetRenderTarget(pCanvas))) {
    m_pCurrentPass = nullptr;
    return false;
  }
  SetPassViewportAndClear(pPass);
  const uint32_t uPassCode = pPass->GetCode();
  m_pDrawAction->SetLayer(&uPassCode);
  m_pDrawAction->SetShadowCompare(pPass->IsShadowCaster());
  ++m_uPassesDrawnNow;
  int32_t iMarker = 0;
  uint32_t uPassFlags = 0;
  for (uint32_t k = 0; k < pPass->GetNumLayers(); ++k)
    if (SceneLayer* pLayer = m_pSceneScript->GetPassLayer(uPassIndex, k))
      DrawLayerPass(pPass, pLayer, uPassCode, &iMarker, &uPassFlags);
  DrawCulled();
  m_pContext->EndPass();
  // Set to null on both ways out: RenderPassNow takes a pass still set here for a running walk and
  // would refuse from then on.
  m_pCurrentPass = nullptr;
  return true;
}

HRESULT XOpenGLRenderManager::Flush() {
  if (XGLWindows* gl = XGLWindows::PeekInstance(); gl && gl->IsInitialised()) {
    // glFinish returns once the commands given so far are carried out, so the resources let go
    // below are no longer needed by a pending draw.
    gl->Finish();
    gl->Flush();
  }
  if (XOglApiResourceManager* pApi = XOglApiResourceManager::GetInstance()) pApi->ReleaseVolatile();
  return 0;
}

HRESULT XOpenGLRenderManager::SetCullSortAction(XCullSortAction* pAction) {
  // The new action is counted before the old one is released, so setting the action already in use
  // does not destroy it.
  if (pAction) pAction->AddRef();
  if (m_pCullSort) m_pCullSort->Release();
  m_pCullSort = pAction;
  return 0;
}

// Only records the request. It takes effect when the display is next made, by Initialise or
// SetFullScreen.
HRESULT XOpenGLRenderManager::SetDisplayMode(const XDisplaySettings* pSettings) {
  if (!pSettings) return E_POINTER;
  m_RequestedSettings = *pSettings;
  return 0;
}

HRESULT XOpenGLRenderManager::Start() {
  m_bStarted = true;
  return 0;
}

HRESULT XOpenGLRenderManager::SetTextOverlayFlag(uint8_t uFlag) {
  m_uFlags = uFlag ? (m_uFlags | kFlagTextOverlay) : (m_uFlags & ~kFlagTextOverlay);
  return 0;
}

// The flag is recorded even without a context, and a null colour leaves the context's colour
// alone. A pass that clears sets its own colour, so this one holds until the first such pass.
HRESULT XOpenGLRenderManager::SetClearColour(uint8_t uFlag, const float* pColour) {
  m_uFlags = uFlag ? (m_uFlags | kFlagClear) : (m_uFlags & ~kFlagClear);
  if (m_pContext && pColour) m_pContext->SetClearColour(pColour);
  return 0;
}

// Replaces the overlay and its writer. The stream returned is owned by the manager and ends with
// the next call or the destructor, so callers must not delete it or keep it past either. A missing
// font image is reported but is no failure.
XTextStream* XOpenGLRenderManager::CreateTextOverlay(const char* pszFontImage) {
  // The old writer writes through the old overlay's stream, so it goes before that overlay is
  // replaced.
  m_pTextWriter.reset();
  m_pTextOverlay = std::make_unique<XOglDebugText>();
  if (FAILED(m_pTextOverlay->Build(pszFontImage)))
    QebPrintf("XOpenGLRenderManager: the text overlay has no font image \"%s\": its text is collected but not "
              "drawn\n",
              pszFontImage ? pszFontImage : "");
  m_pTextWriter = std::make_unique<XTextStream>(m_pTextOverlay->GetStream());
  m_uFlags |= kFlagTextOverlay;
  return m_pTextWriter.get();
}

HRESULT XOpenGLRenderManager::AddRenderEventHandler(IXRenderEventHandler* pHandler) {
  if (!pHandler) return E_POINTER;
  // A handler registered already stays registered once.
  if (std::find(m_Handlers.begin(), m_Handlers.end(), pHandler) != m_Handlers.end()) return 0;
  // Paired with the Release in RemoveRenderEventHandler or in the destructor.
  pHandler->AddRef();
  m_Handlers.push_back(pHandler);
  return 0;
}

HRESULT XOpenGLRenderManager::RemoveRenderEventHandler(IXRenderEventHandler* pHandler) {
  auto it = std::find(m_Handlers.begin(), m_Handlers.end(), pHandler);
  if (it == m_Handlers.end()) return kHandlerNotFound;
  // Erased before the Release, so a handler that comes back here while it is being released is no
  // longer found. A frame in progress works on its own copy of the list and still calls OnEndFrame
  // on a handler removed during it.
  m_Handlers.erase(it);
  pHandler->Release();
  return 0;
}

namespace {
constexpr const char* kNoScriptReport = "A scene script must exist for this function to work";
constexpr const char* kUnknownLayerReport = "The layer could not be found";
// A name of a comma list is copied into a buffer of this size.
constexpr size_t kMaxLayerName = 256;
}  // namespace

// Looks a name up as a pass first and as a layer second, so a pass hides a layer of the same plain
// name. "Main:Sky" holds a colon and is looked for among the layers alone. On true exactly one of
// the two outputs is set, on false both are null.
bool XOpenGLRenderManager::FindNamed(const char* pszName, ScenePass** ppPass, SceneLayer** ppLayer) const {
  *ppPass = nullptr;
  *ppLayer = nullptr;
  if (!m_pSceneScript || !pszName || !*pszName) return false;
  // A layer's full name holds its pass's name and a colon: no pass has it.
  if (!std::strchr(pszName, ':')) *ppPass = m_pSceneScript->FindPass(pszName);
  if (!*ppPass) *ppLayer = m_pSceneScript->FindLayer(pszName);
  return *ppPass || *ppLayer;
}

// Gives a camera to one pass or layer, or to each name of a comma list. "a,b,c" binds "a" and
// calls itself with "b,c". A name that fails does not stop the rest, and the first failure in the
// list is the one returned.
HRESULT XOpenGLRenderManager::SetLayerCamera(const char* pszNames, IXUnknown* pCamera) {
  if (!m_pSceneScript) {
    QebAssertFailed(__FILE__, __LINE__, kNoScriptReport);
    return E_FAIL;
  }
  if (!pszNames) return E_INVALIDARG;
  // "a,b": every name of the list gets the camera; each is bound alone
  // from a bounded copy.
  if (const char* pszComma = std::strchr(pszNames, ',')) {
    const auto uLength = static_cast<size_t>(pszComma - pszNames);
    HRESULT hr = E_FAIL;
    // The copy needs room for its closing zero, so 255 characters fit and 256 are reported. The
    // last name of a list is used in place and has no such limit.
    if (uLength >= kMaxLayerName) {
      QebAssertFailed(__FILE__, __LINE__, "Layer name too long");
    } else {
      char szName[kMaxLayerName];
      std::memcpy(szName, pszNames, uLength);
      szName[uLength] = '\0';
      hr = SetLayerCamera(szName, pCamera);
    }
    const HRESULT hrRest = SetLayerCamera(pszComma + 1, pCamera);
    return FAILED(hr) ? hr : hrRest;
  }
  ScenePass* pPass = nullptr;
  SceneLayer* pLayer = nullptr;
  if (!FindNamed(pszNames, &pPass, &pLayer)) {
    QebAssertFailed(__FILE__, __LINE__, kUnknownLayerReport);
    return E_FAIL;
  }
  // The object is not checked for being a camera here. CameraOf asks at draw time and treats
  // anything else as no camera.
  if (pPass)
    pPass->SetAttachment(pCamera);
  else
    pLayer->SetAttachment(pCamera);
  return 0;
}

IXUnknown* XOpenGLRenderManager::GetLayerAttachment(const char* pszName) const {
  if (!m_pSceneScript) {
    QebAssertFailed(__FILE__, __LINE__, kNoScriptReport);
    return nullptr;
  }
  ScenePass* pPass = nullptr;
  SceneLayer* pLayer = nullptr;
  if (!FindNamed(pszName, &pPass, &pLayer)) {
    QebAssertFailed(__FILE__, __LINE__, kUnknownLayerReport);
    return nullptr;
  }
  return pPass ? pPass->GetAttachment() : pLayer->GetAttachment();
}

// The same lookup as GetLayerAttachment but without its reports, for callers to whom a missing
// script or name is an ordinary case.
IXUnknown* XOpenGLRenderManager::FindLayerCamera(const char* pszName) const {
  ScenePass* pPass = nullptr;
  SceneLayer* pLayer = nullptr;
  if (!FindNamed(pszName, &pPass, &pLayer)) return nullptr;
  return pPass ? pPass->GetAttachment() : pLayer->GetAttachment();
}

// Sets how a layer's two bins are sorted. Unlike SetLayerCamera, an unknown layer is passed over
// without a report and the result is 0.
HRESULT XOpenGLRenderManager::SetLayerSort(const char* pszLayer, int32_t iOpaqueSort, int32_t iTransparentSort) {
  if (!m_pSceneScript) {
    QebAssertFailed(__FILE__, __LINE__, "A scene script must exist for this function to work");
    return E_FAIL;
  }
  SceneLayer* pLayer = pszLayer ? m_pSceneScript->FindLayer(pszLayer) : nullptr;
  if (!pLayer) return 0;
  pLayer->SetSortOrders(iOpaqueSort, iTransparentSort);
  const int32_t i = pLayer->GetIndex();
  // The layer keeps the orders, and CullLayer copies them to the bins at each culling. Setting the
  // bins here as well makes them count for items already culled, such as those of layer 7 waiting
  // in bins 14 and 15.
  if (m_pCullSort && i >= 0 && 2u * static_cast<uint32_t>(i) + 1u < m_pCullSort->GetBinCount()) {
    m_pCullSort->SetBinSortMode(2u * static_cast<uint32_t>(i), static_cast<uint32_t>(iOpaqueSort));
    m_pCullSort->SetBinSortMode(2u * static_cast<uint32_t>(i) + 1u, static_cast<uint32_t>(iTransparentSort));
  }
  return 0;
}

// Draws a full-screen quad with a "vertex,fragment" program pair. The names are read until a quad
// has been made; after that each call draws the same quad, whatever it is given. True means that
// the quad exists, even when there is no draw action to draw it.
bool XOpenGLRenderManager::DrawNamedFullScreenQuad(const char* pszPrograms) {
  if (!m_pNamedQuad) {
    const char* pszComma = pszPrograms ? std::strchr(pszPrograms, ',') : nullptr;
    if (!pszComma) {
      // Never split past the text's end.
      QEB_ASSERT(pszComma != NULL && "the named full-screen quad needs \"vertex,fragment\"");
      return false;
    }
    const std::string strVertex(pszPrograms, static_cast<size_t>(pszComma - pszPrograms));
    const std::string strFragment(pszComma + 1);
    m_pNamedQuad = CreateFullScreenQuad(strVertex.c_str(), strFragment.c_str());
    if (!m_pNamedQuad) return false;
    if (m_pSceneScript)
      m_pSceneScript->AddNamedObject(static_cast<IXSerializable*>(m_pNamedQuad), strVertex.c_str(),
                                     strFragment.c_str());
  }
  if (m_pDrawAction) m_pDrawAction->Apply(m_pNamedQuad);
  return true;
}

// Makes a shape that fills the screen with the given programs, blended over what is there. The
// cull, depth test and depth write settings are made once and shared by the quads, so changing one
// of them changes it for each. The caller gets the shape with one reference; null when the shader,
// shape or geometry cannot be made.
XPsShape* XOpenGLRenderManager::CreateFullScreenQuad(const char* pszVertexProgram, const char* pszFragmentProgram) {
  if (!m_pQuadCullFace) {
    m_pQuadCullFace = XSNewContainer<XCullFace>();
    m_pQuadDepthTest = XSNewContainer<XDepthTest>();
    m_pQuadDepthWrite = XSNewContainer<XZBufferWriteEnable>();
    if (m_pQuadCullFace) m_pQuadCullFace->SetCullMode(kCullModeOff);
    if (m_pQuadDepthTest) {
      m_pQuadDepthTest->SetCompareFunction(kCompareFunctionNever);
      // With the depth test disabled OpenGL lets each fragment pass, so the compare function set
      // above does not hide the quad.
      m_pQuadDepthTest->SetEnable(false);
    }
    if (m_pQuadDepthWrite) m_pQuadDepthWrite->SetEnable(false);
  }
  XPsShaderInstance* pShader = QebNewProgramPairShader(pszVertexProgram, pszFragmentProgram);
  if (!pShader) return nullptr;
  auto append = [pShader](XContainer* pAttribute) {
    if (pAttribute)
      XMFImpl::AppendInterface(pShader, QEB_FIELD_OFFSET(XPsShaderInstance, m_ShaderAttributes),
                               static_cast<IXSerializable*>(pAttribute));
  };
  if (auto* pBlend = XSNewContainer<XBlendModeGL>()) {
    // Ordinary alpha blending: at an alpha of 0.25 the result is a quarter of the quad's colour
    // and three quarters of what was there.
    pBlend->SetSourceFactor(kBlendFactorSrcAlpha);
    pBlend->SetDestFactor(kBlendFactorOneMinusSrcAlpha);
    append(pBlend);
    pBlend->Release();
  }
  append(m_pQuadCullFace);
  append(m_pQuadDepthTest);
  append(m_pQuadDepthWrite);
  auto* pShape = XSNewContainer<XPsShape>();
  auto* pGeometry = XSNewContainer<XFullScreenQuad>();
  if (!pShape || !pGeometry) {
    if (pShape) pShape->Release();
    if (pGeometry) pGeometry->Release();
    pShader->Release();
    return nullptr;
  }
  pShape->m_Name = "Full-screen quad";
  pShape->m_pShader = pShader;      // the shape takes both references
  pShape->m_pGeometry = pGeometry;
  return pShape;
}

// Draws a circle of lines in the plane of constant z, 2 wide and at order 0; the order passed in
// is not used. Zero segments draw nothing, and since point is then not called, nothing is divided
// by zero.
void XOpenGLRenderManager::AddCircle(const SceneLayer* pLayer, const float afCentre[3], float fRadius,
                                     uint32_t uSegments, int32_t, const float afColour[4], uint32_t uFlags) {
  if (!afCentre) return;
  auto point = [&](uint32_t k, float* pOut) {
    // Starts at the top and turns towards +x: with 4 segments, radius 1 and the centre at the
    // origin the points are (0, 1), (1, 0), (0, -1) and (-1, 0). The last point, at k equal to
    // uSegments, meets the first again up to rounding.
    const float a = static_cast<float>(k) / static_cast<float>(uSegments) * 6.2831855f;
    pOut[0] = afCentre[0] + std::sin(a) * fRadius;
    pOut[1] = afCentre[1] + std::cos(a) * fRadius;
    pOut[2] = afCentre[2];
  };
  for (uint32_t k = 0; k < uSegments; ++k) {
    float afA[3], afB[3];
    point(k, afA);
    point(k + 1, afB);
    AddLine(pLayer, afA, afB, 2.0f, 0, afColour, uFlags);
  }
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
  // With 1024 commands waiting, the next one is refused and not queued, which the caller sees from
  // the false.
  if (m_ContextCommands.size() >= kMaxPendingCommands) return false;
  m_ContextCommands.emplace_back(uCommand, pszName);
  return true;
}

HRESULT XOpenGLRenderManager::SetSceneScript(SceneScript* pScript) {
  // Counted through the script's own interface.
  IXUnknown* pNew = pScript;
  IXUnknown* pOld = m_pSceneScript;
  // Counted before the old one is released, so that setting the same script again does not destroy
  // it between the two calls.
  if (pNew) pNew->AddRef();
  m_pSceneScript = pScript;
  m_PrimitiveSystem.SetSceneScript(pScript);
  if (pOld) pOld->Release();
  // The graphical resource manager resolves its layers in the same script
  // and carries what its layers held into the new one. It still holds the
  // old script for that.
  XGraphicalResourceManager* pGrm = XGraphicalResourceManager::c_pTheInstance;
  return pGrm ? pGrm->SetSceneScript(pScript) : 0;
}

// Fills the scene anew from the present script. The scene object is cleared and kept, not
// replaced, because the gather action holds on to the scene it was given. E_OUTOFMEMORY when no
// gather action can be made, with the scene already emptied.
HRESULT XOpenGLRenderManager::RebuildScene() {
  if (m_pScene) {
    m_pScene->Clear();
  } else {
    m_pScene = new XScene;
    m_pScene->AddRef();
  }
  if (!m_pGatherAction) {
    IXUnknown* p = XGatherSceneAction::c_class.CreateInstance();
    if (!p) return E_OUTOFMEMORY;
    p->AddRef();
    m_pGatherAction = static_cast<XGatherSceneAction*>(static_cast<IXAction*>(p));
    m_pGatherAction->SetScene(m_pScene);
  }
  // The cameras, lights and proxies of the resource manager's root, then of
  // every layer's root, in the script's order.
  if (XGraphicalResourceManager* pGrm = XGraphicalResourceManager::c_pTheInstance)
    if (XInteriorNode* pRoot = pGrm->GetLightRoot()) m_pGatherAction->Apply(pRoot);
  if (m_pSceneScript)
    for (uint32_t i = 0; i < m_pSceneScript->GetNumLayers(); ++i)
      if (SceneLayer* pLayer = m_pSceneScript->GetLayer(i))
        if (XInteriorNode* pRoot = pLayer->GetRootNode()) m_pGatherAction->Apply(pRoot);
  return 0;
}

bool XOpenGLRenderManager::NotifyContextDisplayChanged() {
  if (!HasRenderContext()) return false;
  ++m_uContextDisplayChanges;
  return true;
}

void XOpenGLRenderManager::SetSceneSize(int32_t iWidth, int32_t iHeight, bool bFullscreen) {
  // Clamped before the cast to 16 bits: 70000 is stored as 65535, where a bare cast would give
  // 4464, and a negative size becomes 0.
  m_uSceneWidth = static_cast<uint16_t>(std::clamp(iWidth, 0, 65535));
  m_uSceneHeight = static_cast<uint16_t>(std::clamp(iHeight, 0, 65535));
  m_bSceneFullscreen = bFullscreen;
}

// One rectangle is kept per name: a second call for the same pass overwrites the first. Shutdown
// drops them all.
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

// A null pRect is allowed and asks only whether the pass has a rectangle. When the result is
// false, pRect is left untouched.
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

namespace {

// Query names the shared definitions do not carry.
constexpr uint32_t kCurrentProgram = 0x8B8D;
constexpr uint32_t kVertexArrayBinding = 0x85B5;
constexpr uint32_t kArrayBufferBinding = 0x8894;
constexpr uint32_t kBlendSrcRgb = 0x80C9;
constexpr uint32_t kBlendDstRgb = 0x80C8;
constexpr uint32_t kBlendSrcAlpha = 0x80CB;
constexpr uint32_t kBlendDstAlpha = 0x80CA;
constexpr uint32_t kTextureBinding2D = 0x8069;
constexpr uint32_t kActiveTexture = 0x84E0;
constexpr uint32_t kDepthWriteMask = 0x0B72;

}  // namespace

// Draws a layer's primitives between two draws of the draw action. They use OpenGL directly, so
// the state they change is read first and put back after; otherwise the draw action would trust
// its own record and leave out calls that had become necessary.
void XOpenGLRenderManager::DrawPrimitiveLayer(int32_t iLayer, const XMatrix4f& viewProjection,
                                              XPrimitiveSystem::Cover eCover) {
  XGLWindows* gl = XGLWindows::PeekInstance();
  // Without programs (no GL, or one failed) the layer is spent undrawn.
  if (!gl || !m_PrimitiveSystem.EnsureShaders()) {
    if (XPrimitiveLayer* pLayer = m_PrimitiveSystem.GetLayer(iLayer)) pLayer->m_Count = 0;
    return;
  }
  int32_t aiViewport[4] = {0, 0, 0, 0};
  if (m_pContext) m_pContext->GetViewport(&aiViewport[0], &aiViewport[1], &aiViewport[2], &aiViewport[3]);
  m_PrimitiveSystem.SetDisplaySize(static_cast<float>(m_CurrentSettings.iWidth),
                                   static_cast<float>(m_CurrentSettings.iHeight));
  m_PrimitiveSystem.SetAtlasSurfaceSize(static_cast<float>(aiViewport[2]), static_cast<float>(aiViewport[3]));
  // The capture surface's texture, looked up once its pass has a target.
  XPrimitiveCapture& rCapture = m_PrimitiveSystem.GetCapture();
  // Looked up only while the texture is still 0. The pass has to be initialised with the capture,
  // and GetPassTarget makes its target when it has none yet.
  if (rCapture.IsInitialised() && rCapture.GetSurfaceTexture() == 0 && rCapture.GetPass()) {
    PassTarget target;
    if (GetPassTarget(rCapture.GetPass(), &target)) rCapture.SetSurfaceTexture(target.uTexture);
  }
  // The state the layer's batches change, put back for the draw action,
  // which keeps its own record of what it set.
  const int32_t iProgram = gl->QueryInteger(kCurrentProgram);
  const int32_t iVertexArray = gl->QueryInteger(kVertexArrayBinding);
  const int32_t iBuffer = gl->QueryInteger(kArrayBufferBinding);
  const int32_t iBlend = gl->QueryInteger(XGL_BLEND);
  const int32_t iDepthTest = gl->QueryInteger(XGL_DEPTH_TEST);
  const int32_t iCull = gl->QueryInteger(XGL_CULL_FACE);
  const int32_t iScissor = gl->QueryInteger(XGL_SCISSOR_TEST);
  const int32_t iDepthMask = gl->QueryInteger(kDepthWriteMask);
  const int32_t aiBlend[4] = {gl->QueryInteger(kBlendSrcRgb), gl->QueryInteger(kBlendDstRgb),
                              gl->QueryInteger(kBlendSrcAlpha), gl->QueryInteger(kBlendDstAlpha)};
  const int32_t iActive = gl->QueryInteger(kActiveTexture);
  // A texture binding belongs to the active unit, so unit 0 is made active before its texture is
  // read. Going back, the texture is bound to unit 0 first and the old unit is made active after
  // that.
  gl->ActiveTexture(XGL_TEXTURE0);
  const int32_t iTexture = gl->QueryInteger(kTextureBinding2D);
  // Keeps the primitives from writing depth, which would hide items drawn after them in the pass.
  gl->DepthMask(0);
  // With the default vertex array bound, the attribute pointers and the index buffer set by the
  // primitives do not land in the draw action's vertex array. The index buffer binding is part of
  // a vertex array, which is why only the array buffer is saved separately.
  gl->BindVertexArray(0);
  m_PrimitiveSystem.DrawLayer(iLayer, viewProjection, aiViewport, eCover);
  gl->BindTexture(XGL_TEXTURE_2D, static_cast<uint32_t>(iTexture));
  gl->ActiveTexture(static_cast<uint32_t>(iActive));
  gl->BindBuffer(XGL_ARRAY_BUFFER, static_cast<uint32_t>(iBuffer));
  gl->BindVertexArray(static_cast<uint32_t>(iVertexArray));
  gl->UseProgram(static_cast<uint32_t>(iProgram));
  // Not read beforehand but set to plain addition, so the code around the primitives has to work
  // with that equation.
  gl->BlendEquation(XGL_FUNC_ADD);
  gl->BlendFuncSeparate(static_cast<uint32_t>(aiBlend[0]), static_cast<uint32_t>(aiBlend[1]),
                        static_cast<uint32_t>(aiBlend[2]), static_cast<uint32_t>(aiBlend[3]));
  gl->DepthMask(iDepthMask != 0 ? 1 : 0);
  // Each line puts one direction back: blending is only switched off, and the depth test, culling
  // and the scissor test are only switched on. A batch that leaves one of them the other way round
  // would need a line added here.
  if (iBlend == 0) gl->Disable(XGL_BLEND);
  if (iDepthTest != 0) gl->Enable(XGL_DEPTH_TEST);
  if (iCull != 0) gl->Enable(XGL_CULL_FACE);
  if (iScissor != 0) gl->Enable(XGL_SCISSOR_TEST);
}
