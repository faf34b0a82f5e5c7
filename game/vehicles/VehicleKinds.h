// The vehicle kinds' classes, by which the pool creates its vehicles (one
// class id per kind). Mobile vehicles and static guns are least forms here:
// each kind is one carried part with its kind's collision mask; none
// drives, flies, walks or aims on its own yet.
#pragma once

#include "game/vehicles/BaseVehicle.h"

class MobileVehicle : public BaseVehicle {
  QEB_DECLARE_CLASS_RECORD(MobileVehicle, XEntityClass)

 public:
  static constexpr const char* kLeastFormLine =
      "MobileVehicle: least form, a vehicle is one carried part: no driving, flying, walking or jumping";
  // The landed flag the creature's queries read.
  bool IsLanded() { return GetFlag(kFlag_SettledOrOnGround); }

 protected:
  void CreateParts() override;
};

class StaticGun : public BaseVehicle {
  QEB_DECLARE_CLASS_RECORD(StaticGun, XEntityClass)

 public:
  static constexpr const char* kLeastFormLine =
      "StaticGun: least form, a static gun is one carried part: no aiming or turret of its own";

 protected:
  void CreateParts() override;
};

#define VEHICLE_DECLARE_KIND(Class, Base)        \
  class Class : public Base {                    \
    QEB_DECLARE_CLASS_RECORD(Class, XEntityClass) \
  };

VEHICLE_DECLARE_KIND(TankVehicle, MobileVehicle)
VEHICLE_DECLARE_KIND(HelicopterVehicle, MobileVehicle)
VEHICLE_DECLARE_KIND(BrumballCarVehicle, TankVehicle)
VEHICLE_DECLARE_KIND(StaticMachineGun, StaticGun)
VEHICLE_DECLARE_KIND(StaticMortar, StaticGun)
VEHICLE_DECLARE_KIND(StaticFlameThrower, StaticGun)
VEHICLE_DECLARE_KIND(StaticSniper, StaticGun)
VEHICLE_DECLARE_KIND(StaticDubstepGun, StaticGun)

#undef VEHICLE_DECLARE_KIND

// The mech has a class of its own; it comes with this header.
#include "game/vehicles/MechVehicle.h"

namespace VehicleKinds {
// The class id of kind 1..9; false for any other kind.
bool GetClassID(int32_t iKind, GUID& out);
}  // namespace VehicleKinds
