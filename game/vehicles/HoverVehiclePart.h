// The helicopter's part: it flies under thrust and gravity. The drive
// vector builds the thrust on each axis and released inputs let it decay;
// touching down without thrust starts a landing phase, resting on the
// ground more than ten ticks makes it landed, thrust takes it off again
// (looking for a free spot just above), and outside the world's bounds the
// thrust pushes it back in. Its speed is capped per axis.
//
// Its 24-byte block goes before the vehicle part's.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/vehicles/VehiclePart.h"

inline constexpr GUID CLSID_HoverVehiclePart = {
    0xAF5AD108, 0x8A13, 0x4443, {0x87, 0xDD, 0xB6, 0xF5, 0x15, 0x15, 0x01, 0x69}};

class HoverVehiclePart : public VehiclePart {
  QEB_DECLARE_CLASS_RECORD(HoverVehiclePart, XEntityClass)

 public:
  enum HoverState : int32_t {
    kHoverState_Falling,
    kHoverState_Landing,
    kHoverState_Landed,
    kHoverState_TakingOff,
    kHoverState_Flying,
    kHoverState_Max
  };
  static constexpr uint32_t kLandedAfterTicks = 10;
  static constexpr int32_t kTakeOffTries = 10;
  // The thrust that pushes a part back past the bounds (right, left, top).
  static constexpr float kBoundsThrustX = 25.0f, kBoundsThrustY = 5.0f;

  struct HoverData {
    int32_t m_State;
    float m_Thrust[2];  // world orientation (y up)
    float m_LandTimer;  // -1 off
    uint32_t m_GroundCount;
    uint8_t m_ForceGroundTest;
    uint8_t m_Pad[3];
  };
  static_assert(sizeof(HoverData) == 24);
  static_assert(offsetof(HoverData, m_LandTimer) == 12 && offsetof(HoverData, m_ForceGroundTest) == 20);
  static constexpr uint32_t kOwnDataSize = sizeof(HoverData);

  HoverVehiclePart();

  void SetUp() override;
  bool ApplyExplosion(const ExplosionDesc& desc) override;
  void PartUpdate(float fTime) override;
  bool GetIsDummy() override { return false; }
  CollisionVec2 GetMoveVelocity() override { return {m_HoverLd.m_Thrust[0], m_HoverLd.m_Thrust[1]}; }
  CollisionVec2 GetMaxMoveVelocity() override { return {m_fMaxThrust[0], m_fMaxThrust[1]}; }
  bool IsPartMoving() override;
  // Taking off or flying: the states in which the part moves itself.
  bool IsFlying() override { return IsPartMoving(); }
  bool IsFalling() override { return m_HoverLd.m_State == kHoverState_Falling; }
  bool CollideAsPart(bool bHitPart, PhysicsEntity* pOther, int32_t iDirection) override;
  bool IsAtFullSpeed() override;
  void StartMoving() override;
  const char* GetStateName() override;
  void RegisterLogicalRanges() override;
  TASK_DECLARE_LOGICAL_DATA()

  bool IsLanding() const { return m_HoverLd.m_State == kHoverState_Landing; }
  bool IsLanded() const { return m_HoverLd.m_State == kHoverState_Landed; }
  // The thrust step of the tick (drive, decay, bounds).
  void UpdateThrust();
  void SetHoverState(int32_t iState) { m_HoverLd.m_State = iState; }
  void SetThrust(float x, float y) {
    m_HoverLd.m_Thrust[0] = x;
    m_HoverLd.m_Thrust[1] = y;
  }
  const HoverData& GetHoverData() const { return m_HoverLd; }
  static bool IsValidData(const HoverData& d);

 private:
  HoverData m_HoverLd;
  float m_fMaxThrust[2] = {0.0f, 0.0f};
  float m_fIncRate[2] = {0.0f, 0.0f};
  float m_fDecRate[2] = {0.0f, 0.0f};
  float m_fLandingDecRateX = 0.0f;
  float m_fMaxSpeed = 0.0f;
  float m_fMaxSpeedSq = 0.0f;
  float m_fCollisionChangeLR = 0.0f;
  float m_fCollisionChangeUp = 0.0f;
  float m_fLandTimeoutSecs = 0.0f;
  float m_afBoundsMargin[2] = {0.0f, 0.0f};
};
