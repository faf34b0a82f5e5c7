// The water geometry manager: the level's environment settings, the water
// level (which the turn logic raises), the sky-box visibility, the wind it
// smooths, the quality and enabled switches, the four water records (back
// and front layer, full and low quality: geometry, program names, shape
// visibility) and the water passes of the scene script it switches.
// Each record is a custom instance of the graphical resource manager
// ("WSWaterBack" or "WSWaterFront"), whose creation callback builds the
// record's geometry and, where the match is drawn, its shader and shape
// below the instance's root group; only the instances of the quality in
// use stand in their scene layers of the world's scene root. The full-quality water reflects: the reflection passes draw
// into the "WaterReflection" surface through an orthographic camera over it
// (cleared to the script's colour, and the background pass's target copied
// in when that pass draws off-screen), and the water samples it mirrored
// about its own level on screen. The fish tank, the sky box and the four
// background objects are mesh instances of the graphical resource manager,
// made in their scene layers when a world's resources are loaded and
// released with it; the background objects follow the water level and
// take the water's fog.
#pragma once

#include <cstdint>

#include "common/worldsystem/WS_Environment.h"
#include "qeb/xmath/XMatrix4f.h"
#include "qeb/xmath/XVector2.h"

class IXCamera;
class IXUnknown;
class XMeshInstance;
class XResourceInstance;
class XString;
class ScenePass;
class SceneLayer;
class SceneScript;
class XCamera;
class XContainer;
class XCustomInstance;
class XWaterGeomSet;

// One water layer in one quality: its geometry and what draws it.
struct WS_WaterGeomRecord {
  XWaterGeomSet* m_pGeomSet = nullptr;  // one reference
  const char* m_pszName = nullptr;      // "WSWaterBack" or "WSWaterFront"
  const char* m_pszVertexProgram = nullptr;
  const char* m_pszFragmentProgram = nullptr;
  int32_t m_iLayerKind = 0;  // 2 back, 1 front, 3 in the editor modes
  bool m_bHidden = false;    // the shape's hidden flag
  bool m_bVisible = true;    // the instance's visibility
  // The custom instance of m_pszName (one reference): its root group holds
  // the shape and stands in the scene layer while its quality is in use.
  XCustomInstance* m_pInstance = nullptr;
  // Where the match is drawn: the shader instance and the shape "XWaterShape"
  // below the instance's root group (one reference each), else null.
  XContainer* m_pShaderInstance = nullptr;
  XContainer* m_pShape = nullptr;
  const char* m_pszSceneLayer = nullptr;
  // The render surface the full quality samples as "_ReflectionTex"; null
  // in low quality.
  const char* m_pszReflectionSurface = nullptr;
};

class WS_WaterGeomManager {
 public:
  static constexpr float kResetWaterLevel = -1920.0f;
  // The water mesh: the far depth, the half width and the front depth.
  static constexpr float kFarDepth = -10000.0f;
  static constexpr float kHalfWidth = 13000.0f;
  static constexpr float kFrontDepth = 2500.0f;
  static constexpr const char* kHighQualityVertexProgram = "Root.System.WSWaterV.Vert";
  static constexpr const char* kHighQualityFragmentProgram = "Root.System.WSWaterF.Frag";
  static constexpr const char* kLowQualityVertexProgram = "Root.System.WSWaterLowV.Vert";
  static constexpr const char* kLowQualityFragmentProgram = "Root.System.WSWaterLowF.Frag";
  static constexpr const char* kReflectionSurface = "WaterReflection";
  // The primitive flags of the copy into a reflection layer.
  static constexpr uint32_t kReflectionCopyFlags = 16;
  // Where the meshes go: the fish tank's two layers, the sky box's layer
  // and pass, the background objects' layer.
  static constexpr const char* kFishTankBackResource = "FishTankBack";
  static constexpr const char* kFishTankBackLayer = "FishTankPass:FishTank";
  static constexpr const char* kFishTankFrontResource = "FishTank";
  static constexpr const char* kFishTankFrontLayer = "WaterPassFront:DRL_FishTank";
  static constexpr const char* kSkyboxLayer = "DRL_RenderGeometry_GameBG";
  static constexpr const char* kSkyboxPass = "DRP_BG";
  static constexpr const char* kBackgroundLayer = "BackgroundPass:WS_Background";
  static constexpr const char* kBackgroundPass = "BackgroundPass";
  static constexpr const char* kScreenCopyLayer = "BackgroundToScreen:BackgroundCopy";
  static constexpr const char* kScreenCopyPass = "BackgroundToScreen";
  static constexpr const char* kBackgroundShader = "UI_Trans_Emis_PQX";
  // The sky box mesh's creation callback (the name the bundles give it),
  // its programs and its half size in world units.
  static constexpr const char* kSkyboxMeshCallback = "CreateWSSkyboxMesh";
  static constexpr const char* kSkyboxVertexProgram = "Root.System.WSSkyboxV.Vert";
  static constexpr const char* kSkyboxFragmentProgram = "Root.System.WSSkyboxF.Frag";
  static constexpr float kSkyboxHalfSize = 16000.0f;

  WS_WaterGeomManager();
  ~WS_WaterGeomManager();
  WS_WaterGeomManager(const WS_WaterGeomManager&) = delete;
  WS_WaterGeomManager& operator=(const WS_WaterGeomManager&) = delete;

  // Every member to its reset value (the environment too, except its
  // background objects).
  void Reset();
  bool Initialise();
  // Lets every record, mesh and pass go (Reset), initialised or not.
  bool Shutdown();
  bool IsInitialised() const { return m_bInitialised; }
  // Also enables or disables the four water passes that were found.
  void SetEnabled(bool bEnabled);
  bool IsEnabled() const { return m_bEnabled; }
  void SetHighQuality(bool bHigh) { m_bHighQuality = bHigh; }
  bool IsHighQuality() const { return m_bHighQuality; }
  void SetBackgroundVisible(bool bVisible) { m_bBackgroundVisible = bVisible; }
  bool IsBackgroundVisible() const { return m_bBackgroundVisible; }
  void RequestReflectionRebuild() {
    if (m_bInitialised) m_bReflectionRebuildPending = true;
  }
  // The meshes are loaded again and the background order recomputed at the
  // next update.
  void MarkResourcesDirty() {
    m_bReloadPending = true;
    m_bBackgroundOrderDirty = true;
  }
  void MarkReloadPending() { m_bReloadPending = true; }
  // Makes the meshes that are missing: the fish tank's back and front, the
  // sky box (enabling its pass) and the background objects; each starts
  // its "Go" clip. A mesh that cannot be made stays missing.
  void LoadResources();
  // Lets every mesh and background uniform go and disables the sky box's
  // pass.
  void ReleaseResources();
  // A new name releases the meshes made from it and loads again.
  void SetFishtankName(const XString& name);
  void SetSkyboxName(const XString& name);
  void SetWindSpecksName(const XString& name);
  // The object's mesh by that name in the background layer; on failure the
  // object has none. False for an index outside 0 to 3.
  bool SetBackgroundObjectMesh(int32_t iIndex, const XString& name);
  void SetWaveScale(const XVector4f& v) { m_Environment.m_WaveScale = v; }
  const XVector4f& GetWaveScale() const { return m_Environment.m_WaveScale; }
  void SetWaveSpeed(const XVector4f& v) { m_Environment.m_WaveSpeed = v; }
  const XVector4f& GetWaveSpeed() const { return m_Environment.m_WaveSpeed; }
  XMeshInstance* GetSkybox() const { return m_pSkybox; }
  XMeshInstance* GetFishTankBack() const { return m_pFishTankBack; }
  XMeshInstance* GetFishTankFront() const { return m_pFishTankFront; }
  // The sky box mesh's creation callback: gives the mesh's root group (the
  // graph set's root node) the shape of a box of kSkyboxHalfSize about the
  // origin, drawn on the far plane with the sky programs and without depth.
  static HRESULT CreateSkyboxMesh(IXUnknown* pGraphSet);
  // The four records have their geometry.
  bool HasWaterGeometry() const;
  // Makes the records' custom instances that are missing, in the order back
  // full, front full, back low, front low, through the graphical resource
  // manager: each creation runs the resource's callback, which builds the
  // record's geometry below the instance's root group (BuildInstanceGeometry).
  // False when one cannot be made (no started manager, no resource, a
  // callback that failed): that record stays empty and is tried again.
  bool CreateWaterInstances();
  // The geometry of one record, the shape appended to the container when one
  // is given: the record whose instance is being made, else the
  // full-quality record of the layer (0 back, 1 front) while it has no
  // geometry, else the low-quality one.
  bool CreateGeometry(int32_t iLayer, XContainer* pContainer = nullptr);
  // The instance callbacks' work: the geometry of the layer below the root
  // group of the instance being made, for the manager making it (else the
  // world system's). False without a manager or for another layer.
  static bool BuildInstanceGeometry(int32_t iLayer, XContainer* pInstanceRoot);
  // Sizes the set for the layer's quads and fills its vertices (8 floats
  // each, the position first) and triangles; false for a layer other than
  // 0 or 1, which builds one quad from 0 to -12500.
  static bool BuildWaterMesh(int32_t iLayer, XWaterGeomSet& set);
  // The wind after one step: blended towards the target (runtime modes),
  // then held within [fMin, 1] or [-1, -fMin] by its sign.
  static float SmoothWind(float fWind, float fTarget, float fStep, float fMin, bool bBlend);
  // The frame's time step from the previous update's absolute time (0 on
  // the first update): within 0 to 1 second.
  static float FrameStep(float fLastTime, float fNow);
  const WS_WaterGeomRecord& GetRecord(bool bHighQuality, int32_t iIndex) const {
    return (bHighQuality ? m_HighQualityRecords : m_LowQualityRecords)[iIndex & 1];
  }
  const WS_WaterGeomRecord& GetActiveRecord(int32_t iIndex) const {
    return GetRecord(m_bHighQuality, iIndex);
  }
  // Finds the water passes and layers in the render manager's scene script
  // and sets up the cameras: the water layer's camera (also given to the
  // fish-tank layers), an orthographic camera over the reflection target
  // for both reflection passes and layers, and one over the back water
  // pass's target for the fish tank's background copy. False without a
  // script or without the back water pass. A reflection pass without a
  // target yet (targets are made on the render context, which a run without
  // drawing has not) leaves the reflection set-up pending for a later
  // update rather than failing.
  bool SetUpPasses();
  // Binds the reflection surface to the full-quality sets again and sizes
  // the cameras by the current targets; while the surface or the targets
  // are missing the rebuild stays pending.
  void RebuildReflection();
  // The background pass's target drawn into the reflection pass's layer
  // (when the pass is enabled and the layer draws), sized by the reflection
  // target, white, with the copy flags; nothing without either target.
  void CopyToReflectionLayer(ScenePass* pPass, SceneLayer* pLayer);
  // Whether this frame's back reflection pass holds the copy: it clears the
  // target and copies the background's target over all of it, so the front
  // pass, which draws the same copy into the same target after the front
  // water (the target's last reader in the frame), would change no pixel
  // and is left without it. Without the back pass's copy the front pass
  // draws its own as before.
  bool IsReflectionCopiedByBackPass() const;
  // The blur pass's target (the transparent background pass's when the
  // blur is off) drawn into the fish tank's background copy layer, sized
  // by the back water pass's target.
  void CopyBackgroundLayer();
  // The background pass draws the background and the sky box off screen,
  // into a target of the screen's size: each frame its target is drawn
  // over the screen by a quad in the screen's copy layer (made and bound
  // to its own camera for each script). Runs whether or not the water
  // does; nothing for a script that draws the background straight to the
  // screen or has no copy layer, or without a render context.
  // While the screen blur draws, the copy is of its target instead (a quarter
  // of the screen's size, scaled up by the copy's filtering), sized as the
  // background's: the game's post-processor, which knows when the blur's
  // shapes draw, switches it.
  void CopyBackgroundToScreen();
  // Where the background's target and the copy pass's canvas have the same
  // size and surface format and the copy pass draws all of its canvas, the
  // copy is a blit of the one framebuffer into the other (the same pixels
  // to the byte as the quad's, at a memory copy's cost where the quad
  // shades every one): the update asks for it and the copy layer's callback
  // makes it, once, when the layer is on.
  bool CanBlitScreenCopy(SceneScript* pScript, ScenePass* pSource) const;
  // Off, the copy is always the quad (both give the same bytes).
  void AllowScreenCopyBlit(bool bAllowed) { m_bScreenCopyBlitAllowed = bAllowed; }
  void BlitPendingScreenCopy();
  XCamera* GetScreenCopyCamera() const { return m_pScreenCopyCamera; }
  void SetScreenCopyBlurred(bool bBlurred) { m_bScreenCopyBlurred = bBlurred; }
  bool IsScreenCopyBlurred() const { return m_bScreenCopyBlurred; }
  static constexpr const char* kScreenBlurPass = "Pass_PP_BlurH";
  // The four background objects' screen levels and depths through the
  // water camera, sorted into "BackgroundReflectionLevels" and
  // "BackgroundReflectionLevelsDepthNormalized" of the full-quality back
  // set.
  void UpdateBackgroundReflectionLevels();
  // Four slots start at (no object, level 1, depth 1); each object in turn
  // goes before the first slot of a greater level, so the slots end in
  // ascending level, equal levels in object order, and levels of 1 or more
  // never enter.
  static void SortReflectionLevels(const float afLevel[4], const float afDepth[4], XVector4f& rLevels,
                                   XVector4f& rDepths, int32_t aiIndex[4]);
  // (p'y / p'w + 1) / 2 for p' = (0, y, z, 1) times the camera's view and
  // projection: where a point at that height and depth is on screen,
  // 0 at the bottom and 1 at the top; 0 without a camera.
  static float ScreenLevel(IXCamera* pCamera, float fY, float fZ);
  // The depth-buffer value of a point at world depth z on the camera's
  // axis, 0 to 1 between the near and far planes; 0 without a camera.
  static float NormalizedDepth(IXCamera* pCamera, float fZ);
  IXCamera* GetCamera() const { return m_pCamera; }
  XCamera* GetReflectionCamera() const { return m_pReflectionLayerCamera; }
  XCamera* GetBackgroundCamera() const { return m_pBGCamera; }
  bool IsReflectionRebuildPending() const { return m_bReflectionRebuildPending; }
  // The reflection passes follow the quality, and each record's shape and
  // instance are shown for its own quality only.
  void ApplyQuality();
  // While enabled, the records' shapes of the quality in use are in their
  // scene layers; every other shape is out.
  void ShowActiveShapes();
  // Writes the settings, the wind and the water level into the active
  // records' geometry.
  void UpdateWaterSets();
  // Places the fish tank at the water level and the sky box at the origin
  // (shown as the background is); each background object with a mesh at
  // its position through the water matrix, its scale and visibility, its
  // fog uniforms (looked up once) from the back water's fog.
  void UpdateMeshes();
  // Per frame: the passes, the quality, the clamped time step, the smoothed
  // wind and the water sets.
  bool Update();

  WS_Environment& GetEnvironment() { return m_Environment; }
  const WS_Environment& GetEnvironment() const { return m_Environment; }

  WS_Environment m_Environment;
  float m_fWind = 1.0f;
  bool m_bWireframe = false;
  bool m_bInitialised = false;
  bool m_bEnabled = true;
  bool m_bReflectionRebuildPending = false;
  bool m_bBackgroundVisible = true;
  bool m_bBackgroundOrderDirty = true;
  float m_fLastTime = 0.0f;
  bool m_bHighQuality = true;
  // Written by the turn logic during a logic tick, read on the main thread
  // while the logic waits.
  float m_fWaterLevel = kResetWaterLevel;
  bool m_bReloadPending = false;
  float m_fTime = 0.0f;
  XVector2f m_BaseSpeedA{0.05f, 0.05f};
  XVector2f m_BaseSpeedB{0.1f, 0.1f};
  float m_fSpeedFactor = 1.0f;
  XMatrix4f m_WaterMatrix = XMatrix4f::c_Identity;

 private:
  void ReleaseRecords();
  bool CreateRecordInstance(int32_t iLayer, WS_WaterGeomRecord& record);
  void ForgetPasses();
  // Sizes an orthographic camera over a target (0 by 0 without one).
  static void SetUpTargetCamera(XCamera* pCamera, float fWidth, float fHeight);
  void BindCamera(const char* pszName, IXUnknown* pCamera);
  void DrawTargetInto(ScenePass* pSource, SceneLayer* pLayer, ScenePass* pSizeFrom, uint32_t uFlags);
  // The scene script's pass or layer by name; a missing one is asserted
  // with the member's text.
  static ScenePass* FindPass(SceneScript* pScript, const char* pszName, const char* pszAssertion);
  static SceneLayer* FindLayer(SceneScript* pScript, const char* pszName, const char* pszAssertion);
  // A mesh instance of the resource in the layer into rpInstance (which
  // lets its old one go); false, leaving rpInstance null, when none can be
  // made. With bGo its "Go" clip starts.
  static bool CreateMesh(const char* pszResource, const char* pszLayer, XMeshInstance*& rpInstance, bool bGo);
  static void EnableScriptPass(const char* pszPass, bool bEnabled);
  void ReleaseMeshes();

  WS_WaterGeomRecord m_HighQualityRecords[2];
  WS_WaterGeomRecord m_LowQualityRecords[2];
  // The record whose instance is being made (its callback builds it).
  WS_WaterGeomRecord* m_pCreatingRecord = nullptr;
  // The manager whose instance is being made, for the callbacks.
  static inline WS_WaterGeomManager* s_pCreating = nullptr;
  // Whether the log said the water cannot be made without a started
  // resource manager (said once).
  bool m_bNoResourcesTold = false;
  ScenePass* m_pScenePassWaterBack = nullptr;
  ScenePass* m_pScenePassWaterFront = nullptr;
  ScenePass* m_pSceneBackgroundPass = nullptr;
  ScenePass* m_pPassPPBlurH = nullptr;
  // The screen's copy is of the screen blur's target.
  bool m_bScreenCopyBlurred = false;
  ScenePass* m_pWaterReflectionPassBack = nullptr;
  ScenePass* m_pWaterReflectionPassFront = nullptr;
  SceneLayer* m_pWaterReflectionLayerBack = nullptr;
  SceneLayer* m_pWaterReflectionLayerFront = nullptr;
  // The script the passes were found in (one reference): a new script (a
  // display reset reloads it) is set up again.
  SceneScript* m_pScript = nullptr;
  XMeshInstance* m_pFishTankBack = nullptr;   // one reference each
  XMeshInstance* m_pFishTankFront = nullptr;
  XMeshInstance* m_pWindSpecks = nullptr;
  XMeshInstance* m_pSkybox = nullptr;
  IXCamera* m_pCamera = nullptr;                 // one reference
  XCamera* m_pReflectionLayerCamera = nullptr;   // one reference
  XCamera* m_pBGCamera = nullptr;                // one reference
  XCamera* m_pScreenCopyCamera = nullptr;        // one reference
  SceneScript* m_pScreenCopyScript = nullptr;    // one reference: the script its layer is in
  bool m_bScreenCopyBlitAdded = false;           // the copy layer of that script has the blit's callback
  bool m_bScreenCopyBlitPending = false;         // the next frame's copy layer blits
  bool m_bScreenCopyBlitAllowed = true;
  // Whether the log last said the water reflects (1) or not (0); -1 before
  // it said either. Kept over resets.
  int32_t m_iReflectionTold = -1;
};
