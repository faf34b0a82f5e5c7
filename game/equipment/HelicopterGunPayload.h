// The helicopter gun's shell (equipment HelicopterGun): a shell with the bazooka's
// settings.
// Unlike the tank's it has no push-out from its launcher. (Payload meshes
// are not drawn in this build, so it builds none when it is initialised.)
#pragma once

#include "game/equipment/MissilePayload.h"

class HelicopterGunPayload : public MissilePayload {
  QEB_DECLARE_CLASS_RECORD(HelicopterGunPayload, XEntityClass)

 public:
  HelicopterGunPayload() { UseShellSettings(kSetB); }
  int32_t GetEquipID() override { return 115; }
};
