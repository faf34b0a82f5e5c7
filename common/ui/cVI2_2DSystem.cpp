/*
 * Owns the state the 2D UI shares (clock, input, navigation, callbacks, cursor, camera and layer
 * table) and drives it through one instance. Initialise sets the parts up once, and
 * SetupSceneScript then ties named render layers to the UI camera and sets the UI's size. After
 * that Update feeds input, clock and flow system in that order, and GraphicalUpdate draws. A busy
 * flag keeps either from running while a draw is in progress. AddPrimitive and AddLine pass shapes
 * on to the render manager.
 */
#include "common/ui/cVI2_2DSystem.h"

#include "common/ui/cRM_System.h"

#include "common/ui/cVI2_2DMenu.h"
#include "common/ui/cVI2_2DScene.h"
#include "common/ui/cVI2_RFlowSystem.h"
#include "common/ui/cVUZ_Report.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xrm/SceneScript.h"
#include "qeb/xs/XCamera.h"
#include "qeb/xs/XDisplayBase.h"
#include "qeb/xs/XDisplayManager.h"
#include "qeb/xsogl/XOpenGLRenderManager.h"

namespace cVI2_2DSystemDetail {
cVI2_2DSystem* g_pTheInstance = nullptr;
}  // namespace cVI2_2DSystemDetail

using namespace cVI2_2DSystemDetail;

// Creates the system on first use. Use PeekInstance where asking must not create it.
cVI2_2DSystem* cVI2_2DSystem::GetInstance() {
  if (!g_pTheInstance) g_pTheInstance = new cVI2_2DSystem();
  QEB_ASSERT(g_pTheInstance && "c_pTheInstance");
  return g_pTheInstance;
}

cVI2_2DSystem* cVI2_2DSystem::PeekInstance() { return g_pTheInstance; }

void cVI2_2DSystem::DestroyInstance() {
  cVI2_2DSystem* p = g_pTheInstance;
  // Cleared before the delete, so code that peeks during destruction finds null and not a
  // half-destroyed system.
  g_pTheInstance = nullptr;
  delete p;
}

bool cVI2_2DSystem::HasCurrentScene() { return g_pTheInstance && g_pTheInstance->m_pCurrentScene; }

cVI2_2DSystem::cVI2_2DSystem() {
  m_Clock.Reset();
  Reset();
}

cVI2_2DSystem::~cVI2_2DSystem() {
  Reset();
  m_StyleGuide.Clear();
  m_Cursor.Disable();
  m_Cursor.SetVisibilityTimer(0.0f);
  // Gives back the reference taken in CreateCamera. Reset does not touch the camera, so it
  // survives a restart.
  if (m_pCamera) m_pCamera->Release();
  m_pCamera = nullptr;
}

void cVI2_2DSystem::Reset() {
  m_bInitialised = false;
  m_fScreenWidth = 100.0f;
  m_fScreenHeight = 100.0f;
  m_Clock.Reset();
  for (uint32_t& uLayer : m_Layers) uLayer = 0;
  m_CallbackSystem.Clear();
  // Only a scene made by Initialise is deleted. One that belongs to someone else is left alone,
  // and so is the pointer to it.
  if (m_bOwnScene) {
    delete m_pCurrentScene;
    m_pCurrentScene = nullptr;
    m_bOwnScene = false;
  }
  m_InputSystem.Reset();
  m_Navigation.ResetNavigation();
  m_StyleGuide.Clear();
}

// A repeated call returns true and ignores its arguments until Reset has run.
bool cVI2_2DSystem::Initialise(const std::vector<cVI2_CBRegisterFn>& callbackRegistrars,
                               const std::vector<cVI2_CBRegisterFn>& dataRegistrars, bool bOwnScene, TextHook pfnText,
                               FlagHook pfnFlag) {
  if (m_bInitialised) return true;
  m_pfnText = pfnText;
  m_pfnFlag = pfnFlag;
  bool bResult = m_CallbackSystem.Initialise(callbackRegistrars);
  QEB_ASSERT(bResult == true);
  bResult = m_DataSystem.Initialise(dataRegistrars);
  QEB_ASSERT(bResult == true);
  m_bOwnScene = bOwnScene;
  if (bOwnScene) {
    // The editor's working scene; the clock stays stopped.
    m_pCurrentScene = new cVI2_2DScene();
    QEB_ASSERT(m_pCurrentScene != NULL);
    if (m_pCurrentScene) m_pCurrentScene->Initialise(GetLayer(1));
  } else if (!m_Clock.IsRunning()) {
    m_Clock.Start();
  }
  if (XOpenGLRenderManager* pRenderManager = QebGetOpenGLRenderManager()) {
    const XDisplaySettings* pSettings = pRenderManager->GetCurrentSettings();
    if (pSettings) {
      // The UI starts from a nominal 1920 x 1080, while the display gets the real pixel size.
      // SetupSceneScript later passes the pixel size to SetScreenSize.
      m_fScreenWidth = 1920.0f;
      m_fScreenHeight = 1080.0f;
      XDisplayManager* pDisplays = XDisplayManager::GetInstance();
      if (XDisplayBase* pCurrent = pDisplays ? pDisplays->GetCurrent() : nullptr)
        pCurrent->SetSize(static_cast<float>(pSettings->iWidth), static_cast<float>(pSettings->iHeight));
    }
  }
  if (!m_InputSystem.IsInitialised()) m_InputSystem.Initialise();
  m_Cursor.Enable();
  if (m_Cursor.GetX() != 0.0f || m_Cursor.GetY() != 0.0f) m_Cursor.SetPosition(0.0f, 0.0f);
  m_Cursor.SetVisibilityTimer(0.0f);
  m_Cursor.SetTextureResource(cRM_System::GetInstance()->GetCursorEntry(0).ToU32());
  m_StyleGuide.Load();
  m_bInitialised = true;
  return true;
}

// The width comes to 1920 whatever the display, and the height follows the display's shape as 1920
// * pixel height / pixel width. Pixel sizes must not be zero.
void cVI2_2DSystem::ComputeUISize(float fPixelWidth, float fPixelHeight, float& fWidth, float& fHeight) {
  // Single precision, in this order, so that common displays give whole
  // numbers (1280 x 720: 1920 x 1080; 1280 x 1024: 1920 x 1536).
  const float fH = fPixelHeight / 1080.0f;
  fWidth = 1080.0f / fPixelHeight * 1920.0f * fH;
  fHeight = 1920.0f / fPixelWidth * 1080.0f * fH;
}

void cVI2_2DSystem::CreateCamera() {
  if (m_pCamera) return;
  IXUnknown* pObject = XCamera::c_class.CreateInstance();
  m_pCamera = pObject ? static_cast<XCamera*>(static_cast<IXCamera*>(pObject)) : nullptr;
  QEB_ASSERT(m_pCamera);
  // The system holds its own reference for as long as it keeps the pointer.
  if (m_pCamera) m_pCamera->AddRef();
}

// Puts the origin in the middle: 1920 x 1080 spans -960 to 960 and -540 to 540. Without a camera
// it does nothing, so the camera has to exist before the viewport is set.
void cVI2_2DSystem::ApplyProjection() {
  if (!m_pCamera) return;
  m_pCamera->SetFrustum(XCameraFrustum{-m_fUIWidth / 2.0f, m_fUIWidth / 2.0f, -m_fUIHeight / 2.0f, m_fUIHeight / 2.0f, -1.0f,
                           1.0f, true});
}

// The position of a name in ppPassNames is the slot that GetLayer uses. Names beyond kNumLayers
// are ignored, and a null array is accepted only with a count of 0.
bool cVI2_2DSystem::SetupSceneScript(const char* const* ppPassNames, uint32_t uCount,
                                     XOpenGLRenderManager* pRenderManager) {
  QEB_ASSERT(pRenderManager != NULL);
  if (!pRenderManager || (!ppPassNames && uCount)) return false;
  CreateCamera();
  for (uint32_t k = 0; k < uCount && k < kNumLayers; ++k) {
    const char* pLayerName = ppPassNames[k];
    QEB_ASSERT(pLayerName != NULL && pLayerName[0] != 0);
    if (!pLayerName || !pLayerName[0]) continue;
    const HRESULT hr = pRenderManager->SetLayerCamera(pLayerName, static_cast<IXUnknown*>(static_cast<IXCamera*>(m_pCamera)));
    SceneScript* pScript = pRenderManager->GetSceneScript();
    // The index is looked up only if the camera was accepted; -1 leaves the slot as it was.
    const int32_t iLayer = SUCCEEDED(hr) && pScript ? pScript->GetLayerIndex(pLayerName) : -1;
    QEB_ASSERT(iLayer >= 0 && "pLayer != NULL");
    const XDisplaySettings* pSettings = pRenderManager->GetCurrentSettings();
    const float fW = static_cast<float>(pSettings->iWidth);
    const float fH = static_cast<float>(pSettings->iHeight);
    float fUIWidth = 0.0f;
    float fUIHeight = 0.0f;
    ComputeUISize(fW, fH, fUIWidth, fUIHeight);
    SetViewport(0.0f, 0.0f, fUIWidth, fUIHeight);
    SetScreenSize(fW, fH);
    if (iLayer >= 0) m_Layers[k] = static_cast<uint32_t>(iLayer);
  }
  return true;
}

void cVI2_2DSystem::SetViewport(float fX, float fY, float fWidth, float fHeight) {
  m_fViewport[0] = fX;
  m_fViewport[1] = fY;
  m_fViewport[2] = fWidth;
  m_fViewport[3] = fHeight;
  m_fUIWidth = fWidth;
  m_fUIHeight = fHeight;
  ApplyProjection();
}

bool cVI2_2DSystem::IsAspect16x9() const {
  // An exact comparison works because true 16:9 sizes round to this same float: 1920 x 1080 and
  // 1280 x 720 match, while 1366 x 768 gives about 1.7786 and does not.
  return m_fScreenHeight != 0.0f && m_fScreenWidth / m_fScreenHeight == 1.7777778f;
}

bool cVI2_2DSystem::Update(float fTime, float fStep, int32_t iPaused) {
  if (m_bRenderBusy) return false;
  // A zero step counts as success and updates nothing, not even input.
  if (fStep == 0.0f) return true;
  if (!m_InputSystem.Update()) {
    VUZ_Warning("cVI2_2DSystem::Update --> Problem Updating the Input System");
    return false;
  }
  // Tested after the input update, so input stays current while the clock is stopped.
  if (m_Clock.GetState() < cVI2_UIClock::kStateRunning) return true;
  m_Clock.Advance(fTime);
  if (!gRFlowSystem.Update(fTime, fStep, iPaused)) {
    VUZ_Warning("cVI2_2DSystem::Update --> Problem Updating the Flow System");
    return false;
  }
  return true;
}

// Draws one frame. Each return after the flag is set has to clear it, or all later updates and
// draws would be refused.
bool cVI2_2DSystem::GraphicalUpdate(float fTime, float fStep, int32_t iFlag) {
  if (m_bRenderBusy) return false;
  m_bRenderBusy = true;
  if (m_Clock.GetState() < cVI2_UIClock::kStateRunning) {
    m_bRenderBusy = false;
    return false;
  }
  m_Clock.AdvanceRender(fTime);
  // With no flow system there is nothing to draw, which is not an error.
  if (!gRFlowSystem.IsInitialised()) {
    m_bRenderBusy = false;
    return true;
  }
  const bool bResult = gRFlowSystem.Render(fStep, iFlag);
  if (!bResult) VUZ_Warning("cVI2_2DSystem::Update --> Problem Updating the Flow System");
  m_bRenderBusy = false;
  return bResult;
}

XPrimitive* cVI2_2DSystem::AddPrimitive(uint32_t uLayer) {
  XOpenGLRenderManager* pRenderManager = QebGetOpenGLRenderManager();
  // Null for a layer out of range or before a render manager exists, so callers have to test the
  // result.
  if (!pRenderManager || uLayer >= static_cast<uint32_t>(XPRIM_MAX_LAYERS)) return nullptr;
  return pRenderManager->GetPrimitiveSystem().AddPrimitive(static_cast<int32_t>(uLayer));
}

bool cVI2_2DSystem::AddLine(uint32_t uLayer, const float afFrom[2], const float afTo[2], float fWidth,
                            const float afColour[4], int32_t iOrder) {
  XOpenGLRenderManager* pRenderManager = QebGetOpenGLRenderManager();
  if (!pRenderManager || uLayer >= static_cast<uint32_t>(XPRIM_MAX_LAYERS)) return false;
  // The primitive system takes 3D points; UI lines lie at depth 0.
  const float afA[3] = {afFrom[0], afFrom[1], 0.0f};
  const float afB[3] = {afTo[0], afTo[1], 0.0f};
  return pRenderManager->GetPrimitiveSystem().AddLine(static_cast<int32_t>(uLayer), afA, afB, fWidth, iOrder,
                                                      afColour, 0) != nullptr;
}
