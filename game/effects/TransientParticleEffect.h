// A one-shot particle effect: plays one effect of the particle catalogue
// once, at a position and with a colour, and frees itself when all its
// emitters have died. No handle and no logical data: it is purely
// graphical and takes no part in snapshots. EffectsMan owns 128 of them as
// its transient slots and assigns a free one to each spawn it executes.
//
// Requests are posted by EffectsMan's logical update under its lock and
// consumed by this object's graphical update on the main thread; the main
// thread waits while a logic tick runs, so the passes never overlap.
#pragma once

#include <cstdint>
#include <memory>

#include "game/effects/ParticleMan.h"
#include "game/tasktree/TaskObject.h"
#include "qeb/xapp/XEntityClass.h"

class EffectEmitter;

inline constexpr GUID CLSID_TransientParticleEffect = {
    0xC759900A, 0x8040, 0x4F0B, {0x90, 0xB2, 0xBB, 0x3C, 0xB6, 0x02, 0x71, 0x53}};

class TransientParticleEffect : public TaskObject {
  QEB_DECLARE_CLASS_RECORD(TransientParticleEffect, XEntityClass)

 public:
  static constexpr uint32_t kMaxEmitters = ParticleMan::kMaxEntries;
  enum : uint32_t {
    kParticleDirty_None = 0,
    kParticleDirty_Create = 1,
    kParticleDirty_StartTiming = 2,
    kParticleDirty_Position = 4,
    kParticleDirty_Kill = 8,
  };
  // The time the emitter delays count from: the graphical time of the
  // frame that creates the emitters, as for the persistent effects.

  TransientParticleEffect();
  ~TransientParticleEffect() override;

  // The definition is looked up (by id, the name hash, or by name); the
  // create request is posted also when none is found. True when found.
  bool InitById(int32_t iId, int32_t iLayer, const float afColour[4]);
  bool InitByName(const char* pszName, int32_t iLayer, const float afColour[4]);
  void SetPosition(const float afPosition[3]);
  void StartTiming();
  void RequestKill() { m_DirtyFlags |= kParticleDirty_Kill; }
  // Finishes and releases every emitter; the slot is free. (Release, the
  // name the effects use, is the counted object's.)
  void ReleaseEffect();
  bool IsBusy() const { return m_EffectData != nullptr; }
  bool IsAlive();
  uint32_t GetDirtyFlags() const { return m_DirtyFlags; }
  const ParticleMan::Effect* GetEffectData() const { return m_EffectData; }
  int32_t GetLayer() const { return m_Layer; }
  const float* GetPosition() const { return m_Position; }
  const float* GetColour() const { return m_Colour; }

  void Initialize() override;
  float LogicUpdate(float fLogicalTime) override;
  float GraphicalUpdate(float fGraphicalTime) override;
  void OnRemoved() override;
  bool IsReadyToSuspend() override;
  bool HasLogicalData() override { return false; }
  void PostRestoreSnapshot() override { TaskObject::PostRestoreSnapshot(); }
  TASK_DECLARE_LOGICAL_DATA()

 private:
  void Assign(const ParticleMan::Effect* pEffect, int32_t iLayer, const float afColour[4]);
  void CreateEmitters(float fTime);
  void ComputeStartTimes();
  void ApplyPosition();

  const ParticleMan::Effect* m_EffectData = nullptr;
  std::unique_ptr<EffectEmitter> m_pEmitterList[kMaxEmitters];
  float m_StartTime[kMaxEmitters];
  float m_BaseTime = 0.0f;
  uint32_t m_DirtyFlags = kParticleDirty_None;
  int32_t m_Layer = 0;
  float m_Position[3] = {0.0f, 0.0f, 0.0f};
  float m_Colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  uint8_t m_Ld = 0;  // the one-byte block that its checksum covers
};
