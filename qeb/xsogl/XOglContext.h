// The render context: the object through which drawing code reaches the
// OpenGL state that is not per draw. It makes the render target current
// (the window's framebuffer or a canvas of render surfaces, deferred or
// plain), sets viewport, scissor, clears and matrices, holds the named
// render surfaces, canvases and uniform proxies that passes and shaders
// refer to by name, compiles shaders with the engine's preprocessor
// definitions, and begins and ends frames. The render manager makes one per
// display creation and drives it each frame. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "qeb/xbase/QebClass.h"
#include "qeb/xbase/QebObject.h"
#include "qeb/xbase/QebRefArray.h"
#include "qeb/xbase/XString.h"
#include "qeb/xsogl/XOglTwitch.h"

class IXOglWindow;
class IXOglRenderSurface;
class IXStorage;
class XContainer;
class XDisplayBase;
class XImage;
class XOglApiResourceManager;
class XOglProfile;
class XPsProg;
class XPsShape;
class XRenderCanvas;
class XTextureMap;
class XTextureStage;
class XUniform;
class XUniformProxy;

inline constexpr GUID IID_IXOglRenderContext = {
    0x9308AB02, 0x271C, 0x471C, {0x9F, 0x16, 0x31, 0x16, 0xB1, 0x36, 0xEE, 0xC4}};
inline constexpr GUID CLSID_XOglContext = {0xCF28071A, 0x0421, 0x4AA9, {0xB2, 0x92, 0x6C, 0x0C, 0xB8, 0x88, 0xD6, 0x00}};

// A text a render context puts on screen: at a position, or as free lines.
struct XOglTextEntry {
  bool bPositioned = false;
  float fX = 0.0f;
  float fY = 0.0f;
  std::string strText;
};

class XOglContext : public QebObject<IXUnknown, QEB::OnHeap> {
 public:
  static QebClass c_class;
  virtual QebClass* GetClass() { return &c_class; }

  QEB_BEGIN_INTERFACE_MAP(XOglContext)
  QEB_INTERFACE_ENTRY(IID_IXOglRenderContext, IXUnknown)
  QEB_END_INTERFACE_MAP()

  // GPU vendors, from the first letter of the driver's vendor string.
  enum GpuVendor : int32_t { kVendorOther = 0, kVendorNvidia = 1, kVendorAti = 2, kVendorIntel = 3 };
  // What is bound: the window's framebuffer, a deferred canvas, a plain one.
  enum CanvasBound : int32_t { kBoundWindow = 0, kBoundDeferred = 1, kBoundPlain = 256 };
  // Clear flags.
  static constexpr uint32_t kClearColour = 1, kClearDepth = 2, kClearStencil = 4;
  static constexpr const char* kDeferredDefinition = "#define D__QEB_DEFERRED__\n";
  // The "#version" line and its newline must fit this buffer.
  static constexpr size_t kVersionLineBuffer = 64;

  XOglContext();
  // Tears down what the context made on the driver, then lets go of its
  // objects.
  ~XOglContext() override;

  // Targets: a window surface, or any other render target.
  HRESULT Initialise(IXUnknown* pRenderTarget);
  HRESULT Retarget(IXUnknown* pRenderTarget);
  HRESULT Begin();
  HRESULT End();
  IXOglWindow* GetTargetWindow() const { return m_pTargetWindow; }
  IXOglRenderSurface* GetTargetSurface() const { return m_pTargetSurface; }
  XDisplayBase* GetTargetDisplay() const;
  int32_t GetDisplayContextValue() const;

  // Frame and pass.
  HRESULT BeginFrame();
  HRESULT EndFrame();
  // Texts the context itself puts on screen, for the frame's text overlay.
  // This back-end puts none there: the list is left empty.
  HRESULT GetTextEntries(std::vector<XOglTextEntry>* pList) const {
    if (pList) pList->clear();
    return 0;
  }
  void SetCompositable(uint8_t uCompositable);
  HRESULT SetRenderTarget(XRenderCanvas* pCanvas);
  HRESULT EndPass();
  XRenderCanvas* GetCurrentCanvas() const { return m_pCurrentCanvas; }
  int32_t GetCanvasBound() const { return m_iCanvasBound; }
  // A draw never samples the colour surface its own pass draws into: the
  // texture to bind to sample the texture of this name is, for that
  // surface, a copy of it taken in this pass just before its first draw
  // that samples it (what the passes before it and this pass's earlier
  // draws made); for any other, the name itself. The copy belongs to the
  // pass: no later pass or frame ever samples it.
  uint32_t SamplingTexture(uint32_t uTexture);
  // How many such copies were taken, over the context's life.
  uint32_t GetPassCopyCount() const { return m_uPassCopies; }

  // Clears and the fixed rectangles.
  HRESULT Clear(uint32_t uFlags);
  HRESULT SetClearColour(const float* pColor);
  void GetClearColour(float* pColor) const;
  void SetClearDepth(float fDepth);
  float GetClearDepth() const;
  void SetClearStencil(int32_t iStencil);
  int32_t GetClearStencil() const;
  void SetViewport(int32_t x, int32_t y, int32_t iWidth, int32_t iHeight);
  void GetViewport(int32_t* px, int32_t* py, int32_t* piWidth, int32_t* piHeight) const;
  void SetScissor(int32_t x, int32_t y, int32_t iWidth, int32_t iHeight);
  void GetScissor(int32_t* px, int32_t* py, int32_t* piWidth, int32_t* piHeight) const;
  HRESULT SetProjectionMatrix(const float* pMatrix);
  void GetProjectionMatrix(float* pMatrix) const;
  HRESULT SetViewMatrix(const float* pMatrix);
  void GetViewMatrix(float* pMatrix) const;

  // Named render surfaces and canvases.
  HRESULT CreateRenderSurface(const char* pszName, int16_t iWidth, int16_t iHeight, int32_t iFormat);
  HRESULT AddRenderSurface(XTextureMap* pSurface);
  HRESULT CreateRenderCanvas(const char* pszName, const char* pszColour, uint8_t uColourFlag, const char* pszDepth,
                             uint8_t uDepthFlag, const char* pszNormal, const char* pszEmissive);
  XRenderCanvas* FindRenderCanvas(const char* pszName) const;
  void RemoveRenderCanvas(const char* pszName);
  // The surface of the name; an unknown name gives the fallback surface
  // (FindRenderSurface) or null (FindNamedRenderSurface).
  XTextureMap* FindRenderSurface(const char* pszName) const;
  XTextureMap* FindNamedRenderSurface(const char* pszName) const;
  // Gives a surface CreateRenderSurface made its driver texture (empty, of
  // the surface's size and format, with its filters), as binding it to be
  // drawn from would, so that it can be drawn into first. A surface that
  // has one keeps it; false for an unknown name or without a driver.
  bool MakeSurfaceTexture(const char* pszName);
  // Gives the map's image its driver texture with all its levels and the
  // map's filters, as the first bind of the map to draw would (a texture
  // the image has is kept). False without an image or a driver, or when
  // the driver refused the upload.
  bool MakeMapTexture(XTextureMap* pMap);
  void RemoveRenderSurface(const char* pszName);
  // The world's ambient map: the rectangle of the world (x, y from the
  // bottom left, width, height) its picture covers, and the texture entry
  // a stage is bound to. SelectTextureEntry makes the named surface the
  // selected entry (false, and none selected, for an unknown name);
  // BindTextureStage puts the stage in the selected entry's place, or adds
  // it as a surface of its image's name, and clears the selection. Both
  // are kept until a new world sets them again (the rectangle starts
  // empty: no ambient map).
  void SetAmbientMapRect(float x, float y, float fWidth, float fHeight);
  const float* GetAmbientMapRect() const { return m_aAmbientMapRect; }
  bool SelectTextureEntry(const char* pszName);
  HRESULT BindTextureStage(XTextureMap* pStage);
  void SetFallbackSurface(XTextureMap* pSurface);
  void ClearFallbackSurface() { SetFallbackSurface(nullptr); }
  HRESULT ReleaseNamedObjects();
  uint32_t GetRenderSurfaceCount() const { return m_Surfaces.GetCount(); }
  uint32_t GetRenderCanvasCount() const { return m_Canvases.GetCount(); }

  // Named uniform proxies.
  HRESULT AddUniformProxy(XUniformProxy* pProxy);
  XUniformProxy* FindUniformProxy(const char* pszName) const;
  HRESULT ClearUniformProxies();
  HRESULT SetFallbackUniform(XUniform* pUniform);
  HRESULT ClearFallbackUniform();

  // What the driver holds for scene objects, after a context loss.
  HRESULT ReleasePlatformShapes();
  HRESULT InvalidateProxyTextures();
  HRESULT InvalidateUniformProxies();
  HRESULT InvalidatePrograms();

  // Shaders.
  uint8_t IsDeferredAllowed() const { return m_uDeferredAllowed; }
  void SetDeferredAllowed(uint8_t uAllowed) { m_uDeferredAllowed = uAllowed; }
  HRESULT SetDeferredDefines(uint8_t a, uint8_t b);
  const XString& GetPreprocessorDefinitions() const { return m_strDefinitions; }
  HRESULT SetCompilerArguments(const std::vector<std::string>& extra);
  const std::vector<std::string>& GetCompilerArguments() const { return m_CompilerArguments; }
  // type 0 fragment, 1 vertex, 2 skinned vertex.
  HRESULT CompileShader(XPsProg* pProgram, int32_t iType, bool bTestOnly);
  const std::string& GetLastCompileLog() const { return m_strCompileLog; }

  // Screenshots and reading the target back.
  HRESULT SaveScreenshot(const char* pszName, IXStorage* pStorage);
  HRESULT ReadTargetPixels(void* pBuffer, int32_t iWidth, int32_t iHeight);
  // Bytes a pixel of the canvas's colour image takes when read back: 1 for
  // a single-red-channel image, 4 (RGBA) for any other; 0 without one.
  static uint32_t CanvasPixelBytes(const XRenderCanvas* pCanvas);
  // Reads a rectangle (x, y from the bottom left) of a canvas a pass has
  // drawn into, rows bottom first, tightly packed, CanvasPixelBytes a
  // pixel. E_FAIL for a canvas without a colour image or framebuffer, or a
  // rectangle outside its image; the bound framebuffer is put back.
  HRESULT ReadCanvasPixels(const XRenderCanvas* pCanvas, int32_t x, int32_t y, int32_t iWidth, int32_t iHeight,
                           void* pBuffer);
  // The counter the next unnamed screenshot starts its search at.
  static void ResetScreenshotCounter();

  // Small stored values.
  void GetWorldSpaceDims(float* pDims) const;
  void SetWorldSpaceDims(const float* pDims);
  uint8_t GetOption() const { return m_uOption; }
  void SetOption(uint8_t uOption) { m_uOption = uOption; }
  XOglProfile* GetProfile() const;
  bool SetProfileTexture(XTextureMap* pTexture);
  void AttachDrawAction(IXUnknown* pDrawAction) { m_pDrawAction = pDrawAction; }
  IXUnknown* GetDrawAction() const { return m_pDrawAction; }
  // The frame capture for broadcasting: while it is capturing, each frame's
  // end hands it the colour surface of the canvas kTwitchCanvas.
  static constexpr const char* kTwitchCanvas = "DRC_Twitch";
  XOglTwitch* GetContextImpl() { return &m_Twitch; }
  uint32_t GetFramebuffer() const { return m_uFramebuffer; }
  int32_t GetGpuVendor() const { return m_iGpuVendor; }
  XOglApiResourceManager* GetApiResourceManager() const { return m_pApiResources; }
  // Textures made without pixels of their own, shown by the texture debug
  // view: the first kMaxDebugTextures are kept, later ones are not.
  // While the engine's texture-debug switch is on, each frame's end draws
  // them over the frame, eight small quads a row from the lower left.
  static constexpr uint32_t kMaxDebugTextures = 32;
  void AddDebugTexture(uint32_t uTexture);
  uint32_t GetDebugTextureCount() const { return m_uDebugTextureCount; }
  uint32_t GetDebugTexture(uint32_t i) const { return i < m_uDebugTextureCount ? m_aDebugTextures[i] : 0; }
  // The vendor a vendor string names.
  static int32_t VendorFromString(const char* pszVendor);
  // The texture the draw action made for a surface, or 0.
  static uint32_t SurfaceTexture(XContainer* pSurface);

 private:
  HRESULT SetTarget(IXUnknown* pRenderTarget);
  // The texture debug view: its shape is made on first use, then applied
  // through the draw action before the quads are drawn.
  void DrawTextureDebugView();
  bool MakeTextureDebugShape();
  void ReleaseTextureDebugView();
  void AttachDepth(XContainer* pDepth, const char* pszMissing);
  // Copies the current canvas's colour surface, from the canvas's own
  // framebuffer, into the pass's copy; false when it could not be taken.
  bool TakePassCopy(XTextureMap* pColour);

  // Named objects.
  QebRefArray<XRenderCanvas> m_Canvases;
  QebRefArray<XTextureMap> m_Surfaces;
  XRenderCanvas* m_pCurrentCanvas = nullptr;  // counted
  QebRefArray<XUniformProxy> m_UniformProxies;
  XTextureMap* m_pFallbackSurface = nullptr;        // counted
  XUniformProxy* m_pFallbackProxy = nullptr;        // counted

  IXOglRenderSurface* m_pTargetSurface = nullptr;   // counted
  XOglApiResourceManager* m_pApiResources = nullptr;  // counted
  IXOglWindow* m_pTargetWindow = nullptr;           // counted
  std::vector<std::string> m_CompilerArguments;
  XString m_strDefinitions;
  uint32_t m_uFramebuffer = 0;
  // The copy of a pass's colour surface that the pass samples (its driver
  // name is tracked by the API resource manager, as every image's is), the
  // pass it was taken in and the surface texture it copies. Each target
  // bound starts a new pass, so a copy is never valid past its own.
  XImage* m_pPassCopy = nullptr;  // counted
  uint32_t m_uPassCopyFramebuffer = 0;
  uint32_t m_uPassSerial = 1;
  uint32_t m_uPassCopySerial = 0;
  uint32_t m_uPassCopyOf = 0;
  uint32_t m_uPassCopies = 0;
  int32_t m_iGpuVendor = kVendorOther;
  int32_t m_iDefaultState = 0;
  uint8_t m_uDeferredAllowed = 1;
  int32_t m_aLastDeferred[2] = {999, 999};
  uint8_t m_uDeferredBlendingPrepared = 0;
  uint8_t m_uPlainCanvasCompleted = 0;
  uint8_t m_uOption = 1;
  float m_aWorldSpaceDims[4] = {0.0f, 0.0f, 100.0f, 100.0f};
  float m_aAmbientMapRect[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  int32_t m_iSelectedEntry = -1;
  XOglTwitch m_Twitch;
  IXUnknown* m_pDrawAction = nullptr;  // not counted: the render manager holds it
  int32_t m_iCanvasBound = kBoundWindow;
  // The framebuffer the host had bound when the frame began, when it is not
  // the context's own (0: the context's own).
  uint32_t m_uHostFramebuffer = 0;
  std::string m_strCompileLog;
  uint32_t m_aDebugTextures[kMaxDebugTextures] = {};
  uint32_t m_uDebugTextureCount = 0;
  XPsShape* m_pDebugShape = nullptr;  // counted; holds the debug shader instance
  uint32_t m_uDebugVertexBuffer = 0;
  uint32_t m_uDebugVertexArray = 0;
  // The debug view could not be made (no draw action, a program that does
  // not link): said once, not tried again until the view is made afresh.
  bool m_bDebugViewFailed = false;
};
