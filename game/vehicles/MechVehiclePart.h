// The mech's one part: a walking part that glides. Holding Up while coming
// down in the air switches it to glide physics (its own drag, wind and
// gravity responses and a sideways push steered by the horizontal input);
// it refines the direction of a collision from its four neighbouring
// points, may double-jump any number of times in the air, and refreshes the
// angle of the land under it at a set period.
//
// Its 16-byte block goes before the walking part's.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/vehicles/WalkingVehiclePart.h"

inline constexpr GUID CLSID_MechVehiclePart = {
    0xA161A68E, 0xA98A, 0x4680, {0x89, 0x07, 0x0C, 0x61, 0x12, 0x30, 0x49, 0x8D}};

class MechVehiclePart : public WalkingVehiclePart {
  QEB_DECLARE_CLASS_RECORD(MechVehiclePart, XEntityClass)

 public:
  struct MechPartData {
    float m_LastLandAnglePos[2];  // world
    float m_LandAngleTimer;       // seconds, -1 off
    uint8_t m_Gliding;
    uint8_t m_Pad[3];
  };
  static_assert(sizeof(MechPartData) == 16);
  static_assert(offsetof(MechPartData, m_LandAngleTimer) == 8 && offsetof(MechPartData, m_Gliding) == 12);
  static constexpr uint32_t kOwnDataSize = sizeof(MechPartData);

  MechVehiclePart();

  void Initialize() override;
  void SetUp() override;
  void PartUpdate(float fTime) override;
  void RefineCollisionDirection(PhysicsEntity* pCollidee, int32_t& iDirection) override;
  bool IsDoubleJumpSingleUse() override { return false; }
  void RegisterLogicalRanges() override;
  TASK_DECLARE_LOGICAL_DATA()

  bool IsGliding() const { return m_MechPartLd.m_Gliding != 0; }
  const MechPartData& GetMechPartData() const { return m_MechPartLd; }
  // The tweak values as set up (tests).
  float GetGlideControl() const { return m_fGlideControl; }
  float GetLandAnglePeriod() const { return m_fLandAnglePeriod; }

  static bool IsValidData(const MechPartData& d);

 private:
  MechPartData m_MechPartLd;
  float m_fGlideControl = 0.0f;
  float m_fGlideDrag = 0.0f;
  float m_fGlideWindFactor = 0.0f;
  float m_fGlideGravityFactor = 0.1f;
  float m_fLandAnglePeriod = 1.0f;
};
