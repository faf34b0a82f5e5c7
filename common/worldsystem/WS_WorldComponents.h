// The world system's components whose work comes later: the runtime scene
// graph, the baker, the silhouette renderer, the random generator and its
// previewer, and the destruction, collision and building managers. Each
// holds the operations the world system drives every frame and answers
// idle: nothing is queued, nothing is baked or carved, no state is read
// back. The world system says so once at start-up.
#pragma once

#include <cstdint>

#include "qeb/xmath/XMatrix4f.h"

class WS_SceneGraph;

class WS_RunTimeSceneGraph {
 public:
  virtual ~WS_RunTimeSceneGraph() = default;
  void ClearRuntime() {}
  void ReleaseRuntimeInstances(WS_SceneGraph* /*pGraph*/) {}
  void CreateRuntimeInstances(WS_SceneGraph* /*pGraph*/) {}
  bool Update(const XMatrix4f& /*matrix*/) { return true; }
};

class WS_Baker {
 public:
  static constexpr int32_t kBakeFinished = 3;
  void Reset() {}
  // No bake is ever started: the state stays finished.
  int32_t GetBakeState() const { return kBakeFinished; }
  bool HasQueuedWork() const { return false; }
  void Step() {}
  void RenderStep() {}
  // No baked world is held: every cell reads 0.
  uint32_t QueryState(int32_t /*x*/, int32_t /*y*/, uint32_t /*uKind*/) const { return 0; }
};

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

class WS_RandomGenerator {
 public:
  // 1 and 2 are the idle states.
  int32_t GetState() const { return 1; }
  void Step() {}
};

class WS_DestructionManager {
 public:
  bool IsInitialised() const { return false; }
  bool Shutdown() { return true; }
  void Reset() {}
  bool Update() { return true; }
  void LoadThemeTextures() {}
};

class WS_CollisionManager {
 public:
  void Reset() {}
};

class WS_BuildingManager {
 public:
  static constexpr float kFadeRate = 0.1f;
  bool Initialise() {
    m_bInitialised = true;
    return true;
  }
  bool IsInitialised() const { return m_bInitialised; }
  bool Shutdown() {
    m_bInitialised = false;
    return true;
  }
  bool Update() { return true; }

 private:
  bool m_bInitialised = false;
};
