// The one part of a static gun: it moves under physics only to fall and
// land. Its state follows the physics step: standing, falling once it
// moves off its ground, landing for one update when it comes down.
//
// Its 4-byte block goes before the vehicle part's.
#pragma once

#include <cstdint>

#include "game/vehicles/VehiclePart.h"

inline constexpr GUID CLSID_StaticVehiclePart = {
    0xFF39F815, 0xED76, 0x450D, {0x96, 0xA9, 0x03, 0x9A, 0x77, 0x66, 0x83, 0xDF}};

class StaticVehiclePart : public VehiclePart {
  QEB_DECLARE_CLASS_RECORD(StaticVehiclePart, XEntityClass)

 public:
  enum StaticState : int32_t {
    kStaticState_Standing,
    kStaticState_Falling,
    kStaticState_Landing,
    kStaticState_Max
  };
  static constexpr uint32_t kOwnDataSize = 4;

  StaticVehiclePart() = default;

  void SetUp() override;
  void PartUpdate(float fTime) override;
  bool GetIsDummy() override { return false; }
  bool IsFalling() override { return m_iState == kStaticState_Falling; }
  bool CollideAsPart(bool bHitPart, PhysicsEntity* pOther, int32_t iDirection) override;
  const char* GetStateName() override;
  void RegisterLogicalRanges() override;
  TASK_DECLARE_LOGICAL_DATA()

  int32_t GetStaticState() const { return m_iState; }
  void SetStaticState(int32_t iState) { m_iState = iState; }

 private:
  int32_t m_iState = kStaticState_Standing;
};
