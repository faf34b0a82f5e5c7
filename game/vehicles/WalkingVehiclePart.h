// The vehicle part that moves a ground vehicle (the mech's part; the tank's
// and car's middle part once they walk). Least form: the walker's state,
// its 44-byte block and the operations the mech's part uses are here; the
// part moves under physics (it falls and rests on the land) but does not
// walk, climb, jump or double-jump yet.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/vehicles/VehiclePart.h"

inline constexpr GUID CLSID_WalkingVehiclePart = {
    0x9845D39E, 0xAA2C, 0x4D31, {0xB9, 0xF3, 0x64, 0x38, 0x00, 0x56, 0x90, 0x8B}};

class WalkingVehiclePart : public VehiclePart {
  QEB_DECLARE_CLASS_RECORD(WalkingVehiclePart, XEntityClass)

 public:
  static constexpr const char* kLeastFormLine =
      "WalkingVehiclePart: least form, a walking part falls and rests under physics and keeps its walker state, but "
      "does not walk, climb or jump";
  enum WalkerState : int32_t {
    kWalkerState_Standing,
    kWalkerState_Walking,
    kWalkerState_WalkBlocked,
    kWalkerState_PreJump,
    kWalkerState_Jumping,
    kWalkerState_DoubleJumping,
    kWalkerState_Falling,
    kWalkerState_Landing,
    kWalkerState_Max
  };
  struct WalkerData {
    int32_t m_State;
    float m_Speed;
    float m_BlockedSpeed;
    float m_PreJumpTimer;  // -1: not started
    float m_JumpForce[2];
    float m_AftertouchForce;
    float m_AftertouchPush;
    float m_GroundDirection[2];
    uint8_t m_DoubleJumpAvailable;
    uint8_t m_Pad[3];
  };
  static_assert(sizeof(WalkerData) == 44);
  static_assert(offsetof(WalkerData, m_GroundDirection) == 32 && offsetof(WalkerData, m_DoubleJumpAvailable) == 40);
  static constexpr uint32_t kOwnDataSize = sizeof(WalkerData);

  WalkingVehiclePart();

  void SetUp() override;
  bool GetIsDummy() override { return false; }
  bool IsJumping() override;
  bool IsDoubleJumping() override { return m_WalkLd.m_State == kWalkerState_DoubleJumping; }
  bool IsFalling() override { return m_WalkLd.m_State == kWalkerState_Falling; }
  bool IsBlocked() override { return m_WalkLd.m_State == kWalkerState_WalkBlocked; }
  const char* GetStateName() override;
  bool CollideAsPart(bool bHitPart, PhysicsEntity* pOther, int32_t iDirection) override;
  void RegisterLogicalRanges() override;
  TASK_DECLARE_LOGICAL_DATA()

  // The direction a collision comes from, refined by the part kind.
  virtual void RefineCollisionDirection(PhysicsEntity* /*pCollidee*/, int32_t& /*iDirection*/) {}
  // Whether a double jump uses up the permission until the part lands.
  virtual bool IsDoubleJumpSingleUse() { return true; }

  void SetWalkerState(int32_t iState) { m_WalkLd.m_State = iState; }
  int32_t GetWalkerState() const { return m_WalkLd.m_State; }
  void StopWalking() { m_WalkLd.m_Speed = 0.0f; }
  CollisionVec2 GetGroundDirection() const { return {m_WalkLd.m_GroundDirection[0], m_WalkLd.m_GroundDirection[1]}; }
  const WalkerData& GetWalkerData() const { return m_WalkLd; }

  static bool IsValidData(const WalkerData& d);
  static bool IsValidChain(const uint8_t* pIn);

 protected:
  WalkerData m_WalkLd;
};
