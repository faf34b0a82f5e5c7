// The explosion manager and the explosion description.
//
// Anyone that explodes fills an ExplosionDesc and queues it (AddExplosion);
// the manager hands the queued explosions, in order, to the physics
// manager's explosion hook at its next update, or at once when the queue of
// kMaxQueued is full. Without a physics manager (this build has none yet)
// the explosions reach nothing: they are counted as unapplied and dropped.
#pragma once

#include <cstdint>

#include "game/tasktree/BaseManager.h"
#include "qeb/xapp/XEntityClass.h"

struct ExplosionDesc {
  ExplosionDesc();

  // Damage at a distance from the epicentre: 0 outside the shock range;
  // inside, linear from the shock damage maximum at the range minimum down to
  // the damage minimum at the range maximum (equal ends give the maximum).
  float ComputeDamageAtDistance(float fDistance) const;
  // Range := max(shock range maximum, push range maximum), marked as set.
  void CalculateRange();
  // -1 gives the description a new source handle from the explosion
  // manager; any other id stores it.
  void SetSimulationID(int32_t iSimID);
  // At most 63 characters each; longer names are cut.
  void SetParticleName(const char* pszName);
  void SetSoundName(const char* pszName);
  bool HasValidSource() const { return m_SourceHandle != 0xFFFFFFFFu; }

  uint32_t m_SourceHandle;  // 0xFFFFFFFF: invalid
  int32_t m_Kind;
  float m_EpicentreX, m_EpicentreY;
  float m_DirX, m_DirY;  // unit vector, default (0, -1)
  float m_PushYOffset;
  float m_GougeRadius;
  float m_ShockRangeMin, m_ShockRangeMax;
  float m_ShockDamageMin, m_ShockDamageMax;
  float m_PushRangeMin, m_PushRangeMax;
  float m_PushForceMin, m_PushForceMax;
  float m_RepeatHitTimer;
  float m_MaxRepeatDamage;
  bool m_bLimitDamage;
  bool m_bDegradeDamage;
  int32_t m_GibletCount;
  char m_szParticle[64];
  char m_szSound[64];
  int32_t m_SimID;
  float m_Range;
  bool m_bRangeSet;
};

class ExplosionMan : public BaseManager {
  QEB_DECLARE_CLASS_RECORD(ExplosionMan, XEntityClass)

 public:
  static constexpr uint32_t kMaxQueued = 100;
  // The physics manager's hook: applies one explosion to the world.
  using ApplyHook = void (*)(const ExplosionDesc& desc);
  static void SetApplyHook(ApplyHook pfnApply);

  ExplosionMan();
  ~ExplosionMan() override;
  static ExplosionMan* GetInstance() { return c_pTheInstance; }

  void Initialize() override;
  float LogicUpdate(float fLogicalTime) override;

  // Queues the explosion; refuses (reports) one with neither a valid source
  // nor a simulation id, or without a range.
  bool AddExplosion(const ExplosionDesc& desc);
  void Flush();
  // A new source handle for an explosion of the real world.
  uint32_t NewSourceHandle();

  uint32_t GetQueuedCount() const { return m_uQueued; }
  uint32_t GetAppliedCount() const { return m_uApplied; }
  uint32_t GetUnappliedCount() const { return m_uUnapplied; }

 private:
  ExplosionDesc m_Queue[kMaxQueued];
  uint32_t m_uQueued = 0;
  uint32_t m_uApplied = 0;
  uint32_t m_uUnapplied = 0;
  uint32_t m_uNextSource = 1;
  static inline ExplosionMan* c_pTheInstance = nullptr;
  static inline ApplyHook c_pfnApply = nullptr;
};
