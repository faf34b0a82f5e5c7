// The application base with a display: it holds the render manager, a
// default camera and the requested display mode, and it owns the frame.
//
// A frame (Tick) measures nothing itself: the caller hands it the real time
// since the previous frame. The step is clamped to 0.15 s (unless a fixed
// step is set), multiplied by the time scale (a product of exactly 0 becomes
// 0.001 s) and is 0 while the engine task manager is paused. The update
// (which runs the logic ticks) gets that step; then display-mode requests
// are applied (the first that applies of: full-screen toggle, new mode,
// display reset) and the frame is rendered.
//
// Run is a blocking loop of Step; a host with its own loop calls PrepareRun
// once and then its own per-frame step, which ends in Tick.
#pragma once

#include <cstdint>

#include "qeb/qebhelp/AppBaseRenderTask.h"
#include "qeb/qebhelp/QebAppBase.h"
#include "qeb/xsogl/XDisplaySettings.h"

class IXCamera;
class IXStorage;
class XImage;
class XFrameProfiler;
class XOpenGLRenderManager;

// The interface through which LoadObjectFile hands out a loaded object.
inline constexpr GUID IID_IXLoadedObject = {
    0x9BF7FA6A, 0x5012, 0x4BCF, {0xB1, 0x12, 0x26, 0x8A, 0xAE, 0x60, 0x8E, 0xD0}};

namespace QebHelp {

class Qeb3dAppBase : public QebAppBase {
  QEB_DECLARE_CLASS(Qeb3dAppBase)

 public:
  static constexpr float kMaxFrameStep = 0.15f;
  static constexpr float kZeroScaleStep = 0.001f;

  // Render manager kinds of CreateRenderManager.
  static constexpr uint32_t kRenderManagerOpenGL = 2;

  Qeb3dAppBase();
  ~Qeb3dAppBase() override;

  // -- IXApplication ---------------------------------------------------------
  // 0 for the window closed (256) and quit (512) messages, which stop the
  // run; 1 for the rest (261 windowed, 262 full screen, 513 toggle request).
  HRESULT OnMessage(Message* pMsg) override;
  float SetTimeScale(float fScale) override;
  float GetTimeScale() override { return m_fTimeScale; }
  HRESULT RequestQuit() override;
  bool IsQuitRequested() override { return !m_bRunning; }
  // PrepareRun, Step while running, then takes the resource manager's lock.
  HRESULT Run() override;
  // Takes the render manager from the record (required) and makes the
  // default camera.
  HRESULT Init(const DefaultQebAppInit_t& rInit) override;
  // Shuts the render manager down and lets it go.
  HRESULT Shutdown() override;
  HRESULT RequestDisplayReset() override;

  // -- The frame -------------------------------------------------------------
  // One frame of Run: the real time since the previous frame, Tick, and the
  // frame-rate meter. Returns the running flag.
  virtual bool Step();
  // Hooks for derived applications; the base's answer 0 and do nothing.
  virtual HRESULT OnHookA(uintptr_t /*uArgA*/, uintptr_t /*uArgB*/) { return 0; }
  virtual HRESULT OnHookB(uintptr_t /*uArgA*/, uintptr_t /*uArgB*/) { return 0; }
  virtual HRESULT Tick(float fElapsed);
  // The frame's update with the step; here it keeps the floating-point mode
  // at round-to-nearest.
  virtual HRESULT Update(float fStep);
  virtual HRESULT OnPostUpdate() { return 0; }
  virtual HRESULT OnPreRender() { return 0; }
  virtual HRESULT OnPostRender() { return 0; }
  // The render manager's start operation.
  virtual HRESULT PrepareRenderManager();
  // Called when a display-mode request changed width, height or full screen.
  virtual HRESULT OnDisplaySettingsChanged(const XDisplaySettings& rSettings);
  // A display-mode request, built from the application's fields, before it
  // is applied: the host may fit it to where it shows the display (a full
  // screen takes the screen's size). The base's keeps it as it is; the
  // application's width and height then take the request's.
  virtual void FitDisplayRequest(XDisplaySettings& /*rRequest*/, const XDisplaySettings& /*rCurrent*/) {}
  // A hook for derived applications; the base's does nothing.
  virtual void OnHookC() {}

  // Restarts the frame-rate meter and the frame clock before a run.
  void PrepareRun();
  // The step Tick would use for an elapsed time (no side effects).
  float ComputeStep(float fElapsed) const;

  // -- Display -----------------------------------------------------------------
  // Stores the mode and requests it for the next frame.
  void SetDisplaySettings(int iWidth, int iHeight, int iRefresh, int iPixelValue, bool bFullscreen, int iVSync);
  // Creates the render manager of the kind (2: OpenGL) and initialises its
  // display with the requested mode.
  HRESULT CreateRenderManager();
  // The display-mode record built from the requested fields.
  XDisplaySettings BuildDisplaySettings() const;

  // -- The render manager's scene and frame capture ---------------------------
  // Each forwards to the render manager; without one the operation fails
  // (E_FAIL, or null) and nothing is handed out.
  // Gives the camera to the render layer ("pass:layer").
  HRESULT SetLayerCamera(const char* pszLayer, IXCamera* pCamera);
  // The render layer's camera (no reference added), or null.
  IXCamera* GetLayerCamera(const char* pszLayer) const;
  // Gathers the scene again from the layers' roots.
  HRESULT RebuildScene();
  // Writes the frame as an image file (a free "Screen%03d.bmp" name when
  // pszName is null; the default file system when pStorage is null).
  HRESULT SaveScreenshot(const char* pszName, IXStorage* pStorage);
  // The frame as a new image (one reference for the caller) in *ppOut, and
  // returned.
  XImage* CaptureScreen(XImage** ppOut);
  // The frame encoded as PNG in a new memory block, and its size.
  HRESULT CaptureScreenPng(void** ppData, int32_t* pSize);

  // Loads an engine object file and answers its IID_IXLoadedObject
  // interface (one reference for the caller); the load's error, or E_FAIL
  // when the object lacks the interface.
  HRESULT LoadObjectFile(const char* pszFileName, IXUnknown** ppOut);

  void SetFixedStep(float fStep) { m_fFixedStep = fStep; }
  float GetFixedStep() const { return m_fFixedStep; }
  bool IsFixedStepEnabled() const { return m_fFixedStep != 0.0f; }
  void SetRenderEnabled(bool bEnabled) { m_bRenderEnabled = bEnabled; }
  bool IsRenderEnabled() const { return m_bRenderEnabled; }
  void SetUpdateEnabled(bool bEnabled) { m_bUpdateEnabled = bEnabled; }
  bool IsUpdateEnabled() const { return m_bUpdateEnabled; }
  void SetExternalRender(bool bExternal) { m_bExternalRender = bExternal; }
  bool IsRunning() const { return m_bRunning; }
  uint32_t GetFrameCount() const { return m_uFrameCount; }
  uint32_t GetLastUpdateTime() const { return m_uLastUpdateTime; }
  XOpenGLRenderManager* GetRenderManager() const { return m_pRenderMgr.Get(); }
  IXCamera* GetCamera() const { return m_pCamera.Get(); }
  AppBaseRenderTask& GetRenderTask() { return m_RenderTask; }
  XFrameProfiler* GetFrameProfiler() const { return m_pFrameProfiler; }

  int32_t GetWidth() const { return m_iWidth; }
  int32_t GetHeight() const { return m_iHeight; }
  bool IsFullscreen() const { return m_bFullscreen; }
  uint32_t GetVerticalSync() const { return m_uVerticalSync; }
  uint8_t GetRefreshA() const { return m_uRefreshA; }
  void SetWidth(int32_t iWidth) { m_iWidth = iWidth; }
  void SetHeight(int32_t iHeight) { m_iHeight = iHeight; }
  void SetFullscreenField(bool bFullscreen) { m_bFullscreen = bFullscreen; }
  void SetRefresh(uint8_t uRefresh) { m_uRefreshA = m_uRefreshB = uRefresh; }
  void SetVerticalSync(uint32_t uVSync) { m_uVerticalSync = uVSync; }
  bool IsToggleFullscreenRequested() const { return m_bToggleFullscreenRequest; }
  bool IsDisplayModeRequested() const { return m_bDisplayModeRequest; }
  bool IsDisplayResetRequested() const { return m_bDisplayResetRequest; }

 protected:
  float m_fTimeScale = 1.0f;
  bool m_bRunning = true;
  uint32_t m_uRenderManagerKind = kRenderManagerOpenGL;
  int32_t m_iWidth = 800;
  int32_t m_iHeight = 600;
  bool m_bFullscreen = false;
  uint8_t m_uDisplayFlagA = 0;
  uint8_t m_uDisplayFlagB = 0;
  bool m_bToggleFullscreenRequest = false;
  bool m_bDisplayModeRequest = false;
  bool m_bRenderEnabled = true;
  bool m_bDisplayResetRequest = false;
  bool m_bExternalRender = false;
  uint32_t m_uVerticalSync = 1;
  uint8_t m_uPixelValueA = 24;
  uint8_t m_uPixelValueB = 32;
  uint8_t m_uRefreshA = 60;
  uint8_t m_uRefreshB = 60;
  AppBaseRenderTask m_RenderTask;
  QebPtr<IXCamera> m_pCamera;
  bool m_bUpdateEnabled = true;
  uint32_t m_uLastUpdateTime = 0;  // microseconds
  QebPtr<XOpenGLRenderManager> m_pRenderMgr;
  float m_fFixedStep = 0.0f;
  uint32_t m_uFrameCount = 0;
  float m_fLastFrameTime = 0.0f;
  XFrameProfiler* m_pFrameProfiler = nullptr;  // made here, left switched off
  bool m_bHoldsRunLock = false;  // Run ended with the resource manager's lock
};

// The resource manager's lock, taken around resource work of the frame.
void LockResourceManager();
void UnlockResourceManager();

}  // namespace QebHelp
