// The tank gun's shell (equipment TankGun): a shell with the bazooka's settings and one rule
// of its own. A shell that touches its own tank at the muzzle before it is
// armed is pushed out of the tank along its flight, at most one velocity
// length, so that it never sticks in the hull it was fired from.
#pragma once

#include "game/equipment/MissilePayload.h"

class TankGunPayload : public MissilePayload {
  QEB_DECLARE_CLASS_RECORD(TankGunPayload, XEntityClass)

 public:
  TankGunPayload() { UseShellSettings(kSetB); }
  int32_t GetEquipID() override { return 114; }
  bool Collide(PhysicsEntity* pOther, int32_t iDirection) override;
};
