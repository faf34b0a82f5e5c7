// The vehicle kinds' classes, by which the pool creates its vehicles (one
// class id per kind). The tank, the car and the mech drive and the
// helicopter flies; the static guns stand on one part that falls and lands.
#pragma once

#include "game/vehicles/BaseVehicle.h"
#include "game/vehicles/BrumballCarVehicle.h"
#include "game/vehicles/HelicopterVehicle.h"
#include "game/vehicles/MobileVehicle.h"
#include "game/vehicles/StaticGun.h"
#include "game/vehicles/TankVehicle.h"

#define VEHICLE_DECLARE_KIND(Class, Base)        \
  class Class : public Base {                    \
    QEB_DECLARE_CLASS_RECORD(Class, XEntityClass) \
  };

VEHICLE_DECLARE_KIND(StaticMachineGun, StaticGun)
VEHICLE_DECLARE_KIND(StaticMortar, StaticGun)
VEHICLE_DECLARE_KIND(StaticFlameThrower, StaticGun)

// The dubstep gun's firing clip loops on a channel of its own while it
// fires; its aim clip stays on the aim channel.
class StaticDubstepGun : public StaticGun {
  QEB_DECLARE_CLASS_RECORD(StaticDubstepGun, XEntityClass)

 public:
  void UpdateFiringAnim(float fTime) override;
};

#undef VEHICLE_DECLARE_KIND

// The mech has a class of its own; it comes with this header.
#include "game/vehicles/MechVehicle.h"

namespace VehicleKinds {
// The class id of kind 1..9; false for any other kind.
bool GetClassID(int32_t iKind, GUID& out);
}  // namespace VehicleKinds
