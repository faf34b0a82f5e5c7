// The world system's components whose work comes later: the runtime scene
// graph, the baker, the silhouette renderer, the random generator and its
// previewer, and the destruction, collision and building managers. Each
// holds the operations the world system drives every frame and answers
// idle: nothing is queued, nothing is baked or carved, no state is read
// back. The world system says so once at start-up.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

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

  static const char* GetLeastFormNote() {
    return "WS_RandomGenerator: least form, it cannot generate: no random node is read and no world is built";
  }

  int32_t GetState() const { return m_iState; }
  void Step() {
    if (m_iState == kState_Unloading) m_iState = kState_Idle;
  }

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
    return false;
  }
  // Runs the pending random nodes (none in this form).
  void RequestGeneration(WS_RunTimeSceneGraph* /*pGraph*/) {}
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
};

// One request to cut the landscape (world coordinates).
struct WS_LandDamageRequest {
  float m_Time;
  float m_X, m_Y, m_Z;
  float m_Radius;
  float m_Strength;  // [0, 1]
  bool m_OverrideIndestructible;
};

// Least form: the landscape cut comes with the destruction work. Until then
// the requests are counted and the latest kMaxKept kept, and nothing is cut.
class WS_DestructionManager {
 public:
  static constexpr const char* kLeastFormLine =
      "WS_DestructionManager: least form, land damage requests are counted but cut no landscape";
  static constexpr uint32_t kMaxKept = 256;
  bool IsInitialised() const { return false; }
  bool Shutdown() { return true; }
  void Reset() {
    m_LandDamage.clear();
    m_uLandDamageCount = 0;
  }
  bool Update() { return true; }
  void LoadThemeTextures() {}
  void AddLandDamage(float fTime, float fX, float fY, float fZ, float fRadius, float fStrength,
                     bool bOverrideIndestructible) {
    if (m_LandDamage.size() >= kMaxKept) m_LandDamage.erase(m_LandDamage.begin());
    m_LandDamage.push_back({fTime, fX, fY, fZ, fRadius, fStrength, bOverrideIndestructible});
    ++m_uLandDamageCount;
  }
  uint32_t GetLandDamageCount() const { return m_uLandDamageCount; }
  const std::vector<WS_LandDamageRequest>& GetLandDamageRequests() const { return m_LandDamage; }

 private:
  std::vector<WS_LandDamageRequest> m_LandDamage;
  uint32_t m_uLandDamageCount = 0;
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
