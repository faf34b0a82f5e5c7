// The world system's components whose work comes later: the silhouette
// renderer, the random generator and its previewer. The runtime scene
// graph, the baker and the destruction, collision and building managers
// have their own files, included at the end. Each
// holds the operations the world system drives every frame and answers
// idle: nothing is queued, nothing is baked or carved, no state is read
// back. The world system says so once at start-up.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/worldsystem/WS_RandomGenInfo.h"
#include "qeb/xmath/XMatrix4f.h"

class WS_SceneGraph;
class WS_RunTimeSceneGraph;

class WS_SilhouetteRenderer {
 public:
  void Reset() {}
  void Update() {}
};

class WS_RandomGeneratorPreviewer {
 public:
  bool IsTargetReady() const { return false; }
  void ResetTarget() {}
  void RenderRandomNodes(WS_SceneGraph* /*pGraph*/) {}
  bool m_bRedraw = false;
  bool m_bSetUp = false;
  const char* m_pszOutputName = nullptr;
};

// The random generator: loads a theme's random pieces and builds a world
// from a template's random nodes, on its own worker. Least form: it keeps
// the theme names, the seed and the request states, but it cannot generate:
// no random node is ever pending and a started generation ends at once
// without a world (reported by StartGeneration's false and once in the log).
class WS_RandomGenerator {
 public:
  // 1 and 2 are the idle states (no theme loaded, a theme loaded); 3 is the
  // unloading state a cancel enters, left on the next step.
  static constexpr int32_t kState_Idle = 1;
  static constexpr int32_t kState_ThemeLoaded = 2;
  static constexpr int32_t kState_Unloading = 3;
  // The warm-up runs in the same state as an unload.
  static constexpr int32_t kState_WarmUp = 3;
  static constexpr int32_t kState_GenerationRequested = 6;

  // The world system's generator (the world system is made on first use).
  static WS_RandomGenerator* GetInstance();

  static const char* GetLeastFormNote() {
    return "WS_RandomGenerator: least form, it cannot generate: no random node is read and no world is built; "
           "its warm-up has no random pieces to load and ends within its own call";
  }

  int32_t GetState() const { return m_iState; }
  // One worker step: an unload (or a warm-up) ends; a requested generation
  // finds no random node and ends without a world.
  void Step() {
    // A generation starts from the context's start-up values.
    if (m_iState == kState_GenerationRequested) WS_RandomGenInfo::Reset();
    if (m_iState == kState_Unloading || m_iState == kState_GenerationRequested)
      m_iState = m_strTheme.empty() ? kState_Idle : kState_ThemeLoaded;
  }

  // Starts the warm-up once: marks itself started, enters the warm-up state
  // and runs its worker step, after which it is idle again (1 or 2).
  void StartWarmUp() {
    if (m_bStarted) return;
    m_bStarted = true;
    m_iState = kState_WarmUp;
    Step();
  }
  bool IsStarted() const { return m_bStarted; }
  // The world name a generation left for the resource manager; handed over
  // and emptied.
  void SetPendingWorld(const char* pszName) { m_strPendingWorld = pszName ? pszName : ""; }
  const std::string& GetPendingWorld() const { return m_strPendingWorld; }
  void ClearPendingWorld() { m_strPendingWorld.clear(); }

  // The random nodes waiting to be generated (none in this form).
  const std::vector<uint32_t>& GetPendingNodes() const { return m_PendingNodes; }

  void SetTheme(const char* pszTheme) {
    m_strOldTheme = m_strTheme;
    m_strTheme = pszTheme ? pszTheme : "";
    m_iState = m_strTheme.empty() ? kState_Idle : kState_ThemeLoaded;
  }
  const std::string& GetThemeName() const { return m_strTheme; }
  const std::string& GetOldThemeName() const { return m_strOldTheme; }

  // A seed of -1 draws one below 32767 from the given draw.
  void SetSeed(int32_t iSeed, uint32_t uDraw = 0) {
    m_uSeed = iSeed == -1 ? uDraw % 32767u : static_cast<uint32_t>(iSeed);
  }
  uint32_t GetSeed() const { return m_uSeed; }

  // Starts a generation with the options; false: this form cannot generate.
  bool StartGeneration(WS_RunTimeSceneGraph* /*pGraph*/, bool bBuildings, int32_t iSize) {
    m_bBuildings = bBuildings;
    m_iSize = iSize;
    ++m_uGenerationsRequested;
    WS_RandomGenInfo::Reset();
    return false;
  }
  // Only when idle (state 1): keeps the scene and requests a generation
  // (state 6), which the next worker step runs; otherwise nothing changes.
  void RequestGeneration(WS_RunTimeSceneGraph* pGraph) {
    if (m_iState != kState_Idle) return;
    m_pScene = pGraph;
    m_iState = kState_GenerationRequested;
  }
  WS_RunTimeSceneGraph* GetRequestedScene() const { return m_pScene; }
  // Keeps the old theme name, forgets the current one and unloads.
  void Cancel() {
    m_strOldTheme = m_strTheme;
    m_strTheme.clear();
    m_iState = kState_Unloading;
  }

  uint32_t GetGenerationsRequested() const { return m_uGenerationsRequested; }
  bool GetBuildings() const { return m_bBuildings; }
  int32_t GetSize() const { return m_iSize; }

 private:
  int32_t m_iState = kState_Idle;
  std::string m_strTheme;
  std::string m_strOldTheme;
  std::vector<uint32_t> m_PendingNodes;
  uint32_t m_uSeed = 0;
  bool m_bBuildings = true;
  int32_t m_iSize = 2;
  uint32_t m_uGenerationsRequested = 0;
  bool m_bStarted = false;
  std::string m_strPendingWorld;
  WS_RunTimeSceneGraph* m_pScene = nullptr;
};

#include "common/worldsystem/WS_Baker.h"
#include "common/worldsystem/WS_RunTimeSceneGraph.h"
#include "common/worldsystem/WS_BuildingManager.h"
#include "common/worldsystem/WS_CollisionManager.h"
#include "common/worldsystem/WS_DestructionManager.h"
