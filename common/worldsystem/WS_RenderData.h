// What the world system draws through: one group per scene layer the world
// fills (the back water, the three landscape layers and the front water),
// each put into its layer of the render manager's scene script so that the
// frame culls and draws it in its pass with the layer's camera (the game's
// main camera in the program), the shader programs it finds by name
// ("Root.System.WSLandscapeV.Vert" is System/WSLandscapeV.vert below the
// shader folder) and the named textures of the world's theme
// ("DamagedLand", "WaterBump"...: System/Textures/<name>.png there).
//
// Drawing is the program's choice: only a run that shows the match (a
// window, or the off-screen display of a test) enables it; without it the
// world makes no layer textures, geometry or programs, so a headless run
// costs nothing here. Main thread only, with the render context current
// for anything that touches the GPU.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "qeb/xctr/XContainer.h"

class SceneScript;
class XCamera;
class XContainer;
class XGroup;
class XPsProg;

class WS_RenderData {
 public:
  // The scene-script layers the world fills ("pass:layer").
  static constexpr const char* kLayerNames[] = {
      "WaterPassBack:DRL_WaterLayer",     "FWDP_Transparent:WS_LandscapeBG",
      "FWDP_Transparent:WS_LandscapeMID", "FWDP_Transparent:WS_LandscapeFG",
      "WaterPassFront:DRL_WaterLayer",
  };
  static constexpr uint32_t kLayerCount = 5;

  static WS_RenderData& Get();
  WS_RenderData(const WS_RenderData&) = delete;
  WS_RenderData& operator=(const WS_RenderData&) = delete;

  // Whether the world builds what it draws (off by default).
  static void SetDrawingEnabled(bool bEnabled);
  static bool IsDrawingEnabled();
  // Drawing is enabled and the engine's OpenGL context is current.
  static bool CanDraw();

  // The group holding the world's layer groups, made on first use (one
  // reference held here), and the group of a scene layer ("pass:layer");
  // null for a layer the world does not fill.
  XGroup* GetSceneRoot();
  bool HasSceneRoot() const { return m_pRoot != nullptr; }
  XGroup* FindLayer(const char* pszLayer);
  // Puts each layer group into its layer of the render manager's scene
  // script, and again into a script installed since (leaving the old
  // one's layers). A layer without a camera of
  // its own gets the world camera. False without a render manager or a
  // script; a layer the script lacks is reported once and left out.
  bool AttachToRenderManager();
  // The script the groups are in (null: none).
  const SceneScript* GetAttachedScript() const { return m_pAttachedScript; }
  // Every shape leaves the layer groups (between worlds).
  void ClearLayers();
  // Puts the node into the layer's group (at its end) or takes it out;
  // false for an unknown layer or a null node.
  bool SetInLayer(const char* pszLayer, XContainer* pNode, bool bPresent);
  bool IsInLayer(const char* pszLayer, const XContainer* pNode);
  // The shader instance of a shape drawn with the named program pair: its
  // prototype of two program references and, for each uniform name, a
  // world-view-projection matrix uniform. One reference for the caller.
  static XContainer* CreateShaderInstance(const char* pszName, const char* pszVertex, const char* pszFragment,
                                          const char* pszMatrixUniform);
  // Sets the shader instance's engine value (its one float property): 1 for
  // the collision shader, 0.9 for girders, 0 for the damage and landscape
  // shaders. Null is ignored.
  static void SetShaderEngineValue(XContainer* pShaderInstance, float fValue);
  // Compiles the shader instance's vertex and fragment programs on the
  // render manager's current context, as its first draw would: false when
  // there is no context or a program does not compile (its compiler's log
  // reported). A pass proves its programs this way before it is trusted.
  static bool CompileShaderInstance(XContainer* pShaderInstance);
  // A shape of the shader instance and geometry (both referenced), named.
  static XContainer* CreateShape(const char* pszName, XContainer* pShaderInstance, XContainer* pGeometry);

  // The world camera, for layers the application gives no camera (a tool,
  // a test): a perspective view from (x, y, fDistance) down the world's -z
  // axis, with the vertical half extent fHalfHeight seen at z = 0, over an
  // output of the aspect (width / height). Made on first use, looking at
  // the whole world at 16:9.
  void SetView(float fCentreX, float fCentreY, float fHalfHeight, float fAspect);
  // The whole world (8192 x 4096 at z = 0) for the aspect.
  void SetWorldView(float fAspect);
  XCamera* GetCamera();

  // A program by name, built from its file on first use (null, reported,
  // for a name that is no program or a file that cannot be read). The
  // draw action's program finder.
  static XPsProg* FindProgram(const char* pszName);
  // A theme texture by name: its OpenGL texture, made from its file on first
  // use (0, reported once, when the file is missing or not a picture, or
  // without a current context). The draw action's texture finder.
  static uint32_t FindTexture(const char* pszName);
  // The size of a texture FindTexture made; false for any other name.
  static bool GetTextureSize(const char* pszName, float& rWidth, float& rHeight);
  // The file of a texture name; empty for a name that could leave the
  // texture folder.
  static std::string TexturePath(const char* pszName);

  // A 2048 x 2048 RGBA cell texture (nearest filtering, clamped edges) from
  // a block of pixels, bottom row first; 0 when nothing can be drawn.
  static uint32_t CreateCellTexture(const uint8_t* pPixels, uint32_t uSide);
  static void DeleteTexture(uint32_t uTexture);
  // After the render context was lost: the textures found so far are
  // forgotten (their names died with it) and found again on next use.
  void ForgetDeviceObjects();
  // The programs and textures made so far are forgotten (their OpenGL
  // objects deleted when a context is current), the root released.
  void Release();

 private:
  WS_RenderData() = default;
  ~WS_RenderData();

  void DetachFromScript();

  XGroup* m_pRoot = nullptr;              // counted
  XGroup* m_apLayers[kLayerCount] = {};   // held by the root
  XCamera* m_pCamera = nullptr;           // counted
  // The script whose layers hold the groups (counted).
  SceneScript* m_pAttachedScript = nullptr;
  bool m_bMissingLayerReported = false;
  std::map<std::string, XPsProg*> m_Programs;  // counted
  std::map<std::string, uint32_t> m_Textures;  // 0: looked for, missing
  std::map<std::string, std::pair<float, float>> m_TextureSizes;
  std::set<std::string> m_OneColourTextures;  // for the resource log
};

// Creates a container of the class with one reference for the caller.
template <class T>
T* WS_NewContainer() {
  IXUnknown* p = T::c_class.CreateInstance();
  if (!p) return nullptr;
  p->AddRef();
  return static_cast<T*>(XContainerFromUnknown(p));
}
