// The whole headless match as `zarns` plays it: the program's own entry on
// the build's data folder, off screen (Qt's offscreen platform, EGL's
// surfaceless OpenGL on Mesa's llvmpipe), with 1 and with every hardware
// thread in the game's job pool, each drawn as a headless run draws (the
// land's GPU passes, no unseen frame) and side by side with "/NORENDER"
// (nothing drawn, the land on the CPU); once more with "/DRAWHEADLESS"
// (every frame drawn, as a run that reads its frames asks), which shows
// what the unseen frames save: that run plays the match's first minute
// (kEveryFrameTicks) and is then asked to quit, as the whole match drawn
// took minutes and the program is to run in under two; compare its rates
// (per simulated second), not its totals. Each run is a child process (the
// engine starts once per process); it reports the wall time from start to
// the first match tick, the match's logic ticks and the wall and CPU time
// (every thread of the process, the driver's included) they took.
// A "/NORENDER" run writing its per-tick checksums ("/TICKSUMS:", to a
// scratch file) beside the plain one shows what the checksums cost. The
// drawn match's off-screen run, as the program test of the match to its
// winner plays it ("/W:1280 /H:720 /SCREENSHOTTICKS:600,1800,3000
// /DRAWNBEFORESHOTS:2 /UNDRAWNAFTERSHOTS": one logic tick a frame, the
// frames up to each picture drawn, the pictures written to a scratch
// folder), plays the whole match too: its rate is the drawn match's logic
// rate off screen.
// Counters: "match_wall_s", "match_cpu_s", "sim_s_per_wall_s",
// "sim_s_per_cpu_s" (simulated seconds per wall or CPU second over the
// match), "start_to_first_tick_s" and "drawing" (0 the headless default,
// 1 "/NORENDER", 2 "/DRAWHEADLESS", 3 "/NORENDER" with "/TICKSUMS:", 4 the pictures' run). The machine's load
// shows in the wall time, far less in the CPU time: read both. The checksums' run also gives
// "ticksums_us_per_tick": the logic thread's CPU time per tick hashing the state (the mean of every eighth
// tick's: the clock read around each hash is itself a cost), a measure of their cost that a loaded machine's
// other work hardly moves.
//
// BM_ZarnsOffScreenFrameOverEmpty runs the program off screen (EGL's
// surfaceless OpenGL on llvmpipe, no X server) at 1280 x 720, every frame
// drawn and one logic tick a frame ("/W:1280 /H:720 /DRAWHEADLESS
// /FIXEDSTEP"), and times kEmptyFrameMedianFrames frames of the first turn
// from match tick kEmptyFrameTimedFromTick (the camera over both teams on
// the land under their plates, the computer's creature climbing into its
// tank and firing, the shell's blast and the chimney's smoke as particles),
// then as many frames more with
// every layer of the scene script off (its passes, targets and clears
// still run): "frame_median_ms" and "empty_median_ms" are the medians of
// the two, each frame timed from one look between frames to the next (its
// logic tick included), "frame_over_empty" the first over the second and
// "layers_off" how many layers were turned off.
// BM_ZarnsOffScreenFrameOverHiddenMeshes times the same frames in blocks of
// kHiddenMeshBlockFrames drawn and with every instance of a generated mesh
// hidden in turn (as BM_ZarnsWindowedFrameGeneratedMeshes hides them; the
// layers stay on; a block's first frame is not counted), until each has
// kEmptyFrameMedianFrames:
// "frame_median_ms", "hidden_median_ms", "frame_over_hidden" (the target
// is at most 1.5) and "meshes_hidden" (the most hidden at a look; the
// instances the game keeps hidden itself, its pooled payloads at rest among
// them, are left to it).
//
// BM_ZarnsWindowedFrame runs the program in a 1280 x 720 window ("/W:1280
// /H:720 /WIN") on an X server of its own (Xvfb, Mesa's llvmpipe through
// GLX), on the build's first match, and times each frame of the match (from
// one look between frames to the next) after the first kWindowWarmUpFrames:
// "frame_ms" is the mean over kWindowFrames frames, "frame_max_ms" the
// longest, "process_cpu_ms" the CPU time of every thread per frame, and
// "ticks_per_s" the logic ticks run over those frames per wall second (60
// when the logic keeps up with the clock; a frame longer than the 0.15 s
// step clamp loses what lies beyond it).
//
// BM_ZarnsWindowedFrameCreatures plays the same windowed frames with the
// match's creatures drawn and again with every creature's skin hidden
// (set undrawn between frames; the logic, the camera and everything else
// the same), two runs of each taken in turn: "frame_ms_drawn" and
// "frame_ms_hidden" are their mean frame times, "drawn_over_hidden" the
// first over the second (the target is at most 1.3), "cpu_ms_drawn",
// "cpu_ms_hidden" and "cpu_drawn_over_hidden" the same for the CPU time of
// every thread per frame (the driver's rasterisers included), which a
// loaded machine moves far less than the wall time, and "creatures" how
// many creatures had a mesh at the last frame; "ticks_per_s_drawn" and
// "ticks_per_s_hidden" the logic ticks per wall second of each.
// BM_ZarnsWindowedFrameGeneratedMeshes does the same with every instance of
// a mesh our tools made hidden instead (the creatures and all they hold,
// payloads, crates, vehicles, scenery, giblets, graves, effect and HUD
// meshes; the land, water, sky, ropes and particles stay drawn): the
// counters as above (the target for "drawn_over_hidden" is at most 1.5)
// and "meshes_hidden", the most instances hidden at a frame; "kept_hidden"
// the share of them found still hidden at the next look (near 1: nothing
// showed them again in between, and the hidden frames drew none of them).
// BM_ZarnsWindowedFrameGuardedLevel times the same windowed frames on the
// guarded level of the program tests (tests/shell/GuardedTankLevel.h: the
// first match with a sentry gun of each team, an attracting and a repelling
// magnet and a tank a computer creature starts in), baked into a copy of
// the build's data folder, from match tick kGuardedTimedFromTick on, so
// that the timed frames hold the guns' first bursts and their tracers.
//
// BM_ZarnsFrontEndHomeFrame starts the program as a player starts it ("?UIMode"
// "NORMAL", no "?AutoExec", a copy of the build's data folder) in a 1280 x
// 720 window on fixed steps; Return at the start screen leads through the
// auto-save warning to the home, whose frames (once it is the current
// scene, after kWindowWarmUpFrames) are timed as the windowed match's:
// "frame_ms" (the target is at most 16 ms), "frame_max_ms" and
// "process_cpu_ms".
// BM_ZarnsFrontEndRoad plays the front end's road of its program test
// (tests/shell/scripts/FrontEndRoad.txt: home, the local lobby, a match
// against the computer, the pause menu, the results and home again) in an
// 800 x 600 window on fixed steps, the program kept to two processors:
// "wall_s" from the start to the program's end (the target is at most
// three minutes), "cpu_s" and "ticks"; drawn as the test draws it (the
// frames before each shot) and with every frame drawn.
// BM_ZarnsLocalMatchWindowedFrame and BM_ZarnsLocalMatchEndToEnd: a local
// match of two people, its windowed frames and its program test end to end
// on two processors (each described where it stands).
#include <benchmark/benchmark.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "game/app/GameState.h"
#include "game/creatures/Zarn.h"
#include "game/creatures/ZarnMan.h"
#include "game/creatures/ZarnPoser.h"
#include "game/tasktree/TaskMan.h"
#include "game/tasktree/TickSums.h"
#include "game/uicallbacks/UICB_Scene_Home.h"
#include "qeb/xapp/TaskManager.h"
#include "qeb/xrm/SceneLayer.h"
#include "qeb/xrm/SceneScript.h"
#include "qeb/xrm/XMeshDescriptor.h"
#include "qeb/xrm/XMeshInstance.h"
#include "qeb/xrm/XResourcePool.h"
#include "qeb/xs/XNode.h"
#include "qeb/xs/XSActionMethods.h"
#include "qeb/xs/XSkin.h"
#include "qeb/xsogl/XOpenGLRenderManager.h"
#include "shell/QtShell_App.h"
#include "tests/shell/GuardedTankLevel.h"
#include "tests/shell/LayoutQuestion.h"
#include "tests/shell/PadTeamLobbyKeys.h"
#include "tests/support/SourceData.h"
#include "tests/support/XvfbServer.h"

namespace {

using Clock = std::chrono::steady_clock;

struct ZarnsMatchFigures {
  double dFirstTickSeconds = 0.0;  // from the program's start to the first match tick
  double dMatchWallSeconds = 0.0;  // from the first to the last match tick
  double dMatchTicks = 0.0;        // logic ticks of the match
  double dMatchCpuSeconds = 0.0;   // the process's CPU time over the same ticks
  double dTickSumsSeconds = 0.0;   // the logic thread's CPU time hashing the ticks' state
  double dTickSumsTicks = 0.0;     // the ticks hashed
  int32_t iExitCode = -1;
};

// The logic ticks the every-frame run plays before it is asked to quit.
constexpr uint32_t kEveryFrameTicks = 3600;
// The windowed run's frames: the first ones of the match (its first views
// settling) are not timed; it is asked to quit after the timed ones.
constexpr uint32_t kWindowWarmUpFrames = 60;
constexpr uint32_t kWindowFrames = 600;
// The guarded level's timed frames start here, shortly before its first
// burst (match tick 6402).
constexpr uint32_t kGuardedTimedFromTick = 6300;

Clock::time_point g_Start;
ZarnsMatchFigures g_Figures;
uint32_t g_uTickLimit = 0;  // 0: the whole match
bool g_bInMatch = false;
uint32_t g_uFirstTick = 0;
Clock::time_point g_FirstTick;
double g_dFirstTickCpu = 0.0;

// The CPU time of every thread of this process so far.
double ZarnsMatchCpuSeconds() {
  timespec now{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Looks on between frames; asks the program to quit only once a run with a
// limit has played its ticks.
bool ZarnsMatchProbe() {
  const GameState* pState = GameState::GetInstance();
  const TaskManager* pTasks = TaskManager::GetInstance();
  if (pState == nullptr || pTasks == nullptr || !pState->IsCurrentState(kGameState_InMatch)) return false;
  const Clock::time_point now = Clock::now();
  if (!g_bInMatch) {
    g_bInMatch = true;
    g_FirstTick = now;
    g_uFirstTick = pTasks->GetTickCount();
    g_Figures.dFirstTickSeconds = std::chrono::duration<double>(now - g_Start).count();
    g_dFirstTickCpu = ZarnsMatchCpuSeconds();
  }
  g_Figures.dMatchWallSeconds = std::chrono::duration<double>(now - g_FirstTick).count();
  g_Figures.dMatchCpuSeconds = ZarnsMatchCpuSeconds() - g_dFirstTickCpu;
  g_Figures.dMatchTicks = static_cast<double>(pTasks->GetTickCount() - g_uFirstTick);
  g_Figures.dTickSumsSeconds = TickSums::GetHashSeconds();
  g_Figures.dTickSumsTicks = TickSums::GetTimedTicks();
  return g_uTickLimit != 0 && g_Figures.dMatchTicks >= static_cast<double>(g_uTickLimit);
}

// The windowed run's frames, timed from one look between frames to the next.
struct ZarnsFrameFigures {
  double dFramesSeconds = 0.0;  // the timed frames' wall time
  double dMaxFrameSeconds = 0.0;
  double dCpuSeconds = 0.0;  // the process's CPU time over them
  double dFrames = 0.0;
  double dTicks = 0.0;      // the logic ticks run over them
  double dCreatures = 0.0;  // creatures with a mesh at the last look
  double dMeshes = 0.0;     // generated meshes' instances hidden at a look, at the most
  double dMeshesLooked = 0.0, dMeshesKeptHidden = 0.0;  // of them, over every look; found still hidden
  int32_t iExitCode = -1;
};
ZarnsFrameFigures g_Frames;
// What the windowed run hides between frames: nothing, the creatures'
// skins, or every instance of a generated mesh.
enum class ZarnsHidden : int32_t { kNothing = 0, kCreatures = 1, kGeneratedMeshes = 2 };
ZarnsHidden g_eHidden = ZarnsHidden::kNothing;
uint32_t g_uFramesSeen = 0;
Clock::time_point g_LastFrame;
double g_dFramesStartCpu = 0.0;
uint32_t g_uFramesStartTick = 0;
// 0: the timed frames follow the warm-up frames; else they start at the
// first frame of this match tick or later.
uint32_t g_uTimedFromTick = 0;

// Every skin under the node drawn or not (a skin left undrawn is skipped
// whole by the frame's cull; the poser never sets it).
void ZarnsShowSkins(XNode* pNode, bool bShow) {
  if (pNode == nullptr) return;
  if (pNode->GetClass()->IsKindOf(&XSkin::c_class)) static_cast<XSkin*>(pNode)->m_Visible = bShow ? 1 : 0;
  if (!pNode->GetClass()->IsKindOf(&XInteriorNode::c_class)) return;
  QebArray* pChildren = static_cast<XInteriorNode*>(pNode)->m_Children;
  for (uint32_t i = 0; i < XSListCount(pChildren); ++i)
    ZarnsShowSkins(static_cast<XNode*>(XSListEntry(pChildren, i)), bShow);
}

// The creatures that have a mesh, their skins hidden when asked.
double ZarnsLookAtCreatures(bool bHide) {
  const ZarnMan* pMan = ZarnMan::GetInstance();
  if (pMan == nullptr) return 0.0;
  double dCreatures = 0.0;
  for (int32_t i = 0; i < pMan->GetNumZarns(); ++i) {
    const Zarn* pZarn = pMan->GetZarnEntity(i);
    const ZarnPoser* pPoser = pZarn != nullptr ? pZarn->GetPoser() : nullptr;
    XMeshInstance* pMesh = pPoser != nullptr ? pPoser->GetMeshInstance() : nullptr;
    if (pMesh == nullptr) continue;
    dCreatures += 1.0;
    if (bHide) ZarnsShowSkins(pMesh->GetRootNode(), false);
  }
  return dCreatures;
}

// Every used instance of a mesh our tools made hidden (its root group
// flagged hidden, which the frame's cull skips with all below it): a mesh
// of the bundles that no creation callback builds (the creatures and what
// they hold, payloads, crates, vehicles, scenery, giblets, graves, the
// effect and HUD meshes; not the world system's land, water and sky or the
// ropes, whose callbacks make them). One walk of the mesh pool; how many.
double ZarnsHideGeneratedMeshes(bool bHide = true) {
  IXResourcePool& pool = XMeshDescriptor::GetPool();
  // The instances this hid (by pool index): only those are shown again.
  static std::vector<uint8_t> s_Hidden;
  s_Hidden.resize(pool.GetMaxInstances(), 0);
  double dHidden = 0.0;
  for (uint32_t i = 0; i < pool.GetMaxInstances(); ++i) {
    XResourceInstance* pInstance = pool.GetInstance(i);
    const bool bOurs = s_Hidden[i] != 0;
    s_Hidden[i] = 0;
    if (pInstance == nullptr || !pInstance->IsUsed()) continue;
    const auto* pMesh = static_cast<const XMeshDescriptor*>(pInstance->GetDescriptor());
    if (pMesh == nullptr || pMesh->GetInitCallback() != nullptr || pMesh->GetInstanceCallback() != nullptr)
      continue;
    XGroup* pRoot = static_cast<XMeshInstance*>(pInstance)->GetRootNode();
    if (pRoot == nullptr) continue;
    const bool bWasHidden = pRoot->HasObjectFlag(XGroup::kObjectFlagHidden);
    if (!bHide) {
      if (bOurs) pRoot->SetObjectFlag(XGroup::kObjectFlagHidden, false);
      continue;
    }
    // Still hidden from the last look: nothing showed it in between.
    if (bOurs && bWasHidden) g_Frames.dMeshesKeptHidden += 1.0;
    if (bOurs) g_Frames.dMeshesLooked += 1.0;
    // One the game hid itself stays its own.
    if (bWasHidden && !bOurs) continue;
    pRoot->SetObjectFlag(XGroup::kObjectFlagHidden, true);
    s_Hidden[i] = 1;
    dHidden += 1.0;
  }
  return dHidden;
}

// Times the frame that ends at this look; true once the timed frames are
// all in (the program is then asked to quit).
bool ZarnsTimeFrame() {
  const Clock::time_point now = Clock::now();
  const TaskManager* pTasks = TaskManager::GetInstance();
  const uint32_t uTicks = pTasks != nullptr ? pTasks->GetTickCount() : 0u;
  if (g_uTimedFromTick != 0 && g_uFramesSeen < kWindowWarmUpFrames) {
    const TaskMan* pTaskMan = TaskMan::GetInstance();
    if (pTaskMan == nullptr || pTaskMan->GetStepsWithPauses() < g_uTimedFromTick) return false;
    g_uFramesSeen = kWindowWarmUpFrames;
  }
  if (g_uFramesSeen == kWindowWarmUpFrames) {
    g_dFramesStartCpu = ZarnsMatchCpuSeconds();
    g_uFramesStartTick = uTicks;
  }
  if (g_uFramesSeen > kWindowWarmUpFrames) {
    const double dFrame = std::chrono::duration<double>(now - g_LastFrame).count();
    g_Frames.dFramesSeconds += dFrame;
    g_Frames.dMaxFrameSeconds = std::max(g_Frames.dMaxFrameSeconds, dFrame);
    g_Frames.dFrames += 1.0;
    g_Frames.dTicks = static_cast<double>(uTicks - g_uFramesStartTick);
    g_Frames.dCpuSeconds = ZarnsMatchCpuSeconds() - g_dFramesStartCpu;
  }
  g_LastFrame = now;
  ++g_uFramesSeen;
  return g_uFramesSeen > kWindowWarmUpFrames + kWindowFrames;
}

bool ZarnsFrameProbe() {
  const GameState* pState = GameState::GetInstance();
  if (pState == nullptr || !pState->IsCurrentState(kGameState_InMatch)) return false;
  g_Frames.dCreatures = ZarnsLookAtCreatures(g_eHidden == ZarnsHidden::kCreatures);
  if (g_eHidden == ZarnsHidden::kGeneratedMeshes)
    g_Frames.dMeshes = std::max(g_Frames.dMeshes, ZarnsHideGeneratedMeshes());
  return ZarnsTimeFrame();
}

// The home's frames: timed once the home scene is the flow's current one.
bool ZarnsHomeFrameProbe() { return UICB_Scene_Home::IsCurrent() && ZarnsTimeFrame(); }

// The road's run: the logic ticks and the process's CPU time at each look;
// the key script ends the run.
struct ZarnsRoadFigures {
  double dCpuSeconds = 0.0;
  double dTicks = 0.0;
  double dHomeFrames = 0.0;  // frames looked at while the home was current
  int32_t iExitCode = -1;
};
ZarnsRoadFigures g_Road;

bool ZarnsRoadProbe() {
  g_Road.dCpuSeconds = ZarnsMatchCpuSeconds();
  if (const TaskManager* pTasks = TaskManager::GetInstance(); pTasks != nullptr)
    g_Road.dTicks = static_cast<double>(pTasks->GetTickCount());
  if (UICB_Scene_Home::IsCurrent()) g_Road.dHomeFrames += 1.0;
  return false;
}

// The off-screen frames against the same frames with the layers off.
constexpr uint32_t kEmptyFrameTimedFromTick = 1700;
constexpr size_t kEmptyFrameMedianFrames = 200;
struct ZarnsEmptyFrameFigures {
  double dFrameMedianSeconds = 0.0;
  double dEmptyMedianSeconds = 0.0;
  double dLayersOff = 0.0;
  double dMeshesHidden = 0.0;  // with the generated meshes hidden instead: the most at a look
  int32_t iExitCode = -1;
};
ZarnsEmptyFrameFigures g_EmptyFrames;
// The frames with the generated meshes hidden come in blocks of this many,
// between as many drawn ones.
constexpr uint32_t kHiddenMeshBlockFrames = 10;
uint32_t g_uBlockFrames = 0;
bool g_bBlockHidden = false;
bool g_bBlockJustSwitched = false;
std::vector<double> g_FrameSeconds, g_EmptyFrameSeconds;
bool g_bEmptyFramesTiming = false;
bool g_bLayersJustTurnedOff = false;

double ZarnsMedian(std::vector<double> seconds) {
  if (seconds.empty()) return 0.0;
  std::nth_element(seconds.begin(), seconds.begin() + seconds.size() / 2, seconds.end());
  return seconds[seconds.size() / 2];
}

// Every enabled layer of the scene script turned off; how many.
double ZarnsTurnTheLayersOff() {
  XOpenGLRenderManager* pRenderManager = QebGetOpenGLRenderManager();
  SceneScript* pScript = pRenderManager != nullptr ? pRenderManager->GetSceneScript() : nullptr;
  double dOff = 0.0;
  for (uint32_t i = 0; pScript != nullptr && i < pScript->GetNumLayers(); ++i) {
    SceneLayer* pLayer = pScript->GetLayer(i);
    if (pLayer == nullptr || !pLayer->IsEnabled()) continue;
    pLayer->SetEnabled(false);
    dOff += 1.0;
  }
  return dOff;
}

bool ZarnsEmptyFrameProbe() {
  const GameState* pState = GameState::GetInstance();
  const TaskMan* pTaskMan = TaskMan::GetInstance();
  if (pState == nullptr || pTaskMan == nullptr || !pState->IsCurrentState(kGameState_InMatch)) return false;
  if (pTaskMan->GetStepsWithPauses() < kEmptyFrameTimedFromTick) return false;
  const Clock::time_point now = Clock::now();
  const double dFrame = std::chrono::duration<double>(now - g_LastFrame).count();
  g_LastFrame = now;
  if (!g_bEmptyFramesTiming) {
    g_bEmptyFramesTiming = true;
    return false;
  }
  if (g_FrameSeconds.size() < kEmptyFrameMedianFrames) {
    g_FrameSeconds.push_back(dFrame);
    if (g_FrameSeconds.size() == kEmptyFrameMedianFrames) {
      g_EmptyFrames.dLayersOff = ZarnsTurnTheLayersOff();
      g_bLayersJustTurnedOff = true;
    }
    return false;
  }
  // The frame in which the layers went off is neither.
  if (g_bLayersJustTurnedOff) {
    g_bLayersJustTurnedOff = false;
    return false;
  }
  g_EmptyFrameSeconds.push_back(dFrame);
  if (g_EmptyFrameSeconds.size() < kEmptyFrameMedianFrames) return false;
  g_EmptyFrames.dFrameMedianSeconds = ZarnsMedian(g_FrameSeconds);
  g_EmptyFrames.dEmptyMedianSeconds = ZarnsMedian(g_EmptyFrameSeconds);
  return true;
}

// The same frames in blocks drawn and with every generated mesh hidden in
// turn (the match moving on alike under both); the first frame of a block
// is neither. The hidden ones go where the empty ones go.
bool ZarnsHiddenMeshFrameProbe() {
  const GameState* pState = GameState::GetInstance();
  const TaskMan* pTaskMan = TaskMan::GetInstance();
  if (pState == nullptr || pTaskMan == nullptr || !pState->IsCurrentState(kGameState_InMatch)) return false;
  if (pTaskMan->GetStepsWithPauses() < kEmptyFrameTimedFromTick) return false;
  const Clock::time_point now = Clock::now();
  const double dFrame = std::chrono::duration<double>(now - g_LastFrame).count();
  g_LastFrame = now;
  if (!g_bEmptyFramesTiming) {
    g_bEmptyFramesTiming = true;
    return false;
  }
  std::vector<double>& timed = g_bBlockHidden ? g_EmptyFrameSeconds : g_FrameSeconds;
  if (!g_bBlockJustSwitched && timed.size() < kEmptyFrameMedianFrames) timed.push_back(dFrame);
  g_bBlockJustSwitched = false;
  if (++g_uBlockFrames >= kHiddenMeshBlockFrames) {
    g_uBlockFrames = 0;
    g_bBlockHidden = !g_bBlockHidden;
    g_bBlockJustSwitched = true;
    if (!g_bBlockHidden) ZarnsHideGeneratedMeshes(false);
  }
  // New instances (a shot's payload, its giblets) are hidden as they come.
  if (g_bBlockHidden)
    g_EmptyFrames.dMeshesHidden = std::max(g_EmptyFrames.dMeshesHidden, ZarnsHideGeneratedMeshes());
  if (g_FrameSeconds.size() < kEmptyFrameMedianFrames || g_EmptyFrameSeconds.size() < kEmptyFrameMedianFrames)
    return false;
  g_EmptyFrames.dFrameMedianSeconds = ZarnsMedian(g_FrameSeconds);
  g_EmptyFrames.dEmptyMedianSeconds = ZarnsMedian(g_EmptyFrameSeconds);
  return true;
}

// The build's data folder: QEB_DATA_DIR, else "data" of the build this
// program belongs to (<build>/bench/shell/<program>).
std::filesystem::path ZarnsBuildFolder() {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  return self.parent_path().parent_path().parent_path();
}
std::string ZarnsMatchDataFolder() {
  if (const char* pszData = std::getenv("QEB_DATA_DIR"); pszData != nullptr && *pszData != '\0')
    return pszData;
  return (ZarnsBuildFolder() / "data").string();
}

// A copy of the build's data folder in the temp folder (into its "data"
// folder when given one), named for its use and this process and removed
// with this object. With hard links, a file of the copy the run changes is
// written afresh: Write cuts its link to the build's file first.
class ZarnsScratchCopy {
 public:
  ZarnsScratchCopy(const char* pszName, bool bHardLinks, const char* pszFolder = "")
      : m_Root(std::filesystem::temp_directory_path() /
               (std::string("zarns_bench_") + pszName + "_" + std::to_string(::getpid()))),
        m_Data(*pszFolder != '\0' ? m_Root / pszFolder : m_Root) {
    std::error_code error;
    std::filesystem::remove_all(m_Root, error);
    std::filesystem::create_directories(m_Root, error);
    std::filesystem::copy(ZarnsMatchDataFolder(), m_Data,
                          bHardLinks ? std::filesystem::copy_options::recursive |
                                           std::filesystem::copy_options::create_hard_links
                                     : std::filesystem::copy_options::recursive,
                          error);
    m_bCopied = !error;
    // Its new players answered the first-time question of the pad layout
    // long ago, as the program tests' are: the question would stand over
    // the home and the lobby the benchmarks time and drive.
    if (m_bCopied) shelltest::MarkLayoutQuestionAnswered(m_Data);
  }
  ~ZarnsScratchCopy() {
    std::error_code error;
    std::filesystem::remove_all(m_Root, error);
  }
  ZarnsScratchCopy(const ZarnsScratchCopy&) = delete;
  ZarnsScratchCopy& operator=(const ZarnsScratchCopy&) = delete;
  bool IsCopied() const { return m_bCopied; }
  const std::filesystem::path& Root() const { return m_Root; }
  const std::filesystem::path& Data() const { return m_Data; }

  // A file of the copy replaced.
  void Write(const char* pszName, const std::string& strBytes) const {
    const std::filesystem::path path = m_Data / pszName;
    std::error_code error;
    std::filesystem::remove(path, error);
    std::ofstream(path, std::ios::binary) << strBytes;
  }
  // A file of the copy with each pair's first text replaced by its second;
  // false, and the file as it was, when one of them is not in it.
  bool Replace(const char* pszName, std::initializer_list<std::pair<const char*, const char*>> edits) const {
    std::ifstream in(m_Data / pszName, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    in.close();
    std::string strText = text.str();
    for (const auto& [pszFrom, pszTo] : edits) {
      const size_t uAt = strText.find(pszFrom);
      if (uAt == std::string::npos) return false;
      strText.replace(uAt, std::strlen(pszFrom), pszTo);
    }
    Write(pszName, strText);
    return true;
  }

 private:
  std::filesystem::path m_Root;
  std::filesystem::path m_Data;
  bool m_bCopied = false;
};

// A copy of the build's data folder whose first match is the guarded level,
// baked again (ZARNS_BAKEDWORLD, else the build's own baker); removed with
// this object.
class ZarnsGuardedLevelData {
 public:
  ZarnsGuardedLevelData() : m_Copy("guarded", false) {
    if (!m_Copy.IsCopied()) return;
    if (std::getenv("ZARNS_BAKEDWORLD") == nullptr)
      ::setenv("ZARNS_BAKEDWORLD", (ZarnsBuildFolder() / "tools" / "bakedworld" / "zarns_bakedworld").c_str(),
               1);
    m_bReady = shelltest::EditFirstMatchAndRebake(m_Copy.Data(), &guardedtank::GuardTheTank);
  }
  bool IsReady() const { return m_bReady; }
  std::string GetRoot() const { return m_Copy.Data().string(); }

 private:
  ZarnsScratchCopy m_Copy;
  bool m_bReady = false;
};

// In the child, before the program starts: its log goes nowhere (only the
// figures come back through the pipe), it draws with Mesa's software
// rasteriser, as the targets are set for, whatever GPU the machine has, off
// screen or on the X display given, and plays the build's data folder.
void ZarnsChildSetUp(const int (&aPipe)[2], const std::string& strData, const char* pszDisplay) {
  ::close(aPipe[0]);
  std::freopen("/dev/null", "w", stdout);
  std::freopen("/dev/null", "w", stderr);
  ::unsetenv("WAYLAND_DISPLAY");
  if (pszDisplay != nullptr)
    ::setenv("DISPLAY", pszDisplay, 1);
  else
    ::unsetenv("DISPLAY");
  ::setenv("QT_QPA_PLATFORM", pszDisplay != nullptr ? "xcb" : "offscreen", 1);
  ::setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
  ::setenv("GALLIUM_DRIVER", "llvmpipe", 1);
  ::setenv("ZARNS_DATA_ROOT", strData.c_str(), 1);
}

// In the parent: the figures the child writes to the pipe at its end, once
// it has ended; false when it wrote no whole block.
template <class Figures>
bool ZarnsChildFigures(const int (&aPipe)[2], pid_t pid, Figures& rFigures) {
  ::close(aPipe[1]);
  const ssize_t iRead = pid > 0 ? ::read(aPipe[0], &rFigures, sizeof(rFigures)) : -1;
  ::close(aPipe[0]);
  int iStatus = 0;
  if (pid > 0) ::waitpid(pid, &iStatus, 0);
  return iRead == static_cast<ssize_t>(sizeof(rFigures));
}

// Runs the program (the arguments after its name) in a child process on the
// data folder, in the X server's display (null: off screen), with the quit
// query and, before the program starts, the child's own set-up; the child
// hands back the figures its probe filled (rChild, with the program's exit
// code) through a pipe into rOut. False when no whole block came back.
template <class Figures>
bool ZarnsRunChild(const std::string& strData, const char* pszDisplay, QtShell_App::QuitQuery pfnQuit,
                   std::vector<std::string> args, Figures& rChild, Figures& rOut,
                   const std::function<void()>& pfnChildSetUp = nullptr) {
  int aPipe[2];
  if (::pipe(aPipe) != 0) return false;
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ZarnsChildSetUp(aPipe, strData, pszDisplay);
    if (pfnChildSetUp) pfnChildSetUp();
    QtShell_App::SetQuitQuery(pfnQuit);
    args.insert(args.begin(), "zarns");
    std::vector<char*> argv;
    for (std::string& strArg : args) argv.push_back(strArg.data());
    argv.push_back(nullptr);
    rChild.iExitCode = QtShell_Main(static_cast<int>(args.size()), argv.data());
    [[maybe_unused]] const ssize_t iWritten = ::write(aPipe[1], &rChild, sizeof(rChild));
    ::_exit(0);
  }
  return ZarnsChildFigures(aPipe, pid, rOut);
}

// Plays the match in a child process; false when the child failed.
// How the run draws: the headless default, nothing, or every frame.
enum class ZarnsMatchDrawing : int32_t {
  kHeadless = 0,
  kNoRender = 1,
  kEveryFrame = 2,
  kNoRenderTickSums = 3,
  kPictures = 4
};

bool ZarnsMatchRun(uint32_t uThreads, ZarnsMatchDrawing eDrawing, ZarnsMatchFigures& rFigures,
                   std::string& strWhy, const std::string& strDataFolder = {}) {
  const std::string strData = strDataFolder.empty() ? ZarnsMatchDataFolder() : strDataFolder;
  const std::filesystem::path tickSums = std::filesystem::temp_directory_path() /
                                         ("zarns_bench_ticksums_" + std::to_string(::getpid()) + ".txt");
  const std::filesystem::path pictures =
      std::filesystem::temp_directory_path() / ("zarns_bench_pictures_" + std::to_string(::getpid()));
  std::vector<std::string> args;
  if (eDrawing == ZarnsMatchDrawing::kPictures)
    args = {"/W:1280", "/H:720", "/SCREENSHOTTICKS:600,1800,3000", "/DRAWNBEFORESHOTS:2",
            "/UNDRAWNAFTERSHOTS"};
  if (eDrawing == ZarnsMatchDrawing::kNoRender || eDrawing == ZarnsMatchDrawing::kNoRenderTickSums)
    args.push_back("/NORENDER");
  if (eDrawing == ZarnsMatchDrawing::kEveryFrame) args.push_back("/DRAWHEADLESS");
  if (eDrawing == ZarnsMatchDrawing::kNoRenderTickSums) args.push_back("/TICKSUMS:" + tickSums.string());
  ZarnsMatchFigures figures;
  const bool bRead = ZarnsRunChild(strData, nullptr, &ZarnsMatchProbe, args, g_Figures, figures, [&] {
    ::setenv("ZARNS_JOB_THREADS", std::to_string(uThreads).c_str(), 1);
    if (eDrawing == ZarnsMatchDrawing::kPictures) ::setenv("XDG_DATA_HOME", pictures.c_str(), 1);
    if (eDrawing == ZarnsMatchDrawing::kEveryFrame) g_uTickLimit = kEveryFrameTicks;
    if (eDrawing == ZarnsMatchDrawing::kNoRenderTickSums) TickSums::SetTimed(true);
    g_Start = Clock::now();
  });
  std::error_code removeError;
  std::filesystem::remove(tickSums, removeError);
  std::filesystem::remove_all(pictures, removeError);
  if (!bRead || figures.iExitCode != 0 || figures.dMatchTicks <= 0.0) {
    strWhy = "the match did not run to its end on " + strData;
    return false;
  }
  rFigures = figures;
  return true;
}

// Plays the match's first frames in a window of the X server's display in a
// child process; false when the child failed.
bool ZarnsWindowedRun(const std::string& strDisplay, ZarnsFrameFigures& rFigures, std::string& strWhy,
                      ZarnsHidden eHidden = ZarnsHidden::kNothing, const std::string& strDataFolder = {},
                      uint32_t uTimedFromTick = 0) {
  const std::string strData = strDataFolder.empty() ? ZarnsMatchDataFolder() : strDataFolder;
  ZarnsFrameFigures figures;
  const bool bRead = ZarnsRunChild(strData, strDisplay.c_str(), &ZarnsFrameProbe,
                                   {"/W:1280", "/H:720", "/WIN"}, g_Frames, figures, [&] {
                                     g_eHidden = eHidden;
                                     g_uTimedFromTick = uTimedFromTick;
                                   });
  if (!bRead || figures.iExitCode != 0 || figures.dFrames <= 0.0) {
    strWhy = "the windowed match drew no timed frame on " + strData;
    return false;
  }
  rFigures = figures;
  return true;
}

// The off-screen frames and the empty ones in a child process; false when
// the child failed.
bool ZarnsEmptyFrameRun(ZarnsEmptyFrameFigures& rFigures, std::string& strWhy, bool bHideMeshes = false) {
  const std::string strData = ZarnsMatchDataFolder();
  ZarnsEmptyFrameFigures figures;
  const bool bRead =
      ZarnsRunChild(strData, nullptr, bHideMeshes ? &ZarnsHiddenMeshFrameProbe : &ZarnsEmptyFrameProbe,
                    {"/W:1280", "/H:720", "/DRAWHEADLESS", "/FIXEDSTEP"}, g_EmptyFrames, figures);
  if (!bRead || figures.iExitCode != 0 || figures.dEmptyMedianSeconds <= 0.0) {
    strWhy = "the off-screen match timed no frame on " + strData;
    return false;
  }
  rFigures = figures;
  return true;
}

// A copy of the build's data folder (hard links; the files it changes are
// written afresh) that starts as a player starts the program: "?UIMode"
// "NORMAL", no "?AutoExec", the lobby's landscapes grown from the farm's
// seed text, on fixed steps with the placement seed fixed, driven by the
// key script given; its user folder beside it, empty at first. Removed
// with this object.
class ZarnsNormalStartData {
 public:
  explicit ZarnsNormalStartData(const std::string& strKeys) : m_Copy("front_end", true, "data") {
    if (!m_Copy.IsCopied() ||
        !m_Copy.Replace("Scripts/GameOptions.txt",
                        {{"AutoExec = true;", "AutoExec = false;"},
                         {"UIMode = \"DEVELOPER\";", "UIMode = \"NORMAL\";"},
                         {"AutoBakeWorld = false;", "AutoBakeWorld = false; UserSeed = \"4294968073\";"}}))
      return;
    const std::filesystem::path keys = m_Copy.Data() / "keys.txt";
    m_Copy.Write("keys.txt", strKeys);
    m_Copy.Write("Default.cfg",
                 "/RUNMODE:GAME_ONLY /FIXEDSTEP /PLACEMENTSEED:961 /KEYSCRIPT:" + keys.string() + "\n");
    m_bReady = true;
  }
  bool IsReady() const { return m_bReady; }
  std::string GetData() const { return m_Copy.Data().string(); }
  std::string GetUser() const { return (m_Copy.Root() / "user").string(); }

 private:
  ZarnsScratchCopy m_Copy;
  bool m_bReady = false;
};

// The front end's road as its program test takes it, read from the source
// tree; empty when it cannot be read.
std::string ZarnsRoadScript() {
  std::ifstream in(test_support::SourceDataFolder() + "/../tests/shell/scripts/FrontEndRoad.txt",
                   std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// In the child: the program keeps to the first two processors it may use.
void ZarnsKeepToTwoCores() {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (::sched_getaffinity(0, sizeof(allowed), &allowed) != 0) return;
  cpu_set_t two;
  CPU_ZERO(&two);
  for (int i = 0, iTaken = 0; i < CPU_SETSIZE && iTaken < 2; ++i)
    if (CPU_ISSET(i, &allowed)) {
      CPU_SET(i, &two);
      ++iTaken;
    }
  ::sched_setaffinity(0, sizeof(two), &two);
}

// The frames a normal start driven by the keys given draws in a 1280 x 720
// window, timed by the probe (what names them in a refusal).
void ZarnsTimeNormalStartFrames(benchmark::State& state, const char* pszKeys, QtShell_App::QuitQuery pfnProbe,
                                const char* pszWhat) {
  test_support::XvfbServer server("1280x720x24");
  if (!server.IsRunning()) {
    state.SkipWithError("no X server could be started (/usr/bin/Xvfb)");
    return;
  }
  const ZarnsNormalStartData data(pszKeys);
  if (!data.IsReady()) {
    state.SkipWithError("the normal start could not be set up in a copy of the data folder");
    return;
  }
  ZarnsFrameFigures figures;
  for (auto _ : state) {
    const bool bRead =
        ZarnsRunChild(data.GetData(), server.GetDisplay().c_str(), pfnProbe, {"/W:1280", "/H:720", "/WIN"},
                      g_Frames, figures, [&] { ::setenv("XDG_DATA_HOME", data.GetUser().c_str(), 1); });
    if (!bRead || figures.iExitCode != 0 || figures.dFrames <= 0.0) {
      state.SkipWithError((std::string(pszWhat) + " drew no timed frame").c_str());
      return;
    }
    state.SetIterationTime(figures.dFramesSeconds / figures.dFrames);
  }
  state.counters["frames"] = figures.dFrames;
  state.counters["frame_ms"] = figures.dFramesSeconds / figures.dFrames * 1e3;
  state.counters["frame_max_ms"] = figures.dMaxFrameSeconds * 1e3;
  state.counters["process_cpu_ms"] = figures.dCpuSeconds / figures.dFrames * 1e3;
  state.counters["ticks_per_s"] =
      figures.dFramesSeconds > 0.0 ? figures.dTicks / figures.dFramesSeconds : 0.0;
}

// Return at the start screen; the home follows the auto-save warning.
void BM_ZarnsFrontEndHomeFrame(benchmark::State& state) {
  ZarnsTimeNormalStartFrames(state, "clock program\n" ZARNS_START_SCREEN_PROGRAM_CLOCK_KEYS,
                             &ZarnsHomeFrameProbe, "the home");
}
BENCHMARK(BM_ZarnsFrontEndHomeFrame)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// The whole road in an 800 x 600 window on fixed steps, the program kept
// to two processors: drawn as its program test draws it (argument 0: the
// frames that run the 60 ticks up to each shot) or every frame (1).
void BM_ZarnsFrontEndRoad(benchmark::State& state) {
  test_support::XvfbServer server;
  if (!server.IsRunning()) {
    state.SkipWithError("no X server could be started (/usr/bin/Xvfb)");
    return;
  }
  const std::string strRoad = ZarnsRoadScript();
  if (strRoad.empty()) {
    state.SkipWithError("no road script (tests/shell/scripts/FrontEndRoad.txt)");
    return;
  }
  const ZarnsNormalStartData data(strRoad);
  if (!data.IsReady()) {
    state.SkipWithError("the normal start could not be set up in a copy of the data folder");
    return;
  }
  std::vector<std::string> args = {"/WIN", "/W:800", "/H:600"};
  if (state.range(0) == 0) args.insert(args.end(), {"/DRAWNBEFORESHOTS:60", "/UNDRAWNAFTERSHOTS"});
  ZarnsRoadFigures figures;
  double dWall = 0.0;
  for (auto _ : state) {
    std::error_code error;
    std::filesystem::remove_all(data.GetUser(), error);
    const Clock::time_point start = Clock::now();
    const bool bRead = ZarnsRunChild(data.GetData(), server.GetDisplay().c_str(), &ZarnsRoadProbe, args,
                                     g_Road, figures, [&] {
                                       ::setenv("XDG_DATA_HOME", data.GetUser().c_str(), 1);
                                       ::setenv("LP_NUM_THREADS", "2", 1);
                                       ZarnsKeepToTwoCores();
                                     });
    dWall = std::chrono::duration<double>(Clock::now() - start).count();
    if (!bRead || figures.iExitCode != 0 || figures.dHomeFrames <= 0.0) {
      state.SkipWithError("the road did not run to its end");
      return;
    }
    state.SetIterationTime(dWall);
  }
  state.counters["wall_s"] = dWall;
  state.counters["cpu_s"] = figures.dCpuSeconds;
  state.counters["ticks"] = figures.dTicks;
  state.counters["every_frame"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_ZarnsFrontEndRoad)
    ->ArgName("every_frame")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

void BM_ZarnsOffScreenFrameOverEmpty(benchmark::State& state) {
  ZarnsEmptyFrameFigures figures;
  for (auto _ : state) {
    std::string strWhy;
    if (!ZarnsEmptyFrameRun(figures, strWhy)) {
      state.SkipWithError(strWhy.c_str());
      return;
    }
    state.SetIterationTime(figures.dFrameMedianSeconds);
  }
  state.counters["frame_median_ms"] = 1000.0 * figures.dFrameMedianSeconds;
  state.counters["empty_median_ms"] = 1000.0 * figures.dEmptyMedianSeconds;
  state.counters["frame_over_empty"] = figures.dFrameMedianSeconds / figures.dEmptyMedianSeconds;
  state.counters["layers_off"] = figures.dLayersOff;
}
BENCHMARK(BM_ZarnsOffScreenFrameOverEmpty)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_ZarnsOffScreenFrameOverHiddenMeshes(benchmark::State& state) {
  ZarnsEmptyFrameFigures figures;
  for (auto _ : state) {
    std::string strWhy;
    if (!ZarnsEmptyFrameRun(figures, strWhy, true)) {
      state.SkipWithError(strWhy.c_str());
      return;
    }
    state.SetIterationTime(figures.dFrameMedianSeconds);
  }
  state.counters["frame_median_ms"] = 1000.0 * figures.dFrameMedianSeconds;
  state.counters["hidden_median_ms"] = 1000.0 * figures.dEmptyMedianSeconds;
  state.counters["frame_over_hidden"] = figures.dFrameMedianSeconds / figures.dEmptyMedianSeconds;
  state.counters["meshes_hidden"] = figures.dMeshesHidden;
}
BENCHMARK(BM_ZarnsOffScreenFrameOverHiddenMeshes)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// The windowed frames of the match the data folder plays (empty: the
// build's), timed from the given match tick (0: after the warm-up frames).
void ZarnsTimeWindowedFrames(benchmark::State& state, const std::string& strData, uint32_t uTimedFromTick) {
  test_support::XvfbServer server("1280x720x24");
  if (!server.IsRunning()) {
    state.SkipWithError("no X server could be started (/usr/bin/Xvfb)");
    return;
  }
  double dFrames = 0.0, dWall = 0.0, dCpu = 0.0, dMax = 0.0, dTicks = 0.0;
  for (auto _ : state) {
    ZarnsFrameFigures figures;
    std::string strWhy;
    if (!ZarnsWindowedRun(server.GetDisplay(), figures, strWhy, ZarnsHidden::kNothing, strData,
                          uTimedFromTick)) {
      state.SkipWithError(strWhy.c_str());
      return;
    }
    state.SetIterationTime(figures.dFramesSeconds / figures.dFrames);
    dFrames += figures.dFrames;
    dWall += figures.dFramesSeconds;
    dCpu += figures.dCpuSeconds;
    dTicks += figures.dTicks;
    dMax = std::max(dMax, figures.dMaxFrameSeconds);
  }
  state.counters["frames"] = dFrames / static_cast<double>(state.iterations());
  state.counters["frame_ms"] = dFrames > 0.0 ? dWall / dFrames * 1e3 : 0.0;
  state.counters["frame_max_ms"] = dMax * 1e3;
  state.counters["process_cpu_ms"] = dFrames > 0.0 ? dCpu / dFrames * 1e3 : 0.0;
  state.counters["ticks_per_s"] = dWall > 0.0 ? dTicks / dWall : 0.0;
}

void BM_ZarnsWindowedFrame(benchmark::State& state) { ZarnsTimeWindowedFrames(state, {}, 0); }
BENCHMARK(BM_ZarnsWindowedFrame)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_ZarnsWindowedFrameGuardedLevel(benchmark::State& state) {
  const ZarnsGuardedLevelData data;
  if (!data.IsReady()) {
    state.SkipWithError("the guarded level could not be baked into a copy of the data folder");
    return;
  }
  ZarnsTimeWindowedFrames(state, data.GetRoot(), kGuardedTimedFromTick);
}
BENCHMARK(BM_ZarnsWindowedFrameGuardedLevel)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// The windowed frames drawn and with what is given hidden, two runs of each
// taken in turn; their figures as the counters.
void ZarnsTimeDrawnAgainstHidden(benchmark::State& state, ZarnsHidden eHidden) {
  test_support::XvfbServer server("1280x720x24");
  if (!server.IsRunning()) {
    state.SkipWithError("no X server could be started (/usr/bin/Xvfb)");
    return;
  }
  double adFrames[2] = {}, adWall[2] = {}, adCpu[2] = {}, adTicks[2] = {}, dCreatures = 0.0, dMeshes = 0.0,
         dLooked = 0.0, dKept = 0.0;
  for (auto _ : state) {
    for (int iRound = 0; iRound < 4; ++iRound) {
      const int iHidden = iRound % 2;
      ZarnsFrameFigures figures;
      std::string strWhy;
      if (!ZarnsWindowedRun(server.GetDisplay(), figures, strWhy,
                            iHidden != 0 ? eHidden : ZarnsHidden::kNothing)) {
        state.SkipWithError(strWhy.c_str());
        return;
      }
      adFrames[iHidden] += figures.dFrames;
      adWall[iHidden] += figures.dFramesSeconds;
      adCpu[iHidden] += figures.dCpuSeconds;
      adTicks[iHidden] += figures.dTicks;
      dCreatures = std::max(dCreatures, figures.dCreatures);
      dMeshes = std::max(dMeshes, figures.dMeshes);
      dLooked += figures.dMeshesLooked;
      dKept += figures.dMeshesKeptHidden;
    }
    state.SetIterationTime(adFrames[0] > 0.0 ? adWall[0] / adFrames[0] : 0.0);
  }
  const double dDrawn = adFrames[0] > 0.0 ? adWall[0] / adFrames[0] * 1e3 : 0.0;
  const double dHidden = adFrames[1] > 0.0 ? adWall[1] / adFrames[1] * 1e3 : 0.0;
  state.counters["frame_ms_drawn"] = dDrawn;
  state.counters["frame_ms_hidden"] = dHidden;
  state.counters["drawn_over_hidden"] = dHidden > 0.0 ? dDrawn / dHidden : 0.0;
  const double dCpuDrawn = adFrames[0] > 0.0 ? adCpu[0] / adFrames[0] * 1e3 : 0.0;
  const double dCpuHidden = adFrames[1] > 0.0 ? adCpu[1] / adFrames[1] * 1e3 : 0.0;
  state.counters["cpu_ms_drawn"] = dCpuDrawn;
  state.counters["cpu_ms_hidden"] = dCpuHidden;
  state.counters["cpu_drawn_over_hidden"] = dCpuHidden > 0.0 ? dCpuDrawn / dCpuHidden : 0.0;
  state.counters["ticks_per_s_drawn"] = adWall[0] > 0.0 ? adTicks[0] / adWall[0] : 0.0;
  state.counters["ticks_per_s_hidden"] = adWall[1] > 0.0 ? adTicks[1] / adWall[1] : 0.0;
  state.counters["creatures"] = dCreatures;
  if (eHidden == ZarnsHidden::kGeneratedMeshes) {
    state.counters["meshes_hidden"] = dMeshes;
    state.counters["kept_hidden"] = dLooked > 0.0 ? dKept / dLooked : 0.0;
  }
}

void BM_ZarnsWindowedFrameCreatures(benchmark::State& state) {
  ZarnsTimeDrawnAgainstHidden(state, ZarnsHidden::kCreatures);
}
BENCHMARK(BM_ZarnsWindowedFrameCreatures)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_ZarnsWindowedFrameGeneratedMeshes(benchmark::State& state) {
  ZarnsTimeDrawnAgainstHidden(state, ZarnsHidden::kGeneratedMeshes);
}
BENCHMARK(BM_ZarnsWindowedFrameGeneratedMeshes)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// Plays the headless matches of a benchmark's iterations, each timed over
// its match, and gives their figures as its counters (tests/shell's data
// folder by default).
void TimeHeadlessMatches(benchmark::State& state, uint32_t uThreads, ZarnsMatchDrawing eDrawing,
                         const std::string& strData = {}) {
  double dSimulated = 0.0, dWall = 0.0, dCpu = 0.0, dFirstTick = 0.0, dTickSums = 0.0, dTickSumsTicks = 0.0;
  for (auto _ : state) {
    ZarnsMatchFigures figures;
    std::string strWhy;
    if (!ZarnsMatchRun(uThreads, eDrawing, figures, strWhy, strData)) {
      state.SkipWithError(strWhy.c_str());
      return;
    }
    state.SetIterationTime(figures.dMatchWallSeconds);
    dSimulated += figures.dMatchTicks / 60.0;
    dWall += figures.dMatchWallSeconds;
    dCpu += figures.dMatchCpuSeconds;
    dFirstTick += figures.dFirstTickSeconds;
    dTickSums += figures.dTickSumsSeconds;
    dTickSumsTicks += figures.dTickSumsTicks;
  }
  const double dRuns = static_cast<double>(state.iterations());
  state.counters["job_threads"] = uThreads;
  state.counters["simulated_s"] = dSimulated / dRuns;
  state.counters["match_wall_s"] = dWall / dRuns;
  state.counters["match_cpu_s"] = dCpu / dRuns;
  state.counters["sim_s_per_wall_s"] = dWall > 0.0 ? dSimulated / dWall : 0.0;
  state.counters["sim_s_per_cpu_s"] = dCpu > 0.0 ? dSimulated / dCpu : 0.0;
  state.counters["start_to_first_tick_s"] = dFirstTick / dRuns;
  if (dTickSumsTicks > 0.0) state.counters["ticksums_us_per_tick"] = dTickSums / dTickSumsTicks * 1e6;
}

void BM_ZarnsHeadlessMatch(benchmark::State& state) {
  TimeHeadlessMatches(state, static_cast<uint32_t>(state.range(0)),
                      static_cast<ZarnsMatchDrawing>(state.range(1)));
  state.counters["drawing"] = static_cast<double>(state.range(1));
}
// The headless default and "/NORENDER" one after the other for each pool
// size, so that the two stand side by side under the same load (on one
// thread with the checksums' run beside them); every frame drawn, over the
// match's first minute, for the full pool; the pictures' run, for the full
// pool.
BENCHMARK(BM_ZarnsHeadlessMatch)
    ->ArgNames({"threads", "drawing"})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Args({1, 3})
    ->Args({static_cast<int64_t>(std::max(2u, std::thread::hardware_concurrency())), 0})
    ->Args({static_cast<int64_t>(std::max(2u, std::thread::hardware_concurrency())), 1})
    ->Args({static_cast<int64_t>(std::max(2u, std::thread::hardware_concurrency())), 2})
    ->Args({static_cast<int64_t>(std::max(2u, std::thread::hardware_concurrency())), 4})
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

// A copy of the build's data folder (hard links; the options file written
// afresh) whose first match is the shipped island, baked by the game as it
// loads ("AutoBakeWorld"): the world the editor's round trip opens, edits and
// plays. Removed with this object.
class ZarnsIslandData {
 public:
  ZarnsIslandData() : m_Copy("island", true) {
    m_bReady = m_Copy.IsCopied() &&
               m_Copy.Replace("Scripts/GameOptions.txt",
                              {{"AutoLoadLevel = \"FirstWorld\";", "AutoLoadLevel = \"IslandWorld\";"},
                               {"AutoBakeWorld = false;", "AutoBakeWorld = true;"}});
  }
  bool IsReady() const { return m_bReady; }
  std::string GetData() const { return m_Copy.Data().string(); }

 private:
  ZarnsScratchCopy m_Copy;
  bool m_bReady = false;
};

// The editor round trip's match: the island baked at load, played headless
// to its winner as that session's runs play it, with every hardware thread
// in the job pool and again on two (the session's target machine). Its pace
// is "sim_s_per_wall_s" over the match (the target is at least 20), and
// "start_to_first_tick_s" holds the world's bake at load.
void BM_ZarnsIslandMatchBakedAtLoad(benchmark::State& state) {
  ZarnsIslandData data;
  if (!data.IsReady()) {
    state.SkipWithError("the island's data folder could not be made");
    return;
  }
  TimeHeadlessMatches(state, static_cast<uint32_t>(state.range(0)), ZarnsMatchDrawing::kHeadless,
                      data.GetData());
}
BENCHMARK(BM_ZarnsIslandMatchBakedAtLoad)
    ->ArgName("threads")
    ->Arg(2)
    ->Arg(static_cast<int64_t>(std::max(2u, std::thread::hardware_concurrency())))
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

// The keyboard's person and a pad's reach a local match by keys, as the
// local match's program tests do; nobody plays the turns after: the HUD
// shows each hot seat, turn clock and team bar.
constexpr const char* kLocalMatchLobbyKeys = shelltest::kPadTeamLobbyKeys;

// A local match of two people in a 1280 x 720 window, reached from the
// lobby as a player reaches it (a copy of the build's data folder started
// as a player starts it, the placement seed fixed): its frames once the
// match is on, after kWindowWarmUpFrames, timed as the windowed match's
// ("frame_ms", the target is at most 33 ms; "frame_max_ms",
// "process_cpu_ms", "ticks_per_s").
void BM_ZarnsLocalMatchWindowedFrame(benchmark::State& state) {
  ZarnsTimeNormalStartFrames(state, kLocalMatchLobbyKeys, &ZarnsFrameProbe, "the local match");
}
BENCHMARK(BM_ZarnsLocalMatchWindowedFrame)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// The local match's program test end to end (ZarnsLocalMatchClickTest:
// its two window runs, the playback and the headless twin) as CI runs it,
// the test program and every process it starts kept to two processors:
// "wall_s" (the target is at most five minutes) and the test's exit code
// "exit" (0: passed; a skipped case is refused). The test program is ZARNS_TEST_SHELL (the test
// tree's, whose environment, as its test runner gives it, the bench is
// run in); the bench skips without it.
void BM_ZarnsLocalMatchEndToEnd(benchmark::State& state) {
  const char* pszTests = std::getenv("ZARNS_TEST_SHELL");
  if (pszTests == nullptr || *pszTests == '\0' || !std::filesystem::exists(pszTests)) {
    state.SkipWithError("no test program (set ZARNS_TEST_SHELL to the test tree's tests/shell/test_shell)");
    return;
  }
  // The test program's report: a case skipped (no X server, no virtual
  // pad) is no measure of the test.
  const std::filesystem::path report = std::filesystem::temp_directory_path() /
                                       ("zarns_bench_local_match_" + std::to_string(::getpid()) + ".json");
  const std::string strReportFlag = "--gtest_output=json:" + report.string();
  double dWall = 0.0;
  int iExit = -1;
  for (auto _ : state) {
    std::fflush(nullptr);
    const Clock::time_point start = Clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
      ZarnsKeepToTwoCores();
      ::setenv("LP_NUM_THREADS", "2", 1);
      ::unsetenv("GTEST_TOTAL_SHARDS");
      ::unsetenv("GTEST_SHARD_INDEX");
      ::unsetenv("GTEST_FILTER");
      ::execl(pszTests, pszTests, "--gtest_filter=ZarnsLocalMatchClickTest.*", "--gtest_brief=1",
              strReportFlag.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    int iStatus = 0;
    if (pid < 0 || ::waitpid(pid, &iStatus, 0) != pid) {
      state.SkipWithError("the test program could not be run");
      return;
    }
    dWall = std::chrono::duration<double>(Clock::now() - start).count();
    iExit = WIFEXITED(iStatus) ? WEXITSTATUS(iStatus) : 128 + WTERMSIG(iStatus);
    std::ifstream in(report);
    std::stringstream text;
    text << in.rdbuf();
    in.close();
    std::error_code error;
    std::filesystem::remove(report, error);
    if (iExit != 0 || text.str().find("ZarnsLocalMatchClickTest") == std::string::npos ||
        text.str().find("\"SKIPPED\"") != std::string::npos) {
      state.SkipWithError("the local match's program test failed, was skipped or did not report");
      return;
    }
    state.SetIterationTime(dWall);
  }
  state.counters["wall_s"] = dWall;
  state.counters["exit"] = iExit;
}
BENCHMARK(BM_ZarnsLocalMatchEndToEnd)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
