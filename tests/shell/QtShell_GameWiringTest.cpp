// The program as `zarns` runs it, with the data folder's own options
// ("?AutoExec" with its level, entered through the front end's loading
// scene, which loads the baked level): start-up installs every
// step of the game task manager's tick, naming each least form once; the
// match's baked world loads; the round's start snapshot is taken; the
// network services of the boot run idle; the online platform opens on its
// offline target and closes at exit; the match plays until the second
// turn's creature has fired and every probe has seen what it looks for,
// then the program exits 0. The match's end is read from the suite's shared
// play of the first match.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/ui/cVI2_2DScene.h"
#include "common/ui/cVI2_2DSystem.h"
#include "common/ui/cVI2_2DTex.h"
#include "common/ui/cVI2_RFlowSystem.h"
#include "common/worldsystem/WS_Baker.h"
#include "common/worldsystem/WS_GeoSet.h"
#include "common/worldsystem/WS_Geometry.h"
#include "common/worldsystem/WS_RenderData.h"
#include "common/worldsystem/WS_DestructionManager.h"
#include "common/worldsystem/WS_System.h"
#include "common/worldsystem/WS_WaterGeomManager.h"
#include "game/ai/AIPayloadMan.h"
#include "game/ai/AIShotMan.h"
#include "game/world/PhysicsEntity.h"
#include "game/ai/AISimulationManager.h"
#include "game/app/GameApp.h"
#include "game/app/GameJobPool.h"
#include "game/app/GameState.h"
#include "game/app/GameTickSteps.h"
#include "game/app/PCControlTextHelper.h"
#include "game/audio/SoundMan.h"
#include "game/equipment/ExplosionMan.h"
#include "game/equipment/PayloadMan.h"
#include "game/gadgets/GadgetEntityScan.h"
#include "game/gui/GuiScreen.h"
#include "game/input/UserMan.h"
#include "game/netplay/Platform.h"
#include "game/saves/SaveGameHelper.h"
#include "qeb/xapp/TaskManager.h"
#include "qeb/xapp/XJobRandomScope.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/XRandom.h"
#include "qeb/xrm/XBaseResourceDescriptor.h"
#include "qeb/xrm/SceneLayer.h"
#include "qeb/xrm/XCustomInstance.h"
#include "qeb/xrm/ScenePass.h"
#include "qeb/xrm/SceneScript.h"
#include "qeb/xs/XAttribute.h"
#include "qeb/xs/XCamera.h"
#include "qeb/xs/XNode.h"
#include "qeb/xs/XPsShape.h"
#include "qeb/xs/XSActionMethods.h"
#include "qeb/xs/XCullSortAction.h"
#include "qeb/xsogl/XOglDrawAction.h"
#include "qeb/xsogl/XOpenGLRenderManager.h"
#include "shell/QtShell_App.h"
#include "shell/QtShell_Game.h"
#include "shell/QtShell_Logging.h"
#include "tests/shell/FirstMatchRun.h"
#include "tests/shell/ShellProgramRun.h"

namespace {

// Whether a sound the 2-D UI plays reaches the game's sound manager through
// the hook start-up installed: probed once, between frames, while both run.
bool g_bGameWiringUISoundProbed = false;
bool g_bGameWiringUISoundReached = false;

// Whether the fire placeholder of interface texts was ever resolved against
// the principal user's bindings while the program ran (the computer teams'
// users bind no keyboard key, so it resolves to nothing).
bool g_bGameWiringFireResolved = false;

// What the drawn world showed between frames: its middle landscape group
// in the scene script's layer, that layer seen through the game's main
// camera, the layer's transparent bin holding shapes after a frame, and the
// camera's distinct places while it did (the match camera moves it).
bool g_bGameWiringWorldInLayer = false;
bool g_bGameWiringWorldThroughGameCamera = false;
bool g_bGameWiringWorldCulled = false;
// The landscape layers are custom instances of the graphical resource
// manager ("WSLandscapeBG", "WSLandscapeMID", "WSLandscapeFG"), built by the
// callbacks the shell registers: each stands in its layer's group with its
// layer's shape below it.
bool g_bGameWiringLandscapeInstances = false;
// So are the water's four records ("WSWaterBack", "WSWaterFront", full and
// low quality) and the girders ("Girder", in the middle layer).
bool g_bGameWiringWaterInstances = false;
bool g_bGameWiringGirderInstance = false;
std::vector<std::array<float, 3>> g_GameWiringCameraPlaces;
// The start-up gave the game background layer its sort modes (opaque
// unsorted, transparent back to front) in the installed scene script.
bool g_bGameWiringGameBGSorted = false;
// Start-up gave the render manager's draw action its default render states
// (back faces culled, smooth shading, filled polygons, vertex alpha kept).
// Only asked of a run with a render context (and so a draw action).
bool g_bGameWiringDefaultRenderStates = false;
bool g_bGameWiringHadDrawAction = false;

void GameWiringProbeDefaultRenderStates(XOpenGLRenderManager* pRm) {
  if (g_bGameWiringDefaultRenderStates || !pRm || !pRm->GetDrawAction()) return;
  g_bGameWiringHadDrawAction = true;
  uint32_t n = 0;
  XAttribute* const* pp = pRm->GetDrawAction()->GetOverrideAttributes(&n);
  bool bCull = false, bShade = false, bFill = false, bVertexAlpha = false;
  for (uint32_t i = 0; i < n; ++i) {
    if (auto* p = dynamic_cast<XCullFace*>(pp[i])) bCull = p->m_CullMode == kCullModeBack;
    if (auto* p = dynamic_cast<XShadeMode*>(pp[i])) bShade = p->m_ShadeMode == kShadeModeSmooth;
    if (auto* p = dynamic_cast<XFillMode*>(pp[i])) bFill = p->m_FillMode == kFillModeSolid;
    if (auto* p = dynamic_cast<XIgnoreVertexAlpha*>(pp[i])) bVertexAlpha = p->m_Enable == 0;
  }
  g_bGameWiringDefaultRenderStates = n == 4 && bCull && bShade && bFill && bVertexAlpha;
}

void GameWiringProbeWorldDrawing() {
  constexpr const char* kLayer = "FWDP_Transparent:WS_LandscapeMID";
  XOpenGLRenderManager* pRm = QebGetOpenGLRenderManager();
  GameApp* pApp = GameApp::GetInstance();
  SceneScript* pScript = pRm ? pRm->GetSceneScript() : nullptr;
  GameWiringProbeDefaultRenderStates(pRm);
  if (SceneLayer* pGameBG = pScript ? pScript->FindLayer("DRL_RenderGeometry_GameBG") : nullptr) {
    int32_t iOpaque = -1, iTransparent = -1;
    pGameBG->GetSortOrders(&iOpaque, &iTransparent);
    g_bGameWiringGameBGSorted |= iOpaque == 3 && iTransparent == 1;
  }
  SceneLayer* pLayer = pScript ? pScript->FindLayer(kLayer) : nullptr;
  if (!WS_RenderData::IsDrawingEnabled() || !pLayer || !pApp || !pApp->GetCamera() || !pRm->GetCullSortAction()) return;
  XInteriorNode* pRoot = pLayer->GetRootNode();
  const XContainer* pGroup = WS_RenderData::Get().HasSceneRoot() ? WS_RenderData::Get().FindLayer(kLayer) : nullptr;
  for (uint32_t i = 0; pRoot && pGroup && i < XSListCount(pRoot->m_Children); ++i)
    g_bGameWiringWorldInLayer |= XSListEntry(pRoot->m_Children, i) == pGroup;
  if (WS_System* pWorld = WS_System::PeekInstance(); pWorld && pWorld->GetBaker()) {
    // Every layer the world holds (the middle one at least) is drawn so.
    bool bAll = pWorld->GetBaker()->GetBakedLayer(2)->GetGrid().isInitialised();
    for (int32_t iLayer = 1; iLayer <= 3; ++iLayer) {
      const WS_LayerGrid& grid = pWorld->GetBaker()->GetBakedLayer(static_cast<uint32_t>(iLayer))->GetGrid();
      if (!grid.isInitialised()) continue;
      const WS_GeoSet& set = grid.GetGeometry().GetGeoSet();
      const XCustomInstance* pInstance = set.GetInstance();
      const WS_GeoSet::LayerNames* pNames = WS_GeoSet::GetLayerNames(iLayer);
      bAll &= pInstance && pInstance->GetDescriptor() &&
              std::string(pInstance->GetDescriptor()->GetId()) == pNames->pszResource && set.GetShape() &&
              static_cast<const XContainer*>(pInstance->GetCustomNode()) == static_cast<const XContainer*>(set.GetShape()) &&
              WS_RenderData::Get().IsInLayer(pNames->pszSceneLayer, pInstance->GetRootNode());
    }
    g_bGameWiringLandscapeInstances |= bAll;
    const WS_WaterGeomManager& water = pWorld->GetWaterGeomManager();
    bool bWater = true;
    for (int32_t i = 0; i < 2; ++i)
      for (const bool bHigh : {true, false}) {
        const XCustomInstance* pInstance = water.GetRecord(bHigh, i).m_pInstance;
        bWater &= pInstance && pInstance->GetDescriptor() &&
                  std::string(pInstance->GetDescriptor()->GetId()) == (i == 0 ? "WSWaterBack" : "WSWaterFront") &&
                  pInstance->GetCustomNode() != nullptr;
      }
    g_bGameWiringWaterInstances |= bWater;
    const XCustomInstance* pGirders = pWorld->GetDestructionManager().GetGirderInstance();
    g_bGameWiringGirderInstance |= pGirders && pGirders->GetDescriptor() &&
                                   std::string(pGirders->GetDescriptor()->GetId()) == "Girder" &&
                                   WS_RenderData::Get().IsInLayer(kLayer, pGirders->GetRootNode());
  }
  IXCamera* pCamera = pApp->GetCamera();
  if (pRm->FindLayerCamera(kLayer) != static_cast<IXUnknown*>(pCamera)) return;
  g_bGameWiringWorldThroughGameCamera = true;
  const auto uBin = 2 * static_cast<uint32_t>(pLayer->GetIndex()) + 1;
  if (pRm->GetCullSortAction()->GetBinItemCount(uBin) == 0) return;
  g_bGameWiringWorldCulled = true;
  const XVector3f& place = pCamera->GetPosition();
  const std::array<float, 3> at{place.x, place.y, place.z};
  if (g_GameWiringCameraPlaces.size() < 64 &&
      std::find(g_GameWiringCameraPlaces.begin(), g_GameWiringCameraPlaces.end(), at) == g_GameWiringCameraPlaces.end())
    g_GameWiringCameraPlaces.push_back(at);
}

// The cameras of the display: the boot's front-end set-up gives the GUI its
// safe area (layout 7: the screen's own rectangle) and the main camera the
// layout's far plane; in the match the main camera draws through the
// application's perspective, the window its camera logic converts with.
bool g_bGameWiringFrontEndCameras = false;
bool g_bGameWiringGuiProjection = false;
// The loading scene's picture is a textured item, made from the scene file.
bool g_bGameWiringLoadingPictureTextured = false;
uint32_t g_uGameWiringMatchFrames = 0;
uint32_t g_uGameWiringMatchFramesOffPerspective = 0;

// A shot simulation's payloads drop into, look for room in, and answer the
// gadget's status query in that simulation: the hooks are in while the match's AI lives (it takes them
// out when it goes, before the program exits).
bool g_bGameWiringSimulationPayloads = false;
bool g_bGameWiringSimulationGadgets = false;

void GameWiringProbeSimulationPayloads() {
  g_bGameWiringSimulationPayloads |= PayloadMan::GetSimulationDropHook() == &AIPayloadMan::RouteSimulationDrop &&
                                     PayloadMan::GetSimulationSpawnHook() == &AIPayloadMan::FindSimulationSpawnPayload &&
                                     PayloadMan::GetSimulationStatusHook() == &AIPayloadMan::CollectSimulationStatus;
  // A simulation's gadgets see its physics, and their blows and direct
  // damage (a laser beam's, a shock's) are noted.
  g_bGameWiringSimulationGadgets |=
      GadgetEntityScan::GetSimulationHooks().pfnPhysicsMan == &AISimulationManager::FindSimulationPhysics &&
      GadgetEntityScan::GetSimulationHooks().pfnRecordHit == &AIShotMan::RecordGadgetHit &&
      PhysicsEntity::GetSimulationDamageHook() == &AIShotMan::RecordDirectDamage;
}

// A job of the program's job pool that draws a logical random number (the
// fault its scope guards against) draws from a stream of its own while the
// match runs: the match's stream stays as it was, and the pool's report,
// which start-up installs, names the draw once.
bool g_bGameWiringDrawJobQueued = false;
std::atomic<bool> g_bGameWiringDrawJobRan{false};
bool g_bGameWiringDrawJobInScope = false;
bool g_bGameWiringDrawJobLeftTheStream = false;

void GameWiringDrawJob(void*, uint32_t) {
  XRandom before;
  TaskManager::GetInstance()->GetLogicalRandomState(&before);
  g_bGameWiringDrawJobInScope = XJobRandomScope::Current() != nullptr;
  static_cast<void>(QebLogicalRandom());
  XRandom after;
  TaskManager::GetInstance()->GetLogicalRandomState(&after);
  g_bGameWiringDrawJobLeftTheStream = std::memcmp(&before, &after, sizeof(XRandom)) == 0;
  g_bGameWiringDrawJobRan = true;
}

void GameWiringProbeJobDraws() {
  const GameState* pState = GameState::GetInstance();
  if (g_bGameWiringDrawJobQueued || !pState || !pState->IsCurrentState(kGameState_InMatch)) return;
  g_bGameWiringDrawJobQueued = true;
  GameJobPool::Queue(&GameWiringDrawJob, nullptr, 0, GameJobPool::kHeavyJob, GameJobPool::kWave_Simulations);
}

void GameWiringProbeLoadingPicture() {
  const cVI2_2DScene* pScene = gRFlowSystem.GetTopSceneRoot();
  const cVI2_2DP* pPicture = pScene ? pScene->FindItemByName("TEX_Loading_01") : nullptr;
  g_bGameWiringLoadingPictureTextured |= pPicture != nullptr && pPicture->GetType() == VI2UI_TYPE_TEXTURE &&
                                         dynamic_cast<const cVI2_2DTex*>(pPicture) != nullptr;
}

// The cameras sit on the installed script's layers: the 2-D UI's on its
// pass's layers and on the GUI layers of the game's pass, the main camera
// on the world's.
bool g_bGameWiringLayerCameras = false;

void GameWiringProbeLayerCameras() {
  GameApp* pApp = GameApp::GetInstance();
  XOpenGLRenderManager* pRm = QebGetOpenGLRenderManager();
  cVI2_2DSystem* p2D = cVI2_2DSystem::PeekInstance();
  SceneScript* pScript = pRm ? pRm->GetSceneScript() : nullptr;
  if (!pApp || !pScript || !p2D || !p2D->GetCamera() || g_bGameWiringLayerCameras) return;
  auto boundTo = [pScript](const char* pszLayer, IXCamera* pCamera) {
    const SceneLayer* pLayer = pScript->FindLayer(pszLayer);
    return pLayer && pCamera && pLayer->GetAttachment() == static_cast<IXUnknown*>(pCamera);
  };
  IXCamera* pUi = p2D->GetCamera();
  g_bGameWiringLayerCameras = boundTo("UIPass:PPL_NEWGUI_1", pUi) && boundTo("UIPass:PPL_NEWGUI_6_OVERLAY", pUi) &&
                              boundTo(QtShell_Game::kGuiGameBgLayer, pUi) &&
                              boundTo(QtShell_Game::kGuiGameFgLayer, pUi) &&
                              boundTo("FWDP_Transparent:WS_LandscapeMID", pApp->GetCamera()) &&
                              boundTo("PostProcessA:PPL_Fade", pApp->GetLayerCamera(GameApp::kCamera_Fade));
}

void GameWiringProbeCameras() {
  GameWiringProbeLayerCameras();
  GameApp* pApp = GameApp::GetInstance();
  const GameState* pState = GameState::GetInstance();
  auto* pCamera = pApp ? static_cast<XCamera*>(pApp->GetCamera()) : nullptr;
  if (!pCamera || !pState || !Gui::ScreenInited()) return;
  const XCameraFrustum& f = pCamera->GetFrustum();
  if (!pState->IsCurrentState(kGameState_InMatch)) {
    const Gui::Rect screen = Gui::GetScreenRect(), safe = Gui::GetSafeRect();
    g_bGameWiringFrontEndCameras |= f.fFar == 12500.0f && safe.left == screen.left && safe.right == screen.right &&
                                    safe.top == screen.top && safe.bottom == screen.bottom && safe.right > safe.left;
    // The GUI's base mode projects over its pass's viewport in the scene
    // script, seen at the GUI's screen-to-GUI ratio.
    XOpenGLRenderManager* pRm = QebGetOpenGLRenderManager();
    const ScenePass* pPass = pRm && pRm->GetSceneScript() ? pRm->GetSceneScript()->FindPass("PostProcessA") : nullptr;
    float aViewport[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    if (pPass) pPass->GetViewport(aViewport);
    const Gui::Point ratio(Gui::GetScreenSize().x / Gui::GetGuiSize().x, Gui::GetScreenSize().y / Gui::GetGuiSize().y);
    const Gui::ModeProjection base = Gui::GetModeProjection(0);
    g_bGameWiringGuiProjection |= aViewport[2] > 0.0f && base.sx == aViewport[2] / (2.0f * ratio.x) &&
                                  base.sy == aViewport[3] / (2.0f * ratio.y) && base.ox == aViewport[0] / ratio.x;
    return;
  }
  const GameApp::Projection& p = pApp->GetPerspective();
  ++g_uGameWiringMatchFrames;
  if (f.fLeft != p.fLeft || f.fRight != p.fRight || f.fBottom != p.fBottom || f.fTop != p.fTop || f.fFar != p.fFar ||
      f.bOrthographic != p.bOrthographic)
    ++g_uGameWiringMatchFramesOffPerspective;
}

// Start-up and match lines the log holds exactly once.
constexpr const char* kGameWiringOnce[] = {
    "Gui fonts: least form", "WS_DestructionManager: least form", "Device lighting: least form",
    "RandomLandscapeGenerator: world templates in ",
    // The creature's mesh is posed whole; the log says once what it brings.
    "ZarnPoser: the 'Zarn' mesh has ",
    // The level's building, baked by the baked-world tool from the hut
    // prefab of the resource list, is registered by that prefab.
    ("WS_Baker: building 1 of the loaded world is the building prefab /worlds/buildings/firsthut.bld placed "
     "at (330, -70)"),
    "baked level 'level:/FirstWorld.bkw' loaded (248400 land pixels)",
    // The level loads in the front end's loading scene; the UI
    // callbacks all register.
    "GameFlow: the match enters through the front end's loading scene",
    // Every data-binding field's file registers, and the database and the
    // primers agree.
    "NDS_MasterRegister: the placeholder and the primers of nds_mission, nds_scheme, ",
    "nds.jsn and the primers: 0 unmatched",
    // The front end's screen stack starts, and the match's start hides its
    // screens.
    "Front-end screens: least form", "FeScreenManager: HideScreens at match start",
    "runtime scene graph: 4 triggers, 0 collidable objects, 1 texts, 1 particle emitters",
    "ParticleMan: the particle service runs",
    // The chimney's smoke: the level's particle node made one emitter,
    // and its particles live in the program's frames.
    "ParticleService: the first particles live (",
    // The run's frames are drawn because it asked for them.
    "Headless: every frame is drawn (/DRAWHEADLESS)",
    // The particle catalogue and the effects service start at boot; the
    // effects run on the particle library, which reads the definitions and
    // the particle shader library; the missing renderers are named once.
    "EffectsHelper: the effects service runs",
    "particle effects: 18 definitions, shader library with 10 groups",
    // The online platform boots on the offline store target up to its
    // storage, once.
    "Platform: storage running, the platform is online",
    // The probes' job drew from the match's stream, and the pool said so.
    "GameJobPool: A job drew from the match's random stream"};

// Lines the log holds at least once by the time the second turn's creature
// has fired: the round's start snapshot, the match's set-up, the first
// bazooka in hand.
constexpr const char* kGameWiringPresent[] = {
    "BaseRoundLogic: the round's start snapshot is taken", "Equipment data: loaded (load count 1)",
    "creature entities set up", "Build id 1058", "BaseRoundLogic: created BackgroundMan",
    "simulations, each with 9 phantom vehicles", "17 of 17 UI fonts registered", ") uses Bazooka",
    // The creature holds the bazooka's own mesh at its hand.
    "holds its Bazooka at Hand_R",
    "ZarnPoser: 19 animation group entries from 'scripts:/Scripts/ZarnAnimationGroups.txt'"};

// The probes have all seen what they look for: the UI sound was sent, the
// fire placeholder resolved, the cameras and layers of the front end and of
// the match were as they must be, the shot simulations' hooks were in and
// the job that draws ran; with a draw action, the drawn world was in its
// layers, culled, its instances the manager's and seen from two places of
// the match camera at least. Any probe that never sees its state keeps the
// run going to its match's end, where the checks name it.
bool GameWiringProbesDone() {
  const bool bDrawn = !g_bGameWiringHadDrawAction ||
                      (g_bGameWiringDefaultRenderStates && g_bGameWiringWorldInLayer &&
                       g_bGameWiringWorldThroughGameCamera && g_bGameWiringWorldCulled &&
                       g_GameWiringCameraPlaces.size() >= 2 && g_bGameWiringLandscapeInstances &&
                       g_bGameWiringWaterInstances && g_bGameWiringGirderInstance);
  return bDrawn && g_bGameWiringUISoundProbed && g_bGameWiringFireResolved && g_bGameWiringLayerCameras &&
         g_bGameWiringFrontEndCameras && g_bGameWiringGuiProjection && g_bGameWiringLoadingPictureTextured &&
         g_bGameWiringGameBGSorted && g_bGameWiringSimulationPayloads && g_bGameWiringSimulationGadgets &&
         g_bGameWiringDrawJobRan && g_uGameWiringMatchFrames > 0;
}

// Looks on at the running program through the shell's quit query; never
// answers it true. Once every probe is done and the log holds every line
// the run waits for, it asks the game to exit as the time limit would, so
// the rest of the match is not played for nothing: what needs the match's
// end is checked on the suite's shared play of it (the first match's
// tallies test).
bool g_bGameWiringExitAsked = false;
bool GameWiringProbeUISound() {
  if (!g_bGameWiringExitAsked && shelltest::g_ExitOnceLogged.bReached && GameWiringProbesDone()) {
    g_bGameWiringExitAsked = true;
    if (GameApp* pApp = GameApp::GetInstance()) pApp->RequestExit();
  }
  GameWiringProbeWorldDrawing();
  GameWiringProbeCameras();
  GameWiringProbeLoadingPicture();
  GameWiringProbeSimulationPayloads();
  GameWiringProbeJobDraws();
  if (!g_bGameWiringFireResolved) {
    XString sText("%Ctrl_Fire%");
    PCControlTextHelper::ReplaceControlTokens(sText);
    g_bGameWiringFireResolved = std::string(sText.c_str()) != "%Ctrl_Fire%";
  }
  cVI2_2DSystem* p2D = cVI2_2DSystem::PeekInstance();
  SoundMan* pSounds = SoundMan::GetInstance();
  if (g_bGameWiringUISoundProbed || p2D == nullptr || pSounds == nullptr) return false;
  g_bGameWiringUISoundProbed = true;
  p2D->PlaySound("Zarns/Frontend/UI/UI_Reject");
  for (FiredSoundEvent event = pSounds->TakeFiredEvent(); !event.m_Event.empty(); event = pSounds->TakeFiredEvent())
    g_bGameWiringUISoundReached = g_bGameWiringUISoundReached || event.m_Event == "Zarns/Frontend/UI/UI_Reject";
  return false;
}

// Runs the program headless on a copy of the data folder, ending it after
// the given seconds at the latest (a quiet machine's, stretched by the load
// factor); answers the exit code and the log. The
// probes read the drawn layers and the culled bins, so the run asks for its
// frames to be drawn ("/DRAWHEADLESS": a headless run draws none by itself),
// in a small view of the default's shape (no picture is looked at, and the
// view's shape, not its size, decides what is culled).
int GameWiringRunProgram(const char* pszSeconds, std::string& strLog) {
  std::vector<std::string> awaited(std::begin(kGameWiringOnce), std::end(kGameWiringOnce));
  awaited.insert(awaited.end(), std::begin(kGameWiringPresent), std::end(kGameWiringPresent));
  shelltest::InstallExitOnceLogged(awaited);
  QtShell_App::SetQuitQuery(&GameWiringProbeUISound);
  const int iExit = shelltest::RunProgramOnDataCopy(
      "shellwiring_data", pszSeconds, nullptr, strLog, [pszSeconds](const std::filesystem::path& root) {
        std::ofstream(root / "Default.cfg")
            << "/RUNMODE:GAME_ONLY /QUITAFTER:" << shelltest::ScaledSeconds(pszSeconds) << " /DRAWHEADLESS "
            << zarnstest::kSmallViewWidth << " " << zarnstest::kSmallViewHeight << "\n";
      });
  shelltest::InstallExitOnceLogged({});
  return iExit;
}

size_t GameWiringCount(const std::string& strLog, const std::string& strText) {
  size_t uCount = 0;
  for (size_t uAt = strLog.find(strText); uAt != std::string::npos; uAt = strLog.find(strText, uAt + 1)) ++uCount;
  return uCount;
}

// A mark for each gadget the computer teams fired in their shot
// simulations that hanged there.
std::string GameWiringHangedGadgetMarks(const std::string& strLog) {
  std::string strMarks;
  std::istringstream lines(strLog);
  for (std::string strLine; std::getline(lines, strLine);)
    if (strLine.find("fired from the phantom's hand in the shot simulations") != std::string::npos &&
        strLine.find("(0 hanged)") == std::string::npos)
      strMarks += "GADGET-HANGED-IN-SIMULATION[" + strLine + "] ";
  return strMarks;
}

// In its own process (the engine starts once per process): reports what
// the log and the program's state showed, and exits with the program's code.
void GameWiringRunAndCheck() {
  std::string strLog;
  QebAssertCapture asserts;
  const int iExit = GameWiringRunProgram("600", strLog);
  std::string strResult;
  // The game flow takes and drops the platform's UI lock in pairs (a
  // broken pair reports "!g_UiLock" or "g_UiLock").
  if (asserts.HasExpression("g_UiLock")) strResult += "UI-LOCK-UNPAIRED ";
  // Every camera the program binds finds its pass or layer in the installed
  // scene script.
  for (const char* pszReport : {"The layer could not be found", "A scene script must exist for this function to work",
                                "Layer name too long"})
    if (asserts.HasExpression(pszReport)) strResult += std::string("LAYER-CAMERA-REPORTED[") + pszReport + "] ";
  if (!g_bGameWiringLayerCameras) strResult += "LAYER-CAMERAS-NOT-ON-THE-SCRIPT ";
  for (const char* pszText : kGameWiringOnce)
    if (GameWiringCount(strLog, pszText) != 1) strResult += std::string("NOT-ONCE[") + pszText + "] ";
  if (GameWiringCount(strLog, "ZarnPoser: least form") != 0) strResult += "ZARNPOSER-LEAST-FORM ";
  if (GameWiringCount(strLog, "NDS_MasterRegister: least form") != 0) strResult += "NDS-LEAST-FORM ";
  // The lobby service is whole: its offline lobby seats the primary player.
  if (GameWiringCount(strLog, "NetSetup: least form") != 0) strResult += "NETSETUP-LEAST-FORM ";
  // The GUI draws its test menu, webcam item and cursors; its video items
  // play their movies.
  for (const char* pszText :
       {"GuiTest: least form", "GuiWebcam: least form", "Gui: least form", "Gui item factories: least form"})
    if (GameWiringCount(strLog, pszText) != 0) strResult += std::string("GUI-LEAST-FORM[") + pszText + "] ";
  // The collision pass is the scene script's, drawn by the render manager.
  if (GameWiringCount(strLog, "WS_CollisionManager: least form") != 0) strResult += "COLLISION-LEAST-FORM ";
  // The target cursor's clamp and the water rise's camera are whole.
  // The milestones' achievements reach the gamer's portal.
  for (const char* pszText : {"GadgetMan: least form", "BackgroundMan: least form", "MilestoneMan: least form"})
    if (GameWiringCount(strLog, pszText) != 0) strResult += std::string("LEAST-FORM[") + pszText + "] ";
  // The keyboard lighting step is the subsystem's own.
  if (GameWiringCount(strLog, "Keyboard lighting: least form") != 0) strResult += "KEYBOARD-LIGHTING-LEAST-FORM ";
  // The laser strike's shadows have their pass camera and image.
  if (GameWiringCount(strLog, "LaserStrikeGadget: least form") != 0) strResult += "LASER-SHADOWS-LEAST-FORM ";
  for (const char* pszText : kGameWiringPresent)
    if (GameWiringCount(strLog, pszText) == 0) strResult += std::string("MISSING[") + pszText + "] ";
  if (GameWiringCount(strLog, "QtShell_Main: Clean shutdown") == 0) strResult += "NO-CLEAN-SHUTDOWN ";
  // The run ended because everything it waits for was seen, not at its
  // time limit.
  if (!g_bGameWiringExitAsked) strResult += "RUN-ENDED-BEFORE-ALL-WAS-SEEN ";
  if (!g_bGameWiringDrawJobQueued) strResult += "NO-DRAWING-JOB-QUEUED ";
  if (!g_bGameWiringDrawJobInScope) strResult += "JOB-DRAW-NOT-IN-ITS-SCOPE ";
  if (!g_bGameWiringDrawJobLeftTheStream) strResult += "JOB-DRAW-MOVED-THE-MATCH-STREAM ";
  if (!g_bGameWiringFrontEndCameras) strResult += "NO-FRONT-END-CAMERAS ";
  if (!g_bGameWiringGuiProjection) strResult += "NO-GUI-MODE-PROJECTION ";
  if (!g_bGameWiringLoadingPictureTextured) strResult += "LOADING-PICTURE-NOT-TEXTURED ";
  if (g_uGameWiringMatchFrames == 0 || g_uGameWiringMatchFramesOffPerspective != 0)
    strResult += "MATCH-CAMERA-OFF-PERSPECTIVE[" + std::to_string(g_uGameWiringMatchFramesOffPerspective) + "/" +
                 std::to_string(g_uGameWiringMatchFrames) + "] ";
  // The UI's sounds go to the game's sound manager.
  if (!g_bGameWiringUISoundReached) strResult += "UI-SOUND-NOT-ROUTED ";
  // Interface texts name the keys bound to their control placeholders.
  if (!g_bGameWiringFireResolved) strResult += "CONTROL-TEXT-NOT-BOUND ";
  // A shot simulation's explosions go to that simulation's physics.
  if (ExplosionMan::GetSimulationHook() != &AISimulationManager::ApplyExplosionToSimulation)
    strResult += "NO-SIMULATION-EXPLOSIONS ";
  // ... and its payloads drop into, and look for room in, that simulation.
  if (!g_bGameWiringSimulationPayloads) strResult += "NO-SIMULATION-PAYLOADS ";
  if (!g_bGameWiringSimulationGadgets) strResult += "NO-SIMULATION-GADGETS ";
  // No gadget the computer teams fire in their shot simulations hangs.
  strResult += GameWiringHangedGadgetMarks(strLog);
  // The legacy layer makes every class it asks for: the landscape, the land
  // entity, the weapon table and the weapon hot keys.
  {
    std::istringstream lines(strLog);
    for (std::string strLine; std::getline(lines, strLine);)
      if (strLine.find("LegacyRagnavor:") != std::string::npos && strLine.find("is not available") != std::string::npos)
        strResult += "LEGACY-CLASS-MISSING[" + strLine + "] ";
  }
  // With an off-screen context the world draws its land and water into the
  // frame, from programs that build and textures that load.
  if (GameWiringCount(strLog, "The game display draws off screen") != 0 &&
      GameWiringCount(strLog, "The world draws its baked landscape layers, water") != 1)
    strResult += "WORLD-NOT-DRAWN ";
  // It draws through the scene script's layers, seen by the game camera as
  // the match moves it.
  if (GameWiringCount(strLog, "The world draws its baked landscape layers, water") != 0 &&
      (!g_bGameWiringWorldInLayer || !g_bGameWiringWorldThroughGameCamera || !g_bGameWiringWorldCulled ||
       g_GameWiringCameraPlaces.size() < 2))
    strResult += "WORLD-NOT-IN-LAYERS-OR-CAMERA[" + std::to_string(g_bGameWiringWorldInLayer) +
                 std::to_string(g_bGameWiringWorldThroughGameCamera) + std::to_string(g_bGameWiringWorldCulled) +
                 std::to_string(g_GameWiringCameraPlaces.size()) + "] ";
  if (!g_bGameWiringGameBGSorted) strResult += "GAME-BG-LAYER-NOT-SORTED ";
  if (g_bGameWiringHadDrawAction && !g_bGameWiringDefaultRenderStates) strResult += "NO-DEFAULT-RENDER-STATES ";
  if (GameWiringCount(strLog, "The world draws its baked landscape layers, water") != 0 &&
      !g_bGameWiringLandscapeInstances)
    strResult += "LANDSCAPE-NOT-MANAGER-INSTANCES ";
  if (GameWiringCount(strLog, "The world draws its baked landscape layers, water") != 0 &&
      (!g_bGameWiringWaterInstances || !g_bGameWiringGirderInstance))
    strResult += "WATER-OR-GIRDERS-NOT-MANAGER-INSTANCES[" + std::to_string(g_bGameWiringWaterInstances) +
                 std::to_string(g_bGameWiringGirderInstance) + "] ";
  for (const char* pszText : {"did not link", "WS_RenderData::FindTexture --> no texture", "does not compile"})
    if (GameWiringCount(strLog, pszText) != 0) strResult += std::string("UNEXPECTED[") + pszText + "] ";
  // The GUI core pumps every tick: its step is no longer a least form.
  if (GameWiringCount(strLog, "In-game GUI: least form") != 0) strResult += "GUI-NOT-PUMPED ";
  // The creature applies its gadget's requests: the gadget link is whole.
  if (GameWiringCount(strLog, "Creature gadget link: least form") != 0) strResult += "GADGET-LINK-LEAST-FORM ";
  if (GameWiringCount(strLog, "tick have no entry") != 0) strResult += "EMPTY-STEPS ";
  for (const char* pszText : {"Problem Registering", "Not entering game", "cannot be loaded"})
    if (GameWiringCount(strLog, pszText) != 0) strResult += std::string("UNEXPECTED[") + pszText + "] ";
  // The creatures' collision masks are cut from the game's picture.
  for (const char* pszText : {"the picture \"Masks\" (data:", "failed to create masks", "ZarnMask not initialised"})
    if (GameWiringCount(strLog, pszText) != 0) strResult += std::string("UNEXPECTED[") + pszText + "] ";
  // Device input reaches the users through the raw input translator: the
  // user manager's step is no longer a least form.
  if (GameWiringCount(strLog, "User manager: least form") != 0) strResult += "USER-MANAGER-LEAST-FORM ";
  // Each profile's pad layout and bindings come from its save data.
  if (UserMan::GetSaveHooks().pfnGetBinderData != &SaveGameHelper::GetBinder ||
      UserMan::GetSaveHooks().pfnGetPadLayout != &SaveGameHelper::GetUserPadLayout ||
      UserMan::GetSaveHooks().pfnSetPadLayout != &SaveGameHelper::SetUserPadLayout)
    strResult += "NO-SAVED-BINDINGS ";
  if (GameWiringCount(strLog, "engine service RawInputTranslator could not be started") != 0)
    strResult += "NO-RAW-INPUT-TRANSLATOR ";
  for (const char* pszService :
       {"RandomLandscapeGenerator", "CriteriaMan", "MilestoneMan", "RewardsMan", "NUI_Cache", "XBOneStatsEventMan", "RawInputTranslator"})
    if (GameWiringCount(strLog, std::string("service ") + pszService + " is not available") != 0)
      strResult += std::string("NO-SERVICE[") + pszService + "] ";
  if (GameWiringCount(strLog, "equip/") != 0) strResult += "EQUIPMENT-FILE-FAILED ";
  if (GameWiringCount(strLog, "ParticleEmitterLibrary: least form") != 0) strResult += "NULL-PARTICLE-LIBRARY ";
  // The effects service's emitters are drawn through their instances (the
  // service is no least form).
  for (const char* pszText : {"ParticleService: least form", "runs undrawn", "particle shader library"})
    if (GameWiringCount(strLog, pszText) != 0) strResult += std::string("UNEXPECTED[") + pszText + "] ";
  if (GameWiringCount(strLog, "ZarnPoser: least form") != 0) strResult += "ZARNPOSER-LEAST-FORM ";
  // The collision pass is the scene script's, drawn by the render manager.
  if (GameWiringCount(strLog, "WS_CollisionManager: least form") != 0) strResult += "COLLISION-LEAST-FORM ";
  // The keyboard lighting step is the subsystem's own.
  if (GameWiringCount(strLog, "Keyboard lighting: least form") != 0) strResult += "KEYBOARD-LIGHTING-LEAST-FORM ";
  // The fade service starts at boot and draws its fade shape; the
  // post-processor draws its shapes, the effects shape with the bundle's
  // vignette picture.
  if (GameWiringCount(strLog, "FadeMan: least form") != 0) strResult += "FADE-LEAST-FORM ";
  if (GameWiringCount(strLog, "PostProcessor: least form") != 0) strResult += "POST-PROCESSOR-LEAST-FORM ";
  if (GameWiringCount(strLog, "Could not find Sepia texture Vignette resource") != 0)
    strResult += "NO-VIGNETTE-PICTURE ";
  if (GameWiringCount(strLog, "ZarnPoser: least form") != 0) strResult += "ZARNPOSER-LEAST-FORM ";
  // The collision pass is the scene script's, drawn by the render manager.
  if (GameWiringCount(strLog, "WS_CollisionManager: least form") != 0) strResult += "COLLISION-LEAST-FORM ";
  // The keyboard lighting step is the subsystem's own.
  if (GameWiringCount(strLog, "Keyboard lighting: least form") != 0) strResult += "KEYBOARD-LIGHTING-LEAST-FORM ";
  for (const char* pszText : {"engine service ParticleMan is not", "engine service EffectsHelper is not",
                              "engine service FadeMan is not", "CreateFadeMan service is not",
                              "platform UI lock service is not", "platform UI unlock service is not",
                              "platform status service is not"})
    if (GameWiringCount(strLog, pszText) != 0) strResult += std::string("UNEXPECTED[") + pszText + "] ";
  if (GameWiringCount(strLog, "ZarnPoser: least form") != 0) strResult += "ZARNPOSER-LEAST-FORM ";
  // The collision pass is the scene script's, drawn by the render manager.
  if (GameWiringCount(strLog, "WS_CollisionManager: least form") != 0) strResult += "COLLISION-LEAST-FORM ";
  // The keyboard lighting step is the subsystem's own.
  if (GameWiringCount(strLog, "Keyboard lighting: least form") != 0) strResult += "KEYBOARD-LIGHTING-LEAST-FORM ";
  // The chat takes a match's teams and colours: it is whole.
  if (GameWiringCount(strLog, "NetChat: least form") != 0) strResult += "NETCHAT-LEAST-FORM ";
  for (const char* pszName : {"NetSetup", "NetRank", "NetServer", "NewsMan", "NetDcDetect", "NetChat", "RemoteConfig"})
    if (GameWiringCount(strLog, std::string("engine service ") + pszName + " is not") != 0)
      strResult += std::string("MISSING-SERVICE[") + pszName + "] ";
  // The online platform closes within the shutdown's pumps.
  if (GameWiringCount(strLog, "did not finish closing") != 0) strResult += "PLATFORM-SHUTDOWN-CUT ";
  if (!Platform::IsPumpIdle()) strResult += "PLATFORM-NOT-IDLE ";
  // Shutdown empties the steps the program installed.
  if (GameTickSteps::CountEmptySteps() == 0) strResult += "STEPS-LEFT-INSTALLED ";
  std::fprintf(stderr, "%s\n", strResult.empty() ? "WIRING-OK" : strResult.c_str());
  std::fflush(stderr);
  std::_Exit(iExit);
}

TEST(QtShellGameWiringTest, TheProgramInstallsEveryTickStepTakesTheStartSnapshotAndPlaysIntoItsMatch) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(GameWiringRunAndCheck(), ::testing::ExitedWithCode(0), "WIRING-OK");
}

// What only the match's end shows, read from the suite's shared play of the
// same first match (the program as `zarns` runs it, headless): the match is
// fought to a winner (the round ends once, creatures die on the way, never
// a draw by time-out), its computer teams' gadgets never hang in their shot
// simulations, the flash of a launch hangs at the gadget's muzzle, and the
// program shuts down cleanly with the platform closed in time.
TEST(QtShellGameWiringTest, TheMatchIsFoughtToAWinnerAndTheProgramShutsDownCleanly) {
  const shelltest::FirstMatchRun run = shelltest::ReadFirstMatchRun();
  ASSERT_EQ(run.strError, "");
  const std::string& strLog = run.strManyLog;
  EXPECT_EQ(shelltest::WinnerAndCleanShutdownMarks(strLog), "");
  EXPECT_EQ(GameWiringCount(strLog, "BaseMatchLogic: match over"), 1u);
  // The match's start hid the front end's screens once.
  EXPECT_EQ(GameWiringCount(strLog, "FeScreenManager: HideScreens at match start"), 1u);
  EXPECT_EQ(GameWiringCount(strLog, "AngledGadget: the muzzle mesh MuzzleFlash hangs at the muzzleLocator of its owner"),
            1u);
  EXPECT_EQ(GameWiringHangedGadgetMarks(strLog), "");
  EXPECT_EQ(GameWiringCount(strLog, "did not finish closing"), 0u);
}

}  // namespace
