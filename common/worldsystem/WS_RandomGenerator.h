// The random generator: grows whole landscapes from the random-start nodes
// of a level (or seed template) and a seed. From each start node it grows
// chains of random-group pieces, joining each new piece to the last one at
// matching branch and placement markers and refusing pieces that meet
// exclusion zones; then it fills the dressing and decal markers. Every
// random decision reads the shared random table, filled from the world's
// seed right before each generation, so the same seed, theme, settings and
// level give the same landscape on every machine.
//
// In the game (runtime mode) its two long jobs, preloading every theme's
// random groups and generating a world, each run as one run of its worker
// thread "XTThread_Generic"; in the editor modes they run on the caller's
// thread. The main thread drives the states once a frame (Update) and
// issues the requests. The hand-over is the state, an atomic: the main
// thread sets 3 or 5 before it starts the worker and touches nothing the
// worker uses until the worker has set 1 as its last action.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "common/worldsystem/WSRM_String.h"
#include "common/worldsystem/WS_RandomResourceManager.h"
#include "qeb/xbase/XTThread.h"

class WS_SceneGraph;
class WS_SGNodeBase;
class WS_SGNodeRandomStart;
class WS_SGNodePrefabRandom;
class WS_SGNodeDressing;
class WS_SGNodeDecal;

struct WS_RandomGenSettings {
  // Prefab-building pieces are allowed (kept in a 32-bit word).
  uint32_t m_bBuildings = 1;
  // The largest map size generated: 0 small, 1 medium, 2 large.
  int32_t m_eRandomMapSize = 2;
};

class WS_RandomGenerator : public XTThread {
 public:
  enum State : uint8_t {
    WS_RG_LOADING_THEME = 0,
    WS_RG_IDLE = 1,
    WS_RG_UNINITIALISED = 2,
    WS_RG_PRELOADING = 3,
    WS_RG_GENERATE_REQUESTED = 4,
    WS_RG_GENERATING = 5,
    WS_RG_CLEAR_REQUESTED = 6,
    WS_RG_CLEAR_THEN_GENERATE = 7,
    WS_RG_UNLOAD_THEME = 8,
  };
  // Render priorities of generated nodes.
  static constexpr int32_t kFirstOriginPriority = 3;
  static constexpr int32_t kMaxChainPriority = 17;
  static constexpr int32_t kDecalPriority = 18;
  static constexpr int32_t kDressingPriority = 19;
  static constexpr int32_t kBuildingPriority = 20;
  // Tries of one piece and of one join.
  static constexpr int32_t kNodeAttempts = 5;
  static constexpr int32_t kNodeRepeats = 20;
  static constexpr int32_t kPlacementTries = 4;
  static constexpr int32_t kPlacementRepeats = 20;

  WS_RandomGenerator();
  // Waits for a run of the worker that is still going, then resets.
  ~WS_RandomGenerator() override;

  // The world system's generator (the world system is made on first use).
  static WS_RandomGenerator* GetInstance();

  // Once: state 3 and the preload of every theme's random groups (on the
  // worker in the runtime mode).
  void Initialise();
  // Only in state 1: 8 when another theme is loaded, else 0; the theme's
  // textures are queued (finished at once in the editor modes, state 1).
  // Before the first initialisation the preload starts instead and the
  // theme follows through ApplyRequestedTheme once the state is 1.
  void SetTheme(const char* pszTheme);
  // A theme asked for while the generator was not ready is set now; true
  // when it was.
  bool ApplyRequestedTheme();
  // The world information's seed; -1 stores instead a draw of the logical
  // random generator modulo 32,767 (made as a logical update).
  void SetSeed(int32_t iSeed);
  // Only with a theme and in state 1: 4, or 7 when asked to clear first
  // and pieces are placed.
  void RequestGeneration(WS_SceneGraph* pGraph, const WS_RandomGenSettings& settings, bool bClearFirst);
  // Only in state 1: 6, the clear itself in the next Update.
  void RequestClear(WS_SceneGraph* pGraph);
  void UnloadTheme();
  void ReleaseThemeResources();
  void Reset();
  void ClearGenerated();
  // The world asked for since the last hand-over (the theme's name of the
  // last generation requested; empty when none waits).
  const WSRM_String& GetPendingWorld() const { return m_PendingWorld; }
  bool HasPendingWorld() const { return !m_PendingWorld.IsEmpty(); }
  // Hands the pending world's name to the resource manager and empties it
  // (nothing is handed over while none waits).
  void ClearPendingWorld();
  // The per-frame step on the main thread.
  void Update();

  // XTThread.
  void Run(void* pData) override;
  void OnExit() override;
  // Waits until a started run of the worker has ended.
  void WaitForRun();
  // Whether a job (the preload, a generation) runs on the worker now.
  bool IsWorkerRunning() const { return m_bRunning.load(std::memory_order_acquire); }
  // Whether a generation, once started on the worker, is waited for before
  // the step that started it returns (the process's repeatable frames: the
  // world is then grown within the frame that asked for it, however busy
  // the machine, instead of in whichever frame first sees the worker done).
  static void SetGenerationsAwaited(bool bAwaited) { s_bGenerationsAwaited.store(bAwaited); }
  static bool AreGenerationsAwaited() { return s_bGenerationsAwaited.load(); }
  // The longest a generation is waited for so; past it the frames go on
  // and see it end whenever it does.
  static constexpr uint64_t kGenerationAwaitMs = 120000;

  uint8_t GetState() const { return m_eState.load(std::memory_order_acquire); }
  bool IsIdle() const {
    const uint8_t uState = GetState();
    return uState == WS_RG_IDLE || uState == WS_RG_UNINITIALISED;
  }
  const WSRM_String& GetCurrentTheme() const { return m_CurrentTheme; }
  const WSRM_String& GetPreviousTheme() const { return m_PreviousTheme; }
  const WSRM_String& GetRequestedTheme() const { return m_RequestedTheme; }
  WS_RandomResourceManager& GetResourceManager() { return m_ResourceManager; }
  const WS_RandomResourceManager& GetResourceManager() const { return m_ResourceManager; }
  const WS_RandomGenSettings& GetSettings() const { return m_Settings; }
  bool IsInitialised() const { return m_bInitialised; }
  bool IsRegenerateRequested() const { return m_bRegenerateRequested; }
  void SetRegenerateRequested(bool b) { m_bRegenerateRequested = b; }
  float GetLowSortCount() const { return m_fLowSortCount; }
  float GetHighSortCount() const { return m_fHighSortCount; }
  WS_SceneGraph* GetRequestedSceneGraph() const { return m_pSceneGraph; }
  const std::vector<WS_SGNodeRandomStart*>& GetProcessedStartNodes() const { return m_ProcessedStartNodes; }
  // Generations finished since construction.
  uint32_t GetGenerationCount() const { return m_uGenerations.load(std::memory_order_acquire); }
  // What the last generation tried: pieces handed out to be joined (placed
  // or given back) and placements checked against the exclusion zones.
  struct Stats {
    uint32_t uPiecesTried = 0;
    uint32_t uPlacementsTested = 0;
  };
  const Stats& GetStats() const { return m_Stats; }

  // The steps of a generation, open for the tests.
  void PreloadRandomGroups(const char* pszTheme);
  void GenerateWorld(WS_SceneGraph* pGraph);
  void ProcessStartNode(WS_SGNodeRandomStart* pStart);
  WS_SGNodePrefabRandom* ProcessChain(const struct WS_RandomChain& chain, WS_SGNodePrefabRandom* pPrevious);
  WS_SGNodePrefabRandom* GenerateNode(WS_SGNodePrefabRandom* pPrevious);
  bool ConnectNode(WS_SGNodeBase* pBranch, WS_SGNodePrefabRandom* pNode, WS_SGNodePrefabRandom* pPrevious,
                   const float afDirection[2]);
  bool PlaceOrigin(WS_SGNodePrefabRandom* pNode);
  bool ConnectBranch(WS_SGNodeBase* pBranch, WS_SGNodePrefabRandom* pPrevious, WS_SGNodePrefabRandom* pNode,
                     const float afDirection[2]);
  void AssignSortKeys(WS_SGNodeBase* pNode, float& fCounter);
  void ResolveDressing(WS_SGNodeDressing* pDressing);
  void ResolveDecal(WS_SGNodeDecal* pDecal);
  // FNV-1a of the graph's tree, node by node in walk order: name, type,
  // index, final position, angle, render priority and, for a random piece,
  // the shown variant's resource id. Two generations that grew the same
  // landscape answer the same value.
  static uint32_t TreeChecksum(WS_SceneGraph& graph);
  // The random turn of a piece allowed m degrees: (n mod 2m) - m.
  static int32_t RandomRotation(uint32_t uDraw, int32_t iMaxDegrees);

 private:
  void SetState(uint8_t uState) { m_eState.store(uState, std::memory_order_release); }
  // Runs the job now in the editor modes, else as a new run of the worker.
  void StartJob();
  void ClearStep();
  bool IsEditorMode() const;
  void UpdateLevel();

  WS_SceneGraph* m_pSceneGraph = nullptr;
  WS_SceneGraph* m_pPendingSceneGraph = nullptr;
  WS_RandomResourceManager m_ResourceManager;
  std::vector<WS_SGNodeRandomStart*> m_ProcessedStartNodes;
  std::atomic<uint8_t> m_eState{WS_RG_UNINITIALISED};
  WSRM_String m_CurrentTheme;
  WSRM_String m_PreviousTheme;
  WSRM_String m_RequestedTheme;
  // Written and read on the main thread only.
  WSRM_String m_PendingWorld;
  WS_RandomGenSettings m_Settings;
  bool m_bInitialised = false;
  bool m_bRegenerateRequested = false;
  // SetTheme started the first preload instead of loading the theme.
  bool m_bThemeDeferred = false;
  float m_fLowSortCount = 0.0f;
  float m_fHighSortCount = 0.0f;
  // A run of the worker was started and has not reached its exit.
  std::atomic<bool> m_bRunning{false};
  std::atomic<uint32_t> m_uGenerations{0};
  Stats m_Stats;
  static inline std::atomic<bool> s_bGenerationsAwaited{false};
};
