// One physics body of a vehicle or static gun. A vehicle owns one or more
// parts; every part answers for its vehicle in damage, team and collision
// questions, so that hitting any part hits the vehicle.
//
// The plain part is a dummy: the vehicle carries it kinematically every
// tick (centre plus its offset turned by the mesh yaw). Part kinds that move
// under physics (walking, hover, static) answer false to GetIsDummy. A part
// keeps no damage of its own: explosions and direct damage are handed to
// the vehicle, which gathers them per tick.
//
// Its 36-byte block is logical data in front of the physics entity's.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/world/PhysicsEntity.h"

class BaseVehicle;

inline constexpr GUID CLSID_VehiclePart = {
    0x5B0C6E21, 0x7D3A, 0x4C1E, {0x9F, 0x42, 0x6A, 0x1D, 0x33, 0x80, 0x5E, 0x17}};

class VehiclePart : public PhysicsEntity {
  QEB_DECLARE_CLASS_RECORD(VehiclePart, XEntityClass)

 public:
  // A resting vehicle's part is written only through its vehicle's marked
  // functions and its own (a move, damage): its hash is kept while it rests,
  // but never for an AI simulation's copy.
  bool KeepsDataWhileResting() const override { return m_SimulationID == -1; }
  static constexpr uint8_t kFlag_Fixed = 0x01;
  static constexpr uint8_t kFlag_Driven = 0x02;
  static constexpr uint8_t kFlag_GotIdealPos = 0x04;
  static constexpr uint8_t kFlag_MakeDynamic = 0x08;
  static constexpr uint8_t kFlag_4 = 0x10;
  // The collide mask a dynamic part uses (the vehicle's size query too).
  static constexpr int32_t kDynamicFlags = 0x340802;
  static constexpr int32_t kSinkingFlags = 0x40000;

  struct Data {
    uint8_t m_Flags;
    uint8_t m_Pad[3];
    float m_SurfaceAngle;
    float m_LastPos[2];
    float m_IdealPos[2];
    float m_DriveVelocity[2];
    int32_t m_CollisionMaskID;
  };
  static constexpr uint32_t kOwnDataSize = 36;

  VehiclePart();
  ~VehiclePart() override;

  // A block from outside: flags in range, numbers finite.
  static bool IsValidData(const Data& d);

  // --- set by the vehicle ---
  void SetVehicle(BaseVehicle* pVehicle);
  void SetOffset(float x, float y) {
    m_Offset[0] = x;
    m_Offset[1] = y;
  }
  void SetCollisionType(int32_t iTaskType, int32_t iMaskID);
  // World positions. MakeDynamic answers false when the physics manager
  // refuses the place (only the world position moves then).
  void PlaceFixed(const CollisionVec2& world);
  bool MakeDynamic(const CollisionVec2& world);
  void Drive(const CollisionVec2& velocity);
  void SetIdealPosition(float x, float y);
  const float* GetIdealPositionRef();
  bool GetIdealPosition(CollisionVec2& out) const;
  void SetDriven(bool b) { SetPartFlag(kFlag_Driven, b); }
  void SetFlag4(bool b) { SetPartFlag(kFlag_4, b); }
  void EnableBounce(bool b);
  void EnableGravity(bool b);
  void SetGravityScale(float f) { SetGravityResponse(f > 0.0f ? f : 0.0f); }
  void ResetAirFriction() { SetAirFriction(m_AirFrictionTweak); }
  void ResetWindResponse() { SetWindResponse(m_WindResponseTweak); }
  void SetAirFrictionValue(float f) { SetAirFriction(f); }
  void UpdateSurfaceAngle();
  // Enters or leaves the sea: a dummy part becomes dynamic at its next
  // update so that it sinks under physics.
  void SetPartInSea(bool bInSea);

  BaseVehicle* GetVehicle() const { return m_pVehicle; }
  int32_t GetVehicleIndex() const;
  CollisionVec2 GetOffset() const { return {m_Offset[0], m_Offset[1]}; }
  CollisionVec2 GetDriveVelocity() const { return {m_PartLd.m_DriveVelocity[0], m_PartLd.m_DriveVelocity[1]}; }
  bool IsFixed() const { return (m_PartLd.m_Flags & kFlag_Fixed) != 0; }
  bool IsDriven() const { return (m_PartLd.m_Flags & kFlag_Driven) != 0; }
  bool HasGravity() const { return GetGravityResponse() != 0.0f; }
  static int32_t GetDynamicFlags() { return kDynamicFlags; }
  const Data& GetPartData() const { return m_PartLd; }

  // --- the part kinds override these; the base is a dummy part ---
  virtual void PartUpdate(float fTime);
  virtual bool GetIsDummy() { return true; }
  virtual CollisionVec2 GetMoveVelocity() { return {}; }
  virtual CollisionVec2 GetMaxMoveVelocity() { return {}; }
  virtual float GetDriveValue() { return 0.0f; }
  virtual bool StartJump(bool /*bStart*/, int32_t /*iFacing*/) { return false; }
  virtual bool RequestJump(bool) { return false; }
  virtual bool IsJumping() { return false; }
  virtual bool IsDoubleJumping() { return false; }
  virtual bool IsPartMoving() { return false; }
  virtual bool IsFalling() { return false; }
  // In flight under its own power (a hover part); no other part flies.
  virtual bool IsFlying() { return false; }
  virtual bool IsBlocked() { return false; }
  virtual bool CollideAsPart(bool bHitPart, PhysicsEntity* pOther, int32_t iDirection);
  virtual bool IsAtFullSpeed() { return false; }
  virtual void StartMoving() {}
  virtual void StartFalling() {}
  virtual const char* GetStateName() { return ""; }

  // --- destructible and physics overrides ---
  void SetUp() override;
  void SetPositionXY(float x, float y) override;
  int32_t GetTeamIndex() override;
  bool TakeDamage(int32_t iDamage, int32_t iType, int32_t iSimulationID) override;
  void AddPendingDamage(int32_t, int32_t) override {}
  void ApplyPendingDamage() override;
  bool IsSimulatable() override { return true; }
  bool CollideWithEntity(PhysicsEntity* pMover, int32_t iDirection, bool bPush) override;
  bool Collide(PhysicsEntity* pOther, int32_t iDirection) override;
  int32_t GetCollisionID(int32_t iIndex) override;
  int32_t GetCollisionIDCount() override;
  // The ids of every part of the vehicle are the part's own.
  bool OwnsCollisionID(int32_t iID) override;
  bool IgnoresCollisionWith(PhysicsEntity* pOther) override;
  bool ApplyExplosion(const ExplosionDesc& desc) override;
  void RegisterLogicalRanges() override;
  TASK_DECLARE_LOGICAL_DATA()

 protected:
  void SetPartFlag(uint8_t uFlag, bool b) {
    m_PartLd.m_Flags = b ? static_cast<uint8_t>(m_PartLd.m_Flags | uFlag) : static_cast<uint8_t>(m_PartLd.m_Flags & ~uFlag);
  }

  Data m_PartLd;
  BaseVehicle* m_pVehicle;  // not counted: the vehicle holds its parts
  float m_Offset[2];
  float m_MassTweak;
  float m_BounceLevel;
  float m_BounceFriction;
  float m_AirFrictionTweak;
  float m_WindResponseTweak;
  float m_GravityResponseTweak;
  uint8_t m_UseVerticleFriction;
  float m_BounceFrictionVerticle;
};

static_assert(sizeof(VehiclePart::Data) == VehiclePart::kOwnDataSize);
static_assert(offsetof(VehiclePart::Data, m_SurfaceAngle) == 4);
static_assert(offsetof(VehiclePart::Data, m_CollisionMaskID) == 32);
