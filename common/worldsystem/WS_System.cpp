/*
 * Runs the editable and playable world as one object: it owns the scene graphs, baker, generator
 * and the water, collision, destruction and building managers, and drives them each frame.
 * Initialise must succeed before Update and Render do any work; both then branch on the run mode,
 * while the game's logic and destruction ticks come in through separate calls. World content
 * arrives as JSON or as a baked stream, and prefabs are edited in a second, local graph.
 * m_pSceneGraph points at whichever of the two graphs is current, so code that means the level has
 * to name m_SceneGraph itself. The generator owns pieces inside the level graph, so they are
 * handed back before that graph is emptied.
 */
#include "common/worldsystem/WS_System.h"

#include <json/json.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "common/worldsystem/WSRM_Prefab.h"
#include "common/worldsystem/WSRM_File.h"
#include "common/worldsystem/WSRM_System.h"
#include "common/worldsystem/WS_Baker.h"
#include "common/worldsystem/WS_Json.h"
#include "common/worldsystem/WS_RenderData.h"
#include "common/worldsystem/WS_Report.h"
#include "common/worldsystem/WS_ShaderProgram.h"
#include "qeb/stream/StreamReader.h"
#include "qeb/stream/StreamWriter.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xctr/XFieldDescriptor.h"
#include "qeb/xctr/XMFImpl.h"
#include "qeb/xrm/SceneLayer.h"
#include "qeb/xrm/SceneScript.h"
#include "qeb/xs/XNode.h"
#include "qeb/xs/XSpriteSet.h"
#include "qeb/xsogl/XOpenGLRenderManager.h"
#include "sys/base/SysFile.h"
#include "sys/gl/SysGlContext.h"

namespace WS_SystemImpl {
// Made by GetInstance on first use and freed only by DestroyInstance; PeekInstance reads it
// without creating anything.
WS_System* c_pTheInstance = nullptr;
}  // namespace WS_SystemImpl


// Each row names a layer as "pass:layer" with the capacity handed to CreateLayerStorage.
// RegisterPrimitiveLayers walks the rows from top to bottom, so the table order is the
// registration order.
const WS_System::PrimitiveLayerRow WS_System::kPrimitiveLayers[kNumPrimitiveLayers] = {
    {"Pass_PrimScratch:Layer_PrimScratch", -1},
    {"Pass_PrimScratch:Layer_PrimScratch3D", -1},
    {"Pass_OMGOccluder:Layer_OMGOccluder", 100},
    {"DamagePass:Damage", -1},
    {"BakePass:PPL_BAKE_1", -1},
    {"RandomGenerationPreview:PPL_RAND_1", -1},
    {"RandomGenerationPreview:PPL_RAND_2", -1},
    {"RandomGenerationPreview:PPL_RAND_3", -1},
    {"FishTankPass:BG_Copy_Layer", 1},
    {"FishTankPass:FishTank", 1},
    {"WaterReflectionPassBack:WaterReflectionLayer", 1},
    {"FWDP_Transparent:WS_LandscapeBG", -1},
    {"FWDP_Transparent:WS_LandscapeMID", -1},
    {"FWDP_Transparent:WS_RenderGeometry_GameMID_Behind_GUI", -1},
    {"FWDP_Transparent:PPL_GUIGAMEBG", -1},
    // The foreground landscape layer is registered twice in a row.
    {"FWDP_Transparent:WS_LandscapeFG", -1},
    {"FWDP_Transparent:WS_LandscapeFG", -1},
    {"FWDP_Transparent:PPL_GUIGAMEFG", -1},
    {"WaterReflectionPassFront:WaterReflectionLayer", 1},
    {"LoadingScreen:FINAL_LoadingScreen", 50},
    {"UIPass:PPL_NEWGUI_1", -1},
    {"UIPass:PPL_NEWGUI_1_OVERLAY", -1},
    {"UIPass:PPL_NEWGUI_2", -1},
    {"UIPass:PPL_NEWGUI_2_OVERLAY", -1},
    {"UIPass:PPL_NEWGUI_3", -1},
    {"UIPass:PPL_NEWGUI_3_OVERLAY", -1},
    {"UIPass:PPL_NEWGUI_4", -1},
    {"UIPass:PPL_NEWGUI_4_OVERLAY", -1},
    {"UIPass:PPL_NEWGUI_5", -1},
    {"UIPass:PPL_NEWGUI_5_OVERLAY", -1},
    {"UIPass:PPL_NEWGUI_6", -1},
    {"UIPass:PPL_NEWGUI_6_OVERLAY", -1},
    {"UIPass:PPL_NEWGUI_7", -1},
    {"UIPass:PPL_NEWGUI_7_OVERLAY", -1},
    {"PostProcessA:PPL_Debug", -1},
    {"FWDP_Transparent:WS_RenderGeometry_GameBG", -1},
    {"FWDP_Transparent:WS_RenderGeometry_GameMID", -1},
    {"FWDP_Transparent:WS_RenderGeometry_GameFG", -1},
};

// The new object has only been through Reset; it still needs Initialise. After DestroyInstance the
// next call makes a fresh world.
WS_System* WS_System::GetInstance() {
  if (!WS_SystemImpl::c_pTheInstance) WS_SystemImpl::c_pTheInstance = new WS_System();
  QEB_ASSERT(WS_SystemImpl::c_pTheInstance);
  return WS_SystemImpl::c_pTheInstance;
}

// Hangs the object under the root node of the selection layer and remembers the layer's index. The
// caller's reference is used up whether or not the layer was found, so the caller must not release
// it again; only a null object returns before that.
bool WS_System::AddSelectionObject(XContainer* pObject) {
  if (pObject == nullptr) return false;
  XOpenGLRenderManager* pRenderManager = QebGetOpenGLRenderManager();
  SceneScript* pScript = pRenderManager ? pRenderManager->GetSceneScript() : nullptr;
  SceneLayer* pLayer = pScript ? pScript->FindLayer(WS_SilhouetteRenderer::kSelectionLayer) : nullptr;
  QEB_ASSERT(pLayer && "pLayer");
  if (pLayer != nullptr && pLayer->GetRootNode() != nullptr) {
    m_iSelectionPrimitiveList = pLayer->GetIndex();
    XMFImpl::AppendInterface(pLayer->GetRootNode(), QEB_FIELD_OFFSET(XInteriorNode, m_Children),
                             static_cast<IXSerializable*>(pObject));
  } else {
    pLayer = nullptr;
  }
  pObject->Release();
  return pLayer != nullptr;
}

// Null when no world exists. The static hooks use this one so that a late call does not bring a
// world to life.
WS_System* WS_System::PeekInstance() { return WS_SystemImpl::c_pTheInstance; }

// The pointer is cleared after the destructor has run, so code reached from the destructor still
// finds the object through PeekInstance.
void WS_System::DestroyInstance() {
  delete WS_SystemImpl::c_pTheInstance;
  WS_SystemImpl::c_pTheInstance = nullptr;
}

WS_System::WS_System() { Reset(); }

// The collision and destruction managers hold plain pointers into the run-time scene graph, so
// both are detached before that graph is freed.
WS_System::~WS_System() {
  Reset();
  m_CollisionManager.SetCollidableNodes(nullptr);
  m_DestructionManager.SetRunTimeSceneGraph(nullptr);
  m_pRunTimeSceneGraph.reset();
  m_pWorldBaker.reset();
  m_pSilhouetteRenderer.reset();
  m_pRandomPreviewer.reset();
  m_BuildingManager.Shutdown();
}

// Returns the world to its state before Initialise. The baker, silhouette renderer, previewer and
// run-time graph are reset but not freed, so a later Initialise finds and reuses them; the null
// tests are needed because the constructor calls this before any of them exists.
void WS_System::Reset() {
  m_uDisplayFlags = 0xFFFFFFFFu;
  m_eRunMode = WS_MODE_NONE;
  m_fTotalTime = 0.0f;
  m_fFrameTime = 0.0f;
  m_bViewDirty = true;
  m_bShowGrid = true;
  m_bShowBakeableOnly = false;
  m_GridUnit = 64;
  for (SceneLayer*& pLayer : m_pSceneLayers) pLayer = nullptr;
  m_iSelectionPrimitiveList = -1;
  // This has to come before the graphs are cleared, since the generator still refers to pieces in
  // the level graph.
  ForgetGeneratedPieces();
  // The level graph becomes current again, which also ends any prefab editing.
  m_pSceneGraph = &m_SceneGraph;
  m_SceneGraph.Clear();
  m_LocalSceneGraph.Clear();
  m_DestructionManager.Shutdown();
  m_WaterGeomManager.Shutdown();
  m_bShellOption = false;
  m_pfnNodeLoadNotify = nullptr;
  if (m_pRunTimeSceneGraph) m_pRunTimeSceneGraph->ClearRuntime();
  m_CollisionManager.Release();
  if (m_pWorldBaker) m_pWorldBaker->Reset();
  if (m_pSilhouetteRenderer) m_pSilhouetteRenderer->Reset();
  if (m_pRandomPreviewer) m_pRandomPreviewer->Reset();
  // Layers are numbered from 1 to 3 here, as in SetLayerVisible, while their scene-layer slots
  // start at 0.
  m_LayerVisibility[1] = true;
  m_LayerVisibility[2] = true;
  m_LayerVisibility[3] = true;
  m_bInitialised = false;
}

// Run mode and shell option are taken on every call, but the set-up happens once: a repeated call
// changes just those two and answers true. A failed step leaves m_bInitialised false, so the next
// call goes through the steps again.
bool WS_System::Initialise(int32_t iRunMode, const char* /*pszRootPath*/, bool bShellOption) {
  if (iRunMode != WS_MODE_EDITOR && iRunMode != WS_MODE_RUNTIME && iRunMode != WS_MODE_BOTH)
    QEB_ASSERT(iRunMode == WS_MODE_EDITOR || iRunMode == WS_MODE_RUNTIME || iRunMode == WS_MODE_BOTH);
  m_bShellOption = bShellOption;
  m_eRunMode = iRunMode;
  if (m_bInitialised) return true;
  if (!m_GeneralUIDs.Initialise(kGeneralUIDs, false)) {
    WSRML_InternalError("Cannot initialise the World System --> UID Issue");
    return false;
  }
  if (!m_BuildingManager.Initialise()) {
    WSRML_InternalError("Cannot initialise the World System --> Building Manager Issue");
    return false;
  }
  if (!m_SelectionUIDs.Initialise(kSelectionUIDs, false)) {
    WSRML_InternalError("Cannot initialise the World System --> Mouse Selection UID Issue");
    return false;
  }
  if (!m_pSceneGraph->Initialise()) {
    WSRML_InternalError("Cannot initialise the World System --> SceneGraph Issue");
    return false;
  }
  // The baker is kept across Reset, so it is made only when absent. The collision manager receives
  // a plain pointer; ownership stays here.
  if (!m_pWorldBaker) m_pWorldBaker = std::make_unique<WS_Baker>();
  m_CollisionManager.SetBaker(m_pWorldBaker.get());
  m_DestructionManager.SetCollisionManager(&m_CollisionManager);
  // Picking exists only for the editor, so in pure runtime mode the pointer stays null and
  // RenderEditor tests for it.
  if (IsEditorMode() && !m_pSilhouetteRenderer) m_pSilhouetteRenderer = std::make_unique<WS_SilhouetteRenderer>();
  if (!m_pRandomPreviewer) m_pRandomPreviewer = std::make_unique<WS_RandomGeneratorPreviewer>();
  if (!m_pRunTimeSceneGraph) m_pRunTimeSceneGraph = std::make_unique<WS_RunTimeSceneGraph>();
  // The run-time graph must exist by now, because the collision manager is given the address of a
  // list inside it.
  m_CollisionManager.SetCollidableNodes(&m_pRunTimeSceneGraph->GetCollidableNodes());
  m_DestructionManager.SetRunTimeSceneGraph(m_pRunTimeSceneGraph.get());
  // Only the pure runtime mode registers the layers; the combined mode does not.
  if (m_eRunMode == WS_MODE_RUNTIME) RegisterPrimitiveLayers();
  m_bInitialised = true;
  return true;
}

bool WS_System::InitialiseCollision() {
  if (m_bCollisionInitialised) return true;
  // The collision manager's camera comes with the collision work: there is
  // nothing to set up yet.
  m_pSceneGraph = &m_SceneGraph;
  m_bCollisionInitialised = true;
  return true;
}

// Does the full teardown only after a successful Initialise, and always answers true. A second
// call finds the flag cleared and does nothing more.
bool WS_System::Shutdown() {
  if (m_bInitialised) {
    ForgetGeneratedPieces();
    m_SceneGraph.Clear();
    if (m_DestructionManager.IsInitialised()) m_DestructionManager.Shutdown();
    if (m_WaterGeomManager.IsInitialised()) m_WaterGeomManager.Shutdown();
    // Reset leaves the building manager alone, so it has to be shut down here.
    if (m_BuildingManager.IsInitialised()) m_BuildingManager.Shutdown();
    Reset();
  }
  m_bInitialised = false;
  return true;
}

// May block, because it waits for the generator's worker to finish its run.
void WS_System::ForgetGeneratedPieces() {
  // The generator's databases own the pieces it placed in the level graph:
  // they go back before the graph is emptied, once its worker has stopped.
  m_RandomGenerator.WaitForRun();
  // Either sign is enough: a run can have processed start nodes without placing a piece, and that
  // record must be cleared as well.
  if (m_RandomGenerator.GetResourceManager().GetPlacedCount() != 0 ||
      !m_RandomGenerator.GetProcessedStartNodes().empty())
    m_RandomGenerator.ClearGenerated();
}

// Touches only the level graph. The local prefab graph and the choice of current graph stay as
// they are.
void WS_System::EmptyLevelSceneGraph() {
  ForgetGeneratedPieces();
  m_SceneGraph.RemoveAll();
}

// Empties the world between levels without undoing Initialise: the run mode, the managers and
// their links to each other stay in place, so another world can be loaded straight away.
void WS_System::ResetWorld() {
  m_fTotalTime = 0.0f;
  m_fFrameTime = 0.0f;
  m_bViewDirty = true;
  m_WaterGeomManager.ReleaseResources();
  m_WaterGeomManager.Reset();
  m_DestructionManager.Reset();
  m_CollisionManager.ResetLandState();
  if (m_pRunTimeSceneGraph) {
    m_pRunTimeSceneGraph->ClearRuntime();
    // The instances are released against the level graph, so this must run while its nodes still
    // exist, before EmptyLevelSceneGraph.
    m_pRunTimeSceneGraph->ReleaseRuntimeInstances(&m_SceneGraph);
  }
  EmptyLevelSceneGraph();
  if (m_pWorldBaker) m_pWorldBaker->ReleaseLayers();
  ReleaseWorldResources();
}

// Frees what belongs to the loaded world's look: water resources, the damaged-land texture and, in
// runtime mode only, the destruction manager's state.
void WS_System::ReleaseWorldResources() {
  if (IsRuntimeMode()) m_DestructionManager.Reset();
  m_WaterGeomManager.ReleaseResources();
  m_WaterGeomManager.Reset();
  m_WorldInfo.ReleaseDamagedLandTexture();
}

// The clock is supplied from outside through m_AbsoluteTimeProvider. Without one the call asserts
// and answers 0, so time appears to stand still.
float WS_System::GetAbsoluteTime() const {
  QEB_ASSERT(m_AbsoluteTimeProvider &&
             "WS_System::m_AbsoluteTimeProvider m_AbsoluteTimeProvider NOT PRESENT!");
  return m_AbsoluteTimeProvider ? m_AbsoluteTimeProvider() : 0.0f;
}

bool WS_System::IsRandomPreviewBusy(const WS_RandomGeneratorPreviewer* pPreviewer) const {
  return pPreviewer && pPreviewer->IsBusy();
}

// Answers 0 for "no id", both before the pool is initialised and when the pool returns zero or a
// negative number. The silhouette colours reserve 0 for empty background, so a real id must never
// be 0.
uint32_t WS_System::AllocateSelectionUID() {
  if (!m_SelectionUIDs.GetWords()) return 0;
  const int32_t iID = m_SelectionUIDs.AllocateUniqueID();
  return iID > 0 ? static_cast<uint32_t>(iID) : 0;
}

// Id 0, an id not in use and a pool without storage are all ignored, so freeing the same id twice
// has no effect the second time.
void WS_System::FreeSelectionUID(uint32_t uID) {
  if (uID != 0 && m_SelectionUIDs.GetWords() && m_SelectionUIDs.IsUsed(uID)) m_SelectionUIDs.FreeUniqueID(uID);
}

// --- layers --------------------------------------------------------------------

void WS_System::RegisterPrimitiveLayers() {
  XOpenGLRenderManager* pRenderManager = QebGetOpenGLRenderManager();
  SceneScript* pScript = pRenderManager ? pRenderManager->GetSceneScript() : nullptr;
  // A world without a render manager or a scene script registers nothing and does not complain.
  if (!pScript) return;
  for (const PrimitiveLayerRow& row : kPrimitiveLayers) {
    SceneLayer* pSceneLayer = pScript->FindLayer(row.pszLayer);
    QEB_ASSERT(pSceneLayer != NULL);
    // A name the script does not know is asserted and skipped; the remaining rows are still
    // registered.
    if (pSceneLayer) pRenderManager->GetPrimitiveSystem().CreateLayerStorage(pSceneLayer->GetIndex(), row.iCapacity);
  }
}

// Answers 0 as long as there is no baker.
uint32_t WS_System::QueryBakedState(int32_t x, int32_t y, uint32_t uKind) const {
  return m_pWorldBaker ? m_pWorldBaker->QueryState(x, y, uKind) : 0;
}

// Valid slots run from 0 to WS_SS_LAYER_MAX - 1. Null can mean a bad index, which asserts, or a
// slot that nobody has filled since the last Reset.
SceneLayer* WS_System::GetSceneLayer(int32_t iIndex) const {
  const bool bValid = iIndex >= 0 && iIndex < WS_SS_LAYER_MAX;
  QEB_ASSERT(bValid && "layerIndex < WS_SS_LAYER_MAX");
  return bValid ? m_pSceneLayers[iIndex] : nullptr;
}

// Stores the pointer only; the world never frees a layer.
void WS_System::SetSceneLayer(int32_t iIndex, SceneLayer* pLayer) {
  const bool bValid = iIndex >= 0 && iIndex < WS_SS_LAYER_MAX;
  QEB_ASSERT(bValid && "layerIndex < WS_SS_LAYER_MAX");
  if (bValid) m_pSceneLayers[iIndex] = pLayer;
}

// Tiers count from 1 and slots from 0: tier 1 reads slot 0 and tier 3 reads slot 2. Any other tier
// asserts and gives null.
SceneLayer* WS_System::GetSceneLayerForTier(int32_t iTier) const {
  if (iTier >= 1 && iTier <= 3) return m_pSceneLayers[iTier - 1];
  QEB_ASSERT(0 && "Not implemented");
  return nullptr;
}

// Layer 2 switches the scene layer in slot 1. The flag is recorded even without a render manager
// or a filled slot, so IsLayerVisible tells what was last asked for, not what the scene layer is
// doing.
void WS_System::SetLayerVisible(int32_t iLayer, bool bVisible) {
  if (QebGetOpenGLRenderManager()) {
    SceneLayer* pLayer = (iLayer >= 1 && iLayer <= 3) ? m_pSceneLayers[iLayer - 1] : nullptr;
    QEB_ASSERT(pLayer && "layerIndex");
    if (pLayer) pLayer->SetEnabled(bVisible);
  }
  m_LayerVisibility[iLayer] = bVisible;
}

bool WS_System::IsLayerVisible(int32_t iLayer) { return m_LayerVisibility[iLayer]; }

// --- frame ---------------------------------------------------------------------

bool WS_System::Update(float fStep) {
  // An uninitialised world counts as a successful update, so callers need not check first.
  if (!m_bInitialised) return true;
  // Tried again each frame until the world info reports the map as applied.
  if (!m_WorldInfo.IsAmbientMapApplied()) m_WorldInfo.ApplyAmbientMap();
  m_fFrameTime = fStep;
  m_fTotalTime += fStep;
  // The screen shows the background target's copy in every mode, with or
  // without a world or its water.
  if (WS_RenderData::IsDrawingEnabled()) m_WaterGeomManager.CopyBackgroundToScreen();
  switch (m_eRunMode) {
    case WS_MODE_EDITOR:
      EditorUpdate();
      break;
    case WS_MODE_RUNTIME:
      RuntimeUpdate();
      break;
    case WS_MODE_BOTH:
      // In the combined mode the game side goes first, so the editor's pass over the current graph
      // comes after the frame's runtime changes.
      RuntimeUpdate();
      EditorUpdate();
      break;
    default:
      WS_Report(1, "WS_System::Update --> Run Mode not set for the World System --> Cannot Update");
      break;
  }
  return true;
}

// Hands a pending output request to the previewer once. The flag drops even when there is no
// previewer, so a request does not linger until one appears.
void WS_System::RandomGenOutputStep() {
  if (m_bRandomGenOutputPending && m_pRandomPreviewer) {
    m_pRandomPreviewer->SetOutput("OUT_RANDOM_GEN_FILE");
  }
  m_bRandomGenOutputPending = false;
}

// Updates the current graph, which is the local one while a prefab is being edited.
void WS_System::EditorUpdate() {
  if (m_pWorldBaker && m_pWorldBaker->GetBakeState() != WS_Baker::kBakeFinished) m_pWorldBaker->UpdateBakeTarget();
  // A world still carrying the default theme name is switched to "china"; any other theme is left
  // as it is.
  if (m_WorldInfo.GetThemeName().Compare(m_WorldInfo.GetDefaultThemeName().c_str()) == 0)
    m_WorldInfo.SetThemeName(XString("china"), true);
  // The output step precedes the generator's update here, the reverse of the order in
  // RuntimeUpdate.
  RandomGenOutputStep();
  m_RandomGenerator.Update();
  const uint32_t uFlags = 0;
  m_pSceneGraph->UpdateAll(&uFlags, true, XMatrix4f::c_Identity, 0.0f);
  // The water geometry comes with the water rendering: nothing to update
  // or create yet.
}

// Advances generation, then baking, then water and landscape geometry. The run-time graph and the
// buildings are not ticked here but in UpdateRuntimeLogic.
void WS_System::RuntimeUpdate() {
  m_RandomGenerator.Update();
  RandomGenOutputStep();
  // Baking waits until the generator is idle, because until then the generator may still be
  // working on the level graph the bake draws from.
  if (m_RandomGenerator.IsIdle() && m_pWorldBaker) {
    if (m_pWorldBaker->GetBakeState() != WS_Baker::kBakeFinished) m_pWorldBaker->UpdateBakeTarget();
    // Nodes of the current graph are updated here only while the baker has work queued; at other
    // times this path leaves them alone.
    if (m_pWorldBaker->HasQueuedWork()) {
      const uint32_t uFlags = 0;
      m_pSceneGraph->UpdateAllRuntime(&uFlags, true, XMatrix4f::c_Identity, 0.0f);
    }
  }
  UpdateWater();
  UpdateLayerGeometry();
}

// Tells the geometry of each baked layer, from BG to FG inclusive, whether there is water and at
// what level. A layer that has not been baked is skipped.
void WS_System::UpdateLayerGeometry() {
  if (!m_pWorldBaker) return;
  const bool bWater = m_WaterGeomManager.IsInitialised() && m_WaterGeomManager.HasWaterGeometry();
  for (uint32_t uLayer = WS_BakedLayer::WS_BAKEDLAYER_BG; uLayer <= WS_BakedLayer::WS_BAKEDLAYER_FG; ++uLayer)
    if (WS_BakedLayer* pLayer = m_pWorldBaker->GetBakedLayer(uLayer))
      pLayer->GetGrid().GetGeometry().Update(bWater, m_WaterGeomManager.m_fWaterLevel);
}

// Empties the stored draw locations of every landscape layer. It goes through PeekInstance and
// tests each link on the way, so it can be called with no world, no baker or no geometry set.
void WS_System::ForgetLandscapeLookups() {
  WS_System* pWorld = PeekInstance();
  WS_Baker* pBaker = pWorld ? pWorld->GetBaker() : nullptr;
  for (uint32_t uLayer = WS_BakedLayer::WS_BAKEDLAYER_BG; pBaker && uLayer <= WS_BakedLayer::WS_BAKEDLAYER_FG;
       ++uLayer)
    if (WS_BakedLayer* pLayer = pBaker->GetBakedLayer(uLayer))
      if (XLandscapeGeomSet* pSet = pLayer->GetGrid().GetGeometry().GetGeoSet().GetGeomSet())
        pSet->m_Draw.Locations.clear();
}

void WS_System::UpdateWater() {
  // The water passes live in the render manager's scene script: without
  // them there is no water to update.
  XOpenGLRenderManager* pRenderManager = QebGetOpenGLRenderManager();
  SceneScript* pScript = pRenderManager ? pRenderManager->GetSceneScript() : nullptr;
  if (pScript == nullptr || pScript->FindPass("WaterPassBack") == nullptr) return;
  // A script installed since the last frame (after a display reset) gets
  // the world's layers.
  if (WS_RenderData::IsDrawingEnabled()) WS_RenderData::Get().AttachToRenderManager();
  // The first frame without water geometry creates it, and later frames update it. A failed update
  // only warns, so the rest of the frame goes on.
  if (!m_WaterGeomManager.HasWaterGeometry())
    m_WaterGeomManager.CreateWaterInstances();
  else if (!m_WaterGeomManager.Update())
    WSRM_InternalWarn("WS_System::__RT_Update --> Problem updating the Water Geometry Manager");
}

// The game's logic tick, called apart from Update. Buildings go before the run-time graph, and a
// failure in one is reported without holding up the other.
void WS_System::UpdateRuntimeLogic() {
  if (!m_bInitialised || !IsRuntimeMode()) return;
  if (!m_BuildingManager.Update())
    WSRM_InternalWarn("WS_System::__RT_Update --> Problem updating the Building Manager");
  const uint32_t uMask = 0;
  if (m_pRunTimeSceneGraph && !m_pRunTimeSceneGraph->Update(&uMask, XMatrix4f::c_Identity, 0.0f))
    WSRM_InternalWarn("WS_System::__RT_Update --> Problem updating the Scenegraph");
}

void WS_System::UpdateDestruction() {
  // Set before the update, so the manager already sees the tick as marked while it runs.
  m_DestructionManager.m_bLogicTicked = 1;
  if (!m_DestructionManager.Update())
    WSRM_InternalWarn("WS_System::__RT_Update --> Problem updating the Destruction Manager");
}

// Notices a replaced render context by comparing device serials, then lets the destruction manager
// draw. A serial of 0 means there is no device at the moment: the check is skipped and the last
// known serial is kept.
void WS_System::RenderDestruction() {
  const uint64_t uSerial = WS_ShaderProgram::GetDeviceSerial();
  if (uSerial != 0) {
    // A different serial alone does not mean loss. If 3 was remembered and 5 is current, the
    // objects are dropped only when context 3 is no longer alive; otherwise 5 is simply
    // remembered. This must precede RenderTick, which would otherwise draw with objects of the
    // dead context.
    if (m_uRenderContextSerial != 0 && uSerial != m_uRenderContextSerial &&
        !sys::GlContext::IsAlive(m_uRenderContextSerial))
      OnRenderContextLost();
    m_uRenderContextSerial = uSerial;
  }
  m_DestructionManager.RenderTick();
}

// Drops every record of graphics objects without deleting them, since names from the dead context
// mean nothing in the new one. The cell textures are forgotten before they are reloaded, so that
// old names are not mixed with new ones.
void WS_System::OnRenderContextLost() {
  m_DestructionManager.OnRenderContextLost();
  WS_RenderData::Get().ForgetDeviceObjects();
  if (m_pWorldBaker) m_pWorldBaker->ForgetCellTextures();
  // The cells' pictures live only on the graphics side: they are read again
  // from the world's file where the game says where it is.
  const bool bCells = m_pWorldBaker && m_pWorldBaker->ReloadCellTexturesFromSource();
  // Whether the cells could be reloaded changes only this message; drawing carries on in both
  // cases.
  WS_Report(20, bCells ? "WS_System: the render context was lost: the land passes and textures are made on the new "
                         "one, the landscape's cells read again from the world's file"
                       : "WS_System: the render context was lost: the land passes and textures are made on the new "
                         "one, the landscape's cells are not drawn until a world is loaded again");
}

// Has the shape of a plain callback and ignores both arguments. A call that arrives after
// DestroyInstance finds no world and does nothing.
void WS_System::RenderDestructionHook(void*, float) {
  if (WS_System* pWorld = PeekInstance()) pWorld->RenderDestruction();
}

void WS_System::PreviewStep() {
  if (!m_pRandomPreviewer) return;
  m_pRandomPreviewer->RenderStep();
}

// Leaves pbRendered untouched when it returns before the mode switch, so the caller should set a
// starting value.
bool WS_System::Render(bool* pbRendered) {
  if (!m_bInitialised) return true;
  // A bake draws one division a frame into memory: it goes on where
  // nothing else is drawn.
  if (m_pWorldBaker && m_pWorldBaker->HasQueuedWork()) m_pWorldBaker->RenderStep();
  if (!QebGetOpenGLRenderManager()) return true;
  switch (m_eRunMode) {
    case WS_MODE_EDITOR:
      return RenderEditor(pbRendered);
    case WS_MODE_RUNTIME:
      return RenderRuntime(pbRendered);
    case WS_MODE_BOTH:
      // Both results go to the same flag, so the editor's answer is the one the caller sees.
      RenderRuntime(pbRendered);
      return RenderEditor(pbRendered);
    default:
      WS_Report(1, "WS_System::Render --> Run Mode not set for the World System --> Cannot Render");
      return false;
  }
}

// Draws nothing but the generator's preview and always answers true.
bool WS_System::RenderRuntime(bool* pbRendered) {
  if (pbRendered) *pbRendered = true;
  PreviewStep();
  return true;
}

bool WS_System::RenderEditor(bool* pbRendered) {
  // Must run before the render manager draws: it first reads the picture left by the previous
  // frame, then queues new silhouettes for the drawing below.
  if (m_pSilhouetteRenderer) m_pSilhouetteRenderer->Update();
  PreviewStep();
  const bool bDrawn = m_pSceneGraph->Render();
  if (pbRendered) *pbRendered = bDrawn;
  if (XOpenGLRenderManager* pRenderManager = QebGetOpenGLRenderManager())
    pRenderManager->Render(m_fFrameTime, -1, -1);  // every layer of the script
  if (pbRendered) *pbRendered = true;
  return true;
}

// --- world content ---------------------------------------------------------------

bool WS_System::SerialiserIn(const Json::Value& worldObject) {
  // A "World" value of another kind reads as an empty object: every part
  // takes its defaults.
  static const Json::Value s_EmptyWorld(Json::objectValue);
  // Both operands are const lvalues, so this binds a reference and copies no document; the static
  // empty object outlives the call.
  const Json::Value& root = worldObject.isObject() ? worldObject : s_EmptyWorld;
  const Json::Value& system = WS_Json::Member(root, "system");
  // A document without a "system" part turns the grid off, although Reset turns it on; the grid
  // unit falls back to 64 in both.
  m_bShowGrid = WS_Json::GetBool(system, "m_bShowGrid", false);
  m_bShowBakeableOnly = WS_Json::GetBool(system, "m_bShowBakeableOnly", false);
  m_GridUnit = WS_Json::GetInt(system, "m_GridUnit", 64);
  bool bResult = m_WorldInfo.SerialiserIn(root);
  QEB_ASSERT(bResult);
  bResult = m_WaterGeomManager.GetEnvironment().SerialiserIn(root);
  QEB_ASSERT(bResult);
  // Always the level graph, whichever graph is current.
  EmptyLevelSceneGraph();
  // The graph is emptied first, so the nodes read here replace the old level and do not add to it.
  // The result of this step is the one returned.
  bResult = m_SceneGraph.SerialiserIn(root);
  QEB_ASSERT(bResult);
  return bResult;
}

// Writes the same "system" keys that SerialiserIn reads. The level graph is saved even while a
// prefab is being edited, and other members already in root are kept.
bool WS_System::SerialiserOut(Json::Value& root) {
  root["system"]["m_bShowGrid"] = m_bShowGrid;
  root["system"]["m_bShowBakeableOnly"] = m_bShowBakeableOnly;
  root["system"]["m_GridUnit"] = m_GridUnit;
  m_WorldInfo.SerialiserOut(root);
  m_WaterGeomManager.GetEnvironment().SerialiserOut(root);
  return m_SceneGraph.SerialiserOut(root);
}
// Loads in dependent steps: the baker's layers first, then the theme textures, then the drawing
// set-up. The first failure among the loads ends it with false, and the steps already done are not
// undone.
bool WS_System::SerialiseInBakedWorld(IXStream* pStream) {
  QEB_ASSERT(m_pWorldBaker);
  if (!m_pWorldBaker) return false;
  // The generator's worker reads the level graph that a load empties.
  if (!m_RandomGenerator.IsIdle()) {
    QEB_ASSERT(!"Unexpected WS_RandomGenerator state when doing SerialiseInBakedWorld!");
    return false;
  }
  if (!m_pWorldBaker->SerialiseInBakedWorld(pStream)) {
    WSRM_InternalWarn("WS_System::SerialiseInBakedWorld --> Problem Loading Baked World");
    return false;
  }
  if (!m_DestructionManager.LoadThemeTextures()) {
    WSRM_InternalWarn("WS_System::SerialiseInBakedWorld --> Problem Loading Destruction Manager Theme Textures");
    return false;
  }
  // Where the match is drawn the girders join the middle layer, over the
  // landscape, and the damage pass is set up before the match can start (a
  // pass that cannot be leaves the land state not ready).
  if (WS_RenderData::IsDrawingEnabled()) {
    m_DestructionManager.CreateGirderInstance();
    m_DestructionManager.SetUpDamagePass();
  }
  // A dump name is a debugging aid. The second set of pictures is tried only if the first was
  // written, and failure is reported without failing the load.
  if (!m_strLandStateDumpName.empty()) {
    const char* pszName = m_strLandStateDumpName.c_str();
    if (m_pWorldBaker->DumpCollisionBitmap(pszName) && m_pWorldBaker->DumpCollidableBitmaps(pszName))
      WS_Report(20, "WS_System: the land state's debug pictures '%s_*.bmp' are in the user's debug folder", pszName);
    else
      WS_Report(30, "WS_System: the land state's debug pictures '%s_*.bmp' cannot be written", pszName);
  }
  return true;
}

// Needs both the baked layers and the collision side's land state. The state functions below store
// this answer as a byte.
bool WS_System::IsWorldReady() const {
  return m_pWorldBaker && m_pWorldBaker->IsBakedWorldReady() && m_CollisionManager.IsLandStateReady();
}
namespace WS_SystemImpl {
// Written into every saved prefab and assumed for a document that has no title. It is not used to
// recognise prefab files.
constexpr const char* kPrefabTitle = "Zarns P.Q.X World Editor Prefab File";
// A prefab document larger than this is not a prefab.
constexpr uint64_t kMaxPrefabBytes = 64 * 1024 * 1024;

bool ParseJson(const std::string& strText, Json::Value& out) {
  return WS_Json::Parse(strText.data(), strText.size(), out);
}

// Counts the node itself and all its descendants but not its siblings. A root with two children,
// one of which has a child of its own, gives 1 + 2 + 1 = 4.
uint32_t CountSubtree(const WS_SGNodeBase* pNode) {
  uint32_t uCount = 1;
  for (const WS_SGNodeBase* p = pNode->GetFirstChild(); p; p = p->GetNextSibling()) uCount += CountSubtree(p);
  return uCount;
}
}  // namespace WS_SystemImpl

// Tries the resource's in-memory copy, then the file on disk, then the engine's storage, and tells
// the caller where it stopped. strFileName is filled as soon as it is known, so a later failure
// can be reported by name. An in-memory copy that does not parse ends the search; the file is not
// tried after it.
WS_System::PrefabDocumentResult WS_System::ReadPrefabDocument(XID prefabID, Json::Value& document,
                                                              std::string& strFileName) {
  strFileName.clear();
  WSRM_System* pResources = WSRM_System::PeekInstance();
  // Both ends are excluded, so GetManager is asked only for a real resource type.
  const bool bResourceType = prefabID.Type > RM_TYPE_BASE && prefabID.Type < RM_TYPE_MAX;
  WSRM_Resource* pResource =
      pResources && bResourceType ? pResources->GetManager(prefabID.Type).GetByID(prefabID.ToU32()) : nullptr;
  if (pResource == nullptr) return kPrefabNoResource;
  strFileName = pResource->GetRelativePath().c_str();
  if (strFileName.empty()) return kPrefabNoFileName;
  // The resource's own copy of the file comes first: the runtime mode reads
  // prefabs only from it.
  if (pResource->GetRawData() && pResource->GetFileSize() > 0)
    return WS_SystemImpl::ParseJson(
               std::string(reinterpret_cast<const char*>(pResource->GetRawData()), pResource->GetFileSize()), document)
               ? kPrefabRead
               : kPrefabUnparsed;
  if (!IsEditorMode()) {
    QEB_ASSERT(0 && "ERROR Can't load files at runtime");
    return kPrefabUnparsed;
  }
  std::string strPath = strFileName;
  // With base folder "data", "prefabs/a.json" becomes "data/prefabs/a.json"; a path starting with
  // '/' is used as it is. The first character can be read because empty names were turned away
  // above.
  if (strPath[0] != '/' && !pResources->GetBaseDir().empty()) strPath = pResources->GetBaseDir() + "/" + strPath;
  std::string strText;
  sys::DataFileError eError = sys::DataFileError::kNone;
  if (!sys::ReadDataFile(strPath.c_str(), WS_SystemImpl::kMaxPrefabBytes, strText, eError)) {
    // Data in archives, or below the root's alias rather than the base
    // folder, reads as the game reads it: through the engine's storage.
    uint32_t uSize = 0;
    const std::unique_ptr<uint8_t[]> pBytes(WSRM_File::LoadThroughStorage(
        WSRM_System::StoragePathOf(pResource->GetFilePath().c_str()).c_str(), uSize));
    // The storage loader takes no limit, so the size cap is applied after loading.
    if (!pBytes || uSize == 0 || uSize > WS_SystemImpl::kMaxPrefabBytes) return kPrefabUnreadable;
    strText.assign(reinterpret_cast<const char*>(pBytes.get()), uSize);
  }
  return WS_SystemImpl::ParseJson(strText, document) ? kPrefabRead : kPrefabUnparsed;
}

// Reads the document and passes it to SerialiseInPrefab. If the reading fails, the header and the
// target graph are left untouched.
bool WS_System::LoadPrefab(XID prefabID, PrefabHeader& header, XID* pLoadSceneID, std::vector<XID>* pMissingIDs,
                           WS_SceneGraph* pTarget) {
  Json::Value prefab;
  std::string strFileName;
  switch (ReadPrefabDocument(prefabID, prefab, strFileName)) {
    case kPrefabRead:
      return SerialiseInPrefab(prefabID, header, pLoadSceneID, pMissingIDs, pTarget, prefab);
    case kPrefabNoResource: {
      const char* pszType = prefabID.GetTypeName();
      WSRM_InternalWarn("Problem Loading Prefab from Resource[%s][%d]", pszType ? pszType : "",
                        static_cast<int>(prefabID.Index));
      return false;
    }
    case kPrefabNoFileName:
      WSRM_InternalWarn("Problem Loading Local SceneGraph from Resource[%s]", strFileName.c_str());
      return false;
    // An unreadable file and an unparsable one share the warning after the switch.
    case kPrefabUnreadable:
    case kPrefabUnparsed:
      break;
  }
  WSRM_InternalWarn("WS_System::LoadPrefab --> Problem Parsing World JSON File [%s]", strFileName.c_str());
  return false;
}

// Fills the target graph and the header from a parsed document. The header is reset first and
// filled before the nodes, so it is usable even when missing resources make the call fail.
bool WS_System::SerialiseInPrefab(XID prefabID, PrefabHeader& header, XID* pLoadSceneID,
                                  std::vector<XID>* pMissingIDs, WS_SceneGraph* pTarget, const Json::Value& prefab) {
  header = PrefabHeader();
  if (!prefabID.IsValid()) {
    WSRM_InternalWarn("Problem Loading Local Prefab from Resource --> ResourceID is not valid");
    return false;
  }
  if (pTarget == nullptr) {
    WSRM_InternalWarn("Problem Loading Prefab from Resource --> Need a Scenegraph!");
    return false;
  }
  pTarget->Initialise();
  const Json::Value& info = WS_Json::Member(prefab, "prefab");
  header.strTitle = WS_Json::GetString(info, "title", WS_SystemImpl::kPrefabTitle);
  header.fVersion = WS_Json::GetFloat(info, "version", 1.0f);
  header.strName = WS_Json::GetString(info, "name", "Prefab");
  header.strDescription = WS_Json::GetString(info, "description", ".");
  header.uType = static_cast<uint16_t>(WS_Json::GetInt(info, "type", WS_TYPE_NODE_PREFAB));
  header.uThemeID = WS_Json::GetUInt(info, "themeID", 0);
  pTarget->SerialiserIn(prefab, pLoadSceneID, pMissingIDs);
  // Missing resources fail the load only if the caller passed a list. Entries already in it count
  // as well, so it should arrive empty. The prefab's own id goes last: a missing A becomes A,
  // prefab.
  if (pMissingIDs && !pMissingIDs->empty()) {
    pMissingIDs->push_back(prefabID);
    return false;
  }
  // The first root is moved to the origin, whatever position it was saved with.
  if (WS_SGNodeBase* pRoot = pTarget->GetFirstRoot()) pRoot->SetPosition2D(0.0f, 0.0f);
  return true;
}

void WS_System::TakePrefabHeader(const PrefabHeader& header) {
  m_PrefabTitle = header.strTitle.c_str();
  m_PrefabName = header.strName.c_str();
  m_PrefabDescription = header.strDescription.c_str();
  m_fPrefabVersion = header.fVersion;
  m_uPrefabType = header.uType;
  m_uPrefabThemeID = static_cast<int32_t>(header.uThemeID);
}

// Asking again for the current prefab only makes the local graph current; nothing is read, so
// unsaved edits survive. An invalid id never takes this shortcut.
bool WS_System::LoadLocal(XID prefab) {
  if (prefab.IsValid() && prefab == m_CurrentPrefabID) {
    m_pSceneGraph = &m_LocalSceneGraph;
    return true;
  }
  m_LocalSceneGraph.Initialise();
  // Switched before loading, so the local graph stays current even if the load fails.
  m_pSceneGraph = &m_LocalSceneGraph;
  m_CurrentPrefabID = prefab;
  PrefabHeader header;
  const bool bLoaded = LoadPrefab(prefab, header, nullptr, nullptr, &m_LocalSceneGraph);
  TakePrefabHeader(header);
  if (!bLoaded) WSRM_InternalWarn("WS_System::LoadLocal --> Problem Loading Prefab");
  return bLoaded;
}

// Like LoadLocal, but the document comes from the caller and is always read, even for the prefab
// that is already current. An invalid id changes nothing.
bool WS_System::EditPrefab(XID prefab, const Json::Value& prefabJson) {
  QEB_ASSERT(prefab.IsValid() == true && "prefabID.IsValid() == true");
  if (!prefab.IsValid()) return false;
  m_LocalSceneGraph.Initialise();
  m_pSceneGraph = &m_LocalSceneGraph;
  m_CurrentPrefabID = prefab;
  PrefabHeader header;
  const bool bLoaded = SerialiseInPrefab(prefab, header, nullptr, nullptr, &m_LocalSceneGraph, prefabJson);
  TakePrefabHeader(header);
  if (!bLoaded) WSRM_InternalWarn("WS_System::EditPrefab --> Problem Loading Prefab from JSON");
  return bLoaded;
}

// A valid id saves the prefab being edited over its file; an invalid one saves the selected node
// as a new prefab and registers a resource for it. The file name uses only the low 16 bits of the
// theme id, while the document and the resource get all 32.
bool WS_System::SavePrefab(const char* pszName, const char* pszDescription, uint16_t uType, int32_t iThemeID,
                           XID id) {
  WSRM_System* pResources = WSRM_System::PeekInstance();
  const uint32_t uThemeID = static_cast<uint32_t>(iThemeID);
  std::string strFull, strRelative;
  if (!pResources || !pResources->IsInitialised() ||
      !pResources->BuildPrefabFileName(pszName, uType, uThemeID & 0xFFFFu, strFull, strRelative)) {
    WSRM_InternalWarn("Problem Opening prefab file[%s] to save --> Not Saved!", strFull.c_str());
    return false;
  }
  // A new prefab may not take the file of one the manager already knows.
  if (!id.IsValid() && pResources->GetManager(uType).FindByName(strRelative)) {
    WSRM_InternalWarn("Problem Creating prefab resource in Resource Manager --> Not Saved!");
    return false;
  }
  // The document is made before the file is touched, and written beside it
  // first: a failed save leaves an earlier prefab of that name whole.
  Json::Value prefab(Json::objectValue);
  if (!SerialiseOutPrefab(pszName, pszDescription, uType, uThemeID, id, prefab, nullptr)) {
    QEB_ASSERT(0 && "bSaved");
    return false;
  }
  const std::string strText = Json::StyledWriter().write(prefab);
  const std::filesystem::path target = std::filesystem::path(pResources->GetBaseDir()) / strRelative;
  // The temporary file lies in the target's own folder, so the rename stays within one file system
  // and replaces the old file in a single step.
  const std::filesystem::path temporary = target.string() + ".saving";
  std::error_code error;
  // An error here is not examined; if the folder is missing, opening the file fails next.
  std::filesystem::create_directories(target.parent_path(), error);
  {
    std::ofstream theFile(temporary, std::ios::binary | std::ios::trunc);
    if (!theFile.is_open()) {
      QEB_ASSERT(0 && "theFile.IsOpen()");
      return false;
    }
    theFile.write(strText.data(), static_cast<std::streamsize>(strText.size()));
    // Closed before the test, because buffered data may reach the disk only now and a full disk
    // would show up no earlier.
    theFile.close();
    if (!theFile) {
      QEB_ASSERT(0 && "theFile.Write( (void *)pString, (uint32) sizeof( char ), (uint32) totalSize )");
      std::filesystem::remove(temporary, error);
      return false;
    }
  }
  std::filesystem::rename(temporary, target, error);
  if (error) {
    QEB_ASSERT(0 && "theFile.IsOpen()");
    std::filesystem::remove(temporary, error);
    return false;
  }
  // An existing prefab already has its resource, so only a new one goes on to create it.
  if (id.IsValid()) return true;
  WSRM_Resource* pResource = pResources->CreateResource(XID(uType, 0).ToU32(), strFull.c_str());
  if (!pResource) {
    WSRM_InternalWarn("Problem Creating prefab resource in Resource Manager --> Not Saved!");
    return false;
  }
  pResource->SetName(pszName);
  if (auto* pPrefab = dynamic_cast<WSRM_Prefab*>(pResource)) pPrefab->SetDescription(pszDescription);
  pResource->SetThemeID(XID::FromU32(uThemeID));
  return true;
}

// A valid id writes the whole local graph and ignores pNode. Otherwise one node and its
// descendants are written: pNode or, when that is null as in SavePrefab, the selected node with
// the lowest index.
bool WS_System::SerialiseOutPrefab(const char* pszName, const char* pszDescription, uint16_t uType, uint32_t uThemeID,
                                   XID prefabID, Json::Value& root, WS_SGNodeBase* pNode) {
  if (prefabID.IsValid()) {
    if (!m_LocalSceneGraph.SerialiserOut(root)) return false;
  } else {
    if (pNode == nullptr && m_pSceneGraph != nullptr)
      for (uint32_t i = 1; i <= m_pSceneGraph->GetHighestIndex() && pNode == nullptr; ++i) {
        WS_SGNodeBase* p = m_pSceneGraph->FindNode(i);
        // An index can be vacant, so the node is tested before it is asked.
        if (p && p->IsSelected()) pNode = p;
      }
    if (pNode == nullptr) {
      WSRM_InternalWarn("Cannot serialise new Prefab [%s] because no nodes are selected.", pszName ? pszName : "");
      return false;
    }
    Json::Value graph(Json::objectValue);
    uint32_t uCounter = 0;
    if (!SerialiseOutPrefabNode(pNode, graph, uCounter)) {
      QEB_ASSERT(0 && "bResult");
      WSRM_InternalWarn("Problem Serialising Prefab to JSON [%s]", pszName ? pszName : "");
      return false;
    }
    // Matches the number of keys written above: a count of 4 goes with Node_[0] to Node_[3].
    graph["nodeloop"] = Json::UInt(WS_SystemImpl::CountSubtree(pNode));
    root["scenegraph"] = graph;
  }
  Json::Value& info = root["prefab"];
  info["title"] = WS_SystemImpl::kPrefabTitle;
  info["version"] = 1.0;
  info["name"] = pszName ? pszName : "";
  // A missing or empty description is stored as "None".
  info["description"] = pszDescription && pszDescription[0] ? pszDescription : "None";
  info["type"] = static_cast<int32_t>(uType);
  info["themeID"] = Json::UInt(uThemeID);
  return true;
}

// Writes a parent before its children and numbers nodes through the shared counter. A root with
// children A and B, where A has a child C, gives root 0, A 1, C 2, B 3. After a failure the object
// holds a partial set, which the caller drops.
bool WS_System::SerialiseOutPrefabNode(const WS_SGNodeBase* pNode, Json::Value& object, uint32_t& uCounter) {
  Json::Value value;
  if (!pNode->SerialiserOut(value)) {
    WSRM_InternalWarn("Problem Saving Node [%s:%d]", pNode->GetName(), static_cast<int>(pNode->GetID().Index));
    return false;
  }
  char szKey[32];
  // The longest key, with a ten-digit number, takes 17 characters and its terminator, so it fits
  // the buffer.
  std::snprintf(szKey, sizeof(szKey), "Node_[%u]", uCounter);
  object[szKey] = value;
  ++uCounter;
  for (const WS_SGNodeBase* pChild = pNode->GetFirstChild(); pChild; pChild = pChild->GetNextSibling())
    if (!SerialiseOutPrefabNode(pChild, object, uCounter)) return false;
  return true;
}

void WS_System::OnBakedWorldInfoLoaded() {
  if (IsRuntimeMode()) m_DestructionManager.LoadThemeTextures();
  m_WaterGeomManager.MarkResourcesDirty();
  m_WorldInfo.LoadDamagedLandTexture();
}

// Creates the run-time instances from the level graph, so the graph has to be filled by then.
// ResetWorld releases them again.
void WS_System::OnThemeBundleLoaded() {
  if (m_pRunTimeSceneGraph) m_pRunTimeSceneGraph->CreateRuntimeInstances(&m_SceneGraph);
  if (IsRuntimeMode()) m_DestructionManager.LoadThemeTextures();
  m_WaterGeomManager.MarkResourcesDirty();
}

// Writes a version byte and a readiness byte, then the run-time graph, the buildings and the
// destruction state. There are no markers between the parts, so SerialiseInState must read them in
// exactly this order. Without a run-time graph that part is left out, so the reading side must
// lack one too.
bool WS_System::SerialiseOutState(StreamWriter& writer) const {
  const uint8_t aState[2] = {kStateVersion, static_cast<uint8_t>(IsWorldReady() ? 1 : 0)};
  if (FAILED(writer.WriteBytes(aState, sizeof(aState)))) return false;
  if (m_pRunTimeSceneGraph && !m_pRunTimeSceneGraph->SaveRuntimeState(writer)) return false;
  if (!m_BuildingManager.SaveRuntimeState(writer)) return false;
  return m_DestructionManager.SerialiseOutState(writer);
}

bool WS_System::SerialiseInState(StreamReader& reader) {
  uint8_t aState[2] = {0, 0};
  if (FAILED(reader.ReadBytes(aState, sizeof(aState)))) return false;
  // The world has to be as ready as it was when saved: a state saved with readiness 1 is refused
  // until the world is loaded.
  if (aState[0] != kStateVersion || aState[1] != (IsWorldReady() ? 1 : 0)) return false;
  if (m_pRunTimeSceneGraph && !m_pRunTimeSceneGraph->LoadRuntimeState(reader)) return false;
  if (!m_BuildingManager.LoadRuntimeState(reader)) return false;
  if (!m_DestructionManager.SerialiseInState(reader)) return false;
  // Set only once every part has been read. A failure further up does not undo the parts already
  // loaded.
  m_bStateRestored = true;
  return true;
}

// Gives a reference to the four floats inside the world info, not a copy, so it follows later
// changes and must not outlive the world.
const float (&WS_System::GetWorldInfoBounds() const)[4] { return m_WorldInfo.m_WorldBounds; }

