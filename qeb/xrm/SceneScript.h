// The run-time form of a scene script: the render surfaces, canvases, passes
// and layers its text declared, the functions registered for "Call Function"
// statements, the named render objects, and the screen size against which
// screen-relative sizes are computed. Reference counted by hand (not a
// class-registered object): the creator calls AddRef once.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "qeb/xbase/QebDefs.h"
#include "qeb/xrm/SceneLayer.h"
#include "qeb/xrm/ScenePass.h"

struct SceneSurface {
  std::string strName = "INVALID_SURFACE";
  int32_t iFormat = 0;  // an image format; kSceneNoFormat when none was read
  int16_t iWidth = -1;
  int16_t iHeight = -1;
  bool bShadowMap = false;  // set by Validate, never cleared
  std::string strWidthText;
  std::string strHeightText;
  bool bClamp = true;
  int32_t iMinFilter = 2;  // 1 nearest, 2 linear
  int32_t iMagFilter = 2;
  int32_t iTiled = 1;
  int32_t iCPUAlloc = 0;
  int32_t iESRamOffset = -1;
  bool bScreenRelative = false;
};

struct SceneCanvas {
  std::string strName = "UNDEFINED";
  int32_t iColour = -1;
  int32_t iDepth = -1;
  bool bResolveColour = true;
  bool bResolveDepth = true;
  int32_t iNormal = -1;
  int32_t iEmissive = -1;
  bool bDeferred = false;
};

struct SceneFunction {
  std::string strName;
  SceneFunction_t pfnFunction = nullptr;
};

struct SceneNamedObject {
  std::string strFirst;
  std::string strSecond;
  IXUnknown* pObject = nullptr;  // counted
};

// The image formats the script names (values of the image library's list).
enum SceneImageFormat : int32_t {
  kSceneFormat_R8G8B8 = 0,
  kSceneFormat_A8R8G8B8 = 1,
  kSceneFormat_A8 = 6,
  kSceneFormat_F16RGB = 27,
  kSceneFormat_F16RGBA = 28,
  kSceneFormat_F16RG = 31,
  kSceneFormat_D24 = 33,
  kSceneFormat_D32 = 34,
  kSceneFormat_D24S8 = 36,
  kSceneFormat_R8 = 39,
  kSceneFormat_RG8 = 40,
  kSceneNoFormat = 41,  // kImageFormat_Count
};

class SceneScript : public IXUnknown {
 public:
  using ResizeCallback_t = void (*)(const char* pszName);

  SceneScript(int32_t iWidth, int32_t iHeight);
  ~SceneScript() override;
  SceneScript(const SceneScript&) = delete;
  SceneScript& operator=(const SceneScript&) = delete;

  // Code reaches a script only through its class: E_NOTIMPL.
  HRESULT QueryInterface(const GUID& iid, void** ppOut) override;
  uint32_t AddRef() override { return ++m_uRefs; }
  uint32_t Release() override;

  // Reads a NUL-terminated script text and appends what it declares; then
  // validates. 0, or E_FAIL at the first failed definition or check.
  HRESULT Parse(const char* pszText);
  HRESULT Validate();
  uint32_t GetNumPasses() const { return static_cast<uint32_t>(m_Passes.size()); }
  ScenePass* GetPass(uint32_t uPassIndex) const;
  ScenePass* FindPass(const char* pszName) const;
  // Switches a named pass on or off for the frames to come (a disabled pass
  // draws nothing); false, changing nothing, when the script has no such
  // pass. Callers that switch a pass keep its name, not the pass: a script
  // loaded again replaces its passes.
  bool SetPassEnabled(const char* pszName, bool bEnabled);
  // Whether the named pass draws; false for a pass the script lacks.
  bool IsPassEnabled(const char* pszName) const;
  HRESULT RegisterFunction(SceneFunction_t pfnFunction, const char* pszName);
  uint32_t GetNumCanvases() const { return static_cast<uint32_t>(m_Canvases.size()); }
  SceneCanvas* GetCanvas(uint32_t uIndex) const;
  SceneCanvas* FindCanvas(const char* pszName) const;
  int32_t GetCanvasIndex(const char* pszName) const;
  uint32_t GetNumLayers() const { return static_cast<uint32_t>(m_Layers.size()); }
  SceneLayer* GetPassLayer(uint32_t uPassIndex, uint32_t uPosition) const;
  SceneLayer* GetLayer(uint32_t uIndex) const;
  // Found by name hash only: the first layer whose name hashes alike.
  SceneLayer* FindLayer(const char* pszName) const;
  int32_t GetLayerIndex(const char* pszName) const;
  uint32_t GetNumSurfaces() const { return static_cast<uint32_t>(m_Surfaces.size()); }
  SceneSurface* GetSurface(uint32_t uIndex) const;
  SceneSurface* FindSurface(const char* pszName) const;
  int32_t GetSurfaceIndex(const char* pszName) const;
  // The script as text; Parse on a fresh script with the same functions
  // gives back every setting written.
  std::string& Write(std::string& rOut) const;
  HRESULT AddSurface(SceneSurface* pSurface);
  HRESULT RemoveSurface(SceneSurface*) { return 1; }
  HRESULT AddCanvas(SceneCanvas* pCanvas);
  HRESULT RemoveCanvas(SceneCanvas*) { return 1; }
  HRESULT AddPass(ScenePass* pPass);
  HRESULT RemovePass(ScenePass*) { return 1; }
  HRESULT AddLayer(SceneLayer* pLayer);
  HRESULT RemoveLayer(SceneLayer*) { return 1; }
  IXUnknown* FindNamedObject(const char* pszFirst, const char* pszSecond) const;
  void AddNamedObject(IXUnknown* pObject, const char* pszFirst, const char* pszSecond);
  HRESULT RenumberLayers();
  virtual HRESULT OnValidate() { return 0; }
  HRESULT SetScreenSize(int32_t iWidth, int32_t iHeight);
  // Recomputes screen-relative surfaces and gives every pass that reaches
  // the new size its full canvas as viewport; then validates again.
  HRESULT Resize(int32_t iWidth, int32_t iHeight);
  void SetResizeCallbacks(ResizeCallback_t pfnRenderCanvas, ResizeCallback_t pfnSurface) {
    m_pfnRenderCanvasResize = pfnRenderCanvas;
    m_pfnSurfaceResize = pfnSurface;
  }

  int16_t GetScreenWidth() const { return m_iScreenWidth; }
  int16_t GetScreenHeight() const { return m_iScreenHeight; }
  uint32_t GetRefCount() const { return m_uRefs; }
  // Where the last failed definition stopped: its line, split at the
  // cursor (empty after a successful parse).
  const std::string& GetErrorLineBefore() const { return m_strErrorBefore; }
  const std::string& GetErrorLineAfter() const { return m_strErrorAfter; }
  // Why the last check of the whole script (Validate, also at the end of
  // every Parse) failed, in words: its first failing rule; empty when it
  // passed.
  const std::string& GetCheckFailure() const { return m_strCheckFailure; }
  // The last Parse stopped at a definition it could not read (as against
  // a text read whole whose check then failed).
  bool HasReadFailed() const { return m_bReadFailed; }
  // The format's name in a script ("Unknown" for any other value), and the
  // format of a name (kSceneNoFormat when unknown).
  static const char* FormatName(int32_t iFormat);
  static int32_t FormatFromName(const char* pszName);

 private:
  friend class SceneScriptReader;
  SceneFunction* FindFunction(const char* pszName) const;

  std::vector<std::unique_ptr<SceneSurface>> m_Surfaces;
  std::vector<std::unique_ptr<SceneCanvas>> m_Canvases;
  std::vector<std::unique_ptr<ScenePass>> m_Passes;
  std::vector<std::unique_ptr<SceneFunction>> m_Functions;
  std::vector<std::unique_ptr<SceneLayer>> m_Layers;
  std::vector<SceneNamedObject> m_NamedObjects;
  uint32_t m_uRefs = 0;
  int16_t m_iScreenWidth = 0;
  int16_t m_iScreenHeight = 0;
  const char* m_pszParseStart = nullptr;
  ResizeCallback_t m_pfnRenderCanvasResize = nullptr;
  ResizeCallback_t m_pfnSurfaceResize = nullptr;
  std::string m_strErrorBefore;
  std::string m_strErrorAfter;
  std::string m_strCheckFailure;
  bool m_bReadFailed = false;
};
