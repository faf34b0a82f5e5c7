// The water effects manager of a round: the splashes that objects make when
// they fall into the sea, and the bounce sound of an object skimming it.
//
// Requests are queued from the physics step (on several workers at once:
// the queue is locked) and carried out in the logical update, in arrival
// order. Sixteen splash slots are the manager's logical block; a seventeenth
// splash while sixteen show is dropped without sound. In a network game the
// slots are not logical data.
//
// Each slot shows its own splash mesh (a child of the manager): placed at
// the water line, scaled by the object's size, playing its "Go" animation,
// with a spray of drops thrown up from it (a transient particle effect).
//
// A request waits for the next logical update; one that still waits when a
// snapshot is restored was raised by the state being left, and the restore
// drops it: what follows a restore comes from the restored state alone.
//
// When a slot is freed is decided from logical state at tick-aligned
// points (the mesh's logical block and animation channels), never from
// whether a mesh instance is ready or drawn, so a run without rendering
// keeps the same slots.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "game/tasktree/BaseManager.h"
#include "qeb/xapp/XEntityClass.h"
#include "qeb/xbase/QebPtr.h"

class BaseMesh;

inline constexpr GUID CLSID_WaterMan = {
    0x82531635, 0x8CDE, 0x4AEB, {0xA6, 0x95, 0x4F, 0xF5, 0x9B, 0x66, 0x97, 0x63}};

class WaterMan : public BaseManager {
  QEB_DECLARE_CLASS_RECORD(WaterMan, XEntityClass)

 public:
  static constexpr uint32_t kNumSlots = 16;
  static constexpr const char* kSplashSound = "Zarns/Weapons/Splash";
  static constexpr const char* kBounceSound = "Zarns/Weapons/BounceWater";
  static constexpr const char* kSplashMesh = "BG_Splash_01";
  static constexpr const char* kSplashLayer = "FWDP_Transparent:WS_RenderGeometry_GameMID";
  static constexpr const char* kSplashAnimation = "Go";
  // The spray a splash throws up, a transient particle effect drawn over
  // the splash mesh (visual only: nothing of it is logical).
  static constexpr const char* kSprayEffect = "Water_Splash";
  static constexpr int32_t kSprayLayer = 16;

  struct SplashSlot {
    uint8_t m_Active;
    uint8_t m_Unused[3];
    int32_t m_MeshIndex;
    int32_t m_AnimationId;
    int32_t m_RequestedAnimation;
    int32_t m_CurrentAnimation;
  };
  struct WaterRequest {
    bool m_bSplash;
    float m_X, m_Y, m_Z;
    float m_VX, m_VY;
    float m_Scale;
  };
  static constexpr uint32_t kOwnDataSize = kNumSlots * 20;

  WaterMan();
  ~WaterMan() override;
  static WaterMan* GetInstance() { return c_pTheInstance; }

  void Initialize() override;
  float LogicUpdate(float fLogicalTime) override;

  // Any thread.
  void Splash(float x, float y, float z, float vx, float vy, float fObjectSize);
  void SplashAt(float x, float y, float vx, float vy, float fObjectSize) {
    Splash(x, y, 0.0f, vx, vy, fObjectSize);
  }
  void AddWaterBounce(float x, float y, float vx, float vy);

  // clamp(size / MaxSplashObjectSize, 0.1, 1) x MaxSplashScale; a size limit
  // of 0 or less counts every object as full size.
  float GetSplashScale(float fObjectSize) const;
  // The sound's volume for an impact speed: speed / 20 within [0.1, 1].
  static float GetImpactVolume(float vx, float vy);
  void SetSplashLimits(float fMaxObjectSize, float fMaxScale);

  const SplashSlot& GetSlot(uint32_t u) const { return m_Slots[u < kNumSlots ? u : 0]; }
  BaseMesh* GetSplashMesh(uint32_t u) const { return u < kNumSlots ? m_pMeshes[u].Get() : nullptr; }
  uint32_t GetActiveCount() const;
  uint32_t GetQueuedCount();
  uint32_t GetSplashCount() const { return m_uSplashes; }
  uint32_t GetBounceCount() const { return m_uBounces; }
  bool IsEnabled() const { return m_bEnabled; }

  // The waiting requests go (see above).
  void PreRestoreSnapshot() override;

  uint32_t GetDataSize() override;
  bool HasLogicalData() override { return m_bEnabled; }
  uint32_t SaveData(uint8_t* pOut) override;
  void StreamData(TickSums::Stream& rStream) override;
  uint32_t RestoreData(const uint8_t* pIn) override;
  uint32_t CompareData(const uint8_t* pThis, const uint8_t* pOther, uint32_t* pDifferences,
                       uint32_t uFrame) override;
  std::string GetDataMemberName(uint32_t uOffset) override;
  uint32_t GetDataChecksum() override;
  void GetChecksumText(std::string& strOut) override;
  // The slots are written by Initialize, which marks them, and by the
  // update and the splashes it starts and ends, watched: a quiet manager
  // keeps its per-tick checksum hash.
  bool MarksLogicalWrites() const override { return true; }

 private:
  void StartSplash(const WaterRequest& request);
  void FinishSplash(SplashSlot& slot);
  void SwitchAnimation(SplashSlot& slot, int32_t iRequested);

  static inline WaterMan* c_pTheInstance = nullptr;

  SplashSlot m_Slots[kNumSlots];
  bool m_bEnabled = true;
  QebPtr<BaseMesh> m_pMeshes[kNumSlots];
  std::mutex m_QueueLock;
  std::vector<WaterRequest> m_Queue;
  float m_fMaxSplashObjectSize = 40.0f;
  float m_fMaxSplashScale = 1.0f;
  uint32_t m_uSplashes = 0;  // splashes shown (presentation counters)
  uint32_t m_uBounces = 0;
};
