// TargetPayload: a destructible target that a level places (equipment 48,
// "Target"). It is dropped at a point and either settles onto the first
// free spot below it, falls in from high above, or simply rests where it
// was put. One point of damage destroys it: it then plays its explosion
// sound and leaves the level scripts' registry, so that whatever waits on
// the target hears that it is gone.
//
// Its 4-byte logical block (the state) goes into the snapshot in front of
// the base payload's. The object id it stands for is not logical data: a
// restored snapshot in which the target is gone drops it from the registry.
#pragma once

#include <cstdint>

#include "common/eventsystem/XID.h"
#include "game/equipment/BasePayload.h"

class TargetPayload : public BasePayload {
  QEB_DECLARE_CLASS_RECORD(TargetPayload, XEntityClass)

 public:
  enum State : int32_t {
    kState_Idle = 0,
    kState_Falling = 1,
    kState_Landed = 2,
    kState_Destroyed = 3,
  };
  // Land, creatures, mines, crates, sentry guns, the sea, vehicles, static
  // guns, flames and barrel flames.
  static constexpr uint32_t kCollisionTypes =
      (1u << TaskType_Land) | (1u << TaskType_Zarn) | (1u << TaskType_Mine) | (1u << TaskType_Crate) |
      (1u << TaskType_SentryGun) | (1u << TaskType_Ocean) | (1u << TaskType_Vehicle) | (1u << TaskType_StaticGun) |
      (1u << TaskType_Flames) | (1u << TaskType_BarrelFlames);
  // A target let fall comes in from this height above the world's origin
  // (legacy y grows downwards, so it starts at legacy y -2000).
  static constexpr float kFallFromHeight = 2000.0f;
  static constexpr uint32_t kOwnDataSize = 4;

  TargetPayload();
  ~TargetPayload() override;

  void Initialize() override;
  float LogicUpdate(float fLogicalTime) override;
  void RegisterLogicalRanges() override;
  TASK_DECLARE_LOGICAL_DATA()
  void PostRestoreSnapshot() override;
  // A state 0..3.
  static bool IsValidBlock(const uint8_t* pBlock);

  std::string GetName() override { return "Target"; }
  bool CollideWithEntity(PhysicsEntity* pMover, int32_t iDirection, bool bPush) override;
  int32_t GetEquipID() override { return 48; }
  void Drop(const PayloadDrop& drop) override;
  uint32_t GetDropCollisionTypes() override { return kCollisionTypes; }

  State GetState() const { return static_cast<State>(m_State); }
  XID GetObjectID() const { return m_ObjectID; }

 private:
  void SetState(State eState);
  // Drops the id from the level scripts' registry, once.
  void LeaveRegistry();
  // The first spot at or below y where the target fits, one legacy unit at
  // a time, no lower than the world's bottom; false when there is none.
  bool Settle(float x, float y);

  int32_t m_State = kState_Idle;
  XID m_ObjectID;
};
