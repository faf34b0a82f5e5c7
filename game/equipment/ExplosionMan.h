// The explosion manager.
//
// Anyone that explodes fills an ExplosionDesc and queues it (AddExplosion);
// the manager hands the queued explosions, in order, to the physics
// manager's explosion hook at its next update, or at once when the queue of
// kMaxQueued is full. The game's start-up routes the hook to the world's
// physics manager (PhysicsMan::InstallStartUpHooks); without a hook the
// explosions reach nothing: they are counted as unapplied and dropped.
#pragma once

#include <cstdint>

#include "game/equipment/ExplosionDesc.h"
#include "game/tasktree/BaseManager.h"
#include "game/tasktree/Trackable.h"
#include "qeb/xapp/XEntityClass.h"

class ExplosionMan : public BaseManager, public Trackable {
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
  // A new handle for an explosion of the real world: (the manager's
  // trackable handle, the next serial).
  ExplosionHandle NewExplosionHandle();

  uint32_t GetQueuedCount() const { return m_uQueued; }
  uint32_t GetAppliedCount() const { return m_uApplied; }
  uint32_t GetUnappliedCount() const { return m_uUnapplied; }

 private:
  ExplosionDesc m_Queue[kMaxQueued];
  uint32_t m_uQueued = 0;
  uint32_t m_uApplied = 0;
  uint32_t m_uUnapplied = 0;
  uint32_t m_uSerial = 0;
  static inline ExplosionMan* c_pTheInstance = nullptr;
  static inline ApplyHook c_pfnApply = nullptr;
};
