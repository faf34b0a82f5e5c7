// The render manager: the one object through which the application draws a
// frame. It owns the display objects (screen, window, render context, draw
// action) and the cull-and-sort action, and holds the scene script. Each
// frame culls the script's layer roots into the action's bins (two per
// layer: opaque and transparent), then walks the passes in order: each pass
// makes its target current, sets its viewport and scissor, clears, and draws
// the flagged bins of its layers, their primitives and their callbacks.
// The cameras the passes and layers are seen through are
// the script's own (its passes' and layers' attachments). It also keeps the
// display mode, the render event handlers, the scene commands and shader
// defines of its context.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "qeb/xbase/QebClass.h"
#include "qeb/xbase/QebObject.h"
#include "qeb/xsogl/XDisplaySettings.h"
#include "qeb/xsogl/XOpenGLPrimitiveSystem.h"

class IXRenderEventHandler;
class IXStorage;
class XImage;
class XContainer;
class XNode;
class XBoundAction;
class XCullSortAction;
class XGatherSceneAction;
class XScene;
class IXCamera;
class ScenePass;
class SceneLayer;
class XOglContext;
struct XOglTextEntry;
class XGraphicalResourceManager;
class XRenderCanvas;
class XOglDebugText;
class XTextStream;
class XOglDrawAction;
class XOglDisplayMode;
class XOglScreen;
class XOglWindow;
class XOpenGLRenderManager;
class XTMutex;
class XPsShape;
class XCullFace;
class XDepthTest;
class XZBufferWriteEnable;
class SceneScript;
template <class T>
class QebPtr;

inline constexpr GUID CLSID_XOpenGLRenderManager = {
    0x93D5E7BA, 0x0629, 0x43EC, {0xA7, 0xAA, 0xD6, 0x2D, 0x39, 0xB0, 0xE4, 0x9A}};
inline constexpr GUID IID_IXRenderManager = {
    0x61C8A4F2, 0x3E07, 0x4B9D, {0xB6, 0x25, 0x90, 0xDA, 0x1F, 0x7C, 0x38, 0x0E}};
// The message-hook interface of a render window.
inline constexpr GUID IID_IXWindowMessageHook = {
    0x8C1742E6, 0xDF08, 0x4377, {0xB8, 0x6D, 0x20, 0xAF, 0xC3, 0xCD, 0xE5, 0x6F}};

// The render-initialisation block of the application's start-up record,
// handed unchanged to the render manager.
struct XRenderInit {
  uint32_t uValueA = 0;   // the shell sets 80
  uint32_t uValueB = 0;   // 3500 in the game run mode, 10000 otherwise
  uint8_t uFlag = 0;
  uint32_t uWindowId = 0;
  XOpenGLRenderManager* m_pRenderManager = nullptr;  // required
};

class IXRenderManager : public IXTypedObject {
 public:
  virtual HRESULT Initialise(const XRenderInit* pInit, const uint16_t* pValue, const uint8_t* pFlag) = 0;
  virtual HRESULT Shutdown() = 0;
  virtual HRESULT ResetDisplay() = 0;
  virtual HRESULT SetFullScreen(uint8_t uFullScreen) = 0;
  virtual HRESULT Render(float fStep, int32_t iArgA, int32_t iArgB) = 0;
  virtual HRESULT SetDisplayMode(const XDisplaySettings* pSettings) = 0;
  virtual HRESULT ApplyDisplayMode(const XDisplaySettings* pSettings) = 0;
  virtual const XDisplaySettings* GetCurrentSettings() const = 0;
  virtual const XDisplaySettings* GetRequestedSettings() const = 0;
};

class XOpenGLRenderManager : public QebObject<IXRenderManager, QEB::OnHeap>,
                             public QebSingleton<XOpenGLRenderManager> {
  QEB_DECLARE_SINGLETON_CLASS(XOpenGLRenderManager)
  QEB_BEGIN_INTERFACE_MAP(XOpenGLRenderManager)
  QEB_INTERFACE_ENTRY(IID_IXRenderManager, IXRenderManager)
  QEB_INTERFACE_ENTRY(IID_IXTypedObject, IXRenderManager)
  QEB_END_INTERFACE_MAP()

 public:
  static constexpr uint32_t kRenderManagerTypeOpenGL = 2;

  XOpenGLRenderManager();
  ~XOpenGLRenderManager() override;

  HRESULT Initialise(const XRenderInit* pInit, const uint16_t* pValue, const uint8_t* pFlag) override;
  HRESULT Shutdown() override;
  // Tells the render event handlers of a display reset (with the current
  // settings); nothing is made again.
  HRESULT ResetDisplay() override;
  // The full-screen switch: the requested settings take the byte, the
  // handlers hear that the display is changing (the requested settings),
  // the display objects go (OnDisplayLost) and are made again from the
  // requested settings, and the handlers hear of the reset (the current
  // settings). Without a display only the request changes. 0, or the
  // failure when no display could be made again.
  HRESULT SetFullScreen(uint8_t uFullScreen) override;
  HRESULT Render(float fStep, int32_t iArgA, int32_t iArgB) override;
  // Runs the graphical resource manager's update, then renders the one
  // layer (-1: every layer), under the update lock. While the resources
  // are locked for loading, the update opens and closes them around it.
  HRESULT UpdateAndRender(float fStep, int32_t iLayer);
  // Held for the whole of Render / UpdateAndRender (made by Initialise;
  // null before).
  XTMutex* GetRenderLock() const { return m_pRenderLock.get(); }
  XTMutex* GetUpdateLock() const { return m_pUpdateLock.get(); }
  // The settings the next display creation asks for (E_POINTER for null).
  HRESULT SetDisplayMode(const XDisplaySettings* pSettings) override;
  // Makes the settings current; a changed swap interval is set at once,
  // size and full screen take effect at the next display creation
  // (E_POINTER for null).
  HRESULT ApplyDisplayMode(const XDisplaySettings* pSettings) override;
  // What the display runs with now: the last applied settings, or those the
  // last display creation was made with.
  const XDisplaySettings* GetCurrentSettings() const override { return &m_CurrentSettings; }
  // What the next display creation asks for (a full-screen mode choice
  // writes the chosen mode back here).
  const XDisplaySettings* GetRequestedSettings() const override { return &m_RequestedSettings; }

  uint32_t GetType() const { return kRenderManagerTypeOpenGL; }
  // Called once before the first frame.
  HRESULT Start();
  // The flag word: bit 0 the text-overlay flag, bit 1 the clear flag (set
  // at construction).
  static constexpr uint32_t kFlagTextOverlay = 1u << 0;
  static constexpr uint32_t kFlagClear = 1u << 1;
  HRESULT SetTextOverlayFlag(uint8_t uFlag);
  uint32_t GetFlags() const { return m_uFlags; }
  // Keeps the flag as the clear flag and gives the render context the clear
  // colour (RGBA, 0 to 1; null leaves the context's colour).
  HRESULT SetClearColour(uint8_t uFlag, const float* pColour);
  uint8_t GetClearFlag() const { return (m_uFlags & kFlagClear) != 0 ? 1 : 0; }

  // The debug text overlay: made for the font image the resource manager
  // holds under the name (replacing any before), with a text writer over its
  // buffer (also replaced); sets the text-overlay flag and returns the
  // writer, which the manager owns. Each drawn frame ends by laying the
  // overlay's text out and applying the draw action to its shape.
  XTextStream* CreateTextOverlay(const char* pszFontImage);
  XOglDebugText* GetTextOverlay() const { return m_pTextOverlay.get(); }
  XTextStream* GetTextOverlayWriter() const { return m_pTextWriter.get(); }
  // The render context's window; none in this build.
  IXUnknown* GetRenderWindow() const { return nullptr; }
  // Waits for the GPU, flushes, and lets the API resource manager release
  // its volatile resources.
  HRESULT Flush();
  // Draws what the cull-and-sort action has flagged: the draw list of the
  // flagged bins, through the draw action when it is not empty. 0, or
  // E_FAIL without a cull-and-sort or draw action.
  HRESULT DrawCulled();
  // Draws the primitive system's records of the layer with the layer's
  // camera (else the pass's; without one the identity) into the current
  // pass's target and viewport.
  HRESULT DrawLayerPrimitives(ScenePass* pPass, SceneLayer* pLayer);
  // A pass's off-screen target: the texture and size of its canvas's
  // colour surface. The canvas is made on the render context as a frame
  // would make it; its texture exists once a frame has drawn into it (0
  // before). False, with the output cleared, for a pass drawn to the
  // window, a target without a colour surface, or without a context.
  struct PassTarget {
    uint32_t uTexture = 0;
    int32_t iWidth = 0;
    int32_t iHeight = 0;
  };
  bool GetPassTarget(ScenePass* pPass, PassTarget* pOut);
  // Lets go of the targets made for the script's canvas: its render canvas
  // and its colour and depth surfaces on the render context, and every
  // pass's hold on them. The passes that draw into the canvas make them
  // again at their next draw, at the sizes the script then gives its
  // surfaces (after a resize of a canvas sized by the screen).
  void RemakeCanvasTargets(int32_t iCanvas);
  // Draws one pass of the scene script now, outside the frame: its layers
  // are culled and drawn through their cameras into the pass's target (its
  // canvas, made on first use, or the window), with the pass's viewport
  // and clears, whether or not the pass is enabled (a pass that is drawn
  // only on demand stays disabled, so the frame's walk leaves it alone).
  // The bound target, viewport and scissor are put back afterwards; the
  // frame count, time and the last frame's pass list are not touched.
  // 0 when drawn; S_FALSE, nothing drawn, while rendering is off or the
  // render gate is closed; E_FAIL without a script, pass, context, draw or
  // cull-and-sort action, when its target cannot be bound (an incomplete
  // framebuffer), or when called from inside a frame's walk.
  HRESULT RenderPassNow(const char* pszPass);
  // Passes drawn by RenderPassNow since the manager was made.
  uint32_t GetPassesDrawnNow() const { return m_uPassesDrawnNow; }
  // The cull-and-sort action (one reference held). Initialise makes one
  // when none is set; the application hands over the one whose bins the
  // graphical resource manager set up.
  HRESULT SetCullSortAction(XCullSortAction* pAction);
  XCullSortAction* GetCullSortAction() const { return m_pCullSort; }
  // While set, or while the engine's render gate is closed (its shut-down
  // has begun), Render counts the frame, gives the primitive system its
  // frame update and spends its primitives, but neither advances time nor
  // draws.
  HRESULT SetRenderingDisabled(uint8_t uDisabled) {
    m_uRenderingDisabled = uDisabled;
    return 0;
  }
  uint8_t IsRenderingDisabled() const { return m_uRenderingDisabled; }
  // Frames that nobody sees (a run without a window whose frames no
  // screenshot takes): while set, Render does all a frame does -- the
  // handlers, the frame count, the time, the primitives spent, the
  // context's end-of-frame upkeep -- but draws neither the scene script's
  // passes nor the scene roots. The passes drawn on demand (RenderPassNow:
  // the land's damage and collision passes) draw as always, and so do the
  // primitive captures made in the frame (drawn once, shown later). A frame the
  // context itself looks at (the texture debug view, the frame capture) is
  // drawn whatever this says.
  void SetFramesUnseen(bool bUnseen) { m_bFramesUnseen = bUnseen; }
  bool AreFramesUnseen() const { return m_bFramesUnseen; }
  // Whether this frame's passes are drawn: frames are seen, or the context
  // looks at this one. What only a drawn frame shows (a capture of a 3-D
  // item whose pose moved on) may wait for one.
  bool IsFrameSeen() { return !m_bFramesUnseen || IsFrameWatchedByTheContext(); }
  float GetTime() const { return m_fTime; }
  // The clock the water's waves move by, in milliseconds: the engine's wall
  // clock, or the one given (a run whose frames must come out the same
  // however fast they go gives its frames' own time); null gives the wall
  // clock back.
  using WaveClockMs = uint32_t (*)();
  void SetWaveClock(WaveClockMs pfnClock) { m_pfnWaveClock = pfnClock; }
  uint64_t GetWaveTimeMs() const;
  // The pass being drawn (null outside Render).
  ScenePass* GetCurrentPass() const { return m_pCurrentPass; }
  // Passes drawn and layers culled since Initialise, and the name of every
  // pass drawn by the last frame in order (for inspection).
  uint32_t GetPassesDrawn() const { return m_uPassesDrawn; }
  const std::vector<std::string>& GetLastFramePasses() const { return m_LastFramePasses; }

  // A pass whose whole work the passes after it can do themselves (a copy
  // they would only read back, or a full-screen shape a reader can draw in
  // its own place) can be left out of a frame. The rule asks, at draw time,
  // of each thing culled into the pass's layers whether a later pass does
  // it (pfnIsCopy); the pass is left out when its layers hold at least one
  // thing, every one so done, and no primitives or layer callbacks, its
  // viewport covers its canvas and the texture debug view (which shows the
  // canvas) is off. A rule may name a later pass that reads this one's
  // canvas (pszThenLeftOut): this pass is then left out only when that one
  // is left out too, by its own rule, and that pass's decision is taken at
  // once and held for the frame. Before the next pass draws, pfnTold hears
  // whether the pass was left out; a pass that is off hears false where it
  // stands in the script, and one no longer in the script hears false at
  // the frame's end. One rule a pass name; null functions take the rule off
  // (its pfnTold hears false at once).
  struct PassCopyRule {
    bool (*pfnIsCopy)(void* pUser, const XNode* pItem) = nullptr;
    void (*pfnTold)(void* pUser, bool bLeftOut) = nullptr;
    void* pUser = nullptr;
    const char* pszThenLeftOut = nullptr;  // not owned: a name that lives as long as the rule
  };
  void SetPassCopyRule(const char* pszPass, const PassCopyRule& rule);
  // Frames in which a pass was left out by its rule, since the manager was
  // made.
  uint32_t GetPassesLeftOut() const { return m_uPassesLeftOut; }

  // The handlers hear of display changes, in the order they came; each
  // is held once (adding it again changes nothing and answers 0). Removing
  // answers 0, or kHandlerNotFound for a handler that is not registered.
  static constexpr HRESULT kHandlerNotFound = 1;
  HRESULT AddRenderEventHandler(IXRenderEventHandler* pHandler);
  HRESULT RemoveRenderEventHandler(IXRenderEventHandler* pHandler);
  uint32_t GetRenderEventHandlerCount() const { return static_cast<uint32_t>(m_Handlers.size()); }

  // The native handle of the host's window the manager draws into (0: the
  // manager makes its own window, and only then may full screen switch the
  // screen's mode).
  HRESULT SetExternalWindow(uint32_t uHandle) {
    m_uExternalWindow = uHandle;
    return 0;
  }
  uint32_t GetExternalWindow() const { return m_uExternalWindow; }

  // Cameras of the scene script's passes and layers. Each name of a comma
  // list ("Pass_PP_BlurV:Layer_BlurV,Pass_PP_BlurH:Layer_BlurH") is looked
  // up as a pass first (the pass camera, which the frame prefers to its
  // layers' own), then as a layer ("pass:layer", or a shared layer's bare
  // name); the object becomes its attachment (one reference; null clears
  // it). The binding belongs to the script: a script loaded again starts
  // without cameras. Without a script, for a name of 256 characters or
  // more, or for a name the script lacks, this is reported and fails.
  HRESULT SetLayerCamera(const char* pszNames, IXUnknown* pCamera);
  template <class T>
  HRESULT SetLayerCamera(const char* pszNames, T* pCamera) {
    return SetLayerCamera(pszNames, static_cast<IXUnknown*>(pCamera));
  }
  // The camera bound to the pass or layer of that name; null, reported,
  // without a script or for an unknown name. The caller knows the camera's
  // interface.
  template <class T = IXUnknown>
  T* GetLayerCamera(const char* pszName) const {
    return static_cast<T*>(GetLayerAttachment(pszName));
  }
  IXUnknown* GetLayerAttachment(const char* pszName) const;
  // The same lookup without a report: null without a script, for an
  // unknown name or an unbound one (for callers that let go of their own
  // camera only where it is still bound).
  IXUnknown* FindLayerCamera(const char* pszName) const;

  // The two sort modes of a scene-script layer, for its opaque and its
  // transparent geometry: bins 2i and 2i + 1 of the layer's index i get
  // them (the layer keeps them for every later frame). Without a scene
  // script this is reported and fails; an unknown layer is left alone.
  HRESULT SetLayerSort(const char* pszLayer, int32_t iOpaqueSort, int32_t iTransparentSort);

  // A new shape (one reference for the caller) named "Full-screen quad"
  // that covers the target with the two programs: blended by source alpha,
  // no culling, no depth test or write (three attributes made on first use
  // and shared by every later quad). Null when either name is null.
  XPsShape* CreateFullScreenQuad(const char* pszVertexProgram, const char* pszFragmentProgram);
  // The named full-screen quad: "vertex,fragment" program names. The first
  // call makes the quad (CreateFullScreenQuad of the two halves), keeps it
  // and registers it with the scene script under the two names; every call
  // draws the kept quad with the draw action. A text without a comma is
  // reported and refused (false), as is a quad that cannot be made.
  bool DrawNamedFullScreenQuad(const char* pszPrograms);
  XPsShape* GetNamedFullScreenQuad() const { return m_pNamedQuad; }

  // The current scene script, or null when none is installed. Installing
  // keeps a reference to the new script and releases the previous one.
  SceneScript* GetSceneScript() const { return m_pSceneScript; }
  HRESULT SetSceneScript(SceneScript* pScript);

  // The primitive system (immediate-mode primitives and their capture).
  // It collects records from construction on, so callers need no display;
  // its programs are made on the first context it draws on.
  XOpenGLPrimitiveSystem& GetPrimitiveSystem() { return m_PrimitiveSystem; }
  const XOpenGLPrimitiveSystem& GetPrimitiveSystem() const { return m_PrimitiveSystem; }
  // The primitive layer of a scene-script layer ("pass:layer", or a shared
  // layer's bare name): its index, or -1 without a script or for a name the
  // script lacks. Callers that draw flat primitives keep the index.
  int32_t FindDrawLayer(const char* pszName) const;
  // Starts the primitive system's capture in its scratch pass and gives the
  // pass its camera: a view of the scratch surface centred on the origin,
  // one unit a pixel, the way the capture places what it draws (without it
  // nothing captured reaches the surface). False when the capture cannot
  // start (no script, or the script lacks the pass or its layers).
  bool InitialiseCapture();
  // The render manager's line drawing: a line record of the primitive
  // system on the scene layer's primitive layer (false for a null layer).
  bool AddLine(const SceneLayer* pLayer, const float afPointA[3], const float afPointB[3], float fWidth,
               int32_t iOrder, const float afColour[4], uint32_t uFlags);
  // A circle of uSegments lines (width 2, order 0) around the centre in its
  // z plane, the first point straight up the y axis from the centre. The
  // int argument has no effect.
  void AddCircle(const SceneLayer* pLayer, const float afCentre[3], float fRadius, uint32_t uSegments, int32_t iUnused,
                 const float afColour[4], uint32_t uFlags);

  // The render context exists from Initialise to Shutdown. Its shader
  // interface takes the list of defines every shader is compiled with; the
  // list is replaced as a whole (E_FAIL without a context).
  bool HasRenderContext() const { return m_bInitialised; }
  HRESULT SetShaderDefines(const std::vector<std::string>& defines);
  const std::vector<std::string>& GetShaderDefines() const { return m_ShaderDefines; }
  // A named request handed to the render context by a scene-script command:
  // false for an empty name or when there is no context. The context keeps
  // the requests in order (command number, name) for its next frame.
  bool SendContextCommand(uint32_t uCommand, const char* pszName);
  const std::vector<std::pair<uint32_t, std::string>>& GetContextCommands() const {
    return m_ContextCommands;
  }

  // The render context hears of every display change (counted here: the
  // context of this build has no window objects to rebuild). False without
  // a context.
  bool NotifyContextDisplayChanged();
  uint32_t GetContextDisplayChangeCount() const { return m_uContextDisplayChanges; }

  // The scene script's output size (16-bit each, as the script keeps them;
  // larger sizes are held at 65535, negative ones at 0) and full-screen flag.
  void SetSceneSize(int32_t iWidth, int32_t iHeight, bool bFullscreen);
  uint16_t GetSceneWidth() const { return m_uSceneWidth; }
  uint16_t GetSceneHeight() const { return m_uSceneHeight; }
  bool IsSceneFullscreen() const { return m_bSceneFullscreen; }

  // The rectangle (x, y, width, height) a scene pass draws into, by name.
  struct PassRect {
    float fX, fY, fWidth, fHeight;
  };
  HRESULT SetPassRect(const char* pszPass, const PassRect& rect);
  // False, with the output untouched, for a pass without a rectangle.
  bool GetPassRect(const char* pszPass, PassRect* pRect) const;

  bool IsInitialised() const { return m_bInitialised; }
  bool IsStarted() const { return m_bStarted; }
  uint32_t GetFrameCount() const { return m_uFrames; }
  uint32_t GetDisplayResetCount() const { return m_uResets; }
  const XRenderInit& GetRenderInit() const { return m_Init; }

  // The display objects Initialise makes: the screen, the window (the
  // host's game display when there is one, else an off-screen window of the
  // settings' size) and the render context on it. Null before, after
  // Shutdown, or when the display could not be made.
  XOglScreen* GetScreen() const { return m_pScreen; }
  XOglWindow* GetWindow() const { return m_pWindow; }
  XOglContext* GetContext() const { return m_pContext; }
  // The draw action on the render context (null without one). Setting one
  // releases the current action and keeps the object's draw-action
  // interface (none when the object has none).
  XOglDrawAction* GetDrawAction() const { return m_pDrawAction; }
  HRESULT SetDrawAction(IXUnknown* pAction);
  // Draw statistic of the draw action's last traversal (0 without one).
  uint32_t GetDrawStatistic() const;
  // The draw action's debug views, forwarded while it exists (false/0
  // without one).
  HRESULT SetTextureSizeView(uint8_t uOn);
  uint8_t IsTextureSizeView() const;
  HRESULT SetShowBounds(uint8_t uOn);
  uint8_t IsShowBounds() const;
  HRESULT SetDrawOptionA(uint8_t uValue);
  uint8_t GetDrawOptionA() const;
  HRESULT SetDrawOptionB(uint8_t uValue);
  uint8_t GetDrawOptionB() const;
  // The window's display swaps its buffers (0 without a window).
  HRESULT Present();
  // The graphical resource manager the frame updates and draws from.
  XGraphicalResourceManager* GetResourceManager() const;
  // The time added up over the drawn frames starts again from 0.
  void ResetTime() { m_fTime = 0.0f; }

  // Values the host keeps here for itself; nothing in the manager reads
  // them. The first stored option starts as 1, everything else as 0.
  void SetStoredOptionA(uint8_t uValue) { m_uStoredOptionA = uValue; }
  uint8_t GetStoredOptionA() const { return m_uStoredOptionA; }
  uint8_t GetStoredOptionB() const { return m_uStoredOptionB; }
  void SetStoredValue(int32_t iValue) { m_iStoredValue = iValue; }
  int32_t GetStoredValue() const { return m_iStoredValue; }
  // Option bits 0, 1, 2 and 4 (bit 4 has no reader).
  void SetOptionBit0(uint8_t uOn) { SetOptionBit(0, uOn); }
  uint8_t GetOptionBit0() const { return GetOptionBit(0); }
  void SetOptionBit1(uint8_t uOn) { SetOptionBit(1, uOn); }
  uint8_t GetOptionBit1() const { return GetOptionBit(1); }
  uint8_t GetOptionBit2() const { return GetOptionBit(2); }
  void SetOptionBit2(uint8_t uOn) { SetOptionBit(2, uOn); }
  void SetOptionBit4(uint8_t uOn) { SetOptionBit(4, uOn); }
  // Options of a layer's two bins (2 x layer and the one after) that the
  // cull-and-sort action keeps no setting for: accepted, with no effect.
  HRESULT SetLayerBinOptionA(int32_t iLayer) {
    (void)iLayer;
    return 0;
  }
  HRESULT SetLayerBinOptionB(int32_t iLayer) {
    (void)iLayer;
    return 0;
  }
  // Entries kept for hosts written against the whole interface: the text
  // option is not implemented; the time and window options do nothing.
  HRESULT ReservedTextOption(uint32_t uA, uint32_t uB, uint32_t uC) {
    (void)uA, (void)uB, (void)uC;
    return E_NOTIMPL;
  }
  void ReservedTimeOption(uint32_t uA, uint32_t uB) { (void)uA, (void)uB; }
  HRESULT ReservedWindowOption() { return 0; }
  // Queries of the render context that this back-end answers with 0.
  uint32_t GetContextOptionA() const { return 0; }
  uint32_t GetContextOptionB() const { return 0; }
  uint32_t GetContextOptionC() const { return 0; }
  // Makes the pass's surfaces and canvas now, as its first frame would.
  HRESULT CreatePassTargetsFor(ScenePass* pPass);
  // Called with each canvas a pass's targets made; nothing to do here.
  virtual HRESULT OnPassCanvasCreated(XRenderCanvas* pCanvas) {
    (void)pCanvas;
    return 0;
  }

  // Traversals the draw action made (for inspection).
  uint32_t GetDrawCount() const { return m_uDraws; }
  // The screen's display modes (listed once per screen); null without one.
  QebPtr<XOglDisplayMode>* GetDisplayModes(uint32_t* puCount);
  // The mode full screen switches to for the settings: the first of the
  // best score (+3 width, +3 height, +2 for each bits bound and +1 for each
  // refresh bound it meets); -1 for an empty list.
  static int32_t ChooseDisplayMode(const XDisplaySettings& rRequested, QebPtr<XOglDisplayMode>* pModes,
                                   uint32_t uCount);

  // Frame capture, from the window's pixels.
  // Writes the frame as a bitmap (a free "Screen%03d.bmp" name when pszName
  // is null; the default file system when pStorage is null).
  HRESULT SaveScreenshot(const char* pszName, IXStorage* pStorage);
  // The frame as a new image (one reference for the caller) in *ppOut, and
  // returned; null without a window.
  XImage* CaptureScreen(XImage** ppOut);
  // The frame encoded as PNG in a new block from the C allocator (the caller
  // frees it) and its size.
  HRESULT CaptureScreenPng(void** ppData, int32_t* pSize);
  // Decodes a PNG held in memory into the image.
  HRESULT LoadPngImage(XImage* pImage, const void* pData, int32_t iSize);
  // The target's RGBA pixels of the rectangle (0, 0, width, height).
  HRESULT ReadScreenPixels(void* pBuffer, int32_t iWidth, int32_t iHeight);
  // Gathers the scene again: the cameras, lights and proxies of the
  // graphical resource manager's root and of every layer's root, in order,
  // into the manager's scene (made, with its gather action, on first use).
  HRESULT RebuildScene();
  // The scene RebuildScene gathers into: made anew by every Initialise (or
  // by the first RebuildScene before one); null before either.
  XScene* GetScene() const { return m_pScene; }
  // The bound action, made anew by every Initialise (null before).
  XBoundAction* GetBoundAction() const { return m_pBoundAction; }

  // One primitive layer drawn now, on the current target, with the GL state
  // around it put back (the frame's layers, and the overlay's glyphs).
  void DrawPrimitiveLayer(int32_t iLayer, const XMatrix4f& viewProjection,
                          XPrimitiveSystem::Cover eCover = XPrimitiveSystem::Cover::kNone);

 private:
  void SetOptionBit(uint32_t uBit, uint8_t uOn) {
    m_uOptionBits = static_cast<uint8_t>(uOn ? (m_uOptionBits | (1u << uBit)) : (m_uOptionBits & ~(1u << uBit)));
  }
  uint8_t GetOptionBit(uint32_t uBit) const { return (m_uOptionBits >> uBit) & 1u; }
  XDisplaySettings m_RequestedSettings;
  XRenderInit m_Init;
  uint16_t m_uInitValue = 0;
  uint8_t m_uInitFlag = 0;
  std::vector<IXRenderEventHandler*> m_Handlers;  // one reference each
  XCullFace* m_pQuadCullFace = nullptr;            // counted
  XPsShape* m_pNamedQuad = nullptr;                // counted, made by the first DrawNamedFullScreenQuad
  XDepthTest* m_pQuadDepthTest = nullptr;          // counted
  XZBufferWriteEnable* m_pQuadDepthWrite = nullptr;  // counted
  std::unique_ptr<XOglDebugText> m_pTextOverlay;
  std::unique_ptr<XTextStream> m_pTextWriter;
  std::vector<XOglTextEntry> m_TextEntries;  // the context's texts of the frame, reused
  std::unique_ptr<XTMutex> m_pRenderLock;
  std::unique_ptr<XTMutex> m_pUpdateLock;
  XOpenGLPrimitiveSystem m_PrimitiveSystem;
  bool m_bPrimitiveEditorMode = false;
  // The primitive system at its stored limits, its layers only: the
  // programs wait for the first primitive layer drawn on a context.
  void InitialisePrimitives();
  SceneScript* m_pSceneScript = nullptr;  // one reference
  std::vector<std::string> m_ShaderDefines;
  std::vector<std::pair<uint32_t, std::string>> m_ContextCommands;
  std::vector<std::pair<std::string, PassRect>> m_PassRects;
  uint32_t m_uContextDisplayChanges = 0;
  uint16_t m_uSceneWidth = 0;
  uint16_t m_uSceneHeight = 0;
  bool m_bSceneFullscreen = false;
  uint32_t m_uExternalWindow = 0;
  uint32_t m_uFlags = kFlagClear;
  uint32_t m_uFrames = 0;
  uint32_t m_uResets = 0;
  bool m_bInitialised = false;
  bool m_bStarted = false;
  // Display creation and its undoing.
  HRESULT CreateDisplayObjects(uint32_t uDisplayId);
  void ReleaseDisplayObjects();
  // The new draw action's default render states and the context's clear
  // colour.
  void SetDefaultRenderState();
  XOglScreen* m_pScreen = nullptr;    // counted
  XOglWindow* m_pWindow = nullptr;    // counted
  XOglContext* m_pContext = nullptr;  // counted
  XOglDrawAction* m_pDrawAction = nullptr;  // counted
  uint32_t m_uDraws = 0;
  // The pass being drawn by the frame: its viewport the whole target, and
  // its primitive layers hidden under a later layer's cover.
  bool m_bPassViewportWhole = false;
  std::vector<int32_t> m_CoveredPrimitiveLayers;
  float m_fTime = 0.0f;
  XDisplaySettings m_CurrentSettings;
  // The frame's parts.
  void DrawScript(float fStep, int32_t iFirstLayer, int32_t iLastLayer);
  void DrawLayerPass(ScenePass* pPass, SceneLayer* pLayer, uint32_t uPassCode, int32_t* piMarker, uint32_t* puFlags);
  // The view-projection a layer's primitives are drawn through: the
  // layer's camera, else the pass's, else the identity.
  XMatrix4f PrimitiveViewProjection(ScenePass* pPass, SceneLayer* pLayer) const;
  // Before a pass of the frame draws: whether its viewport is its whole
  // target, and the primitive layers it draws before a later one of its
  // layers whose opaque cover hides the whole viewport (their primitives
  // are then not drawn). Nothing is covered in a pass that lists a layer
  // twice.
  void NoteCoveredPrimitiveLayers(ScenePass* pPass, uint32_t uPassIndex, uint32_t uLowest, uint32_t uHighest);
  HRESULT CreatePassTargets(ScenePass* pPass);
  // RenderPassNow's parts: the pass's layers culled into their bins, then
  // the pass drawn into its target (false when its target cannot be
  // bound: an incomplete framebuffer).
  void CullPassLayers(uint32_t uPassIndex);
  bool DrawPassNow(ScenePass* pPass, uint32_t uPassIndex);
  // What an unseen frame still draws: the capture's pass, when it clears
  // its surface (the first frame after a reset) or its layers hold records.
  // A capture is drawn once into the surface and shown from there by later
  // frames, so one taken (or erased) in an unseen frame must reach the
  // surface for a drawn frame after it to show what a run drawing every
  // frame shows.
  void DrawCapturePassOfUnseenFrame();
  // Shared with the frame: a layer's sort modes set and its root culled
  // into its two bins (false, nothing done, for a layer past the bins);
  // a pass's viewport and scissor set and its clears made.
  bool CullLayer(SceneLayer* pLayer);
  // The 3-D capture layer's scene culled with the camera by a cull-and-sort
  // action of its own (the frame's keeps its bins for the passes still to
  // come) and drawn into the viewport under the scissor box, both put back
  // after; false when there is nothing to draw it with.
  bool DrawCaptureScene(SceneLayer* pLayer, XCamera* pCamera, const int32_t aViewport[4], const int32_t aScissor[4]);
  XCullSortAction* m_pCaptureCull = nullptr;  // counted, made by the first capture draw
  // With bLeaveDepth the pass's depth clear is left out.
  HRESULT SetPassViewportAndClear(ScenePass* pPass, bool bLeaveDepth = false);
  // Whether the frame may leave out the pass's depth clear: the pass clears
  // only its depth, no other pass of the script has that depth surface, and
  // nothing of the pass's culled layers (uLowest to uHighest) draws or runs
  // a callback this frame. Its depth is then read by nobody before the pass
  // next draws, and that frame clears it first. The primitive system's
  // capture pass may hold primitives: they draw without depth but for the
  // 3-D captures, and each of those clears its own rectangle's depth.
  bool IsDepthClearUnseen(ScenePass* pPass, uint32_t uPassIndex, uint32_t uLowest, uint32_t uHighest);
  uint32_t m_uPassesDrawnNow = 0;
  // The pass's or layer's attachment when it is a camera, else null.
  static IXCamera* CameraOf(IXUnknown* pAttachment);
  // The texture debug switch is on or the frame capture is capturing.
  bool IsFrameWatchedByTheContext();
  // The pass or layer the name means (a pass first); false when neither.
  bool FindNamed(const char* pszName, ScenePass** ppPass, SceneLayer** ppLayer) const;
  XCullSortAction* m_pCullSort = nullptr;  // counted
  XGatherSceneAction* m_pGatherAction = nullptr;  // counted, made by the first RebuildScene
  XBoundAction* m_pBoundAction = nullptr;         // counted, made by Initialise
  XScene* m_pScene = nullptr;                     // counted
  ScenePass* m_pCurrentPass = nullptr;
  uint8_t m_uRenderingDisabled = 0;
  bool m_bFramesUnseen = false;
  WaveClockMs m_pfnWaveClock = nullptr;
  uint32_t m_uPassesDrawn = 0;
  std::vector<std::string> m_LastFramePasses;
  struct NamedPassCopyRule {
    std::string strPass;
    PassCopyRule rule;
    bool bTold = false;
    bool bLogged = false;
    int8_t iDecided = -1;  // this frame's decision taken ahead (0 drawn, 1 left out), -1 none
  };
  std::vector<NamedPassCopyRule> m_PassCopyRules;
  // The rule of the pass of that name, or m_PassCopyRules.end().
  std::vector<NamedPassCopyRule>::iterator FindPassCopyRule(const char* pszPass);
  uint32_t m_uPassesLeftOut = 0;
  int32_t m_iFrameDisplay = 0;  // the display the frame being drawn is for
  bool IsPassForFrameDisplay(const ScenePass* pPass) const;
  // Whether the pass's rule leaves it out of this frame (its layers culled).
  bool IsPassOnlyACopy(ScenePass* pPass, uint32_t uPassIndex, const PassCopyRule& rule);
  // Applies the pass's rule, if it has one: true when the pass is left out.
  bool LeavesOutAsACopy(ScenePass* pPass, uint32_t uPassIndex);
  // The rule of the named pass after uAfter decides now whether that pass
  // is left out of this frame (false for a pass that is off, missing or
  // has no rule), and holds it.
  bool DecideLaterPassNow(const char* pszPass, uint32_t uAfter);
  // A pass that is off, with a rule, hears that it drew as ever.
  void TellPassOff(ScenePass* pPass);
  uint8_t m_uStoredOptionA = 1;
  uint8_t m_uStoredOptionB = 0;
  int32_t m_iStoredValue = 0;
  uint8_t m_uOptionBits = 0;
};

// The render manager singleton when it exists, else null.
XOpenGLRenderManager* QebGetOpenGLRenderManager();
