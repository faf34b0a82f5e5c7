// The vehicle part that moves a ground vehicle: the middle part of the tank
// and the car, and (as the mech's part) the mech's only part. It speeds up
// along the land to its maximum speed, climbs and descends small steps,
// stops against obstacles, falls off edges, and makes the forward jump, the
// up jump, the double jump in the air and the push in the air. Between
// jumps it is stepped along the land; a jump, a fall or a double jump hands
// it to the physics step.
//
// Its 44-byte block goes before the vehicle part's.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/vehicles/VehiclePart.h"

inline constexpr GUID CLSID_WalkingVehiclePart = {
    0x9845D39E, 0xAA2C, 0x4D31, {0xB9, 0xF3, 0x64, 0x38, 0x00, 0x56, 0x90, 0x8B}};

class WalkingVehiclePart : public VehiclePart {
  QEB_DECLARE_CLASS_RECORD(WalkingVehiclePart, XEntityClass)

 public:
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
  void PartUpdate(float fTime) override;
  bool GetIsDummy() override { return false; }
  CollisionVec2 GetMoveVelocity() override { return {m_WalkLd.m_Speed, 0.0f}; }
  CollisionVec2 GetMaxMoveVelocity() override { return {m_fDriveMaxSpeed, 0.0f}; }
  float GetDriveValue() override { return m_WalkLd.m_AftertouchPush; }
  bool StartJump(bool bStart, int32_t iFacing) override;
  bool RequestJump(bool bStart) override;
  bool IsPartMoving() override;
  bool IsAtFullSpeed() override;
  void StartMoving() override;
  void StartFalling() override;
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
  // One ground step with the drive's x.
  virtual void UpdateWalking(float fTime, float fDriveX);

  void SetWalkerState(int32_t iState) { m_WalkLd.m_State = iState; }
  int32_t GetWalkerState() const { return m_WalkLd.m_State; }
  void StopWalking() { m_WalkLd.m_Speed = 0.0f; }
  CollisionVec2 GetGroundDirection() const { return {m_WalkLd.m_GroundDirection[0], m_WalkLd.m_GroundDirection[1]}; }
  const WalkerData& GetWalkerData() const { return m_WalkLd; }

  static bool IsValidData(const WalkerData& d);
  static bool IsValidChain(const uint8_t* pIn);

  // The tweak values as set up (tests and benchmarks).
  float GetDriveMaxSpeed() const { return m_fDriveMaxSpeed; }
  float GetDriveAccel() const { return m_fDriveAccel; }
  int32_t GetDriveHeight() const { return m_iDriveHeight; }
  // Walking on the land may be switched off (the part then stays put).
  void SetLandWalkingEnabled(bool b) { m_bLandWalking = b; }

 protected:
  bool IsPhysicsStatic();

  WalkerData m_WalkLd;
  float m_fJumpForwardUpForce = 0.0f;
  float m_fJumpForwardAheadForce = 0.0f;
  float m_fJumpUpForce = 0.0f;
  float m_fJumpForwardAftertouchForce = 0.0f;
  float m_fJumpUpAftertouchForce = 0.0f;
  float m_fDriveAccel = 0.01f;
  float m_fDriveDecel = 0.01f;
  float m_fDriveMaxSpeed = 0.0f;
  int32_t m_iDriveHeight = 0;
  float m_fDoubleJumpUpForce = 0.0f;
  float m_fDoubleJumpAheadForce = 0.0f;
  bool m_bLandWalking = true;
};
