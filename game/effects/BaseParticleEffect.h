// One persistent particle effect: a named effect of the particle catalogue
// (ParticleMan) played through up to kMaxEmitters engine emitters, with a
// position, rotation, colour and scene layer; it can follow a mesh locator
// and be started, stopped and restarted.
//
// The split is strict: the logic side (logical update, EffectsMan's
// commands) writes the logical block and posts requests into an atomic
// request word; only the graphical update creates, starts, moves and
// destroys emitters. The logical block (244 bytes) takes part in the task
// tree's snapshots. EffectsMan owns 256 of them and hands them out by
// handle; they are suspended while free.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "game/effects/ParticleMan.h"
#include "game/tasktree/BaseEntity.h"
#include "qeb/xapp/XEntityClass.h"

class EffectEmitter;

inline constexpr GUID CLSID_BaseParticleEffect = {
    0xB8821ECC, 0x70C2, 0x482D, {0xA7, 0x1A, 0xF2, 0xF7, 0xF5, 0x97, 0xE2, 0xD8}};

class BaseParticleEffect : public BaseEntity {
  QEB_DECLARE_CLASS_RECORD(BaseParticleEffect, XEntityClass)

 public:
  static constexpr uint32_t kMaxEmitters = ParticleMan::kMaxEntries;
  static constexpr int32_t kNoLayer = 27;

  // Bits of m_Flags.
  enum : uint32_t {
    kFlag_Initialised = 0,
    kFlag_Restarted = 1,
    kFlag_Active = 2,
    kFlag_Followable = 4,  // cleared when EffectsMan follows a trackable
    kFlag_AttachHierarchical = 5,
    kFlag_Fading = 6,
    kFlag_DoubleInit = 7,
    kFlag_AlphaOverride = 8,
    kFlag_LogicUpdated = 9,
  };
  static constexpr uint32_t kResetFlags = 0x98;

  // The request word.
  enum : uint32_t {
    kEffectRequest_Stop = 0x001,
    kEffectRequest_StartTiming = 0x002,
    kEffectRequest_CreateEmitters = 0x004,
    kEffectRequest_DestroyEmitters = 0x008,
    kEffectRequest_Detach = 0x010,
    kEffectRequest_Attach = 0x040,
    kEffectRequest_AttachHierarchical = 0x080,
    kEffectRequest_AttachedClear = 0x100,
    kEffectRequest_LetFinish = 0x200,
  };

  // Graphics-state bits.
  enum : uint8_t {
    kGfx_Attached = 0x01,
    kGfx_AttachRequest = 0x02,
    kGfx_DetachRequest = 0x04,
    kGfx_AlphaCaptured = 0x08,
    kGfx_Detached = 0x10,
    kGfx_StartRecorded = 0x20,
  };

  struct ParentInfo {
    int32_t m_ParentTrackableHandle[2];  // first word -1: none
    char m_LocatorName[64];
    float m_Angle;  // radians
    uint8_t m_Flip;
    uint8_t m_Pad[3];
  };
  static_assert(sizeof(ParentInfo) == 80);

  struct LogicalBlock {
    char m_Name[64];
    int32_t m_Layer;
    float m_Fade;
    float m_Position[3];
    float m_Rotation[3];
    float m_Colour[4];
    float m_Orientation[9];
    uint32_t m_Flags;
    int32_t m_DefinitionId;
    float m_AlphaOverride;
    ParentInfo m_ParentInfo;
    uint8_t m_UseOverridePosition;
    uint8_t m_Pad[3];
  };
  static_assert(sizeof(LogicalBlock) == 244);
  static_assert(offsetof(LogicalBlock, m_Layer) == 64);
  static_assert(offsetof(LogicalBlock, m_Flags) == 148);
  static_assert(offsetof(LogicalBlock, m_ParentInfo) == 160);
  static_assert(offsetof(LogicalBlock, m_UseOverridePosition) == 240);
  static constexpr uint32_t kOwnDataSize = sizeof(LogicalBlock);
  // The bytes a post-restore step must leave as the restore wrote them.
  static constexpr uint32_t kVerifiedSize = 240;

  // Reads the world transform of a mesh entity's locator: position and
  // rotation as axis (3) and angle (1). False when the entity has no mesh
  // or no such locator.
  using LocatorQuery = bool (*)(BaseEntity* pMesh, const char* pszLocator, float afPosition[3],
                                float afAxisAngle[4]);
  static void SetLocatorQuery(LocatorQuery pfnQuery) { c_pfnLocatorQuery = pfnQuery; }

  BaseParticleEffect();
  ~BaseParticleEffect() override;

  // -- Logic side ---------------------------------------------------------------
  bool Init(const char* pszName, int32_t iLayer, const float afColour[4]);
  void Start(bool bEmittersEnabled);
  void Stop();
  void StopLettingFinish();
  void Restart(bool bStart);
  void ResetForReuse();
  void SetPosition(const float afPosition[3]);
  void SetRotation(const float afRotation[3]);
  void SetOverridePosition(const float afPosition[3]);
  void SetUseOverridePosition(uint8_t uUse) { SetLogical(m_Ld.m_UseOverridePosition, uUse); }
  void AttachToMesh(BaseEntity* pMesh, const char* pszLocator, float fDegrees, uint8_t uFlip, uint8_t uHierarchical);
  void RequestDetach() { m_Requests.fetch_or(kEffectRequest_Detach); }
  void RequestAttachedClear() { m_Requests.fetch_or(kEffectRequest_AttachedClear); }
  void ExcludeFromSnapshot() {
    m_bHasLogicalData = 0;
    MarkLogicalDataWritten();
  }
  void RefreshParentMesh();
  void SetEmittersEnabled(uint8_t uEnabled);
  bool AreEmittersEnabled() const { return m_bEmittersEnabled != 0; }
  // The drawing side's restart: the enabled emitters start their timing
  // again at the next frame. No logical data changes, so a frame may ask
  // for it.
  void RestartEmission() {
    if (m_bEmittersEnabled) m_Requests.fetch_or(kEffectRequest_StartTiming);
  }
  void SetTargetAlphaOverride(float fAlpha);
  void ClearTargetAlphaOverride();
  void ClearFollowableFlag() { ClearFlag(kFlag_Followable); }
  void SetWindVector(const float afWind[3]);
  void SetWindLimits(float fStrength, float fMaxSideways);
  // -1 when the effect has no emitter.
  int32_t SetEmitterEdges(int32_t iEdges);
  void ApplyWind();
  bool IsAlive();
  bool HaveAllEmittersFilled();

  bool IsFlagSet(uint32_t uBit) const;
  const LogicalBlock& GetLogicalBlock() const { return m_Ld; }
  // The layer within 0..27 and the locator name terminated.
  static bool IsBlockValid(const LogicalBlock& block);
  uint32_t GetRequests() const { return m_Requests.load(); }
  const ParticleMan::Effect* GetEffectData() const { return m_EffectData; }
  // The serial of the record held (0: none); it stays readable after the
  // record's catalogue is freed, where the pointer must not be followed.
  uint32_t GetEffectSerial() const { return m_EffectSerial; }
  bool IsReleasePending() const { return m_bReleasePending != 0; }
  uint8_t GetGraphicsState() const { return m_GraphicsState; }
  EffectEmitter* GetEmitter(uint32_t u) const { return u < kMaxEmitters ? m_pEmitterList[u].get() : nullptr; }
  float GetEmitterStartTime(uint32_t u) const { return u < kMaxEmitters ? m_StartTime[u] : 0.0f; }
  // Emission off on every emitter, keeping or clearing live particles.
  void StopEmitters(bool bKeepLive);

  // -- Task object ----------------------------------------------------------------
  void Initialize() override;
  uint32_t GetUpdateFlags() override { return kUpdateLogical | kUpdateGraphical; }
  float LogicUpdate(float fLogicalTime) override;
  float GraphicalUpdate(float fGraphicalTime) override;
  void ReleaseGraphics() override;
  bool IsReadyToSuspend() override;
  bool HasLogicalData() override { return m_bHasLogicalData != 0; }
  // One the effects manager never handed out (handing out resumes it) is
  // reached by no handle: its data stays as the manager made it.
  bool KeepsDataWhileResting() const override { return !HasBeenInPlay(); }
  // Every function that writes its block watches it (or marks it), and
  // whether it has logical data changes with a mark: a quiet effect keeps
  // its per-tick checksum hash, resting or in play.
  bool MarksLogicalWrites() const override { return true; }
  void PreRestoreSnapshot() override;
  void PostRestoreSnapshot() override;
  TASK_DECLARE_LOGICAL_DATA()

 private:
  void SetFlag(uint32_t uBit);
  void ClearFlag(uint32_t uBit);
  void ResetLogical();
  void ResetParentInfo();
  void ResetGraphicsState();
  void CreateEmitters();
  void DestroyEmitters(bool bKill, bool bAll);
  void ReleaseEmitters();
  void StartEmitterTiming();
  void UpdateTransform();
  void UpdateAlphaOverride();
  bool HasParent() const { return m_Ld.m_ParentInfo.m_ParentTrackableHandle[0] != -1; }
  BaseEntity* FindParent();

  static inline LocatorQuery c_pfnLocatorQuery = nullptr;

  LogicalBlock m_Ld;
  void SetEffectData(const ParticleMan::Effect* pEffect);
  const ParticleMan::Effect* m_EffectData = nullptr;
  uint32_t m_EffectSerial = 0;
  std::unique_ptr<EffectEmitter> m_pEmitterList[kMaxEmitters];
  float m_StartTime[kMaxEmitters];
  uint8_t m_StartNow[kMaxEmitters];
  uint8_t m_Revive[kMaxEmitters];
  float m_CapturedAlpha[kMaxEmitters];
  uint8_t m_GraphicsState = 0;
  float m_GraphicalStartTime = 0.0f;
  float m_DetachPosition[3] = {0.0f, 0.0f, 0.0f};
  float m_DetachRotation[3] = {0.0f, 0.0f, 0.0f};
  float m_OverridePosition[3] = {0.0f, 0.0f, 0.0f};
  float m_LastPosition[3] = {0.0f, 0.0f, 0.0f};
  float m_LastRotation[3] = {0.0f, 0.0f, 0.0f};
  uint8_t m_bEmittersEnabled = 1;
  uint8_t m_bReleasePending = 0;
  uint8_t m_bHasLogicalData = 1;
  std::atomic<uint32_t> m_Requests{0};
};
