// The world system: the single world (level) object of the process. It
// owns the level's scene graph and a second one for editing one prefab, the
// runtime scene graph, the baker, the silhouette renderer, the random
// preview, the destruction, collision, water and building managers and the
// world information. It is created on first use, initialised once in one
// run mode by its host, updated and rendered once per frame, and torn down
// at program end. Main thread only.
//
// Run modes: 1 editor (no host passes it), 2 runtime (the game), 3 both
// (the world editor: runtime work first, then edit-time work).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/eventsystem/XID.h"
#include "common/worldsystem/WSRM_String.h"
#include "common/worldsystem/WS_SceneGraph.h"
#include "common/worldsystem/WS_WaterGeomManager.h"
#include "common/worldsystem/WS_WorldComponents.h"
#include "common/worldsystem/WS_WorldInfo.h"
#include "qeb/xbase/XUID.h"

class IXStream;
class SceneLayer;
class XContainer;

#include "qeb/xbase/QebDefs.h"

// The world's internal-error report, which the event system uses too
// (defined with the world resource manager): formats the message (at most
// 1023 characters), raises it as a failed check and logs it.
void WSRML_InternalError(const char* pszFormat, ...) QEB_PRINTF_FORMAT(1, 2);

class StreamReader;
class StreamWriter;

class WS_System {
 public:
  enum RunMode : int32_t { WS_MODE_NONE = 0, WS_MODE_EDITOR = 1, WS_MODE_RUNTIME = 2, WS_MODE_BOTH = 3 };
  static constexpr int32_t WS_SS_LAYER_MAX = 17;
  static constexpr uint32_t kGeneralUIDs = 60000;
  static constexpr uint32_t kSelectionUIDs = 499999;
  static constexpr int32_t WS_BAKEDLAYER_BG = 1;
  static constexpr int32_t WS_BAKEDLAYER_MAX = 4;
  // The primitive-layer registrations of the runtime mode, in order.
  static constexpr uint32_t kNumPrimitiveLayers = 38;
  struct PrimitiveLayerRow {
    const char* pszLayer;
    int32_t iCapacity;  // -1: the primitive system's default
  };
  static const PrimitiveLayerRow kPrimitiveLayers[kNumPrimitiveLayers];

  // The host's time in seconds (the game's logical time).
  using TimeProvider = float (*)();
  using NodeLoadNotify = void (*)();

  // The instance, made on first call.
  static WS_System* GetInstance();
  // The instance when it exists, else null.
  static WS_System* PeekInstance();
  static void DestroyInstance();

  ~WS_System();
  WS_System(const WS_System&) = delete;
  WS_System& operator=(const WS_System&) = delete;

  // Stores the option and the run mode (an unknown mode is reported and
  // kept), then starts the components unless running already.
  bool Initialise(int32_t iRunMode, const char* pszRootPath, bool bShellOption);
  // Once only: the collision manager's set-up. Always true.
  bool InitialiseCollision();
  // Empties the level, shuts the managers down and resets; always true.
  bool Shutdown();
  // Between worlds: times, water, destruction, collision, runtime graph,
  // level graph and baker.
  void ResetWorld();
  void ReleaseWorldResources();
  void ResetWater() { m_WaterGeomManager.Reset(); }

  // Per frame. Both do nothing and answer true before Initialise.
  bool Update(float fStep);
  bool Render(bool* pbRendered);
  // The game's destruction step: the land damage recorded since the last
  // one is handed to the damage pass (a restored state's records are all
  // handed over again, to draw the land back).
  void UpdateDestruction();
  // Main thread, after each logic tick (the logical display "Destruction"):
  // the land read-back and the damage and collision passes.
  void RenderDestruction();
  // The render context the world drew with is gone (found by the render
  // step when the context its objects were made on no longer exists): the
  // land passes are made again on the current one with the damage written
  // back, textures are found again, and the landscape's cells, whose
  // pixels lived only on the GPU, draw nothing until a world is loaded.
  void OnRenderContextLost();
  // The update hook the program gives the logical display "Destruction":
  // the current world's RenderDestruction, nothing without a world.
  static void RenderDestructionHook(void* pContext, float fTime);
  // Each runtime update: the landscape layers' water value.
  void UpdateLayerGeometry();
  // The drawn landscape looks its textures and program locations up again
  // at its next draw (after the damage target is named).
  static void ForgetLandscapeLookups();
  // The logical half of the runtime update, once per logic tick (runtime
  // modes): building fades, then the runtime scene graph with its probes.
  void UpdateRuntimeLogic();

  // World content. SerialiserIn/Out read and write the "World" object of a
  // world file (settings, world information, environment, level graph). A
  // baked world's terrain section is read by the baker (only while the
  // random generator is idle).
  bool SerialiserIn(const Json::Value& root);
  bool SerialiserOut(Json::Value& root);
  bool SerialiseInBakedWorld(IXStream* pStream);

  // Prefab documents: a "prefab" header and the "scenegraph" of its nodes.
  struct PrefabHeader {
    std::string strTitle;
    std::string strName;
    std::string strDescription;
    float fVersion = 1.0f;
    uint16_t uType = 0;
    uint32_t uThemeID = 0;
  };
  // The prefab document of a prefab resource: read (and parsed), or why
  // not. The file name is the resource's (empty without one). Outside the
  // editing modes no file is read: the document cannot be had.
  enum PrefabDocumentResult { kPrefabRead, kPrefabNoResource, kPrefabNoFileName, kPrefabUnreadable, kPrefabUnparsed };
  PrefabDocumentResult ReadPrefabDocument(XID prefabID, Json::Value& document, std::string& strFileName);
  // The prefab resource's document (its file, in the editing modes only)
  // read into the target graph; false with a warning when the id names no
  // resource, the resource no file or the text does not parse.
  bool LoadPrefab(XID prefabID, PrefabHeader& header, XID* pLoadSceneID, std::vector<XID>* pMissingIDs,
                  WS_SceneGraph* pTarget);
  // The document read into the target graph (initialised first): the
  // header with its defaults, the nodes, the first root placed at the
  // origin. False for an invalid id or no graph, and when nodes name
  // resources that are missing (the prefab's own id is added to them).
  static bool SerialiseInPrefab(XID prefabID, PrefabHeader& header, XID* pLoadSceneID, std::vector<XID>* pMissingIDs,
                                WS_SceneGraph* pTarget, const Json::Value& prefab);
  // Shows the prefab alone in the local graph (made current), from its
  // resource or from a document in memory.
  bool LoadLocal(XID prefab);
  bool EditPrefab(XID prefab, const Json::Value& prefabJson);
  // Writes the prefab (the local graph for a valid id, else the first
  // selected subtree) as styled JSON into the file the resource manager
  // names for the name, type and theme, under the manager's base folder; a
  // new prefab (invalid id) is then registered as a resource of the type.
  // Names that would leave the themes folder are refused; the file is
  // replaced only once the whole document is written.
  bool SavePrefab(const char* pszName, const char* pszDescription, uint16_t uType, int32_t iThemeID, XID id);
  // Writes a prefab document: the local graph whole when the id is valid
  // (a prefab edited alone), else the given node's subtree or, without
  // one, the first selected node's of the current graph (none: a warning
  // and false), then the header.
  bool SerialiseOutPrefab(const char* pszName, const char* pszDescription, uint16_t uType, uint32_t uThemeID,
                          XID prefabID, Json::Value& root, WS_SGNodeBase* pNode = nullptr);
  // The node as "Node_[counter]" of the object, then its children first to
  // last, depth first, the counter counting each.
  bool SerialiseOutPrefabNode(const WS_SGNodeBase* pNode, Json::Value& object, uint32_t& uCounter);
  const WSRM_String& GetPrefabName() const { return m_PrefabName; }
  const WSRM_String& GetPrefabDescription() const { return m_PrefabDescription; }
  uint16_t GetPrefabType() const { return m_uPrefabType; }
  XID GetCurrentPrefabID() const { return m_CurrentPrefabID; }
  uint32_t GetPrefabThemeID() const { return static_cast<uint32_t>(m_uPrefabThemeID); }
  // World editing: the level's scene graph becomes the current graph again
  // (the prefab last edited stays loaded in the local graph).
  void EditWorld() { m_pSceneGraph = &m_SceneGraph; }
  bool IsEditingPrefab() const { return m_pSceneGraph == &m_LocalSceneGraph; }
  // After a baked world's information and theme are loaded.
  void OnBakedWorldInfoLoaded();
  // After the world information loaded a theme bundle.
  void OnThemeBundleLoaded();

  // Land state: forwarded to the baker's grid.
  uint32_t QueryBakedState(int32_t x, int32_t y, uint32_t uKind) const;
  SceneLayer* GetSceneLayer(int32_t iIndex) const;
  void SetSceneLayer(int32_t iIndex, SceneLayer* pLayer);
  SceneLayer* GetSceneLayerForTier(int32_t iTier) const;
  void SetLayerVisible(int32_t iLayer, bool bVisible);
  bool IsLayerVisible(int32_t iLayer);
  // Registers the scene script's primitive layers (runtime mode).
  void RegisterPrimitiveLayers();

  bool IsInitialised() const { return m_bInitialised; }
  bool IsCollisionInitialised() const { return m_bCollisionInitialised; }
  int32_t GetRunMode() const { return m_eRunMode; }
  bool IsEditorMode() const { return m_eRunMode == WS_MODE_EDITOR || m_eRunMode == WS_MODE_BOTH; }
  bool IsRuntimeMode() const { return m_eRunMode == WS_MODE_RUNTIME || m_eRunMode == WS_MODE_BOTH; }
  bool GetShellOption() const { return m_bShellOption; }
  // A baked world is loaded and the collision manager holds its land state.
  bool IsWorldReady() const;

  void SetAbsoluteTimeProvider(TimeProvider pfnProvider) { m_AbsoluteTimeProvider = pfnProvider; }
  TimeProvider GetAbsoluteTimeProvider() const { return m_AbsoluteTimeProvider; }
  // The host's time; 0 (reported) without a provider.
  float GetAbsoluteTime() const;
  void SetNodeLoadNotify(NodeLoadNotify pfnNotify) { m_pfnNodeLoadNotify = pfnNotify; }
  NodeLoadNotify GetNodeLoadNotify() const { return m_pfnNodeLoadNotify; }
  void SetRandomGenOutputPending() { m_bRandomGenOutputPending = true; }
  bool IsRandomGenOutputPending() const { return m_bRandomGenOutputPending; }
  bool IsRandomPreviewBusy(const WS_RandomGeneratorPreviewer* pPreviewer) const;

  float GetTotalTime() const { return m_fTotalTime; }
  float GetFrameTime() const { return m_fFrameTime; }
  bool IsViewDirty() const { return m_bViewDirty; }
  void SetViewDirty(bool bDirty) { m_bViewDirty = bDirty; }
  bool IsLoading() const { return m_bLoading; }
  // How fast a building fades when revealed or hidden (per second).
  void SetBuildingFadeSpeed(float fSpeed) { m_fBuildingFadeSpeed = fSpeed; }
  float GetBuildingFadeSpeed() const { return m_fBuildingFadeSpeed; }
  void SetLoading(bool bLoading) { m_bLoading = bLoading; }
  // Raises the loading flag for the life of the scope and gives the flag its
  // earlier value back on every way out, so that a load inside another (a
  // prefab reload within an undo restore, a copy within a read) leaves it
  // raised for the outer one. Nothing happens without a world system.
  // While it is raised the runtime triggers neither fire nor leave, and the
  // front end starts no random landscape.
  class LoadingScope {
   public:
    explicit LoadingScope(WS_System* pWorld) : m_pWorld(pWorld), m_bEarlier(pWorld && pWorld->m_bLoading) {
      if (m_pWorld) m_pWorld->m_bLoading = true;
    }
    ~LoadingScope() {
      if (m_pWorld) m_pWorld->m_bLoading = m_bEarlier;
    }
    LoadingScope(const LoadingScope&) = delete;
    LoadingScope& operator=(const LoadingScope&) = delete;

   private:
    WS_System* m_pWorld;
    bool m_bEarlier;
  };
  // Raised while the match's pause menu is up (the in-match scene and its
  // pause fields keep it); nothing of the world's own update waits on it.
  bool IsPaused() const { return m_bPaused; }
  void SetPaused(bool bPaused) { m_bPaused = bPaused; }
  bool GetShowBakeableOnly() const { return m_bShowBakeableOnly; }
  void SetShowBakeableOnly(bool bShow) { m_bShowBakeableOnly = bShow; }
  uint32_t GetDisplayFlags() const { return m_uDisplayFlags; }
  void SetDisplayFlags(uint32_t uFlags) { m_uDisplayFlags = uFlags; }
  bool GetShowGrid() const { return m_bShowGrid; }
  void SetShowGrid(bool bShow) { m_bShowGrid = bShow; }
  // The two user-editor flags, set together once the editor has a world.
  void SetUserEditorFlags(bool bSet) { m_bUserEditorFlags[0] = m_bUserEditorFlags[1] = bSet; }
  bool GetUserEditorFlag(int iIndex) const { return iIndex >= 0 && iIndex < 2 && m_bUserEditorFlags[iIndex]; }
  int32_t GetGridUnit() const { return m_GridUnit; }

  // The mouse-selection ids nodes draw themselves with (0: none free).
  uint32_t AllocateSelectionUID();
  void FreeSelectionUID(uint32_t uID);

  WS_SceneGraph* GetCurrentSceneGraph() const { return m_pSceneGraph; }
  WS_SceneGraph& GetLevelSceneGraph() { return m_SceneGraph; }
  // Empties the level graph. The pieces the random generator placed in it
  // go back to the generator's databases first, which own them: emptied
  // under them, they would be deleted twice.
  void EmptyLevelSceneGraph();
  WS_SceneGraph& GetLocalSceneGraph() { return m_LocalSceneGraph; }
  WS_RunTimeSceneGraph* GetRunTimeSceneGraph() const { return m_pRunTimeSceneGraph.get(); }
  WS_Baker* GetBaker() const { return m_pWorldBaker.get(); }
  WS_SilhouetteRenderer* GetSilhouetteRenderer() const { return m_pSilhouetteRenderer.get(); }
  // An object of the editor's own drawn among the silhouettes: it joins the
  // layer "EditorMouseSelection:PPL_MOUSE_SELECTION" of the current script,
  // whose primitive list (its layer index) the world keeps for the editor,
  // and the caller's reference passes to the layer. Without the layer the
  // object is not added (the caller's reference is released all the same):
  // false.
  bool AddSelectionObject(XContainer* pObject);
  // The selection layer's primitive list, -1 before an object was added.
  int32_t GetSelectionPrimitiveList() const { return m_iSelectionPrimitiveList; }
  WS_RandomGeneratorPreviewer* GetRandomPreviewer() const { return m_pRandomPreviewer.get(); }
  WS_RandomGenerator& GetRandomGenerator() { return m_RandomGenerator; }
  WS_WorldInfo& GetWorldInfo() { return m_WorldInfo; }
  // The world's bounds: left, top, right, bottom (y up).
  const float (&GetWorldInfoBounds() const)[4];
  WS_WaterGeomManager& GetWaterGeomManager() { return m_WaterGeomManager; }
  // The height of the sea the world draws (world units, y up): the water
  // planes, the fish tank and the backgrounds stand on it, and scenery and
  // particles of the scene graph sink below it.
  float GetWaterHeight() const { return m_WaterGeomManager.m_fWaterLevel; }
  void SetWaterHeight(float fHeight) { m_WaterGeomManager.m_fWaterLevel = fHeight; }
  WS_DestructionManager& GetDestructionManager() { return m_DestructionManager; }
  WS_CollisionManager& GetCollisionManager() { return m_CollisionManager; }
  WS_BuildingManager& GetBuildingManager() { return m_BuildingManager; }

  // The world's state in a logical snapshot: its format version, whether a
  // world is ready, the runtime scene graph's play state, the buildings'
  // fades, then the destruction manager's records. A reader refuses
  // (false) another version, a world readiness that differs from the
  // running one or bad records, and marks the state restored.
  static constexpr uint8_t kStateVersion = 4;
  bool SerialiseOutState(StreamWriter& writer) const;
  bool SerialiseInState(StreamReader& reader);
  // Set by a state read; the turn logic clears it after a snapshot restore.
  bool IsStateRestored() const { return m_bStateRestored; }
  void ClearStateRestored() { m_bStateRestored = false; }
  // Debug: after each baked world loads, its land state is written as
  // pictures under this name into the user's debug folder (see
  // WS_Baker::DumpCollisionBitmap); empty (the default): none.
  void SetLandStateDumpName(const char* pszName) { m_strLandStateDumpName = pszName ? pszName : ""; }
  // The view's tilt in degrees: how far the camera looks down on the play
  // plane, so that depth in front of it shows as height on screen.
  float GetViewTiltAngle() const { return m_fViewTiltAngle; }
  void SetViewTiltAngle(float fDegrees) { m_fViewTiltAngle = fDegrees; }

 private:
  WS_System();
  void Reset();
  void EditorUpdate();
  void RuntimeUpdate();
  void UpdateWater();
  void RandomGenOutputStep();
  void ForgetGeneratedPieces();
  bool RenderRuntime(bool* pbRendered);
  bool RenderEditor(bool* pbRendered);
  void PreviewStep();

  bool m_bCollisionInitialised = false;
  float m_fViewTiltAngle = 0.0f;
  bool m_bInitialised = false;
  bool m_bViewDirty = true;
  bool m_bLoading = false;
  bool m_bPaused = false;
  float m_fBuildingFadeSpeed = 0.1f;
  bool m_bRandomGenOutputPending = false;
  bool m_bShellOption = false;
  int32_t m_eRunMode = WS_MODE_NONE;
  float m_fTotalTime = 0.0f;
  float m_fFrameTime = 0.0f;
  WS_SceneGraph m_SceneGraph;
  WS_SceneGraph m_LocalSceneGraph;
  WS_SceneGraph* m_pSceneGraph = &m_SceneGraph;
  std::unique_ptr<WS_RunTimeSceneGraph> m_pRunTimeSceneGraph;
  std::unique_ptr<WS_Baker> m_pWorldBaker;
  uint64_t m_uRenderContextSerial = 0;  // the native context the world's GPU objects belong to
  std::unique_ptr<WS_SilhouetteRenderer> m_pSilhouetteRenderer;
  std::unique_ptr<WS_RandomGeneratorPreviewer> m_pRandomPreviewer;
  XUID m_GeneralUIDs;
  WS_DestructionManager m_DestructionManager;
  WS_CollisionManager m_CollisionManager;
  WS_WaterGeomManager m_WaterGeomManager;
  WS_BuildingManager m_BuildingManager;
  WS_WorldInfo m_WorldInfo;
  WS_RandomGenerator m_RandomGenerator;
  uint32_t m_uDisplayFlags = 0xFFFFFFFFu;
  bool m_bShowGrid = true;
  bool m_bUserEditorFlags[2] = {false, false};
  bool m_bShowBakeableOnly = false;
  int32_t m_GridUnit = 64;
  SceneLayer* m_pSceneLayers[WS_SS_LAYER_MAX] = {};
  int32_t m_iSelectionPrimitiveList = -1;
  WSRM_String m_PrefabTitle;
  WSRM_String m_PrefabName;
  WSRM_String m_PrefabDescription;
  float m_fPrefabVersion = 0.0f;
  uint16_t m_uPrefabType = 0;
  int32_t m_uPrefabThemeID = 0;
  XID m_CurrentPrefabID;
  XUID m_SelectionUIDs;
  std::map<int32_t, bool> m_LayerVisibility;
  TimeProvider m_AbsoluteTimeProvider = nullptr;
  NodeLoadNotify m_pfnNodeLoadNotify = nullptr;
  bool m_bStateRestored = false;
  std::string m_strLandStateDumpName;
  // The local graph's prefab header members from a read header.
  void TakePrefabHeader(const PrefabHeader& header);
};
