// The destruction manager: turns the game's land-damage requests (blasts,
// laser strikes, girders) into records kept for the rest of the match, hands
// each once, in request order, to the damage pass, and tracks the rectangle
// of land touched since the last read-back. Records, ids, order, the dirty
// rectangle and building hits are logical state: the pools need no scene
// script, the theme-texture guard reads a logical flag, and the hand-over
// walk runs once per logic tick (the game's destruction tick step).
//
// The walk runs in every unpaused logic tick (the game's destruction step,
// on the logic worker). The damage handed over in tick n is drawn into the
// CPU damage target and converted by the CPU collision pass in that step;
// right after the tick, on the main thread (RenderTick, through the logical
// display "Destruction"), the damage and collision passes draw the same on
// the GPU and read their rectangle back. Tick n + 1's step writes the
// rectangle into the land state (the collision manager says whose bytes),
// so the land a tick sees depends on the tick number only, drawn or not and
// whatever the display's frame rate. A tick with nothing pending draws
// nothing. A render step that does not run, or cannot draw, leaves the GPU
// target behind: its bytes are not taken until the next clear. The girder
// geometry gets the girders to draw on every update.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "common/worldsystem/WS_DestructionObjects.h"
#include "common/worldsystem/WS_DoubleLinkedList.h"
#include "qeb/xmath/XMatrix4f.h"

class WS_CollisionManager;
class WS_DamageRaster;
class XCamera;
class WS_DamagePass;
class WS_RunTimeSceneGraph;
class XDamageGeomSet;
class XCustomInstance;
class XGirderGeomSet;
class XContainer;

// One registered building: key 0 is an empty slot.
struct WS_DMBuilding {
  uint32_t key = 0;
  float x0 = 0.0f, y0 = 0.0f, width = 0.0f, height = 0.0f;
  XMatrix4f transform;
};

struct WS_DMSubmission {
  float time = 0.0f;
  uint8_t submitted = 0;
  uint8_t ready = 1;
  uint32_t kind = WS_DMKind_None;
  uint32_t record = 0xFFFFFFFFu;  // index in the kind's pool
};

class WS_DestructionManager {
 public:
  static constexpr const char* kLeastFormLine =
      "WS_DestructionManager: least form, a missing theme texture only loses the scorch's shading (damage is "
      "recorded all the same), and where the match is not drawn the land is carved by the same passes on the "
      "CPU";
  static constexpr uint32_t kBuildingsMax = 7;
  static constexpr uint32_t kMaxSubmissions = 75060;
  static constexpr uint32_t kMaxBlasts = 75010;
  static constexpr uint32_t kMaxLaserStrikes = 60;
  static constexpr uint32_t kMaxGirders = 60;
  static constexpr uint32_t kBuildingHitsReserve = 75050;
  static constexpr float kWorldHalfWidth = 4096.0f;
  static constexpr float kWorldHalfHeight = 2048.0f;

  struct BuildingHit {
    uint32_t key;
    uint32_t blast;  // index in the blast pool
  };
  struct DirtyRect {
    float minX, maxX, maxY, minY;
  };

  WS_DestructionManager();
  ~WS_DestructionManager();
  WS_DestructionManager(const WS_DestructionManager&) = delete;
  WS_DestructionManager& operator=(const WS_DestructionManager&) = delete;

  // Creates the pools; later calls answer true at once.
  bool Initialise();
  // The damage pass's orthographic camera over its 8192 x 4096 viewport
  // (world x and y as they are, near -1, far 1), made once until Release.
  bool SetupCamera();
  const XCamera* GetCamera() const { return m_pCamera; }
  bool IsInitialised() const { return m_bInitialised != 0; }
  bool Shutdown();
  void Release();
  // Between rounds: all records back to their pools; the id counter stays.
  void Reset();
  void ClearDamageTarget();

  // Blast: null while not initialised, without theme textures, on
  // indestructible land without force (a probe only), or at a full pool.
  WS_DMExplosionBlast* Add(float fTime, float x, float y, float z, float fRadius, float fStrength,
                           bool bForce);
  WS_DMExplosionOMG* Add(float fTime, const WS_DMOmgDesc& desc);
  // The girder tool's live preview; null before the pools exist or at a
  // full pool.
  WS_DMGirder* Add(float fTime, const WS_DMGirderDesc& desc);
  void RemoveGirder(WS_DMGirder* pGirder);
  void BakeGirder(float fTime, const WS_DMGirderDesc& desc);
  uint32_t GetGirderCount() const { return m_Girders.GetActiveCount(); }

  bool IsBuildingDamagedAt(float x, float y, uint32_t uKey) const;
  // The buildings the baker registered with SetBuilding (indices below the
  // count), set by the baker once it has registered them.
  uint32_t GetBuildingCount() const { return m_uBuildingCount; }
  void SetBuildingCount(uint32_t uCount) {
    m_uBuildingCount = uCount < kBuildingsMax ? uCount : kBuildingsMax;
  }
  void SetBuilding(uint32_t uBuildingIndex, uint32_t uKey, float x0, float y0, float fWidth, float fHeight,
                   const XMatrix4f& transform);
  // The building registered under an index (the last one for an index out
  // of range).
  const WS_DMBuilding& GetBuilding(uint32_t uBuildingIndex) const {
    return m_Buildings[uBuildingIndex < kBuildingsMax ? uBuildingIndex : kBuildingsMax - 1];
  }
  static bool BlastHitsBuilding(const WS_DMExplosionBlast& blast, const WS_DMBuilding& building);

  // The hand-over walk (after a logic tick), the clear sequence, the CPU
  // passes and the read-back of the previous tick's passes.
  bool Update();
  // Main thread, after each logic tick: draws what this tick's walk handed
  // over and reads the collision pass's rectangle back (nothing where the
  // match is not drawn).
  void RenderTick();
  // Where the match is drawn: the scene script's damage pass (WS_DamagePass)
  // made on the render manager's current script, again on a script loaded
  // since. A pass that cannot be set up is reported and stays off until the
  // manager is released or the render context replaced, and the collision
  // manager's land state is then not ready. False where it is off.
  bool SetUpDamagePass();
  // Whether the damage target is needed yet: by a world with land (whose
  // landscape and girders are drawn over it), by damage to draw or by a
  // target to write back. Until then the render step makes no pass: its
  // two 8192 x 4096 targets cost every start that never loads a world.
  bool IsDamageTargetNeeded() const;
  // Main thread, once a world is loaded: sets the collision and damage
  // passes up on the drawing script now, so that a world whose land passes
  // cannot be made is refused at its load (the collision manager's land
  // state is then not ready), never after its match began. Nothing to do
  // where the world is not drawn (WS_RenderData::IsDrawingEnabled).
  void SetUpLandPasses();
  bool HasDamagePassFailed() const { return m_bDamagePassFailed != 0; }
  void SetCollisionManager(WS_CollisionManager* pCollision) { m_pCollision = pCollision; }
  // The render context the passes drew on is gone: their names are
  // forgotten, and the next render step makes them on the current context
  // with the damage target written back from the CPU's copy, so the GPU's
  // read-back stays trusted.
  void OnRenderContextLost();
  // The runtime scene graph that takes the explosion probes (null: none).
  void SetRunTimeSceneGraph(WS_RunTimeSceneGraph* pGraph) { m_pRunTimeSceneGraph = pGraph; }
  void SetWaterLevel(bool bHasWater, float fLevel) {
    m_bHasWater = bHasWater ? 1 : 0;
    m_fWaterLevel = fLevel;
  }

  bool SerialiseOutState(StreamWriter& writer) const;
  // Refuses a bad stream whole and keeps the current state.
  bool SerialiseInState(StreamReader& reader);

  // The custom instance "Girder" of the graphical resource manager, in the
  // scene layer "FWDP_Transparent:WS_LandscapeMID" after the landscape's:
  // its creation callback ("CreateGirderGeometry") builds the girders'
  // shape ("XGirderShape", programs "Root.System.WSGirderV.Vert" and
  // "Root.System.WSGirderF.Frag") below the instance's root group
  // (BuildGirderInstance). Made anew for each world where the match is drawn;
  // false, nothing made, elsewhere or when the instance cannot be made.
  bool CreateGirderInstance();
  void ReleaseGirderInstance();
  // The callback's work: the girders' shader and shape below the root group
  // of the instance being made, for the manager making it (else the world
  // system's). False without a manager or its girder geometry.
  static bool BuildGirderInstance(XContainer* pInstanceRoot);
  const XContainer* GetGirderShape() const { return m_pGirderShape; }
  XCustomInstance* GetGirderInstance() const { return m_pGirderInstance; }
  // The level's theme textures were asked for: damage may be recorded. The
  // textures themselves are bound at the next render step, on the thread
  // that draws.
  bool LoadThemeTextures();
  bool AreThemeTexturesLoaded() const { return m_bThemeTexturesLoaded != 0; }
  void SetTime(float) {}

  void ExpandDirtyRect(float x, float y, float e);
  // Grows the rectangle by ex either side of x and ey either side of y.
  void ExpandDirtyRect(float x, float y, float ex, float ey);
  // A girder's rectangle turned by its angle (degrees) reaches this far
  // from its centre across (x) and up (y).
  static void GetGirderReach(const WS_DMGirderDesc& desc, float& rReachX, float& rReachY);
  // Left column, top row, width, height in land-state pixels.
  void GetExtractionRect(float aRect[4]) const;
  const DirtyRect& GetDirtyRect() const { return m_DirtyRect; }
  bool IsDirtyRectEmpty() const { return m_bDirtyRectEmpty != 0; }

  uint32_t GetLastID() const { return m_uLastID; }
  uint32_t GetClearCountdown() const { return m_uClearCountdown; }
  bool IsDamagePassEnabled() const { return m_bDamagePassEnabled != 0; }
  bool IsClearingEnabled() const { return m_bClearing != 0; }
  uint32_t GetSubmissionCount() const { return m_Submissions.GetActiveCount(); }
  uint32_t GetBlastCount() const { return m_Blasts.GetActiveCount(); }
  uint32_t GetLaserStrikeCount() const { return m_LaserStrikes.GetActiveCount(); }
  bool IsCollisionPassEnabled() const { return m_bCollisionPassEnabled != 0; }
  // The rectangle the collision pass extracts next (as GetExtractionRect).
  const float* GetCollisionExtractionRect() const { return m_ExtractionRect; }
  // Explosion probes queued since the pools were made.
  uint32_t GetProbeCount() const { return m_uProbeCount; }
  const std::vector<BuildingHit>& GetBuildingHits() const { return m_BuildingHits; }
  // The damage geometry: the queues the last walk filled (null before the
  // manager is initialised).
  const XDamageGeomSet* GetDamageGeometry() const { return m_pGeomSet; }
  // The girder geometry the last update filled (null before initialised).
  const XGirderGeomSet* GetGirderGeometry() const { return m_pGirderGeomSet; }
  // The damage pass once it was set up (null before, and where the match
  // is not drawn).
  const WS_DamagePass* GetDamagePass() const { return m_pDamagePass.get(); }
  // The damage target kept on the CPU (null before the manager is
  // initialised).
  const WS_DamageRaster* GetDamageRaster() const { return m_pDamageRaster.get(); }
  // The uOrder-th oldest record of its pool; null beyond the last.
  const WS_DMGirder* GetGirder(uint32_t uOrder) const;
  const WS_DMExplosionBlast* GetBlast(uint32_t uOrder) const;
  const WS_DMExplosionOMG* GetLaserStrike(uint32_t uOrder) const;

  // What the land took from the damage since the counts were last
  // reported: entries recorded (blasts, laser strikes, baked girders),
  // handed to the damage pass, drawn by it on the GPU; the read-backs of
  // the collision pass and the solid pixels they took out of (and put into)
  // the land state inside the rectangle the damage was extracted from, and
  // the pixels that changed outside it in the rows compared (the
  // rectangle's rows and a margin at every read-back, the whole land at
  // every kWholeLandCheckEvery-th). A restored snapshot's records are
  // handed over again without being recorded again.
  struct LandAudit {
    uint32_t uRecorded = 0;
    uint32_t uHanded = 0;
    uint32_t uDrawn = 0;
    uint32_t uReadBacks = 0;
    uint32_t uWholeLandChecks = 0;
    uint64_t uLostInside = 0;
    uint64_t uGainedInside = 0;
    uint64_t uChangedOutside = 0;
  };
  static constexpr uint32_t kWholeLandCheckEvery = 8;
  static constexpr int32_t kAuditMarginRows = 64;
  const LandAudit& GetLandAudit() const { return m_LandAudit; }
  // Logs the counts since the last report (one line) and starts them anew.
  void ReportLandAudit();

  uint8_t m_bLandIndestructible = 0;
  uint8_t m_bLogicTicked = 0;
  uint32_t m_uBuildingCount = 0;

 private:
  // A record with the next id, or kNil (reported) when its pool, or the
  // submissions with bWithSubmission, are full.
  template <typename T>
  uint32_t AllocateRecord(WS_DoubleLinkedList<T>& pool, float fTime, bool bWithSubmission);
  uint32_t AppendSubmission(uint32_t uKind, float fTime, uint32_t uRecord, uint8_t uReady);
  void ReleaseRecords();
  void SetExtraction(const float aRect[4]);
  void QueueProbe(float x, float y, float fSize);
  // The least form of the damage and girder geometries' creation: the
  // geometries and their queues, without shapes, shaders or textures.
  bool CreateGeometries();
  void HandOver(const WS_DMSubmission& node);
  void CopyGirders();
  // The theme's rim pictures ("DamageRim1" to "DamageRim4") and the laser's
  // scorch ("DamageOMG_Occluders") as textures of the damage geometry; they
  // only shade the drawn scorch, so a missing one is logged once and the
  // damage is drawn (and the land carved) all the same.
  void BindThemeTextures();
  // The girders' four textures ("WE_Girder_01", "WE_Girder_02",
  // "WE_GirderGirth_01", "WE_GirderGirth_02") and their sizes.
  void BindGirderTextures();
  // Draws what the walk handed over and converts the extraction rectangle
  // (nothing without a context); the queues are empty afterwards.
  void RenderPasses();
  // The collision pass's read-back into the land state, with the land
  // compared before and after it: what changed inside the rectangle the
  // damage was extracted from and outside it (logged for each read-back
  // that took damage or changed anything). Reads only: the land state is
  // the read-back's alone.
  void ReadBackWithAudit();

  uint8_t m_bInitialised = 0;
  uint8_t m_bThemeTexturesLoaded = 0;
  uint32_t m_uLastID = 0;
  uint32_t m_uClearCountdown = 0;
  DirtyRect m_DirtyRect{};
  uint8_t m_bDirtyRectEmpty = 1;
  uint8_t m_bDamagePassEnabled = 0;
  uint8_t m_bClearing = 0;
  uint8_t m_bCollisionPassEnabled = 0;
  float m_ExtractionRect[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  uint32_t m_uProbeCount = 0;
  uint8_t m_bHasWater = 0;
  float m_fWaterLevel = 0.0f;
  WS_DMBuilding m_Buildings[kBuildingsMax];
  std::vector<BuildingHit> m_BuildingHits;
  WS_DoubleLinkedList<WS_DMSubmission> m_Submissions;
  WS_DoubleLinkedList<WS_DMExplosionBlast> m_Blasts;
  WS_DoubleLinkedList<WS_DMExplosionOMG> m_LaserStrikes;
  WS_DoubleLinkedList<WS_DMGirder> m_Girders;
  XDamageGeomSet* m_pGeomSet = nullptr;        // one reference
  XGirderGeomSet* m_pGirderGeomSet = nullptr;  // one reference
  std::unique_ptr<WS_DamagePass> m_pDamagePass;
  uint8_t m_bClearPending = 0;                           // the damage target is cleared at the next draw
  uint8_t m_bDamagePassFailed = 0;                       // tried once until the manager is released
  uint8_t m_bRenderPending = 0;                          // the walk left work for the passes
  uint8_t m_bGpuTrusted = 0;                             // the GPU drew every pass since its last clear
  uint8_t m_bMissedRenderTold = 0;                       // the missed render step was logged (once)
  uint8_t m_bSetUpTold = 0;                              // the damage pass's set-up was logged (once)
  uint8_t m_bShapesPending = 0;                          // shapes handed over that no render step drew yet
  XContainer* m_pGirderShaderInstance = nullptr;         // counted
  XContainer* m_pGirderShape = nullptr;                  // counted
  XCustomInstance* m_pGirderInstance = nullptr;          // counted
  // The manager whose girder instance is being made, for the callback.
  static inline WS_DestructionManager* s_pCreatingGirder = nullptr;
  uint8_t m_bRestoreTarget = 0;                          // the damage target is written from the CPU's copy
  uint8_t m_bThemeTexturesTold = 0;                      // a missing theme texture was logged (once)
  std::unique_ptr<WS_DamageRaster> m_pDamageRaster;      // the damage target on the CPU
  XCamera* m_pCamera = nullptr;                          // one reference
  LandAudit m_LandAudit;
  // Since the last read-back: entries handed over and drawn on the GPU, and
  // the extraction rectangles set (land-state pixels, edges included).
  uint32_t m_uAuditHanded = 0;
  uint32_t m_uAuditDrawn = 0;
  uint8_t m_bAuditRect = 0;
  int32_t m_aAuditRect[4] = {0, 0, 0, 0};  // left, bottom, right, top
  std::unique_ptr<uint8_t[]> m_pAuditBefore;  // the compared rows before the read-back
  WS_CollisionManager* m_pCollision = nullptr;           // not owned
  WS_RunTimeSceneGraph* m_pRunTimeSceneGraph = nullptr;  // not owned
};
